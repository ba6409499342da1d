/*
 * Builds the device prompt from the XRC panel "ID_FTP_PERM_PROMPT" and checks the typed address
 * when OK is pressed. Both the check and the normalised form come from addressNumbers, which
 * splits the text at dots and accepts it only as four decimal numbers of 0 to 255. An invalid
 * address shows an error and keeps the dialog open.
 */
#include "DevicePromptDialog.h"

#include "Messages.h"
#include "TextConversion.h"
#include "widgets/XrcPanel.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <vector>

namespace wx {

namespace {

// A control the panel lacks is null and reads as empty text.
wxString textOf(const wxTextCtrl* ctrl)
{
    return ctrl ? ctrl->GetValue() : wxString();
}

// The four numbers of a dotted address; false unless there are exactly four pieces, each
// a decimal number of 0 to 255.
bool addressNumbers(const wxString& text, long (&numbers)[4])
{
    std::vector<ax::String> pieces;
    ax::String::tokenize(userdesk::toStore(text), ax::String(L"."), pieces);
    if (pieces.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        wxString piece = userdesk::toWx(pieces[i]);
        long value = -1;
        // long is 64 bits here: a number past 32 bits must not wrap into range.
        if (!piece.IsNumber() || !piece.ToLong(&value, 10) || value < 0 || value > 255)
            return false;
        numbers[i] = value;
    }
    return true;
}

} // namespace

wxBEGIN_EVENT_TABLE(wxDevicePromptDialog, wxDialog)
    EVT_BUTTON(wxID_OK, wxDevicePromptDialog::onOK)
wxEND_EVENT_TABLE()

wxDevicePromptDialog::wxDevicePromptDialog(wxWindow* parent, const wxString& title, const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, name)
{
    wxPanel* panel = loadXrcPanel(this, "ID_FTP_PERM_PROMPT");
    m_address = findXrcControl<wxTextCtrl>(panel, "ID_ADDRESS");
    m_username = findXrcControl<wxTextCtrl>(panel, "ID_USERNAME");
    m_password = findXrcControl<wxTextCtrl>(panel, "ID_PASSWORD");
    // The buttons are found by their standard ids; a missing panel leaves every control null.
    m_ok = dynamic_cast<wxButton*>(panel ? panel->FindWindow(wxID_OK) : nullptr);
    m_cancel = dynamic_cast<wxButton*>(panel ? panel->FindWindow(wxID_CANCEL) : nullptr);
    if (m_ok)
        SetDefaultItem(m_ok);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (panel)
        sizer->Add(panel, 1, wxEXPAND, 0);
    SetSizer(sizer);
    // The dialog takes the panel's smallest size and is then centred on its parent.
    sizer->SetSizeHints(this);
    Centre(wxBOTH);
}

wxString wxDevicePromptDialog::GetAddress() const
{
    return textOf(m_address);
}

wxString wxDevicePromptDialog::GetUsername() const
{
    return textOf(m_username);
}

wxString wxDevicePromptDialog::GetPassword() const
{
    return textOf(m_password);
}

bool wxDevicePromptDialog::IsValidAddress(const wxString& text)
{
    long numbers[4];
    return addressNumbers(text, numbers);
}

wxString wxDevicePromptDialog::NormalizeAddress(const wxString& text)
{
    long n[4];
    if (!addressNumbers(text, n))
        return wxString();
    // Leading zeros drop out in the conversion: "010" is read as 10 and written back as "10".
    return wxString::Format(wxS("%ld.%ld.%ld.%ld"), n[0], n[1], n[2], n[3]);
}

void wxDevicePromptDialog::onOK(wxCommandEvent& event)
{
    if (IsValidAddress(GetAddress())) {
        event.Skip(); // the dialog's own handling ends it with wxID_OK
        return;
    }
    // Without Skip the OK press is consumed here, so the dialog stays open for the address to be
    // corrected.
    userdesk::showError(this, wxS("Invalid device address. (ex. 192.168.0.1)"));
}

} // namespace wx
