#pragma once

// CDlgConfirmPwd: asks for the password of one account of the customer and binds with it: a demo account, a real
// account, or a real account and then the demo account (template 125). The final success goes to the parent as a
// copy of the bind record, which then logs in to the account it names. Interface thread only.

#include "login/BindDialogBase.h"

class CDlgConfirmPwd : public CBindDialogBase {
public:
    static constexpr UINT IDD = 125;

    explicit CDlgConfirmPwd(CWnd* pParent = nullptr);

    void SetDemoAccount(const CString& strAccount) { m_strDemoAccount = strAccount; }
    void SetRealAccount(const CString& strAccount) { m_strRealAccount = strAccount; }
    // 0: text 64642 with the real and the demo account; 1: 64696 with the real one; 2: 64693 with the demo one.
    void SetPrompt(int nKind);

    int m_nSituation = 0;
    CString m_strPassword;
    CString m_strDemoAccount;
    CString m_strRealAccount;
    int m_bRealFirst = 0;
    int m_bLoginReal = 0;

protected:
    void OnOkClick() override;
    BOOL OnBindReply(UINT message, WPARAM wParam, const BindResult* pResult) override;

private:
    void BindDemo();
};
