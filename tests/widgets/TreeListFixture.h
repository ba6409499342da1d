#pragma once
// Helpers for the tree-list control's tests: a wx application that exists whatever main
// the test executable has, a frame holding the control, and synthetic input that reaches
// the control's handlers the way GTK's events do.

#include "widgets/TreeListCtrl.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <string>
#include <vector>

namespace treelisttest {

// Makes sure a wx application exists; the first caller starts one when the test main has
// not. It is never torn down: GTK keeps its state for the life of the process anyway.
inline bool ensureWxApp()
{
    if (wxTheApp)
        return true;
    static int argc = 1;
    static char arg0[] = "widgets_tests";
    static char* argv[] = {arg0, nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return false;
    return wxTheApp->CallOnInit();
}

// A failed wx assertion becomes a test failure instead of a modal dialog that would wait
// for a person.
inline void assertToFailure(const wxString& file, int line, const wxString& func, const wxString& cond,
                            const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion " << cond.utf8_str() << " in " << func.utf8_str() << ": "
                                          << msg.utf8_str();
}

// Runs pending events and idle handling (layout, deferred deletions) a few times.
inline void settle(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

inline wx::wxTreeListItem* itemOf(const wxTreeItemId& id)
{
    return static_cast<wx::wxTreeListItem*>(id.GetID());
}

// Records the tree and list events the control sends, as "NAME:item text" strings.
class EventLog
{
public:
    void attach(wx::wxTreeListCtrl* ctrl);
    std::vector<std::string> events;
    // Handlers: veto these event types; process (without skipping) activation.
    std::vector<wxEventType> veto;
    bool processActivation = false;
    bool processKeys = false;
    void clear() { events.clear(); }
    int count(const std::string& name) const;
    int lastInt = 0;
    wxString lastLabel;
    wxTreeItemId lastItem;
    wxPoint lastPoint;
    int lastColumn = -2;
    wx::wxTreeListCtrl* ctrl = nullptr;
};

class TreeListTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the control (replacing an earlier one) with the given style and the columns
    // "Name" (160), "Size" (80, right aligned), "Kind" (100).
    void make(long style);
    wxTreeItemId add(const wxTreeItemId& parent, const wxString& text);
    // A small tree under a root "root": a, b (b1, b2), c, d; expanded.
    void populate();
    void layout();

    // Point in the main window's client coordinates at the middle of the item's label, or
    // inside the given column.
    wxPoint labelPoint(const wxTreeItemId& item) const;
    wxPoint columnPoint(const wxTreeItemId& item, int column) const;
    wxPoint buttonPoint(const wxTreeItemId& item) const;

    void mouse(wxEventType type, const wxPoint& pt, bool shift = false, bool ctrl = false, bool leftIsDown = false,
               bool rightIsDown = false);
    void click(const wxPoint& pt, bool shift = false, bool ctrl = false);
    void key(int code, bool shift = false, bool ctrl = false);
    std::vector<wxString> selectedTexts() const;
    wxString currentText() const;

    wxFrame* frame = nullptr;
    wx::wxTreeListCtrl* tree = nullptr;
    wx::wxTreeListMainWindow* main = nullptr;
    EventLog log;
    wxTreeItemId root, a, b, b1, b2, c, d;
};

} // namespace treelisttest
