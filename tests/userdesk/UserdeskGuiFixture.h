/*
 * Starts the program against a small store built by the test, with no person needed. SetUp writes
 * two groups and three users, saves them, and copies the resources into the folder's "rc". It then
 * points the app context at the folder and store, and installs a presenter that records each box
 * and returns answer. startWith starts a LoginDriver timer before startUserdesk runs the login
 * modally, and the timer's ticks answer each dialog. TearDown undoes all of this: it destroys the
 * frame, removes the presenter and modal runner, unloads the resources, detaches the store and
 * logs out.
 */
#pragma once
// The program on a display, started by the test: a runtime folder with a small store, the
// login answered by a timer, and message boxes recorded by a presenter that answers them,
// so nothing waits for a person.

#include "UserdeskFixture.h"

#include "AppContext.h"
#include "AppFrame.h"
#include "Messages.h"
#include "Startup.h"
#include "permissionFramework/LoginState.h"
#include "support/WxTestSupport.h"
#include "widgets/LoginDialog.h"

#include <gtest/gtest.h>

#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

namespace udgui {

using namespace userdesk;

struct Message {
    wxString text, caption;
    // Holds the flags passed to the presenter, which tests check against values such as
    // wxICON_ERROR.
    long style;
};

// Answers the login dialog from a script: each shown dialog takes the next entry (an
// empty name means Cancel).
class LoginDriver : public wxTimer {
public:
    struct Entry {
        wxString name, password;
    };
    explicit LoginDriver(std::deque<Entry> script)
        : m_script(std::move(script))
    {
        // Ticks every 20 ms until Stop.
        Start(20);
    }
    void Notify() override
    {
        // Each tick answers at most one modal login dialog and then returns. A tick with no modal
        // login dialog does nothing.
        for (wxWindow* w : wxTopLevelWindows) {
            auto* login = dynamic_cast<wx::wxLoginDialog*>(w);
            if (!login || !login->IsModal())
                continue;
            ++shown;
            // Records what the dialog showed before it was answered, so tests can check the
            // prefilled name.
            prefilled.push_back(login->GetUsername());
            // An exhausted script or an empty name cancels the dialog. Either way, an existing
            // entry is consumed.
            if (m_script.empty() || m_script.front().name.empty()) {
                login->EndModal(wxID_CANCEL);
            } else {
                login->SetUsername(m_script.front().name);
                login->GetPasswordCtrl()->SetValue(m_script.front().password);
                login->EndModal(wxID_OK);
            }
            if (!m_script.empty())
                m_script.pop_front();
            return;
        }
    }
    int shown = 0;
    std::vector<wxString> prefilled;

private:
    std::deque<Entry> m_script;
};

class Userdesk : public testing::Test {
protected:
    void SetUp() override
    {
        // Enforcement is on with a minimum of 8, which the password validation tests rely on.
        udfixture::prepare(runtime, store, { true, false, 8 });
        namespace fs = std::filesystem;
        fs::create_directories(runtime.folder() + "rc");
        for (const char* f : { "userdesk_v2.xrc", "widgets.xrc", "keys.png", "splash.bmp", "users.png", "user.png",
                               "groups.png", "group.png", "policies.png", "policy.png" })
            fs::copy_file(std::string(AX_SOURCE_RC) + f, runtime.folder() + "rc/" + f, fs::copy_options::overwrite_existing);
        ax::Group* admins = udfixture::addGroup(store, "Administrators");
        // The user "chief" gets these switches through membership in the group. The user "viewer"
        // belongs only to "Viewers", and the user "retired" is disabled.
        admins->getPermissions()->grantAllSwitches();
        ax::Group* viewers = udfixture::addGroup(store, "Viewers");
        ax::User* root = udfixture::addUser(store, "chief", "Chief#pass1");
        ax::User* viewer = udfixture::addUser(store, "viewer", "Viewer#pass1");
        ax::User* off = udfixture::addUser(store, "retired", "Retired#pass1");
        off->setEnabled(false);
        store.setGroups(root, { admins });
        store.setGroups(viewer, { viewers });
        // The users file is rewritten so that the program, reading runtimeDir, finds these
        // entities.
        ASSERT_TRUE(store.saveUsers(runtime.folder()));
        appContext().runtimeDir = wxString::FromUTF8(runtime.folder());
        appContext().store = &store;
        setMessagePresenter([this](wxWindow*, const wxString& text, const wxString& caption, long style) {
            messages.push_back({ text, caption, style });
            // Tests set answer to wxNO or wxYES to choose how the next box is answered.
            return answer;
        });
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            // Pumping lets the destruction complete before the store is detached.
            testsupport::pump(50);
        }
        setMessagePresenter(nullptr);
        setModalRunner(nullptr);
        // The resources were read from the test's runtime folder, which goes now.
        for (const char* f : { "rc/widgets.xrc", "rc/userdesk_v2.xrc" })
            wxXmlResource::Get()->Unload(appContext().runtimeDir + f);
        appContext().store = nullptr;
        ax::LoginState::instance().logout();
    }

    AppFrame* startWith(std::deque<LoginDriver::Entry> script)
    {
        // The driver must exist before startUserdesk, because that call blocks in the login's
        // modal loop.
        driver.reset(new LoginDriver(std::move(script)));
        frame = startUserdesk();
        // Stopping the driver means later dialogs go unanswered. A null frame means start-up was
        // refused.
        driver->Stop();
        if (frame)
            testsupport::pumpUntil([&] { return frame->getTree()->GetRootItem().IsOk(); });
        return frame;
    }

    std::vector<wxString> messageTexts() const
    {
        std::vector<wxString> out;
        for (const auto& m : messages)
            out.push_back(m.text);
        return out;
    }

    fixture::Runtime runtime;
    ax::UserManager store;
    std::unique_ptr<LoginDriver> driver;
    std::vector<Message> messages;
    int answer = wxOK;
    AppFrame* frame = nullptr;
};

} // namespace udgui
