/*
 * These tests write small XML files to a temporary directory and check how VideoStandards loads
 * them. Standards are keyed by mode, and a later standard with the same mode replaces an earlier
 * one. Only the exact text "true" means interlaced. A standard missing an attribute makes load
 * fail, keeping the standards read before it. select and hasSelected track one chosen mode, and a
 * reload clears the choice. A DOCTYPE with an external DTD and an XInclude element are both read
 * as plain input and change nothing.
 */
#include "support/TempDir.h"

#include "vlg/VideoStandards.h"

#include <gtest/gtest.h>

namespace {

// Builds one standard element with fixed geometry (720 × 576, top 21, aspect 16:15, rate 25).
// extra is placed inside the tag, just before its close.
std::string standard(const std::string& name, const std::string& interlaced, int mode, const std::string& extra = "")
{
    return "<standard name=\"" + name + "\" interlaced=\"" + interlaced + "\" top=\"21\" height=\"576\" width=\"720\""
        + " pixelAspectH=\"16\" pixelAspectV=\"15\" rate=\"25\" mode=\"" + std::to_string(mode) + "\"" + extra + "/>";
}

} // namespace

TEST(VideoStandards, LoadsEveryStandardAndTheLaterOfTwoModesWins)
{
    testsupport::TempDir dir;
    // The third standard shares mode 1 with PAL and replaces it, so two remain. The other element
    // has a mode but is not a standard, so it adds nothing.
    const auto file = dir.write("standards.xml",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<standards><group>"
                                    + standard("PAL", "true", 1) + standard("720p", "false", 2)
                                    + standard("PAL \xC3\xA9", "true", 1) + "<other mode=\"9\"/></group></standards>");
    VideoStandards s(file.string());
    ASSERT_EQ(s.size(), 2u);
    const VideoStandard* pal = s.find(1);
    ASSERT_NE(pal, nullptr);
    // The name's UTF-8 bytes come back as the matching wide character.
    EXPECT_EQ(pal->name, ax::String(L"PAL \u00e9"));
    EXPECT_TRUE(pal->interlaced);
    EXPECT_EQ(pal->top, 21);
    EXPECT_EQ(pal->height, 576);
    EXPECT_EQ(pal->width, 720);
    EXPECT_EQ(pal->pixelAspectH, 16);
    EXPECT_EQ(pal->pixelAspectV, 15);
    EXPECT_EQ(pal->rate, 25);
    EXPECT_FALSE(s.find(2)->interlaced);
    EXPECT_EQ(s.find(9), nullptr);
}

TEST(VideoStandards, OnlyTheTextTrueMeansInterlaced)
{
    testsupport::TempDir dir;
    // "1" and "TRUE" both read as not interlaced.
    const auto file = dir.write("s.xml", "<s>" + standard("a", "false", 1) + standard("b", "1", 2)
                                             + standard("c", "TRUE", 3) + standard("d", "true", 4) + "</s>");
    VideoStandards s(file.string());
    ASSERT_EQ(s.size(), 4u);
    for (int mode = 1; mode <= 4; ++mode)
        EXPECT_EQ(s.find(mode)->interlaced, mode == 4) << mode;
}

TEST(VideoStandards, AMissingAttributeEndsTheLoadKeepingWhatCameBefore)
{
    testsupport::TempDir dir;
    // The second standard has no rate attribute.
    const auto file = dir.write("s.xml", "<s>" + standard("a", "true", 1)
                                             + "<standard name=\"b\" interlaced=\"true\" top=\"0\" height=\"1\" "
                                               "width=\"1\" pixelAspectH=\"1\" pixelAspectV=\"1\" mode=\"2\"/>"
                                             + standard("c", "true", 3) + "</s>");
    VideoStandards s;
    // Load stops at b, so c after it is never read.
    EXPECT_FALSE(s.load(file.string()));
    EXPECT_EQ(s.size(), 1u);
    EXPECT_NE(s.find(1), nullptr);

    // A missing file fails and also drops the standard loaded before.
    EXPECT_FALSE(s.load((dir / "missing.xml").string()));
    EXPECT_EQ(s.size(), 0u);
}

TEST(VideoStandards, SelectKeepsThePreviousChoiceForAnUnknownMode)
{
    testsupport::TempDir dir;
    const auto file = dir.write("s.xml", "<s>" + standard("a", "true", 5) + standard("b", "false", 6) + "</s>");
    VideoStandards s(file.string());
    EXPECT_FALSE(s.hasSelected());
    EXPECT_TRUE(s.select(6));
    // An unknown mode returns false and leaves mode 6 selected.
    EXPECT_FALSE(s.select(7));
    EXPECT_EQ(s.getSelected().name, ax::String(L"b"));
    ASSERT_TRUE(s.load(file.string()));
    EXPECT_FALSE(s.hasSelected());
}

TEST(VideoStandards, NoExternalDtdOrInclusionIsLoaded)
{
    // An external DTD that would supply a missing attribute, and an inclusion that would
    // add a standard: read as plain input, neither takes effect.
    testsupport::TempDir dir;
    // The DTD would supply a default name for standard elements that lack one.
    dir.write("defaults.dtd", "<!ATTLIST standard name CDATA \"FROMDTD\">");
    dir.write("included.xml", standard("INCLUDED", "true", 7));
    const std::string noName = "<standard interlaced=\"true\" top=\"0\" height=\"1\" width=\"1\" "
                               "pixelAspectH=\"1\" pixelAspectV=\"1\" rate=\"1\" mode=\"8\"/>";
    const auto file = dir.write("s.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE s SYSTEM \"defaults.dtd\">\n"
                                         "<s xmlns:xi=\"http://www.w3.org/2001/XInclude\">"
                                         + standard("a", "true", 1) + "<xi:include href=\"included.xml\"/>" + noName
                                         + "</s>");
    VideoStandards s;
    EXPECT_FALSE(s.load(file.string()));   // the standard without a name ends the load
    // The standard before the inclusion is kept. Mode 7 could only come from the included file,
    // and mode 8 only from the DTD's default name.
    EXPECT_NE(s.find(1), nullptr);
    EXPECT_EQ(s.find(7), nullptr);
    EXPECT_EQ(s.find(8), nullptr);
}
