/*
 * These tests build complete files byte by byte and check what vlg::Vlg makes of them. They cover
 * the parsed records, RGB and 12-bit YCbCr frame decoding, crawl entry tables, analog clock hand
 * images, animation sequences, the accepted sizes of fixed chunks, and getKind. Each file is
 * parsed in the constructor, checked through status and the getters, and then frames or hand
 * images are read from the same stream. Most tests put an ASQ2 chunk right after the chunk under
 * test, so a reader that consumes too many or too few bytes fails there.
 */
#include "Bitmaps.h"
#include "Bytes.h"

#include "vlg/Vlg.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vlgtest;

namespace {

// The fourth word is the width rounded up to a multiple of 128, so 2 gives 128. The first and
// third words are 10 and 20, so values[0] can be checked.
Bytes frameHeader(unsigned w, unsigned h)
{
    Bytes b;
    b.be16(10).be16(h).be16(20).be16((w + 127) / 128 * 128).be16(0).be16(0).be16(h).be16(w).be16(0).be16(0);
    return b;
}

// A 32-byte font field, eight single bytes and three 64-bit values: 64 bytes in all.
Bytes textStyle()
{
    Bytes b;
    b.field("Arial", 32).u8(2).u8(7).u8(1).u8(0).u8(3).u8(2).u8(4).u8(0);
    b.be64(0x04FF04FF04FF04FFull).be64(0x0400040004000400ull).be64(0x0480048004800480ull);
    return b;
}

// An RGB logo of three 2x2 frames with a colour space, a fade, a text, an unknown
// chunk, a CG page of three lines in use and a sequence repeat count.
Bytes rgbLogo()
{
    Bytes b;
    b.text("VLG\x1A").be16(7).be16(2);
    b.chunk("CLSP", 2).be16(3).pad(2);
    b.chunk("FAD4", 10).be16(0).be16(25).be16(1023).be16(100).be16(50).pad(10);
    b.chunk("TEXT", 5).text("h\xC3\xA9ll").pad(5);
    b.chunk("ZZZZ", 6).text("junk!!").pad(6);
    // The chunk totals 176 bytes: the 24-byte field plus eight bytes of settings (32), the 64-byte
    // style (96), and forty 16-bit line boxes (80).
    b.chunk("CGEN", 176).field("news.txt", 24).u8(1).u8(2).be16(20).be16(120).u8(3).u8(0);
    b.append(textStyle());
    // The forty line boxes are 0, 10, … 390.
    for (int i = 0; i < 40; ++i)
        b.be16(10 * i);
    // This chunk parses correctly only if exactly 176 bytes of CGEN were consumed.
    b.chunk("ASQ2", 4).be32(9);
    b.zeros(8);
    b.append(frameHeader(2, 2));
    for (int f = 0; f < 3; ++f)
        for (int p = 0; p < 4; ++p)
            b.u8(p == 3 ? 64 : 128).u8(10 * f + p).u8(100 + p).u8(200 + f);
    return b;
}

} // namespace

TEST(VlgReader, HandBuiltLogoGivesItsRecordsAndFrames)
{
    const Bytes file = rgbLogo();
    std::istringstream in = file.stream();
    vlg::Vlg v(in, 0);
    ASSERT_TRUE(v.status()) << v.error();

    EXPECT_EQ(v.getHeader().dataType, 7);
    EXPECT_EQ(v.getHeader().variant, 2);
    EXPECT_TRUE(v.getColourSpace().present());
    EXPECT_EQ(v.getColourSpace().colourSpace, 3);
    EXPECT_EQ(v.getFade().fadeIn, 25);
    EXPECT_EQ(v.getFade().opacity, 1023);
    EXPECT_EQ(v.getFade().fadeOut, 50);
    EXPECT_TRUE(v.getText().present);
    EXPECT_EQ(v.getText().text, ax::String(L"h\u00e9ll"));

    vlg::SubCg& cg = v.getCg();
    EXPECT_TRUE(cg.present(176));
    EXPECT_FALSE(cg.present(280));
    EXPECT_EQ(vlg::getField(cg.dataFile), "news.txt");
    EXPECT_EQ(cg.transitionDir, 2);
    EXPECT_EQ(cg.persist, 120);
    EXPECT_EQ(cg.lines, 3);
    EXPECT_EQ(vlg::getField(cg.style.fontName), "Arial");
    EXPECT_EQ(cg.style.flags, 3);
    EXPECT_EQ(cg.style.outlineColour, 0x0400040004000400ull);
    EXPECT_EQ(cg.lineBoxes[39], 390);   // all ten entries, though three are in use
    EXPECT_TRUE(v.getSeqRepeat().present());
    EXPECT_EQ(v.getSeqRepeat().repeatCount, 9u);   // the chunk after CGEN lines up

    EXPECT_EQ(v.getWidth(), 2);
    EXPECT_EQ(v.getHeight(), 2);
    EXPECT_EQ(v.getFrameHeader().values[0], 10);
    // Three frames of 16 bytes reach exactly to the end of the file.
    EXPECT_EQ(v.frameDataStart() + 3 * 16, v.fileEnd());
    EXPECT_EQ(v.getFrameCount(), 3u);
    EXPECT_EQ(v.getKind(), vlg::Vlg::KindAnimation);

    FIBITMAP* raw = nullptr;
    // The frames are RGB data, so the matrix passed here has no effect on the colours checked
    // below.
    ASSERT_TRUE(v.readFrame(in, raw, 2, ax::Smpte274()));
    Bitmap frame(raw);
    ASSERT_EQ(FreeImage_GetBPP(frame.get()), 32u);
    // Rows run from the top of the picture: pixel 1 is the top row's right pixel.
    const Bgra p1 = at32(frame.get(), 1, 0);
    EXPECT_EQ(p1.r, 21);
    EXPECT_EQ(p1.g, 101);
    EXPECT_EQ(p1.b, 202);
    EXPECT_EQ(p1.a, 255);
    const Bgra p3 = at32(frame.get(), 1, 1);
    EXPECT_EQ(p3.r, 23);
    // 64 on the 0..128 scale is 127.5 of 255, which comes out as 127.
    EXPECT_EQ(p3.a, 127);   // 64 of 128
}

TEST(VlgReader, CrawlFramesAreOneAlphaBytePerPixelWhateverTheDataType)
{
    Bytes b;
    b.text("VLG\x1A").be16(2).be16(1);
    Bytes table;
    // Each entry is a key byte, a length byte, then that many value bytes.
    table.u8(1).u8(2).be16(0x0102);
    table.u8(6).u8(5).text("Arial");
    table.u8(8).u8(8).be64(0x0400041004200430ull);
    table.u8(13).u8(1).u8(1);
    table.u8(99).u8(3).text("xyz");   // a key the table does not hold is skipped
    // The entries total 29 bytes (4 + 7 + 10 + 3 + 5), so 3 pad bytes follow.
    b.chunk("CRW2", std::uint32_t(table.size())).append(table).pad(std::uint32_t(table.size()));
    b.zeros(8).append(frameHeader(4, 1));
    // Four alpha bytes, one per pixel, even though data type 2 elsewhere uses 3-byte words.
    b.u8(0).u8(64).u8(128).u8(255);

    std::istringstream in = b.stream();
    vlg::Vlg v(in, vlg::Vlg::DefaultCrawlEntries);
    ASSERT_TRUE(v.status()) << v.error();
    EXPECT_TRUE(v.getCrawl().present);
    EXPECT_EQ(v.getCrawlEntry(1)->value(), 0x0102u);
    EXPECT_EQ(v.getCrawlEntry(8)->value(), 0x0400041004200430ull);
    EXPECT_EQ(v.getCrawlEntry(13)->value(), 1u);
    ax::String font;
    ASSERT_TRUE(v.getCrawlEntry(6)->getText(font));
    EXPECT_EQ(font, ax::String(L"Arial"));
    // Key 5 is known to the table but absent from this file.
    EXPECT_FALSE(v.getCrawlEntry(5)->present());
    // A key the entry table does not know throws rather than returning null.
    EXPECT_THROW(v.getCrawlEntry(99), ax::name_error);

    EXPECT_EQ(v.bytesPerPixel(), 1u);
    EXPECT_EQ(v.getFrameCount(), 1u);
    EXPECT_EQ(v.getKind(), vlg::Vlg::KindCrawl);
    FIBITMAP* raw = nullptr;
    ASSERT_TRUE(v.readFrame(in, raw, 0, ax::Smpte125m()));
    Bitmap frame(raw);
    // 64 gives 127 and 128 gives full alpha, as in RGB frames.
    const std::uint8_t alphas[] = {0, 127, 255, 255};   // above 128 is held at opaque
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(at32(frame.get(), x, 0).a, alphas[x]) << x;
}

TEST(VlgReader, CrawlTableThatOverrunsItsChunkIsNotPresent)
{
    Bytes b;
    b.text("VLG\x1A").be16(2).be16(1);
    // The entry claims 9 value bytes, but only 2 remain in the chunk.
    b.chunk("CRW2", 4).u8(1).u8(9).be16(7);   // says nine bytes, has two
    b.zeros(8).append(frameHeader(2, 1)).zeros(12);
    std::istringstream in = b.stream();
    vlg::Vlg v(in, vlg::Vlg::DefaultCrawlEntries);
    ASSERT_TRUE(v.status()) << v.error();
    EXPECT_FALSE(v.getCrawl().present);
    // The whole table is dropped, yet the file still parses.
    EXPECT_FALSE(v.getCrawlEntry(1)->present());
}

TEST(VlgReader, TwoPixelYCbCrFrameSharesTheFirstPixelsChromaAndKey)
{
    // Packs alpha and sample into 3 bytes, in the same layout that FrameBuffer writes for type 3.
    auto word = [](Bytes& b, unsigned alpha, unsigned sample) {
        b.u8(alpha >> 4).u8(((alpha & 0xF) << 4) | (sample >> 8)).u8(sample & 0xFF);
    };
    Bytes b;
    b.text("VLG\x1A").be16(2).be16(1).zeros(8).append(frameHeader(2, 1));
    word(b, 2048, 1500);   // even: alpha, Cb
    word(b, 2048, 2000);   // even: alpha, Y
    word(b, 2048, 2900);   // odd: alpha of the even pixel, Cr
    word(b, 0, 3000);      // odd: own alpha, Y

    std::istringstream in = b.stream();
    vlg::Vlg v(in, 0);
    ASSERT_TRUE(v.status()) << v.error();
    FIBITMAP* raw = nullptr;
    ASSERT_TRUE(v.readFrame(in, raw, 0, ax::Smpte125m()));
    Bitmap frame(raw);
    ASSERT_EQ(FreeImage_GetImageType(frame.get()), FIT_RGBA16);

    const ax::Smpte125m conv;
    for (int x = 0; x < 2; ++x) {
        SCOPED_TRACE(x);
        ax::ColourQuad ycc, rgb;
        // Expected colours run through the same normalisation and matrix. Both pixels use the even
        // pixel's Cb 1500, Cr 2900 and key 2048, so the odd pixel's own alpha of 0 is ignored and
        // alpha is 65535.
        ax::normaliseYCbCr(ycc, x == 0 ? 2000 : 3000, 1500, 2900, 2048, 12);
        conv.yCbCrToRgb(ycc, rgb);
        const FIRGBA16 p = at16(frame.get(), x, 0);
        EXPECT_NEAR(p.red, rgb.r() * 65535, 1.0);
        EXPECT_NEAR(p.green, rgb.g() * 65535, 1.0);
        EXPECT_NEAR(p.blue, rgb.b() * 65535, 1.0);
        EXPECT_EQ(p.alpha, 65535);
    }
}

TEST(VlgReader, ClockHandImagesAreRangeCheckedAndReadBottomUp)
{
    const unsigned s = 16, images = 2;
    Bytes b;
    b.text("VLG\x1A").be16(7).be16(2);
    // A 40-byte clock header plus two 16 × 16 images of one byte per pixel: 552 bytes.
    const std::uint32_t size = 40 + images * s * s;
    // The second byte is the hand image size, 16. The header is 8 bytes, then 24 zeros, then four
    // words: 40 in all.
    b.chunk("ACLK", size).u8(2).u8(s).u8(0).u8(24).u8(60).u8(15).u8(33).u8(0).zeros(24).be16(1).be16(1).be16(2).be16(5);
    for (unsigned n = 0; n < images; ++n)
        for (unsigned row = 0; row < s; ++row)
            for (unsigned x = 0; x < s; ++x)
                b.u8(n == 0 ? 128 : (row == 0 ? 64 : 0));
    b.zeros(8).append(frameHeader(2, 2)).zeros(16);

    std::istringstream in = b.stream();
    vlg::Vlg v(in, 0);
    ASSERT_TRUE(v.status()) << v.error();
    EXPECT_TRUE(v.getAnalogClock().present(40));
    EXPECT_EQ(v.getAnalogClock().handOrder, 33);
    EXPECT_EQ(v.getAnalogClock().offsetSeconds, 5);
    EXPECT_EQ(v.getKind(), vlg::Vlg::KindDisplay);
    // Hand images start after the 8-byte file header, the 8-byte chunk header and the 40-byte
    // clock header.
    EXPECT_EQ(v.handImagePosition(), 8 + 8 + 40);
    EXPECT_EQ(v.handImageCount(), images);

    FIBITMAP* raw = nullptr;
    ASSERT_TRUE(v.readHandImage(in, raw, 1));
    Bitmap hand(raw);
    // The first row stored is the picture's bottom row.
    EXPECT_EQ(at32(hand.get(), 3, int(s) - 1).a, 127);
    EXPECT_EQ(at32(hand.get(), 3, 0).a, 0);
    // Where alpha is zero, the colour reads as white.
    EXPECT_EQ(at32(hand.get(), 3, 0).r, 255);

    // -1 and 2 lie just outside the two images; the larger values lie far past them.
    for (int n : {-1, 2, 203, 100000}) {
        EXPECT_FALSE(v.readHandImage(in, raw, n)) << n;
        EXPECT_EQ(raw, nullptr);
        EXPECT_FALSE(v.error().empty());
    }
}

TEST(VlgReader, ClockGeometryHalvesTheHandImageSize)
{
    Bytes b;
    b.text("VLG\x1A").be16(7).be16(2);
    // One 16 × 16 image fills the 256 bytes.
    b.chunk("ACLK", 40 + 256).u8(2).u8(16).zeros(38).zeros(256);
    // With CLK2 present, hand images are 8 pixels, so the same 256 bytes hold four 8 × 8 images
    // and index 4 is past the end.
    b.chunk("CLK2", 8).be16(50).be16(0).be16(0).be16(16);
    b.zeros(8).append(frameHeader(2, 2));
    std::istringstream in = b.stream();
    vlg::Vlg v(in, 0);
    ASSERT_TRUE(v.status()) << v.error();
    EXPECT_EQ(v.handImageSize(), 8);
    EXPECT_EQ(v.handImageCount(), 4u);
    FIBITMAP* raw = nullptr;
    EXPECT_TRUE(v.readHandImage(in, raw, 3));
    Bitmap keep(raw);
    EXPECT_EQ(FreeImage_GetWidth(raw), 8u);
    FIBITMAP* none = nullptr;
    EXPECT_FALSE(v.readHandImage(in, none, 4));
}

TEST(VlgReader, SequenceFrameCountWinsWhenTheDataHoldsMore)
{
    Bytes b;
    b.text("VLG\x1A").be16(7).be16(2);
    // Nine words (18 bytes) plus the 10 zero bytes below make up the 28-byte chunk. Its segment
    // holds frames 0, 1, 0.
    b.chunk("ASEQ", 4 + 8 + 16).be16(1).be16(2).be16(2047).be16(1).be16(3).be16(0).be16(0).be16(1).be16(0);
    b.zeros(10);   // five zero indices pad three to eight
    b.zeros(8).append(frameHeader(2, 2)).zeros(16 * 4);
    std::istringstream in = b.stream();
    vlg::Vlg v(in, 0);
    ASSERT_TRUE(v.status()) << v.error();
    ASSERT_EQ(v.getASeq().segments.size(), 1u);
    EXPECT_EQ(v.getASeq().segments[0]->frames, (std::vector<std::uint16_t>{0, 1, 0}));
    // Four frames sit in the data, but the count follows the sequence.
    EXPECT_EQ(v.getFrameCount(), 2u);
}

TEST(VlgReader, DataTypesWithoutADecoderHaveNoFrames)
{
    Bytes b;
    // Data type 8 parses, but its frames cannot be decoded.
    b.text("VLG\x1A").be16(8).be16(1).zeros(8).append(frameHeader(2, 2)).zeros(8);
    std::istringstream in = b.stream();
    vlg::Vlg v(in, 0);
    ASSERT_TRUE(v.status());
    EXPECT_EQ(v.getFrameCount(), 0u);
    EXPECT_EQ(v.getKind(), vlg::Vlg::KindNone);
    FIBITMAP* raw = nullptr;
    EXPECT_FALSE(v.readFrame(in, raw, 0, ax::Smpte125m()));
    EXPECT_EQ(raw, nullptr);
}

TEST(VlgReader, FixedChunksAreReadInExactlyTheirSizes)
{
    struct Case {
        const char* tag;
        std::vector<std::uint32_t> sizes;
    };
    const Case cases[] = {
        {"CLSP", {2}}, {"VSTD", {8}}, {"FAD4", {10}}, {"CWND", {4, 8}}, {"CWD2", {4, 12}},
        {"DAT2", {144, 208}}, {"TEMP", {24, 56, 120}}, {"DCLK", {24, 64, 128}}, {"CRW3", {24}},
        {"TRSS", {1154}}, {"TFIL", {152}}, {"TTDS", {1}}, {"CGEN", {176, 184, 280}}, {"ASQ2", {4}},
        {"CLK2", {8}}, {"ACLK", {32, 40, 41}}, {"PLST", {258}},
    };
    // The chunk under test is zero-filled to the given size and padded. An ASQ2 chunk holding 77
    // follows it.
    auto file = [](const char* tag, std::uint32_t size) {
        Bytes b;
        b.text("VLG\x1A").be16(7).be16(2).chunk(tag, size).zeros(size).pad(size);
        b.chunk("ASQ2", 4).be32(77);   // must still line up after the chunk under test
        b.zeros(8).append(frameHeader(2, 2)).zeros(16);
        return b;
    };
    for (const Case& c : cases) {
        for (std::uint32_t size : c.sizes) {
            SCOPED_TRACE(testing::Message() << c.tag << ' ' << size);
            Bytes b = file(c.tag, size);
            std::istringstream in = b.stream();
            vlg::Vlg v(in, 0);
            ASSERT_TRUE(v.status()) << v.error();
            // Reading 77 proves that the chunk was consumed at exactly its own size.
            EXPECT_EQ(v.getSeqRepeat().repeatCount, 77u);
        }
        if (std::string(c.tag) == "ACLK")
            continue;   // every ACLK size from 40 up is a clock with hand images
        // One below the smallest size, one above the largest, and the smallest plus two. For TEMP
        // that is 23, 121 and 26; any of these that is itself a valid size is skipped.
        for (std::uint32_t size : {c.sizes.front() - 1, c.sizes.back() + 1, c.sizes.front() + 2}) {
            if (std::find(c.sizes.begin(), c.sizes.end(), size) != c.sizes.end())
                continue;
            SCOPED_TRACE(testing::Message() << c.tag << ' ' << size << " (not a version)");
            Bytes b = file(c.tag, size);
            std::istringstream in = b.stream();
            vlg::Vlg v(in, 0);
            EXPECT_FALSE(v.status());
        }
    }
}

TEST(VlgReader, KindFollowsTheRecordsAndTheFrameCount)
{
    struct Case {
        const char* what;
        Bytes chunks;
        int frames;
        int kind;
    };
    const Case cases[] = {
        {"one frame", Bytes(), 1, vlg::Vlg::KindStill},
        {"two frames", Bytes(), 2, vlg::Vlg::KindAnimation},
        {"no frame", Bytes(), 0, vlg::Vlg::KindNone},
        {"newest clock", Bytes().chunk("DCLK", 128).zeros(128), 1, vlg::Vlg::KindDisplay},
        {"older clock", Bytes().chunk("DCLK", 64).zeros(64), 2, vlg::Vlg::KindAnimation},
        {"newest date", Bytes().chunk("DAT2", 208).zeros(208), 0, vlg::Vlg::KindDisplay},
        {"newest temperature", Bytes().chunk("TEMP", 120).zeros(120), 1, vlg::Vlg::KindDisplay},
        {"older CG page", Bytes().chunk("CGEN", 184).zeros(184), 1, vlg::Vlg::KindStill},
        {"analog clock", Bytes().chunk("ACLK", 40).zeros(40).chunk("CGEN", 176).zeros(176), 1, vlg::Vlg::KindDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b;
        // Frames are 16 bytes each, so the byte count sets the frame count directly.
        b.text("VLG\x1A").be16(7).be16(2).append(c.chunks).zeros(8).append(frameHeader(2, 2)).zeros(16u * c.frames);
        std::istringstream in = b.stream();
        vlg::Vlg v(in, 0);
        ASSERT_TRUE(v.status()) << v.error();
        EXPECT_EQ(v.getFrameCount(), std::uint32_t(c.frames));
        EXPECT_EQ(v.getKind(), c.kind);
    }
}
