#pragma once
// The suite's look for docked panes and notebook tabs, and its splash and about box.

#include <wx/aboutdlg.h>
#include <wx/aui/framemanager.h>
#include <wx/aui/dockart.h>
#include <wx/aui/auibook.h>
#include <wx/aui/tabart.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>

namespace wx {

// Flat system-coloured panes; an active pane's caption gets a two-band gradient. No
// grippers, no pane buttons and no pane borders are drawn.
class wxLumivoDockArt : public wxAuiDockArt {
public:
    wxLumivoDockArt();
    ~wxLumivoDockArt() override;

    wxAuiDockArt* Clone() override;
    int GetMetric(int id) override;
    void SetMetric(int id, int value) override;
    void SetFont(int id, const wxFont& font) override;
    wxFont GetFont(int id) override;
    wxColour GetColour(int id) override;
    void SetColour(int id, const wxColour& colour) override;
    void DrawSash(wxDC& dc, wxWindow* window, int orientation, const wxRect& rect) override;
    void DrawBackground(wxDC& dc, wxWindow* window, int orientation, const wxRect& rect) override;
    void DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                     wxAuiPaneInfo& pane) override;
    void DrawGripper(wxDC& dc, wxWindow* window, const wxRect& rect, wxAuiPaneInfo& pane) override;
    void DrawBorder(wxDC& dc, wxWindow* window, const wxRect& rect, wxAuiPaneInfo& pane) override;
    void DrawPaneButton(wxDC& dc, wxWindow* window, int button, int buttonState, const wxRect& rect,
                        wxAuiPaneInfo& pane) override;

    // Width left for the caption text of a pane drawn in a rectangle this wide.
    int CaptionTextWidth(int rectWidth, const wxAuiPaneInfo& pane) const;

private:
    int m_paneBorderSize = 1;
    int m_paneButtonSize = 14;
    int m_captionSize = 18;
    int m_gradientType = wxAUI_GRADIENT_VERTICAL;
    int m_gripperSize = 9;
    int m_sashSize = 4;
    wxColour m_activeCaption;
    wxColour m_activeCaptionText;
    wxColour m_activeCaptionGradient;
    wxColour m_background;
    wxColour m_inactiveCaption;
    wxColour m_inactiveCaptionBorder;
    wxColour m_inactiveCaptionText;
    wxColour m_sash;
    wxFont m_captionFont;
};

// Flat tabs over a horizontal gradient strip; only the selected tab gets a shape, with
// rounded lower corners. No tab buttons.
class wxLumivoTabArt : public wxAuiTabArt {
public:
    wxLumivoTabArt();
    ~wxLumivoTabArt() override;

    wxAuiTabArt* Clone() override;
    void SetFlags(unsigned int flags) override { m_flags = flags; }
    void SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow* window = nullptr) override;
    void SetNormalFont(const wxFont& font) override { m_font = font; }
    void SetSelectedFont(const wxFont&) override {}
    void SetMeasuringFont(const wxFont&) override {}
    void SetColour(const wxColour&) override {}
    void SetActiveColour(const wxColour&) override {}
    void DrawBorder(wxDC& dc, wxWindow* window, const wxRect& rect) override;
    void DrawBackground(wxDC& dc, wxWindow* window, const wxRect& rect) override;
    void DrawTab(wxDC& dc, wxWindow* window, const wxAuiNotebookPage& page, const wxRect& inRect,
                 int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;
    void DrawButton(wxDC& dc, wxWindow* window, const wxRect& inRect, int bitmapId, int buttonState,
                    int orientation, wxRect* outRect) override;
    wxSize GetTabSize(wxDC& dc, wxWindow* window, const wxString& caption, const wxBitmapBundle& bitmap,
                      bool active, int closeButtonState, int* xExtent) override;
    int ShowDropDown(wxWindow* window, const wxAuiNotebookPageArray& pages, int activeIndex) override;
    int GetIndentSize() override { return 0; }
    int GetBorderWidth(wxWindow*) override { return 0; }
    int GetAdditionalBorderSpace(wxWindow*) override { return 0; }
    int GetBestTabCtrlSize(wxWindow* window, const wxAuiNotebookPageArray& pages,
                           const wxSize& requiredBitmapSize) override;

    unsigned int GetFlags() const { return m_flags; }
    int GetTabCtrlHeight() const { return m_tabCtrlHeight; }

private:
    unsigned int m_flags = 0;
    int m_tabCtrlHeight = 0;
    wxColour m_tabFill;
    wxColour m_border;
    wxColour m_activeText;
    wxColour m_stripStart;
    wxColour m_stripEnd;
    wxColour m_inactiveText;
    wxFont m_font;
};

// One bitmap above an OK button: the splash picture shown as the about box.
class wxSplashDialog : public wxDialog {
public:
    wxSplashDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxBitmap& bitmap,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);

    wxStaticBitmap* GetBitmapControl() const { return m_bitmap; }

private:
    wxStaticBitmap* m_bitmap;
};

// Writes the product name, the legal notice under it and the version under that onto
// the bitmap, starting at the rectangle's top-left corner. Nothing is clipped.
void drawAboutInfo(const wxAboutDialogInfo& info, wxBitmap& bitmap, const wxRect& rect);

} // namespace wx
