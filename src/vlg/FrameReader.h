#pragma once
// Row readers of the three stored frame formats. Each reads one row of a frame into its
// own buffer and then hands out pixels left to right.

#include "vlg/ColourConv.h"

#include <cstdint>
#include <istream>
#include <vector>

namespace vlg {

class FrameReader {
public:
    FrameReader(std::size_t width, std::size_t bytesPerPixel);
    virtual ~FrameReader();

    // Reads one row; false on a short read (the row then holds what arrived, zero-filled).
    virtual bool read(std::istream& stream);

    std::size_t width() const { return m_width; }
    const std::uint8_t* row() const { return m_row.data(); }

protected:
    std::size_t m_width;
    std::size_t m_bytesPerPixel;
    std::vector<std::uint8_t> m_row;
    const std::uint8_t* m_cursor = nullptr;
    const std::uint8_t* m_end = nullptr;
};

// One alpha byte per pixel on the 0..128 scale.
class AlphaFrameReader : public FrameReader {
public:
    explicit AlphaFrameReader(std::size_t width) : FrameReader(width, 1) {}
    // The next pixel: alpha / 128, colour black. False past the row's end.
    bool next(ax::ColourQuad& out);
};

// Alpha (0..128), red, green, blue per pixel.
class RGBFrameReader : public FrameReader {
public:
    explicit RGBFrameReader(std::size_t width) : FrameReader(width, 4) {}
    // The next pixel: alpha / 128, colours / 255. False past the row's end.
    bool next(ax::ColourQuad& out);
};

// Two 24-bit words per pixel, each a 12-bit alpha and a 12-bit sample: (alpha, Cb) then
// (alpha, Y) on an even pixel, (alpha, Cr) then (alpha, Y) on the odd pixel after it.
class YCbCrFrameReader : public FrameReader {
public:
    explicit YCbCrFrameReader(std::size_t width) : FrameReader(width, 6) {}
    bool read(std::istream& stream) override;
    // The next pixel as 12-bit samples normalised: an even pixel carries its Cb and the
    // Cr of the pixel after it, an odd pixel zero chroma (the filter rebuilds it). The
    // alpha of both is the one stored in the pixel's first word. False past the row's end.
    bool next(ax::ColourQuad& out);

    static std::uint16_t alpha12(const std::uint8_t* word) { return static_cast<std::uint16_t>((word[0] << 4) | (word[1] >> 4)); }
    static std::uint16_t sample12(const std::uint8_t* word) { return static_cast<std::uint16_t>(((word[1] & 0x0F) << 8) | word[2]); }

private:
    bool m_odd = false;
};

} // namespace vlg
