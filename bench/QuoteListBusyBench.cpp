// The quote list's share of the interface thread at 10,000 quote updates a second, through the real path: the
// quotes are filed as pushes, the store's flush (every 500 ms) posts code 1 to the report view for every changed
// code, the view coalesces them into one passive refresh (the page copied from the store and the shown rows
// filled), and the grid paints what changed. The goal is under 10 % of the second.
//
// Measured per iteration: one second of the feed, two flushes of 200 changed codes each; rows_shown counts the
// grid's rows.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "ReportBenchStore.h"
#include "marketdata/StockPublic.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "quotes/ReportView.h"
#include "support/BenchMain.h"
#include "ui/pane/BusinessWndState.h"
#include "ui/grid/GridCtrl.h"

namespace {

constexpr int kListKey = 525058;
constexpr int kCodes = 200;
constexpr int kFlushesPerSecond = 2;

class Host : public CWnd {};

// Runs what the interface thread has queued (the code-1 notifications and the refresh they post).
void RunQueued() {
    for (int i = 0; i < 16; ++i)
        AfxPumpMessages(0);
}

void BM_ListBusySecondAt10000Updates(benchmark::State& state) {
    benchstore::FileStore(kListKey, kCodes);
    CStockPublic::GetInstance()->Init();
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / "quote-list-bench-qdclt.ini";
    std::ofstream(ini) << "[BLOCK]\nblockid1=" << kListKey << "\n";
    Host host;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 1080), nullptr, 0);
    auto* view = new CReportView; // deleted below, after its window
    view->CreatePane(&host, CRect(0, 0, 640, 1080), 300);
    view->BuildPagesFrom(Utf8ToCString(ini.string()));
    const std::vector<BYTE> record = MakeHeaderRecord(0, 0, 0);
    view->RestoreState(record.data(), static_cast<int>(record.size()));
    view->MoveWindow(0, 0, 640, 1080);
    RunQueued();
    CGridCtrl* grid = view->m_gridManager.GetGrid();
    const int shown = grid ? grid->GetRowCount() - grid->GetFixedRowCount() : 0;
    CMarketData& market = CData::GetInstance()->m_market;
    int step = 0;
    double busySeconds = 0;
    for (auto _ : state) {
        for (int flush = 0; flush < kFlushesPerSecond; ++flush) {
            state.PauseTiming();
            benchstore::MovePrices(kListKey, kCodes, ++step);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            market.FlushChangedQuotes();
            RunQueued();
            if (grid)
                grid->UpdateWindow();
            busySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    state.counters["busy_percent"] = 100.0 * busySeconds / static_cast<double>(state.iterations());
    state.counters["rows_shown"] = shown;
    state.SetLabel("busy_percent: the share of one second the interface thread works for the list (goal under 10)");
    view->DestroyWindow();
    delete view;
    host.DestroyWindow();
    std::filesystem::remove(ini);
}
BENCHMARK(BM_ListBusySecondAt10000Updates)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
