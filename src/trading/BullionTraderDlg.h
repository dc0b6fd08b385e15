#pragma once

// CBullionTraderDlg: the session controller, the spine of the trading module. One window object owns the session
// of the session library and is its handler, owns the trade windows, and receives every private message of the
// module (TradeMessages.h). It runs on the interface thread only: the handler slots, which the library calls on its
// network thread, do nothing but post to it.
//
// What it keeps:
// - the two channels (0 trade, 1 message): state (0 idle, 1 connecting, 2 connected and login sent, 3 logged in),
//   1-based server index, server count, try counter, keep-alive answer tick;
// - the reconnect state: armed after the first complete trade login, the trade and message countdowns, kicked and
//   kick kind;
// - the login of the session: token, account id, group id (all bits set until the first login), environment text;
// - the dispatcher's list state (list-version mode, completeness, loaded flags, main window shown);
// - the status panel (its own window, shown by WM_COPYDATA 1): hot item, pressed flag, form, fonts, image lists.
//
// Server lists: the trade list comes from config/qdsvr<environment>.ini, or config/<account>/qdsvr.ini while the
// per-account list is valid and the backup list is not in use; host and port are always read from the file the
// list came from. An entry "0.0.0.0" with port 0 counts as a failed connect; a list whose count is 0 holds no server.
//
// Secrets: the login password, the session token, the web session id and the proxy password never reach a log line
// ("***" where a line names them).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "session/AccountRecords.h"
#include "session/CommandsFwd.h"
#include "session/QdConSessionHandler.h"
#include "session/SymbolRecords.h"
#include "session/TradeRecords.h"
#include "trade/tickets/TradeSymbolParams.h"
#include "trading/LiveList.h"
#include "trading/ServerRetText.h"
#include "trading/TradeMessages.h"

class CBullionTraderDlg;
class CQdConSession;
class CLoginDlg;
class CSkinButton;
class CDlgOdd;
class CDlgPingCang;
class CDlgSettingStopLoseWin;
class CDlgFlashTradeShow;
class CDlgIndent;
class CDlgAccount;
class CDlgIntrest;
class CDlgMiniMode;
class CDlgLiveRoom;
class CDlgReportHtml;
class ITestServerPerformance;
class CDlgAd;
class CWebMsgManager;
struct TradeProduct;
struct RealSwitchResult;
struct DemoSwitchResult;
struct DownloadResult;
struct NewDemoResult;
struct BindResult;
class CDlgWaiting;

// The trading module's start (the login window calls it through TradeModule): makes the controller, the login
// progress window and the mini-mode window once, or resets them on a later start, and with the auto-start flag
// writes the credentials into the progress window and asks for a connection. Returns the controller's window.
HWND BullionTradeStart(HWND hHost, const char* pszAccount, const char* pszPassword, int nUiLanguage, BOOL bAutoStart,
                       const CString& strEnvironment);

// The module-wide values the start routine creates.
CBullionTraderDlg* GetBullionTraderDlg();
CLoginDlg* GetTradeLoginDlg();
HWND GetTradeHostWnd();
// The main window's pane manager (the main view's child kPaneManagerId); null without a main frame or view.
HWND FindPaneManagerWnd();
// The session clock in milliseconds (local clock at start, then the server clock every 500 ms).
std::int64_t GetSessionClockMs();
// The client language type of a UI language: 2 for 0, 3 for 1, 1 for 2.
int ClientLanguageType(int nUiLanguage);

void SetSessionClockMs(std::int64_t nMilliseconds);

class CBullionTraderDlg : public CDialog, public IQdConSessionHandler {
public:
    // Channel states.
    enum { CHANNEL_IDLE = 0, CHANNEL_CONNECTING = 1, CHANNEL_LOGIN_SENT = 2, CHANNEL_LOGGED_IN = 3 };
    // Hot items of the status panel.
    enum { HOT_NONE = -1, HOT_CLOSE = 0, HOT_POSITIONS = 11, HOT_NEWS = 12, HOT_REPORT = 13, HOT_ACCOUNT = 14,
           HOT_MINI_MODE = 15, HOT_FORM = 16 };

    CBullionTraderDlg();
    ~CBullionTraderDlg() override;

    // ---- window ---------------------------------------------------------------------------------------------------
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Creates the controller's window (dialog 1402, class "BullionDlg") under the desktop, owned by the host.
    BOOL CreateController(HWND hHost);

    // ---- handler slots (library thread: they only post) -----------------------------------------------------------
    void OnConnect(int nChannel) override;
    void OnConnectFail(int nChannel) override;
    void OnDisconnect(int nChannel) override;
    void OnError(int nCode) override;
    void OnLoginResult(int nChannel, std::uint8_t cResult) override;
    void OnKeepAlive(int nChannel) override;
    void OnCommandsQueued() override;
    void OnLoginUserInfo(int nFlag, int nValue, LoginUserInfo* pInfo) override;
    void OnMessagePush(int nKind, char* pszJson) override;

    // ---- session controller ---------------------------------------------------------------------------------------
    void InitSessionState();
    void CreateTradeWindows();
    void DestroyTradeWindows();
    void ApplyUiLanguage();
    // Shows the hidden swap-rate page centred on the desktop (WM_COPYDATA 5); nothing while it is visible.
    void ShowSwapPage();
    // Ends the other plain dialogs of the interface thread with IDCANCEL, then hides the trade windows.
    void HideTradeWindows();
    // Only the first step of HideTradeWindows.
    void CloseOtherDialogs();
    // The window was opened by the controller or one of the trade windows (its owner chain holds one).
    bool IsOwnedByTradeWindow(CWnd* pWnd) const;
    // Routes a position event by its kind byte to the trade list pane's event views.
    void RoutePositionEvent(int nKind, const void* pRecord);
    void ResetSessionData();
    // Notes each product's last market lots before the product table is cleared, so that the products of the
    // next login (after a reconnect) take them back.
    void KeepMarketLots();
    void ReleaseSessionData();
    // The WM_CLOSE path: windows, session, data, own window.
    void CloseController();
    // Shows the message centre at a message (0: none) when the web-message windows exist.
    void OpenMessageCentre(int nMsgId);
    static constexpr DWORD kLogoutWaitMs = 1000;
    // The module's shutdown: LogOut2 first when a session exists (a logged-in trade channel waits at most
    // kLogoutWaitMs for the platform's answer), then the close.
    void Shutdown();
    // The module's stop: the progress window reset (state 1), the session reset, no reconnect pending, and the
    // progress window back in the controller's login mode.
    void StopSession();

    // ---- connection, login and keep-alive -------------------------------------------------------------------------
    void OpenSession();
    void LoadServerList();
    int FindServerIndex(const CString& strListFile, int nCount);
    void DisconnectChannel(int nChannel);
    void DisconnectAll();
    void CloseSession();
    void ConnectMessageChannel();
    // The session reset: "Reset.", HideTradeWindows, DisconnectAll, ResetSessionData.
    void Reset();
    // The login window's reset: the session reset, no reconnect pending, the progress window idle (mode 0, state 0).
    void ResetTrade();
    // The session reset, the server list read again (the chosen trade server first) and a connect at once.
    void ReconnectNow();
    // The trade login's end as the dispatcher sees it (login info or null).
    void OnLoginResult(int nResult, const ZEP4_USERLOGININFO* pInfo);
    void OnKickOut(int nKind, int nCode);
    // The file the trade-server list comes from (see the top of this file).
    CString GetServerListFile() const;
    CString GetEnvironmentServerFile() const;

    // ---- received-command dispatcher and request answers ----------------------------------------------------------
    LRESULT OnDataArrived(WPARAM wParam, LPARAM lParam);
    void SaveSymbolList();
    void SaveTradeTimeList();
    void ShowMainWindow();
    // Applies a page of the group's symbols; on the last page the product list is complete for this login.
    void OnAllSymbolsLoaded(const std::vector<ZEP4_DATA_SYMBOL>& symbols, bool bFinished);
    void OnSimpleResponse(const SimpleResponseInfo& response);
    void OnOrderAnswer(const SimpleResponseInfo& response);
    void OnStopLevelAnswer(const SimpleResponseInfo& response);

    // ---- state read by the other trading windows and by tests -----------------------------------------------------
    int GetChannelState(int nChannel) const { return m_nState[nChannel & 1]; }
    int GetServerIndex(int nChannel) const { return m_nIndex[nChannel & 1]; }
    int GetServerCount(int nChannel) const { return m_nCount[nChannel & 1]; }
    int GetTryCount(int nChannel) const { return m_nTries[nChannel & 1]; }
    int GetTradeCountdown() const { return m_nTradeCountdown; }
    int GetMessageCountdown() const { return m_nMessageCountdown; }
    BOOL IsReconnectArmed() const { return m_bReconnectArmed; }
    BOOL IsKicked() const { return m_bKicked; }
    // Tick count of the channel's last keep-alive answer (0: none since the last reset).
    DWORD GetKeepAliveTick(int nChannel) const { return m_dwKeepAliveTick[nChannel & 1]; }
    CQdConSession* GetSession() const { return m_pSession.get(); }
    std::uint32_t GetAccountId() const { return m_uAccountId; }
    // The session token of the last login (a secret: never logged, only put into the requests that carry it).
    const CString& GetSessionToken() const { return m_strToken; }
    const CString& GetEnvironment() const { return m_strEnvironment; }
    void SetEnvironment(const CString& strEnvironment) { m_strEnvironment = strEnvironment; }
    int GetHotItem() const { return m_nHotItem; }
    // The status panel's line by the trade channel's state, and where an item of the panel lies.
    CString GetStatusLine() const;
    CRect GetItemRect(int nItem) const;
    // Pictures of the status panel in a given state without a server behind it.
    void SetChannelStateForTest(int nState, int nCountdown);
    BOOL IsFullForm() const { return m_bFullForm; }

    // ---- symbol list application ----------------------------------------------------------------------------------
    // Applies one received symbol: removed, updated or added; bNotify tells the depth-report windows (code 36).
    void ApplySymbolList(const ZEP4_DATA_SYMBOL& symbol, bool bNotify);
    // Refreshes the order-ticket parameters of a known product.
    void UpdateSymbolParameters(const ZEP4_DATA_SYMBOL& symbol);
    // Drops the product of a symbol the symbol table knows, disables the symbol, removes its trading times and tells
    // the depth-report and bar windows.
    void RemoveSymbol(std::uint32_t symbolId);

    // The value of one point of a symbol by its name and digits.
    static double PointSizeOf(const CString& name, int digits);

    // Order-ticket parameters by trade symbol name.
    std::map<std::string, TradeSymbolParams> m_mapSymbolParams;
    std::map<std::string, double> m_mapKeptMarketLots; // by trade code, see KeepMarketLots

    // ---- the dispatcher's list state (cleared per login) ----------------------------------------------------------
    ZEP4_GROUP_LIST_VERSION_ITEM m_listVersion;
    int m_bListVersionMode = 0;
    int m_bSymbolListComplete = 0;
    int m_bTradeTimeListComplete = 0;
    std::uint32_t m_uLoginGroupId = 0xFFFFFFFFu;
    bool m_bSymbolsLoaded = false;
    bool m_bPositionsLoaded = false;
    bool m_bOrdersLoaded = false;
    bool m_bDealsLoaded = false;
    bool m_bMainShown = false;

    // ---- owned windows (null until their subsystem makes them) ----------------------------------------------------
    CDlgOdd* m_pDlgOdd = nullptr;
    CDlgPingCang* m_pDlgPingCang = nullptr;
    CDlgSettingStopLoseWin* m_pDlgStopLoseWin = nullptr;
    CDlgFlashTradeShow* m_pDlgFlashTrade = nullptr;
    CDlgIndent* m_pDlgIndent = nullptr;
    CDlgAccount* m_pDlgAccount = nullptr;
    CDlgIntrest* m_pDlgIntrest = nullptr;
    // The three report pages: account centre, calendar, report.
    CDlgReportHtml* m_pDlgReport[3] = {};
    // The picture pop-up, kept hidden.
    CDlgAd* m_pDlgAd = nullptr;
    // The waiting pop-up of a running switch request.
    CDlgWaiting* m_pDlgWaiting = nullptr;
    // Made by the first controller and never deleted: the message centre lives as long as the process.
    CWebMsgManager* m_pWebMsgManager = nullptr;
    // The speed test of the trade servers, attached at initialisation and released at close.
    ITestServerPerformance* m_pSpeedTest = nullptr;
    std::unique_ptr<CSkinButton> m_pStatusButton;

    // The login-window mode handed back when an attempt ends (0..3).
    int m_nLoginMode = 0;
    // True while an account switch runs.
    int m_bSwitching = 0;
    // The last status text of the controller (the cancel command sets one).
    CString m_strLastStatus;
    // The text of the re-login prompt of the last forced logout.
    CString m_strReLoginPrompt;
    // The trade-list pane's quick-close flag as the close dialog reads it (the pane keeps both equal).
    std::uint8_t m_bCloseOption = 1;

    // ==== trade entry, appliers, trade-event log, live list and account switching ====================================
    // (TradeEntry.cpp, OrderAppliers.cpp, TradeAppliers.cpp, TradeEventLog.cpp, LiveList.cpp, AccountSwitch.cpp)

    // Entry members: each runs the common checks (logged in, market server connected, product tradable, no trade
    // dialog submitting) before it opens anything; refusals are posted texts (WM_TRADE_SHOW_ERROR) or message boxes.
    // nSide: 1 buy, 2 sell, 0 none.
    void OpenOrderTicket(int nCodeId, int nSide, int nPending, const std::string& strSymbol);
    // Prepares the order ticket for the product and shows it (the checks have run).
    void ShowOrderTicket(int nCodeId, int nSide, int nPending, const std::string& strSymbol);
    // Chart lines: kinds 0..3 a position (1 its stop-loss, 2 its take-profit), 4 and above a pending order (4 its
    // price, 5 its stop-loss, 6 its take-profit).
    void OpenSlTpFromChart(int nCodeId, std::uint32_t nId, std::uint16_t nKind, double dValue);
    void OpenOrderEditFromChart(int nCodeId, std::uint32_t nId, std::uint16_t nKind);
    void CancelOrderFromChart(int nCodeId, std::uint32_t nId, std::uint16_t nKind);
    // The one-click order: the login and connection checks first, then the product, the open-item limit and the
    // lots; the one-click pop-up takes the order. TRUE when it did.
    BOOL SubmitFlashOrder(int nCodeId, int nSide, std::uint16_t nSlippage, double dLots);
    // Every list of the account again: the trade channel is handled as lost (the session reset) and connects again at
    // once; the new login asks for the lists.
    void RequestAllOrders();
    BOOL NoTradeDialogBusy() const;
    // Shows and raises the first submitting dialog (ticket, stop levels, close); 0 when none is submitting.
    int ActivateOpenTradeDialog();
    // The market server is connected (state 1 or 3); otherwise posts text 60754.
    BOOL CheckTradeAllowed();
    // The checks every entry to a trade dialog runs first, in order: logged in, connected, a tradable product
    // (each refusal posts its text), no trade dialog busy (the busy one is raised). TRUE when all pass.
    BOOL PassEntryChecks(int nCodeId);
    // The trade channel is logged in; otherwise posts text 32024.
    BOOL CheckLoggedIn();
    virtual bool IsTradeLoggedIn() const { return GetChannelState(0) == CHANNEL_LOGGED_IN; }
    // Posts text nTextId to this window as an owned text (shown by WM_TRADE_SHOW_ERROR).
    void PostErrorText(UINT nTextId);
    void PostErrorText(const CString& strText);
    // The quote of one product (nCodeId) or of every product (0) into the product records and the trade windows.
    void PushQuoteToTradeWindows(int nCodeId);
    // The market page arrived: products still without a quote take theirs, or ask the quote store once for it.
    void FetchMissingQuotes();
    // The display time zone changed: the pane's times and the trade windows are drawn again.
    void OnTimeBasisChanged();

    // Order commands and answers without a pending request.
    void OnOrderAdd(const ZEP4_DATA_ORDER* pOrder);
    void OnOrderUpdate(const ZEP4_DATA_ORDER* pOrder);
    // bBySystem: the command carried no client sequence.
    void OnOrderCancel(std::uint32_t nOrderId, const ZEP4_DATA_ORDER* pOrder, bool bBySystem);
    void OnOrderSystem(std::uint32_t nId, int nCode, const CString& strComment);

    // Position and deal appliers.
    void ApplyPositionAdd(const _st_Data2_Pos& position);
    void ApplyPositionUpdate(const _st_Data2_Pos& position);
    void ApplyPositionClose(const _st_Data2_Pos& position);
    void OnPositionUpdate(const _st_Data2_Pos& position, std::uint32_t nSequence);
    // bLive: a deal of the running session (not a replay of today's list).
    void OnPositionEvent(const ZEP4_DATA_DEAL& deal, std::uint32_t nSequence, bool bLive);
    // The used margin of a holding, stored in it.
    double ComputeHoldingMargin(ZEP4_CHICANG_INDENT& holding);
    // Recomputes every holding of the product; returns dTotals plus their total profits.
    double RecomputeProductHoldings(TradeProduct* pProduct, double dTotals, bool bRebuildSummary, bool bAddToStore);
    // The same for the product and every product whose profit converts through nConversionCode.
    double RecomputeConvertedProducts(TradeProduct* pProduct, int nConversionCode, double dTotal);
    void AddHoldingToSummary(const ZEP4_CHICANG_INDENT& holding);
    void RemoveHoldingFromSummary(const ZEP4_CHICANG_INDENT& holding);
    void AdjustHoldingSummary(const ZEP4_CHICANG_INDENT& before, const ZEP4_CHICANG_INDENT& after);
    // Once per login, after the list has arrived whole.
    void FillOrderRows();
    void FillPositionRows();
    void ReplayTodayDeals();
    // Clears the once-per-login flags of the fillers (session reset).
    void ClearFillerFlags();

    // Trade-event log ("output.txt" of the program folder, only with "openoutput.txt" there).
    bool IsTradeLogEnabled();
    void WriteTradeLogLine(const CString& strText, bool bHeader);
    void ClearTradeLog();
    // After trade commands: the brief of the latest event, by the last result text.
    void WriteTradeEventLog();
    // The four lines of a market close, the first describing the deal's own position.
    void WriteCloseLog(const ZEP4_DATA_DEAL& deal);
    // Settles the writer state from the marker on first use.
    bool IsTradeLogWriting();

    // First quotes, margins, totals and holding summaries once the lists are complete (and after a switch).
    void FirstReqTick();
    // Links every position to its product's holding summary.
    void RefreshHoldingSummaries();

    // Live list: WM_TRADE_LOG_DOWNLOAD with lParam 201 (the file "livelist" has been downloaded), the reminder
    // timer (TIMER_LIVE_REMINDER), and the two ways the live room is shown.
    LRESULT OnDownloadDone(WPARAM wParam, LPARAM lParam);
    void OnLiveReminderTimer();
    void RemindNextLive();
    void ShowLiveRoom();

    // Account switching. The account name of a switch passes the shared account-name check before anything of
    // the running session is torn down.
    // A phone beginning with "86" is queried without it.
    void querybindaccount(const CString& strPhone, const CString& strPassword, int nQueryType, HWND hReply);
    // The switches start with the waiting dialog shown: demo to real and the open-real-account request ask the
    // login-config centre for the login account; real to demo asks for the bound accounts of the user's phone (the
    // config centre first when the user record has none).
    void switchdemo2real();
    void toolbarClickRegisterRealAccount();
    void StartSwitchRealToDemo();
    // The config centre's answer (WM_USER+7701, +7702, +7704 in nReply).
    void _handlerloginconfigcenterresult(const DownloadResult& result, UINT nReply);
    // Demo-to-real answer (WM_USER+1008).
    void HandleDemoToRealResult(const RealSwitchResult& result);
    // Real-to-demo answer (WM_USER+1009).
    void handlerswitchreal2demo(const DemoSwitchResult& result);
    // A new demo account (WM_USER+1010): logs in to it, or shows the failure.
    void handlernewdemo(const NewDemoResult& result);
    // The customer's accounts before a bind (WM_USER+7703): log in to the related real account, confirm its
    // password, offer the add-real-account page, or bind the login account first.
    void OnBindCustomerResult(const RealSwitchResult* pResult);
    // A binding dialog's success forwarded to the controller (WM_USER+4301 real, +4302 demo): logs in to the account;
    // the controller's own demo bind ahead of the add-real-account page opens that page instead.
    void OnBindReplyForwarded(UINT nMessage, const BindResult& result);
    // Offers (nAsk 0: asks first) and opens the add-real-account page for the customer's phone and uuid.
    void _HandlerNoRealAccount(const CString& strPhone, const CString& strUuid, int nAsk);
    // The password confirmation of the real account for the login account; returns the dialog's result.
    INT_PTR ConfirmRealPassword(const CString& strReal, int nSituation);
    // The password confirmation for the demo account of the real one; returns the dialog's result.
    INT_PTR ConfirmDemoPassword(const CString& strReal, const CString& strDemo, int nSituation);
    // Logs the session out and sends the user back to the login window (the main frame's re-login prompt).
    void ReturnToLogin();
    void ShowWaiting();
    void HideWaiting();
    void SwitchLoginEx(bool bReal, const CString& strAccount, const CString& strPassword);
    // kind 0 real, 1 demo: logs out and logs in to the account; false when the account name was refused.
    bool SwitchAccount(int nKind, const CString& strAccount, const CString& strPassword);
    // The new account's login information came during a switch: its habits, configuration and hot keys, and the
    // message channel connected again for it.
    void CompleteAccountSwitch();
    // The new account's lists are loaded.
    void OnSwitchAccountDone();
    // On (1) or off (0); switching on is refused while a plain message box is open. True when it acted.
    bool SwitchMiniMode(int bOn);

    bool m_bSwitchPending = false; // a switch login runs; ShowMainWindow ends it with OnSwitchAccountDone
    bool m_bLogoutAnswered = false; // the platform answered a logout (set by the dispatcher)
    bool m_bOrdersFilled = false;
    bool m_bPositionsFilled = false;
    bool m_bDealsReplayed = false;
    int m_nTradeLogMarker = 0; // 1 marker present, -1 absent, else not tested yet
    int m_nTradeLogWriter = 0; // 1000 writing, -1000 not, else not decided yet
    std::vector<LiveRoomInfo> m_listLive; // today's programmes in file order
    LiveRoomInfo m_nextLive;              // the programme the reminder timer waits for
    CDlgLiveRoom* m_pDlgLiveRoom = nullptr;
    // ==== end of the trade-entry block ===============================================================================

protected:
    // Message handlers.
    LRESULT OnStartConnect(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeepAliveAnswer(WPARAM wParam, LPARAM lParam);
    LRESULT OnConnectResult(WPARAM wParam, LPARAM lParam);
    LRESULT OnChannelLost(WPARAM wParam, LPARAM lParam);
    LRESULT OnLoginReply(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgServerPush(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowError(WPARAM wParam, LPARAM lParam);
    // The trade connection dropped while a trade window showed: the trader is told why it closed, then the window
    // the trader works in (the mini window in mini mode, the main window otherwise) has the keys.
    LRESULT OnTradeWindowsClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnStatusButton(WPARAM wParam, LPARAM lParam);
    LRESULT OnTradeWndOrder(WPARAM wParam, LPARAM lParam);
    LRESULT OnAfterLogin(WPARAM wParam, LPARAM lParam);
    LRESULT OnTradeEventRecord(WPARAM wParam, LPARAM lParam);
    LRESULT OnPushClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnDataNotify(WPARAM wParam, LPARAM lParam);
    void AttachSpeedTest();
    void ReleaseSpeedTest();
    // A finished speed test (lParam its kind): the trade servers' results replace those the configuration keeps.
    LRESULT OnTradeSpeedResult(WPARAM wParam, LPARAM lParam);
    LRESULT OnCopyData(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent) override;

    // Connection steps.
    void ConnectTradeServer();
    // Connects the channel to entry nIndex of the channel's list in strFile; false when the entry is "0.0.0.0":0.
    bool ConnectEntry(int nChannel, const CString& strFile, int nIndex);
    void OnTradeConnected();
    void OnMessageConnected();
    void OnConnectFailed(int nChannel);
    void OnAllTradeServersFailed();
    void StartCountdown();
    void StartRetryCountdown();
    void OnTradeLoginTimeout();
    void SendKeepAlive(int nChannel);
    void SendDeviceReport();
    void SendMessageLogin();
    void SetLoginModeOfWindow();

    // Status panel.
    void OnPaint() override;
    void PaintStatusPanel(CDC* pDC);
    void LoadStatusPanelImages();
    void LayoutStatusPanel();
    int HitTestItem(CPoint point) const;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void ActOnItem(int nItem);
    void SetFullForm(BOOL bFull);

    // Dispatcher steps.
    void DispatchCommand(zep4::CCmdBase* pCommand);
    void OnGroupSymbolListPage(zep4::CGroupSymbolListAckCmd& command);
    void OnGroupTradeTimeListPage(zep4::CGroupTradeTimeListAckCmd& command);
    void OnListVersion(const zep4::CGroupListVersionAckCmd& command);
    void OnLoginInfo(const zep4::CUserLoginInfoAckCmd& command);
    void ClosePositionPane();
    // Asks for the next page of a paged list (nKey: the symbol of a margin-level batch); an offset that does not move
    // on ends that list's paging with a log line.
    void RequestNextPage(std::uint16_t nCode, std::uint32_t nOffset, std::uint32_t nKey = 0);
    // False (with a log line) for an order or position record of another account than the session's.
    bool IsOwnAccount(std::uint32_t nAccountId, std::uint16_t nCode) const;
    // Reads a stored list of the type into bytes; false when nothing usable is stored (see the dispatcher's file).
    bool ReadStoredList(int nType, std::uint16_t nListId, std::uint64_t nVersion, std::vector<std::uint8_t>& out);
    void StoreList(int nType, const zep4::ProtocolList* pList, std::uint16_t nListId, std::uint64_t nVersion);

private:
    // The login-config-centre address of the progress window's account, downloaded with the reply message.
    void RequestConfigCentre(int bReal, UINT nReply, int nQueryType);
    // Makes a trade dialog from its template, hidden; DestroyHidden destroys and deletes it.
    template <class Dialog> void MakeHidden(Dialog*& pDialog, CWnd* pParent);
    template <class Dialog> void DestroyHidden(Dialog*& pDialog);
    void FillParameters(TradeSymbolParams& params, const ZEP4_DATA_SYMBOL& symbol, const CString& displayName) const;

    std::unique_ptr<CQdConSession> m_pSession;

    // Channel state, [0] trade, [1] message.
    int m_nState[2] = {0, 0};
    int m_nIndex[2] = {1, 1};
    int m_nCount[2] = {0, 0};
    int m_nTries[2] = {0, 0};
    DWORD m_dwKeepAliveTick[2] = {0, 0};
    BOOL m_bReconnectArmed = FALSE;
    BOOL m_bKicked = FALSE;
    int m_nKickKind = 0;
    int m_nTradeCountdown = 0;
    int m_nMessageCountdown = kMessageCountdownSeconds;

    CString m_strEnvironment;   // "Demo" or "Real"
    CString m_strTradeListFile; // the file the trade-server list came from
    CString m_strToken;       // never logged
    std::map<std::uint64_t, std::uint32_t> m_lastPageOffset; // per paged list (key, code): the last offset asked
    std::uint32_t m_uAccountId = 0;

    // Status panel.
    int m_nHotItem = HOT_NONE;
    BOOL m_bPressed = FALSE;
    BOOL m_bFullForm = TRUE;
    std::map<int, CRect> m_hotRects;
    CRect m_rcCaption;
    CFont m_fontBold;
    CFont m_fontLink;
    CImageList m_imageClose;
    CImageList m_imageForm;
    CBitmap m_bmpStatusButton;

    static constexpr int kFullHeight = 164;
    static constexpr int kCompactHeight = 90;
    static constexpr int kPanelWidth = 501;
};
