/*
 * Loads the policy topics. load reads "policy_main.xml" in the folder, and each `topic` below its
 * root names a permission set and the definition files read into it. confinedPath only lets
 * through files whose resolved path lies inside the folder. getOrCreate tells the listener when it
 * adds a topic, while load adds topics without telling it.
 */
#include "permissionFramework/PolicyManager.h"

#include "permissionFramework/XmlStreamReader.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

namespace ax {

namespace {

rlog::RLogChannel* permChannel = RLOG_CHANNEL("debug/permissions");

std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    // realpath resolves links, "." and ".."; a path that does not exist gives "".
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The definition file a policy names, below the policies folder. A name that is absolute,
// climbs with "..", or leads (through a link) outside the folder gives "".
std::string confinedPath(const std::string& folder, std::string name)
{
    // Backslashes become slashes first, so "..\\x" is caught by the segment check below.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name[0] == '/')
        return std::string();
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        // Only a whole ".." segment is refused: "a/../b" fails here, while "a..b" passes on to the
        // resolved-path check.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return std::string();
        start = end + 1;
    }
    std::string base = realPath(folder);
    std::string target = realPath(folder + name);
    // Comparing with base + "/" refuses "/p/policies2/x" for the folder "/p/policies", and refuses
    // the folder itself. The folder must end with a separator, since the name is appended
    // directly.
    if (base.empty() || target.empty() || target.compare(0, base.size() + 1, base + "/") != 0)
        return std::string();
    return target;
}

} // namespace

PermissionManager* PolicyManager::getOrCreate(const String& topic)
{
    if (PermissionManager* p = find(topic))
        return p;
    PermissionManager* p = insert(topic, new PermissionManager);
    if (m_listener)
        m_listener->onPolicyChanged();
    return p;
}

bool PolicyManager::load(const std::string& folder)
{
    m_folder = folder;
    auto reader = XmlStreamReader::openFile(folder + "policy_main.xml");
    if (!reader || !reader->start())
        return false;
    bool ok = true;
    do {
        if (!reader->isStart("topic") || reader->depth() != 1)
            continue;
        PermissionManager* selected = nullptr;
        reader->forEachChild([&](const std::string& child) {
            if (child == "name") {
                String name(reader->readText());
                selected = find(name);
                if (!selected)
                    selected = insert(name, new PermissionManager);
            } else if (child == "file" && selected) {
                std::string file = reader->readText();
                std::string path = confinedPath(folder, file);
                if (path.empty()) {
                    rLog(permChannel, "policy file '%s' is not inside '%s'; not read", file.c_str(), folder.c_str());
                    // A refused or failing file marks the load as failed, but the walk goes on, so
                    // the other topics and files are still read.
                    ok = false;
                } else if (!selected->readDefinitionFile(path)) {
                    rLog(permChannel, "unable to read policy file '%s'", path.c_str());
                    ok = false;
                }
            }
            return true;
        });
    } while (reader->read());
    return ok && !reader->failed();
}

} // namespace ax
