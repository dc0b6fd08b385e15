#pragma once

// CKlineIndicatorsManage: the formula manager (template 146). The user browses the indicator definitions in the
// formula tree, makes, changes, deletes, imports and exports them and marks them as frequently used. Three modes,
// chosen by the caption the opener sets before DoModal: management (the default caption, four views as tabs),
// add (text 4151: only the all view, OK marks the selected definition) and remove (text 4154: only the
// frequently-used view, delete unmarks). Changes act on the store's definitions at once and reach the charts
// with code 24.

#include "formula/FormularContent.h"
#include "formula_ui/FormulaDialogButtons.h"
#include "formula_ui/KlineTreeCtl.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/TabCtlBarEx.h"

class CKlineIndicatorsManage : public CDialog {
public:
    static constexpr UINT IDD = 146;
    static constexpr int IDC_TAB = 1226;
    static constexpr int IDC_TREE = 1001;
    static constexpr int IDC_EXPLAIN = 994;
    static constexpr int IDC_CLOSE = 1;
    static constexpr int IDC_QUIT = 2;
    static constexpr int IDC_TOGGLE_COMMON = 4;
    static constexpr int IDC_MODIFY = 1126;
    static constexpr int IDC_NEW = 999;
    static constexpr int IDC_DELETE = 1127;
    static constexpr int IDC_IMPORT = 3;
    static constexpr int IDC_EXPORT = 879;
    static constexpr UINT WM_TAB_CHANGE = WM_USER + 100;
    static constexpr UINT WM_TOGGLE_COMMON = WM_USER + 113;
    static constexpr UINT WM_MODIFY = WM_USER + 114;
    static constexpr UINT WM_NEW = WM_USER + 115;
    static constexpr UINT WM_DELETE = WM_USER + 116;
    static constexpr UINT WM_IMPORT = WM_USER + 117;
    static constexpr UINT WM_EXPORT = WM_USER + 118;
    static constexpr UINT kTextAddMode = 4151;
    static constexpr UINT kTextRemoveMode = 4154;

    enum Mode { MODE_MANAGE, MODE_ADD, MODE_REMOVE };

    explicit CKlineIndicatorsManage(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    Mode GetMode() const;
    // The selection's state into the buttons and the explanation box.
    void OnTreeSelChanged();
    void OnTabChange();
    void ToggleCommon();
    void DeleteSelected();
    void Import();

    CString m_strCaption;
    CString m_strExplain;
    CFormularContent* m_pCurFormula = nullptr; // in the store's list; not owned
    int m_bReady = 1;
    CKlineTreeCtl m_tree;
    CTabCtlBarEx m_tab;
    CPngButtonEx m_btnClose, m_btnQuit, m_btnToggle, m_btnModify, m_btnNew, m_btnDelete, m_btnImport, m_btnExport;

protected:
    // The file to import: the open dialog. FALSE when cancelled.
    virtual BOOL ChooseImportPath(CString& strPath);
    // Runs the export dialog.
    virtual void RunExport();
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

private:
    void CreateButtons();
    void SetupMode();
    void ShowExplain(const CString& text);
    void EnableButton(CPngButtonEx& button, BOOL bEnable);
    CBrush m_brBackground;
    CBrush m_brList; // the tree's ground
};
