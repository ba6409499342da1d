// In-place editing of the tree-list control's cells.

#include "TreeListFixture.h"

#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

using namespace treelisttest;

using Events = std::vector<std::string>;

namespace {

class TreeListEditTest : public TreeListTest
{
protected:
    void SetUp() override
    {
        TreeListTest::SetUp();
        tree->Destroy();
        // The control is rebuilt with id 500 to fill the frame, because these tests need seven
        // columns with one editor type each instead of the fixture's three.
        tree = new wx::wxTreeListCtrl(frame, 500, wxPoint(0, 0), frame->GetClientSize(), wxTR_HAS_BUTTONS);
        main = tree->GetMainWindow();
        struct Col { const char* name; int width; int type; bool editable; };
        // Widths are 120, 50, 50, 60, 60, 40 and 30. Column 5 is marked editable but has no editor
        // type, and column 6 has a text editor but is not editable.
        const Col cols[] = {{"Name", 120, wx::wxTL_EDIT_TEXT, true}, {"Long", 50, wx::wxTL_EDIT_LONG, true},
                            {"Digits", 50, wx::wxTL_EDIT_DIGITS, true}, {"Combo", 60, wx::wxTL_EDIT_COMBO, true},
                            {"Spin", 60, wx::wxTL_EDIT_SPIN, true},    {"None", 40, wx::wxTL_EDIT_NONE, true},
                            {"Fixed", 30, wx::wxTL_EDIT_TEXT, false}};
        for (const Col& c : cols)
            tree->AddColumn(wx::wxTreeListColumnInfo(c.name, c.width, wxALIGN_LEFT, -1, true, c.editable, c.type));
        // The log is replaced because its earlier bindings belonged to the destroyed control.
        log = EventLog();
        log.attach(tree);
        root = tree->AddRoot("root");
        a = add(root, "alpha");
        b = add(root, "beta");
        b1 = add(b, "beta1");
        // Every column from 1 to 6 of "alpha" holds "42", so the numeric and spin editors start
        // from a parsable value.
        for (int col = 1; col <= 6; ++col)
            tree->SetItemText(a, col, "42");
        main->Expand(root);
        layout();
        // Events raised while building the tree are dropped, so each test sees only its own
        // events.
        log.clear();
    }

    wxWindow* editor() const { return main->GetEditControl(); }

    void editorKey(int code)
    {
        wxWindow* w = editor();
        ASSERT_NE(w, nullptr);
        wxKeyEvent e(wxEVT_CHAR);
        e.SetEventObject(w);
        e.m_keyCode = code;
        // Only keys below WXK_START carry a Unicode character; special keys such as Escape and
        // Return get WXK_NONE.
        e.m_uniChar = code < WXK_START ? code : WXK_NONE;
        w->ProcessWindowEvent(e);
    }

    void editorKillFocus()
    {
        wxWindow* w = editor();
        ASSERT_NE(w, nullptr);
        wxFocusEvent e(wxEVT_KILL_FOCUS, w->GetId());
        e.SetEventObject(w);
        w->ProcessWindowEvent(e);
    }

    void setEditorValue(const wxString& v)
    {
        wxWindow* w = editor();
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(w)) {
            long n = 0;
            // A value that does not parse leaves n at 0, so the spin control is then set to 0.
            v.ToLong(&n);
            spin->SetValue(static_cast<int>(n));
        } else if (auto* entry = dynamic_cast<wxTextEntry*>(w)) {
            // ChangeValue is used so that the text changes without a text event of its own.
            entry->ChangeValue(v);
        }
    }
};

} // namespace

TEST_F(TreeListEditTest, EachEditorOpensOnItsColumnCommitsAndCancels)
{
    struct Case { int column; const char* kind; const char* value; };
    const Case cases[] = {{0, "text", "omega"}, {1, "text", "17"}, {2, "text", "99"}, {3, "combo", "choice"},
                          {4, "spin", "57"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.column);
        const wxString before = tree->GetItemText(a, k.column);
        log.clear();
        tree->EditLabel(a, k.column);
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(log.count("BEGIN_EDIT"), 1);
        EXPECT_EQ(log.lastItem, a);
        // The begin event's int carries the column being edited.
        EXPECT_EQ(log.lastInt, k.column);
        const std::string kind = k.kind;
        if (kind == "text")
            EXPECT_NE(dynamic_cast<wx::wxEditTextCtrl*>(editor()), nullptr);
        else if (kind == "combo")
            EXPECT_NE(dynamic_cast<wx::wxEditComboCtrl*>(editor()), nullptr);
        else
            EXPECT_NE(dynamic_cast<wx::wxEditSpinCtrl*>(editor()), nullptr);
        // The editor sits on the cell: the tree column's text, or the column's left edge.
        const wx::wxTreeListItem* ia = itemOf(a);
        // In column 0 the editor is expected 2 pixels left of the label text. In the other columns
        // it is expected at the column's left edge, and in every column 1 pixel below the row's
        // top.
        const int x = k.column == 0 ? ia->GetTextX() - 2 : tree->GetHeaderWindow()->GetColumnStart(k.column);
        EXPECT_EQ(editor()->GetPosition(), wxPoint(x, ia->GetY() + 1));
        if (kind == "spin") {
            // The spin editor must start from the cell's text "42" parsed as a number.
            EXPECT_EQ(static_cast<wxSpinCtrl*>(editor())->GetValue(), 42);
        }

        // Escape: nothing stored, no end event.
        setEditorValue(k.value);
        editorKey(WXK_ESCAPE);
        // The editor pointer is expected to be cleared at once on Escape; the window itself is
        // only removed during idle handling.
        EXPECT_EQ(main->GetEditControl(), nullptr);
        settle();
        EXPECT_EQ(tree->GetItemText(a, k.column), before);
        EXPECT_EQ(log.count("END_EDIT"), 0);

        // Return: the end event carries the text, then the cell holds it.
        tree->EditLabel(a, k.column);
        setEditorValue(k.value);
        editorKey(WXK_RETURN);
        EXPECT_EQ(log.count("END_EDIT"), 1);
        EXPECT_EQ(log.lastLabel, k.value);
        // Return must send the end event with the new text and then store that text in the cell.
        EXPECT_EQ(tree->GetItemText(a, k.column), k.value);
        settle();

        // Focus loss accepts as well.
        tree->EditLabel(a, k.column);
        setEditorValue("1");
        // Losing focus is expected to accept the value like Return does, so the cell becomes "1".
        editorKillFocus();
        EXPECT_EQ(tree->GetItemText(a, k.column), "1");
        settle();
        EXPECT_EQ(main->GetEditControl(), nullptr);
    }
    // Finished editors are gone after idle time.
    int editors = 0;
    for (wxWindow* child : main->GetChildren())
        editors += dynamic_cast<wxTextEntry*>(child) != nullptr || dynamic_cast<wxSpinCtrl*>(child) != nullptr;
    EXPECT_EQ(editors, 0);
}

TEST_F(TreeListEditTest, ColumnsWithoutAnEditorOpenNothing)
{
    // Column 5 has no editor type, 7 is one past the last column, and -1 is no column. None of
    // them may open an editor.
    for (int column : {5, 7, -1}) {
        SCOPED_TRACE(column);
        tree->EditLabel(a, column);
        EXPECT_EQ(editor(), nullptr);
    }
    // Even though no editor opened, the control is expected to remember "alpha" as the edit item.
    EXPECT_EQ(main->GetEditItem(), a);
}

TEST_F(TreeListEditTest, ReturnWithAnUnchangedTextSendsNoEndEvent)
{
    tree->EditLabel(a, 0);
    editorKey(WXK_RETURN);
    // With the text unchanged, the log must hold only the begin event, in the log's "NAME:item
    // text" form.
    EXPECT_EQ(log.events, (Events{"BEGIN_EDIT:alpha"}));
    EXPECT_EQ(tree->GetItemText(a), "alpha");
    settle();
}

TEST_F(TreeListEditTest, VetoesStopTheEditorOrKeepTheText)
{
    // Vetoing the begin event must stop the editor from opening.
    log.veto = {wxEVT_COMMAND_TREE_BEGIN_LABEL_EDIT};
    tree->EditLabel(a, 0);
    EXPECT_EQ(editor(), nullptr);
    log.veto = {wxEVT_COMMAND_TREE_END_LABEL_EDIT};
    tree->EditLabel(a, 0);
    setEditorValue("rejected");
    editorKey(WXK_RETURN);
    EXPECT_EQ(log.count("END_EDIT"), 1);
    // The end event is still sent once, but a veto there keeps the old text in the cell.
    EXPECT_EQ(tree->GetItemText(a), "alpha");
    settle();
}

TEST_F(TreeListEditTest, DigitsEditorRefusesLetters)
{
    tree->EditLabel(a, 2);
    ASSERT_NE(editor(), nullptr);
    // The digits editor must pass on only '7' and '3'. The letter and the minus sign are
    // swallowed, as the skip check below shows for each character.
    for (int ch : {'x', '7', '-', '3'}) {
        SCOPED_TRACE(static_cast<char>(ch));
        wxKeyEvent e(wxEVT_CHAR);
        e.SetEventObject(editor());
        e.m_keyCode = ch;
        e.m_uniChar = ch;
        editor()->ProcessWindowEvent(e);
        // A character passed on reaches the entry; a refused one is swallowed.
        EXPECT_EQ(e.GetSkipped(), ch >= '0' && ch <= '9');
    }
    editorKey(WXK_ESCAPE);
    settle();
}

TEST_F(TreeListEditTest, TypingPastTheRightEdgeWidensTheEditorUpToTheWindowEdge)
{
    tree->EditLabel(a, 1);
    ASSERT_NE(editor(), nullptr);
    const int before = editor()->GetSize().GetWidth();
    // Twelve digits are more than the 50-pixel column shows, and the key-up event prompts the
    // editor to resize.
    setEditorValue(wxString('8', 12));
    wxKeyEvent up(wxEVT_KEY_UP);
    up.SetEventObject(editor());
    editor()->ProcessWindowEvent(up);
    const int after = editor()->GetSize().GetWidth();
    EXPECT_GE(after, before);
    EXPECT_LE(editor()->GetPosition().x + after,
              std::max(main->GetClientSize().GetWidth(), editor()->GetPosition().x + before));
    // 400 digits check that the growth stays capped however long the text gets.
    setEditorValue(wxString('8', 400));
    editor()->ProcessWindowEvent(up);
    EXPECT_LE(editor()->GetPosition().x + editor()->GetSize().GetWidth(),
              std::max(main->GetClientSize().GetWidth(), editor()->GetPosition().x + before));
    editorKey(WXK_ESCAPE);
    settle();
}

TEST_F(TreeListEditTest, SlowSecondClickOnTheCurrentItemStartsTheRenameTimer)
{
    click(columnPoint(a, 1));
    // The first click only makes "alpha" current; a second click on the current item is what
    // starts the timer.
    EXPECT_FALSE(main->RenameTimer().IsRunning());
    click(columnPoint(a, 1));
    EXPECT_TRUE(main->RenameTimer().IsRunning());
    // A double click in between stops it.
    mouse(wxEVT_LEFT_DCLICK, columnPoint(a, 1));
    EXPECT_FALSE(main->RenameTimer().IsRunning());
    click(columnPoint(a, 1));
    click(columnPoint(a, 1));
    ASSERT_TRUE(main->RenameTimer().IsRunning());
    main->RenameTimer().Stop();
    // The timer is stopped and its Notify is called directly, so the edit starts without waiting
    // for the delay. It must open in the clicked column 1.
    main->RenameTimer().Notify();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(main->GetEditColumn(), 1);
    editorKey(WXK_ESCAPE);
    settle();
    // Not in a column that is not editable.
    click(columnPoint(a, 6));
    click(columnPoint(a, 6));
    // Column 6 is not editable, so a second click there must not start the timer.
    EXPECT_FALSE(main->RenameTimer().IsRunning());
}

TEST_F(TreeListEditTest, ClickingAnotherCellWhileEditingPutsTheTextIntoTheEditedCell)
{
    tree->EditLabel(a, 0);
    setEditorValue("edited");
    // The press on another row's cell moves the current column before the editor hears
    // of its focus loss.
    mouse(wxEVT_LEFT_DOWN, columnPoint(b, 3));
    // The press may already have closed the editor, so focus loss is only sent to one that still
    // exists.
    if (editor())
        editorKillFocus();
    mouse(wxEVT_LEFT_UP, columnPoint(b, 3));
    EXPECT_EQ(tree->GetItemText(a, 0), "edited");
    // The edited text must go to the cell being edited, not to the cell that was clicked, which
    // stays empty.
    EXPECT_EQ(tree->GetItemText(b, 3), "");
    settle();
}

TEST_F(TreeListEditTest, DeletingTheEditedItemClosesTheEditorWithoutAnEndEvent)
{
    tree->EditLabel(a, 0);
    setEditorValue("gone");
    tree->Delete(a);
    EXPECT_EQ(editor(), nullptr);
    settle();
    // Deleting the item under edit must close the editor without sending an end event, and it must
    // clear the edit item.
    EXPECT_EQ(log.count("END_EDIT"), 0);
    EXPECT_FALSE(main->GetEditItem().IsOk());
}

TEST_F(TreeListEditTest, ParentRowsAreNotEditedUnderTheParentRowStyle)
{
    tree->SetWindowStyleFlag(tree->GetWindowStyleFlag() | wx::wxTL_PARENT_ROWS);
    // "beta" has a child, so under this style it counts as a parent row and gets no editor and no
    // begin event. The leaf "alpha" still does.
    tree->EditLabel(b, 0);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(log.count("BEGIN_EDIT"), 0);
    tree->EditLabel(a, 0);
    EXPECT_NE(editor(), nullptr);
    editorKey(WXK_ESCAPE);
    settle();
}

TEST(TreeListValidator, ReadsExactlyOneDecimalNumber)
{
    struct Case { const char* text; bool ok; int value; };
    // Surrounding spaces and a leading sign are accepted. Trailing letters, an empty or blank
    // string, inner spaces and 99999999999 (beyond int) are refused. 2147483647 is the largest int
    // and parses exactly.
    const Case cases[] = {{"12", true, 12},   {"  -7 ", true, -7},     {"+3", true, 3},  {"12abc", false, 0},
                          {"", false, 0},      {"   ", false, 0},      {"1 2", false, 0}, {"99999999999", false, 0},
                          {"2147483647", true, 2147483647}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        int v = 0;
        // The parsed value is only checked when the parse succeeds.
        EXPECT_EQ(wx::wxEditLongValidator::ParseNumber(k.text, v), k.ok);
        if (k.ok) {
            EXPECT_EQ(v, k.value);
        }
    }
}

TEST_F(TreeListEditTest, LongValidatorTransfersThroughItsTarget)
{
    int target = 5;
    wxTextCtrl* text = new wxTextCtrl(frame, wxID_ANY);
    text->SetValidator(wx::wxEditLongValidator(&target));
    ASSERT_TRUE(text->GetValidator()->TransferToWindow());
    // TransferToWindow writes the target's 5 into the text.
    EXPECT_EQ(text->GetValue(), "5");
    text->ChangeValue(" 81");
    EXPECT_TRUE(text->GetValidator()->Validate(frame));
    EXPECT_TRUE(text->GetValidator()->TransferFromWindow());
    // " 81" passes validation, and TransferFromWindow stores 81 in the target.
    EXPECT_EQ(target, 81);
    text->ChangeValue("x");
    EXPECT_FALSE(text->GetValidator()->Validate(frame));
    EXPECT_FALSE(text->GetValidator()->TransferFromWindow());
    // A refused text must leave the target at its last good value of 81.
    EXPECT_EQ(target, 81);
    text->Destroy();
}

TEST_F(TreeListTest, EditorOfARightAlignedColumnAlignsRightAndCarriesTheIntegerValidator)
{
    populate();
    tree->EditLabel(a, 1);
    wxWindow* editor = main->GetEditControl();
    ASSERT_NE(editor, nullptr);
    // Column 1 of the fixture is right aligned and uses the long editor. Its editor must therefore
    // align right, carry the integer validator and be exactly the column's 80 pixels wide.
    EXPECT_TRUE(editor->GetWindowStyleFlag() & wxTE_RIGHT);
    EXPECT_NE(dynamic_cast<wx::wxEditLongValidator*>(editor->GetValidator()), nullptr);
    EXPECT_EQ(editor->GetSize().GetWidth(), tree->GetColumnWidth(1));
    wxKeyEvent esc(wxEVT_CHAR);
    esc.SetEventObject(editor);
    esc.m_keyCode = WXK_ESCAPE;
    editor->ProcessWindowEvent(esc);
    settle();
}
