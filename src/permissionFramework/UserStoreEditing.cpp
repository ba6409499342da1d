// The editing side of the store: entities in and out, edited copies swapped in, group
// memberships, and the comparisons the editor uses to tell whether anything changed.

#include "permissionFramework/UserManager.h"

#include <algorithm>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

namespace ax {

namespace {

rlog::RLogChannel* editChannel = RLOG_CHANNEL("debug/permissions");

// Only users and groups are kept in the store. A null pointer or any other kind is refused by
// addEntity, removeEntity and replaceEntity.
bool storable(const Entity* e)
{
    return e && (e->kind() == Entity::UserKind || e->kind() == Entity::GroupKind);
}

} // namespace

// --- entities and groups

bool User::equals(const User& other) const
{
    // Every field the users file holds is compared. Passwords are compared as the stored strings,
    // so a password held as typed and its hash count as different.
    return getName() == other.getName() && isEnabled() == other.isEnabled()
        && getDescription() == other.getDescription() && m_password == other.m_password
        && m_ftpHandle == other.m_ftpHandle && m_ftpPassword == other.m_ftpPassword
        && m_fullName == other.m_fullName;
}

bool Group::equals(const Group& other) const
{
    // Equal counts plus the per-name lookup below prove that both member maps hold the same names.
    // With sizes 3 and 3 and each of mine found in theirs, no extra name can hide in theirs.
    if (getName() != other.getName() || isEnabled() != other.isEnabled()
        || getDescription() != other.getDescription() || m_members.size() != other.m_members.size())
        return false;
    for (const auto& m : m_members) {
        auto it = other.m_members.find(m.first);
        // Members are matched by map key and by the member's own name, not by pointer. A group
        // read back from a file, whose members are distinct objects, therefore still compares
        // equal.
        if (it == other.m_members.end() || it->second->getName() != m.second->getName())
            return false;
    }
    const PermissionManager* mine = getPermissions();
    const PermissionManager* theirs = other.getPermissions();
    // Two groups without permission sets are equal; one with a set and one without are not.
    if (!mine || !theirs)
        return mine == theirs;
    return mine->equals(*theirs);
}

bool sameEntity(const Entity& a, const Entity& b)
{
    if (a.kind() != b.kind())
        return false;
    if (auto* u = dynamic_cast<const User*>(&a))
        return u->equals(static_cast<const User&>(b));
    if (auto* g = dynamic_cast<const Group*>(&a))
        return g->equals(static_cast<const Group&>(b));
    // Entities of any kind other than user or group are never equal, not even to themselves.
    return false;
}

void Group::removeMember(Entity* member)
{
    // The pointer check means an entity that merely shares a member's name is not removed. A
    // non-member is a silent no-op, with no listener call.
    auto it = m_members.find(member->getName());
    if (it == m_members.end() || it->second != member)
        return;
    m_members.erase(it);
    if (getListener())
        getListener()->onMemberRemoved(this, member);
}

void Group::replaceMember(Entity* oldMember, Entity* newMember)
{
    // The old member is erased first so that its key is free when the new one has the same name.
    // When another member already holds newMember's name, emplace leaves the map as it is after
    // the erase, and no listener is told.
    auto it = m_members.find(oldMember->getName());
    if (it != m_members.end() && it->second == oldMember)
        m_members.erase(it);
    if (!m_members.emplace(newMember->getName(), newMember).second)
        return;
    if (getListener())
        getListener()->onMemberAdded(this, newMember);
}

// --- permission sets

String PermissionManager::getCategoryOf(const Permission* permission) const
{
    // This searches every right of every category by pointer. An empty String means the permission
    // is in none of them.
    for (const auto& c : m_categories)
        for (const auto& p : *c.second)
            if (p.second == permission)
                return c.first;
    return String();
}

bool PermissionManager::equals(const PermissionManager& other) const
{
    // The same argument of equal size plus lookup is used for categories and then for the rights
    // inside each category.
    if (m_categories.size() != other.m_categories.size())
        return false;
    for (const auto& c : m_categories) {
        Category* theirs = other.m_categories.find(c.first);
        if (!theirs || theirs->size() != c.second->size())
            return false;
        for (const auto& p : *c.second) {
            Permission* q = theirs->find(p.first);
            if (!q || q->kind() != p.second->kind() || q->getName() != p.second->getName())
                return false;
            // Values are compared only when both rights are bool or both are int. Other right
            // types match on kind and name alone.
            auto* b1 = dynamic_cast<const BoolPermission*>(p.second);
            auto* b2 = dynamic_cast<const BoolPermission*>(q);
            if (b1 && b2 && b1->getValue() != b2->getValue())
                return false;
            auto* n1 = dynamic_cast<const IntPermission*>(p.second);
            auto* n2 = dynamic_cast<const IntPermission*>(q);
            if (n1 && n2 && n1->getValue() != n2->getValue())
                return false;
        }
    }
    return true;
}

// --- policies

PermissionManager* PolicyManager::releasePolicy(const String& topic)
{
    // A topic that is not held throws name_error before the listener is told.
    PermissionManager* policy = detach(topic);
    if (!policy)
        AX_THROW(name_error, "name not found");
    if (m_listener)
        m_listener->onPolicyChanged();
    return policy;
}

PermissionManager* PolicyManager::insertPolicy(const String& topic, PermissionManager* policy)
{
    // The listener is told after insert returns, whatever insert returned.
    PermissionManager* held = insert(topic, policy);
    if (m_listener)
        m_listener->onPolicyChanged();
    return held;
}

// --- the store

bool UserManager::addEntity(Entity* entity)
{
    // A duplicate name is refused and the existing entity stays in place. The store becomes the
    // entity's listener only when the entity was added.
    if (!storable(entity) || m_entities->contains(entity->getName()))
        return false;
    m_entities->insert(entity->getName(), entity);
    entity->setListener(this);
    if (m_listener)
        m_listener->onEntityAdded(entity);
    markModified();
    return true;
}

void UserManager::removeEntity(Entity* entity)
{
    if (!storable(entity))
        return;
    // Group memberships are dropped before the store entry, so that no group keeps pointing at the
    // entity once the store has erased it.
    std::vector<Group*> parents;
    getParentGroups(*entity, parents);
    for (Group* g : parents)
        g->removeMember(entity);
    String name = entity->getName();
    Entity* stored = m_entities->find(name);
    if (stored != entity)
        AX_THROW(name_error, "name not found");
    m_entities->erase(name);
    if (m_listener)
        m_listener->onEntityRemoved(name);
    markModified();
}

Entity* UserManager::releaseEntity(const String& name)
{
    // The entity is detached and handed back rather than erased. A name that is not held gives
    // nullptr, with no side effects.
    Entity* entity = m_entities->detach(name);
    if (!entity)
        return nullptr;
    // Every group in the store is scanned for the released entity.
    for (auto& e : *m_entities)
        if (auto* g = dynamic_cast<Group*>(e.second))
            if (g->hasMember(entity))
                g->removeMember(entity);
    if (m_listener)
        m_listener->onEntityRemoved(entity->getName());
    markModified();
    return entity;
}

bool UserManager::replaceEntity(Entity* oldEntity, Entity* newEntity)
{
    // oldEntity must be the very object stored under its name; a copy that holds the same name is
    // refused.
    if (!oldEntity || !storable(newEntity) || m_entities->find(oldEntity->getName()) != oldEntity)
        return false;
    // A name held by some other entity would make the insertion keep that one and drop the
    // edited entity from the store: refused before anything moves.
    Entity* holder = m_entities->find(newEntity->getName());
    if (holder && holder != oldEntity)
        return false;
    // The entity is detached rather than erased, so oldEntity stays alive. Groups are matched
    // against it below, and its name and enabled state are compared with the edited entity's.
    m_entities->detach(oldEntity->getName());
    m_entities->insert(newEntity->getName(), newEntity);
    newEntity->setListener(this);
    markModified();
    // Memberships move by pointer from old to new. Each group that held the old entity then holds
    // the edited one, under its possibly new name.
    for (auto& e : *m_entities)
        if (auto* g = dynamic_cast<Group*>(e.second))
            if (g->hasMember(oldEntity))
                g->replaceMember(oldEntity, newEntity);
    // Only a rename or a change of enabled state raises a listener event. Other edited fields,
    // such as the description or password, only mark the store modified.
    if (m_listener && oldEntity->getName() != newEntity->getName())
        m_listener->onEntityRenamed(oldEntity->getName(), newEntity->getName());
    if (m_listener && oldEntity->isEnabled() != newEntity->isEnabled())
        m_listener->onEntityChanged(newEntity);
    return true;
}

void UserManager::setGroups(Entity* entity, const std::vector<Group*>& groups)
{
    // Groups in current but not in groups lose the entity, groups that already hold it are left
    // alone, and the rest gain it.
    std::vector<Group*> current;
    getParentGroups(*entity, current);
    for (Group* g : current)
        if (std::find(groups.begin(), groups.end(), g) == groups.end())
            g->removeMember(entity);
    for (Group* g : groups) {
        if (g->hasMember(entity))
            continue;
        // addMember fails when the group has another member with this name. The failure is logged
        // and the loop goes on with the next group.
        if (!g->addMember(entity))
            rLog(editChannel, "group '%s' already has a member named '%s'", g->getName().toString().c_str(),
                 entity->getName().toString().c_str());
    }
}

void UserManager::getGroupNames(std::vector<String>& out) const
{
    // Names are appended to out in the store's iteration order; out is not cleared first.
    for (const auto& e : *m_entities)
        if (e.second->kind() == Entity::GroupKind)
            out.push_back(e.first);
}

void UserManager::getUserNames(std::vector<String>& out) const
{
    for (const auto& e : *m_entities)
        if (e.second->kind() == Entity::UserKind)
            out.push_back(e.first);
}

} // namespace ax
