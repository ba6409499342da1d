/*
 * Helpers over the libxml2 text reader. openMemory builds a Reader over a string and sends the
 * first parser error into the caller's string. attribute, parseInt and intAttribute read an
 * attribute as text or as a 32-bit integer.
 */
#include "media/XmlText.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace media {
namespace xml {

namespace {

void collectError(void* arg, const char* message, xmlParserSeverities severity, xmlTextReaderLocatorPtr locator)
{
    auto* error = static_cast<std::string*>(arg);
    // Only the first error is kept: once the string holds a message, later callbacks return at
    // once. Warnings are ignored.
    if (!error || !error->empty())
        return;
    if (severity != XML_PARSER_SEVERITY_ERROR && severity != XML_PARSER_SEVERITY_VALIDITY_ERROR)
        return;
    std::string text = message ? message : "parse error";
    // Trailing line breaks are trimmed so the message reads as one line after its line number.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    *error = "line " + std::to_string(xmlTextReaderLocatorLineNumber(locator)) + ": " + text;
}

} // namespace

Reader openMemory(const std::string& text, std::string* error)
{
    // The parser takes the length as an int.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error)
            *error = "text too large";
        return Reader();
    }
    // No DTD loading, no entity substitution, no network: the text may come from anywhere.
    Reader reader(xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // The handler is only installed when the caller passed a string. It writes to that string, so
    // the string must outlive the reader.
    if (reader && error)
        xmlTextReaderSetErrorHandler(reader.get(), collectError, error);
    return reader;
}

bool attribute(xmlTextReader* reader, const char* name, std::string& out)
{
    xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return false;
    // The value is allocated by libxml2, so it is copied into out before xmlFree.
    out = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return true;
}

bool parseInt(const std::string& text, std::int32_t& out)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // Trailing spaces and tabs are accepted, but nothing else: "42 " parses and "42x" fails.
    while (*end == ' ' || *end == '\t')
        ++end;
    // errno was reset above so ERANGE reflects only this call. "3000000000" fits a long long but
    // exceeds the int32 range and is refused. On failure, out is left unchanged.
    if (end == begin || *end != '\0' || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

// status is 1 when the attribute is missing, 2 when it is not an integer, and 0 on success.
bool intAttribute(xmlTextReader* reader, const char* name, std::int32_t& out, int* status)
{
    std::string text;
    if (!attribute(reader, name, text)) {
        if (status)
            *status = 1;
        return false;
    }
    if (!parseInt(text, out)) {
        if (status)
            *status = 2;
        return false;
    }
    if (status)
        *status = 0;
    return true;
}

} // namespace xml
} // namespace media
