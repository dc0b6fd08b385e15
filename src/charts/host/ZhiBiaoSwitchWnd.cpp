/*
 * Turns the shared formula store into the tabs of the strip, paints them and passes clicks on to
 * whichever chart the host shows. RefreshTabs is the centre: it copies the names and flags of the
 * offered definitions into m_tabs, and painting, hit-testing and the overflow menu then read that
 * copy. Painting layer 0 also measures the settings caption and records the rectangles of the
 * settings and overflow buttons, so the mouse handlers answer to the strip as last painted. A mode
 * change, a tab click and a confirmed settings dialog end in RefreshTabs, which asks the chart
 * again what it shows.
 */
#include "charts/host/ZhiBiaoSwitchWnd.h"

#include <algorithm>

#include "charts/host/IndicatorMenus.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/FenShiWnd.h"
#include "charts/intraday/OfferedIndicators.h"
#include "charts/intraday/TickWnd.h"
#include "charts/kline/KLineWnd.h"
#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "formula/FormularContent.h"
#include "formula_ui/DlgZhibiaoSetting.h"
#include "layout/BusinessWndTree.h"
#include "layout/MainWindows.h"
#include "marketdata/Data.h"
#include "platform/Menu.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr UINT kTextModeA = 60781;
constexpr UINT kTextModeB = 60784;
constexpr UINT kTextSettings = 8009;
constexpr int kOverflowWidth = 50;
constexpr int kSettingsPadding = 8; // beside the settings caption, both sides together
constexpr int kChartHostType = 2;
constexpr WPARAM kCodeIndicatorsChanged = 24;

// Left and top edges count as inside, right and bottom do not, as GDI fills a rectangle. An
// all-zero rectangle therefore holds no point, so a button that is not drawn, or not drawn yet,
// cannot be hit.
bool Inside(const RECT& rc, int x, int y) {
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

COLORREF Entry(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

bool Listed(const std::list<CString>& names, const CString& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

CZhiBiaoSwitchWnd::CZhiBiaoSwitchWnd() {
    m_font.CreateFont(22, 0, 0, 0, FW_NORMAL, 0, 0, 0, CHINESEBIG5_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      PROOF_QUALITY, FF_SWISS, u"微软雅黑");
}

void CZhiBiaoSwitchWnd::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
}

// Whole tab steps that fit right of the mode buttons, after taking off what the settings caption
// needs beyond 49 pixels. Width 600 with a 49-pixel button gives 442 / 61 = 7; a 68-pixel button
// takes 19 more, and 423 / 61 = 6. The result is zero or negative while the strip is narrower than
// its fixed part.
int CZhiBiaoSwitchWnd::SlotCount() const {
    return (m_nWidth - (m_nSettingsWidth - kSettingsWidth) - kTabLeft) / kTabStep;
}

int CZhiBiaoSwitchWnd::DrawnTabCount() const {
    const int slots = SlotCount();
    const int count = static_cast<int>(m_tabs.size());
    // One slot has to stay free for the settings button, so a count equal to the slots is already
    // too many; the overflow button then takes a second one. With 7 slots, 6 tabs are all drawn,
    // while 7 or more leave 5 drawn. The lower bound of 0 covers a strip with fewer than two
    // slots.
    if (count >= slots)
        return std::max(slots - 2, 0);
    return count;
}

bool CZhiBiaoSwitchWnd::HasOverflow() const {
    return static_cast<int>(m_tabs.size()) >= SlotCount();
}

void CZhiBiaoSwitchWnd::RefreshTabs() {
    // Without a host the kind is -1, and the strip ends up with no tabs.
    const int kind = m_pHost ? m_pHost->GetChartKind() : -1;
    std::vector<CString> priceNames;
    CString active;
    if (kind == 0 && m_pKLine) {
        m_pKLine->GetMainIndicators(priceNames);
        active = m_pKLine->GetActivePaneIndicatorName();
    } else if (kind == 1 && m_pFenShi) {
        active = m_pFenShi->GetActivePaneIndicatorName();
    } else if (kind == 2 && m_pTick) {
        active = m_pTick->GetActivePaneIndicatorName();
    }
    m_tabs.clear();
    if (kind >= 0 && kind <= 2) {
        std::vector<const CFormularContent*> defs;
        CKLineData& store = CData::GetInstance()->m_kline;
        // Held until the loop below has copied what it needs: defs points straight into the
        // store's list, so the definitions must not change while they are sorted and read.
        CMyLock lock(&store.m_lock);
        for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
            if (const CFormularContent* f = store.m_listFormula.GetAt(i))
                defs.push_back(f);
        // Sorts the pointers only; the store keeps its own order, which other readers may see.
        std::sort(defs.begin(), defs.end(),
                  [](const CFormularContent* a, const CFormularContent* b) { return a->m_strName < b->m_strName; });
        for (const CFormularContent* f : defs) {
            // The time-share and tick charts take the definitions of their name lists and those made by the user.
            if (kind == 1 && !Listed(g_lstFenShiIndicators, f->m_strName) && f->m_bSystem != 0)
                continue;
            if (kind == 2 && !Listed(g_lstTickIndicators, f->m_strName) && f->m_bSystem != 0)
                continue;
            // Mode A takes the definitions marked common, whoever made them.
            if (m_nMode == 1 && !f->m_bCommon)
                continue;
            // Mode B needs the strip mark and drops definitions whose system flag is 1, even when
            // they carry the mark.
            if (m_nMode == 0 && (!f->m_bInStrip || f->m_bSystem == 1))
                continue;
            ZhiBiaoTab tab;
            tab.strName = f->m_strName;
            tab.bPricePane = f->m_bMainChart ? 1 : 0;
            // Several price-pane indicators can be on the K-line chart at once, so they are looked
            // up in a list; the others are compared with the single name of the active pane.
            tab.bSelected = tab.bPricePane
                                ? std::find(priceNames.begin(), priceNames.end(), f->m_strName) != priceNames.end()
                                : f->m_strName == active;
            m_tabs.push_back(tab);
        }
    }
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

void CZhiBiaoSwitchWnd::OnDraw(int nLayer, CDC* pDC) {
    const int h = m_nHeight;
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    // Paints one cell: an optional background, then centred text. DT_NOPREFIX keeps an ampersand
    // in an indicator name visible instead of turning it into an underline.
    auto box = [&](RECT rc, const CString& text, bool bFill, COLORREF fill, COLORREF ink) {
        if (bFill)
            pDC->FillSolidRect(&rc, fill);
        pDC->SetTextColor(ink);
        pDC->DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    };
    const CString settings = LoadLangText(kTextSettings);
    // Has to follow the font selection and precede DrawnTabCount: the caption is measured in the
    // strip's font, and the slot count depends on the result. A 60-pixel caption gives 68; a short
    // one stays at 49.
    m_nSettingsWidth = std::max(kSettingsWidth, static_cast<int>(pDC->GetTextExtent(settings).cx) + kSettingsPadding);
    if (nLayer == 0)
        pDC->FillSolidRect(0, 0, m_nWidth, h, Entry(kEntryBackground));
    box(RECT{0, 0, kModeAEnd, h}, LoadLangText(kTextModeA), true,
        Entry(m_nMode == 1 ? kEntrySelected : kEntryBackground), Entry(m_nMode == 1 ? kEntrySelectedText : kEntryText));
    box(RECT{kModeBLeft, 0, kTabLeft, h}, LoadLangText(kTextModeB), true,
        Entry(m_nMode == 0 ? kEntrySelected : kEntryBackground), Entry(m_nMode == 0 ? kEntrySelectedText : kEntryText));
    if (nLayer == 0) {
        const int drawn = DrawnTabCount();
        // Right edge of the last thing drawn; each following button starts one pixel after it.
        // With no tab drawn it stays at 158, so the next button starts at 159, which is
        // kHitOrigin.
        int right = kTabLeft;
        for (int i = 0; i < drawn; ++i) {
            const ZhiBiaoTab& tab = m_tabs[static_cast<std::size_t>(i)];
            const RECT rc{kTabLeft + kTabStep * i, 0, kTabLeft + kTabStep * i + kTabWidth, h};
            box(rc, tab.strName, tab.bSelected != 0, Entry(kEntrySelected),
                Entry(tab.bSelected ? kEntrySelectedText : kEntryText));
            right = rc.right;
        }
        // Cleared on each layer 0 paint, so that an overflow button from an earlier, narrower
        // layout no longer takes clicks.
        m_rcOverflow = RECT{0, 0, 0, 0};
        if (HasOverflow()) {
            m_rcOverflow = RECT{right + 1, 0, right + 1 + kOverflowWidth, h};
            box(m_rcOverflow, u">>", false, 0, Entry(kEntryText));
            right = m_rcOverflow.right;
        }
        // Last comes the settings button, also when no tab is drawn (right after button B): it is the only way
        // to the indicator settings, which decide what the strip offers.
        m_rcSettings = RECT{right + 1, 0, right + 1 + m_nSettingsWidth + 1, h};
        box(m_rcSettings, settings, true, Entry(kEntryBackground), Entry(kEntryText));
    } else if (m_tabs.empty()) {
        // Other layers repaint the settings button only when there are no tabs, at the place layer
        // 0 gives it without an overflow button. The recorded rectangles are left alone.
        box(RECT{kHitOrigin, 0, kHitOrigin + m_nSettingsWidth + 1, h}, settings, true, Entry(kEntryBackground),
            Entry(kEntryText));
    }
    pDC->SelectObject(old);
}

void CZhiBiaoSwitchWnd::OpenSettings() {
    // Mode A (the frequently used indicators) edits their mark, mode B the strip mark of the user's own.
    CDlgZhibiaoSetting dlg(m_pHost);
    dlg.m_nMode = m_nMode == 1 ? 0 : 1;
    // On cancel neither this strip nor the other charts are refreshed.
    if (dlg.DoModal() != IDOK)
        return;
    RefreshTabs();
    auto* view = m_pHost ? dynamic_cast<IMainView*>(m_pHost->GetParent()) : nullptr;
    if (!view)
        return;
    // The definitions are shared, so the other chart hosts of the same main view have to rebuild
    // their strips too. This host is left out because its tabs were rebuilt just above. The
    // message is posted, not sent, so each window handles it later from its queue.
    std::vector<IBusinessWnd*> charts;
    CBusinessWndTree::CollectWndsOfType(view->GetTree().m_pRoot, kChartHostType, charts);
    for (IBusinessWnd* chart : charts)
        if (chart != m_pHost && chart->GetSafeHwnd())
            chart->PostMessage(WM_USER + 1, kCodeIndicatorsChanged, 0);
}

void CZhiBiaoSwitchWnd::OnLButtonUp(int x, int y) {
    const bool pressed = m_bSettingsPressed;
    // Cleared before the dialog opens, and also when the release lands elsewhere, so one press
    // opens the settings at most once.
    m_bSettingsPressed = false;
    if (pressed && Inside(m_rcSettings, x, y))
        OpenSettings();
}

int CZhiBiaoSwitchWnd::HitTab(int x) const {
    // Tabs are drawn from x 158 with a one-pixel gap after each; the gap column belongs to the tab on its left.
    if (x < kTabLeft)
        return -1;
    // Not limited on the right: x 158 to 218 give 0, x 219 gives 1, and an x far beyond the last
    // tab gives an index past the end, which callers have to check.
    return (x - kTabLeft) / kTabStep;
}

void CZhiBiaoSwitchWnd::SetMode(int nMode) {
    // Set first, because RefreshTabs filters by it and painting highlights the button from it.
    m_nMode = nMode;
    if (m_pHost && m_pHost->GetChartKind() == 0 && m_pKLine)
        m_pKLine->OnTabStripState(m_nMode == 0 ? 1 : 0);
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
    RefreshTabs();
}

void CZhiBiaoSwitchWnd::OnLButtonDown(int x, int y) {
    // The settings button acts on its release: a dialog held open under the press would take the release, and the
    // strip's window would still count the button down and let the next click pass.
    m_bSettingsPressed = Inside(m_rcSettings, x, y);
    if (m_bSettingsPressed)
        return;
    // Nothing is drawn right of the settings button, so clicks there are dropped. Before the first
    // paint the rectangle is still zero, and without the check on its right edge every click would
    // be dropped.
    if (m_rcSettings.right > 0 && x >= m_rcSettings.right)
        return;
    // The mode buttons as drawn: A 0..75, B 76..157 (x 158 starts the first tab).
    if (x < kModeBLeft) {
        SetMode(1);
        return;
    }
    if (x < kTabLeft) {
        SetMode(0);
        return;
    }
    // The overflow button lies in the column of the first tab that is not drawn, so a click on it
    // passes this range check as well and is told apart below. With 5 tabs drawn it starts at 463,
    // which gives index 5.
    int index = HitTab(x);
    if (index < 0 || index >= static_cast<int>(m_tabs.size()))
        return;
    if (Inside(m_rcOverflow, x, y)) {
        CMenu menu;
        menu.CreatePopupMenu();
        BuildOverflowMenu(menu);
        POINT cursor{};
        GetCursorPos(&cursor);
        const int chosen =
            static_cast<int>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, cursor.x, cursor.y, m_pScreen));
        // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed.
        // That is why commands start at 1: command 6 stands for tab 5.
        if (chosen == 0)
            return;
        index = chosen - 1;
    }
    ClickTab(index);
}

// Starts where painting stopped by using the same DrawnTabCount, so each tab is either on the
// strip or in the menu. With 9 tabs and 5 drawn, tabs 5 to 8 get commands 6 to 9.
void CZhiBiaoSwitchWnd::BuildOverflowMenu(CMenu& menu) const {
    for (int i = DrawnTabCount(); i < static_cast<int>(m_tabs.size()); ++i)
        menu.AppendMenu(MF_STRING | (m_tabs[static_cast<std::size_t>(i)].bSelected ? MF_CHECKED : 0),
                        static_cast<UINT_PTR>(i + 1), MenuItemText(m_tabs[static_cast<std::size_t>(i)].strName));
}

void CZhiBiaoSwitchWnd::ClickTab(int nIndex) {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_tabs.size()) || !m_pHost || !m_pKLine)
        return;
    // A copy, so the calls below work with the name and flags as they were at the click, even if
    // m_tabs is rebuilt meanwhile.
    const ZhiBiaoTab tab = m_tabs[static_cast<std::size_t>(nIndex)];
    if (m_pHost->GetChartKind() == 0) {
        // On the K-line chart a selected price-pane tab is taken off and an unselected tab is put
        // on. A selected tab of another pane changes nothing. The chart is told the strip's mode
        // before either change.
        if (tab.bSelected && tab.bPricePane) {
            m_pKLine->OnTabStripState(m_nMode == 0 ? 1 : 0);
            m_pKLine->RemoveMainIndicator(tab.strName);
        } else if (!tab.bSelected) {
            m_pKLine->OnTabStripState(m_nMode == 0 ? 1 : 0);
            m_pKLine->SelectIndicator(tab.strName);
            // Choosing an indicator can change the number of panes, so the new count is stored for
            // the host's section. The K-line chart stores it for all three chart kinds, the
            // time-share chart for itself and the tick chart, and the tick chart for itself alone.
            const int n = m_pKLine->GetPaneCount();
            CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
            habit->SetKLineViewCount(m_pHost->m_nSection, n);
            habit->SetFenshiViewCount(m_pHost->m_nSection, n);
            habit->SetTickViewCount(m_pHost->m_nSection, n);
        }
    } else if (m_pHost->GetChartKind() == 1 && m_pFenShi) {
        if (tab.bSelected && tab.bPricePane) {
            m_pFenShi->RemoveOverlay(tab.strName);
        } else if (!tab.bSelected) {
            m_pFenShi->SelectIndicator(tab.strName);
            const int n = m_pFenShi->GetPaneCount();
            CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
            habit->SetFenshiViewCount(m_pHost->m_nSection, n);
            habit->SetTickViewCount(m_pHost->m_nSection, n);
        }
    } else if (m_pHost->GetChartKind() == 2 && m_pTick && !tab.bSelected) {
        m_pTick->SelectIndicator(tab.strName);
        CUserUsageHabit::GetInstance()->SetTickViewCount(m_pHost->m_nSection, m_pTick->GetPaneCount());
    }
    // The flags are not flipped here but read back from the chart, so the highlight shows what the
    // chart really accepted.
    RefreshTabs();
}
