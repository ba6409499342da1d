/*
 * Wraps a libxml2 text reader in a forward-only cursor: a factory builds it with network access
 * off and entities left unexpanded, and start reads the first node and checks the version.
 * readText and forEachChild then walk one element's content and leave the reader on that element's
 * end tag. A parse error latches m_failed, after which every read returns false, so both walkers
 * stop and the caller sees failed().
 */
#include "permissionFramework/XmlStreamReader.h"

#include <cstring>
#include <libxml/xmlreader.h>

namespace ax {

namespace {

// No XML_PARSE_NOENT (entities stay references), no XML_PARSE_DTDLOAD / DTDATTR / DTDVALID.
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Reports nothing; the caller turns a failure into its own error.
void quietErrors(void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {}

} // namespace

XmlStreamReader::XmlStreamReader(xmlTextReader* reader)
    : m_reader(reader)
{
    // Errors are silenced at construction, before any node is read, so no parse message is ever
    // printed.
    xmlTextReaderSetErrorHandler(m_reader, quietErrors, nullptr);
}

XmlStreamReader::~XmlStreamReader()
{
    // The object owns the libxml2 handle, which is why copying is deleted.
    xmlFreeTextReader(m_reader);
}

std::unique_ptr<XmlStreamReader> XmlStreamReader::openFile(const std::string& path)
{
    xmlTextReader* r = xmlReaderForFile(path.c_str(), nullptr, kOptions);
    if (!r)
        return nullptr;
    return std::unique_ptr<XmlStreamReader>(new XmlStreamReader(r));
}

std::unique_ptr<XmlStreamReader> XmlStreamReader::openMemory(const char* data, size_t size,
                                                             const std::string& url)
{
    // libxml2 takes the size as an int, so larger buffers are refused rather than truncated.
    if (size > static_cast<size_t>(INT32_MAX))
        return nullptr;
    xmlTextReader* r = xmlReaderForMemory(data, static_cast<int>(size), url.c_str(), nullptr, kOptions);
    if (!r)
        return nullptr;
    return std::unique_ptr<XmlStreamReader>(new XmlStreamReader(r));
}

bool XmlStreamReader::start()
{
    if (!read())
        return false;
    const xmlChar* version = xmlTextReaderConstXmlVersion(m_reader);
    return version && std::strcmp(reinterpret_cast<const char*>(version), "1.0") == 0;
}

bool XmlStreamReader::read()
{
    if (m_failed)
        return false;
    int rc = xmlTextReaderRead(m_reader);
    // rc is 1 for a node, 0 at the end of the document and negative on error. Only an error
    // latches m_failed.
    if (rc < 0)
        m_failed = true;
    return rc == 1;
}

bool XmlStreamReader::isStartElement() const
{
    return xmlTextReaderNodeType(m_reader) == XML_READER_TYPE_ELEMENT;
}

bool XmlStreamReader::isEndElement() const
{
    return xmlTextReaderNodeType(m_reader) == XML_READER_TYPE_END_ELEMENT;
}

bool XmlStreamReader::isEmptyElement() const
{
    return isStartElement() && xmlTextReaderIsEmptyElement(m_reader) == 1;
}

bool XmlStreamReader::isStart(const char* n) const
{
    if (!isStartElement())
        return false;
    const xmlChar* actual = xmlTextReaderConstName(m_reader);
    return actual && std::strcmp(reinterpret_cast<const char*>(actual), n) == 0;
}

int XmlStreamReader::depth() const
{
    return xmlTextReaderDepth(m_reader);
}

std::string XmlStreamReader::name() const
{
    const xmlChar* n = xmlTextReaderConstName(m_reader);
    return n ? reinterpret_cast<const char*>(n) : std::string();
}

std::string XmlStreamReader::readText()
{
    std::string text;
    if (!isStartElement() || isEmptyElement())
        return text;
    // The element's own depth tells its end tag apart from nested ones. With the element at depth
    // 2, its text sits at depth 3 and its end tag returns at depth 2.
    const int d = depth();
    while (read()) {
        const int type = xmlTextReaderNodeType(m_reader);
        if (type == XML_READER_TYPE_END_ELEMENT && depth() == d)
            return text;
        if (depth() == d + 1
            && (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA
                || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE
                || type == XML_READER_TYPE_WHITESPACE)) {
            const xmlChar* v = xmlTextReaderConstValue(m_reader);
            if (v)
                text += reinterpret_cast<const char*>(v);
        }
    }
    // This is reached only when read failed or the document ended before the end tag; both count
    // as failure.
    m_failed = true;
    return text;
}

bool XmlStreamReader::forEachChild(const std::function<bool(const std::string&)>& fn)
{
    if (!isStartElement())
        return false;
    if (isEmptyElement())
        return true;
    const int d = depth();
    bool more = true;
    while (read()) {
        if (isEndElement() && depth() == d)
            return true;
        // A grandchild never reaches fn, because of the depth check. Once fn returns false, the
        // remaining children are only read past, so the reader still stops on the end tag.
        if (more && isStartElement() && depth() == d + 1)
            more = fn(name());
    }
    m_failed = true;
    return false;
}

} // namespace ax
