#pragma once
// In-place editors of the tree-list control's cells and the integer validator that travels
// with the integer editor.

#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

#include <functional>

namespace wx {

class wxTreeListMainWindow;

// Shared state and handlers of the three editors. Return accepts, Escape cancels, losing
// the focus accepts; an accepted text that differs from the start goes to the main window.
class wxTreeListEditorState
{
public:
    using ValueFn = std::function<wxString()>;
    wxTreeListEditorState(wxWindow* self, wxTreeListMainWindow* owner, const wxString& startValue, ValueFn value);

    bool IsFinished() const { return m_finished; }
    const wxString& GetStartValue() const { return m_startValue; }

    // Returns true when the key was consumed.
    bool HandleChar(wxKeyEvent& event);
    void HandleKeyUp();
    void HandleKillFocus(wxFocusEvent& event);

    // Ends the edit from outside: accepted (as a focus loss would) or cancelled.
    void Commit();
    void Cancel();
    // The main window goes away: nothing may reach it any more.
    void DetachOwner() { m_owner = nullptr; }
    // Called from the editor's destructor.
    void EditorDestroyed();

private:
    void Finish();
    void ScheduleDeletion();
    void Accept();

    wxWindow* m_self;
    wxTreeListMainWindow* m_owner;
    wxString m_startValue;
    ValueFn m_value;
    bool m_finished = false;
    bool m_deletionScheduled = false;
};

class wxEditTextCtrl : public wxTextCtrl
{
public:
    wxEditTextCtrl(wxWindow* parent, const wxString& value, const wxPoint& pos, const wxSize& size, long style,
                   const wxValidator& validator, wxTreeListMainWindow* owner);
    ~wxEditTextCtrl() override;
    wxString GetValueText() const { return GetValue(); }
    bool IsFinished() const { return m_state.IsFinished(); }

private:
    void OnChar(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    wxTreeListEditorState m_state;
    wxDECLARE_EVENT_TABLE();
};

class wxEditComboCtrl : public wxComboBox
{
public:
    wxEditComboCtrl(wxWindow* parent, const wxString& value, const wxPoint& pos, const wxSize& size, long style,
                    wxTreeListMainWindow* owner);
    ~wxEditComboCtrl() override;
    wxString GetValueText() const { return GetValue(); }
    bool IsFinished() const { return m_state.IsFinished(); }

private:
    void OnChar(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    wxTreeListEditorState m_state;
    wxDECLARE_EVENT_TABLE();
};

class wxEditSpinCtrl : public wxSpinCtrl
{
public:
    wxEditSpinCtrl(wxWindow* parent, const wxString& value, const wxPoint& pos, const wxSize& size, long style,
                   wxTreeListMainWindow* owner);
    ~wxEditSpinCtrl() override;
    wxString GetValueText() const { return wxString::Format("%d", GetValue()); }
    bool IsFinished() const { return m_state.IsFinished(); }

private:
    void OnChar(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    wxTreeListEditorState m_state;
    wxDECLARE_EVENT_TABLE();
};

// Validates and transfers a decimal integer; the target may be absent.
class wxEditLongValidator : public wxValidator
{
public:
    explicit wxEditLongValidator(int* target = nullptr) : m_target(target) {}
    wxEditLongValidator(const wxEditLongValidator& other) : wxValidator(other), m_target(other.m_target) {}

    wxObject* Clone() const override { return new wxEditLongValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

    // One decimal number, optionally after blanks, and nothing else.
    static bool ParseNumber(const wxString& text, int& value);

private:
    int* m_target;
};

} // namespace wx
