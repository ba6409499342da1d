/*
 * Keeps the logged-in user and its store, and answers permission questions by climbing from the
 * user through the groups that contain it. The store supplies each level through getParentGroups.
 * A single visited set spans the whole search, so every group is tried at most once even when it
 * can be reached along several paths. The names of the rights are defined here too.
 */
#include "permissionFramework/LoginState.h"

#include "permissionFramework/UserManager.h"

#include <set>

namespace ax {

namespace {

// Whether the group, or a group that contains it, grants the switch. Only enabled groups
// count, and each group is asked once, so groups that contain each other end the search.
bool groupGrants(const UserManager& store, Group& group, const String& category, const String& name,
                 std::set<const Group*>& visited)
{
    // A disabled group grants nothing, and its own parents are not reached through it, so
    // disabling a group also cuts off what its parents would have passed on.
    if (!visited.insert(&group).second || !group.isEnabled())
        return false;
    // A group without its own PermissionManager just passes the question on to its parents.
    if (group.getPermissions() && group.getPermissions()->getBool(category, name))
        return true;
    std::vector<Group*> parents;
    store.getParentGroups(group, parents);
    for (Group* parent : parents)
        if (groupGrants(store, *parent, category, name, visited))
            return true;
    return false;
}

} // namespace

LoginState& LoginState::instance()
{
    static LoginState state;
    return state;
}

bool LoginState::getBool(const String& category, const String& name)
{
    if (!m_user || !m_store)
        return false;
    // A permission_error raised anywhere in the search is taken as a refusal.
    try {
        std::vector<Group*> groups;
        m_store->getParentGroups(*m_user, groups);
        // The visited set is shared across all of the user's direct groups, so a group reached
        // both directly and through another group is asked once.
        std::set<const Group*> visited;
        for (Group* g : groups)
            if (groupGrants(*m_store, *g, category, name, visited))
                return true;
    } catch (const permission_error&) {
    }
    return false;
}

int LoginState::getInt(const String&, const String&)
{
    return -1;
}

const String& LoginState::getFtpHandle() const
{
    if (!m_user)
        AX_THROW(usermanager_error, "no user logged in");
    return m_user->getFtpHandle();
}

const String& LoginState::getFtpPassword() const
{
    if (!m_user)
        AX_THROW(usermanager_error, "no user logged in");
    return m_user->getFtpPassword();
}

void LoginState::setUser(User* user, const UserManager* store)
{
    m_user = user;
    // The store is kept only together with a user. Logging out therefore clears it too, and
    // forgetStore cannot match a store left over from an earlier login.
    m_store = user ? store : nullptr;
}

void LoginState::forgetStore(const UserManager* store)
{
    // Only the store the current user came from causes a logout, compared by pointer.
    if (m_store == store)
        logout();
}

const String kClipwardenCategory(L"Clipwarden");

namespace rights {
const String Delete(L"Delete");
const String DeviceBypass(L"Device Bypass");
const String DeviceControl(L"Device Control");
const String DeviceManagement(L"Device Management");
const String DeviceProperties(L"Device Properties");
const String DeviceUserMaintenance(L"Device User Maintenance");
const String DeviceViewUsers(L"Device View Users");
const String Download(L"Download");
const String GroupControl(L"Group Control");
const String GroupProperties(L"Group Properties");
const String UpgradeFirmware(L"Upgrade Firmware");
const String Upload(L"Upload");
const String DeviceSystemConfig(L"Device System Config");
} // namespace rights

} // namespace ax
