#pragma once

// A small chart kind for the drawing tests: a fixed slot grid (slot width s from the plot's left edge, N slots a
// minute apart from kFirstTime) and a linear price scale (topPrice at the plot top, bottomPrice at its bottom),
// the same plot on every pane. The regression tools read per-slot pixel y values set by the test.

#include <cmath>
#include <vector>

#include "charts/drawing/DrawChartKind.h"
#include "charts/intraday/ChartGeometry.h"
#include "platform/Types.h"

namespace drawtest {

constexpr DWORD kFirstTime = 1700000000u;

class TestChartKind : public CDrawChartKind {
public:
    RECT plot{100, 16, 400, 300};
    float topPrice = 200.0f;
    float bottomPrice = 100.0f;
    double slot = 10.0;
    int slots = 25;                       // the data ends at x = 100 + 25 * 10 = 350
    std::vector<int> closeY, highY, lowY; // pixel y per slot for the regression tools; empty: no data points
    CVirtualScreen* pScreen = nullptr;
    CVirtualWnd* pWidget = nullptr;
    CString strFile;
    int nPeriod = 16;
    int digits = -1; // the product's decimals; -1: none known
    bool timeGoesOn = false; // the time axis goes on right of the data, as on the K-line and time-share charts

    RECT GetPlotRect(int) const override { return plot; }
    bool HasData() const override { return slots > 0; }
    int SlotOf(int x) const { return slot == 0 ? 0 : static_cast<int>((x - plot.left) / slot); }
    int SnapX(int x) const override { return static_cast<int>(SlotOf(x) * slot + plot.left); }
    int GetLastX() const override { return static_cast<int>(slots * slot + plot.left); }
    int GetLastSlotX() const override { return static_cast<int>((slots - 1) * slot + plot.left); }
    int GetFirstX() const override { return plot.left; }
    double GetSlotWidth() const override { return slot; }
    float PriceAtY(int y, int) const override {
        return topPrice - static_cast<float>(y - plot.top) / static_cast<float>(plot.bottom - plot.top) *
                               (topPrice - bottomPrice);
    }
    double YOfPrice(float price) const {
        return plot.top + (topPrice - price) / (topPrice - bottomPrice) * (plot.bottom - plot.top);
    }
    int GetFanLimitX() const override { return GetLastX(); }
    void GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& points) const override {
        const std::vector<int>& ys = nKind == 2 ? highY : nKind == 3 ? lowY : closeY;
        const int a = SlotOf(x1), b = SlotOf(x2);
        if (a < 0 || b < 0 || a >= static_cast<int>(ys.size()) || b >= static_cast<int>(ys.size()))
            return;
        for (int i = a; i < b; ++i)
            points.push_back(POINT{static_cast<int>(i * slot + plot.left), ys[static_cast<std::size_t>(i)]});
    }
    DrawLineAnchor AnchorOfPoint(POINT pt, int) const override {
        return DrawLineAnchor{kFirstTime, (pt.x - plot.left) / slot, PriceAtY(pt.y, 0)};
    }
    int GetLastPointX() const override { return timeGoesOn ? SnapX(plot.right) : GetLastSlotX(); }
    // With timeGoesOn the slots past the last one stay in the offset, the anchor folded onto the last slot.
    bool NormalizeAnchor(DrawLineAnchor& a) const override {
        const int i = IndexOf(a.dwTime), n = static_cast<int>(a.dOffset);
        if (timeGoesOn && i >= 0 && n > 0 && i + n > slots - 1) {
            a.dOffset = i + n - (slots - 1);
            a.dwTime = GetLastTime();
            return true;
        }
        return FoldSlotOffset(a);
    }
    bool AnchorToPoint(const DrawLineAnchor& a, int, POINT& pt) const override {
        const int index = CountSteps(kFirstTime, a.dwTime);
        if (index < 0)
            return false;
        pt.x = static_cast<int>(index * slot + plot.left + a.dOffset * slot);
        pt.y = RoundToPixel(static_cast<float>(YOfPrice(a.fPrice)));
        return true;
    }
    DWORD GetFirstTime() const override { return kFirstTime; }
    DWORD GetLastTime() const override { return kFirstTime + 60u * static_cast<DWORD>(slots - 1); }
    int IndexOf(DWORD t) const {
        if (t < kFirstTime || (t - kFirstTime) % 60u != 0 || t > GetLastTime())
            return -1;
        return static_cast<int>((t - kFirstTime) / 60u);
    }
    bool IsSlotTime(DWORD t) const override { return IndexOf(t) >= 0; }
    int CountSteps(DWORD a, DWORD b) const override {
        const int ia = IndexOf(a), ib = IndexOf(b);
        return ia < 0 || ib < ia ? -1 : ib - ia;
    }
    DWORD StepTime(DWORD t, int n) const override {
        const int i = IndexOf(t);
        const int j = i + n;
        if (i < 0 || j < 0 || j >= slots)
            return 0;
        return kFirstTime + 60u * static_cast<DWORD>(j);
    }
    int GetPeriodCode() const override { return nPeriod; }
    int GetPriceDigits(int) const override { return digits; }
    CVirtualScreen* GetScreen() const override { return pScreen; }
    CVirtualWnd* GetWidget() const override { return pWidget; }
    CString GetFilePath(int) const override { return strFile; }
};

} // namespace drawtest
