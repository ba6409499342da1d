#pragma once
// Glyph metrics of a font at the sizes a text object uses, collected once with FreeType
// so that characters, runs and lines can be measured without touching the font again.

#include "media/FontSpec.h"

#include <cstdint>
#include <map>
#include <string>

struct FT_Bitmap_;

namespace media {

class FontMetrics {
public:
    // In pixels (FreeType's 26.6 values / 64).
    struct Glyph {
        float height = 0;
        float horiAdvance = 0;
        float horiBearingX = 0;
        float horiBearingY = 0; // top above the baseline
        float vertAdvance = 0;
        float vertBearingX = 0;
        float vertBearingY = 0;
        float width = 0;
    };
    struct Extent {
        float width = 0;
        float reserved1 = 0;
        float reserved2 = 0;
        float height = 0;
        float top = 0;
        float bottom = 0;
    };
    using GlyphMap = std::map<std::int32_t, Glyph>;
    // Called once per glyph loaded, with its rendered bitmap.
    using GlyphCallback = void (*)(const FontSpec& spec, std::int32_t size, std::int32_t code, const FT_Bitmap_& bitmap,
                                   void* user);

    FontMetrics() = default;
    FontMetrics(const FontSpec& spec, GlyphCallback callback, void* user) { load(spec, callback, user); }

    // Finds the face (its file, else through fontconfig by file name, PostScript name or
    // family, where a family stands for another only as a metric-compatible alias) and
    // renders every character of the ranges at every size. False (getError says why)
    // when no face is found or a size cannot be set.
    bool load(const FontSpec& spec, GlyphCallback callback = nullptr, void* user = nullptr);

    // The glyphs of that size; one shared empty map for a size never loaded.
    const GlyphMap& getGlyphs(std::int32_t size) const;
    // All zero for a character without a glyph.
    Extent measureChar(std::int32_t code, std::int32_t size) const;
    // The text's characters up to a NUL or count of them.
    Extent measureText(const wchar_t* text, std::int32_t count, std::int32_t size) const;
    // A list of NUL-terminated lines ended by a null entry; each measured up to count
    // characters.
    Extent measureLines(const wchar_t* const* lines, std::int32_t count, std::int32_t size) const;

    const std::string& getError() const { return m_error; }
    // The font file the face was loaded from.
    const std::string& getFontFile() const { return m_fontFile; }

    // The file of the face a font description names, or "" when none is found.
    static std::string findFontFile(const FontSpec::Face& face);

private:
    std::map<std::int32_t, GlyphMap> m_glyphs;
    std::string m_error;
    std::string m_fontFile;
};

void measureChar(FontMetrics::Extent& out, std::int32_t code, const FontMetrics* metrics, std::int32_t size);
void measureText(FontMetrics::Extent& out, const wchar_t* text, std::int32_t count, const FontMetrics* metrics,
                 std::int32_t size);
void measureLines(FontMetrics::Extent& out, const wchar_t* const* lines, std::int32_t count,
                  const FontMetrics* metrics, std::int32_t size);

} // namespace media
