#pragma once
// Small FreeImage bitmaps made by the tests, addressed from the top row down.

#include <FreeImage.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace vlgtest {

struct BitmapDeleter {
    void operator()(FIBITMAP* b) const
    {
        if (b)
            FreeImage_Unload(b);
    }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

struct Bgra {
    std::uint8_t b, g, r, a;
};

// A 32-bit bitmap; pixel(x, y) with y counted from the top.
inline Bitmap make32(int w, int h, const std::function<Bgra(int, int)>& pixel)
{
    Bitmap bmp(FreeImage_Allocate(w, h, 32));
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(bmp.get(), h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const Bgra p = pixel(x, y);
            line[4 * x + FI_RGBA_BLUE] = p.b;
            line[4 * x + FI_RGBA_GREEN] = p.g;
            line[4 * x + FI_RGBA_RED] = p.r;
            line[4 * x + FI_RGBA_ALPHA] = p.a;
        }
    }
    return bmp;
}

inline Bitmap solid32(int w, int h, Bgra colour)
{
    return make32(w, h, [colour](int, int) { return colour; });
}

// Pixel (x, y from the top) of a 32-bit bitmap.
inline Bgra at32(FIBITMAP* bmp, int x, int y)
{
    const int h = int(FreeImage_GetHeight(bmp));
    const BYTE* line = FreeImage_GetScanLine(bmp, h - 1 - y);
    return {line[4 * x + FI_RGBA_BLUE], line[4 * x + FI_RGBA_GREEN], line[4 * x + FI_RGBA_RED],
            line[4 * x + FI_RGBA_ALPHA]};
}

// Pixel (x, y from the top) of a 16-bit RGBA bitmap.
inline FIRGBA16 at16(FIBITMAP* bmp, int x, int y)
{
    const int h = int(FreeImage_GetHeight(bmp));
    return reinterpret_cast<const FIRGBA16*>(FreeImage_GetScanLine(bmp, h - 1 - y))[x];
}

} // namespace vlgtest

namespace vlgtest {

// A 16-bit RGBA image tagged as carrying YCbCr samples: Y in green, Cb in blue, Cr in red.
inline Bitmap ycbcr10(int w, int h, WORD y, WORD cb, WORD cr, WORD alpha)
{
    Bitmap bmp(FreeImage_AllocateT(FIT_RGBA16, w, h));
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(bmp.get(), row));
        for (int x = 0; x < w; ++x)
            line[x] = {cr, y, cb, alpha};
    }
    FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, bmp.get(), "Disclaimer", "YCbCr10 samples");
    return bmp;
}

} // namespace vlgtest
