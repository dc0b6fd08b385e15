// The quote report's speed budgets:
// - one passive refresh of a shown page (64 quotes of a 200-code list, 20 columns): the page copied from the quote
//   store, ordered and every row filled cell by cell, then painted; a store fed 10,000 quote updates a second
//   posts code 1 for each changed code at its 500 ms flush, so with 200 codes the view refreshes up to 400 times
//   a second, and a refresh must stay under 0.5 ms for the interface thread to stay under 20 % busy;
// - a full repaint of a 60 x 25 visible quote grid with the model's fonts, colours and marks: under 2 ms.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ReportBenchStore.h"
#include "marketdata/StockPublic.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "quotes/GridManager.h"
#include "support/BenchMain.h"
#include "tradedata/TradeData.h"
#include "wire/MarketRecords.h"

namespace {

constexpr int kListKey = 525058; // a kind-8 list
constexpr int kCodes = 200;

class Host : public CWnd {};

void FileStore() {
    benchstore::FileStore(kListKey, kCodes);
}

void MovePrices(int step) {
    benchstore::MovePrices(kListKey, kCodes, step);
}

ColumnList Columns(int n) {
    static const int ids[] = {31, 8,  3,  2,  21, 0,  1,    4, 5, 9,  10, 11, 12,
                              14, 15, 16, 17, 26, 22, 1536, 6, 7, 18, 19, 13};
    ColumnList list;
    for (int i = 0; i < n; ++i)
        list.push_back({ids[i], 70});
    return list;
}

struct Frame {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Frame(int w, int h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(&bitmap);
    }
    ~Frame() { dc.SelectObject(old); }
};

void BM_PassiveRefreshAndPaint(benchmark::State& state) {
    FileStore();
    CStockPublic::GetInstance()->Init();
    Host host;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP, CRect(0, 0, 1600, 2000), nullptr, 0);
    CGridManager model;
    model.Create(&host);
    model.GetGrid()->MoveWindow(0, 0, 1600, 2000);
    model.ApplySkin();
    model.ResetGridTitle(Columns(20));
    model.RebuildRows(kQuotePageRows);
    const PageInfo page{CString(u"list"), kListKey};
    const VisibleRowInfo rows{1, kQuotePageRows, 0, 1};
    model.UpdateMarketDataEx(page, &rows, 1);
    Frame frame(1600, 2000);
    int step = 0;
    double changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MovePrices(++step);
        state.ResumeTiming();
        model.UpdateMarketDataEx(page, &rows, 0);
        state.PauseTiming();
        // Not painted yet, so the count is the refresh's own: the cells a screen repaint would redraw.
        changed += model.GetGrid()->InvalidateChangedCells();
        state.ResumeTiming();
        model.GetGrid()->OnDraw(&frame.dc);
    }
    state.counters["changed_cells"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
    state.SetLabel("64 of 200 quotes x 20 columns, fill and paint (the whole grid drawn)");
}
BENCHMARK(BM_PassiveRefreshAndPaint)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint60x25(benchmark::State& state) {
    FileStore();
    CStockPublic::GetInstance()->Init();
    Host host;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP, CRect(0, 0, 1920, 1900), nullptr, 0);
    CGridManager model;
    model.Create(&host);
    model.GetGrid()->MoveWindow(0, 0, 1920, 1900);
    model.ApplySkin();
    model.ResetGridTitle(Columns(25));
    model.RebuildRows(60);
    const PageInfo page{CString(u"list"), kListKey};
    const VisibleRowInfo rows{1, 60, 0, 1};
    model.UpdateMarketDataEx(page, &rows, 1);
    MovePrices(1);
    model.UpdateMarketDataEx(page, &rows, 0); // direction colours and change marks on the cells
    Frame frame(1920, 1900);
    for (auto _ : state) {
        model.GetGrid()->OnDraw(&frame.dc);
        benchmark::DoNotOptimize(frame.bitmap.GetBits()[1920 * 100 + 100]);
    }
    state.SetLabel("60 x 25 visible cells, the model's fonts, colours and marks");
}
BENCHMARK(BM_FullRepaint60x25)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
