// The catalogue job against the simulated keyer: one device per listing format, read by a
// batch on the scheduler, folder by folder.

#include "IndexFileWriter.h"
#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJobCatalog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders, then writes in binary mode so the index images keep every
// byte as built.
void put(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Lists a folder as name=size pairs joined by single spaces, in the folder's own iteration order,
// so a whole folder compares as one string; an empty folder gives an empty string.
std::string mediaOf(ax::KeyerJobCatalog& job, const ax::String& key)
{
    std::string out;
    for (const auto& m : job.getFolder(key))
        out += (out.empty() ? "" : " ") + ax::toUtf8(m.first) + "=" + std::to_string(m.second.getSize());
    return out;
}

// Joins the folder keys with single spaces, in the order getFolders iterates them.
std::string foldersOf(ax::KeyerJobCatalog& job)
{
    std::string out;
    for (const auto& f : job.getFolders())
        out += (out.empty() ? "" : " ") + ax::toUtf8(f.first);
    return out;
}

// Move number 1, expected back as move2.dv1 with size 0.
const keyertest::Move wipe{1, "Wipe", "Wipe right", 16, 8, 160, 160, 2, 50, 0, 0, 0, 0, 0, 0};

// One device per listing format: deviceType selects both the simulator's options and the job's
// device type, fill lays out its files, and folders is the expected foldersOf string.
struct DeviceCase {
    int deviceType;
    // Builds the device's files under its root.
    void (*fill)(const fs::path& root);
    const char* folders;
    // "key: media" per folder, checked in turn.
    std::vector<std::pair<const char*, const char*>> media;
    // CWD lines the device must have seen, in order.
    std::vector<const char*> visits;
};

// Files at the root and in two bracketed folders; the root is checked under the key "", the
// folders under their bracket names.
void bracketDevice(const fs::path& root)
{
    put(root / "intro.vlg", "12345");
    put(root / "[CLIPS]" / "a.vlg", "abc");
    put(root / "[BOOT]" / "boot.bin", "b");
}

// Upper-case names, one nested folder and one empty folder; the empty folder must still appear as
// a key with no media.
void dirDevice(const fs::path& root)
{
    put(root / "OPEN.VLG", "1234");
    put(root / "NEWS" / "A.VLG", "aa");
    fs::create_directories(root / "EMPTY");
}

// Two levels of folders, the upper one holding no files; EPLF keys carry the full path, so they
// are expected as /news and /news/sub.
void eplfDevice(const fs::path& root)
{
    put(root / "logo.mov", "movie");
    put(root / "news" / "sub" / "deep.vlg", "dd");
}

// Only the bracketed folder is expected as a key; plain appears in neither the folder list nor the
// visits.
void fmxDevice(const fs::path& root)
{
    put(root / "[LOGOS]" / "x.zlf", "xx");
    put(root / "plain" / "y.zlf", "y");
    // Names keep only their last word on this device.
    put(root / "clip one.vlg", "c1");
}

void eknDevice(const fs::path& root)
{
    put(root / "dve" / "moves.all", keyertest::movesFile(1, {wipe}, true));
    put(root / "news" / "n.vlg", "nnn");
}

// Both index files: the logo slot with an empty base is named from its number, so slot 3 becomes
// logo4.zlf.
void dvxDevice(const fs::path& root)
{
    put(root / "dve" / "moves.all", keyertest::movesFile(1, {wipe}, false));
    put(root / "logos" / "logos.all", keyertest::logosFile(2, {{0, 0, 10, 20, "station", "Station", "Main"},
                                                               {3, 0, 0, 0, "", "Clock", ""}}));
}

// Names each parameter in test output by its device type, so failing cases are told apart.
void PrintTo(const DeviceCase& c, std::ostream* os)
{
    *os << "device type " << c.deviceType;
}

class KeyerJobCatalogDevice : public testing::TestWithParam<DeviceCase> {};

} // namespace

TEST_P(KeyerJobCatalogDevice, ABatchReadsTheDeviceFolderByFolder)
{
    const DeviceCase& c = GetParam();
    testsupport::KeyerSim sim(keyertest::deviceOptions(c.deviceType));
    c.fill(sim.root());
    const net::Ftp::LoginInfo login = keyertest::ftpLogin(sim);
    // The members come first: the first job of a device fixes its connection as FTP.
    auto* job = new ax::KeyerJobCatalog(ax::KeyerJob::KindFtp, L"Read Directory", login);
    job->setDeviceType(c.deviceType);
    // The listener is attached before the batch runs, so the begin event is logged too.
    ax::KeyerJobBatch batch(L"Batch", login);
    batch.addJob(job);
    keyertest::EventLog log;
    job->addListener(&log);
    keyertest::runOnScheduler(&batch);

    ASSERT_EQ(batch.lastResult(), 1) << ax::toUtf8(job->getStatus().getStatusText());
    EXPECT_EQ(job->getError(), 0);
    EXPECT_EQ(foldersOf(*job), c.folders);
    for (const auto& m : c.media) {
        SCOPED_TRACE(m.first);
        EXPECT_EQ(mediaOf(*job, ax::String(m.first)), m.second);
    }
    std::vector<std::string> cwd = keyertest::journalLines(sim, "ftp: CWD");
    // Searches for each expected visit from where the previous one matched, so the visits must
    // occur in this order, with other CWD lines allowed between them.
    size_t at = 0;
    for (const char* v : c.visits) {
        while (at < cwd.size() && cwd[at] != std::string("ftp: CWD ") + v)
            ++at;
        EXPECT_LT(at, cwd.size()) << "no visit of " << v << " in order";
    }
    // The first 19 characters hold exactly begin event1 event4; only those three and the final
    // finished are fixed, later events are not compared.
    EXPECT_EQ(log.order().substr(0, 19), "begin event1 event4");
    EXPECT_EQ(log.events.back(), "finished");
}

// Each device type appears once, so the generated names Type2 to Type12 stay unique; type 12
// reuses the bracket layout and checks only [CLIPS], type 10 lists each .mov twice, the second
// with a __mov_template suffix and the same size, and the fmx case expects clip one.vlg as
// one.vlg.
INSTANTIATE_TEST_SUITE_P(
    EveryListingFormat, KeyerJobCatalogDevice,
    testing::Values(
        DeviceCase{2, bracketDevice, "[BOOT] [CLIPS]",
                   {{"", "intro.vlg=5"}, {"[CLIPS]", "a.vlg=3"}, {"[BOOT]", "boot.bin=1"}},
                   {"[BOOT]", "[CLIPS]"}},
        DeviceCase{12, bracketDevice, "[BOOT] [CLIPS]", {{"[CLIPS]", "a.vlg=3"}}, {"[BOOT]", "[CLIPS]"}},
        // An empty folder answers "550 No files found.": read as empty, not as a failure.
        DeviceCase{4, dirDevice, "/ EMPTY NEWS", {{"/", "OPEN.VLG=4"}, {"NEWS", "A.VLG=2"}, {"EMPTY", ""}},
                   {"EMPTY", "NEWS"}},
        DeviceCase{5, eplfDevice, "/ /news /news/sub", {{"/", "logo.mov=5"}, {"/news/sub", "deep.vlg=2"}},
                   {"'/news'", "'/news/sub'"}},
        DeviceCase{10, eplfDevice, "/ /news /news/sub", {{"/", "logo.mov=5 logo.mov.__mov_template=5"}},
                   {"'/news'"}},
        DeviceCase{6, fmxDevice, "[LOGOS]", {{"", "one.vlg=2"}, {"[LOGOS]", "x.zlf=2"}}, {"[LOGOS]"}},
        // The move index is read from "dve", which the tree read then leaves alone.
        DeviceCase{11, eknDevice, "dve news", {{"dve", "move2.dv1=0"}, {"news", "n.vlg=3"}}, {"dve", "news"}},
        DeviceCase{7, dvxDevice, "dve logos", {{"dve", "move2.dv1=0"}, {"logos", "logo4.zlf=0 station.zlf=0"}},
                   {"dve", "logos"}}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return "Type" + std::to_string(info.param.deviceType); });

TEST(KeyerJobCatalog, EknReadsItsMovesWithTheVideoStandardsInterlace)
{
    for (const char* standard : {"1080i50", "720p50"}) {
        SCOPED_TRACE(standard);
        testsupport::KeyerSim::Options o = keyertest::deviceOptions(11);
        o.arguments.insert(o.arguments.end(), {"--video-standard", standard});
        testsupport::KeyerSim sim(o);
        eknDevice(sim.root());
        ax::KeyerJobCatalog job(ax::KeyerJob::KindFtp, L"Read Directory", keyertest::ftpLogin(sim));
        job.setDeviceType(11);
        ASSERT_EQ(job.runJob(), 1) << job.getError() << " " << ax::toUtf8(job.getStatus().getStatusText());
        // standard[4] is 'i' for 1080i50 and '5' for 720p50, so only the first expects the
        // interlaced height of 20.
        EXPECT_EQ(job.getFolder(L"dve").at(L"move2.dv1").getMoveInfo().startHeight,
                  standard[4] == 'i' ? 20 : 10);
        EXPECT_EQ(keyertest::journalLines(sim, "ftp: LIST").size(), 2u); // the root and "news", not "dve"
    }
}

// Both injected faults, a closed listing connection and a garbled CWD reply, end the run with
// result 0 and code -99.
TEST(KeyerJobCatalog, DeviceFaultsEndTheReadWithTheirCodeAndReply)
{
    struct Fault {
        const char* fault;
        int error;
    };
    const Fault faults[] = {
        {"LIST=close", -99},
        {"CWD=garbage", -99},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.fault);
        testsupport::KeyerSim::Options o = keyertest::deviceOptions(2);
        o.faults = {f.fault};
        testsupport::KeyerSim sim(o);
        bracketDevice(sim.root());
        ax::KeyerJobCatalog job(ax::KeyerJob::KindFtp, L"Read Directory", keyertest::ftpLogin(sim));
        job.setDeviceType(2);
        EXPECT_EQ(job.runJob(), 0);
        EXPECT_EQ(job.getError(), f.error);
    }
}

TEST(KeyerJobCatalog, ALoopingDeviceTreeIsReadOnceAndADeepOneStops)
{
    // A device that lists every folder inside itself: each folder is visited once.
    testsupport::KeyerSim sim(keyertest::deviceOptions(6));
    put(sim.root() / "[A]" / "a.vlg", "a");
    // The link makes [A] contain itself, so following every listed folder would never end; a
    // single CWD into [A] shows it is entered once.
    fs::create_directory_symlink(sim.root() / "[A]", sim.root() / "[A]" / "[A]");
    ax::KeyerJobCatalog job(ax::KeyerJob::KindFtp, L"Read Directory", keyertest::ftpLogin(sim));
    job.setDeviceType(6);
    ASSERT_EQ(job.runJob(), 1);
    EXPECT_EQ(keyertest::journalLines(sim, "ftp: CWD [A]").size(), 1u);

    // EPLF keys grow with every level: a device with ever deeper folders is cut off.
    testsupport::KeyerSim deep(keyertest::deviceOptions(5));
    fs::path p = deep.root();
    // MaxFolderDepth + 2 nested levels pass the limit, so the read fails with -97 and a status
    // text naming the depth.
    for (int i = 0; i < ax::KeyerJobCatalog::MaxFolderDepth + 2; ++i)
        p /= "d";
    fs::create_directories(p);
    ax::KeyerJobCatalog deepJob(ax::KeyerJob::KindFtp, L"Read Directory", keyertest::ftpLogin(deep));
    deepJob.setDeviceType(5);
    EXPECT_EQ(deepJob.runJob(), 0);
    EXPECT_EQ(deepJob.getError(), -97);
    EXPECT_NE(deepJob.getStatus().getStatusText().find(L"deeper than"), ax::String::npos);
}

TEST(KeyerJobCatalog, NasSynchronisationListsTheShareFoldersAndStaysInside)
{
    testsupport::TempDir share;
    testsupport::TempDir outside;
    put(share / "root.vlg", "r");
    put(share / "a" / "b" / "deep.vlg", "deep");
    fs::create_directories(share / "empty");
    put(outside / "secret.txt", "s");
    // The link leads outside the share and must not be listed; empty and a hold no files
    // themselves, so only the root and a/b remain as keys.
    fs::create_directory_symlink(outside.path(), share / "link");
    ax::KeyerJobCatalog job(ax::KeyerJob::KindNone, L"Read Directory", net::Ftp::LoginInfo());
    job.setDeviceType(9);
    job.setRootFolder(ax::String(share.path().string()));
    ASSERT_EQ(job.runJob(), 1);
    EXPECT_EQ(job.getFolders().size(), 2u);
    EXPECT_EQ(job.getFolders().count(L""), 1u);
    EXPECT_EQ(job.getFolders().count(L"a/b"), 1u);
    EXPECT_EQ(mediaOf(job, L""), "root.vlg=1");
    EXPECT_EQ(mediaOf(job, L"a/b"), "deep.vlg=4");

    ax::KeyerJobCatalog missing(ax::KeyerJob::KindNone, L"Read Directory", net::Ftp::LoginInfo());
    missing.setDeviceType(9);
    missing.setRootFolder(ax::String((share / "nowhere").string()));
    EXPECT_EQ(missing.runJob(), 0);
    EXPECT_EQ(missing.getError(), -99);

    ax::KeyerJobCatalog network(ax::KeyerJob::KindNone, L"Read Directory", net::Ftp::LoginInfo());
    network.setDeviceType(9);
    // A network-path root is refused like a missing one, both with -99.
    network.setRootFolder(L"\\\\nas\\media\\");
    EXPECT_EQ(network.runJob(), 0);
    EXPECT_EQ(network.getError(), -99);
}

TEST(KeyerJobCatalog, AnEmptyDirDeviceAndAnUnknownDeviceTypeReadAsEmpty)
{
    // The whole device answers "550 No files found.": an empty root, not a failure.
    testsupport::KeyerSim sim(keyertest::deviceOptions(4));
    ax::KeyerJobCatalog job(ax::KeyerJob::KindFtp, L"Read Directory", keyertest::ftpLogin(sim));
    job.setDeviceType(4);
    ASSERT_EQ(job.runJob(), 1) << ax::toUtf8(job.getStatus().getStatusText());
    EXPECT_EQ(foldersOf(job), "/");
    EXPECT_TRUE(job.getFolder(L"/").empty());

    // A device type without a listing format lists nothing and sends no LIST.
    ax::KeyerJobCatalog unknown(ax::KeyerJob::KindFtp, L"Read Directory", keyertest::ftpLogin(sim));
    unknown.setDeviceType(8);
    // LIST lines already journalled by the first job are counted first, so equal counts after the
    // run show the unknown type sent none.
    const size_t lists = keyertest::journalLines(sim, "ftp: LIST").size();
    EXPECT_EQ(unknown.runJob(), 1);
    EXPECT_TRUE(unknown.getFolders().empty());
    EXPECT_EQ(keyertest::journalLines(sim, "ftp: LIST").size(), lists);
}
