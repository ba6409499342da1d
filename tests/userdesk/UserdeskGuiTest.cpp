// The program on a display: start-up with its login, and the main frame whose tree and
// edit notebook follow the store through the commands. Message boxes are recorded by a
// presenter the test installs, and the login dialog is driven by a timer, so nothing
// waits for a person.

#include "UserdeskGuiFixture.h"

#include "EntityCommands.h"

namespace {

using namespace udgui;

TEST_F(Userdesk, ThreeWrongPasswordsEndStartUpAfterTheThirdMessage)
{
    EXPECT_EQ(startWith({ { "chief", "wrong" }, { "CHIEF", "chief#pass1" }, { "nobody", "Chief#pass1" } }), nullptr);
    EXPECT_EQ(driver->shown, 3);
    ASSERT_EQ(messages.size(), 3u);
    for (const auto& m : messages) {
        EXPECT_EQ(m.text, wxS("Invalid username or password."));
        EXPECT_EQ(m.caption, wxS("Lumivo"));
        EXPECT_TRUE(m.style & wxICON_ERROR);
    }
    EXPECT_EQ(ax::LoginState::instance().getUser(), nullptr);
}

TEST_F(Userdesk, CancelEndsStartUpAtOnceAndADisabledUserIsRefused)
{
    EXPECT_EQ(startWith({ { "retired", "Retired#pass1" }, { "", "" } }), nullptr);
    EXPECT_EQ(driver->shown, 2);
    EXPECT_EQ(messageTexts(), std::vector<wxString> { wxS("Invalid username or password.") });
}

TEST_F(Userdesk, UserWithoutTheAdministrationRightIsRefused)
{
    EXPECT_EQ(startWith({ { "viewer", "Viewer#pass1" } }), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, wxS("You do not have permission to administrate gatewarden."));
    EXPECT_EQ(messages[0].caption, wxS("Permission Denied"));
}

TEST_F(Userdesk, StoreThatCannotBeLoadedEndsStartUpWithItsMessage)
{
    std::filesystem::remove(runtime.folder() + "data/users.xml");
    EXPECT_EQ(startWith({}), nullptr);
    EXPECT_EQ(driver->shown, 0);
    EXPECT_EQ(messageTexts(), std::vector<wxString> { wxS("Unable to initialize gatewarden") });
}

TEST_F(Userdesk, AdministratorSeesTheTreeAndCommandsKeepStoreTreeAndNotebookInStep)
{
    ASSERT_NE(startWith({ { "chief", "Chief#pass1" } }), nullptr);
    EXPECT_TRUE(messages.empty());
    wx::wxTreePathsCtrl* tree = frame->getTree();
    for (const char* path : { "/Users/chief", "/Users/viewer", "/Users/retired", "/Access Control Groups/Administrators",
                              "/Access Control Groups/Viewers", "/Policies/User Accounts", "/Policies/Sessions" })
        EXPECT_TRUE(frame->findItem(wxString::FromUTF8(path)).IsOk()) << path;
    EXPECT_EQ(tree->GetItemTextColour(frame->findItem(wxS("/Users/retired"))), *wxLIGHT_GREY);
    EXPECT_EQ(frame->GetTitle(), wxS("Lumivo Gatewarden"));

    // Show a user and a group: the pages follow the kind.
    EntityEditNotebook* book = frame->getEditNotebook();
    tree->SelectItem(frame->findItem(wxS("/Users/viewer")));
    testsupport::pump(50);
    ASSERT_EQ(book->getStoredEntity(), store.findEntity(ax::String("viewer")));
    EXPECT_EQ(book->getNotebook()->GetPageCount(), 3u);
    EXPECT_EQ(book->getNotebook()->GetPageText(1), wxS("Member Of"));
    EXPECT_EQ(book->getGeneralPage()->GetNameCtrl()->GetValue(), wxS("viewer"));
    // The stored hash is never put into the password fields.
    EXPECT_TRUE(book->getGeneralPage()->GetPasswordCtrl()->GetValue().empty());
    tree->Expand(frame->findItem(wxS("/Access Control Groups/")));
    tree->Expand(frame->findItem(wxS("/Policies/")));
    testsupport::pump(50);
    testsupport::screenshot(frame, ::testing::TempDir() + "userdesk_frame.png");
    if (const char* keep = std::getenv("USERDESK_SCREENSHOT"))
        testsupport::screenshot(frame, keep);

    // Add: the new user is selected and shown; undo takes it out of store and tree.
    wxCommandEvent none;
    frame->onAddUser(none);
    ax::Entity* added = store.findEntity(ax::String("User 1"));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(frame->findItem(wxS("/Users/User 1")).IsOk());
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), wxS("User 1"));
    EXPECT_EQ(book->getStoredEntity(), added);
    EXPECT_EQ(frame->GetTitle(), wxS("Lumivo Gatewarden *"));
    // The policy asks for 8 characters: the new user gets a password before it is left.
    book->getGeneralPage()->GetPasswordCtrl()->SetValue(wxS("Newcomer0"));
    book->getGeneralPage()->GetConfirmationCtrl()->SetValue(wxS("Newcomer0"));
    ASSERT_TRUE(book->validate());
    ASSERT_TRUE(book->commit(true));
    EXPECT_EQ(frame->getCommandProcessor()->GetCurrentCommand()->GetName(), wxS("Update User"));
    // A user stored as "user 2" in other letter case makes the next name skip it.
    udfixture::addUser(store, "user 2", "x");
    frame->onAddUser(none);
    EXPECT_NE(store.findEntity(ax::String("User 3")), nullptr);
    frame->onUndo(none);
    EXPECT_EQ(store.findEntity(ax::String("User 3")), nullptr);
    EXPECT_FALSE(frame->findItem(wxS("/Users/User 3")).IsOk());
    EXPECT_NE(store.findEntity(ax::String("user 2")), nullptr); // existed before: stays
    frame->onRedo(none);
    EXPECT_TRUE(frame->findItem(wxS("/Users/User 3")).IsOk());
    EXPECT_TRUE(store.login(ax::String("User 1"), ax::String("Newcomer0")));
    tree->SelectItem(frame->findItem(wxS("/Users/User 3")));

    // A new user has an empty password, which the policy (at least 8) refuses: the
    // selection cannot leave it until a good password is typed.
    ASSERT_EQ(tree->GetItemText(tree->GetSelection()), wxS("User 3"));
    ASSERT_EQ(book->getStoredEntity(), store.findEntity(ax::String("User 3")));
    messages.clear();
    tree->SelectItem(frame->findItem(wxS("/Users/viewer")));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), wxS("User 3"));
    EXPECT_EQ(messageTexts(), std::vector<wxString> { wxS("Password must meet specifications.\n - Minimum Password Length of 8") });
    book->getGeneralPage()->GetPasswordCtrl()->SetValue(wxS("Newcomer1"));
    book->getGeneralPage()->GetConfirmationCtrl()->SetValue(wxS("Newcomer1"));
    messages.clear();
    tree->SelectItem(frame->findItem(wxS("/Users/viewer")));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(store.login(ax::String("User 3"), ax::String("Newcomer1")));

    // Update through the notebook: rename and describe the shown user, commit.
    testsupport::pump(30);
    ASSERT_EQ(tree->GetItemText(tree->GetSelection()), wxS("viewer"));
    wxEditGeneralPanel* general = book->getGeneralPage();
    general->GetNameCtrl()->SetValue(wxS("Watcher"));
    general->GetDescriptionCtrl()->SetValue(wxS("reads only"));
    ASSERT_TRUE(book->validate()) << (messages.empty() ? wxString() : messages.back().text);
    ASSERT_TRUE(book->commit(true));
    EXPECT_TRUE(frame->findItem(wxS("/Users/Watcher")).IsOk());
    EXPECT_FALSE(frame->findItem(wxS("/Users/viewer")).IsOk());
    EXPECT_EQ(store.getUser(ax::String("watcher")).getDescription(), ax::String("reads only"));
    EXPECT_TRUE(store.getGroup(ax::String("Viewers")).hasMember(store.findEntity(ax::String("Watcher"))));
    // The password was not typed: the stored hash stays and still logs in.
    EXPECT_TRUE(store.login(ax::String("Watcher"), ax::String("Viewer#pass1")));
    frame->onUndo(none);
    EXPECT_TRUE(frame->findItem(wxS("/Users/viewer")).IsOk());
    EXPECT_FALSE(frame->findItem(wxS("/Users/Watcher")).IsOk());
    EXPECT_EQ(book->getStoredEntity(), store.findEntity(ax::String("viewer")));
    EXPECT_EQ(book->getGeneralPage()->GetNameCtrl()->GetValue(), wxS("viewer"));

    // Validation: a taken name in other letter case, a short password.
    general->GetNameCtrl()->SetValue(wxS("CHIEF"));
    messages.clear();
    EXPECT_FALSE(book->validate());
    EXPECT_EQ(messageTexts(),
              std::vector<wxString> { wxS("A user with the same name already exists.\n(Note: names are not case sensitive).") });
    general->GetNameCtrl()->SetValue(wxS("viewer"));
    general->GetPasswordCtrl()->SetValue(wxS("short"));
    general->GetConfirmationCtrl()->SetValue(wxS("short"));
    messages.clear();
    EXPECT_FALSE(book->validate());
    EXPECT_EQ(messageTexts(), std::vector<wxString> { wxS("Password must meet specifications.\n - Minimum Password Length of 8") });
    // Undo while the edit is unstored asks first; No leaves everything as it is.
    answer = wxNO;
    messages.clear();
    std::string before = udfixture::snapshot(store);
    frame->onUndo(none);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, wxS("The changes to the item you are editing have not been stored.\nDo you want to continue and lose your changes?"));
    EXPECT_EQ(udfixture::snapshot(store), before);
    // Yes drops the unstored edit.
    answer = wxYES;

    // Delete a group with a member, undo: group, tree item and membership come back.
    ax::Entity* viewers = store.findEntity(ax::String("Viewers"));
    ASSERT_TRUE(frame->getCommandProcessor()->Submit(new UndoRedoDeleteEntity(wxS("Delete Group"), viewers, store), true));
    EXPECT_FALSE(frame->findItem(wxS("/Access Control Groups/Viewers")).IsOk());
    frame->onUndo(none);
    EXPECT_TRUE(frame->findItem(wxS("/Access Control Groups/Viewers")).IsOk());
    EXPECT_EQ(store.findEntity(ax::String("Viewers")), viewers);
    // Deleting the shown user empties the notebook, which keeps no pointer to it.
    ax::Entity* shown = book->getStoredEntity();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(frame->getCommandProcessor()->Submit(new UndoRedoDeleteEntity(wxS("Delete User"), shown, store), true));
    EXPECT_EQ(book->getStoredEntity(), nullptr);
    EXPECT_EQ(book->getWorkingCopy(), nullptr);
    frame->onUndo(none);
    EXPECT_EQ(store.findEntity(shown->getName()), shown);

    // Save clears the mark in the title.
    frame->onSave(none);
    EXPECT_EQ(frame->GetTitle(), wxS("Lumivo Gatewarden"));
    ax::UserManager back;
    back.init(runtime.folder());
    EXPECT_EQ(udfixture::snapshot(back), udfixture::snapshot(store));

    // A failed save keeps the mark, says so and keeps the history.
    frame->onAddGroup(none);
    std::filesystem::remove(runtime.folder() + "data/users.xml");
    std::filesystem::create_directories(runtime.folder() + "data/users.xml");
    messages.clear();
    frame->onSave(none);
    EXPECT_EQ(frame->GetTitle(), wxS("Lumivo Gatewarden *"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.StartsWith(wxS("The following files could not be saved: "))) << messages[0].text;
    EXPECT_TRUE(frame->getCommandProcessor()->CanUndo());

    // The destroyed frame no longer listens to the store.
    frame->Destroy();
    frame = nullptr;
    testsupport::pump(50);
    EXPECT_EQ(store.getListener(), nullptr);
    udfixture::addUser(store, "after", "x");
}

} // namespace
