/*
 * Tests wx::wxColourDialog and its parts: the colour panel with spin controls, sliders and discs,
 * the palette of recent colours, and the preview drawn over a checkerboard. Most tests build a
 * dialog without showing it and drive the panel through its accessors, or send events straight to
 * controls. Only the typing and wheel-click tests show the dialog and use wxUIActionSimulator. The
 * list of recently applied colours is process-wide: it fills when Apply is pressed, and each new
 * dialog's palette reads from it, so tests that apply colours affect later ones.
 */
#include "DialogTestFixture.h"
#include "GuiTestSupport.h"

#include "support/WxTestSupport.h"
#include "widgets/ColourDialog.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

namespace {

wxColour pixelOf(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Formats a colour as CSS text plus its alpha, used only in failure messages.
std::string text(const wxColour& c)
{
    return c.GetAsString(wxC2S_CSS_SYNTAX).ToStdString() + " alpha " + std::to_string(c.Alpha());
}

// Presses the dialog's Apply button without showing the dialog.
void apply(wx::wxColourDialog& dialog)
{
    wxWindow* button = dialog.FindWindow(wxID_OK);
    wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Clicks a real mouse at a client point; the pumps let the move and the click reach the window
// before the caller checks anything.
void realClick(wxWindow* w, const wxPoint& client)
{
    wxUIActionSimulator sim;
    const wxPoint s = w->ClientToScreen(client);
    sim.MouseMove(s.x, s.y);
    testsupport::pump(30);
    sim.MouseClick();
    testsupport::pump(80);
}

class ColourDialogTest : public widgettest::DialogTest {
protected:
    // A frame shared by the palette and preview tests, created fresh for each test.
    guitest::Frame frame{wxS("colour"), wxSize(300, 200)};
};

TEST_F(ColourDialogTest, OpacityAndAlphaConvertBothWays)
{
    wx::wxColourDialog dialog(nullptr, wxS("Colour"));
    wx::wxColourPanel* panel = dialog.GetPanel();
    struct Case { unsigned char alpha; int opacity; unsigned char back; unsigned char shown; };
    // alpha 128 gives opacity 50, which maps back to 128 while the preview shows 127; alpha 1
    // falls to opacity 0 and so comes back as 0; alpha 51 gives 20 and back to 51.
    const Case cases[] = {{128, 50, 128, 127}, {255, 100, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}, {51, 20, 51, 51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << int(c.alpha));
        panel->SetColour(wxColour(10, 20, 30, c.alpha));
        EXPECT_EQ(panel->GetOpacity(), c.opacity);
        EXPECT_EQ(panel->GetSpin(3)->GetValue(), c.opacity);
        EXPECT_EQ(panel->GetSlider(3)->GetValue(), c.opacity);
        EXPECT_EQ(panel->GetColour(), wxColour(10, 20, 30, c.back));
        EXPECT_EQ(panel->GetPreview()->GetColour().Alpha(), c.shown);
    }
    // Setting a colour also gives its RGB to every disc, not only to the one shown.
    for (wx::wxColourDiscPanel* disc : panel->GetDiscs())
        EXPECT_EQ(disc->rgb(), (wx::RgbTriple{10, 20, 30}));
}

TEST_F(ColourDialogTest, TheDialogShowsTheRoundDiscFirstAndMenuCommandsSwitchDiscs)
{
    wx::wxColourDialog dialog(nullptr, wxS("Colour"));
    wx::wxColourPanel* panel = dialog.GetPanel();
    ASSERT_EQ(panel->GetDiscs().size(), 2u);
    EXPECT_EQ(panel->GetDiscs()[0]->GetName(), wxS("wxColourDiscRound"));
    EXPECT_EQ(panel->GetCurrentDisc(), panel->GetDiscs()[0]);
    EXPECT_TRUE(panel->GetDiscs()[0]->IsShown());
    EXPECT_FALSE(panel->GetDiscs()[1]->IsShown());

    // An index past the two discs leaves the current disc as it was.
    panel->SelectDisc(2);
    EXPECT_EQ(panel->GetCurrentDisc(), panel->GetDiscs()[0]);

    // Menu command 31 switches to the second disc and hides the first.
    wxCommandEvent menu(wxEVT_MENU, 31);
    panel->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(panel->GetCurrentDisc(), panel->GetDiscs()[1]);
    EXPECT_TRUE(panel->GetDiscs()[1]->IsShown());
    EXPECT_FALSE(panel->GetDiscs()[0]->IsShown());
}

TEST_F(ColourDialogTest, SpinControlsAndSlidersSetTheColourOfEveryPart)
{
    wx::wxColourDialog dialog(nullptr, wxS("Colour"));
    wx::wxColourPanel* panel = dialog.GetPanel();
    panel->SetColour(wxColour(0, 0, 0, 255));
    dialog.Show();
    testsupport::pumpUntil([&] { return dialog.IsShownOnScreen(); });
    testsupport::pump(100);

    // Typed into the red spin control as a user would.
    wxSpinCtrl* red = panel->GetSpin(0);
    red->SetFocus();
    testsupport::pumpUntil([red] { return red->HasFocus(); }, 2000);
    // Selects the whole value so that the typed text replaces it rather than adding to it.
    red->SetSelection(0, -1);
    wxUIActionSimulator sim;
    sim.Text("200");
    // Waits until the typed value reaches the panel; the slider and both discs must then agree
    // with it.
    ASSERT_TRUE(testsupport::pumpUntil([panel] { return panel->GetRgb().red == 200; }, 3000));
    EXPECT_EQ(panel->GetSlider(0)->GetValue(), 200);
    for (wx::wxColourDiscPanel* disc : panel->GetDiscs())
        EXPECT_EQ(disc->rgb(), (wx::RgbTriple{200, 0, 0}));

    // A slider moved by its thumb.
    panel->GetSlider(2)->SetValue(90);
    // Sets the slider first because the handler reads the control; the event alone does not move
    // it. Only blue changes to 90.
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, 22, 90);
    track.SetEventObject(panel->GetSlider(2));
    panel->GetSlider(2)->GetEventHandler()->ProcessEvent(track);
    EXPECT_EQ(panel->GetColour(), wxColour(200, 0, 90, 255));
    EXPECT_EQ(panel->GetSpin(2)->GetValue(), 90);

    // Opacity changes also hand the colour to the discs again, overriding what one showed.
    panel->GetDiscs()[1]->setRgb(wx::RgbTriple{1, 2, 3});
    // The slider value 40 is read by the handler just like the thumb value above.
    panel->GetSlider(3)->SetValue(40);
    wxScrollEvent opacity(wxEVT_SCROLL_CHANGED, 23, 40);
    opacity.SetEventObject(panel->GetSlider(3));
    panel->GetSlider(3)->GetEventHandler()->ProcessEvent(opacity);
    // Opacity 40 % gives alpha 102 (40 × 2.55).
    EXPECT_EQ(panel->GetColour(), wxColour(200, 0, 90, 102));
    EXPECT_EQ(panel->GetDiscs()[1]->rgb(), (wx::RgbTriple{200, 0, 90}));
    dialog.Hide();
}

TEST_F(ColourDialogTest, AppliedColoursAreRememberedAcrossDialogsUpToTwentyFour)
{
    // Fill the process-wide list with known colours first.
    for (int i = 0; i < 24; ++i) {
        // Each dialog applies a different colour, (i, 1, 2), so the list ends holding 24 distinct
        // colours with i = 0 first.
        wx::wxColourDialog d(nullptr, wxS("Colour"));
        d.GetPanel()->SetColour(wxColour(i, 1, 2, 255));
        apply(d);
    }
    const std::vector<wxColour>& recent = wx::wxColourDialog::GetRecentColours();
    ASSERT_EQ(recent.size(), 24u);
    EXPECT_EQ(recent.front(), wxColour(0, 1, 2, 255));

    {
        // Already known: the order stays.
        wx::wxColourDialog d(nullptr, wxS("Colour"));
        // (5, 1, 2) is already in the list, so applying it neither grows the list nor moves the
        // colour to the end.
        d.GetPanel()->SetColour(wxColour(5, 1, 2, 255));
        apply(d);
        EXPECT_EQ(recent.size(), 24u);
        EXPECT_EQ(recent[5], wxColour(5, 1, 2, 255));
        EXPECT_EQ(recent.back(), wxColour(23, 1, 2, 255));
    }
    {
        // The 25th distinct colour drops the oldest; the same colour at another opacity is distinct.
        wx::wxColourDialog d(nullptr, wxS("Colour"));
        // Alpha 128 makes this a new entry: the list stays at 24, (0, 1, 2) is dropped from the
        // front and the new colour goes at the back.
        d.GetPanel()->SetColour(wxColour(5, 1, 2, 128));
        apply(d);
        EXPECT_EQ(recent.size(), 24u);
        EXPECT_EQ(recent.front(), wxColour(1, 1, 2, 255));
        EXPECT_EQ(recent.back(), wxColour(5, 1, 2, 128));
    }
    wx::wxColourDialog next(nullptr, wxS("Colour"));
    // A newly made dialog's palette offers exactly the process-wide list, in the same order.
    EXPECT_EQ(next.GetPanel()->GetPalette()->GetColours(), recent);
}

TEST_F(ColourDialogTest, TheDialogReturnsColourAndOpacityAndItsPaletteOffersThemNextTime)
{
    wxColour applied;
    {
        wx::wxColourDialog dialog(nullptr, wxS("Colour"));
        dialog.GetPanel()->SetColour(wxColour(255, 0, 0, 255));
        std::string shot;
        // Runs the dialog modally while the lambda drives it, and returns the code the dialog
        // closed with.
        const int result = widgettest::runModal(dialog, [&] {
            wx::wxColourPanel* panel = dialog.GetPanel();
            // A click on the wheel, then an opacity typed in.
            realClick(panel->GetDiscs()[0], wxPoint(60, 140));
            wxSpinCtrl* opacity = panel->GetSpin(3);
            opacity->SetFocus();
            testsupport::pumpUntil([opacity] { return opacity->HasFocus(); }, 2000);
            opacity->SetSelection(0, -1);
            wxUIActionSimulator sim;
            sim.Text("40");
            testsupport::pumpUntil([panel] { return panel->GetOpacity() == 40; }, 3000);
            testsupport::pump(100);
            shot = widgettest::screenshot(&dialog, "colour_dialog");
            widgettest::click(dialog.FindWindow(wxID_OK));
        });
        ASSERT_EQ(result, wxID_OK);
        EXPECT_FALSE(shot.empty());
        applied = dialog.GetColour();
        // Opacity typed as 40 is returned as alpha 102; the RGB must differ from the starting red
        // because of the wheel click.
        EXPECT_EQ(applied.Alpha(), 102);
        EXPECT_NE(wxColour(applied.Red(), applied.Green(), applied.Blue()), wxColour(255, 0, 0)) << text(applied);
        ASSERT_FALSE(wx::wxColourDialog::GetRecentColours().empty());
        EXPECT_EQ(wx::wxColourDialog::GetRecentColours().back(), applied);
    }

    wx::wxColourDialog again(nullptr, wxS("Colour"));
    again.GetPanel()->SetColour(*wxWHITE);
    const std::vector<wxColour>& offered = again.GetPanel()->GetPalette()->GetColours();
    ASSERT_FALSE(offered.empty());
    ASSERT_EQ(offered.back(), applied);
    // The applied colour is the last entry, so its cell is found from its index in the grid.
    const int index = int(offered.size()) - 1;
    const int cell = again.GetPanel()->GetPalette()->GetCellSize();
    const int columns = again.GetPanel()->GetPalette()->GetClientSize().x / cell;
    // The cell centre is found row by row; for example, index 5 with 8 columns of 16 pixels gives
    // (88, 8).
    const wxPoint inCell((index % columns) * cell + cell / 2, (index / columns) * cell + cell / 2);
    const int result = widgettest::runModal(again, [&] {
        realClick(again.GetPanel()->GetPalette(), inCell);
        // A palette click sets the dialog's colour right away, before Apply or Cancel.
        testsupport::pumpUntil([&] { return again.GetColour() == applied; }, 2000);
        again.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(again.GetColour(), applied) << text(again.GetColour());
}

TEST_F(ColourDialogTest, PaletteCellsGridAndPicking)
{
    auto* palette = new wx::wxColourPalette(frame.panel(), wxPoint(5, 5), wxSize(140, 60));
    // 128 × 48 with 16-pixel cells gives 8 columns × 3 rows, which is room for all 24 colours.
    palette->SetClientSize(128, 48);
    frame.show();
    std::vector<wxColour> colours;
    for (int i = 0; i < 24; ++i)
        colours.push_back(wxColour(10 * i, 255 - 10 * i, 7, 255));
    colours[0] = wxColour(200, 0, 0, 0); // fully transparent
    palette->SetColours(colours);
    palette->render(wxSize(128, 48));
    // (127, 47) is column 7, row 2, so 2 × 8 + 7 = entry 23; (20, 0) is column 1, row 0, so entry
    // 1.
    EXPECT_EQ(palette->colourAt(wxPoint(127, 47)), colours[23]);
    EXPECT_EQ(palette->colourAt(wxPoint(20, 0)), colours[1]);

    const wxImage& image = palette->image();
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    for (int x = 0; x < 128; ++x) {
        // Rows 15 and 31, the last row of each of the first two cell rows, are grid lines in the
        // shadow colour across the full width.
        EXPECT_EQ(pixelOf(image, x, 15), shadow) << x;
        EXPECT_EQ(pixelOf(image, x, 31), shadow) << x;
    }
    // Vertical grid lines at every multiple of 16 from 16 to 112.
    for (int line = 16; line <= 112; line += 16)
        EXPECT_EQ(pixelOf(image, line, 20), shadow) << line;
    EXPECT_EQ(pixelOf(image, 18, 47), pixelOf(image, 18, 46)) << "the last row keeps its cell colours";
    EXPECT_NE(pixelOf(image, 16, 47), shadow);
    // Transparent: only the checkerboard, 8 x 8 squares.
    EXPECT_EQ(pixelOf(image, 3, 3), shadow);
    // Cell 0 is fully transparent, so it shows the checkerboard: (3, 3) and (10, 10) are shadow
    // squares, (10, 3) is a window square.
    EXPECT_EQ(pixelOf(image, 10, 3), window);
    EXPECT_EQ(pixelOf(image, 10, 10), shadow);
    // (40, 3) lies in cell 2, which holds (20, 235, 7).
    EXPECT_EQ(pixelOf(image, 40, 3), wxColour(20, 235, 7));

    // Fewer colours: a cell without one shows the window colour and picks white.
    palette->SetColours({wxColour(1, 2, 3, 255)});
    // Only cell 0 holds a colour; (40, 40) is in an empty cell, so it is drawn in the window
    // colour and picking it gives white.
    palette->render(wxSize(128, 48));
    EXPECT_EQ(palette->colourAt(wxPoint(40, 40)), *wxWHITE);
    EXPECT_EQ(pixelOf(palette->image(), 40, 40), window);

    // A wider window stretches the cells, but a click still maps with 16-pixel cells.
    palette->SetColours(colours);
    palette->SetClientSize(130, 48);
    testsupport::pump(30);
    // x 128 ÷ 16 = column 8 in row 0, which the test expects to pick entry 8.
    EXPECT_EQ(palette->colourAt(wxPoint(128, 5)), colours[8]);

    // Too narrow for a cell: nothing to pick and nothing divided by zero.
    palette->SetClientSize(10, 10);
    // 10 × 10 has no whole 16-pixel cell, so no column exists, and a pick returns white.
    palette->render(wxSize(10, 10));
    EXPECT_EQ(palette->colourAt(wxPoint(3, 3)), *wxWHITE);
}

TEST_F(ColourDialogTest, PreviewDrawsTheColourWithItsOpacityOverTenPixelSquares)
{
    auto* preview = new wx::wxColourPreview(frame.panel(), wxPoint(5, 5), wxSize(70, 60));
    preview->SetClientSize(64, 50);
    frame.show();
    preview->SetColour(wxColour(0, 0, 255, 127));
    // The checkerboard is built to the client size, 64 × 50.
    const wxImage& checker = preview->checkerImage();
    ASSERT_EQ(checker.GetSize(), wxSize(64, 50));
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    // 6 columns of 10.67 pixels, 5 rows of 10.
    EXPECT_EQ(pixelOf(checker, 10, 0), shadow);
    // 64 / 6 ≈ 10.67, so the first column covers pixels 0–10 and pixel 11 starts the second; rows
    // are 10 pixels, so y 10 starts row 1; (63, 49) is column 5, row 4, a window square.
    EXPECT_EQ(pixelOf(checker, 11, 0), window);
    EXPECT_EQ(pixelOf(checker, 0, 9), shadow);
    EXPECT_EQ(pixelOf(checker, 0, 10), window);
    EXPECT_EQ(pixelOf(checker, 63, 49), window);
    // The preview blends the colour over the checker by alpha: blue 255·a + shadow·(1 − a); red 0,
    // so only shadow·(1 − a); truncated to bytes.
    const double a = 127 / 255.0;
    const wxColour mixed = pixelOf(preview->image(), 0, 0);
    EXPECT_EQ(mixed.Blue(), static_cast<unsigned char>(255 * a + shadow.Blue() * (1 - a)));
    EXPECT_EQ(mixed.Red(), static_cast<unsigned char>(shadow.Red() * (1 - a)));

    // Too small for a full 10-pixel square, and it must still produce a valid image.
    preview->SetClientSize(3, 3);
    preview->SetColour(*wxRED);
    EXPECT_TRUE(preview->image().IsOk());
}

} // namespace
