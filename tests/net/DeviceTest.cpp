// The Telnet client and the device connection against the simulated keyer.

#include "NetTestSupport.h"

#include "net/FtpProxy.h"
#include "net/Telnet.h"
#include "support/KeyerSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using nettest::LogCapture;
using nettest::RecordingEvent;
namespace fs = std::filesystem;

namespace {

// Returns the journal entries of one kind with their "kind: " prefix cut off; for kind "ftp" the
// entry "ftp: SITE FAIL" comes back as "SITE FAIL". The journal belongs to the whole simulator, so
// callers narrow the result to their own lines themselves.
std::vector<std::string> linesOf(const testsupport::KeyerSim& sim, const std::string& kind)
{
    std::vector<std::string> out;
    for (const std::string& l : sim.journal()) {
        // rfind from position 0 can only match at the very start, so this is a prefix test and
        // never finds the prefix later in the line.
        if (l.rfind(kind + ": ", 0) == 0)
            out.push_back(l.substr(kind.size() + 2));
    }
    return out;
}

net::Ftp::LoginInfo ftpLogin(const testsupport::KeyerSim& sim)
{
    // Login for the simulator's FTP port with the simulator's own user and password.
    return net::Ftp::LoginInfo(nettest::local(sim.ftpPort()), ax::String(sim.user()), ax::String(sim.password()));
}

net::Ftp::LoginInfo telnetLogin(const testsupport::KeyerSim& sim)
{
    // Login for the simulator's Telnet port; the user and password given here are not the
    // simulator's own, and the tests still expect this login to succeed.
    return net::Ftp::LoginInfo(nettest::local(sim.telnetPort()), L"ignored", L"ignored");
}

std::string text(const net::Ftp::Reply& r)
{
    // Converts the reply text to UTF-8 so it compares directly with narrow string literals.
    return ax::toUtf8(r.getText());
}

// One simulator serves every TEST_F of this suite, so its journal and files build up from test to
// test; tests therefore search the journal for their own lines instead of comparing it whole.
class Keyer : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::KeyerSim::Options o;
        // Each fault ties a command word to a behaviour, and the tests show what each one does:
        // HANG never answers, GARBAGE answers without a code, LONG sends a line the client
        // rejects, and SPLIT sends one reply line in two pieces.
        o.faults = {"HANG=hang", "GARBAGE=garbage", "LONG=long:100000", "SPLIT=split"};
        // Built once before the first test and deleted in TearDownTestSuite, which also resets the
        // pointer to null.
        sim = new testsupport::KeyerSim(o);
    }
    static void TearDownTestSuite()
    {
        delete sim;
        sim = nullptr;
    }
    static testsupport::KeyerSim* sim;
};

testsupport::KeyerSim* Keyer::sim = nullptr;

} // namespace

TEST_F(Keyer, TelnetReplyForms)
{
    net::Telnet t;
    ASSERT_TRUE(t.connect(nettest::local(sim->telnetPort())));
    net::Ftp::Reply r;

    // The prompt in front of the reply goes; the text starts with the code.
    ASSERT_TRUE(t.send(L"site ECHO hello"));
    ASSERT_TRUE(t.getReply(r));
    EXPECT_EQ(text(r), "200 hello");
    // getCode holds only the three digits, while getText keeps the whole line.
    EXPECT_EQ(r.getCode(), ax::String(L"200"));

    // A multi-line reply ends at "200 e...", not at "200 items cached".
    ASSERT_TRUE(t.send(L"site STATUS"));
    ASSERT_TRUE(t.getReply(r));
    // The hyphen after the first code opens the multi-line form; the lines are joined with CRLF
    // and the last one carries no line end.
    EXPECT_EQ(text(r), "200-status follows\r\nengine running\r\n200 items cached\r\n200 end");

    // End-of-text ends the reply in place of a line end and stays its last character.
    ASSERT_TRUE(t.send(L"site ETX finished"));
    ASSERT_TRUE(t.getReply(r));
    EXPECT_EQ(text(r), "200 finished\x03");

    // The reply after an end-of-text reply is read on its own.
    ASSERT_TRUE(t.send(L"site ECHO next"));
    ASSERT_TRUE(t.getReply(r));
    EXPECT_EQ(text(r), "200 next");

    // A reply without a valid code is still a reply; its code is empty.
    ASSERT_TRUE(t.send(L"site GARBAGE"));
    ASSERT_TRUE(t.getReply(r));
    EXPECT_EQ(text(r), "this is no reply");
    EXPECT_FALSE(r.hasCode());

    // A reply line that comes in two pieces is still one line.
    ASSERT_TRUE(t.send(L"site SPLIT"));
    ASSERT_TRUE(t.getReply(r));
    EXPECT_EQ(text(r), "500 unknown command");
}

TEST_F(Keyer, TelnetTimeOutClosesAndLaterSendsFailUntilReconnected)
{
    LogCapture log;
    net::Telnet t;
    t.setTimeout(1);
    // The short time-out keeps the wait on the HANG command brief.
    ASSERT_TRUE(t.connect(nettest::local(sim->telnetPort())));
    net::Ftp::Reply r;
    ASSERT_TRUE(t.send(L"site HANG"));
    // Nothing arrives within the time-out, so getReply fails, and the failure also closes the
    // connection.
    EXPECT_FALSE(t.getReply(r));
    EXPECT_FALSE(t.isConnected());
    // The time-out is logged as a receive error with exactly this text.
    EXPECT_NE(log.text().find("receive error; socket exception '[winsock] 0'"), std::string::npos);
    // The client does not reconnect by itself: send fails until connect is called again.
    EXPECT_FALSE(t.send(L"site ECHO x"));
    ASSERT_TRUE(t.connect(nettest::local(sim->telnetPort())));
    ASSERT_TRUE(t.send(L"site ECHO again"));
    ASSERT_TRUE(t.getReply(r));
    EXPECT_EQ(text(r), "200 again");
}

TEST_F(Keyer, TelnetOverLongLineEndsTheConnection)
{
    net::Telnet t;
    ASSERT_TRUE(t.connect(nettest::local(sim->telnetPort())));
    net::Ftp::Reply r;
    ASSERT_TRUE(t.send(L"site LONG"));
    // The over-long line is not cut down into a reply; getReply fails and the connection is
    // closed.
    EXPECT_FALSE(t.getReply(r));
    EXPECT_FALSE(t.isConnected());
}

TEST_F(Keyer, DeviceCommandLinesWithAndWithoutChannel)
{
    const ax::String key = L"keyer-lines";
    // The registry creates the object for this key; KindTelnet makes its commands go over the
    // Telnet client.
    net::FtpProxyObject* dev = net::FtpProxyRegistry::get(key, net::FtpProxyObject::KindTelnet);
    ASSERT_EQ(dev->login(telnetLogin(*sim)), 0);
    net::Ftp::Reply r;
    // The third argument is the channel; the journal check below shows it goes out as a "<2> "
    // prefix in front of "site".
    EXPECT_EQ(dev->siteCommand(L"ECHO on channel", r, L"2"), 0);
    EXPECT_EQ(text(r), "200 on channel");
    EXPECT_EQ(dev->siteCommand(L"ECHO plain", r, L""), 0);
    // FAIL and REFUSE both come back as 1, the result for a command the device answered with a
    // refusal.
    EXPECT_EQ(dev->siteCommand(L"FAIL", r, L""), 1);
    EXPECT_EQ(dev->siteCommand(L"REFUSE", r, L""), 1);
    // A reply without a code is no refusal.
    EXPECT_EQ(dev->siteCommand(L"GARBAGE", r, L""), 0);
    // A command or a channel holding CR or LF is refused with -1 before anything is sent, so none
    // of these three shows up in the journal.
    EXPECT_EQ(dev->siteCommand(L"ECHO a\r\nsite FORMAT", r, L""), -1);
    EXPECT_EQ(dev->sendSiteCommand(L"ECHO b\nc", L"1"), -1);
    EXPECT_EQ(dev->siteCommand(L"ECHO x", r, L"1\n"), -1);
    // sendSiteCommand writes the line without reading the answer, so the answer stays waiting on
    // the connection.
    EXPECT_EQ(dev->sendSiteCommand(L"ECHO last", L"7"), 0);
    // sendCommand sends the text without "site" and without a channel; the journal records it as
    // "ECHO raw".
    EXPECT_EQ(dev->sendCommand(L"ECHO raw\r\n", r), 0);
    // The reply to the unanswered command comes first.
    EXPECT_EQ(text(r), "200 last");
    net::Ftp::Reply last;
    // getLastReply returns the reply that sendCommand just read.
    dev->getLastReply(last);
    EXPECT_EQ(text(last), "200 last");
    // The answer to the raw line: once it is in, the device has logged the line.
    ASSERT_TRUE(dev->telnet()->getReply(r));
    EXPECT_EQ(text(r), "200 raw");
    // File operations need the FTP client.
    EXPECT_EQ(dev->download(L"a", L"/tmp/never"), -1);
    EXPECT_EQ(dev->deleteFile(L"a"), -1);
    EXPECT_EQ(dev->openInputStream(L"a"), nullptr);
    // getTimeout is -1 here, whereas an FTP-kind object built directly starts at 10.
    EXPECT_EQ(dev->getTimeout(), -1);
    EXPECT_FALSE(dev->addListener(nullptr));
    // This is the only reference taken under the key, so this release removes the object from the
    // registry.
    EXPECT_TRUE(net::FtpProxyRegistry::release(key));

    std::vector<std::string> lines = linesOf(*sim, "telnet");
    // Earlier tests have already written to the shared journal, so the check starts at this test's
    // first line.
    auto at = std::find(lines.begin(), lines.end(), "<2> site ECHO on channel");
    ASSERT_NE(at, lines.end());
    std::vector<std::string> expected = {"<2> site ECHO on channel", "site ECHO plain", "site FAIL", "site REFUSE",
                                         "site GARBAGE", "<7> site ECHO last", "ECHO raw"};
    // std::min keeps the slice inside the journal when fewer than seven lines follow, so a short
    // journal fails the comparison instead of reading past its end.
    EXPECT_EQ(std::vector<std::string>(at, at + std::min<ptrdiff_t>(lines.end() - at, 7)), expected);
}

TEST_F(Keyer, DeviceUserPasswordNeverLoggedInTheClear)
{
    LogCapture log;
    const ax::String key = L"keyer-users";
    // The same checks run once for each kind, and each round releases the key so the next round
    // gets a new object.
    for (int kind : {net::FtpProxyObject::KindFtp, net::FtpProxyObject::KindTelnet}) {
        net::FtpProxyObject* dev = net::FtpProxyRegistry::get(key, kind);
        ASSERT_EQ(dev->login(kind == 0 ? ftpLogin(*sim) : telnetLogin(*sim)), 0);
        RecordingEvent ev;
        dev->addListener(&ev);
        net::Ftp::Reply r;
        // The fourth argument names the secret to hide; events and the log must show "****" in its
        // place.
        EXPECT_EQ(dev->siteCommand(L"USR_ADD oper Zq-91xw", r, L"1", L"Zq-91xw"), 0);
        EXPECT_EQ(dev->sendSiteCommand(L"USR_ADD oper2 Pw-77yy", L"1", L"Pw-77yy"), 0);
        // Every command the listener saw must lack the first password.
        for (const std::string& c : ev.commands)
            EXPECT_EQ(c.find("Zq-91xw"), std::string::npos);
        dev->removeListener(&ev);
        EXPECT_TRUE(net::FtpProxyRegistry::release(key));
    }
    std::string logged = log.text();
    // The masked form must reach the log, which shows that the command itself was logged.
    EXPECT_NE(logged.find("USR_ADD oper ****"), std::string::npos);
    EXPECT_EQ(logged.find("Zq-91xw"), std::string::npos);
    EXPECT_EQ(logged.find("Pw-77yy"), std::string::npos);
    // The simulator's own login password must not appear in the log either.
    EXPECT_EQ(logged.find(sim->password()), std::string::npos);
}

TEST_F(Keyer, RegistrySharesOneObjectPerKeyAndQuitsAtTheLastRelease)
{
    const ax::String key = net::FtpProxyRegistry::makeKey(ftpLogin(*sim));
    EXPECT_EQ(key, ax::String::format(L"127.0.0.1:%d", sim->ftpPort()));
    net::FtpProxyObject* a = net::FtpProxyRegistry::get(key, net::FtpProxyObject::KindFtp);
    // A second get under the same key returns the existing object and raises its count; the kind
    // asked for the second time is ignored and the first one, KindFtp, stays.
    net::FtpProxyObject* b = net::FtpProxyRegistry::get(key, net::FtpProxyObject::KindTelnet);
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->getCount(), 2);
    EXPECT_EQ(a->getKind(), net::FtpProxyObject::KindFtp);
    EXPECT_EQ(net::FtpProxyRegistry::find(key), a);

    // Counted before the logins so that only this test's FTP lines are compared at the end.
    size_t before = linesOf(*sim, "ftp").size();
    ASSERT_EQ(a->login(ftpLogin(*sim)), 0);
    ASSERT_EQ(b->login(ftpLogin(*sim)), 0); // logged in and connected: no second login
    net::Ftp::Reply r;
    EXPECT_EQ(a->siteCommand(L"ECHO shared", r, L"3"), 0);
    EXPECT_EQ(text(r), "200 shared");
    EXPECT_EQ(a->siteCommand(L"FAIL", r, L""), 1);

    // The first release brings the count down to 1; the object stays registered and logged in.
    EXPECT_TRUE(net::FtpProxyRegistry::release(key));
    EXPECT_EQ(net::FtpProxyRegistry::find(key), a);
    EXPECT_TRUE(a->isLoggedIn());
    // The last release removes the object from the registry, and the journal below shows that it
    // sends QUIT.
    EXPECT_TRUE(net::FtpProxyRegistry::release(key));
    EXPECT_EQ(net::FtpProxyRegistry::find(key), nullptr);
    // Releasing a key that is no longer registered returns false.
    EXPECT_FALSE(net::FtpProxyRegistry::release(key));

    std::vector<std::string> lines = linesOf(*sim, "ftp");
    std::vector<std::string> mine(lines.begin() + static_cast<ptrdiff_t>(before), lines.end());
    // A single USER and PASS pair shows that the second login sent nothing.
    std::vector<std::string> expected = {"USER user", "PASS secret", "SITE ECHO shared", "SITE FAIL", "QUIT"};
    EXPECT_EQ(mine, expected);
}

TEST_F(Keyer, NotLoggedInObjectAnswersMinusOneWithoutSending)
{
    // Built directly rather than through the registry, and never logged in, so every command fails
    // without touching the network.
    net::FtpProxyObject dev(net::FtpProxyObject::KindFtp);
    net::Ftp::Reply r;
    std::int64_t size = 0;
    std::vector<ax::String> names;
    EXPECT_EQ(dev.siteCommand(L"ECHO x", r, L""), -1);
    EXPECT_EQ(dev.sendSiteCommand(L"ECHO x", L""), -1);
    EXPECT_EQ(dev.size(L"x", size), -1);
    EXPECT_EQ(dev.list(L"", names), -1);
    EXPECT_EQ(dev.sendData(L"x"), -1);
    // An FTP-kind object starts with a time-out of 10, and setTimeout changes the value it
    // reports.
    EXPECT_EQ(dev.getTimeout(), 10);
    dev.setTimeout(3);
    EXPECT_EQ(dev.getTimeout(), 3);
    EXPECT_EQ(dev.release(), -1);
}

TEST_F(Keyer, FileOperationsThroughTheDeviceConnection)
{
    testsupport::TempDir local;
    net::FtpProxyObject dev(net::FtpProxyObject::KindFtp);
    ASSERT_EQ(dev.login(ftpLogin(*sim)), 0);
    std::string content(100000, 'k');
    fs::path source = local.write("logo.vlg", content);
    EXPECT_EQ(dev.upload(ax::String(source.string()), L"logo.vlg"), 0);
    std::int64_t size = 0;
    EXPECT_EQ(dev.size(L"logo.vlg", size), 0);
    EXPECT_EQ(size, 100000);
    std::vector<ax::String> names;
    EXPECT_EQ(dev.list(L"", names), 0);
    EXPECT_FALSE(names.empty());
    fs::path back = local / "back.vlg";
    EXPECT_EQ(dev.download(L"logo.vlg", ax::String(back.string())), 0);
    EXPECT_EQ(testsupport::TempDir::read(back), content);
    // While the stream is open the object reports a transfer in progress; destroying the stream
    // ends it.
    std::unique_ptr<net::FtpInputStream> in(dev.openInputStream(L"logo.vlg"));
    ASSERT_TRUE(in);
    EXPECT_TRUE(dev.isTransferring());
    in.reset();
    EXPECT_FALSE(dev.isTransferring());
    EXPECT_EQ(dev.deleteFile(L"logo.vlg"), 0);
    // sim->root() is the simulator's folder, so the deletion is checked on disk.
    EXPECT_FALSE(fs::exists(sim->root() / "logo.vlg"));
    dev.logout();
    EXPECT_FALSE(dev.isLoggedIn());
}

// This test builds its own simulator, so its journal holds only this test's lines and the USER
// count below is exact.
TEST(KeyerFaults, LoginAgainAfterTheConnectionDropped)
{
    testsupport::KeyerSim::Options o;
    o.faults = {"HANG=hang"};
    testsupport::KeyerSim sim(o);
    net::FtpProxyObject dev(net::FtpProxyObject::KindFtp);
    // A time-out of 1 makes the HANG command fail quickly.
    dev.setTimeout(1);
    ASSERT_EQ(dev.login(ftpLogin(sim)), 0);
    // A login while already logged in and connected sends nothing, as the USER count below
    // confirms.
    ASSERT_EQ(dev.login(ftpLogin(sim)), 0);
    net::Ftp::Reply r;
    // A device that stops answering: the command fails at the time-out, not later.
    EXPECT_EQ(dev.siteCommand(L"HANG", r, L""), -1);
    // The object still counts as logged in after the drop, but its FTP connection is down; the
    // next login reconnects.
    EXPECT_TRUE(dev.isLoggedIn());
    EXPECT_FALSE(dev.ftp()->isConnected());
    ASSERT_EQ(dev.login(ftpLogin(sim)), 0);
    EXPECT_EQ(dev.siteCommand(L"ECHO back", r, L""), 0);
    std::vector<std::string> users;
    for (const std::string& l : linesOf(sim, "ftp")) {
        if (l.rfind("USER", 0) == 0)
            users.push_back(l);
    }
    // One USER for the first login and one for the login after the drop.
    EXPECT_EQ(users.size(), 2u);

    // The same over the command line.
    net::FtpProxyObject line(net::FtpProxyObject::KindTelnet);
    // For the Telnet kind the time-out is set on the Telnet client itself.
    line.telnet()->setTimeout(1);
    ASSERT_EQ(line.login(telnetLogin(sim)), 0);
    EXPECT_EQ(line.siteCommand(L"HANG", r, L"1"), -1);
    EXPECT_FALSE(line.telnet()->isConnected());
    ASSERT_EQ(line.login(telnetLogin(sim)), 0);
    EXPECT_EQ(line.siteCommand(L"ECHO back", r, L"1"), 0);
}

TEST(KeyerFaults, RefusedLoginIsOne)
{
    testsupport::KeyerSim::Options o;
    o.refuseLogin = true;
    testsupport::KeyerSim sim(o);
    net::FtpProxyObject dev(net::FtpProxyObject::KindFtp);
    // A refused login gives 1, not -1, and leaves the object logged out.
    EXPECT_EQ(dev.login(ftpLogin(sim)), 1);
    EXPECT_FALSE(dev.isLoggedIn());
}

TEST(KeyerFaults, DroppedTransfersReportAnErrorAndLeaveNoFile)
{
    testsupport::KeyerSim::Options o;
    o.dropAfter = 200000;
    testsupport::KeyerSim sim(o);
    testsupport::TempDir local;
    std::string content(1000000, 'd');
    // The file is larger than dropAfter, so the simulator cuts off every transfer of it before the
    // end.
    std::ofstream(sim.root() / "clip.bin", std::ios::binary) << content;

    for (bool passive : {false, true}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        net::Ftp ftp(5120, 5, 0);
        ftp.setPassive(passive);
        RecordingEvent ev;
        ftp.addListener(&ev);
        ASSERT_EQ(ftp.login(ftpLogin(sim)), 0);
        fs::path target = local / "clip.bin";
        // The download fails with 1, and the checks below show that no part of the file is kept.
        EXPECT_EQ(ftp.download(L"clip.bin", ax::String(target.string()), net::Ftp::Type(2, 0)), 1);
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(fs::is_empty(local.path()));
        EXPECT_FALSE(ev.errors.empty());
        // The cut-off transfer also closes the control connection.
        EXPECT_FALSE(ftp.isConnected());
    }
    {
        net::Ftp ftp(5120, 5, 0);
        RecordingEvent ev;
        ftp.addListener(&ev);
        ASSERT_EQ(ftp.login(ftpLogin(sim)), 0);
        fs::path source = local.write("up.bin", content);
        // The upload of the same content is cut off as well and fails with 1.
        EXPECT_EQ(ftp.upload(ax::String(source.string()), L"up.bin", false, net::Ftp::Type(2, 0), false), 1);
        EXPECT_FALSE(ev.errors.empty());
    }
}

TEST_F(Keyer, FtpDeviceAnswersThatAreNoRepliesFail)
{
    net::FtpProxyObject dev(net::FtpProxyObject::KindFtp);
    ASSERT_EQ(dev.login(ftpLogin(*sim)), 0);
    net::Ftp::Reply r;
    // A reply line in two pieces is still read as one.
    EXPECT_EQ(dev.siteCommand(L"SPLIT", r, L""), 1);
    EXPECT_EQ(r.getCode(), ax::String(L"500"));
    // An answer without a code gives -1, but unlike the over-long line it leaves the connection
    // open.
    EXPECT_EQ(dev.siteCommand(L"GARBAGE", r, L""), -1);
    EXPECT_TRUE(dev.ftp()->isConnected());
    EXPECT_EQ(dev.siteCommand(L"LONG", r, L""), -1);
    EXPECT_FALSE(dev.ftp()->isConnected());
    ASSERT_EQ(dev.login(ftpLogin(*sim)), 0);
    EXPECT_EQ(dev.siteCommand(L"STATUS", r, L""), 0);
    // Unlike the Telnet form of STATUS, the inner lines here begin with a space.
    EXPECT_EQ(text(r), "200-status follows\r\n engine running\r\n 200 items cached\r\n200 end");
}

TEST(TelnetBytes, BlocksGoOutByteForByte)
{
    int port = 0;
    // listenLocal writes the port it chose into port, and the login below connects to it.
    net::Socket listener = nettest::listenLocal(port);
    net::FtpProxyObject dev(net::FtpProxyObject::KindTelnet);
    ASSERT_EQ(dev.login(net::Ftp::LoginInfo(nettest::local(port), L"", L"")), 0);
    net::Socket peer = listener.accept(5);
    std::string block;
    // 512 bytes that hold each value from 0 to 255 twice, NUL, CR, LF and 0xFF among them, so any
    // translation or escaping on the way would show in the comparison.
    for (int i = 0; i < 512; ++i)
        block += static_cast<char>(i & 0xFF);
    EXPECT_EQ(dev.sendBytes(block.data(), block.size()), 0);
    std::string got;
    char buf[1024];
    while (got.size() < block.size()) {
        // recv may return fewer bytes than were sent, so the loop reads until the whole block is
        // in, or until recv returns 0 or less.
        int n = peer.recv(buf, sizeof(buf), 5);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, block);
    net::FtpProxyObject ftp(net::FtpProxyObject::KindFtp);
    // An FTP-kind object cannot send raw bytes and returns -1.
    EXPECT_EQ(ftp.sendBytes(block.data(), block.size()), -1);
}

TEST(TelnetLines, LinesLeftFromAClosedConnectionNeverComeOutOfTheNextOne)
{
    // The first peer sends two lines but only one is read; after close the second must be gone, so
    // it cannot come out as the first line of the next connection.
    nettest::ScriptedPeer first("200 one\r\n200 left over\r\n", {});
    nettest::ScriptedPeer second("200 fresh\r\n", {});
    net::Telnet t;
    t.setTimeout(5);
    ax::String line;
    ASSERT_TRUE(t.connect(first.address()));
    ASSERT_TRUE(t.getNextResponse(line));
    EXPECT_EQ(ax::toUtf8(line), "200 one");
    t.close();
    ASSERT_TRUE(t.connect(second.address()));
    ASSERT_TRUE(t.getNextResponse(line));
    EXPECT_EQ(ax::toUtf8(line), "200 fresh");
}
