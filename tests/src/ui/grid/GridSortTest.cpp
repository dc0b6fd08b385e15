// Sorting the grid's rows: the comparison by column data type, the direction, the caller's comparison,
// unsortable columns and sorting by column key that leaves the rows to the parent.

#include <gtest/gtest.h>

#include "GridTestSupport.h"

namespace {

// Each test sorts a small two-column list under one fixed header row. Column 0 holds the given
// texts and column 1 a companion text made from them, so a row torn apart by a sort shows. The
// header cells' item data serves as the column key in the tests that sort by key.
class GridSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateHost(420, 300));
        ASSERT_TRUE(grid.Create(CRect(10, 10, 410, 290), &host, 42));
        grid.SetColumnCount(2);
        grid.SetFixedRowCount(1);
        PumpFor(10);
        // Messages from the set-up are pumped and dropped here, so a test counts just those it
        // causes itself.
        host.events.clear();
    }
    // Text i goes to row i + 1, below the header. Just the row count and the texts are set; a
    // column's data type stays from one call to the next.
    void Fill(const std::vector<CString>& texts) {
        grid.SetRowCount(1 + static_cast<int>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i) {
            grid.SetItemText(static_cast<int>(i) + 1, 0, texts[i]);
            grid.SetItemText(static_cast<int>(i) + 1, 1, u"row" + texts[i]);
        }
    }
    // Reads the column from top to bottom as the rows now stand, without the header.
    std::vector<CString> Column(int col) {
        std::vector<CString> out;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            out.push_back(grid.GetItemText(row, col));
        return out;
    }
    GridHost host;
    CGridCtrl grid;
};

struct SortCase {
    DWORD type;
    BOOL ascending;
    std::vector<CString> input;
    std::vector<CString> expected;
};

TEST_F(GridSortTest, SortsByTheColumnDataTypeAndCarriesWholeRows) {
    // As text "100" comes before "9", since '1' is less than '9'; as integers 9 < 10 < 100. Among
    // the integers "abc" lands between -3 and "2x", where a value of 0 would stand.
    const std::vector<SortCase> cases = {
        {GV_COL_TEXT, TRUE, {u"10", u"9", u"100"}, {u"10", u"100", u"9"}},
        {GV_COL_INTEGER, TRUE, {u"10", u"9", u"100"}, {u"9", u"10", u"100"}},
        {GV_COL_INTEGER, FALSE, {u"10", u"9", u"100"}, {u"100", u"10", u"9"}},
        // Case-sensitive, code unit by code unit: upper case before lower case, CJK after ASCII.
        {GV_COL_TEXT, TRUE, {u"b", u"\u9ec4\u91d1", u"B", u"a"}, {u"B", u"a", u"b", u"\u9ec4\u91d1"}},
        {GV_COL_INTEGER, TRUE, {u"abc", u"-3", u"2x"}, {u"-3", u"abc", u"2x"}},
        {GV_COL_DECIMAL, TRUE, {u"2.5", u"-1.25", u"2.4999", u"0"}, {u"-1.25", u"0", u"2.4999", u"2.5"}},
        {GV_COL_DECIMAL, FALSE, {u"1.5", u"12.75", u"3"}, {u"12.75", u"3", u"1.5"}},
    };
    for (const SortCase& c : cases) {
        Fill(c.input);
        ASSERT_TRUE(grid.SetColumnDataType(0, c.type));
        EXPECT_TRUE(grid.SortItems(0, c.ascending));
        EXPECT_EQ(Column(0), c.expected) << "type " << c.type << " ascending " << c.ascending;
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            EXPECT_EQ(grid.GetItemText(row, 1), u"row" + grid.GetItemText(row, 0));
            // A cell stores its own row number, which has to be renewed when the sort moves it.
            EXPECT_EQ(grid.GetCell(row, 0)->GetRow(), row);
        }
        EXPECT_EQ(grid.GetSortColumn(), 0);
        EXPECT_EQ(grid.GetSortAscending(), c.ascending);
    }
}

TEST_F(GridSortTest, DecimalsWithinATenThousandthCompareEqual) {
    // The two differ by 0.00001, so an exact comparison would put 1.00001 first.
    Fill({u"1.00002", u"1.00001"});
    grid.SetColumnDataType(0, GV_COL_DECIMAL);
    EXPECT_TRUE(grid.SortItems(0, TRUE));
    // Equal rows are not exchanged.
    EXPECT_EQ(Column(0), (std::vector<CString>{u"1.00002", u"1.00001"}));
}

TEST_F(GridSortTest, ItemDataComparesUnsigned) {
    Fill({u"a", u"b", u"c"});
    grid.SetItemData(1, 0, 5);
    // As a signed 32-bit number this would be -1 and come last in descending order. Unsigned it is
    // 4294967295, ahead of 7 and 5, which gives b, c, a.
    grid.SetItemData(2, 0, static_cast<LPARAM>(0xFFFFFFFFu));
    grid.SetItemData(3, 0, 7);
    grid.SetColumnDataType(0, GV_COL_ITEMDATA);
    EXPECT_TRUE(grid.SortItems(0, FALSE));
    EXPECT_EQ(Column(0), (std::vector<CString>{u"b", u"c", u"a"}));
}

TEST_F(GridSortTest, RowHeightsAndTheCallersComparisonTravelWithTheRows) {
    Fill({u"3", u"1", u"2"});
    grid.SetRowHeight(1, 40);
    // By the length of the second column's text, longest first.
    auto byLength = [](const CGridCellBase* a, const CGridCellBase* b, LPARAM) {
        return a->GetText().GetLength() - b->GetText().GetLength();
    };
    grid.SetItemText(1, 1, u"x");
    grid.SetItemText(2, 1, u"xxx");
    grid.SetItemText(3, 1, u"xx");
    EXPECT_TRUE(grid.SortItems(byLength, 1, FALSE, 0, FALSE));
    EXPECT_EQ(Column(0), (std::vector<CString>{u"1", u"2", u"3"}));
    // The height was set on row 1, which held "3". Its companion "x" is the shortest, so the row
    // ends as row 3 and brings the 40 along.
    EXPECT_EQ(grid.GetRowHeight(3), 40);
    EXPECT_EQ(grid.GetSortColumn(), 1);
}

TEST_F(GridSortTest, ASortClearsSelectionAndFocus) {
    Fill({u"2", u"1"});
    grid.SetFocusCell(1, 0);
    grid.SetSelectedRange(1, 0, 1, 1);
    // Without a selection to begin with, the zero expected after the sort would prove nothing.
    ASSERT_GT(grid.GetSelectedCount(), 0);
    grid.SetColumnDataType(0, GV_COL_INTEGER);
    EXPECT_TRUE(grid.SortItems(0, TRUE));
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_FALSE(grid.IsValid(grid.GetFocusCell()));
}

TEST_F(GridSortTest, UnsortableColumnsLeaveTheRows) {
    Fill({u"2", u"1"});
    // No comparison exists for type 7, so the sort returns FALSE and the rows keep their order.
    grid.SetColumnDataType(0, 7);
    EXPECT_FALSE(grid.SortItems(0, TRUE));
    EXPECT_EQ(Column(0), (std::vector<CString>{u"2", u"1"}));
    grid.SetColumnDataType(0, GV_COL_INTEGER);
    // With the integer type restored the rows could be sorted to 1, 2; the extra value on the
    // header cell alone now prevents it.
    dynamic_cast<CGridCell*>(grid.GetCell(0, 0))->SetExtra(1);
    EXPECT_FALSE(grid.SortItems(0, TRUE));
    EXPECT_EQ(Column(0), (std::vector<CString>{u"2", u"1"}));
    // The grid has two columns, so column 5 does not exist, and its type reads as 0.
    EXPECT_EQ(grid.GetColumnDataType(5), 0u);
}

TEST_F(GridSortTest, SortingByKeyOutsideTheLocalSetOnlyMarks) {
    Fill({u"2", u"1", u"3"});
    grid.SetColumnDataType(0, GV_COL_INTEGER);
    grid.SetItemData(0, 0, 40);
    grid.SetItemData(0, 1, 41);
    grid.m_bSortById = TRUE;
    grid.m_setLocalSortIds = {41};
    // Key 40 is not in the local set, so the call succeeds and records the mark and direction, but
    // the rows stay as they are. A real descending sort would give 3, 2, 1.
    EXPECT_TRUE(grid.SortItems(0, FALSE));
    EXPECT_EQ(Column(0), (std::vector<CString>{u"2", u"1", u"3"}));
    EXPECT_EQ(grid.m_nSortMark, 40);
    EXPECT_FALSE(grid.GetSortAscending());
    // A local key is sorted here.
    grid.SetColumnDataType(1, GV_COL_TEXT);
    EXPECT_TRUE(grid.SortItems(1, TRUE));
    EXPECT_EQ(Column(0), (std::vector<CString>{u"1", u"2", u"3"}));
    EXPECT_EQ(grid.m_nSortMark, 41);
    // An unsortable key in row-scroll mode is refused.
    grid.m_bRowScrollMode = TRUE;
    grid.m_setUnsortableIds = {40};
    EXPECT_FALSE(grid.SortItems(0, TRUE));
    // The refused call leaves the sort column of the last successful sort.
    EXPECT_EQ(grid.GetSortColumn(), 1);
}

TEST_F(GridSortTest, SortColumnByKey) {
    Fill({u"1"});
    grid.SetItemData(0, 0, 7);
    grid.SetItemData(0, 1, 9);
    grid.SetSortColumnByKey(9);
    EXPECT_EQ(grid.GetSortColumn(), 1);
    EXPECT_EQ(grid.m_nSortMark, 9);
    // No header cell has key 12, so there is no sort column, yet the key is still kept as the
    // mark.
    grid.SetSortColumnByKey(12);
    EXPECT_EQ(grid.GetSortColumn(), -1);
    EXPECT_EQ(grid.m_nSortMark, 12);
    grid.m_bRowScrollMode = TRUE;
    grid.m_setUnsortableIds = {7};
    // Key 7 does belong to column 0, but it is refused before anything changes: the column stays
    // -1 and the mark 12.
    grid.SetSortColumnByKey(7);
    EXPECT_EQ(grid.GetSortColumn(), -1);
    EXPECT_EQ(grid.m_nSortMark, 12);
}

TEST_F(GridSortTest, AReportingSortSendsTheVisibleRows) {
    Fill({u"2", u"1"});
    grid.SetItemData(0, 0, 3);
    grid.SetColumnDataType(0, GV_COL_INTEGER);
    grid.m_bRowScrollMode = TRUE;
    // The first row reported comes from this value and not from the grid's own row numbers.
    grid.m_nFirstListRow = 5;
    EXPECT_TRUE(grid.SortItems(0, FALSE, 0, TRUE));
    ASSERT_EQ(host.Count(WM_GRID_VISIBLEROWS), 1);
    const auto* info = reinterpret_cast<const GRID_VISIBLE_ROWS*>(host.Last(WM_GRID_VISIBLEROWS)->wParam);
    EXPECT_EQ(info->nFirst, 5);
    // Two data rows; the header is not counted.
    EXPECT_EQ(info->nCount, 2);
    EXPECT_EQ(info->nSortKey, 3);
    // A descending sort is reported as 2.
    EXPECT_EQ(info->nDirection, 2);
}

} // namespace
