/*
 * Implements the chunk records declared in VlgRecords.h: colour packing, chunk headers and 4-byte
 * padding, the frame header, display code tables, the crawl table, the text and sequence records,
 * and the PNG preview. Each writer works the same way: it computes the payload size, writes the
 * chunk header with it, writes the payload, then pads to a multiple of four. Because of this, a
 * record's size() and its writer must produce the same byte count. The crawl entries keep their
 * text as UTF-16 and convert to and from UTF-8 only at the file boundary, using ICU. The preview
 * is kept as encoded PNG bytes in a FreeImage memory stream.
 */
#include "vlg/VlgRecords.h"

#include <FreeImage.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vlg {
namespace {

// Worked values: c 0.5 gives trunc(127.5) = 127, so the word is 0x47F; c 1.2 gives 306, clamped to
// 255 (0x4FF); a negative c gives 0x400.
std::uint16_t colourWord(double c)
{
    // trunc(c * 255) of a 0..1 channel; out-of-range channels are held to the 8-bit field.
    double v = std::trunc(c * 255.0);
    v = std::clamp(v, 0.0, 255.0);
    return static_cast<std::uint16_t>(0x400 | static_cast<unsigned>(v));
}

// Number of padding bytes after a payload of the size.
std::uint32_t padding(std::uint32_t size) { return (4 - size % 4) % 4; }

} // namespace

std::uint64_t packColour(double red, double green, double blue, double alpha)
{
    // Red takes the top word and alpha the bottom; packColour(1, 0, 0, 1) is 0x04FF0400040004FF.
    return (std::uint64_t(colourWord(red)) << 48) | (std::uint64_t(colourWord(green)) << 32)
        | (std::uint64_t(colourWord(blue)) << 16) | std::uint64_t(colourWord(alpha));
}

namespace detail {

void writeChunkHeader(ax::BinaryWriter& w, const char* tag, std::uint32_t size)
{
    // Tag bytes after the first NUL stay zero; see the SubChunk constructor.
    SubChunk(tag, size).write(w);
}

void writePadding(ax::BinaryWriter& w, std::uint32_t size)
{
    static const std::uint8_t zeros[4] = {};
    // Writes 0 to 3 zero bytes so that the next chunk starts on a 4-byte boundary: a size of 10
    // gives 2 bytes, a size of 8 gives none.
    w.write(zeros, padding(size));
}

} // namespace detail

// ---- headers ---------------------------------------------------------------------

bool SubHeader::isLogo() const { return std::memcmp(magic, kLogoMagic, 4) == 0; }
bool SubHeader::isPlaylist() const { return std::memcmp(magic, kPlaylistMagic, 4) == 0; }
void SubHeader::setMagic(const std::uint8_t (&m)[4]) { std::memcpy(magic, m, 4); }

SubChunk::SubChunk(const char* t, std::uint32_t s) : size(s)
{
    // Copies at most four characters and stops at a NUL or a null pointer; the remaining bytes
    // keep their zero default, so a null tag makes an end chunk.
    for (int i = 0; i < 4 && t && t[i]; ++i)
        tag[i] = t[i];
}

// Compares all four bytes, so t must point at four readable bytes.
bool SubChunk::is(const char* t) const { return std::memcmp(tag, t, 4) == 0; }

std::string SubChunk::tagText() const
{
    std::string out;
    for (char c : tag)
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

void SubChunk::read(ax::BinaryReader& r)
{
    r.read(tag, 4);
    r.readU32(size);
}

void SubChunk::write(ax::BinaryWriter& w) const
{
    w.write(tag, 4);
    w.writeU32(size);
}

void SubFrameHeader::set(std::uint16_t top, std::uint16_t left, std::uint16_t width, std::uint16_t height)
{
    std::fill(std::begin(values), std::end(values), 0);
    values[0] = top;
    values[1] = height;
    values[2] = left;
    // Rounds up to the next multiple of 128: a width of 300 gives 384, and a width of 256 stays
    // 256.
    values[3] = static_cast<std::uint16_t>((width + 127u) / 128u * 128u);
    values[6] = height;
    values[7] = width;
}

// ---- display records -------------------------------------------------------------

std::uint16_t SubTemp::displayCode(int tempMode, bool degree, bool units)
{
    static const std::uint16_t codes[2][2][2] = {
        // [mode][degree][units]
        {{3, 1}, {7, 2}},
        {{6, 4}, {8, 5}},
    };
    // For example, mode 1 with degree and without units gives codes[1][1][0] = 8; any mode other
    // than 0 or 1 gives 0.
    if (tempMode != 0 && tempMode != 1)
        return 0;
    return codes[tempMode][degree ? 1 : 0][units ? 1 : 0];
}

namespace {
void splitSeconds(int seconds, std::int16_t& h, std::int16_t& m, std::int16_t& s)
{
    // Integer division truncates toward zero, so -3725 seconds gives -1 h, -2 m and -5 s.
    h = static_cast<std::int16_t>(seconds / 3600);
    int rest = seconds % 3600;
    m = static_cast<std::int16_t>(rest / 60);
    s = static_cast<std::int16_t>(rest % 60);
}
} // namespace

void SubClock::setOffset(int seconds) { splitSeconds(seconds, offsetHours, offsetMinutes, offsetSeconds); }
void SubAnalogClock::setOffset(int seconds) { splitSeconds(seconds, offsetHours, offsetMinutes, offsetSeconds); }

std::uint8_t SubAnalogClock::handOrderCode(int handOrder)
{
    // Bits 4-5 place the hour hand, 2-3 the minute hand, 0-1 the second hand.
    static const std::uint8_t codes[6] = {6, 9, 18, 33, 24, 36};
    // Order 0 gives 6 (binary 000110): hour 0, minute 1, second 2.
    return handOrder >= 0 && handOrder < 6 ? codes[handOrder] : 0;
}

std::string SubPlaylist::name(std::size_t i) const
{
    if (i >= kNames)
        return std::string();
    // Name i starts at byte i * 16, so name 2 starts at byte 32.
    const std::uint8_t* p = names + i * kNameSize;
    std::size_t n = 0;
    while (n < kNameSize && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::vector<std::string> SubPlaylist::names16() const
{
    std::vector<std::string> out;
    // The count comes from the file and may exceed sixteen; a count of 20 still gives only 16
    // names.
    const std::size_t n = std::min<std::size_t>(count, kNames);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(name(i));
    return out;
}

// ---- crawl table -----------------------------------------------------------------

void DynamicSubTable::setText(const ax::String& text)
{
    m_text = ax::toUtf16(text);
    // Also sets the present flag, so the next writeChunk includes this entry.
    m_hasText = true;
    m_present = true;
}

bool DynamicSubTable::getText(ax::String& out) const
{
    if (!m_hasText)
        return false;
    out = ax::fromUtf16(m_text);
    return true;
}

std::string DynamicSubTable::utf8() const
{
    if (!m_hasText || m_text.empty())
        return std::string();
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    const UChar* units = reinterpret_cast<const UChar*>(m_text.data());
    // The first call only measures: with no buffer, ICU reports U_BUFFER_OVERFLOW_ERROR and the
    // needed length. Any other failure gives an empty text.
    u_strToUTF8(nullptr, 0, &len, units, static_cast<int32_t>(m_text.size()), &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return std::string();
    std::string out(static_cast<std::size_t>(len), '\0');
    err = U_ZERO_ERROR;
    // The buffer has exactly len bytes with no room for a terminator; ICU then gives a warning,
    // which is not a failure.
    u_strToUTF8(out.data(), len, &len, units, static_cast<int32_t>(m_text.size()), &err);
    if (U_FAILURE(err))
        return std::string();
    // The length byte holds at most 255: cut a longer text before a character that
    // would not fit whole, never inside one.
    if (out.size() > 255) {
        std::size_t cut = 255;
        // Steps back past UTF-8 continuation bytes (10xxxxxx) at the cut point. If a 2-byte
        // character sits at bytes 254 and 255, the cut moves to 254 and the text keeps 254 bytes.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

std::uint8_t DynamicSubTable::valueLength() const
{
    switch (m_type) {
    case U8: return 1;
    case U16: return 2;
    case U32: return 4;
    case U64: return 8;
    // Uses the same utf8() conversion as writeValue, so the length byte always matches the bytes
    // written. The text is converted again on each call.
    default: return static_cast<std::uint8_t>(utf8().size());
    }
}

void DynamicSubTable::writeValue(ax::BinaryWriter& w) const
{
    switch (m_type) {
    case U8: w.writeU8(static_cast<std::uint8_t>(m_value)); break;
    case U16: w.writeU16(static_cast<std::uint16_t>(m_value)); break;
    case U32: w.writeU32(static_cast<std::uint32_t>(m_value)); break;
    case U64: w.writeU64(m_value); break;
    default: {
        std::string bytes = utf8();
        w.write(bytes.data(), bytes.size());
    }
    }
}

void DynamicSubTable::readValue(const std::uint8_t* bytes, std::uint8_t len)
{
    if (m_type == Text) {
        // One spare unit over len is enough, because each UTF-8 byte yields at most one UTF-16
        // unit.
        std::u16string units(static_cast<std::size_t>(len) + 1, u'\0');
        UErrorCode err = U_ZERO_ERROR;
        int32_t n = 0;
        u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &n,
                      reinterpret_cast<const char*>(bytes), len, &err);
        if (U_FAILURE(err))
            return;
        units.resize(static_cast<std::size_t>(n));
        m_text = units;
        m_hasText = true;
        m_present = true;
        return;
    }
    std::uint64_t v = 0;
    // Folds up to eight bytes big-endian, whatever the entry's type: bytes 01 02 give 0x0102.
    for (std::uint8_t i = 0; i < len && i < 8; ++i)
        v = (v << 8) | bytes[i];
    setValue(v);
}

void SubCrawl::addDefaultEntries()
{
    static const std::pair<unsigned char, std::uint8_t> defaults[] = {
        {1, DynamicSubTable::U16}, {2, DynamicSubTable::U8},   {3, DynamicSubTable::U16},
        {4, DynamicSubTable::U16}, {6, DynamicSubTable::Text}, {5, DynamicSubTable::Text},
        {13, DynamicSubTable::U8}, {7, DynamicSubTable::U64},  {8, DynamicSubTable::U64},
        {14, DynamicSubTable::U64}, {15, DynamicSubTable::U32}, {16, DynamicSubTable::U32},
        {17, DynamicSubTable::U16}, {18, DynamicSubTable::U32}, {19, DynamicSubTable::U16},
        {20, DynamicSubTable::U8},
    };
    for (const auto& d : defaults) {
        // Keys already in the table keep their type and value; only missing keys are added.
        if (!table.contains(d.first))
            table.insert(d.first, new DynamicSubTable(d.second));
    }
}

std::uint32_t SubCrawl::size() const
{
    std::uint32_t n = 0;
    for (const auto& e : table)
        if (e.second->present())
            n += 2u + e.second->valueLength();
    return n;
}

void SubCrawl::read(const std::uint8_t* data, std::size_t size)
{
    for (auto& e : table)
        e.second->setPresent(false);
    std::size_t pos = 0;
    while (pos < size) {
        const std::uint8_t key = data[pos];
        // A zero key stops the scan before the end, which leaves present false. For example, 01 02
        // 00 05 00 00 stops at position 4 of 6.
        if (key == 0)
            break;
        if (pos + 2 > size) {
            pos = size + 1;   // a key without its length byte: not a whole table
            break;
        }
        const std::uint8_t len = data[pos + 1];
        if (pos + 2 + len > size) {
            pos = size + 1;
            break;
        }
        // An unknown key is skipped by its length byte.
        if (DynamicSubTable* entry = table.find(key))
            entry->readValue(data + pos + 2, len);
        pos += 2u + len;
    }
    present = pos == size;
}

void SubCrawl::writeChunk(ax::BinaryWriter& w)
{
    // The size must be taken before the loop: the loop clears the present flags, and size()
    // afterwards would return 0. A second writeChunk writes an empty table unless the values are
    // set again.
    const std::uint32_t n = size();
    detail::writeChunkHeader(w, kTag, n);
    for (auto& e : table) {
        DynamicSubTable* entry = e.second;
        if (!entry->present())
            continue;
        w.writeU8(e.first);
        w.writeU8(entry->valueLength());
        entry->writeValue(w);
        entry->setPresent(false);
    }
    detail::writePadding(w, n);
}

// ---- texts -----------------------------------------------------------------------

template <char A, char B, char C, char D>
std::uint32_t TextRecord<A, B, C, D>::size() const
{
    // Uses the same conversion as writeChunk, so the size matches the written bytes.
    return static_cast<std::uint32_t>(ax::toUtf8(text).size());
}

template <char A, char B, char C, char D>
void TextRecord<A, B, C, D>::read(const std::uint8_t* data, std::size_t size)
{
    ax::UtfBuffer buffer;
    const wchar_t* wide = buffer.fromUtf8(reinterpret_cast<const char*>(data), size);
    // If the conversion fails, the old text is kept but the record is still marked present.
    if (wide)
        text = ax::String(wide, buffer.length());
    present = true;
}

template <char A, char B, char C, char D>
void TextRecord<A, B, C, D>::writeChunk(ax::BinaryWriter& w) const
{
    const std::string bytes = ax::toUtf8(text);
    const auto n = static_cast<std::uint32_t>(bytes.size());
    detail::writeChunkHeader(w, kTag, n);
    w.write(bytes.data(), bytes.size());
    detail::writePadding(w, n);
}

// The member templates are defined only in this file, so these explicit instantiations provide
// SubText and SubShapedText to other files.
template struct TextRecord<'T', 'E', 'X', 'T'>;
template struct TextRecord<'P', 'T', 'X', 'T'>;

// ---- sequence --------------------------------------------------------------------

namespace {
// Pads the index count up to a multiple of eight: 5 indices need 3 zero indices; 8 or 0 need none.
std::uint32_t indexPadding(std::uint32_t n) { return (8 - n % 8) % 8; }

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
} // namespace

std::uint32_t SubASeq::size() const
{
    std::uint32_t n = 4;
    for (const ASeqSeg* s : segments) {
        const auto count = static_cast<std::uint32_t>(s->frames.size());
        // Counts from frames.size(), not from the count field: 5 frames take 8 + 10 + 6 = 24
        // bytes.
        n += 8 + 2 * count + 2 * indexPadding(count);
    }
    return n;
}

bool SubASeq::read(const std::uint8_t* data, std::size_t size)
{
    present = false;
    segments.clear();
    // The segment and frame counts need the first 4 bytes.
    if (size < 4)
        return false;
    segmentCount = be16(data);
    frameCount = be16(data + 2);
    std::size_t pos = 4;
    for (std::uint16_t i = 0; i < segmentCount; ++i) {
        // pos never exceeds size, so size - pos cannot wrap.
        if (size - pos < 8)
            return false;
        auto seg = std::make_unique<ASeqSeg>();
        seg->level = be16(data + pos);
        seg->repeat = be16(data + pos + 2);
        seg->count = be16(data + pos + 4);
        seg->fourth = be16(data + pos + 6);
        pos += 8;
        const std::size_t indexBytes = 2u * (seg->count + indexPadding(seg->count));
        // The count comes from the file: it must fit the payload before anything is kept.
        if (size - pos < indexBytes)
            return false;
        // Keeps count indices and skips the padding indices after them.
        seg->frames.resize(seg->count);
        for (std::uint16_t k = 0; k < seg->count; ++k)
            seg->frames[k] = be16(data + pos + 2u * k);
        pos += indexBytes;
        seg->present = true;
        // On a later failure, segments already read stay in the list while present stays false.
        segments.push_back(seg.release());
    }
    present = true;
    return true;
}

void SubASeq::writeChunk(ax::BinaryWriter& w) const
{
    const std::uint32_t n = size();
    detail::writeChunkHeader(w, kTag, n);
    // The two counts are written as stored; only each segment's own count is recomputed from its
    // frames.
    w.writeU16(segmentCount);
    w.writeU16(frameCount);
    for (const ASeqSeg* s : segments) {
        const auto count = static_cast<std::uint16_t>(s->frames.size());
        w.writeU16(s->level);
        w.writeU16(s->repeat);
        w.writeU16(count);
        w.writeU16(s->fourth);
        w.writeU16Array(s->frames.data(), s->frames.size());
        for (std::uint32_t k = 0; k < indexPadding(count); ++k)
            w.writeU16(std::uint16_t(0));
    }
    detail::writePadding(w, n);
}

// ---- preview ---------------------------------------------------------------------

SubPreview::~SubPreview()
{
    if (m_stream)
        FreeImage_CloseMemory(m_stream);
}

bool SubPreview::setImage(FIBITMAP* bitmap)
{
    if (!bitmap)
        return false;
    // The caller keeps the input bitmap; only the scaled copy is freed here.
    FIBITMAP* scaled = FreeImage_Rescale(bitmap, 192, 192, FILTER_BICUBIC);
    if (!scaled)
        return false;
    FIMEMORY* stream = FreeImage_OpenMemory();
    const bool ok = stream && FreeImage_SaveToMemory(FIF_PNG, scaled, stream, PNG_DEFAULT);
    FreeImage_Unload(scaled);
    if (!ok) {
        if (stream)
            FreeImage_CloseMemory(stream);
        return false;
    }
    // The old preview is replaced only after the new PNG is encoded, so a failure keeps the
    // earlier preview.
    if (m_stream)
        FreeImage_CloseMemory(m_stream);
    m_stream = stream;
    FreeImage_SeekMemory(m_stream, 0, SEEK_SET);
    return true;
}

FIBITMAP* SubPreview::getBitmap() const
{
    if (!m_stream)
        return nullptr;
    // Detecting the file type reads from the stream, so it is rewound both before detection and
    // before loading.
    FreeImage_SeekMemory(m_stream, 0, SEEK_SET);
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(m_stream, 0);
    FreeImage_SeekMemory(m_stream, 0, SEEK_SET);
    if (fif == FIF_UNKNOWN)
        return nullptr;
    return FreeImage_LoadFromMemory(fif, m_stream, 0);
}

std::uint32_t SubPreview::getSize() const
{
    if (!m_stream)
        return 0;
    BYTE* data = nullptr;
    DWORD size = 0;
    // FreeImage reports the size of the whole memory buffer, which is the full PNG.
    FreeImage_AcquireMemory(m_stream, &data, &size);
    return size;
}

void SubPreview::read(const std::uint8_t* data, std::size_t size)
{
    // When a preview is already held, this payload is ignored, so the first PRVW chunk read wins.
    if (m_stream)
        return;
    m_stream = FreeImage_OpenMemory();
    if (!m_stream)
        return;
    FreeImage_WriteMemory(data, 1, static_cast<unsigned>(size), m_stream);
    FreeImage_SeekMemory(m_stream, 0, SEEK_SET);
}

void SubPreview::write(ax::BinaryWriter& w) const
{
    if (!m_stream)
        return;
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(m_stream, &data, &size);
    // Writes the raw PNG bytes; writeChunk takes its header size from getSize, so the two match.
    w.write(data, size);
}

void SubPreview::writeChunk(ax::BinaryWriter& w) const
{
    const std::uint32_t n = getSize();
    detail::writeChunkHeader(w, kTag, n);
    write(w);
    detail::writePadding(w, n);
}

} // namespace vlg
