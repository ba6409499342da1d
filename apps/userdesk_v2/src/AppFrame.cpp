/*
 * Implements the main user-management window. Create builds the menu bar, an entity tree inside a
 * notebook and an edit notebook, and docks both panes with the AUI manager. The frame registers
 * itself as the store's listener, and the notification methods keep the tree in step with the
 * store. Adding, deleting, undo and redo go through a wxCommandProcessor whose commands own the
 * entities. The startup event builds the tree, sets up drag and drop and restores the saved
 * layout, and closing asks to save and then writes that layout back.
 */
#include "AppFrame.h"

#include "AppContext.h"
#include "DevicePromptDialog.h"
#include "EntityCommands.h"
#include "FtpSecurity.h"
#include "Messages.h"
#include "SaveDialog.h"
#include "permissionFramework/AtomicFile.h"
#include "TextConversion.h"
#include "permissionFramework/LoginState.h"
#include "threads/Scheduler.h"
#include "widgets/DockArt.h"
#include "widgets/DragEffects.h"

#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/settings.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <climits>

namespace userdesk {

// Posted by code outside this file; onStartup treats the event object as the splash window and
// destroys it once start-up is done.
wxDEFINE_EVENT(wxEVT_APP_STARTUP, wxCommandEvent);

namespace {

rlog::RLogChannel* frameChannel = RLOG_CHANNEL("debug/userdesk");

const wxString kTitle(wxS("Lumivo Gatewarden"));
// These folder labels must match the first path piece that showSelection compares against and the
// folder names used in buildTree and entityPath.
const wxString kUsers(wxS("Users"));
const wxString kGroups(wxS("Access Control Groups"));
const wxString kPolicies(wxS("Policies"));
// Relative to the working folder, not to the runtime folder.
const wxString kSessionFile(wxS("data/session"));

} // namespace

// Tree events are routed by kTreeId, and the delete, add and remove commands are enabled by the
// update-UI handlers listed at the end.
wxBEGIN_EVENT_TABLE(AppFrame, wxFrame)
    EVT_COMMAND(wxID_ANY, wxEVT_APP_STARTUP, AppFrame::onStartup)
    EVT_CLOSE(AppFrame::onClose)
    EVT_MENU(wxID_ABOUT, AppFrame::onAbout)
    EVT_MENU(XRCID("ID_ADD"), AppFrame::onMemberAdd)
    EVT_MENU(XRCID("ID_DEVICE_SECURITY"), AppFrame::onDeviceSecurity)
    EVT_MENU(wxID_DELETE, AppFrame::onDelete)
    EVT_MENU(wxID_EXIT, AppFrame::onExit)
    EVT_MENU(XRCID("ID_NEWUSER"), AppFrame::onAddUser)
    EVT_MENU(XRCID("ID_NEWGROUP"), AppFrame::onAddGroup)
    EVT_MENU(wxID_REDO, AppFrame::onRedo)
    EVT_MENU(XRCID("ID_REMOVE"), AppFrame::onMemberRemove)
    EVT_MENU(wxID_SAVE, AppFrame::onSave)
    EVT_MENU(wxID_UNDO, AppFrame::onUndo)
    EVT_TREE_BEGIN_DRAG(kTreeId, AppFrame::onTreeBeginDrag)
    EVT_TREE_ITEM_RIGHT_CLICK(kTreeId, AppFrame::onTreeItemMenu)
    EVT_TREE_KEY_DOWN(kTreeId, AppFrame::onTreeKeyDown)
    EVT_TREE_SEL_CHANGED(kTreeId, AppFrame::onTreeSelChanged)
    EVT_TREE_SEL_CHANGING(kTreeId, AppFrame::onTreeSelChanging)
    EVT_UPDATE_UI(wxID_DELETE, AppFrame::onUpdateDelete)
    EVT_UPDATE_UI(XRCID("ID_ADD"), AppFrame::onUpdateMemberCommands)
    EVT_UPDATE_UI(XRCID("ID_REMOVE"), AppFrame::onUpdateMemberCommands)
wxEND_EVENT_TABLE()

wxImageList* createEntityImageList(const wxString& runtimeDir)
{
    // The order fixes the image indexes passed to TreePath: 0 for the users folder, 1 for a user,
    // 2 for the groups folder, 3 for a group, 4 for the policies folder and 5 for a policy.
    static const char* const files[] = { "rc/users.png", "rc/user.png", "rc/groups.png",
                                         "rc/group.png", "rc/policies.png", "rc/policy.png" };
    // The caller owns the returned list; Create keeps it in m_images because SetImageList does not
    // take ownership.
    auto* list = new wxImageList(16, 16, true);
    for (const char* f : files) {
        wxBitmap bitmap;
        {
            // Silences the toolkit's own error box for a file that cannot be loaded; the failure
            // is handled just below.
            wxLogNull quiet;
            bitmap.LoadFile(runtimeDir + f, wxBITMAP_TYPE_PNG);
        }
        // A missing icon keeps its place, so the indexes of the later icons hold.
        if (!bitmap.IsOk()) {
            bitmap.Create(16, 16);
            rLog(frameChannel, "icon '%s' not found", (runtimeDir + f).utf8_str().data());
        }
        list->Add(bitmap);
    }
    return list;
}

// Runs a command body and turns any std::exception into a log line and an error box, so one
// failing command does not end the event loop; other exception types are not caught.
template <class F>
void AppFrame::guarded(F&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        rLog(frameChannel, "command ended by an error: %s", e.what());
        showError(this, wxString::FromUTF8(e.what()));
    }
}

// The managed window is only attached in Create, by SetManagedWindow.
AppFrame::AppFrame()
    : m_aui(nullptr)
{
}

AppFrame::~AppFrame()
{
    // The store outlives the frame: it must not call a destroyed listener.
    if (m_store && m_store->getListener() == this)
        m_store->setListener(nullptr);
    // The coordinator goes first: its drop targets must not call back into a frame that
    // is being taken apart.
    m_dragAndDrop.reset();
    // Removes and destroys the tree page while the notebook still exists, before the AUI manager
    // lets go of the panes.
    if (m_entityNotebook && m_entityNotebook->GetPageCount() > 0)
        m_entityNotebook->DeletePage(0);
    // Detaches the AUI manager from the frame before the edit notebook, whose container is a
    // managed pane, is freed.
    m_aui.UnInit();
    m_editNotebook.reset();
    m_images.reset();
    m_commands.reset();
    m_scheduler.reset();
}

bool AppFrame::Create(const wxString& title, const wxPoint& pos, const wxSize& size)
{
    // The result is returned only at the end, and the rest of the set-up runs even if the base
    // creation fails.
    bool created = wxFrame::Create(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE | wxSUNKEN_BORDER);
    SetMinSize(wxSize(640, 480));
    // The menu bar comes from the XRC resource and may be missing, which is why the edit menu step
    // below checks for it.
    if (wxMenuBar* bar = wxXmlResource::Get()->LoadMenuBar(this, wxS("ID_USERDESK_MENUBAR")))
        SetMenuBar(bar);
    m_store = &store();
    // From here on, store changes call the on... notification methods below.
    m_store->setListener(this);
    m_images.reset(createEntityImageList(appContext().runtimeDir));
    m_entityNotebook = createNotebook(this);
    m_entityNotebook->SetArtProvider(new wx::wxLumivoTabArt);
    m_tree = new wx::wxTreePathsCtrl(m_entityNotebook, kTreeId, wxDefaultPosition, wxDefaultSize,
                                     wxTR_HAS_BUTTONS | wxBORDER_NONE, wxDefaultValidator, wxS("wxTreePathsCtrl"));
    m_tree->SetImageList(m_images.get());
    m_entityNotebook->AddPage(m_tree, wxS("Management"), false);

    // A limit of -1 leaves the undo history unbounded.
    m_commands.reset(new wxCommandProcessor(-1));
    // The second menu is treated as the Edit menu, whose Undo and Redo labels the processor
    // updates.
    if (GetMenuBar() && GetMenuBar()->GetMenuCount() > 1) {
        m_commands->SetEditMenu(GetMenuBar()->GetMenu(1));
        m_commands->SetMenuStrings();
    }
    m_commands->Initialize();
    m_editNotebook.reset(new EntityEditNotebook(this, m_commands.get()));

    // The left pane's preferred width is 15% of the first display's client area; for an area 1920
    // pixels wide, that is 288 pixels.
    wxRect area = wxDisplay(0u).GetClientArea();
    m_aui.SetManagedWindow(this);
    m_aui.SetArtProvider(new wx::wxLumivoDockArt);
    // Each pane starts from a copy of this shared description and then adds its own settings.
    wxAuiPaneInfo base;
    base.Show().CaptionVisible().PaneBorder(false);
    m_aui.AddPane(m_entityNotebook, wxAuiPaneInfo(base)
                                        .Caption(wxS("Entities"))
                                        .Name(wxS("entities"))
                                        .CloseButton(false)
                                        .Left()
                                        .BestSize(static_cast<int>(area.width * 0.15), area.height));
    // The pane names "entities" and "editEntity" are the keys that layoutUsable looks up in a
    // restored perspective.
    m_aui.AddPane(m_editNotebook->getContainer(),
                  wxAuiPaneInfo(base).Caption(wxS("Entity View")).Name(wxS("editEntity")).CentrePane().PaneBorder(false).CaptionVisible());
    m_aui.SetFlags(wxAUI_MGR_TRANSPARENT_DRAG | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_HINT_FADE
                   | wxAUI_MGR_NO_VENETIAN_BLINDS_FADE);
    m_aui.Update();
    return created;
}

void AppFrame::onStartup(wxCommandEvent& event)
{
    // The scheduler is made once, at start-up; onDeviceSecurity refuses to run before it exists.
    if (!m_scheduler)
        m_scheduler.reset(new threads::Scheduler(1, 5));
    // The cast yields null when the event has no window as its object, and then nothing is
    // destroyed.
    auto* splash = dynamic_cast<wxWindow*>(event.GetEventObject());
    guarded([&] {
        buildTree();
        setupDragAndDrop();
        // Selecting the root shows nothing, because showSelection clears the notebook for a path
        // with fewer than two pieces.
        m_tree->SelectItem(m_tree->GetRootItem());
        m_editNotebook->clear();
    });
    // The layout is restored even if building the tree failed, and the splash goes away either
    // way.
    restorePerspective(kSessionFile);
    if (splash)
        splash->Destroy();
}

// Builds the root-relative path and icon for an entity: a user named ann gets "/Users/ann" with
// image 1, and a group gets image 3 under the groups folder.
wx::TreePath AppFrame::entityPath(const ax::Entity& entity)
{
    if (entity.kind() == ax::Entity::UserKind)
        return wx::TreePath(wxS("/Users/") + toWx(entity.getName()), 1);
    if (entity.kind() == ax::Entity::GroupKind)
        return wx::TreePath(wxS("/Access Control Groups/") + toWx(entity.getName()), 3);
    return wx::TreePath(wxS("/") + toWx(entity.getName()), -1);
}

wxTreeItemId AppFrame::findItem(const wxString& path) const
{
    return m_tree->FindPath(m_tree->GetRootItem(), wx::TreePath(path, -1));
}

// Rebuilds the whole tree from the store inside Freeze and Thaw, so only one repaint happens.
void AppFrame::buildTree()
{
    m_tree->Freeze();
    m_tree->DeleteAllItems();
    wxTreeItemId root = m_tree->AddRoot(wxS("/"));
    ax::UserManager& s = *m_store;
    wxTreeItemId users = m_tree->InsertPath(root, wx::TreePath(wxS("/Users"), 0), false);
    std::vector<ax::String> names;
    s.getUserNames(names);
    for (const ax::String& n : names) {
        // The path is relative to the folder item, so only "/" and the name are given.
        wxTreeItemId item = m_tree->InsertPath(users, wx::TreePath(wxS("/") + toWx(n), 1), false);
        ax::Entity* e = s.findEntity(n);
        // Disabled users and groups are drawn in light grey; onEntityChanged keeps this colour in
        // step afterwards.
        if (e && !e->isEnabled())
            m_tree->SetItemTextColour(item, *wxLIGHT_GREY);
    }
    wxTreeItemId groups = m_tree->InsertPath(root, wx::TreePath(wxS("/Access Control Groups"), 2), false);
    names.clear();
    s.getGroupNames(names);
    for (const ax::String& n : names) {
        wxTreeItemId item = m_tree->InsertPath(groups, wx::TreePath(wxS("/") + toWx(n), 3), false);
        ax::Entity* e = s.findEntity(n);
        if (e && !e->isEnabled())
            m_tree->SetItemTextColour(item, *wxLIGHT_GREY);
    }
    wxTreeItemId policies = m_tree->InsertPath(root, wx::TreePath(wxS("/Policies"), 4), false);
    names.clear();
    // Policy names are taken from the keys of the policy map, and policies get no colour.
    for (const auto& p : s.getPolicies())
        names.push_back(p.first);
    for (const ax::String& n : names)
        m_tree->InsertPath(policies, wx::TreePath(wxS("/") + toWx(n), 5), false);
    m_tree->Expand(root);
    // Each folder is sorted once after all of its items are in place, instead of after every
    // insertion.
    for (const wxString& p : { wxString(wxS("/Users/")), wxString(wxS("/Access Control Groups/")), wxString(wxS("/Policies/")) })
        m_tree->SortChildrenRecursively(findItem(p));
    m_tree->Thaw();
}

// --- store notifications

void AppFrame::onModified(bool modified)
{
    SetTitle(modified ? kTitle + wxS(" *") : kTitle);
}

// Only the new item's siblings are sorted again, not the whole tree.
void AppFrame::onEntityAdded(ax::Entity* entity)
{
    m_tree->Freeze();
    wxTreeItemId item = m_tree->InsertPath(m_tree->GetRootItem(), entityPath(*entity), false);
    if (!entity->isEnabled())
        m_tree->SetItemTextColour(item, *wxLIGHT_GREY);
    m_tree->SortChildrenRecursively(m_tree->GetItemParent(item));
    m_tree->Thaw();
}

void AppFrame::onEntityChanged(ax::Entity* entity)
{
    // Any entity that is not a user is looked up under the groups folder, and a re-enabled one
    // goes back to black.
    wxString folder = entity->kind() == ax::Entity::UserKind ? kUsers : kGroups;
    wxTreeItemId item = findItem(wxS("/") + folder + wxS("/") + toWx(entity->getName()));
    if (item.IsOk())
        m_tree->SetItemTextColour(item, entity->isEnabled() ? *wxBLACK : *wxLIGHT_GREY);
}

void AppFrame::onEntityRemoved(const ax::String& name)
{
    // The entity shown in the notebook leaves the store (deleted, or its adding undone):
    // its command owns it now and may free it, so the notebook lets go of it.
    ax::Entity* shown = m_editNotebook->getStoredEntity();
    if (shown && shown->getName() == name)
        m_editNotebook->clear();
    m_tree->Freeze();
    // The name alone does not tell the folder, so a delete is tried under both the users and the
    // groups folder.
    m_tree->DeletePath(wx::TreePath(wxS("/Users/") + toWx(name), -1), m_tree->GetRootItem());
    m_tree->DeletePath(wx::TreePath(wxS("/Access Control Groups/") + toWx(name), -1), m_tree->GetRootItem());
    m_tree->Thaw();
}

void AppFrame::onEntityRenamed(const ax::String& oldName, const ax::String& newName)
{
    // The store already holds the entity under its new name, so the entity's kind, and with it the
    // folder, is found from newName; if nothing is found, the groups folder is used.
    ax::Entity* entity = m_store->findEntity(newName);
    wxString folder = entity && entity->kind() == ax::Entity::UserKind ? kUsers : kGroups;
    wx::TreePath path(wxS("/") + folder + wxS("/") + toWx(oldName), -1);
    wxTreeItemId item = m_tree->FindPath(m_tree->GetRootItem(), path);
    if (!item.IsOk()) {
        showError(this, wxS("Unable to find tree path '") + path.toString() + wxS("'."));
        return;
    }
    m_tree->Freeze();
    // Only the label changes, so the item, and any selection on it, stays in place.
    m_tree->SetItemText(item, toWx(newName));
    m_tree->SortChildrenRecursively(m_tree->GetItemParent(item));
    m_tree->Thaw();
}

void AppFrame::onMemberAdded(ax::Group* group, ax::Entity* member)
{
    // The members page is updated only when the changed group is the one being edited.
    ax::Entity* shown = m_editNotebook->getStoredEntity();
    if (shown && shown->getName() == group->getName())
        m_editNotebook->getMembersPage()->AddEntityRow(member);
}

void AppFrame::onMemberRemoved(ax::Group* group, ax::Entity* member)
{
    ax::Entity* shown = m_editNotebook->getStoredEntity();
    if (shown && shown->getName() == group->getName())
        m_editNotebook->getMembersPage()->RemoveEntityRow(member);
}

// --- delete

bool AppFrame::canDeleteSelection() const
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus || focus->GetId() != kTreeId)
        return false;
    wxTreeItemId sel = m_tree->GetSelection();
    wxTreeItemId root = m_tree->GetRootItem();
    if (!sel.IsOk() || sel == root)
        return false;
    wxTreeItemId parent = m_tree->GetItemParent(sel);
    if (parent == root || parent == findItem(wxS("/Policies/")))
        return false;
    wxString text = m_tree->GetItemText(sel);
    // These names are protected by label text alone, whether the item is a user or a group.
    if (text == wxS("admin") || text == wxS("Administrators"))
        return false;
    ax::User* current = ax::LoginState::instance().getUser();
    // The user who is logged in cannot delete their own entry.
    return !(current && toWx(current->getName()) == text);
}

void AppFrame::onUpdateDelete(wxUpdateUIEvent& event)
{
    event.Enable(canDeleteSelection());
}

void AppFrame::onTreeKeyDown(wxTreeEvent& event)
{
    // The key is turned into a posted Delete command, so deletion runs through onDelete after key
    // handling has finished.
    if (event.GetKeyCode() == WXK_DELETE && canDeleteSelection()) {
        wxCommandEvent menu(wxEVT_MENU, wxID_DELETE);
        wxPostEvent(this, menu);
        return;
    }
    event.Skip();
}

void AppFrame::onDelete(wxCommandEvent&)
{
    wxWindow* focus = wxWindow::FindFocus();
    // Acts only while the tree has focus, the same rule that canDeleteSelection applies.
    if (!focus || focus->GetId() != kTreeId)
        return;
    guarded([&] {
        wxTreeItemId sel = m_tree->GetSelection();
        if (!sel.IsOk())
            return;
        ax::Entity* entity = m_store->findEntity(toStore(m_tree->GetItemText(sel)));
        if (!entity)
            return;
        wxString name = entity->kind() == ax::Entity::UserKind    ? wxS("Delete User")
                      : entity->kind() == ax::Entity::GroupKind ? wxS("Delete Group")
                                                                : wxS("Delete Entity");
        // Passing true keeps the command on the undo stack, and the delete command holds the
        // entity from then on.
        if (!m_commands->Submit(new UndoRedoDeleteEntity(name, entity, *m_store), true))
            showError(this, wxS("Unable to delete the entity."));
    });
}

// --- add, undo, redo

void AppFrame::addEntity(bool user)
{
    const wxString folder = user ? wxS("/Users/") : wxS("/Access Control Groups/");
    const wxString stem = user ? wxS("User ") : wxS("Group ");
    const wxString failure = user ? wxS("Unable to create new user.") : wxS("Unable to create new group.");
    guarded([&] {
        wxString name;
        // Picks the first free name from "User 1" to "User 999": with "User 1" and "User 2" taken,
        // it picks "User 3". If all 999 are taken, nothing is created.
        for (int n = 1; n <= 999 && name.empty(); ++n) {
            wxString candidate = stem + wxString::Format(wxS("%d"), n);
            // The store ignores letter case: a name it holds in another case is taken too.
            if (!findItem(folder + candidate).IsOk() && !m_store->findEntity(toStore(candidate)))
                name = candidate;
        }
        if (name.empty()) {
            showError(this, failure);
            return;
        }
        // After a successful Submit the entity belongs to its command; it is deleted here only
        // when the direct add without a processor fails.
        ax::Entity* entity = user ? static_cast<ax::Entity*>(new ax::User(toStore(name)))
                                  : new ax::Group(toStore(name), m_store->getDefinitions());
        if (m_commands) {
            if (!m_commands->Submit(new UndoRedoAddEntity(user ? wxS("Add User") : wxS("Add Group"), entity, *m_store),
                                    true)) {
                showError(this, failure);
                return;
            }
        } else if (!m_store->addEntity(entity)) {
            delete entity;
            showError(this, failure);
            return;
        }
        // Selecting the new item goes through the selection-changing check, which validates and
        // commits the previous edit, and then shows the new entity.
        wxTreeItemId item = findItem(folder + name);
        if (item.IsOk())
            m_tree->SelectItem(item);
    });
}

void AppFrame::onAddUser(wxCommandEvent&)
{
    addEntity(true);
}

void AppFrame::onAddGroup(wxCommandEvent&)
{
    addEntity(false);
}

void AppFrame::undoOrRedo(bool undo)
{
    guarded([&] {
        // Nothing is done, and nothing is asked, when there is nothing to undo or redo.
        if (undo ? !m_commands->CanUndo() : !m_commands->CanRedo())
            return;
        // Undo replaces what the edit pages show, so any edit not yet stored is lost unless the
        // person agrees to continue.
        if (m_editNotebook->hasUnstoredChanges()) {
            int answer = showMessage(this,
                                     wxS("The changes to the item you are editing have not been stored.\n"
                                         "Do you want to continue and lose your changes?"),
                                     kCaption, wxYES_NO | wxICON_EXCLAMATION);
            if (answer != wxYES)
                return;
        }
        bool done = undo ? m_commands->Undo() : m_commands->Redo();
        if (!done)
            showError(this, undo ? wxS("Unable to undo the last operation.") : wxS("Unable to redo the next operation."));
        // The shown entity is refreshed even when the undo or redo failed, because the store may
        // still have changed.
        showSelectionAfterUndo();
    });
}

// Reloads the edit pages from the store for the selected user, group or policy, and leaves them
// alone when the root or a folder is selected.
void AppFrame::showSelectionAfterUndo()
{
    wxTreeItemId sel = m_tree->GetSelection();
    wxTreeItemId root = m_tree->GetRootItem();
    if (!sel.IsOk() || sel == root || m_tree->GetItemParent(sel) == root)
        return;
    ax::String text = toStore(m_tree->GetItemText(sel));
    if (m_tree->GetItemParent(sel) == findItem(wxS("/Policies/"))) {
        m_editNotebook->showPolicy(m_store->getPolicies().getPolicy(text), text);
        return;
    }
    // The selected item may be gone with the undone command: the tree then selects
    // another, and whatever is shown must be a stored entity.
    if (ax::Entity* e = m_store->findEntity(text))
        m_editNotebook->showEntity(e);
    else
        m_editNotebook->clear();
}

void AppFrame::onUndo(wxCommandEvent&)
{
    undoOrRedo(true);
}

void AppFrame::onRedo(wxCommandEvent&)
{
    undoOrRedo(false);
}

// --- save and close

bool AppFrame::saveStore()
{
    // The runtime folder is a plain prefix, so the error names base followed by "data/users.xml";
    // for the default "./" that is "./data/users.xml".
    const wxString base = appContext().runtimeDir;
    // The store writes a temporary file and renames it over the old one, so a failure
    // leaves the old file whole; it must still be said, or the person closes believing
    // the changes are kept.
    if (m_store->saveUsers(base.ToStdString(wxConvUTF8)))
        return true;
    showError(this, wxS("The following files could not be saved: \n - ") + base + wxS("data/users.xml"));
    return false;
}

void AppFrame::onSave(wxCommandEvent&)
{
    guarded([&] {
        wxTreeItemId root = m_tree->GetRootItem();
        wxTreeItemId sel = m_tree->GetSelection();
        // Only an entity or policy item has an edit open; a validation or commit failure stops the
        // save before anything is written.
        if (sel.IsOk() && sel != root && m_tree->GetItemParent(sel) != root) {
            if (!m_editNotebook->validate() || !m_editNotebook->commit(true))
                return;
            // The committed copy belongs to its command now, and the pages left on screen
            // would edit nothing: what is typed next would be lost without a question at
            // close. They are filled again from the stored item, which stays selected.
            showSelectionAfterUndo();
        }
        if (saveStore()) {
            // Undo cannot reach back past what is on disk.
            m_commands->ClearCommands();
            m_commands->SetMenuStrings();
        }
    });
}

void AppFrame::onExit(wxCommandEvent&)
{
    // False lets onClose veto the close when the person cancels.
    Close(false);
}

bool AppFrame::hasChanges()
{
    // The store's own modified flag is checked first, so the edit pages are compared only when the
    // store is unchanged.
    if (m_store->isModified())
        return true;
    try {
        return m_editNotebook->hasUnstoredChanges();
    } catch (const std::exception& e) {
        // Whether the shown edit differs is unknown: asking loses nothing, closing might.
        rLog(frameChannel, "close: the shown edit cannot be compared: %s", e.what());
        return true;
    }
}

void AppFrame::onClose(wxCloseEvent& event)
{
    // On Yes the close goes on only if validation, commit and save all succeed, on No it goes on
    // without saving, and any other answer keeps the frame open when the close can be vetoed.
    if (hasChanges()) {
        int answer = askToSave(this);
        bool closing = answer == wxID_NO;
        if (answer == wxID_YES)
            guarded([&] { closing = m_editNotebook->validate() && m_editNotebook->commit(true) && saveStore(); });
        if (!closing && event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    // The layout is written on every close that goes ahead, whether or not anything was saved.
    savePerspective(kSessionFile);
    event.Skip();
}

bool AppFrame::savePerspective(const wxString& path)
{
    // The file is rewritten whole: start from an empty configuration, not from the old file.
    wxMemoryInputStream nothing(nullptr, 0);
    wxFileConfig config(nothing, wxConvAuto());
    config.SetPath(wxS("/app"));
    // The minimized and maximized flags are written before the state is undone below, so they
    // describe the frame as it was.
    config.Write(wxS("minimized"), IsIconized());
    config.Write(wxS("maximized"), IsMaximized());
    // The rectangle kept is the normal one, which a maximized frame is restored over.
    if (IsIconized())
        Iconize(false);
    if (IsMaximized())
        Maximize(false);
    wxRect r = GetScreenRect();
    // Stored as "x,y,width,height", for example "100,50,800,600", which restorePerspective splits
    // on commas.
    config.Write(wxS("rect"), wxString::Format(wxS("%d,%d,%d,%d"), r.x, r.y, r.width, r.height));
    config.Write(wxS("perspective"), m_aui.SavePerspective());
    wxMemoryOutputStream out;
    if (!config.Save(out, wxConvUTF8)) {
        rLog(frameChannel, "session '%s' not written: cannot format it", path.utf8_str().data());
        return false;
    }
    // Copies the formatted bytes out of the memory stream so they can be written in one replacing
    // file write.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    if (!ax::writeFileReplacing(path.ToStdString(wxConvUTF8), bytes)) {
        rLog(frameChannel, "session '%s' not written", path.utf8_str().data());
        return false;
    }
    return true;
}

// Accepts a pane layout only when both named panes exist, are shown and docked, with the tree on
// one side and the editor in the centre.
bool AppFrame::layoutUsable()
{
    const wxAuiPaneInfo& tree = m_aui.GetPane(wxS("entities"));
    const wxAuiPaneInfo& edit = m_aui.GetPane(wxS("editEntity"));
    if (!tree.IsOk() || !edit.IsOk() || !tree.IsShown() || !edit.IsShown() || tree.IsFloating() || edit.IsFloating())
        return false;
    switch (tree.dock_direction) {
    case wxAUI_DOCK_TOP:
    case wxAUI_DOCK_BOTTOM:
    case wxAUI_DOCK_LEFT:
    case wxAUI_DOCK_RIGHT:
        break;
    default:
        return false;
    }
    return edit.dock_direction == wxAUI_DOCK_CENTER;
}

bool AppFrame::restorePerspective(const wxString& path)
{
    // A missing or damaged file is no error for the person: the frame keeps its layout,
    // and the toolkit's own complaints must not reach the screen.
    wxLogNull quiet;
    if (!wxFileName::FileExists(path))
        return false;
    wxFileInputStream in(path);
    if (!in.IsOk())
        return false;
    wxFileConfig config(in, wxConvAuto());
    config.SetPath(wxS("/app"));

    wxString rect;
    if (config.Read(wxS("rect"), &rect)) {
        std::vector<ax::String> pieces;
        // "10,20,800,600" gives four pieces and SetSize(10, 20, 800, 600); pieces after the fourth
        // are ignored, and fewer than four reject the rectangle.
        ax::String::tokenize(toStore(rect), ax::String(L","), pieces);
        // x, y, width and height; -1 lets the toolkit choose. Anything else is ignored
        // whole rather than half applied.
        int v[4] = {};
        bool numbers = pieces.size() >= 4;
        for (size_t i = 0; numbers && i < 4; ++i) {
            long n = 0;
            // Each piece must be a base-ten number that fits an int; the first bad piece stops the
            // loop and rejects the rectangle.
            numbers = toWx(pieces[i]).ToLong(&n, 10) && n >= INT_MIN && n <= INT_MAX;
            v[i] = static_cast<int>(n);
        }
        if (numbers) {
            SetSize(v[0], v[1], v[2], v[3]);
            bool maximized = false;
            // Maximizing is applied only after a usable rectangle, so the normal size lies under
            // the maximized frame.
            if (config.Read(wxS("maximized"), &maximized) && maximized)
                Maximize(true);
        } else {
            rLog(frameChannel, "session '%s': window rectangle '%s' ignored", path.utf8_str().data(),
                 rect.utf8_str().data());
        }
    }

    wxString perspective;
    if (config.Read(wxS("perspective"), &perspective)) {
        // A layout that hides a pane, floats it or moves the editor out of the centre
        // cannot come from this frame; the layout it had stays.
        const wxString before = m_aui.SavePerspective();
        if (!m_aui.LoadPerspective(perspective, false) || !layoutUsable()) {
            rLog(frameChannel, "session '%s': pane layout ignored", path.utf8_str().data());
            m_aui.LoadPerspective(before, false);
        }
        // LoadPerspective is called without updating, so the panes are laid out once, here, for
        // whichever layout stays.
        m_aui.Update();
    }
    // True means the file could be read, even when the rectangle or the layout in it was ignored.
    return true;
}

void AppFrame::onAbout(wxCommandEvent&)
{
    wxBitmap bitmap;
    {
        wxLogNull quiet;
        bitmap.LoadFile(appContext().runtimeDir + wxS("rc/splash.bmp"), wxBITMAP_TYPE_BMP);
    }
    // Without the splash bitmap, no about box is shown at all.
    if (!bitmap.IsOk())
        return;
    // The about texts are drawn onto the loaded bitmap, inside a band of it, before the dialog
    // shows it.
    wx::drawAboutInfo(appContext().about, bitmap, wxRect(8, 286, 596, 48));
    wx::wxSplashDialog about(this, wxID_ANY, wxS("About Lumivo Gatewarden"), bitmap, wxDefaultPosition, wxDefaultSize,
                             wxDEFAULT_DIALOG_STYLE, wxS("wxSplashDialog"));
    about.CentreOnParent(wxBOTH);
    about.ShowModal();
}

// --- device security

void AppFrame::onDeviceSecurity(wxCommandEvent&)
{
    if (!m_scheduler) {
        rLog(frameChannel, "device security before start-up: no scheduler yet");
        return;
    }
    wx::wxDevicePromptDialog prompt(this, wxS("Device Connection Setup"), wxS("wxDevicePromptDialog"));
    if (showModal(prompt) != wxID_OK)
        return;
    // The security object lives on the stack and uses the frame's scheduler, so its dialog is
    // shown modally while the object still exists.
    FtpSecurity security(m_scheduler.get());
    security.setDevice(toStore(prompt.GetAddress()), toStore(prompt.GetUsername()), toStore(prompt.GetPassword()));
    showModal(*security.getDialog());
}

// --- members

void AppFrame::onMemberAdd(wxCommandEvent& event)
{
    wxEditMemberPanel* page = m_editNotebook->getMembersPage();
    // Forwards to the members page only while that page is visible on screen.
    if (page->IsShownOnScreen())
        page->onAdd(event);
}

void AppFrame::onMemberRemove(wxCommandEvent& event)
{
    wxEditMemberPanel* page = m_editNotebook->getMembersPage();
    if (page->IsShownOnScreen())
        page->onRemove(event);
}

void AppFrame::onUpdateMemberCommands(wxUpdateUIEvent& event)
{
    event.Enable(m_editNotebook->getMembersPage()->GetMemberList()->IsShownOnScreen());
    wxTreeItemId sel = m_tree->GetSelection();
    // A selected user joins groups, while a selected group gains members, so the menu labels
    // follow the kind of the selected item.
    bool user = sel.IsOk() && sel != m_tree->GetRootItem() && m_tree->GetItemParent(sel) == findItem(wxS("/Users/"));
    bool add = event.GetId() == XRCID("ID_ADD");
    if (user)
        event.SetText(add ? wxS("Add to Group") : wxS("Remove from Group"));
    else
        event.SetText(add ? wxS("Add Group Member") : wxS("Remove Group Member"));
}

// --- drag and drop

void AppFrame::setupDragAndDrop()
{
    // Runs once; the startup handler calls it after the tree is built.
    if (m_dragAndDrop)
        return;
    m_dragAndDrop.reset(new wx::DragAndDrop(this, wx::DragAndDrop::AllowMove));
    m_dragAndDrop->showDragImage = true;
    // The page's own list: its XRC placeholder carries the same window id and would be
    // found first by a search for the id.
    m_memberList = m_editNotebook->getMembersPage()->GetMemberList();
    // The member list accepts drops only from the tree and scrolls vertically during a drag, with
    // a 100 ms timer delay.
    auto* list = new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, { m_tree });
    list->setDelay(wx::DragTimer::ListScroll, 100);
    m_dragAndDrop->addWindow(m_memberList, list);
    // The tree only starts drags: it accepts no source, itself included.
    m_dragAndDrop->addWindow(m_tree, new wx::TreeDragEffect(false, false, false, {}, {}, false));
    // The edit notebook also accepts drags from the tree, with a 500 ms timer delay, and canDrop
    // and onDrop decide what such a drop does.
    auto* book = new wx::NotebookDragEffect(true, { m_tree });
    book->setDelay(wx::DragTimer::NotebookSwitch, 500);
    m_dragAndDrop->addWindow(m_editNotebook->getNotebook(), book);

    // This tree selects an item when the button goes down, so a drag would first make the
    // dragged entity the edited one and then refuse it as a member of itself. A press on
    // an item therefore selects it only when the button comes up without a drag, and a
    // drag leaves the edited entity where it is.
    m_tree->Bind(wxEVT_LEFT_DOWN, &AppFrame::onTreeLeftDown, this);
    m_tree->Bind(wxEVT_MOTION, &AppFrame::onTreeMotion, this);
    m_tree->Bind(wxEVT_LEFT_UP, &AppFrame::onTreeLeftUp, this);
}

void AppFrame::onTreeLeftDown(wxMouseEvent& event)
{
    m_pressedItem = wxTreeItemId();
    int flags = 0;
    wxTreeItemId item = m_tree->HitTest(event.GetPosition(), flags);
    // Shift and Cmd presses, and presses off an item's label or icon, go to the tree's own
    // handling unchanged.
    if (!item.IsOk() || !(flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON)) || event.ShiftDown()
        || event.CmdDown()) {
        event.Skip();
        return;
    }
    // The event is not skipped, so the tree does not select on press; it gets the focus by hand
    // instead, which keeps canDeleteSelection and the key handling working.
    m_pressedItem = item;
    m_pressPoint = event.GetPosition();
    m_tree->SetFocus();
}

void AppFrame::onTreeMotion(wxMouseEvent& event)
{
    if (!event.Dragging()) {
        event.Skip();
        return;
    }
    // Drags start here only, from the pressed item; the tree's own start would name the
    // selected item instead.
    if (!m_pressedItem.IsOk() || !event.LeftIsDown())
        return;
    // Uses the system drag distance, or 3 pixels when none is reported; with a press at (10,10),
    // moving to (14,10) is 4 > 3 and starts the drag.
    int threshold = wxSystemSettings::GetMetric(wxSYS_DRAG_X, m_tree);
    if (threshold <= 0)
        threshold = 3;
    const wxPoint moved = event.GetPosition() - m_pressPoint;
    if (std::abs(moved.x) <= threshold && std::abs(moved.y) <= threshold)
        return;
    wxTreeItemId item = m_pressedItem;
    // Cleared so that the drag starts only once and the release that follows does not select the
    // item.
    m_pressedItem = wxTreeItemId();
    wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, m_tree, item);
    begin.SetPoint(m_pressPoint);
    m_tree->GetEventHandler()->ProcessEvent(begin);
}

void AppFrame::onTreeLeftUp(wxMouseEvent& event)
{
    // The pressed item is selected only when no drag began, since onTreeMotion clears it once a
    // drag starts.
    wxTreeItemId item = m_pressedItem;
    m_pressedItem = wxTreeItemId();
    if (item.IsOk() && item != m_tree->GetSelection())
        m_tree->SelectItem(item);
    event.Skip();
}

void AppFrame::onTreeBeginDrag(wxTreeEvent& event)
{
    if (!m_dragAndDrop)
        return;
    wxTreeItemId item = event.GetItem();
    wxTreeItemId root = m_tree->GetRootItem();
    if (!item.IsOk() || item == root)
        return;
    wxTreeItemId parent = m_tree->GetItemParent(item);
    // Only users and groups: no folder, no policy.
    if (parent == root || parent == findItem(wxS("/Policies/")))
        return;
    wxArrayString texts;
    texts.Add(m_tree->GetItemText(item));
    // Kept so that canDrop can compare the dragged item with the selection; the dragged data is
    // only the item's text.
    m_dragItem = item;
    m_dragAndDrop->doDragDrop(m_tree, event.GetPoint(), texts);
}

bool AppFrame::canDrop(wxWindow* target)
{
    wxEditMemberPanel* page = m_editNotebook->getMembersPage();
    const bool onList = target == m_memberList;
    // Drops on any other window are not judged here.
    if (!onList && target != m_editNotebook->getNotebook())
        return true;
    if (!m_dragItem.IsOk())
        return false;
    const wxString draggedName = m_tree->GetItemText(m_dragItem);
    ax::Entity* dragged = m_store->findEntity(toStore(draggedName));
    wxTreeItemId sel = m_tree->GetSelection();
    ax::Entity* selected = sel.IsOk() ? m_store->findEntity(toStore(m_tree->GetItemText(sel))) : nullptr;
    auto* draggedGroup = dynamic_cast<ax::Group*>(dragged);
    // A group that already holds the edited entity cannot become its member too: each
    // would then hold the other. The notebook takes the drops the list refuses for the
    // other rules, and answers them with a message.
    if (draggedGroup && selected && draggedGroup->hasMember(selected))
        return false;
    if (!onList)
        return true;
    // The list refuses an entity it already lists, the edited entity itself, and names the store
    // does not know.
    if (page->HasEntityRow(draggedName) || sel == m_dragItem || !dragged || !selected)
        return false;
    // A user can only be dropped onto a group's list; a group may be dropped onto either kind of
    // entity.
    if (dragged->kind() == ax::Entity::UserKind)
        return selected->kind() == ax::Entity::GroupKind;
    return true;
}

bool AppFrame::onDrop(wxWindow*, int, int, wxArrayString& strings)
{
    ax::Entity* shown = m_editNotebook->getStoredEntity();
    // Adds a row to the members page only, and the store is not changed here.
    if (!shown || strings.empty())
        return false;
    ax::Entity* dropped = m_store->findEntity(toStore(strings[0]));
    if (!dropped)
        return false;
    // The messages wait until the drag has ended: a modal box inside the drop would hold
    // up the end of the drag.
    if (dropped == shown) {
        CallAfter([this] { showError(this, wxS("Invalid Relationship. A user cannot be a member of itself.")); });
        return false;
    }
    if (dropped->kind() == ax::Entity::UserKind && shown->kind() == ax::Entity::UserKind) {
        CallAfter([this] { showError(this, wxS("Invalid Relationship. A user cannot be a member of another user.")); });
        return false;
    }
    m_editNotebook->getMembersPage()->AddEntityRow(dropped);
    // The dragged item is forgotten only after an accepted drop.
    m_dragItem = wxTreeItemId();
    return true;
}

// --- tree

void AppFrame::onTreeItemMenu(wxTreeEvent& event)
{
    // The clicked item becomes the selection first, so that the menu's Delete acts on it.
    if (event.GetItem() != m_tree->GetSelection())
        m_tree->SelectItem(event.GetItem());
    wxMenu menu;
    menu.Append(XRCID("ID_NEWUSER"), wxS("New User"));
    menu.Append(XRCID("ID_NEWGROUP"), wxS("New Group"));
    menu.AppendSeparator();
    menu.Append(wxID_DELETE, wxS("Delete"));
    // The click point is turned from tree coordinates into frame client coordinates, which
    // PopupMenu expects.
    PopupMenu(&menu, m_tree->ClientToScreen(event.GetPoint()) - ClientToScreen(wxPoint(0, 0)));
}

void AppFrame::onTreeSelChanging(wxTreeEvent& event)
{
    // The first selection has nothing to commit.
    if (!event.GetOldItem().IsOk())
        return;
    try {
        if (!m_editNotebook->validate()) {
            event.Veto();
            return;
        }
        // The old item's edit is committed before the selection moves, so changing the selection
        // stores the previous edit.
        m_editNotebook->commit(true);
    } catch (const std::exception& e) {
        rLog(frameChannel, "selection change: %s", e.what());
        showError(this, wxString::FromUTF8(e.what()));
        // Any failure keeps the old selection, so the edit that could not be stored stays on
        // screen.
        event.Veto();
    }
}

void AppFrame::onTreeSelChanged(wxTreeEvent&)
{
    showSelection();
    wxWindow* focus = wxWindow::FindFocus();
    // Focus goes back to the tree so that Delete and the delete rules, which need it, work after a
    // click elsewhere.
    if (focus != m_tree)
        m_tree->SetFocus();
}

void AppFrame::showSelection()
{
    wxTreeItemId sel = m_tree->GetSelection();
    wxString path = sel.IsOk() ? m_tree->GetItemPath(sel) : wxString();
    if (path.empty()) {
        m_editNotebook->clear();
        return;
    }
    std::vector<ax::String> pieces;
    ax::String::tokenize(toStore(path), ax::String(L"/"), pieces);
    // A folder item yields fewer than two pieces and clears the notebook; otherwise the first
    // piece names the folder and the second the user, group or policy.
    if (pieces.size() < 2) {
        m_editNotebook->clear();
        return;
    }
    const wxString first = toWx(pieces[0]);
    const wxString name = toWx(pieces[1]);
    if (first == kUsers) {
        try {
            // The store lookup throws for an unknown name, and that is reported as a missing user
            // instead of ending the handler.
            m_editNotebook->showEntity(&m_store->getUser(pieces[1]));
        } catch (const std::exception&) {
            showError(this, wxS("Unable to find user '") + name + wxS("'."));
        }
    } else if (first == kGroups) {
        try {
            m_editNotebook->showEntity(&m_store->getGroup(pieces[1]));
        } catch (const std::exception&) {
            showError(this, wxS("Unable to find group '") + name + wxS("'."));
        }
    } else if (first == kPolicies) {
        try {
            m_editNotebook->showPolicy(m_store->getPolicies().getPolicy(pieces[1]), pieces[1]);
        } catch (const std::exception&) {
            showError(this, wxS("Unable to find policy '") + name + wxS("'."));
        }
    } else {
        m_editNotebook->clear();
    }
}

} // namespace userdesk
