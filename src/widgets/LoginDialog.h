#pragma once
// Asks for a user name and a password. The content is the XRC panel "ID_LOGINPANEL"
// (picture, the two fields, OK and Cancel), which the application loads; checking what
// was typed is the caller's business. The password is never logged.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

namespace wx {

class wxLoginDialog : public wxDialog {
public:
    wxLoginDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxS("Login"),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxS("wxLoginDialog"));

    wxString GetUsername() const;
    wxString GetPassword() const;
    void SetUsername(const wxString& text);

    wxTextCtrl* GetUsernameCtrl() const { return m_username; }
    wxTextCtrl* GetPasswordCtrl() const { return m_password; }

private:
    wxPanel* m_panel = nullptr;
    wxTextCtrl* m_username = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;
};

} // namespace wx
