// One memory-bitmap frame of 1920 x 1080 as a chart paints it: background, 10,000 one-pixel line segments
// (a dotted grid, candle wicks and eight indicator curves of short connected segments, one curve in XOR) and
// 2,000 short texts (prices and times). A second set of segments, random in place, direction and length up
// to 64 pixels, measures lines with no locality at all.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "support/BenchMain.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSegments = 10000;
constexpr int kTexts = 2000;

struct Segment {
    POINT from, to;
    int pen; // 0 rising, 1 falling, 2 grid (dotted), 3 curve
    bool xor_;
};

struct Scene {
    std::vector<Segment> chart, random;
    std::vector<POINT> textAt;
    std::vector<CString> texts;
    Scene() {
        std::uint32_t v = 2024;
        auto next = [&v](int n) {
            v = v * 1664525u + 1013904223u;
            return static_cast<int>((v >> 8) % static_cast<std::uint32_t>(n));
        };
        // Grid: 20 horizontal and 20 vertical dotted lines.
        for (int i = 0; i < 20; ++i) {
            int y = 40 + i * 50, x = 60 + i * 92;
            chart.push_back(Segment{{0, y}, {kWidth, y}, 2, false});
            chart.push_back(Segment{{x, 0}, {x, kHeight}, 2, false});
        }
        // Candle wicks: 2,000 vertical lines.
        for (int i = 0; i < 2000; ++i) {
            int x = i * kWidth / 2000, y = 100 + next(800);
            chart.push_back(Segment{{x, y}, {x, y + 5 + next(60)}, i % 2, false});
        }
        // Curves: the rest, eight random walks across the width.
        const int curves = 8, perCurve = (kSegments - static_cast<int>(chart.size())) / curves;
        for (int c = 0; c < curves; ++c) {
            POINT p{0, 200 + c * 90};
            for (int i = 0; i < perCurve; ++i) {
                POINT q{(i + 1) * kWidth / perCurve, std::clamp<int>(p.y + next(21) - 10, 0, kHeight - 1)};
                chart.push_back(Segment{p, q, 3, c == curves - 1});
                p = q;
            }
        }
        while (static_cast<int>(chart.size()) < kSegments)
            chart.push_back(Segment{{0, 0}, {kWidth, kHeight}, 3, false});
        for (int i = 0; i < kSegments; ++i) {
            POINT a{next(kWidth), next(kHeight)};
            random.push_back(Segment{a, {a.x + next(129) - 64, a.y + next(129) - 64}, i % 3, i % 5 == 4});
        }
        for (int i = 0; i < kTexts; ++i) {
            textAt.push_back(POINT{next(kWidth - 60), next(kHeight - 14)});
            CString s;
            if (i % 3 == 0)
                s.Format(u"%02d:%02d:%02d", next(24), next(60), next(60));
            else
                s.Format(u"%d.%02d", 1000 + next(2000), next(100));
            texts.push_back(s);
        }
    }
};

// What the frame draws: bit 0 the background, bit 1 the chart's lines, bit 2 the texts, bit 3 the random lines.
void PaintFrame(benchmark::State& state, int parts) {
    static Scene scene;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    CBitmap* old = dc.SelectObject(&bitmap);
    CPen up(PS_SOLID, 1, RGB(255, 60, 60)), down(PS_SOLID, 1, RGB(60, 200, 90)), grid(PS_DOT, 1, RGB(90, 90, 90)),
        curve(PS_SOLID, 1, RGB(240, 200, 60));
    CPen* pens[] = {&up, &down, &grid, &curve};
    CFont font;
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(16, 16, 24));
    for (auto _ : state) {
        if (parts & 1)
            dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(16, 16, 24));
        if (parts & (2 | 8)) {
            const std::vector<Segment>& segments = (parts & 2) ? scene.chart : scene.random;
            CPen* oldPen = dc.SelectObject(&up);
            dc.SetBkMode(TRANSPARENT);
            int pen = -1;
            bool xorMode = false;
            for (const Segment& sg : segments) {
                if (sg.pen != pen) {
                    pen = sg.pen;
                    dc.SelectObject(pens[pen]);
                }
                if (sg.xor_ != xorMode) {
                    xorMode = sg.xor_;
                    dc.SetROP2(xorMode ? R2_XORPEN : R2_COPYPEN);
                }
                dc.MoveTo(sg.from);
                dc.LineTo(sg.to);
            }
            dc.SetROP2(R2_COPYPEN);
            dc.SelectObject(oldPen);
        }
        if (parts & 4) {
            CFont* oldFont = dc.SelectObject(&font);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(RGB(230, 230, 230));
            for (int i = 0; i < kTexts; ++i)
                dc.TextOut(scene.textAt[i].x, scene.textAt[i].y, scene.texts[i]);
            dc.SelectObject(oldFont);
        }
        benchmark::DoNotOptimize(bitmap.GetBits()[kWidth * 540 + 960]);
    }
    dc.SelectObject(old);
}

// The whole frame: the figure the budget (8 ms) is about.
void BM_PaintFrame(benchmark::State& state) {
    PaintFrame(state, 7);
}
void BM_Background(benchmark::State& state) {
    PaintFrame(state, 1);
}
void BM_Lines(benchmark::State& state) {
    PaintFrame(state, 2);
}
void BM_Texts(benchmark::State& state) {
    PaintFrame(state, 4);
}
// The same frame with the random segments instead of the chart's.
void BM_PaintFrameRandomLines(benchmark::State& state) {
    PaintFrame(state, 1 | 4 | 8);
}
void BM_RandomLines(benchmark::State& state) {
    PaintFrame(state, 8);
}

BENCHMARK(BM_PaintFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Background)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Texts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFrameRandomLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
