// Test entry for GUI tests: starts a wx application on the display (Xvfb in CI), runs
// the tests on the GUI thread and shuts wx down again.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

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
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Test discovery only lists the tests: it needs no display.
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (no display? run under xvfb-run -a)\n");
        return 1;
    }
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return 1;
    }
    // Messages would open modal boxes; a test must never wait for a person.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
