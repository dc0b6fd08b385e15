#pragma once

// CDLgBindDemoAccount: the customer's demo accounts as radio buttons, one per account (template 124); the chosen
// one's password is asked by CDlgConfirmPwd, whose bind success comes back here and goes on to the parent. The
// window grows 30 px per account. Interface thread only.

#include <list>
#include <memory>
#include <vector>

#include "login/BindDialogBase.h"
#include "login/Logic.h"

class CMySkinRadioButton;
namespace Gdiplus {
class Image;
}

class CDLgBindDemoAccount : public CBindDialogBase {
public:
    static constexpr UINT IDD = 124;
    static constexpr UINT kRadioMessage = WM_USER + 580; // + the account's index
    static constexpr UINT kRadioIdBase = 1500;

    explicit CDLgBindDemoAccount(CWnd* pParent = nullptr);
    ~CDLgBindDemoAccount() override;

    void SetAccounts(const std::list<CustomerAccount>& accounts);
    // Checks the radio of the index and unchecks every other.
    void SelectRadio(int nIndex);
    // The account of the first checked radio (empty when none).
    CString GetChosenAccount() const;
    int GetRadioCount() const { return static_cast<int>(m_radios.size()); }
    CMySkinRadioButton* GetRadio(int nIndex) const { return m_radios[static_cast<std::size_t>(nIndex)].get(); }
    // Opens the password dialog for the chosen account (replaceable by tests: answers the dialog's result).
    INT_PTR (*m_pfnConfirm)(CDLgBindDemoAccount* pOwner, const CString& strAccount) = nullptr;
    // Shows a failure (replaceable by tests).
    int (*m_pfnMessage)(const CString& strText) = nullptr;

    int m_nSituation = 0;
    CString m_strRealAccount;
    std::vector<CustomerAccount> m_accounts;
    int m_nAccountCount = 1;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL HasPasswordField() const override { return FALSE; }
    void OnOkClick() override;
    BOOL OnBindReply(UINT message, WPARAM wParam, const BindResult* pResult) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    std::vector<std::unique_ptr<CMySkinRadioButton>> m_radios;
    Gdiplus::Image* m_pStateImages[4] = {};
};
