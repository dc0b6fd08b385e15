#pragma once

// CTickWnd: the tick chart of the chart host view, a windowless widget on the host's screen. It plots the price of
// every tick of one product as a line, one tick per horizontal step of m_dStep pixels, the newest tick near the
// right edge, with up to four indicator panes under it computed over the ticks shown.
//
// The window of ticks comes from the tick store (RequestData) anchored on a tick id: -1 follows the newest tick,
// any other id holds the window until its last tick is the newest again. Zoom doubles or halves the step. The
// model, zoom and mapping are in TickWnd.cpp, painting in TickPainter.cpp, the layout blob with mouse and keys in
// TickInput.cpp. Layers: 0 the body, 1 drawn objects, 2 the live overlays, -1 editing previews.
//
// The links to the host (m_pHost, m_pTabStrip, m_pDrawLayers) may be null: every call through them is then
// skipped. Interface thread only.

#include <memory>
#include <vector>

#include "charts/intraday/IntradayChart.h"
#include "charts/kline/IndicatorSeries.h"
#include "marketdata/DetailData.h"
#include "marketdata/MarketData.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CTickDrawLayer;

// Commands the chart posts to its host view.
constexpr UINT TICK_CMD_DELETE_INDICATOR = 33415;
constexpr UINT TICK_CMD_INDICATOR_SELECTED = 33416;

class CTickWnd : public CIntradayChart {
public:
    static constexpr int kAxisWidth = 101;
    static constexpr int kTimeBand = 15;
    static constexpr int kInfoWidth = 100;
    static constexpr int kPageRows = 2048;
    static constexpr int kMinZoomTicks = 30;   // zoom in needs more visible ticks than this
    static constexpr int kMaxZoomTicks = 8000; // zoom out needs fewer

    CTickWnd();
    ~CTickWnd() override;

    // ---- widget slots ----
    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    BOOL OnSetCursor(int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseWheel(int nDelta) override;
    void OnLButtonDblClk(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnKeyDown(UINT nChar) override;
    void OnTimer(int nIDEvent) override;

    // ---- model ----
    void SetActive(bool bActive);
    void SetSymbol(int nId);
    void UpdateData(int nId, bool bRequest);
    // Loads the window (mode 1: the refill from the other side); true when ticks were loaded.
    bool RequestData(int nMode, bool bRequest);
    bool SetAnchor(int nId, bool bExclude, bool bForward);
    void ScrollOlderPage();
    void ScrollNewerPage();
    void ZoomIn();
    void ZoomOut();
    void SetRightBlankBars(int n);
    void CalcPaneRange(int p) override;
    int GetPaneDigits(int p) const;
    static float RoundToDecimals(float v, int nDigits, int nMode);
    void ApplySkin();
    void MeasureAxisWidth();

    // ---- panes and indicators ----
    void RecalcPaneLayout() override;
    void SetSubPaneCount(int n);
    void ShowPane(int k, bool bVisible);
    void SelectIndicator(const CString& name);
    void DeleteSelectedIndicator();
    void RecalcSelectedIndicator();
    void RefreshLineColors();
    void OnFormulasChanged();
    void ComputeIndicatorsOnce();

    // ---- mapping ----
    // IndexToX with its figures read once, for a pass over many ticks.
    struct TickXs {
        int nFirst = 0;
        double dStep = 0.0;
        int nLeft = 0;
        double operator()(int i) const { return (i - nFirst) * dStep + nLeft; }
    };
    TickXs TickXsOf() const { return TickXs{First(), m_dStep, GetPlotLeft()}; }
    double IndexToX(int i) const { return TickXsOf()(i); }
    int XToIndex(double x) const;
    double ValueToY(float v, int p) const;
    float YToValue(double y, int p) const;
    int GetPaneTop(int p) const override;
    int GetPlotLeft() const;
    int GetPlotRight() const;
    int GetAxisLeft() const;
    int GetAxisRight() const;
    int GetVisibleTickCount() const;
    bool HitTest(int x, int y, int& nPane, int& nArea) const;
    void GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& list) const;

    // ---- layout blob ----
    int GetLayoutSize(bool bWithDrawings) const;
    void SaveLayout(std::vector<BYTE>* pTarget) override;
    void ApplyLayout(const BYTE* pBlob, int nSize);
    bool ReadLayoutSections(const BYTE* pBlob, int nSize);
    static const std::vector<BYTE>& LayoutTemplate();
    static void ClearLayoutTemplate();

    // ---- hover, titles, hit tests ----
    void UpdateBarInfo() override;
    void LayoutIndicatorTitle(CIndicatorSeries* pSeries, int p, bool bKeepFlags) override;
    bool HitIndicatorCurve(CIndicatorSeries* pSeries, int p, int x, int y) const;
    void SelectAt(int x, int y);
    POINT GetInfoBoxOrigin();

    // ---- links to the host (may be null) ----
    CTickDrawLayer* m_pDrawLayers = nullptr; // five, in pane order

    bool m_bActive = false;
    bool m_bData = false;
    int m_nRightBlank = 20;
    int m_nAnchorId = -1;
    bool m_bExcludeAnchor = false;
    bool m_bForward = false;
    int m_nSavedAnchorId = -1;
    bool m_bSavedExclude = false;
    TickWindow m_ticks;
    bool m_bQuoteValid = false;
    bool m_bCrossHair = false;
    bool m_bMouseInside = false;
    bool m_bBand = false;
    POINT m_ptBandStart{};
    POINT m_ptBandEnd{};
    bool m_bDragging = false;
    int m_nDragX = 0;
    bool m_bDragRight = false;
    int m_nDragTickId = 0;
    bool m_bLButtonDown = false;
    bool m_bResizePending = false;
    int m_nAxisTextWidth = 0;
    bool m_bIndicatorsPrimed = false;
    bool m_bInfoLeft = true;
    bool m_bShowBidLine = true;
    bool m_bShowAskLine = true;

    // The window [First(), First() + Count()) of m_ticks; Count() is -1 when nothing is loaded.
    int First() const { return m_ticks.nFirstVisible; }
    int Count() const { return m_ticks.nVisible; }
    bool HasTicks() const { return m_bData && Count() > 0; }
    bool HasChartData() const override { return HasTicks(); }
    int TickId(int i) const { return static_cast<int>(m_ticks.rows[static_cast<std::size_t>(i)].nIndex); }
    const TickRow& Tick(int i) const { return m_ticks.rows[static_cast<std::size_t>(i)].tick; }
    bool IsFollowing() const { return m_nAnchorId == -1; }

private:
    void OnPaneHeightsChanged() override;
    void ComputeSeries(CIndicatorSeries& s) override;
    void StepCrossHair(bool bLeft);
    void DragTimeAxis(int x);
    // Zoom: the step times factor, the window reloaded to end at its newest tick (still following when it was).
    void RescaleStep(double factor);
    void CollectMouseRects(std::vector<RECT>& list) override;
    CDrawLayer* PaneDrawLayer(int p) const override;
    void InvalidateBandEdges();
    bool HasUsableReference() const;
    bool CrossIndex(int& p, int& i) const;
    // The value of the volume bar at index i: the volume, or with bVol false the turnover.
    float VolumeAt(int i, bool bVol) const;
    int TitleValueIndex() const;
    CString LineText(const CIndicatorSeries& s, const CIndicatorLine& line, int i) const;
    bool AxisRight() const;
    bool LabelsRight() const;

    // Painting.
    void DrawTimeAxis(CDC* pDC);
    void DrawTitle(CDC* pDC);
    void DrawPaneGrid(CDC* pDC, int p);
    void DrawLastPriceLines(CDC* pDC);
    void DrawPriceLine(CDC* pDC);
    void DrawBidAskLabels(CDC* pDC);
    void DrawIndicatorCurves(CDC* pDC, CIndicatorSeries* pSeries, int p);
    void DrawSelectionMarks(CDC* pDC);
    void DrawSelectionBand(CDC* pDC);
    void DrawIndicatorTitle(CDC* pDC, CIndicatorSeries* pSeries, int p);
    void DrawCrossHairLabels(CDC* pDC);
    void DrawCrossHair(CDC* pDC);
    void DrawHoverInfo(CDC* pDC);
};
