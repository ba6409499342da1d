/*
 * Makes test clips by piping raw RGB frames into an ffmpeg process, and reads a frame's number
 * back from a decoded picture. makeClip builds a single shell command. It takes raw video from
 * stdin as input 0 and, when sound is wanted, a lavfi sine tone as the next input, followed by the
 * encoder arguments and the output file. A sound-only clip just runs the command. patternNumber
 * reverses the drawing in makeClip by sampling the middle of each of the eight top bars and the
 * two bottom halves, with a loose tolerance so that lossy codecs still pass.
 */
#include "ClipFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace mediatest {

namespace {

struct Pixel {
    int r, g, b;
};

// Reads a pixel of a 32-bit bitmap with y counted from the top. FreeImage stores rows bottom-up,
// so picture row 0 is scan line height - 1. x and y must lie inside the picture.
Pixel at(FIBITMAP* picture, int x, int y)
{
    const unsigned height = FreeImage_GetHeight(picture);
    const BYTE* row = FreeImage_GetScanLine(picture, static_cast<int>(height) - 1 - y);
    const BYTE* p = row + x * 4;
    return {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]};
}

// A channel matches when it is within 69 of the wanted value: 190 counts as 255, and 60 counts as
// 0.
bool near(int value, int wanted)
{
    return std::abs(value - wanted) < 70;
}

} // namespace

std::filesystem::path makeClip(const std::filesystem::path& dir, const ClipFormat& format, int frames, int width,
                               int height, int rate, int channels, double seconds)
{
    const std::filesystem::path out = dir / format.name;
    // An empty encoder string switches that stream off.
    const bool video = format.video[0] != '\0';
    const bool audio = format.audio[0] != '\0';
    std::string command = "ffmpeg -hide_banner -nostdin -loglevel error -y";
    if (video)
        command += " -f rawvideo -pix_fmt rgb24 -s " + std::to_string(width) + "x" + std::to_string(height) +
                   " -r 25 -i -";
    if (audio)
        command += " -f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
                   ":duration=" + std::to_string(seconds) + " -ac " + std::to_string(channels);
    if (video)
        command += std::string(" ") + format.video;
    if (audio)
        command += std::string(" ") + format.audio;
    // The output path is single-quoted for the shell, and stderr is merged into the command's
    // output.
    command += " '" + out.string() + "' 2>&1";
    // With no pictures there is nothing to feed, so the command simply runs to completion.
    if (!video)
        return std::system(command.c_str()) == 0 ? out : std::filesystem::path();

    // Writes to the pipe reach ffmpeg's stdin, where "-i -" reads the raw rgb24 frames.
    std::FILE* pipe = popen(command.c_str(), "w");
    if (!pipe)
        return {};
    std::vector<unsigned char> frame(static_cast<std::size_t>(width) * height * 3);
    const int barWidth = width / 8;
    for (int n = 0; n < frames; ++n) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &frame[(static_cast<std::size_t>(y) * width + x) * 3];
                if (y < height / 2) {
                    // Bar k from the left shows bit 7 - k. For frame 5 (00000101) at width 64, x
                    // 40–47 (bit 2) and x 56–63 (bit 0) are white and the rest are black.
                    const int bit = 7 - x / barWidth;
                    // Only the low eight bits are drawn, so frame numbers repeat every 256 frames.
                    const unsigned char v = (n >> bit) & 1 ? 255 : 0;
                    p[0] = p[1] = p[2] = v;
                } else if (x < width / 2) {
                    p[0] = 255, p[1] = 0, p[2] = 0;
                } else {
                    p[0] = 0, p[1] = 0, p[2] = 255;
                }
            }
        }
        // A short write stops the feeding, and pclose's status then decides the result.
        if (std::fwrite(frame.data(), 1, frame.size(), pipe) != frame.size())
            break;
    }
    // pclose gives ffmpeg's exit status, and any non-zero status returns the empty path.
    return pclose(pipe) == 0 ? out : std::filesystem::path();
}

int patternNumber(FIBITMAP* picture)
{
    // Only 32-bit pictures are accepted, because at() steps 4 bytes per pixel.
    if (!picture || FreeImage_GetBPP(picture) != 32)
        return -1;
    const int width = static_cast<int>(FreeImage_GetWidth(picture));
    const int height = static_cast<int>(FreeImage_GetHeight(picture));
    const int barWidth = width / 8;
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // Samples the centre of each bar at a quarter of the height, with bit 0 on the right. At
        // width 64, bit 0 is read at x 60 and bit 7 at x 4.
        const Pixel p = at(picture, (7 - bit) * barWidth + barWidth / 2, height / 4);
        if (near(p.r, 255) && near(p.g, 255) && near(p.b, 255))
            number |= 1 << bit;
        else if (!(near(p.r, 0) && near(p.g, 0) && near(p.b, 0)))
            return -1;
    }
    // Three quarters down, a quarter and three quarters across. A flipped picture or one with red
    // and blue swapped fails these checks.
    const Pixel red = at(picture, width / 4, height * 3 / 4);
    const Pixel blue = at(picture, width * 3 / 4, height * 3 / 4);
    if (!(near(red.r, 255) && near(red.g, 0) && near(red.b, 0)))
        return -1;
    if (!(near(blue.r, 0) && near(blue.g, 0) && near(blue.b, 255)))
        return -1;
    return number;
}

} // namespace mediatest
