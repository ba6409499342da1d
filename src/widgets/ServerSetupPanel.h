#pragma once
// The four settings of a configuration server reached over FTP: address, account,
// password and port. The panel comes from the XRC resource "ID_SETUP_SERVER_PANEL", which
// the application loads. The password is never logged.

#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace wx {

class wxServerSetupPanel : public wxPanel {
public:
    wxServerSetupPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                       const wxString& name = wxS("wxServerSetupPanel"));
    ~wxServerSetupPanel() override;

    // No checks: an empty address or account comes back as it is.
    wxString GetAddress() const;
    void SetAddress(const wxString& text);
    wxString GetFtpAccount() const;
    void SetFtpAccount(const wxString& text);
    wxString GetFtpPassword() const;
    void SetFtpPassword(const wxString& text);
    int GetFtpPort() const;
    void SetFtpPort(int port);

private:
    wxPanel* m_panel = nullptr;
    wxTextCtrl* m_address = nullptr;
    wxTextCtrl* m_account = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxSpinCtrl* m_port = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
