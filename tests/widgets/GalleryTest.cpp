#include "GalleryFrame.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <set>

namespace {

// Shows every control at once and leaves a screenshot beside the test executable
// ("widgets_gallery.png"), to be looked at.
TEST(Gallery, ShowsEveryControlAndLeavesAScreenshot)
{
    wxFrame* frame = gallery::createGalleryFrame();
    frame->Show();
    guitest::waitFor([frame] { return frame->IsShownOnScreen(); });
    frame->Update();
    wxImage shot = guitest::grabClient(frame);
    ASSERT_TRUE(shot.IsOk());
    const wxString file = wxFileName::GetCwd() + wxS("/widgets_gallery.png");
    EXPECT_TRUE(shot.SaveFile(file, wxBITMAP_TYPE_PNG)) << file;
    // Not a blank frame: the picture holds many colours.
    std::set<unsigned> colours;
    for (int y = 0; y < shot.GetHeight(); y += 3)
        for (int x = 0; x < shot.GetWidth(); x += 3)
            colours.insert(unsigned(shot.GetRed(x, y)) << 16 | unsigned(shot.GetGreen(x, y)) << 8 | shot.GetBlue(x, y));
    EXPECT_GT(colours.size(), 100u);
    frame->Hide();
    frame->Destroy();
    wxTheApp->ProcessIdle();
    guitest::flush();
}

} // namespace
