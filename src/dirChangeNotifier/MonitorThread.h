#pragma once
// What a watched folder reports, its settings, the requests callers queue, and the one
// thread that carries them out and delivers the reports.

#include "ax/String.h"
#include "threads/Job.h"

#include <OpenThreads/Mutex>
#include <OpenThreads/Thread>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>

namespace platform {
class DirectoryChangePort;
struct DirectoryCompletion;
} // namespace platform

namespace ax {

struct DirectoryChange {
    String fileName; // relative to the watched folder
    int action;      // 1 added, 2 removed, 3 modified, 4 renamed (old name), 5 renamed (new name)
};

using DirectoryChangeQueue = std::deque<DirectoryChange>;

class DirectoryNotifierListener {
public:
    virtual ~DirectoryNotifierListener() = default;
    virtual void onDirectoryChanged(const String& path, DirectoryChangeQueue& changes, void* userData) = 0;
};

using DirectoryChangeCallback = void (*)(const String& path, DirectoryChangeQueue& changes, void* userData);

struct DirectoryMonitorSettings {
    // How long the folder must be without new changes before they are reported.
    int quietTime = 0;
    // What the folder reports: file names, size, last write and creation by default.
    std::uint32_t notifyFilter = 0x59;
    void* userData = nullptr;                       // handed back with every report
    DirectoryChangeCallback callback = nullptr;     // called first when set
    int handle = 0;                                 // the monitor thread's; 0 until opened
    DirectoryNotifierListener* listener = nullptr;  // not owned
    threads::Timer quietTimer;                      // the monitor thread's
};

struct DirectoryRequest {
    enum Action { Watch = 0, Stop = 1, Change = 2 };
    String path;
    int action;
    DirectoryMonitorSettings settings;
};

class MonitorThread : public OpenThreads::Thread {
public:
    MonitorThread();
    ~MonitorThread() override;

    void run() override;

    // Called from other threads.
    void queueRequest(const DirectoryRequest& request);
    void setStopFlag(bool stop);

    // Everything below runs on the monitor thread.
    void startupProc();
    void shutdownProc();
    void processRequests();
    bool monitorDirectory(const DirectoryRequest& request);
    bool removeDirectory(const DirectoryRequest& request);
    bool updateDirectory(const DirectoryRequest& request);
    void readDirectory(const String& path);
    void processChangeNotifications(const platform::DirectoryCompletion& completion);
    void checkTimers();
    void notifyCallback(const String& path);
    // Throws std::runtime_error "path not found" for a folder that is not watched.
    DirectoryMonitorSettings& getSettings(const String& path);
    // The watched folder of the handle; "" when none has it.
    String pathOf(int handle) const;

private:
    bool openFolder(const String& path, DirectoryMonitorSettings& settings);
    void folderGone(int handle);

    OpenThreads::Mutex m_stateMutex;
    bool m_stop = false;
    std::map<String, DirectoryMonitorSettings> m_folders;
    std::unique_ptr<platform::DirectoryChangePort> m_port;
    std::map<String, DirectoryChangeQueue> m_queues;
    std::set<int> m_handles;
    std::deque<DirectoryRequest> m_requests;
    OpenThreads::Mutex m_requestMutex;
};

} // namespace ax
