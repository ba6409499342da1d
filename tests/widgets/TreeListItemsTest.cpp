// Items of the tree-list control: creation, deletion, expand and collapse, cell values,
// metrics and the text shortening of narrow cells.

#include "TreeListFixture.h"

#include <wx/dcmemory.h>

using namespace treelisttest;

using Events = std::vector<std::string>;

TEST_F(TreeListTest, ExpandAndCollapseSendTheirEventsAroundTheChange)
{
    populate();
    main->Collapse(b);
    EXPECT_EQ(log.events, (Events{"COLLAPSING:b", "COLLAPSED:b"}));
    EXPECT_FALSE(tree->IsExpanded(b));
    // A collapse leaves the control marked dirty, so its rows are laid out again before use.
    EXPECT_TRUE(main->IsDirty());
    log.clear();
    main->Toggle(b);
    EXPECT_EQ(log.events, (Events{"EXPANDING:b", "EXPANDED:b"}));
    log.clear();
    // A leaf has nothing to expand; an expanded item nothing more.
    main->Expand(a);
    main->Expand(b);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(TreeListTest, VetoedExpandOrCollapseChangesNothing)
{
    populate();
    // Both the collapsing and the expanding events are vetoed, so only the -ING event is logged
    // and the state stays the same.
    log.veto = {wxEVT_COMMAND_TREE_ITEM_COLLAPSING, wxEVT_COMMAND_TREE_ITEM_EXPANDING};
    main->Collapse(b);
    EXPECT_TRUE(tree->IsExpanded(b));
    EXPECT_EQ(log.events, (Events{"COLLAPSING:b"}));
    // c needs a child, or expanding it would send no event at all.
    const wxTreeItemId e = add(c, "c1");
    log.clear();
    tree->Expand(c);
    EXPECT_FALSE(tree->IsExpanded(c));
    EXPECT_EQ(log.events, (Events{"EXPANDING:c"}));
    (void)e;
}

TEST_F(TreeListTest, ExpandAllOpensTheWholeSubtreeInDisplayOrder)
{
    root = tree->AddRoot("root");
    const wxTreeItemId x = add(root, "x");
    const wxTreeItemId x1 = add(x, "x1");
    add(x1, "x11");
    add(root, "y");
    // Events come only for items with children, parent before child; x11 and y are leaves and add
    // none.
    tree->ExpandAll(root);
    EXPECT_EQ(log.events, (Events{"EXPANDING:root", "EXPANDED:root", "EXPANDING:x", "EXPANDED:x", "EXPANDING:x1",
                                  "EXPANDED:x1"}));
    EXPECT_TRUE(tree->IsExpanded(x1));
}

TEST_F(TreeListTest, DeletingSendsOneEventPerItemAndForgetsSelectionAndCurrent)
{
    populate();
    click(labelPoint(b1));
    ASSERT_EQ(main->GetSelection(), b1);
    log.clear();
    tree->Delete(b);
    // Deleting b sends one event for b and then one for each of its children in order.
    EXPECT_EQ(log.events, (Events{"DELETE:b", "DELETE:b1", "DELETE:b2"}));
    EXPECT_FALSE(main->GetSelection().IsOk());
    EXPECT_FALSE(main->GetCurrentItem().IsOk());
    // Only a, c and d are left under root, counted including their descendants.
    EXPECT_EQ(main->GetChildrenCount(root), 3u);
    // Keys and clicks after the deletion find their way without the deleted items.
    key(WXK_DOWN);
    // With no current item left, Down has to start from the top again instead of from a deleted
    // row.
    key(WXK_DOWN);
    layout();
    click(labelPoint(c));
    EXPECT_EQ(main->GetSelection(), c);
}

TEST_F(TreeListTest, DeleteRootSendsRootFirstThenEveryItem)
{
    populate();
    tree->DeleteRoot();
    EXPECT_EQ(log.events, (Events{"DELETE:root", "DELETE:a", "DELETE:b", "DELETE:b1", "DELETE:b2", "DELETE:c",
                                  "DELETE:d"}));
    EXPECT_FALSE(tree->GetRootItem().IsOk());
    EXPECT_TRUE(tree->AddRoot("again").IsOk());
}

TEST_F(TreeListTest, ShiftAnchorDeletedBeforeTheNextShiftClickIsNotUsed)
{
    make(wxTR_HAS_BUTTONS | wxTR_MULTIPLE);
    populate();
    click(labelPoint(b1));
    click(labelPoint(b2), true);  // anchor b1
    tree->Delete(b);
    layout();
    // The anchor went with b; a shift-click must not reach for it.
    click(labelPoint(d), true);
    EXPECT_TRUE(main->IsSelected(d));
}

TEST_F(TreeListTest, DestroyingTheControlDeletesItemsAndTheirWindows)
{
    root = tree->AddRoot("root");
    // An item given a window takes charge of it; the window stays hidden while the item only holds
    // it.
    wxWindow* attached = new wxWindow(main, wxID_ANY);
    const wxTreeItemId withWindow = tree->AppendItem(root, "w", attached);
    EXPECT_FALSE(attached->IsShown());
    wxWindowID attachedId = attached->GetId();
    log.clear();
    tree->Destroy();
    tree = nullptr;
    settle();
    EXPECT_EQ(log.events, (Events{"DELETE:root", "DELETE:w"}));
    // After the control is gone, looking the window up by its id finds nothing.
    EXPECT_EQ(wxWindow::FindWindowById(attachedId, frame), nullptr);
    (void)withWindow;
}

TEST_F(TreeListTest, ItemsMadeBeforeAColumnReadEmptyTextInIt)
{
    populate();
    tree->AddColumn("Later", 50);
    // Items made before column 3 existed read empty text there, while their older cells keep their
    // values.
    EXPECT_EQ(tree->GetItemText(a, 3), "");
    EXPECT_EQ(tree->GetItemText(a, 1), "10");
    tree->SetItemText(a, 3, "set");
    EXPECT_EQ(tree->GetItemText(a, 3), "set");
    // Beyond the column count nothing is stored.
    tree->SetItemText(a, 9, "lost");
    // Column 9 is past the count of four columns, so the set is dropped and the get returns empty.
    EXPECT_EQ(tree->GetItemText(a, 9), "");
}

namespace {

class VirtualTree : public wx::wxTreeListCtrl
{
public:
    VirtualTree(wxWindow* parent, long style) : wx::wxTreeListCtrl(parent, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), style) {}
    // The item's data is read as a C string and joined with the column number: data "k", column 1
    // gives "k/1".
    wxString OnGetItemText(void* data, long column) const override
    {
        return wxString::Format("%s/%ld", static_cast<const char*>(data), column);
    }
};

} // namespace

TEST_F(TreeListTest, VirtualTextsComeFromTheControl)
{
    tree->Destroy();
    tree = new VirtualTree(frame, wxTR_HAS_BUTTONS | wx::wxTL_VIRTUAL_TEXTS);
    main = tree->GetMainWindow();
    tree->AddColumn("A");
    tree->AddColumn("B");
    // Static storage keeps the pointer valid for as long as the item holds it as data.
    static char key[] = "k";
    const wxTreeItemId r = tree->AddRoot("stored", nullptr, -1, -1, key);
    // With virtual texts the control asks OnGetItemText, so "stored" never shows up.
    EXPECT_EQ(tree->GetItemText(r), "k/0");
    EXPECT_EQ(tree->GetItemText(r, 1), "k/1");
}

TEST_F(TreeListTest, LineHeightFollowsTheFontWithATenthMoreForTallRows)
{
    for (int points : {9, 30}) {
        SCOPED_TRACE(points);
        wxFont font(wxFontInfo(points).Family(wxFONTFAMILY_SWISS));
        main->SetFont(font);
        wxCoord w = 0, h = 0;
        main->GetTextExtent("Hg", &w, &h, nullptr, nullptr, &font);
        const int spaced = h + main->GetLineSpacing();
        // Rows of 30 pixels or more add a tenth, and smaller ones add 2: spaced 40 gives 44,
        // spaced 15 gives 17.
        EXPECT_EQ(main->GetLineHeight(), spaced >= 30 ? spaced + spaced / 10 : spaced + 2);
    }
}

TEST_F(TreeListTest, LongTextInANarrowColumnIsShortenedWithAnEllipsis)
{
    populate();
    const wxString longText(wxString('x', 20) + wxString('y', 20));
    tree->SetItemText(a, 2, longText);
    wxBitmap bmp(10, 10);
    wxMemoryDC dc(bmp);
    dc.SetFont(main->GetNormalFont());
    // The text is cut at its end to leave a prefix followed by "...", short enough that the third
    // argument plus its width stays within the fourth.
    const wxString shown = main->ShortenText(dc, longText, 2, 60);
    EXPECT_TRUE(shown.EndsWith("..."));
    EXPECT_LT(shown.length(), longText.length());
    EXPECT_TRUE(longText.StartsWith(shown.Left(shown.length() - 3)));
    EXPECT_LE(2 + dc.GetTextExtent(shown).GetWidth(), 60);
    // Shortening only affects what is drawn; the stored cell text is left unchanged.
    EXPECT_EQ(tree->GetItemText(a, 2), longText);
    // Texts that fit, empty texts, and one character that cannot fit.
    EXPECT_EQ(main->ShortenText(dc, "ok", 2, 60), "ok");
    EXPECT_EQ(main->ShortenText(dc, "", 2, 1), "");
    // Even when one character cannot fit, it is kept and "..." added; an empty text stays empty.
    EXPECT_EQ(main->ShortenText(dc, "W", 2, 3), "W...");
}

TEST_F(TreeListTest, PaintingAPopulatedTreeStoresWhereEachRowWasDrawn)
{
    populate();
    const int y0 = itemOf(b2)->GetY();
    tree->SetItemBold(b, true);
    main->SetCellKind(c, 0, wx::wxTL_CELL_CHECK);
    main->SetCellChecked(c, 0, true);
    wxBitmap bmp(420, 300);
    wxMemoryDC dc(bmp);
    main->PaintTo(dc, wxRect(0, 0, 420, 300));
    // Painting reads row positions but does not move them; with c a leaf, d sits one line height
    // below c.
    EXPECT_EQ(itemOf(b2)->GetY(), y0);
    EXPECT_EQ(itemOf(d)->GetY(), itemOf(c)->GetY() + main->GetLineHeight());
    EXPECT_TRUE(main->IsCellChecked(c, 0));
}

TEST_F(TreeListTest, InsertingAndDeletingInTheMiddleKeepsSiblingOrder)
{
    populate();
    // Index 1 puts "between" after a; index 0 puts "first" ahead of all, and 99, past the end,
    // appends "last".
    const wxTreeItemId inserted = tree->InsertItem(root, 1, "between");
    const wxTreeItemId first = tree->InsertItem(root, 0, "first");
    const wxTreeItemId beyond = tree->InsertItem(root, 99, "last");
    tree->Delete(c);
    std::vector<wxString> order;
    for (wxTreeItemId i = main->GetFirstChild(root); i.IsOk(); i = main->GetNextSibling(i))
        order.push_back(tree->GetItemText(i));
    EXPECT_EQ(order, (std::vector<wxString>{"first", "a", "between", "b", "d", "last"}));
    std::vector<wxString> back;
    // Walking back from the last child must give the same order reversed, so the links in both
    // directions agree.
    for (wxTreeItemId i = main->GetLastChild(root); i.IsOk(); i = main->GetPrevSibling(i))
        back.push_back(tree->GetItemText(i));
    EXPECT_EQ(back, (std::vector<wxString>{"last", "d", "b", "between", "a", "first"}));
    layout();
    main->SetCurrentItem(b2);
    // With c deleted, Down from b2 goes straight to d.
    key(WXK_DOWN);
    EXPECT_EQ(currentText(), "d");
    (void)inserted;
    (void)first;
    (void)beyond;
}
