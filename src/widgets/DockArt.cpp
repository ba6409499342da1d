/*
 * Supplies the AUI drawing for docked panes and notebook tabs, plus a splash dialog and a routine
 * that writes about-box text onto a bitmap. The dock art reads its colours and caption font from
 * the system settings once, at construction, and derives some shades with scaleBrightness. Its
 * metrics can be read and changed by id; its fonts and colours can only be read. The tab art
 * records the tab control's height in SetSizingInfo, and DrawTab uses that height for every tab.
 * Tab widths come from GetTabSize, which both DrawTab and GetBestTabCtrlSize call to measure
 * captions.
 */
#include "widgets/DockArt.h"

#include "widgets/DrawingFunctions.h"

#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace wx {

namespace {

wxColour sys(wxSystemColour c)
{
    return wxSystemSettings::GetColour(c);
}

wxFont guiFont()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

} // namespace

// The colours are sampled here only, so an existing instance and its clones keep them even if the
// system colours change later.
wxLumivoDockArt::wxLumivoDockArt()
    : m_activeCaption(sys(wxSYS_COLOUR_HIGHLIGHT))
    , m_activeCaptionText(sys(wxSYS_COLOUR_HIGHLIGHTTEXT))
    , m_activeCaptionGradient(scaleBrightness(m_activeCaption, 116))
    , m_background(sys(wxSYS_COLOUR_BTNFACE))
    , m_inactiveCaption(scaleBrightness(sys(wxSYS_COLOUR_BTNFACE), 84))
    , m_inactiveCaptionBorder(scaleBrightness(sys(wxSYS_COLOUR_BTNFACE), 64))
    , m_inactiveCaptionText(sys(wxSYS_COLOUR_BTNTEXT))
    , m_sash(sys(wxSYS_COLOUR_BTNFACE))
    , m_captionFont(guiFont())
{
}

wxLumivoDockArt::~wxLumivoDockArt() = default;

wxAuiDockArt* wxLumivoDockArt::Clone()
{
    // The copy constructor carries over any metrics changed through SetMetric.
    return new wxLumivoDockArt(*this);
}

int wxLumivoDockArt::GetMetric(int id)
{
    switch (id) {
    case wxAUI_DOCKART_SASH_SIZE: return m_sashSize;
    case wxAUI_DOCKART_CAPTION_SIZE: return m_captionSize;
    case wxAUI_DOCKART_GRIPPER_SIZE: return m_gripperSize;
    case wxAUI_DOCKART_PANE_BORDER_SIZE: return m_paneBorderSize;
    case wxAUI_DOCKART_PANE_BUTTON_SIZE: return m_paneButtonSize;
    case wxAUI_DOCKART_GRADIENT_TYPE: return m_gradientType;
    // Unknown ids read as 0.
    default: return 0;
    }
}

void wxLumivoDockArt::SetMetric(int id, int value)
{
    switch (id) {
    case wxAUI_DOCKART_SASH_SIZE: m_sashSize = value; break;
    case wxAUI_DOCKART_CAPTION_SIZE: m_captionSize = value; break;
    case wxAUI_DOCKART_GRIPPER_SIZE: m_gripperSize = value; break;
    case wxAUI_DOCKART_PANE_BORDER_SIZE: m_paneBorderSize = value; break;
    case wxAUI_DOCKART_PANE_BUTTON_SIZE: m_paneButtonSize = value; break;
    case wxAUI_DOCKART_GRADIENT_TYPE: m_gradientType = value; break;
    // Unknown ids are ignored.
    default: break;
    }
}

// Fonts are fixed: this setter ignores its arguments, and GetFont returns a default wxFont rather
// than the caption font actually used.
void wxLumivoDockArt::SetFont(int, const wxFont&) {}

wxFont wxLumivoDockArt::GetFont(int)
{
    return wxFont();
}

wxColour wxLumivoDockArt::GetColour(int id)
{
    switch (id) {
    case wxAUI_DOCKART_BACKGROUND_COLOUR: return m_background;
    case wxAUI_DOCKART_SASH_COLOUR: return m_sash;
    case wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR: return m_activeCaption;
    case wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR: return m_activeCaptionGradient;
    case wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR: return m_inactiveCaption;
    case wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR: return m_activeCaptionText;
    case wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR: return m_inactiveCaptionText;
    // Any other id, such as the inactive caption gradient id, gets a default-constructed wxColour,
    // for which IsOk is false.
    default: return wxColour();
    }
}

// The colours cannot be changed from outside.
void wxLumivoDockArt::SetColour(int, const wxColour&) {}

void wxLumivoDockArt::DrawSash(wxDC& dc, wxWindow*, int, const wxRect& rect)
{
    dc.SetPen(wxPen(m_sash, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(m_sash, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(rect);
}

void wxLumivoDockArt::DrawBackground(wxDC& dc, wxWindow*, int, const wxRect& rect)
{
    dc.SetPen(wxPen(m_background, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(m_background, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(rect);
}

int wxLumivoDockArt::CaptionTextWidth(int rectWidth, const wxAuiPaneInfo& pane) const
{
    // 8 pixels go to margins, then one pane button width for each of the close, pin and maximize
    // flags, even though DrawPaneButton paints nothing. Example: width 120 with close and maximize
    // gives 120 - 8 - 14 - 14 = 84.
    int width = rectWidth - 8;
    if (pane.HasFlag(wxAuiPaneInfo::buttonClose))
        width -= m_paneButtonSize;
    if (pane.HasFlag(wxAuiPaneInfo::buttonPin))
        width -= m_paneButtonSize;
    if (pane.HasFlag(wxAuiPaneInfo::buttonMaximize))
        width -= m_paneButtonSize;
    return width;
}

void wxLumivoDockArt::DrawCaption(wxDC& dc, wxWindow*, const wxString& text, const wxRect& rect,
                                  wxAuiPaneInfo& pane)
{
    const bool active = pane.HasFlag(wxAuiPaneInfo::optionActive);
    if (active) {
        // The upper half runs from the gradient shade to the caption colour, and the lower half
        // from the caption colour to its scaleBrightness 90 shade; both bands fill top to bottom.
        const int half = rect.height / 2;
        dc.GradientFillLinear(wxRect(rect.x, rect.y, rect.width, half), m_activeCaptionGradient, m_activeCaption,
                              wxSOUTH);
        dc.GradientFillLinear(wxRect(rect.x, rect.y + half, rect.width, half), m_activeCaption,
                              scaleBrightness(m_activeCaption, 90), wxSOUTH);
    } else {
        dc.SetBrush(wxBrush(m_inactiveCaption, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(m_inactiveCaptionBorder, 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(rect);
    }
    dc.SetFont(m_captionFont);
    // The text is shortened to the width left beside the reserved button space.
    wxString shown = shortenText(text, dc, CaptionTextWidth(rect.width, pane));
    // An empty caption is measured as X, so the line height, and with it the vertical position,
    // stays the same.
    int th = dc.GetTextExtent(shown.empty() ? wxString(wxS("X")) : shown).y;
    dc.SetTextForeground(active ? m_activeCaptionText : m_inactiveCaptionText);
    // Centred vertically and moved up one pixel: height 18 with text height 13 puts the text at
    // rect.y + 9 - 6 - 1 = rect.y + 2.
    dc.DrawText(shown, rect.x + 6, rect.y + rect.height / 2 - th / 2 - 1);
}

// Grippers, pane borders and pane buttons are drawn as nothing.
void wxLumivoDockArt::DrawGripper(wxDC&, wxWindow*, const wxRect&, wxAuiPaneInfo&) {}
void wxLumivoDockArt::DrawBorder(wxDC&, wxWindow*, const wxRect&, wxAuiPaneInfo&) {}
void wxLumivoDockArt::DrawPaneButton(wxDC&, wxWindow*, int, int, const wxRect&, wxAuiPaneInfo&) {}

wxLumivoTabArt::wxLumivoTabArt()
    : m_tabFill(sys(wxSYS_COLOUR_WINDOW))
    , m_border(sys(wxSYS_COLOUR_BTNSHADOW))
    , m_activeText(sys(wxSYS_COLOUR_WINDOWTEXT))
    , m_stripStart(sys(wxSYS_COLOUR_BTNFACE))
    , m_stripEnd(sys(wxSYS_COLOUR_BTNHIGHLIGHT))
    , m_inactiveText(sys(wxSYS_COLOUR_3DDKSHADOW))
    , m_font(guiFont())
{
}

wxLumivoTabArt::~wxLumivoTabArt() = default;

wxAuiTabArt* wxLumivoTabArt::Clone()
{
    // Returns a new instance, not a copy: the flags, the recorded tab control height and any font
    // set through SetNormalFont start from their defaults again.
    return new wxLumivoTabArt();
}

void wxLumivoTabArt::SetSizingInfo(const wxSize& tabCtrlSize, size_t, wxWindow*)
{
    // Only the height is kept; DrawTab makes each tab this height plus 2 rows.
    m_tabCtrlHeight = tabCtrlSize.y;
}

void wxLumivoTabArt::DrawBorder(wxDC&, wxWindow*, const wxRect&) {}

void wxLumivoTabArt::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    dc.SetBrush(wxBrush(m_tabFill, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(m_tabFill, 1, wxPENSTYLE_SOLID));
    // A 3-row band in the tab fill colour sits under the top line; the border line drawn at rect.y
    // + 3 then overwrites its last row.
    dc.DrawRectangle(rect.x, rect.y + 1, rect.width, 3);
    dc.SetPen(wxPen(m_border, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(rect.x, rect.y, rect.x + rect.width, rect.y);
    dc.DrawLine(rect.x, rect.y + 3, rect.x + rect.width, rect.y + 3);
    // The left-to-right gradient strip fills everything below the 4 top rows; at 4 rows or fewer
    // there is no room for it.
    if (rect.height > 4)
        dc.GradientFillLinear(wxRect(rect.x, rect.y + 4, rect.width, rect.height - 4), m_stripStart, m_stripEnd,
                              wxEAST);
}

void wxLumivoTabArt::DrawTab(wxDC& dc, wxWindow* window, const wxAuiNotebookPage& page, const wxRect& inRect,
                             int closeButtonState, wxRect* outTabRect, wxRect*, int* xExtent)
{
    int extent = 0;
    wxSize size = GetTabSize(dc, window, page.caption, page.bitmap, page.active, closeButtonState, &extent);
    // With tabs at the bottom, the tab starts 3 rows above the given rectangle; otherwise it
    // starts at the top of the control.
    wxRect tab(inRect.x, (m_flags & wxAUI_NB_BOTTOM) ? inRect.y - 3 : 0, size.x, m_tabCtrlHeight + 2);
    if (page.active) {
        dc.SetPen(wxPen(m_border, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(m_tabFill, wxBRUSHSTYLE_SOLID));
        // The clip hides the top rows: straight sides, rounded lower corners.
        dc.SetClippingRegion(tab.x - 1, tab.y + 6, tab.width + 2, tab.height);
        dc.DrawRoundedRectangle(tab.x - 1, tab.y, tab.width + 2, tab.height, 3.0);
        dc.DestroyClippingRegion();
    }
    dc.SetFont(m_font);
    wxSize text = dc.GetTextExtent(page.caption);
    // An empty caption keeps a line height, so its text centring matches the other tabs.
    if (page.caption.empty())
        text.y = dc.GetTextExtent(wxS("X")).y;
    dc.SetTextForeground(page.active ? m_activeText : m_inactiveText);
    dc.DrawText(page.caption, tab.x + tab.width / 2 - text.x / 2, tab.y + tab.height / 2 - text.y / 2 + 1);
    // Reports one pixel more than the tab's width.
    if (xExtent)
        *xExtent = tab.width + 1;
    if (outTabRect)
        *outTabRect = tab;
}

void wxLumivoTabArt::DrawButton(wxDC&, wxWindow*, const wxRect&, int, int, int, wxRect*) {}

wxSize wxLumivoTabArt::GetTabSize(wxDC& dc, wxWindow*, const wxString& caption, const wxBitmapBundle&, bool, int,
                                  int* xExtent)
{
    dc.SetFont(m_font);
    wxSize text = dc.GetTextExtent(caption);
    if (caption.empty())
        text = wxSize(0, dc.GetTextExtent(wxS("X")).y);
    if (xExtent)
        *xExtent = text.x + 12;
    // Adds 12 pixels of horizontal and 10 of vertical padding: a 40 by 13 caption gives a 52 by 23
    // tab, and the extent equals that width.
    return wxSize(text.x + 12, text.y + 10);
}

int wxLumivoTabArt::ShowDropDown(wxWindow*, const wxAuiNotebookPageArray&, int)
{
    // No drop-down list is shown; 0 is returned.
    return 0;
}

int wxLumivoTabArt::GetBestTabCtrlSize(wxWindow* window, const wxAuiNotebookPageArray&, const wxSize&)
{
    wxClientDC dc(window);
    dc.SetFont(m_font);
    int extent = 0;
    // Only the height is used: a sample with capitals and a descender sets it, whatever the pages'
    // captions are.
    return GetTabSize(dc, window, wxS("ABCDEFGHIj"), wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, &extent).y;
}

wxSplashDialog::wxSplashDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxBitmap& bitmap,
                               const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_bitmap = new wxStaticBitmap(this, wxID_ANY, bitmap);
    // The picture takes all spare space; the OK row keeps its natural height.
    sizer->Add(m_bitmap, 1, wxEXPAND | wxALL, 4);
    sizer->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 4);
    // SetSizeHints sizes the dialog to fit both rows and makes that its minimum size.
    sizer->SetSizeHints(this);
    SetSizer(sizer);
}

void drawAboutInfo(const wxAboutDialogInfo& info, wxBitmap& bitmap, const wxRect& rect)
{
    // An invalid bitmap is left untouched.
    if (!bitmap.IsOk())
        return;
    wxMemoryDC dc;
    dc.SelectObject(bitmap);
    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(guiFont());
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    // Empty strings take no height, so the next line moves up into their place.
    auto height = [&dc](const wxString& s) { return s.empty() ? 0 : dc.GetTextExtent(s).y; };
    const wxString name = info.GetName();
    const wxString legal = info.GetCopyright();
    const wxString version = info.GetVersion();
    int y = rect.y;
    dc.DrawText(name, rect.x, y);
    y += height(name);
    dc.DrawText(legal, rect.x, y);
    y += height(legal);
    dc.DrawText(version, rect.x, y);
    // Deselecting lets the bitmap be drawn or selected into another DC afterwards.
    dc.SelectObject(wxNullBitmap);
}

} // namespace wx
