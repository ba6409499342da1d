#pragma once
// A permission set: categories of named rights. The store keeps one as the definitions
// (every right that exists, with its default), one per group and one per policy topic.

#include "ax/Container.h"
#include "ax/String.h"
#include "permissionFramework/Permission.h"

#include <string>
#include <vector>

struct _xmlTextWriter; // libxml2's text writer

namespace ax {

class XmlStreamReader;
using XmlTextWriter = ::_xmlTextWriter;

class ReaderInterface {
public:
    virtual ~ReaderInterface() = default;
    virtual bool getBool(const String& category, const String& name) = 0;
    virtual int getInt(const String& category, const String& name) = 0;
};

class WriterInterface {
public:
    virtual ~WriterInterface() = default;
};

class PermissionManager : public ReaderInterface, public WriterInterface {
public:
    using Category = UTFStringContainerT<Permission>;
    using Categories = UTFStringContainerT<Category>;

    // How a block of rights is read: Create adds what it names (definition files);
    // Values only sets the values of rights that already exist (the users file).
    enum class ReadMode { Create, Values };

    PermissionManager() = default;
    PermissionManager(const PermissionManager& other);
    PermissionManager& operator=(const PermissionManager& other);

    // Throws permission_error "permission category not found" / "permision name not found".
    Permission& getPermission(const String& category, const String& name) const;
    // Null when the category or the right is not defined.
    Permission* findPermission(const String& category, const String& name) const;

    // The switch's value; false when undefined or not a switch.
    bool getBool(const String& category, const String& name) override;
    // The number's value; -1 when undefined or not a number.
    int getInt(const String& category, const String& name) override;

    // Adds a right unless the category already holds one of that name (the first stays).
    // Takes ownership in every case. Returns the right held afterwards.
    Permission* addPermission(const String& category, Permission* permission);

    // Sets every switch of the set to true (numbers keep their values).
    void grantAllSwitches();

    void getCategoryNames(std::vector<String>& out) const;
    // The name of the category holding this very object; "" when none does.
    String getCategoryOf(const Permission* permission) const;
    // Same categories and rights, each of the same kind and value.
    bool equals(const PermissionManager& other) const;

    // The `permissions` block of the users file: categories and rights in ordinal order,
    // each right with its name and value only (kind and description come from the
    // definitions when the file is read). Throws std::runtime_error when libxml2 fails.
    void writeXml(XmlTextWriter* writer) const;
    const Categories& categories() const { return m_categories; }
    bool empty() const { return m_categories.empty(); }

    // Reads every "*.xml" of the folder (by name, letter case ignored) as a definition file.
    // Throws parse_error "unable to parse permission file" at the first one that fails;
    // the definitions read before it stay.
    void parseDirectory(const std::string& folder);
    // One definition file: every `category` element below the root, in create mode.
    bool readDefinitionFile(const std::string& path);
    // Reads the `category` element the reader stands on. False on a parse error.
    bool readCategory(XmlStreamReader& reader, ReadMode mode);
    // Reads a `permissions` block (its `category` children). False on a parse error.
    bool readPermissionsBlock(XmlStreamReader& reader, ReadMode mode);

private:
    bool readPermission(XmlStreamReader& reader, Category& category, ReadMode mode);
    void copyFrom(const PermissionManager& other);

    Categories m_categories;
};

} // namespace ax
