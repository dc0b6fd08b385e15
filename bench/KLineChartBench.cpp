// The K-line chart's budgets on a 1920 x 1080 screen: a full frame (candles with MA, VOL, MACD and KDJ panes,
// the cross-hair on, every layer painted) at W 3 and W 1 with smooth curves off and on, beside the device's
// plain drawing of as many one-pixel segments and rectangles; scroll and zoom steps over a store of 100,000 and
// of 10,000 one-minute bars with the indicator computations each step made; a live quote merged and its strip
// repainted; MACD recomputed over 100,000 bars beside a fused hand-written loop; the anti-aliased line writer
// beside the device's MoveTo/LineTo.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "charts/kline/KLineWnd.h"
#include "charts/kline/TGraphics.h"
#include "core/Config.h"
#include "marketdata/Data.h"
#include "platform/DC.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"
#include "support/ChartBenchData.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCode = chartbench::kBenchCode;
constexpr DWORD kStart = 1600000000u;

// KDJ and the main chart's MA on top of the shared VOL and MACD.
const char kKdjMa[] = R"([KDJ]
common=1
param=N,2,100,9
param=M1,2,50,3
param=M2,2,50,3
lines=20,50,80
formula=RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;
formula=K:SMA(RSV,M1,1);
formula=D:SMA(K,M2,1);
formula=J:3*K-2*D;
[MA]
main=1
common=1
param=M1,1,300,5
param=M2,1,300,10
param=M3,1,300,20
param=M4,1,300,60
formula=MA1:MA(CLOSE,M1);
formula=MA2:MA(CLOSE,M2);
formula=MA3:MA(CLOSE,M3);
formula=MA4:MA(CLOSE,M4);
)";

// A fresh hub holding one product with n one-minute bars and the four indicators.
void FillStore(int bars) {
    chartbench::ResetHub({chartbench::kVolMacd, kKdjMa});
    chartbench::SaveWaveBars(PERIOD_MIN1, kStart, 60, bars);
}

struct Scene {
    CWnd host;
    CVirtualScreen screen;
    CKLineWnd chart;

    Scene(int bars, int width, bool smooth) {
        FillStore(bars);
        CKLineWnd::ClearSharedLastLayout();
        CConfig* config = CConfig::GetInstance();
        config->m_nIntSettings[14] = smooth ? 1 : 0;
        config->m_clrScheme[0] = RGB(26, 26, 26);
        config->m_clrScheme[2] = RGB(70, 70, 70);
        host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1);
        for (int layer : {0, 1, 2})
            screen.AddLayer(layer);
        screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
        chart.m_nRightBlank = 0;
        chart.m_nBarWidth = width;
        chart.m_nHalfGap = width / 2;
        chart.SetPeriod(PERIOD_MIN1, FALSE);
        chart.SelectIndicator(u"MA");
        chart.SetSubPaneCount(4);
        const char16_t* names[3] = {u"VOL", u"MACD", u"KDJ"};
        for (int i = 0; i < 3; ++i)
            chart.m_subSeries[static_cast<std::size_t>(i)]->m_strName = names[i];
        chart.SetActive(TRUE);
        chart.SetProduct(kCode);
        chart.m_bIndicatorsReady = 1;
        chart.RecalcAllIndicators();
        for (int p = 0; p < 5; ++p)
            chart.RecalcPaneRange(p);
        chart.m_bMouseInside = TRUE;
        chart.m_bCrossHair = TRUE;
        chart.m_nMouseX = kWidth / 2;
        chart.m_nMouseY = 200;
        chart.UpdateBarInfo();
        FullPaint();
    }
    void FullPaint() {
        chart.Redraw();
        screen.InvalidateWnd(2, &chart, nullptr);
        screen.UpdateWindow();
    }
};

void BM_Frame(benchmark::State& state) {
    Scene scene(100000, static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        scene.FullPaint();
    state.counters["bars"] = scene.chart.m_bars.nVisible;
}
BENCHMARK(BM_Frame)->Args({3, 0})->Args({3, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// The chart's own drawing of the three layers into a bitmap of the screen's size, without the screen's layer
// copies: the part that compares with the device baseline below.
void BM_ChartDrawOnly(benchmark::State& state) {
    Scene scene(100000, static_cast<int>(state.range(0)), state.range(1) != 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    for (auto _ : state) {
        scene.chart.Redraw();
        for (int layer : {0, 1, 2})
            scene.chart.OnDraw(layer, &dc);
        GdiFlush();
    }
    dc.SelectObject(old);
}
BENCHMARK(BM_ChartDrawOnly)->Args({3, 0})->Args({3, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// What the frame draws, drawn plainly into a bitmap of the same size: per bar two wick segments, a body, a
// volume bar and a MACD stick, and 11 curve segments (four MA, two volume averages, two MACD, three KDJ lines).
void BM_DeviceBaseline(benchmark::State& state) {
    const int bars = static_cast<int>(state.range(0));
    const int pitch = kWidth / bars;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    CPen pen(PS_SOLID, 1, RGB(200, 80, 80));
    CPen* oldPen = dc.SelectObject(&pen);
    for (auto _ : state) {
        dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(26, 26, 26));
        for (int i = 0; i < bars; ++i) {
            const int x = i * std::max(1, pitch);
            const int y = 200 + (i * 37) % 300;
            dc.MoveTo(x + 1, y - 20);
            dc.LineTo(x + 1, y);
            dc.MoveTo(x + 1, y + 30);
            dc.LineTo(x + 1, y + 50);
            dc.FillSolidRect(x, y, std::max(1, pitch - 1), 30, RGB(60, 200, 90));
            dc.FillSolidRect(x, 700, std::max(1, pitch - 1), 40 + i % 30, RGB(60, 200, 90));
            dc.FillSolidRect(x, 860, std::max(1, pitch - 1), 20 + i % 20, RGB(200, 60, 60));
            for (int k = 0; k < 11; ++k) {
                dc.MoveTo(x, 100 + k * 80 + (i * 7) % 30);
                dc.LineTo(x + pitch, 100 + k * 80 + ((i + 1) * 7) % 30);
            }
        }
        GdiFlush();
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(old);
}
BENCHMARK(BM_DeviceBaseline)->Arg(460)->Arg(1839)->Unit(benchmark::kMillisecond);

// One step of each kind, with its repaint; range(0) the store's bars, range(1) the kind.
void BM_ScrollStep(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), 3, false);
    CKLineWnd& c = scene.chart;
    const int kind = static_cast<int>(state.range(1));
    const long long before = GetIndicatorComputeCount();
    long long steps = 0;
    bool flip = false;
    const int pitch = c.m_nBarWidth + c.m_nHalfGap;
    c.ScrollPageLeft();
    c.ScrollPageLeft();
    const long long start = GetIndicatorComputeCount();
    for (auto _ : state) {
        flip = !flip;
        switch (kind) {
        case 0: // a one-bar drag step, back and forth
            c.m_bDateDrag = TRUE;
            c.DragScroll(c.m_nDragX + (flip ? pitch : -pitch));
            break;
        case 1: // Ctrl+Left and Ctrl+Right
            flip ? c.ScrollPageLeft() : c.ScrollPageRight();
            break;
        case 2: // the half-page buttons
            flip ? c.ScrollHalfPageLeft() : c.ScrollHalfPageRight();
            break;
        case 3: // zoom in and out
            flip ? c.ZoomIn() : c.ZoomOut();
            break;
        case 4: // a cross-hair step (no scroll)
            c.OnKeyDown(flip ? VK_LEFT : VK_RIGHT);
            break;
        case 5: // a repaint alone
            c.Redraw();
            break;
        }
        scene.screen.UpdateWindow();
        ++steps;
    }
    (void)before;
    state.counters["calc_per_step"] =
        static_cast<double>(GetIndicatorComputeCount() - start) / static_cast<double>(std::max<long long>(1, steps));
}
BENCHMARK(BM_ScrollStep)
    ->ArgsProduct({{100000, 10000}, {0, 1, 2, 3, 4, 5}})
    ->ArgNames({"store", "kind"})
    ->Unit(benchmark::kMillisecond);

// A quote filed into the last bar, merged, and the dirty strip repainted.
void BM_LiveQuote(benchmark::State& state) {
    Scene scene(100000, 3, false);
    wire::FeedQuote q;
    q.nCodeId = kCode;
    q.nTime = static_cast<std::int32_t>(kStart + 99999 * 60 + 10);
    q.fCurVolume = 1.0f;
    int i = 0;
    for (auto _ : state) {
        q.fPrice = 1800.0f + static_cast<float>(i++ % 3) * 0.01f;
        CData::GetInstance()->m_kline.UpdateLiveBars(kCode, &q);
        scene.chart.UpdateData(kCode, FALSE);
        scene.screen.UpdateWindow();
    }
}
BENCHMARK(BM_LiveQuote)->Unit(benchmark::kMicrosecond);

// MACD over 100,000 bars as the chart asks for it (CalcIndicator, which keeps the compiled engine between
// computations and re-runs it), beside a fused loop.
void BM_MacdEngine(benchmark::State& state) {
    FillStore(100000);
    const auto rows = CData::GetInstance()->m_kline.GetStoredBars(kCode, PERIOD_MIN1, 0);
    auto result = std::make_unique<IndicatorResult>();
    for (auto _ : state)
        CData::GetInstance()->m_kline.CalcIndicator(u"MACD", rows.data(), PERIOD_MIN1, 0, static_cast<int>(rows.size()),
                                                    0, result.get());
}
BENCHMARK(BM_MacdEngine)->Unit(benchmark::kMillisecond);

void BM_MacdFusedLoop(benchmark::State& state) {
    FillStore(100000);
    const auto rows = CData::GetInstance()->m_kline.GetStoredBars(kCode, PERIOD_MIN1, 0);
    std::vector<double> dif(rows.size()), dea(rows.size()), macd(rows.size());
    for (auto _ : state) {
        double s = rows[0].m_fClose, l = s, d = 0.0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double c = rows[i].m_fClose;
            s = (2 * c + 11 * s) / 13;
            l = (2 * c + 25 * l) / 27;
            dif[i] = s - l;
            d = i == 0 ? dif[i] : (2 * dif[i] + 8 * d) / 10;
            dea[i] = d;
            macd[i] = (dif[i] - d) * 2;
        }
        benchmark::DoNotOptimize(macd.data());
    }
}
BENCHMARK(BM_MacdFusedLoop)->Unit(benchmark::kMillisecond);

// 20,000 curve segments of 3 to 12 pixels across a 1920 x 1080 buffer.
std::vector<RECT> Segments() {
    std::vector<RECT> out;
    int x = 0;
    int y = 540;
    for (int i = 0; i < 20000; ++i) {
        const int dx = 3 + i % 4;
        const int dy = (i * 7919) % 13 - 6;
        if (x + dx >= kWidth) {
            x = 0;
            y = 100 + (i * 31) % 900;
        }
        out.push_back(RECT{x, y, x + dx, std::clamp(y + dy, 0, kHeight - 1)});
        x += dx;
        y = out.back().bottom;
    }
    return out;
}

void BM_SmoothLines(benchmark::State& state) {
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(kWidth * kHeight), 0x001A1A1Au);
    CTGraphics g;
    g.m_pBits = bits.data();
    g.m_nWidth = kWidth;
    g.m_nHeight = kHeight;
    const auto segments = Segments();
    for (auto _ : state)
        for (const RECT& s : segments)
            g.DrawLine(s.left, s.top, s.right, s.bottom, RGB(230, 200, 60));
}
BENCHMARK(BM_SmoothLines)->Unit(benchmark::kMillisecond);

void BM_DeviceLines(benchmark::State& state) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    CPen pen(PS_SOLID, 1, RGB(230, 200, 60));
    CPen* oldPen = dc.SelectObject(&pen);
    const auto segments = Segments();
    for (auto _ : state) {
        for (const RECT& s : segments) {
            dc.MoveTo(s.left, s.top);
            dc.LineTo(s.right, s.bottom);
        }
        GdiFlush();
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(old);
}
BENCHMARK(BM_DeviceLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
