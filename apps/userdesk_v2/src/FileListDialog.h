#pragma once
// "Select Entities to Add": the users and groups that can still join a membership, listed
// users above groups, of which the administrator picks any number.

#include "permissionFramework/Entity.h"
#include "widgets/ListGroupCtrl.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <map>
#include <memory>

namespace wx {

class wxFileListDialog : public wxDialog {
public:
    // Entities by name, letter case ignored, in name order. The dialog never owns them:
    // they belong to the user store.
    using Entities = std::map<ax::String, ax::Entity*, ax::StringICompare>;

    // Row groups of the list; the list shows its groups in ascending order of id.
    enum { UsersGroup = 1, GroupsGroup = 3 };

    wxFileListDialog(wxWindow* parent, const wxString& title, const wxString& name);
    ~wxFileListDialog() override;

    // Shows the message above the list and offers the users and groups of the container;
    // any other kind of entity is left out. An empty offer shows a placeholder row.
    void Populate(const wxString& message, const Entities& entities);
    // The entities of the selected rows, keyed by their row text.
    void GetSelections(Entities& out) const;

    wxListGroupCtrl* GetMemberList() const { return m_list; }
    wxStaticText* GetMessageCtrl() const { return m_message; }
    wxButton* GetOkButton() const { return m_ok; }
    wxButton* GetCancelButton() const { return m_cancel; }

    static const wxString& placeholderText(); // "*** No items left to add ***"

private:
    wxPanel* m_panel = nullptr;
    wxStaticText* m_message = nullptr;
    wxListGroupCtrl* m_list = nullptr;
    std::unique_ptr<wxImageList> m_images;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;
};

} // namespace wx
