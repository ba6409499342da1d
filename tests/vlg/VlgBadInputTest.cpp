/*
 * These tests feed vlg::Vlg byte streams that are cut short, malformed or hostile, all built with
 * Bytes. Each one should fail with a non-empty message and report no frames, except that frame
 * data cut short only loses the frames it cuts. Vlg parses in its constructor, and status and
 * error report the outcome. readFrame is then called on the same stream, so every failed parse is
 * also checked to return no bitmap. A final test shows that chunks of unknown tags and any size
 * are skipped while the chunks after them stay aligned.
 */
#include "Bitmaps.h"
#include "Bytes.h"

#include "vlg/Vlg.h"

#include <gtest/gtest.h>

using namespace vlgtest;

namespace {

// The header is the magic, the data type, and a variant: 2 for type 7, 1 otherwise.
Bytes header(unsigned dataType = 7) { return Bytes().text("VLG\x1A").be16(dataType).be16(dataType == 7 ? 2 : 1); }

// Ten big-endian words, with the height in the second and the width in the eighth.
Bytes frameHeader(unsigned w, unsigned h)
{
    return Bytes().be16(0).be16(h).be16(0).be16(128).be16(0).be16(0).be16(h).be16(w).be16(0).be16(0);
}

// A small good file: a text, optionally a sequence of two frames, two 2x2 RGB frames.
Bytes goodFile(bool sequence = true)
{
    Bytes b = header();
    b.chunk("TEXT", 3).text("abc").pad(3);
    if (sequence)
        b.chunk("ASEQ", 4 + 8 + 16).be16(1).be16(2).be16(2047).be16(0).be16(2).be16(0).be16(0).be16(1).zeros(12);
    // The 8 zero bytes end the chunk list. The 32 bytes that follow are two 2 × 2 frames of 4
    // bytes per pixel, 16 bytes each.
    b.zeros(8).append(frameHeader(2, 2));
    for (int i = 0; i < 32; ++i)
        b.u8(i);
    return b;
}

} // namespace

TEST(VlgBadInput, EveryTruncationFailsCleanlyOrLosesOnlyWholeFrames)
{
    for (bool sequence : {false, true}) {
        SCOPED_TRACE(sequence ? "with a sequence" : "without a sequence");
        const Bytes good = goodFile(sequence);
        std::istringstream whole = good.stream();
        vlg::Vlg full(whole, 0);
        ASSERT_TRUE(full.status()) << full.error();
        // Taken from the intact file, so each cut length can be compared with where frame data
        // begins.
        const auto dataStart = std::size_t(full.frameDataStart());

        for (std::size_t len = 0; len < good.size(); ++len) {
            SCOPED_TRACE(len);
            std::istringstream in(good.str().substr(0, len), std::ios::binary);
            vlg::Vlg v(in, 0);
            // Without a sequence, a cut in the frame data only loses the frames it cuts;
            // a sequence that counts frames no longer there makes the file bad.
            const bool readable = len >= dataStart && !sequence;
            EXPECT_EQ(v.status(), readable) << v.error();
            if (!readable) {
                EXPECT_FALSE(v.error().empty());
                EXPECT_EQ(v.getFrameCount(), 0u);
            } else {
                EXPECT_EQ(v.getFrameCount(), (len - dataStart) / 16);
            }
            for (std::uint32_t n = 0; n < 3; ++n) {
                FIBITMAP* raw = nullptr;
                const bool ok = v.readFrame(in, raw, n, ax::Smpte125m());
                // Frame n can be read only when all 16 of its bytes lie before the cut.
                EXPECT_EQ(ok, readable && len >= dataStart + 16 * (n + 1)) << "frame " << n;
                EXPECT_EQ(raw != nullptr, ok);
                if (raw)
                    FreeImage_Unload(raw);
            }
        }
    }
}

TEST(VlgBadInput, BrokenFilesGiveAClearError)
{
    struct Case {
        const char* what;
        Bytes file;
        const char* error;   // a part of the message
    };
    const Case cases[] = {
        {"wrong magic", Bytes().text("VLH\x1A").be16(7).be16(2).zeros(8).append(frameHeader(2, 2)), "magic"},
        {"playlist magic in a logo", Bytes().text("VKP\x1A").be16(7).be16(2).zeros(8).append(frameHeader(2, 2)), "magic"},
        {"empty file", Bytes(), "too short"},
        {"chunk past the end", header().chunk("TEXT", 1000).text("abc").pad(3).zeros(8), "past the end"},
        {"huge chunk", header().chunk("PRVW", 0xFFFFFFF0u).zeros(16), "past the end"},
        {"CGEN of 178 bytes", header().chunk("CGEN", 178).zeros(180).zeros(8).append(frameHeader(2, 2)), "none of its sizes"},
        {"CWND of 6 bytes", header().chunk("CWND", 6).zeros(8).zeros(8).append(frameHeader(2, 2)), "none of its sizes"},
        {"ACLK of 36 bytes", header().chunk("ACLK", 36).zeros(36).zeros(8).append(frameHeader(2, 2)), "fewer than 40"},
        {"no end chunk", header().chunk("CLSP", 2).be16(1).pad(2), "end chunk"},
        {"half a chunk header", header().text("CLS"), "cut short"},
        {"no frame header", header().zeros(8).zeros(10), "frame header"},
        {"sequence longer than the data",
         header().chunk("ASEQ", 4).be16(0).be16(50).zeros(8).append(frameHeader(2, 2)).zeros(16 * 3), "frame data holds 3"},
        {"segment indices past the chunk",
         header().chunk("ASEQ", 12).be16(1).be16(1).be16(2047).be16(0).be16(60000).be16(0).zeros(8).append(frameHeader(2, 2)),
         "past the chunk"},
        {"segments past the chunk", header().chunk("ASEQ", 4).be16(65535).be16(1).zeros(8).append(frameHeader(2, 2)),
         "past the chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in = c.file.stream();
        vlg::Vlg v(in, vlg::Vlg::DefaultCrawlEntries);
        EXPECT_FALSE(v.status());
        // Each case names a piece of the message it expects, so the error must say what went
        // wrong.
        EXPECT_NE(v.error().find(c.error), std::string::npos) << v.error();
        EXPECT_EQ(v.getFrameCount(), 0u);
        FIBITMAP* raw = nullptr;
        EXPECT_FALSE(v.readFrame(in, raw, 0, ax::Smpte125m()));
        EXPECT_EQ(raw, nullptr);
    }
}

TEST(VlgBadInput, AFrameHeaderOfHugeSizeAllocatesNothing)
{
    // 65535 x 65535 pixels of 6 bytes would be 25 GB; the file holds 64 bytes of frames.
    Bytes b = header(2).zeros(8).append(frameHeader(65535, 65535)).zeros(64);
    std::istringstream in = b.stream();
    vlg::Vlg v(in, 0);
    ASSERT_TRUE(v.status()) << v.error();
    // Zero frames: a single frame would need more bytes than the file holds.
    EXPECT_EQ(v.getFrameCount(), 0u);
    FIBITMAP* raw = nullptr;
    EXPECT_FALSE(v.readFrame(in, raw, 0, ax::Smpte125m()));
    EXPECT_EQ(raw, nullptr);
    EXPECT_FALSE(v.error().empty());
}

TEST(VlgBadInput, FramePastTheDataIsRefused)
{
    const Bytes good = goodFile();
    std::istringstream in = good.stream();
    vlg::Vlg v(in, 0);
    ASSERT_TRUE(v.status());
    FIBITMAP* raw = nullptr;
    // Index 2 lies past the two frames, so the read fails with a message.
    EXPECT_FALSE(v.readFrame(in, raw, 2, ax::Smpte125m()));
    EXPECT_EQ(raw, nullptr);
    EXPECT_NE(v.error().find("past the end of the frame data"), std::string::npos) << v.error();
    // A failed read does not stop a later read of a valid frame.
    EXPECT_TRUE(v.readFrame(in, raw, 1, ax::Smpte125m()));
    FreeImage_Unload(raw);
}

TEST(VlgBadInput, UnknownChunksOfAnySizeAreSkipped)
{
    for (std::uint32_t size : {0u, 1u, 5u, 8u, 13u}) {
        SCOPED_TRACE(size);
        Bytes b = header();
        // Sizes that are not multiples of four get padded; for example 13 takes 3 pad bytes. The
        // CLSP chunk after it must still parse, which proves the skip stayed aligned.
        b.chunk("QQQQ", size).zeros(size).pad(size);
        b.chunk("CLSP", 2).be16(2).pad(2);
        b.zeros(8).append(frameHeader(2, 2)).zeros(16);
        std::istringstream in = b.stream();
        vlg::Vlg v(in, 0);
        ASSERT_TRUE(v.status()) << v.error();
        EXPECT_EQ(v.getColourSpace().colourSpace, 2);
        EXPECT_EQ(v.getFrameCount(), 1u);
    }
}
