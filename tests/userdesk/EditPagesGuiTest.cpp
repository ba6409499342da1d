// The members, FTP account and permissions pages of the running program, and entity drag
// and drop from the tree: every edit reaches the store through the notebook's commit as
// one command, which undo and redo take back and forth. The selection and value dialogs
// are driven from inside their modal loops.

#include "UserdeskGuiFixture.h"

#include "DialogDriver.h"
#include "EntityCommands.h"
#include "FileListDialog.h"
#include "PermDialog.h"
#include "permissionFramework/UserStoreCrypto.h"
#include "widgets/DragAndDrop.h"
#include "widgets/ListRowWindow.h"

#include <wx/aui/auibook.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <fstream>
#include <sstream>

namespace {

using namespace udgui;

// Binary mode returns the file's bytes exactly as stored, which the FTP test needs before it
// unscrambles the saved user file in memory.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Fixture for the edit-page tests: start() seeds and launches the program, and the helpers select
// tree items, switch notebook tabs, drive list rows and read the store's memberships, so each test
// can compare what the pages show with what the store holds.
class EditPages : public Userdesk {
protected:
    void TearDown() override
    {
        // Releases the left button first so that a drag test that stopped midway cannot leave the
        // button held down for the next test.
        wxUIActionSimulator().MouseUp();
        Userdesk::TearDown();
    }

    AppFrame* start()
    {
        // The store is written to the runtime folder before the launch, so the program reads
        // exactly the entities the test set up in memory.
        EXPECT_TRUE(store.saveUsers(runtime.folder()));
        // Signs in as chief. A failed start yields nullptr, which each test stops on through
        // ASSERT_NE before touching frame.
        if (!startWith({ { "chief", "Chief#pass1" } }))
            return nullptr;
        frame->Raise();
        wx::wxTreePathsCtrl* tree = frame->getTree();
        // Expanding the three branches puts their children on screen, which drag() needs because
        // GetBoundingRect only gives a rectangle for a visible item.
        tree->Expand(frame->findItem(wxS("/Users/")));
        tree->Expand(frame->findItem(wxS("/Access Control Groups/")));
        tree->Expand(frame->findItem(wxS("/Policies/")));
        // Waits until the tree is actually shown, then pumps a little longer so that layout and
        // the first paint are done before any simulated mouse input.
        testsupport::pumpUntil([&] { return tree->IsShownOnScreen(); });
        testsupport::pump(50);
        return frame;
    }

    EntityEditNotebook* book() const { return frame->getEditNotebook(); }
    wxEditMemberPanel* members() const { return book()->getMembersPage(); }
    wxEditPermissionPanel* permissions() const { return book()->getPermissionsPage(); }

    void select(const wxString& path)
    {
        wxTreeItemId item = frame->findItem(path);
        // ASSERT in a void helper only returns from the helper, so the calling test carries on
        // after a failure here.
        ASSERT_TRUE(item.IsOk()) << path;
        frame->getTree()->SelectItem(item);
        testsupport::pump(20);
        // A selection change can be refused, for example when the edited item fails validation.
        // The last message is printed to show why the selection did not move.
        ASSERT_EQ(frame->getTree()->GetSelection(), item) << path << ": " << lastMessage();
    }
    // Leaving an item commits its edit.
    void leave()
    {
        // Selecting the root moves the selection off the edited item, which makes the notebook
        // validate and commit it. When validation fails the selection stays put, as the policy
        // test checks.
        frame->getTree()->SelectItem(frame->getTree()->GetRootItem());
        testsupport::pump(20);
    }
    void showPage(wxWindow* page)
    {
        wxAuiNotebook* notebook = book()->getNotebook();
        // The tab is found by its page pointer rather than by a fixed index, because the set of
        // pages depends on the kind of entity selected.
        notebook->SetSelection(notebook->GetPageIndex(page));
        testsupport::pumpUntil([&] { return page->IsShownOnScreen(); });
        testsupport::pump(30);
    }
    void undo()
    {
        wxCommandEvent none;
        // Calls the frame's handler directly with an empty event, so that undo does not depend on
        // a menu or toolbar item being enabled.
        frame->onUndo(none);
    }
    void redo()
    {
        wxCommandEvent none;
        frame->onRedo(none);
    }
    // Returns an empty string when no message was shown, so it can be streamed into assertion
    // output without any check.
    wxString lastMessage() const { return messages.empty() ? wxString() : messages.back().text; }

    std::vector<std::string> membersOf(const char* group) const
    {
        std::vector<std::string> out;
        // Each member entry is a pair whose second part is the entity. The names come out in the
        // order of the store's container.
        for (const auto& m : store.getGroup(ax::String(group)).getMembers())
            out.push_back(m.second->getName().toString());
        return out;
    }
    std::vector<std::string> groupsOf(const char* name) const
    {
        std::vector<ax::Group*> groups;
        // The store fills the vector with every group that holds the entity, and the names are
        // returned in that order.
        store.getParentGroups(store.getEntity(ax::String(name)), groups);
        std::vector<std::string> out;
        for (ax::Group* g : groups)
            out.push_back(g->getName().toString());
        return out;
    }

    // Unlike GetRowTexts, this returns every row of the list. For a group with one user it gives
    // "", "Users", "viewer": the blank separator row, the category header, then the entity row.
    static std::vector<wxString> allRows(wx::wxListGroupCtrl* list)
    {
        std::vector<wxString> out;
        for (long row = 0; row < list->GetItemCount(); ++row)
            out.push_back(list->GetItemText(row));
        return out;
    }
    static long rowOf(wx::wxListGroupCtrl* list, const wxString& text)
    {
        // IsItemRow skips header and separator rows, so a search for a category title never
        // matches its header. The result is -1 when no entity row has the text.
        for (long row = 0; row < list->GetItemCount(); ++row)
            if (list->IsItemRow(row) && list->GetItemText(row) == text)
                return row;
        return -1;
    }
    static void selectRows(wx::wxListGroupCtrl* list, std::initializer_list<const wchar_t*> texts)
    {
        // Clearing every row first makes the selection exactly the listed texts. A missing text
        // fails the assert, and the later texts are then left unselected.
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (const wchar_t* t : texts) {
            long row = rowOf(list, t);
            ASSERT_GE(row, 0) << wxString(t);
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }
    // Screen point inside a row of a list, where the row window takes clicks and drops.
    static wxPoint rowScreenPoint(wx::wxListGroupCtrl* list, long row)
    {
        wxRect r;
        list->GetItemRect(row, r);
        wxWindow* rows = wx::listRowWindow(list);
        // GetItemRect gives list coordinates, while the row window has its own origin. For
        // example, a row at y=40 with height 20 and a row window placed at y=24 gives a client y
        // of 16, and a final point 26 pixels down and 30 in.
        r.Offset(-rows->GetPosition());
        return rows->ClientToScreen(wxPoint(r.x + 30, r.y + r.height / 2));
    }
    // The list sends this on a double click or Enter on a row.
    static void activateRow(wx::wxListGroupCtrl* list, long row)
    {
        // ProcessEvent handles the event before it returns. Any dialog the row opens therefore
        // runs and closes inside this call, so the test can check dialogsShown and the row's text
        // right after it.
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
        event.SetEventObject(list);
        event.m_itemIndex = row;
        list->GetEventHandler()->ProcessEvent(event);
    }

    // Every dialog the program shows runs modally and is driven by act.
    void onDialogs(std::function<void(wxDialog&)> act)
    {
        // Replaces the runner for every later dialog until the next call. act is copied into the
        // runner, but what it captures by reference must still be alive whenever the program opens
        // a dialog.
        setModalRunner([this, act](wxDialog& dialog) {
            ++dialogsShown;
            // runModal queues act to run once the modal loop starts, and ends the dialog with
            // wxID_ABORT after five seconds if act leaves it open.
            return runModal(dialog, act);
        });
    }

    // Counts the dialogs opened through onDialogs. Tests reset it to zero just before the steps
    // that must open none.
    int dialogsShown = 0;
};

// --- members page

TEST_F(EditPages, GroupMembersAreAddedThroughTheDialogAndRemovedByButtonAndDeleteKeyWithUndoAndRedo)
{
    // Outer holds Viewers, so Outer is the group that holds the edited one and must stay out of
    // the offer.
    ax::Group* outer = udfixture::addGroup(store, "Outer");
    outer->addMember(&store.getGroup(ax::String("Viewers")));
    ASSERT_NE(start(), nullptr);
    select(wxS("/Access Control Groups/Viewers"));
    EXPECT_EQ(book()->getNotebook()->GetPageText(1), wxS("Members"));
    showPage(members());
    wx::wxListGroupCtrl* list = members()->GetMemberList();
    // The list shows the separator, the "Users" header and viewer, the single member Viewers
    // starts with.
    EXPECT_EQ(allRows(list), (std::vector<wxString> { wxS(""), wxS("Users"), wxS("viewer") }));
    EXPECT_EQ(members()->GetAddButton()->GetLabel(), wxS("Add Group Member"));
    EXPECT_EQ(members()->GetRemoveButton()->GetLabel(), wxS("Remove Group Member"));
    EXPECT_FALSE(members()->IsEdited());

    // The offer: every user and group without a row, except the group itself and a group
    // that holds it; users above groups.
    std::vector<wxString> offered;
    wxString title, prompt, name;
    onDialogs([&](wxDialog& d) {
        auto& dialog = dynamic_cast<wx::wxFileListDialog&>(d);
        title = dialog.GetTitle();
        name = dialog.GetName();
        prompt = dialog.GetMessageCtrl()->GetLabel();
        // The dialog's list is read before any selection is made, so offered records the full
        // offer: users chief and retired, then the group Administrators. Viewers itself and Outer
        // are left out.
        offered = allRows(dialog.GetMemberList());
        selectRows(dialog.GetMemberList(), { L"retired", L"Administrators" });
        clickButton(dialog.GetOkButton());
    });
    clickButton(members()->GetAddButton());
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(title, wxS("Select Entities to Add"));
    EXPECT_EQ(name, wxS("wxFileListDialog"));
    EXPECT_EQ(prompt, wxS("Please select the group(s)/user(s) to add:"));
    // Viewers and viewer already have rows, and Outer holds Viewers, so nothing else is offered.
    // The leading blank rows are category separators, as in the members list.
    EXPECT_EQ(offered, (std::vector<wxString> { wxS(""), wxS("Users"), wxS("chief"), wxS("retired"), wxS(""),
                                                 wxS("Groups"),
                                                 wxS("Administrators") }));
    EXPECT_EQ(members()->GetRowTexts(), (std::vector<wxString> { wxS("viewer"), wxS("retired"), wxS("Administrators") }));
    // After the add, the rows run: 0 blank, 1 "Users", 2 viewer, 3 retired, 4 blank, 5 "Access
    // Control Groups", 6 Administrators. So the group section starts at row 4, below both users.
    EXPECT_EQ(allRows(list)[4], wxS("")) << "groups listed below the users";
    EXPECT_EQ(allRows(list)[5], wxS("Access Control Groups"));
    EXPECT_TRUE(members()->IsEdited());
    // The page only holds the edit. The store still has the old membership until leave() commits
    // it.
    EXPECT_EQ(membersOf("Viewers"), std::vector<std::string> { "viewer" }) << "nothing stored before the commit";

    // The remove button takes the selected rows.
    selectRows(list, { L"viewer" });
    clickButton(members()->GetRemoveButton());
    EXPECT_EQ(members()->GetRowTexts(), (std::vector<wxString> { wxS("retired"), wxS("Administrators") }));

    // The Delete key in the list does the same.
    wxUIActionSimulator sim;
    // The real click selects the row through the row window, the same way a user would, before the
    // Delete key is sent.
    sim.MouseMove(rowScreenPoint(list, rowOf(list, wxS("Administrators"))));
    sim.MouseClick();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->IsSelected(rowOf(list, wxS("Administrators"))); }));
    // Focus is waited for at most a second. Without a window manager it may never arrive, and the
    // branch below sends the list's key event directly instead.
    const bool focused = testsupport::pumpUntil(
        [&] { return wxWindow::FindFocus() == list || wxWindow::FindFocus() == wx::listRowWindow(list); }, 1000);
    if (focused) {
        sim.Char(WXK_DELETE);
    } else {
        // No keyboard focus without a window manager: the event the list sends for the key.
        wxListEvent key(wxEVT_LIST_KEY_DOWN, list->GetId());
        key.SetEventObject(list);
        key.m_code = WXK_DELETE;
        list->GetEventHandler()->ProcessEvent(key);
    }
    // The removal may run from a queued key event, so the test waits until the page shows only one
    // row.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return members()->GetRowTexts().size() == 1; }));
    EXPECT_EQ(members()->GetRowTexts(), std::vector<wxString> { wxS("retired") });
    // With Administrators gone, the "Access Control Groups" header and its separator leave too.
    // Only the user section remains.
    EXPECT_EQ(allRows(list), (std::vector<wxString> { wxS(""), wxS("Users"), wxS("retired") }))
        << "an emptied group loses its header";

    // Leaving the group commits one update; undo and redo swap the memberships.
    leave();
    // The add and both removals end up as a single command, so one undo reverts all three.
    EXPECT_EQ(frame->getCommandProcessor()->GetCurrentCommand()->GetName(), wxS("Update Group"));
    EXPECT_EQ(membersOf("Viewers"), std::vector<std::string> { "retired" });
    EXPECT_EQ(groupsOf("viewer"), std::vector<std::string> {});
    undo();
    EXPECT_EQ(membersOf("Viewers"), std::vector<std::string> { "viewer" });
    EXPECT_EQ(groupsOf("viewer"), std::vector<std::string> { "Viewers" });
    // Undo restores the group's own members only. Its membership in Outer was never part of the
    // edit.
    EXPECT_EQ(groupsOf("Viewers"), std::vector<std::string> { "Outer" }) << "its own memberships stay";
    redo();
    EXPECT_EQ(membersOf("Viewers"), std::vector<std::string> { "retired" });
    EXPECT_EQ(groupsOf("Viewers"), std::vector<std::string> { "Outer" });
    // Shown again, the page lists what the store holds.
    select(wxS("/Access Control Groups/Viewers"));
    // Selecting the group again reloads the page from the store, which proves the redo reached the
    // store and not just the page.
    EXPECT_EQ(members()->GetRowTexts(), std::vector<wxString> { wxS("retired") });
    EXPECT_TRUE(messages.empty()) << lastMessage();
}

TEST_F(EditPages, UsersGroupsAreAddedThroughTheDialogAndStoredByTheUserUpdate)
{
    ASSERT_NE(start(), nullptr);
    select(wxS("/Users/viewer"));
    // For a user, the second tab lists the groups the user belongs to, so its title and the button
    // labels change.
    EXPECT_EQ(book()->getNotebook()->GetPageText(1), wxS("Member Of"));
    showPage(members());
    EXPECT_EQ(members()->GetRowTexts(), std::vector<wxString> { wxS("Viewers") });
    EXPECT_EQ(members()->GetAddButton()->GetLabel(), wxS("Add to Group"));
    EXPECT_EQ(members()->GetRemoveButton()->GetLabel(), wxS("Remove from Group"));

    // A cancelled choice adds nothing.
    std::vector<wxString> offered;
    onDialogs([&](wxDialog& d) {
        auto& dialog = dynamic_cast<wx::wxFileListDialog&>(d);
        offered = allRows(dialog.GetMemberList());
        selectRows(dialog.GetMemberList(), { L"Administrators" });
        // Cancel drops the dialog's selection, so the page's rows and its edited flag stay
        // unchanged.
        clickButton(dialog.GetCancelButton());
    });
    clickButton(members()->GetAddButton());
    // A user can only join groups. Viewers already has a row, which leaves Administrators as the
    // only offer.
    EXPECT_EQ(offered, (std::vector<wxString> { wxS(""), wxS("Groups"), wxS("Administrators") })) << "groups only";
    EXPECT_EQ(members()->GetRowTexts(), std::vector<wxString> { wxS("Viewers") });
    EXPECT_FALSE(members()->IsEdited());

    onDialogs([&](wxDialog& d) {
        auto& dialog = dynamic_cast<wx::wxFileListDialog&>(d);
        selectRows(dialog.GetMemberList(), { L"Administrators" });
        clickButton(dialog.GetOkButton());
    });
    // The menu command of the frame reaches the shown page as the button does.
    wxCommandEvent menu(wxEVT_MENU, XRCID("ID_ADD"));
    frame->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(members()->GetRowTexts(), (std::vector<wxString> { wxS("Viewers"), wxS("Administrators") }));
    EXPECT_TRUE(members()->IsEdited());

    // Nothing is left to offer: the placeholder, and OK brings nothing.
    onDialogs([&](wxDialog& d) {
        auto& dialog = dynamic_cast<wx::wxFileListDialog&>(d);
        offered = allRows(dialog.GetMemberList());
        dialog.GetMemberList()->SelectAll();
        clickButton(dialog.GetOkButton());
    });
    clickButton(members()->GetAddButton());
    // With every group already listed, the dialog shows one placeholder row. Selecting it and
    // pressing OK adds nothing, so the row count stays at two.
    EXPECT_EQ(offered, std::vector<wxString> { wxS("*** No items left to add ***") });
    EXPECT_EQ(members()->GetRowTexts().size(), 2u);

    // Only the memberships changed: the user is committed all the same.
    leave();
    // Group memberships are stored by the user's command, so the group update does not appear
    // here.
    EXPECT_EQ(frame->getCommandProcessor()->GetCurrentCommand()->GetName(), wxS("Update User"));
    // The store reports Administrators before Viewers, in its own order, not in the order the rows
    // were added.
    EXPECT_EQ(groupsOf("viewer"), (std::vector<std::string> { "Administrators", "Viewers" }));
    undo();
    EXPECT_EQ(groupsOf("viewer"), std::vector<std::string> { "Viewers" });
    redo();
    EXPECT_EQ(groupsOf("viewer"), (std::vector<std::string> { "Administrators", "Viewers" }));
    // The user object was swapped by the update: the groups hold the stored one.
    EXPECT_TRUE(store.getGroup(ax::String("Administrators")).hasMember(&store.getUser(ax::String("viewer"))));
    EXPECT_TRUE(messages.empty()) << lastMessage();
}

TEST_F(EditPages, AdminKeepsItsPlaceInAdministratorsWhileOtherSelectedRowsGo)
{
    ax::User* admin = udfixture::addUser(store, "admin", "Admin#pass1");
    // admin belongs to both groups from the start, so a SelectAll on its member page has two rows
    // to try.
    store.setGroups(admin, { &store.getGroup(ax::String("Administrators")), &store.getGroup(ax::String("Viewers")) });
    ASSERT_NE(start(), nullptr);

    // The user "admin": its other group goes, "Administrators" stays, one message.
    select(wxS("/Users/admin"));
    showPage(members());
    wx::wxListGroupCtrl* list = members()->GetMemberList();
    // SelectAll also marks header and separator rows, so the remove must ignore them as well as
    // refuse Administrators.
    list->SelectAll();
    clickButton(members()->GetRemoveButton());
    // Exactly one refusal message appears, for the protected pair, while the Viewers row goes
    // without any message.
    EXPECT_EQ(messageTexts(), std::vector<wxString> { wxS("Unable to remove 'admin' from 'Administrators'.") });
    EXPECT_EQ(members()->GetRowTexts(), std::vector<wxString> { wxS("Administrators") });
    leave();
    EXPECT_EQ(groupsOf("admin"), std::vector<std::string> { "Administrators" });

    // The group "Administrators": the context menu's remove command takes the other
    // member and keeps "admin".
    messages.clear();
    select(wxS("/Access Control Groups/Administrators"));
    showPage(members());
    EXPECT_EQ(members()->GetRowTexts(), (std::vector<wxString> { wxS("admin"), wxS("chief") }));
    // members() is the same page object for every entity, so the list pointer taken for admin
    // still refers to the list now showing the group.
    list->SelectAll();
    wxCommandEvent remove(wxEVT_MENU, XRCID("ID_REMOVE"));
    // The event object is set to the page, as a context-menu command sent to the page would carry
    // it.
    remove.SetEventObject(members());
    members()->GetEventHandler()->ProcessEvent(remove);
    EXPECT_EQ(messageTexts(), std::vector<wxString> { wxS("Unable to remove 'admin' from 'Administrators'.") });
    EXPECT_EQ(members()->GetRowTexts(), std::vector<wxString> { wxS("admin") });
    leave();
    EXPECT_EQ(membersOf("Administrators"), std::vector<std::string> { "admin" });

    // Two undos are needed: the first reverts the group update, the second reverts admin's user
    // update.
    undo();
    undo();
    EXPECT_EQ(membersOf("Administrators"), (std::vector<std::string> { "admin", "chief" }));
}

TEST_F(EditPages, RowsBecomeMembersByTheirNameAsTheStoreHoldsThemAtTheCommit)
{
    ASSERT_NE(start(), nullptr);
    select(wxS("/Access Control Groups/Viewers"));
    onDialogs([&](wxDialog& d) {
        auto& dialog = dynamic_cast<wx::wxFileListDialog&>(d);
        selectRows(dialog.GetMemberList(), { L"chief" });
        clickButton(dialog.GetOkButton());
    });
    clickButton(members()->GetAddButton());
    ASSERT_EQ(members()->GetRowTexts(), (std::vector<wxString> { wxS("viewer"), wxS("chief") }));

    // Meanwhile the store swaps the user for an edited copy: the row was made for the
    // object that is now the command's.
    ax::User* before = &store.getUser(ax::String("chief"));
    auto* edited = new ax::User(*before);
    edited->setFullName(ax::String("Head of Presentation"));
    std::vector<ax::Group*> groups;
    store.getParentGroups(*before, groups);
    // Submit with true both runs and keeps the command, so it sits on the stack below the group
    // update that leave() makes.
    ASSERT_TRUE(frame->getCommandProcessor()->Submit(
        new UndoRedoUpdateUser(wxS("Update User"), before, edited, groups, groups, store), true));

    leave();
    const ax::Group& viewers = store.getGroup(ax::String("Viewers"));
    EXPECT_TRUE(viewers.hasMember(&store.getUser(ax::String("chief"))));
    // The group holds the object the store has at the time of the commit. The replaced object is
    // not a member.
    EXPECT_FALSE(viewers.hasMember(before));
    // Undoing both: the group first, then the user, each finds what it swapped in.
    undo();
    undo();
    EXPECT_EQ(&store.getUser(ax::String("chief")), before);
    EXPECT_EQ(membersOf("Viewers"), std::vector<std::string> { "viewer" });
}

TEST_F(EditPages, PagesLetGoOfAnEditOnceItsUpdateIsStored)
{
    ASSERT_NE(start(), nullptr);
    select(wxS("/Access Control Groups/Viewers"));
    showPage(permissions());
    wx::wxListGroupCtrl* list = permissions()->GetPermissionList();
    onDialogs([&](wxDialog& d) {
        // Choice 0 stands for the enabled value: in the permissions test, a row showing "Disabled"
        // opens with choice 1, and setting 0 turns it to "Enabled".
        dynamic_cast<wx::wxBoolPermDialog&>(d).GetValueCtrl()->SetSelection(0);
        clickButton(d.FindWindow(wxID_OK));
    });
    activateRow(list, rowOf(list, wxS("Upload")));
    ASSERT_TRUE(book()->validate());
    // The commit is done by hand, so the pages stay on the group with the edit still showing.
    ASSERT_TRUE(book()->commit(true));
    // The snapshot and the command count taken here are what every later step must leave
    // unchanged.
    const std::string stored = udfixture::snapshot(store);
    const size_t commands = frame->getCommandProcessor()->GetCommands().GetCount();

    // The pages still show the edit, but the objects behind them belong to the store and
    // the command now: nothing on the pages may change them any more.
    onDialogs([&](wxDialog& d) { clickButton(d.FindWindow(wxID_CANCEL)); });
    dialogsShown = 0;
    activateRow(list, rowOf(list, wxS("Download")));
    showPage(members());
    selectRows(members()->GetMemberList(), { L"viewer" });
    clickButton(members()->GetRemoveButton());
    clickButton(members()->GetAddButton());
    EXPECT_EQ(dialogsShown, 0);
    // A second commit of the same edit must neither store anything nor add a command.
    book()->commit(true);
    EXPECT_EQ(udfixture::snapshot(store), stored);
    EXPECT_EQ(frame->getCommandProcessor()->GetCommands().GetCount(), commands);
}

// --- permissions page

TEST_F(EditPages, GroupAndPolicyPermissionsChangeThroughTheValueDialogsWithUndoAndRedo)
{
    ASSERT_NE(start(), nullptr);
    select(wxS("/Access Control Groups/Viewers"));
    EXPECT_EQ(book()->getNotebook()->GetPageText(2), wxS("Permissions"));
    showPage(permissions());
    wx::wxListGroupCtrl* list = permissions()->GetPermissionList();
    // One row group per category, in the set's order, each with its rights by name.
    EXPECT_EQ(allRows(list), (std::vector<wxString> { wxS(""), wxS("Clipwarden"), wxS("Delete"), wxS("Download"),
                                                       wxS("Max Jobs"), wxS("Upload"), wxS(""), wxS("Gatewarden"),
                                                       wxS("Administration") }));
    const long upload = rowOf(list, wxS("Upload"));
    // The second column holds the value as text: "Disabled" or "Enabled" for yes/no rights, digits
    // for numbers.
    EXPECT_EQ(list->GetItemText(upload, 1), wxS("Disabled"));
    EXPECT_EQ(list->GetItemText(rowOf(list, wxS("Max Jobs")), 1), wxS("4"));

    // The yes/no dialog shows the right's value and description; the other choice is taken.
    wxString title, name, description;
    int shownChoice = -1;
    onDialogs([&](wxDialog& d) {
        auto& dialog = dynamic_cast<wx::wxBoolPermDialog&>(d);
        title = dialog.GetTitle();
        name = dialog.GetName();
        description = dialog.GetDescriptionCtrl()->GetLabel();
        shownChoice = dialog.GetValueCtrl()->GetSelection();
        // The dialog opened with choice 1 for "Disabled". Choosing 0 flips the right, and the row
        // then shows "Enabled".
        dialog.GetValueCtrl()->SetSelection(0);
        clickButton(dialog.FindWindow(wxID_OK));
    });
    activateRow(list, upload);
    EXPECT_EQ(title, wxS("Permission Settings"));
    EXPECT_EQ(name, wxS("wxBoolPermDialog"));
    EXPECT_EQ(description, wxS("Upload media"));
    EXPECT_EQ(shownChoice, 1);
    EXPECT_EQ(list->GetItemText(upload, 1), wxS("Enabled"));
    // The number dialog: Cancel leaves the value.
    onDialogs([&](wxDialog& d) {
        auto& dialog = dynamic_cast<wx::wxIntPermDialog&>(d);
        name = dialog.GetName();
        dialog.GetValueCtrl()->SetValue(9);
        // SetValue(9) is made before Cancel to show that a value typed into the dialog does not
        // reach the row.
        clickButton(dialog.FindWindow(wxID_CANCEL));
    });
    activateRow(list, rowOf(list, wxS("Max Jobs")));
    EXPECT_EQ(name, wxS("wxIntPermDialog"));
    EXPECT_EQ(list->GetItemText(rowOf(list, wxS("Max Jobs")), 1), wxS("4"));
    // Header rows open nothing.
    dialogsShown = 0;
    // Row 1 is the "Clipwarden" header, which has no right behind it.
    activateRow(list, 1);
    EXPECT_EQ(dialogsShown, 0);

    const ax::String clip(L"Clipwarden"), up(L"Upload");
    // Before the commit the store still has Upload off, even though the row already reads
    // "Enabled".
    EXPECT_FALSE(store.getGroup(ax::String("Viewers")).getPermissions()->getBool(clip, up));
    leave();
    EXPECT_EQ(frame->getCommandProcessor()->GetCurrentCommand()->GetName(), wxS("Update Group"));
    EXPECT_TRUE(store.getGroup(ax::String("Viewers")).getPermissions()->getBool(clip, up));
    undo();
    EXPECT_FALSE(store.getGroup(ax::String("Viewers")).getPermissions()->getBool(clip, up));
    redo();
    EXPECT_TRUE(store.getGroup(ax::String("Viewers")).getPermissions()->getBool(clip, up));

    // "Administrators" refuses every change, and opens no dialog.
    select(wxS("/Access Control Groups/Administrators"));
    showPage(permissions());
    dialogsShown = 0;
    // The list is the same control showing the Administrators group. The refusal comes before any
    // dialog, with a single message.
    activateRow(list, rowOf(list, wxS("Delete")));
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(messageTexts(), std::vector<wxString> { wxS("Unable to modify permissions for this group.") });

    // A policy: the number dialog sets the minimum length.
    messages.clear();
    const ax::String rules(L"Password Restrictions"), minimum(L"Minimum Password Length"), dod(L"DoD Requirements");
    auto policy = [&] { return store.getPolicies().getPolicy(ax::String(L"User Accounts")); };
    select(wxS("/Policies/User Accounts"));
    // A policy has only one tab, the permission list, so the list stays shown without calling
    // showPage.
    EXPECT_EQ(book()->getNotebook()->GetPageCount(), 1u);
    int shownNumber = -1;
    onDialogs([&](wxDialog& d) {
        auto& dialog = dynamic_cast<wx::wxIntPermDialog&>(d);
        shownNumber = dialog.GetValue();
        dialog.GetValueCtrl()->SetValue(12);
        clickButton(dialog.FindWindow(wxID_OK));
    });
    activateRow(list, rowOf(list, wxS("Minimum Password Length")));
    // The dialog opens on the stored minimum of 8, and OK takes 12.
    EXPECT_EQ(shownNumber, 8);
    EXPECT_EQ(list->GetItemText(rowOf(list, wxS("Minimum Password Length")), 1), wxS("12"));
    leave();
    EXPECT_EQ(frame->getCommandProcessor()->GetCurrentCommand()->GetName(), wxS("Update Policy"));
    EXPECT_EQ(policy()->getInt(rules, minimum), 12);
    undo();
    EXPECT_EQ(policy()->getInt(rules, minimum), 8);
    redo();
    EXPECT_EQ(policy()->getInt(rules, minimum), 12);

    // "DoD Requirements" with fewer than 8 characters keeps the policy from being left.
    select(wxS("/Policies/User Accounts"));
    onDialogs([&](wxDialog& d) {
        // Two different rows are activated under the same runner, so it tells the yes/no dialog
        // for DoD apart from the number dialog for the minimum.
        if (auto* yesNo = dynamic_cast<wx::wxBoolPermDialog*>(&d))
            yesNo->GetValueCtrl()->SetSelection(0);
        else
            dynamic_cast<wx::wxIntPermDialog&>(d).GetValueCtrl()->SetValue(7);
        clickButton(d.FindWindow(wxID_OK));
    });
    activateRow(list, rowOf(list, wxS("DoD Requirements")));
    activateRow(list, rowOf(list, wxS("Minimum Password Length")));
    const wxTreeItemId policyItem = frame->findItem(wxS("/Policies/User Accounts"));
    // Done by hand rather than through leave(), because here the selection is expected to stay on
    // the policy instead of moving to the root.
    frame->getTree()->SelectItem(frame->getTree()->GetRootItem());
    testsupport::pump(20);
    EXPECT_EQ(frame->getTree()->GetSelection(), policyItem);
    // DoD set with a minimum of 7 fails validation. The message names the required length, and the
    // tree keeps the policy selected.
    EXPECT_EQ(messageTexts(), std::vector<wxString> { wxS("Minimum password length is 8 because DoD Requirements is set.") });
    EXPECT_EQ(policy()->getInt(rules, minimum), 12) << "nothing stored";
    onDialogs([&](wxDialog& d) {
        dynamic_cast<wx::wxIntPermDialog&>(d).GetValueCtrl()->SetValue(8);
        clickButton(d.FindWindow(wxID_OK));
    });
    activateRow(list, rowOf(list, wxS("Minimum Password Length")));
    // With the minimum raised to 8 the commit succeeds. DoD and the minimum go out as one command,
    // so a single undo restores both: DoD off and 12.
    leave();
    EXPECT_TRUE(policy()->getBool(rules, dod));
    EXPECT_EQ(policy()->getInt(rules, minimum), 8);
    undo();
    EXPECT_FALSE(policy()->getBool(rules, dod));
    EXPECT_EQ(policy()->getInt(rules, minimum), 12);
}

// --- FTP account page

TEST_F(EditPages, FtpAccountPageStoresTheDeviceAccountSealedAndChecksIt)
{
    const std::string otherKey = runtime.folder() + "other.key";
    // The password is sealed with a key file that the program does not use, so the program can
    // store this value but cannot open it.
    const ax::String foreign = ax::UserStoreCrypto::seal(ax::String("Foreign#pass9"), otherKey);
    ax::User* legacy = udfixture::addUser(store, "legacy", "Legacy#pass1");
    legacy->setFtpHandle(ax::String("olddev"));
    legacy->setFtpPassword(foreign);
    ASSERT_NE(start(), nullptr);
    // Confirms that the seeded value survived the save and the launch still sealed, which is what
    // the legacy steps depend on.
    ASSERT_TRUE(ax::UserStoreCrypto::isSealed(store.getUser(ax::String("legacy")).getFtpPassword()))
        << "sealed under a key this installation does not have";

    select(wxS("/Users/viewer"));
    EXPECT_EQ(book()->getNotebook()->GetPageText(2), wxS("FTP"));
    wxEditFtpPanel* ftp = book()->getFtpPage();
    showPage(ftp);
    EXPECT_TRUE(ftp->GetPasswordCtrl()->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(ftp->GetConfirmationCtrl()->HasFlag(wxTE_PASSWORD));
    struct Case {
        const wchar_t *user, *password, *confirmation, *message;
    };
    // Each case sets the user name, password and confirmation, and gives the one expected message,
    // or none when validation passes. All fields empty means no account. A password without a user
    // name fails on the name. Passwords that differ only in letter case fail the match. An empty
    // or five-character password fails the length rule. Only the last case is left in the fields
    // for the commit.
    const Case cases[] = {
        { L"", L"", L"", nullptr },
        { L"", L"Device#pass1", L"Device#pass1", L"FTP Username must not be blank." },
        { L"", L"", L"x", L"FTP Username must not be blank." },
        { L"dev", L"Device#pass1", L"device#pass1", L"FTP Passwords must be the same." },
        { L"dev", L"", L"", L"Password must meet specifications.\n - Minimum Password Length of 8" },
        { L"dev", L"short", L"short", L"Password must meet specifications.\n - Minimum Password Length of 8" },
        { L"dev", L"Device#pass1", L"Device#pass1", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.user) + wxS("/") + c.password + wxS("/") + c.confirmation);
        // ChangeValue sets the text without a text event, so validate reads the controls directly.
        ftp->GetUserCtrl()->ChangeValue(c.user);
        ftp->GetPasswordCtrl()->ChangeValue(c.password);
        ftp->GetConfirmationCtrl()->ChangeValue(c.confirmation);
        messages.clear();
        // Validation passes exactly when no message is expected. messages was cleared just before,
        // so only this case's message is compared.
        EXPECT_EQ(book()->validate(), c.message == nullptr);
        EXPECT_EQ(messageTexts(), c.message ? std::vector<wxString> { c.message } : std::vector<wxString> {});
    }
    leave();
    EXPECT_EQ(store.getUser(ax::String("viewer")).getFtpHandle(), ax::String("dev"));
    // In memory the store holds the device password unsealed. It is only sealed when the file is
    // written.
    EXPECT_EQ(store.getUser(ax::String("viewer")).getFtpPassword(), ax::String("Device#pass1"));
    undo();
    EXPECT_TRUE(store.getUser(ax::String("viewer")).getFtpHandle().empty());
    redo();
    EXPECT_EQ(store.getUser(ax::String("viewer")).getFtpPassword(), ax::String("Device#pass1"));

    // The page shows the held password in masked fields; a password it cannot open stays
    // out of the fields and is kept as it is through an edit of the user.
    select(wxS("/Users/viewer"));
    // Selecting the user again reloads the fields, which shows that the stored password opens back
    // into the masked field.
    EXPECT_EQ(ftp->GetPasswordCtrl()->GetValue(), wxS("Device#pass1"));
    select(wxS("/Users/legacy"));
    EXPECT_EQ(ftp->GetUserCtrl()->GetValue(), wxS("olddev"));
    // A password the program cannot open leaves both password fields empty, yet the edit and
    // commit below must not treat this as clearing the account.
    EXPECT_TRUE(ftp->GetPasswordCtrl()->GetValue().empty());
    EXPECT_TRUE(ftp->GetConfirmationCtrl()->GetValue().empty());
    // A change on another page makes leave() commit the whole user, including its FTP fields.
    book()->getGeneralPage()->GetDescriptionCtrl()->SetValue(wxS("moved to the new site"));
    messages.clear();
    leave();
    EXPECT_TRUE(messages.empty()) << lastMessage();
    EXPECT_EQ(store.getUser(ax::String("legacy")).getDescription(), ax::String("moved to the new site"));
    // The sealed value is kept byte for byte, so a foreign password survives an edit that never
    // showed it.
    EXPECT_EQ(store.getUser(ax::String("legacy")).getFtpPassword(), foreign);

    // Saved: the device passwords are sealed in the file, and read back as they were.
    frame->ProcessCommand(wxID_SAVE);
    testsupport::pump(20);
    std::string text = readFile(runtime.folder() + "data/users.xml");
    // The saved file is scrambled as a whole, so it is unscrambled in memory before the text is
    // searched.
    ax::UserStoreCrypto::unscramble(text);
    // The plain device password must not appear in the file. The foreign value appears as it was,
    // and the sealed prefix shows the device password was sealed on save.
    EXPECT_EQ(text.find("Device#pass1"), std::string::npos);
    EXPECT_NE(text.find(foreign.toString()), std::string::npos);
    EXPECT_NE(text.find(ax::UserStoreCrypto::kSealedPrefix), std::string::npos);
    // A separate manager reading the same folder shows that the device password opens again on
    // load, while the foreign one stays sealed.
    ax::UserManager back;
    back.init(runtime.folder());
    EXPECT_EQ(back.getUser(ax::String("viewer")).getFtpHandle(), ax::String("dev"));
    EXPECT_EQ(back.getUser(ax::String("viewer")).getFtpPassword(), ax::String("Device#pass1"));
    EXPECT_EQ(back.getUser(ax::String("legacy")).getFtpPassword(), foreign);

    // Clearing all three fields removes the account.
    select(wxS("/Users/viewer"));
    // Clearing all three fields is the case that validates without a message, and the commit then
    // empties both the handle and the password.
    ftp->GetUserCtrl()->ChangeValue(wxString());
    ftp->GetPasswordCtrl()->ChangeValue(wxString());
    ftp->GetConfirmationCtrl()->ChangeValue(wxString());
    leave();
    EXPECT_TRUE(store.getUser(ax::String("viewer")).getFtpHandle().empty());
    EXPECT_TRUE(store.getUser(ax::String("viewer")).getFtpPassword().empty());
}

// --- drag and drop

class EntityDragAndDrop : public EditPages {
protected:
    // Presses on the tree item with the mouse and moves until the drag starts, then
    // carries it to the target and lets go there; during() runs over the target, inside
    // the drag. False when no drag started.
    bool drag(const wxString& path, const std::function<wxPoint()>& target, const std::function<void()>& during = {})
    {
        // The drag is started with real mouse input on the label's centre, so it goes through the
        // tree's own drag detection and not through a synthetic begin-drag event.
        wx::wxTreePathsCtrl* tree = frame->getTree();
        wxTreeItemId item = frame->findItem(path);
        EXPECT_TRUE(item.IsOk()) << path;
        wxRect label;
        // GetBoundingRect with true gives the label's rectangle only, and it fails for an item
        // that is not visible.
        if (!item.IsOk() || !tree->GetBoundingRect(item, label, true))
            return false;
        const wxPoint from = tree->ClientToScreen(wxPoint(label.x + label.width / 2, label.y + label.height / 2));
        wxUIActionSimulator sim;
        bool started = false, released = false;
        int step = 0;
        wxPoint to;
        // The platform drag holds the pointer until the button goes up: the pointer is
        // moved and let go from a timer, inside the drag's own loop.
        wxTimer mover;
        // The timer fires every 40 ms but does nothing until the drag window exists. The first
        // active tick fixes the target once, since the target may depend on layout that is only
        // final then.
        mover.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!wx::DragAndDrop::getDragWindow())
                return;
            if (!started) {
                started = true;
                to = target();
            }
            ++step;
            // Ticks 1 to 5 move to 5 through 1 pixels left of the target, ticks 6 to 8 sit on it,
            // tick 9 runs during() over the target, and tick 10 releases. That takes about 400 ms
            // after the drag starts.
            if (step < 6) {
                sim.MouseMove(to + wxPoint(step - 6, 0));
            } else if (step < 9) {
                sim.MouseMove(to);
            } else if (step == 9) {
                if (during)
                    during();
            } else {
                sim.MouseUp();
                released = true;
                mover.Stop();
            }
        });
        mover.Start(40);
        sim.MouseMove(from);
        testsupport::pump(30);
        sim.MouseDown();
        testsupport::pump(30);
        // The pointer moves 3 pixels right and 1 down per step, up to 36 by 12 pixels in all,
        // until the drag starts. The loop ends early once the timer has seen the drag window.
        for (int i = 1; i <= 12 && !started; ++i) {
            sim.MouseMove(from + wxPoint(i * 3, i));
            testsupport::pump(20);
        }
        // Waits at most five seconds for both the release and the end of the drag, then stops the
        // timer so it cannot fire into later steps.
        testsupport::pumpUntil([&] { return released && !wx::DragAndDrop::getDragWindow(); }, 5000);
        mover.Stop();
        // Releases the button when the timer never did, so a drag that did not start leaves no
        // button held.
        if (!released)
            sim.MouseUp();
        testsupport::pump(50);
        return started;
    }

    wxPoint memberListPoint() const
    {
        wxWindow* rows = wx::listRowWindow(members()->GetMemberList());
        const wxSize size = rows->GetClientSize();
        // The point is 40 pixels in and 20 above the bottom of the row window's client area.
        return rows->ClientToScreen(wxPoint(40, size.y - 20));
    }

    // The middle of a tab of the edit notebook.
    wxPoint tabPoint(size_t index) const
    {
        // The notebook's tab bars are child windows of type wxAuiTabCtrl. The first one with
        // enough pages gives the tab's rectangle in its own client coordinates.
        for (wxWindow* child : book()->getNotebook()->GetChildren()) {
            auto* tabs = dynamic_cast<wxAuiTabCtrl*>(child);
            if (!tabs || index >= tabs->GetPageCount())
                continue;
            const wxRect r = tabs->GetPage(index).rect;
            return tabs->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
        }
        // When no tab bar has the index, the test is marked failed and the point (0,0) is
        // returned, so the drag still runs to its end.
        ADD_FAILURE() << "no tab " << index;
        return wxPoint();
    }
};

TEST_F(EntityDragAndDrop, UserDroppedOnAGroupsMemberListBecomesAMemberThroughTheCommitWithUndo)
{
    ASSERT_NE(start(), nullptr);
    wx::wxTreePathsCtrl* tree = frame->getTree();
    // Only users and groups are dragged.
    for (const wchar_t* path : { L"/", L"/Users/", L"/Policies/", L"/Policies/Sessions" }) {
        // The root has no path for findItem, so it is taken from the tree directly.
        wxTreeItemId item = wxString(path) == wxS("/") ? tree->GetRootItem() : frame->findItem(path);
        ASSERT_TRUE(item.IsOk()) << wxString(path);
        wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, tree, item);
        // A begin-drag event on the root, a category or a policy must leave no dragged item
        // behind.
        tree->GetEventHandler()->ProcessEvent(begin);
        EXPECT_FALSE(frame->getDraggedItem().IsOk()) << wxString(path);
    }

    select(wxS("/Access Control Groups/Viewers"));
    const wxTreeItemId viewers = tree->GetSelection();
    showPage(members());
    wx::wxListGroupCtrl* list = members()->GetMemberList();
    bool listTakes = false;
    // canDrop is checked inside the drag while the pointer is over the list, where the program
    // decides whether to accept the drop.
    ASSERT_TRUE(drag(wxS("/Users/chief"), [&] { return memberListPoint(); }, [&] { listTakes = frame->canDrop(list); }));
    EXPECT_TRUE(listTakes);
    // Pressing the mouse on chief to start the drag must not select it, or the Viewers edit would
    // be committed before the drop.
    EXPECT_EQ(tree->GetSelection(), viewers) << "pressing on the dragged item leaves the edited one selected";
    EXPECT_EQ(members()->GetRowTexts(), (std::vector<wxString> { wxS("viewer"), wxS("chief") }));
    EXPECT_TRUE(members()->IsEdited());
    EXPECT_FALSE(frame->getDraggedItem().IsOk()) << "forgotten after the drop";
    EXPECT_EQ(membersOf("Viewers"), std::vector<std::string> { "viewer" }) << "nothing stored before the commit";

    // A listed entity, and a group that holds the edited one, are refused by the list.
    listTakes = true;
    // chief already has a row from the first drop, so the list refuses it and the row count stays
    // at two.
    drag(wxS("/Users/chief"), [&] { return memberListPoint(); }, [&] { listTakes = frame->canDrop(list); });
    EXPECT_FALSE(listTakes);
    EXPECT_EQ(members()->GetRowTexts().size(), 2u);

    leave();
    EXPECT_EQ(frame->getCommandProcessor()->GetCurrentCommand()->GetName(), wxS("Update Group"));
    // The drop goes through the same single group update as an add from the dialog.
    EXPECT_EQ(membersOf("Viewers"), (std::vector<std::string> { "chief", "viewer" }));
    undo();
    EXPECT_EQ(membersOf("Viewers"), std::vector<std::string> { "viewer" });
    redo();
    EXPECT_EQ(membersOf("Viewers"), (std::vector<std::string> { "chief", "viewer" }));

    // A click without a drag still selects the item.
    wxRect label;
    ASSERT_TRUE(tree->GetBoundingRect(frame->findItem(wxS("/Users/retired")), label, true));
    wxUIActionSimulator sim;
    // The click lands 4 pixels into the label with no movement, so it stays below the drag
    // threshold and only selects the item.
    sim.MouseMove(tree->ClientToScreen(label.GetPosition() + wxPoint(4, label.height / 2)));
    sim.MouseClick();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return tree->GetSelection() == frame->findItem(wxS("/Users/retired")); }));
    EXPECT_TRUE(messages.empty()) << lastMessage();
}

TEST_F(EntityDragAndDrop, DropsOnTheNotebookAreCheckedForTheRelationship)
{
    // Outer holds Viewers so the last drag below has a group that contains the edited group.
    ax::Group* outer = udfixture::addGroup(store, "Outer");
    outer->addMember(&store.getGroup(ax::String("Viewers")));
    ASSERT_NE(start(), nullptr);
    select(wxS("/Users/viewer"));
    showPage(book()->getGeneralPage());

    // A user onto a user, and a user onto itself: refused with their messages.
    struct Case {
        const wchar_t* path;
        const wchar_t* message;
    };
    for (const Case& c : { Case { L"/Users/retired", L"Invalid Relationship. A user cannot be a member of another user." },
                           Case { L"/Users/viewer", L"Invalid Relationship. A user cannot be a member of itself." } }) {
        SCOPED_TRACE(wxString(c.path));
        messages.clear();
        // Dropping on the General tab, index 0, still runs the relationship check, and the refusal
        // message may arrive after the drag ends, hence the wait.
        ASSERT_TRUE(drag(c.path, [&] { return tabPoint(0); }));
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !messages.empty(); }, 1000));
        EXPECT_EQ(messageTexts(), std::vector<wxString> { c.message });
        // After each refused drop viewer's groups still read Viewers alone.
        EXPECT_EQ(members()->GetRowTexts(), std::vector<wxString> { wxS("Viewers") });
    }

    // A group onto the user: the user joins it.
    messages.clear();
    // A group dropped on the second tab of the user page adds the group as a row, and it is stored
    // only at the commit.
    ASSERT_TRUE(drag(wxS("/Access Control Groups/Administrators"), [&] { return tabPoint(1); }));
    EXPECT_EQ(members()->GetRowTexts(), (std::vector<wxString> { wxS("Viewers"), wxS("Administrators") }));
    leave();
    EXPECT_EQ(groupsOf("viewer"), (std::vector<std::string> { "Administrators", "Viewers" }));
    undo();
    EXPECT_EQ(groupsOf("viewer"), std::vector<std::string> { "Viewers" });

    // A group that holds the edited group is refused, so neither ends up holding the other.
    select(wxS("/Access Control Groups/Viewers"));
    bool bookTakes = true;
    // bookTakes starts true so that a during() that never ran would not pass as a refusal.
    drag(wxS("/Access Control Groups/Outer"), [&] { return tabPoint(0); },
         [&] { bookTakes = frame->canDrop(book()->getNotebook()); });
    EXPECT_FALSE(bookTakes);
    EXPECT_EQ(members()->GetRowTexts(), std::vector<wxString> { wxS("viewer") });
    // This refusal comes from canDrop during the drag, so no message is shown, unlike the refused
    // user drops above.
    EXPECT_TRUE(messages.empty()) << lastMessage();
}

} // namespace
