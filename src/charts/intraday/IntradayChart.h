#pragma once

// CIntradayChart: what the time-share chart (CFenShiWnd) and the tick chart (CTickWnd) share: the stack of five panes
// (the price pane and four indicator panes) with their splitters, the indicator series of the lower panes, the links
// to the host view, the loaded product's figures and the hover and selection state, and the work both do alike on
// them: the drawn-object layers, the title buttons, the pointer and the keys handed to the host, the label texts
// and boxes, and the drawn objects of the layout blob. Each chart keeps its own data window, mapping, painting and
// input; the stack calls back into it through the virtual members below. Interface thread only.

#include <cmath>
#include <memory>
#include <vector>

#include "charts/kline/ChartPaint.h"
#include "charts/kline/ChartPane.h"
#include "charts/kline/IndicatorSeries.h"
#include "marketdata/MarketData.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/widgets/VirtualWnd.h"

class CDrawLayer;
class CKLineView;
class CZhiBiaoSwitchWnd;

class CIntradayChart : public CVirtualWnd, public CVirtualSplitterWndEventHandler {
public:
    static constexpr int kPaneCount = 5;
    static constexpr int kTitleBand = 16;

    // ---- pane stack ----
    int GetPaneCount() const;
    void UpdateSplitterLimits();
    void OnSplitterMoved(int nID) override;
    int GetPanePlotTop(int p) const { return GetPaneTop(p) + kTitleBand; }
    int GetPanePlotBottom(int p) const { return GetPaneTop(p) + Pane(p).nHeight - 10; }
    // A pane's value-to-row mapping: the plot's bottom row for the pane's lowest value, nRows rows up to its highest
    // (a pane of no range puts every value on the bottom row).
    struct PaneRows {
        int nBottom = 0;
        int nRows = 0;
        double dMin = 0.0;
        double dRange = 0.0;
        double operator()(double v) const {
            return std::fabs(dRange) < 1e-8 ? nBottom : nBottom - (v - dMin) * nRows / dRange;
        }
    };
    PaneRows PaneRowsOf(int p) const {
        const CChartPane& pane = Pane(p);
        return PaneRows{GetPanePlotBottom(p), pane.nHeight - 26, pane.dMin, pane.dMax - pane.dMin};
    }
    virtual int GetPaneTop(int p) const = 0;
    // Lays the panes out over the widget again.
    virtual void RecalcPaneLayout() = 0;
    // The value range of pane p from what it shows.
    virtual void CalcPaneRange(int p) = 0;

    // ---- indicators ----
    CString GetActivePaneIndicatorName() const;
    // The one place a click makes a lower pane the active one: the host's tab strip follows at once.
    void SetActiveSubPane(int pane);
    CString GetSelectedObjectName() const;
    // The indicator's name with the parameter values its computation used, e.g. "MACD(12,26,9)".
    CString SeriesTitle(const CIndicatorSeries& s) const;
    // Names the lower panes' indicators after the usage habits of this chart kind and slot.
    void RestoreSubPaneIndicators();

    // ---- hover ----
    // Fills m_infoItems for the point under the cross-hair (empty out of cross-hair mode).
    virtual void UpdateBarInfo() = 0;

    // ---- links to the host (may be null) ----
    CZhiBiaoSwitchWnd* m_pTabStrip = nullptr;
    CKLineView* m_pHost = nullptr;
    int m_nSlot = 0;          // the host's chart slot 1..4 (habits); 0 writes none
    HWND m_hNotify = nullptr; // where commands for the host view are posted

    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nId = 0;
    int m_nDigits = 3;
    MarketQuote m_quote;
    int m_nRequestId = 0;
    float m_fRefPrice = 0.0f;
    float m_fHigh = 0.0f;
    float m_fLow = 0.0f;
    float m_fMaxVolume = 0.0f;
    double m_dStep = 0.0;
    std::vector<std::unique_ptr<CChartPane>> m_panes;
    std::vector<std::unique_ptr<CIndicatorSeries>> m_subSeries;
    int m_nTimeAxisTop = 0;
    POINT m_ptMouse{-1, -1};
    double m_crossX = -1.0;
    double m_crossY = -1.0;
    std::vector<HoverInfoItem> m_infoItems;
    int m_nSelPane = -1;
    CIndicatorSeries* m_pSelSeries = nullptr;
    int m_nActiveSubPane = -1;
    CFont m_font;

protected:
    // nHabitKind: the chart's kind in the usage habits (1 time-share, 2 tick).
    explicit CIntradayChart(int nHabitKind) : m_nHabitKind(nHabitKind) {}

    CChartPane& Pane(int p) const { return *m_panes[static_cast<std::size_t>(p)]; }
    void CancelRequest();
    void Invalidate(int nLayer = 0);
    void PostToHost(UINT nCommand) const;
    void ShowSplitters();
    void FirstVisibleSubPane();
    void ClearSelectionOn(int p);
    // Makes the five panes (splitters above the lower four, registered on the screen) and the four lower series,
    // and clears the hover and selection state. nPriceGrid: the price pane's grid line count.
    void CreatePaneStack(int nPriceGrid);

    // What the stack needs of the chart.
    virtual bool HasChartData() const = 0;
    virtual void SaveLayout(std::vector<BYTE>* pTarget) = 0;
    virtual void LayoutIndicatorTitle(CIndicatorSeries* pSeries, int p, bool bKeep) = 0;
    // Computes series s over the chart's data.
    virtual void ComputeSeries(CIndicatorSeries& s) = 0;
    // After a splitter move changed the heights of two neighbouring panes.
    virtual void OnPaneHeightsChanged() {}
    // Lays out the titles of the visible lower panes, keeping their flags.
    void RelayoutSubPaneTitles();

    // Maps the drawn objects of the visible panes from pane `from` down to pixels again.
    void RemapDrawings(int from);
    // Every pane's layer loads the drawn objects of the product again.
    void ReloadDrawings();
    // Shows n panes: hides visible ones from the bottom, or shows hidden ones from the top (a lower pane shown so
    // takes the next common indicator not shown yet); fixes the selection and the active sub-pane, saves the
    // layout, lays the panes out again and, with data, computes the visible lower panes.
    void ShowPaneCount(int n);
    // Computes the indicator of every visible lower pane and lays out its title and value range.
    void RecomputeSubPanes();
    // Shows or hides pane k, saving the layout and showing its splitter; a hidden pane loses the selection and,
    // when active, the active sub-pane. False when k is no pane or already so (nothing to lay out again).
    bool SetPaneShown(int k, bool bVisible);

    // The decimals of pane p's values: none for a lower pane whose formula is in the groups named by texts 6132 and
    // 6133, or is "AD"; the product's otherwise (and on the price pane); none for no pane.
    int PaneDigits(int p) const;
    // The reference lines of indicator `name`, lowest first: its display table's, else its formula's horizontal
    // lines; none when it has neither.
    static std::vector<float> ReferenceLines(const CString& name);

    // ---- labels ----
    // The text of value v at the cross-hair on pane p: in the lower pane's indicator format when it has one, else
    // as a price.
    CString CrossValueText(int p, float v) const;
    // Moves a label box up or down into the plot of pane p when it sticks out above or below it.
    void KeepInPanePlot(RECT& box, int p) const;
    // Moves a label box left so that it ends at `right` when it reaches past it.
    static void KeepLeftOf(RECT& box, int right);

    // ---- the drawn objects in the layout blob ----
    // The bytes the layers' objects take in the blob (0 without layers).
    int DrawnObjectBytes() const;
    // Every layer's objects as drawn-object sections of type nIndex, pane by pane.
    void AppendDrawnObjects(std::vector<BYTE>& out, int nIndex) const;

    // The drawn-object layer of pane p; null while the host has linked none.
    virtual CDrawLayer* PaneDrawLayer(int p) const = 0;
    // What the live overlays cover around m_ptMouse: repainted before and after the pointer moves.
    virtual void CollectMouseRects(std::vector<RECT>& list) = 0;

    // ---- drawn objects, title buttons and the pointer (every layer call goes to the visible panes only) ----
    // Paints the layers' objects, or with bEditing the previews of what is being placed or moved.
    void DrawPaneLayers(CDC* pDC, bool bEditing);
    // The pointer moved to (x, y): the layers follow it, the title buttons light up under it and the live
    // overlays are repainted where they were and where they now are.
    void TrackPointer(int x, int y);
    // A layer that is placing, moving or resizing clips the pointer to its plot again.
    void ClipPointerToLayers();
    // The pointer left the chart: the layers drop their hovered object's handles and tip.
    void LeaveDrawLayers();
    // Forgets where the pointer was, with what the live overlays showed there, and repaints them.
    void ForgetPointer();
    BOOL SetLayerCursor();
    // True when a layer took the press.
    bool PressDrawLayers(int x, int y);
    // A press on a lower pane's title: its name selects the indicator (posting nSelectedCommand), a line label
    // shows or hides its line.
    void PressTitleButtons(int x, int y, UINT nSelectedCommand);
    void ReleaseDrawLayers(int x, int y);
    // A right-click: a drawing begun and not finished is dropped, never ended there.
    void DropUnfinishedDrawings();
    // The object menu of the layer under (x, y) when the chart is loaded, else the host view's chart menu.
    void OpenContextMenu(int x, int y, bool bLoaded);
    // The keys both charts hand to the host view or the layers: Enter, Page Up / Page Down and Delete (which
    // posts nDeleteCommand for a selected indicator, else deletes the layers' selected objects). False for others.
    bool OnHostKey(UINT nChar, UINT nDeleteCommand);
    // Moves the system pointer onto m_ptMouse.
    void WarpCursorToMouse();

private:
    const int m_nHabitKind;
};
