/*
 * Tests platform::copyFileEx through a progress routine that records the total and transferred
 * counts and the reason of every call, and that can answer a chosen value or raise an outside
 * cancel flag when a chunk finishes. The first test copies a little over three MiB and checks the
 * bytes and the order of progress reports. The second checks that a cancelling or stopping
 * routine, a flag set from outside, and CopyFailIfExists over an existing file each fail with the
 * expected error code, leave the old destination as it was and leave no extra file behind. It then
 * checks the error codes for a missing source and for a missing destination folder.
 */
#include "platform/CopyFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// State shared between a test and record through the routine's void* data argument.
struct Calls {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen; // (total, transferred)
    std::vector<unsigned int> reasons;
    // Returned on every chunk-finished call; with Cancel or Stop the cases expect the copy to end
    // after its first chunk.
    unsigned int answerAfterFirstChunk = platform::ProgressContinue;
    // When set, record stores true into it on a chunk-finished call, so the copy sees its cancel
    // flag raised while the routine itself answers continue.
    std::atomic<bool>* cancelAfterFirstChunk = nullptr;
};

// Progress routine in the shape copyFileEx takes; the unnamed parameters are ignored, and every
// call other than a finished chunk answers continue.
unsigned int record(std::uint64_t total, std::uint64_t transferred, std::uint64_t, std::uint64_t, unsigned int,
                    unsigned int reason, void* data)
{
    Calls* calls = static_cast<Calls*>(data);
    calls->seen.emplace_back(total, transferred);
    calls->reasons.push_back(reason);
    if (reason == platform::CallbackChunkFinished) {
        if (calls->cancelAfterFirstChunk)
            calls->cancelAfterFirstChunk->store(true);
        return calls->answerAfterFirstChunk;
    }
    return platform::ProgressContinue;
}

// copyFileEx takes wide strings.
std::wstring wide(const fs::path& p)
{
    return p.wstring();
}

} // namespace

TEST(CopyFile, CopiesWithProgressFromTheFirstCallToTheTotal)
{
    testsupport::TempDir dir;
    // 3 MiB plus 17 bytes, so the size is not a whole number of MiB and the final count must
    // include the odd 17 bytes.
    const std::string data(3 * 1024 * 1024 + 17, 'q');
    const fs::path from = dir.write("from.bin", data);
    Calls calls;
    // Preset to -1 so that the check below proves copyFileEx writes 0 on success.
    int error = -1;
    ASSERT_TRUE(platform::copyFileEx(wide(from), wide(dir / "to.bin"), record, &calls, nullptr, 0, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(testsupport::TempDir::read(dir / "to.bin"), data);
    // At least three calls, so progress arrives in several steps between the first report and the
    // last.
    ASSERT_GE(calls.seen.size(), 3u);
    EXPECT_EQ(calls.reasons.front(), platform::CallbackStreamSwitch);
    EXPECT_EQ(calls.seen.front(), std::make_pair(std::uint64_t(data.size()), std::uint64_t(0)));
    EXPECT_EQ(calls.seen.back(), std::make_pair(std::uint64_t(data.size()), std::uint64_t(data.size())));
}

TEST(CopyFile, ACancelledOrFailedCopyLeavesTheDestinationAsItWas)
{
    testsupport::TempDir dir;
    // The source is large enough to give at least one finished chunk before the copy could end.
    const fs::path from = dir.write("from.bin", std::string(4 * 1024 * 1024, 'n'));
    const fs::path to = dir.write("to.bin", "the old file");
    struct Case {
        const char* what;
        unsigned int answer;
        bool flag;
        unsigned int flags;
        int error;
    };
    // Each case gives the routine's answer, whether the outside flag is raised, the copy flags and
    // the error code expected.
    const Case cases[] = {
        {"routine cancels", platform::ProgressCancel, false, 0, platform::CopyErrorRequestAborted},
        {"routine stops", platform::ProgressStop, false, 0, platform::CopyErrorRequestAborted},
        {"flag set from outside", platform::ProgressContinue, true, 0, platform::CopyErrorRequestAborted},
        {"destination exists", platform::ProgressContinue, false, platform::CopyFailIfExists,
         platform::CopyErrorFileExists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls calls;
        std::atomic<bool> cancel{false};
        calls.answerAfterFirstChunk = c.answer;
        // The same atomic is passed to copyFileEx as its cancel flag, so in the flag case record
        // raises it from inside the copy.
        calls.cancelAfterFirstChunk = c.flag ? &cancel : nullptr;
        // Starts at 0 so each failing case must write its own nonzero code.
        int error = 0;
        EXPECT_FALSE(platform::copyFileEx(wide(from), wide(to), record, &calls, &cancel, c.flags, &error));
        EXPECT_EQ(error, c.error);
        // The old destination keeps its content, whatever the reason for the failure.
        EXPECT_EQ(testsupport::TempDir::read(to), "the old file");
        // No temporary file is left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    }
    int error = 0;
    // The routine, its data and the cancel flag may all be null.
    EXPECT_FALSE(platform::copyFileEx(wide(dir / "missing"), wide(dir / "x"), nullptr, nullptr, nullptr, 0, &error));
    EXPECT_EQ(error, platform::CopyErrorFileNotFound);
    // The parent folder "no" does not exist, which gives a different code from a missing source.
    EXPECT_FALSE(platform::copyFileEx(wide(from), wide(dir / "no" / "x"), nullptr, nullptr, nullptr, 0, &error));
    EXPECT_EQ(error, platform::CopyErrorPathNotFound);
}
