/*
 * Gives packages ownership of a catalogue and an input, and serialises a manager's packages to and
 * from XML with libxml2. A package reports input changes through its manager's listener, so a
 * package outside any manager announces nothing. The manager keeps packages in a map ordered by id
 * and owns each one once it is inserted. Its XML is a mediaPackageManager root carrying nextId,
 * with one mediaPackage element per package; that element's catalog attribute holds the
 * catalogue's own XML as text. save and load wrap toXml and fromXml, and fromXml clears the
 * manager first.
 */
#include "media/MediaPackage.h"

#include "media/DirectShowInput.h"
#include "media/ReplacingFile.h"
#include "media/XmlText.h"

#include <libxml/xmlwriter.h>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <fstream>
#include <sstream>

namespace media {

namespace {

rlog::RLogChannel* packageLog = RLOG_CHANNEL("debug/media/package");

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

MediaPackageManagerListener* listenerOf(const MediaPackage* package)
{
    // The result is null when the package has no manager or the manager has no listener.
    return package->getManager() ? package->getManager()->getListener() : nullptr;
}

} // namespace

MediaPackage::~MediaPackage()
{
    if (m_ownsCatalog)
        delete m_catalog;
    deleteInput();
}

void MediaPackage::setCatalog(MediaCatalog* catalog)
{
    if (m_ownsCatalog && m_catalog != catalog)
        delete m_catalog;
    m_catalog = catalog;
    m_ownsCatalog = true;
}

MediaCatalog* MediaPackage::releaseCatalog()
{
    MediaCatalog* catalog = m_catalog;
    m_catalog = nullptr;
    m_ownsCatalog = false;
    return catalog;
}

void MediaPackage::setInput(MediaInput* input)
{
    // Returning early matters: deleteInput would otherwise delete the object that is about to be
    // stored.
    if (input == m_input)
        return;
    // The old input is announced as removed and deleted before the new one is stored and announced
    // as added.
    deleteInput();
    m_input = input;
    m_ownsInput = true;
    if (input && listenerOf(this))
        listenerOf(this)->onInputAdded(this, input);
}

MediaInput* MediaPackage::detachInput()
{
    MediaInput* input = m_input;
    // The listener hears of the detach while the package still points at the input.
    if (input && listenerOf(this))
        listenerOf(this)->onInputDetached(this, input);
    m_input = nullptr;
    m_ownsInput = false;
    return input;
}

void MediaPackage::deleteInput()
{
    if (m_input && m_ownsInput) {
        // The listener is told before the delete, so it can still use the input.
        if (listenerOf(this))
            listenerOf(this)->onInputRemoved(this, m_input);
        delete m_input;
    }
    m_input = nullptr;
    m_ownsInput = false;
}

MediaPackageManager::MediaPackageManager(const std::string& xml)
{
    fromXml(xml);
}

MediaPackageManager::~MediaPackageManager()
{
    clear();
}

bool MediaPackageManager::fail(const std::string& message)
{
    m_error = message;
    rLog(packageLog, "%s", message.c_str());
    return false;
}

std::int32_t MediaPackageManager::addPackage(MediaPackage* package)
{
    // Ids read from a file may lie ahead of the counter; the next free one is taken.
    while (m_packages.count(m_nextId))
        ++m_nextId;
    const std::int32_t id = m_nextId++;
    return insertPackage(package, id);
}

std::int32_t MediaPackageManager::insertPackage(MediaPackage* package, std::int32_t id)
{
    // On failure the package is not touched: no manager is set and the caller keeps it.
    if (!package || id <= 0 || m_packages.count(id))
        return -1;
    package->setManager(this);
    m_packages[id] = package;
    // A package that arrives with an input is announced first, then its input.
    if (m_listener) {
        m_listener->onPackageAdded(package);
        if (package->getInput())
            m_listener->onInputAdded(package, package->getInput());
    }
    rLog(packageLog, "MediaPackageManager; insertPackage, count = %d", getCount());
    return id;
}

MediaPackage* MediaPackageManager::getPackage(std::int32_t id) const
{
    auto it = m_packages.find(id);
    return it == m_packages.end() ? nullptr : it->second;
}

std::int32_t MediaPackageManager::getPackages(std::vector<MediaPackage*>& out) const
{
    for (const auto& entry : m_packages)
        out.push_back(entry.second);
    return getCount();
}

std::int32_t MediaPackageManager::getPackageId(const MediaPackage* package) const
{
    for (const auto& entry : m_packages)
        if (entry.second == package)
            return entry.first;
    return -1;
}

void MediaPackageManager::clear()
{
    // For each package, its input is deleted (announcing onInputRemoved), then the package is
    // announced as removed, then it is deleted.
    for (auto& entry : m_packages) {
        MediaPackage* package = entry.second;
        package->deleteInput();
        if (m_listener)
            m_listener->onPackageRemoved(package);
        delete package;
    }
    m_packages.clear();
    m_nextId = 1;
}

bool MediaPackageManager::toXml(std::string* out, bool factoryForm) const
{
    if (!out)
        return false;
    // The writer writes into a memory buffer. check records any failed writer call but writing
    // goes on, and out is filled only when every step succeeded.
    xmlBuffer* buffer = xmlBufferCreate();
    xmlTextWriter* writer = buffer ? xmlNewTextWriterMemory(buffer, 0) : nullptr;
    bool ok = writer != nullptr;
    auto check = [&ok](int rc) {
        if (rc < 0)
            ok = false;
    };
    if (ok) {
        check(xmlTextWriterStartDocument(writer, "1.0", "UTF-8", nullptr));
        check(xmlTextWriterStartElement(writer, X("mediaPackageManager")));
        check(xmlTextWriterWriteAttribute(writer, X("nextId"), X(std::to_string(m_nextId).c_str())));
        for (const auto& entry : m_packages) {
            std::string catalog;
            // A catalogue that fails to serialise fails the whole output. A package without a
            // catalogue gets an empty catalog attribute.
            if (entry.second->getCatalog() && !entry.second->getCatalog()->toXml(&catalog, factoryForm))
                ok = false;
            check(xmlTextWriterStartElement(writer, X("mediaPackage")));
            check(xmlTextWriterWriteAttribute(writer, X("id"), X(std::to_string(entry.first).c_str())));
            check(xmlTextWriterWriteAttribute(writer, X("name"), X(ax::toUtf8(entry.second->getName()).c_str())));
            check(xmlTextWriterWriteAttribute(writer, X("catalog"), X(catalog.c_str())));
            check(xmlTextWriterEndElement(writer));
        }
        check(xmlTextWriterEndElement(writer));
        check(xmlTextWriterEndDocument(writer));
        xmlFreeTextWriter(writer);
        if (ok)
            out->assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    }
    if (buffer)
        xmlBufferFree(buffer);
    return ok;
}

bool MediaPackageManager::fromXml(const std::string& text)
{
    // The old packages are deleted before parsing starts, so a failure part-way leaves only the
    // packages read before it.
    clear();
    m_error.clear();
    std::string parseError;
    // Parse errors land in parseError and are reported only when the loop ends without the root
    // being closed.
    xml::Reader reader = xml::openMemory(text, &parseError);
    if (!reader)
        return fail("cannot read the package XML");
    xmlTextReader* r = reader.get();
    bool first = true;
    std::int32_t nextId = 1;
    int rc;
    while ((rc = xmlTextReaderRead(r)) == 1) {
        const int type = xmlTextReaderNodeType(r);
        if (type == XML_READER_TYPE_DOCUMENT_TYPE)
            return fail("package XML may not carry a document type");
        const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r));
        const std::string element = name ? name : "";
        if (type == XML_READER_TYPE_ELEMENT) {
            // The first element must be the root with an integer nextId; any other first element
            // fails the load.
            if (first) {
                first = false;
                if (element != "mediaPackageManager" || !xml::intAttribute(r, "nextId", nextId))
                    return fail("not a package manager: mediaPackageManager with nextId expected");
                m_nextId = nextId;
                continue;
            }
            // Other elements are skipped, including any nested inside mediaPackage.
            if (element != "mediaPackage")
                continue;
            std::int32_t id = 0;
            std::string packageName;
            std::string catalogText;
            if (!xml::intAttribute(r, "id", id))
                return fail("mediaPackage without a valid id");
            if (!xml::attribute(r, "name", packageName))
                return fail("mediaPackage " + std::to_string(id) + " without name");
            if (!xml::attribute(r, "catalog", catalogText))
                return fail("mediaPackage " + std::to_string(id) + " without catalog");
            auto* package = new MediaPackage(ax::fromUtf8(packageName));
            // A catalogue that cannot be read whole keeps what was read of it.
            auto* catalog = new MediaCatalog(catalogText);
            if (!catalog->getError().empty())
                rLog(packageLog, "package %d: %s", id, catalog->getError().c_str());
            package->setCatalog(catalog);
            // A taken or non-positive id drops that one package; the load goes on.
            if (insertPackage(package, id) < 0) {
                rLog(packageLog, "package id %d taken or invalid; package dropped", id);
                delete package;
            }
        } else if (type == XML_READER_TYPE_END_ELEMENT && element == "mediaPackageManager") {
            // Success comes at the root's end tag, and nothing after it is read.
            return true;
        }
    }
    if (!parseError.empty())
        return fail("malformed package XML: " + parseError);
    // Reached when the reader stops before the root closes, at the end of the input or on an
    // error.
    return fail(first ? "no mediaPackageManager element" : "the mediaPackageManager element is not closed");
}

bool MediaPackageManager::save(const ax::String& fileName)
{
    std::string text;
    if (!toXml(&text))
        return fail("cannot write the package XML");
    std::string error;
    // ReplacingFile's error message becomes this manager's error.
    if (!ReplacingFile::write(ax::toUtf8(fileName), text, &error))
        return fail(error);
    return true;
}

bool MediaPackageManager::load(const ax::String& fileName)
{
    const std::string name = ax::toUtf8(fileName);
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return fail("cannot open packages '" + name + "'");
    std::ostringstream content;
    content << in.rdbuf();
    // bad() catches a read failure; opening failures were caught above.
    if (in.bad())
        return fail("cannot read packages '" + name + "'");
    return fromXml(content.str());
}

bool MediaPackageManager::openInput(MediaPackage* package, int kind, bool native)
{
    if (!package || !package->getCatalog())
        return false;
    MediaCatalog* catalog = package->getCatalog();
    if (kind == -1)
        kind = catalog->getType();
    MediaFileList files;
    catalog->getFiles(files);
    if (files.empty())
        return false;
    MediaInput* input = createInput(files, kind, native);
    package->setInput(input);
    if (!input)
        return false;
    // The input takes its size from the catalogue, not from the file.
    input->setWidth(catalog->getWidth());
    input->setHeight(catalog->getHeight());
    return true;
}

bool MediaPackageManager::openInput(std::int32_t id, int kind, bool native)
{
    return openInput(getPackage(id), kind, native);
}

std::uint32_t MediaPackageManager::getVideoFourCC(std::int32_t id) const
{
    const MediaPackage* package = getPackage(id);
    if (!package || !package->getCatalog())
        return 0;
    MediaFileList files;
    package->getCatalog()->getFiles(files);
    if (files.empty())
        return 0;
    // Only the first file's code is returned.
    return media::getVideoFourCC(files.front().source);
}

} // namespace media
