#include "DialogTestFixture.h"

#include "support/WxTestSupport.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>

namespace widgettest {

namespace {

// GTK looks for the accessibility bus at start-up and waits seconds for it under Xvfb,
// where there is none; every test process pays that. Set before main starts wx.
const int noAccessibilityBridge = setenv("NO_AT_BRIDGE", "1", 0);

void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assert " << cond.utf8_str() << " in " << func.utf8_str() << ": "
                                          << msg.utf8_str();
}

wxAssertHandler_t previousAssertHandler = nullptr;
// Where the test started: screenshots go below it even while a test has changed folder.
wxString startFolder;
wxLog* previousLog = nullptr;

} // namespace

void DialogTest::SetUp()
{
    static bool loaded = false;
    if (!loaded) {
        wxXmlResource::Get()->InitAllHandlers();
        ASSERT_TRUE(wxXmlResource::Get()->Load(AX_RC_DIR "/widgets.xrc"));
        loaded = true;
        startFolder = wxGetCwd();
    }
    // Errors go to stderr: the GUI log would open a dialog nobody closes.
    previousLog = wxLog::SetActiveTarget(new wxLogStderr);
    previousAssertHandler = wxSetAssertHandler(failOnAssert);
}

void DialogTest::TearDown()
{
    testsupport::pump(20);
    wxSetAssertHandler(previousAssertHandler);
    delete wxLog::SetActiveTarget(previousLog);
}

int runModal(wxDialog& dialog, const std::function<void()>& driver, int timeoutMs)
{
    wxTimer limit;
    limit.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
        if (dialog.IsModal()) {
            ADD_FAILURE() << "the dialog was still open at the time limit";
            dialog.EndModal(wxID_ABORT);
        }
    });
    limit.StartOnce(timeoutMs);
    dialog.CallAfter([&dialog, &driver] {
        // Let the dialog map and take the focus before input arrives.
        testsupport::pumpUntil([&dialog] { return dialog.IsShownOnScreen(); }, 3000);
        testsupport::pump(50);
        driver();
    });
    int result = dialog.ShowModal();
    limit.Stop();
    return result;
}

bool typeInto(wxTextCtrl* field, const wxString& text)
{
    if (!field)
        return false;
    field->SetFocus();
    testsupport::pumpUntil([field] { return wxWindow::FindFocus() == field; }, 2000);
    field->SelectAll();
    wxUIActionSimulator sim;
    sim.Text(text.utf8_str());
    return testsupport::pumpUntil([field, &text] { return field->GetValue() == text; }, 3000);
}

void pressKey(wxWindow* window, int keyCode, int modifiers)
{
    window->SetFocus();
    testsupport::pumpUntil([window] { return wxWindow::FindFocus() == window; }, 2000);
    wxUIActionSimulator sim;
    sim.Char(keyCode, modifiers);
    testsupport::pump(50);
}

void click(wxWindow* window)
{
    wxUIActionSimulator sim;
    wxRect rect = window->GetScreenRect();
    sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    testsupport::pump(30);
    sim.MouseClick();
    testsupport::pump(50);
}

void updateUI(wxWindow* window)
{
    window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

std::string screenshot(wxWindow* window, const std::string& name)
{
    wxString folder = startFolder + wxS("/screenshots");
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::string path = (folder + wxS("/")).ToStdString() + name + ".png";
    if (!testsupport::screenshot(window, path))
        return std::string();
    return path;
}

} // namespace widgettest
