#pragma once
// A horizontal bar of gradient segments over one scale, like a disk usage bar.

#include <wx/control.h>

#include <vector>

namespace wx {

struct DiskViewSegment {
    int start = 0;
    int end = 0;
    wxColour top{0, 0, 0};
    wxColour middle;
    wxColour bottom{0, 0, 0};
    wxString label; // kept for the owner; not drawn
    DiskViewSegment();
};

class wxDiskViewCtrl : public wxControl {
public:
    wxDiskViewCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);
    ~wxDiskViewCtrl() override;

    int AddItem(const wxString& label, int start, int end);
    void SetTotal(int total) { m_total = total; }
    int GetTotal() const { return m_total; }
    void SetItemValues(int index, int start, int end);
    void SetItemColours(int index, const wxColour& top, const wxColour& middle, const wxColour& bottom);
    void SetItemColour(int index, const wxColour& colour);

    size_t GetItemCount() const { return m_items.size(); }
    const DiskViewSegment& GetItem(size_t index) const { return m_items.at(index); }

    // Left and right pixel column of a segment on a bar of the given width;
    // (0, 0) while the total is not positive.
    std::pair<int, int> SegmentSpan(size_t index, int width) const;
    // Paints the bar for a client area of the given size (the paint handler draws
    // through it into an off-screen bitmap).
    void Draw(wxDC& dc, const wxSize& clientSize) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    bool validIndex(int index) const { return index >= 0 && size_t(index) < m_items.size(); }
    void onEraseBackground(wxEraseEvent&) {}
    void onPaint(wxPaintEvent&);

    int m_total = 0;
    std::vector<DiskViewSegment> m_items;
    wxSize m_bestSize;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
