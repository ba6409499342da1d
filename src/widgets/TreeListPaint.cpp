// Painting of the tree-list control's rows: tree lines, buttons, images, cell texts and the
// selection and focus marks.

#include "widgets/TreeListCtrl.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

namespace wx {

namespace {

// Clipping that is undone when the scope ends, whatever clipping was set before.
class ClipScope
{
public:
    // wxDC::SetClippingRegion intersects the rectangle with any clipping already in force, so a
    // scope opened inside another, such as a cell clip inside the row clip, narrows the area
    // further.
    ClipScope(wxDC& dc, const wxRect& rect) : m_dc(dc) { m_dc.SetClippingRegion(rect); }
    // DestroyClippingRegion removes the whole clipping region, not just the part this scope added.
    ~ClipScope() { m_dc.DestroyClippingRegion(); }

private:
    wxDC& m_dc;
};

// Whether the rows top..top+height-1 overlap the update rectangle's rows, whose bottom is
// inclusive. For example, top 10 and height 5 cover rows 10..14: an update starting at row 14
// meets them, one starting at row 15 does not.
bool bandMeets(int top, int height, const wxRect& update)
{
    return top < update.GetBottom() + 1 && top + height > update.GetTop();
}

} // namespace

void wxTreeListMainWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    if (m_header)
        m_header->FollowScroll();
    // The update box comes in window coordinates, while PrepareDC has set the DC up for unscrolled
    // ones. Converting the box puts both in the coordinates PaintTo expects.
    wxRect update = GetUpdateRegion().GetBox();
    CalcUnscrolledPosition(update.x, update.y, &update.x, &update.y);
    PaintTo(dc, update);
}

void wxTreeListMainWindow::PaintTo(wxDC& dc, const wxRect& update)
{
    // With no root, no header or no columns, nothing is painted.
    if (!m_root || !m_header || m_header->GetColumnCount() == 0)
        return;
    UpdateMetrics();
    // Drawn buttons (no button image list) widen the indent to the button width plus 5, but never
    // below 16. A 13-pixel button gives 18. ItemX then uses this indent, so item x positions
    // follow it.
    if (HasButtons() && !m_buttonsImageList)
        m_indent = std::max(m_btnWidth + 5, 16);
    dc.SetFont(m_normalFont);
    dc.SetPen(m_dottedPen);
    int y = 0;
    // Reset for every paint. PaintLevel sets it once a row below the update band is reached, so
    // each recursion level returns without looking at its remaining children.
    m_stopPaint = false;
    // y is the top of the next row, starting at 0 and advanced by reference through the recursion.
    PaintLevel(m_root, dc, 0, y, MainColumnStart(), update);
}

void wxTreeListMainWindow::PaintLevel(wxTreeListItem* item, wxDC& dc, int level, int& y, int columnStart,
                                      const wxRect& update)
{
    // A hidden root takes no row and draws no lines or button; its children are painted at level 1
    // from the current y.
    if (item == m_root && HasTreeFlag(wxTR_HIDE_ROOT)) {
        for (wxTreeListItem* child : item->GetChildren()) {
            if (m_stopPaint)
                return;
            if (y > update.GetBottom()) {
                m_stopPaint = true;
                return;
            }
            PaintLevel(child, dc, 1, y, columnStart, update);
        }
        return;
    }
    // The size must be valid before GetRowHeight is read for the row.
    MeasureIfInvalid(item);
    const int x = ItemX(level, columnStart);
    const int h = GetRowHeight(item);
    // PaintItem and the joining-line code in the parent's loop read these positions back.
    item->SetX(x);
    item->SetY(y);
    const int yMid = y + h / 2;
    const int top = y;
    y += h;

    const int mainWidth = m_header->GetColumnWidth(m_mainColumn);
    const wxRect mainClip(columnStart, top, mainWidth, h);
    // Rows above the band still advance y and get their positions recorded; only their drawing is
    // skipped.
    if (bandMeets(top, h, update)) {
        EnsureWidth(item);
        const int total = m_header->GetWidth();
        // Row lines are light 3D grey on a white background, otherwise white. They are drawn at
        // the row's top and bottom across the full header width.
        if (HasTreeFlag(wxTR_ROW_LINES)) {
            const bool whiteBackground = GetBackgroundColour() == *wxWHITE;
            dc.SetPen(wxPen(whiteBackground ? wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT) : *wxWHITE));
            dc.DrawLine(0, top, total, top);
            dc.DrawLine(0, top + h, total, top + h);
        }
        PaintItem(item, dc);

        ClipScope clip(dc, mainClip);
        if (!HasTreeFlag(wxTR_NO_LINES)) {
            dc.SetPen(m_dottedPen);
            // The horizontal connector starts at the parent's level, one indent to the left, but
            // never left of the column start plus 2.
            const int from = std::max(x - m_indent, columnStart + 2);
            if (HasButtons()) {
                // With buttons, the connector ends at the button's left edge, and an item with a
                // plus gets a 5-pixel stub to the right of its button.
                dc.DrawLine(from, yMid, x - m_btnWidth2, yMid);
                if (item->HasPlus()) {
                    const int right = x + m_btnWidth - m_btnWidth2;
                    dc.DrawLine(right, yMid, right + 5, yMid);
                }
            } else {
                dc.DrawLine(from, yMid, x - m_indent / 2, yMid);
            }
        }
        if (item->HasPlus() && HasButtons()) {
            if (m_buttonsImageList) {
                // Button image index: 0 collapsed, 1 collapsed and selected, 2 expanded, 3
                // expanded and selected.
                const int image = (item->IsExpanded() ? 2 : 0) + (item->IsSelected() ? 1 : 0);
                ClipScope buttonClip(dc, wxRect(x - m_btnWidth2 + 2, yMid - m_btnHeight2, m_btnWidth, m_btnHeight));
                m_buttonsImageList->Draw(image, dc, x - m_btnWidth2 + 2, yMid - m_btnHeight2,
                                         wxIMAGELIST_DRAW_TRANSPARENT);
            } else if (HasTreeFlag(wxTR_TWIST_BUTTONS)) {
                dc.SetPen(*wxBLACK_PEN);
                dc.SetBrush(m_hilightBrush);
                wxPoint pts[3];
                // Expanded items get a triangle pointing down; collapsed ones get one pointing
                // right, both centred on yMid.
                if (item->IsExpanded()) {
                    const int t = yMid - m_btnHeight / 3;
                    pts[0] = wxPoint(x - m_btnWidth2 - 1, t);
                    pts[1] = wxPoint(x + m_btnWidth2 + 1, t);
                    pts[2] = wxPoint(x, t + m_btnHeight2 + 1);
                } else {
                    const int l = x - m_btnWidth / 3;
                    pts[0] = wxPoint(l, yMid - m_btnHeight2 - 1);
                    pts[1] = wxPoint(l, yMid + m_btnHeight2 + 1);
                    pts[2] = wxPoint(l + m_btnWidth2 + 1, yMid);
                }
                dc.DrawPolygon(3, pts);
            } else {
                wxRendererNative::Get().DrawTreeItemButton(
                    this, dc, wxRect(x - m_btnWidth2, yMid - m_btnHeight2, m_btnWidth, m_btnHeight),
                    item->IsExpanded() ? int(wxCONTROL_EXPANDED) : 0);
            }
        }
    }

    // Children of a collapsed item are neither painted nor given new positions here.
    if (!item->IsExpanded())
        return;
    // The vertical line starts below the parent's image when images exist, otherwise at the bottom
    // of the parent's row.
    int lineFrom = yMid + (m_imgHeight > 0 ? m_imgHeight2 : h / 2);
    for (wxTreeListItem* child : item->GetChildren()) {
        if (m_stopPaint)
            return;
        if (y > update.GetBottom()) {
            // Everything from here down lies below the update band: only the line that
            // joins this child may still cross it. The rows below keep the positions of
            // the last layout, which places them exactly where painting would.
            const int childMid = y + GetRowHeight(child) / 2;
            if (!HasTreeFlag(wxTR_NO_LINES) && bandMeets(lineFrom, childMid - lineFrom + 1, update)) {
                ClipScope clip(dc, wxRect(columnStart, lineFrom, mainWidth, childMid - lineFrom + 1));
                dc.SetPen(m_dottedPen);
                dc.DrawLine(x, lineFrom, x, childMid);
            }
            m_stopPaint = true;
            return;
        }
        PaintLevel(child, dc, level + 1, y, columnStart, update);
        // The child's y was just recorded by the recursive call, so this is where its connector
        // meets the vertical line.
        const int childMid = child->GetY() + GetRowHeight(child) / 2;
        // Only the part of the joining line inside the update band can show; skipping the
        // rest keeps a repaint of a parent with many children cheap.
        if (!HasTreeFlag(wxTR_NO_LINES) && bandMeets(lineFrom, childMid - lineFrom + 1, update)) {
            ClipScope clip(dc, wxRect(columnStart, lineFrom, mainWidth, childMid - lineFrom + 1));
            dc.SetPen(m_dottedPen);
            dc.DrawLine(x, lineFrom, x, childMid);
        }
        // The next segment starts at this child's middle, so the segments join into one line down
        // the column.
        lineFrom = childMid;
    }
}

// Empty text is returned unmeasured. Otherwise, characters are dropped from the end until the
// offset, the kept part and "..." fit, but at least one character is kept, so a very narrow cell
// can still overflow. With width 50, offset 10, an ellipsis of 9 and 8 pixels per character, three
// characters stay.
wxString wxTreeListMainWindow::ShortenText(wxDC& dc, const wxString& text, int offset, int width) const
{
    if (text.empty())
        return text;
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    if (offset + w <= width)
        return text;
    wxCoord ellipsis = 0;
    dc.GetTextExtent("...", &ellipsis, &h);
    wxArrayInt partial;
    dc.GetPartialTextExtents(text, partial);
    size_t keep = text.length();
    // partial[k-1] is the width of the first k characters.
    while (keep > 1 && offset + partial[keep - 1] + ellipsis > width)
        --keep;
    return text.Left(keep) + "...";
}

void wxTreeListMainWindow::PaintItem(wxTreeListItem* item, wxDC& dc)
{
    const wxTreeItemAttr* attr = item->GetAttributes();
    wxColour textColour = attr && attr->HasTextColour() ? attr->GetTextColour() : GetForegroundColour();
    const wxColour background =
        attr && attr->HasBackgroundColour() ? attr->GetBackgroundColour() : GetBackgroundColour();
    // Kept before the highlight lambda can replace textColour with the highlight text colour, so
    // columns without the highlight draw in the normal colour.
    const wxColour normalText = textColour;
    // With row lines, the highlight starts one pixel lower so it leaves the row's top line
    // visible.
    const int o = HasTreeFlag(wxTR_ROW_LINES) ? 1 : 0;
    const int total = m_header->GetWidth();
    const int y = item->GetY();
    const int h = GetRowHeight(item);
    // A parent row paints only its first shown column, stretched to the full header width; the
    // loop stops after it.
    const bool parentRow = HasTreeFlag(wxTL_PARENT_ROWS) && item->HasChildren();
    ClipScope rowClip(dc, wxRect(0, y, total, h));

    // Font precedence: the attribute's font, then the bold font, then the normal font.
    const wxFont* font = &m_normalFont;
    if (attr && attr->HasFont())
        font = &attr->GetFont();
    else if (item->IsBold())
        font = &m_boldFont;
    dc.SetFont(*font);

    // Drag target, selection and focus marks, over the whole row or just the tree column's text.
    auto highlight = [&](const wxRect& rect) {
        // Marks in order of precedence: drag target, then selection, then the current item's
        // outline, then plain background. An unfocused window, or one in a drag, shows the
        // selection in the unfocused brush with no outline.
        if (item == m_dragItem) {
            dc.SetBrush(m_hilightBrush);
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawRectangle(rect);
            textColour = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        } else if (item->IsSelected()) {
            if (!m_hasFocus || m_dragging) {
                dc.SetBrush(m_hilightUnfocusedBrush);
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.DrawRectangle(rect);
            } else {
                dc.SetBrush(m_hilightBrush);
                // A focused selection without row lines gets an outline in the highlight colour
                // first, then a fill drawn with the focus pen.
                if (!HasTreeFlag(wxTR_ROW_LINES)) {
                    dc.SetPen(wxPen(m_hilightBrush.GetColour()));
                    dc.SetBrush(*wxTRANSPARENT_BRUSH);
                    dc.DrawRectangle(rect);
                    dc.SetBrush(m_hilightBrush);
                    dc.SetPen(m_focusPen);
                } else {
                    dc.SetPen(*wxTRANSPARENT_PEN);
                }
                dc.DrawRectangle(rect);
            }
            textColour = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        } else if (item == m_current) {
            dc.SetBrush(wxBrush(background));
            dc.SetPen(m_hasFocus ? wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT)) : *wxTRANSPARENT_PEN);
            dc.DrawRectangle(rect);
        } else {
            dc.SetBrush(wxBrush(background));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(rect);
        }
    };

    // Full-row highlighting paints once here. Otherwise only the tree column's text is
    // highlighted, inside the loop.
    const bool fullRow = HasTreeFlag(wxTR_FULL_ROW_HIGHLIGHT);
    if (fullRow)
        highlight(wxRect(0, y + o, total, h - o));

    int textHeight = 0, textWidth = 0;
    // "Hg" gives a height that covers both ascenders and descenders, so text is centred the same
    // in every row.
    dc.GetTextExtent("Hg", &textWidth, &textHeight);
    const int textOffset = std::max(0, (h - textHeight) / 2);
    const int imageOffset = std::max(0, (h - m_imgHeight) / 2);

    // cx is the left edge of the current column; hidden columns take no space.
    int cx = 0;
    bool firstShown = true;
    for (int column = 0; column < m_header->GetColumnCount(); ++column) {
        if (!m_header->IsColumnShown(column))
            continue;
        int cw = m_header->GetColumnWidth(column);
        const bool spanning = parentRow && firstShown;
        if (spanning)
            cw = total;
        const wxString text = GetItemText(wxTreeItemId(item), column);
        int tx;
        int image;
        if (column == m_mainColumn) {
            // Tree-column text starts 5 pixels right of the button, or half an indent left of the
            // item's x when there are no buttons.
            tx = item->GetX() + 2 + (HasButtons() ? m_btnWidth - m_btnWidth2 + 5 : -m_indent / 2);
            image = item->GetCurrentImage();
        } else {
            tx = cx + 2;
            image = item->GetColumnImage(column);
        }
        const bool hasImage = image != -1 && m_imageList && image < m_imageList->GetImageCount();
        const int imageSpace = hasImage ? m_imgWidth + 2 : 0;
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(text, &tw, &th);
        const int alignment = m_header->GetColumn(column).GetAlignment();
        // Free space after the image, the text and a 2-pixel margin, never negative. For a width
        // of 100, an 18-pixel image and 40-pixel text it is 40, so centring shifts the start by
        // 20.
        const int slack = std::max(cw - imageSpace - tw - 2, 0);
        if (alignment == wxALIGN_RIGHT)
            tx += slack;
        else if (alignment == wxALIGN_CENTER)
            tx += slack / 2;
        const int imageX = tx;
        int textX = tx + imageSpace;
        const bool check = item->GetCellKind(column) == wxTL_CELL_CHECK;
        // Check cells move the text right to leave room for the box drawn to its left.
        if (check)
            textX += 2 * m_btnWidth - 2;
        if (column == m_mainColumn)
            item->SetTextX(textX);

        ClipScope cellClip(dc, wxRect(cx, y, cw, h));
        if (column == m_mainColumn && !fullRow)
            highlight(wxRect(textX, y + o, tw, h - o));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(column == m_mainColumn || fullRow ? textColour : normalText);
        if (hasImage)
            m_imageList->Draw(image, dc, imageX, y + imageOffset, wxIMAGELIST_DRAW_TRANSPARENT);
        // A spanning cell has the whole row's width, so its text is drawn as is. textX - cx is
        // where the text starts within the cell.
        const wxString shown = spanning ? text : ShortenText(dc, text, textX - cx, cw);
        dc.DrawText(shown, textX, y + textOffset);
        if (check) {
            const wxSize box = wxRendererNative::Get().GetCheckBoxSize(this);
            // The box sits two button widths left of the text, plus a full indent for a
            // tree-column item with children or half an indent otherwise. It is never placed left
            // of the cell's edge.
            const int boxX =
                textX - 2 * m_btnWidth - (column == m_mainColumn && item->HasChildren() ? m_indent : m_indent / 2);
            const int boxY = y + (h - box.GetHeight()) / 2;
            wxRendererNative::Get().DrawCheckBox(this, dc, wxRect(wxPoint(std::max(boxX, cx), boxY), box),
                                                 item->IsChecked(column) ? int(wxCONTROL_CHECKED) : 0);
        }
        // Column lines are skipped in parent-rows style.
        if (HasTreeFlag(wxTL_COLUMN_LINES) && !HasTreeFlag(wxTL_PARENT_ROWS)) {
            const bool whiteBackground = GetBackgroundColour() == *wxWHITE;
            dc.SetPen(wxPen(whiteBackground ? wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT) : *wxWHITE));
            dc.DrawLine(cx + cw - 2, y + textOffset, cx + cw - 2, y + h);
        }
        // Later columns keep the face and size of the attribute font; only its weight is changed.
        if (column == m_mainColumn && font != &m_normalFont) {
            // Bold marks only the tree column.
            wxFont rest = *font;
            rest.SetWeight(wxFONTWEIGHT_NORMAL);
            dc.SetFont(rest);
        }
        cx += cw;
        firstShown = false;
        if (spanning)
            break;
    }
    // The next row starts from the normal font again.
    dc.SetFont(m_normalFont);
}

} // namespace wx
