#pragma once

// CExportFormular: the formula export dialog (template 214). The user ticks definitions in a check-box tree
// (ticking a group ticks all of it), may give every exported definition without a password a new one, and
// exports them into one file. The copies written carry the password; the user's definitions stay as they are.

#include "formula_ui/FormulaDialogButtons.h"
#include "formula_ui/KlineTreeCtl.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/skin/PngButtonEx.h"

class CExportFormular;

// The export dialog's tree asks its dialog for the file.
class CExportFormularTree : public CKlineTreeCtl {
public:
    explicit CExportFormularTree(CExportFormular& owner) : m_owner(owner) {}

    BOOL ChooseExportPath(CString& strPath) override;

private:
    CExportFormular& m_owner;
};

class CExportFormular : public CDialog {
    friend class CExportFormularTree;

public:
    static constexpr UINT IDD = 214;
    static constexpr int IDC_SET_PASSWORD = 1086;
    static constexpr int IDC_SET_PASSWORD_LABEL = 1054;
    static constexpr int IDC_NEW_PASSWORD = 1000;
    static constexpr int IDC_TREE = 1001;
    static constexpr int IDC_FULL_ENCRYPT = 1087;
    static constexpr int IDC_FULL_ENCRYPT_LABEL = 1055;
    static constexpr int IDC_DESCRIPTION = 1002;
    static constexpr int IDC_EXPLAIN = 1230;
    static constexpr int IDC_FORMULA = 1004;

    explicit CExportFormular(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    // A click on the tree: a group's check box passes its state to everything under it.
    void OnTreeClick();
    void OnTreeSelChanged();

    int m_bSetPassword = 0;
    CString m_strNewPassword;
    int m_bFullEncrypt = 0; // read, never used: its box stays hidden
    CString m_strDescription;
    CString m_strExplain;
    CString m_strFormulaText;
    CExportFormularTree m_tree{*this};
    CPngButtonEx m_btnExport, m_btnClose;

protected:
    // The export file: the save dialog. FALSE when cancelled.
    virtual BOOL ChooseExportPath(CString& strPath);
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

private:
    void SetCheckBelow(HTREEITEM hItem, BOOL bCheck);
    CBrush m_brBackground;
    CBrush m_brList; // the tree's ground
};
