/*
 * Loads runtime folders built by the fixture into UserManager and checks what comes out: users,
 * groups and their rights, policies and preferences. A failed load leaves whatever the manager
 * held before untouched. Later groups follow listener notifications during load and rename, and
 * the handling of DOCTYPE entities in the users file. Every test builds its own temporary runtime,
 * so nothing is shared between them.
 */
#include "StoreFixture.h"

#include "permissionFramework/LoginState.h"
#include "permissionFramework/UserManager.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using fixture::Runtime;
using fixture::UsersFile;

// Turns a failed init into its message, so cases can compare error text; "no error" marks success.
std::string errorOf(ax::UserManager& store, const std::string& folder)
{
    try {
        store.init(folder);
    } catch (const ax::usermanager_error& e) {
        return e.what();
    }
    return "no error";
}

// alice has every field filled, bob only name, password and a disabled flag. The last two groups
// differ only in case; loading this file unchanged yields four entities, so the look-alike does
// not become a fifth.
UsersFile smallStore()
{
    UsersFile f;
    f.users = { { "alice", "secret", "true", "Alice A", "operator", "ftpalice", "ftppw" },
                { "bob", "pw", "false" } };
    f.groups = { { "Operators", "true", "", { { "Clipwarden", { { "Upload", "true" }, { "Max Jobs", "7" } } } },
                   { "alice" } },
                 { "Administrators", "true", "", { { "Clipwarden", { { "Delete", "false" } } } }, { "bob" } },
                 { "administrators", "true", "", { { "Clipwarden", { { "Delete", "false" } } } }, {} } };
    return f;
}

TEST(UserStore, LoadsUsersGroupsAndTheirRights)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    rt.writeUsers(smallStore());
    ax::UserManager store;
    store.init(rt.folder());

    // Lookup ignores case, and the name keeps its stored spelling.
    ax::User& alice = store.getUser(L"ALICE");
    EXPECT_EQ(alice.getName(), L"alice");
    EXPECT_EQ(alice.getFullName(), L"Alice A");
    EXPECT_EQ(alice.getDescription(), L"operator");
    EXPECT_EQ(alice.getFtpHandle(), L"ftpalice");
    EXPECT_EQ(alice.getFtpPassword(), L"ftppw");
    EXPECT_TRUE(alice.isEnabled());
    EXPECT_FALSE(store.getUser(L"bob").isEnabled());

    ax::Group& ops = store.getGroup(L"operators");
    EXPECT_TRUE(ops.getPermissions()->getBool(L"Clipwarden", L"Upload"));
    // Download is not in the file, so it keeps its definition default.
    EXPECT_FALSE(ops.getPermissions()->getBool(L"Clipwarden", L"Download"));
    // The stored 7 replaces the definition default of 4.
    EXPECT_EQ(ops.getPermissions()->getInt(L"Clipwarden", L"Max Jobs"), 7);
    // The description comes from the definition file, not the users file.
    EXPECT_EQ(ops.getPermissions()->getPermission(L"Clipwarden", L"Upload").getDescription(), L"Upload media");
    EXPECT_TRUE(ops.hasMember(&alice));
    EXPECT_FALSE(store.isModified());
}

// The group named exactly "Administrators" gets every switch on despite its stored Delete=false.
// Number rights keep their default, and the renamed look-alike keeps its stored value.
TEST(UserStore, AdministratorsGroupHoldsEverySwitchButOnlyUnderItsExactName)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    UsersFile f = smallStore();
    // Entity names are one case-insensitive name space: rename the look-alike group.
    f.groups[2].name = "administrators2";
    rt.writeUsers(f);
    ax::UserManager store;
    store.init(rt.folder());

    ax::PermissionManager& admins = *store.getGroup(L"Administrators").getPermissions();
    EXPECT_TRUE(admins.getBool(L"Clipwarden", L"Delete"));
    EXPECT_TRUE(admins.getBool(L"Clipwarden", L"Download"));
    EXPECT_EQ(admins.getInt(L"Clipwarden", L"Max Jobs"), 4);
    EXPECT_FALSE(store.getGroup(L"administrators2").getPermissions()->getBool(L"Clipwarden", L"Delete"));
}

// The lookup finds the lowercase group because lookups ignore case. Its name is not the exact
// spelling, though, so it keeps its stored Delete=false.
TEST(UserStore, LowerCaseAdministratorsIsAnOrdinaryGroup)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    UsersFile f;
    f.groups = { { "administrators", "true", "", { { "Clipwarden", { { "Delete", "false" } } } }, {} } };
    rt.writeUsers(f);
    ax::UserManager store;
    store.init(rt.folder());
    EXPECT_FALSE(store.getGroup(L"Administrators").getPermissions()->getBool(L"Clipwarden", L"Delete"));
}

// The two wrong-kind lookups give different messages: "name not found" for a user asked for as a
// group, "username not found" for the reverse.
TEST(UserStore, LookUpsTellUsersAndGroupsApart)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    rt.writeUsers(smallStore());
    ax::UserManager store;
    store.init(rt.folder());

    try {
        store.getGroup(L"alice");
        FAIL() << "a user is no group";
    } catch (const ax::usermanager_error& e) {
        EXPECT_STREQ(e.what(), "name not found");
    }
    try {
        store.getUser(L"Operators");
        FAIL() << "a group is no user";
    } catch (const ax::usermanager_error& e) {
        EXPECT_STREQ(e.what(), "username not found");
    }
    EXPECT_THROW(store.getEntity(L"nobody"), ax::usermanager_error);
}

// Stored values for undefined rights or categories are dropped, not added, so the set lists only
// the defined category.
TEST(UserStore, ValuesOnlyReachDefinedRights)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    UsersFile f;
    f.groups = { { "G", "true", "",
                   { { "Clipwarden", { { "Invented", "true" }, { "Upload", "true" } } },
                     { "Unknown Category", { { "Upload", "true" } } } },
                   {} } };
    rt.writeUsers(f);
    ax::UserManager store;
    store.init(rt.folder());

    ax::PermissionManager& set = *store.getGroup(L"G").getPermissions();
    EXPECT_EQ(set.findPermission(L"Clipwarden", L"Invented"), nullptr);
    EXPECT_TRUE(set.getBool(L"Clipwarden", L"Upload"));
    std::vector<ax::String> categories;
    set.getCategoryNames(categories);
    EXPECT_EQ(categories, std::vector<ax::String>{ L"Clipwarden" });
    EXPECT_THROW(set.getPermission(L"Unknown Category", L"Upload"), ax::permission_error);
}

// Both files define Clipwarden/Upload, and a.xml's bool wins, with its description and value.
// B.xml's int version with default 9 is ignored, while its new right Extra is still added.
TEST(UserStore, FirstDefinitionOfARightWins)
{
    Runtime rt;
    rt.addDefinitions("a.xml", { { "Clipwarden", { { "Upload", "bool", "true", "first" } } } });
    rt.addDefinitions("B.xml", { { "Clipwarden", { { "Upload", "int", "9", "second" }, { "Extra", "int", "3", "" } } } });
    rt.writeUsers({});
    ax::UserManager store;
    store.init(rt.folder());

    const ax::Permission& upload = store.getDefinitions().getPermission(L"Clipwarden", L"Upload");
    EXPECT_EQ(upload.kind(), ax::Permission::Bool);
    EXPECT_EQ(upload.getDescription(), L"first");
    // A bool right that is true shows as "Enabled".
    EXPECT_EQ(upload.valueText(), L"Enabled");
    EXPECT_EQ(store.getDefinitions().getPermission(L"Clipwarden", L"Extra").valueText(), L"3");
}

// The store first loads a good folder. Each broken users file must then fail with the same message
// while the earlier four entities, alice's data included, stay in place.
TEST(UserStore, BrokenUsersFileLeavesTheLoadedStoreAsItWas)
{
    Runtime good;
    good.addDefinitions("main.xml", fixture::standardDefinitions());
    good.writeUsers(smallStore());
    ax::UserManager store;
    store.init(good.folder());

    std::string scrambledPlain = fixture::usersXml(smallStore());
    std::string truncated = scrambledPlain.substr(0, scrambledPlain.size() / 2);
    ax::UserStoreCrypto::scramble(truncated);
    std::string version11 = fixture::usersXml(smallStore());
    // Replaces the first "1.0", the version in the XML declaration.
    version11.replace(version11.find("1.0"), 3, "1.1");
    ax::UserStoreCrypto::scramble(version11);

    struct Case {
        const char* what;
        std::string bytes; // written as data/users.xml unless "folder" / "missing"
    };
    const Case cases[] = {
        { "missing", "" },
        { "folder", "" },
        { "empty", "" },
        { "not scrambled", fixture::usersXml(smallStore()) },
        { "cut in the middle", truncated },
        { "other xml version", version11 },
        { "random bytes", std::string("\x91\x12\xfe\x33\x7f\x01", 6) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime bad;
        bad.addDefinitions("main.xml", fixture::standardDefinitions());
        // A directory stands where the users file should be.
        if (std::string(c.what) == "folder")
            std::filesystem::create_directories(bad.dir() / "data/users.xml");
        else if (std::string(c.what) != "missing")
            bad.writeUsersBytes(c.bytes);
        // The same manager is reused, so each case checks that a failed init leaves the previous
        // contents in place.
        EXPECT_EQ(errorOf(store, bad.folder()), "Unable to load user file");
        EXPECT_EQ(store.getUser(L"alice").getFullName(), L"Alice A");
        EXPECT_EQ(store.getEntities().size(), 4u);
    }
}

// A member name matching no entity fails the whole load, and the manager is left empty rather than
// half-filled.
TEST(UserStore, MembershipOfAnUnknownNameFailsTheLoad)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    UsersFile f = smallStore();
    f.groups[0].members.push_back("ghost");
    rt.writeUsers(f);
    ax::UserManager store;
    EXPECT_EQ(errorOf(store, rt.folder()), "name not found");
    EXPECT_TRUE(store.getEntities().empty());
}

// One unparsable definition file fails the load, and no definitions are kept from the good file
// either.
TEST(UserStore, UnreadableDefinitionFileFailsTheLoad)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    rt.dir().write("permissions/broken.xml", "<permissions><category><name>x</name>");
    rt.writeUsers(smallStore());
    ax::UserManager store;
    EXPECT_EQ(errorOf(store, rt.folder()), "unable to parse xml file(s)");
    EXPECT_TRUE(store.getDefinitions().empty());
}

// Scrambling never produces a zero byte, so a zero in the file ends the text; the loader ignores
// what follows it.
TEST(UserStore, ReversedTextEndsAtTheFirstZeroByte)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    std::string text = fixture::usersXml(smallStore());
    ax::UserStoreCrypto::scramble(text);
    // Garbage after a zero byte is never looked at.
    rt.writeUsersBytes(text + std::string("\0<<<not xml", 11));
    ax::UserManager store;
    store.init(rt.folder());
    EXPECT_EQ(store.getUser(L"alice").getName(), L"alice");
}

// The policy main file maps topics to files in the policies folder, and stored values override
// their defaults. A stored topic with no file gives an empty policy. File names leading outside
// the folder are not read, so "Sneaky" exists but has no rights.
TEST(UserStore, PoliciesComeFromTheirFilesAndTakeStoredValues)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    rt.writePolicyFile("accounts.xml", { { "Password Restrictions",
                                           { { "Enforce Password Policy", "bool", "false", "" },
                                             { "Minimum Password Length", "int", "-1", "" } } } });
    rt.dir().write("outside.xml", fixture::definitionFile({ { "Escaped", { { "X", "bool", "true", "" } } } }));
    rt.writePolicyMain({ { "User Accounts", { "accounts.xml" } }, { "Sneaky", { "../outside.xml", "/etc/passwd" } } });
    UsersFile f;
    f.policies = { { "User Accounts",
                     { { "Password Restrictions",
                         { { "Enforce Password Policy", "true" }, { "Minimum Password Length", "8" } } } } },
                   { "Invented Topic", { { "Password Restrictions", { { "Enforce Password Policy", "true" } } } } } };
    rt.writeUsers(f);
    ax::UserManager store;
    store.init(rt.folder());

    ax::PermissionManager* accounts = store.getPolicies().getPolicy(L"User Accounts");
    ASSERT_NE(accounts, nullptr);
    EXPECT_TRUE(accounts->getBool(L"Password Restrictions", L"Enforce Password Policy"));
    EXPECT_EQ(accounts->getInt(L"Password Restrictions", L"Minimum Password Length"), 8);
    ax::PermissionManager* invented = store.getPolicies().getPolicy(L"Invented Topic");
    ASSERT_NE(invented, nullptr);
    EXPECT_TRUE(invented->empty());
    ax::PermissionManager* sneaky = store.getPolicies().getPolicy(L"Sneaky");
    ASSERT_NE(sneaky, nullptr);
    EXPECT_EQ(sneaky->findPermission(L"Escaped", L"X"), nullptr);
}

// Of two "Last Login" entries the first is used. Markup characters and a non-ASCII name both
// survive a save and a reload.
TEST(Preferences, FirstEntryOfANameWinsAndLastLoginRoundTrips)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    rt.writeUsers(smallStore());
    rt.writePreferences({ { "Last Login", "alice" }, { "Last Login", "bob" }, { "Other", "x & <y>" } });
    ax::UserManager store;
    store.init(rt.folder());
    EXPECT_EQ(store.getLastLogin(), L"alice");

    store.stampLastLogin(L"b\u00f6b");
    ASSERT_TRUE(store.savePreferences());
    ax::UserManager again;
    again.init(rt.folder());
    EXPECT_EQ(again.getLastLogin(), L"b\u00f6b");
    EXPECT_EQ(again.getPreferences().getValue(L"Other"), L"x & <y>");
}

// No preferences file and no definitions: the load still succeeds, and the last login is empty.
TEST(Preferences, MissingFileMeansNoLastLogin)
{
    Runtime rt;
    rt.writeUsers({});
    ax::UserManager store;
    store.init(rt.folder());
    EXPECT_EQ(store.getLastLogin(), L"");
}

TEST(Preferences, SaveReportsWhenNothingWasWritten)
{
    ax::UserManager neverLoaded;
    // A manager that was never initialised has no folder to write to, so the save reports failure.
    EXPECT_FALSE(neverLoaded.savePreferences());

    Runtime rt;
    rt.writeUsers({});
    rt.writePreferences({ { "Last Login", "alice" } });
    ax::UserManager store;
    store.init(rt.folder());
    store.stampLastLogin(L"bob");
    // A folder that cannot take the temporary file: the save fails and the old file stays.
    const auto data = rt.dir() / "data";
    std::string before = testsupport::TempDir::read(data / "preferences.xml");
    // Making the folder read-only blocks the temporary file. The mode is restored before the next
    // save, and root ignores the mode, so the checks run only for other users.
    chmod(data.c_str(), 0500);
    bool saved = store.savePreferences();
    chmod(data.c_str(), 0700);
    if (geteuid() != 0) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(testsupport::TempDir::read(data / "preferences.xml"), before);
    }
    // A save that works leaves no temporary file behind.
    ASSERT_TRUE(store.savePreferences());
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(data))
        files += e.path().filename().string().rfind("preferences.xml", 0) == 0;
    EXPECT_EQ(files, 1u);
}

} // namespace

namespace {

// Records each listener call as a line of text; member removals are ignored.
struct Notes : ax::UserManagerListener {
    std::vector<std::string> log;
    void onModified(bool m) override { log.push_back(m ? "modified" : "saved"); }
    void onEntityAdded(ax::Entity* e) override { log.push_back("added " + e->getName().toString()); }
    void onEntityChanged(ax::Entity* e) override { log.push_back("changed " + e->getName().toString()); }
    void onEntityRemoved(const ax::String& n) override { log.push_back("removed " + n.toString()); }
    void onEntityRenamed(const ax::String& o, const ax::String& n) override
    {
        log.push_back("renamed " + o.toString() + " " + n.toString());
    }
    void onMemberAdded(ax::Group* g, ax::Entity* m) override
    {
        log.push_back("member " + g->getName().toString() + " " + m->getName().toString());
    }
    void onMemberRemoved(ax::Group*, ax::Entity*) override {}
};

TEST(UserStore, LoadTellsTheListenerOfEveryEntityAndEndsUnmodified)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    rt.writeUsers(smallStore());
    ax::UserManager store;
    Notes notes;
    store.setListener(&notes);
    store.init(rt.folder());
    // The load is bracketed by "modified" and "saved", with one "added" line per entity, listed
    // alphabetically regardless of case. No "member" lines appear, so memberships read from the
    // file send no member notices.
    EXPECT_EQ(notes.log, (std::vector<std::string> { "modified", "added Administrators", "added alice",
                                                     "added bob", "added Operators", "saved" }));
    notes.log.clear();
    store.getUser(L"bob").setEnabled(true);
    // After the load, one change gives exactly one entry.
    EXPECT_EQ(notes.log, std::vector<std::string> { "changed bob" });
}

TEST(UserStore, RenamedEntityMovesInTheStoreAndInItsGroups)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    rt.writeUsers(smallStore());
    ax::UserManager store;
    store.init(rt.folder());
    Notes notes;
    // The listener is attached after init, so only the rename shows in the log.
    store.setListener(&notes);

    ax::User& alice = store.getUser(L"alice");
    alice.setName(L"alicia");
    EXPECT_EQ(&store.getUser(L"ALICIA"), &alice);
    EXPECT_THROW(store.getUser(L"alice"), ax::usermanager_error);
    // The group's member map is keyed by name, and the rename moves alice's entry to the new key.
    const ax::Group::Members& members = store.getGroup(L"Operators").getMembers();
    ASSERT_EQ(members.count(L"alicia"), 1u);
    EXPECT_EQ(members.at(L"alicia"), &alice);
    EXPECT_EQ(members.count(L"alice"), 0u);
    EXPECT_EQ(notes.log, std::vector<std::string> { "renamed alice alicia" });

    // A name another entity holds, in any letter case, is refused.
    try {
        // "ALICIA" differs from alice's new name only in case, which counts as taken.
        store.getUser(L"bob").setName(L"ALICIA");
        FAIL() << "a taken name was accepted";
    } catch (const ax::usermanager_error& e) {
        EXPECT_STREQ(e.what(), "invalid name");
    }
}

} // namespace

namespace {

// Scrambles hand-written text and writes it as the users file, so tests can put DOCTYPE
// declarations in front of the entities.
void writeScrambled(const Runtime& rt, const std::string& text)
{
    std::string scrambled = text;
    ax::UserStoreCrypto::scramble(scrambled);
    rt.dir().write("data/users.xml", scrambled);
}

// The external entity is not expanded, so the name reads "u", not "u" followed by the secret
// file's text, and the load succeeds.
TEST(UserStore, ExternalEntitiesOfTheUsersFileAreNotFetched)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    rt.dir().write("secret.txt", "intruder");
    writeScrambled(rt, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE entities [<!ENTITY ext SYSTEM \""
                           + (rt.dir() / "secret.txt").string()
                           + "\">]>"
                             "<entities><user><name>u&ext;</name><password>p</password></user></entities>");
    ax::UserManager store;
    store.init(rt.folder());
    EXPECT_EQ(store.getUser(L"u").getName(), L"u");
    EXPECT_THROW(store.getUser(L"uintruder"), ax::usermanager_error);
}

// The nesting grows 10 characters into 80, 640 and then 5120 for d. The load is refused with the
// same message as any damaged file.
TEST(UserStore, EntityBombIsRefusedAsADamagedFile)
{
    Runtime rt;
    rt.addDefinitions("main.xml", fixture::standardDefinitions());
    writeScrambled(rt, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE entities [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                       "<entities><user><name>v</name><description>&d;</description></user></entities>");
    ax::UserManager store;
    EXPECT_EQ(errorOf(store, rt.folder()), "Unable to load user file");
}

} // namespace
