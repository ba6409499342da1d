/*
 * Turns files into media packages. The catalogue kind comes from the first file's extension. The
 * input and catalogue are built inside a temporary package and measured by a profiler; only on
 * success are they moved into the target and the target is named. The single instance keeps the
 * Quicktime and COM start-up flags and the last message for the user. The message is set when
 * Quicktime cannot start or a clip or sound cannot be opened, and cleared by a successful clip or
 * sound load.
 */
#include "media/MediaLoader.h"

#include "media/MediaCatalog.h"
#include "media/MediaInput.h"
#include "media/MediaPackage.h"
#include "media/MediaProfiler.h"
#include "media/QuicktimeInput.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <chrono>
#include <memory>
#include <thread>

namespace media {

namespace {

rlog::RLogChannel* loaderLog = RLOG_CHANNEL("debug/media/loader");

// Matched case-insensitively by isQuicktimeFile.
const wchar_t* const kQuicktimeExtensions[] = {L".mov", L".mpg", L".mpeg", L".mp4", L".m2s", L".m2v", L".vob"};

// Returns the text from the last dot, dot included. A dot before the last slash belongs to a
// directory: "a.b/c" gives empty, and "x/y.MOV" gives ".MOV".
ax::String extensionOf(const ax::String& fileName)
{
    const std::size_t slash = fileName.find_last_of(L"/\\");
    const std::size_t dot = fileName.rfind(L'.');
    if (dot == ax::String::npos || (slash != ax::String::npos && dot < slash))
        return ax::String();
    return fileName.substr(dot);
}

} // namespace

const wchar_t* const MediaLoader::kQuicktimeMessage =
    L"Quicktime could not be initialized. Please install Quicktime 7.1 or higher.";
const wchar_t* const MediaLoader::kVideoMessage =
    L"Lumivo could not open the video clip.  The clip may be corrupt or no suitable decompressor could be found.";
const wchar_t* const MediaLoader::kAudioMessage =
    L"Lumivo could not open the audio clip.  The clip may be corrupt or no suitable decompressor could be found.";

MediaLoader& MediaLoader::instance()
{
    // Created on first use and shared by every caller.
    static MediaLoader loader;
    return loader;
}

bool MediaLoader::isQuicktimeFile(const ax::String& fileName)
{
    const ax::String extension = extensionOf(fileName);
    for (const wchar_t* known : kQuicktimeExtensions)
        if (extension.icompare(known) == 0)
            return true;
    return false;
}

// Drops the directory and the last extension, and keeps at most 15 characters:
// "C:\\media\\opening_titles_long.mov" becomes "opening_titles_".
ax::String MediaLoader::packageName(const ax::String& fileName)
{
    const std::size_t slash = fileName.find_last_of(L"/\\");
    ax::String name = slash == ax::String::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != ax::String::npos)
        name = name.substr(0, dot);
    return name.substr(0, 15);
}

std::int32_t MediaLoader::cacheLimitFor(std::int32_t width, std::int32_t height, std::int32_t frames)
{
    // The budget is 134217728 bytes at 4 bytes per pixel. For 1920x1080, a frame is 8294400 bytes,
    // so the limit is 16 frames, then capped by the frame count and raised to at least 1.
    const std::int64_t frameBytes = std::int64_t(width) * height * 4;
    // A clip without a picture size would divide by zero.
    std::int64_t limit = frameBytes > 0 ? 134217728 / frameBytes : frames;
    if (limit > frames)
        limit = frames;
    return limit < 1 ? 1 : static_cast<std::int32_t>(limit);
}

bool MediaLoader::initialiseQuicktime()
{
    if (m_quicktimeInitialised)
        return true;
    // An injected initialiser takes precedence over the availability check. A failure is not
    // remembered, so the next call tries again.
    const bool ok = m_quicktimeInitialiser ? m_quicktimeInitialiser() : quicktimeAvailable();
    if (!ok) {
        m_lastError = kQuicktimeMessage;
        return false;
    }
    m_quicktimeInitialised = true;
    return true;
}

void MediaLoader::shutdown()
{
    // Resetting the flags makes the next load start Quicktime and COM again.
    m_quicktimeInitialised = false;
    m_comInitialised = false;
}

bool MediaLoader::runProfiler(MediaPackage* package)
{
    // An injected profile function replaces the profiler entirely.
    if (m_profileFunction)
        return m_profileFunction(package);
    MediaProfiler profiler(package);
    // The whole queue is known before the thread starts: a stop that finishes it measures
    // every item and returns when the last is done.
    profiler.run();
    return true;
}

bool MediaLoader::loadImages(MediaPackage& target, const MediaFileList& files)
{
    if (files.empty())
        return false;
    MediaPackage temporary;
    // The temporary package holds the input, so the target is only touched once the first picture
    // has a size.
    MediaInput* input = createInput(files, MediaCatalog::StillImage);
    if (!input)
        return false;
    temporary.setInput(input);
    temporary.setCatalog(createCatalog(files, MediaCatalog::StillImage, input));
    MediaProfiler profiler(&temporary);
    profiler.run();
    MediaCatalog* catalog = temporary.getCatalog();
    // Null when the first item is not an image.
    auto* first = catalog->getCount() > 0 ? dynamic_cast<MediaImage*>(catalog->getItem(0)) : nullptr;
    if (!first || first->getWidth() <= 0) {
        // The first picture could not be read: a package without a size is no package.
        rLog(loaderLog, "cannot load images: %s", input->getError().c_str());
        return false;
    }
    catalog->setWidth(first->getWidth());
    catalog->setHeight(first->getHeight());
    // Tells the input the size the first picture was read at.
    input->setWidth(catalog->getWidth());
    input->setHeight(catalog->getHeight());
    target.setCatalog(temporary.releaseCatalog());
    target.setInput(temporary.detachInput());
    target.setName(packageName(files.front().source));
    return true;
}

bool MediaLoader::loadClip(MediaPackage& target, const MediaFileList& files, bool initialiseCom)
{
    if (files.empty())
        return false;
    int kind = MediaCatalog::DirectShowVideo;
    // Only the first file's extension decides the kind for the whole list.
    if (isQuicktimeFile(files.front().source)) {
        if (!initialiseQuicktime())
            return false;
        kind = MediaCatalog::QuicktimeVideo;
    } else if (initialiseCom && !m_comInitialised) {
        // Nothing to start on this platform; the flag keeps the start-up once per process.
        m_comInitialised = true;
    }
    MediaPackage temporary;
    MediaInput* input = createInput(files, kind);
    if (!input)
        return false;
    temporary.setInput(input);
    if (!input->isOpen()) {
        rLog(loaderLog, "cannot open clip: %s", input->getError().c_str());
        // loadImages sets no such message; clips and sounds do.
        m_lastError = kVideoMessage;
        return false;
    }
    // Set before createCatalog, which reads frames through the input's cache.
    input->setCacheLimit(cacheLimitFor(input->getWidth(), input->getHeight(), input->getFrameCount()));
    temporary.setCatalog(createCatalog(files, kind, input));
    // A failed profile returns without setting a message for the user.
    if (!runProfiler(&temporary))
        return false;
    temporary.getCatalog()->setWidth(input->getWidth());
    temporary.getCatalog()->setHeight(input->getHeight());
    target.setCatalog(temporary.releaseCatalog());
    target.setInput(temporary.detachInput());
    target.setName(packageName(files.front().source));
    m_lastError.clear();
    return true;
}

bool MediaLoader::loadSound(MediaPackage& target, const ax::String& fileName)
{
    int kind = MediaCatalog::DirectShowSound;
    if (isQuicktimeFile(fileName)) {
        if (!initialiseQuicktime())
            return false;
        kind = MediaCatalog::QuicktimeSound;
    }
    const MediaFileList files{MediaFileName(fileName)};
    // The unique_ptr deletes the input on every early return; ownership passes to the target only
    // at the end.
    std::unique_ptr<MediaInput> input(createInput(files, kind));
    if (!input)
        return false;
    if (!input->isOpen()) {
        rLog(loaderLog, "cannot open sound: %s", input->getError().c_str());
        m_lastError = kAudioMessage;
        return false;
    }
    // The catalogue is made while input still owns the pointer it is given.
    target.setCatalog(createCatalog(files, kind, input.get()));
    target.setInput(input.release());
    target.setName(packageName(fileName));
    m_lastError.clear();
    return true;
}

} // namespace media
