/*
 * Checks how DiagConfig reads a diagnostic XML file: the log file path, its size, and for each
 * component the list of channels it subscribes. A table pairs each document with whether load
 * succeeds and what the config holds afterwards, including partial results kept after a failure.
 * Separate tests cover missing files and nested entity expansion.
 */
#include "ax/DiagConfig.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Components = ax::DiagConfig::ComponentMap;

// One table row: a label for the trace, the XML text, the expected load result, and the path, size
// and component map that must be in place after load, whatever it returned.
struct Case {
    const char* what;
    std::string xml;
    bool loads;
    const wchar_t* path;
    std::int64_t size;
    Components components;
};

// Prepended to most rows; one row leaves it out to show that a document without a declaration
// still loads.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Size defaults to 1024 when absent, reads 0 when it is not a number, keeps a leading sign while
// dropping trailing text, and holds values past 32 bits. Only log elements directly under the root
// are read, and components lacking a name or channel are skipped. Duplicate channels stay in file
// order. A later file element replaces path and size, while components accumulate. Failing rows
// keep whatever was read before the fault.
const Case kCases[] = {
    {"channels of one component gather in file order", kDecl + R"(
        <diag><log><file path="desk.log" size="2048">
          <component name="net" channel="debug/ftp/control"/>
          <component name="threads" channel="debug/sched"/>
          <component name="net" channel="debug/telnet/error"/>
          <component name="net" channel="debug/ftp/control"/>
        </file></log></diag>)",
     true, L"desk.log", 2048,
     {{L"net", {L"debug/ftp/control", L"debug/telnet/error", L"debug/ftp/control"}},
      {L"threads", {L"debug/sched"}}}},
    {"size absent", kDecl + R"(<r><log><file path="a.log"></file></log></r>)", true, L"a.log",
     1024, {}},
    {"size not a number", kDecl + R"(<r><log><file path="a.log" size="big"></file></log></r>)",
     true, L"a.log", 0, {}},
    {"size with sign and trailing text",
     kDecl + R"(<r><log><file path="a.log" size=" -12kb"></file></log></r>)", true, L"a.log",
     -12, {}},
    {"size past 32 bits",
     kDecl + R"(<r><log><file path="a.log" size="5000000000"></file></log></r>)", true,
     L"a.log", 5000000000LL, {}},
    {"component lacking an attribute is passed over", kDecl + R"(
        <r><log><file path="a.log">
          <component name="net"/>
          <component channel="debug/x"/>
          <component name="zip" channel="debug/zip"/>
        </file></log></r>)",
     true, L"a.log", 1024, {{L"zip", {L"debug/zip"}}}},
    {"log deeper than depth 1 is not read", kDecl + R"(
        <r><group><log><file path="a.log"><component name="net" channel="debug"/></file></log>
        </group></r>)",
     true, L"", 0, {}},
    {"log as the root element is not read",
     kDecl + R"(<log><file path="a.log"><component name="net" channel="debug"/></file></log>)",
     true, L"", 0, {}},
    {"later file elements replace path and size, components add up", kDecl + R"(
        <r>
          <log><file path="one.log" size="1"><component name="a" channel="x"/></file></log>
          <other/>
          <log>
            <file path="two.log"><component name="a" channel="y"/></file>
            <component name="a" channel="outside a file"/>
          </log>
        </r>)",
     true, L"two.log", 1024, {{L"a", {L"x", L"y"}}}},
    {"no declaration reads as XML 1.0",
     R"(<r><log><file path="a.log"><component name="n" channel="c"/></file></log></r>)", true,
     L"a.log", 1024, {{L"n", {L"c"}}}},
    {"non-ASCII text survives",
     kDecl + "<r><log><file path=\"journal-\xc3\xa9t\xc3\xa9.log\">"
             "<component name=\"m\xc3\xa9\x64ia\" channel=\"debug/\xe2\x82\xac\"/></file></log></r>",
     true, L"journal-\u00e9t\u00e9.log", 1024, {{L"m\u00e9dia", {L"debug/\u20ac"}}}},
    {"empty file element runs on to a later file end tag", kDecl + R"(
        <r><log><file path="short.log"/><file path="later.log">
          <component name="n" channel="c"/></file></log></r>)",
     true, L"short.log", 1024, {{L"n", {L"c"}}}},
    {"empty log element reads on to the end of the document", kDecl + R"(
        <r><log/><file path="a.log"><component name="n" channel="c"/></file></r>)",
     true, L"a.log", 1024, {{L"n", {L"c"}}}},

    // Failures: what was read before stays.
    {"file without path",
     kDecl + R"(<r><log><file size="3"><component name="n" channel="c"/></file></log></r>)",
     false, L"", 0, {}},
    {"empty file element without a later end tag", kDecl + R"(
        <r><log><file path="short.log" size="7"/></log><x/></r>)",
     false, L"short.log", 7, {}},
    {"document ends inside a file element", kDecl + R"(
        <r><log><file path="a.log"><component name="n" channel="c"/>)",
     false, L"a.log", 1024, {{L"n", {L"c"}}}},
    {"XML 1.1", "<?xml version=\"1.1\"?><r><log><file path=\"a.log\"></file></log></r>", false,
     L"", 0, {}},
    {"empty document", "", false, L"", 0, {}},
    {"not XML", "path=a.log\nsize=3\n", false, L"", 0, {}},
    {"damage after the log", kDecl + R"(
        <r><log><file path="a.log"><component name="n" channel="c"/></file></log>)" +
                                 [] {
                                     // Builds 20000 empty elements so the damage sits far past the
                                     // log element; the load must still fail while the log values
                                     // stay.
                                     std::string filler;
                                     for (int i = 0; i < 20000; ++i)
                                         filler += "<x/>";
                                     return filler;
                                 }() + "<x></r>",
     false, L"a.log", 1024, {{L"n", {L"c"}}}},
    {"mismatched end tag inside a log", kDecl + R"(<r><log><b></c></log></r>)", false, L"", 0,
     {}},
    {"external entity is not fetched", kDecl + R"(<!DOCTYPE r [
        <!ENTITY secret SYSTEM "secret.txt">]>
        <r><log><file path="a.log">&secret;<component name="n" channel="c"/></file></log></r>)",
     true, L"a.log", 1024, {{L"n", {L"c"}}}},
};

TEST(DiagConfig, ReadsPathSizeAndChannelsAsWrittenAndFailsOnDamage)
{
    testsupport::TempDir dir;
    // If the external entity in the last row were fetched, this file would add a "leak" component,
    // but the expected map has only "n".
    dir.write("secret.txt", "<component name=\"leak\" channel=\"leak\"/>");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Every row rewrites the same diag.xml and uses a fresh DiagConfig, so no values carry
        // over between rows.
        auto file = dir.write("diag.xml", c.xml);
        ax::DiagConfig config;
        EXPECT_EQ(config.load(file.string()), c.loads);
        EXPECT_EQ(config.getPath(), ax::String(c.path));
        EXPECT_EQ(config.getSize(), c.size);
        EXPECT_EQ(config.getComponents(), c.components);
    }
}

TEST(DiagConfig, MissingFileLoadsNothing)
{
    testsupport::TempDir dir;
    ax::DiagConfig config;
    EXPECT_FALSE(config.load((dir / "diag.xml").string()));
    // Both a missing file and a path naming a folder fail, leaving no components and an empty
    // path.
    EXPECT_FALSE(config.load(dir.path().string())); // a folder
    EXPECT_TRUE(config.getComponents().empty());
    EXPECT_EQ(config.getPath(), L"");
}

TEST(DiagConfig, EntityExpansionCannotBlowUp)
{
    // Nested internal entities that would expand to gigabytes.
    std::string xml = kDecl + "<!DOCTYPE r [<!ENTITY a0 \"xxxxxxxxxx\">";
    // Each entity a1 to a9 holds ten references to the one before, so a9 would expand to 10 × 10^9
    // = 10^10 characters.
    for (int i = 1; i < 10; ++i)
        xml += "<!ENTITY a" + std::to_string(i) + " \"" +
               [&] {
                   std::string s;
                   for (int k = 0; k < 10; ++k)
                       s += "&a" + std::to_string(i - 1) + ";";
                   return s;
               }() + "\">";
    xml += "]><r><log><file path=\"&a9;\"><component name=\"n\" channel=\"c\"/></file></log></r>";
    testsupport::TempDir dir;
    ax::DiagConfig config;
    // The load result is not checked; the test only requires that the path stays under a million
    // characters either way.
    config.load(dir.write("diag.xml", xml).string());
    EXPECT_LT(config.getPath().size(), 1000000u);
}

} // namespace
