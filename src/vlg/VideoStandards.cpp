/*
 * Reads the standards XML file with libxml2's streaming reader and keeps one VideoStandard per
 * `standard` element, keyed by its mode attribute, along with an optional selected mode. The
 * helpers in the anonymous namespace hold libxml2's allocated results in unique_ptrs with
 * deleters, so every return path frees them. They also fetch attributes as strings or base-10
 * integers. select must succeed before getSelected returns anything but the shared default record.
 * find and getSelected hand out references into the map, which the next load clears.
 */
#include "vlg/VideoStandards.h"

#include <libxml/xmlreader.h>
#include <rlog/rlog.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

rlog::RLogChannel* logChannel()
{
    // The function-local static creates the channel once, on first use.
    static rlog::RLogChannel* c = RLOG_CHANNEL("debug/media/standards");
    return c;
}

struct ReaderDeleter {
    void operator()(xmlTextReader* r) const { xmlFreeTextReader(r); }
};

struct XmlCharDeleter {
    void operator()(xmlChar* s) const { xmlFree(s); }
};
using XmlText = std::unique_ptr<xmlChar, XmlCharDeleter>;

bool attribute(xmlTextReader* reader, const char* name, std::string& out)
{
    XmlText value(xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name)));
    if (!value)
        return false;
    out = reinterpret_cast<const char*>(value.get());
    return true;
}

bool intAttribute(xmlTextReader* reader, const char* name, int& out)
{
    std::string text;
    if (!attribute(reader, name, text))
        return false;
    // strtol's end pointer is not checked, so "12px" reads as 12 and a non-numeric value as 0;
    // only a missing attribute fails.
    out = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

} // namespace

bool VideoStandards::load(const std::string& fileName)
{
    // The table and the selection are emptied first, so a failed load leaves a partial table with
    // nothing selected.
    m_standards.clear();
    m_hasSelected = false;

    // The file ships with the design program but is still read as outside input: no
    // network, no DTD fetched, no entities expanded, no inclusions followed.
    std::unique_ptr<xmlTextReader, ReaderDeleter> reader(
        xmlReaderForFile(fileName.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader) {
        rLog(logChannel(), "cannot open %s", fileName.c_str());
        return false;
    }
    int status = xmlTextReaderRead(reader.get());
    if (status != 1) {
        rLog(logChannel(), "cannot read the first node of %s", fileName.c_str());
        return false;
    }
    // xmlTextReaderRead returns 1 while nodes remain, 0 at the end and -1 on an error, and the
    // loop stops on either of the last two.
    for (; status == 1; status = xmlTextReaderRead(reader.get())) {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        const xmlChar* name = xmlTextReaderConstLocalName(reader.get());
        // Only the local name is compared, so a prefixed element such as x:standard is also taken.
        if (!name || std::strcmp(reinterpret_cast<const char*>(name), "standard") != 0)
            continue;

        VideoStandard s;
        std::string text, interlaced;
        bool ok = attribute(reader.get(), "name", text) && attribute(reader.get(), "interlaced", interlaced)
            && intAttribute(reader.get(), "top", s.top) && intAttribute(reader.get(), "height", s.height)
            && intAttribute(reader.get(), "width", s.width)
            && intAttribute(reader.get(), "pixelAspectH", s.pixelAspectH)
            && intAttribute(reader.get(), "pixelAspectV", s.pixelAspectV)
            && intAttribute(reader.get(), "rate", s.rate) && intAttribute(reader.get(), "mode", s.mode);
        if (!ok) {
            rLog(logChannel(), "a standard in %s lacks an attribute", fileName.c_str());
            return false;
        }
        s.name = ax::fromUtf8(text);
        // Only the exact text "true" sets interlace; "True" or "1" read as false.
        s.interlaced = interlaced == "true";
        m_standards[s.mode] = s;
    }
    if (status < 0) {
        rLog(logChannel(), "%s is not well-formed XML", fileName.c_str());
        return false;
    }
    return true;
}

bool VideoStandards::select(int mode)
{
    if (m_standards.find(mode) == m_standards.end())
        return false;
    m_selectedMode = mode;
    m_hasSelected = true;
    return true;
}

const VideoStandard& VideoStandards::getSelected() const
{
    // The default record is one static shared by every instance and returned by reference.
    static const VideoStandard none;
    const VideoStandard* s = m_hasSelected ? find(m_selectedMode) : nullptr;
    return s ? *s : none;
}

const VideoStandard* VideoStandards::find(int mode) const
{
    auto it = m_standards.find(mode);
    return it == m_standards.end() ? nullptr : &it->second;
}
