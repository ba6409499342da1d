// The permissions page of the edit notebook: the rights of a group, or of a policy.

#include "EditPanel.h"

#include "Messages.h"
#include "PermDialog.h"
#include "TextConversion.h"
#include "permissionFramework/PasswordPolicy.h"

#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

namespace userdesk {

// Activation of the list with the XRC id of the placeholder goes to onItemActivated; the list
// built below is given that id.
wxBEGIN_EVENT_TABLE(wxEditPermissionPanel, wxEditPanel)
    EVT_LIST_ITEM_ACTIVATED(XRCID("ID_PERMISSIONLIST"), wxEditPermissionPanel::onItemActivated)
wxEND_EVENT_TABLE()

wxEditPermissionPanel::wxEditPermissionPanel(wxWindow* parent, const wxString& name)
    : wxEditPanel(parent, name, "ID_EDIT_PERMISSION")
{
    // The list is made in code and put in place of the resource's placeholder; when that fails it
    // is appended to the resource panel's sizer, if there is one.
    m_list = new wx::wxListGroupCtrl(m_resource, wxXmlResource::GetXRCID("ID_PERMISSIONLIST"), wxDefaultPosition,
                                     wxSize(200, 300));
    if (!wxXmlResource::Get()->AttachUnknownControl(wxS("ID_PERMISSIONLIST"), m_list, m_resource)) {
        if (wxSizer* sizer = m_resource->GetSizer())
            sizer->Add(m_list, 1, wxEXPAND);
    }
    m_list->InsertColumn(0, wxS("Permission"), wxLIST_FORMAT_LEFT, 440);
    m_list->InsertColumn(1, wxS("Setting"), wxLIST_FORMAT_LEFT, 100);
}

void wxEditPermissionPanel::SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity)
{
    m_copy = workingCopy;
    m_stored = storedEntity;
    // A page shows either an entity's rights or a policy: each setter clears the other source.
    m_policy = nullptr;
    TransferDataToWindow();
}

void wxEditPermissionPanel::SetPolicy(ax::PermissionManager* policy)
{
    m_copy = nullptr;
    m_stored = nullptr;
    m_policy = policy;
    TransferDataToWindow();
}

void wxEditPermissionPanel::ReleaseEntity()
{
    wxEditPanel::ReleaseEntity();
    m_policy = nullptr;
}

ax::PermissionManager* wxEditPermissionPanel::permissionSet() const
{
    // The working copy takes precedence over a policy when both are set.
    return m_copy ? m_copy->getPermissions() : m_policy;
}

bool wxEditPermissionPanel::TransferDataToWindow()
{
    Freeze();
    // The rows point into the set shown before: they go before anything else is shown.
    m_list->DeleteAllItems();
    ax::PermissionManager* set = permissionSet();
    if (!set) {
        Thaw();
        return false;
    }
    // Each category's group number is its position in the order of categories(), starting at 0.
    int group = 0;
    for (const auto& category : set->categories()) {
        m_list->AddGroup(toWx(category.first), group);
        for (const auto& p : *category.second) {
            long row = m_list->InsertItem(group, -1, toWx(p.first));
            if (row < 0)
                continue;
            m_list->SetItem(row, 1, toWx(p.second->valueText()));
            // Each item row keeps a pointer into the shown set; onItemActivated and Validate read
            // it back, so the rows are only valid while that set lives.
            m_list->SetItemData(row, reinterpret_cast<wxUIntPtr>(p.second), 0);
        }
        ++group;
    }
    Layout();
    Thaw();
    return true;
}

long wxEditPermissionPanel::findRow(const wxString& name) const
{
    // Scans every row and skips headers; the first item row with that exact text wins.
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->IsItemRow(row) && m_list->GetItemText(row) == name)
            return row;
    return -1;
}

void wxEditPermissionPanel::onItemActivated(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (!m_list->IsItemRow(row))
        return;
    // The check uses the working copy's name, so a copy renamed away from Administrators is no
    // longer refused here.
    if (m_copy && m_copy->getName() == ax::String(L"Administrators")) {
        showError(this, wxS("Unable to modify permissions for this group."));
        return;
    }
    if (!permissionSet())
        return;
    auto* permission = reinterpret_cast<ax::Permission*>(m_list->GetItemData(row, 0));
    if (!permission)
        return;
    // Only bool and int permissions have a dialog; other kinds are left as they are.
    if (auto* b = dynamic_cast<ax::BoolPermission*>(permission)) {
        wx::wxBoolPermDialog dialog(this, wxS("Permission Settings"), wxDefaultPosition, wxDefaultSize,
                                    wxS("wxBoolPermDialog"));
        dialog.SetPermission(b->getValue(), b->getDescription());
        // Cancelling, or a dialog without a value control, leaves the permission unchanged.
        if (showModal(dialog) != wxID_OK || !dialog.GetValueCtrl())
            return;
        // The value goes straight into the shown set, the copy's or the policy's, through the
        // row's pointer.
        b->setValue(dialog.GetValue());
    } else if (auto* n = dynamic_cast<ax::IntPermission*>(permission)) {
        wx::wxIntPermDialog dialog(this, wxS("Permission Settings"), wxDefaultPosition, wxDefaultSize,
                                   wxS("wxIntPermDialog"));
        dialog.SetPermission(n->getValue(), n->getDescription());
        if (showModal(dialog) != wxID_OK || !dialog.GetValueCtrl())
            return;
        n->setValue(dialog.GetValue());
    } else {
        return;
    }
    // The setting column is redrawn from the permission's own text, not from the dialog.
    m_list->SetItem(row, 1, toWx(permission->valueText()));
}

bool wxEditPermissionPanel::Validate()
{
    // Only a policy is checked; a group's rights, and a page showing a copy, always pass.
    if (!m_policy || m_copy)
        return true;
    const long dodRow = findRow(toWx(ax::kDodRequirements));
    const long minimumRow = findRow(toWx(ax::kMinimumPasswordLength));
    // A policy without either row has nothing to compare and passes.
    if (dodRow < 0 || minimumRow < 0)
        return true;
    auto* dod = dynamic_cast<ax::BoolPermission*>(reinterpret_cast<ax::Permission*>(m_list->GetItemData(dodRow, 0)));
    auto* minimum =
        dynamic_cast<ax::IntPermission*>(reinterpret_cast<ax::Permission*>(m_list->GetItemData(minimumRow, 0)));
    // E.g. DoD set with a minimum of 6 is refused; a minimum of 8 passes.
    if (dod && minimum && dod->getValue() && minimum->getValue() < 8) {
        showError(this, wxS("Minimum password length is 8 because DoD Requirements is set."));
        return false;
    }
    return true;
}

} // namespace userdesk
