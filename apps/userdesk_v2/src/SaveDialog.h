#pragma once
// The question asked when the program is closed with unsaved changes, and the one place
// that decides whether it reaches the person (a modal dialog) or a test (a presenter that
// answers).

#include <wx/dialog.h>


namespace wx {

// Any button ends the dialog with its own id as the modal result: the frame saves on
// wxID_YES, closes without saving on wxID_NO and stays open on anything else.
class wxSaveDialog : public wxDialog {
public:
    wxSaveDialog(wxWindow* parent, const wxString& title, const wxString& name);

private:
    void onButton(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx

namespace userdesk {

// Builds the dialog as the frame shows it (title "Lumivo", name "wxSaveDialog"), shows it
// through showModal (so a test's modal runner answers it) and returns the id of the button
// pressed.
int askToSave(wxWindow* parent);

} // namespace userdesk
