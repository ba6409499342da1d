#pragma once
// A dialog made of a notebook of pages above a row of buttons, where every page has a say
// in whether each button is enabled: a button is enabled only while every page's
// IsButtonEnabled answers true for its id.

#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <map>

namespace wx {

// A name and a value: what the pages return.
class NameValue {
public:
    NameValue() = default;
    NameValue(const wxString& name, const wxString& value) : m_name(name), m_value(value) {}

    const wxString& getName() const { return m_name; }
    const wxString& getValue() const { return m_value; }

private:
    wxString m_name;
    wxString m_value;
};

class wxNotebookDialogPage : public wxPanel {
public:
    wxNotebookDialogPage() = default;
    wxNotebookDialogPage(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                         const wxString& name = wxPanelNameStr)
        : wxPanel(parent, id, pos, size, style, name)
    {
    }

    // Whether this page lets the dialog's button with the id be enabled.
    virtual bool IsButtonEnabled(int buttonId) { return true; }
};

class wxNotebookDialog : public wxDialog {
public:
    wxNotebookDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
    ~wxNotebookDialog() override;

    // A button in the row under the notebook, enabled only while every page agrees.
    int AddButton(const wxString& label, int id);
    // The page goes into the notebook with the name as its tab text; a second page with
    // the same name replaces the first in the map the enable check asks (the notebook
    // keeps and owns both).
    void AddPage(wxNotebookDialogPage* page, const wxString& name, bool select = false, int image = -1);

    wxNotebook* GetNotebook() const { return m_notebook; }

private:
    void onButtonUpdateUI(wxUpdateUIEvent& event);

    wxBoxSizer* m_buttonRow = nullptr;
    wxNotebook* m_notebook = nullptr;
    std::map<wxString, wxNotebookDialogPage*> m_pages;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
