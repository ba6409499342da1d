#pragma once
// The undoable changes of users, groups and policies. Each command owns exactly those of
// its entities or policies that are out of the store at the moment, so whatever the
// processor drops with a command is freed once and only once.

#include "permissionFramework/UserManager.h"

#include <wx/cmdproc.h>

#include <vector>

namespace userdesk {

class UndoRedoEntity : public wxCommand {
public:
    UndoRedoEntity(const wxString& name, ax::Entity* entity, ax::UserManager& store);
    ~UndoRedoEntity() override;
    bool Do() override { return true; }
    bool Undo() override { return true; }

    ax::Entity* getEntity() const { return m_entity; }
    bool owns() const { return m_owns; }

protected:
    ax::UserManager& m_store;
    bool m_owns = false;
    ax::Entity* m_entity;
};

// A new user or group; it is the command's until Do puts it into the store.
class UndoRedoAddEntity : public UndoRedoEntity {
public:
    UndoRedoAddEntity(const wxString& name, ax::Entity* entity, ax::UserManager& store);
    bool Do() override;
    bool Undo() override;
};

class UndoRedoDeleteEntity : public UndoRedoEntity {
public:
    UndoRedoDeleteEntity(const wxString& name, ax::Entity* entity, ax::UserManager& store);
    bool Do() override;
    bool Undo() override;

private:
    std::vector<ax::Group*> m_parents; // not owned
};

// An edited copy of a user swapped in for the stored user, with the groups it shall
// belong to; undo swaps the old user and its old groups back.
class UndoRedoUpdateUser : public UndoRedoEntity {
public:
    UndoRedoUpdateUser(const wxString& name, ax::User* oldUser, ax::User* newUser,
                       std::vector<ax::Group*> newGroups, std::vector<ax::Group*> oldGroups,
                       ax::UserManager& store);
    ~UndoRedoUpdateUser() override;
    bool Do() override;
    bool Undo() override;

private:
    ax::User* m_newUser;
    std::vector<ax::Group*> m_newGroups; // not owned
    std::vector<ax::Group*> m_oldGroups; // not owned
};

class UndoRedoUpdateGroup : public UndoRedoEntity {
public:
    UndoRedoUpdateGroup(const wxString& name, ax::Group* oldGroup, ax::Group* newGroup, ax::UserManager& store);
    ~UndoRedoUpdateGroup() override;
    bool Do() override;
    bool Undo() override;

private:
    ax::Group* m_newGroup;
};

class UndoRedoPolicy : public wxCommand {
public:
    UndoRedoPolicy(const wxString& name, ax::PermissionManager* oldPolicy, ax::PermissionManager* newPolicy,
                   const ax::String& topic, ax::UserManager& store);
    ~UndoRedoPolicy() override;
    bool Do() override;
    bool Undo() override;
    bool owns() const { return m_owns; }

private:
    bool swap(ax::PermissionManager* out, ax::PermissionManager* in);

    ax::UserManager& m_store;
    bool m_owns = false;
    ax::PermissionManager* m_oldPolicy;
    ax::PermissionManager* m_newPolicy;
    ax::String m_topic;
};

} // namespace userdesk
