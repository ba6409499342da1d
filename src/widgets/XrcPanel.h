#pragma once
// Shared by the widgets whose content is a panel from the application's XRC resources.

#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

namespace wx {

// Loads the named panel from the global XRC resource as a child of the parent. Null, with
// a line on the widgets' error channel, when the application has not loaded it.
wxPanel* loadXrcPanel(wxWindow* parent, const char* name);

// The control of the panel with the XRC name, when it exists and has the expected type.
template <class T>
T* findXrcControl(wxWindow* panel, const char* name)
{
    if (!panel)
        return nullptr;
    return dynamic_cast<T*>(panel->FindWindow(wxXmlResource::GetXRCID(name)));
}

// Whether the window and every parent up to (not including) the top are shown: a field in
// a hidden sub-panel counts as hidden even though its own flag says shown.
bool isShownWithin(const wxWindow* window, const wxWindow* top);

// Recomputes the layout and size hints of the window and of its ancestors up to the top.
void relayoutUpTo(wxWindow* window, wxWindow* top);

} // namespace wx
