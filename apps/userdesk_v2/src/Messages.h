#pragma once
// Every message box of the program goes through showMessage, so that one place decides
// how a message reaches the person (a modal box) or a test (a recorder that answers).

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

// The program's own modal dialogs are shown through showModal, so that a test can drive
// them in place of a person. The runner returns the dialog's end code as ShowModal does.
using ModalRunner = std::function<int(wxDialog& dialog)>;

int showModal(wxDialog& dialog);
// Replaces the runner (an empty one restores ShowModal); returns the previous one.
ModalRunner setModalRunner(ModalRunner runner);

} // namespace userdesk
