/*
 * Checks the server setup panel, whose controls are found by their XRC ids, inside a plain
 * wxDialog that has standard OK and Cancel buttons. The first test sets a port and an account
 * before the dialog is shown. It then types an address, an account and a password, sets the port,
 * presses OK and reads everything back through the getters. The second test calls setters and
 * getters alone, including empty texts.
 */
#include "DialogTestFixture.h"

#include "support/WxTestSupport.h"
#include "widgets/ServerSetupPanel.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

namespace {

class ServerSetupPanelTest : public widgettest::DialogTest {};

TEST_F(ServerSetupPanelTest, ReturnsWhatWasTypedIntoItInsideADialog)
{
    wxDialog dialog(nullptr, wxID_ANY, wxS("Export Configuration"));
    auto* panel = new wx::wxServerSetupPanel(&dialog);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The panel takes the dialog's spare space, and the button row sits below it.
    sizer->Add(panel, 1, wxEXPAND | wxALL, 8);
    // The standard button sizer provides the wxID_OK button clicked at the end of the modal run.
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    dialog.SetSizerAndFit(sizer);
    panel->SetFtpPort(21);
    panel->SetFtpAccount(wxS("config"));

    // Each lookup gives null if no control has that XRC id or if it has another type, and the
    // single assertion below checks all four.
    auto* address = dynamic_cast<wxTextCtrl*>(panel->FindWindow(XRCID("ID_ADDRESS")));
    auto* account = dynamic_cast<wxTextCtrl*>(panel->FindWindow(XRCID("ID_FTP_ACCOUNT")));
    auto* password = dynamic_cast<wxTextCtrl*>(panel->FindWindow(XRCID("ID_FTP_PASSWORD")));
    auto* port = dynamic_cast<wxSpinCtrl*>(panel->FindWindow(XRCID("ID_FTP_PORT")));
    ASSERT_TRUE(address && account && password && port);
    // The password field masks what is typed.
    EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD));

    std::string shot;
    int result = widgettest::runModal(dialog, [&] {
        // The account set before showing is already in its field.
        EXPECT_EQ(account->GetValue(), wxS("config"));
        EXPECT_TRUE(widgettest::typeInto(address, wxS("10.1.2.3")));
        EXPECT_TRUE(widgettest::typeInto(account, wxS("export")));
        EXPECT_TRUE(widgettest::typeInto(password, wxS("ftp-s3cret")));
        // The port is set on the spin directly, not typed.
        port->SetValue(2121);
        shot = widgettest::screenshot(&dialog, "server_setup_panel");
        widgettest::click(dialog.FindWindow(wxID_OK));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(panel->GetAddress(), wxS("10.1.2.3"));
    EXPECT_EQ(panel->GetFtpAccount(), wxS("export"));
    EXPECT_EQ(panel->GetFtpPassword(), wxS("ftp-s3cret"));
    EXPECT_EQ(panel->GetFtpPort(), 2121);
    EXPECT_FALSE(shot.empty());
}

TEST_F(ServerSetupPanelTest, SettersFillTheFieldsAndEmptyTextsComeBackUnchecked)
{
    wxDialog dialog(nullptr, wxID_ANY, wxS("Server"));
    auto* panel = new wx::wxServerSetupPanel(&dialog);
    panel->SetAddress(wxS("server.example"));
    // An empty account is stored and comes back empty.
    panel->SetFtpAccount(wxString());
    panel->SetFtpPassword(wxS("pw"));
    panel->SetFtpPort(990);
    EXPECT_EQ(panel->GetAddress(), wxS("server.example"));
    EXPECT_EQ(panel->GetFtpAccount(), wxString());
    EXPECT_EQ(panel->GetFtpPassword(), wxS("pw"));
    EXPECT_EQ(panel->GetFtpPort(), 990);
    // Clearing the address reads back as empty.
    panel->SetAddress(wxString());
    EXPECT_EQ(panel->GetAddress(), wxString());
}

} // namespace
