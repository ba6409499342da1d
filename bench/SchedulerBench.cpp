// Overhead of the job scheduler per empty job, beside a plain std::thread pool doing the
// same work. Jobs are spread evenly over 1, 8 or 64 streams on 12 workers (the manager's
// scheduler size); the scheduler is measured with its 10 ms assignment pause and without it.

#include "threads/Scheduler.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Thread count given to both the scheduler and the plain pool, so the comparison uses equal
// workers.
constexpr int kWorkers = 12;
// Jobs per iteration. The figure reported is jobs per second, iterations × 4096.
constexpr int kJobs = 4096;

// Its only work is a relaxed increment of a shared counter. Nothing else is published through the
// counter; it only tells the benchmark when all jobs have run.
class EmptyJob : public threads::JobInterface {
public:
    explicit EmptyJob(std::atomic<int>* done) : m_done(done) {}
    void run() override { m_done->fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<int>* m_done;
};

// Jobs go round-robin over stream ids 1..streams: with 8 streams, job 0 goes to 1, job 7 to 8 and
// job 8 back to 1. The benchmark thread then calls execute on every stream until the counter shows
// all 4096 done, yielding between rounds.
void schedulerJobs(benchmark::State& state, unsigned pauseMs)
{
    const int streams = static_cast<int>(state.range(0));
    threads::Scheduler sched(kWorkers);
    sched.setAssignPause(pauseMs);
    for (auto _ : state) {
        // Lives on the stack of one iteration while the jobs hold its address. The wait loop below
        // keeps it alive until every job has incremented it.
        std::atomic<int> done{0};
        for (int i = 0; i < kJobs; ++i)
            sched.insertJob(new EmptyJob(&done), true, i % streams + 1);
        while (done.load() < kJobs) {
            for (int sid = 1; sid <= streams; ++sid)
                sched.execute(sid);
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

void BM_Scheduler(benchmark::State& state) { schedulerJobs(state, 0); }
void BM_SchedulerWithAssignPause(benchmark::State& state) { schedulerJobs(state, 10); }

// The same jobs on a plain pool: one queue, no streams, no ordering.
class Pool {
public:
    // Starts n workers. Each runs loop() until the destructor sets the stop flag.
    explicit Pool(int n)
    {
        for (int i = 0; i < n; ++i)
            m_threads.emplace_back([this] { loop(); });
    }
    // The flag is set under the mutex so that no worker can test the predicate and then miss the
    // wake-up. Workers exit only once the queue is empty, so jobs already posted still run before
    // join returns.
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> l(m_m);
            m_stop = true;
        }
        m_cv.notify_all();
        for (auto& t : m_threads)
            t.join();
    }
    void post(std::function<void()> f)
    {
        {
            std::lock_guard<std::mutex> l(m_m);
            m_q.push_back(std::move(f));
        }
        // Notifies after releasing the lock, so the woken worker does not block straight away on
        // the mutex.
        m_cv.notify_one();
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> f;
            {
                std::unique_lock<std::mutex> l(m_m);
                m_cv.wait(l, [this] { return m_stop || !m_q.empty(); });
                // Reached empty only when m_stop is set, because the wait predicate lets a worker
                // through on an empty queue only then.
                if (m_q.empty())
                    return;
                f = std::move(m_q.front());
                m_q.pop_front();
            }
            // Runs outside the lock so that the workers execute jobs concurrently and only the
            // queue access is serialized.
            f();
        }
    }
    std::mutex m_m;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_q;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

void BM_ThreadPool(benchmark::State& state)
{
    Pool pool(kWorkers);
    for (auto _ : state) {
        std::atomic<int> done{0};
        for (int i = 0; i < kJobs; ++i) {
            auto* job = new EmptyJob(&done);
            // The lambda deletes the job after running it, so each allocation is freed by the
            // worker that ran it.
            pool.post([job] {
                job->run();
                delete job;
            });
        }
        while (done.load() < kJobs)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

} // namespace

// The argument is the number of streams the 4096 jobs are spread over: 1, 8 or 64.
BENCHMARK(BM_Scheduler)->Arg(1)->Arg(8)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchedulerWithAssignPause)->Arg(1)->Arg(8)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ThreadPool)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
