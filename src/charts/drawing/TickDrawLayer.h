#pragma once

// CTickDrawLayer: the drawn objects of one pane of a tick chart, the drawing layer machine (CDrawLayer) over the
// tick chart kind (CTickChartKind) with the tick painter (CTickDrawLine).
//
// On this chart a slot is one tick row, S pixels wide from the plot's left edge L, and only the visible rows
// F .. F + N - 1 count: an object is drawn while all its ticks are visible and is kept, undrawn, otherwise.
// Anchors are {tick time, ticks to the right, price}; several ticks of one second stand for the first visible
// one. A point snapped onto a tick keeps that tick (its anchor is the slot whose snapped x is nearest to it, so a
// fractional S does not move it a tick left). Moved and resized objects keep their width when they are held to
// the visible ticks. The tick chart's delete-all leaves the Snail Calendar alone. Interface thread only.

#include <cstdint>

#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawTools.h"

class CTickWnd;

// The tick chart's operations for the drawing engine (pane pixels are the chart widget's).
class CTickChartKind : public CDrawChartKind {
public:
    CTickWnd* m_pChart = nullptr;

    RECT GetPlotRect(int nPane) const override;
    bool HasData() const override;
    int SnapX(int x) const override;
    int SnapMappedX(int x) const override { return SlotX(NearestSlot(x)); }
    // One slot right of the newest visible tick.
    int GetLastX() const override;
    int GetLastSlotX() const override;
    double GetSlotWidth() const override;
    int GetFirstX() const override;
    float PriceAtY(int y, int nPane) const override;
    int GetFanLimitX() const override { return GetLastX(); }
    void GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& points) const override;
    DrawLineAnchor AnchorOfPoint(POINT pt, int nPane) const override;
    bool NormalizeAnchor(DrawLineAnchor& anchor) const override;
    bool AnchorToPoint(const DrawLineAnchor& anchor, int nPane, POINT& pt) const override;
    // Always keeping the width, after a drop and after a resize alike.
    void ClampToData(POINT& ptBegin, POINT& ptEnd, bool bKeepWidth, int nHotType) const override;
    // The second point is snapped and not capped (the mapping pass folds it onto the newest tick).
    int SnapPlacedEndX(int x) const override { return SnapX(x); }
    int CapPlacedEndX(int x) const override { return x; }
    DWORD GetFirstTime() const override;
    DWORD GetLastTime() const override;
    bool IsSlotTime(DWORD t) const override;
    int CountSteps(DWORD a, DWORD b) const override;
    DWORD StepTime(DWORD t, int n) const override;
    int GetSlotSeconds() const override { return 1; }
    int GetPeriodCode() const override { return -1; }
    int GetPriceDigits(int nPane) const override;
    CVirtualScreen* GetScreen() const override;
    CVirtualWnd* GetWidget() const override;
    CString GetFilePath(int nPane) const override;

    // The x of visible slot k (counted from the oldest visible tick), truncated.
    int SlotX(int k) const;
    // The visible slot whose x is nearest to x; of equally near slots the one a click at x snaps to, else the
    // lowest.
    int NearestSlot(int x) const;

private:
    int First() const;
    int Count() const;
    DWORD TickTime(int i) const;
};

class CTickDrawLayer : public CDrawLayer {
public:
    CTickDrawLayer();

    // Set by the host view: the chart and the pane.
    void SetChart(CTickWnd* pChart, int nPane);
    CTickWnd* GetChart() const { return m_chartKind.m_pChart; }

    // The object menu at a widget point (a right-button release); FALSE lets the chart show its menu.
    BOOL ShowObjectMenu(int x, int y) { return OnContextMenu(POINT{x, y}) ? TRUE : FALSE; }

    // The tick names of the chart kind's rules.
    int GetLastX() const { return m_chartKind.GetLastX(); }
    int CountSteps(DWORD a, DWORD b) const { return m_chartKind.CountSteps(a, b); }
    DWORD StepTime(DWORD t, int n) const { return m_chartKind.StepTime(t, n); }
    void ClampToData(POINT& ptBegin, POINT& ptEnd, int nHotType) const {
        m_chartKind.ClampToData(ptBegin, ptEnd, true, nHotType);
    }
    void SnapToTickTime(std::int64_t& t) const { m_chartKind.SnapTimeToSeries(t); }

    // What the five tick layers of every view share; its hot pane takes command 728.
    static DrawKindState s_kind;
    static inline int& s_hotPane = s_kind.nHotPane;

protected:
    bool ClearsSnailCalendar() const override { return false; }

private:
    CTickChartKind m_chartKind;
};
