/*
 * Checks a timecode control built from two-digit text fields joined by separator labels, together
 * with the generic multi-field control it is compared against. make builds the control with id 55
 * on the frame's panel and binds a text handler on that panel. The handler records each event's
 * id, field index and text in heard, which shows how the fields' changes reach the parent. Focus
 * and keys go through wxUIActionSimulator, and the tests wait for the outcome with pumpUntil,
 * always with a time limit. The cases cover the default fields, typing with automatic hand-on and
 * clamping, arrows, Backspace and Tab, the validator, the setters, controls with fewer fields, the
 * generic control's events and the disabled background.
 */
#include "DialogTestFixture.h"
#include "GuiTestSupport.h"

#include "support/WxTestSupport.h"
#include "widgets/TimecodeCtrl.h"

#include <wx/settings.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

// One recorded text event: the sender's id, the field index from GetInt, and the field's text.
struct TextHeard {
    int id;
    int field;
    wxString text;
};

class TimecodeCtrlTest : public widgettest::DialogTest {
protected:
    wx::wxTimecodeCtrl* make(bool noHours = false)
    {
        auto* ctrl = new wx::wxTimecodeCtrl(frame.panel(), 55, noHours, wxPoint(10, 10));
        // The handler is bound on the panel, so it also hears events from other controls later
        // placed on the same panel, such as the generic control.
        frame.panel()->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
            heard.push_back({e.GetId(), e.GetInt(), e.GetString()});
        });
        frame.show();
        return ctrl;
    }

    // Puts the caret at pos in the field, with nothing selected.
    void caretAt(wxTextCtrl* field, long pos)
    {
        field->SetFocus();
        // Waits up to 2000 ms for the focus to arrive before the caret is placed, since focusing
        // can select the field's text.
        testsupport::pumpUntil([field] { return wxWindow::FindFocus() == field; }, 2000);
        testsupport::pump(30);
        field->SetInsertionPoint(pos);
        testsupport::pump(20);
    }

    void key(int code, int modifiers = 0)
    {
        wxUIActionSimulator sim;
        sim.Char(code, modifiers);
        testsupport::pump(60);
    }

    void type(const char* text)
    {
        wxUIActionSimulator sim;
        sim.Text(text);
        testsupport::pump(150);
    }

    // Input reaches the fields through the X server: wait for its effect, with a bound.
    static bool focusIs(wxWindow* w) { return testsupport::pumpUntil([w] { return wxWindow::FindFocus() == w; }, 3000); }
    static bool valueIs(wxTextCtrl* f, const wxString& v)
    {
        // v is captured by value because the lambda may run after the caller's argument has gone.
        return testsupport::pumpUntil([f, v] { return f->GetValue() == v; }, 3000);
    }

    guitest::Frame frame{wxS("timecode"), wxSize(300, 120)};
    std::vector<TextHeard> heard;
};

TEST_F(TimecodeCtrlTest, AnUntouchedControlReadsZeroInFourFields)
{
    wx::wxTimecodeCtrl* ctrl = make();
    // Four fields, one each for hours, minutes, seconds and frames, with ids 0 to 3 that match
    // their indexes.
    ASSERT_EQ(ctrl->GetFieldCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ctrl->GetFieldValue(i), wxS("00"));
        EXPECT_EQ(ctrl->GetField(i)->GetId(), int(i));
    }
    ASSERT_EQ(ctrl->GetSeparators().size(), 3u);
    EXPECT_EQ(ctrl->GetSeparators()[0]->GetLabel(), wxS(":"));
    EXPECT_EQ(ctrl->GetSeparators()[1]->GetLabel(), wxS(":"));
    // The separator before the frames is a dot, not a colon.
    EXPECT_EQ(ctrl->GetSeparators()[2]->GetLabel(), wxS("."));
    EXPECT_EQ(ctrl->GetTimecode().toFrameCount(), 0);
    EXPECT_EQ(ctrl->GetFieldValue(9), wxString()) << "a field past the last reads empty";
}

TEST_F(TimecodeCtrlTest, TypedDigitsFillTheFieldsPullValuesIntoRangeAndGiveTheTimecode)
{
    wx::wxTimecodeCtrl* ctrl = make();
    wxTextCtrl* hours = ctrl->GetField(0);
    hours->SetFocus();
    testsupport::pumpUntil([hours] { return wxWindow::FindFocus() == hours; }, 2000);
    // With the field's text selected, the first digit replaces "00".
    hours->SelectAll();
    type("12");
    EXPECT_TRUE(valueIs(ctrl->GetField(0), wxS("12")));
    ASSERT_TRUE(focusIs(ctrl->GetField(1))) << "a full field hands on to the next";
    // The next field arrives with all its text selected, ready to be typed over.
    EXPECT_EQ(ctrl->GetField(1)->GetStringSelection(), wxS("00"));

    type("75"); // minutes run to 59
    EXPECT_TRUE(valueIs(ctrl->GetField(1), wxS("59")));
    ASSERT_TRUE(focusIs(ctrl->GetField(2)));

    // The 3 and the 4 fill the field, and it hands on after the second digit.
    type("3x4"); // a letter is no digit and is refused
    EXPECT_TRUE(valueIs(ctrl->GetField(2), wxS("34")));
    ASSERT_TRUE(focusIs(ctrl->GetField(3)));

    type("45"); // frames run to 29
    EXPECT_TRUE(valueIs(ctrl->GetField(3), wxS("29")));

    // The argument is given to the timecode as its type, which getType reports.
    const ax::Timecode tc = ctrl->GetTimecode(1);
    EXPECT_EQ(tc.getHours(), 12);
    EXPECT_EQ(tc.getMinutes(), 59);
    EXPECT_EQ(tc.getSeconds(), 34);
    EXPECT_EQ(tc.getFrames(), 29);
    EXPECT_EQ(tc.getType(), 1);
    EXPECT_EQ(tc.toFrameCount(), ax::Timecode(12, 59, 34, 29, 1).toFrameCount());

    // Every change reached the parent under the control's id with the field's index.
    ASSERT_FALSE(heard.empty());
    for (const TextHeard& h : heard)
        EXPECT_EQ(h.id, 55);
    // The last event came from the frames field and carries that field's text.
    EXPECT_EQ(heard.back().field, 3);
    EXPECT_EQ(heard.back().text, ctrl->GetFieldValue(3));
}

TEST_F(TimecodeCtrlTest, ArrowKeysMoveBetweenFields)
{
    wx::wxTimecodeCtrl* ctrl = make();
    ctrl->SetHours(12);
    ctrl->SetMinutes(34);

    // With the caret at the start of minutes, Left crosses back into hours.
    caretAt(ctrl->GetField(1), 0);
    key(WXK_LEFT);
    ASSERT_TRUE(focusIs(ctrl->GetField(0)));
    EXPECT_EQ(ctrl->GetField(0)->GetInsertionPoint(), 2) << "the caret lands at the end";

    // The caret is at the end of hours, so Right crosses into minutes and lands at its start.
    key(WXK_RIGHT);
    ASSERT_TRUE(focusIs(ctrl->GetField(1)));
    EXPECT_EQ(ctrl->GetField(1)->GetInsertionPoint(), 0) << "the caret lands at the start";

    // Inside a field the arrows move the caret as usual.
    key(WXK_RIGHT);
    wxTextCtrl* minutes = ctrl->GetField(1);
    EXPECT_TRUE(testsupport::pumpUntil([minutes] { return minutes->GetInsertionPoint() == 1; }, 3000));
    EXPECT_EQ(wxWindow::FindFocus(), minutes);

    // Ctrl+Right moves to the next field wherever the caret is, and selects that field's text.
    key(WXK_RIGHT, wxMOD_CONTROL);
    ASSERT_TRUE(focusIs(ctrl->GetField(2)));
    EXPECT_EQ(ctrl->GetField(2)->GetStringSelection(), wxS("00"));

    key(WXK_LEFT, wxMOD_CONTROL);
    ASSERT_TRUE(focusIs(ctrl->GetField(1)));
    // Going back with Ctrl+Left selects the earlier field's text too.
    EXPECT_EQ(ctrl->GetField(1)->GetStringSelection(), wxS("34"));

    // The first field has nothing before it: the key is the field's own.
    caretAt(ctrl->GetField(0), 0);
    key(WXK_LEFT);
    EXPECT_EQ(wxWindow::FindFocus(), ctrl->GetField(0));
    EXPECT_EQ(ctrl->GetField(0)->GetInsertionPoint(), 0);
}

TEST_F(TimecodeCtrlTest, BackspaceAtTheStartOfAFieldDeletesTheLastDigitOfTheFieldBefore)
{
    wx::wxTimecodeCtrl* ctrl = make();
    ctrl->SetHours(12);
    ctrl->SetMinutes(34);
    caretAt(ctrl->GetField(1), 0);
    // Backspace at the start of minutes removes the 2 from "12" and moves the caret there, leaving
    // minutes as they were.
    key(WXK_BACK);
    EXPECT_TRUE(valueIs(ctrl->GetField(0), wxS("1")));
    EXPECT_EQ(ctrl->GetFieldValue(1), wxS("34"));
    ASSERT_EQ(wxWindow::FindFocus(), ctrl->GetField(0));
    EXPECT_EQ(ctrl->GetField(0)->GetInsertionPoint(), 1);
}

TEST_F(TimecodeCtrlTest, TheValidatorRefusesSignsAndPullsNumbersIntoItsRange)
{
    wx::wxTimecodeCtrl* ctrl = make();
    wxTextCtrl* minutes = ctrl->GetField(1);
    auto* validator = dynamic_cast<wx::wxTimecodeValidator*>(minutes->GetValidator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->GetMaximum(), 59);
    EXPECT_EQ(dynamic_cast<wx::wxTimecodeValidator*>(ctrl->GetField(0)->GetValidator())->GetMaximum(), 23);
    EXPECT_EQ(dynamic_cast<wx::wxTimecodeValidator*>(ctrl->GetField(3)->GetValidator())->GetMaximum(), 29);

    struct Case { const wchar_t* text; bool valid; const wchar_t* after; };
    // Signs, a decimal point and empty text fail and are left as they are. A number above the
    // maximum passes, but its text is rewritten to the maximum, so Validate both checks and
    // clamps.
    const Case cases[] = {{L"-5", false, L"-5"}, {L"+5", false, L"+5"}, {L"5.", false, L"5."},
                          {L"", false, L""},     {L"42", true, L"42"},  {L"75", true, L"59"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << wxString(c.text));
        // ChangeValue sets the text without sending a text event.
        minutes->ChangeValue(c.text);
        EXPECT_EQ(validator->Validate(minutes), c.valid);
        EXPECT_EQ(minutes->GetValue(), wxString(c.after));
    }
}

TEST_F(TimecodeCtrlTest, SettersWriteTwoDigitsWithoutATextEvent)
{
    wx::wxTimecodeCtrl* ctrl = make();
    // Events from building the control are dropped, so only the setters count.
    heard.clear();
    ctrl->SetMinutes(5);
    ctrl->SetHours(7);
    EXPECT_EQ(ctrl->GetFieldValue(1), wxS("05"));
    EXPECT_EQ(ctrl->GetFieldValue(0), wxS("07"));
    testsupport::pump(30);
    // Even after pumping, no text event arrived from the setters.
    EXPECT_TRUE(heard.empty());
    ctrl->SetFieldValue(2, wxString());
    // An empty field reads as 0.
    EXPECT_EQ(ctrl->GetSeconds(), 0);

    ctrl->SetTimecode(ax::Timecode(1, 2, 3, 4, 1));
    EXPECT_EQ(ctrl->GetFieldValue(0), wxS("01"));
    EXPECT_EQ(ctrl->GetFieldValue(3), wxS("04"));
    EXPECT_EQ(ctrl->GetTimecode(1).toString(), ax::Timecode(1, 2, 3, 4, 1).toString());

    // Without hours the first field is minutes. SetHours then has nothing to write, and GetHours
    // reads 0.
    auto* noHours = new wx::wxTimecodeCtrl(frame.panel(), wxID_ANY, true, wxPoint(10, 60));
    noHours->SetHours(7);
    noHours->SetMinutes(8);
    EXPECT_EQ(noHours->GetHours(), 0);
    EXPECT_EQ(noHours->GetFieldValue(0), wxS("08"));
    EXPECT_EQ(noHours->GetMinutes(), 8);
}

TEST_F(TimecodeCtrlTest, AControlWithTooFewFieldsReadsZeroForTheMissingOnes)
{
    make();
    const wxString defaults[2] = {wxS("00"), wxS("00")};
    const wxString separators[2] = {wxS(":"), wxString()};
    // Only two fields exist, the first for hours, so the minutes are there while seconds and
    // frames are not.
    auto* ctrl = new wx::wxTimecodeCtrl(frame.panel(), wxID_ANY, 2, defaults, separators, false, wxPoint(10, 60));
    ctrl->SetFrames(12);
    // Setting a missing field does nothing, and reading one gives 0.
    EXPECT_EQ(ctrl->GetFrames(), 0);
    EXPECT_EQ(ctrl->GetSeconds(), 0);
    ctrl->SetMinutes(9);
    EXPECT_EQ(ctrl->GetMinutes(), 9);
}

TEST_F(TimecodeCtrlTest, AGenericControlReportsWhichFieldChanged)
{
    make();
    const wxString defaults[3] = {wxS("aaa"), wxS("bb"), wxS("cccc")};
    const wxString separators[3] = {wxS("-"), wxS("/"), wxString()};
    // Three separators are given and the last is empty; the check at the end expects two separator
    // labels.
    auto* ctrl = new wx::wxGenericTextCtrl(frame.panel(), 77, 3, defaults, separators, wxPoint(10, 60));
    testsupport::pump(30);
    heard.clear();
    wxTextCtrl* third = ctrl->GetField(2);
    third->SetFocus();
    testsupport::pumpUntil([third] { return wxWindow::FindFocus() == third; }, 2000);
    third->SelectAll();
    type("xy");
    // Waits for the event that carries the whole typed "xy", since earlier events may carry only
    // part of it.
    ASSERT_TRUE(testsupport::pumpUntil([this] { return !heard.empty() && heard.back().text == wxS("xy"); }, 3000));
    EXPECT_EQ(heard.back().id, 77);
    EXPECT_EQ(heard.back().field, 2);
    EXPECT_EQ(heard.back().text, wxS("xy"));
    EXPECT_EQ(ctrl->GetSeparators().size(), 2u);
}

TEST_F(TimecodeCtrlTest, DisablingTurnsTheBackgroundToButtonFaceOnce)
{
    wx::wxTimecodeCtrl* ctrl = make();
    EXPECT_EQ(ctrl->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    // Enable(false) turns the background to the button face colour.
    EXPECT_TRUE(ctrl->Enable(false));
    EXPECT_FALSE(ctrl->IsEnabled());
    EXPECT_EQ(ctrl->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // A colour set while the control is disabled survives a second Enable(false), which still
    // returns true.
    ctrl->SetBackgroundColour(*wxRED);
    EXPECT_TRUE(ctrl->Enable(false));
    EXPECT_EQ(ctrl->GetBackgroundColour(), *wxRED) << "disabling again changes nothing";
    EXPECT_TRUE(ctrl->Enable(true));
    // Enabling brings back the window colour and replaces the custom red.
    EXPECT_EQ(ctrl->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

} // namespace

namespace {

TEST_F(TimecodeCtrlTest, TabLeavesTheControlForTheNextOneAndShiftTabComesBack)
{
    auto* before = new wxTextCtrl(frame.panel(), wxID_ANY, wxS("before"), wxPoint(10, 70), wxSize(80, -1));
    wx::wxTimecodeCtrl* ctrl = make();
    auto* after = new wxTextCtrl(frame.panel(), wxID_ANY, wxS("after"), wxPoint(150, 70), wxSize(80, -1));
    // The tab order becomes before, then the timecode control, then after.
    ctrl->MoveAfterInTabOrder(before);
    after->MoveAfterInTabOrder(ctrl);
    caretAt(ctrl->GetField(1), 0);
    // Tab from a middle field jumps out of the control, not to the next field.
    key(WXK_TAB);
    EXPECT_TRUE(focusIs(after)) << "Tab leaves the fields to the arrow keys";
    caretAt(ctrl->GetField(0), 0);
    // Shift+Tab from the first field goes back to the control before it.
    key(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(focusIs(before));
}

} // namespace
