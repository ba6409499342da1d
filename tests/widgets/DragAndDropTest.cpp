/*
 * Tests a drag-and-drop coordinator, wx::DragAndDrop, which links windows to drag effects and
 * reports accepted drops to an owner listener. Some tests drive the real mouse with
 * wxUIActionSimulator through the platform's drag loop. Most play the platform's side themselves:
 * PlatformDrag calls a window's drop target directly, and scripted effects replace doDragDrop with
 * a lambda that runs while the coordinator considers a drag active. Owner records each callback
 * and what the coordinator exposes at drop time, namely the static drag window and drag image. The
 * fixture builds two five-row report lists side by side for the list tests.
 */
#include "widgets/DragAndDrop.h"
#include "widgets/DragEffects.h"
#include "widgets/ListRowWindow.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/combo.h>
#include <wx/htmllbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace {

// The owner: records what the coordinator asks and hands over, in order.
struct Owner : wx::DragAndDropListener {
    // Callback names in arrival order; tests wait for the last entry to be "onDrop".
    std::vector<std::string> calls;
    // Every target passed to canDrop, duplicates kept, so a test can check that a given window was
    // asked at least once.
    std::vector<wxWindow*> canDropAsked;
    wxWindow* dropTarget = nullptr;
    wxArrayString dropped;
    // Starts as a non-null pointer that is never dereferenced, so an expectation of nullptr passes
    // only if onDrop ran and recorded a null drag window.
    wxWindow* dragWindowAtDrop = reinterpret_cast<wxWindow*>(1);
    // Starts true for the same reason: expecting false proves onDrop ran and saw no image.
    bool imageAtDrop = true;
    // When set, canDrop refuses every target, which tests whether the owner can override an effect
    // that accepts.
    bool refuse = false;
    // Optional log shared with ScriptedListEffect, so owner and effect calls land in one sequence.
    std::vector<std::string>* log = nullptr;
    bool canDrop(wxWindow* target) override
    {
        canDropAsked.push_back(target);
        calls.push_back("canDrop");
        return !refuse;
    }
    // Accepts every drop. It copies the strings and snapshots the coordinator's static drag window
    // and image as they are while the owner handles the drop.
    bool onDrop(wxWindow* target, int, int, wxArrayString& strings) override
    {
        calls.push_back("onDrop");
        if (log)
            log->push_back("owner.onDrop");
        dropTarget = target;
        dropped = strings;
        dragWindowAtDrop = wx::DragAndDrop::getDragWindow();
        imageAtDrop = wx::DragAndDrop::getDragImage() != nullptr;
        return true;
    }
};

// What the platform does during a drag, played onto a window's drop target directly.
struct PlatformDrag {
    // Mimics a pointer entering and then moving over a window: OnEnter, then OnDragOver at the
    // same point with def as the result the platform proposes. A window with no drop target gives
    // wxDragError, which tests keep apart from the wxDragNone of a refusal.
    static wxDragResult over(wxWindow* target, const wxPoint& p, wxDragResult def = wxDragCopy)
    {
        wxDropTarget* t = target->GetDropTarget();
        if (!t)
            return wxDragError;
        t->OnEnter(p.x, p.y, def);
        return t->OnDragOver(p.x, p.y, def);
    }
    // Only a wx::FileDropTarget can take the drop. OnDragOver runs first at the drop point, as a
    // platform drag would, so the target has hovered there before OnDropFiles.
    static bool drop(wxWindow* target, const wxPoint& p, const wxArrayString& files)
    {
        auto* t = dynamic_cast<wx::FileDropTarget*>(target->GetDropTarget());
        if (!t)
            return false;
        t->OnDragOver(p.x, p.y, wxDragCopy);
        return t->OnDropFiles(p.x, p.y, files);
    }
    // Requires the window to have a drop target, since it is called without a check.
    static void leave(wxWindow* target) { target->GetDropTarget()->OnLeave(); }
};

// A list effect whose drag is played by the test instead of the platform.
struct ScriptedListEffect : wx::ListDragEffect {
    // Runs in place of the platform's blocking drag loop, while the coordinator still has the drag
    // open.
    std::function<void()> script;
    std::vector<std::string>* log = nullptr;
    // Counter incremented by the destructor, used to count how many times the effect is deleted.
    int* destroyed = nullptr;
    using wx::ListDragEffect::ListDragEffect;
    ~ScriptedListEffect() override
    {
        if (destroyed)
            ++*destroyed;
    }
    void doDragDrop(wxWindow*, const wxArrayString&, int) override
    {
        // Clears the drop index at the start of each scripted drag, so an index read afterwards
        // comes only from this drag's hovers.
        m_dropIndex = -1;
        if (script)
            script();
    }
    // Logs and then delegates, so the shared log shows when the effect's drop runs relative to the
    // owner's.
    bool onDrop(wxWindow* t, int x, int y) override
    {
        if (log)
            log->push_back("effect.onDrop");
        return wx::ListDragEffect::onDrop(t, x, y);
    }
    // Logs and delegates as well, giving the third entry of the expected order.
    void onLeave(wxWindow* t) override
    {
        if (log)
            log->push_back("effect.onLeave");
        wx::ListDragEffect::onLeave(t);
    }
};

// Screen position of a point given in a list's row-window coordinates.
wxPoint listRowWindowScreen(wxListCtrl* list, const wxPoint& p)
{
    // listRowWindow gives the window inside the list that takes drops. Its client coordinates are
    // converted to screen coordinates for the mouse simulator.
    return wx::listRowWindow(list)->ClientToScreen(p);
}

// A report-mode list with one 180 px column and rows labelled "<prefix> <i>". For example, prefix
// "left" and 5 rows give "left 0" to "left 4".
wxListCtrl* makeList(wxWindow* parent, const wxString& prefix, int rows)
{
    auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 260), wxLC_REPORT);
    list->AppendColumn(wxS("Name"), wxLIST_FORMAT_LEFT, 180);
    for (int i = 0; i < rows; ++i)
        list->InsertItem(i, wxString::Format("%s %d", prefix, i));
    return list;
}

class DragAndDropTest : public testing::Test {
protected:
    // Lays out both lists before any test computes row rectangles, because item rectangles come
    // from the laid-out windows.
    void SetUp() override
    {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        left = makeList(frame.panel(), wxS("left"), 5);
        right = makeList(frame.panel(), wxS("right"), 5);
        sizer->Add(left, 0, wxALL, 4);
        sizer->Add(right, 0, wxALL, 4);
        frame.panel()->SetSizer(sizer);
        frame->Layout();
        frame.panel()->Layout();
    }
    // An 11 by 9 solid-colour bitmap used as the insertion marker. Its height of 9 sets the marker
    // offsets expected in ListMarkerSplitsEachRowAtItsMiddleLine.
    wxBitmap marker() const
    {
        wxImage img(11, 9);
        img.SetRGB(wxRect(0, 0, 11, 9), 0, 0, 255);
        return wxBitmap(img);
    }
    // A row's rectangle in the coordinates of the window that takes the drops.
    static wxRect rowRect(wxListCtrl* list, long row)
    {
        wxRect r;
        list->GetItemRect(row, r);
        // GetItemRect is in the list's client coordinates. Subtracting the row window's position
        // moves it into that window's coordinates. For example, if the row window sits at y=24, a
        // row at y=44 becomes y=20.
        r.Offset(-wx::listRowWindow(list)->GetPosition());
        return r;
    }
    wxPoint rowCentre(wxListCtrl* list, long row, int dy = 0) const
    {
        wxRect r = rowRect(list, row);
        // x is 30 px into the row. dy moves off the middle line: -3 lands in the upper half, which
        // inserts before the row, and +3 lands in the lower half, which inserts after it.
        return wxPoint(r.x + 30, r.y + r.height / 2 + dy);
    }

    void dragWithTheMouse(const wxArrayString& payload);

    guitest::Frame frame;
    wxListCtrl* left = nullptr;
    wxListCtrl* right = nullptr;
    Owner owner;
};

// Drags row 1 of the left list onto the upper half of row 2 of the right list with the
// real mouse and the platform's drag; the drag carries the given strings.
void DragAndDropTest::dragWithTheMouse(const wxArrayString& payload)
{
    // DefaultMove mode. Both lists accept drags from either list, and only the right list has a
    // marker, because the drop-index check reads the right list's effect.
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::DefaultMove);
    dnd.addWindow(left, new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, {left, right}));
    auto* target = new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, {left, right});
    target->setMarker(marker(), wxPoint(0, 0));
    dnd.addWindow(right, target);
    frame.show();

    wxUIActionSimulator sim;
    // Screen point 3 px above the middle of row 2 of the right list, in the upper half, so the
    // expected insertion index is 2.
    const wxPoint to = listRowWindowScreen(right, rowCentre(right, 2, -3));
    wxWindow* dragWindowDuringDrag = nullptr;
    wxTimer mover;
    int step = 0;
    // The platform drag holds the pointer until the button goes up: the test moves the
    // pointer over the other list and lets go from a timer, inside the drag's loop.
    mover.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // With ticks every 40 ms, ticks 1 to 5 move to the points 5 down to 1 px left of the
        // target. Ticks 6 and 7 move onto the target, and tick 8 releases the button, about 320 ms
        // after the drag starts. The small steps give the platform several motion events over the
        // list before the drop.
        ++step;
        // Read from inside the drag loop, to check that the drag window is set while the drag is
        // running, not only at the drop.
        dragWindowDuringDrag = wx::DragAndDrop::getDragWindow();
        if (step < 6) {
            sim.MouseMove(to + wxPoint(step - 6, 0));
        } else if (step < 8) {
            sim.MouseMove(to);
        } else {
            sim.MouseUp();
            mover.Stop();
        }
    });
    bool dragStarted = false;
    long draggedRow = -1;
    // The timer starts before doDragDrop because doDragDrop blocks in the platform loop until the
    // button goes up, so timer events are the only way to move the mouse meanwhile.
    left->Bind(wxEVT_LIST_BEGIN_DRAG, [&](wxListEvent& e) {
        dragStarted = true;
        draggedRow = e.GetIndex();
        mover.Start(40);
        dnd.doDragDrop(left, e.GetPoint(), payload);
    });

    // Presses on row 1 of the left list, then moves in steps of (3, 1) px for at most 12 steps
    // until the list reports a begin-drag. Flushing after each step lets the list see the motion.
    const wxPoint from = listRowWindowScreen(left, rowCentre(left, 1));
    sim.MouseMove(from);
    guitest::flush();
    sim.MouseDown();
    guitest::flush();
    for (int i = 1; i <= 12 && !dragStarted; ++i) {
        sim.MouseMove(from + wxPoint(i * 3, i));
        guitest::flush();
    }
    // Waits up to 5000 ms for a drop to reach the owner. On failure, the message says whether the
    // list ever started the drag.
    ASSERT_TRUE(guitest::waitFor([&] { return !owner.calls.empty() && owner.calls.back() == "onDrop"; }, 5000))
        << "drag started: " << dragStarted;
    EXPECT_EQ(draggedRow, 1);
    EXPECT_EQ(owner.dropTarget, right);
    EXPECT_EQ(owner.dropped, payload);
    EXPECT_EQ(owner.dragWindowAtDrop, left);
    EXPECT_EQ(dragWindowDuringDrag, left);
    // getDropIndex is the insertion index: the upper half of row 2 gives 2, and the lower half
    // would give 3.
    EXPECT_EQ(target->getDropIndex(), 2) << "upper half of row 2 inserts before it";
    EXPECT_NE(std::find(owner.canDropAsked.begin(), owner.canDropAsked.end(), right), owner.canDropAsked.end());
    // Checked after the blocking drag returns: the static drag window is cleared even though the
    // drag ended with a successful drop.
    EXPECT_EQ(wx::DragAndDrop::getDragWindow(), nullptr) << "the drag window is cleared when the drag ends";
}

TEST_F(DragAndDropTest, RowsDraggedWithTheMouseReachCanDropAndDropOfTheOtherList)
{
    wxArrayString rows;
    rows.Add(wxS("1"));
    rows.Add(wxS("3"));
    dragWithTheMouse(rows);
}

// Paths with spaces, a non-ASCII character, '#', a literal "%20" and a relative path must arrive
// byte for byte, with nothing decoded or resolved on the way.
TEST_F(DragAndDropTest, FileListDraggedWithTheMouseArrivesUnchanged)
{
    wxArrayString files;
    files.Add(wxS("/media/logos/station ident.vlg"));
    files.Add(wxString::FromUTF8("/media/fonts/caf\xc3\xa9 #1%20.ttf"));
    files.Add(wxS("relative/clip.mov"));
    dragWithTheMouse(files);
}

} // namespace

namespace {

TEST_F(DragAndDropTest, FilesFromAnotherProgramLandOnlyWhereANullSourceIsListed)
{
    // The left list accepts drags only from the right list. The right list also lists nullptr,
    // meaning a drag with no source window in this coordinator, such as files from another
    // program.
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    dnd.addWindow(left, new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, {right}));
    dnd.addWindow(right, new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, {left, nullptr}));
    frame.show();

    const wxArrayString files = [] {
        wxArrayString a;
        a.Add(wxS("/media/clips/logo one.vlg"));
        a.Add(wxS("/media/clips/crawl.txt"));
        return a;
    }();
    // No drag is in progress, so the coordinator sees the drop as coming from no source window.
    ASSERT_EQ(wx::DragAndDrop::getDragWindow(), nullptr);
    // Refused with wxDragNone, because nullptr isn't among the left list's sources.
    EXPECT_EQ(PlatformDrag::over(left, rowCentre(left, 1)), wxDragNone);
    EXPECT_FALSE(PlatformDrag::drop(left, rowCentre(left, 1), files));
    EXPECT_TRUE(owner.calls.empty()) << "a refused source never reaches the owner";

    EXPECT_EQ(PlatformDrag::over(right, rowCentre(right, 1)), wxDragCopy);
    EXPECT_TRUE(PlatformDrag::drop(right, rowCentre(right, 1), files));
    EXPECT_EQ(owner.dropTarget, right);
    EXPECT_EQ(owner.dropped, files);
    // A drop from outside has no drag window, so the owner sees nullptr.
    EXPECT_EQ(owner.dragWindowAtDrop, nullptr);
}

TEST_F(DragAndDropTest, DropOnTheSourceIsRefusedWithoutAllowSelfEvenWhenItListsItself)
{
    // The self effect, with false as its first argument, lists its own window among its sources
    // but is still refused. The other effect, with true, may take its own rows.
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::AllowMove);
    auto* self = new ScriptedListEffect(false, wx::ListDragEffect::Vertical, {left, right});
    auto* other = new ScriptedListEffect(true, wx::ListDragEffect::Vertical, {left, right});
    dnd.addWindow(left, self);
    dnd.addWindow(right, other);
    frame.show();
    wxArrayString strings;
    strings.Add(wxS("0"));
    wxDragResult onSelf = wxDragError, onOther = wxDragError, onOwnAllowed = wxDragError;
    self->script = [&] {
        onSelf = PlatformDrag::over(left, rowCentre(left, 2));
        onOther = PlatformDrag::over(right, rowCentre(right, 2));
    };
    // The scripted drag starts from the left list, so hovering over the left list is a drop on the
    // source. AllowMove mode still answers wxDragCopy here, because that is the default result
    // PlatformDrag::over proposes.
    dnd.doDragDrop(left, rowCentre(left, 0), strings);
    EXPECT_EQ(onSelf, wxDragNone);
    EXPECT_EQ(onOther, wxDragCopy);
    other->script = [&] { onOwnAllowed = PlatformDrag::over(right, rowCentre(right, 2)); };
    // The same hover, now started from the right list, whose effect passes true as its first
    // argument.
    dnd.doDragDrop(right, rowCentre(right, 0), strings);
    EXPECT_EQ(onOwnAllowed, wxDragCopy) << "allowSelf lets a list reorder its own rows";

    // The right effect would accept, but the owner's canDrop now returns false, so the hover is
    // refused.
    owner.refuse = true;
    other->script = [&] { onOther = PlatformDrag::over(right, rowCentre(right, 2)); };
    dnd.doDragDrop(right, rowCentre(right, 0), strings);
    EXPECT_EQ(onOther, wxDragNone) << "the owner's canDrop has the last word";
}

TEST_F(DragAndDropTest, OwnerDropRunsAfterTheEffectsDropAndBeforeItsLeave)
{
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    // The source effect lists no sources, so it is never a target. The target effect accepts only
    // from the left list.
    auto* source = new ScriptedListEffect(false, wx::ListDragEffect::Vertical, {});
    auto* target = new ScriptedListEffect(false, wx::ListDragEffect::Vertical, {left});
    target->setMarker(marker(), wxPoint(0, 0));
    std::vector<std::string> order;
    target->log = &order;
    owner.log = &order;
    dnd.addWindow(left, source);
    dnd.addWindow(right, target);
    frame.show();

    wxArrayString strings;
    strings.Add(wxS("4"));
    strings.Add(wxS("/absolute/path"));
    // An empty string, to check that an empty entry survives packing and unpacking without being
    // dropped or merged.
    strings.Add(wxString());
    bool dropped = false;
    // The scripted drag hands the target packed strings, as the platform drag would carry them.
    // The coordinator must give the owner the original strings back.
    source->script = [&] {
        wxArrayString packed;
        for (const wxString& s : strings)
            packed.Add(wx::packDragString(s));
        // 3 px below the middle of row 3, in the lower half, so the expected drop index is 4.
        dropped = PlatformDrag::drop(right, rowCentre(right, 3, 3), packed);
    };
    dnd.doDragDrop(left, rowCentre(left, 0), strings);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(owner.dropped, strings) << "strings come back exactly as they were given";
    // Expected order: the effect's drop, then the owner's drop, then the effect's leave.
    EXPECT_EQ(order, (std::vector<std::string>{"effect.onDrop", "owner.onDrop", "effect.onLeave"}));
    EXPECT_EQ(target->getDropIndex(), 4) << "lower half of row 3";
    // An x of -1 means the marker is hidden, the same value an off-screen marker rect uses in
    // ListMarkerSplitsEachRowAtItsMiddleLine.
    EXPECT_EQ(target->markerRect().x, -1) << "the drop clears the marker";
}

TEST_F(DragAndDropTest, RegisteringTwiceKeepsTheFirstEffectAndTheCoordinatorDeletesEachOnce)
{
    int destroyed = 0;
    {
        wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
        auto* first = new ScriptedListEffect(false, wx::ListDragEffect::Vertical, {});
        first->destroyed = &destroyed;
        auto* second = new ScriptedListEffect(false, wx::ListDragEffect::Vertical, {});
        second->destroyed = &destroyed;
        // addWindow returns the effect now registered for the window. On a second call it returns
        // the first effect and does not take ownership of the new one.
        EXPECT_EQ(dnd.addWindow(left, first), first);
        wxDropTarget* firstTarget = left->GetDropTarget();
        // A second registration still installs a new drop target, checked next, while the first
        // effect stays in use.
        EXPECT_EQ(dnd.addWindow(left, second), first);
        EXPECT_EQ(dnd.getEffect(left), first);
        EXPECT_NE(left->GetDropTarget(), firstTarget) << "a fresh drop target each time";
        // Deleted here because the coordinator didn't take it. The count is then 1.
        delete second; // stays the caller's
        EXPECT_EQ(destroyed, 1);
        dnd.addWindow(right, new ScriptedListEffect(false, wx::ListDragEffect::Vertical, {})) ;
        // The counter is attached through getEffect after registration, which also checks that
        // getEffect returns the effect passed in.
        static_cast<ScriptedListEffect*>(dnd.getEffect(right))->destroyed = &destroyed;
    }
    // Three deletions: the second effect deleted by hand, plus the first and the right list's
    // effect deleted when the coordinator went out of scope.
    EXPECT_EQ(destroyed, 3);
    // The windows keep their drop targets; they must not call into the coordinator gone.
    wxArrayString files;
    files.Add(wxS("/tmp/x"));
    // The drop target left on the window now refuses hovers and drops instead of reaching the
    // destroyed coordinator.
    EXPECT_EQ(PlatformDrag::over(left, wxPoint(5, 5)), wxDragNone);
    EXPECT_FALSE(PlatformDrag::drop(left, wxPoint(5, 5), files));
}

TEST_F(DragAndDropTest, WindowWithoutEffectPassesDragOverAndRefusesDrops)
{
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    dnd.addWindow(left, new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, {nullptr}));
    // The right list gets a drop target bound to the coordinator but has no registered effect.
    right->SetDropTarget(new wx::FileDropTarget(&dnd, right));
    wxArrayString files;
    files.Add(wxS("/tmp/a"));
    // With no effect, the hover returns the proposed default unchanged (wxDragMove here) instead
    // of refusing.
    EXPECT_EQ(PlatformDrag::over(right, wxPoint(5, 5), wxDragMove), wxDragMove);
    EXPECT_FALSE(PlatformDrag::drop(right, wxPoint(5, 5), files));
    EXPECT_TRUE(owner.calls.empty());
    // A drag started from it runs nothing and still ends cleanly.
    dnd.doDragDrop(right, wxPoint(1, 1), files);
    EXPECT_EQ(wx::DragAndDrop::getDragWindow(), nullptr);
}

// A list effect with a drag image: what the tree gives, from a plain bitmap.
struct ImageEffect : ScriptedListEffect {
    using ScriptedListEffect::ScriptedListEffect;
    // Each call builds a new 24 by 12 solid-colour image, so a drag image exists whenever the
    // coordinator asks for one.
    wxDragImage* createDragImage(wxWindow*, const wxPoint&) override
    {
        wxImage img(24, 12);
        img.SetRGB(wxRect(0, 0, 24, 12), 200, 0, 0);
        return new wxDragImage(wxBitmap(img));
    }
};

TEST_F(DragAndDropTest, DragImageFollowsThePointerInsideTheTopWindowAndEndsBeforeTheOwnersDrop)
{
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    auto* source = new ImageEffect(false, wx::ListDragEffect::Vertical, {});
    dnd.addWindow(left, source);
    dnd.addWindow(right, new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, {left}));
    frame.show();
    wxArrayString strings;
    strings.Add(wxS("1"));

    // Without drag images nothing is created, whatever the effect.
    bool imageSeen = true;
    // showDragImage is still off, so even an effect that can make an image gets none.
    source->script = [&] { imageSeen = wx::DragAndDrop::getDragImage() != nullptr; };
    dnd.doDragDrop(left, rowCentre(left, 1), strings);
    EXPECT_FALSE(imageSeen);

    dnd.showDragImage = true;
    bool shownAtStart = false, hiddenOutside = true, shownBack = false;
    source->script = [&] {
        imageSeen = wx::DragAndDrop::getDragImage() != nullptr;
        shownAtStart = wx::DragAndDrop::isDragImageShown();
        const wxRect top = frame->GetScreenRect();
        // 30 px past the bottom-right corner of the frame's screen rectangle is outside the
        // source's top-level window, so the image hides. 40, 60 px in from the top-left is inside
        // again, so it shows.
        wx::DragAndDrop::trackPointer(top.GetBottomRight() + wxPoint(30, 30));
        hiddenOutside = wx::DragAndDrop::isDragImageShown();
        wx::DragAndDrop::trackPointer(top.GetTopLeft() + wxPoint(40, 60));
        shownBack = wx::DragAndDrop::isDragImageShown();
        // The drop happens inside the scripted drag, so the owner's onDrop runs while the drag is
        // still open. By then the image must already be gone.
        PlatformDrag::drop(right, rowCentre(right, 1), strings);
    };
    dnd.doDragDrop(left, rowCentre(left, 1), strings);
    EXPECT_TRUE(imageSeen);
    EXPECT_TRUE(shownAtStart);
    EXPECT_FALSE(hiddenOutside) << "outside the source's top-level window the image hides";
    EXPECT_TRUE(shownBack);
    EXPECT_EQ(owner.calls.back(), "onDrop");
    EXPECT_FALSE(owner.imageAtDrop) << "the image ends before the owner handles the drop";
    EXPECT_EQ(wx::DragAndDrop::getDragImage(), nullptr);

    // An effect without an image (the plain list) installs nothing.
    dnd.showDragImage = true;
    // A second coordinator whose only effect has no createDragImage override, so even with
    // showDragImage on, no image appears during its drag.
    wx::DragAndDrop other(&owner, wx::DragAndDrop::CopyOnly);
    other.showDragImage = true;
    auto* plain = new ScriptedListEffect(false, wx::ListDragEffect::Vertical, {});
    other.addWindow(right, plain);
    plain->script = [&] { imageSeen = wx::DragAndDrop::getDragImage() != nullptr; };
    other.doDragDrop(right, wxPoint(5, 5), strings);
    EXPECT_FALSE(imageSeen);
}

TEST_F(DragAndDropTest, ListMarkerSplitsEachRowAtItsMiddleLine)
{
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    auto* effect = new wx::ListDragEffect(true, wx::ListDragEffect::Vertical, {nullptr});
    effect->setMarker(marker(), wxPoint(0, 0));
    dnd.addWindow(right, effect);
    frame.show();
    // Worked example, with row 3 at y=40 and 20 px high: y=42 gives index 3 and a marker top of
    // 36, y=58 gives index 4 and a marker top of 56, and y=50 gives no index and no marker. The
    // marker is 9 high, so its top is the edge minus 9/2 = 4.
    const wxRect r = rowRect(right, 3);
    struct Case { int y; int index; int markerY; };
    const Case cases[] = {
        {r.y + 2, 3, r.y - 4},                 // upper half: marker centred on the top edge
        {r.y + r.height - 2, 4, r.y + r.height - 4},
        {r.y + r.height / 2, -1, -1},          // exactly on the middle line: no marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y - r.y);
        // Each hover replaces the previous index and marker, so the cases don't depend on each
        // other.
        PlatformDrag::over(right, wxPoint(40, c.y));
        EXPECT_EQ(effect->getDropIndex(), c.index);
        if (c.markerY >= 0)
            EXPECT_EQ(effect->markerRect().y, c.markerY);
        else
            EXPECT_EQ(effect->markerRect().width, 0);
    }
    // An icon-view effect on a report list gives no marker and no scrolling at all.
    auto* wrong = new wx::ListDragEffect(true, wx::ListDragEffect::Horizontal, {nullptr});
    wrong->setMarker(marker(), wxPoint(0, 0));
    dnd.addWindow(left, wrong);
    PlatformDrag::over(left, wxPoint(40, r.y + 2));
    EXPECT_EQ(wrong->getDropIndex(), -1);
    // (-1, -1, 0, 0) is the marker rectangle when nothing is shown.
    EXPECT_EQ(wrong->markerRect(), wxRect(-1, -1, 0, 0));
    EXPECT_EQ(wrong->scrollDirection(), wx::ListDragEffect::ScrollNone);
    // Leaving the right list hides its marker, which was left by the last hover case.
    PlatformDrag::leave(right);
    EXPECT_EQ(effect->markerRect().x, -1);
}

TEST(DragTimer, StartsOnceAndOnlyForAPositiveInterval)
{
    struct Counting : wx::DragTimer {
        int fired = 0;
        void onTimer() override { ++fired; }
    } t;
    // -1 before any start.
    EXPECT_EQ(t.interval(), -1);
    // A zero interval doesn't start the timer, and the kind stays 0.
    EXPECT_FALSE(t.startTimer(0, 3));
    EXPECT_EQ(t.timerKind(), 0);
    // A positive interval starts it and records the kind passed in.
    EXPECT_TRUE(t.startTimer(5, 3));
    EXPECT_EQ(t.timerKind(), 3);
    // Fires once and then stops by itself.
    ASSERT_TRUE(guitest::waitFor([&] { return t.fired == 1; }));
    EXPECT_FALSE(t.isTimerRunning()) << "one shot";
    t.startTimer(10000, 4);
    // Stopping a running timer resets the kind to 0.
    t.stopTimer();
    EXPECT_EQ(t.timerKind(), 0);
    EXPECT_FALSE(t.isTimerRunning());
}

} // namespace

namespace {

// Point in the tree's row whose hit test has the given flag, or (-1, -1).
wxPoint findInRow(wxTreeCtrl* tree, const wxTreeItemId& item, int flag)
{
    // Gives (-1, -1) when the tree returns no rectangle for the item.
    wxRect r;
    if (!tree->GetBoundingRect(item, r))
        return wxPoint(-1, -1);
    // The middle of the row's part that is inside the window (the top row may be cut).
    const int top = std::max(r.y, 0);
    // For example, a row from y=-6 to 13 gives top 0 and y=6.
    const int y = (top + r.GetBottom()) / 2;
    // Scans left to right and returns the first x whose hit test names this item with the wanted
    // flag.
    for (int x = 0; x < tree->GetClientSize().x; ++x) {
        int flags = 0;
        wxTreeItemId hit = tree->HitTest(wxPoint(x, y), flags);
        if (hit == item && (flags & flag))
            return wxPoint(x, y);
    }
    return wxPoint(-1, -1);
}

TEST(TreeDragEffect, HighlightFollowsThePointerExpandsOnTheButtonAndRefusesExcludedItems)
{
    guitest::Frame frame;
    auto* tree = new wxTreeCtrl(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(260, 300),
                                wxTR_DEFAULT_STYLE | wxTR_HAS_BUTTONS);
    wxTreeItemId root = tree->AddRoot(wxS("Devices"));
    wxTreeItemId a = tree->AppendItem(root, wxS("Studio A"));
    wxTreeItemId b = tree->AppendItem(root, wxS("Studio B"));
    wxTreeItemId c = tree->AppendItem(root, wxS("Archive"));
    for (const wxTreeItemId& parent : {a, b, c})
        tree->AppendItem(parent, wxS("logos"));
    tree->Expand(root);
    Owner owner;
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    // The two lists are the accepted sources, where nullptr admits outside drags, and the items
    // excluded as targets: the root and "Archive". The timer is shortened to 20 ms so the expand
    // check finishes quickly.
    auto* effect = new wx::TreeDragEffect(true, false, true, {nullptr}, {root, c}, false);
    effect->setDelay(wx::DragTimer::TreeExpand, 20);
    dnd.addWindow(tree, effect);
    frame.show();

    const wxPoint onA = findInRow(tree, a, wxTREE_HITTEST_ONITEMLABEL);
    const wxPoint onB = findInRow(tree, b, wxTREE_HITTEST_ONITEMLABEL);
    ASSERT_NE(onA.x, -1);
    EXPECT_EQ(PlatformDrag::over(tree, onA), wxDragCopy);
    // The drop item follows the hovered row.
    EXPECT_EQ(dnd.getDropItem(tree), a);
    EXPECT_EQ(PlatformDrag::over(tree, onB), wxDragCopy);
    EXPECT_EQ(dnd.getDropItem(tree), b);
    PlatformDrag::leave(tree);
    EXPECT_FALSE(dnd.getDropItem(tree).IsOk()) << "leaving removes the highlight";

    // Excluded: refused anywhere in its row, but its expand button still works.
    const wxPoint onC = findInRow(tree, c, wxTREE_HITTEST_ONITEMLABEL);
    const wxPoint rightOfC = findInRow(tree, c, wxTREE_HITTEST_ONITEMRIGHT);
    EXPECT_EQ(PlatformDrag::over(tree, onC), wxDragNone);
    // Skipped when no point in the row reports the area right of the label.
    if (rightOfC.x != -1) {
        EXPECT_EQ(PlatformDrag::over(tree, rightOfC), wxDragNone);
    }
    const wxPoint buttonC = findInRow(tree, c, wxTREE_HITTEST_ONITEMBUTTON);
    ASSERT_NE(buttonC.x, -1);
    // The expand button of an excluded item still answers wxDragCopy, and hovering there starts
    // the expand timer.
    EXPECT_EQ(PlatformDrag::over(tree, buttonC), wxDragCopy);
    EXPECT_TRUE(guitest::waitFor([&] { return tree->IsExpanded(c); })) << "hovering the button expands";
    PlatformDrag::leave(tree);

    // A drop on a plain item goes to the owner with the tree as target.
    wxArrayString files;
    files.Add(wxS("/media/a.png"));
    EXPECT_TRUE(PlatformDrag::drop(tree, onA, files));
    EXPECT_EQ(owner.dropTarget, tree);
    // A drop clears the highlighted drop item.
    EXPECT_FALSE(dnd.getDropItem(tree).IsOk());
}

TEST(NotebookDragEffect, HoveringATabSelectsItsPageAndBetweenTabsRefuses)
{
    guitest::Frame frame;
    auto* book = new wxAuiNotebook(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(400, 200), wxAUI_NB_TOP);
    for (const char* title : {"Logos", "Clips", "Fonts"})
        book->AddPage(new wxPanel(book), wxString::FromUTF8(title));
    Owner owner;
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    auto* effect = new wx::NotebookDragEffect(true, {nullptr});
    // Page switching on hover waits 20 ms instead of the default delay.
    effect->setDelay(wx::DragTimer::NotebookSwitch, 20);
    dnd.addWindow(book, effect);
    frame.show();

    // The tab control is found among the notebook's children, because tab rectangles are in its
    // coordinates.
    wxAuiTabCtrl* tabs = nullptr;
    for (wxWindow* child : book->GetChildren())
        if ((tabs = dynamic_cast<wxAuiTabCtrl*>(child)))
            break;
    ASSERT_TRUE(tabs);
    const wxRect third = tabs->GetPage(2).rect;
    // The point 8 px into the third tab, converted from the tab control's coordinates through
    // screen coordinates into the notebook's, because the drop target is on the notebook.
    const wxPoint overThird = book->ScreenToClient(tabs->ClientToScreen(third.GetPosition() + wxPoint(8, third.height / 2)));
    EXPECT_EQ(PlatformDrag::over(book, overThird), wxDragCopy);
    EXPECT_EQ(effect->hoveredPage(), 2);
    EXPECT_TRUE(guitest::waitFor([&] { return book->GetSelection() == 2; }));
    // 40 px past the last tab's right edge, over the tab strip but on no tab.
    const wxPoint pastTabs = book->ScreenToClient(tabs->ClientToScreen(wxPoint(third.GetRight() + 40, third.height / 2)));
    EXPECT_EQ(PlatformDrag::over(book, pastTabs), wxDragNone);
    // Between tabs, nothing is hovered and the hover is refused.
    EXPECT_EQ(effect->hoveredPage(), -1);
    PlatformDrag::leave(book);
}

TEST(ComboDragEffect, RefusesEveryDropUnlessItAcceptsDrops)
{
    guitest::Frame frame;
    auto* combo = new wxComboCtrl(frame.panel(), wxID_ANY, wxString(), wxPoint(0, 0), wxSize(200, -1));
    Owner owner;
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    // false as the first argument makes the effect refuse every hover and drop.
    auto* effect = new wx::ComboDragEffect(false, {nullptr});
    effect->setDelay(wx::DragTimer::ComboPopup, 0); // no popup in this test
    dnd.addWindow(combo, effect);
    wxArrayString files;
    files.Add(wxS("/x"));
    EXPECT_EQ(PlatformDrag::over(combo, wxPoint(5, 5)), wxDragNone);
    EXPECT_FALSE(PlatformDrag::drop(combo, wxPoint(5, 5), files));
    // Consistent with DragTimer refusing a zero interval, no popup timer runs.
    EXPECT_FALSE(effect->isTimerRunning());
}

} // namespace


namespace {

TEST(TreeDragEffect, TopmostVisibleRowWithRowsAboveScrollsUpAndAMiddleRowStops)
{
    guitest::Frame frame;
    auto* tree = new wxTreeCtrl(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(240, 160),
                                wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
    wxTreeItemId root = tree->AddRoot(wxS("root"));
    std::vector<wxTreeItemId> items;
    // Sixty items under a hidden root, so the tree can scroll.
    for (int i = 0; i < 60; ++i)
        items.push_back(tree->AppendItem(root, wxString::Format("item %d", i)));
    Owner owner;
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    auto* effect = new wx::TreeDragEffect(true, true, false, {nullptr}, {}, false);
    effect->setDelay(wx::DragTimer::TreeScroll, 20);
    dnd.addWindow(tree, effect);
    frame.show();
    // Scrolled to item 30, so rows exist above the topmost visible row.
    tree->ScrollTo(items[30]);
    guitest::flush();
    auto firstVisible = [&] { return tree->GetFirstVisibleItem(); };
    const wxTreeItemId top = firstVisible();
    ASSERT_TRUE(top.IsOk());
    ASSERT_NE(top, items[0]);

    const wxPoint onTop = findInRow(tree, top, wxTREE_HITTEST_ONITEMLABEL);
    EXPECT_EQ(PlatformDrag::over(tree, onTop), wxDragCopy);
    // Hovering the topmost visible row with rows above sets a scroll of one line up.
    EXPECT_EQ(effect->scrollLines(), -1);
    // The scroll happens when the 20 ms timer fires.
    EXPECT_TRUE(guitest::waitFor([&] { return firstVisible() != top; })) << "one line up after the interval";

    // Two rows below the new first visible row, away from both edges.
    const wxTreeItemId middle = tree->GetNextVisible(tree->GetNextVisible(firstVisible()));
    PlatformDrag::over(tree, findInRow(tree, middle, wxTREE_HITTEST_ONITEMLABEL));
    // A middle row cancels the scroll and stops its timer.
    EXPECT_EQ(effect->scrollLines(), 0);
    EXPECT_FALSE(effect->isTimerRunning());
    PlatformDrag::leave(tree);
}

TEST(ListDragEffect, LastRowNearTheBottomIsMadeVisibleWithoutScrollTimer)
{
    guitest::Frame frame;
    auto* list = makeList(frame.panel(), wxS("row"), 3);
    Owner owner;
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    auto* effect = new wx::ListDragEffect(true, wx::ListDragEffect::Vertical, {nullptr});
    dnd.addWindow(list, effect);
    frame.show();
    // Rows fill only the top of a tall list: put the bottom zone over the last row.
    list->SetSize(200, 40 + 3 * 10);
    guitest::flush();
    wxRect last;
    list->GetItemRect(2, last);
    last.Offset(-wx::listRowWindow(list)->GetPosition());
    // Even there, all rows are already visible, so no scroll timer starts.
    PlatformDrag::over(list, wxPoint(20, last.y + last.height / 2));
    EXPECT_FALSE(effect->isTimerRunning());
    EXPECT_EQ(effect->scrollDirection(), wx::ListDragEffect::ScrollNone);
}

TEST(HtmlListBoxDragEffect, HoveredRowBecomesTheSelectionUnlessItKeepsIt)
{
    guitest::Frame frame;
    auto* box = new wxSimpleHtmlListBox(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
    for (const char* s : {"<b>PAL</b>", "NTSC", "1080i"})
        box->Append(wxString::FromUTF8(s));
    Owner owner;
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    // 0 as the second argument lets the hovered row take the selection.
    auto* effect = new wx::HtmlListBoxDragEffect(false, 0, {nullptr});
    dnd.addWindow(box, effect);
    frame.show();
    const int rowHeight = box->GetItemRect(0).height;
    // One and a half rows down is row 1.
    PlatformDrag::over(box, wxPoint(10, rowHeight + rowHeight / 2));
    EXPECT_EQ(box->GetSelection(), 1);
    // y=190 is below all three rows.
    PlatformDrag::over(box, wxPoint(10, 190));
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND) << "below the rows the selection is cleared";

    wx::DragAndDrop keeping(&owner, wx::DragAndDrop::CopyOnly);
    auto* keepBox = new wxSimpleHtmlListBox(frame.panel(), wxID_ANY, wxPoint(210, 0), wxSize(200, 200));
    keepBox->Append(wxS("a"));
    keepBox->Append(wxS("b"));
    keepBox->SetSelection(0);
    // 1 as the second argument makes the box keep its selection.
    keeping.addWindow(keepBox, new wx::HtmlListBoxDragEffect(false, 1, {nullptr}));
    // 2 px into row 1, yet row 0 stays selected.
    PlatformDrag::over(keepBox, wxPoint(10, keepBox->GetItemRect(0).height + 2));
    EXPECT_EQ(keepBox->GetSelection(), 0);
}

} // namespace

namespace {

// A tree effect whose drag is played by the test.
struct ScriptedTreeEffect : wx::TreeDragEffect {
    using wx::TreeDragEffect::TreeDragEffect;
    std::function<void()> script;
    // Only runs the script. The coordinator has set up the drag item and image before this is
    // called.
    void doDragDrop(wxWindow*, const wxArrayString&, int) override
    {
        if (script)
            script();
    }
};

TEST(TreeDragEffect, DragImageOfTheDraggedItemKeepsThePointerOnTheSameSpotOfItsLabel)
{
    guitest::Frame frame;
    auto* tree = new wxTreeCtrl(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(240, 200));
    wxTreeItemId root = tree->AddRoot(wxS("Devices"));
    wxTreeItemId item = tree->AppendItem(root, wxS("Studio A"));
    tree->Expand(root);
    Owner owner;
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    dnd.showDragImage = true;
    auto* effect = new ScriptedTreeEffect(true, false, false, {}, {}, false);
    dnd.addWindow(tree, effect);
    frame.show();

    // 3 px right of the first label point, so the pointer is inside the label.
    const wxPoint start = findInRow(tree, item, wxTREE_HITTEST_ONITEMLABEL) + wxPoint(3, 0);
    bool image = false;
    effect->script = [&] { image = wx::DragAndDrop::getDragImage() != nullptr; };
    wxArrayString strings;
    strings.Add(wxS("Studio A"));
    dnd.doDragDrop(tree, start, strings);
    // The drag item is the item under the start point.
    EXPECT_EQ(effect->getDragItem(), item);
    EXPECT_TRUE(image);
    EXPECT_EQ(wx::DragAndDrop::getDragImage(), nullptr);

    wxRect label;
    ASSERT_TRUE(tree->GetBoundingRect(item, label, true));
    wxPoint hot(-1, -1);
    effect->getHotSpot(start, tree, hot);
    // Expected hot spot is the pointer's offset from the label box's corner plus 22 px in x. For
    // example, a start of (53, 30) and a label at (40, 22) give (35, 8).
    EXPECT_EQ(hot, wxPoint(start.x - label.x + 22, start.y - label.y));
}

TEST(TreeDragEffect, DragImageOfARealDragFollowsThePointerWithoutHoldingTheMouse)
{
    guitest::Frame frame;
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* tree = new wxTreeCtrl(frame.panel(), wxID_ANY, wxDefaultPosition, wxSize(200, 200));
    wxTreeItemId root = tree->AddRoot(wxS("Devices"));
    wxTreeItemId item = tree->AppendItem(root, wxS("Studio A"));
    tree->Expand(root);
    auto* list = makeList(frame.panel(), wxS("row"), 3);
    sizer->Add(tree, 0, wxALL, 4);
    sizer->Add(list, 0, wxALL, 4);
    frame.panel()->SetSizer(sizer);
    frame->Layout();
    frame.panel()->Layout();
    Owner owner;
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::CopyOnly);
    dnd.showDragImage = true;
    // The tree's effect takes drops from no window. The list accepts drags from the tree.
    dnd.addWindow(tree, new wx::TreeDragEffect(false, false, false, {}, {}, false));
    dnd.addWindow(list, new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, {tree}));
    frame.show();

    // A capture the toolkit takes away unhandled is reported as an assertion: recorded
    // here instead of stopping the run.
    static std::vector<std::string> asserts;
    asserts.clear();
    wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString& cond, const wxString& msg) {
            asserts.push_back((cond + wxS(": ") + msg).ToStdString());
        });

    wxUIActionSimulator sim;
    const wxPoint to = listRowWindowScreen(list, wxPoint(40, 40));
    bool imageDuringDrag = false;
    wxTimer mover;
    int step = 0;
    mover.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Ticks before the drag window is set are ignored, so steps count only during the drag.
        if (!wx::DragAndDrop::getDragWindow())
            return;
        imageDuringDrag = imageDuringDrag || wx::DragAndDrop::getDragImage() != nullptr;
        // Ticks 1 to 5 step toward the target, and tick 6 releases the button.
        if (++step < 6) {
            sim.MouseMove(to + wxPoint(step - 6, 0));
        } else {
            sim.MouseUp();
            mover.Stop();
        }
    });
    bool started = false;
    tree->Bind(wxEVT_TREE_BEGIN_DRAG, [&](wxTreeEvent& e) {
        started = true;
        mover.Start(40);
        wxArrayString strings;
        strings.Add(tree->GetItemText(e.GetItem()));
        dnd.doDragDrop(tree, e.GetPoint(), strings);
    });
    const wxPoint from = tree->ClientToScreen(findInRow(tree, item, wxTREE_HITTEST_ONITEMLABEL));
    sim.MouseMove(from);
    guitest::flush();
    sim.MouseDown();
    guitest::flush();
    for (int i = 1; i <= 12 && !started; ++i) {
        sim.MouseMove(from + wxPoint(i * 3, i));
        guitest::flush();
    }
    const bool dropped = guitest::waitFor([&] { return !owner.calls.empty() && owner.calls.back() == "onDrop"; }, 5000);
    // Clean-up comes before the assertions, so a failing ASSERT_TRUE, which returns early, can't
    // leave the timer running, the button down or the handler installed.
    mover.Stop();
    sim.MouseUp();
    wxSetAssertHandler(previous);
    ASSERT_TRUE(dropped) << "drag started: " << started;
    EXPECT_EQ(owner.dropTarget, list);
    EXPECT_TRUE(imageDuringDrag);
    EXPECT_EQ(wx::DragAndDrop::getDragImage(), nullptr);
    // No mouse capture remains after the drag.
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    // The message is only streamed when the expectation fails, so front() is read only when the
    // vector holds at least one entry.
    EXPECT_TRUE(asserts.empty()) << asserts.front();
}

} // namespace
