#pragma once
// The unit of work the scheduler runs, and the small thread primitives jobs and callers
// use with it: the abort flag, client data, the wake-up signal and a high-resolution timer.

#include "ax/String.h"

#include <OpenThreads/Condition>
#include <OpenThreads/Mutex>

#include <atomic>
#include <cstdint>

namespace threads {

class AbortInterface {
public:
    virtual ~AbortInterface() = default;
    virtual void abort() = 0;
    virtual bool isAborted() = 0;
    virtual void reset() = 0;
};

class AbortObject : public AbortInterface {
public:
    void abort() override;
    bool isAborted() override;
    void reset() override;

private:
    OpenThreads::Mutex m_mutex;
    bool m_aborted = false;
};

// Data a job's owner attaches to it; deleted with the job.
class JobClientData {
public:
    virtual ~JobClientData() = default;
};

class SignalInterface {
public:
    virtual ~SignalInterface() = default;
    virtual void signal() = 0;
    // Waits at most ms milliseconds; non-zero when the time ran out.
    virtual int wait(unsigned long ms) = 0;
    virtual int wait() = 0;
};

// A signal a caller waits on. A signal given while nobody waits is kept until the next
// wait takes it: a worker may finish a stream before its caller has begun to wait, and
// that caller must not sleep for ever.
class OpenThreadsSignal : public SignalInterface {
public:
    void signal() override;
    int wait(unsigned long ms) override;
    int wait() override;

private:
    OpenThreads::Condition m_condition;
    OpenThreads::Mutex m_mutex;
    bool m_signalled = false;
};

class JobInterface {
public:
    enum State { New = 0, Queued = 1, Running = 2, Done = 3 };

    explicit JobInterface(const ax::String& name = ax::String());
    virtual ~JobInterface();
    JobInterface(const JobInterface&) = delete;
    JobInterface& operator=(const JobInterface&) = delete;

    virtual void abort() { m_abort.abort(); }
    virtual int getType() const { return m_type; }
    virtual void run() = 0;

    bool isAborted() { return m_abort.isAborted(); }
    AbortObject& abortObject() { return m_abort; }

    int getState() const { return m_state.load(); }
    int getSid() const { return m_sid.load(); }
    const ax::String& getName() const { return m_name; }
    void setName(const ax::String& name) { m_name = name; }
    bool isAutoDelete() const { return m_autoDelete.load(); }

    std::uint64_t getInsertTick() const { return m_insertTick.load(); }
    std::uint64_t getStartTick() const { return m_startTick.load(); }
    std::uint64_t getEndTick() const { return m_endTick.load(); }

    // Owned: deleted with the job (and any previous data is deleted when replaced).
    void setClientData(JobClientData* data);
    JobClientData* getClientData() const { return m_clientData; }

protected:
    void setType(int type) { m_type = type; }

private:
    friend class Scheduler;

    std::atomic<bool> m_autoDelete{false};
    int m_reserved = 0;
    ax::String m_name;
    AbortObject m_abort;
    int m_type = 0;
    JobClientData* m_clientData = nullptr;
    std::atomic<int> m_state{New};
    std::atomic<int> m_sid{-1};
    std::atomic<std::uint64_t> m_endTick{0};
    std::atomic<std::uint64_t> m_insertTick{0};
    std::atomic<std::uint64_t> m_startTick{0};
};

// Milliseconds (or seconds) since the last reset, on the monotonic high-resolution clock.
class Timer {
public:
    Timer() { reset(); }
    void reset();
    double elapsedMs() const;
    double elapsedSeconds() const;

private:
    double m_reciprocalFrequency = 0;
    std::int64_t m_start = 0;
};

// GetTickCount as a 64-bit stamp whose high half is always 0.
std::uint64_t tickStamp();

} // namespace threads
