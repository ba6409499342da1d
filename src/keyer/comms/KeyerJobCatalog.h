#pragma once
// The "Read Directory" job: reads what a device holds into folders of media records.
//
// How a device is read depends on its type: FTP listings in four formats (bracket names
// for types 1, 2, 3, 12; "<DIR>" columns for 4; EPLF for 5 and 10; "ls -l" for 6, 7, 11),
// the DVE move and logo slot index files (types 7 and 11), or, for a NAS (type 9), the local
// folder tree of the share it is mounted on.

#include "keyer/comms/KeyerJob.h"
#include "keyer/comms/KeyerMediaInfo.h"

#include <cstdint>
#include <istream>
#include <map>
#include <set>
#include <vector>

namespace ax {

class KeyerFolderInfo {
public:
    KeyerFolderInfo() = default;
    KeyerFolderInfo(const String& name, std::uint64_t size) : m_name(name), m_size(size) {}
    const String& getName() const { return m_name; }
    std::uint64_t getSize() const { return m_size; }
    bool operator==(const KeyerFolderInfo& o) const { return m_name == o.m_name && m_size == o.m_size; }

private:
    String m_name;
    std::uint64_t m_size = 0;
};

class KeyerJobCatalog : public KeyerJob {
public:
    using MediaMap = std::map<String, KeyerMediaInfo>;
    using FolderMap = std::map<String, KeyerFolderInfo>;

    // Folder trees deeper than this are not followed: a device whose listing names ever new
    // sub-folders must not recurse without end.
    enum { MaxFolderDepth = 32 };
    // What one logos.all slot and one moves.all list may hold.
    enum { MaxLogoSlot = 252, MaxMoves = 64, LogoEntrySize = 76, MoveEntrySize = 108, EknMoveEntrySize = 118 };

    KeyerJobCatalog(int kind, const String& title, const net::Ftp::LoginInfo& login, int type = 5);

    int process() override;

    const FolderMap& getFolders() const { return m_folders; }
    FolderMap& getFolders() { return m_folders; }
    // Throws std::exception "bad folder name" for a key that was never read.
    MediaMap& getFolder(const String& key);
    const std::map<String, MediaMap>& getFolderContents() const { return m_contents; }

    void setRootFolder(const String& root) { m_rootFolder = root; }
    const String& getRootFolder() const { return m_rootFolder; }

    bool readTree();
    bool readFolder(const String& key);
    bool readDveAndLogos();
    bool readMovesAndTree();
    bool synchronizeServer();

    // Index files. A file shorter than its header or cut inside an entry is refused (false,
    // error -97 with what was wrong); a count larger than the entries the file holds is
    // clamped to them. On failure the folder keeps no records of the damaged file.
    bool readLogoIndex(std::istream& in);
    String readLogoEntry(std::istream& in, KeyerLogoInfo& info);
    bool readMoveIndex(std::istream& in, bool interlaced);
    void readMoveEntry(std::istream& in, KeyerMoveInfo& info, bool interlaced, int deviceType);

    // Listing parsers: media of the current folder go into its media map (created or emptied
    // first), sub-folders into the folder list and into toVisit. False, with error -97 and
    // the offending line as status text, for a line that has the format's shape but not its
    // content (a size that is no number, a name with control characters).
    bool parseBracketListing(std::vector<String> lines, const String& current, std::vector<String>& toVisit);
    bool parseDirListing(std::vector<String> lines, const String& current, std::vector<String>& toVisit);
    bool parseEplfListing(const std::vector<String>& lines, const String& current, std::vector<String>& toVisit);
    bool parseUnixListing(const std::vector<String>& lines, const String& current, std::vector<String>& toVisit);

    // Folders only, for the upload job. False for a device type without a listing format.
    static bool parseFolderListing(const std::vector<String>& lines, FolderMap& folders, int deviceType);

private:
    bool readFolderAt(const String& key, int depth);
    bool listCurrent(std::vector<String>& lines);
    bool badLine(const String& line);
    MediaMap& startFolder(const String& key);
    void addMedia(MediaMap& media, const String& name, std::uint64_t size);
    bool downloadIndex(const String& name, std::string& localPath, String& tempFolder);
    // "moves.all" of the current device folder, fetched into tempFolder and read.
    bool readMovesFile(String& tempFolder, bool interlaced);
    // The job's error when no private folder for the index copies could be made.
    bool failWithoutScratchFolder();

    std::map<String, MediaMap> m_contents;
    FolderMap m_folders;
    String m_rootFolder;
    std::set<String> m_visited;
};

} // namespace ax
