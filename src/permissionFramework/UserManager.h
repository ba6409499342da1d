#pragma once
// The user store: rights that exist (permission definitions), policies, users and
// groups, and the small preferences file, loaded from the user administration program's
// runtime folder. One process-wide store exists (instance()); it is used from the GUI
// thread only and has no lock.

#include "ax/Container.h"
#include "ax/String.h"
#include "permissionFramework/Entity.h"
#include "permissionFramework/PermissionManager.h"
#include "permissionFramework/PolicyManager.h"
#include "permissionFramework/PreferenceMap.h"

#include <memory>
#include <string>
#include <vector>

namespace ax {

class UserManagerListener {
public:
    virtual ~UserManagerListener() = default;
    virtual void onModified(bool modified) = 0;
    virtual void onEntityAdded(Entity* entity) = 0;
    virtual void onEntityChanged(Entity* entity) = 0;
    virtual void onEntityRemoved(const String& name) = 0;
    virtual void onEntityRenamed(const String& oldName, const String& newName) = 0;
    virtual void onMemberAdded(Group* group, Entity* member) = 0;
    virtual void onMemberRemoved(Group* group, Entity* member) = 0;
};

class UserManager : public EntityListener, public PolicyManagerListener {
public:
    using Entities = UTFStringContainerT<Entity, StringICompare>;

    static UserManager& instance();

    UserManager();
    ~UserManager() override;
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    // Loads the store from the runtime folder (ending with a separator): the definitions
    // of "permissions/", the policies of "policies/", "data/users.xml" and
    // "data/preferences.xml". Throws usermanager_error. Either everything loads and
    // replaces what the store held, or the store is left as it was.
    void init(const std::string& runtimeFolder);

    // Case-insensitive look-ups; usermanager_error "name not found" / "username not found".
    Entity& getEntity(const String& name) const;
    Group& getGroup(const String& name) const;
    User& getUser(const String& name) const;
    // Appends every group (in name order) that has this very entity among its members.
    void getParentGroups(const Entity& entity, std::vector<Group*>& out) const;

    // Checks the name and password of an enabled user and makes it the logged-in user of
    // the process-wide login state. A password still held in the plain form is replaced by
    // its hash once accepted (the store is then modified, so the next save stores the
    // hash). False, with the login state unchanged, in every other case.
    bool login(const String& name, const String& password);

    String getLastLogin() const;
    void stampLastLogin(const String& name);
    // Writes the preferences back to the file init read them from; false when there is
    // none or it was not written.
    bool savePreferences();

    const Entities& getEntities() const { return *m_entities; }
    const PermissionManager& getDefinitions() const { return *m_definitions; }
    const PolicyManager& getPolicies() const { return *m_policies; }
    const PreferenceMap& getPreferences() const { return *m_preferences; }
    // The key file under which the device FTP passwords are sealed; set by init.
    const std::string& getKeyFile() const { return m_keyFile; }

    bool isModified() const { return m_modified; }
    void setListener(UserManagerListener* listener) { m_listener = listener; }
    UserManagerListener* getListener() const { return m_listener; }

    // EntityListener
    void onEntityNameChanged(const String& oldName, const String& newName) override;
    void onEntityChanged(Entity* entity) override;
    void onMemberAdded(Group* group, Entity* member) override;
    void onMemberRemoved(Group* group, Entity* member) override;
    // PolicyManagerListener
    void onPolicyChanged() override;

private:
    void markModified();
    void clearModified();

    // Held by pointer so that init can build a complete new store beside the old one and
    // swap it in only once everything has loaded.
    std::unique_ptr<Entities> m_entities;
    std::unique_ptr<PermissionManager> m_definitions;
    std::unique_ptr<PolicyManager> m_policies;
    bool m_modified = false;
    std::unique_ptr<PreferenceMap> m_preferences;
    UserManagerListener* m_listener = nullptr;
    std::string m_keyFile;
};

} // namespace ax
