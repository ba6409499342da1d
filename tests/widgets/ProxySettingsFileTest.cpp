/*
 * Checks saving and loading of proxy settings in a wxFileConfig-style file, where the password is
 * sealed under a separate key file. Each test gets a fresh TempDir, with users.key as the key path
 * and proxy.cfg as the settings path. SetUp routes wx log output to stderr and TearDown puts the
 * previous target back. The tests cover a full round trip and the 0600 file modes, and show that a
 * load changes only the fields whose entries are present. They also cover older scrambled
 * passwords, a wrong key, bad ports, other groups in the file, a symlink in place of the file,
 * failed saves, an open in-memory configuration and the process-wide key file.
 */
#include "support/TempDir.h"
#include "widgets/ProxySettingsFile.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <sys/stat.h>

namespace {

using testsupport::TempDir;

// Every field is set away from a plain default, so a field that is dropped or mangled on the way
// shows up as a mismatch in expectSame.
ax::ProxySettings sample()
{
    ax::ProxySettings s;
    // Characters a settings file or a shell would take for something else.
    s.exceptions = L"intranet.example.com, 192.168.10.5,  $HOME ;#x";
    // The leading and trailing blanks, =, $, %, backslash, quotes, ; and # and the non-ASCII
    // characters would each expose any trimming, escaping or expansion in the writer or reader.
    s.password = L" p\u00e4ss=w$rd%PATH%\\\"';#\u65e5 ";
    s.host = L"proxy.z\u00fcrich.example";
    s.userName = L"DOMAIN\\graphics op";
    s.port = 3128;
    s.useAuthentication = true;
    s.useProxy = true;
    return s;
}

// Compares every stored field but leaves out loaded, which the tests check on its own.
void expectSame(const ax::ProxySettings& a, const ax::ProxySettings& b)
{
    EXPECT_EQ(a.exceptions, b.exceptions);
    EXPECT_EQ(a.password, b.password);
    EXPECT_EQ(a.host, b.host);
    EXPECT_EQ(a.userName, b.userName);
    EXPECT_EQ(a.port, b.port);
    EXPECT_EQ(a.useAuthentication, b.useAuthentication);
    EXPECT_EQ(a.useProxy, b.useProxy);
}

unsigned modeOf(const std::filesystem::path& p)
{
    struct stat st;
    // Returns only the permission bits, and 0 when stat fails, so a missing file can never pass as
    // 0600.
    return stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class ProxySettingsFile : public testing::Test {
protected:
    // SetActiveTarget returns the target it replaces, and that target is kept for TearDown.
    void SetUp() override { previousLog = wxLog::SetActiveTarget(new wxLogStderr); }
    // Putting the old target back returns the stderr target installed in SetUp, which is then
    // deleted.
    void TearDown() override { delete wxLog::SetActiveTarget(previousLog); }

    // dir must be declared before key and file, because members are initialised in declaration
    // order and both paths are built from it.
    TempDir dir;
    std::string key = (dir / "users.key").string();
    wxString file = wxString((dir / "proxy.cfg").string());
    wxLog* previousLog = nullptr;
};

TEST_F(ProxySettingsFile, EveryFieldRoundTripsAndThePasswordIsStoredSealed)
{
    const ax::ProxySettings saved = sample();
    ASSERT_TRUE(wx::saveProxySettings(file, saved, key));

    ax::ProxySettings loaded;
    ASSERT_TRUE(wx::loadProxySettings(file, loaded, key));
    expectSame(loaded, saved);
    // A successful load marks the record as loaded.
    EXPECT_TRUE(loaded.loaded);

    const std::string text = TempDir::read(dir / "proxy.cfg");
    EXPECT_NE(text.find("[proxy]"), std::string::npos) << text;
    // The sealed password is written with the $sbox$ prefix.
    EXPECT_NE(text.find("Password=$sbox$"), std::string::npos) << text;
    // "w$rd" is a piece of the sample password, so finding it anywhere would mean the password
    // went out unsealed.
    EXPECT_EQ(text.find("w$rd"), std::string::npos) << "the password is never written in the clear";
    EXPECT_EQ(modeOf(dir / "proxy.cfg"), 0600u);
    EXPECT_EQ(modeOf(dir / "users.key"), 0600u);

    // The flags and the port both ways.
    ax::ProxySettings off;
    off.host = L"h";
    off.port = 0;
    ASSERT_TRUE(wx::saveProxySettings(file, off, key));
    // The record starts from the full sample, so the false flags and port 0 must really be written
    // and read back, not merely left out.
    ax::ProxySettings back = sample();
    ASSERT_TRUE(wx::loadProxySettings(file, back, key));
    expectSame(back, off);
}

TEST_F(ProxySettingsFile, AMissingFileLeavesTheRecordUntouched)
{
    ax::ProxySettings s = sample();
    // A missing file makes the load return false, and the record keeps every field and stays
    // unloaded.
    EXPECT_FALSE(wx::loadProxySettings(wxString((dir / "none.cfg").string()), s, key));
    expectSame(s, sample());
    EXPECT_FALSE(s.loaded);
}

TEST_F(ProxySettingsFile, OnlyTheEntriesPresentChangeTheRecord)
{
    dir.write("proxy.cfg", "[proxy]\nHost=cache.example\n");
    ax::ProxySettings s;
    s.useProxy = true;
    s.exceptions = L"kept";
    ASSERT_TRUE(wx::loadProxySettings(file, s, key));
    EXPECT_EQ(s.host, L"cache.example");
    // With no Port entry in the file, the port reads 80.
    EXPECT_EQ(s.port, 80);
    EXPECT_TRUE(s.useProxy);
    EXPECT_FALSE(s.useAuthentication);
    EXPECT_EQ(s.exceptions, L"kept");
    EXPECT_TRUE(s.loaded);

    dir.write("proxy.cfg", "[proxy]\nUseProxy=0\nPassword=\n");
    s.password = L"old";
    ASSERT_TRUE(wx::loadProxySettings(file, s, key));
    EXPECT_FALSE(s.useProxy);
    EXPECT_EQ(s.exceptions, L"kept");
    // An empty Password entry does count as present: it clears the old password.
    EXPECT_EQ(s.password, L"") << "an empty stored password is an empty password";
}

TEST_F(ProxySettingsFile, OlderFilesWithTheScrambledPasswordStillLoad)
{
    // Every character from "!" to "~" mirrored within that range: "secret 1" is stored as
    // ",:<-:+ n" (the blank stays).
    dir.write("proxy.cfg", "[proxy]\nPassword=,:<-:+ n\n");
    ax::ProxySettings s;
    ASSERT_TRUE(wx::loadProxySettings(file, s, key));
    EXPECT_EQ(s.password, L"secret 1");
    // The next save seals it.
    ASSERT_TRUE(wx::saveProxySettings(file, s, key));
    // Saving rewrites the password sealed, so the scrambled form is gone from the file.
    EXPECT_EQ(TempDir::read(dir / "proxy.cfg").find(",:<-:+ n"), std::string::npos);
}

TEST_F(ProxySettingsFile, ASealedPasswordUnderAnotherKeyIsDroppedAndTheRestLoads)
{
    ASSERT_TRUE(wx::saveProxySettings(file, sample(), key));
    ax::ProxySettings s;
    s.password = L"stale";
    // The sealed password cannot be opened with a different key path, yet the load still returns
    // true and the other entries arrive.
    ASSERT_TRUE(wx::loadProxySettings(file, s, (dir / "other.key").string()));
    EXPECT_EQ(s.password, L"");
    EXPECT_EQ(s.host, sample().host);
    EXPECT_TRUE(s.useProxy);
}

TEST_F(ProxySettingsFile, BadPortsAreRefused)
{
    // A number above 65535, a negative number and text that is not a number are each refused. The
    // load still succeeds and the earlier 8080 stays.
    for (const char* port : {"70000", "-1", "many"}) {
        SCOPED_TRACE(port);
        dir.write("proxy.cfg", std::string("[proxy]\nPort=") + port + "\n");
        ax::ProxySettings s;
        s.port = 8080;
        ASSERT_TRUE(wx::loadProxySettings(file, s, key));
        EXPECT_EQ(s.port, 8080);
    }
}

TEST_F(ProxySettingsFile, SavingKeepsTheOtherGroupsAndNarrowsAnOpenFile)
{
    auto path = dir.write("proxy.cfg", "[session]\nLayout=three panes\n[proxy]\nHost=old\nExtra=kept\n");
    // The file is first opened up to 0644 so the test can see the save narrow it.
    chmod(path.c_str(), 0644);
    ASSERT_TRUE(wx::saveProxySettings(file, sample(), key));
    EXPECT_EQ(modeOf(path), 0600u);
    const std::string text = TempDir::read(path);
    EXPECT_NE(text.find("Layout=three panes"), std::string::npos) << text;
    EXPECT_NE(text.find("Extra=kept"), std::string::npos) << text;
    // Only the proxy group's own keys are replaced; unknown keys in it and other groups stay.
    EXPECT_EQ(text.find("Host=old"), std::string::npos) << text;
}

TEST_F(ProxySettingsFile, ALinkInTheSettingsPlaceBecomesAPrivateFile)
{
    auto real = dir.write("shared.cfg", "[proxy]\nHost=old\n");
    chmod(real.c_str(), 0644);
    // proxy.cfg is made a link to shared.cfg, a file others can read.
    std::filesystem::create_symlink(real, dir / "proxy.cfg");
    ASSERT_TRUE(wx::saveProxySettings(file, sample(), key));
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "proxy.cfg"));
    EXPECT_EQ(modeOf(dir / "proxy.cfg"), 0600u);
    // The save writes a new private file in the link's place and never touches the link's target.
    EXPECT_EQ(TempDir::read(real), "[proxy]\nHost=old\n");
}

TEST_F(ProxySettingsFile, AFailedSaveLeavesTheOldFile)
{
    auto path = dir.write("proxy.cfg", "[proxy]\nHost=old\n");
    // No key can be made where its folder does not exist: nothing is written.
    EXPECT_FALSE(wx::saveProxySettings(file, sample(), (dir / "missing" / "users.key").string()));
    EXPECT_EQ(TempDir::read(path), "[proxy]\nHost=old\n");
    // Without a password there is nothing to seal and the save goes through.
    ax::ProxySettings noPassword = sample();
    noPassword.password.clear();
    EXPECT_TRUE(wx::saveProxySettings(file, noPassword, (dir / "missing" / "users.key").string()));
    // A folder in place of the file cannot be replaced.
    std::filesystem::create_directory(dir / "folder.cfg");
    EXPECT_FALSE(wx::saveProxySettings(wxString((dir / "folder.cfg").string()), sample(), key));
}

TEST_F(ProxySettingsFile, AnOpenConfigurationIsReadLiterallyAndKeepsItsPathAndExpansion)
{
    // An empty memory stream gives an empty configuration with no file behind it.
    wxMemoryInputStream empty("", 0);
    wxFileConfig session(empty);
    // Expansion is turned on and the current path set away from /proxy, so the test can check that
    // both are restored after writing and reading.
    session.SetExpandEnvVars(true);
    session.SetPath(wxS("/windows"));
    ASSERT_TRUE(wx::writeProxySettings(session, sample(), key));
    EXPECT_EQ(session.GetPath(), wxS("/windows"));
    // The settings go into the absolute /proxy group whatever the current path is.
    EXPECT_TRUE(session.HasGroup(wxS("/proxy")));

    ax::ProxySettings s;
    wx::readProxySettings(session, s, key);
    // With expansion on, the sample's $HOME and %PATH% would have changed had they been read
    // expanded. Matching fields show they are read literally.
    expectSame(s, sample());
    EXPECT_TRUE(session.IsExpandingEnvVars());
    EXPECT_EQ(session.GetPath(), wxS("/windows"));
}

TEST_F(ProxySettingsFile, TheProcessKeyFileServesTheTwoArgumentForms)
{
    // The two-argument save and load use this process-wide key file.
    wx::setProxyKeyFile(key);
    ASSERT_TRUE(wx::saveProxySettings(file, sample()));
    ax::ProxySettings s;
    ASSERT_TRUE(wx::loadProxySettings(file, s));
    expectSame(s, sample());
    // The process-wide key file is reset so later tests in the same process do not pick up this
    // temporary key.
    wx::setProxyKeyFile(std::string());
}

} // namespace
