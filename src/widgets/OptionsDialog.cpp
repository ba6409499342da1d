/*
 * Builds the options dialog: a tree book that takes all the spare room, above a standard OK and
 * Cancel row.
 */
#include "widgets/OptionsDialog.h"

#include <wx/sizer.h>

namespace wx {

wxBEGIN_EVENT_TABLE(wxOptionsDialog, wxDialog)
wxEND_EVENT_TABLE()

wxOptionsDialog::wxOptionsDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    m_treebook = new wxTreebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxEmptyString);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_treebook, 1, wxEXPAND | wxALL, 8);
    // The standard sizer's buttons carry wxID_OK and wxID_CANCEL, which ShowModal returns.
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
}

wxOptionsDialog::~wxOptionsDialog() = default;

} // namespace wx
