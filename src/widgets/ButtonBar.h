#pragma once
// An owner-drawn strip of flat buttons over a gradient rendered once into a back
// buffer. Buttons send a menu command with their id when clicked and follow update-UI.

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <vector>

namespace wx {

struct ButtonBarItem {
    enum Kind { Button = 1, Window = 2, Separator = 3, RowBreak = 4, Label = 5 };
    enum Style { Stretch = 0x08, ShowImage = 0x10, ShowLabel = 0x20, LabelCentred = 0x40, LabelShadow = 0x80 };
    enum Behaviour { Plain = 1, Check = 2, Radio = 3 };

    int kind = Button;
    bool enabled = true;
    bool checked = false;
    int style = 0;
    int behaviour = Plain;
    wxWindow* window = nullptr;
    wxImage image;
    wxImage disabledImage;
    int id = 0;
    wxRect rect;
    wxSize labelSize = wxDefaultSize;
    wxString label;
    wxString helpText;
};

// Window style bits of the bar.
enum {
    wxBB_FIT = 0x0400,            // the bar's width is that of its widest row
    wxBB_GRADIENT_HORZ = 0x0800,  // two-part gradient, left to right
    wxBB_GRADIENT_VERT = 0x1000,  // two-part gradient, top to bottom
    wxBB_TAB = 0x2000,            // tab shape at the right end (with a gradient style)
    wxBB_COMPACT = 0x4000,        // narrow margins
    wxBB_FADE_DISABLED = 0x8000,  // disabled images faded further
};

class wxButtonBar : public wxPanel {
public:
    wxButtonBar(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxS("wxButtonBar"));
    ~wxButtonBar() override;

    void AddButton(int id, const wxString& label, const wxImage& image, int itemStyle, const wxString& helpText,
                   int behaviour);
    void InsertButton(size_t index, int id, const wxString& label, const wxImage& image, int itemStyle,
                      const wxString& helpText, int behaviour);
    void InsertSeparator(size_t index);
    bool DeleteButton(int id);
    void ClearButtons();
    ButtonBarItem* FindButton(int id) const;
    int GetButtonIndex(int id) const;
    wxString GetButtonLabel(int id) const;
    ButtonBarItem* FindButtonAt(const wxPoint& point) const;
    void SetButtonChecked(int id, bool state);
    void Realize();

    bool SetBackgroundColour(const wxColour& colour) override;
    void UpdateWindowUI(long flags = wxUPDATE_UI_NONE) override;

    size_t GetItemCount() const { return m_items.size(); }
    ButtonBarItem* GetItem(size_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }
    wxSize GetLaidOutSize() const { return m_size; }
    const wxBitmap& GetBackBuffer() const { return m_backBuffer; }

    // Resting look of an item: checked, else normal.
    static int restingFlags(const ButtonBarItem* item) { return item->checked ? 8 : 1; }

private:
    void layout();
    void renderBackground();
    void drawItem(wxDC& dc, ButtonBarItem* item, int flags);
    void redrawItem(ButtonBarItem* item, int flags);
    void checkRadio(ButtonBarItem* item);
    void setChecked(ButtonBarItem* item, bool checked);
    void sendCommand(ButtonBarItem* item);
    void drawLabel(wxDC& dc, const ButtonBarItem* item, int x, int y);

    void onEraseBackground(wxEraseEvent& event);
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);

    bool m_layoutDirty = false;
    bool m_backgroundDirty = false;
    std::vector<ButtonBarItem*> m_items;
    wxBitmap m_backBuffer;
    ButtonBarItem* m_hovered = nullptr;
    ButtonBarItem* m_pressed = nullptr;
    wxColour m_checkedFill, m_checkedBorder, m_face, m_highlight, m_shadow, m_tabLight, m_tabShadow, m_hotFill,
        m_hotBorder, m_pressedFill, m_pressedBorder, m_text, m_textShadow, m_disabledText;
    wxSize m_size;

    wxDECLARE_EVENT_TABLE();
};

} // namespace wx
