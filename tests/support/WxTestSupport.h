#pragma once
// Helpers for GUI tests: pumping the event loop for a bounded time, and screenshots.

#include <wx/window.h>

#include <functional>
#include <string>

namespace testsupport {

// Runs pending wx events until the condition holds or the time (ms) runs out; returns
// whether it holds. Use it in place of sleeps: it waits on what the test needs.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Runs pending events for a short while (lets layout and paint happen).
void pump(int ms = 50);
// Saves what the window shows as a PNG; returns false when it could not.
bool screenshot(wxWindow* window, const std::string& pngPath);

} // namespace testsupport
