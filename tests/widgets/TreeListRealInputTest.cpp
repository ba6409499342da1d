// Input through the X server (XTest), not synthesised wx events: the control must see GTK's
// own mouse and key events the same way.

#include "TreeListFixture.h"

#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

using namespace treelisttest;

namespace {

// Lets GTK deliver queued input until the condition holds; the deadline only
// ends a wait for input that never comes.
template <class Pred> bool waitFor(Pred done)
{
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > 10000)
            return false;
        wxYield();
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return true;
}

} // namespace

TEST_F(TreeListTest, RealClicksAndKeysReachTheControl)
{
    populate();
    frame->Raise();
    waitFor([&] { return main->IsShownOnScreen(); });
    wxUIActionSimulator sim;
    sim.MouseMove(main->ClientToScreen(labelPoint(c)));
    sim.MouseClick();
    ASSERT_TRUE(waitFor([&] { return log.count("SEL_CHANGED") > 0; })) << "no click arrived";
    EXPECT_EQ(main->GetSelection(), c);
    // The click gave the tree area the keyboard.
    if (!waitFor([&] { return wxWindow::FindFocus() == main; }))
        GTEST_SKIP() << "no keyboard focus without a window manager";
    sim.Char(WXK_UP);
    EXPECT_TRUE(waitFor([&] { return main->GetSelection() == b2; }));
}

TEST_F(TreeListTest, RealClickOnTheCurrentItemOpensAnEditorThatTakesTypedText)
{
    populate();
    frame->Raise();
    waitFor([&] { return main->IsShownOnScreen(); });
    main->SelectItem(a);
    main->SetCurrentItem(a);
    wxUIActionSimulator sim;
    sim.MouseMove(main->ClientToScreen(columnPoint(a, 1)));
    sim.MouseClick();
    ASSERT_TRUE(waitFor([&] { return main->GetEditControl() != nullptr; })) << "no editor opened";
    if (!waitFor([&] { return wxWindow::FindFocus() == main->GetEditControl(); }))
        GTEST_SKIP() << "no keyboard focus without a window manager";
    if (auto* entry = dynamic_cast<wxTextEntry*>(main->GetEditControl()))
        entry->SelectAll();
    sim.Text("77");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(waitFor([&] { return log.count("END_EDIT") > 0; }));
    EXPECT_EQ(tree->GetItemText(a, 1), "77");
    waitFor([&] { return main->GetEditControl() == nullptr; });
}

TEST_F(TreeListTest, RealDragOfAHeaderDividerResizesTheColumn)
{
    populate();
    frame->Raise();
    waitFor([&] { return main->IsShownOnScreen(); });
    wxHeaderCtrlSimple* header = tree->GetHeaderWindow()->GetHeaderCtrl();
    const int y = header->GetClientSize().GetHeight() / 2;
    wxUIActionSimulator sim;
    sim.MouseMove(header->ClientToScreen(wxPoint(159, y)));
    wxYield();
    sim.MouseDown();
    wxYield();
    for (int x = 165; x <= 220; x += 5) {
        sim.MouseMove(header->ClientToScreen(wxPoint(x, y)));
        wxYield();
    }
    sim.MouseUp();
    // The header lets the mouse go when the drag ends.
    waitFor([&] { return !header->HasCapture(); });
    ASSERT_TRUE(waitFor([&] { return tree->GetColumnWidth(0) > 200; })) << tree->GetColumnWidth(0);
    EXPECT_EQ(tree->GetHeaderWindow()->GetWidth(), tree->GetColumnWidth(0) + 180);
    layout();
    // The rows follow: the size column's cells start where the header says.
    int flags = 0, column = -1;
    EXPECT_EQ(main->HitTest(wxPoint(tree->GetColumnWidth(0) + 3, itemOf(a)->GetY() + 2), flags, column), a);
    EXPECT_EQ(column, 1);
}
