#pragma once
// "Permission Settings": one permission's description and its value, a yes/no choice or a
// number from 0 to 16. Any button of the dialog ends it with its own id.

#include "ax/String.h"

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace wx {

class wxPermDialog : public wxDialog {
public:
    enum Kind { BoolKind = 0, IntKind = 1 };

    wxPermDialog(wxWindow* parent, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, const wxString& name = wxS("wxPermDialog"));

    int GetKind() const { return m_kind; }
    wxStaticText* GetDescriptionCtrl() const { return m_description; }

protected:
    // Loads the panel of the kind ("ID_PERM_BOOL" or "ID_PERM_INT"); false when the
    // resource lacks it.
    bool CreatePanel();
    // The description, wrapped at 225 pixels; the dialog grows to fit it.
    void SetDescription(const ax::String& description);

    int m_kind = BoolKind;
    wxPanel* m_panel = nullptr;
    wxStaticText* m_description = nullptr;

private:
    void onButton(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

class wxBoolPermDialog : public wxPermDialog {
public:
    wxBoolPermDialog(wxWindow* parent, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, const wxString& name = wxS("wxBoolPermDialog"));

    void SetPermission(bool value, const ax::String& description);
    // Yes exactly when the first choice is selected.
    bool GetValue() const;
    wxChoice* GetValueCtrl() const { return m_value; }

private:
    wxChoice* m_value = nullptr;
};

class wxIntPermDialog : public wxPermDialog {
public:
    wxIntPermDialog(wxWindow* parent, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, const wxString& name = wxS("wxIntPermDialog"));

    void SetPermission(int value, const ax::String& description);
    int GetValue() const;
    wxSpinCtrl* GetValueCtrl() const { return m_value; }

private:
    wxSpinCtrl* m_value = nullptr;
};

} // namespace wx
