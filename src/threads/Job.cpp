/*
 * Implements the job's owned client data, a mutex-guarded abort flag, a latched signal built on a
 * condition variable, and a timer on the platform performance counter.
 */
#include "threads/Job.h"

#include "platform/Win32.h"

#include <OpenThreads/ScopedLock>

namespace threads {

using Lock = OpenThreads::ScopedLock<OpenThreads::Mutex>;

void AbortObject::abort()
{
    Lock lock(m_mutex);
    m_aborted = true;
}

bool AbortObject::isAborted()
{
    Lock lock(m_mutex);
    return m_aborted;
}

void AbortObject::reset()
{
    Lock lock(m_mutex);
    m_aborted = false;
}

void OpenThreadsSignal::signal()
{
    Lock lock(m_mutex);
    m_signalled = true;
    m_condition.broadcast();
}

// The deadline is fixed once, so wake-ups without a signal do not stretch the total wait. The
// remainder is rounded up to whole units: a left of 1,500,000 waits 2, so the loop never spins on
// a zero wait. Taking the signal clears the flag. Broadcast wakes every waiter, but only the first
// one to retake the mutex sees the flag and returns 0.
int OpenThreadsSignal::wait(unsigned long ms)
{
    Lock lock(m_mutex);
    auto deadline = platform::performanceCounter() + static_cast<std::int64_t>(ms) * 1000000;
    while (!m_signalled) {
        std::int64_t left = deadline - platform::performanceCounter();
        if (left <= 0)
            return 1;
        m_condition.wait(&m_mutex, static_cast<unsigned long>((left + 999999) / 1000000));
    }
    m_signalled = false;
    return 0;
}

int OpenThreadsSignal::wait()
{
    Lock lock(m_mutex);
    while (!m_signalled)
        m_condition.wait(&m_mutex);
    m_signalled = false;
    return 0;
}

JobInterface::JobInterface(const ax::String& name)
    : m_name(name)
{
}

JobInterface::~JobInterface()
{
    delete m_clientData;
}

// Passing the pointer already held keeps it alive instead of deleting it.
void JobInterface::setClientData(JobClientData* data)
{
    if (data != m_clientData)
        delete m_clientData;
    m_clientData = data;
}

void Timer::reset()
{
    m_reciprocalFrequency = 1.0 / static_cast<double>(platform::performanceFrequency());
    m_start = platform::performanceCounter();
}

double Timer::elapsedSeconds() const
{
    return static_cast<double>(platform::performanceCounter() - m_start) * m_reciprocalFrequency;
}

double Timer::elapsedMs() const
{
    return elapsedSeconds() * 1000.0;
}

std::uint64_t tickStamp()
{
    return platform::getTickCount();
}

} // namespace threads
