#pragma once
// A strip of state items, left to right: rounded gradient boxes with a label and an
// optional indicator light. Inactive items are greyed from the window background.

#include <wx/control.h>

#include <vector>

namespace wx {

struct StateItem {
    bool active = true;
    bool indicator = false;
    int indicatorSize = 5; // half the indicator's height
    wxColour background[3]; // top, middle, bottom
    wxColour indicatorColours[3];
    wxColour textColour;
    wxString label;
    StateItem();
};

class wxStateBarCtrl : public wxControl {
public:
    wxStateBarCtrl() = default;
    wxStateBarCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);
    ~wxStateBarCtrl() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);

    int AddItem(const wxString& label, bool active);
    void SetItemActive(int index, bool active);
    void SetItemIndicator(int index, bool on);
    void SetItemIndicatorSize(int index, int size);
    void SetItemBackgroundColours(int index, const wxColour& top, const wxColour& middle, const wxColour& bottom);
    void SetItemIndicatorColours(int index, const wxColour& top, const wxColour& middle, const wxColour& bottom);
    void SetItemTextColour(int index, const wxColour& colour);
    void SetItemLabel(int index, const wxString& label);

    size_t GetItemCount() const { return m_items.size(); }
    const StateItem& GetItem(size_t index) const { return m_items.at(index); }

    // Paints the whole strip for a client area of the given size; the paint handler
    // draws through it into an off-screen bitmap.
    void Draw(wxDC& dc, const wxSize& clientSize) const;
    // The item box of each item as Draw lays it out, for the given client height.
    std::vector<wxRect> ItemRects(wxDC& dc, int clientHeight) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    bool validIndex(int index) const { return index >= 0 && size_t(index) < m_items.size(); }
    void onEraseBackground(wxEraseEvent&) {}
    void onPaint(wxPaintEvent&);

    std::vector<StateItem> m_items;
    wxSize m_bestSize;

    wxDECLARE_EVENT_TABLE();
};

// Fills rect with a rounded (radius 5) box: upper half top -> middle, lower half
// middle -> bottom. An odd height leaves the last row as it was.
void drawRoundedGradientBox(const wxRect& rect, wxDC& dc, const wxColour& top, const wxColour& middle,
                            const wxColour& bottom);

} // namespace wx
