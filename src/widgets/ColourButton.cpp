#include "widgets/ColourButton.h"

#include "widgets/ColourDialog.h"

#include <wx/display.h>

#include <algorithm>

namespace wx {

wxDEFINE_EVENT(wxEVT_COLOUR_CHANGED, wxColourEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxColourEvent, wxEvent);

// The toolkit registers a class named "wxColourButton" itself, and a second class of the
// same name in the type table trips its start-up check; ours is registered under its
// namespace-qualified name.
wxClassInfo wxColourButton::ms_classInfo(wxT("wx::wxColourButton"), &wxBitmapButton::ms_classInfo, nullptr,
                                         int(sizeof(wxColourButton)), wxColourButton::wxCreateObject);
wxClassInfo* wxColourButton::GetClassInfo() const
{
    return &wxColourButton::ms_classInfo;
}
wxObject* wxColourButton::wxCreateObject()
{
    return new wxColourButton;
}

wxColourEvent::wxColourEvent(int id)
    : wxEvent(id, wxEVT_COLOUR_CHANGED)
{
    m_isCommandEvent = true;
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

namespace {

// F frame, W white, L light, D dark, S swatch (replaced by the colour), K arrow, - clear.
const char* const normalPixels[22] = {
    "FFFFFFFFFFFFFFFFFFFFFF", "FWWWWWWWWWWWWWWWWWWWWF", "FWLLLLLLLLLLLLLLLLLLWF", "FWLDDDDDDDDDDDDDDDDWWF",
    "FWLDSSSSSSSSSSSSSSSWWF", "FWLDSSSSSSSSSSSSSSSWWF", "FWLDSSSSSSSSSSSSSSSWWF", "FWLDSSSSSSSSSSSSSSSWWF",
    "FWLDSSSSSSSSSSSSSSSWWF", "FWLDSSSSSSSSSSSSSSSWWF", "FWLDSSSSSSSSSSSSSSSWWF", "FWLDSSSSSSSSSSSSSSSWWF",
    "FWLDSSSSSSSSSSSSSSSWWF", "FWLDSSSSSSSSSWWWWWWWWF", "FWLDSSSSSSSSSWFFFFFFFF", "FWLDSSSSSSSSSWF-------",
    "FWLDSSSSSSSSSWF-KKKKKK", "FWLDSSSSSSSSSWF-KKKKKK", "FWLWWWWWWWWWWWF--KKKK-", "FWWWWWWWWWWWWWF---KK--",
    "FFFFFFFFFFFFFFF-------", "----------------------",
};
// The disabled arrow is drawn in frame colours.
const char* const disabledRows[4] = {
    "FWLDSSSSSSSSSWF-WWWWWW",
    "FWLDSSSSSSSSSWF-WFFFFF",
    "FWLWWWWWWWWWWWF--FFFF-",
    "FWWWWWWWWWWWWWF---FF--",
};

// Never drawn as itself: every pixel of it becomes the button's colour.
const unsigned char keyRed = 255, keyGreen = 0, keyBlue = 253;

} // namespace

wxImage wxColourButton::buttonImage(Look look, const wxColour& colour)
{
    const unsigned char frame = (look == Look::focus || look == Look::selected) ? 0x4D : 0xBD;
    wxImage image(22, 22, false);
    image.InitAlpha();
    for (int y = 0; y < 22; ++y) {
        const char* row = (look == Look::disabled && y >= 16 && y <= 19) ? disabledRows[y - 16] : normalPixels[y];
        for (int x = 0; x < 22; ++x) {
            unsigned char r = 0, g = 0, b = 0, a = 255;
            switch (row[x]) {
            case 'F': r = g = b = frame; break;
            case 'W': r = g = b = 0xFF; break;
            case 'L': r = g = b = 0xED; break;
            case 'D': r = g = b = 0x96; break;
            case 'S': r = keyRed; g = keyGreen; b = keyBlue; break;
            case 'K': r = g = b = 0x00; break;
            default: a = 0; break;
            }
            image.SetRGB(x, y, r, g, b);
            image.SetAlpha(x, y, a);
        }
    }
    image.Replace(keyRed, keyGreen, keyBlue, colour.Red(), colour.Green(), colour.Blue());
    return image;
}

wxColourButton::wxColourButton()
    : m_colour(*wxBLACK)
{
}

wxColourButton::wxColourButton(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxValidator& validator,
                               const wxString& name)
    : m_colour(*wxBLACK)
{
    wxBitmapButton::Create(parent, buttonId, wxBitmap(buttonImage(Look::normal, m_colour)), pos, size, 0, validator,
                           name);
    applyBitmaps();
    // A GTK button pads its bitmap with the theme's border; held to the bitmap's own size
    // it would show only a sliver of the swatch.
    const wxSize best = GetBestSize();
    if (best.x > GetSize().x || best.y > GetSize().y)
        SetInitialSize(wxSize(std::max(best.x, GetSize().x), std::max(best.y, GetSize().y)));
}

void wxColourButton::applyBitmaps()
{
    SetBitmapLabel(wxBitmap(buttonImage(Look::normal, m_colour)));
    const wxBitmap focus(buttonImage(Look::focus, m_colour));
    SetBitmapFocus(focus);
    SetBitmapCurrent(focus);
    SetBitmapPressed(wxBitmap(buttonImage(Look::selected, m_colour)));
    SetBitmapDisabled(wxBitmap(buttonImage(Look::disabled, m_colour)));
}

void wxColourButton::SetColour(const wxColour& colour)
{
    m_colour = colour;
    applyBitmaps();
    Refresh();
}

wxPoint wxColourButton::dialogPosition(const wxPoint& p, const wxSize& dialogSize)
{
    int display = wxDisplay::GetFromPoint(p);
    // A point off every display (a button scrolled out of view) is placed on the first one.
    if (display == wxNOT_FOUND)
        display = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    wxRect r(p, dialogSize);
    r.y -= r.height;
    if (r.x < area.x)
        r.x = area.x;
    if (r.y < area.y)
        r.y = area.y;
    if (r.x + r.width - 1 > area.x + area.width - 1)
        r.x = area.x + area.width - 1 - r.width;
    if (r.y + r.height - 1 > area.y + area.height - 1)
        r.y = area.y + area.height - 1 - r.height;
    return r.GetPosition();
}

wxBEGIN_EVENT_TABLE(wxColourButton, wxBitmapButton)
    EVT_BUTTON(wxID_ANY, wxColourButton::onClick)
wxEND_EVENT_TABLE()

void wxColourButton::onClick(wxCommandEvent&)
{
    wxWindow* parent = GetParent();
    const wxPoint p = parent ? parent->ClientToScreen(GetPosition()) : GetScreenPosition();
    auto* dialog = new wxColourDialog(this, wxS("Color Selector"), wxDefaultPosition, wxSize(640, 480),
                                      wxS("wxColourDialog"));
    dialog->Move(p);
    dialog->GetPanel()->SetColour(m_colour);
    dialog->ShowOpacity(m_showOpacity);
    dialog->Move(dialogPosition(p, dialog->GetScreenRect().GetSize()));
    Update();
    if (dialog->ShowModal() == wxID_OK) {
        const wxColour colour = dialog->GetColour();
        wxColourEvent event(GetId());
        event.SetColour(colour);
        event.SetEventObject(this);
        // The parent's own handler, not handlers pushed onto it.
        if (parent)
            static_cast<wxEvtHandler*>(parent)->ProcessEvent(event);
        SetColour(colour);
    }
    dialog->Destroy();
}

} // namespace wx
