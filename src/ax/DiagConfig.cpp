#include "ax/DiagConfig.h"

#include <libxml/xmlreader.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace ax {
namespace {

// One step of the reader: 1 a node, 0 the end of the document, -1 a parse error.
enum Step { kError = -1, kEnd = 0, kNode = 1 };

struct ReaderFree {
    void operator()(xmlTextReaderPtr r) const { xmlFreeTextReader(r); }
};
using Reader = std::unique_ptr<xmlTextReader, ReaderFree>;

struct XmlFree {
    void operator()(xmlChar* p) const { xmlFree(p); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFree>;

bool isElement(xmlTextReaderPtr r, int type, const char* name)
{
    if (xmlTextReaderNodeType(r) != type)
        return false;
    const xmlChar* n = xmlTextReaderConstName(r);
    return n && std::strcmp(reinterpret_cast<const char*>(n), name) == 0;
}

bool isStart(xmlTextReaderPtr r, const char* name)
{
    return isElement(r, XML_READER_TYPE_ELEMENT, name);
}

bool isEnd(xmlTextReaderPtr r, const char* name)
{
    return isElement(r, XML_READER_TYPE_END_ELEMENT, name);
}

XmlText attribute(xmlTextReaderPtr r, const char* name)
{
    return XmlText(xmlTextReaderGetAttribute(r, reinterpret_cast<const xmlChar*>(name)));
}

String narrow(const XmlText& text)
{
    return String(reinterpret_cast<const char*>(text.get()));
}

} // namespace

bool DiagConfig::load(const String& path)
{
    std::string file = path.toString();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    // Outside input: no network, no DTD, no entity expansion; errors are our result.
    Reader reader(xmlReaderForFile(file.c_str(), "UTF-8",
                                   XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET));
    if (!reader)
        return false;
    xmlTextReaderPtr r = reader.get();
    if (xmlTextReaderRead(r) != kNode)
        return false;
    const xmlChar* version = xmlTextReaderConstXmlVersion(r);
    if (!version || std::strcmp(reinterpret_cast<const char*>(version), "1.0") != 0)
        return false;

    // A file element: its path and size, then its components until its end tag. The
    // document ending first fails it.
    auto readFile = [&]() -> bool {
        XmlText filePath = attribute(r, "path");
        if (!filePath)
            return false;
        m_path = narrow(filePath);
        XmlText size = attribute(r, "size");
        m_size = size ? std::strtoll(reinterpret_cast<const char*>(size.get()), nullptr, 10)
                      : 1024;
        for (;;) {
            if (xmlTextReaderRead(r) != kNode)
                return false;
            if (isEnd(r, "file"))
                return true;
            if (isStart(r, "component")) {
                XmlText name = attribute(r, "name");
                XmlText channel = attribute(r, "channel");
                if (name && channel)
                    m_components[narrow(name)].push_back(narrow(channel));
            }
        }
    };

    // A log element: its file elements until its end tag.
    auto readLog = [&]() -> Step {
        for (;;) {
            int step = xmlTextReaderRead(r);
            if (step != kNode)
                return step == kEnd ? kEnd : kError;
            if (isEnd(r, "log"))
                return kNode;
            if (isStart(r, "file") && !readFile())
                return kError;
        }
    };

    for (;;) {
        if (isStart(r, "log") && xmlTextReaderDepth(r) == 1) {
            Step step = readLog();
            if (step == kError)
                return false;
            if (step == kEnd)
                return true;
        }
        int step = xmlTextReaderRead(r);
        if (step == kEnd)
            return true;
        if (step != kNode)
            return false; // not well-formed: a truncated or damaged file is not a configuration
    }
}

} // namespace ax
