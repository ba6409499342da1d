/*
 * Manages a tree control whose items are addressed by slash-separated paths of their labels.
 * TreePath splits a path string into nodes, and InsertPath, FindPath and DeletePath walk one label
 * at a time through FindChild. FindChild signals a miss by returning the parent it searched. Items
 * created through the overridden insertion methods without data of their own receive a
 * wxTreeNodeData, whose pointer slots GetItemData and SetItemData reach by index. Expanded and
 * leaf paths can be collected as TreePath lists, and ExpandPaths replays expanded ones onto a
 * tree. wxTreePathsComboPopup puts the control inside a wxComboCtrl drop-down, with the selected
 * path as its text and its own arrow, Enter and Escape keys.
 */
#include "widgets/TreePathsCtrl.h"

#include "platform/Win32.h"

#include <wx/tokenzr.h>

namespace wx {

// ---------------------------------------------------------------- TreePath

TreePath::TreePath(const wxString& text, int image)
{
    // wxTOKEN_STRTOK drops empty pieces, so "/a//b/" gives the nodes a and b. Every node gets the
    // same image.
    wxStringTokenizer pieces(text, wxS("/"), wxTOKEN_STRTOK);
    while (pieces.HasMoreTokens()) {
        TreePathNode node;
        node.image = image;
        node.name = pieces.GetNextToken();
        nodes.push_back(node);
    }
}

wxString TreePath::toString() const
{
    // Wraps the names in slashes: nodes a and b give "/a/b/", and no nodes give "/".
    wxString text(wxS("/"));
    for (const TreePathNode& node : nodes)
        text << node.name << wxS("/");
    return text;
}

// ---------------------------------------------------------------- wxTreePathsCtrl

wxIMPLEMENT_DYNAMIC_CLASS(wxTreePathsCtrl, wxTreeCtrl);

wxTreePathsCtrl::wxTreePathsCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 long style, const wxValidator& validator, const wxString& name)
    : wxTreeCtrl(parent, id, pos, size, style, validator, name)
{
}

wxTreePathsCtrl::~wxTreePathsCtrl() = default;

wxTreeItemId wxTreePathsCtrl::AddRoot(const wxString& text, int image, int selectedImage, wxTreeItemData* data)
{
    // Items added without data get a fresh wxTreeNodeData, so slot access works on them. Data of
    // another type makes nodeData return null and the slot calls do nothing.
    return wxTreeCtrl::AddRoot(text, image, selectedImage, data ? data : new wxTreeNodeData);
}

wxTreeItemId wxTreePathsCtrl::DoInsertItem(const wxTreeItemId& parent, size_t pos, const wxString& text,
                                           int image, int selectedImage, wxTreeItemData* data)
{
    return wxTreeCtrl::DoInsertItem(parent, pos, text, image, selectedImage, data ? data : new wxTreeNodeData);
}

wxTreeItemId wxTreePathsCtrl::DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& idPrevious,
                                            const wxString& text, int image, int selectedImage,
                                            wxTreeItemData* data)
{
    return wxTreeCtrl::DoInsertAfter(parent, idPrevious, text, image, selectedImage,
                                     data ? data : new wxTreeNodeData);
}

wxTreeItemId wxTreePathsCtrl::InsertPath(const wxTreeItemId& parent, const TreePath& path, bool sorted)
{
    // Each label is looked up among the current item's children. Missing ones are created, so
    // existing levels are reused and only the tail is added. An empty path returns the parent.
    wxTreeItemId current = parent;
    for (const TreePathNode& node : path.nodes) {
        wxTreeItemId found = FindChild(current, node.name);
        if (found == current) {
            if (sorted) {
                // After the last sibling that does not sort after the name.
                wxTreeItemId previous;
                wxTreeItemIdValue cookie;
                for (wxTreeItemId child = GetFirstChild(current, cookie); child.IsOk();
                     child = GetNextChild(current, cookie)) {
                    if (GetItemText(child).CmpNoCase(node.name) > 0)
                        break;
                    previous = child;
                }
                if (previous.IsOk())
                    found = InsertItem(current, previous, node.name, node.image, -1);
                else
                    found = PrependItem(current, node.name, node.image, -1);
            } else {
                found = AppendItem(current, node.name, node.image, -1);
            }
            // Shows an expander before any children exist; only newly created items are marked.
            if (found.IsOk() && node.hasChildren)
                SetItemHasChildren(found, true);
        }
        current = found;
    }
    return current;
}

wxTreeItemId wxTreePathsCtrl::FindChild(const wxTreeItemId& item, const wxString& text) const
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
        if (GetItemText(child) == text)
            return child;
    }
    return item;
}

wxTreeItemId wxTreePathsCtrl::FindPath(const wxTreeItemId& parent, const TreePath& path) const
{
    wxTreeItemId current = parent;
    for (const TreePathNode& node : path.nodes) {
        wxTreeItemId child = FindChild(current, node.name);
        if (child == current)
            return wxTreeItemId();
        current = child;
    }
    return current;
}

void wxTreePathsCtrl::ExpandPaths(const wxTreeItemId& parent, const TreePathList& paths)
{
    // Paths that no longer exist are skipped.
    for (const TreePath& path : paths) {
        wxTreeItemId item = FindPath(parent, path);
        if (item.IsOk())
            Expand(item);
    }
}

wxTreeItemId wxTreePathsCtrl::FindItemByData(const wxTreeItemId& item, void* pointer, int slot) const
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
        if (GetItemData(child, slot) == pointer)
            return child;
        wxTreeItemId found = FindItemByData(child, pointer, slot);
        if (found.IsOk())
            return found;
    }
    return wxTreeItemId();
}

wxTreeNodeData* wxTreePathsCtrl::nodeData(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return nullptr;
    // dynamic_cast yields null for data of any other type.
    return dynamic_cast<wxTreeNodeData*>(wxTreeCtrl::GetItemData(item));
}

void* wxTreePathsCtrl::GetItemData(const wxTreeItemId& item, int slot) const
{
    wxTreeNodeData* data = nodeData(item);
    // A slot outside 0..slotCount-1 reads as null, and SetItemData ignores it.
    if (!data || slot < 0 || slot >= wxTreeNodeData::slotCount)
        return nullptr;
    return data->slots[slot];
}

void wxTreePathsCtrl::SetItemData(const wxTreeItemId& item, void* value, int slot)
{
    wxTreeNodeData* data = nodeData(item);
    if (data && slot >= 0 && slot < wxTreeNodeData::slotCount)
        data->slots[slot] = value;
}

wxString wxTreePathsCtrl::GetItemPath(const wxTreeItemId& item) const
{
    // Climbs to the root, excluding it, and prepends each label with a trailing slash. Example: b
    // under a gives "a/b/". The root or an invalid id gives "".
    wxString path;
    if (!item.IsOk())
        return path;
    wxTreeItemId root = GetRootItem();
    for (wxTreeItemId current = item; current.IsOk() && current != root; current = GetItemParent(current))
        path = GetItemText(current) + wxS("/") + path;
    return path;
}

wxString wxTreePathsCtrl::GetSelectedPath() const
{
    // GetSelection asserts on a multiple-selection tree; such a tree has no single path.
    if (HasFlag(wxTR_MULTIPLE))
        return wxString();
    return GetItemPath(GetSelection());
}

void wxTreePathsCtrl::GetExpandedPaths(const wxTreeItemId& item, const wxString& prefix, TreePathList& paths) const
{
    wxTreeItemIdValue cookie;
    // Records each expanded item that has children, as a path without a trailing slash such as
    // "a/b". Only expanded branches are descended into, so the list can be handed back to
    // ExpandPaths.
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
        wxString path = prefix + GetItemText(child);
        if (ItemHasChildren(child) && IsExpanded(child)) {
            paths.emplace_back(path, -1);
            GetExpandedPaths(child, path + wxS("/"), paths);
        }
    }
}

void wxTreePathsCtrl::GetLeafPaths(const wxTreeItemId& item, const wxString& prefix, TreePathList& paths,
                                   bool recursive) const
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
        wxString path = prefix + GetItemText(child);
        // An item marked as having children is never a leaf, even if it has no real children yet.
        // Recursion enters such items regardless of whether they are expanded.
        if (!ItemHasChildren(child))
            paths.emplace_back(path, -1);
        else if (recursive)
            GetLeafPaths(child, path + wxS("/"), paths, recursive);
    }
}

int wxTreePathsCtrl::OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2)
{
    // SortChildren orders siblings by this case-insensitive comparison of labels.
    return platform::wcsicmp(GetItemText(item1).wc_str(), GetItemText(item2).wc_str());
}

// ---------------------------------------------------------------- wxTreePathsComboPopup

wxBEGIN_EVENT_TABLE(wxTreePathsComboPopup, wxTreePathsCtrl)
    EVT_KEY_DOWN(wxTreePathsComboPopup::onKeyDown)
    EVT_MOUSE_CAPTURE_LOST(wxTreePathsComboPopup::onCaptureLost)
wxEND_EVENT_TABLE()

wxTreePathsComboPopup::wxTreePathsComboPopup(wxWindowID id)
    : m_treeId(id)
{
}

wxTreePathsComboPopup::~wxTreePathsComboPopup() = default;

bool wxTreePathsComboPopup::Create(wxWindow* parent)
{
    // The popup is a plain tree with expander buttons, created when the combo control asks for it.
    return wxTreePathsCtrl::Create(parent, m_treeId, wxPoint(0, 0), wxDefaultSize, wxTR_HAS_BUTTONS,
                                   wxDefaultValidator, wxS("wxTreePathsCtrl"));
}

wxString wxTreePathsComboPopup::GetStringValue() const
{
    // The combo control shows the selected path as its text.
    return GetSelectedPath();
}

void wxTreePathsComboPopup::OnComboKeyEvent(wxKeyEvent& event)
{
    // Enter in the combo's text field opens the drop-down instead of being passed on.
    if (event.GetKeyCode() == WXK_RETURN) {
        if (wxComboCtrl* combo = GetComboCtrl())
            combo->ShowPopup();
        return;
    }
    event.Skip();
}

wxSize wxTreePathsComboPopup::GetAdjustedSize(int minWidth, int prefHeight, int maxHeight)
{
    // Width is fixed at 320 whatever minWidth says. With no preferred height, the height is capped
    // at 240: maxHeight 180 gives 180, and 500 gives 240.
    int height = prefHeight;
    if (height == -1)
        height = wxMin(maxHeight, 240);
    return wxSize(320, height);
}

void wxTreePathsComboPopup::onKeyDown(wxKeyEvent& event)
{
    wxTreeItemId item = GetSelection();
    // With nothing selected, keys act on the root.
    if (!item.IsOk())
        item = GetRootItem();
    const int key = event.GetKeyCode();
    switch (key) {
    case WXK_RETURN:
    case WXK_ESCAPE:
    case WXK_NUMPAD_ENTER: {
        // Ctrl or Alt combinations of these keys are swallowed without effect.
        if (event.ControlDown() || event.AltDown())
            return;
        // Escape, like Enter, closes the drop-down and then reports an activation of the selected
        // item (or the root).
        if (GetComboCtrl())
            Dismiss();
        wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, this, item);
        GetEventHandler()->ProcessEvent(activated);
        return;
    }
    case WXK_DELETE: {
        // Delete is passed on as a tree key-down event carrying no item.
        wxTreeEvent keyDown(wxEVT_TREE_KEY_DOWN, this, wxTreeItemId());
        keyDown.SetKeyEvent(event);
        GetEventHandler()->ProcessEvent(keyDown);
        return;
    }
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (!item.IsOk())
            return;
        // Left collapses an open branch first, and a second Left moves to the parent.
        if (ItemHasChildren(item) && IsExpanded(item)) {
            Collapse(item);
        } else {
            wxTreeItemId parent = GetItemParent(item);
            if (parent.IsOk())
                SelectItem(parent);
        }
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        if (!item.IsOk())
            return;
        // Right expands a closed branch first, and a second Right moves to the first child.
        if (ItemHasChildren(item) && !IsExpanded(item)) {
            Expand(item);
        } else {
            wxTreeItemIdValue cookie;
            wxTreeItemId child = GetFirstChild(item, cookie);
            if (child.IsOk())
                SelectItem(child);
        }
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: {
        if (!item.IsOk())
            return;
        // The generic tree asserts when asked for the neighbours of an item it cannot show
        // (a hidden root); such an item has none to move to.
        if (HasFlag(wxTR_HIDE_ROOT) && item == GetRootItem())
            return;
        // The item is scrolled into view before its neighbours are looked up.
        EnsureVisible(item);
        const bool up = key == WXK_UP || key == WXK_NUMPAD_UP;
        wxTreeItemId next = up ? GetPrevVisible(item) : GetNextVisible(item);
        if (next.IsOk())
            SelectItem(next);
        return;
    }
    default:
        event.Skip();
    }
}

void wxTreePathsComboPopup::onCaptureLost(wxMouseCaptureLostEvent& event)
{
    event.Skip();
}

void wxTreePathsCtrl::DeletePath(const TreePath& path, const wxTreeItemId& parent)
{
    // Every label is resolved before anything is deleted, so a path with a missing level deletes
    // nothing.
    if (!parent.IsOk() || path.nodes.empty())
        return;
    std::vector<wxTreeItemId> chain;
    wxTreeItemId item = parent;
    for (const TreePathNode& node : path.nodes) {
        wxTreeItemId child = FindChild(item, node.name);
        if (child == item)
            return;
        chain.push_back(child);
        item = child;
    }
    // After deleting the target, ancestors left with no children are removed upward until one
    // still has children. `parent` itself is never in the chain. Example: for a/b/c where c is b's
    // only child and a also holds x, c and b go and a stays.
    Delete(chain.back());
    chain.pop_back();
    while (!chain.empty() && GetChildrenCount(chain.back(), false) == 0) {
        Delete(chain.back());
        chain.pop_back();
    }
}

void wxTreePathsCtrl::SortChildrenRecursively(const wxTreeItemId& item)
{
    // Items without children are left alone; sorting happens before recursing into the children in
    // their new order.
    if (!item.IsOk() || !ItemHasChildren(item) || GetChildrenCount(item, false) == 0)
        return;
    SortChildren(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(item, cookie); c.IsOk(); c = GetNextChild(item, cookie))
        SortChildrenRecursively(c);
}

} // namespace wx
