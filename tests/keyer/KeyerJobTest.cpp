/*
 * Exercises the base job's life cycle through a job whose process step is a lambda. It covers the
 * events a run reports and how errors, exceptions, login failures, aborts and closed connections
 * end a run. It also checks the rolling transfer rate kept in a job's status. The batch tests
 * share one login across members and check that members run in order and stop at the first failure
 * or abort.
 */
#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using keyertest::EventLog;

namespace {

// A job whose operation is given by the test.
class ScriptedJob : public ax::KeyerJob {
public:
    // Kind, login and step come from the test, and the base's fourth argument is fixed at 99.
    ScriptedJob(int kind, const net::Ftp::LoginInfo& login, std::function<int(ScriptedJob&)> step)
        : ax::KeyerJob(kind, L"Scripted", login, 99)
        , m_step(step)
    {
    }
    int process() override
    {
        // Counting each call lets a test prove process never ran. The step's return becomes the
        // process result.
        ++calls;
        return m_step(*this);
    }
    int calls = 0;
    using ax::KeyerJob::setError;

private:
    std::function<int(ScriptedJob&)> m_step;
};

// A login nobody listens on: the port of a device that was started and ended.
net::Ftp::LoginInfo deadLogin()
{
    int port;
    {
        testsupport::KeyerSim sim;
        // The simulator's destructor at the end of the block frees the port before the login is
        // built.
        port = sim.ftpPort();
    }
    return net::Ftp::LoginInfo(net::SocketAddress(L"127.0.0.1", port), L"user", L"secret");
}

} // namespace

TEST(KeyerJobStatus, RateIsTheMeanOfTheLastFourAverageRatesAndTheFirstSampleFillsThemAll)
{
    ax::KeyerJobStatus s;
    // Each call adds one average to a window of four, and the first call fills every slot:
    // {100,100,100,100} gives 100. The second call gives {100,100,100,200} with a mean of 125. The
    // fourth gives {100,200,300,400} with a mean of 250.
    s.addTransferred(100, 1000); // 100 bytes/s
    EXPECT_EQ(s.getRate(), 100);
    s.addTransferred(100, 1000); // 200
    EXPECT_EQ(s.getRate(), 125);
    s.addTransferred(100, 1000); // 300
    s.addTransferred(100, 1000); // 400
    EXPECT_EQ(s.getRate(), 250);
    EXPECT_EQ(s.getDone(), 400u);
    s.addTransferred(100, 1000); // 500 replaces the oldest (100)
    // (500 + 200 + 300 + 400) / 4 = 350.
    EXPECT_EQ(s.getRate(), (500 + 200 + 300 + 400) / 4);
}

TEST(KeyerJobStatus, ABlockInTheFirstMillisecondGivesAFiniteRate)
{
    ax::KeyerJobStatus s;
    s.addTransferred(5120, 0);
    // Zero milliseconds counts as one, so 5120 bytes give 5120000 per second.
    EXPECT_EQ(s.getRate(), 5120 * 1000);
    ax::KeyerJobStatus huge;
    huge.addTransferred(std::uint64_t(1) << 40, 0);
    // 2^40 bytes in one millisecond is beyond the int range, so the rate clamps to the largest
    // 32-bit int.
    EXPECT_EQ(huge.getRate(), 2147483647);
}

TEST(KeyerJobStatus, ResetKeepsItemNameAndStartTick)
{
    ax::KeyerJobStatus s;
    s.setItemName(L"clip.vlg");
    s.setStartTick(77);
    s.setStatusText(L"Uploading media...");
    s.setTotal(10);
    s.addTransferred(5, 10);
    // reset clears the text, done, total and rate but keeps the item name and start tick. Summing
    // done, total and rate checks all three are zero.
    s.reset();
    EXPECT_EQ(s.getItemName(), L"clip.vlg");
    EXPECT_EQ(s.getStartTick(), 77u);
    EXPECT_TRUE(s.getStatusText().empty());
    EXPECT_EQ(s.getDone() + s.getTotal() + static_cast<std::uint64_t>(s.getRate()), 0u);
}

TEST(KeyerJob, SuccessfulRunReportsBeginRunningStatusSucceededFinished)
{
    testsupport::KeyerSim sim;
    ScriptedJob job(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim), [](ScriptedJob& j) {
        j.getStatus().setStatusText(L"working");
        j.notifyEvent(ax::KeyerJobListener::StatusChanged);
        return 1;
    });
    EventLog log;
    job.addListener(&log);
    job.addListener(&log); // no duplicates
    // Before any run the error reads 1, and a successful run resets it to 0.
    EXPECT_EQ(job.getError(), 1);
    keyertest::runOnScheduler(&job);
    EXPECT_EQ(job.lastResult(), 1);
    EXPECT_EQ(job.getError(), 0);
    // The listener was added twice yet records each event once.
    EXPECT_EQ(log.order(), "begin event1 event4 event3 finished");
    EXPECT_EQ(job.calls, 1);
}

TEST(KeyerJob, FailedProcessOrExceptionReportsFailedAndReleasesTheConnection)
{
    testsupport::KeyerSim sim;
    const net::Ftp::LoginInfo login = keyertest::ftpLogin(sim);
    // other shares the login and holds one use of the shared connection throughout.
    ScriptedJob other(ax::KeyerJob::KindFtp, login, [](ScriptedJob&) { return 1; });
    ScriptedJob job(ax::KeyerJob::KindFtp, login, [](ScriptedJob&) -> int { throw std::runtime_error("boom"); });
    EventLog log;
    job.addListener(&log);
    // The exception from process is caught: runJob returns 0 and reports the failure sequence
    // without event4.
    EXPECT_EQ(job.runJob(), 0);
    EXPECT_EQ(log.order(), "begin event1 event2 finished");
    // The failed job gave back its use; the other job still holds the connection.
    net::FtpProxyObject* proxy = job.findConnection();
    ASSERT_NE(proxy, nullptr);
    // A count of 1 means the failing job gave its use back and only other's remains.
    EXPECT_EQ(proxy->getCount(), 1);
}

TEST(KeyerJob, AJobAbortedBeforeItRunsSendsNothing)
{
    testsupport::KeyerSim sim;
    ScriptedJob job(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim), [](ScriptedJob&) { return 1; });
    EventLog log;
    job.addListener(&log);
    // Not running: the abort is only announced.
    job.abort();
    EXPECT_EQ(log.order(), "aborted");
    // Calling the base class's abort directly marks the job aborted, so runJob then returns 0
    // without events and process never runs.
    job.threads::JobInterface::abort();
    log.events.clear();
    EXPECT_EQ(job.runJob(), 0);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(job.calls, 0);
}

TEST(KeyerJob, AJobWhoseConnectionWasClosedReturnsWithoutEvents)
{
    testsupport::KeyerSim sim;
    ScriptedJob job(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim), [](ScriptedJob&) { return 1; });
    EventLog log;
    job.addListener(&log);
    // Closing the connection by the job's key in the registry leaves the job nothing to run on. It
    // returns 0 silently, and its error keeps the initial 1.
    ASSERT_TRUE(net::FtpProxyRegistry::close(job.connectionKey()));
    EXPECT_EQ(job.runJob(), 0);
    EXPECT_EQ(job.getError(), 1);
    EXPECT_TRUE(log.events.empty());
}

TEST(KeyerJob, LoginFailuresGiveTheirCodesWithTheDevicesReply)
{
    {
        testsupport::KeyerSim::Options o;
        o.refuseLogin = true;
        testsupport::KeyerSim sim(o);
        ScriptedJob job(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim), [](ScriptedJob&) { return 1; });
        EventLog log;
        job.addListener(&log);
        EXPECT_EQ(job.runJob(), 0);
        EXPECT_EQ(job.getError(), -98);
        EXPECT_EQ(job.getStatus().getStatusText().substr(0, 3), L"530");
        EXPECT_EQ(job.calls, 0);
        EXPECT_EQ(log.order(), "begin event2 finished");
    }
    {
        ScriptedJob job(ax::KeyerJob::KindFtp, deadLogin(), [](ScriptedJob&) { return 1; });
        EXPECT_EQ(job.runJob(), 0);
        // No listener on the port gives -99, and so does a garbled greeting.
        EXPECT_EQ(job.getError(), -99);
        EXPECT_EQ(job.calls, 0);
    }
    {
        testsupport::KeyerSim::Options o;
        o.faults = {"GREETING=garbage"};
        testsupport::KeyerSim sim(o);
        ScriptedJob job(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim), [](ScriptedJob&) { return 1; });
        EXPECT_EQ(job.runJob(), 0);
        EXPECT_EQ(job.getError(), -99);
    }
}

TEST(KeyerJob, ChangeToRootFailsOverTheCommandLine)
{
    testsupport::KeyerSim sim;
    ScriptedJob job(ax::KeyerJob::KindTelnet, keyertest::telnetLogin(sim),
                    [](ScriptedJob& j) { return j.changeToRoot() == -1 ? 1 : 0; });
    EXPECT_EQ(job.runJob(), 1);
}

TEST(KeyerJob, AJobWithoutConnectionRunsItsProcess)
{
    // Kind none needs no connection and runs process with an empty login. The error the step sets
    // is the one the job reports.
    ScriptedJob job(ax::KeyerJob::KindNone, net::Ftp::LoginInfo(), [](ScriptedJob& j) {
        j.setError(-96);
        return 0;
    });
    EventLog log;
    job.addListener(&log);
    EXPECT_EQ(job.runJob(), 0);
    EXPECT_EQ(log.order(), "begin event1 event2 finished");
    EXPECT_EQ(job.getError(), -96);
}

TEST(KeyerJobBatch, TheFirstFailingMemberEndsTheBatchWithItsCode)
{
    testsupport::KeyerSim sim;
    const net::Ftp::LoginInfo login = keyertest::ftpLogin(sim);
    int order = 0;
    // order records each member's call position, and ran stays 0 for a member that was never
    // called.
    int ran[3] = {0, 0, 0};
    auto* first = new ScriptedJob(ax::KeyerJob::KindFtp, login, [&](ScriptedJob&) { ran[0] = ++order; return 1; });
    auto* second = new ScriptedJob(ax::KeyerJob::KindFtp, login, [&](ScriptedJob& j) {
        ran[1] = ++order;
        // setResult with -97 returns false here, so the step returns 0 and the batch stops after
        // this member.
        return j.setResult(-97, true) ? 1 : 0;
    });
    auto* third = new ScriptedJob(ax::KeyerJob::KindFtp, login, [&](ScriptedJob&) { ran[2] = ++order; return 1; });
    ax::KeyerJobBatch batch(L"Batch", login);
    batch.addJob(first);
    batch.addJob(second);
    batch.addJob(third);
    EventLog log, secondLog;
    batch.addListener(&log);
    second->addListener(&secondLog);
    keyertest::runOnScheduler(&batch);
    EXPECT_EQ(batch.lastResult(), 0);
    EXPECT_EQ(batch.getError(), -97);
    EXPECT_EQ(ran[0], 1);
    EXPECT_EQ(ran[1], 2);
    EXPECT_EQ(ran[2], 0);
    // The member after the failure never started and stays Pending, while the batch takes the
    // failing member's code.
    EXPECT_EQ(batch.getMemberState(2), ax::KeyerJobBatch::Pending);
    EXPECT_EQ(log.order(), "begin event1 event4 event2 finished");
    EXPECT_EQ(secondLog.order(), "begin event1 event2 finished");

    // The manager's error callback shows the batch's failure on every member.
    EventLog thirdLog;
    third->addListener(&thirdLog);
    // finishJobs(-99) sets the error on the pending member and sends it event2 and finished.
    batch.finishJobs(-99);
    EXPECT_EQ(third->getError(), -99);
    EXPECT_EQ(thirdLog.order(), "event2 finished");
}

TEST(KeyerJobBatch, AbortingAQueuedBatchAbortsAndFinishesEveryMember)
{
    testsupport::KeyerSim sim;
    const net::Ftp::LoginInfo login = keyertest::ftpLogin(sim);
    auto* member = new ScriptedJob(ax::KeyerJob::KindFtp, login, [](ScriptedJob&) { return 1; });
    ax::KeyerJobBatch batch(L"Batch", login);
    batch.addJob(member);
    EventLog log;
    member->addListener(&log);
    // Aborting before the run finishes every queued member at once: each hears aborted and then
    // finished, gets error -100 and ends as MemberDone.
    batch.abort();
    EXPECT_EQ(log.order(), "aborted finished");
    EXPECT_EQ(member->getError(), -100);
    EXPECT_EQ(batch.getMemberState(0), ax::KeyerJobBatch::MemberDone);
}

TEST(KeyerJobBatch, AbortingARunningBatchStopsTheMembersNotYetRun)
{
    testsupport::KeyerSim sim;
    const net::Ftp::LoginInfo login = keyertest::ftpLogin(sim);
    ax::KeyerJobBatch batch(L"Batch", login);
    // The thread starts inside the step and is joined after the run, since a std::thread must be
    // joined before it is destroyed.
    std::thread aborter;
    auto* first = new ScriptedJob(ax::KeyerJob::KindFtp, login, [&](ScriptedJob&) {
        // Another thread aborts the batch while this member runs; the member goes on until
        // the batch's flag is set, bounded by a deadline.
        aborter = std::thread([&] { batch.abort(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!batch.isAborted() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return 1;
    });
    auto* second = new ScriptedJob(ax::KeyerJob::KindFtp, login, [](ScriptedJob&) { return 1; });
    batch.addJob(first);
    batch.addJob(second);
    EventLog batchLog, secondLog;
    batch.addListener(&batchLog);
    second->addListener(&secondLog);
    keyertest::runOnScheduler(&batch);
    aborter.join();
    EXPECT_EQ(batch.lastResult(), 0);
    EXPECT_EQ(batch.getError(), -100);
    // The second member is never processed and hears only aborted, yet it ends as MemberDone, and
    // finished is the batch's last event.
    EXPECT_EQ(second->calls, 0);
    EXPECT_EQ(secondLog.order(), "aborted");
    EXPECT_EQ(batch.getMemberState(1), ax::KeyerJobBatch::MemberDone);
    EXPECT_EQ(batchLog.events.back(), "finished");
}
