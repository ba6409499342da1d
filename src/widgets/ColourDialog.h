#pragma once
// The colour picker: colour discs, red/green/blue/opacity sliders and spin controls, a
// preview swatch and a palette of recently applied colours, all showing one colour; and
// the dialog around it, which remembers the last colours applied for the whole process.
// These classes live in namespace wx: the toolkit has a colour dialog of its own.

#include "widgets/ColourDisc.h"

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <vector>

namespace wx {

class wxColourPaletteListener {
public:
    virtual void onColour(const wxColour& colour) = 0;

protected:
    ~wxColourPaletteListener() = default;
};

// A grid of colour cells drawn with their opacity over a checkerboard; a click passes the
// cell's colour (white past the last colour) to the listener.
class wxColourPalette : public wxWindow {
public:
    wxColourPalette(wxWindow* parent, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    const wxString& name = wxS("wxColourPalette"));

    void SetColours(const std::vector<wxColour>& colours) { m_colours = colours; }
    const std::vector<wxColour>& GetColours() const { return m_colours; }
    void SetListener(wxColourPaletteListener* listener) { m_listener = listener; }
    int GetCellSize() const { return m_cellSize; }

    // Renders the cells for a window of that size into the image paint draws.
    void render(const wxSize& size);
    const wxImage& image() const { return m_image; }
    // The colour a click at the client point picks.
    wxColour colourAt(const wxPoint& p) const;

private:
    void onEraseBackground(wxEraseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);

    wxColourPaletteListener* m_listener = nullptr;
    std::vector<wxColour> m_colours;
    wxImage m_image;
    int m_cellSize = 16;

    wxDECLARE_EVENT_TABLE();
};

// A swatch of one colour drawn with its opacity over a checkerboard.
class wxColourPreview : public wxWindow {
public:
    wxColourPreview(wxWindow* parent, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    const wxString& name = wxS("wxColourPreview"));

    void SetColour(const wxColour& colour);
    const wxColour& GetColour() const { return m_colour; }
    void render(const wxSize& size);
    const wxImage& checkerImage() const { return m_checker; }
    const wxImage& image() const { return m_image; }

private:
    void onEraseBackground(wxEraseEvent& event);
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);

    wxColour m_colour{0, 0, 0, 255};
    wxImage m_checker;
    wxImage m_image;

    wxDECLARE_EVENT_TABLE();
};

class wxColourPanel : public wxPanel, public wxColourDiscListener, public wxColourPaletteListener {
public:
    wxColourPanel(wxWindow* parent, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  const wxString& name = wxS("wxColourPanel"));

    // The colour with its opacity as alpha, rounded up (opacity 50 gives alpha 128).
    wxColour GetColour() const;
    // Opacity comes from the colour's alpha (alpha 128 gives 50 percent).
    void SetColour(const wxColour& colour);
    void AddDisc(wxColourDiscPanel* disc);
    void SelectDisc(size_t index);

    void onRgbChanged(const RgbTriple& rgb) override;
    void onHslChanged(const HslTriple& hsl) override;
    void onColour(const wxColour& colour) override { SetColour(colour); }

    void SetOuterListener(wxColourDiscListener* listener) { m_outer = listener; }
    wxWindow* GetCurrentDisc() const { return m_currentDisc; }
    const std::vector<wxColourDiscPanel*>& GetDiscs() const { return m_discs; }
    wxColourPalette* GetPalette() const { return m_palette; }
    wxColourPreview* GetPreview() const { return m_preview; }
    int GetOpacity() const { return m_opacity; }
    const RgbTriple& GetRgb() const { return m_rgb; }
    const HslTriple& GetHsl() const { return m_hsl; }
    // Row 0..3: red, green, blue, opacity.
    wxStaticText* GetLabel(int row) const { return m_labels[row]; }
    wxSlider* GetSlider(int row) const { return m_sliders[row]; }
    wxSpinCtrl* GetSpin(int row) const { return m_spins[row]; }

private:
    void onMenu(wxCommandEvent& event);
    void onSpinText(wxCommandEvent& event);
    void onSlider(wxScrollEvent& event);
    void controlChanged(int row, int value);
    void rgbToDiscs();
    void updateControls();

    bool m_updating = false;
    wxColourDiscListener* m_outer = nullptr;
    wxWindow* m_currentDisc = nullptr;
    std::vector<wxColourDiscPanel*> m_discs;
    wxColourPalette* m_palette = nullptr;
    wxColourPreview* m_preview = nullptr;
    int m_opacity = 100;
    HslTriple m_hsl;
    RgbTriple m_rgb;
    wxBoxSizer* m_discSizer = nullptr;
    wxStaticText* m_labels[4] = {};
    wxSlider* m_sliders[4] = {};
    wxSpinCtrl* m_spins[4] = {};

    wxDECLARE_EVENT_TABLE();
};

class wxColourDialog : public wxDialog {
public:
    wxColourDialog(wxWindow* parent, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, const wxString& name = wxS("wxColourDialog"));

    wxColour GetColour() const { return m_panel->GetColour(); }
    void ShowOpacity(bool show);
    wxColourPanel* GetPanel() const { return m_panel; }

    // The colours applied in any colour dialog of this process, oldest first, at most 24.
    static const std::vector<wxColour>& GetRecentColours();
    static constexpr size_t maxRecentColours = 24;

private:
    void onApply(wxCommandEvent& event);

    wxColourPanel* m_panel = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
