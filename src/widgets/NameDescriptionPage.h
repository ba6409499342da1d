#pragma once
// A notebook dialog page with a name, a description and an optional message above them.
// The panel comes from the XRC resource "ID_NAME_DESCRIPTION_PANEL", which the application
// loads.

#include "widgets/NotebookDialog.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace wx {

class wxNameDescriptionPage : public wxNotebookDialogPage {
public:
    wxNameDescriptionPage(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                          const wxString& name = wxS("wxNameDescriptionPage"));
    ~wxNameDescriptionPage() override;

    // OK only with a name.
    bool IsButtonEnabled(int buttonId) override;

    // A new record (name, description) that the caller owns.
    NameValue* GetNameDescription() const;
    void SetName(const wxString& text);
    void SetNameFocus();
    void SetNameValidator(const wxValidator& validator);
    void SetMessage(const wxString& text, int wrapWidth);
    void ShowMessage(bool show);
    // Both field labels.
    void ShowLabels(bool show);
    // The description field and its label.
    void ShowDescription(bool show);

    wxTextCtrl* GetNameCtrl() const { return m_name; }
    wxTextCtrl* GetDescriptionCtrl() const { return m_description; }

private:
    void relayout();

    wxPanel* m_panel = nullptr;
    wxStaticText* m_message = nullptr;
    wxStaticText* m_nameLabel = nullptr;
    wxStaticText* m_descriptionLabel = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_description = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
