#pragma once
// The generic list control of wxGTK draws its rows in an inner window, which receives
// the keys, the clicks and the drop target; coordinates of hit tests are its own.

#include <wx/listctrl.h>

namespace wx {

inline wxWindow* listRowWindow(wxWindow* list)
{
    for (wxWindow* child : list->GetChildren())
        if (child->GetClassInfo() && wxString(child->GetClassInfo()->GetClassName()) == wxS("wxListMainWindow"))
            return child;
    return list;
}

} // namespace wx
