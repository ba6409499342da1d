/*
 * Checks the zlf writer and reader. `ZlfHeader` writes a 64-byte header with little-endian fields
 * at fixed offsets and truncates the name and description. `Zlf` validates the magic of a stream
 * and reports where picture data starts and ends. `ZlfFrame` must be initialised once before
 * `addImage`, `pack` or `write`. It converts bitmaps to three bytes per pixel (alternating Cb/Cr,
 * luma, key), clipped to the frame.
 */
#include "Bitmaps.h"

#include "vlg/Zlf.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vlgtest;

namespace {

// Reads a little-endian 16-bit value from two bytes of a string.
std::uint16_t le16(const std::string& s, std::size_t at)
{
    return std::uint16_t(std::uint8_t(s[at]) | (std::uint8_t(s[at + 1]) << 8));
}

// Places one image and packs the frame; it uses EXPECT, so a failure still returns the packed
// bytes for the caller's checks.
std::vector<std::uint8_t> picture(zlf::ZlfFrame& frame, FIBITMAP* bmp, std::uint16_t x = 0, std::uint16_t y = 0)
{
    EXPECT_TRUE(frame.addImage(bmp, x, y));
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(frame.pack(out));
    return out;
}

} // namespace

TEST(Zlf, HeaderFieldsSitAtTheirOffsets)
{
    zlf::ZlfHeader h;
    bool nameCut = true, descriptionCut = true;
    // Width 101, height 51, x 33, y 17: sizes are rounded up to even and positions down.
    h.set(101, 51, 33, 17, "0123456789", "Station logo, top right", &nameCut, &descriptionCut);
    EXPECT_FALSE(nameCut);
    EXPECT_FALSE(descriptionCut);
    std::ostringstream out;
    h.write(out);
    const std::string b = out.str();
    ASSERT_EQ(b.size(), 64u);
    EXPECT_EQ(b.substr(0, 3), "ZLF");
    EXPECT_EQ(b[3], 3);
    EXPECT_EQ(le16(b, 4), 102);   // widths and heights rounded up to even
    EXPECT_EQ(le16(b, 6), 52);
    EXPECT_EQ(le16(b, 8), 32);    // positions rounded down to even
    EXPECT_EQ(le16(b, 10), 16);
    EXPECT_EQ(b.substr(12, 10), "0123456789");   // a full name has no NUL
    EXPECT_EQ(b.substr(22, 23), "Station logo, top right");
    EXPECT_EQ(b[22 + 23], '\0');
    EXPECT_EQ(b[54], 2);
    EXPECT_EQ(b.substr(55), std::string(9, '\0'));

    // An 11-character name is cut to 10 bytes and a 40-character description to 32; both flags
    // report the cut.
    h.set(2, 2, 0, 0, "01234567890", std::string(40, 'd'), &nameCut, &descriptionCut);
    EXPECT_TRUE(nameCut);
    EXPECT_TRUE(descriptionCut);
    EXPECT_EQ(h.nameText(), "0123456789");
    EXPECT_EQ(h.descriptionText(), std::string(32, 'd'));
}

TEST(Zlf, ReaderTakesHeaderAndPositionsAndRefusesForeignFiles)
{
    zlf::ZlfHeader h;
    h.set(4, 2, 10, 20, "logo", "desc");
    std::ostringstream out;
    h.write(out);
    zlf::ZlfFrame frame;
    ASSERT_TRUE(frame.init(h.width, h.height));
    Bitmap white = solid32(4, 2, {255, 255, 255, 255});
    ASSERT_TRUE(frame.addImage(white.get(), 0, 0));
    ASSERT_TRUE(frame.write(out));
    const std::string file = out.str();
    // 64 header bytes plus 3 bytes for each of the 4 x 2 pixels makes 88.
    EXPECT_EQ(file.size(), 64u + 3 * 4 * 2);

    std::istringstream in(file, std::ios::binary);
    zlf::Zlf z(in);
    EXPECT_TRUE(z.valid());
    EXPECT_TRUE(z.good());
    EXPECT_EQ(z.dataStart(), 64);
    EXPECT_EQ(z.dataEnd(), std::streamoff(file.size()));
    EXPECT_EQ(z.header().x, 10);
    EXPECT_EQ(z.header().nameText(), "logo");
    // The stream's state flags are cleared before `isZlf` reads it again.
    in.clear();
    EXPECT_TRUE(zlf::Zlf::isZlf(in));

    std::istringstream bare(file.substr(0, 64), std::ios::binary);
    zlf::Zlf headerOnly(bare);
    EXPECT_TRUE(headerOnly.valid());
    EXPECT_EQ(headerOnly.dataStart(), 64);
    EXPECT_EQ(headerOnly.dataEnd(), 64);

    std::string foreign = file;
    // Breaking the magic makes the file invalid while the stream stays readable, and both data
    // offsets are 0.
    foreign[2] = 'G';
    std::istringstream f(foreign, std::ios::binary);
    zlf::Zlf bad(f);
    EXPECT_FALSE(bad.valid());
    EXPECT_TRUE(bad.good());
    EXPECT_EQ(bad.dataStart(), 0);
    EXPECT_EQ(bad.dataEnd(), 0);

    // 20 bytes cannot hold the 64-byte header, so the reader reports the stream as not good.
    std::istringstream shortFile(file.substr(0, 20), std::ios::binary);
    zlf::Zlf cut(shortFile);
    EXPECT_FALSE(cut.valid());
    EXPECT_FALSE(cut.good());
}

TEST(Zlf, PicturesPackChromaLumaKeyWithOneCbCrSequence)
{
    {
        zlf::ZlfFrame frame;
        ASSERT_TRUE(frame.init(2, 1));
        Bitmap white = solid32(2, 1, {255, 255, 255, 255});
        // Each pixel is chroma, luma, key. White gives neutral 128 with luma and key at 235; black
        // has luma 16; a transparent pixel has key 0.
        EXPECT_EQ(picture(frame, white.get()), (std::vector<std::uint8_t>{128, 235, 235, 128, 235, 235}));
        Bitmap black = solid32(2, 1, {0, 0, 0, 255});
        EXPECT_EQ(picture(frame, black.get()), (std::vector<std::uint8_t>{128, 16, 235, 128, 16, 235}));
        Bitmap clear = solid32(2, 1, {0, 0, 0, 0});
        EXPECT_EQ(picture(frame, clear.get())[2], 0);
    }
    {
        // Blue has Cb far above neutral and Cr a little below: a 3 x 2 picture shows the
        // alternation running on across rows.
        zlf::ZlfFrame frame;
        ASSERT_TRUE(frame.init(3, 2));
        Bitmap blue = solid32(3, 2, {255, 0, 0, 255});
        const std::vector<std::uint8_t> b = picture(frame, blue.get());
        ASSERT_EQ(b.size(), 18u);
        // With three pixels per row, chroma runs Cb, Cr, Cb, and pixel 3, the first of row 1,
        // continues with Cr.
        const int first[] = {b[0], b[3], b[6]};   // row 0: Cb, Cr, Cb
        const int second = b[9];                   // row 1 starts with Cr
        EXPECT_GT(first[0], 180);
        EXPECT_LT(first[1], 128);
        EXPECT_GT(first[2], 160);
        EXPECT_LT(second, 128);
    }
}

TEST(Zlf, OddCropSizeLeavesAnEmptyColumnAndRow)
{
    zlf::ZlfHeader h;
    // The 101 x 51 header gives a 102 x 52 frame; column 101 and row 51 lie outside the bitmap and
    // stay at luma 16, key 0, chroma 128.
    h.set(101, 51, 0, 0, "odd", "");
    zlf::ZlfFrame frame;
    ASSERT_TRUE(frame.init(h.width, h.height));
    Bitmap red = solid32(101, 51, {0, 0, 255, 255});
    const std::vector<std::uint8_t> b = picture(frame, red.get());
    const std::size_t w = 102;
    for (std::size_t y = 0; y < 52; ++y) {
        // The byte offset of pixel (101, y) is 3 * (y * 102 + 101).
        const std::uint8_t* last = &b[3 * (y * w + 101)];
        EXPECT_EQ(last[1], 16) << y;
        EXPECT_EQ(last[2], 0) << y;
    }
    for (std::size_t x = 0; x < w; ++x) {
        const std::uint8_t* p = &b[3 * (51 * w + x)];
        EXPECT_EQ(p[0], 128) << x;
        EXPECT_EQ(p[1], 16) << x;
        EXPECT_EQ(p[2], 0) << x;
    }
}

TEST(Zlf, BitmapLargerThanTheFrameIsClipped)
{
    // Larger, and placed so that it overhangs the right and bottom edges: heap planes of
    // the exact sizes let ASan see any write outside them.
    struct Case {
        int w, h;
        std::uint16_t x, y;
    };
    // One bitmap larger than the frame, one overhanging both edges, two placed fully outside, and
    // one covering only the last pixel (7, 5).
    const Case cases[] = {{64, 64, 0, 0}, {8, 8, 6, 6}, {3, 3, 200, 0}, {3, 3, 0, 200}, {1, 1, 7, 5}};
    Bitmap ref;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << 'x' << c.h << " at " << c.x << ',' << c.y);
        zlf::ZlfFrame frame;
        ASSERT_TRUE(frame.init(8, 6));
        Bitmap white = solid32(c.w, c.h, {255, 255, 255, 255});
        const std::vector<std::uint8_t> b = picture(frame, white.get(), c.x, c.y);
        ASSERT_EQ(b.size(), 8u * 6 * 3);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool covered = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                // Byte 2 is the key: 235 under the white bitmap and 0 elsewhere.
                EXPECT_EQ(b[std::size_t(3 * (y * 8 + x) + 2)], covered ? 235 : 0) << x << ',' << y;
            }
    }
}

TEST(Zlf, FrameStateAndImageTypes)
{
    zlf::ZlfFrame frame;
    std::ostringstream out;
    Bitmap white = solid32(2, 2, {255, 255, 255, 255});
    // Before `init`, `addImage` and `write` both fail, and `write` outputs nothing; a second
    // `init` fails and keeps the first size.
    EXPECT_FALSE(frame.addImage(white.get(), 0, 0));
    EXPECT_FALSE(frame.write(out));
    EXPECT_TRUE(out.str().empty());
    ASSERT_TRUE(frame.init(2, 2));
    EXPECT_FALSE(frame.init(4, 4));
    EXPECT_EQ(frame.width(), 2);

    // Before any image the picture is zero quads: no key.
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(frame.pack(b));
    EXPECT_EQ(b[2], 0);

    // A 1-bit bitmap is accepted but changes nothing, so luma stays 16.
    Bitmap mono(FreeImage_Allocate(2, 2, 1));
    EXPECT_EQ(picture(frame, mono.get())[1], 16);   // placed nothing, still succeeds
    Bitmap floats(FreeImage_AllocateT(FIT_FLOAT, 2, 2));
    // Float images are refused.
    EXPECT_FALSE(frame.addImage(floats.get(), 0, 0));

    Bitmap rgba16(FreeImage_AllocateT(FIT_RGBA16, 2, 2));
    for (unsigned y = 0; y < 2; ++y) {
        auto* line = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(rgba16.get(), y));
        for (int x = 0; x < 2; ++x)
            line[x] = {65535, 65535, 65535, 32768};
    }
    const std::vector<std::uint8_t> half = picture(frame, rgba16.get());
    // 16-bit white reaches the same luma of 235 as 8-bit white.
    EXPECT_EQ(half[1], 235);
    EXPECT_EQ(half[2], 117);   // trunc(235 * 32768 / 65535)
}

TEST(Zlf, YCbCr10ImagesGoStraightToTheTopLeftCorner)
{
    // 12-bit studio samples in the top bits: white luma, neutral chroma, half key.
    Bitmap tagged = ycbcr10(4, 2, 3760 << 4, 2048 << 4, 2048 << 4, 32768);
    zlf::ZlfFrame frame;
    ASSERT_TRUE(frame.init(6, 2));
    const std::vector<std::uint8_t> b = picture(frame, tagged.get(), 2, 1);   // position ignored
    for (int x = 0; x < 6; ++x) {
        SCOPED_TRACE(x);
        const std::uint8_t* p = &b[std::size_t(3 * x)];
        if (x < 4) {
            EXPECT_EQ(p[0], 128);
            EXPECT_EQ(p[1], 235);
            EXPECT_EQ(p[2], 117);
        } else {
            EXPECT_EQ(p[2], 0);
        }
    }
}
