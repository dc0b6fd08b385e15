#pragma once

// CDlgLogin: the modeless login window (template 231). This part holds its spine as the main frame drives it:
// the two modes (idle: inputs enabled, animation hidden; busy: inputs disabled, login button disabled), the
// status line drawn under the input fields, the login timers, the actions of the login states the frame and
// the speed test enter (0, 6, 13 and the market states 7 to 9), the preparation before it is shown again and
// the environment mark of a re-login. The login click, the server lists, the market-data start, the look and
// the remembered accounts come with the login window's own work.
//
// Interface thread only.

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CSkinButtonEx;

// Login progress states shared with the trading module's progress window (a plain int, 0 to 13).
constexpr int LS_START_TRADE = 0;
constexpr int LS_START_FAILED = 1;
constexpr int LS_MARKET_CONNECT_FAILED = 6;
constexpr int LS_MARKET_CONNECTED = 7;
constexpr int LS_MARKET_CONNECT_TIMEOUT = 8;
constexpr int LS_DICTIONARY_TIMEOUT = 9;
constexpr int LS_RESTART_TRADE = 12;
constexpr int LS_TRADE_LIST_EXHAUSTED = 13;

// Messages the login window answers (numbers fixed across the program).
constexpr UINT WM_LOGIN_CONTROL = WM_USER + 101; // wParam 2 start the market data, 3 hand over to the main window
constexpr WPARAM LOGIN_CONTROL_START_MARKET = 2;
constexpr WPARAM LOGIN_CONTROL_HAND_OVER = 3;
constexpr UINT WM_LOGIN_CLICK = WM_USER + 102;
constexpr UINT WM_LOGIN_CANCEL = WM_USER + 103;
constexpr UINT WM_LOGIN_PROGRESS = WM_USER + 107;

class CDlgLogin : public CDialog {
public:
    static constexpr UINT IDD = 231;
    // Controls of the template.
    static constexpr UINT IDC_ACCOUNT = 890;
    static constexpr UINT IDC_PASSWORD = 1076;
    static constexpr UINT IDC_REMEMBER = 896;
    static constexpr UINT IDC_LINK_FIRST = 4072; // 4072 to 4074, always hidden
    static constexpr UINT IDC_LOGIN_BUTTON = 100001;
    static constexpr UINT IDC_CANCEL_BUTTON = 100002;
    // Timers.
    static constexpr UINT TIMER_SHOW = 102;
    static constexpr UINT TIMER_DICTIONARY = 103; // 60 s after the market connected
    static constexpr UINT TIMER_104 = 104;
    static constexpr UINT TIMER_MARKET = 105; // 120 s after the quote test started
    static constexpr UINT kDictionaryTimeoutMs = 60000;

    CDlgLogin();
    ~CDlgLogin() override;

    // Runs the action of one login state; the second argument is not read. Returns 1.
    int OnTypeStates(int nState, int nUnused = 0);
    // Busy (non-zero) or idle mode.
    void EnableLoginControls(int bBusy);
    // The status line; the second argument has no effect.
    void SetStatusText(const CString& strText, int nUnused = 0);
    // Kills the login timers 102 to 105.
    void KillLoginTimers();
    // Before the window is shown again: colour key only, timer 102 killed, focus on the account box, idle,
    // centred on the screen.
    void PrepareForShow();
    void SetDemoMode(int bDemo) { m_bDemo = bDemo; }

    BOOL IsBusy() const { return m_bBusy != 0; }
    const CString& GetStatusText() const { return m_strStatus; }
    // The rectangle of the status line in client coordinates.
    CRect GetStatusRect() const;

    CString m_strAccount;
    CString m_strPassword;
    int m_bBusy = 0;
    int m_bDemo = 0;
    int m_nServerCount = 0;
    int m_nStartServer = 0;
    int m_nRetryCount = 0;
    int m_bQuoteTestStarted = 0;
    CString m_strStatus;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    // The reset after a failed login: the main frame's data reset.
    void ResetMainData();
    void ShowLinkStatics();

    CComboBox m_cmbAccount;
    CEdit m_editPassword;
    CButton m_btnLogin;
    CSkinButtonEx* m_pBtnCancel = nullptr;
    BOOL m_bAnimating = FALSE; // the waiting animation runs (busy)
    CFont m_fontStatus;
};
