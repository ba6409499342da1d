/*
 * Loads the user store from a runtime folder, answers look-ups and logins against it, and passes
 * entity and policy changes on to one listener while keeping a modified flag. init parses the
 * permission definitions, then the policies, then the users file. The users file goes through
 * readWholeFile, unscramble and an XmlStreamReader, and its elements are read into a Staging set
 * of containers. That set is swapped into the store only once every step has succeeded. Groups are
 * built against the staged definitions, and groupMembers elements resolve names against entities
 * already staged, so in the file they must come after the users and groups they name. login checks
 * passwords through UserStoreCrypto and replaces an accepted plain password with its hash.
 */
#include "permissionFramework/UserManager.h"

#include "permissionFramework/AtomicFile.h"
#include "permissionFramework/LoginState.h"
#include "permissionFramework/UserStoreCrypto.h"
#include "permissionFramework/XmlStreamReader.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

namespace ax {

namespace {

rlog::RLogChannel* userChannel = RLOG_CHANNEL("debug/permissions");

// A users file larger than this is not a users file; it is refused before it is read.
constexpr std::size_t kMaxUsersFileSize = 64 * 1024 * 1024;

// Name compared exactly by grantBuiltInRights; kLastLogin below is the preferences key for the
// last logged-in name.
const wchar_t* const kAdministrators = L"Administrators";
const wchar_t* const kLastLogin = L"Last Login";

// Everything init reads, built beside the store and swapped in when complete.
struct Staging {
    // Every member starts as a live, empty object. After init swaps them with the store's, this
    // struct holds the old containers and destroys them when init returns.
    std::unique_ptr<UserManager::Entities> entities { new UserManager::Entities };
    std::unique_ptr<PermissionManager> definitions { new PermissionManager };
    std::unique_ptr<PolicyManager> policies { new PolicyManager };
    std::unique_ptr<PreferenceMap> preferences { new PreferenceMap };
    std::string keyFile;

    // Throws usermanager_error, which loadUsers does not catch, so an unknown name in the file
    // makes init fail before anything is swapped.
    Entity& entity(const String& name) const
    {
        Entity* e = entities->find(name);
        if (!e)
            AX_THROW(usermanager_error, "name not found");
        return *e;
    }

    Group& group(const String& name) const
    {
        auto* g = dynamic_cast<Group*>(&entity(name));
        if (!g)
            AX_THROW(usermanager_error, "name not found");
        return *g;
    }

    // When insert hands back anything other than e, e was not stored, so it is deleted here. The
    // entity already held under that name stays.
    void add(Entity* e)
    {
        if (entities->insert(e->getName(), e) != e)
            delete e;
    }
};

// Children with other names are skipped. "enabled" is true only for the exact text "true". Each
// callback returns true so the walk goes on to the next child.
User* readUser(XmlStreamReader& r, const std::string& keyFile)
{
    std::unique_ptr<User> user(new User);
    r.forEachChild([&](const std::string& child) {
        if (child == "name")
            user->setName(String(r.readText()));
        else if (child == "password")
            user->setPassword(String(r.readText()));
        else if (child == "enabled")
            user->setEnabled(r.readText() == "true");
        else if (child == "fullname")
            user->setFullName(String(r.readText()));
        else if (child == "description")
            user->setDescription(String(r.readText()));
        else if (child == "ftpHandle")
            user->setFtpHandle(String(r.readText()));
        else if (child == "ftpPassword")
            user->setFtpPassword(String(r.readText()));
        return true;
    });
    const String& ftp = user->getFtpPassword();
    if (UserStoreCrypto::isSealed(ftp)) {
        String plain;
        if (UserStoreCrypto::open(ftp, keyFile, plain))
            user->setFtpPassword(plain);
        else
            // Kept sealed, so that a later save writes it back unchanged instead of losing it.
            rLog(userChannel, "unable to open the device password of user '%s' with the key '%s'",
                 user->getName().toString().c_str(), keyFile.c_str());
    }
    // The caller, Staging::add, takes ownership.
    return user.release();
}

Group* readGroup(XmlStreamReader& r, const PermissionManager& definitions)
{
    // Built against the staged definitions, so permission values resolve against the definitions
    // of this load and not the store's current ones.
    std::unique_ptr<Group> group(new Group(String(), definitions));
    r.forEachChild([&](const std::string& child) {
        if (child == "name")
            group->setName(String(r.readText()));
        else if (child == "enabled")
            group->setEnabled(r.readText() == "true");
        else if (child == "description")
            group->setDescription(String(r.readText()));
        else if (child == "permissions")
            group->getPermissions()->readPermissionsBlock(r, PermissionManager::ReadMode::Values);
        return true;
    });
    // Applied after the stored values are read, so no stored value can withdraw a switch from
    // "Administrators".
    UserManager::grantBuiltInRights(*group);
    return group.release();
}

// A parentName must come before its member elements: members seen while parent is still null are
// ignored. A member name that is not staged throws.
void readGroupMembers(XmlStreamReader& r, Staging& s)
{
    Group* parent = nullptr;
    r.forEachChild([&](const std::string& child) {
        if (child == "parentName") {
            parent = &s.group(String(r.readText()));
        } else if (child == "member" && parent) {
            r.forEachChild([&](const std::string& inner) {
                if (inner == "name")
                    parent->addMember(&s.entity(String(r.readText())));
                return true;
            });
        }
        return true;
    });
}

// A "permissions" block is read only after its topic's "name" has been seen. getOrCreate makes
// repeated topic names add to one topic.
void readPolicies(XmlStreamReader& r, Staging& s)
{
    r.forEachChild([&](const std::string& child) {
        if (child != "topic")
            return true;
        PermissionManager* topic = nullptr;
        r.forEachChild([&](const std::string& inner) {
            if (inner == "name")
                topic = s.policies->getOrCreate(String(r.readText()));
            else if (inner == "permissions" && topic)
                topic->readPermissionsBlock(r, PermissionManager::ReadMode::Values);
            return true;
        });
        return true;
    });
}

bool loadUsers(const std::string& path, Staging& s)
{
    std::string text;
    // A missing, unreadable, oversized or empty file fails here rather than yielding an empty
    // store.
    if (!readWholeFile(path, kMaxUsersFileSize, text) || text.empty())
        return false;
    // Cuts the text at its first zero byte, as the file format expects.
    UserStoreCrypto::unscramble(text);
    auto reader = XmlStreamReader::openMemory(text.data(), text.size(), path);
    if (!reader || !reader->start())
        return false;
    // The loop is do/while because start() already positions the reader on the first node, which
    // must be examined before read() moves on.
    do {
        if (reader->isStart("user"))
            s.add(readUser(*reader, s.keyFile));
        else if (reader->isStart("group"))
            s.add(readGroup(*reader, *s.definitions));
        else if (reader->isStart("groupMembers"))
            readGroupMembers(*reader, s);
        else if (reader->isStart("policies"))
            readPolicies(*reader, s);
    } while (reader->read());
    // A file that breaks off is a damaged file, not a shorter store.
    return !reader->failed();
}

} // namespace

UserManager& UserManager::instance()
{
    // Built on first call and destroyed at process exit.
    static UserManager store;
    return store;
}

UserManager::UserManager()
    : m_entities(new Entities)
    , m_definitions(new PermissionManager)
    , m_policies(new PolicyManager)
    , m_preferences(new PreferenceMap)
{
    // Points the initial, empty policies at this store; init repeats this for the policies it
    // swaps in.
    m_policies->setListener(this);
    // The login state must outlive every store that may point it at a user: made first,
    // it is destroyed last.
    LoginState::instance();
}

UserManager::~UserManager()
{
    // Stops the login state from pointing at a user of a store that is going away.
    LoginState::instance().forgetStore(this);
}

void UserManager::init(const std::string& runtimeFolder)
{
    // Nothing below touches the store's members until the swaps, so any throw leaves the store as
    // it was.
    Staging s;
    s.keyFile = UserStoreCrypto::keyFileOf(runtimeFolder);
    try {
        // Definitions come first because readGroup resolves stored permission values against them.
        s.definitions->parseDirectory(runtimeFolder + "permissions/");
    } catch (const parse_error& e) {
        throw usermanager_error("unable to parse xml file(s)", e.file(), e.function(), e.line());
    }
    // Policy definitions are optional.
    if (!s.policies->load(runtimeFolder + "policies/"))
        rLog(userChannel, "policies of '%s' not (fully) read", runtimeFolder.c_str());
    const std::string usersFile = runtimeFolder + "data/users.xml";
    try {
        if (!loadUsers(usersFile, s))
            AX_THROW(usermanager_error, "Unable to load user file");
    } catch (const parse_error&) {
        AX_THROW(usermanager_error, "Unable to load user file");
    }
    s.preferences->load(runtimeFolder + "data/preferences.xml");

    // Everything loaded: the new store replaces the old one.
    LoginState::instance().forgetStore(this);
    // The old containers move into s and are destroyed when init returns; this is why the login
    // state was told to forget this store first.
    m_entities.swap(s.entities);
    m_definitions.swap(s.definitions);
    m_policies.swap(s.policies);
    m_preferences.swap(s.preferences);
    m_keyFile = s.keyFile;
    // Re-attaches the listener to the new policies and to each new entity, so later edits reach
    // onEntityChanged and the membership callbacks.
    m_policies->setListener(this);
    for (auto& e : *m_entities)
        e.second->setListener(this);
    // Taken together with clearModified, the flag ends false. The listener hears onModified(true)
    // then onModified(false) when the loaded store has any entity or policy, and only
    // onModified(false) when it is empty but the old store was marked modified.
    if (!m_entities->empty() || m_policies->size() != 0)
        markModified();
    if (m_listener)
        for (auto& e : *m_entities)
            m_listener->onEntityAdded(e.second);
    clearModified();
}

void UserManager::grantBuiltInRights(Group& group)
{
    // The one rule by name: the administrators' group holds every switch. Letter case
    // counts, so "administrators" is an ordinary group.
    if (group.getName() == kAdministrators && group.getPermissions())
        group.getPermissions()->grantAllSwitches();
}

Entity& UserManager::getEntity(const String& name) const
{
    Entity* e = m_entities->find(name);
    if (!e)
        AX_THROW(usermanager_error, "name not found");
    return *e;
}

Group& UserManager::getGroup(const String& name) const
{
    // A missing name gives null from find, and dynamic_cast of null is null, so a missing name and
    // a user's name both end in the same error.
    auto* g = dynamic_cast<Group*>(m_entities->find(name));
    if (!g)
        AX_THROW(usermanager_error, "name not found");
    return *g;
}

User& UserManager::getUser(const String& name) const
{
    auto* u = dynamic_cast<User*>(m_entities->find(name));
    if (!u)
        AX_THROW(usermanager_error, "username not found");
    return *u;
}

void UserManager::getParentGroups(const Entity& entity, std::vector<Group*>& out) const
{
    // Appends without clearing out, in the container's iteration order. The test is by pointer
    // identity, not by name.
    for (auto& e : *m_entities)
        if (auto* g = dynamic_cast<Group*>(e.second))
            if (g->hasMember(&entity))
                out.push_back(g);
}

bool UserManager::login(const String& name, const String& password)
{
    // Refusal order: unknown or non-user name, then wrong password, then disabled user. All three
    // return false with the login state untouched.
    User* user = dynamic_cast<User*>(m_entities->find(name));
    if (!user)
        return false;
    if (!UserStoreCrypto::verifyPassword(user->getPassword(), password))
        return false;
    if (!user->isEnabled())
        return false;
    // A failed rehash is only logged: the login still succeeds and the plain password stays for
    // the next attempt.
    if (!UserStoreCrypto::isPasswordHash(user->getPassword())) {
        try {
            user->setPassword(UserStoreCrypto::hashPassword(password));
            markModified();
        } catch (const std::exception& e) {
            rLog(userChannel, "unable to hash the password of user '%s': %s", user->getName().toString().c_str(),
                 e.what());
        }
    }
    // Reached only after every check has passed.
    LoginState::instance().setUser(user, this);
    return true;
}

String UserManager::getLastLogin() const
{
    return m_preferences->getValue(kLastLogin);
}

void UserManager::stampLastLogin(const String& name)
{
    m_preferences->setValue(kLastLogin, name);
}

bool UserManager::savePreferences()
{
    return m_preferences->save();
}

void UserManager::onEntityNameChanged(const String& oldName, const String& newName)
{
    if (oldName == newName)
        return;
    try {
        // Looked up before the rename so that group membership can be tested by pointer. Groups
        // are updated only when the old name was stored.
        Entity* entity = m_entities->find(oldName);
        m_entities->rename(oldName, newName);
        for (auto& e : *m_entities)
            if (auto* g = dynamic_cast<Group*>(e.second))
                if (entity && g->hasMember(entity))
                    g->renameMember(oldName, newName);
    } catch (const name_error& e) {
        // A rename refused by the container, for example a taken name, surfaces as
        // usermanager_error, and the listener is not told.
        throw usermanager_error(e.message(), e.file(), e.function(), e.line());
    }
    if (m_listener)
        m_listener->onEntityRenamed(oldName, newName);
}

void UserManager::onEntityChanged(Entity* entity)
{
    if (m_listener)
        m_listener->onEntityChanged(entity);
}

void UserManager::onMemberAdded(Group* group, Entity* member)
{
    if (m_listener)
        m_listener->onMemberAdded(group, member);
    // Only memberships of stored groups change the store; an edited copy tells nobody.
    markModified();
}

void UserManager::onMemberRemoved(Group* group, Entity* member)
{
    if (m_listener)
        m_listener->onMemberRemoved(group, member);
    // As in onMemberAdded, the store is marked changed after the listener is told.
    markModified();
}

void UserManager::onPolicyChanged()
{
    markModified();
}

void UserManager::markModified()
{
    // The listener hears only transitions, so many edits in a row produce a single
    // onModified(true).
    if (m_modified)
        return;
    m_modified = true;
    if (m_listener)
        m_listener->onModified(true);
}

void UserManager::clearModified()
{
    // Same transition-only rule as markModified.
    if (!m_modified)
        return;
    m_modified = false;
    if (m_listener)
        m_listener->onModified(false);
}

} // namespace ax
