/*
 * Implements the frame cache that every decoder shares. cache(n) clamps n to the frames present;
 * on a miss it seeks to n and reads forward with readFrame, storing each delivered frame until
 * frame n arrives. m_cache owns the images by frame number, and m_recency orders those numbers
 * from least to most recently used; touch and forget keep the two in step. getFrame and copyFrame
 * hold m_frameLock around cache and findNearest, while the error text has its own lock.
 */
#include "media/MediaInput.h"

#include <FreeImage.h>
#include <OpenThreads/ScopedLock>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace media {

namespace {

rlog::RLogChannel* mediaLog = RLOG_CHANNEL("debug/media");

} // namespace

MediaInput::~MediaInput()
{
    // Deletes every cached image, which the cache owns.
    clear();
}

// The base ignores a requested size; only overrides change the delivered size.
void MediaInput::setHeight(std::int32_t) {}
void MediaInput::setWidth(std::int32_t) {}

void MediaInput::setMode(std::int32_t mode)
{
    m_mode = mode;
}

std::int32_t MediaInput::getFrameCount()
{
    return m_open && hasVideo() ? _getFrameCount() : 0;
}

std::int32_t MediaInput::getHeight()
{
    return m_open && hasVideo() ? _getHeight() : 0;
}

std::int32_t MediaInput::getWidth()
{
    return m_open && hasVideo() ? _getWidth() : 0;
}

void MediaInput::setRescale(std::int32_t width, std::int32_t height, std::int32_t filter)
{
    // Cached frames were made at the old size, so they are dropped.
    clear();
    // After any setRescale the filter is never -1, so applyRescale rescales every later frame.
    m_rescaleFilter = filter < 0 ? FILTER_BICUBIC : filter;
    m_rescaleHeight = height;
    m_rescaleWidth = width;
}

bool MediaInput::rescale(FIBITMAP*& bitmap, std::int32_t width, std::int32_t height, std::int32_t filter)
{
    if (!bitmap || width <= 0 || height <= 0)
        return false;
    FIBITMAP* scaled = FreeImage_Rescale(bitmap, width, height, static_cast<FREE_IMAGE_FILTER>(filter));
    if (!scaled)
        return false;
    // The old bitmap is unloaded only after the copy succeeded, so a failure leaves the caller's
    // bitmap intact.
    FreeImage_Unload(bitmap);
    bitmap = scaled;
    return true;
}

void MediaInput::applyRescale(FIBITMAP*& bitmap)
{
    if (m_rescaleFilter != -1 && !rescale(bitmap, m_rescaleWidth, m_rescaleHeight, m_rescaleFilter))
        rLog(mediaLog, "rescale to %d,%d with filter %d failed; frame left at its size", m_rescaleWidth,
             m_rescaleHeight, m_rescaleFilter);
}

void MediaInput::clear()
{
    rLog(mediaLog, "clearing cache");
    for (auto& entry : m_cache)
        delete entry.second;
    m_cache.clear();
    m_recency.clear();
}

void MediaInput::touch(std::int32_t n)
{
    // Erasing before appending keeps each number in m_recency at most once, with n moved to the
    // back.
    m_recency.erase(std::remove(m_recency.begin(), m_recency.end(), n), m_recency.end());
    m_recency.push_back(n);
}

void MediaInput::forget(std::int32_t n)
{
    auto it = m_cache.find(n);
    if (it != m_cache.end()) {
        delete it->second;
        m_cache.erase(it);
    }
    // Also removes n from m_recency when it was not cached, so the two containers stay in step.
    m_recency.erase(std::remove(m_recency.begin(), m_recency.end(), n), m_recency.end());
}

std::int32_t MediaInput::cache(std::int32_t n)
{
    const auto start = std::chrono::steady_clock::now();
    if (m_mode == Video && hasVideo()) {
        if (n < 0)
            n = 0;
        const std::int32_t count = getFrameCount();
        // With no frames, count is 0 and n becomes -1, which getFrameLocked reports as "the input
        // has no frames".
        if (n >= count)
            n = count - 1;
        if (m_cache.count(n)) {
            rLog(mediaLog, "fetch: cache hit %d", n);
            touch(n);
        } else {
            rLog(mediaLog, "fetch: miss; caching frame %d", n);
            seek(n);
            for (;;) {
                MediaImage* image = readFrame();
                if (!image)
                    break;
                // Evicts least recently used frames before storing, so the cache never grows past
                // m_cacheLimit.
                while (static_cast<std::int32_t>(m_cache.size()) >= m_cacheLimit && !m_recency.empty())
                    forget(m_recency.front());
                std::int32_t f = image->getFrameNumber();
                // Frames before n that are read on the way are cached too; the loop stops at frame
                // n or when readFrame returns null.
                bool last = f == n;
                if (n == 0 && f == 1) {
                    // Sources that count from 1 deliver their first frame as 1.
                    image->setFrameNumber(0);
                    f = 0;
                    last = true;
                }
                // A frame number delivered twice replaces the old image instead of leaking it.
                forget(f);
                m_cache[f] = image;
                m_recency.push_back(f);
                if (last)
                    break;
            }
        }
    } else if (m_mode == Audio && hasAudio()) {
        // Audio is not cached; the request always becomes 0.
        n = 0;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rLog(mediaLog, "fetch took %f ms", ms);
    return n;
}

void MediaInput::findNearest(std::int32_t n, MediaFrame& out)
{
    // Only entries closer than 65536 can be chosen. The map is ascending, so once an entry above n
    // is no closer, the rest are farther. For the cache {3,7,20} and n=8: 3 gives 5, 7 gives 1,
    // then 20 (distance 12) breaks, so frame 7 is chosen.
    std::int64_t best = 65536;
    const std::pair<const std::int32_t, MediaImage*>* found = nullptr;
    for (const auto& entry : m_cache) {
        const std::int64_t distance = std::llabs(std::int64_t(entry.first) - n);
        if (distance < best) {
            best = distance;
            found = &entry;
        } else if (entry.first > n) {
            break;
        }
    }
    if (found) {
        out.frameNumber = found->first;
        out.image = found->second;
    }
}

bool MediaInput::getFrame(std::int32_t n, MediaFrame& out)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_frameLock);
    return getFrameLocked(n, out);
}

FIBITMAP* MediaInput::copyFrame(std::int32_t n, std::int32_t* frameNumber)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_frameLock);
    MediaFrame frame;
    if (!getFrameLocked(n, frame) || !frame.image->getBitmap())
        return nullptr;
    // Cloned while the lock is held, so another thread's getFrame cannot evict the image mid-copy.
    FIBITMAP* copy = FreeImage_Clone(frame.image->getBitmap());
    if (!copy)
        setError("cannot copy frame " + std::to_string(frame.frameNumber));
    else if (frameNumber)
        *frameNumber = frame.frameNumber;
    return copy;
}

bool MediaInput::getFrameLocked(std::int32_t n, MediaFrame& out)
{
    // Outside video mode, fails without touching the error text.
    if (m_mode != Video)
        return false;
    const std::int32_t asked = cache(n);
    findNearest(asked, out);
    // True only for the exact frame; otherwise out may still hold the nearest cached frame.
    if (isCached(asked) && out.frameNumber == asked && out.image)
        return true;
    // A closed input keeps any reason already recorded.
    if (!m_open)
        setError(getError().empty() ? std::string("the input is not open") : getError());
    else if (asked < 0)
        setError("the input has no frames");
    return false;
}

std::string MediaInput::getError() const
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_errorLock);
    return m_error;
}

void MediaInput::setError(const std::string& message)
{
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_errorLock);
        m_error = message;
    }
    // An empty message clears the error without logging.
    if (!message.empty())
        rLog(mediaLog, "%s", message.c_str());
}

} // namespace media
