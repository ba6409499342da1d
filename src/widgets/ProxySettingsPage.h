#pragma once
// The option page that edits the Internet proxy of the data sources: use proxy, host,
// port, hosts that bypass the proxy, and proxy authentication with user name and password.

#include "widgets/NotebookDialog.h"

#include "ax/ProxySettings.h"

#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace wx {

class wxProxySettingsPage : public wxNotebookDialogPage {
public:
    // The controls' ids are fixed: callers and tests find the controls by them.
    enum {
        ID_USE_PROXY = 5999,
        ID_USE_AUTH = 6000,
        ID_HOST = 6001,
        ID_PORT = 6002,
        ID_USERNAME = 6003,
        ID_PASSWORD = 6004,
        ID_EXCEPTIONS = 6005,
    };

    wxProxySettingsPage(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                        const wxString& name = wxS("wxProxySettingsPage"));
    ~wxProxySettingsPage() override;

    void SetProxySettings(const ax::ProxySettings& settings);
    // What the controls hold, marked as loaded.
    ax::ProxySettings GetProxySettings();

    // OK needs a host when the proxy is used, and a user name and a password when it also
    // authenticates.
    bool IsButtonEnabled(int buttonId) override;

private:
    void onUpdateProxyControl(wxUpdateUIEvent& event);
    void onUpdateAuthControl(wxUpdateUIEvent& event);

    wxCheckBox* m_useProxy = nullptr;
    wxCheckBox* m_useAuth = nullptr;
    wxTextCtrl* m_host = nullptr;
    wxSpinCtrl* m_port = nullptr;
    wxTextCtrl* m_userName = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxTextCtrl* m_exceptions = nullptr;
    ax::ProxySettings m_settings;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
