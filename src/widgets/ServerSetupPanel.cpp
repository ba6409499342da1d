/*
 * Wraps the XRC panel "ID_SETUP_SERVER_PANEL" and looks up its address, account, password and port
 * controls by name. Each accessor copes with a control that was not found: getters return an empty
 * string or 0, and setters do nothing.
 */
#include "widgets/ServerSetupPanel.h"

#include "widgets/XrcPanel.h"

#include <wx/sizer.h>

namespace wx {

wxBEGIN_EVENT_TABLE(wxServerSetupPanel, wxPanel)
wxEND_EVENT_TABLE()

wxServerSetupPanel::wxServerSetupPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    m_panel = loadXrcPanel(this, "ID_SETUP_SERVER_PANEL");
    m_address = findXrcControl<wxTextCtrl>(m_panel, "ID_ADDRESS");
    m_account = findXrcControl<wxTextCtrl>(m_panel, "ID_FTP_ACCOUNT");
    m_password = findXrcControl<wxTextCtrl>(m_panel, "ID_FTP_PASSWORD");
    m_port = findXrcControl<wxSpinCtrl>(m_panel, "ID_FTP_PORT");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The panel is added to the sizer only when it was loaded.
    if (m_panel)
        sizer->Add(m_panel, 1, wxEXPAND, 0);
    SetSizer(sizer);
    // The loaded panel's size becomes this panel's minimum.
    sizer->SetSizeHints(this);
}

wxServerSetupPanel::~wxServerSetupPanel() = default;

namespace {
wxString textOf(const wxTextCtrl* field)
{
    // A missing control reads as an empty string.
    return field ? field->GetValue() : wxString();
}
void setText(wxTextCtrl* field, const wxString& text)
{
    if (field)
        field->SetValue(text);
}
} // namespace

wxString wxServerSetupPanel::GetAddress() const { return textOf(m_address); }
void wxServerSetupPanel::SetAddress(const wxString& text) { setText(m_address, text); }
wxString wxServerSetupPanel::GetFtpAccount() const { return textOf(m_account); }
void wxServerSetupPanel::SetFtpAccount(const wxString& text) { setText(m_account, text); }
wxString wxServerSetupPanel::GetFtpPassword() const { return textOf(m_password); }
void wxServerSetupPanel::SetFtpPassword(const wxString& text) { setText(m_password, text); }

int wxServerSetupPanel::GetFtpPort() const
{
    // Without a port control the port reads as 0.
    return m_port ? m_port->GetValue() : 0;
}

void wxServerSetupPanel::SetFtpPort(int port)
{
    if (m_port)
        m_port->SetValue(port);
}

} // namespace wx
