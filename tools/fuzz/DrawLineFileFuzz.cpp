// libFuzzer target over the drawn-object file reader and a layer's mapping pass. Built and run by
// fuzz-inputs.sh drawline; not part of the normal build or test command.
//
// Each input is the text of a drawn-object file. It is parsed, the objects are mapped to pixels on a fixed slot
// grid (200 one-minute slots, 4 pixels wide, prices 100..200 over 300 pixels) and drawn on a memory DC. Whatever
// the file says: at most 10,000 objects, every mapped point lies within the clamped pixel range, and the text
// written from the objects reads back to the same text. Any crash, sanitizer report or hang is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawLineFile.h"
#include "charts/drawing/DrawTools.h"
#include "charts/intraday/ChartGeometry.h"
#include "platform/Application.h"
#include "platform/Encoding.h"

namespace {

constexpr DWORD kFirst = 1700000000u;
constexpr int kSlots = 200;

class FuzzChartKind : public CDrawChartKind {
public:
    RECT GetPlotRect(int) const override { return RECT{100, 16, 900, 316}; }
    bool HasData() const override { return true; }
    int SnapX(int x) const override { return ClampPixel(static_cast<double>((x - 100) / 4) * 4 + 100); }
    int GetLastX() const override { return 100 + 4 * kSlots; }
    int GetLastSlotX() const override { return 100 + 4 * (kSlots - 1); }
    double GetSlotWidth() const override { return 4.0; }
    int GetFirstX() const override { return 100; }
    float PriceAtY(int y, int) const override { return 200.0f - static_cast<float>(y - 16) / 3.0f; }
    int GetFanLimitX() const override { return GetLastX(); }
    void GetPointsBetween(int x1, int x2, int, std::vector<POINT>& points) const override {
        for (int x = std::max(x1, 100); x < std::min(x2, GetLastX()); x += 4)
            points.push_back(POINT{x, 16 + (x % 300)});
    }
    DrawLineAnchor AnchorOfPoint(POINT pt, int) const override {
        return DrawLineAnchor{kFirst, (pt.x - 100) / 4.0, PriceAtY(pt.y, 0)};
    }
    bool NormalizeAnchor(DrawLineAnchor& a) const override {
        const int n = static_cast<int>(a.dOffset);
        if (n != 0) {
            const DWORD t = StepTime(a.dwTime, n);
            if (t == 0)
                return false;
            a.dwTime = t;
        }
        a.dOffset = 0;
        return true;
    }
    bool AnchorToPoint(const DrawLineAnchor& a, int, POINT& pt) const override {
        const int i = CountSteps(kFirst, a.dwTime);
        if (i < 0)
            return false;
        pt.x = ClampPixel(100 + 4.0 * i + 4.0 * a.dOffset);
        pt.y = ClampPixel(16 + (200.0 - a.fPrice) * 3.0);
        return true;
    }
    DWORD GetFirstTime() const override { return kFirst; }
    DWORD GetLastTime() const override { return kFirst + 60u * (kSlots - 1); }
    bool IsSlotTime(DWORD t) const override { return t >= kFirst && t <= GetLastTime() && (t - kFirst) % 60 == 0; }
    int CountSteps(DWORD a, DWORD b) const override {
        if (!IsSlotTime(a) || !IsSlotTime(b) || b < a)
            return -1;
        return static_cast<int>((b - a) / 60);
    }
    DWORD StepTime(DWORD t, int n) const override {
        if (!IsSlotTime(t))
            return 0;
        const long long j = (t - kFirst) / 60 + static_cast<long long>(n);
        return j < 0 || j >= kSlots ? 0 : kFirst + 60u * static_cast<DWORD>(j);
    }
    int GetPeriodCode() const override { return 16; }
    CVirtualScreen* GetScreen() const override { return nullptr; }
    CVirtualWnd* GetWidget() const override { return nullptr; }
    CString GetFilePath(int) const override { return CString(); }
};

// The fonts of the drawn texts need the platform's application.
void StartPlatform() {
    static const bool started = [] {
        static int argc = 1;
        static char name[] = "drawline-fuzz";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        PlatformInitApplication(argc, argv);
        return true;
    }();
    (void)started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16))
        return 0;
    StartPlatform();
    const CString text = Utf8ToCString(std::string_view(reinterpret_cast<const char*>(data), size));
    FuzzChartKind kind;
    int tool = kDrawToolNone;
    DrawKindState state(tool);
    CDrawLayer layer(state, std::make_unique<CFenShiDrawLine>());
    layer.SetChartKind(&kind, 0);
    DrawLineReadReport report;
    ParseDrawLines(text, layer.m_objects, report);
    if (layer.GetCount() > kMaxDrawLines)
        std::abort();
    layer.MapObjectsToPixels();
    for (const CDrawLineHitZone& z : layer.GetPainter()->GetZones())
        if (std::abs(z.pt1.x) > 100000000 || std::abs(z.pt1.y) > 100000000)
            std::abort();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 1000, 340);
    CBitmap* old = dc.SelectObject(&bitmap);
    layer.Draw(&dc);
    layer.GetPainter()->HitTest(400, 150);
    dc.SelectObject(old);
    const CString written = FormatDrawLines(layer.m_objects);
    std::vector<std::unique_ptr<CDrawLineObject>> again;
    DrawLineReadReport second;
    ParseDrawLines(written, again, second);
    if (FormatDrawLines(again) != written)
        std::abort();
    return 0;
}
