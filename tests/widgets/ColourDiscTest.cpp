/*
 * Drives the rectangular and round colour discs through their layout queries, cached image,
 * setters and real mouse input, and checks that each pick matches the pixel under the mouse. Each
 * test builds its disc through make, which connects the shared Recorder as listener before the
 * frame is shown and waits until the disc has rendered its image. Clicks go through the input
 * simulator, so they take the normal event loop, and clickAt waits until the recorder has seen a
 * new HSL report. The recorder also checks that the disc's own state already held each colour it
 * reported.
 */
#include "DialogTestFixture.h"
#include "GuiTestSupport.h"

#include "support/WxTestSupport.h"
#include "widgets/ColourDisc.h"

#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Reads one pixel of the disc's cached image, or of a screen grab, as an RgbTriple so it can be
// compared with what the disc reports.
wx::RgbTriple pixel(const wxImage& image, const wxPoint& p)
{
    return wx::RgbTriple{image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y)};
}

// Formats a colour as "r,g,b" for failure messages.
std::string text(const wx::RgbTriple& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Records what a disc reports, and whether the disc already showed the reported colour.
struct Recorder : wx::wxColourDiscListener {
    // Must be set before the listener is installed, because onHslChanged reads it on every report.
    wx::wxBaseColourPanel* disc = nullptr;
    std::vector<wx::HslTriple> hsl;
    int rgbCalls = 0;
    // Starts true and only ever turns false, so one report that arrives before the disc has
    // updated its own HSL fails the check for the whole test.
    bool discShowedItFirst = true;

    void onRgbChanged(const wx::RgbTriple&) override { ++rgbCalls; }
    // Compares the reported triple with disc->hsl() at the moment of the call; equality means the
    // disc stored the colour before it notified.
    void onHslChanged(const wx::HslTriple& h) override
    {
        const wx::HslTriple& shown = disc->hsl();
        if (shown.hue != h.hue || shown.saturation != h.saturation || shown.lightness != h.lightness)
            discShowedItFirst = false;
        hsl.push_back(h);
    }
};

class ColourDiscTest : public widgettest::DialogTest {
protected:
    // The disc becomes a child of the frame's panel, which destroys it, so the test never deletes
    // it.
    template <class Disc> Disc* make()
    {
        auto* disc = new Disc(frame.panel(), wxPoint(10, 10), wxSize(192, 192));
        recorder.disc = disc;
        disc->setListener(&recorder);
        frame.show();
        // The image is checked only after show because it may not be ready while the window is
        // unshown; waiting on IsOk keeps the pixel reads that follow from seeing an empty image.
        testsupport::pumpUntil([disc] { return disc->image().IsOk(); });
        return disc;
    }

    // A real click of the left button at the client point.
    void clickAt(wxWindow* w, const wxPoint& p)
    {
        // Counts the reports before the click so the wait below can detect the one this click
        // produces.
        const size_t before = recorder.hsl.size();
        wxUIActionSimulator sim;
        const wxPoint s = w->ClientToScreen(p);
        sim.MouseMove(s.x, s.y);
        // The pause lets the motion event arrive before the button goes down; without it the press
        // could land at the old pointer position.
        testsupport::pump(30);
        sim.MouseClick();
        // Waits up to 3000 ms for a new report, then pumps again so the button release is handled
        // before the test looks at capture.
        testsupport::pumpUntil([&] { return recorder.hsl.size() > before; }, 3000);
        testsupport::pump(30);
    }

    guitest::Frame frame{wxS("discs"), wxSize(260, 260)};
    Recorder recorder;
};

TEST_F(ColourDiscTest, RectangularDiscLaysOutRingGapAndSquare)
{
    auto* disc = make<wx::wxColourDiscRect>();
    ASSERT_EQ(disc->GetClientSize(), wxSize(192, 192));
    // The square runs from 18 to 173 on both axes: 18 + 156 = 174, which is why (173,173) is
    // inside and (174,174) is outside below.
    EXPECT_EQ(disc->toneRect(disc->GetClientSize()), wxRect(18, 18, 156, 156));
    EXPECT_FALSE(disc->hitHueArea(wxPoint(0, 0)));
    // The outer corner (0,0) is outside the ring, yet (1,1) already counts as hue area.
    EXPECT_TRUE(disc->hitHueArea(wxPoint(1, 1)));
    EXPECT_TRUE(disc->hitHueArea(wxPoint(17, 100))); // the gap belongs to the hue area
    EXPECT_FALSE(disc->hitToneArea(wxPoint(17, 100)));
    EXPECT_TRUE(disc->hitToneArea(wxPoint(18, 18)));
    EXPECT_TRUE(disc->hitToneArea(wxPoint(173, 173)));
    EXPECT_FALSE(disc->hitToneArea(wxPoint(174, 174)));
    // The gap and the hole inside the ring show the background.
    const wx::RgbTriple grey{196, 196, 196};
    EXPECT_EQ(pixel(disc->image(), wxPoint(17, 100)), grey);
    EXPECT_EQ(pixel(disc->image(), wxPoint(0, 0)), grey);
    // Halfway into the ring band, at x 8, the pixel is coloured, unlike the gap at x 17 and the
    // corner.
    EXPECT_NE(pixel(disc->image(), wxPoint(8, 100)), grey);
}

TEST_F(ColourDiscTest, RoundDiscLaysOutWheelAndBar)
{
    auto* disc = make<wx::wxColourDiscRound>();
    // The bar takes rows 175 to 190 with a pixel of margin on each side, and the wheel takes all
    // rows above it: 0 to 173.
    EXPECT_EQ(disc->barRect(disc->GetClientSize()), wxRect(1, 175, 190, 16));
    EXPECT_EQ(disc->wheelRect(disc->GetClientSize()), wxRect(0, 0, 192, 174));
    // Red at 3 o'clock, a quarter turn on (hue 0.25, a yellow-green) at 6 o'clock; the
    // wheel has no pixel exactly on either axis, so allow a step.
    const auto near = [](const wx::RgbTriple& a, const wx::RgbTriple& b) {
        return std::abs(a.red - b.red) <= 1 && std::abs(a.green - b.green) <= 1 && std::abs(a.blue - b.blue) <= 1;
    };
    // x 191 is the right edge and y 87 is half the wheel's height of 174, so this pixel is at 3
    // o'clock.
    const wx::RgbTriple three = pixel(disc->image(), wxPoint(191, 87));
    EXPECT_TRUE(near(three, wx::RgbTriple{255, 0, 0})) << text(three);
    // x 96 is the horizontal middle of 192 and y 173 is the wheel's last row.
    const wx::RgbTriple six = pixel(disc->image(), wxPoint(96, 173));
    EXPECT_TRUE(near(six, wx::hslToRgb(0.25, 1.0, 0.5))) << text(six);
    // The wheel rectangle's corners show full saturation too.
    const wx::RgbTriple corner = pixel(disc->image(), wxPoint(0, 0));
    EXPECT_EQ(std::max({corner.red, corner.green, corner.blue}), 255) << text(corner);
    EXPECT_EQ(std::min({corner.red, corner.green, corner.blue}), 0) << text(corner);
}

TEST_F(ColourDiscTest, AClickOnEachAreaOfTheRectangularDiscPicksTheColourUnderIt)
{
    auto* disc = make<wx::wxColourDiscRect>();
    // setRgb changes the colour without a listener report; the recorder must still be empty.
    disc->setRgb(wx::RgbTriple{255, 0, 0});
    EXPECT_TRUE(recorder.hsl.empty()) << "a colour set from outside is not reported";

    const wxPoint onRing(100, 5);
    const wx::RgbTriple ringColour = pixel(disc->image(), onRing);
    clickAt(disc, onRing);
    ASSERT_EQ(recorder.hsl.size(), 1u);
    // A ring click fixes saturation at 1 and lightness at 0.5, so only the hue is compared, with a
    // total difference of at most 2 over the three channels.
    const wx::RgbTriple picked = wx::hslToRgb(disc->hsl().hue, 1.0, 0.5);
    EXPECT_LE(std::abs(picked.red - ringColour.red) + std::abs(picked.green - ringColour.green) +
                  std::abs(picked.blue - ringColour.blue), 2)
        << text(picked) << " under the mouse " << text(ringColour);
    EXPECT_DOUBLE_EQ(disc->hsl().saturation, 1.0);
    EXPECT_DOUBLE_EQ(disc->hsl().lightness, 0.5);

    const wxPoint inSquare(60, 120);
    const wx::RgbTriple squareColour = pixel(disc->image(), inSquare);
    clickAt(disc, inSquare);
    ASSERT_EQ(recorder.hsl.size(), 2u);
    // A click in the square must report exactly the pixel under the mouse, with no rounding
    // allowance.
    EXPECT_EQ(disc->rgb(), squareColour) << text(disc->rgb()) << " under the mouse " << text(squareColour);
    EXPECT_TRUE(recorder.discShowedItFirst);
    // Clicks report through onHslChanged only; onRgbChanged is never called for them.
    EXPECT_EQ(recorder.rgbCalls, 0);
    EXPECT_FALSE(disc->HasCapture());

    // What the screen shows away from the markers is the cached image.
    const wxImage screen = guitest::grabClient(disc);
    ASSERT_TRUE(screen.IsOk());
    // These points are chosen away from the markers, where the drawn screen must equal the cached
    // image pixel for pixel.
    for (const wxPoint& p : {wxPoint(5, 150), wxPoint(150, 40), wxPoint(30, 30)})
        EXPECT_EQ(pixel(screen, p), pixel(disc->image(), p)) << p.x << "," << p.y;
}

TEST_F(ColourDiscTest, AClickOnEachAreaOfTheRoundDiscPicksTheColourUnderIt)
{
    auto* disc = make<wx::wxColourDiscRound>();
    disc->setRgb(wx::RgbTriple{255, 0, 0});

    const wxPoint onWheel(150, 60);
    const wx::RgbTriple wheelColour = pixel(disc->image(), onWheel);
    clickAt(disc, onWheel);
    ASSERT_EQ(recorder.hsl.size(), 1u);
    const wx::HslTriple h = disc->hsl();
    // The HSL chosen on the wheel, converted back, must equal the wheel pixel exactly.
    EXPECT_EQ(wx::hslToRgb(h.hue, h.saturation, h.lightness), wheelColour) << text(wheelColour);

    const wxPoint onBar(50, 182);
    const wx::RgbTriple barColour = pixel(disc->image(), onBar);
    clickAt(disc, onBar);
    ASSERT_EQ(recorder.hsl.size(), 2u);
    const wx::HslTriple after = disc->hsl();
    EXPECT_EQ(after.hue, h.hue) << "the bar changes only lightness";
    EXPECT_EQ(after.saturation, h.saturation);
    // The bar starts at x 1 and is 190 wide, so a click at x 50 gives lightness (50 - 1) / (190 -
    // 1) = 49/189.
    EXPECT_NEAR(after.lightness, 49.0 / 189.0, 1e-12);
    EXPECT_EQ(wx::hslToRgb(after.hue, after.saturation, after.lightness), barColour) << text(barColour);
    EXPECT_TRUE(recorder.discShowedItFirst);

    const wxImage screen = guitest::grabClient(disc);
    ASSERT_TRUE(screen.IsOk());
    for (const wxPoint& p : {wxPoint(20, 20), wxPoint(96, 40), wxPoint(180, 186)})
        EXPECT_EQ(pixel(screen, p), pixel(disc->image(), p)) << p.x << "," << p.y;
}

TEST_F(ColourDiscTest, APressInTheGapStartsAHueDrag)
{
    auto* disc = make<wx::wxColourDiscRect>();
    disc->setRgb(wx::RgbTriple{255, 0, 0});
    const wx::HslTriple before = disc->hsl();
    clickAt(disc, wxPoint(17, 100));
    ASSERT_EQ(recorder.hsl.size(), 1u);
    // The gap at x 17 lies on the left side of the ring, where the hue is above one half.
    EXPECT_GT(disc->hsl().hue, 0.5) << "on the left edge the hue runs up towards 1";
    EXPECT_EQ(disc->hsl().saturation, before.saturation);
    EXPECT_EQ(disc->hsl().lightness, before.lightness);
}

TEST_F(ColourDiscTest, DraggingTheHueOutsideTheDiscKeepsItWithinRange)
{
    auto* disc = make<wx::wxColourDiscRect>();
    for (const wxPoint& p : {wxPoint(-50, -50), wxPoint(500, 20), wxPoint(20, 500), wxPoint(-5, 300),
                             wxPoint(300, 300), wxPoint(96, 96)}) {
        // dragHueArea is called directly, without input events, so points far outside the widget
        // can be tried.
        disc->dragHueArea(p);
        EXPECT_GE(disc->hsl().hue, 0.0) << p.x << "," << p.y;
        EXPECT_LE(disc->hsl().hue, 1.0) << p.x << "," << p.y;
    }
    // The corner (0,0) maps to exactly hue 1.0, the top end of the range and not a wrap to 0.
    disc->dragHueArea(wxPoint(0, 0));
    EXPECT_DOUBLE_EQ(disc->hsl().hue, 1.0);

    // This disc is never shown and has no listener; it only checks that the round disc's drag also
    // keeps hue and saturation in range.
    auto* round = new wx::wxColourDiscRound(frame.panel(), wxPoint(10, 10), wxSize(192, 192));
    round->dragHueArea(wxPoint(-100, 1000));
    EXPECT_GE(round->hsl().hue, 0.0);
    EXPECT_LE(round->hsl().hue, 1.0);
    EXPECT_LE(round->hsl().saturation, 1.0);
}

TEST_F(ColourDiscTest, PressingTheSecondButtonDuringADragKeepsOneCapture)
{
    auto* disc = make<wx::wxColourDiscRect>();
    wxUIActionSimulator sim;
    const wxPoint ring = disc->ClientToScreen(wxPoint(100, 5));
    const wxPoint square = disc->ClientToScreen(wxPoint(60, 120));
    sim.MouseMove(ring.x, ring.y);
    testsupport::pump(30);
    sim.MouseDown(wxMOUSE_BTN_LEFT);
    // The left press on the ring must take the mouse capture before the second button is pressed.
    testsupport::pumpUntil([disc] { return disc->HasCapture(); }, 2000);
    sim.MouseMove(square.x, square.y);
    testsupport::pump(30);
    sim.MouseDown(wxMOUSE_BTN_RIGHT);
    testsupport::pump(50);
    sim.MouseUp(wxMOUSE_BTN_RIGHT);
    // Capture is gone once the right button is released, before the left button goes up.
    testsupport::pumpUntil([disc] { return !disc->HasCapture(); }, 2000);
    sim.MouseUp(wxMOUSE_BTN_LEFT);
    testsupport::pump(50);
    EXPECT_FALSE(disc->HasCapture());
    // Checks the whole application as well, so a grab left on another window also fails the test.
    EXPECT_EQ(wxWindow::GetCapture(), nullptr) << "the mouse stayed grabbed";
    EXPECT_FALSE(recorder.hsl.empty());
}

TEST_F(ColourDiscTest, AHiddenDiscRendersNothingUntilItIsShownAgain)
{
    auto* disc = make<wx::wxColourDiscRound>();
    disc->setRgb(wx::RgbTriple{255, 0, 0});
    const wxPoint onBar(100, 182);
    const wx::RgbTriple red = pixel(disc->image(), onBar);
    disc->Hide();
    disc->setRgb(wx::RgbTriple{0, 0, 255});
    // While hidden the disc does not re-render, so the bar still shows the red it drew before.
    EXPECT_EQ(pixel(disc->image(), onBar), red);
    disc->Show();
    testsupport::pump(30);
    const wx::HslTriple blue = wx::rgbToHsl(0, 0, 255);
    // After Show the image is redrawn for blue; the bar pixel at x 100 has lightness (100 - 1) /
    // 189 = 99/189.
    EXPECT_EQ(pixel(disc->image(), onBar), wx::hslToRgb(blue.hue, blue.saturation, 99.0 / 189.0));
}

TEST_F(ColourDiscTest, RenderBitmapDrawsAtAnySizeWithoutTouchingTheCache)
{
    auto* disc = make<wx::wxColourDiscRect>();
    const wxImage cached = disc->image().Copy();
    const wxBitmap small = disc->renderBitmap(wxSize(48, 40));
    ASSERT_TRUE(small.IsOk());
    EXPECT_EQ(small.GetSize(), wxSize(48, 40));
    // A zero width yields an invalid bitmap rather than an empty one.
    EXPECT_FALSE(disc->renderBitmap(wxSize(0, 10)).IsOk());
    // Sizes too small for a square still render.
    EXPECT_TRUE(disc->renderBitmap(wxSize(3, 3)).IsOk());
    // renderBitmap draws into its own bitmap; the cached image must stay identical to the copy
    // taken before.
    EXPECT_TRUE(guitest::sameImage(cached, disc->image()));
}

} // namespace
