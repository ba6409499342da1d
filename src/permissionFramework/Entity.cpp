/*
 * Copies entities, reports their changes to the listener, and keeps a group's members in a map
 * keyed by name. A copy gets its own copy of the rights but shares the listener pointer. Members
 * are borrowed pointers that the group neither creates nor deletes.
 */
#include "permissionFramework/Entity.h"

namespace ax {

Entity::Entity(const String& name)
    : m_name(name)
{
}

// The rights are copied deeply, so no two entities share one PermissionManager. The listener
// pointer is copied as is, so the copy reports to the same store.
Entity::Entity(const Entity& other)
    : m_name(other.m_name)
    , m_enabled(other.m_enabled)
    , m_description(other.m_description)
    , m_permissions(other.m_permissions ? new PermissionManager(*other.m_permissions) : nullptr)
    , m_listener(other.m_listener)
{
}

Entity& Entity::operator=(const Entity& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_enabled = other.m_enabled;
        m_description = other.m_description;
        m_permissions.reset(other.m_permissions ? new PermissionManager(*other.m_permissions) : nullptr);
        m_listener = other.m_listener;
    }
    return *this;
}

Entity::~Entity() = default;

// The listener hears of the rename even when the name is unchanged, and it gets both names so it
// can rekey its entry.
void Entity::setName(const String& name)
{
    String old = m_name;
    m_name = name;
    if (m_listener)
        m_listener->onEntityNameChanged(old, name);
}

void Entity::setEnabled(bool enabled)
{
    // Only a real change is reported. Setting the same value again is silent.
    bool changed = enabled != m_enabled;
    m_enabled = enabled;
    if (changed && m_listener)
        m_listener->onEntityChanged(this);
}

Group::Group(const String& name, const PermissionManager& definitions)
    : Entity(name)
{
    setPermissions(new PermissionManager(definitions));
}

bool Group::addMember(Entity* member)
{
    // emplace never overwrites, so a second member with a name already present is refused and
    // nothing is reported.
    bool added = m_members.emplace(member->getName(), member).second;
    if (added && getListener())
        getListener()->onMemberAdded(this, member);
    return added;
}

// Pointers are compared, not names, so another entity with the same name does not count as a
// member.
bool Group::hasMember(const Entity* member) const
{
    for (const auto& m : m_members)
        if (m.second == member)
            return true;
    return false;
}

void Group::renameMember(const String& oldName, const String& newName)
{
    auto it = m_members.find(oldName);
    // Nothing happens when the old name is absent or the new name is already in use, so a
    // collision cannot drop a member. The entity's own name is not changed here.
    if (it == m_members.end() || m_members.count(newName))
        return;
    Entity* e = it->second;
    m_members.erase(it);
    m_members.emplace(newName, e);
}

} // namespace ax
