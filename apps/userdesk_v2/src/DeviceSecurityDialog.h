#pragma once
// The accounts of one device's FTP server: the list the device gave, and the commands to
// fetch it, add an account and delete the selected ones. The dialog checks the rules for
// adding and deleting; the device work is done by its listener, whose results come back
// through AddUserItem, SetUserList, RemoveUserItem, SetBusy and ResetControls.

#include "ax/String.h"

#include <wx/dialog.h>

#include <vector>

class wxButton;
class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

namespace wx {

class wxSecurityDialogListener {
public:
    virtual ~wxSecurityDialogListener() = default;
    virtual void addUser(const ax::String& name, const ax::String& password) = 0;
    virtual void listUsers() = 0;
    virtual void removeUser(const ax::String& name) = 0;
};

class wxDeviceSecurityDialog : public wxDialog {
public:
    // The devices keep at most this many accounts.
    static constexpr int kMaxDeviceUsers = 8;

    wxDeviceSecurityDialog(const wxString& title, const wxString& name);

    // Not owned; null sends the requests nowhere.
    void SetListener(wxSecurityDialogListener* listener) { m_listener = listener; }
    wxSecurityDialogListener* GetListener() const { return m_listener; }

    // Appends the account unless the list holds its name already (in any letter case).
    void AddUserItem(const ax::String& name);
    void SetUserList(const std::vector<ax::String>& names);
    // Takes the account's item out of the list; false when there is none.
    bool RemoveUserItem(const ax::String& name);
    void SetBusy(bool busy);
    // Only the query and cancel buttons enabled: the state before a list has been fetched
    // and after a failed request.
    void ResetControls();

    // Whether the text can go into the device's account commands: the device splits them
    // at blanks and lists its accounts separated by commas, and a line end or NUL would end
    // the command early.
    static bool IsAcceptedAccountText(const wxString& text);

    void onAdd(wxCommandEvent& event);
    void onQuery(wxCommandEvent& event);
    void onDelete(wxCommandEvent& event);
    void onSelectionChanged(wxListEvent& event);
    void onListKeyDown(wxListEvent& event);

    wxListCtrl* GetUserList() const { return m_list; }
    wxButton* GetQueryButton() const { return m_query; }
    wxButton* GetAddButton() const { return m_add; }
    wxButton* GetDeleteButton() const { return m_delete; }
    wxButton* GetCancelButton() const { return m_cancel; }
    wxTextCtrl* GetUsernameCtrl() const { return m_username; }
    wxTextCtrl* GetPasswordCtrl() const { return m_password; }
    wxTextCtrl* GetConfirmationCtrl() const { return m_confirmation; }

private:
    bool hasSelection() const;
    long findUserItem(const wxString& name) const;

    wxListCtrl* m_list = nullptr;
    wxButton* m_query = nullptr;
    wxTextCtrl* m_username = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxTextCtrl* m_confirmation = nullptr;
    wxButton* m_add = nullptr;
    wxButton* m_delete = nullptr;
    wxButton* m_cancel = nullptr;
    wxSecurityDialogListener* m_listener = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
