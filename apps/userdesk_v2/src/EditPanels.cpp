/*
 * Builds the edit pages from XRC resource panels and moves values between their controls and an
 * entity's working copy. The base constructor loads the panel, puts it in a sizer with a 16-pixel
 * border and looks up the optional message text; each page constructor then finds its controls and
 * throws std::runtime_error when a required one is missing. A page is driven by SetEntity, which
 * fills the controls through TransferDataToWindow, then by Validate and TransferDataFromWindow,
 * which write back. Both password pages remember in m_shownPassword what they put into the fields,
 * so only a password typed there replaces the held value.
 */
#include "EditPanel.h"

#include "AppContext.h"
#include "Messages.h"
#include "TextConversion.h"
#include "widgets/XrcPanel.h"

#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>

namespace userdesk {

namespace {

// Description length in characters, kept both when the field is filled and while it is typed into.
constexpr size_t kDescriptionLimit = 200;

// A null entity counts as not a user, so callers may pass an unset copy.
bool isUser(const ax::Entity* e)
{
    return e && e->kind() == ax::Entity::UserKind;
}

} // namespace

// --- base

wxEditPanel::wxEditPanel(wxWindow* parent, const wxString& name, const char* resourcePanel)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name)
{
    m_resource = wx::loadXrcPanel(this, resourcePanel);
    if (!m_resource)
        m_resource = new wxPanel(this); // the resource file is missing: an empty page
    // May stay null; SetMessage then does nothing.
    m_message = wx::findXrcControl<wxStaticText>(m_resource, "ID_MESSAGE");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_resource, 1, wxEXPAND | wxALL, 16);
    SetSizer(sizer);
}

void wxEditPanel::ReleaseEntity()
{
    m_stored = nullptr;
    m_copy = nullptr;
}

void wxEditPanel::SetMessage(const wxString& text)
{
    if (!m_message)
        return;
    Freeze();
    // Relabelling only on a change avoids a wrap and relayout per call; the wrap width is at least
    // 200, e.g. a client width of 150 wraps at 200 and one of 500 at 492.
    if (m_message->GetLabel() != text) {
        m_message->SetLabel(text);
        m_message->Wrap(std::max(200, m_resource->GetClientSize().GetWidth() - 8));
        m_resource->Layout();
    }
    Thaw();
}

// --- general page

wxEditGeneralPanel::wxEditGeneralPanel(wxWindow* parent, const wxString& name)
    : wxEditPanel(parent, name, "ID_EDIT_GENERAL")
{
    m_nameLabel = wx::findXrcControl<wxStaticText>(m_resource, "ID_LBL_NAME");
    m_name = wx::findXrcControl<wxTextCtrl>(m_resource, "ID_NAME");
    m_passwordPanel = wx::findXrcControl<wxPanel>(m_resource, "ID_PNL_PASSWORD");
    m_password = wx::findXrcControl<wxTextCtrl>(m_passwordPanel, "ID_PASSWORD");
    m_confirmationPanel = wx::findXrcControl<wxPanel>(m_resource, "ID_PNL_CONF_PASSWORD");
    m_confirmation = wx::findXrcControl<wxTextCtrl>(m_confirmationPanel, "ID_CONF_PASSWORD");
    m_enabled = wx::findXrcControl<wxCheckBox>(m_resource, "ID_ENABLED");
    m_fullNamePanel = wx::findXrcControl<wxPanel>(m_resource, "ID_PNL_FULLNAME");
    m_fullName = wx::findXrcControl<wxTextCtrl>(m_fullNamePanel, "ID_FULLNAME");
    m_description = wx::findXrcControl<wxTextCtrl>(m_resource, "ID_DESCRIPTION");
    if (!m_nameLabel || !m_name || !m_password || !m_confirmation || !m_enabled || !m_fullName || !m_description)
        throw std::runtime_error("the resource panel ID_EDIT_GENERAL lacks a control");
    // Field limits: 16 characters for name and both passwords, 50 for the full name.
    m_name->SetMaxLength(16);
    m_password->SetMaxLength(16);
    m_confirmation->SetMaxLength(16);
    m_fullName->SetMaxLength(50);
    // GTK has no length limit for a multi-line field: the text is cut back as it is typed.
    m_description->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        const wxString text = m_description->GetValue();
        // ChangeValue sends no further wxEVT_TEXT, so the cut does not re-enter this handler; e.g.
        // 210 characters with the caret at 210 become 200 with the caret at 200.
        if (text.length() > kDescriptionLimit) {
            long at = m_description->GetInsertionPoint();
            m_description->ChangeValue(text.Left(kDescriptionLimit));
            m_description->SetInsertionPoint(std::min<long>(at, kDescriptionLimit));
            wxBell();
        }
        event.Skip();
    });
}

void wxEditGeneralPanel::SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity)
{
    m_copy = workingCopy;
    m_stored = storedEntity;
    Freeze();
    // Locked when the stored entity is the user admin or a non-user named Administrators; with no
    // stored entity nothing is locked.
    bool locked = false;
    if (storedEntity)
        locked = isUser(storedEntity) ? storedEntity->getName() == L"admin"
                                      : storedEntity->getName() == L"Administrators";
    m_name->Enable(!locked);
    m_enabled->Enable(!locked);
    m_description->Enable(!locked);
    // Full name is locked only for the admin user; a locked group keeps the field enabled, though
    // it is hidden for groups.
    m_fullName->Enable(!(locked && isUser(storedEntity)));
    // The password and full-name panels follow the working copy's kind, not the stored entity's.
    bool user = isUser(workingCopy);
    m_passwordPanel->Show(user);
    m_confirmationPanel->Show(user);
    m_fullNamePanel->Show(user);
    Thaw();
    TransferDataToWindow();
}

bool wxEditGeneralPanel::TransferDataToWindow()
{
    if (!m_copy)
        return false;
    m_resource->Freeze();
    if (auto* u = dynamic_cast<ax::User*>(m_copy)) {
        if (m_nameLabel->GetLabel() != wxS("Username:"))
            m_nameLabel->SetLabel(wxS("Username:"));
        m_name->ChangeValue(toWx(u->getName()));
        // A hash leaves both fields and m_shownPassword empty; a plain password is shown in both.
        m_shownPassword = ax::UserStoreCrypto::isPasswordHash(u->getPassword()) ? wxString() : toWx(u->getPassword());
        m_password->ChangeValue(m_shownPassword);
        m_confirmation->ChangeValue(m_shownPassword);
        m_enabled->SetValue(u->isEnabled());
        m_fullName->ChangeValue(toWx(u->getFullName()));
        m_description->ChangeValue(toWx(u->getDescription()).Left(kDescriptionLimit));
    } else {
        if (m_nameLabel->GetLabel() != wxS("Name:"))
            m_nameLabel->SetLabel(wxS("Name:"));
        m_name->ChangeValue(toWx(m_copy->getName()));
        m_enabled->SetValue(m_copy->isEnabled());
        m_description->ChangeValue(toWx(m_copy->getDescription()).Left(kDescriptionLimit));
    }
    m_resource->Layout();
    m_resource->Thaw();
    return true;
}

bool wxEditGeneralPanel::passwordTyped() const
{
    // Only the password field is compared; the confirmation is checked against it in Validate.
    return m_password->GetValue() != m_shownPassword;
}

bool wxEditGeneralPanel::TransferDataFromWindow()
{
    if (!m_copy)
        return false;
    ax::String name = toStore(m_name->GetValue());
    // The name is set first and only when changed, so a refused rename returns before anything
    // else is written.
    if (name != m_copy->getName()) {
        try {
            m_copy->setName(name);
        } catch (const ax::Exception&) {
            showError(this, wxS("Unable to rename entity."));
            return false;
        }
    }
    m_copy->setEnabled(m_enabled->GetValue());
    m_copy->setDescription(toStore(m_description->GetValue()));
    if (auto* u = dynamic_cast<ax::User*>(m_copy)) {
        // With a held hash and untouched empty fields, passwordTyped is false and the hash stays.
        if (passwordTyped())
            u->setPassword(toStore(m_password->GetValue()));
        u->setFullName(toStore(m_fullName->GetValue()));
    }
    return true;
}

bool wxEditGeneralPanel::Validate()
{
    const wxString name = m_name->GetValue();
    if (name.empty()) {
        showError(this, wxS("Name must not be blank."));
        return false;
    }
    if (name.Find(wxS('/')) != wxNOT_FOUND) {
        showError(this, wxS("Name must not contain a /."));
        return false;
    }
    if (name.CmpNoCase(wxS("Users")) == 0 || name.CmpNoCase(wxS("Groups")) == 0
        || name.CmpNoCase(wxS("Policies")) == 0) {
        showError(this, name + wxS(" is a reserved keyword."));
        return false;
    }
    bool user = isUser(m_copy);
    if (user && m_password->GetValue() != m_confirmation->GetValue()) {
        showError(this, wxS("Passwords must be the same."));
        return false;
    }
    // Refused when the name belongs to another entity, or when the lookup returns this entity but
    // its stored spelling differs from the typed one, e.g. stored bob and typed Bob.
    ax::Entity* found = store().findEntity(toStore(name));
    if (found && (found != m_stored || toWx(found->getName()) != name)) {
        wxString text = found->kind() == ax::Entity::UserKind ? wxS("A user ") : wxS("A group ");
        showError(this, text + wxS("with the same name already exists.\n(Note: names are not case sensitive)."));
        return false;
    }
    // A hashed password the fields do not show is not checked again unless a new one is
    // typed: the rules apply to what is being set.
    if (user && (passwordTyped() || !m_shownPassword.empty()
                 || !ax::UserStoreCrypto::isPasswordHash(static_cast<ax::User*>(m_copy)->getPassword()))) {
        // Also reached without typing when the page showed a plain password or the held one is not
        // a hash.
        ax::String message;
        if (!store().checkPasswordPolicy(toStore(m_password->GetValue()), message)) {
            showError(this, toWx(message));
            return false;
        }
    }
    return true;
}

// --- FTP page

wxEditFtpPanel::wxEditFtpPanel(wxWindow* parent, const wxString& name)
    : wxEditPanel(parent, name, "ID_EDIT_FTP")
{
    // Unlike the general page, nothing is disabled or hidden here; SetEntity only fills the
    // fields.
    m_user = wx::findXrcControl<wxTextCtrl>(m_resource, "ID_USERNAME");
    m_password = wx::findXrcControl<wxTextCtrl>(m_resource, "ID_PASSWORD");
    m_confirmation = wx::findXrcControl<wxTextCtrl>(m_resource, "ID_CONF_PASSWORD");
    if (!m_user || !m_password || !m_confirmation)
        throw std::runtime_error("the resource panel ID_EDIT_FTP lacks a control");
}

void wxEditFtpPanel::SetEntity(ax::Entity* workingCopy, ax::Entity* storedEntity)
{
    m_copy = workingCopy;
    m_stored = storedEntity;
    TransferDataToWindow();
}

bool wxEditFtpPanel::TransferDataToWindow()
{
    // A non-user copy or no copy leaves the fields as they were and reports false.
    auto* u = dynamic_cast<ax::User*>(m_copy);
    if (!u)
        return false;
    m_resource->Freeze();
    m_user->ChangeValue(toWx(u->getFtpHandle()));
    // A password still sealed could not be opened with this installation's key: it is
    // kept as it is unless a new one is typed.
    m_sealedHeld = ax::UserStoreCrypto::isSealed(u->getFtpPassword());
    m_shownPassword = m_sealedHeld ? wxString() : toWx(u->getFtpPassword());
    m_password->ChangeValue(m_shownPassword);
    m_confirmation->ChangeValue(m_shownPassword);
    m_resource->Thaw();
    return true;
}

bool wxEditFtpPanel::passwordTyped() const
{
    // Both fields count here, so typing only into the confirmation also marks a new password.
    return m_password->GetValue() != m_shownPassword || m_confirmation->GetValue() != m_shownPassword;
}

bool wxEditFtpPanel::allEmpty() const
{
    return m_user->GetValue().empty() && m_password->GetValue().empty() && m_confirmation->GetValue().empty();
}

bool wxEditFtpPanel::TransferDataFromWindow()
{
    if (!m_copy)
        return false;
    // A non-user copy has no device account: nothing is written, yet the transfer succeeds.
    auto* u = dynamic_cast<ax::User*>(m_copy);
    if (!u)
        return true;
    u->setFtpHandle(toStore(m_user->GetValue()));
    // Written when all three fields are empty, a password was typed, or the held one is not
    // sealed. E.g. with a sealed password, changing only the username leaves the fields equal to
    // the empty m_shownPassword and the sealed value is kept.
    if (allEmpty() || passwordTyped() || !m_sealedHeld)
        u->setFtpPassword(toStore(m_password->GetValue()));
    return true;
}

bool wxEditFtpPanel::Validate()
{
    // Three empty fields mean no device account and pass without further checks.
    if (allEmpty())
        return true;
    if (m_user->GetValue().empty()) {
        showError(this, wxS("FTP Username must not be blank."));
        return false;
    }
    if (m_password->GetValue() != m_confirmation->GetValue()) {
        showError(this, wxS("FTP Passwords must be the same."));
        return false;
    }
    // A sealed password the fields do not show is not checked again unless a new one is
    // typed: the rules apply to what is being set.
    if (passwordTyped() || !m_sealedHeld) {
        ax::String message;
        if (!store().checkPasswordPolicy(toStore(m_password->GetValue()), message)) {
            showError(this, toWx(message));
            return false;
        }
    }
    return true;
}

} // namespace userdesk
