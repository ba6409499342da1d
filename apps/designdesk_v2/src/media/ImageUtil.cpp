/*
 * Pictures are loaded through FreeImage with custom read procs over a C file, so a cut-short file
 * can be caught even when the decoder reports success. Decoder messages are captured per thread
 * and added to the error text. createDib loads a picture and, when a key file is named, widens the
 * picture to a type with alpha and copies the key into that alpha. makeThumbnail and fitSize are
 * separate helpers for scaled previews.
 */
#include "media/ImageUtil.h"

#include <FreeImage.h>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <cmath>
#include <cstdio>
#include <mutex>

namespace media {

namespace {

rlog::RLogChannel* utilLog = RLOG_CHANNEL("debug/media/util");

// FreeImage reports decoder errors through one process-wide callback; the message of the
// failing load is kept per thread so that it can travel with the error.
thread_local std::string t_freeImageMessage;

void freeImageMessage(FREE_IMAGE_FORMAT fif, const char* message)
{
    // FIF_UNKNOWN has no format name, so the log shows '?' for it. A null message is stored as an
    // empty one.
    const char* format = fif != FIF_UNKNOWN ? FreeImage_GetFormatFromFIF(fif) : nullptr;
    t_freeImageMessage = message ? message : "";
    rLog(utilLog, "FreeImage (%s): %s", format ? format : "?", t_freeImageMessage.c_str());
}

void installMessageHandler()
{
    static std::once_flag once;
    // call_once installs the callback only on the first load from any thread; concurrent first
    // loads wait until it is in place.
    std::call_once(once, [] { FreeImage_SetOutputMessage(freeImageMessage); });
}

// FreeImage reads through this so that a decoder asking for bytes past the end of the
// file is noticed: several decoders fill what is missing and report success.
struct ReadState {
    std::FILE* file;
    bool shortRead = false;
};

unsigned DLL_CALLCONV readProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* state = static_cast<ReadState*>(handle);
    const std::size_t n = std::fread(buffer, size, count, state->file);
    // fread counts whole items, so a partial last item also counts as a short read.
    if (n < count)
        state->shortRead = true;
    return static_cast<unsigned>(n);
}

unsigned DLL_CALLCONV writeProc(void*, unsigned, unsigned, fi_handle)
{
    // The handle is used only for loading, so writing reports nothing written.
    return 0;
}

int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin)
{
    return std::fseek(static_cast<ReadState*>(handle)->file, offset, origin);
}

long DLL_CALLCONV tellProc(fi_handle handle)
{
    return std::ftell(static_cast<ReadState*>(handle)->file);
}

// Whether the decoder reads exactly the bytes the picture needs, so that a read past the
// end means the file was cut short. Decoders that read ahead in blocks (compressed
// formats, run-length targa files) meet the end of every file and are left to their own
// checks.
bool readsExactly(FREE_IMAGE_FORMAT fif, std::FILE* file)
{
    switch (fif) {
    case FIF_BMP:
    case FIF_PBM:
    case FIF_PGM:
    case FIF_PPM:
    case FIF_PBMRAW:
    case FIF_PGMRAW:
    case FIF_PPMRAW:
        return true;
    case FIF_TARGA: {
        // Image types 9 to 11 are run-length encoded.
        const long at = std::ftell(file);
        std::fseek(file, 2, SEEK_SET);
        const int type = std::fgetc(file);
        std::fseek(file, at, SEEK_SET);
        return type >= 1 && type <= 3;
    }
    default:
        return false;
    }
}

// libjpeg pads a cut file with grey and only warns.
bool warnsOfCutData(FREE_IMAGE_FORMAT fif, const std::string& message)
{
    return (fif == FIF_JPEG || fif == FIF_JNG) && message.find("Premature end") != std::string::npos;
}

void setError(std::string* error, const std::string& message)
{
    rLog(utilLog, "%s", message.c_str());
    if (error)
        *error = message;
}

void logDib(const char* what, const std::string& name, FIBITMAP* dib)
{
    rLog(utilLog, "%s %s, size = %u,%u, bpp = %u, type = %d", what, name.c_str(), FreeImage_GetWidth(dib),
         FreeImage_GetHeight(dib), FreeImage_GetBPP(dib), static_cast<int>(FreeImage_GetImageType(dib)));
}

// The key's alpha for each pixel, as 8 bits for a 32-bit picture and 16 bits for a
// 16-bit RGBA one. False for a key type no rule covers.
bool applyKey(FIBITMAP* picture, FIBITMAP* key)
{
    const FREE_IMAGE_TYPE keyType = FreeImage_GetImageType(key);
    FIBITMAP* grey = nullptr;
    // A standard key of any depth other than 32 is turned into 8-bit grey, and its brightness is
    // used. A 32-bit key gives its alpha channel directly. 16-bit keys are read in place.
    if (keyType == FIT_BITMAP && FreeImage_GetBPP(key) != 32) {
        grey = FreeImage_ConvertToGreyscale(key);
        if (!grey)
            return false;
    } else if (keyType != FIT_BITMAP && keyType != FIT_RGB16 && keyType != FIT_RGBA16) {
        return false;
    }

    const bool wide = FreeImage_GetImageType(picture) == FIT_RGBA16;
    const unsigned width = FreeImage_GetWidth(picture);
    const unsigned height = FreeImage_GetHeight(picture);
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* keyRow = FreeImage_GetScanLine(grey ? grey : key, y);
        BYTE* row = FreeImage_GetScanLine(picture, y);
        for (unsigned x = 0; x < width; ++x) {
            // Each key value is first brought to a 16-bit scale, where an 8-bit v becomes v*256.
            // Example: grey 200 gives 51200, which a 32-bit picture stores back as 200. A 16-bit
            // green value of 40000 stays 40000 in an RGBA16 picture and becomes 156 in a 32-bit
            // one.
            unsigned alpha16;
            if (grey)
                alpha16 = keyRow[x] * 256u;
            else if (keyType == FIT_BITMAP)
                alpha16 = keyRow[x * 4 + FI_RGBA_ALPHA] * 256u;
            else if (keyType == FIT_RGB16)
                alpha16 = reinterpret_cast<const FIRGB16*>(keyRow)[x].green;
            else
                alpha16 = reinterpret_cast<const FIRGBA16*>(keyRow)[x].alpha;
            if (wide)
                reinterpret_cast<FIRGBA16*>(row)[x].alpha = static_cast<WORD>(alpha16);
            else
                row[x * 4 + FI_RGBA_ALPHA] = static_cast<BYTE>(alpha16 >> 8);
        }
    }
    if (grey)
        FreeImage_Unload(grey);
    return true;
}

} // namespace

FIBITMAP* loadImage(const ax::String& fileName, std::string* error)
{
    // The handler must be in place before FreeImage probes the file, so that messages from this
    // load are captured.
    installMessageHandler();
    const std::string name = ax::toUtf8(fileName);
    ReadState state{std::fopen(name.c_str(), "rb")};
    if (!state.file) {
        setError(error, "cannot open image '" + name + "'");
        return nullptr;
    }
    // FreeImage reads through the procs above with the ReadState as its handle, so every read it
    // makes can set shortRead.
    FreeImageIO io{readProc, writeProc, seekProc, tellProc};

    FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&io, &state, 0);
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(name.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) {
        std::fclose(state.file);
        setError(error, "unknown image format in '" + name + "'");
        return nullptr;
    }
    // The message is cleared just before decoding, so warnsOfCutData and the error text see only
    // this load's message. Without this they could see one from the format probe or from an
    // earlier load on this thread.
    t_freeImageMessage.clear();
    const bool exact = readsExactly(fif, state.file);
    // The format probe and readsExactly have moved the file, and the probe may already have set
    // shortRead, so both are reset before the real load.
    std::rewind(state.file);
    state.shortRead = false;
    FIBITMAP* dib = FreeImage_LoadFromHandle(fif, &io, &state, 0);
    std::fclose(state.file);
    // A decoded picture is still refused when an exact-reading decoder ran out of bytes or libjpeg
    // warned of missing data.
    if (dib && ((state.shortRead && exact) || warnsOfCutData(fif, t_freeImageMessage))) {
        FreeImage_Unload(dib);
        std::string message = "cannot read ";
        message += FreeImage_GetFormatFromFIF(fif);
        setError(error, message + " image '" + name + "': the file is cut short");
        return nullptr;
    }
    if (!dib) {
        std::string message = "cannot read ";
        message += FreeImage_GetFormatFromFIF(fif);
        message += " image '" + name + "'";
        if (!t_freeImageMessage.empty())
            message += ": " + t_freeImageMessage;
        setError(error, message);
        return nullptr;
    }
    return dib;
}

FIBITMAP* createDib(const MediaFileName& files, std::string* error)
{
    FIBITMAP* picture = loadImage(files.source, error);
    if (!picture)
        return nullptr;
    logDib("dib", ax::toUtf8(files.source), picture);
    if (files.key.empty())
        return picture;

    // The key is loaded without an error string. A missing or unreadable key only means no alpha
    // is added; the picture is returned as loaded.
    FIBITMAP* key = loadImage(files.key);
    if (!key)
        return picture;
    logDib("dib key", ax::toUtf8(files.key), key);
    if (FreeImage_GetWidth(key) != FreeImage_GetWidth(picture) || FreeImage_GetHeight(key) != FreeImage_GetHeight(picture)) {
        rLog(utilLog, "key size differs from the picture's; key not applied");
        FreeImage_Unload(key);
        return picture;
    }

    // The picture needs a type with alpha before the key is copied. Standard bitmaps become
    // 32-bit, RGB16 becomes RGBA16, and RGBA16 stays as it is. Any other type is returned without
    // the key.
    switch (FreeImage_GetImageType(picture)) {
    case FIT_BITMAP:
        if (FreeImage_GetBPP(picture) != 32) {
            // If the 32-bit conversion fails, the loaded picture is returned without the key
            // instead of failing the load.
            FIBITMAP* converted = FreeImage_ConvertTo32Bits(picture);
            if (!converted) {
                FreeImage_Unload(key);
                return picture;
            }
            FreeImage_Unload(picture);
            picture = converted;
        }
        break;
    case FIT_RGB16: {
        const unsigned width = FreeImage_GetWidth(picture);
        const unsigned height = FreeImage_GetHeight(picture);
        FIBITMAP* wide = FreeImage_AllocateT(FIT_RGBA16, width, height);
        if (!wide) {
            FreeImage_Unload(key);
            return picture;
        }
        for (unsigned y = 0; y < height; ++y) {
            const auto* src = reinterpret_cast<const FIRGB16*>(FreeImage_GetScanLine(picture, y));
            auto* dst = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(wide, y));
            // Alpha starts fully opaque, so the pixels stay visible if applyKey refuses the key.
            for (unsigned x = 0; x < width; ++x)
                dst[x] = FIRGBA16{src[x].red, src[x].green, src[x].blue, 65535};
        }
        FreeImage_Unload(picture);
        picture = wide;
        break;
    }
    case FIT_RGBA16:
        break;
    default:
        FreeImage_Unload(key);
        return picture;
    }

    // When applyKey refuses the key's type, the widened picture is returned without the key's
    // alpha.
    if (!applyKey(picture, key))
        rLog(utilLog, "key of type %d not applied", static_cast<int>(FreeImage_GetImageType(key)));
    FreeImage_Unload(key);
    return picture;
}

FIBITMAP* makeThumbnail(FIBITMAP* bitmap, int maxSize)
{
    // A null bitmap or a size of 0 or below gives null without calling FreeImage.
    if (!bitmap || maxSize <= 0)
        return nullptr;
    FIBITMAP* thumb = FreeImage_MakeThumbnail(bitmap, maxSize, TRUE);
    if (!thumb)
        return nullptr;
    // The thumbnail is forced to a 32-bit standard bitmap before FreeImage_Composite uses its
    // alpha.
    if (FreeImage_GetBPP(thumb) != 32 || FreeImage_GetImageType(thumb) != FIT_BITMAP) {
        FIBITMAP* converted = FreeImage_ConvertTo32Bits(thumb);
        FreeImage_Unload(thumb);
        if (!converted)
            return nullptr;
        thumb = converted;
    }
    // The composite is a new bitmap; the 32-bit thumbnail is freed either way.
    FIBITMAP* composed = FreeImage_Composite(thumb, FALSE, nullptr, nullptr);
    FreeImage_Unload(thumb);
    return composed;
}

bool fitSize(std::int32_t width, std::int32_t height, std::int32_t maxHeight, std::int32_t& outWidth,
             std::int32_t& outHeight)
{
    if (width <= 0 || height <= 0 || maxHeight <= 0)
        return false;
    // A picture already shorter than maxHeight keeps its size and is never enlarged. A picture
    // exactly maxHeight high takes the scaling path and comes out unchanged.
    if (height < maxHeight) {
        outWidth = width;
        outHeight = height;
        return true;
    }
    outHeight = maxHeight;
    // The width is scaled by the same factor, rounded to the nearest pixel, with a minimum of 1.
    // Example: 1920x1080 at maxHeight 540 gives 960x540, and 1x5000 at 100 gives 0.02, which is
    // raised to 1.
    const double w = std::floor(static_cast<double>(maxHeight) / height * width + 0.5);
    outWidth = w < 1.0 ? 1 : static_cast<std::int32_t>(w);
    return true;
}

} // namespace media
