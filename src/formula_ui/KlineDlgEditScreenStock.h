#pragma once

// The formula editor: the modal dialog in which the user makes an indicator definition or changes one - name,
// description, password, frequently-used mark, placement, group, up to eight parameters, up to seven reference
// lines, the formula text (coloured as it is typed, with a function tip), notes, explanation and usable periods.
// OK checks what was typed (FormulaCheck.h), writes the definition into the bar store's formula list, saves the
// store file and tells the chart windows (code 24). The caller sets m_strOrigName (empty for a new definition),
// m_nPeriodSlot, m_nCommonSubCount and, for a new definition, m_strGroup, runs it, and after IDOK reads m_pFormula
// (in the list, not owned) and m_nCommonSubCount.
//
// CKlineDlgEditIndecator is the indicator editor on template 141 with the indicator editor's texts. The kinds 0
// and 1 of the base (m_nKind) keep their test rule; no caller opens them.

#include <array>

#include "formula/FormularContent.h"
#include "formula_ui/FloatEdit.h"
#include "formula_ui/FormulaCheck.h"
#include "formula_ui/FormulaDialogButtons.h"
#include "formula_ui/RichEditFormular.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/skin/TabCtlBarEx.h"

// The view last chosen in the formula manager (0 at start); the editor marks a new definition made from the
// frequently-used view. Interface thread only.
extern int g_nFormulaTab;

class CKlineDlgEditScreenStock : public CDialog {
public:
    static constexpr int IDC_FORMULA = 922;
    static constexpr int IDC_NAME = 917;
    static constexpr int IDC_DESCRIPTION = 1106;
    static constexpr int IDC_EXPLAIN = 876;
    static constexpr int IDC_PASSWORD = 875;
    static constexpr int IDC_PASSWORD_CHECK = 877;
    static constexpr int IDC_COMMON = 1086;
    static constexpr int IDC_LINES = 990;
    static constexpr int IDC_LINES_LABEL = 1062;
    static constexpr int IDC_STATUS = 870;
    static constexpr int IDC_TERM = 1065;
    static constexpr int IDC_GROUP = 1000;
    static constexpr int IDC_MAIN_CHART = 973;
    static constexpr int IDC_OWN_PANE = 974;
    static constexpr int IDC_TAB = 933;
    static constexpr int IDC_PERIODS = 1132;
    // The 16 parameter edits by row and column (name, maximum, minimum, default).
    static constexpr std::array<std::array<int, 4>, 4> kParamIds = {{
        {915, 1024, 956, 944},
        {983, 960, 1028, 940},
        {980, 968, 951, 938},
        {971, 963, 947, 1034},
    }};
    static constexpr UINT WM_PARAM_PAGE = WM_USER + 100;
    static constexpr UINT WM_INSERT_FUNCTION = WM_USER + 113;
    static constexpr UINT WM_TEST = WM_USER + 114;
    static constexpr UINT WM_SPARE = WM_USER + 115;
    static constexpr UINT WM_NOTES = WM_USER + 116;
    static constexpr UINT WM_INSERT_COLOR = WM_USER + 117;
    static constexpr UINT WM_EXPLAIN = WM_USER + 118;

    CKlineDlgEditScreenStock(UINT nIDTemplate, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    // Checks the parameters, the lines and the formula; the verdict in m_nErrorPos, m_strError and the status
    // line, the focus and caret on the fault.
    void TestFormula();
    bool CheckParamName(const CString& strName);
    // Colours the formula box token by token; a text that does not compile keeps its colours.
    void ColorFormulaText();

    CFormularContent* m_pFormula = nullptr; // in the bar store's list once added; not owned
    CString m_strOrigName;
    int m_nKind = FORMULA_KIND_INDICATOR;
    int m_nPeriodSlot = -1;
    int m_nCommonSubCount = 0;
    BYTE m_bWasCommon = 0;
    BYTE m_bWasMain = 0;
    FormulaParamTable m_strParam;
    int m_nParamPage = 0;
    BYTE m_byPeriods[FORMULA_PERIOD_SLOTS];
    CString m_strNotes;
    CString m_strInsert;
    int m_nErrorPos = -1;
    CString m_strError;

    // Exchanged with the controls.
    int m_bPasswordCheck = 0;
    int m_bCommonCheck = 0;
    CString m_strDescription;
    CString m_strExplain;
    CString m_strName;
    CString m_strPassword;
    CString m_strLines;
    CString m_strStatus;
    CString m_strTerm;
    CString m_strGroup;

    CRichEditFormular m_editFormula;
    std::array<CFloatEdit, 12> m_numberEdits;
    CTabCtlBarEx m_tabParams;
    CPngButtonEx m_btnOk, m_btnCancel, m_btnInsertFunction, m_btnTest, m_btnSpare, m_btnNotes, m_btnInsertColor,
        m_btnExplain;

protected:
    // The colour for an insertion: the platform's colour dialog. FALSE when cancelled.
    virtual BOOL PickColor(COLORREF& clr);
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    // The texts of the image buttons, in the order OK, Cancel, insert function, test, spare, notes, insert
    // colour, explanation (language texts).
    virtual std::array<UINT, 8> ButtonTexts() const;

private:
    void CreateButtons();
    void LoadDefinition();
    void FillParams();
    // The 16 edits from (bToEdits) or into the table rows of the shown page.
    void ExchangePage(int nPage, bool bToEdits);
    void ChangePage();
    void InsertFunction();
    void InsertColor();
    void EditNotes(bool bExplain);
    void EditPeriods();
    void ShowTestResult(const FormulaTestRun& run);
    void StoreHorizLines();
    void AdjustCommonSubCount();
    CBrush m_brBackground;
};

class CKlineDlgEditIndecator : public CKlineDlgEditScreenStock {
public:
    static constexpr UINT IDD = 141;
    explicit CKlineDlgEditIndecator(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;

protected:
    std::array<UINT, 8> ButtonTexts() const override;
};
