/*
 * Builds the device account dialog from the XRC panel "ID_FTP_PERM_PANEL" and turns its buttons
 * and list keys into requests to the listener. Each request first checks the logged-in user's
 * rights through the login state. Adding also checks the typed fields, the account limit and the
 * store's password policy. The dialog only asks: the listener does the device work and updates the
 * list and controls through the public setters, so no request changes the list by itself.
 */
#include "DeviceSecurityDialog.h"

#include "AppContext.h"
#include "Messages.h"
#include "TextConversion.h"
#include "permissionFramework/LoginState.h"
#include "permissionFramework/UserManager.h"
#include "widgets/XrcPanel.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace wx {

namespace {

// The shared text of every refusal for a missing right.
const wxString kNoPermission(wxS("You do not have permission."));

bool granted(const ax::String& right)
{
    // Asks the process-wide login state for the right within the one category this dialog uses.
    return ax::LoginState::instance().getBool(ax::kClipwardenCategory, right);
}

void enable(wxWindow* window, bool on)
{
    if (window)
        window->Enable(on);
}

// The logged-in user's own account on the devices; "" when nobody is logged in.
wxString ownFtpHandle()
{
    // A failing lookup counts as nobody logged in, so deleting then asks no confirmation for any
    // account.
    try {
        return userdesk::toWx(ax::LoginState::instance().getFtpHandle());
    } catch (const std::exception&) {
        return wxString();
    }
}

} // namespace

wxBEGIN_EVENT_TABLE(wxDeviceSecurityDialog, wxDialog)
    EVT_BUTTON(wxID_ADD, wxDeviceSecurityDialog::onAdd)
    EVT_BUTTON(XRCID("ID_QUERY"), wxDeviceSecurityDialog::onQuery)
    EVT_BUTTON(wxID_REMOVE, wxDeviceSecurityDialog::onDelete)
    EVT_LIST_ITEM_SELECTED(XRCID("ID_USERLIST"), wxDeviceSecurityDialog::onSelectionChanged)
    EVT_LIST_ITEM_DESELECTED(XRCID("ID_USERLIST"), wxDeviceSecurityDialog::onSelectionChanged)
    EVT_LIST_KEY_DOWN(XRCID("ID_USERLIST"), wxDeviceSecurityDialog::onListKeyDown)
wxEND_EVENT_TABLE()

wxDeviceSecurityDialog::wxDeviceSecurityDialog(const wxString& title, const wxString& name)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, name)
{
    wxPanel* panel = loadXrcPanel(this, "ID_FTP_PERM_PANEL");
    m_list = findXrcControl<wxListCtrl>(panel, "ID_USERLIST");
    if (m_list) {
        // AddUserItem fills the second column with a fixed mask, never with a password.
        m_list->InsertColumn(0, wxS("Username"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
        m_list->InsertColumn(1, wxS("Password"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
    }
    m_query = findXrcControl<wxButton>(panel, "ID_QUERY");
    m_username = findXrcControl<wxTextCtrl>(panel, "ID_USERNAME");
    m_password = findXrcControl<wxTextCtrl>(panel, "ID_PASSWORD");
    m_confirmation = findXrcControl<wxTextCtrl>(panel, "ID_CONFIRMPASS");
    if (panel) {
        m_add = dynamic_cast<wxButton*>(panel->FindWindow(wxID_ADD));
        m_delete = dynamic_cast<wxButton*>(panel->FindWindow(wxID_REMOVE));
        m_cancel = dynamic_cast<wxButton*>(panel->FindWindow(wxID_CANCEL));
    }
    // Starts in the state before any query, where only query and cancel work.
    ResetControls();
    // With Cancel as the default button, Enter closes the dialog instead of sending a request.
    if (m_cancel)
        SetDefaultItem(m_cancel);
    SetSize(300, 400);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (panel)
        sizer->Add(panel, 1, wxEXPAND, 0);
    SetSizer(sizer);
    Layout();
    Centre(wxBOTH);
}

long wxDeviceSecurityDialog::findUserItem(const wxString& name) const
{
    // The list's own search: the whole text, letter case ignored.
    return m_list ? m_list->FindItem(-1, name) : -1;
}

bool wxDeviceSecurityDialog::hasSelection() const
{
    return m_list && m_list->GetSelectedItemCount() > 0;
}

void wxDeviceSecurityDialog::AddUserItem(const ax::String& name)
{
    const wxString text = userdesk::toWx(name);
    // Names that the list's case-insensitive search already finds are dropped: adding "Bob" when
    // "bob" is listed changes nothing.
    if (!m_list || findUserItem(text) != -1)
        return;
    long item = m_list->InsertItem(m_list->GetItemCount(), text);
    m_list->SetItem(item, 1, wxS("*****"));
}

void wxDeviceSecurityDialog::SetUserList(const std::vector<ax::String>& names)
{
    if (!m_list)
        return;
    m_list->Freeze();
    m_list->DeleteAllItems();
    // A filled list is enabled even when ResetControls had disabled it; the other controls are
    // left to SetBusy.
    m_list->Enable();
    for (const ax::String& n : names)
        AddUserItem(n);
    m_list->Thaw();
}

bool wxDeviceSecurityDialog::RemoveUserItem(const ax::String& name)
{
    long item = findUserItem(userdesk::toWx(name));
    if (item == -1)
        return false;
    // findUserItem found a row, so the list exists.
    m_list->DeleteItem(item);
    return true;
}

void wxDeviceSecurityDialog::SetBusy(bool busy)
{
    Freeze();
    for (wxWindow* w : { static_cast<wxWindow*>(m_list), static_cast<wxWindow*>(m_query),
                         static_cast<wxWindow*>(m_add), static_cast<wxWindow*>(m_cancel),
                         static_cast<wxWindow*>(m_username), static_cast<wxWindow*>(m_password),
                         static_cast<wxWindow*>(m_confirmation) })
        enable(w, !busy);
    // The delete button follows the others only while busy; afterwards it is re-enabled only when
    // rows are selected.
    if (busy)
        enable(m_delete, false);
    else if (hasSelection())
        enable(m_delete, true);
    Thaw();
}

void wxDeviceSecurityDialog::ResetControls()
{
    for (wxWindow* w : { static_cast<wxWindow*>(m_list), static_cast<wxWindow*>(m_username),
                         static_cast<wxWindow*>(m_password), static_cast<wxWindow*>(m_confirmation),
                         static_cast<wxWindow*>(m_add), static_cast<wxWindow*>(m_delete) })
        enable(w, false);
    enable(m_query, true);
    enable(m_cancel, true);
}

bool wxDeviceSecurityDialog::IsAcceptedAccountText(const wxString& text)
{
    // Each code point is checked: space and the controls at 0x20 and below, DEL, the controls 0x80
    // to 0x9F and the comma are refused. An empty text passes, but onAdd refuses empty fields
    // earlier.
    for (wxUniChar u : text) {
        const wxUint32 c = u.GetValue();
        if (c <= 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == ',')
            return false;
    }
    return true;
}

void wxDeviceSecurityDialog::onQuery(wxCommandEvent&)
{
    // Without the view right nothing is asked of the listener.
    if (!granted(ax::rights::DeviceViewUsers)) {
        userdesk::showError(this, kNoPermission);
        return;
    }
    if (m_listener)
        m_listener->listUsers();
}

void wxDeviceSecurityDialog::onAdd(wxCommandEvent&)
{
    if (!m_list || !m_username || !m_password || !m_confirmation)
        return;
    const wxString name = m_username->GetValue();
    const wxString password = m_password->GetValue();
    const wxString confirmation = m_confirmation->GetValue();
    wxString refusal;
    ax::String policyMessage;
    // The checks run in this order and the first that fails gives the only message: with 8
    // accounts listed, a valid new name is refused for the limit before its text or a duplicate is
    // looked at.
    if (!granted(ax::rights::DeviceUserMaintenance))
        refusal = kNoPermission;
    else if (name.empty() || password.empty() || confirmation.empty())
        refusal = wxS("Please specify a username and password.");
    else if (password != confirmation)
        refusal = wxS("Passwords must be the same.");
    else if (m_list->GetItemCount() >= kMaxDeviceUsers)
        refusal = wxString::Format(wxS("Maximum of %d users allowed on the device."), kMaxDeviceUsers);
    // Such a text would change what the device command does; it is refused before anything
    // is sent, and it is not logged.
    else if (!IsAcceptedAccountText(name) || !IsAcceptedAccountText(password))
        refusal = wxS("Usernames and passwords cannot contain spaces, commas or control characters.");
    else if (findUserItem(name) != -1)
        refusal = wxS("Username already exists");
    else if (!userdesk::store().checkPasswordPolicy(userdesk::toStore(password), policyMessage))
        refusal = userdesk::toWx(policyMessage);
    if (!refusal.empty()) {
        userdesk::showError(this, refusal);
        return;
    }
    // The fields are cleared once the request is handed over, whatever the device answers; the
    // list itself is not changed here.
    if (m_listener)
        m_listener->addUser(userdesk::toStore(name), userdesk::toStore(password));
    m_username->Clear();
    m_password->Clear();
    m_confirmation->Clear();
}

void wxDeviceSecurityDialog::onDelete(wxCommandEvent&)
{
    if (!granted(ax::rights::DeviceUserMaintenance)) {
        userdesk::showError(this, kNoPermission);
        return;
    }
    if (!hasSelection())
        return;
    std::vector<wxString> names;
    // All selected names are gathered before any request is made.
    for (long item = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = m_list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        names.push_back(m_list->GetItemText(item));
    const wxString own = ownFtpHandle();
    for (const wxString& name : names) {
        // Deleting the logged-in user's own account needs a Yes; No skips only that account, and
        // the others are still sent.
        if (!own.empty() && name == own) {
            int answer = userdesk::showMessage(
                this,
                wxS("You are about to delete your own ftp user account from the device.  "
                    "You will not be able to log back into the device with this username and password to undo this action.  "
                    "This action cannot be recovered.\n\n"
                    "Are you sure you want to do this?"),
                wxS("Delete User"), wxYES_NO | wxICON_EXCLAMATION);
            if (answer != wxYES)
                continue;
        }
        if (m_listener)
            m_listener->removeUser(userdesk::toStore(name));
    }
}

void wxDeviceSecurityDialog::onSelectionChanged(wxListEvent&)
{
    bool selected = hasSelection();
    // Enable is called only when the state really changes.
    if (m_delete && m_delete->IsEnabled() != selected)
        m_delete->Enable(selected);
}

void wxDeviceSecurityDialog::onListKeyDown(wxListEvent& event)
{
    // Only the Delete key deletes accounts; every other key keeps its meaning in the list
    // (an arrow key moves the selection, it must not remove accounts from the device).
    const int key = event.GetKeyCode();
    if (key != WXK_DELETE && key != WXK_NUMPAD_DELETE) {
        event.Skip();
        return;
    }
    // The key goes through onDelete, so it meets the same right and confirmation checks as the
    // button.
    wxCommandEvent command(wxEVT_BUTTON, wxID_REMOVE);
    onDelete(command);
}

} // namespace wx
