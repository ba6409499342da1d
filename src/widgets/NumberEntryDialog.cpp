/*
 * Builds a modal prompt for a whole number: the message text, a spin control and the standard
 * buttons chosen from the style bits, sized to fit. On show, the spin text is selected and
 * focused. The caller may narrow the range with SetRange and reads the result with GetValue.
 */
#include "widgets/NumberEntryDialog.h"

#include <wx/sizer.h>

namespace wx {

wxBEGIN_EVENT_TABLE(wxNumberEntryDialog, wxDialog)
wxEND_EVENT_TABLE()

wxNumberEntryDialog::wxNumberEntryDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                                         const wxString& value, long style, const wxPoint& pos)
    : wxDialog(parent, wxID_ANY, caption, pos, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, wxDialogNameStr),
      m_style(style)
{
    const long buttonBits = wxYES | wxOK | wxNO | wxCANCEL | wxNO_DEFAULT | wxHELP;
    const long dialogBits = wxCENTRE | wxOK | wxCANCEL;

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(CreateTextSizer(message), 0, wxALL, 10);

    // The spin control gets the style without wxCENTRE, wxOK and wxCANCEL, starts with range 0 to
    // 100 and takes the value string. The default style wxOK | wxCANCEL | wxCENTRE leaves it style
    // 0.
    m_spin = new wxSpinCtrl(this, wxID_ANY, value, wxDefaultPosition, wxSize(200, -1), style & ~dialogBits, 0,
                            100, 0, wxS("wxSpinCtrl"));
    sizer->Add(m_spin, style != 0 ? 1 : 0, wxLEFT | wxRIGHT, 15);

    // The button sizer may be null, for example when no button bits are set, so only a real one is
    // added.
    if (wxSizer* buttons = CreateSeparatedButtonSizer(style & buttonBits))
        sizer->Add(buttons, 0, wxALL | wxEXPAND, 10);

    // Validation and data transfer then reach the spin control as well.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    SetSizer(sizer);
    // SetSizeHints makes the fitted size the minimum, and Fit sizes the dialog to it.
    sizer->SetSizeHints(this);
    sizer->Fit(this);
    if (style & wxCENTRE)
        Centre(wxBOTH | wxCENTRE_ON_SCREEN);

    // Selecting all the text first means typing replaces the shown value rather than appending to
    // it.
    m_spin->SetSelection(-1, -1);
    m_spin->SetFocus();
}

wxNumberEntryDialog::~wxNumberEntryDialog() = default;

void wxNumberEntryDialog::SetRange(int minimum, int maximum)
{
    m_spin->SetRange(minimum, maximum);
}

int wxNumberEntryDialog::GetValue() const
{
    return m_spin->GetValue();
}

} // namespace wx
