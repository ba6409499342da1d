/*
 * Implements the tree-list control as a thin shell around two child windows: a header window along
 * the top and a main window below it that holds the items. Create builds both, hands the header to
 * the main window and lays them out. Size changes and column additions run the same layout again,
 * and a font change does so when it alters the header height. Column calls go to the header window
 * and item calls go to the main window. Style, focus, colour and refresh requests are forwarded so
 * that they reach the child that draws.
 */
#include "widgets/TreeListCtrl.h"

#include <wx/dcclient.h>

namespace wx {

wxBEGIN_EVENT_TABLE(wxTreeListCtrl, wxControl)
    EVT_SIZE(wxTreeListCtrl::OnSize)
wxEND_EVENT_TABLE()

namespace {

// Style bits the main window never receives: Create and SetWindowStyleFlag clear them from the
// style they pass down, so they act on the outer control only.
constexpr long borderMask = 0x1F000000;

} // namespace

bool wxTreeListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                            const wxValidator& validator, const wxString& name)
{
    // The outer control never scrolls itself; scrolling belongs to the main window, so both scroll
    // bits are cleared here.
    if (!wxControl::Create(parent, id, pos, size, style & ~(wxHSCROLL | wxVSCROLL), validator, name))
        return false;
    // Both children start at the origin; DoHeaderLayout below gives them their real places. The
    // validator goes to the main window.
    m_main = new wxTreeListMainWindow(this, wxID_ANY, wxPoint(0, 0), size, (style & ~borderMask), validator);
    m_header = new wxTreeListHeaderWindow(this, wxID_ANY, m_main, wxPoint(0, 0), wxDefaultSize, 0);
    // The main window reads column data through this header pointer.
    m_main->SetHeaderWindow(m_header);
    // The layout below needs the header height to split the client area, so it is computed first.
    CalculateAndSetHeaderHeight();
    DoHeaderLayout();
    return true;
}

wxTreeListCtrl::~wxTreeListCtrl()
{
    // The items go while this control can still hear their delete events.
    if (m_main)
        m_main->DeleteRoot();
}

// Default for subclasses to override: the base gives every cell empty text.
wxString wxTreeListCtrl::OnGetItemText(void*, long) const
{
    return wxString();
}

int wxTreeListCtrl::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b)
{
    // Compares the main-column texts; wxString::compare gives a negative, zero or positive result,
    // so "B" sorts before "a".
    return GetItemText(a).compare(GetItemText(b));
}

void wxTreeListCtrl::CalculateAndSetHeaderHeight()
{
    // Does nothing before Create has made the header.
    if (!m_header)
        return;
    wxCoord w = 0, h = 0, descent = 0;
    const wxFont font = m_header->GetFont();
    // A sample with a tall capital and a descender, measured in the header's font.
    m_header->GetTextExtent("Hg", &w, &h, &descent, nullptr, &font);
    // Six pixels of padding over height plus descent: a text 15 high with descent 4 gives a header
    // 25 high.
    const int height = h + descent + 6;
    // The layout runs only when the height changes, so setting a font of the same size does not
    // relayout.
    if (height != m_headerHeight) {
        m_headerHeight = height;
        DoHeaderLayout();
    }
}

void wxTreeListCtrl::DoHeaderLayout()
{
    if (!m_header || !m_main)
        return;
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // The header spans the full client width at the computed height.
    m_header->SetSize(0, 0, w, m_headerHeight);
    // Keeps the header control aligned with the tree area's horizontal scroll position after the
    // resize.
    m_header->FollowScroll();
    m_header->Refresh();
    // The main window starts one pixel below the header and takes the rest: a 300x200 client with
    // a 25-pixel header gives y 26 and height 174. A client shorter than 26 gives height 0 rather
    // than a negative size.
    m_main->SetSize(0, m_headerHeight + 1, w, std::max(0, h - m_headerHeight - 1));
}

void wxTreeListCtrl::OnSize(wxSizeEvent&)
{
    DoHeaderLayout();
}

void wxTreeListCtrl::AddColumn(const wxTreeListColumnInfo& info)
{
    // Columns live in the header window; the layout afterwards refreshes the header so the new
    // column shows.
    m_header->AddColumn(info);
    DoHeaderLayout();
}

int wxTreeListCtrl::GetColumnCount() const
{
    return m_header->GetColumnCount();
}

const wxTreeListColumnInfo& wxTreeListCtrl::GetColumn(int column) const
{
    return m_header->GetColumn(column);
}

void wxTreeListCtrl::SetColumnWidth(int column, int width)
{
    // Only the header window is told; no layout runs here.
    m_header->SetColumnWidth(column, width);
}

int wxTreeListCtrl::GetColumnWidth(int column) const
{
    return m_header->GetColumnWidth(column);
}

void wxTreeListCtrl::AssignImageList(wxImageList* list)
{
    m_main->AssignImageList(list);
}

wxTreeItemId wxTreeListCtrl::AddRoot(const wxString& text, wxWindow* window, int image, int selectedImage,
                                     void* data)
{
    return m_main->AddRoot(text, window, image, selectedImage, data);
}

wxTreeItemId wxTreeListCtrl::AppendItem(const wxTreeItemId& parent, const wxString& text, wxWindow* window,
                                        int image, int selectedImage, void* data)
{
    // An invalid parent gives an invalid id without reaching the main window; InsertItem has no
    // such check.
    if (!parent.IsOk())
        return wxTreeItemId();
    return m_main->AppendItem(parent, text, window, image, selectedImage, data);
}

wxTreeItemId wxTreeListCtrl::InsertItem(const wxTreeItemId& parent, size_t index, const wxString& text,
                                        wxWindow* window, int image, int selectedImage, void* data)
{
    return m_main->InsertItem(parent, index, text, window, image, selectedImage, data);
}

void wxTreeListCtrl::Delete(const wxTreeItemId& item)
{
    m_main->Delete(item);
}

void wxTreeListCtrl::DeleteChildren(const wxTreeItemId& item)
{
    m_main->DeleteChildren(item);
}

void wxTreeListCtrl::DeleteRoot()
{
    m_main->DeleteRoot();
}

wxTreeItemId wxTreeListCtrl::GetRootItem() const
{
    return m_main->GetRootItem();
}

wxTreeItemId wxTreeListCtrl::GetItemParent(const wxTreeItemId& item) const
{
    return m_main->GetItemParent(item);
}

bool wxTreeListCtrl::HasChildren(const wxTreeItemId& item) const
{
    return m_main->HasChildren(item);
}

void wxTreeListCtrl::Expand(const wxTreeItemId& item)
{
    m_main->Expand(item);
}

void wxTreeListCtrl::Collapse(const wxTreeItemId& item)
{
    m_main->Collapse(item);
}

void wxTreeListCtrl::Toggle(const wxTreeItemId& item)
{
    m_main->Toggle(item);
}

void wxTreeListCtrl::ExpandAll(const wxTreeItemId& item)
{
    m_main->ExpandAll(item);
}

bool wxTreeListCtrl::IsExpanded(const wxTreeItemId& item) const
{
    return m_main->IsExpanded(item);
}

wxString wxTreeListCtrl::GetItemText(const wxTreeItemId& item) const
{
    // The one-argument form reads the main column, the one that holds the tree.
    return m_main->GetItemText(item, m_main->GetMainColumn());
}

wxString wxTreeListCtrl::GetItemText(const wxTreeItemId& item, int column) const
{
    return m_main->GetItemText(item, column);
}

void wxTreeListCtrl::SetItemText(const wxTreeItemId& item, int column, const wxString& text)
{
    // Text set on an invalid item is ignored.
    if (item.IsOk())
        m_main->SetItemText(item, column, text);
}

void wxTreeListCtrl::SetItemImage(const wxTreeItemId& item, int column, int image, wxTreeItemIcon which)
{
    m_main->SetItemImage(item, column, image, which);
}

void* wxTreeListCtrl::GetItemData(const wxTreeItemId& item) const
{
    return m_main->GetItemData(item);
}

void wxTreeListCtrl::SetItemData(const wxTreeItemId& item, void* data)
{
    m_main->SetItemData(item, data);
}

void wxTreeListCtrl::SetItemBold(const wxTreeItemId& item, bool bold)
{
    m_main->SetItemBold(item, bold);
}

void wxTreeListCtrl::SelectItem(const wxTreeItemId& item, bool unselectOthers)
{
    m_main->SelectItem(item, wxTreeItemId(), unselectOthers);
}

wxTreeItemId wxTreeListCtrl::GetSelection() const
{
    return m_main->GetSelection();
}

size_t wxTreeListCtrl::GetSelections(wxArrayTreeItemIds& out) const
{
    return m_main->GetSelections(out);
}

void wxTreeListCtrl::EnsureVisible(const wxTreeItemId& item)
{
    m_main->EnsureVisible(item);
}

void wxTreeListCtrl::EditLabel(const wxTreeItemId& item, int column)
{
    m_main->EditLabel(item, column);
}

wxTreeItemId wxTreeListCtrl::HitTest(const wxPoint& point, int& flags, int& column)
{
    wxPoint pt;
    // Callers pass client coordinates, but the main window's hit test works in unscrolled
    // coordinates, so the scroll offset is added first.
    m_main->CalcUnscrolledPosition(point.x, point.y, &pt.x, &pt.y);
    return m_main->HitTest(pt, flags, column);
}

long wxTreeListCtrl::GetWindowStyleFlag() const
{
    // The reported style combines the outer control's bits with the main window's, which carries
    // the tree bits.
    long style = wxControl::GetWindowStyleFlag();
    if (m_main)
        style |= m_main->GetWindowStyleFlag();
    return style;
}

void wxTreeListCtrl::SetWindowStyleFlag(long style)
{
    wxControl::SetWindowStyleFlag(style & ~(wxHSCROLL | wxVSCROLL));
    if (m_main) {
        // The main window always keeps both scroll bits and wxWANTS_CHARS, whatever the caller
        // passed, and loses the border bits.
        m_main->SetWindowStyleFlag((style & ~borderMask) | wxHSCROLL | wxVSCROLL | wxWANTS_CHARS);
        // Marked dirty so item positions are recalculated under the new style before the repaint.
        m_main->MarkDirty();
        m_main->Refresh();
    }
}

void wxTreeListCtrl::SetFocus()
{
    // Focus goes to the main window, which takes the keys.
    if (m_main)
        m_main->SetFocus();
}

void wxTreeListCtrl::Refresh(bool eraseBackground, const wxRect* rect)
{
    // Only the main window honours the rectangle; the header is always refreshed whole.
    if (m_main)
        m_main->Refresh(eraseBackground, rect);
    if (m_header)
        m_header->Refresh(eraseBackground);
}

bool wxTreeListCtrl::SetBackgroundColour(const wxColour& colour)
{
    // Before Create there is no main window, and the colour lands on the outer control instead.
    return m_main ? m_main->SetBackgroundColour(colour) : wxControl::SetBackgroundColour(colour);
}

bool wxTreeListCtrl::SetForegroundColour(const wxColour& colour)
{
    return m_main ? m_main->SetForegroundColour(colour) : wxControl::SetForegroundColour(colour);
}

bool wxTreeListCtrl::SetFont(const wxFont& font)
{
    // Before Create the font is stored on the outer control only.
    if (!m_header || !m_main)
        return wxControl::SetFont(font);
    m_header->SetFont(font);
    // The header control is set as well, so its labels use the same font the height is measured
    // with.
    if (m_header->GetHeaderCtrl())
        m_header->GetHeaderCtrl()->SetFont(font);
    // The height comes from the font, so it is recomputed here; this relays out only when it
    // changed.
    CalculateAndSetHeaderHeight();
    m_header->Refresh();
    // The result reported is the main window's.
    return m_main->SetFont(font);
}

} // namespace wx
