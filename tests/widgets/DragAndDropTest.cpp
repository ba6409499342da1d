#include "widgets/DragAndDrop.h"
#include "widgets/DragEffects.h"
#include "widgets/ListRowWindow.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/combo.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace {

// The owner: records what the coordinator asks and hands over, in order.
struct Owner : wx::DragAndDropListener {
    std::vector<std::string> calls;
    std::vector<wxWindow*> canDropAsked;
    wxWindow* dropTarget = nullptr;
    wxArrayString dropped;
    wxWindow* dragWindowAtDrop = reinterpret_cast<wxWindow*>(1);
    bool imageAtDrop = true;
    bool refuse = false;
    bool canDrop(wxWindow* target) override
    {
        canDropAsked.push_back(target);
        calls.push_back("canDrop");
        return !refuse;
    }
    bool onDrop(wxWindow* target, int, int, wxArrayString& strings) override
    {
        calls.push_back("onDrop");
        dropTarget = target;
        dropped = strings;
        dragWindowAtDrop = wx::DragAndDrop::getDragWindow();
        imageAtDrop = wx::DragAndDrop::getDragImage() != nullptr;
        return true;
    }
};

// What the platform does during a drag, played onto a window's drop target directly.
struct PlatformDrag {
    static wxDragResult over(wxWindow* target, const wxPoint& p, wxDragResult def = wxDragCopy)
    {
        wxDropTarget* t = target->GetDropTarget();
        if (!t)
            return wxDragError;
        t->OnEnter(p.x, p.y, def);
        return t->OnDragOver(p.x, p.y, def);
    }
    static bool drop(wxWindow* target, const wxPoint& p, const wxArrayString& files)
    {
        auto* t = dynamic_cast<wx::FileDropTarget*>(target->GetDropTarget());
        if (!t)
            return false;
        t->OnDragOver(p.x, p.y, wxDragCopy);
        return t->OnDropFiles(p.x, p.y, files);
    }
    static void leave(wxWindow* target) { target->GetDropTarget()->OnLeave(); }
};

// A list effect whose drag is played by the test instead of the platform.
struct ScriptedListEffect : wx::ListDragEffect {
    std::function<void()> script;
    std::vector<std::string>* log = nullptr;
    int* destroyed = nullptr;
    using wx::ListDragEffect::ListDragEffect;
    ~ScriptedListEffect() override
    {
        if (destroyed)
            ++*destroyed;
    }
    void doDragDrop(wxWindow*, const wxArrayString&, int) override
    {
        m_dropIndex = -1;
        if (script)
            script();
    }
    bool onDrop(wxWindow* t, int x, int y) override
    {
        if (log)
            log->push_back("effect.onDrop");
        return wx::ListDragEffect::onDrop(t, x, y);
    }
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
    return wx::listRowWindow(list)->ClientToScreen(p);
}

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
    wxBitmap marker() const
    {
        wxImage img(11, 9);
        img.SetRGB(wxRect(0, 0, 11, 9), 0, 0, 255);
        return wxBitmap(img);
    }
    wxPoint rowCentre(wxListCtrl* list, long row, int dy = 0) const
    {
        wxRect r;
        list->GetItemRect(row, r);
        return wxPoint(r.x + 30, r.y + r.height / 2 + dy);
    }

    guitest::Frame frame;
    wxListCtrl* left = nullptr;
    wxListCtrl* right = nullptr;
    Owner owner;
};

TEST_F(DragAndDropTest, RowsDraggedWithTheMouseReachCanDropAndDropOfTheOtherList)
{
    wx::DragAndDrop dnd(&owner, wx::DragAndDrop::DefaultMove);
    dnd.addWindow(left, new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, {left, right}));
    auto* target = new wx::ListDragEffect(false, wx::ListDragEffect::Vertical, {left, right});
    target->setMarker(marker(), wxPoint(0, 0));
    dnd.addWindow(right, target);
    frame.show();

    wxUIActionSimulator sim;
    const wxPoint to = listRowWindowScreen(right, rowCentre(right, 2, -3));
    wxWindow* dragWindowDuringDrag = nullptr;
    wxTimer mover;
    int step = 0;
    // The platform drag holds the pointer until the button goes up: the test moves the
    // pointer over the other list and lets go from a timer, inside the drag's loop.
    mover.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++step;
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
    left->Bind(wxEVT_LIST_BEGIN_DRAG, [&](wxListEvent& e) {
        dragStarted = true;
        wxArrayString rows;
        rows.Add(wxString::Format("%ld", e.GetIndex()));
        mover.Start(40);
        dnd.doDragDrop(left, e.GetPoint(), rows);
    });

    const wxPoint from = listRowWindowScreen(left, rowCentre(left, 1));
    sim.MouseMove(from);
    guitest::flush();
    sim.MouseDown();
    guitest::flush();
    for (int i = 1; i <= 12 && !dragStarted; ++i) {
        sim.MouseMove(from + wxPoint(i * 3, i));
        guitest::flush();
    }
    ASSERT_TRUE(guitest::waitFor([&] { return !owner.calls.empty() && owner.calls.back() == "onDrop"; }, 5000))
        << "drag started: " << dragStarted;
    EXPECT_EQ(owner.dropTarget, right);
    ASSERT_EQ(owner.dropped.size(), 1u);
    EXPECT_EQ(owner.dropped[0], wxS("1"));
    EXPECT_EQ(owner.dragWindowAtDrop, left);
    EXPECT_EQ(dragWindowDuringDrag, left);
    EXPECT_EQ(target->getDropIndex(), 2) << "upper half of row 2 inserts before it";
    EXPECT_NE(std::find(owner.canDropAsked.begin(), owner.canDropAsked.end(), right), owner.canDropAsked.end());
    EXPECT_EQ(wx::DragAndDrop::getDragWindow(), nullptr) << "the drag window is cleared when the drag ends";
}

} // namespace
