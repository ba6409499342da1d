/*
 * Reads a font description from XML text into the face's names, its character code ranges and its
 * sizes, and tests whether a code falls within those ranges.
 */
#include "media/FontSpec.h"

#include "media/XmlText.h"

namespace media {

const std::vector<FontSpec::Range> FontSpec::kNoRanges;
// Ranges are inclusive on both ends, so 32 to 166 holds 135 codes.
const std::vector<FontSpec::Range> FontSpec::kAsciiRanges{{32, 166}};
const std::vector<FontSpec::Range> FontSpec::kLatin1Ranges{{32, 255}};

bool FontSpec::parse(const std::string& text)
{
    m_error.clear();
    std::string parseError;
    xml::Reader reader = xml::openMemory(text, &parseError);
    // Text that cannot be opened leaves the previous face, ranges and sizes untouched.
    if (!reader) {
        m_error = "cannot read the font text";
        return false;
    }
    // From here every field is reset; an element with a missing or bad attribute stops the parse
    // and leaves what was read so far.
    face.fileName.clear();
    face.familyName.clear();
    face.postScriptName.clear();
    ranges.clear();
    sizes.clear();

    auto missing = [this](const char* element, const char* attribute) {
        m_error = std::string("missing or bad attribute '") + attribute + "' of <" + element + ">";
        return false;
    };
    xmlTextReader* r = reader.get();
    int rc;
    while ((rc = xmlTextReaderRead(r)) == 1) {
        if (xmlTextReaderNodeType(r) != XML_READER_TYPE_ELEMENT)
            continue;
        const xmlChar* localName = xmlTextReaderConstLocalName(r);
        const std::string name = localName ? reinterpret_cast<const char*>(localName) : "";
        // A repeated font element overwrites the face; ranges and sizes accumulate, and any other
        // element is ignored.
        if (name == "font") {
            std::string family, postScript, fileName;
            if (!xml::attribute(r, "name", family))
                return missing("font", "name");
            if (!xml::attribute(r, "postScript", postScript))
                return missing("font", "postScript");
            if (!xml::attribute(r, "filename", fileName))
                return missing("font", "filename");
            face.familyName = ax::fromUtf8(family);
            face.postScriptName = ax::fromUtf8(postScript);
            face.fileName = ax::fromUtf8(fileName);
        } else if (name == "range") {
            Range range{};
            if (!xml::intAttribute(r, "from", range.from))
                return missing("range", "from");
            if (!xml::intAttribute(r, "to", range.to))
                return missing("range", "to");
            ranges.push_back(range);
        } else if (name == "size") {
            std::int32_t value = 0;
            if (!xml::intAttribute(r, "value", value))
                return missing("size", "value");
            sizes.push_back(value);
        }
    }
    // A negative read result means the XML was malformed partway; the content parsed before that
    // point is kept.
    if (rc < 0) {
        m_error = "malformed font XML: " + (parseError.empty() ? std::string("parse error") : parseError);
        return false;
    }
    return true;
}

bool FontSpec::contains(std::int32_t code) const
{
    // A spec with no ranges accepts every code.
    if (ranges.empty())
        return true;
    for (const Range& range : ranges) {
        if (range.from <= code && code <= range.to)
            return true;
    }
    return false;
}

} // namespace media
