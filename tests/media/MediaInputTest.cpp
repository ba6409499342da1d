/*
 * Tests the frame cache, clamping, rescaling and factory functions of the MediaInput base class
 * through CountingInput. CountingInput supplies only the virtual reads and records every position
 * readFrame is asked for. Tests tell a cache hit from a decode by whether reads grows. Frames are
 * 2x2 32-bit bitmaps passed through applyRescale, so every delivered size reflects the current
 * rescale settings.
 */
#include "media/MediaCatalog.h"
#include "media/MediaInput.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using media::MediaFrame;
using media::MediaImage;
using media::MediaInput;

namespace {

// An input of `count` frames whose reads are counted; frame numbers may start at 1.
class CountingInput : public MediaInput {
public:
    // Sets the base class's m_open directly, so a closed input can be made without a failing file.
    // firstNumber shifts the number stamped on each image.
    CountingInput(int count, bool open = true, int firstNumber = 0)
        : m_count(count)
        , m_firstNumber(firstNumber)
    {
        m_open = open;
    }

    bool getAudioFormat(media::MediaSoundFormat&) override { return false; }
    bool getImageFiles(std::int32_t, media::MediaFileName&) override { return false; }
    bool hasAudio() override { return false; }
    bool hasVideo() override { return true; }
    media::MediaSound* readAudio(bool) override { return nullptr; }
    std::int32_t getSampleCount() override { return 0; }
    // The position is recorded before the bounds check, so refused reads count too. Positions
    // outside 0 to count-1 give null.
    MediaImage* readFrame() override
    {
        reads.push_back(m_position);
        if (m_position < 0 || m_position >= m_count)
            return nullptr;
        FIBITMAP* dib = FreeImage_Allocate(2, 2, 32);
        // Rescaling happens before the bitmap is wrapped, so a cached frame already has the
        // requested size.
        applyRescale(dib);
        auto* image = new MediaImage;
        image->setBitmap(dib);
        // With firstNumber 1, position 0 is stamped frame 1. This mimics a source that counts from
        // one.
        image->setFrameNumber(m_position + m_firstNumber);
        return image;
    }
    std::int32_t _getFrameCount() override { return m_count; }
    std::int32_t _getHeight() override { return 2; }
    std::int32_t _getWidth() override { return 2; }
    // Stores the position that the next readFrame uses, and returns it.
    std::int32_t seek(std::int32_t n) override { return m_position = n; }

    std::vector<int> reads;

private:
    int m_count;
    int m_firstNumber;
    // Stays at -1 until seek is called, so a readFrame without a seek gives null.
    int m_position = -1;
};

} // namespace

TEST(MediaInput, RequestsOutsideTheFramesAreClampedToTheFirstAndLast)
{
    CountingInput input(10);
    MediaFrame frame;
    EXPECT_TRUE(input.getFrame(-5, frame));
    EXPECT_EQ(frame.frameNumber, 0);
    ASSERT_NE(frame.image, nullptr);
    EXPECT_EQ(frame.image->getFrameNumber(), 0);
    EXPECT_TRUE(input.getFrame(12, frame));
    EXPECT_EQ(frame.frameNumber, 9);
    EXPECT_EQ(frame.rate, 25); // fields the input does not fill stay as the caller set them
}

TEST(MediaInput, EvictsTheLeastRecentlyUsedFrameAtTheLimit)
{
    CountingInput input(10);
    input.setCacheLimit(2);
    MediaFrame frame;
    input.getFrame(0, frame);
    input.getFrame(1, frame);
    // With a limit of 2, reading 0, 1 and 2 evicts frame 0, the least recently used.
    input.getFrame(2, frame);
    EXPECT_FALSE(input.isCached(0));
    EXPECT_EQ(input.cachedCount(), 2u);

    input.reads.clear();
    input.getFrame(1, frame); // a hit: no read, and 2 becomes the oldest
    EXPECT_TRUE(input.reads.empty());
    input.getFrame(3, frame);
    EXPECT_TRUE(input.isCached(1));
    EXPECT_FALSE(input.isCached(2));
    EXPECT_TRUE(input.isCached(3));

    // A negative limit is clamped to 1.
    input.setCacheLimit(-4);
    EXPECT_EQ(input.getCacheLimit(), 1);
}

TEST(MediaInput, SourceCountingFromOneSatisfiesFrameZero)
{
    CountingInput input(5, true, 1);
    MediaFrame frame;
    // The source stamps position 0 as frame 1, yet frame 0 is delivered after exactly one read,
    // renumbered 0.
    EXPECT_TRUE(input.getFrame(0, frame));
    EXPECT_EQ(frame.frameNumber, 0);
    EXPECT_EQ(frame.image->getFrameNumber(), 0);
    EXPECT_EQ(input.reads.size(), 1u);
}

TEST(MediaInput, SetRescaleDropsTheCacheAndDeliversTheNewSize)
{
    CountingInput input(4);
    MediaFrame frame;
    input.getFrame(1, frame);
    input.getFrame(2, frame);
    // An unknown filter, here -3, falls back to FILTER_BICUBIC. Changing the size empties the
    // cache so no frame of the old size is served.
    input.setRescale(6, 5, -3);
    EXPECT_EQ(input.cachedCount(), 0u);
    EXPECT_EQ(input.getRescaleFilter(), FILTER_BICUBIC);
    ASSERT_TRUE(input.getFrame(2, frame));
    EXPECT_EQ(FreeImage_GetWidth(frame.image->getBitmap()), 6u);
    EXPECT_EQ(FreeImage_GetHeight(frame.image->getBitmap()), 5u);

    FIBITMAP* none = nullptr;
    // Rescaling a null bitmap fails rather than allocating.
    EXPECT_FALSE(MediaInput::rescale(none, 4, 4, FILTER_BOX));
}

TEST(MediaInput, ClosedOrEmptyInputsDeliverNothingAndSaySo)
{
    CountingInput closed(10, false);
    EXPECT_EQ(closed.getFrameCount(), 0);
    EXPECT_EQ(closed.getWidth(), 0);
    MediaFrame frame;
    EXPECT_FALSE(closed.getFrame(3, frame));
    EXPECT_EQ(frame.image, nullptr);
    EXPECT_FALSE(closed.getError().empty());

    CountingInput empty(0);
    EXPECT_FALSE(empty.getFrame(0, frame));
    EXPECT_EQ(frame.image, nullptr);
    EXPECT_FALSE(empty.getError().empty());
}

TEST(MediaInput, AudioModeCachesNothing)
{
    CountingInput input(3);
    input.setMode(MediaInput::Audio);
    MediaFrame frame;
    // In Audio mode getFrame fails without ever calling readFrame.
    EXPECT_FALSE(input.getFrame(1, frame));
    EXPECT_TRUE(input.reads.empty());
}

TEST(MediaInput, FindNearestPrefersTheEarlierFrameOnATie)
{
    CountingInput input(10);
    MediaFrame frame;
    input.getFrame(2, frame);
    input.getFrame(6, frame);
    MediaFrame nearest;
    // Frame 4 lies two away from both 2 and 6, so the tie goes to 2. Frame 5 is nearer 6. Frame
    // 100 takes the highest cached frame, 6.
    input.findNearest(4, nearest);
    EXPECT_EQ(nearest.frameNumber, 2);
    input.findNearest(5, nearest);
    EXPECT_EQ(nearest.frameNumber, 6);
    input.findNearest(100, nearest);
    EXPECT_EQ(nearest.frameNumber, 6);

    CountingInput empty(3);
    MediaFrame untouched;
    untouched.frameNumber = 77;
    // With nothing cached, findNearest leaves the output as it was.
    empty.findNearest(1, untouched);
    EXPECT_EQ(untouched.frameNumber, 77);
}

TEST(InputFactory, UnknownKindsGiveNoInput)
{
    const media::MediaFileList files{media::MediaFileName(L"a.png")};
    // Kinds 0, 10, -1 and 99 match no input, so the factory gives null.
    for (int kind : {0, 10, -1, 99}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(media::createInput(files, kind), nullptr);
    }
}

TEST(InputFactory, CatalogueHasOneObjectPerFrameOrOneSound)
{
    CountingInput input(3);
    const media::MediaFileList one{media::MediaFileName(L"clip.avi")};
    // One file for three frames: every frame item names clip.avi and carries its own frame number.
    std::unique_ptr<media::MediaCatalog> catalog(media::createCatalog(one, media::MediaCatalog::DirectShowVideo, &input));
    ASSERT_EQ(catalog->getCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(catalog->getItem(i)->getFrameNumber(), i);
        EXPECT_EQ(catalog->getItem(i)->getFiles().source, L"clip.avi");
    }

    const media::MediaFileList two{media::MediaFileName(L"a.png"), media::MediaFileName(L"b.png")};
    // Two files for three frames: the third item gets an empty source rather than reusing a file.
    catalog.reset(media::createCatalog(two, media::MediaCatalog::ImageSequence, &input));
    ASSERT_EQ(catalog->getCount(), 3);
    EXPECT_EQ(catalog->getItem(1)->getFiles().source, L"b.png");
    EXPECT_TRUE(catalog->getItem(2)->getFiles().source.empty()); // no entry left for frame 2

    // A sound kind gives one Sound item, whatever the input's frame count.
    catalog.reset(media::createCatalog(one, media::MediaCatalog::DirectShowSound, &input));
    ASSERT_EQ(catalog->getCount(), 1);
    EXPECT_EQ(catalog->getItem(0)->getKind(), media::MediaObject::Sound);
}

// Two threads asking one input for frames: a copy stays valid whatever the other thread
// makes the cache evict (a use after free shows under the sanitizers).
TEST(MediaInput, CopiedFramesSurviveEvictionByAnotherThread)
{
    CountingInput input(8);
    // With a limit of 1, nearly every request evicts the frame the other thread just used.
    // copyFrame must return an independent copy and its frame number, which the caller writes to
    // and unloads.
    input.setCacheLimit(1);
    auto worker = [&input](int first, bool* ok) {
        for (int i = 0; i < 200; ++i) {
            std::int32_t number = -1;
            FIBITMAP* copy = input.copyFrame((first + i) % 8, &number);
            if (!copy || number != (first + i) % 8 || FreeImage_GetWidth(copy) != 2) {
                *ok = false;
            }
            if (copy) {
                FreeImage_GetBits(copy)[0] = 1; // the copy is the caller's to write
                FreeImage_Unload(copy);
            }
        }
    };
    bool ok1 = true, ok2 = true;
    std::thread a(worker, 0, &ok1);
    std::thread b(worker, 3, &ok2);
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
    // However the requests interleaved, the cache ends holding exactly its limit.
    EXPECT_EQ(input.cachedCount(), 1u);
}
