/*
 * Keeps the store's name/value preferences. load reads each `preference` element below the root,
 * and getValue and setValue work on the entries in memory. save writes them through libxml2's text
 * writer into a memory buffer and hands the complete bytes to writeFileReplacing. Changes made
 * with setValue reach the file only through save.
 */
#include "permissionFramework/PreferenceMap.h"

#include "permissionFramework/AtomicFile.h"
#include "permissionFramework/XmlStreamReader.h"

#include <libxml/xmlwriter.h>
#include <memory>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

namespace ax {

namespace {

rlog::RLogChannel* prefChannel = RLOG_CHANNEL("debug/permissions");

struct BufferDeleter {
    void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};
struct WriterDeleter {
    void operator()(xmlTextWriter* w) const { xmlFreeTextWriter(w); }
};

} // namespace

void PreferenceMap::load(const std::string& path)
{
    m_path = path;
    auto reader = XmlStreamReader::openFile(path);
    if (!reader || !reader->start())
        return;
    // Entries read before a parse error stay loaded; the error is only logged.
    do {
        if (!reader->isStart("preference") || reader->depth() != 1)
            continue;
        String name, value;
        reader->forEachChild([&](const std::string& child) {
            if (child == "name")
                name = String(reader->readText());
            else if (child == "value")
                value = String(reader->readText());
            return true;
        });
        // A name that was seen before keeps its first value, and the later entry is dropped.
        if (!find(name)) {
            auto* p = new Preference { name, value };
            insert(name, p);
        }
    } while (reader->read());
    if (reader->failed())
        rLog(prefChannel, "preferences '%s' end early: the file is not well formed", path.c_str());
}

bool PreferenceMap::save(const std::string& path) const
{
    // A path given here is used once and does not replace the remembered one.
    const std::string target = path.empty() ? m_path : path;
    if (target.empty())
        return false;
    try {
        // The deleters free the buffer and the writer on every return, an exception included.
        std::unique_ptr<xmlBuffer, BufferDeleter> buffer(xmlBufferCreate());
        if (!buffer)
            return false;
        std::unique_ptr<xmlTextWriter, WriterDeleter> writer(xmlNewTextWriterMemory(buffer.get(), 0));
        if (!writer)
            return false;
        auto x = [](const char* s) { return reinterpret_cast<const xmlChar*>(s); };
        // Each libxml2 call returns a negative number on failure, and the chain stops at the first
        // one.
        bool ok = xmlTextWriterStartDocument(writer.get(), "1.0", "UTF-8", nullptr) >= 0
            && xmlTextWriterStartElement(writer.get(), x("root")) >= 0;
        // Once a write has failed, the remaining entries are skipped.
        for (const auto& entry : *this) {
            if (!ok)
                break;
            std::string name = entry.second->name.toString();
            std::string value = entry.second->value.toString();
            // libxml2's writer escapes markup characters in the name and the value.
            ok = xmlTextWriterStartElement(writer.get(), x("preference")) >= 0
                && xmlTextWriterWriteElement(writer.get(), x("name"), x(name.c_str())) >= 0
                && xmlTextWriterWriteElement(writer.get(), x("value"), x(value.c_str())) >= 0
                && xmlTextWriterEndElement(writer.get()) >= 0;
        }
        ok = ok && xmlTextWriterEndElement(writer.get()) >= 0 && xmlTextWriterEndDocument(writer.get()) >= 0;
        // The writer is freed before the buffer is read, which flushes its last output into the
        // buffer; reading it earlier could give text that is not complete.
        writer.reset();
        if (!ok)
            return false;
        // The length comes from the buffer, so the bytes are exactly what was written.
        std::string bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                          static_cast<std::size_t>(xmlBufferLength(buffer.get())));
        if (!writeFileReplacing(target, bytes)) {
            rLog(prefChannel, "unable to write preferences '%s'", target.c_str());
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        rLog(prefChannel, "unable to save preferences '%s': %s", target.c_str(), e.what());
        return false;
    }
}

String PreferenceMap::getValue(const String& name) const
{
    const Preference* p = find(name);
    // A missing entry and an entry with an empty value both give "".
    return p ? p->value : String();
}

void PreferenceMap::setValue(const String& name, const String& value)
{
    // Nothing is saved here; the caller must call save to keep the change.
    if (Preference* p = find(name))
        p->value = value;
    else
        insert(name, new Preference { name, value });
}

} // namespace ax
