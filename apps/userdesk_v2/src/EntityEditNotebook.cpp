/*
 * Shows one user, group or policy at a time on a set of edit pages inside a wxAuiNotebook, with a
 * hint panel in its place when nothing is shown. showEntity and showPolicy copy the stored object,
 * rebuild the page set for that kind, and point the pages at both the copy and the stored
 * original. validate and commit then move page values into the copy. When storing, commit hands
 * the copy to an update command on the processor. If the processor refuses, a fresh copy is
 * restored; if it accepts, the notebook drops every pointer to what the command now owns. Exactly
 * one of the entity pair (m_copy, m_stored) or the policy pair (m_policyCopy, m_storedPolicy) is
 * set at a time, or neither.
 */
#include "EntityEditNotebook.h"

#include "AppContext.h"
#include "EntityCommands.h"
#include "Messages.h"
#include "widgets/DockArt.h"

#include <wx/sizer.h>

namespace userdesk {

namespace {

// Help texts placed at the top of each page; showEntity picks the user or group wording by kind,
// and showPolicy picks the policy wording.
const wxString kHint(wxS("Please select a User, Group or Policy to modify."));
const wxString kGeneralUser(wxS("The fields below allow you to modify the attributes of the selected user. If the account is not enabled the user will not be able to login."));
const wxString kGeneralGroup(wxS("The fields below allow you to modify the attributes of the selected group. If the group is not enabled the members of the group will not inherit any permissions set for the group."));
const wxString kMemberOf(wxS("Displayed below are the groups the selected user belongs to. To add this user to a group simply press 'Add to Group' to select available groups from a list. To remove this user from a group select the group(s) to remove from and press 'Remove from Group'. You can also drag a group from the Management Tree into the box below."));
const wxString kMembers(wxS("Displayed below are the members of the selected group. To add a member simply press 'Add Group Member' to select available members from a list. To remove a member from this group select the member(s) to remove and press 'Remove from Group'. You can also drag a user or group from the Management Tree into the box below."));
const wxString kFtp(wxS("The fields below allow you to associate an existing FTP account with the selected user. When the user is attempting to connect to a device, the FTP account specified must exist on the device to allow the user access."));
const wxString kPermissionsGroup(wxS("Displayed below are the permissions associated with the selected group. To modify a permission simply double-click the item and select the new value from the dialog."));
const wxString kPermissionsPolicy(wxS("Displayed below are the permissions associated with the selected policy. To modify a permission simply double-click the item and select the new value from the dialog."));

} // namespace

wxAuiNotebook* createNotebook(wxWindow* parent)
{
    wxSize client = parent->GetClientSize();
    // Positioned at the point given by the parent's client width and height, with an initial 430
    // by 200 size, and tabs at the bottom as in the edit notebook.
    return new wxAuiNotebook(parent, wxID_ANY, wxPoint(client.x, client.y), wxSize(430, 200),
                             wxAUI_NB_BOTTOM | wxBORDER_NONE | wxCLIP_CHILDREN | wxCLIP_SIBLINGS);
}

EntityEditNotebook::EntityEditNotebook(wxWindow* frame, wxCommandProcessor* processor)
    : m_processor(processor)
{
    m_container = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_notebook = new wxAuiNotebook(m_container, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_NB_BOTTOM | wxBORDER_NONE | wxCLIP_CHILDREN | wxCLIP_SIBLINGS);
    // The notebook takes ownership of the art object.
    m_notebook->SetArtProvider(new wx::wxLumivoTabArt);
    m_general = new wxEditGeneralPanel(m_notebook, wxS("wxEditGeneralPanel"));
    m_members = new wxEditMemberPanel(m_notebook, wxS("wxEditMemberPanel"));
    m_ftp = new wxEditFtpPanel(m_notebook, wxS("wxEditFtpPanel"));
    m_permissions = new wxEditPermissionPanel(m_notebook, wxS("wxEditPermissionPanel"));
    m_notebook->InsertPage(0, m_general, wxS("General"));
    m_notebook->InsertPage(1, m_members, wxS("Members"));
    // The FTP and permissions pages are children of the notebook but not yet pages of it; they
    // stay hidden until showEntity or showPolicy inserts them.
    m_ftp->Hide();
    m_permissions->Hide();

    m_hint = new wxPanel(m_container);
    auto* text = new wxStaticText(m_hint, wxID_ANY, kHint, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    inner->Add(text, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    outer->Add(inner, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    m_hint->SetSizer(outer);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The notebook and the hint share the container with equal proportion; showEntity and
    // showPolicy hide the hint, and clear hides the notebook, so whichever remains fills the pane.
    sizer->Add(m_notebook, 1, wxEXPAND);
    sizer->Add(m_hint, 1, wxEXPAND);
    m_container->SetSizer(sizer);
}

EntityEditNotebook::~EntityEditNotebook()
{
    // The pages are windows of the notebook; those not in it go with their parent.
    for (int i = static_cast<int>(m_notebook->GetPageCount()) - 1; i >= 0; --i)
        m_notebook->DeletePage(static_cast<size_t>(i));
}

void EntityEditNotebook::removePage(wxWindow* page)
{
    int index = pageIndex(page);
    if (index != wxNOT_FOUND) {
        // RemovePage detaches without destroying, and the page is still a child of the notebook,
        // so it is hidden to keep it from staying on screen.
        m_notebook->RemovePage(static_cast<size_t>(index));
        page->Hide();
    }
}

void EntityEditNotebook::showEntity(ax::Entity* entity)
{
    // Freeze and Thaw batch the page inserts, removals and renames into one redraw.
    m_notebook->Freeze();
    m_policyCopy.reset();
    m_storedPolicy = nullptr;
    m_copy.reset();
    m_stored = entity;
    // Any kind other than UserKind is treated as a group and copied through the Group cast. The
    // entity must not be null, because it is dereferenced here.
    bool user = entity->kind() == ax::Entity::UserKind;
    if (user)
        m_copy.reset(new ax::User(static_cast<const ax::User&>(*entity)));
    else
        m_copy.reset(new ax::Group(static_cast<const ax::Group&>(*entity)));
    // The copy tells nobody of its changes: the store hears of them only through the
    // update command that swaps the copy in.
    m_copy->setListener(nullptr);

    if (pageIndex(m_general) == wxNOT_FOUND)
        m_notebook->InsertPage(0, m_general, wxS("General"));
    m_general->SetMessage(user ? kGeneralUser : kGeneralGroup);
    m_general->SetEntity(m_copy.get(), m_stored);
    if (pageIndex(m_members) == wxNOT_FOUND)
        m_notebook->InsertPage(1, m_members, wxS("Members"));
    m_members->SetMessage(user ? kMemberOf : kMembers);
    m_members->SetEntity(m_copy.get(), m_stored);
    // Users get General, Member Of and FTP; groups get General, Members and Permissions. Page 1 is
    // renamed rather than replaced, because the members page serves both kinds.
    if (user) {
        m_ftp->SetMessage(kFtp);
        m_ftp->SetEntity(m_copy.get(), m_stored);
        m_notebook->SetPageText(1, wxS("Member Of"));
        if (pageIndex(m_ftp) == wxNOT_FOUND)
            m_notebook->InsertPage(2, m_ftp, wxS("FTP"));
        removePage(m_permissions);
    } else {
        m_permissions->SetMessage(kPermissionsGroup);
        m_permissions->SetEntity(m_copy.get(), m_stored);
        m_notebook->SetPageText(1, wxS("Members"));
        if (pageIndex(m_permissions) == wxNOT_FOUND) {
            m_permissions->Show();
            // Clamped so the index never exceeds the page count. Coming from a user (3 pages),
            // Permissions goes in at 3, and removing FTP then leaves it at 2. Coming from a
            // policy, the permissions page is already present, so it is not inserted again.
            m_notebook->InsertPage(std::min<size_t>(3, m_notebook->GetPageCount()), m_permissions, wxS("Permissions"));
        }
        removePage(m_ftp);
    }
    m_notebook->Refresh();
    m_notebook->SetSelection(0);
    m_notebook->Show();
    m_notebook->Thaw();
    m_hint->Hide();
    m_container->Layout();
}

void EntityEditNotebook::showPolicy(ax::PermissionManager* policy, const ax::String& topic)
{
    m_topic = topic;
    m_notebook->Freeze();
    m_copy.reset();
    m_stored = nullptr;
    m_policyCopy.reset();
    m_storedPolicy = policy;
    // A null policy is allowed: then there is no copy, the page gets a null policy, and isModified
    // and commit do nothing for it.
    if (policy)
        m_policyCopy.reset(new ax::PermissionManager(*policy));
    // Permissions is left as the only page, so no selection change is needed.
    removePage(m_general);
    removePage(m_members);
    removePage(m_ftp);
    if (pageIndex(m_permissions) == wxNOT_FOUND) {
        m_notebook->AddPage(m_permissions, wxS("Permissions"));
        m_permissions->Show();
    }
    m_permissions->SetMessage(kPermissionsPolicy);
    m_permissions->SetPolicy(m_policyCopy.get());
    m_notebook->Refresh();
    m_notebook->Show();
    m_notebook->Thaw();
    m_hint->Hide();
    m_container->Layout();
}

void EntityEditNotebook::clear()
{
    m_stored = nullptr;
    m_storedPolicy = nullptr;
    // The pages let go before the copies are destroyed, so no page keeps a pointer to a deleted
    // object.
    releasePages();
    m_copy.reset();
    m_policyCopy.reset();
    m_notebook->Hide();
    m_hint->Show();
    m_container->Layout();
}

void EntityEditNotebook::rebindPages()
{
    // The pages keep their typed values; only the object behind them is new.
    m_copy->setListener(nullptr);
    m_general->SetEntity(m_copy.get(), m_stored);
    m_members->RebindEntity(m_copy.get(), m_stored);
    if (m_copy->kind() == ax::Entity::UserKind)
        m_ftp->SetEntity(m_copy.get(), m_stored);
    else
        m_permissions->SetEntity(m_copy.get(), m_stored);
}

void EntityEditNotebook::forgetStored()
{
    // The command now decides the life of the stored entity or policy, so neither the
    // notebook nor its pages keep a pointer to it until the next item is shown.
    m_stored = nullptr;
    m_storedPolicy = nullptr;
    // The pages also drop the working copy, which the accepted command now holds.
    releasePages();
}

void EntityEditNotebook::releasePages()
{
    // All four pages are released, including those not currently in the notebook.
    for (wxEditPanel* page : { static_cast<wxEditPanel*>(m_general), static_cast<wxEditPanel*>(m_members),
                               static_cast<wxEditPanel*>(m_ftp), static_cast<wxEditPanel*>(m_permissions) })
        page->ReleaseEntity();
}

bool EntityEditNotebook::isModified() const
{
    // With neither pair set, as after an accepted commit, clear, or a null policy, there is
    // nothing to differ, and the result is false.
    if (m_copy && m_stored)
        return !ax::sameEntity(*m_copy, *m_stored);
    if (m_policyCopy && m_storedPolicy)
        return !m_storedPolicy->equals(*m_policyCopy);
    return false;
}

bool EntityEditNotebook::hasUnstoredChanges()
{
    // commit(false) only transfers page values into the copy, and never submits. For a user, edits
    // on the members page count even when the copy still equals the stored user.
    commit(false);
    if (m_copy && m_copy->kind() == ax::Entity::UserKind && m_members->IsEdited())
        return true;
    return isModified();
}

bool EntityEditNotebook::validate()
{
    if (m_copy) {
        if (!m_general->Validate() || !m_members->Validate())
            return false;
        // The third page checked follows the kind: FTP for a user, permissions for a group.
        return m_copy->kind() == ax::Entity::UserKind ? m_ftp->Validate() : m_permissions->Validate();
    }
    if (m_policyCopy)
        return m_permissions->Validate();
    return true;
}

bool EntityEditNotebook::commit(bool storeIt)
{
    ax::UserManager& s = store();
    if (m_copy) {
        // A page that refuses its transfer stops the commit before any command is made.
        if (!m_general->TransferDataFromWindow() || !m_members->TransferDataFromWindow())
            return false;
        if (m_copy->kind() == ax::Entity::UserKind) {
            if (!m_ftp->TransferDataFromWindow())
                return false;
            // Nothing is submitted when not storing, or when neither the copy nor the membership
            // differs; the pending group list is discarded in both cases.
            if (!storeIt || (!isModified() && !m_members->IsEdited())) {
                m_members->DropPendingGroups();
                return true;
            }
            std::vector<ax::Group*> oldGroups;
            // The stored user's current groups become both the undo state and, when the page has
            // no pending groups, the new state, which leaves membership unchanged.
            s.getParentGroups(*m_stored, oldGroups);
            // The command gets a copy of the pending list: a refused command is deleted with
            // it, and the page keeps its own until the command has been accepted.
            auto* command = new UndoRedoUpdateUser(wxS("Update User"), static_cast<ax::User*>(m_stored),
                                                   static_cast<ax::User*>(m_copy.get()),
                                                   m_members->HasPendingGroups() ? m_members->GetPendingGroups()
                                                                                 : oldGroups,
                                                   oldGroups, s);
            // A refused command is deleted by the processor, and with it the copy it held:
            // the notebook keeps its own copy until the command has been accepted.
            ax::Entity* copy = m_copy.release();
            std::unique_ptr<ax::Entity> keep(new ax::User(static_cast<ax::User&>(*copy)));
            // wxCommandProcessor::Submit runs Do and records the command on success. On failure it
            // deletes the command and returns false.
            if (!m_processor->Submit(command, true)) {
                m_copy = std::move(keep);
                rebindPages();
                showError(m_container, wxS("Unable to update the user."));
                return false;
            }
            // The command now has its own copy of the group list, so the page's pending list is no
            // longer needed.
            m_members->DropPendingGroups();
            forgetStored();
            return true;
        }
        // The pending group list applies only to users, so for a group it is discarded.
        m_members->DropPendingGroups();
        if (!m_permissions->TransferDataFromWindow())
            return false;
        if (!storeIt || !isModified())
            return true;
        // Same pattern as for users: the command takes the released copy, and keep is a second
        // copy restored only if the processor refuses.
        ax::Entity* copy = m_copy.release();
        std::unique_ptr<ax::Entity> keep(new ax::Group(static_cast<ax::Group&>(*copy)));
        auto* command = new UndoRedoUpdateGroup(wxS("Update Group"), static_cast<ax::Group*>(m_stored),
                                                static_cast<ax::Group*>(copy), s);
        if (!m_processor->Submit(command, true)) {
            m_copy = std::move(keep);
            rebindPages();
            showError(m_container, wxS("Unable to update the group."));
            return false;
        }
        forgetStored();
        return true;
    }
    if (m_policyCopy) {
        if (!m_permissions->TransferDataFromWindow())
            return false;
        if (!storeIt || !isModified())
            return true;
        ax::PermissionManager* copy = m_policyCopy.release();
        std::unique_ptr<ax::PermissionManager> keep(new ax::PermissionManager(*copy));
        auto* command = new UndoRedoPolicy(wxS("Update Policy"), m_storedPolicy, copy, m_topic, s);
        if (!m_processor->Submit(command, true)) {
            m_policyCopy = std::move(keep);
            // The policy has no rebindPages step; the permissions page is pointed at the restored
            // copy directly.
            m_permissions->SetPolicy(m_policyCopy.get());
            showError(m_container, wxS("Unable to update the policy."));
            return false;
        }
        forgetStored();
        return true;
    }
    // Nothing shown: there is nothing to transfer, and the commit counts as done.
    return true;
}

} // namespace userdesk
