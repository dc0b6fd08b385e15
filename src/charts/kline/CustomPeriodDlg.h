#pragma once

// CRenYiZhouqi: the custom period dialog (template 220). The user gives a number and a unit (minutes, hours or
// days); OK stores the number as the configuration's custom value of that unit and leaves the matching K-line
// period code (16 minutes, 17 hours, 15 days) in m_nResultPeriod for the caller. Every opening starts at
// 10 minutes, whatever the configuration holds. Cancel writes nothing.

#include <memory>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"

class CPngButtonEx;

class CRenYiZhouqi : public CDialog {
public:
    static constexpr UINT IDD = 220;
    static constexpr int IDC_NUMBER = 1000;
    static constexpr int IDC_SPIN = 1079;
    static constexpr int IDC_UNIT = 993;
    static constexpr int IDC_LABEL = 2045;

    // One unit of the combo box, by index.
    struct Unit {
        UINT nText;     // the unit's text number
        int nMin;       // the accepted range of the number
        int nMax;
        int nPreset;    // the number shown when the unit is chosen
        int nPeriod;    // the K-line period code OK reports
    };
    static const Unit kUnits[3];
    // The unit of a combo index: any index past hours counts as days.
    static const Unit& UnitOf(int nIndex);

    explicit CRenYiZhouqi(CWnd* pParent = nullptr);
    ~CRenYiZhouqi() override;

    int m_nNumber = 10;
    int m_nResultPeriod = -1; // set by OK only
    CComboBox m_cmbUnit;
    CSpinButtonCtrl m_spin;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnOK() override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void OnUnitChanged();

    std::unique_ptr<CPngButtonEx> m_pOkButton;
    CFont m_font;
    CBrush m_brBack;
};
