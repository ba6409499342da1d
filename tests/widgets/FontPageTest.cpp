/*
 * Drives a font page set in a notebook dialog, through its accessors and through simulated typing
 * and clicks. Each test checks that face, size and colour move from a text attribute into the
 * fields, lists and preview, and back out through UpdateTextAttr. The fixture builds a fresh
 * dialog for every test and destroys it in TearDown. Tests that type or click call show first,
 * because simulated input needs the dialog on screen. Expectations name DejaVu and Liberation
 * faces, so these fonts must be installed where the tests run.
 */
#include "DialogTestFixture.h"
#include "GuiTestSupport.h"

#include "support/WxTestSupport.h"
#include "widgets/ColourDialog.h"
#include "widgets/FontPage.h"

#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

class FontPageTest : public widgettest::DialogTest {
protected:
    void SetUp() override
    {
        widgettest::DialogTest::SetUp();
        // The page must be created with the notebook as its parent before AddPage hands it to the
        // dialog.
        dialog = new wx::wxNotebookDialog(nullptr, wxID_ANY, wxS("Formatting"));
        page = new wx::wxFontPage(dialog->GetNotebook());
        dialog->AddPage(page, wxS("Font"), true);
        dialog->AddButton(wxS("OK"), wxID_OK);
        dialog->AddButton(wxS("Cancel"), wxID_CANCEL);
        // Size hints come from the sizer first; the fixed size then gives every run, and the
        // screenshot, the same layout.
        dialog->GetSizer()->SetSizeHints(dialog);
        dialog->SetSize(wxSize(460, 380));
    }
    void TearDown() override
    {
        dialog->Destroy();
        widgettest::DialogTest::TearDown();
    }
    // Waits until the dialog is really on screen, then pumps further events so that pending layout
    // is handled before any input arrives.
    void show()
    {
        dialog->Show();
        testsupport::pumpUntil([this] { return dialog->IsShownOnScreen(); });
        testsupport::pump(100);
    }
    // The colour is set only when valid, so passing wxNullColour builds an attribute that has face
    // and size but no text colour.
    static wxTextAttr faceSizeColour(const wxString& face, int size, const wxColour& colour)
    {
        wxTextAttr a;
        a.SetFontFaceName(face);
        a.SetFontPointSize(size);
        if (colour.IsOk())
            a.SetTextColour(colour);
        return a;
    }

    wx::wxNotebookDialog* dialog = nullptr;
    wx::wxFontPage* page = nullptr;
};

// Sizes 8 to 40 take indices 0..32 and are followed by 48 and 72, which makes 35 entries with 72
// at index 34.
TEST_F(FontPageTest, TheSizeListOffersEightToFortyThenFortyEightAndSeventyTwo)
{
    wxListBox* sizes = page->GetSizeList();
    ASSERT_EQ(sizes->GetCount(), 35u);
    EXPECT_EQ(sizes->GetString(0), wxS("8"));
    EXPECT_EQ(sizes->GetString(32), wxS("40"));
    EXPECT_EQ(sizes->GetString(34), wxS("72"));
    EXPECT_TRUE(page->GetFontList()->HasFaceName(wxS("DejaVu Sans")));
    EXPECT_EQ(page->GetColourButton()->GetId(), 6004);
}

// An attribute holding only an alignment leaves every field and list empty. Reading back adds no
// face, size or colour, and the alignment survives.
TEST_F(FontPageTest, AttributesWithoutAFontShowEmptyFieldsAndReadBackWithoutFaceOrSize)
{
    wxTextAttr plain;
    plain.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    page->SetTextAttr(plain);
    EXPECT_TRUE(page->GetFontField()->IsEmpty());
    EXPECT_TRUE(page->GetSizeField()->IsEmpty());
    EXPECT_EQ(page->GetFontList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(page->GetSizeList()->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(page->IsColourSet());
    page->UpdateTextAttr();
    EXPECT_FALSE(page->GetTextAttr().HasFontFaceName());
    EXPECT_FALSE(page->GetTextAttr().HasFontSize());
    EXPECT_FALSE(page->GetTextAttr().HasTextColour());
    EXPECT_TRUE(page->GetTextAttr().HasAlignment());
}

TEST_F(FontPageTest, GivenAttributesAreShownAndComeBackUnchanged)
{
    page->SetTextAttr(faceSizeColour(wxS("Liberation Serif"), 11, wxColour(200, 10, 20)));
    EXPECT_EQ(page->GetFontField()->GetValue(), wxS("Liberation Serif"));
    ASSERT_NE(page->GetFontList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(page->GetFontList()->GetFaceName(page->GetFontList()->GetSelection()), wxS("Liberation Serif"));
    EXPECT_EQ(page->GetSizeField()->GetValue(), wxS("11"));
    EXPECT_EQ(page->GetSizeList()->GetStringSelection(), wxS("11"));
    EXPECT_EQ(page->GetColourButton()->GetColour(), wxColour(200, 10, 20));
    EXPECT_EQ(page->GetPreview()->GetFont().GetFaceName(), wxS("Liberation Serif"));
    EXPECT_EQ(page->GetPreview()->GetFont().GetPointSize(), 11);
    EXPECT_EQ(page->GetPreview()->GetForegroundColour(), wxColour(200, 10, 20));

    page->UpdateTextAttr();
    const wxTextAttr& back = page->GetTextAttr();
    EXPECT_EQ(back.GetFontFaceName(), wxS("Liberation Serif"));
    EXPECT_EQ(back.GetFontSize(), 11);
    EXPECT_EQ(back.GetTextColour(), wxColour(200, 10, 20));
}

// Typing the exact face name selects it in the list, and the preview follows each typed value.
TEST_F(FontPageTest, ThePreviewFollowsTypedFontAndSizeAndTheChosenColour)
{
    page->SetTextAttr(wxTextAttr());
    show();
    ASSERT_TRUE(widgettest::typeInto(page->GetFontField(), wxS("Liberation Serif")));
    ASSERT_NE(page->GetFontList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(page->GetFontList()->GetFaceName(page->GetFontList()->GetSelection()), wxS("Liberation Serif"));
    EXPECT_EQ(page->GetPreview()->GetFont().GetFaceName(), wxS("Liberation Serif"));

    ASSERT_TRUE(widgettest::typeInto(page->GetSizeField(), wxS("11")));
    EXPECT_EQ(page->GetSizeList()->GetStringSelection(), wxS("11"));
    EXPECT_EQ(page->GetPreview()->GetFont().GetPointSize(), 11);

    // The colour chosen in the button's dialog reaches the preview.
    wxTimer driver;
    bool drove = false;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<wx::wxColourDialog*>(w);
            // The flag and the Stop call make only the first sighting of a modal dialog act, even
            // if the timer fires again before the loop ends.
            if (d && d->IsModal() && !drove) {
                drove = true;
                driver.Stop();
                d->GetPanel()->SetColour(wxColour(0, 120, 200, 255));
                widgettest::click(d->FindWindow(wxID_OK));
                // If the click did not end the modal loop, cancelling ends it so that the test
                // cannot hang; the wait below then fails instead.
                if (d->IsModal())
                    d->EndModal(wxID_CANCEL);
            }
        }
    });
    driver.Start(30);
    widgettest::click(page->GetColourButton());
    // Waits up to 8000 ms for the chosen colour to reach the page.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return page->IsColourSet(); }, 8000));
    driver.Stop();
    EXPECT_EQ(page->GetPreview()->GetForegroundColour(), wxColour(0, 120, 200));

    page->UpdateTextAttr();
    EXPECT_EQ(page->GetTextAttr().GetFontFaceName(), wxS("Liberation Serif"));
    EXPECT_EQ(page->GetTextAttr().GetFontSize(), 11);
    EXPECT_EQ(page->GetTextAttr().GetTextColour(), wxColour(0, 120, 200));
}

// 100 is not among the listed sizes, so nothing is selected, yet the preview still uses the typed
// size.
TEST_F(FontPageTest, ASizeNotInTheListSelectsNothingButThePreviewShowsIt)
{
    page->SetTextAttr(wxTextAttr());
    show();
    ASSERT_TRUE(widgettest::typeInto(page->GetSizeField(), wxS("100")));
    EXPECT_EQ(page->GetSizeList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(page->GetPreview()->GetFont().GetPointSize(), 100);
    // A size past what fonts can take is held at the largest the page offers.
    ASSERT_TRUE(widgettest::typeInto(page->GetSizeField(), wxS("99999999999")));
    EXPECT_EQ(page->GetPreview()->GetFont().GetPointSize(), wx::wxFontPage::maxPointSize);
    page->UpdateTextAttr();
    EXPECT_EQ(page->GetTextAttr().GetFontSize(), wx::wxFontPage::maxPointSize);
}

// Neither "0" nor "abc" is a positive number, so the size of 12 from SetTextAttr survives the
// read-back. An empty field, in contrast, removes the size from the attribute.
TEST_F(FontPageTest, ASizeFieldWithoutAPositiveNumberLeavesTheSizeAsItWas)
{
    for (const wxString& typed : {wxString(wxS("0")), wxString(wxS("abc"))}) {
        SCOPED_TRACE(typed.ToStdString());
        page->SetTextAttr(faceSizeColour(wxS("DejaVu Sans"), 12, wxNullColour));
        // SetValue writes the field directly, without showing the dialog or typing.
        page->GetSizeField()->SetValue(typed);
        page->UpdateTextAttr();
        EXPECT_TRUE(page->GetTextAttr().HasFontSize());
        EXPECT_EQ(page->GetTextAttr().GetFontSize(), 12);
    }
    page->GetSizeField()->SetValue(wxEmptyString);
    page->UpdateTextAttr();
    EXPECT_FALSE(page->GetTextAttr().HasFontSize());
}

// A mixed-case prefix of a face only scrolls the list. Nothing is selected, the preview keeps its
// font, and reading back gives no face.
TEST_F(FontPageTest, APrefixScrollsTheFontListWithoutSelecting)
{
    page->SetTextAttr(wxTextAttr());
    show();
    const wxFont before = page->GetPreview()->GetFont();
    ASSERT_TRUE(widgettest::typeInto(page->GetFontField(), wxS("lIbErAtIoN s")));
    EXPECT_EQ(page->GetFontList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(page->GetPreview()->GetFont(), before);
    page->UpdateTextAttr();
    EXPECT_FALSE(page->GetTextAttr().HasFontFaceName());
}

TEST_F(FontPageTest, PickingFromTheListsFillsTheFields)
{
    page->SetTextAttr(wxTextAttr());
    show();
    wx::wxFontPage* p = page;
    wxRichTextFontListBox* fonts = p->GetFontList();
    // Clicks row 1 with a real simulated mouse, 20 px in from its left edge at half its height,
    // and waits up to 3000 ms for the selection.
    const wxRect row = fonts->GetItemRect(1);
    wxUIActionSimulator sim;
    const wxPoint at = fonts->ClientToScreen(wxPoint(row.x + 20, row.y + row.height / 2));
    sim.MouseMove(at.x, at.y);
    testsupport::pump(30);
    sim.MouseClick();
    ASSERT_TRUE(testsupport::pumpUntil([fonts] { return fonts->GetSelection() == 1; }, 3000));
    EXPECT_EQ(p->GetFontField()->GetValue(), fonts->GetFaceName(1));
    EXPECT_EQ(p->GetPreview()->GetFont().GetFaceName(), fonts->GetFaceName(1));

    wxListBox* sizes = p->GetSizeList();
    sizes->SetSelection(sizes->FindString(wxS("24")));
    // The size pick is sent as a hand-built list event carrying the page's size-list id, the
    // string and the selection, the same fields a real pick would carry.
    wxCommandEvent picked(wxEVT_LISTBOX, wx::wxFontPage::idSizeList);
    picked.SetEventObject(sizes);
    picked.SetString(wxS("24"));
    picked.SetInt(sizes->GetSelection());
    sizes->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(p->GetSizeField()->GetValue(), wxS("24"));
    EXPECT_EQ(p->GetPreview()->GetFont().GetPointSize(), 24);
}

// The callback runs while the dialog is modal, takes the shot and then ends the loop with Cancel,
// which runModal must return.
TEST_F(FontPageTest, Screenshot)
{
    page->SetTextAttr(faceSizeColour(wxS("DejaVu Serif"), 20, wxColour(180, 30, 30)));
    std::string shot;
    const int result = widgettest::runModal(*dialog, [&] {
        testsupport::pump(200);
        shot = widgettest::screenshot(dialog, "font_page");
        dialog->EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(shot.empty());
}

} // namespace
