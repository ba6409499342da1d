/*
 * Builds the colour picker panel and the dialog around it. The panel keeps the colour as RGB, HSL
 * and an opacity percent. Every way in updates that state, pushes it to each disc, then calls
 * updateControls to rewrite the sliders, spins and preview; the ways in are disc callbacks,
 * sliders, spins, a palette click through onColour, and SetColour. Only disc callbacks are passed
 * on to the outer listener. The dialog puts the panel above an Apply button, fills the palette
 * from a list of applied colours shared by every dialog in the process, and adds each applied
 * colour to that list.
 */
#include "widgets/ColourDialog.h"

#include "widgets/DrawingFunctions.h"

#include <wx/button.h>
#include <wx/statline.h>

#include <algorithm>
#include <cmath>

namespace wx {

namespace {

enum {
    // The event table ranges include the Last ids, so an event with id 14 gives row 4;
    // controlChanged then changes no value but still refreshes the discs and controls.
    idSpinFirst = 10, // red, green, blue, opacity; 14 has no control
    idSpinLast = 14,
    idSliderFirst = 20,
    idSliderLast = 24,
    idDiscMenuFirst = 30, // a menu command 30 + n shows disc n
};

std::vector<wxColour>& recentColours()
{
    // A function-local static: one list, built on first use and shared by every dialog of the
    // process.
    static std::vector<wxColour> colours;
    return colours;
}

} // namespace

// ---- panel ----

wxBEGIN_EVENT_TABLE(wxColourPanel, wxPanel)
    EVT_MENU(wxID_ANY, wxColourPanel::onMenu)
    EVT_COMMAND_RANGE(idSpinFirst, idSpinLast, wxEVT_TEXT, wxColourPanel::onSpinText)
    wx__DECLARE_EVT2(wxEVT_SCROLL_THUMBTRACK, idSliderFirst, idSliderLast, wxScrollEventHandler(wxColourPanel::onSlider))
    wx__DECLARE_EVT2(wxEVT_SCROLL_CHANGED, idSliderFirst, idSliderLast, wxScrollEventHandler(wxColourPanel::onSlider))
wxEND_EVENT_TABLE()

wxColourPanel::wxColourPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL, name)
{
    static const wchar_t* const labels[] = {L"Red", L"Green", L"Blue", L"% Opacity", nullptr};
    // All four labels get one width, so the slider of every row starts at the same x.
    const int labelWidth = getMaxTextExtent(labels).x;

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->AddSpacer(4);

    auto* middle = new wxBoxSizer(wxVERTICAL);
    m_discSizer = new wxBoxSizer(wxVERTICAL);
    middle->Add(m_discSizer, 1, wxEXPAND);
    middle->AddSpacer(4);
    auto* rowsColumn = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < 4; ++i) {
        // Opacity is a percent, 0..100, and the channels are bytes, 0..255; controlChanged clamps
        // to the same limits.
        const int maximum = i == 3 ? 100 : 255;
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_labels[i] = new wxStaticText(this, wxID_ANY, labels[i], wxDefaultPosition, wxSize(labelWidth, -1),
                                       wxALIGN_RIGHT);
        // The id encodes the row: onSlider and onSpinText subtract idSliderFirst or idSpinFirst to
        // get 0..3 back.
        m_sliders[i] = new wxSlider(this, idSliderFirst + i, 0, 0, maximum, wxDefaultPosition, wxSize(100, -1),
                                    wxSL_HORIZONTAL);
        m_spins[i] = new wxSpinCtrl(this, idSpinFirst + i, wxS("0"), wxDefaultPosition, wxSize(60, -1),
                                    wxSP_ARROW_KEYS, 0, maximum, 0, wxS("wxSpinCtrl"));
        // A GTK spin control draws its two buttons beside the text and needs more than
        // 60 pixels; held to 60 it clips them and the toolkit complains at every layout.
        m_spins[i]->SetMinSize(wxSize(std::max(60, m_spins[i]->GetBestSize().x), -1));
        row->Add(m_labels[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
        row->Add(m_sliders[i], 1, wxEXPAND | wxRIGHT, 2);
        row->Add(m_spins[i], 0, wxEXPAND);
        rowsColumn->Add(row);
        rowsColumn->AddSpacer(2);
    }
    middle->Add(rowsColumn, 0, wxEXPAND);
    middle->AddSpacer(4);
    middle->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0, wxEXPAND);
    top->Add(middle, 1, wxEXPAND | wxALL, 4);
    top->AddSpacer(4);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    m_preview = new wxColourPreview(this, wxDefaultPosition, wxSize(64, 50), wxS("wxColourPreview"));
    m_palette = new wxColourPalette(this, wxDefaultPosition, wxSize(130, 50), wxS("wxColourPalette"));
    // A palette click calls onColour, which sets the whole colour, opacity included, through
    // SetColour.
    m_palette->SetListener(this);
    bottom->Add(m_preview);
    bottom->AddStretchSpacer();
    bottom->Add(m_palette);
    top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    SetSizer(top);
}

wxColour wxColourPanel::GetColour() const
{
    // Rounded up so that an alpha read in through SetColour comes back unchanged.
    const int alpha = static_cast<int>(std::ceil(m_opacity * 255 / 100.0));
    return wxColour(m_rgb.red, m_rgb.green, m_rgb.blue, static_cast<unsigned char>(alpha));
}

void wxColourPanel::SetColour(const wxColour& colour)
{
    // Integer division truncates: alpha 128 gives 12800 / 255 = 50, and alpha 255 gives 100.
    // Unlike onRgbChanged, nothing is sent to the outer listener.
    m_opacity = colour.Alpha() * 100 / 255;
    m_rgb = RgbTriple{colour.Red(), colour.Green(), colour.Blue()};
    m_hsl = rgbToHsl(m_rgb.red, m_rgb.green, m_rgb.blue);
    for (wxColourDiscPanel* disc : m_discs)
        disc->setRgb(m_rgb);
    updateControls();
}

void wxColourPanel::AddDisc(wxColourDiscPanel* disc)
{
    // Discs start hidden; only SelectDisc shows one.
    disc->Hide();
    if (disc->GetParent() != this)
        disc->Reparent(this);
    disc->setRgb(m_rgb);
    disc->setListener(this);
    m_discSizer->Add(disc, 1, wxEXPAND);
    m_discs.push_back(disc);
    Fit();
}

void wxColourPanel::SelectDisc(size_t index)
{
    // An index past the last disc is ignored, and the current disc stays shown.
    if (index >= m_discs.size())
        return;
    if (m_currentDisc)
        m_currentDisc->Hide();
    m_currentDisc = m_discs[index];
    m_currentDisc->Show();
    Layout();
}

void wxColourPanel::onRgbChanged(const RgbTriple& rgb)
{
    // Every disc gets the colour, the sender included, so they all agree before the outer listener
    // hears of it.
    m_rgb = rgb;
    m_hsl = rgbToHsl(rgb.red, rgb.green, rgb.blue);
    for (wxColourDiscPanel* disc : m_discs)
        disc->setRgb(m_rgb);
    updateControls();
    if (m_outer)
        m_outer->onRgbChanged(rgb);
}

void wxColourPanel::onHslChanged(const HslTriple& hsl)
{
    // The triple is stored as given, not recomputed from the RGB result, so a hue or saturation
    // picked on a grey (which RGB cannot hold) survives.
    m_hsl = hsl;
    m_rgb = hslToRgb(hsl.hue, hsl.saturation, hsl.lightness);
    for (wxColourDiscPanel* disc : m_discs)
        disc->setHsl(m_hsl);
    updateControls();
    if (m_outer)
        m_outer->onHslChanged(hsl);
}

void wxColourPanel::onMenu(wxCommandEvent& event)
{
    // Every menu command reaches here. Ids below idDiscMenuFirst give a negative index and are
    // ignored, and indexes past the last disc stop in SelectDisc.
    const int index = event.GetId() - idDiscMenuFirst;
    if (index >= 0)
        SelectDisc(static_cast<size_t>(index));
}

void wxColourPanel::onSpinText(wxCommandEvent& event)
{
    // The event is skipped first so the control's own handling still runs. m_updating stops the
    // values updateControls writes from coming back through controlChanged.
    event.Skip();
    if (m_updating)
        return;
    const int row = event.GetId() - idSpinFirst;
    controlChanged(row, row < 4 ? m_spins[row]->GetValue() : 0);
}

void wxColourPanel::onSlider(wxScrollEvent& event)
{
    event.Skip();
    if (m_updating)
        return;
    const int row = event.GetId() - idSliderFirst;
    controlChanged(row, row < 4 ? m_sliders[row]->GetValue() : 0);
}

void wxColourPanel::controlChanged(int row, int value)
{
    // Values out of range are clamped: 300 in the red spin stores 255, and 120 in the opacity spin
    // stores 100.
    const int maximum = row == 3 ? 100 : 255;
    const unsigned char byte = static_cast<unsigned char>(std::max(0, std::min(value, maximum)));
    switch (row) {
    case 0:
        m_rgb.red = byte;
        break;
    case 1:
        m_rgb.green = byte;
        break;
    case 2:
        m_rgb.blue = byte;
        break;
    case 3:
        m_opacity = byte;
        break;
    default:
        break;
    }
    // HSL follows the new RGB; the outer listener is not told.
    m_hsl = rgbToHsl(m_rgb.red, m_rgb.green, m_rgb.blue);
    for (wxColourDiscPanel* disc : m_discs)
        disc->setRgb(m_rgb);
    updateControls();
}

void wxColourPanel::updateControls()
{
    m_updating = true;
    const int values[4] = {m_rgb.red, m_rgb.green, m_rgb.blue, m_opacity};
    for (int i = 0; i < 4; ++i) {
        // Only values that differ are written, so a control the user is dragging or typing in is
        // left alone.
        if (m_sliders[i]->GetValue() != values[i])
            m_sliders[i]->SetValue(values[i]);
    }
    for (int i = 0; i < 4; ++i) {
        if (m_spins[i]->GetValue() != values[i]) {
            m_spins[i]->SetValue(values[i]);
            m_spins[i]->SetSelection(0, -1);
        }
    }
    // Truncated, unlike GetColour: the swatch has always shown opacity 50 as alpha 127.
    m_preview->SetColour(wxColour(m_rgb.red, m_rgb.green, m_rgb.blue,
                                  static_cast<unsigned char>(m_opacity * 255 / 100)));
    m_updating = false;
}

// ---- dialog ----

wxBEGIN_EVENT_TABLE(wxColourDialog, wxDialog)
    EVT_BUTTON(wxID_OK, wxColourDialog::onApply)
wxEND_EVENT_TABLE()

wxColourDialog::wxColourDialog(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                               const wxString& name)
    : wxDialog(parent, wxID_ANY, title, pos, size, wxDEFAULT_DIALOG_STYLE, name)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_panel = new wxColourPanel(this, wxDefaultPosition, wxDefaultSize, wxS("wxColourPanel"));
    sizer->Add(m_panel, 1, wxEXPAND | wxALL, 4);
    wxColourPalette* palette = m_panel->GetPalette();
    // The palette gets a copy of the recent colours as they are now; colours applied while this
    // dialog is open do not appear in it.
    palette->SetColours(recentColours());
    palette->render(palette->GetClientSize());
    palette->Refresh();
    sizer->Add(new wxButton(this, wxID_OK, wxS("&Apply")), 0, wxALIGN_RIGHT | wxBOTTOM | wxRIGHT, 4);
    // The order of adding sets the disc index: round is 0 and rectangular is 1, matching menu
    // commands 30 and 31.
    m_panel->AddDisc(new wxColourDiscRound(m_panel, wxDefaultPosition, wxSize(192, 192), wxS("wxColourDiscRound")));
    m_panel->AddDisc(new wxColourDiscRect(m_panel, wxDefaultPosition, wxSize(192, 192), wxS("wxColourDiscRect")));
    m_panel->SelectDisc(0);
    SetSizerAndFit(sizer);
}

void wxColourDialog::ShowOpacity(bool show)
{
    // Only the row is hidden; the opacity kept in the panel still sets the alpha that GetColour
    // returns.
    m_panel->GetSpin(3)->Show(show);
    m_panel->GetSlider(3)->Show(show);
    m_panel->GetLabel(3)->Show(show);
    m_panel->Layout();
}

const std::vector<wxColour>& wxColourDialog::GetRecentColours()
{
    return recentColours();
}

void wxColourDialog::onApply(wxCommandEvent& event)
{
    // The dialog's own handling ends it with wxID_OK afterwards.
    event.Skip();
    const wxColour colour = m_panel->GetColour();
    std::vector<wxColour>& recent = recentColours();
    // A colour already in the list is neither added again nor moved to the end.
    for (const wxColour& c : recent) {
        if (c == colour)
            return;
    }
    // At 24 colours the oldest is dropped before the new one is added, so the list stays at
    // maxRecentColours.
    if (recent.size() >= maxRecentColours)
        recent.erase(recent.begin());
    recent.push_back(colour);
}

} // namespace wx
