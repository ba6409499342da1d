/*
 * Declares the tree-list control, which owns a header window and a main window as children and
 * forwards most of its calls to one of them. Column methods reach the header window and item
 * methods reach the main window. Both pointers are null until Create succeeds, and the column and
 * item methods use them without a check. OnGetItemText and OnCompareItems are the virtual hooks a
 * subclass overrides.
 */
#pragma once
// The tree-list control: a tree in its main column with text columns beside it, under a
// column header.

#include "widgets/TreeListColumns.h"
#include "widgets/TreeListEditors.h"
#include "widgets/TreeListMainWindow.h"

#include <wx/control.h>

namespace wx {

class wxTreeListCtrl : public wxControl
{
public:
    // Default construction creates no window; Create must run before any other call.
    wxTreeListCtrl() = default;
    wxTreeListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = "treelistctrl")
    {
        // The result of Create is dropped; a failed Create leaves both children null.
        Create(parent, id, pos, size, style, validator, name);
    }
    // Deletes the items through the main window while it still exists.
    ~wxTreeListCtrl() override;

    // Scroll bits in the style are kept off the outer control and given to the main window.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = "treelistctrl");

    // Cell text asked for every cell with the virtual-texts style.
    virtual wxString OnGetItemText(void* data, long column) const;
    // Case-sensitive comparison of the tree texts by character code.
    virtual int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b);

    wxTreeListHeaderWindow* GetHeaderWindow() const { return m_header; }
    wxTreeListMainWindow* GetMainWindow() const { return m_main; }
    // Pixel height given to the header window; 0 until CalculateAndSetHeaderHeight has run.
    int GetHeaderHeight() const { return m_headerHeight; }
    // Measures the header font and relays out when the height changes; call it after changing the
    // header font.
    void CalculateAndSetHeaderHeight();
    // Places the header across the full client width and the main window in the remaining area.
    void DoHeaderLayout();

    // Columns.
    void AddColumn(const wxTreeListColumnInfo& info);
    // Builds a column that is shown and not editable, with no image.
    void AddColumn(const wxString& text, int width = 100, int alignment = wxALIGN_LEFT)
    {
        AddColumn(wxTreeListColumnInfo(text, width, alignment));
    }
    int GetColumnCount() const;
    const wxTreeListColumnInfo& GetColumn(int column) const;
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;

    // Items.
    void AssignImageList(wxImageList* list);
    wxTreeItemId AddRoot(const wxString& text, wxWindow* window = nullptr, int image = -1, int selectedImage = -1,
                         void* data = nullptr);
    wxTreeItemId AppendItem(const wxTreeItemId& parent, const wxString& text, wxWindow* window = nullptr,
                            int image = -1, int selectedImage = -1, void* data = nullptr);
    wxTreeItemId InsertItem(const wxTreeItemId& parent, size_t index, const wxString& text,
                            wxWindow* window = nullptr, int image = -1, int selectedImage = -1, void* data = nullptr);
    void Delete(const wxTreeItemId& item);
    void DeleteChildren(const wxTreeItemId& item);
    void DeleteRoot();
    wxTreeItemId GetRootItem() const;
    wxTreeItemId GetItemParent(const wxTreeItemId& item) const;
    bool HasChildren(const wxTreeItemId& item) const;
    void Expand(const wxTreeItemId& item);
    void Collapse(const wxTreeItemId& item);
    void Toggle(const wxTreeItemId& item);
    void ExpandAll(const wxTreeItemId& item);
    bool IsExpanded(const wxTreeItemId& item) const;
    // Without a column argument, reads the main column.
    wxString GetItemText(const wxTreeItemId& item) const;
    wxString GetItemText(const wxTreeItemId& item, int column) const;
    void SetItemText(const wxTreeItemId& item, int column, const wxString& text);
    void SetItemImage(const wxTreeItemId& item, int column, int image, wxTreeItemIcon which = wxTreeItemIcon_Normal);
    void* GetItemData(const wxTreeItemId& item) const;
    void SetItemData(const wxTreeItemId& item, void* data);
    void SetItemBold(const wxTreeItemId& item, bool bold);
    // By default every other selection is cleared.
    void SelectItem(const wxTreeItemId& item, bool unselectOthers = true);
    wxTreeItemId GetSelection() const;
    size_t GetSelections(wxArrayTreeItemIds& out) const;
    void EnsureVisible(const wxTreeItemId& item);
    // Opens the editor that the column's edit type selects; a column of type none opens nothing.
    void EditLabel(const wxTreeItemId& item, int column);
    // Point in the main window's client coordinates.
    wxTreeItemId HitTest(const wxPoint& point, int& flags, int& column);

    // Combines this control's bits with the main window's.
    long GetWindowStyleFlag() const override;
    // The tree bits go to the main window, which reads them.
    void SetWindowStyleFlag(long style) override;
    // Focus is redirected to the main window.
    void SetFocus() override;
    // The rectangle applies to the main window only.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // Applied to the main window once it exists.
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    // Sets the header, its header control and the main window, then recomputes the header height.
    bool SetFont(const wxFont& font) override;

protected:
    // A fixed best size of 200 by 200, independent of the columns and items.
    wxSize DoGetBestSize() const override { return wxSize(200, 200); }
    // Without a border style given, the header and the tree area fill the control.
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }

private:
    // Relays out the two children on every resize.
    void OnSize(wxSizeEvent& event);

    // Child windows, destroyed through wxWidgets parenting; null until Create.
    wxTreeListHeaderWindow* m_header = nullptr;
    wxTreeListMainWindow* m_main = nullptr;
    // Height of the header window in pixels, derived from the header font.
    int m_headerHeight = 0;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
