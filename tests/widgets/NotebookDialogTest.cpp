/*
 * Tests the notebook dialog and its two page types. The dialog asks every page whether a button
 * may be enabled, and enables it only when all of them agree. The name-description page refuses OK
 * while its name is empty. On the name-path page, an empty path disables OK when the browse panel
 * is shown, but not when the path is only displayed. BrowsingNamePathPage overrides ChooseFolder
 * to return a preset folder and record where browsing began, so the Browse button can be driven
 * without the folder browser.
 */
#include "DialogTestFixture.h"

#include "support/WxTestSupport.h"
#include "widgets/NameDescriptionPage.h"
#include "widgets/NamePathPage.h"
#include "widgets/NotebookDialog.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/valtext.h>
#include <wx/xrc/xmlres.h>

#include <memory>

namespace {

using testsupport::pumpUntil;

class NotebookDialogTest : public widgettest::DialogTest {};

// Pumps events until the button reaches the wanted state, and returns false if it has not within
// pumpUntil's limit of 3000.
bool enabledSoon(wxWindow* button, bool enabled)
{
    return pumpUntil([button, enabled] { return button->IsEnabled() == enabled; }, 3000);
}

TEST_F(NotebookDialogTest, OkFollowsTheNameOfANameDescriptionPage)
{
    wx::wxNotebookDialog dialog(nullptr, wxID_ANY, wxS("Save Playlist As"));
    // The page is created as a child of the notebook before AddPage; the true passed to AddPage
    // selects it.
    auto* page = new wx::wxNameDescriptionPage(dialog.GetNotebook());
    dialog.AddPage(page, wxS("General"), true);
    EXPECT_EQ(dialog.AddButton(wxS("OK"), wxID_OK), wxID_OK);
    dialog.AddButton(wxS("Cancel"), wxID_CANCEL);
    page->SetMessage(wxS("Give the playlist a name; the description is shown in the playlist browser."), 300);
    // Fits the dialog to its pages and buttons before it is shown.
    dialog.GetSizer()->SetSizeHints(&dialog);

    wxWindow* ok = dialog.FindWindow(wxID_OK);
    wxWindow* cancel = dialog.FindWindow(wxID_CANCEL);
    std::string shot;
    int result = widgettest::runModal(dialog, [&] {
        EXPECT_TRUE(enabledSoon(ok, false)) << "OK with an empty name";
        EXPECT_TRUE(cancel->IsEnabled());
        EXPECT_TRUE(widgettest::typeInto(page->GetNameCtrl(), wxS("Evening news")));
        EXPECT_TRUE(enabledSoon(ok, true));
        EXPECT_TRUE(widgettest::typeInto(page->GetDescriptionCtrl(), wxS("Headlines and weather")));
        shot = widgettest::screenshot(&dialog, "name_description_page");
        widgettest::click(ok);
    });
    EXPECT_EQ(result, wxID_OK);
    // GetNameDescription returns a pointer, which the unique_ptr deletes.
    std::unique_ptr<wx::NameValue> values(page->GetNameDescription());
    EXPECT_EQ(values->getName(), wxS("Evening news"));
    EXPECT_EQ(values->getValue(), wxS("Headlines and weather"));
    EXPECT_FALSE(shot.empty());
}

TEST_F(NotebookDialogTest, EveryPageMustAgreeBeforeAButtonIsEnabled)
{
    wx::wxNotebookDialog dialog(nullptr, wxID_ANY, wxS("Two pages"));
    auto* named = new wx::wxNameDescriptionPage(dialog.GetNotebook());
    auto* other = new wx::wxNameDescriptionPage(dialog.GetNotebook());
    dialog.AddPage(named, wxS("First"), true);
    dialog.AddPage(other, wxS("Second"));
    dialog.AddButton(wxS("OK"), wxID_OK);
    // The Apply button with id 7001 stays enabled below, so the empty-name rule does not apply to
    // it.
    dialog.AddButton(wxS("Apply"), 7001);
    named->SetName(wxS("set"));
    wxWindow* ok = dialog.FindWindow(wxID_OK);
    widgettest::updateUI(&dialog);
    EXPECT_FALSE(ok->IsEnabled()) << "the second page has no name yet";
    EXPECT_TRUE(dialog.FindWindow(7001)->IsEnabled());
    other->SetName(wxS("also set"));
    widgettest::updateUI(&dialog);
    EXPECT_TRUE(ok->IsEnabled());

    // A page the caller removes is no longer asked (and never touched after it is gone).
    other->SetName(wxString());
    widgettest::updateUI(&dialog);
    EXPECT_FALSE(ok->IsEnabled());
    // Deleting the page destroys it; OK comes back because the remaining page has a name.
    dialog.GetNotebook()->DeletePage(1);
    widgettest::updateUI(&dialog);
    EXPECT_TRUE(ok->IsEnabled());
}

TEST_F(NotebookDialogTest, NameDescriptionPageShowsAndHidesItsParts)
{
    wx::wxNotebookDialog dialog(nullptr, wxID_ANY, wxS("Name"));
    auto* page = new wx::wxNameDescriptionPage(dialog.GetNotebook());
    dialog.AddPage(page, wxS("General"));
    auto* message = dynamic_cast<wxStaticText*>(page->FindWindow(XRCID("ID_MESSAGE")));
    wxWindow* nameLabel = page->FindWindow(XRCID("ID_LBL_NAME"));
    wxWindow* descLabel = page->FindWindow(XRCID("ID_LBL_DESC"));
    ASSERT_TRUE(message && nameLabel && descLabel);

    // A 60-pixel width breaks the ten words over several lines.
    page->SetMessage(wxS("one two three four five six seven eight nine ten"), 60);
    EXPECT_GT(message->GetLabel().Freq(wxS('\n')), 1) << "wrapped at 60 pixels";
    page->ShowMessage(false);
    EXPECT_FALSE(message->IsShown());
    page->ShowLabels(false);
    EXPECT_FALSE(nameLabel->IsShown());
    EXPECT_FALSE(descLabel->IsShown());
    page->ShowLabels(true);
    // Hiding the description also hides its label, while the name label stays visible from
    // ShowLabels(true).
    page->ShowDescription(false);
    EXPECT_FALSE(page->GetDescriptionCtrl()->IsShown());
    EXPECT_FALSE(descLabel->IsShown());
    EXPECT_TRUE(nameLabel->IsShown());

    wxTextValidator letters(wxFILTER_ALPHA);
    page->SetNameValidator(letters);
    EXPECT_NE(page->GetNameCtrl()->GetValidator(), nullptr);
    // Cancel is allowed by the page, unlike OK while the name is empty.
    EXPECT_TRUE(page->IsButtonEnabled(wxID_CANCEL));
}

// Stands in for the folder browser, which a test cannot operate.
class BrowsingNamePathPage : public wx::wxNamePathPage {
public:
    using wx::wxNamePathPage::wxNamePathPage;
    wxString chosen;
    wxString startedAt;

protected:
    // Records the start folder and returns the preset choice; an empty choice acts like a
    // cancelled browse.
    wxString ChooseFolder(const wxString& start) override
    {
        startedAt = start;
        return chosen;
    }
};

TEST_F(NotebookDialogTest, NamePathPageWithTheDisplayedPathNeedsOnlyAName)
{
    wx::wxNotebookDialog dialog(nullptr, wxID_ANY, wxS("Add Bookmark"));
    auto* page = new wx::wxNamePathPage(dialog.GetNotebook());
    dialog.AddPage(page, wxS("Bookmark"), true);
    dialog.AddButton(wxS("OK"), wxID_OK);
    dialog.AddButton(wxS("Cancel"), wxID_CANCEL);
    // The folder tree is hidden and the path is empty, yet OK becomes enabled once a name is
    // typed.
    page->ShowFolders(false);
    page->SetPath(wxString());
    dialog.GetSizer()->SetSizeHints(&dialog);
    wxWindow* ok = dialog.FindWindow(wxID_OK);
    auto* nameField = dynamic_cast<wxTextCtrl*>(page->FindWindow(XRCID("ID_NAME")));
    ASSERT_NE(nameField, nullptr);

    int result = widgettest::runModal(dialog, [&] {
        EXPECT_TRUE(enabledSoon(ok, false));
        EXPECT_TRUE(widgettest::typeInto(nameField, wxS("Logos")));
        EXPECT_TRUE(enabledSoon(ok, true)) << "an empty path that is only displayed never disables OK";
        // A path set after typing is the one GetNamePath returns.
        page->SetPath(wxS("/media/logos/"));
        widgettest::click(ok);
    });
    EXPECT_EQ(result, wxID_OK);
    wx::NameValue values = page->GetNamePath();
    EXPECT_EQ(values.getName(), wxS("Logos"));
    EXPECT_EQ(values.getValue(), wxS("/media/logos/"));
}

TEST_F(NotebookDialogTest, NamePathPageBrowsesForAFolder)
{
    wx::wxNotebookDialog dialog(nullptr, wxID_ANY, wxS("Add Bookmark"));
    auto* page = new BrowsingNamePathPage(dialog.GetNotebook());
    dialog.AddPage(page, wxS("Bookmark"), true);
    dialog.AddButton(wxS("OK"), wxID_OK);
    dialog.AddButton(wxS("Cancel"), wxID_CANCEL);
    page->ShowBrowsePanel(true);
    page->SetName(wxS("Logos"));
    page->SetPath(wxString());
    page->chosen = wxS("C:\\Media\\Logos");
    wx::wxTreePathsCtrl* folders = page->GetTreePathsCtrl();
    ASSERT_NE(folders, nullptr);
    wxTreeItemId root;
    wxTreeItemId logos;
    dialog.GetSizer()->SetSizeHints(&dialog);

    int calls = 0;
    int userValue = 0;
    wxWindow* ok = dialog.FindWindow(wxID_OK);
    wxWindow* browse = page->FindWindow(XRCID("ID_BROWSE"));
    wxWindow* newFolder = page->FindWindow(XRCID("ID_NEW_FOLDER"));
    auto* pathField = dynamic_cast<wxTextCtrl*>(page->FindWindow(XRCID("ID_PATH")));
    ASSERT_TRUE(browse && newFolder && pathField);
    std::string shot;
    int result = widgettest::runModal(dialog, [&] {
        EXPECT_TRUE(enabledSoon(ok, false)) << "the shown path field is empty";
        EXPECT_FALSE(pathField->IsEditable());
        EXPECT_TRUE(browse->IsShown());
        widgettest::click(browse);
        // The chosen C:\Media\Logos comes back with forward slashes and a trailing slash.
        EXPECT_EQ(pathField->GetValue(), wxS("C:/Media/Logos/"));
        EXPECT_TRUE(enabledSoon(ok, true));

        // An empty tree has no selection. (Once it has items the tree selects its root
        // whenever nothing else is selected.)
        EXPECT_TRUE(enabledSoon(newFolder, false)) << "no folder selected";
        // The button is disabled here, so the click does nothing.
        widgettest::click(newFolder);
        root = folders->AddRoot(wxS("Device"));
        // Inserts media and logos under the root and returns the logos item, which the handler
        // below adds its folder to.
        logos = folders->InsertPath(root, wx::TreePath(wxS("media/logos"), -1), true);
        folders->InsertPath(root, wx::TreePath(wxS("media/clips"), -1), true);
        folders->ExpandAll();
        folders->SelectItem(logos);
        EXPECT_TRUE(enabledSoon(newFolder, true));
        widgettest::click(newFolder);
        EXPECT_EQ(calls, 0) << "no handler yet: nothing happens";
        // The handler receives the page and the pointer given along with it here.
        page->SetNewFolderHandler(
            [&](wx::wxNamePathPage* from, void* value) {
                ++calls;
                EXPECT_EQ(from, page);
                EXPECT_EQ(value, &userValue);
                from->GetTreePathsCtrl()->InsertPath(logos, wx::TreePath(wxS("New Folder"), -1), true);
            },
            &userValue);
        widgettest::click(newFolder);
        EXPECT_EQ(calls, 1);
        folders->Expand(logos);
        shot = widgettest::screenshot(&dialog, "name_path_page");
        widgettest::click(ok);
    });
    EXPECT_EQ(result, wxID_OK);
    // Browsing started at the empty path that was set before Browse was pressed.
    EXPECT_EQ(page->startedAt, wxString());
    wx::NameValue values = page->GetNamePath();
    EXPECT_EQ(values.getName(), wxS("Logos"));
    EXPECT_EQ(values.getValue(), wxS("C:/Media/Logos/"));
    // FindPath walks media/logos/New Folder from the root, and GetItemPath returns that path with
    // a trailing slash.
    EXPECT_EQ(folders->GetItemPath(folders->FindPath(root, wx::TreePath(wxS("media/logos/New Folder"), -1))),
              wxS("media/logos/New Folder/"));
    EXPECT_FALSE(shot.empty());

    // An editable path field has no Browse button; a cancelled browse keeps the path.
    page->SetPathEditable(true);
    EXPECT_FALSE(browse->IsShown());
    EXPECT_TRUE(pathField->IsEditable());
    page->chosen = wxString();
    // The hidden button cannot be clicked, so its event is sent directly; browsing then starts at
    // the current path, and the empty choice leaves that path unchanged.
    wxCommandEvent pressed(wxEVT_BUTTON, browse->GetId());
    pressed.SetEventObject(browse);
    browse->GetEventHandler()->ProcessEvent(pressed);
    EXPECT_EQ(page->startedAt, wxS("C:/Media/Logos/"));
    EXPECT_EQ(pathField->GetValue(), wxS("C:/Media/Logos/"));
}

} // namespace
