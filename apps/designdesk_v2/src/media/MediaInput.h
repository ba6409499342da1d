#pragma once
// Base of every decoder of media content. Derived inputs implement the reading; the base
// keeps the frame cache that turns a request for frame n into a seek and forward reads,
// and the rescale settings every derived readFrame applies.

#include "media/MediaObject.h"

#include <OpenThreads/Mutex>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace media {

class MediaCatalog;

// The caller's result record of getFrame. The image belongs to the input's cache and
// stays valid until the next getFrame on the same input may evict it.
struct MediaFrame {
    double time = 0.0;
    std::int32_t rateScale = 1;
    std::int32_t rate = 25;
    std::int32_t frameNumber = 0;
    MediaImage* image = nullptr;
    std::uint32_t reserved = 0;
    std::int32_t flags = 0;
    void* rawFrame = nullptr;
};

class MediaInput {
public:
    enum Mode { Video = 1, Audio = 2 };
    static constexpr std::int32_t kDefaultCacheLimit = 15;

    MediaInput() = default;
    virtual ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    virtual bool getAudioFormat(MediaSoundFormat& out) = 0;
    // The file of frame index for inputs made of files; false past the end or when the
    // input is not made of files.
    virtual bool getImageFiles(std::int32_t index, MediaFileName& out) = 0;
    virtual bool hasAudio() = 0;
    virtual bool hasVideo() = 0;
    // The size frames are delivered at, where the input supports it.
    virtual void setHeight(std::int32_t height);
    virtual void setMode(std::int32_t mode);
    virtual void setWidth(std::int32_t width);
    // The next block of audio (from the start when restart is set), owned by the caller;
    // null at the end or without audio.
    virtual MediaSound* readAudio(bool restart) = 0;
    virtual std::int32_t getSampleCount() = 0;
    // The frame at the current position, owned by the caller, its frame number set; null
    // when it cannot be read (getError says why).
    virtual MediaImage* readFrame() = 0;
    virtual std::int32_t _getFrameCount() = 0;
    virtual std::int32_t _getHeight() = 0;
    virtual std::int32_t _getWidth() = 0;
    // Sets the position the next readFrame delivers; returns n.
    virtual std::int32_t seek(std::int32_t n) = 0;

    bool isOpen() const { return m_open; }
    // 0 unless the input is open and has video.
    std::int32_t getFrameCount();
    std::int32_t getHeight();
    std::int32_t getWidth();
    MediaSound* readFirstAudio() { return readAudio(true); }
    MediaSound* readNextAudio() { return readAudio(false); }
    std::int32_t getMode() const { return m_mode; }

    void setCacheLimit(std::int32_t n) { m_cacheLimit = n > 0 ? n : 1; }
    std::int32_t getCacheLimit() const { return m_cacheLimit; }
    // Drops the cache; later frames are rescaled to width x height with the FreeImage
    // filter (a negative filter becomes bicubic).
    void setRescale(std::int32_t width, std::int32_t height, std::int32_t filter);
    std::int32_t getRescaleFilter() const { return m_rescaleFilter; }
    std::int32_t getRescaleWidth() const { return m_rescaleWidth; }
    std::int32_t getRescaleHeight() const { return m_rescaleHeight; }
    // Replaces the bitmap by a rescaled copy and unloads the old one; false (bitmap
    // unchanged) without a bitmap or when FreeImage cannot rescale it.
    static bool rescale(FIBITMAP*& bitmap, std::int32_t width, std::int32_t height, std::int32_t filter);

    void clear();
    // Brings frame n (clamped to the frames present) into the cache; returns the number
    // actually asked for.
    std::int32_t cache(std::int32_t n);
    // The cached image whose frame number is closest to n; out unchanged when the cache
    // is empty.
    void findNearest(std::int32_t n, MediaFrame& out);
    // Fills out with frame n, or the cached frame nearest to it when n cannot be read.
    // True when out holds exactly the frame asked for (after clamping); otherwise
    // getError says what failed.
    bool getFrame(std::int32_t n, MediaFrame& out);
    // A copy of frame n (clamped as getFrame does), made under the frame lock and owned by
    // the caller: the image getFrame points at may be evicted by a getFrame on another
    // thread at any time, a copy may not. Null (getError says why) when frame n cannot be
    // read; frameNumber receives the number delivered.
    FIBITMAP* copyFrame(std::int32_t n, std::int32_t* frameNumber = nullptr);

    std::size_t cachedCount() const { return m_cache.size(); }
    bool isCached(std::int32_t n) const { return m_cache.count(n) != 0; }
    // Why the input could not be opened or the last frame could not be read.
    std::string getError() const;

protected:
    // Derived inputs record why they are closed or why a read failed.
    void setError(const std::string& message);
    // Applies the rescale settings to a frame just read. A frame that cannot be rescaled
    // (a zero size, no memory) is delivered at its own size, as before any setting.
    void applyRescale(FIBITMAP*& bitmap);

    bool m_open = false;
    std::int32_t m_cacheLimit = kDefaultCacheLimit;
    std::int32_t m_rescaleFilter = -1;
    std::int32_t m_rescaleHeight = 0;
    std::int32_t m_rescaleWidth = 0;
    std::map<std::int32_t, MediaImage*> m_cache;
    std::vector<std::int32_t> m_recency;
    std::int32_t m_mode = Video;
    OpenThreads::Mutex m_frameLock;

private:
    bool getFrameLocked(std::int32_t n, MediaFrame& out);
    void touch(std::int32_t n);
    void forget(std::int32_t n);

    mutable OpenThreads::Mutex m_errorLock;
    std::string m_error;
};

// The input for a catalogue kind (2 and 3 images, 4 Vlg logo, 6 clock hands, 7 the hand
// of a Vlg clock logo), owned by the caller; null for kinds no input here decodes. A
// returned input may still be closed.
MediaInput* createInput(const MediaFileList& files, int kind, bool native = false);
// A new catalogue of that kind owning one object per frame of the input (one sound for
// the sound kinds 8 and 9).
MediaCatalog* createCatalog(const MediaFileList& files, int kind, MediaInput* input);

} // namespace media
