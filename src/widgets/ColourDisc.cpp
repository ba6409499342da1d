/*
 * Draws two colour discs and turns mouse drags on them into HSL picks. The base panel holds the
 * colour as HSL and RGB and caches one client-sized image. It renders the hue area, which never
 * depends on the colour, and the tone area separately, each only when its flag is cleared. Markers
 * are painted over the image on each paint. A press chooses the area to drag, each drag step has
 * the subclass map the point to HSL, and pick stores it and tells the listener. The rectangular
 * disc runs hue round a frame with a saturation-lightness square inside. The round disc maps hue
 * to angle and saturation to radius, with a lightness bar below.
 */
#include "widgets/ColourDisc.h"

#include <wx/dcclient.h>
#include <wx/gdicmn.h>

#include <algorithm>
#include <cmath>

namespace wx {

namespace {

const double twoPi = 6.283185307179586;

void setPixel(wxImage& image, int x, int y, const RgbTriple& c)
{
    // Writes red, green and blue straight into the image's 3-byte-per-pixel data, row by row;
    // alpha is untouched, and callers keep x and y inside the image.
    unsigned char* p = image.GetData() + (size_t(y) * image.GetWidth() + x) * 3;
    p[0] = c.red;
    p[1] = c.green;
    p[2] = c.blue;
}

RgbTriple toTriple(const wxColour& c)
{
    return RgbTriple{c.Red(), c.Green(), c.Blue()};
}

double clamp01(double v)
{
    // Written as !(v > 0) so that NaN also gives 0.
    if (!(v > 0.0))
        return 0.0;
    return v > 1.0 ? 1.0 : v;
}

// A divisor of a tiny control may be zero or negative; the pick then is the start of the range.
double ratio(double num, double den)
{
    return den > 0.0 ? num / den : 0.0;
}

void drawCross(wxDC& dc, int x, int y, int k)
{
    // The four arms of k pixels stop one pixel short of (x, y), leaving the picked pixel itself
    // uncovered.
    dc.DrawLine(x, y - k, x, y - 1);
    dc.DrawLine(x + k, y, x + 1, y);
    dc.DrawLine(x, y + k, x, y + 1);
    dc.DrawLine(x - k, y, x - 1, y);
}

void drawSquare(wxDC& dc, int x, int y, int w, int h)
{
    dc.DrawLine(x, y + h - 1, x, y);
    dc.DrawLine(x, y, x + w - 1, y);
    dc.DrawLine(x + w - 1, y, x + w - 1, y + h - 1);
    dc.DrawLine(x + w - 1, y + h - 1, x, y + h - 1);
}

// The position of a point along the rectangular hue frame, counted clockwise from the
// top-left corner of the ring the point lies on, and that ring's perimeter.
void framePosition(int x, int y, int right, int bottom, double& pos, double& perimeter)
{
    // d is the distance to the nearest edge and chooses the ring. Example with right = bottom =
    // 10: (3, 1) gives d = 1, xs = 2, ys = 0, w = h = 8, perimeter 32 and pos 2; (1, 5) gives xs =
    // 0, ys = 4 and pos 28. The left edge climbs back toward pos = perimeter at the top-left
    // corner.
    const int d = std::min({x, right - x, y, bottom - y});
    const int xs = x - d;
    const int ys = y - d;
    const int w = right - 2 * d;
    const int h = bottom - 2 * d;
    perimeter = 2.0 * (w + h);
    if (xs == 0)
        pos = perimeter - ys;
    else if (ys == 0)
        pos = xs;
    else if (xs == w)
        pos = w + ys;
    else
        pos = 2.0 * w - xs + h;
}

// Hue and saturation of a point of the wheel rectangle.
void wheelPosition(const wxRect& c, int x, int y, double& hue, double& saturation)
{
    // u and v map the rectangle to -1..1 on each axis, so a rectangle that is not square gives an
    // elliptical wheel. Its corners lie past radius 1 and get saturation 1.
    const double u = 2.0 * ratio(x - c.x, c.width - 1) - 1.0;
    const double v = 2.0 * ratio(y - c.y, c.height - 1) - 1.0;
    const double r = std::sqrt(u * u + v * v);
    saturation = std::min(r, 1.0);
    if (r == 0.0) {
        // The exact centre: saturation 0 makes every hue the same grey.
        hue = 0.0;
        return;
    }
    // acos gives 0..π for the lower half (v ≥ 0, as y grows downward). The upper half is mirrored
    // to π..2π, so hue grows clockwise on screen from 0 at the right.
    double theta = std::acos(std::max(-1.0, std::min(1.0, u / r)));
    if (v < 0.0)
        theta = twoPi - theta;
    hue = std::min(theta / twoPi, 1.0);
}

} // namespace

wxBEGIN_EVENT_TABLE(wxBaseColourPanel, wxColourDiscPanel)
    EVT_ERASE_BACKGROUND(wxBaseColourPanel::onEraseBackground)
    EVT_MOUSE_EVENTS(wxBaseColourPanel::onMouse)
    EVT_MOUSE_CAPTURE_CHANGED(wxBaseColourPanel::onCaptureChanged)
    EVT_MOUSE_CAPTURE_LOST(wxBaseColourPanel::onCaptureLost)
    EVT_PAINT(wxBaseColourPanel::onPaint)
    EVT_SHOW(wxBaseColourPanel::onShow)
    EVT_SIZE(wxBaseColourPanel::onSize)
    EVT_WINDOW_CREATE(wxBaseColourPanel::onCreate)
wxEND_EVENT_TABLE()

wxBaseColourPanel::wxBaseColourPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name)
    : wxColourDiscPanel(parent, pos, size, name)
{
}

wxBitmap wxBaseColourPanel::renderBitmap(const wxSize& size)
{
    // Renders into a fresh image, apart from the cached one; an empty size gives the null bitmap.
    if (size.x <= 0 || size.y <= 0)
        return wxNullBitmap;
    wxImage image(size, true);
    renderHueArea(image);
    // Tone comes after hue: the hue pass fills the tone region with background, and the tone pass
    // paints over it.
    renderToneArea(image);
    return wxBitmap(image);
}

void wxBaseColourPanel::setHsl(const HslTriple& hsl)
{
    m_hsl = hsl;
    // Only the tone area is marked stale, since the hue area does not depend on the colour.
    // Refresh and Update repaint at once, so the markers follow a drag.
    m_rgb = discToneRgb(hsl.hue, hsl.saturation, hsl.lightness);
    m_toneRendered = false;
    updateImage();
    Refresh(true);
    Update();
}

void wxBaseColourPanel::setRgb(const RgbTriple& rgb)
{
    m_rgb = rgb;
    // Unlike pick, this sends nothing to the listener, so the panel can push its colour to every
    // disc without the discs calling back.
    m_hsl = rgbToHsl(rgb.red, rgb.green, rgb.blue);
    m_toneRendered = false;
    updateImage();
    Refresh(true);
    Update();
}

void wxBaseColourPanel::pick(const HslTriple& hsl)
{
    // The disc sets its own state before the listener hears of it; the panel then sets it again on
    // every disc, this one included.
    setHsl(hsl);
    if (m_listener)
        m_listener->onHslChanged(hsl);
}

void wxBaseColourPanel::updateImage()
{
    const wxSize size = GetClientSize();
    // Hidden or empty windows skip rendering; onShow renders once the disc is shown.
    if (!IsShown() || size.x <= 0 || size.y <= 0)
        return;
    if (!m_image.IsOk() || m_image.GetSize() != size) {
        m_image.Create(size, true);
        m_hueRendered = false;
        m_toneRendered = false;
    }
    if (!m_hueRendered) {
        m_hueRendered = true;
        renderHueArea(m_image);
    }
    if (!m_toneRendered) {
        m_toneRendered = true;
        renderToneArea(m_image);
    }
}

void wxBaseColourPanel::onEraseBackground(wxEraseEvent&)
{
    // The image covers the whole client area.
}

void wxBaseColourPanel::onMouse(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint p = event.GetPosition();
    if (event.LeftDown() || event.RightDown()) {
        // Tone is tried first: in the rectangular disc the tone square lies inside the frame
        // rectangle, so a press there also hits the hue area. A press in the other area during a
        // drag sets both flags, and dragStep then follows the hue.
        if (!m_toneDragging && hitToneArea(p)) {
            m_toneDragging = true;
        } else if (!m_hueDragging && hitHueArea(p)) {
            m_hueDragging = true;
        }
        // A second button pressed during a drag must not capture again: the capture
        // stack would then need two releases and the mouse stayed grabbed.
        if ((m_toneDragging || m_hueDragging) && !HasCapture())
            CaptureMouse();
        dragStep(p);
    } else if (event.LeftUp() || event.RightUp()) {
        endDrags();
    } else if (event.Dragging()) {
        dragStep(p);
    }
}

void wxBaseColourPanel::dragStep(const wxPoint& p)
{
    // With both flags set, the hue area wins.
    if (m_hueDragging)
        dragHueArea(p);
    else if (m_toneDragging)
        dragToneArea(p);
}

void wxBaseColourPanel::endDrags()
{
    m_hueDragging = false;
    m_toneDragging = false;
    if (HasCapture())
        ReleaseMouse();
}

void wxBaseColourPanel::onCaptureChanged(wxMouseCaptureChangedEvent& event)
{
    // Losing the capture to another window ends the drags without ReleaseMouse, so later motion no
    // longer picks.
    m_hueDragging = false;
    m_toneDragging = false;
    event.Skip();
}

void wxBaseColourPanel::onCaptureLost(wxMouseCaptureLostEvent& event)
{
    m_hueDragging = false;
    m_toneDragging = false;
    event.Skip();
}

void wxBaseColourPanel::onPaint(wxPaintEvent& event)
{
    event.Skip();
    wxPaintDC dc(this);
    // Markers are not part of the image; they are drawn over it on every paint.
    if (m_image.IsOk())
        dc.DrawBitmap(wxBitmap(m_image), 0, 0);
    drawMarkers(dc);
}

void wxBaseColourPanel::onShow(wxShowEvent& event)
{
    event.Skip();
    if (event.IsShown())
        updateImage();
}

void wxBaseColourPanel::onSize(wxSizeEvent& event)
{
    event.Skip();
    m_hueRendered = false;
    m_toneRendered = false;
    updateImage();
}

void wxBaseColourPanel::onCreate(wxWindowCreateEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == this)
        updateImage();
}

// ---- rectangular disc ----

wxRect wxColourDiscRect::frameRect(const wxSize& size) const
{
    const int b = border();
    return wxRect(b, b, size.x - 2 * b, size.y - 2 * b);
}

wxRect wxColourDiscRect::toneRect(const wxSize& size) const
{
    // The tone square is inset from the frame by a twelfth of the height plus one border. The ring
    // in renderHueArea is the same twelfth thick, so a border-wide gap of background lies between
    // them.
    const int inset = size.y / 12 + border();
    wxRect r = frameRect(size);
    return wxRect(r.x + inset, r.y + inset, r.width - 2 * inset, r.height - 2 * inset);
}

void wxColourDiscRect::renderHueArea(wxImage& image)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const wxRect r = frameRect(image.GetSize());
    const int right = r.x + r.width - 1;
    const int bottom = r.y + r.height - 1;
    const int a = h / 12;
    const RgbTriple bg = toTriple(backgroundColour());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inside = r.Contains(x, y);
            // hole is the interior inside a ring a = h/12 pixels thick; it is left as background
            // for the tone pass.
            const bool hole = x >= r.x + a && x <= right - a && y >= r.y + a && y <= bottom - a;
            if (!inside || hole) {
                setPixel(image, x, y, bg);
                continue;
            }
            double pos, perimeter;
            framePosition(x, y, right, bottom, pos, perimeter);
            // Dividing by perimeter + 1 keeps hue below 1: the top-left corner, where pos equals a
            // perimeter of 32, gets 32/33.
            setPixel(image, x, y, hslToRgb(pos / (perimeter + 1.0), 1.0, 0.5));
        }
    }
}

void wxColourDiscRect::renderToneArea(wxImage& image)
{
    // q is clipped to the image so a tiny window paints nothing out of bounds, while the ratios
    // use the unclipped rectangle. Saturation grows to the right, and lightness grows downward
    // from 0 at the top.
    const wxRect q = toneRect(image.GetSize()).Intersect(wxRect(image.GetSize()));
    const wxRect full = toneRect(image.GetSize());
    for (int y = q.y; y < q.y + q.height; ++y) {
        const double l = ratio(y - full.y, full.height - 1);
        for (int x = q.x; x < q.x + q.width; ++x) {
            const double s = ratio(x - full.x, full.width - 1);
            setPixel(image, x, y, discToneRgb(hsl().hue, s, l));
        }
    }
}

bool wxColourDiscRect::hitHueArea(const wxPoint& p)
{
    return frameRect(GetClientSize()).Contains(p);
}

bool wxColourDiscRect::hitToneArea(const wxPoint& p)
{
    return toneRect(GetClientSize()).Contains(p);
}

void wxColourDiscRect::dragHueArea(const wxPoint& p)
{
    const wxRect r = frameRect(GetClientSize());
    double pos, perimeter;
    framePosition(p.x, p.y, r.x + r.width - 1, r.y + r.height - 1, pos, perimeter);
    HslTriple hsl = this->hsl();
    // Unlike the render, the hue here is pos / perimeter clamped to 0..1, so the top-left corner
    // picks 1.
    hsl.hue = clamp01(ratio(pos, perimeter));
    pick(hsl);
}

void wxColourDiscRect::dragToneArea(const wxPoint& p)
{
    const wxRect q = toneRect(GetClientSize());
    HslTriple hsl = this->hsl();
    // Drags past the square's edges clamp saturation or lightness to 0 or 1.
    hsl.saturation = clamp01(ratio(p.x - q.x, q.width - 1));
    hsl.lightness = clamp01(ratio(p.y - q.y, q.height - 1));
    pick(hsl);
}

void wxColourDiscRect::drawMarkers(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const wxRect r = frameRect(size);
    const wxRect q = toneRect(size);
    // The marker path is the frame inset by size.y/24, half the ring thickness, so the square
    // rides the middle of the ring. f is the hue's distance along that path, clockwise from its
    // top-left corner. Example: tw = 100, th = 50 and hue 0.5 give e = 300 and f = 150; that is
    // the bottom case, with ox = 100 and oy = 50 at the bottom-right corner.
    const int inset = size.y / 24;
    const wxRect t(r.x + inset, r.y + inset, r.width - 2 * inset, r.height - 2 * inset);
    const int tw = t.width - 1;
    const int th = t.height - 1;
    const int e = 2 * (tw + th);
    const int f = static_cast<int>(e * clamp01(hsl().hue));
    int ox, oy;
    if (f < tw) {
        ox = f;
        oy = 0;
    } else if (f < tw + th) {
        ox = tw;
        oy = f - tw;
    } else if (f < 2 * tw + th) {
        ox = 2 * tw + th - f;
        oy = th;
    } else {
        ox = 0;
        oy = e - f;
    }
    const int k = size.y / 36;
    const int cx = static_cast<int>((q.width - 1) * hsl().saturation + q.x);
    const int cy = static_cast<int>((q.height - 1) * hsl().lightness + q.y);
    const wxPen* pens[2] = {wxStockGDI::GetPen(wxStockGDI::PEN_BLACK), wxStockGDI::GetPen(wxStockGDI::PEN_WHITE)};
    // Each marker is drawn twice, in black one pixel down and right, then in white, so it shows on
    // light and dark colours.
    for (int i = 0; i < 2; ++i) {
        const int shift = i == 0 ? 1 : 0;
        dc.SetPen(*pens[i]);
        drawSquare(dc, t.x + ox - k + shift, t.y + oy - k + shift, 2 * k, 2 * k);
        drawCross(dc, cx + shift, cy + shift, k);
    }
}

// ---- round disc ----

wxRect wxColourDiscRound::barRect(const wxSize& size) const
{
    const int b = border();
    // The bar is a twelfth of the height tall along the bottom, inset by the border at the sides
    // and the bottom.
    return wxRect(b, size.y - b - size.y / 12, size.x - 2 * b, size.y / 12);
}

wxRect wxColourDiscRound::wheelRect(const wxSize& size) const
{
    return wxRect(0, 0, size.x, barRect(size).y - border());
}

void wxColourDiscRound::renderHueArea(wxImage& image)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const wxRect c = wheelRect(image.GetSize());
    const RgbTriple bg = toTriple(backgroundColour());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!c.Contains(x, y)) {
                setPixel(image, x, y, bg);
                continue;
            }
            double hue, saturation;
            wheelPosition(c, x, y, hue, saturation);
            // Lightness is fixed at 0.5, so the wheel shows only hue and saturation and never
            // changes with the colour.
            setPixel(image, x, y, hslToRgb(hue, saturation, 0.5));
        }
    }
}

void wxColourDiscRound::renderToneArea(wxImage& image)
{
    const wxRect full = barRect(image.GetSize());
    const wxRect b = full.Intersect(wxRect(image.GetSize()));
    for (int x = b.x; x < b.x + b.width; ++x) {
        // One colour per column: lightness runs from 0 at the left edge to 1 at the right, at the
        // current hue and saturation.
        const RgbTriple c = hslToRgb(hsl().hue, hsl().saturation, ratio(x - full.x, full.width - 1));
        for (int y = b.y; y < b.y + b.height; ++y)
            setPixel(image, x, y, c);
    }
}

bool wxColourDiscRound::hitHueArea(const wxPoint& p)
{
    return wheelRect(GetClientSize()).Contains(p);
}

bool wxColourDiscRound::hitToneArea(const wxPoint& p)
{
    return barRect(GetClientSize()).Contains(p);
}

void wxColourDiscRound::dragHueArea(const wxPoint& p)
{
    const wxRect c = wheelRect(GetClientSize());
    // The point is clamped into the wheel rectangle, and wheelPosition caps saturation at 1, so a
    // drag past the circle stays at full saturation.
    const int x = std::max(c.x, std::min(p.x, c.x + c.width - 1));
    const int y = std::max(c.y, std::min(p.y, c.y + c.height - 1));
    HslTriple hsl = this->hsl();
    wheelPosition(c, x, y, hsl.hue, hsl.saturation);
    pick(hsl);
}

void wxColourDiscRound::dragToneArea(const wxPoint& p)
{
    const wxRect b = barRect(GetClientSize());
    HslTriple hsl = this->hsl();
    hsl.lightness = clamp01(ratio(p.x - b.x, b.width - 1));
    pick(hsl);
}

void wxColourDiscRound::drawMarkers(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const wxRect c = wheelRect(size);
    const wxRect b = barRect(size);
    const int k = b.height / 3;
    const double angle = twoPi * hsl().hue;
    // Inverts wheelPosition: hue 0 with saturation 1 puts the marker at x = c.x + c.width - 1 on
    // the centre row.
    const int wx = static_cast<int>((std::cos(angle) * hsl().saturation + 1.0) * 0.5 * (c.width - 1) + c.x);
    const int wy = static_cast<int>((std::sin(angle) * hsl().saturation + 1.0) * 0.5 * (c.height - 1) + c.y);
    const int bx = static_cast<int>((b.width - 1) * hsl().lightness + b.x);
    const int by = b.height / 2 + b.y;
    const wxPen* pens[2] = {wxStockGDI::GetPen(wxStockGDI::PEN_BLACK), wxStockGDI::GetPen(wxStockGDI::PEN_WHITE)};
    for (int i = 0; i < 2; ++i) {
        const int shift = i == 0 ? 1 : 0;
        dc.SetPen(*pens[i]);
        drawCross(dc, wx + shift, wy + shift, k);
        drawCross(dc, bx + shift, by + shift, k);
    }
}

} // namespace wx
