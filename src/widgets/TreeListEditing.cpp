// In-place editing of the tree-list control's cells.

#include "widgets/TreeListCtrl.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/valtext.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace wx {

namespace {

// A wxTreeItemId carries the item pointer as its ID, so the cast recovers it; an empty id gives
// null.
wxTreeListItem* itemOf(const wxTreeItemId& id)
{
    return static_cast<wxTreeListItem*>(id.GetID());
}

} // namespace

// ---------------------------------------------------------------------------------------
// main window side

void wxTreeListMainWindow::AttachEditor(wxWindow* editor, wxTreeListEditorState* state)
{
    // Overwrites any earlier pair without ending it; EditLabel commits the old editor before a new
    // one is constructed.
    m_editControl = editor;
    m_editState = state;
}

void wxTreeListMainWindow::ForgetEditControl(wxWindow* editor)
{
    // Clears only when the caller is the current editor, so an older editor that finishes late
    // cannot erase the record of a newer one.
    if (m_editControl == editor) {
        m_editControl = nullptr;
        m_editState = nullptr;
    }
}

void wxTreeListMainWindow::CancelEdit()
{
    // Saved first: Cancel calls ForgetEditControl, which nulls m_editControl.
    wxWindow* editor = m_editControl;
    if (m_editState)
        m_editState->Cancel();
    m_editState = nullptr;
    m_editControl = nullptr;
    // Hidden at once because its deletion waits until idle time.
    if (editor)
        editor->Hide();
}

void wxTreeListMainWindow::CommitOpenEditor()
{
    // Commit accepts the text, so a changed value goes through OnRenameAccept before the next
    // editor opens. Unlike CancelEdit, this does not hide the editor.
    if (m_editState)
        m_editState->Commit();
    m_editState = nullptr;
    m_editControl = nullptr;
}

void wxTreeListMainWindow::EditLabel(const wxTreeItemId& id, int column)
{
    wxTreeListItem* item = itemOf(id);
    // An invalid item, a missing header or a column outside the header's range opens nothing.
    if (!item || !m_header || column < 0 || column >= m_header->GetColumnCount())
        return;
    // An editor still open keeps its text: it goes into its own cell before another opens.
    CommitOpenEditor();
    // The item and column are recorded even when the parent-rows check below stops the edit.
    m_editItem = item;
    m_editColumn = column;
    // With the parent-rows style, items that have children are not editable.
    if (HasTreeFlag(wxTL_PARENT_ROWS) && item->HasChildren())
        return;

    // The column travels in the event's int; when DispatchTreeEvent returns false, no editor
    // opens.
    wxTreeEvent begin = MakeTreeEvent(wxEVT_COMMAND_TREE_BEGIN_LABEL_EDIT, item);
    begin.SetInt(column);
    if (!DispatchTreeEvent(begin))
        return;
    // The handler may have deleted the item.
    if (m_editItem != item)
        return;
    // Item positions must be current before the cell rectangle is read from them.
    if (m_dirty)
        CalculatePositions();

    const wxTreeListColumnInfo& info = m_header->GetColumn(column);
    const int total = m_header->GetWidth();
    int x, w;
    long alignStyle = 0;
    // Makes sure the item's width is computed before GetWidth is read below.
    EnsureWidth(item);
    if (column == m_mainColumn) {
        x = item->GetTextX() - 2;
        // The main-column editor starts 2 pixels left of the text and is clipped to the header's
        // total width: text at 120, width 300 and total 350 give x 118 and w 232.
        w = std::min(item->GetWidth(), total - x);
    } else {
        x = m_header->GetColumnStart(column);
        w = info.GetWidth();
        // Cell alignment maps onto the matching text-control style, so the editor shows the text
        // where the cell did.
        if (info.GetAlignment() == wxALIGN_RIGHT)
            alignStyle = wxTE_RIGHT;
        else if (info.GetAlignment() == wxALIGN_CENTER)
            alignStyle = wxTE_CENTRE;
    }
    const int y = item->GetY() + 1;
    const int h = item->GetHeight();
    wxPoint pos;
    // Positions so far are unscrolled; the editor is a child window, so it needs scrolled client
    // coordinates.
    CalcScrolledPosition(x, y, &pos.x, &pos.y);
    // Keeps the editor at least 1 by 1 even for an empty or zero-height cell.
    const wxSize size(std::max(w, 1), std::max(h, 1));
    const wxString text = GetItemText(wxTreeItemId(item), column);

    wxWindow* editor = nullptr;
    // An edit type of none, or any value without a case, returns without opening an editor. Each
    // editor registers itself with this window through its state's constructor.
    switch (info.GetEditType()) {
    case wxTL_EDIT_TEXT:
        editor = new wxEditTextCtrl(this, text, pos, size, alignStyle, wxDefaultValidator, this);
        break;
    case wxTL_EDIT_LONG:
        editor = new wxEditTextCtrl(this, text, pos, size, alignStyle, wxEditLongValidator(), this);
        break;
    case wxTL_EDIT_DIGITS:
        editor = new wxEditTextCtrl(this, text, pos, size, alignStyle, wxTextValidator(wxFILTER_DIGITS), this);
        break;
    case wxTL_EDIT_COMBO: {
        wxEditComboCtrl* combo = new wxEditComboCtrl(this, text, pos, size, alignStyle, this);
        // Minimum, maximum and best size, position, size and client size are all pinned to the
        // cell.
        combo->SetSizeHints(size, size, size);
        combo->SetPosition(pos);
        combo->SetSize(size);
        combo->SetClientSize(size);
        combo->Refresh();
        editor = combo;
        break;
    }
    case wxTL_EDIT_SPIN:
        editor = new wxEditSpinCtrl(this, text, pos, size, alignStyle, this);
        break;
    default:
        return;
    }
    // Focus goes to the editor, so that losing it later accepts the text.
    editor->SetFocus();
}

void wxTreeListMainWindow::OnRenameAccept()
{
    // Nothing to report when no edit was opened.
    if (!m_editItem)
        return;
    wxTreeEvent end = MakeTreeEvent(wxEVT_COMMAND_TREE_END_LABEL_EDIT, m_editItem);
    end.SetLabel(m_editResult);
    end.SetInt(m_editColumn);
    wxTreeListItem* item = m_editItem;
    // The item is captured before dispatch: a handler that returns false, or one that changes
    // m_editItem, keeps the cell text unchanged.
    if (!DispatchTreeEvent(end) || m_editItem != item)
        return;
    SetItemText(wxTreeItemId(item), m_editColumn, m_editResult);
}

// ---------------------------------------------------------------------------------------
// editor state

wxTreeListEditorState::wxTreeListEditorState(wxWindow* self, wxTreeListMainWindow* owner,
                                             const wxString& startValue, ValueFn value)
    : m_self(self), m_owner(owner), m_startValue(startValue), m_value(std::move(value))
{
    *m_owner->EditAcceptFlag() = false;
    // The result and accept flag are reset for the new edit before the editor is attached.
    m_owner->EditResult()->clear();
    m_owner->AttachEditor(self, this);
}

void wxTreeListEditorState::ScheduleDeletion()
{
    // Runs at most once, however many finishing paths reach it; without an application object
    // nothing is scheduled.
    if (m_deletionScheduled)
        return;
    m_deletionScheduled = true;
    // Deleted at idle time: the editor is still inside one of its own handlers here.
    if (wxTheApp)
        wxTheApp->ScheduleForDestruction(m_self);
}

// The main window gets the focus back, and the editor's resulting focus loss finds m_finished set
// and accepts nothing.
void wxTreeListEditorState::Finish()
{
    ScheduleDeletion();
    m_finished = true;
    if (m_owner) {
        m_owner->ForgetEditControl(m_self);
        m_owner->SetFocus();
    }
    // A finished editor lives on until idle time, possibly longer than the main window.
    m_owner = nullptr;
}

// The flag and result are set even when the text is unchanged, but only a changed text reaches
// OnRenameAccept: start "10" and final "10" send no end event.
void wxTreeListEditorState::Accept()
{
    if (!m_owner)
        return;
    *m_owner->EditAcceptFlag() = true;
    *m_owner->EditResult() = m_value();
    if (*m_owner->EditResult() != m_startValue)
        m_owner->OnRenameAccept();
}

// Keys other than Return, keypad Enter and Escape are left unconsumed, so the editor's OnChar
// skips them on to the control.
bool wxTreeListEditorState::HandleChar(wxKeyEvent& event)
{
    if (m_finished)
        return false;
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Finished first: the end-of-edit handler may move the focus, and the focus loss
        // must not accept the text a second time.
        m_finished = true;
        Accept();
        Finish();
        return true;
    case WXK_ESCAPE:
        m_finished = true;
        if (m_owner) {
            *m_owner->EditAcceptFlag() = false;
            m_owner->EditResult()->clear();
        }
        Finish();
        return true;
    default:
        return false;
    }
}

// Widens the editor to fit its text plus one "M" of room, capped at the main window's right edge,
// and never shrinks it. With a text extent of 180, x of 50 and client width of 200, the cap is
// 150, so an editor 120 wide grows to 150.
void wxTreeListEditorState::HandleKeyUp()
{
    if (m_finished || !m_owner)
        return;
    wxCoord w = 0, h = 0;
    m_self->GetTextExtent(m_value() + "M", &w, &h);
    const wxSize now = m_self->GetSize();
    const int x = m_self->GetPosition().x;
    const int limit = m_owner->GetClientSize().GetWidth() - x;
    w = std::min<int>(w, limit);
    if (w > now.GetWidth())
        m_self->SetSize(w, now.GetHeight());
}

// Skipped first so the default focus handling still runs.
void wxTreeListEditorState::HandleKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (m_finished)
        return;
    ScheduleDeletion();
    // A second focus loss (GTK sends one as the editor goes away) must not accept again.
    m_finished = true;
    Accept();
    // Unlike Finish, focus is not moved back to the main window here; it is already going
    // elsewhere.
    if (m_owner)
        m_owner->ForgetEditControl(m_self);
    m_owner = nullptr;
}

// Takes the same path as a focus loss: deletion is scheduled, the text is accepted and the owner
// forgets the editor.
void wxTreeListEditorState::Commit()
{
    if (m_finished)
        return;
    m_finished = true;
    ScheduleDeletion();
    Accept();
    if (m_owner)
        m_owner->ForgetEditControl(m_self);
    m_owner = nullptr;
}

// Clears the result and the accept flag, so nothing reaches OnRenameAccept.
void wxTreeListEditorState::Cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    ScheduleDeletion();
    if (m_owner) {
        *m_owner->EditAcceptFlag() = false;
        m_owner->EditResult()->clear();
        m_owner->ForgetEditControl(m_self);
    }
    m_owner = nullptr;
}

// An editor destroyed before it finished still leaves the main window without a pointer to it.
void wxTreeListEditorState::EditorDestroyed()
{
    if (m_owner)
        m_owner->ForgetEditControl(m_self);
    m_owner = nullptr;
}

// ---------------------------------------------------------------------------------------
// editors

wxBEGIN_EVENT_TABLE(wxEditTextCtrl, wxTextCtrl)
    EVT_CHAR(wxEditTextCtrl::OnChar)
    EVT_KEY_UP(wxEditTextCtrl::OnKeyUp)
    EVT_KILL_FOCUS(wxEditTextCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

wxEditTextCtrl::wxEditTextCtrl(wxWindow* parent, const wxString& value, const wxPoint& pos, const wxSize& size,
                               long style, const wxValidator& validator, wxTreeListMainWindow* owner)
    : wxTextCtrl(parent, wxID_ANY, value, pos, size, style | wxNO_BORDER | wxTE_PROCESS_ENTER, validator),
      m_state(this, owner, value, [this] { return GetValue(); })
{
}

// Keeps the main window from holding a pointer to a destroyed editor.
wxEditTextCtrl::~wxEditTextCtrl()
{
    m_state.EditorDestroyed();
}

void wxEditTextCtrl::OnChar(wxKeyEvent& event)
{
    // Unconsumed keys pass on to the text control's own handling.
    if (!m_state.HandleChar(event))
        event.Skip();
}

void wxEditTextCtrl::OnKeyUp(wxKeyEvent& event)
{
    m_state.HandleKeyUp();
    // Always skipped so the control processes the key normally after the resize check.
    event.Skip();
}

void wxEditTextCtrl::OnKillFocus(wxFocusEvent& event)
{
    // Accepts the text once; later focus losses find the state finished.
    m_state.HandleKillFocus(event);
}

wxBEGIN_EVENT_TABLE(wxEditComboCtrl, wxComboBox)
    EVT_CHAR(wxEditComboCtrl::OnChar)
    EVT_KEY_UP(wxEditComboCtrl::OnKeyUp)
    EVT_KILL_FOCUS(wxEditComboCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

wxEditComboCtrl::wxEditComboCtrl(wxWindow* parent, const wxString& value, const wxPoint& pos, const wxSize& size,
                                 long style, wxTreeListMainWindow* owner)
    : wxComboBox(parent, wxID_ANY, value, pos, size, 0, nullptr, style | wxTE_PROCESS_ENTER),
      m_state(this, owner, value, [this] { return GetValue(); })
{
}

wxEditComboCtrl::~wxEditComboCtrl()
{
    // Same cleanup as the text editor: the main window forgets this combo box.
    m_state.EditorDestroyed();
}

void wxEditComboCtrl::OnChar(wxKeyEvent& event)
{
    if (!m_state.HandleChar(event))
        event.Skip();
}

void wxEditComboCtrl::OnKeyUp(wxKeyEvent& event)
{
    m_state.HandleKeyUp();
    event.Skip();
}

void wxEditComboCtrl::OnKillFocus(wxFocusEvent& event)
{
    // Clicking elsewhere accepts the combo box's current text.
    m_state.HandleKillFocus(event);
}

wxBEGIN_EVENT_TABLE(wxEditSpinCtrl, wxSpinCtrl)
    EVT_CHAR(wxEditSpinCtrl::OnChar)
    EVT_KEY_UP(wxEditSpinCtrl::OnKeyUp)
    EVT_KILL_FOCUS(wxEditSpinCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

namespace {

// The spin control starts at the cell's number; a cell that holds no number starts at 0.
int spinStart(const wxString& text)
{
    int value = 0;
    if (!wxEditLongValidator::ParseNumber(text, value))
        return 0;
    // The start is clamped to the spin range 0 to 100: "250" starts at 100, "-3" at 0, and "abc"
    // at 0.
    return std::clamp(value, 0, 100);
}

} // namespace

// Both the initial text and the value come from spinStart, with range 0 to 100. The state compares
// against the original cell text, so a cell holding "250" that is accepted untouched reports "100"
// as a changed value.
wxEditSpinCtrl::wxEditSpinCtrl(wxWindow* parent, const wxString& value, const wxPoint& pos, const wxSize& size,
                               long style, wxTreeListMainWindow* owner)
    : wxSpinCtrl(parent, wxID_ANY, wxString::Format("%d", spinStart(value)), pos, size,
                 style | wxNO_BORDER | wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 100,
                 spinStart(value), "wxSpinCtrl"),
      m_state(this, owner, value, [this] { return wxString::Format("%d", GetValue()); })
{
    SetValue(spinStart(value));
}

wxEditSpinCtrl::~wxEditSpinCtrl()
{
    // Same cleanup as the other editors.
    m_state.EditorDestroyed();
}

void wxEditSpinCtrl::OnChar(wxKeyEvent& event)
{
    if (!m_state.HandleChar(event))
        event.Skip();
}

void wxEditSpinCtrl::OnKeyUp(wxKeyEvent& event)
{
    m_state.HandleKeyUp();
    event.Skip();
}

void wxEditSpinCtrl::OnKillFocus(wxFocusEvent& event)
{
    // A focus loss accepts the spin value formatted as decimal text.
    m_state.HandleKillFocus(event);
}

// ---------------------------------------------------------------------------------------
// validator

bool wxEditLongValidator::ParseNumber(const wxString& text, int& value)
{
    // Blanks, an optional sign, digits, blanks: "12abc" or a number beyond int is no
    // number, where a scanf-style read would take the "12" or overflow.
    const std::string s = text.ToStdString();
    // The pointer stays valid while s lives, which is until the function returns.
    const char* p = s.c_str();
    // Only spaces and tabs count as blanks.
    while (*p == ' ' || *p == '\t')
        ++p;
    // An empty or all-blank text is no number.
    if (!*p)
        return false;
    char* end = nullptr;
    // strtol sets errno only on overflow, so any earlier value is cleared first.
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    // No digits leave end at p. ERANGE marks overflow of long, and where long is wider than int
    // the explicit range check rejects values such as "3000000000".
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    // Trailing blanks are allowed: "  42 " parses as 42.
    while (*end == ' ' || *end == '\t')
        ++end;
    // Any other trailing character fails, so "12abc" is rejected.
    if (*end)
        return false;
    value = static_cast<int>(v);
    return true;
}

namespace {

// Text controls and combo boxes give their entry text; any other window gives its label, and null
// gives an empty string.
wxString windowText(wxWindow* w)
{
    if (auto* text = dynamic_cast<wxTextEntry*>(w))
        return text->GetValue();
    return w ? w->GetLabel() : wxString();
}

} // namespace

// The parent argument is ignored; the window this validator is attached to is checked.
bool wxEditLongValidator::Validate(wxWindow*)
{
    int value = 0;
    return ParseNumber(windowText(GetWindow()), value);
}

bool wxEditLongValidator::TransferToWindow()
{
    // Without a target there is nothing to write, and the transfer succeeds.
    if (!m_target)
        return true;
    auto* text = dynamic_cast<wxTextEntry*>(GetWindow());
    // A window that is not a text entry fails the transfer.
    if (!text)
        return false;
    text->SetValue(wxString::Format("%d", *m_target));
    return true;
}

bool wxEditLongValidator::TransferFromWindow()
{
    int value = 0;
    // A text that is not a number fails and leaves the target unchanged. Without a target the text
    // is still checked.
    if (!ParseNumber(windowText(GetWindow()), value))
        return false;
    if (m_target)
        *m_target = value;
    return true;
}

} // namespace wx
