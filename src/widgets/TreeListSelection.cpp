// Selection, keyboard and mouse handling of the tree-list control's tree area.

#include "widgets/TreeListCtrl.h"

namespace wx {

namespace {

// Recovers the item pointer that every wxTreeItemId in this control wraps. A default id gives a
// null item, and the callers below test for that.
wxTreeListItem* itemOf(const wxTreeItemId& id)
{
    return static_cast<wxTreeListItem*>(id.GetID());
}

} // namespace

// Returns the first row that is actually drawn. With wxTR_HIDE_ROOT that is the root's first
// child, which is null when the root has none. Otherwise it is the root itself. It is null when
// there is no root.
wxTreeListItem* wxTreeListMainWindow::TopItem() const
{
    if (!m_root)
        return nullptr;
    if (HasTreeFlag(wxTR_HIDE_ROOT))
        return m_root->GetChildren().empty() ? nullptr : m_root->GetChildren().front();
    return m_root;
}

wxTreeItemId wxTreeListMainWindow::GetTopItem() const
{
    return wxTreeItemId(TopItem());
}

// Gives the row that follows in display order. Children come first if the item is open, and a
// hidden root always counts as open. Otherwise the walk climbs from the item itself to the first
// ancestor that has a next sibling. Example: C is the last child of B, B is the last child of A,
// and A has a sibling D; then the result is D. It is null after the last row.
wxTreeListItem* wxTreeListMainWindow::NextShown(wxTreeListItem* item) const
{
    if (!item)
        return nullptr;
    const bool open = item->IsExpanded() || (item == m_root && HasTreeFlag(wxTR_HIDE_ROOT));
    if (open && !item->GetChildren().empty())
        return item->GetChildren().front();
    for (wxTreeListItem* i = item; i; i = i->GetParent())
        if (wxTreeListItem* next = i->GetNextSibling())
            return next;
    return nullptr;
}

wxTreeItemId wxTreeListMainWindow::GetNextShown(const wxTreeItemId& item) const
{
    return wxTreeItemId(NextShown(itemOf(item)));
}

// Both rows are repainted, so the focus mark leaves the old row and appears on the new one.
void wxTreeListMainWindow::SetCurrentItem(const wxTreeItemId& id)
{
    wxTreeListItem* old = m_current;
    m_current = itemOf(id);
    RefreshLine(old);
    RefreshLine(m_current);
}

// ---------------------------------------------------------------------------------------
// selection

void wxTreeListMainWindow::UnselectAllChildren(wxTreeListItem* item)
{
    // Only rows whose state actually changes are repainted, so clearing a large tree with few
    // selected rows stays cheap.
    ForEachInSubtree(item, [this](wxTreeListItem* i) {
        if (i->IsSelected()) {
            i->SetSelected(false);
            RefreshLine(i);
        }
        return true;
    });
}

void wxTreeListMainWindow::UnselectAll()
{
    UnselectAllChildren(m_root);
    // Forgets the remembered single selection as well, so single-selection mode does not later try
    // to unselect a stale item.
    m_singleSelection = nullptr;
}

// Whichever of the two items is higher on screen starts the walk, and it goes down through shown
// rows to the other. Example: a at y=60 and b at y=20 give first=b, last=a. The y values must be
// current, and SelectItem recalculates positions before calling this. If last is not a shown row,
// the walk runs to the end of the list.
void wxTreeListMainWindow::SelectItemRange(wxTreeListItem* a, wxTreeListItem* b)
{
    wxTreeListItem* first = a->GetY() <= b->GetY() ? a : b;
    wxTreeListItem* last = first == a ? b : a;
    for (wxTreeListItem* i = first; i; i = NextShown(i)) {
        if (!i->IsSelected()) {
            i->SetSelected(true);
            RefreshLine(i);
        }
        if (i == last)
            break;
    }
}

void wxTreeListMainWindow::SelectItem(const wxTreeItemId& id, const wxTreeItemId& lastId, bool unselectOthers)
{
    wxTreeListItem* item = itemOf(id);
    if (!item)
        return;
    // In single mode unselectOthers is forced and the anchor dropped, so at most one item is ever
    // selected.
    const bool multiple = HasTreeFlag(wxTR_MULTIPLE);
    wxTreeListItem* last = itemOf(lastId);
    if (!multiple) {
        unselectOthers = true;
        // A shift-click still names an anchor; a range would leave two items selected in a
        // control that holds one.
        last = nullptr;
    }
    // Listeners can veto with the changing event. Returning here leaves the selection exactly as
    // it was.
    if (!SendTreeEvent(wxEVT_COMMAND_TREE_SEL_CHANGING, item, m_current))
        return;

    if (unselectOthers) {
        // Single mode only touches the one remembered item instead of walking the whole tree.
        if (!multiple) {
            if (m_singleSelection) {
                m_singleSelection->SetSelected(false);
                RefreshLine(m_singleSelection);
            }
        } else {
            UnselectAllChildren(m_root);
        }
    }

    // Any range replaces the selection: the tree is cleared here even when unselectOthers is
    // false. Without that, Shift ranges would pile up.
    if (last && last != item) {
        if (!unselectOthers)
            UnselectAllChildren(m_root);
        // Range ordering compares row y values, so stale positions would pick the wrong end.
        if (m_dirty)
            CalculatePositions();
        SelectItemRange(item, last);
    } else {
        // Selection toggles here, so selecting an already selected item in single mode unselects
        // it and leaves m_singleSelection null. When others are kept (a Ctrl-style toggle),
        // m_singleSelection is not updated.
        item->SetSelected(!item->IsSelected());
        RefreshLine(item);
        if (unselectOthers)
            m_singleSelection = item->IsSelected() ? item : nullptr;
    }
    SendTreeEvent(wxEVT_COMMAND_TREE_SEL_CHANGED, item, m_current);
}

bool wxTreeListMainWindow::IsSelected(const wxTreeItemId& id) const
{
    const wxTreeListItem* item = itemOf(id);
    return item && item->IsSelected();
}

void wxTreeListMainWindow::FillArray(wxTreeListItem* item, wxArrayTreeItemIds& out) const
{
    // Collects selected items in pre-order, starting at the root. A selected hidden root would be
    // included too.
    ForEachInSubtree(item, [&out](wxTreeListItem* i) {
        if (i->IsSelected())
            out.Add(wxTreeItemId(i));
        return true;
    });
}

size_t wxTreeListMainWindow::GetSelections(wxArrayTreeItemIds& out) const
{
    // Clears first, so the count returned covers only the current selection.
    out.Empty();
    FillArray(m_root, out);
    return out.GetCount();
}

// ---------------------------------------------------------------------------------------
// find

wxTreeItemId wxTreeListMainWindow::FindItem(const wxTreeItemId& fromId, const wxString& prefix)
{
    // Searches cyclically: from the row after `from` to the end, then from the top back to `from`,
    // which is tested last. The test is a case-insensitive prefix match on the main column's text,
    // and the hidden root is skipped. Example: rows Apple, Banana, Cherry, from=Banana, prefix
    // "a": Cherry fails, the search wraps, and Apple matches.
    wxTreeListItem* from = itemOf(fromId);
    // An empty prefix matches nothing rather than everything.
    if (!m_root || prefix.empty())
        return wxTreeItemId();
    const wxString wanted = prefix.Lower();
    auto matches = [&](wxTreeListItem* i) {
        if (i == m_root && HasTreeFlag(wxTR_HIDE_ROOT))
            return false;
        return GetItemText(wxTreeItemId(i), m_mainColumn).Lower().StartsWith(wanted);
    };
    wxTreeListItem* i = from ? NextShown(from) : TopItem();
    bool wrapped = false;
    for (;;) {
        if (!i) {
            // The second time the end is reached, every row has been tried. This also ends the
            // search when `from` is not among the shown rows and so never comes round again.
            if (wrapped)
                return wxTreeItemId();
            wrapped = true;
            i = TopItem();
            if (!i)
                return wxTreeItemId();
        }
        // Coming back to the start means no other row matched, so only the start row itself can
        // still be returned.
        if (from && i == from)
            return matches(i) ? wxTreeItemId(i) : wxTreeItemId();
        if (matches(i))
            return wxTreeItemId(i);
        i = NextShown(i);
    }
}

void wxTreeListMainWindow::StartFind(wxChar ch)
{
    // Keys typed within 500 ms of each other build one search string, because each key restarts
    // the timer. Example: "a" then "b" 300 ms later search for "ab"; a key after a longer pause
    // starts a new string.
    if (!m_findTimer.IsRunning())
        m_findText.clear();
    m_findText += ch;
    m_findTimer.StartOnce(500);
}

// ---------------------------------------------------------------------------------------
// keyboard

void wxTreeListMainWindow::OnChar(wxKeyEvent& event)
{
    // The key is first offered to listeners as a key-down tree event, and a handled event stops
    // all built-in navigation.
    wxTreeEvent keyEvent = MakeTreeEvent(wxEVT_COMMAND_TREE_KEY_DOWN, nullptr);
    keyEvent.SetKeyEvent(event);
    bool processed = false;
    DispatchTreeEvent(keyEvent, &processed);
    if (processed)
        return;
    if (!m_root)
        return;

    bool justChosen = false;
    // With no current row, the top row becomes current. justChosen makes Down land on that row
    // instead of skipping past it.
    if (!m_current) {
        m_current = TopItem();
        if (!m_current)
            return;
        justChosen = true;
    }
    const bool multiple = HasTreeFlag(wxTR_MULTIPLE);
    // The Shift anchor is taken at the first Shift key and kept while Shift stays down. It is
    // dropped without Shift or in single mode.
    if (!multiple || !event.ShiftDown())
        m_shiftItem = nullptr;
    else if (!m_shiftItem)
        m_shiftItem = m_current;

    wxTreeListItem* current = m_current;
    wxTreeListItem* next = nullptr;
    const bool hiddenRoot = HasTreeFlag(wxTR_HIDE_ROOT);
    auto prevSibling = [this](wxTreeListItem* i) { return itemOf(GetPrevSibling(wxTreeItemId(i))); };
    auto nextSibling = [this](wxTreeListItem* i) { return itemOf(GetNextSibling(wxTreeItemId(i))); };
    const int key = event.GetKeyCode();
    switch (key) {
    case WXK_BACK: {
        next = current->GetParent();
        // The parent of a top-level row is the hidden root, which cannot take focus, so Backspace
        // falls back to the previous sibling. That may be null, and then nothing moves.
        if (next == m_root && hiddenRoot)
            next = prevSibling(current);
        break;
    }
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
        wxTreeEvent activated = MakeTreeEvent(wxEVT_COMMAND_TREE_ITEM_ACTIVATED, current);
        DispatchTreeEvent(activated);
        return;
    }
    case WXK_SPACE:
        // Toggles the current row and keeps other selections; in single mode SelectItem still
        // forces the others off.
        SelectItem(wxTreeItemId(current), wxTreeItemId(), false);
        return;
    case '*':
    case WXK_NUMPAD_MULTIPLY:
        if (current->HasPlus() && !current->IsExpanded())
            ExpandAll(wxTreeItemId(current));
        else if (current->HasPlus())
            Collapse(wxTreeItemId(current));
        return;
    case '+':
    case WXK_ADD:
    case WXK_NUMPAD_ADD:
        if (current->HasPlus() && !current->IsExpanded())
            Expand(wxTreeItemId(current));
        return;
    case '-':
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT:
        if (current->HasPlus() && current->IsExpanded())
            Collapse(wxTreeItemId(current));
        return;
    case WXK_END:
    case WXK_NUMPAD_END:
        // Jumps to the root's last child, not to the deepest shown row beneath it.
        if (!m_root->GetChildren().empty())
            next = m_root->GetChildren().back();
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        next = TopItem();
        break;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (current->IsExpanded() && current->HasPlus()) {
            Collapse(wxTreeItemId(current));
            return;
        }
        next = current->GetParent();
        if (next == m_root && hiddenRoot)
            next = prevSibling(current);
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP: {
        next = prevSibling(current);
        if (next) {
            // Moving up lands on the last shown descendant of the previous sibling. An expanded
            // item with a button but no children stops the key.
            while (next->IsExpanded() && next->HasPlus()) {
                if (next->GetChildren().empty())
                    return;
                next = next->GetChildren().back();
            }
        } else {
            next = current->GetParent();
            // Above the first top-level row there is nothing when the root is hidden.
            if (next == m_root && hiddenRoot)
                next = nullptr;
        }
        break;
    }
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        if (current->HasPlus() && !current->IsExpanded()) {
            Expand(wxTreeItemId(current));
            return;
        }
        // The first Right expands; a second Right on an already expanded item enters its first
        // child.
        if (current->HasPlus() && !current->GetChildren().empty())
            next = current->GetChildren().front();
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        if (justChosen) {
            next = current;
        } else if (current->IsExpanded() && current->HasPlus() && !current->GetChildren().empty()) {
            next = current->GetChildren().front();
        } else {
            // Same climb as NextShown: the next sibling of the nearest ancestor that has one.
            for (wxTreeListItem* i = current; i && !next; i = i->GetParent())
                next = nextSibling(i);
        }
        break;
    default:
        // Control characters and special keys (codes at or above WXK_START) do nothing here.
        // Printable keys feed the incremental search.
        if (key < 32 || key >= WXK_START)
            break;
        StartFind(event.GetUnicodeKey() != WXK_NONE ? event.GetUnicodeKey() : static_cast<wxChar>(key));
        next = itemOf(FindItem(wxTreeItemId(current), m_findText));
        // With no match, the search text is shortened from the end until a match is found or one
        // character is left. Example: "abc" fails, so "ab" is tried, then "a".
        while (!next && m_findText.length() >= 2) {
            m_findText.RemoveLast();
            next = itemOf(FindItem(wxTreeItemId(current), m_findText));
        }
        event.Skip();
        break;
    }

    if (!next)
        return;
    // Ctrl moves focus without changing the selection. Shift in multiple mode hands the anchor to
    // SelectItem for a range.
    if (!event.ControlDown())
        SelectItem(wxTreeItemId(next), wxTreeItemId(m_shiftItem), !(event.ShiftDown() && multiple));
    EnsureVisible(wxTreeItemId(next));
    wxTreeListItem* old = m_current;
    m_current = next;
    // The old row is repainted so its focus mark disappears.
    RefreshLine(old);
}

// ---------------------------------------------------------------------------------------
// hit test

wxTreeListItem* wxTreeListMainWindow::HitTestItem(wxTreeListItem* item, const wxPoint& point, int& flags,
                                                  int& column, int level)
{
    // Walks the shown rows in display order; rows lie in increasing y, so a branch that
    // starts below the point ends the walk.
    std::vector<wxTreeListItem*> stack{item};
    // Children are pushed in reverse so that the first child is popped first, which keeps the walk
    // in pre-order, that is, display order.
    while (!stack.empty()) {
        wxTreeListItem* i = stack.back();
        stack.pop_back();
        const bool hiddenRoot = i == m_root && HasTreeFlag(wxTR_HIDE_ROOT);
        if (!hiddenRoot) {
            const int y = i->GetY();
            const int h = GetRowHeight(i);
            // The row's lower edge is inclusive, so a point on the boundary belongs to the upper
            // row, which is visited first.
            if (point.y > y + h) {
                // below this row: the point may be in its subtree or after it
            } else if (point.y >= y) {
                EnsureWidth(i);
                // Splits the row into upper and lower halves. Example: y=40 and h=20 give yMid=50,
                // so point.y=45 is in the upper part.
                const int yMid = y + h / 2;
                flags |= point.y < yMid ? wxTREE_HITTEST_ONITEMUPPERPART : wxTREE_HITTEST_ONITEMLOWERPART;
                const int x = point.x;
                // When column 0 is the main column and holds a check cell, the label area is
                // extended to the left so that clicking the box counts as a label hit.
                const int labelStart =
                    (m_mainColumn == 0 && i->GetCellKind(0) == wxTL_CELL_CHECK) ? i->GetTextX() - m_indent - 18
                                                                                 : i->GetTextX();
                int mainRight = 0;
                // Sums the widths of columns 0 up to the main column, giving the right edge of the
                // main column.
                for (int c = 0; c <= m_mainColumn && m_header && c < m_header->GetColumnCount(); ++c)
                    mainRight += m_header->GetColumnWidth(c);
                // The expander button is a box centred horizontally on the item's x and vertically
                // on the row middle, using the half sizes.
                if (i->HasPlus() && HasButtons() && x >= i->GetX() - m_btnWidth2 &&
                    x <= i->GetX() - m_btnWidth2 + m_btnWidth && point.y >= yMid - m_btnHeight2 &&
                    point.y <= yMid - m_btnHeight2 + m_btnHeight) {
                    flags |= wxTREE_HITTEST_ONITEMBUTTON;
                    column = m_mainColumn;
                } else if (m_imgWidth > 0 && x >= i->GetTextX() - m_imgWidth - 2 && x <= i->GetTextX() - 2 &&
                           point.y >= yMid - m_imgHeight2 && point.y <= yMid - m_imgHeight2 + m_imgHeight) {
                    flags |= wxTREE_HITTEST_ONITEMICON;
                    column = m_mainColumn;
                } else if (x >= labelStart && x <= i->GetTextX() + i->GetWidth()) {
                    flags |= wxTREE_HITTEST_ONITEMLABEL;
                    column = m_mainColumn;
                } else if (x < i->GetX()) {
                    flags |= wxTREE_HITTEST_ONITEMINDENT;
                    column = -1;
                } else if (x <= mainRight) {
                    flags |= wxTREE_HITTEST_ONITEMRIGHT;
                    column = -1;
                } else if (m_header) {
                    int cx = 0;
                    // Shown columns other than the main one are scanned left to right until one
                    // contains x.
                    for (int c = 0; c < m_header->GetColumnCount(); ++c) {
                        if (!m_header->IsColumnShown(c))
                            continue;
                        const int cw = m_header->GetColumnWidth(c);
                        if (c != m_mainColumn && x >= cx && x < cx + cw) {
                            flags |= wxTREE_HITTEST_ONITEMCOLUMN;
                            column = c;
                            break;
                        }
                        cx += cw;
                    }
                }
                return i;
            } else {
                // This row starts below the point, and every later row is lower still, so nothing
                // can match.
                return nullptr;
            }
        }
        // Only open branches are descended into; collapsed children have no rows.
        if (i->IsExpanded() || hiddenRoot) {
            const auto& children = i->GetChildren();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(*it);
        }
    }
    return nullptr;
}

wxTreeItemId wxTreeListMainWindow::HitTest(const wxPoint& point, int& flags, int& column)
{
    // Outputs are reset first, so a miss always reports flags 0 and column -1.
    flags = 0;
    column = -1;
    if (!m_root || !m_header)
        return wxTreeItemId();
    // Hit testing reads row y values, so stale positions must be recalculated first.
    if (m_dirty)
        CalculatePositions();
    // Points right of all header columns hit no item.
    if (point.x > m_header->GetWidth())
        return wxTreeItemId();
    return wxTreeItemId(HitTestItem(m_root, point, flags, column, 0));
}

// ---------------------------------------------------------------------------------------
// mouse

void wxTreeListMainWindow::DoSelect(wxTreeListItem* item, bool shift, bool ctrl)
{
    const bool multiple = HasTreeFlag(wxTR_MULTIPLE);
    // Shift or Ctrl in multiple mode keeps the other selections. Focus then moves to the clicked
    // item and both rows are repainted.
    SelectItem(wxTreeItemId(item), wxTreeItemId(m_shiftItem), !((shift || ctrl) && multiple));
    EnsureVisible(wxTreeItemId(item));
    wxTreeListItem* old = m_current;
    m_current = item;
    RefreshLine(old);
    RefreshLine(item);
}

void wxTreeListMainWindow::OnMouse(wxMouseEvent& event)
{
    if (!m_root) {
        event.Skip();
        return;
    }
    const wxEventType type = event.GetEventType();
    // Wheel events are skipped so the default scrolling can handle them.
    if (type == wxEVT_MOUSEWHEEL) {
        event.Skip();
        return;
    }
    const bool interesting = event.LeftDown() || event.LeftUp() || event.RightDown() || event.RightUp() ||
                             event.LeftDClick() || event.Dragging();
    if (!interesting) {
        // Motion and other buttons go to the owner's handler untouched.
        m_owner->GetEventHandler()->ProcessEvent(event);
        return;
    }
    if (event.LeftDown() || event.RightDown())
        SetFocus();

    wxPoint pt;
    // Row positions are in unscrolled coordinates, so the event point is converted before hit
    // testing.
    CalcUnscrolledPosition(event.GetX(), event.GetY(), &pt.x, &pt.y);
    int flags = 0;
    int column = -1;
    wxTreeListItem* item = itemOf(HitTest(pt, flags, column));
    m_currentColumn = column;

    if (event.Dragging()) {
        // A drag starts only after at least three drag events over an item and 250 ms since the
        // first one. Example: events at 0, 100 and 300 ms begin the drag on the third.
        if (m_dragging || !item)
            return;
        if (m_dragCount == 0)
            m_dragTimer.StartOnce(250);
        ++m_dragCount;
        if (m_dragCount < 3 || m_dragTimer.IsRunning())
            return;
        m_dragCount = 0;
        m_dragging = true;
        // Capturing keeps the release coming here even when the pointer leaves the window.
        if (!HasCapture())
            CaptureMouse();
        RefreshSelected();
        // The drag carries the item the button went down on; by now the pointer may have
        // moved over another row.
        wxTreeListItem* dragged = m_pressedItem ? m_pressedItem : item;
        wxTreeEvent begin = MakeTreeEvent(
            event.LeftIsDown() ? wxEVT_COMMAND_TREE_BEGIN_DRAG : wxEVT_COMMAND_TREE_BEGIN_RDRAG, dragged);
        begin.SetPoint(event.GetPosition());
        DispatchTreeEvent(begin);
        return;
    }
    // Any event other than motion with a button held ends a running drag, including the button
    // release.
    if (m_dragging) {
        m_dragCount = 0;
        m_dragging = false;
        if (HasCapture())
            ReleaseMouse();
        RefreshSelected();
        wxTreeEvent end = MakeTreeEvent(wxEVT_COMMAND_TREE_END_DRAG, item);
        end.SetPoint(event.GetPosition());
        DispatchTreeEvent(end);
        // The handler may have deleted the item under the pointer.
        item = itemOf(HitTest(pt, flags, column));
    } else {
        m_dragCount = 0;
    }
    // The row a button goes down on is remembered as the one a later drag carries.
    if (event.LeftDown() || event.RightDown())
        m_pressedItem = item;

    if (!item) {
        m_owner->GetEventHandler()->ProcessEvent(event);
        return;
    }
    // Mouse clicks take the Shift anchor regardless of mode; SelectItem itself drops it in single
    // mode.
    if (!event.ShiftDown())
        m_shiftItem = nullptr;
    else if (!m_shiftItem)
        m_shiftItem = m_current;

    if (event.RightUp()) {
        // Focus is taken on right release too. The event carries the clicked column in its
        // integer.
        SetFocus();
        wxTreeEvent click = MakeTreeEvent(wxEVT_COMMAND_TREE_ITEM_RIGHT_CLICK, item);
        click.SetPoint(event.GetPosition());
        click.SetInt(m_currentColumn);
        DispatchTreeEvent(click);
        return;
    }

    if (event.LeftUp()) {
        // m_lastOnSame is true when the press landed on the row that was already current.
        // Releasing on that row then toggles a check cell or starts the rename timer in an
        // editable column. Parent rows are skipped under wxTL_PARENT_ROWS.
        if (m_lastOnSame) {
            if (item == m_current && m_currentColumn != -1) {
                const wxTreeListColumnInfo& info = m_header->GetColumn(m_currentColumn);
                const bool check = item->GetCellKind(m_currentColumn) == wxTL_CELL_CHECK;
                if (info.IsEditable() && (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMCOLUMN))) {
                    if (!(HasTreeFlag(wxTL_PARENT_ROWS) && item->HasChildren())) {
                        if (check) {
                            item->SetChecked(m_currentColumn, !item->IsChecked(m_currentColumn),
                                             m_header->GetColumnCount());
                            RefreshLine(item);
                        } else {
                            m_renameTimer.StartOnce(250);
                        }
                    }
                } else if (check) {
                    item->SetChecked(m_currentColumn, !item->IsChecked(m_currentColumn), m_header->GetColumnCount());
                    RefreshLine(item);
                }
            }
            m_lastOnSame = false;
        }
        // The press on the button or icon already toggled the branch, so the release does nothing
        // more.
        if ((flags & (wxTREE_HITTEST_ONITEMBUTTON | wxTREE_HITTEST_ONITEMICON)) && item->HasPlus() && HasButtons())
            return;
        // The press already selected this item. Because SelectItem toggles, selecting again on
        // release would unselect it.
        if (m_leftDownSelection) {
            m_leftDownSelection = false;
            return;
        }
        // Reached when pressing on an item that was already selected. Example: with three rows
        // selected, clicking one without modifiers leaves only that row selected once the button
        // comes up.
        DoSelect(item, event.ShiftDown(), event.ControlDown());
        return;
    }

    if (event.LeftDown() || event.RightDown() || event.LeftDClick()) {
        if (event.LeftDown() || event.RightDown())
            m_lastOnSame = item == m_current;
        // A press on the button or icon of an item with children toggles expansion without
        // touching the selection.
        if ((flags & (wxTREE_HITTEST_ONITEMBUTTON | wxTREE_HITTEST_ONITEMICON)) && item->HasPlus()) {
            if (event.LeftDown())
                Toggle(wxTreeItemId(item));
            return;
        }
        // Unselected items are selected on press, so a drag carries a selected row; the flag makes
        // the release skip reselecting.
        if (!item->IsSelected()) {
            DoSelect(item, event.ShiftDown(), event.ControlDown());
            m_leftDownSelection = true;
        }
        if (event.LeftDClick()) {
            // A double click cancels the rename timer started by the first click's release.
            m_renameTimer.Stop();
            m_lastOnSame = false;
            wxTreeEvent activated = MakeTreeEvent(wxEVT_COMMAND_TREE_ITEM_ACTIVATED, item);
            activated.SetPoint(event.GetPosition());
            activated.SetInt(m_currentColumn);
            bool processed = false;
            DispatchTreeEvent(activated, &processed);
            // Activation that no listener handled falls back to expanding or collapsing the item.
            if (!processed && item->HasPlus())
                Toggle(wxTreeItemId(item));
        }
        return;
    }
    event.Skip();
}

void wxTreeListMainWindow::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse in the middle of a drag: the drag ends where it is,
    // over no item, so that every begin-drag still has its end.
    if (!m_dragging)
        return;
    m_dragCount = 0;
    m_dragging = false;
    RefreshSelected();
    wxTreeEvent end = MakeTreeEvent(wxEVT_COMMAND_TREE_END_DRAG, nullptr);
    DispatchTreeEvent(end);
}

// ---------------------------------------------------------------------------------------
// focus

void wxTreeListMainWindow::OnSetFocus(wxFocusEvent& event)
{
    m_hasFocus = true;
    // Selected rows are drawn differently with and without focus, so they are repainted. Skip lets
    // default focus handling continue.
    RefreshSelected();
    event.Skip();
}

void wxTreeListMainWindow::OnKillFocus(wxFocusEvent& event)
{
    m_hasFocus = false;
    RefreshSelected();
    event.Skip();
}

} // namespace wx
