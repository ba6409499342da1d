/*
 * Builds a message box whose icon, message and button row start hidden and appear as the caller
 * sets them. Each setter shows its part on first use and ends in updateSizeHints, so the calls can
 * come in any order. The event table routes every button click to onButton, which ends a modal
 * loop with the button's id or, when shown modelessly, only stores that id as the return code.
 */
#include "widgets/MessageBoxDialog.h"

#include <wx/artprov.h>
#include <wx/button.h>

namespace wx {

wxBEGIN_EVENT_TABLE(wxMessageBoxDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, wxMessageBoxDialog::onButton)
wxEND_EVENT_TABLE()

wxMessageBoxDialog::wxMessageBoxDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_icon = new wxStaticBitmap(m_panel, wxID_ANY, wxNullBitmap);
    m_icon->Hide();
    m_message = new wxStaticText(m_panel, wxID_ANY, wxEmptyString);
    m_message->Hide();

    auto* content = new wxBoxSizer(wxHORIZONTAL);
    // The 20-pixel right border separates icon and message only while the icon is shown, since a
    // hidden sizer item takes no space.
    content->Add(m_icon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 20);
    // Expanding already fills the row's height, so the message needs no vertical alignment.
    content->Add(m_message, 1, wxEXPAND, 0);

    m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_panelSizer = new wxBoxSizer(wxVERTICAL);
    m_panelSizer->Add(content, 0, wxEXPAND, 0);
    // This spacer is item 1 of the panel sizer; Hide(1) below and Show(1) in AddButton refer to it
    // by position, so the order of these three Adds must stay.
    m_panelSizer->AddSpacer(14);
    m_panelSizer->Add(m_buttonRow, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    // Without buttons there is no gap under the message.
    m_panelSizer->Hide(size_t(1));
    m_panel->SetSizer(m_panelSizer);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND | wxALL, 12);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

wxMessageBoxDialog::~wxMessageBoxDialog() = default;

void wxMessageBoxDialog::updateSizeHints()
{
    // The inner sizer is laid out first so SetSizeHints measures the new content, then the dialog
    // is resized to that and takes it as its minimum size.
    m_panelSizer->Layout();
    GetSizer()->SetSizeHints(this);
}

void wxMessageBoxDialog::SetIcon(const wxArtID& artId)
{
    m_icon->SetBitmap(wxArtProvider::GetBitmap(artId, wxART_CMN_DIALOG, wxDefaultSize));
    if (!m_icon->IsShown())
        m_icon->Show();
    updateSizeHints();
}

void wxMessageBoxDialog::SetMessage(const wxString& text, int wrapWidth)
{
    if (!m_message->IsShown()) {
        m_message->Show();
        GetSizer()->Layout();
    }
    m_message->SetLabel(text);
    // Wrap must follow SetLabel because a new label replaces the wrapped text; a negative width
    // leaves it unwrapped.
    m_message->Wrap(wrapWidth);
    updateSizeHints();
}

int wxMessageBoxDialog::AddButton(const wxString& label, int id, bool enabled)
{
    if (!m_panelSizer->IsShown(size_t(1))) {
        m_panelSizer->Show(size_t(1));
        m_panel->Layout();
    }
    auto* button = new wxButton(m_panel, id, label);
    button->Enable(enabled);
    // The first button gets no border and each later one a 4-pixel left gap, so three buttons sit
    // with gaps 0, 4 and 4.
    m_buttonRow->Add(button, 0, m_buttonCount == 0 ? 0 : wxLEFT, m_buttonCount == 0 ? 0 : 4);
    ++m_buttonCount;
    updateSizeHints();
    // With wxID_ANY the button receives a generated id, which is why the id is read back instead
    // of returning the argument.
    return button->GetId();
}

void wxMessageBoxDialog::onButton(wxCommandEvent& event)
{
    if (IsModal())
        EndModal(event.GetId());
    else
        SetReturnCode(event.GetId());
}

} // namespace wx
