/*
 * Checks the custom dock art, tab art, about-info drawing and splash dialog, mostly by drawing
 * into a wxMemoryDC and reading pixels back. For the dock art the tests check which metric and
 * colour ids it answers and which setters it ignores, the two-band caption gradient, and the width
 * left for caption text. For the tab art they check tab sizes, the placement of tab rectangles for
 * top and bottom flags, and that clones start from the defaults. The splash dialog is closed from
 * its own modal loop so the test never waits for a person.
 */
#include "widgets/DockArt.h"
#include "widgets/DrawingFunctions.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <memory>

namespace {

TEST(DockArt, MetricsAndColoursAnswerOnlyForTheirIds)
{
    // Each metric case gives the expected value for an id; a value of 0 marks an id the art does
    // not answer, which also ignores SetMetric.
    wx::wxLumivoDockArt art;
    struct Case { int id; int value; };
    const Case metrics[] = {{wxAUI_DOCKART_SASH_SIZE, 4},       {wxAUI_DOCKART_CAPTION_SIZE, 18},
                            {wxAUI_DOCKART_GRIPPER_SIZE, 9},    {wxAUI_DOCKART_PANE_BORDER_SIZE, 1},
                            {wxAUI_DOCKART_PANE_BUTTON_SIZE, 14}, {wxAUI_DOCKART_GRADIENT_TYPE, 1},
                            {5, 0}, {15, 0}, {99, 0}};
    for (const Case& c : metrics) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(art.GetMetric(c.id), c.value);
        art.SetMetric(c.id, 77);
        // Answered ids take the value 77 after SetMetric; unanswered ids stay at 0.
        EXPECT_EQ(art.GetMetric(c.id), c.value == 0 ? 0 : 77);
    }
    for (int id : {10, 13, 14, 42})
        EXPECT_FALSE(art.GetColour(id).IsOk()) << id;
    const wxColour before = art.GetColour(wxAUI_DOCKART_SASH_COLOUR);
    art.SetColour(wxAUI_DOCKART_SASH_COLOUR, *wxRED);
    // SetColour on the sash colour is ignored: it reads back as before.
    EXPECT_EQ(art.GetColour(wxAUI_DOCKART_SASH_COLOUR), before);
    EXPECT_EQ(art.GetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR),
              wx::scaleBrightness(art.GetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR), 116));
    EXPECT_FALSE(art.GetFont(wxAUI_DOCKART_CAPTION_FONT).IsOk());
}

TEST(DockArt, ActiveCaptionIsTwoGradientBandsAndOddHeightsLeaveTheLastRow)
{
    wx::wxLumivoDockArt art;
    wxAuiPaneInfo pane;
    pane.SetFlag(wxAuiPaneInfo::optionActive, true);
    const wxColour active = art.GetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR);
    for (int height : {18, 17}) {
        SCOPED_TRACE(height);
        // The bitmap is filled with magenta first, so any pixel the caption did not paint can be
        // found.
        wxBitmap bmp(120, 20, 24);
        {
            wxMemoryDC dc(bmp);
            dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
            dc.Clear();
            art.DrawCaption(dc, nullptr, wxString(), wxRect(0, 0, 120, height), pane);
        }
        wxImage img = bmp.ConvertToImage();
        auto isMagenta = [&](int y) { return img.GetRed(100, y) == 255 && img.GetGreen(100, y) == 0 && img.GetBlue(100, y) == 255; };
        EXPECT_FALSE(isMagenta(0));
        EXPECT_NEAR(img.GetBlue(100, 9), active.Blue(), 12) << "the lower band starts at the caption colour";
        // Two bands of height / 2 rows cover rows 0 to 2 * (height / 2) - 1: rows 0 to 17 at
        // height 18, and rows 0 to 15 at height 17.
        EXPECT_FALSE(isMagenta(2 * (height / 2) - 1));
        // At the odd height 17, row 16 is left unpainted and stays magenta.
        EXPECT_EQ(isMagenta(height - 1), height % 2 == 1);
    }
    wxAuiPaneInfo buttons;
    buttons.CloseButton(true).PinButton(true).MaximizeButton(false);
    // With close and pin buttons, 36 pixels are taken from the 200, leaving 164 for the text.
    EXPECT_EQ(art.CaptionTextWidth(200, buttons), 200 - 36);
    buttons.MinimizeButton(true);
    EXPECT_EQ(art.CaptionTextWidth(200, buttons), 200 - 36) << "minimize is not counted";
}

TEST(TabArt, TabSizesAndRectanglesFollowTheFlags)
{
    wx::wxLumivoTabArt art;
    wxBitmap bmp(300, 40);
    wxMemoryDC dc(bmp);
    int extent = -1;
    // An empty caption with no bitmap gives a tab 12 pixels wide, and the extent is written as 12
    // too.
    EXPECT_EQ(art.GetTabSize(dc, nullptr, wxString(), wxBitmapBundle(), false, 0, &extent).x, 12);
    EXPECT_EQ(extent, 12);
    art.SetSizingInfo(wxSize(300, 24), 3);
    EXPECT_EQ(art.GetTabCtrlHeight(), 24);

    wxAuiNotebookPage page;
    page.caption = wxS("Clips");
    page.active = true;
    wxRect out;
    art.DrawTab(dc, nullptr, page, wxRect(10, 7, 80, 24), wxAUI_BUTTON_STATE_HIDDEN, &out, nullptr, &extent);
    EXPECT_EQ(out.y, 0) << "top tabs start at 0 whatever the given y";
    // The tab is two pixels taller than the given rectangle's 24.
    EXPECT_EQ(out.height, 26);
    // The reported extent is always one more than the tab's width.
    EXPECT_EQ(extent, out.width + 1);
    art.SetFlags(wxAUI_NB_BOTTOM);
    art.DrawTab(dc, nullptr, page, wxRect(10, 7, 80, 24), wxAUI_BUTTON_STATE_HIDDEN, &out, nullptr, &extent);
    // With the bottom flag the tab moves down to y 4 instead of starting at 0.
    EXPECT_EQ(out.y, 4);
    wxAuiNotebookPageArray pages;
    EXPECT_EQ(art.ShowDropDown(nullptr, pages, 0), 0);
    std::unique_ptr<wxAuiTabArt> clone(art.Clone());
    // The clone's flags are 0 even though the original has the bottom flag set.
    EXPECT_EQ(static_cast<wx::wxLumivoTabArt*>(clone.get())->GetFlags(), 0u) << "clones start from the defaults";
}

TEST(AboutInfo, EmptyLegalNoticePutsTheVersionRightUnderTheName)
{
    // Returns the lowest row holding any dark pixel, i.e. where the drawn text ends, or -1 if
    // nothing was drawn.
    auto inkRows = [](const wxAboutDialogInfo& info) {
        wxBitmap bmp(200, 80, 24);
        {
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
        }
        // The text starts at y 2, which is why the limits below add 2 to a multiple of the line
        // height.
        wx::drawAboutInfo(info, bmp, wxRect(4, 2, 10, 10));
        wxImage img = bmp.ConvertToImage();
        int last = -1;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x)
                if (img.GetRed(x, y) < 128)
                    last = y;
        return last;
    };
    wxAboutDialogInfo withLegal;
    withLegal.SetName(wxS("Media Desk"));
    withLegal.SetCopyright(wxS("Legal notice"));
    withLegal.SetVersion(wxS("2.1"));
    wxAboutDialogInfo withoutLegal;
    withoutLegal.SetName(wxS("Media Desk"));
    withoutLegal.SetVersion(wxS("2.1"));
    wxBitmap probe(10, 10);
    wxMemoryDC dc(probe);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // One line's height in the default GUI font is used as the unit for the text rows.
    const int line = dc.GetTextExtent(wxS("Legal notice")).y;
    const int with = inkRows(withLegal);
    const int without = inkRows(withoutLegal);
    EXPECT_GT(with, 2 + 2 * line) << "three lines";
    EXPECT_LE(without, 2 + 2 * line) << "two lines: nothing left for an empty notice";
    // Dropping the empty notice moves the last text row up by about one line, within 2 pixels.
    EXPECT_NEAR(with - without, line, 2);
}

TEST(SplashDialog, ShowsItsBitmapAboveOkAndEndsWithOk)
{
    guitest::Frame frame;
    frame.show();
    wxImage img(120, 60);
    // A solid 120 by 60 bitmap, so the OK button should sit at least 60 pixels below the bitmap's
    // top.
    img.SetRGB(wxRect(0, 0, 120, 60), 30, 60, 120);
    wx::wxSplashDialog dialog(frame.get(), wxID_ANY, wxS("About"), wxBitmap(img));
    EXPECT_EQ(dialog.GetBitmapControl()->GetBitmap().GetWidth(), 120);
    auto* ok = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
    ASSERT_TRUE(ok);
    int okY = -1, bitmapY = -1;
    // Ended by the test itself: never wait for a person.
    dialog.CallAfter([&, ok] {
        okY = ok->GetPosition().y;
        bitmapY = dialog.GetBitmapControl()->GetPosition().y;
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    // okY > bitmapY + 59 means OK starts at or below the bitmap's bottom edge.
    EXPECT_GT(okY, bitmapY + 60 - 1) << "OK sits below the bitmap";
}

} // namespace
