#pragma once
// A small bitmap button showing a colour swatch with a drop-down arrow. A click opens the
// colour dialog beside it; an applied colour is announced to the parent with a colour
// event and then shown. The event type and classes live in namespace wx: the toolkit has
// its own colour-changed event type and colour button under the same names.

#include <wx/bmpbuttn.h>
#include <wx/event.h>
#include <wx/image.h>

namespace wx {

class wxColourEvent : public wxEvent {
public:
    explicit wxColourEvent(int id = 0);

    wxEvent* Clone() const override { return new wxColourEvent(*this); }

    const wxColour& GetColour() const { return m_colour; }
    void SetColour(const wxColour& colour) { m_colour = colour; }

private:
    wxColour m_colour;

    wxDECLARE_DYNAMIC_CLASS(wxColourEvent);
};

wxDECLARE_EVENT(wxEVT_COLOUR_CHANGED, wxColourEvent);

typedef void (wxEvtHandler::*wxColourEventFunction)(wxColourEvent&);

class wxColourButton : public wxBitmapButton {
public:
    static constexpr int buttonId = 6004;

    wxColourButton();
    wxColourButton(wxWindow* parent, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = wxS("wxColourButton"));

    // Rebuilds every bitmap of the button with the colour in its swatch.
    void SetColour(const wxColour& colour);
    const wxColour& GetColour() const { return m_colour; }
    void SetShowOpacity(bool show) { m_showOpacity = show; }
    bool GetShowOpacity() const { return m_showOpacity; }

    enum class Look { normal, focus, selected, disabled };
    // The 22 x 22 picture of the button in that state for the colour.
    static wxImage buttonImage(Look look, const wxColour& colour);

    // Where a dialog of the size, opened for a button whose top-left corner is at p on
    // screen, is placed: above the button, kept inside the client area of p's display.
    static wxPoint dialogPosition(const wxPoint& p, const wxSize& dialogSize);

private:
    void onClick(wxCommandEvent& event);
    void applyBitmaps();

    wxColour m_colour;
    bool m_showOpacity = true;

    wxDECLARE_DYNAMIC_CLASS(wxColourButton);
    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
