#pragma once
// The interactive colour fields of the colour picker: a hue area and a tone area rendered
// into a cached image, dragged with the mouse, every picked colour reported to a listener.

#include "widgets/ColourModel.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/panel.h>

namespace wx {

class wxColourDiscListener {
public:
    virtual void onRgbChanged(const RgbTriple& rgb) = 0;
    virtual void onHslChanged(const HslTriple& hsl) = 0;

protected:
    // Listeners are never deleted through this interface.
    ~wxColourDiscListener() = default;
};

// What the colour panel talks to.
class wxColourDiscPanel : public wxPanel {
public:
    wxColourDiscPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name)
        : wxPanel(parent, wxID_ANY, pos, size, 0, name)
    {
    }

    virtual const HslTriple& hsl() const = 0;
    virtual const RgbTriple& rgb() const = 0;
    // The disc as it would look at that size with the current colour; the cache is untouched.
    virtual wxBitmap renderBitmap(const wxSize& size) = 0;
    // Setting a colour from outside never notifies the listener.
    virtual void setHsl(const HslTriple& hsl) = 0;
    virtual void setRgb(const RgbTriple& rgb) = 0;
    virtual void setListener(wxColourDiscListener* listener) = 0;
};

class wxBaseColourPanel : public wxColourDiscPanel {
public:
    wxBaseColourPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name);

    const HslTriple& hsl() const override { return m_hsl; }
    const RgbTriple& rgb() const override { return m_rgb; }
    wxBitmap renderBitmap(const wxSize& size) override;
    void setHsl(const HslTriple& hsl) override;
    void setRgb(const RgbTriple& rgb) override;
    void setListener(wxColourDiscListener* listener) override { m_listener = listener; }

    // Picks from an area at the point (in client coordinates) and notifies the listener.
    virtual void dragHueArea(const wxPoint& p) = 0;
    virtual void dragToneArea(const wxPoint& p) = 0;
    virtual void drawMarkers(wxDC& dc) = 0;
    virtual bool hitHueArea(const wxPoint& p) = 0;
    virtual bool hitToneArea(const wxPoint& p) = 0;
    // Paints the hue area and every background pixel.
    virtual void renderHueArea(wxImage& image) = 0;
    virtual void renderToneArea(wxImage& image) = 0;

    // The cached rendering (what paint draws under the markers).
    const wxImage& image() const { return m_image; }
    int border() const { return m_border; }
    const wxColour& backgroundColour() const { return m_background; }

protected:
    // Replaces the picked components, shows the result, then tells the listener.
    void pick(const HslTriple& hsl);
    void updateImage();

private:
    void onEraseBackground(wxEraseEvent& event);
    void onMouse(wxMouseEvent& event);
    void onCaptureChanged(wxMouseCaptureChangedEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onPaint(wxPaintEvent& event);
    void onShow(wxShowEvent& event);
    void onSize(wxSizeEvent& event);
    void onCreate(wxWindowCreateEvent& event);
    void dragStep(const wxPoint& p);
    void endDrags();

    bool m_hueDragging = false;
    bool m_toneDragging = false;
    bool m_hueRendered = false;
    bool m_toneRendered = false;
    int m_border = 1;
    wxColour m_background{196, 196, 196, 255};
    wxColourDiscListener* m_listener = nullptr;
    HslTriple m_hsl;
    RgbTriple m_rgb;
    wxImage m_image;

    wxDECLARE_EVENT_TABLE();
};

// A square of saturation (left to right) and lightness (top to bottom) inside a
// rectangular hue frame that runs clockwise from the top-left corner.
class wxColourDiscRect : public wxBaseColourPanel {
public:
    wxColourDiscRect(wxWindow* parent, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     const wxString& name = wxS("wxColourDiscRect"))
        : wxBaseColourPanel(parent, pos, size, name)
    {
    }

    void dragHueArea(const wxPoint& p) override;
    void dragToneArea(const wxPoint& p) override;
    void drawMarkers(wxDC& dc) override;
    bool hitHueArea(const wxPoint& p) override;
    bool hitToneArea(const wxPoint& p) override;
    void renderHueArea(wxImage& image) override;
    void renderToneArea(wxImage& image) override;

    // The frame and the square for an image of that size.
    wxRect frameRect(const wxSize& size) const;
    wxRect toneRect(const wxSize& size) const;
};

// A hue and saturation wheel (red at 3 o'clock, hue growing clockwise) above a lightness bar.
class wxColourDiscRound : public wxBaseColourPanel {
public:
    wxColourDiscRound(wxWindow* parent, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      const wxString& name = wxS("wxColourDiscRound"))
        : wxBaseColourPanel(parent, pos, size, name)
    {
    }

    void dragHueArea(const wxPoint& p) override;
    void dragToneArea(const wxPoint& p) override;
    void drawMarkers(wxDC& dc) override;
    bool hitHueArea(const wxPoint& p) override;
    bool hitToneArea(const wxPoint& p) override;
    void renderHueArea(wxImage& image) override;
    void renderToneArea(wxImage& image) override;

    // The lightness bar and the wheel's rectangle for an image of that size.
    wxRect barRect(const wxSize& size) const;
    wxRect wheelRect(const wxSize& size) const;
};

} // namespace wx
