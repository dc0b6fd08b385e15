// The trading module's refreshes of the trade windows, the notice and contract-sheet pop-ups, and the small module
// members other windows reach trading through.

#include <memory>

#include "core/ClientConfig.h"
#include "prefs/DlgSpecifications.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "trading/ContractSpec.h"
#include "trading/TradeModule.h"
#include "trading/FrameBars.h"
#include "layout/MainWindows.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg.h"
#include "web/WebPageDlg1.h"

namespace {

constexpr int kItemCodeXauusd = 2;
constexpr int kItemCodeXagusd = 3;
constexpr int kCodeProductsChanged = 13;

// The session controller when it has a window; every function here does nothing otherwise.
CBullionTraderDlg* LiveController() {
    // The object and its window are tested separately, because a controller can exist while its
    // window handle is still or again zero.
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    return controller && controller->m_hWnd ? controller : nullptr;
}

// Turns an object whose window handle is zero into null, and passes null through, so a caller can
// fetch, test and bind a window in a single if.
template <class Window> Window* WithWindow(Window* pWnd) {
    return pWnd && pWnd->m_hWnd ? pWnd : nullptr;
}

// The cast gives null both for an unset member and for a window of another class, and WithWindow
// hands that null on. The module instance itself is used without a test.
CDlgMiniMode* MiniModeWindow() {
    return WithWindow(dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd));
}

// The chain stops at the first missing link: frame, view, then the view's window. The interface is
// returned rather than the window, which is only tested.
IMainView* MainViewWindow() {
    IMainFrame* frame = IMainFrame::Get();
    IMainView* view = frame ? frame->GetView() : nullptr;
    return view && WithWindow(view->GetViewWnd()) ? view : nullptr;
}

} // namespace

CString TradeModule::GetXauusdCode() {
    return CClientConfig::GetInstance()->GetConfigString(kItemCodeXauusd);
}

CString TradeModule::GetXagusdCode() {
    return CClientConfig::GetInstance()->GetConfigString(kItemCodeXagusd);
}

void TradeModule::RunStringCommand(const std::string&) {}

// Asks only for the controller and its message manager, not for the controller's window;
// ShowPendingPopup tests the two page windows itself.
void TradeModule::ShowQueuedNotice(int nMsgId) {
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    if (controller && controller->m_pWebMsgManager)
        ShowPendingPopup(nMsgId, CString());
}

void TradeModule::ForwardDataUpdate(int nCodeId, int nKeepList) {
    if (!LiveController())
        return;
    if (IMainView* view = MainViewWindow())
        view->ShowSymbol(nCodeId, nKeepList);
}

// Each window is looked up and tested on its own, so a closed one is skipped and the others still
// refresh.
void RefreshTradeWindows() {
    CBullionTraderDlg* controller = LiveController();
    if (!controller)
        return;
    if (CDlgIndent* pane = WithWindow(controller->m_pDlgIndent))
        pane->RefreshProductNames();
    // The ticket's language refresh re-captions it and rebuilds its product list with the names of now.
    if (CDlgOdd* ticket = WithWindow(controller->m_pDlgOdd))
        ticket->UpdateLang();
    if (CDlgMiniMode* mini = MiniModeWindow())
        mini->OnDataUpdate(kCodeProductsChanged, 0);
    if (IMainView* view = MainViewWindow())
        view->RefreshSymbolViews();
    FrameBars::RefreshMessageRecord();
}

void RefreshAllTradeDialogs() {
    CBullionTraderDlg* controller = LiveController();
    if (!controller)
        return;
    if (CDlgIndent* pane = WithWindow(controller->m_pDlgIndent))
        pane->ApplySkin();
    if (CDlgOdd* ticket = WithWindow(controller->m_pDlgOdd))
        ticket->ApplySkin();
    if (CDlgAccount* account = WithWindow(controller->m_pDlgAccount))
        account->ApplySkin();
    if (CDlgSettingStopLoseWin* stops = WithWindow(controller->m_pDlgStopLoseWin))
        stops->ApplySkin();
    if (CDlgPingCang* close = WithWindow(controller->m_pDlgPingCang))
        close->ApplySkin();
    if (CDlgFlashTradeShow* flash = WithWindow(controller->m_pDlgFlashTrade))
        flash->ApplySkin();
    if (CDlgMiniMode* mini = MiniModeWindow())
        mini->ApplySkin();
}

// Without a mini window the code comes straight back, so 13 in gives 13 out; otherwise the result
// is whatever the window answers.
LRESULT ForwardDataUpdateToMiniMode(int nCode) {
    if (CDlgMiniMode* mini = MiniModeWindow())
        return mini->OnDataUpdate(static_cast<WPARAM>(nCode), 0);
    return nCode;
}

// Both pages must have windows before either is touched, otherwise the first could be hidden with
// nothing to take its place.
void ShowPendingPopup(int nMsgId, const CString&) {
    if (!WithWindow(g_pWebPageDlg) || !WithWindow(g_pWebPageDlg1))
        return;
    g_pWebPageDlg->ShowWindow(SW_HIDE);
    g_pWebPageDlg1->ShowWindow(SW_SHOW);
    g_pWebPageDlg1->ReloadAt(nMsgId);
}

void ShowContractSpecifications(int nCodeId) {
    // Declared before the sheet and therefore destroyed after it, so the reply bytes stay valid
    // for as long as the modal sheet is open.
    std::unique_ptr<char[]> buffer;
    int length = 0;
    if (!BuildContractSpecJson(nCodeId, buffer, length))
        return;
    CDlgSpecifications sheet;
    // The code and the reply have to be in place before DoModal, which does not return until the
    // sheet is closed.
    sheet.m_nCode = nCodeId;
    sheet.SetReply(buffer.get(), length);
    sheet.DoModal();
}
