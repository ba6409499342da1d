// Playback commands against the simulated keyer, over FTP and over the command line.

#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJobSimpleControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Control = ax::KeyerJobSimpleControl;

namespace {

// One row per command: device type, command, async flag, repeat count, port, and the exact journal
// line the device should record.
struct CommandCase {
    int deviceType;
    int command;
    bool async;
    int repeat;
    int port;
    const char* line; // what the device receives
};

// Builds a control job from a row. VideoCue gets 25 in the constructor's fourth argument and every
// other command gets 21. The caller takes the raw pointer, either into a unique_ptr or into a
// batch.
Control* makeJob(int kind, const net::Ftp::LoginInfo& login, const CommandCase& c, const ax::String& media)
{
    auto* job = new Control(kind, L"Media Control", login, c.command == Control::VideoCue ? 25 : 21, media, c.command);
    job->setDeviceType(c.deviceType);
    job->setAsync(c.async);
    job->setRepeatCount(c.repeat);
    job->setPort(c.port);
    return job;
}

// Places clips/news.vlg on the simulated device so commands on it are accepted.
void holdMedia(const testsupport::KeyerSim& sim)
{
    fs::create_directories(sim.root() / "clips");
    std::ofstream(sim.root() / "clips" / "news.vlg") << "n";
}

} // namespace

TEST(KeyerJobSimpleControl, ABatchSendsEveryCommandOverFtp)
{
    // The wording depends on the device type. cache_repeat is sent only on type 5 with a repeat
    // above 1, and plain CACHE otherwise. Video commands carry +port on type 10 and drop it on
    // type 2, while Play and Stop on type 6 use the plain words. Async Cue, FadeIn and FadeOut
    // become ASYNC CUE, ASYNC IN and ASYNC OUT.
    const CommandCase cases[] = {
        {2, Control::Cue, false, 1, 0, "ftp: SITE CUE news.vlg"},
        {2, Control::FadeIn, false, 1, 0, "ftp: SITE FADEIN news.vlg"},
        {2, Control::FadeOut, false, 1, 0, "ftp: SITE FADEOUT news.vlg"},
        {2, Control::FadeAllOut, false, 1, 0, "ftp: SITE FADEALLOUT"},
        {2, Control::Cache, false, 1, 0, "ftp: SITE CACHE news.vlg"},
        {5, Control::CacheRepeat, false, 3, 0, "ftp: SITE cache_repeat news.vlg 3"},
        {5, Control::CacheRepeat, false, 1, 0, "ftp: SITE CACHE news.vlg"},
        {2, Control::CacheRepeat, false, 3, 0, "ftp: SITE CACHE news.vlg"},
        {2, Control::Unload, false, 1, 0, "ftp: SITE UNLOAD news.vlg"},
        {2, Control::VideoCue, false, 1, 2, "ftp: SITE vcue news.vlg"},
        {10, Control::VideoCue, false, 1, 2, "ftp: SITE vcue news.vlg +port 2"},
        {2, Control::Pause, false, 1, 0, "ftp: SITE PAUSE news.vlg"},
        {6, Control::Play, false, 1, 0, "ftp: SITE PLAY news.vlg"},
        {10, Control::Play, false, 1, 2, "ftp: SITE vplay news.vlg +port 2"},
        {2, Control::Play, false, 1, 2, "ftp: SITE vplay news.vlg"},
        {2, Control::Resume, false, 1, 0, "ftp: SITE RESUME news.vlg"},
        {6, Control::Stop, false, 1, 0, "ftp: SITE STOP news.vlg"},
        {10, Control::Stop, false, 1, 7, "ftp: SITE vstop news.vlg +port 7"},
        {2, Control::Cue, true, 1, 0, "ftp: SITE ASYNC CUE news.vlg"},
        {2, Control::FadeIn, true, 1, 0, "ftp: SITE ASYNC IN news.vlg"},
        {2, Control::FadeOut, true, 1, 0, "ftp: SITE ASYNC OUT news.vlg"},
    };
    testsupport::KeyerSim sim;
    holdMedia(sim);
    const net::Ftp::LoginInfo login = keyertest::ftpLogin(sim);
    std::vector<Control*> jobs;
    for (const CommandCase& c : cases)
        jobs.push_back(makeJob(ax::KeyerJob::KindFtp, login, c, L"news.vlg"));
    ax::KeyerJobBatch batch(L"Batch", login);
    for (Control* j : jobs)
        batch.addJob(j);
    keyertest::EventLog log;
    jobs.front()->addListener(&log);
    // Only the first job carries a listener and its own timeout, so the recorded event order is
    // that job's.
    jobs.front()->setTimeout(3);
    net::FtpProxyObject* proxy = batch.findConnection();
    ASSERT_NE(proxy, nullptr);
    // The connection's timeout is read before the run so it can be compared after it.
    const int timeout = proxy->getTimeout();
    keyertest::runOnScheduler(&batch);
    // The job's own reply time-out held only while its command ran.
    EXPECT_EQ(proxy->getTimeout(), timeout);
    ASSERT_EQ(batch.lastResult(), 1) << batch.getError() << ax::toUtf8(batch.getStatus().getStatusText());
    EXPECT_EQ(log.order(), "begin event1 event4 event3 finished");
    const std::vector<std::string> sent = keyertest::journalLines(sim, "ftp: SITE");
    // One SITE line per row, in row order, and no other line starting with SITE.
    ASSERT_EQ(sent.size(), std::size(cases));
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], cases[i].line);
}

TEST(KeyerJobSimpleControl, CommandLineUsesItsOwnWordsAndChannel)
{
    const CommandCase cases[] = {
        {2, Control::Cue, false, 1, 0, "telnet: <B> site cue news.vlg"},
        {2, Control::FadeIn, true, 1, 0, "telnet: <B> site fadein news.vlg"},
        {2, Control::FadeOut, true, 1, 0, "telnet: <B> site fadeout news.vlg"},
        {2, Control::FadeAllOut, false, 1, 0, "telnet: <B> site fadeallout"},
    };
    testsupport::KeyerSim sim;
    holdMedia(sim);
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<Control> job(makeJob(ax::KeyerJob::KindTelnet, keyertest::telnetLogin(sim), c, L"news.vlg"));
        // Over the command line each command starts with the channel in angle brackets and uses
        // lowercase site words. The async flag leaves the wording unchanged.
        job->setChannel(L"B");
        EXPECT_EQ(job->runJob(), 1);
        EXPECT_EQ(sim.journal().back(), c.line);
    }
    // The command line has no cache command: the job fails without a code of its own.
    std::unique_ptr<Control> cache(makeJob(ax::KeyerJob::KindTelnet, keyertest::telnetLogin(sim),
                                           {2, Control::Cache, false, 1, 0, ""}, L"news.vlg"));
    // The journal size taken here shows that the cache job sends nothing.
    const size_t before = sim.journal().size();
    EXPECT_EQ(cache->runJob(), 0);
    EXPECT_EQ(cache->getError(), 0);
    EXPECT_EQ(cache->getStatus().getStatusText(), L"Sending control command...");
    EXPECT_EQ(sim.journal().size(), before);
}

TEST(KeyerJobSimpleControl, DeviceErrorsGiveTheirCodesAndTheLastReply)
{
    testsupport::KeyerSim sim;
    holdMedia(sim);
    {
        // Over FTP the device refuses a media it does not hold.
        std::unique_ptr<Control> job(makeJob(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim),
                                             {2, Control::Cue, false, 1, 0, ""}, L"gone.vlg"));
        EXPECT_EQ(job->runJob(), 0);
        // -96 comes with the device's last reply as status text; over FTP that reply is a 550.
        EXPECT_EQ(job->getError(), -96);
        EXPECT_EQ(job->getStatus().getStatusText(), L"550 CUE gone.vlg - ERROR: media not found");
    }
    {
        // The command line accepts it and tells the error in the text.
        std::unique_ptr<Control> job(makeJob(ax::KeyerJob::KindTelnet, keyertest::telnetLogin(sim),
                                             {2, Control::Cue, false, 1, 0, ""}, L"gone.vlg"));
        EXPECT_EQ(job->runJob(), 0);
        EXPECT_EQ(job->getError(), -96);
        // Over the command line the reply starts with 200 but carries ERROR, and it still gives
        // -96.
        EXPECT_EQ(job->getStatus().getStatusText(), L"200 CUE gone.vlg - ERROR: media not found");
    }
    {
        // A media name that would end the command line is not sent.
        const size_t before = sim.journal().size();
        std::unique_ptr<Control> job(makeJob(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim),
                                             {2, Control::Cue, false, 1, 0, ""}, ax::String(L"news.vlg\r\nDELE x")));
        EXPECT_EQ(job->runJob(), 0);
        EXPECT_EQ(job->getError(), -96);
        // The embedded CRLF would let DELE run as a second command. The job fails with -96, and no
        // journal line added since contains CUE.
        for (size_t i = before; i < sim.journal().size(); ++i)
            EXPECT_EQ(sim.journal()[i].find("CUE"), std::string::npos);
    }
}

namespace {

// One fault row: the simulator's fault spec, the job kind (0 for FTP in this file), the expected
// error code and the expected start of the status text.
struct Fault {
    const char* fault;
    int kind;
    int error;
    const char* reply; // start of the status text
};

// Lets gtest print a row by its fault and kind instead of its raw bytes.
void PrintTo(const Fault& f, std::ostream* os)
{
    *os << f.fault << " kind " << f.kind;
}

class KeyerJobSimpleControlFault : public testing::TestWithParam<Fault> {};

} // namespace

TEST_P(KeyerJobSimpleControlFault, GivesItsCodeAndKeepsTheTimeOut)
{
    const Fault& f = GetParam();
    testsupport::KeyerSim::Options o;
    // Each run gets its own simulator with one fault on the CUE command, and the 1-second timeout
    // keeps the hang case short. Every fault gives event2 where success gives event3.
    o.faults = {f.fault};
    testsupport::KeyerSim faulty(o);
    holdMedia(faulty);
    // A kind of 0 picks the FTP login; any other kind picks the command-line login.
    net::Ftp::LoginInfo login = f.kind == 0 ? keyertest::ftpLogin(faulty) : keyertest::telnetLogin(faulty);
    std::unique_ptr<Control> job(makeJob(f.kind, login, {2, Control::Cue, false, 1, 0, ""}, L"news.vlg"));
    job->setTimeout(1);
    keyertest::EventLog log;
    job->addListener(&log);
    EXPECT_EQ(job->runJob(), 0);
    EXPECT_EQ(job->getError(), f.error);
    EXPECT_EQ(log.order(), "begin event1 event4 event2 finished");
    EXPECT_EQ(job->getStatus().getStatusText().find(ax::String(f.reply)), 0u);
}

// Over FTP a hang, a close and garbage all give -99. Over the command line a close gives -99,
// while garbage gives -97 with the garbage as status.
INSTANTIATE_TEST_SUITE_P(RefusedDroppedHungOrGarbled, KeyerJobSimpleControlFault,
                         testing::Values(Fault{"CUE=hang", ax::KeyerJob::KindFtp, -99, ""},
                                         Fault{"CUE=close", ax::KeyerJob::KindFtp, -99, ""},
                                         Fault{"CUE=garbage", ax::KeyerJob::KindFtp, -99, ""},
                                         Fault{"CUE=close", ax::KeyerJob::KindTelnet, -99, ""},
                                         Fault{"CUE=garbage", ax::KeyerJob::KindTelnet, -97, "this is no reply"}),
                         [](const testing::TestParamInfo<Fault>& info) {
                             // Drops the four-character "CUE=" prefix and adds the channel, so
                             // "CUE=hang" with kind 0 becomes hangOverFtp. gtest needs each name
                             // to be unique.
                             std::string name = std::string(info.param.fault).substr(4) +
                                                (info.param.kind == 0 ? "OverFtp" : "OverCommandLine");
                             return name;
                         });
