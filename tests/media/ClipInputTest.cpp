// Clips decoded through both clip inputs: frame count, order, pixels and seeking in several
// containers and codecs; sound length and rate; damaged and foreign files; stopping while
// the streaming thread waits.

#include "ClipFixtures.h"

#include "media/DirectShowInput.h"
#include "media/MediaCatalog.h"
#include "media/MediaInput.h"
#include "media/QuicktimeInput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

using mediatest::ClipFormat;
using mediatest::kClipFrames;
using mediatest::makeClip;
using mediatest::patternNumber;

namespace {

// Each container pairs a video codec with a sound codec. The h264 and mpeg2 entries use B-frames
// and short key-frame intervals, so frames are stored out of display order and seeks have to
// restart from key frames.
const ClipFormat kFormats[] = {
    {"ffv1.mkv", "-c:v ffv1", "-c:a flac"},
    {"h264.mp4", "-c:v libx264 -preset fast -bf 2 -g 10 -pix_fmt yuv420p", "-c:a aac"},
    {"mjpeg.avi", "-c:v mjpeg -q:v 2", "-c:a pcm_s16le"},
    {"mpeg4.mov", "-c:v mpeg4 -q:v 2 -g 8", "-c:a pcm_s16le"},
    {"mpeg2.mpg", "-c:v mpeg2video -q:v 2 -g 12 -bf 2", "-c:a mp2"},
};

struct Kind {
    const char* name;
    int kind;
};
// The trace names tell the DirectShow kind ("graph") from the QuickTime kind ("movie") in failure
// messages.
const Kind kVideoKinds[] = {{"graph", media::MediaCatalog::DirectShowVideo}, {"movie", media::MediaCatalog::QuicktimeVideo}};

// createInput gets a list of one file name, the catalog kind chooses the input class, and the
// caller owns the result.
std::unique_ptr<media::MediaInput> openInput(const std::filesystem::path& file, int kind)
{
    return std::unique_ptr<media::MediaInput>(media::createInput({media::MediaFileName(ax::String(file.string()))}, kind));
}

// Frame n as delivered through the frame cache; -1 when it is not there or not the pattern.
int frameVia(media::MediaInput& input, int n)
{
    // Goes through getFrame and the input's frame cache. It returns -2 when getFrame fails or
    // gives no image, and otherwise whatever patternNumber reads.
    media::MediaFrame frame;
    if (!input.getFrame(n, frame) || !frame.image)
        return -2;
    // Both the frame record and its image must carry the requested number, not just the right
    // pixels.
    EXPECT_EQ(frame.frameNumber, n);
    EXPECT_EQ(frame.image->getFrameNumber(), n);
    return patternNumber(frame.image->getBitmap());
}

// Every parameter gets its own fresh temporary directory.
class ClipDecode : public ::testing::TestWithParam<ClipFormat> {
protected:
    testsupport::TempDir dir;
};

TEST_P(ClipDecode, EveryFrameInOrderThenSeeksLandOnTheAskedFrame)
{
    const auto file = makeClip(dir.path(), GetParam());
    ASSERT_FALSE(file.empty());
    // Both inputs decode the same file, so any difference between them shows up under the trace
    // name.
    for (const Kind& kind : kVideoKinds) {
        SCOPED_TRACE(kind.name);
        auto input = openInput(file, kind.kind);
        ASSERT_TRUE(input);
        ASSERT_TRUE(input->isOpen()) << input->getError();
        EXPECT_TRUE(input->hasVideo());
        EXPECT_TRUE(input->hasAudio());
        // These are makeClip's defaults: 30 frames of 64 by 48.
        EXPECT_EQ(input->getFrameCount(), kClipFrames);
        EXPECT_EQ(input->getWidth(), mediatest::kClipWidth);
        EXPECT_EQ(input->getHeight(), mediatest::kClipHeight);
        // The assertion stops the test at the first frame that comes back wrong.
        for (int n = 0; n < kClipFrames; ++n)
            ASSERT_EQ(frameVia(*input, n), n) << "frame " << n << ": " << input->getError();
        // Backwards past the cache, forwards over a key frame, and the last frame again.
        for (int n : {3, 21, 12, 0, kClipFrames - 1, 17})
            EXPECT_EQ(frameVia(*input, n), n) << "seek to " << n;
    }
}

// The test name is the file name with dots turned into underscores, because gtest parameter names
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, ClipDecode, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<ClipFormat>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

// seekCount grows only when the input really repositions. A seek to the frame right after the last
// one read just continues the stream.
TEST(ClipInput, SequentialReadsRepositionOnlyWhenTheOrderBreaks)
{
    testsupport::TempDir dir;
    const auto file = makeClip(dir.path(), kFormats[1]);
    media::DirectShowInput input(ax::String(file.string()));
    ASSERT_TRUE(input.isOpen()) << input.getError();
    auto read = [&](int n) {
        input.seek(n);
        std::unique_ptr<media::MediaImage> image(input.readFrame());
        return image ? patternNumber(image->getBitmap()) : -2;
    };
    for (int n : {0, 1, 2})
        EXPECT_EQ(read(n), n);
    // Reading frame 0 counts as one seek, and frames 1 and 2 follow on without another.
    EXPECT_EQ(input.seekCount(), 1);
    // Jumping from 2 to 5 breaks the order and repositions. Frame 6 then follows 5, so the count
    // stays at 2.
    EXPECT_EQ(read(5), 5);
    EXPECT_EQ(input.seekCount(), 2);
    EXPECT_EQ(read(6), 6);
    EXPECT_EQ(input.seekCount(), 2);
    // Past the last frame nothing comes, and nothing hangs.
    EXPECT_EQ(read(kClipFrames - 1), kClipFrames - 1);
    // Seeking to the frame count, or beyond it, gives a null frame instead of blocking.
    input.seek(kClipFrames);
    EXPECT_EQ(input.readFrame(), nullptr);
    input.seek(kClipFrames + 1);
    EXPECT_EQ(input.readFrame(), nullptr);
}

// After a seek, the QuickTime input delivers the requested frame itself, not an earlier key frame.
TEST(ClipInput, MovieSeekDeliversOnlyTheTargetFrame)
{
    testsupport::TempDir dir;
    const auto file = makeClip(dir.path(), kFormats[1]);
    media::QuicktimeInput input(ax::String(file.string()));
    ASSERT_TRUE(input.isOpen()) << input.getError();
    input.seek(3);
    std::unique_ptr<media::MediaImage> three(input.readFrame());
    ASSERT_TRUE(three);
    EXPECT_EQ(patternNumber(three->getBitmap()), 3);
    input.seek(10);
    std::unique_ptr<media::MediaImage> ten(input.readFrame());
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->getFrameNumber(), 10);
    EXPECT_EQ(patternNumber(ten->getBitmap()), 10);
    // Reading on continues from the frame after.
    std::unique_ptr<media::MediaImage> eleven(input.readFrame());
    // The next read continues straight on to frame 11.
    ASSERT_TRUE(eleven);
    EXPECT_EQ(patternNumber(eleven->getBitmap()), 11);

    // A movie named with backslashes, as project files written on Windows name them.
    std::string windows = file.string();
    // Every slash becomes a backslash, and the movie must still open with all 30 frames.
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    media::QuicktimeInput named{ax::String(windows)};
    EXPECT_TRUE(named.isOpen()) << named.getError();
    EXPECT_EQ(named.getFrameCount(), kClipFrames);
}

// At 720 by 576 each bar is 90 pixels wide.
TEST(ClipInput, PalSizedMovieFillsEveryRow)
{
    testsupport::TempDir dir;
    // Three frames of PAL size with no sound.
    const auto file = makeClip(dir.path(), {"pal.mov", "-c:v mpeg4 -q:v 2", ""}, 3, 720, 576);
    ASSERT_FALSE(file.empty());
    for (const Kind& kind : kVideoKinds) {
        SCOPED_TRACE(kind.name);
        auto input = openInput(file, kind.kind);
        ASSERT_TRUE(input->isOpen()) << input->getError();
        EXPECT_FALSE(input->hasAudio());
        media::MediaFrame frame;
        ASSERT_TRUE(input->getFrame(2, frame));
        FIBITMAP* bitmap = frame.image->getBitmap();
        ASSERT_EQ(FreeImage_GetWidth(bitmap), 720u);
        ASSERT_EQ(FreeImage_GetHeight(bitmap), 576u);
        EXPECT_EQ(patternNumber(bitmap), 2);
        // The first and last rows are the picture's, not left blank: bars on top, red below.
        const BYTE* top = FreeImage_GetScanLine(bitmap, 575);
        const BYTE* bottom = FreeImage_GetScanLine(bitmap, 0);
        // x 620 is bar 620 / 90 = 6, which shows bit 1, and frame 2 is binary 10, so that bar is
        // white. x 710 is bar 7, which shows bit 0, so it is black.
        EXPECT_GT(top[620 * 4 + FI_RGBA_GREEN], 180) << "bit 1 of frame 2 is white";
        EXPECT_LT(top[710 * 4 + FI_RGBA_GREEN], 60) << "bit 0 of frame 2 is black";
        // x 10 on the bottom row lies in the red left half, and its alpha must be fully opaque.
        EXPECT_GT(bottom[10 * 4 + FI_RGBA_RED], 180);
        EXPECT_EQ(bottom[10 * 4 + FI_RGBA_ALPHA], 255);
    }
}

// Sums the samples of every block; checks the blocks follow each other.
struct SoundTotals {
    // Counts sample frames, meaning one sample for every channel.
    std::int64_t samples = 0;
    int blocks = 0;
    // Largest absolute 16-bit value seen in any block.
    int peak = 0;
};

// Walks readFirstAudio and then readNextAudio until one returns null. Every block must hold whole
// blockAlign units and start where the previous block ended. The data is read as 16-bit values.
// The walk stops after 1000 blocks so that an endless source cannot hang the test.
SoundTotals readAll(media::MediaInput& input, int blockAlign)
{
    SoundTotals totals;
    for (std::unique_ptr<media::MediaSound> sound(input.readFirstAudio()); sound; sound.reset(input.readNextAudio())) {
        const media::MediaSample* sample = sound->getSample();
        EXPECT_TRUE(sample);
        if (!sample)
            break;
        EXPECT_EQ(sample->getSize() % blockAlign, 0);
        EXPECT_EQ(sound->getPosition(), totals.samples) << "block " << totals.blocks;
        const auto* values = reinterpret_cast<const std::int16_t*>(sample->getData());
        for (int i = 0; i < sample->getSize() / 2; ++i)
            totals.peak = std::max(totals.peak, std::abs(int(values[i])));
        // For example, 4096 bytes of 16-bit stereo (blockAlign 4) add 1024 samples.
        totals.samples += sample->getSize() / blockAlign;
        ++totals.blocks;
        if (totals.blocks > 1000)
            break;
    }
    return totals;
}

// Both wave files are written at 44100 Hz. The DirectShow sound input delivers the stereo one at
// 48000 and the mono one at its own rate.
TEST(ClipSound, GraphDeliversStereoAtTheHouseRateAndMonoAtItsOwn)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        int channels;
        int deliveredRate;
    } cases[] = {{"stereo.wav", 2, 48000}, {"mono.wav", 1, 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 1.5-second tone with no pictures.
        const auto file = makeClip(dir.path(), {c.name, "", "-c:a pcm_s16le"}, 0, 0, 0, 44100, c.channels, 1.5);
        ASSERT_FALSE(file.empty());
        auto input = openInput(file, media::MediaCatalog::DirectShowSound);
        ASSERT_TRUE(input->isOpen()) << input->getError();
        EXPECT_FALSE(input->hasVideo());
        ASSERT_TRUE(input->hasAudio());
        media::MediaSoundFormat format;
        ASSERT_TRUE(input->getAudioFormat(format));
        const media::WaveFormat wave = *format.getFormat();
        EXPECT_EQ(wave.samplesPerSec, static_cast<unsigned>(c.deliveredRate));
        EXPECT_EQ(wave.channels, c.channels);
        EXPECT_EQ(wave.bitsPerSample, 16);
        // Stereo expects 48000 * 3 / 2 = 72000 samples, and mono expects 44100 * 3 / 2 = 66150.
        const std::int64_t expected = c.deliveredRate * 3 / 2;
        EXPECT_EQ(input->getSampleCount(), expected);
        // The block align is the channel count times the two bytes of a 16-bit sample.
        const SoundTotals totals = readAll(*input, c.channels * 2);
        EXPECT_EQ(totals.samples, expected);
        EXPECT_GT(totals.peak, 2000) << "the tone is there";
        // Reading again from the start gives the same sound.
        EXPECT_EQ(readAll(*input, c.channels * 2).samples, expected);
    }
}

// The QuickTime sound input turns a mono 44.1 kHz tone into 48 kHz 16-bit stereo (192000 bytes a
// second) and delivers it in one-second blocks.
TEST(ClipSound, MovieSoundComesInSecondsWithAShortLastBlock)
{
    testsupport::TempDir dir;
    const auto file = makeClip(dir.path(), {"tone.mov", "-c:v mpeg4", "-c:a pcm_s16le"}, 10, 64, 48, 44100, 1, 1.5);
    ASSERT_FALSE(file.empty());
    auto input = openInput(file, media::MediaCatalog::QuicktimeSound);
    ASSERT_TRUE(input->isOpen()) << input->getError();
    media::MediaSoundFormat format;
    ASSERT_TRUE(input->getAudioFormat(format));
    const media::WaveFormat wave = *format.getFormat();
    EXPECT_EQ(wave.samplesPerSec, 48000u);
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.avgBytesPerSec, 192000u);
    std::unique_ptr<media::MediaSound> first(input->readAudio(true));
    ASSERT_TRUE(first);
    // One second is 48000 samples of 4 bytes each.
    EXPECT_EQ(first->getSample()->getSize(), 48000 * 4);
    std::unique_ptr<media::MediaSound> second(input->readAudio(false));
    ASSERT_TRUE(second);
    // The remaining half second is 24000 samples, starting at sample 48000.
    EXPECT_EQ(second->getSample()->getSize(), 24000 * 4);
    EXPECT_EQ(second->getPosition(), 48000);
    // After the last block, readAudio(false) gives null.
    EXPECT_EQ(input->readAudio(false), nullptr);
    // Asking for the first block again starts over.
    std::unique_ptr<media::MediaSound> again(input->readAudio(true));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getPosition(), 0);
    // The whole first block must match byte for byte.
    EXPECT_EQ(std::memcmp(again->getSample()->getData(), first->getSample()->getData(), 48000 * 4), 0);
}

// A sound-only .mov opens through the QuickTime video kind and reports no video and zero frames.
TEST(ClipSound, SoundOnlyMovieHasNoVideo)
{
    testsupport::TempDir dir;
    const auto file = makeClip(dir.path(), {"sound.mov", "", "-c:a pcm_s16le"}, 0, 0, 0, 48000, 2, 0.5);
    ASSERT_FALSE(file.empty());
    auto input = openInput(file, media::MediaCatalog::QuicktimeVideo);
    ASSERT_TRUE(input->isOpen()) << input->getError();
    EXPECT_FALSE(input->hasVideo());
    EXPECT_TRUE(input->hasAudio());
    EXPECT_EQ(input->getFrameCount(), 0);
    // A clip opened for its pictures needs them.
    auto graph = openInput(file, media::MediaCatalog::DirectShowVideo);
    // The DirectShow video kind refuses the same file, and its error mentions the missing video.
    EXPECT_FALSE(graph->isOpen());
    EXPECT_NE(graph->getError().find("no video"), std::string::npos) << graph->getError();
}

TEST(ClipInput, DamagedAndForeignFilesGiveAClearError)
{
    testsupport::TempDir dir;
    const auto mp4 = makeClip(dir.path(), kFormats[1]);
    const auto mkv = makeClip(dir.path(), kFormats[0]);
    ASSERT_FALSE(mp4.empty());
    ASSERT_FALSE(mkv.empty());
    // Writes the given fraction of a file's bytes under a new name in the temporary directory, so
    // 0.5 keeps the first half.
    auto cut = [&](const std::filesystem::path& from, const std::string& name, double part) {
        std::ifstream in(from, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return dir.write(name, bytes.substr(0, static_cast<std::size_t>(bytes.size() * part)));
    };
    // An mp4 whose index sits at its end loses it when cut: nothing can be played.
    const auto headless = cut(mp4, "cut.mp4", 0.5);
    const auto text = dir.write("notes.mov", "these are not moving pictures\n");
    const auto empty = dir.write("empty.avi", "");
    for (const Kind& kind : kVideoKinds) {
        SCOPED_TRACE(kind.name);
        // The four files are the cut mp4, plain text, an empty file and a path that was never
        // written.
        for (const auto& file : {headless, text, empty, dir / "missing.mp4"}) {
            SCOPED_TRACE(file.string());
            auto input = openInput(file, kind.kind);
            ASSERT_TRUE(input);
            EXPECT_FALSE(input->isOpen());
            EXPECT_FALSE(input->getError().empty());
            media::MediaFrame frame;
            EXPECT_FALSE(input->getFrame(0, frame));
            // A failed input also reports zero frames and cannot give frame 0.
            EXPECT_EQ(input->getFrameCount(), 0);
        }
        // A Matroska clip cut short plays the frames it still holds and then ends.
        auto shortened = openInput(cut(mkv, std::string("cut_") + kind.name + ".mkv", 0.6), kind.kind);
        ASSERT_TRUE(shortened->isOpen()) << shortened->getError();
        const int count = shortened->getFrameCount();
        EXPECT_GT(count, 0);
        EXPECT_LT(count, kClipFrames);
        // Frames 0 to count - 2 must decode in order, and the last counted frame is not checked.
        for (int n = 0; n < count - 1; ++n)
            EXPECT_EQ(frameVia(*shortened, n), n);
    }
    // Opened as sound, the text file also fails, and readFirstAudio gives null.
    auto sound = openInput(text, media::MediaCatalog::DirectShowSound);
    EXPECT_FALSE(sound->isOpen());
    EXPECT_EQ(sound->readFirstAudio(), nullptr);
}

// Destroying a DirectShow input after one read and after four reads must return, and so must
// destroying a sound input after its first block.
TEST(ClipInput, DestroyingWhileTheStreamingThreadWaitsReturns)
{
    testsupport::TempDir dir;
    const auto file = makeClip(dir.path(), kFormats[0]);
    for (int reads : {1, 4}) {
        auto input = std::make_unique<media::DirectShowInput>(ax::String(file.string()));
        ASSERT_TRUE(input->isOpen());
        for (int n = 0; n < reads; ++n) {
            input->seek(n);
            std::unique_ptr<media::MediaImage> image(input->readFrame());
            ASSERT_TRUE(image);
        }
        // The streaming thread sits in the grabber callback holding the next frame.
        input.reset();
    }
    // Sound too: the graph is stopped after the first block.
    const auto wav = makeClip(dir.path(), {"long.wav", "", "-c:a pcm_s16le"}, 0, 0, 0, 48000, 2, 3.0);
    // Three seconds of 48 kHz stereo, of which only the first block is read.
    auto sound = openInput(wav, media::MediaCatalog::DirectShowSound);
    std::unique_ptr<media::MediaSound> block(sound->readFirstAudio());
    ASSERT_TRUE(block);
    sound.reset();
}

TEST(ClipInput, VideoSubtypeIsTheStreamsFourCharacterCode)
{
    testsupport::TempDir dir;
    const auto avi = makeClip(dir.path(), kFormats[2]);
    // For a missing file, getVideoFourCC gives 0.
    const std::uint32_t code = media::getVideoFourCC(ax::String(avi.string()));
    char text[5] = {};
    // Copies the code's four bytes in memory order into a terminated string, and they must spell
    // the MJPEG stream's code.
    std::memcpy(text, &code, 4);
    EXPECT_STREQ(text, "MJPG");
    EXPECT_EQ(media::getVideoFourCC(ax::String((dir / "missing.avi").string())), 0u);
}

} // namespace
