// The grid's clipboard: copied text blocks, pasting into shown rows and columns, cut and delete limited to
// the edit column, select all, the keys and the edit commands.

#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "platform/Desktop.h"

namespace {

// Drives a grid with a header row and six rows of three price cells through copy, cut, paste,
// delete and select all, and checks the cells, the clipboard and the notifications the parent
// gets. Each test sets the focus cell and the selected range, then acts by key, by edit command or
// by direct call. Copying reads the selection, while pasting starts at the focus cell and runs
// right and down over the shown cells. The clipboard is shared by the steps of a test, so what one
// step leaves there is what the next one pastes.
class GridClipboardTest : public GridUserTest<> {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateHost(420, 300));
        ASSERT_TRUE(grid.Create(CRect(10, 10, 410, 290), &host, 42));
        FillPriceGrid(grid, 6, 3);
        grid.SetFocus();
        PumpFor(10);
        // Creating, filling and focusing the grid may already have notified the parent, so the log
        // is emptied to let the tests count from zero.
        host.events.clear();
    }
    // The first corner also becomes the focus cell, and the focus decides where a paste begins and
    // whether cut and paste are allowed.
    void Select(int row1, int col1, int row2, int col2) {
        grid.SetFocusCell(row1, col1);
        grid.SetSelectedRange(row1, col1, row2, col2);
    }
};

TEST_F(GridClipboardTest, CopyGivesTabsAndLinesWithEmptyFieldsForUnselectedCells) {
    grid.SetItemText(1, 0, u"a");
    grid.SetItemText(1, 1, u"b");
    grid.SetItemText(2, 0, u"c");
    grid.SetItemText(2, 1, u"d");
    Select(1, 0, 2, 1);
    // Clearing the bit on the cell itself leaves a hole in the range: row 1 gives "a", a tab and
    // an empty field.
    grid.GetCell(1, 1)->SetState(grid.GetCell(1, 1)->GetState() & ~GVIS_SELECTED); // bounding range stays
    std::unique_ptr<CGridClipData> data = grid.CopyTextFromGrid();
    ASSERT_TRUE(data);
    // The block is seven bytes of text, with no line break after the last row, and one closing
    // zero byte.
    EXPECT_EQ(data->GetBlock(), std::string("a\t\r\nc\td", 7) + std::string(1, '\0'));
    grid.OnEditCopy();
    EXPECT_EQ(GetClipboardText(), u"a\t\r\nc\td");
}

TEST_F(GridClipboardTest, CopyKeepsEveryByteOfTwoByteCharactersAndSkipsHiddenRows) {
    grid.SetItemText(1, 0, u"\u9ec4\u91d1"); // two characters, four bytes in code page 936
    grid.SetItemText(3, 0, u"x");
    grid.SetRowHeight(2, 0);
    Select(1, 0, 3, 0);
    std::unique_ptr<CGridClipData> data = grid.CopyTextFromGrid();
    ASSERT_TRUE(data);
    // Four bytes for the two characters, two for the line break, one for "x" and one for the
    // closing zero; the hidden row 2 adds not even an empty line.
    EXPECT_EQ(data->GetBlock().size(), 4u + 2u + 1u + 1u);
    EXPECT_EQ(data->GetText(), u"\u9ec4\u91d1\r\nx");
}

TEST_F(GridClipboardTest, NothingSelectedCopiesNothing) {
    grid.ResetSelectedRange();
    EXPECT_FALSE(grid.CopyTextFromGrid());
    SetClipboardText(u"kept");
    Key('C', MK_CONTROL);
    EXPECT_EQ(GetClipboardText(), u"kept");
}

TEST_F(GridClipboardTest, PasteSplitsAtTabsAndCommasIntoShownCells) {
    ASSERT_TRUE(grid.SetEditColumn(0));
    for (int row = 1; row <= 3; ++row)
        grid.GetCell(row, 1)->SetNumericEdit(1, nullptr, 0, nullptr); // column 2 stays read-only
    struct Case {
        const char16_t* clip;
        std::vector<std::vector<CString>> expected; // rows 1..3, columns 0..2
    };
    // Fields are trimmed, and those past the editable columns are dropped, so "3,4,5" vanishes. A
    // line break at the very end adds no row, but an empty line before it counts as one empty
    // field: in the last case it clears column 0 of row 3 and leaves column 1 alone.
    const std::vector<Case> cases = {
        {u"1,5", {{u"1", u"5", u"-"}, {u"-", u"-", u"-"}, {u"-", u"-", u"-"}}},
        {u" 7 \t8\r\n9\r\n", {{u"7", u"8", u"-"}, {u"9", u"-", u"-"}, {u"-", u"-", u"-"}}},
        {u"1,2,3,4,5\n6,\n\n", {{u"1", u"2", u"-"}, {u"6", u"", u"-"}, {u"", u"-", u"-"}}},
    };
    for (const Case& c : cases) {
        for (int row = 1; row <= 3; ++row)
            for (int col = 0; col < 3; ++col)
                grid.SetItemText(row, col, u"-");
        grid.ResetSelectedRange();
        grid.SetFocusCell(1, 0);
        SetClipboardText(c.clip);
        grid.OnEditPaste();
        for (int row = 1; row <= 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(grid.GetItemText(row, col),
                          c.expected[static_cast<size_t>(row - 1)][static_cast<size_t>(col)])
                    << "row " << row << " col " << col;
    }
    EXPECT_TRUE(grid.IsCellSelected(1, 0));
    EXPECT_TRUE(grid.GetItemState(1, 0) & GVIS_MODIFIED);
}

TEST_F(GridClipboardTest, SelectionMapFollowsTheCellsAfterAPaste) {
    ASSERT_TRUE(grid.SetEditColumn(0));
    struct Case {
        BOOL bSelectPasted;
        int expectedCount; // the two pasted cells, or none
    };
    // Either way the paste drops the old selection of three cells, so row 3 ends up unselected
    // even though nothing was pasted there.
    for (const Case& c : {Case{TRUE, 2}, Case{FALSE, 0}}) {
        Select(1, 0, 3, 0); // the pasted cells start selected
        ASSERT_EQ(grid.GetSelectedCount(), 3);
        ASSERT_TRUE(grid.PasteTextToGrid(CCellID(1, 0), CGridClipData(std::string("a\r\nb", 4) + '\0'),
                                         c.bSelectPasted));
        EXPECT_EQ(grid.GetSelectedCount(), c.expectedCount) << "select pasted " << c.bSelectPasted;
        // The flags are counted cell by cell as well, because the grid's own count could be right
        // while a cell still carries a stale selected bit.
        int selectedBits = 0;
        for (int row = 0; row < grid.GetRowCount(); ++row)
            for (int col = 0; col < grid.GetColumnCount(); ++col)
                selectedBits += (grid.GetItemState(row, col) & GVIS_SELECTED) ? 1 : 0;
        EXPECT_EQ(selectedBits, c.expectedCount) << "select pasted " << c.bSelectPasted;
        EXPECT_EQ(grid.IsCellSelected(1, 0), c.bSelectPasted);
        EXPECT_FALSE(grid.IsCellSelected(3, 0));
    }
}

TEST_F(GridClipboardTest, PasteSkipsAHiddenRow) {
    ASSERT_TRUE(grid.SetEditColumn(0));
    // Height 0 hides row 2, so the second pasted line lands in row 3 instead of being lost in row
    // 2.
    grid.SetRowHeight(2, 0);
    grid.SetFocusCell(1, 0);
    SetClipboardText(u"x\r\ny\r\n");
    Key('V', MK_CONTROL);
    EXPECT_EQ(grid.GetItemText(1, 0), u"x");
    EXPECT_EQ(grid.GetItemText(2, 0), PriceText(2, 0));
    EXPECT_EQ(grid.GetItemText(3, 0), u"y");
    EXPECT_EQ(grid.GetItemText(4, 0), PriceText(4, 0));
}

TEST_F(GridClipboardTest, TheParentCanRefuseAPastedPiece) {
    ASSERT_TRUE(grid.SetEditColumn(0));
    grid.SetFocusCell(1, 0);
    // The parent refuses at the begin notification, so the cell keeps its text and no end
    // notification follows.
    host.notifyResult = -1;
    SetClipboardText(u"z");
    grid.OnEditPaste();
    EXPECT_EQ(grid.GetItemText(1, 0), PriceText(1, 0));
    EXPECT_EQ(host.Count(WM_NOTIFY, GVN_BEGINLABELEDIT), 1);
    EXPECT_EQ(host.Count(WM_NOTIFY, GVN_ENDLABELEDIT), 0);
}

TEST_F(GridClipboardTest, CutAndPasteActOnlyInTheEditColumn) {
    ASSERT_TRUE(grid.SetEditColumn(1));
    // The focus is in column 0 while column 1 is the edit column, so none of the four keys may
    // change the cell or the clipboard.
    Select(1, 0, 1, 0);
    SetClipboardText(u"q");
    Key('X', MK_CONTROL);
    Key('V', MK_CONTROL);
    Key(VK_INSERT, MK_SHIFT);
    Key(VK_DELETE);
    EXPECT_EQ(grid.GetItemText(1, 0), PriceText(1, 0));
    EXPECT_EQ(GetClipboardText(), u"q");
    // In the edit column: Ctrl+X copies and empties, Delete empties, Shift+Insert pastes.
    Select(1, 1, 2, 1);
    // Taken before the cut empties the cell, since the later checks compare against it.
    const CString first = grid.GetItemText(1, 1);
    Key('X', MK_CONTROL);
    EXPECT_EQ(GetClipboardText(), first + u"\r\n" + PriceText(2, 1));
    EXPECT_EQ(grid.GetItemText(1, 1), u"");
    EXPECT_EQ(grid.GetItemText(2, 1), u"");
    Select(3, 1, 3, 1);
    Key(VK_DELETE);
    EXPECT_EQ(grid.GetItemText(3, 1), u"");
    Key(VK_INSERT, MK_SHIFT);
    // Delete left the clipboard alone, so the first line of the earlier cut is what arrives here.
    EXPECT_EQ(grid.GetItemText(3, 1), first);
    // A grid that is not editable takes nothing.
    grid.m_bEditable = FALSE;
    SetClipboardText(u"no");
    grid.OnEditPaste();
    EXPECT_EQ(grid.GetItemText(3, 1), first);
}

TEST_F(GridClipboardTest, SelectAllAndTheEditCommands) {
    grid.SetFocusCell(1, 0);
    Key('A', MK_CONTROL);
    EXPECT_EQ(grid.GetSelectedCount(), 6 * 3);
    // The whole selection is announced once, not once per cell; the header row is not part of the
    // 18 cells.
    EXPECT_EQ(host.Count(WM_NOTIFY, GVN_SELCHANGING), 1);
    EXPECT_EQ(host.Count(WM_NOTIFY, GVN_SELCHANGED), 1);
    grid.ResetSelectedRange();
    grid.SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    EXPECT_EQ(grid.GetSelectedCount(), 6 * 3);
    grid.SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    // The text of the last cell shows that the copy reached the far corner of the selection.
    EXPECT_TRUE(GetClipboardText().Find(PriceText(6, 2)) >= 0);

    CCmdUI ui;
    ui.m_nID = ID_EDIT_CUT;
    // The grid answers the update request even when it disables the command, so the result is true
    // and only the enabled state tells them apart.
    EXPECT_TRUE(grid.OnCmdMsg(ID_EDIT_CUT, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    EXPECT_EQ(ui.m_nEnabledState, 0); // focus outside the edit column
    grid.m_bEnableSelection = FALSE;
    ui.m_nID = ID_EDIT_SELECT_ALL;
    EXPECT_TRUE(grid.OnCmdMsg(ID_EDIT_SELECT_ALL, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    EXPECT_EQ(ui.m_nEnabledState, 0);
}

} // namespace
