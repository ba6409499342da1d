/*
 * Gives per-control feedback while a drag hovers a tree, list control, list box, combo control or
 * notebook. Each effect's onDragOver receives the result so far and the drag image. It updates the
 * control's feedback (a drop highlight, an insert marker, a list box selection) and arms a
 * DragTimer whose onTimer does the delayed action: scroll, expand, popup or page switch. onLeave
 * stops the timer and removes feedback, and onDrop forgets the image or clears the marker and
 * returns true. Every visible change to a control happens between hiding and showing the drag
 * image. Drags started from a tree or list go through commonDrag.
 */
#include "widgets/DragEffects.h"

#include "widgets/ListRowWindow.h"

#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/utils.h>

#include <algorithm>

namespace wx {

namespace {

// Image steps: the drag image is hidden while the control changes its look, the control
// is repainted at once, and the image is shown again, so that it is never painted over.
class ImageSteps {
public:
    // Keeps the image only if it exists and is currently shown, so an image that is hidden or
    // already gone is never touched. The object lives to the end of the enclosing block, so the
    // control change happens in between.
    ImageSteps(wxDragImage* image, wxWindow* window)
        : m_image(image && DragAndDrop::isDragImageShown() ? image : nullptr)
        , m_window(window)
    {
        if (m_image)
            m_image->Hide();
    }
    // Update paints the pending invalidated areas right away, before the image is shown again;
    // without it, a later repaint would draw over the image.
    ~ImageSteps()
    {
        if (m_window)
            m_window->Update();
        if (m_image)
            m_image->Show();
    }

private:
    wxDragImage* m_image;
    wxWindow* m_window;
};

// The rows above and below an item as the tree shows them when scrolled far enough.
// The generic tree's GetPrevVisible and GetNextVisible only answer rows inside the view,
// so the row just scrolled out must be found through the tree's structure.
wxTreeItemId lastShownDescendant(wxTreeCtrl* tree, wxTreeItemId item)
{
    // Follows last children down while the item is expanded, e.g. an expanded folder whose last
    // child is collapsed yields that child; a collapsed item yields itself.
    while (tree->IsExpanded(item) && tree->GetChildrenCount(item, false) > 0)
        item = tree->GetLastChild(item);
    return item;
}

// The row above is the deepest shown descendant of the previous sibling, or else the parent.
wxTreeItemId rowAbove(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    wxTreeItemId prev = tree->GetPrevSibling(item);
    if (prev.IsOk())
        return lastShownDescendant(tree, prev);
    wxTreeItemId parent = tree->GetItemParent(item);
    // A hidden root has no row, so the first child of the root has nothing above it.
    if (parent.IsOk() && parent == tree->GetRootItem() && tree->HasFlag(wxTR_HIDE_ROOT))
        return wxTreeItemId();
    return parent;
}

// An expanded item with children is followed by its first child; otherwise the next sibling of the
// item or of the nearest ancestor that has one. An invalid id means the item is the last row of
// the tree.
wxTreeItemId rowBelow(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    if (tree->IsExpanded(item) && tree->GetChildrenCount(item, false) > 0) {
        wxTreeItemIdValue cookie;
        return tree->GetFirstChild(item, cookie);
    }
    for (wxTreeItemId it = item; it.IsOk(); it = tree->GetItemParent(it)) {
        wxTreeItemId next = tree->GetNextSibling(it);
        if (next.IsOk())
            return next;
    }
    return wxTreeItemId();
}

} // namespace

// --- tree ------------------------------------------------------------------

TreeDragEffect::TreeDragEffect(bool highlightDropTarget, bool autoScroll, bool autoExpand,
                               const std::vector<wxWindow*>& sources, const std::vector<wxTreeItemId>& excludedItems,
                               bool allowSelf)
    : BaseDragEffect(allowSelf, sources)
    , m_excludedItems(excludedItems)
    , m_expandDelay(autoExpand ? 1000 : -1)
    , m_scrollInterval(autoScroll ? 250 : -1)
    , m_highlightDropTarget(highlightDropTarget)
{
}

void TreeDragEffect::setDropItem(const wxTreeItemId& item)
{
    ImageSteps steps(m_image, m_tree);
    if (m_dropItem.IsOk())
        m_tree->SetItemDropHighlight(m_dropItem, false);
    m_dropItem = wxTreeItemId();
    if (item.IsOk()) {
        m_tree->SetItemDropHighlight(item, true);
        m_dropItem = item;
    }
}

// An earlier refusal passes through untouched, and a target that is not a tree gets the result
// unchanged.
wxDragResult TreeDragEffect::onDragOver(wxWindow* target, int x, int y, wxDragResult result, wxDragImage* image)
{
    if (result == wxDragNone)
        return result;
    auto* tree = dynamic_cast<wxTreeCtrl*>(target);
    if (!tree)
        return result;
    m_image = image;
    if (m_tree && m_tree != tree && m_dropItem.IsOk()) {
        // A highlight left behind in another tree belongs to that tree's items.
        m_tree->SetItemDropHighlight(m_dropItem, false);
        m_dropItem = wxTreeItemId();
    }
    m_tree = tree;
    int flags = 0;
    // The flags tell which part of the row is under the pointer; they choose between expand,
    // refusal and the normal case below.
    wxTreeItemId item = tree->HitTest(wxPoint(x, y), flags);

    // Redrawn only when the hovered item changes, so a steady pointer causes no repaint.
    if (m_highlightDropTarget && item != m_dropItem)
        setDropItem(item);

    // Over the button of a collapsed item, the expand timer is armed and the drop is accepted
    // without the scroll check. The expand acts on m_dropItem, which follows the pointer only when
    // highlighting is on.
    if ((flags & wxTREE_HITTEST_ONITEMBUTTON) && item.IsOk() && !tree->IsExpanded(item)) {
        if (!isTimerRunning() && m_expandDelay > 0)
            startTimer(m_expandDelay, TreeExpand);
        return result;
    }
    // Blank space, e.g. below the last row or beside a row outside these areas, refuses the drop.
    if (!(flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMINDENT | wxTREE_HITTEST_ONITEMLABEL
                   | wxTREE_HITTEST_ONITEMRIGHT)))
        return wxDragNone;
    // Moving off the button cancels a pending expand, but not a pending scroll.
    if (m_timerKind == TreeExpand)
        stopTimer();

    // Example: rows A, B and C are visible and D is hidden. On B, next is C (visible), so after
    // becomes D, which is hidden, and the tree scrolls down toward D. On C, next is D itself. So
    // scrolling down starts on either of the last two visible rows, and scrolling up only on the
    // top one.
    if (m_scrollInterval != -1 && item.IsOk()) {
        wxTreeItemId prev = rowAbove(tree, item);
        wxTreeItemId next = rowBelow(tree, item);
        wxTreeItemId after = next.IsOk() && tree->IsVisible(next) ? rowBelow(tree, next) : next;
        if (prev.IsOk() && !tree->IsVisible(prev)) {
            m_scrollLines = -1;
            m_scrollTarget = prev;
            // A running scroll timer keeps its deadline; hovering again does not push it back.
            if (!isTimerRunning())
                startTimer(m_scrollInterval, TreeScroll);
        } else if (after.IsOk() && !tree->IsVisible(after)) {
            m_scrollLines = 1;
            m_scrollTarget = after;
            if (!isTimerRunning())
                startTimer(m_scrollInterval, TreeScroll);
        } else {
            // Only a scroll timer is stopped here, since an expand timer was already stopped
            // above.
            if (m_timerKind == TreeScroll)
                stopTimer();
            m_scrollLines = 0;
        }
    }
    // Exclusion is checked last, so an excluded item still gets the highlight and auto-scroll but
    // refuses the drop. It is checked against m_dropItem, so it takes effect only when
    // highlighting is on.
    if (m_dropItem.IsOk()
        && std::find(m_excludedItems.begin(), m_excludedItems.end(), m_dropItem) != m_excludedItems.end())
        return wxDragNone;
    return result;
}

// The timer fires once; the next drag-over starts it again while the pointer stays at the edge, so
// scrolling goes on one row per interval.
void TreeDragEffect::onTimer()
{
    if (!m_tree)
        return;
    ImageSteps steps(m_image, m_tree);
    if (m_timerKind == TreeScroll && m_scrollLines != 0 && m_scrollTarget.IsOk()) {
        // One line: the row just outside the view in the scroll direction comes in.
        m_tree->EnsureVisible(m_scrollTarget);
    } else if (m_timerKind == TreeExpand && m_dropItem.IsOk() && !m_tree->IsExpanded(m_dropItem)) {
        m_tree->Expand(m_dropItem);
    }
}

// The drag item should be set with setDragItem beforehand, because the hot spot and the drag image
// depend on it.
void TreeDragEffect::doDragDrop(wxWindow* source, const wxArrayString& strings, int dragMode)
{
    commonDrag(source, strings, dragMode);
}

// The image ends with the drop, so later feedback no longer hides or shows it.
bool TreeDragEffect::onDrop(wxWindow*, int, int)
{
    m_image = nullptr;
    return true;
}

// Any timer kind is stopped. The tree is forgotten only when a highlight had to be removed.
void TreeDragEffect::onLeave(wxWindow*)
{
    stopTimer();
    if (m_dropItem.IsOk() && m_tree) {
        ImageSteps steps(m_image, m_tree);
        m_tree->SetItemDropHighlight(m_dropItem, false);
        m_dropItem = wxTreeItemId();
        m_tree = nullptr;
    }
}

// -1 restores the default (250 ms scroll, 1000 ms expand), so this can turn on a feature the
// constructor left off with -1. Other kinds are ignored.
void TreeDragEffect::setDelay(int kind, int ms)
{
    if (kind == TreeScroll)
        m_scrollInterval = ms == -1 ? 250 : ms;
    else if (kind == TreeExpand)
        m_expandDelay = ms == -1 ? 1000 : ms;
}

// Example: point (100, 40) and a label rectangle at (60, 30) give a hot spot of (62, 10). Without
// a tree, a drag item or a rectangle, the hot spot stays (0, 0).
void TreeDragEffect::getHotSpot(const wxPoint& point, wxWindow* window, wxPoint& hotSpot)
{
    hotSpot = wxPoint(0, 0);
    auto* tree = dynamic_cast<wxTreeCtrl*>(window);
    wxRect rect;
    // The drag image carries the item's icon left of the label: 22 pixels.
    if (tree && m_dragItem.IsOk() && tree->GetBoundingRect(m_dragItem, rect, true))
        hotSpot = wxPoint(point.x - rect.x + 22, point.y - rect.y);
}

wxDragImage* TreeDragEffect::createDragImage(wxWindow* window, const wxPoint&)
{
    auto* tree = dynamic_cast<wxTreeCtrl*>(window);
    if (!tree || !m_dragItem.IsOk())
        return nullptr;
    return new wxDragImage(*tree, m_dragItem);
}

// --- list ------------------------------------------------------------------

ListDragEffect::ListDragEffect(bool allowSelf, int orientation, const std::vector<wxWindow*>& sources)
    : BaseDragEffect(allowSelf, sources)
    , m_orientation(orientation)
{
}

// An invalid bitmap means no insert marker is drawn; clearMarker then does nothing.
void ListDragEffect::setMarker(const wxBitmap& marker, const wxPoint& offset)
{
    m_marker = marker;
    m_markerOffset = offset;
}

// These are the split form of ImageSteps, for code that hides the image and shows it again at
// separate points.
void ListDragEffect::hideImage()
{
    if (m_image && DragAndDrop::isDragImageShown())
        m_image->Hide();
}

void ListDragEffect::showImage(wxWindow* window)
{
    if (window)
        window->Update();
    if (m_image && DragAndDrop::isDragImageShown())
        m_image->Show();
}

// The drop index is reset on every call, so only a marker placed during this call leaves an index.
// Scrolling and the marker apply only when the orientation fits the list style: Horizontal with
// icon view, Vertical with report view. NoOrientation fits neither.
wxDragResult ListDragEffect::onDragOver(wxWindow* target, int x, int y, wxDragResult result, wxDragImage* image)
{
    if (result == wxDragNone)
        return result;
    m_dropIndex = -1;
    m_list = target;
    m_image = image;
    auto* list = dynamic_cast<wxListCtrl*>(target);
    if (!list)
        return result;
    const bool matches = (m_orientation == Horizontal && list->HasFlag(wxLC_ICON))
        || (m_orientation == Vertical && list->HasFlag(wxLC_REPORT));
    if (matches) {
        autoScrollCheck(wxPoint(x, y));
        if (m_marker.IsOk())
            placeMarker(wxPoint(x, y));
    }
    return result;
}

// Edge bands are 50 pixels wide. Horizontal example: width 400, view x -100, view width 600 gives
// 500 < 550, so the list scrolls right. Vertical example: height 300 and y 270 is in the bottom
// band, so it scrolls down unless the row is the last one, which is just made visible instead.
void ListDragEffect::autoScrollCheck(const wxPoint& p)
{
    auto* list = dynamic_cast<wxListCtrl*>(m_list);
    if (!list)
        return;
    wxWindow* rows = listRowWindow(list);
    int direction = ScrollNone;
    if (m_orientation == Horizontal) {
        const wxRect view = list->GetViewRect();
        const int width = rows->GetSize().x;
        if (p.x < 50) {
            if (view.x < 0)
                direction = ScrollLeft;
        } else if (p.x > width - 50) {
            if (width - view.x < view.width - 50)
                direction = ScrollRight;
        }
    } else {
        int flags = 0;
        long row = list->HitTest(p, flags);
        // Vertical scrolling needs a row under the pointer; a point beside or below the rows does
        // nothing.
        if (row < 0 || !(flags & wxLIST_HITTEST_ONITEM))
            return;
        const int height = rows->GetSize().y;
        if (p.y < 50) {
            if (row == 0) {
                list->EnsureVisible(0);
                return;
            }
            direction = ScrollUp;
        } else if (p.y > height - 50) {
            if (row == list->GetItemCount() - 1) {
                list->EnsureVisible(row);
                return;
            }
            direction = ScrollDown;
        }
    }
    // With no direction, a running timer and the old direction stay as they are.
    if (direction == ScrollNone)
        return;
    m_scrollDirection = direction;
    hideImage();
    // The marker area is repainted before scrolling starts.
    rows->RefreshRect(m_markerRect, true);
    showImage(rows);
    if (!isTimerRunning() && m_scrollInterval > 0)
        startTimer(m_scrollInterval, ListScroll);
}

// One step is one row height, taken from row 0, vertically, or 20 pixels horizontally. The marker
// rectangle moves opposite to the scroll, following the marker pixels that scroll with the rows.
// Example: h = 18, scrolling down moves the rectangle up by 18.
void ListDragEffect::onTimer()
{
    auto* list = dynamic_cast<wxListCtrl*>(m_list);
    if (!list || list->GetItemCount() == 0 || m_timerKind != ListScroll)
        return;
    wxWindow* rows = listRowWindow(list);
    hideImage();
    wxRect first;
    list->GetItemRect(0, first);
    const int h = first.height;
    switch (m_scrollDirection) {
    case ScrollUp:
        list->ScrollList(0, -h);
        m_markerRect.y += h;
        break;
    case ScrollDown:
        list->ScrollList(0, h);
        m_markerRect.y -= h;
        break;
    case ScrollLeft:
        list->ScrollList(-20, 0);
        m_markerRect.x -= 20;
        break;
    case ScrollRight:
        list->ScrollList(20, 0);
        m_markerRect.x += 20;
        break;
    default: break;
    }
    showImage(rows);
}

// The left or top half of the hit row gives an insert before it, and the other half gives an
// insert after it, with the marker centred on that edge. Example: vertical, row 3 at top 54 with
// height 18, mid 63: y 60 gives index 3 and y 66 gives index 4. A point exactly on the middle or
// on an edge gives no marker and index -1.
void ListDragEffect::placeMarker(const wxPoint& p)
{
    auto* list = dynamic_cast<wxListCtrl*>(m_list);
    if (!list)
        return;
    int flags = 0;
    long row = list->HitTest(p, flags);
    if (row < 0 || !(flags & wxLIST_HITTEST_ONITEM))
        return;
    const int bw = m_marker.GetWidth();
    const int bh = m_marker.GetHeight();
    // Item rectangles count from the list's own client area (below the column header
    // included); hit tests and drop points from the row window's.
    wxWindow* rows = listRowWindow(list);
    wxRect r;
    list->GetItemRect(row, r, wxLIST_RECT_BOUNDS);
    r.Offset(-rows->GetPosition());
    const wxPoint pos = r.GetTopLeft();
    bool marker = false;
    wxPoint at;
    if (m_orientation == Horizontal) {
        const int left = pos.x + list->GetViewRect().x;
        const int mid = left + r.width / 2;
        const int right = left + r.width;
        if (mid < p.x && p.x < right) {
            at = wxPoint(right - bw / 2, pos.y);
            m_dropIndex = int(row) + 1;
            marker = true;
        } else if (left < p.x && p.x < mid) {
            at = wxPoint(left - bw / 2, pos.y);
            m_dropIndex = int(row);
            marker = true;
        }
    } else {
        const int top = pos.y;
        const int bottom = top + r.height;
        const int mid = top + r.height / 2;
        if (mid < p.y && p.y < bottom) {
            at = wxPoint(pos.x, bottom - bh / 2);
            m_dropIndex = int(row) + 1;
            marker = true;
        } else if (top < p.y && p.y < mid) {
            at = wxPoint(pos.x, top - bh / 2);
            m_dropIndex = int(row);
            marker = true;
        }
    }
    if (!marker)
        m_dropIndex = -1;
    // An unchanged rectangle means no redraw, so a steady pointer does not flicker. No marker
    // gives a zero-size rectangle at the offset.
    const wxRect next = marker ? wxRect(at.x + m_markerOffset.x, at.y + m_markerOffset.y, bw, bh)
                               : wxRect(m_markerOffset.x, m_markerOffset.y, 0, 0);
    if (next == m_markerRect)
        return;
    // The old marker is erased by repainting its area, and the new one is drawn straight onto the
    // row window. Any later repaint of that area removes it.
    hideImage();
    rows->RefreshRect(m_markerRect, true);
    if (marker) {
        wxClientDC dc(rows);
        dc.DrawBitmap(m_marker, next.x, next.y, false);
    }
    m_markerRect = next;
    showImage(rows);
}

// Sets the position to -1, -1, so the next placeMarker never matches it and always draws.
void ListDragEffect::clearMarker(wxWindow* window)
{
    if (!m_marker.IsOk())
        return;
    m_list = window;
    wxWindow* rows = window ? listRowWindow(window) : nullptr;
    hideImage();
    if (rows)
        rows->RefreshRect(m_markerRect, true);
    m_markerRect.x = -1;
    m_markerRect.y = -1;
    showImage(rows);
}

void ListDragEffect::doDragDrop(wxWindow* source, const wxArrayString& strings, int dragMode)
{
    m_dropIndex = -1;
    commonDrag(source, strings, dragMode);
}

// The marker goes away, while m_dropIndex keeps what the last drag-over set.
bool ListDragEffect::onDrop(wxWindow* target, int, int)
{
    clearMarker(target);
    return true;
}

void ListDragEffect::onLeave(wxWindow* target)
{
    stopTimer();
    clearMarker(target);
}

// -1 restores the 100 ms default; other kinds are ignored.
void ListDragEffect::setDelay(int kind, int ms)
{
    if (kind == ListScroll)
        m_scrollInterval = ms == -1 ? 100 : ms;
}

// --- list box --------------------------------------------------------------

HtmlListBoxDragEffect::HtmlListBoxDragEffect(bool allowSelf, int keepSelection, const std::vector<wxWindow*>& sources)
    : ListDragEffect(allowSelf, NoOrientation, sources)
    , m_keepSelection(keepSelection)
{
}

// Instead of a marker, the selection follows the pointer: a row is selected only when
// m_keepSelection is 0, and hovering no row clears the selection whatever that value is. The drop
// index stays -1.
wxDragResult HtmlListBoxDragEffect::onDragOver(wxWindow* target, int x, int y, wxDragResult result,
                                               wxDragImage* image)
{
    if (result == wxDragNone)
        return result;
    m_list = target;
    m_image = image;
    m_dropIndex = -1;
    auto* box = dynamic_cast<wxVListBox*>(target);
    if (box && !isTimerRunning()) {
        int row = box->VirtualHitTest(y);
        if (row == wxNOT_FOUND)
            box->SetSelection(-1);
        else if (m_keepSelection == 0)
            box->SetSelection(row);
    }
    return result;
}

// --- combo -----------------------------------------------------------------

ComboDragEffect::ComboDragEffect(bool acceptDrop, const std::vector<wxWindow*>& sources)
    : BaseDragEffect(false, sources)
    , m_acceptDrop(acceptDrop)
{
}

// The popup timer is armed on hover. The result is passed on only when the effect accepts drops,
// so a combo can open its popup yet still refuse.
wxDragResult ComboDragEffect::onDragOver(wxWindow* target, int, int, wxDragResult result, wxDragImage* image)
{
    if (result == wxDragNone)
        return result;
    m_image = image;
    m_combo = dynamic_cast<wxComboCtrl*>(target);
    if (!isTimerRunning() && m_popupDelay > 0)
        startTimer(m_popupDelay, ComboPopup);
    return m_acceptDrop ? result : wxDragNone;
}

// A popup that is already open is left as it is, so a timer armed again does nothing more.
void ComboDragEffect::onTimer()
{
    if (!m_combo || m_timerKind != ComboPopup)
        return;
    ImageSteps steps(m_image, m_combo);
    if (!m_combo->IsPopupShown())
        m_combo->ShowPopup();
}

bool ComboDragEffect::onDrop(wxWindow*, int, int)
{
    m_image = nullptr;
    return true;
}

// A pending popup is cancelled; an open popup stays open.
void ComboDragEffect::onLeave(wxWindow*)
{
    stopTimer();
}

void ComboDragEffect::setDelay(int kind, int ms)
{
    if (kind == ComboPopup)
        m_popupDelay = ms == -1 ? 1000 : ms;
}

// --- notebook --------------------------------------------------------------

NotebookDragEffect::NotebookDragEffect(bool acceptDrop, const std::vector<wxWindow*>& sources)
    : BaseDragEffect(false, sources)
    , m_acceptDrop(acceptDrop)
{
}

// Tabs live in child tab windows, so the window under the pointer is found in screen coordinates
// and hit-tested in its own. Example: hovering tab 2 arms a 500 ms switch; moving to tab 3 first
// stops it and starts again for tab 3.
wxDragResult NotebookDragEffect::onDragOver(wxWindow* target, int x, int y, wxDragResult result, wxDragImage* image)
{
    if (result == wxDragNone)
        return result;
    m_image = image;
    m_notebook = dynamic_cast<wxAuiNotebook*>(target);
    int page = -1;
    if (m_notebook) {
        const wxPoint screen = target->ClientToScreen(wxPoint(x, y));
        if (auto* tabs = dynamic_cast<wxAuiTabCtrl*>(wxFindWindowAtPoint(screen))) {
            wxWindow* pageWindow = nullptr;
            const wxPoint local = tabs->ScreenToClient(screen);
            if (tabs->TabHitTest(local.x, local.y, &pageWindow) && pageWindow)
                page = m_notebook->GetPageIndex(pageWindow);
        }
    }
    if (page != m_hoveredPage)
        stopTimer();
    m_hoveredPage = page;
    // Anywhere off a tab refuses the drop.
    if (page == -1)
        result = wxDragNone;
    else if (!isTimerRunning() && m_switchDelay > 0)
        startTimer(m_switchDelay, NotebookSwitch);
    return m_acceptDrop ? result : wxDragNone;
}

void NotebookDragEffect::onTimer()
{
    if (!m_notebook || m_timerKind != NotebookSwitch || m_hoveredPage < 0)
        return;
    ImageSteps steps(m_image, m_notebook);
    // The page is checked against the current count, since pages can go away while the timer runs.
    if (size_t(m_hoveredPage) < m_notebook->GetPageCount())
        m_notebook->SetSelection(m_hoveredPage);
}

bool NotebookDragEffect::onDrop(wxWindow*, int, int)
{
    m_image = nullptr;
    return true;
}

void NotebookDragEffect::onLeave(wxWindow*)
{
    stopTimer();
}

// -1 restores the 500 ms default.
void NotebookDragEffect::setDelay(int kind, int ms)
{
    if (kind == NotebookSwitch)
        m_switchDelay = ms == -1 ? 500 : ms;
}

} // namespace wx
