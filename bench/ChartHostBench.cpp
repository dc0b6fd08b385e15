// The chart host's chart switch on a 1920 x 1080 view with its charts' data loaded (3,000 daily bars, a day of
// minutes, 10,000 ticks): SwitchChart 0 -> 1 -> 2 -> 0, each with its relayout and a repaint of the whole view.
// Budget: under 10 ms a switch.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "charts/host/KLineView.h"
#include "core/Config.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"
#include "support/ChartBenchData.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCode = chartbench::kBenchCode;
constexpr DWORD kStart = 1500000000u;

// The reset comes first because the bars, minutes and ticks are then saved into the hub it leaves.
void FillStore(int bars) {
    chartbench::ResetHub({chartbench::kVolMacd});
    chartbench::SaveWaveBars(PERIOD_DAY, kStart, 86400, bars);
    chartbench::SaveWaveMinutes(1);
    chartbench::SaveWaveTicks(10000);
}

void BM_SwitchChart(benchmark::State& state) {
    FillStore(3000);
    // Shared state outlives one call of this function, so it is cleared here for a run to start
    // without the layout of an earlier one.
    CKLineWnd::ClearSharedLastLayout();
    CState::GetInstance()->SetRunning(true);
    CWnd host;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    auto view = std::make_unique<CKLineView>();
    view->CreatePane(&host, CRect(0, 0, kWidth, kHeight), 100);
    const BYTE key[3] = {1, 3, 4};
    view->SetSymbol(kCode, key, 0);
    view->m_kline.m_bIndicatorsReady = 1;
    view->m_kline.RecalcAllIndicators();
    view->UpdateWindow();
    // Starting from chart 0 and ending on it, each iteration makes three real changes and leaves
    // the view as the next one expects it.
    const int kinds[] = {1, 2, 0};
    for (auto _ : state) {
        for (int kind : kinds) {
            view->SwitchChart(kind);
            // Invalidating the whole screen and updating at once puts the full repaint inside the
            // timed loop instead of leaving it to a later message.
            view->m_screen.Invalidate(FALSE);
            view->m_screen.UpdateWindow();
        }
    }
    // The rate is switches per unit of time and kInvert turns it over: 300 switches in 1.5 s are
    // 200 a second, so 0.005 s each.
    state.counters["switch_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 3.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // These three counts show that each chart had data to draw.
    state.counters["bars"] = view->m_kline.m_bars.nVisible;
    state.counters["minutes"] = view->m_fenshi.PointCount();
    state.counters["ticks"] = view->m_tick.Count();
    view->DestroyWindow();
    CState::GetInstance()->SetRunning(false);
}
BENCHMARK(BM_SwitchChart)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
