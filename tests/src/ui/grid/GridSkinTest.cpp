// The trade grids' styling: the set-up of a titled grid and of a header-only grid, and re-colouring that
// leaves one column's text colour alone.

#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "ui/grid/GridSkin.h"
#include "ui/skin/BaseSkinDialog.h"
#include "core/ColorManager.h"

namespace {

// Each test gets a new host window and a grid in it, and checks what the free skin functions leave
// in the grid's cells. The host is declared before the grid, so the grid is destroyed first, while
// its parent still exists.
class GridSkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the font check reads its expected height from GetSkinGdiObjects.
        InitSkinGdiObjects();
        ASSERT_TRUE(host.CreateHost(500, 300));
        ASSERT_TRUE(grid.Create(CRect(0, 0, 500, 300), &host, 11));
    }
    GridHost host;
    CtrlDll::CGridCtrl2 grid;
};

TEST_F(GridSkinTest, SetupGridMakesATitledReadOnlyList) {
    CColorManager* colors = CColorManager::GetInstance();
    // The 4 rows include the fixed one, so three are left for data.
    SetupGrid(&grid, 4, 3, 1);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_FALSE(grid.m_bEditable);
    EXPECT_EQ(grid.GetCell(0, 2)->GetFormat(), 0x8025u);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(grid.GetRowHeight(row), 30);
    // Right after set-up even row 2 has colours 97 and 101; the re-skin test expects 95 and 98 for
    // such a row.
    EXPECT_EQ(grid.GetCell(2, 1)->GetBackClr(), colors->GetColor(97));
    EXPECT_EQ(grid.GetCell(2, 1)->GetTextClr(), colors->GetColor(101));
    EXPECT_EQ(grid.GetCell(0, 1)->GetTextClr(), colors->GetColor(96));
    EXPECT_EQ(grid.m_crGridBkColour, colors->GetColor(94));
    EXPECT_EQ(grid.m_crGridLineColour, colors->GetColor(99));
    const LOGFONTW* font = grid.GetCell(3, 0)->GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lfHeight, GetSkinGdiObjects().cellLogFont.lfHeight);
    // Columns are sized to their contents plus 20.
    grid.SetItemText(1, 0, u"a much longer text than the others");
    const int before = grid.GetColumnWidth(0);
    grid.AutoSizeColumns(0, 20);
    EXPECT_GT(grid.GetColumnWidth(0), before);
    // Measures the bare content width, so the 20 can be checked exactly whatever the font: 180
    // would become 200.
    grid.AutoSizeColumn(0, 0, FALSE);
    const int sized = grid.GetColumnWidth(0);
    grid.AutoSizeColumns(0, 20);
    EXPECT_EQ(grid.GetColumnWidth(0), sized + 20);
}

TEST_F(GridSkinTest, SetupGridColumnsLeavesOnlyTheHeader) {
    const UINT ids[] = {1, 2, 3, 4};
    // Starts from a filled grid of two columns, so the old rows have to go and the column count
    // has to change.
    FillPriceGrid(grid, 5, 2);
    SetupGridColumns(&grid, 4, ids);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetColumnCount(), 4);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetCell(0, 3)->GetFormat(), 0x8025u);
    SetupGridColumns(nullptr, 4, ids); // harmless
}

TEST_F(GridSkinTest, ReskinKeepsTheTextColourOfTheGivenColumn) {
    CColorManager* colors = CColorManager::GetInstance();
    SetupGrid(&grid, 5, 4, 1);
    for (int row = 1; row < 5; ++row) {
        grid.SetItemFgColour(row, 2, RGB(200, 0, 0));
        grid.SetItemFgColour(row, 4, RGB(0, 200, 0)); // no column 4: refused
    }
    ApplyGridSkinExceptColumn(&grid, 2);
    // Row 0 is the title and is left out. Rows 1 and 3 take background 97, rows 2 and 4 take 95.
    for (int row = 1; row < 5; ++row) {
        EXPECT_EQ(grid.GetCell(row, 2)->GetTextClr(), RGB(200, 0, 0));
        EXPECT_EQ(grid.GetCell(row, 1)->GetTextClr(), colors->GetColor(98));
        EXPECT_EQ(grid.GetCell(row, 1)->GetBackClr(), colors->GetColor(row % 2 ? 97 : 95));
        EXPECT_EQ(grid.GetCell(row, 1)->GetSelBackClr(), colors->GetColor(100));
    }
    // Without an excepted column the red text is overwritten too, so the earlier exception was not
    // remembered.
    ApplyGridSkin(&grid, 0);
    EXPECT_EQ(grid.GetCell(1, 2)->GetTextClr(), colors->GetColor(98));
}

} // namespace
