#include "vlg/FrameReader.h"

#include <algorithm>

namespace vlg {

FrameReader::FrameReader(std::size_t width, std::size_t bytesPerPixel)
    : m_width(width)
    , m_bytesPerPixel(bytesPerPixel)
    , m_row(width * bytesPerPixel)
{
}

FrameReader::~FrameReader() = default;

bool FrameReader::read(std::istream& stream)
{
    stream.read(reinterpret_cast<char*>(m_row.data()), static_cast<std::streamsize>(m_row.size()));
    const auto got = static_cast<std::size_t>(stream.gcount());
    std::fill(m_row.begin() + static_cast<std::ptrdiff_t>(std::min(got, m_row.size())), m_row.end(), 0);
    m_cursor = m_row.data();
    m_end = m_row.data() + m_row.size();
    return got == m_row.size();
}

bool AlphaFrameReader::next(ax::ColourQuad& out)
{
    if (!m_cursor || m_cursor + 1 > m_end)
        return false;
    out.a = m_cursor[0] / 128.0f;
    out.c1 = out.c2 = out.c3 = 0.0f;
    m_cursor += 1;
    return true;
}

bool RGBFrameReader::next(ax::ColourQuad& out)
{
    if (!m_cursor || m_cursor + 4 > m_end)
        return false;
    out.a = m_cursor[0] / 128.0f;
    out.c1 = m_cursor[1] / 255.0f;
    out.c2 = m_cursor[2] / 255.0f;
    out.c3 = m_cursor[3] / 255.0f;
    m_cursor += 4;
    return true;
}

bool YCbCrFrameReader::read(std::istream& stream)
{
    m_odd = false;
    return FrameReader::read(stream);
}

bool YCbCrFrameReader::next(ax::ColourQuad& out)
{
    if (!m_cursor || m_cursor + 6 > m_end)
        return false;
    const std::uint16_t alpha = alpha12(m_cursor);
    const std::uint16_t luma = sample12(m_cursor + 3);
    std::uint16_t cb = 2048, cr = 2048;   // 2048 is zero chroma at 12 bits
    if (!m_odd) {
        cb = sample12(m_cursor);
        // The Cr of an even pixel sits in the first word of the pixel after it; a row
        // that ends on an even pixel has none, and its chroma stays neutral.
        if (m_cursor + 12 <= m_end)
            cr = sample12(m_cursor + 6);
    }
    ax::normaliseYCbCr(out, luma, cb, cr, alpha, 12);
    m_cursor += 6;
    m_odd = !m_odd;
    return true;
}

} // namespace vlg
