/*
 * Lays out a notebook above a right-aligned row of buttons and lets the pages veto buttons. Each
 * button's update-UI event asks every page in the name map, and one refusal disables the button.
 * AddPage fills the map and hooks the page's destruction so that its entries are removed again.
 */
#include "widgets/NotebookDialog.h"

#include <wx/button.h>

namespace wx {

wxBEGIN_EVENT_TABLE(wxNotebookDialog, wxDialog)
wxEND_EVENT_TABLE()

wxNotebookDialog::wxNotebookDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the notebook all extra height, while the button row keeps its natural
    // size.
    sizer->Add(m_notebook, 1, wxEXPAND | wxALL, 5);
    sizer->Add(m_buttonRow, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(sizer);
}

wxNotebookDialog::~wxNotebookDialog()
{
    // The pages tell the map when they go; they must go while the map is still here.
    DestroyChildren();
}

int wxNotebookDialog::AddButton(const wxString& label, int id)
{
    auto* button = new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, 0);
    m_buttonRow->Add(button, 0, wxRIGHT, 4);
    // The handler passes the event's id, which is this button's id, to each page.
    button->Bind(wxEVT_UPDATE_UI, &wxNotebookDialog::onButtonUpdateUI, this);
    // With wxID_ANY wx picks a fresh id, so the returned id is the one pages are asked about.
    return button->GetId();
}

void wxNotebookDialog::AddPage(wxNotebookDialogPage* page, const wxString& name, bool select, int image)
{
    m_pages[name] = page;
    m_notebook->AddPage(page, name, select, image);
    // A page the caller deletes from the notebook must not be asked again.
    page->Bind(wxEVT_DESTROY, [this, page](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != page)
            return;
        // Every entry holding this page is erased, since one page may be filed under several
        // names.
        for (auto it = m_pages.begin(); it != m_pages.end();) {
            if (it->second == page)
                it = m_pages.erase(it);
            else
                ++it;
        }
    });
}

void wxNotebookDialog::onButtonUpdateUI(wxUpdateUIEvent& event)
{
    // Pages are asked in name order, and the first refusal ends the check. With no pages, every
    // button stays enabled.
    for (auto& [name, page] : m_pages) {
        if (!page->IsButtonEnabled(event.GetId())) {
            event.Enable(false);
            return;
        }
    }
    event.Enable(true);
}

} // namespace wx
