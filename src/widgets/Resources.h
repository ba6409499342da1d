#pragma once
// Where the widgets find their images: "rc/" beside the program, then "rc/" in the
// working folder, then the source tree's rc folder (tests run from the build tree).

#include <wx/string.h>

namespace wx {

// The path of rc/<name> that exists, or an empty string (logged) when none does.
wxString findResource(const wxString& name);

} // namespace wx
