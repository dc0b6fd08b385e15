#include "charts/kline/ChartPane.h"

#include <algorithm>

#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "ui/widgets/VirtualScreen.h"

namespace {
constexpr int kTopBand = 16;
constexpr int kPlotBottomMargin = 10; // the rows under a pane's plot

// Names the indicator of lower pane p after the first fitting formula past store position cursor and moves cursor
// to it.
void ChooseNextSubPaneIndicator(const std::vector<std::unique_ptr<CChartPane>>& panes,
                                std::vector<std::unique_ptr<CIndicatorSeries>>& series, int p, int& cursor) {
    CKLineData& store = CData::GetInstance()->m_kline;
    CMyLock lock(&store.m_lock);
    const int count = store.m_listFormula.GetCount();
    for (int k = cursor + 1; k < count; ++k) {
        const CFormularContent* def = store.m_listFormula.GetAt(k);
        if (def == nullptr || !def->m_bCommon || def->m_bMainChart)
            continue;
        bool shown = false;
        for (std::size_t q = 1; q < panes.size(); ++q)
            shown =
                shown || (static_cast<int>(q) != p && panes[q]->bVisible && series[q - 1]->m_strName == def->m_strName);
        if (shown)
            continue;
        CIndicatorSeries& s = *series[static_cast<std::size_t>(p - 1)];
        if (s.m_strName != def->m_strName) {
            s.FreeLines();
            s.m_strName = def->m_strName;
        }
        cursor = k;
        return;
    }
}

// The nearest visible pane above pane p; pane 0 when none shows.
int VisiblePaneAbove(const std::vector<std::unique_ptr<CChartPane>>& panes, int p) {
    for (int j = p - 1; j >= 0; --j)
        if (panes[static_cast<std::size_t>(j)]->bVisible)
            return j;
    return 0;
}

} // namespace

void MakePaneStack(std::vector<std::unique_ptr<CChartPane>>& panes,
                   std::vector<std::unique_ptr<CIndicatorSeries>>& series, int nCount, int nPriceGrid,
                   CVirtualSplitterWndEventHandler* pHandler, CVirtualWnd* pOwner, CVirtualScreen* pScreen) {
    panes.clear();
    series.clear();
    for (int p = 0; p < nCount; ++p) {
        auto pane = std::make_unique<CChartPane>();
        pane->bHasSplitter = p > 0;
        pane->nGridCount = p == 0 ? nPriceGrid : 3;
        if (p > 0) {
            pane->splitter.m_nID = p;
            pane->splitter.m_pHandler = pHandler;
            pane->splitter.m_clrDrag = RGB(255, 255, 255);
            if (pScreen)
                pScreen->AddWnd(&pane->splitter, pOwner, FALSE, RECT{0, 0, 0, 0});
        }
        panes.push_back(std::move(pane));
    }
    for (int i = 0; i < nCount - 1; ++i)
        series.push_back(std::make_unique<CIndicatorSeries>());
}

void LayoutPaneStack(std::vector<CChartPane*>& panes, int nWidth, int nHeight, int nBandAfterFirst,
                     CVirtualScreen* pScreen) {
    int free = nHeight - kTopBand;
    double total = 0.0;
    int last = -1;
    for (std::size_t i = 0; i < panes.size(); ++i) {
        if (!panes[i]->bVisible)
            continue;
        if (panes[i]->bHasSplitter)
            free -= 1;
        total += panes[i]->dWeight;
        last = static_cast<int>(i);
    }
    // Every pane is laid out with at least its MinHeight where the chart has room for every pane's (and the price
    // pane loses nothing by it, below), else 37 rows (a legend's rows below the first that do not fit are not shown).
    int wanted = nBandAfterFirst;
    for (const CChartPane* pane : panes)
        if (pane->bVisible)
            wanted += pane->MinHeight();
    const int room = free;
    const double weights = total;
    const auto share = [&](bool roomy) {
        const auto least = [roomy](const CChartPane& pane) { return roomy ? pane.MinHeight() : kMinPaneHeight; };
        free = room;
        total = weights;
        for (std::size_t i = 0; i < panes.size(); ++i) {
            CChartPane& pane = *panes[i];
            if (!pane.bVisible)
                continue;
            const double part = total > 0.0 ? static_cast<double>(free) * pane.dWeight / total : 0.0;
            pane.nHeight = std::max(static_cast<int>(part), least(pane));
            free -= pane.nHeight;
            if (i == 0)
                free -= nBandAfterFirst;
            total -= pane.dWeight;
        }
        // Too little room for every pane's minimum: the first (price) pane gives up what it has above its own
        // minimum before the last pane is cut.
        if (free < 0)
            for (CChartPane* first : panes)
                if (first->bVisible) {
                    const int give = std::min(-free, std::max(first->nHeight - least(*first), 0));
                    first->nHeight -= give;
                    free += give;
                    break;
                }
        if (last >= 0) {
            CChartPane& lastPane = *panes[static_cast<std::size_t>(last)];
            lastPane.nHeight = std::max(lastPane.nHeight + free, least(lastPane));
        }
    };
    // The rows of every legend are given where they cost the first (price) pane none of the rows the weights give it:
    // else each pane has its 37, and a legend shows the rows it has room for. The price pane keeps its share.
    CChartPane* first = nullptr;
    for (CChartPane* pane : panes)
        if (pane->bVisible && first == nullptr)
            first = pane;
    share(false);
    if (first != nullptr && wanted <= room) {
        const int plain = first->nHeight;
        share(true);
        if (first->nHeight < plain)
            share(false);
    }
    // Still too low: a lower pane whose first title row and least plot would not lie inside the widget is laid out
    // below it, with every pane under it, and the pane above takes their rows (a title row with no plot under it
    // shows nothing the trader can read).
    std::size_t cut = panes.size();
    std::size_t shown = 0; // the lowest pane laid out inside the widget, and where its rows begin
    int shownTop = -1;
    int top = 0;
    for (std::size_t i = 0; i < panes.size(); ++i) {
        const CChartPane& pane = *panes[i];
        if (!pane.bVisible)
            continue;
        top += pane.bHasSplitter ? 1 : 0;
        if (shownTop >= 0 && top + kMinPaneHeight - kPlotBottomMargin > nHeight) {
            cut = i;
            break;
        }
        shown = i;
        shownTop = top;
        top += pane.nHeight + (i == 0 ? nBandAfterFirst : 0);
    }
    if (cut < panes.size()) {
        CChartPane& above = *panes[shown];
        above.nHeight = std::max(above.nHeight, nHeight - kTopBand - shownTop - (shown == 0 ? nBandAfterFirst : 0));
    }
    int y = 0;
    for (std::size_t i = 0; i < panes.size(); ++i) {
        CChartPane& pane = *panes[i];
        if (!pane.bVisible)
            continue;
        if (i == cut)
            y = std::max(y, nHeight + 1);
        if (pane.bHasSplitter) {
            pane.nSplitterY = y;
            if (pScreen)
                pScreen->MoveWnd(&pane.splitter, RECT{0, y, nWidth, y + 1});
            y += 1;
        }
        y += pane.nHeight;
        if (i == 0)
            y += nBandAfterFirst;
    }
}

void SetSplitterLimits(std::vector<std::unique_ptr<CChartPane>>& panes) {
    for (std::size_t k = 1; k < panes.size(); ++k) {
        CChartPane& pane = *panes[k];
        if (!pane.bVisible || !pane.bHasSplitter)
            continue;
        const CChartPane& above = *panes[static_cast<std::size_t>(VisiblePaneAbove(panes, static_cast<int>(k)))];
        pane.splitter.m_nMinOffset = std::min(above.MinHeight(), above.nHeight) - above.nHeight;
        pane.splitter.m_nMaxOffset = pane.nHeight - std::min(pane.MinHeight(), pane.nHeight);
    }
}

int MoveSplitterTo(std::vector<std::unique_ptr<CChartPane>>& panes, int p, int y) {
    CChartPane& pane = *panes[static_cast<std::size_t>(p)];
    const int above = VisiblePaneAbove(panes, p);
    CChartPane& upper = *panes[static_cast<std::size_t>(above)];
    const int dy = y - pane.nSplitterY;
    auto reweigh = [](CChartPane& c, int newHeight) {
        if (c.nHeight > 0)
            c.dWeight *= static_cast<double>(newHeight) / c.nHeight;
        c.nHeight = newHeight;
    };
    reweigh(upper, upper.nHeight + dy);
    reweigh(pane, pane.nHeight - dy);
    pane.nSplitterY = y;
    return above;
}

void ResetPaneStack(std::vector<std::unique_ptr<CChartPane>>& panes) {
    for (std::size_t p = 0; p < panes.size(); ++p) {
        panes[p]->bVisible = p == 0;
        panes[p]->dWeight = p == 0 ? 3.0 : 0.8;
    }
}

int ShownPaneCount(const std::vector<std::unique_ptr<CChartPane>>& panes) {
    int n = 0;
    for (const auto& pane : panes)
        n += pane->bVisible ? 1 : 0;
    return n;
}

void ShowPanesFromTop(std::vector<std::unique_ptr<CChartPane>>& panes,
                      std::vector<std::unique_ptr<CIndicatorSeries>>& series, int n) {
    int cursor = -1;
    for (std::size_t p = 0; p < panes.size() && ShownPaneCount(panes) < n; ++p) {
        if (panes[p]->bVisible)
            continue;
        panes[p]->bVisible = TRUE;
        if (p > 0)
            ChooseNextSubPaneIndicator(panes, series, static_cast<int>(p), cursor);
    }
}
