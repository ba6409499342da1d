/*
 * Builds a login dialog from the XRC panel, replaces its picture when the image file loads, and
 * reads and writes the two text fields through accessors that return empty or do nothing when the
 * panel lacks the control.
 */
#include "widgets/LoginDialog.h"

#include "widgets/XrcPanel.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

namespace wx {

wxLoginDialog::wxLoginDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    m_panel = loadXrcPanel(this, "ID_LOGINPANEL");
    if (auto* image = findXrcControl<wxStaticBitmap>(m_panel, "ID_LOGIN_IMAGE")) {
        // Resolved against the working folder, which the programs set to their own.
        const wxString file = wxS("rc/keys.png");
        if (wxFileExists(file)) {
            // wxLogNull silences wxWidgets logging for this scope, so an unreadable or corrupt PNG
            // raises no error message and IsOk alone decides whether the panel's own bitmap is
            // replaced.
            wxLogNull quiet;
            wxBitmap picture(file, wxBITMAP_TYPE_PNG);
            if (picture.IsOk())
                image->SetBitmap(picture);
        }
    }
    m_username = findXrcControl<wxTextCtrl>(m_panel, "ID_USERNAME");
    m_password = findXrcControl<wxTextCtrl>(m_panel, "ID_PASSWORD");
    m_ok = findXrcControl<wxButton>(m_panel, "wxID_OK");
    m_cancel = findXrcControl<wxButton>(m_panel, "wxID_CANCEL");
    // Making OK the default button lets the Enter key activate it.
    if (m_ok)
        m_ok->SetDefault();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_panel)
        sizer->Add(m_panel, 1, wxEXPAND, 0);
    SetSizer(sizer);
    // SetSizeHints resizes the dialog to fit the panel and makes that its minimum size; without a
    // panel the sizer is empty.
    sizer->SetSizeHints(this);
    Centre(wxBOTH);
}

wxString wxLoginDialog::GetUsername() const
{
    return m_username ? m_username->GetValue() : wxString();
}

wxString wxLoginDialog::GetPassword() const
{
    return m_password ? m_password->GetValue() : wxString();
}

void wxLoginDialog::SetUsername(const wxString& text)
{
    if (m_username)
        m_username->SetValue(text);
}

} // namespace wx
