#pragma once
// Who is logged in, and the permission check every guarded command makes.

#include "ax/String.h"
#include "permissionFramework/PermissionManager.h"

class wxWindow;

namespace ax {

class User;
class UserManager;

class LoginState : public ReaderInterface {
public:
    static LoginState& instance();

    // Whether the logged-in user has the switch, through an enabled group it belongs to or
    // an enabled group containing such a group, at any depth. Rights come only from groups:
    // no user name passes by itself. False when nobody is logged in.
    bool getBool(const String& category, const String& name) override;
    // The login state holds no numbers: always -1.
    int getInt(const String& category, const String& name) override;

    // The logged-in user's device account. Throws usermanager_error "no user logged in"
    // when nobody is.
    const String& getFtpHandle() const;
    const String& getFtpPassword() const;

    User* getUser() const { return m_user; }
    // The user (null to log out) and the store it belongs to.
    void setUser(User* user, const UserManager* store);
    void logout() { setUser(nullptr, nullptr); }
    // Logs out when the logged-in user belongs to the store, which is about to drop it.
    void forgetStore(const UserManager* store);

private:
    User* m_user = nullptr;
    const UserManager* m_store = nullptr;
};

// The category of the media management program's rights.
extern const String kClipwardenCategory;

namespace rights {
extern const String Delete;
extern const String DeviceBypass;
extern const String DeviceControl;
extern const String DeviceManagement;
extern const String DeviceProperties;
extern const String DeviceUserMaintenance;
extern const String DeviceViewUsers;
extern const String Download;
extern const String GroupControl;
extern const String GroupProperties;
extern const String UpgradeFirmware;
extern const String Upload;
extern const String DeviceSystemConfig;
} // namespace rights

// The refusal shown by checkPermission.
extern const wchar_t* const kPermissionDeniedText;  // "You do not have permission for this feature."
extern const wchar_t* const kPermissionDeniedTitle; // "Permission Denied"

// Shows a refusal; the default shows a modal message box (OK button, error icon) over the
// parent when a wx application runs, and logs the refusal otherwise.
using PermissionDeniedPresenter = void (*)(wxWindow* parent, const String& text, const String& title);
// Replaces the presenter (null restores the default); returns the previous one.
PermissionDeniedPresenter setPermissionDeniedPresenter(PermissionDeniedPresenter presenter);

// Whether the logged-in user holds the right in the "Clipwarden" category; when not, and
// showMessage is set, the refusal is shown over the parent.
bool checkPermission(wxWindow* parent, const String& right, bool showMessage);

} // namespace ax
