/*
 * Holds the categories of named rights and fills them from XML. parseDirectory lists a folder's
 * "*.xml" files, sorts them by name and hands each one to readDefinitionFile. That walks the
 * `category` elements through readCategory and readPermission in create mode. The users file's
 * blocks come through readPermissionsBlock in values mode, which only changes rights that already
 * exist. Lookups either throw (getPermission), give null (findPermission) or fall back to a
 * default (getBool false, getInt -1).
 */
#include "permissionFramework/PermissionManager.h"

#include "permissionFramework/XmlStreamReader.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace ax {

PermissionManager::PermissionManager(const PermissionManager& other)
    : ReaderInterface()
    , WriterInterface()
{
    copyFrom(other);
}

PermissionManager& PermissionManager::operator=(const PermissionManager& other)
{
    if (this != &other) {
        // The old rights must go first: addPermission keeps a right already held under a name, so
        // without this the other set's values would never replace ours.
        m_categories.clear();
        copyFrom(other);
    }
    return *this;
}

void PermissionManager::copyFrom(const PermissionManager& other)
{
    // Each right is cloned, so the two sets share no Permission objects.
    for (const auto& c : other.m_categories)
        for (const auto& p : *c.second)
            addPermission(c.first, p.second->clone());
}

Permission& PermissionManager::getPermission(const String& category, const String& name) const
{
    Category* c = m_categories.find(category);
    if (!c)
        AX_THROW(permission_error, "permission category not found");
    Permission* p = c->find(name);
    if (!p)
        AX_THROW(permission_error, "permision name not found");
    return *p;
}

Permission* PermissionManager::findPermission(const String& category, const String& name) const
{
    Category* c = m_categories.find(category);
    return c ? c->find(name) : nullptr;
}

bool PermissionManager::getBool(const String& category, const String& name)
{
    // An IntPermission under that name fails the cast and reads as false, like a missing right.
    auto* p = dynamic_cast<BoolPermission*>(findPermission(category, name));
    return p && p->getValue();
}

int PermissionManager::getInt(const String& category, const String& name)
{
    auto* p = dynamic_cast<IntPermission*>(findPermission(category, name));
    return p ? p->getValue() : -1;
}

Permission* PermissionManager::addPermission(const String& category, Permission* permission)
{
    // The set takes the right in every case: when the category already holds that name, owned
    // deletes the new one on return, so the caller must use the returned pointer and not the one
    // it passed.
    std::unique_ptr<Permission> owned(permission);
    Category* c = m_categories.find(category);
    if (!c)
        c = m_categories.insert(category, new Category);
    Permission* held = c->insert(permission->getName(), permission);
    if (held == permission)
        owned.release();
    return held;
}

void PermissionManager::grantAllSwitches()
{
    for (auto& c : m_categories)
        for (auto& p : *c.second)
            if (auto* b = dynamic_cast<BoolPermission*>(p.second))
                b->setValue(true);
}

void PermissionManager::getCategoryNames(std::vector<String>& out) const
{
    for (const auto& c : m_categories)
        out.push_back(c.first);
}

void PermissionManager::parseDirectory(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            // Hidden entries, "." and "..", and names too short for an extension are skipped. The
            // extension is lowered first, so "Users.XML" is read too.
            if (name.empty() || name[0] == '.' || name.size() < 4)
                continue;
            std::string ext = name.substr(name.size() - 4);
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (ext != ".xml")
                continue;
            struct stat st;
            // The folder must end with a separator, as the name is appended directly. stat follows
            // links, and only regular files are kept.
            if (stat((folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            files.push_back(name);
        }
        closedir(dir);
    }
    // The first definition of a right wins, so the order must not depend on the file
    // system: take the files by name, as a listing sorted without regard to case would.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return StringICompare()(String(a), String(b));
    });
    // The first file that fails stops the walk with an exception; rights from the files before it
    // stay in the set.
    for (const std::string& f : files)
        if (!readDefinitionFile(folder + f))
            AX_THROW(parse_error, "unable to parse permission file");
}

bool PermissionManager::readDefinitionFile(const std::string& path)
{
    auto reader = XmlStreamReader::openFile(path);
    if (!reader || !reader->start())
        return false;
    do {
        // Only categories directly below the root are read; deeper ones are ignored here.
        if (reader->isStart("category") && reader->depth() == 1)
            if (!readCategory(*reader, ReadMode::Create))
                return false;
    } while (reader->read());
    // A file that breaks off with a parse error reports false, even though the categories read
    // before the break stay.
    return !reader->failed();
}

bool PermissionManager::readPermissionsBlock(XmlStreamReader& reader, ReadMode mode)
{
    return reader.forEachChild([&](const std::string& child) {
        // readCategory's own result is not used; a parse error still shows through reader.failed.
        if (child == "category")
            readCategory(reader, mode);
        return true;
    }) && !reader.failed();
}

bool PermissionManager::readCategory(XmlStreamReader& reader, ReadMode mode)
{
    Category* selected = nullptr;
    bool ok = reader.forEachChild([&](const std::string& child) {
        if (child == "name") {
            String name(reader.readText());
            selected = m_categories.find(name);
            if (!selected) {
                // A block of values for a category nobody defined is passed over whole.
                if (mode == ReadMode::Values)
                    return false;
                selected = m_categories.insert(name, new Category);
            }
        } else if (child == "permission" && selected) {
            readPermission(reader, *selected, mode);
        }
        return true;
    });
    return ok && !reader.failed();
}

bool PermissionManager::readPermission(XmlStreamReader& reader, Category& category, ReadMode mode)
{
    String name;
    Permission* selected = nullptr;
    return reader.forEachChild([&](const std::string& child) {
        if (child == "name") {
            name = String(reader.readText());
            // In create mode a name only names what the following type creates: a right
            // defined twice keeps its first definition, value and description included.
            selected = mode == ReadMode::Values ? category.find(name) : nullptr;
        } else if (child == "type") {
            std::string type = reader.readText();
            // Any other type text gives -1, which neither creates a right nor matches an existing
            // one.
            int kind = type == "bool" ? Permission::Bool : type == "int" ? Permission::Int : -1;
            if (mode == ReadMode::Values) {
                // A kind that differs from the defined right's drops the selection, so no value is
                // set on a right of the other kind.
                if (selected && selected->kind() != kind)
                    selected = nullptr;
            } else if (kind >= 0 && !name.empty() && !category.find(name)) {
                Permission* p = kind == Permission::Bool ? static_cast<Permission*>(new BoolPermission(name))
                                                         : new IntPermission(name);
                selected = category.insert(name, p);
            } else {
                selected = nullptr;
            }
        } else if (child == "value") {
            // With nothing selected (an unknown type, a repeated definition, a right that is not
            // defined) the callback returns false at the value.
            if (!selected)
                return false;
            std::string text = reader.readText();
            if (auto* b = dynamic_cast<BoolPermission*>(selected))
                b->setValue(text == "true");
            else if (auto* i = dynamic_cast<IntPermission*>(selected))
                i->setValue(static_cast<std::int32_t>(String(text).toLong(10)));
        } else if (child == "description") {
            std::string text = reader.readText();
            // Descriptions are taken only when defining; a values block cannot change them.
            if (selected && mode == ReadMode::Create)
                selected->setDescription(String(text));
        }
        return true;
    });
}

} // namespace ax
