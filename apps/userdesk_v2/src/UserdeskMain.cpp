// The program entry of the user administration.

#include "AppContext.h"
#include "AppFrame.h"
#include "CommandLine.h"
#include "Startup.h"
#include "permissionFramework/UserManager.h"

#include <wx/app.h>
#include <wx/cmdline.h>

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

    void OnInitCmdLine(wxCmdLineParser& parser) override { userdesk::describeCommandLine(parser); }

    bool OnCmdLineParsed(wxCmdLineParser& parser) override
    {
        wxString dir;
        if (parser.Found(wxS("ur"), &dir))
            userdesk::appContext().runtimeDir = dir;
        // main() has run the conversion before the toolkit started; no window is opened.
        return !parser.Found(wxS("c"));
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(App);

int main(int argc, char** argv)
{
    if (userdesk::conversionRequested(argc, argv))
        return userdesk::runLegacyConversion();
    return wxEntry(argc, argv);
}
