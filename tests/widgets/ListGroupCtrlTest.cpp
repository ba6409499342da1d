/*
 * Tests a grouped report list in which each group gets a blank spacer row and a bold name row once
 * it has an item, and loses both with its last item. Rows are plain list indexes, so an insert
 * into one group shifts every later group; GetGroup(id)->first tracks the row of a group's first
 * item. Further tests cover inserting with a compare callback, sorting within groups, keyboard and
 * mouse handling that skips header rows, and a check-box variant. make builds either list type as
 * a 300x320 report view with one column on the shared frame's panel.
 */
#include "widgets/ListGroupCtrl.h"
#include "widgets/ListRowWindow.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

namespace {

class ListGroupTest : public testing::Test {
protected:
    template <class T>
    T* make()
    {
        auto* list = new T(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(300, 320), wxLC_REPORT);
        list->AppendColumn(wxS("Name"), wxLIST_FORMAT_LEFT, 200);
        return list;
    }
    // Screen point in the middle of a row (left part, or on the icon).
    wxPoint rowPoint(wxListCtrl* list, long row, int x = 60)
    {
        // GetItemRect gives the row in client coordinates. An x offset of 60 lands on the label,
        // while small offsets such as 4 hit the icon. The point is converted to screen coordinates
        // because the UI simulator moves the real mouse.
        wxRect r;
        list->GetItemRect(row, r);
        return list->ClientToScreen(wxPoint(r.x + x, r.y + r.height / 2));
    }
    std::vector<long> selection(wx::wxListGroupCtrl* list)
    {
        // Copied into vector<long> so EXPECT_EQ can compare against literal vectors.
        wxArrayInt rows;
        list->GetSelections(rows);
        return std::vector<long>(rows.begin(), rows.end());
    }

    guitest::Frame frame;
};

TEST_F(ListGroupTest, GroupsGetSpacerAndBoldNameRowsThatComeAndGoWithTheirItems)
{
    auto* list = make<wx::wxListGroupCtrl>();
    list->AddGroup(wxS("Logos"), 5);
    list->AddGroup(wxS("Clips"), 7);
    // The first Logos item needs a spacer at row 0 and the name at row 1, so it lands on row 2.
    EXPECT_EQ(list->InsertItem(5, -1, wxS("logo one")), 2);
    EXPECT_EQ(list->GetItemText(1), wxS("Logos"));
    EXPECT_EQ(list->GetItemText(0), wxString());
    EXPECT_EQ(list->GetItemFont(1).GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(list->GetGroup(5)->first, 2);
    EXPECT_FALSE(list->IsItemRow(0));
    EXPECT_FALSE(list->IsItemRow(1));
    EXPECT_TRUE(list->IsItemRow(2));

    // Clips gets spacer 3, name 4 and item 5. The second logo then takes row 3 and pushes Clips'
    // first item to 6.
    EXPECT_EQ(list->InsertItem(7, -1, wxS("clip one")), 5);
    EXPECT_EQ(list->InsertItem(5, -1, wxS("logo two")), 3);
    EXPECT_EQ(list->GetGroup(7)->first, 6) << "the later group moved down with the insertion";
    // An unknown id goes to the default group, which has no header rows, so the item is appended
    // at row 7. CountItems(true) counts all 8 rows, while CountItems(false) counts only the 4
    // items.
    EXPECT_EQ(list->InsertItem(4242, -1, wxS("loose")), 7) << "unknown group: the default group, no header";
    EXPECT_EQ(list->GetItemCount(), 8);
    EXPECT_EQ(list->CountItems(true), 8);
    EXPECT_EQ(list->CountItems(false), 4);

    // Row 4 is Clips' spacer. The rows are now: 0 spacer, 1 Logos, 2-3 logos, 4 spacer, 5 Clips, 6
    // clip one, 7 loose.
    EXPECT_FALSE(list->DeleteItem(4)) << "header rows cannot be deleted";
    EXPECT_EQ(list->GetItemCount(), 8);
    // Deleting clip one removes rows 4 to 6, so 8 rows become 5 and loose moves up to row 4.
    EXPECT_TRUE(list->DeleteItem(6));
    EXPECT_EQ(list->GetItemCount(), 5) << "the last item of Clips takes its two header rows along";
    EXPECT_EQ(list->GetItemText(4), wxS("loose"));
    EXPECT_EQ(list->GetGroup(wx::wxListGroupCtrl::DefaultGroup)->first, 4);
    // The last argument limits the search to group 5; loose is in the default group, so it is not
    // found.
    EXPECT_EQ(list->FindItem(-1, wxS("logo two"), false, 5), 3);
    EXPECT_EQ(list->FindItem(-1, wxS("loose"), false, 5), -1) << "outside the group";

    list->SetItemData(3, 0xbeef, 2);
    EXPECT_EQ(list->FindItemByData(0, 0xbeef, 2), 3);
    // Row 99 does not exist, so SetItemData fails.
    EXPECT_FALSE(list->SetItemData(99, 1, 0));
    // Clearing removes every row but keeps the groups with a count of 0, so the next Logos insert
    // rebuilds its headers and again lands on row 2.
    EXPECT_TRUE(list->DeleteAllItems());
    EXPECT_EQ(list->GetGroup(5)->count, 0);
    EXPECT_EQ(list->InsertItem(5, -1, wxS("again")), 2) << "groups survive a clear";
}

// Compares the data of an existing row with the key passed to InsertItem; a positive result means
// the existing row is larger. Used as below, it keeps a group ascending.
int compareByKey(wxUIntPtr existing, wxUIntPtr key, wxUIntPtr)
{
    return existing > key ? 1 : existing < key ? -1 : 0;
}

// Makes every compare come out equal, to show where such an insert lands.
int alwaysEqual(wxUIntPtr, wxUIntPtr, wxUIntPtr)
{
    return 0;
}

TEST_F(ListGroupTest, ComparedInsertionKeepsAGroupSorted)
{
    auto* list = make<wx::wxListGroupCtrl>();
    list->AddGroup(wxS("A"), 1);
    list->AddGroup(wxS("B"), 2);
    // B gets its item before A has any, yet A was added first, and its rows end up before B's.
    list->InsertItem(2, -1, wxS("b"));
    for (int key : {30, 10, 20, 40, 5}) {
        long row = list->InsertItem(1, -1, wxString::Format("%d", key), -1, compareByKey, key, 0, 0);
        // The compare reads row data, so each new row gets its key stored right away or later
        // inserts could not be placed.
        list->SetItemData(row, key, 0);
    }
    std::vector<wxString> texts;
    for (long row = 2; row < 7; ++row)
        texts.push_back(list->GetItemText(row));
    EXPECT_EQ(texts, (std::vector<wxString>{"5", "10", "20", "30", "40"}));
    // Row 9 is A's 2 header rows plus 5 items, then B's spacer and name, then b.
    EXPECT_EQ(list->GetItemText(9), wxS("b")) << "the next group stays behind the sorted one";

    long middle = list->InsertItem(1, -1, wxS("same"), -1, alwaysEqual, 0, 0, 0);
    // A's items occupy rows 2 to 6, so 2 + 5/2 = 4.
    EXPECT_EQ(middle, 2 + 5 / 2) << "all-equal compare lands in the middle of the group";
    list->DeleteItem(middle);

    // Sorting reverses the group but never moves rows across headers or groups.
    EXPECT_TRUE(list->SortItems([](wxUIntPtr a, wxUIntPtr b, wxUIntPtr) { return a < b ? 1 : a > b ? -1 : 0; }, 0, 0));
    texts.clear();
    for (long row = 0; row < list->GetItemCount(); ++row)
        texts.push_back(list->GetItemText(row));
    EXPECT_EQ(texts, (std::vector<wxString>{"", "A", "40", "30", "20", "10", "5", "", "B", "b"}));
    EXPECT_FALSE(list->IsItemRow(1));
    EXPECT_TRUE(list->IsItemRow(9));
    // Ascending again, with the groups given in reverse id order of insertion.
    list->SortItems([](wxUIntPtr a, wxUIntPtr b, wxUIntPtr) { return a < b ? -1 : a > b ? 1 : 0; }, 0, 0);
    // Ascending again puts 5 on row 2, and B's name row stays on row 8.
    EXPECT_EQ(list->GetItemText(2), wxS("5"));
    EXPECT_EQ(list->GetItemText(8), wxS("B"));
}

TEST_F(ListGroupTest, ArrowKeysJumpOverHeaderRowsAndClicksOnThemChangeNothing)
{
    auto* list = make<wx::wxListGroupCtrl>();
    list->AddGroup(wxS("Logos"), 1);
    list->AddGroup(wxS("Clips"), 2);
    list->InsertItem(1, -1, wxS("logo a")); // row 2
    list->InsertItem(1, -1, wxS("logo b")); // row 3
    list->InsertItem(2, -1, wxS("clip a")); // row 6 (4 spacer, 5 name)
    list->InsertItem(2, -1, wxS("clip b")); // row 7
    frame.show();

    wxUIActionSimulator sim;
    // A click on row 3 selects it and gives it the focus, which the key presses start from.
    sim.MouseMove(rowPoint(list, 3));
    sim.MouseClick();
    ASSERT_TRUE(guitest::waitFor([&] { return list->IsSelected(3); }));

    // Remembers the focused row, sends the key and waits for the focus to move. At the ends of the
    // list it never moves, so the wait just runs out and its result is ignored.
    auto press = [&](int key, int modifiers = wxMOD_NONE) {
        long before = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        sim.Char(key, modifiers);
        guitest::waitFor([&] { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) != before; }, 400);
    };
    press(WXK_DOWN);
    EXPECT_EQ(selection(list), std::vector<long>{6}) << "down from the last logo skips spacer and name";
    // From row 6 the first down reaches 7 and the second one stays there.
    press(WXK_DOWN);
    press(WXK_DOWN);
    EXPECT_EQ(selection(list), std::vector<long>{7}) << "down on the last row keeps it";
    // Up from 7 reaches 6, and the next up skips name row 5 and spacer 4 to reach 3.
    press(WXK_UP);
    press(WXK_UP);
    EXPECT_EQ(selection(list), std::vector<long>{3}) << "up from the first clip reaches the last logo";
    press(WXK_HOME);
    EXPECT_EQ(selection(list), std::vector<long>{2});
    // The range 2..7 is selected without the header rows 4 and 5.
    press(WXK_END, wxMOD_SHIFT);
    EXPECT_EQ(selection(list), (std::vector<long>{2, 3, 6, 7})) << "shift range leaves header rows out";

    // Row 5 is the Clips name row.
    sim.MouseMove(rowPoint(list, 5));
    sim.MouseClick();
    guitest::flush();
    EXPECT_EQ(selection(list), (std::vector<long>{2, 3, 6, 7})) << "a click on a header row changes nothing";
    EXPECT_NE(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 5);
}

TEST_F(ListGroupTest, CheckBoxesToggleOnTheIconAndWithSpace)
{
    auto* list = make<wx::wxCheckListGroupCtrl>();
    list->AddGroup(wxS("Users"), 1);
    list->InsertItem(1, -1, wxS("operator"));
    list->InsertItem(1, -1, wxS("designer"));
    int toggled = 0;
    list->Bind(wxEVT_CHECKLISTBOX, [&](wxCommandEvent& e) {
        ++toggled;
        EXPECT_EQ(e.GetId(), list->GetId());
    });
    frame.show();

    wxUIActionSimulator sim;
    // An x offset of 4 hits the check-box icon of row 2, which toggles it and sends one
    // wxEVT_CHECKLISTBOX carrying the list's id.
    sim.MouseMove(rowPoint(list, 2, 4));
    sim.MouseClick();
    ASSERT_TRUE(guitest::waitFor([&] { return toggled == 1; }));
    EXPECT_TRUE(list->IsChecked(2));
    EXPECT_FALSE(list->IsChecked(3));

    sim.MouseMove(rowPoint(list, 3, 120));
    sim.MouseClick();
    ASSERT_TRUE(guitest::waitFor([&] { return list->IsSelected(3); }));
    EXPECT_EQ(toggled, 1) << "a click on the label selects without toggling";
    // Space toggles row 3, which was just selected by the label click.
    sim.Char(WXK_SPACE);
    ASSERT_TRUE(guitest::waitFor([&] { return toggled == 2; }));
    EXPECT_TRUE(list->IsChecked(3));

    // Row 1 is the Users name row, so the call has no effect.
    list->SetChecked(1, true);
    EXPECT_FALSE(list->IsChecked(1)) << "header rows have no check box";
    list->SetChecked(2, false);
    EXPECT_FALSE(list->IsChecked(2));
    EXPECT_EQ(toggled, 2) << "setting a check sends no event";
    // A checked row shows image 1, so the check state is read back through the item image.
    wxListItem item;
    item.SetId(3);
    item.SetMask(wxLIST_MASK_IMAGE);
    list->GetItem(item);
    EXPECT_EQ(item.GetImage(), 1);
}

} // namespace
