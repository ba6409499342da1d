/*
 * Builds the files a test runtime folder holds: permission definitions, the scrambled users file,
 * policy files and preferences. Each is XML written into memory with libxml2 and then stored under
 * the runtime's directory. Writer wraps one memory text writer, definitionFile and usersXml shape
 * the element trees, and Runtime's methods choose the paths under permissions/, data/ and
 * policies/. Users are scrambled with the store's own routine before writing, so the store reads
 * them as it would read a real file.
 */
#include "StoreFixture.h"

#include "permissionFramework/UserStoreCrypto.h"

#include <libxml/xmlwriter.h>
#include <stdexcept>

namespace fixture {

namespace {

// A thin libxml2 text writer into memory, the way the store's writer builds its files.
class Writer {
public:
    // The buffer is declared before the writer, so it exists when the writer that fills it is
    // created.
    Writer()
        : m_buffer(xmlBufferCreate())
        , m_writer(xmlNewTextWriterMemory(m_buffer, 0))
    {
        xmlTextWriterStartDocument(m_writer, "1.0", "UTF-8", nullptr);
    }
    // finish may already have freed the writer; the buffer is freed in every case.
    ~Writer()
    {
        if (m_writer)
            xmlFreeTextWriter(m_writer);
        xmlBufferFree(m_buffer);
    }
    void start(const char* name) { xmlTextWriterStartElement(m_writer, x(name)); }
    void end() { xmlTextWriterEndElement(m_writer); }
    void element(const char* name, const std::string& text)
    {
        start(name);
        xmlTextWriterWriteString(m_writer, x(text.c_str()));
        end();
    }
    // Ending the document closes any open elements, and freeing the writer flushes it into the
    // buffer before the buffer is read. Call it once; start, end and element must not follow it.
    std::string finish()
    {
        xmlTextWriterEndDocument(m_writer);
        xmlFreeTextWriter(m_writer);
        m_writer = nullptr;
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(m_buffer)), xmlBufferLength(m_buffer));
    }

private:
    // libxml2 takes unsigned xmlChar strings; the bytes are passed unchanged.
    static const xmlChar* x(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
    xmlBuffer* m_buffer;
    xmlTextWriter* m_writer;
};

// A block of name and value pairs for group rights and policy topics, without the type and
// description a definition file has.
void writeBlock(Writer& w, const std::vector<ValueCategory>& categories)
{
    w.start("permissions");
    for (const auto& c : categories) {
        w.start("category");
        w.element("name", c.name);
        for (const auto& p : c.permissions) {
            w.start("permission");
            w.element("name", p.name);
            w.element("value", p.value);
            w.end();
        }
        w.end();
    }
    w.end();
}

} // namespace

// Each permission gets its name, type, default value and description.
std::string definitionFile(const std::vector<DefinedCategory>& categories)
{
    Writer w;
    w.start("permissions");
    for (const auto& c : categories) {
        w.start("category");
        w.element("name", c.name);
        for (const auto& p : c.permissions) {
            w.start("permission");
            w.element("name", p.name);
            w.element("type", p.type);
            w.element("value", p.value);
            w.element("description", p.description);
            w.end();
        }
        w.end();
    }
    w.end();
    return w.finish();
}

// Users, then groups, then group memberships, then policies; each field is written even when
// empty, and enabled is copied as text.
std::string usersXml(const UsersFile& file)
{
    Writer w;
    w.start("entities");
    for (const auto& u : file.users) {
        w.start("user");
        w.element("name", u.name);
        w.element("password", u.password);
        w.element("enabled", u.enabled);
        w.element("fullname", u.fullname);
        w.element("description", u.description);
        w.element("ftpHandle", u.ftpHandle);
        w.element("ftpPassword", u.ftpPassword);
        w.end();
    }
    for (const auto& g : file.groups) {
        w.start("group");
        w.element("name", g.name);
        w.element("enabled", g.enabled);
        w.element("description", g.description);
        writeBlock(w, g.permissions);
        w.end();
    }
    w.start("groupMembers");
    // Each parentName is followed by a sibling member element, so only their order pairs a group
    // with its members; a group with no members still gets an empty entry.
    for (const auto& g : file.groups) {
        w.element("parentName", g.name);
        w.start("member");
        for (const auto& m : g.members)
            w.element("name", m);
        w.end();
    }
    w.end();
    w.start("policies");
    for (const auto& p : file.policies) {
        w.start("topic");
        w.element("name", p.topic);
        writeBlock(w, p.permissions);
        w.end();
    }
    w.end();
    w.end();
    return w.finish();
}

// Writing a placeholder and removing it leaves the permissions folder in place, still empty.
Runtime::Runtime()
{
    m_dir.write("permissions/.keep", "");
    std::filesystem::remove(m_dir / "permissions/.keep");
    std::filesystem::create_directories(m_dir / "data");
}

void Runtime::addDefinitions(const std::string& fileName, const std::vector<DefinedCategory>& categories)
{
    m_dir.write("permissions/" + fileName, definitionFile(categories));
}

void Runtime::writeUsers(const UsersFile& file)
{
    std::string text = usersXml(file);
    // Scrambled in place before writing, so the bytes on disk are what the store expects.
    ax::UserStoreCrypto::scramble(text);
    writeUsersBytes(text);
}

// Writes the bytes as given, for users files that must not be scrambled again.
void Runtime::writeUsersBytes(const std::string& bytes)
{
    m_dir.write("data/users.xml", bytes);
}

// Each topic lists the policy files that belong to it.
void Runtime::writePolicyMain(const std::vector<std::pair<std::string, std::vector<std::string>>>& topics)
{
    Writer w;
    w.start("policies");
    for (const auto& t : topics) {
        w.start("topic");
        w.element("name", t.first);
        for (const auto& f : t.second)
            w.element("file", f);
        w.end();
    }
    w.end();
    m_dir.write("policies/policy_main.xml", w.finish());
}

void Runtime::writePolicyFile(const std::string& fileName, const std::vector<DefinedCategory>& categories)
{
    m_dir.write("policies/" + fileName, definitionFile(categories));
}

void Runtime::writePreferences(const std::vector<std::pair<std::string, std::string>>& entries)
{
    Writer w;
    w.start("root");
    for (const auto& e : entries) {
        w.start("preference");
        w.element("name", e.first);
        w.element("value", e.second);
        w.end();
    }
    w.end();
    m_dir.write("data/preferences.xml", w.finish());
}

// Three bool switches and the int Max Jobs with a default of 4.
std::vector<DefinedCategory> standardDefinitions()
{
    return { { "Clipwarden",
               { { "Upload", "bool", "false", "Upload media" },
                 { "Download", "bool", "false", "Download media" },
                 { "Delete", "bool", "false", "Delete media" },
                 { "Max Jobs", "int", "4", "Jobs at once" } } } };
}

} // namespace fixture
