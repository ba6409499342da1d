/*
 * Tests a key handler pushed onto a text field, which turns each key down into a hot-key name such
 * as "Ctrl+Shift+F5", or into empty text for keys that have no name. The fixture stacks three
 * fields in a frame and pushes a handler built with true onto the middle one. It also counts the
 * text events that reach the field, so each test can tell whether a change was announced. SetUp
 * must push the handler before keyDown is used, because keyDown sends to whatever handler is on
 * top of the field's stack.
 */
#include "DialogTestFixture.h"

#include "support/WxTestSupport.h"
#include "widgets/HotKeySeqEvtHandler.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

// A frame with three single-line fields; the middle one is the hot-key field.
class HotKeyTest : public widgettest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, wxS("hot keys"));
        auto* panel = new wxPanel(frame);
        before = new wxTextCtrl(panel, wxID_ANY);
        field = new wxTextCtrl(panel, wxID_ANY);
        after = new wxTextCtrl(panel, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(before, 0, wxEXPAND | wxALL, 4);
        sizer->Add(field, 0, wxEXPAND | wxALL, 4);
        sizer->Add(after, 0, wxEXPAND | wxALL, 4);
        panel->SetSizer(sizer);
        // With true the handler sends one text event per change, which the case loop below counts.
        // WithoutNotifyTheFieldChangesSilently swaps in the false variant.
        handler = new wx::wxHotKeySeqEvtHandler(true);
        field->PushEventHandler(handler);
        // Bound on the field itself, which sits below the pushed handler, so this counts only text
        // events that get past or come from the handler.
        field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ++textEvents; });
        frame->Show();
        // Waits for the frame to be realised on screen, since the focus test needs real focus
        // changes.
        testsupport::pumpUntil([this] { return frame->IsShownOnScreen(); });
    }

    void TearDown() override
    {
        // Pops and deletes whichever handler is on top before the frame goes, because wxWidgets
        // expects pushed handlers to be removed before their window is destroyed.
        field->PopEventHandler(true);
        frame->Destroy();
        DialogTest::TearDown();
    }

    // A key down as the toolkit delivers it to the field.
    bool keyDown(int code, int modifiers)
    {
        // The event is built by hand and goes only through the field's handler chain, not the
        // platform. The return value says whether any handler processed it. For example, modifiers
        // wxMOD_CONTROL|wxMOD_SHIFT sets both Ctrl and Shift.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetAltDown(modifiers & wxMOD_ALT);
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        event.SetEventObject(field);
        event.SetId(field->GetId());
        // GetEventHandler returns the top of the stack, the pushed hot-key handler.
        return field->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    wxTextCtrl* before = nullptr;
    wxTextCtrl* field = nullptr;
    wxTextCtrl* after = nullptr;
    wx::wxHotKeySeqEvtHandler* handler = nullptr;
    int textEvents = 0;
};

TEST_F(HotKeyTest, KeyPressesBecomeTheirHotKeyTexts)
{
    const int ctrl = wxMOD_CONTROL, alt = wxMOD_ALT, shift = wxMOD_SHIFT;
    struct Case {
        int modifiers;
        int code;
        const wchar_t* text;
    };
    // An empty text means the key has no name: plain letters, F13, lone modifier keys and
    // WXK_NONE. Modifiers always appear in the order Alt, Ctrl, Shift, as in Alt+Ctrl+Shift+F12.
    const Case cases[] = {
        {ctrl | shift, WXK_F5, L"Ctrl+Shift+F5"},
        {alt | shift, WXK_HOME, L"Alt+Shift+Home"},
        {alt | ctrl | shift, WXK_F12, L"Alt+Ctrl+Shift+F12"},
        {0, 'A', L""},
        {0, WXK_F7, L"F7"},
        {0, WXK_F1, L"F1"},
        {0, WXK_F13, L""},
        {0, WXK_NUMPAD3, L"KP_3"},
        {shift, WXK_NUMPAD0, L"Shift+KP_0"},
        {0, WXK_SPECIAL1, L"SPECIAL1"},
        {0, WXK_SPECIAL20, L"SPECIAL20"},
        {ctrl, WXK_CONTROL, L""},
        {shift, WXK_SHIFT, L""},
        {alt, WXK_ALT, L""},
        {ctrl, 'A', L"Ctrl+A"},
        {ctrl, '5', L"Ctrl+5"},
        // The first name of a code wins.
        {ctrl, WXK_PAGEUP, L"Ctrl+PgUp"},
        {ctrl, WXK_PAGEDOWN, L"Ctrl+PgDn"},
        {ctrl, WXK_DELETE, L"Ctrl+Del"},
        {shift, WXK_INSERT, L"Shift+Ins"},
        {ctrl, WXK_RETURN, L"Ctrl+Enter"},
        {alt, WXK_ESCAPE, L"Alt+Esc"},
        {ctrl, WXK_NUMPAD_PAGEUP, L"Ctrl+KP_PRIOR"},
        {ctrl, WXK_NUMPAD_PAGEDOWN, L"Ctrl+KP_NEXT"},
        {ctrl, WXK_NUMPAD_ENTER, L"Ctrl+KP_ENTER"},
        {ctrl, WXK_SPACE, L"Ctrl+Space"},
        {ctrl, WXK_BACK, L"Ctrl+Back"},
        {ctrl, WXK_NUMLOCK, L"Ctrl+NUM_LOCK"},
        {ctrl, WXK_WINDOWS_MENU, L"Ctrl+WINDOWS_MENU"},
        // The key-pad multiply key has no name of its own: its code is the character.
        {ctrl, WXK_MULTIPLY, L"Ctrl+\u014E"},
        // A key the toolkit gives no code names nothing.
        {ctrl, WXK_NONE, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modifiers " << c.modifiers << " code " << c.code);
        // ChangeValue sends no text event and DiscardEdits clears the modified flag. That way the
        // checks see only the key's effect: the old text is replaced even by an empty name, the
        // field is marked modified, and exactly one text event arrives.
        field->ChangeValue(wxS("previous"));
        field->DiscardEdits();
        const int eventsBefore = textEvents;
        // The handler consumes every key in the table, including those that give no name.
        EXPECT_TRUE(keyDown(c.code, c.modifiers));
        EXPECT_EQ(field->GetValue(), wxString(c.text));
        EXPECT_TRUE(field->IsModified());
        EXPECT_EQ(textEvents, eventsBefore + 1);
    }
}

TEST_F(HotKeyTest, TypedKeysNeverReachTheField)
{
    // Goes through the typing helper instead of keyDown. A plain 'q' clears the field rather than
    // inserting a letter, and Ctrl with lowercase 'k' shows as Ctrl+K.
    widgettest::pressKey(field, WXK_F5, wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(field->GetValue(), wxS("Ctrl+Shift+F5"));
    widgettest::pressKey(field, 'q');
    EXPECT_EQ(field->GetValue(), wxString());
    widgettest::pressKey(field, WXK_HOME, wxMOD_ALT | wxMOD_SHIFT);
    EXPECT_EQ(field->GetValue(), wxS("Alt+Shift+Home"));
    widgettest::pressKey(field, 'k', wxMOD_CONTROL);
    EXPECT_EQ(field->GetValue(), wxS("Ctrl+K"));
    widgettest::screenshot(frame, "hotkey_field");
}

TEST_F(HotKeyTest, TabMovesTheFocusAndLeavesTheText)
{
    field->ChangeValue(wxS("Ctrl+F2"));
    field->SetFocus();
    ASSERT_TRUE(testsupport::pumpUntil([this] { return wxWindow::FindFocus() == field; }));
    // Tab and Shift+Tab still count as processed, yet they move the focus instead of becoming a
    // name.
    EXPECT_TRUE(keyDown(WXK_TAB, wxMOD_SHIFT));
    EXPECT_TRUE(testsupport::pumpUntil([this] { return wxWindow::FindFocus() == before; }));
    EXPECT_EQ(field->GetValue(), wxS("Ctrl+F2"));

    field->SetFocus();
    ASSERT_TRUE(testsupport::pumpUntil([this] { return wxWindow::FindFocus() == field; }));
    EXPECT_TRUE(keyDown(WXK_TAB, 0));
    EXPECT_TRUE(testsupport::pumpUntil([this] { return wxWindow::FindFocus() == after; }));
    EXPECT_EQ(field->GetValue(), wxS("Ctrl+F2"));
}

TEST_F(HotKeyTest, WithoutNotifyTheFieldChangesSilently)
{
    // Deletes the fixture's handler and pushes one built with false; TearDown later pops this one
    // instead.
    field->PopEventHandler(true);
    field->PushEventHandler(new wx::wxHotKeySeqEvtHandler(false));
    EXPECT_TRUE(keyDown(WXK_F9, wxMOD_CONTROL));
    EXPECT_EQ(field->GetValue(), wxS("Ctrl+F9"));
    EXPECT_TRUE(field->IsModified());
    EXPECT_EQ(textEvents, 0);
}

TEST_F(HotKeyTest, OtherEventsGoOnToTheField)
{
    // A text event sent through the chain reaches the bound counter, so the handler passes non-key
    // events on to the field.
    wxCommandEvent text(wxEVT_TEXT, field->GetId());
    text.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(text);
    EXPECT_EQ(textEvents, 1);

    int keyUps = 0;
    field->Bind(wxEVT_KEY_UP, [&keyUps](wxKeyEvent&) { ++keyUps; });
    // Key-up events also pass through; only key downs are turned into names.
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = WXK_F3;
    up.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(keyUps, 1);
}

} // namespace
