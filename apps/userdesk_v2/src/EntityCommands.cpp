#include "EntityCommands.h"

namespace userdesk {

UndoRedoEntity::UndoRedoEntity(const wxString& name, ax::Entity* entity, ax::UserManager& store)
    : wxCommand(true, name)
    , m_store(store)
    , m_entity(entity)
{
}

UndoRedoEntity::~UndoRedoEntity()
{
    if (m_owns)
        delete m_entity;
}

// --- add

UndoRedoAddEntity::UndoRedoAddEntity(const wxString& name, ax::Entity* entity, ax::UserManager& store)
    : UndoRedoEntity(name, entity, store)
{
    // Not in the store yet: a command whose Do is refused is deleted with its entity.
    m_owns = true;
}

bool UndoRedoAddEntity::Do()
{
    // Refused when the name (in any letter case) is taken, so the entity stays ours.
    if (!m_store.addEntity(m_entity))
        return false;
    m_owns = false;
    return true;
}

bool UndoRedoAddEntity::Undo()
{
    // Only this very entity is taken out: another one that holds the name now (in any
    // letter case) existed apart from this command and stays.
    if (m_store.findEntity(m_entity->getName()) != m_entity)
        return false;
    if (!m_store.releaseEntity(m_entity->getName()))
        return false;
    m_owns = true;
    return true;
}

// --- delete

UndoRedoDeleteEntity::UndoRedoDeleteEntity(const wxString& name, ax::Entity* entity, ax::UserManager& store)
    : UndoRedoEntity(name, entity, store)
{
}

bool UndoRedoDeleteEntity::Do()
{
    m_parents.clear();
    if (m_store.findEntity(m_entity->getName()) != m_entity)
        return false;
    m_store.getParentGroups(*m_entity, m_parents);
    if (!m_store.releaseEntity(m_entity->getName())) {
        m_parents.clear();
        return false;
    }
    m_owns = true;
    return true;
}

bool UndoRedoDeleteEntity::Undo()
{
    if (m_store.findEntity(m_entity->getName()))
        return false;
    // The memberships come back first, so the frame hears of them before the entity.
    for (ax::Group* g : m_parents)
        g->addMember(m_entity);
    if (!m_store.addEntity(m_entity)) {
        for (ax::Group* g : m_parents)
            g->removeMember(m_entity);
        return false;
    }
    m_owns = false;
    return true;
}

// --- update user

UndoRedoUpdateUser::UndoRedoUpdateUser(const wxString& name, ax::User* oldUser, ax::User* newUser,
                                       std::vector<ax::Group*> newGroups, std::vector<ax::Group*> oldGroups,
                                       ax::UserManager& store)
    : UndoRedoEntity(name, oldUser, store)
    , m_newUser(newUser)
    , m_newGroups(std::move(newGroups))
    , m_oldGroups(std::move(oldGroups))
{
}

UndoRedoUpdateUser::~UndoRedoUpdateUser()
{
    // The base deletes the old user when it is ours; the new one is ours otherwise.
    if (!m_owns)
        delete m_newUser;
}

bool UndoRedoUpdateUser::Do()
{
    if (!m_store.replaceEntity(m_entity, m_newUser))
        return false;
    m_store.setGroups(m_newUser, m_newGroups);
    m_owns = true;
    return true;
}

bool UndoRedoUpdateUser::Undo()
{
    if (!m_store.replaceEntity(m_newUser, m_entity))
        return false;
    m_store.setGroups(m_entity, m_oldGroups);
    m_owns = false;
    return true;
}

// --- update group

UndoRedoUpdateGroup::UndoRedoUpdateGroup(const wxString& name, ax::Group* oldGroup, ax::Group* newGroup,
                                         ax::UserManager& store)
    : UndoRedoEntity(name, oldGroup, store)
    , m_newGroup(newGroup)
{
}

UndoRedoUpdateGroup::~UndoRedoUpdateGroup()
{
    if (!m_owns)
        delete m_newGroup;
}

bool UndoRedoUpdateGroup::Do()
{
    if (!m_store.replaceEntity(m_entity, m_newGroup))
        return false;
    m_owns = true;
    return true;
}

bool UndoRedoUpdateGroup::Undo()
{
    if (!m_store.replaceEntity(m_newGroup, m_entity))
        return false;
    m_owns = false;
    return true;
}

// --- policy

UndoRedoPolicy::UndoRedoPolicy(const wxString& name, ax::PermissionManager* oldPolicy,
                               ax::PermissionManager* newPolicy, const ax::String& topic, ax::UserManager& store)
    : wxCommand(true, name)
    , m_store(store)
    , m_oldPolicy(oldPolicy)
    , m_newPolicy(newPolicy)
    , m_topic(topic)
{
}

UndoRedoPolicy::~UndoRedoPolicy()
{
    delete (m_owns ? m_oldPolicy : m_newPolicy);
}

bool UndoRedoPolicy::swap(ax::PermissionManager* out, ax::PermissionManager* in)
{
    ax::PolicyManager& policies = m_store.getPolicies();
    // A topic that is gone or holds another set is refused here rather than raising out
    // of the command processor.
    if (policies.getPolicy(m_topic) != out)
        return false;
    policies.releasePolicy(m_topic);
    policies.insertPolicy(m_topic, in);
    return true;
}

bool UndoRedoPolicy::Do()
{
    if (!swap(m_oldPolicy, m_newPolicy))
        return false;
    m_owns = true;
    return true;
}

bool UndoRedoPolicy::Undo()
{
    if (!swap(m_newPolicy, m_oldPolicy))
        return false;
    m_owns = false;
    return true;
}

} // namespace userdesk
