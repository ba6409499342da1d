/*
 * Tests the FreeImage-backed media objects. An image built from a bitmap, or given one through
 * setSharedBitmap, leaves that bitmap alive. A bitmap given through setBitmap or made by allocate
 * belongs to the image, and release hands it back to the caller. Rect::unite forms the enclosing
 * hull of two rectangles. A sample refuses a second allocation while it holds data, but it can
 * grow and keep its bytes.
 */
#include "media/MediaObject.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>

using media::MediaImage;
using media::MediaSample;
using media::Rect;

namespace {

FIBITMAP* newBitmap(unsigned w = 3, unsigned h = 2)
{
    return FreeImage_Allocate(w, h, 32);
}

} // namespace

// Ownership mistakes show up as use-after-free or leaks under the sanitizers.
TEST(MediaImage, WrappedBitmapOutlivesTheImageButAdoptedOneDoesNot)
{
    // The constructor only wraps the bitmap, so the bitmap must still answer FreeImage calls after
    // the inner scope has destroyed the image.
    FIBITMAP* shared = newBitmap(5, 4);
    {
        MediaImage image(shared);
        EXPECT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), 5);
        EXPECT_EQ(image.getHeight(), 4);
        // At 32 bits per pixel a 5-pixel row is 5 × 4 = 20 bytes, already a multiple of four, so
        // FreeImage adds no padding to the pitch.
        EXPECT_EQ(image.getRowBytes(), 20);
        EXPECT_EQ(image.getBits(), FreeImage_GetBits(shared));
    }
    EXPECT_EQ(FreeImage_GetWidth(shared), 5u);

    {
        MediaImage image;
        image.setBitmap(shared);
        image.setBitmap(shared); // adopting the same bitmap twice must not unload it
        EXPECT_EQ(FreeImage_GetHeight(image.getBitmap()), 4u);
        image.setSharedBitmap(shared); // nor may sharing what it owns leave it to nobody
    }
}

TEST(MediaImage, ReleaseHandsTheBitmapToTheCaller)
{
    FIBITMAP* released = nullptr;
    {
        MediaImage image;
        ASSERT_NE(image.allocate(7, 3), nullptr);
        EXPECT_EQ(FreeImage_GetBPP(image.getBitmap()), 32u);
        EXPECT_EQ(image.getWidth(), 7);
        // After release the image no longer owns or points at the bitmap, so its destructor leaves
        // it alone and the test must unload it.
        released = image.release();
        EXPECT_FALSE(image.isValid());
        EXPECT_EQ(image.getBits(), nullptr);
    }
    EXPECT_EQ(FreeImage_GetWidth(released), 7u);
    FreeImage_Unload(released);
}

TEST(MediaImage, SetBitmapUnloadsOwnedButNotSharedBitmaps)
{
    FIBITMAP* shared = newBitmap();
    MediaImage image;
    image.allocate(2, 2);
    image.setSharedBitmap(shared); // the allocated one is unloaded here
    image.setBitmap(newBitmap(9, 1)); // the shared one must survive
    EXPECT_EQ(FreeImage_GetWidth(shared), 3u);
    EXPECT_EQ(image.getWidth(), 9);
    image.setBitmap(nullptr);
    EXPECT_FALSE(image.isValid());
    EXPECT_EQ(image.getWidth(), 9); // the stored size stays
    FreeImage_Unload(shared);
}

TEST(Rect, UniteTakesTheGivenRectangleWhenEmptyElseTheHull)
{
    struct Case {
        Rect a, b, expected;
    };
    // The all-zero rectangle is simply replaced by the other one. A zero-width one such as
    // {3,3,0,5} still joins the hull: with {10,1,2,2} x runs 3..12 and y runs 1..8, giving
    // {3,1,9,7}.
    const Case cases[] = {
        {{0, 0, 0, 0}, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{3, 3, 0, 5}, {10, 1, 2, 2}, {3, 1, 9, 7}},
        {{-4, -4, 2, 2}, {1, 1, 1, 1}, {-4, -4, 6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << ',' << c.a.y << ',' << c.a.width << ',' << c.a.height);
        Rect r = c.a;
        r.unite(c.b);
        EXPECT_EQ(r, c.expected);
    }
    EXPECT_FALSE(Rect(3, 3, 0, 5).hasArea());
    float cx, cy;
    // The centre is x + width/2 and y + height/2: 1 + 1.5 = 2.5 and 2 + 2 = 4.
    Rect(1, 2, 3, 4).getCentre(cx, cy);
    EXPECT_FLOAT_EQ(cx, 2.5f);
    EXPECT_FLOAT_EQ(cy, 4.0f);
}

TEST(MediaSample, AllocateRefusesWhenDataIsHeldAndGrowNeedsData)
{
    MediaSample sample;
    EXPECT_FALSE(sample.grow(10));
    ASSERT_TRUE(sample.allocate(4));
    std::memcpy(sample.getData(), "abcd", 4);
    // A second allocate while data is held fails and keeps both the old size and the old bytes,
    // which the next two checks confirm.
    EXPECT_FALSE(sample.allocate(100));
    EXPECT_EQ(sample.getSize(), 4);
    EXPECT_EQ(std::memcmp(sample.getData(), "abcd", 4), 0);
    // Grow, unlike allocate, works only on existing data and keeps its first bytes while enlarging
    // the buffer.
    ASSERT_TRUE(sample.grow(4096));
    EXPECT_EQ(sample.getSize(), 4096);
    EXPECT_EQ(std::memcmp(sample.getData(), "abcd", 4), 0);
    sample.getData()[4095] = 1; // the whole grown size is writable
}
