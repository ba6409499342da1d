#pragma once
// The centre pane: the user, group or policy selected in the tree, edited on a working
// copy in a notebook of pages, and handed to the command processor as one undoable
// update when the edit is finished.

#include "EditPanel.h"

#include <wx/aui/auibook.h>
#include <wx/cmdproc.h>
#include <wx/panel.h>

#include <memory>

namespace userdesk {

class EntityEditNotebook {
public:
    EntityEditNotebook(wxWindow* frame, wxCommandProcessor* processor);
    ~EntityEditNotebook();
    EntityEditNotebook(const EntityEditNotebook&) = delete;
    EntityEditNotebook& operator=(const EntityEditNotebook&) = delete;

    void showEntity(ax::Entity* entity);
    void showPolicy(ax::PermissionManager* policy, const ax::String& topic);
    void clear();

    bool validate();
    // Moves the pages into the working copy; with store set and a difference from what is
    // stored, submits the update command.
    bool commit(bool store);
    bool isModified() const;
    // Whether the pages hold changes not yet stored (transfers the pages first).
    bool hasUnstoredChanges();

    wxPanel* getContainer() const { return m_container; }
    wxAuiNotebook* getNotebook() const { return m_notebook; }
    wxPanel* getHintPanel() const { return m_hint; }
    ax::Entity* getStoredEntity() const { return m_stored; }
    ax::Entity* getWorkingCopy() const { return m_copy.get(); }
    ax::PermissionManager* getStoredPolicy() const { return m_storedPolicy; }
    ax::PermissionManager* getPolicyCopy() const { return m_policyCopy.get(); }
    const ax::String& getPolicyTopic() const { return m_topic; }
    wxEditGeneralPanel* getGeneralPage() const { return m_general; }
    wxEditMemberPanel* getMembersPage() const { return m_members; }
    wxEditFtpPanel* getFtpPage() const { return m_ftp; }
    wxEditPermissionPanel* getPermissionsPage() const { return m_permissions; }

private:
    int pageIndex(wxWindow* page) const { return m_notebook->GetPageIndex(page); }
    void removePage(wxWindow* page);
    void rebindPages();
    void forgetStored();
    // The pages let go of the entity or policy they showed; what they show stays.
    void releasePages();

    wxPanel* m_container;
    wxAuiNotebook* m_notebook;
    ax::Entity* m_stored = nullptr;
    std::unique_ptr<ax::Entity> m_copy;
    ax::PermissionManager* m_storedPolicy = nullptr;
    std::unique_ptr<ax::PermissionManager> m_policyCopy;
    ax::String m_topic;
    wxPanel* m_hint;
    wxEditGeneralPanel* m_general;
    wxEditMemberPanel* m_members;
    wxEditFtpPanel* m_ftp;
    wxEditPermissionPanel* m_permissions;
    wxCommandProcessor* m_processor;
};

// A notebook with its tabs at the bottom, as the frame and the edit notebook use it.
wxAuiNotebook* createNotebook(wxWindow* parent);

} // namespace userdesk
