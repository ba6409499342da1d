/*
 * Checks the proxy settings page inside the options dialog's treebook and inside a notebook
 * dialog. The control<T> helper finds each control by the page's ID constants. The first test
 * drives the page with clicks and simulated typing while the dialog is modal, and checks which
 * controls are enabled. Host, port and authentication open up only once the proxy is on, and user
 * and password only once authentication is on. The other tests set a record into the page
 * directly, read it back, and walk a table of cases that decide whether OK is enabled.
 */
#include "DialogTestFixture.h"

#include "support/WxTestSupport.h"
#include "widgets/NotebookDialog.h"
#include "widgets/OptionsDialog.h"
#include "widgets/ProxySettingsPage.h"

#include <wx/checkbox.h>
#include <wx/uiaction.h>

namespace {

using Page = wx::wxProxySettingsPage;
using testsupport::pumpUntil;

class ProxySettingsPageTest : public widgettest::DialogTest {};

// dynamic_cast gives null when the id is missing and also when the window has another type, so one
// assertion catches both.
template <class T>
T* control(wxWindow* page, int id)
{
    return dynamic_cast<T*>(page->FindWindow(id));
}

TEST_F(ProxySettingsPageTest, TheOptionsDialogReturnsWhatWasTypedIntoThePage)
{
    wx::wxOptionsDialog dialog(nullptr);
    auto* page = new Page(dialog.GetTreebook());
    // The page is made with the treebook as its parent and then added as the selected page.
    dialog.GetTreebook()->AddPage(page, wxS("Proxy"), true);
    // Sizes the dialog to fit the page before it is shown.
    dialog.GetSizer()->SetSizeHints(&dialog);
    ax::ProxySettings start;
    start.exceptions = L"localhost";
    page->SetProxySettings(start);

    auto* useProxy = control<wxCheckBox>(page, Page::ID_USE_PROXY);
    auto* useAuth = control<wxCheckBox>(page, Page::ID_USE_AUTH);
    auto* host = control<wxTextCtrl>(page, Page::ID_HOST);
    auto* port = control<wxSpinCtrl>(page, Page::ID_PORT);
    auto* exceptions = control<wxTextCtrl>(page, Page::ID_EXCEPTIONS);
    auto* user = control<wxTextCtrl>(page, Page::ID_USERNAME);
    auto* password = control<wxTextCtrl>(page, Page::ID_PASSWORD);
    ASSERT_TRUE(useProxy && useAuth && host && port && exceptions && user && password);
    EXPECT_EQ(port->GetName(), wxS("wxSpinCtrl"));
    EXPECT_EQ(port->GetMax(), 65535);

    std::string shot;
    int result = widgettest::runModal(dialog, [&] {
        // pumpUntil waits for the enable states to settle, since they change through event
        // handling and not at once.
        EXPECT_TRUE(pumpUntil([&] { return !host->IsEnabled() && !useAuth->IsEnabled(); }));
        EXPECT_TRUE(useProxy->IsEnabled());
        widgettest::click(useProxy);
        EXPECT_TRUE(pumpUntil([&] { return host->IsEnabled() && useAuth->IsEnabled() && port->IsEnabled(); }));
        // The authentication check box now works, but the user field stays off until it is ticked.
        EXPECT_FALSE(user->IsEnabled()) << "authentication is still off";
        EXPECT_TRUE(widgettest::typeInto(host, wxS("proxy.example.com")));
        EXPECT_TRUE(widgettest::typeInto(exceptions, wxS("intranet.example.com, 192.168.10.5")));
        port->SetFocus();
        // Selecting all of the spin's text makes the typed 3128 replace it and not add to it.
        port->SetSelection(-1, -1);
        wxUIActionSimulator sim;
        sim.Text("3128");
        widgettest::click(useAuth);
        EXPECT_TRUE(pumpUntil([&] { return user->IsEnabled() && password->IsEnabled(); }));
        EXPECT_TRUE(widgettest::typeInto(user, wxS("graphics")));
        EXPECT_TRUE(widgettest::typeInto(password, wxS("pr0xy pass")));
        shot = widgettest::screenshot(&dialog, "options_proxy_page");
        widgettest::click(dialog.FindWindow(wxID_OK));
    });
    EXPECT_EQ(result, wxID_OK);
    // The settings are read after the modal loop has ended.
    ax::ProxySettings s = page->GetProxySettings();
    EXPECT_TRUE(s.useProxy);
    EXPECT_TRUE(s.useAuthentication);
    EXPECT_EQ(s.host, L"proxy.example.com");
    EXPECT_EQ(s.port, 3128);
    EXPECT_EQ(s.exceptions, L"intranet.example.com, 192.168.10.5");
    EXPECT_EQ(s.userName, L"graphics");
    EXPECT_EQ(s.password, L"pr0xy pass");
    // GetProxySettings marks the record it returns as loaded.
    EXPECT_TRUE(s.loaded);
    EXPECT_FALSE(shot.empty());
}

TEST_F(ProxySettingsPageTest, SettingsCopiedInComeBackOut)
{
    wx::wxOptionsDialog dialog(nullptr);
    auto* page = new Page(dialog.GetTreebook());
    dialog.GetTreebook()->AddPage(page, wxS("Proxy"));
    ax::ProxySettings in;
    in.exceptions = L"a.example, 10.0.0.1";
    in.password = L"pw";
    in.host = L"h.example";
    in.userName = L"u";
    in.port = 8080;
    in.useAuthentication = true;
    in.useProxy = false;
    page->SetProxySettings(in);
    ax::ProxySettings out = page->GetProxySettings();
    EXPECT_EQ(out.exceptions, in.exceptions);
    EXPECT_EQ(out.password, in.password);
    EXPECT_EQ(out.host, in.host);
    EXPECT_EQ(out.userName, in.userName);
    EXPECT_EQ(out.port, 8080);
    EXPECT_TRUE(out.useAuthentication);
    EXPECT_FALSE(out.useProxy);
    EXPECT_TRUE(out.loaded);

    // The port control refuses what no port can be.
    in.port = 70000;
    page->SetProxySettings(in);
    // The port control's maximum is 65535, so 70000 comes back clamped to it.
    EXPECT_EQ(page->GetProxySettings().port, 65535);
}

TEST_F(ProxySettingsPageTest, OkNeedsAHostAndCredentialsOnlyWhenTheyAreUsed)
{
    struct Case {
        bool useProxy;
        const wchar_t* host;
        bool useAuth;
        const wchar_t* user;
        const wchar_t* password;
        bool ok;
    };
    // A host is needed only with the proxy on, and a user and a password only when both the proxy
    // and authentication are on. The second row shows that authentication alone asks for nothing.
    const Case cases[] = {
        {false, L"", false, L"", L"", true},
        {false, L"", true, L"", L"", true},
        {true, L"", false, L"", L"", false},
        {true, L"h", false, L"", L"", true},
        {true, L"h", true, L"", L"pw", false},
        {true, L"h", true, L"u", L"", false},
        {true, L"h", true, L"u", L"pw", true},
        {true, L"", true, L"u", L"pw", false},
    };
    wx::wxNotebookDialog dialog(nullptr, wxID_ANY, wxS("Proxy"));
    auto* page = new Page(dialog.GetNotebook());
    dialog.AddPage(page, wxS("Proxy"));
    dialog.AddButton(wxS("OK"), wxID_OK);
    dialog.AddButton(wxS("Cancel"), wxID_CANCEL);
    wxWindow* ok = dialog.FindWindow(wxID_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useProxy << " '" << c.host << "' " << c.useAuth << " '" << c.user
                                        << "' '" << c.password << "'");
        ax::ProxySettings s;
        s.useProxy = c.useProxy;
        s.host = c.host;
        s.useAuthentication = c.useAuth;
        s.userName = c.user;
        s.password = c.password;
        page->SetProxySettings(s);
        // IsButtonEnabled is the page's own answer; Cancel is never blocked.
        EXPECT_EQ(page->IsButtonEnabled(wxID_OK), c.ok);
        EXPECT_TRUE(page->IsButtonEnabled(wxID_CANCEL));
        // The UI update carries the page's answer to the dialog's real buttons, which are checked
        // next.
        widgettest::updateUI(&dialog);
        EXPECT_EQ(ok->IsEnabled(), c.ok);
        EXPECT_TRUE(dialog.FindWindow(wxID_CANCEL)->IsEnabled());
    }
}

} // namespace
