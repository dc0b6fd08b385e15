// One memory-bitmap frame of 1920 x 1080: background, 10,000 one-pixel line segments (chart-like, up to
// 64 pixels long, in a few pens, some XOR) and 2,000 short texts (prices and times).

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/Application.h"
#include "platform/DC.h"
#include "platform/Gdi.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSegments = 10000;
constexpr int kTexts = 2000;

struct Scene {
    std::vector<POINT> from, to;
    std::vector<POINT> textAt;
    std::vector<CString> texts;
    Scene() {
        std::uint32_t v = 2024;
        auto next = [&v](int n) {
            v = v * 1664525u + 1013904223u;
            return static_cast<int>((v >> 8) % static_cast<std::uint32_t>(n));
        };
        for (int i = 0; i < kSegments; ++i) {
            POINT a{next(kWidth), next(kHeight)};
            from.push_back(a);
            to.push_back(POINT{a.x + next(129) - 64, a.y + next(129) - 64});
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

// What the frame draws: bit 0 the background, bit 1 the lines, bit 2 the texts.
void PaintFrame(benchmark::State& state, int parts) {
    static Scene scene;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    CBitmap* old = dc.SelectObject(&bitmap);
    CPen up(PS_SOLID, 1, RGB(255, 60, 60)), down(PS_SOLID, 1, RGB(60, 200, 90)), grid(PS_DOT, 1, RGB(90, 90, 90));
    CPen* pens[] = {&up, &down, &grid};
    CFont font;
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(16, 16, 24));
    for (auto _ : state) {
        if (parts & 1)
            dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(16, 16, 24));
        if (parts & 2) {
            CPen* oldPen = dc.SelectObject(&up);
            dc.SetBkMode(TRANSPARENT);
            for (int i = 0; i < kSegments; ++i) {
                if (i % 1000 == 0) {
                    dc.SelectObject(pens[(i / 1000) % 3]);
                    dc.SetROP2((i / 1000) % 5 == 4 ? R2_XORPEN : R2_COPYPEN);
                }
                dc.MoveTo(scene.from[i].x, scene.from[i].y);
                dc.LineTo(scene.to[i].x, scene.to[i].y);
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
BENCHMARK(BM_PaintFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Background)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Texts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    PlatformInitApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
