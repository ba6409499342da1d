/*
 * Runs start-up in a fixed order. The toolkit handlers and resources come first, since the login
 * dialog's panel comes from them. Then the user store is loaded, and its failure ends start-up.
 * Next come up to three logins and the administration check, and last the splash and main frame.
 * Each way out before the frame returns null after telling the user why; on success the frame is
 * sent a posted start-up event that carries the splash.
 */
#include "Startup.h"

#include "AppContext.h"
#include "AppFrame.h"
#include "Messages.h"
#include "TextConversion.h"
#include "permissionFramework/LoginState.h"
#include "permissionFramework/UserManager.h"
#include "widgets/DockArt.h"
#include "widgets/LoginDialog.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/splash.h>
#include <wx/xrc/xmlres.h>

namespace userdesk {

AppFrame* startUserdesk()
{
    AppContext& context = appContext();
    // The about texts come from the program's own version block on the original platform;
    // here they are the build's.
    if (context.about.GetName().empty()) {
        context.about.SetName(wxS("Lumivo Gatewarden"));
        context.about.SetVersion(wxS("Version: 2.0"));
    }
    // The handler is added only when it is missing, so PNG is never registered twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxXmlResource::Get()->InitAllHandlers();
    // The resource files are read once: checking them for changes on every lookup
    // costs a file access per panel and fails once the runtime folder is gone.
    wxXmlResource::Get()->SetFlags(wxXmlResource::Get()->GetFlags() | wxXRC_NO_RELOADING);
    // Paths are built by appending to this folder, so it must end with a separator, as "./" does.
    if (context.runtimeDir.empty())
        context.runtimeDir = wxS("./");
    const wxString& dir = context.runtimeDir;
    {
        // Hides the toolkit's log messages for a missing resource file; lookups of that file's
        // panels then fail later instead.
        wxLogNull quiet;
        // The login dialog's panel, then the program's own panels and menu bar.
        wxXmlResource::Get()->Load(dir + wxS("rc/widgets.xrc"));
        wxXmlResource::Get()->Load(dir + wxS("rc/userdesk_v2.xrc"));
    }

    ax::UserManager& s = store();
    try {
        s.init(dir.ToStdString(wxConvUTF8));
    } catch (const ax::Exception&) {
        showMessage(nullptr, wxS("Unable to initialize gatewarden"), kCaption, wxOK | wxICON_ERROR);
        return nullptr;
    }

    wx::wxLoginDialog login(nullptr, wxID_ANY, wxS("Lumivo Gatewarden"), wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_DIALOG_STYLE, wxS("wxLoginDialog"));
    login.SetUsername(toWx(s.getLastLogin()));
    wxString name;
    // For example, three wrong passwords show the error three times and return null after the
    // third, while cancelling at any attempt returns null at once.
    for (int attempt = 1;; ++attempt) {
        if (login.ShowModal() != wxID_OK)
            return nullptr;
        name = login.GetUsername();
        if (s.login(toStore(name), toStore(login.GetPassword())))
            break;
        showMessage(&login, wxS("Invalid username or password."), kCaption, wxOK | wxICON_ERROR);
        if (attempt == 3)
            return nullptr;
    }
    // This is recorded only after a successful login, with the name typed in that attempt.
    s.stampLastLogin(toStore(name));
    if (!ax::LoginState::instance().getBool(ax::String(L"Gatewarden"), ax::String(L"Administration"))) {
        showMessage(&login, wxS("You do not have permission to administrate gatewarden."), wxS("Permission Denied"),
                    wxOK | wxICON_ERROR);
        ax::LoginState::instance().logout();
        return nullptr;
    }

    wxSplashScreen* splash = nullptr;
    wxBitmap bitmap;
    {
        wxLogNull quiet;
        bitmap.LoadFile(dir + wxS("rc/splash.bmp"), wxBITMAP_TYPE_BMP);
    }
    if (bitmap.IsOk()) {
        wx::drawAboutInfo(context.about, bitmap, wxRect(8, 286, 596, 48));
        splash = new wxSplashScreen(bitmap, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_NO_TIMEOUT, 0, nullptr, wxID_ANY,
                                    wxDefaultPosition, wxDefaultSize,
                                    wxSIMPLE_BORDER | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP);
    }
    // Each yield lets pending events run, such as painting the splash, before the frame is built.
    wxYield();
    wxYield();

    auto* frame = new AppFrame;
    frame->Create(wxS("Lumivo Gatewarden"), wxDefaultPosition, wxSize(800, 600));
    frame->CreateStatusBar(1, wxSTB_SIZEGRIP);
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    wxCommandEvent startup(wxEVT_APP_STARTUP, wxID_ANY);
    // The splash has no timeout, so the frame's start-up handler receives it here; it is null when
    // the bitmap did not load.
    startup.SetEventObject(splash);
    // The event is posted, not sent, so it is handled once the event loop runs, after OnInit has
    // returned.
    wxPostEvent(frame, startup);
    return frame;
}

} // namespace userdesk
