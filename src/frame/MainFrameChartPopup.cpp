// The chart pop-up of the main menu: the first pop-up of the chart-analysis menu, in the main menu behind its
// second pop-up while a chart host is active.

#include <list>
#include <vector>

#include "app/TesseraApp.h"
#include "charts/host/IndicatorMenus.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/OfferedIndicators.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "ui/pane/BusinessWnd.h"

namespace {

constexpr UINT kChartMenuSimplified = 178;
constexpr UINT kChartMenuTraditional = 441;
constexpr UINT kChartMenuEnglish = 1428;
constexpr UINT kTextChartPopup = 4168;
constexpr UINT kTextSubPaneIndicators = 4169;
constexpr UINT kTextMainIndicators = 4170;
constexpr UINT kTextIndicatorGroups = 4171;
constexpr UINT kTextOtherFormulas = 4172;
// Entries of the chart pop-up the indicator lists fill.
constexpr int kSubPaneMenuPos = 3;
// Zero-based positions inside the pop-up, used for whichever language menu was loaded, so the
// three menus must keep the same order of entries.
constexpr int kMainMenuPos = 4;
constexpr int kGroupsPos = 5;
constexpr int kFormulasPos = 6;
constexpr int kTimeShareKind = 1;
constexpr int kTickKind = 2;

} // namespace

// An unset language shares 178 with simplified Chinese; the 0 for an unknown value makes
// ShowChartPopup log and give up before loading.
UINT CMainFrame::ChartMenuId(int nLangType) {
    switch (nLangType) {
    case LANG_SIMPLIFIED_CHINESE:
    case LANG_NONE: // no language chosen yet: the main menu is the simplified one too
        return kChartMenuSimplified;
    case LANG_TRADITIONAL_CHINESE:
        return kChartMenuTraditional;
    case LANG_ENGLISH:
        return kChartMenuEnglish;
    default:
        return 0;
    }
}

void CMainFrame::ShowChartPopup(bool bShow) {
    CMainView* view = GetMainView();
    if (!view)
        return;
    if (!bShow) {
        // A negative position means no pop-up is in the main menu, so a repeated hide changes
        // nothing, not even the drawing-tool bar.
        if (view->GetChartPopupPos() < 0)
            return;
        DropChartPopup();
        if (m_wndToolDrawLine.m_hWnd)
            m_wndToolDrawLine.ShowBar(FALSE, TRUE);
        return;
    }
    if (!view->GetMainMenu() || view->GetChartPopupPos() >= 0)
        return;
    const UINT menuId = ChartMenuId(CLangPublic::GetInstance()->m_nLangType);
    // The menu stays in this local until the insertion has succeeded; on an earlier return its
    // destructor frees it and m_menuChart is untouched.
    CMenu menu;
    if (menuId == 0 || !menu.LoadMenu(menuId)) {
        WriteLog(1, u"cmainframe: no chart menu for language %d", CLangPublic::GetInstance()->m_nLangType);
        return;
    }
    menu.EnableMenuItem(1, MF_BYPOSITION | MF_GRAYED);
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup || !view->InsertChartPopup(popup->m_hMenu, LoadResText(kTextChartPopup)))
        return;
    m_menuChart.DestroyMenu(); // one left from a main menu that was reloaded meanwhile
    // Detach hands over the handle without destroying it, so the pop-up now shown in the main menu
    // outlives this function and popup can still be filled below.
    m_menuChart.Attach(menu.Detach());

    auto* chart = dynamic_cast<CKLineView*>(IBusinessWnd::GetActiveBusinessWnd());
    // With no active window, or one that is not a CKLineView, kind is -1 and the pop-up keeps its
    // entries as loaded.
    const int kind = chart ? chart->m_nChartKind : -1;
    if (kind == kTimeShareKind || kind == kTickKind) {
        const std::list<CString>& list = kind == kTimeShareKind ? g_lstFenShiIndicators : g_lstTickIndicators;
        const std::vector<CString> names(list.begin(), list.end());
        BuildIndicatorMenu(popup->GetSubMenu(kSubPaneMenuPos), 0, 0, 0, LoadResText(kTextSubPaneIndicators), &names);
        BuildIndicatorMenu(popup->GetSubMenu(kMainMenuPos), 1, 1, 0, LoadResText(kTextMainIndicators), &names);
        BuildIndicatorMenu(popup, kGroupsPos, 0, 1, LoadResText(kTextIndicatorGroups), &names);
        BuildFormulaMenu(popup, kFormulasPos, LoadResText(kTextOtherFormulas));
    }
    view->RefreshFrameLayout();
}

void CMainFrame::DropChartPopup() {
    CMainView* view = GetMainView();
    if (!view)
        return;
    // The pop-up must leave the main menu first: destroying a menu also destroys its sub-menus,
    // which would leave the main menu holding a dead handle.
    view->RemoveChartPopup();
    m_menuChart.DestroyMenu();
    view->RefreshFrameLayout();
    view->m_nChartMenuKind = -1;
}
