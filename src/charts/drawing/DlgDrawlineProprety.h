#pragma once

// CDlgDrawlineProprety: the drawn-line properties dialog (template 448). The caller fills the tool type, the
// colour, both times (seconds since 1970, 0 when not given) and both prices, runs it modally, and after IDOK
// reads the times, prices and colour back. The time of day counts to the minute, the hour or the second by the
// period code of the active chart host view (16 on the time-share chart, -1 on the tick chart, else the K-line
// period); codes 5..8 and 15 disable the time pickers. One-point tools hide the second point's row.

#include <climits>
#include <cstdint>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "ui/skin/PngButtonEx.h"

class CDlgDrawlineProprety : public CDialog {
public:
    static constexpr UINT IDD = 448;
    static constexpr UINT IDC_FIRST_DATE = 1350;
    static constexpr UINT IDC_FIRST_TIME = 1351;
    static constexpr UINT IDC_FIRST_PRICE = 1000;
    static constexpr UINT IDC_SECOND_DATE = 1352;
    static constexpr UINT IDC_SECOND_TIME = 1353;
    static constexpr UINT IDC_SECOND_PRICE = 1001;
    static constexpr UINT IDC_COLOR = 2069;
    static constexpr UINT WM_OK_CLICK = WM_USER + 111;
    static constexpr UINT WM_CANCEL_CLICK = WM_USER + 112;
    static constexpr UINT WM_COLOR_CLICK = WM_USER + 113;
    // m_nPeriodCode before the dialog opens: read it from the active chart host view.
    static constexpr int kPeriodFromView = INT_MIN;

    explicit CDlgDrawlineProprety(CWnd* pParent = nullptr);

    CDateTimeCtrl m_dtFirstDate;
    CDateTimeCtrl m_dtFirstTime;
    double m_dFirstPrice = 0;
    CDateTimeCtrl m_dtSecondDate;
    CDateTimeCtrl m_dtSecondTime;
    double m_dSecondPrice = 0;
    std::int64_t m_tFirst = 0;
    std::int64_t m_tSecond = 0;
    COLORREF m_crColor = RGB(255, 0, 255);
    int m_nToolType = 0;
    RECT m_rcLabels[6]{}; // first heading, date, price; second heading, date, price
    CFont m_labelFont;
    BOOL m_bOnePoint = FALSE;
    int m_nPeriodCode = kPeriodFromView;
    // The decimals the chart prints the object's prices with (the product's on the price pane); -1 when it has none.
    int m_nPriceDigits = -1;
    CPngButtonEx m_btnOk;
    CPngButtonEx m_btnCancel;
    CPngButtonEx m_btnColor;
    CFont m_buttonFont;

    // The period code of the active chart host view; -1 (seconds count) without one.
    static int PeriodOfActiveView();
    // The seconds of the time of day that count for a period code.
    static int TimeOfDayOffset(int nPeriodCode, int hour, int minute, int second);

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The colour choice; overridable so that tests need no colour dialog.
    virtual void ChooseColor();

private:
    void SkinButton(CPngButtonEx& button, UINT nId, const CString& text, UINT nClickMessage);
    CRect ControlRect(UINT nId) const;
    CWnd* TemplateButton(UINT nId);
    CBrush m_brBack;
};
