/*
 * Keeps the face field and list, the size field and list, the colour button and the preview in
 * step with each other. SetTextAttr copies stored attributes into the controls, and the event
 * handlers mirror each control into its partner and redraw the preview. UpdateTextAttr writes the
 * controls back into the stored attributes. m_updating is raised while the code itself sets field
 * text, so the text handlers ignore the change events that causes. m_colourSet records whether any
 * colour was given, which decides whether the colour flag survives UpdateTextAttr.
 */
#include "widgets/FontPage.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cwctype>
#include <climits>

namespace wx {

namespace {

// The leading decimal number of the text, as the C library's atoi reads it (0 when there
// is none), kept within int.
long leadingNumber(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && std::iswspace(static_cast<wint_t>(text[i].GetValue())))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits accumulate until the value passes INT_MAX, where it is capped and reading stops. "
    // -12" gives -12, "99999999999pt" gives INT_MAX, and "abc" gives 0.
    long value = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i].GetValue() - '0');
        if (value > INT_MAX) {
            value = INT_MAX;
            break;
        }
    }
    return negative ? -value : value;
}

// Stores the font's face and size in the attributes but keeps the attributes' flags, so
// the caller decides which of them count.
void setFontPreservingStyles(wxTextAttr& attributes, const wxFont& font)
{
    const long flags = attributes.GetFlags();
    attributes.SetFont(font);
    attributes.SetFlags(flags);
}

wxFont fontOf(const wxTextAttr& attributes)
{
    wxFont font = attributes.GetFont();
    // Attributes without a valid font start from the normal font, so a face or size can still be
    // applied to something.
    return font.IsOk() ? font : *wxNORMAL_FONT;
}

} // namespace

wxBEGIN_EVENT_TABLE(wxFontPage, wxNotebookDialogPage)
    wx__DECLARE_EVT1(wxEVT_COLOUR_CHANGED, wxFontPage::idColourButton,
                     wxEVENT_HANDLER_CAST(wxColourEventFunction, wxFontPage::onColourChanged))
    EVT_LISTBOX(wxFontPage::idFontList, wxFontPage::onFontSelected)
    EVT_LISTBOX(wxFontPage::idSizeList, wxFontPage::onSizeSelected)
    EVT_TEXT(wxFontPage::idFontField, wxFontPage::onFontTyped)
    EVT_TEXT(wxFontPage::idSizeField, wxFontPage::onSizeTyped)
wxEND_EVENT_TABLE()

wxFontPage::wxFontPage(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name)
    : wxNotebookDialogPage(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL, name)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    auto* fontColumn = new wxBoxSizer(wxVERTICAL);
    fontColumn->Add(new wxStaticText(this, wxID_ANY, wxS("Font:")), 0, wxEXPAND | wxBOTTOM, 5);
    m_fontField = new wxTextCtrl(this, idFontField, wxEmptyString);
    fontColumn->Add(m_fontField, 0, wxEXPAND | wxALL, 0);
    m_fontList = new wxRichTextFontListBox(this, idFontList, wxDefaultPosition, wxDefaultSize, 0);
    fontColumn->Add(m_fontList, 1, wxEXPAND | wxTOP, 5);
    row->Add(fontColumn, 1, wxEXPAND | wxALL, 5);

    auto* sizeColumn = new wxBoxSizer(wxVERTICAL);
    sizeColumn->Add(new wxStaticText(this, wxID_ANY, wxS("Size:")), 0, wxEXPAND | wxBOTTOM, 5);
    m_sizeField = new wxTextCtrl(this, idSizeField, wxEmptyString, wxDefaultPosition, wxSize(50, -1));
    sizeColumn->Add(m_sizeField, 0, wxALL, 0);
    m_sizeList = new wxListBox(this, idSizeList, wxDefaultPosition, wxSize(50, 100), 0, nullptr, wxLB_SINGLE);
    sizeColumn->Add(m_sizeList, 1, wxEXPAND | wxTOP, 5);
    row->Add(sizeColumn, 0, wxEXPAND | wxALL, 5);

    auto* colourColumn = new wxBoxSizer(wxVERTICAL);
    colourColumn->Add(new wxStaticText(this, wxID_ANY, wxS("Colour:")), 0, wxEXPAND | wxBOTTOM, 5);
    m_colourButton = new wxColourButton(this, wxDefaultPosition, wxSize(22, 22), wxDefaultValidator,
                                        wxS("wxColourButton"));
    colourColumn->Add(m_colourButton, 0, wxALL, 0);
    row->Add(colourColumn, 0, wxEXPAND | wxALL, 5);

    top->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 0);

    auto* previewColumn = new wxBoxSizer(wxVERTICAL);
    m_previewLabel = new wxStaticText(this, wxID_ANY, wxS("Preview:"));
    previewColumn->Add(m_previewLabel, 0, wxEXPAND | wxALL, 0);
    m_preview = new wxRichTextFontPreviewCtrl(this, idPreview, wxDefaultPosition, wxSize(100, 60), 0);
    previewColumn->Add(m_preview, 0, wxEXPAND | wxTOP, 5);
    top->Add(previewColumn, 0, wxEXPAND | wxALL, 5);

    SetSizer(top);
    Layout();

    m_fontList->UpdateFonts();
    // The list holds 8 to 40 one by one, then 48 and 72. SetTextAttr and onSizeTyped select an
    // item only by finding this exact text.
    for (int i = 8; i <= 40; ++i)
        m_sizeList->Append(wxString::Format(wxS("%d"), i));
    m_sizeList->Append(wxS("48"));
    m_sizeList->Append(wxS("72"));
}

void wxFontPage::SetTextAttr(const wxTextAttr& attributes)
{
    m_attributes = attributes;
    // The guard is raised across the SetValue calls below, which send text events that onFontTyped
    // and onSizeTyped must not treat as typing.
    m_updating = true;
    const wxFont font = m_attributes.GetFont();
    const long flags = m_attributes.GetFlags();
    if (font.IsOk() && (flags & wxTEXT_ATTR_FONT_FACE)) {
        m_fontField->SetValue(font.GetFaceName());
        m_fontList->SetFaceNameSelection(font.GetFaceName());
    } else {
        m_fontField->SetValue(wxEmptyString);
        m_fontList->SetFaceNameSelection(wxEmptyString);
    }
    if (font.IsOk() && (flags & wxTEXT_ATTR_FONT_SIZE)) {
        const wxString s = wxString::Format(wxS("%d"), font.GetPointSize());
        m_sizeField->SetValue(s);
        // A size outside the list, such as 100, keeps the number in the field but leaves no list
        // item selected.
        const int item = m_sizeList->FindString(s, false);
        if (item != wxNOT_FOUND)
            m_sizeList->SetSelection(item);
        else
            m_sizeList->SetSelection(wxNOT_FOUND);
    } else {
        m_sizeField->SetValue(wxEmptyString);
        m_sizeList->SetSelection(wxNOT_FOUND);
    }
    if (m_attributes.HasTextColour()) {
        m_colourButton->SetColour(m_attributes.GetTextColour());
        m_colourSet = true;
    } else {
        // Without a colour the button shows black, but m_colourSet stays false, so UpdateTextAttr
        // drops the colour flag instead of storing black.
        m_colourButton->SetColour(*wxBLACK);
        m_colourSet = false;
    }
    updatePreview();
    m_updating = false;
}

void wxFontPage::UpdateTextAttr()
{
    // The face comes from the list selection, not the field, so typed text that matches no listed
    // face changes nothing. No selection clears the face flag.
    const int selection = m_fontList->GetSelection();
    if (selection == wxNOT_FOUND) {
        m_attributes.SetFlags(m_attributes.GetFlags() & ~wxTEXT_ATTR_FONT_FACE);
    } else {
        const wxString face = m_fontList->GetFaceName(static_cast<size_t>(selection));
        if (!face.empty()) {
            wxFont font = fontOf(m_attributes);
            font.SetFaceName(face);
            setFontPreservingStyles(m_attributes, font);
            m_attributes.SetFlags(m_attributes.GetFlags() | wxTEXT_ATTR_FONT_FACE);
        }
    }

    const wxString sizeText = m_sizeField->GetValue();
    if (sizeText.empty()) {
        m_attributes.SetFlags(m_attributes.GetFlags() & ~wxTEXT_ATTR_FONT_SIZE);
    } else {
        // A size read as 0 or less ("abc", "-5") leaves the font and flags as they were. A larger
        // one is capped at maxPointSize and marked as a point size with any pixel-size flag
        // cleared, so "2000" stores 1000 points.
        const long n = leadingNumber(sizeText);
        if (n > 0) {
            wxFont font = fontOf(m_attributes);
            font.SetPointSize(static_cast<int>(std::min<long>(n, maxPointSize)));
            setFontPreservingStyles(m_attributes, font);
            m_attributes.SetFlags((m_attributes.GetFlags() & ~wxTEXT_ATTR_FONT_PIXEL_SIZE) |
                                  wxTEXT_ATTR_FONT_POINT_SIZE);
        }
    }

    if (m_colourSet)
        m_attributes.SetTextColour(m_colourButton->GetColour());
    else
        m_attributes.SetFlags(m_attributes.GetFlags() & ~wxTEXT_ATTR_TEXT_COLOUR);
}

void wxFontPage::onColourChanged(wxColourEvent& event)
{
    // Any colour the user picks counts as set from here on, black included.
    m_colourSet = true;
    m_colourButton->SetColour(event.GetColour());
    updatePreview();
}

void wxFontPage::onFontSelected(wxCommandEvent&)
{
    m_updating = true;
    const int selection = m_fontList->GetSelection();
    // Setting the field raises a text event, which m_updating keeps onFontTyped from acting on.
    // The preview is then redrawn once.
    m_fontField->SetValue(selection == wxNOT_FOUND ? wxString() : m_fontList->GetFaceName(size_t(selection)));
    m_updating = false;
    updatePreview();
}

void wxFontPage::onSizeSelected(wxCommandEvent& event)
{
    m_updating = true;
    // The clicked item's text becomes the field's text under the same guard as in onFontSelected.
    m_sizeField->SetValue(event.GetString());
    m_updating = false;
    updatePreview();
}

void wxFontPage::onFontTyped(wxCommandEvent&)
{
    if (m_updating)
        return;
    const wxString t = m_fontField->GetValue();
    if (t.empty())
        return;
    // A face the list holds is selected at once. Otherwise the list only scrolls to the first face
    // that starts with the typed text, ignoring case, without selecting it. The preview and
    // UpdateTextAttr therefore keep the previous face.
    if (m_fontList->HasFaceName(t)) {
        m_fontList->SetFaceNameSelection(t);
        updatePreview();
        return;
    }
    const wxArrayString& faces = m_fontList->GetFaceNames();
    for (size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].Left(t.length()).CmpNoCase(t) == 0) {
            m_fontList->ScrollToRow(i);
            break;
        }
    }
}

void wxFontPage::onSizeTyped(wxCommandEvent&)
{
    if (m_updating)
        return;
    const wxString t = m_sizeField->GetValue();
    if (!t.empty()) {
        // A size the list lacks leaves no item selected; typing 100 passes through 10 on
        // the way, and that item must not stay selected beside a preview of 100 points.
        m_sizeList->SetSelection(m_sizeList->FindString(t, false));
    }
    updatePreview();
}

void wxFontPage::updatePreview()
{
    // The preview starts from the normal font on each call, and only the selected face and the
    // field's size are applied, read the same way UpdateTextAttr reads them. An empty or
    // non-positive size keeps the normal font's size.
    wxFont font = *wxNORMAL_FONT;
    if (m_colourSet)
        m_preview->SetForegroundColour(m_colourButton->GetColour());
    const int selection = m_fontList->GetSelection();
    if (selection != wxNOT_FOUND)
        font.SetFaceName(m_fontList->GetFaceName(size_t(selection)));
    const wxString sizeText = m_sizeField->GetValue();
    if (!sizeText.empty()) {
        const long n = leadingNumber(sizeText);
        if (n > 0)
            font.SetPointSize(static_cast<int>(std::min<long>(n, maxPointSize)));
    }
    m_preview->SetFont(font);
    m_preview->Refresh();
}

} // namespace wx
