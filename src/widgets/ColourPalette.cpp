/*
 * Renders two cached images and paints them on request: a palette grid of colour cells and a
 * preview of one colour, each drawn with its alpha over a two-colour checker built from system
 * colours. Both widgets rebuild their image on every size change and only blit it in paint. A left
 * click on the palette maps the point to a cell and passes that cell's colour to the listener.
 */
#include "widgets/ColourDialog.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace wx {

namespace {

// Writes one pixel into the packed RGB buffer of 3 bytes per pixel, row after row; x and y must
// lie inside the image.
void setPixel(wxImage& image, int x, int y, const wxColour& c)
{
    unsigned char* p = image.GetData() + (size_t(y) * image.GetWidth() + x) * 3;
    p[0] = c.Red();
    p[1] = c.Green();
    p[2] = c.Blue();
}

// Linear blend truncated to a byte: under 100, over 200 and a 0.5 give 150; a 0 gives under and a
// 1 gives over.
unsigned char mix(unsigned char under, unsigned char over, double a)
{
    return static_cast<unsigned char>(under * (1.0 - a) + over * a);
}

// Colours drawn with their opacity over a checker colour.
wxColour over(const wxColour& checker, const wxColour& c)
{
    const double a = c.Alpha() / 255.0;
    return wxColour(mix(checker.Red(), c.Red(), a), mix(checker.Green(), c.Green(), a),
                    mix(checker.Blue(), c.Blue(), a));
}

bool ensureImage(wxImage& image, const wxSize& size)
{
    // An empty size leaves the image as it was and tells the caller to draw nothing.
    if (size.x <= 0 || size.y <= 0)
        return false;
    // The image is recreated only when the size changes; a new image starts cleared.
    if (!image.IsOk() || image.GetSize() != size)
        image.Create(size, true);
    return true;
}

} // namespace

// ---- palette ----

wxBEGIN_EVENT_TABLE(wxColourPalette, wxWindow)
    EVT_ERASE_BACKGROUND(wxColourPalette::onEraseBackground)
    EVT_LEFT_DOWN(wxColourPalette::onLeftDown)
    EVT_PAINT(wxColourPalette::onPaint)
    EVT_SIZE(wxColourPalette::onSize)
wxEND_EVENT_TABLE()

wxColourPalette::wxColourPalette(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name)
    : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_STATIC, name)
{
}

wxColour wxColourPalette::colourAt(const wxPoint& p) const
{
    const int columns = GetClientSize().x / m_cellSize;
    // A palette narrower than one cell has no cells to pick from.
    if (columns <= 0 || p.x < 0 || p.y < 0)
        return *wxWHITE;
    // Row-major cell index from the unstretched cell size: with a cell size of 16 and a width of
    // 100 there are 6 columns, so point (40, 20) is row 1, column 2, index 8.
    const size_t index = size_t(p.y / m_cellSize) * columns + p.x / m_cellSize;
    // Points past the last colour read as white.
    return index < m_colours.size() ? m_colours[index] : *wxWHITE;
}

void wxColourPalette::render(const wxSize& size)
{
    if (!ensureImage(m_image, size))
        return;
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const int w = size.x;
    const int h = size.y;
    const int columns = w / m_cellSize;
    const int rows = h / m_cellSize;
    // Cells are stretched to fill the window; the checker has 2 x 2 squares per cell.
    const double cw = columns > 0 ? double(w) / columns : 0.0;
    const double ch = rows > 0 ? double(h) / rows : 0.0;
    const double sw = columns > 0 ? double(w) / (2 * columns) : 0.0;
    const double sh = rows > 0 ? double(h) / (2 * rows) : 0.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (columns <= 0 || rows <= 0) {
                setPixel(m_image, x, y, window);
                continue;
            }
            // Cells are found through the stretched sizes: width 100 and 6 columns give cw of
            // about 16.67, so x 40 falls in column 2.
            const size_t index = size_t(std::floor(y / ch)) * columns + size_t(std::floor(x / cw));
            if (index >= m_colours.size()) {
                setPixel(m_image, x, y, window);
                continue;
            }
            // Checker squares are half a stretched cell, and alternating parity picks the shadow
            // or window colour under the cell's colour.
            const int parity = (int(std::floor(y / sh)) + int(std::floor(x / sw))) % 2;
            setPixel(m_image, x, y, over(parity == 0 ? shadow : window, m_colours[index]));
        }
    }
    // The grid keeps the unstretched cell size; the last row keeps its cell colours.
    for (int r = 0; r + 1 < h; ++r) {
        if ((r + 1) % m_cellSize == 0) {
            for (int x = 0; x < w; ++x)
                setPixel(m_image, x, r, shadow);
        } else {
            for (int x = m_cellSize; x < w; x += m_cellSize)
                setPixel(m_image, x, r, shadow);
        }
    }
}

// Left empty so the default erase does not run; onPaint covers the area with the cached image.
void wxColourPalette::onEraseBackground(wxEraseEvent&)
{
}

void wxColourPalette::onLeftDown(wxMouseEvent& event)
{
    // Clicks outside any cell still reach the listener, as white.
    const wxColour colour = colourAt(event.GetPosition());
    if (m_listener)
        m_listener->onColour(colour);
}

void wxColourPalette::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_image.IsOk())
        dc.DrawBitmap(wxBitmap(m_image), 0, 0);
}

void wxColourPalette::onSize(wxSizeEvent& event)
{
    // The border is not drawn on: cells and checkers fill the client area.
    render(GetClientSize());
    // Skipped so the default size handling still runs after the image is rebuilt.
    event.Skip();
}

// ---- preview ----

wxBEGIN_EVENT_TABLE(wxColourPreview, wxWindow)
    EVT_ERASE_BACKGROUND(wxColourPreview::onEraseBackground)
    EVT_PAINT(wxColourPreview::onPaint)
    EVT_SIZE(wxColourPreview::onSize)
wxEND_EVENT_TABLE()

wxColourPreview::wxColourPreview(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name)
    : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_STATIC, name)
{
}

void wxColourPreview::SetColour(const wxColour& colour)
{
    m_colour = colour;
    // Re-renders at once, and Refresh then queues the repaint that shows the new image.
    render(GetClientSize());
    Refresh();
}

void wxColourPreview::render(const wxSize& size)
{
    // Both the bare checker and the composited image are kept at the client size.
    if (!ensureImage(m_checker, size) || !ensureImage(m_image, size))
        return;
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    // Squares of about 10 pixels; a window narrower than 5 pixels still gets one.
    const int columns = std::max(1, int(std::floor(size.x / 10.0 + 0.5)));
    const int rows = std::max(1, int(std::floor(size.y / 10.0 + 0.5)));
    const double cw = double(size.x) / columns;
    const double ch = double(size.y) / rows;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const bool even = (int(std::floor(x / cw)) + int(std::floor(y / ch))) % 2 == 0;
            const wxColour& checker = even ? shadow : window;
            setPixel(m_checker, x, y, checker);
            setPixel(m_image, x, y, over(checker, m_colour));
        }
    }
}

void wxColourPreview::onEraseBackground(wxEraseEvent&)
{
}

void wxColourPreview::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_image.IsOk())
        dc.DrawBitmap(wxBitmap(m_image), 0, 0);
}

void wxColourPreview::onSize(wxSizeEvent& event)
{
    // The border is not drawn on: cells and checkers fill the client area.
    render(GetClientSize());
    event.Skip();
}

} // namespace wx
