/*
 * Runs folder watching on its own thread. Callers' requests are queued under m_requestMutex; run's
 * loop waits up to 250 ms on the platform change port, files each completion's records into the
 * folder's change queue, then carries out queued requests, checks the stop flag under
 * m_stateMutex, and hands each folder's queue to its callback or listener once its quiet timer has
 * passed its quiet time. m_folders (path to settings), m_handles (open handles) and m_queues (path
 * to changes) are changed in this file only from run's call paths and the destructor, without a
 * lock. A handle of 0 marks a folder not attached.
 */
#include "dirChangeNotifier/MonitorThread.h"

#include "platform/inotify/DirectoryChangePort.h"

#include <OpenThreads/ScopedLock>
#include <cerrno>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>
#include <stdexcept>

namespace ax {

namespace {

rlog::RLogChannel* dirChannel = RLOG_CHANNEL("debug/dirChange");

using Lock = OpenThreads::ScopedLock<OpenThreads::Mutex>;

constexpr unsigned kWaitMs = 250;

// toString throws on text that is not valid Unicode; here that gives an empty string so logging
// and the caller go on.
std::string narrow(const String& s)
{
    try {
        return s.toString();
    } catch (const std::exception&) {
        return std::string();
    }
}

} // namespace

MonitorThread::MonitorThread()
    : m_port(new platform::DirectoryChangePort)
{
}

MonitorThread::~MonitorThread()
{
    // The thread has ended (the notifier waits for it): stop watching everything.
    while (!m_folders.empty()) {
        // removeDirectory erases the entry even when detach fails, so taking begin() each time
        // ends the loop.
        DirectoryRequest r { m_folders.begin()->first, DirectoryRequest::Stop, {} };
        removeDirectory(r);
    }
    m_port->close();
}

void MonitorThread::queueRequest(const DirectoryRequest& request)
{
    Lock lock(m_requestMutex);
    // No merging: requests are carried out one by one in the order queued.
    m_requests.push_back(request);
}

void MonitorThread::setStopFlag(bool stop)
{
    Lock lock(m_stateMutex);
    m_stop = stop;
}

void MonitorThread::run()
{
    // Entries in m_folders outlive a run (shutdownProc only zeroes their handles), so a restart
    // reattaches them.
    startupProc();
    for (;;) {
        platform::DirectoryCompletion completion;
        switch (m_port->wait(kWaitMs, completion)) {
        case platform::DirectoryChangePort::Wait::Completion:
            // On overflow nothing is filed for that completion; the event is only logged.
            if (completion.overflow) {
                rLog(dirChannel, "Possible Buffer Overflow.");
            } else if (m_handles.count(completion.handle)) {
                processChangeNotifications(completion);
                if (completion.folderGone)
                    folderGone(completion.handle);
                else
                    readDirectory(pathOf(completion.handle));
            }
            break;
        case platform::DirectoryChangePort::Wait::Failed:
            rLog(dirChannel, "Unable to Get Queued Completion Status: %lu", static_cast<unsigned long>(errno));
            break;
        case platform::DirectoryChangePort::Wait::Timeout:
            break;
        }
        // Requests and the stop flag are looked at every turn, not only after a quiet one:
        // a folder that never stops changing must not keep the others waiting, nor the
        // caller of stop.
        processRequests();
        {
            Lock lock(m_stateMutex);
            if (m_stop)
                break;
        }
        // Once stopped, timers are no longer checked, and shutdownProc drops changes not yet
        // reported.
        checkTimers();
    }
    shutdownProc();
}

bool MonitorThread::openFolder(const String& path, DirectoryMonitorSettings& settings)
{
    int handle = m_port->attach(narrow(path), settings.notifyFilter);
    // attach returns 0 for failure; errno is logged as left by it.
    if (!handle) {
        rLog(dirChannel, "Unable to get handle for directory '%s': %lu", narrow(path).c_str(),
             static_cast<unsigned long>(errno));
        return false;
    }
    // The handle goes into the caller's settings; monitorDirectory stores them in m_folders
    // afterwards.
    settings.handle = handle;
    m_handles.insert(handle);
    return true;
}

void MonitorThread::startupProc()
{
    // Every folder is tried: one that cannot be opened does not keep the others unwatched.
    for (auto& folder : m_folders)
        if (!folder.second.handle && openFolder(folder.first, folder.second))
            readDirectory(folder.first);
}

void MonitorThread::shutdownProc()
{
    for (auto& folder : m_folders) {
        if (folder.second.handle && !m_port->detach(folder.second.handle))
            rLog(dirChannel, "Unable to close directory '%s' handle: %lu", narrow(folder.first).c_str(),
                 static_cast<unsigned long>(errno));
        // Zeroed even when detach fails, so the next startupProc attaches the folder afresh.
        folder.second.handle = 0;
    }
    m_port->close();
    m_handles.clear();
    m_queues.clear();
}

void MonitorThread::processRequests()
{
    for (;;) {
        DirectoryRequest request;
        {
            Lock lock(m_requestMutex);
            if (m_requests.empty())
                return;
            request = m_requests.front();
            // The lock is dropped before the request is carried out, so callers can queue more
            // meanwhile.
            m_requests.pop_front();
        }
        switch (request.action) {
        case DirectoryRequest::Watch:
            monitorDirectory(request);
            break;
        case DirectoryRequest::Stop:
            removeDirectory(request);
            break;
        case DirectoryRequest::Change:
            updateDirectory(request);
            break;
        default:
            break;
        }
    }
}

bool MonitorThread::monitorDirectory(const DirectoryRequest& request)
{
    rLog(dirChannel, "Monitor Directory '%s'", narrow(request.path).c_str());
    auto it = m_folders.find(request.path);
    if (it == m_folders.end()) {
        DirectoryMonitorSettings settings = request.settings;
        // A handle carried in the request is never used.
        settings.handle = 0;
        if (!openFolder(request.path, settings))
            return false;
        rLog(dirChannel, "Directory Monitored.");
        m_folders.emplace(request.path, settings);
        // Drops changes left from an earlier watch of this path, which removeDirectory does not
        // clear.
        m_queues.erase(request.path);
        readDirectory(request.path);
        return true;
    }
    DirectoryMonitorSettings& settings = it->second;
    const int handle = settings.handle;
    // A repeated watch replaces all settings except the handle and quiet timer, then reattaches or
    // refilters and rereads.
    const threads::Timer timer = settings.quietTimer;
    settings = request.settings;
    settings.handle = handle;
    settings.quietTimer = timer;
    rLog(dirChannel, "Directory already being monitored, Properties changed");
    // A folder that was gone (or could not be opened at start-up) is opened again.
    if (!settings.handle)
        openFolder(request.path, settings);
    else
        m_port->setFilter(settings.handle, settings.notifyFilter);
    readDirectory(request.path);
    return true;
}

bool MonitorThread::updateDirectory(const DirectoryRequest& request)
{
    rLog(dirChannel, "Update Monitored Directory '%s'", narrow(request.path).c_str());
    auto it = m_folders.find(request.path);
    // Unlike a watch, an update of an unknown path is refused, a folder with handle 0 is not
    // reopened and the quiet time is not restarted.
    if (it == m_folders.end()) {
        rLog(dirChannel, "Directory is not being monitored. Unable to update.");
        return false;
    }
    DirectoryMonitorSettings& settings = it->second;
    const int handle = settings.handle;
    const threads::Timer timer = settings.quietTimer;
    const std::uint32_t filter = settings.notifyFilter;
    settings = request.settings;
    settings.handle = handle;
    settings.quietTimer = timer;
    // The filter is passed on only to an attached folder and only when it changed.
    if (handle && filter != settings.notifyFilter)
        m_port->setFilter(handle, settings.notifyFilter);
    rLog(dirChannel, "Directory being monitored, Properties changed");
    return true;
}

bool MonitorThread::removeDirectory(const DirectoryRequest& request)
{
    auto it = m_folders.find(request.path);
    if (it == m_folders.end())
        return true;
    // A folder that is gone has handle 0 and needs no detach.
    if (it->second.handle) {
        if (!m_port->detach(it->second.handle))
            rLog(dirChannel, "Unable to close directory '%s' handle: %lu", narrow(request.path).c_str(),
                 static_cast<unsigned long>(errno));
        m_handles.erase(it->second.handle);
    }
    // Its queue stays in m_queues but is no longer reported, since checkTimers walks m_folders.
    m_folders.erase(it);
    return true;
}

void MonitorThread::readDirectory(const String& path)
{
    try {
        // getSettings throws std::runtime_error for a path not watched; the catch below logs it.
        DirectoryMonitorSettings& settings = getSettings(path);
        rLog(dirChannel, "Read Directory '%s'", narrow(path).c_str());
        // The watch stays armed between completions; arming again only restarts the quiet
        // time, as every new batch of changes does.
        settings.quietTimer.reset();
        rLog(dirChannel, "Reset timer '%s'", narrow(path).c_str());
        // Only checks the watch; the logged number is EBADF, not errno.
        if (!settings.handle || !m_port->isAttached(settings.handle))
            rLog(dirChannel, "Unable to Read Directory Changes '%s': %lu", narrow(path).c_str(),
                 static_cast<unsigned long>(EBADF));
    } catch (const std::exception& e) {
        rLog(dirChannel, "readDirectory error: %s", e.what());
    }
}

void MonitorThread::processChangeNotifications(const platform::DirectoryCompletion& completion)
{
    const String path = pathOf(completion.handle);
    if (path.empty())
        return;
    const std::string where = narrow(path);
    // operator[] creates the queue on the first batch.
    DirectoryChangeQueue& queue = m_queues[path];
    for (const platform::DirectoryChangeRecord& record : completion.records) {
        rLog(dirChannel, "File Change Found: %s Action: %d Dir: %s", record.name.c_str(), record.action,
             where.c_str());
        queue.push_back(DirectoryChange { String(record.name), record.action });
        rLog(dirChannel, "Number of Changes in Queue: %u", static_cast<unsigned>(queue.size()));
    }
    try {
        // Each batch restarts the quiet time: with 500 ms quiet time and changes every 200 ms,
        // nothing is reported until the folder pauses.
        getSettings(path).quietTimer.reset();
        rLog(dirChannel, "Reset timer '%s'", where.c_str());
    } catch (const std::exception& e) {
        rLog(dirChannel, "processChangeNotifications error: %s", e.what());
    }
}

void MonitorThread::folderGone(int handle)
{
    const String path = pathOf(handle);
    // Later completions for this handle are ignored.
    m_handles.erase(handle);
    auto it = m_folders.find(path);
    if (it == m_folders.end())
        return;
    // The folder stays in the list so that the changes collected before it went are still
    // reported; a new watch request opens it again once it exists.
    it->second.handle = 0;
    rLog(dirChannel, "Directory '%s' no longer exists; not watched until requested again", narrow(path).c_str());
}

void MonitorThread::checkTimers()
{
    for (auto& folder : m_folders) {
        DirectoryMonitorSettings& settings = folder.second;
        // The timer restarts after each check that fires, so a quiet folder is looked at once per
        // quiet time; notifyCallback does nothing while its queue is empty.
        if (settings.quietTimer.elapsedMs() > static_cast<double>(settings.quietTime)) {
            const std::string where = narrow(folder.first);
            rLog(dirChannel, "Timer has expired '%s'", where.c_str());
            notifyCallback(folder.first);
            rLog(dirChannel, "Reset timer '%s'", where.c_str());
            settings.quietTimer.reset();
        }
    }
}

void MonitorThread::notifyCallback(const String& path)
{
    auto queue = m_queues.find(path);
    // No queue, or an empty one, means no call.
    if (queue == m_queues.end() || queue->second.empty())
        return;
    try {
        DirectoryMonitorSettings& settings = getSettings(path);
        // A callback takes precedence over a listener.
        if (settings.callback)
            settings.callback(path, queue->second, settings.userData);
        else if (settings.listener)
            settings.listener->onDirectoryChanged(path, queue->second, settings.userData);
        else
            rLog(dirChannel, "no notification method specified '%s'", narrow(path).c_str());
    } catch (const std::exception& e) {
        rLog(dirChannel, "notify callback error: %s\n", e.what());
    }
    // Cleared even when the receiver threw or none was set, so those changes are never delivered
    // again.
    queue->second.clear();
}

DirectoryMonitorSettings& MonitorThread::getSettings(const String& path)
{
    auto it = m_folders.find(path);
    if (it == m_folders.end())
        throw std::runtime_error("path not found");
    return it->second;
}

// Linear search; 0 or an unknown handle gives an empty path.
String MonitorThread::pathOf(int handle) const
{
    if (!handle)
        return String();
    for (const auto& folder : m_folders)
        if (folder.second.handle == handle)
            return folder.first;
    return String();
}

} // namespace ax
