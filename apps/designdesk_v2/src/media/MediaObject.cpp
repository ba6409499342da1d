/*
 * Implements the rectangle arithmetic and the ownership rules of the media objects. An image keeps
 * a FreeImage bitmap pointer and a flag saying whether it must unload it. setBitmap,
 * setSharedBitmap and allocate all go through drop and then hold, so an owned bitmap is unloaded
 * before another takes its place. Samples live on the C heap (malloc, realloc, free). A sound
 * deletes the sample it holds, and a sound format frees its block only when it is marked as owned.
 */
#include "media/MediaObject.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdlib>

namespace media {

Rect& Rect::unite(std::int32_t ox, std::int32_t oy, std::int32_t owidth, std::int32_t oheight)
{
    // Only width and height both 0 count as empty. A rectangle with just one zero side is united
    // normally.
    if (isEmpty()) {
        x = ox;
        y = oy;
        width = owidth;
        height = oheight;
        return *this;
    }
    // 64-bit sums: far corners of rectangles near the edge of the range must not wrap.
    const std::int64_t right = std::max<std::int64_t>(std::int64_t(x) + width, std::int64_t(ox) + owidth);
    const std::int64_t bottom = std::max<std::int64_t>(std::int64_t(y) + height, std::int64_t(oy) + oheight);
    x = std::min(x, ox);
    y = std::min(y, oy);
    // Example: x 10, width 5 united with ox 2, owidth 3 gives right = max(15, 5) = 15, x = 2,
    // width = 13.
    width = static_cast<std::int32_t>(right - x);
    height = static_cast<std::int32_t>(bottom - y);
    return *this;
}

void Rect::getCentre(float& cx, float& cy) const
{
    cx = static_cast<float>(x) + static_cast<float>(width) / 2.0f;
    cy = static_cast<float>(y) + static_cast<float>(height) / 2.0f;
}

MediaObject::~MediaObject() = default;

MediaImage::MediaImage(FIBITMAP* bitmap)
{
    // The image does not own this bitmap, so the destructor's drop will not unload it.
    hold(bitmap, false);
}

MediaImage::~MediaImage()
{
    drop();
}

std::uint8_t* MediaImage::getBits() const
{
    return m_bitmap ? FreeImage_GetBits(m_bitmap) : nullptr;
}

void MediaImage::drop()
{
    if (m_bitmap && m_ownsData)
        FreeImage_Unload(m_bitmap);
    m_bitmap = nullptr;
    m_ownsData = false;
}

void MediaImage::hold(FIBITMAP* bitmap, bool owned)
{
    m_bitmap = bitmap;
    // A null bitmap is never marked owned. Width and height keep their old values when the bitmap
    // is null.
    m_ownsData = owned && bitmap != nullptr;
    if (bitmap) {
        m_width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap));
        m_height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap));
    }
}

void MediaImage::setBitmap(FIBITMAP* bitmap)
{
    // Passing the held bitmap again takes ownership of it. Dropping it first would unload the very
    // bitmap about to be stored.
    if (bitmap == m_bitmap) {
        m_ownsData = bitmap != nullptr;
        return;
    }
    drop();
    hold(bitmap, true);
}

void MediaImage::setSharedBitmap(FIBITMAP* bitmap)
{
    if (bitmap == m_bitmap) {
        // Sharing the bitmap this image owns would leave nobody to unload it.
        return;
    }
    drop();
    hold(bitmap, false);
}

FIBITMAP* MediaImage::allocate(std::int32_t width, std::int32_t height)
{
    drop();
    FIBITMAP* bitmap = nullptr;
    if (width > 0 && height > 0)
        bitmap = FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    hold(bitmap, true);
    // The stored size is set even when no bitmap could be made, so getWidth can report a size
    // while getBitmap is null.
    m_width = width;
    m_height = height;
    return bitmap;
}

FIBITMAP* MediaImage::release()
{
    // The flag is cleared without unloading, and the stored size stays.
    FIBITMAP* bitmap = m_bitmap;
    m_bitmap = nullptr;
    m_ownsData = false;
    return bitmap;
}

MediaSample::MediaSample(std::int32_t size)
{
    allocate(size);
}

MediaSample::~MediaSample()
{
    std::free(m_data);
}

bool MediaSample::allocate(std::int32_t size)
{
    // A second allocate is refused so that the held block is not lost.
    if (m_data || size < 0)
        return false;
    // malloc(0) may answer null; one byte keeps "data held" meaning what it says.
    m_data = static_cast<std::uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (!m_data)
        return false;
    m_size = size;
    return true;
}

bool MediaSample::grow(std::int32_t size)
{
    if (!m_data || size < 0)
        return false;
    // On failure realloc leaves the old block in place, which is why m_data changes only on
    // success.
    auto* data = static_cast<std::uint8_t*>(std::realloc(m_data, size > 0 ? size : 1));
    if (!data)
        return false;
    m_data = data;
    m_size = size;
    return true;
}

MediaSound::~MediaSound()
{
    delete m_sample;
}

void MediaSound::setSample(MediaSample* sample)
{
    // Passing the held sample again keeps it instead of deleting it.
    if (sample != m_sample)
        delete m_sample;
    m_sample = sample;
}

MediaSoundFormat::~MediaSoundFormat()
{
    if (m_owns)
        std::free(m_format);
}

void MediaSoundFormat::setFormat(WaveFormat* format, bool owns)
{
    // The held block is freed only when it is owned and a different block replaces it. The new
    // ownership flag comes from the caller.
    if (m_owns && format != m_format)
        std::free(m_format);
    m_format = format;
    m_owns = owns;
}

} // namespace media
