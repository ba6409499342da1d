#pragma once
// Measures, on a worker thread, the useful area of every frame of queued packages: the
// bounding box of each frame's non-transparent pixels becomes the item's crop, with the
// frame's size. A listener is told after each item.

#include "media/MediaObject.h"

#include "threads/Job.h"

#include <OpenThreads/Mutex>
#include <OpenThreads/Thread>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

struct FIBITMAP;

namespace media {

class MediaCatalog;
class MediaInput;
class MediaPackage;
class MediaProfiler;

struct MediaProfilerEntry {
    MediaCatalog* catalog = nullptr;
    MediaInput* input = nullptr;
    MediaImage* item = nullptr;
};

class MediaProfilerListener {
public:
    virtual ~MediaProfilerListener() = default;
    // On the profiler's thread, after the item was measured. The item's bitmap is the
    // input's cached frame, valid only during this call.
    virtual void onImageRead(const MediaProfilerEntry& entry) = 0;
};

class MediaProfilerThread : public OpenThreads::Thread {
public:
    explicit MediaProfilerThread(MediaProfiler* profiler)
        : m_profiler(profiler)
    {
    }
    void run() override;

private:
    MediaProfiler* m_profiler;
};

class MediaProfiler {
public:
    MediaProfiler() = default;
    explicit MediaProfiler(MediaPackage* package);
    ~MediaProfiler();
    MediaProfiler(const MediaProfiler&) = delete;
    MediaProfiler& operator=(const MediaProfiler&) = delete;

    // Queues every image item of the package's catalogue with the package's input.
    void add(MediaPackage* package);
    std::int32_t pending();
    // Starts the thread; false when it is already running.
    bool start();
    // Ends the thread: with finish after the queue is done, otherwise after the item in
    // progress. Entries left are dropped.
    void stop(bool finish);
    // Processes everything queued, then returns.
    void run();
    bool front(MediaProfilerEntry& out);
    void setSizeOnly(bool sizeOnly) { m_sizeOnly = sizeOnly; }
    void setListener(MediaProfilerListener* listener) { m_listener = listener; }
    void removeListener(MediaProfilerListener* listener);
    bool isRunning() const { return m_running.load(); }
    bool isStopRequested() const { return m_stopRequested.load(); }

private:
    friend class MediaProfilerThread;
    void threadLoop();
    void measure(const MediaProfilerEntry& entry);
    void popFront();

    bool m_threadCreated = false;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_sizeOnly{false};
    std::atomic<bool> m_finishQueue{false};
    std::atomic<MediaProfilerListener*> m_listener{nullptr};
    OpenThreads::Mutex m_queueLock;
    std::unique_ptr<MediaProfilerThread> m_thread;
    std::deque<MediaProfilerEntry> m_queue;
    threads::OpenThreadsSignal m_signal;
    std::int32_t m_lastWidth = 0;
    std::int32_t m_lastHeight = 0;
};

// The bounding box of the pixels whose alpha is not 0 in a standard 32-bit bitmap (rows
// counted from the top); any other bitmap gives its whole area. A fully transparent
// bitmap gives (width, height, 0, 0).
Rect getActiveRegion(FIBITMAP* bitmap);

} // namespace media
