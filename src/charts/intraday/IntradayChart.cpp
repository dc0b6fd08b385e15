// CIntradayChart: the pane stack, the lower panes' indicators, the host links and the input, label and layout work
// the intraday charts share.

#include "charts/intraday/IntradayChart.h"

#include <algorithm>

#include "charts/drawing/DrawLayer.h"
#include "charts/host/KLineView.h"
#include "charts/host/ZhiBiaoSwitchWnd.h"
#include "charts/intraday/LayoutBytes.h"
#include "core/GlobalTables.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "platform/Messages.h"
#include "platform/wnd/Cursor.h"
#include "ui/widgets/VirtualScreen.h"

// ---- helpers -----------------------------------------------------------------------------------------------------

void CIntradayChart::CancelRequest() {
    // key stays 0 when the dictionary has no entry for m_nId; the request is cancelled all the
    // same.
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

// The command is posted, not sent, so the host handles it only after the current input handler has
// returned. State the host will read, such as the selection, must therefore be set by then.
// Without a host window nothing happens.
void CIntradayChart::PostToHost(UINT nCommand) const {
    if (m_hNotify != nullptr)
        ::PostMessage(m_hNotify, WM_COMMAND, nCommand, 0);
}

// ---- pane stack --------------------------------------------------------------------------------------------------

void CIntradayChart::CreatePaneStack(int nPriceGrid) {
    // Lower pane k keeps its series at m_subSeries[k - 1]; pane 0 has none there. This offset
    // holds throughout the class.
    MakePaneStack(m_panes, m_subSeries, kPaneCount, nPriceGrid, this, this, m_pScreen);
    m_ptMouse = POINT{-1, -1};
    m_crossX = m_crossY = -1.0;
    m_nSelPane = -1;
    // A borrowed pointer into a series that m_subSeries owns, so it is dropped together with the
    // pane number whenever the stack is built.
    m_pSelSeries = nullptr;
    m_nActiveSubPane = -1;
}

int CIntradayChart::GetPaneCount() const {
    return ShownPaneCount(m_panes);
}

void CIntradayChart::UpdateSplitterLimits() {
    SetSplitterLimits(m_panes);
}

// Splitter ids run from 1 to kPaneCount - 1, and splitter k belongs to pane k. The splitter window
// has already moved when this runs: its top edge is read back and turned into pane heights.
// Drawings and titles are placed from those heights, so they come after OnPaneHeightsChanged.
// MoveSplitterTo returns the first pane whose drawings need new pixel positions.
void CIntradayChart::OnSplitterMoved(int nID) {
    if (nID < 1 || nID >= kPaneCount || m_pScreen == nullptr)
        return;
    const int above = MoveSplitterTo(m_panes, nID, m_pScreen->GetWndRect(&Pane(nID).splitter).top);
    OnPaneHeightsChanged();
    SaveLayout(nullptr);
    UpdateSplitterLimits();
    RemapDrawings(above);
    RelayoutSubPaneTitles();
    Invalidate();
}

// Places the titles again without computing the series, because a change of height leaves the
// indicator values as they were.
void CIntradayChart::RelayoutSubPaneTitles() {
    if (!HasChartData())
        return;
    for (int k = 1; k < kPaneCount; ++k)
        if (Pane(k).bVisible)
            LayoutIndicatorTitle(m_subSeries[static_cast<std::size_t>(k - 1)].get(), k, true);
}

void CIntradayChart::ShowPaneCount(int n) {
    if (n == GetPaneCount())
        return;
    if (n < GetPaneCount()) {
        // Hides from the bottom up and counts again after each step, so panes that are already
        // hidden cost nothing. With panes 0, 1, 2 and 3 shown and n = 2, pane 3 goes first, then
        // pane 2. The loop reaches down to pane 0, so an n of 0 would hide the price pane too.
        for (int p = kPaneCount - 1; p >= 0 && GetPaneCount() > n; --p)
            if (Pane(p).bVisible)
                Pane(p).bVisible = FALSE;
    } else {
        ShowPanesFromTop(m_panes, m_subSeries, n);
    }
    // The selection and the active pane must not stay on a hidden pane. Both tests check the
    // number first, because -1 means none and is no valid pane index.
    if (m_nSelPane >= 0 && !Pane(m_nSelPane).bVisible)
        ClearSelectionOn(m_nSelPane);
    if (m_nActiveSubPane < 1 || !Pane(m_nActiveSubPane).bVisible)
        FirstVisibleSubPane();
    SaveLayout(nullptr);
    ShowSplitters();
    RecalcPaneLayout();
    // RecomputeSubPanes skips hidden panes, so a pane that has just come into view may hold old
    // values or none until this runs.
    if (HasChartData())
        RecomputeSubPanes();
    Invalidate();
}

// Hidden panes keep whatever they last held; whoever shows one has to call this or compute it
// separately. Each series is computed before its title and range, which belong to the new lines.
void CIntradayChart::RecomputeSubPanes() {
    for (int k = 1; k < kPaneCount; ++k) {
        if (!Pane(k).bVisible)
            continue;
        CIndicatorSeries& s = *m_subSeries[static_cast<std::size_t>(k - 1)];
        ComputeSeries(s);
        LayoutIndicatorTitle(&s, k, false);
        CalcPaneRange(k);
    }
}

// Returns true only when the visibility really changed. An invalid pane or an unchanged state
// gives false and saves nothing. Unlike ShowPaneCount, this neither lays out the panes again nor
// computes or redraws them, so after true that is left to the caller.
bool CIntradayChart::SetPaneShown(int k, bool bVisible) {
    if (k < 0 || k >= kPaneCount || (Pane(k).bVisible != 0) == bVisible)
        return false;
    Pane(k).bVisible = bVisible ? TRUE : FALSE;
    SaveLayout(nullptr);
    // Pane 0 is the top of the stack and has no splitter above it to show or hide.
    if (m_pScreen && k > 0)
        m_pScreen->ShowWnd(&Pane(k).splitter, Pane(k).bVisible);
    if (!bVisible) {
        ClearSelectionOn(k);
        if (m_nActiveSubPane == k)
            FirstVisibleSubPane();
    }
    return true;
}

void CIntradayChart::ShowSplitters() {
    if (m_pScreen)
        for (int k = 1; k < kPaneCount; ++k)
            m_pScreen->ShowWnd(&Pane(k).splitter, Pane(k).bVisible);
}

// The active pane stays -1 when no lower pane is visible, and GetActivePaneIndicatorName then
// gives an empty name.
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

void CIntradayChart::SetActiveSubPane(int pane) {
    // The tab strip is refreshed only on a real change.
    if (pane == m_nActiveSubPane)
        return;
    m_nActiveSubPane = pane;
    if (m_pTabStrip)
        m_pTabStrip->RefreshTabs();
}

CString CIntradayChart::GetActivePaneIndicatorName() const {
    if (m_nActiveSubPane < 1 || m_nActiveSubPane >= kPaneCount)
        return CString();
    return m_subSeries[static_cast<std::size_t>(m_nActiveSubPane - 1)]->m_strName;
}

CString CIntradayChart::GetSelectedObjectName() const {
    return m_pSelSeries ? m_pSelSeries->m_strName : CString();
}

// The name followed by its parameters, rounded to whole numbers: a series "MA" with the values 5
// and 10 becomes "MA(5,10)". An unknown formula, or one without parameters, gives the bare name.
CString CIntradayChart::SeriesTitle(const CIndicatorSeries& s) const {
    CString title = s.m_strName;
    CKLineData& store = CData::GetInstance()->m_kline;
    // The lock is held to the end because def points into the store and is read for every
    // parameter.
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

// A pane takes its saved indicator only if the name is not empty and the store still knows the
// formula; otherwise it keeps the one it has. Nothing is computed here, so a changed pane has no
// lines until its series is computed.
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
        // The old lines are freed before the renaming, so that they cannot appear under the new
        // name. An unchanged name keeps its computed lines.
        if (s.m_strName != name) {
            s.FreeLines();
            s.m_strName = name;
        }
    }
}

// Decimals for the values of pane p: the product's own for the price pane, 0 for an invalid pane,
// for formulas of the two groups below and for "AD". Any other name, even one the store does not
// know, uses the product's decimals.
int CIntradayChart::PaneDigits(int p) const {
    if (p == 0)
        return m_nDigits;
    if (p < 1 || p >= kPaneCount)
        return 0;
    const CString& name = m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName;
    CKLineData& store = CData::GetInstance()->m_kline;
    CMyLock lock(&store.m_lock);
    const CFormularContent* def = store.FindFormula(name);
    // The store keeps group names in their stored (simplified) form, whatever the interface language.
    const bool builtInOrUser = def != nullptr && !def->m_strGroup.IsEmpty() &&
                               (def->m_strGroup == StoredStoreWord(LoadResText(6132)) ||
                                def->m_strGroup == StoredStoreWord(LoadResText(6133)));
    if (builtInOrUser || (def != nullptr && name == u"AD"))
        return 0;
    return m_nDigits;
}

std::vector<float> CIntradayChart::ReferenceLines(const CString& name) {
    std::vector<float> values;
    const IndicatorDisplayInfo* info = FindIndicatorInfo(name);
    // The built-in table wins. An entry without reference lines falls through to the formula's
    // own.
    if (info != nullptr && info->refLineCount > 0 && info->refLineValues != nullptr) {
        values.assign(info->refLineValues, info->refLineValues + info->refLineCount);
        return values;
    }
    CKLineData& store = CData::GetInstance()->m_kline;
    CMyLock lock(&store.m_lock);
    if (const CFormularContent* def = store.FindFormula(name))
        for (int i = 0; i < FORMULA_HORIZ_LINES && def->m_fHorizLine[i] >= -1e20f; ++i)
            values.push_back(def->m_fHorizLine[i]);
    return values;
}

// ---- labels --------------------------------------------------------------------------------------------------------

CString CIntradayChart::CrossValueText(int p, float v) const {
    CString text;
    // The p > 0 test keeps the price pane from indexing m_subSeries with -1. The price pane, and
    // indicators missing from the table, are written as prices.
    const IndicatorDisplayInfo* info =
        p > 0 ? FindIndicatorInfo(m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName) : nullptr;
    if (info != nullptr)
        text = FormatIndicatorValue(info->valueDigits, v, m_nDigits);
    else
        FormatPriceText(text, m_nDigits, v, true);
    return text;
}

// Shifts the box without resizing it. In a plot from 100 to 300, a box from 290 to 310 has dy =
// -10 and ends at 280 to 300. The top edge is tested first, so a box that sticks out on both sides
// is aligned to the top and still overhangs below.
void CIntradayChart::KeepInPanePlot(RECT& box, int p) const {
    int dy = 0;
    if (box.top < GetPanePlotTop(p))
        dy = GetPanePlotTop(p) - box.top;
    else if (box.bottom > GetPanePlotBottom(p))
        dy = GetPanePlotBottom(p) - box.bottom;
    box.top += dy;
    box.bottom += dy;
}

// Keeps the width: with right = 500, a box from 450 to 520 moves to 430 to 500. The left edge is
// not limited.
void CIntradayChart::KeepLeftOf(RECT& box, int right) {
    if (box.right > right) {
        box.left -= box.right - right;
        box.right = right;
    }
}

// ---- the drawn objects in the layout blob --------------------------------------------------------------------------

int CIntradayChart::DrawnObjectBytes() const {
    // Each object counts 158 bytes plus 2 per text character, so a 5-character text gives 168. The
    // loop covers the same panes and objects as AppendDrawnObjects, hidden panes included; change
    // the two together, or the size no longer matches the bytes written.
    int size = 0;
    for (int p = 0; p < kPaneCount; ++p)
        if (const CDrawLayer* layer = PaneDrawLayer(p))
            for (const auto& object : layer->Objects())
                size += 158 + 2 * object->m_strText.GetLength();
    return size;
}

void CIntradayChart::AppendDrawnObjects(std::vector<BYTE>& out, int nIndex) const {
    for (int p = 0; p < kPaneCount; ++p)
        if (const CDrawLayer* layer = PaneDrawLayer(p))
            for (const auto& object : layer->Objects())
                layoutbytes::AppendDrawnObjectSection(out, nIndex, *object, p);
}

// ---- drawn objects, title buttons and the pointer ------------------------------------------------------------------

void CIntradayChart::RemapDrawings(int from) {
    // A negative start means all panes. Hidden panes are skipped, so their objects keep the old
    // pixel positions until a later call finds them visible.
    for (int p = std::max(from, 0); p < kPaneCount; ++p)
        if (CDrawLayer* layer = PaneDrawLayer(p); layer != nullptr && Pane(p).bVisible)
            layer->MapObjectsToPixels();
}

void CIntradayChart::ReloadDrawings() {
    for (int p = 0; p < kPaneCount; ++p)
        if (CDrawLayer* layer = PaneDrawLayer(p))
            layer->LoadDrawLines();
}

void CIntradayChart::DrawPaneLayers(CDC* pDC, bool bEditing) {
    for (int p = 0; p < kPaneCount; ++p) {
        CDrawLayer* layer = PaneDrawLayer(p);
        // A missing layer ends the whole pass, whereas a hidden pane is merely skipped.
        if (layer == nullptr)
            return;
        if (!Pane(p).bVisible)
            continue;
        if (bEditing)
            layer->DrawEditing(pDC);
        else
            layer->Draw(pDC);
    }
}

void CIntradayChart::TrackPointer(int x, int y) {
    for (int p = 0; p < kPaneCount; ++p)
        if (CDrawLayer* layer = PaneDrawLayer(p); layer != nullptr && Pane(p).bVisible)
            layer->OnMouseMove(x, y);
    const POINT pt{x, y};
    for (int k = 1; k < kPaneCount; ++k) {
        if (!Pane(k).bVisible)
            continue;
        for (TitleLabel& zone : Pane(k).titleButtons) {
            // PtInRect leaves out the right and bottom edges, so of two labels that share an edge
            // only one turns hot. Only a zone whose state changes is redrawn.
            const BYTE hot = CRect(zone.rect).PtInRect(pt) ? 1 : 0;
            if (hot != zone.bHot) {
                zone.bHot = hot;
                if (m_pScreen)
                    m_pScreen->InvalidateWnd(2, this, &zone.rect);
            }
        }
    }
    std::vector<RECT> rects;
    // The areas are collected twice, before and after the pointer moves: the first set wipes the
    // old cross and its labels, the second paints the new ones. UpdateBarInfo has to run between
    // them so that the second set fits the new position.
    CollectMouseRects(rects);
    m_ptMouse = pt;
    m_crossX = x;
    m_crossY = y;
    UpdateBarInfo();
    CollectMouseRects(rects);
    if (m_pScreen)
        for (const RECT& rc : rects)
            m_pScreen->InvalidateWnd(2, this, &rc);
}

void CIntradayChart::ClipPointerToLayers() {
    for (int p = 0; p < kPaneCount; ++p)
        if (CDrawLayer* layer = PaneDrawLayer(p); layer != nullptr && Pane(p).bVisible)
            layer->ClipCursorToPane();
}

void CIntradayChart::LeaveDrawLayers() {
    for (int p = 0; p < kPaneCount; ++p)
        if (CDrawLayer* layer = PaneDrawLayer(p); layer != nullptr && Pane(p).bVisible)
            layer->OnMouseLeave();
}

void CIntradayChart::ForgetPointer() {
    std::vector<RECT> rects;
    // Collected while the old position is still set; afterwards the places to wipe would be
    // unknown. No second collection follows, since (-1, -1) stands for no pointer.
    CollectMouseRects(rects);
    m_ptMouse = POINT{-1, -1};
    m_crossX = m_crossY = -1.0;
    UpdateBarInfo();
    if (m_pScreen)
        for (const RECT& rc : rects)
            m_pScreen->InvalidateWnd(2, this, &rc);
}

BOOL CIntradayChart::SetLayerCursor() {
    BOOL set = FALSE;
    for (int p = 0; p < kPaneCount; ++p)
        if (CDrawLayer* layer = PaneDrawLayer(p); layer != nullptr && Pane(p).bVisible && layer->OnSetCursor())
            set = TRUE;
    return set;
}

// There is no early exit: every visible layer sees the press, even after another has taken it.
bool CIntradayChart::PressDrawLayers(int x, int y) {
    bool taken = false;
    for (int p = 0; p < kPaneCount; ++p)
        if (CDrawLayer* layer = PaneDrawLayer(p); layer != nullptr && Pane(p).bVisible && layer->OnLButtonDown(x, y))
            taken = true;
    return taken;
}

void CIntradayChart::PressTitleButtons(int x, int y, UINT nSelectedCommand) {
    const POINT pt{x, y};
    for (int k = 1; k < kPaneCount; ++k) {
        if (!Pane(k).bVisible)
            continue;
        for (TitleLabel& zone : Pane(k).titleButtons) {
            if (!CRect(zone.rect).PtInRect(pt))
                continue;
            if (zone.bIsName) {
                // The selection is set before the command is posted, so the host finds it when it
                // handles the message. The break leaves only this pane's zones.
                m_nSelPane = k;
                m_pSelSeries = m_subSeries[static_cast<std::size_t>(k - 1)].get();
                PostToHost(nSelectedCommand);
                break;
            }
            // A click on a line's label toggles that line. DrawSeriesLines reads the flag, so
            // layer 0 with the curves is redrawn as well as the label on layer 2.
            zone.bShown = zone.bShown ? 0 : 1;
            if (m_pScreen)
                m_pScreen->InvalidateWnd(2, this, &zone.rect);
            Invalidate(0);
        }
    }
}

void CIntradayChart::ReleaseDrawLayers(int x, int y) {
    for (int p = 0; p < kPaneCount; ++p)
        if (CDrawLayer* layer = PaneDrawLayer(p); layer != nullptr && Pane(p).bVisible)
            layer->OnLButtonUp(x, y);
}

void CIntradayChart::DropUnfinishedDrawings() {
    for (int p = 0; p < kPaneCount; ++p)
        if (CDrawLayer* layer = PaneDrawLayer(p); layer != nullptr && Pane(p).bVisible)
            layer->DropUnfinishedDrawing();
}

// The first visible layer that handles the click ends the search. Otherwise, or while the chart is
// not loaded, the host's own menu opens.
void CIntradayChart::OpenContextMenu(int x, int y, bool bLoaded) {
    if (bLoaded)
        for (int p = 0; p < kPaneCount; ++p)
            if (CDrawLayer* layer = PaneDrawLayer(p);
                layer != nullptr && Pane(p).bVisible && layer->OnContextMenu(POINT{x, y}))
                return;
    if (m_pHost)
        m_pHost->ShowContextMenu();
}

// True means the key is used up, even when there is no host to act on it; false leaves the key to
// the caller.
bool CIntradayChart::OnHostKey(UINT nChar, UINT nDeleteCommand) {
    switch (nChar) {
    case VK_RETURN:
        if (m_pHost)
            m_pHost->OnEnterEscKey(1);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        if (m_pHost)
            m_pHost->NextSymbol(nChar == VK_NEXT ? 1 : 0);
        return true;
    case VK_DELETE:
        // A selected series takes precedence over drawn objects. Its removal is left to the host
        // through the posted command, while the layers handle the key at once.
        if (m_pSelSeries != nullptr) {
            PostToHost(nDeleteCommand);
        } else if (PaneDrawLayer(0) != nullptr) {
            for (int p = 0; p < kPaneCount; ++p)
                if (Pane(p).bVisible)
                    PaneDrawLayer(p)->OnDeleteKey();
            Invalidate(1);
        }
        return true;
    default:
        return false;
    }
}

void CIntradayChart::WarpCursorToMouse() {
    if (m_pScreen == nullptr)
        return;
    // m_ptMouse is relative to this widget, while SetCursorPos expects screen coordinates, hence
    // the two steps through the client area.
    POINT pt = m_pScreen->WndToClient(this, m_ptMouse);
    m_pScreen->ClientToScreen(&pt);
    SetCursorPos(pt.x, pt.y);
}
