// The members page of the edit notebook: "Members" of a group, "Member Of" of a user.

#include "EditPanel.h"

#include "AppContext.h"
#include "AppFrame.h"
#include "FileListDialog.h"
#include "Messages.h"
#include "TextConversion.h"
#include "widgets/XrcPanel.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <set>

namespace userdesk {

namespace {

// Receives the notes about rows that could not become memberships.
rlog::RLogChannel* memberChannel = RLOG_CHANNEL("debug/userdesk/members");

// The pair that onRemove never separates: admin and the group named Administrators.
const wxString kAdmin(wxS("admin"));
const wxString kAdministrators(wxS("Administrators"));

bool isUser(const ax::Entity* e)
{
    return e && e->kind() == ax::Entity::UserKind;
}

bool isGroup(const ax::Entity* e)
{
    return e && e->kind() == ax::Entity::GroupKind;
}

} // namespace

wxBEGIN_EVENT_TABLE(wxEditMemberPanel, wxEditPanel)
    EVT_BUTTON(XRCID("ID_ADD"), wxEditMemberPanel::onAdd)
    EVT_BUTTON(XRCID("ID_REMOVE"), wxEditMemberPanel::onRemove)
    EVT_BUTTON(wxID_ADD, wxEditMemberPanel::onAdd)
    EVT_BUTTON(wxID_REMOVE, wxEditMemberPanel::onRemove)
    EVT_LIST_ITEM_RIGHT_CLICK(XRCID("ID_MEMBERLIST"), wxEditMemberPanel::onListRightClick)
    EVT_LIST_KEY_DOWN(XRCID("ID_MEMBERLIST"), wxEditMemberPanel::onListKeyDown)
wxEND_EVENT_TABLE()

wxEditMemberPanel::wxEditMemberPanel(wxWindow* parent, const wxString& name)
    : wxEditPanel(parent, name, "ID_EDIT_MEMBER")
{
    // The page owns its icon list and the list control only borrows it, which is why the
    // destructor detaches it.
    m_icons.reset(createEntityImageList(appContext().runtimeDir));
    m_list = new wx::wxListGroupCtrl(m_resource, wxXmlResource::GetXRCID("ID_MEMBERLIST"), wxDefaultPosition,
                                     wxSize(200, 300));
    // The list takes the place of the XRC placeholder "ID_MEMBERLIST"; when there is none, it is
    // appended to the page's sizer instead.
    if (!wxXmlResource::Get()->AttachUnknownControl(wxS("ID_MEMBERLIST"), m_list, m_resource)) {
        if (wxSizer* sizer = m_resource->GetSizer())
            sizer->Add(m_list, 1, wxEXPAND);
    }
    m_list->SetImageList(m_icons.get(), wxIMAGE_LIST_SMALL);
    // Two sections keep group rows and user rows apart; findRow and AddEntityRow look a name up
    // per section.
    m_list->AddGroup(wxS("Access Control Groups"), GroupsGroup);
    m_list->AddGroup(wxS("Users"), UsersGroup);
    m_list->InsertColumn(0, wxS("Name"), wxLIST_FORMAT_LEFT, 250);
    m_add = dynamic_cast<wxButton*>(m_resource->FindWindow(wxID_ADD));
    m_remove = dynamic_cast<wxButton*>(m_resource->FindWindow(wxID_REMOVE));
}

wxEditMemberPanel::~wxEditMemberPanel()
{
    // The list is destroyed with the page's windows, after the icons.
    m_list->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

void wxEditMemberPanel::SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity)
{
    m_copy = workingCopy;
    m_stored = storedEntity;
    m_pending.reset();
    TransferDataToWindow();
    // TransferDataToWindow marks the page edited whenever it adds rows, so the mark is cleared
    // after a fresh load.
    m_edited = false;
    const bool user = isUser(workingCopy);
    if (m_add)
        m_add->SetLabel(user ? wxS("Add to Group") : wxS("Add Group Member"));
    if (m_remove)
        m_remove->SetLabel(user ? wxS("Remove from Group") : wxS("Remove Group Member"));
    m_resource->Layout();
}

void wxEditMemberPanel::ReleaseEntity()
{
    wxEditPanel::ReleaseEntity();
    m_pending.reset();
    m_edited = false;
}

void wxEditMemberPanel::RebindEntity(ax::Entity* workingCopy, ax::Entity* storedEntity)
{
    // Only swaps the objects the page works on; the rows, pending groups and edited mark stay as
    // the user left them.
    m_copy = workingCopy;
    m_stored = storedEntity;
}

int wxEditMemberPanel::rowGroup(long row) const
{
    const wx::ListGroup* users = m_list->GetGroup(UsersGroup);
    // A section covers rows first to first + count - 1; a row outside both ranges gives -1.
    if (users && row >= users->first && row < users->first + users->count)
        return UsersGroup;
    const wx::ListGroup* groups = m_list->GetGroup(GroupsGroup);
    if (groups && row >= groups->first && row < groups->first + groups->count)
        return GroupsGroup;
    return -1;
}

long wxEditMemberPanel::findRow(const wxString& text, int group) const
{
    // The list's own search ignores letter case and also finds header rows; rows here are
    // the exact names of the store's entities.
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        if (!m_list->IsItemRow(row) || m_list->GetItemText(row) != text)
            continue;
        // A group of -1 accepts a match in either section.
        if (group == -1 || rowGroup(row) == group)
            return row;
    }
    return -1;
}

bool wxEditMemberPanel::HasEntityRow(const wxString& name) const
{
    return findRow(name) >= 0;
}

std::vector<wxString> wxEditMemberPanel::GetRowTexts() const
{
    std::vector<wxString> texts;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->IsItemRow(row))
            texts.push_back(m_list->GetItemText(row));
    return texts;
}

bool wxEditMemberPanel::TransferDataToWindow()
{
    if (!m_copy || !m_stored)
        return false;
    m_resource->Freeze();
    std::vector<ax::Entity*> related;
    // A user's page lists the groups that hold it; a group's page lists its members.
    if (isUser(m_stored)) {
        std::vector<ax::Group*> groups;
        store().getParentGroups(*m_stored, groups);
        related.assign(groups.begin(), groups.end());
    } else if (auto* g = dynamic_cast<ax::Group*>(m_stored)) {
        for (const auto& m : g->getMembers())
            related.push_back(m.second);
    }
    // A multiset, so two rows with the same text are both kept only when the store gives that name
    // twice.
    std::multiset<wxString> names;
    for (ax::Entity* e : related) {
        const wxString name = toWx(e->getName());
        const int group = isUser(e) ? UsersGroup : GroupsGroup;
        long row = findRow(name, group);
        if (row < 0) {
            AddEntityRow(e);
        } else {
            // A row kept from before may name an object the store has since replaced.
            m_list->SetItemData(row, reinterpret_cast<wxUIntPtr>(e), 0);
        }
        names.insert(name);
    }
    std::vector<wxString> stale;
    // Each kept row uses up one matching name, and rows left over are stale. For example, names
    // {a, b} against rows a, b, c leave c to be deleted.
    for (const wxString& text : GetRowTexts()) {
        auto it = names.find(text);
        if (it == names.end())
            stale.push_back(text);
        else
            names.erase(it);
    }
    for (const wxString& text : stale) {
        // Rows are found again by text for each deletion, because each deletion shifts the row
        // numbers after it.
        long row = findRow(text);
        if (row >= 0)
            m_list->DeleteItem(row);
    }
    m_resource->Thaw();
    return true;
}

void wxEditMemberPanel::AddEntityRow(ax::Entity* entity)
{
    if (!isUser(entity) && !isGroup(entity))
        return;
    const int group = isUser(entity) ? UsersGroup : GroupsGroup;
    const wxString name = toWx(entity->getName());
    // A name already in its section is not added again, and the edited mark is then left alone.
    if (findRow(name, group) >= 0)
        return;
    long row = m_list->InsertItem(group, -1, name, group);
    if (row < 0)
        return;
    // The row keeps a pointer to the entity as its item data; TransferDataToWindow refreshes it,
    // while TransferDataFromWindow goes by name instead.
    m_list->SetItemData(row, reinterpret_cast<wxUIntPtr>(entity), 0);
    m_edited = true;
}

void wxEditMemberPanel::RemoveEntityRow(ax::Entity* entity)
{
    long row = findRow(toWx(entity->getName()));
    if (row < 0)
        return;
    m_list->DeleteItem(row);
    m_edited = true;
}

std::vector<ax::Group*> wxEditMemberPanel::GetPendingGroups() const
{
    // A copy of the groups from the last TransferDataFromWindow; it is empty before that and after
    // a new entity is set.
    return m_pending ? *m_pending : std::vector<ax::Group*>();
}

bool wxEditMemberPanel::TransferDataFromWindow()
{
    if (!m_copy)
        return false;
    ax::UserManager& s = store();
    // Each call starts a new pending list, so groups from an earlier call never pile up.
    m_pending.reset(new std::vector<ax::Group*>);
    auto* copy = dynamic_cast<ax::Group*>(m_copy);
    std::set<ax::String> rowNames;
    for (const wxString& text : GetRowTexts()) {
        // Rows are resolved by name: the store may have swapped the object a row was made
        // for (an update or an undo), and only what the store holds may become a member.
        ax::Entity* entity = s.findEntity(toStore(text));
        if (!entity || (!isUser(entity) && !isGroup(entity))) {
            rLog(memberChannel, "row '%s' names no user or group of the store", text.utf8_str().data());
            continue;
        }
        // A group's copy gets its members directly; for a user, the chosen groups are only kept in
        // the pending list.
        if (copy) {
            // A group never becomes a member of itself.
            if (entity == m_stored || entity->getName() == copy->getName())
                continue;
            rowNames.insert(entity->getName());
            // hasMember is asked first so that an existing member is not reported; an add that
            // fails is logged as a clash of names.
            if (!copy->hasMember(entity) && !copy->addMember(entity))
                rLog(memberChannel, "group already has a member named '%s'", entity->getName().toString().c_str());
        } else if (auto* g = dynamic_cast<ax::Group*>(entity)) {
            m_pending->push_back(g);
        }
    }
    // In the second pass, members whose names no row carries are removed; the removal list is
    // built first so the member map is not changed while it is walked.
    if (copy) {
        std::vector<ax::Entity*> gone;
        for (const auto& m : copy->getMembers())
            if (rowNames.find(m.first) == rowNames.end())
                gone.push_back(m.second);
        for (ax::Entity* e : gone)
            copy->removeMember(e);
    }
    return true;
}

void wxEditMemberPanel::onAdd(wxCommandEvent&)
{
    if (!m_copy || !m_stored)
        return;
    ax::UserManager& s = store();
    // Listed names compare without letter case, so an entity listed as "Ops" is not offered again
    // as "ops".
    std::set<ax::String, ax::StringICompare> listed;
    for (const wxString& text : GetRowTexts())
        listed.insert(toStore(text));
    wx::wxFileListDialog::Entities candidates;
    std::vector<ax::String> names;
    s.getGroupNames(names);
    // For a group, the store's names are filtered by self, by rows already listed and by cycles;
    // for a user, only groups are offered.
    if (isGroup(m_copy)) {
        s.getUserNames(names);
        for (const ax::String& name : names) {
            if (name.icompare(m_stored->getName().c_str()) == 0 || listed.count(name))
                continue;
            ax::Entity* e = s.findEntity(name);
            if (!e)
                continue;
            // A group that holds this group would hold itself through it.
            if (auto* g = dynamic_cast<ax::Group*>(e); g && g->hasMember(m_stored))
                continue;
            candidates.emplace(name, e);
        }
    } else {
        for (const ax::String& name : names) {
            if (listed.count(name))
                continue;
            if (ax::Entity* e = s.findEntity(name); isGroup(e))
                candidates.emplace(name, e);
        }
    }
    wx::wxFileListDialog dialog(this, wxS("Select Entities to Add"), wxS("wxFileListDialog"));
    dialog.Populate(wxS("Please select the group(s)/user(s) to add:"), candidates);
    // Cancelling the choice leaves the page unchanged.
    if (showModal(dialog) != wxID_OK)
        return;
    wx::wxFileListDialog::Entities chosen;
    dialog.GetSelections(chosen);
    // Chosen entries go through AddEntityRow, which sets the edited mark and skips names already
    // in their section.
    for (const auto& entry : chosen)
        AddEntityRow(entry.second);
}

void wxEditMemberPanel::onRemove(wxCommandEvent&)
{
    if (!m_copy)
        return;
    wxArrayInt rows;
    m_list->GetSelections(rows);
    const wxString own = toWx(m_copy->getName());
    // Walks the selection from its end; with the selection in ascending order, each deletion
    // leaves the rows still to be handled in place.
    for (size_t i = rows.size(); i-- > 0;) {
        const long row = rows[i];
        // Selected header rows are skipped.
        if (!m_list->IsItemRow(row))
            continue;
        const wxString text = m_list->GetItemText(row);
        // The admin–Administrators membership is kept from both sides: the Administrators row on
        // admin's page and the admin row on Administrators' page. Other selected rows are still
        // removed.
        if ((isUser(m_copy) && own == kAdmin && text == kAdministrators)
            || (isGroup(m_copy) && own == kAdministrators && text == kAdmin)) {
            showError(this, wxS("Unable to remove 'admin' from 'Administrators'."));
            continue;
        }
        m_list->DeleteItem(row);
        m_edited = true;
    }
}

void wxEditMemberPanel::onListRightClick(wxListEvent& event)
{
    // No menu over header rows; the entries carry the XRCIDs that the event table routes to onAdd
    // and onRemove.
    if (!m_list->IsItemRow(event.GetIndex()))
        return;
    wxMenu menu;
    menu.Append(XRCID("ID_ADD"), wxS("Add Group Member"));
    menu.Append(XRCID("ID_REMOVE"), wxS("Remove Group Member"));
    PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));
}

void wxEditMemberPanel::onListKeyDown(wxListEvent& event)
{
    if (event.GetKeyCode() != WXK_DELETE) {
        event.Skip();
        return;
    }
    // The Delete key is queued as a remove button press, so onRemove runs through the event table
    // once the key event has finished.
    auto* click = new wxCommandEvent(wxEVT_BUTTON, wxID_REMOVE);
    click->SetEventObject(this);
    wxQueueEvent(this, click);
}

} // namespace userdesk
