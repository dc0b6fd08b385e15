#pragma once

// CChartPane: one pane of a stacked chart (the main pane and the sub-panes of the K-line chart; the time-share
// and tick charts stack theirs the same way), with the splitter widget above it, its value range, the main
// pane's grid, its repaint marker and its title labels.

#include <memory>
#include <vector>

#include "charts/kline/IndicatorSeries.h"
#include "platform/Types.h"
#include "ui/widgets/VirtualSplitterWnd.h"

// One hot zone of a pane title: the indicator's name or one of its line labels.
struct TitleLabel {
    RECT rect{};
    BYTE bHot = 0;
    BYTE bIsName = 0;
    BYTE bHasBox = 1;
    BYTE bShown = 1;
};

// The rows of a pane of least height: its title's first row and a plot.
constexpr int kMinPaneHeight = 37;

// Repaint markers.
constexpr int kPaneRepaintAll = -1;
constexpr int kPaneClean = -2;

class CChartPane {
public:
    BOOL bVisible = FALSE;
    int nHeight = 0;
    double dWeight = 0.8;
    BOOL bHasSplitter = FALSE;
    int nSplitterY = 0; // the pane's top is nSplitterY + 1 (0 for a pane without a splitter)
    CVirtualSplitterWnd splitter;
    double dMin = 0.0;
    double dMax = 0.0;
    int nGridCount = 3;
    double dFirstGrid = 0.0;
    double dGridStep = 0.0;
    int nRepaintFrom = kPaneRepaintAll;
    std::vector<TitleLabel> titleButtons;
    int nTitleWanted = 0; // rows the title labels below the first take where the width puts them
    int nTitleExtra = 0;  // those the pane gives them: the plot starts this much lower

    int Top() const { return bHasSplitter ? nSplitterY + 1 : 0; }
    // The rows the pane is laid out with when the chart has room: a plot below every row of its titles.
    int MinHeight() const { return kMinPaneHeight + nTitleWanted; }
};

// Makes a chart's stack of nCount panes (pane 0 the price pane with nPriceGrid grid lines, the lower ones with a
// splitter above them, registered on pScreen when given with pOwner as parent) and its nCount - 1 lower-pane
// indicator series, replacing what the vectors held.
void MakePaneStack(std::vector<std::unique_ptr<CChartPane>>& panes,
                   std::vector<std::unique_ptr<CIndicatorSeries>>& series, int nCount, int nPriceGrid,
                   CVirtualSplitterWndEventHandler* pHandler, CVirtualWnd* pOwner, CVirtualScreen* pScreen);

// Lays a stack of panes out in a widget of nHeight pixels: every visible pane takes its weight's share of what
// the panes above it left (at least its MinHeight, or 37 pixels when the chart is too low for every pane's or the
// first pane would have fewer rows with them than with 37s), the last visible one the remainder; a pane with a
// splitter has it on the row above its top; nBandAfterFirst pixels (the date axis of the K-line chart) follow pane 0.
// A lower pane whose first title row and least plot would not lie inside the widget is laid out below it, with every
// pane under it, and the pane above takes their rows.
// Splitter widgets are moved through pScreen (when given) to (0, y, nWidth, y + 1).
void LayoutPaneStack(std::vector<CChartPane*>& panes, int nWidth, int nHeight, int nBandAfterFirst,
                     CVirtualScreen* pScreen);

// The splitter of every visible lower pane may move while both that pane and the visible pane above it keep their
// MinHeight (or the height they have, when lower).
void SetSplitterLimits(std::vector<std::unique_ptr<CChartPane>>& panes);

// The splitter above pane p now stands at row y: p and the nearest visible pane above it (pane 0 when none shows)
// trade the rows it moved, their weights scaled with their heights. Returns the pane above.
int MoveSplitterTo(std::vector<std::unique_ptr<CChartPane>>& panes, int p, int y);

// The default stack: the price pane alone shows, with weight 3 (the lower panes 0.8 each).
void ResetPaneStack(std::vector<std::unique_ptr<CChartPane>>& panes);

// How many panes of the stack show.
int ShownPaneCount(const std::vector<std::unique_ptr<CChartPane>>& panes);

// Shows hidden panes from the top until n panes show. A lower pane shown so takes the next formula of the formula
// store (after the one the pane before it took) that is common, not a main-chart formula and not shown on another
// visible lower pane; it keeps its indicator when there is none. Takes the store's lock.
void ShowPanesFromTop(std::vector<std::unique_ptr<CChartPane>>& panes,
                      std::vector<std::unique_ptr<CIndicatorSeries>>& series, int n);
