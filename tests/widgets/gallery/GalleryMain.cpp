// The widget gallery program: every control of the widget library in one window.

#include "GalleryFrame.h"

#include <wx/app.h>
#include <wx/image.h>

namespace {

class GalleryApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        wxFrame* frame = gallery::createGalleryFrame();
        frame->Show();
        SetTopWindow(frame);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(GalleryApp);
