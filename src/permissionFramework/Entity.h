#pragma once
// Users and groups of the store. Rights belong to groups only; a user gets them by being
// a member of a group, directly or through groups that contain groups.

#include "ax/String.h"
#include "permissionFramework/PermissionManager.h"

#include <map>
#include <memory>

namespace ax {

class Entity;
class Group;

// What an entity tells the store that holds it.
class EntityListener {
public:
    virtual ~EntityListener() = default;
    virtual void onEntityNameChanged(const String& oldName, const String& newName) = 0;
    virtual void onEntityChanged(Entity* entity) = 0;
    virtual void onMemberAdded(Group* group, Entity* member) = 0;
    virtual void onMemberRemoved(Group* group, Entity* member) = 0;
};

class Entity {
public:
    enum Kind { UserKind = 0, GroupKind = 1 };

    explicit Entity(const String& name = String());
    Entity(const Entity& other);
    Entity& operator=(const Entity& other);
    virtual ~Entity();
    virtual int kind() const = 0;

    const String& getName() const { return m_name; }
    // Changes only this object's name; the store is told so that it can move the entry.
    void setName(const String& name);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    const String& getDescription() const { return m_description; }
    void setDescription(const String& description) { m_description = description; }

    // Groups only; null for users.
    PermissionManager* getPermissions() const { return m_permissions.get(); }

    EntityListener* getListener() const { return m_listener; }
    void setListener(EntityListener* listener) { m_listener = listener; }

protected:
    void setPermissions(PermissionManager* permissions) { m_permissions.reset(permissions); }

private:
    String m_name;
    bool m_enabled = true;
    String m_description;
    std::unique_ptr<PermissionManager> m_permissions;
    EntityListener* m_listener = nullptr;
};

class User : public Entity {
public:
    explicit User(const String& name = String())
        : Entity(name)
    {
    }
    User(const User& other) = default;
    User& operator=(const User& other) = default;
    int kind() const override { return UserKind; }

    // Every field, names compared exactly (a change of letter case is a change).
    bool equals(const User& other) const;

    // The login password as held: a password hash, or (from an older file) the plain text
    // until the store replaces it with a hash.
    const String& getPassword() const { return m_password; }
    void setPassword(const String& password) { m_password = password; }
    // The user's account on the keyer devices; the password is held in the clear in
    // memory because it must be sent on, and sealed in the users file.
    const String& getFtpHandle() const { return m_ftpHandle; }
    void setFtpHandle(const String& handle) { m_ftpHandle = handle; }
    const String& getFtpPassword() const { return m_ftpPassword; }
    void setFtpPassword(const String& password) { m_ftpPassword = password; }
    const String& getFullName() const { return m_fullName; }
    void setFullName(const String& fullName) { m_fullName = fullName; }

private:
    String m_password;
    String m_ftpHandle;
    String m_ftpPassword;
    String m_fullName;
};

class Group : public Entity {
public:
    using Members = std::map<String, Entity*>;

    // The group's rights start as a copy of the given definitions.
    Group(const String& name, const PermissionManager& definitions);
    int kind() const override { return GroupKind; }

    // Name, enabled flag, description, the members by name and the rights.
    bool equals(const Group& other) const;

    // Adds the member under its name unless a member of that name is there. True when added.
    bool addMember(Entity* member);
    // Whether this very entity is a member.
    bool hasMember(const Entity* member) const;
    void renameMember(const String& oldName, const String& newName);
    // Drops the member (nothing is deleted) and tells the store. A member that is not
    // there changes nothing and is not reported.
    void removeMember(Entity* member);
    // Puts the new entity where the old one was and tells the store of the new member.
    void replaceMember(Entity* oldMember, Entity* newMember);
    const Members& getMembers() const { return m_members; }

private:
    Members m_members; // not owned
};

// Two users or two groups that are equal as their equals says; entities of different kinds
// never are.
bool sameEntity(const Entity& a, const Entity& b);

} // namespace ax
