#pragma once
// What one media package holds: the kind of source, one image per frame (or one sound),
// the files, the size, crop and rescale settings, and the XML a package stores them as.

#include "media/MediaObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media {

class MediaCatalog {
public:
    // Catalogue kinds.
    enum Kind {
        DirectShowVideo = 1,
        StillImage = 2,
        ImageSequence = 3,
        VlgLogo = 4,
        QuicktimeVideo = 5,
        ClockHands = 6,
        VlgClockHand = 7,
        DirectShowSound = 8,
        QuicktimeSound = 9,
    };

    // Largest number of images a catalogue read from XML may hold: its count and frame
    // numbers come from a file, and every number up to them becomes an image.
    static constexpr std::int32_t kMaxImages = 1 << 21;

    MediaCatalog(int type, bool ownsItems);
    // Reads the XML text (check getError() for why it was refused).
    explicit MediaCatalog(const std::string& xml);
    ~MediaCatalog();
    MediaCatalog(const MediaCatalog&) = delete;
    MediaCatalog& operator=(const MediaCatalog&) = delete;

    int getType() const { return m_type; }
    std::int32_t getCount() const { return static_cast<std::int32_t>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    MediaObject* getItem(std::int32_t i) const;
    // The catalogue takes the item (and deletes it when it owns its items).
    void addItem(MediaObject* item);
    void clear();
    // Appends each item's files; returns the number of items.
    std::int32_t getFiles(MediaFileList& out) const;

    std::int32_t getWidth() const { return m_width; }
    std::int32_t getHeight() const { return m_height; }
    void setWidth(std::int32_t width) { m_width = width; }
    void setHeight(std::int32_t height) { m_height = height; }
    std::int32_t getRescaleFilter() const { return m_rescaleFilter; }
    std::int32_t getRescaleWidth() const { return m_rescaleWidth; }
    std::int32_t getRescaleHeight() const { return m_rescaleHeight; }
    void setRescale(std::int32_t width, std::int32_t height, std::int32_t filter);
    const ax::String& getSource() const { return m_source; }
    const ax::String& getKey() const { return m_key; }
    std::int32_t getImageCount() const { return m_imageCount; }

    // The catalogue as XML (UTF-8). The factory form names the kind by its input factory
    // instead of its number; it is written for old readers and not read back.
    bool toXml(std::string* out, bool factoryForm = false) const;
    // Replaces the items by the ones the XML lists. False for empty text, a document that
    // is not well formed, or a required attribute that is missing or out of range;
    // getError() says which, and what was read before stays.
    bool fromXml(const std::string& xml);
    const std::string& getError() const { return m_error; }

    // The XML in a file, written to a temporary file beside it and renamed over it: a
    // failed save leaves the old file. False (getError set) when either step fails.
    bool save(const ax::String& fileName, bool factoryForm = false);
    bool load(const ax::String& fileName);

private:
    bool fail(const std::string& message);
    void fillUp(std::int32_t count);
    MediaImage* generatedImage(std::int32_t frame) const;

    bool m_ownsItems;
    std::int32_t m_height = 0;
    std::int32_t m_rescaleFilter = -1;
    std::int32_t m_rescaleHeight = 0;
    std::int32_t m_rescaleWidth = 0;
    std::int32_t m_width = 0;
    int m_type;
    std::vector<MediaObject*> m_items;
    ax::String m_source;
    ax::String m_key;
    std::int32_t m_imageCount = -1;
    std::string m_error;
};

MediaCatalog* createCatalogFromXml(const std::string& xml);

} // namespace media
