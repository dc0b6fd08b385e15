#pragma once

// CKLineWnd: the candlestick chart of the chart host view, a windowless widget on the host's screen. It shows
// the bars of one product in one period in up to five stacked panes (the main pane with the price bars,
// overlay products and main-pane indicators; four sub-panes with one indicator each), with a price axis, a
// date axis, a cross-hair and hover information.
//
// Bars come from the bar store as a window around an anchor time (RequestData); the widget maps bars and values
// to pixels with the integer arithmetic of KLineMapping.cpp, keeps its panes in KLinePanes.cpp, saves its
// settings as a layout blob (KLineLayout.cpp), reacts to input (KLineInput.cpp) and paints on the screen's
// layers (KLinePainter.cpp, KLineAxes.cpp, KLineTitles.cpp): 0 the body, 1 drawn objects, 2 the live
// overlays, -1 editing previews.
//
// The links to the host view (m_pHost, m_pTitle, m_pTradeLines, m_pZhiBiaoSwitch) may be null: every call
// through them is then skipped. Interface thread only.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "charts/kline/ChartPaint.h"
#include "charts/kline/ChartPane.h"
#include "charts/kline/IndicatorSeries.h"
#include "marketdata/KLineData.h"
#include "marketdata/MarketData.h"
#include "marketdata/ServerClock.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/widgets/VirtualWnd.h"
#include "ui/skin/GifPlayer.h"

class CKlineDrawLayer;
class CKLineView;
class CKLineTradeLines;
class CZhiBiaoSwitchWnd;
class CTitleWnd;

// A product overlaid on the main pane.
struct OverlayEntry {
    int nCodeId = 0;
    BarWindow bars;
    int nRequestId = 0;
};

// Main-pane styles.
enum : int {
    KLINE_STYLE_CANDLE = 0,
    KLINE_STYLE_BAR = 1,
    KLINE_STYLE_TOWER = 2,
    KLINE_STYLE_OPEN = 3,
    KLINE_STYLE_CLOSE = 4,
    KLINE_STYLE_HIGH = 5,
    KLINE_STYLE_LOW = 6,
};

// The short name of a main-pane style ("K", "BAR", "TWR", "OPEN", "CLOSE", "HIGH", "LOW").
const char16_t* KLineStyleName(int n);

// Commands the chart posts to its host view.
constexpr UINT KLINE_CMD_INDICATOR_SELECTED = 33416;
constexpr UINT KLINE_CMD_DELETE_INDICATOR = 33415;

class CKLineWnd : public CVirtualWnd, public CVirtualSplitterWndEventHandler {
public:
    static constexpr int kPaneCount = 5;
    static constexpr int kAxisWidth = 81;
    static constexpr int kDateBand = 15;
    static constexpr int kTitleBand = 16;

    CKLineWnd();
    ~CKLineWnd() override;

    // ---- widget slots ----
    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnDestroy() override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    BOOL OnSetCursor(int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // WM_CANCELMODE from the screen (a box is coming): a trade line held goes back.
    void OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseWheel(int nDelta) override;
    void OnLButtonDblClk(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnKeyDown(UINT nChar) override;
    void OnTimer(int nIDEvent) override;
    void OnSplitterMoved(int nID) override;

    // ---- model and lifecycle ----
    void SetActive(BOOL bActive);
    void SetProduct(int nId);
    void SetOverlayProduct(int nId);
    void RemoveSelectedOverlay();
    // Drops every overlay product (the slot's "OverlayID" becomes 0); nothing without one.
    void RemoveAllOverlays();
    void SetPeriod(int nPeriod, BOOL bUseConfig);
    void SetKlineType(int n);
    void SetCoordinateType(int n);
    void SetCoordinateReverse(BOOL b);
    void SetSubPaneReverse(BOOL b);
    void ResetAnchor();
    void OnConfigChanged();
    void UpdateData(int nID, BOOL bActive);
    void Redraw();
    // The process-wide list of K-line widgets (entered in OnCreate).
    static std::vector<CKLineWnd*>& Instances();

    // ---- mapping, zoom and scroll ----
    int GetPlotLeft() const;
    int GetPlotRight() const;
    int GetAxisLeft() const;
    int GetAxisRight() const;
    int IndexToX(int i) const;
    int XToIndex(int x, BOOL bClamp = FALSE) const;
    int GetVisibleBarCount() const;
    // The empty slots kept right of the newest bar: m_nRightBlank, but never more than a fifth of the slots, so that
    // a small chart keeps its bars (20 slots took half the plot of a chart 300 pixels wide, and all but one bar of a
    // narrower one).
    int KeptRightBlank() const;
    void GetBarsBetween(int x1, int x2, int nWhich, std::vector<POINT>& list) const;
    int GetPaneTop(int p) const;
    int GetPaneBottom(int p) const;
    int GetPanePlotTop(int p) const;
    int GetPanePlotBottom(int p) const;
    int GetPanePlotHeight(int p) const;
    // Rows between a pane's first title row and its plot: the price pane's 9, and the title rows below the first.
    int PlotInset(int p) const { return (p == 0 ? 9 : 0) + Pane(p).nTitleExtra; }
    // Pane p's plot starts below the last row of its title labels (laid out from row top).
    void GiveTitleRowsRoom(int p, const std::vector<TitleLabel*>& labels, int top);
    // The mappings below run for every point a frame draws: inline.
    double ValueToY(double v, int p) const {
        const CChartPane& pane = Pane(p);
        const int b = PlotInset(p);
        const int T = pane.Top();
        const int h = pane.nHeight;
        const double S = h - 27 - b;
        const bool reversed = m_bCoordinateReverse && (p == 0 || m_bFuTuCoordinateReverse);
        const double span = pane.dMax - pane.dMin;
        if (std::fabs(span) < 1e-8)
            return reversed ? T + 16 + b : T + h - 11;
        if (!reversed)
            return (T + h - 11) - S * (v - pane.dMin) / span;
        return (T + 16 + b) + S * (v - pane.dMin) / span;
    }
    float YToAxisValue(int y, int p) const;
    float YToValue(int y, int p) const;
    double ToAxisValue(double v, int p, int nOverlay) const {
        return p != 0 || m_nCoordinateType == 0 ? v : ScaledAxisValue(v, nOverlay);
    }
    int CompareBarTimes(DWORD t1, DWORD t2) const;
    static int SnapToInteger(double f) {
        if (!std::isfinite(f) || f > 2e9 || f < -2e9)
            return f > 0 ? 2000000000 : -2000000000;
        const int n = static_cast<int>(f);
        const double rest = f - n;
        if (std::fabs(rest - 1.0) < 0.01)
            return n + 1;
        if (std::fabs(rest + 1.0) < 0.01)
            return n - 1;
        return n;
    }
    BOOL HitTest(int x, int y, int& nPane, int& nArea) const;
    void ZoomIn();
    void ZoomOut();
    BOOL MoveToTime(DWORD t, BOOL bInclude, BOOL bForward);
    void ScrollHalfPageLeft();
    void ScrollHalfPageRight();
    void ScrollPageLeft();
    void ScrollPageRight();
    void SetRightBlankBars(int n);
    void MeasureAxisWidth();
    void RecalcPaneRange(int p);
    // A mouse move during a date-axis drag.
    void DragScroll(int x);

    // ---- panes and indicators ----
    int GetPaneCount() const;
    void LayoutPanes();
    void SetSplitterLimits();
    void ShowPane(int i, BOOL bVisible);
    void SetSubPaneCount(int n);
    void SetIndicatorOverlay(BOOL b);
    void GetMainIndicators(std::vector<CString>& list) const;
    void RemoveMainIndicator(const CString& name);
    void DeleteSelectedIndicator();
    CString GetActivePaneIndicatorName() const;
    // The one place a click makes a lower pane the active one: the host's tab strip follows at once.
    void SetActiveSubPane(int pane);
    CString GetSelectedObjectName() const;
    void SaveMainIndicatorHabit();
    void ApplySplitterTheme();

    // ---- requests and computation ----
    BOOL RequestData(int nMode, BOOL bNewRequest, BOOL bOverlayNew, BOOL bLocalOnly);
    BOOL LoadOverlayBars(int nId, BOOL bNewRequest);
    void MarkLinkedSync();
    void RecalcAllIndicators();
    void SelectIndicator(const CString& name);
    void RecalcSelectedIndicator();
    void OnFormulasChanged();
    void LoadMainIndicatorHabit();
    void LoadSubIndicatorHabit();
    // The store is asked for a period's bars as this code and N.
    int GetCustomN() const;

    // ---- layout blob ----
    int GetLayoutSize(BOOL bFull) const;
    // With a target (GetLayoutSize(1) bytes) the full blob; without one the shared last layout (types 0-3).
    void SaveLayout(std::vector<BYTE>* pTarget);
    void RestoreLayout(const BYTE* pBlob, int nSize);
    void LoadLayout(const BYTE* pBlob, int nSize);
    // False when the walk ended at a bad section. A stored chart (bStored: a page, the start page) keeps the styles
    // it was saved with; the shared last layout takes those of the chart slot's habits.
    bool ReadLayoutSections(const BYTE* pBlob, int nSize, bool bStored);
    // A saved page's chart shows the indicators it was saved with: its price-pane indicators, and its sub-panes
    // with their indicators (a formula no longer in the store keeps what the pane had).
    void ApplyStoredIndicators(const BYTE* pBlob, int nSize);
    static const std::vector<BYTE>& SharedLastLayout();
    static void ClearSharedLastLayout();

    // ---- input and hover ----
    DWORD GetCursorDayTime() const;
    void UpdateBarInfo();
    COLORREF GetChangeColor(float value, float reference) const;

    // ---- painting ----
    void DrawBackground(CDC* pDC);
    void DrawMainPane(CDC* pDC);
    void DrawBars(CDC* pDC, const BarWindow* pSeries, int k);
    void DrawMarkIcons(CDC* pDC);
    void DrawHighLowLabels(CDC* pDC);
    void DrawReferenceLines(CDC* pDC);
    void DrawPriceLines();
    void DrawLastPriceTag(CDC* pDC);
    // Where the last price's tag is drawn beside the price axis, in the font selected into pDC, and its text; false
    // when none is drawn.
    bool LastPriceTagBox(CDC* pDC, RECT& box, CString& text) const;
    void DrawBidAskTags(CDC* pDC);
    void DrawOverlaySelection(CDC* pDC);
    void DrawSeriesSelection(CDC* pDC);
    void DrawLineBehind(int nLayer, int x1, int x2, int y, COLORREF colour, int nStyle);
    void LoadReferenceLines();
    void DrawIndicatorSeries(CDC* pDC, CIndicatorSeries* pSeries, int p, int i);
    void DrawPaneGrid(CDC* pDC, int p);
    int GetAxisDecimals(int p, BOOL bAxis) const;
    static bool IsSameWeek(const TimeParts& t1, const TimeParts& t2);
    void DrawDateAxis(CDC* pDC);
    void DrawCrossHair(CDC* pDC);
    void DrawCrossHairLabels(CDC* pDC);
    void DrawHoverInfo(CDC* pDC);
    void DrawBusyAnimation(CDC* pDC);
    POINT GetHoverBoxOrigin();
    void GetMainTitleRects(std::vector<RECT>& list);
    void GetSubTitleRects(std::vector<RECT>& list, int p);
    void GetCrossHairLabelRects(std::vector<RECT>& list);
    void GetCrossHairRects(std::vector<RECT>& list);
    void GetHoverBoxRect(std::vector<RECT>& list);
    void GetBandRects(std::vector<RECT>& list) const;
    void GetHighLowLabelRects(std::vector<RECT>& list);
    void GetPriceMarkRects(std::vector<RECT>& list);
    void InvalidateOverlays();
    // Loads the process-wide cursor and title images once (the main view calls it at its creation).
    static void LoadPaneImages();

    // ---- titles and selection ----
    void LayoutMainTitles(BOOL bKeepFlags);
    void LayoutSubPaneTitles(const CString& name, int p, BOOL bKeepFlags);
    void DrawMainTitle(CDC* pDC);
    void DrawSubPaneTitle(CDC* pDC, CIndicatorSeries* pSeries, int p);
    int GetPeriodSlot() const;
    // The minutes of one bar of an intraday period (0 for daily and longer periods).
    int BarMinutes() const;
    // The step in minutes between the time labels of the date axis for labels of the width: 0 when even the
    // largest step leaves no room (the axis then names the days only).
    int AxisTimeStep(int nLabelWidth) const;
    void HitTestSelection(int x, int y);
    BOOL HitTestSeriesCurves(CIndicatorSeries* pSeries, int p, int x, int y);
    BOOL HitTestSubPaneTitle(CIndicatorSeries* pSeries, int p, int x, int y);
    CIndicatorSeries* HitTestMainTitle(int x, int y);
    OverlayEntry* HitTestOverlayTitle(int x, int y);
    BOOL HitTestOverlayBars(OverlayEntry* pEntry, int k, int x, int y);
    CString SeriesTitle(const CIndicatorSeries& s) const;
    // The bar whose values titles show.
    int TitleValueBar() const;
    CString LineText(const CIndicatorSeries& s, const CIndicatorLine& line, int bar) const;
    void OnTabStripState(int n);
    void OnUsageHabitChanged();

    // ---- links to the host (may be null) ----
    int m_nRightBlank = 20;
    CKLineTradeLines* m_pTradeLines = nullptr;
    CZhiBiaoSwitchWnd* m_pZhiBiaoSwitch = nullptr;
    CKlineDrawLayer* m_pDrawLayers = nullptr; // five, in pane order
    CTitleWnd* m_pTitle = nullptr;
    CKLineView* m_pHost = nullptr;
    int m_nSlot = 0;          // the host's chart slot 1..4 (habits); 0 writes none
    HWND m_hNotify = nullptr; // where commands for the host view are posted

    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;

    BOOL m_bActive = FALSE;
    BOOL m_bData = FALSE;
    int m_nId = 0;
    int m_nDigits = 3;

    int m_nPeriod = PERIOD_DAY;
    int m_nCustomMinutes = 0;
    int m_nCustomHours = 0;
    int m_nCustomDays = 0;

    BOOL m_bLinked = FALSE;
    BOOL m_bSyncPending = FALSE;

    BOOL m_bAlignAnchor = FALSE;
    DWORD m_nAnchorTime = 0;
    BOOL m_bIncludeAnchor = FALSE;
    BOOL m_bForward = FALSE;
    BOOL m_bSavedAlign = FALSE;
    DWORD m_nSavedAnchor = 0;
    BOOL m_bSavedInclude = FALSE;

    BarWindow m_bars;
    MarketQuote m_quote;
    int m_nRequestId = 0;
    std::vector<std::unique_ptr<OverlayEntry>> m_overlays;
    OverlayEntry* m_pSelOverlay = nullptr;

    int m_nBarWidth = 5;
    int m_nHalfGap = 2;

    int m_nKlineType = 0;
    int m_nCoordinateType = 0;
    BOOL m_bCoordinateReverse = FALSE;
    BOOL m_bFuTuCoordinateReverse = FALSE;

    std::vector<std::unique_ptr<CChartPane>> m_panes;
    std::vector<std::unique_ptr<CIndicatorSeries>> m_subSeries;
    BOOL m_bZhiBiaoOverlay = FALSE;
    std::vector<std::unique_ptr<CIndicatorSeries>> m_mainSeries;

    int m_nDateAxisTop = 0;
    BOOL m_bCrossHair = FALSE;
    int m_nMouseX = -1;
    int m_nMouseY = -1;
    double m_dCursorValue = -1.0;
    BOOL m_bMouseInside = FALSE;
    BOOL m_bButtonDown = FALSE;
    BOOL m_bDateDrag = FALSE;
    int m_nDragX = 0;
    BOOL m_bDragRight = FALSE;
    std::int64_t m_nDragFirstTime = -1;
    BOOL m_bHold = FALSE;
    POINT m_ptHoldStart{};
    POINT m_ptHoldNow{};
    std::vector<HoverInfoItem> m_hoverItems;

    int m_nSelPane = -1;
    CIndicatorSeries* m_pSelSeries = nullptr;
    int m_nActiveSubPane = -1;

    CGifPlayer m_gif;
    RECT m_rcBusy{};
    BOOL m_bResizePending = FALSE;
    int m_nAxisTextWidth = 0;
    CFont m_font;
    int m_nSubPaneCount = 0;
    BYTE m_bIndicatorsReady = 0;
    BOOL m_bShowBidLine = TRUE;
    BOOL m_bShowAskLine = TRUE;
    BYTE m_bHoverBoxLeft = 1;

    std::vector<float> m_refPrices;
    std::vector<std::vector<TitleLabel>> m_titleLabels;
    int m_nTabStripState = 0;

    // Tower carry-over.
    double m_dTowerBase = 0.0;
    double m_dTowerSplit = 0.0;
    double m_dTowerClose = 0.0;
    int m_nTowerState = 0;
    int m_nTowerDir = 0;

    // The background colour of the last paint of layer 0 (what the behind-content lines look for).
    COLORREF m_clrPaintedBackground = 0;
    // One log line per product and period load for values that cannot be drawn.
    BOOL m_bBadValueLogged = FALSE;

private:
    CChartPane& Pane(int p) const { return *m_panes[static_cast<std::size_t>(p)]; }
    bool HasBars() const { return m_bData && m_bars.nVisible >= 1; }
    // The price and order lines take part while the host gave them and the main pane is shown.
    bool TradeLinesLive() const;
    int First() const { return m_bars.nFirstVisible; }
    int Count() const { return m_bars.nVisible; }
    const BarRow& Row(int i) const { return m_bars.rows[static_cast<std::size_t>(i)]; }
    // Y of a main-pane price (overlay k or -1), snapped.
    int PriceY(double v, int k) const { return SnapToInteger(ValueToY(ToAxisValue(v, 0, k), 0)); }
    // The main pane's value axis in percent (type 1) or log10 (type 2).
    double ScaledAxisValue(double v, int nOverlay) const;
    bool IsDayBased() const;
    void CancelRequest();
    void WriteSlotInt(const char16_t* key, int value) const;
    void WriteSlotBool(const char16_t* key, BOOL value) const;
    void ApplyDefaultSubPane();
    void ComputeSeries(CIndicatorSeries& s);
    void FixSelectionAfterHide(int i);
    void PostToHost(UINT nCommand) const;
    void StepCrossHair(bool bLeft);
    void LogBadValue(const char16_t* what);
    COLORREF UpColor() const;
    COLORREF DownColor() const;
    CFont* ChartFont();
    CFont* TitleFont();

    CFont m_chartFont;
    CFont m_titleFont;
};
