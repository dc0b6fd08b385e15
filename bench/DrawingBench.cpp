// The drawing tools' budgets on a 1920 x 1080 pane: a hit test that misses all of 500 mixed drawn objects
// (lines, fans, ratio tools, regression tools over 100 slots, arrows, texts), and one rubber-band move of a
// line across the chart (the old band erased and the new one drawn NOT-XOR on the window).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawTools.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"
#include "ui/widgets/VirtualScreen.h"
#include "ui/widgets/VirtualWnd.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSlots = 1400;
constexpr double kSlot = 1.25;
constexpr DWORD kFirst = 1700000000u;

// A 1920 x 1080 chart of 1,400 one-minute slots with a price wave, plot 101..1819 x 16..1054.
class BenchKind : public CDrawChartKind {
public:
    CVirtualScreen* pScreen = nullptr;
    CVirtualWnd* pWidget = nullptr;
    RECT GetPlotRect(int) const override { return RECT{101, 16, kWidth - 101, kHeight - 26}; }
    bool HasData() const override { return true; }
    // Truncates and does not clamp, so an x outside the chart can give a negative slot or one past
    // the end; callers limit it themselves.
    int Slot(int x) const { return static_cast<int>((x - 101) / kSlot); }
    // Moves x to the left edge of its slot: 150 is in slot 39, whose edge 149.75 is cut to 149.
    int SnapX(int x) const override { return static_cast<int>(Slot(x) * kSlot + 101); }
    // 1,400 slots of 1.25 pixels end at x 1851, beyond the plot's right edge at 1819.
    int GetLastX() const override { return static_cast<int>(kSlots * kSlot + 101); }
    int GetLastSlotX() const override { return static_cast<int>((kSlots - 1) * kSlot + 101); }
    double GetSlotWidth() const override { return kSlot; }
    int GetFirstX() const override { return 101; }
    float PriceAtY(int y, int) const override { return 2000.0f - static_cast<float>(y) * 0.1f; }
    int GetFanLimitX() const override { return GetLastX(); }
    // Covers the slots from x1 up to but not including that of x2, clamped to the chart, and adds
    // nothing when x2 is not in a later slot. The wave stays within y 500 to 699 for kind 1 and
    // rises 10 pixels for each kind above it.
    void GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& points) const override {
        for (int i = std::max(Slot(x1), 0); i < std::min(Slot(x2), kSlots); ++i)
            points.push_back(POINT{static_cast<int>(i * kSlot + 101), 500 + (i * 37) % 200 - (nKind - 1) * 10});
    }
    // The time stays at the first slot and the whole distance goes into dOffset, fraction
    // included; x 151 gives an offset of 40.
    DrawLineAnchor AnchorOfPoint(POINT pt, int) const override {
        return DrawLineAnchor{kFirst, (pt.x - 101) / kSlot, PriceAtY(pt.y, 0)};
    }
    // Turns whole slots of offset into minutes and drops the fraction, so an offset of 40.8 adds
    // 2,400 seconds. A negative offset works too, as the unsigned sum wraps round to an earlier
    // time.
    bool NormalizeAnchor(DrawLineAnchor& a) const override {
        a.dwTime += 60u * static_cast<DWORD>(static_cast<int>(a.dOffset));
        a.dOffset = 0;
        return true;
    }
    // Takes x from dwTime alone and ignores dOffset, so the anchor has to be normalized first. A
    // time before kFirst would wrap in the unsigned subtraction.
    bool AnchorToPoint(const DrawLineAnchor& a, int, POINT& pt) const override {
        pt.x = static_cast<int>((a.dwTime - kFirst) / 60 * kSlot + 101);
        pt.y = static_cast<int>((2000.0f - a.fPrice) / 0.1f);
        return true;
    }
    DWORD GetFirstTime() const override { return kFirst; }
    DWORD GetLastTime() const override { return kFirst + 60u * (kSlots - 1); }
    // The lower bound is tested first, which keeps t - kFirst from wrapping.
    bool IsSlotTime(DWORD t) const override { return t >= kFirst && t <= GetLastTime() && (t - kFirst) % 60 == 0; }
    // Expects b no earlier than a, since the difference is unsigned.
    int CountSteps(DWORD a, DWORD b) const override { return static_cast<int>((b - a) / 60); }
    DWORD StepTime(DWORD t, int n) const override { return t + 60u * static_cast<DWORD>(n); }
    int GetPeriodCode() const override { return 16; }
    CVirtualScreen* GetScreen() const override { return pScreen; }
    CVirtualWnd* GetWidget() const override { return pWidget; }
    CString GetFilePath(int) const override { return CString(); }
};

class BenchWidget : public CVirtualWnd {
public:
    CDrawLayer* pLayer = nullptr;
    // Layer 0 is the background, 1 the finished objects and -1 the object being edited. With
    // pLayer unset only the background is painted.
    void OnDraw(int nLayer, CDC* pDC) override {
        if (nLayer == 0)
            pDC->FillSolidRect(0, 0, kWidth, kHeight, RGB(26, 26, 26));
        else if (nLayer == 1 && pLayer)
            pLayer->Draw(pDC);
        else if (nLayer == -1 && pLayer)
            pLayer->DrawEditing(pDC);
    }
};

struct Scene {
    CWnd host;
    CVirtualScreen screen;
    BenchKind kind;
    BenchWidget widget;
    // The order of these members matters: state is built from tool and layer from state, and
    // members are initialized as declared.
    int tool = kDrawToolNone;
    DrawKindState state{tool};
    CDrawLayer layer{state, std::make_unique<CFenShiDrawLine>()};

    Scene() {
        host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1);
        screen.AddLayer(0);
        screen.AddLayer(1);
        widget.pLayer = &layer;
        screen.AddWnd(&widget, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
        // The chart kind gets its screen and widget before the layer is given the kind, so the
        // layer can never see null ones.
        kind.pScreen = &screen;
        kind.pWidget = &widget;
        layer.SetChartKind(&kind, 0);
        // The first full paint happens here, before either benchmark starts timing.
        screen.InvalidateWnd(0, &widget, nullptr);
        screen.UpdateWindow();
    }

    // 500 objects of the mixed kinds spread over the upper part of the plot; the point (1700, 1000) lies on none.
    void Fill() {
        // Twenty types taken in turn make 25 objects of each.
        const int types[] = {0, 24, 4, 5, 7, 8, 10, 28, 11, 12, 2, 21, 26, 27, 19, 20, 29, 22, 1, 3};
        for (int i = 0; i < 500; ++i) {
            auto o = std::make_unique<CDrawLineObject>();
            o->m_nToolType = types[i % 20];
            // Objects begin at x 150 to 1437 and y 100 to 599, and their second anchor is 120 or
            // 125 pixels to the right and 40 higher.
            const int x = 150 + (i * 13) % 1300, y = 100 + (i * 7) % 500;
            // Types 11 and 12 get 125 pixels, exactly 100 slots of 1.25.
            const int width = o->m_nToolType == 11 || o->m_nToolType == 12 ? static_cast<int>(100 * kSlot) : 120;
            o->m_begin = kind.AnchorOfPoint(POINT{x, y}, 0);
            o->m_end = kind.AnchorOfPoint(POINT{x + width, y - 40}, 0);
            if (o->m_nToolType == 22) {
                o->m_strText = u"Support";
                o->m_font.lfHeight = -12;
                o->m_font.lfWeight = 400;
            }
            o->m_clr = o->m_clr2 = RGB(255, 200, 0);
            layer.Append(std::move(o));
        }
        // Done once after all objects are in, as the pixel positions are worked out for the whole
        // list.
        layer.MapObjectsToPixels();
        layer.GetPainter()->SetPlotRect(kind.GetPlotRect(0));
    }
};

void BM_HitTestMissOf500(benchmark::State& state) {
    Scene scene;
    scene.Fill();
    CFenShiDrawLine* painter = scene.layer.GetPainter();
    bool hit = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(hit = painter->HitTest(1700, 1000));
    // Reported so that a run over an empty scene or one that hits something can be told from a
    // true miss; hit should read 0.
    state.counters["zones"] = static_cast<double>(painter->GetZones().size());
    state.counters["hit"] = hit ? 1 : 0;
}
BENCHMARK(BM_HitTestMissOf500)->Unit(benchmark::kMicrosecond);

// The rubber band of a segment tool swept between two ends across the chart: each move erases the old band and
// draws the new one NOT-XOR on the window.
void BM_RubberBandMove(benchmark::State& state) {
    Scene scene;
    // Set before the click, because the tool chosen at that moment decides what the click starts.
    scene.tool = 0;
    // A press and release on one spot sets the first end near the lower left corner; the moves
    // that follow then stretch the band with no button held.
    scene.layer.OnLButtonDown(120, 1040);
    scene.layer.OnLButtonUp(120, 1040);
    int i = 0;
    for (auto _ : state) {
        // The two ends differ, so the band really changes on each move, and both make it span
        // almost the whole plot.
        const bool odd = (++i & 1) != 0;
        scene.layer.OnMouseMove(odd ? 1810 : 1805, odd ? 20 : 30);
    }
    // 1 means the segment was still being placed after the last move, so the moves did drag a
    // band.
    state.counters["placing"] = scene.layer.m_bPlacing ? 1 : 0;
}
BENCHMARK(BM_RubberBandMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
