// The users file written by the store and read back by the store's reader.

#include "UserdeskFixture.h"

#include "permissionFramework/LoginState.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// The whole file as bytes. A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Turns every listener callback into one string in arrival order, so a test can compare the exact
// sequence. onModified(true) records "modified" and onModified(false) records "saved".
struct Recorder : ax::UserManagerListener {
    std::vector<std::string> events;
    void onModified(bool m) override { events.push_back(m ? "modified" : "saved"); }
    void onEntityAdded(ax::Entity* e) override { events.push_back("added " + e->getName().toString()); }
    void onEntityChanged(ax::Entity* e) override { events.push_back("changed " + e->getName().toString()); }
    void onEntityRemoved(const ax::String& n) override { events.push_back("removed " + n.toString()); }
    void onEntityRenamed(const ax::String& o, const ax::String& n) override
    {
        events.push_back("renamed " + o.toString() + ">" + n.toString());
    }
    void onMemberAdded(ax::Group* g, ax::Entity* m) override
    {
        events.push_back("member+ " + g->getName().toString() + ":" + m->getName().toString());
    }
    void onMemberRemoved(ax::Group* g, ax::Entity* m) override
    {
        events.push_back("member- " + g->getName().toString() + ":" + m->getName().toString());
    }
};

class StoreWriter : public testing::Test {
protected:
    void SetUp() override { udfixture::prepare(runtime, store); }
    // The login checks set the process-wide LoginState; logging out keeps it from reaching the
    // next test.
    void TearDown() override { ax::LoginState::instance().logout(); }

    fixture::Runtime runtime;
    ax::UserManager store;
};

TEST_F(StoreWriter, SavedStoreReadsBackEqualAndLogsInOnlyWithItsPasswords)
{
    ax::User* ann = udfixture::addUser(store, "ann", "Secret#Ann1");
    // A non-ASCII full name and a description full of XML special characters test that the writer
    // escapes them and the reader restores them.
    ann->setFullName(ax::String(L"Ann \u00c5berg"));
    ann->setDescription(ax::String(L"Night shift <lead> & \"more\""));
    ann->setFtpHandle(ax::String("ann_ftp"));
    ann->setFtpPassword(ax::String("DevicePass77"));
    ax::User* bob = udfixture::addUser(store, "bob", "Bob-password");
    bob->setEnabled(false);
    // Cid has an empty password, checked later as the only password that logs him in.
    ax::User* cid = udfixture::addUser(store, "Cid", "");
    ax::Group* ops = udfixture::addGroup(store, "Operators");
    ax::Group* leads = udfixture::addGroup(store, "leads");
    ax::Group* empty = udfixture::addGroup(store, "Empty");
    empty->setEnabled(false);
    ops->getPermissions()->getPermission(ax::String("Clipwarden"), ax::String("Upload")).valueText();
    // getPermission gives the base type, so the value is set through a cast to the concrete
    // permission kind.
    static_cast<ax::BoolPermission&>(ops->getPermissions()->getPermission(ax::String("Clipwarden"), ax::String("Upload")))
        .setValue(true);
    static_cast<ax::IntPermission&>(leads->getPermissions()->getPermission(ax::String("Clipwarden"), ax::String("Max Jobs")))
        .setValue(-1);
    static_cast<ax::BoolPermission&>(leads->getPermissions()->getPermission(ax::String("Gatewarden"), ax::String("Administration")))
        .setValue(true);
    store.setGroups(ann, { ops, leads });
    store.setGroups(bob, { ops });
    // Setting the groups of a group makes leads a member of Operators.
    store.setGroups(leads, { ops }); // a group inside a group
    udfixture::setPolicyValue(store, "User Accounts", "Password Restrictions", "Minimum Password Length", 12);
    udfixture::setPolicyValue(store, "User Accounts", "Password Restrictions", "DoD Requirements", 1);
    (void)cid;

    // Saving clears the modified flag that all the edits above set.
    ASSERT_TRUE(store.isModified());
    ASSERT_TRUE(store.saveUsers(runtime.folder()));
    EXPECT_FALSE(store.isModified());

    ax::UserManager back;
    back.init(runtime.folder());
    EXPECT_EQ(udfixture::snapshot(back), udfixture::snapshot(store));
    EXPECT_TRUE(back.getUser(ax::String("ann")).equals(ax::User(back.getUser(ax::String("ann")))));
    EXPECT_TRUE(back.getGroup(ax::String("Operators")).equals(*ops));
    EXPECT_TRUE(back.getGroup(ax::String("leads")).equals(*leads));
    EXPECT_TRUE(back.getPolicies().getPolicy(ax::String("User Accounts"))->equals(
        *store.getPolicies().getPolicy(ax::String("User Accounts"))));
    // The device password comes back readable from the store, though the checks below find it
    // nowhere in the file, scrambled or not.
    EXPECT_EQ(back.getUser(ax::String("ann")).getFtpPassword(), ax::String("DevicePass77"));

    struct Case {
        const char* name;
        const char* password;
        bool accepted;
    };
    // Names match regardless of letter case, but passwords must match exactly. A disabled user is
    // refused even with the right password. An empty password works only for the user whose
    // password is empty, and an unknown name is refused.
    const Case cases[] = {
        { "ann", "Secret#Ann1", true }, { "ANN", "Secret#Ann1", true }, { "ann", "secret#ann1", false },
        { "ann", "Secret#Ann", false }, { "ann", "", false },          { "bob", "Bob-password", false }, // disabled
        { "Cid", "", true },            { "Cid", "x", false },         { "nobody", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        EXPECT_EQ(back.login(ax::String(c.name), ax::String(c.password)), c.accepted);
    }

    // Nothing secret is readable in the file, scrambled or not.
    std::string bytes = readFile(runtime.folder() + "data/users.xml");
    std::string plain = bytes;
    ax::UserStoreCrypto::unscramble(plain);
    // Finding the root element proves the unscrambling produced the XML, so the absence checks
    // that follow mean something.
    ASSERT_NE(plain.find("<entities>"), std::string::npos);
    for (const char* secret : { "Secret#Ann1", "Bob-password", "DevicePass77" }) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(bytes.find(secret), std::string::npos);
        EXPECT_EQ(plain.find(secret), std::string::npos);
    }
    struct stat st;
    ASSERT_EQ(stat((runtime.folder() + "data/users.xml").c_str(), &st), 0);
    // The users file is readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StoreWriter, LayoutKeepsEmptyElementsGroupMembersPairsAndPolicyOrder)
{
    // A group with no members, to show how an empty membership is written.
    ax::Group* solo = udfixture::addGroup(store, "Solo");
    (void)solo;
    ASSERT_TRUE(store.saveUsers(runtime.folder()));
    std::string plain = readFile(runtime.folder() + "data/users.xml");
    ax::UserStoreCrypto::unscramble(plain);
    // rfind from position 0 tests only whether the text starts with the XML declaration.
    EXPECT_EQ(plain.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(plain.find("<groupMembers><parentName>Solo</parentName><member/></groupMembers>"),
              std::string::npos)
        << plain;
    EXPECT_NE(plain.find("<description></description>"), std::string::npos);
    // Policy topics in ordinal order, each closed before the next.
    std::size_t sessions = plain.find("<topic><name>Sessions</name>");
    std::size_t accounts = plain.find("<topic><name>User Accounts</name>");
    ASSERT_NE(sessions, std::string::npos);
    ASSERT_NE(accounts, std::string::npos);
    EXPECT_LT(sessions, accounts);
    EXPECT_NE(plain.find("</permissions></topic><topic>"), std::string::npos);
    // An integer permission left at its default of 4 is still written with its value.
    EXPECT_NE(plain.find("<name>Max Jobs</name><value>4</value>"), std::string::npos);
}

TEST_F(StoreWriter, FailedWriteReturnsFalseKeepsModifiedFlagAndOldFile)
{
    udfixture::addUser(store, "ann", "pw");
    ASSERT_TRUE(store.saveUsers(runtime.folder()));
    std::string before = readFile(runtime.folder() + "data/users.xml");
    udfixture::addUser(store, "bob", "pw");
    ASSERT_TRUE(store.isModified());
    // A folder that does not exist cannot take the temporary file.
    EXPECT_FALSE(store.saveUsers(runtime.folder() + "missing/"));
    EXPECT_TRUE(store.isModified());
    // A users file that is a folder is not replaced either.
    std::filesystem::create_directories(runtime.folder() + "other/data/users.xml");
    EXPECT_FALSE(store.saveUsers(runtime.folder() + "other/"));
    EXPECT_TRUE(store.isModified());
    // After both failures, the users file written by the first save is byte for byte the same.
    EXPECT_EQ(readFile(runtime.folder() + "data/users.xml"), before);
}

TEST_F(StoreWriter, SaveOfUnchangedStoreRewritesWithoutNotification)
{
    udfixture::addUser(store, "ann", "pw");
    ASSERT_TRUE(store.saveUsers(runtime.folder()));
    Recorder r;
    store.setListener(&r);
    // With the file gone and nothing changed, a save still writes the file. The flag was already
    // clear, so no event is sent.
    std::filesystem::remove(runtime.folder() + "data/users.xml");
    EXPECT_TRUE(store.saveUsers(runtime.folder()));
    EXPECT_TRUE(std::filesystem::exists(runtime.folder() + "data/users.xml"));
    EXPECT_TRUE(r.events.empty());
    store.setListener(nullptr);
}

TEST_F(StoreWriter, EditingOperationsNotifyAndGuardNames)
{
    ax::User* ann = udfixture::addUser(store, "ann", "pw");
    ax::User* bob = udfixture::addUser(store, "bob", "pw");
    ax::Group* ops = udfixture::addGroup(store, "ops");
    ax::Group* crew = udfixture::addGroup(store, "crew");
    store.setGroups(ann, { ops });
    ASSERT_TRUE(store.saveUsers(runtime.folder()));
    Recorder r;
    store.setListener(&r);

    // Names are unique across users and groups without regard to case.
    auto* clash = new ax::User(ax::String("OPS"));
    // OPS clashes with the group "ops", so names share one namespace without regard to case. A
    // refused entity is still the caller's to delete.
    EXPECT_FALSE(store.addEntity(clash));
    delete clash;
    EXPECT_EQ(store.findEntity(ax::String("ANN")), ann);

    // Same groups again: nothing is sent.
    store.setGroups(ann, { ops });
    EXPECT_TRUE(r.events.empty());
    store.setGroups(ann, { crew });
    // A membership change is a change of the store: the title shows it and a close asks.
    EXPECT_EQ(r.events, (std::vector<std::string> { "member- ops:ann", "modified", "member+ crew:ann" }));
    r.events.clear();

    // A replacement that takes another entity's name is refused and changes nothing.
    auto* edited = new ax::User(*ann);
    edited->setListener(nullptr); // an edited copy tells the store nothing until swapped in
    edited->setName(ax::String("BOB"));
    EXPECT_FALSE(store.replaceEntity(ann, edited));
    EXPECT_EQ(store.findEntity(ax::String("ann")), ann);
    EXPECT_EQ(store.findEntity(ax::String("bob")), bob);
    EXPECT_TRUE(r.events.empty());
    // A change of letter case alone is a rename, and the groups follow the new object.
    edited->setName(ax::String("Ann"));
    edited->setEnabled(false);
    // The copy takes the place of ann in crew before the rename and change events. The old object
    // is left to the caller, who deletes it.
    EXPECT_TRUE(store.replaceEntity(ann, edited));
    EXPECT_EQ(store.findEntity(ax::String("ann")), edited);
    EXPECT_TRUE(crew->hasMember(edited));
    EXPECT_FALSE(crew->hasMember(ann));
    EXPECT_EQ(r.events, (std::vector<std::string> { "member+ crew:Ann", "renamed ann>Ann", "changed Ann" }));
    delete ann;
    r.events.clear();

    // Release of a name the store does not hold changes nothing.
    EXPECT_EQ(store.releaseEntity(ax::String("nobody")), nullptr);
    EXPECT_TRUE(r.events.empty());
    // Release removes the entity from its groups and hands it to the caller, who deletes it. No
    // "modified" follows, since the store is already marked.
    ax::Entity* released = store.releaseEntity(ax::String("ann"));
    EXPECT_EQ(released, edited);
    EXPECT_FALSE(crew->hasMember(edited));
    EXPECT_EQ(r.events, (std::vector<std::string> { "member- crew:Ann", "removed Ann" }));
    delete released;

    store.removeEntity(bob);
    EXPECT_EQ(store.findEntity(ax::String("bob")), nullptr);
    std::vector<ax::String> users, groups;
    store.getUserNames(users);
    store.getGroupNames(groups);
    EXPECT_TRUE(users.empty());
    // Only the two groups remain, returned as crew then ops.
    EXPECT_EQ(groups, (std::vector<ax::String> { ax::String("crew"), ax::String("ops") }));
    // The Recorder dies at the end of the test while the fixture's store lives on, so the listener
    // is detached first.
    store.setListener(nullptr);
}

} // namespace
