#pragma once

// CDlgSysSetting: the system settings (template 114), modal. Two tabs: the default-mode page (skin, chart layout,
// rise and fall colours) and the general switches, start with the session and hide to the notification area on
// close. OK (and Enter) applies the default modes, writes or removes the autostart entry under the registration name
// and stores both switches in [system] of config/qdsvr.ini; Cancel, Esc and closing store nothing. Opening it takes the
// autostart state from the autostart entries and rewrites the stored switch when it differs. Interface thread
// only.

#include "platform/Dialog.h"
#include "prefs/DlgDefaultSetting.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/TabCtlBarEx.h"

class CDlgSysSetting : public CDialog {
public:
    static constexpr UINT IDD = 114;
    enum : UINT { IDC_AUTORUN = 8030, IDC_TRAY = 8031, IDC_TABS = 1033 };
    static constexpr UINT WM_SAVE = WM_USER + 531;
    static constexpr UINT WM_CANCEL_BUTTON = WM_USER + 532;
    static constexpr UINT WM_TAB = WM_USER + 540;
    static constexpr UINT WM_AUTORUN_CLICKED = WM_USER + 550;
    static constexpr UINT WM_TRAY_CLICKED = WM_USER + 551;
    static constexpr int kWidth = 410;
    static constexpr int kHeight = 350;

    explicit CDlgSysSetting(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void LoadSystemFlags();
    LRESULT OnSave();
    void OnTabChanged(int nTab);
    void SkinPngButton(CPngButtonEx& button);

    CPngButtonEx m_btnOk;
    CPngButtonEx m_btnCancel;
    CFont m_fontButton;
    CFont m_fontCheck;
    CString m_strTitle;
    CDlgDefaultSetting m_page;
    CMySkinCheckBox m_chkAutoRun;
    CMySkinCheckBox m_chkTray;
    CTabCtlBarEx m_tabBar;

protected:
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
};
