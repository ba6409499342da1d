#pragma once
// Drives the program's modal dialogs from inside their own modal loop, as a person would:
// the test's actions run once the dialog is up, and end it through its buttons. A dialog
// the actions leave open is ended after a bound with wxID_ABORT, so no test hangs.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>

namespace udgui {

// The event a click on the button sends.
inline void clickButton(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

inline int runModal(wxDialog& dialog, const std::function<void(wxDialog&)>& act)
{
    dialog.CallAfter([&dialog, act] { act(dialog); });
    wxTimer bound;
    bound.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
        if (dialog.IsModal())
            dialog.EndModal(wxID_ABORT);
    });
    bound.StartOnce(5000);
    return dialog.ShowModal();
}

} // namespace udgui
