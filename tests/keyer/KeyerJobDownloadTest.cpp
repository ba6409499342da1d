// Downloads and deletes on the simulated keyer (FTP) and on a device that is a mounted share.

#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJobDownload.h"
#include "keyer/comms/KeyerJobFactory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Every byte value, so a text-mode transfer or a lost byte shows.
std::string binaryContent(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    return s;
}

void put(const fs::path& file, const std::string& content)
{
    fs::create_directories(file.parent_path());
    // Binary mode writes the bytes unchanged, so line-end translation cannot alter the content
    // under test.
    std::ofstream(file, std::ios::binary) << content;
}

std::string get(const fs::path& file)
{
    return testsupport::TempDir::read(file);
}

// A template, so the same helper runs both download and delete jobs; the listener is attached
// before the job is scheduled.
template <class Job>
int run(Job* job, keyertest::EventLog* log = nullptr)
{
    if (log)
        job->addListener(log);
    keyertest::runOnScheduler(job);
    return job->lastResult();
}

// Converts through the narrow `path::string()` form, which is enough for the plain ASCII temporary
// paths used here.
ax::String wide(const fs::path& p)
{
    return ax::String(p.string());
}

} // namespace

TEST(KeyerJobDownload, CopiesTheFileByteForByteAndReportsProgress)
{
    testsupport::KeyerSim sim;
    const std::string content = binaryContent(300000);
    put(sim.root() / "[clips]" / "news.vlg", content);
    testsupport::TempDir local;
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<ax::KeyerJobDownload> job(
        f.createDownload(L"[clips]", L"news.vlg", wide(local.path()), wide(local / "news.vlg"), L""));
    keyertest::EventLog log;
    EXPECT_EQ(run(job.get(), &log), 1);
    // `EXPECT_TRUE` with `==` instead of `EXPECT_EQ`, so a failure does not print 300000 bytes.
    EXPECT_TRUE(get(local / "news.vlg") == content);
    ASSERT_GE(log.progress.size(), 3u);
    EXPECT_EQ(log.progress.front().text, ax::String(L"Downloading media..."));
    // The last report must show the whole file, with total and done both equal to the byte count.
    EXPECT_EQ(log.progress.back().total, content.size());
    EXPECT_EQ(log.progress.back().done, content.size());
    EXPECT_EQ(log.events.back(), "finished");
}

TEST(KeyerJobDownload, ABrokenTransferLeavesTheOldLocalFileAndNoPartialOne)
{
    testsupport::KeyerSim::Options o;
    // `dropAfter` is set to 50000 so that the 400000-byte transfer breaks partway through.
    o.dropAfter = 50000;
    testsupport::KeyerSim sim(o);
    put(sim.root() / "[clips]" / "news.vlg", binaryContent(400000));
    testsupport::TempDir local;
    // An existing local copy must survive the failed download unchanged.
    put(local / "news.vlg", "the good old copy");
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<ax::KeyerJobDownload> job(
        f.createDownload(L"[clips]", L"news.vlg", wide(local.path()), wide(local / "news.vlg"), L""));
    EXPECT_EQ(run(job.get()), 0);
    EXPECT_LT(job->getError(), 0);
    EXPECT_EQ(get(local / "news.vlg"), "the good old copy");
    // Counting every entry in the local folder catches any partial or temporary file left beside
    // the old copy: anything other than 1 fails.
    int files = 0;
    for (const auto& e : fs::directory_iterator(local.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// Each case fails before a transfer begins, with its own error code. The last three cases are a
// name that climbs into a folder, a name with an embedded line break followed by a second command,
// and an empty name, and each is refused as a device error.
TEST(KeyerJobDownload, FailuresByTable)
{
    testsupport::KeyerSim sim;
    put(sim.root() / "[clips]" / "news.vlg", "n");
    testsupport::TempDir local;
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
        int error;
    } cases[] = {
        {L"[clips]", L"missing.vlg", ax::KeyerJob::NoConnection}, // SIZE refused: nothing moves
        {L"[none]", L"news.vlg", ax::KeyerJob::UnexpectedReply},  // folder refused
        {L"[clips]", L"../[clips]/news.vlg", ax::KeyerJob::DeviceError},
        {L"[clips]", L"news\r\nDELE news.vlg", ax::KeyerJob::DeviceError},
        {L"[clips]", L"", ax::KeyerJob::DeviceError},
    };
    // All cases share one factory and one simulator, so the journal checks after the loop cover
    // every case at once.
    for (const auto& c : cases) {
        SCOPED_TRACE(ax::String(c.name).toString());
        std::unique_ptr<ax::KeyerJobDownload> job(
            f.createDownload(c.folder, c.name, wide(local.path()), wide(local / "out.vlg"), L""));
        EXPECT_EQ(run(job.get()), 0);
        EXPECT_EQ(job->getError(), c.error);
        // No case may create the output file, not even an empty one.
        EXPECT_FALSE(fs::exists(local / "out.vlg"));
    }
    // `journalLines` filters the simulator's journal by the given prefix. No RETR means no case
    // reached a transfer, and no DELE means the name with the embedded command was never passed
    // through as a command.
    EXPECT_TRUE(keyertest::journalLines(sim, "ftp: RETR").empty());
    EXPECT_TRUE(keyertest::journalLines(sim, "ftp: DELE").empty());
}

TEST(KeyerJobDownload, EmptyFolderTakesTheFileFromTheCurrentFolder)
{
    testsupport::KeyerSim sim;
    put(sim.root() / "top.vlg", "top");
    testsupport::TempDir local;
    std::unique_ptr<ax::KeyerJobDownload> job(ax::KeyerJobFactory(keyertest::ftpLogin(sim), L"", 2, 0)
                                                  .createDownload(L"", L"top.vlg", L"", wide(local / "t"), L""));
    // On failure, the error code and status text are streamed into the message to show why.
    EXPECT_EQ(run(job.get()), 1) << job->getError() << " " << job->getStatus().getStatusText().toString();
    EXPECT_EQ(get(local / "t"), "top");
    // No CWD may be sent when the folder is empty.
    EXPECT_TRUE(keyertest::journalLines(sim, "ftp: CWD").empty());
}

TEST(KeyerJobDownload, ShareDeviceCopiesInsideTheShareOnly)
{
    testsupport::TempDir share;
    testsupport::TempDir local;
    const std::string content = binaryContent(70000);
    put(share / "clips" / "news.vlg", content);
    put(local / "secret.txt", "outside");
    // Device type 9 with an empty login and the share path as the last argument makes the job copy
    // within the file system instead of over FTP.
    ax::KeyerJobFactory f(net::Ftp::LoginInfo(), L"", 9, 0);
    std::unique_ptr<ax::KeyerJobDownload> job(
        f.createDownload(L"clips", L"news.vlg", L"", wide(local / "copy.vlg"), wide(share.path())));
    keyertest::EventLog log;
    // A share device needs no FTP login, so the job's process runs on its own.
    EXPECT_EQ(job->process(), 1);
    EXPECT_TRUE(get(local / "copy.vlg") == content);

    // The folder is the local temporary folder's path relative to the share, so it climbs out with
    // "..", and the job must refuse it as a device error.
    std::unique_ptr<ax::KeyerJobDownload> outside(f.createDownload(
        wide(fs::relative(local.path(), share.path())), L"secret.txt", L"", wide(local / "x"), wide(share.path())));
    EXPECT_EQ(outside->process(), 0);
    EXPECT_EQ(outside->getError(), ax::KeyerJob::DeviceError);
    EXPECT_FALSE(fs::exists(local / "x"));

    std::unique_ptr<ax::KeyerJobDownload> missing(
        f.createDownload(L"clips", L"none.vlg", L"", wide(local / "y"), wide(share.path())));
    EXPECT_EQ(missing->process(), 0);
    // A missing file in the share fails with a status text that starts "Unable to Download File
    // (Error:", followed by the underlying error.
    EXPECT_NE(missing->getStatus().getStatusText().find(L"Unable to Download File (Error:"), ax::String::npos);
}

TEST(KeyerJobDelete, RemovesOnlyTheNamedFile)
{
    testsupport::KeyerSim sim;
    put(sim.root() / "[clips]" / "a.vlg", "a");
    put(sim.root() / "[clips]" / "b.vlg", "b");
    put(sim.root() / "[logos]" / "a.vlg", "a");
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    keyertest::EventLog log;
    std::unique_ptr<ax::KeyerJobDelete> job(f.createDelete(L"[clips]", L"a.vlg", L""));
    EXPECT_EQ(run(job.get(), &log), 1);
    // The listener must see exactly this sequence of events and no progress in between.
    EXPECT_EQ(log.order(), "begin event1 event4 event3 finished");
    EXPECT_FALSE(fs::exists(sim.root() / "[clips]" / "a.vlg"));
    EXPECT_TRUE(fs::exists(sim.root() / "[clips]" / "b.vlg"));
    EXPECT_TRUE(fs::exists(sim.root() / "[logos]" / "a.vlg"));

    // These run after the first delete, so the first row deletes a file already gone. The others
    // are a missing folder, a name that climbs into [logos], a wildcard, and a name with an
    // embedded second DELE.
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
        int error;
    } failures[] = {
        {L"[clips]", L"a.vlg", ax::KeyerJob::DeviceError}, // already gone
        {L"[none]", L"b.vlg", ax::KeyerJob::UnexpectedReply},
        {L"[clips]", L"../[logos]/a.vlg", ax::KeyerJob::DeviceError},
        {L"[clips]", L"*", ax::KeyerJob::DeviceError},
        {L"[clips]", L"b.vlg\r\nDELE b.vlg", ax::KeyerJob::DeviceError},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(ax::String(c.name).toString());
        std::unique_ptr<ax::KeyerJobDelete> bad(f.createDelete(c.folder, c.name, L""));
        EXPECT_EQ(run(bad.get()), 0);
        EXPECT_EQ(bad->getError(), c.error);
    }
    // After all the failures, the files that a wildcard, an escape or an injected command could
    // have reached must still exist.
    EXPECT_TRUE(fs::exists(sim.root() / "[clips]" / "b.vlg"));
    EXPECT_TRUE(fs::exists(sim.root() / "[logos]" / "a.vlg"));
}

TEST(KeyerJobDelete, ShareDeviceDeletesInsideTheShareOnly)
{
    testsupport::TempDir share;
    testsupport::TempDir other;
    put(share / "clips" / "a.vlg", "a");
    put(other / "keep.txt", "k");
    ax::KeyerJobFactory f(net::Ftp::LoginInfo(), L"", 9, 0);
    std::unique_ptr<ax::KeyerJobDelete> job(f.createDelete(L"clips", L"a.vlg", wide(share.path())));
    EXPECT_EQ(job->process(), 1);
    EXPECT_FALSE(fs::exists(share / "clips" / "a.vlg"));

    std::unique_ptr<ax::KeyerJobDelete> escape(
        f.createDelete(wide(fs::relative(other.path(), share.path())), L"keep.txt", wide(share.path())));
    EXPECT_EQ(escape->process(), 0);
    EXPECT_TRUE(fs::exists(other / "keep.txt"));

    // The link sits inside the share but points outside it, so a check made only on the folder
    // name would let the delete through; the file must survive.
    fs::create_directory_symlink(other.path(), share / "link");
    std::unique_ptr<ax::KeyerJobDelete> viaLink(f.createDelete(L"link", L"keep.txt", wide(share.path())));
    EXPECT_EQ(viaLink->process(), 0);
    EXPECT_TRUE(fs::exists(other / "keep.txt"));

    // Deleting the same file twice fails the second time with a device error.
    std::unique_ptr<ax::KeyerJobDelete> gone(f.createDelete(L"clips", L"a.vlg", wide(share.path())));
    EXPECT_EQ(gone->process(), 0);
    EXPECT_EQ(gone->getError(), ax::KeyerJob::DeviceError);
}

TEST(KeyerJobDownload, ACommandLineDeviceCannotChangeFoldersSoNothingIsTransferred)
{
    testsupport::KeyerSim sim;
    put(sim.root() / "[clips]" / "news.vlg", "n");
    testsupport::TempDir local;
    // This factory uses the telnet login and connection kind 1 against the same simulator.
    ax::KeyerJobFactory f(keyertest::telnetLogin(sim), L"", 2, 1);
    std::unique_ptr<ax::KeyerJobDownload> download(
        f.createDownload(L"[clips]", L"news.vlg", L"", wide(local / "n"), L""));
    EXPECT_EQ(run(download.get()), 0);
    // Both jobs fail with `NoConnection` before any file moves, and the keyer copy stays in place.
    EXPECT_EQ(download->getError(), ax::KeyerJob::NoConnection);
    EXPECT_FALSE(fs::exists(local / "n"));
    std::unique_ptr<ax::KeyerJobDelete> del(f.createDelete(L"[clips]", L"news.vlg", L""));
    EXPECT_EQ(run(del.get()), 0);
    EXPECT_EQ(del->getError(), ax::KeyerJob::NoConnection);
    EXPECT_TRUE(fs::exists(sim.root() / "[clips]" / "news.vlg"));
}
