// The drawing tools on a live 1920 x 1080 K-line chart of 10,000 one-minute bars (W 5) through the K-line
// layer: a hit test that misses all of 500 mixed drawn objects, one rubber-band move of a line across the chart,
// and the layer's draw of the 500 objects, which re-grids the cycle tools and runs the mapping pass (anchors
// through the bar store) before it draws the zones, on every repaint while the user scrolls.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "charts/drawing/KlineDrawLayer.h"
#include "charts/kline/KLineWnd.h"
#include "core/Config.h"
#include "platform/DC.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"
#include "support/ChartBenchData.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr DWORD kStart = 1600000000u;

struct Scene {
    CWnd host;
    CVirtualScreen screen;
    CKLineWnd chart;
    CKlineDrawLayer layers[CKLineWnd::kPaneCount];

    Scene() {
        chartbench::ResetHub({chartbench::kVolMacd});
        chartbench::SaveWaveBars(PERIOD_MIN1, kStart, 60, 10000);
        CKLineWnd::ClearSharedLastLayout();
        host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1);
        for (int layer : {0, 1, 2})
            screen.AddLayer(layer);
        chart.m_pDrawLayers = layers;
        for (int p = 0; p < CKLineWnd::kPaneCount; ++p)
            layers[p].SetChart(&chart, p);
        screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
        chart.m_nRightBlank = 0;
        chart.m_nBarWidth = 5;
        chart.m_nHalfGap = 2;
        chart.SetPeriod(PERIOD_MIN1, FALSE);
        chart.SetActive(TRUE);
        chart.SetProduct(chartbench::kBenchCode);
        screen.InvalidateWnd(0, &chart, nullptr);
        screen.UpdateWindow();
    }
    ~Scene() { chart.m_pDrawLayers = nullptr; }
    DWORD T(int i) const { return chart.m_bars.rows[static_cast<std::size_t>(i)].m_dwTime; }

    // 500 objects of the mixed kinds over the visible bars of the main pane, in its upper half. Without the
    // cycle tools (whose lines cross the whole pane height) the point at the lower right of the plot lies on none.
    void Fill(bool bCycles) {
        CKlineDrawLayer& l = layers[0];
        const int f = chart.m_bars.nFirstVisible, n = chart.m_bars.nVisible;
        const float top = chart.YToValue(chart.GetPanePlotTop(0) + 40, 0);
        const float bottom = chart.YToValue(chart.GetPanePlotTop(0) + 300, 0);
        const int types[] = {0, 24, 4, 5, 7, 8, 10, 28, 11, 12, 2, 21, 26, 27, 19, 20, 29, 22, 1, 3};
        for (int i = 0; i < 500; ++i) {
            auto o = std::make_unique<CDrawLineObject>();
            o->m_nToolType = types[i % 20];
            if (bCycles && (o->m_nToolType == 2 || o->m_nToolType == 3))
                o->m_nToolType = o->m_nToolType == 2 ? 14 : 15;
            const int a = (i * 13) % (n - 60);
            const int span = o->m_nToolType == 11 || o->m_nToolType == 12 ? 50 : 15;
            const float p = bottom + (top - bottom) * static_cast<float>((i * 7) % 100) / 100.0f;
            o->m_begin = DrawLineAnchor{T(f + a), 0.0, p};
            o->m_end = DrawLineAnchor{T(f + a + span), 0.0, p + (top - bottom) / 10.0f};
            if (o->m_nToolType == 22) {
                o->m_strText = u"Support";
                o->m_font.lfHeight = -12;
                o->m_font.lfWeight = 400;
            }
            o->m_clr = o->m_clr2 = RGB(255, 200, 0);
            l.Append(std::move(o));
        }
        l.MapObjectsToPixels();
        l.GetPainter()->SetPlotRect(l.GetChartKind()->GetPlotRect(0));
    }
    POINT Miss() const {
        const RECT plot = layers[0].GetChartKind()->GetPlotRect(0);
        return POINT{plot.right - 5, plot.bottom - 5};
    }
};

void BM_KlineHitTestMissOf500(benchmark::State& state) {
    Scene scene;
    scene.Fill(false);
    CFenShiDrawLine* painter = scene.layers[0].GetPainter();
    const POINT miss = scene.Miss();
    bool hit = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(hit = painter->HitTest(miss.x, miss.y));
    state.counters["zones"] = static_cast<double>(painter->GetZones().size());
    state.counters["hit"] = hit ? 1 : 0;
}
BENCHMARK(BM_KlineHitTestMissOf500)->Unit(benchmark::kMicrosecond);

// The rubber band of a segment swept between two ends across the chart: each move erases the old band and draws
// the new one NOT-XOR on the window.
void BM_KlineRubberBandMove(benchmark::State& state) {
    Scene scene;
    g_nKlineDrawTool = 0;
    const RECT plot = scene.layers[0].GetChartKind()->GetPlotRect(0);
    scene.layers[0].OnLButtonDown(plot.left + 20, plot.bottom - 10);
    scene.layers[0].OnLButtonUp(plot.left + 20, plot.bottom - 10);
    int i = 0;
    for (auto _ : state) {
        const bool odd = (++i & 1) != 0;
        scene.layers[0].OnMouseMove(odd ? plot.right - 10 : plot.right - 15, odd ? plot.top + 5 : plot.top + 15);
    }
    state.counters["placing"] = scene.layers[0].m_bPlacing ? 1 : 0;
    g_nKlineDrawTool = kDrawToolNone;
}
BENCHMARK(BM_KlineRubberBandMove)->Unit(benchmark::kMicrosecond);

// The main pane layer's draw of 500 objects (cycle tools among them) into a bitmap of the chart's size:
// re-grid, mapping pass, zones.
void BM_KlineLayerDrawOf500(benchmark::State& state) {
    Scene scene;
    scene.Fill(true);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    for (auto _ : state)
        scene.layers[0].Draw(&dc);
    dc.SelectObject(old);
    state.counters["zones"] = static_cast<double>(scene.layers[0].GetPainter()->GetZones().size());
}
BENCHMARK(BM_KlineLayerDrawOf500)->Unit(benchmark::kMicrosecond);

// The painter's part of that draw alone: the 500 zones drawn.
void BM_KlinePainterDrawAllOf500(benchmark::State& state) {
    Scene scene;
    scene.Fill(true);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    for (auto _ : state)
        scene.layers[0].GetPainter()->DrawAll(&dc);
    dc.SelectObject(old);
}
BENCHMARK(BM_KlinePainterDrawAllOf500)->Unit(benchmark::kMicrosecond);

// The mapping pass alone over the 500 objects.
void BM_KlineMappingPassOf500(benchmark::State& state) {
    Scene scene;
    scene.Fill(true);
    for (auto _ : state)
        scene.layers[0].MapObjectsToPixels();
    state.counters["zones"] = static_cast<double>(scene.layers[0].GetPainter()->GetZones().size());
}
BENCHMARK(BM_KlineMappingPassOf500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
