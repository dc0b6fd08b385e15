#pragma once

// CKlineDlgChangeIndexParam: the values of the parameters of the indicator selected in the active chart
// (template 158), each in a numeric edit with an up-down control between the parameter's limits. On the K-line
// chart the values belong to the chart's period (or to every period with the all-periods box ticked), in the
// column of the per-period table the chart computes that period with; on the time-share and tick charts they are
// the definition's defaults. The chart is the one that opened the dialog, else the active chart host view. The caller sets m_strIndicator and runs it;
// IDOK after the values were stored, 0 when the indicator has no parameters.
//
// A definition whose per-period table lacks rows (a store file written with another parameter count) shows
// the default for a missing row, and the missing rows are added before a value is stored.

#include <array>

#include "formula/FormularContent.h"
#include "formula_ui/FloatEdit.h"
#include "formula_ui/FormulaDialogButtons.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/skin/SkinButton.h"

// The period slot of a bar period code and the caption suffix that names it; -1 for a period without a slot.
int GetActivePeriodSlot(int nPeriodCode, CString* pSuffix = nullptr);

class CKlineDlgChangeIndexParam : public CDialog {
public:
    static constexpr UINT IDD = 158;
    static constexpr int kRows = FORMULA_MAX_PARAMS;
    static constexpr std::array<int, kRows> kLabelIds = {1133, 1134, 979, 970, 860, 1135, 946, 943};
    static constexpr std::array<int, kRows> kEditIds = {995, 989, 987, 982, 1015, 976, 972, 953};
    static constexpr std::array<int, kRows> kSpinIds = {1079, 1080, 965, 967, 898, 897, 955, 950};
    static constexpr int IDC_RESTORE = 959;
    static constexpr int IDC_RESTORE_IMAGE = 738;
    static constexpr int IDC_ALL_PERIODS = 2233;
    static constexpr int IDC_TEMPLATE_CHECK = 1086;
    static constexpr UINT WM_RESTORE_DEFAULTS = WM_USER + 113;
    static constexpr UINT WM_ALL_PERIODS = WM_USER + 114;
    // Chart kinds of the active chart host view.
    static constexpr int kKLineChart = 0;

    explicit CKlineDlgChangeIndexParam(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    CString m_strIndicator;
    CFormularContent* m_pFormula = nullptr; // in the bar store's list; not owned
    int m_nChartKind = 0;
    int m_nPeriodCode = 0; // the K-line chart's bar period
    int m_bAllPeriods = 0;
    float m_fValue[kRows] = {};

    std::array<CFloatEdit, kRows> m_edits;
    std::array<CSpinButtonCtrl, kRows> m_spins;
    CPngButtonEx m_btnOk;
    CPngButtonEx m_btnCancel;
    CPngButtonEx m_btnRestore;
    CMySkinCheckBox m_chkAllPeriods;

protected:
    // The chart kind and the bar period of the opening or the active chart host view, when there is one.
    virtual void ReadActiveChart();
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void Fill();
    void SizeToParameters();
    void RestoreDefaults();
    int ParamCount() const;
    int ValueColumn() const;
    // The row of parameter i, after adding the rows the table lacks (16 copies of each default).
    FLOAT11& PeriodRow(int i);
    CBrush m_brBackground;
};
