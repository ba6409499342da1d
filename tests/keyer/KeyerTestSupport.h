#pragma once
// Helpers of the device job tests: a listener that records what a job reports, the login of
// a simulated keyer, and a run of a job on a scheduler worker.

#include "keyer/comms/KeyerJob.h"
#include "support/KeyerSim.h"
#include "threads/Scheduler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace keyertest {

// Records every notification; status events keep a copy of the status at that moment.
// Thread-safe: abort() reports its status event on the thread that aborts.
class EventLog : public ax::KeyerJobListener {
public:
    struct Progress {
        std::uint64_t done, total;
        int rate;
        ax::String text;
    };

    void onKeyerJobAborted(ax::KeyerJob*) override { add("aborted"); }
    void onKeyerJobBegin(ax::KeyerJob*) override { add("begin"); }
    void onKeyerJobFinished(ax::KeyerJob*) override { add("finished"); }
    void onKeyerJobEvent(ax::KeyerJob* job, int event) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (event == ax::KeyerJobListener::StatusChanged) {
            const ax::KeyerJobStatus& s = job->getStatus();
            progress.push_back({s.getDone(), s.getTotal(), s.getRate(), s.getStatusText()});
        }
        events.push_back("event" + std::to_string(event));
    }

    // The events with runs of the same one shown once: "begin event1 event4 event3 finished".
    std::string order() const
    {
        std::string out;
        std::string last;
        for (const std::string& e : events) {
            if (e == last)
                continue;
            out += (out.empty() ? "" : " ") + e;
            last = e;
        }
        return out;
    }

    void add(const std::string& e)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
    }

    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<Progress> progress;
};

inline net::Ftp::LoginInfo ftpLogin(const testsupport::KeyerSim& sim)
{
    return net::Ftp::LoginInfo(net::SocketAddress(L"127.0.0.1", sim.ftpPort()), ax::String(sim.user()),
                               ax::String(sim.password()));
}

inline net::Ftp::LoginInfo telnetLogin(const testsupport::KeyerSim& sim)
{
    return net::Ftp::LoginInfo(net::SocketAddress(L"127.0.0.1", sim.telnetPort()), ax::String(sim.user()),
                               ax::String(sim.password()));
}

inline testsupport::KeyerSim::Options deviceOptions(int deviceType)
{
    testsupport::KeyerSim::Options o;
    o.arguments = {"--device-type", std::to_string(deviceType)};
    return o;
}

// Runs the job (not owned) on a scheduler worker under its own stream and waits for it.
inline void runOnScheduler(threads::JobInterface* job, int sid = 1)
{
    threads::Scheduler scheduler(1);
    threads::OpenThreadsSignal done;
    scheduler.insertJob(job, false, sid);
    ASSERT_EQ(scheduler.execute(sid, &done, 60000), threads::Scheduler::WorkerAssigned);
    scheduler.stop();
}

// The lines of the device's journal that start with prefix.
inline std::vector<std::string> journalLines(const testsupport::KeyerSim& sim, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : sim.journal())
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

} // namespace keyertest
