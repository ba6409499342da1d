/*
 * Checks the keyer media records. A default logo, move, cache and schedule all report not valid or
 * not set, and assigning or changing a field shows in their equality. A media state's preview
 * bitmap stays with the record that holds it and is never handed on by copying. A schedule reports
 * set only after updateSet has run on it.
 */
#include "keyer/comms/KeyerMediaInfo.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

TEST(KeyerRecords, DefaultsAreNotValid)
{
    ax::KeyerLogoInfo logo;
    EXPECT_EQ(logo.slot, -1);
    EXPECT_FALSE(logo.valid);
    EXPECT_FALSE(ax::KeyerMoveInfo().valid);
    ax::KeyerCacheInfo cache;
    EXPECT_FALSE(cache.isValid());
    ax::KeyerScheduleInfo schedule;
    // isSet is read only after updateSet: once on an empty schedule and once after set(7, 3).
    schedule.updateSet();
    EXPECT_FALSE(schedule.isSet());
    schedule.set(7, 3);
    schedule.updateSet();
    EXPECT_TRUE(schedule.isSet());
    EXPECT_EQ(schedule.get(7), 3);
    // An entry that was never set reads as 0.
    EXPECT_EQ(schedule.get(11), 0);
    schedule.clear();
    // clear makes the schedule equal to a default-constructed one again.
    EXPECT_EQ(schedule, ax::KeyerScheduleInfo());
}

TEST(KeyerRecords, EqualityCoversEveryField)
{
    ax::KeyerMoveInfo a, b;
    b.foregroundInput = 1;
    EXPECT_NE(a, b);
    ax::KeyerLogoInfo l1, l2;
    l2.x = 5;
    EXPECT_NE(l1, l2);
    EXPECT_EQ(l2.getPositionText(), ax::String(L"Position(X,Y): 5,0"));
    ax::KeyerMediaInfo m1(L"logo.vlg"), m2(L"logo.vlg");
    EXPECT_EQ(m1, m2);
    // Adding one dependency makes the records differ, and assignment then copies the list across.
    m2.getDependencyInfo().getDependencies().push_back({L"font.ttf", 0, false});
    EXPECT_NE(m1, m2);
    m1 = m2;
    EXPECT_EQ(m1, m2);
    // Changing an entry in m1 after m1 = m2 makes them differ, so the assignment copied the
    // entries and did not share them.
    m1.getDependencyInfo().getDependencies()[0].found = true;
    EXPECT_NE(m1, m2);
    m2.getMediaState().state().setBits(ax::KeyerMediaState::OnAir);
    m1 = m2;
    EXPECT_TRUE(m1.getMediaState().state().test(ax::KeyerMediaState::OnAir));
    m1.getMediaState().setPresent(true); // present is not compared
    EXPECT_EQ(m1, m2);
    m1.getMediaState().setPosition(3, 4);
    EXPECT_NE(m1, m2);
    EXPECT_EQ(m1.getMediaState().getPositionText(), ax::String(L"(3, 4)"));
}

TEST(KeyerRecords, PreviewIsNeverSharedByACopy)
{
    ax::KeyerMediaState source;
    FIBITMAP* bitmap = FreeImage_Allocate(4, 4, 32);
    source.setPreview(bitmap);
    ax::KeyerMediaState target;
    FIBITMAP* own = FreeImage_Allocate(2, 2, 32);
    target.setPreview(own);
    // Assignment keeps the target's own preview and leaves the source's preview in place.
    target = source;
    EXPECT_EQ(target.getPreview(), own);
    EXPECT_EQ(source.getPreview(), bitmap);
    // Copy construction starts with no preview at all.
    ax::KeyerMediaState copy(source);
    EXPECT_EQ(copy.getPreview(), nullptr);
    // takePreview hands the bitmap to the caller and leaves the record empty.
    FIBITMAP* taken = source.takePreview();
    EXPECT_EQ(taken, bitmap);
    EXPECT_EQ(source.getPreview(), nullptr);
    FreeImage_Unload(taken); // the record no longer owns it: no double free under the sanitizers
}
