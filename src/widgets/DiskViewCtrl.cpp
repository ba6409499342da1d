/*
 * Keeps a list of segments, each a start and end value with three colours and a label, and paints
 * them as one bar scaled against a single total. The index setters ignore an index outside the
 * list. SegmentSpan turns a segment's values into pixel columns. Draw clears the area and fills
 * each non-empty span as two stacked gradients: top to middle colour over the upper half, middle
 * to bottom colour over the lower half. The paint handler routes Draw through paintBuffered, and
 * the erase handler does nothing.
 */
#include "widgets/DiskViewCtrl.h"

#include "widgets/DrawingFunctions.h"

#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace wx {

// Top and bottom start as black from the struct; only the middle band starts from the system
// button face colour.
DiskViewSegment::DiskViewSegment()
    : middle(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))
{
}

wxBEGIN_EVENT_TABLE(wxDiskViewCtrl, wxControl)
    EVT_ERASE_BACKGROUND(wxDiskViewCtrl::onEraseBackground)
    EVT_PAINT(wxDiskViewCtrl::onPaint)
wxEND_EVENT_TABLE()

wxDiskViewCtrl::wxDiskViewCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : m_bestSize(size)
{
    wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, wxControlNameStr);
    // Paired with the empty erase handler: Draw clears the whole client area itself, so no system
    // erase is needed first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

wxDiskViewCtrl::~wxDiskViewCtrl() = default;

wxSize wxDiskViewCtrl::DoGetBestSize() const
{
    return m_bestSize;
}

int wxDiskViewCtrl::AddItem(const wxString& label, int start, int end)
{
    DiskViewSegment s;
    s.label = label;
    s.start = start;
    s.end = end;
    m_items.push_back(s);
    return int(m_items.size()) - 1;
}

void wxDiskViewCtrl::SetItemValues(int index, int start, int end)
{
    if (!validIndex(index))
        return;
    m_items[index].start = start;
    m_items[index].end = end;
}

void wxDiskViewCtrl::SetItemColours(int index, const wxColour& top, const wxColour& middle, const wxColour& bottom)
{
    if (!validIndex(index))
        return;
    m_items[index].top = top;
    m_items[index].middle = middle;
    m_items[index].bottom = bottom;
}

void wxDiskViewCtrl::SetItemColour(int index, const wxColour& colour)
{
    if (!validIndex(index))
        return;
    // The outer bands are derived from the one colour through scaleBrightness with 132 and 86.
    SetItemColours(index, scaleBrightness(colour, 132), colour, scaleBrightness(colour, 86));
}

std::pair<int, int> wxDiskViewCtrl::SegmentSpan(size_t index, int width) const
{
    // A zero or negative total has no scale: dividing by it would give infinities whose
    // conversion to pixels is undefined, so nothing is placed.
    if (m_total <= 0 || index >= m_items.size())
        return {0, 0};
    const DiskViewSegment& s = m_items[index];
    auto column = [&](int v) {
        // Example: total 200, width 100 and value 150 give 150 / 200 * 100 = 75; a value of -10
        // gives -5.
        double x = double(v) / double(m_total) * width;
        // Values far outside the total stay far outside the bar without overflowing.
        x = std::max(-1.0e6, std::min(1.0e6, x));
        // trunc rounds toward zero, so -0.5 becomes 0 just as 0.5 does.
        return int(std::trunc(x));
    };
    return {column(s.start), column(s.end)};
}

void wxDiskViewCtrl::Draw(wxDC& dc, const wxSize& clientSize) const
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const int h = clientSize.y;
    for (size_t i = 0; i < m_items.size(); ++i) {
        auto [x1, x2] = SegmentSpan(i, clientSize.x);
        // Reversed spans and spans that fall into a single column paint nothing. Example: total
        // 200, width 100, start 0 and end 1 give columns 0 and 0.
        if (x2 <= x1)
            continue;
        const DiskViewSegment& s = m_items[i];
        fillGradient(s.top, wxRect(x1, 0, x2 - x1, h / 2), s.middle, dc);
        fillGradient(s.middle, wxRect(x1, h / 2, x2 - x1, h / 2), s.bottom, dc);
    }
}

void wxDiskViewCtrl::onPaint(wxPaintEvent&)
{
    paintBuffered(this, [this](wxDC& dc, const wxSize& size) { Draw(dc, size); });
}

} // namespace wx
