// The conversion of "user32.dat" into the users file: written, read back, and only then
// is the legacy file deleted; every failure leaves both files as they were.

#include "LegacyUserFile.h"
#include "StoreFixture.h"

#include "permissionFramework/LoginState.h"
#include "permissionFramework/UserManager.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Rights spread over two categories; the legacy group flags below are checked against these names
// once converted.
std::vector<fixture::DefinedCategory> definitions()
{
    return { { "Clipwarden",
               { { "Download", "bool", "false", "" },
                 { "Upload", "bool", "false", "" },
                 { "Delete", "bool", "false", "" },
                 { "Device User Maintenance", "bool", "false", "" } } },
             { "Gatewarden", { { "Administration", "bool", "false", "" } } } };
}

// Two legacy users and two groups. In the tests below, ann ends up with Operators' rights, and
// bob, whose group list also names the second group, ends up in Keepers and disabled.
std::string legacyStore()
{
    return fixture::legacyText(
        { { 1, "ann", "Ann's pass=1", "10", "Ann Berg", "lead", "ann_ftp", "Device#7" },
          { 2, "bob", "bob-pw", "10,11", "", "", "", "", true } },
        { { 10, "Operators", "", "night shift", false, { false, false, true, true } },
          { 11, "Keepers", "", "", false, { true, false, false, false, false, true, true } } });
}

// Reads the written users file and undoes the scrambling, so tests can search the stored text.
std::string plainUsersFile(const fixture::Runtime& rt)
{
    std::string bytes = TempDir::read(rt.dir() / "data/users.xml");
    ax::UserStoreCrypto::unscramble(bytes);
    return bytes;
}

class LegacyConversion : public testing::Test {
protected:
    // Every conversion needs the definitions, since the legacy rights become values of these named
    // rights.
    void SetUp() override { runtime.addDefinitions("rights.xml", definitions()); }
    // LoginState is a single process-wide instance, so a login in one test would otherwise carry
    // into the next.
    void TearDown() override { ax::LoginState::instance().logout(); }

    fs::path legacy() const { return runtime.dir() / "user32.dat"; }
    fs::path usersFile() const { return runtime.dir() / "data/users.xml"; }
    // legacyBytes turns the text into the legacy file's on-disk form.
    void writeLegacy(const std::string& text) { runtime.dir().write("user32.dat", fixture::legacyBytes(text)); }

    fixture::Runtime runtime;
};

TEST_F(LegacyConversion, UsersGroupsAndRightsReachTheUsersFileAndTheLegacyFileGoes)
{
    writeLegacy(legacyStore());
    ax::UserManager store;
    ax::UserManager::ConversionReport report;
    // On failure the report's error text becomes the assertion message.
    ASSERT_TRUE(store.convertLegacyUsers(runtime.folder(), &report)) << report.error;
    EXPECT_TRUE(report.error.empty());
    EXPECT_TRUE(report.notices.empty());
    EXPECT_EQ(report.users, 2u);
    EXPECT_EQ(report.groups, 2u);
    EXPECT_FALSE(fs::exists(legacy()));
    // The converted store has been written out, so nothing is left unsaved.
    EXPECT_FALSE(store.isModified());

    struct stat st;
    ASSERT_EQ(stat(usersFile().c_str(), &st), 0);
    // The users file is written owner-only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Neither password is in the file as typed: the login one is hashed, the device one sealed.
    std::string plain = plainUsersFile(runtime);
    EXPECT_EQ(plain.find("Ann's pass"), std::string::npos);
    EXPECT_EQ(plain.find("Device#7"), std::string::npos);

    // A second manager reads the file from disk, so the checks prove the conversion round-trips
    // and do not rest on the converting manager's memory.
    ax::UserManager back;
    back.init(runtime.folder());
    const ax::User& ann = back.getUser(L"ann");
    EXPECT_EQ(ann.getFullName(), L"Ann Berg");
    EXPECT_EQ(ann.getFtpHandle(), L"ann_ftp");
    // The device password reads back as typed, although the file holds it sealed.
    EXPECT_EQ(ann.getFtpPassword(), L"Device#7");
    EXPECT_FALSE(back.getUser(L"bob").isEnabled());
    EXPECT_TRUE(back.getGroup(L"Operators").getPermissions()->getBool(L"Clipwarden", L"Upload"));
    EXPECT_TRUE(back.getGroup(L"Operators").getPermissions()->getBool(L"Clipwarden", L"Download"));
    EXPECT_FALSE(back.getGroup(L"Operators").getPermissions()->getBool(L"Clipwarden", L"Delete"));
    EXPECT_TRUE(back.getGroup(L"Keepers").getPermissions()->getBool(L"Clipwarden", L"Device User Maintenance"));
    EXPECT_TRUE(back.getGroup(L"Keepers").hasMember(&back.getUser(L"bob")));

    // A prefix of the password is refused; only the exact legacy password logs in.
    EXPECT_FALSE(back.login(L"ann", L"Ann's pass"));
    ASSERT_TRUE(back.login(L"ann", L"Ann's pass=1"));
    EXPECT_TRUE(ax::LoginState::instance().getBool(L"Clipwarden", L"Upload"));
    // No converted group grants this right, so it stays at its definition default.
    EXPECT_FALSE(ax::LoginState::instance().getBool(L"Gatewarden", L"Administration"));
}

// Legacy ann clashes with the existing Ann regardless of case. The conversion keeps the existing
// user, skips the legacy one with a notice, and so counts only bob as converted.
TEST_F(LegacyConversion, ExistingUsersFileKeepsItsEntitiesPoliciesAndNames)
{
    runtime.writePolicyMain({ { "User Accounts", { "accounts.xml" } } });
    runtime.writePolicyFile("accounts.xml",
                            { { "Password Restrictions", { { "Minimum Password Length", "int", "6", "" } } } });
    fixture::UsersFile existing;
    // An older file still holds a password as typed.
    existing.users = { { "admin", "admin-pw" }, { "Ann", "current-ann" } };
    // Group fields in order: name, enabled, description, rights, members.
    existing.groups = { { "Administrators", "true", "", {}, { "admin" } } };
    existing.policies = { { "User Accounts", { { "Password Restrictions", { { "Minimum Password Length", "10" } } } } } };
    runtime.writeUsers(existing);
    writeLegacy(legacyStore());

    ax::UserManager store;
    ax::UserManager::ConversionReport report;
    ASSERT_TRUE(store.convertLegacyUsers(runtime.folder(), &report)) << report.error;
    EXPECT_EQ(report.users, 1u);
    ASSERT_EQ(report.notices.size(), 1u);
    EXPECT_NE(report.notices[0].find("'ann'"), std::string::npos) << report.notices[0];
    // Rewriting the file hashes the old plain password as well.
    EXPECT_EQ(plainUsersFile(runtime).find("admin-pw"), std::string::npos);

    ax::UserManager back;
    back.init(runtime.folder());
    // Only the existing Ann counts, not a second one from the legacy file.
    EXPECT_EQ(back.getEntities().size(), 6u); // admin, Ann, Administrators + bob, Operators, Keepers
    EXPECT_EQ(back.getPolicies().getPolicy(L"User Accounts")->getInt(L"Password Restrictions", L"Minimum Password Length"),
              10);
    EXPECT_TRUE(back.login(L"admin", L"admin-pw"));
    EXPECT_TRUE(back.login(L"ann", L"current-ann"));
    // The skipped legacy user's password does not replace the existing one.
    EXPECT_FALSE(back.login(L"ann", L"Ann's pass=1"));
    // The password is correct, but bob is disabled.
    EXPECT_FALSE(back.login(L"bob", L"bob-pw")); // disabled in the legacy file
    // The skipped legacy user's group memberships are not carried over to the existing Ann.
    EXPECT_FALSE(back.getGroup(L"Operators").hasMember(&back.getUser(L"Ann")));
}

// Each case puts one fault into a fresh runtime and names a substring the error must contain.
// Every case runs twice, without and with a prior users file, and both files must match their
// byte-for-byte snapshots afterwards.
TEST_F(LegacyConversion, FailuresLeaveTheLegacyFileAndTheUsersFileAsTheyWere)
{
    struct Case {
        const char* what;
        std::function<void(fixture::Runtime&)> prepare;
        const char* reason;
    };
    // The valid legacy bytes; the truncated case cuts the last 7 of them off.
    const std::string good = fixture::legacyBytes(legacyStore());
    const Case cases[] = {
        { "a truncated legacy file",
          [&](fixture::Runtime& rt) { rt.dir().write("user32.dat", good.substr(0, good.size() - 7)); }, "truncated" },
        { "a legacy file of garbage",
          [&](fixture::Runtime& rt) { rt.dir().write("user32.dat", fixture::garbageBytes(300)); }, "binary data" },
        { "a users file that does not load",
          [&](fixture::Runtime& rt) {
              rt.dir().write("user32.dat", good);
              rt.writeUsersBytes("not scrambled xml");
          },
          "cannot be loaded" },
        { "definitions that do not parse",
          [&](fixture::Runtime& rt) {
              rt.dir().write("user32.dat", good);
              rt.dir().write("permissions/broken.xml", "<permissions><category>");
          },
          "unable to parse" },
        { "no folder for the users file",
          [&](fixture::Runtime& rt) {
              rt.dir().write("user32.dat", good);
              // This removes any users file written before it, so the snapshot taken afterwards
              // records "(none)".
              fs::remove_all(rt.dir() / "data");
          },
          "cannot be written" },
    };
    for (bool withStore : { false, true }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withStore ? " beside a users file" : ""));
            fixture::Runtime rt;
            rt.addDefinitions("rights.xml", definitions());
            if (withStore)
                rt.writeUsers({ { { "admin", "admin-pw" } }, {}, {} });
            c.prepare(rt);
            // A missing file reads as "(none)", so the comparison also catches a file that appears
            // or disappears.
            auto contents = [&rt](const char* name) {
                return fs::exists(rt.dir() / name) ? TempDir::read(rt.dir() / name) : std::string("(none)");
            };
            // Snapshots are taken after prepare, so they include each case's fault.
            const std::string legacyBefore = contents("user32.dat");
            const std::string usersBefore = contents("data/users.xml");

            ax::UserManager store;
            ax::UserManager::ConversionReport report;
            EXPECT_FALSE(store.convertLegacyUsers(rt.folder(), &report));
            EXPECT_NE(report.error.find(c.reason), std::string::npos) << report.error;
            EXPECT_TRUE(contents("user32.dat") == legacyBefore) << "user32.dat changed";
            EXPECT_TRUE(contents("data/users.xml") == usersBefore) << "data/users.xml changed";
        }
    }
}

// Without a legacy file the conversion fails, leaves the users file alone, and loads nothing into
// the manager.
TEST_F(LegacyConversion, NothingHappensWithoutALegacyFile)
{
    runtime.writeUsers({});
    const std::string before = TempDir::read(usersFile());
    ax::UserManager store;
    ax::UserManager::ConversionReport report;
    EXPECT_FALSE(store.convertLegacyUsers(runtime.folder(), &report));
    EXPECT_NE(report.error.find("there is no user32.dat"), std::string::npos) << report.error;
    // A folder named user32.dat counts as no legacy file.
    fs::create_directories(legacy());
    EXPECT_FALSE(store.convertLegacyUsers(runtime.folder(), &report));
    EXPECT_NE(report.error.find("there is no user32.dat"), std::string::npos) << report.error;
    EXPECT_TRUE(TempDir::read(usersFile()) == before) << "data/users.xml changed";
    EXPECT_TRUE(store.getEntities().empty());
}

// The conversion writes the file, fails to read it back, and then undoes the write: a prior users
// file is restored, otherwise none is left, and the legacy file stays.
TEST_F(LegacyConversion, UsersFileThatDoesNotReadBackIsUndoneAndTheLegacyFileKept)
{
    // U+FFFF passes the writer but is no XML character, so the written file cannot be read.
    const std::string text = fixture::legacyText({ { 1, "ann", "pw", "", "", "odd \xEF\xBF\xBF comment" } }, {});
    for (bool withStore : { false, true }) {
        SCOPED_TRACE(withStore ? "beside a users file" : "no users file before");
        fixture::Runtime rt;
        rt.addDefinitions("rights.xml", definitions());
        if (withStore)
            rt.writeUsers({ { { "admin", "admin-pw" } }, {}, {} });
        // Compared only when a users file existed before the conversion.
        const std::string usersBefore = withStore ? TempDir::read(rt.dir() / "data/users.xml") : std::string();
        const std::string legacyBytes = fixture::legacyBytes(text);
        rt.dir().write("user32.dat", legacyBytes);

        ax::UserManager store;
        ax::UserManager::ConversionReport report;
        EXPECT_FALSE(store.convertLegacyUsers(rt.folder(), &report));
        EXPECT_NE(report.error.find("does not read back"), std::string::npos) << report.error;
        EXPECT_TRUE(TempDir::read(rt.dir() / "user32.dat") == legacyBytes) << "user32.dat changed";
        if (withStore)
            EXPECT_TRUE(TempDir::read(rt.dir() / "data/users.xml") == usersBefore) << "data/users.xml not restored";
        else
            EXPECT_FALSE(fs::exists(rt.dir() / "data/users.xml"));
    }
}

} // namespace
