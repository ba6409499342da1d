/*
 * Tests that MediaCatalog writes itself to XML and reads it back, through the string constructor,
 * fromXml, and save and load on a file. Catalogues are built item by item with image(), which
 * hands each heap item to addItem. Hand-written documents come from catalogText, with kSize
 * supplying the size and rescale attributes the reader insists on. Each refusal is checked by
 * searching getError for a telling fragment rather than comparing whole messages.
 */
#include "support/TempDir.h"

#include "media/MediaCatalog.h"

#include <gtest/gtest.h>

#include <memory>

using media::MediaCatalog;
using media::MediaFileName;
using media::MediaImage;
using media::MediaSound;
using media::Rect;

namespace {

// The caller passes the returned item to addItem. An empty crop becomes the whole frame: image(0,
// L"a.png", 10, 10) gets Rect(0, 0, 10, 10), which matches the crop the catalogue's own frames
// get.
MediaImage* image(int frame, const wchar_t* source, int w, int h, Rect crop = Rect(), const wchar_t* key = L"")
{
    auto* i = new MediaImage(MediaFileName(source, key));
    i->setFrameNumber(frame);
    i->setWidth(w);
    i->setHeight(h);
    i->setCrop(crop.isEmpty() ? Rect(0, 0, w, h) : crop);
    return i;
}

// Gives null when getItem gives null or the item is not an Image, such as a sound, so tests can
// assert on the result before dereferencing it.
MediaImage* imageAt(const MediaCatalog& c, int i)
{
    auto* item = c.getItem(i);
    return item && item->getKind() == media::MediaObject::Image ? static_cast<MediaImage*>(item) : nullptr;
}

// Wraps the attributes and optional child elements in an XML declaration and one catalog root
// element.
std::string catalogText(const std::string& attributes, const std::string& children = "")
{
    return "<?xml version=\"1.0\"?><catalog " + attributes + ">" + children + "</catalog>";
}

// The "missing width" and "width not a number" cases below are refused, so every document that is
// meant to parse carries all five attributes.
const std::string kSize = "width=\"720\" height=\"576\" rescaleFilter=\"-1\" rescaleWidth=\"0\" rescaleHeight=\"0\"";

} // namespace

TEST(MediaCatalog, UniformClipIsOneElementAndReadsBackEveryFrame)
{
    MediaCatalog clip(MediaCatalog::DirectShowVideo, true);
    clip.setWidth(720);
    clip.setHeight(576);
    for (int i = 0; i < 100; ++i)
        clip.addItem(image(i, L"clip \u00e9t\u00e9.avi", 720, 576));
    std::string xml;
    ASSERT_TRUE(clip.toXml(&xml));
    // One hundred frames with the same source, size and full crop are written as a single element
    // with imageCount and no image children. The reader rebuilds frames 0 to 99 from the
    // catalogue's source and size.
    EXPECT_EQ(xml.find("<image"), std::string::npos) << xml;
    EXPECT_NE(xml.find("imageCount=\"100\""), std::string::npos) << xml;

    MediaCatalog back(xml);
    ASSERT_TRUE(back.getError().empty()) << back.getError();
    EXPECT_EQ(back.getType(), MediaCatalog::DirectShowVideo);
    ASSERT_EQ(back.getCount(), 100);
    for (int i : {0, 57, 99}) {
        const MediaImage* img = imageAt(back, i);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->getFrameNumber(), i);
        // The accented file name must survive the trip through UTF-8 XML unchanged.
        EXPECT_EQ(img->getFiles().source, L"clip \u00e9t\u00e9.avi");
        EXPECT_EQ(img->getCrop(), Rect(0, 0, 720, 576));
        EXPECT_EQ(img->getWidth(), 720);
    }
}

TEST(MediaCatalog, SequenceWithCropsSizesAndKeysRoundTrips)
{
    MediaCatalog seq(MediaCatalog::ImageSequence, true);
    seq.setWidth(64);
    seq.setHeight(48);
    seq.setRescale(32, 24, 2);
    seq.addItem(image(0, L"f0.png", 64, 48, Rect(), L"k0.png"));
    // At 80x40 this frame differs from the catalogue's 64x48, so it needs its own element. Frame 2
    // does too, because of its crop and because its name holds characters that XML must escape.
    seq.addItem(image(1, L"f1.png", 80, 40));
    seq.addItem(image(2, L"dir/f<2>&.png", 64, 48, Rect(4, 5, 20, 10)));
    std::string xml;
    ASSERT_TRUE(seq.toXml(&xml));

    MediaCatalog back(xml);
    ASSERT_TRUE(back.getError().empty()) << back.getError() << "\n" << xml;
    EXPECT_EQ(back.getRescaleFilter(), 2);
    EXPECT_EQ(back.getRescaleWidth(), 32);
    EXPECT_EQ(back.getRescaleHeight(), 24);
    ASSERT_EQ(back.getCount(), 3);
    EXPECT_EQ(imageAt(back, 0)->getFiles().key, L"k0.png");
    EXPECT_EQ(imageAt(back, 1)->getWidth(), 80);
    EXPECT_EQ(imageAt(back, 1)->getHeight(), 40);
    EXPECT_EQ(imageAt(back, 2)->getFiles().source, L"dir/f<2>&.png");
    EXPECT_EQ(imageAt(back, 2)->getCrop(), Rect(4, 5, 20, 10));
    EXPECT_EQ(imageAt(back, 0)->getCrop(), Rect(0, 0, 64, 48));

    std::string again;
    ASSERT_TRUE(back.toXml(&again));
    // Writing the parsed catalogue must give byte-identical XML, so nothing is lost or reordered
    // on the way. A null output pointer is refused with false.
    EXPECT_EQ(again, xml);
    EXPECT_FALSE(back.toXml(nullptr));
}

TEST(MediaCatalog, SoundsKeepTheirFile)
{
    MediaCatalog sound(MediaCatalog::QuicktimeSound, true);
    auto* s = new MediaSound(MediaFileName(L"jingle.mov"));
    sound.addItem(s);
    std::string xml;
    ASSERT_TRUE(sound.toXml(&xml));
    MediaCatalog back(xml);
    ASSERT_EQ(back.getCount(), 1);
    EXPECT_EQ(back.getItem(0)->getKind(), media::MediaObject::Sound);
    EXPECT_EQ(back.getItem(0)->getFiles().source, L"jingle.mov");
}

TEST(MediaCatalog, ImageCountFillsTheFramesAroundListedOnes)
{
    // Five frames with one listed at pos 2. Every frame gets the catalogue's source. Only frame 2
    // takes its own width of 10; the rest fall back to the catalogue's 720.
    MediaCatalog c(catalogText("type=\"2\" " + kSize + " imageCount=\"5\" source=\"still.png\"",
                               "<image pos=\"2\" width=\"10\" height=\"20\"/>"));
    ASSERT_TRUE(c.getError().empty()) << c.getError();
    ASSERT_EQ(c.getCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.getItem(i)->getFrameNumber(), i);
        EXPECT_EQ(c.getItem(i)->getFiles().source, L"still.png");
        EXPECT_EQ(imageAt(c, i)->getWidth(), i == 2 ? 10 : 720);
    }
}

TEST(MediaCatalog, RefusesBadCataloguesWithTheReason)
{
    struct Case {
        const char* name;
        std::string xml;
        const char* message;
    };
    // Each message is a fragment the error must contain. "not closed" must mention a line. The
    // factory form is refused for lacking 'type'. An imageCount of two billion is refused by name,
    // and a pos of 2147483647 as out of range.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"not closed", "<?xml version=\"1.0\"?>\n<catalog type=\"2\" " + kSize + ">\n<image pos=\"1\">", "line"},
        {"not xml", "this is not a catalogue", "malformed"},
        {"factory form", catalogText("factory=\"imageFactory\" " + kSize), "'type'"},
        {"missing width", catalogText("type=\"2\" height=\"1\" rescaleFilter=\"-1\" rescaleWidth=\"0\" rescaleHeight=\"0\""),
         "'width'"},
        {"width not a number", catalogText("type=\"2\" width=\"wide\" height=\"1\" rescaleFilter=\"-1\" rescaleWidth=\"0\" "
                                           "rescaleHeight=\"0\""),
         "'width'"},
        {"image without pos", catalogText("type=\"3\" " + kSize, "<image/>"), "'pos'"},
        {"huge image count", catalogText("type=\"1\" " + kSize + " imageCount=\"2000000000\""), "imageCount"},
        {"huge pos", catalogText("type=\"3\" " + kSize, "<image pos=\"2147483647\"/>"), "out of range"},
        {"no catalog", "<?xml version=\"1.0\"?><other/>", "catalog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh catalogue per case, so one case's error text cannot satisfy the next.
        MediaCatalog catalog(MediaCatalog::StillImage, true);
        EXPECT_FALSE(catalog.fromXml(c.xml));
        EXPECT_NE(catalog.getError().find(c.message), std::string::npos) << catalog.getError();
    }
}

TEST(MediaCatalog, ItemsWithABadCropOrFilenameAreSkipped)
{
    // Four images have a faulty crop or filename: an empty crop, a key with no source, a
    // three-number rect, and an empty source with a good rect. A sound follows in a type 3
    // catalogue. Only the item at pos 3 is kept, so parsing still succeeds with a count of one.
    MediaCatalog c(catalogText("type=\"3\" " + kSize,
                               "<image pos=\"0\"><filename source=\"a.png\"/><crop/></image>"
                               "<image pos=\"1\"><filename key=\"k.png\"/></image>"
                               "<image pos=\"2\"><filename source=\"c.png\"/><crop rect=\"1 2 3\"/></image>"
                               "<image pos=\"3\"><filename source=\"\"/><crop rect=\"1 2 3 4\"/></image>"
                               "<sound pos=\"4\"/>"));
    ASSERT_TRUE(c.getError().empty()) << c.getError();
    ASSERT_EQ(c.getCount(), 1);
    EXPECT_EQ(c.getItem(0)->getFrameNumber(), 3);
    EXPECT_TRUE(c.getItem(0)->getFiles().source.empty()); // an empty source leaves no files
    EXPECT_EQ(imageAt(c, 0)->getCrop(), Rect(1, 2, 3, 4));
}

TEST(MediaCatalog, DocumentTypeDeclarationsFetchAndExpandNothing)
{
    testsupport::TempDir dir;
    const auto secret = dir.write("secret.txt", "TOP SECRET");
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE catalog [<!ENTITY leak SYSTEM \"file://" +
                            secret.string() + "\">]>\n<catalog type=\"2\" " + kSize +
                            " imageCount=\"1\" source=\"&leak;\"></catalog>";
    MediaCatalog c(MediaCatalog::StillImage, true);
    // The result is ignored. Either refusing the document or leaving the external entity
    // unexpanded passes, as long as the file's text reaches neither an item nor the catalogue
    // source.
    c.fromXml(xml);
    if (c.getCount() > 0) {
        EXPECT_EQ(c.getItem(0)->getFiles().source.find(L"SECRET"), std::wstring::npos);
    }
    EXPECT_EQ(c.getSource().find(L"SECRET"), std::wstring::npos);

    // Nested entities that would grow to gigabytes are refused, not expanded.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE catalog [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    // Each of l1 to l9 repeats the one before ten times, so l9 would expand to 10^9 copies of
    // "lol", about three billion characters. The test requires a refusal and a source under a
    // million characters.
    laughs += "]>\n<catalog type=\"2\" " + kSize + " source=\"&l9;\"></catalog>";
    MediaCatalog bomb(MediaCatalog::StillImage, true);
    EXPECT_FALSE(bomb.fromXml(laughs));
    EXPECT_LT(bomb.getSource().size(), 1000000u);
}

TEST(MediaCatalog, SaveReplacesTheFileWholeAndLoadReadsIt)
{
    testsupport::TempDir dir;
    const auto file = dir / "catalog.xml";
    MediaCatalog c(MediaCatalog::StillImage, true);
    c.setWidth(10);
    c.setHeight(10);
    c.addItem(image(0, L"a.png", 10, 10));
    ASSERT_TRUE(c.save(ax::fromUtf8(file.string()))) << c.getError();

    MediaCatalog back(MediaCatalog::StillImage, true);
    ASSERT_TRUE(back.load(ax::fromUtf8(file.string()))) << back.getError();
    EXPECT_EQ(back.getCount(), 1);
    EXPECT_EQ(back.getSource(), L"a.png");

    // A save that cannot happen leaves no stray file and reports.
    EXPECT_FALSE(c.save(ax::fromUtf8((dir / "missing" / "catalog.xml").string())));
    EXPECT_FALSE(c.getError().empty());
    // After the failed save into a directory that does not exist, the folder still holds only
    // catalog.xml. The failed attempt left nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    const auto broken = dir.write("broken.xml", "<catalog type=\"2\"");
    EXPECT_FALSE(back.load(ax::fromUtf8(broken.string())));
    // A failed load names the file in its error, here broken.xml.
    EXPECT_NE(back.getError().find("broken.xml"), std::string::npos) << back.getError();
    EXPECT_FALSE(back.load(ax::fromUtf8((dir / "none.xml").string())));
}

TEST(MediaCatalog, FactoryFormNamesTheInputFactory)
{
    struct Case {
        int type;
        const char* factory;
    };
    // Type 4 writes the number itself as the factory. Types 2 and 3 share imageFactory, as do 5
    // and 9 with quicktimeFactory. Type 7 writes no factory attribute.
    const Case cases[] = {{1, "directShowFactory"}, {2, "imageFactory"}, {3, "imageFactory"}, {4, "4"},
                          {5, "quicktimeFactory"},  {6, "clockHandFactory"}, {8, "directShowAudioFactory"},
                          {9, "quicktimeFactory"},  {7, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MediaCatalog catalog(c.type, true);
        std::string xml;
        ASSERT_TRUE(catalog.toXml(&xml, true));
        // With the second argument true, the output carries factory in place of type.
        EXPECT_EQ(xml.find("type="), std::string::npos);
        if (c.factory) {
            EXPECT_NE(xml.find(std::string("factory=\"") + c.factory + "\""), std::string::npos) << xml;
        } else {
            EXPECT_EQ(xml.find("factory="), std::string::npos) << xml;
        }
    }
}
