/*
 * Locates a font file for a face description and collects per-size glyph metrics with FreeType,
 * then answers width and vertical extent queries from those tables. findFontFile tries the named
 * path first, then fontconfig searches by file name, PostScript name and family in turn, all on a
 * private configuration built once. load turns each requested size into a GlyphMap of every
 * character in the spec's ranges, optionally passing each rendered bitmap to a callback. The
 * measure methods read only m_glyphs, so sizes or characters never loaded measure as zero; the
 * free functions wrap them and give zeros for a null metrics object.
 */
#include "media/FontMetrics.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <algorithm>
#include <cctype>
#include <cwchar>
#include <filesystem>
#include <vector>

namespace media {

namespace {

rlog::RLogChannel* fontLog = RLOG_CHANNEL("debug/media/font");

// Lets getGlyphs return a reference even for a size never loaded.
const FontMetrics::GlyphMap kNoGlyphs;

// Lowercases byte by byte through unsigned char, so only ASCII letters change; used for
// case-insensitive name comparisons.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isFile(const std::string& name)
{
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

std::string fcString(FcPattern* pattern, const char* object, int id = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, id, &value) != FcResultMatch || !value)
        return std::string();
    return reinterpret_cast<const char*>(value);
}

// A configuration of this module's own, loaded once and released at exit, so that the
// look-ups neither depend on nor disturb the one the toolkit may hold.
class FontConfig {
public:
    // Built on first use and destroyed at program exit; it is null when loading the configuration
    // failed, which findFontFile checks before any search.
    static FcConfig* get()
    {
        static FontConfig instance;
        return instance.m_config;
    }
    ~FontConfig()
    {
        if (m_config)
            FcConfigDestroy(m_config);
    }

private:
    FontConfig()
        : m_config(FcInitLoadConfigAndFonts())
    {
    }
    FcConfig* m_config;
};

// A font file whose name (without folder) is the one a font description from another
// machine names.
std::string findByFileName(const std::string& fileName)
{
    // Only the last path component is compared, case-insensitively, e.g.
    // "/usr/share/fonts/Foo.TTF" matches a description naming "foo.ttf"; the first font listed
    // with that name wins.
    const std::string wanted = lower(std::filesystem::path(fileName).filename().string());
    if (wanted.empty())
        return std::string();
    std::string found;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(FontConfig::get(), pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont && found.empty(); ++i) {
        const std::string file = fcString(fonts->fonts[i], FC_FILE);
        if (lower(std::filesystem::path(file).filename().string()) == wanted)
            found = file;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

std::string findByPostScriptName(const std::string& postScript)
{
    if (postScript.empty())
        return std::string();
    std::string found;
    FcPattern* pattern = FcPatternCreate();
    // The pattern restricts the listing to fonts with exactly this PostScript name; the first one
    // listed is taken.
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScript.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(FontConfig::get(), pattern, objects);
    if (fonts && fonts->nfont > 0)
        found = fcString(fonts->fonts[0], FC_FILE);
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// The best face of the family, in the style the PostScript name suggests. Fontconfig
// always answers with some font; it counts only when its family is the one asked for
// or one that the configuration binds to it as a stand-in (a metric-compatible alias,
// such as Liberation Sans for Arial), not a generic fallback.
std::string findByFamily(const std::string& family, const std::string& postScript)
{
    if (family.empty())
        return std::string();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // The style is guessed by substring, e.g. "Serif-BoldItalic" lowercases to "serif-bolditalic"
    // and asks for bold weight and italic slant.
    const std::string style = lower(postScript);
    if (style.find("bold") != std::string::npos)
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos)
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    // Substitution extends the family list with configured aliases and defaults, recording each
    // entry's binding.
    FcConfigSubstitute(FontConfig::get(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::vector<std::string> acceptable;
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        // Families appended with a weak binding are left out, so only the requested name and
        // strongly bound substitutes are accepted.
        if (value.type == FcTypeString && binding != FcValueBindingWeak)
            acceptable.push_back(lower(reinterpret_cast<const char*>(value.u.s)));
    }

    std::string found;
    FcResult result;
    FcPattern* match = FcFontMatch(FontConfig::get(), pattern, &result);
    if (match) {
        // A matched font may carry several family names; they are tried in order until one is
        // acceptable.
        for (int i = 0; found.empty(); ++i) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, i, &name) != FcResultMatch)
                break;
            if (std::find(acceptable.begin(), acceptable.end(), lower(reinterpret_cast<const char*>(name))) !=
                acceptable.end())
                found = fcString(match, FC_FILE);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

std::string FontMetrics::findFontFile(const FontSpec::Face& face)
{
    const std::string fileName = ax::toUtf8(face.fileName);
    if (isFile(fileName))
        return fileName;
    // Without a configuration only a path that already exists can be found.
    if (!FontConfig::get())
        return std::string();
    std::string found = findByFileName(fileName);
    if (found.empty())
        found = findByPostScriptName(ax::toUtf8(face.postScriptName));
    if (found.empty())
        found = findByFamily(ax::toUtf8(face.familyName), ax::toUtf8(face.postScriptName));
    return found;
}

bool FontMetrics::load(const FontSpec& spec, GlyphCallback callback, void* user)
{
    // Earlier results are dropped first; after a failing size, the maps of sizes loaded before it
    // stay in m_glyphs.
    m_error.clear();
    m_glyphs.clear();
    m_fontFile = findFontFile(spec.face);
    if (m_fontFile.empty()) {
        m_error = "font not found: file '" + ax::toUtf8(spec.face.fileName) + "', family '" +
                  ax::toUtf8(spec.face.familyName) + "', PostScript name '" + ax::toUtf8(spec.face.postScriptName) + "'";
        rLog(fontLog, "%s", m_error.c_str());
        return false;
    }

    // A FreeType library is made for this load alone and released on every path that leaves after
    // this point.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        m_error = "cannot start FreeType";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, m_fontFile.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        m_error = "cannot open font file '" + m_fontFile + "'";
        rLog(fontLog, "%s", m_error.c_str());
        return false;
    }

    bool ok = true;
    for (const std::int32_t size : spec.sizes) {
        // Sizes are in 26.6 units with both resolutions 0, which FreeType treats as 72 dpi, so
        // size 12 becomes 768 and one point is one pixel.
        if (size <= 0 || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0) != 0) {
            m_error = "cannot set the font size " + std::to_string(size) + " on '" + m_fontFile + "'";
            rLog(fontLog, "%s", m_error.c_str());
            ok = false;
            break;
        }
        GlyphMap& glyphs = m_glyphs[size];
        FT_UInt index = 0;
        // Walks the face's charmap in code order; a glyph index of 0 ends the walk.
        for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
            // Codes beyond the int32 range or outside the spec's ranges are skipped, as are glyphs
            // that fail to load, without setting an error.
            if (code > 0x7FFFFFFF || !spec.contains(static_cast<std::int32_t>(code)))
                continue;
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
                continue;
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            Glyph g;
            // 26.6 fixed point to pixels, e.g. an advance of 448 becomes 7.0.
            g.height = m.height / 64.0f;
            g.horiAdvance = m.horiAdvance / 64.0f;
            g.horiBearingX = m.horiBearingX / 64.0f;
            g.horiBearingY = m.horiBearingY / 64.0f;
            g.vertAdvance = m.vertAdvance / 64.0f;
            g.vertBearingX = m.vertBearingX / 64.0f;
            g.vertBearingY = m.vertBearingY / 64.0f;
            g.width = m.width / 64.0f;
            glyphs[static_cast<std::int32_t>(code)] = g;
            if (callback)
                callback(spec, size, static_cast<std::int32_t>(code), face->glyph->bitmap, user);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

const FontMetrics::GlyphMap& FontMetrics::getGlyphs(std::int32_t size) const
{
    auto it = m_glyphs.find(size);
    return it == m_glyphs.end() ? kNoGlyphs : it->second;
}

FontMetrics::Extent FontMetrics::measureChar(std::int32_t code, std::int32_t size) const
{
    Extent e;
    const GlyphMap& glyphs = getGlyphs(size);
    auto it = glyphs.find(code);
    if (it == glyphs.end())
        return e;
    e.width = it->second.horiAdvance;
    e.top = it->second.horiBearingY;
    // Bottom is the top minus the glyph height, e.g. bearing 7 and height 10 give top 7, bottom
    // -3, height 10.
    e.bottom = it->second.horiBearingY - it->second.height;
    e.height = e.top - e.bottom;
    return e;
}

FontMetrics::Extent FontMetrics::measureText(const wchar_t* text, std::int32_t count, std::int32_t size) const
{
    // Top and bottom start at 0, so the extent always includes the baseline; characters without a
    // glyph add nothing, and a count of 0 or less gives zeros.
    Extent e;
    if (!text)
        return e;
    const GlyphMap& glyphs = getGlyphs(size);
    for (std::int32_t i = 0; i < count && text[i] != 0; ++i) {
        auto it = glyphs.find(static_cast<std::int32_t>(text[i]));
        if (it == glyphs.end())
            continue;
        e.width += it->second.horiAdvance;
        e.top = std::max(e.top, it->second.horiBearingY);
        e.bottom = std::min(e.bottom, it->second.horiBearingY - it->second.height);
    }
    e.height = e.top - e.bottom;
    return e;
}

FontMetrics::Extent FontMetrics::measureLines(const wchar_t* const* lines, std::int32_t count, std::int32_t size) const
{
    Extent e;
    // The width is that of the widest line; a null list or a negative count gives zeros.
    for (const wchar_t* const* line = lines; line && *line; ++line) {
        const std::size_t length = std::wcslen(*line);
        const std::int32_t n = static_cast<std::int32_t>(std::min<std::size_t>(length, count < 0 ? 0 : count));
        const Extent l = measureText(*line, n, size);
        e.width = std::max(e.width, l.width);
        e.top = std::max(e.top, l.top);
        e.bottom = std::min(e.bottom, l.bottom);
    }
    e.height = e.top - e.bottom;
    return e;
}

void measureChar(FontMetrics::Extent& out, std::int32_t code, const FontMetrics* metrics, std::int32_t size)
{
    // Each free function gives an all-zero extent for a null metrics object.
    out = metrics ? metrics->measureChar(code, size) : FontMetrics::Extent();
}

void measureText(FontMetrics::Extent& out, const wchar_t* text, std::int32_t count, const FontMetrics* metrics,
                 std::int32_t size)
{
    out = metrics ? metrics->measureText(text, count, size) : FontMetrics::Extent();
}

void measureLines(FontMetrics::Extent& out, const wchar_t* const* lines, std::int32_t count,
                  const FontMetrics* metrics, std::int32_t size)
{
    out = metrics ? metrics->measureLines(lines, count, size) : FontMetrics::Extent();
}

} // namespace media
