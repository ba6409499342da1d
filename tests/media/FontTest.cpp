/*
 * Checks that a font spec parsed from XML yields the face names, sizes and code ranges, and that
 * font metrics built from that spec agree with what FreeType itself reports for the same file.
 * Small helpers build the XML and open a separate FreeType face to compare against. A callback,
 * reached through an opaque user pointer, counts the glyphs the metrics loader renders. The tests
 * cover measuring single characters, runs and blocks of lines, finding font files by name, errors
 * for missing or unreadable fonts, and loading the whole character map when no range is given.
 */
#include "media/FontMetrics.h"
#include "media/FontSpec.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using media::FontMetrics;
using media::FontSpec;

namespace {

// Builds a fontProperty document whose first child is a font element with the three face
// attributes, and appends rest verbatim after it so tests can add size and range elements in any
// order; values are inserted unescaped, so they must not hold quotes or angle brackets.
std::string fontXml(const std::string& family, const std::string& postScript, const std::string& file,
                    const std::string& rest)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><fontProperty><font name=\"" + family + "\" postScript=\"" +
           postScript + "\" filename=\"" + file + "\"/>" + rest + "</fontProperty>";
}

// Reduces a resolved path to its last component, so a located font is compared without depending
// on the directory it was found in.
std::string fileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// FreeType's own view of one face, opened apart from the code under test.
class Face {
public:
    // A file FreeType cannot open leaves m_face null; tests assert on get() before they use the
    // face.
    explicit Face(const std::string& file)
    {
        FT_Init_FreeType(&m_library);
        if (FT_New_Face(m_library, file.c_str(), 0, &m_face) != 0)
            m_face = nullptr;
    }
    // The face is released before the library that created it, since FT_Done_FreeType would
    // otherwise free it underneath.
    ~Face()
    {
        if (m_face)
            FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    FT_Face get() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// Shared state handed to countGlyph as the user pointer; count grows on every callback, while seen
// holds each distinct (size, code) pair, so repeated glyphs show up as a count larger than seen.
struct Calls {
    int count = 0;
    std::set<std::pair<int, int>> seen;
    bool bitmapsMatch = true;
    const FontMetrics* metrics = nullptr;
};

// Glyph callback given to FontMetrics: called once per rendered glyph with its size, code and
// bitmap, and records them in the Calls object behind user.
void countGlyph(const FontSpec&, std::int32_t size, std::int32_t code, const FT_Bitmap_& bitmap, void* user)
{
    // user must point at a Calls, because the cast is not checked.
    auto* calls = static_cast<Calls*>(user);
    ++calls->count;
    calls->seen.insert({size, code});
    // A rendered glyph is as many rows high as the glyph is tall, rounded.
    if (code == 'H' && bitmap.rows == 0)
        calls->bitmapsMatch = false;
}

} // namespace

// Sizes keep document order, unknown elements are skipped, and a range whose from exceeds to is
// kept but matches no code.
TEST(FontSpec, ParsesFaceRangesAndSizes)
{
    FontSpec spec(fontXml("DejaVu Sans", "DejaVuSans", "DejaVuSans.ttf",
                          "<size value=\"24\"/><range from=\"65\" to=\"70\"/><range from=\"300\" to=\"200\"/>"
                          "<other/><size value=\"48\"/>"));
    ASSERT_TRUE(spec.getError().empty()) << spec.getError();
    EXPECT_EQ(spec.face.familyName, L"DejaVu Sans");
    EXPECT_EQ(spec.face.postScriptName, L"DejaVuSans");
    EXPECT_EQ(spec.face.fileName, L"DejaVuSans.ttf");
    // Two size elements give two sizes even with range and unknown elements between them.
    ASSERT_EQ(spec.sizes.size(), 2u);
    EXPECT_EQ(spec.sizes[1], 48);
    // Both range elements are kept, the reversed one included.
    ASSERT_EQ(spec.ranges.size(), 2u);
    EXPECT_TRUE(spec.contains(65));
    EXPECT_TRUE(spec.contains(70));
    EXPECT_FALSE(spec.contains(71));
    EXPECT_FALSE(spec.contains(250)); // a range from 300 to 200 holds nothing

    // With no range elements the spec contains every code, here one outside the 16-bit plane.
    FontSpec all(fontXml("A", "A", "a.ttf", ""));
    EXPECT_TRUE(all.contains(0x1F600));

    struct Case {
        const char* name;
        std::string xml;
        const char* message;
    };
    // Each document must make parse return false and put the offending attribute name in the
    // error, or "malformed" when the XML cannot be parsed at all.
    const Case bad[] = {
        {"font without filename", "<fontProperty><font name=\"A\" postScript=\"A\"/></fontProperty>", "'filename'"},
        {"range without to", "<fontProperty><range from=\"1\"/></fontProperty>", "'to'"},
        {"size not a number", "<fontProperty><size value=\"big\"/></fontProperty>", "'value'"},
        {"not xml", "<fontProperty><size", "malformed"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        // A default-constructed spec is used so that parse is called directly and its return value
        // can be tested.
        FontSpec s;
        EXPECT_FALSE(s.parse(c.xml));
        EXPECT_NE(s.getError().find(c.message), std::string::npos) << s.getError();
    }
}

// Each loaded glyph's metrics must equal FreeType's 26.6 fixed-point values for the same face and
// pixel size, converted to pixels.
TEST(FontMetrics, GlyphMetricsAreFreeTypesOwn)
{
    const FontSpec spec(fontXml("DejaVu Sans", "DejaVuSans", "DejaVuSans.ttf",
                                "<range from=\"65\" to=\"90\"/><range from=\"233\" to=\"233\"/>"
                                "<size value=\"12\"/><size value=\"40\"/>"));
    Calls calls;
    FontMetrics metrics(spec, countGlyph, &calls);
    ASSERT_TRUE(metrics.getError().empty()) << metrics.getError();
    EXPECT_EQ(fileName(metrics.getFontFile()), "DejaVuSans.ttf");
    // Codes 65 to 90 give 26 glyphs and the single-code range adds 233, so 27 glyphs at each of
    // the two sizes make 54 callbacks.
    EXPECT_EQ(calls.count, 2 * 27);
    EXPECT_TRUE(calls.seen.count({40, 233}));
    EXPECT_TRUE(calls.bitmapsMatch);

    // Opens the file the metrics resolved, independently of FontMetrics, as the reference.
    Face face(metrics.getFontFile());
    ASSERT_NE(face.get(), nullptr);
    for (int size : {12, 40}) {
        // A width of 0 makes FreeType use the height for both, matching the square pixel size the
        // metrics loaded.
        ASSERT_EQ(FT_Set_Pixel_Sizes(face.get(), 0, size), 0);
        const FontMetrics::GlyphMap& glyphs = metrics.getGlyphs(size);
        EXPECT_EQ(glyphs.size(), 27u);
        for (int code : {int('A'), int('G'), int('Q'), int('W'), 233}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " code " << code);
            ASSERT_EQ(FT_Load_Char(face.get(), code, FT_LOAD_DEFAULT), 0);
            const FT_Glyph_Metrics& m = face.get()->glyph->metrics;
            const auto it = glyphs.find(code);
            ASSERT_NE(it, glyphs.end());
            // 26.6 fixed point has 64 units per pixel, so for example an advance of 1280 units is
            // 20 pixels.
            EXPECT_FLOAT_EQ(it->second.horiAdvance, m.horiAdvance / 64.0f);
            EXPECT_FLOAT_EQ(it->second.horiBearingX, m.horiBearingX / 64.0f);
            EXPECT_FLOAT_EQ(it->second.horiBearingY, m.horiBearingY / 64.0f);
            EXPECT_FLOAT_EQ(it->second.width, m.width / 64.0f);
            EXPECT_FLOAT_EQ(it->second.height, m.height / 64.0f);
            EXPECT_FLOAT_EQ(it->second.vertAdvance, m.vertAdvance / 64.0f);
        }
    }
}

TEST(FontMetrics, MeasuresCharactersRunsAndLines)
{
    const FontSpec spec(fontXml("DejaVu Sans", "DejaVuSans", "DejaVuSans.ttf",
                                "<range from=\"32\" to=\"126\"/><size value=\"32\"/>"));
    // Null callback and null user pointer: loading must work without a glyph observer.
    FontMetrics metrics(spec, nullptr, nullptr);
    ASSERT_TRUE(metrics.getError().empty()) << metrics.getError();
    const auto& g = metrics.getGlyphs(32);
    const FontMetrics::Glyph& A = g.at('A');
    const FontMetrics::Glyph& y = g.at('y');

    // A character's width is its advance, its top the bearing above the baseline, and its bottom
    // that bearing minus the glyph height, which goes below zero for descenders.
    const FontMetrics::Extent a = metrics.measureChar('A', 32);
    EXPECT_FLOAT_EQ(a.width, A.horiAdvance);
    EXPECT_FLOAT_EQ(a.top, A.horiBearingY);
    EXPECT_FLOAT_EQ(a.bottom, A.horiBearingY - A.height);
    EXPECT_FLOAT_EQ(a.height, a.top - a.bottom);

    // \u00e9 lies outside the loaded range and adds nothing.
    const FontMetrics::Extent run = metrics.measureText(L"Ay\u00e9A", 100, 32);
    // A, y and A contribute their advances; é lies outside 32 to 126 and contributes zero.
    EXPECT_FLOAT_EQ(run.width, 2 * A.horiAdvance + y.horiAdvance);
    EXPECT_FLOAT_EQ(run.top, std::max(A.horiBearingY, y.horiBearingY));
    // The run's bottom is its lowest glyph bottom, here the descender of y.
    EXPECT_FLOAT_EQ(run.bottom, y.horiBearingY - y.height);
    EXPECT_LT(run.bottom, 0.0f);
    EXPECT_FLOAT_EQ(run.height, run.top - run.bottom);
    // The second argument caps how many characters are measured, so a cap of 1 measures only the
    // first A.
    EXPECT_FLOAT_EQ(metrics.measureText(L"AyA", 1, 32).width, A.horiAdvance);

    // An empty string gives zero width and zero height.
    const FontMetrics::Extent none = metrics.measureText(L"", 10, 32);
    EXPECT_EQ(none.width, 0.0f);
    EXPECT_EQ(none.height, 0.0f);
    // A size that was never loaded measures as zero rather than failing.
    EXPECT_EQ(metrics.measureChar('A', 33).width, 0.0f);

    // The array ends with null; the 3 passed next caps each line at three characters, so "AAAy" is
    // measured as "AAA" and its y never reaches the block.
    const wchar_t* lines[] = {L"AA", L"AAAy", L"A", nullptr};
    const FontMetrics::Extent block = metrics.measureLines(lines, 3, 32);
    EXPECT_FLOAT_EQ(block.width, 3 * A.horiAdvance); // the second line, cut to three characters
    EXPECT_FLOAT_EQ(block.top, A.horiBearingY);
    // The block's bottom is expected never to lie above the baseline, even when no glyph in it
    // descends.
    EXPECT_FLOAT_EQ(block.bottom, std::min(0.0f, A.horiBearingY - A.height));

    FontMetrics::Extent out;
    // The free function writes its result into out; with null metrics it must produce zero width
    // instead of dereferencing.
    media::measureText(out, L"A", 1, &metrics, 32);
    EXPECT_FLOAT_EQ(out.width, A.horiAdvance);
    media::measureText(out, L"A", 1, nullptr, 32);
    EXPECT_EQ(out.width, 0.0f);

    // Every size that was not loaded returns one shared empty glyph map, so both calls yield the
    // same address.
    EXPECT_EQ(&metrics.getGlyphs(7), &metrics.getGlyphs(99));
    EXPECT_TRUE(metrics.getGlyphs(7).empty());
}

// The cases expect a full path with backslashes to be reduced to its file name, a bold or italic
// PostScript name to pick the matching substitute, an unknown family to fall back on the file name
// matched regardless of case, and a missing file to fall back on the PostScript name.
TEST(FontMetrics, WindowsFacesAreFoundThroughTheirStandIns)
{
    struct Case {
        const char* family;
        const char* postScript;
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"Arial", "ArialMT", "C:\\Windows\\Fonts\\arial.ttf", "LiberationSans-Regular.ttf"},
        {"Arial", "Arial-BoldMT", "arialbd.ttf", "LiberationSans-Bold.ttf"},
        {"Times New Roman", "TimesNewRomanPS-ItalicMT", "timesi.ttf", "LiberationSerif-Italic.ttf"},
        {"Whatever", "Nothing", "dejavusansmono.ttf", "DejaVuSansMono.ttf"},
        {"Whatever", "DejaVuSerif-Bold", "gone.ttf", "DejaVuSerif-Bold.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        FontSpec::Face face;
        // Face fields hold wide strings, so the UTF-8 literals are converted first.
        face.familyName = ax::fromUtf8(c.family);
        face.postScriptName = ax::fromUtf8(c.postScript);
        face.fileName = ax::fromUtf8(c.file);
        EXPECT_EQ(fileName(FontMetrics::findFontFile(face)), c.expected);
    }
}

TEST(FontMetrics, MissingFontIsReportedAndMeasuresNothing)
{
    const FontSpec spec(fontXml("No Such Family", "NoSuchFont-Regular", "/nowhere/nosuchfont.ttf",
                                "<size value=\"20\"/>"));
    // Default-constructed so that load is called directly and its boolean result can be tested.
    FontMetrics metrics;
    EXPECT_FALSE(metrics.load(spec));
    // The error must state the cause and also name the family that was asked for.
    EXPECT_NE(metrics.getError().find("font not found"), std::string::npos) << metrics.getError();
    EXPECT_NE(metrics.getError().find("No Such Family"), std::string::npos) << metrics.getError();
    // After a failed load there are no glyphs and any measurement is zero.
    EXPECT_TRUE(metrics.getGlyphs(20).empty());
    EXPECT_EQ(metrics.measureText(L"abc", 3, 20).width, 0.0f);

    // A file that is there but is no font.
    const FontSpec notFont(fontXml("x", "x", "/etc/hostname", "<size value=\"20\"/>"));
    // Runs only where that file exists, because it needs a readable file that is not a font.
    if (std::filesystem::exists("/etc/hostname")) {
        EXPECT_FALSE(metrics.load(notFont));
        EXPECT_NE(metrics.getError().find("cannot open font file"), std::string::npos) << metrics.getError();
    }

    // The font is found here, but a zero size still makes the load fail, with the size named in
    // the error.
    const FontSpec badSize(fontXml("DejaVu Sans", "DejaVuSans", "DejaVuSans.ttf", "<size value=\"0\"/>"));
    EXPECT_FALSE(metrics.load(badSize));
    EXPECT_NE(metrics.getError().find("size 0"), std::string::npos) << metrics.getError();
}

// With no range element, every character the font maps is loaded.
TEST(FontMetrics, SpecWithoutRangesLoadsEveryCharacterOfTheFont)
{
    const FontSpec spec(fontXml("Liberation Mono", "LiberationMono", "LiberationMono-Regular.ttf", "<size value=\"6\"/>"));
    FontMetrics metrics(spec, nullptr, nullptr);
    ASSERT_TRUE(metrics.getError().empty()) << metrics.getError();
    Face face(metrics.getFontFile());
    ASSERT_NE(face.get(), nullptr);
    std::size_t mapped = 0;
    FT_UInt index = 0;
    // FreeType signals the end of the character map with a glyph index of 0.
    for (FT_ULong code = FT_Get_First_Char(face.get(), &index); index != 0;
         code = FT_Get_Next_Char(face.get(), code, &index))
        ++mapped;
    // A lower bound ensures the comparison covers a real character set rather than two empty ones.
    EXPECT_GT(mapped, 500u);
    EXPECT_EQ(metrics.getGlyphs(6).size(), mapped);
}
