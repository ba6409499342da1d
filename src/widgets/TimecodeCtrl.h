#pragma once
// A row of small borderless text fields with fixed texts between them, for values typed
// field by field (a timecode), and the timecode form of it. The arrow keys, Backspace and
// Tab move between the fields, and a full field hands the caret to the next one.

#include "ax/Timecode.h"

#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <vector>

namespace wx {

class wxGenericTextCtrl : public wxPanel {
public:
    // defaults and separators hold count texts each; field i gets the window id i.
    wxGenericTextCtrl(wxWindow* parent, wxWindowID id, int count, const wxString* defaults,
                      const wxString* separators, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0);
    ~wxGenericTextCtrl() override;

    size_t GetFieldCount() const { return m_fields.size(); }
    wxTextCtrl* GetField(size_t i) const { return i < m_fields.size() ? m_fields[i] : nullptr; }
    // An index past the last field reads as empty and writes nothing.
    wxString GetFieldValue(size_t i) const;
    // Sends no text event.
    void SetFieldValue(size_t i, const wxString& text);
    const std::vector<wxStaticText*>& GetSeparators() const { return m_separators; }

    bool Enable(bool enable = true) override;

private:
    void onText(wxCommandEvent& event);

    std::vector<wxTextCtrl*> m_fields;
    std::vector<wxStaticText*> m_separators;

    wxDECLARE_EVENT_TABLE();
};

// Pushed onto every field: moves between the fields and advances when a field is full.
class wxNavigationEvtHandler : public wxEvtHandler {
public:
    wxNavigationEvtHandler(int maxLength, wxTextCtrl* field, wxTextCtrl* previous, wxTextCtrl* next)
        : m_maxLength(maxLength), m_field(field), m_previous(previous), m_next(next)
    {
    }

private:
    void onChar(wxKeyEvent& event);
    void onText(wxCommandEvent& event);
    void validate();

    int m_maxLength;
    wxTextCtrl* m_field;
    wxTextCtrl* m_previous;
    wxTextCtrl* m_next;

    wxDECLARE_EVENT_TABLE();
};

// Digits only; a number outside minimum..maximum is pulled to the nearer limit.
class wxTimecodeValidator : public wxTextValidator {
public:
    wxTimecodeValidator(int minimum, int maximum);
    wxTimecodeValidator(const wxTimecodeValidator& other) = default;

    wxObject* Clone() const override { return new wxTimecodeValidator(*this); }
    // Works on the field the validator guards, whatever window is passed.
    bool Validate(wxWindow* window) override;

    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }

private:
    int m_minimum;
    int m_maximum;
};

class wxTimecodeCtrl : public wxGenericTextCtrl {
public:
    // Reads 00:00:00.00 at first: hours (unless noHours), minutes, seconds, frames.
    wxTimecodeCtrl(wxWindow* parent, wxWindowID id, bool noHours = false, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0);
    // count must be at least 4 with hours and 3 without; missing fields read as 0.
    wxTimecodeCtrl(wxWindow* parent, wxWindowID id, int count, const wxString* defaults, const wxString* separators,
                   bool noHours = false, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = 0);

    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;
    int GetFrames() const;
    void SetHours(int n);
    void SetMinutes(int n);
    void SetSeconds(int n);
    void SetFrames(int n);

    // The time the control shows, at the frame rate of the type.
    ax::Timecode GetTimecode(int type = 0) const;
    void SetTimecode(const ax::Timecode& timecode);

    bool HasHours() const { return !m_noHours; }

    static const wxString defaultTexts[4];
    static const wxString separatorTexts[4];

private:
    void installValidators();
    int fieldNumber(size_t i) const;
    void setFieldNumber(size_t i, int n);
    size_t offset() const { return m_noHours ? 0 : 1; }

    bool m_noHours;
};

} // namespace wx
