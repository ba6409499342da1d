#pragma once
// A text object's font as its "font" property holds it: the face (file, family and
// PostScript names), the character code ranges to prepare and the pixel sizes in use.

#include "ax/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media {

class FontSpec {
public:
    struct Range {
        std::int32_t from;
        std::int32_t to;
    };
    struct Face {
        bool flag = false;
        ax::String fileName;
        ax::String familyName;
        ax::String postScriptName;
    };

    // Range lists kept for callers: none, printable ASCII up to 166, and Latin-1.
    static const std::vector<Range> kNoRanges;
    static const std::vector<Range> kAsciiRanges;
    static const std::vector<Range> kLatin1Ranges;

    FontSpec() = default;
    explicit FontSpec(const std::string& xml) { parse(xml); }

    // Reads the font property XML (UTF-8): <font name postScript filename>, <range from to>
    // and <size value> elements in any order. False (getError says why) when the text is
    // not XML or an element lacks an attribute; what was read before stays.
    bool parse(const std::string& xml);
    // True when this font description has no range or some range holds the code.
    bool contains(std::int32_t code) const;

    const std::string& getError() const { return m_error; }

    std::vector<Range> ranges;
    Face face;
    std::vector<std::int32_t> sizes;

private:
    std::string m_error;
};

} // namespace media
