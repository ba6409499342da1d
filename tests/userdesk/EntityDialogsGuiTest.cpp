// The member selection dialog and the permission value dialogs on their own: what they
// offer, what they give back, and how their buttons end them.

#include "AppContext.h"
#include "DialogDriver.h"
#include "FileListDialog.h"
#include "PermDialog.h"

#include "support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace udgui;

// Neither user nor group, as a policy would be.
struct OtherEntity : ax::Entity {
    // kind() returns 2, which the offer test expects the dialog to leave out of the list.
    explicit OtherEntity(const char* name)
        : ax::Entity(ax::String(name))
    {
    }
    int kind() const override { return 2; }
};

class EntityDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        // The dialog layouts come from this resource, loaded for each test and unloaded in
        // TearDown.
        ASSERT_TRUE(wxXmlResource::Get()->Load(kResource));
        // appContext is shared by all tests, so its runtime folder is saved here and restored in
        // TearDown.
        savedRuntime = userdesk::appContext().runtimeDir;
        // The icons are found under the runtime folder's "rc/".
        wxString rc = wxS(AX_SOURCE_RC);
        // Drops the last three characters, "rc/", so the runtime folder is the one that holds rc.
        userdesk::appContext().runtimeDir = rc.Left(rc.length() - 3);
        // A shown parent frame for every dialog; TearDown destroys it and pumps events so its
        // deferred destruction runs before the next test.
        parent = new wxFrame(nullptr, wxID_ANY, wxS("parent"), wxDefaultPosition, wxSize(400, 400));
        parent->Show();
    }
    void TearDown() override
    {
        parent->Destroy();
        testsupport::pump(20);
        userdesk::appContext().runtimeDir = savedRuntime;
        wxXmlResource::Get()->Unload(kResource);
    }

    // The fixture owns the entities, so the pointers handed to dialogs stay valid for the whole
    // test.
    ax::User* user(const char* name)
    {
        users.emplace_back(new ax::User(ax::String(name)));
        return users.back().get();
    }
    ax::Group* group(const char* name)
    {
        groups.emplace_back(new ax::Group(ax::String(name), definitions));
        return groups.back().get();
    }
    static wx::wxFileListDialog::Entities offer(std::initializer_list<ax::Entity*> entities)
    {
        // Keys are entity names; the selection test shows that lookups on them ignore letter case.
        wx::wxFileListDialog::Entities out;
        for (ax::Entity* e : entities)
            out.emplace(e->getName(), e);
        return out;
    }
    // Every row of the list as shown, header rows included.
    static std::vector<wxString> rows(wx::wxListGroupCtrl* list)
    {
        std::vector<wxString> out;
        for (long row = 0; row < list->GetItemCount(); ++row)
            out.push_back(list->GetItemText(row));
        return out;
    }
    // Marks every row whose text matches without clearing earlier selections, so several rows can
    // be selected in turn.
    static void select(wx::wxListGroupCtrl* list, const wxString& text)
    {
        for (long row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemText(row) == text)
                list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    const wxString kResource = wxString(wxS(AX_SOURCE_RC)) + wxS("userdesk_v2.xrc");
    wxString savedRuntime;
    wxFrame* parent = nullptr;
    ax::PermissionManager definitions;
    std::vector<std::unique_ptr<ax::User>> users;
    std::vector<std::unique_ptr<ax::Group>> groups;
};

TEST_F(EntityDialogs, OfferListsUsersAboveGroupsInNameOrderAndLeavesOtherKindsOut)
{
    ax::User* ann = user("ann");
    ax::User* bob = user("Bob");
    ax::Group* editors = group("editors");
    ax::Group* viewers = group("Viewers");
    OtherEntity policy("Sessions");
    struct Case {
        const char* what;
        wx::wxFileListDialog::Entities entities;
        std::vector<wxString> shown;
    };
    // Each section is a blank row, a header, then names sorted without letter case (ann before
    // Bob, editors before Viewers); users come before groups, and with no user or group a single
    // placeholder row is shown.
    const Case cases[] = {
        { "users only", offer({ bob, ann }), { wxS(""), wxS("Users"), wxS("ann"), wxS("Bob") } },
        { "groups only", offer({ viewers, editors }), { wxS(""), wxS("Groups"), wxS("editors"), wxS("Viewers") } },
        { "both, with a policy", offer({ viewers, &policy, bob, editors, ann }),
          { wxS(""), wxS("Users"), wxS("ann"), wxS("Bob"), wxS(""), wxS("Groups"), wxS("editors"), wxS("Viewers") } },
        { "nothing", offer({}), { wxS("*** No items left to add ***") } },
        { "a policy alone", offer({ &policy }), { wxS("*** No items left to add ***") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wx::wxFileListDialog dialog(parent, wxS("Select Entities to Add"), wxS("wxFileListDialog"));
        dialog.Populate(wxS("Please select the group(s)/user(s) to add:"), c.entities);
        EXPECT_EQ(dialog.GetMessageCtrl()->GetLabel(), wxS("Please select the group(s)/user(s) to add:"));
        wx::wxListGroupCtrl* list = dialog.GetMemberList();
        EXPECT_EQ(rows(list), c.shown);
        size_t entityRows = 0;
        for (long row = 0; row < list->GetItemCount(); ++row) {
            // Header and blank rows are skipped; only item rows carry an entity.
            if (!list->IsItemRow(row))
                continue;
            // Column 0's item data holds the entity pointer, which is null for the placeholder
            // row.
            auto* e = reinterpret_cast<ax::Entity*>(list->GetItemData(row, 0));
            if (list->GetItemText(row) == wxS("*** No items left to add ***")) {
                EXPECT_EQ(e, nullptr);
                continue;
            }
            ASSERT_NE(e, nullptr);
            ++entityRows;
            EXPECT_EQ(wxString(e->getName().c_str()), list->GetItemText(row));
            wxListItem item;
            item.SetId(row);
            item.SetMask(wxLIST_MASK_IMAGE);
            ASSERT_TRUE(list->GetItem(item));
            // Users and groups are expected with different image indexes, chosen by kind.
            EXPECT_EQ(item.GetImage(), e->kind() == ax::Entity::UserKind ? 1 : 3);
        }
        // Every entity row can be chosen; from an offer of nothing nothing comes back.
        list->SelectAll();
        wx::wxFileListDialog::Entities chosen;
        dialog.GetSelections(chosen);
        // SelectAll also covers headers and the placeholder, but only entity rows come back, so an
        // offer of nothing yields nothing.
        EXPECT_EQ(chosen.size(), entityRows);
    }
}

TEST_F(EntityDialogs, SelectedRowsComeBackByNameAfterOkAndCancelReturnsCancel)
{
    ax::User* ann = user("ann");
    ax::User* bob = user("bob");
    ax::Group* editors = group("Editors");
    {
        wx::wxFileListDialog dialog(parent, wxS("Select Entities to Add"), wxS("wxFileListDialog"));
        dialog.Populate(wxS("pick"), offer({ ann, bob, editors }));
        EXPECT_EQ(dialog.GetName(), wxS("wxFileListDialog"));
        EXPECT_EQ(dialog.GetTitle(), wxS("Select Entities to Add"));
        EXPECT_TRUE(dialog.GetMemberList()->HasFlag(wxLC_NO_HEADER));
        EXPECT_FALSE(dialog.GetMemberList()->HasFlag(wxLC_SINGLE_SEL));
        // The callback runs while the dialog is modal; the OK click ends it with wxID_OK.
        int result = runModal(dialog, [&](wxDialog&) {
            select(dialog.GetMemberList(), wxS("bob"));
            select(dialog.GetMemberList(), wxS("Editors"));
            clickButton(dialog.GetOkButton());
        });
        EXPECT_EQ(result, wxID_OK);
        wx::wxFileListDialog::Entities chosen;
        dialog.GetSelections(chosen);
        ASSERT_EQ(chosen.size(), 2u);
        EXPECT_EQ(chosen[ax::String("BOB")], bob) << "keys ignore letter case";
        EXPECT_EQ(chosen[ax::String("editors")], editors);
    }
    {
        wx::wxFileListDialog dialog(parent, wxS("Select Entities to Add"), wxS("wxFileListDialog"));
        dialog.Populate(wxS("pick"), offer({ ann }));
        EXPECT_EQ(runModal(dialog, [&](wxDialog&) { clickButton(dialog.GetCancelButton()); }), wxID_CANCEL);
    }
}

TEST_F(EntityDialogs, NumberDialogKeepsItsValueWithinZeroToSixteen)
{
    struct Case {
        int stored, shown;
    };
    // Stored values above 16 are shown as 16 and below 0 as 0; values within range are shown
    // unchanged.
    for (const Case& c : { Case { 16, 16 }, Case { 0, 0 }, Case { 7, 7 }, Case { 30, 16 }, Case { -1, 0 } }) {
        SCOPED_TRACE(c.stored);
        wx::wxIntPermDialog dialog(parent, wxS("Permission Settings"));
        dialog.SetPermission(c.stored, ax::String("Characters at least"));
        ASSERT_NE(dialog.GetValueCtrl(), nullptr);
        EXPECT_EQ(dialog.GetKind(), wx::wxPermDialog::IntKind);
        EXPECT_EQ(dialog.GetValueCtrl()->GetMin(), 0);
        EXPECT_EQ(dialog.GetValueCtrl()->GetMax(), 16);
        EXPECT_EQ(dialog.GetValue(), c.shown);
        EXPECT_EQ(dialog.GetDescriptionCtrl()->GetLabel(), wxS("Characters at least"));
    }
    wx::wxIntPermDialog dialog(parent, wxS("Permission Settings"));
    dialog.SetPermission(3, ax::String());
    // Even after the control is set outside its range, GetValue stays within 0 to 16.
    dialog.GetValueCtrl()->SetValue(17);
    EXPECT_EQ(dialog.GetValue(), 16);
    dialog.GetValueCtrl()->SetValue(-5);
    EXPECT_EQ(dialog.GetValue(), 0);
}

TEST_F(EntityDialogs, YesNoDialogMeansYesExactlyForTheFirstChoice)
{
    for (bool value : { true, false }) {
        wx::wxBoolPermDialog dialog(parent, wxS("Permission Settings"));
        dialog.SetPermission(value, ax::String("Upload media"));
        ASSERT_NE(dialog.GetValueCtrl(), nullptr);
        EXPECT_EQ(dialog.GetKind(), wx::wxPermDialog::BoolKind);
        // Choice 0 means yes and choice 1 means no, in both directions.
        EXPECT_EQ(dialog.GetValueCtrl()->GetSelection(), value ? 0 : 1);
        EXPECT_EQ(dialog.GetValue(), value);
        dialog.GetValueCtrl()->SetSelection(value ? 1 : 0);
        EXPECT_EQ(dialog.GetValue(), !value);
    }
}

TEST_F(EntityDialogs, LongDescriptionWrapsAndEnlargesThePermissionDialog)
{
    wx::wxBoolPermDialog shortOne(parent, wxS("Permission Settings"));
    shortOne.SetPermission(true, ax::String("Upload"));
    wx::wxBoolPermDialog longOne(parent, wxS("Permission Settings"));
    longOne.SetPermission(true, ax::String("Allows the user to send media, fonts, playlists and packages to every "
                                           "device of every group the user may see, and to replace what is there."));
    const wxString label = longOne.GetDescriptionCtrl()->GetLabel();
    // A long description is broken into lines and the dialog grows taller than one with a short
    // text.
    EXPECT_NE(label.Find(wxS('\n')), wxNOT_FOUND) << "wrapped into lines";
    EXPECT_LE(longOne.GetDescriptionCtrl()->GetBestSize().x, 225 + 4);
    EXPECT_GE(shortOne.GetSize().y, 100);
    EXPECT_GT(longOne.GetSize().y, shortOne.GetSize().y);
}

TEST_F(EntityDialogs, AnyButtonEndsThePermissionDialogWithItsOwnId)
{
    // A fresh id that the dialog has no button for, so the loop adds one.
    const int other = wxWindow::NewControlId();
    struct Case {
        const char* what;
        int id;
    };
    for (const Case& c : { Case { "OK", wxID_OK }, Case { "Cancel", wxID_CANCEL }, Case { "another", other } }) {
        SCOPED_TRACE(c.what);
        wx::wxIntPermDialog dialog(parent, wxS("Permission Settings"));
        dialog.SetPermission(4, ax::String("Jobs at once"));
        wxWindow* button = dialog.FindWindow(c.id);
        // OK and Cancel are found in the dialog; for any other id a button is added to the sizer
        // of the description's parent.
        if (!button) {
            button = new wxButton(dialog.GetDescriptionCtrl()->GetParent(), c.id, wxS("Other"));
            dialog.GetDescriptionCtrl()->GetParent()->GetSizer()->Add(button);
        }
        // The dialog must end with the id of whichever button was clicked, not only OK or Cancel.
        EXPECT_EQ(runModal(dialog, [&](wxDialog&) { clickButton(button); }), c.id);
    }
}

} // namespace
