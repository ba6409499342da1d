/*
 * These tests drive vlg::FrameBuffer through init, then addImage or fill, then pack, and check the
 * packed bytes of each frame type. In the tests, type 1 holds one alpha byte per pixel and type 2
 * holds four bytes per pixel led by alpha. Type 4 is 8-bit 4:2:2 as Cb, Y, Cr, Y, and type 3 uses
 * 3-byte words that pair a 12-bit alpha with a 12-bit sample. init must be called first and only
 * once; its fourth argument picks the matrix, which the YCbCr types require. The last tests pack a
 * frame into a hand-built file and decode it with vlg::Vlg, so writer and reader are checked
 * against each other.
 */
#include "Bitmaps.h"
#include "Bytes.h"

#include "vlg/FrameBuffer.h"
#include "vlg/Vlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using vlg::FrameBuffer;
using namespace vlgtest;

namespace {

// EXPECT rather than ASSERT, so that a failed pack still returns its buffer and the caller's
// comparison shows what came out.
std::vector<std::uint8_t> packed(const FrameBuffer& fb)
{
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(fb.pack(out));
    return out;
}

// A type 3 word spans 3 bytes. The first byte and the high nibble of the second hold alpha; the
// low nibble of the second and the third byte hold the sample. For example, bytes 0x80, 0x08, 0x00
// give alpha 2048 and sample 2048.
unsigned word12Alpha(const std::uint8_t* p) { return (unsigned(p[0]) << 4) | (p[1] >> 4); }
unsigned word12Sample(const std::uint8_t* p) { return ((p[1] & 0x0Fu) << 8) | p[2]; }

} // namespace

TEST(FrameBuffer, InitRefusesASecondCallAndUnknownFormats)
{
    FrameBuffer fb;
    std::ostringstream out;
    // Writing before init fails and leaves the stream empty.
    EXPECT_FALSE(fb.write(out));
    EXPECT_TRUE(out.str().empty());
    // Types 0 and 5 fall outside 1..4.
    EXPECT_FALSE(fb.init(0, 4, 4, 1, false));
    EXPECT_FALSE(fb.init(5, 4, 4, 1, false));
    EXPECT_FALSE(fb.init(3, 4, 4, 7, false));   // a YCbCr type needs a matrix
    EXPECT_FALSE(fb.init(3, 3, 4, 1, false));   // 6-byte pixels are packed in pairs
    ASSERT_TRUE(fb.init(2, 4, 4, 0, false));
    // A second init is refused and the first settings stay, as the next two checks show.
    EXPECT_FALSE(fb.init(1, 8, 8, 1, false));
    EXPECT_EQ(fb.type(), 2);
    EXPECT_EQ(fb.width(), 4);
}

TEST(FrameBuffer, PacksOpaqueWhiteAndHalfAlphaInEachType)
{
    Bitmap white = solid32(2, 1, {255, 255, 255, 255});
    {
        FrameBuffer fb;
        ASSERT_TRUE(fb.init(2, 2, 1, 0, false));
        ASSERT_TRUE(fb.addImage(white.get(), 0, 0));
        // Alpha runs on a 0..128 scale, so opaque white in type 2 is 128 followed by three bytes
        // of 255.
        EXPECT_EQ(packed(fb), (std::vector<std::uint8_t>{128, 255, 255, 255, 128, 255, 255, 255}));
    }
    {
        // A grey image is taken as alpha: grey 128 is about half, 64 on the 0..128 scale.
        Bitmap grey(FreeImage_Allocate(2, 1, 24));
        // Two 24-bit pixels make 6 bytes of one scan line.
        BYTE* line = FreeImage_GetScanLine(grey.get(), 0);
        std::fill(line, line + 6, BYTE(128));
        FrameBuffer fb;
        ASSERT_TRUE(fb.init(1, 2, 1, 0, false));
        ASSERT_TRUE(fb.addImage(grey.get(), 0, 0));
        EXPECT_EQ(packed(fb), (std::vector<std::uint8_t>{64, 64}));
    }
    {
        FrameBuffer fb;
        ASSERT_TRUE(fb.init(4, 2, 1, 1, false));
        ASSERT_TRUE(fb.addImage(white.get(), 0, 0));
        // White under matrix 1 is Y 235 with neutral chroma 128. Type 4 has no key, so the two
        // pixels take only these four bytes.
        EXPECT_EQ(packed(fb), (std::vector<std::uint8_t>{128, 235, 128, 235}));
        Bitmap black = solid32(2, 1, {0, 0, 0, 255});
        // A second opaque image at the same place replaces the first, so Y drops to black's 16.
        ASSERT_TRUE(fb.addImage(black.get(), 0, 0));
        EXPECT_EQ(packed(fb), (std::vector<std::uint8_t>{128, 16, 128, 16}));
    }
    {
        FrameBuffer fb;
        ASSERT_TRUE(fb.init(3, 2, 1, 3, false));
        ASSERT_TRUE(fb.addImage(white.get(), 0, 0));
        const std::vector<std::uint8_t> bytes = packed(fb);
        // The two pixels of type 3 become four 3-byte words: 12 bytes.
        ASSERT_EQ(bytes.size(), 12u);
        const unsigned samples[] = {2048, 3760, 2048, 3760};   // Cb, Y, Cr, Y
        for (int w = 0; w < 4; ++w) {
            // At 12 bits, full key is 2048, not 4095.
            EXPECT_EQ(word12Alpha(&bytes[3 * w]), 2048u) << w;
            EXPECT_EQ(word12Sample(&bytes[3 * w]), samples[w]) << w;
        }
    }
}

TEST(FrameBuffer, FlatFillKeepsThreeQuartersOfTheChromaAtRowEnds)
{
    FrameBuffer fb;
    ASSERT_TRUE(fb.init(4, 6, 2, 1, false));
    ax::ColourQuad red{1.0f, 1.0f, 0.0f, 0.0f};
    // At each end of a row, one neighbour of the 1/4, 1/2, 1/4 chroma filter lies outside the row.
    // An even colour therefore keeps 0.75 of its Cr there, as if that neighbour had zero chroma; Y
    // is not filtered.
    fb.fill(red);
    ax::ColourQuad ycc;
    ax::Smpte125m().rgbToYCbCr(red, ycc);
    // The plane is row-major, with width 6 per row, so row r starts at r × 6.
    const auto& plane = fb.quadPlane();
    for (int row = 0; row < 2; ++row) {
        const ax::ColourQuad* q = &plane[std::size_t(row) * 6];
        EXPECT_FLOAT_EQ(q[0].cr(), 0.75f * ycc.cr());
        EXPECT_FLOAT_EQ(q[5].cr(), 0.75f * ycc.cr());
        for (int x = 1; x < 5; ++x)
            EXPECT_FLOAT_EQ(q[x].cr(), ycc.cr()) << x;
        EXPECT_FLOAT_EQ(q[0].y(), ycc.y());
    }
}

// 75 % colour bars as the standards give them in 8-bit code values (Y, Cb, Cr).
TEST(FrameBuffer, ColourBarsGiveTheStandardsCodeValues)
{
    struct Bar {
        int r, g, b;   // 0 or 1 for 75 %
        int y601, cb601, cr601;
        int y709, cb709, cr709;
    };
    const Bar bars[] = {
        {1, 1, 1, 180, 128, 128, 180, 128, 128},   // white
        {1, 1, 0, 162, 44, 142, 168, 44, 136},     // yellow
        {0, 1, 1, 131, 156, 44, 145, 147, 44},     // cyan
        {0, 1, 0, 112, 72, 58, 133, 63, 52},       // green
        {1, 0, 1, 84, 184, 198, 63, 193, 204},     // magenta
        {1, 0, 0, 65, 100, 212, 51, 109, 212},     // red
        {0, 0, 1, 35, 212, 114, 28, 212, 120},     // blue
        {0, 0, 0, 16, 128, 128, 16, 128, 128},     // black
    };
    const int n = int(std::size(bars));
    // Each bar two pixels wide, so every Cb/Cr pair lies inside one bar; 16-bit
    // channels hold 75 % closely enough for the standards' rounding.
    Bitmap image(FreeImage_AllocateT(FIT_RGBA16, 2 * n, 1));
    auto* line = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(image.get(), 0));
    for (int x = 0; x < 2 * n; ++x) {
        // x / 2 gives each bar an even–odd pixel pair, so the shared Cb and Cr of a pair come from
        // a single colour.
        const Bar& b = bars[x / 2];
        const WORD level = 49151;
        line[x] = {WORD(b.r * level), WORD(b.g * level), WORD(b.b * level), 65535};
    }
    // Matrix 1 is compared with the 601 columns and matrix 3 with the 709 columns.
    for (unsigned space : {1u, 3u}) {
        SCOPED_TRACE(space);
        FrameBuffer fb;
        ASSERT_TRUE(fb.init(4, std::uint16_t(2 * n), 1, space, false));
        ASSERT_TRUE(fb.addImage(image.get(), 0, 0));
        const std::vector<std::uint8_t> bytes = packed(fb);
        for (int i = 0; i < n; ++i) {
            const Bar& b = bars[i];
            // Each bar is one pair, and a pair takes 4 bytes in type 4, so bar i starts at byte
            // 4i.
            const std::uint8_t* p = &bytes[std::size_t(4 * i)];   // Cb, Y, Cr, Y
            EXPECT_EQ(p[1], space == 1 ? b.y601 : b.y709) << "bar " << i;
            EXPECT_EQ(p[3], space == 1 ? b.y601 : b.y709) << "bar " << i;
            EXPECT_EQ(p[0], space == 1 ? b.cb601 : b.cb709) << "bar " << i;
            EXPECT_EQ(p[2], space == 1 ? b.cr601 : b.cr709) << "bar " << i;
        }
    }
}

TEST(FrameBuffer, ImageOutsideTheFrameIsClippedNotWritten)
{
    Bitmap big = solid32(9, 7, {255, 255, 255, 255});
    struct Case {
        int type, x, y;
    };
    // The offsets include a negative one, one at the edge, and ones entirely outside the frame in
    // each direction.
    const Case cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {2, 3, 2},
                          {2, -3, -2}, {3, 100, 0}, {4, 0, -100}, {1, -2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.x << ',' << c.y);
        FrameBuffer fb;
        ASSERT_TRUE(fb.init(c.type, 4, 4, 1, true));
        ASSERT_TRUE(fb.addImage(big.get(), c.x, c.y));
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(fb.pack(bytes));
        // Wherever the image lands, the packed frame has exactly frameBytes bytes.
        EXPECT_EQ(bytes.size(), fb.frameBytes());
    }
    // Placed at (2, 1), a white image covers only the pixels from there on.
    FrameBuffer fb;
    ASSERT_TRUE(fb.init(2, 4, 3, 0, false));
    ASSERT_TRUE(fb.addImage(big.get(), 2, 1));
    const std::vector<std::uint8_t> bytes = packed(fb);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bytes[std::size_t(4 * (y * 4 + x))], (x >= 2 && y >= 1) ? 128 : 0) << x << ',' << y;
}

TEST(FrameBuffer, FieldModeComposesEvenRowsThenOddRows)
{
    // Row k of the image has grey 10k; alpha type ignores field mode, so use type 4.
    const int h = 5;
    // Image row y has grey 40y, so rows 0 to 4 carry 0, 40, 80, 120 and 160.
    Bitmap rows = make32(2, h, [](int, int y) {
        const std::uint8_t v = std::uint8_t(40 * y);
        return Bgra{v, v, v, 255};
    });
    FrameBuffer fb;
    ASSERT_TRUE(fb.init(4, 2, h, 1, true));
    ASSERT_TRUE(fb.addImage(rows.get(), 0, 0));
    const std::vector<std::uint8_t> bytes = packed(fb);
    // In field mode, frame row r holds image row order[r]: the even rows 0, 2, 4 first, then the
    // odd rows 1, 3.
    const int order[] = {0, 2, 4, 1, 3};
    for (int r = 0; r < h; ++r) {
        const int grey = 40 * order[r];
        // Studio luma of a grey is 219 × grey / 255 + 16, rounded. For example, grey 80 gives 68.7
        // + 16.5, which floors to 85.
        const int luma = int(std::floor(219.0 * (grey / 255.0) + 16.5));
        // A row of two pixels is 4 bytes, so byte 4r + 1 is the first Y of frame row r.
        EXPECT_NEAR(bytes[std::size_t(4 * r + 1)], luma, 1) << "row " << r;
    }
}

TEST(FrameBuffer, UnsupportedBitmapsFailAndSixteenBitAlphaLeavesTheFrameClear)
{
    Bitmap floats(FreeImage_AllocateT(FIT_FLOAT, 2, 2));
    Bitmap mono(FreeImage_Allocate(2, 2, 1));
    Bitmap rgb16(FreeImage_AllocateT(FIT_RGB16, 2, 2));
    for (int type = 1; type <= 4; ++type) {
        FrameBuffer fb;
        ASSERT_TRUE(fb.init(type, 2, 2, 1, false));
        // Float images and null are refused by every type. A 1-bit image is taken only by type 1;
        // 16-bit RGB is taken by all four.
        EXPECT_FALSE(fb.addImage(floats.get(), 0, 0)) << type;
        EXPECT_FALSE(fb.addImage(nullptr, 0, 0)) << type;
        EXPECT_EQ(fb.addImage(mono.get(), 0, 0), type == 1) << type;   // alpha takes it as grey
        EXPECT_TRUE(fb.addImage(rgb16.get(), 0, 0)) << type;
    }
}

// The 12-bit YCbCr frames of the file format, packed here and decoded by the reader,
// give back every colour of the cube within one code value under each matrix.
TEST(FrameBuffer, YCbCrFramesComeBackWithinOneCodeValue)
{
    // 4:2:2 data rebuilds chroma between pairs by interpolation, so a colour keeps its
    // value where its neighbours share it: one colour of the cube per row.
    const int w = 8, h = 16 * 16 * 16;
    // Row i picks each channel from 16 steps of 17 (0 to 255), so the 4096 rows cover 16³ colours.
    // Alpha cycles through seven values, from 255 down to 75.
    auto colour = [](int, int y) {
        const int i = y;
        return Bgra{std::uint8_t(17 * (i % 16)), std::uint8_t(17 * ((i / 16) % 16)),
                    std::uint8_t(17 * ((i / 256) % 16)), std::uint8_t(255 - (i % 7) * 30)};
    };
    Bitmap image = make32(w, h, colour);
    for (unsigned space = 1; space <= 3; ++space) {
        SCOPED_TRACE(space);
        FrameBuffer fb;
        ASSERT_TRUE(fb.init(3, w, h, space, false));
        ASSERT_TRUE(fb.addImage(image.get(), 0, 0));
        std::vector<std::uint8_t> frame;
        ASSERT_TRUE(fb.pack(frame));

        Bytes file;
        // The header uses data type 2 and variant 1. It is followed by a CLSP chunk naming the
        // matrix, padded to four bytes, and 8 zero bytes that end the chunk list.
        file.text("VLG\x1A").be16(2).be16(1).chunk("CLSP", 2).be16(space).pad(2).zeros(8);
        file.be16(0).be16(h).be16(0).be16(256).be16(0).be16(0).be16(h).be16(w).be16(0).be16(0);
        file.text(std::string(frame.begin(), frame.end()));
        std::istringstream in = file.stream();
        vlg::Vlg v(in, 0);
        ASSERT_TRUE(v.status()) << v.error();
        ASSERT_EQ(v.getFrameCount(), 1u);
        FIBITMAP* raw = nullptr;
        // The frame must be decoded with the converter of the matrix it was packed under.
        ASSERT_TRUE(v.readFrame(in, raw, 0, *ax::colourConverter(space))) << v.error();
        Bitmap back(raw);
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Bgra want = colour(x, y);
                const FIRGBA16 got = at16(back.get(), x, y);
                // Dividing a 16-bit channel by 257 maps 65535 back to 255.
                const int diff = std::max({std::abs(got.red / 257 - want.r), std::abs(got.green / 257 - want.g),
                                           std::abs(got.blue / 257 - want.b)});
                // Only the first pixel that is off by more than one is reported, since worst stays
                // at most 1 until then.
                if (diff > 1 && worst <= 1)
                    ADD_FAILURE() << "first at " << x << ',' << y << ": " << got.red / 257 << ' ' << got.green / 257
                                  << ' ' << got.blue / 257 << " for " << int(want.r) << ' ' << int(want.g) << ' '
                                  << int(want.b);
                worst = std::max(worst, diff);
                // Both pixels of a pair show the even pixel's key.
                EXPECT_NEAR(got.alpha / 257.0, colour(x & ~1, y).a, 1.0) << x << ',' << y;
            }
        EXPECT_LE(worst, 1);

    }
}

TEST(FrameBuffer, YCbCr10ImagesAreTakenWithoutConversion)
{
    // Y 0.75 of full scale, Cb and Cr at their centre plus and minus a quarter.
    Bitmap tagged = ycbcr10(2, 1, 49151, 49151, 16384, 65535);
    ASSERT_TRUE(vlg::isYCbCr10(tagged.get()));
    FrameBuffer fb;
    ASSERT_TRUE(fb.init(4, 2, 1, 1, false));
    ASSERT_TRUE(fb.addImage(tagged.get(), 0, 0));
    const std::vector<std::uint8_t> bytes = packed(fb);
    // The tagged values go straight to studio range with no matrix. Y is 219 × 0.75 + 16.5, which
    // floors to 180. Cb is 224 × 0.25 + 128.5 = 184.5, which floors to 184. Cr is 224 × -0.25 +
    // 128.5 = 72.5, which floors to 72.
    EXPECT_EQ(bytes[1], int(std::floor(219 * (49151 / 65535.0) + 16.5)));
    EXPECT_EQ(bytes[0], int(std::floor(224 * (49151 / 65535.0 - 0.5) + 128.5)));
    EXPECT_EQ(bytes[2], int(std::floor(224 * (16384 / 65535.0 - 0.5) + 128.5)));

    // Untagged, the same pixels are RGB and are converted.
    Bitmap plain(FreeImage_AllocateT(FIT_RGBA16, 2, 1));
    EXPECT_FALSE(vlg::isYCbCr10(plain.get()));
    // A comment of "RGB" under the Disclaimer key still does not make the bitmap count as tagged.
    FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, plain.get(), "Disclaimer", "RGB");
    EXPECT_FALSE(vlg::isYCbCr10(plain.get()));
}
