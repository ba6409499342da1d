#pragma once
// The generic list control of wxGTK draws its rows in an inner window (its scroll
// target), which receives the keys, the clicks and the drop target; hit tests and drop
// points use that window's coordinates, item rectangles the list's own.

#include <wx/listctrl.h>

namespace wx {

inline wxWindow* listRowWindow(wxWindow* list)
{
    if (auto* generic = dynamic_cast<wxGenericListCtrl*>(list))
        if (wxWindow* rows = generic->GetTargetWindow())
            return rows;
    return list;
}

} // namespace wx
