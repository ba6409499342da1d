/*
 * Builds the test pictures and reads them back. makeQuadrants fills a square through makePicture
 * with four flat colours. The pixel readers turn top-down coordinates into FreeImage's bottom-up
 * scan lines. The conversion and save helpers take ownership of the bitmap they are given and
 * unload it.
 */
#include "ImageFixtures.h"

namespace mediatest {

const Rgba kQuadrants[4] = {{200, 30, 40, 255}, {30, 180, 60, 255}, {40, 50, 210, 255}, {240, 240, 240, 255}};

FIBITMAP* makeQuadrants(unsigned size, int alpha)
{
    return makePicture(size, size, [&](unsigned x, unsigned y) {
        // Top half picks index 0 or 1 and bottom half 2 or 3; for size 16, pixel (10, 3) is
        // top-right, index 1.
        Rgba c = kQuadrants[(y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1)];
        c.a = alpha;
        return c;
    });
}

Rgba pixelAt(FIBITMAP* dib, unsigned x, unsigned y)
{
    // FreeImage stores rows bottom-up, so top-down row y is scan line height-1-y; the four bytes
    // per pixel make this valid only for 32-bit pictures.
    const BYTE* p = FreeImage_GetScanLine(dib, FreeImage_GetHeight(dib) - 1 - y) + x * 4;
    return Rgba{p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], p[FI_RGBA_ALPHA]};
}

Rgba16 pixel16At(FIBITMAP* dib, unsigned x, unsigned y)
{
    const auto* p = reinterpret_cast<const FIRGBA16*>(FreeImage_GetScanLine(dib, FreeImage_GetHeight(dib) - 1 - y)) + x;
    return Rgba16{p->red, p->green, p->blue, p->alpha};
}

FIBITMAP* into24(FIBITMAP* dib)
{
    FIBITMAP* out = FreeImage_ConvertTo24Bits(dib);
    FreeImage_Unload(dib);
    return out;
}

FIBITMAP* intoGrey(FIBITMAP* dib)
{
    FIBITMAP* out = FreeImage_ConvertToGreyscale(dib);
    FreeImage_Unload(dib);
    return out;
}

bool saveAndUnload(FIBITMAP* dib, FREE_IMAGE_FORMAT fif, const std::filesystem::path& file, int flags)
{
    // A null bitmap returns false without attempting a save.
    const bool ok = dib && FreeImage_Save(fif, dib, file.string().c_str(), flags);
    if (dib)
        FreeImage_Unload(dib);
    return ok;
}

} // namespace mediatest
