#pragma once

// CDlgLoginSM: the disclaimer shown after a login and before the main window (template 232). The user agrees
// (the main window is entered) or disagrees (the main frame's close handling decides), and may tick "do not
// show again". The pages come from htmlpage/ by theme and language. Made once by the login-window holder and
// hidden or shown; interface thread only.

#include <memory>

#include "login/Explorer.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CPngButtonEx;
class CMySkinCheckBox;

constexpr UINT WM_DISCLAIMER_AGREE = WM_USER + 501;
constexpr UINT WM_DISCLAIMER_DISAGREE = WM_USER + 502;
constexpr UINT WM_DISCLAIMER_CHECK = WM_USER + 707;

// The disclaimer page for a theme (light or dark) and a language (0 simplified, 1 traditional, 2 English),
// relative to the program folder.
CString DisclaimerPage(bool bLight, int nLanguage);

class CDlgLoginSM : public CDialog {
public:
    static constexpr UINT IDD = 232;
    static constexpr UINT IDC_PAGE = 2010;
    static constexpr UINT IDC_HIDDEN_PAGE = 2011;
    static constexpr UINT IDC_TEMPLATE_CHECK = 4078;
    static constexpr UINT IDC_CHECK = 2001;
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 580;

    CDlgLoginSM();
    ~CDlgLoginSM() override;

    // The login window's hand-over: the disclaimer pages, the theme, shown centred on top.
    void ShowDisclaimer();
    // The theme's images and colours, then the page.
    void ApplyTheme();
    // Agree: the choice is written, the main window entered, the disclaimer hidden.
    void OnAgree();
    // Disagree: the main frame is asked to close, then the disclaimer closes as with OK.
    void OnDisagree();
    BOOL IsNotShowAgainTicked() const;
    void SetNotShowAgainTicked(BOOL bTicked);
    // The page the browser shows now (empty before the first).
    const CString& GetPage() const { return m_strPage; }
    CExplorer& GetPageView() { return m_page; }

    int m_nPageKind = 0;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    LRESULT OnNcHitTest(CPoint point) override;

private:
    // The background's colour under the check box (the fallback before the window or the picture exists).
    COLORREF BackgroundUnderCheck(COLORREF fallback);
    void LoadBackground();

    CBitmap m_bmpBackground;
    CExplorer m_page;
    CExplorer m_hiddenPage;
    std::unique_ptr<CPngButtonEx> m_pBtnAgree;
    std::unique_ptr<CPngButtonEx> m_pBtnDisagree;
    std::unique_ptr<CMySkinCheckBox> m_pCheck;
    CFont m_font;
    CFont m_fontBold;
    CString m_strPage;
};
