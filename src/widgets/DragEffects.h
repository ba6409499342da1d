/*
 * Each effect names the control class it serves through getTargetClass and reports a kind through
 * getEffectKind, with combo and notebook sharing one kind. Its state carries over between
 * drag-over calls: the hovered item, drop index, marker rectangle or page, which getters expose.
 * The timer kind set by startTimer decides what onTimer does.
 */
#pragma once
// The per-control half of drag and drop: feedback while a drag hovers a tree, a list, a
// list box, a combo control or a notebook, and the start of drags from the first three.

#include "widgets/DragAndDrop.h"

#include <wx/aui/auibook.h>
#include <wx/bitmap.h>
#include <wx/combo.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/vlbox.h>

namespace wx {

class TreeDragEffect : public BaseDragEffect {
public:
    // autoScroll and autoExpand turn on the defaults of 250 ms and 1000 ms, or -1 for off. A drop
    // on an excluded item is refused.
    TreeDragEffect(bool highlightDropTarget, bool autoScroll, bool autoExpand, const std::vector<wxWindow*>& sources,
                   const std::vector<wxTreeItemId>& excludedItems, bool allowSelf);

    void onTimer() override;
    void doDragDrop(wxWindow* source, const wxArrayString& strings, int dragMode) override;
    wxDragResult onDragOver(wxWindow* target, int x, int y, wxDragResult result, wxDragImage* image) override;
    bool onDrop(wxWindow* target, int x, int y) override;
    void onLeave(wxWindow* target) override;
    void setDelay(int kind, int ms) override;
    wxClassInfo* getTargetClass() override { return wxCLASSINFO(wxTreeCtrl); }
    void getHotSpot(const wxPoint& point, wxWindow* window, wxPoint& hotSpot) override;
    wxDragImage* createDragImage(wxWindow* window, const wxPoint& point) override;
    int getEffectKind() override { return KindTree; }

    // The item a drag from this tree carries; the drag image and hot spot are built from it.
    wxTreeItemId getDragItem() const { return m_dragItem; }
    void setDragItem(const wxTreeItemId& item) { m_dragItem = item; }
    wxTreeItemId getDropItem() const { return m_dropItem; }
    // -1 scrolls up, 1 scrolls down, and 0 means no scroll is pending.
    int scrollLines() const { return m_scrollLines; }

private:
    void setDropItem(const wxTreeItemId& item);

    std::vector<wxTreeItemId> m_excludedItems;
    // The tree last hovered; its items are what m_dropItem refers to.
    wxTreeCtrl* m_tree = nullptr;
    int m_scrollLines = 0;
    wxTreeItemId m_scrollTarget; // the row that one line of scrolling brings into view
    // -1 turns the feature off; the expand also stays off at 0.
    int m_expandDelay = -1;
    int m_scrollInterval = -1;
    bool m_highlightDropTarget;
    wxTreeItemId m_dragItem;
    // Set only while highlighting is on; it is what the expand timer opens and what exclusion
    // checks.
    wxTreeItemId m_dropItem;
    // The drag image passed to the last drag-over; null after a drop.
    wxDragImage* m_image = nullptr;
};

// Shared by the list and the list box effects: the insert marker and the auto-scroll.
class ListDragEffect : public BaseDragEffect {
public:
    // Horizontal serves icon view, Vertical serves report view, and NoOrientation serves neither,
    // so no marker or scroll is used.
    enum { NoOrientation = 0, Horizontal = 1, Vertical = 2 };
    enum { ScrollNone = 0, ScrollUp = 1, ScrollDown = 2, ScrollLeft = 3, ScrollRight = 4 };

    ListDragEffect(bool allowSelf, int orientation, const std::vector<wxWindow*>& sources);

    void onTimer() override;
    void doDragDrop(wxWindow* source, const wxArrayString& strings, int dragMode) override;
    wxDragResult onDragOver(wxWindow* target, int x, int y, wxDragResult result, wxDragImage* image) override;
    bool onDrop(wxWindow* target, int x, int y) override;
    void onLeave(wxWindow* target) override;
    void setDelay(int kind, int ms) override;
    wxClassInfo* getTargetClass() override { return wxCLASSINFO(wxListCtrl); }
    // No drag image is made, so the hot spot is just the point.
    void getHotSpot(const wxPoint& point, wxWindow* window, wxPoint& hotSpot) override { hotSpot = point; }
    wxDragImage* createDragImage(wxWindow*, const wxPoint&) override { return nullptr; }
    int getEffectKind() override { return KindList; }

    void setMarker(const wxBitmap& marker, const wxPoint& offset);
    // The row before which a drop inserts; -1 appends.
    int getDropIndex() const { return m_dropIndex; }
    // The rectangle is in row-window coordinates, at -1, -1 after a clear.
    wxRect markerRect() const { return m_markerRect; }
    int scrollDirection() const { return m_scrollDirection; }

protected:
    void clearMarker(wxWindow* window);
    void autoScrollCheck(const wxPoint& p);
    void placeMarker(const wxPoint& p);
    void hideImage();
    void showImage(wxWindow* window);

    wxBitmap m_marker;
    wxPoint m_markerOffset{0, 0};
    wxRect m_markerRect{-1, -1, 0, 0};
    // 0 only until the first drag or drag-over, which reset it to -1.
    int m_dropIndex = 0;
    wxWindow* m_list = nullptr;
    int m_scrollInterval = 100;
    wxDragImage* m_image = nullptr;
    int m_scrollDirection = ScrollNone;
    int m_orientation;
};

// Feedback is the list box selection rather than a marker; no drop index is set.
class HtmlListBoxDragEffect : public ListDragEffect {
public:
    HtmlListBoxDragEffect(bool allowSelf, int keepSelection, const std::vector<wxWindow*>& sources);

    // No scroll timer action applies to list boxes.
    void onTimer() override {}
    wxDragResult onDragOver(wxWindow* target, int x, int y, wxDragResult result, wxDragImage* image) override;
    // Matching the scrolled-window base class covers the list box classes derived from it.
    wxClassInfo* getTargetClass() override { return wxCLASSINFO(wxVScrolledWindow); }
    int getEffectKind() override { return KindListBox; }

private:
    // 0 makes the selection follow the pointer; any other value keeps it except for clearing.
    int m_keepSelection;
};

// The constructor always passes false for allowSelf, and no drag starts from a combo.
class ComboDragEffect : public BaseDragEffect {
public:
    ComboDragEffect(bool acceptDrop, const std::vector<wxWindow*>& sources);

    void onTimer() override;
    void doDragDrop(wxWindow*, const wxArrayString&, int) override {}
    wxDragResult onDragOver(wxWindow* target, int x, int y, wxDragResult result, wxDragImage* image) override;
    bool onDrop(wxWindow*, int, int) override;
    void onLeave(wxWindow* target) override;
    void setDelay(int kind, int ms) override;
    wxClassInfo* getTargetClass() override { return wxCLASSINFO(wxComboCtrl); }
    void getHotSpot(const wxPoint&, wxWindow*, wxPoint&) override {}
    wxDragImage* createDragImage(wxWindow*, const wxPoint&) override { return nullptr; }
    int getEffectKind() override { return KindComboOrNotebook; }

private:
    wxComboCtrl* m_combo = nullptr;
    int m_popupDelay = 1000;
    wxDragImage* m_image = nullptr;
    bool m_acceptDrop;
};

// A notebook never starts drags; hovering a tab switches to its page after the delay.
class NotebookDragEffect : public BaseDragEffect {
public:
    NotebookDragEffect(bool acceptDrop, const std::vector<wxWindow*>& sources);

    void onTimer() override;
    void doDragDrop(wxWindow*, const wxArrayString&, int) override {}
    wxDragResult onDragOver(wxWindow* target, int x, int y, wxDragResult result, wxDragImage* image) override;
    bool onDrop(wxWindow*, int, int) override;
    void onLeave(wxWindow* target) override;
    void setDelay(int kind, int ms) override;
    wxClassInfo* getTargetClass() override { return wxCLASSINFO(wxAuiNotebook); }
    void getHotSpot(const wxPoint&, wxWindow*, wxPoint&) override {}
    wxDragImage* createDragImage(wxWindow*, const wxPoint&) override { return nullptr; }
    int getEffectKind() override { return KindComboOrNotebook; }

    // -1 while the pointer is on no tab.
    int hoveredPage() const { return m_hoveredPage; }

private:
    wxAuiNotebook* m_notebook = nullptr;
    int m_hoveredPage = -1;
    int m_switchDelay = 500;
    wxDragImage* m_image = nullptr;
    bool m_acceptDrop;
};

} // namespace wx
