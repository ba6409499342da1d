// The program entry of the user administration.

#include "AppContext.h"
#include "AppFrame.h"
#include "Startup.h"
#include "permissionFramework/UserManager.h"

#include <wx/app.h>
#include <wx/cmdline.h>

#include <cstdio>

namespace {

class App : public wxApp {
public:
    bool OnInit() override
    {
        if (!wxApp::OnInit())
            return false;
        return userdesk::startUserdesk() != nullptr;
    }

    int OnExit() override
    {
        userdesk::store().savePreferences();
        return wxApp::OnExit();
    }

    void OnInitCmdLine(wxCmdLineParser& parser) override
    {
        parser.AddSwitch(wxS("c"), wxS("compat"), wxS("executes gatewarden in compatibility mode with previous user32.dat file"));
        parser.AddOption(wxS("ur"), wxEmptyString, wxS("path to gatewarden runtime directory"));
    }

    bool OnCmdLineParsed(wxCmdLineParser& parser) override
    {
        wxString dir;
        if (parser.Found(wxS("ur"), &dir))
            userdesk::appContext().runtimeDir = dir;
        if (parser.Found(wxS("c"))) {
            // The conversion of the old user file comes with a later step.
            std::fputs("userdesk: the conversion of user32.dat is not available in this version\n", stderr);
            return false;
        }
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(App);
