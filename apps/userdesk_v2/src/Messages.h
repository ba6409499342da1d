#pragma once
// Every message box of the program goes through showMessage, so that one place decides
// how a message reaches the person (a modal box) or a test (a recorder that answers).

#include <wx/string.h>

#include <functional>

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

} // namespace userdesk
