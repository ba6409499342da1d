/*
 * Builds a panel of borderless text fields separated by static texts, and a timecode form that
 * maps hours, minutes, seconds and frames onto those fields. The constructor creates the fields
 * first and then pushes a wxNavigationEvtHandler onto each one, so a field's key and text events
 * reach that handler before the field; the destructor pops the handlers again. Text events pass
 * through the handler, bubble up to the panel and are re-sent to the parent with the panel's id
 * and the field index. The navigation handler runs a wxTimecodeValidator that clamps each timecode
 * field. The numeric setters write through ChangeValue, so their values are neither clamped nor
 * announced.
 */
#include "widgets/TimecodeCtrl.h"

#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <climits>

namespace wx {

// Each default text fixes its field's width and maximum length, here two characters, and the
// navigation handler's jump point.
const wxString wxTimecodeCtrl::defaultTexts[4] = {wxS("00"), wxS("00"), wxS("00"), wxS("00")};
// These separators make the control read 00:00:00.00; the empty last entry leaves nothing after
// the frames field.
const wxString wxTimecodeCtrl::separatorTexts[4] = {wxS(":"), wxS(":"), wxS("."), wxString()};

// ---- generic control ----

wxBEGIN_EVENT_TABLE(wxGenericTextCtrl, wxPanel)
    EVT_TEXT(wxID_ANY, wxGenericTextCtrl::onText)
wxEND_EVENT_TABLE()

wxGenericTextCtrl::wxGenericTextCtrl(wxWindow* parent, wxWindowID id, int count, const wxString* defaults,
                                     const wxString* separators, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style)
{
    // A negative count builds an empty panel. Otherwise defaults and separators must each hold
    // count entries, because they are indexed without checks.
    count = std::max(count, 0);
    std::vector<wxSize> extents;
    int height = 0;
    {
        wxWindowDC dc(this);
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        for (int i = 0; i < count; ++i) {
            extents.push_back(dc.GetTextExtent(defaults[i]));
            height = std::max(height, extents.back().y);
        }
    }
    // Each field is as tall as the tallest default text plus 2 pixels, and as wide as its own
    // default text plus 6.
    height += 2;
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < count; ++i) {
        auto* field = new wxTextCtrl(this, i, wxEmptyString, wxDefaultPosition, wxSize(extents[i].x + 6, height),
                                     wxBORDER_NONE | wxTE_PROCESS_TAB);
        field->ChangeValue(defaults[i]);
        field->SetMaxLength(defaults[i].length());
        sizer->Add(field, 0, wxTOP, 2);
        m_fields.push_back(field);
        if (!separators[i].empty()) {
            auto* separator = new wxStaticText(this, wxID_ANY, separators[i]);
            sizer->Add(separator, 0, wxTOP, 2);
            m_separators.push_back(separator);
        }
    }
    // The handlers are pushed in a second pass because each one needs pointers to both neighbours,
    // which exist only once every field has been created. The first field has no previous field
    // and the last has no next.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->PushEventHandler(new wxNavigationEvtHandler(
            static_cast<int>(defaults[i].length()), m_fields[i], i > 0 ? m_fields[i - 1] : nullptr,
            i + 1 < m_fields.size() ? m_fields[i + 1] : nullptr));
    }
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    SetSizer(sizer);
    Layout();
}

// PopEventHandler(true) also deletes the popped navigation handler, which nothing else frees.
wxGenericTextCtrl::~wxGenericTextCtrl()
{
    // The fields are destroyed after this; a window may not die with handlers pushed on it.
    for (wxTextCtrl* field : m_fields)
        field->PopEventHandler(true);
}

wxString wxGenericTextCtrl::GetFieldValue(size_t i) const
{
    return i < m_fields.size() ? m_fields[i]->GetValue() : wxString();
}

void wxGenericTextCtrl::SetFieldValue(size_t i, const wxString& text)
{
    if (i < m_fields.size())
        m_fields[i]->ChangeValue(text);
}

bool wxGenericTextCtrl::Enable(bool enable)
{
    // A call that does not change the state returns true at once without repainting.
    if (IsThisEnabled() == enable)
        return true;
    SetBackgroundColour(wxSystemSettings::GetColour(enable ? wxSYS_COLOUR_WINDOW : wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    Refresh();
    return wxPanel::Enable(enable);
}

void wxGenericTextCtrl::onText(wxCommandEvent& event)
{
    // Text events from the fields bubble up to this panel. Because this handler does not skip the
    // original event, it stops here and only the copy reaches the parent.
    wxWindow* field = dynamic_cast<wxWindow*>(event.GetEventObject());
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    wxCommandEvent copy(event);
    copy.SetId(GetId());
    // The field's window id is its index, so the parent learns which field changed; for example,
    // minutes is 1 when there is an hours field.
    copy.SetInt(field ? field->GetId() : event.GetId());
    auto* text = dynamic_cast<wxTextCtrl*>(field);
    copy.SetString(text ? text->GetValue() : event.GetString());
    parent->GetEventHandler()->ProcessEvent(copy);
}

// ---- navigation ----

wxBEGIN_EVENT_TABLE(wxNavigationEvtHandler, wxEvtHandler)
    EVT_CHAR(wxNavigationEvtHandler::onChar)
    EVT_TEXT(wxID_ANY, wxNavigationEvtHandler::onText)
wxEND_EVENT_TABLE()

void wxNavigationEvtHandler::validate()
{
    if (wxValidator* validator = m_field->GetValidator())
        validator->Validate(m_field);
}

void wxNavigationEvtHandler::onChar(wxKeyEvent& event)
{
    // The current field is validated, and possibly clamped, before every key, so leaving it by any
    // key below leaves a clamped value.
    validate();
    const long pos = m_field->GetInsertionPoint();
    const bool noSelection = m_field->GetStringSelection().empty();
    const bool ctrl = event.ControlDown();
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
        if (m_previous) {
            if (ctrl) {
                m_previous->SetFocus();
                m_previous->SelectAll();
                return;
            }
            // A plain Left moves to the previous field only from the very start of the text with
            // nothing selected; otherwise the field moves its caret itself.
            if (pos == 0 && noSelection) {
                m_previous->SetFocus();
                m_previous->SetInsertionPointEnd();
                return;
            }
        }
        break;
    case WXK_RIGHT:
        if (m_next) {
            if (ctrl) {
                m_next->SetFocus();
                m_next->SelectAll();
                return;
            }
            if (pos == m_field->GetLastPosition() && noSelection) {
                m_next->SetFocus();
                m_next->SetInsertionPoint(0);
                return;
            }
        }
        break;
    case WXK_BACK:
        // Backspace at the start of a field deletes the last character of the previous field. It
        // does this by placing the caret at that field's end and emulating the key there. An empty
        // previous field only receives focus.
        if (pos == 0 && noSelection && m_previous) {
            if (m_previous->IsEmpty()) {
                m_previous->SetFocus();
                return;
            }
            m_previous->SetFocus();
            m_previous->SetInsertionPointEnd();
            wxKeyEvent back(wxEVT_KEY_DOWN);
            back.m_keyCode = WXK_BACK;
            back.m_rawCode = 8;
            m_previous->EmulateKeyPress(back);
            m_previous->SetInsertionPointEnd();
            return;
        }
        break;
    case WXK_TAB: {
        // Tab leaves the control: the fields are reached with the arrow keys. The toolkit's
        // own navigation on GTK would only step to the next field, so the panel's next (or
        // previous) sibling that takes the keyboard focus is looked up here first.
        wxWindow* panel = m_field->GetParent();
        // Walks the panel's siblings in the Tab direction and focuses the first one that is shown,
        // enabled and takes keyboard focus. Navigate is the fallback when none is found.
        for (wxWindow* w = panel; w;) {
            w = event.ShiftDown() ? w->GetPrevSibling() : w->GetNextSibling();
            if (w && w->IsShown() && w->IsEnabled() && w->CanAcceptFocusFromKeyboard()) {
                w->SetFocus();
                return;
            }
        }
        const int flags = event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward;
        if (panel && panel->Navigate(flags))
            return;
        break;
    }
    default:
        break;
    }
    // Every key not consumed above goes on to the field, including ordinary digits.
    event.Skip();
}

void wxNavigationEvtHandler::onText(wxCommandEvent& event)
{
    // Skipping first lets the field and the panel's onText still see every change.
    event.Skip();
    // The jump happens only when the caret reaches the maximum length. For example, typing 4 then
    // 5 into an empty minutes field puts the caret at 2, clamps the value, then focuses seconds
    // with its text selected so the next digit replaces it.
    if (m_field->GetInsertionPoint() != m_maxLength)
        return;
    validate();
    if (m_next) {
        m_next->SetFocus();
        m_next->SelectAll();
    }
}

// ---- validator ----

wxTimecodeValidator::wxTimecodeValidator(int minimum, int maximum)
    : wxTextValidator(wxFILTER_NUMERIC | wxFILTER_EXCLUDE_CHAR_LIST)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    // Together with the numeric filter, excluding these characters leaves digits only, with no
    // sign or decimal point.
    SetCharExcludes(wxS(".,-+"));
}

bool wxTimecodeValidator::Validate(wxWindow*)
{
    wxTextEntry* entry = GetTextEntry();
    if (!entry)
        return false;
    const wxString text = entry->GetValue();
    const wxString error = IsValid(text);
    if (!error.empty()) {
        // Reported through the log rather than a message box opened from inside the
        // field's key handling, which would stack a modal loop under every key press.
        wxLogWarning("%s", error);
        return false;
    }
    long n = 0;
    // Text that does not parse, such as an empty field, fails here without any change or message.
    if (!text.ToLong(&n, 10))
        return false;
    // Clamping rewrites the field. For example, 75 in a 0..59 field becomes 59.
    if (n < m_minimum)
        entry->SetValue(wxString::Format(wxS("%d"), m_minimum));
    else if (n > m_maximum)
        entry->SetValue(wxString::Format(wxS("%d"), m_maximum));
    return true;
}

// ---- timecode control ----

wxTimecodeCtrl::wxTimecodeCtrl(wxWindow* parent, wxWindowID id, bool noHours, const wxPoint& pos, const wxSize& size,
                               long style)
    : wxGenericTextCtrl(parent, id, 4, defaultTexts, separatorTexts, pos, size, style)
    , m_noHours(noHours)
{
    installValidators();
}

wxTimecodeCtrl::wxTimecodeCtrl(wxWindow* parent, wxWindowID id, int count, const wxString* defaults,
                               const wxString* separators, bool noHours, const wxPoint& pos, const wxSize& size,
                               long style)
    : wxGenericTextCtrl(parent, id, count, defaults, separators, pos, size, style)
    , m_noHours(noHours)
{
    installValidators();
}

void wxTimecodeCtrl::installValidators()
{
    const size_t o = offset();
    // The rows give the ranges for hours, minutes, seconds and frames; o skips the hours field, so
    // without hours the fields from 0 take the minutes, seconds and frames limits.
    const int limits[4][2] = {{0, 23}, {0, 59}, {0, 59}, {0, 29}};
    // Too few fields leave the missing ones without a validator instead of addressing
    // fields that do not exist.
    if (!m_noHours && GetField(0))
        GetField(0)->SetValidator(wxTimecodeValidator(limits[0][0], limits[0][1]));
    for (size_t i = 0; i < 3; ++i) {
        if (wxTextCtrl* field = GetField(o + i))
            field->SetValidator(wxTimecodeValidator(limits[i + 1][0], limits[i + 1][1]));
    }
}

int wxTimecodeCtrl::fieldNumber(size_t i) const
{
    // The leading number of the text; an empty or non-numeric text reads 0.
    long n = 0;
    GetFieldValue(i).ToLong(&n, 10);
    // long may be wider than int, so out-of-range values are pinned to the int limits instead of
    // wrapping.
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

void wxTimecodeCtrl::setFieldNumber(size_t i, int n)
{
    // Values are padded to two digits, so 5 shows as 05 and 123 stays three digits. No range
    // check, validator or text event applies here.
    SetFieldValue(i, wxString::Format(wxS("%02d"), n));
}

int wxTimecodeCtrl::GetHours() const
{
    // Without an hours field the hours read 0, and SetHours below is ignored.
    return m_noHours ? 0 : fieldNumber(0);
}

int wxTimecodeCtrl::GetMinutes() const
{
    return fieldNumber(offset());
}

int wxTimecodeCtrl::GetSeconds() const
{
    return fieldNumber(offset() + 1);
}

int wxTimecodeCtrl::GetFrames() const
{
    return fieldNumber(offset() + 2);
}

void wxTimecodeCtrl::SetHours(int n)
{
    if (!m_noHours)
        setFieldNumber(0, n);
}

void wxTimecodeCtrl::SetMinutes(int n)
{
    setFieldNumber(offset(), n);
}

void wxTimecodeCtrl::SetSeconds(int n)
{
    setFieldNumber(offset() + 1, n);
}

void wxTimecodeCtrl::SetFrames(int n)
{
    setFieldNumber(offset() + 2, n);
}

ax::Timecode wxTimecodeCtrl::GetTimecode(int type) const
{
    // The type is passed unchanged to ax::Timecode along with the four field values.
    return ax::Timecode(GetHours(), GetMinutes(), GetSeconds(), GetFrames(), type);
}

void wxTimecodeCtrl::SetTimecode(const ax::Timecode& timecode)
{
    // Without an hours field the timecode's hours are dropped and only the other three parts are
    // shown.
    SetHours(timecode.getHours());
    SetMinutes(timecode.getMinutes());
    SetSeconds(timecode.getSeconds());
    SetFrames(timecode.getFrames());
}

} // namespace wx
