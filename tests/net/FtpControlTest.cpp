// The control side of the FTP client against peers that follow a script.

#include "NetTestSupport.h"

#include "net/Ftp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nettest::LogCapture;
using nettest::RecordingEvent;
using nettest::ScriptedPeer;

namespace {

// Greeting of every scripted peer.
const char* const greeting = "220 ready\r\n";
// Answers to USER and PASS: 331 asks for the password and 230 accepts it.
const char* const loginAnswers[] = {"331 password please\r\n", "230 welcome\r\n"};

net::Ftp::LoginInfo loginTo(const ScriptedPeer& peer)
{
    // The account is given as well, so ACCT can be sent when the peer asks for it.
    return net::Ftp::LoginInfo(peer.address(), ax::String(L"dev"), ax::String(L"s3cret!"), ax::String(L"acct-9"));
}

// Answers for USER and PASS, then the given ones.
std::vector<std::string> afterLogin(std::vector<std::string> answers)
{
    // Puts the two login answers in front, so the given answers go to the commands that follow the
    // login.
    answers.insert(answers.begin(), {loginAnswers[0], loginAnswers[1]});
    return answers;
}

} // namespace

TEST(FtpReply, CodeTestsAndClassification)
{
    struct Case {
        const wchar_t* text;
        bool parsed;
        int result;
        bool failure;
        bool permanent;
    };
    // 1xx and 2xx give 0, 3xx gives -1, and codes that do not parse give -1. 4xx and 5xx give 1,
    // and only 5xx is permanent; "201" is also treated as a permanent failure. "650" fails because
    // its first digit is outside 1–5, and "2a0" fails on its second digit.
    const Case cases[] = {
        {L"150 opening", true, 0, false, false},  {L"226 done", true, 0, false, false},
        {L"201 not done", true, 1, true, true},   {L"331 more", true, -1, false, false},
        {L"450 busy", true, 1, true, false},      {L"553 refused", true, 1, true, true},
        {L"650 odd", false, -1, false, false},    {L"no code at all", false, -1, false, false},
        {L"2a0 bad second digit", false, -1, false, false},
        {L"20x third digit not examined", true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ax::toUtf8(c.text));
        net::Ftp::Reply r;
        EXPECT_EQ(r.parse(c.text), c.parsed);
        EXPECT_EQ(net::Ftp::classify(r), c.result);
        EXPECT_EQ(r.isFailure(), c.failure);
        EXPECT_EQ(r.isPermanentError(), c.permanent);
        // getText keeps the whole text even when parse fails.
        EXPECT_EQ(r.getText(), ax::String(c.text));
    }
}

TEST(FtpReply, ShortTextKeepsThePreviousCode)
{
    net::Ftp::Reply r;
    ASSERT_TRUE(r.parse(L"250 ok"));
    // "25" is too short to hold a code: parse returns false, the text is replaced, but the code
    // from the previous parse stays.
    EXPECT_FALSE(r.parse(L"25"));
    EXPECT_EQ(r.getCode(), ax::String(L"250"));
    EXPECT_EQ(r.getText(), ax::String(L"25"));
}

TEST(FtpControl, MultiLineGreetingIsOneReplyEndedOnlyByItsOwnNumber)
{
    // "231 not the end" has a space after its code, but its number differs from the "220-" that
    // opened the reply, so only "220 last" ends it.
    ScriptedPeer peer("220-first\r\n231 not the end\r\n220 last\r\n", afterLogin({"221 bye\r\n"}));
    net::Ftp ftp(5120, 5, 0);
    RecordingEvent ev;
    std::vector<ax::String> replies;
    // Listener that keeps the text of every reply; the first one recorded is the greeting.
    struct ReplyRecorder : net::Ftp::Event {
        std::vector<ax::String>* out;
        void onReply(const net::Ftp::Reply& r) override { out->push_back(r.getText()); }
    } recorder;
    recorder.out = &replies;
    ftp.addListener(&recorder);
    ASSERT_EQ(ftp.login(loginTo(peer)), 0);
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies[0], ax::String(L"220-first\r\n231 not the end\r\n220 last"));
    EXPECT_EQ(ftp.quit(), 0);
    EXPECT_FALSE(ftp.isConnected());
}

TEST(FtpControl, LoginFollowsTheReplyTable)
{
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        int result;
        std::vector<std::string> sent;
        bool logonFailedError;
    };
    // 230 right after USER skips PASS, and 332 after PASS makes the client send ACCT. A 332 answer
    // to ACCT fails with 1 and adds the "Logon failed" error. 201 and the preliminary 120 after
    // USER also fail with 1.
    const Case cases[] = {
        {"user then password", {"331 pw\r\n", "230 in\r\n"}, 0, {"USER dev", "PASS s3cret!"}, false},
        {"user alone", {"230 in\r\n"}, 0, {"USER dev"}, false},
        {"password refused", {"331 pw\r\n", "530 no\r\n"}, 1, {"USER dev", "PASS s3cret!"}, false},
        {"user refused with 201", {"201 no\r\n"}, 1, {"USER dev"}, false},
        {"account asked and given", {"331 pw\r\n", "332 acct\r\n", "202 ok\r\n"}, 0,
         {"USER dev", "PASS s3cret!", "ACCT acct-9"}, false},
        {"account not enough", {"331 pw\r\n", "332 acct\r\n", "332 still\r\n"}, 1,
         {"USER dev", "PASS s3cret!", "ACCT acct-9"}, true},
        {"preliminary reply to user", {"120 later\r\n"}, 1, {"USER dev"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(greeting, c.answers);
        RecordingEvent ev;
        {
            net::Ftp ftp(5120, 5, 0);
            ftp.addListener(&ev);
            EXPECT_EQ(ftp.login(loginTo(peer)), c.result);
            // The control connection is closed before the peer's record is read, so the peer
            // reaches the end of its script.
            ftp.closeControl();
        }
        EXPECT_EQ(peer.receivedWhenDone(), c.sent);
        bool logonFailed = false;
        for (const std::string& e : ev.errors)
            logonFailed |= e == "net::Ftp::login: Logon failed";
        EXPECT_EQ(logonFailed, c.logonFailedError);
    }
}

TEST(FtpControl, GreetingOtherThanCompletionFailsTheLogin)
{
    // A greeting that is preliminary, a refusal, or without a code fails the login with -1 before
    // USER is sent.
    for (const char* g : {"120 wait a minute\r\n", "421 go away\r\n", "garbage\r\n"}) {
        SCOPED_TRACE(g);
        ScriptedPeer peer(g, {});
        net::Ftp ftp(5120, 5, 0);
        EXPECT_EQ(ftp.login(loginTo(peer)), -1);
        ftp.closeControl();
    }
}

TEST(FtpControl, PasswordAndAccountNeverReachLogOrEvents)
{
    LogCapture log;
    // 331 leads to PASS, 332 to ACCT, 230 ends the login, and 200 answers SITE.
    ScriptedPeer peer(greeting, {"331 pw\r\n", "332 acct\r\n", "230 in\r\n", "200 ok\r\n"});
    RecordingEvent ev;
    {
        net::Ftp ftp(5120, 5, 0);
        ftp.addListener(&ev);
        ASSERT_EQ(ftp.login(loginTo(peer)), 0);
        net::Ftp::Reply reply;
        EXPECT_EQ(ftp.site(L"USR_ADD operator hunter2", reply), 0);
        ftp.closeControl();
    }
    // Listeners see only the masked forms; for SITE USR_ADD the last word is masked.
    std::vector<std::string> expected = {"USER dev", "PASS ****", "ACCT ****", "SITE USR_ADD operator ****"};
    EXPECT_EQ(ev.commands, expected);
    std::string text = log.text();
    EXPECT_NE(text.find("PASS ****"), std::string::npos);
    for (const char* secret : {"s3cret!", "acct-9", "hunter2"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // The peer itself gets the real values.
    EXPECT_EQ(peer.receivedWhenDone()[1], "PASS s3cret!");
}

TEST(FtpControl, CommandWithLineBreakOrNulIsRefusedBeforeAnythingIsSent)
{
    ScriptedPeer peer(greeting, afterLogin({"250 ok\r\n", "250 ok\r\n"}));
    net::Ftp ftp(5120, 5, 0);
    ASSERT_EQ(ftp.login(loginTo(peer)), 0);
    const ax::String bad[] = {ax::String(L"a\r\nDELE b"), ax::String(L"a\nb"), ax::String(L"a\rb"),
                              ax::String(L"a\0b", 3)};
    for (const ax::String& path : bad)
        EXPECT_EQ(ftp.changeDirectory(path), -1);
    net::Ftp::Reply reply;
    EXPECT_EQ(ftp.site(L"ECHO x\r\nDELE y", reply), -1);
    // The connection is still usable and the peer saw none of it.
    EXPECT_TRUE(ftp.isConnected());
    EXPECT_EQ(ftp.changeDirectory(L"good"), 0);
    ftp.closeControl();
    std::vector<std::string> expected = {"USER dev", "PASS s3cret!", "CWD good"};
    EXPECT_EQ(peer.receivedWhenDone(), expected);
}

TEST(FtpControl, ReplyLineSplitAcrossReadsStillParses)
{
    // Each '|' marks where the peer splits its output, so the code, the text and even the CR and
    // LF arrive in separate reads.
    ScriptedPeer peer("22|0 rea|dy\r\n", afterLogin({"25|0 directory changed\r|\n", "213 1|2345\r\n"}));
    net::Ftp ftp(5120, 5, 0);
    ASSERT_EQ(ftp.login(loginTo(peer)), 0);
    EXPECT_EQ(ftp.changeDirectory(L"x"), 0);
    std::int64_t size = -1;
    EXPECT_EQ(ftp.size(L"f", size), 0);
    // The number in the SIZE answer is read as one value although its digits arrived in two
    // pieces.
    EXPECT_EQ(size, 12345);
    ftp.closeControl();
}

TEST(FtpControl, SingleCommandsSendTheirTextAndClassify)
{
    ScriptedPeer peer(greeting, afterLogin({
                                    "213 123456789012\r\n", // SIZE
                                    "550 no such file\r\n", // SIZE
                                    "200 ok\r\n",           // TYPE A T
                                    "200 ok\r\n",           // TYPE I
                                    "200 ok\r\n",           // TYPE E C
                                    "202 not needed\r\n",   // ALLO
                                    "350 restart ok\r\n",   // REST
                                    "250 deleted\r\n",      // DELE
                                    "550 refused\r\n",      // CWD
                                    "226 nothing to abort\r\n", // ABOR
                                    "200 port ok\r\n",      // PORT
                                    "221 bye\r\n",          // QUIT
                                }));
    net::Ftp ftp(5120, 5, 0);
    ASSERT_EQ(ftp.login(loginTo(peer)), 0);
    std::int64_t size = 0;
    EXPECT_EQ(ftp.size(L"big", size), 0);
    // 123456789012 does not fit in 32 bits, so the size must be read into the 64-bit value whole.
    EXPECT_EQ(size, 123456789012LL);
    EXPECT_EQ(ftp.size(L"none", size), 1);
    // On the 550 answer the size is set to 0, even though it held 123456789012 from the call
    // before.
    EXPECT_EQ(size, 0);
    // Type(0,1) goes out as "TYPE A T", Type(2,1) as "TYPE I" with no format, Type(1,2) as "TYPE E
    // C", and Type(4,0) is refused with -1 without sending anything.
    EXPECT_EQ(ftp.setType(net::Ftp::Type(0, 1)), 0);
    EXPECT_EQ(ftp.setType(net::Ftp::Type(2, 1)), 0);
    EXPECT_EQ(ftp.setType(net::Ftp::Type(1, 2)), 0);
    EXPECT_EQ(ftp.setType(net::Ftp::Type(4, 0)), -1);
    // 4000000000 is above the largest signed 32-bit value and still goes out as written; the 202
    // answer counts as success.
    EXPECT_EQ(ftp.allocate(4000000000u), 0);
    EXPECT_EQ(ftp.restart(100), 0);
    EXPECT_EQ(ftp.deleteFile(L"old"), 0);
    EXPECT_EQ(ftp.changeDirectory(L"nowhere"), 1);
    // ABOR answered with 226 gives 0, and the client is not left in the aborting state.
    EXPECT_EQ(ftp.abort(), 0);
    EXPECT_FALSE(ftp.isAborting());
    // 0x1234 is 4660 = 18 × 256 + 52, so the PORT command ends in "18,52".
    net::SocketAddress portAddress(ax::String(L"127.0.0.1"), 0x1234);
    EXPECT_EQ(ftp.port(portAddress), 0);
    EXPECT_EQ(ftp.quit(), 0);
    // QUIT closed the connection, so later commands fail with -1 and send nothing.
    EXPECT_EQ(ftp.changeDirectory(L"closed"), -1);
    std::vector<std::string> expected = {"USER dev", "PASS s3cret!", "SIZE big", "SIZE none", "TYPE A T", "TYPE I",
                                         "TYPE E C", "ALLO 4000000000", "REST 100", "DELE old", "CWD nowhere",
                                         "ABOR", "PORT 127,0,0,1,18,52", "QUIT"};
    EXPECT_EQ(peer.receivedWhenDone(), expected);
}

TEST(FtpControl, RestartExpectsAnIntermediateReply)
{
    // REST needs the 350 intermediate reply: 350 gives 0, the completion 226 gives -1, and the
    // refusal 501 gives 1.
    ScriptedPeer peer(greeting, afterLogin({"350 ok\r\n", "226 odd\r\n", "501 no\r\n"}));
    net::Ftp ftp(5120, 5, 0);
    ASSERT_EQ(ftp.login(loginTo(peer)), 0);
    EXPECT_EQ(ftp.restart(1), 0);
    EXPECT_EQ(ftp.restart(2), -1);
    EXPECT_EQ(ftp.restart(3), 1);
    ftp.closeControl();
}

TEST(FtpControl, PassiveReplyParsing)
{
    struct Case {
        const char* reply;
        int result;
        const wchar_t* host;
        int port;
    };
    const Case cases[] = {
        {"227 Entering Passive Mode (10,0,0,5,4,1).\r\n", 0, L"10.0.0.5", 1025},
        {"227 Entering Passive Mode (10,0,0,5,4,1)\r\n", 0, L"10.0.0.5", 1025},
        {"227 Entering Passive Mode (10,0, 0,5,4,1)\r\n", -1, nullptr, 0},
        {"227 Entering Passive Mode (10,0,0,5,4)\r\n", -1, nullptr, 0},
        {"227 Entering Passive Mode (10,0,0,500,4,1)\r\n", -1, nullptr, 0},
        {"227 Entering Passive Mode 10,0,0,5,4,1\r\n", -1, nullptr, 0},
        {"502 no passive\r\n", 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ScriptedPeer peer(greeting, afterLogin({c.reply}));
        net::Ftp ftp(5120, 5, 0);
        ASSERT_EQ(ftp.login(loginTo(peer)), 0);
        net::SocketAddress a;
        // Cleared first, so the validity check below shows that pasv filled the address.
        a.clear();
        EXPECT_EQ(ftp.pasv(a), c.result);
        if (c.host) {
            EXPECT_TRUE(a.isValid());
            EXPECT_EQ(a.getHost(), ax::String(c.host));
            EXPECT_EQ(a.port(), c.port);
        }
        ftp.closeControl();
    }
}

TEST(FtpControl, GarbageAndForeignCodesAreFailures)
{
    // "600" has a first digit outside 1–5 and "3" is too short to hold a code.
    ScriptedPeer peer(greeting, afterLogin({"this is no reply\r\n", "600 six hundred\r\n", "3\r\n"}));
    net::Ftp ftp(5120, 5, 0);
    ASSERT_EQ(ftp.login(loginTo(peer)), 0);
    EXPECT_EQ(ftp.changeDirectory(L"a"), -1);
    EXPECT_EQ(ftp.changeDirectory(L"b"), -1);
    net::Ftp::Reply r;
    ASSERT_TRUE(ftp.send(L"NOOP"));
    // The reply "3" is read but not accepted: getReply fails, the text is kept, and the connection
    // stays open.
    EXPECT_FALSE(ftp.getReply(r));
    EXPECT_EQ(r.getText(), ax::String(L"3"));
    EXPECT_TRUE(ftp.isConnected());
    ftp.closeControl();
}

TEST(FtpControl, SilentPeerHitsTheTimeOutAndClosesTheConnection)
{
    // "<hang>" makes the peer stop answering once the login is over.
    ScriptedPeer peer(greeting, afterLogin({"<hang>"}));
    // The second constructor argument is the time-out, and 1 makes the silent peer fail quickly.
    net::Ftp ftp(5120, 1, 0);
    RecordingEvent ev;
    ftp.addListener(&ev);
    ASSERT_EQ(ftp.login(loginTo(peer)), 0);
    EXPECT_EQ(ftp.changeDirectory(L"x"), -1);
    EXPECT_FALSE(ftp.isConnected());
    ASSERT_FALSE(ev.errors.empty());
    // The time-out is reported with exactly this error text.
    EXPECT_EQ(ev.errors.back(), "net::Ftp::getNextResponse: [winsock] 0");
}

TEST(FtpControl, OverLongReplyLineEndsTheConnectionWithoutOverflow)
{
    // "200 " plus maxLineLength + 1000 characters puts the line well past the limit.
    std::string huge = "200 " + std::string(net::Ftp::maxLineLength + 1000, 'x') + "\r\n";
    ScriptedPeer peer(greeting, afterLogin({huge}));
    net::Ftp ftp(5120, 5, 0);
    RecordingEvent ev;
    ftp.addListener(&ev);
    ASSERT_EQ(ftp.login(loginTo(peer)), 0);
    EXPECT_EQ(ftp.changeDirectory(L"x"), -1);
    EXPECT_FALSE(ftp.isConnected());
    ASSERT_FALSE(ev.errors.empty());
    // The client rejects the line with this error instead of reading it into a reply.
    EXPECT_EQ(ev.errors.back(), "net::Ftp::getNextResponse: reply line too long");
}

TEST(FtpControl, PeerClosingMidReplyFailsAtOnce)
{
    // "<close>" ends the connection after the first two characters of a code.
    ScriptedPeer peer(greeting, {"331 pw\r\n", "23<close>"});
    // A long time-out of 30, so a login that waited for the rest of the line would take far longer
    // than the failure this test expects.
    net::Ftp ftp(5120, 30, 0);
    // The peer ends after sending half a line: the login must fail at once, not wait for
    // the rest of the line until the time-out.
    EXPECT_EQ(ftp.login(loginTo(peer)), -1);
    EXPECT_FALSE(ftp.isConnected());
}

TEST(FtpLoginInfo, DefaultLoginIsASettingWithTheOldDefault)
{
    // A LoginInfo built without arguments takes the loopback address, port 21, the default user
    // and password, and no account.
    net::Ftp::LoginInfo before;
    EXPECT_EQ(before.getAddress().getHost(), ax::String(L"127.0.0.1"));
    EXPECT_EQ(before.getAddress().port(), 21);
    EXPECT_EQ(before.getUser(), ax::String(L"user"));
    EXPECT_EQ(before.getPassword(), ax::String(L"dqiu@ywxovvn.tqs"));
    EXPECT_TRUE(before.getAccount().empty());

    // setDefaultLogin changes the defaults for every LoginInfo built afterwards.
    net::Ftp::LoginInfo::setDefaultLogin(L"installer", L"site-specific");
    net::Ftp::LoginInfo after;
    EXPECT_EQ(after.getUser(), ax::String(L"installer"));
    EXPECT_EQ(after.getPassword(), ax::String(L"site-specific"));
    // Restores the defaults so later tests see the same values as before.
    net::Ftp::LoginInfo::setDefaultLogin(L"user", L"dqiu@ywxovvn.tqs");
}

TEST(FtpSecrets, HideSecretsMasksEveryForm)
{
    struct Case {
        const wchar_t* command;
        const wchar_t* secret;
        const wchar_t* shown;
    };
    // PASS and ACCT are found in any letter case, and the last word of SITE USR_ADD is masked,
    // also behind a "<3> " channel prefix. A secret passed in is masked wherever it stands. USR_RM
    // keeps its text, and "/pass" as an argument is not mistaken for the PASS keyword.
    const Case cases[] = {
        {L"PASS topsecret", L"", L"PASS ****"},
        {L"pass topsecret", L"", L"pass ****"},
        {L"ACCT 42", L"", L"ACCT ****"},
        {L"SITE USR_ADD bob pw1", L"", L"SITE USR_ADD bob ****"},
        {L"<3> site USR_ADD bob pw1", L"", L"<3> site USR_ADD bob ****"},
        {L"site usr_add bob pw1", L"", L"site usr_add bob ****"},
        {L"SITE SETPW k9x", L"k9x", L"SITE SETPW ****"},
        {L"SITE USR_RM bob", L"", L"SITE USR_RM bob"},
        {L"CWD /pass", L"", L"CWD /pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ax::toUtf8(c.command));
        EXPECT_EQ(net::hideSecrets(c.command, c.secret), ax::String(c.shown));
    }
}

TEST(FtpListeners, EitherSideMayGoFirst)
{
    ScriptedPeer peer(greeting, afterLogin({"250 ok\r\n"}));
    net::Ftp ftp(5120, 5, 0);
    auto gone = std::make_unique<RecordingEvent>();
    RecordingEvent stays;
    EXPECT_TRUE(ftp.addListener(gone.get()));
    // Adding the same listener twice gives false.
    EXPECT_FALSE(ftp.addListener(gone.get()));
    EXPECT_TRUE(ftp.addListener(&stays));
    // The listener's size() counts the clients it is registered with.
    EXPECT_EQ(gone->size(), 1u);
    // The destroyed listener must not be called later during login or CWD.
    gone.reset(); // must leave the client's set
    ASSERT_EQ(ftp.login(loginTo(peer)), 0);
    EXPECT_EQ(ftp.changeDirectory(L"x"), 0);
    // USER, PASS and CWD: the remaining listener still gets every command.
    EXPECT_EQ(stays.commands.size(), 3u);
    {
        net::Ftp other(5120, 5, 0);
        EXPECT_TRUE(other.addListener(&stays));
        EXPECT_EQ(stays.size(), 2u);
    }
    // Destroying the second client takes it off the listener's count.
    EXPECT_EQ(stays.size(), 1u);
    EXPECT_TRUE(ftp.removeListener(&stays));
    // A second remove of the same listener gives false.
    EXPECT_FALSE(ftp.removeListener(&stays));
    EXPECT_EQ(stays.size(), 0u);
    ftp.closeControl();
}
