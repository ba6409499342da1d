/*
 * Composes FreeImage bitmaps into a frame of one of four device formats and packs the frame into
 * bytes. init fixes the format, size and colour space once. The frame holds per-pixel floats:
 * alpha alone in m_alpha, or quads in m_quads. The YCbCr formats also keep rows with guard quads
 * in m_source for the chroma filter that fill uses. addImage clears what the image does not cover
 * and writes its converted pixels, and pack turns the floats into 8-bit or 12-bit fields. Before
 * init, every call returns false, 0 or nothing.
 */
#include "vlg/FrameBuffer.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vlg {
namespace {

// Alpha is zero too, so cleared pixels are transparent, unlike a default-built ColourQuad whose
// alpha is 1.
const ax::ColourQuad kZero{0.0f, 0.0f, 0.0f, 0.0f};

// floor (or trunc) of a value held to 0..hi: once clamped the value is not negative, so
// truncation is the floor. Values outside the normalised ranges are held to the field
// (a byte or 12 bits) rather than wrapped.
inline int clampFloor(double v, int hi) { return static_cast<int>(std::clamp(v, 0.0, double(hi))); }

// Alpha 1.0 packs to 128, the same full scale the input side uses, and values up to 255/128
// survive. The channels truncate: 0.999 gives 254.
inline std::uint8_t alpha128(float a) { return static_cast<std::uint8_t>(clampFloor(double(a) * 128.0, 255)); }
inline std::uint8_t channel255(float c) { return static_cast<std::uint8_t>(clampFloor(double(c) * 255.0, 255)); }
// Luma and chroma round to nearest: Y 1 gives 235 and Cb 0.5 gives 240.
inline std::uint8_t luma8(float y) { return static_cast<std::uint8_t>(clampFloor(219.0 * y + 16.0 + 0.5, 255)); }
inline std::uint8_t chroma8(float c) { return static_cast<std::uint8_t>(clampFloor(224.0 * c + 128.0 + 0.5, 255)); }
inline unsigned alpha12(float a) { return unsigned(clampFloor(2048.0 * a + 0.5, 4095)); }
// Sixteen times the 8-bit levels: Y 0 gives 256, Y 1 gives 3760, chroma 0 gives 2048, and alpha 1
// gives 2048.
inline unsigned luma12(float y) { return unsigned(clampFloor(16.0 * 219.0 * y + 16.0 * 16.0 + 0.5, 4095)); }
inline unsigned chroma12(float c) { return unsigned(clampFloor(16.0 * 224.0 * c + 16.0 * 128.0 + 0.5, 4095)); }

// One 24-bit word: alpha bits 11..4; alpha bits 3..0 over sample bits 11..8; sample 7..0.
inline std::uint8_t* putWord(std::uint8_t* p, unsigned alpha, unsigned sample)
{
    // Alpha 2048 with sample 3760 gives the bytes 0x80, 0x0E, 0xB0.
    p[0] = static_cast<std::uint8_t>(alpha >> 4);
    p[1] = static_cast<std::uint8_t>(((alpha & 0x0F) << 4) | (sample >> 8));
    p[2] = static_cast<std::uint8_t>(sample & 0xFF);
    return p + 3;
}

// A "YCbCr10" image: Y from green, Cb from blue, Cr from red, the 16-bit value over
// full scale with chroma centred on zero.
void readYCbCrRow(FIBITMAP* dib, int row, std::vector<ax::ColourQuad>& out)
{
    readBitmapRow(dib, row, out);
    for (ax::ColourQuad& q : out) {
        const float r = q.c1, g = q.c2, b = q.c3;
        q.c1 = g;
        q.c2 = b - 0.5f;
        q.c3 = r - 0.5f;
    }
}

} // namespace

// FreeImage stores rows bottom-up, so row 0 here is the top line of the picture.
void readBitmapRow(FIBITMAP* dib, int row, std::vector<ax::ColourQuad>& out)
{
    const int w = int(FreeImage_GetWidth(dib));
    const int h = int(FreeImage_GetHeight(dib));
    const BYTE* line = FreeImage_GetScanLine(dib, h - 1 - row);
    out.resize(std::size_t(w));
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type == FIT_RGB16 || type == FIT_RGBA16) {
        for (int x = 0; x < w; ++x) {
            ax::ColourQuad& q = out[std::size_t(x)];
            if (type == FIT_RGB16) {
                const FIRGB16& p = reinterpret_cast<const FIRGB16*>(line)[x];
                q = {1.0f, p.red / 65535.0f, p.green / 65535.0f, p.blue / 65535.0f};
            } else {
                const FIRGBA16& p = reinterpret_cast<const FIRGBA16*>(line)[x];
                q = {p.alpha / 65535.0f, p.red / 65535.0f, p.green / 65535.0f, p.blue / 65535.0f};
            }
        }
        return;
    }
    const unsigned bpp = FreeImage_GetBPP(dib);
    const RGBQUAD* palette = FreeImage_GetPalette(dib);
    constexpr float full = 255.0f;
    ax::ColourQuad* q = out.data();
    // An 8-bit image without a palette is read as grey with its index as the level.
    if (bpp == 8) {
        for (int x = 0; x < w; ++x) {
            const RGBQUAD e = palette ? palette[line[x]] : RGBQUAD{line[x], line[x], line[x], 255};
            q[x] = {1.0f, e.rgbRed / full, e.rgbGreen / full, e.rgbBlue / full};
        }
    } else if (bpp == 24) {
        for (int x = 0; x < w; ++x, line += 3)
            q[x] = {1.0f, line[FI_RGBA_RED] / full, line[FI_RGBA_GREEN] / full, line[FI_RGBA_BLUE] / full};
    } else {
        for (int x = 0; x < w; ++x, line += 4)
            q[x] = {line[FI_RGBA_ALPHA] / full, line[FI_RGBA_RED] / full, line[FI_RGBA_GREEN] / full, line[FI_RGBA_BLUE] / full};
    }
}

bool bitmapTakesPixels(FIBITMAP* dib)
{
    if (!dib)
        return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type == FIT_RGB16 || type == FIT_RGBA16)
        return true;
    if (type != FIT_BITMAP)
        return false;
    const unsigned bpp = FreeImage_GetBPP(dib);
    return bpp == 8 || bpp == 24 || bpp == 32;
}

// Only the first seven characters of the tag are compared, so a longer value that begins with the
// marker also matches.
bool isYCbCr10(FIBITMAP* dib)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type != FIT_RGB16 && type != FIT_RGBA16)
        return false;
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_COMMENTS, dib, "Disclaimer", &tag) || !tag)
        return false;
    const char* value = static_cast<const char*>(FreeImage_GetTagValue(tag));
    const DWORD length = FreeImage_GetTagLength(tag);
    return value && length >= 7 && std::strncmp(value, "YCbCr10", 7) == 0;
}

// A frame is set up once; a second init fails. The YCbCr formats need a colour space that
// colourConverter knows, and YCbCrAlpha needs an even width because pack stores it in pixel pairs.
bool FrameBuffer::init(int type, std::uint16_t width, std::uint16_t height, unsigned colourSpace, bool fieldMode)
{
    if (m_initialised || type < Alpha || type > YCbCr422)
        return false;
    if ((type == YCbCrAlpha || type == YCbCr422) && !ax::colourConverter(colourSpace))
        return false;
    if (type == YCbCrAlpha && (width % 2) != 0)
        return false;
    m_type = type;
    m_width = width;
    m_height = height;
    m_stride = width;
    m_colourSpace = colourSpace;
    m_fieldMode = fieldMode;
    const std::size_t pixels = std::size_t(width) * height;
    if (type == Alpha) {
        m_alpha.assign(pixels, 0.0f);
    } else {
        m_quads.assign(pixels, kZero);
        if (type != Argb) {
            // Each source row has one guard quad before the first pixel and one after the last.
            m_stride = std::size_t(width) + 2;
            m_source.assign(m_stride * height, kZero);
        }
    }
    m_initialised = true;
    return true;
}

std::size_t FrameBuffer::frameBytes() const
{
    // Four 3-byte words per pixel pair make the 6 bytes per pixel that YCbCrAlpha needs.
    static const std::size_t perPixel[] = {0, 1, 4, 6, 2};
    return m_initialised ? std::size_t(m_width) * m_height * perPixel[m_type] : 0;
}

void FrameBuffer::clear()
{
    std::fill(m_alpha.begin(), m_alpha.end(), 0.0f);
    std::fill(m_quads.begin(), m_quads.end(), kZero);
}

// With width 10, left 2, right 7 and rows 3 to 5, those rows lose columns 0–1 and 7–9, and every
// other row is cleared whole. For an uncovered row the second fill is empty.
void FrameBuffer::clearOutside(int left, int right, int top, int bottom)
{
    // The frame rows the image covers get only their margins cleared: the image writes
    // the rest, and a full-frame picture costs no clearing pass at all.
    const std::size_t w = m_width;
    for (std::size_t row = 0; row < m_height; ++row) {
        const bool covered = int(row) >= top && int(row) < bottom;
        const std::size_t from = covered ? std::size_t(left) : w;
        const std::size_t to = covered ? std::size_t(right) : w;
        if (m_type == Alpha) {
            float* r = &m_alpha[row * w];
            std::fill(r, r + (covered ? from : w), 0.0f);
            std::fill(r + to, r + w, 0.0f);
        } else {
            ax::ColourQuad* r = &m_quads[row * w];
            std::fill(r, r + (covered ? from : w), kZero);
            std::fill(r + to, r + w, kZero);
        }
    }
}

void FrameBuffer::fill(const ax::ColourQuad& colour)
{
    if (!m_initialised)
        return;
    if (m_type == Alpha) {
        std::fill(m_alpha.begin(), m_alpha.end(), colour.a);
        return;
    }
    if (m_type == Argb) {
        std::fill(m_quads.begin(), m_quads.end(), colour);
        return;
    }
    // Zero guards dim the edge chroma under the filter. With Cb 0.4, the first and last pixels get
    // 0.3 and the rest get 0.4.
    ax::ColourQuad converted;
    ax::colourConverter(m_colourSpace)->rgbToYCbCr(colour, converted);
    for (std::size_t row = 0; row < m_height; ++row) {
        ax::ColourQuad* src = &m_source[row * m_stride];
        src[0] = kZero;
        std::fill(src + 1, src + 1 + m_width, converted);
        src[m_width + 1] = kZero;
        ax::interpolateChroma(src, &m_quads[row * m_width], m_width, 1);
    }
}

// With an image height of 5, firstField is 3: rows 0–2 read image rows 0, 2, 4, and rows 3–4 read
// rows 1, 3.
int FrameBuffer::sourceRow(int row, int imageHeight) const
{
    if (!m_fieldMode || m_type == Alpha || m_type == Argb)
        return row;
    // Field order: the image's even rows first, then its odd rows.
    const int firstField = (imageHeight + 1) / 2;
    return row < firstField ? 2 * row : 2 * (row - firstField) + 1;
}

bool FrameBuffer::addImage(FIBITMAP* dib, int x, int y)
{
    if (!m_initialised || !dib)
        return false;
    const int iw = int(FreeImage_GetWidth(dib));
    const int ih = int(FreeImage_GetHeight(dib));
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);

    // The part of the image that lands inside the frame.
    const int x0 = std::max(0, -x), x1 = std::min(iw, int(m_width) - x);
    const int y0 = std::max(0, -y), y1 = std::min(ih, int(m_height) - y);
    // Only when the image will supply its pixels are the margins cleared alone; otherwise the
    // whole frame is cleared.
    const bool writesPixels = bitmapTakesPixels(dib) && (m_type != Alpha || type == FIT_BITMAP);
    if (writesPixels && x0 < x1 && y0 < y1)
        clearOutside(x0 + x, x1 + x, y0 + y, y1 + y);
    else
        clear();
    const bool inside = x0 < x1 && y0 < y1;

    if (m_type == Alpha) {
        if (type == FIT_RGB16 || type == FIT_RGBA16 || type == FIT_UINT16)
            return true;   // 16 bits per channel: the frame stays clear
        if (type != FIT_BITMAP)
            return false;
        // A 32-bpp image gives its alpha channel; any other bitmap is turned into a grey copy
        // whose level becomes the alpha. That copy is unloaded afterwards. A failed conversion
        // leaves the frame clear and returns false.
        const bool direct = FreeImage_GetBPP(dib) == 32;
        FIBITMAP* grey = direct ? dib : FreeImage_ConvertToGreyscale(dib);
        if (!grey) {
            clear();
            return false;
        }
        for (int r = y0; inside && r < y1; ++r) {
            const BYTE* line = FreeImage_GetScanLine(grey, ih - 1 - r);
            float* out = &m_alpha[std::size_t(r + y) * m_width];
            for (int c = x0; c < x1; ++c)
                out[c + x] = (direct ? line[4 * c + FI_RGBA_ALPHA] : line[c]) / 255.0f;
        }
        if (!direct)
            FreeImage_Unload(grey);
        return true;
    }

    if (!bitmapTakesPixels(dib))
        return false;
    if (!inside)
        return true;   // the image lies wholly outside the frame
    // A tagged image is copied as YCbCr without conversion; an Argb frame always reads it as RGB.
    const bool ycbcr = m_type != Argb && isYCbCr10(dib);
    const ax::ColourConvInterface* conv = ax::colourConverter(m_colourSpace);
    std::vector<ax::ColourQuad> row;
    for (int r = 0; r < ih; ++r) {
        if (r + y < 0 || r + y >= int(m_height))
            continue;
        const int src = sourceRow(r, ih);
        if (ycbcr)
            readYCbCrRow(dib, src, row);
        else
            readBitmapRow(dib, src, row);
        ax::ColourQuad* out = &m_quads[std::size_t(r + y) * m_width] + (x0 + x);
        // The Argb frame takes RGB as it stands, and the YCbCr frames convert the visible span
        // with the colour space's matrix.
        if (m_type == Argb || ycbcr)
            std::copy(row.begin() + x0, row.begin() + x1, out);
        else
            ax::rgbToYCbCrRow(*conv, row.data() + x0, out, std::size_t(x1 - x0));
    }
    return true;
}

bool FrameBuffer::pack(std::vector<std::uint8_t>& out) const
{
    if (!m_initialised)
        return false;
    out.resize(frameBytes());
    std::uint8_t* p = out.data();
    const std::size_t pixels = std::size_t(m_width) * m_height;
    switch (m_type) {
    case Alpha:
        for (std::size_t i = 0; i < pixels; ++i)
            p[i] = alpha128(m_alpha[i]);
        return true;
    case Argb:
        for (std::size_t i = 0; i < pixels; ++i, p += 4) {
            const ax::ColourQuad& q = m_quads[i];
            p[0] = alpha128(q.a);
            p[1] = channel255(q.c1);
            p[2] = channel255(q.c2);
            p[3] = channel255(q.c3);
        }
        return true;
    // Each pixel pair becomes Cb, Y of the even pixel, then Cr, Y of the odd one. The odd pixel's
    // own chroma is dropped.
    case YCbCr422:
        for (std::size_t row = 0; row < m_height; ++row) {
            const ax::ColourQuad* q = &m_quads[row * m_width];
            for (std::size_t x = 0; x < m_width; ++x, p += 2) {
                // Cb rides on the even pixel, the even pixel's Cr on the odd one after it.
                p[0] = (x % 2) == 0 ? chroma8(q[x].c2) : chroma8(q[x - 1].c3);
                p[1] = luma8(q[x].c1);
            }
        }
        return true;
    case YCbCrAlpha:
        // Each pair packs to four words: even Cb, Y and Cr under the even alpha, then the odd Y
        // under its own alpha. The odd pixel's chroma is not used.
        for (std::size_t i = 0; i + 1 < pixels; i += 2) {
            const ax::ColourQuad& e = m_quads[i];
            const ax::ColourQuad& o = m_quads[i + 1];
            const unsigned ea = alpha12(e.a);
            p = putWord(p, ea, chroma12(e.c2));
            p = putWord(p, ea, luma12(e.c1));
            p = putWord(p, ea, chroma12(e.c3));
            p = putWord(p, alpha12(o.a), luma12(o.c1));
        }
        return true;
    default:
        return false;
    }
}

// Returns false without writing when the frame has no format; otherwise it returns the stream's
// state after the write.
bool FrameBuffer::write(std::ostream& stream) const
{
    std::vector<std::uint8_t> bytes;
    if (!pack(bytes))
        return false;
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(stream);
}

} // namespace vlg
