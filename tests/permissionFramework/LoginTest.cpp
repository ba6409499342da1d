/*
 * Exercises login against a users store that the fixture writes: which names and passwords are
 * accepted, how a stored plain password becomes a hash, how rights reach the logged-in user
 * through enabled groups, and how a refusal is shown. Each test writes a scrambled users file into
 * its runtime folder through load(), logs in on a UserManager and reads rights back through the
 * LoginState singleton. SetUp logs out, clears the refusal record and installs recordRefusal as
 * the presenter. TearDown puts the earlier presenter back and logs out again, because LoginState
 * lives on from one test to the next.
 */
#include "StoreFixture.h"

#include "permissionFramework/LoginState.h"
#include "permissionFramework/UserManager.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using fixture::Runtime;
using fixture::UsersFile;

// What the presenter was last called with; count lets a test tell "never shown" apart from "shown
// with empty text".
struct Refusal {
    int count = 0;
    ax::String text, title;
};
// A global because the presenter is a plain function with no context argument; SetUp resets it for
// each test.
Refusal g_refusal;

// Stands in for the refusal dialog with the presenter's signature; the parent window is ignored.
void recordRefusal(wxWindow*, const ax::String& text, const ax::String& title)
{
    ++g_refusal.count;
    g_refusal.text = text;
    g_refusal.title = title;
}

class Login : public testing::Test {
protected:
    void SetUp() override
    {
        // The singleton may still hold a user from an earlier test, whose rights would otherwise
        // show before this test logs anyone in.
        ax::LoginState::instance().logout();
        g_refusal = Refusal();
        // The returned presenter is kept so that TearDown can restore it.
        m_previous = ax::setPermissionDeniedPresenter(recordRefusal);
        // Written before any store reads the folder, so Upload, Download, Delete and Max Jobs
        // exist as defined rights.
        rt.addDefinitions("main.xml", fixture::standardDefinitions());
    }
    void TearDown() override
    {
        ax::setPermissionDeniedPresenter(m_previous);
        ax::LoginState::instance().logout();
    }

    // The file must be on disk before init, because init reads the folder.
    void load(const UsersFile& f)
    {
        rt.writeUsers(f);
        store.init(rt.folder());
    }

    // Reads a Clipwarden switch of whoever is logged in; with nobody logged in it reads false, as
    // the rights test expects before its login.
    bool may(const wchar_t* right) { return ax::LoginState::instance().getBool(L"Clipwarden", right); }

    Runtime rt;
    ax::UserManager store;
    ax::PermissionDeniedPresenter m_previous = nullptr;
};

// alice is in Uploaders, and Uploaders is in Staff; admin belongs to no group.
UsersFile nestedStore()
{
    UsersFile f;
    // The third field of a user is its enabled value, so carol is disabled.
    f.users = { { "alice", "Secret" }, { "admin", "admin" }, { "carol", "pw", "false" } };
    f.groups = { { "Uploaders", "true", "", { { "Clipwarden", { { "Upload", "true" } } } }, { "alice" } },
                 // Staff grants Download to everyone in Uploaders, through the nesting.
                 { "Staff", "true", "", { { "Clipwarden", { { "Download", "true" } } } }, { "Uploaders" } } };
    return f;
}

TEST_F(Login, NameIgnoresCaseButPasswordDoesNot)
{
    load(nestedStore());
    struct Case {
        const wchar_t *name, *password;
        bool ok;
    };
    // Names match without regard to case and passwords with it; an empty or wrong password, an
    // unknown name, the disabled carol and a group's name all fail.
    const Case cases[] = {
        { L"alice", L"Secret", true },   { L"ALICE", L"Secret", true }, { L"alice", L"secret", false },
        { L"alice", L"", false },        { L"nobody", L"Secret", false }, { L"carol", L"pw", false },
        { L"Uploaders", L"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ax::String(c.name).toString() << '/' << ax::String(c.password).toString());
        // Each case starts from the file as written, because a successful login replaces the held
        // password with its hash.
        ax::UserManager fresh;
        fresh.init(rt.folder());
        EXPECT_EQ(fresh.login(c.name, c.password), c.ok);
    }
}

TEST_F(Login, FailedLoginKeepsThePreviousUser)
{
    load(nestedStore());
    ASSERT_TRUE(store.login(L"alice", L"Secret"));
    // Neither a disabled user nor a wrong password may replace the user who is already logged in.
    EXPECT_FALSE(store.login(L"carol", L"pw"));
    EXPECT_FALSE(store.login(L"admin", L"wrong"));
    ASSERT_NE(ax::LoginState::instance().getUser(), nullptr);
    EXPECT_EQ(ax::LoginState::instance().getUser()->getName(), L"alice");
}

TEST_F(Login, PlainPasswordIsAcceptedAndReplacedByItsHash)
{
    load(nestedStore());
    // Loading alone does not mark the store modified.
    ASSERT_FALSE(store.isModified());
    ASSERT_TRUE(store.login(L"alice", L"Secret"));
    const ax::String& held = store.getUser(L"alice").getPassword();
    EXPECT_TRUE(ax::UserStoreCrypto::isPasswordHash(held));
    EXPECT_EQ(held.find(L"Secret"), ax::String::npos);
    // The replaced password counts as a change, so the store needs saving.
    EXPECT_TRUE(store.isModified());
    // From now on the hash is what is checked.
    EXPECT_TRUE(store.login(L"alice", L"Secret"));
    EXPECT_FALSE(store.login(L"alice", L"secret"));
}

TEST_F(Login, StoredHashIsVerified)
{
    UsersFile f = nestedStore();
    f.users[0].password = ax::UserStoreCrypto::hashPassword(L"Secret").toString();
    load(f);
    // The hash string itself does not work as a password.
    EXPECT_FALSE(store.login(L"alice", ax::String(f.users[0].password.c_str())));
    EXPECT_TRUE(store.login(L"alice", L"Secret"));
    // A password that is already a hash is left alone, so nothing changes.
    EXPECT_FALSE(store.isModified());
}

TEST_F(Login, RightsComeThroughEnabledGroupsAtAnyDepth)
{
    load(nestedStore());
    EXPECT_FALSE(may(L"Upload"));
    ASSERT_TRUE(store.login(L"alice", L"Secret"));
    EXPECT_TRUE(may(L"Upload"));
    EXPECT_TRUE(may(L"Download"));
    EXPECT_FALSE(may(L"Delete"));
    EXPECT_FALSE(may(L"Not Defined"));
    // An int right that no group sets reads -1, not the definition's default of 4.
    EXPECT_EQ(ax::LoginState::instance().getInt(L"Clipwarden", L"Max Jobs"), -1);

    // A disabled outer group no longer grants; the inner one still does.
    store.getGroup(L"Staff").setEnabled(false);
    // Rights follow the group's state at once, without a new login.
    EXPECT_FALSE(may(L"Download"));
    EXPECT_TRUE(may(L"Upload"));
    store.getGroup(L"Staff").setEnabled(true);
    // A disabled inner group cuts the user off from the groups above it too.
    store.getGroup(L"Uploaders").setEnabled(false);
    // alice reaches Staff only through Uploaders, so disabling Uploaders also takes Staff's
    // Download away.
    EXPECT_FALSE(may(L"Upload"));
    EXPECT_FALSE(may(L"Download"));
}

TEST_F(Login, NoUserNameGrantsRights)
{
    load(nestedStore());
    ASSERT_TRUE(store.login(L"admin", L"admin"));
    // A user called admin who is in no group gets nothing from the name alone.
    EXPECT_FALSE(may(L"Upload"));
    EXPECT_FALSE(may(L"Not Defined"));
}

TEST_F(Login, AdministratorsMembersPassEveryDefinedSwitch)
{
    UsersFile f = nestedStore();
    // The group holds no rights of its own, yet membership grants every defined switch; the
    // undefined one stays false.
    f.groups.push_back({ "Administrators", "true", "", {}, { "admin" } });
    load(f);
    ASSERT_TRUE(store.login(L"admin", L"admin"));
    EXPECT_TRUE(may(L"Delete"));
    EXPECT_TRUE(may(L"Upload"));
    EXPECT_FALSE(may(L"Not Defined"));
}

TEST_F(Login, GroupsThatContainEachOtherEndTheSearch)
{
    UsersFile f;
    f.users = { { "dave", "pw" } };
    // A and B contain each other, so the search for dave's groups must end despite the loop; C
    // contains B and so reaches dave through A and B.
    f.groups = { { "A", "true", "", {}, { "dave", "B" } },
                 { "B", "true", "", {}, { "A" } },
                 { "C", "true", "", { { "Clipwarden", { { "Delete", "true" } } } }, { "B" } } };
    load(f);
    ASSERT_TRUE(store.login(L"dave", L"pw"));
    EXPECT_FALSE(may(L"Upload"));
    EXPECT_TRUE(may(L"Delete"));
}

TEST_F(Login, CheckPermissionShowsTheRefusalOnlyWhenAsked)
{
    load(nestedStore());
    ASSERT_TRUE(store.login(L"alice", L"Secret"));
    // The third argument asks for a refusal to be shown; granted rights never show one.
    EXPECT_TRUE(ax::checkPermission(nullptr, ax::rights::Upload, true));
    EXPECT_EQ(g_refusal.count, 0);

    // Denied but not asked to show, so the presenter is not called.
    EXPECT_FALSE(ax::checkPermission(nullptr, ax::rights::Delete, false));
    EXPECT_EQ(g_refusal.count, 0);
    store.getGroup(L"Uploaders").setEnabled(false);
    EXPECT_FALSE(ax::checkPermission(nullptr, ax::rights::Upload, true));
    EXPECT_EQ(g_refusal.count, 1);
    EXPECT_EQ(g_refusal.text, L"You do not have permission for this feature.");
    EXPECT_EQ(g_refusal.title, L"Permission Denied");
}

TEST_F(Login, DefaultRefusalWithoutAnApplicationOnlyLogs)
{
    load(nestedStore());
    // Passing null brings back the default presenter and hands back the one installed by SetUp.
    EXPECT_EQ(ax::setPermissionDeniedPresenter(nullptr), recordRefusal);
    // No wx application runs here: the refusal must neither block nor crash.
    EXPECT_FALSE(ax::checkPermission(nullptr, ax::rights::Upload, true));
    // Nobody is logged in, so Upload is denied, and the recorder is no longer installed.
    EXPECT_EQ(g_refusal.count, 0);
}

TEST_F(Login, ReloadingTheStoreLogsOut)
{
    load(nestedStore());
    ASSERT_TRUE(store.login(L"alice", L"Secret"));
    // Reading the store again logs the current user out.
    store.init(rt.folder());
    EXPECT_EQ(ax::LoginState::instance().getUser(), nullptr);
    EXPECT_FALSE(may(L"Upload"));
    // With nobody logged in, the device password is not there to read and the call throws.
    EXPECT_THROW(ax::LoginState::instance().getFtpPassword(), ax::usermanager_error);
}

TEST_F(Login, DeviceAccountIsOpenedWithTheInstallationKey)
{
    // The key file's path for this folder; alice's device password is sealed with it before the
    // store is loaded.
    const std::string key = ax::UserStoreCrypto::keyFileOf(rt.folder());
    UsersFile f = nestedStore();
    f.users[0].ftpHandle = "op1";
    f.users[0].ftpPassword = ax::UserStoreCrypto::seal(L"dev\u00e9ice", key).toString();
    f.users[1].ftpPassword = "plain-older-form";
    load(f);

    struct stat st;
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    // Once the store is loaded, the key file allows only its owner to read and write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(store.login(L"alice", L"Secret"));
    EXPECT_EQ(ax::LoginState::instance().getFtpHandle(), L"op1");
    EXPECT_EQ(ax::LoginState::instance().getFtpPassword(), L"dev\u00e9ice");
    // A device password that was never sealed is returned as it stands.
    EXPECT_EQ(store.getUser(L"admin").getFtpPassword(), L"plain-older-form");

    // Without the key the sealed text is kept as it is, so that nothing is lost.
    std::filesystem::remove(key);
    ax::UserManager keyless;
    keyless.init(rt.folder());
    // A store loaded without the key still holds alice's sealed text, unchanged.
    EXPECT_EQ(keyless.getUser(L"alice").getFtpPassword(), ax::String(f.users[0].ftpPassword.c_str()));
}

} // namespace
