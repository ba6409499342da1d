/*
 * Loads XRC panels, sending a missing one to the widgets' error channel instead of a dialog,
 * checks visibility along a parent chain and re-runs sizer layout from a window upward.
 */
#include "widgets/XrcPanel.h"

#include <wx/log.h>
#include <wx/sizer.h>

#include <rlog/rlog.h>

namespace wx {

namespace {
rlog::RLogChannel* errorChannel = RLOG_CHANNEL("error/widgets");
}

wxPanel* loadXrcPanel(wxWindow* parent, const char* name)
{
    // A missing resource would otherwise pop up the GUI log; it is reported here instead.
    wxLogNull quiet;
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(parent, name);
    if (!panel)
        rLog(errorChannel, "XRC panel %s is not loaded", name);
    return panel;
}

bool isShownWithin(const wxWindow* window, const wxWindow* top)
{
    if (!window)
        return false;
    // The walk ends before the top, so the top's own shown flag is not checked.
    for (const wxWindow* w = window; w && w != top; w = w->GetParent()) {
        if (!w->IsShown())
            return false;
    }
    return true;
}

void relayoutUpTo(wxWindow* window, wxWindow* top)
{
    for (wxWindow* w = window; w; w = w->GetParent()) {
        if (wxSizer* sizer = w->GetSizer()) {
            sizer->Layout();
            sizer->SetSizeHints(w);
        }
        // Checked after the layout, so the top itself is laid out as well.
        if (w == top)
            break;
    }
}

} // namespace wx
