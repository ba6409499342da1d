#pragma once
// The widget gallery: one frame showing every control of the widget library, used by
// the demo program and by the screenshot test.

#include <wx/frame.h>

namespace gallery {

// Creates (not shows) the gallery frame.
wxFrame* createGalleryFrame(wxWindow* parent = nullptr);

} // namespace gallery
