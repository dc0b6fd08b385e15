#pragma once

// TradeModule: the trading module's singleton as the login window and the main frame reach it. It keeps the
// progress target of a login (the login window and WM_USER+107), the session controller once one exists, and
// the mini-mode flag and window. Start runs the module's start routine (BullionTradeStart), which makes or
// resets the session controller and asks it to connect. Interface thread only.

#include "platform/String.h"
#include "platform/Wnd.h"

#include <cstdint>
#include <string>
#include <vector>

class TradeModule {
public:
    static TradeModule* GetInstance();

    // Keeps the login window and WM_USER+107 as the progress target and starts the trade-side login: the session
    // controller is made (or reset) under the main window and connects with the account and password.
    void Start(CWnd* pLoginWnd, const CString& strAccount, const CString& strPassword, CWnd* pMainWnd, int nStartFlag);
    // Ends the session behind the login window: the login progress reset, the session controller reset (logged out,
    // disconnected, its windows hidden and its data cleared), no reconnect pending, the controller's login mode
    // handed back to the progress window.
    void StopSession();
    // The login window's reset of the trade session (a running login is abandoned, nothing reconnects).
    void ResetTrade();
    // After the speed test chose a trade server (CConfig's fixed-server flag): the trade session starts again on it.
    void ReconnectNow();
    // At exit: the session logs out (waiting a bounded time for the platform's answer) and closes, and the session
    // controller is deleted.
    void Shutdown();
    // The user folder name: the account the last Start logged in with (UserData/<user>/).
    CString GetUserName() const { return m_strUserName; }
    // The quote codes of gold and silver against the dollar as the client configuration names them.
    static CString GetXauusdCode();
    static CString GetXagusdCode();
    // The chart's trade button hands its text here; no text command exists, so it does nothing.
    static void RunStringCommand(const std::string& strCommand);
    // Shows the message centre at a queued notice (no text) while the session controller holds the notice windows.
    static void ShowQueuedNotice(int nMsgId);
    // Shows a quote code in the main view's panes (CMainView::ShowSymbol) while the session controller has a window.
    static void ForwardDataUpdate(int nCodeId, int nKeepList);
    // TRUE when the window is one of the trade dialogs (the pop-up sweep leaves them alone).
    BOOL IsTradeDialog(HWND hWnd) const;
    // A session controller exists and has a window (a login is running or done).
    bool HasController() const { return m_pController && m_pController->m_hWnd; }
    CWnd* GetController() const { return m_pController; }
    // The session controller registers its window here when it is made and unregisters it when it goes.
    void SetController(CWnd* pController) { m_pController = pController; }
    // Trade dialogs register themselves here so that the pop-up sweep leaves them alone.
    void AddTradeDialog(HWND hWnd);
    void RemoveTradeDialog(HWND hWnd);

    HWND m_hNotifyWnd = nullptr;
    UINT m_nNotifyMsg = 0;
    int m_nStartFlag = 0;
    BOOL m_bMiniMode = FALSE;
    CWnd* m_pMiniModeWnd = nullptr;
    // The company value of the company command: the one-click pop-up's submit delay in seconds.
    std::uint8_t m_cCompanyValue = 0;
    // Trade sounds play while the switch is non-zero; the last sound a window asked for (-1 none yet, 4 the margin
    // warning).
    std::int32_t m_nSoundSwitch = 1;
    std::int32_t m_nLastSound = -1;
    // The trading module's language: 1 English, 2 simplified Chinese, 3 traditional Chinese.
    int m_nLangCode = 2;

    // ==== trade entry (TradeEntry.cpp): nothing happens while the session controller has no window ==========
    // Opens the order ticket for a quote code; side 0 buy, 1 sell, other none; the third argument is the
    // pending-order flag.
    static void OpenOrderDlgForSymbol(int nCodeId, int nSide, double dPending);
    // One-click market order (side 0 buy, 1 sell); true when the one-click pop-up took it.
    static bool PlaceFlashOrder(int nCodeId, int nSide, std::uint16_t nSlippage, double dLots);
    // The session controller's window exists and its trade channel is not logged in.
    static bool IsNotLoggedIn();
    // The account panel's external link (ExternalLink.cpp).
    static void RunExternalLink();
    // ==== end of the trade-entry block ======================================================================

    // The account-centre action of a menu caption ("存款", "取款", ... "首页", "在线客服"); other captions do nothing.
    static void DoAccountCenterMenu(const CString& strCaption);
    // The report-page code of a caption's account-centre page (100 deposit ... 700 home page); 0 for a caption
    // without one.
    static int AccountCenterPageCode(const CString& strCaption);
    // Opens the account-centre page of an action (101, 201, ... 601; the sign-on's answer code) with the ticket
    // the first report page signed on with, or the report site itself without one; returns the address opened.
    static CString BuildAccountCenterUrl(int nCode);

private:
    CWnd* m_pController = nullptr;
    CString m_strUserName;
    std::vector<HWND> m_tradeDialogs;
};

// The report pages of the session controller by code: -2 the first page signs on, -1 the third page signs on again,
// 4 the calendar on the second page, other codes below 100 on the third page; 100 and above account-centre actions
// signed on by the first page.
void OpenReportPage(int nCode);
// After a login: the first report page signs on for the new session, the stored message lists go and the latest
// notices are asked again.
void ClearWebMessages();

// ==== refreshes and pop-ups of the trade windows (TradeWindows.cpp): nothing while the session controller has no
// window ====
// After the product data or the name mode changed: the trade-list pane's product names, the order ticket's
// captions, the mini mode's product list, the main view's symbol panes and the status bar's last trade message.
void RefreshTradeWindows();
// After a theme change or an account switch: every trade window that has one re-applies its skin, the mini mode last.
void RefreshAllTradeDialogs();
// Hands a data-change code of the main view to the mini mode's handler and returns its answer; without the mini
// mode window the code itself.
LRESULT ForwardDataUpdateToMiniMode(int nCode);
// Shows the message centre (the latest-notice pop-up hidden) signed on afresh at the message of that number. The
// text is not used: the centre finds a message by its number.
void ShowPendingPopup(int nMsgId, const CString& strText);
// The contract sheet of a quote code's product, modal; nothing when the trade side has no sheet for it.
void ShowContractSpecifications(int nCodeId);
