#pragma once
// Every message box of the program goes through showMessage, and the dialogs of the edit
// pages through showDialog, so that one place decides how a question reaches the person
// (a modal window) or a test (a recorder that answers, or a driver of the dialog).

#include <wx/string.h>

#include <functional>

class wxDialog;
class wxWindow;

namespace userdesk {

extern const wxString kCaption; // "Lumivo"

// Returns wxOK, wxYES, wxNO or wxCANCEL as wxMessageBox does.
using MessagePresenter = std::function<int(wxWindow* parent, const wxString& text, const wxString& caption, long style)>;

int showMessage(wxWindow* parent, const wxString& text, const wxString& caption, long style);
// An error: OK button and the error icon, caption "Lumivo".
void showError(wxWindow* parent, const wxString& text);
// Replaces the presenter (an empty one restores the modal box); returns the previous one.
MessagePresenter setMessagePresenter(MessagePresenter presenter);

// Shows a dialog of the program modally and returns its return code (the id of the
// button that ended it).
using DialogPresenter = std::function<int(wxDialog& dialog)>;
int showDialog(wxDialog& dialog);
// Replaces the presenter (an empty one restores ShowModal); returns the previous one.
DialogPresenter setDialogPresenter(DialogPresenter presenter);

} // namespace userdesk
