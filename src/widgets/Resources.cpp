/*
 * Looks up an image file under "rc/" in a fixed order of folders and returns the first that
 * exists. When none exists it logs every path tried and returns an empty string.
 */
#include "widgets/Resources.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/arrstr.h>
#include <wx/stdpaths.h>

#include <rlog/rlog.h>

namespace wx {

namespace {
rlog::RLogChannel* channel()
{
    // The channel is created once, on the first call.
    static rlog::RLogChannel* c = RLOG_CHANNEL("debug/widgets");
    return c;
}
} // namespace

wxString findResource(const wxString& name)
{
    wxArrayString candidates;
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    candidates.Add(exe.GetPath() + wxS("/rc/") + name);
    candidates.Add(wxS("rc/") + name);
#ifdef AX_RC_DIR
    candidates.Add(wxString::FromUTF8(AX_RC_DIR) + wxS("/") + name);
#endif
    // The first existing candidate wins, so a copy beside the executable takes precedence over the
    // others.
    for (const wxString& c : candidates)
        if (wxFileName::FileExists(c))
            return c;
    rLog(channel(), "resource rc/%s not found (looked in %s)", static_cast<const char*>(name.utf8_str()),
         static_cast<const char*>(wxJoin(candidates, ',').utf8_str()));
    return wxString();
}

} // namespace wx
