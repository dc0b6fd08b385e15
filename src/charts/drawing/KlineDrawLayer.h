#pragma once

// CKlineDrawLayer: the drawn objects of one pane of a K-line chart, the drawing layer machine (CDrawLayer) over
// the K-line chart kind (CKlineChartKind) with the K-line painter (CKlineDrawLine).
//
// On the K-line chart an anchor is {bar time, whole bars to the right, price}: pixels become anchors counted
// from the first visible bar (T(F) and an offset), and the mapping pass folds the offset into the bar's time
// through the bar store, so objects carry offset 0 after it. Objects sit on bar slots (the slot x of bar i is
// IndexToX(i) + G / 2 with G the half gap), and their x follows the bar through every scroll and zoom; an
// object whose bar is not stored keeps its place in the list and the file and gets no zone. Cycle tools are
// re-gridded to whole bars before every draw. Colours: the file keeps the chosen colour; texts show it as their
// display colour (the painter's text drawer compensates the XOR), arrows take it XOR the background.
// The main pane's layer also toggles the Snail Calendar box. Interface thread only.

#include <cstdint>

#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawTools.h"
#include "charts/drawing/KlineDrawLine.h"

class CKLineWnd;

// The K-line chart's operations for the drawing engine (pane pixels are the chart widget's).
class CKlineChartKind : public CDrawChartKind {
public:
    CKLineWnd* m_pChart = nullptr;

    RECT GetPlotRect(int nPane) const override;
    bool HasData() const override;
    // The bar under x, counted from the first visible bar; left of it the count goes on below (rounded down).
    int IndexAtX(int x) const;
    // The slot x of the bar under x (no clamp).
    int SnapX(int x) const override;
    // The data end: the right end of the last visible bar.
    int GetLastX() const override;
    int GetLastSlotX() const override;
    // The last slot of the plot: the blank slots right of the newest bar are the coming bars'.
    int GetLastPointX() const override;
    double GetSlotWidth() const override;
    // The left edge of the first visible bar.
    int GetFirstX() const override;
    float PriceAtY(int y, int nPane) const override;
    int GetFanLimitX() const override { return GetLastX(); }
    void GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& points) const override;
    DrawLineAnchor AnchorOfPoint(POINT pt, int nPane) const override;
    bool NormalizeAnchor(DrawLineAnchor& anchor) const override;
    bool AnchorToPoint(const DrawLineAnchor& anchor, int nPane, POINT& pt) const override;
    // Over the slots' left edges from the first visible bar's, IndexToX(F), to the last point x's.
    void ClampToData(POINT& ptBegin, POINT& ptEnd, bool bKeepWidth, int nHotType) const override;
    DWORD GetFirstTime() const override;
    DWORD GetLastTime() const override;
    bool IsSlotTime(DWORD t) const override;
    int CountSteps(DWORD a, DWORD b) const override;
    DWORD StepTime(DWORD t, int n) const override;
    std::int64_t DialogTimeOf(const DrawLineAnchor& anchor) const override;
    // Before T(F) to T(F), past the last visible bar to its time, else forward by the period's length until a
    // stored bar (at most 1000 steps, stopping past the last visible bar).
    void SnapTimeToSeries(std::int64_t& t) const override;
    int GetSlotSeconds() const override;
    int GetPeriodCode() const override;
    // The product's decimals on the price pane, -1 on the others.
    int GetPriceDigits(int nPane) const override;
    CVirtualScreen* GetScreen() const override;
    CVirtualWnd* GetWidget() const override;
    // "<code>_<period>.xml" for pane 0, "<code>_<period>_<pane>.xml" for the others (no multiplier).
    CString GetFilePath(int nPane) const override;

    // The slot x of bar i.
    int SlotX(int i) const;
    // The bar pitch W + G.
    int Pitch() const;

private:
    DWORD BarTime(int i) const;
};

class CKlineDrawLayer : public CDrawLayer {
public:
    CKlineDrawLayer();

    // Set by the host view: the chart and the pane.
    void SetChart(CKLineWnd* pChart, int nPane);
    CKLineWnd* GetChart() const { return m_chartKind.m_pChart; }

    // Re-grids the cycle tools, then draws the pane's objects (and on pane 0 the Snail Calendar).
    void Draw(CDC* pDC) override;
    // The mapping pass, under the bar store's lock.
    void MapObjectsToPixels() override;
    // The object menu at a widget point (a right-button release); FALSE lets the chart show its menu.
    BOOL ShowObjectMenu(int x, int y) { return OnContextMenu(POINT{x, y}) ? TRUE : FALSE; }
    // Cycle Line and Fibonacci Cycle stay on whole bars when the candle width changes.
    void RegridCycleTools();
    // Shows or hides the Snail Calendar box (main pane), telling the drawing-tool bar.
    void ShowSnailCalendar();

    // The K-line names of the chart kind's rules.
    int SnapToBarSlot(int x, bool bClamp = false) const;
    int GetLastX() const { return m_chartKind.GetLastX(); }
    void NormalizeAnchor(DrawLineAnchor& anchor) const { m_chartKind.NormalizeAnchor(anchor); }
    void ClampToData(POINT& ptBegin, POINT& ptEnd, bool bKeepWidth, int nHotType) const {
        m_chartKind.ClampToData(ptBegin, ptEnd, bKeepWidth, nHotType);
    }

    // The tool the K-line layers place next (g_nKlineDrawTool), set by the drawing-tool commands.
    static inline int& s_nCurrentTool = g_nKlineDrawTool;
    // What the five K-line layers of every view share.
    static DrawKindState s_kind;

protected:
    // Texts show their chosen colour (the painter compensates the XOR); arrows take it XOR the background.
    COLORREF DisplayColorOf(int nType, COLORREF crChosen) const override;
    // Speed lines, Gann fans, regressions and cycle lines keep their left point first.
    void OrderPoints(CDrawLineObject& o) const override;

private:
    CKlineDrawLine& Painter() const { return static_cast<CKlineDrawLine&>(*GetPainter()); }

    CKlineChartKind m_chartKind;
};
