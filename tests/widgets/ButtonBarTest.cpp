/*
 * Checks wx::wxButtonBar layout, clicks and check/radio state, and the wx::wxButtonBarBook that
 * pairs each page with a bar button. The bar tests fill a bar, call Realize, and then read the
 * rects, indices and images it computed. The click tests move the real mouse with
 * wxUIActionSimulator, so the frame must be shown and the pointer must reach each button's screen
 * centre before the click. BookTest gives every book three page images and logs each
 * changing/changed event as a string, so each test can compare the exact event order.
 */
#include "widgets/ButtonBar.h"
#include "widgets/ButtonBarBook.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/stattext.h>
#include <wx/uiaction.h>

namespace {

// Builds a solid test image by filling the whole size × size rectangle with one colour.
wxImage square(const wxColour& c, int size = 16)
{
    wxImage img(size, size);
    img.SetRGB(wxRect(0, 0, size, size), c.Red(), c.Green(), c.Blue());
    return img;
}

using Item = wx::ButtonBarItem;

// Turns the centre of a button's client rect into screen coordinates, because wxUIActionSimulator
// moves the pointer in screen space.
wxPoint centreOf(wx::wxButtonBar* bar, int id)
{
    const wxRect r = bar->FindButton(id)->rect;
    return bar->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
}

TEST(ButtonBar, LaysOutRowsAndSharesSpareWidthAmongStretchButtons)
{
    guitest::Frame frame;
    // With wxBB_FIT and no buttons, Realize must lay the bar out to 0 × 0, whatever size the
    // control was created with.
    auto* empty = new wx::wxButtonBar(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(50, 40), wx::wxBB_FIT);
    empty->Realize();
    EXPECT_EQ(empty->GetLaidOutSize(), wxSize(0, 0));

    auto* bar = new wx::wxButtonBar(frame.panel(), wxID_ANY, wxPoint(0, 60), wxSize(59, 30), 0);
    // Index 1 is past the count of an empty bar, so nothing is inserted; the same id 10 is then
    // used again on the next line.
    bar->InsertButton(1, 10, wxS("past the end"), square(*wxRED), Item::ShowImage, wxString(), Item::Plain);
    EXPECT_EQ(bar->GetItemCount(), 0u) << "an index past the count inserts nothing";
    bar->InsertButton(0, 10, wxString(), square(*wxRED), Item::ShowImage | Item::Stretch, wxS("Properties"), Item::Plain);
    bar->InsertButton(1, 11, wxString(), square(*wxBLUE), Item::ShowImage | Item::Stretch, wxS("Abort"), Item::Plain);
    bar->Realize();
    // 8 margin, two 20-wide buttons with 2 between and after: 52; 7 spare pixels.
    const wxRect a = bar->FindButton(10)->rect;
    const wxRect b = bar->FindButton(11)->rect;
    // x 8 is the margin and width 23 is the 20-pixel button plus its 3 spare pixels; the height 23
    // is what the test expects, with the bar reaching 25 below.
    EXPECT_EQ(a, wxRect(8, 1, 23, 20 + 5 - 2));
    // 30 is where the second button starts before stretching (8 + 20 + 2); the first button grows
    // by 3, so the second moves to 33.
    EXPECT_EQ(b.x, 30 + 3);
    EXPECT_EQ(b.width, 23) << "7 spare pixels give each of two stretch buttons 3";
    EXPECT_EQ(bar->GetLaidOutSize().y, 25);
    EXPECT_EQ(bar->GetButtonIndex(11), 1);
    EXPECT_EQ(bar->FindButton(11)->helpText, wxS("Abort"));
    // Deleting a known id returns true and deleting it again returns false; the later button's
    // index then drops from 1 to 0.
    EXPECT_TRUE(bar->DeleteButton(10));
    EXPECT_FALSE(bar->DeleteButton(10));
    EXPECT_EQ(bar->GetButtonIndex(11), 0);

    // The disabled image is grey and at most 40 % opaque.
    const wxImage& grey = bar->FindButton(11)->disabledImage;
    // ASSERT rather than EXPECT, so that the pixel reads below never touch an invalid image or one
    // without alpha.
    ASSERT_TRUE(grey.IsOk() && grey.HasAlpha());
    EXPECT_EQ(grey.GetRed(3, 3), grey.GetGreen(3, 3));
    EXPECT_EQ(grey.GetBlue(3, 3), grey.GetGreen(3, 3));
    EXPECT_EQ(grey.GetAlpha(3, 3), 0) << "blue has no green: grey 0, alpha 0.4 * 0";
}

TEST(ButtonBar, ClicksSendCommandsAndFollowCheckAndRadioRules)
{
    guitest::Frame frame;
    auto* bar = new wx::wxButtonBar(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(400, 30), wx::wxBB_GRADIENT_VERT);
    bar->AddButton(1, wxS("Play"), square(*wxGREEN), Item::ShowImage | Item::ShowLabel, wxString(), Item::Plain);
    bar->AddButton(2, wxS("Loop"), wxImage(), Item::ShowLabel, wxString(), Item::Check);
    bar->AddButton(3, wxS("PAL"), wxImage(), Item::ShowLabel, wxString(), Item::Radio);
    bar->AddButton(4, wxS("NTSC"), wxImage(), Item::ShowLabel, wxString(), Item::Radio);
    bar->AddButton(5, wxS("Off"), wxImage(), Item::ShowLabel, wxString(), Item::Plain);
    bar->Realize();
    std::vector<int> commands;
    frame.panel()->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    frame.show();

    wxUIActionSimulator sim;
    // Waits up to 600 ms for a new command. For the disabled button the wait simply times out and
    // the count stays the same.
    auto click = [&](int id) {
        size_t before = commands.size();
        sim.MouseMove(centreOf(bar, id));
        // Flushes pending events between the move and the click, so the bar has seen the pointer
        // over the button before the press.
        guitest::flush();
        sim.MouseClick();
        guitest::waitFor([&] { return commands.size() > before; }, 600);
    };
    click(1);
    click(2);
    click(3);
    click(4);
    EXPECT_EQ(commands, (std::vector<int>{1, 2, 3, 4})) << "each click reaches the parent with the button id";
    EXPECT_TRUE(bar->FindButton(2)->checked);
    EXPECT_FALSE(bar->FindButton(3)->checked) << "radio neighbours are unchecked";
    EXPECT_TRUE(bar->FindButton(4)->checked);
    click(2);
    EXPECT_FALSE(bar->FindButton(2)->checked);

    // The enabled flag is cleared directly on the item, without any update-UI event.
    bar->FindButton(5)->enabled = false;
    click(5);
    EXPECT_EQ(commands.size(), 5u) << "a disabled button sends nothing";

    // Update-UI drives enabling and the check state of a check button, without flipping.
    frame.panel()->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) {
        if (e.GetId() == 2)
            e.Check(true);
        if (e.GetId() == 5)
            e.Enable(true);
    });
    // Running update-UI twice shows that Check(true) sets the state instead of toggling it; a
    // toggle would leave button 2 unchecked again.
    bar->UpdateWindowUI();
    bar->UpdateWindowUI();
    EXPECT_TRUE(bar->FindButton(2)->checked);
    EXPECT_TRUE(bar->FindButton(5)->enabled);
}

class BookTest : public testing::Test {
protected:
    void SetUp() override
    {
        book = new wx::wxButtonBarBook(frame.panel(), wxID_ANY, wxPoint(0, 0), wxSize(420, 300));
        // Three images for page image indices 0–2; the book receives the vector through
        // AssignPageImages and the test keeps no pointer to it.
        auto* images = new std::vector<wxImage>{square(*wxRED), square(*wxGREEN), square(*wxBLUE)};
        book->AssignPageImages(images);
        // Logs "changing old>new" and, when veto is set, vetoes the change, so a test can check
        // both that the event fired and that the switch was stopped.
        book->Bind(wx::wxEVT_COMMAND_BUTTONBARBOOK_PAGE_CHANGING, [this](wx::wxButtonBarBookEvent& e) {
            events.push_back("changing " + std::to_string(e.GetOldSelection()) + ">" + std::to_string(e.GetSelection()));
            if (veto)
                e.Veto();
        });
        book->Bind(wx::wxEVT_COMMAND_BUTTONBARBOOK_PAGE_CHANGED, [this](wx::wxButtonBarBookEvent& e) {
            events.push_back("changed " + std::to_string(e.GetSelection()));
        });
    }
    void addPages(int n)
    {
        // Freeze/Thaw wrap the batch of insertions; afterwards the log is cleared so each test
        // sees only the events it causes itself.
        book->Freeze();
        for (int i = 0; i < n; ++i)
            book->AddPage(new wxStaticText(book, wxID_ANY, wxString::Format("page %d", i)),
                          wxString::Format("Page %d", i), i == 0, i % 3);
        book->Thaw();
        events.clear();
    }
    bool buttonChecked(size_t page) const
    {
        // Maps a page to its bar button through GetPageButtonId, so the test can read the button's
        // checked state straight from the bar.
        return book->GetButtonBar()->FindButton(book->GetPageButtonId(page))->checked;
    }

    guitest::Frame frame;
    wx::wxButtonBarBook* book = nullptr;
    std::vector<std::string> events;
    bool veto = false;
};

TEST_F(BookTest, ClickingAPageButtonSwitchesAndAVetoKeepsThePage)
{
    addPages(3);
    frame.show();
    ASSERT_EQ(book->GetSelection(), 0);
    EXPECT_EQ(book->GetPageText(1), wxS("Page 1"));
    EXPECT_TRUE(book->GetPage(0)->IsShown());
    EXPECT_FALSE(book->GetPage(2)->IsShown());

    wxUIActionSimulator sim;
    auto clickPage = [&](size_t page) {
        size_t before = events.size();
        sim.MouseMove(centreOf(book->GetButtonBar(), book->GetPageButtonId(page)));
        guitest::flush();
        sim.MouseClick();
        guitest::waitFor([&] { return events.size() > before; }, 600);
    };
    // From page 0 to page 2, the book sends "changing" and then "changed", hides the old page,
    // shows the new one and moves the check to button 2.
    clickPage(2);
    EXPECT_EQ(events, (std::vector<std::string>{"changing 0>2", "changed 2"}));
    EXPECT_EQ(book->GetSelection(), 2);
    EXPECT_TRUE(book->GetPage(2)->IsShown());
    EXPECT_FALSE(book->GetPage(0)->IsShown());
    EXPECT_TRUE(buttonChecked(2));
    EXPECT_FALSE(buttonChecked(0));

    events.clear();
    // Clicking the already selected page's button must not log anything; the click helper just
    // waits out its 600 ms.
    clickPage(2);
    EXPECT_TRUE(events.empty()) << "the selected page's button sends no book event";

    // With the veto on, only "changing" is logged; page 2 stays shown and keeps its checked button
    // while button 1 stays unchecked.
    veto = true;
    clickPage(1);
    EXPECT_EQ(events, (std::vector<std::string>{"changing 2>1"}));
    EXPECT_EQ(book->GetSelection(), 2);
    EXPECT_TRUE(book->GetPage(2)->IsShown());
    EXPECT_FALSE(book->GetPage(1)->IsShown());
    EXPECT_TRUE(buttonChecked(2)) << "the page that stays keeps its checked button";
    EXPECT_FALSE(buttonChecked(1));
}

TEST_F(BookTest, RemovingPagesMovesTheSelectionAsDescribed)
{
    addPages(5);
    book->SetSelection(2);
    events.clear();
    // Pages P0..P4 with P2 selected: removing P2 selects P1 (index 1), and the change is reported
    // with old selection -1.
    book->DeletePage(2);
    EXPECT_EQ(book->GetSelection(), 1) << "the page before the removed middle one";
    EXPECT_EQ(events, (std::vector<std::string>{"changing -1>1", "changed 1"}));

    book->SetSelection(3);
    events.clear();
    // Pages are now P0, P1, P3, P4 with P4 selected at index 3; removing P1 leaves P0, P3, P4, so
    // P4 is at index 2 and no event is sent.
    book->DeletePage(1);
    EXPECT_EQ(book->GetSelection(), 2) << "the same page, one index lower";
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(book->GetPageText(2), wxS("Page 4"));

    book->SetSelection(0);
    book->DeletePage(0);
    EXPECT_EQ(book->GetSelection(), 0) << "the new first page";
    while (book->GetPageCount() > 1)
        book->DeletePage(1);
    events.clear();
    // Removing the last page leaves no selection (-1), sends no event and empties the bar.
    book->DeletePage(0);
    EXPECT_EQ(book->GetSelection(), -1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(book->GetButtonBar()->GetItemCount(), 0u);
}

TEST_F(BookTest, PageButtonIdsRunThroughTheirRangeAndStartAgain)
{
    std::vector<int> ids;
    // 257 add/delete cycles go through every id from -10255 to -10000, which is 256 ids, and show
    // that the 257th page starts at -10255 again.
    for (int i = 0; i < 257; ++i) {
        ASSERT_TRUE(book->AddPage(new wxPanel(book), wxS("p"), false, 0));
        ids.push_back(book->GetPageButtonId(0));
        book->DeletePage(0);
    }
    EXPECT_EQ(ids.front(), -10255);
    EXPECT_EQ(ids[1], -10254);
    EXPECT_EQ(ids[255], -10000);
    EXPECT_EQ(ids[256], -10255);

    // A book created without page images refuses AddPage and keeps no partial entry.
    wx::wxButtonBarBook bare(frame.panel(), wxID_ANY);
    wxPanel* page = new wxPanel(&bare);
    EXPECT_FALSE(bare.AddPage(page, wxS("no images")));
    EXPECT_EQ(bare.GetPageCount(), 0u) << "a refused page is not half inserted";
}

} // namespace
