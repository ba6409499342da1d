/*
 * Tests the message box dialog. The id given to AddButton is what ShowModal returns when that
 * button is pressed, and a button added as disabled cannot end the box. Layout is also checked:
 * buttons sit in one row 4 pixels apart and centred under the message, the icon stays at least 20
 * pixels left of the message, and the row keeps a 14-pixel gap below the message. Icons, messages
 * and gaps that are not used take no space. Each test acts inside runModal's callback while the
 * box is modal.
 */
#include "DialogTestFixture.h"

#include "support/WxTestSupport.h"
#include "widgets/MessageBoxDialog.h"

#include <wx/button.h>

namespace {

class MessageBoxTest : public widgettest::DialogTest {};

TEST_F(MessageBoxTest, ShowModalReturnsTheIdOfThePressedButton)
{
    wx::wxMessageBoxDialog box(nullptr, wxID_ANY, wxS("Delete Device"));
    // AddButton returns the id it was given.
    EXPECT_EQ(box.AddButton(wxS("Remove"), 8), 8);
    box.SetMessage(wxS("Remove the device from its group?"), 300);
    int result = widgettest::runModal(box, [&] { widgettest::click(box.FindWindow(8)); });
    EXPECT_EQ(result, 8);
}

TEST_F(MessageBoxTest, ADisabledButtonCannotEndTheBox)
{
    wx::wxMessageBoxDialog box(nullptr, wxID_ANY, wxS("Question"));
    // The third argument false adds the button disabled.
    box.AddButton(wxS("Delete"), 21, false);
    box.AddButton(wxS("Cancel"), 22);
    box.SetMessage(wxS("Delete it?"), 300);
    bool stillOpen = false;
    int result = widgettest::runModal(box, [&] {
        widgettest::click(box.FindWindow(21));
        // Pumps events briefly, so a close request from the click would have been handled before
        // IsModal is read.
        testsupport::pump(100);
        stillOpen = box.IsModal();
        widgettest::click(box.FindWindow(22));
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 22);
}

TEST_F(MessageBoxTest, ButtonsSitSideBySideFourPixelsApart)
{
    wx::wxMessageBoxDialog box(nullptr, wxID_ANY, wxS("Delete Device"));
    box.SetIcon(wxART_QUESTION);
    box.SetMessage(wxS("The device \"Studio 3 keyer\" belongs to the group \"Evening news\". Remove it from ")
                       wxS("the group only, or delete it from the configuration?"),
                   320);
    box.AddButton(wxS("Remove from Group"), 100);
    box.AddButton(wxS("Delete"), 101);
    box.AddButton(wxS("Cancel"), wxID_CANCEL);
    std::string shot;
    wxRect first, second, third, icon, message;
    int result = widgettest::runModal(box, [&] {
        first = box.FindWindow(100)->GetRect();
        second = box.FindWindow(101)->GetRect();
        third = box.FindWindow(wxID_CANCEL)->GetRect();
        icon = box.GetIconCtrl()->GetRect();
        message = box.GetMessageCtrl()->GetRect();
        shot = widgettest::screenshot(&box, "message_box");
        widgettest::click(box.FindWindow(wxID_CANCEL));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // wxRect::GetRight is inclusive, so the next button starts at GetRight() + 1 plus the 4-pixel
    // gap.
    EXPECT_EQ(second.GetLeft(), first.GetRight() + 1 + 4);
    EXPECT_EQ(third.GetLeft(), second.GetRight() + 1 + 4);
    EXPECT_EQ(first.GetTop(), third.GetTop());
    // The row is centred under the message.
    const int rowCentre = (first.GetLeft() + third.GetRight()) / 2;
    const int panelCentre = box.GetMessageCtrl()->GetParent()->GetClientSize().x / 2;
    // Allows 2 pixels for the integer halving of both centres.
    EXPECT_NEAR(rowCentre, panelCentre, 2);
    EXPECT_TRUE(box.GetIconCtrl()->IsShown());
    EXPECT_GE(message.GetLeft(), icon.GetRight() + 1 + 20);
    EXPECT_GE(first.GetTop(), message.GetBottom() + 14);
    EXPECT_FALSE(shot.empty());
}

TEST_F(MessageBoxTest, WithoutIconOrMessageNothingTakesTheirSpace)
{
    wx::wxMessageBoxDialog plain(nullptr, wxID_ANY, wxS("Plain"));
    plain.SetMessage(wxS("Only text."), 300);
    plain.Layout();
    EXPECT_FALSE(plain.GetIconCtrl()->IsShown());
    // With no icon shown, the message starts at x 0.
    EXPECT_EQ(plain.GetMessageCtrl()->GetPosition().x, 0);

    wx::wxMessageBoxDialog buttonsOnly(nullptr, wxID_ANY, wxS("Buttons"));
    buttonsOnly.AddButton(wxS("OK"), wxID_OK);
    buttonsOnly.Layout();
    EXPECT_FALSE(buttonsOnly.GetMessageCtrl()->IsShown());
    wxWindow* ok = buttonsOnly.FindWindow(wxID_OK);
    // Only the 14-pixel gap above the row is left of the content.
    EXPECT_EQ(ok->GetPosition().y, 14);

    wx::wxMessageBoxDialog messageOnly(nullptr, wxID_ANY, wxS("Message"));
    messageOnly.SetMessage(wxS("No buttons."), 300);
    messageOnly.Layout();
    // No gap under a message without buttons.
    EXPECT_EQ(messageOnly.GetMessageCtrl()->GetParent()->GetClientSize().y,
              messageOnly.GetMessageCtrl()->GetSize().y);
}

} // namespace
