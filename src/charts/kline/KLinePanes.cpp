// CKLineWnd: the stack of panes, their splitters, visibility and the placement of indicators on them.

#include <algorithm>

#include "charts/drawing/KlineDrawLayer.h"
#include "charts/host/ZhiBiaoSwitchWnd.h"
#include "charts/kline/KLineWnd.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "ui/widgets/VirtualScreen.h"

// Keeps the chart's pane stack, splitters, selection and main-pane series list consistent while
// panes and indicators come and go. Pane 0 draws from m_mainSeries, while sub-pane p is tied to
// m_subSeries[p - 1], which stays in place when its pane is hidden. Changes generally run in one
// order: alter the state, repair the selection, save the layout, then recompute geometry or
// ranges. Selection is held as a raw series pointer plus a pane index, with -1 for none, so both
// must be reset together whenever the series goes away.
int CKLineWnd::GetPaneCount() const {
    return ShownPaneCount(m_panes);
}

void CKLineWnd::LayoutPanes() {
    std::vector<CChartPane*> panes;
    for (auto& pane : m_panes)
        panes.push_back(pane.get());
    LayoutPaneStack(panes, m_nWidth, m_nHeight, kDateBand, m_pScreen);
    // The date axis starts one pixel below the main pane, so a height of 300 puts it at 301. It
    // has to be derived again whenever pane 0 changes height.
    m_nDateAxisTop = Pane(0).nHeight + 1;
    SetSplitterLimits();
    if (HasBars())
        for (int p = 1; p < kPaneCount; ++p)
            if (Pane(p).bVisible)
                LayoutSubPaneTitles(m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName, p, TRUE);
    LayoutMainTitles(TRUE);
}

void CKLineWnd::SetSplitterLimits() {
    ::SetSplitterLimits(m_panes);
}

// nID is the index of the pane that owns the splitter; pane 0 is rejected. The splitter window has
// already moved, so its current top edge is read back and turned into pane sizes.
void CKLineWnd::OnSplitterMoved(int nID) {
    if (nID < 1 || nID >= kPaneCount || m_pScreen == nullptr)
        return;
    const int above = MoveSplitterTo(m_panes, nID, m_pScreen->GetWndRect(&Pane(nID).splitter).top);
    m_nDateAxisTop = Pane(0).nHeight + 1;
    SaveLayout(nullptr);
    SetSplitterLimits();
    // Drawn objects hold pixel positions, so they are mapped again from the pane index
    // MoveSplitterTo returned downwards.
    if (m_pDrawLayers)
        for (int p = above; p < kPaneCount; ++p)
            if (Pane(p).bVisible)
                m_pDrawLayers[p].MapObjectsToPixels();
    if (HasBars())
        for (int p = 1; p < kPaneCount; ++p)
            if (Pane(p).bVisible)
                LayoutSubPaneTitles(m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName, p, TRUE);
    Redraw();
}

// Call this after pane i's visible flag is cleared, otherwise the scan below could choose that
// same pane again. With panes 1 and 2 visible and active pane 3 just hidden, pane 1 becomes
// active.
void CKLineWnd::FixSelectionAfterHide(int i) {
    if (i == 0)
        m_pSelOverlay = nullptr;
    if (m_nSelPane == i) {
        m_nSelPane = -1;
        m_pSelSeries = nullptr;
    }
    // The test for values below 1 must precede the Pane() lookup, because -1 is a normal value
    // here and not a valid index.
    if (m_nActiveSubPane == i || m_nActiveSubPane < 1 || !Pane(m_nActiveSubPane).bVisible) {
        m_nActiveSubPane = -1;
        for (int p = 1; p < kPaneCount; ++p)
            if (Pane(p).bVisible) {
                m_nActiveSubPane = p;
                break;
            }
    }
}

void CKLineWnd::ShowPane(int i, BOOL bVisible) {
    // Both flags are reduced to true or false before comparing, since a BOOL may hold any nonzero
    // value.
    if (i < 0 || i >= kPaneCount || (Pane(i).bVisible != 0) == (bVisible != 0))
        return;
    Pane(i).bVisible = bVisible;
    SaveLayout(nullptr);
    if (m_pScreen && Pane(i).bHasSplitter)
        m_pScreen->ShowWnd(&Pane(i).splitter, bVisible);
    if (!bVisible)
        FixSelectionAfterHide(i);
    LayoutPanes();
}

// n counts shown panes including the main one, hence the lower limit of 1.
void CKLineWnd::SetSubPaneCount(int n) {
    n = std::clamp(n, 1, kPaneCount);
    if (n == GetPaneCount())
        return;
    if (n < GetPaneCount()) {
        // Hides from the bottom up, skipping panes already hidden and counting again each step.
        // With panes 0 to 3 shown and n = 2, panes 3 and 2 go.
        for (int p = kPaneCount - 1; p >= 0 && GetPaneCount() > n; --p)
            if (Pane(p).bVisible) {
                Pane(p).bVisible = FALSE;
                FixSelectionAfterHide(p);
            }
    } else {
        ShowPanesFromTop(m_panes, m_subSeries, n);
        // No pane has index -1, so this hides nothing; it only picks an active sub-pane if there
        // was no visible one.
        FixSelectionAfterHide(-1);
    }
    m_nSubPaneCount = n;
    SaveLayout(nullptr);
    if (m_pScreen)
        for (int p = 1; p < kPaneCount; ++p)
            m_pScreen->ShowWnd(&Pane(p).splitter, Pane(p).bVisible);
    LayoutPanes();
    if (HasBars())
        for (int p = 1; p < kPaneCount; ++p) {
            if (!Pane(p).bVisible)
                continue;
            auto& s = *m_subSeries[static_cast<std::size_t>(p - 1)];
            ComputeSeries(s);
            LayoutSubPaneTitles(s.m_strName, p, FALSE);
            RecalcPaneRange(p);
        }
    Redraw();
}

void CKLineWnd::SetIndicatorOverlay(BOOL b) {
    if ((b != 0) == (m_bZhiBiaoOverlay != 0))
        return;
    m_bZhiBiaoOverlay = b;
    // Switching overlay off keeps just the first main series; switching it on adds none.
    if (!b && m_mainSeries.size() > 1) {
        while (m_mainSeries.size() > 1) {
            // The selection must be dropped before pop_back destroys the series it points to.
            if (m_pSelSeries == m_mainSeries.back().get()) {
                m_pSelSeries = nullptr;
                m_nSelPane = -1;
            }
            m_mainSeries.pop_back();
        }
        SaveMainIndicatorHabit();
    }
    SaveLayout(nullptr);
    if (HasBars())
        RecalcPaneRange(0);
    Redraw();
    WriteSlotBool(u"ZhiBiaoOverlay", b);
}

// Appends in drawing-list order without clearing what the caller's list already holds.
void CKLineWnd::GetMainIndicators(std::vector<CString>& list) const {
    for (const auto& s : m_mainSeries)
        list.push_back(s->m_strName);
}

void CKLineWnd::RemoveMainIndicator(const CString& name) {
    for (auto it = m_mainSeries.begin(); it != m_mainSeries.end(); ++it) {
        if ((*it)->m_strName != name)
            continue;
        if (m_pSelSeries == it->get()) {
            m_pSelSeries = nullptr;
            m_nSelPane = -1;
        }
        m_mainSeries.erase(it);
        SaveLayout(nullptr);
        if (HasBars()) {
            RecalcPaneRange(0);
            LayoutMainTitles(FALSE);
        }
        Redraw();
        SaveMainIndicatorHabit();
        // Only the first match is removed. Leaving at once also matters because erase has
        // invalidated the iterator.
        return;
    }
}

void CKLineWnd::DeleteSelectedIndicator() {
    if (m_pSelSeries == nullptr)
        return;
    if (m_nSelPane == 0) {
        for (auto it = m_mainSeries.begin(); it != m_mainSeries.end(); ++it)
            if (it->get() == m_pSelSeries) {
                m_mainSeries.erase(it);
                break;
            }
        m_pSelSeries = nullptr;
        m_nSelPane = -1;
        SaveLayout(nullptr);
        if (HasBars())
            RecalcPaneRange(0);
        SaveMainIndicatorHabit();
    } else {
        // A sub-pane's indicator is hidden with its pane, not erased, and ShowPane clears the
        // selection through FixSelectionAfterHide.
        ShowPane(m_nSelPane, FALSE);
    }
    Redraw();
}

void CKLineWnd::SetActiveSubPane(int pane) {
    if (pane == m_nActiveSubPane)
        return;
    m_nActiveSubPane = pane;
    if (m_pZhiBiaoSwitch)
        m_pZhiBiaoSwitch->RefreshTabs();
}

CString CKLineWnd::GetActivePaneIndicatorName() const {
    // Covers the -1 state, which would otherwise index before the start of m_subSeries.
    if (m_nActiveSubPane < 1 || m_nActiveSubPane >= kPaneCount)
        return CString();
    return m_subSeries[static_cast<std::size_t>(m_nActiveSubPane - 1)]->m_strName;
}

CString CKLineWnd::GetSelectedObjectName() const {
    return m_pSelSeries ? m_pSelSeries->m_strName : CString();
}

void CKLineWnd::SaveMainIndicatorHabit() {
    if (m_nSlot < 1 || m_nSlot > 4)
        return;
    CString value;
    // Names are joined in list order: "MA" and "BOLL" in slot 2 are stored as "MA:::BOLL" under
    // the key "ZhuTuZhiBiao2". An empty list stores an empty string.
    for (std::size_t i = 0; i < m_mainSeries.size(); ++i) {
        if (i > 0)
            value += u":::";
        value += m_mainSeries[i]->m_strName;
    }
    CString key;
    key.Format(u"%s%d", u"ZhuTuZhiBiao", m_nSlot);
    CUserUsageHabit::GetInstance()->SetSettingString(u"klineChart", key.GetString(), value);
}

void CKLineWnd::ApplySplitterTheme() {
    // The drag colour contrasts with the theme: near black on white, white otherwise.
    const COLORREF c = CConfig::GetInstance()->IsWhiteTheme() ? RGB(26, 26, 26) : RGB(255, 255, 255);
    for (auto& pane : m_panes)
        if (pane->bVisible)
            pane->splitter.m_clrDrag = c;
}
