/*
 * Colour arithmetic, gradient filling, text fitting and double-buffered painting for the
 * owner-drawn widgets, as free functions with no shared state. stepColour mixes each channel with
 * black or white through blendChannel, while scaleBrightness works in HSV instead. shortenText and
 * getMaxTextExtent measure with a DC's text extents, and paintBuffered hands an off-screen memory
 * DC to the caller's drawing function.
 */
#include "widgets/DrawingFunctions.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

namespace wx {

unsigned char blendChannel(unsigned char background, unsigned char foreground, double alpha)
{
    double v = background + alpha * (double(foreground) - double(background));
    if (v <= 0.0)
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<unsigned char>(v);
}

wxColour stepColour(const wxColour& colour, int percent)
{
    int p = std::max(percent, 0);
    // Both branches turn a into the weight of the colour against a black or white base. Percent 60
    // gives a = 0.6 over black, and percent 150 gives a = 0.5 over white. At 200 or above a is 0
    // or negative, which pushes every channel to the 255 clamp.
    double a = (p - 100) / 100.0;
    unsigned char b;
    if (p <= 100) {
        b = 0;
        a = a + 1.0;
    } else {
        b = 255;
        a = 1.0 - a;
    }
    return wxColour(blendChannel(b, colour.Red(), a), blendChannel(b, colour.Green(), a),
                    blendChannel(b, colour.Blue(), a), 255);
}

wxColour scaleBrightness(const wxColour& colour, int percent)
{
    wxImage::HSVValue hsv = wxImage::RGBtoHSV(wxImage::RGBValue(colour.Red(), colour.Green(), colour.Blue()));
    hsv.value = std::min(1.0, hsv.value * percent / 100.0);
    wxImage::RGBValue rgb = wxImage::HSVtoRGB(hsv);
    return wxColour(rgb.red, rgb.green, rgb.blue, 255);
}

void fillGradient(const wxColour& start, const wxRect& rect, const wxColour& end, wxDC& dc)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // wxSOUTH: the first colour on the top row, fading down to the second.
    dc.GradientFillLinear(rect, start, end, wxSOUTH);
}

wxString shortenText(const wxString& text, wxDC& dc, int maxWidth)
{
    if (dc.GetTextExtent(text).x <= maxWidth)
        return text;
    const wxString dots = wxS("...");
    size_t best = 0;
    bool anyFits = false;
    // Prefixes are measured from the empty one upward, and the loop stops at the first that
    // overflows with the dots. That makes best the longest fitting prefix, at the cost of one
    // measurement per character.
    for (size_t len = 0; len < text.length(); ++len) {
        if (dc.GetTextExtent(text.Left(len) + dots).x > maxWidth)
            break;
        best = len;
        anyFits = true;
    }
    if (!anyFits)
        return dots;
    return text.Left(best) + dots;
}

wxSize getMaxTextExtent(const wchar_t* const* texts, const wxFont& font)
{
    wxSize result(0, 0);
    if (!texts || !texts[0])
        return result;
    // The 1x1 bitmap exists only so the memory DC has something selected and can measure text in
    // the font.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(font.IsOk() ? font : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    for (const wchar_t* const* t = texts; *t; ++t) {
        wxSize s = dc.GetTextExtent(wxString(*t));
        result.x = std::max(result.x, s.x);
        result.y = std::max(result.y, s.y);
    }
    return result;
}

void paintBuffered(wxWindow* window, const std::function<void(wxDC&, const wxSize&)>& draw)
{
    // The paint DC is created before the early return because a paint handler has to create one
    // even when it draws nothing.
    wxPaintDC pdc(window);
    wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    wxBitmap buffer(size);
    wxMemoryDC mdc(buffer);
    draw(mdc, size);
    pdc.Blit(0, 0, size.x, size.y, &mdc, 0, 0);
}

} // namespace wx
