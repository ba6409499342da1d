/*
 * Tests for a tree control that builds and reads items by slash-separated paths, and for the same
 * tree used as the drop-down of a combo control. A TreePath splits text into named nodes, each
 * with an image and a has-children mark. InsertPath, FindChild and FindPath walk those nodes below
 * a parent, creating or matching one item per level, and GetItemPath, GetExpandedPaths and
 * GetLeafPaths turn items back into paths. The popup fixture builds its items only after the
 * drop-down is shown, and then drives it with synthetic key-down events sent straight to the
 * popup's own handler.
 */
#include "DialogTestFixture.h"

#include "support/WxTestSupport.h"
#include "widgets/TreePathsCtrl.h"

#include <wx/combo.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

// Each test gets a fresh frame holding one path tree whose only item is "root"; TearDown destroys
// the frame and with it the tree.
class TreePathsTest : public widgettest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, wxS("tree paths"));
        tree = new wx::wxTreePathsCtrl(frame, wxID_ANY);
        root = tree->AddRoot(wxS("root"));
    }
    void TearDown() override
    {
        frame->Destroy();
        DialogTest::TearDown();
    }

    // Walks the direct children of parent in display order with a cookie, so the sibling order the
    // control stores can be compared as one list.
    std::vector<wxString> childTexts(const wxTreeItemId& parent) const
    {
        std::vector<wxString> texts;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
            texts.push_back(tree->GetItemText(c));
        return texts;
    }

    // Turns each path into its string form, which starts and ends with a slash, as in
    // "/media/logos/".
    static std::vector<wxString> texts(const wx::TreePathList& paths)
    {
        std::vector<wxString> out;
        for (const wx::TreePath& p : paths)
            out.push_back(p.toString());
        return out;
    }

    wxFrame* frame = nullptr;
    wx::wxTreePathsCtrl* tree = nullptr;
    wxTreeItemId root;
};

// Empty pieces between slashes are dropped, so "//a///b" gives two nodes that each take the image
// 3; toString writes a slash before every node and one at the end, and an empty path reads as a
// single "/".
TEST(TreePath, SplitsAtSlashesAndDropsEmptyPieces)
{
    wx::TreePath path(wxS("//a///b"), 3);
    ASSERT_EQ(path.nodes.size(), 2u);
    EXPECT_EQ(path.nodes[0].name, wxS("a"));
    EXPECT_EQ(path.nodes[1].name, wxS("b"));
    EXPECT_EQ(path.nodes[0].image, 3);
    EXPECT_EQ(path.nodes[1].image, 3);
    EXPECT_FALSE(path.nodes[0].hasChildren);
    EXPECT_EQ(path.toString(), wxS("/a/b/"));
    EXPECT_EQ(wx::TreePath(wxS(""), -1).toString(), wxS("/"));
    EXPECT_EQ(wx::TreePath(wxS("/a//b/"), -1).nodes.size(), 2u);
}

TEST_F(TreePathsTest, InsertingAPathTwiceCreatesItsItemsOnce)
{
    // The second call finds a and b by name instead of adding them, so it returns the same item
    // and root ends up with two descendants in all.
    wxTreeItemId first = tree->InsertPath(root, wx::TreePath(wxS("a/b"), -1), false);
    wxTreeItemId second = tree->InsertPath(root, wx::TreePath(wxS("a/b"), -1), false);
    EXPECT_TRUE(first.IsOk());
    EXPECT_EQ(first, second);
    EXPECT_EQ(tree->GetChildrenCount(root, true), 2u);
    EXPECT_EQ(tree->GetItemPath(first), wxS("a/b/"));
    // An empty path creates nothing and returns the parent it was given.
    EXPECT_EQ(tree->InsertPath(root, wx::TreePath(), false), root);
}

TEST_F(TreePathsTest, SortedInsertionPlacesNamesCaseInsensitively)
{
    tree->InsertPath(root, wx::TreePath(wxS("Alpha"), -1), true);
    tree->InsertPath(root, wx::TreePath(wxS("Gamma"), -1), true);
    tree->InsertPath(root, wx::TreePath(wxS("beta"), -1), true);
    tree->InsertPath(root, wx::TreePath(wxS("aardvark"), -1), true);
    tree->InsertPath(root, wx::TreePath(wxS("zulu"), -1), true);
    // An equal name (in another case) goes after the one already there.
    tree->InsertPath(root, wx::TreePath(wxS("BETA"), -1), true);
    // Order is case-insensitive: aardvark < Alpha < beta = BETA < Gamma < zulu, and the later BETA
    // goes after the earlier beta.
    EXPECT_EQ(childTexts(root),
              (std::vector<wxString>{wxS("aardvark"), wxS("Alpha"), wxS("beta"), wxS("BETA"), wxS("Gamma"), wxS("zulu")}));

    // Unsorted insertion appends; SortChildren then orders case-insensitively too.
    wxTreeItemId folder = tree->InsertPath(root, wx::TreePath(wxS("unsorted"), -1), false);
    for (const wxChar* name : {wxS("delta"), wxS("Charlie"), wxS("bravo")})
        tree->InsertPath(folder, wx::TreePath(name, -1), false);
    EXPECT_EQ(childTexts(folder), (std::vector<wxString>{wxS("delta"), wxS("Charlie"), wxS("bravo")}));
    // SortChildren orders the appended names bravo, Charlie, delta without regard to case, the
    // same way sorted insertion places them.
    tree->SortChildren(folder);
    EXPECT_EQ(childTexts(folder), (std::vector<wxString>{wxS("bravo"), wxS("Charlie"), wxS("delta")}));
}

TEST_F(TreePathsTest, FindsChildrenAndPathsExactly)
{
    wxTreeItemId b = tree->InsertPath(root, wx::TreePath(wxS("a/b"), -1), false);
    wxTreeItemId a = tree->GetItemParent(b);
    // FindChild compares whole names; on a miss it returns the parent rather than an invalid id,
    // so "A" and "ab" both give root.
    EXPECT_EQ(tree->FindChild(root, wxS("a")), a);
    EXPECT_EQ(tree->FindChild(root, wxS("A")), root) << "the search is case-sensitive";
    EXPECT_EQ(tree->FindChild(root, wxS("ab")), root);
    // Leading and trailing slashes make no difference to the match; a missing node anywhere along
    // the path gives an invalid id, and an empty path gives back the start item.
    EXPECT_EQ(tree->FindPath(root, wx::TreePath(wxS("/a/b/"), -1)), b);
    EXPECT_FALSE(tree->FindPath(root, wx::TreePath(wxS("a/x"), -1)).IsOk());
    EXPECT_FALSE(tree->FindPath(root, wx::TreePath(wxS("a/x/b"), -1)).IsOk());
    EXPECT_EQ(tree->FindPath(root, wx::TreePath()), root);
}

TEST_F(TreePathsTest, ItemPathsAreRelativeToTheRoot)
{
    // The root has an empty path; below it each level adds its name and a slash with no leading
    // slash, so c under a/b reads "a/b/c/".
    EXPECT_EQ(tree->GetItemPath(root), wxString());
    wxTreeItemId x = tree->AppendItem(root, wxS("x"));
    EXPECT_EQ(tree->GetItemPath(x), wxS("x/"));
    wxTreeItemId c = tree->InsertPath(root, wx::TreePath(wxS("a/b/c"), -1), false);
    EXPECT_EQ(tree->GetItemPath(c), wxS("a/b/c/"));
    tree->SelectItem(c);
    // The selected item's path comes out the same way GetItemPath gives it.
    EXPECT_EQ(tree->GetSelectedPath(), wxS("a/b/c/"));
}

TEST_F(TreePathsTest, EveryItemCarriesThreeZeroedSlots)
{
    wxTreeItemId a = tree->AppendItem(root, wxS("a"));
    wxTreeItemId b = tree->InsertPath(a, wx::TreePath(wxS("b"), -1), true);
    wxTreeItemId c = tree->PrependItem(a, wxS("c"));
    // The root and items made by AppendItem, sorted InsertPath and PrependItem each start with
    // slots 0 to 2 empty.
    for (const wxTreeItemId& item : {root, a, b, c}) {
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(tree->GetItemData(item, slot), nullptr);
    }
    int object = 0;
    tree->SetItemData(b, &object, 0);
    // A slot holds any pointer-sized value; 7 is only compared, never dereferenced.
    tree->SetItemData(b, reinterpret_cast<void*>(7), 1);
    EXPECT_EQ(tree->GetItemData(b, 0), &object);
    EXPECT_EQ(tree->GetItemData(b, 1), reinterpret_cast<void*>(7));
    EXPECT_EQ(tree->GetItemData(b, 2), nullptr);
    // Out-of-range slots and invalid items are ignored, never written.
    tree->SetItemData(b, &object, 3);
    tree->SetItemData(wxTreeItemId(), &object, 0);
    // Slot 3 is outside the three slots, so the write through it is dropped and reading it still
    // yields null.
    EXPECT_EQ(tree->GetItemData(b, 3), nullptr);
}

TEST_F(TreePathsTest, FindItemByDataSearchesDepthFirst)
{
    int wanted = 0;
    wxTreeItemId deep = tree->InsertPath(root, wx::TreePath(wxS("a/deep"), -1), false);
    wxTreeItemId later = tree->InsertPath(root, wx::TreePath(wxS("b"), -1), false);
    tree->SetItemData(deep, &wanted, 0);
    tree->SetItemData(later, &wanted, 0);
    // Both deep and later hold &wanted in slot 0; the search goes into a before reaching b, so
    // deep is found first.
    EXPECT_EQ(tree->FindItemByData(root, &wanted, 0), deep);
    // The search only looks in the slot it is given; slot 1 of both items is still empty.
    EXPECT_FALSE(tree->FindItemByData(root, &wanted, 1).IsOk());
    int other = 0;
    EXPECT_FALSE(tree->FindItemByData(root, &other, 0).IsOk());
}

TEST_F(TreePathsTest, ExpandedAndLeafPathsRestoreTheOpenFolders)
{
    wx::TreePath withButton(wxS("media/logos"), -1);
    // Marking both nodes lets media and logos show a button before any child is added under them.
    for (auto& node : withButton.nodes)
        node.hasChildren = true;
    tree->InsertPath(root, withButton, true);
    tree->InsertPath(root, wx::TreePath(wxS("media/logos/news.vlg"), -1), true);
    tree->InsertPath(root, wx::TreePath(wxS("media/clips/intro.avi"), -1), true);
    tree->InsertPath(root, wx::TreePath(wxS("fonts/arial.ttf"), -1), true);
    tree->InsertPath(root, wx::TreePath(wxS("readme.txt"), -1), true);
    tree->Expand(root);
    // ExpandPaths opens each listed path that exists; "missing/folder" finds no item and opens
    // nothing.
    tree->ExpandPaths(root, {wx::TreePath(wxS("media"), -1), wx::TreePath(wxS("media/logos"), -1),
                             wx::TreePath(wxS("missing/folder"), -1)});

    wx::TreePathList expanded;
    // Only the expanded items below root are listed, media and media/logos, in tree order; fonts
    // stays closed, and root's own empty path is not included.
    tree->GetExpandedPaths(root, wxString(), expanded);
    EXPECT_EQ(texts(expanded), (std::vector<wxString>{wxS("/media/"), wxS("/media/logos/")}));

    // Closing everything and then replaying the saved list must bring back the same open folders,
    // so the two lists compare equal.
    tree->CollapseAll();
    tree->Expand(root);
    tree->ExpandPaths(root, expanded);
    wx::TreePathList again;
    tree->GetExpandedPaths(root, wxString(), again);
    EXPECT_EQ(texts(again), texts(expanded));

    wx::TreePathList leaves;
    // With false only readme.txt comes back, the one leaf sitting directly under root; with true
    // every leaf at every depth is listed, in sorted tree order.
    tree->GetLeafPaths(root, wxString(), leaves, false);
    EXPECT_EQ(texts(leaves), (std::vector<wxString>{wxS("/readme.txt/")}));
    leaves.clear();
    tree->GetLeafPaths(root, wxString(), leaves, true);
    EXPECT_EQ(texts(leaves), (std::vector<wxString>{wxS("/fonts/arial.ttf/"), wxS("/media/clips/intro.avi/"),
                                                    wxS("/media/logos/news.vlg/"), wxS("/readme.txt/")}));
}

TEST_F(TreePathsTest, ANodeMarkedWithChildrenShowsItsButtonBeforeAnyChild)
{
    wx::TreePath path(wxS("remote"), -1);
    // No child is inserted, yet the mark alone makes ItemHasChildren true while the child count
    // stays 0.
    path.nodes[0].hasChildren = true;
    wxTreeItemId item = tree->InsertPath(root, path, false);
    EXPECT_TRUE(tree->ItemHasChildren(item));
    EXPECT_EQ(tree->GetChildrenCount(item), 0u);
}

// The popup inside a real combo control, opened and driven by keys.
class TreePathsPopupTest : public widgettest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, wxS("combo"), wxDefaultPosition, wxSize(400, 300));
        combo = new wxComboCtrl(frame, wxID_ANY, wxEmptyString, wxPoint(10, 10), wxSize(300, -1));
        popup = new wx::wxTreePathsComboPopup(4711);
        combo->SetPopupControl(popup);
        frame->Show();
        // The popup is shown only once the frame is on screen, and the items are added only after
        // the popup is open.
        testsupport::pumpUntil([this] { return frame->IsShownOnScreen(); });
        combo->ShowPopup();
        testsupport::pumpUntil([this] { return combo->IsPopupShown(); });
        root = popup->AddRoot(wxS("root"));
        item = popup->InsertPath(root, wx::TreePath(wxS("media/logos"), -1), true);
        popup->InsertPath(root, wx::TreePath(wxS("media/clips"), -1), true);
        popup->InsertPath(root, wx::TreePath(wxS("fonts"), -1), true);
    }
    void TearDown() override
    {
        frame->Destroy();
        DialogTest::TearDown();
    }

    // Builds a key-down event with the given code and Control or Alt state and hands it
    // synchronously to the popup's own event handler, so each call has finished acting on the tree
    // by the time it returns.
    void key(int code, int modifiers = 0)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetAltDown(modifiers & wxMOD_ALT);
        event.SetEventObject(popup);
        popup->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    wxComboCtrl* combo = nullptr;
    wx::wxTreePathsComboPopup* popup = nullptr;
    wxTreeItemId root;
    wxTreeItemId item;
};

TEST_F(TreePathsPopupTest, TheTreeIsMadeWithTheKeptIdAndSizedForTheDropDown)
{
    EXPECT_EQ(popup->GetId(), 4711);
    EXPECT_EQ(popup->GetName(), wxS("wxTreePathsCtrl"));
    EXPECT_EQ(popup->GetControl(), popup);
    // Width comes out as 320 in each case; height defaults to 240, is capped by the third argument
    // (150) and takes a given preferred height (90) in place of the default.
    EXPECT_EQ(popup->GetAdjustedSize(100, -1, 600), wxSize(320, 240));
    EXPECT_EQ(popup->GetAdjustedSize(100, -1, 150), wxSize(320, 150));
    EXPECT_EQ(popup->GetAdjustedSize(100, 90, 600), wxSize(320, 90));
}

TEST_F(TreePathsPopupTest, EnterActivatesTheSelectionAndItsPathBecomesTheText)
{
    wxTreeItemId activated;
    popup->Bind(wxEVT_TREE_ITEM_ACTIVATED, [&activated](wxTreeEvent& e) { activated = e.GetItem(); });
    popup->Expand(root);
    popup->Expand(popup->GetItemParent(item));
    popup->SelectItem(item);
    // Selecting an item puts its path, without a leading slash, into the popup's string value.
    EXPECT_EQ(popup->GetStringValue(), wxS("media/logos/"));
    EXPECT_FALSE(widgettest::screenshot(popup, "tree_paths_popup").empty());

    // With Control held, Enter neither activates nor closes the popup.
    key(WXK_RETURN, wxMOD_CONTROL);
    EXPECT_FALSE(activated.IsOk()) << "Control held: nothing happens";
    EXPECT_TRUE(combo->IsPopupShown());

    // Plain Enter activates the selected item, the popup closes, and the combo then shows that
    // item's path.
    key(WXK_RETURN);
    EXPECT_EQ(activated, item);
    EXPECT_TRUE(testsupport::pumpUntil([this] { return !combo->IsPopupShown(); }));
    EXPECT_EQ(combo->GetValue(), wxS("media/logos/"));
}

TEST_F(TreePathsPopupTest, ArrowKeysWalkTheTree)
{
    wxTreeItemId media = popup->GetItemParent(item);
    popup->Expand(root);
    popup->SelectItem(media);
    // The first Right expands the collapsed media; the second moves to its first child, which is
    // clips because sorted insertion put it ahead of logos.
    key(WXK_RIGHT);
    EXPECT_TRUE(popup->IsExpanded(media));
    key(WXK_RIGHT);
    EXPECT_EQ(popup->GetItemText(popup->GetSelection()), wxS("clips"));
    key(WXK_NUMPAD_DOWN);
    EXPECT_EQ(popup->GetSelection(), item);
    // Up and Down move between the shown siblings clips and logos; the numpad arrows act like the
    // main ones.
    key(WXK_UP);
    EXPECT_EQ(popup->GetItemText(popup->GetSelection()), wxS("clips"));
    // Left on the child clips moves up to its parent media; Left on the expanded media then
    // collapses it and keeps media selected.
    key(WXK_LEFT);
    EXPECT_EQ(popup->GetSelection(), media);
    key(WXK_NUMPAD_LEFT);
    EXPECT_FALSE(popup->IsExpanded(media));
    EXPECT_EQ(popup->GetSelection(), media);
}

TEST_F(TreePathsPopupTest, DeleteSendsATreeKeyEventWithoutAnItem)
{
    bool sent = false;
    popup->Bind(wxEVT_TREE_KEY_DOWN, [&sent](wxTreeEvent& e) {
        sent = true;
        EXPECT_FALSE(e.GetItem().IsOk());
        EXPECT_EQ(e.GetKeyCode(), WXK_DELETE);
    });
    popup->SelectItem(item);
    // Delete does not touch the tree: it only sends a tree key-down event that has no item set,
    // and the selection stays on item.
    key(WXK_DELETE);
    EXPECT_TRUE(sent);
    EXPECT_EQ(popup->GetSelection(), item);
}

} // namespace
