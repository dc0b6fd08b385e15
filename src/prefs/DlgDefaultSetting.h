#pragma once

// CDlgDefaultSetting: the default-mode page (template 649, a child page of the system settings) and, as
// CDlgDefaultSettingFirst (template 646), the first-run pop-up after a first login. Three option groups that act as
// radio buttons: skin {white, black}, chart layout {1, 2, 4} and colours {red for a rise, red for a fall}, preselected
// from the user's [DefaultMode]. ApplyDefaultModes stores all three (each setter writes LastTime and tells the
// habit's windows with code 181), switches the configuration's and the colour manager's theme, applies the look to a
// shown main window when the skin or the colours changed (its result is then 1, else 0) and ends the dialog.
// In the pop-up the confirm button is the only way to store; the pop-up drags by any empty spot. Enter and Esc do
// nothing. Interface thread only.

#include "platform/Dialog.h"
#include "ui/skin/PngButtonEx.h"

class CDlgDefaultSetting : public CDialog {
public:
    static constexpr UINT IDD = 649;
    enum Option { OPT_WHITE, OPT_BLACK, OPT_CHART1, OPT_CHART2, OPT_CHART4, OPT_RED_UP, OPT_RED_DOWN, OPT_COUNT };
    static constexpr UINT IDC_FIRST_OPTION = 4001;
    static constexpr UINT IDC_CONFIRM = 4100;
    static constexpr UINT WM_FIRST_OPTION = WM_USER + 301;
    static constexpr UINT WM_APPLY = WM_USER + 400;
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 240;

    explicit CDlgDefaultSetting(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void CreateOptionControls();
    LRESULT ApplyDefaultModes(WPARAM = 0, LPARAM = 0);
    void OnOptionClicked(int nOption);
    BOOL IsSelected(int nOption) const { return m_options[nOption].m_bBoxChecked; }

    CPngCheckBox m_options[OPT_COUNT];
    CPngButtonEx m_btnConfirm;
    CRect m_rcLayout[OPT_COUNT + 1];
    CFont m_font;
    int m_bFirstRun = 0;

protected:
    CDlgDefaultSetting(UINT nIDTemplate, CWnd* pParent);
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    LRESULT OnNcHitTest(CPoint point) override;

private:
    void Select(int nOption, BOOL bSelected);
    void SkinConfirm();
};

class CDlgDefaultSettingFirst : public CDlgDefaultSetting {
public:
    static constexpr UINT IDD = 646;
    explicit CDlgDefaultSettingFirst(CWnd* pParent = nullptr);
};
