#pragma once
// An auto-reset event: a signal wakes one wait and is then cleared; a signal given while
// nobody waits is kept for the next wait.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace media {

class Event {
public:
    void signal()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_signalled = true;
        }
        m_condition.notify_one();
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = false;
    }
    // True when signalled within ms milliseconds (the signal is then taken).
    bool wait(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_condition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_signalled; }))
            return false;
        m_signalled = false;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled = false;
};

} // namespace media
