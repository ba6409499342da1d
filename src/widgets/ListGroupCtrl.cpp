/*
 * Extends the list control with named groups of rows, held in m_groups by id and laid out in id
 * order. Each row carries a ListGroupItemData record in the list's item pointer data, marking it
 * as header or item and holding six user slots. Each ListGroup stores the row of its first item
 * and its item count, which row inserts and deletes keep current through shiftAfter. A non-default
 * group gains a blank spacer row and a bold name row with its first item and loses them with its
 * last. Keys, clicks and selection events are filtered so header rows never become selected or
 * focused.
 */
#include "widgets/ListGroupCtrl.h"

#include "widgets/ListRowWindow.h"
#include "widgets/Resources.h"

#include <wx/image.h>
#include <wx/log.h>

#include <rlog/rlog.h>

#include <algorithm>
#include <vector>

namespace wx {

namespace {

rlog::RLogChannel* channel()
{
    static rlog::RLogChannel* c = RLOG_CHANNEL("debug/widgets/listgroup");
    return c;
}

struct SortContext {
    ListGroupSortFunc compare;
    wxUIntPtr userData;
    int slot;
    const std::map<int, ListGroup*>* groups;
};

// Rows stay in their groups and header rows ahead of their group's items; only items
// of one group are ordered by the owner's function. Calling rows of different groups
// "equal" instead would not be a consistent order, and a sort could then mix groups.
int wxCALLBACK sortRows(wxIntPtr a, wxIntPtr b, wxIntPtr context)
{
    auto* ra = reinterpret_cast<ListGroupItemData*>(a);
    auto* rb = reinterpret_cast<ListGroupItemData*>(b);
    auto* ctx = reinterpret_cast<SortContext*>(context);
    if (!ra || !rb)
        return 0;
    // Groups are ordered by their first item row, which matches their order in the list. A row
    // whose group is no longer registered sorts as if its group began at row 0.
    if (ra->group != rb->group) {
        auto ga = ctx->groups->find(ra->group);
        auto gb = ctx->groups->find(rb->group);
        int fa = ga == ctx->groups->end() ? 0 : ga->second->first;
        int fb = gb == ctx->groups->end() ? 0 : gb->second->first;
        return fa < fb ? -1 : fa > fb ? 1 : 0;
    }
    const bool ha = ra->flags & ListGroupItemData::Header;
    const bool hb = rb->flags & ListGroupItemData::Header;
    // Between two header rows, the spacer (reserved 0) sorts before the name (reserved 1).
    if (ha || hb) {
        if (ha && hb)
            return ra->reserved < rb->reserved ? -1 : ra->reserved > rb->reserved ? 1 : 0;
        return ha ? -1 : 1;
    }
    return ctx->compare(ra->slots[ctx->slot], rb->slots[ctx->slot], ctx->userData);
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < 6;
}

} // namespace

wxListGroupCtrl::wxListGroupCtrl() = default;

wxListGroupCtrl::wxListGroupCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxValidator& validator, const wxString& name)
{
    Create(parent, id, pos, size, style, validator, name);
}

wxListGroupCtrl::~wxListGroupCtrl()
{
    // Row records are freed before the groups, since the list never frees pointers stored in its
    // item data.
    FreeItemData();
    for (auto& g : m_groups)
        delete g.second;
}

bool wxListGroupCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxValidator& validator, const wxString& name)
{
    if (!wxListCtrl::Create(parent, id, pos, size, style, validator, name))
        return false;
    init();
    return true;
}

void wxListGroupCtrl::init()
{
    // The default group exists from creation, so InsertItem always has a group to fall back to. It
    // never gets header rows.
    InsertGroup(wxString(), DefaultGroup);
    // Keys and clicks arrive at the list's inner window; handled there first, so that
    // the list's own navigation never lands on a header row.
    wxWindow* main = listRowWindow(this);
    main->Bind(wxEVT_KEY_DOWN, &wxListGroupCtrl::onMainKeyDown, this);
    main->Bind(wxEVT_LEFT_DOWN, &wxListGroupCtrl::onMainLeftDown, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &wxListGroupCtrl::onItemSelected, this);
}

bool wxListGroupCtrl::AddGroup(const wxString& name, int id)
{
    InsertGroup(name, id);
    return true;
}

ListGroup* wxListGroupCtrl::InsertGroup(const wxString& name, int id)
{
    // operator[] adds a null entry for a new id, which is filled here. An existing group keeps its
    // object and takes the new name. Its first row follows the previous group by id, so a previous
    // first of 3 with 4 items gives 7.
    ListGroup*& group = m_groups[id];
    if (!group)
        group = new ListGroup;
    group->name = name;
    group->id = id;
    auto it = m_groups.find(id);
    if (it != m_groups.begin()) {
        const ListGroup* prev = std::prev(it)->second;
        group->first = prev->first + prev->count;
    }
    return group;
}

const ListGroup* wxListGroupCtrl::GetGroup(int id) const
{
    auto it = m_groups.find(id);
    return it == m_groups.end() ? nullptr : it->second;
}

ListGroupItemData* wxListGroupCtrl::record(long row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<ListGroupItemData*>(wxListCtrl::GetItemData(row));
}

void wxListGroupCtrl::shiftAfter(int groupId, int delta)
{
    // This moves the first row of every group with a larger id, and of any other group starting
    // after the reference group. For example, an item added to group 2 moves groups 3 and 4
    // forward by delta, while group 2 itself stays put.
    auto ref = m_groups.find(groupId);
    for (auto& entry : m_groups) {
        ListGroup* g = entry.second;
        if (g->id > groupId)
            g->first += delta;
        else if (ref != m_groups.end() && g != ref->second && g->first > ref->second->first)
            g->first += delta;
    }
}

void wxListGroupCtrl::showHeader(ListGroup* group)
{
    // Both header rows go in at the group's current first row, spacer first, which pushes the
    // group's items down by two.
    const long r = group->first;
    wxListCtrl::InsertItem(r, wxString(), -1);
    wxListCtrl::InsertItem(r + 1, group->name, -1);
    wxFont bold = GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    SetItemFont(r + 1, bold);
    for (long row : {r, r + 1}) {
        auto* data = new ListGroupItemData;
        data->group = group->id;
        data->flags = ListGroupItemData::Header;
        data->reserved = wxUIntPtr(row - r); // 0 spacer, 1 name: their order when sorting
        SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(data));
    }
    // Other groups are shifted while first still holds the old row, because shiftAfter compares
    // against it. Only then does first move past the two header rows.
    shiftAfter(group->id, 2);
    group->flags |= 1;
    group->first = r + 2;
}

void wxListGroupCtrl::hideHeader(ListGroup* group)
{
    // The name row (first - 1) is removed before the spacer (first - 2), so the spacer's index is
    // still right when its turn comes.
    for (long row : {long(group->first) - 1, long(group->first) - 2}) {
        delete record(row);
        wxListCtrl::DeleteItem(row);
    }
    // Passing id - 1 makes the group itself count as later, so its own first row moves back by two
    // along with the groups after it.
    shiftAfter(group->id - 1, -2);
    group->flags = 0;
}

long wxListGroupCtrl::InsertItem(int groupId, long position, const wxString& label, int image,
                                 ListGroupCompareFunc compare, wxUIntPtr key, wxUIntPtr userData, int slot)
{
    auto it = m_groups.find(groupId);
    if (it == m_groups.end())
        it = m_groups.find(DefaultGroup);
    ListGroup* group = it->second;
    // Bit 1 of a group's flags marks its header as shown, and a non-default group's first item
    // brings the header in.
    if (group->id != DefaultGroup && !(group->flags & 1))
        showHeader(group);
    if (!validSlot(slot))
        slot = 0;

    const long first = group->first;
    const long end = std::min<long>(first + group->count, GetItemCount());
    long at;
    if (compare) {
        if (group->count == 0) {
            at = first;
        } else {
            // This is a binary search over the group's rows on the chosen slot: a greater stored
            // value lowers high, a smaller one raises low, and an equal one inserts before that
            // row. Take stored 10, 20, 30 in rows 4 to 6 with key 25. Mid 5 holds 20, so low
            // becomes 5; mid 6 holds 30, so high becomes 6. Mid 5 then equals low, so the row goes
            // in at 6.
            long low = first, high = end;
            for (;;) {
                long mid = (low + high) / 2;
                ListGroupItemData* r = record(mid);
                int c = compare(r ? r->slots[slot] : 0, key, userData);
                if (c == 0) {
                    at = mid;
                    break;
                }
                if (c > 0) {
                    if (mid == high) {
                        at = mid;
                        break;
                    }
                    high = mid;
                } else {
                    if (mid == low) {
                        at = mid + 1;
                        break;
                    }
                    low = mid;
                }
            }
        }
    } else if (position >= 0 && position <= group->count) {
        // A position from 0 to count is an offset into the group, and any other value, such as -1,
        // appends at the group's end.
        at = first + position;
    } else {
        at = end;
    }
    long row = wxListCtrl::InsertItem(at, label, image);
    if (row < 0)
        return row;
    auto* data = new ListGroupItemData;
    data->group = group->id;
    data->flags = ListGroupItemData::Item;
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(data));
    group->count += 1;
    // Every group after this one now starts one row later.
    shiftAfter(group->id, 1);
    return row;
}

bool wxListGroupCtrl::DeleteItem(long row)
{
    ListGroupItemData* data = record(row);
    // Header rows and rows without a record are refused, so only hideHeader and DeleteAllItems
    // remove header rows.
    if (!data || (data->flags & ListGroupItemData::Header))
        return false;
    auto it = m_groups.find(data->group);
    ListGroup* group = it == m_groups.end() ? nullptr : it->second;
    if (group)
        group->count -= 1;
    SetItemState(row, 0, wxLIST_STATE_FOCUSED);
    delete data;
    SetItemPtrData(row, 0);
    bool result = wxListCtrl::DeleteItem(row);
    if (group) {
        shiftAfter(group->id, -1);
        // The last item of a non-default group takes its header rows with it.
        if (group->count == 0 && group->id != DefaultGroup && (group->flags & 1))
            hideHeader(group);
    }
    return result;
}

bool wxListGroupCtrl::DeleteAllItems()
{
    // Records are freed while the rows still exist to read them from. Groups stay registered with
    // zero counts and hidden headers, so later inserts rebuild their rows.
    FreeItemData();
    ResetGroups();
    return wxListCtrl::DeleteAllItems();
}

void wxListGroupCtrl::FreeItemData()
{
    for (long row = 0; row < GetItemCount(); ++row) {
        delete record(row);
        SetItemPtrData(row, 0);
    }
}

void wxListGroupCtrl::ResetGroups()
{
    for (auto& g : m_groups) {
        g.second->count = 0;
        g.second->flags = 0;
        g.second->first = 0;
    }
}

long wxListGroupCtrl::FindItem(long start, const wxString& text, bool partial, int groupId)
{
    if (groupId == -1)
        return wxListCtrl::FindItem(start, text, partial);
    const ListGroup* group = GetGroup(groupId);
    if (!group)
        return -1;
    // The list's search starts after its start row; -1 searches from the top.
    long from = group->first + std::max(start, 0L) - 1;
    // For example, with group first 5 and start 2 the search begins after row 6, at row 7. A hit
    // beyond the group's last item gives -1.
    long hit = wxListCtrl::FindItem(from, text, partial);
    if (hit < 0 || hit >= group->first + group->count)
        return -1;
    return hit;
}

long wxListGroupCtrl::FindItemByData(long start, wxUIntPtr value, int slot) const
{
    if (!validSlot(slot))
        return -1;
    // The scan covers every row from start, header rows included, and returns the first whose slot
    // holds the value.
    for (long row = std::max(start, 0L); row < GetItemCount(); ++row) {
        ListGroupItemData* data = record(row);
        if (data && data->slots[slot] == value)
            return row;
    }
    return -1;
}

wxUIntPtr wxListGroupCtrl::GetItemData(long row, int slot) const
{
    ListGroupItemData* data = record(row);
    return data && validSlot(slot) ? data->slots[slot] : 0;
}

bool wxListGroupCtrl::SetItemData(long row, wxUIntPtr value, int slot)
{
    ListGroupItemData* data = record(row);
    if (!data || !validSlot(slot))
        return false;
    data->slots[slot] = value;
    return true;
}

void wxListGroupCtrl::SetItemDrawCallback(long row, ListGroupDrawFunc callback)
{
    if (ListGroupItemData* data = record(row))
        data->slots[5] = reinterpret_cast<wxUIntPtr>(callback);
}

long wxListGroupCtrl::CountItems(bool all) const
{
    // With all set, every row counts, header rows included. Otherwise only group items count,
    // taken from the groups' counts.
    if (all)
        return GetItemCount();
    long n = 0;
    for (auto& g : m_groups)
        n += g.second->count;
    return n;
}

int wxListGroupCtrl::GetSelections(wxArrayInt& rows) const
{
    rows.clear();
    for (long row = 0; row < GetItemCount(); ++row)
        if (GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)
            rows.Add(int(row));
    return int(rows.size());
}

bool wxListGroupCtrl::IsSelected(long row) const
{
    return row >= 0 && row < GetItemCount() && (GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED);
}

bool wxListGroupCtrl::IsItemRow(long row) const
{
    ListGroupItemData* data = record(row);
    return data && (data->flags & ListGroupItemData::Item);
}

bool wxListGroupCtrl::IsChecked(long row) const
{
    ListGroupItemData* data = record(row);
    return data && (data->flags & ListGroupItemData::Checked);
}

void wxListGroupCtrl::setCheckedBit(long row, bool checked)
{
    if (ListGroupItemData* data = record(row)) {
        if (checked)
            data->flags |= ListGroupItemData::Checked;
        else
            data->flags &= ~ListGroupItemData::Checked;
    }
}

void wxListGroupCtrl::SelectAll()
{
    for (long row = 0; row < GetItemCount(); ++row)
        if (IsItemRow(row))
            SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

bool wxListGroupCtrl::SortItems(ListGroupSortFunc compare, wxUIntPtr userData, int slot)
{
    if (!compare || !validSlot(slot))
        return false;
    SortContext ctx{compare, userData, slot, &m_groups};
    // The context lives on this stack frame, which holds because the list's sort finishes before
    // returning. Freeze holds back redrawing until the rows are in their final order.
    Freeze();
    bool result = wxListCtrl::SortItems(sortRows, reinterpret_cast<wxIntPtr>(&ctx));
    Thaw();
    return result;
}

long wxListGroupCtrl::searchItemRow(long start, bool down) const
{
    const long count = GetItemCount();
    if (start < 0 || start >= count)
        return -1;
    if (down) {
        for (long row = start; row < count; ++row)
            if (IsItemRow(row))
                return row;
    } else {
        // Scanning upward stops above row 0, so row 0 is found only by a downward scan.
        for (long row = start; row > 0; --row)
            if (IsItemRow(row))
                return row;
    }
    return -1;
}

bool wxListGroupCtrl::NavigateKey(int keyCode, bool shift, bool control)
{
    const long count = GetItemCount();
    const long last = count - 1;
    long c = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    long d = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // When the first selected row is also the focused one, the anchor d becomes the last selected
    // row instead, so a Shift range runs from that end.
    if (d == c && c >= 0) {
        long lastSelected = d;
        for (long r = GetNextItem(d, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r >= 0;
             r = GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            lastSelected = r;
        d = lastSelected;
    }
    const long page = std::max(1, GetCountPerPage());
    long t;
    switch (keyCode) {
    case WXK_PAGEUP: t = c - page; break;
    case WXK_PAGEDOWN: t = c + page; break;
    case WXK_END: t = last; break;
    case WXK_HOME: t = 0; break;
    case WXK_UP: t = c - 1; break;
    case WXK_DOWN: t = c + 1; break;
    case WXK_F1:
        DebugListGroupData();
        t = std::min(c, last);
        break;
    default: return false;
    }
    long start;
    bool down;
    // An upward target searches up from itself, or down from row 0 when it is at or above the top.
    // A target past the end searches up from the last row, and any other target searches down.
    // With focus on row 5 and header rows at 3 and 4, Up gives t = 4 and the search lands on item
    // row 2. With no focus (c = -1), Down gives t = 0 and searches down from row 0.
    if (t < c) {
        if (t > 0) {
            start = t;
            down = false;
        } else {
            start = 0;
            down = true;
        }
    } else if (t > last) {
        start = last;
        down = false;
    } else {
        start = t;
        down = true;
    }
    if (start >= 0 && start < count)
        EnsureVisible(start);
    long h = searchItemRow(start, down);
    // With no item row in that direction, the key is still consumed and nothing changes.
    if (h < 0)
        return true;
    EnsureVisible(h);
    // With nothing selected a range starts at the row found.
    if (d < 0)
        d = h;
    const long lo = std::min(d, h), hi = std::max(d, h);
    // A plain key selects only the found row. Shift selects exactly the item rows between the
    // anchor and the found row and clears the rest. Control alone leaves the selection as it is
    // and only moves the focus.
    if (!shift && !control) {
        for (long r = 0; r < count; ++r)
            if (r != h && IsSelected(r))
                SetItemState(r, 0, wxLIST_STATE_SELECTED);
        SetItemState(h, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    } else if (shift) {
        for (long r = 0; r < count; ++r) {
            bool inRange = r >= lo && r <= hi && IsItemRow(r);
            if (!inRange && IsSelected(r))
                SetItemState(r, 0, wxLIST_STATE_SELECTED);
            else if (inRange && !IsSelected(r))
                SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
        if (control) {
            // Shift with Control adds the range and deselects nothing; handled above by
            // never clearing rows that were selected before.
        }
    }
    SetItemState(h, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    return true;
}

void wxListGroupCtrl::DebugListGroupData() const
{
    rLog(channel(), "*** DebugListGroupData ***");
    for (auto& entry : m_groups) {
        const ListGroup* g = entry.second;
        rLog(channel(), "group: %s, id: %d, index: %d, count: %d", static_cast<const char*>(g->name.utf8_str()), g->id,
             g->first, g->count);
    }
}

void wxListGroupCtrl::onMainKeyDown(wxKeyEvent& event)
{
    if (!NavigateKey(event.GetKeyCode(), event.ShiftDown(), event.ControlDown()))
        event.Skip();
}

void wxListGroupCtrl::onMainLeftDown(wxMouseEvent& event)
{
    int flags = 0;
    long row = HitTest(event.GetPosition(), flags);
    // A click on a header row changes nothing: it can be neither selected nor focused.
    if (row >= 0 && !IsItemRow(row) && record(row)) {
        // Not skipping the event keeps the list from selecting the header, though the control
        // still takes focus.
        SetFocus();
        return;
    }
    event.Skip();
}

void wxListGroupCtrl::onItemSelected(wxListEvent& event)
{
    long row = event.GetIndex();
    // A header row selected by some other path is deselected and unfocused at once, and the event
    // stops here so the owner never sees it.
    if (record(row) && !IsItemRow(row)) {
        SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        return;
    }
    event.Skip();
}

wxCheckListGroupCtrl::wxCheckListGroupCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                           long style, const wxValidator& validator, const wxString& name)
    : wxListGroupCtrl(parent, id, pos, size, style, validator, name)
{
    // The image list is masked and 16x16: image 0 is the unchecked box and image 1 the checked
    // one, the indexes SetChecked uses.
    m_images = new wxImageList(16, 16, true);
    for (const char* file : {"uncheck.png", "check.png"}) {
        wxImage img;
        wxString path = findResource(wxString::FromUTF8(file));
        // A missing or unreadable image becomes a plain white square so the two indexes still
        // hold.
        if (path.empty() || !img.LoadFile(path, wxBITMAP_TYPE_PNG)) {
            wxLogDebug("check box image %s could not be loaded", file);
            img = wxImage(16, 16);
            img.SetRGB(wxRect(0, 0, 16, 16), 255, 255, 255);
        }
        if (img.GetWidth() != 16 || img.GetHeight() != 16)
            img.Rescale(16, 16);
        m_images->Add(wxBitmap(img));
    }
    SetImageList(m_images, wxIMAGE_LIST_SMALL);
    // Bound after the base: these run first and pass every event on.
    listRowWindow(this)->Bind(wxEVT_KEY_DOWN, &wxCheckListGroupCtrl::onKeyDown, this);
    listRowWindow(this)->Bind(wxEVT_LEFT_DOWN, &wxCheckListGroupCtrl::onLeftDown, this);
}

wxCheckListGroupCtrl::~wxCheckListGroupCtrl()
{
    // The image list was set, not assigned, so this object owns it and must detach it before
    // deleting it.
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    delete m_images;
}

long wxCheckListGroupCtrl::InsertItem(int groupId, long position, const wxString& label, int image, wxUIntPtr key,
                                      wxUIntPtr userData, int slot)
{
    return wxListGroupCtrl::InsertItem(groupId, position, label, image, nullptr, key, userData, slot);
}

void wxCheckListGroupCtrl::SetChecked(long row, bool checked)
{
    // Header rows carry no check box.
    if (!IsItemRow(row))
        return;
    setCheckedBit(row, checked);
    SetItemImage(row, checked ? 1 : 0);
}

void wxCheckListGroupCtrl::ToggleChecked(long row)
{
    if (!IsItemRow(row))
        return;
    SetChecked(row, !IsChecked(row));
    // After the toggle, a check-list event with the control's id goes through its own handler
    // chain, where the owner can catch it.
    wxCommandEvent event(wxEVT_CHECKLISTBOX, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void wxCheckListGroupCtrl::onKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_SPACE) {
        // Space toggles only the first selected row, then continues to the base handlers like any
        // other key.
        long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (row >= 0)
            ToggleChecked(row);
    }
    event.Skip();
}

void wxCheckListGroupCtrl::onLeftDown(wxMouseEvent& event)
{
    int flags = 0;
    long row = HitTest(event.GetPosition(), flags);
    // Only a click on the icon, where the check box is drawn, toggles the row. The click is then
    // passed on for the usual selection handling.
    if (row >= 0 && (flags & wxLIST_HITTEST_ONITEMICON) && IsItemRow(row))
        ToggleChecked(row);
    event.Skip();
}

} // namespace wx
