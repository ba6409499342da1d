#pragma once
// A report list whose rows are gathered into groups. A named group is introduced by two
// header rows (a spacer and its name in bold) that can never be selected; keyboard
// navigation jumps over them. Each row carries a record with six user slots.

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <map>

namespace wx {

class wxListGroupCtrl;

struct ListGroup {
    int id = 0;
    int count = 0;     // item rows; header rows not counted
    int flags = 0;     // bit 0: header rows shown
    int first = 0;     // row of the first item row
    wxString name;
};

struct ListGroupItemData {
    enum { Header = 0x01, Item = 0x02, Checked = 0x04 };
    int group = 0;
    int flags = 0;
    wxUIntPtr reserved = 0;
    wxUIntPtr slots[6] = {0, 0, 0, 0, 0, 0};
};

// Slot 4 doubles as the row's background draw callback, slot 5 as its item callback.
using ListGroupDrawFunc = bool (*)(wxListGroupCtrl* control, wxDC& dc, long row, int column);
// Positive when the new row (key) belongs before the existing row (slot value).
using ListGroupCompareFunc = int (*)(wxUIntPtr existing, wxUIntPtr key, wxUIntPtr userData);
// Sorting: the slot values of two rows of one group.
using ListGroupSortFunc = int (*)(wxUIntPtr first, wxUIntPtr second, wxUIntPtr userData);

class wxListGroupCtrl : public wxListCtrl {
public:
    static constexpr int DefaultGroup = 0xfffe;

    wxListGroupCtrl();
    wxListGroupCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxLC_REPORT,
                    const wxValidator& validator = wxDefaultValidator, const wxString& name = wxListCtrlNameStr);
    ~wxListGroupCtrl() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxLC_REPORT,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = wxListCtrlNameStr);

    bool AddGroup(const wxString& name, int id);
    ListGroup* InsertGroup(const wxString& name, int id);
    const ListGroup* GetGroup(int id) const;

    long InsertItem(int groupId, long position, const wxString& label, int image = -1,
                    ListGroupCompareFunc compare = nullptr, wxUIntPtr key = 0, wxUIntPtr userData = 0,
                    int slot = 0);
    bool DeleteItem(long row);
    bool DeleteAllItems();
    void FreeItemData();
    void ResetGroups();
    long FindItem(long start, const wxString& text, bool partial, int groupId);
    long FindItemByData(long start, wxUIntPtr value, int slot) const;
    wxUIntPtr GetItemData(long row, int slot) const;
    bool SetItemData(long row, wxUIntPtr value, int slot);
    void SetItemDrawCallback(long row, ListGroupDrawFunc callback);
    long CountItems(bool all) const;
    int GetSelections(wxArrayInt& rows) const;
    bool IsSelected(long row) const;
    bool IsItemRow(long row) const;
    bool IsChecked(long row) const;
    void SelectAll();
    bool SortItems(ListGroupSortFunc compare, wxUIntPtr userData, int slot);

    // Keyboard navigation that skips header rows; true when the key was one it handles.
    bool NavigateKey(int keyCode, bool shift, bool control);
    // Writes every group (name, id, first row, item count) to the debug log.
    void DebugListGroupData() const;

protected:
    ListGroupItemData* record(long row) const;
    void setCheckedBit(long row, bool checked);

private:
    void init();
    void showHeader(ListGroup* group);
    void hideHeader(ListGroup* group);
    void shiftAfter(int groupId, int delta);
    long searchItemRow(long start, bool down) const;

    void onMainKeyDown(wxKeyEvent& event);
    void onMainLeftDown(wxMouseEvent& event);
    void onItemSelected(wxListEvent& event);

    std::map<int, ListGroup*> m_groups;
    wxUIntPtr m_reserved = 0;
};

// A list group control with a check box image in front of every row.
class wxCheckListGroupCtrl : public wxListGroupCtrl {
public:
    wxCheckListGroupCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxLC_REPORT,
                         const wxValidator& validator = wxDefaultValidator, const wxString& name = wxListCtrlNameStr);
    ~wxCheckListGroupCtrl() override;

    long InsertItem(int groupId, long position, const wxString& label, int image = 0, wxUIntPtr key = 0,
                    wxUIntPtr userData = 0, int slot = 0);
    void SetChecked(long row, bool checked);
    void ToggleChecked(long row);

private:
    void onKeyDown(wxKeyEvent& event);
    void onLeftDown(wxMouseEvent& event);

    wxImageList* m_images = nullptr;
};

} // namespace wx
