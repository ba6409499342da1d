/*
 * Builds the proxy page as a grid of check boxes, text fields and a port spin control.
 * SetProxySettings copies a record into the controls and keeps it. GetProxySettings writes the
 * controls back into that kept copy, so fields the page has no control for come back as they were
 * given. Update-UI handlers enable the host, port, exceptions and authentication check box only
 * while "Use proxy" is ticked, and enable the user name and password only while both boxes are
 * ticked. IsButtonEnabled lets the dialog's OK button depend on those fields.
 */
#include "widgets/ProxySettingsPage.h"

#include <wx/gbsizer.h>
#include <wx/stattext.h>

namespace wx {

wxBEGIN_EVENT_TABLE(wxProxySettingsPage, wxNotebookDialogPage)
    EVT_UPDATE_UI(wxProxySettingsPage::ID_USE_AUTH, wxProxySettingsPage::onUpdateProxyControl)
    EVT_UPDATE_UI(wxProxySettingsPage::ID_HOST, wxProxySettingsPage::onUpdateProxyControl)
    EVT_UPDATE_UI(wxProxySettingsPage::ID_PORT, wxProxySettingsPage::onUpdateProxyControl)
    EVT_UPDATE_UI(wxProxySettingsPage::ID_EXCEPTIONS, wxProxySettingsPage::onUpdateProxyControl)
    EVT_UPDATE_UI(wxProxySettingsPage::ID_USERNAME, wxProxySettingsPage::onUpdateAuthControl)
    EVT_UPDATE_UI(wxProxySettingsPage::ID_PASSWORD, wxProxySettingsPage::onUpdateAuthControl)
wxEND_EVENT_TABLE()

wxProxySettingsPage::wxProxySettingsPage(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style, const wxString& name)
    : wxNotebookDialogPage(parent, id, pos, size, style, name)
{
    m_useProxy = new wxCheckBox(this, ID_USE_PROXY, wxS("Use proxy"));
    m_useAuth = new wxCheckBox(this, ID_USE_AUTH, wxS("Use proxy authentication"));
    m_host = new wxTextCtrl(this, ID_HOST, wxEmptyString);
    // The port range is 0 to 65535 with 80 as the initial value.
    m_port = new wxSpinCtrl(this, ID_PORT, wxEmptyString, wxDefaultPosition, wxSize(60, -1), wxSP_ARROW_KEYS, 0,
                            65535, 80, wxS("wxSpinCtrl"));
    // 60 pixels hold five digits and the arrows of a native spin control on some systems
    // only; where the arrows are wider the control takes what five digits need.
    const int portWidth = m_port->GetSizeFromTextSize(m_port->GetTextExtent(wxS("65535")).x).x;
    // The port control is only ever widened beyond 60 pixels, never narrowed below it.
    if (portWidth > 60)
        m_port->SetMinSize(wxSize(portWidth, -1));
    m_userName = new wxTextCtrl(this, ID_USERNAME, wxEmptyString);
    m_password = new wxTextCtrl(this, ID_PASSWORD, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    m_exceptions = new wxTextCtrl(this, ID_EXCEPTIONS, wxEmptyString);
    // Room for a host name or an account without scrolling.
    for (wxTextCtrl* field : {m_host, m_userName, m_password})
        field->SetMinSize(wxSize(200, -1));

    auto label = [this](const wxString& text) { return new wxStaticText(this, wxID_ANY, text); };
    const int rightCentred = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
    const int fieldCentred = wxEXPAND | wxALIGN_CENTER_VERTICAL;

    // Rows run top to bottom in a four-column grid: 0 is the heading, 1 "Use proxy", 2 host and
    // port, 3 and 4 exceptions with their example, 5 the authentication box, 6 and 7 user name and
    // password.
    auto* grid = new wxGridBagSizer(4, 4);
    grid->Add(new wxStaticText(this, wxID_ANY, wxS("Configure proxy access to the Internet"), wxDefaultPosition,
                               wxDefaultSize, wxALIGN_CENTRE_VERTICAL),
              wxGBPosition(0, 0), wxGBSpan(1, 4), wxEXPAND);
    grid->Add(m_useProxy, wxGBPosition(1, 0), wxGBSpan(1, 4));
    grid->Add(label(wxS("Host:")), wxGBPosition(2, 0), wxDefaultSpan, rightCentred);
    grid->Add(m_host, wxGBPosition(2, 1), wxDefaultSpan, fieldCentred);
    grid->Add(label(wxS("Port:")), wxGBPosition(2, 2), wxDefaultSpan, rightCentred);
    // The port keeps its own width instead of expanding.
    grid->Add(m_port, wxGBPosition(2, 3), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    grid->Add(label(wxS("No Proxy For:")), wxGBPosition(3, 0), wxDefaultSpan, rightCentred);
    grid->Add(m_exceptions, wxGBPosition(3, 1), wxGBSpan(1, 3), fieldCentred);
    grid->Add(label(wxS("Example: intranet.example.com, 192.168.10.5")), wxGBPosition(4, 1), wxGBSpan(1, 3),
              fieldCentred);
    grid->Add(m_useAuth, wxGBPosition(5, 0), wxGBSpan(1, 4));
    grid->Add(label(wxS("Username:")), wxGBPosition(6, 0), wxDefaultSpan, rightCentred);
    grid->Add(m_userName, wxGBPosition(6, 1), wxDefaultSpan, fieldCentred);
    grid->Add(label(wxS("Password:")), wxGBPosition(7, 0), wxDefaultSpan, rightCentred);
    grid->Add(m_password, wxGBPosition(7, 1), wxDefaultSpan, fieldCentred);
    // Only column 1 grows, so the host, exception and account fields take any extra width.
    grid->AddGrowableCol(1);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
}

wxProxySettingsPage::~wxProxySettingsPage() = default;

void wxProxySettingsPage::SetProxySettings(const ax::ProxySettings& settings)
{
    // The kept copy supplies the fields that GetProxySettings does not read from a control.
    m_settings = settings;
    m_exceptions->SetValue(settings.exceptions);
    m_host->SetValue(settings.host);
    m_userName->SetValue(settings.userName);
    m_password->SetValue(settings.password);
    m_port->SetValue(static_cast<int>(settings.port));
    m_useAuth->SetValue(settings.useAuthentication);
    m_useProxy->SetValue(settings.useProxy);
}

ax::ProxySettings wxProxySettingsPage::GetProxySettings()
{
    // The spin control's range keeps the returned port within 0..65535.
    m_settings.port = m_port->GetValue();
    m_settings.exceptions = m_exceptions->GetValue().ToStdWstring();
    m_settings.host = m_host->GetValue().ToStdWstring();
    m_settings.userName = m_userName->GetValue().ToStdWstring();
    m_settings.password = m_password->GetValue().ToStdWstring();
    m_settings.useAuthentication = m_useAuth->GetValue();
    m_settings.useProxy = m_useProxy->GetValue();
    m_settings.loaded = true;
    return m_settings;
}

bool wxProxySettingsPage::IsButtonEnabled(int buttonId)
{
    // Only OK is gated, and only while "Use proxy" is ticked. For example, with proxy and
    // authentication on, host "proxy", user "u" and an empty password, this returns false.
    // Whitespace counts as text.
    if (buttonId != wxID_OK || !m_useProxy->GetValue())
        return true;
    if (m_host->IsEmpty())
        return false;
    if (m_useAuth->GetValue() && (m_userName->IsEmpty() || m_password->IsEmpty()))
        return false;
    return true;
}

void wxProxySettingsPage::onUpdateProxyControl(wxUpdateUIEvent& event)
{
    event.Enable(m_useProxy->GetValue());
}

void wxProxySettingsPage::onUpdateAuthControl(wxUpdateUIEvent& event)
{
    event.Enable(m_useProxy->GetValue() && m_useAuth->GetValue());
}

} // namespace wx
