/*
 * Image inputs read frames from a list of files. seek only stores a position; loadAtPosition
 * checks it against the list, decodes that entry with its key through createDib and rescales it.
 * readFrame wraps the bitmap in a new MediaImage numbered with the position. The clock-hand input
 * uses the same loading path, then rebuilds each frame as white pixels whose alpha comes from the
 * loaded picture. Reading never moves the position, so callers seek before each frame.
 */
#include "media/ImageInput.h"

#include "media/ImageUtil.h"

#include <FreeImage.h>

namespace media {

ImageInput::ImageInput(const MediaFileList& files)
    : m_files(files)
{
    // The input counts as open even when the list is empty; a bad position is reported later, per
    // frame.
    m_open = true;
}

bool ImageInput::getImageFiles(std::int32_t index, MediaFileName& out)
{
    if (index < 0 || index >= static_cast<std::int32_t>(m_files.size()))
        return false;
    out = m_files[index];
    return true;
}

std::int32_t ImageInput::seek(std::int32_t n)
{
    // Any value is kept and returned unchecked; loadAtPosition refuses the ones that fall outside
    // the list.
    m_position = n;
    return n;
}

FIBITMAP* ImageInput::loadAtPosition()
{
    // The frame cache seeks to -1 when the list is empty: the position is not trusted.
    if (m_position < 0 || m_position >= static_cast<std::int32_t>(m_files.size())) {
        setError("no image at frame " + std::to_string(m_position) + " of " + std::to_string(m_files.size()));
        return nullptr;
    }
    std::string error;
    FIBITMAP* bitmap = createDib(m_files[m_position], &error);
    if (!bitmap) {
        setError("frame " + std::to_string(m_position) + ": " + error);
        return nullptr;
    }
    applyRescale(bitmap);
    return bitmap;
}

MediaImage* ImageInput::readFrame()
{
    FIBITMAP* bitmap = loadAtPosition();
    if (!bitmap)
        return nullptr;
    // The new image goes to the caller, with the bitmap handed over through setBitmap.
    auto* image = new MediaImage;
    image->setBitmap(bitmap);
    image->setFrameNumber(m_position);
    return image;
}

MediaImage* ClockHandInput::readFrame()
{
    FIBITMAP* source = loadAtPosition();
    if (!source)
        return nullptr;
    // A picture without transparency becomes 8-bit grey, so the loop below reads one byte per
    // pixel. If the conversion fails, the original is kept and read at its own depth.
    if (!FreeImage_IsTransparent(source)) {
        if (FIBITMAP* grey = FreeImage_ConvertToGreyscale(source)) {
            FreeImage_Unload(source);
            source = grey;
        }
    }

    const unsigned width = FreeImage_GetWidth(source);
    const unsigned height = FreeImage_GetHeight(source);
    // Any depth other than 8, 24 or 32, including the 0 given to non-standard types, leaves every
    // pixel with alpha 0.
    const unsigned bpp = FreeImage_GetImageType(source) == FIT_BITMAP ? FreeImage_GetBPP(source) : 0;
    auto* image = new MediaImage;
    FIBITMAP* white = image->allocate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    if (!white) {
        FreeImage_Unload(source);
        delete image;
        setError("frame " + std::to_string(m_position) + ": cannot allocate the hand picture");
        return nullptr;
    }
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* src = FreeImage_GetScanLine(source, y);
        BYTE* dst = FreeImage_GetScanLine(white, y);
        for (unsigned x = 0; x < width; ++x) {
            BYTE alpha = 0;
            // Example: a grey value of 40 (dark ink) gives alpha 215, and white paper (255) gives
            // alpha 0. The loop writes four bytes per pixel, so the picture from allocate must
            // hold 32-bit pixels.
            if (bpp == 8)
                alpha = static_cast<BYTE>(255 - src[x]);
            else if (bpp == 24)
                alpha = src[x * 3 + FI_RGBA_GREEN];
            else if (bpp == 32)
                alpha = src[x * 4 + FI_RGBA_ALPHA];
            BYTE* p = dst + x * 4;
            p[FI_RGBA_BLUE] = 255;
            p[FI_RGBA_GREEN] = 255;
            p[FI_RGBA_RED] = 255;
            p[FI_RGBA_ALPHA] = alpha;
        }
    }
    FreeImage_Unload(source);
    image->setFrameNumber(m_position);
    return image;
}

} // namespace media
