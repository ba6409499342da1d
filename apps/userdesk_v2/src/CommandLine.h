#pragma once
// The command line of the program and its one run without windows: the switch "c"
// ("compat") converts "user32.dat" of the working directory into the user store and ends.

#include <wx/cmdline.h>

namespace userdesk {

// Adds the program's entries: the switch "c"/"compat" and the option "ur" (runtime folder).
void describeCommandLine(wxCmdLineParser& parser);

// Whether the arguments ask for the conversion. Read before the toolkit starts, because
// starting it opens the display, and the conversion must also run where there is none. A
// command line that does not parse asks for nothing here; the toolkit reports it.
bool conversionRequested(int argc, char** argv);

// Converts "user32.dat" of the working directory (the option "ur" does not apply) into the
// process-wide store; notices and errors go to standard error, the outcome to standard
// output. Returns the exit status: 0 when converted, 1 otherwise.
int runLegacyConversion();

} // namespace userdesk
