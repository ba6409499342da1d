#pragma once
// A notebook dialog page that edits a list of user accounts (name and password): the list
// shows every name with its password masked; accounts are added from three fields (user,
// password, confirmation) and removed with the Remove button or the Delete key. The panel
// comes from the XRC resource "ID_SECURITY_PANEL", which the application loads.
// Passwords stay in memory only; the page never logs or shows them.

#include "widgets/NotebookDialog.h"

#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <map>

namespace wx {

class wxCredentialsPage : public wxNotebookDialogPage {
public:
    wxCredentialsPage(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                      const wxString& name = wxS("wxCredentialsPage"));
    ~wxCredentialsPage() override;

    // Appends a row; -1 when the list refuses it. Names are not checked here.
    int AddUser(const wxString& name, const wxString& password);
    // Every row's name and record; the records stay owned by the page.
    void GetUsers(std::map<wxString, NameValue*>& users) const;
    void EnableEditing(bool enable);

    wxListCtrl* GetUserList() const { return m_list; }

protected:
    // The refusals of Add ("Name Error", "Password Mismatch"); a message box by default.
    virtual void ShowError(const wxString& message, const wxString& title);

private:
    void onAdd(wxCommandEvent& event);
    void onRemove(wxCommandEvent& event);
    void onListKeyDown(wxListEvent& event);
    void onAddUpdateUI(wxUpdateUIEvent& event);
    void onRemoveUpdateUI(wxUpdateUIEvent& event);
    void removeSelected();
    long findExact(const wxString& name) const;
    long firstSelectedWithRecord() const;
    NameValue* record(long row) const;

    bool m_editingAllowed = true;
    wxListCtrl* m_list = nullptr;
    wxPanel* m_panel = nullptr;
    wxTextCtrl* m_user = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxTextCtrl* m_confirm = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
