#pragma once
// Turns a single-line text control into a hot-key field: pushed onto the control's handler
// chain, it takes every key press and replaces the text with the name of the pressed
// combination, such as Ctrl+Shift+F5, so no key ever types into the field.

#include <wx/event.h>

namespace wx {

class wxHotKeySeqEvtHandler : public wxEvtHandler {
public:
    // With notify, every change of the field is announced with a text-updated event.
    explicit wxHotKeySeqEvtHandler(bool notify = true) : m_notify(notify) {}

    bool ProcessEvent(wxEvent& event) override;

    // The text of a key with the modifiers held (wxMOD_ALT, wxMOD_CONTROL, wxMOD_SHIFT), in
    // the order Alt, Ctrl, Shift.
    static wxString HotKeyText(int modifiers, int keyCode);

private:
    bool m_notify;
};

} // namespace wx
