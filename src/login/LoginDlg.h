#pragma once

// CLoginDlg: the trading module's own login progress window (dialog 1437). It is created hidden by the module's
// start and stays hidden: the session controller reads the credentials from its account combo box (1300) and
// password edit (1301) and paints its status text, and every progress report is relayed to the program's login
// window as WM_USER+107 (posted; a text travels as an owned payload). Interface thread only.
//
// ReportLoginState turns the session controller's login states into those reports.

#include "platform/Dialog.h"
#include "platform/String.h"

class CLoginDlg : public CDialog {
public:
    static constexpr UINT IDD = 1437;
    static constexpr int IDC_ACCOUNT = 1300;
    static constexpr int IDC_PASSWORD = 1301;
    static constexpr UINT_PTR kCountdownTimer = 100;

    CLoginDlg();

    // Creates the window hidden under the parent.
    BOOL CreateHidden(CWnd* pParent);

    // 0: controls enabled, posts (3, 0); 1: controls disabled, posts (3, 1); 2: posts (2, 1) then (3, 2); any other
    // value: controls enabled, nothing posted.
    void SetLoginMode(int nMode);
    // Keeps the text as the status text, repaints, and relays it (wParam 1 when bError, else 0).
    void ShowStatusText(const CString& strText, BOOL bError);
    // Copies the two fields into the account and password texts.
    void ReadCredentials();
    // Writes the two fields.
    void SetCredentials(const CString& strAccount, const CString& strPassword);
    // Number of remembered accounts in the account field.
    int GetAccountCount() const;
    void FocusCredentials();

    // State 13: countdown 10 and timer 100 with a period chosen once per start.
    void StartCountdown();
    void StopCountdown();

    CString m_strAccount;  // copies of the two fields (ReadCredentials)
    CString m_strPassword; // never logged
    CString m_strStatus;   // the last reported text
    int m_nCountdown = 0;

protected:
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void EnableInputs(BOOL bEnable);
    UINT m_nCountdownPeriod = 0;
};

// Shows a login state (channel 0 trade, 1 message, -1 none; state 0..13; code a flag or a result code) as the
// progress window's text. Only channel 0 produces texts; states 0, 1 and 13 act for every channel.
void ReportLoginState(int nChannel, int nState, int nCode);
