/*
 * Checks the vlg record format end to end. `fillAll` sets every record of a `Vlg`. The first test
 * writes those records and two frame-buffer frames to one stream, reads it all back, compares
 * fields, then writes the read records again and requires the same bytes. The other tests check
 * that chunks carry a big-endian size in bytes 4 to 7 and are padded to four bytes, that CG chunks
 * of three sizes read back by their size, the value-packing helpers, and the table that
 * `applyTargetRule` applies to product, output and width.
 */
#include "Bitmaps.h"
#include "Bytes.h"

#include "vlg/FrameBuffer.h"
#include "vlg/TargetRule.h"
#include "vlg/Vlg.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vlgtest;

namespace {

// Runs one chunk writer into a string stream and returns its bytes, so the padding test can look
// at the header and payload directly.
std::string chunkBytes(const std::function<void(ax::BinaryWriter&)>& write)
{
    std::ostringstream out;
    ax::BinaryWriter w(out, true);
    write(w);
    return out.str();
}

// Every record the reader takes back, filled with values that tell fields apart.
void fillAll(vlg::Vlg& v)
{
    // JRA with rgb yields data type 7, and at width 1920 colour space 3, which the round-trip test
    // expects after reading.
    ASSERT_TRUE(vlg::applyTargetRule("JRA", "rgb", 1920, v.getHeader(), v.getColourSpace()));
    v.getVideoStandard().mode = 0x1234;
    // The `setPresent` argument is the record's size; the reader reports it through
    // `present(size)`, as the date record is checked at 208 below.
    v.getVideoStandard().setPresent(8);
    vlg::SubFade& fade = v.getFade();
    fade.fadeIn = 11, fade.opacity = 2047, fade.hold = 33, fade.fadeOut = 44;
    fade.setPresent(10);
    v.getWindow().x = 300, v.getWindow().y = 40, v.getWindow().flags = 2;
    v.getWindow().setPresent(8);
    v.getWindow2().x = 5, v.getWindow2().width = 640, v.getWindow2().height = 48;
    v.getWindow2().setPresent(12);

    vlg::SubDate& date = v.getDate();
    vlg::setField(date.dateFormat, "%A %d %B");
    date.anchor = 1, date.x = 12, date.y = 34, date.fontNumber = 3;
    date.fontColour = vlg::packColour(1, 0.5, 0, 1);
    vlg::setField(date.fontName, "DejaVu Sans");
    vlg::setField(date.style.fontName, "DejaVuSans-Bold");
    date.style.nameKind = 1, date.style.flags = 2, date.style.shadowX = 3;
    // The date record of size 208 carries the format string, anchor, position, font and style
    // fields set above.
    date.setPresent(208);

    vlg::SubTemp& temp = v.getTemp();
    // `displayCode(1, true, false)` is read back as format 8; `RecordValueRules` lists other
    // combinations.
    temp.header.format = vlg::SubTemp::displayCode(1, true, false);
    temp.header.x = 99;
    vlg::setField(temp.fontName, "Liberation Sans");
    temp.setPresent(120);

    vlg::SubClock& clock = v.getClock();
    clock.header.format = 2;
    clock.offsetEnabled = 1;
    // 3725 seconds is 1 h 2 min 5 s, and the negative offset comes back with each part negated:
    // -1, -2, -5.
    clock.setOffset(-3725);
    clock.style.shadowColour = vlg::packColour(0, 0, 0, 0.5);
    clock.setPresent(128);

    // Default entries are created here, but only those given a value below become present; entry 5
    // is never set and reads back absent.
    v.getCrawl().addDefaultEntries();
    v.getCrawlEntry(1)->set16(300);
    v.getCrawlEntry(2)->set8(7);
    v.getCrawlEntry(6)->setText(L"\u00c4rial \u2713");
    v.getCrawlEntry(8)->set64(vlg::packColour(1, 1, 1, 1));
    // Two 16-bit halves in one 32-bit value: 48 in the high half and 400 in the low half, 3146128
    // in all.
    v.getCrawlEntry(15)->set32((48u << 16) | 400u);
    v.getCrawlEntry(18)->set32(3600);
    v.getCrawl().present = true;
    v.getCrawlStyle().flags = 3, v.getCrawlStyle().shadowY = 2;
    v.getCrawlStyle().setPresent(24);

    // Non-Latin text checks that wide characters survive the shaped-text record.
    v.getShapedText().text = L"\u0645\u0631\u062d\u0628\u0627";
    v.getShapedText().present = true;
    vlg::setField(v.getRss().address, "https://feeds.example.invalid/news.rss");
    v.getRss().pollRate = 60;
    vlg::setField(v.getRss().separator, " | ");
    v.getRss().setPresent(1154);
    v.getText().text = L"Hello w\u00f6rld";
    v.getText().present = true;
    vlg::setField(v.getDataFile().fileName, "scores.txt");
    vlg::setField(v.getDataFile().separator, ",");
    v.getDataFile().setPresent(152);
    v.getTimeSource().source = 1;
    v.getTimeSource().setPresent(1);

    vlg::SubCg& cg = v.getCg();
    vlg::setField(cg.dataFile, "page.txt");
    cg.transition = 3, cg.transitionDir = 2, cg.transitionDur = 20, cg.persist = 120, cg.lines = 3;
    // Every line box gets a distinct value; index 39 holds 39 * 7 + 1 = 274, which is checked
    // after reading.
    for (int i = 0; i < 40; ++i)
        cg.lineBoxes[i] = std::uint16_t(i * 7 + 1);
    cg.repeat = 5, cg.flags = 7, cg.regionCount = 2;
    for (int i = 0; i < 30; ++i)
        cg.regions[i] = std::uint16_t(i * 3);
    cg.anchors[0] = 2, cg.anchors[9] = 1;
    cg.vertAdvance[2] = 44;
    cg.setPresent(280);

    vlg::SubASeq& seq = v.getASeq();
    // Two segments of 3 and 8 frames alternating 0 and 1; only the first repeats, and its frames
    // read back as {0, 1, 0}.
    for (std::uint16_t n : {3, 8}) {
        auto* s = new vlg::ASeqSeg;
        s->repeat = n == 3 ? 1 : 0;
        for (std::uint16_t k = 0; k < n; ++k)
            s->frames.push_back(std::uint16_t(k % 2));
        s->count = n;
        seq.segments.push_back(s);
    }
    seq.segmentCount = 2, seq.frameCount = 2, seq.present = true;
    v.getSeqRepeat().repeatCount = 4;
    v.getSeqRepeat().setPresent(4);

    // Channels are given as blue, green, red, alpha, so this is opaque red. The preview reads back
    // 192 pixels wide with red 255 at its centre.
    Bitmap picture = solid32(20, 10, {0, 0, 255, 255});
    ASSERT_TRUE(v.getPreview().setImage(picture.get()));

    vlg::SubAnalogClock& ac = v.getAnalogClock();
    // Code 3 maps to hand order 33 in the `orders` table of `RecordValueRules`.
    ac.handSize = 64, ac.handOrder = vlg::SubAnalogClock::handOrderCode(3);
    ac.handColours[1] = vlg::packColour(0, 1, 0, 1);
    // The same 3725 seconds as the clock; only the 5-second part is checked on the analog clock.
    ac.setOffset(3725);
    ac.setPresent(40);
    v.getClockGeometry().length = 80, v.getClockGeometry().doubleHandSize = 130;
    v.getClockGeometry().setPresent(8);
    // The last two values, 4 by 2, match the size of the frame buffer the test writes after the
    // records.
    v.getFrameHeader().set(40, 100, 4, 2);
}

} // namespace

TEST(VlgRoundTrip, RecordsAndFramesWrittenAreReadBackEqual)
{
    vlg::Vlg out(0);
    fillAll(out);
    std::ostringstream file;
    // The record bytes are kept before any frame is appended, so they can be compared with a
    // second write of what was read.
    ASSERT_TRUE(out.write(file));
    const std::string records = file.str();
    // Crawl entries are written once: their present flags clear.
    EXPECT_FALSE(out.getCrawlEntry(1)->present());

    vlg::FrameBuffer fb;
    // Data type 7 with the crawl flag picks alpha frames, 4 by 2 to match the frame header set in
    // `fillAll`.
    ASSERT_TRUE(fb.init(vlg::outputTypeOf(7, true), 4, 2, 3, false));   // crawl: alpha frames
    for (int f = 0; f < 2; ++f) {
        // The first channel of each frame comes back as alpha: 1.0 gives 255 and 0.5 gives 127,
        // rounded down.
        fb.fill(ax::ColourQuad{f == 0 ? 1.0f : 0.5f, 0, 0, 0});
        ASSERT_TRUE(fb.write(file));
    }

    std::istringstream in(file.str(), std::ios::binary);
    // The reader takes the whole stream, records followed by frames, and keeps its position so
    // `readFrame` can reuse `in`.
    vlg::Vlg back(in, vlg::Vlg::DefaultCrawlEntries);
    ASSERT_TRUE(back.status()) << back.error();
    EXPECT_EQ(back.getFrameCount(), 2u);
    EXPECT_EQ(back.getKind(), vlg::Vlg::KindCg);   // CGEN 280 decides first
    EXPECT_EQ(back.getHeader().dataType, 7);
    EXPECT_EQ(back.getColourSpace().colourSpace, 3);
    EXPECT_EQ(vlg::getField(back.getDate().dateFormat), "%A %d %B");
    EXPECT_TRUE(back.getDate().present(208));
    EXPECT_EQ(back.getTemp().header.format, 8);
    EXPECT_EQ(back.getClock().offsetHours, -1);
    EXPECT_EQ(back.getClock().offsetMinutes, -2);
    EXPECT_EQ(back.getClock().offsetSeconds, -5);
    EXPECT_EQ(back.getAnalogClock().handOrder, 33);
    EXPECT_EQ(back.getAnalogClock().offsetSeconds, 5);
    EXPECT_EQ(back.getText().text, ax::String(L"Hello w\u00f6rld"));
    EXPECT_EQ(back.getShapedText().text, ax::String(L"\u0645\u0631\u062d\u0628\u0627"));
    ax::String font;
    ASSERT_TRUE(back.getCrawlEntry(6)->getText(font));
    EXPECT_EQ(font, ax::String(L"\u00c4rial \u2713"));
    EXPECT_EQ(back.getCrawlEntry(18)->value(), 3600u);
    EXPECT_FALSE(back.getCrawlEntry(5)->present());
    EXPECT_EQ(back.getCg().lineBoxes[39], 39 * 7 + 1);
    EXPECT_EQ(back.getCg().vertAdvance[2], 44);
    ASSERT_EQ(back.getASeq().segments.size(), 2u);
    EXPECT_EQ(back.getASeq().segments[0]->frames, (std::vector<std::uint16_t>{0, 1, 0}));
    EXPECT_EQ(back.getPreview().getSize(), out.getPreview().getSize());
    Bitmap preview(back.getPreview().getBitmap());
    ASSERT_TRUE(preview);
    EXPECT_EQ(FreeImage_GetWidth(preview.get()), 192u);
    EXPECT_EQ(at32(preview.get(), 96, 96).r, 255);

    // Everything read is written again byte for byte.
    std::ostringstream again;
    ASSERT_TRUE(back.write(again));
    // A byte-for-byte match shows that no record is lost, reordered or resized between the read
    // and the second write.
    EXPECT_EQ(again.str(), records);

    for (std::uint32_t f = 0; f < 2; ++f) {
        FIBITMAP* raw = nullptr;
        // Frames are fetched by index from the same stream the records were read from.
        ASSERT_TRUE(back.readFrame(in, raw, f, ax::Smpte274()));
        Bitmap frame(raw);
        EXPECT_EQ(at32(frame.get(), 3, 1).a, f == 0 ? 255 : 127);
    }
}

// Each chunk starts with 8 header bytes, bytes 4 to 7 being the big-endian payload size. The
// payload is then padded to a multiple of four. For 5 text bytes that gives 8 + 5 + 3 = 16 bytes.
TEST(VlgRoundTrip, VariableChunksArePaddedToFourBytes)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t payload;
    };
    vlg::SubText five;
    five.text = L"abcde";
    vlg::SubText eight;
    eight.text = L"abcdefgh";
    vlg::SubASeq three;
    auto* seg = new vlg::ASeqSeg;
    seg->frames = {4, 5, 6};
    three.segments.push_back(seg);
    three.segmentCount = 1;
    vlg::SubASeq eightIdx;
    auto* seg8 = new vlg::ASeqSeg;
    seg8->frames.assign(8, 1);
    eightIdx.segments.push_back(seg8);
    vlg::SubCrawl emptyText;
    // Crawl entry 5 of text kind with empty text writes its key byte and a length byte of 0, a
    // 2-byte payload.
    emptyText.table.insert(5, new vlg::DynamicSubTable(vlg::DynamicSubTable::Text));
    emptyText.table.get(5)->setText(L"");

    // ASEQ of 3 indices: 4 + 8 bytes before the indices, 6 bytes for the indices and 10 zero
    // bytes, 28 in all. With 8 indices the 16 index bytes need no zeros.
    const Case cases[] = {
        {"TEXT of 5", chunkBytes([&](ax::BinaryWriter& w) { five.writeChunk(w); }), 5},
        {"TEXT of 8", chunkBytes([&](ax::BinaryWriter& w) { eight.writeChunk(w); }), 8},
        {"ASEQ of 3 indices", chunkBytes([&](ax::BinaryWriter& w) { three.writeChunk(w); }), 4 + 8 + 6 + 10},
        {"ASEQ of 8 indices", chunkBytes([&](ax::BinaryWriter& w) { eightIdx.writeChunk(w); }), 4 + 8 + 16},
        {"CRW2 empty text", chunkBytes([&](ax::BinaryWriter& w) { emptyText.writeChunk(w); }), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& b = c.bytes;
        ASSERT_GE(b.size(), 8u);
        const std::uint32_t size = (std::uint8_t(b[4]) << 24) | (std::uint8_t(b[5]) << 16) | (std::uint8_t(b[6]) << 8)
            | std::uint8_t(b[7]);
        EXPECT_EQ(size, c.payload);
        // `(4 - p % 4) % 4` adds no padding for payloads already aligned, such as 8 or 28, rather
        // than 4.
        EXPECT_EQ(b.size(), 8 + c.payload + (4 - c.payload % 4) % 4);
    }
    // The ASEQ of three indices carries five zero values after them.
    const std::string seqBytes = cases[2].bytes;
    // Indices are stored big-endian, so 4 is the bytes 0x00 0x04.
    EXPECT_EQ(seqBytes.substr(8 + 4 + 8, 16), std::string("\0\x04\0\x05\0\x06", 6) + std::string(10, '\0'));
    // The crawl text of no bytes has length 0.
    EXPECT_EQ(cases[4].bytes.substr(8, 2), std::string("\x05\0", 2));
}

// For each CG size, the stream holds: the 8-byte header, the CG chunk of 8 + version bytes, an
// 8-byte empty chunk, then the 20-byte frame header. The reader must take the CG record by its
// stored size.
TEST(VlgRoundTrip, OlderCgVersionsAreWrittenAndReadByTheirSize)
{
    for (std::uint32_t version : {176u, 184u, 280u}) {
        SCOPED_TRACE(version);
        vlg::SubCg cg;
        cg.lines = 3;
        cg.lineBoxes[39] = 65535;
        cg.repeat = 9;
        cg.vertAdvance[9] = 12;
        std::ostringstream out;
        ax::BinaryWriter w(out, true);
        vlg::SubHeader h;
        h.setMagic(vlg::SubHeader::kLogoMagic);
        h.dataType = 7;
        h.write(w);
        cg.writeChunk(w, version);
        vlg::SubChunk().write(w);
        vlg::SubFrameHeader fh;
        fh.set(0, 0, 2, 2);
        fh.write(w);
        EXPECT_EQ(out.str().size(), 8 + 8 + version + 8 + 20);

        std::istringstream in(out.str(), std::ios::binary);
        vlg::Vlg v(in, 0);
        ASSERT_TRUE(v.status()) << v.error();
        EXPECT_EQ(v.getCg().presentSize(), version);
        EXPECT_EQ(v.getCg().lineBoxes[39], 65535);
        // Fields past the end of a shorter chunk read back as zero: `repeat` needs at least 184
        // bytes and `vertAdvance` needs 280. Line box 39 fits within 176.
        EXPECT_EQ(v.getCg().repeat, version >= 184 ? 9u : 0u);
        EXPECT_EQ(v.getCg().vertAdvance[9], version >= 280 ? 12 : 0);
    }
}

TEST(VlgRoundTrip, RecordValueRules)
{
    EXPECT_EQ(vlg::packColour(1, 0, 0.5, 1), 0x04FF0400047F04FFull);
    EXPECT_EQ(vlg::SubTemp::displayCode(0, true, true), 2);
    EXPECT_EQ(vlg::SubTemp::displayCode(0, false, false), 3);
    EXPECT_EQ(vlg::SubTemp::displayCode(1, false, true), 4);
    // Each display code is a combination of the three arguments; with (1, true, false) giving 8,
    // as used in `fillAll`.
    EXPECT_EQ(vlg::SubTemp::displayCode(2, true, true), 0);
    const std::uint8_t orders[] = {6, 9, 18, 33, 24, 36};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vlg::SubAnalogClock::handOrderCode(i), orders[i]);
    // `width()` returns the width given to `set`, 130, although `values[3]` holds 256.
    vlg::SubFrameHeader fh;
    fh.set(40, 100, 130, 60);
    EXPECT_EQ(fh.values[3], 256);
    EXPECT_EQ(fh.values[1], 60);
    EXPECT_EQ(fh.width(), 130);

    // A crawl text longer than the length byte is cut before a whole character.
    vlg::DynamicSubTable entry(vlg::DynamicSubTable::Text);
    // 128 ASCII bytes plus 100 two-byte characters make 328 bytes. A one-byte length allows at
    // most 255, but 128 + 127 would split a character, so 126 bytes are kept.
    entry.setText(ax::String(128, L'a') + ax::String(100, L'\u00e9'));   // 128 + 200 bytes
    EXPECT_EQ(entry.valueLength(), 128 + 126);
}

// Products are matched case-sensitively, so "jra" fails, as do an unknown product, an unknown
// output and HXBU with rgb. Width 720, 1280 and 1920 give colour space 1, 2 and 3. Width 1024
// gives 0, and then the colour-space record is not present.
TEST(TargetRule, ProductsAndOutputsGiveTheirFormats)
{
    struct Case {
        const char* product;
        const char* output;
        int width;
        bool ok;
        int dataType, variant, colourSpace, outputType;
    };
    const Case cases[] = {
        {"JRA", "rgb", 720, true, 7, 2, 1, 2},      {"ekn", "ycbcr", 1280, true, 2, 1, 2, 3},
        {"ekn-sw", "rgb", 1920, true, 7, 2, 3, 2},  {"GTA", "ycbcr", 1920, true, 2, 1, 3, 3},
        {"HXBD", "ycbcr", 720, true, 2, 1, 1, 3},   {"HXBU", "ycbcr", 1920, true, 8, 1, 3, 4},
        {"GTB", "rgb", 720, false, 0, 0, 0, 0},     {"HXBU", "rgb", 720, false, 0, 0, 0, 0},
        {"jra", "rgb", 720, false, 0, 0, 0, 0},     {"JRA", "yuv", 720, false, 0, 0, 0, 0},
        {"GTA", "ycbcr", 1024, true, 2, 1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.product << ' ' << c.output << ' ' << c.width);
        vlg::SubHeader h;
        vlg::SubColourSpace cs;
        ASSERT_EQ(vlg::applyTargetRule(c.product, c.output, c.width, h, cs), c.ok);
        if (!c.ok) {
            // A refused rule leaves the header record not present.
            EXPECT_FALSE(h.present());
            continue;
        }
        EXPECT_TRUE(h.isLogo());
        EXPECT_EQ(h.dataType, c.dataType);
        EXPECT_EQ(h.variant, c.variant);
        EXPECT_EQ(cs.colourSpace, c.colourSpace);
        EXPECT_EQ(cs.present(), c.colourSpace != 0);
        EXPECT_EQ(vlg::outputTypeOf(h.dataType, false), c.outputType);
    }
}
