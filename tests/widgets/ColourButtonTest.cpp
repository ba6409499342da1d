/*
 * Checks wx::wxColourButton: its static bitmap builder and dialog placement, how its click opens a
 * wx::wxColourDialog, and the wxColourEvent it sends. The dialog runs modally inside the button's
 * click handler, so DialogDriver uses a timer to find the dialog from within that modal loop and
 * act on it. Heard records what the parent's wxEVT_COLOUR_CHANGED handler sees, including the
 * button's own colour at that moment, which shows whether the event comes before or after the
 * button updates. Each test gets the client area of display 0 in SetUp and uses it to place frames
 * and check dialog positions.
 */
#include "DialogTestFixture.h"
#include "GuiTestSupport.h"

#include "support/WxTestSupport.h"
#include "widgets/ColourButton.h"
#include "widgets/ColourDialog.h"

#include <wx/display.h>
#include <wx/timer.h>

#include <functional>
#include <vector>

namespace {

using Look = wx::wxColourButton::Look;

// Reads only RGB, so comparing with a wxColour made from three channels ignores alpha.
wxColour rgbAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

int countPixels(const wxImage& image, const wxColour& c)
{
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += rgbAt(image, x, y) == c && image.GetAlpha(x, y) == 255;
    return n;
}

// Waits (inside whatever modal loop runs) for the colour dialog a button opened, then runs
// the driver on it once.
class DialogDriver {
public:
    // The timer fires every 20 ms; because wxTimer events are handled by whatever event loop runs,
    // poll still runs while ShowModal blocks the test.
    explicit DialogDriver(std::function<void(wx::wxColourDialog&)> driver) : m_driver(std::move(driver))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { poll(); });
        m_timer.Start(20);
    }
    ~DialogDriver() { m_timer.Stop(); }
    bool ran() const { return m_ran; }

private:
    void poll()
    {
        // The driver runs only once, even if a timer tick is still queued after Stop.
        if (m_ran)
            return;
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wx::wxColourDialog*>(w);
            // Requires a dialog that is both modal and on screen, so the driver never acts on a
            // dialog that is only constructed or is still opening.
            if (dialog && dialog->IsModal() && dialog->IsShownOnScreen()) {
                m_ran = true;
                m_timer.Stop();
                // Gives the dialog 50 ms to finish showing before the driver acts on it.
                testsupport::pump(50);
                m_driver(*dialog);
                // If the driver returns with the dialog still modal, the test fails and cancels
                // it, so the modal loop ends and the test does not hang.
                if (dialog->IsModal()) {
                    ADD_FAILURE() << "the driver left the dialog open";
                    dialog->EndModal(wxID_CANCEL);
                }
                return;
            }
        }
    }

    std::function<void(wx::wxColourDialog&)> m_driver;
    wxTimer m_timer;
    bool m_ran = false;
};

void pressApply(wx::wxColourDialog& dialog)
{
    // Sends wxEVT_BUTTON with wxID_OK to the OK button's handler, as a real click would, without
    // moving the mouse.
    wxWindow* button = dialog.FindWindow(wxID_OK);
    wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

struct Heard {
    int count = 0;
    wxColour colour;
    // Holds the button's colour at the moment the event arrives, to show whether the button
    // changed before or after the parent heard.
    wxColour buttonColourThen;
    wxObject* object = nullptr;
    int id = 0;
};

class ColourButtonTest : public widgettest::DialogTest {
protected:
    void SetUp() override
    {
        widgettest::DialogTest::SetUp();
        // Display 0's client area (the screen minus task bars) is the frame of reference for every
        // placement check.
        area = wxDisplay(0u).GetClientArea();
    }
    wxRect area;
};

TEST_F(ColourButtonTest, BitmapsShowTheColourInAnLShapedSwatchWithAnArrow)
{
    const wxColour colour(10, 200, 30);
    const wxImage normal = wx::wxColourButton::buttonImage(Look::normal, colour);
    ASSERT_EQ(normal.GetSize(), wxSize(22, 22));
    // Two rectangles of the swatch colour, 15 × 9 and 9 × 5, make the L: 135 + 45 = 180 opaque
    // pixels.
    EXPECT_EQ(countPixels(normal, colour), 15 * 9 + 9 * 5);
    EXPECT_EQ(rgbAt(normal, 4, 4), colour);
    EXPECT_EQ(rgbAt(normal, 12, 17), colour) << "the foot of the swatch";
    EXPECT_EQ(rgbAt(normal, 0, 0), wxColour(0xBD, 0xBD, 0xBD));
    EXPECT_EQ(rgbAt(normal, 16, 16), *wxBLACK);
    EXPECT_EQ(rgbAt(normal, 19, 19), *wxBLACK) << "the arrow's tip";
    // The corner and the notch beside the arrow are fully transparent, while (21, 16) stays
    // opaque.
    EXPECT_EQ(normal.GetAlpha(21, 21), 0);
    EXPECT_EQ(normal.GetAlpha(16, 15), 0);
    EXPECT_EQ(normal.GetAlpha(21, 16), 255);

    const wxImage focus = wx::wxColourButton::buttonImage(Look::focus, colour);
    // The focus and selected looks differ from normal only in their border colour, checked at one
    // border pixel each.
    EXPECT_EQ(rgbAt(focus, 0, 0), wxColour(0x4D, 0x4D, 0x4D));
    EXPECT_EQ(rgbAt(wx::wxColourButton::buttonImage(Look::selected, colour), 14, 20), wxColour(0x4D, 0x4D, 0x4D));

    const wxImage disabled = wx::wxColourButton::buttonImage(Look::disabled, colour);
    // The disabled look has no black pixels at all: the arrow becomes white with a grey shadow,
    // while the swatch keeps its full colour area.
    EXPECT_EQ(countPixels(disabled, *wxBLACK), 0);
    EXPECT_EQ(rgbAt(disabled, 16, 16), *wxWHITE);
    EXPECT_EQ(rgbAt(disabled, 17, 17), wxColour(0xBD, 0xBD, 0xBD));
    EXPECT_EQ(countPixels(disabled, colour), 15 * 9 + 9 * 5);
}

TEST_F(ColourButtonTest, EveryColourChangeRebuildsTheBitmaps)
{
    guitest::Frame frame;
    auto* button = new wx::wxColourButton(frame.panel(), wxPoint(10, 10), wxSize(22, 22));
    EXPECT_EQ(button->GetId(), 6004);
    EXPECT_EQ(button->GetColour(), *wxBLACK);
    EXPECT_STREQ(button->GetClassInfo()->GetClassName(), wxT("wx::wxColourButton"));
    // After 40 changes the bitmaps must show the last colour: i = 39 gives (234, 21, 9).
    for (int i = 0; i < 40; ++i)
        button->SetColour(wxColour(i * 6, 255 - i * 6, 9));
    const wxImage label = button->GetBitmapLabel().ConvertToImage();
    EXPECT_EQ(rgbAt(label, 5, 5), wxColour(234, 21, 9));
    const wxImage disabled = button->GetBitmapDisabled().ConvertToImage();
    EXPECT_EQ(rgbAt(disabled, 5, 5), wxColour(234, 21, 9));
}

TEST_F(ColourButtonTest, TheDialogSitsAboveTheButtonInsideTheDisplay)
{
    const wxSize size(300, 400);
    // Room above: the dialog's bottom meets the button's top.
    const wxPoint mid(area.x + 200, area.y + area.height - 50);
    EXPECT_EQ(wx::wxColourButton::dialogPosition(mid, size), wxPoint(mid.x, mid.y - 400));
    // At the top edge it is moved down to the top of the client area.
    EXPECT_EQ(wx::wxColourButton::dialogPosition(wxPoint(area.x + 40, area.y + 5), size).y, area.y);
    // Near the right edge its right edge ends one pixel left of the area's last column.
    const wxPoint right = wx::wxColourButton::dialogPosition(wxPoint(area.GetRight() - 10, area.y + 450), size);
    // With width 300, the dialog's last column is right.x + 299, which must be area.x + width - 2.
    EXPECT_EQ(right.x + size.x - 1, area.x + area.width - 2);
    // A point off every display still gets a place on the first one.
    const wxPoint off = wx::wxColourButton::dialogPosition(wxPoint(-5000, -5000), size);
    // A point off every screen is placed at the top-left of display 0's client area.
    EXPECT_EQ(off.x, area.x);
    EXPECT_EQ(off.y, area.y);
}

TEST_F(ColourButtonTest, AClickOpensTheDialogBesideTheButtonAndAnnouncesTheAppliedColour)
{
    guitest::Frame frame(wxS("button"), wxSize(200, 120));
    // Puts the frame near the bottom of the work area so that the dialog fits above the button and
    // is not moved by clamping.
    frame->Move(area.x + 150, area.y + area.height - 160);
    auto* button = new wx::wxColourButton(frame.panel(), wxPoint(30, 40), wxSize(22, 22));
    // Alpha 128 gives opacity 50 in the dialog and must come back as 128 when applied unchanged.
    button->SetColour(wxColour(40, 50, 60, 128));
    frame.show();

    Heard heard;
    frame.panel()->Bind(wx::wxEVT_COLOUR_CHANGED, [&](wx::wxColourEvent& e) {
        ++heard.count;
        heard.colour = e.GetColour();
        heard.buttonColourThen = button->GetColour();
        heard.object = e.GetEventObject();
        heard.id = e.GetId();
    });
    wxRect dialogRect;
    int openedOpacity = -1;
    DialogDriver driver([&](wx::wxColourDialog& dialog) {
        dialogRect = dialog.GetScreenRect();
        openedOpacity = dialog.GetPanel()->GetOpacity();
        EXPECT_EQ(dialog.GetTitle(), wxS("Color Selector"));
        EXPECT_EQ(dialog.GetParent(), button);
        pressApply(dialog);
    });
    const wxPoint buttonTopLeft = button->GetScreenPosition();
    widgettest::click(button);
    // Waits up to 8 s for the event, because this click goes through the real mouse and the dialog
    // opens asynchronously from it.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return heard.count > 0; }, 8000));
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(openedOpacity, 50);
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ(heard.colour, wxColour(40, 50, 60, 128)) << "applied unchanged, alpha 128 comes back";
    EXPECT_EQ(heard.object, button);
    EXPECT_EQ(heard.id, 6004);
    EXPECT_EQ(heard.buttonColourThen, wxColour(40, 50, 60, 128));
    EXPECT_EQ(button->GetColour(), heard.colour);
    // Beside the button: above it, starting at its left edge.
    EXPECT_EQ(dialogRect.x, buttonTopLeft.x);
    // GetBottom is inclusive, so the dialog ends one row above the button's top.
    EXPECT_EQ(dialogRect.GetBottom(), buttonTopLeft.y - 1);
}

TEST_F(ColourButtonTest, TheParentHearsTheNewColourBeforeTheButtonShowsIt)
{
    guitest::Frame frame(wxS("button"), wxSize(200, 120));
    frame->Move(area.x + 150, area.y + area.height - 160);
    auto* button = new wx::wxColourButton(frame.panel(), wxPoint(30, 40), wxSize(22, 22));
    // With opacity hidden, the dialog's fourth spin control (index 3) must not be shown.
    button->SetShowOpacity(false);
    frame.show();
    Heard heard;
    frame.panel()->Bind(wx::wxEVT_COLOUR_CHANGED, [&](wx::wxColourEvent& e) {
        ++heard.count;
        heard.colour = e.GetColour();
        heard.buttonColourThen = button->GetColour();
    });
    bool opacityHidden = false;
    DialogDriver driver([&](wx::wxColourDialog& dialog) {
        opacityHidden = !dialog.GetPanel()->GetSpin(3)->IsShown();
        dialog.GetPanel()->SetColour(wxColour(250, 100, 0, 255));
        pressApply(dialog);
    });
    // ProcessEvent runs the click handler and its modal dialog synchronously, so the driver has
    // already run when the call returns.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(driver.ran());
    EXPECT_TRUE(opacityHidden);
    ASSERT_EQ(heard.count, 1);
    EXPECT_EQ(heard.colour, wxColour(250, 100, 0, 255));
    // The parent hears the new colour while the button still holds its default black.
    EXPECT_EQ(heard.buttonColourThen, *wxBLACK);
    EXPECT_EQ(button->GetColour(), wxColour(250, 100, 0, 255));
}

TEST_F(ColourButtonTest, ADialogClosedWithoutApplyChangesNothing)
{
    guitest::Frame frame(wxS("button"), wxSize(200, 120));
    auto* button = new wx::wxColourButton(frame.panel(), wxPoint(30, 40), wxSize(22, 22));
    button->SetColour(*wxBLUE);
    frame.show();
    int heard = 0;
    frame.panel()->Bind(wx::wxEVT_COLOUR_CHANGED, [&](wx::wxColourEvent&) { ++heard; });
    const size_t recentBefore = wx::wxColourDialog::GetRecentColours().size();
    DialogDriver driver([&](wx::wxColourDialog& dialog) {
        dialog.GetPanel()->SetColour(*wxGREEN);
        // Cancelling after changing the panel colour must not send an event, change the button, or
        // add to the recent colours.
        dialog.EndModal(wxID_CANCEL);
    });
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(button->GetColour(), *wxBLUE);
    EXPECT_EQ(wx::wxColourDialog::GetRecentColours().size(), recentBefore);
}

TEST(ColourEvent, IsACommandEventThatClonesWithItsColour)
{
    // The id given to the constructor (42) must survive Clone, together with the colour.
    wx::wxColourEvent event(42);
    EXPECT_EQ(event.GetEventType(), wx::wxEVT_COLOUR_CHANGED);
    EXPECT_TRUE(event.IsCommandEvent());
    EXPECT_TRUE(event.ShouldPropagate());
    EXPECT_FALSE(event.GetColour().IsOk());
    event.SetColour(wxColour(1, 2, 3, 4));
    std::unique_ptr<wxEvent> copy(event.Clone());
    auto* colourCopy = dynamic_cast<wx::wxColourEvent*>(copy.get());
    ASSERT_NE(colourCopy, nullptr);
    EXPECT_EQ(colourCopy->GetColour(), wxColour(1, 2, 3, 4));
    EXPECT_EQ(colourCopy->GetId(), 42);
    EXPECT_NE(wx::wxEVT_COLOUR_CHANGED, wxEVT_NULL);
    // The class is registered for dynamic creation under the name wxColourEvent, which is used
    // here to create one by name.
    wxObject* created = wxCreateDynamicObject(wxT("wxColourEvent"));
    EXPECT_NE(dynamic_cast<wx::wxColourEvent*>(created), nullptr);
    delete created;
}

} // namespace
