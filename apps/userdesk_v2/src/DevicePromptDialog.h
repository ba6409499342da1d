#pragma once
// Asks which device's accounts are to be edited (its IPv4 address) and for the login the
// device accepts. Only the address is checked here; the login is for the device to judge.

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

namespace wx {

class wxDevicePromptDialog : public wxDialog {
public:
    wxDevicePromptDialog(wxWindow* parent, const wxString& title, const wxString& name);

    wxString GetAddress() const;
    wxString GetUsername() const;
    wxString GetPassword() const;

    // Four decimal numbers of 0 to 255 separated by dots; blanks around a number and empty
    // pieces ("1..2") are passed over.
    static bool IsValidAddress(const wxString& text);
    // A valid address in plain dotted form ("010 . 1..2.3" gives "10.1.2.3"); "" otherwise.
    static wxString NormalizeAddress(const wxString& text);

    void onOK(wxCommandEvent& event);

    wxTextCtrl* GetAddressCtrl() const { return m_address; }
    wxTextCtrl* GetUsernameCtrl() const { return m_username; }
    wxTextCtrl* GetPasswordCtrl() const { return m_password; }
    wxButton* GetOkButton() const { return m_ok; }
    wxButton* GetCancelButton() const { return m_cancel; }

private:
    wxTextCtrl* m_address = nullptr;
    wxTextCtrl* m_username = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
