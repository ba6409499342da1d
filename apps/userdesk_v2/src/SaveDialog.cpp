#include "SaveDialog.h"

#include "Messages.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

namespace wx {

namespace {

rlog::RLogChannel* dialogChannel = RLOG_CHANNEL("debug/userdesk");

} // namespace

wxBEGIN_EVENT_TABLE(wxSaveDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, wxSaveDialog::onButton)
wxEND_EVENT_TABLE()

wxSaveDialog::wxSaveDialog(wxWindow* parent, const wxString& title, const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, name)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (wxPanel* panel = wxXmlResource::Get()->LoadPanel(this, wxS("ID_SAVE_PROMPT")))
        sizer->Add(panel, 1, wxEXPAND, 0);
    else
        // Without its panel the dialog still ends by its close box, which keeps the
        // program open: nothing is lost.
        rLog(dialogChannel, "resource panel 'ID_SAVE_PROMPT' not found");
    SetSizer(sizer);
    // The panel's own labels may need more than the usual 400 by 100 (larger fonts).
    wxSize size(400, 100);
    size.IncTo(GetBestSize());
    SetSize(size);
    CentreOnParent(wxBOTH);
}

void wxSaveDialog::onButton(wxCommandEvent& event)
{
    if (IsModal())
        EndModal(event.GetId());
    else
        event.Skip();
}

} // namespace wx

namespace userdesk {

int askToSave(wxWindow* parent)
{
    wx::wxSaveDialog dialog(parent, kCaption, wxS("wxSaveDialog"));
    return showModal(dialog);
}

} // namespace userdesk
