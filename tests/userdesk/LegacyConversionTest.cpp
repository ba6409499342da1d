// `userdesk -c` as a process of its own, without a display, in a working directory that
// holds a copy of the sample runtime folder and a "user32.dat" written by the test.

#include "LegacyUserFile.h"

#include "permissionFramework/LoginState.h"
#include "permissionFramework/UserManager.h"
#include "permissionFramework/UserStoreCrypto.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Exit status and everything the child printed, with a newline after each line read, so the checks
// search one text instead of parsing the output.
struct Outcome {
    int status;
    std::string output; // standard output and standard error
};

class ConversionProgram : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own copy of the sample runtime, so a conversion always merges into an
        // untouched store. The assertion makes sure the copy holds the users file that the later
        // checks read and compare.
        fs::copy(USERDESK_SAMPLE_RUNTIME, work.path(), fs::copy_options::recursive);
        ASSERT_TRUE(fs::exists(work / "data/users.xml"));
    }
    // The logins in the tests set the process-wide LoginState, which would otherwise carry over
    // into the next test.
    void TearDown() override { ax::LoginState::instance().logout(); }

    // The program in the work folder with no display to open a window on: a run that tried
    // to start the toolkit would fail.
    Outcome run()
    {
        // `env -u` clears both display variables and `-C` makes the work folder the working
        // directory before the program starts with `-c`.
        testsupport::ChildProcess child({ "/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-C",
                                          work.path().string(), USERDESK_PROGRAM, "-c" },
                                        true);
        Outcome r;
        std::string line;
        // Reading stops when readLine returns false, with each line waited for at most 120
        // seconds; the exit status is then taken within 30 seconds.
        while (child.readLine(line, std::chrono::seconds(120)))
            r.output += line + "\n";
        r.status = child.waitForExit(std::chrono::seconds(30));
        return r;
    }

    // The folder path with a trailing slash, the form handed to the store's init.
    std::string folder() const { return work.path().string() + "/"; }

    TempDir work;
};

// The passwords hold a quote, an equals sign, spaces, a comma and a hash. A conversion that cut a
// value at one of them shows up in the logins below, which also try "Ann's", the part before the
// first space.
const char* const kAnnPassword = "Ann's = pass 1";
const char* const kBobPassword = "bob,pw";
const char* const kDevicePassword = "Device#77";

std::string legacyInstallation()
{
    // The flag arrays start all false. Ann's own flags are `gate`, yet the test expects her to
    // lack Administration.
    fixture::LegacyFlags operators {}, keepers {}, gate {};
    // Carl's record ends in true and the test expects his login to fail as a disabled user.
    // Operators lists 21, the Keepers id, which the test reads as Operators sitting inside
    // Keepers.
    operators[2] = operators[3] = true;  // download, upload
    keepers[5] = keepers[6] = true;      // both device account rights
    keepers[4] = true;                   // delete
    gate[0] = true;                      // user administration
    return fixture::legacyText(
        { { 4, "ann", kAnnPassword, "20", "Ann Berg", "night lead", "ann_ftp", kDevicePassword, false, gate },
          { 7, "bob", kBobPassword, "21, 22" },
          { 9, "carl", "carl-pw", "20", "", "left", "", "", true } },
        { { 20, "Operators", "21", "", false, operators }, { 21, "Keepers", "", "", false, keepers },
          { 22, "Gatekeepers", "", "", false, gate } });
}

TEST_F(ConversionProgram, ConvertsTheLegacyFileIntoTheUserStoreWithoutAWindow)
{
    // The encoded legacy bytes go where the program looks for them: user32.dat in its working
    // folder.
    work.write("user32.dat", fixture::legacyBytes(legacyInstallation()));

    Outcome r = run();
    ASSERT_EQ(r.status, 0) << r.output;
    // The counts are of the legacy records only; the store also keeps the sample administrator.
    EXPECT_NE(r.output.find("3 users and 3 groups"), std::string::npos) << r.output;
    for (const char* secret : { kAnnPassword, kBobPassword, kDevicePassword })
        EXPECT_EQ(r.output.find(secret), std::string::npos) << "the output shows a password";
    // A successful conversion removes user32.dat. A damaged file is left in place.
    EXPECT_FALSE(fs::exists(work / "user32.dat"));
    std::string plain = TempDir::read(work / "data/users.xml");
    // The file is unscrambled in place so the passwords are sought in the plain text as well as in
    // the bytes.
    ax::UserStoreCrypto::unscramble(plain);
    for (const char* secret : { kAnnPassword, kBobPassword, kDevicePassword })
        EXPECT_EQ(plain.find(secret), std::string::npos) << "the users file holds a password in the clear";

    ax::UserManager store;
    store.init(folder());
    ax::LoginState& state = ax::LoginState::instance();
    // The sample administrator was already there and stays.
    EXPECT_TRUE(store.login(ax::String(USERDESK_SAMPLE_ADMIN), ax::String(USERDESK_SAMPLE_PASSWORD)));

    EXPECT_FALSE(store.login(L"ann", L"Ann's"));
    ASSERT_TRUE(store.login(L"ann", ax::String(kAnnPassword)));
    // Operators sits inside Keepers: its members hold both groups' rights. A user's own
    // legacy flags grant nothing.
    EXPECT_TRUE(state.getBool(L"Clipwarden", L"Upload"));
    EXPECT_TRUE(state.getBool(L"Clipwarden", L"Download"));
    EXPECT_TRUE(state.getBool(L"Clipwarden", L"Device User Maintenance"));
    EXPECT_FALSE(state.getBool(L"Gatewarden", L"Administration"));
    EXPECT_EQ(state.getFtpHandle(), L"ann_ftp");
    EXPECT_EQ(state.getFtpPassword(), ax::String(kDevicePassword));
    EXPECT_EQ(store.getUser(L"ann").getFullName(), L"Ann Berg");

    ASSERT_TRUE(store.login(L"bob", ax::String(kBobPassword)));
    // Bob is in Keepers and Gatekeepers. Administration comes from Gatekeepers and Delete from
    // Keepers. He has no Upload because Keepers does not inherit the rights of Operators, which
    // sits inside it.
    EXPECT_TRUE(state.getBool(L"Gatewarden", L"Administration"));
    EXPECT_TRUE(state.getBool(L"Clipwarden", L"Delete"));
    EXPECT_FALSE(state.getBool(L"Clipwarden", L"Upload"));

    EXPECT_FALSE(store.login(L"carl", L"carl-pw")); // disabled in the legacy file
    // Carl is converted and keeps his group, even though he cannot log in.
    EXPECT_TRUE(store.getGroup(L"Operators").hasMember(&store.getUser(L"carl")));
}

TEST_F(ConversionProgram, DamagedLegacyFileFailsAndChangesNoFile)
{
    const std::string text = legacyInstallation();
    const std::string whole = fixture::legacyBytes(text);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The truncated copy keeps `whole` only up to the position 9 past where "handle=Keepers"
    // starts in the text.
    const Case cases[] = {
        { "truncated", whole.substr(0, text.find("handle=Keepers") + 9), "truncated" },
        { "garbage", fixture::garbageBytes(2000), "binary data" },
    };
    // Read once before the loop, so every case, the later ones included, is compared with the
    // store as copied.
    const std::string usersBefore = TempDir::read(work / "data/users.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        work.write("user32.dat", c.bytes);
        Outcome r = run();
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("userdesk: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        // A failed run leaves the damaged input exactly as it was written.
        EXPECT_TRUE(TempDir::read(work / "user32.dat") == c.bytes) << "user32.dat changed";
        EXPECT_TRUE(TempDir::read(work / "data/users.xml") == usersBefore) << "data/users.xml changed";
    }
}

TEST_F(ConversionProgram, MissingLegacyFileFails)
{
    // No user32.dat is written in this test before the run.
    Outcome r = run();
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("there is no user32.dat"), std::string::npos) << r.output;
}

} // namespace
