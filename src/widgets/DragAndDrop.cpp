/*
 * Runs drag and drop between windows of the program. Each registered window gets a FileDropTarget
 * that forwards the platform callbacks to the DragAndDrop coordinator, which asks that window's
 * effect and then its listener. A drag starts in doDragDrop: it records the source and a drag
 * image in the process-wide state, starts a 15 ms pointer tracker, and lets the effect run the
 * platform drag. That call returns only when the drag ends, after which the source is cleared and
 * the image destroyed. The dragged strings travel as file names carrying a fixed prefix, added by
 * packDragString and stripped again on drop.
 */
#include "widgets/DragAndDrop.h"

#include "widgets/DragEffects.h"
#include "widgets/Resources.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

namespace wx {

namespace {

// The drag state of the process: one drag runs at a time.
struct DragState {
    // Owned through this pointer: created in doDragDrop and deleted only in endDragImage.
    wxDragImage* image = nullptr;
    // Whether the image is on screen; trackPointer shows it inside the source's top-level window
    // and hides it outside.
    bool imageShown = false;
    // The window a drag started from, set only while doDragDrop runs; accepts and the image
    // movement both read it.
    wxWindow* dragWindow = nullptr;
};

DragState& state()
{
    // Built on first use and shared by every coordinator in the process.
    static DragState s;
    return s;
}

// Stands in for a thread mouse hook: the platform drag keeps the pointer to itself, so
// the image follows the pointer position, read on a short timer while the image lives.
class PointerTracker : public wxTimer {
public:
    // Each tick passes the pointer's current screen position to trackPointer.
    void Notify() override { DragAndDrop::trackPointer(wxGetMousePosition()); }
};

std::unique_ptr<PointerTracker>& tracker()
{
    static std::unique_ptr<PointerTracker> t;
    return t;
}

void installTracker()
{
    // Assigning replaces any earlier tracker, and destroying that tracker stops its timer.
    tracker() = std::make_unique<PointerTracker>();
    tracker()->Start(15);
}

void removeTracker()
{
    // Does nothing when no tracker is installed.
    if (tracker()) {
        tracker()->Stop();
        tracker().reset();
    }
}

} // namespace

// ---------------------------------------------------------------------------

namespace {
const wxString dragPrefix = wxS("/.ax-drag-item/");
}

wxString packDragString(const wxString& s)
{
    return dragPrefix + s;
}

wxString unpackDragString(const wxString& s)
{
    // Strings without the prefix come back unchanged; otherwise only the leading prefix is
    // removed, so packing and then unpacking returns the original string.
    return s.StartsWith(dragPrefix) ? s.Mid(dragPrefix.length()) : s;
}

// ---------------------------------------------------------------------------

FileDropTarget::FileDropTarget(FileDropTargetListener* listener, wxWindow* window)
    : m_listener(listener)
    , m_window(window)
{
}

FileDropTarget::~FileDropTarget() = default;

wxDragResult FileDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult def)
{
    // With no listener, as after the coordinator is destroyed, the target refuses everything.
    return m_listener ? m_listener->onEnter(m_window, x, y, def) : wxDragNone;
}

wxDragResult FileDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult def)
{
    return m_listener ? m_listener->onDragOver(m_window, x, y, def) : wxDragNone;
}

void FileDropTarget::OnLeave()
{
    if (m_listener)
        m_listener->onLeave(m_window);
}

bool FileDropTarget::OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files)
{
    return m_listener ? m_listener->onDropFiles(m_window, x, y, files) : false;
}

// ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(DragTimer, wxEvtHandler)
    EVT_TIMER(1, DragTimer::onTimerEvent)
wxEND_EVENT_TABLE()

DragTimer::DragTimer()
    : m_timer(new wxTimer(this, 1))
{
}

DragTimer::~DragTimer()
{
    m_timer->Stop();
    delete m_timer;
}

bool DragTimer::startTimer(int ms, int kind)
{
    // A zero or negative interval is refused, and the kind and interval from an earlier start are
    // kept.
    if (ms < 1)
        return false;
    m_timerKind = kind;
    m_interval = ms;
    // One-shot: each timeout needs a new startTimer call.
    m_timer->StartOnce(ms);
    return true;
}

void DragTimer::stopTimer()
{
    if (m_timer->IsRunning())
        m_timer->Stop();
    // The kind goes back to 0 even if the timer has already fired.
    m_timerKind = 0;
}

// ---------------------------------------------------------------------------

BaseDragEffect::BaseDragEffect(bool allowSelf, const std::vector<wxWindow*>& sources)
    : m_allowSelf(allowSelf)
    , m_sources(sources)
{
}

wxDragResult BaseDragEffect::accepts(wxWindow* target, wxDragResult def) const
{
    wxWindow* from = state().dragWindow;
    // Drops on the source window itself are refused unless allowSelf was given.
    if (!m_allowSelf && target == from)
        return wxDragNone;
    // The source must be in the list. A null source, meaning no drag was started through
    // doDragDrop, is refused unless the list holds null.
    if (std::find(m_sources.begin(), m_sources.end(), from) == m_sources.end())
        return wxDragNone;
    return def;
}

void BaseDragEffect::commonDrag(wxWindow* source, const wxArrayString& strings, int dragMode)
{
    wxFileDataObject data;
    for (const wxString& s : strings)
        data.AddFile(packDragString(s));
    auto cursor = [](const char* name) {
        wxString path = findResource(wxString::FromUTF8(name) + wxS(".png"));
        wxIcon icon;
        // A missing resource leaves an empty icon for that cursor.
        if (!path.empty())
            icon.LoadFile(path, wxBITMAP_TYPE_PNG);
        return icon;
    };
    wxDropSource drag(data, source, cursor("dnd_copy"), cursor("dnd_move"), cursor("dnd_none"));
    int flags;
    switch (dragMode) {
    case DragAndDrop::AllowMove: flags = wxDrag_AllowMove; break;
    case DragAndDrop::DefaultMove: flags = wxDrag_DefaultMove; break;
    // Any mode other than the two move modes allows copying only.
    default: flags = wxDrag_CopyOnly; break;
    }
    // Blocks until the drag is dropped or cancelled.
    drag.DoDragDrop(flags);
}

// ---------------------------------------------------------------------------

DragAndDrop::DragAndDrop(DragAndDropListener* listener, int mode)
    : dragMode(mode)
    , m_listener(listener)
{
    // Resets the shared pointers, which every coordinator in the process reads.
    state().image = nullptr;
    state().dragWindow = nullptr;
}

DragAndDrop::~DragAndDrop()
{
    // The drop targets stay with their windows; they must not call back into a
    // coordinator that is gone.
    for (wxWeakRef<wxWindow>& w : m_targetWindows) {
        // Windows already destroyed are skipped through their weak references.
        if (!w)
            continue;
        if (auto* target = dynamic_cast<FileDropTarget*>(w->GetDropTarget()))
            if (target->GetListener() == this)
                target->SetListener(nullptr);
    }
}

BaseDragEffect* DragAndDrop::addWindow(wxWindow* window, BaseDragEffect* effect)
{
    // The window takes ownership of the new target, which replaces any earlier one.
    window->SetDropTarget(new FileDropTarget(this, window));
    m_targetWindows.emplace_back(window);
    return m_effects.insert(window, effect);
}

BaseDragEffect* DragAndDrop::getEffect(wxWindow* window) const
{
    return m_effects.find(window);
}

wxWindow* DragAndDrop::getDragWindow()
{
    return state().dragWindow;
}

wxDragImage* DragAndDrop::getDragImage()
{
    return state().image;
}

bool DragAndDrop::isDragImageShown()
{
    return state().imageShown;
}

wxTreeItemId DragAndDrop::getDropItem(wxWindow* window) const
{
    if (auto* tree = dynamic_cast<TreeDragEffect*>(getEffect(window)))
        return tree->getDropItem();
    return wxTreeItemId();
}

void DragAndDrop::endDragImage()
{
    DragState& s = state();
    if (!s.image)
        return;
    // The tracker stops first, so no later tick runs for a drag that has ended.
    removeTracker();
    // Not EndDrag: it releases a mouse capture that the image gave up when the drag
    // began (see doDragDrop), and releasing a capture not held is a fault of its own.
    s.image->Hide();
    delete s.image;
    s.image = nullptr;
    s.imageShown = false;
}

void DragAndDrop::trackPointer(const wxPoint& screenPos)
{
    DragState& s = state();
    if (!s.image || !s.dragWindow)
        return;
    // The image is shown only while the pointer is over the source's top-level window, and it is
    // placed in the source's client coordinates.
    wxWindow* top = wxGetTopLevelParent(s.dragWindow);
    const bool inside = top && top->GetScreenRect().Contains(screenPos);
    if (inside) {
        if (!s.imageShown) {
            s.image->Show();
            s.imageShown = true;
        }
        s.image->Move(s.dragWindow->ScreenToClient(screenPos));
    } else if (s.imageShown) {
        s.image->Hide();
        s.imageShown = false;
    }
}

void DragAndDrop::doDragDrop(wxWindow* source, const wxPoint& point, const wxArrayString& strings)
{
    DragState& s = state();
    s.dragWindow = source;
    source->SetFocus();
    BaseDragEffect* effect = getEffect(source);
    if (effect) {
        if (showDragImage) {
            if (effect->getEffectKind() == BaseDragEffect::KindTree) {
                if (auto* tree = dynamic_cast<wxTreeCtrl*>(source)) {
                    int flags = 0;
                    // Only a hit on the item itself sets the tree effect's drag item, and this
                    // happens before the image is created.
                    wxTreeItemId item = tree->HitTest(point, flags);
                    if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEM))
                        static_cast<TreeDragEffect*>(effect)->setDragItem(item);
                }
            }
            s.image = effect->createDragImage(source, point);
            wxPoint hotSpot(0, 0);
            // The effect may change the hot spot; otherwise it stays at (0, 0).
            effect->getHotSpot(point, source, hotSpot);
            if (s.image) {
                if (s.image->BeginDrag(hotSpot, source, true)) {
                    // The image captures the mouse, but the platform drag takes the pointer
                    // as soon as it starts and the capture would be lost under the source's
                    // feet; the tracker moves the image from the pointer position instead.
                    if (wxWindow::GetCapture() == source)
                        source->ReleaseMouse();
                    s.imageShown = true;
                    s.image->Show();
                    s.image->Move(hotSpot);
                }
                installTracker();
            }
        }
        // The source is repainted now, before the platform drag blocks.
        source->Refresh(true);
        source->Update();
        effect->doDragDrop(source, strings, dragMode);
    }
    // The source is cleared before the image is ended; both happen whether or not the window had
    // an effect.
    s.dragWindow = nullptr;
    endDragImage();
}

wxDragResult DragAndDrop::evaluate(wxWindow* target, int x, int y, wxDragResult def)
{
    BaseDragEffect* effect = getEffect(target);
    // Windows without an effect get the suggested result unchanged.
    if (!effect)
        return def;
    // Three stages decide the result: the effect's source rules, then its hover handling, which
    // receives the image and may change the result, and last a listener veto, asked only while a
    // drop is still possible. The listener is called without a null check, so the coordinator
    // needs one.
    wxDragResult result = effect->accepts(target, def);
    result = effect->onDragOver(target, x, y, result, state().image);
    if (result != wxDragNone && !m_listener->canDrop(target))
        result = wxDragNone;
    return result;
}

wxDragResult DragAndDrop::onEnter(wxWindow* window, int, int, wxDragResult def)
{
    // While a drag image exists, pending repaints of the entered window are done at once.
    if (state().image)
        window->Update();
    return def;
}

wxDragResult DragAndDrop::onDragOver(wxWindow* window, int x, int y, wxDragResult def)
{
    if (!getEffect(window))
        return def;
    DragState& s = state();
    if (s.image && s.dragWindow) {
        wxPoint p(x, y);
        // The image uses the source's client coordinates. Example: with the target at screen x 300
        // and the source at x 100, a point at x 10 in the target becomes x 210.
        if (window != s.dragWindow)
            p = p + window->GetScreenPosition() - s.dragWindow->GetScreenPosition();
        s.image->Move(p);
    }
    return evaluate(window, x, y, def);
}

void DragAndDrop::onLeave(wxWindow* window)
{
    if (BaseDragEffect* effect = getEffect(window))
        effect->onLeave(window);
}

bool DragAndDrop::onDropFiles(wxWindow* window, int x, int y, const wxArrayString& files)
{
    BaseDragEffect* effect = getEffect(window);
    if (!effect)
        return false;
    // The image is removed first, on every path, including the refusals below.
    endDragImage();
    // A refused drop clears the feedback too; it would otherwise stay on the control.
    if (evaluate(window, x, y, wxDragCopy) == wxDragNone) {
        effect->onLeave(window);
        return false;
    }
    // The effect may still refuse at the drop point after the hover checks have passed.
    if (!effect->onDrop(window, x, y)) {
        effect->onLeave(window);
        return false;
    }
    wxArrayString strings;
    for (const wxString& f : files)
        strings.Add(unpackDragString(f));
    bool result = m_listener->onDrop(window, x, y, strings);
    // The feedback is cleared after a handled drop as well.
    effect->onLeave(window);
    return result;
}

} // namespace wx
