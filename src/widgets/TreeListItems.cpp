// Items of the tree-list control: creation and deletion, expand and collapse, cell values,
// fonts and the layout that places every shown row.

#include "widgets/TreeListCtrl.h"

#include <wx/app.h>
#include <wx/settings.h>

#include <algorithm>
#include <limits>

namespace wx {

namespace {

// Turns an id back into the item it wraps; a default-made wxTreeItemId holds a null pointer, so
// each caller below checks for null before using the result.
wxTreeListItem* itemOf(const wxTreeItemId& id)
{
    return static_cast<wxTreeListItem*>(id.GetID());
}

} // namespace

// ---------------------------------------------------------------------------------------
// wxTreeListItem

wxTreeListItem::wxTreeListItem(wxTreeListMainWindow* owner, wxTreeListItem* parent, const wxArrayString& texts,
                               int image, int selectedImage, void* data)
    : m_owner(owner), m_texts(texts), m_data(data), m_parent(parent)
{
    // Slots are indexed by wxTreeItemIcon, where Normal, Selected, Expanded and SelectedExpanded
    // are 0 to 3, so the selected variant of a state is always one above it.
    m_images[wxTreeItemIcon_Normal] = static_cast<short>(image);
    m_images[wxTreeItemIcon_Selected] = static_cast<short>(selectedImage);
    // -1 means no image of its own; GetCurrentImage then falls back to the normal or selected
    // image.
    m_images[wxTreeItemIcon_Expanded] = -1;
    m_images[wxTreeItemIcon_SelectedExpanded] = -1;
}

wxTreeListItem::~wxTreeListItem()
{
    // Attributes passed with own == false belong to the caller and are left alone here.
    if (m_flags & OwnsAttributes)
        delete m_attr;
}

wxString wxTreeListItem::GetStoredText(int column) const
{
    // A column past the stored texts reads as empty, so an item made before columns were added
    // still answers.
    if (column < 0 || static_cast<size_t>(column) >= m_texts.GetCount())
        return wxString();
    return m_texts[column];
}

void wxTreeListItem::SetText(int column, const wxString& text, int columnCount)
{
    if (column < 0 || column >= columnCount)
        return;
    // Pads the text array up to the current column count, so writing column 3 of a two-column item
    // first adds empty texts at 2 and 3.
    while (m_texts.GetCount() < static_cast<size_t>(columnCount))
        m_texts.Add(wxString());
    m_texts[column] = text;
    // The size was measured from the old text; it is measured again at the next layout.
    SetSizeValid(false);
}

int wxTreeListItem::GetCurrentImage() const
{
    // Picks the slot from state: 0 plain, 1 selected, 2 expanded with a button, 3 both; an item
    // without a plus never uses the expanded images.
    const int which = (IsExpanded() && HasPlus() ? wxTreeItemIcon_Expanded : wxTreeItemIcon_Normal) +
                      (IsSelected() ? 1 : 0);
    int image = m_images[which];
    // Falls back one step at a time: expanded-selected to expanded, any selected to selected, then
    // normal. With slot 3 and 2 both -1 and slot 1 = 4, the result is 4.
    if (image == -1 && which == wxTreeItemIcon_SelectedExpanded)
        image = m_images[wxTreeItemIcon_Expanded];
    if (image == -1 && (which & 1))
        image = m_images[wxTreeItemIcon_Selected];
    if (image == -1)
        image = m_images[wxTreeItemIcon_Normal];
    return image;
}

int wxTreeListItem::GetColumnImage(int column) const
{
    // Columns never given an image read as -1, the same value the padding below stores.
    if (column < 0 || static_cast<size_t>(column) >= m_columnImages.GetCount())
        return -1;
    return m_columnImages[column];
}

void wxTreeListItem::SetColumnImage(int column, int image, int columnCount)
{
    if (column < 0 || column >= columnCount)
        return;
    // Padding with -1 keeps the columns skipped over imageless.
    while (m_columnImages.GetCount() < static_cast<size_t>(columnCount))
        m_columnImages.Add(-1);
    m_columnImages[column] = static_cast<short>(image);
}

int wxTreeListItem::GetCellKind(int column) const
{
    // A column never set reads as a plain cell.
    if (column < 0 || static_cast<size_t>(column) >= m_cellKinds.GetCount())
        return wxTL_CELL_PLAIN;
    return m_cellKinds[column];
}

void wxTreeListItem::SetCellKind(int column, int kind, int columnCount)
{
    if (column < 0 || column >= columnCount)
        return;
    while (m_cellKinds.GetCount() < static_cast<size_t>(columnCount))
        m_cellKinds.Add(0);
    m_cellKinds[column] = static_cast<short>(kind);
}

// Unset columns read as unchecked; any nonzero stored value counts as checked.
bool wxTreeListItem::IsChecked(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_cellChecks.GetCount())
        return false;
    return m_cellChecks[column] != 0;
}

void wxTreeListItem::SetChecked(int column, bool checked, int columnCount)
{
    if (column < 0 || column >= columnCount)
        return;
    while (m_cellChecks.GetCount() < static_cast<size_t>(columnCount))
        m_cellChecks.Add(0);
    m_cellChecks[column] = checked ? 1 : 0;
}

void wxTreeListItem::SetAttributes(wxTreeItemAttr* attr, bool own)
{
    // Passing the attributes already held does not free them, even when they are owned.
    if (m_attr != attr && (m_flags & OwnsAttributes))
        delete m_attr;
    m_attr = attr;
    // Ownership is recorded only for a non-null pointer, so null never reaches the destructor's
    // delete.
    setFlag(OwnsAttributes, attr && own);
    SetSizeValid(false);
}

void wxTreeListItem::SetHeight(int h)
{
    // The record keeps the row height in 8 bits; a taller row is held at the largest
    // height that fits rather than wrapping round to a tiny one.
    m_height = std::clamp(h, 0, 255);
}

void wxTreeListItem::SetWidth(int w)
{
    // Width is kept in a short-sized range; a negative width becomes 0.
    m_width = std::clamp(w, 0, static_cast<int>(std::numeric_limits<short>::max()));
}

wxTreeListItem* wxTreeListItem::GetNextSibling() const
{
    // The root has no parent and so no siblings.
    if (!m_parent)
        return nullptr;
    const auto& siblings = m_parent->m_children;
    // Relies on m_index matching the item's position in its parent's children, which InsertItem
    // and Delete renumber after every change.
    return m_index + 1 < siblings.size() ? siblings[m_index + 1] : nullptr;
}

wxTreeListItem* wxTreeListItem::GetPrevSibling() const
{
    if (!m_parent || m_index == 0)
        return nullptr;
    return m_parent->m_children[m_index - 1];
}

int wxTreeListItem::GetLevel() const
{
    // Counts steps to the root, so the root is level 0 and its children level 1.
    int level = 0;
    for (const wxTreeListItem* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

bool wxTreeListItem::IsDescendantOf(const wxTreeListItem* ancestor) const
{
    // Starts at the parent, so an item is not its own descendant.
    for (const wxTreeListItem* p = m_parent; p; p = p->m_parent)
        if (p == ancestor)
            return true;
    return false;
}

void wxTreeListRenameTimer::Notify()
{
    // When the rename delay runs out, the current item is edited in the current column.
    m_owner->EditLabel(m_owner->GetCurrentItem(), m_owner->GetCurrentColumn());
}

// ---------------------------------------------------------------------------------------
// wxTreeListMainWindow: construction

wxBEGIN_EVENT_TABLE(wxTreeListMainWindow, wxScrolledCanvas)
    EVT_PAINT(wxTreeListMainWindow::OnPaint)
    EVT_MOUSE_EVENTS(wxTreeListMainWindow::OnMouse)
    EVT_CHAR(wxTreeListMainWindow::OnChar)
    EVT_SET_FOCUS(wxTreeListMainWindow::OnSetFocus)
    EVT_KILL_FOCUS(wxTreeListMainWindow::OnKillFocus)
    EVT_IDLE(wxTreeListMainWindow::OnIdle)
    EVT_MOUSE_CAPTURE_LOST(wxTreeListMainWindow::OnCaptureLost)
wxEND_EVENT_TABLE()

wxTreeListMainWindow::wxTreeListMainWindow(wxTreeListCtrl* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxValidator& validator,
                                           const wxString& name)
    : m_owner(parent), m_renameTimer(this)
{
    // Scrollbars and wxWANTS_CHARS are always added so that arrow keys and Tab reach OnChar.
    Create(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL | wxWANTS_CHARS, name);
    SetValidator(validator);
    wxScrolledCanvas::SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    // Scrolling only moves the view; the rows are painted by this window alone.
    EnableScrolling(true, true);

    m_normalFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // The bold font is derived once here and again in SetFont; items marked bold use it unless
    // their attributes carry a font.
    m_boldFont = m_normalFont.Bold();
    wxScrolledCanvas::SetFont(m_normalFont);
    m_hilightBrush = wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    m_hilightUnfocusedBrush = wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    m_dottedPen = wxPen(wxColour(0x80, 0x80, 0x80), 1, wxPENSTYLE_DOT);
    // The focus pen's colour comes from the global colour database by name.
    m_focusPen = wxPen(wxTheColourDatabase->Find("DARK GREY"), 1, wxPENSTYLE_DOT);

    // The drag and find timers are only asked whether they still run; their owner is this
    // window so that running out needs no handler.
    m_dragTimer.SetOwner(this);
    m_findTimer.SetOwner(this);
    // Comes last because the line height is measured with the fonts just set.
    CalculateLineHeight();
}

wxTreeListMainWindow::~wxTreeListMainWindow()
{
    // Timers stop first so none fires while the items are being torn down.
    m_dragTimer.Stop();
    m_findTimer.Stop();
    m_renameTimer.Stop();
    // A window must not go away holding the mouse.
    if (HasCapture())
        ReleaseMouse();
    // The edit control is closed before the items go, since it refers to the item being edited.
    CancelEdit();
    // Each item still sends its delete event here, so handlers run while the window is still
    // whole.
    DeleteRoot();
    // Only image lists handed over with an Assign call belong to this window.
    if (m_ownsImageList)
        delete m_imageList;
    if (m_ownsStateImageList)
        delete m_stateImageList;
    if (m_ownsButtonsImageList)
        delete m_buttonsImageList;
}

// ---------------------------------------------------------------------------------------
// events

wxTreeEvent wxTreeListMainWindow::MakeTreeEvent(wxEventType type, wxTreeListItem* item) const
{
    // Events carry the outer control's id and object, so handlers see the control and not this
    // inner window.
    wxTreeEvent event(type, m_owner->GetId());
    event.SetEventObject(m_owner);
    event.SetItem(wxTreeItemId(item));
    return event;
}

bool wxTreeListMainWindow::DispatchTreeEvent(wxTreeEvent& event, bool* processed)
{
    // The event goes to the control's handler chain; a handler may veto through the event.
    const bool handled = m_owner->GetEventHandler()->ProcessEvent(event);
    if (processed)
        *processed = handled;
    // Returns whether the event was left allowed; a handler that vetoed makes it false, and
    // callers such as Expand stop there.
    return event.IsAllowed();
}

bool wxTreeListMainWindow::SendTreeEvent(wxEventType type, wxTreeListItem* item, wxTreeListItem* oldItem)
{
    wxTreeEvent event = MakeTreeEvent(type, item);
    if (oldItem)
        event.SetOldItem(wxTreeItemId(oldItem));
    return DispatchTreeEvent(event);
}

// ---------------------------------------------------------------------------------------
// items

wxTreeItemId wxTreeListMainWindow::AddRoot(const wxString& text, wxWindow* window, int image, int selectedImage,
                                           void* data)
{
    // Without a header there are no columns, and no root can be made.
    const int columns = m_header ? m_header->GetColumnCount() : 0;
    // Only one root at a time; a second AddRoot returns an invalid id and leaves the tree alone.
    if (m_root || columns == 0)
        return wxTreeItemId();
    wxArrayString texts;
    texts.Add(wxString(), columns);
    // The text goes into the main column, or into column 0 when the main column index is past the
    // column count.
    texts[m_mainColumn < columns ? m_mainColumn : 0] = text;
    m_root = new wxTreeListItem(this, nullptr, texts, image, selectedImage, data);
    if (window) {
        // An item's window starts hidden.
        window->Show(false);
        m_root->SetWindow(window);
    }
    if (HasTreeFlag(wxTR_HIDE_ROOT)) {
        // A hidden root is given a plus and expanded so that its children form the first shown
        // level.
        m_root->SetHasPlus(true);
        m_root->Expand();
        // The root's first child becomes current once there is one; there is none yet.
        m_current = nullptr;
    }
    m_dirty = true;
    return wxTreeItemId(m_root);
}

wxTreeItemId wxTreeListMainWindow::InsertItem(const wxTreeItemId& parentId, size_t index, const wxString& text,
                                              wxWindow* window, int image, int selectedImage, void* data)
{
    wxTreeListItem* parent = itemOf(parentId);
    if (!parent)
        return wxTreeItemId();
    const int columns = m_header ? m_header->GetColumnCount() : 0;
    wxArrayString texts;
    // With no columns the texts stay empty; in virtual-text mode GetItemText then returns an empty
    // string for this item.
    if (columns > 0) {
        texts.Add(wxString(), columns);
        texts[m_mainColumn < columns ? m_mainColumn : 0] = text;
    }
    wxTreeListItem* item = new wxTreeListItem(this, parent, texts, image, selectedImage, data);
    if (window) {
        window->Show(false);
        item->SetWindow(window);
    }
    std::vector<wxTreeListItem*>& siblings = parent->GetChildren();
    // Too large an index appends: with three children, index 10 becomes 3.
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + index, item);
    // Every sibling from the insertion point on moves up by one, so each gets its new index.
    for (size_t i = index; i < siblings.size(); ++i)
        siblings[i]->SetIndex(i);
    m_dirty = true;
    return wxTreeItemId(item);
}

wxTreeItemId wxTreeListMainWindow::AppendItem(const wxTreeItemId& parent, const wxString& text, wxWindow* window,
                                              int image, int selectedImage, void* data)
{
    const wxTreeListItem* p = itemOf(parent);
    // A null parent yields index 0, and InsertItem then returns an invalid id.
    return InsertItem(parent, p ? p->GetChildren().size() : 0, text, window, image, selectedImage, data);
}

void wxTreeListMainWindow::ForgetItem(wxTreeListItem* item)
{
    // Every pointer the window keeps to an item must be let go before the item is freed,
    // or a later key, click or edit would reach freed memory.
    if (m_singleSelection == item)
        m_singleSelection = nullptr;
    if (m_current == item)
        m_current = nullptr;
    if (m_shiftItem == item)
        m_shiftItem = nullptr;
    if (m_dragItem == item)
        m_dragItem = nullptr;
    if (m_pressedItem == item)
        m_pressedItem = nullptr;
    if (m_editItem == item) {
        // The rename timer is stopped too, or it would start an edit on the freed item.
        m_renameTimer.Stop();
        if (m_editControl)
            CancelEdit();
        m_editItem = nullptr;
    }
}

void wxTreeListMainWindow::DeleteOne(wxTreeListItem* item)
{
    // The delete event is sent while the item and its children are still whole, and before the
    // children's own events.
    SendTreeEvent(wxEVT_COMMAND_TREE_DELETE_ITEM, item);
    ForgetItem(item);
    // The item's window is destroyed with it.
    if (wxWindow* w = item->GetWindow()) {
        item->SetWindow(nullptr);
        w->Destroy();
    }
    // DeleteOne does not unlink the item from its parent; Delete erases it first, and
    // DeleteChildrenOf has already emptied the parent's list.
    DeleteChildrenOf(item);
    delete item;
}

void wxTreeListMainWindow::DeleteChildrenOf(wxTreeListItem* item)
{
    std::vector<wxTreeListItem*> children;
    // Swapping out empties the item's child list before any child is freed, so the item never
    // holds a freed child while delete handlers run.
    children.swap(item->GetChildren());
    for (wxTreeListItem* child : children)
        DeleteOne(child);
}

void wxTreeListMainWindow::DeleteRoot()
{
    if (!m_root)
        return;
    m_dirty = true;
    wxTreeListItem* root = m_root;
    // The root's event comes before its children's, as in DeleteOne.
    SendTreeEvent(wxEVT_COMMAND_TREE_DELETE_ITEM, root);
    m_current = nullptr;
    m_singleSelection = nullptr;
    ForgetItem(root);
    DeleteChildrenOf(root);
    if (wxWindow* w = root->GetWindow()) {
        root->SetWindow(nullptr);
        w->Destroy();
    }
    // m_root is cleared before the delete, so nothing reaches the freed root through it.
    m_root = nullptr;
    delete root;
}

void wxTreeListMainWindow::Delete(const wxTreeItemId& id)
{
    wxTreeListItem* item = itemOf(id);
    if (!item)
        return;
    if (item == m_root) {
        DeleteRoot();
        return;
    }
    m_dirty = true;
    // Every item but the root has a parent, so this call is reached only with a parent.
    std::vector<wxTreeListItem*>& siblings = item->GetParent()->GetChildren();
    const size_t index = item->GetIndex();
    // Removing index 1 of four children moves the former indices 2 and 3 down to 1 and 2.
    siblings.erase(siblings.begin() + index);
    for (size_t i = index; i < siblings.size(); ++i)
        siblings[i]->SetIndex(i);
    DeleteOne(item);
}

void wxTreeListMainWindow::DeleteChildren(const wxTreeItemId& id)
{
    wxTreeListItem* item = itemOf(id);
    if (!item)
        return;
    m_dirty = true;
    // The item keeps its plus after losing its children; SetItemHasChildren changes that.
    DeleteChildrenOf(item);
}

wxTreeItemId wxTreeListMainWindow::GetItemParent(const wxTreeItemId& id) const
{
    const wxTreeListItem* item = itemOf(id);
    return item ? wxTreeItemId(item->GetParent()) : wxTreeItemId();
}

size_t wxTreeListMainWindow::GetChildrenCount(const wxTreeItemId& id, bool recursively) const
{
    const wxTreeListItem* item = itemOf(id);
    if (!item)
        return 0;
    // Counts descendants only, never the item itself; with recursively false only direct children
    // count.
    size_t n = item->GetChildren().size();
    if (recursively)
        for (const wxTreeListItem* c : item->GetChildren())
            n += GetChildrenCount(wxTreeItemId(const_cast<wxTreeListItem*>(c)), true);
    return n;
}

wxTreeItemId wxTreeListMainWindow::GetFirstChild(const wxTreeItemId& id) const
{
    const wxTreeListItem* item = itemOf(id);
    if (!item || item->GetChildren().empty())
        return wxTreeItemId();
    return wxTreeItemId(item->GetChildren().front());
}

wxTreeItemId wxTreeListMainWindow::GetLastChild(const wxTreeItemId& id) const
{
    const wxTreeListItem* item = itemOf(id);
    if (!item || item->GetChildren().empty())
        return wxTreeItemId();
    return wxTreeItemId(item->GetChildren().back());
}

wxTreeItemId wxTreeListMainWindow::GetNextSibling(const wxTreeItemId& id) const
{
    const wxTreeListItem* item = itemOf(id);
    return item ? wxTreeItemId(item->GetNextSibling()) : wxTreeItemId();
}

wxTreeItemId wxTreeListMainWindow::GetPrevSibling(const wxTreeItemId& id) const
{
    const wxTreeListItem* item = itemOf(id);
    return item ? wxTreeItemId(item->GetPrevSibling()) : wxTreeItemId();
}

void wxTreeListMainWindow::Expand(const wxTreeItemId& id)
{
    wxTreeListItem* item = itemOf(id);
    // Only an item with a plus that is not yet expanded is expanded.
    if (!item || !item->HasPlus() || item->IsExpanded())
        return;
    // A handler that vetoes EXPANDING leaves the item collapsed, and EXPANDED is not sent.
    if (!SendTreeEvent(wxEVT_COMMAND_TREE_ITEM_EXPANDING, item))
        return;
    item->Expand();
    m_dirty = true;
    SendTreeEvent(wxEVT_COMMAND_TREE_ITEM_EXPANDED, item);
}

void wxTreeListMainWindow::Collapse(const wxTreeItemId& id)
{
    wxTreeListItem* item = itemOf(id);
    if (!item || !item->HasPlus() || !item->IsExpanded())
        return;
    // A veto of COLLAPSING leaves the item open.
    if (!SendTreeEvent(wxEVT_COMMAND_TREE_ITEM_COLLAPSING, item))
        return;
    item->Collapse();
    m_dirty = true;
    // Handled here first, then propagated up to the control like any command event.
    wxTreeEvent event = MakeTreeEvent(wxEVT_COMMAND_TREE_ITEM_COLLAPSED, item);
    ProcessWindowEvent(event);
}

void wxTreeListMainWindow::Toggle(const wxTreeItemId& id)
{
    const wxTreeListItem* item = itemOf(id);
    if (!item)
        return;
    // Expand and Collapse both check the plus, so toggling an item without one does nothing.
    if (item->IsExpanded())
        Collapse(id);
    else
        Expand(id);
}

void wxTreeListMainWindow::ExpandAll(const wxTreeItemId& id)
{
    ForEachInSubtree(itemOf(id), [this](wxTreeListItem* item) {
        // Expand may be vetoed or refused; the lambda returns whether the item is expanded after
        // the attempt.
        Expand(wxTreeItemId(item));
        return item->IsExpanded();
    });
}

bool wxTreeListMainWindow::IsExpanded(const wxTreeItemId& id) const
{
    const wxTreeListItem* item = itemOf(id);
    return item && item->IsExpanded();
}

// ---------------------------------------------------------------------------------------
// cell values

wxString wxTreeListMainWindow::GetItemText(const wxTreeItemId& id, int column) const
{
    const wxTreeListItem* item = itemOf(id);
    if (!item)
        return wxString();
    // In virtual-text mode the control supplies the text from the item's data and the stored texts
    // are ignored.
    if (HasTreeFlag(wxTL_VIRTUAL_TEXTS)) {
        if (item->GetTexts().IsEmpty())
            return wxString();
        return m_owner->OnGetItemText(item->GetData(), column);
    }
    return item->GetStoredText(column);
}

void wxTreeListMainWindow::SetItemText(const wxTreeItemId& id, int column, const wxString& text)
{
    wxTreeListItem* item = itemOf(id);
    if (!item || !m_header)
        return;
    item->SetText(column, text, m_header->GetColumnCount());
    // The size is measured again at the next layout; only the row needs a repaint now.
    RefreshLine(item);
}

int wxTreeListMainWindow::GetItemImage(const wxTreeItemId& id, int column, wxTreeItemIcon which) const
{
    const wxTreeListItem* item = itemOf(id);
    if (!item)
        return -1;
    // The main column uses the per-state images; other columns keep one image each and ignore
    // which.
    if (column == m_mainColumn)
        return item->GetImage(which);
    return item->GetColumnImage(column);
}

void wxTreeListMainWindow::SetItemImage(const wxTreeItemId& id, int column, int image, wxTreeItemIcon which)
{
    wxTreeListItem* item = itemOf(id);
    // which indexes the item's image slots, so a value outside the wxTreeItemIcon range is
    // refused.
    if (!item || !m_header || which < wxTreeItemIcon_Normal || which >= wxTreeItemIcon_Max)
        return;
    if (column == m_mainColumn)
        item->SetImage(image, which);
    else
        item->SetColumnImage(column, image, m_header->GetColumnCount());
    item->SetSizeValid(false);
    RefreshLine(item);
}

void wxTreeListMainWindow::SetItemBold(const wxTreeItemId& id, bool bold)
{
    wxTreeListItem* item = itemOf(id);
    // Setting the state an item already has does not repaint it.
    if (!item || item->IsBold() == bold)
        return;
    item->SetBold(bold);
    RefreshLine(item);
}

bool wxTreeListMainWindow::IsBold(const wxTreeItemId& id) const
{
    const wxTreeListItem* item = itemOf(id);
    return item && item->IsBold();
}

void wxTreeListMainWindow::SetItemHeight(const wxTreeItemId& id, int height)
{
    if (wxTreeListItem* item = itemOf(id)) {
        item->SetHeight(height);
        // A size measured later would overwrite the height set here.
        item->SetSizeValid(true);
        m_dirty = true;
    }
}

void* wxTreeListMainWindow::GetItemData(const wxTreeItemId& id) const
{
    const wxTreeListItem* item = itemOf(id);
    return item ? item->GetData() : nullptr;
}

void wxTreeListMainWindow::SetItemData(const wxTreeItemId& id, void* data)
{
    // The data pointer is stored as given.
    if (wxTreeListItem* item = itemOf(id))
        item->SetData(data);
}

bool wxTreeListMainWindow::HasChildren(const wxTreeItemId& id) const
{
    const wxTreeListItem* item = itemOf(id);
    // Reports the plus flag, not whether children exist; an item can show a button and have none.
    return item && item->HasPlus();
}

void wxTreeListMainWindow::SetItemHasChildren(const wxTreeItemId& id, bool has)
{
    if (wxTreeListItem* item = itemOf(id)) {
        item->SetHasPlus(has);
        RefreshLine(item);
    }
}

void wxTreeListMainWindow::SetCellKind(const wxTreeItemId& id, int column, int kind)
{
    // Needs the header for the column count used to pad the cell arrays.
    if (wxTreeListItem* item = itemOf(id); item && m_header) {
        item->SetCellKind(column, kind, m_header->GetColumnCount());
        RefreshLine(item);
    }
}

bool wxTreeListMainWindow::IsCellChecked(const wxTreeItemId& id, int column) const
{
    const wxTreeListItem* item = itemOf(id);
    return item && item->IsChecked(column);
}

void wxTreeListMainWindow::SetCellChecked(const wxTreeItemId& id, int column, bool checked)
{
    if (wxTreeListItem* item = itemOf(id); item && m_header) {
        item->SetChecked(column, checked, m_header->GetColumnCount());
        RefreshLine(item);
    }
}

// ---------------------------------------------------------------------------------------
// fonts, colours, image lists

void wxTreeListMainWindow::MeasureIfInvalid(wxTreeListItem* item)
{
    if (item->IsSizeValid())
        return;
    // With one height for all rows only the font's line height matters here; a text is
    // measured once its row is hit, edited or painted.
    if (HasTreeFlag(wxTR_HAS_VARIABLE_ROW_HEIGHT))
        CalculateSize(item);
    else
        CalculateHeight(item);
}

void wxTreeListMainWindow::InvalidateSizes(wxTreeListItem* item)
{
    // The lambda returns true for every item.
    ForEachInSubtree(item, [](wxTreeListItem* i) {
        i->SetSizeValid(false);
        return true;
    });
}

bool wxTreeListMainWindow::SetFont(const wxFont& font)
{
    wxScrolledCanvas::SetFont(font);
    m_normalFont = font;
    m_boldFont = font.Bold();
    // -1 marks both cached text heights as unknown, so FontTextHeight measures the new fonts.
    m_normalTextHeight = m_boldTextHeight = -1;
    // Every row was measured with the old font.
    InvalidateSizes(m_root);
    CalculateLineHeight();
    m_dirty = true;
    return true;
}

bool wxTreeListMainWindow::SetBackgroundColour(const wxColour& colour)
{
    // When the base class reports no change, there is no repaint.
    if (!wxScrolledCanvas::SetBackgroundColour(colour))
        return false;
    Refresh();
    return true;
}

bool wxTreeListMainWindow::SetForegroundColour(const wxColour& colour)
{
    if (!wxScrolledCanvas::SetForegroundColour(colour))
        return false;
    Refresh();
    return true;
}

void wxTreeListMainWindow::AssignImageList(wxImageList* list)
{
    // A null list is not owned, so there is nothing to delete later.
    ReplaceImageList(list, list != nullptr);
}

void wxTreeListMainWindow::SetImageList(wxImageList* list)
{
    ReplaceImageList(list, false);
}

void wxTreeListMainWindow::ReplaceImageList(wxImageList* list, bool own)
{
    // Giving back the list already held does not free it.
    if (m_ownsImageList && m_imageList != list)
        delete m_imageList;
    m_imageList = list;
    m_ownsImageList = own;
    // Row heights include the image height, so every row is measured again.
    InvalidateSizes(m_root);
    UpdateMetrics();
    m_dirty = true;
    // The line height grows to fit the tallest image in the new list.
    CalculateLineHeight();
}

void wxTreeListMainWindow::AssignButtonsImageList(wxImageList* list)
{
    // Item sizes are left valid here because they use the image list's height, not the buttons'.
    if (m_ownsButtonsImageList && m_buttonsImageList != list)
        delete m_buttonsImageList;
    m_buttonsImageList = list;
    m_ownsButtonsImageList = list != nullptr;
    UpdateMetrics();
    m_dirty = true;
    CalculateLineHeight();
}

void wxTreeListMainWindow::SetLineSpacing(int spacing)
{
    // A negative spacing becomes 0.
    m_lineSpacing = std::max(0, spacing);
    CalculateLineHeight();
    m_dirty = true;
}

void wxTreeListMainWindow::SetMainColumn(int column)
{
    // An index outside the header's columns is ignored.
    if (m_header && column >= 0 && column < m_header->GetColumnCount()) {
        m_mainColumn = column;
        // Item sizes are measured from the main column's text.
        InvalidateSizes(m_root);
        m_dirty = true;
    }
}

// ---------------------------------------------------------------------------------------
// metrics and layout

bool wxTreeListMainWindow::HasButtons() const
{
    return m_buttonsImageList || HasTreeFlag(wxTR_HAS_BUTTONS) || HasTreeFlag(wxTR_TWIST_BUTTONS);
}

void wxTreeListMainWindow::UpdateMetrics()
{
    // The painting derives these from the image lists; layout and hit tests need the same
    // values even before the first paint.
    if (m_buttonsImageList && m_buttonsImageList->GetImageCount() > 0) {
        // Buttons come from the first image's size; the indent is at least 16, so a 20-wide button
        // gives 22.
        m_buttonsImageList->GetSize(0, m_btnWidth, m_btnHeight);
        m_indent = std::max(m_btnWidth + 2, 16);
    } else if (HasTreeFlag(wxTR_HAS_BUTTONS) || HasTreeFlag(wxTR_TWIST_BUTTONS)) {
        // Drawn buttons are 9 by 9, giving an indent of max(14, 16) = 16.
        m_btnWidth = 9;
        m_btnHeight = 9;
        m_indent = std::max(m_btnWidth + 5, 16);
    } else {
        // Without buttons the indent keeps its last value.
        m_btnWidth = 0;
        m_btnHeight = 0;
    }
    // Halves round down, so a 9-wide button gives 4.
    m_btnWidth2 = m_btnWidth / 2;
    m_btnHeight2 = m_btnHeight / 2;
    if (m_imageList && m_imageList->GetImageCount() > 0)
        m_imageList->GetSize(0, m_imgWidth, m_imgHeight);
    else
        m_imgWidth = m_imgHeight = 0;
    m_imgWidth2 = m_imgWidth / 2;
    m_imgHeight2 = m_imgHeight / 2;
}

void wxTreeListMainWindow::CalculateLineHeight()
{
    // "Hg" spans the top of capitals and the descenders, so it gives a full line of text.
    int h = GetCharHeight();
    wxCoord w = 0, th = 0;
    GetTextExtent("Hg", &w, &th, nullptr, nullptr, &m_normalFont);
    // At least one pixel, plus the spacing between lines.
    h = std::max<int>(th, 1) + m_lineSpacing;
    for (wxImageList* list : {m_imageList, m_buttonsImageList}) {
        if (!list)
            continue;
        for (int i = 0; i < list->GetImageCount(); ++i) {
            int iw = 0, ih = 0;
            list->GetSize(i, iw, ih);
            // Each image of both lists is checked, so one tall image raises every row.
            if (ih + m_lineSpacing > h)
                h = ih + m_lineSpacing;
        }
    }
    // Adds 10% to tall lines and 2 pixels to short ones: 40 becomes 44, 16 becomes 18.
    m_lineHeight = h >= 30 ? h + h / 10 : h + 2;
}

int wxTreeListMainWindow::GetRowHeight(const wxTreeListItem* item) const
{
    // With one height for all rows, items' own heights are ignored.
    return HasTreeFlag(wxTR_HAS_VARIABLE_ROW_HEIGHT) ? item->GetHeight() : m_lineHeight;
}

const wxFont& wxTreeListMainWindow::ItemFont(const wxTreeListItem* item) const
{
    // An attribute font takes precedence over the bold flag.
    if (item->GetAttributes() && item->GetAttributes()->HasFont())
        return item->GetAttributes()->GetFont();
    return item->IsBold() ? m_boldFont : m_normalFont;
}

int wxTreeListMainWindow::FontTextHeight(const wxFont& font)
{
    // The cache is found by address, so only the two member fonts are cached; an attribute font is
    // measured on every call.
    int* cached = &font == &m_normalFont ? &m_normalTextHeight : &font == &m_boldFont ? &m_boldTextHeight : nullptr;
    if (cached && *cached >= 0)
        return *cached;
    wxCoord w = 0, h = 0;
    GetTextExtent("H", &w, &h, nullptr, nullptr, &font);
    if (cached)
        *cached = h;
    return h;
}

void wxTreeListMainWindow::CalculateHeight(wxTreeListItem* item)
{
    // Only the font and image height matter; the text is not measured here.
    int h = std::max<int>(m_imgHeight, FontTextHeight(ItemFont(item)));
    h = h >= 30 ? h + h / 10 : h + 2;
    item->SetHeight(h);
    // The shared line height only ever grows here, never shrinks.
    if (m_lineHeight < h)
        m_lineHeight = h;
    item->SetSizeValid(true);
}

void wxTreeListMainWindow::EnsureWidth(wxTreeListItem* item)
{
    if (item->IsWidthValid())
        return;
    const wxFont& font = ItemFont(item);
    wxCoord tw = 0, th = 0;
    const wxString text = GetItemText(wxTreeItemId(item), m_mainColumn);
    if (!text.empty())
        GetTextExtent(text, &tw, &th, nullptr, nullptr, &font);
    // Width is image plus text plus 2; an empty text adds nothing.
    item->SetWidth(m_imgWidth + tw + 2);
    item->SetWidthValid(true);
}

void wxTreeListMainWindow::CalculateSize(wxTreeListItem* item)
{
    const wxFont& font = ItemFont(item);
    wxCoord tw = 0, th = 0;
    const wxString text = GetItemText(wxTreeItemId(item), m_mainColumn);
    // An empty text is measured as "H" to get a height, and its width is then dropped.
    GetTextExtent(text.empty() ? wxString("H") : text, &tw, &th, nullptr, nullptr, &font);
    if (text.empty())
        tw = 0;
    int h = std::max<int>(m_imgHeight, th);
    h = h >= 30 ? h + h / 10 : h + 2;
    item->SetHeight(h);
    if (m_lineHeight < h)
        m_lineHeight = h;
    // A 50-pixel text beside a 16-pixel image gives a width of 68.
    item->SetWidth(m_imgWidth + tw + 2);
    item->SetSizeValid(true);
    item->SetWidthValid(true);
}

int wxTreeListMainWindow::MainColumnStart() const
{
    // With no header the tree column starts at x = 0.
    return m_header ? m_header->GetColumnStart(m_mainColumn) : 0;
}

int wxTreeListMainWindow::ItemX(int level, int columnStart) const
{
    // Lines at the root need a wider left margin.
    const int margin = HasTreeFlag(wxTR_LINES_AT_ROOT) ? 7 : 2;
    const int button = HasButtons() ? m_btnWidth - m_btnWidth2 : m_indent - m_indent / 2;
    // With the root hidden, its children are placed as level 0.
    const int shownLevel = HasTreeFlag(wxTR_HIDE_ROOT) ? level - 1 : level;
    // With lines at root, 9-pixel buttons and an indent of 16, level 2 in a column starting at 0
    // is at 7 + 5 + 32 = 44.
    return columnStart + margin + button + m_indent * shownLevel;
}

void wxTreeListMainWindow::CalculateLevel(wxTreeListItem* item, int level, int& y, int columnStart)
{
    // A hidden root takes no row and gets no position; its children are laid out at level 1.
    if (item == m_root && HasTreeFlag(wxTR_HIDE_ROOT)) {
        for (wxTreeListItem* child : item->GetChildren())
            CalculateLevel(child, level + 1, y, columnStart);
        return;
    }
    MeasureIfInvalid(item);
    item->SetX(ItemX(level, columnStart));
    item->SetY(y);
    item->SetTextX(ComputeTextX(item));
    // y is the running top of the next row, passed by reference through the whole walk.
    y += GetRowHeight(item);
    // Children of a collapsed item keep their last positions; they are not shown.
    if (!item->IsExpanded())
        return;
    for (wxTreeListItem* child : item->GetChildren())
        CalculateLevel(child, level + 1, y, columnStart);
}

void wxTreeListMainWindow::CalculatePositions()
{
    if (!m_root)
        return;
    // Metrics first, since ItemX and ComputeTextX read them.
    UpdateMetrics();
    // Rows start at the top edge, where the painting puts them, so that hit tests made
    // between a layout and the next paint see the rows where they are drawn.
    int y = 0;
    CalculateLevel(m_root, 0, y, MainColumnStart());
}

wxTreeListItem* wxTreeListMainWindow::LastShownIn(wxTreeListItem* item) const
{
    // Follows the last child down while it is expanded and has children, which gives the bottom
    // row.
    while (item && item->IsExpanded() && !item->GetChildren().empty())
        item = item->GetChildren().back();
    return item;
}

int wxTreeListMainWindow::GetVirtualHeightOfItems() const
{
    const wxTreeListItem* last = LastShownIn(m_root);
    // A hidden root with nothing shown below it gives a height of 0.
    if (!last || (last == m_root && HasTreeFlag(wxTR_HIDE_ROOT)))
        return 0;
    // Uses positions from the last layout, so it is only current after CalculatePositions.
    return last->GetY() + GetRowHeight(last);
}

void wxTreeListMainWindow::AdjustMyScrollbars()
{
    if (!m_root) {
        SetScrollbars(0, 0, 0, 0);
        return;
    }
    int xUnit = 0, yUnit = 0;
    GetScrollPixelsPerUnit(&xUnit, &yUnit);
    // With no scroll units set yet, one character wide and one line high are used.
    if (xUnit == 0)
        xUnit = std::max(1, GetCharWidth());
    if (yUnit == 0)
        yUnit = std::max(1, m_lineHeight);
    // One extra unit plus 2 pixels of room below the last row.
    const int height = GetVirtualHeightOfItems() + yUnit + 2;
    const int width = (m_header ? m_header->GetWidth() : 0) + 2;
    int xPos = 0, yPos = 0;
    GetViewStart(&xPos, &yPos);
    // When the content fits the client width, the sideways scroll goes back to 0.
    if (width < GetClientSize().GetWidth())
        xPos = 0;
    // Pixel sizes are turned into whole units and round down: 300 pixels at 8 per unit give 37
    // units.
    SetScrollbars(xUnit, yUnit, width / xUnit, height / yUnit, xPos, yPos, true);
}

void wxTreeListMainWindow::UpdateNow()
{
    if (!m_dirty)
        return;
    // Cleared first, so a layout step that marks the tree dirty again gets another pass on the
    // next idle.
    m_dirty = false;
    // Positions come before the scrollbars, which use the new height.
    CalculatePositions();
    Refresh();
    AdjustMyScrollbars();
}

void wxTreeListMainWindow::OnIdle(wxIdleEvent& event)
{
    UpdateNow();
    // Skip lets other handlers get the idle event as well.
    event.Skip();
}

void wxTreeListMainWindow::RefreshLine(wxTreeListItem* item)
{
    // While dirty, row positions are stale and UpdateNow repaints the whole window anyway.
    if (m_dirty || !item)
        return;
    // The row runs the wider of the header and the client area.
    const int width = std::max(m_header ? m_header->GetWidth() : 0, GetClientSize().GetWidth());
    wxRect rect(0, item->GetY(), width, GetRowHeight(item));
    // Rows are kept in content coordinates, so they are moved into the scrolled view before
    // refreshing.
    CalcScrolledPosition(rect.x, rect.y, &rect.x, &rect.y);
    RefreshRect(rect);
}

void wxTreeListMainWindow::RefreshSelected()
{
    ForEachInSubtree(m_root, [this](wxTreeListItem* item) {
        if (item->IsSelected())
            RefreshLine(item);
        // The lambda returns whether the item is expanded.
        return item->IsExpanded();
    });
    // The current item is repainted as well, selected or not.
    if (m_current)
        RefreshLine(m_current);
}

void wxTreeListMainWindow::ScrollTo(const wxTreeItemId& id)
{
    wxTreeListItem* item = itemOf(id);
    if (!item)
        return;
    // Fresh positions are needed to scroll to the right row; m_dirty stays set, so the next idle
    // still relays out and repaints.
    if (m_dirty)
        CalculatePositions();
    int xUnit = 0, yUnit = 0;
    GetScrollPixelsPerUnit(&xUnit, &yUnit);
    if (xUnit == 0)
        xUnit = std::max(1, GetCharWidth());
    if (yUnit == 0)
        yUnit = std::max(1, m_lineHeight);
    int startX = 0, startY = 0;
    GetViewStart(&startX, &startY);
    // The view start is in scroll units and is turned into pixels to compare with the row's y.
    const int viewTop = startY * yUnit;
    const int clientHeight = GetClientSize().GetHeight();
    const int itemY = item->GetY();
    const int rowHeight = GetRowHeight(item);
    const int width = (m_header ? m_header->GetWidth() : 0) + 2;
    const int height = GetVirtualHeightOfItems() + yUnit + 2;
    // A row above the top, or within 3 pixels of it, is brought to the top.
    if (itemY < viewTop + 3) {
        SetScrollbars(xUnit, yUnit, width / xUnit, height / yUnit, startX, itemY / yUnit, true);
    } else if (itemY + rowHeight > viewTop + clientHeight) {
        // A row below the bottom is brought into view with one unit and 2 pixels of room under it:
        // yUnit 20, client 200, y 400, height 20 give 442 - 200 = 242, so the view starts at unit
        // 12.
        const int bottom = itemY + rowHeight + yUnit + 2;
        SetScrollbars(xUnit, yUnit, width / xUnit, height / yUnit, startX,
                      std::max(0, bottom - clientHeight) / yUnit, true);
    }
    // The header moves with the horizontal scroll.
    if (m_header)
        m_header->FollowScroll();
}

void wxTreeListMainWindow::EnsureVisible(const wxTreeItemId& id)
{
    wxTreeListItem* item = itemOf(id);
    if (!item)
        return;
    std::vector<wxTreeListItem*> ancestors;
    // Ancestors are collected from the parent up and expanded from the root down.
    for (wxTreeListItem* p = item->GetParent(); p; p = p->GetParent())
        ancestors.push_back(p);
    // Any Expand that is vetoed leaves that ancestor closed, and the item may stay hidden.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        Expand(wxTreeItemId(*it));
    // ScrollTo lays out again, since the expansions marked the tree dirty.
    ScrollTo(id);
    RefreshLine(item);
}

void wxTreeListMainWindow::ScrollWindow(int dx, int dy, const wxRect* rect)
{
    wxScrolledCanvas::ScrollWindow(dx, dy, rect);
    // Every change of the view passes here (scrollbar, wheel, keyboard, ScrollTo); the
    // header follows a sideways move at once.
    if (dx != 0 && m_header) {
        m_header->FollowScroll();
        m_header->Refresh();
        m_header->Update();
    }
}

int wxTreeListMainWindow::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b)
{
    // Sorting order comes from the outer control.
    return m_owner->OnCompareItems(a, b);
}

// Where the tree column's text starts in its row, as the painting places it: after the
// button, the image and a check box.
int wxTreeListMainWindow::ComputeTextX(wxTreeListItem* item) const
{
    // With buttons, the text moves past the button's right half plus 5; without them, it moves
    // back half an indent.
    int tx = item->GetX() + 2 + (HasButtons() ? m_btnWidth - m_btnWidth2 + 5 : -m_indent / 2);
    const int image = item->GetCurrentImage();
    // An image index outside the image list counts as no image.
    const bool hasImage = image != -1 && m_imageList && image < m_imageList->GetImageCount();
    const int imageSpace = hasImage ? m_imgWidth + 2 : 0;
    const int alignment = m_header ? m_header->GetColumn(m_mainColumn).GetAlignment() : wxALIGN_LEFT;
    if (alignment == wxALIGN_RIGHT || alignment == wxALIGN_CENTER) {
        // Right and center alignment need the text width, which is measured here on demand.
        const_cast<wxTreeListMainWindow*>(this)->EnsureWidth(item);
        const int cw = m_header->GetColumnWidth(m_mainColumn);
        const int tw = std::max(0, item->GetWidth() - m_imgWidth - 2);
        // The free space in the column: width 200, image space 18 and text 60 give 200 - 18 - 60 -
        // 2 = 120.
        const int slack = std::max(cw - imageSpace - tw - 2, 0);
        // Right alignment moves the text by all of the free space and center alignment by half,
        // 120 or 60 in that case.
        tx += alignment == wxALIGN_RIGHT ? slack : slack / 2;
    }
    tx += imageSpace;
    // A check box in the tree column takes two button widths less 2.
    if (item->GetCellKind(m_mainColumn) == wxTL_CELL_CHECK)
        tx += 2 * m_btnWidth - 2;
    return tx;
}

} // namespace wx
