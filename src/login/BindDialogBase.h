#pragma once

// CBindDialogBase: what the account-binding dialogs share: the OK and Cancel image buttons (WM_USER+111 and
// WM_USER+112), the 12-pixel font, the prompt drawn at the top on the theme's face, and for the password dialogs
// the password edit (1005) with the red failure line under it (2062), which typing clears. Enter is the OK button,
// Escape cancels. Interface thread only.

#include <memory>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CPngButtonEx;
struct BindResult;

constexpr UINT WM_BIND_OK = WM_USER + 111;
constexpr UINT WM_BIND_CANCEL = WM_USER + 112;

class CBindDialogBase : public CDialog {
public:
    static constexpr UINT IDC_PASSWORD = 1005;
    static constexpr UINT IDC_MESSAGE = 2062;
    static constexpr UINT IDC_CANCEL_BUTTON = 2011;

    CBindDialogBase(UINT nIDTemplate, CWnd* pParent);
    ~CBindDialogBase() override;

    // The failure line (the password dialogs) or the last failure (the account list).
    const CString& GetMessageText() const { return m_strMessage; }
    void SetMessageText(const CString& strText);
    // The password as typed, blanks at both ends removed.
    CString GetTrimmedPassword() const;
    // A posted copy of the record to the parent window (the receiver's payload).
    void ForwardToParent(UINT message, const BindResult& result);

    CString m_strPrompt;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override { OnOkClick(); }
    void OnCancel() override;

protected:
    virtual void OnOkClick() = 0;
    // A bind reply (WM_USER+4301 real, +4302 demo); TRUE when consumed.
    virtual BOOL OnBindReply(UINT message, WPARAM wParam, const BindResult* pResult) = 0;
    // The password dialogs have the edit and the failure line.
    virtual BOOL HasPasswordField() const { return TRUE; }
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    // The failure of a bind reply: the account centre's text, or 64657 without a record; the password selected.
    void ShowBindFailure(const BindResult* pResult);

    std::unique_ptr<CPngButtonEx> m_pBtnOk;
    std::unique_ptr<CPngButtonEx> m_pBtnCancel;
    CFont m_font;
    CBrush m_brFace;
    CString m_strMessage;
    CRect m_rcPrompt;
    CEdit m_editPassword;
    CStatic m_stcMessage;
    int m_nWidth = 320;
    int m_nHeight = 240;
};
