#pragma once
// Small helpers shared by the readers of this module's XML: attribute look-up with strict
// integer parsing, and a memory reader that takes no DTD, no entities and no network.

#include <libxml/xmlreader.h>

#include <cstdint>
#include <memory>
#include <string>

namespace media {
namespace xml {

struct ReaderDeleter {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
using Reader = std::unique_ptr<xmlTextReader, ReaderDeleter>;

// A reader over UTF-8 text. Parse errors are collected into *error (the first one, with
// its line) instead of going to stderr.
Reader openMemory(const std::string& text, std::string* error);

// The attribute's text; false when the element does not carry it.
bool attribute(xmlTextReader* reader, const char* name, std::string& out);
// The attribute as a whole decimal 32-bit number; false when it is missing or is not one
// (status says which: 0 present and valid, 1 missing, 2 not a number).
bool intAttribute(xmlTextReader* reader, const char* name, std::int32_t& out, int* status = nullptr);
bool parseInt(const std::string& text, std::int32_t& out);

} // namespace xml
} // namespace media
