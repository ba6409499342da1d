#pragma once
// Runs jobs on a fixed set of worker threads. Every job is queued under a stream id (sid):
// the jobs of one sid run one after another, in insertion order, on one worker; jobs of
// different sids run in parallel. Device jobs use one sid per device so that the commands
// sent to one device never overlap while several devices are served at once.

#include "ax/UnaryState.h"
#include "threads/Job.h"

#include <OpenThreads/Barrier>
#include <OpenThreads/Condition>
#include <OpenThreads/Mutex>
#include <OpenThreads/Thread>

#include <atomic>
#include <map>
#include <vector>

namespace threads {

class Scheduler {
public:
    // execute results
    enum ExecuteResult {
        NoWorkerFree = 0,   // every worker serves another sid; the job waits for a later execute
        NothingQueued = 1,  // no job of the sid is queued
        AlreadyServed = 2,  // a worker serving the sid will take the new jobs itself
        WorkerAssigned = 3, // an idle worker now serves the sid
        WaitTimedOut = 4,   // the caller's signal was not given within the time-out
    };
    enum StateBits : unsigned int { Stopping = 2 };

    class Worker;

    Scheduler(int workerCount, int priority = OpenThreads::Thread::THREAD_PRIORITY_DEFAULT);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Creates the workers; returns when every one of them runs.
    void start(int workerCount, int priority = OpenThreads::Thread::THREAD_PRIORITY_DEFAULT);
    // Queues the job (state 1). Nothing starts until execute is called for the sid.
    int insertJob(JobInterface* job, bool autoDelete, int sid);
    // Makes sure a worker serves the sid. With a signal, waits until the worker serving the
    // sid runs out of its jobs (timeoutMs 0: no limit); a result of 0 or 1 does not wait.
    int execute(int sid, SignalInterface* signal = nullptr, unsigned long timeoutMs = 0);
    // Takes a job that has not started out of the queue (deleting it when autoDelete).
    bool removeJob(JobInterface* job);
    int countJobs(int sid);
    JobInterface* takeJob(int sid);
    // Deletes the queued autoDelete jobs and empties the queue.
    void clearQueue();
    // Clears the queue, lets running jobs end, and ends every worker.
    void stop();

    int workerSid(Worker* worker);
    bool isStopping() { return m_state.test(Stopping); }
    int runningWorkers() const { return m_running.load(); }

    // The pause execute makes before waking an idle worker (10 ms by default).
    void setAssignPause(unsigned int ms) { m_assignPause = ms; }

private:
    struct WorkerState {
        bool busy = false;
        int sid = 0;
        OpenThreads::Condition wakeUp;
        std::vector<SignalInterface*> callerSignals;
    };

    friend class Worker;
    bool wait(Worker* worker);
    int countJobsLocked(int sid) const;

    std::atomic<int> m_running{0};
    ax::UnaryStateT<unsigned int> m_state;
    std::vector<JobInterface*> m_queue;
    OpenThreads::Barrier m_startBarrier;
    OpenThreads::Mutex m_queueMutex;
    OpenThreads::Mutex m_workerMutex;
    std::vector<std::pair<Worker*, WorkerState*>> m_workers; // in creation order
    unsigned int m_assignPause = 10;
    unsigned int m_startCount = 0;
};

class Scheduler::Worker : public OpenThreads::Thread {
public:
    explicit Worker(Scheduler* scheduler)
        : m_scheduler(scheduler)
    {
    }
    void run() override;

private:
    Scheduler* m_scheduler;
};

} // namespace threads
