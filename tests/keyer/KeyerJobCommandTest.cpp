// One-command device jobs against the simulated keyer, built by the factory: format, bypass,
// product detection, position, routes and tags, device users; reply parsing by table.

#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJobCommand.h"
#include "keyer/comms/KeyerJobFactory.h"

#define RLOG_COMPONENT keyer_tests
#include <rlog/RLogChannel.h>
#include <rlog/StdioNode.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// kind 0 builds the factory on the FTP login and any other kind on the telnet one; device type 2
// is the default.
ax::KeyerJobFactory factoryFor(const testsupport::KeyerSim& sim, int deviceType = 2, int kind = 0)
{
    return ax::KeyerJobFactory(kind == 0 ? keyertest::ftpLogin(sim) : keyertest::telnetLogin(sim), L"", deviceType,
                               kind);
}

// Attaches the optional listener before the run so begin is logged, runs the job on the scheduler
// and returns its last result, 1 on success and 0 on failure in these tests.
template <class Job>
int run(Job* job, keyertest::EventLog* log = nullptr)
{
    if (log)
        job->addListener(log);
    keyertest::runOnScheduler(job);
    return job->lastResult();
}

// Simulator options that replace the device's reply to the named command with text, to test
// replies the simulator would not give by itself.
testsupport::KeyerSim::Options withReply(const std::string& name, const std::string& text)
{
    testsupport::KeyerSim::Options o;
    o.arguments = {"--reply", name + "=" + text};
    return o;
}

} // namespace

TEST(KeyerJobCommand, FormatEmptiesTheTargetAndAnUnknownTargetIsTheDevicesError)
{
    testsupport::KeyerSim sim;
    // a.vlg lies inside the target and keep.txt outside it, so the checks show the format removes
    // only the target's contents.
    fs::create_directories(sim.root() / "[logos]");
    std::ofstream(sim.root() / "[logos]" / "a.vlg") << "a";
    std::ofstream(sim.root() / "keep.txt") << "k";
    ax::KeyerJobFactory f = factoryFor(sim);

    keyertest::EventLog log;
    std::unique_ptr<ax::KeyerJobFormat> job(f.createFormat(L"[logos]"));
    EXPECT_EQ(run(job.get(), &log), 1);
    EXPECT_EQ(log.order(), "begin event1 event4 event3 finished");
    EXPECT_EQ(log.progress.front().text, ax::String(L"Formatting..."));
    EXPECT_FALSE(fs::exists(sim.root() / "[logos]" / "a.vlg"));
    EXPECT_TRUE(fs::exists(sim.root() / "keep.txt"));

    // The device itself rejects an unknown target, giving DeviceError with its text in the status.
    std::unique_ptr<ax::KeyerJobFormat> bad(f.createFormat(L"[none]"));
    EXPECT_EQ(run(bad.get()), 0);
    EXPECT_EQ(bad->getError(), ax::KeyerJob::DeviceError);
    EXPECT_NE(bad->getStatus().getStatusText().find(L"no such target"), ax::String::npos);
}

TEST(KeyerJobCommand, BypassSetsQueriesAndClearsOverFtpAndTheCommandLine)
{
    testsupport::KeyerSim sim;
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        ax::KeyerJobFactory f = factoryFor(sim, 2, kind);
        // The bypass job is built for FTP; a device whose connection was first registered
        // as a command line is still reached over it.
        const ax::String key = net::FtpProxyRegistry::makeKey(f.getLogin());
        net::FtpProxyRegistry::get(key, kind);
        const struct {
            int mode;
            int state;
        } steps[] = {{3, 2}, {2, 2}, {1, 1}, {2, 1}};
        for (const auto& s : steps) {
            std::unique_ptr<ax::KeyerJobBypass> job(f.createBypass(s.mode));
            EXPECT_EQ(run(job.get()), 1);
            EXPECT_EQ(job->getBypassState(), s.state);
        }
        // Closing the key lets the next kind register it afresh.
        net::FtpProxyRegistry::close(key);
    }
    // Across both kinds the journal holds four FTP bypass lines, the first of them YES, and one
    // command-line NO.
    auto lines = keyertest::journalLines(sim, "ftp: SITE bypass");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ftp: SITE bypass YES");
    EXPECT_EQ(keyertest::journalLines(sim, "telnet: site bypass NO").size(), 1u);
}

TEST(KeyerJobCommand, BypassStateOfReplyPrefersNotActive)
{
    // The text not active contains active, so it has to be checked first; a reply with neither
    // gives 0.
    EXPECT_EQ(ax::KeyerJobBypass::stateOfReply(L"200 bypass not active"), 1);
    EXPECT_EQ(ax::KeyerJobBypass::stateOfReply(L"200 bypass active"), 2);
    EXPECT_EQ(ax::KeyerJobBypass::stateOfReply(L"200 what"), 0);
}

TEST(KeyerJobCommand, AutoDetectReadsTheProductAndRefusesARepliesWithoutOne)
{
    const struct {
        const char* reply; // "" = the device's own
        int result;
        int error;
        const wchar_t* product;
    } cases[] = {
        {"", 1, 0, L"GTAK"},
        {"200 INFO:", 0, ax::KeyerJob::UnexpectedReply, L""},
        {"200 product unknown", 0, ax::KeyerJob::UnexpectedReply, L""},
        {"550 no", 0, ax::KeyerJob::UnexpectedReply, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // An empty reply keeps the simulator's own answer, which carries the product GTAK; each
        // substituted reply names no product and is refused as UnexpectedReply, with the product
        // left empty.
        testsupport::KeyerSim::Options o = *c.reply ? withReply("PROD_INFO", c.reply) : testsupport::KeyerSim::Options();
        o.arguments.insert(o.arguments.end(), {"--product", "GTAK"});
        testsupport::KeyerSim sim(o);
        std::unique_ptr<ax::KeyerJobAutoDetect> job(factoryFor(sim).createAutoDetect());
        EXPECT_EQ(run(job.get()), c.result);
        EXPECT_EQ(job->getError(), c.error);
        EXPECT_EQ(job->getProduct(), ax::String(c.product));
    }
}

TEST(KeyerJobCommand, PositionTakesTheDevicesAnswerAndRefusesUnknownMedia)
{
    testsupport::KeyerSim sim;
    fs::create_directories(sim.root() / "[logos]");
    std::ofstream(sim.root() / "[logos]" / "a.vlg") << "a";
    ax::KeyerJobFactory f = factoryFor(sim);
    // The command carries x, y and then the media name, and the position read back is the device's
    // answer.
    std::unique_ptr<ax::KeyerJobPosition> job(f.createSetPosition(L"label", L"a.vlg", -12, 40));
    EXPECT_EQ(run(job.get()), 1);
    EXPECT_EQ(job->getX(), -12);
    EXPECT_EQ(job->getY(), 40);
    EXPECT_EQ(keyertest::journalLines(sim, "ftp: SITE set_position").at(0), "ftp: SITE set_position -12 40 a.vlg");

    // b.vlg does not exist on the device, so the device refuses the command.
    std::unique_ptr<ax::KeyerJobPosition> unknown(f.createSetPosition(L"label", L"b.vlg", 1, 2));
    EXPECT_EQ(run(unknown.get()), 0);
    EXPECT_EQ(unknown->getError(), ax::KeyerJob::DeviceError);
}

TEST(KeyerJobCommand, PositionReplyWithThreeNumbersLeavesThePosition)
{
    // A reply holding three numbers is not taken as a position, so the job still succeeds and
    // keeps the requested 5 and 6.
    testsupport::KeyerSim sim(withReply("SET_POSITION", "200 position: 1 2 3."));
    std::unique_ptr<ax::KeyerJobPosition> job(factoryFor(sim).createSetPosition(L"l", L"a.vlg", 5, 6));
    EXPECT_EQ(run(job.get()), 1);
    EXPECT_EQ(job->getX(), 5);
    EXPECT_EQ(job->getY(), 6);
}

TEST(KeyerJobCommand, RouteAndTagCommandsReachTheDevice)
{
    testsupport::KeyerSim sim(keyertest::deviceOptions(10));
    ax::KeyerJobFactory f = factoryFor(sim, 10);
    std::unique_ptr<ax::KeyerJobLumivoRT> route(f.createSetRoute(L"in1", L"out2"));
    EXPECT_EQ(run(route.get()), 1);
    // The tag job is built directly rather than by the factory; its four attributes become the SET
    // TAG arguments in the order media, object, tag, value, and its status item takes the media
    // name.
    ax::KeyerJobLumivoRT tag(0, L"Tag", f.getLogin(), 16);
    tag.setCommandKind(ax::KeyerJobLumivoRT::Tag);
    tag.setAttribute(L"mediaName", L"a.vlg");
    tag.setAttribute(L"object", L"title");
    tag.setAttribute(L"tag", L"text");
    tag.setAttribute(L"value", L"Hello");
    EXPECT_EQ(run(&tag), 1);
    EXPECT_EQ(tag.getStatus().getItemName(), ax::String(L"a.vlg"));
    auto lines = keyertest::journalLines(sim, "ftp: SITE SET");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ftp: SITE SET ROUTE in1 out2");
    EXPECT_EQ(lines[1], "ftp: SITE SET TAG a.vlg title text Hello");
}

TEST(KeyerJobCommand, UsersAreAddedListedAndRemoved)
{
    testsupport::KeyerSim sim;
    ax::KeyerJobFactory f = factoryFor(sim);
    // A fresh device has no users, and the empty list still counts as success.
    std::unique_ptr<ax::KeyerJobGetUsers> none(f.createGetUsers());
    EXPECT_EQ(run(none.get()), 1);
    EXPECT_TRUE(none->getUsers().empty());

    for (const wchar_t* name : {L"oper", L"night"}) {
        std::unique_ptr<ax::KeyerJobAddUser> add(f.createAddUser(name, L"Pw-77yy"));
        EXPECT_EQ(run(add.get()), 1);
    }
    std::unique_ptr<ax::KeyerJobRemoveUser> rm(f.createRemoveUser(L"oper"));
    EXPECT_EQ(run(rm.get()), 1);
    // Removing a user already gone is refused and reported as UnexpectedReply, not DeviceError.
    std::unique_ptr<ax::KeyerJobRemoveUser> again(f.createRemoveUser(L"oper"));
    EXPECT_EQ(run(again.get()), 0);
    EXPECT_EQ(again->getError(), ax::KeyerJob::UnexpectedReply);

    std::unique_ptr<ax::KeyerJobGetUsers> list(f.createGetUsers());
    EXPECT_EQ(run(list.get()), 1);
    ASSERT_EQ(list->getUsers().size(), 1u);
    EXPECT_EQ(list->getUsers()[0], ax::String(L"night"));
}

TEST(KeyerJobCommand, UserPasswordNeverReachesTheLog)
{
    testsupport::KeyerSim sim;
    // The process id keeps the log file name apart from other runs on the same machine.
    std::string logPath = (fs::temp_directory_path() / ("jobs6-users-" + std::to_string(::getpid()) + ".log")).string();
    {
        FILE* out = std::fopen(logPath.c_str(), "w");
        ASSERT_TRUE(out);
        {
            // The node lives in an inner scope so it stops writing before fclose; the debug
            // channel carries the command, expected with the password as ****.
            rlog::StdioNode node(fileno(out));
            node.subscribeTo(rlog::GetGlobalChannel("debug"));
            std::unique_ptr<ax::KeyerJobAddUser> add(factoryFor(sim).createAddUser(L"oper", L"Zq-91xw"));
            EXPECT_EQ(run(add.get()), 1);
        }
        std::fclose(out);
    }
    std::ifstream in(logPath);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(logPath);
    EXPECT_NE(text.find("USR_ADD oper ****"), std::string::npos);
    EXPECT_EQ(text.find("Zq-91xw"), std::string::npos);
}

TEST(KeyerJobCommand, TextWithALineBreakFailsLocallyAndSendsNothing)
{
    testsupport::KeyerSim sim;
    ax::KeyerJobFactory f = factoryFor(sim);
    // Each job holds a CR, LF or NUL in its text, or a password with a space, so each must fail
    // before sending, with DeviceError, and no SITE line may reach the journal.
    std::vector<std::unique_ptr<ax::KeyerJob>> jobs;
    jobs.emplace_back(f.createAddUser(L"oper", L"pw\r\nUSR_ADD evil pw"));
    jobs.emplace_back(f.createAddUser(L"op\ner", L"pw"));
    // The explicit length keeps the NUL inside the string; a plain literal would end at it.
    jobs.emplace_back(f.createRemoveUser(ax::String(L"a\0b", 3)));
    jobs.emplace_back(f.createFormat(L"[logos]\nFORMAT [boot]"));
    jobs.emplace_back(f.createSetPosition(L"l", L"a.vlg\r", 1, 1));
    jobs.emplace_back(f.createSetRoute(L"in1\n", L"out"));
    jobs.emplace_back(f.createAddUser(L"oper", L"two words"));
    for (auto& job : jobs) {
        SCOPED_TRACE(job->getTitle().toString());
        EXPECT_EQ(run(job.get()), 0);
        EXPECT_EQ(job->getError(), ax::KeyerJob::DeviceError);
    }
    EXPECT_TRUE(keyertest::journalLines(sim, "ftp: SITE").empty());
}

TEST(KeyerJobCommand, UserListRepliesByTable)
{
    // Codes 200 and 201 are accepted, spaces around commas trimmed and empty items dropped; the
    // no-users text and a bare 200 give an empty list; other codes, no code, multi-line replies
    // and a name with an inner space are refused.
    const struct {
        const wchar_t* reply;
        bool ok;
        std::vector<std::wstring> users;
    } cases[] = {
        {L"200 alice, bob ,carol", true, {L"alice", L"bob", L"carol"}},
        {L"201 alice", true, {L"alice"}},
        {L"200 No users have been added", true, {}},
        {L"200 ", true, {}},
        {L"200 alice,,bob,", true, {L"alice", L"bob"}},
        {L"250 alice", false, {}},
        {L"OK alice", false, {}},
        {L"", false, {}},
        {L"20", false, {}},
        {L"200-users\r\nalice\r\n200 end", false, {}},
        {L"200 alice, bob smith", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ax::String(c.reply).toString());
        // The list starts with a stale entry, so each case, failures included, shows parseReply
        // replaces the list rather than appending, and a failure leaves it empty.
        std::vector<ax::String> users{L"stale"};
        EXPECT_EQ(ax::KeyerJobGetUsers::parseReply(c.reply, users), c.ok);
        ASSERT_EQ(users.size(), c.users.size());
        for (size_t i = 0; i < users.size(); ++i)
            EXPECT_EQ(users[i], ax::String(c.users[i]));
    }
}

TEST(KeyerJobCommand, MalformedUserListIsTheJobsError)
{
    // The substituted 250 reply fails in the job just as in the table, leaving no users.
    testsupport::KeyerSim sim(withReply("USR_LS", "250 alice"));
    std::unique_ptr<ax::KeyerJobGetUsers> job(factoryFor(sim).createGetUsers());
    EXPECT_EQ(run(job.get()), 0);
    EXPECT_EQ(job->getError(), ax::KeyerJob::UnexpectedReply);
    EXPECT_TRUE(job->getUsers().empty());
}

TEST(KeyerJobCommand, UnbuiltJobsHostInfoAndDeviceList)
{
    testsupport::KeyerSim sim;
    net::Ftp::LoginInfo login = keyertest::ftpLogin(sim);
    ax::KeyerJobHostInfo host(0, L"Host", login, 0);
    // The second reply names the primary, and the active host is reported as 2.
    host.setHosts(L"200 backup", L"200 primary");
    EXPECT_EQ(run(&host), 1);
    EXPECT_EQ(host.getActiveHost(), 2);

    ax::KeyerJobDeviceList devices(0, L"Devices", login, 0);
    EXPECT_EQ(run(&devices), 1);
    ASSERT_EQ(devices.getDevices().size(), 2u);
    // The first device keeps the leading space the reply gives it.
    EXPECT_EQ(devices.getDevices()[0], ax::String(L" keyer1 127.0.0.1"));

    ax::KeyerJobSetupGPI gpi(0, L"GPI", login, 0);
    gpi.setup(3, 1, 4, L"a.vlg");
    EXPECT_EQ(gpi.commandText(), ax::String(L"GPI 3 close cue a.vlg"));
    EXPECT_EQ(run(&gpi), 1);
    ax::KeyerJobSetupGPI badAction(0, L"GPI", login, 0);
    // Action 13 gives no command, so the job fails without sending: the journal keeps only the one
    // GPI line from the first setup.
    badAction.setup(3, 1, 13, L"a.vlg");
    EXPECT_EQ(run(&badAction), 0);
    EXPECT_EQ(keyertest::journalLines(sim, "ftp: SITE GPI").size(), 1u);
}

TEST(KeyerJobCommand, EngineLockFrameAndReplies)
{
    ax::KeyerJobLorimelLock lock(2, L"Lock", net::Ftp::LoginInfo(), 0);
    lock.setChannel(L"eng1");
    lock.setMode(ax::KeyerJobLorimelLock::Lock);
    // Only the frame's edges are checked, \x02 then 010001 at the start and \x03 at the end,
    // together with the command body that names the channel.
    ax::String frame = lock.frame();
    ASSERT_GE(frame.size(), 8u);
    EXPECT_EQ(frame[0], L'\x02');
    EXPECT_EQ(frame.substr(1, 6), ax::String(L"010001"));
    EXPECT_EQ(frame.back(), L'\x03');
    EXPECT_NE(frame.find(L"LOCK_ENGINE()\n{ engine = \"eng1\" \n}"), ax::String::npos);

    using L = ax::KeyerJobLorimelLock;
    // Query reads the locked value regardless of case, TRUE giving 2; false or no value gives 1,
    // and a reply that is not OK gives 0; Lock and Unlock take a bare OK() as 2 and 1.
    EXPECT_EQ(L::stateOfReply(L::Query, L"OK() locked=\"TRUE\""), 2);
    EXPECT_EQ(L::stateOfReply(L::Query, L"OK() locked=\"false\""), 1);
    EXPECT_EQ(L::stateOfReply(L::Query, L"OK() nothing"), 1);
    EXPECT_EQ(L::stateOfReply(L::Query, L"ERR"), 0);
    EXPECT_EQ(L::stateOfReply(L::Lock, L"OK()"), 2);
    EXPECT_EQ(L::stateOfReply(L::Unlock, L"OK()"), 1);
}
