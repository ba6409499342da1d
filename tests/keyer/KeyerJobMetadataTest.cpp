// The metadata job: reply parsing by table, and whole runs against the simulated keyer.

#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJobFactory.h"
#include "keyer/comms/KeyerJobMetadata.h"
#include "keyer/comms/KeyerJobSimpleControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using Meta = ax::KeyerJobMetadata;

namespace {

// A job that only parses: no connection is registered for it.
std::unique_ptr<Meta> parser(int deviceType, int port = 1)
{
    // Kind none means the job looks up no connection. The login only names an address, and the
    // sources test changes its port to stand for a second device.
    auto job = std::make_unique<Meta>(ax::KeyerJob::KindNone, L"Metadata",
                                      net::Ftp::LoginInfo(net::SocketAddress(L"127.0.0.1", port), L"u", L"p"), 26);
    job->setDeviceType(deviceType);
    return job;
}

// Reads one media's state through getFolder and at; getFolder throws on a folder key that was
// never added.
const ax::KeyerMediaState& stateOf(Meta& job, const wchar_t* folder, const wchar_t* name)
{
    return job.getFolder(folder).at(name).getMediaState();
}

// Joins the lines with CRLF and leaves no trailing break, as a multi-line reply arrives: {"200-x",
// "200 end"} gives "200-x\r\n200 end".
ax::String lines(std::initializer_list<const wchar_t*> l)
{
    ax::String out;
    for (const wchar_t* s : l)
        out += ax::String(out.empty() ? L"" : L"\r\n") + s;
    return out;
}

} // namespace

// The table rejects a line whose x is not a number, whose state is not hex, whose block count is
// negative, that has eleven fields, whose path lacks a bracketed folder, or whose folder was never
// added. Any rejected line leaves a.vlg absent with x, state word and blocks at zero. Runs of
// spaces and a "?" title still parse.
TEST(KeyerJobMetadata, FullMediaListLinesByTable)
{
    const struct {
        const wchar_t* line;
        bool present;
        int x;
        unsigned int word;
        unsigned int blocks;
    } cases[] = {
        {L"10 20 1 2 3 4 Title 0 0 a 7 [logos]a.vlg", true, 10, 0xa, 7},
        {L"  10   20 1 2 3 4 ? 0 0 2 7   [logos]a.vlg", true, 10, 0x2, 7},
        {L"x 20 1 2 3 4 Title 0 0 a 7 [logos]a.vlg", false, 0, 0, 0},  // x is no number
        {L"10 20 1 2 3 4 Title 0 0 zz 7 [logos]a.vlg", false, 0, 0, 0}, // state is no hex
        {L"10 20 1 2 3 4 Title 0 0 a -7 [logos]a.vlg", false, 0, 0, 0},
        {L"10 20 1 2 3 Title 0 0 a 7 [logos]a.vlg", false, 0, 0, 0},    // eleven fields
        {L"10 20 1 2 3 4 Title 0 0 a 7 logos/a.vlg", false, 0, 0, 0},    // no path part
        {L"10 20 1 2 3 4 Title 0 0 a 7 [other]a.vlg", false, 0, 0, 0},   // unknown folder
    };
    // A fresh job for each row keeps a rejected line from showing state that an earlier row set.
    for (const auto& c : cases) {
        SCOPED_TRACE(ax::String(c.line).toString());
        auto job = parser(2);
        job->addMedia(L"[logos]", L"a.vlg");
        // The 200- header and the 200 end trailer wrap the single body line, as in the device's
        // multi-line reply.
        job->parseMediaListReply(lines({L"200-media list", c.line, L"200 end"}), Meta::ModeFull);
        const ax::KeyerMediaState& s = stateOf(*job, L"[logos]", L"a.vlg");
        EXPECT_EQ(s.isPresent(), c.present);
        EXPECT_EQ(s.getX(), c.x);
        EXPECT_EQ(s.getStateWord(), c.word);
        EXPECT_EQ(s.getBlocks(), c.blocks);
        // The other numeric fields are checked only for accepted lines. Both accepted rows share y
        // 20 and fields 1 to 4.
        if (c.present) {
            EXPECT_EQ(s.getY(), 20);
            EXPECT_EQ(s.getField2(), 1);
            EXPECT_EQ(s.getField3(), 2);
            EXPECT_EQ(s.getField4(), 3);
            EXPECT_EQ(s.getField5(), 4);
        }
    }
}

TEST(KeyerJobMetadata, ABrokenLineEndsTheListButKeepsWhatCameBefore)
{
    auto job = parser(2);
    job->addMedia(L"[logos]", L"a.vlg");
    job->addMedia(L"[logos]", L"b.vlg");
    job->addMedia(L"[logos]", L"c.vlg");
    // In ModeAll each line has four fields. b's line is one short, so parsing stops there and c's
    // well-formed line after it is never applied, while a keeps its 3 blocks.
    job->parseMediaListReply(lines({L"200-media list", L"A 2 3 [logos]a.vlg", L"A 2 [logos]b.vlg",
                                    L"A 4 3 [logos]c.vlg", L"200 end"}),
                             Meta::ModeAll);
    EXPECT_TRUE(stateOf(*job, L"[logos]", L"a.vlg").isPresent());
    EXPECT_EQ(stateOf(*job, L"[logos]", L"a.vlg").getBlocks(), 3u);
    EXPECT_FALSE(stateOf(*job, L"[logos]", L"b.vlg").isPresent());
    EXPECT_FALSE(stateOf(*job, L"[logos]", L"c.vlg").isPresent());

    // Header and trailer alone update nothing.
    auto empty = parser(2);
    empty->addMedia(L"[logos]", L"a.vlg");
    empty->parseMediaListReply(lines({L"200-media list", L"200 end"}), Meta::ModeAll);
    EXPECT_FALSE(stateOf(*empty, L"[logos]", L"a.vlg").isPresent());
}

TEST(KeyerJobMetadata, PlayListAndSlashPathsAndTheMovTemplate)
{
    auto job = parser(10);
    job->addMedia(L"/clips", L"clip.mov.__mov_template");
    job->addMedia(L"/clips", L"b.vlg");
    job->addMedia(L"/clips", L"c.vlg");
    // In ModePlay a line is a state and a slash path: IN gives 0x8, CUED gives 0x4, and a leading
    // x takes the next word as hex, so 1c gives 0x1c. The reply names clip.mov, yet its state
    // lands on the entry added as clip.mov.__mov_template.
    job->parseMediaListReply(lines({L"200-list", L"IN /clips/clip.mov", L"x 1c /clips/b.vlg", L"CUED /clips/c.vlg",
                                    L"200 end"}),
                             Meta::ModePlay);
    EXPECT_EQ(stateOf(*job, L"/clips", L"clip.mov.__mov_template").getStateWord(), 0x8u);
    EXPECT_EQ(stateOf(*job, L"/clips", L"b.vlg").getStateWord(), 0x1cu);
    EXPECT_EQ(stateOf(*job, L"/clips", L"c.vlg").getStateWord(), 0x4u);

    // Type 11 folder keys start after the first slash.
    auto ekn = parser(11);
    ekn->addMedia(L"clips", L"d.vlg");
    // On this device type the third ModeAll field, 9, becomes the block count of the clips entry.
    ekn->parseMediaListReply(lines({L"200-list", L"A 2 9 /clips/d.vlg", L"200 end"}), Meta::ModeAll);
    EXPECT_EQ(stateOf(*ekn, L"clips", L"d.vlg").getBlocks(), 9u);
}

// An accepted reply has eight fields with three non-negative numbers. A bad or negative number
// makes parseCacheReply return false. A short or empty reply returns true but leaves the cache
// info invalid.
TEST(KeyerJobMetadata, CacheRepliesByTable)
{
    const struct {
        const wchar_t* reply;
        bool usable;
        bool valid;
    } cases[] = {
        {L"200 Free: 100 Unlocked: 50 Total: 400 blocks", true, true},
        {L"200 Free: 100 Unlocked: 50 Total: 400", true, false}, // seven fields: unchanged
        {L"200 Free: lots Unlocked: 50 Total: 400 blocks", false, false},
        {L"200 Free: -1 Unlocked: 50 Total: 400 blocks", false, false},
        {L"", true, false},
    };
    // Each row starts from a new job, so isValid reflects only that row's reply.
    for (const auto& c : cases) {
        SCOPED_TRACE(ax::String(c.reply).toString());
        auto job = parser(2);
        EXPECT_EQ(job->parseCacheReply(c.reply), c.usable);
        EXPECT_EQ(job->getCacheInfo().isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(job->getCacheInfo().getFreeBlocks(), 100u);
            EXPECT_EQ(job->getCacheInfo().getUnlockedBlocks(), 50u);
            EXPECT_EQ(job->getCacheInfo().getTotalBlocks(), 400u);
        }
    }
}

TEST(KeyerJobMetadata, FontListRepliesByTable)
{
    auto job = parser(2);
    job->addMedia(L"[fonts]", L"arial.ttf");
    job->addMedia(L"[fonts]", L"times.ttf");
    // The header names the folder, so the reply counts. arial.ttf gets the words between the
    // number and the path, here two of them. The none.ttf line matches no added media and is
    // skipped.
    EXPECT_TRUE(job->parseFontReply(
        lines({L"200-fonts [fonts]", L"0001 Arial Bold [fonts]arial.ttf", L"0002 Unknown [fonts]none.ttf", L"200 end"})));
    EXPECT_EQ(job->getFolder(L"[fonts]").at(L"arial.ttf").getText(), ax::String(L"Arial Bold"));

    // Without the folder in the header the whole reply is refused, so times.ttf keeps its empty
    // text even though its line is well formed.
    EXPECT_FALSE(job->parseFontReply(lines({L"200-fonts", L"0002 Times [fonts]times.ttf", L"200 end"})));
    EXPECT_TRUE(job->getFolder(L"[fonts]").at(L"times.ttf").getText().empty());
}

TEST(KeyerJobMetadata, MediaNoLongerPlayingGoBackToIdleAndDevicesKeepTheirOwnLists)
{
    // forgetMediaInPlay is called on the class, not on a job, because the in-play list outlives
    // every job. Clearing it first keeps earlier tests from leaking in.
    Meta::forgetMediaInPlay();
    // Sources lines are comma-separated: index, a source field with a colon, a state, two more
    // fields and a path. The second line's source x gives no source. The third line has no path
    // and is skipped. "end" closes the body before the trailer.
    const ax::String playing = lines({L"200-sources", L"1,2:0,PLAY,0,0,/clips/a.vlg", L"2,x,CUE,0,0,/clips/b.vlg",
                                      L"3,3:0,PLAY,0,0", L"end", L"200 end"});
    auto first = parser(10, 1);
    first->addMedia(L"/clips", L"a.vlg");
    first->addMedia(L"/clips", L"b.vlg");
    first->parseSourcesReply(playing);
    // PLAY gives state word 11 and source 2 from "2:0", and CUE gives 3. Both media go on this
    // device's in-play list.
    EXPECT_EQ(stateOf(*first, L"/clips", L"a.vlg").getStateWord(), 11u);
    EXPECT_TRUE(stateOf(*first, L"/clips", L"a.vlg").hasSource());
    EXPECT_EQ(stateOf(*first, L"/clips", L"a.vlg").getSource(), 2);
    EXPECT_EQ(stateOf(*first, L"/clips", L"b.vlg").getStateWord(), 3u);
    EXPECT_FALSE(stateOf(*first, L"/clips", L"b.vlg").hasSource());
    EXPECT_EQ(first->mediaInPlay().size(), 2u);

    // Another device with media of the same names plays nothing: the first device's list stays.
    auto other = parser(10, 2);
    other->addMedia(L"/clips", L"a.vlg");
    // Port 2 counts as another device, so its empty list neither marks a.vlg present nor drops
    // port 1's in-play entries.
    other->parseSourcesReply(lines({L"200-sources", L"end", L"200 end"}));
    EXPECT_FALSE(stateOf(*other, L"/clips", L"a.vlg").isPresent());

    auto next = parser(10, 1);
    next->addMedia(L"/clips", L"a.vlg");
    next->addMedia(L"/clips", L"b.vlg");
    // This job uses the same port as first. a.vlg was in play before and is absent now, so it goes
    // back to word 1 and stays present. b.vlg in CUEING gets 17, and the in-play list shrinks to
    // b.vlg alone.
    next->parseSourcesReply(lines({L"200-sources", L"1,2:0,CUEING,0,0,/clips/b.vlg", L"end", L"200 end"}));
    EXPECT_EQ(stateOf(*next, L"/clips", L"a.vlg").getStateWord(), 1u);
    EXPECT_TRUE(stateOf(*next, L"/clips", L"a.vlg").isPresent());
    EXPECT_EQ(stateOf(*next, L"/clips", L"b.vlg").getStateWord(), 17u);
    ASSERT_EQ(next->mediaInPlay().size(), 1u);
    EXPECT_EQ(next->mediaInPlay()[0].second, ax::String(L"b.vlg"));
}

TEST(KeyerJobMetadata, GetFolderOfAnUnknownKeyThrows)
{
    auto job = parser(2);
    // getFolder refuses a key that was never added rather than creating it. Adding the same media
    // twice keeps one folder with one entry.
    EXPECT_THROW(job->getFolder(L"[none]"), std::exception);
    job->addMedia(L"[a]", L"x");
    job->addMedia(L"[a]", L"x");
    std::vector<ax::String> names;
    job->getFolderNames(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(job->getFolder(L"[a]").size(), 1u);
}

namespace {

// Holds the bytes of the last preview stream handed to takePreview, so a test can see which
// media's preview arrived.
std::string previewSeen;

// Preview callback that copies the whole stream into previewSeen and returns true.
bool takePreview(Meta*, ax::KeyerMediaState&, std::istream& in)
{
    previewSeen.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Attaches the optional listener before the run so it sees the first event. It then runs the job
// on the test scheduler and returns its last result, 1 on success in these tests.
int run(ax::KeyerJob* job, keyertest::EventLog* log = nullptr)
{
    if (log)
        job->addListener(log);
    keyertest::runOnScheduler(job);
    return job->lastResult();
}

} // namespace

TEST(KeyerJobMetadata, AWholeRunAgainstTheDevice)
{
    testsupport::KeyerSim sim;
    fs::create_directories(sim.root() / "[logos]");
    fs::create_directories(sim.root() / "[fonts]");
    // a.vlg holds 300000 bytes, which the simulated device lists as 3 blocks. b.vlg and the font
    // file hold one byte each.
    std::ofstream(sim.root() / "[logos]" / "a.vlg") << std::string(300000, 'a');
    std::ofstream(sim.root() / "[logos]" / "b.vlg") << "b";
    std::ofstream(sim.root() / "[fonts]" / "arial.ttf") << "f";
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<ax::KeyerJobSimpleControl> cue(f.createCue(L"b.vlg", false, 5));
    // Cueing b.vlg first gives it word 0x6 against a.vlg's 0x2, which shows the media-state pass
    // reads each file on its own.
    ASSERT_EQ(run(cue.get()), 1);

    // Every query bit is requested. A run in which no query is refused leaves getResult equal to
    // this mask.
    const unsigned int request = Meta::Bypass | Meta::Cache | Meta::MediaLists | Meta::ListAll | Meta::ListPlay |
                                 Meta::LongList | Meta::Fonts | Meta::VideoStandard | Meta::MediaState | Meta::Preview;
    std::unique_ptr<Meta> job(f.createMetadata(request, 26));
    job->addMedia(L"[logos]", L"a.vlg");
    job->addMedia(L"[logos]", L"b.vlg");
    job->addMedia(L"[fonts]", L"arial.ttf");
    previewSeen.clear();
    job->setPreviewCallback(&takePreview);
    keyertest::EventLog log;
    // On failure the status text is printed to show where the run stopped.
    EXPECT_EQ(run(job.get(), &log), 1) << job->getStatus().getStatusText().toString();
    EXPECT_EQ(job->getResult().get(), request);
    EXPECT_EQ(job->getBypassState(), 1);
    EXPECT_TRUE(job->getCacheInfo().isValid());
    EXPECT_EQ(job->getCacheInfo().getTotalBlocks(), 4096u);
    EXPECT_EQ(job->getVideoStandard(), ax::String(L"1080i50"));
    const ax::KeyerMediaState& a = stateOf(*job, L"[logos]", L"a.vlg");
    EXPECT_TRUE(a.isPresent());
    EXPECT_EQ(a.getBlocks(), 3u);
    EXPECT_EQ(a.getStateWord(), 0x2u);
    EXPECT_EQ(a.getText(), ax::String(L"L-a"));
    EXPECT_EQ(stateOf(*job, L"[logos]", L"b.vlg").getStateWord(), 0x6u);
    EXPECT_EQ(job->getFolder(L"[fonts]").at(L"arial.ttf").getText(), ax::String(L"Face arial"));
    EXPECT_EQ(previewSeen, "PREVIEW:b.vlg"); // the last media of the pass
    ASSERT_FALSE(log.progress.empty());
    EXPECT_EQ(log.progress.front().text, ax::String(L"Retrieving metadata..."));
    // Progress counts the three added media and ends at 3 of 3. One SITE STATE goes out for each
    // media, and the play-list query goes out once.
    EXPECT_EQ(log.progress.back().done, 3u);
    EXPECT_EQ(log.progress.back().total, 3u);
    EXPECT_EQ(keyertest::journalLines(sim, "ftp: SITE STATE ").size(), 3u);
    EXPECT_EQ(keyertest::journalLines(sim, "ftp: SITE media_ls -p").size(), 1u);
}

TEST(KeyerJobMetadata, UnsupportedQueriesClearTheirResultBits)
{
    testsupport::KeyerSim::Options o;
    // The simulated product answers the cache, font and video-standard queries with 550 or 500.
    // Each such bit is cleared from the result instead of failing the job, which still returns 1.
    o.arguments = {"--product", "GTAK", "--reply", "CACHE_INFO=550 no cache", "--reply", "FONT_LS=500 unknown",
                   "--reply", "VID_STD=550 no"};
    testsupport::KeyerSim sim(o);
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    const unsigned int request = Meta::Cache | Meta::MediaLists | Meta::ListPlay | Meta::Fonts | Meta::VideoStandard;
    std::unique_ptr<Meta> job(f.createMetadata(request, 26));
    EXPECT_EQ(run(job.get()), 1);
    EXPECT_EQ(job->getResult().get(), static_cast<unsigned int>(Meta::MediaLists));
    EXPECT_FALSE(job->getCacheInfo().isValid());
    // ListPlay is cleared as well, and its media_ls -p query is never sent on this product, so
    // only MediaLists remains.
    EXPECT_TRUE(keyertest::journalLines(sim, "ftp: SITE media_ls -p").empty());
}

TEST(KeyerJobMetadata, SourcesOnALumivoDevice)
{
    // Cleared first because the in-play list is shared by every job and test.
    Meta::forgetMediaInPlay();
    testsupport::KeyerSim sim(keyertest::deviceOptions(10));
    fs::create_directories(sim.root() / "clips");
    std::ofstream(sim.root() / "clips" / "a.vlg") << "a";
    std::ofstream(sim.root() / "clips" / "b.vlg") << "b";
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 10, 0);
    std::unique_ptr<ax::KeyerJobSimpleControl> in(f.createFadeIn(L"a.vlg", false, 5));
    // The fade-in makes the device list a.vlg as playing, so the Sources query gives it word 11.
    // b.vlg is not listed and stays absent.
    ASSERT_EQ(run(in.get()), 1);

    std::unique_ptr<Meta> job(f.createMetadata(Meta::Sources, 26));
    job->addMedia(L"/clips", L"a.vlg");
    job->addMedia(L"/clips", L"b.vlg");
    EXPECT_EQ(run(job.get()), 1);
    EXPECT_EQ(stateOf(*job, L"/clips", L"a.vlg").getStateWord(), 11u);
    EXPECT_FALSE(stateOf(*job, L"/clips", L"b.vlg").isPresent());

    std::unique_ptr<ax::KeyerJobSimpleControl> out(f.createFadeOut(L"a.vlg", false, 5));
    ASSERT_EQ(run(out.get()), 1);
    std::unique_ptr<Meta> again(f.createMetadata(Meta::Sources, 26));
    again->addMedia(L"/clips", L"a.vlg");
    EXPECT_EQ(run(again.get()), 1);
    // After the fade-out a.vlg is missing from the sources list. It was in play for this device,
    // so it returns to word 1.
    EXPECT_EQ(stateOf(*again, L"/clips", L"a.vlg").getStateWord(), 1u);
}

TEST(KeyerJobMetadata, AMediaNameWithALineBreakFailsBeforeAnythingIsSent)
{
    testsupport::KeyerSim sim;
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<Meta> job(f.createMetadata(Meta::Bypass | Meta::MediaState, 26));
    // The name carries CRLF plus a second command. The job must fail with DeviceError, and the
    // journal must hold no SITE line at all, not even the bypass query.
    job->addMedia(L"[logos]", L"a.vlg\r\nDELE b.vlg");
    EXPECT_EQ(run(job.get()), 0);
    EXPECT_EQ(job->getError(), ax::KeyerJob::DeviceError);
    EXPECT_TRUE(keyertest::journalLines(sim, "ftp: SITE").empty());
}

TEST(KeyerJobMetadata, ALostDeviceIsTheConnectionError)
{
    testsupport::KeyerSim::Options o;
    // The simulated device drops the connection when the cache query arrives.
    o.faults = {"CACHE_INFO=close"};
    testsupport::KeyerSim sim(o);
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<Meta> job(f.createMetadata(Meta::Bypass | Meta::Cache | Meta::VideoStandard, 26));
    EXPECT_EQ(run(job.get()), 0);
    EXPECT_EQ(job->getError(), ax::KeyerJob::NoConnection);
    // The bypass query ran before the drop and already stored 1. The video standard, asked after
    // the cache, is never read and stays empty.
    EXPECT_EQ(job->getBypassState(), 1);
    EXPECT_TRUE(job->getVideoStandard().empty());
}
