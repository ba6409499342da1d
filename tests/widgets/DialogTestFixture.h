#pragma once
// Shared by the tests of the dialogs, pages and panels: the XRC resources of the library,
// wx asserts as test failures, modal dialogs driven from inside their loop with a time
// limit, synthesized keyboard and mouse input, and screenshots.

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

namespace widgettest {

class DialogTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Shows the dialog modally and runs the driver inside its modal loop. The dialog is ended
// with wxID_ABORT when the driver has not ended it within the time; returns what
// ShowModal returned.
int runModal(wxDialog& dialog, const std::function<void()>& driver, int timeoutMs = 15000);

// Types the text into the field through the X test extension, as a user would; returns
// whether the field then holds it.
bool typeInto(wxTextCtrl* field, const wxString& text);
// Presses a key with modifiers (wxMOD_*) while the window has the focus.
void pressKey(wxWindow* window, int keyCode, int modifiers = 0);
// Clicks the middle of the window with the left mouse button.
void click(wxWindow* window);
// Sends the window's update-UI events now (what the idle loop does between events).
void updateUI(wxWindow* window);

// Saves the window's content under the folder "screenshots" of the working folder;
// returns the file's path, empty when it could not be saved.
std::string screenshot(wxWindow* window, const std::string& name);

} // namespace widgettest
