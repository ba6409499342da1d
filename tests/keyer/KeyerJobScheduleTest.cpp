// Schedules and repeat counts of media, read and written on the simulated keyer.

#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJobFactory.h"
#include "keyer/comms/KeyerJobSchedule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Puts [logos]/a.vlg in the simulated device's tree so commands naming a.vlg are accepted. A test
// without it gets a refusal.
void holdMedia(const testsupport::KeyerSim& sim)
{
    fs::create_directories(sim.root() / "[logos]");
    std::ofstream(sim.root() / "[logos]" / "a.vlg") << "a";
}

// A template because the schedule, enable and repeat jobs are separate types. It runs one job on
// the test scheduler and returns its last result.
template <class Job>
int run(Job* job)
{
    keyertest::runOnScheduler(job);
    return job->lastResult();
}

} // namespace

TEST(KeyerJobSchedule, SetThenQueryGivesTheNumbersBack)
{
    testsupport::KeyerSim sim;
    holdMedia(sim);
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    // Packs three numbers as high*65536 + mid*256 + low: 2026*65536 + 12*256 + 13 = 132779021, the
    // value the journal shows.
    const int packedDay = 2026 * 65536 + 12 * 256 + 13;
    std::unique_ptr<ax::KeyerJobSchedule> set(
        f.createSetSchedule(L"a.vlg", 7, packedDay, packedDay, 255, 36000 * 256, 600 * 256, 0, 0, 1, 1));
    keyertest::EventLog log;
    set->addListener(&log);
    EXPECT_EQ(run(set.get()), 1);
    EXPECT_EQ(log.progress.at(0).text, ax::String(L"Initializing Schedule..."));
    auto lines = keyertest::journalLines(sim, "ftp: SITE schedule");
    // The set job disables the schedule before sending the new one, which gives exactly two
    // schedule commands in that order.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ftp: SITE schedule_disable a.vlg");
    EXPECT_EQ(lines[1], "ftp: SITE schedule 7 132779021 132779021 255 9216000 153600 0 0 1 1 a.vlg");

    std::unique_ptr<ax::KeyerJobSchedule> get(f.createGetSchedule(L"label", L"a.vlg"));
    EXPECT_EQ(run(get.get()), 1);
    EXPECT_TRUE(get->getSchedule().isSet());
    // The query's record must equal the one the set job built. The label given to
    // createGetSchedule comes back as passed.
    EXPECT_EQ(get->getSchedule(), set->getSchedule());
    EXPECT_EQ(get->getLabel(), ax::String(L"label"));
}

TEST(KeyerJobSchedule, ARefusedScheduleLineFailsTheSetJob)
{
    // The device takes the disable but refuses the schedule line itself.
    testsupport::KeyerSim::Options o;
    o.arguments = {"--reply", "SCHEDULE=550 schedule - ERROR: schedule active"};
    testsupport::KeyerSim sim(o);
    holdMedia(sim);
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<ax::KeyerJobSchedule> set(f.createSetSchedule(L"a.vlg", 3, 1, 1, 255, 0, 0, 0, 0, 1, 0));
    EXPECT_EQ(run(set.get()), 0);
    EXPECT_EQ(set->getError(), ax::KeyerJob::DeviceError);
    // The device's refusal text is carried into the job's status.
    EXPECT_NE(set->getStatus().getStatusText().find(L"schedule active"), ax::String::npos);
    // The disable still went out once before the refusal.
    EXPECT_EQ(keyertest::journalLines(sim, "ftp: SITE schedule_disable").size(), 1u);
}

TEST(KeyerJobSchedule, ARefusedDisableSendsNoSchedule)
{
    testsupport::KeyerSim sim;
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    // missing.vlg is not on the device, so the disable is refused and the job stops before any
    // schedule line. The search prefix ends in a space so that schedule_disable lines are not
    // counted.
    std::unique_ptr<ax::KeyerJobSchedule> set(f.createSetSchedule(L"missing.vlg", 3, 1, 1, 255, 0, 0, 0, 0, 1, 0));
    EXPECT_EQ(run(set.get()), 0);
    EXPECT_EQ(set->getError(), ax::KeyerJob::DeviceError);
    EXPECT_EQ(keyertest::journalLines(sim, "ftp: SITE schedule ").size(), 0u);
}

TEST(KeyerJobSchedule, EnableAndDisableSwitchTheSchedule)
{
    testsupport::KeyerSim sim;
    holdMedia(sim);
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    // Enable 1 and then 0, each as its own job, so the journal shows enable before disable.
    for (int enable : {1, 0}) {
        std::unique_ptr<ax::KeyerJobScheduleEnable> job(f.createScheduleEnable(L"a.vlg", enable));
        EXPECT_EQ(run(job.get()), 1);
    }
    auto lines = keyertest::journalLines(sim, "ftp: SITE schedule_");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ftp: SITE schedule_enable a.vlg");
    EXPECT_EQ(lines[1], "ftp: SITE schedule_disable a.vlg");
}

TEST(KeyerJobSchedule, QueryRepliesByTable)
{
    // Each row starts from a set record with field 1 at 9. A full reply is the code plus ten
    // numbers: parseReply returns 1 and overwrites the record, and all zeros clear isSet. Too few
    // pieces give 0. A piece that is not a number, an overflow or a hex form give -1. Every result
    // other than 1 keeps the record.
    const struct {
        const wchar_t* reply;
        int result; // parseReply
        bool set;
        int first;
    } cases[] = {
        {L"200 7 1 2 3 4 5 6 7 1 0", 1, true, 7},
        {L"200 0 0 0 0 0 0 0 0 0 0", 1, false, 0},
        {L"200   3  0 0 0 0 0 0 0 0 0  ", 1, true, 3},
        {L"200 1 2 3 4 5 6 7 8 9", 0, true, 9},           // ten pieces: kept
        {L"200 no schedule", 0, true, 9},                 // kept
        {L"200 7 1 2 3 4 5 6 7 1 x", -1, true, 9},        // a piece that is no number
        {L"200 7 1 2 3 4 5 6 7 1 99999999999", -1, true, 9},
        {L"200 7 1 2 3 4 5 6 7 1 0x10", -1, true, 9},
        {L"", 0, true, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ax::String(c.reply).toString());
        ax::KeyerScheduleInfo info;
        info.set(1, 9);
        info.setSet(true);
        EXPECT_EQ(ax::KeyerJobSchedule::parseReply(c.reply, info), c.result);
        EXPECT_EQ(info.isSet(), c.set);
        EXPECT_EQ(info.get(1), c.first);
    }
}

TEST(KeyerJobSchedule, MalformedQueryReplyIsTheJobsErrorAndKeepsTheRecord)
{
    testsupport::KeyerSim::Options o;
    o.arguments = {"--reply", "SCHEDULE=200 1 2 3 4 5 6 7 8 9 ten"};
    testsupport::KeyerSim sim(o);
    // The tenth number is text, so the job fails with UnexpectedReply. Its own record was never
    // filled, so it stays unset with field 1 at 0.
    std::unique_ptr<ax::KeyerJobSchedule> get(
        ax::KeyerJobFactory(keyertest::ftpLogin(sim), L"", 2, 0).createGetSchedule(L"l", L"a.vlg"));
    EXPECT_EQ(run(get.get()), 0);
    EXPECT_EQ(get->getError(), ax::KeyerJob::UnexpectedReply);
    EXPECT_FALSE(get->getSchedule().isSet());
    EXPECT_EQ(get->getSchedule().get(1), 0);
}

TEST(KeyerJobRepeat, SetThenQueryGivesTheCount)
{
    testsupport::KeyerSim sim;
    holdMedia(sim);
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<ax::KeyerJobRepeat> set(f.createSetRepeat(L"a.vlg", 42));
    EXPECT_EQ(run(set.get()), 1);
    // The count is sent before the media name. missing.vlg is then refused, giving DeviceError.
    EXPECT_EQ(keyertest::journalLines(sim, "ftp: SITE setrepeat").at(0), "ftp: SITE setrepeat 42 a.vlg");
    std::unique_ptr<ax::KeyerJobRepeat> get(f.createGetRepeat(L"l", L"a.vlg"));
    EXPECT_EQ(run(get.get()), 1);
    EXPECT_EQ(get->getCount(), 42);

    std::unique_ptr<ax::KeyerJobRepeat> refused(f.createSetRepeat(L"missing.vlg", 2));
    EXPECT_EQ(run(refused.get()), 0);
    EXPECT_EQ(refused->getError(), ax::KeyerJob::DeviceError);
}

TEST(KeyerJobRepeat, QueryRepliesByTable)
{
    // parseReply needs at least twelve characters and reads the digits from the twelfth character
    // up to, but not including, the last one, so "200 Repeat:123." gives 123. With no digits there
    // the count is 0, and a reply that is too short leaves it at -1.
    const struct {
        const wchar_t* reply;
        bool ok;
        int count;
    } cases[] = {
        {L"200 Repeat:5.", true, 5},
        {L"200 Repeat:123.", true, 123},
        {L"200 Repeat:7", true, 0},        // twelve characters: the last is never read
        {L"200 Repeat:x.", true, 0},       // no digits
        {L"200 Repeat:", false, -1},       // too short to hold a count
        {L"", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ax::String(c.reply).toString());
        int count = -1;
        EXPECT_EQ(ax::KeyerJobRepeat::parseReply(c.reply, count), c.ok);
        EXPECT_EQ(count, c.count);
    }
}

TEST(KeyerJobRepeat, ShortQueryReplyIsTheJobsError)
{
    testsupport::KeyerSim::Options o;
    // A five-character reply is too short for parseReply, and the job reports that as
    // UnexpectedReply.
    o.arguments = {"--reply", "GETREPEAT=200 R"};
    testsupport::KeyerSim sim(o);
    std::unique_ptr<ax::KeyerJobRepeat> get(
        ax::KeyerJobFactory(keyertest::ftpLogin(sim), L"", 2, 0).createGetRepeat(L"l", L"a.vlg"));
    EXPECT_EQ(run(get.get()), 0);
    EXPECT_EQ(get->getError(), ax::KeyerJob::UnexpectedReply);
}
