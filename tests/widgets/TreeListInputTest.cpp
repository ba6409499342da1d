// Hit tests, selection, keyboard and mouse of the tree-list control.

#include "TreeListFixture.h"

#include <wx/imaglist.h>

using namespace treelisttest;

using Events = std::vector<std::string>;
using Texts = std::vector<wxString>;

TEST_F(TreeListTest, HitTestNamesTheItemThePartAndTheColumn)
{
    populate();
    const wx::wxTreeListItem* ib = itemOf(b);
    // Vertical middle of row b; the upper-part case probes one pixel below the row's top and the
    // lower-part case one pixel below this middle.
    const int yMid = ib->GetY() + main->GetRowHeight(ib) / 2;
    struct Case { const char* what; wxPoint p; wxTreeItemId item; int flag; int column; };
    // Column -1 marks points outside every cell, such as the indent or the blank right of the
    // label; the two misses at the end expect an invalid item.
    const Case cases[] = {
        {"label", wxPoint(ib->GetTextX() + 2, yMid), b, wxTREE_HITTEST_ONITEMLABEL, 0},
        {"button", wxPoint(ib->GetX(), yMid), b, wxTREE_HITTEST_ONITEMBUTTON, 0},
        {"indent", wxPoint(ib->GetX() - main->GetButtonWidth(), yMid), b, wxTREE_HITTEST_ONITEMINDENT, -1},
        {"right of label", wxPoint(150, yMid), b, wxTREE_HITTEST_ONITEMRIGHT, -1},
        {"size column", wxPoint(170, yMid), b, wx::wxTREE_HITTEST_ONITEMCOLUMN, 1},
        {"kind column", wxPoint(300, yMid), b, wx::wxTREE_HITTEST_ONITEMCOLUMN, 2},
        {"upper part", wxPoint(ib->GetTextX() + 2, ib->GetY() + 1), b, wxTREE_HITTEST_ONITEMUPPERPART, 0},
        {"lower part", wxPoint(ib->GetTextX() + 2, yMid + 1), b, wxTREE_HITTEST_ONITEMLOWERPART, 0},
        {"child row", wxPoint(itemOf(b2)->GetTextX() + 1, itemOf(b2)->GetY() + 2), b2, wxTREE_HITTEST_ONITEMLABEL, 0},
        {"beyond the columns", wxPoint(341, yMid), wxTreeItemId(), 0, -1},
        {"below the last row", wxPoint(20, itemOf(d)->GetY() + 200), wxTreeItemId(), 0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Column starts at -2, which no case expects, so each EXPECT_EQ on column also shows that
        // HitTest wrote a value, even -1 for a miss.
        int flags = 0, column = -2;
        EXPECT_EQ(main->HitTest(k.p, flags, column), k.item);
        // Misses carry flag 0, so for them only the item and the column are checked.
        if (k.flag) {
            // Only the one bit must be set, and other bits may be set with it; on failure the
            // flags print in hex.
            EXPECT_TRUE(flags & k.flag) << std::hex << flags;
        }
        EXPECT_EQ(column, k.column);
    }
    // A collapsed branch hides its rows from the hit test.
    main->Collapse(b);
    // The point for c is read only after layout, so it matches where c sits once b's rows are
    // hidden.
    layout();
    int flags = 0, column = -2;
    EXPECT_EQ(main->HitTest(wxPoint(itemOf(c)->GetTextX() + 1, itemOf(c)->GetY() + 2), flags, column), c);
}

TEST_F(TreeListTest, SingleSelectionKeepsOnlyTheLastClickedItem)
{
    populate();
    click(labelPoint(a));
    EXPECT_EQ(log.events, (Events{"SEL_CHANGING:a", "SEL_CHANGED:a"}));
    log.clear();
    click(labelPoint(c));
    EXPECT_EQ(log.events, (Events{"SEL_CHANGING:c", "SEL_CHANGED:c"}));
    EXPECT_EQ(selectedTexts(), (Texts{"c"}));
    EXPECT_EQ(currentText(), "c");
    // Ctrl and Shift make no difference in single-selection mode.
    click(labelPoint(d), true, true);
    EXPECT_EQ(selectedTexts(), (Texts{"d"}));
}

TEST_F(TreeListTest, MultipleSelectionShiftSelectsARangeAndCtrlTakesOneOut)
{
    make(wxTR_HAS_BUTTONS | wxTR_MULTIPLE);
    populate();
    click(labelPoint(a));
    // Shift-click from a to c takes every shown row between them: a, b, b1, b2, c.
    click(labelPoint(c), true);
    EXPECT_EQ(selectedTexts(), (Texts{"a", "b", "b1", "b2", "c"}));
    // Ctrl-click on a selected row takes that row out and leaves the rest selected.
    click(labelPoint(b1), false, true);
    EXPECT_EQ(selectedTexts(), (Texts{"a", "b", "b2", "c"}));
    // A plain click starts over.
    click(labelPoint(d));
    EXPECT_EQ(selectedTexts(), (Texts{"d"}));
    // A range skips the rows of a collapsed branch.
    main->Collapse(b);
    layout();
    click(labelPoint(a));
    click(labelPoint(c), true);
    EXPECT_EQ(selectedTexts(), (Texts{"a", "b", "c"}));
}

TEST_F(TreeListTest, VetoedSelectionChangeLeavesSelectionAndCurrentItem)
{
    populate();
    click(labelPoint(a));
    // From here on each SEL_CHANGING is vetoed, so CHANGING gets logged and CHANGED never does.
    log.veto = {wxEVT_COMMAND_TREE_SEL_CHANGING};
    log.clear();
    click(labelPoint(c));
    EXPECT_EQ(selectedTexts(), (Texts{"a"}));
    EXPECT_EQ(log.events, (Events{"SEL_CHANGING:c"}));
    // Down from a would move to b, but that change is vetoed too.
    key(WXK_DOWN);
    EXPECT_EQ(selectedTexts(), (Texts{"a"}));
}

TEST_F(TreeListTest, KeyboardMovesTheCurrentItemThroughTheShownRows)
{
    populate();
    // No current item yet: Down picks the first row and goes no further.
    key(WXK_DOWN);
    EXPECT_EQ(currentText(), "root");
    EXPECT_EQ(selectedTexts(), (Texts{"root"}));
    struct Step { int key; const char* current; };
    // Trace: Up from c reaches b2, Left on b2 goes to its parent b, Left on the expanded b
    // collapses it, and with b collapsed Down skips from b to c; Right on the leaf c does nothing;
    // End goes to d, Home to root, and Back moves from a up to its parent.
    const Step steps[] = {{WXK_DOWN, "a"},  {WXK_DOWN, "b"},  {WXK_DOWN, "b1"}, {WXK_DOWN, "b2"},
                          {WXK_DOWN, "c"},  {WXK_UP, "b2"},   {WXK_LEFT, "b"},  {WXK_LEFT, "b"},
                          {WXK_UP, "a"},    {WXK_DOWN, "b"},  {WXK_DOWN, "c"},  {WXK_RIGHT, "c"},
                          {WXK_END, "d"},   {WXK_HOME, "root"}, {WXK_DOWN, "a"}, {WXK_BACK, "root"}};
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(currentText(), s.current) << "after key " << s.key;
    }
    // Left on b collapsed it; Right opens it again, a second Right enters it.
    EXPECT_FALSE(tree->IsExpanded(b));
    main->SetCurrentItem(b);
    key(WXK_RIGHT);
    EXPECT_TRUE(tree->IsExpanded(b));
    key(WXK_RIGHT);
    EXPECT_EQ(currentText(), "b1");
    EXPECT_EQ(selectedTexts(), (Texts{"b1"}));
}

TEST_F(TreeListTest, KeysForExpandingAndActivating)
{
    populate();
    main->SetCurrentItem(b);
    // '-' collapses the current item and '+' expands it again.
    key('-');
    EXPECT_FALSE(tree->IsExpanded(b));
    key('+');
    EXPECT_TRUE(tree->IsExpanded(b));
    // Giving b1 a child of its own makes the keyboard '*' work over more than one level.
    add(b1, "b11");
    key(WXK_NUMPAD_MULTIPLY);
    EXPECT_FALSE(tree->IsExpanded(b));
    key('*');
    EXPECT_TRUE(tree->IsExpanded(b1));
    log.clear();
    key(WXK_RETURN);
    // Enter sends a key-down entry that names no item ("-"), then activates the current item b.
    EXPECT_EQ(log.events, (Events{"KEY_DOWN:-", "ACTIVATED:b"}));
    log.clear();
    key(WXK_SPACE);
    EXPECT_EQ(selectedTexts(), (Texts{"b"}));
    // A handler that takes the key leaves nothing else to do.
    log.processKeys = true;
    // A handler that takes the key keeps Down from moving the current item off b.
    key(WXK_DOWN);
    EXPECT_EQ(currentText(), "b");
}

TEST_F(TreeListTest, TypingFindsTheNextItemStartingWithTheTypedLetters)
{
    root = tree->AddRoot("root");
    for (const char* t : {"Apple", "banana", "Abacus", "apricot", "Bee"})
        add(root, t);
    main->Expand(root);
    layout();
    // Matching ignores case: "a" first matches Apple, and "ab" moves on to Abacus.
    key('a');
    EXPECT_EQ(currentText(), "Apple");
    key('b');  // within the search time: "ab"
    EXPECT_EQ(currentText(), "Abacus");
    EXPECT_EQ(main->GetFindText(), "ab");
    // Time runs out: the next letter starts a new search from the current item.
    main->FindTimer().Stop();
    // The new search "b" starts after Abacus: apricot fails, and Bee matches.
    key('b');
    EXPECT_EQ(currentText(), "Bee");
    EXPECT_EQ(main->GetFindText(), "b");
    key('a');  // "ba": wraps round to banana
    EXPECT_EQ(currentText(), "banana");
    key('z');  // "baz" matches nothing, "ba" is searched again from banana: only banana
    EXPECT_EQ(currentText(), "banana");
    EXPECT_EQ(main->GetFindText(), "ba");
}

TEST_F(TreeListTest, ClickingTheButtonOrImageOfAnItemWithChildrenToggles)
{
    populate();
    main->Collapse(b);
    layout();
    // A press on the button expands b at once; the release that follows must not toggle it back.
    mouse(wxEVT_LEFT_DOWN, buttonPoint(b));
    EXPECT_TRUE(tree->IsExpanded(b));
    mouse(wxEVT_LEFT_UP, buttonPoint(b));
    EXPECT_TRUE(tree->IsExpanded(b));
    // A click on the button toggles b only and leaves the selection empty.
    EXPECT_TRUE(selectedTexts().empty());

    wxImageList* images = new wxImageList(16, 16);
    images->Add(wxBitmap(16, 16));
    tree->AssignImageList(images);
    main->Collapse(b);
    tree->SetItemImage(b, 0, 0);
    layout();
    const wx::wxTreeListItem* ib = itemOf(b);
    wxPoint p;
    main->CalcScrolledPosition(ib->GetTextX() - 10, ib->GetY() + main->GetRowHeight(ib) / 2, &p.x, &p.y);
    int flags = 0, column = 0;
    wxPoint u;
    main->CalcUnscrolledPosition(p.x, p.y, &u.x, &u.y);
    ASSERT_EQ(main->HitTest(u, flags, column), b);
    ASSERT_TRUE(flags & wxTREE_HITTEST_ONITEMICON);
    // A press on the image of an item with children toggles it just as the button does.
    mouse(wxEVT_LEFT_DOWN, p);
    EXPECT_TRUE(tree->IsExpanded(b));
}

TEST_F(TreeListTest, DoubleClickActivatesAndTogglesUnlessHandled)
{
    populate();
    // b starts expanded, so an unhandled activation collapses it.
    mouse(wxEVT_LEFT_DCLICK, labelPoint(b));
    EXPECT_EQ(log.count("ACTIVATED"), 1);
    EXPECT_FALSE(tree->IsExpanded(b));
    EXPECT_EQ(log.lastInt, 0);
    // When the handler takes the activation, no toggle follows and b stays collapsed.
    log.processActivation = true;
    mouse(wxEVT_LEFT_DCLICK, labelPoint(b));
    EXPECT_FALSE(tree->IsExpanded(b));
    EXPECT_EQ(log.count("ACTIVATED"), 2);
}

TEST_F(TreeListTest, RightClickReportsItemAndColumn)
{
    populate();
    // The right press selects c, and the release reports the right click with column 2 in lastInt.
    mouse(wxEVT_RIGHT_DOWN, columnPoint(c, 2));
    mouse(wxEVT_RIGHT_UP, columnPoint(c, 2));
    EXPECT_EQ(log.events, (Events{"SEL_CHANGING:c", "SEL_CHANGED:c", "RIGHT_CLICK:c"}));
    EXPECT_EQ(log.lastInt, 2);
}

TEST_F(TreeListTest, DragStartsOnlyAfterThreeMotionsAndTheDragTime)
{
    populate();
    mouse(wxEVT_LEFT_DOWN, labelPoint(a));
    // The fifth argument holds the left button down during each motion.
    mouse(wxEVT_MOTION, labelPoint(a), false, false, true);
    mouse(wxEVT_MOTION, labelPoint(b), false, false, true);
    EXPECT_EQ(log.count("BEGIN_DRAG"), 0);
    // Two motions are not enough, and the drag timer started by the press is still running.
    EXPECT_TRUE(main->DragTimer().IsRunning());
    // Three motions before the time ran out are not enough either.
    mouse(wxEVT_MOTION, labelPoint(b), false, false, true);
    EXPECT_EQ(log.count("BEGIN_DRAG"), 0);
    main->DragTimer().Stop();
    // With the timer stopped, this next motion starts the drag for a, the item under the press,
    // not c.
    mouse(wxEVT_MOTION, labelPoint(c), false, false, true);
    // The drag carries the item the button went down on.
    EXPECT_EQ(log.count("BEGIN_DRAG:a"), 1);
    EXPECT_TRUE(main->IsDragging());
    mouse(wxEVT_MOTION, labelPoint(d), false, false, true);
    EXPECT_EQ(log.count("BEGIN_DRAG"), 1);
    mouse(wxEVT_LEFT_UP, labelPoint(d));
    // The release ends the drag on the row it happens over and releases the mouse capture.
    EXPECT_EQ(log.count("END_DRAG:d"), 1);
    EXPECT_FALSE(main->IsDragging());
    EXPECT_FALSE(main->HasCapture());

    log.clear();
    mouse(wxEVT_RIGHT_DOWN, labelPoint(c));
    for (int i = 0; i < 2; ++i)
        mouse(wxEVT_MOTION, labelPoint(c), false, false, false, true);
    main->DragTimer().Stop();
    // Right-button drag works the same way: two motions, then a stopped timer and one more motion.
    mouse(wxEVT_MOTION, labelPoint(c), false, false, false, true);
    EXPECT_EQ(log.count("BEGIN_RDRAG:c"), 1);
    // Dropped below the last row, the drag ends with no item ("-").
    mouse(wxEVT_RIGHT_UP, wxPoint(2, itemOf(d)->GetY() + 100));
    EXPECT_EQ(log.count("END_DRAG:-"), 1);
}

TEST_F(TreeListTest, CheckBoxCellFlipsOnASecondClick)
{
    populate();
    main->SetCellKind(a, 2, wx::wxTL_CELL_CHECK);
    layout();
    // The first click only selects a; a second click on the now-current row flips the box.
    click(columnPoint(a, 2));
    EXPECT_FALSE(main->IsCellChecked(a, 2));
    click(columnPoint(a, 2));
    EXPECT_TRUE(main->IsCellChecked(a, 2));
    // That second click flips the box without starting the rename timer.
    EXPECT_FALSE(main->RenameTimer().IsRunning());
}

TEST_F(TreeListTest, ControlDestroyedInTheMiddleOfADragLetsTheMouseGo)
{
    populate();
    mouse(wxEVT_LEFT_DOWN, labelPoint(a));
    for (int i = 0; i < 2; ++i)
        mouse(wxEVT_MOTION, labelPoint(a), false, false, true);
    main->DragTimer().Stop();
    mouse(wxEVT_MOTION, labelPoint(b), false, false, true);
    ASSERT_TRUE(main->IsDragging());
    ASSERT_TRUE(main->HasCapture());
    // The tree is destroyed while it still holds the capture; once events settle, no window may
    // keep it.
    tree->Destroy();
    tree = nullptr;
    settle();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(TreeListTest, EnsureVisibleScrollsARowIntoViewAndHitTestsFollowTheScroll)
{
    root = tree->AddRoot("root");
    const wxTreeItemId folder = add(root, "folder");
    wxTreeItemId last;
    // Three hundred rows under a collapsed folder take the last one far below the visible area.
    for (int i = 0; i < 300; ++i)
        last = add(folder, wxString::Format("item %03d", i));
    layout();
    // EnsureVisible first expands the folder holding the item, then scrolls to it.
    tree->EnsureVisible(last);
    EXPECT_TRUE(tree->IsExpanded(folder));
    layout();
    int sx = 0, top = 0;
    // top is the unscrolled y of the client area's top edge, so the row must lie between top and
    // top plus the client height.
    main->CalcUnscrolledPosition(0, 0, &sx, &top);
    const wx::wxTreeListItem* il = itemOf(last);
    EXPECT_GE(il->GetY(), top);
    EXPECT_LE(il->GetY() + main->GetRowHeight(il), top + main->GetClientSize().GetHeight());
    // A click where the row shows on screen hits it.
    click(labelPoint(last));
    EXPECT_EQ(main->GetSelection(), last);
    // Home goes back to the top row and scrolls there.
    key(WXK_HOME);
    main->CalcUnscrolledPosition(0, 0, &sx, &top);
    EXPECT_EQ(currentText(), "root");
    // Home scrolls back until the root row sits at or below the top edge.
    EXPECT_LE(top, itemOf(root)->GetY());
}
