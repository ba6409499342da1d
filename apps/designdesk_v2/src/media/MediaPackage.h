#pragma once
// One piece of media a graphics project uses (a still, a sequence, a clip, a logo, clock
// hands or a sound): its catalogue and, once opened, its input. The package manager holds
// a project's packages by id and keeps them as one XML text.

#include "media/MediaCatalog.h"
#include "media/MediaInput.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace media {

class MediaPackageManager;

class MediaPackage {
public:
    MediaPackage() = default;
    explicit MediaPackage(const ax::String& name)
        : m_name(name)
    {
    }
    ~MediaPackage();
    MediaPackage(const MediaPackage&) = delete;
    MediaPackage& operator=(const MediaPackage&) = delete;

    const ax::String& getName() const { return m_name; }
    void setName(const ax::String& name) { m_name = name; }

    MediaCatalog* getCatalog() const { return m_catalog; }
    // Deletes an owned previous catalogue and owns the new one.
    void setCatalog(MediaCatalog* catalog);
    // Hands the catalogue to the caller.
    MediaCatalog* releaseCatalog();

    MediaInput* getInput() const { return m_input; }
    // An owned previous input is announced as removed and deleted; the new one is owned
    // and announced as added.
    void setInput(MediaInput* input);
    // Gives the input to the caller (announced as detached).
    MediaInput* detachInput();
    // Deletes an owned input (announced first); the package then has none.
    void deleteInput();

    MediaPackageManager* getManager() const { return m_manager; }
    void setManager(MediaPackageManager* manager) { m_manager = manager; }

private:
    bool m_ownsCatalog = false;
    bool m_ownsInput = false;
    ax::String m_name;
    MediaCatalog* m_catalog = nullptr;
    MediaInput* m_input = nullptr;
    MediaPackageManager* m_manager = nullptr;
};

class MediaPackageManagerListener {
public:
    virtual ~MediaPackageManagerListener() = default;
    virtual void onPackageRemoved(MediaPackage* package) = 0;
    virtual void onPackageAdded(MediaPackage* package) = 0;
    virtual void onInputAdded(MediaPackage* package, MediaInput* input) = 0;
    // Told before the input is deleted.
    virtual void onInputRemoved(MediaPackage* package, MediaInput* input) = 0;
    // Told when the package gives its input away.
    virtual void onInputDetached(MediaPackage* package, MediaInput* input) = 0;
};

class MediaPackageManager {
public:
    MediaPackageManager() = default;
    explicit MediaPackageManager(const std::string& xml);
    ~MediaPackageManager();
    MediaPackageManager(const MediaPackageManager&) = delete;
    MediaPackageManager& operator=(const MediaPackageManager&) = delete;

    void setListener(MediaPackageManagerListener* listener) { m_listener = listener; }
    MediaPackageManagerListener* getListener() const { return m_listener; }

    // Takes the package under the next id; returns the id.
    std::int32_t addPackage(MediaPackage* package);
    // Takes the package under that id; -1 (the package stays the caller's) when the id is
    // taken or not positive.
    std::int32_t insertPackage(MediaPackage* package, std::int32_t id);
    MediaPackage* getPackage(std::int32_t id) const;
    // Appends the packages in ascending id; returns how many there are.
    std::int32_t getPackages(std::vector<MediaPackage*>& out) const;
    std::int32_t getPackageId(const MediaPackage* package) const;
    std::int32_t getNextId() const { return m_nextId; }
    std::int32_t getCount() const { return static_cast<std::int32_t>(m_packages.size()); }
    // Deletes every package; the next id is 1 again.
    void clear();

    bool toXml(std::string* out, bool factoryForm = false) const;
    // Replaces the packages by the ones the text lists. False (getError says why) for text
    // that is not the manager's XML or a package without its id, name or catalogue; the
    // packages read before stay.
    bool fromXml(const std::string& xml);
    const std::string& getError() const { return m_error; }
    // The XML in a file, written beside it and renamed over it.
    bool save(const ax::String& fileName);
    bool load(const ax::String& fileName);

    // Creates the package's input from its catalogue's files (kind -1: the catalogue's
    // type) and sizes it to the catalogue. False without package, files or input.
    bool openInput(MediaPackage* package, int kind = -1, bool native = false);
    bool openInput(std::int32_t id, int kind = -1, bool native = false);
    // The four-character code of the first file's video stream; 0 when there is none.
    std::uint32_t getVideoFourCC(std::int32_t id) const;

private:
    bool fail(const std::string& message);

    std::int32_t m_nextId = 1;
    MediaPackageManagerListener* m_listener = nullptr;
    std::map<std::int32_t, MediaPackage*> m_packages;
    std::string m_error;
};

} // namespace media
