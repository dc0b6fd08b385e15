// CIntradayChart: the pane stack, the lower panes' indicators and the host links the intraday charts share.

#include "charts/intraday/IntradayChart.h"

#include "core/UserUsageHabit.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "platform/Messages.h"
#include "ui/frame/widgets/VirtualScreen.h"

namespace {

// The least height a pane keeps while its splitter is dragged.
constexpr int kMinPane = 37;

} // namespace

// ---- helpers -----------------------------------------------------------------------------------------------------

void CIntradayChart::CancelRequest() {
    SymbolInfo info;
    DWORD key = 0;
    if (CData::GetInstance()->m_dict.GetCodeInfo(m_nId, info))
        key = KindWordOf(info);
    CancelDataRequest(m_nRequestId, key, m_nId);
}

void CIntradayChart::Invalidate(int nLayer) {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(nLayer, this, nullptr);
}

void CIntradayChart::PostToHost(UINT nCommand) const {
    if (m_hNotify != nullptr)
        ::PostMessage(m_hNotify, WM_COMMAND, nCommand, 0);
}

// ---- pane stack --------------------------------------------------------------------------------------------------

void CIntradayChart::CreatePaneStack(int nPriceGrid) {
    MakePaneStack(m_panes, m_subSeries, kPaneCount, nPriceGrid, this, this, m_pScreen);
    m_ptMouse = POINT{-1, -1};
    m_crossX = m_crossY = -1.0;
    m_nSelPane = -1;
    m_pSelSeries = nullptr;
    m_nActiveSubPane = -1;
}

int CIntradayChart::GetPaneCount() const {
    int n = 0;
    for (const auto& pane : m_panes)
        n += pane->bVisible ? 1 : 0;
    return n;
}

void CIntradayChart::UpdateSplitterLimits() {
    for (int k = 1; k < kPaneCount; ++k) {
        CChartPane& pane = Pane(k);
        if (!pane.bVisible)
            continue;
        int above = 0;
        for (int j = k - 1; j >= 0; --j)
            if (Pane(j).bVisible) {
                above = j;
                break;
            }
        pane.splitter.m_nMinOffset = kMinPane - Pane(above).nHeight;
        pane.splitter.m_nMaxOffset = pane.nHeight - kMinPane;
    }
}

void CIntradayChart::OnSplitterMoved(int nID) {
    if (nID < 1 || nID >= kPaneCount || m_pScreen == nullptr)
        return;
    CChartPane& pane = Pane(nID);
    const int y = m_pScreen->GetWndRect(&pane.splitter).top;
    const int dy = y - pane.nSplitterY;
    int above = 0;
    for (int j = nID - 1; j >= 0; --j)
        if (Pane(j).bVisible) {
            above = j;
            break;
        }
    auto reweigh = [](CChartPane& c, int newHeight) {
        if (c.nHeight > 0)
            c.dWeight *= static_cast<double>(newHeight) / c.nHeight;
        c.nHeight = newHeight;
    };
    reweigh(Pane(above), Pane(above).nHeight + dy);
    reweigh(pane, pane.nHeight - dy);
    pane.nSplitterY = y;
    OnPaneHeightsChanged();
    SaveLayout(nullptr);
    UpdateSplitterLimits();
    RemapDrawings(above);
    RelayoutSubPaneTitles();
    Invalidate();
}

void CIntradayChart::RelayoutSubPaneTitles() {
    if (!HasChartData())
        return;
    for (int k = 1; k < kPaneCount; ++k)
        if (Pane(k).bVisible)
            LayoutIndicatorTitle(m_subSeries[static_cast<std::size_t>(k - 1)].get(), k, true);
}

void CIntradayChart::ShowSplitters() {
    if (m_pScreen)
        for (int k = 1; k < kPaneCount; ++k)
            m_pScreen->ShowWnd(&Pane(k).splitter, Pane(k).bVisible);
}

void CIntradayChart::FirstVisibleSubPane() {
    m_nActiveSubPane = -1;
    for (int k = 1; k < kPaneCount; ++k)
        if (Pane(k).bVisible) {
            m_nActiveSubPane = k;
            return;
        }
}

void CIntradayChart::ClearSelectionOn(int p) {
    if (m_nSelPane == p) {
        m_nSelPane = -1;
        m_pSelSeries = nullptr;
    }
}

// ---- indicators --------------------------------------------------------------------------------------------------

CString CIntradayChart::GetActivePaneIndicatorName() const {
    if (m_nActiveSubPane < 1 || m_nActiveSubPane >= kPaneCount)
        return CString();
    return m_subSeries[static_cast<std::size_t>(m_nActiveSubPane - 1)]->m_strName;
}

CString CIntradayChart::GetSelectedObjectName() const {
    return m_pSelSeries ? m_pSelSeries->m_strName : CString();
}

CString CIntradayChart::SeriesTitle(const CIndicatorSeries& s) const {
    CString title = s.m_strName;
    CKLineData& store = CData::GetInstance()->m_kline;
    CMyLock lock(&store.m_lock);
    const CFormularContent* def = store.FindFormula(s.m_strName);
    if (def == nullptr || def->m_byParamCount == 0)
        return title;
    title += u"(";
    for (int i = 0; i < def->m_byParamCount; ++i) {
        CString value;
        // The values the intraday computation used (period 0).
        value.Format(u"%.0f", static_cast<double>(GetFormulaParamValue(i, 0, def)));
        if (i > 0)
            title += u",";
        title += value;
    }
    title += u")";
    return title;
}

void CIntradayChart::RestoreSubPaneIndicators() {
    CUserUsageHabit* habits = CUserUsageHabit::GetInstance();
    CKLineData& store = CData::GetInstance()->m_kline;
    for (int k = 1; k < kPaneCount; ++k) {
        if (!habits->HasSubChartIndicator(m_nHabitKind, m_nSlot, k))
            continue;
        const CString name = habits->GetSubChartIndicator(m_nHabitKind, m_nSlot, k);
        CMyLock lock(&store.m_lock);
        if (name.IsEmpty() || store.FindFormula(name) == nullptr)
            continue;
        auto& s = *m_subSeries[static_cast<std::size_t>(k - 1)];
        if (s.m_strName != name) {
            s.FreeLines();
            s.m_strName = name;
        }
    }
}
