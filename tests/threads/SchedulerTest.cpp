/*
 * Tests threads::Scheduler, where jobs are inserted under a stream id and execute assigns a worker
 * to the stream or reports AlreadyServed, NoWorkerFree, NothingQueued or WaitTimedOut, optionally
 * waiting on a signal. Gate holds jobs inside run until the test opens it, Counter lets the test
 * wait for a number of started jobs, and Log collects a Record per finished run. TestJob ties
 * these together and flags its own deletion. The tests cover order within a stream, parallel
 * streams, waiting, ownership and deletion, removal, stop and restart, time-outs, abort and a load
 * run, and end with OpenThreadsSignal and Timer.
 */
#include "threads/Scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Bounds every wait in the helpers, so a scheduler that never runs a job fails a check instead of
// hanging the test.
constexpr auto kLimit = std::chrono::seconds(10);

// A one-shot gate: jobs block on it until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> l(m_m);
        m_open = true;
        m_cv.notify_all();
    }
    // false when kLimit passes first; TestJob ignores the result, so a job held at the gate is
    // released after 10 s at the latest.
    bool waitOpen()
    {
        std::unique_lock<std::mutex> l(m_m);
        return m_cv.wait_for(l, kLimit, [this] { return m_open; });
    }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_open = false;
};

// Counts events and lets the test wait for a number of them.
class Counter {
public:
    void hit()
    {
        std::lock_guard<std::mutex> l(m_m);
        ++m_n;
        m_cv.notify_all();
    }
    // true once at least n hits have arrived, false after kLimit.
    bool waitFor(int n)
    {
        std::unique_lock<std::mutex> l(m_m);
        return m_cv.wait_for(l, kLimit, [&] { return m_n >= n; });
    }
    int count()
    {
        std::lock_guard<std::mutex> l(m_m);
        return m_n;
    }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    int m_n = 0;
};

// One finished run: its stream, its sequence number within the stream, the thread it ran on, and
// when it entered and left run.
struct Record {
    int sid;
    int seq;
    std::thread::id thread;
    Clock::time_point start, end;
};

class Log {
public:
    void add(const Record& r)
    {
        std::lock_guard<std::mutex> l(m_m);
        m_records.push_back(r);
    }
    std::vector<Record> records()
    {
        std::lock_guard<std::mutex> l(m_m);
        return m_records;
    }

private:
    std::mutex m_m;
    std::vector<Record> m_records;
};

class TestJob : public threads::JobInterface {
public:
    // Every pointer is optional; deleted is set by the destructor, which shows whether the
    // scheduler deleted a job it owned.
    TestJob(Log* log, int sid, int seq, Gate* gate = nullptr, Counter* started = nullptr, bool* deleted = nullptr)
        : JobInterface(L"test")
        , m_log(log), m_sid(sid), m_seq(seq), m_gate(gate), m_started(started), m_deleted(deleted)
    {
    }
    ~TestJob() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    // The start time is taken before the gate; the record is added only after it, so the Log holds
    // runs in the order they finished.
    void run() override
    {
        Record r{m_sid, m_seq, std::this_thread::get_id(), Clock::now(), {}};
        if (m_started)
            m_started->hit();
        if (m_gate)
            m_gate->waitOpen();
        r.end = Clock::now();
        if (m_log)
            m_log->add(r);
    }

private:
    Log* m_log;
    int m_sid, m_seq;
    Gate* m_gate;
    Counter* m_started;
    bool* m_deleted;
};

// A caller's signal that tells the test when the caller has begun to wait on it.
class ObservedSignal : public threads::OpenThreadsSignal {
public:
    // The hit comes before the base wait, so a test thread knows the caller is about to block on
    // this signal.
    int wait(unsigned long ms) override
    {
        waiting.hit();
        return OpenThreadsSignal::wait(ms);
    }
    Counter waiting;
};

} // namespace

TEST(Scheduler, JobsOfOneStreamRunInInsertionOrderOnOneWorker)
{
    // Four workers, of which the stream still gets only one.
    threads::Scheduler sched(4);
    Log log;
    Gate gate;
    Counter started;
    ObservedSignal done;
    sched.insertJob(new TestJob(&log, 7, 0, &gate, &started), true, 7);
    EXPECT_EQ(sched.execute(7), threads::Scheduler::WorkerAssigned);
    // Job 0 is now inside run, held at the gate, so the jobs inserted next queue behind it.
    ASSERT_TRUE(started.waitFor(1));
    sched.insertJob(new TestJob(&log, 7, 1), true, 7);
    // The stream already has a worker, so no second one is assigned.
    EXPECT_EQ(sched.execute(7), threads::Scheduler::AlreadyServed);
    sched.insertJob(new TestJob(&log, 7, 2), true, 7);
    EXPECT_EQ(sched.execute(7), threads::Scheduler::AlreadyServed);
    // The caller waits for the stream; the first job is let go only once it does.
    std::thread opener([&] {
        // The gate opens only after the caller below has begun waiting, so that call must wait
        // across a blocked job.
        done.waiting.waitFor(1);
        gate.open();
    });
    // AlreadyServed even though it waited; the three records checked right after show it returned
    // only once the stream had run all three jobs.
    EXPECT_EQ(sched.execute(7, &done, 10000), threads::Scheduler::AlreadyServed);
    opener.join();
    auto r = log.records();
    ASSERT_EQ(r.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r[i].seq, i);
    // The later jobs ran on the worker that ran job 0.
    EXPECT_EQ(r[1].thread, r[0].thread);
    EXPECT_EQ(r[2].thread, r[0].thread);
}

TEST(Scheduler, TwoStreamsRunAtTheSameTimeOnDifferentWorkers)
{
    // Two workers for two streams.
    threads::Scheduler sched(2);
    Log log;
    Gate gate;
    Counter started;
    sched.insertJob(new TestJob(&log, 1, 0, &gate, &started), true, 1);
    sched.insertJob(new TestJob(&log, 2, 0, &gate, &started), true, 2);
    EXPECT_EQ(sched.execute(1), threads::Scheduler::WorkerAssigned);
    EXPECT_EQ(sched.execute(2), threads::Scheduler::WorkerAssigned);
    // Both jobs are inside run() before either may leave it: they overlap in time.
    ASSERT_TRUE(started.waitFor(2));
    gate.open();
    threads::OpenThreadsSignal s1, s2;
    // The results are not checked; the loop below waits for both records instead.
    sched.execute(1, &s1, 10000);
    sched.execute(2, &s2, 10000);
    // Up to 100 polls 10 ms apart, about one second.
    for (int i = 0; i < 100 && log.records().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto r = log.records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NE(r[0].thread, r[1].thread);
    // Each run began before the other ended, so they overlapped in time.
    EXPECT_LT(r[0].start, r[1].end);
    EXPECT_LT(r[1].start, r[0].end);
}

TEST(Scheduler, AStreamWaitsWhileTheOnlyWorkerServesAnother)
{
    // A single worker, which stream 1 keeps busy at the gate.
    threads::Scheduler sched(1);
    Log log;
    Gate gate;
    Counter started;
    sched.insertJob(new TestJob(&log, 1, 0, &gate, &started), true, 1);
    ASSERT_EQ(sched.execute(1), threads::Scheduler::WorkerAssigned);
    ASSERT_TRUE(started.waitFor(1));
    sched.insertJob(new TestJob(&log, 2, 0), true, 2);
    // The job of stream 2 stays queued when no worker is free.
    EXPECT_EQ(sched.execute(2), threads::Scheduler::NoWorkerFree);
    EXPECT_EQ(sched.countJobs(2), 1);
    threads::OpenThreadsSignal streamOne;
    gate.open();
    // Once its job has run, stream 1 has nothing queued, so this returns NothingQueued.
    ASSERT_EQ(sched.execute(1, &streamOne, 10000), threads::Scheduler::NothingQueued);
    // Stream 1 has nothing queued, so waiting is done by polling the worker free.
    threads::OpenThreadsSignal streamTwo;
    int result = threads::Scheduler::NoWorkerFree;
    // Up to 500 tries 5 ms apart for the worker to become free.
    for (int i = 0; i < 500 && result == threads::Scheduler::NoWorkerFree; ++i) {
        // With a signal and WorkerAssigned, the call returns only after stream 2's job ran, so
        // both records are there below.
        result = sched.execute(2, &streamTwo, 10000);
        if (result == threads::Scheduler::NoWorkerFree)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, threads::Scheduler::WorkerAssigned);
    auto r = log.records();
    ASSERT_EQ(r.size(), 2u);
    // Stream 1 finished first, stream 2 after it.
    EXPECT_EQ(r[0].sid, 1);
    EXPECT_EQ(r[1].sid, 2);
}

TEST(Scheduler, ExecuteWithNothingQueuedReturnsOne)
{
    threads::Scheduler sched(1);
    threads::OpenThreadsSignal s;
    EXPECT_EQ(sched.execute(42), threads::Scheduler::NothingQueued);
    // A zero wait with a signal gives the same result.
    EXPECT_EQ(sched.execute(42, &s, 0), threads::Scheduler::NothingQueued);
}

TEST(Scheduler, JobLifecycleStatesTicksAndDeletion)
{
    threads::Scheduler sched(1);
    Log log;
    bool kept = false, autoDeleted = false;
    // Lives on the stack and is inserted with auto-delete off, so the scheduler must not delete
    // it.
    TestJob owned(&log, 3, 0, nullptr, nullptr, &kept);
    // Before insertion a job is New and has no stream, -1.
    EXPECT_EQ(owned.getState(), threads::JobInterface::New);
    EXPECT_EQ(owned.getSid(), -1);
    sched.insertJob(&owned, false, 3);
    EXPECT_EQ(owned.getState(), threads::JobInterface::Queued);
    EXPECT_EQ(owned.getSid(), 3);
    sched.insertJob(new TestJob(&log, 3, 1, nullptr, nullptr, &autoDeleted), true, 3);
    threads::OpenThreadsSignal done;
    // The call waits for both jobs of stream 3 to run.
    ASSERT_EQ(sched.execute(3, &done, 10000), threads::Scheduler::WorkerAssigned);
    EXPECT_EQ(owned.getState(), threads::JobInterface::Done);
    EXPECT_GE(owned.getEndTick(), owned.getStartTick());
    EXPECT_NE(owned.getInsertTick(), 0u);
    // The end tick stays below 2^32.
    EXPECT_LT(owned.getEndTick(), 1ull << 32);
    // The owned job was not deleted; the auto-deleted one was, before execute returned.
    EXPECT_FALSE(kept);
    EXPECT_TRUE(autoDeleted);
}

TEST(Scheduler, RemoveJobCancelsOnlyJobsThatHaveNotStarted)
{
    threads::Scheduler sched(1);
    Gate gate;
    Counter started;
    bool queuedDeleted = false;
    // This job holds the only worker at the gate; the second waits in the queue.
    auto* running = new TestJob(nullptr, 1, 0, &gate, &started);
    auto* queued = new TestJob(nullptr, 1, 1, nullptr, nullptr, &queuedDeleted);
    sched.insertJob(running, true, 1);
    sched.insertJob(queued, true, 1);
    sched.execute(1);
    ASSERT_TRUE(started.waitFor(1));
    // A job already inside run cannot be removed; a queued one is removed and, being auto-deleted,
    // deleted at once.
    EXPECT_FALSE(sched.removeJob(running));
    EXPECT_TRUE(sched.removeJob(queued));
    EXPECT_TRUE(queuedDeleted);
    EXPECT_EQ(sched.countJobs(1), 0);
    // Opened at the end so the held worker can finish before the scheduler is destroyed.
    gate.open();
}

TEST(Scheduler, StopEndsRunningJobsAndDropsQueuedOnes)
{
    Log log;
    Gate gate;
    Counter started;
    bool queuedAutoDeleted = false;
    // Outlives the scheduler, so its state can be read after the scheduler is destroyed.
    TestJob ownedQueued(&log, 2, 0);
    {
        threads::Scheduler sched(2);
        sched.insertJob(new TestJob(&log, 1, 0, &gate, &started), true, 1);
        sched.insertJob(new TestJob(&log, 1, 1, nullptr, nullptr, &queuedAutoDeleted), true, 1);
        sched.insertJob(&ownedQueued, false, 2);
        sched.execute(1);
        ASSERT_TRUE(started.waitFor(1));
        // The running job is let go once stop has emptied the queue.
        std::thread opener([&] {
            // Waits up to about 2 s for stop to empty both queues, then lets the running job
            // finish.
            for (int i = 0; i < 2000 && (sched.countJobs(1) || sched.countJobs(2)); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            gate.open();
        });
        // stop returns only after the running job has finished, as runningWorkers of 0 below
        // shows.
        sched.stop();
        opener.join();
        EXPECT_TRUE(sched.isStopping());
        EXPECT_EQ(sched.runningWorkers(), 0);
        EXPECT_EQ(sched.countJobs(1), 0);
    }
    // The queued auto-delete job was deleted without running.
    EXPECT_TRUE(queuedAutoDeleted);
    // The owned queued job was dropped without running, so it is still Queued.
    EXPECT_EQ(ownedQueued.getState(), threads::JobInterface::Queued);
    auto r = log.records();
    ASSERT_EQ(r.size(), 1u); // the running job finished; nothing else ran
    EXPECT_EQ(r[0].seq, 0);
}

TEST(Scheduler, StopsAndRestarts)
{
    // Three workers are stopped, then the scheduler is started again with one.
    threads::Scheduler sched(3);
    sched.stop();
    EXPECT_EQ(sched.runningWorkers(), 0);
    sched.start(1);
    Log log;
    sched.insertJob(new TestJob(&log, 9, 0), true, 9);
    threads::OpenThreadsSignal s;
    EXPECT_EQ(sched.execute(9, &s, 10000), threads::Scheduler::WorkerAssigned);
    EXPECT_EQ(log.records().size(), 1u);
}

TEST(Scheduler, ExecuteReportsATimeOutWhileTheStreamIsStillBusy)
{
    threads::Scheduler sched(1);
    Gate gate;
    sched.insertJob(new TestJob(nullptr, 5, 0, &gate), true, 5);
    threads::OpenThreadsSignal s;
    // The job is held at the gate, so a 30 ms wait runs out first.
    EXPECT_EQ(sched.execute(5, &s, 30), threads::Scheduler::WaitTimedOut);
    // Opened so the held job can finish before the scheduler is destroyed.
    gate.open();
}

TEST(Scheduler, AbortEndsAPollingJob)
{
    class Polling : public threads::JobInterface {
    public:
        explicit Polling(Counter* c) : m_c(c) {}
        void run() override
        {
            m_c->hit();
            auto until = Clock::now() + kLimit;
            // Checks isAborted every millisecond, giving up after kLimit.
            while (!isAborted() && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            aborted = isAborted();
        }
        bool aborted = false;

    private:
        Counter* m_c;
    };
    threads::Scheduler sched(1);
    Counter started;
    Polling job(&started);
    sched.insertJob(&job, false, 1);
    sched.execute(1);
    ASSERT_TRUE(started.waitFor(1));
    // abort is called from the test thread while run is polling.
    job.abort();
    threads::OpenThreadsSignal s;
    // The result is not checked; the loop below waits up to about 5 s for Done.
    sched.execute(1, &s, 10000);
    for (int i = 0; i < 1000 && job.getState() != threads::JobInterface::Done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(job.getState(), threads::JobInterface::Done);
    EXPECT_TRUE(job.aborted);
}

TEST(Scheduler, ManyStreamsUnderLoadKeepOrderAndNeverOverlapWithinAStream)
{
    threads::Scheduler sched(6);
    sched.setAssignPause(0);
    Log log;
    // 24 streams of 40 jobs, 960 in all, over six workers.
    const int streams = 24, perStream = 40;
    std::vector<int> next(streams, 0);
    std::mt19937 rng(1234);
    int queued = 0;
    // Random streams are drawn and full ones skipped, so each stream's jobs are inserted with
    // sequence numbers 0 to 39 in order.
    while (queued < streams * perStream) {
        int sid = static_cast<int>(rng() % streams) + 1;
        if (next[sid - 1] == perStream)
            continue;
        sched.insertJob(new TestJob(&log, sid, next[sid - 1]++), true, sid);
        ++queued;
        // Executed after each insertion; with all six workers busy this can return NoWorkerFree,
        // which the rounds below make up for.
        sched.execute(sid);
    }
    // Streams that found no free worker are executed again until everything ran.
    for (int round = 0; round < 2000 && static_cast<int>(log.records().size()) < streams * perStream; ++round) {
        for (int sid = 1; sid <= streams; ++sid)
            sched.execute(sid);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto r = log.records();
    ASSERT_EQ(static_cast<int>(r.size()), streams * perStream);
    std::map<int, std::vector<Record>> bySid;
    // The Log is in finishing order, so each stream's vector keeps the order its jobs finished in.
    for (auto& rec : r)
        bySid[rec.sid].push_back(rec);
    for (auto& entry : bySid) {
        auto& v = entry.second;
        ASSERT_EQ(static_cast<int>(v.size()), perStream);
        for (int i = 0; i < perStream; ++i) {
            EXPECT_EQ(v[i].seq, i) << "sid " << entry.first;
            if (i > 0) {
                // Each job began only after the one before it in the stream had ended, so a
                // stream's jobs never overlap.
                EXPECT_LE(v[i - 1].end, v[i].start) << "sid " << entry.first;
            }
        }
    }
}

TEST(Signal, AGivenSignalIsKeptForTheNextWait)
{
    threads::OpenThreadsSignal s;
    // A wait that runs out returns nonzero; a wait on a given signal returns 0.
    EXPECT_NE(s.wait(1), 0);
    s.signal();
    // One signal is used up by one wait; the next wait times out again.
    EXPECT_EQ(s.wait(1), 0);
    EXPECT_NE(s.wait(1), 0);
    // A signal from another thread wakes a wait already blocked.
    std::thread t([&] { s.signal(); });
    EXPECT_EQ(s.wait(10000), 0);
    t.join();
}

TEST(Timer, MeasuresElapsedTime)
{
    threads::Timer t;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // 19 rather than 20 leaves room for rounding of the clock.
    EXPECT_GE(t.elapsedMs(), 19.0);
    // The seconds and milliseconds readings agree within 5 ms, although they are taken at slightly
    // different times.
    EXPECT_NEAR(t.elapsedSeconds() * 1000.0, t.elapsedMs(), 5.0);
    t.reset();
    EXPECT_LT(t.elapsedMs(), 1000.0);
}
