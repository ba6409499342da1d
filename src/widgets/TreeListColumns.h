#pragma once
// Columns of the tree-list control and the header window above its tree area.

#include <wx/cursor.h>
#include <wx/headerctrl.h>
#include <wx/window.h>

#include <vector>

namespace wx {

class wxTreeListMainWindow;
class wxTreeListCtrl;

// Edit types of a column: which in-place editor opens on its cells.
enum
{
    wxTL_EDIT_NONE = 0,
    wxTL_EDIT_TEXT = 1,
    wxTL_EDIT_LONG = 2,
    wxTL_EDIT_DIGITS = 3,
    wxTL_EDIT_COMBO = 4,
    wxTL_EDIT_SPIN = 6
};

class wxTreeListColumnInfo : public wxObject
{
public:
    wxTreeListColumnInfo(const wxString& text = wxEmptyString, int width = 100, int alignment = wxALIGN_LEFT,
                         int image = -1, bool shown = true, bool editable = false, int editType = wxTL_EDIT_NONE);
    wxTreeListColumnInfo(const wxTreeListColumnInfo& other) = default;
    wxTreeListColumnInfo& operator=(const wxTreeListColumnInfo& other) = default;
    ~wxTreeListColumnInfo() override = default;

    const wxString& GetText() const { return m_text; }
    void SetText(const wxString& text) { m_text = text; }
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int GetAlignment() const { return m_alignment; }
    void SetAlignment(int alignment) { m_alignment = alignment; }
    int GetImage() const { return m_image; }
    void SetImage(int image) { m_image = image; }
    int GetSelectedImage() const { return m_selectedImage; }
    void SetSelectedImage(int image) { m_selectedImage = image; }
    bool IsShown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }
    bool IsEditable() const { return m_editable; }
    void SetEditable(bool editable) { m_editable = editable; }
    int GetEditType() const { return m_editType; }
    void SetEditType(int editType) { m_editType = editType; }

    // What every read of a column index out of range sees (width 100).
    static const wxTreeListColumnInfo& Default();

private:
    wxString m_text;
    int m_width;
    int m_alignment;
    int m_image;
    int m_selectedImage = -1;
    bool m_shown;
    bool m_editable;
    int m_editType;
};

// The header row. It holds the column list and keeps a header control as its child that
// scrolls sideways with the tree area; dragging a divider in that control changes the
// column's width here, clicks on it become list column events of the tree-list control.
class wxTreeListHeaderWindow : public wxWindow
{
public:
    wxTreeListHeaderWindow(wxWindow* parent, wxWindowID id, wxTreeListMainWindow* owner,
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                           long style = 0, const wxString& name = "wxtreelistctrlcolumntitles");
    ~wxTreeListHeaderWindow() override;

    void AddColumn(const wxTreeListColumnInfo& info);
    void SetColumnWidth(int column, int width);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const wxTreeListColumnInfo& GetColumn(int column) const;
    int GetColumnWidth(int column) const { return GetColumn(column).GetWidth(); }
    bool IsColumnShown(int column) const { return GetColumn(column).IsShown(); }
    int GetWidth() const { return m_total; }

    // Left edge of a column in unscrolled tree coordinates, counting shown columns only.
    int GetColumnStart(int column) const;

    // Hit test of the header's own mouse handler: column under x (unscrolled), and where
    // it starts. y matters only near a divider.
    int HitTestColumn(int x, int y, int* start = nullptr) const;

    // Puts the header control where the tree area's horizontal scroll position wants it.
    void FollowScroll();

    wxHeaderCtrlSimple* GetHeaderCtrl() const { return m_header; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnHeaderResizing(wxHeaderCtrlEvent& event);
    void OnHeaderClick(wxHeaderCtrlEvent& event);
    void OnHeaderDoubleClick(wxHeaderCtrlEvent& event);

    void ReadWidthsBack();
    void SendListEvent(wxEventType type, int column, const wxPoint& pos);

    wxTreeListMainWindow* m_owner;
    std::vector<wxTreeListColumnInfo> m_columns;
    int m_total = 0;
    wxHeaderCtrlSimple* m_header = nullptr;
    const wxCursor* m_currentCursor = nullptr;
    wxCursor* m_resizeCursor;
    int m_hitColumn = -1;
    int m_hitStart = 0;
};

} // namespace wx
