/*
 * Builds a notebook dialog page from the XRC panel holding a message, name and description fields
 * and their labels, and lets the caller fill, focus, validate and show or hide those parts. A
 * control the panel lacks stays null, and each method tests for that before use. Every text or
 * visibility change ends in relayout, which hands the panel and this page to relayoutUpTo so the
 * new sizes reach the page.
 */
#include "widgets/NameDescriptionPage.h"

#include "widgets/XrcPanel.h"

#include <wx/sizer.h>

namespace wx {

// The table is empty; the page handles no events of its own.
wxBEGIN_EVENT_TABLE(wxNameDescriptionPage, wxNotebookDialogPage)
wxEND_EVENT_TABLE()

wxNameDescriptionPage::wxNameDescriptionPage(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                             const wxSize& size, long style, const wxString& name)
    : wxNotebookDialogPage(parent, id, pos, size, style, name)
{
    m_panel = loadXrcPanel(this, "ID_NAME_DESCRIPTION_PANEL");
    m_message = findXrcControl<wxStaticText>(m_panel, "ID_MESSAGE");
    m_nameLabel = findXrcControl<wxStaticText>(m_panel, "ID_LBL_NAME");
    m_descriptionLabel = findXrcControl<wxStaticText>(m_panel, "ID_LBL_DESC");
    m_name = findXrcControl<wxTextCtrl>(m_panel, "ID_NAME");
    m_description = findXrcControl<wxTextCtrl>(m_panel, "ID_DESCRIPTION");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_panel)
        sizer->Add(m_panel, 1, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
}

wxNameDescriptionPage::~wxNameDescriptionPage() = default;

bool wxNameDescriptionPage::IsButtonEnabled(int buttonId)
{
    // Only OK depends on the page's contents; any other button id stays enabled.
    if (buttonId != wxID_OK)
        return true;
    // OK stays off while the name is empty or there is no name control; the value is not trimmed,
    // so a lone space counts as a name.
    return m_name && !m_name->GetValue().empty();
}

NameValue* wxNameDescriptionPage::GetNameDescription() const
{
    // A missing control contributes an empty string to its half of the record.
    return new NameValue(m_name ? m_name->GetValue() : wxString(),
                         m_description ? m_description->GetValue() : wxString());
}

void wxNameDescriptionPage::SetName(const wxString& text)
{
    if (m_name)
        m_name->SetValue(text);
}

void wxNameDescriptionPage::SetNameFocus()
{
    if (m_name)
        m_name->SetFocus();
}

void wxNameDescriptionPage::SetNameValidator(const wxValidator& validator)
{
    if (m_name)
        m_name->SetValidator(validator);
}

void wxNameDescriptionPage::SetMessage(const wxString& text, int wrapWidth)
{
    if (m_message) {
        m_message->SetLabel(text);
        // Wrap follows SetLabel because setting the label replaces any earlier wrapping.
        m_message->Wrap(wrapWidth);
    }
    relayout();
}

void wxNameDescriptionPage::ShowMessage(bool show)
{
    if (m_message)
        m_message->Show(show);
    relayout();
}

void wxNameDescriptionPage::ShowLabels(bool show)
{
    if (m_nameLabel)
        m_nameLabel->Show(show);
    if (m_descriptionLabel)
        m_descriptionLabel->Show(show);
    relayout();
}

void wxNameDescriptionPage::ShowDescription(bool show)
{
    // The label is hidden together with the field so no caption stands above an absent field.
    if (m_description)
        m_description->Show(show);
    if (m_descriptionLabel)
        m_descriptionLabel->Show(show);
    relayout();
}

void wxNameDescriptionPage::relayout()
{
    if (m_panel)
        relayoutUpTo(m_panel, this);
}

} // namespace wx
