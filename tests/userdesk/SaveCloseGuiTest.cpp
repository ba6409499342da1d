// Saving, closing and the session file of the main frame on a display. The frame is made
// as the application makes it, without the login; the save question is answered by a
// presenter the test installs, and the one test that shows the real dialog ends it with a
// timer, so nothing waits for a person.

#include "UserdeskFixture.h"

#include "AppContext.h"
#include "AppFrame.h"
#include "Messages.h"
#include "SaveDialog.h"
#include "support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

namespace {

using namespace userdesk;
namespace fs = std::filesystem;

std::string readFile(const std::string& path)
{
    return fs::exists(path) ? testsupport::TempDir::read(path) : std::string("<missing>");
}

// Without a window manager the display never maximizes or iconizes a window; the frame's
// own state calls are what the session code reads and writes, so they are kept here.
class StateFrame : public AppFrame {
public:
    void Maximize(bool maximize) override
    {
        maximizeCalls.push_back(maximize);
        m_maximized = maximize;
    }
    bool IsMaximized() const override { return m_maximized; }
    void Iconize(bool iconize) override { m_iconized = iconize; }
    bool IsIconized() const override { return m_iconized; }

    std::vector<bool> maximizeCalls;

private:
    bool m_maximized = false;
    bool m_iconized = false;
};

// Records what reaches the toolkit's log, where a broken session file must leave nothing.
class LogRecorder : public wxLog {
public:
    std::vector<wxString> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            errors.push_back(msg);
    }
};

// Root passes every permission check, so a read-only folder alone would not stop the
// test process from writing: while the guard lives, this thread runs without
// CAP_DAC_OVERRIDE and the folder's mode bits hold for it too.
class WithoutRootOverride {
public:
    WithoutRootOverride()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = { m_saved[0], m_saved[1] };
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutRootOverride()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct m_saved[2] {};
    bool m_dropped = false;
};

bool canCreateIn(const std::string& folder)
{
    const std::string probe = folder + "/probe";
    int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

class SaveClose : public testing::Test {
protected:
    void SetUp() override
    {
        udfixture::prepare(runtime, store);
        ax::Group* admins = udfixture::addGroup(store, "Administrators");
        admins->getPermissions()->grantAllSwitches();
        ax::User* chief = udfixture::addUser(store, "chief", "Chief#pass1");
        store.setGroups(chief, { admins });
        ASSERT_TRUE(store.saveUsers(runtime.folder()));
        usersFile = runtime.folder() + "data/users.xml";
        sessionFile = runtime.folder() + "data/session";
        appContext().runtimeDir = wxString::FromUTF8(runtime.folder());
        appContext().store = &store;
        {
            wxLogNull quiet;
            wxXmlResource::Get()->Load(wxString::FromUTF8(AX_SOURCE_RC) + wxS("userdesk_v2.xrc"));
        }
        setMessagePresenter([this](wxWindow*, const wxString& text, const wxString&, long) {
            messages.push_back(text);
            return wxOK;
        });
        setModalRunner([this](wxDialog& dialog) {
            asked.push_back(dialog.GetTitle() + wxS("|") + dialog.GetName());
            return saveAnswer;
        });
        // The session file is named relative to the working folder.
        previousDir = fs::current_path();
        fs::current_path(runtime.folder());
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            testsupport::pump(50);
        }
        chmod((runtime.folder() + "data").c_str(), 0700);
        fs::current_path(previousDir);
        setModalRunner(nullptr);
        setMessagePresenter(nullptr);
        appContext().store = nullptr;
    }

    // Made as the application makes it: created at 800 by 600, shown, then started.
    template <class Frame = AppFrame>
    Frame* open()
    {
        auto* f = new Frame;
        f->Create(wxS("Lumivo Gatewarden"), wxDefaultPosition, wxSize(800, 600));
        f->Show();
        wxCommandEvent startup(wxEVT_APP_STARTUP, wxID_ANY);
        wxPostEvent(f, startup);
        frame = f;
        EXPECT_TRUE(testsupport::pumpUntil([&] { return f->getTree()->GetRootItem().IsOk(); }));
        testsupport::pump(30);
        return f;
    }

    void menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    // Asks the frame to close as its close box does; true when it is gone.
    bool closeFrame()
    {
        wxWeakRef<wxFrame> alive(frame);
        menu(wxID_EXIT);
        // A close that goes ahead leaves the frame to be destroyed when the loop is idle.
        if (!wxPendingDelete.Member(frame))
            return false;
        testsupport::pumpUntil([&] { return !alive; });
        if (alive)
            return false;
        frame = nullptr;
        return true;
    }

    // A new user made through the frame's command processor, as the menu does it.
    void addUser()
    {
        menu(XRCID("ID_NEWUSER"));
        ASSERT_NE(store.findEntity(ax::String("User 1")), nullptr);
    }

    fixture::Runtime runtime;
    ax::UserManager store;
    std::string usersFile, sessionFile;
    fs::path previousDir;
    std::vector<wxString> messages, asked;
    int saveAnswer = wxID_CANCEL;
    AppFrame* frame = nullptr;
};

TEST_F(SaveClose, SaveClearsTheMarkAndTheHistoryAndTheFileReadsBack)
{
    open();
    addUser();
    EXPECT_EQ(frame->GetTitle(), wxS("Lumivo Gatewarden *"));
    EXPECT_TRUE(frame->getCommandProcessor()->CanUndo());

    // The new user is shown; a description typed but not yet committed goes in with the save.
    frame->getEditNotebook()->getGeneralPage()->GetDescriptionCtrl()->SetValue(wxS("night shift"));
    menu(wxID_SAVE);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(frame->GetTitle(), wxS("Lumivo Gatewarden"));
    EXPECT_FALSE(store.isModified());
    EXPECT_FALSE(frame->getCommandProcessor()->CanUndo());
    EXPECT_FALSE(frame->getCommandProcessor()->CanRedo());
    EXPECT_TRUE(frame->getCommandProcessor()->GetCommands().empty());

    ax::UserManager back;
    back.init(runtime.folder());
    EXPECT_EQ(udfixture::snapshot(back), udfixture::snapshot(store));
    EXPECT_EQ(back.getUser(ax::String("User 1")).getDescription(), ax::String("night shift"));

    // The saved user stays on the pages, which edit it again.
    EXPECT_EQ(frame->getEditNotebook()->getStoredEntity(), store.findEntity(ax::String("User 1")));
    EXPECT_EQ(frame->getEditNotebook()->getGeneralPage()->GetDescriptionCtrl()->GetValue(), wxS("night shift"));

    // A page holding an invalid value stops the save before anything is written.
    const std::string saved = readFile(usersFile);
    frame->getEditNotebook()->getGeneralPage()->GetNameCtrl()->SetValue(wxS("chief"));
    menu(wxID_SAVE);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(readFile(usersFile), saved);
}

TEST_F(SaveClose, CloseWithChangesAsksAndNoLeavesTheStoreFileButKeepsTheLayout)
{
    open();
    const std::string before = readFile(usersFile);
    addUser();
    saveAnswer = wxID_NO;
    ASSERT_TRUE(closeFrame());
    EXPECT_EQ(asked, std::vector<wxString> { wxS("Lumivo|wxSaveDialog") });
    EXPECT_EQ(readFile(usersFile), before);
    const std::string session = readFile(sessionFile);
    EXPECT_NE(session.find("[app]"), std::string::npos) << session;
    EXPECT_NE(session.find("rect="), std::string::npos) << session;
    EXPECT_NE(session.find("perspective=layout2|"), std::string::npos) << session;
    EXPECT_NE(session.find("maximized=0"), std::string::npos) << session;
    EXPECT_NE(session.find("minimized=0"), std::string::npos) << session;
}

TEST_F(SaveClose, TheAnswerDecidesWhetherTheFrameClosesAndWhatIsWritten)
{
    struct Case {
        const char* what;
        bool change;           // a user added through the commands
        const wxChar* newName; // typed over the shown user's name and not committed
        int answer;
        bool asks, closes, written;
    };
    const Case cases[] = {
        { "no changes", false, nullptr, wxID_CANCEL, false, true, false },
        { "cancel", true, nullptr, wxID_CANCEL, true, false, false },
        { "any other answer", true, nullptr, wxID_ANY, true, false, false },
        { "yes", true, nullptr, wxID_YES, true, true, true },
        { "yes with a name that is taken", true, wxS("Administrators"), wxID_YES, true, false, false },
        { "an edit never committed, no", false, wxS("boss"), wxID_NO, true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.init(runtime.folder());
        fs::remove(sessionFile);
        const std::string before = readFile(usersFile);
        open();
        if (c.change)
            addUser();
        if (c.newName) {
            frame->getTree()->SelectItem(frame->findItem(wxS("/Users/chief")));
            testsupport::pump(30);
            frame->getEditNotebook()->getGeneralPage()->GetNameCtrl()->SetValue(c.newName);
        }
        asked.clear();
        messages.clear();
        saveAnswer = c.answer;
        bool closed = closeFrame();
        EXPECT_EQ(!asked.empty(), c.asks);
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(readFile(usersFile) != before, c.written);
        // The layout is kept exactly when the frame goes.
        EXPECT_EQ(fs::exists(sessionFile), c.closes);
        if (c.written) {
            ax::UserManager back;
            back.init(runtime.folder());
            EXPECT_NE(back.findEntity(ax::String("User 1")), nullptr);
        }
        if (!closed) {
            EXPECT_TRUE(frame->IsShown());
            frame->Destroy();
            frame = nullptr;
            testsupport::pump(30);
        }
    }
}

TEST_F(SaveClose, SessionRestoresSizeStateAndLayout)
{
    StateFrame* first = open<StateFrame>();
    first->SetSize(60, 40, 900, 650);
    first->getAuiManager().GetPane(wxS("entities")).Right().BestSize(333, 500);
    first->getAuiManager().Update();
    testsupport::pump(50);
    const wxRect normal = first->GetScreenRect();
    const wxString layout = first->getAuiManager().SavePerspective();
    first->Maximize(true);
    first->Iconize(true);
    ASSERT_TRUE(first->savePerspective(wxS("data/session")));
    // The rectangle stored is the normal one, taken after the state was left.
    EXPECT_FALSE(first->IsMaximized());
    EXPECT_FALSE(first->IsIconized());
    first->Destroy();
    frame = nullptr;
    testsupport::pump(30);

    StateFrame* second = open<StateFrame>();
    testsupport::pump(50);
    EXPECT_EQ(second->GetScreenRect(), normal);
    EXPECT_EQ(second->getAuiManager().GetPane(wxS("entities")).dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(second->getAuiManager().SavePerspective(), layout);
    // Maximized is restored over the normal rectangle; iconized is never restored.
    EXPECT_EQ(second->maximizeCalls, std::vector<bool> { true });
    EXPECT_FALSE(second->IsIconized());
}

TEST_F(SaveClose, BrokenOrMissingSessionKeepsTheLayoutTheFrameWasMadeWith)
{
    StateFrame* f = open<StateFrame>();
    testsupport::pump(50);
    const wxRect made = f->GetScreenRect();
    const wxString layout = f->getAuiManager().SavePerspective();
    // A layout that hides the tree pane, one that floats it, one that moves the editor out
    // of the centre: each is one the toolkit writes, and none can come from the frame.
    auto variant = [&](const std::function<void(wxAuiManager&)>& change) {
        wxAuiManager& aui = f->getAuiManager();
        change(aui);
        const std::string text(aui.SavePerspective().utf8_str());
        aui.LoadPerspective(layout);
        return text;
    };
    const std::string hidden = variant([](wxAuiManager& m) { m.GetPane(wxS("entities")).Hide(); });
    const std::string floating = variant([](wxAuiManager& m) { m.GetPane(wxS("entities")).Float(); });
    const std::string editorLeft = variant([](wxAuiManager& m) { m.GetPane(wxS("editEntity")).Left(); });
    ASSERT_EQ(f->getAuiManager().SavePerspective(), layout);
    static const char binary[] = "\x00\xff\xfe[app\x01\n=\x80rect";
    const struct {
        const char* what;
        std::string content; // "" for no file
    } cases[] = {
        { "missing", "" },
        { "binary", std::string(binary, sizeof binary - 1) },
        { "not numbers", "[app]\nrect=ten,20,thirty,40\nperspective=nonsense\nmaximized=1\n" },
        { "three numbers", "[app]\nrect=10,20,300\n" },
        { "number too large", "[app]\nrect=10,20,99999999999,400\n" },
        { "tree pane hidden", "[app]\nperspective=" + hidden + "\n" },
        { "tree pane floating", "[app]\nperspective=" + floating + "\n" },
        { "editor out of the centre", "[app]\nperspective=" + editorLeft + "\n" },
        { "unknown direction", "[app]\nperspective=layout2|name=entities;dir=99|\n" },
    };
    auto* log = new LogRecorder;
    wxLog* old = wxLog::SetActiveTarget(log);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(sessionFile);
        if (!c.content.empty())
            runtime.dir().write("data/session", c.content);
        EXPECT_EQ(f->restorePerspective(wxS("data/session")), !c.content.empty());
        testsupport::pump(30);
        EXPECT_EQ(f->GetScreenRect(), made);
        EXPECT_EQ(f->getAuiManager().SavePerspective(), layout);
        EXPECT_TRUE(f->maximizeCalls.empty());
    }
    wxLog::SetActiveTarget(old);
    EXPECT_TRUE(log->errors.empty()) << log->errors.front();
    delete log;
    EXPECT_TRUE(messages.empty());
    // A folder in place of the file is no file either.
    fs::remove(sessionFile);
    fs::create_directories(sessionFile);
    EXPECT_FALSE(f->restorePerspective(wxS("data/session")));
}

TEST_F(SaveClose, SaveThatCannotWriteReportsAndKeepsTheOldFileAndTheWindow)
{
    open();
    runtime.dir().write("data/session", "[app]\nrect=10,10,700,500\n");
    const std::string oldStore = readFile(usersFile);
    const std::string oldSession = readFile(sessionFile);
    addUser();

    const std::string data = runtime.folder() + "data";
    std::set<std::string> filesBefore;
    for (const auto& e : fs::directory_iterator(data))
        filesBefore.insert(e.path().filename().string());
    ASSERT_EQ(chmod(data.c_str(), 0555), 0);
    {
        WithoutRootOverride guard;
        if (canCreateIn(data))
            GTEST_SKIP() << "the data folder cannot be made read-only for this process";
        menu(wxID_SAVE);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], wxS("The following files could not be saved: \n - ") + appContext().runtimeDir
                                   + wxS("data/users.xml"));
        EXPECT_EQ(frame->GetTitle(), wxS("Lumivo Gatewarden *"));
        EXPECT_TRUE(frame->getCommandProcessor()->CanUndo());

        // Yes at the close tries again, fails the same way and keeps the window.
        saveAnswer = wxID_YES;
        messages.clear();
        ASSERT_FALSE(closeFrame());
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(frame->IsShown());

        // No closes; the session file cannot be replaced either and stays as it was.
        saveAnswer = wxID_NO;
        EXPECT_TRUE(closeFrame());
    }
    EXPECT_EQ(readFile(usersFile), oldStore);
    EXPECT_EQ(readFile(sessionFile), oldSession);
    // No temporary file is left beside them.
    std::set<std::string> after;
    for (const auto& e : fs::directory_iterator(data))
        after.insert(e.path().filename().string());
    EXPECT_EQ(after, filesBefore);
}

// Presses one button of the save dialog once it is shown modally.
class SaveDialogDriver : public wxTimer {
public:
    explicit SaveDialogDriver(int button)
        : m_button(button)
    {
        Start(20);
    }
    void Notify() override
    {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wx::wxSaveDialog*>(w);
            if (!dialog || !dialog->IsModal())
                continue;
            title = dialog->GetTitle();
            name = dialog->GetName();
            size = dialog->GetSize();
            auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(m_button));
            if (!button) {
                found = false;
                dialog->EndModal(-2);
                return;
            }
            wxCommandEvent click(wxEVT_BUTTON, m_button);
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
            return;
        }
    }
    wxString title, name;
    wxSize size;
    bool found = true;

private:
    int m_button;
};

TEST_F(SaveClose, SaveDialogEndsWithTheIdOfTheButtonPressed)
{
    open();
    setModalRunner(nullptr);
    for (int id : { wxID_YES, wxID_NO, wxID_CANCEL }) {
        SCOPED_TRACE(id);
        SaveDialogDriver driver(id);
        EXPECT_EQ(askToSave(frame), id);
        driver.Stop();
        EXPECT_TRUE(driver.found);
        EXPECT_EQ(driver.title, wxS("Lumivo"));
        EXPECT_EQ(driver.name, wxS("wxSaveDialog"));
        EXPECT_GE(driver.size.x, 400);
        EXPECT_GE(driver.size.y, 100);
    }
}

} // namespace
