// Placement of the trade-list pane on request of the frame, the mini window and the trade dialogs.

#include "trading/TradeListPlacement.h"

#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "ui/pane/PaneManager.h"

namespace {

// The pane of the session controller, or null while the controller or either window is missing.
CDlgIndent* Pane() {
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    if (!controller || !controller->m_hWnd || !controller->m_pDlgIndent || !controller->m_pDlgIndent->m_hWnd)
        return nullptr;
    return controller->m_pDlgIndent;
}

// The pane manager's last carried-out request: 1 floating, 2 docked, 3 closed; 0 without a pane manager.
int PaneManagerMode() {
    const HWND hManager = FindPaneManagerWnd();
    const auto* manager = hManager ? dynamic_cast<const CPaneManager*>(CWnd::FromHandle(hManager)) : nullptr;
    return manager ? manager->m_nState : 0;
}

void RequestPlace(const CDlgIndent* pane, WPARAM place) {
    if (const HWND hManager = FindPaneManagerWnd())
        ::PostMessage(hManager, WM_PANE_MANAGER, place, reinterpret_cast<LPARAM>(pane->m_hWnd));
}

// The toggle by the pane manager's mode, then the pane on top.
void PlaceByMode(CDlgIndent* pane) {
    switch (PaneManagerMode()) {
    case CPaneManager::kStateFloating:
        pane->ScrollAllGridsHome(SW_SHOW);
        RequestPlace(pane, kPaneManagerDock);
        break;
    case CPaneManager::kStateDocked:
        pane->ScrollAllGridsHome(SW_SHOW);
        RequestPlace(pane, kPaneManagerFloat);
        break;
    case CPaneManager::kStateClosed:
        pane->RestoreFloatSize();
        RequestPlace(pane, kPaneManagerDock);
        break;
    default:
        RequestPlace(pane, kPaneManagerFloat);
        break;
    }
    pane->BringWindowToTop();
}

// A hidden pane shown floating (the mini window's way, where no docked place is on screen). The list shows once the
// pane manager carries the request out. After a trade the mini window, where the trader works, then goes back above
// it with the keys (its F4 and prices stay at hand); asked for by the list button, the list stays on top.
enum class AfterShowing { MiniTakesTheKeysBack, ListStaysOnTop };
void ShowFloating(CDlgIndent* pane, AfterShowing after = AfterShowing::MiniTakesTheKeysBack) {
    pane->CenterWindow();
    pane->ScrollAllGridsHome(SW_SHOW);
    RequestPlace(pane, kPaneManagerFloat);
    pane->BringWindowToTop();
    if (CDlgMiniMode* mini = CDlgMiniMode::GetInstance();
        after == AfterShowing::MiniTakesTheKeysBack && mini && mini->m_hWnd)
        mini->PostMessage(CDlgMiniMode::kMsgTakeKeysBack, 0, 0);
}

bool InMiniMode() {
    return TradeModule::GetInstance()->m_bMiniMode != FALSE;
}

} // namespace

void ShowTradeListPane() {
    CDlgIndent* pane = Pane();
    if (!pane)
        return;
    // In mini mode the only place on screen is a floating one: the toggle by mode would dock a pane that does not
    // show into the hidden main window, and the list button would show nothing.
    if (InMiniMode() && !pane->IsWindowVisible()) {
        ShowFloating(pane, AfterShowing::ListStaysOnTop);
        return;
    }
    pane->CenterWindow();
    PlaceByMode(pane);
}

void ShowTradeListAfterClose() {
    CDlgIndent* pane = Pane();
    if (!pane)
        return;
    pane->ShowProfitPage();
    if (pane->IsWindowVisible())
        return;
    if (InMiniMode()) {
        ShowFloating(pane);
        return;
    }
    pane->CenterWindow();
    PlaceByMode(pane);
}

void ShowPendingOrderList() {
    CDlgIndent* pane = Pane();
    if (!pane)
        return;
    pane->ShowOrderPage();
    if (InMiniMode() && !pane->IsWindowVisible())
        ShowFloating(pane);
}

void ShowPositionList() {
    CDlgIndent* pane = Pane();
    if (!pane)
        return;
    pane->ShowPositionPage();
    if (pane->IsWindowVisible())
        return;
    if (InMiniMode())
        ShowFloating(pane);
    else
        RequestPlace(pane, kPaneManagerDock);
}

void RefreshHoldingSummaryRow(int, const std::string& strCode) {
    if (CDlgIndent* pane = Pane())
        pane->RefreshHoldingSummary(strCode);
}
