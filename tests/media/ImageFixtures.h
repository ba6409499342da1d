#pragma once
// Small pictures made by the tests: flat quadrants that survive lossy codecs, written in
// the format under test, and pixel look-ups in top-down coordinates.

#include <FreeImage.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace mediatest {

struct Rgba {
    int r, g, b, a;
};

// Top-left, top-right, bottom-left, bottom-right colours of the quadrant picture.
extern const Rgba kQuadrants[4];

// A 32-bit picture (opaque unless alpha is given) of size x size pixels in four flat
// quadrants.
FIBITMAP* makeQuadrants(unsigned size = 16, int alpha = 255);
// A 32-bit picture filled by a function of (x, y) measured from the top-left corner.
template <class F>
FIBITMAP* makePicture(unsigned width, unsigned height, F colour)
{
    FIBITMAP* dib = FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    for (unsigned y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, height - 1 - y);
        for (unsigned x = 0; x < width; ++x) {
            const Rgba c = colour(x, y);
            row[x * 4 + FI_RGBA_RED] = static_cast<BYTE>(c.r);
            row[x * 4 + FI_RGBA_GREEN] = static_cast<BYTE>(c.g);
            row[x * 4 + FI_RGBA_BLUE] = static_cast<BYTE>(c.b);
            row[x * 4 + FI_RGBA_ALPHA] = static_cast<BYTE>(c.a);
        }
    }
    return dib;
}

// The pixel at (x, y) from the top-left corner of a 32-bit picture.
Rgba pixelAt(FIBITMAP* dib, unsigned x, unsigned y);
// The same for a 16-bit RGBA picture.
struct Rgba16 {
    unsigned r, g, b, a;
};
Rgba16 pixel16At(FIBITMAP* dib, unsigned x, unsigned y);

// Conversions that consume their argument.
FIBITMAP* into24(FIBITMAP* dib);
FIBITMAP* intoGrey(FIBITMAP* dib);

// Saves and unloads; false when FreeImage cannot write it.
bool saveAndUnload(FIBITMAP* dib, FREE_IMAGE_FORMAT fif, const std::filesystem::path& file, int flags = 0);

} // namespace mediatest
