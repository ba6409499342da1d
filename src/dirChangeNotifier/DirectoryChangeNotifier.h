#pragma once
// Watches local folders and reports, per folder, the entries that were added, removed,
// changed or renamed, once the folder has been quiet for its quiet time. Callers only
// queue requests; the monitor thread carries them out within a 250 ms turn and delivers
// reports on itself, so a receiver hands the work on or locks what it touches.

#include "dirChangeNotifier/MonitorThread.h"

#include <memory>

namespace ax {

class DirectoryChangeNotifier {
public:
    DirectoryChangeNotifier();
    // Stops the thread (waiting for it) and frees it.
    ~DirectoryChangeNotifier();
    DirectoryChangeNotifier(const DirectoryChangeNotifier&) = delete;
    DirectoryChangeNotifier& operator=(const DirectoryChangeNotifier&) = delete;

    // Starts the thread; false (logged) when it cannot be started.
    bool start();
    // Asks the thread to end after its current turn; with wait, returns once it has.
    bool stop(bool wait);
    bool isRunning();

    void monitorDirectory(const String& path, const DirectoryMonitorSettings& settings);
    void removeDirectory(const String& path);
    void updateDirectory(const String& path, const DirectoryMonitorSettings& settings);

private:
    std::unique_ptr<MonitorThread> m_thread;
    bool m_started = false; // started and not yet joined
};

} // namespace ax
