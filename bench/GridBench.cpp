// The grid's two speed budgets: one frame of a 60-row x 25-column quote list of price texts with rise and
// fall colours painted into a 1920 x 1080 memory bitmap, and one page of scrolling through a 10,000-row
// list (the new visible range and its repaint). Each should stay under 3 ms.

#include <cstdio>

#include <benchmark/benchmark.h>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"
#include "ui/grid/GridCtrl.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The text depends only on row and column, so each run paints the same prices. The whole part
// stays within 1000 to 1899 and the cents are padded to two digits: row 1, column 0 gives 1037.13.
CString PriceText(int row, int col) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%d.%02d", 1000 + (row * 37 + col * 11) % 900, (row * 13 + col * 7) % 100);
    return CString(buffer);
}

// Row 0 is the fixed title row, hence nRows + 1 rows in the grid and data that starts at row 1.
void FillPrices(CGridCtrl& grid, int nRows, int nCols) {
    grid.m_bAllowDraw = FALSE;
    grid.SetColumnCount(nCols);
    grid.SetRowCount(nRows + 1);
    grid.SetFixedRowCount(1);
    for (int col = 0; col < nCols; ++col) {
        CString title;
        title.Format(u"Column %d", col);
        grid.SetItemText(0, col, title);
        grid.SetColumnWidth(col, 76);
    }
    for (int row = 1; row <= nRows; ++row) {
        grid.SetRowHeight(row, 17);
        for (int col = 0; col < nCols; ++col) {
            grid.SetItemText(row, col, PriceText(row, col));
            // A third of the cells along a row are red: in row 1 these are columns 2, 5, 8 and so
            // on.
            grid.SetItemFgColour(row, col, (row + col) % 3 == 0 ? RGB(230, 50, 50) : RGB(40, 190, 90));
            if (col % 5 == 0)
                grid.SetItemBkColour(row, col, row % 2 ? RGB(26, 26, 26) : RGB(30, 30, 30));
        }
    }
    grid.SetRowHeight(0, 22);
    grid.SetGridLines(GVL_HORZ | GVL_VERT);
    grid.m_bAllowDraw = TRUE;
    // Comes last, when the row count, row heights and column widths that decide the scrollable
    // extent are all set.
    grid.ResetScrollBars();
}

struct Frame {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Frame() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
        old = dc.SelectObject(&bitmap);
    }
    // Members are destroyed in reverse order, the bitmap before the dc, so the bitmap must be
    // selected out here first.
    ~Frame() { dc.SelectObject(old); }
};

class Host : public CWnd {};

void BM_PaintQuoteFrame(benchmark::State& state) {
    Host host;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    CGridCtrl grid;
    grid.Create(CRect(0, 0, kWidth, kHeight), &host, 1);
    // Everything fits without scrolling: 22 + 60 * 17 = 1042 pixels of height and 25 * 76 = 1900
    // of width.
    FillPrices(grid, 60, 25);
    Frame frame;
    for (auto _ : state) {
        grid.OnDraw(&frame.dc);
        // Reads the pixel at x 100, y 100, so that the painted result counts as used.
        benchmark::DoNotOptimize(frame.bitmap.GetBits()[kWidth * 100 + 100]);
    }
    state.SetLabel("60 x 25 cells, 1920 x 1080");
}
BENCHMARK(BM_PaintQuoteFrame)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State& state) {
    Host host;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    CGridCtrl grid;
    grid.Create(CRect(0, 0, kWidth, kHeight), &host, 1);
    FillPrices(grid, 10000, 25);
    Frame frame;
    UINT code = SB_PAGEDOWN;
    for (auto _ : state) {
        const int before = grid.GetScrollPos32(SB_VERT);
        grid.SendMessage(WM_VSCROLL, code, 0);
        // An unchanged position means the list has reached an end, so the next iteration pages the
        // other way. The iteration that finds the end still repaints, without having moved.
        if (grid.GetScrollPos32(SB_VERT) == before)
            code = code == SB_PAGEDOWN ? SB_PAGEUP : SB_PAGEDOWN;
        const CCellRange visible = grid.GetVisibleNonFixedCellRange();
        benchmark::DoNotOptimize(visible);
        grid.OnDraw(&frame.dc);
    }
    state.SetLabel("10,000 rows, one page per iteration");
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
