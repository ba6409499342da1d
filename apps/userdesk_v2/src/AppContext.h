#pragma once
// What the application object keeps for the frame: the runtime folder (a plain prefix of
// every data and resource file name) and the about texts.

#include <wx/aboutdlg.h>
#include <wx/string.h>

namespace ax {
class UserManager;
}

namespace userdesk {

struct AppContext {
    wxString runtimeDir = wxS("./");
    wxAboutDialogInfo about;
    ax::UserManager* store = nullptr; // the process-wide store unless a test gives another
};

AppContext& appContext();
ax::UserManager& store();


} // namespace userdesk
