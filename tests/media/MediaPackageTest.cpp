// Packages own their catalogue and input and announce input changes; the manager hands out
// ids and keeps its packages as XML text and in a file.

#include "ImageFixtures.h"

#include "media/MediaCatalog.h"
#include "media/MediaPackage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using media::MediaCatalog;
using media::MediaPackage;
using media::MediaPackageManager;

// Records each manager and package notification as text, so a test can compare the exact order of
// events with an expected list.
struct Recorder : media::MediaPackageManagerListener {
    std::vector<std::string> events;
    void onPackageRemoved(MediaPackage* p) override { events.push_back("removed " + ax::toUtf8(p->getName())); }
    void onPackageAdded(MediaPackage* p) override { events.push_back("added " + ax::toUtf8(p->getName())); }
    void onInputAdded(MediaPackage* p, media::MediaInput*) override
    {
        events.push_back("input added " + ax::toUtf8(p->getName()));
    }
    void onInputRemoved(MediaPackage* p, media::MediaInput* input) override
    {
        // Told while the input still exists.
        EXPECT_EQ(p->getInput(), input);
        events.push_back("input removed " + ax::toUtf8(p->getName()));
    }
    void onInputDetached(MediaPackage* p, media::MediaInput*) override
    {
        events.push_back("input detached " + ax::toUtf8(p->getName()));
    }
};

// Builds a package whose image-sequence catalogue holds one MediaImage per file, numbered from
// frame 0, and sets a fixed 320 × 240 catalogue size. No input is opened here.
MediaPackage* packageWithImages(const std::string& name, const std::vector<std::wstring>& files)
{
    auto* package = new MediaPackage(ax::fromUtf8(name));
    media::MediaFileList list;
    for (const auto& f : files)
        list.emplace_back(ax::String(f));
    package->setCatalog(media::createCatalog(list, MediaCatalog::ImageSequence, nullptr));
    auto* catalog = package->getCatalog();
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto* image = new media::MediaImage(list[i]);
        image->setFrameNumber(static_cast<std::int32_t>(i));
        catalog->addItem(image);
    }
    catalog->setWidth(320);
    catalog->setHeight(240);
    return package;
}

TEST(MediaPackageManager, IdsAreHandedOutOnceAndClearStartsAgain)
{
    MediaPackageManager manager;
    Recorder recorder;
    manager.setListener(&recorder);
    // Ids come from a counter that starts at 1, so the first two packages get 1 and 2.
    EXPECT_EQ(manager.addPackage(new MediaPackage(L"a")), 1);
    EXPECT_EQ(manager.addPackage(new MediaPackage(L"b")), 2);
    auto* taken = new MediaPackage(L"c");
    // Id 2 is already taken, so the insert fails with -1 and the package is not stored. The same
    // pointer is inserted again under id 3 below.
    EXPECT_EQ(manager.insertPackage(taken, 2), -1);
    EXPECT_EQ(manager.getCount(), 2);
    EXPECT_EQ(manager.getPackage(2)->getName(), ax::String(L"b"));
    // A package inserted ahead of the counter is not handed out again.
    EXPECT_EQ(manager.insertPackage(taken, 3), 3);
    // The counter steps over 3, which is now in use, and hands out 4.
    EXPECT_EQ(manager.addPackage(new MediaPackage(L"d")), 4);
    // Clear reports each removal in id order and resets the counter, so the next package gets id 1
    // again.
    manager.clear();
    EXPECT_EQ(manager.getCount(), 0);
    EXPECT_EQ(manager.getNextId(), 1);
    EXPECT_EQ(manager.addPackage(new MediaPackage(L"e")), 1);
    const std::vector<std::string> expected{"added a", "added b", "added c", "added d", "removed a",
                                            "removed b", "removed c", "removed d", "added e"};
    EXPECT_EQ(recorder.events, expected);
    // The recorder is declared after the manager and is destroyed first, so it is detached before
    // then and the manager holds no pointer to it at its own destruction.
    manager.setListener(nullptr);
}

TEST(MediaPackageManager, XmlRoundTripKeepsIdsNamesAndCatalogues)
{
    MediaPackageManager manager;
    // The name has a non-ASCII letter and the XML special characters & < >, so the round trip also
    // checks escaping and UTF-8 handling.
    manager.addPackage(packageWithImages("Straße & <logo>", {L"/media/a0.png", L"/media/a1.png"}));
    manager.insertPackage(packageWithImages("second", {L"/media/b.png"}), 7);
    std::string xml;
    ASSERT_TRUE(manager.toXml(&xml));
    // Without a target string, toXml reports failure instead of writing.
    EXPECT_FALSE(manager.toXml(nullptr));

    // Building a manager from XML text reads it at once; an empty error means the whole text was
    // accepted.
    MediaPackageManager copy(xml);
    EXPECT_EQ(copy.getError(), "");
    EXPECT_EQ(copy.getNextId(), manager.getNextId());
    ASSERT_EQ(copy.getCount(), 2);
    for (std::int32_t id : {1, 7}) {
        SCOPED_TRACE(id);
        const MediaPackage* a = manager.getPackage(id);
        const MediaPackage* b = copy.getPackage(id);
        ASSERT_TRUE(b);
        EXPECT_EQ(a->getName(), b->getName());
        std::string ca, cb;
        ASSERT_TRUE(a->getCatalog()->toXml(&ca));
        ASSERT_TRUE(b->getCatalog()->toXml(&cb));
        EXPECT_EQ(ca, cb);
    }
    EXPECT_EQ(copy.getPackage(1)->getCatalog()->getCount(), 2);
    EXPECT_EQ(copy.getPackage(1)->getCatalog()->getWidth(), 320);
    // Written again it is the same text.
    std::string again;
    ASSERT_TRUE(copy.toXml(&again));
    // A manager read back writes exactly the text it was read from, ids, names and catalogues
    // alike.
    EXPECT_EQ(again, xml);
}

TEST(MediaPackageManager, DamagedXmlKeepsWhatWasReadAndSaysWhy)
{
    MediaPackageManager source;
    source.addPackage(packageWithImages("one", {L"a.png"}));
    std::string good;
    ASSERT_TRUE(source.toXml(&good));
    // Cuts out the package's catalog attribute, running from catalog=" up to the first "/> plus
    // one character, so the closing quote is kept and the attribute can be pasted into hand-made
    // packages.
    const std::string catalog = good.substr(good.find("catalog=\""), good.find("\"/>") - good.find("catalog=\"") + 1);

    struct Case {
        const char* what;
        std::string xml;
        int packagesKept;
        const char* error;
    } cases[] = {
        {"package without catalog",
         "<mediaPackageManager nextId=\"4\"><mediaPackage id=\"1\" name=\"one\" " + catalog +
             "/><mediaPackage id=\"2\" name=\"two\"/><mediaPackage id=\"3\" name=\"three\" " + catalog +
             "/></mediaPackageManager>",
         1, "without catalog"},
        {"package without id", "<mediaPackageManager nextId=\"2\"><mediaPackage name=\"x\" " + catalog + "/></mediaPackageManager>", 0,
         "id"},
        {"other root", "<catalog/>", 0, "mediaPackageManager"},
        {"no nextId", "<mediaPackageManager/>", 0, "nextId"},
        {"not closed", "<mediaPackageManager nextId=\"1\"><mediaPackage id=\"1\" name=\"a\" " + catalog + "/>", 1,
         "malformed"},
        {"not XML", "\x01\x02 rubbish", 0, ""},
        {"empty", "", 0, ""},
        {"document type with an entity",
         "<!DOCTYPE m [<!ENTITY big \"xxxxxxxx\">]><mediaPackageManager nextId=\"1\"/>", 0, "document type"},
    };
    // Each damaged text must fail and leave a non-empty error. Packages read before the fault
    // stay, for example the first package when the second has no catalogue. An expected fragment
    // of "" matches any message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MediaPackageManager manager;
        EXPECT_FALSE(manager.fromXml(c.xml));
        EXPECT_EQ(manager.getCount(), c.packagesKept);
        EXPECT_FALSE(manager.getError().empty());
        EXPECT_NE(manager.getError().find(c.error), std::string::npos) << manager.getError();
    }
}

TEST(MediaPackageManager, CounterBehindTheIdsReadDoesNotHandOutATakenId)
{
    // Packages inserted under their own ids leave the counter at 1.
    MediaPackageManager source;
    // Inserting under explicit ids does not move the counter, so the written text holds nextId="1"
    // while ids 1 and 2 are taken.
    source.insertPackage(packageWithImages("one", {L"a.png"}), 1);
    source.insertPackage(packageWithImages("two", {L"b.png"}), 2);
    std::string xml;
    ASSERT_TRUE(source.toXml(&xml));
    ASSERT_NE(xml.find("nextId=\"1\""), std::string::npos);
    MediaPackageManager manager;
    ASSERT_TRUE(manager.fromXml(xml));
    auto* added = new MediaPackage(L"new");
    // After reading, addPackage returns 3, neither the stale 1 nor the taken 2, and the package
    // read as 1 keeps its id.
    EXPECT_EQ(manager.addPackage(added), 3);
    EXPECT_EQ(manager.getPackage(3), added);
    EXPECT_EQ(manager.getPackage(1)->getName(), ax::String(L"one"));
}

TEST(MediaPackageManager, FileSaveReplacesWholeAndLoadReadsItBack)
{
    testsupport::TempDir dir;
    const auto file = dir / "packages.xml";
    MediaPackageManager manager;
    manager.addPackage(packageWithImages("saved", {L"a.png", L"b.png"}));
    ASSERT_TRUE(manager.save(ax::String(file.string())));
    MediaPackageManager loaded;
    ASSERT_TRUE(loaded.load(ax::String(file.string())));
    ASSERT_EQ(loaded.getCount(), 1);
    EXPECT_EQ(loaded.getPackage(1)->getName(), ax::String(L"saved"));
    // A save into a folder that does not exist fails and leaves nothing behind.
    EXPECT_FALSE(manager.save(ax::String((dir / "no" / "such.xml").string())));
    EXPECT_FALSE(loaded.load(ax::String((dir / "missing.xml").string())));
    // No temporary file is left beside the saved one.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(MediaPackageManager, OpenInputMakesTheCataloguesInputAndAnnouncesIt)
{
    testsupport::TempDir dir;
    const auto png = dir / "quad.png";
    // The picture is 16 pixels square, while the catalogue says 320 × 240, so the size checks
    // below show where the input takes its size from.
    ASSERT_TRUE(mediatest::saveAndUnload(mediatest::makeQuadrants(16), FIF_PNG, png));
    MediaPackageManager manager;
    Recorder recorder;
    manager.setListener(&recorder);
    const std::int32_t id = manager.addPackage(packageWithImages("pic", {ax::String(png.string())}));
    // Opening by id builds the input from the package's catalogue, attaches it and reports "input
    // added".
    ASSERT_TRUE(manager.openInput(id));
    MediaPackage* package = manager.getPackage(id);
    ASSERT_TRUE(package->getInput());
    EXPECT_TRUE(package->getInput()->isOpen());
    // The catalogue's size is the input's size.
    EXPECT_EQ(package->getInput()->getWidth(), 320);
    EXPECT_EQ(package->getInput()->getHeight(), 240);
    media::MediaFrame frame;
    EXPECT_TRUE(package->getInput()->getFrame(0, frame));
    // A second open replaces the first input.
    ASSERT_TRUE(manager.openInput(package, MediaCatalog::StillImage));
    // Detaching hands the input to the caller with an "input detached" event rather than "input
    // removed", so the test must delete it.
    media::MediaInput* detached = package->detachInput();
    EXPECT_EQ(package->getInput(), nullptr);
    delete detached;
    EXPECT_FALSE(manager.openInput(nullptr));
    EXPECT_FALSE(manager.openInput(99));
    // Neither the image package nor an unknown id has a video, and both give a FourCC of 0.
    EXPECT_EQ(manager.getVideoFourCC(id), 0u);
    EXPECT_EQ(manager.getVideoFourCC(99), 0u);
    // The second open first reports removal of the old input, then the addition of the new one.
    const std::vector<std::string> expected{"added pic", "input added pic", "input removed pic", "input added pic",
                                            "input detached pic"};
    EXPECT_EQ(recorder.events, expected);
    manager.setListener(nullptr);
}

} // namespace
