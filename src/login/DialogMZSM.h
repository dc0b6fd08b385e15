#pragma once

// CDialogMZSM: the disclaimer shown again on demand from the main window (template 337): the page by theme and
// language and one button that closes it. Modal, on the caller's stack. Interface thread only.

#include <memory>

#include "login/Explorer.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"

class CPngButtonEx;

// The page for a theme and a language (English takes the simplified pages), relative to the program folder.
CString DisclaimerMessagePage(bool bLight, int nLanguage);

class CDialogMZSM : public CDialog {
public:
    static constexpr UINT IDD = 337;
    static constexpr UINT IDC_PAGE = 2031;
    static constexpr UINT WM_CLOSE_BUTTON = WM_USER + 501;

    explicit CDialogMZSM(CWnd* pParent = nullptr);
    ~CDialogMZSM() override;

    CExplorer& GetPage() { return m_page; }

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnSize(UINT nType, int cx, int cy) override;

private:
    CExplorer m_page;
    std::unique_ptr<CPngButtonEx> m_pButton;
    CFont m_fontBold;
};
