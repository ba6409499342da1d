// The active pixel region of a frame, and the profiler thread that measures every item of
// queued packages, tells its listener, and stops cleanly in the middle of a clip.

#include "ClipFixtures.h"
#include "ImageFixtures.h"

#include "media/MediaCatalog.h"
#include "media/MediaPackage.h"
#include "media/MediaProfiler.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

using media::Rect;
using mediatest::Rgba;

// A width x height picture, opaque inside the box (columns x..x+w-1, rows y..y+h-1 from the top).
FIBITMAP* boxPicture(unsigned width, unsigned height, int x, int y, int w, int h)
{
    return mediatest::makePicture(width, height, [&](unsigned px, unsigned py) {
        const bool in = int(px) >= x && int(px) < x + w && int(py) >= y && int(py) < y + h;
        return Rgba{200, 100, 50, in ? 255 : 0};
    });
}

TEST(ActiveRegion, BoundingBoxOfTheOpaquePixels)
{
    struct Case {
        const char* what;
        unsigned width, height;
        int x, y, w, h;
        Rect expected;
    } cases[] = {
        {"box inside", 100, 50, 10, 5, 10, 40, Rect(10, 5, 10, 40)},
        {"box touching the bottom row", 100, 50, 30, 20, 5, 30, Rect(30, 20, 5, 30)},
        {"single pixel in the corner", 20, 10, 19, 0, 1, 1, Rect(19, 0, 1, 1)},
        {"whole picture", 8, 8, 0, 0, 8, 8, Rect(0, 0, 8, 8)},
        {"fully transparent", 30, 20, 0, 0, 0, 0, Rect(30, 20, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FIBITMAP* picture = boxPicture(c.width, c.height, c.x, c.y, c.w, c.h);
        EXPECT_EQ(media::getActiveRegion(picture), c.expected);
        FreeImage_Unload(picture);
    }
    // Two separate boxes: the region spans both.
    FIBITMAP* two = mediatest::makePicture(40, 30, [](unsigned x, unsigned y) {
        const bool a = x >= 2 && x < 5 && y >= 3 && y < 6;
        const bool b = x >= 30 && x < 35 && y >= 20 && y < 25;
        return Rgba{0, 0, 0, a || b ? 1 : 0};
    });
    EXPECT_EQ(media::getActiveRegion(two), Rect(2, 3, 33, 22));
    FreeImage_Unload(two);
    // Pictures without alpha are taken whole.
    FIBITMAP* rgb = mediatest::into24(boxPicture(12, 7, 1, 1, 2, 2));
    EXPECT_EQ(media::getActiveRegion(rgb), Rect(0, 0, 12, 7));
    FreeImage_Unload(rgb);
    EXPECT_EQ(media::getActiveRegion(nullptr), Rect());
}

class Latch : public media::MediaProfilerListener {
public:
    explicit Latch(int wanted)
        : m_wanted(wanted)
    {
    }
    void onImageRead(const media::MediaProfilerEntry& entry) override
    {
        // The frame is there while the listener runs.
        EXPECT_TRUE(entry.item->getBitmap());
        std::unique_lock<std::mutex> lock(m_mutex);
        m_frames.insert(entry.item->getFrameNumber());
        ++m_calls;
        m_condition.notify_all();
        // Holds the profiler's thread on the wanted item until the gate opens.
        if (m_gated && m_calls == m_wanted)
            m_condition.wait(lock, [&] { return m_open; });
    }
    void gate() { m_gated = true; }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_condition.notify_all();
    }
    // Waits (bounded) until the wanted number of items was measured.
    bool waitFor(int calls)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_condition.wait_for(lock, std::chrono::seconds(60), [&] { return m_calls >= calls; });
    }
    int calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::set<int> frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

private:
    int m_wanted;
    bool m_gated = false;
    bool m_open = false;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    int m_calls = 0;
    std::set<int> m_frames;
};

// A package of image files with its input opened.
std::unique_ptr<media::MediaPackage> imagePackage(const std::vector<std::filesystem::path>& files)
{
    auto package = std::make_unique<media::MediaPackage>(L"pics");
    media::MediaFileList list;
    for (const auto& f : files)
        list.emplace_back(ax::String(f.string()));
    media::MediaInput* input = media::createInput(list, media::MediaCatalog::ImageSequence);
    package->setInput(input);
    package->setCatalog(media::createCatalog(list, media::MediaCatalog::ImageSequence, input));
    return package;
}

TEST(MediaProfiler, RunMeasuresEveryItemAndTellsTheListener)
{
    testsupport::TempDir dir;
    std::vector<std::filesystem::path> files;
    const int boxes[3][4] = {{10, 5, 10, 40}, {0, 0, 100, 50}, {50, 10, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        files.push_back(dir / ("f" + std::to_string(i) + ".png"));
        ASSERT_TRUE(mediatest::saveAndUnload(boxPicture(100, 50, boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3]),
                                             FIF_PNG, files.back()));
    }
    auto package = imagePackage(files);
    Latch latch(3);
    media::MediaProfiler profiler(package.get());
    profiler.setListener(&latch);
    EXPECT_EQ(profiler.pending(), 3);
    profiler.run();
    EXPECT_EQ(profiler.pending(), 0);
    EXPECT_EQ(latch.calls(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* item = static_cast<media::MediaImage*>(package->getCatalog()->getItem(i));
        EXPECT_EQ(item->getCrop(), Rect(boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3]));
        EXPECT_EQ(item->getWidth(), 100);
        EXPECT_EQ(item->getHeight(), 50);
        // The cached frame may go at any later read: the item does not keep pointing at it.
        EXPECT_EQ(item->getBitmap(), nullptr);
    }
    // Size only: items get the last measured size and no pixels are read.
    auto again = imagePackage({files[0], dir / "missing.png"});
    media::MediaProfiler sizes(again.get());
    sizes.setSizeOnly(true);
    sizes.run();
    auto* second = static_cast<media::MediaImage*>(again->getCatalog()->getItem(1));
    EXPECT_EQ(second->getCrop(), Rect(0, 0, 0, 0));
}

TEST(MediaProfiler, StartTwiceIsRefusedAndAStoppedProfilerStartsAgain)
{
    testsupport::TempDir dir;
    const auto file = dir / "one.png";
    ASSERT_TRUE(mediatest::saveAndUnload(boxPicture(20, 10, 2, 2, 3, 3), FIF_PNG, file));
    auto package = imagePackage({file});
    media::MediaProfiler profiler;
    Latch latch(1);
    profiler.setListener(&latch);
    ASSERT_TRUE(profiler.start());
    EXPECT_FALSE(profiler.start());
    // Work queued while the thread waits wakes it.
    profiler.add(package.get());
    ASSERT_TRUE(latch.waitFor(1));
    profiler.stop(false);
    EXPECT_FALSE(profiler.isRunning());
    ASSERT_TRUE(profiler.start());
    profiler.add(package.get());
    ASSERT_TRUE(latch.waitFor(2));
    profiler.removeListener(&latch);
    profiler.stop(true);
    EXPECT_EQ(latch.calls(), 2);
}

TEST(MediaProfiler, StopInTheMiddleOfAClipEndsAfterTheItemInProgress)
{
    testsupport::TempDir dir;
    const auto file = mediatest::makeClip(dir.path(), {"long.mkv", "-c:v ffv1", ""}, 120);
    ASSERT_FALSE(file.empty());
    auto package = std::make_unique<media::MediaPackage>(L"clip");
    const media::MediaFileList list{media::MediaFileName(ax::String(file.string()))};
    media::MediaInput* input = media::createInput(list, media::MediaCatalog::DirectShowVideo);
    ASSERT_TRUE(input->isOpen()) << input->getError();
    package->setInput(input);
    package->setCatalog(media::createCatalog(list, media::MediaCatalog::DirectShowVideo, input));
    ASSERT_EQ(package->getCatalog()->getCount(), 120);

    Latch latch(3);
    latch.gate();
    media::MediaProfiler profiler(package.get());
    profiler.setListener(&latch);
    ASSERT_TRUE(profiler.start());
    ASSERT_TRUE(latch.waitFor(3));
    // The thread is held inside the third item while the stop is asked for.
    std::thread stopper([&] { profiler.stop(false); });
    for (int i = 0; i < 20000 && !profiler.isStopRequested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(profiler.isStopRequested());
    latch.open();
    stopper.join();
    EXPECT_FALSE(profiler.isRunning());
    EXPECT_EQ(profiler.pending(), 0);
    const int measured = latch.calls();
    EXPECT_EQ(measured, 3);
    // Items were measured in order, each the frame it names.
    const std::set<int> frames = latch.frames();
    EXPECT_EQ(*frames.begin(), 0);
    EXPECT_EQ(*frames.rbegin(), measured - 1);
    auto* first = static_cast<media::MediaImage*>(package->getCatalog()->getItem(0));
    EXPECT_EQ(first->getCrop(), Rect(0, 0, mediatest::kClipWidth, mediatest::kClipHeight));
    // The input is still usable after the thread let go of it.
    media::MediaFrame frame;
    ASSERT_TRUE(input->getFrame(100, frame));
    EXPECT_EQ(mediatest::patternNumber(frame.image->getBitmap()), 100);
}

} // namespace
