#pragma once
// The reader of "user32.dat", the user file of the previous generation of the suite: users
// and groups with eight fixed yes/no rights, converted once into the user store.
//
// The file is scrambled with the same keyless byte rotation as "data/users.xml"
// (UserStoreCrypto::unscramble restores it, up to the first zero byte). The restored text
// is narrow text in lines ended by CR LF:
//
//   [Global/Users/3]            a user record, numbered 3
//   handle=ann                  the name
//   password=...                the login password, as typed
//   parentIds=2, 5              the numbers of the groups it belongs to
//   5=1                         numbered keys: legacy rights
//   [Global/Groups/2]           a group record
//
// Nothing reaches the store unless the whole file reads: a file that breaks off, holds
// binary data, a broken header, a record without a name or a membership of a group it
// does not hold is refused with its reason (getError) and the store is left as it was.

#include "ax/Container.h"
#include "ax/String.h"
#include "permissionFramework/Entity.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace ax {

class UserManager;

// What the legacy file says about a user or group beyond the fields of the current store.
class OldEntity {
public:
    // The legacy rights, by index: 0 "canLoginToGatewarden", 1 "canSetupPellor", and the
    // numbered keys 2 "9", 3 "8", 4 "5", 5 "6", 6 "7", 7 "10".
    using Flags = std::array<bool, 8>;

    virtual ~OldEntity() = default;

    Flags flags {};
    // The numbers of the groups the entity belongs to, as read.
    std::vector<String> parentIds;
};

class OldUser : public User, public OldEntity {
public:
    OldUser()
        : User(String())
    {
    }
    ~OldUser() override = default;
};

class OldGroup : public Group, public OldEntity {
public:
    explicit OldGroup(const PermissionManager& definitions)
        : Group(String(), definitions)
    {
    }
    ~OldGroup() override = default;
};

class OldUserFile {
public:
    using Memberships = ContainerT<long, std::vector<long>>;

    // The records are added to this store; its permission definitions must be loaded.
    explicit OldUserFile(UserManager& store);
    ~OldUserFile();
    OldUserFile(const OldUserFile&) = delete;
    OldUserFile& operator=(const OldUserFile&) = delete;

    // Reads, restores and parses the file and fills the store. False, the store untouched
    // and the reason in getError, when the file cannot be read or is not a whole user file.
    bool load(const std::string& path);
    // Analyses the restored text and, when it reads, builds the store.
    bool parse();

    // Why load failed; empty after a success.
    const std::string& getError() const { return m_error; }
    // Records that were read but not added (a repeated number, a name already taken) and
    // rights the definitions do not hold; one line each, never a password.
    const std::vector<std::string>& getNotices() const { return m_notices; }
    std::size_t usersAdded() const { return m_addedUsers.size(); }
    std::size_t groupsAdded() const { return m_addedGroups.size(); }

    // Sets the switches of one permission set from the legacy flags, or every right of the
    // flag table to yes when all is set. Rights the set does not define are skipped and
    // appended to missing as "category/name" when given.
    static void grantPermissions(PermissionManager* permissions, const OldEntity::Flags& flags, bool all,
                                 std::vector<String>* missing = nullptr);

private:
    void readUser(OldUser& user, std::size_t position);
    void readGroup(OldGroup& group, std::size_t position);
    // Applies the keys of one record to the entity; user-only keys when user is given.
    void readRecord(Entity& entity, OldEntity& old, OldUser* user, std::size_t position);
    bool addParents(long id, const OldEntity& entity, bool isUser);
    static void addMembership(long parentId, long memberId, Memberships& memberships);
    bool analyse();
    bool fail(const std::string& reason);
    void build();
    void addMemberships(const Memberships& memberships, const std::map<long, Entity*>& members);

    UserManager& m_store;
    std::string m_path;
    std::string m_text;
    std::vector<String> m_lines;
    ContainerT<long, OldUser> m_users;
    ContainerT<long, OldGroup> m_groups;
    Memberships m_userMemberships;
    Memberships m_groupMemberships;
    std::map<long, Entity*> m_addedUsers;
    std::map<long, Entity*> m_addedGroups;
    std::string m_error;
    std::vector<std::string> m_notices;
};

} // namespace ax
