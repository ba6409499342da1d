/*
 * Builds and reads ZLF logo files, which hold a fixed-layout header followed by packed picture
 * bytes. ZlfHeader::set fills the header from a crop size, a position and two texts, and write and
 * read move the same fields in the same order. A ZlfFrame must be initialised once with its size.
 * addImage then fills its output quads, either directly from 10-bit YCbCr samples or by converting
 * RGB rows into a guarded work buffer and interpolating chroma. pack and write turn the output
 * into three bytes per pixel, and Zlf checks a stream's header and records where the data after it
 * starts and ends.
 */
#include "vlg/Zlf.h"

#include "ax/BinaryStream.h"
#include "vlg/FrameBuffer.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zlf {
namespace {

const ax::ColourQuad kZero{0.0f, 0.0f, 0.0f, 0.0f};

template <std::size_t N>
bool copyField(std::uint8_t (&field)[N], const std::string& text)
{
    // Copies at most N bytes and zero-pads the rest, so a text of exactly N bytes fills the field
    // with no terminating zero; the result is true only when the text was longer than N and got
    // cut.
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
    return text.size() > N;
}

template <std::size_t N>
std::string fieldText(const std::uint8_t (&field)[N])
{
    std::size_t n = 0;
    // Stops at the first zero or at N, so a field filled to the end with no terminator still reads
    // back whole.
    while (n < N && field[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

// The packed bytes keep their low 8 bits, as the devices expect; a value is formed as an
// integer first so that an out-of-range one wraps instead of being undefined.
inline std::uint8_t low8(double v) { return static_cast<std::uint8_t>(static_cast<long long>(v) & 0xFF); }

} // namespace

void ZlfHeader::set(unsigned cropWidth, unsigned cropHeight, unsigned posX, unsigned posY, const std::string& logoName,
                    const std::string& logoDescription, bool* nameCut, bool* descriptionCut)
{
    magic[0] = 'Z';
    magic[1] = 'L';
    magic[2] = 'F';
    version = 3;
    // Width and height are rounded up to an even number, e.g. 719 becomes 720; the position is
    // rounded down instead, e.g. 5 becomes 4.
    width = static_cast<std::uint16_t>(2 * ((cropWidth + 1) / 2));
    height = static_cast<std::uint16_t>(2 * ((cropHeight + 1) / 2));
    x = static_cast<std::uint16_t>(2 * (posX / 2));
    y = static_cast<std::uint16_t>(2 * (posY / 2));
    const bool nc = copyField(name, logoName);
    const bool dc = copyField(description, logoDescription);
    if (nameCut)
        *nameCut = nc;
    if (descriptionCut)
        *descriptionCut = dc;
    // The tail is cleared before its first byte is set, so no bytes from an earlier header remain.
    std::fill(std::begin(tail), std::end(tail), 0);
    tail[0] = 2;
    present = true;
}

std::string ZlfHeader::nameText() const { return fieldText(name); }
std::string ZlfHeader::descriptionText() const { return fieldText(description); }

void ZlfHeader::write(std::ostream& stream) const
{
    ax::BinaryWriter w(stream, false);
    // This field order and these sizes must stay the same as in read, or headers written here will
    // not read back.
    w.write(magic, 3);
    w.writeU8(version);
    w.writeU16(width);
    w.writeU16(height);
    w.writeU16(x);
    w.writeU16(y);
    w.write(name, kNameSize);
    w.write(description, kDescriptionSize);
    for (std::uint8_t b : tail)
        w.writeU8(b);
}

void ZlfHeader::read(std::istream& stream)
{
    ax::BinaryReader r(stream, false);
    r.read(magic, 3);
    r.readU8(version);
    r.readU16(width);
    r.readU16(height);
    r.readU16(x);
    r.readU16(y);
    r.read(name, kNameSize);
    r.read(description, kDescriptionSize);
    for (std::uint8_t& b : tail)
        r.readU8(b);
}

bool ZlfFrame::init(std::uint16_t width, std::uint16_t height)
{
    // A second call is refused and leaves the size and buffers as they were.
    if (m_initialised)
        return false;
    m_width = width;
    m_height = height;
    // Each work row has one guard quad before the picture columns and one after them, which is why
    // image data is placed at offset 1.
    m_stride = std::uint32_t(width) + 2;
    m_output.assign(std::size_t(width) * height, kZero);
    m_work.assign(std::size_t(m_stride) * height, kZero);
    m_initialised = true;
    return true;
}

bool ZlfFrame::addImage(FIBITMAP* dib, std::uint16_t x, std::uint16_t y)
{
    if (!m_initialised || !dib)
        return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type != FIT_BITMAP && type != FIT_RGB16 && type != FIT_RGBA16)
        return false;
    const int iw = int(FreeImage_GetWidth(dib));
    const int ih = int(FreeImage_GetHeight(dib));
    if (vlg::isYCbCr10(dib)) {
        // Samples taken as they are, from the frame's top-left corner; what the image
        // does not cover keeps no part of an earlier picture.
        std::fill(m_output.begin(), m_output.end(), kZero);
        const bool rgba = type == FIT_RGBA16;
        const int w = std::min<int>(iw, m_width), h = std::min<int>(ih, m_height);
        for (int r = 0; r < h; ++r) {
            // FreeImage stores scanlines bottom-up, so ih - 1 - r gives the r-th row counted from
            // the top.
            const BYTE* line = FreeImage_GetScanLine(dib, ih - 1 - r);
            ax::ColourQuad* out = &m_output[std::size_t(r) * m_width];
            for (int c = 0; c < w; ++c) {
                WORD red, green, blue, alpha = 65535;
                if (rgba) {
                    const FIRGBA16& p = reinterpret_cast<const FIRGBA16*>(line)[c];
                    red = p.red, green = p.green, blue = p.blue, alpha = p.alpha;
                } else {
                    const FIRGB16& p = reinterpret_cast<const FIRGB16*>(line)[c];
                    red = p.red, green = p.green, blue = p.blue;
                }
                // The 16-bit samples are shifted down to 12 bits to match the bit depth passed as
                // the last argument.
                ax::normaliseYCbCr(out[c], std::uint16_t(green >> 4), std::uint16_t(blue >> 4),
                                   std::uint16_t(red >> 4), 0, 12);
                out[c].a = rgba ? alpha / 65535.0f : 1.0f;
            }
        }
        return true;
    }

    const bool placeable = vlg::bitmapTakesPixels(dib);
    // A bitmap larger than the frame, or placed near its edge, is clipped: nothing is
    // ever written outside the frame's rows or into the guard quads.
    const int cols = placeable ? std::max(0, std::min(iw, int(m_width) - int(x))) : 0;
    const int rows = cols == 0 ? 0 : std::max(0, std::min(ih, int(m_height) - int(y)));
    // Work rows are cleared where the image does not land: guards, margins, other rows.
    for (std::size_t r = 0; r < m_height; ++r) {
        ax::ColourQuad* work = &m_work[r * m_stride];
        const bool covered = int(r) >= int(y) && int(r) < int(y) + rows;
        // On a covered row, quads 0 to x (the guard plus the left margin) are cleared, then
        // everything after the placed columns up to the end of the stride; on other rows the whole
        // stride is cleared.
        const std::size_t from = covered ? std::size_t(x) + 1 : m_stride;
        std::fill(work, work + from, kZero);
        if (covered)
            std::fill(work + from + std::size_t(cols), work + m_stride, kZero);
    }
    const ax::Smpte125m bt601;
    std::vector<ax::ColourQuad> row;
    for (int r = 0; r < rows; ++r) {
        vlg::readBitmapRow(dib, r, row);
        // Row r of the bitmap lands on frame row r + y, one quad past the leading guard plus x.
        ax::rgbToYCbCrRow(bt601, row.data(), &m_work[std::size_t(r + y) * m_stride + 1 + x], std::size_t(cols));
    }
    // Other depths of a standard bitmap (1, 4, 16 bits) place nothing and still succeed.
    for (std::size_t r = 0; r < m_height; ++r)
        ax::interpolateChroma(&m_work[r * m_stride], &m_output[r * m_width], m_width, 1);
    return true;
}

bool ZlfFrame::pack(std::vector<std::uint8_t>& out) const
{
    if (!m_initialised)
        return false;
    out.resize(m_output.size() * 3);
    std::uint8_t* p = out.data();
    bool cb = true;   // the Cb/Cr alternation runs over the whole picture
    for (const ax::ColourQuad& q : m_output) {
        // With full alpha the key is 235. A luma of 0 gives 16 and 1 gives 235, and a chroma of 0
        // gives 128; the + 0.5 before floor rounds to the nearest value.
        const double k = std::trunc(235.0 * q.a);
        const double yv = std::floor(219.0 * q.c1 + 16.0 + 0.5);
        const double c = std::floor(224.0 * (cb ? q.c2 : q.c3) + 128.0 + 0.5);
        // Each pixel is written as chroma, then luma, then key.
        p[0] = low8(c);
        p[1] = low8(yv);
        p[2] = low8(k);
        p += 3;
        cb = !cb;
    }
    return true;
}

bool ZlfFrame::write(std::ostream& stream) const
{
    std::vector<std::uint8_t> bytes;
    if (!pack(bytes))
        return false;
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The result reflects the stream's state after the write, so a failed write returns false even
    // though packing succeeded.
    return bool(stream);
}

Zlf::Zlf(std::istream& stream) { m_valid = open(stream); }

Zlf::~Zlf() = default;

bool Zlf::open(std::istream& stream)
{
    // Error flags are cleared first so that a stream left failed by an earlier read can still be
    // rewound and read.
    stream.clear();
    stream.seekg(0, std::ios::beg);
    m_header.read(stream);
    m_good = !stream.fail();
    if (!m_good || !m_header.magicMatches())
        return false;
    // The data starts right after the header, and the end is taken by seeking to the end of the
    // stream.
    m_dataStart = stream.tellg();
    stream.seekg(0, std::ios::end);
    m_dataEnd = stream.tellg();
    return true;
}

bool Zlf::isZlf(std::istream& stream)
{
    stream.clear();
    stream.seekg(0, std::ios::beg);
    ZlfHeader header;
    header.read(stream);
    // Only the header is read; the stream is left positioned after it.
    return !stream.fail() && header.magicMatches();
}

} // namespace zlf
