#pragma once
// The working area of one frame on its way into a Vlg file: images are composed into it
// (or it is filled with one colour) in normalised floats, and it packs itself into the
// device's byte format. One buffer serves every frame of a file.

#include "vlg/ColourConv.h"

#include <cstdint>
#include <ostream>
#include <vector>

struct FIBITMAP;

namespace vlg {

class FrameBuffer {
public:
    enum OutputType {
        Alpha = 1,        // 1 byte per pixel, alpha 0..128 (crawls)
        Argb = 2,         // alpha, red, green, blue (data type 7)
        YCbCrAlpha = 3,   // 12-bit alpha and samples, 6 bytes per pixel (data type 2)
        YCbCr422 = 4,     // chroma then luma, 2 bytes per pixel (data type 8)
    };

    FrameBuffer() = default;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;
    ~FrameBuffer() = default;

    // Allocates the planes of the type. False when already initialised, the type is not
    // 1 to 4, a YCbCr type has no colour space 1 to 3, or type 3 has an odd width (its
    // pixels are packed in pairs).
    bool init(int type, std::uint16_t width, std::uint16_t height, unsigned colourSpace, bool fieldMode);

    // Sets every pixel to the colour (RGB form). YCbCr types convert it and run the
    // chroma filter, so both ends of a row carry three quarters of the chroma.
    void fill(const ax::ColourQuad& colour);

    // Clears the frame and composes the bitmap with its top-left corner at (x, y); what
    // falls outside the frame is dropped. False for a bitmap format the type cannot take.
    bool addImage(FIBITMAP* bitmap, int x, int y);

    // Appends the frame in the byte format of the type; false when not initialised.
    bool write(std::ostream& stream) const;
    // The packed frame, for callers that keep it in memory.
    bool pack(std::vector<std::uint8_t>& out) const;

    bool initialised() const { return m_initialised; }
    int type() const { return m_type; }
    std::uint16_t width() const { return m_width; }
    std::uint16_t height() const { return m_height; }
    std::size_t frameBytes() const;

    // The planes, for inspection: alpha (type 1), quads (type 2: ARGB; 3 and 4: YCbCr).
    const std::vector<float>& alphaPlane() const { return m_alpha; }
    const std::vector<ax::ColourQuad>& quadPlane() const { return m_quads; }

private:
    void clear();
    // Clears every pixel outside the frame rectangle [left, right) x [top, bottom).
    void clearOutside(int left, int right, int top, int bottom);
    // The image row shown on frame row `row` of an image of the height (field order
    // in field mode).
    int sourceRow(int row, int imageHeight) const;

    bool m_initialised = false;
    bool m_fieldMode = false;
    unsigned m_colourSpace = 0;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::size_t m_stride = 0;
    int m_type = 0;
    std::vector<float> m_alpha;
    std::vector<ax::ColourQuad> m_quads;    // type 2 ARGB; types 3, 4 YCbCr output
    std::vector<ax::ColourQuad> m_source;   // types 3, 4: rows of width + 2 with guards
};

// Whether readBitmapRow takes the bitmap: 8-bit palette, 24- and 32-bit standard
// bitmaps, 16-bit RGB and RGBA images.
bool bitmapTakesPixels(FIBITMAP* bitmap);
// Image row `row` (counted from the top) as RGB quads in 0..1 (alpha 1 where the image
// has none); the bitmap must be one that bitmapTakesPixels accepts.
void readBitmapRow(FIBITMAP* bitmap, int row, std::vector<ax::ColourQuad>& out);
// Whether the image carries YCbCr samples ("Disclaimer" comment starting "YCbCr10").
bool isYCbCr10(FIBITMAP* bitmap);

} // namespace vlg
