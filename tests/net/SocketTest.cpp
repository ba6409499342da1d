/*
 * Exercises the net socket layer over loopback: address parsing, connect errors, receive
 * time-outs, orderly and hard closes, the line reader and the buffered output and input streams.
 * Most tests build a Pair, which listens on a system-chosen port, connects a client and accepts
 * the server end, then drive one end and check what the other sees. Failures are checked through
 * SocketException, whose what() text is "[winsock] " plus the system error number, or 0 for a
 * time-out, and whose function() names the raising method.
 */
#include "NetTestSupport.h"

#include "net/Socket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <vector>

using nettest::listenLocal;
using nettest::local;

namespace {

// A connected pair over loopback: the client end and the accepted end.
struct Pair {
    net::Socket client;
    net::Socket server;
    // The client connects before accept is called; the listen backlog queues the connection, so
    // accept (waiting up to 5 seconds) finds it at once. The listener is a local and closes when
    // the constructor ends, while the two connected ends stay open.
    Pair()
    {
        int port = 0;
        net::Socket listener = listenLocal(port);
        client.create();
        client.connect(local(port));
        server = listener.accept(5);
    }
};

// FIONREAD reports how many received bytes wait unread; n stays -1 if the ioctl fails.
int pendingBytes(const net::Socket& s)
{
    int n = -1;
    ioctl(s.handle(), FIONREAD, &n);
    return n;
}

} // namespace

TEST(SocketAddress, DottedHostIsTakenAsIsAndAnUnknownNameIsInvalid)
{
    net::SocketAddress dotted(ax::String(L"10.1.2.3"), 2100);
    EXPECT_TRUE(dotted.isValid());
    EXPECT_EQ(dotted.getHost(), ax::String(L"10.1.2.3"));
    EXPECT_EQ(dotted.port(), 2100);
    EXPECT_EQ(dotted.getPort(), htons(2100));

    net::SocketAddress unknown(ax::String(L"no-such-host.invalid"), 21);
    EXPECT_FALSE(unknown.isValid());
    EXPECT_EQ(unknown.getHost(), ax::String(L"255.255.255.255"));

    net::SocketAddress any;
    EXPECT_TRUE(any.isValid());
    EXPECT_EQ(any.getHost(), ax::String(L"0.0.0.0"));
    any.clear();
    EXPECT_FALSE(any.isValid());
}

TEST(Socket, RefusedConnectRaisesWithTheSystemErrorAndLeavesTheSocketBlocking)
{
    int port = 0;
    {
        // The probe closes at the end of this block, so a later connect to its port is refused.
        net::Socket probe = listenLocal(port);
    } // nothing listens on the port any more
    net::Socket s;
    s.create();
    try {
        s.connect(local(port));
        FAIL() << "connect succeeded";
    } catch (const net::SocketException& e) {
        EXPECT_EQ(std::string(e.what()), "[winsock] " + std::to_string(ECONNREFUSED));
        EXPECT_EQ(e.function(), "net::Socket::connect");
    }
    // The failed connect must leave O_NONBLOCK cleared on the handle.
    EXPECT_EQ(fcntl(s.handle(), F_GETFL) & O_NONBLOCK, 0);
}

// With nothing sent, a 1-second recv must throw with error 0; a return of 0 is kept for an orderly
// close by the peer.
TEST(Socket, ReceiveTimeOutRaisesAndNeverReturnsZero)
{
    Pair p;
    char buf[16];
    try {
        p.client.recv(buf, sizeof(buf), 1);
        FAIL() << "recv returned";
    } catch (const net::SocketException& e) {
        EXPECT_EQ(std::string(e.what()), "[winsock] 0");
        EXPECT_EQ(e.function(), "net::Socket::recv");
    }
    // The connection is still good after a time-out.
    p.server.send("ok", 2, 1);
    EXPECT_EQ(p.client.recv(buf, sizeof(buf), 1), 2);
}

// close(false) ends the connection so the peer reads 0, while close(true) resets it so the peer's
// read raises ECONNRESET.
TEST(Socket, OrderlyCloseGivesZeroAndHardCloseResets)
{
    char buf[16];
    {
        Pair p;
        p.server.close(false);
        EXPECT_FALSE(p.server.isValid());
        EXPECT_EQ(p.client.recv(buf, sizeof(buf), 2), 0);
    }
    {
        Pair p;
        p.server.close(true);
        EXPECT_FALSE(p.server.isValid());
        try {
            p.client.recv(buf, sizeof(buf), 2);
            FAIL() << "a reset connection read as data or end";
        } catch (const net::SocketException& e) {
            EXPECT_EQ(std::string(e.what()), "[winsock] " + std::to_string(ECONNRESET));
        }
        p.server.close(true); // closing an invalid socket does nothing
    }
}

// Each try sends 64 KiB, up to 50 times, since early sends can land in kernel buffers before the
// reset reaches the client.
TEST(Socket, SendingToAResetPeerRaisesInsteadOfEndingTheProcess)
{
    Pair p;
    p.server.close(true);
    std::string block(65536, 'x');
    bool raised = false;
    // The first send may still be taken before the reset is seen; a later one must fail.
    for (int i = 0; i < 50 && !raised; ++i) {
        try {
            p.client.send(block.data(), static_cast<int>(block.size()), 2);
        } catch (const net::SocketException& e) {
            raised = true;
            EXPECT_EQ(e.function(), "net::Socket::send");
        }
    }
    EXPECT_TRUE(raised);
}

// With end-of-text on, byte 0x03 ends a line and stays in it; with it off, 0x03 is ordinary text.
// The last case ends a prompt line at 0x03 with no CRLF after it.
TEST(SocketLineReader, EndOfTextEndsALineOnlyWhereAsked)
{
    struct Case {
        std::string sent;
        bool endOfText;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"200 x\x03" "200 y\r\n", true, {"200 x\x03", "200 y"}},
        {"200 x\x03" "200 y\r\n", false, {"200 x\x03" "200 y"}},
        // A device that sends its own line end after the end-of-text gets no empty line.
        {"200 x\x03\r\n200 y\r\n", true, {"200 x\x03", "200 y"}},
        {"dev> 200 x\x03", true, {"dev> 200 x\x03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.endOfText ? "end-of-text: " : "plain: ") << c.sent);
        Pair p;
        p.server.send(c.sent.data(), static_cast<int>(c.sent.size()), 1);
        // Four bytes a receive: every line comes in pieces.
        net::SocketLineReader reader(4, c.endOfText);
        for (const std::string& expected : c.lines) {
            ax::String line;
            std::string failure;
            ASSERT_EQ(reader.readLine(p.client, 5, line, failure, nullptr), net::SocketLineReader::Line);
            EXPECT_EQ(ax::toUtf8(line), expected);
        }
    }
}

// Runs each check with end-of-text both off and on.
TEST(SocketLineReader, PeerClosingMidLineFailsAtOnceAndSilenceTimesOut)
{
    for (bool endOfText : {false, true}) {
        SCOPED_TRACE(endOfText ? "end-of-text" : "plain");
        ax::String line;
        std::string failure;
        {
            Pair p;
            // The 10 bytes are the 8 of "220 ok\r\n" plus a partial "23" that the close cuts off.
            p.server.send("220 ok\r\n23", 10, 1);
            p.server.close(false);
            net::SocketLineReader reader(64, endOfText);
            ASSERT_EQ(reader.readLine(p.client, 30, line, failure, nullptr), net::SocketLineReader::Line);
            EXPECT_EQ(ax::toUtf8(line), "220 ok");
            // Closed, not Failed: the reader did not wait out the 30 seconds for the rest.
            EXPECT_EQ(reader.readLine(p.client, 30, line, failure, nullptr), net::SocketLineReader::Closed);
        }
        {
            Pair p;
            // Two bytes and then silence: the 1-second read must fail with the time-out text, not
            // report a line or a close.
            p.server.send("22", 2, 1);
            net::SocketLineReader reader(64, endOfText);
            EXPECT_EQ(reader.readLine(p.client, 1, line, failure, nullptr), net::SocketLineReader::Failed);
            EXPECT_EQ(failure, "[winsock] 0");
        }
    }
}

TEST(SocketBuf, LineFeedFlushesAndPlainTextWaitsForFlushOrEnd)
{
    Pair p;
    {
        net::SocketOutputStream out(*std::make_unique<net::SocketBuf>(p.client));
        out << "abc\n";
        char buf[16];
        EXPECT_EQ(p.server.recv(buf, sizeof(buf), 2), 4);
        EXPECT_EQ(std::string(buf, 4), "abc\n");

        // "def" has no line feed, so it stays in the put area until the flush.
        out << "def";
        // Loopback hands sent bytes to the peer at once, so none pending means none sent.
        EXPECT_EQ(pendingBytes(p.server), 0);
        out.flush();
        EXPECT_EQ(p.server.recv(buf, sizeof(buf), 2), 3);
        out << "ghi";
        EXPECT_EQ(pendingBytes(p.server), 0);
    }
    // Destroying the stream flushes and closes it.
    char buf[16];
    EXPECT_EQ(p.server.recv(buf, sizeof(buf), 2), 3);
    EXPECT_EQ(std::string(buf, 3), "ghi");
    EXPECT_EQ(p.server.recv(buf, sizeof(buf), 2), 0);
}

// Filling the put area exactly, with no line feed, must send it; the loop gathers it because
// loopback may deliver it over several receives of at most 1024 bytes.
TEST(SocketBuf, FullPutAreaIsSentWithoutALineFeed)
{
    Pair p;
    net::SocketOutputStream out(*std::make_unique<net::SocketBuf>(p.client));
    std::string text(net::SocketBuf::areaSize, 'z');
    out << text;
    char buf[1024];
    int got = 0;
    while (got < net::SocketBuf::areaSize)
        got += p.server.recv(buf, sizeof(buf), 2);
    EXPECT_EQ(got, net::SocketBuf::areaSize);
}

TEST(SocketInputStream, ReadsToTheEndAndSkipsWithSeek)
{
    Pair p;
    std::string data;
    // 3000 bytes cycling a to z, so the 10-byte skip makes the read start at 'k'.
    for (int i = 0; i < 3000; ++i)
        data += static_cast<char>('a' + i % 26);
    p.server.send(data.data(), static_cast<int>(data.size()), 2);
    // Closing the server lets the istreambuf_iterator read reach end of stream.
    p.server.close(false);

    net::SocketInputStream in(p.client);
    in.rdbuf()->pubseekoff(10, std::ios_base::cur);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, data.substr(10));
}

// With no data and a 1-second time-out, get() must set badbit rather than block.
TEST(SocketInputStream, TimeOutSetsTheBadStateInsteadOfBlocking)
{
    Pair p;
    net::SocketInputStream in(p.client);
    in.socketBuf()->setTimeout(1);
    char c;
    in.get(c);
    EXPECT_TRUE(in.bad());
}
