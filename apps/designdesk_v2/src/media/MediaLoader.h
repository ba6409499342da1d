#pragma once
// Turns files the user picks into ready media packages: a still or an image sequence, a
// clip or a sound. The decoder is chosen by the file's extension; frames are measured with
// the profiler before the package is handed over. One loader serves the process.

#include "media/MediaObject.h"

#include <cstdint>
#include <functional>

namespace media {

class MediaPackage;

class MediaLoader {
public:
    using ProfileFunction = bool (*)(MediaPackage* package);

    static MediaLoader& instance();

    // Each load fills the target only when it succeeds; a failure leaves it unchanged.
    bool loadImages(MediaPackage& target, const MediaFileList& files);
    bool loadClip(MediaPackage& target, const MediaFileList& files, bool initialiseCom = false);
    bool loadSound(MediaPackage& target, const ax::String& fileName);
    // Measures every frame of the package (through the profile function when one is set).
    bool runProfiler(MediaPackage* package);
    // The message of the last failed load that had one; empty after a success.
    const ax::String& getLastError() const { return m_lastError; }
    void setProfileFunction(ProfileFunction function) { m_profileFunction = function; }
    // Stands in for the movie decoder's start-up (tests make it fail); null restores it.
    void setQuicktimeInitialiser(std::function<bool()> initialise) { m_quicktimeInitialiser = std::move(initialise); }
    bool isQuicktimeInitialised() const { return m_quicktimeInitialised; }
    // Forgets the decoders' start-up, as at exit.
    void shutdown();

    static bool isQuicktimeFile(const ax::String& fileName);
    // The file's name without folder and extension, at most 15 characters.
    static ax::String packageName(const ax::String& fileName);
    // Frames of that size fitting 128 MiB, at most the frame count (and at least 1).
    static std::int32_t cacheLimitFor(std::int32_t width, std::int32_t height, std::int32_t frames);

    static const wchar_t* const kQuicktimeMessage;
    static const wchar_t* const kVideoMessage;
    static const wchar_t* const kAudioMessage;

private:
    MediaLoader() = default;
    bool initialiseQuicktime();

    bool m_quicktimeInitialised = false;
    bool m_comInitialised = false;
    ax::String m_lastError;
    ProfileFunction m_profileFunction = nullptr;
    std::function<bool()> m_quicktimeInitialiser;
};

} // namespace media
