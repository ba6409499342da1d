// The tree-list control as a whole: columns, header, layout of its two windows.

#include "TreeListFixture.h"

#include <wx/dcmemory.h>
#include <wx/listctrl.h>

using namespace treelisttest;

// Checks the tree-list control as a whole, using a fixture that builds it with columns of 160, 80
// and 100 pixels. The tests cover column reads and writes at bad indices, when a root can be
// added, how the header and main window share the control's area, and how a font change and style
// bits reach the main window. They also cover item comparison, header clicks and hit tests,
// divider drags, horizontal scrolling and a hidden root. Each test drives the control directly or
// with synthetic header and mouse events, then reads positions and state back from the header and
// main window.
TEST_F(TreeListTest, ColumnReadsOfABadIndexSeeTheDefaultColumn)
{
    EXPECT_EQ(tree->GetColumnCount(), 3);
    // The header's total width is the sum of the three fixture columns: 160 + 80 + 100 = 340.
    EXPECT_EQ(tree->GetHeaderWindow()->GetWidth(), 340);
    for (int bad : {-1, 3, 1000}) {
        SCOPED_TRACE(bad);
        // Index -1, index 3 (one past the last) and index 1000 are all expected to read as a
        // default column of width 100 with empty text and no selected image.
        EXPECT_EQ(tree->GetColumnWidth(bad), 100);
        EXPECT_EQ(tree->GetColumn(bad).GetText(), "");
        EXPECT_EQ(tree->GetColumn(bad).GetSelectedImage(), -1);
    }
    // Writing to column 5, which does not exist, must leave the total width at 340.
    tree->SetColumnWidth(5, 10);
    EXPECT_EQ(tree->GetHeaderWindow()->GetWidth(), 340);
    tree->SetColumnWidth(1, 30);
    EXPECT_EQ(tree->GetColumnWidth(1), 30);
    // Narrowing the 80-pixel column to 30 takes 50 pixels off the total: 340 - 80 + 30 = 290.
    EXPECT_EQ(tree->GetHeaderWindow()->GetWidth(), 290);
    EXPECT_TRUE(main->IsDirty());
}

TEST_F(TreeListTest, AddRootNeedsAColumnAndSucceedsOnce)
{
    // The restyled control is replaced right away by a control with no columns, so that adding a
    // root can be tried before any column exists.
    make(wxTR_HAS_BUTTONS);
    tree->Destroy();
    tree = new wx::wxTreeListCtrl(frame, wxID_ANY);
    // The old main window went away with the old control, so the fixture's pointer must be fetched
    // again.
    main = tree->GetMainWindow();
    EXPECT_FALSE(tree->AddRoot("early").IsOk());
    tree->AddColumn("Name");
    const wxTreeItemId r = tree->AddRoot("first");
    EXPECT_TRUE(r.IsOk());
    EXPECT_FALSE(tree->AddRoot("second").IsOk());
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "first");
    // An invalid parent id is expected to give an invalid item rather than a new top-level item.
    EXPECT_FALSE(tree->AppendItem(wxTreeItemId(), "orphan").IsOk());
}

TEST_F(TreeListTest, ResizingLaysOutHeaderAboveTreeArea)
{
    const int hh = tree->GetHeaderHeight();
    ASSERT_GT(hh, 0);
    tree->SetSize(300, 200);
    EXPECT_EQ(tree->GetHeaderWindow()->GetRect(), wxRect(0, 0, 300, hh));
    // The main window starts one pixel below the header and takes the rest of the height. For
    // example, with a header height of 20 it gets (0, 21, 300, 179).
    EXPECT_EQ(main->GetRect(), wxRect(0, hh + 1, 300, 200 - hh - 1));
}

TEST_F(TreeListTest, FontChangeRecomputesHeaderHeightFromHg)
{
    wxFont big(wxFontInfo(24).Family(wxFONTFAMILY_SWISS));
    tree->SetFont(big);
    wxCoord w = 0, h = 0, descent = 0;
    tree->GetHeaderWindow()->GetTextExtent("Hg", &w, &h, &descent, nullptr, &big);
    // The expected height is the new font's height for "Hg" plus its descent plus 6, measured
    // through the header window with the font passed explicitly.
    EXPECT_EQ(tree->GetHeaderHeight(), h + descent + 6);
    EXPECT_EQ(main->GetPosition().y, tree->GetHeaderHeight() + 1);
    EXPECT_EQ(main->GetNormalFont(), big);
    EXPECT_TRUE(main->GetBoldFont().GetWeight() == wxFONTWEIGHT_BOLD);
}

TEST_F(TreeListTest, StyleFlagReportsTreeBitsHeldByTheMainWindow)
{
    EXPECT_TRUE(tree->GetWindowStyleFlag() & wxTR_FULL_ROW_HIGHLIGHT);
    EXPECT_TRUE(tree->GetWindowStyleFlag() & wxTR_HAS_BUTTONS);
    // The test expects these mask bits to stay off the main window's own style even though the
    // control reports them.
    EXPECT_FALSE(main->GetWindowStyleFlag() & 0x1F000000);
    // Bits set later reach the main window as well.
    tree->SetWindowStyleFlag(tree->GetWindowStyleFlag() | wxTR_MULTIPLE | wxBORDER_SIMPLE);
    EXPECT_TRUE(main->HasTreeFlag(wxTR_MULTIPLE));
    EXPECT_FALSE(main->GetWindowStyleFlag() & 0x1F000000);
}

TEST_F(TreeListTest, CompareItemsIsCaseSensitiveByCharacterCode)
{
    root = tree->AddRoot("r");
    struct Case { const char* x; const char* y; int sign; };
    // Comparison is by character code, so "B" (66) sorts before "a" (97) and a prefix such as "ab"
    // sorts before "abc".
    const Case cases[] = {{"abc", "abd", -1}, {"B", "a", -1}, {"a", "B", 1}, {"same", "same", 0}, {"ab", "abc", -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.x) + " vs " + k.y);
        const int r = main->OnCompareItems(add(root, k.x), add(root, k.y));
        // Only the sign of the result is compared, so any negative or positive value passes.
        EXPECT_EQ((r > 0) - (r < 0), k.sign);
    }
}

TEST_F(TreeListTest, HeaderClickNamesTheClickedColumnEvenNextToANarrowOne)
{
    // A 2-pixel column is appended as column 3, so columns 2 and 3 both lie next to a very narrow
    // one.
    tree->AddColumn(wx::wxTreeListColumnInfo("narrow", 2));
    wxHeaderCtrlSimple* header = tree->GetHeaderWindow()->GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    for (int column : {0, 2, 3}) {
        SCOPED_TRACE(column);
        log.clear();
        wxHeaderCtrlEvent e(wxEVT_HEADER_CLICK, header->GetId());
        e.SetEventObject(header);
        e.SetColumn(column);
        // The synthetic header event has to come back out of the control as one list column-click
        // event naming the same column.
        header->ProcessWindowEvent(e);
        ASSERT_EQ(log.events, std::vector<std::string>{"COL_CLICK"});
        EXPECT_EQ(log.lastColumn, column);
    }
    log.clear();
    wxHeaderCtrlEvent r(wxEVT_HEADER_RIGHT_CLICK, header->GetId());
    r.SetEventObject(header);
    r.SetColumn(1);
    header->ProcessWindowEvent(r);
    EXPECT_EQ(log.events, std::vector<std::string>{"COL_RIGHT_CLICK"});
    EXPECT_EQ(log.lastColumn, 1);
}

TEST_F(TreeListTest, HeaderOwnHitTestPrefersADividerWithinThreePixels)
{
    wx::wxTreeListHeaderWindow* header = tree->GetHeaderWindow();
    struct Case { int x, y, column, start; };
    // Columns 160, 80, 100: dividers at 160 and 240.
    const Case cases[] = {{10, 5, 0, 0}, {158, 5, 0, 0}, {162, 5, 0, 0}, {162, 30, 1, 160},
                          {200, 5, 1, 160}, {238, 5, 1, 160}, {242, 5, 1, 160}, {300, 5, 2, 240}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        int start = -1;
        // At y = 5, an x within three pixels of a divider is expected to resolve to the column
        // left of it, so 162 gives column 0 and 242 gives column 1. At y = 30 the same x = 162
        // reports column 1.
        EXPECT_EQ(header->HitTestColumn(k.x, k.y, &start), k.column);
        EXPECT_EQ(start, k.start);
    }
}

TEST_F(TreeListTest, DraggingADividerChangesWidthTotalAndTreeLayout)
{
    populate();
    wxHeaderCtrlSimple* header = tree->GetHeaderWindow()->GetHeaderCtrl();
    wxHeaderCtrlEvent e(wxEVT_HEADER_RESIZING, header->GetId());
    e.SetEventObject(header);
    e.SetColumn(0);
    e.SetWidth(220);
    // A resize event for column 0 at 220 pixels stands in for dragging its divider.
    header->ProcessWindowEvent(e);
    EXPECT_EQ(tree->GetColumnWidth(0), 220);
    // The new total is 220 + 80 + 100 = 400, and the main window must be marked for relayout.
    EXPECT_EQ(tree->GetHeaderWindow()->GetWidth(), 400);
    EXPECT_TRUE(main->IsDirty());
    layout();
    EXPECT_FALSE(main->IsDirty());
    // The size column now starts 60 pixels further right.
    int flags = 0, column = -1;
    wxPoint p;
    main->CalcUnscrolledPosition(columnPoint(a, 1).x, columnPoint(a, 1).y, &p.x, &p.y);
    EXPECT_EQ(main->HitTest(p, flags, column), a);
    EXPECT_EQ(column, 1);
    // Column 1 now starts at 220, and columnPoint adds 5, so x = 225. The tree has not scrolled,
    // so the scrolled and unscrolled values agree.
    EXPECT_EQ(p.x, 225);
}

TEST_F(TreeListTest, HorizontalScrollMovesTheHeaderWithTheTree)
{
    populate();
    // Widening column 2 to 900 makes the columns wider than the 420-pixel frame, so the main
    // window can scroll horizontally.
    tree->SetColumnWidth(2, 900);
    layout();
    int xUnit = 0, yUnit = 0;
    main->GetScrollPixelsPerUnit(&xUnit, &yUnit);
    ASSERT_GT(xUnit, 0);
    // This rounds 40 pixels up to whole scroll units. For example, with 10 pixels per unit it
    // gives 4 units (40 px), and with 15 pixels per unit it gives 3 units (45 px).
    const int units = (40 + xUnit - 1) / xUnit;
    main->Scroll(units, -1);
    settle();
    int sx = 0, sy = 0;
    main->CalcUnscrolledPosition(0, 0, &sx, &sy);
    EXPECT_EQ(sx, units * xUnit);
    // The header control is expected to be shifted left by exactly the tree's scroll offset, so
    // that the columns stay aligned.
    EXPECT_EQ(tree->GetHeaderWindow()->GetHeaderCtrl()->GetPosition().x, -sx);
}

TEST_F(TreeListTest, HiddenRootShowsItsChildrenOneIndentFurtherLeft)
{
    populate();
    const int shown = itemOf(a)->GetX();
    // The control is rebuilt with a hidden root so that the same item's x position can be
    // compared.
    make(wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT);
    populate();
    EXPECT_EQ(itemOf(a)->GetX(), shown - main->GetIndent());
    // With the root hidden, the first child is expected to become the top row at y = 0.
    EXPECT_EQ(itemOf(a)->GetY(), 0);
    int flags = 0, column = -1;
    EXPECT_EQ(main->HitTest(wxPoint(itemOf(a)->GetTextX() + 2, 2), flags, column), a);
}
