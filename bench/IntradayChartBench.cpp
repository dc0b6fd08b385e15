// The intraday charts' frame budgets on a 1920 x 1080 screen, every layer painted, smooth curves off and on, VOL and
// MACD sub-panes, the cross-hair and hover box shown: the time-share chart with six days of 1,440 minutes (8,646
// points with each day's opening minute), and the tick chart over a store of 10,000 ticks zoomed out three times
// (step 0.125) so that all are in view.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "charts/drawing/FenShiDrawLayer.h"
#include "charts/drawing/TickDrawLayer.h"
#include "charts/intraday/FenShiWnd.h"
#include "charts/intraday/TickWnd.h"
#include "core/Config.h"
#include "marketdata/Data.h"
#include "marketdata/MarketTime.h"
#include "marketdata/TradeSessions.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"
#include "support/ChartBenchData.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCode = chartbench::kBenchCode;
// A fresh hub holding one product with six full days of minutes and the two indicators.
void FillStore() {
    chartbench::ResetHub({chartbench::kVolMacd});
    chartbench::SaveWaveMinutes(6);
}

struct FenShiScene {
    CWnd host;
    CVirtualScreen screen;
    CFenShiWnd chart;
    CFenShiDrawLayer layers[CFenShiWnd::kPaneCount];

    explicit FenShiScene(bool smooth) {
        FillStore();
        CFenShiWnd::ClearLayoutTemplate();
        CConfig* config = CConfig::GetInstance();
        config->m_nIntSettings[14] = smooth ? 1 : 0;
        config->m_clrScheme[0] = RGB(26, 26, 26);
        config->m_clrScheme[2] = RGB(70, 70, 70);
        host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1);
        for (int layer : {0, 1, 2})
            screen.AddLayer(layer);
        chart.m_pDrawLayers = layers;
        screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
        chart.SetSubPaneCount(3);
        chart.m_subSeries[0]->m_strName = u"VOL";
        chart.m_subSeries[1]->m_strName = u"MACD";
        chart.SetActive(true);
        chart.m_nDays = 6;
        chart.SetSymbol(kCode);
        chart.ComputeIndicatorsOnce();
        chart.m_bCrossHair = 1;
        chart.OnMouseEnter();
        chart.OnMouseMove(kWidth / 2, 300);
        FullPaint();
    }
    void FullPaint() {
        screen.InvalidateWnd(0, &chart, nullptr);
        screen.UpdateWindow();
    }
};

void BM_FenShiFrame(benchmark::State& state) {
    FenShiScene scene(state.range(0) != 0);
    for (auto _ : state)
        scene.FullPaint();
    state.counters["points"] = scene.chart.PointCount();
    state.counters["days"] = scene.chart.m_nDayCount;
    state.counters["hover_rows"] = static_cast<double>(scene.chart.m_infoItems.size());
}
BENCHMARK(BM_FenShiFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same hub with 10,000 ticks of the product, one every 3 seconds.
void FillTicks() {
    FillStore();
    chartbench::SaveWaveTicks(10000);
}

struct TickScene {
    CWnd host;
    CVirtualScreen screen;
    CTickWnd chart;
    CTickDrawLayer layers[CTickWnd::kPaneCount];

    explicit TickScene(bool smooth) {
        FillTicks();
        CTickWnd::ClearLayoutTemplate();
        CConfig* config = CConfig::GetInstance();
        config->m_nIntSettings[8] = 1;
        config->m_nIntSettings[12] = 1;
        config->m_nIntSettings[14] = smooth ? 1 : 0;
        config->m_clrScheme[0] = RGB(26, 26, 26);
        config->m_clrScheme[2] = RGB(70, 70, 70);
        host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1);
        for (int layer : {0, 1, 2})
            screen.AddLayer(layer);
        chart.m_pDrawLayers = layers;
        screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
        chart.SetSubPaneCount(3);
        chart.m_subSeries[0]->m_strName = u"VOL";
        chart.m_subSeries[1]->m_strName = u"MACD";
        chart.m_dStep = 0.125;
        chart.SetActive(true);
        chart.SetSymbol(kCode);
        chart.ComputeIndicatorsOnce();
        chart.m_bCrossHair = true;
        chart.OnMouseEnter();
        chart.OnMouseMove(kWidth / 2, 300);
        FullPaint();
    }
    void FullPaint() {
        screen.InvalidateWnd(0, &chart, nullptr);
        screen.UpdateWindow();
    }
};

void BM_TickFrame(benchmark::State& state) {
    TickScene scene(state.range(0) != 0);
    for (auto _ : state)
        scene.FullPaint();
    state.counters["ticks"] = scene.chart.Count();
    state.counters["hover_rows"] = static_cast<double>(scene.chart.m_infoItems.size());
}
BENCHMARK(BM_TickFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
