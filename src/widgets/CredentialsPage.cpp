/*
 * Shows a notebook page of user names whose passwords appear only masked in the list. Each list
 * row owns a heap NameValue with the name and real password, stored in the row's item data; rows
 * are added through the name and two password fields and removed with the Remove button or the
 * Delete key, and the destructor frees every record. Editing permission gates the buttons through
 * update-UI events and the Delete key directly.
 */
#include "widgets/CredentialsPage.h"

#include "widgets/XrcPanel.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>

namespace wx {

namespace {
const wxChar* const maskedPassword = wxS("*****");
}

wxBEGIN_EVENT_TABLE(wxCredentialsPage, wxNotebookDialogPage)
    EVT_BUTTON(XRCID("ID_ADD"), wxCredentialsPage::onAdd)
    EVT_BUTTON(XRCID("ID_REMOVE"), wxCredentialsPage::onRemove)
    EVT_LIST_KEY_DOWN(XRCID("ID_USER_LIST"), wxCredentialsPage::onListKeyDown)
    EVT_UPDATE_UI(XRCID("ID_ADD"), wxCredentialsPage::onAddUpdateUI)
    EVT_UPDATE_UI(XRCID("ID_REMOVE"), wxCredentialsPage::onRemoveUpdateUI)
wxEND_EVENT_TABLE()

wxCredentialsPage::wxCredentialsPage(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style, const wxString& name)
    : wxNotebookDialogPage(parent, id, pos, size, style, name)
{
    // Any of these controls may come back null, and each method checks the ones it uses.
    m_panel = loadXrcPanel(this, "ID_SECURITY_PANEL");
    m_list = findXrcControl<wxListCtrl>(m_panel, "ID_USER_LIST");
    m_user = findXrcControl<wxTextCtrl>(m_panel, "ID_USER");
    m_password = findXrcControl<wxTextCtrl>(m_panel, "ID_PASSWORD");
    m_confirm = findXrcControl<wxTextCtrl>(m_panel, "ID_PASS_CONFIRM");
    if (m_list) {
        m_list->InsertColumn(0, wxS("Name"), wxLIST_FORMAT_LEFT, 120);
        m_list->InsertColumn(1, wxS("Password"), wxLIST_FORMAT_LEFT, 120);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_panel)
        sizer->Add(m_panel, 1, wxEXPAND, 0);
    SetSizer(sizer);
}

wxCredentialsPage::~wxCredentialsPage()
{
    if (!m_list)
        return;
    // The records are freed here; the list control and its rows belong to the window.
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        delete record(row);
}

int wxCredentialsPage::AddUser(const wxString& name, const wxString& password)
{
    if (!m_list)
        return -1;
    // Appends at the end and does not check for an existing name.
    long row = m_list->InsertItem(m_list->GetItemCount(), name);
    if (row < 0)
        return -1;
    m_list->SetItem(row, 1, maskedPassword);
    m_list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(new NameValue(name, password)));
    return static_cast<int>(row);
}

void wxCredentialsPage::GetUsers(std::map<wxString, NameValue*>& users) const
{
    if (!m_list)
        return;
    // The page keeps ownership of the records; if two rows share a name, the later row replaces
    // the earlier one in the map.
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        users[m_list->GetItemText(row)] = record(row);
}

void wxCredentialsPage::EnableEditing(bool enable)
{
    // Only the Add and Remove buttons and the Delete key obey this flag; AddUser does not.
    m_editingAllowed = enable;
}

void wxCredentialsPage::ShowError(const wxString& message, const wxString& title)
{
    wxMessageBox(message, title, wxOK | wxICON_ERROR, this);
}

NameValue* wxCredentialsPage::record(long row) const
{
    // Requires a list; a row without item data yields null.
    return reinterpret_cast<NameValue*>(m_list->GetItemData(row));
}

long wxCredentialsPage::findExact(const wxString& name) const
{
    // The list's own search ignores letter case; account names are case-sensitive.
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        if (m_list->GetItemText(row) == name)
            return row;
    }
    return -1;
}

long wxCredentialsPage::firstSelectedWithRecord() const
{
    if (!m_list)
        return -1;
    long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // Only the first selected row is checked, so if it has no record the result is -1 even when
    // later selected rows have records.
    return row >= 0 && record(row) ? row : -1;
}

void wxCredentialsPage::onAdd(wxCommandEvent&)
{
    if (!m_list || !m_user || !m_password || !m_confirm)
        return;
    const wxString name = m_user->GetValue();
    // The duplicate-name check runs before the password check, so a duplicate name is reported
    // first.
    if (findExact(name) >= 0) {
        ShowError(wxS("The user name already exists.  Please select a different name."), wxS("Name Error"));
        return;
    }
    if (m_password->GetValue() != m_confirm->GetValue()) {
        ShowError(wxS("The passwords are not the same.  Please ensure you have entered ")
                      wxS("the same password into both fields before continuing"),
                  wxS("Password Mismatch"));
        return;
    }
    AddUser(name, m_password->GetValue());
    // The fields are emptied and focus returns to the name field for the next entry.
    m_user->Clear();
    m_password->Clear();
    m_confirm->Clear();
    m_user->SetFocus();
}

void wxCredentialsPage::removeSelected()
{
    // The selected row itself goes with its record. Looking the row up again by name
    // could pick an earlier row of the same name (AddUser does not refuse duplicates) and
    // leave the selected row holding a freed record.
    for (long row = firstSelectedWithRecord(); row >= 0; row = firstSelectedWithRecord()) {
        // The record is read before the row is deleted, since deleting the row drops its item
        // data; rows after it shift up, so the loop asks for the first selection again.
        NameValue* gone = record(row);
        m_list->DeleteItem(row);
        delete gone;
    }
}

void wxCredentialsPage::onRemove(wxCommandEvent&)
{
    removeSelected();
}

void wxCredentialsPage::onListKeyDown(wxListEvent& event)
{
    // The key is the Remove button's twin and obeys the same rule.
    if (event.GetKeyCode() == WXK_DELETE) {
        // Without editing permission the Delete key is still consumed and not passed on.
        if (m_editingAllowed)
            removeSelected();
    }
    else
        event.Skip();
}

void wxCredentialsPage::onAddUpdateUI(wxUpdateUIEvent& event)
{
    // Add stays disabled until all three fields hold text.
    event.Enable(m_editingAllowed && m_user && m_password && m_confirm && !m_user->IsEmpty() &&
                 !m_password->IsEmpty() && !m_confirm->IsEmpty());
}

void wxCredentialsPage::onRemoveUpdateUI(wxUpdateUIEvent& event)
{
    event.Enable(m_editingAllowed && firstSelectedWithRecord() >= 0);
}

} // namespace wx
