// A live grid's refresh tells which columns a sizing could change: sizing only those after the refresh leaves
// every column as wide as sizing them all. A width change repaints what moved and shows what a whole repaint shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/WindowDC.h"
#include "platform/wnd/ShownPixels.h"
#include "support/Pump.h"
#include "trade/panes/GridRefresh.h"
#include "ui/grid/GridCtrl2.h"

namespace {

constexpr int kRows = 6;
constexpr int kCols = 4;
constexpr int kExtra = 20;

// A header and five rows of prices, sized as the trade list sizes its grids.
void Fill(CtrlDll::CGridCtrl2& grid) {
    grid.SetColumnCount(kCols);
    grid.SetRowCount(kRows);
    grid.SetFixedRowCount(1);
    for (int col = 0; col < kCols; ++col)
        grid.SetItemText(0, col, u"P");
    for (int row = 1; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            CString text;
            text.Format(u"%d.%02d", 1000 + row * 7 + col, row * 11 % 100);
            grid.SetItemText(row, col, text);
        }
    grid.AutoSizeColumns(0, kExtra);
}

std::vector<int> Widths(const CGridCtrl& grid) {
    std::vector<int> widths;
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        widths.push_back(grid.GetColumnWidth(col));
    return widths;
}

struct RefreshCase {
    const char* name;
    std::function<void(CGridRefresh&, CGridCtrl&)> refresh;
    std::uint64_t columns; // the columns the refresh names for sizing
};

TEST(GridRefreshTest, SizingTheColumnsItNamesGivesTheWidthsOfAWholeSizing) {
    LOGFONTW big = *CtrlDll::CGridCtrl2().GetDefaultCell(FALSE, FALSE)->GetFont();
    big.lfHeight = -26;
    const std::vector<RefreshCase> cases = {
        {"the same characters in another order", [](CGridRefresh& r, CGridCtrl&) { r.SetText(2, 1, u"1.01522"); }, 0},
        {"colours only",
         [](CGridRefresh& r, CGridCtrl&) {
             r.SetTextColour(1, 0, RGB(200, 0, 0));
             r.SetBackColour(2, 3, RGB(0, 0, 200));
         },
         0},
        {"a wider text", [](CGridRefresh& r, CGridCtrl&) { r.SetText(3, 2, u"1234567.89"); }, 1u << 2},
        {"a narrower text in the widest cell", [](CGridRefresh& r, CGridCtrl&) { r.SetText(5, 3, u"1"); }, 1u << 3},
        {"two columns, one wider and one the same",
         [](CGridRefresh& r, CGridCtrl&) {
             r.SetText(1, 0, u"99999999.99");
             r.SetText(1, 2, u"1.00911");
         },
         1u << 0},
        // The cell's font changed since the last sizing and the grid was sized again: the refresh compares
        // with the old text as it measures in that font.
        {"the same characters in a cell given a bigger font before",
         [&big](CGridRefresh& r, CGridCtrl& g) {
             g.SetItemFont(4, 1, &big);
             static_cast<CtrlDll::CGridCtrl2&>(g).AutoSizeColumns(0, kExtra);
             r.SetText(4, 1, u"1.02944");
         },
         0},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        CtrlDll::CGridCtrl2 grid;
        Fill(grid);
        std::uint64_t columns = 0;
        {
            CGridRefresh refresh(grid);
            c.refresh(refresh, grid);
            columns = refresh.ColumnsToSize();
        }
        EXPECT_EQ(columns, c.columns);
        grid.AutoSizeColumns(0, kExtra, columns);
        const std::vector<int> partial = Widths(grid);
        grid.AutoSizeColumns(0, kExtra);
        EXPECT_EQ(partial, Widths(grid));
    }
}

// A text that differs from the one it replaces only in digits keeps that one's measure, so the next sizing does not
// measure it again; the measure kept is the one the new text gives, and so are the widths.
TEST(GridRefreshTest, ATextOfOtherDigitsKeepsTheMeasureItWouldBeGiven) {
    CtrlDll::CGridCtrl2 grid;
    Fill(grid);
    CGridCellBase* cell = grid.GetCell(2, 1);
    ASSERT_EQ(cell->GetText(), CString(u"1015.22"));
    const CGridCellBase::KeptTextExtent measured = cell->GetKeptTextExtent();
    ASSERT_NE(measured.round, 0u);
    {
        CGridRefresh refresh(grid);
        EXPECT_TRUE(refresh.SetText(2, 1, u"9876.54"));
        EXPECT_EQ(refresh.ColumnsToSize(), 0u);
    }
    EXPECT_EQ(cell->GetText(), CString(u"9876.54"));
    const CGridCellBase::KeptTextExtent kept = cell->GetKeptTextExtent();
    EXPECT_EQ(kept.round, measured.round);
    EXPECT_EQ(kept.size, measured.size);
    grid.AutoSizeColumns(0, kExtra);
    const std::vector<int> widths = Widths(grid);

    CGridCellBase::ForgetAllTextExtents();
    grid.AutoSizeColumns(0, kExtra);
    EXPECT_EQ(widths, Widths(grid));
    EXPECT_EQ(cell->GetKeptTextExtent().size, kept.size);
}

// The columns left of a widened one keep their places and are not painted again (a mark drawn over the first one
// stays); from the widened column on, the grid shows what a repaint of all of it shows.
TEST(GridRefreshTest, AWidthChangeRepaintsFromTheWidenedColumnOnAsAWholeRepaintWould) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 480, 200), nullptr, 0));
    CtrlDll::CGridCtrl2 grid;
    ASSERT_TRUE(grid.Create(CRect(0, 0, 480, 200), &host, 100));
    Fill(grid);
    PumpFor(40);
    CRect first;
    ASSERT_TRUE(grid.GetCellRect(2, 0, &first));
    const CRect mark(first.left + 2, first.top + 2, first.left + 12, first.top + 12);
    {
        CClientDC dc(&grid);
        dc.FillSolidRect(mark, RGB(255, 0, 255));
    }
    const auto shown = [&grid] {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(CaptureShownPixels(grid.m_hWnd, pixels, width, height));
        EXPECT_EQ(width, 480);
        return pixels;
    };
    const int before = grid.GetColumnWidth(2);
    {
        CGridRefresh refresh(grid);
        refresh.SetText(3, 2, u"1234567.89");
        grid.AutoSizeColumns(0, kExtra, refresh.ColumnsToSize());
    }
    ASSERT_GT(grid.GetColumnWidth(2), before);
    PumpFor(40);
    const std::vector<std::uint32_t> refreshed = shown();
    grid.Invalidate();
    PumpFor(40);
    const std::vector<std::uint32_t> whole = shown();
    ASSERT_EQ(refreshed.size(), whole.size());
    int differ = 0, markLeft = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 480; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 480 + static_cast<std::size_t>(x);
            if (mark.PtInRect(CPoint(x, y)))
                markLeft += (refreshed[i] & 0xFFFFFFu) == 0xFF00FFu;
            else
                differ += refreshed[i] != whole[i];
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(markLeft, mark.Width() * mark.Height());
}

} // namespace
