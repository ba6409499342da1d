/*
 * Tests the login dialog: OK returns the typed name and password, Cancel returns wxID_CANCEL, and
 * a resource panel without the picture control still yields a working dialog. The first test
 * raises the log level to maximum, turns on verbose logging and routes all output into
 * CapturingLog, so anything logged during the run can be searched for the password. The previous
 * target, level and verbosity are restored before the checks run. InSourceFolder switches the
 * working directory for one scope so that the relative picture path resolves.
 */
#include "DialogTestFixture.h"

#include "support/TempDir.h"
#include "support/WxTestSupport.h"
#include "widgets/LoginDialog.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/statbmp.h>
#include <wx/xrc/xmlres.h>


using widgettest::DialogTest;

namespace {

// Collects every message logged while it is the active target.
class CapturingLog : public wxLog {
public:
    wxString text;

protected:
    // Keeps every message at every level, one per line.
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { text << msg << wxS("\n"); }
};

// The programs run from their own folder and find "rc/keys.png" below it.
class InSourceFolder {
public:
    // Moves to the parent folder of AX_RC_DIR and returns to the previous folder when the object
    // goes out of scope.
    InSourceFolder() : m_old(wxGetCwd()) { wxSetWorkingDirectory(AX_RC_DIR "/.."); }
    ~InSourceFolder() { wxSetWorkingDirectory(m_old); }

private:
    wxString m_old;
};

class LoginDialogTest : public DialogTest {};

TEST_F(LoginDialogTest, ReturnsTheTypedNameAndPasswordAfterOkAndNeverLogsThePassword)
{
    InSourceFolder folder;
    wxLogLevel oldLevel = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    bool oldVerbose = wxLog::GetVerbose();
    wxLog::SetVerbose(true);
    auto* capture = new CapturingLog;
    // The old target is kept and put back at the end. The capture is deleted only after that, so
    // the log never points at a freed object.
    wxLog* previous = wxLog::SetActiveTarget(capture);

    wx::wxLoginDialog dialog(nullptr);
    dialog.SetUsername(wxS("operator"));
    EXPECT_EQ(dialog.GetPassword(), wxString());

    std::string shot;
    int result = widgettest::runModal(dialog, [&] {
        EXPECT_EQ(dialog.GetUsernameCtrl()->GetValue(), wxS("operator"));
        EXPECT_TRUE(widgettest::typeInto(dialog.GetUsernameCtrl(), wxS("night-shift")));
        EXPECT_TRUE(widgettest::typeInto(dialog.GetPasswordCtrl(), wxS("s3cret!Pw")));
        shot = widgettest::screenshot(&dialog, "login_dialog");
        widgettest::click(dialog.FindWindow(wxID_OK));
    });

    wxLog::SetActiveTarget(previous);
    wxLog::SetLogLevel(oldLevel);
    wxLog::SetVerbose(oldVerbose);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetUsername(), wxS("night-shift"));
    EXPECT_EQ(dialog.GetPassword(), wxS("s3cret!Pw"));
    // Searches for part of the password, so a partial leak also fails the test.
    EXPECT_EQ(capture->text.Find(wxS("s3cret")), wxNOT_FOUND) << capture->text;
    delete capture;
    EXPECT_FALSE(shot.empty());

    auto* image = dynamic_cast<wxStaticBitmap*>(dialog.FindWindow(XRCID("ID_LOGIN_IMAGE")));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->GetBitmap().IsOk()) << "rc/keys.png was not shown";
}

TEST_F(LoginDialogTest, CancelEndsTheDialogWithCancel)
{
    wx::wxLoginDialog dialog(nullptr);
    int result = widgettest::runModal(dialog, [&] { widgettest::click(dialog.FindWindow(wxID_CANCEL)); });
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST_F(LoginDialogTest, APanelWithoutThePictureGivesADialogWithoutOne)
{
    testsupport::TempDir dir;
    std::string xrc = dir.write("login.xrc", R"(<?xml version="1.0"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="ID_LOGINPANEL">
    <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxTextCtrl" name="ID_USERNAME"/></object>
      <object class="sizeritem"><object class="wxTextCtrl" name="ID_PASSWORD"/></object>
      <object class="sizeritem"><object class="wxButton" name="wxID_OK"><label>OK</label></object></object>
    </object>
  </object>
</resource>)").string();
    // Installs a resource file with just a panel, two text fields and OK. Set returns the global
    // resource so it can be put back afterwards.
    auto* own = new wxXmlResource(xrc);
    own->InitAllHandlers();
    wxXmlResource* global = wxXmlResource::Set(own);
    {
        // The inner scope destroys the dialog while the test resource is still installed.
        wx::wxLoginDialog dialog(nullptr);
        EXPECT_EQ(dialog.FindWindow(XRCID("ID_LOGIN_IMAGE")), nullptr);
        dialog.SetUsername(wxS("admin"));
        EXPECT_EQ(dialog.GetUsername(), wxS("admin"));
        EXPECT_EQ(dialog.GetPassword(), wxString());
    }
    // Putting the global resource back returns the test resource, which is deleted here.
    delete wxXmlResource::Set(global);
}

} // namespace
