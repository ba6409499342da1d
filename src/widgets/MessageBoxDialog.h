#pragma once
// A configurable message box: an optional art-provider icon beside an optional wrapped
// message, above a centred row of buttons the caller adds with ids of its choice. Any
// button ends the modal loop with its own id.

#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace wx {

class wxMessageBoxDialog : public wxDialog {
public:
    wxMessageBoxDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxS("wxMessageBoxDialog"));
    ~wxMessageBoxDialog() override;

    // An art-provider id such as wxART_QUESTION.
    void SetIcon(const wxArtID& artId);
    void SetMessage(const wxString& text, int wrapWidth);
    // Returns the button's id.
    int AddButton(const wxString& label, int id, bool enabled = true);

    wxStaticBitmap* GetIconCtrl() const { return m_icon; }
    wxStaticText* GetMessageCtrl() const { return m_message; }

private:
    void onButton(wxCommandEvent& event);
    void updateSizeHints();

    wxPanel* m_panel = nullptr;
    wxStaticBitmap* m_icon = nullptr;
    wxStaticText* m_message = nullptr;
    wxBoxSizer* m_buttonRow = nullptr;
    wxBoxSizer* m_panelSizer = nullptr;
    int m_buttonCount = 0;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
