#pragma once
// The edit pages of the entity edit notebook. Each page's controls come from a panel of
// the program's XRC resource; the page edits the notebook's working copy of an entity.

#include "permissionFramework/UserManager.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

namespace userdesk {

class wxEditPanel : public wxPanel {
public:
    wxEditPanel(wxWindow* parent, const wxString& name, const char* resourcePanel);

    bool Validate() override = 0;
    bool TransferDataToWindow() override = 0;
    bool TransferDataFromWindow() override = 0;
    virtual void SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity) = 0;

    void SetMessage(const wxString& text);
    wxStaticText* GetMessageCtrl() const { return m_message; }
    wxPanel* GetResourcePanel() const { return m_resource; }

protected:
    wxPanel* m_resource = nullptr;
    wxStaticText* m_message = nullptr;
    ax::Entity* m_stored = nullptr;
    ax::Entity* m_copy = nullptr;
};

// Name, password, enabled flag, full name and description.
class wxEditGeneralPanel : public wxEditPanel {
public:
    wxEditGeneralPanel(wxWindow* parent, const wxString& name);

    void SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity) override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    bool Validate() override;

    wxStaticText* GetNameLabel() const { return m_nameLabel; }
    wxTextCtrl* GetNameCtrl() const { return m_name; }
    wxTextCtrl* GetPasswordCtrl() const { return m_password; }
    wxTextCtrl* GetConfirmationCtrl() const { return m_confirmation; }
    wxCheckBox* GetEnabledCtrl() const { return m_enabled; }
    wxTextCtrl* GetFullNameCtrl() const { return m_fullName; }
    wxTextCtrl* GetDescriptionCtrl() const { return m_description; }
    wxPanel* GetPasswordPanel() const { return m_passwordPanel; }

private:
    // Whether the password field holds something other than what the page put there.
    bool passwordTyped() const;

    wxStaticText* m_nameLabel = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxPanel* m_passwordPanel = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxPanel* m_confirmationPanel = nullptr;
    wxTextCtrl* m_confirmation = nullptr;
    wxCheckBox* m_enabled = nullptr;
    wxPanel* m_fullNamePanel = nullptr;
    wxTextCtrl* m_fullName = nullptr;
    wxTextCtrl* m_description = nullptr;
    // A stored password is a hash: it is never put into the fields (they would show it
    // and cut it to their length). The fields then start empty, and only a password typed
    // into them replaces the held one.
    wxString m_shownPassword;
};

// The members of a group, or the groups of a user. Memberships are shown here; they are
// changed through the membership commands.
class wxEditMemberPanel : public wxEditPanel {
public:
    wxEditMemberPanel(wxWindow* parent, const wxString& name);

    void SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity) override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override { return m_copy != nullptr; }
    bool Validate() override { return true; }

    void AddEntityRow(ax::Entity* entity);
    void RemoveEntityRow(ax::Entity* entity);
    void onAdd(wxCommandEvent& event);
    void onRemove(wxCommandEvent& event);

    // Whether the membership list was changed on the page, and the groups a user shall
    // belong to (its present groups while nothing was changed).
    bool IsEdited() const { return m_edited; }
    std::vector<ax::Group*> GetPendingGroups() const;
    void DropPendingGroups() { m_edited = false; }
    wxListBox* GetMemberList() const { return m_list; }

private:
    wxListBox* m_list = nullptr;
    bool m_edited = false;
};

// The user's account on the devices.
class wxEditFtpPanel : public wxEditPanel {
public:
    wxEditFtpPanel(wxWindow* parent, const wxString& name);

    void SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity) override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    bool Validate() override;

private:
    wxTextCtrl* m_user = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxTextCtrl* m_confirmation = nullptr;
};

// The rights of a group or a policy, listed with their values.
class wxEditPermissionPanel : public wxEditPanel {
public:
    wxEditPermissionPanel(wxWindow* parent, const wxString& name);

    void SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity) override;
    void SetPolicy(ax::PermissionManager* policy, ax::Entity* entity);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override { return m_copy != nullptr || m_policy != nullptr; }
    bool Validate() override { return true; }
    wxListBox* GetPermissionList() const { return m_list; }

private:
    wxListBox* m_list = nullptr;
    ax::PermissionManager* m_policy = nullptr;
};

} // namespace userdesk
