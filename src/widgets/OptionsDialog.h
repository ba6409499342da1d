#pragma once
// The applications' options dialog: a tree book of option pages above OK and Cancel. The
// caller adds its pages to the tree book, copies the settings in before showing the
// dialog and reads them back after OK.

#include <wx/dialog.h>
#include <wx/treebook.h>

namespace wx {

class wxOptionsDialog : public wxDialog {
public:
    wxOptionsDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxS("Options"),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                    const wxString& name = wxDialogNameStr);
    ~wxOptionsDialog() override;

    wxTreebook* GetTreebook() const { return m_treebook; }

private:
    wxTreebook* m_treebook = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
