/*
 * Checks two drawn controls. A disk view splits its width among segments in proportion to their
 * start and end against a total, and a state bar lays labelled boxes out from left to right. The
 * paint checks show the frame, grab the client area into a wxImage and test single pixels with
 * near. The layout checks call SegmentSpan or ItemRects with a memory DC, without painting.
 * Setters given an index outside the item list are expected to change nothing.
 */
#include "widgets/DiskViewCtrl.h"
#include "widgets/StateBarCtrl.h"
#include "widgets/DrawingFunctions.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/sizer.h>

namespace {

bool near(const wxImage& img, int x, int y, const wxColour& c, int tolerance = 24)
{
    // Each channel must lie within the tolerance of the wanted colour, which allows for the small
    // shifts from gradients and antialiasing.
    return std::abs(img.GetRed(x, y) - c.Red()) <= tolerance && std::abs(img.GetGreen(x, y) - c.Green()) <= tolerance
        && std::abs(img.GetBlue(x, y) - c.Blue()) <= tolerance;
}

TEST(DiskView, PaintsEachSegmentOverItsShareOfTheWidth)
{
    guitest::Frame frame;
    auto* view = new wx::wxDiskViewCtrl(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(250, 20));
    view->SetBackgroundColour(*wxWHITE);
    view->SetTotal(100);
    int used = view->AddItem(wxS("Used (Locked)"), 0, 10);
    int cached = view->AddItem(wxS("Cached"), 10, 20);
    // With start equal to end the segment covers no width.
    int empty = view->AddItem(wxS("Free"), 60, 60);
    view->SetItemColours(used, *wxRED, *wxRED, *wxRED);
    view->SetItemColours(cached, *wxBLUE, *wxBLUE, *wxBLUE);
    view->SetItemColours(empty, *wxGREEN, *wxGREEN, *wxGREEN);
    frame.show();

    // Cached runs from 10 to 20 of 100 across 250 pixels: 10 * 250 / 100 = 25 and 20 * 250 / 100 =
    // 50, which gives the span (25, 50).
    EXPECT_EQ(view->SegmentSpan(cached, 250), std::make_pair(25, 50));
    wxImage img = guitest::grabClient(view);
    ASSERT_TRUE(img.IsOk());
    EXPECT_TRUE(near(img, 10, 5, *wxRED));
    // Pixel 24 is still red and pixel 25 already blue, so a span covers its start and stops before
    // its end.
    EXPECT_TRUE(near(img, 24, 15, *wxRED));
    EXPECT_TRUE(near(img, 25, 5, *wxBLUE));
    EXPECT_TRUE(near(img, 49, 15, *wxBLUE));
    // Pixel 50 is just past the cached span, where the background shows.
    EXPECT_TRUE(near(img, 50, 5, *wxWHITE));
    EXPECT_TRUE(near(img, 150, 10, *wxWHITE)) << "a segment with start = end paints nothing";
}

} // namespace

namespace {

TEST(DiskView, SettersIgnoreIndexesOutOfRangeAndSetItemColourDerivesTheGradient)
{
    guitest::Frame frame;
    wx::wxDiskViewCtrl view(frame.panel(), wxID_ANY, wxDefaultPosition, wxSize(120, 16));
    EXPECT_EQ(view.GetBestSize(), wxSize(120, 16));
    int i = view.AddItem(wxS("Free"), 5, 9);
    // Only index 0 exists, so index 1 and index -1 must both be ignored.
    view.SetItemValues(1, 50, 60);
    view.SetItemValues(-1, 50, 60);
    view.SetItemColours(1, *wxRED, *wxRED, *wxRED);
    EXPECT_EQ(view.GetItem(i).start, 5);
    EXPECT_EQ(view.GetItem(i).end, 9);
    // SetItemColour stores the colour as the middle and works out top and bottom from it with
    // scaleBrightness.
    view.SetItemColour(i, wxColour(100, 50, 20));
    EXPECT_EQ(view.GetItem(i).middle, wxColour(100, 50, 20));
    EXPECT_EQ(view.GetItem(i).top, wx::scaleBrightness(wxColour(100, 50, 20), 132));
    EXPECT_EQ(view.GetItem(i).bottom, wx::scaleBrightness(wxColour(100, 50, 20), 86));
    // No total yet: nothing is placed, and painting must not divide by it.
    EXPECT_EQ(view.SegmentSpan(i, 120), std::make_pair(0, 0));
    view.SetTotal(0);
    wxBitmap bmp(120, 16);
    wxMemoryDC dc(bmp);
    // Drawing with a total of 0 must simply return; nothing is checked on the bitmap.
    view.Draw(dc, wxSize(120, 16));
}

TEST(StateBar, LaysItemsOutLeftToRightAndDrawsActiveAndInactiveBoxes)
{
    guitest::Frame frame;
    auto* bar = new wx::wxStateBarCtrl(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(400, 24));
    bar->SetBackgroundColour(wxColour(212, 208, 200));
    int video = bar->AddItem(wxS("PAL"), true);
    int idle = bar->AddItem(wxS("Idle"), false);
    int blank = bar->AddItem(wxString(), true);
    bar->SetItemBackgroundColours(video, wxColour(0, 160, 0), wxColour(0, 160, 0), wxColour(0, 160, 0));
    bar->SetItemIndicator(video, true);
    bar->SetItemIndicatorColours(video, *wxRED, *wxRED, *wxRED);
    bar->SetItemTextColour(video, *wxWHITE);
    frame.show();

    wxBitmap scratch(4, 4);
    wxMemoryDC dc(scratch);
    // The rectangles come from the layout alone, for a bar 24 pixels high.
    std::vector<wxRect> rects = bar->ItemRects(dc, 24);
    ASSERT_EQ(rects.size(), 3u);
    // The first box starts 4 pixels in, which leaves a left margin.
    EXPECT_EQ(rects[0].x, 4);
    EXPECT_EQ(rects[0].width, 5 * 2 + 9 + dc.GetTextExtent(wxS("PAL")).x + 4);
    // Each box starts 4 pixels after the one before it ends. GetRight() + 1 is x + width, so
    // rects[1].x = 4 + rects[0].width + 4.
    EXPECT_EQ(rects[1].x, rects[0].GetRight() + 1 + 4);
    EXPECT_EQ(rects[2].width, 4) << "no indicator and no label";
    EXPECT_EQ(rects[2].x, rects[1].GetRight() + 1 + 4);
    (void)idle;
    (void)blank;

    wxImage img = guitest::grabClient(bar);
    ASSERT_TRUE(img.IsOk());
    const wxRect& a = rects[0];
    // The box body right of the label, the indicator light, and the inactive box.
    EXPECT_TRUE(near(img, a.GetRight() - 2, 12, wxColour(0, 160, 0)));
    EXPECT_TRUE(near(img, a.x + 4 + 5, 12, *wxRED, 40));
    // The inactive box does not take the first box's green.
    EXPECT_FALSE(near(img, rects[1].x + 2, 12, wxColour(0, 160, 0)));
    EXPECT_TRUE(near(img, rects[1].x + rects[1].width / 2, 12, wxColour(212, 208, 200), 40));
    // Pixel 0 is inside the 4-pixel left margin.
    EXPECT_TRUE(near(img, 0, 12, wxColour(212, 208, 200), 4)) << "left margin keeps the background";
    // Pixel 390 lies past the three short boxes, where only the background is drawn.
    EXPECT_TRUE(near(img, 390, 12, wxColour(212, 208, 200), 4));
    // Rounded corners: the outermost corner pixel is left to the background.
    EXPECT_TRUE(near(img, a.x, 0, wxColour(212, 208, 200), 30));
}

TEST(StateBar, SettersIgnoreIndexEqualToCountAndBestSizeIsTheCreationSize)
{
    guitest::Frame frame;
    wx::wxStateBarCtrl bar;
    ASSERT_TRUE(bar.Create(frame.panel(), wxID_ANY, wxDefaultPosition, wxSize(300, 22)));
    bar.AddItem(wxS("one"), true);
    // Index 1 equals the count of 1, so this setter and the next must be ignored.
    bar.SetItemLabel(1, wxS("two"));
    bar.SetItemActive(1, false);
    // A negative index is ignored as well.
    bar.SetItemIndicator(-1, true);
    EXPECT_EQ(bar.GetItemCount(), 1u);
    EXPECT_EQ(bar.GetItem(0).label, wxS("one"));
    EXPECT_TRUE(bar.GetItem(0).active);
    EXPECT_FALSE(bar.GetItem(0).indicator);
    bar.AddItem(wxS("a much longer label than the bar"), true);
    // The best size stays the creation size even after a label wider than the bar.
    EXPECT_EQ(bar.GetBestSize(), wxSize(300, 22));
}

} // namespace
