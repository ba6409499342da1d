#include "widgets/TreeListColumns.h"

#include "widgets/TreeListCtrl.h"

#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include <cstdlib>

namespace wx {

wxTreeListColumnInfo::wxTreeListColumnInfo(const wxString& text, int width, int alignment, int image, bool shown,
                                           bool editable, int editType)
    : m_text(text), m_width(width), m_alignment(alignment), m_image(image), m_shown(shown), m_editable(editable),
      m_editType(editType)
{
}

const wxTreeListColumnInfo& wxTreeListColumnInfo::Default()
{
    static const wxTreeListColumnInfo instance;
    return instance;
}

wxTreeListHeaderWindow::wxTreeListHeaderWindow(wxWindow* parent, wxWindowID id, wxTreeListMainWindow* owner,
                                               const wxPoint& pos, const wxSize& size, long style,
                                               const wxString& name)
    : wxWindow(parent, id, pos, size, style | wxTAB_TRAVERSAL, name), m_owner(owner),
      m_resizeCursor(new wxCursor(wxCURSOR_SIZEWE))
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    // The header control is wider than this window and slides left as the tree scrolls;
    // only the part over this window shows. Its columns cannot be reordered: the tree
    // area draws them in the order of the column list.
    m_header = new wxHeaderCtrlSimple(this, wxID_ANY, wxPoint(0, 0), GetClientSize(), 0);
    m_header->SetFont(GetFont());
    SetFont(GetFont());
    m_header->Bind(wxEVT_HEADER_RESIZING, &wxTreeListHeaderWindow::OnHeaderResizing, this);
    m_header->Bind(wxEVT_HEADER_END_RESIZE, &wxTreeListHeaderWindow::OnHeaderResizing, this);
    m_header->Bind(wxEVT_HEADER_CLICK, &wxTreeListHeaderWindow::OnHeaderClick, this);
    m_header->Bind(wxEVT_HEADER_RIGHT_CLICK, &wxTreeListHeaderWindow::OnHeaderClick, this);
    m_header->Bind(wxEVT_HEADER_DCLICK, &wxTreeListHeaderWindow::OnHeaderDoubleClick, this);

    Bind(wxEVT_PAINT, &wxTreeListHeaderWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &wxTreeListHeaderWindow::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &wxTreeListHeaderWindow::OnSetFocus, this);
    for (const wxEventTypeTag<wxMouseEvent>& t :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MOTION, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK, wxEVT_ENTER_WINDOW,
          wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(t, &wxTreeListHeaderWindow::OnMouse, this);
}

wxTreeListHeaderWindow::~wxTreeListHeaderWindow()
{
    delete m_resizeCursor;
}

const wxTreeListColumnInfo& wxTreeListHeaderWindow::GetColumn(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return wxTreeListColumnInfo::Default();
    return m_columns[column];
}

int wxTreeListHeaderWindow::GetColumnStart(int column) const
{
    int x = 0;
    for (int i = 0; i < column && i < GetColumnCount(); ++i)
        if (m_columns[i].IsShown())
            x += m_columns[i].GetWidth();
    return x;
}

void wxTreeListHeaderWindow::AddColumn(const wxTreeListColumnInfo& info)
{
    wxHeaderColumnSimple col(info.GetText(), info.GetWidth(), wxALIGN_LEFT,
                             wxCOL_RESIZABLE | (info.IsShown() ? 0 : wxCOL_HIDDEN));
    if (m_header)
        m_header->AppendColumn(col);
    m_columns.push_back(info);
    if (info.IsShown())
        m_total += info.GetWidth();
    if (m_owner) {
        // Items made before this column read empty texts in it.
        m_owner->AdjustMyScrollbars();
        m_owner->MarkDirty();
    }
    FollowScroll();
}

void wxTreeListHeaderWindow::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    wxTreeListColumnInfo& info = m_columns[column];
    if (info.IsShown())
        m_total += width - info.GetWidth();
    info.SetWidth(width);
    if (m_header && static_cast<unsigned>(column) < m_header->GetColumnCount()) {
        // Only the header control's column list knows how to redraw it with a new width.
        wxHeaderColumnSimple col(info.GetText(), width, wxALIGN_LEFT,
                                 wxCOL_RESIZABLE | (info.IsShown() ? 0 : wxCOL_HIDDEN));
        m_header->DeleteColumn(column);
        m_header->InsertColumn(col, column);
    }
    if (m_owner) {
        m_owner->AdjustMyScrollbars();
        m_owner->MarkDirty();
    }
}

void wxTreeListHeaderWindow::ReadWidthsBack()
{
    // The widths themselves arrive with the resize notifications; what is left is to make
    // the total and the tree area agree with them.
    int total = 0;
    for (const wxTreeListColumnInfo& c : m_columns)
        if (c.IsShown())
            total += c.GetWidth();
    m_total = total;
    if (m_owner) {
        m_owner->AdjustMyScrollbars();
        m_owner->MarkDirty();
    }
}

void wxTreeListHeaderWindow::OnHeaderResizing(wxHeaderCtrlEvent& event)
{
    // The simple header control stores the dragged width itself; the event is passed on
    // first so that it has done so before the widths are read back.
    event.Skip();
    const int column = event.GetColumn();
    if (column >= 0 && column < GetColumnCount() && event.GetWidth() > 0)
        m_columns[column].SetWidth(event.GetWidth());
    ReadWidthsBack();
    Refresh();
}

void wxTreeListHeaderWindow::OnHeaderClick(wxHeaderCtrlEvent& event)
{
    const int column = event.GetColumn();
    // The point lies at the right edge of the clicked column, as a header item reports it.
    int x = GetColumnStart(column + 1);
    if (x != 0)
        --x;
    const wxPoint pos(x, 2 - GetClientSize().GetHeight());
    // The header control names the clicked column itself; it is not guessed from a point
    // near a divider, where a column narrower than the divider margin would win.
    SendListEvent(event.GetEventType() == wxEVT_HEADER_RIGHT_CLICK ? wxEVT_COMMAND_LIST_COL_RIGHT_CLICK
                                                                    : wxEVT_COMMAND_LIST_COL_CLICK,
                  column, pos);
}

void wxTreeListHeaderWindow::OnHeaderDoubleClick(wxHeaderCtrlEvent& event)
{
    ReadWidthsBack();
    Refresh();
    event.Skip();
}

int wxTreeListHeaderWindow::HitTestColumn(int x, int y, int* start) const
{
    int end = 0;
    int prevEnd = 0;
    int hit = -1;
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (!m_columns[i].IsShown())
            continue;
        prevEnd = end;
        end += m_columns[i].GetWidth();
        hit = i;
        if ((std::abs(x - end) < 3 && y < 22) || x < end)
            break;
    }
    if (start)
        *start = prevEnd;
    return hit;
}

void wxTreeListHeaderWindow::OnMouse(wxMouseEvent& event)
{
    int x = event.GetX();
    if (m_owner) {
        int unscrolledY = 0;
        m_owner->CalcUnscrolledPosition(event.GetX(), 0, &x, &unscrolledY);
    }
    m_hitColumn = HitTestColumn(x, event.GetY(), &m_hitStart);

    const wxPoint pos(event.GetX(), event.GetY() - GetClientSize().GetHeight());
    if (event.LeftDown()) {
        SendListEvent(wxEVT_COMMAND_LIST_COL_CLICK, m_hitColumn, pos);
    } else if (event.RightUp()) {
        SendListEvent(wxEVT_COMMAND_LIST_COL_RIGHT_CLICK, m_hitColumn, pos);
    } else if (event.GetEventType() == wxEVT_MOTION) {
        if (m_currentCursor != wxSTANDARD_CURSOR) {
            SetCursor(*wxSTANDARD_CURSOR);
            m_currentCursor = wxSTANDARD_CURSOR;
        }
    }
}

void wxTreeListHeaderWindow::SendListEvent(wxEventType type, int column, const wxPoint& pos)
{
    wxWindow* control = GetParent();
    wxListEvent le(type, control->GetId());
    le.SetEventObject(control);
    le.m_col = column;
    le.m_pointDrag = pos;
    control->GetEventHandler()->ProcessEvent(le);
}

void wxTreeListHeaderWindow::OnSetFocus(wxFocusEvent& event)
{
    // The keyboard focus never stays on the header.
    if (m_owner)
        m_owner->SetFocus();
}

void wxTreeListHeaderWindow::FollowScroll()
{
    if (!m_header)
        return;
    // The scrollbar's position is set before the view moves, while the view start still
    // names the old position: read the scrollbar.
    int sx = 0;
    if (m_owner) {
        int xUnit = 0, yUnit = 0;
        m_owner->GetScrollPixelsPerUnit(&xUnit, &yUnit);
        sx = m_owner->GetScrollPos(wxHORIZONTAL) * xUnit;
    }
    const int ownerWidth = m_owner ? m_owner->GetClientSize().GetWidth() : GetClientSize().GetWidth();
    const wxRect want(-sx, 0, std::max(ownerWidth, GetClientSize().GetWidth()) + sx + 1, GetClientSize().GetHeight());
    if (m_header->GetRect() != want)
        m_header->SetSize(want);
}

void wxTreeListHeaderWindow::OnSize(wxSizeEvent& event)
{
    FollowScroll();
    event.Skip();
}

void wxTreeListHeaderWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    FollowScroll();
}

} // namespace wx
