// Device security on a display: the device prompt, the rules of the accounts dialog, and
// the whole command of the main frame against the simulated keyer. Modal dialogs run
// through the program's modal runner with a script the test gives, message boxes through a
// recording presenter, so nothing waits for a person.

#include "UserdeskFixture.h"

#include "AppContext.h"
#include "AppFrame.h"
#include "DevicePromptDialog.h"
#include "DeviceSecurityDialog.h"
#include "FtpSecurity.h"
#include "Messages.h"
#include "keyer/comms/KeyerJobCommand.h"
#include "keyer/comms/KeyerJobFactory.h"
#include "permissionFramework/LoginState.h"
#include "support/KeyerSim.h"
#include "support/WxTestSupport.h"
#include "threads/Scheduler.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <rlog/RLogChannel.h>
#include <rlog/StdioNode.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace userdesk;

// The exact text a failed keyer job shows, whether the login was refused or the device went
// silent; it is compared for equality, so its trailing newline is part of the match.
const wxString kJobFailed(wxS("An error has occcured attempting to retrieve the list of users.\n"));
// The one refusal text for a name or password with a space, comma or control character; several
// add cases and the rule check below expect it.
const wxString kBadText(wxS("Usernames and passwords cannot contain spaces, commas or control characters."));

// One call the recording presenter received; style is tested bit by bit with & against
// wxICON_ERROR or wxYES_NO.
struct Message {
    wxString text, caption;
    long style;
};

// What the dialog asked of its listener.
class Requests : public wx::wxSecurityDialogListener {
public:
    // Each listener call is kept as one plain string, so a whole sequence compares against a
    // vector in one check; an add carries its password, e.g. "add india Pass#word1".
    void addUser(const ax::String& name, const ax::String& password) override
    {
        calls.push_back("add " + name.toString() + " " + password.toString());
    }
    void listUsers() override { calls.push_back("list"); }
    void removeUser(const ax::String& name) override { calls.push_back("remove " + name.toString()); }
    // Calls in the order the dialog made them; tests clear it before each case they check.
    std::vector<std::string> calls;
};

// A click as the button sends it; a disabled button does nothing, as on the screen.
bool click(wxButton* button)
{
    // Returns false without sending when the button is null or disabled, so a test can ASSERT that
    // the click reached the handler.
    if (!button || !button->IsEnabled())
        return false;
    // The event carries the button's own id and object, so handlers bound to that id receive it.
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    // Processed at once through the button's handler chain: any message box or listener call has
    // happened when this returns.
    button->GetEventHandler()->ProcessEvent(event);
    return true;
}

// A key pressed in the list, as the list control reports it.
void pressKey(wxListCtrl* list, int key)
{
    // Only the key code is set, no modifiers; it is what the dialog's list key handler reads.
    wxListEvent event(wxEVT_LIST_KEY_DOWN, list->GetId());
    event.SetEventObject(list);
    event.SetKeyCode(key);
    list->GetEventHandler()->ProcessEvent(event);
}

// First-column texts of all rows in display order; tests compare the whole vector, so order
// counts.
std::vector<wxString> listed(const wx::wxDeviceSecurityDialog& dialog)
{
    std::vector<wxString> names;
    for (long i = 0; i < dialog.GetUserList()->GetItemCount(); ++i)
        names.push_back(dialog.GetUserList()->GetItemText(i));
    return names;
}

// Sets every row's state: rows named in names are selected and all others cleared, so an earlier
// selection never lingers; names absent from the list are ignored.
void select(wx::wxDeviceSecurityDialog& dialog, const std::vector<wxString>& names)
{
    wxListCtrl* list = dialog.GetUserList();
    for (long i = 0; i < list->GetItemCount(); ++i) {
        // Exact, case-sensitive match on the row's text.
        bool on = std::find(names.begin(), names.end(), list->GetItemText(i)) != names.end();
        list->SetItemState(i, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
}

// Sets all three fields at once; an empty string leaves a field empty, which the add rule reports
// as missing.
void fill(wx::wxDeviceSecurityDialog& dialog, const wxString& name, const wxString& password, const wxString& confirmation)
{
    dialog.GetUsernameCtrl()->SetValue(name);
    dialog.GetPasswordCtrl()->SetValue(password);
    dialog.GetConfirmationCtrl()->SetValue(confirmation);
}

// The controls' enabled state, in the order list, query, fields, add, delete, cancel.
std::string controlState(const wx::wxDeviceSecurityDialog& d)
{
    // One character per control, '1' enabled and '0' disabled; e.g. "01000001" is list off, query
    // on, three fields, add and delete off, cancel on.
    std::string out;
    // The order of this list fixes each character's position; kInitial, kBusy and literals such as
    // "11111101" all depend on it.
    for (const wxWindow* w : { static_cast<const wxWindow*>(d.GetUserList()), static_cast<const wxWindow*>(d.GetQueryButton()),
                               static_cast<const wxWindow*>(d.GetUsernameCtrl()), static_cast<const wxWindow*>(d.GetPasswordCtrl()),
                               static_cast<const wxWindow*>(d.GetConfirmationCtrl()), static_cast<const wxWindow*>(d.GetAddButton()),
                               static_cast<const wxWindow*>(d.GetDeleteButton()), static_cast<const wxWindow*>(d.GetCancelButton()) })
        out += w->IsEnabled() ? '1' : '0';
    return out;
}

// State after construction or ResetControls.
const std::string kInitial = "01000001"; // query and cancel only
// While a job runs every control is off, cancel included.
const std::string kBusy = "00000000";

// Everything logged on any channel while it lives, kept in a file.
class LogCapture {
public:
    // Opens path for writing and wraps its descriptor in a StdioNode; m_file is declared before
    // m_node, so it is already open when the node is built from it.
    explicit LogCapture(const std::string& path)
        : m_path(path)
        , m_file(std::fopen(path.c_str(), "w"))
        , m_node(new rlog::StdioNode(fileno(m_file)))
    {
        // Subscribes to the four global channels by name; anything published on them lands in the
        // file.
        for (const char* c : { "debug", "info", "warning", "error" })
            m_node->subscribeTo(rlog::GetGlobalChannel(c));
    }
    // The node goes first so nothing writes after the file is closed; removing the file leaves
    // nothing in the runtime folder.
    ~LogCapture()
    {
        m_node.reset();
        std::fclose(m_file);
        std::remove(m_path.c_str());
    }
    std::string text()
    {
        // Flushes the stream's buffer so the separate read below sees everything written so far.
        std::fflush(m_file);
        std::ifstream in(m_path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
    FILE* m_file;
    std::unique_ptr<rlog::StdioNode> m_node;
};

// Journal lines containing part, in journal order; e.g. "USR_RM" picks out "ftp: SITE USR_RM
// bravo".
std::vector<std::string> journalWith(const testsupport::KeyerSim& sim, const std::string& part)
{
    std::vector<std::string> out;
    for (const std::string& line : sim.journal())
        if (line.find(part) != std::string::npos)
            out.push_back(line);
    return out;
}

class DeviceSecurity : public testing::Test {
protected:
    // Runs once for the suite, before any test builds a dialog from the loaded resources.
    static void SetUpTestSuite()
    {
        wxXmlResource::Get()->InitAllHandlers();
        // Earlier tests loaded resource files from runtime folders that are gone by now; a
        // check for changed files would complain about each of them at every load.
        wxXmlResource::Get()->SetFlags(wxXmlResource::Get()->GetFlags() | wxXRC_NO_RELOADING);
        // The file name is appended directly to the AX_SOURCE_RC prefix.
        wxXmlResource::Get()->Load(wxString::FromUTF8(AX_SOURCE_RC) + wxS("userdesk_v2.xrc"));
    }

    // Each test gets a fresh runtime with two permission switches, two groups and two users, then
    // logs in as chief.
    void SetUp() override
    {
        // Two bool switches default to false: one for listing and one for editing device accounts;
        // Viewers never gets them, which is why the viewer login is refused later.
        runtime.addDefinitions("devices.xml", { { "Clipwarden",
                                                  { { "Device View Users", "bool", "false", "List device accounts" },
                                                    { "Device User Maintenance", "bool", "false", "Edit device accounts" } } } });
        udfixture::prepare(runtime, store, { true, false, 8 });
        ax::Group* admins = udfixture::addGroup(store, "Administrators");
        // Administrators hold every switch, so chief may list, add and remove.
        admins->getPermissions()->grantAllSwitches();
        udfixture::addGroup(store, "Viewers");
        ax::User* chief = udfixture::addUser(store, "chief", "Chief#pass1");
        // chief's ftp handle "golf" makes golf the logged-in user's own device account, the one
        // the delete tests expect a confirmation for.
        chief->setFtpHandle(ax::String("golf"));
        ax::User* viewer = udfixture::addUser(store, "viewer", "Viewer#pass1");
        store.setGroups(chief, { admins });
        store.setGroups(viewer, { &store.getGroup(ax::String("Viewers")) });
        // The frame and the dialogs find the runtime folder and the user store through the
        // application context.
        appContext().runtimeDir = wxString::FromUTF8(runtime.folder());
        appContext().store = &store;
        // Every later permission check depends on chief being logged in, so the test stops here if
        // the login fails.
        ASSERT_TRUE(store.login(ax::String("chief"), ax::String("Chief#pass1")));
        // Replaces message boxes: each call is recorded and returns the current answer, so a test
        // picks Yes or No by setting answer before the action.
        setMessagePresenter([this](wxWindow*, const wxString& text, const wxString& caption, long style) {
            messages.push_back({ text, caption, style });
            return answer;
        });
    }

    void TearDown() override
    {
        // Undoes SetUp's global hooks in turn: runner, frame, presenter, port back to 21, store
        // detached, logout, so the next test starts from defaults.
        setModalRunner(nullptr);
        if (frame) {
            // Destroy on a top-level window is deferred, so the loop is pumped to delete the frame
            // before its store is detached.
            frame->Destroy();
            testsupport::pump(50);
        }
        setMessagePresenter(nullptr);
        FtpSecurity::setDevicePort(21);
        appContext().store = nullptr;
        ax::LoginState::instance().logout();
    }

    // Only the texts, so a whole sequence of messages compares in one check.
    std::vector<wxString> messageTexts() const
    {
        std::vector<wxString> out;
        for (const auto& m : messages)
            out.push_back(m.text);
        return out;
    }

    // The main frame after its start-up, as the program makes it.
    AppFrame* startFrame()
    {
        // Kept in the fixture so TearDown destroys it.
        frame = new AppFrame;
        frame->Create(wxS("Lumivo Gatewarden"), wxDefaultPosition, wxSize(800, 600));
        frame->Show();
        // The start-up event is sent by hand after Show, as the program sends it once the frame is
        // up.
        wxCommandEvent startup(wxEVT_APP_STARTUP, wxID_ANY);
        frame->ProcessWindowEvent(startup);
        return frame;
    }

    // Runs the frame's device security command from its menu. The prompt gets the device
    // and login; the security dialog runs its real modal loop with the script inside.
    void runCommand(const testsupport::KeyerSim& sim, const std::function<void(wx::wxDeviceSecurityDialog&)>& script,
                    const wxString& firstAddress = wxString())
    {
        // Points the FTP port at the simulator, so the loopback address typed below reaches it.
        FtpSecurity::setDevicePort(sim.ftpPort());
        // The runner is called for every modal dialog; its references to sim, script and
        // firstAddress stay valid because runCommand clears the runner before it returns.
        setModalRunner([&](wxDialog& dialog) {
            // CallAfter runs the script once ShowModal has entered its loop, so IsModal is true
            // and EndModal can end it.
            dialog.CallAfter([&] {
                if (auto* prompt = dynamic_cast<wx::wxDevicePromptDialog*>(&dialog)) {
                    ++promptsShown;
                    // The prompt gets the simulator's own credentials, so the device accepts the
                    // login.
                    prompt->GetUsernameCtrl()->SetValue(wxString::FromUTF8(sim.user()));
                    prompt->GetPasswordCtrl()->SetValue(wxString::FromUTF8(sim.password()));
                    // With firstAddress given, OK is pressed with that address first;
                    // promptStayedOpen records whether the prompt refused it and stayed modal.
                    if (!firstAddress.empty()) {
                        prompt->GetAddressCtrl()->SetValue(firstAddress);
                        click(prompt->GetOkButton());
                        promptStayedOpen = prompt->IsModal();
                    }
                    // The loopback address is accepted and ends the prompt with OK, which lets the
                    // frame go on to the security dialog.
                    prompt->GetAddressCtrl()->SetValue(wxS("127.0.0.1"));
                    click(prompt->GetOkButton());
                } else if (auto* security = dynamic_cast<wx::wxDeviceSecurityDialog*>(&dialog)) {
                    // Counted so a test can check that the security dialog appeared exactly once.
                    ++securityShown;
                    script(*security);
                }
                // Whatever the script left undone, the dialog ends here.
                if (dialog.IsModal())
                    dialog.EndModal(wxID_ABORT);
            });
            // The real modal loop runs here; its result is what the frame receives as the dialog's
            // return value.
            return dialog.ShowModal();
        });
        // The same path as choosing the menu item; processing is synchronous, so both dialogs have
        // run and closed when it returns.
        wxCommandEvent menu(wxEVT_MENU, XRCID("ID_DEVICE_SECURITY"));
        frame->ProcessWindowEvent(menu);
        // Cleared so later dialogs never reach this call's captured references.
        setModalRunner(nullptr);
    }

    fixture::Runtime runtime;
    ax::UserManager store;
    std::vector<Message> messages;
    // What the recording presenter returns; tests set wxNO or wxYES before a confirmation.
    int answer = wxOK;
    AppFrame* frame = nullptr;
    int promptsShown = 0;
    int securityShown = 0;
    // Set only when runCommand gets a firstAddress.
    bool promptStayedOpen = false;
};

// The accounts go as one comma-separated argument next to the limit; e.g. ("alpha", 8) gives
// --users alpha --max-users 8.
testsupport::KeyerSim::Options deviceWithAccounts(const std::string& accounts, int maxUsers)
{
    testsupport::KeyerSim::Options o;
    o.arguments = { "--users", accounts, "--max-users", std::to_string(maxUsers) };
    return o;
}

TEST_F(DeviceSecurity, PromptTakesOnlyFourNumbersOfAtMost255)
{
    const struct {
        const char* text;
        const char* normalized; // "" when refused
    } cases[] = {
        { "192.168.0.1", "192.168.0.1" }, { "192..168.0.1", "192.168.0.1" }, { "10 . 0 . 0 . 1", "10.0.0.1" },
        { "010.0.0.001", "10.0.0.1" },    { "+1.2.3.4", "1.2.3.4" },         { "255.255.255.255", "255.255.255.255" },
        { "1.2.3", "" },                  { "1.2.3.4.5", "" },              { "256.0.0.1", "" },
        { "1.2.3.-4", "" },               { "keyer.example", "" },          { "4294967297.0.0.1", "" },
        { "1.2.3.x", "" },                { "", "" },                       { "1.2.3.+", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        wxString text = wxString::FromUTF8(c.text);
        // An address is valid exactly when its expected normalized form is non-empty.
        EXPECT_EQ(wx::wxDevicePromptDialog::IsValidAddress(text), *c.normalized != 0);
        EXPECT_EQ(wx::wxDevicePromptDialog::NormalizeAddress(text), wxString::FromUTF8(c.normalized));
    }

    // OK with a bad address says so and keeps the dialog open with its fields; a good one
    // ends it with OK.
    wx::wxDevicePromptDialog prompt(nullptr, wxS("Device Connection Setup"), wxS("wxDevicePromptDialog"));
    // A fresh prompt has no address, and its password field masks what is typed.
    EXPECT_TRUE(prompt.GetAddress().empty());
    EXPECT_TRUE(prompt.GetPasswordCtrl()->HasFlag(wxTE_PASSWORD));
    bool stayedOpen = false;
    // Inside the modal loop: the bad address must leave the dialog modal with the typed username
    // kept, then the good one ends it with OK; the closing EndModal turns a missed end into a
    // failed check rather than a hang.
    prompt.CallAfter([&] {
        prompt.GetAddressCtrl()->SetValue(wxS("256.0.0.1"));
        prompt.GetUsernameCtrl()->SetValue(wxS("anyone"));
        click(prompt.GetOkButton());
        stayedOpen = prompt.IsModal() && prompt.GetUsername() == wxS("anyone");
        prompt.GetAddressCtrl()->SetValue(wxS("10.1.2.3"));
        click(prompt.GetOkButton());
        if (prompt.IsModal())
            prompt.EndModal(wxID_ABORT);
    });
    EXPECT_EQ(prompt.ShowModal(), wxID_OK);
    EXPECT_TRUE(stayedOpen);
    // Only the refused address shows a message; the accepted one shows none.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, wxS("Invalid device address. (ex. 192.168.0.1)"));
    EXPECT_EQ(messages[0].caption, wxS("Lumivo"));
    EXPECT_TRUE(messages[0].style & wxICON_ERROR);
}

TEST_F(DeviceSecurity, AddIsCheckedInOrderAndNothingBadIsSent)
{
    // The dialog is used alone here, with Requests standing as its listener.
    wx::wxDeviceSecurityDialog dialog(wxS("FTP Security"), wxS("wxDeviceSecurityDialog"));
    Requests requests;
    dialog.SetListener(&requests);
    dialog.Show();
    // Before any list arrives, only query and cancel are on.
    EXPECT_EQ(controlState(dialog), kInitial);
    // Two columns: the name and a masked password.
    EXPECT_EQ(dialog.GetUserList()->GetColumnCount(), 2);
    const std::vector<ax::String> seven = { L"alpha", L"bravo", L"charlie", L"delta", L"echo", L"foxtrot", L"golf" };
    // eight adds hotel to seven, reaching the limit of 8 named in the message.
    std::vector<ax::String> eight = seven;
    eight.push_back(L"hotel");

    // Cases follow the check order: missing fields, mismatch, limit, text rule, duplicate by
    // letter case ("Charlie" against "charlie"), password policy; only the last passes.
    const struct {
        const std::vector<ax::String>* list;
        wxString name, password, confirmation;
        wxString message; // "" when the add is asked for
    } cases[] = {
        { &seven, wxS(""), wxS("Pass#word1"), wxS("Pass#word1"), wxS("Please specify a username and password.") },
        { &seven, wxS("india"), wxS("Pass#word1"), wxS(""), wxS("Please specify a username and password.") },
        { &seven, wxS("india"), wxS("Pass#word1"), wxS("Pass#word2"), wxS("Passwords must be the same.") },
        // The limit comes before the name and the password rules are looked at.
        { &eight, wxS("ALPHA"), wxS("x"), wxS("x"), wxS("Maximum of 8 users allowed on the device.") },
        { &eight, wxS("bad name"), wxS("Pass#word1"), wxS("Pass#word1"), wxS("Maximum of 8 users allowed on the device.") },
        { &seven, wxS("bad name"), wxS("Pass#word1"), wxS("Pass#word1"), kBadText },
        { &seven, wxS("a,b"), wxS("Pass#word1"), wxS("Pass#word1"), kBadText },
        { &seven, wxS("tab\tname"), wxS("Pass#word1"), wxS("Pass#word1"), kBadText },
        { &seven, wxS("india"), wxS("Pass word1"), wxS("Pass word1"), kBadText },
        { &seven, wxS("india"), wxS("Pass,word1"), wxS("Pass,word1"), kBadText },
        { &seven, wxS("india"), wxS("Pass#word1\r\nUSR_RM golf"), wxS("Pass#word1\r\nUSR_RM golf"), kBadText },
        { &seven, wxS("india\nUSR_RM golf"), wxS("Pass#word1"), wxS("Pass#word1"), kBadText },
        { &seven, wxS("Charlie"), wxS("Pass#word1"), wxS("Pass#word1"), wxS("Username already exists") },
        { &seven, wxS("india"), wxS("short"), wxS("short"), wxS("Password must meet specifications.\n - Minimum Password Length of 8") },
        { &seven, wxS("india"), wxS("Pass#word1"), wxS("Pass#word1"), wxS("") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + wxS(" / ") + c.message);
        dialog.SetUserList(*c.list);
        // SetBusy(false) turns Add on after the list is set; without it click would return false
        // and the ASSERT below stops the test.
        dialog.SetBusy(false);
        fill(dialog, c.name, c.password, c.confirmation);
        messages.clear();
        requests.calls.clear();
        ASSERT_TRUE(click(dialog.GetAddButton()));
        // A passing add sends name and password as typed, empties all three fields and leaves the
        // list at seven rows.
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(requests.calls, std::vector<std::string> { "add india Pass#word1" });
            EXPECT_TRUE(dialog.GetUsernameCtrl()->IsEmpty());
            EXPECT_TRUE(dialog.GetPasswordCtrl()->IsEmpty());
            EXPECT_TRUE(dialog.GetConfirmationCtrl()->IsEmpty());
            // The account shows once the device has taken it, not before.
            EXPECT_EQ(dialog.GetUserList()->GetItemCount(), 7);
        } else {
            // A refused add shows exactly one error box, sends nothing and keeps the fields for
            // correcting.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.message);
            EXPECT_EQ(messages[0].caption, wxS("Lumivo"));
            EXPECT_TRUE(messages[0].style & wxICON_ERROR);
            EXPECT_TRUE(requests.calls.empty());
            EXPECT_EQ(dialog.GetUsernameCtrl()->GetValue(), c.name);
            EXPECT_EQ(dialog.GetPasswordCtrl()->GetValue(), c.password);
        }
    }

    // A text field cannot hold NUL; the rule itself refuses it with the other controls.
    const struct {
        wxString text;
        bool accepted;
    } texts[] = { { wxS("Oper-7_x.y"), true },      { wxString::FromUTF8("J\xc3\xbcrgen"), true },
                  { wxString(wxS("a")) + wxString(wxUniChar(0)) + wxS("b"), false },
                  { wxS("a\x7f"), false },         { wxString(wxS("a")) + wxString(wxUniChar(0x85)), false },
                  { wxS("a b"), false },            { wxS("a,b"), false },
                  { wxS("a\rb"), false },          { wxS("a\nb"), false } };
    for (const auto& t : texts)
        EXPECT_EQ(wx::wxDeviceSecurityDialog::IsAcceptedAccountText(t.text), t.accepted) << t.text.utf8_string();

    // The list holds a name once, whatever its letter case, and shows no password.
    dialog.SetUserList({ L"alpha", L"ALPHA", L"bravo" });
    EXPECT_EQ(listed(dialog), (std::vector<wxString> { wxS("alpha"), wxS("bravo") }));
    EXPECT_EQ(dialog.GetUserList()->GetItemText(0, 1), wxS("*****"));
    // Ignored because "bravo" is already listed.
    dialog.AddUserItem(L"Bravo");
    EXPECT_EQ(dialog.GetUserList()->GetItemCount(), 2);
    dialog.SetUserList({});
    EXPECT_EQ(dialog.GetUserList()->GetItemCount(), 0);
    // An empty list leaves the list control enabled, from the earlier SetBusy(false).
    EXPECT_TRUE(dialog.GetUserList()->IsEnabled());

    // Without the rights nothing is asked of the device.
    ax::LoginState::instance().logout();
    // The viewer holds neither switch.
    ASSERT_TRUE(store.login(ax::String("viewer"), ax::String("Viewer#pass1")));
    dialog.SetUserList(seven);
    dialog.SetBusy(false);
    select(dialog, { wxS("alpha") });
    fill(dialog, wxS("india"), wxS("Pass#word1"), wxS("Pass#word1"));
    messages.clear();
    requests.calls.clear();
    // All three buttons are enabled here, so each click reaches its handler, shows the permission
    // message and sends nothing.
    click(dialog.GetQueryButton());
    click(dialog.GetAddButton());
    click(dialog.GetDeleteButton());
    EXPECT_EQ(messageTexts(), std::vector<wxString>(3, wxS("You do not have permission.")));
    EXPECT_TRUE(requests.calls.empty());
}

TEST_F(DeviceSecurity, OnlyTheDeleteKeyDeletesAndTheOwnAccountIsAskedFor)
{
    wx::wxDeviceSecurityDialog dialog(wxS("FTP Security"), wxS("wxDeviceSecurityDialog"));
    Requests requests;
    dialog.SetListener(&requests);
    dialog.Show();
    dialog.SetUserList({ L"alpha", L"charlie", L"golf" });
    dialog.SetBusy(false);
    // Nothing selected, so delete is off.
    EXPECT_FALSE(dialog.GetDeleteButton()->IsEnabled());
    select(dialog, { wxS("charlie"), wxS("golf") });
    // The loop is pumped so the selection events reach the dialog, which then turns delete on.
    testsupport::pump(20);
    EXPECT_TRUE(dialog.GetDeleteButton()->IsEnabled());

    // Arrows, a letter, space, backspace and return delete nothing and ask nothing.
    for (int key : { int(WXK_DOWN), int(WXK_UP), int('a'), int(WXK_SPACE), int(WXK_BACK), int(WXK_RETURN) })
        pressKey(dialog.GetUserList(), key);
    EXPECT_TRUE(requests.calls.empty());
    EXPECT_TRUE(messages.empty());

    // "golf" is the logged-in user's own device account: asked once, No skips it only.
    answer = wxNO;
    // charlie is asked for without a question; golf brings one Yes/No box, and No drops golf only.
    pressKey(dialog.GetUserList(), WXK_DELETE);
    EXPECT_EQ(requests.calls, std::vector<std::string> { "remove charlie" });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, wxS("Delete User"));
    EXPECT_TRUE(messages[0].text.StartsWith(wxS("You are about to delete your own ftp user account from the device.")));
    EXPECT_TRUE(messages[0].style & wxYES_NO);

    answer = wxYES;
    messages.clear();
    requests.calls.clear();
    // The keypad delete works the same; with Yes both removals go in list order after one
    // confirmation.
    pressKey(dialog.GetUserList(), WXK_NUMPAD_DELETE);
    EXPECT_EQ(requests.calls, (std::vector<std::string> { "remove charlie", "remove golf" }));
    EXPECT_EQ(messages.size(), 1u);
    // The items stay until the device has removed them.
    EXPECT_EQ(dialog.GetUserList()->GetItemCount(), 3);

    // Busy: everything off, the delete button too; afterwards it follows the selection.
    dialog.SetBusy(true);
    EXPECT_EQ(controlState(dialog), kBusy);
    dialog.SetBusy(false);
    // With rows selected, SetBusy(false) turns on all eight controls, delete included.
    EXPECT_EQ(controlState(dialog), "11111111");
    dialog.ResetControls();
    EXPECT_EQ(controlState(dialog), kInitial);
}

TEST_F(DeviceSecurity, CommandListsAddsAndRemovesTheDevicesAccounts)
{
    // Seven accounts under a limit of 8 leave room for exactly one add.
    testsupport::KeyerSim::Options options = deviceWithAccounts("alpha,bravo,charlie,delta,echo,foxtrot,golf", 8);
    // A distinct login password, so the log check can search for it.
    options.password = "Login#Word77";
    testsupport::KeyerSim sim(options);
    // The capture file lives in the runtime folder and is removed when log goes out of scope.
    LogCapture log(runtime.folder() + "log.txt");
    startFrame();
    const testsupport::KeyerSim& device = sim;
    runCommand(
        sim,
        [&](wx::wxDeviceSecurityDialog& d) {
            // The first address "1.2.3" was refused with this message before the security dialog
            // opened.
            EXPECT_EQ(messageTexts(), std::vector<wxString> { wxS("Invalid device address. (ex. 192.168.0.1)") });
            messages.clear();
            // Nothing is fetched until asked.
            EXPECT_EQ(controlState(d), kInitial);
            EXPECT_EQ(d.GetUserList()->GetItemCount(), 0);
            ASSERT_TRUE(click(d.GetQueryButton()));
            // Both conditions together mean the list job finished and the controls came back;
            // pumpUntil gives up after 30000 ms.
            ASSERT_TRUE(testsupport::pumpUntil([&] { return d.GetUserList()->GetItemCount() == 7 && d.GetAddButton()->IsEnabled(); }, 30000));
            EXPECT_EQ(listed(d), (std::vector<wxString> { wxS("alpha"), wxS("bravo"), wxS("charlie"), wxS("delta"), wxS("echo"),
                                                          wxS("foxtrot"), wxS("golf") }));
            EXPECT_EQ(d.GetUserList()->GetItemText(3, 1), wxS("*****"));

            fill(d, wxS("hotel"), wxS("Hotel#pass1"), wxS("Hotel#pass1"));
            ASSERT_TRUE(click(d.GetAddButton()));
            ASSERT_TRUE(testsupport::pumpUntil([&] { return d.GetUserList()->GetItemCount() == 8 && d.GetAddButton()->IsEnabled(); }, 30000));
            // The device received the add with its password, exactly once.
            EXPECT_EQ(journalWith(device, "USR_ADD"), std::vector<std::string> { "ftp: SITE USR_ADD hotel Hotel#pass1" });

            // The device is full: refused here, nothing sent.
            fill(d, wxS("india"), wxS("India#pass1"), wxS("India#pass1"));
            ASSERT_TRUE(click(d.GetAddButton()));
            // With eight rows listed a ninth is refused here and never sent.
            EXPECT_EQ(messageTexts(), std::vector<wxString> { wxS("Maximum of 8 users allowed on the device.") });
            messages.clear();

            select(d, { wxS("bravo") });
            // The arrow press comes before Delete; the journal check after the command shows that
            // only bravo was removed.
            pressKey(d.GetUserList(), WXK_DOWN);
            pressKey(d.GetUserList(), WXK_DELETE);
            // Seven rows with query back on means the removal finished and the row went.
            ASSERT_TRUE(testsupport::pumpUntil([&] { return d.GetUserList()->GetItemCount() == 7 && d.GetQueryButton()->IsEnabled(); }, 30000));
            EXPECT_EQ(d.GetUserList()->FindItem(-1, wxS("bravo")), -1);

            // Two at once, one of them the administrator's own account, which is kept.
            answer = wxNO;
            // With No, charlie is removed and golf kept after one Delete User box.
            select(d, { wxS("charlie"), wxS("golf") });
            ASSERT_TRUE(click(d.GetDeleteButton()));
            ASSERT_TRUE(testsupport::pumpUntil([&] { return d.GetUserList()->GetItemCount() == 6 && d.GetQueryButton()->IsEnabled(); }, 30000));
            EXPECT_NE(d.GetUserList()->FindItem(-1, wxS("golf")), -1);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].caption, wxS("Delete User"));
            EXPECT_EQ(listed(d), (std::vector<wxString> { wxS("alpha"), wxS("delta"), wxS("echo"), wxS("foxtrot"), wxS("golf"),
                                                          wxS("hotel") }));
            // Cancel ends the dialog; the runner's EndModal would end it otherwise.
            click(d.GetCancelButton());
        },
        wxS("1.2.3"));
    EXPECT_EQ(promptsShown, 1);
    EXPECT_TRUE(promptStayedOpen);
    EXPECT_EQ(securityShown, 1);
    // Earlier messages were cleared, so only the Delete User confirmation remains.
    EXPECT_EQ(messages.size(), 1u) << (messages.empty() ? wxString() : messages.back().text);
    // The arrow key removed nothing: one removal of bravo, none of the kept account.
    EXPECT_EQ(journalWith(sim, "USR_RM"), (std::vector<std::string> { "ftp: SITE USR_RM bravo", "ftp: SITE USR_RM charlie" }));
    // The refused india account never reached the device.
    EXPECT_TRUE(journalWith(sim, "india").empty());
    // Neither the login's password nor the new account's reached any log.
    std::string logged = log.text();
    // The add is logged by name, yet neither password appears anywhere in the log.
    EXPECT_NE(logged.find("USR_ADD hotel"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Login#Word77"), std::string::npos);
    EXPECT_EQ(logged.find("Hotel#pass1"), std::string::npos);

    // The default factory keeps the prompted device and login: a job made from it now reads
    // what the device holds.
    std::unique_ptr<ax::KeyerJobGetUsers> list(ax::KeyerJobFactory::defaultFactory().createGetUsers());
    list->run();
    // A result of 1 comes with the six accounts left after the command.
    EXPECT_EQ(list->lastResult(), 1);
    EXPECT_EQ(list->getUsers(), (std::vector<ax::String> { L"alpha", L"delta", L"echo", L"foxtrot", L"golf", L"hotel" }));
}

TEST_F(DeviceSecurity, CancelledPromptOpensNothing)
{
    startFrame();
    int shown = 0;
    // The prompt is answered with cancel without being shown; the frame must then open no further
    // dialog, so the runner is called once.
    setModalRunner([&](wxDialog& dialog) {
        ++shown;
        EXPECT_NE(dynamic_cast<wx::wxDevicePromptDialog*>(&dialog), nullptr);
        return int(wxID_CANCEL);
    });
    wxCommandEvent menu(wxEVT_MENU, XRCID("ID_DEVICE_SECURITY"));
    frame->ProcessWindowEvent(menu);
    EXPECT_EQ(shown, 1);
}

TEST_F(DeviceSecurity, RefusedLoginOrSilentDeviceEndsInTheErrorMessage)
{
    // One simulator refuses the login; the other lists alpha and then hangs on the add. Both paths
    // must end in kJobFailed, reset controls and no operation.
    testsupport::KeyerSim::Options refusing;
    refusing.refuseLogin = true;
    testsupport::KeyerSim::Options silent = deviceWithAccounts("alpha", 8);
    silent.faults = { "USR_ADD=hang" };
    const struct {
        const char* what;
        const testsupport::KeyerSim::Options* options;
    } cases[] = { { "login refused", &refusing }, { "no answer to the add", &silent } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::KeyerSim sim(*c.options);
        FtpSecurity::setDevicePort(sim.ftpPort());
        threads::Scheduler scheduler(1, 5);
        FtpSecurity security(&scheduler);
        // Address and credentials are handed over directly, without the prompt; the dialog belongs
        // to security.
        security.setDevice(ax::String("127.0.0.1"), ax::String(sim.user()), ax::String(sim.password()));
        wx::wxDeviceSecurityDialog& d = *security.getDialog();
        d.Show();
        messages.clear();
        ASSERT_TRUE(click(d.GetQueryButton()));
        // Waits for either the error box or a finished list with Add back on.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !messages.empty() || d.GetAddButton()->IsEnabled(); }, 30000));
        // For the silent device the list succeeds with one account; the add then hangs, and the
        // failure may take up to 60000 ms.
        if (c.options == &silent) {
            ASSERT_TRUE(messages.empty());
            ASSERT_EQ(d.GetUserList()->GetItemCount(), 1);
            fill(d, wxS("bravo"), wxS("Bravo#pass1"), wxS("Bravo#pass1"));
            ASSERT_TRUE(click(d.GetAddButton()));
            ASSERT_TRUE(testsupport::pumpUntil([&] { return !messages.empty(); }, 60000));
        }
        EXPECT_EQ(messageTexts(), std::vector<wxString> { kJobFailed });
        EXPECT_EQ(controlState(d), kInitial);
        // A failed add keeps what the list showed.
        EXPECT_EQ(d.GetUserList()->GetItemCount(), c.options == &silent ? 1 : 0);
        EXPECT_EQ(security.getOperation(), FtpSecurity::None);
        // Hidden before the simulator and security go out of scope at the end of the iteration.
        d.Hide();
    }
}

TEST_F(DeviceSecurity, RequestsQueuedTogetherEachApplyTheirOwnResult)
{
    testsupport::KeyerSim sim(deviceWithAccounts("alpha,bravo,charlie", 8));
    FtpSecurity::setDevicePort(sim.ftpPort());
    threads::Scheduler scheduler(1, 5);
    FtpSecurity security(&scheduler);
    security.setDevice(ax::String("127.0.0.1"), ax::String(sim.user()), ax::String(sim.password()));
    wx::wxDeviceSecurityDialog& d = *security.getDialog();
    d.Show();
    // A query asked while removals still wait: each finished job is applied as what it is.
    security.removeUser(L"alpha");
    security.removeUser(L"bravo");
    security.listUsers();
    // The queued list is the reported operation while two removals still count as pending.
    EXPECT_EQ(security.getOperation(), FtpSecurity::List);
    EXPECT_EQ(security.getPendingRemovalCount(), 2u);
    // The removals touch no item (nothing was listed yet); the list then shows what is left.
    const std::vector<wxString> left { wxS("charlie") };
    ASSERT_TRUE(testsupport::pumpUntil([&] { return listed(d) == left && d.GetAddButton()->IsEnabled(); }, 30000));
    EXPECT_EQ(security.getOperation(), FtpSecurity::None);
    EXPECT_EQ(security.getPendingRemovalCount(), 0u);
    EXPECT_TRUE(messages.empty());
    // Everything but delete is on, since no row is selected.
    EXPECT_EQ(controlState(d), "11111101");
    d.Hide();
}

TEST_F(DeviceSecurity, ClosingTheDialogWhileAJobRunsIsSafe)
{
    testsupport::KeyerSim::Options o = deviceWithAccounts("alpha,bravo", 8);
    // The list request hangs, so its job is still running when the dialog closes.
    o.faults = { "USR_LS=hang" };
    testsupport::KeyerSim sim(o);
    startFrame();
    bool closed = false;
    runCommand(sim, [&](wx::wxDeviceSecurityDialog& d) {
        ASSERT_TRUE(click(d.GetQueryButton()));
        // kBusy means the list job is running.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return controlState(d) == kBusy; }, 30000));
        // A request that waits behind the running one is withdrawn with the window.
        d.GetListener()->removeUser(L"alpha");
        // The cancel button is off; the title bar's close still ends the dialog.
        d.Close();
        closed = !d.IsModal();
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(messages.empty());
    // The device goes away: the running job fails now, with nobody listening.
    sim.kill();
    // Waits up to 5000 ms for countJobs(0) on the frame's scheduler to reach zero.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return frame->getScheduler()->countJobs(0) == 0; }, 5000));
    testsupport::pump(100);
    frame->Destroy(); // stops the scheduler, waiting for its worker
    // Nulled so TearDown does not destroy the frame a second time.
    frame = nullptr;
    testsupport::pump(50);
    EXPECT_TRUE(messages.empty());
    // The removal queued behind the hung list never reached the device.
    EXPECT_TRUE(journalWith(sim, "USR_RM").empty());
}

} // namespace
