/*
 * Decides, before the toolkit starts, whether the program should run the legacy conversion, and
 * then runs it. conversionRequested parses the arguments with the entries from describeCommandLine
 * while the parser's output is muted. runLegacyConversion converts through the process-wide store
 * and turns its report into printed lines and an exit status.
 */
#include "CommandLine.h"

#include "AppContext.h"
#include "permissionFramework/UserManager.h"

#include <wx/msgout.h>

#include <cstdio>

namespace userdesk {

namespace {

// Swallows what the parser would print: before the toolkit starts, a bad command line is
// left for the toolkit's own parse to report, once.
class SilentOutput : public wxMessageOutput {
protected:
    void Output(const wxString&) override {}
};

} // namespace

void describeCommandLine(wxCmdLineParser& parser)
{
    parser.AddSwitch(wxS("c"), wxS("compat"), wxS("executes gatewarden in compatibility mode with previous user32.dat file"));
    parser.AddOption(wxS("ur"), wxEmptyString, wxS("path to gatewarden runtime directory"));
}

bool conversionRequested(int argc, char** argv)
{
    wxCmdLineParser parser(argc, argv);
    describeCommandLine(parser);
    SilentOutput silent;
    // Set returns the output that was in place, and it is put back right after the parse so the
    // muted output never outlives this local object.
    wxMessageOutput* previous = wxMessageOutput::Set(&silent);
    bool parsed = parser.Parse(false) == 0;
    wxMessageOutput::Set(previous);
    return parsed && parser.Found(wxS("c"));
}

int runLegacyConversion()
{
    ax::UserManager::ConversionReport report;
    bool converted = store().convertLegacyUsers(std::string(), &report);
    // Notices are printed whether or not the conversion succeeds, and always ahead of the error
    // line.
    for (const std::string& notice : report.notices)
        std::fprintf(stderr, "userdesk: user32.dat: %s\n", notice.c_str());
    if (!converted) {
        std::fprintf(stderr, "userdesk: %s\n", report.error.c_str());
        return 1;
    }
    std::printf("userdesk: user32.dat converted into data/users.xml: %zu users and %zu groups added\n", report.users,
                report.groups);
    return 0;
}

} // namespace userdesk
