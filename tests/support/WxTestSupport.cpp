/*
 * Drives the wx event loop from test code: pumpUntil processes pending events and yields, with 2
 * ms sleeps, until a condition holds or a deadline passes. pump is pumpUntil with a condition that
 * never holds. screenshot copies a window's client area into a bitmap and saves it as a PNG.
 */
#include "support/WxTestSupport.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <chrono>

namespace testsupport {

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        wxYield();
        // Checked after events have run, so a condition that already holds returns true on the
        // first pass.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        wxMilliSleep(2);
    }
}

void pump(int ms)
{
    pumpUntil([] { return false; }, ms);
}

bool screenshot(wxWindow* window, const std::string& pngPath)
{
    if (!window)
        return false;
    window->Update();
    pump(100);
    wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return false;
    // A 24-bit bitmap the size of the client area receives the copy.
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxClientDC src(window);
        wxMemoryDC dst(bitmap);
        dst.Blit(0, 0, size.x, size.y, &src, 0, 0);
    }
    // The PNG handler is added only when it is not registered yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return bitmap.ConvertToImage().SaveFile(pngPath, wxBITMAP_TYPE_PNG);
}

} // namespace testsupport
