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

    // --- writing the users file
    // Writes baseFolder + "data/users.xml" (no separator added): scrambled, login passwords
    // as hashes, device passwords sealed, through a temporary file renamed over the old
    // one, mode 0600. Clears the modified flag only when the file was written; false, with
    // the old file and the flag as they were, when the document could not be built or the
    // file not written.
    bool saveUsers(const std::string& baseFolder);
    // The element writers of saveUsers; each throws std::runtime_error when libxml2 fails.
    bool writeUser(XmlTextWriter* writer, const User& user, const std::string& keyFile) const;
    bool writeGroup(XmlTextWriter* writer, const Group& group) const;
    bool writeGroupMembers(XmlTextWriter* writer, const Group& group) const;
    bool writePolicies(XmlTextWriter* writer, const PolicyManager& policies) const;

    // --- the legacy user file "user32.dat"
    struct ConversionReport {
        std::string error;                // why the conversion failed; empty on success
        std::vector<std::string> notices; // records read but not imported, rights not defined
        std::size_t users = 0, groups = 0; // entities added to the store
    };
    // Converts runtimeFolder + "user32.dat" (an empty folder: the working directory) into
    // this store and deletes it. The definitions of "permissions/" are loaded first, and an
    // existing "data/users.xml" with them, so that its users, groups and policies stay;
    // names already held keep their owner. The store is saved as runtimeFolder +
    // "data/users.xml" and loaded again from there; only when that copy reads back the same
    // is the legacy file deleted. False with the reason in the report otherwise: a legacy
    // file that cannot be read or is damaged changes no file, and a copy that does not read
    // back is replaced by the users file that was there before. Never throws.
    bool convertLegacyUsers(const std::string& runtimeFolder, ConversionReport* report = nullptr);

    // What the store grants by name: the group "Administrators" (exact letter case) holds
    // every switch, whatever its stored values say.
    static void grantBuiltInRights(Group& group);

    // --- changing the store (GUI thread). Names are unique across users and groups
    // without regard to letter case.
    // Puts a user or group into the store, which owns it from then on. False (the entity
    // stays the caller's) when it is neither or its name is taken.
    bool addEntity(Entity* entity);
    // Removes and deletes a stored entity, after taking it out of every group.
    void removeEntity(Entity* entity);
    // Takes the entity of that name out of the store (and out of every group) and hands
    // it to the caller; null, changing nothing, when there is none.
    Entity* releaseEntity(const String& name);
    // Swaps a stored entity for an edited copy; groups that held the old one hold the new
    // one. The old entity becomes the caller's. False, changing nothing, when the old entity
    // is not stored, the new one is not a user or group, or the new name belongs to
    // another stored entity.
    bool replaceEntity(Entity* oldEntity, Entity* newEntity);
    // Makes the entity a member of exactly the listed groups.
    void setGroups(Entity* entity, const std::vector<Group*>& groups);

    // --- look-ups for the editor
    Entity* findEntity(const String& name) const { return m_entities->find(name); }
    void getGroupNames(std::vector<String>& out) const;
    void getUserNames(std::vector<String>& out) const;
    // Applies the password rules of the policy "User Accounts"; on refusal the message
    // is set to the requirements and false returned.
    bool checkPasswordPolicy(const String& password, String& message) const;

    const Entities& getEntities() const { return *m_entities; }
    const PermissionManager& getDefinitions() const { return *m_definitions; }
    const PolicyManager& getPolicies() const { return *m_policies; }
    PolicyManager& getPolicies() { return *m_policies; }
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
