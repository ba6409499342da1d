// Transfers of the FTP client against an unmodified FTP server (pyftpdlib) and against
// peers made by the test.

#include "NetTestSupport.h"

#include "net/Ftp.h"
#include "support/KeyerSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

using nettest::RecordingEvent;
using nettest::ScriptedPeer;
namespace fs = std::filesystem;

namespace {

// The same seed always gives the same bytes; the full 0–255 range, with NUL, CR and LF, would show
// any translation of the data.
std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // The extra parentheses around the first argument make this a variable definition instead of a
    // function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ax::String wide(const fs::path& p)
{
    return ax::String(p.string());
}

// Type(2, 0) is image type, which goes out as "TYPE I".
const net::Ftp::Type image(2, 0);

// One server for the whole suite; each test gets a new client that is already logged in, with its
// listener attached before the login.
class FtpAgainstServer : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new testsupport::PlainFtpServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // The first argument limits each progress piece, checked below as at most 5120, and the
        // second is a time-out of 10.
        ftp.reset(new net::Ftp(5120, 10, 0));
        ftp->addListener(&ev);
        ASSERT_EQ(ftp->login(loginInfo()), 0);
    }

    static net::Ftp::LoginInfo loginInfo()
    {
        return net::Ftp::LoginInfo(nettest::local(server->port()), ax::String(server->user()),
                                   ax::String(server->password()));
    }

    static testsupport::PlainFtpServer* server;
    testsupport::TempDir local;
    RecordingEvent ev;
    std::unique_ptr<net::Ftp> ftp;
};

testsupport::PlainFtpServer* FtpAgainstServer::server = nullptr;

} // namespace

TEST_F(FtpAgainstServer, UploadListSizeDownloadDeleteInBothModes)
{
    for (bool passive : {false, true}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        ftp->setPassive(passive);
        std::string name = passive ? "p.bin" : "a.bin";
        // The two modes use different sizes (300000 and 300007) and seeds, so neither pass can
        // succeed by reading the other's file.
        std::string content = randomBytes(300000 + (passive ? 7 : 0), passive ? 1 : 2);
        fs::path source = local.write("src-" + name, content);

        EXPECT_EQ(ftp->upload(wide(source), ax::String(name), false, image, passive), 0);
        EXPECT_EQ(readFile(server->root() / name), content);
        // The server answers SIZE in image type only, which the upload left set.
        std::int64_t size = 0;
        EXPECT_EQ(ftp->size(ax::String(name), size), 0);
        EXPECT_EQ(size, static_cast<std::int64_t>(content.size()));

        std::vector<ax::String> names;
        // On failure, the last reply and the last error are printed to explain it.
        ASSERT_EQ(ftp->list(L"", names), 0) << ax::toUtf8(ftp->getLastReply().getText()) << (ev.errors.empty() ? "" : ev.errors.back());
        bool listed = false;
        for (const ax::String& n : names)
            listed |= ax::toUtf8(n).find(name) != std::string::npos;
        EXPECT_TRUE(listed);

        fs::path target = local / ("dl-" + name);
        // received is reset here so that only the download is counted; sent still holds the
        // upload.
        ev.received = 0;
        EXPECT_EQ(ftp->download(ax::String(name), wide(target), image), 0);
        EXPECT_EQ(readFile(target), content);

        // Progress comes in pieces of at most the buffer size and adds up to the file.
        EXPECT_EQ(ev.sent, content.size());
        EXPECT_EQ(ev.received, content.size());
        // No piece is larger than the 5120 given to the constructor, and the pieces add up to the
        // file size.
        EXPECT_LE(ev.largestPiece, 5120);
        EXPECT_GT(ev.largestPiece, 0);
        ev.sent = ev.received = 0;

        EXPECT_EQ(ftp->deleteFile(ax::String(name)), 0);
        EXPECT_FALSE(fs::exists(server->root() / name));
        // The file is already gone, so the second delete is refused with 1.
        EXPECT_EQ(ftp->deleteFile(ax::String(name)), 1);
    }
    EXPECT_TRUE(ev.errors.empty());
}

TEST_F(FtpAgainstServer, ChangeDirectoryAndStreamUpload)
{
    fs::create_directories(server->root() / "media");
    EXPECT_EQ(ftp->changeDirectory(L"media"), 0);
    EXPECT_EQ(ftp->changeDirectory(L"missing"), 1);
    std::string content = randomBytes(12345, 3);
    std::istringstream in(content);
    // The stream upload goes into the current directory, which is now "media".
    EXPECT_EQ(ftp->upload(in, static_cast<std::int64_t>(content.size()), L"streamed.bin", image), 0);
    EXPECT_EQ(readFile(server->root() / "media" / "streamed.bin"), content);
}

TEST_F(FtpAgainstServer, InputStreamReadsTheFileAndHoldsOffOtherTransfers)
{
    std::string content = randomBytes(70000, 4);
    std::ofstream(server->root() / "in.bin", std::ios::binary) << content;
    for (bool passive : {false, true}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        ftp->setPassive(passive);
        std::unique_ptr<net::FtpInputStream> in(ftp->openInputStream(L"in.bin", image));
        ASSERT_TRUE(in);
        EXPECT_TRUE(ftp->isTransferring());
        // While one stream is open, a second one is refused with null.
        EXPECT_EQ(ftp->openInputStream(L"in.bin", image), nullptr);
        std::string got((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, content);
        // close returns true when the whole transfer ended without error.
        EXPECT_TRUE(in->close());
        in.reset();
        EXPECT_FALSE(ftp->isTransferring());
        std::int64_t size = 0;
        // The control connection still answers after the stream is gone.
        EXPECT_EQ(ftp->size(L"in.bin", size), 0);
    }
}

TEST_F(FtpAgainstServer, InputStreamClosedEarlyLeavesTheConnectionUsable)
{
    // 4000000 bytes, far more than is read, so close comes in the middle of the transfer.
    std::string content = randomBytes(4000000, 5);
    std::ofstream(server->root() / "early.bin", std::ios::binary) << content;
    std::unique_ptr<net::FtpInputStream> in(ftp->openInputStream(L"early.bin", image));
    ASSERT_TRUE(in);
    char buf[100];
    in->read(buf, sizeof(buf));
    EXPECT_EQ(std::string(buf, sizeof(buf)), content.substr(0, sizeof(buf)));
    in->close();
    in.reset();
    EXPECT_TRUE(ftp->isConnected());
    // After the early close, the control connection still carries commands.
    EXPECT_EQ(ftp->changeDirectory(L"/"), 0);
}

TEST_F(FtpAgainstServer, EmptyFileDownloadFiresEventsInOrder)
{
    std::ofstream(server->root() / "empty.bin", std::ios::binary).flush();
    fs::path target = local / "empty.bin";
    EXPECT_EQ(ftp->download(L"empty.bin", wide(target), image), 0);
    // Even with no data, every start event has its end event, and the receive end reports 0 bytes.
    std::vector<std::string> expected = {"downloadStart", "receiveStart", "receiveEnd 0", "downloadEnd"};
    EXPECT_EQ(ev.events, expected);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(FtpAgainstServer, FailedDownloadKeepsTheExistingFileAndLeavesNoPartialFile)
{
    fs::path target = local.write("keep.bin", "the good old content");
    // The missing remote file gives 1, and the existing local file keeps its content.
    EXPECT_EQ(ftp->download(L"does-not-exist.bin", wide(target), image), 1);
    EXPECT_EQ(readFile(target), "the good old content");
    size_t files = 0;
    // Only the original file is in the folder, so no partial file was left behind.
    for (const auto& entry : fs::directory_iterator(local.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    // A local path that cannot be opened gives -1 with this error.
    EXPECT_EQ(ftp->download(L"x", L"/no/such/folder/x", image), -1);
    ASSERT_FALSE(ev.errors.empty());
    EXPECT_EQ(ev.errors.back(), "net::Ftp::download: unable to open file for download");
}

TEST_F(FtpAgainstServer, UploadOfMissingFileFailsBeforeAnyEvent)
{
    EXPECT_EQ(ftp->upload(wide(local / "nope.bin"), L"nope.bin", false, image, false), -1);
    std::vector<std::string> expected = {"error"};
    // The missing source fails before any transfer starts, so the only event is the error.
    EXPECT_EQ(ev.events, expected);
    EXPECT_EQ(ev.errors.back(), "net::Ftp::upload: unable to open file for upload");
}

TEST_F(FtpAgainstServer, RefusedUploadStillFiresStartAndEnd)
{
    fs::path source = local.write("x.bin", "data");
    // The server's refusal gives 1, yet the upload's start and end events still fire and the
    // connection stays open.
    EXPECT_EQ(ftp->upload(wide(source), L"no-such-folder/x.bin", false, image, false), 1);
    std::vector<std::string> expected = {"uploadStart", "uploadEnd"};
    EXPECT_EQ(ev.events, expected);
    EXPECT_TRUE(ftp->isConnected());
}

TEST_F(FtpAgainstServer, TypeIsSentOnlyWhenItChanges)
{
    std::ofstream(server->root() / "t.bin", std::ios::binary) << "t";
    std::vector<ax::String> names;
    ASSERT_EQ(ftp->list(L"", names), 0);
    ASSERT_EQ(ftp->download(L"t.bin", wide(local / "t1"), image), 0);
    ASSERT_EQ(ftp->download(L"t.bin", wide(local / "t2"), image), 0);
    ASSERT_EQ(ftp->list(L"", names), 0);
    std::vector<std::string> types;
    for (const std::string& c : ev.commands) {
        if (c.rfind("TYPE", 0) == 0)
            types.push_back(c);
    }
    // The server knows no format parameter and refuses "TYPE A N"; the client asks for the
    // same type again as "TYPE A".
    std::vector<std::string> expected = {"TYPE I", "TYPE A N", "TYPE A"};
    EXPECT_EQ(types, expected);
}

TEST_F(FtpAgainstServer, AbortFromAnotherThreadStopsTheDownload)
{
    // 2u << 20 is 2097152 bytes, hundreds of pieces, so the transfer is still running when the
    // abort comes.
    std::string content = randomBytes(2u << 20, 6);
    std::ofstream(server->root() / "big.bin", std::ios::binary) << content;
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    std::atomic<bool> release{false};
    // Called for each progress piece on the thread that downloads; it reports the start and then
    // holds that thread.
    ev.onPiece = [&](int) {
        {
            std::lock_guard<std::mutex> lock(m);
            started = true;
        }
        cv.notify_all();
        // Holds the transfer until the abort is in, so it cannot end on its own first.
        while (!release)
            std::this_thread::yield();
    };
    std::thread aborter([&] {
        std::unique_lock<std::mutex> lock(m);
        // The wait is bounded at 20 seconds so the test cannot hang if no piece comes, and the
        // predicate covers wake-ups before the flag is set.
        cv.wait_for(lock, std::chrono::seconds(20), [&] { return started; });
        ftp->abort();
        // Released only after abort returns, so the held transfer goes on with the abort already
        // set.
        release = true;
    });
    fs::path target = local / "big.bin";
    // The aborted download gives 1 and leaves no file behind.
    EXPECT_EQ(ftp->download(L"big.bin", wide(target), image), 1);
    aborter.join();
    // Afterwards the client neither aborts nor transfers anymore.
    EXPECT_FALSE(ftp->isAborting());
    EXPECT_FALSE(ftp->isTransferring());
    EXPECT_FALSE(fs::exists(target));
}

// A peer whose PASV reply names a host other than itself: the client still connects to the
// peer it holds the control connection with.
TEST(FtpPassive, DataConnectionGoesToTheControlPeer)
{
    int dataPort = 0;
    // listenLocal picks a free port and writes it into dataPort.
    net::Socket dataListener = nettest::listenLocal(dataPort);
    std::thread dataPeer([&] {
        try {
            net::Socket s = dataListener.accept(10);
            const std::string listing = "one\r\ntwo\r\nthree";
            s.send(listing.data(), static_cast<int>(listing.size()), 5);
            s.close(false);
        } catch (const net::SocketException&) {
        }
    });
    std::string pasv = "227 Entering Passive Mode (10,9,8,7," + std::to_string(dataPort / 256) + ","
        + std::to_string(dataPort % 256) + ")\r\n";
    // The script answers USER with 230, so no PASS is sent; '|' splits the last two replies into
    // separate writes.
    ScriptedPeer peer("220 ready\r\n", {"230 in\r\n", "200 type\r\n", pasv, "150 here\r\n|226 done\r\n"});
    net::Ftp ftp(5120, 5, 0);
    ftp.setPassive(true);
    ASSERT_EQ(ftp.login(net::Ftp::LoginInfo(peer.address(), L"u", L"p")), 0);
    // The type differs from the ASCII of a fresh login only in format: TYPE is sent.
    ASSERT_EQ(ftp.transfer(*std::make_unique<net::Ftp::OutputStream>(L"\r\n"), net::Ftp::List, L"", net::Ftp::Type(0, 1), true, 0), true);
    dataPeer.join();
    ftp.closeControl();
}

TEST(FtpPassive, ListingKeepsOnlyCompleteLinesBehindThePath)
{
    int dataPort = 0;
    net::Socket dataListener = nettest::listenLocal(dataPort);
    std::thread dataPeer([&] {
        try {
            net::Socket s = dataListener.accept(10);
            const std::string listing = "one\r\ntwo\r\nthree";
            s.send(listing.data(), static_cast<int>(listing.size()), 5);
            s.close(false);
        } catch (const net::SocketException&) {
        }
    });
    std::string pasv = "227 Entering Passive Mode (10,9,8,7," + std::to_string(dataPort / 256) + ","
        + std::to_string(dataPort % 256) + ")\r\n";
    // There is no answer for TYPE here: LIST keeps the type of a fresh login, so no TYPE is sent,
    // as the expected commands confirm.
    ScriptedPeer peer("220 ready\r\n", {"230 in\r\n", pasv, "150 here\r\n|226 done\r\n"});
    net::Ftp ftp(5120, 5, 0);
    ftp.setPassive(true);
    ASSERT_EQ(ftp.login(net::Ftp::LoginInfo(peer.address(), L"u", L"p")), 0);
    std::vector<ax::String> names;
    ASSERT_EQ(ftp.list(L"/logos/", names), 0);
    dataPeer.join();
    // "three" has no line end and is dropped; each complete line gets the path in front, so "one"
    // becomes "/logos/one".
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], ax::String(L"/logos/one"));
    EXPECT_EQ(names[1], ax::String(L"/logos/two"));
    ftp.closeControl();
    std::vector<std::string> expected = {"USER u", "PASV", "LIST /logos/"};
    EXPECT_EQ(peer.receivedWhenDone(), expected);
}

TEST(FtpPassive, InputStreamReceiveObeysTheTimeOut)
{
    int dataPort = 0;
    net::Socket dataListener = nettest::listenLocal(dataPort);
    net::Socket held;
    std::thread dataPeer([&] {
        try {
            // The connection is kept open without sending, so the read has to hit the time-out
            // instead of seeing the end of the stream.
            held = dataListener.accept(10); // accepted, and never a byte sent
        } catch (const net::SocketException&) {
        }
    });
    std::string pasv = "227 Entering Passive Mode (127,0,0,1," + std::to_string(dataPort / 256) + ","
        + std::to_string(dataPort % 256) + ")\r\n";
    ScriptedPeer peer("220 ready\r\n", {"230 in\r\n", "200 type\r\n", pasv, "150 here\r\n|426 broken\r\n"});
    // A time-out of 1 keeps the blocked read short.
    net::Ftp ftp(5120, 1, 0);
    ftp.setPassive(true);
    ASSERT_EQ(ftp.login(net::Ftp::LoginInfo(peer.address(), L"u", L"p")), 0);
    std::unique_ptr<net::FtpInputStream> in(ftp.openInputStream(L"f", image));
    ASSERT_TRUE(in);
    dataPeer.join();
    char c;
    in->get(c);
    // The read that timed out leaves the stream bad.
    EXPECT_TRUE(in->bad());
    // close returns false, since the transfer did not finish and the peer answers 426.
    EXPECT_FALSE(in->close());
    in.reset();
    // The failed stream still ends the client's transfer state.
    EXPECT_FALSE(ftp.isTransferring());
    ftp.closeControl();
}

// In active mode the data connection must come from the control peer: a connection from any
// other host is turned away and the client waits for the right one.
TEST(FtpActive, DataConnectionFromAnotherHostIsRefused)
{
    std::thread connector;
    bool intruderTurnedAway = false;
    std::string connectorError;
    // Called for each command the peer receives; it reacts only to PORT.
    auto onLine = [&](const std::string& line) {
        if (line.rfind("PORT ", 0) != 0)
            return;
        int h1, h2, h3, h4, p1, p2;
        if (std::sscanf(line.c_str(), "PORT %d,%d,%d,%d,%d,%d", &h1, &h2, &h3, &h4, &p1, &p2) != 6)
            return;
        // The last two PORT numbers make the port, so 18,52 gives 18 × 256 + 52 = 4660.
        int port = p1 * 256 + p2;
        // port is captured by value, because this lambda's locals are gone by the time the thread
        // runs.
        connector = std::thread([&, port] {
            try {
                // Another host on the loopback network. The client may reset the connection
                // before this end has even seen it complete.
                net::Socket intruder;
                intruder.create();
                intruder.bind(net::SocketAddress(L"127.0.0.2", 0));
                intruder.connect(nettest::local(port));
                char c;
                // recv returning 0 means the client closed this connection; an exception above
                // also counts as turned away.
                intruderTurnedAway = intruder.recv(&c, 1, 10) == 0;
            } catch (const net::SocketException&) {
                intruderTurnedAway = true;
            }
            try {
                net::Socket data;
                data.create();
                // The second connection comes from the default loopback address, the control
                // peer's host, and must be the one accepted.
                data.connect(nettest::local(port));
                const std::string listing = "good\r\n";
                data.send(listing.data(), static_cast<int>(listing.size()), 5);
                data.close(false);
            } catch (const net::SocketException& e) {
                connectorError = std::string(e.function()) + " " + e.what();
            }
        });
    };
    // "<hang>" after 150 means no completion reply ever comes; the test ends the session with
    // closeControl.
    ScriptedPeer peer("220 ready\r\n", {"230 in\r\n", "200 port ok\r\n", "150 here\r\n", "<hang>"}, onLine);
    net::Ftp ftp(5120, 10, 0);
    net::Ftp::OutputStream out(L"\r\n");
    EXPECT_EQ(ftp.login(net::Ftp::LoginInfo(peer.address(), L"u", L"p")), 0);
    net::Socket data;
    EXPECT_TRUE(ftp.openActive(net::Ftp::List, L"", data, 0));
    if (data.isValid()) {
        EXPECT_TRUE(ftp.receiveData(data, out));
    }
    ftp.closeControl();
    // The connector is started on the peer's thread: it exists once that thread has ended.
    peer.receivedWhenDone();
    if (connector.joinable())
        connector.join();
    // An error from the good connection is printed with the function that raised it.
    EXPECT_TRUE(connectorError.empty()) << connectorError;
    EXPECT_TRUE(intruderTurnedAway);
    EXPECT_EQ(out.text(), ax::String(L"good\r\n"));
}

TEST_F(FtpAgainstServer, InputStreamOutlivingItsClientIsSafe)
{
    std::ofstream(server->root() / "orphan.bin", std::ios::binary) << "orphan";
    std::unique_ptr<net::FtpInputStream> in(ftp->openInputStream(L"orphan.bin", image));
    ASSERT_TRUE(in);
    // The client is destroyed while its stream is still open; close must then fail without using
    // the destroyed client.
    ftp.reset();
    EXPECT_FALSE(in->close());
}

TEST_F(FtpAgainstServer, ResumeContinuesPartialFilesBothWays)
{
    std::string content = randomBytes(200000, 7);
    // With resume on, transfers continue a partial file instead of starting over.
    ftp->setResume(true);

    // Download: the local file holds the first part; the rest is asked for with REST.
    std::ofstream(server->root() / "resume-down.bin", std::ios::binary) << content;
    // The local file holds 70000 bytes, so the download asks for the rest with "REST 70000".
    fs::path target = local.write("resume-down.bin", content.substr(0, 70000));
    EXPECT_EQ(ftp->download(L"resume-down.bin", wide(target), image), 0);
    EXPECT_EQ(readFile(target), content);

    // Upload: the server holds the first part; the rest goes with APPE. The server answers
    // SIZE in image type only.
    std::ofstream(server->root() / "resume-up.bin", std::ios::binary) << content.substr(0, 50000);
    fs::path source = local.write("resume-up-src.bin", content);
    // Image type is set before the upload so the server answers SIZE, and the 50000 bytes already
    // on the server are kept.
    ASSERT_EQ(ftp->setType(image), 0);
    EXPECT_EQ(ftp->upload(wide(source), L"resume-up.bin", false, image, false), 0);
    EXPECT_EQ(readFile(server->root() / "resume-up.bin"), content);

    bool rest = false, appe = false;
    for (const std::string& c : ev.commands) {
        // Both commands are checked in their exact form, offset and file name included.
        rest |= c == "REST 70000";
        appe |= c == "APPE resume-up.bin";
    }
    EXPECT_TRUE(rest);
    EXPECT_TRUE(appe);
}
