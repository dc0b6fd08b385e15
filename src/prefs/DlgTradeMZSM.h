#pragma once

// CDlgTradeMZSM: the trade disclaimer shown before a fast trading mode is switched on (template 232, made 650 x 550
// pixels, no caption). The page of the interface language and theme, a check box "do not show again", agree (IDOK)
// and disagree (IDCANCEL, also Esc). Agreeing with the box ticked sets CUserUsageHabit::m_bSkipTradeDisclaimer for
// the rest of the run (never stored); the callers that test it skip the dialog. The dialog drags by any point
// outside its controls; a language switch reloads the page. Modal, on its caller's stack; interface thread only.

#include "login/Explorer.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinButton.h"

class CDlgTradeMZSM : public CDialog {
public:
    static constexpr UINT IDD = 232;
    enum : UINT {
        IDC_PAGE = 2010,
        IDC_SECOND_PAGE = 2011,
        IDC_TEMPLATE_CHECK = 4078,
        IDC_AGREE = 110001,
        IDC_DISAGREE = 110001,
        IDC_CHECK = 1003,
    };
    static constexpr UINT WM_AGREE = WM_USER + 501;
    static constexpr UINT WM_DISAGREE = WM_USER + 502;
    static constexpr UINT WM_CHECK_TOGGLED = WM_USER + 503;
    static constexpr int kWidth = 650;
    static constexpr int kHeight = 550;

    CDlgTradeMZSM();

    // The page for a language (1 traditional, 2 English, else simplified) and theme, relative to the program folder.
    static CString DisclaimerPage(int nLanguage, bool bWhite);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    void OnAgree();
    void NavigateDisclaimer();
    void SkinControls();

    CBitmap m_bmpBackground;
    CExplorer m_page;
    CExplorer m_secondPage;
    CPngButtonEx m_btnAgree;
    CPngButtonEx m_btnDisagree;
    CFont m_fontBold;
    CMySkinCheckBox m_check;
    int m_bShowTemplateCheck = 0;
    CString m_strPage; // the page shown now

protected:
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    LRESULT OnNcHitTest(CPoint point) override;
};
