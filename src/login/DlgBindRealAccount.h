#pragma once

// CDlgBindRealAccount: asks for the password of a real account of the customer and binds it (template 123); in
// situations 4103 and 4110 the current demo account is bound with the same password after it. The success goes
// to the parent as a copy of the bind record. Interface thread only.

#include <string>

#include "login/BindDialogBase.h"
#include "login/Logic.h"

class CDlgBindRealAccount : public CBindDialogBase {
public:
    static constexpr UINT IDD = 123;

    explicit CDlgBindRealAccount(CWnd* pParent = nullptr);

    // The prompt: text 64696 with the real account.
    void SetPrompt();

    int m_nSituation = 0;
    CString m_strRealAccount;
    CString m_strDemoAccount;
    CustomerAccount m_account;

protected:
    void OnOkClick() override;
    BOOL OnBindReply(UINT message, WPARAM wParam, const BindResult* pResult) override;
};
