#pragma once
// Colour and text helpers shared by the owner-drawn widgets. Stateless; GUI thread.

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

#include <functional>

namespace wx {

// background + alpha * (foreground - background), clamped to 0..255 and truncated.
unsigned char blendChannel(unsigned char background, unsigned char foreground, double alpha);

// Steps a colour towards black (percent below 100; 0 is black) or towards white
// (percent above 100; 200 and above is white). 100 keeps it. The result is opaque.
wxColour stepColour(const wxColour& colour, int percent);

// Multiplies the colour's HSV value by percent / 100, limited to 1.0. The result is opaque.
wxColour scaleBrightness(const wxColour& colour, int percent);

// Vertical two-colour gradient: start colour on the top row, end colour at the bottom.
void fillGradient(const wxColour& start, const wxRect& rect, const wxColour& end, wxDC& dc);

// The text unchanged when it fits maxWidth on the DC's current font, else its longest
// prefix that still fits with "..." appended ("..." alone when nothing fits).
wxString shortenText(const wxString& text, wxDC& dc, int maxWidth);

// Largest width and largest height of the texts (a null-terminated array) in the font;
// an invalid font means the default GUI font. No texts give (0, 0).
wxSize getMaxTextExtent(const wchar_t* const* texts, const wxFont& font = wxNullFont);

// For a paint handler: draw(dc, clientSize) paints into an off-screen bitmap of the client
// size, which then goes to the window in one piece, so the window never shows a half-drawn
// state. Nothing is drawn while the window has no area.
void paintBuffered(wxWindow* window, const std::function<void(wxDC&, const wxSize&)>& draw);

} // namespace wx
