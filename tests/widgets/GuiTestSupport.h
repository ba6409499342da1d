#pragma once
// Helpers of the GUI tests: a shown frame per test, event pumping with a bound, and
// reading back what a window shows.

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/utils.h>


#include <wx/filefn.h>
#include <wx/filename.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace guitest {

// Runs pending events until pred holds or the bound passes; returns pred's last answer.
// The bound only stops a broken test from hanging, it measures nothing.
inline bool waitFor(const std::function<bool()>& pred, int boundMs = 3000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        wxMilliSleep(5);
    }
}

// Lets the display settle: runs events until nothing is pending twice in a row.
inline void flush()
{
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
    wxYield();
}

// What the screen shows of a window's client area, read back from the X server.
// Waits for a fresh paint of the window first, so that what an earlier window left on
// the screen at that place is not mistaken for it.
// Reads the screen through ImageMagick's import, which asks the X server for the root
// window's pixels including every mapped window on it.
inline wxImage grabOnce(wxWindow* w)
{
    wxSize size = w->GetClientSize();
    wxPoint origin = w->ClientToScreen(wxPoint(0, 0));
    wxString file = wxFileName::CreateTempFileName(wxS("axgrab"));
    wxString cmd = wxString::Format(wxS("import -window root -crop %dx%d+%d+%d +repage png:%s"), size.x, size.y,
                                    origin.x, origin.y, file);
    wxImage img;
    if (std::system(cmd.utf8_str()) == 0)
        img.LoadFile(file, wxBITMAP_TYPE_PNG);
    wxRemoveFile(file);
    return img;
}

inline bool sameImage(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize()
        && std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

inline wxImage grabClient(wxWindow* w)
{
    bool painted = false;
    auto onPaint = [&painted](wxPaintEvent& e) {
        painted = true;
        e.Skip();
    };
    w->Bind(wxEVT_PAINT, onPaint);
    w->Refresh();
    waitFor([&painted] { return painted; });
    w->Unbind(wxEVT_PAINT, onPaint);
    // GTK hands the painted frame to the X server on its own clock: read until two
    // reads a while apart agree.
    wxImage last;
    wxImage now = grabOnce(w);
    for (int i = 0; i < 10; ++i) {
        flush();
        last = now;
        now = grabOnce(w);
        if (i >= 1 && sameImage(last, now))
            break;
    }
    return now;
}

// A frame shown on screen for the life of one test.
class Frame {
public:
    explicit Frame(const wxString& title = wxS("test"), const wxSize& size = wxSize(480, 360))
        : m_frame(new wxFrame(nullptr, wxID_ANY, title, wxPoint(20, 20), size))
        , m_panel(new wxPanel(m_frame))
    {
    }
    ~Frame()
    {
        // Unmapped at once: a later test reading the screen must not see this frame.
        m_frame->Hide();
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        flush();
    }
    wxFrame* operator->() const { return m_frame; }
    wxFrame* get() const { return m_frame; }
    // The frame's only child, filling it; controls go here at the size they are given.
    wxPanel* panel() const { return m_panel; }
    void show()
    {
        m_frame->Show();
        m_frame->Raise();
        waitFor([this] { return m_frame->IsShownOnScreen(); });
        flush();
    }

private:
    wxFrame* m_frame;
    wxPanel* m_panel;
};

} // namespace guitest
