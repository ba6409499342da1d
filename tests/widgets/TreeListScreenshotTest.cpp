// A populated tree-list control with an editor open, captured from the X display when
// TREELIST_SCREENSHOT names a PNG file (run under xvfb-run). Skipped otherwise.

#include "TreeListFixture.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/utils.h>

#include <cstdlib>

using namespace treelisttest;

namespace {

wxBitmap square(const wxColour& colour)
{
    // A 16 by 16 icon: white ground with a black-outlined 12 by 12 square in the given colour.
    wxBitmap bmp(16, 16, 24);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(2, 2, 12, 12);
    // Selecting the null bitmap detaches bmp from the DC before it is returned, so it is no longer
    // in use for drawing.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

} // namespace

TEST_F(TreeListTest, ScreenshotOfAPopulatedControlWithAnEditorOpen)
{
    // The capture runs only when the variable names a path; unset or empty, the test is skipped.
    const char* path = std::getenv("TREELIST_SCREENSHOT");
    if (!path || !*path)
        GTEST_SKIP() << "set TREELIST_SCREENSHOT to a PNG path to capture the control";

    frame->SetSize(wxRect(0, 0, 520, 360));
    tree->Destroy();
    tree = new wx::wxTreeListCtrl(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(),
                                  wxTR_HAS_BUTTONS | wxTR_FULL_ROW_HIGHLIGHT | wxTR_ROW_LINES | wx::wxTL_COLUMN_LINES);
    main = tree->GetMainWindow();
    // Each column sets its header text, width, alignment and editing kind: text, combo or spin,
    // and none for Location.
    tree->AddColumn(wx::wxTreeListColumnInfo("Filename", 200, wxALIGN_LEFT, -1, true, true, wx::wxTL_EDIT_TEXT));
    tree->AddColumn(wx::wxTreeListColumnInfo("Type", 75, wxALIGN_LEFT, -1, true, true, wx::wxTL_EDIT_COMBO));
    tree->AddColumn(wx::wxTreeListColumnInfo("Location", 75, wxALIGN_LEFT));
    tree->AddColumn(wx::wxTreeListColumnInfo("State", 125, wxALIGN_LEFT, -1, true, true, wx::wxTL_EDIT_SPIN));
    wxImageList* images = new wxImageList(16, 16);
    images->Add(square(*wxBLUE));
    images->Add(square(*wxGREEN));
    images->Add(square(*wxRED));
    tree->AssignImageList(images);

    root = tree->AddRoot("/", nullptr, 0);
    const char* folders[] = {"logos", "clips", "fonts"};
    wxTreeItemId edited;
    for (int f = 0; f < 3; ++f) {
        const wxTreeItemId folder = tree->AppendItem(root, folders[f], nullptr, 0);
        tree->SetItemBold(folder, true);
        for (int i = 0; i < 4; ++i) {
            const wxTreeItemId item =
                tree->AppendItem(folder, wxString::Format("%s_%02d_with_a_long_name.vlg", folders[f], i), nullptr, 1);
            tree->SetItemText(item, 1, "Logo");
            tree->SetItemText(item, 2, i % 2 ? "Device" : "Local");
            // State text is 10*i+f: item 2 of clips (f 1) reads "21"; the last item of each folder
            // gets the red image in that column, the rest green.
            tree->SetItemText(item, 3, wxString::Format("%d", 10 * i + f));
            tree->SetItemImage(item, 3, i == 3 ? 2 : 1);
            if (f == 0 && i == 1)
                edited = item;
        }
    }
    tree->ExpandAll(root);
    // The last folder, fonts, is closed again so the picture shows collapsed and expanded folders
    // side by side.
    main->Collapse(main->GetLastChild(root));
    layout();
    main->SelectItem(edited);
    main->SetCurrentItem(edited);
    // The editor opens on column 1 of logos_01 and is given a new value without committing it, so
    // it is still open when captured.
    tree->EditLabel(edited, 1);
    ASSERT_NE(main->GetEditControl(), nullptr);
    if (auto* entry = dynamic_cast<wxTextEntry*>(main->GetEditControl()))
        entry->ChangeValue("Animation");
    // About 300 milliseconds of event pumping let the window paint before the display is read.
    for (int i = 0; i < 30; ++i) {
        wxYield();
        wxTheApp->ProcessIdle();
        wxMilliSleep(10);
    }
    const std::string command = std::string("import -window root -crop 540x380+0+0 ") + path;
    // The whole X root window is captured, cropped to 540 by 380 from its top-left corner, and
    // written to the given path; a nonzero exit fails the test.
    EXPECT_EQ(std::system(command.c_str()), 0);
}
