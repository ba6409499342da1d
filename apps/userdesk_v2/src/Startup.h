#pragma once
// The start of the program, from the loaded resources to the shown main frame: the user
// store, the login (three attempts), the administration right, the splash and the frame.

#include <wx/string.h>

namespace userdesk {

class AppFrame;

// Reads the about texts, registers the handlers, loads the resources and the store of
// appContext().runtimeDir, logs a user in and makes the frame (posting it the start-up
// event). Null when start-up ends: the store could not be loaded, the login was cancelled
// or failed three times, or the user lacks the right; the reason has been shown.
AppFrame* startUserdesk();

} // namespace userdesk
