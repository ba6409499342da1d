// What the job factory hands out for each device operation: class, title, type code,
// connection kind, channel and device type, and the operation's arguments.

#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJobCatalog.h"
#include "keyer/comms/KeyerJobCommand.h"
#include "keyer/comms/KeyerJobDependencyCheck.h"
#include "keyer/comms/KeyerJobDownload.h"
#include "keyer/comms/KeyerJobFactory.h"
#include "keyer/comms/KeyerJobMetadata.h"
#include "keyer/comms/KeyerJobSchedule.h"
#include "keyer/comms/KeyerJobSimpleControl.h"
#include "keyer/comms/KeyerJobUpgrade.h"
#include "keyer/comms/KeyerJobUpload.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace {

// A device nobody listens on: the factory sends nothing, so no peer is needed.
net::Ftp::LoginInfo nowhere()
{
    // Port 9 on the loopback address; these tests only construct jobs and inspect them, so no
    // connection is ever made.
    return net::Ftp::LoginInfo(net::SocketAddress(L"127.0.0.1", 9), L"user", L"pw");
}

// One row of expectations for a single factory creator, checked against the job it returns.
struct Made {
    const char* what;
    std::function<ax::KeyerJob*(const ax::KeyerJobFactory&)> create;
    // The exact class expected; the loop compares it with `typeid(*job)`, so returning a base
    // class or a sibling class fails.
    const std::type_info& cls;
    const wchar_t* title;
    int type;
    // With -1 the job must carry the factory's kind (1 here); any other value is a kind the
    // creator sets itself, whatever the factory holds.
    int kind; // -1: the factory's
    // True means the job carries the factory's device type (10 here); false means the job must
    // report 2.
    bool deviceType;
    // True means the job carries the factory's channel "ch7"; false means its channel must be
    // empty.
    bool channel;
};

} // namespace

TEST(KeyerJobFactory, EveryCreatorGivesItsClassTitleTypeCodeKindChannelAndDeviceType)
{
    using F = ax::KeyerJobFactory;
    // Some creators share a type code but differ in title or class. For example, cue, fade, cache
    // and unload are all 21, while video cue is 25; the read directory flag true gives 27 and
    // false gives 5; set schedule and schedule enable both give 20.
    const Made cases[] = {
        {"batch", [](const F& f) { return f.createBatch(L"Many"); }, typeid(ax::KeyerJobBatch), L"Many", 3, 1, false, true},
        {"upload", [](const F& f) { return f.createUpload(L"/tmp/x", L"[logos]", L"x.vlg", L""); },
         typeid(ax::KeyerJobUpload), L"Upload", 24, -1, true, true},
        {"download", [](const F& f) { return f.createDownload(L"[logos]", L"x.vlg", L"/tmp", L"/tmp/x.vlg", L""); },
         typeid(ax::KeyerJobDownload), L"Download", 8, -1, true, true},
        {"delete", [](const F& f) { return f.createDelete(L"[logos]", L"x.vlg", L""); }, typeid(ax::KeyerJobDelete),
         L"Delete", 6, -1, true, true},
        {"read directory", [](const F& f) { return f.createReadDirectory(true, L"[logos]"); },
         typeid(ax::KeyerJobCatalog), L"Read Directory", 27, -1, true, true},
        {"read directory 5", [](const F& f) { return f.createReadDirectory(false, L""); }, typeid(ax::KeyerJobCatalog),
         L"Read Directory", 5, -1, true, true},
        {"metadata", [](const F& f) { return f.createMetadata(0x8, 26); }, typeid(ax::KeyerJobMetadata), L"Metadata",
         26, -1, true, true},
        {"dependency", [](const F& f) { return f.createDependencyCheck(); }, typeid(ax::KeyerJobDependencyCheck),
         L"Dependency Check", 28, 0, false, true},
        {"format", [](const F& f) { return f.createFormat(L"[logos]"); }, typeid(ax::KeyerJobFormat), L"Format", 9, 0,
         false, true},
        {"get schedule", [](const F& f) { return f.createGetSchedule(L"l", L"m"); }, typeid(ax::KeyerJobSchedule),
         L"Schedule", 11, 0, false, true},
        {"set schedule", [](const F& f) { return f.createSetSchedule(L"m", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); },
         typeid(ax::KeyerJobSchedule), L"Schedule", 20, 0, false, true},
        {"schedule enable", [](const F& f) { return f.createScheduleEnable(L"m", 1); },
         typeid(ax::KeyerJobScheduleEnable), L"Schedule", 20, 0, false, true},
        {"get repeat", [](const F& f) { return f.createGetRepeat(L"l", L"m"); }, typeid(ax::KeyerJobRepeat),
         L"Repeat Count", 10, 0, false, true},
        {"set repeat", [](const F& f) { return f.createSetRepeat(L"m", 4); }, typeid(ax::KeyerJobRepeat),
         L"Repeat Count", 19, 0, false, true},
        {"get users", [](const F& f) { return f.createGetUsers(); }, typeid(ax::KeyerJobGetUsers), L"Security", 12, 0,
         false, true},
        {"add user", [](const F& f) { return f.createAddUser(L"u", L"p"); }, typeid(ax::KeyerJobAddUser), L"Security",
         1, 0, false, true},
        {"remove user", [](const F& f) { return f.createRemoveUser(L"u"); }, typeid(ax::KeyerJobRemoveUser),
         L"Security", 18, 0, false, true},
        {"bypass", [](const F& f) { return f.createBypass(3); }, typeid(ax::KeyerJobBypass), L"Bypass", 4, 0, false,
         true},
        {"auto detect", [](const F& f) { return f.createAutoDetect(); }, typeid(ax::KeyerJobAutoDetect),
         L"Auto Detect", 2, 0, false, true},
        {"upgrade", [](const F& f) { return f.createUpgrade(L"/s2", L"/s1", L"r1", true); },
         typeid(ax::KeyerJobUpgrade), L"Upgrade", 23, 0, true, true},
        {"upgrade from file", [](const F& f) { return f.createUpgradeFromFile(L"/s2", false); },
         typeid(ax::KeyerJobUpgrade), L"Upgrade", 23, 0, true, true},
        {"position", [](const F& f) { return f.createSetPosition(L"l", L"m", 3, 4); }, typeid(ax::KeyerJobPosition),
         L"Set Position", 17, 0, false, false},
        {"route", [](const F& f) { return f.createSetRoute(L"in1", L"out2"); }, typeid(ax::KeyerJobLumivoRT),
         L"Set Route", 16, 0, false, false},
        {"cue", [](const F& f) { return f.createCue(L"m", true, 0); }, typeid(ax::KeyerJobSimpleControl),
         L"Media Control", 21, -1, false, true},
        {"fade in", [](const F& f) { return f.createFadeIn(L"m", false, 0); }, typeid(ax::KeyerJobSimpleControl),
         L"Media Control", 21, -1, false, true},
        {"fade out", [](const F& f) { return f.createFadeOut(L"m", false, 0); }, typeid(ax::KeyerJobSimpleControl),
         L"Media Control", 21, -1, false, true},
        {"fade all out", [](const F& f) { return f.createFadeAllOut(0); }, typeid(ax::KeyerJobSimpleControl),
         L"Media Control", 21, -1, false, true},
        {"cache", [](const F& f) { return f.createCache(L"m", 0); }, typeid(ax::KeyerJobSimpleControl),
         L"Media Cache", 21, -1, false, true},
        {"cache repeat", [](const F& f) { return f.createCacheRepeat(L"m", 0, 3); }, typeid(ax::KeyerJobSimpleControl),
         L"Media Cache Repeat", 21, -1, true, true},
        {"unload", [](const F& f) { return f.createMediaUnload(L"m", 0); }, typeid(ax::KeyerJobSimpleControl),
         L"Media Unload", 21, -1, false, true},
        {"video cue", [](const F& f) { return f.createVideoCue(L"m", 2, 0); }, typeid(ax::KeyerJobSimpleControl),
         L"Video Control", 25, -1, true, true},
        {"video pause", [](const F& f) { return f.createVideoPause(L"m"); }, typeid(ax::KeyerJobSimpleControl),
         L"Video Control", 21, 0, false, true},
        {"video play", [](const F& f) { return f.createVideoPlay(L"m", 2); }, typeid(ax::KeyerJobSimpleControl),
         L"Video Control", 21, 0, true, true},
        {"video resume", [](const F& f) { return f.createVideoResume(L"m"); }, typeid(ax::KeyerJobSimpleControl),
         L"Video Control", 21, 0, false, true},
        {"video stop", [](const F& f) { return f.createVideoStop(L"m", 2); }, typeid(ax::KeyerJobSimpleControl),
         L"Video Control", 21, 0, true, true},
    };
    // Kind 1 shows which creators pass the factory's kind on and which fix their own.
    const ax::KeyerJobFactory factory(nowhere(), L"ch7", 10, 1);
    // `SCOPED_TRACE` labels every failure with the row's name, since all rows run in one test.
    for (const Made& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ax::KeyerJob> job(c.create(factory));
        // `ASSERT_TRUE` stops this row on a null job before it is dereferenced.
        ASSERT_TRUE(job);
        EXPECT_EQ(typeid(*job), c.cls);
        EXPECT_EQ(job->getTitle(), ax::String(c.title));
        EXPECT_EQ(job->getType(), c.type);
        // Traced for two rows: upload has -1, so it expects 1, the factory's kind; dependency has
        // 0, so it expects 0 even though the factory holds 1.
        EXPECT_EQ(job->getConnectionKind(), c.kind == -1 ? 1 : c.kind);
        // Traced for two rows: upload has true, so it expects 10; batch has false, so it expects
        // 2.
        EXPECT_EQ(job->getDeviceType(), c.deviceType ? 10 : 2);
        EXPECT_EQ(job->getChannel(), c.channel ? ax::String(L"ch7") : ax::String());
    }
}

TEST(KeyerJobFactory, CreatorsStoreTheOperationsArguments)
{
    const ax::KeyerJobFactory factory(nowhere(), L"", 2, 0);

    std::unique_ptr<ax::KeyerJobSimpleControl> cue(factory.createCue(L"m", true, 0));
    // A timeout of 0 is stored as 120, while 30 is kept as given; the boolean argument sets
    // `isAsync`.
    EXPECT_EQ(cue->getTimeout(), 120);
    EXPECT_TRUE(cue->isAsync());
    std::unique_ptr<ax::KeyerJobSimpleControl> cue30(factory.createCue(L"m", false, 30));
    EXPECT_EQ(cue30->getTimeout(), 30);
    std::unique_ptr<ax::KeyerJobSimpleControl> repeat(factory.createCacheRepeat(L"m", 0, 3));
    EXPECT_EQ(repeat->getRepeatCount(), 3);
    EXPECT_EQ(repeat->getCommand(), ax::KeyerJobSimpleControl::CacheRepeat);

    std::unique_ptr<ax::KeyerJobSchedule> schedule(factory.createSetSchedule(L"m", 7, 2, 3, 4, 5, 6, 7, 8, 1, 0));
    EXPECT_TRUE(schedule->getSchedule().isSet());
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(schedule->getSchedule().get(n), n == 1 ? 7 : n);
    EXPECT_EQ(schedule->getSchedule().get(9), 1);

    std::unique_ptr<ax::KeyerJobLumivoRT> route(factory.createSetRoute(L"in1", L"out2"));
    // The route job's command text is "SET ROUTE" followed by the input and the output, separated
    // by single spaces.
    EXPECT_EQ(route->commandText(), ax::String(L"SET ROUTE in1 out2"));

    std::unique_ptr<ax::KeyerJobDownload> download(factory.createDownload(L"[a]", L"x", L"/l", L"/l/x", L"/share"));
    EXPECT_EQ(download->getLocalFolder(), ax::String(L"/l"));
    // The status item name is the remote file name, not the local path.
    EXPECT_EQ(download->getStatus().getItemName(), ax::String(L"x"));

    std::unique_ptr<ax::KeyerJobMetadata> metadata(factory.createMetadata(0x80d, 26));
    // The request keeps the whole mask passed in, 0x80d, not just one bit of it.
    EXPECT_EQ(metadata->getRequest().get(), 0x80du);

    std::unique_ptr<ax::KeyerJobUpgrade> upgrade(factory.createUpgradeFromFile(L"/s2", true));
    // An upgrade built from one file has no stage-1 local path, and it keeps the reboot flag as
    // given.
    EXPECT_TRUE(upgrade->getStage1LocalPath().empty());
    EXPECT_TRUE(upgrade->getReboot());

    std::unique_ptr<ax::KeyerJobUpload> fromStream(
        factory.createUploadFromStream(new std::istringstream("abc"), 3, 1, L"[a]", L"x", L""));
    // The stream upload keeps the remote name given after the folder.
    EXPECT_EQ(fromStream->getRemoteName(), ax::String(L"x"));
}

TEST(KeyerJobFactory, DefaultFactoryHasTheDefaultLoginAndNoDevice)
{
    // `defaultFactory()` returns a reference to a single factory, not a new one for each call, so
    // this test reads its state directly.
    ax::KeyerJobFactory& f = ax::KeyerJobFactory::defaultFactory();
    EXPECT_EQ(f.getLogin().getUser(), net::Ftp::LoginInfo::defaultUser());
    EXPECT_TRUE(f.getChannel().empty());
    // The default factory has device type 0 and connection kind 0, and its channel is empty.
    EXPECT_EQ(f.getDeviceType(), 0);
    EXPECT_EQ(f.getConnectionKind(), 0);
}
