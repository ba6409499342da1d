/*
 * Checks the drawing helpers against fixed tables of cases: channel blending and its clamping,
 * stepping and brightness scaling of colours, shortening text with dots, the largest extent of a
 * list of strings, and a vertical gradient fill. The text cases measure with a memory DC that
 * holds the default GUI font, so expected widths come from the same font the functions measure
 * with, not from fixed pixel counts.
 */
#include "widgets/DrawingFunctions.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace {

// Expected values follow bg + (fg - bg) * alpha with the result held within 0..255. For example
// {200, 100, 1.5} gives 200 - 150 = 50, and {200, 100, 3.0} would give -100, which is held at 0.
// {10, 20, 0.55} gives 15.5 but expects 15, so the fraction is dropped rather than rounded.
TEST(DrawingFunctions, BlendChannelClampsInsteadOfWrapping)
{
    struct Case { int bg, fg; double alpha; int expected; };
    const Case cases[] = {
        {0, 200, 0.5, 100},   {100, 200, 0.0, 100}, {100, 200, 1.0, 200}, {10, 20, 0.55, 15},
        {255, 0, -0.5, 255},  // would be 382
        {0, 255, 1.5, 255},   // would be 382
        {0, 255, -0.5, 0},    // would be -127
        {200, 100, 1.5, 50},  {200, 100, 3.0, 0},
    };
    for (const Case& c : cases) {
        // Labels each failure with its inputs, since the cases share one loop.
        SCOPED_TRACE(testing::Message() << c.bg << ' ' << c.fg << ' ' << c.alpha);
        EXPECT_EQ(wx::blendChannel(c.bg, c.fg, c.alpha), c.expected);
    }
}

// Percent 100 keeps the colour and lower values scale it toward black, so 50 halves each channel
// and any percent at 0 or below gives black. Above 100, each channel moves toward 255 by the share
// over 100. For 150, red is 100 + 155 * 0.5 = 177.5, which gives 177; 200 or more reaches white.
TEST(DrawingFunctions, StepColourMovesTowardsBlackOrWhite)
{
    struct Case { int percent; int r, g, b; };
    // The base alpha of 17 checks that the result is opaque whatever alpha came in.
    const wxColour base(100, 150, 200, 17);
    const Case cases[] = {
        {100, 100, 150, 200}, {0, 0, 0, 0},       {-5, 0, 0, 0},          {50, 50, 75, 100},
        {200, 255, 255, 255}, {250, 255, 255, 255}, {150, 177, 202, 227}, {192, 242, 246, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        wxColour out = wx::stepColour(base, c.percent);
        EXPECT_EQ(out.Red(), c.r);
        EXPECT_EQ(out.Green(), c.g);
        EXPECT_EQ(out.Blue(), c.b);
        EXPECT_EQ(out.Alpha(), 255);
    }
}

// The value, the largest channel over 255, is scaled by the percent and capped at 1 while hue and
// saturation stay fixed. Black has no value to scale and stays black at 200, and white at 0
// becomes black.
TEST(DrawingFunctions, ScaleBrightnessLimitsTheValueAndKeepsTheHue)
{
    struct Case { wxColour in; int percent; wxColour out; };
    const Case cases[] = {
        {wxColour(204, 102, 0), 150, wxColour(255, 127, 0)}, // value 0.8 -> 1.0, not 1.2
        {wxColour(200, 100, 50), 100, wxColour(200, 100, 50)},
        {wxColour(200, 100, 50), 50, wxColour(100, 50, 25)},
        {wxColour(0, 0, 0), 200, wxColour(0, 0, 0)},
        {wxColour(255, 255, 255), 0, wxColour(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.GetAsString(wxC2S_HTML_SYNTAX) << ' ' << c.percent);
        wxColour out = wx::scaleBrightness(c.in, c.percent);
        // A tolerance of one absorbs the rounding of a round trip through hue, saturation and
        // value.
        EXPECT_NEAR(out.Red(), c.out.Red(), 1);
        EXPECT_NEAR(out.Green(), c.out.Green(), 1);
        EXPECT_NEAR(out.Blue(), c.out.Blue(), 1);
        EXPECT_EQ(out.Alpha(), 255);
    }
}

TEST(DrawingFunctions, ShortenTextKeepsTheLongestPrefixThatFitsWithDots)
{
    // The bitmap only gives the memory DC something to select so that it can measure text; nothing
    // is drawn.
    wxBitmap bmp(10, 10);
    wxMemoryDC dc(bmp);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const wxString text = wxS("Transfer queue of the studio");
    const int full = dc.GetTextExtent(text).x;
    const int dots = dc.GetTextExtent(wxS("...")).x;
    // At exactly this width the six-character prefix with dots must be chosen, so one more
    // character would not fit.
    const int prefix6 = dc.GetTextExtent(text.Left(6) + wxS("...")).x;

    struct Case { int width; wxString expected; };
    // At or above the full width the text comes back untouched. At or below the width of the dots,
    // including 0, the bare dots come back, since they are never cut further.
    const Case cases[] = {
        {full, text},          {full + 50, text},       {prefix6, text.Left(6) + wxS("...")},
        {dots, wxS("...")},    {dots - 1, wxS("...")},  {0, wxS("...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(wx::shortenText(text, dc, c.width), c.expected);
    }
    // Every shortened result fits except the bare dots that nothing fits beside.
    for (int w = dots; w < full; w += 7)
        EXPECT_LE(dc.GetTextExtent(wx::shortenText(text, dc, w)).x, w) << w;
    // Empty text gives an empty result even at width 0, not the dots.
    EXPECT_EQ(wx::shortenText(wxString(), dc, 0), wxString());
}

// The list is a null-terminated array of wide strings. Both a null array and an array holding only
// the terminator give a zero size.
TEST(DrawingFunctions, MaxTextExtentTakesWidestAndTallest)
{
    const wchar_t* none[] = {nullptr};
    EXPECT_EQ(wx::getMaxTextExtent(none), wxSize(0, 0));
    EXPECT_EQ(wx::getMaxTextExtent(nullptr), wxSize(0, 0));

    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxBitmap bmp(10, 10);
    wxMemoryDC dc(bmp);
    dc.SetFont(font);
    const wchar_t* texts[] = {L"ab", L"a much longer text", L"mid", nullptr};
    wxSize s = wx::getMaxTextExtent(texts, font);
    EXPECT_EQ(s.x, dc.GetTextExtent(wxS("a much longer text")).x);
    // The tallest is expected to equal the height of "ab", since one-line texts in a single font
    // share a height.
    EXPECT_EQ(s.y, dc.GetTextExtent(wxS("ab")).y);
    EXPECT_EQ(wx::getMaxTextExtent(texts), s) << "a null font is the default GUI font";
}

// The rectangle covers columns 2..11 and rows 4..33 of a white 24-bit bitmap. Its first row must
// be near red and its last near blue, and the thresholds leave room for one gradient step at
// either end.
TEST(DrawingFunctions, FillGradientRunsFromTopColourToBottomColour)
{
    wxBitmap bmp(20, 40, 24);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wx::fillGradient(wxColour(255, 0, 0), wxRect(2, 4, 10, 30), wxColour(0, 0, 255), dc);
    }
    wxImage img = bmp.ConvertToImage();
    EXPECT_GT(img.GetRed(5, 4), 220);
    EXPECT_LT(img.GetBlue(5, 4), 35);
    EXPECT_GT(img.GetBlue(5, 33), 220);
    EXPECT_LT(img.GetRed(5, 33), 35);
    // Outside the rectangle nothing changes.
    EXPECT_EQ(img.GetRed(5, 3), 255);
    EXPECT_EQ(img.GetGreen(5, 34), 255);
    EXPECT_EQ(img.GetGreen(12, 10), 255);
}

} // namespace
