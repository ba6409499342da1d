#pragma once
// The edit pages of the entity edit notebook. Each page's controls come from a panel of
// the program's XRC resource; the page edits the notebook's working copy of an entity.

#include "permissionFramework/UserManager.h"
#include "permissionFramework/UserStoreCrypto.h"
#include "widgets/ListGroupCtrl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace userdesk {

class wxEditPanel : public wxPanel {
public:
    wxEditPanel(wxWindow* parent, const wxString& name, const char* resourcePanel);

    bool Validate() override = 0;
    bool TransferDataToWindow() override = 0;
    bool TransferDataFromWindow() override = 0;
    virtual void SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity) = 0;
    // Forgets the entity and keeps what the controls show: after an accepted update the
    // command owns the objects the page pointed at, and the page must not change them.
    virtual void ReleaseEntity();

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

// The members of a group, or the groups of a user, edited as rows of a list: rows come
// from the selection dialog, drops from the entity tree and the store's reports, and go
// with the remove button, the Delete key or the context menu. Nothing reaches the store
// before the notebook commits.
class wxEditMemberPanel : public wxEditPanel {
public:
    // Row groups of the list, also the icon indexes of their rows.
    enum { UsersGroup = 1, GroupsGroup = 3 };

    wxEditMemberPanel(wxWindow* parent, const wxString& name);
    ~wxEditMemberPanel() override;

    void SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity) override;
    bool TransferDataToWindow() override;
    // For a group, makes the working copy's members those of the rows; for a user,
    // builds the pending group list from the rows.
    bool TransferDataFromWindow() override;
    bool Validate() override { return true; }
    void ReleaseEntity() override;
    // Points the page at another copy of the same entity and keeps its rows as they are.
    void RebindEntity(ax::Entity* workingCopy, ax::Entity* storedEntity);

    // Adds a row for a user or group unless one with its name is listed.
    void AddEntityRow(ax::Entity* entity);
    void RemoveEntityRow(ax::Entity* entity);
    bool HasEntityRow(const wxString& name) const;
    void onAdd(wxCommandEvent& event);
    void onRemove(wxCommandEvent& event);

    // Whether rows were added or removed since the entity was shown.
    bool IsEdited() const { return m_edited; }
    // The groups a user shall belong to, as the last TransferDataFromWindow found them.
    bool HasPendingGroups() const { return m_pending != nullptr; }
    std::vector<ax::Group*> GetPendingGroups() const;
    void DropPendingGroups() { m_pending.reset(); }

    wx::wxListGroupCtrl* GetMemberList() const { return m_list; }
    wxButton* GetAddButton() const { return m_add; }
    wxButton* GetRemoveButton() const { return m_remove; }
    // The texts of the item rows, top to bottom.
    std::vector<wxString> GetRowTexts() const;

private:
    void onListRightClick(wxListEvent& event);
    void onListKeyDown(wxListEvent& event);
    // The item row of the group (or of any group for -1) whose text is the text exactly;
    // -1 when there is none. Header rows never count.
    long findRow(const wxString& text, int group = -1) const;
    int rowGroup(long row) const;

    wx::wxListGroupCtrl* m_list = nullptr;
    std::unique_ptr<wxImageList> m_icons;
    wxButton* m_add = nullptr;
    wxButton* m_remove = nullptr;
    std::unique_ptr<std::vector<ax::Group*>> m_pending; // the groups are the store's
    bool m_edited = false;

    wxDECLARE_EVENT_TABLE();
};

// The user's account on the devices. The device password is held in the clear in memory
// but sealed in the users file; one that this installation cannot open stays sealed and
// is never put into the fields.
class wxEditFtpPanel : public wxEditPanel {
public:
    wxEditFtpPanel(wxWindow* parent, const wxString& name);

    void SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity) override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    bool Validate() override;

    wxTextCtrl* GetUserCtrl() const { return m_user; }
    wxTextCtrl* GetPasswordCtrl() const { return m_password; }
    wxTextCtrl* GetConfirmationCtrl() const { return m_confirmation; }

private:
    bool passwordTyped() const;
    bool allEmpty() const;

    wxTextCtrl* m_user = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxTextCtrl* m_confirmation = nullptr;
    wxString m_shownPassword; // what the page put into both password fields
    bool m_sealedHeld = false; // the copy holds a password the fields do not show
};

// The rights of a group or a policy, one row group per category; a double click opens
// the value dialog of the right and writes the answer into the copy.
class wxEditPermissionPanel : public wxEditPanel {
public:
    wxEditPermissionPanel(wxWindow* parent, const wxString& name);

    void SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity) override;
    void SetPolicy(ax::PermissionManager* policy);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override { return m_copy != nullptr || m_policy != nullptr; }
    // A policy may not ask for "DoD Requirements" with a minimum password length below 8.
    bool Validate() override;
    void ReleaseEntity() override;

    void onItemActivated(wxListEvent& event);
    wx::wxListGroupCtrl* GetPermissionList() const { return m_list; }
    // The item row showing the permission's name; -1 when there is none.
    long findRow(const wxString& name) const;

private:
    ax::PermissionManager* permissionSet() const;

    wx::wxListGroupCtrl* m_list = nullptr;
    ax::PermissionManager* m_policy = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace userdesk
