#pragma once

// CDlgLogin: the modeless login window (template 231), made once by the login-window holder and hidden, never
// destroyed, after a login.
//
// The spine (DlgLogin.cpp): idle and busy modes, the login states 0 to 13 that OnTypeStates runs, the timers,
// the messages it answers (data changes, the trading module's progress, retries) and the hand-over to the main
// window once the trade link and the market data are up. The click and its three kinds of login (account
// number, mobile number, visitor), the phone-login and bind replies (DlgLoginExecute.cpp). The server lists of
// the account server and the market-data start (DlgLoginServers.cpp). The look of both skins, the hit regions,
// the remembered accounts and the language menu (DlgLoginLook.cpp).
//
// Messages carrying a heap object carry it as the platform's owned payload: WM_USER+107 codes 0 and 1 a
// CString, WM_USER+907 a PhoneLoginResult, WM_USER+4301/+4302 a BindResult, WM_USER+2000..+2002 a
// ServerListReply. Handlers read them and never free them.
//
// Interface thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "session/ServerListPoster.h"

class CSkinButtonEx;
class CPngButton2;
class CPopMenuWnd;
class CNewComboBox;
class CGifImage;
class CAdPictureFetch;
class CVersionCheck;
struct PhoneLoginResult;
struct BindResult;
struct FeedServerList;

// Login progress states shared with the trading module's progress window (a plain int, 0 to 13).
constexpr int LS_START_TRADE = 0;
constexpr int LS_START_FAILED = 1;
constexpr int LS_PROGRESS_2 = 2;
constexpr int LS_PROGRESS_3 = 3;
constexpr int LS_PROGRESS_4 = 4;
constexpr int LS_TRADE_TIMEOUT = 5;
constexpr int LS_MARKET_CONNECT_FAILED = 6;
constexpr int LS_MARKET_CONNECTED = 7;
constexpr int LS_MARKET_CONNECT_TIMEOUT = 8;
constexpr int LS_DICTIONARY_TIMEOUT = 9;
constexpr int LS_TRADE_BROKEN = 10;
constexpr int LS_MARKET_BROKEN = 11;
constexpr int LS_RESTART_TRADE = 12;
constexpr int LS_TRADE_LIST_EXHAUSTED = 13;

// Messages the login window answers (numbers fixed across the program).
constexpr UINT WM_LOGIN_CONTROL = WM_USER + 101; // wParam 2 start the market data, 3 hand over to the main window
constexpr WPARAM LOGIN_CONTROL_START_MARKET = 2;
constexpr WPARAM LOGIN_CONTROL_HAND_OVER = 3;
constexpr UINT WM_LOGIN_CLICK = WM_USER + 102; // wParam 888: the visitor login
constexpr WPARAM LOGIN_CLICK_VISITOR = 888;
constexpr UINT WM_LOGIN_CANCEL = WM_USER + 103;
constexpr UINT WM_LOGIN_LANGUAGE = WM_USER + 105;
constexpr UINT WM_LOGIN_RETRY = WM_USER + 106;
constexpr UINT WM_LOGIN_PROGRESS = WM_USER + 107; // wParam code 0..3; lParam a CString payload (0, 1) or a flag
constexpr UINT WM_LOGIN_TRADE_LIST = WM_USER + 2000;
constexpr UINT WM_LOGIN_MARKET_LIST = WM_USER + 2001;
constexpr UINT WM_LOGIN_ACCOUNT_TRADE_LIST = WM_USER + 2002;
constexpr UINT WM_LOGIN_RESTORE_INPUTS = WM_USER + 7788;
// Posted as the window shows: the keys to the box to fill once the caller has filled the boxes.
constexpr UINT WM_LOGIN_GIVE_KEYS = WM_USER + 7789;
constexpr UINT WM_LOGIN_AD_PICTURE = WM_USER + 9400;
constexpr UINT WM_LOGIN_DELETE_ACCOUNT = WM_USER + 12500; // wParam the item index
constexpr UINT WM_LOGIN_ACCOUNT_SELECTED = WM_USER + 12501;

// Results of CDlgLogin::ParseServerList.
constexpr int SERVER_LIST_OK = 0;
constexpr int SERVER_LIST_UNKNOWN_USER = 1;
constexpr int SERVER_LIST_REFUSED = 2;
constexpr int SERVER_LIST_NO_TRADE = 3;
constexpr int SERVER_LIST_NO_MARKET = 4;

// The entries a server list takes at most; the rest is logged and left out.
constexpr int kServerListMaxEntries = 64;

// One server of an account-server list.
struct ListedServer {
    CString strHost;
    int nPort = 0;
};

// The visitor account of the demo environment, read from config/visitor.ini (the demo platform reads the same).
CString GetVisitorAccount();
CString GetVisitorPassword();

// The feed's server-list record of the given entries (kind, host, port), laid out field by field: 12 bytes of
// head (version 2, the demo flag, the count), then 2,056 bytes per entry (kind, 1,024 UTF-16LE units of host,
// port). A host of 1,024 characters or more is left empty. The bytes are 4-aligned so that they can be read as
// the feed's FeedServerList.
struct FeedServerRecord {
    std::vector<std::uint32_t> words;
    std::size_t ByteSize() const { return words.size() * sizeof(std::uint32_t); }
    const FeedServerList& List() const;
};
struct FeedSource {
    int nKind = 1;
    CString strHost;
    int nPort = 0;
};
FeedServerRecord BuildFeedServerRecord(const std::vector<FeedSource>& sources, int bDemo);
// The sources with the picked server first, then every listed one that differs from it in host or port.
std::vector<FeedSource> PickedQuoteSourceFirst(const std::vector<FeedSource>& listed, const CString& strHost,
                                               int nPort);

class CDlgLogin : public CDialog {
public:
    static constexpr UINT IDD = 231;
    // Controls of the template.
    static constexpr UINT IDC_ACCOUNT = 890;
    static constexpr UINT IDC_PASSWORD = 1076;
    static constexpr UINT IDC_REMEMBER = 896;
    static constexpr UINT IDC_HIDDEN_LIST = 4052;
    static constexpr UINT IDC_HIDDEN_EDIT = 986;
    static constexpr UINT IDC_LINK_FIRST = 4072; // 4072 to 4074, always hidden
    static constexpr UINT IDC_LOGIN_BUTTON = 100001;
    static constexpr UINT IDC_CANCEL_BUTTON = 100002;
    static constexpr UINT IDC_LANGUAGE_MENU = 100003;
    static constexpr UINT IDC_MIN_BUTTON = 7480;
    static constexpr UINT IDC_CLOSE_BUTTON = 7482;
    // Timers.
    static constexpr UINT TIMER_SHOW = 102;
    static constexpr UINT TIMER_DICTIONARY = 103; // 60 s after the market connected
    static constexpr UINT TIMER_104 = 104;
    static constexpr UINT TIMER_MARKET = 105; // 120 s after the quote test started
    static constexpr UINT TIMER_RETRY = 106;  // 10 s, one shot
    static constexpr UINT kDictionaryTimeoutMs = 60000;
    static constexpr UINT kMarketTimeoutMs = 120000;
    static constexpr UINT kRetryDelayMs = 10000;
    static constexpr int kMaxRetries = 11;
    // Hit regions.
    static constexpr int kRegionCount = 25;
    static constexpr int REGION_MIN = 0;
    static constexpr int REGION_CLOSE = 1;
    static constexpr int REGION_PROXY = 2; // the proxy settings link of the caption
    static constexpr int REGION_LANGUAGE = 4;
    static constexpr int REGION_TITLE = 9;
    static constexpr int REGION_SUBTITLE = 10;
    static constexpr int REGION_ACCOUNT = 11;
    static constexpr int REGION_PASSWORD = 12;
    static constexpr int REGION_REMEMBER = 13;
    static constexpr int REGION_LOGIN = 14;
    static constexpr int REGION_STATUS = 15;
    static constexpr int REGION_VISITOR = 18;
    static constexpr int REGION_REAL_LINK = 19;
    static constexpr int REGION_PASSWORD_LINK = 20;
    static constexpr int REGION_AD = 21;

    CDlgLogin();
    ~CDlgLogin() override;

    // ---- spine ----
    // Runs the action of one login state; the second argument is not read. Returns 1.
    int OnTypeStates(int nState, int nUnused = 0);
    // Busy (non-zero) or idle mode.
    void EnableLoginControls(int bBusy);
    // The status line; the second argument has no effect.
    void SetStatusText(const CString& strText, int nUnused = 0);
    // Kills the login timers 102 to 105.
    void KillLoginTimers();
    // Before the window is shown: colour key only, timer 102 killed, the keys to the first box to fill, idle, centred.
    void PrepareForShow();
    // The keys to the password box when the account box holds an account (what is typed then is the password, never
    // more of the number), else to the account box.
    void GiveKeysToTheBoxToFill();
    void SetDemoMode(int bDemo) { m_bDemo = bDemo; }
    // The data-change notification (WM_USER+1). Returns 1.
    LRESULT OnDataNotify(WPARAM nCode, LPARAM lArgument);
    // The trading module's progress (WM_USER+107); pText is the code 0 and 1 text (null for the others).
    LRESULT OnLoginProgress(WPARAM nCode, LPARAM lArgument, const CString* pText);
    // Timer 106: a retry while fewer than eleven were made, else the network-break notice.
    void RetryLogin();
    // The hand-over to the main window (or the disclaimer).
    void OnLoginFinished();
    // The hand-over once the trade link and the market data are up: the user's settings, the main window.
    void HandOver();

    // ---- execution ----
    LRESULT OnLoginClick(WPARAM wParam);
    int CheckData();
    void _startlogin(int bReal, const CString& strAccount, const CString& strPassword);
    // The phone-login reply; null only switches to idle mode.
    void executelogin(const PhoneLoginResult* pResult);
    // A bind reply (WM_USER+4301 real, +4302 demo): wParam 0 success.
    void OnBindResult(WPARAM wParam, const BindResult* pResult);
    // The confirm-password dialog of a customer whose password fits only one of its accounts: TRUE when it
    // ended with OK (its bind reply then drives the login).
    BOOL ConfirmPassword(int nSituation, const CString& strRealAccount, const CString& strDemoAccount);
    void ApplyUrlSchemeLogin(const CString& strLanguage, const CString& strAccountType, const CString& strAccount,
                             const CString& strPassword);

    // ---- server lists and market data ----
    // Parses an account-server reply and writes the lists (mode 1: the per-account file). Returns SERVER_LIST_*.
    int ParseServerList(const std::string& strReply, int nMode);
    LRESULT OnTradeServerList(const ServerListReply* pReply);
    LRESULT OnMarketServerList(const ServerListReply* pReply);
    LRESULT OnAccountTradeServerList(const ServerListReply* pReply);
    // WM_USER+101 with 2: builds the feed list from the main frame's data sources and starts the feeds.
    LRESULT OnInitMarketData();
    void UseQuoteServer(const CString& strHost, int nPort);
    void UseTradeServer(const CString& strHost, int nPort);
    // After a completed hand-over: asks the account server for the account's own trade list, at most once a day
    // per account (its [LastDownTime]); the reply refreshes config/<account>/qdsvr.ini for the next login. TRUE
    // when a request was started.
    BOOL RequestAccountServerList();

    // ---- look, accounts, language ----
    void LoadRememberedAccounts();
    void OnAccountSelected();
    void OnAccountEdited();
    void OnRememberClicked();
    void OnDeleteAccount(int nIndex);
    // A language chosen in the window's language menu (0, 1 or 2): the window and the program switch, and the choice
    // is stored for the next start unless bStore is false (a login link's language is the link's, not the trader's
    // choice).
    void OnLanguageChosen(int nType, bool bStore = true);
    // The proxy settings of the connection (the link of the caption, while idle): the proxy dialog, modal.
    // Returns its result.
    INT_PTR OpenProxySettings();
    void RelabelTexts();
    // The region under a client point, in index order (-1 none); with the new skin 4, 16 and 17 answer 21.
    int HitTest(CPoint pt) const;
    const CRect& GetRegion(int nIndex) const { return m_rcRegions[static_cast<std::size_t>(nIndex)]; }
    BOOL IsNewSkin() const { return m_bNewSkin; }

    BOOL IsBusy() const { return m_bBusy != 0; }
    const CString& GetStatusText() const { return m_strStatus; }
    CRect GetStatusRect() const { return GetRegion(REGION_STATUS); }
    CNewComboBox* GetAccountBox() const { return m_pCmbAccount.get(); }
    CPopMenuWnd* GetLanguageMenu() const { return m_pLangMenu.get(); }
    // The busy animation's window (null without its picture).
    HWND GetWaitingWnd() const;

    CString m_strAccount;
    CString m_strPassword;
    int m_bBusy = 0;
    int m_bDemo = 0;
    int m_nServerCount = 0;
    int m_nStartServer = 0;
    int m_nRetryCount = 0;
    int m_bQuoteTestStarted = 0;
    CString m_strStatus;
    int m_nHotRegion = -1;
    int m_nLangType = 0;
    int m_bRememberMark = 0;
    int m_bTyping = 0;
    int m_bDictionaryLoaded = 0;
    // The message box of the hand-over's warnings (null: the skinned box); tests answer it.
    int (*m_pfnShowMessage)(const CString& strText) = nullptr;
    CString m_strAdLink;
    CString m_strAdTitle;
    CString m_strAdFile;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT OnNcHitTest(CPoint point) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;

private:
    // The reset after a failed login: the main frame's data reset.
    void ResetMainData();
    void HideLinkStatics();
    void LoadImages();
    void LayoutRegions(int cx, int cy);
    void PaintClassic(CDC& dc);
    void PaintNewSkin(CDC& dc);
    void DrawStatusLine(CDC& dc);
    void DrawProxyLink(CDC& dc, COLORREF colour);
    void DrawRememberMark(CDC& dc);
    void SetTitleTexts();
    void OpenLink(const CString& strUrl);
    void InvalidateRegion(int nIndex);
    void RepaintInputs();
    // The feed start of a record: the first start in the run calls Init here, later ones re-create the
    // interfaces on a worker.
    void StartFeeds(const FeedServerRecord& record);

    BOOL m_bNewSkin = FALSE;
    std::array<CRect, kRegionCount> m_rcRegions{};
    std::unique_ptr<CNewComboBox> m_pCmbAccount;
    CEdit m_editPassword;
    CButton m_chkRemember;
    std::unique_ptr<CPngButton2> m_pBtnLogin;
    std::unique_ptr<CSkinButtonEx> m_pBtnCancel;
    std::unique_ptr<CPngButton2> m_pBtnMin;
    std::unique_ptr<CPngButton2> m_pBtnClose;
    std::unique_ptr<CPopMenuWnd> m_pLangMenu;
    std::unique_ptr<CGifImage> m_pWaiting;
    std::unique_ptr<CVersionCheck> m_pVersionCheck;
    std::unique_ptr<CAdPictureFetch> m_pAdFetch;
    CBitmap m_bmpBackground;
    CBitmap m_bmpCancelFace;
    CBitmap m_bmpAccountBox;
    CBitmap m_bmpFlags[3];
    CBrush m_brWhite;
    CBrush m_brBlack;
    CBrush m_brCue;
    CBitmap m_bmpCue;
    CFont m_fontTitle;    // 微软雅黑 bold 30
    CFont m_fontButton;   // 微软雅黑 bold 28
    CFont m_fontSubtitle; // 微软雅黑 bold 20
    CFont m_fontArial;    // Arial bold 22 (password edit, new skin)
    CFont m_fontArial2;
    CFont m_font14;
    CFont m_font13;
    CFont m_font12;
    CFont m_font12Bold;
    CString m_strTitle;
    CString m_strRegReal[2];
    CString m_strRegPwd[2];
};
