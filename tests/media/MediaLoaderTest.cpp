// Files the user picks become packages: image sequences, clips and sounds, with the
// decoder chosen by extension, frames measured, and failures that leave the target alone.

#include "ClipFixtures.h"
#include "ImageFixtures.h"

#include "media/MediaCatalog.h"
#include "media/MediaLoader.h"
#include "media/MediaPackage.h"
#include "media/QuicktimeInput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using media::MediaCatalog;
using media::MediaLoader;
using media::MediaPackage;

// Wraps one path as a one-entry list, converting through its narrow string.
media::MediaFileList listOf(const std::filesystem::path& file)
{
    return {media::MediaFileName(ax::String(file.string()))};
}

// Restores the loader's process-wide settings after each test.
class Loader : public ::testing::Test {
protected:
    // MediaLoader::instance() is shared by the whole process, so hooks set by one test would leak
    // into the next. Clearing both and shutting down here resets it.
    ~Loader() override
    {
        loader.setQuicktimeInitialiser(nullptr);
        loader.setProfileFunction(nullptr);
        loader.shutdown();
    }
    MediaLoader& loader = MediaLoader::instance();
    testsupport::TempDir dir;
};

TEST(MediaLoaderRules, ExtensionsNamesAndCacheLimits)
{
    // Extensions are compared without regard to case. "mov" with no dot and "dir.mov/clip", whose
    // ".mov" belongs to a directory, do not count.
    for (const wchar_t* name : {L"a.mov", L"a.MOV", L"/x/y.Mp4", L"b.mpeg", L"c.vob", L"d.m2v", L"e.m2s", L"f.mpg"})
        EXPECT_TRUE(MediaLoader::isQuicktimeFile(name)) << ax::toUtf8(name);
    for (const wchar_t* name : {L"a.avi", L"a.mkv", L"mov", L"dir.mov/clip", L"a.wav", L""})
        EXPECT_FALSE(MediaLoader::isQuicktimeFile(name)) << ax::toUtf8(name);

    // The name is the file stem cut to 15 characters: "abcdefghijklmnopqrstu" gives
    // "abcdefghijklmno". Both slash and backslash end the directory part, and a name with no
    // extension is kept whole.
    EXPECT_EQ(MediaLoader::packageName(L"/clips/abcdefghijklmnopqrstu.avi"), ax::String(L"abcdefghijklmno"));
    EXPECT_EQ(MediaLoader::packageName(L"C:\\clips\\short.mov"), ax::String(L"short"));
    EXPECT_EQ(MediaLoader::packageName(L"noext"), ax::String(L"noext"));

    // The limit never exceeds the frame count (10 for small or zero-sized frames) and stays at
    // least 1 for huge ones. A 1000-frame 1920x1080 clip is held to 16.
    EXPECT_EQ(MediaLoader::cacheLimitFor(1920, 1080, 1000), 16);
    EXPECT_EQ(MediaLoader::cacheLimitFor(100, 100, 10), 10);
    EXPECT_EQ(MediaLoader::cacheLimitFor(0, 0, 10), 10);
    EXPECT_EQ(MediaLoader::cacheLimitFor(8192, 8192, 10), 1);
}

TEST_F(Loader, ImageSequenceBecomesAMeasuredPackage)
{
    media::MediaFileList files;
    for (int i = 0; i < 3; ++i) {
        const auto file = dir / ("a_very_long_sequence_name_" + std::to_string(i) + ".png");
        // Picture i is opaque where x >= 10 + i and y < 20. For i = 1 that is columns 11 to 39 and
        // rows 0 to 19, so the measured crop is Rect(11, 0, 29, 20).
        ASSERT_TRUE(mediatest::saveAndUnload(mediatest::makePicture(40, 30, [&](unsigned x, unsigned y) {
                                                 return mediatest::Rgba{255, 255, 255, x >= 10u + i && y < 20u ? 255 : 0};
                                             }),
                                             FIF_PNG, file));
        files.emplace_back(ax::String(file.string()));
    }
    MediaPackage package;
    ASSERT_TRUE(loader.loadImages(package, files));
    // Named from the first file, cut to 15 characters.
    EXPECT_EQ(package.getName(), ax::String(L"a_very_long_seq"));
    ASSERT_TRUE(package.getCatalog());
    EXPECT_EQ(package.getCatalog()->getCount(), 3);
    EXPECT_EQ(package.getCatalog()->getWidth(), 40);
    EXPECT_EQ(package.getCatalog()->getHeight(), 30);
    ASSERT_TRUE(package.getInput());
    EXPECT_EQ(package.getInput()->getWidth(), 40);
    for (int i = 0; i < 3; ++i) {
        auto* item = static_cast<media::MediaImage*>(package.getCatalog()->getItem(i));
        EXPECT_EQ(item->getCrop(), media::Rect(10 + i, 0, 30 - i, 20));
    }
    // An unreadable first picture gives no package; the target keeps what it had.
    const auto broken = dir.write("broken.png", "not a picture");
    // The broken picture makes loading fail, and the package keeps the three-frame catalogue and
    // name checked next.
    EXPECT_FALSE(loader.loadImages(package, listOf(broken)));
    EXPECT_EQ(package.getCatalog()->getCount(), 3);
    EXPECT_EQ(package.getName(), ax::String(L"a_very_long_seq"));
}

TEST_F(Loader, ClipsOpenThroughTheDecoderTheirExtensionNames)
{
    const auto avi = mediatest::makeClip(dir.path(), {"clip.avi", "-c:v mjpeg -q:v 2", ""}, 12);
    const auto mov = mediatest::makeClip(dir.path(), {"CLIP.MOV", "-c:v mpeg4 -q:v 2", ""}, 12);
    ASSERT_FALSE(avi.empty());
    ASSERT_FALSE(mov.empty());
    struct Case {
        std::filesystem::path file;
        int kind;
    } cases[] = {{avi, MediaCatalog::DirectShowVideo}, {mov, MediaCatalog::QuicktimeVideo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        MediaPackage package;
        ASSERT_TRUE(loader.loadClip(package, listOf(c.file), true)) << ax::toUtf8(loader.getLastError());
        EXPECT_TRUE(loader.getLastError().empty());
        MediaCatalog* catalog = package.getCatalog();
        ASSERT_TRUE(catalog);
        EXPECT_EQ(catalog->getType(), c.kind);
        EXPECT_EQ(catalog->getCount(), 12);
        EXPECT_EQ(catalog->getWidth(), mediatest::kClipWidth);
        EXPECT_EQ(catalog->getHeight(), mediatest::kClipHeight);
        // For this twelve-frame clip the cache limit equals the frame count, as cacheLimitFor
        // gives for small frames.
        EXPECT_EQ(package.getInput()->getCacheLimit(), 12);
        // Every frame of the clip is opaque: each item's crop is the whole frame.
        for (int i = 0; i < catalog->getCount(); ++i) {
            auto* item = static_cast<media::MediaImage*>(catalog->getItem(i));
            EXPECT_EQ(item->getCrop(), media::Rect(0, 0, mediatest::kClipWidth, mediatest::kClipHeight)) << i;
        }
    }
    // Opening the .MOV clip started the QuickTime side.
    EXPECT_TRUE(loader.isQuicktimeInitialised());
}

TEST_F(Loader, FailuresStoreTheirMessageAndLeaveTheTarget)
{
    const auto junk = dir.write("junk.avi", "RIFF but nothing more");
    const auto junkMov = dir.write("junk.mov", "nothing");
    const auto junkWav = dir.write("junk.wav", "nothing");
    MediaPackage package(L"before");
    EXPECT_FALSE(loader.loadClip(package, listOf(junk)));
    // Each failure stores a fixed message: the video message for both clip types, the audio one
    // for sounds.
    EXPECT_EQ(loader.getLastError(), ax::String(MediaLoader::kVideoMessage));
    EXPECT_FALSE(loader.loadClip(package, listOf(junkMov)));
    EXPECT_EQ(loader.getLastError(), ax::String(MediaLoader::kVideoMessage));
    EXPECT_FALSE(loader.loadSound(package, ax::String(junkWav.string())));
    EXPECT_EQ(loader.getLastError(), ax::String(MediaLoader::kAudioMessage));
    EXPECT_FALSE(loader.loadSound(package, ax::String(junkMov.string())));
    // After four failed loads the package still has its name and no catalogue or input.
    EXPECT_EQ(package.getName(), ax::String(L"before"));
    EXPECT_EQ(package.getCatalog(), nullptr);
    EXPECT_EQ(package.getInput(), nullptr);
    // A failure without message (nothing to load) keeps the previous message.
    EXPECT_FALSE(loader.loadClip(package, {}));
    EXPECT_EQ(loader.getLastError(), ax::String(MediaLoader::kAudioMessage));
}

TEST_F(Loader, FailedMovieStartUpIsRetriedOnTheNextMovie)
{
    const auto mov = mediatest::makeClip(dir.path(), {"tone.mov", "", "-c:a pcm_s16le"}, 0, 0, 0, 48000, 2, 0.3);
    ASSERT_FALSE(mov.empty());
    int attempts = 0;
    // The initialiser fails on its first call and succeeds on its second. The loader must try
    // again on the next movie rather than remember the failure.
    loader.setQuicktimeInitialiser([&] { return ++attempts > 1; });
    MediaPackage package;
    EXPECT_FALSE(loader.loadSound(package, ax::String(mov.string())));
    EXPECT_EQ(loader.getLastError(), ax::String(MediaLoader::kQuicktimeMessage));
    EXPECT_FALSE(loader.isQuicktimeInitialised());
    ASSERT_TRUE(loader.loadSound(package, ax::String(mov.string())));
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(loader.isQuicktimeInitialised());
    // Once started it is not started again.
    ASSERT_TRUE(loader.loadSound(package, ax::String(mov.string())));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(package.getName(), ax::String(L"tone"));
    ASSERT_TRUE(package.getCatalog());
    EXPECT_EQ(package.getCatalog()->getType(), MediaCatalog::QuicktimeSound);
    EXPECT_EQ(package.getCatalog()->getCount(), 1);
    std::unique_ptr<media::MediaSound> block(package.getInput()->readFirstAudio());
    ASSERT_TRUE(block);
    // 0.3 s at 48000 Hz is 14400 sample frames; two 16-bit channels take 4 bytes each, so 57600
    // bytes.
    EXPECT_EQ(block->getSample()->getSize(), 48000 * 3 / 10 * 4);
}

TEST_F(Loader, SoundFileBecomesASoundPackage)
{
    const auto wav = mediatest::makeClip(dir.path(), {"voice.wav", "", "-c:a pcm_s16le"}, 0, 0, 0, 48000, 2, 0.25);
    ASSERT_FALSE(wav.empty());
    MediaPackage package;
    ASSERT_TRUE(loader.loadSound(package, ax::String(wav.string()))) << ax::toUtf8(loader.getLastError());
    EXPECT_EQ(package.getName(), ax::String(L"voice"));
    EXPECT_EQ(package.getCatalog()->getType(), MediaCatalog::DirectShowSound);
    ASSERT_TRUE(package.getInput());
    // 0.25 s at 48000 Hz gives 12000 sample frames.
    EXPECT_EQ(package.getInput()->getSampleCount(), 12000);
}

TEST_F(Loader, ProfileFunctionReplacesTheProfilerAndCanCancel)
{
    const auto avi = mediatest::makeClip(dir.path(), {"c.avi", "-c:v mjpeg", ""}, 4);
    // Static so the lambda, which captures nothing, can still reach it.
    static int calls;
    calls = 0;
    loader.setProfileFunction([](MediaPackage* package) {
        ++calls;
        // Returns true only for an empty catalogue. On the four-frame clip it returns false, which
        // makes loadClip fail and leaves the package without a catalogue. The profiler runs once.
        return package->getCatalog()->getCount() == 0;
    });
    MediaPackage package;
    EXPECT_FALSE(loader.loadClip(package, listOf(avi)));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(package.getCatalog(), nullptr);
}

} // namespace
