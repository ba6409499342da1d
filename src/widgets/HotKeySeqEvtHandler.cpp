/*
 * Names key combinations and takes over key presses for a text field. ProcessEvent catches each
 * key-down event, collects the held modifiers and passes them with the key code to HotKeyText.
 * HotKeyText builds the name from modifier prefixes and a key part. That name replaces the field's
 * whole text, while every other event type goes to the base handler unchanged.
 */
#include "widgets/HotKeySeqEvtHandler.h"

#include <wx/intl.h>
#include <wx/textctrl.h>

namespace wx {

namespace {

struct KeyName {
    int code;
    const wxChar* name;
};

// Searched from the top, first match wins: the second name of a code is never produced.
// Templates store these texts, so they stay as they are even where they read oddly.
const KeyName keyNames[] = {
    {WXK_DELETE, wxS("Del")},
    {WXK_DELETE, wxS("Delete")},
    {WXK_BACK, wxS("Back")},
    {WXK_INSERT, wxS("Ins")},
    {WXK_INSERT, wxS("Insert")},
    {WXK_RETURN, wxS("Enter")},
    {WXK_RETURN, wxS("Return")},
    {WXK_PAGEUP, wxS("PgUp")},
    {WXK_PAGEDOWN, wxS("PgDn")},
    {WXK_LEFT, wxS("Left")},
    {WXK_RIGHT, wxS("Right")},
    {WXK_UP, wxS("Up")},
    {WXK_DOWN, wxS("Down")},
    {WXK_HOME, wxS("Home")},
    {WXK_END, wxS("End")},
    {WXK_SPACE, wxS("Space")},
    {WXK_TAB, wxS("Tab")},
    {WXK_ESCAPE, wxS("Esc")},
    {WXK_ESCAPE, wxS("Escape")},
    {WXK_CANCEL, wxS("Cancel")},
    {WXK_CLEAR, wxS("Clear")},
    {WXK_MENU, wxS("Menu")},
    {WXK_PAUSE, wxS("Pause")},
    {WXK_CAPITAL, wxS("Capital")},
    {WXK_SELECT, wxS("Select")},
    {WXK_PRINT, wxS("Print")},
    {WXK_EXECUTE, wxS("Execute")},
    {WXK_SNAPSHOT, wxS("Snapshot")},
    {WXK_HELP, wxS("Help")},
    {WXK_ADD, wxS("ADD")},
    {WXK_SEPARATOR, wxS("SEPARATOR")},
    {WXK_SUBTRACT, wxS("SUBTRACT")},
    {WXK_DECIMAL, wxS("DECIMAL")},
    {WXK_DIVIDE, wxS("DIVIDE")},
    {WXK_NUMLOCK, wxS("NUM_LOCK")},
    {WXK_SCROLL, wxS("SCROLL_LOCK")},
    {WXK_PAGEUP, wxS("PAGEUP")},
    {WXK_PAGEDOWN, wxS("PAGEDOWN")},
    {WXK_NUMPAD_SPACE, wxS("KP_SPACE")},
    {WXK_NUMPAD_TAB, wxS("KP_TAB")},
    {WXK_NUMPAD_ENTER, wxS("KP_ENTER")},
    {WXK_NUMPAD_HOME, wxS("KP_HOME")},
    {WXK_NUMPAD_LEFT, wxS("KP_LEFT")},
    {WXK_NUMPAD_UP, wxS("KP_UP")},
    {WXK_NUMPAD_RIGHT, wxS("KP_RIGHT")},
    {WXK_NUMPAD_DOWN, wxS("KP_DOWN")},
    {WXK_NUMPAD_PAGEUP, wxS("KP_PRIOR")},
    {WXK_NUMPAD_PAGEUP, wxS("KP_PAGEUP")},
    {WXK_NUMPAD_PAGEDOWN, wxS("KP_NEXT")},
    {WXK_NUMPAD_PAGEDOWN, wxS("KP_PAGEDOWN")},
    {WXK_NUMPAD_END, wxS("KP_END")},
    {WXK_NUMPAD_BEGIN, wxS("KP_BEGIN")},
    {WXK_NUMPAD_INSERT, wxS("KP_INSERT")},
    {WXK_NUMPAD_DELETE, wxS("KP_DELETE")},
    {WXK_NUMPAD_EQUAL, wxS("KP_EQUAL")},
    {WXK_NUMPAD_MULTIPLY, wxS("KP_MULTIPLY")},
    {WXK_NUMPAD_ADD, wxS("KP_ADD")},
    {WXK_NUMPAD_SEPARATOR, wxS("KP_SEPARATOR")},
    {WXK_NUMPAD_SUBTRACT, wxS("KP_SUBTRACT")},
    {WXK_NUMPAD_DECIMAL, wxS("KP_DECIMAL")},
    {WXK_NUMPAD_DIVIDE, wxS("KP_DIVIDE")},
    {WXK_WINDOWS_LEFT, wxS("WINDOWS_LEFT")},
    {WXK_WINDOWS_RIGHT, wxS("WINDOWS_RIGHT")},
    {WXK_WINDOWS_MENU, wxS("WINDOWS_MENU")},
    // The command key code of other platforms, which this one never sends.
    {WXK_WINDOWS_MENU + 1, wxS("COMMAND")},
};

// Function, keypad-digit and special keys are named by their offset within a contiguous code
// range, so they need no table rows.
bool isFunctionKey(int key) { return key >= WXK_F1 && key <= WXK_F12; }
bool isKeypadDigit(int key) { return key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9; }
bool isSpecialKey(int key) { return key >= WXK_SPECIAL1 && key <= WXK_SPECIAL20; }

} // namespace

wxString wxHotKeySeqEvtHandler::HotKeyText(int modifiers, int keyCode)
{
    wxString text;
    if (modifiers & wxMOD_ALT)
        text += wxS("Alt+");
    if (modifiers & wxMOD_CONTROL)
        text += wxS("Ctrl+");
    if (modifiers & wxMOD_SHIFT)
        text += wxS("Shift+");

    if (isFunctionKey(keyCode)) {
        // Function and special keys count from 1, so WXK_F1 + 4 gives F5. Keypad digits count from
        // 0, so WXK_NUMPAD0 + 3 gives KP_3.
        text << wxS("F") << (keyCode - WXK_F1 + 1);
    } else if (isKeypadDigit(keyCode)) {
        text << wxS("KP_") << (keyCode - WXK_NUMPAD0);
    } else if (isSpecialKey(keyCode)) {
        text << wxS("SPECIAL") << (keyCode - WXK_SPECIAL1 + 1);
    } else {
        for (const KeyName& row : keyNames) {
            if (row.code == keyCode) {
                // Table names go through the current locale's catalogue when a locale exists, so
                // the shown name may be a translation.
                wxLocale* locale = wxGetLocale();
                text += locale ? wxString(locale->GetString(row.name)) : wxString(row.name);
                return text;
            }
        }
        // Letters, digits and punctuation are their own name (Ctrl with A gives Ctrl+A).
        text += wxUniChar(static_cast<wxUint32>(keyCode));
    }
    return text;
}

bool wxHotKeySeqEvtHandler::ProcessEvent(wxEvent& event)
{
    if (event.GetEventType() != wxEVT_KEY_DOWN)
        return wxEvtHandler::ProcessEvent(event);

    auto& key = static_cast<wxKeyEvent&>(event);
    auto* field = dynamic_cast<wxTextCtrl*>(key.GetEventObject());
    const int code = key.GetKeyCode();
    int modifiers = 0;
    if (key.AltDown())
        modifiers |= wxMOD_ALT;
    if (key.ControlDown())
        modifiers |= wxMOD_CONTROL;
    if (key.ShiftDown())
        modifiers |= wxMOD_SHIFT;

    // Tab still moves focus, forward or backward with Shift, so the field can be left by keyboard.
    // It is consumed either way and never becomes a hot key.
    if (code == WXK_TAB) {
        if (field)
            field->Navigate(key.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return true;
    }

    wxString text;
    const bool modifierItself = code == WXK_SHIFT || code == WXK_ALT || code == WXK_CONTROL;
    // A key the toolkit has no code for (a letter of a non-Latin layout) names nothing: its
    // code would put a NUL into the text.
    if (code != WXK_NONE) {
        // A name needs a modifier with a non-modifier key, or a function, keypad-digit or special
        // key on its own. Ctrl with Shift and F5 gives "Ctrl+Shift+F5", and Shift with A gives
        // "Shift+A". A plain letter, Backspace or a lone Ctrl leaves the text empty, which clears
        // the field.
        if (modifiers != 0 && !modifierItself)
            text = HotKeyText(modifiers, code);
        else if (isFunctionKey(code) || isKeypadDigit(code) || isSpecialKey(code))
            text = HotKeyText(modifiers, code);
    }

    if (field) {
        // ChangeValue sends no text event, so one is sent explicitly only when notify was
        // requested. MarkDirty still flags the field as modified by the user.
        field->ChangeValue(text);
        field->MarkDirty();
        if (m_notify)
            field->SendTextUpdatedEvent();
    }
    // Returning true for every key press, even when the sender is not a text field, keeps the key
    // from reaching the control.
    return true;
}

} // namespace wx
