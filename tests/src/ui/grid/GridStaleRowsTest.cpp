// Rows a live list leaves stale: the grid has its row updater bring a row up to date the first time anything asks for
// one of the row's marked cells (text, colours, a search, a copy, a sort), and a paint the rows in view before it
// draws. Marks move with their rows; a cell read in a column not marked, measured for its column's width or deleted
// is not brought up to date.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "support/Picture.h"
#include "ui/grid/GridCtrl2.h"

namespace {

class GridStaleRowsTest : public ::testing::Test {
protected:
    static constexpr int kRows = 40;
    static constexpr int kId = 0;    // the list's key of a row, never marked
    static constexpr int kValue = 1; // the column a refresh leaves stale
    static constexpr std::uint64_t kValueColumn = std::uint64_t{1} << kValue;
    static constexpr COLORREF kCurrentBack = RGB(20, 160, 230); // the background the updater gives a cell it writes
    static constexpr int kOutOfView = 30;

    void SetUp() override {
        ASSERT_TRUE(host.CreateHost(420, 200));
        ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 180), &host, 42));
        FillPriceGrid(grid, kRows, 3);
        for (int row = 1; row <= kRows; ++row) {
            grid.SetItemText(row, kId, Id(row));
            grid.SetItemText(row, kValue, u"old");
        }
        grid.SetRowUpdater([this](int row, std::uint64_t columns) {
            const CString id = grid.GetItemText(row, kId);
            updates.push_back({id, columns});
            grid.SetItemText(row, kValue, current[id]);
            grid.SetItemBkColour(row, kValue, kCurrentBack);
        });
        PumpFor(20);
        ASSERT_LT(grid.GetVisibleNonFixedCellRange().GetMaxRow(), kOutOfView);
    }
    static CString Id(int row) {
        CString id;
        id.Format(u"r%02d", row);
        return id;
    }
    // The list's value of the row changes and the row is left stale.
    void Change(int row, const CString& value) {
        current[grid.GetStoredCell(row, kId)->GetText()] = value;
        grid.MarkRowStale(row, kValueColumn);
    }
    int RowOf(const CString& id) {
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (grid.GetItemText(row, kId) == id)
                return row;
        return -1;
    }
    struct Update {
        CString id;
        std::uint64_t columns;
        bool operator==(const Update&) const = default;
    };
    GridHost host;
    CtrlDll::CGridCtrl2 grid;
    std::map<CString, CString> current;
    std::vector<Update> updates;
};

TEST_F(GridStaleRowsTest, EveryReaderOfAMarkedCellSeesTheRowBroughtUpToDateOnce) {
    const CString value = u"1234.56";
    const auto nothing = [] {};
    const struct {
        const char* name;
        std::function<void()> prepare; // before the row is left stale
        std::function<CString()> read; // what the reader finds in the stale row's marked cell
    } readers[] = {
        {"item text", nothing, [&] { return grid.GetItemText(kOutOfView, kValue); }},
        {"cell", nothing, [&] { return grid.GetCell(kOutOfView, kValue)->GetText(); }},
        {"background colour", nothing,
         [&] { return grid.GetItemBkColour(kOutOfView, kValue) == kCurrentBack ? value : CString(u"old colour"); }},
        {"search", nothing,
         [&] {
             CtrlDll::_GV_ITEM item;
             item.row = 1;
             item.col = kValue;
             item.strText = value;
             return grid.FindItem(&item) && item.row == kOutOfView ? value : CString(u"not found");
         }},
        {"copy",
         [&] {
             grid.SetFocusCell(kOutOfView, kValue);
             grid.SetSelectedRange(kOutOfView, kValue, kOutOfView, kValue);
         },
         [&] {
             const std::unique_ptr<CGridClipData> data = grid.CopyTextFromGrid();
             return data ? data->GetText() : CString(u"nothing copied");
         }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        grid.ResetSelectedRange();
        reader.prepare();
        updates.clear();
        Change(kOutOfView, value);
        EXPECT_EQ(grid.GetStoredCell(kOutOfView, kValue)->GetText(), CString(u"old")); // left as it stands
        EXPECT_EQ(grid.GetStaleColumns(kOutOfView), kValueColumn);
        EXPECT_EQ(reader.read(), value);
        EXPECT_EQ(updates, (std::vector<Update>{{Id(kOutOfView), kValueColumn}}));
        EXPECT_EQ(grid.GetStaleColumns(kOutOfView), 0u);
        EXPECT_EQ(grid.GetItemText(kOutOfView, kValue), value);
        EXPECT_EQ(updates.size(), 1u) << "brought up to date once";
        current[Id(kOutOfView)] = u"old"; // back as it was for the next reader
        grid.SetItemText(kOutOfView, kValue, u"old");
        grid.SetItemBkColour(kOutOfView, kValue);
    }
}

TEST_F(GridStaleRowsTest, ASortComparesTheCurrentValues) {
    Change(kOutOfView, u"a value"); // before "old" as text
    Change(kOutOfView + 5, u"b value");
    ASSERT_TRUE(grid.SortItems(kValue, TRUE));
    EXPECT_EQ(grid.GetItemText(1, kId), Id(kOutOfView));
    EXPECT_EQ(grid.GetItemText(2, kId), Id(kOutOfView + 5));
    EXPECT_EQ(grid.GetItemText(1, kValue), CString(u"a value"));
    EXPECT_EQ(updates.size(), 2u);
}

TEST_F(GridStaleRowsTest, MarksMoveWithTheirRowsAndAreLeftByWhatDoesNotReadTheirCells) {
    grid.AutoSizeColumn(kValue);
    const int width = grid.GetColumnWidth(kValue);
    Change(kOutOfView, u"moved, and wider than any text of the column");
    Change(kOutOfView + 1, u"deleted");
    // Rows inserted above, rows sorted by the key column (descending: the marked row's place changes), the key column
    // read, the marked column sized to its texts, the row below deleted: nothing is brought up to date.
    const std::uint64_t cleared = grid.GetStaleMarksCleared();
    grid.InsertRow(u"", 1);
    grid.SetItemText(1, kId, u"r00");
    ASSERT_TRUE(grid.SortItems(kId, FALSE));
    const int moved = RowOf(Id(kOutOfView));
    ASSERT_GT(moved, 0);
    EXPECT_NE(moved, kOutOfView);
    grid.AutoSizeColumn(kValue);
    EXPECT_EQ(grid.GetColumnWidth(kValue), width) << "measured as they stand";
    EXPECT_EQ(grid.GetStaleMarksCleared(), cleared) << "every mark still in place";
    ASSERT_TRUE(grid.DeleteRow(RowOf(Id(kOutOfView + 1))));
    EXPECT_GT(grid.GetStaleMarksCleared(), cleared) << "a marked cell went";
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(grid.GetStaleColumns(RowOf(Id(kOutOfView))), kValueColumn);
    EXPECT_EQ(grid.GetStoredCell(RowOf(Id(kOutOfView)), kValue)->GetText(), CString(u"old"));

    // Read at its new place, the row is written as the row it is.
    const std::uint64_t beforeRead = grid.GetStaleMarksCleared();
    EXPECT_EQ(grid.GetItemText(RowOf(Id(kOutOfView)), kValue),
              CString(u"moved, and wider than any text of the column"));
    EXPECT_EQ(updates, (std::vector<Update>{{Id(kOutOfView), kValueColumn}}));
    EXPECT_GT(grid.GetStaleMarksCleared(), beforeRead);

    // Without an updater a row's marks are dropped as it is read, and it shows what it held.
    grid.SetRowUpdater(nullptr);
    Change(3, u"never written");
    EXPECT_EQ(grid.GetItemText(3, kValue), CString(u"old"));
    EXPECT_EQ(grid.GetStaleColumns(3), 0u);
}

TEST_F(GridStaleRowsTest, AMarkedCellMovedToAnotherColumnStillBringsItsRowUpToDate) {
    std::vector<std::uint64_t> marked;
    grid.SetRowUpdater([&](int row, std::uint64_t columns) {
        marked.push_back(columns);
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            if (columns >> col & 1)
                grid.SetItemText(row, col, current[grid.GetItemText(row, kId)]);
    });
    Change(kOutOfView, u"moved along");
    grid.m_bColumnDrag = TRUE;
    grid.SwapColumns(kValue, kValue + 1);
    const std::uint64_t moved = std::uint64_t{1} << (kValue + 1);
    EXPECT_EQ(grid.GetStaleColumns(kOutOfView), moved);
    EXPECT_EQ(grid.GetItemText(kOutOfView, kValue + 1), CString(u"moved along"));
    EXPECT_EQ(marked, std::vector<std::uint64_t>{moved});
    EXPECT_EQ(grid.GetStaleColumns(kOutOfView), 0u);
}

// A cell put in a place by SetCell is the one read there, also after columns moved, and a marked cell it replaces
// counts as a cleared mark: a list that remembers its marks sets them again.
TEST_F(GridStaleRowsTest, ACellReplacedBySetCellIsTheOneShownAndItsReplacedMarkCountsAsCleared) {
    grid.m_bColumnDrag = TRUE;
    grid.SwapColumns(kValue, kValue + 1);
    const CString besideBefore = grid.GetItemText(kOutOfView, kValue + 1);
    Change(kOutOfView, u"never written");
    ASSERT_EQ(grid.GetStaleColumns(kOutOfView), kValueColumn);
    const std::uint64_t cleared = grid.GetStaleMarksCleared();
    auto* cell = new CGridCell;
    cell->SetGrid(&grid);
    cell->SetText(u"replaced");
    ASSERT_TRUE(grid.SetCell(kOutOfView, kValue, cell));
    EXPECT_EQ(grid.GetStoredCell(kOutOfView, kValue), cell);
    EXPECT_EQ(grid.GetStaleMarksCleared(), cleared + 1);
    EXPECT_EQ(grid.GetStaleColumns(kOutOfView), 0u);
    EXPECT_EQ(grid.GetItemText(kOutOfView, kValue), CString(u"replaced"));
    EXPECT_EQ(grid.GetItemText(kOutOfView, kValue + 1), besideBefore) << "the cell beside it is left";
    EXPECT_TRUE(updates.empty());
}

TEST_F(GridStaleRowsTest, APaintBringsTheRowsInViewUpToDateAndARowScrolledIntoViewComesUpToDate) {
    const int inView = 3;
    Change(inView, u"in view");
    Change(kOutOfView, u"scrolled in");
    grid.Invalidate();
    PumpFor(30);
    EXPECT_EQ(updates, (std::vector<Update>{{Id(inView), kValueColumn}}));
    EXPECT_EQ(grid.GetStaleColumns(kOutOfView), kValueColumn) << "a row out of view stays as it is";
    CRect cell;
    ASSERT_TRUE(grid.GetCellRect(inView, kValue, &cell));
    Picture before;
    ASSERT_TRUE(before.Take(host.m_hWnd, "grid-stale-rows-in-view"));
    EXPECT_GT(before.Count(cell, kCurrentBack), cell.Width() * cell.Height() / 2);

    // A row in view marked after a paint found the rows in view up to date is written by the next paint, also one of
    // another cell far from it.
    Change(inView + 1, u"marked later");
    CRect other;
    ASSERT_TRUE(grid.GetCellRect(1, kId, &other));
    grid.InvalidateRect(&other);
    PumpFor(30);
    EXPECT_EQ(updates, (std::vector<Update>{{Id(inView), kValueColumn}, {Id(inView + 1), kValueColumn}}));
    updates.erase(updates.begin() + 1);

    grid.EnsureVisible(kOutOfView, kValue);
    PumpFor(30);
    ASSERT_GE(kOutOfView, grid.GetVisibleNonFixedCellRange().GetMinRow());
    ASSERT_LE(kOutOfView, grid.GetVisibleNonFixedCellRange().GetMaxRow());
    EXPECT_EQ(updates, (std::vector<Update>{{Id(inView), kValueColumn}, {Id(kOutOfView), kValueColumn}}));
    ASSERT_TRUE(grid.GetCellRect(kOutOfView, kValue, &cell));
    Picture after;
    ASSERT_TRUE(after.Take(host.m_hWnd, "grid-stale-rows-scrolled-in"));
    EXPECT_GT(after.Count(cell, kCurrentBack), cell.Width() * cell.Height() / 2);
    // The neighbours in the same column were never marked: their own background.
    CRect neighbour;
    ASSERT_TRUE(grid.GetCellRect(kOutOfView - 1, kValue, &neighbour));
    EXPECT_EQ(after.Count(neighbour, kCurrentBack), 0);
}

} // namespace
