// The chart screen's repaint budgets on a 1920 x 1080 screen with layers 0, 1 and 2 and one chart-sized
// widget: a cross-hair move (the old and the new cross-hair's one-pixel lines marked dirty on layer 2, then
// one paint) should stay under 2 ms; the whole widget marked dirty on layer 0 and painted is measured beside
// it for comparison.

#include <benchmark/benchmark.h>

#include "platform/DC.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A stand-in chart body: background, grid lines and 240 candles on layer 0, a few drawn objects on layer 1,
// the cross-hair on layer 2.
class ChartWnd : public CVirtualWnd {
public:
    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override {
        m_cx = cx;
        m_cy = cy;
    }
    void OnDraw(int nLayer, CDC* pDC) override {
        if (nLayer == 0) {
            pDC->FillSolidRect(0, 0, m_cx, m_cy, RGB(16, 18, 22));
            for (int y = 0; y < m_cy; y += 60)
                pDC->FillSolidRect(0, y, m_cx, 1, RGB(50, 50, 60));
            for (int i = 0; i < 240; ++i) {
                const int x = 10 + i * 8;
                const int top = 200 + (i * 37) % 500;
                const COLORREF c = i % 3 ? RGB(220, 60, 60) : RGB(60, 200, 90);
                pDC->FillSolidRect(x + 3, top - 20, 1, 140, c);
                pDC->FillSolidRect(x, top, 7, 100, c);
            }
        } else if (nLayer == 1) {
            CPen pen(PS_SOLID, 1, RGB(230, 200, 60));
            CPen* old = pDC->SelectObject(&pen);
            pDC->MoveTo(100, 800);
            pDC->LineTo(1700, 300);
            pDC->SelectObject(old);
        } else if (nLayer == 2) {
            pDC->FillSolidRect(m_crossX, 0, 1, m_cy, RGB(200, 200, 200));
            pDC->FillSolidRect(0, m_crossY, m_cx, 1, RGB(200, 200, 200));
        }
    }
    int m_cx = 0;
    int m_cy = 0;
    int m_crossX = 500;
    int m_crossY = 400;
};

struct Fixture {
    CWnd host;
    CVirtualScreen screen;
    ChartWnd chart;

    Fixture() {
        host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1);
        for (int layer : {0, 1, 2})
            screen.AddLayer(layer);
        screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
        screen.UpdateWindow();
    }
    void MarkCross() {
        const RECT vertical{chart.m_crossX, 0, chart.m_crossX + 1, kHeight};
        const RECT horizontal{0, chart.m_crossY, kWidth, chart.m_crossY + 1};
        screen.InvalidateWnd(2, &chart, &vertical);
        screen.InvalidateWnd(2, &chart, &horizontal);
    }
};

void BM_CrossHairMove(benchmark::State& state) {
    Fixture f;
    int step = 0;
    for (auto _ : state) {
        f.MarkCross(); // where it was
        ++step;
        f.chart.m_crossX = 300 + (step * 7) % 1300;
        f.chart.m_crossY = 200 + (step * 5) % 700;
        f.MarkCross(); // where it is now
        f.screen.UpdateWindow();
    }
}
BENCHMARK(BM_CrossHairMove)->Unit(benchmark::kMicrosecond);

void BM_WholeChartRepaint(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.screen.InvalidateWnd(0, &f.chart, nullptr);
        f.screen.UpdateWindow();
    }
}
BENCHMARK(BM_WholeChartRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
