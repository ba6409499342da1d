#pragma once
// The one window of the user administration: the tree of users, groups and policies on
// the left, the edit notebook in the centre. It follows the store through the store's
// notifications and makes every change through its command processor.

#include "EntityEditNotebook.h"
#include "permissionFramework/UserManager.h"
#include "widgets/DragAndDrop.h"
#include "widgets/TreePathsCtrl.h"

#include <wx/aui/framemanager.h>
#include <wx/cmdproc.h>
#include <wx/frame.h>
#include <wx/imaglist.h>

#include <memory>

namespace threads {
class Scheduler;
}

namespace userdesk {

wxDECLARE_EVENT(wxEVT_APP_STARTUP, wxCommandEvent);

// The tree's window id.
constexpr int kTreeId = 3;

wxImageList* createEntityImageList(const wxString& runtimeDir);

class AppFrame : public wxFrame, public ax::UserManagerListener, public wx::DragAndDropListener {
public:
    AppFrame();
    ~AppFrame() override;

    bool Create(const wxString& title, const wxPoint& pos, const wxSize& size);

    // ax::UserManagerListener
    void onModified(bool modified) override;
    void onEntityAdded(ax::Entity* entity) override;
    void onEntityChanged(ax::Entity* entity) override;
    void onEntityRemoved(const ax::String& name) override;
    void onEntityRenamed(const ax::String& oldName, const ax::String& newName) override;
    void onMemberAdded(ax::Group* group, ax::Entity* member) override;
    void onMemberRemoved(ax::Group* group, ax::Entity* member) override;

    // wx::DragAndDropListener: users and groups dragged from the tree onto the members
    // page's list or the edit notebook become rows of the members page.
    bool canDrop(wxWindow* target) override;
    bool onDrop(wxWindow* target, int x, int y, wxArrayString& strings) override;

    static wx::TreePath entityPath(const ax::Entity& entity);
    void buildTree();
    bool canDeleteSelection() const;
    // Writes the store below the runtime folder; a failure is reported and keeps the old
    // file, the modified mark and the history.
    bool saveStore();
    // The window's size, state and pane layout in the session file ("data/session",
    // relative to the working folder). Saving replaces the file whole or leaves it as it
    // was; restoring ignores what cannot be used and keeps the layout the frame has.
    bool savePerspective(const wxString& path);
    bool restorePerspective(const wxString& path);

    wx::wxTreePathsCtrl* getTree() const { return m_tree; }
    EntityEditNotebook* getEditNotebook() const { return m_editNotebook.get(); }
    wxCommandProcessor* getCommandProcessor() const { return m_commands.get(); }
    threads::Scheduler* getScheduler() const { return m_scheduler.get(); }
    wxAuiManager& getAuiManager() { return m_aui; }
    wxTreeItemId getDraggedItem() const { return m_dragItem; }
    // The tree item of the path below the root; invalid when there is none.
    wxTreeItemId findItem(const wxString& path) const;

    // Handlers, public so that tests can run them as the menu does.
    void onStartup(wxCommandEvent& event);
    void onAddUser(wxCommandEvent& event);
    void onAddGroup(wxCommandEvent& event);
    void onDelete(wxCommandEvent& event);
    void onUndo(wxCommandEvent& event);
    void onRedo(wxCommandEvent& event);
    void onSave(wxCommandEvent& event);
    void onExit(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onAbout(wxCommandEvent& event);
    void onDeviceSecurity(wxCommandEvent& event);
    void onMemberAdd(wxCommandEvent& event);
    void onMemberRemove(wxCommandEvent& event);
    void onTreeBeginDrag(wxTreeEvent& event);
    void onTreeItemMenu(wxTreeEvent& event);
    void onTreeKeyDown(wxTreeEvent& event);
    void onTreeSelChanged(wxTreeEvent& event);
    void onTreeSelChanging(wxTreeEvent& event);
    void onUpdateDelete(wxUpdateUIEvent& event);
    void onUpdateMemberCommands(wxUpdateUIEvent& event);

private:
    void addEntity(bool user);
    void undoOrRedo(bool undo);
    void showSelection();
    void showSelectionAfterUndo();
    bool hasChanges();
    bool layoutUsable();
    // Runs a handler body; whatever the store raises is reported, never let out of the
    // event loop.
    template <class F>
    void guarded(F&& body);
    void setupDragAndDrop();
    void onTreeLeftDown(wxMouseEvent& event);
    void onTreeMotion(wxMouseEvent& event);
    void onTreeLeftUp(wxMouseEvent& event);

    wxAuiManager m_aui;
    wxAuiNotebook* m_entityNotebook = nullptr;
    wx::wxTreePathsCtrl* m_tree = nullptr;
    std::unique_ptr<wxImageList> m_images;
    std::unique_ptr<EntityEditNotebook> m_editNotebook;
    std::unique_ptr<wxCommandProcessor> m_commands;
    std::unique_ptr<threads::Scheduler> m_scheduler;
    std::unique_ptr<wx::DragAndDrop> m_dragAndDrop;
    wxWindow* m_memberList = nullptr;
    wxTreeItemId m_dragItem;
    // A press on an item that may become a drag; the item is selected when the button
    // goes up without one.
    wxTreeItemId m_pressedItem;
    wxPoint m_pressPoint;
    ax::UserManager* m_store = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace userdesk
