#pragma once
// Drag and drop between the registered windows of one owner, and of file lists from
// other programs onto them. Each registered window has a drag effect that gives the
// feedback for its kind of control; the owner decides whether a window takes a drop
// and receives it. A drag always carries a list of strings packed as a file list.

#include "ax/Container.h"

#include <wx/dnd.h>
#include <wx/dragimag.h>
#include <wx/timer.h>
#include <wx/treebase.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <vector>

namespace wx {

class BaseDragEffect;

// Implemented by the owner of a coordinator.
class DragAndDropListener {
public:
    virtual ~DragAndDropListener() = default;
    // Asked on every drag-over and at the drop, after the effect accepted.
    virtual bool canDrop(wxWindow* target) = 0;
    // The drop itself (target client coordinates); the result is the drop's result.
    virtual bool onDrop(wxWindow* target, int x, int y, wxArrayString& strings) = 0;
};

// What the drop targets report to.
class FileDropTargetListener {
public:
    virtual bool onDropFiles(wxWindow* window, int x, int y, const wxArrayString& files) = 0;
    virtual wxDragResult onDragOver(wxWindow* window, int x, int y, wxDragResult def) = 0;
    virtual wxDragResult onEnter(wxWindow* window, int x, int y, wxDragResult def) = 0;
    virtual void onLeave(wxWindow* window) = 0;
    virtual ~FileDropTargetListener() = default;
};

// The drop target every registered window gets; passes everything to its listener.
class FileDropTarget : public wxFileDropTarget {
public:
    FileDropTarget(FileDropTargetListener* listener, wxWindow* window);
    ~FileDropTarget() override;

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    void OnLeave() override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

    wxWindow* GetWindow() const { return m_window; }
    FileDropTargetListener* GetListener() const { return m_listener; }
    // A coordinator that goes away first detaches itself; the target then refuses.
    void SetListener(FileDropTargetListener* listener) { m_listener = listener; }

private:
    FileDropTargetListener* m_listener;
    wxWindow* m_window;
};

// One-shot timer base of the effects. Kinds: 1 tree auto-scroll, 2 tree auto-expand,
// 3 notebook page switch, 4 list auto-scroll, 5 combo popup.
class DragTimer : public wxEvtHandler {
public:
    enum { TreeScroll = 1, TreeExpand = 2, NotebookSwitch = 3, ListScroll = 4, ComboPopup = 5 };

    DragTimer();
    ~DragTimer() override;

    virtual void onTimer() = 0;

    bool startTimer(int ms, int kind);
    void stopTimer();
    bool isTimerRunning() const { return m_timer->IsRunning(); }
    int timerKind() const { return m_timerKind; }
    int interval() const { return m_interval; }

protected:
    wxTimer* m_timer;
    int m_timerKind = 0;
    int m_interval = -1;

private:
    void onTimerEvent(wxTimerEvent&) { onTimer(); }
    wxDECLARE_EVENT_TABLE();
};

class BaseDragEffect : public DragTimer {
public:
    enum { KindTree = 0, KindList = 1, KindComboOrNotebook = 2, KindListBox = 4 };

    BaseDragEffect(bool allowSelf, const std::vector<wxWindow*>& sources);

    void setSources(const std::vector<wxWindow*>& sources) { m_sources = sources; }
    const std::vector<wxWindow*>& sources() const { return m_sources; }
    bool allowSelf() const { return m_allowSelf; }
    // The source check of a drop evaluation: wxDragNone for a refused source.
    wxDragResult accepts(wxWindow* target, wxDragResult def) const;

    virtual void doDragDrop(wxWindow* source, const wxArrayString& strings, int dragMode) = 0;
    virtual wxDragResult onDragOver(wxWindow* target, int x, int y, wxDragResult result, wxDragImage* image) = 0;
    virtual bool onDrop(wxWindow* target, int x, int y) = 0;
    virtual void onLeave(wxWindow* target) = 0;
    virtual void setDelay(int kind, int ms) = 0;
    virtual wxClassInfo* getTargetClass() = 0;
    virtual void getHotSpot(const wxPoint& point, wxWindow* window, wxPoint& hotSpot) = 0;
    virtual wxDragImage* createDragImage(wxWindow* window, const wxPoint& point) = 0;
    virtual int getEffectKind() = 0;

protected:
    // Runs the platform drag of the strings as a file list; returns when it has ended.
    static void commonDrag(wxWindow* source, const wxArrayString& strings, int dragMode);

    bool m_allowSelf;
    std::vector<wxWindow*> m_sources;
};

// The platform's file list carries absolute file names only (as file URIs): every
// string of a drag started here travels as a name under a fixed prefix, and the drop
// side takes the prefix off again. Names from other programs never carry it.
wxString packDragString(const wxString& s);
wxString unpackDragString(const wxString& s);

class DragAndDrop : public FileDropTargetListener {
public:
    enum { AllowMove = 0, CopyOnly = 1, DefaultMove = 2 };

    DragAndDrop(DragAndDropListener* listener, int dragMode);
    ~DragAndDrop() override;

    // Registers the window with its effect (owned from now on) and gives it a drop
    // target. A window registered before keeps its first effect, which is returned; the
    // new one then stays the caller's.
    BaseDragEffect* addWindow(wxWindow* window, BaseDragEffect* effect);
    BaseDragEffect* getEffect(wxWindow* window) const;
    // The window the drag in progress started from; null for a drag from another program.
    static wxWindow* getDragWindow();
    wxTreeItemId getDropItem(wxWindow* window) const;
    // Runs a drag from a registered window; returns when the drag has ended.
    void doDragDrop(wxWindow* source, const wxPoint& point, const wxArrayString& strings);

    bool onDropFiles(wxWindow* window, int x, int y, const wxArrayString& files) override;
    wxDragResult onDragOver(wxWindow* window, int x, int y, wxDragResult def) override;
    wxDragResult onEnter(wxWindow* window, int x, int y, wxDragResult def) override;
    void onLeave(wxWindow* window) override;

    int dragMode = CopyOnly;
    bool showDragImage = false;

    // The drag image of the drag in progress, and whether it is shown.
    static wxDragImage* getDragImage();
    static bool isDragImageShown();
    // Follows the pointer with the drag image: shown and moved while the pointer is
    // inside the drag window's top-level window, hidden outside. Called from the
    // pointer tracker while the image exists.
    static void trackPointer(const wxPoint& screenPos);

private:
    wxDragResult evaluate(wxWindow* target, int x, int y, wxDragResult def);
    static void endDragImage();

    DragAndDropListener* m_listener;
    ax::ContainerT<wxWindow*, BaseDragEffect> m_effects;
    std::vector<wxWeakRef<wxWindow>> m_targetWindows;
};

} // namespace wx
