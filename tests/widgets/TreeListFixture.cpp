/*
 * Implements the fixture shared by the tree-list tests. It starts a wx application and frame,
 * builds the control with three columns, fills it with a small expanded tree, and converts item
 * positions into client points for synthetic mouse and key input. EventLog binds handlers for tree
 * and list column events on the control and records each one as a string along with its last item,
 * label, int, column and point. The handlers can also veto events or handle them instead of
 * skipping. Each test's make call replaces the control, so the log and the item ids are reset with
 * it.
 */
#include "TreeListFixture.h"

#include <wx/listctrl.h>

namespace treelisttest {

namespace {

// Maps a tree event type to its short name by a linear search of the table, returning "?" for any
// type not in it.
const char* nameOf(wxEventType t)
{
    struct Name { wxEventType type; const char* name; };
    static const Name names[] = {
        {wxEVT_COMMAND_TREE_DELETE_ITEM, "DELETE"},
        {wxEVT_COMMAND_TREE_ITEM_EXPANDING, "EXPANDING"},
        {wxEVT_COMMAND_TREE_ITEM_EXPANDED, "EXPANDED"},
        {wxEVT_COMMAND_TREE_ITEM_COLLAPSING, "COLLAPSING"},
        {wxEVT_COMMAND_TREE_ITEM_COLLAPSED, "COLLAPSED"},
        {wxEVT_COMMAND_TREE_KEY_DOWN, "KEY_DOWN"},
        {wxEVT_COMMAND_TREE_ITEM_ACTIVATED, "ACTIVATED"},
        {wxEVT_COMMAND_TREE_SEL_CHANGING, "SEL_CHANGING"},
        {wxEVT_COMMAND_TREE_SEL_CHANGED, "SEL_CHANGED"},
        {wxEVT_COMMAND_TREE_ITEM_RIGHT_CLICK, "RIGHT_CLICK"},
        {wxEVT_COMMAND_TREE_BEGIN_DRAG, "BEGIN_DRAG"},
        {wxEVT_COMMAND_TREE_BEGIN_RDRAG, "BEGIN_RDRAG"},
        {wxEVT_COMMAND_TREE_END_DRAG, "END_DRAG"},
        {wxEVT_COMMAND_TREE_BEGIN_LABEL_EDIT, "BEGIN_EDIT"},
        {wxEVT_COMMAND_TREE_END_LABEL_EDIT, "END_EDIT"},
    };
    for (const Name& n : names)
        if (n.type == t)
            return n.name;
    return "?";
}

} // namespace

void EventLog::attach(wx::wxTreeListCtrl* c)
{
    ctrl = c;
    // These are the same types nameOf knows, so every recorded tree event gets a readable name.
    const wxEventTypeTag<wxTreeEvent> treeTypes[] = {
        wxEVT_COMMAND_TREE_DELETE_ITEM,     wxEVT_COMMAND_TREE_ITEM_EXPANDING,  wxEVT_COMMAND_TREE_ITEM_EXPANDED,
        wxEVT_COMMAND_TREE_ITEM_COLLAPSING, wxEVT_COMMAND_TREE_ITEM_COLLAPSED,  wxEVT_COMMAND_TREE_KEY_DOWN,
        wxEVT_COMMAND_TREE_ITEM_ACTIVATED,  wxEVT_COMMAND_TREE_SEL_CHANGING,    wxEVT_COMMAND_TREE_SEL_CHANGED,
        wxEVT_COMMAND_TREE_ITEM_RIGHT_CLICK, wxEVT_COMMAND_TREE_BEGIN_DRAG,     wxEVT_COMMAND_TREE_BEGIN_RDRAG,
        wxEVT_COMMAND_TREE_END_DRAG,        wxEVT_COMMAND_TREE_BEGIN_LABEL_EDIT, wxEVT_COMMAND_TREE_END_LABEL_EDIT};
    for (const auto& t : treeTypes) {
        c->Bind(t, [this](wxTreeEvent& e) {
            // Every tree event comes from the control itself.
            EXPECT_EQ(e.GetEventObject(), ctrl);
            EXPECT_EQ(e.GetId(), ctrl->GetId());
            const wxTreeItemId item = e.GetItem();
            // An invalid item is recorded as "-", for example "SEL_CHANGED:-".
            std::string text = item.IsOk() ? ctrl->GetItemText(item).ToStdString() : std::string("-");
            events.push_back(std::string(nameOf(e.GetEventType())) + ":" + text);
            lastInt = e.GetInt();
            lastLabel = e.GetLabel();
            lastItem = item;
            lastPoint = e.GetPoint();
            // A vetoed type returns without Skip, so the event counts as handled as well as
            // vetoed.
            for (wxEventType v : veto)
                if (v == e.GetEventType()) {
                    e.Veto();
                    return;
                }
            // When asked, activation and tree key events are handled here without Skip, so the
            // control sees them as processed.
            if (e.GetEventType() == wxEVT_COMMAND_TREE_ITEM_ACTIVATED && processActivation)
                return;
            if (e.GetEventType() == wxEVT_COMMAND_TREE_KEY_DOWN && processKeys)
                return;
            // Any other event is skipped, so the control's own handling goes on as if no handler
            // were bound.
            e.Skip();
        });
    }
    for (const wxEventTypeTag<wxListEvent>& t : {wxEVT_COMMAND_LIST_COL_CLICK, wxEVT_COMMAND_LIST_COL_RIGHT_CLICK}) {
        // The column-click handlers record the column and point but never skip.
        c->Bind(t, [this](wxListEvent& e) {
            EXPECT_EQ(e.GetEventObject(), ctrl);
            events.push_back(e.GetEventType() == wxEVT_COMMAND_LIST_COL_CLICK ? "COL_CLICK" : "COL_RIGHT_CLICK");
            lastColumn = e.GetColumn();
            lastPoint = e.GetPoint();
        });
    }
}

int EventLog::count(const std::string& name) const
{
    int n = 0;
    for (const std::string& e : events)
        if (e.rfind(name + ":", 0) == 0 || e == name)
            ++n;
    return n;
}

void TreeListTest::SetUp()
{
    // Without a display, the wx application cannot start, and the test stops here.
    ASSERT_TRUE(ensureWxApp()) << "no X display: run under xvfb-run";
    // Failed wx assertions are turned into test failures instead of dialogs.
    wxSetAssertHandler(assertToFailure);
    frame = new wxFrame(nullptr, wxID_ANY, "tree-list", wxPoint(0, 0), wxSize(420, 320));
    make(wxTR_HAS_BUTTONS | wxTR_FULL_ROW_HIGHLIGHT);
    frame->Show();
    // Lets the frame's show and initial layout finish before the test begins.
    settle();
}

void TreeListTest::TearDown()
{
    if (frame)
        frame->Destroy();
    frame = nullptr;
    // The destroyed frame is only removed while pending events and idle handling run.
    settle();
}

void TreeListTest::make(long style)
{
    // Any earlier control is destroyed first, so only one control lives in the frame at a time.
    if (tree)
        tree->Destroy();
    tree = new wx::wxTreeListCtrl(frame, 500, wxPoint(0, 0), frame->GetClientSize(), style);
    main = tree->GetMainWindow();
    tree->AddColumn(wx::wxTreeListColumnInfo("Name", 160, wxALIGN_LEFT, -1, true, true, wx::wxTL_EDIT_TEXT));
    tree->AddColumn(wx::wxTreeListColumnInfo("Size", 80, wxALIGN_RIGHT, -1, true, true, wx::wxTL_EDIT_LONG));
    tree->AddColumn(wx::wxTreeListColumnInfo("Kind", 100, wxALIGN_LEFT));
    // A fresh log is needed because the old one's bindings and ctrl pointer belong to the
    // destroyed control.
    log = EventLog();
    log.attach(tree);
    // Item ids from the old control would point at freed items, so all of them are cleared.
    root = a = b = b1 = b2 = c = d = wxTreeItemId();
}

wxTreeItemId TreeListTest::add(const wxTreeItemId& parent, const wxString& text)
{
    return tree->AppendItem(parent, text);
}

void TreeListTest::populate()
{
    root = tree->AddRoot("root");
    a = add(root, "a");
    b = add(root, "b");
    b1 = add(b, "b1");
    b2 = add(b, "b2");
    c = add(root, "c");
    d = add(root, "d");
    tree->SetItemText(a, 1, "10");
    tree->SetItemText(a, 2, "file");
    main->Expand(root);
    main->Expand(b);
    layout();
    // Setup events from adding and expanding items are dropped, so tests count only what they
    // cause themselves.
    log.clear();
}

void TreeListTest::layout()
{
    // Layout is forced first; settle then runs the idle work it queues.
    main->UpdateNow();
    settle();
}

wxPoint TreeListTest::labelPoint(const wxTreeItemId& item) const
{
    const wx::wxTreeListItem* i = itemOf(item);
    wxPoint p;
    // The point is 3 pixels into the label text at the row's vertical middle, converted from tree
    // coordinates to the scrolled client coordinates that mouse events use.
    main->CalcScrolledPosition(i->GetTextX() + 3, i->GetY() + main->GetRowHeight(i) / 2, &p.x, &p.y);
    return p;
}

wxPoint TreeListTest::columnPoint(const wxTreeItemId& item, int column) const
{
    const wx::wxTreeListItem* i = itemOf(item);
    // Five pixels right of the column's start keeps the point off the divider.
    const int x = tree->GetHeaderWindow()->GetColumnStart(column) + 5;
    wxPoint p;
    main->CalcScrolledPosition(x, i->GetY() + main->GetRowHeight(i) / 2, &p.x, &p.y);
    return p;
}

wxPoint TreeListTest::buttonPoint(const wxTreeItemId& item) const
{
    const wx::wxTreeListItem* i = itemOf(item);
    wxPoint p;
    // The item's own x is where its expand button is looked for.
    main->CalcScrolledPosition(i->GetX(), i->GetY() + main->GetRowHeight(i) / 2, &p.x, &p.y);
    return p;
}

void TreeListTest::mouse(wxEventType type, const wxPoint& pt, bool shift, bool ctrl, bool leftIsDown,
                         bool rightIsDown)
{
    wxMouseEvent e(type);
    e.SetEventObject(main);
    e.SetPosition(pt);
    e.SetShiftDown(shift);
    e.SetControlDown(ctrl);
    // Press and double-click events report the button as down, as real ones do. Other types report
    // it down only when the caller asks.
    e.SetLeftDown(leftIsDown || type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK);
    e.SetRightDown(rightIsDown || type == wxEVT_RIGHT_DOWN);
    main->ProcessWindowEvent(e);
}

void TreeListTest::click(const wxPoint& pt, bool shift, bool ctrl)
{
    mouse(wxEVT_LEFT_DOWN, pt, shift, ctrl);
    // A click is a press followed by a release at the same point with the same modifiers.
    mouse(wxEVT_LEFT_UP, pt, shift, ctrl);
}

void TreeListTest::key(int code, bool shift, bool ctrl)
{
    wxKeyEvent e(wxEVT_CHAR);
    e.SetEventObject(main);
    e.m_keyCode = code;
    // As with the editor keys, only codes below WXK_START carry a Unicode character.
    e.m_uniChar = code < WXK_START ? code : WXK_NONE;
    e.SetShiftDown(shift);
    e.SetControlDown(ctrl);
    main->ProcessWindowEvent(e);
}

std::vector<wxString> TreeListTest::selectedTexts() const
{
    wxArrayTreeItemIds ids;
    tree->GetSelections(ids);
    std::vector<wxString> out;
    for (size_t i = 0; i < ids.GetCount(); ++i)
        out.push_back(tree->GetItemText(ids[i]));
    return out;
}

wxString TreeListTest::currentText() const
{
    const wxTreeItemId cur = main->GetCurrentItem();
    // "-" stands for no current item.
    return cur.IsOk() ? tree->GetItemText(cur) : wxString("-");
}

} // namespace treelisttest
