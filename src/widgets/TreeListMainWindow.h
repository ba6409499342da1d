#pragma once
// The scrolled tree area of the tree-list control: the item tree, its layout and painting,
// selection, keyboard and mouse handling, and the start of in-place edits.

#include "widgets/TreeListColumns.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/itemattr.h>
#include <wx/pen.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>
#include <wx/treebase.h>

#include <vector>

namespace wx {

// Text colour, background colour and font of one item.
using wxTreeItemAttr = ::wxItemAttr;

// Style bits of the tree-list control beyond the usual tree styles.
enum : long
{
    // An item with children is drawn as one cell over the whole row; no column lines; only
    // items without descendants are edited in place.
    wxTL_PARENT_ROWS = 0x0002,
    // Cell texts come from wxTreeListCtrl::OnGetItemText.
    wxTL_VIRTUAL_TEXTS = 0x4000,
    // Vertical lines at the right edge of every column.
    wxTL_COLUMN_LINES = 0x8000
};

// Hit-test flag: the point is in a column other than the tree column.
constexpr int wxTREE_HITTEST_ONITEMCOLUMN = 0x2000;

// Cell kinds.
enum { wxTL_CELL_PLAIN = 0, wxTL_CELL_CHECK = 1 };

class wxTreeListMainWindow;
class wxTreeListCtrl;
class wxTreeListEditorState;

class wxTreeListItem
{
public:
    enum Flags : unsigned
    {
        Collapsed = 0x01,
        Selected = 0x02,
        HasPlusFlag = 0x04,
        Bold = 0x08,
        OwnsAttributes = 0x10
    };

    wxTreeListItem(wxTreeListMainWindow* owner, wxTreeListItem* parent, const wxArrayString& texts, int image,
                   int selectedImage, void* data);
    ~wxTreeListItem();
    wxTreeListItem(const wxTreeListItem&) = delete;
    wxTreeListItem& operator=(const wxTreeListItem&) = delete;

    wxTreeListItem* GetParent() const { return m_parent; }
    // Position among the parent's children, kept up to date by the main window so that
    // walking to a sibling costs the same in a list of 100,000 as in one of ten.
    size_t GetIndex() const { return m_index; }
    void SetIndex(size_t index) { m_index = index; }
    wxTreeListItem* GetNextSibling() const;
    wxTreeListItem* GetPrevSibling() const;
    std::vector<wxTreeListItem*>& GetChildren() { return m_children; }
    const std::vector<wxTreeListItem*>& GetChildren() const { return m_children; }
    bool HasChildren() const { return !m_children.empty(); }
    bool HasPlus() const { return (m_flags & HasPlusFlag) || !m_children.empty(); }
    void SetHasPlus(bool on) { setFlag(HasPlusFlag, on); }
    bool IsExpanded() const { return !(m_flags & Collapsed); }
    void Expand() { setFlag(Collapsed, false); }
    void Collapse() { setFlag(Collapsed, true); }
    bool IsSelected() const { return m_flags & Selected; }
    void SetSelected(bool on) { setFlag(Selected, on); }
    bool IsBold() const { return m_flags & Bold; }
    void SetBold(bool on) { setFlag(Bold, on); SetSizeValid(false); }

    // Raw stored text, without the virtual-texts indirection.
    wxString GetStoredText(int column) const;
    void SetText(int column, const wxString& text, int columnCount);
    const wxArrayString& GetTexts() const { return m_texts; }
    void AddEmptyText() { m_texts.Add(wxString()); }

    int GetImage(int which = wxTreeItemIcon_Normal) const { return m_images[which]; }
    void SetImage(int image, int which) { m_images[which] = static_cast<short>(image); SetSizeValid(false); }
    // Image of the item for its state (expanded, selected); -1 falls back to the normal one.
    int GetCurrentImage() const;
    int GetColumnImage(int column) const;
    void SetColumnImage(int column, int image, int columnCount);

    int GetCellKind(int column) const;
    void SetCellKind(int column, int kind, int columnCount);
    bool IsChecked(int column) const;
    void SetChecked(int column, bool checked, int columnCount);

    void* GetData() const { return m_data; }
    void SetData(void* data) { m_data = data; }
    wxTreeItemAttr* GetAttributes() const { return m_attr; }
    // Takes ownership when own is true.
    void SetAttributes(wxTreeItemAttr* attr, bool own);
    wxWindow* GetWindow() const { return m_window; }
    void SetWindow(wxWindow* window) { m_window = window; }

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    void SetX(int x) { m_x = x; }
    void SetY(int y) { m_y = y; }
    int GetTextX() const { return m_textX; }
    void SetTextX(int x) { m_textX = x; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetHeight(int h);
    void SetWidth(int w);
    // The row height and the width are measured apart: layout needs every shown row's
    // height, the width only matters for rows that are hit, edited or painted.
    bool IsSizeValid() const { return m_sizeValid; }
    void SetSizeValid(bool valid) { m_sizeValid = valid; if (!valid) m_widthValid = false; }
    bool IsWidthValid() const { return m_widthValid; }
    void SetWidthValid(bool valid) { m_widthValid = valid; }

    // Number of levels below the root (0 for the root).
    int GetLevel() const;
    bool IsDescendantOf(const wxTreeListItem* ancestor) const;

private:
    void setFlag(unsigned f, bool on) { m_flags = on ? (m_flags | f) : (m_flags & ~f); }

    wxTreeListMainWindow* m_owner;
    wxArrayString m_texts;
    void* m_data;
    std::vector<wxTreeListItem*> m_children;
    wxTreeListItem* m_parent;
    size_t m_index = 0;
    wxTreeItemAttr* m_attr = nullptr;
    short m_images[4];
    wxArrayShort m_columnImages;
    wxArrayShort m_cellKinds;
    wxArrayShort m_cellChecks;
    int m_x = 0;
    int m_y = 0;
    int m_textX = 0;
    int m_width = 0;   // 16 bits wide in the record: kept within that range
    int m_height = 0;  // 8 bits wide in the record: kept within 0..255
    wxWindow* m_window = nullptr;
    unsigned m_flags = Collapsed;
    bool m_sizeValid = false;  // the size depends only on text, images and font
    bool m_widthValid = false;
};

// Visits item and the items below it depth first in display order, without recursion: a
// deep tree must not exhaust the stack. visit(i) returns whether to go below i; it runs
// before i's children are read, so it may add some (an item filled as it expands).
template <class Visit>
void ForEachInSubtree(wxTreeListItem* item, Visit visit)
{
    std::vector<wxTreeListItem*> stack;
    if (item)
        stack.push_back(item);
    while (!stack.empty()) {
        wxTreeListItem* i = stack.back();
        stack.pop_back();
        if (!visit(i))
            continue;
        const std::vector<wxTreeListItem*>& children = i->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

class wxTreeListMainWindow;

// Starts the in-place edit of the current cell after a slow second click.
class wxTreeListRenameTimer : public wxTimer
{
public:
    explicit wxTreeListRenameTimer(wxTreeListMainWindow* owner) : m_owner(owner) {}
    void Notify() override;

private:
    wxTreeListMainWindow* m_owner;
};

class wxTreeListMainWindow : public wxScrolledCanvas
{
public:
    wxTreeListMainWindow(wxTreeListCtrl* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxValidator& validator = wxDefaultValidator,
                         const wxString& name = "wxtreelistmainwindow");
    ~wxTreeListMainWindow() override;

    void SetHeaderWindow(wxTreeListHeaderWindow* header) { m_header = header; }
    wxTreeListHeaderWindow* GetHeaderWindow() const { return m_header; }
    wxTreeListCtrl* GetOwner() const { return m_owner; }

    // Items.
    wxTreeItemId AddRoot(const wxString& text, wxWindow* window = nullptr, int image = -1, int selectedImage = -1,
                         void* data = nullptr);
    wxTreeItemId InsertItem(const wxTreeItemId& parent, size_t index, const wxString& text, wxWindow* window = nullptr,
                            int image = -1, int selectedImage = -1, void* data = nullptr);
    wxTreeItemId AppendItem(const wxTreeItemId& parent, const wxString& text, wxWindow* window = nullptr,
                            int image = -1, int selectedImage = -1, void* data = nullptr);
    void DeleteRoot();
    // Deletes an item with its subtree (the root: as DeleteRoot).
    void Delete(const wxTreeItemId& item);
    void DeleteChildren(const wxTreeItemId& item);

    wxTreeItemId GetRootItem() const { return wxTreeItemId(m_root); }
    wxTreeItemId GetItemParent(const wxTreeItemId& item) const;
    size_t GetChildrenCount(const wxTreeItemId& item, bool recursively = true) const;
    wxTreeItemId GetFirstChild(const wxTreeItemId& item) const;
    wxTreeItemId GetNextSibling(const wxTreeItemId& item) const;
    wxTreeItemId GetPrevSibling(const wxTreeItemId& item) const;
    wxTreeItemId GetLastChild(const wxTreeItemId& item) const;

    void Expand(const wxTreeItemId& item);
    void Collapse(const wxTreeItemId& item);
    void Toggle(const wxTreeItemId& item);
    void ExpandAll(const wxTreeItemId& item);
    bool IsExpanded(const wxTreeItemId& item) const;

    wxString GetItemText(const wxTreeItemId& item, int column) const;
    void SetItemText(const wxTreeItemId& item, int column, const wxString& text);
    int GetItemImage(const wxTreeItemId& item, int column, wxTreeItemIcon which = wxTreeItemIcon_Normal) const;
    void SetItemImage(const wxTreeItemId& item, int column, int image, wxTreeItemIcon which = wxTreeItemIcon_Normal);
    void SetItemBold(const wxTreeItemId& item, bool bold);
    bool IsBold(const wxTreeItemId& item) const;
    void SetItemHeight(const wxTreeItemId& item, int height);
    void* GetItemData(const wxTreeItemId& item) const;
    void SetItemData(const wxTreeItemId& item, void* data);
    bool HasChildren(const wxTreeItemId& item) const;
    void SetItemHasChildren(const wxTreeItemId& item, bool has);
    void SetCellKind(const wxTreeItemId& item, int column, int kind);
    bool IsCellChecked(const wxTreeItemId& item, int column) const;
    void SetCellChecked(const wxTreeItemId& item, int column, bool checked);

    // Selection.
    void SelectItem(const wxTreeItemId& item, const wxTreeItemId& lastItem = wxTreeItemId(), bool unselectOthers = true);
    void UnselectAll();
    bool IsSelected(const wxTreeItemId& item) const;
    size_t GetSelections(wxArrayTreeItemIds& out) const;
    wxTreeItemId GetSelection() const { return wxTreeItemId(m_singleSelection); }
    wxTreeItemId GetCurrentItem() const { return wxTreeItemId(m_current); }
    void SetCurrentItem(const wxTreeItemId& item);
    int GetCurrentColumn() const { return m_currentColumn; }
    void SetCurrentColumn(int column) { m_currentColumn = column; }

    void EnsureVisible(const wxTreeItemId& item);
    void ScrollTo(const wxTreeItemId& item);
    // Point in unscrolled coordinates.
    wxTreeItemId HitTest(const wxPoint& point, int& flags, int& column);
    // First item after the current one (in display order, wrapping once) whose tree text
    // starts with the prefix, ignoring case.
    wxTreeItemId FindItem(const wxTreeItemId& from, const wxString& prefix);
    wxTreeItemId GetNextShown(const wxTreeItemId& item) const;
    // Item at the top of the display order (the root, or its first child with a hidden root).
    wxTreeItemId GetTopItem() const;

    // Editing.
    void EditLabel(const wxTreeItemId& item, int column);
    void OnRenameAccept();
    wxTreeItemId GetEditItem() const { return wxTreeItemId(m_editItem); }
    bool* EditAcceptFlag() { return &m_editAccept; }
    wxString* EditResult() { return &m_editResult; }
    int GetEditColumn() const { return m_editColumn; }
    wxWindow* GetEditControl() const { return m_editControl; }
    // Editors announce themselves when they open and when they go away.
    void AttachEditor(wxWindow* editor, wxTreeListEditorState* state);
    void ForgetEditControl(wxWindow* editor);

    // Looks.
    bool SetFont(const wxFont& font) override;
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    void AssignImageList(wxImageList* list);
    void SetImageList(wxImageList* list);
    void AssignButtonsImageList(wxImageList* list);
    wxImageList* GetImageList() const { return m_imageList; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetIndent() const { return m_indent; }
    int GetLineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(int spacing);
    int GetMainColumn() const { return m_mainColumn; }
    void SetMainColumn(int column);
    int GetRowHeight(const wxTreeListItem* item) const;
    // Measures the item's width when a change left it unknown.
    void EnsureWidth(wxTreeListItem* item);
    const wxFont& GetNormalFont() const { return m_normalFont; }
    const wxFont& GetBoldFont() const { return m_boldFont; }

    // Layout state.
    void MarkDirty() { m_dirty = true; }
    bool IsDirty() const { return m_dirty; }
    // Runs what the idle handler runs when dirty: layout, full repaint, scrollbars.
    void UpdateNow();
    void CalculatePositions();
    void AdjustMyScrollbars();
    void RefreshLine(wxTreeListItem* item);
    void RefreshSelected();
    int GetVirtualHeightOfItems() const;
    // Paints the rows that meet the update rectangle (unscrolled coordinates) on a DC
    // prepared for unscrolled drawing.
    void PaintTo(wxDC& dc, const wxRect& update);

    // The text as drawn in a cell of width `width` when it starts `offset` pixels into the
    // cell: unchanged when it fits, else cut and ended with "...".
    wxString ShortenText(wxDC& dc, const wxString& text, int offset, int width) const;

    // Metrics the painting derives from the image lists and style.
    int GetButtonWidth() const { return m_btnWidth; }
    int GetImageWidth() const { return m_imgWidth; }

    // Timers of the mouse and keyboard handling (for tests to inspect or run out).
    wxTimer& DragTimer() { return m_dragTimer; }
    wxTimer& FindTimer() { return m_findTimer; }
    wxTreeListRenameTimer& RenameTimer() { return m_renameTimer; }
    bool IsDragging() const { return m_dragging; }
    const wxString& GetFindText() const { return m_findText; }

    // A tree event with the control's id and the control as its object.
    wxTreeEvent MakeTreeEvent(wxEventType type, wxTreeListItem* item) const;
    // Sends it to the control's handler; answers whether it was allowed (not vetoed).
    bool DispatchTreeEvent(wxTreeEvent& event, bool* processed = nullptr);
    bool SendTreeEvent(wxEventType type, wxTreeListItem* item, wxTreeListItem* oldItem = nullptr);

    long GetTreeStyle() const { return GetWindowStyleFlag(); }
    bool HasTreeFlag(long flag) const { return (GetWindowStyleFlag() & flag) != 0; }

    // Compares two items through the control's virtual operation.
    virtual int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b);

private:
    friend class wxTreeListItem;

    void OnPaint(wxPaintEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    void CalculateLineHeight();
    void CalculateSize(wxTreeListItem* item);
    // Height from the font's line height (cached per font), width left for EnsureWidth.
    void CalculateHeight(wxTreeListItem* item);
    // CalculateSize or CalculateHeight (one height for all rows) for an item whose size
    // is no longer valid.
    void MeasureIfInvalid(wxTreeListItem* item);
    const wxFont& ItemFont(const wxTreeListItem* item) const;
    int FontTextHeight(const wxFont& font);
    void CalculateLevel(wxTreeListItem* item, int level, int& y, int x_colstart);
    void InvalidateSizes(wxTreeListItem* item);
    // Takes ownership when own is true.
    void ReplaceImageList(wxImageList* list, bool own);
    void UpdateMetrics();
    int ItemX(int level, int columnStart) const;
    int MainColumnStart() const;
    bool HasButtons() const;

    void PaintLevel(wxTreeListItem* item, wxDC& dc, int level, int& y, int x_colstart, const wxRect& update);
    void PaintItem(wxTreeListItem* item, wxDC& dc);

    void DeleteChildrenOf(wxTreeListItem* item);
    void DeleteOne(wxTreeListItem* item);
    void ForgetItem(wxTreeListItem* item);
    void CancelEdit();
    void CommitOpenEditor();
    void UnselectAllChildren(wxTreeListItem* item);
    bool TagAllChildrenUntilLast(wxTreeListItem* crt, wxTreeListItem* last);
    void SelectItemRange(wxTreeListItem* a, wxTreeListItem* b);
    void FillArray(wxTreeListItem* item, wxArrayTreeItemIds& out) const;
    wxTreeListItem* HitTestItem(wxTreeListItem* item, const wxPoint& point, int& flags, int& column, int level);
    wxTreeListItem* LastShownIn(wxTreeListItem* item) const;
    void DoSelect(wxTreeListItem* item, bool shift, bool ctrl);
    void StartFind(wxChar ch);
    wxTreeListItem* TopItem() const;
    wxTreeListItem* NextShown(wxTreeListItem* item) const;
    int ComputeTextX(wxTreeListItem* item) const;

    wxTreeListCtrl* m_owner;
    wxTreeListHeaderWindow* m_header = nullptr;
    int m_mainColumn = 0;
    wxTreeListItem* m_root = nullptr;
    wxTreeListItem* m_current = nullptr;
    wxTreeListItem* m_shiftItem = nullptr;
    wxTreeListItem* m_singleSelection = nullptr;
    wxTreeListItem* m_editItem = nullptr;
    wxTreeListItem* m_dragItem = nullptr;  // drag target, painted like a selection
    wxTreeListItem* m_pressedItem = nullptr;  // under the last button press: what a drag moves
    int m_currentColumn = -1;
    int m_indent = 16;
    int m_lineSpacing = 4;
    int m_lineHeight = 15;
    int m_btnWidth = 0, m_btnWidth2 = 0, m_btnHeight = 0, m_btnHeight2 = 0;
    int m_imgWidth = 0, m_imgWidth2 = 0, m_imgHeight = 0, m_imgHeight2 = 0;
    wxFont m_normalFont;
    wxFont m_boldFont;
    int m_normalTextHeight = -1;  // -1: not measured for the current font
    int m_boldTextHeight = -1;
    wxBrush m_hilightBrush;
    wxBrush m_hilightUnfocusedBrush;
    wxPen m_dottedPen;
    wxPen m_focusPen;
    wxImageList* m_imageList = nullptr;
    wxImageList* m_stateImageList = nullptr;
    wxImageList* m_buttonsImageList = nullptr;
    bool m_ownsImageList = false;
    bool m_ownsStateImageList = false;
    bool m_ownsButtonsImageList = false;
    bool m_hasFocus = false;
    bool m_dirty = false;
    bool m_stopPaint = false;

    wxTimer m_dragTimer;
    int m_dragCount = 0;
    bool m_dragging = false;
    bool m_lastOnSame = false;
    bool m_leftDownSelection = false;
    wxTimer m_findTimer;
    wxString m_findText;
    bool m_justChosen = false;

    bool m_editAccept = false;
    wxString m_editResult;
    wxWindow* m_editControl = nullptr;
    wxTreeListEditorState* m_editState = nullptr;
    int m_editColumn = -1;
    wxTreeListRenameTimer m_renameTimer;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
