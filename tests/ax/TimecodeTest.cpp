/*
 * Tests ax::Timecode conversion between hours, minutes, seconds and frames and a running frame
 * count, for each rate type. A table of rows is checked in both directions. A second pass walks
 * every frame of a day for types 0 to 9, checking the round trip, field ranges, strictly rising
 * times and that drop-frame rates never show a skipped number. Other tests pin down NTSC defaults
 * for unknown types, the rate fields kept across a type change, the name and fps of each type, and
 * that set stores its fields without checking them.
 */
#include "ax/Timecode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One table row holds a time, a rate type and the frame count that both directions must produce.
struct Case {
    int h, m, s, f, type;
    long frames;
};

// Both directions hold for every row: the time gives the count and the count the time.
const Case kCases[] = {
    // NTSC drop-frame: numbers 00 and 01 of minute 1 do not exist.
    {0, 0, 59, 29, 4, 1799},
    {0, 1, 0, 2, 4, 1800},
    {0, 1, 59, 29, 4, 3597},
    {0, 2, 0, 2, 4, 3598},
    // ... but every tenth minute keeps them.
    {0, 9, 59, 29, 4, 17981},
    {0, 10, 0, 0, 4, 17982},
    {0, 10, 0, 1, 4, 17983},
    {0, 11, 0, 2, 4, 17982 + 1800},
    {1, 0, 0, 0, 4, 107892},
    // The last frame of a day.
    {23, 59, 59, 29, 4, 2589407},
    {24, 0, 0, 0, 4, 2589408},
    // Brazil skips four numbers.
    {0, 0, 59, 29, 5, 1799},
    {0, 1, 0, 4, 5, 1800},
    {0, 10, 0, 0, 5, 17964},
    {23, 59, 59, 29, 5, 2592000 - 4 * 24 * 54 - 1},
    // Non-drop rates.
    {1, 0, 0, 0, 6, 90000},
    {0, 0, 1, 24, 6, 49},
    {0, 0, 1, 0, 1, 100},
    {0, 1, 0, 74, 2, 4574},
    {0, 1, 0, 0, 3, 1800},
    {0, 10, 0, 0, 3, 18000},
    {1, 0, 0, 0, 7, 86400},
    {0, 0, 2, 17, 8, 53},
    // Hours do not wrap at 24.
    {25, 0, 0, 0, 6, 2250000},
    // Unknown types count NTSC drop-frame.
    {0, 1, 0, 2, 0, 1800},
    {0, 10, 0, 0, 9, 17982},
};

// In NTSC drop-frame, a minute has 60*30 = 1800 numbers minus 2 skipped, so 00:01:00.02 is frame
// 1800; ten minutes give 10*1800 - 9*2 = 17982 and an hour 6*17982 = 107892, while Brazil's ten
// minutes give 10*1800 - 9*4 = 17964.
TEST(Timecode, TimeAndFrameCountConvertBothWays)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.h << ':' << c.m << ':' << c.s << '.' << c.f
                                        << " type " << c.type);
        EXPECT_EQ(ax::Timecode(c.h, c.m, c.s, c.f, c.type).toFrameCount(), c.frames);

        // Starting from 7:7:7.7 makes any field that setFrameCount fails to overwrite show up.
        ax::Timecode tc(7, 7, 7, 7, c.type);
        tc.setFrameCount(c.frames);
        EXPECT_EQ(tc.getHours(), c.h);
        EXPECT_EQ(tc.getMinutes(), c.m);
        EXPECT_EQ(tc.getSeconds(), c.s);
        EXPECT_EQ(tc.getFrames(), c.f);
    }
}

TEST(Timecode, EveryFrameOfADayRoundTripsAndSkippedNumbersNeverShow)
{
    for (int type = 0; type <= 9; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        ax::Timecode tc(0, 0, 0, 0, type);
        const ax::Timecode::FrameRate& r = tc.getRate();
        // The count at 24:00:00.00 is the length of one day at this rate.
        long day = ax::Timecode(24, 0, 0, 0, type).toFrameCount();
        ASSERT_GT(day, 0);
        int h, m, s, f;
        // Frames start at -1, so that frame 0 at 00:00:00.00 counts as later than the one before
        // it.
        int prev[4] = {0, 0, 0, -1};
        long failures = 0;
        // Stops after five failures to keep the output short.
        for (long n = 0; n < day && failures < 5; ++n) {
            ax::Timecode::framesToTime(n, h, m, s, f, &r);
            bool ok = ax::Timecode::timeToFrames(h, m, s, f, &r) == n && f >= 0 && f < r.fps &&
                      s >= 0 && s < 60 && m >= 0 && m < 60 && h < 24;
            // Each frame shows a later time than the one before it.
            ok = ok && (h > prev[0] || (h == prev[0] && (m > prev[1] || (m == prev[1] &&
                        (s > prev[2] || (s == prev[2] && f > prev[3]))))));
            // On drop-frame rates, second 0 of a minute that is not a multiple of ten must start
            // at dropFrames, e.g. 2 for NTSC, so numbers 00 and 01 never appear.
            if (r.dropPeriod > 0 && s == 0 && m % 10 != 0)
                ok = ok && f >= r.dropFrames;
            if (!ok) {
                ++failures;
                ADD_FAILURE() << "frame " << n << " shows " << h << ':' << m << ':' << s << '.'
                              << f;
            }
            prev[0] = h;
            prev[1] = m;
            prev[2] = s;
            prev[3] = f;
        }
        EXPECT_EQ(failures, 0);
    }
}

TEST(Timecode, ConversionsWithoutARateCountNtscDropFrame)
{
    ax::Timecode ntsc(0, 0, 0, 0, 4);
    // Leaving out the rate must give the same result as passing the NTSC rate, including 5000000,
    // which is beyond one day.
    for (long n : {0L, 1799L, 1800L, 17982L, 107892L, 2589407L, 5000000L}) {
        SCOPED_TRACE(n);
        int a[4], b[4];
        ax::Timecode::framesToTime(n, a[0], a[1], a[2], a[3]);
        ax::Timecode::framesToTime(n, b[0], b[1], b[2], b[3], &ntsc.getRate());
        EXPECT_EQ(std::vector<int>(a, a + 4), std::vector<int>(b, b + 4));
        EXPECT_EQ(ax::Timecode::timeToFrames(a[0], a[1], a[2], a[3]), n);
    }
}

TEST(Timecode, UnknownTypesGetNtscDropFrameAndKeepTheirNumber)
{
    for (int type : {0, 9, -1, 1000}) {
        SCOPED_TRACE(type);
        ax::Timecode tc;
        // Setting PAL first shows that an unknown type overwrites those fields with NTSC ones;
        // setType returns 0, yet getType keeps the number given.
        tc.setType(6);
        EXPECT_EQ(tc.setType(type), 0);
        const ax::Timecode::FrameRate& r = tc.getRate();
        EXPECT_EQ(tc.getType(), type);
        EXPECT_STREQ(r.name, "NTSC");
        EXPECT_EQ(r.fps, 30);
        EXPECT_EQ(r.dropFrames, 2);
        EXPECT_EQ(r.dropPeriod, 1);
        EXPECT_EQ(r.dropException, 10);
        EXPECT_STREQ(r.format, "%.2ih:%.2im:%.2is.%.2i");
    }
    ax::Timecode fresh;
    EXPECT_EQ(fresh.getType(), 0);
    EXPECT_STREQ(fresh.getRate().name, "NTSC");
    EXPECT_EQ(fresh.toFrameCount(), 0);
}

TEST(Timecode, NonDropTypesKeepThePreviousDropFramesButDoNotDrop)
{
    ax::Timecode tc(0, 0, 0, 0, 5);
    // MIDI keeps Brazil's dropFrames of 4 but has dropPeriod 0, so nothing is dropped and
    // 00:01:00.00 is frame 1800; back on NTSC it becomes 1800 - 2 = 1798.
    tc.setType(3);
    EXPECT_STREQ(tc.getRate().name, "MIDI");
    EXPECT_EQ(tc.getRate().dropFrames, 4);
    EXPECT_EQ(tc.getRate().dropPeriod, 0);
    tc.set(0, 1, 0, 0);
    EXPECT_EQ(tc.toFrameCount(), 1800);
    // Back to NTSC: the row sets its own number of dropped frames again.
    tc.setType(4);
    EXPECT_EQ(tc.getRate().dropFrames, 2);
    EXPECT_EQ(tc.toFrameCount(), 1798);
}

TEST(Timecode, NamesAndRatesFollowTheType)
{
    struct Row {
        int type;
        const char* name;
        int fps;
    };
    const Row rows[] = {{1, "100 FPS", 100}, {2, "CD", 75},   {3, "MIDI", 30},   {4, "NTSC", 30},
                        {5, "NTSC Brazil", 30}, {6, "PAL", 25}, {7, "FILM", 24}, {8, "Super 8", 18}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        ax::Timecode tc(0, 0, 0, 0, row.type);
        EXPECT_STREQ(tc.getRate().name, row.name);
        EXPECT_EQ(tc.getRate().fps, row.fps);
        // Only types 4 and 5 drop frames.
        EXPECT_EQ(tc.getRate().dropPeriod > 0, row.type == 4 || row.type == 5);
    }
}

TEST(Timecode, SetStoresFieldsUncheckedAndShowsTwoDigitsEach)
{
    ax::Timecode tc(0, 0, 0, 0, 6);
    tc.set(1, 2, 3, 4);
    // Each field is padded to two digits.
    EXPECT_EQ(tc.toString(), "01h:02m:03s.04");
    // The 75 seconds are not normalised, and the count is simply 75*25 + 30 = 1905 at 25 fps.
    tc.set(0, 0, 75, 30);
    EXPECT_EQ(tc.getSeconds(), 75);
    EXPECT_EQ(tc.toFrameCount(), 75 * 25 + 30);
}

} // namespace
