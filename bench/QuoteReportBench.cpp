// The quote report in tile mode: the 64 tiles of a page fill 1920 x 1080 (9 columns of 198 x 130 with their
// gaps). A store fed 10,000 quote updates a second flushes every 500 ms; each flush posts code 1 for every
// changed code to the tile view (which re-applies the faces of its tiles) and the report view, which runs one
// passive refresh of the tiles per flush (the copy of the page from the store and each tile's quote), after which
// the tiles are painted. The interface thread's busy share is the cost of one flush's work twice a second; the
// goal is under 20 %.
//
// Measured: the cost of one tile's quote update (per quote), of one refresh with the paint of every tile, of
// the tile view's handling of one code 1, and the busy share they give.

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ReportBenchStore.h"
#include "marketdata/Data.h"
#include "core/DataBase.h"
#include "core/NumberText.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "quotes/DeepReportWnd.h"
#include "support/BenchMain.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"
#include "wire/MarketRecords.h"

namespace {

constexpr int kListKey = 525058;
constexpr int kCodes = 64;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kFlushesPerSecond = 2.0;

void FileStore() {
    benchstore::FileStore(kListKey, kCodes);
}

void MovePrices(int step) {
    benchstore::MovePrices(kListKey, kCodes, step);
}

class Host : public CWnd {};

// The tile view of a 1920 x 1080 report with the list's page shown, and a frame to paint the tiles into.
struct TileReport {
    Host host;
    CDeepReportWnd view;
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    const PageInfo page{CString(u"list"), kListKey};

    TileReport() {
        FileStore();
        host.CreateEx(0, nullptr, u"bench", WS_POPUP, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        view.Create(&host, CRect(0, 0, kWidth, kHeight));
        view.m_bRequestAll = 0;
        view.SetTabList(kCodes, 0, &page);
        view.UpdateRptMarketData(page, 0);
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
        old = dc.SelectObject(&bitmap);
    }
    ~TileReport() { dc.SelectObject(old); }
    // What the host's paint does for each tile.
    void Paint() {
        for (CVirtualWndBase* cell : view.GetHost().m_cells) {
            if (!cell->IsVisible())
                continue;
            const CPoint at = dc.OffsetViewportOrg(cell->m_rect.left, cell->m_rect.top);
            cell->OnDraw(&dc);
            dc.SetViewportOrg(at.x, at.y);
        }
    }
    int Shown() const {
        int n = 0;
        for (const CVirtualWndBase* cell : const_cast<TileReport*>(this)->view.GetHost().m_cells)
            n += cell->IsVisible() ? 1 : 0;
        return n;
    }
};

void BM_TileQuoteUpdate(benchmark::State& state) {
    TileReport report;
    CTradeCell& tile = *report.view.GetActiveTiles().front();
    MarketQuote quotes[2];
    quotes[0] = report.view.GetQuotePage().rows[0];
    quotes[1] = quotes[0];
    quotes[1].SetFloat(36, quotes[0].Buy() + 0.02f);
    quotes[1].SetFloat(40, quotes[0].Sell() + 0.02f);
    quotes[1].SetFloat(16, quotes[0].NewPrice() + 0.02f);
    int i = 0;
    for (auto _ : state)
        tile.UpdateQuote(&quotes[++i & 1]);
    state.SetLabel("one tile, prices moving every quote");
}
BENCHMARK(BM_TileQuoteUpdate)->Unit(benchmark::kMicrosecond);

void BM_TileRefreshAndPaint(benchmark::State& state) {
    TileReport report;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MovePrices(++step);
        state.ResumeTiming();
        report.view.UpdateRptMarketData(report.page, 0);
        report.Paint();
        benchmark::DoNotOptimize(report.bitmap.GetBits()[kWidth * 100 + 100]);
    }
    state.counters["tiles_shown"] = report.Shown();
    state.SetLabel("64 tiles in 1920 x 1080: page from the store, each tile's quote, every tile painted");
}
BENCHMARK(BM_TileRefreshAndPaint)->Unit(benchmark::kMillisecond);

void BM_TileViewCode1(benchmark::State& state) {
    TileReport report;
    for (auto _ : state)
        report.view.SendMessage(WM_DATA_NOTIFY, 1, 0);
    state.SetLabel("the tile view's handling of one changed code (headers and faces of every tile)");
}
BENCHMARK(BM_TileViewCode1)->Unit(benchmark::kMicrosecond);

// One second of the feed at 10,000 updates: two flushes, each with a code 1 per changed code (all 64 shown codes
// change) to the tile view, and one refresh with its paint. The busy share is that work's time in the second.
void BM_BusySecondAt10000Updates(benchmark::State& state) {
    TileReport report;
    int step = 0;
    double busySeconds = 0;
    for (auto _ : state) {
        for (int flush = 0; flush < static_cast<int>(kFlushesPerSecond); ++flush) {
            state.PauseTiming();
            MovePrices(++step);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            for (int code = 0; code < kCodes; ++code)
                report.view.SendMessage(WM_DATA_NOTIFY, 1, 0);
            report.view.UpdateRptMarketData(report.page, 0);
            report.Paint();
            busySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    // Each iteration is one second of the feed.
    state.counters["busy_percent"] = 100.0 * busySeconds / static_cast<double>(state.iterations());
    state.SetLabel("busy_percent: the share of one second the interface thread works (goal under 20)");
}
BENCHMARK(BM_BusySecondAt10000Updates)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
