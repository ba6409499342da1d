/*
 * Draws a horizontal strip of state items into a device context. Each setter changes one entry of
 * m_items and repaints, and the paint handler hands Draw a buffered context. Draw gets the box of
 * every item from ItemRects, so the layout is computed in one place, and because ItemRects is
 * public other code can get the same rectangles. Every rounded box, including each ring of an
 * indicator light, is painted by drawRoundedGradientBox, which clips to a rounded mask and fills
 * two vertical gradients. Active items use their own colours, while inactive ones are shaded from
 * the control's background colour and use the system grey text.
 */
#include "widgets/StateBarCtrl.h"

#include "widgets/DrawingFunctions.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/settings.h>

namespace wx {

// Only the middle background colour starts as the button face; the other colours stay unset until
// a setter fills them.
StateItem::StateItem()
{
    background[1] = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

wxBEGIN_EVENT_TABLE(wxStateBarCtrl, wxControl)
    EVT_ERASE_BACKGROUND(wxStateBarCtrl::onEraseBackground)
    EVT_PAINT(wxStateBarCtrl::onPaint)
wxEND_EVENT_TABLE()

wxStateBarCtrl::wxStateBarCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, pos, size, style);
}

wxStateBarCtrl::~wxStateBarCtrl() = default;

bool wxStateBarCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // The best size is simply the size passed in. It is stored before the base Create, so
    // DoGetBestSize answers with it as soon as the window exists; the default wxDefaultSize
    // reports -1 by -1.
    m_bestSize = size;
    if (!wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, wxControlNameStr))
        return false;
    // Draw clears and paints the whole client area itself, so with this background style and the
    // empty erase handler nothing else paints underneath it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    return true;
}

wxSize wxStateBarCtrl::DoGetBestSize() const
{
    return m_bestSize;
}

// Appends without repainting, so the new item shows at the next paint. The returned index is the
// item's position, for example 0 for the first item, and the shown class has no way to remove
// items.
int wxStateBarCtrl::AddItem(const wxString& label, bool active)
{
    StateItem item;
    item.label = label;
    item.active = active;
    m_items.push_back(item);
    return int(m_items.size()) - 1;
}

void wxStateBarCtrl::SetItemActive(int index, bool active)
{
    // An index outside 0..count-1 is ignored silently; each setter below follows the same check,
    // store, Refresh pattern.
    if (!validIndex(index))
        return;
    m_items[index].active = active;
    Refresh();
}

void wxStateBarCtrl::SetItemIndicator(int index, bool on)
{
    if (!validIndex(index))
        return;
    m_items[index].indicator = on;
    Refresh();
}

void wxStateBarCtrl::SetItemIndicatorSize(int index, int size)
{
    if (!validIndex(index))
        return;
    m_items[index].indicatorSize = size;
    Refresh();
}

void wxStateBarCtrl::SetItemBackgroundColours(int index, const wxColour& top, const wxColour& middle,
                                              const wxColour& bottom)
{
    if (!validIndex(index))
        return;
    m_items[index].background[0] = top;
    m_items[index].background[1] = middle;
    m_items[index].background[2] = bottom;
    Refresh();
}

void wxStateBarCtrl::SetItemIndicatorColours(int index, const wxColour& top, const wxColour& middle,
                                             const wxColour& bottom)
{
    if (!validIndex(index))
        return;
    m_items[index].indicatorColours[0] = top;
    m_items[index].indicatorColours[1] = middle;
    m_items[index].indicatorColours[2] = bottom;
    Refresh();
}

void wxStateBarCtrl::SetItemTextColour(int index, const wxColour& colour)
{
    if (!validIndex(index))
        return;
    m_items[index].textColour = colour;
    Refresh();
}

void wxStateBarCtrl::SetItemLabel(int index, const wxString& label)
{
    if (!validIndex(index))
        return;
    m_items[index].label = label;
    Refresh();
}

namespace {

// An unset colour draws as black, as the unset colour records of the item defaults do.
wxColour orBlack(const wxColour& c)
{
    return c.IsOk() ? c : *wxBLACK;
}

int indicatorWidth(const StateItem& item)
{
    // With indicatorSize 5 this is 5*2+9 = 19 pixels: a 4 pixel margin, the 11 pixel wide light
    // drawn in Draw, and a 4 pixel gap before the label.
    return item.indicator ? item.indicatorSize * 2 + 9 : 0;
}

} // namespace

void drawRoundedGradientBox(const wxRect& rect, wxDC& dc, const wxColour& top, const wxColour& middle,
                            const wxColour& bottom)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // The 24-bit bitmap serves as a mask: a black background with the rounded rectangle (radius 5)
    // drawn in white over it.
    wxBitmap shape(rect.width, rect.height, 24);
    {
        wxMemoryDC mdc(shape);
        mdc.SetBackground(*wxBLACK_BRUSH);
        mdc.Clear();
        mdc.SetBrush(*wxWHITE_BRUSH);
        mdc.SetPen(*wxWHITE_PEN);
        mdc.DrawRoundedRectangle(0, 0, rect.width, rect.height, 5);
    }
    // Black is the transparent colour of the region, so the region covers only the white rounded
    // shape. Offset moves it from bitmap coordinates to rect's position before it clips the
    // drawing.
    wxRegion region(shape, *wxBLACK);
    region.Offset(rect.x, rect.y);
    dc.SetDeviceClippingRegion(region);
    // For a height of 21, half is 10, so the two gradients cover rows 0-9 and 10-19 of the box.
    int half = rect.height / 2;
    fillGradient(orBlack(top), wxRect(rect.x, rect.y, rect.width, half), orBlack(middle), dc);
    fillGradient(orBlack(middle), wxRect(rect.x, rect.y + half, rect.width, half), orBlack(bottom), dc);
    // Removes the clipping so later drawing on dc is no longer confined to this box.
    dc.DestroyClippingRegion();
}

std::vector<wxRect> wxStateBarCtrl::ItemRects(wxDC& dc, int clientHeight) const
{
    std::vector<wxRect> rects;
    // The font must be set before measuring, because the text extents decide the box widths; Draw
    // sets the same font.
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // Boxes start 4 pixels in and are 4 apart. For example, labels 30 and 40 wide with no
    // indicator give a box at x 4 that is 34 wide, then one at x 42 that is 44 wide.
    int x = 4;
    for (const StateItem& item : m_items) {
        int w = item.label.empty() ? 0 : dc.GetTextExtent(item.label).x;
        wxRect box(x, 0, indicatorWidth(item) + w + 4, clientHeight);
        rects.push_back(box);
        x += box.width + 4;
    }
    return rects;
}

void wxStateBarCtrl::Draw(wxDC& dc, const wxSize& clientSize) const
{
    const wxColour b = GetBackgroundColour();
    dc.SetBackground(wxBrush(b));
    dc.Clear();
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int h = clientSize.y;
    std::vector<wxRect> rects = ItemRects(dc, h);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const StateItem& item = m_items[i];
        const wxRect& box = rects[i];
        const int size = item.indicatorSize;
        // With size 5 and a client height of 24, the light sits at box.x+4, y 7, and is 11 wide by
        // 10 tall, so it is centred vertically.
        wxRect ind(box.x + 4, h / 2 - size, size * 2 + 1, size * 2);
        // An empty label is measured as "X" so the line height, and with it labelAt, stays
        // defined; the label itself is drawn only when non-empty.
        int th = dc.GetTextExtent(item.label.empty() ? wxString(wxS("X")) : item.label).y;
        wxPoint labelAt(box.x + indicatorWidth(item), h / 2 - th / 2 - 1);
        if (item.active) {
            drawRoundedGradientBox(box, dc, item.background[0], item.background[1], item.background[2]);
            dc.SetTextForeground(orBlack(item.textColour));
            if (item.indicator) {
                const wxColour top = orBlack(item.background[0]);
                // The outermost ring of the light is made from the item's top background colour,
                // so it blends into the box behind it.
                drawRoundedGradientBox(ind, dc, scaleBrightness(top, 72), top, top);
                // Each nested box is drawn one pixel inside the previous one, so the outer boxes
                // show as rings around the innermost gradient.
                wxRect r = ind.Deflate(1);
                drawRoundedGradientBox(r, dc, scaleBrightness(orBlack(item.indicatorColours[0]), 90),
                                       item.indicatorColours[1],
                                       scaleBrightness(orBlack(item.indicatorColours[2]), 110));
                drawRoundedGradientBox(r.Deflate(1), dc, item.indicatorColours[0], item.indicatorColours[1],
                                       item.indicatorColours[2]);
            }
        } else {
            // The inactive box runs from a, over the background colour b, down to c, which makes
            // the box depend only on the window colour.
            const wxColour a = scaleBrightness(b, 120);
            const wxColour c = scaleBrightness(b, 80);
            drawRoundedGradientBox(box, dc, a, b, c);
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
            if (item.indicator) {
                drawRoundedGradientBox(ind, dc, scaleBrightness(a, 90), b, scaleBrightness(c, 110));
                drawRoundedGradientBox(ind.Deflate(2), dc, scaleBrightness(a, 120), b, scaleBrightness(c, 96));
            }
        }
        if (!item.label.empty())
            dc.DrawText(item.label, labelAt);
    }
}

void wxStateBarCtrl::onPaint(wxPaintEvent&)
{
    paintBuffered(this, [this](wxDC& dc, const wxSize& size) { Draw(dc, size); });
}

} // namespace wx
