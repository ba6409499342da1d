// The refusal message box lives apart so that only this file needs wx.
#include "permissionFramework/LoginState.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>
#include <wx/app.h>
#include <wx/msgdlg.h>

namespace ax {

namespace {

rlog::RLogChannel* checkChannel = RLOG_CHANNEL("debug/permissions");

void showMessageBox(wxWindow* parent, const String& text, const String& title)
{
    // Without a wx application there is nothing to show a box in, so the refusal goes to the log
    // channel instead.
    if (!wxTheApp) {
        rLog(checkChannel, "%s: %s", title.toString().c_str(), text.toString().c_str());
        return;
    }
    wxMessageBox(wxString(text.c_str()), wxString(title.c_str()), wxOK | wxICON_ERROR, parent);
}

// The presenter that checkPermission calls. It starts as the message box and is swapped by
// setPermissionDeniedPresenter.
PermissionDeniedPresenter g_presenter = showMessageBox;

} // namespace

const wchar_t* const kPermissionDeniedText = L"You do not have permission for this feature.";
const wchar_t* const kPermissionDeniedTitle = L"Permission Denied";

PermissionDeniedPresenter setPermissionDeniedPresenter(PermissionDeniedPresenter presenter)
{
    PermissionDeniedPresenter old = g_presenter;
    // Null restores the default, so g_presenter is never null and checkPermission calls it without
    // a check.
    g_presenter = presenter ? presenter : showMessageBox;
    return old;
}

bool checkPermission(wxWindow* parent, const String& right, bool showMessage)
{
    if (LoginState::instance().getBool(kClipwardenCategory, right))
        return true;
    // Every refusal is logged, whether or not it is shown.
    rLog(checkChannel, "permission '%s' refused", right.toString().c_str());
    if (showMessage)
        g_presenter(parent, kPermissionDeniedText, kPermissionDeniedTitle);
    return false;
}

} // namespace ax
