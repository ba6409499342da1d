/*
 * Checks a number-entry dialog by running it modally, typing into its spin control through
 * simulated input, and ending it with OK or Cancel. The fixture's enter helper does its work
 * inside the runModal callback, so focus, typing, the optional screenshot and the OK click all
 * happen while the dialog is up. It returns the modal result. The tests then read GetValue to see
 * how the constructor parsed the value text and how the range clamped the typed number.
 */
#include "DialogTestFixture.h"

#include "support/WxTestSupport.h"
#include "widgets/NumberEntryDialog.h"

#include <wx/uiaction.h>

namespace {

class NumberEntryTest : public widgettest::DialogTest {
protected:
    // Types the digits over the selected spin text, as the dialog leaves it, and presses OK.
    int enter(wx::wxNumberEntryDialog& dialog, const char* digits, std::string* shot = nullptr)
    {
        // runModal returns the dialog's end code, which enter passes on to the test.
        return widgettest::runModal(dialog, [&] {
            wxSpinCtrl* spin = dialog.GetSpinCtrl();
            // Focus goes to the spin first, and the events are pumped, so the simulated keystrokes
            // reach it and not the dialog.
            spin->SetFocus();
            testsupport::pump(50);
            wxUIActionSimulator sim;
            sim.Text(digits);
            testsupport::pump(100);
            // A null shot skips the screenshot.
            if (shot)
                *shot = widgettest::screenshot(&dialog, "number_entry");
            widgettest::click(dialog.FindWindow(wxID_OK));
        });
    }
};

TEST_F(NumberEntryTest, ReturnsTheTypedNumberAfterOk)
{
    wx::wxNumberEntryDialog dialog(nullptr, wxS("How many times should the logo repeat?"), wxS("Repeat Count"),
                                   wxS("3"));
    EXPECT_EQ(dialog.GetValue(), 3);
    std::string shot;
    EXPECT_EQ(enter(dialog, "42", &shot), wxID_OK);
    EXPECT_EQ(dialog.GetValue(), 42);
    EXPECT_FALSE(shot.empty());
}

TEST_F(NumberEntryTest, WithoutARangeOnlyZeroToOneHundredIsAccepted)
{
    wx::wxNumberEntryDialog dialog(nullptr, wxS("Count:"), wxS("Count"), wxS("0"));
    EXPECT_EQ(enter(dialog, "150"), wxID_OK);
    // The default range tops out at 100, so the typed 150 is clamped down to 100.
    EXPECT_EQ(dialog.GetValue(), 100);

    wx::wxNumberEntryDialog wide(nullptr, wxS("Count:"), wxS("Count"), wxS("0"));
    wide.SetRange(0, 500);
    // Once SetRange widens the range to 0..500, the same 150 stays 150.
    EXPECT_EQ(enter(wide, "150"), wxID_OK);
    EXPECT_EQ(wide.GetValue(), 150);
}

TEST_F(NumberEntryTest, AValueTextThatIsNoNumberLeavesZero)
{
    wx::wxNumberEntryDialog dialog(nullptr, wxS("Count:"), wxS("Count"), wxS("many"));
    EXPECT_EQ(dialog.GetValue(), 0);
}

TEST_F(NumberEntryTest, CancelEndsWithCancel)
{
    wx::wxNumberEntryDialog dialog(nullptr, wxS("Count:"), wxS("Count"), wxS("7"));
    int result = widgettest::runModal(dialog, [&] { widgettest::click(dialog.FindWindow(wxID_CANCEL)); });
    EXPECT_EQ(result, wxID_CANCEL);
    // Cancel leaves the value the constructor parsed from "7".
    EXPECT_EQ(dialog.GetValue(), 7);
}

} // namespace
