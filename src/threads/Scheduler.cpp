/*
 * Keeps one shared job queue and a list of workers, each with a busy flag, the sid it serves, a
 * wake-up condition and the signals of callers waiting on that sid. execute binds an idle worker
 * to a sid and wakes it. The worker then takes that sid's jobs from the queue in insertion order
 * until none remain, gives every caller signal, goes idle and sleeps on its condition.
 * m_workerMutex guards the worker state and m_queueMutex the queue; where both are held, the
 * worker mutex is taken first. stop sets Stopping, wakes every worker and joins them.
 */
#include "threads/Scheduler.h"

#include "platform/Win32.h"

#include <OpenThreads/ScopedLock>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <algorithm>

namespace threads {
namespace {

rlog::RLogChannel* schedLog = RLOG_CHANNEL("debug/sched");

using Lock = OpenThreads::ScopedLock<OpenThreads::Mutex>;

} // namespace

Scheduler::Scheduler(int workerCount, int priority)
{
    // Initialises the thread library before any worker thread is created.
    OpenThreads::Thread::Init();
    start(workerCount, priority);
}

Scheduler::~Scheduler()
{
    if (!isStopping())
        stop();
}

// Clearing Stopping lets workers started after a stop keep running instead of ending at once.
void Scheduler::start(int workerCount, int priority)
{
    m_running = workerCount;
    m_state.clearBits(Stopping);
    // The barrier counts the caller as well as the workers, so the caller returns only after every
    // worker has reached the start of run.
    m_startCount = static_cast<unsigned int>(workerCount) + 1;
    m_startBarrier.reset();
    std::vector<Worker*> created;
    {
        Lock lock(m_workerMutex);
        for (int i = 0; i < workerCount; ++i) {
            auto* worker = new Worker(this);
            m_workers.emplace_back(worker, new WorkerState);
            created.push_back(worker);
        }
    }
    for (Worker* worker : created) {
        worker->setSchedulePriority(static_cast<OpenThreads::Thread::ThreadPriority>(priority));
        worker->start();
    }
    m_startBarrier.block(m_startCount);
}

// The job only enters the queue; a later execute for the sid is what lets a worker take it.
int Scheduler::insertJob(JobInterface* job, bool autoDelete, int sid)
{
    Lock lock(m_queueMutex);
    rLog(schedLog, "sched insert job %p for sid = %d, m_queue = %d", static_cast<void*>(job), sid,
         static_cast<int>(m_queue.size()));
    job->m_autoDelete = autoDelete;
    job->m_sid = sid;
    job->m_state = JobInterface::Queued;
    job->m_insertTick = tickStamp();
    m_queue.push_back(job);
    return sid;
}

int Scheduler::execute(int sid, SignalInterface* signal, unsigned long timeoutMs)
{
    // Returns before touching the worker list, and never waits on the signal.
    if (countJobs(sid) == 0)
        return NothingQueued;

    int result = NoWorkerFree;
    {
        Lock lock(m_workerMutex);
        rLog(schedLog, "++ sched execute");
        for (auto& w : m_workers)
            rLog(schedLog, "sched execute: worker %p, busy(%-5s) sid %d", static_cast<void*>(w.first),
                 w.second->busy ? "true" : "false", w.second->sid);
        // A worker already bound to the sid is preferred, and busy is only set under this same
        // lock. So one sid is never served by two workers, which keeps its jobs in order.
        for (auto& w : m_workers) {
            if (w.second->busy && w.second->sid == sid) {
                rLog(schedLog, "sched execute: execute pending on worker %p sid %d", static_cast<void*>(w.first), sid);
                if (signal)
                    w.second->callerSignals.push_back(signal);
                result = AlreadyServed;
                break;
            }
        }
        if (result == NoWorkerFree) {
            for (auto& w : m_workers) {
                if (!w.second->busy) {
                    w.second->busy = true;
                    w.second->sid = sid;
                    if (signal)
                        w.second->callerSignals.push_back(signal);
                    // The pause is taken with m_workerMutex held, so other execute calls and
                    // workers in wait block for its length.
                    if (m_assignPause)
                        platform::sleepMs(m_assignPause);
                    w.second->wakeUp.signal();
                    rLog(schedLog, "sched execute: worker %p assigned sid %d", static_cast<void*>(w.first), sid);
                    result = WorkerAssigned;
                    break;
                }
            }
        }
        rLog(schedLog, "-- sched execute");
    }

    // Only a worker that serves the sid will ever give the signal.
    if (signal && (result == WorkerAssigned || result == AlreadyServed)) {
        // A zero time-out waits without limit.
        int timedOut = timeoutMs == 0 ? signal->wait() : signal->wait(timeoutMs);
        if (timedOut) {
            // Take the signal back so that the worker never touches it after we return.
            Lock lock(m_workerMutex);
            for (auto& w : m_workers) {
                auto& v = w.second->callerSignals;
                v.erase(std::remove(v.begin(), v.end(), signal), v.end());
            }
            result = WaitTimedOut;
        }
    }
    return result;
}

// Returns false once a worker has taken the job, because takeJob has already erased it from the
// queue.
bool Scheduler::removeJob(JobInterface* job)
{
    Lock lock(m_queueMutex);
    auto it = std::find(m_queue.begin(), m_queue.end(), job);
    if (it == m_queue.end())
        return false;
    m_queue.erase(it);
    if (job->isAutoDelete())
        delete job;
    return true;
}

// The caller must hold m_queueMutex.
int Scheduler::countJobsLocked(int sid) const
{
    return static_cast<int>(std::count_if(m_queue.begin(), m_queue.end(),
                                          [sid](JobInterface* j) { return j->getSid() == sid; }));
}

int Scheduler::countJobs(int sid)
{
    Lock lock(m_queueMutex);
    return countJobsLocked(sid);
}

JobInterface* Scheduler::takeJob(int sid)
{
    Lock lock(m_queueMutex);
    auto it = std::find_if(m_queue.begin(), m_queue.end(), [sid](JobInterface* j) { return j->getSid() == sid; });
    if (it == m_queue.end())
        return nullptr;
    JobInterface* job = *it;
    m_queue.erase(it);
    job->m_state = JobInterface::Running;
    job->m_startTick = tickStamp();
    return job;
}

// The queue is swapped out under the lock and the jobs are deleted outside it. Jobs without
// autoDelete are left to their owners, still in state Queued.
void Scheduler::clearQueue()
{
    std::vector<JobInterface*> doomed;
    {
        Lock lock(m_queueMutex);
        doomed.swap(m_queue);
    }
    for (JobInterface* job : doomed)
        if (job->isAutoDelete())
            delete job;
}

void Scheduler::stop()
{
    clearQueue();
    // Set after the queue is emptied, so a woken worker finds neither work nor a reason to stay.
    m_state.setBits(Stopping);
    std::vector<std::pair<Worker*, WorkerState*>> workers;
    {
        Lock lock(m_workerMutex);
        for (auto& w : m_workers)
            w.second->wakeUp.signal();
        // The joins run on a copy without the lock, since each worker needs m_workerMutex to leave
        // wait.
        workers = m_workers;
    }
    // A running job runs to its end; join waits for it.
    for (auto& w : workers)
        w.first->join();
    Lock lock(m_workerMutex);
    for (auto& w : m_workers) {
        delete w.first;
        delete w.second;
    }
    m_workers.clear();
}

// Returns 0 for a worker that is not in the list.
int Scheduler::workerSid(Worker* worker)
{
    Lock lock(m_workerMutex);
    for (auto& w : m_workers)
        if (w.first == worker)
            return w.second->sid;
    return 0;
}

// Returns false when the worker should run another job of its sid, and true when its thread should
// end. A busy worker keeps its sid while jobs of that sid are queued; only when none remain are
// the callers signalled and the worker made idle.
bool Scheduler::wait(Worker* worker)
{
    Lock lock(m_workerMutex);
    WorkerState* state = nullptr;
    for (auto& w : m_workers)
        if (w.first == worker)
            state = w.second;
    if (!state)
        return true;
    rLog(schedLog, "++ sched wait: worker %p, sid %d", static_cast<void*>(worker), state->sid);

    if (state->busy && !isStopping()) {
        Lock queueLock(m_queueMutex);
        if (countJobsLocked(state->sid) > 0) {
            rLog(schedLog, "-- sched wait: worker %p", static_cast<void*>(worker));
            return false;
        }
    }
    for (SignalInterface* s : state->callerSignals)
        s->signal();
    state->callerSignals.clear();
    state->busy = false;
    state->sid = 0;
    rLog(schedLog, "-- sched wait: worker %p", static_cast<void*>(worker));

    // The assignment and the stop are both made under the worker mutex, and both are
    // checked here under it before sleeping, so neither wake-up can be lost.
    for (;;) {
        if (isStopping())
            return true;
        if (state->busy)
            return false;
        // Releases m_workerMutex while asleep, which lets execute and stop take it to change busy
        // or Stopping.
        state->wakeUp.wait(&m_workerMutex);
    }
}

void Scheduler::Worker::run()
{
    m_scheduler->m_startBarrier.block(m_scheduler->m_startCount);
    while (!m_scheduler->wait(this)) {
        int sid = m_scheduler->workerSid(this);
        JobInterface* job = m_scheduler->takeJob(sid);
        rLog(schedLog, "++ worker %p: dispatched job %p, sid %d", static_cast<void*>(this), static_cast<void*>(job), sid);
        if (job) {
            job->run();
            // An auto-deleted job is gone after run, so only a kept job gets its end tick and the
            // Done state.
            if (job->isAutoDelete()) {
                delete job;
            } else {
                job->m_endTick = tickStamp();
                job->m_state = JobInterface::Done;
            }
        }
        rLog(schedLog, "-- worker %p", static_cast<void*>(this));
    }
    // Counts down only after the loop ends, so runningWorkers still includes workers that are
    // finishing their last job.
    --m_scheduler->m_running;
}

} // namespace threads
