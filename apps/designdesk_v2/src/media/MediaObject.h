#pragma once
// The media objects a catalogue lists and the inputs deliver: one image per frame of a
// picture source, or one sound. An image holds a FreeImage bitmap (rows bottom-up, 32-bit
// pixels in blue, green, red, alpha order); a sound holds a block of sample bytes.

#include "ax/String.h"

#include <cstdint>
#include <vector>

struct FIBITMAP;

namespace media {

// A media file and the separate key image whose brightness or alpha becomes its alpha
// (empty when there is none).
struct MediaFileName {
    MediaFileName() = default;
    MediaFileName(const ax::String& source_, const ax::String& key_ = ax::String())
        : source(source_)
        , key(key_)
    {
    }

    ax::String source;
    ax::String key;
};

// One entry per file of a sequence.
using MediaFileList = std::vector<MediaFileName>;

struct Rect {
    Rect() = default;
    Rect(std::int32_t x_, std::int32_t y_, std::int32_t width_, std::int32_t height_)
        : x(x_)
        , y(y_)
        , width(width_)
        , height(height_)
    {
    }

    // An empty rectangle (width and height both 0) becomes the given one; otherwise the
    // smallest rectangle holding both.
    Rect& unite(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    Rect& unite(const Rect& other) { return unite(other.x, other.y, other.width, other.height); }
    void getCentre(float& cx, float& cy) const;
    bool hasArea() const { return width != 0 && height != 0; }
    bool isEmpty() const { return width == 0 && height == 0; }

    bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Rect& o) const { return !(*this == o); }

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class MediaObject {
public:
    enum Kind { Image = 0, Sound = 1 };

    MediaObject() = default;
    explicit MediaObject(const MediaFileName& files)
        : m_files(files)
    {
    }
    virtual ~MediaObject();
    MediaObject(const MediaObject&) = delete;
    MediaObject& operator=(const MediaObject&) = delete;

    virtual int getKind() const = 0;
    virtual bool isValid() const = 0;

    std::int32_t getFrameNumber() const { return m_frameNumber; }
    void setFrameNumber(std::int32_t n) { m_frameNumber = n; }
    MediaFileName& getFiles() { return m_files; }
    const MediaFileName& getFiles() const { return m_files; }
    void setFiles(const MediaFileName& files) { m_files = files; }

protected:
    bool m_ownsData = false;
    std::int32_t m_frameNumber = 0;
    MediaFileName m_files;
};

class MediaImage : public MediaObject {
public:
    MediaImage() = default;
    // Wraps the bitmap without owning it.
    explicit MediaImage(FIBITMAP* bitmap);
    explicit MediaImage(const MediaFileName& files)
        : MediaObject(files)
    {
    }
    ~MediaImage() override;

    int getKind() const override { return Image; }
    bool isValid() const override { return m_bitmap != nullptr; }

    FIBITMAP* getBitmap() const { return m_bitmap; }
    // The bitmap's pixel data, or null without a bitmap.
    std::uint8_t* getBits() const;
    std::int32_t getWidth() const { return m_width; }
    std::int32_t getHeight() const { return m_height; }
    // The stored size only; the bitmap is not touched.
    void setWidth(std::int32_t width) { m_width = width; }
    void setHeight(std::int32_t height) { m_height = height; }
    std::int32_t getRowBytes() const { return m_width * 4; }
    Rect& getCrop() { return m_crop; }
    const Rect& getCrop() const { return m_crop; }
    void setCrop(const Rect& crop) { m_crop = crop; }

    // Unloads an owned bitmap, then holds and owns the new one (null leaves none).
    void setBitmap(FIBITMAP* bitmap);
    // As setBitmap, but the new bitmap stays its owner's.
    void setSharedBitmap(FIBITMAP* bitmap);
    // A new owned 32-bit bitmap of that size in place of the held one; null when
    // FreeImage cannot allocate it.
    FIBITMAP* allocate(std::int32_t width, std::int32_t height);
    // Hands the bitmap to the caller, who then owns it.
    FIBITMAP* release();

private:
    void drop();
    void hold(FIBITMAP* bitmap, bool owned);

    std::int32_t m_height = 0;
    std::int32_t m_width = 0;
    FIBITMAP* m_bitmap = nullptr;
    Rect m_crop;
};

// A block of sample bytes on the C heap.
class MediaSample {
public:
    MediaSample() = default;
    explicit MediaSample(std::int32_t size);
    virtual ~MediaSample();
    MediaSample(const MediaSample&) = delete;
    MediaSample& operator=(const MediaSample&) = delete;

    // False when data is already held (the old data stays) or the size cannot be allocated.
    bool allocate(std::int32_t size);
    // False when no data is held or the new size cannot be allocated (the old data stays).
    bool grow(std::int32_t size);

    std::uint8_t* getData() const { return m_data; }
    std::int32_t getSize() const { return m_size; }

private:
    std::uint8_t* m_data = nullptr;
    std::int32_t m_size = 0;
};

class MediaSound : public MediaObject {
public:
    MediaSound() = default;
    explicit MediaSound(const MediaFileName& files)
        : MediaObject(files)
    {
    }
    ~MediaSound() override;

    int getKind() const override { return Sound; }
    bool isValid() const override { return true; }

    MediaSample* getSample() const { return m_sample; }
    // Takes ownership; a sample held before is deleted.
    void setSample(MediaSample* sample);
    std::int32_t getPosition() const { return m_position; }
    void setPosition(std::int32_t position) { m_position = position; }

private:
    std::int32_t m_position = 0;
    MediaSample* m_sample = nullptr;
};

#pragma pack(push, 1)
// Audio format block as a wave file's "fmt " chunk lays it out, then the size of the
// extra bytes that follow it.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18, "wave format block is 18 bytes");

class MediaSoundFormat {
public:
    MediaSoundFormat() = default;
    // Points at a format block (followed by its extra bytes); owned blocks were allocated
    // with the C heap and are freed by the destructor.
    MediaSoundFormat(WaveFormat* format, bool owns)
        : m_format(format)
        , m_owns(owns)
    {
    }
    virtual ~MediaSoundFormat();
    MediaSoundFormat(const MediaSoundFormat&) = delete;
    MediaSoundFormat& operator=(const MediaSoundFormat&) = delete;

    WaveFormat* getFormat() const { return m_format; }
    void setFormat(WaveFormat* format, bool owns);

private:
    WaveFormat* m_format = nullptr;
    bool m_owns = false;
};

} // namespace media
