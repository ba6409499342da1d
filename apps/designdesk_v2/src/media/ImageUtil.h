#pragma once
// Loading pictures with their key image, thumbnails and fitting sizes. Bitmaps returned
// here belong to the caller (FreeImage_Unload).

#include "media/MediaObject.h"

#include <cstdint>
#include <string>

struct FIBITMAP;

namespace media {

// Loads a picture, its format told by its content, else by its name. Null when the file
// cannot be opened, its format is unknown or unreadable, or its data is corrupt; error
// (when given) then says which.
FIBITMAP* loadImage(const ax::String& fileName, std::string* error = nullptr);

// Loads the source and copies the key image's alpha or brightness into the picture's
// alpha: a standard picture becomes 32-bit, a 16-bit RGB one becomes 16-bit RGBA. A key
// that cannot be loaded or is of another size leaves the picture as loaded. Without a
// key the picture comes as the file holds it. Null when the source cannot be loaded.
FIBITMAP* createDib(const MediaFileName& files, std::string* error = nullptr);

// A thumbnail no larger than maxSize either way, composited over FreeImage's default
// background; null when FreeImage cannot make it.
FIBITMAP* makeThumbnail(FIBITMAP* bitmap, int maxSize);

// The size that keeps the aspect of width x height at most maxHeight high; false when
// any value is 0 or negative.
bool fitSize(std::int32_t width, std::int32_t height, std::int32_t maxHeight, std::int32_t& outWidth,
             std::int32_t& outHeight);

} // namespace media
