/*
 * Reads and writes Vlg logo files and binary playlists: a header, tagged chunks, then for a logo a
 * frame header and raw frames. checkHeader measures the stream and checks the magic. readSubs
 * walks the chunks and hands each to readChunk. read adds the frame header and checks the sequence
 * length. The offsets they record (chunk start, frame data start, file end, hand image position)
 * are what getFrameCount, readFrame and readHandImage work from, so these need a successful read
 * first.
 */
#include "vlg/Vlg.h"

#include "vlg/FrameReader.h"

#include <FreeImage.h>
#include <rlog/rlog.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <vector>

namespace vlg {
namespace {

rlog::RLogChannel* logChannel()
{
    static rlog::RLogChannel* c = RLOG_CHANNEL("debug/vlg");
    return c;
}

// Stored alpha runs 0..128 for opaque; a byte above 128 would overflow the 8-bit
// channel, so it is held at fully opaque.
BYTE alphaByte(std::uint8_t v)
{
    // Example: 64 gives 64 / 128 * 255 = 127.5, truncated to 127; 128 gives 255; 200 gives 398.4,
    // held at 255.
    float a = std::trunc(v / 128.0f * 255.0f);
    return static_cast<BYTE>(std::min(a, 255.0f));
}

WORD channel16(float v)
{
    // Truncates rather than rounds, and clamps out-of-range converter output: 1.0 gives 65535, 0.5
    // gives 32767, a negative value 0.
    double x = std::trunc(double(v) * 65535.0);
    return static_cast<WORD>(std::clamp(x, 0.0, 65535.0));
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    // Messages longer than 255 characters are cut off; vsnprintf still terminates the buffer.
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

} // namespace

Vlg::Vlg(unsigned int mode)
{
    m_mode.set(mode);
    if (mode & DefaultCrawlEntries)
        m_crawl.addDefaultEntries();
}

Vlg::Vlg(std::istream& stream, unsigned int mode)
    : Vlg(mode)
{
    // A playlist has no frame header or frames, so only the header and chunks are read and
    // m_status set here; a logo goes through read, which sets m_status itself.
    if (mode & Playlist) {
        m_status = checkHeader(stream) && readSubs(stream);
    } else {
        read(stream);
    }
}

Vlg::~Vlg() = default;

bool Vlg::fail(std::string message)
{
    m_error = std::move(message);
    rLog(logChannel(), "%s", m_error.c_str());
    return false;
}

DynamicSubTable* Vlg::addCrawlEntry(unsigned char key, std::uint8_t type)
{
    auto* entry = new DynamicSubTable(type);
    // When the key already holds an entry, insert returns that one and the new entry is deleted,
    // so repeated calls for a key yield the first entry and its type.
    DynamicSubTable* held = m_crawl.table.insert(key, entry);
    if (held != entry)
        delete entry;
    return held;
}

bool Vlg::checkHeader(std::istream& stream)
{
    // Every offset is zeroed first, so a failed check leaves none from an earlier file; a
    // hand-image position of 0 later means no hand images.
    m_chunkStart = m_chunkEnd = m_frameDataStart = m_fileEnd = m_handImagePos = 0;
    m_handImageBytes = 0;
    m_error.clear();

    stream.clear();
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    if (!stream || end < 0)
        return fail("the stream cannot be measured");
    m_fileEnd = end;
    stream.seekg(0, std::ios::beg);

    ax::BinaryReader r(stream, true);
    m_header.read(r, 8);
    if (!m_header.present())
        return fail(format("the file is too short for its header (%lld bytes)", static_cast<long long>(end)));
    const bool playlist = m_mode.test(Playlist);
    // Playlist mode accepts only the playlist magic and logo mode only the logo magic.
    if (playlist ? !m_header.isPlaylist() : !m_header.isLogo())
        return fail(playlist ? "not a binary playlist: wrong magic" : "not a Vlg logo: wrong magic");
    m_chunkStart = stream.tellg();
    return true;
}

bool Vlg::read(std::istream& stream)
{
    m_status = false;
    if (!checkHeader(stream) || !readSubs(stream))
        return false;

    m_chunkEnd = stream.tellg();
    stream.seekg(m_chunkEnd);
    ax::BinaryReader r(stream, true);
    m_frameHeader.read(r, 20);
    if (!m_frameHeader.present())
        return fail("the frame header is missing or short");
    m_frameDataStart = stream.tellg();

    // A sequence that names more frames than the frame data holds would send every
    // player past the end of the file.
    const unsigned bpp = bytesPerPixel();
    const std::uint64_t frameBytes = std::uint64_t(getWidth()) * getHeight() * bpp;
    // Example: a 720x576 YCbCr frame takes 720 * 576 * 6 = 2,488,320 bytes, so 10,000,000 bytes of
    // frame data hold 4 frames, and a sequence counting 5 fails.
    if (m_aseq.present && frameBytes > 0 && m_frameHeader.values[1] != 0 && m_frameHeader.values[3] != 0) {
        const std::uint64_t held = std::uint64_t(m_fileEnd - m_frameDataStart) / frameBytes;
        if (m_aseq.frameCount > held)
            return fail(format("the sequence counts %u frames but the frame data holds %llu",
                               unsigned(m_aseq.frameCount), static_cast<unsigned long long>(held)));
    }
    m_status = true;
    return true;
}

bool Vlg::readSubs(std::istream& stream)
{
    const bool playlist = m_mode.test(Playlist);
    stream.clear();
    stream.seekg(m_chunkStart);
    ax::BinaryReader r(stream, true);

    std::streamoff pos = m_chunkStart;
    for (;;) {
        // Reaching the end of the file without an end chunk is accepted for a playlist but fails a
        // logo, which needs a frame header after it.
        if (pos >= m_fileEnd) {
            if (playlist)
                return true;
            return fail("the file ends before its end chunk");
        }
        SubChunk chunk;
        chunk.read(r);
        if (!stream)
            return fail(format("a chunk header at offset %lld is cut short", static_cast<long long>(pos)));
        if (chunk.isEnd()) {
            if (playlist)
                m_chunkEnd = stream.tellg();
            return true;
        }
        const std::streamoff payload = pos + 8;
        // Example: the file ends at 1000 and a chunk sits at 980, so its payload starts at 988; a
        // size of 16 exceeds the 12 bytes left, and the chunk is refused before readChunk reads
        // it.
        if (std::streamoff(chunk.size) > m_fileEnd - payload)
            return fail(format("chunk %s of %u bytes at offset %lld runs past the end of the file",
                               chunk.tagText().c_str(), unsigned(chunk.size), static_cast<long long>(pos)));
        if (!readChunk(stream, chunk))
            return false;
        // Payloads are padded to 4 bytes: a size of 13 gives 3 pad bytes and the next chunk at
        // payload + 16; a size of 12 gives none.
        const std::streamoff pad = (4 - chunk.size % 4) % 4;
        pos = std::min(payload + std::streamoff(chunk.size) + pad, m_fileEnd);
        // Seeking to the computed position after every chunk skips unknown tags, hand images and
        // any bytes a record left unread.
        stream.clear();
        stream.seekg(pos);
        if (!stream)
            return fail("the stream failed while skipping a chunk");
    }
}

bool Vlg::readChunk(std::istream& stream, const SubChunk& chunk)
{
    ax::BinaryReader r(stream, true);
    const std::uint32_t size = chunk.size;

    auto fixed = [&](auto& record) {
        using R = std::decay_t<decltype(record)>;
        // Each fixed record lists the payload sizes it understands; read is given the size, and
        // present(size) confirms the record was filled.
        if (!R::accepts(size))
            return fail(format("chunk %s has %u bytes, which is none of its sizes", chunk.tagText().c_str(),
                               unsigned(size)));
        record.read(r, size);
        if (!record.present(size))
            return fail(format("chunk %s is cut short", chunk.tagText().c_str()));
        return true;
    };
    // Variable records are parsed from their payload in memory; the caller has checked
    // that the payload lies inside the file, which bounds the buffer.
    auto payload = [&](std::vector<std::uint8_t>& bytes) {
        bytes.resize(size);
        stream.read(reinterpret_cast<char*>(bytes.data()), size);
        if (!stream)
            return fail(format("chunk %s is cut short", chunk.tagText().c_str()));
        return true;
    };

    std::vector<std::uint8_t> bytes;
    if (chunk.is("CLSP"))
        return fixed(m_colourSpace);
    if (chunk.is("VSTD"))
        return fixed(m_videoStandard);
    if (chunk.is("FAD4"))
        return fixed(m_fade);
    if (chunk.is("CWND"))
        return fixed(m_window);
    if (chunk.is("CWD2"))
        return fixed(m_window2);
    if (chunk.is("DAT2"))
        return fixed(m_date);
    if (chunk.is("TEMP"))
        return fixed(m_temp);
    if (chunk.is("DCLK"))
        return fixed(m_clock);
    if (chunk.is("CRW3"))
        return fixed(m_crawlStyle);
    if (chunk.is("TRSS"))
        return fixed(m_rss);
    if (chunk.is("TFIL"))
        return fixed(m_dataFile);
    if (chunk.is("TTDS"))
        return fixed(m_timeSource);
    if (chunk.is("CGEN"))
        return fixed(m_cg);
    if (chunk.is("ASQ2"))
        return fixed(m_seqRepeat);
    if (chunk.is("CLK2"))
        return fixed(m_clockGeometry);
    if (chunk.is("PLST"))
        return fixed(m_playlist);
    if (chunk.is("ACLK")) {
        // ACLK comes in two forms. A 32-byte one is read as a plain record. Otherwise it needs at
        // least 40 bytes: the first 40 are the clock and the rest are hand images. Sizes 33 to 39
        // fail.
        if (size == 32)
            return fixed(m_analogClock);
        if (size < 40)
            return fail(format("chunk ACLK has %u bytes, fewer than 40", unsigned(size)));
        m_analogClock.read(r, 40);
        if (!m_analogClock.present(40))
            return fail("chunk ACLK is cut short");
        // Only where the hand images start and how many bytes they take are kept; e.g. a 2088-byte
        // chunk leaves 2048 bytes, two 32x32 images.
        if (size > 40) {
            m_handImagePos = stream.tellg();
            m_handImageBytes = size - 40;
        }
        return true;
    }
    if (chunk.is("CRW2")) {
        if (!payload(bytes))
            return false;
        m_crawl.read(bytes.data(), bytes.size());
        return true;
    }
    if (chunk.is("TEXT")) {
        if (!payload(bytes))
            return false;
        m_text.read(bytes.data(), bytes.size());
        return true;
    }
    if (chunk.is("PTXT")) {
        if (!payload(bytes))
            return false;
        m_shapedText.read(bytes.data(), bytes.size());
        return true;
    }
    if (chunk.is("ASEQ")) {
        if (!payload(bytes))
            return false;
        // A sequence that fails to parse rejects the file, since its frame count is later checked
        // and used.
        if (!m_aseq.read(bytes.data(), bytes.size()))
            return fail("chunk ASEQ: its segments run past the chunk");
        return true;
    }
    if (chunk.is("PRVW")) {
        if (!payload(bytes))
            return false;
        m_preview.read(bytes.data(), bytes.size());
        return true;
    }
    // NDSC, AHDR, LPOC and tags of other writers: skipped.
    return true;
}

bool Vlg::write(std::ostream& stream)
{
    ax::BinaryWriter w(stream, true);
    // Chunks go out in a fixed order, each record only when present.
    m_header.write(w);
    auto fixed = [&](const auto& record) {
        if (record.present())
            record.writeChunk(w, record.presentSize());
    };
    fixed(m_colourSpace);
    fixed(m_videoStandard);
    fixed(m_fade);
    fixed(m_window);
    fixed(m_window2);
    fixed(m_date);
    fixed(m_temp);
    fixed(m_clock);
    if (m_crawl.present)
        m_crawl.writeChunk(w);
    fixed(m_crawlStyle);
    if (m_shapedText.present)
        m_shapedText.writeChunk(w);
    fixed(m_rss);
    if (m_text.present)
        m_text.writeChunk(w);
    fixed(m_dataFile);
    fixed(m_timeSource);
    fixed(m_cg);
    if (m_aseq.present)
        m_aseq.writeChunk(w);
    fixed(m_seqRepeat);
    if (m_preview.present())
        m_preview.writeChunk(w);
    fixed(m_analogClock);
    fixed(m_clockGeometry);
    fixed(m_playlist);
    SubChunk().write(w);
    m_frameHeader.write(w);
    return bool(stream);
}

unsigned Vlg::bytesPerPixel() const
{
    // A crawl is one alpha byte per pixel whatever the data type; data type 8 and unknown types
    // give 0, which getFrameCount treats as no frames.
    if (m_crawl.present)
        return 1;
    switch (m_header.dataType) {
    case 2: return 6;
    case 7: return 4;
    default: return 0;
    }
}

std::uint32_t Vlg::getFrameCount() const
{
    if (!m_status)
        return 0;
    const unsigned bpp = bytesPerPixel();
    if (!m_crawl.present && (m_frameHeader.values[1] == 0 || m_frameHeader.values[3] == 0 || bpp == 0))
        return 0;
    // The stored sequence count is used as it is; read has already refused one longer than the
    // frame data.
    if (m_aseq.present)
        return m_aseq.frameCount;
    if (getWidth() == 0 || getHeight() == 0 || bpp == 0)
        return 0;
    const std::uint64_t bytes = std::uint64_t(m_fileEnd - m_frameDataStart);
    // Whole frames only: 5,000,000 bytes of 720x576 crawl frames at 414,720 bytes each give 12,
    // and the partial thirteenth is dropped.
    return static_cast<std::uint32_t>(bytes / getWidth() / getHeight() / bpp);
}

int Vlg::getKind() const
{
    // The order decides the kind. A CG record wins first, then a 40-byte analog clock, then a
    // crawl, then the clock, date or temperature records, and only then the frame count. A 32-byte
    // analog clock alone does not make a display.
    if (m_cg.present(280))
        return KindCg;
    if (m_analogClock.present(40))
        return KindDisplay;
    if (m_crawl.present)
        return KindCrawl;
    if (m_clock.present(128) || m_date.present(208) || m_temp.present(120))
        return KindDisplay;
    const std::uint32_t frames = getFrameCount();
    if (frames == 1)
        return KindStill;
    return frames > 1 ? KindAnimation : KindNone;
}

bool Vlg::readFrame(std::istream& stream, FIBITMAP*& bitmap, std::uint32_t n,
                    const ax::ColourConvInterface& converter)
{
    bitmap = nullptr;
    if (!m_status)
        return fail("no frame: the file was not read");
    // Only crawls and data types 2 and 7 decode here; data type 8 frames are refused.
    enum { Alpha, Rgb, YCbCr } layout;
    unsigned bpp;
    if (m_crawl.present) {
        layout = Alpha;
        bpp = 1;
    } else if (m_header.dataType == 2) {
        layout = YCbCr;
        bpp = 6;
    } else if (m_header.dataType == 7) {
        layout = Rgb;
        bpp = 4;
    } else {
        return fail(format("no frame decoder for data type %u", unsigned(m_header.dataType)));
    }
    const unsigned w = getWidth(), h = getHeight();
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return fail(format("frame size %ux%u is outside 1..%u", w, h, unsigned(kMaxSide)));
    // The frame must lie inside the frame data before a picture is allocated for it.
    const std::uint64_t frameBytes = std::uint64_t(w) * h * bpp;
    const std::uint64_t held = std::uint64_t(m_fileEnd - m_frameDataStart) / frameBytes;
    // n counts from 0, so n equal to the number of whole frames held is already past the end.
    if (n >= held)
        return fail(format("frame %u lies past the end of the frame data (%llu frames)", unsigned(n),
                           static_cast<unsigned long long>(held)));

    // YCbCr frames carry 12-bit samples and go into 16 bits per channel; the other layouts fit
    // 8-bit RGBA.
    if (layout == YCbCr)
        bitmap = FreeImage_AllocateT(FIT_RGBA16, int(w), int(h), 64);
    else
        bitmap = FreeImage_Allocate(int(w), int(h), 32);
    if (!bitmap)
        return fail(format("cannot allocate a %ux%u picture", w, h));

    stream.clear();
    stream.seekg(m_frameDataStart + std::streamoff(frameBytes * n));

    if (layout == Alpha || layout == Rgb) {
        AlphaFrameReader alphaReader(w);
        RGBFrameReader rgbReader(w);
        // Both readers are built so one reference serves the loop; only read and row are used, and
        // the pixels are unpacked from the raw row below.
        FrameReader& reader = layout == Alpha ? static_cast<FrameReader&>(alphaReader) : rgbReader;
        for (unsigned row = 0; row < h; ++row) {
            if (!reader.read(stream))
                return fail(format("frame %u is cut short at row %u", unsigned(n), row));
            // FreeImage keeps rows bottom-up, so the file's first row, the top, lands on scanline
            // h - 1.
            BYTE* line = FreeImage_GetScanLine(bitmap, int(h - 1 - row));
            const std::uint8_t* src = reader.row();
            for (unsigned x = 0; x < w; ++x, line += 4) {
                if (layout == Alpha) {
                    // A crawl frame stores coverage only, so its pixels are black with that alpha.
                    line[FI_RGBA_BLUE] = line[FI_RGBA_GREEN] = line[FI_RGBA_RED] = 0;
                    line[FI_RGBA_ALPHA] = alphaByte(src[x]);
                } else {
                    const std::uint8_t* p = src + 4 * x;
                    line[FI_RGBA_ALPHA] = alphaByte(p[0]);
                    line[FI_RGBA_RED] = p[1];
                    line[FI_RGBA_GREEN] = p[2];
                    line[FI_RGBA_BLUE] = p[3];
                }
            }
        }
        m_error.clear();
        return true;
    }

    YCbCrFrameReader reader(w);
    std::vector<ax::ColourQuad> source(w + 2), filtered(w);
    for (unsigned row = 0; row < h; ++row) {
        if (!reader.read(stream))
            return fail(format("frame %u is cut short at row %u", unsigned(n), row));
        for (unsigned x = 0; x < w; ++x)
            reader.next(source[x + 1]);
        // The 1-2-1 filter at gain 2 gives a chroma-less pixel the mean of its
        // neighbours and leaves a chroma pixel its own value only when its neighbours
        // carry none. So the guard before the row gets no chroma, and the guard after
        // it the chroma of the last pixel that carries some: the edge pixels keep
        // their true chroma instead of 1.5 and 0.5 times it.
        source[0] = source[1];
        source[0].c2 = source[0].c3 = 0.0f;
        source[w + 1] = source[w];
        // Example: with w = 4, pixels 0..3 sit at source[1..4]. Pixel 3 is odd and has no chroma,
        // so the guard takes pixel 2's chroma from source[3]. With w = 5 the last pixel is even
        // and keeps its own chroma, so the guard gets none.
        if (w >= 2 && (w % 2) == 0) {
            source[w + 1].c2 = source[w - 1].c2;
            source[w + 1].c3 = source[w - 1].c3;
        } else {
            source[w + 1].c2 = source[w + 1].c3 = 0.0f;
        }
        ax::interpolateChroma(source.data(), filtered.data(), static_cast<std::uint16_t>(w), 2);
        FIRGBA16* line = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(bitmap, int(h - 1 - row)));
        for (unsigned x = 0; x < w; ++x) {
            ax::ColourQuad rgb;
            // The caller's converter chooses the YCbCr-to-RGB conversion, and channel16 turns its
            // float output into 16-bit channels.
            converter.yCbCrToRgb(filtered[x], rgb);
            line[x].red = channel16(rgb.c1);
            line[x].green = channel16(rgb.c2);
            line[x].blue = channel16(rgb.c3);
            line[x].alpha = channel16(rgb.a);
        }
    }
    m_error.clear();
    return true;
}

std::uint16_t Vlg::handImageSize() const
{
    // A CLK2 record, when present, overrides the ACLK size; it stores twice the side, so 65 gives
    // 32 after integer halving.
    if (m_clockGeometry.present())
        return static_cast<std::uint16_t>(m_clockGeometry.doubleHandSize / 2);
    return m_analogClock.handSize;
}

std::uint32_t Vlg::handImageCount() const
{
    const std::uint32_t s = handImageSize();
    // There are no hand images unless bytes follow the 40-byte clock record, nor when the side is
    // 0.
    if (m_handImagePos == 0 || s == 0)
        return 0;
    // Whole images only: 2048 bytes at side 32 give 2, and 2100 bytes would still give 2.
    return m_handImageBytes / (s * s);
}

bool Vlg::readHandImage(std::istream& stream, FIBITMAP*& bitmap, int n)
{
    bitmap = nullptr;
    const unsigned s = handImageSize();
    if (m_handImagePos == 0 || s == 0)
        return fail("the file holds no clock-hand images");
    // The number and the size come from the caller and the file; the image must lie in
    // the clock chunk, or the read would land on other records.
    if (n < 0 || std::uint32_t(n) >= handImageCount())
        return fail(format("hand image %d is outside the %u images of the clock", n, unsigned(handImageCount())));

    bitmap = FreeImage_Allocate(int(s), int(s), 32);
    if (!bitmap)
        return fail("cannot allocate a hand image");
    stream.clear();
    // Each hand image is s * s one-byte alpha samples, so image n starts n * s * s bytes into the
    // clock's image data.
    stream.seekg(m_handImagePos + std::streamoff(s) * s * n);
    AlphaFrameReader reader(s);
    // Hand images are stored from the bottom row up, as FreeImage keeps its rows.
    for (unsigned row = 0; row < s; ++row) {
        if (!reader.read(stream))
            return fail(format("hand image %d is cut short", n));
        BYTE* line = FreeImage_GetScanLine(bitmap, int(row));
        const std::uint8_t* src = reader.row();
        for (unsigned x = 0; x < s; ++x, line += 4) {
            // Hand pixels are white, and their shape is carried only by alpha.
            line[FI_RGBA_BLUE] = line[FI_RGBA_GREEN] = line[FI_RGBA_RED] = 255;
            line[FI_RGBA_ALPHA] = alphaByte(src[x]);
        }
    }
    m_error.clear();
    return true;
}

} // namespace vlg
