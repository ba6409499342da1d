/*
 * Measures each image of a package's catalogue on a worker thread. add queues one entry per image
 * item (sounds are skipped) and signals the thread. The thread reads that frame from the package's
 * input, finds the bounding box of pixels whose alpha is not zero, and stores it with the frame
 * size on the item before telling the listener. Callers and the thread share the queue under
 * m_queueLock; the thread copies the front entry and pops it only after measuring. start launches
 * the thread; stop either lets it drain the queue or makes it quit, then joins it and empties the
 * queue. run does both, so it returns once every queued entry has been handled.
 */
#include "media/MediaProfiler.h"

#include "media/MediaCatalog.h"
#include "media/MediaInput.h"
#include "media/MediaPackage.h"

#include <FreeImage.h>
#include <OpenThreads/ScopedLock>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace media {

namespace {

rlog::RLogChannel* profilerLog = RLOG_CHANNEL("debug/media/profiler");

using Lock = OpenThreads::ScopedLock<OpenThreads::Mutex>;

bool opaque(const BYTE* row, int x)
{
    // Alpha 0 counts as transparent; any other alpha is active.
    return row[x * 4 + FI_RGBA_ALPHA] != 0;
}

} // namespace

Rect getActiveRegion(FIBITMAP* bitmap)
{
    if (!bitmap)
        return Rect();
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
    // Without a 32-bit standard bitmap the alpha cannot be read, so the whole frame counts as
    // active.
    if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 32)
        return Rect(0, 0, width, height);
    // Rows are stored bottom-up: row y from the top is scan line height - 1 - y.
    auto rowAt = [&](int y) { return FreeImage_GetScanLine(bitmap, height - 1 - y); };
    // left starts at width and right at 0, meaning no opaque column found yet. Each row's scans
    // only look outside the box already found.
    int left = width;
    int right = 0;
    int top = 0;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = rowAt(y);
        for (int x = 0; x < left; ++x) {
            if (opaque(row, x)) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x >= right; --x) {
            if (opaque(row, x)) {
                right = x + 1;
                break;
            }
        }
        // While no row has had an opaque pixel, left is still width, so top counts the leading
        // transparent rows.
        if (left == width)
            ++top;
        // Once the box spans every column, no later row can widen it; the bottom is found by the
        // next loop.
        if (left == 0 && right == width)
            break;
    }
    // A fully transparent 4×3 bitmap gives left 4, right 0, top 3, so Rect(4, 3, 0, 0), and the
    // bottom loop does not run.
    Rect region(left, top, std::max(right - left, 0), height - top);
    // Trims transparent rows from the bottom. Example: 4 rows with opaque pixels only in row 1
    // gives top 1 and height 3; rows 3 and 2 are empty, leaving height 1.
    for (int y = height - 1; y >= top; --y) {
        const BYTE* row = rowAt(y);
        bool any = false;
        for (int x = 0; x < width && !any; ++x)
            any = opaque(row, x);
        if (any)
            break;
        --region.height;
    }
    return region;
}

void MediaProfilerThread::run()
{
    m_profiler->threadLoop();
}

MediaProfiler::MediaProfiler(MediaPackage* package)
{
    add(package);
}

MediaProfiler::~MediaProfiler()
{
    stop(false);
}

void MediaProfiler::add(MediaPackage* package)
{
    if (!package || !package->getCatalog())
        return;
    MediaCatalog* catalog = package->getCatalog();
    {
        Lock lock(m_queueLock);
        for (std::int32_t i = 0; i < catalog->getCount(); ++i) {
            // Sounds have no pixels to measure.
            auto* item = dynamic_cast<MediaImage*>(catalog->getItem(i));
            if (item)
                m_queue.push_back({catalog, package->getInput(), item});
        }
    }
    m_signal.signal();
}

std::int32_t MediaProfiler::pending()
{
    Lock lock(m_queueLock);
    return static_cast<std::int32_t>(m_queue.size());
}

bool MediaProfiler::front(MediaProfilerEntry& out)
{
    Lock lock(m_queueLock);
    if (m_queue.empty())
        return false;
    out = m_queue.front();
    return true;
}

void MediaProfiler::popFront()
{
    Lock lock(m_queueLock);
    if (!m_queue.empty())
        m_queue.pop_front();
}

void MediaProfiler::removeListener(MediaProfilerListener* listener)
{
    MediaProfilerListener* expected = listener;
    // The listener is cleared only if it is still the given one, so a listener set since then
    // stays.
    m_listener.compare_exchange_strong(expected, nullptr);
}

bool MediaProfiler::start()
{
    if (m_running) {
        rLog(profilerLog, "MediaProfiler; start - already running!");
        return false;
    }
    if (m_thread) {
        // A thread that ended on its own (finished queue) is joined before a new one starts.
        m_thread->join();
        m_thread.reset();
    }
    m_threadCreated = true;
    rLog(profilerLog, "MediaProfiler; start - created thread");
    m_thread = std::make_unique<MediaProfilerThread>(this);
    rLog(profilerLog, "MediaProfiler; start - starting");
    // Flags left over from an earlier run are reset before the thread starts. m_running is already
    // true, so a second start is refused.
    m_stopRequested = false;
    m_finishQueue = false;
    m_running = true;
    if (m_thread->start() != 0) {
        m_running = false;
        m_thread.reset();
        m_threadCreated = false;
        rLog(profilerLog, "MediaProfiler; start - the thread could not be started");
        return false;
    }
    rLog(profilerLog, "MediaProfiler; start - started");
    return true;
}

void MediaProfiler::stop(bool finish)
{
    if (m_threadCreated && m_thread) {
        // With finish the thread works through the queue and exits when it is empty; without it,
        // the stop flag ends it before the next entry. The signal wakes a thread that is waiting.
        m_finishQueue = finish;
        if (!finish)
            m_stopRequested = true;
        m_signal.signal();
        m_thread->join();
        m_thread.reset();
    }
    {
        Lock lock(m_queueLock);
        // Cleared after the join, so entries left by a stop without finish are dropped.
        m_queue.clear();
    }
    m_threadCreated = false;
}

void MediaProfiler::run()
{
    if (start())
        stop(true);
}

void MediaProfiler::measure(const MediaProfilerEntry& entry)
{
    MediaImage* item = entry.item;
    MediaProfilerListener* listener = m_listener.load();
    // In size-only mode no pixels are read: the item gets the last measured frame size and a
    // full-frame crop.
    if (m_sizeOnly) {
        item->setSharedBitmap(nullptr);
        item->setCrop(Rect(0, 0, m_lastWidth, m_lastHeight));
        item->setHeight(m_lastHeight);
        item->setWidth(m_lastWidth);
        if (listener) {
            rLog(profilerLog, "MediaProfilerThread; calling onImageRead");
            listener->onImageRead(entry);
        }
        return;
    }
    MediaFrame frame;
    // Only the frame asked for is measured: a nearby cached frame would give this item
    // another frame's area.
    const bool exact = entry.input->getFrame(item->getFrameNumber(), frame);
    rLog(profilerLog, "MediaProfilerThread; raw image = %p", frame.rawFrame);
    rLog(profilerLog, "MediaProfilerThread; image = %p", static_cast<void*>(frame.image));
    // A failed read leaves the item unchanged and calls no listener; the loop still pops the
    // entry.
    if (!exact || !frame.image || !frame.image->getBitmap()) {
        rLog(profilerLog, "MediaProfilerThread; no image??? (%s)", entry.input->getError().c_str());
        return;
    }
    rLog(profilerLog, "MediaProfilerThread; calculating active pixel region");
    FIBITMAP* bitmap = frame.image->getBitmap();
    const Rect region = getActiveRegion(bitmap);
    m_lastHeight = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap));
    m_lastWidth = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap));
    // The bitmap is lent to the item only for the listener call.
    item->setSharedBitmap(bitmap);
    item->setCrop(region);
    item->setHeight(m_lastHeight);
    item->setWidth(m_lastWidth);
    if (listener) {
        rLog(profilerLog, "MediaProfilerThread; calling onImageRead");
        listener->onImageRead(entry);
    }
    // The cache may evict and free that bitmap with any later read: the item must not
    // keep pointing at it.
    item->setSharedBitmap(nullptr);
}

void MediaProfiler::threadLoop()
{
    m_running = true;
    for (;;) {
        MediaProfilerEntry entry;
        // The entry is copied without being popped, and the stop flag is checked after that, so a
        // stop request leaves even a waiting entry unmeasured.
        const bool have = front(entry);
        if (m_stopRequested)
            break;
        if (have) {
            rLog(profilerLog, "MediaProfilerThread; got item %p", static_cast<void*>(entry.item));
            if (entry.input) {
                rLog(profilerLog, "MediaProfilerThread; fetching image");
                measure(entry);
            }
            // An entry without an input cannot be measured; left queued it would be
            // taken again for ever.
            popFront();
            continue;
        }
        // Finishing ends the loop once the queue is empty; otherwise the thread waits for add or
        // stop to signal.
        if (m_finishQueue)
            break;
        rLog(profilerLog, "MediaProfilerThread; going into wait.");
        m_signal.wait();
    }
    m_running = false;
}

} // namespace media
