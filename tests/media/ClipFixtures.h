#pragma once
// Clips and sounds made by the tests with the ffmpeg command: every frame carries its own
// number as eight black or white bars across the top half (most significant bit on the
// left) over a red left and blue right bottom half, so order, orientation and colour
// order can all be checked after a lossy codec. The sound is a 440 Hz tone.

#include <FreeImage.h>

#include <filesystem>
#include <string>

namespace mediatest {

constexpr int kClipWidth = 64;
constexpr int kClipHeight = 48;
constexpr int kClipFrames = 30;

struct ClipFormat {
    const char* name;      // file name, its extension picks the container
    const char* video;     // encoder arguments for the pictures ("" for a sound file)
    const char* audio;     // encoder arguments for the tone ("" for no sound)
};

// Writes the clip into dir (frames at 25 per second, the tone at rate and channels lasting
// seconds); empty path when ffmpeg fails.
std::filesystem::path makeClip(const std::filesystem::path& dir, const ClipFormat& format, int frames = kClipFrames,
                               int width = kClipWidth, int height = kClipHeight, int rate = 44100, int channels = 2,
                               double seconds = 1.0);

// The frame number the bars of a decoded picture give; -1 when a bar is neither black nor
// white or the halves do not hold red and blue (wrong orientation or colour order).
int patternNumber(FIBITMAP* picture);

} // namespace mediatest
