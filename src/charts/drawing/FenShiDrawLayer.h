#pragma once

// CFenShiDrawLayer: the drawn objects of one pane of a time-share chart, the drawing layer machine (CDrawLayer)
// over the time-share chart kind (CFenShiChartKind) with the engine's own painter.
//
// On this chart a slot is one minute of the chart's minute series, s pixels wide from x 101. Anchors are
// {minute time, minutes to the right, price}; pixels become anchors counted from the first minute, and the
// mapping pass folds the minutes into the time of the minute itself. A point snapped onto a minute keeps that
// minute: its anchor is the slot whose snapped x is nearest to it (with a fractional s the snapped x is
// truncated, and counting the minute back from it would fall one minute short). Interface thread only.

#include <cstdint>

#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawTools.h"

class CFenShiWnd;

// The time-share chart's operations for the drawing engine (pane pixels are the chart widget's).
class CFenShiChartKind : public CDrawChartKind {
public:
    static constexpr int kPlotLeft = 101;

    CFenShiWnd* m_pChart = nullptr;

    RECT GetPlotRect(int nPane) const override;
    bool HasData() const override;
    int SnapX(int x) const override;
    int SnapMappedX(int x) const override { return SlotX(NearestSlot(x)); }
    // One minute right of the last minute.
    int GetLastX() const override;
    int GetLastSlotX() const override;
    // The last minute of the plot: the day's axis goes on right of the last minute.
    int GetLastPointX() const override;
    double GetSlotWidth() const override;
    int GetFirstX() const override { return kPlotLeft; }
    float PriceAtY(int y, int nPane) const override;
    int GetFanLimitX() const override { return GetLastX(); }
    void GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& points) const override;
    DrawLineAnchor AnchorOfPoint(POINT pt, int nPane) const override;
    bool NormalizeAnchor(DrawLineAnchor& anchor) const override;
    bool AnchorToPoint(const DrawLineAnchor& anchor, int nPane, POINT& pt) const override;
    DWORD GetFirstTime() const override;
    DWORD GetLastTime() const override;
    bool IsSlotTime(DWORD t) const override;
    int CountSteps(DWORD a, DWORD b) const override;
    DWORD StepTime(DWORD t, int n) const override;
    int GetPeriodCode() const override { return 16; }
    int GetPriceDigits(int nPane) const override;
    CVirtualScreen* GetScreen() const override;
    CVirtualWnd* GetWidget() const override;
    CString GetFilePath(int nPane) const override;

    // The minute slot of x: (x - 101) / s in single precision, truncated, moved to the neighbouring slot within
    // 0.01 of it; 0 when s is 0.
    int SlotIndex(int x) const;
    // The x of slot i, truncated.
    int SlotX(int i) const;
    // The slot whose x is nearest to x; of equally near slots the one a click at x snaps to, else the lowest.
    int NearestSlot(int x) const;

private:
    int MinuteCount() const;
    DWORD MinuteTime(int i) const;
};

class CFenShiDrawLayer : public CDrawLayer {
public:
    CFenShiDrawLayer();

    // Set by the host view: the chart and the pane.
    void SetChart(CFenShiWnd* pChart, int nPane);
    CFenShiWnd* GetChart() const { return m_chartKind.m_pChart; }

    // The object menu at a widget point (a right-button release); false lets the chart show its menu.
    bool OnContextMenu(int x, int y) { return CDrawLayer::OnContextMenu(POINT{x, y}); }
    using CDrawLayer::OnContextMenu;

    // The time-share names of the chart kind's rules.
    int GetLastX() const { return m_chartKind.GetLastX(); }
    bool NormalizeAnchor(DrawLineAnchor& anchor) const { return m_chartKind.NormalizeAnchor(anchor); }
    int CountSteps(DWORD a, DWORD b) const { return m_chartKind.CountSteps(a, b); }
    DWORD StepTime(DWORD t, int n) const { return m_chartKind.StepTime(t, n); }
    void ClampToData(POINT& ptBegin, POINT& ptEnd, bool bKeepWidth, int nHotType) const {
        m_chartKind.ClampToData(ptBegin, ptEnd, bKeepWidth, nHotType);
    }
    CString GetFilePath() const { return m_chartKind.GetFilePath(m_nPane); }

    // What the five time-share layers of every view share; its hot pane takes command 728.
    static DrawKindState s_kind;
    static inline int& s_hotPane = s_kind.nHotPane;

private:
    CFenShiChartKind m_chartKind;
};
