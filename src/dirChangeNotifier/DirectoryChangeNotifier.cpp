#include "dirChangeNotifier/DirectoryChangeNotifier.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

namespace ax {

namespace {

rlog::RLogChannel* notifierChannel = RLOG_CHANNEL("debug/dirChange");

} // namespace

DirectoryChangeNotifier::DirectoryChangeNotifier()
    : m_thread(new MonitorThread)
{
}

DirectoryChangeNotifier::~DirectoryChangeNotifier()
{
    stop(true);
}

bool DirectoryChangeNotifier::start()
{
    if (m_thread->isRunning())
        return true;
    // A run that ended by itself or after stop(false) is reaped before the next one.
    if (m_started)
        m_thread->join();
    m_started = false;
    // Cleared here, before the thread exists: a stop asked for right after start must
    // not be undone by the thread starting up.
    m_thread->setStopFlag(false);
    if (m_thread->start() != 0) {
        rLog(notifierChannel, "Unable to start the thread");
        return false;
    }
    m_started = true;
    return true;
}

bool DirectoryChangeNotifier::stop(bool wait)
{
    if (m_thread->isRunning())
        m_thread->setStopFlag(true);
    // A receiver of a report runs on the monitor thread: it cannot wait for itself.
    if (wait && m_started && OpenThreads::Thread::CurrentThread() != m_thread.get()) {
        m_thread->join();
        m_started = false;
    }
    return true;
}

bool DirectoryChangeNotifier::isRunning()
{
    return m_thread->isRunning();
}

void DirectoryChangeNotifier::monitorDirectory(const String& path, const DirectoryMonitorSettings& settings)
{
    m_thread->queueRequest(DirectoryRequest { path, DirectoryRequest::Watch, settings });
}

void DirectoryChangeNotifier::removeDirectory(const String& path)
{
    m_thread->queueRequest(DirectoryRequest { path, DirectoryRequest::Stop, DirectoryMonitorSettings() });
}

void DirectoryChangeNotifier::updateDirectory(const String& path, const DirectoryMonitorSettings& settings)
{
    m_thread->queueRequest(DirectoryRequest { path, DirectoryRequest::Change, settings });
}

} // namespace ax
