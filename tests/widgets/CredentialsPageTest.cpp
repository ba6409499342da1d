/*
 * Tests the page that manages user names and passwords inside a notebook dialog. The page is
 * driven in two ways: by typing and clicking through the input simulator inside a modal loop, and
 * by calling ChangeValue and sending button or list-key events straight to their handlers.
 * RecordingCredentialsPage captures the error messages that would otherwise open a message box, so
 * each refusal can be checked by title and text. Each test checks when Add and Remove are enabled,
 * what the list shows, and what GetUsers returns.
 */
#include "DialogTestFixture.h"

#include "support/WxTestSupport.h"
#include "widgets/CredentialsPage.h"
#include "widgets/NotebookDialog.h"

#include <wx/button.h>
#include <wx/xrc/xmlres.h>

#include <vector>

namespace {

using testsupport::pumpUntil;

// Records the refusals in place of the message box, which a test cannot close.
class RecordingCredentialsPage : public wx::wxCredentialsPage {
public:
    using wx::wxCredentialsPage::wxCredentialsPage;
    // Each refusal in the order it happened, with its title first and its message second.
    std::vector<std::pair<wxString, wxString>> errors; // title, message

protected:
    // Stores the refusal instead of showing a box, so no modal window blocks the test.
    void ShowError(const wxString& message, const wxString& title) override { errors.emplace_back(title, message); }
};

class CredentialsPageTest : public widgettest::DialogTest {
protected:
    // Builds the notebook dialog with the page and OK and Cancel buttons, and looks up the page's
    // controls by their XRC names.
    void SetUp() override
    {
        DialogTest::SetUp();
        dialog = new wx::wxNotebookDialog(nullptr, wxID_ANY, wxS("Device Accounts"));
        page = new RecordingCredentialsPage(dialog->GetNotebook());
        dialog->AddPage(page, wxS("FTP Users"), true);
        dialog->AddButton(wxS("OK"), wxID_OK);
        dialog->AddButton(wxS("Cancel"), wxID_CANCEL);
        dialog->GetSizer()->SetSizeHints(dialog);
        list = page->GetUserList();
        user = field("ID_USER");
        password = field("ID_PASSWORD");
        confirm = field("ID_PASS_CONFIRM");
        add = page->FindWindow(XRCID("ID_ADD"));
        remove = page->FindWindow(XRCID("ID_REMOVE"));
        // Any control missing, or a field that is not a wxTextCtrl (the dynamic_cast then gives
        // null), stops the test here.
        ASSERT_TRUE(list && user && password && confirm && add && remove);
    }
    void TearDown() override
    {
        // Destroy is used instead of delete so the dialog is removed through wx's window
        // destruction.
        dialog->Destroy();
        DialogTest::TearDown();
    }

    wxTextCtrl* field(const char* name) { return dynamic_cast<wxTextCtrl*>(page->FindWindow(XRCID(name))); }

    void fill(const wxString& name, const wxString& pass, const wxString& again)
    {
        // ChangeValue sets the text without sending a text-change event.
        user->ChangeValue(name);
        password->ChangeValue(pass);
        confirm->ChangeValue(again);
    }

    void pressAdd()
    {
        // Delivers the button event straight to Add's handler, without a mouse click and without
        // waiting for update-UI to enable the button.
        wxCommandEvent pressed(wxEVT_BUTTON, add->GetId());
        pressed.SetEventObject(add);
        add->GetEventHandler()->ProcessEvent(pressed);
    }

    // Clears every selection first, so only the listed rows end up selected.
    void select(std::initializer_list<long> rows)
    {
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    std::vector<wxString> names() const
    {
        std::vector<wxString> out;
        for (long row = 0; row < list->GetItemCount(); ++row)
            out.push_back(list->GetItemText(row));
        return out;
    }

    wx::wxNotebookDialog* dialog = nullptr;
    RecordingCredentialsPage* page = nullptr;
    wxListCtrl* list = nullptr;
    wxTextCtrl* user = nullptr;
    wxTextCtrl* password = nullptr;
    wxTextCtrl* confirm = nullptr;
    wxWindow* add = nullptr;
    wxWindow* remove = nullptr;
};

TEST_F(CredentialsPageTest, TypedAccountsAreAddedWithTheirPasswordsMasked)
{
    page->AddUser(wxS("ftp"), wxS("keyer"));
    std::string shot;
    int result = widgettest::runModal(*dialog, [&] {
        // With all fields empty and no row selected, both buttons start out disabled.
        EXPECT_TRUE(pumpUntil([&] { return !add->IsEnabled() && !remove->IsEnabled(); }));
        EXPECT_TRUE(widgettest::typeInto(user, wxS("graphics")));
        EXPECT_TRUE(widgettest::typeInto(password, wxS("pa55-word")));
        // A name and a password are not enough; Add also needs the confirmation.
        EXPECT_FALSE(add->IsEnabled()) << "no confirmation yet";
        EXPECT_TRUE(widgettest::typeInto(confirm, wxS("pa55-word")));
        EXPECT_TRUE(pumpUntil([&] { return add->IsEnabled(); }));
        widgettest::click(add);
        EXPECT_TRUE(pumpUntil([&] { return list->GetItemCount() == 2; }));
        // A successful add empties all three fields and gives the focus back to the name field.
        EXPECT_TRUE(user->IsEmpty() && password->IsEmpty() && confirm->IsEmpty());
        EXPECT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == user; }));
        select({1});
        EXPECT_TRUE(pumpUntil([&] { return remove->IsEnabled(); }));
        shot = widgettest::screenshot(dialog, "credentials_page");
        widgettest::click(dialog->FindWindow(wxID_OK));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(page->errors.empty());
    EXPECT_EQ(names(), (std::vector<wxString>{wxS("ftp"), wxS("graphics")}));
    wxListItem cell;
    cell.SetId(1);
    cell.SetColumn(1);
    cell.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(list->GetItem(cell));
    // The password column shows five asterisks for the nine-character password, so its length is
    // not revealed.
    EXPECT_EQ(cell.GetText(), wxS("*****"));

    std::map<wxString, wx::NameValue*> users;
    page->GetUsers(users);
    ASSERT_EQ(users.size(), 2u);
    // GetUsers maps each name to a record that holds the real password.
    EXPECT_EQ(users[wxS("graphics")]->getValue(), wxS("pa55-word"));
    EXPECT_EQ(users[wxS("ftp")]->getValue(), wxS("keyer"));
    EXPECT_FALSE(shot.empty());
}

TEST_F(CredentialsPageTest, RefusedAccountsLeaveTheFieldsAndTheListAsTheyWere)
{
    page->AddUser(wxS("ftp"), wxS("keyer"));

    fill(wxS("ftp"), wxS("x"), wxS("x"));
    pressAdd();
    // The name "ftp" is already in the list, so the add is refused with a name error.
    ASSERT_EQ(page->errors.size(), 1u);
    EXPECT_EQ(page->errors[0].first, wxS("Name Error"));
    EXPECT_EQ(page->errors[0].second, wxS("The user name already exists.  Please select a different name."));
    // After a refusal the fields keep what was typed.
    EXPECT_EQ(user->GetValue(), wxS("ftp"));
    EXPECT_EQ(password->GetValue(), wxS("x"));
    EXPECT_EQ(names(), (std::vector<wxString>{wxS("ftp")}));

    // The confirmation differs from the password only in letter case, which is still a mismatch.
    fill(wxS("news"), wxS("one"), wxS("One"));
    pressAdd();
    ASSERT_EQ(page->errors.size(), 2u);
    EXPECT_EQ(page->errors[1].first, wxS("Password Mismatch"));
    EXPECT_EQ(page->errors[1].second, wxS("The passwords are not the same.  Please ensure you have entered the "
                                          "same password into both fields before continuing"));
    EXPECT_EQ(user->GetValue(), wxS("news"));
    EXPECT_EQ(password->GetValue(), wxS("one"));
    EXPECT_EQ(confirm->GetValue(), wxS("One"));
    EXPECT_EQ(names(), (std::vector<wxString>{wxS("ftp")}));
    for (const auto& error : page->errors)
        EXPECT_EQ(error.second.Find(wxS("one")), wxNOT_FOUND) << "a refusal never shows a password";

    // Names differ by letter case: a new account.
    fill(wxS("FTP"), wxS("k"), wxS("k"));
    pressAdd();
    EXPECT_EQ(page->errors.size(), 2u);
    // Case is significant, so "FTP" is a new name, and the list keeps the order in which accounts
    // were added.
    EXPECT_EQ(names(), (std::vector<wxString>{wxS("ftp"), wxS("FTP")}));
}

TEST_F(CredentialsPageTest, RemoveTakesEverySelectedAccount)
{
    for (const wxChar* name : {wxS("a"), wxS("b"), wxS("c"), wxS("d")})
        page->AddUser(name, wxS("pw"));
    // Rows 0, 2 and 3 are selected, so only "b" should remain after Remove.
    select({0, 2, 3});
    widgettest::updateUI(page);
    ASSERT_TRUE(remove->IsEnabled());
    wxCommandEvent pressed(wxEVT_BUTTON, remove->GetId());
    pressed.SetEventObject(remove);
    remove->GetEventHandler()->ProcessEvent(pressed);
    EXPECT_EQ(names(), (std::vector<wxString>{wxS("b")}));

    // The Delete key in the list does the same.
    select({0});
    // A Delete key event is sent straight to the list's handler, as the list would send it.
    wxListEvent key(wxEVT_LIST_KEY_DOWN, list->GetId());
    key.m_code = WXK_DELETE;
    key.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(CredentialsPageTest, RemovingOneOfTwoRowsOfTheSameNameKeepsTheOtherIntact)
{
    // AddUser does not refuse a duplicate name; removing the selected one must not free the
    // record of the other.
    page->AddUser(wxS("ftp"), wxS("first"));
    // A second add of the same name is accepted here without any refusal.
    page->AddUser(wxS("ftp"), wxS("second"));
    select({1});
    wxCommandEvent pressed(wxEVT_BUTTON, remove->GetId());
    pressed.SetEventObject(remove);
    remove->GetEventHandler()->ProcessEvent(pressed);
    ASSERT_EQ(list->GetItemCount(), 1);
    std::map<wxString, wx::NameValue*> users;
    page->GetUsers(users);
    ASSERT_EQ(users.size(), 1u);
    // The remaining row still holds its own password "first", which shows the removal took only
    // the selected row's record.
    EXPECT_EQ(users[wxS("ftp")]->getValue(), wxS("first"));
}

TEST_F(CredentialsPageTest, WithoutEditingNothingCanBeAddedOrRemoved)
{
    page->AddUser(wxS("ftp"), wxS("keyer"));
    // With editing off, neither button enables, even with valid input and a selected row.
    page->EnableEditing(false);
    fill(wxS("new"), wxS("pw"), wxS("pw"));
    select({0});
    widgettest::updateUI(page);
    EXPECT_FALSE(add->IsEnabled());
    EXPECT_FALSE(remove->IsEnabled());

    wxListEvent key(wxEVT_LIST_KEY_DOWN, list->GetId());
    key.m_code = WXK_DELETE;
    key.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(key);
    // Deleting through the key is refused as well, so the one row stays.
    EXPECT_EQ(list->GetItemCount(), 1) << "the Delete key obeys the same rule as Remove";

    page->EnableEditing(true);
    widgettest::updateUI(page);
    EXPECT_TRUE(add->IsEnabled());
    EXPECT_TRUE(remove->IsEnabled());
}

} // namespace
