// The upload job by its three roads: FTP, the command line in 512-byte blocks, and the copy
// onto the share a NAS is mounted on.

#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJobUpload.h"
#include "platform/CopyFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Seeding mt19937 makes the contents repeatable from run to run; only the low byte of each draw is
// kept.
std::string randomBytes(size_t n, unsigned seed = 7)
{
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(gen() & 0xff);
    return out;
}

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string, so a
// comparison with data fails.
std::string fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Checks the Part order of a successful upload: begin, running, status changes with the
// "Uploading media..." step first and then growing byte counts, succeeded, finished.
// The share copy learns the total from its first progress call, so its first event has none.
void expectProgress(const keyertest::EventLog& log, std::uint64_t size, bool totalFromStart = true)
{
    // The fixed Part order: begin, running, status changes, succeeded, finished.
    EXPECT_EQ(log.order(), "begin event1 event4 event3 finished");
    ASSERT_GE(log.progress.size(), 2u);
    EXPECT_EQ(log.progress.front().text, L"Uploading media...");
    EXPECT_EQ(log.progress.front().done, 0u);
    // The byte count must never go backwards. The total is checked on every event, except the
    // first one when totalFromStart is false.
    std::uint64_t last = 0;
    for (size_t i = 0; i < log.progress.size(); ++i) {
        const auto& p = log.progress[i];
        EXPECT_GE(p.done, last);
        last = p.done;
        if (i > 0 || totalFromStart) {
            EXPECT_EQ(p.total, size);
        }
    }
    // The last event must report the full size and a positive rate.
    EXPECT_EQ(last, size);
    EXPECT_GT(log.progress.back().rate, 0);
}

// Aborts its job as soon as the first bytes have moved.
class AbortOnFirstBytes : public keyertest::EventLog {
public:
    // The base class logs first, so the event that triggers the abort is still recorded. The
    // aborted flag keeps abort to one call even when later StatusChanged events arrive.
    void onKeyerJobEvent(ax::KeyerJob* job, int event) override
    {
        keyertest::EventLog::onKeyerJobEvent(job, event);
        if (event == ax::KeyerJobListener::StatusChanged && job->getStatus().getDone() > 0 && !aborted) {
            aborted = true;
            job->abort();
        }
    }
    bool aborted = false;
};

} // namespace

TEST(KeyerJobUpload, FtpUploadOfAFileThroughABatchReportsProgressInOrder)
{
    testsupport::KeyerSim sim(keyertest::deviceOptions(2));
    fs::create_directories(sim.root() / "[CLIPS]");
    testsupport::TempDir local;
    const std::string data = randomBytes(300000);
    const fs::path file = local.write("clip.vlg", data);
    const net::Ftp::LoginInfo login = keyertest::ftpLogin(sim);
    // Allocated with new and handed to the batch. The raw pointer stays in use for attaching the
    // listener and reading the status after the batch has run.
    auto* job = new ax::KeyerJobUpload(ax::KeyerJob::KindFtp, login, ax::String(file.string()), L"[CLIPS]",
                                       L"clip.vlg");
    ax::KeyerJobBatch batch(L"Batch", login);
    batch.addJob(job);
    keyertest::EventLog log;
    job->addListener(&log);
    // The batch is what gets scheduled; the listener sits on the job inside it, so the expected
    // order is the job's own.
    keyertest::runOnScheduler(&batch);
    ASSERT_EQ(batch.lastResult(), 1) << ax::toUtf8(job->getStatus().getStatusText());
    EXPECT_EQ(fileBytes(sim.root() / "[CLIPS]" / "clip.vlg"), data);
    expectProgress(log, data.size());
    EXPECT_EQ(job->getStatus().getItemName(), L"clip.vlg");
    // The journal must show the folder change, an ALLO of exactly 300000 bytes, and the STOR of
    // the file name.
    const auto lines = sim.journal();
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("ftp: CWD [CLIPS]"));
    EXPECT_TRUE(has("ftp: ALLO 300000"));
    EXPECT_TRUE(has("ftp: STOR clip.vlg"));
}

TEST(KeyerJobUpload, StreamUploadWithoutFolderTakesTheFirstFolderButBoot)
{
    testsupport::KeyerSim sim(keyertest::deviceOptions(2));
    fs::create_directories(sim.root() / "[BOOT]");
    fs::create_directories(sim.root() / "[LOGOS]");
    fs::create_directories(sim.root() / "[NEWS]");
    const std::string data = randomBytes(70000, 3);
    // This constructor takes a stream and its size in place of a file path. The empty folder makes
    // the job choose for itself: with "[BOOT]", "[LOGOS]" and "[NEWS]" present, the file is
    // expected in "[LOGOS]".
    ax::KeyerJobUpload job(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim), new std::istringstream(data),
                           data.size(), L"", L"logo.zlf");
    keyertest::EventLog log;
    job.addListener(&log);
    ASSERT_EQ(job.runJob(), 1) << ax::toUtf8(job.getStatus().getStatusText());
    EXPECT_EQ(fileBytes(sim.root() / "[LOGOS]" / "logo.zlf"), data);

    // A device that holds only its boot folder has nowhere to put the file.
    testsupport::KeyerSim bootOnly(keyertest::deviceOptions(2));
    fs::create_directories(bootOnly.root() / "[boot]");
    ax::KeyerJobUpload nowhere(ax::KeyerJob::KindFtp, keyertest::ftpLogin(bootOnly), new std::istringstream(data),
                               data.size(), L"", L"logo.zlf");
    // With only the boot folder, the job returns 0 but sets no error code, just like stage 1 of an
    // upgrade that has no folder.
    EXPECT_EQ(nowhere.runJob(), 0);
    EXPECT_EQ(nowhere.getError(), 0);
}

TEST(KeyerJobUpload, AStoreRefusedBeforeAnyDataKeepsTheDevicesFile)
{
    testsupport::KeyerSim::Options o = keyertest::deviceOptions(2);
    // "--refuse-store" makes the device answer the store with 550 before any data is sent. The job
    // reports -96 with that reply as its text, sends no DELE, and leaves the existing file
    // untouched.
    o.arguments.insert(o.arguments.end(), {"--refuse-store", "Media in use"});
    testsupport::KeyerSim sim(o);
    const fs::path existing = sim.root() / "[CLIPS]" / "clip.vlg";
    fs::create_directories(existing.parent_path());
    std::ofstream(existing, std::ios::binary) << "the good copy";
    testsupport::TempDir local;
    const fs::path file = local.write("clip.vlg", randomBytes(5000));
    ax::KeyerJobUpload job(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim), ax::String(file.string()), L"[CLIPS]",
                           L"clip.vlg");
    EXPECT_EQ(job.runJob(), 0);
    EXPECT_EQ(job.getError(), -96);
    EXPECT_EQ(job.getStatus().getStatusText(), L"550 Media in use");
    EXPECT_FALSE(job.isRemoteDeleted());
    EXPECT_EQ(fileBytes(existing), "the good copy");
    EXPECT_TRUE(keyertest::journalLines(sim, "ftp: DELE").empty());
}

TEST(KeyerJobUpload, AbortDuringTheTransferDeletesThePartialFile)
{
    // A 16 MiB file (16 << 20 bytes) is large enough that the abort lands during the transfer. The
    // result is error -100 and a remote delete of the partial file.
    testsupport::KeyerSim sim(keyertest::deviceOptions(6));
    testsupport::TempDir local;
    const fs::path file = local.write("big.vlg", randomBytes(16 << 20));
    ax::KeyerJobUpload job(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim), ax::String(file.string()), L".",
                           L"big.vlg");
    AbortOnFirstBytes log;
    job.addListener(&log);
    keyertest::runOnScheduler(&job);
    EXPECT_TRUE(log.aborted);
    EXPECT_EQ(job.lastResult(), 0);
    EXPECT_EQ(job.getError(), -100);
    EXPECT_TRUE(job.isRemoteDeleted());
    EXPECT_FALSE(fs::exists(sim.root() / "big.vlg"));
}

TEST(KeyerJobUpload, LocalFileAndDeviceFaultsGiveTheirCodes)
{
    testsupport::TempDir local;
    const fs::path file = local.write("clip.vlg", randomBytes(200000));
    {
        testsupport::KeyerSim sim(keyertest::deviceOptions(2));
        // The ternary treats kind 0 as FTP and anything else as the command line. Either way, a
        // missing local file gives -95 with a total of 0.
        for (int kind : {ax::KeyerJob::KindFtp, ax::KeyerJob::KindTelnet}) {
            SCOPED_TRACE(kind);
            net::Ftp::LoginInfo login = kind == 0 ? keyertest::ftpLogin(sim) : keyertest::telnetLogin(sim);
            ax::KeyerJobUpload job(kind, login, ax::String((local / "missing.vlg").string()), L"x", L"m.vlg");
            EXPECT_EQ(job.runJob(), 0);
            EXPECT_EQ(job.getError(), -95);
            EXPECT_EQ(job.getStatus().getTotal(), 0u);
        }
        // A name that would end the command line is not sent at all.
        ax::KeyerJobUpload bad(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim), ax::String(file.string()), L"",
                               L"clip.vlg\r\nDELE other.vlg");
        EXPECT_EQ(bad.runJob(), 0);
        EXPECT_EQ(bad.getError(), -96);
        EXPECT_TRUE(keyertest::journalLines(sim, "ftp: DELE").empty());
        EXPECT_TRUE(keyertest::journalLines(sim, "ftp: STOR").empty());
    }
}

namespace {

// Each case gives the fault strings for the simulator, a dropAfter value (-1 in every case but the
// mid-transfer drop at 50000), and the error code expected.
struct UploadFault {
    const char* name;
    std::vector<std::string> faults;
    long long dropAfter;
    int error;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const UploadFault& f, std::ostream* os)
{
    *os << f.name;
}

class KeyerJobUploadFault : public testing::TestWithParam<UploadFault> {};

} // namespace

TEST_P(KeyerJobUploadFault, EndsTheUploadWithItsCode)
{
    const UploadFault& f = GetParam();
    testsupport::TempDir local;
    const fs::path file = local.write("clip.vlg", randomBytes(200000));
    testsupport::KeyerSim::Options o = keyertest::deviceOptions(6);
    // Faults are set in the options before the simulator is built from them.
    o.faults = f.faults;
    o.dropAfter = f.dropAfter;
    testsupport::KeyerSim sim(o);
    ax::KeyerJobUpload job(ax::KeyerJob::KindFtp, keyertest::ftpLogin(sim), ax::String(file.string()), L".",
                           L"clip.vlg");
    EXPECT_EQ(job.runJob(), 0);
    EXPECT_EQ(job.getError(), f.error);
}

// Every case expects -99. The last argument names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(DroppedOrGarbled, KeyerJobUploadFault,
                         testing::Values(UploadFault{"DroppedDuringTransfer", {}, 50000, -99},
                                         UploadFault{"FolderChangeAnsweredWithGarbage", {"CWD=garbage"}, -1, -99},
                                         UploadFault{"ConnectionClosedAtAllocation", {"ALLO=close"}, -1, -99},
                                         UploadFault{"LoginRefused", {"PASS=garbage"}, -1, -99}),
                         [](const testing::TestParamInfo<UploadFault>& info) { return std::string(info.param.name); });

TEST(KeyerJobUpload, CommandLineUploadSendsBlocksAndReadsTheDevicesAnswer)
{
    testsupport::KeyerSim sim;
    fs::create_directories(sim.root() / "clips");
    testsupport::TempDir local;
    struct Size {
        size_t bytes;
    };
    // 1024 bytes: two full blocks, then an empty last block after which the answer is read.
    for (size_t size : {size_t(1024), size_t(1500), size_t(0)}) {
        SCOPED_TRACE(size);
        std::string data;
        // Printable bytes only, cycling through 90 values from the space character.
        for (size_t i = 0; i < size; ++i)
            data += static_cast<char>(' ' + i % 90);
        const fs::path file = local.write("c" + std::to_string(size) + ".vlg", data);
        const std::string name = file.filename().string();
        ax::KeyerJobUpload job(ax::KeyerJob::KindTelnet, keyertest::telnetLogin(sim), ax::String(file.string()),
                               L"clips", ax::String(name));
        // The channel shows up as "<2>" in front of the command in the journal.
        job.setChannel(L"2");
        keyertest::EventLog log;
        job.addListener(&log);
        ASSERT_EQ(job.runJob(), 1) << job.getError() << " " << ax::toUtf8(job.getStatus().getStatusText());
        EXPECT_EQ(fileBytes(sim.root() / "clips" / name), data);
        EXPECT_EQ(job.getStatus().getTotal(), size);
        EXPECT_EQ(log.order(), "begin event1 event4 event3 finished");
        auto lines = keyertest::journalLines(sim, "telnet: <2> site upload " + name);
        ASSERT_EQ(lines.size(), 1u);
        // The command line carries the name, the folder and the byte count, in that order.
        EXPECT_EQ(lines[0], "telnet: <2> site upload " + name + " clips " + std::to_string(size));
    }
    // The device's "- FAIL:" text becomes the status text.
    const fs::path file = local.write("f.vlg", "abc");
    ax::KeyerJobUpload job(ax::KeyerJob::KindTelnet, keyertest::telnetLogin(sim), ax::String(file.string()),
                           L"nosuch", L"f.vlg");
    EXPECT_EQ(job.runJob(), 0);
    EXPECT_EQ(job.getError(), -96);
    // The text after the device's "- FAIL:" is taken as is, leading blank included.
    EXPECT_EQ(job.getStatus().getStatusText(), L" no such folder nosuch");
}

TEST(KeyerJobUpload, CommandLineUploadCarriesEveryByteValue)
{
    testsupport::KeyerSim sim;
    fs::create_directories(sim.root() / "clips");
    testsupport::TempDir local;
    std::string data;
    // All 256 byte values, four times over, in 1024 bytes, or two full blocks.
    for (int i = 0; i < 1024; ++i)
        data += static_cast<char>(i & 0xff);
    const fs::path file = local.write("bin.vlg", data);
    ax::KeyerJobUpload job(ax::KeyerJob::KindTelnet, keyertest::telnetLogin(sim), ax::String(file.string()), L"clips",
                           L"bin.vlg");
    ASSERT_EQ(job.runJob(), 1) << job.getError() << " " << ax::toUtf8(job.getStatus().getStatusText());
    EXPECT_EQ(fileBytes(sim.root() / "clips" / "bin.vlg"), data);
}

TEST(KeyerJobUpload, NasUploadCopiesOntoTheMountedShareWithProgress)
{
    testsupport::TempDir share;
    testsupport::TempDir local;
    fs::create_directories(share / "clips");
    const std::string data = randomBytes(3 << 20);
    const fs::path file = local.write("clip.vlg", data);
    // KindNone with an empty login, device type 9 and a share root send the job down the
    // share-copy road. The file is 3 MiB (3 << 20 bytes).
    ax::KeyerJobUpload job(ax::KeyerJob::KindNone, net::Ftp::LoginInfo(), ax::String(file.string()), L"clips",
                           L"clip.vlg");
    job.setDeviceType(9);
    job.setShareRoot(ax::String(share.path().string()));
    keyertest::EventLog log;
    job.addListener(&log);
    ASSERT_EQ(job.runJob(), 1) << ax::toUtf8(job.getStatus().getStatusText());
    EXPECT_EQ(fileBytes(share / "clips" / "clip.vlg"), data);
    expectProgress(log, data.size(), false);

    struct Refused {
        const char* what;
        std::string root, folder, name;
        const char* text;
    };
    // Every refusal must fail with -96, and its status text must start with the given prefix: find
    // must return 0, not just a match somewhere in the text.
    const Refused refused[] = {
        {"folder going up", share.path().string(), "../..", "x.vlg", "Destination outside the share"},
        {"absolute folder", share.path().string(), "/etc", "x.vlg", "Destination outside the share"},
        {"name with a folder", share.path().string(), "clips", "../x.vlg", "Destination outside the share"},
        {"name of the folder itself", share.path().string(), "clips", ".", "Destination outside the share"},
        {"control character in the name", share.path().string(), "clips", "x\n.vlg", "Destination outside the share"},
        {"control character in the folder", share.path().string(), "cl\tips", "x.vlg", "Destination outside the share"},
        {"network name", "\\\\server\\media", "clips", "x.vlg", "The share root must be"},
        {"missing folder", share.path().string(), "nosuch", "x.vlg", "Unable to Upload File (Error:"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        ax::KeyerJobUpload bad(ax::KeyerJob::KindNone, net::Ftp::LoginInfo(), ax::String(file.string()),
                               ax::String(r.folder), ax::String(r.name));
        bad.setDeviceType(9);
        bad.setShareRoot(ax::String(r.root));
        EXPECT_EQ(bad.runJob(), 0);
        EXPECT_EQ(bad.getError(), -96);
        EXPECT_EQ(bad.getStatus().getStatusText().find(ax::String(r.text)), 0u)
            << ax::toUtf8(bad.getStatus().getStatusText());
    }
    // Checks that none of the escaping names left an x.vlg in the folder above the share.
    EXPECT_FALSE(fs::exists(share.path().parent_path() / "x.vlg"));
}

namespace {

// Opens the share copy's progress routine to a test: no test copies a file of 4 GiB and
// more to watch it.
struct ShareCopyProbe : ax::KeyerJobUpload {
    using ax::KeyerJobUpload::KeyerJobUpload;
    using ax::KeyerJob::shareCopyProgress;
};

} // namespace

TEST(KeyerJobUpload, ShareCopyProgressKeepsATotalBeyondFourGigabytes)
{
    // "big.vlg" is never opened; the progress routine is called directly, with the job passed as
    // its last argument.
    ShareCopyProbe job(ax::KeyerJob::KindNone, net::Ftp::LoginInfo(), L"big.vlg", L"clips", L"big.vlg");
    // 5 << 30 = 5368709120, plus 7 gives 5368709127, above the 4294967296 that 32 bits can hold;
    // half is 2684354563.
    const std::uint64_t total = (5ull << 30) + 7;
    const std::uint64_t half = total / 2;
    // Must answer ProgressContinue and keep both the total and the done count at full 64-bit
    // width.
    EXPECT_EQ(ShareCopyProbe::shareCopyProgress(total, half, total, half, 1, 0, &job), platform::ProgressContinue);
    EXPECT_EQ(job.getStatus().getTotal(), total);
    EXPECT_EQ(job.getStatus().getDone(), half);
    ShareCopyProbe::shareCopyProgress(total, total, total, total, 1, 0, &job);
    EXPECT_EQ(job.getStatus().getDone(), total);
}
