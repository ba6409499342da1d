#pragma once
// The records of a Vlg file: one class per chunk type, with the file header, the chunk
// header and the frame header. Every number is big-endian on the file. A record with
// several payload sizes keeps one presence flag per size ("version"); the newest
// version present tells what a file holds. Fixed text fields are NUL-padded byte arrays.

#include "ax/BinaryStream.h"
#include "ax/Container.h"
#include "ax/String.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FIMEMORY;
struct FIBITMAP;

namespace vlg {

// A colour field: four 16-bit words, most significant first, each 0x400 | trunc(c * 255)
// for red, green, blue and alpha in 0..1.
std::uint64_t packColour(double red, double green, double blue, double alpha);

// Copies text into a fixed NUL-padded field; text longer than the field is cut.
template <std::size_t N>
void setField(std::uint8_t (&field)[N], const std::string& text)
{
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
}
// The text of a fixed field up to its first NUL (the whole field when it has none).
template <std::size_t N>
std::string getField(const std::uint8_t (&field)[N])
{
    std::size_t n = 0;
    while (n < N && field[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

namespace detail {

// One field list serves reading and writing, so the two can never drift apart.
struct ReadIo {
    ax::BinaryReader& r;
    void operator()(std::uint8_t& v) { r.readU8(v); }
    void operator()(std::uint16_t& v) { r.readU16(v); }
    void operator()(std::int16_t& v) { r.readU16(v); }
    void operator()(std::uint32_t& v) { r.readU32(v); }
    void operator()(std::uint64_t& v) { r.readU64(v); }
    template <std::size_t N>
    void operator()(std::uint8_t (&a)[N]) { r.read(a, N); }
    template <std::size_t N>
    void operator()(std::uint16_t (&a)[N]) { r.readU16Array(a, N); }
};

struct WriteIo {
    ax::BinaryWriter& w;
    void operator()(std::uint8_t& v) { w.writeU8(v); }
    void operator()(std::uint16_t& v) { w.writeU16(v); }
    void operator()(std::int16_t& v) { w.writeU16(v); }
    void operator()(std::uint32_t& v) { w.writeU32(v); }
    void operator()(std::uint64_t& v) { w.writeU64(v); }
    template <std::size_t N>
    void operator()(std::uint8_t (&a)[N]) { w.write(a, N); }
    template <std::size_t N>
    void operator()(std::uint16_t (&a)[N]) { w.writeU16Array(a, N); }
};

void writeChunkHeader(ax::BinaryWriter& w, const char* tag, std::uint32_t size);
void writePadding(ax::BinaryWriter& w, std::uint32_t size);

} // namespace detail

// Base of the fixed-size records. Derived supplies kTag and
// `template <class Io> void fields(Io&, std::uint32_t version)`.
template <class Derived, std::uint32_t... Sizes>
class FixedRecord {
public:
    static constexpr std::array<std::uint32_t, sizeof...(Sizes)> kSizes{Sizes...};

    static bool accepts(std::uint32_t size)
    {
        for (std::uint32_t s : kSizes)
            if (s == size)
                return true;
        return false;
    }

    // Whether any version, or the version of that payload size, is present.
    bool present() const
    {
        for (bool p : m_present)
            if (p)
                return true;
        return false;
    }
    bool present(std::uint32_t size) const
    {
        for (std::size_t i = 0; i < kSizes.size(); ++i)
            if (kSizes[i] == size)
                return m_present[i];
        return false;
    }
    // The size of the newest version present, 0 when none is.
    std::uint32_t presentSize() const
    {
        for (std::size_t i = kSizes.size(); i-- > 0;)
            if (m_present[i])
                return kSizes[i];
        return 0;
    }
    void setPresent(std::uint32_t size, bool on = true)
    {
        for (std::size_t i = 0; i < kSizes.size(); ++i)
            if (kSizes[i] == size)
                m_present[i] = on;
    }
    // Newest version; the writers write this one unless told another.
    std::uint32_t size() const { return kSizes.back(); }

    // Reads the payload of one version; its presence follows the stream state.
    void read(ax::BinaryReader& r, std::uint32_t size)
    {
        detail::ReadIo io{r};
        static_cast<Derived*>(this)->fields(io, size);
        setPresent(size, !r.stream().fail());
    }
    // Writes the payload of one version (the newest by default).
    void write(ax::BinaryWriter& w, std::uint32_t size = kSizes.back()) const
    {
        detail::WriteIo io{w};
        const_cast<Derived*>(static_cast<const Derived*>(this))->fields(io, size);
    }
    // Chunk header, payload and padding.
    void writeChunk(ax::BinaryWriter& w, std::uint32_t size = kSizes.back()) const
    {
        detail::writeChunkHeader(w, Derived::kTag, size);
        write(w, size);
        detail::writePadding(w, size);
    }

private:
    std::array<bool, sizeof...(Sizes)> m_present{};
};

// File header: magic, data type (2 YCbCr with alpha, 7 RGB with alpha, 8 YCbCr 4:2:2),
// variant (1 with types 2 and 8, 2 with type 7).
struct SubHeader : FixedRecord<SubHeader, 8> {
    static constexpr char kTag[] = "";
    static constexpr std::uint8_t kLogoMagic[4] = {'V', 'L', 'G', 0x1A};
    static constexpr std::uint8_t kPlaylistMagic[4] = {'V', 'K', 'P', 0x1A};

    std::uint8_t magic[4] = {};
    std::uint16_t dataType = 0;
    std::uint16_t variant = 0;

    bool isLogo() const;
    bool isPlaylist() const;
    void setMagic(const std::uint8_t (&m)[4]);

    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(magic);
        io(dataType);
        io(variant);
    }
};

// Chunk header: four tag bytes (all zero in the end chunk) and the payload size.
struct SubChunk {
    char tag[4] = {};
    std::uint32_t size = 0;

    SubChunk() = default;
    SubChunk(const char* t, std::uint32_t s);
    bool isEnd() const { return tag[0] == 0; }
    bool is(const char* t) const;
    std::string tagText() const;
    void read(ax::BinaryReader& r);
    void write(ax::BinaryWriter& w) const;
};

// Frame header: ten 16-bit values. 0 vertical position, 1 frame height, 2 horizontal
// position, 3 width rounded up to 128, 6 frame height, 7 frame width, the rest 0.
struct SubFrameHeader : FixedRecord<SubFrameHeader, 20> {
    static constexpr char kTag[] = "";
    std::uint16_t values[10] = {};

    std::uint16_t width() const { return values[7]; }
    std::uint16_t height() const { return values[6]; }
    // Fills the values from a position and a frame size.
    void set(std::uint16_t top, std::uint16_t left, std::uint16_t width, std::uint16_t height);

    template <class Io>
    void fields(Io& io, std::uint32_t) { io(values); }
};

// CLSP: 1 SMPTE 125M, 2 SMPTE 240M, 3 SMPTE 274M.
struct SubColourSpace : FixedRecord<SubColourSpace, 2> {
    static constexpr char kTag[] = "CLSP";
    std::uint16_t colourSpace = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t) { io(colourSpace); }
};

// VSTD: the low 16 bits of the video standard's mode, then three zeros.
struct SubVideoStandard : FixedRecord<SubVideoStandard, 8> {
    static constexpr char kTag[] = "VSTD";
    std::uint16_t mode = 0;
    std::uint16_t reserved[3] = {};
    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(mode);
        io(reserved);
    }
};

// FAD4: 0, fade-in time, opacity 0..2047, hold time, fade-out time.
struct SubFade : FixedRecord<SubFade, 10> {
    static constexpr char kTag[] = "FAD4";
    std::uint16_t reserved = 0;
    std::uint16_t fadeIn = 0;
    std::uint16_t opacity = 0;
    std::uint16_t hold = 0;
    std::uint16_t fadeOut = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(reserved);
        io(fadeIn);
        io(opacity);
        io(hold);
        io(fadeOut);
    }
};

// CWND: centre of the display window; version 8 adds a flag word (2 for a 512-wide window).
struct SubWindow : FixedRecord<SubWindow, 4, 8> {
    static constexpr char kTag[] = "CWND";
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint32_t flags = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t version)
    {
        io(x);
        io(y);
        if (version >= 8)
            io(flags);
    }
};

// CWD2: centre of a second window; version 12 adds its width and height.
struct SubWindow2 : FixedRecord<SubWindow2, 4, 12> {
    static constexpr char kTag[] = "CWD2";
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t version)
    {
        io(x);
        io(y);
        if (version >= 12) {
            io(width);
            io(height);
        }
    }
};

// The 64-byte text style of the newest date, temperature and clock records and of CGEN.
struct TextStyle {
    std::uint8_t fontName[32] = {};   // UTF-8
    std::uint8_t nameKind = 0;        // 1 PostScript name, 2 family name
    std::uint8_t fontData = 0;
    std::uint8_t anchor = 0;          // CGEN only
    std::uint8_t reserved35 = 0;
    std::uint8_t flags = 0;           // bit 0 outline, bit 1 shadow
    std::uint8_t shadowX = 0;
    std::uint8_t shadowY = 0;
    std::uint8_t reserved39 = 0;
    std::uint64_t fontColour = 0;
    std::uint64_t outlineColour = 0;
    std::uint64_t shadowColour = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(fontName);
        io(nameKind);
        io(fontData);
        io(anchor);
        io(reserved35);
        io(flags);
        io(shadowX);
        io(shadowY);
        io(reserved39);
        io(fontColour);
        io(outlineColour);
        io(shadowColour);
    }
};

// The 24-byte text block of the first temperature and clock versions.
struct TextBlockHeader {
    std::uint16_t format = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t fontNumber = 0;
    std::uint16_t one = 1;
    std::uint16_t anchor = 0;   // 1: x is the left edge; 0: x is the centre
    std::uint16_t reserved[2] = {};
    std::uint64_t fontColour = 0;

    template <class Io>
    void fields(Io& io)
    {
        io(format);
        io(x);
        io(y);
        io(fontNumber);
        io(one);
        io(anchor);
        io(reserved);
        io(fontColour);
    }
};

// DAT2: date display; version 208 adds the text style.
struct SubDate : FixedRecord<SubDate, 144, 208> {
    static constexpr char kTag[] = "DAT2";
    std::uint8_t dateFormat[93] = {};
    std::uint8_t anchor = 0;
    std::uint8_t reserved[2] = {};
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t fontNumber = 0;
    std::uint16_t one = 1;
    std::uint64_t fontColour = 0;
    std::uint8_t fontName[32] = {};
    TextStyle style;

    template <class Io>
    void fields(Io& io, std::uint32_t version)
    {
        io(dateFormat);
        io(anchor);
        io(reserved);
        io(x);
        io(y);
        io(fontNumber);
        io(one);
        io(fontColour);
        io(fontName);
        if (version >= 208)
            style.fields(io);
    }
};

// TEMP: temperature display; 56 adds a font name, 120 the text style.
struct SubTemp : FixedRecord<SubTemp, 24, 56, 120> {
    static constexpr char kTag[] = "TEMP";
    TextBlockHeader header;
    std::uint8_t fontName[32] = {};
    TextStyle style;

    // The display code of "tempMode", "displayDegree" and "displayUnits".
    static std::uint16_t displayCode(int tempMode, bool degree, bool units);

    template <class Io>
    void fields(Io& io, std::uint32_t version)
    {
        header.fields(io);
        if (version >= 56)
            io(fontName);
        if (version >= 120)
            style.fields(io);
    }
};

// DCLK: digital clock; 64 adds a font name and the time offset, 128 the text style.
struct SubClock : FixedRecord<SubClock, 24, 64, 128> {
    static constexpr char kTag[] = "DCLK";
    TextBlockHeader header;
    std::uint8_t fontName[32] = {};
    std::uint16_t offsetEnabled = 0;
    std::int16_t offsetHours = 0;
    std::int16_t offsetMinutes = 0;
    std::int16_t offsetSeconds = 0;
    TextStyle style;

    // Splits a signed number of seconds; each part is truncated toward zero.
    void setOffset(int seconds);

    template <class Io>
    void fields(Io& io, std::uint32_t version)
    {
        header.fields(io);
        if (version >= 64) {
            io(fontName);
            io(offsetEnabled);
            io(offsetHours);
            io(offsetMinutes);
            io(offsetSeconds);
        }
        if (version >= 128)
            style.fields(io);
    }
};

// NDSC: the window of a video clip (written, never read back).
struct SubVideoWindow : FixedRecord<SubVideoWindow, 8> {
    static constexpr char kTag[] = "NDSC";
    std::uint16_t x = 0, y = 0, width = 0, height = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(x);
        io(y);
        io(width);
        io(height);
    }
};

// AHDR: a ticker area (written, never read back).
struct SubTickerArea : FixedRecord<SubTickerArea, 8> {
    static constexpr char kTag[] = "AHDR";
    std::uint16_t x = 0, y = 0, width = 0, height = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(x);
        io(y);
        io(width);
        io(height);
    }
};

// CRW3: crawl text style.
struct SubCrawlStyle : FixedRecord<SubCrawlStyle, 24> {
    static constexpr char kTag[] = "CRW3";
    std::uint8_t flags = 0;
    std::uint8_t reserved[5] = {};
    std::uint8_t shadowX = 0;
    std::uint8_t shadowY = 0;
    std::uint64_t outlineColour = 0;
    std::uint64_t shadowColour = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(flags);
        io(reserved);
        io(shadowX);
        io(shadowY);
        io(outlineColour);
        io(shadowColour);
    }
};

// TRSS: RSS source address, poll rate and separator, UTF-8.
struct SubRss : FixedRecord<SubRss, 1154> {
    static constexpr char kTag[] = "TRSS";
    std::uint8_t address[1024] = {};
    std::uint16_t pollRate = 0;
    std::uint8_t separator[128] = {};
    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(address);
        io(pollRate);
        io(separator);
    }
};

// TFIL: data file name (no folder) and separator, UTF-8.
struct SubDataFile : FixedRecord<SubDataFile, 152> {
    static constexpr char kTag[] = "TFIL";
    std::uint8_t fileName[24] = {};
    std::uint8_t separator[128] = {};
    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(fileName);
        io(separator);
    }
};

// TTDS: time source byte.
struct SubTimeSource : FixedRecord<SubTimeSource, 1> {
    static constexpr char kTag[] = "TTDS";
    std::uint8_t source = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t) { io(source); }
};

// CGEN: CG page. 176 the page and its ten line boxes; 184 adds repeat and flags; 280 adds
// the fade regions, the per-line anchors and vertical advances.
struct SubCg : FixedRecord<SubCg, 176, 184, 280> {
    static constexpr char kTag[] = "CGEN";
    std::uint8_t dataFile[24] = {};
    std::uint8_t transition = 0;
    std::uint8_t transitionDir = 0;
    std::uint16_t transitionDur = 0;
    std::uint16_t persist = 0;
    std::uint8_t lines = 0;
    std::uint8_t reserved31 = 0;
    TextStyle style;
    std::uint16_t lineBoxes[40] = {};   // ten entries of x, y, width, height
    std::uint32_t repeat = 0;
    std::uint32_t flags = 0;            // bit 0 resume, bit 1 vertical centre, bit 2 direction 2
    std::uint32_t regionCount = 0;
    std::uint16_t regions[30] = {};     // ten entries of summed height, start, end
    std::uint8_t anchors[10] = {};
    std::uint16_t reserved258 = 0;
    std::uint16_t vertAdvance[10] = {};

    template <class Io>
    void fields(Io& io, std::uint32_t version)
    {
        io(dataFile);
        io(transition);
        io(transitionDir);
        io(transitionDur);
        io(persist);
        io(lines);
        io(reserved31);
        style.fields(io);
        io(lineBoxes);
        if (version >= 184) {
            io(repeat);
            io(flags);
        }
        if (version >= 280) {
            io(regionCount);
            io(regions);
            io(anchors);
            io(reserved258);
            io(vertAdvance);
        }
    }
};

// LPOC: layer and quick transitions (written, never read back).
struct SubQuickTransition : FixedRecord<SubQuickTransition, 8> {
    static constexpr char kTag[] = "LPOC";
    std::uint16_t layer = 0;
    std::uint8_t quickIn = 0;
    std::uint8_t quickOut = 0;
    std::uint8_t inEffect = 0;
    std::uint8_t reserved5 = 0;
    std::uint8_t outEffect = 0;
    std::uint8_t reserved7 = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(layer);
        io(quickIn);
        io(quickOut);
        io(inEffect);
        io(reserved5);
        io(outEffect);
        io(reserved7);
    }
};

// ASQ2: repeat count of the sequence.
struct SubSeqRepeat : FixedRecord<SubSeqRepeat, 4> {
    static constexpr char kTag[] = "ASQ2";
    std::uint32_t repeatCount = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t) { io(repeatCount); }
};

// ACLK: analog clock. The hand images that may follow the 40 bytes are not part of the
// record: the reader remembers where they start, the compiler appends them itself.
struct SubAnalogClock : FixedRecord<SubAnalogClock, 32, 40> {
    static constexpr char kTag[] = "ACLK";
    std::uint8_t kind = 2;
    std::uint8_t handSize = 0;
    std::uint8_t offset = 0;
    std::uint8_t hourSteps = 24;
    std::uint8_t minuteSteps = 60;
    std::uint8_t secondSteps = 15;
    std::uint8_t handOrder = 0;
    std::uint8_t reserved7 = 0;
    std::uint64_t handColours[3] = {};
    std::uint16_t offsetEnabled = 0;
    std::int16_t offsetHours = 0;
    std::int16_t offsetMinutes = 0;
    std::int16_t offsetSeconds = 0;

    // The hand order byte of a "handOrder" value 0..5; 0 for another value.
    static std::uint8_t handOrderCode(int handOrder);
    void setOffset(int seconds);

    template <class Io>
    void fields(Io& io, std::uint32_t version)
    {
        io(kind);
        io(handSize);
        io(offset);
        io(hourSteps);
        io(minuteSteps);
        io(secondSteps);
        io(handOrder);
        io(reserved7);
        io(handColours[0]);
        io(handColours[1]);
        io(handColours[2]);
        if (version >= 40) {
            io(offsetEnabled);
            io(offsetHours);
            io(offsetMinutes);
            io(offsetSeconds);
        }
    }
};

// CLK2: analog clock geometry; the last value is twice the hand image size.
struct SubClockGeometry : FixedRecord<SubClockGeometry, 8> {
    static constexpr char kTag[] = "CLK2";
    std::uint16_t length = 0;
    std::uint16_t offsetX = 0;
    std::uint16_t offsetY = 0;
    std::uint16_t doubleHandSize = 0;
    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(length);
        io(offsetX);
        io(offsetY);
        io(doubleHandSize);
    }
};

// PLST: up to sixteen media names of a binary playlist.
struct SubPlaylist : FixedRecord<SubPlaylist, 258> {
    static constexpr char kTag[] = "PLST";
    static constexpr std::size_t kNames = 16;
    static constexpr std::size_t kNameSize = 16;
    std::uint16_t count = 0;
    std::uint8_t names[kNames * kNameSize] = {};

    // Name i (0..15) up to its first NUL; a full 16-byte name has none.
    std::string name(std::size_t i) const;
    // The names in use: the first count, never more than sixteen.
    std::vector<std::string> names16() const;

    template <class Io>
    void fields(Io& io, std::uint32_t)
    {
        io(count);
        io(names);
    }
};

// ---- variable-size records -------------------------------------------------------

// One entry of the crawl table. Types: 0 8-bit, 1 16-bit, 2 32-bit, 3 64-bit, 4 text.
class DynamicSubTable {
public:
    enum Type : std::uint8_t { U8 = 0, U16 = 1, U32 = 2, U64 = 3, Text = 4 };

    explicit DynamicSubTable(std::uint8_t type) : m_type(type) {}

    void set8(std::uint8_t v) { setValue(v); }
    void set16(std::uint16_t v) { setValue(v); }
    void set32(std::uint32_t v) { setValue(v); }
    void set64(std::uint64_t v) { setValue(v); }
    void setText(const ax::String& text);
    // The text as wide text; false when no text is set.
    bool getText(ax::String& out) const;

    bool present() const { return m_present; }
    void setPresent(bool on) { m_present = on; }
    std::uint8_t type() const { return m_type; }
    std::uint64_t value() const { return m_value; }
    const std::u16string& utf16() const { return m_text; }

    // Bytes of the value on the file: 1, 2, 4, 8, or the UTF-8 length of the text
    // (never more than 255: a longer text is cut at a character boundary).
    std::uint8_t valueLength() const;
    void writeValue(ax::BinaryWriter& w) const;
    // Reads a value of len bytes. A number takes the big-endian value of its bytes;
    // a text is converted from UTF-8 and left unset when it is not valid UTF-8.
    void readValue(const std::uint8_t* bytes, std::uint8_t len);

private:
    void setValue(std::uint64_t v)
    {
        m_value = v;
        m_present = true;
    }
    std::string utf8() const;

    bool m_present = false;
    std::uint8_t m_type;
    std::uint64_t m_value = 0;
    std::u16string m_text;
    bool m_hasText = false;
};

// CRW2: the crawl settings, key byte to entry, ascending keys.
struct SubCrawl {
    static constexpr char kTag[] = "CRW2";
    bool present = false;
    ax::ContainerT<unsigned char, DynamicSubTable> table;

    // Fills the table with the keys the compiler may set, each of its type.
    void addDefaultEntries();
    // Bytes the present entries take on the file.
    std::uint32_t size() const;
    // Reads a payload of the given bytes: only keys in the table are taken; others are
    // skipped. Present only when the entries consume exactly the payload.
    void read(const std::uint8_t* data, std::size_t size);
    // Writes every present entry and then clears its present flag.
    void writeChunk(ax::BinaryWriter& w);
};

// TEXT and PTXT: UTF-8 text without terminator.
template <char A, char B, char C, char D>
struct TextRecord {
    static constexpr char kTag[] = {A, B, C, D, 0};
    bool present = false;
    ax::String text;

    std::uint32_t size() const;
    // Replaces the text only when the bytes are valid UTF-8.
    void read(const std::uint8_t* data, std::size_t size);
    void writeChunk(ax::BinaryWriter& w) const;
};
using SubText = TextRecord<'T', 'E', 'X', 'T'>;
using SubShapedText = TextRecord<'P', 'T', 'X', 'T'>;

// One segment of an animation sequence.
struct ASeqSeg {
    bool present = false;
    std::uint16_t level = 2047;   // 0..2047, 2047 fully visible
    std::uint16_t repeat = 0;
    std::uint16_t count = 0;      // number of frame indices
    std::uint16_t fourth = 0;
    std::vector<std::uint16_t> frames;
};

// ASEQ: segment count, total frame count, segments padded to eight indices.
struct SubASeq {
    static constexpr char kTag[] = "ASEQ";
    bool present = false;
    std::uint16_t segmentCount = 0;
    std::uint16_t frameCount = 0;
    ax::ContainerVectorT<ASeqSeg> segments;

    std::uint32_t size() const;
    // Reads a payload; false (and absent) when the segments run past it.
    bool read(const std::uint8_t* data, std::size_t size);
    void writeChunk(ax::BinaryWriter& w) const;
};

// PRVW: a PNG preview of 192 by 192 pixels, held in a FreeImage memory stream.
class SubPreview {
public:
    static constexpr char kTag[] = "PRVW";

    SubPreview() = default;
    SubPreview(const SubPreview&) = delete;
    SubPreview& operator=(const SubPreview&) = delete;
    ~SubPreview();

    bool present() const { return m_stream != nullptr; }
    // Rescales the bitmap to 192 by 192 (bicubic) and encodes it as PNG, replacing any
    // earlier preview. False when there is no bitmap or a step fails.
    bool setImage(FIBITMAP* bitmap);
    // Decodes the preview; null when there is none. The caller owns the bitmap.
    FIBITMAP* getBitmap() const;
    std::uint32_t getSize() const;
    // Takes a payload, only when no preview is held yet.
    void read(const std::uint8_t* data, std::size_t size);
    void write(ax::BinaryWriter& w) const;
    void writeChunk(ax::BinaryWriter& w) const;

private:
    FIMEMORY* m_stream = nullptr;
};

} // namespace vlg
