// The reader of the legacy user file: what a well-formed file puts into the store, and
// that a damaged one is refused with its reason and leaves the store as it was.

#include "LegacyUserFile.h"
#include "StoreFixture.h"

#include "permissionFramework/LoginState.h"
#include "permissionFramework/OldUserFile.h"
#include "permissionFramework/UserManager.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// Lines joined as the legacy file has them, each ended by CR LF.
std::string crlf(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* l : lines)
        out += std::string(l) + "\r\n";
    return out;
}

// The rights that the legacy flags map to. There is no definition for the setup flag, so any grant
// of it is reported as missing. Max Jobs is an int that no flag touches.
std::vector<fixture::DefinedCategory> legacyDefinitions()
{
    return { { "Clipwarden",
               { { "Download", "bool", "false", "" },
                 { "Upload", "bool", "false", "" },
                 { "Delete", "bool", "false", "" },
                 { "Device User Maintenance", "bool", "false", "" },
                 { "Upgrade Firmware", "bool", "false", "" },
                 { "Max Jobs", "int", "4", "" } } },
             { "Gatewarden", { { "Administration", "bool", "false", "" } } } };
}

// Every user and group with its fields, the switches a group holds and the groups each
// belongs to, one line each in store order.
std::string describe(const ax::UserManager& store)
{
    // Entities come in the order getEntities yields them, and the expected texts depend on that
    // order.
    std::ostringstream out;
    for (const auto& e : store.getEntities()) {
        const ax::Entity& entity = *e.second;
        // The kind decides whether user fields or group rights are printed.
        bool isUser = entity.kind() == ax::Entity::UserKind;
        out << (isUser ? "user " : "group ") << entity.getName().toString() << (entity.isEnabled() ? " on" : " off");
        if (!entity.getDescription().empty())
            out << " desc='" << entity.getDescription().toString() << "'";
        if (isUser) {
            const auto& u = static_cast<const ax::User&>(entity);
            if (!u.getFullName().empty())
                out << " full='" << u.getFullName().toString() << "'";
            // Printed as "handle:password" when either part is set.
            if (!u.getFtpHandle().empty() || !u.getFtpPassword().empty())
                out << " ftp='" << u.getFtpHandle().toString() << ":" << u.getFtpPassword().toString() << "'";
        } else {
            // Each group prints its rights list, even an empty "rights=[]"; users print none.
            out << " rights=[";
            const char* sep = "";
            for (const auto& c : entity.getPermissions()->categories())
                for (const auto& p : *c.second)
                    if (auto* b = dynamic_cast<const ax::BoolPermission*>(p.second); b && b->getValue()) {
                        out << sep << c.first.toString() << "/" << p.first.toString();
                        sep = ",";
                    }
            out << "]";
        }
        std::vector<ax::Group*> parents;
        store.getParentGroups(entity, parents);
        // "in=" is left out for an entity with no parent groups.
        if (!parents.empty()) {
            out << " in=[";
            const char* sep = "";
            for (ax::Group* g : parents) {
                out << sep << g->getName().toString();
                sep = ",";
            }
            out << "]";
        }
        out << "\n";
    }
    return out.str();
}

// Turns each listener call into a string, so a test can compare the order of notifications; an
// empty list shows the store was never notified.
struct Recorder : ax::UserManagerListener {
    std::vector<std::string> events;
    // true is recorded as "modified" and false as "saved".
    void onModified(bool m) override { events.push_back(m ? "modified" : "saved"); }
    void onEntityAdded(ax::Entity* e) override { events.push_back("added " + e->getName().toString()); }
    void onEntityChanged(ax::Entity*) override { events.push_back("changed"); }
    void onEntityRemoved(const ax::String&) override { events.push_back("removed"); }
    void onEntityRenamed(const ax::String&, const ax::String&) override { events.push_back("renamed"); }
    void onMemberAdded(ax::Group* g, ax::Entity* m) override
    {
        events.push_back("member " + g->getName().toString() + ":" + m->getName().toString());
    }
    void onMemberRemoved(ax::Group*, ax::Entity*) override { events.push_back("member removed"); }
};

// The store starts from an empty users file with the legacy definitions, so the reader has rights
// to grant and no names to clash with.
class LegacyReader : public testing::Test {
protected:
    void SetUp() override
    {
        runtime.addDefinitions("rights.xml", legacyDefinitions());
        // An empty but well-formed users file, so init has something to read.
        runtime.writeUsers({});
        store.init(runtime.folder());
    }
    void TearDown() override { ax::LoginState::instance().logout(); }

    // Writes the text scrambled as "user32.dat" and reads it into the store.
    bool load(ax::OldUserFile& reader, const std::string& text)
    {
        // The text is scrambled the way the legacy file stores it.
        return loadBytes(reader, fixture::legacyBytes(text));
    }
    // Writes the bytes as given, which lets damaged or unscrambled files reach the reader.
    bool loadBytes(ax::OldUserFile& reader, const std::string& bytes)
    {
        runtime.dir().write("user32.dat", bytes);
        return reader.load(runtime.folder() + "user32.dat");
    }

    fixture::Runtime runtime;
    ax::UserManager store;
};

TEST_F(LegacyReader, WellFormedFilesGiveTheirUsersGroupsRightsAndMemberships)
{
    struct Case {
        const char* what;
        std::string text;
        std::string store;
        // Number of non-fatal remarks the reader collects while still succeeding.
        std::size_t notices;
    };
    // A value runs from the first '=' and is trimmed. Any disabled value other than "false" or
    // empty disables, including "no" and "TRUE". A key with no value clears its flag. Device
    // accounts need both 6 and 7. A repeated record number keeps the first record and adds a
    // notice. A name already held, ignoring case, is skipped with a notice, and the memberships
    // that depended on it go too. Administrators gets every switch. The undefined setup right adds
    // a notice.
    const Case cases[] = {
        { "fields, flags and a membership",
          crlf({ "[Global]", "version=3", "[Global/Groups/2]", "handle=Ops", "comment=Night shift", "9=1", "8=1",
                 "5=0", "10=1", "canLoginToGatewarden=false", "[Global/Users/1]", "handle=ann", "name=Ann Berg",
                 "comment=lead", "password=x", "ftpHandle=ann_ftp", "ftpPassword=dev pw", "parentIds=2" }),
          "user ann on desc='lead' full='Ann Berg' ftp='ann_ftp:dev pw' in=[Ops]\n"
          "group Ops on desc='Night shift' rights=[Clipwarden/Download,Clipwarden/Upgrade Firmware,Clipwarden/Upload]\n",
          0 },
        { "only the value false enables",
          crlf({ "[Global/Users/1]", "handle=u1", "disabled=true", "[Global/Users/2]", "handle=u2", "disabled=no",
                 "[Global/Users/3]", "handle=u3", "disabled=TRUE", "[Global/Users/4]", "handle=u4", "disabled=false",
                 "[Global/Users/5]", "handle=u5", "[Global/Users/6]", "handle=u6", "disabled=" }),
          "user u1 off\nuser u2 off\nuser u3 off\nuser u4 on\nuser u5 on\nuser u6 on\n", 0 },
        { "a value runs from the first = to the end of the line, blanks around it dropped",
          crlf({ "[Global/Users/1]", "handle = ann ", "comment =  x = y  ", "name==Ann" }),
          "user ann on desc='x = y' full='=Ann'\n", 0 },
        { "device accounts need both legacy rights",
          crlf({ "[Global/Groups/1]", "handle=one", "6=1", "7=0", "[Global/Groups/2]", "handle=both", "6=1", "7=1",
                 "[Global/Groups/3]", "handle=other", "7=1" }),
          "group both on rights=[Clipwarden/Device User Maintenance]\ngroup one on rights=[]\n"
          "group other on rights=[]\n",
          0 },
        { "parent ids are trimmed, empty ones dropped and each noted once",
          crlf({ "[Global/Groups/2]", "handle=G2", "[Global/Groups/3]", "handle=G3", "[Global/Users/1]", "handle=ann",
                 "parentIds=2, 3,,3" }),
          "user ann on in=[G2,G3]\ngroup G2 on rights=[]\ngroup G3 on rights=[]\n", 0 },
        { "a later parentIds line replaces an earlier one",
          crlf({ "[Global/Groups/2]", "handle=G2", "[Global/Groups/3]", "handle=G3", "[Global/Users/1]", "handle=ann",
                 "parentIds=2", "parentIds=3" }),
          "user ann on in=[G3]\ngroup G2 on rights=[]\ngroup G3 on rights=[]\n", 0 },
        { "a group inside a group",
          crlf({ "[Global/Groups/1]", "handle=inner", "parentIds=2", "[Global/Groups/2]", "handle=outer", "5=1" }),
          "group inner on rights=[] in=[outer]\ngroup outer on rights=[Clipwarden/Delete]\n", 0 },
        { "a numbered key without a value clears its flag",
          crlf({ "[Global/Groups/1]", "handle=G", "5=1", "5", "8=1", "8=", "9=1" }),
          "group G on rights=[Clipwarden/Download]\n", 0 },
        { "the first record of a number counts",
          crlf({ "[Global/Users/1]", "handle=first", "[Global/Users/1]", "handle=second", "[Global/Groups/1]",
                 "handle=group one" }),
          "user first on\ngroup group one on rights=[]\n", 1 },
        { "deeper headers stay in the record, a header at record level ends it",
          crlf({ "[Global/Users/1]", "handle=ann", "[Global/Users/1/Extra]", "comment=still ann", "[Global]",
                 "comment=not ann", "handle=ghost" }),
          "user ann on desc='still ann'\n", 0 },
        { "other headers, lines outside records and unknown keys are ignored",
          crlf({ "handle=outside", "[Global/Other/1]", "handle=other", "[Local/Users/2]", "handle=local",
                 "[global/users/3]", "handle=lower", "[Global/Users/4]", "handle=kept", "colour=blue", "password" }),
          "user kept on\n", 0 },
        { "a name held by an earlier record, ignoring case, is not added again",
          crlf({ "[Global/Groups/1]", "handle=Ops", "[Global/Users/1]", "handle=ops", "[Global/Users/2]",
                 "handle=bob", "parentIds=1" }),
          "user bob on\nuser ops on\n", 1 },
        { "the administrators' group holds every switch, as in the users file",
          crlf({ "[Global/Groups/1]", "handle=Administrators", "9=1" }),
          "group Administrators on rights=[Clipwarden/Delete,Clipwarden/Device User Maintenance,Clipwarden/Download,"
          "Clipwarden/Upgrade Firmware,Clipwarden/Upload,Gatewarden/Administration]\n",
          0 },
        { "a right that is not defined is skipped and reported",
          crlf({ "[Global/Groups/1]", "handle=setup", "canSetupPellor=true", "canLoginToGatewarden=true" }),
          "group setup on rights=[Gatewarden/Administration]\n", 1 },
    };
    // Each case gets its own runtime and store, so no case's names clash with another's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Runtime rt;
        rt.addDefinitions("rights.xml", legacyDefinitions());
        rt.writeUsers({});
        ax::UserManager fresh;
        fresh.init(rt.folder());
        rt.dir().write("user32.dat", fixture::legacyBytes(c.text));
        ax::OldUserFile reader(fresh);
        // The reader's error text is printed when a case fails.
        ASSERT_TRUE(reader.load(rt.folder() + "user32.dat")) << reader.getError();
        EXPECT_EQ(describe(fresh), c.store);
        EXPECT_EQ(reader.getNotices().size(), c.notices);
        // A successful load leaves the error empty.
        EXPECT_TRUE(reader.getError().empty());
    }
}

TEST_F(LegacyReader, PasswordsAreHeldOnlyAsHashesAndLogTheUsersIn)
{
    ax::OldUserFile reader(store);
    // The value after the first '=', trimmed, is "a=b c"; bob's value only looks like a hash, and
    // cid has no password line at all.
    ASSERT_TRUE(load(reader, crlf({ "[Global/Users/1]", "handle=ann", "password = a=b c ", "[Global/Users/2]",
                                    "handle=bob", "password=$argon2id$v=19$not-a-hash", "[Global/Users/3]",
                                    "handle=cid" })))
        << reader.getError();
    for (const char* name : { "ann", "bob", "cid" })
        EXPECT_TRUE(ax::UserStoreCrypto::isPasswordHash(store.getUser(ax::String(name)).getPassword())) << name;
    // The password is not cut at its second '='.
    EXPECT_FALSE(store.login(L"ann", L"a"));
    EXPECT_TRUE(store.login(L"ann", L"a=b c"));
    // Text that looks like a hash is still a typed password.
    EXPECT_TRUE(store.login(L"bob", L"$argon2id$v=19$not-a-hash"));
    // A missing password line gives the hash of the empty password.
    EXPECT_TRUE(store.login(L"cid", L""));
}

TEST_F(LegacyReader, RightsComeOnlyThroughGroups)
{
    ax::OldUserFile reader(store);
    // loner's flags sit on a user record and grant nothing; member gets Administration through the
    // group with id 5.
    ASSERT_TRUE(load(reader, crlf({ "[Global/Users/1]", "handle=loner", "password=pw", "canLoginToGatewarden=true",
                                    "8=1", "[Global/Users/2]", "handle=member", "password=pw", "parentIds=5",
                                    "[Global/Groups/5]", "handle=admins", "canLoginToGatewarden=true" })))
        << reader.getError();
    ASSERT_TRUE(store.login(L"loner", L"pw"));
    EXPECT_FALSE(ax::LoginState::instance().getBool(L"Gatewarden", L"Administration"));
    EXPECT_FALSE(ax::LoginState::instance().getBool(L"Clipwarden", L"Upload"));
    ASSERT_TRUE(store.login(L"member", L"pw"));
    EXPECT_TRUE(ax::LoginState::instance().getBool(L"Gatewarden", L"Administration"));
}

TEST_F(LegacyReader, StoreHearsOfEntitiesThenMembershipsAndNamesTakenStayWithTheirOwner)
{
    // Already in the store before the file is read; the file's "ann" differs only in case.
    auto* ann = new ax::User(ax::String(L"Ann"));
    ann->setDescription(ax::String(L"already here"));
    ASSERT_TRUE(store.addEntity(ann));
    Recorder recorder;
    // Attached after Ann is added, so only events caused by the reader are recorded.
    store.setListener(&recorder);
    ax::OldUserFile reader(store);
    // legacyText takes id, handle, password, parentIds, fullName and comment in that order; both
    // users list group 7.
    ASSERT_TRUE(load(reader, fixture::legacyText({ { 1, "ann", "pw", "7", "", "legacy ann" }, { 2, "bob", "pw", "7" } },
                                                 { { 7, "Ops" } })))
        << reader.getError();
    store.setListener(nullptr);

    // Entities are announced before memberships, and the skipped ann causes no event.
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "added bob", "added Ops", "member Ops:bob" }));
    EXPECT_EQ(store.getUser(L"ann").getDescription(), L"already here");
    // The clashing record's membership is not given to the Ann already in the store.
    EXPECT_FALSE(store.getGroup(L"Ops").hasMember(ann));
    ASSERT_EQ(reader.getNotices().size(), 1u);
    // The single notice names the clashing handle.
    EXPECT_NE(reader.getNotices()[0].find("'ann'"), std::string::npos) << reader.getNotices()[0];
    EXPECT_EQ(reader.usersAdded(), 1u);
    EXPECT_EQ(reader.groupsAdded(), 1u);
}

TEST_F(LegacyReader, DamagedFilesAreRefusedWithTheirReasonAndChangeNothing)
{
    // garbageBytes has no zero byte, so it is refused as binary data rather than as empty.
    const std::string garbage = fixture::garbageBytes(300);
    struct Case {
        const char* what;
        std::string bytes; // as stored
        const char* reason;
    };
    // A zero byte before any text counts as empty, while one inside a line counts as truncated. A
    // file with only bare LF gets its own reason, unlike a stray LF or CR among CR LF. A parent id
    // that is no number reads as group 0, which the file never holds.
    const Case cases[] = {
        { "empty file", "", "is empty" },
        { "a zero byte first", std::string("\0[Global/Users/1]\r\n", 19), "is empty" },
        { "not text", garbage, "binary data" },
        { "a control character in a name", fixture::legacyBytes(crlf({ "[Global/Users/1]", "handle=a\x01" })),
          "binary data" },
        { "line feeds alone", fixture::legacyBytes("[Global/Users/1]\nhandle=ann\n"), "line feed alone" },
        { "a lone carriage return",
          fixture::legacyBytes("[Global/Users/1]\r\nhandle=ann\rpassword=x\r\n"), "other than CR LF" },
        { "a line feed alone among CR LF",
          fixture::legacyBytes("[Global/Users/1]\r\nhandle=ann\npassword=x\r\n"), "other than CR LF" },
        { "cut inside the last line", fixture::legacyBytes("[Global/Users/1]\r\nhandle=ann\r\npassw"), "truncated" },
        { "cut inside a header", fixture::legacyBytes("[Global/Users/1]\r\nhandle=ann\r\n[Global/Us"), "truncated" },
        { "cut by a zero byte", fixture::legacyBytes(std::string("[Global/Users/1]\r\nhandle=an\0n\r\n", 31)),
          "truncated" },
        { "a header without its bracket",
          fixture::legacyBytes(crlf({ "[Global/Users/1", "handle=ann", "[Global/Users/2]", "handle=bob" })),
          "broken section header" },
        { "no records", fixture::legacyBytes(crlf({ "[Global]", "version=3" })), "no user or group records" },
        { "a user without a name", fixture::legacyBytes(crlf({ "[Global/Users/1]", "password=pw" })), "has no name" },
        { "a group without a name",
          fixture::legacyBytes(crlf({ "[Global/Users/1]", "handle=ann", "[Global/Groups/1]", "handle=" })),
          "has no name" },
        { "a membership of a group the file does not hold",
          fixture::legacyBytes(crlf({ "[Global/Groups/1]", "handle=G", "[Global/Users/1]", "handle=ann",
                                      "parentIds=1,4" })),
          "belongs to the group 4" },
        { "a parent id that is no number",
          fixture::legacyBytes(crlf({ "[Global/Groups/1]", "handle=G", "parentIds=abc" })), "belongs to the group 0" },
    };
    // One recorder and one store serve every case, so the checks after the loop cover all of them
    // together.
    Recorder recorder;
    store.setListener(&recorder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ax::OldUserFile reader(store);
        EXPECT_FALSE(loadBytes(reader, c.bytes));
        // Reasons are matched as parts of the error text.
        EXPECT_NE(reader.getError().find(c.reason), std::string::npos) << reader.getError();
    }
    store.setListener(nullptr);
    // A refused file adds nothing, notifies nothing and leaves the store unmodified.
    EXPECT_TRUE(store.getEntities().empty());
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(store.isModified());
}

TEST_F(LegacyReader, EveryCutInsideALineIsRefused)
{
    // Several users, nested groups and a password holding a blank and '=', so cuts fall into many
    // kinds of line.
    const std::string text = fixture::legacyText(
        { { 1, "ann", "Pass word=1", "2", "Ann Berg", "lead", "ann_ftp", "dev" }, { 3, "bob", "pw", "2,4" } },
        { { 2, "Ops", "4", "night shift" }, { 4, "All" } });
    const std::string bytes = fixture::legacyBytes(text);
    {
        // The whole file is checked in a separate store, so the fixture's store stays empty for
        // the final check.
        ax::UserManager probe;
        probe.init(runtime.folder());
        ax::OldUserFile whole(probe);
        // A cut is only meaningful if the uncut file loads.
        ASSERT_TRUE(loadBytes(whole, bytes)) << whole.getError();
    }
    // Cuts run from 1 to one byte short of the whole; the empty file is covered elsewhere.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        // Scrambling goes byte by byte, so offsets in the plain text match offsets in the bytes.
        // For example, cutting just after "[Global]\r\n" leaves a file ending on a line boundary,
        // which is skipped.
        if (cut >= 2 && text.compare(cut - 2, 2, "\r\n") == 0)
            continue; // a cut between lines leaves a shorter file that cannot be told from a whole one
        ax::OldUserFile reader(store);
        EXPECT_FALSE(loadBytes(reader, bytes.substr(0, cut))) << "cut at " << cut;
        EXPECT_FALSE(reader.getError().empty());
    }
    EXPECT_TRUE(store.getEntities().empty());
}

TEST_F(LegacyReader, FileThatCannotBeReadIsReported)
{
    ax::OldUserFile missing(store);
    // Nothing has been written at this path yet.
    EXPECT_FALSE(missing.load(runtime.folder() + "user32.dat"));
    EXPECT_NE(missing.getError().find("cannot be read"), std::string::npos) << missing.getError();

    // A folder at the file's path exists but is no regular file.
    std::filesystem::create_directories(runtime.folder() + "user32.dat");
    ax::OldUserFile folder(store);
    EXPECT_FALSE(folder.load(runtime.folder() + "user32.dat"));
    EXPECT_NE(folder.getError().find("not a regular file"), std::string::npos) << folder.getError();
}

TEST(LegacyFlags, GrantingSetsTheTableRightsAndSkipsUndefinedOnes)
{
    ax::PermissionManager set;
    for (const char* name : { "Download", "Upload", "Device User Maintenance" })
        set.addPermission(L"Clipwarden", new ax::BoolPermission(ax::String(name)));
    set.addPermission(L"Clipwarden", new ax::IntPermission(L"Delete", ax::String(), 3));
    // The flags follow the order of the legacy rights: index 3 is Upload, index 4 Delete, index 5
    // the first device right.
    ax::OldEntity::Flags flags {};
    flags[3] = flags[5] = flags[4] = true;
    std::vector<ax::String> missing;
    // The third argument asks for every switch; false here, so only the set flags count.
    ax::OldUserFile::grantPermissions(&set, flags, false, &missing);
    EXPECT_TRUE(set.getBool(L"Clipwarden", L"Upload"));
    // Download's flag is off and stays off.
    EXPECT_FALSE(set.getBool(L"Clipwarden", L"Download"));
    // The first device flag alone is not enough; the second is off.
    EXPECT_FALSE(set.getBool(L"Clipwarden", L"Device User Maintenance"));
    // Delete is an int here, so it is left at 3 and reported.
    EXPECT_EQ(set.getInt(L"Clipwarden", L"Delete"), 3);
    // Only set flags whose right is no defined bool are reported; unset ones are not.
    EXPECT_EQ(missing, (std::vector<ax::String> { L"Clipwarden/Delete" }));

    missing.clear();
    // With the third argument true, every switch is granted even though all flags are off.
    ax::OldUserFile::grantPermissions(&set, ax::OldEntity::Flags {}, true, &missing);
    EXPECT_TRUE(set.getBool(L"Clipwarden", L"Download"));
    EXPECT_TRUE(set.getBool(L"Clipwarden", L"Device User Maintenance"));
    EXPECT_EQ(missing.size(), 4u); // Administration, Setup, Delete (a number here), Upgrade Firmware
    // With no set and no missing list, the test only needs the call to return.
    ax::OldUserFile::grantPermissions(nullptr, flags, true);
}

} // namespace
