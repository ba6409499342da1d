#pragma once
// Asks for a whole number: a message above a spin control and the standard buttons below.
// The range is 0 to 100 until the caller sets another.

#include <wx/dialog.h>
#include <wx/spinctrl.h>

namespace wx {

class wxNumberEntryDialog : public wxDialog {
public:
    // The style's button bits (wxOK, wxCANCEL, wxYES, wxNO, wxNO_DEFAULT, wxHELP) choose the
    // buttons; wxCENTRE centres the dialog on the screen; the other bits go to the spin
    // control.
    wxNumberEntryDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                        const wxString& value, long style = wxOK | wxCANCEL | wxCENTRE,
                        const wxPoint& pos = wxDefaultPosition);
    ~wxNumberEntryDialog() override;

    void SetRange(int minimum, int maximum);
    int GetValue() const;

    wxSpinCtrl* GetSpinCtrl() const { return m_spin; }

private:
    wxSpinCtrl* m_spin = nullptr;
    long m_style = 0;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
