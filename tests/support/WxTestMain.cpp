// gtest main for GUI tests: a real wx application on the display Xvfb provides, the tests
// running on its GUI thread.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <cstdlib>

// GTK and fontconfig keep caches for the life of the process; their allocations are
// not leaks of the code under test.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        wxXmlResource::Get()->InitAllHandlers();
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Test discovery at build time lists the tests without a display.
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Without this GTK waits seconds for an accessibility bus that Xvfb does not have.
    setenv("NO_AT_BRIDGE", "1", 0);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (is there a display? run under xvfb-run -a)\n");
        return 1;
    }
    if (!wxTheApp || !wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return 1;
    }
    // Messages would open modal boxes; a test must never wait for a person.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
