/*
 * Checks subscribeDiagLog, which takes a loaded DiagConfig and its folder and routes the listed
 * rlog channels of each component into a size-limited log file. The returned handle keeps the
 * subscription alive, and resetting it stops delivery. The tests cover which messages arrive, how
 * a full file is moved aside, which paths are refused, how a linked old log is replaced, and a
 * config with no file element.
 */
#include "ax/DiagConfig.h"
#include "ax/DiagLog.h"

#include "support/TempDir.h"

// Messages of this file come from their own component.
#undef RLOG_COMPONENT
// Messages logged here carry the component name diagtest, which the configs below subscribe.
#define RLOG_COMPONENT diagtest
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;

// Builds the smallest document DiagConfig accepts, with the given path, an optional size attribute
// and raw component elements. It writes the document as diag.xml in dir and expects the load to
// succeed.
ax::DiagConfig configFor(const testsupport::TempDir& dir, const std::string& path,
                         const std::string& size, const std::string& components)
{
    std::string xml = "<?xml version=\"1.0\"?><diag><log><file path=\"" + path + "\"" +
                      (size.empty() ? "" : " size=\"" + size + "\"") + ">" + components +
                      "</file></log></diag>";
    ax::DiagConfig config;
    EXPECT_TRUE(config.load(dir.write("diag.xml", xml).string()));
    return config;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(DiagLog, SubscribedChannelsReachTheFileOthersDoNot)
{
    testsupport::TempDir dir;
    // Existing content must be discarded when the log opens, not appended to.
    dir.write("desk.log", "left over from the last run\n");
    auto config = configFor(dir, "desk.log", "",
                            "<component name=\"diagtest\" channel=\"debug/wanted\"/>"
                            "<component name=\"elsewhere\" channel=\"debug/other\"/>");
    auto log = ax::subscribeDiagLog(config, dir.path());
    ASSERT_TRUE(log);
    // The config has no size, so DiagConfig gives 1024 and the limit comes out as 1024 × 1024
    // bytes.
    EXPECT_EQ(log->limitBytes(), 1024 * 1024);

    static rlog::RLogChannel* wanted = RLOG_CHANNEL("debug/wanted");
    static rlog::RLogChannel* wantedChild = RLOG_CHANNEL("debug/wanted/detail");
    static rlog::RLogChannel* other = RLOG_CHANNEL("debug/other");
    static rlog::RLogChannel* unlisted = RLOG_CHANNEL("debug/unlisted");
    rLog(wanted, "wanted %d", 1);
    // debug/wanted/detail is not listed but still arrives, as a child of the subscribed
    // debug/wanted.
    rLog(wantedChild, "wanted child %s", "too");
    // Same channel name, but the configuration asks for it of another component.
    rLog(other, "other component");
    rLog(unlisted, "unlisted");

    std::string text = testsupport::TempDir::read(dir / "desk.log");
    EXPECT_FALSE(contains(text, "left over")) << text;
    // Each line holds the component, the channel, a colon and the formatted message.
    EXPECT_TRUE(contains(text, "diagtest debug/wanted: wanted 1\n")) << text;
    EXPECT_TRUE(contains(text, "wanted child too")) << text;
    EXPECT_FALSE(contains(text, "other component")) << text;
    EXPECT_FALSE(contains(text, "unlisted")) << text;

    // Unsubscribed with the log: nothing more arrives, and the node is not called after
    // it is gone.
    log.reset();
    // Logged after the handle is released, so it must not reach the file.
    rLog(wanted, "after the end");
    EXPECT_FALSE(contains(testsupport::TempDir::read(dir / "desk.log"), "after the end"));
}

TEST(DiagLog, AFullFileMovesAsideAndANewOneStarts)
{
    testsupport::TempDir dir;
    dir.write("logs/desk.log.1", "old backup");
    // Size "1" gives a 1024-byte limit, and the backslash path must resolve to logs/desk.log under
    // the real config folder.
    auto config = configFor(dir, "logs\\desk.log", "1",
                            "<component name=\"diagtest\" channel=\"debug/size\"/>");
    auto log = ax::subscribeDiagLog(config, dir.path());
    ASSERT_TRUE(log);
    EXPECT_EQ(log->file(), fs::canonical(dir.path()) / "logs" / "desk.log");
    // A backup left over from an earlier run is removed when the log is subscribed.
    EXPECT_FALSE(fs::exists(dir / "logs/desk.log.1"));

    static rlog::RLogChannel* size = RLOG_CHANNEL("debug/size");
    // Each line is about 47 bytes with its "diagtest debug/size: " prefix. So 100 lines need about
    // 4700 bytes and the file fills several times, with only the latest backup kept.
    for (int i = 0; i < 100; ++i)
        rLog(size, "line %03d of the size test", i);

    std::string current = testsupport::TempDir::read(dir / "logs/desk.log");
    std::string backup = testsupport::TempDir::read(dir / "logs/desk.log.1");
    EXPECT_LE(current.size(), 1024u);
    EXPECT_LE(backup.size(), 1024u);
    // The file is filled close to the limit before it is moved aside, so the backup holds more
    // than 900 bytes.
    EXPECT_GT(backup.size(), 900u);
    EXPECT_TRUE(contains(current, "line 099")) << current;
    // The lines run on from the backup into the current file without a gap.
    auto lastInBackup = backup.rfind("line ");
    ASSERT_NE(lastInBackup, std::string::npos);
    int n = std::stoi(backup.substr(lastInBackup + 5, 3));
    char next[16];
    std::snprintf(next, sizeof next, "line %03d", n + 1);
    // The first line in the current file must be the one numbered right after the last line in the
    // backup.
    EXPECT_EQ(current.find("line "), current.find(next)) << current;
}

TEST(DiagLog, PathsOutsideTheConfigurationFolderAreRefused)
{
    testsupport::TempDir outside;
    outside.write("keep.txt", "precious");
    testsupport::TempDir dir;
    fs::create_directory_symlink(outside.path(), dir / "linked");
    // Each path leaves the config folder or cannot be used: an absolute path, parent steps, a
    // drive path, a link to another folder, a missing sub-folder, and a folder name.
    const std::string escapes[] = {
        (outside / "keep.txt").string(), "../keep.txt", "sub/../../keep.txt",
        "..\\keep.txt", "C:\\logs\\keep.txt", "linked/keep.txt", "missing/desk.log", "logs/",
    };
    // logs/ is created so that the "logs/" entry names an existing folder rather than a missing
    // one.
    dir.write("logs/placeholder", "");
    for (const std::string& path : escapes) {
        SCOPED_TRACE(path);
        auto config = configFor(dir, path, "", "<component name=\"diagtest\" channel=\"debug\"/>");
        EXPECT_THROW(ax::subscribeDiagLog(config, dir.path()), ax::diag_error);
        // The refusal must come before any write, so the file outside keeps its content.
        EXPECT_EQ(testsupport::TempDir::read(outside / "keep.txt"), "precious");
    }
}

TEST(DiagLog, APreviousLogThatIsALinkIsReplacedNotFollowed)
{
    testsupport::TempDir outside;
    outside.write("keep.txt", "precious");
    testsupport::TempDir dir;
    // The old log is a link to a file outside the folder. Opening the log must replace the link
    // with a regular file rather than write through it.
    fs::create_symlink(outside / "keep.txt", dir / "desk.log");
    auto config = configFor(dir, "desk.log", "", "<component name=\"diagtest\" channel=\"debug/link\"/>");
    auto log = ax::subscribeDiagLog(config, dir.path());
    static rlog::RLogChannel* link = RLOG_CHANNEL("debug/link");
    rLog(link, "through the link?");
    EXPECT_EQ(testsupport::TempDir::read(outside / "keep.txt"), "precious");
    EXPECT_FALSE(fs::is_symlink(dir / "desk.log"));
    EXPECT_TRUE(contains(testsupport::TempDir::read(dir / "desk.log"), "through the link?"));
}

TEST(DiagLog, NoFileElementMeansNoLog)
{
    testsupport::TempDir dir;
    ax::DiagConfig config;
    ASSERT_TRUE(config.load(dir.write("diag.xml", "<diag/>").string()));
    // A config with no file element yields no log at all.
    EXPECT_EQ(ax::subscribeDiagLog(config, dir.path()), nullptr);
}

} // namespace
