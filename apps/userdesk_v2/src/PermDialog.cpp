/*
 * Builds one permission dialog from a resource panel chosen by its kind. Each subclass's
 * SetPermission sets the kind, loads the panel, finds its value control and fills it, then sets
 * the description. GetValue reads the control back, and any button ends the dialog.
 */
#include "PermDialog.h"

#include "TextConversion.h"
#include "widgets/XrcPanel.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace wx {

wxBEGIN_EVENT_TABLE(wxPermDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, wxPermDialog::onButton)
wxEND_EVENT_TABLE()

wxPermDialog::wxPermDialog(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                           const wxString& name)
    : wxDialog(parent, wxID_ANY, title, pos, size, wxDEFAULT_DIALOG_STYLE, name)
{
    SetSize(200, 100);
    CentreOnParent(wxBOTH);
}

void wxPermDialog::onButton(wxCommandEvent& event)
{
    // Whatever the button, its id is the answer: the caller acts on wxID_OK only.
    if (IsModal()) {
        EndModal(event.GetId());
    } else {
        // When the dialog is shown modeless, the id is kept as the return code and the dialog only
        // hides, so the caller can still read its value.
        SetReturnCode(event.GetId());
        Hide();
    }
}

bool wxPermDialog::CreatePanel()
{
    // m_kind must be set before this call, which is why each SetPermission assigns it first.
    m_panel = loadXrcPanel(this, m_kind == BoolKind ? "ID_PERM_BOOL" : "ID_PERM_INT");
    if (!m_panel)
        return false;
    m_description = findXrcControl<wxStaticText>(m_panel, "ID_DESC");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    sizer->SetMinSize(200, 100);
    SetSizer(sizer);
    return true;
}

void wxPermDialog::SetDescription(const ax::String& description)
{
    // A panel without its description control still works; the text is just not shown.
    if (!m_description)
        return;
    m_description->SetLabel(userdesk::toWx(description));
    m_description->Wrap(225);
    // After the wrapped text has changed its height, SetSizeHints fits the dialog to the sizer's
    // minimum, which is never below 200 by 100.
    if (wxSizer* sizer = GetSizer())
        sizer->SetSizeHints(this);
}

wxBoolPermDialog::wxBoolPermDialog(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                                   const wxString& name)
    : wxPermDialog(parent, title, pos, size, name)
{
    SetSize(200, 100);
    CentreOnParent(wxBOTH);
}

void wxBoolPermDialog::SetPermission(bool value, const ax::String& description)
{
    m_kind = BoolKind;
    if (!CreatePanel())
        return;
    m_value = findXrcControl<wxChoice>(m_panel, "ID_BOOL_VALUE");
    if (m_value)
        m_value->SetSelection(value ? 0 : 1);
    SetDescription(description);
}

bool wxBoolPermDialog::GetValue() const
{
    // This is also false when the panel had no choice control.
    return m_value && m_value->GetSelection() == 0;
}

wxIntPermDialog::wxIntPermDialog(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                                 const wxString& name)
    : wxPermDialog(parent, title, pos, size, name)
{
    SetSize(200, 100);
    CentreOnParent(wxBOTH);
}

void wxIntPermDialog::SetPermission(int value, const ax::String& description)
{
    m_kind = IntKind;
    if (!CreatePanel())
        return;
    m_value = findXrcControl<wxSpinCtrl>(m_panel, "ID_INT_VALUE");
    if (m_value) {
        m_value->SetRange(0, 16);
        m_value->SetValue(value);
    }
    SetDescription(description);
}

int wxIntPermDialog::GetValue() const
{
    // This is 0 when the panel had no spin control, the same as the lowest value of the range.
    return m_value ? m_value->GetValue() : 0;
}

} // namespace wx
