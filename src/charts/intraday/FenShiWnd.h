#pragma once

// CFenShiWnd: the time-share chart of the chart host view, a windowless widget on the host's screen. It shows the
// minute prices of one product for one to six trading days side by side: the price pane with the minute price,
// its running average and the reference (previous close) price, and up to four indicator panes below it.
//
// Minutes come from the time-share store into ten day buffers of 1,540 points allocated once (RequestData); the
// minute axis is built from the trading sessions of the newest day (FenShiWnd.cpp); painting is in
// FenShiPainter.cpp, the layout blob with keys and mouse in FenShiInput.cpp. Layers: 0 the body, 1 drawn
// objects, 2 the live overlays (titles, cross-hair, hover box), -1 editing previews.
//
// The links to the host (m_pHost, m_pTabStrip, m_pDrawLayers) may be null: every call through them is then
// skipped. Interface thread only.

#include <memory>
#include <vector>

#include "charts/intraday/IntradayChart.h"
#include "charts/kline/IndicatorSeries.h"
#include "marketdata/MarketData.h"
#include "marketdata/UptrendData.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CFenShiDrawLayer;

// One trading session as the chart keeps it: the end hour is raised by 24 for a session past midnight.
struct FenShiSession {
    int nStartHour = 0;
    int nStartMinute = 0;
    int nEndHour = 0;
    int nEndMinute = 0;
    int Minutes() const { return (nEndHour - nStartHour) * 60 + nEndMinute - nStartMinute; }
};

// Commands the chart posts to its host view.
constexpr UINT FENSHI_CMD_DELETE_INDICATOR = 33415;
constexpr UINT FENSHI_CMD_INDICATOR_SELECTED = 33416;

class CFenShiWnd : public CIntradayChart {
public:
    static constexpr int kMaxDays = 6;
    static constexpr int kAxisWidth = 101; // value axis left of the plot; the plot ends 101 pixels from the right
    static constexpr int kTimeAxis = 16;
    static constexpr int kInfoWidth = 100;
    static constexpr UINT kTimerId = 0;
    static constexpr UINT kTimerPeriod = 60000;

    CFenShiWnd();
    ~CFenShiWnd() override;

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
    void SetSymbol(int nId);
    void SetActive(bool bActive);
    void UpdateData(int nId, int nIgnored);
    void SetDays(int n);
    // Loads the minutes; true when days were loaded.
    bool RequestData(bool bNewRequest, bool bCurrentDay);
    void BuildSessionList();
    void ComputeMinuteStep();
    void BuildMinuteIndex();
    void CalcPaneRange(int p) override;
    int GetPaneDigits(int p) const;
    static float RoundToDigits(float v, int nDigits, int nMode);
    void MoreDays();
    void FewerDays();
    void ApplySkin();

    // ---- panes and indicators ----
    void RecalcPaneLayout() override;
    void SetSubPaneCount(int n);
    void ShowPane(int k, bool bVisible);
    void SelectIndicator(const CString& name);
    void RecalcSelectedIndicator();
    void DeleteSelectedIndicator();
    void SetMultiOverlay(int bOn);
    void RemoveOverlay(const CString& name);
    void RefreshLineColors();
    void OnFormulasChanged();
    void ComputeIndicatorsOnce();
    void SelectAt(int x, int y);

    // ---- mapping ----
    int GetPaneTop(int p) const override;
    double IndexToX(int i) const { return i * m_dStep + kAxisWidth; }
    int XToIndex(double x, bool bClamp) const;
    double ValueToY(int p, double v) const;
    float YToValue(int p, int y) const;
    void GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& list) const;
    bool HitTestArea(int x, int y, int& nPane, int& nArea) const;

    // ---- layout blob ----
    int GetLayoutSize(bool bWithDrawings) const;
    // With a target (GetLayoutSize(true) bytes) the blob with drawings; without one the program-wide template.
    void SaveLayout(std::vector<BYTE>* pTarget) override;
    void ApplyLayout(const BYTE* pBlob, int nSize);
    void RestoreLayout(const BYTE* pBlob, int nSize);
    // False when the read ended at a bad section.
    bool ReadLayoutSections(const BYTE* pBlob, int nSize);
    static const std::vector<BYTE>& LayoutTemplate();
    static void ClearLayoutTemplate();

    // ---- painting and hover ----
    void UpdateBarInfo() override;
    void LayoutIndicatorTitle(CIndicatorSeries* pSeries, int p, bool bKeep) override;
    bool HitPriceTitle(CIndicatorSeries*& pSeries, int x, int y);
    bool HitIndicatorCurve(CIndicatorSeries* pSeries, int p, int x, int y) const;
    COLORREF GetChangeColor(float value, float reference) const;
    POINT GetInfoBoxOrigin(int nKind);
    void DrawInfoBox(CDC* pDC);
    // The index whose values the titles show: under the cross-hair in cross-hair mode, else the last point.
    int TitleValueIndex() const;
    // The texts of the price pane's title band in order, with their colours and the overlay a title names.
    struct TitleText {
        CString text;
        COLORREF clr;
        CIndicatorSeries* pOverlay;
    };
    std::vector<TitleText> PriceTitleTexts() const;

    // ---- links to the host (may be null) ----
    CFenShiDrawLayer* m_pDrawLayers = nullptr; // five, in pane order (may be null)

    int m_bInfoLeft = 1;
    int m_bShowBidLine = 1;
    int m_bShowAskLine = 1;
    BYTE m_bIndicatorsPrimed = 0;
    int m_bActive = 0;
    int m_bData = 0;
    DWORD m_nDayTime = 0;
    int m_nDays = 1;
    TimeShareWindow m_days; // the ten day buffers, newest day first
    int m_nDayCount = -1;
    int m_bQuoteValid = 0;
    std::vector<MinuteRow*> m_points; // every loaded minute, oldest day first
    int m_bMultiOverlay = 0;
    std::vector<std::unique_ptr<CIndicatorSeries>> m_overlays;
    int m_bCrossHair = 0;
    int m_bMouseInside = 0;
    std::vector<FenShiSession> m_sessions;

    // The point count of the newest day, -1 when nothing is loaded.
    int PointCount() const { return static_cast<int>(m_points.size()); }
    // Live mode: day 0 carries no step-down day (the chart follows the current day).
    bool IsLive() const;
    bool HasPoints() const { return m_bData && m_nDayCount > 0 && !m_points.empty(); }
    bool HasChartData() const override { return m_bData && m_nDayCount > 0; }

private:
    void ComputeSeries(CIndicatorSeries& s) override;
    void StepCrossHair(bool bLeft);
    void CollectMouseRects(std::vector<RECT>& list) override;
    CDrawLayer* PaneDrawLayer(int p) const override;
    CFont* ChartFont();

    // Painting, layer by layer.
    void DrawTimeAxis(CDC* pDC);
    void DrawPriceAxis(CDC* pDC);
    // The price the last-price tag names: the live quote's new price, else the last minute's; false when none.
    // The right column (the change percents and the last price's tag) has room beside the left axis column; a chart
    // narrower than both columns drops it rather than writing it over the prices.
    bool RightColumnFits() const { return m_nWidth - kAxisWidth + 4 >= kAxisWidth; }
    // Where the price pane's title words end: before the right column, or at the chart's edge without it.
    int PriceTitleLimit() const { return RightColumnFits() ? m_nWidth - kAxisWidth : m_nWidth; }
    bool LastPriceOfTag(float& price) const;
    // The last-price tag's box on the right column and its text, measured in the font selected into pDC; false when
    // no tag is drawn.
    bool LastPriceTag(CDC* pDC, RECT& box, CString& text) const;
    void DrawLastPriceLine(CDC* pDC);
    void DrawPriceLines(CDC* pDC);
    void DrawAskBidLabels(CDC* pDC);
    void DrawIndicatorCurves(CDC* pDC, CIndicatorSeries* pSeries, int p);
    void DrawSubPaneAxis(CDC* pDC, int p);
    void DrawSelectionMarks(CDC* pDC);
    void DrawPriceTitle(CDC* pDC);
    void DrawSubPaneTitle(CDC* pDC, int p);
    void DrawCrossHairLabels(CDC* pDC);
    void DrawCrossHair(CDC* pDC);
    void DrawGridLine(CDC* pDC, int x);
    CString LineText(const CIndicatorSeries& s, const CIndicatorLine& line, int i) const;
    bool CrossIndex(int& p, int& i) const;
    // The value of the volume bar at index i: the volume, or with bVol false the turnover.
    float VolumeAt(int i, bool bVol) const;

    CFont m_chartFont;
};
