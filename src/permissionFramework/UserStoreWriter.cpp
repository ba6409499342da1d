// The write side of the users file "data/users.xml": the layout the reader of this
// library takes back, field by field.

#include "permissionFramework/AtomicFile.h"
#include "permissionFramework/UserManager.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <libxml/xmlwriter.h>
#include <memory>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>
#include <stdexcept>

namespace ax {

namespace {

rlog::RLogChannel* writeChannel = RLOG_CHANNEL("debug/permissions");

const xmlChar* x(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

void check(int rc, const char* what)
{
    if (rc < 0)
        throw std::runtime_error(std::string("unable to write ") + what);
}

void start(XmlTextWriter* w, const char* name)
{
    check(xmlTextWriterStartElement(w, x(name)), name);
}

void end(XmlTextWriter* w)
{
    check(xmlTextWriterEndElement(w), "end of element");
}

// Started, given its text and ended, so an empty value still gives the element.
void element(XmlTextWriter* w, const char* name, const std::string& text)
{
    start(w, name);
    check(xmlTextWriterWriteString(w, x(text.c_str())), name);
    end(w);
}

void element(XmlTextWriter* w, const char* name, const String& text)
{
    element(w, name, text.toString());
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

struct BufferDeleter {
    void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};
struct WriterDeleter {
    void operator()(xmlTextWriter* w) const { xmlFreeTextWriter(w); }
};

} // namespace

void PermissionManager::writeXml(XmlTextWriter* w) const
{
    // The containers are ordinal maps: categories and rights come out in ordinal order.
    start(w, "permissions");
    for (const auto& c : m_categories) {
        start(w, "category");
        element(w, "name", c.first);
        for (const auto& p : *c.second) {
            start(w, "permission");
            element(w, "name", p.second->getName());
            if (auto* b = dynamic_cast<const BoolPermission*>(p.second))
                element(w, "value", std::string(boolText(b->getValue())));
            else if (auto* n = dynamic_cast<const IntPermission*>(p.second))
                element(w, "value", std::to_string(n->getValue()));
            else
                element(w, "value", std::string());
            end(w);
        }
        end(w);
    }
    end(w);
}

bool UserManager::writeUser(XmlTextWriter* w, const User& user, const std::string& keyFile) const
{
    start(w, "user");
    element(w, "name", user.getName());
    // Never the typed text: a password held in the clear is hashed on its way out.
    element(w, "password", UserStoreCrypto::passwordForStorage(user.getPassword()));
    element(w, "enabled", std::string(boolText(user.isEnabled())));
    element(w, "fullname", user.getFullName());
    element(w, "description", user.getDescription());
    element(w, "ftpHandle", user.getFtpHandle());
    // The device password must be sent on, so it is sealed rather than hashed; an empty one
    // has nothing to hide and stays empty.
    const String& ftp = user.getFtpPassword();
    element(w, "ftpPassword", ftp.empty() ? ftp : UserStoreCrypto::secretForStorage(ftp, keyFile));
    end(w);
    return true;
}

bool UserManager::writeGroup(XmlTextWriter* w, const Group& group) const
{
    start(w, "group");
    element(w, "name", group.getName());
    element(w, "enabled", std::string(boolText(group.isEnabled())));
    element(w, "description", group.getDescription());
    if (group.getPermissions())
        group.getPermissions()->writeXml(w);
    else
        PermissionManager().writeXml(w);
    end(w);
    return true;
}

bool UserManager::writeGroupMembers(XmlTextWriter* w, const Group& group) const
{
    // No wrapper per group: the reader takes parentName and member as pairs.
    element(w, "parentName", group.getName());
    start(w, "member");
    for (const auto& m : group.getMembers())
        element(w, "name", m.second->getName());
    end(w);
    return true;
}

bool UserManager::writePolicies(XmlTextWriter* w, const PolicyManager& policies) const
{
    start(w, "policies");
    for (const auto& p : policies) {
        start(w, "topic");
        element(w, "name", p.first);
        p.second->writeXml(w);
        end(w);
    }
    end(w);
    return true;
}

bool UserManager::saveUsers(const std::string& baseFolder)
{
    const std::string path = baseFolder + "data/users.xml";
    const std::string keyFile = UserStoreCrypto::keyFileOf(baseFolder);
    std::string bytes;
    try {
        std::unique_ptr<xmlBuffer, BufferDeleter> buffer(xmlBufferCreate());
        if (!buffer)
            throw std::runtime_error("no memory for the users file");
        std::unique_ptr<xmlTextWriter, WriterDeleter> writer(xmlNewTextWriterMemory(buffer.get(), 0));
        if (!writer)
            throw std::runtime_error("no text writer for the users file");
        XmlTextWriter* w = writer.get();
        check(xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr), "document");
        start(w, "entities");
        for (const auto& e : *m_entities)
            if (auto* u = dynamic_cast<const User*>(e.second))
                writeUser(w, *u, keyFile);
        for (const auto& e : *m_entities)
            if (auto* g = dynamic_cast<const Group*>(e.second))
                writeGroup(w, *g);
        start(w, "groupMembers");
        for (const auto& e : *m_entities)
            if (auto* g = dynamic_cast<const Group*>(e.second))
                writeGroupMembers(w, *g);
        end(w);
        writePolicies(w, *m_policies);
        end(w);
        check(xmlTextWriterEndDocument(w), "end of document");
        writer.reset(); // flushes into the buffer
        bytes.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<std::size_t>(xmlBufferLength(buffer.get())));
    } catch (const std::exception& e) {
        rLog(writeChannel, "users file '%s' not written: %s", path.c_str(), e.what());
        return false;
    }
    UserStoreCrypto::scramble(bytes);
    // The file holds the password hashes and the sealed device passwords: owner only,
    // whatever mode an older copy had.
    if (!writeFileReplacing(path, bytes, 0600, true)) {
        rLog(writeChannel, "users file '%s' not written", path.c_str());
        return false;
    }
    clearModified();
    return true;
}

} // namespace ax
