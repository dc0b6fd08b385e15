/*
 * Runs the export dialog around a check-box tree whose items carry a definition's address as item
 * data, or zero for a group. Tree notifications arrive in OnNotify, which either passes a group's
 * tick down or shows the selected definition's texts. OK reads the controls into the members and
 * lets the tree export what is ticked; the tree's request for a path goes through the dialog and
 * back to the base tree's own implementation.
 */
#include "formula_ui/ExportFormular.h"

#include "core/LangPublic.h"
#include "formula/FormularContent.h"
#include "textres/TextRes.h"
#include "ui/skin/DlgMessage.h"

namespace {
constexpr UINT kLibTextExport = 23711;
constexpr UINT kLibTextClose = 23714;
constexpr UINT kTextCaption = 5012;
constexpr UINT kTextSetPassword = 5010;
constexpr UINT kTextFullEncrypt = 5011;
constexpr UINT kTextNothingTicked = 4940;
} // namespace

BOOL CExportFormularTree::ChooseExportPath(CString& strPath) {
    return m_owner.ChooseExportPath(strPath);
}

CExportFormular::CExportFormular(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CExportFormular::ChooseExportPath(CString& strPath) {
    // The call names CKlineTreeCtl explicitly: an ordinary virtual call would land in
    // CExportFormularTree, which calls this method again, and never end.
    return m_tree.CKlineTreeCtl::ChooseExportPath(strPath);
}

void CExportFormular::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SET_PASSWORD, m_bSetPassword);
    DDX_Text(pDX, IDC_NEW_PASSWORD, m_strNewPassword);
    DDX_Check(pDX, IDC_FULL_ENCRYPT, m_bFullEncrypt);
    DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
    DDX_Text(pDX, IDC_EXPLAIN, m_strExplain);
    DDX_Text(pDX, IDC_FORMULA, m_strFormulaText);
}

BOOL CExportFormular::OnInitDialog() {
    CDialog::OnInitDialog();
    // The tree object must be attached to its control before FillTree can put items into it.
    m_tree.SubclassDlgItem(IDC_TREE, this);
    m_tree.FillTree(true, CKlineTreeCtl::VIEW_GROUPED);
    if (HTREEITEM root = m_tree.GetRootItem())
        m_tree.EnsureVisible(root);

    CTextRes* lib = CTextRes::GetInstance();
    ReplaceTemplateButton(*this, m_btnExport, IDOK, lib->LoadStringW(kLibTextExport, 1), WM_FORMULA_DLG_OK);
    ReplaceTemplateButton(*this, m_btnClose, IDCANCEL, lib->LoadStringW(kLibTextClose, 1), WM_FORMULA_DLG_CANCEL);

    SetWindowText(LoadResText(kTextCaption));
    SetDlgItemText(IDC_SET_PASSWORD_LABEL, LoadResText(kTextSetPassword));
    SetDlgItemText(IDC_FULL_ENCRYPT_LABEL, LoadResText(kTextFullEncrypt));
    // The export takes no notice of this box: shown, it would promise an encryption that does not happen.
    for (int id : {IDC_FULL_ENCRYPT, IDC_FULL_ENCRYPT_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    return TRUE;
}

void CExportFormular::SetCheckBelow(HTREEITEM hItem, BOOL bCheck) {
    for (HTREEITEM child = m_tree.GetChildItem(hItem); child; child = m_tree.GetNextSiblingItem(child)) {
        m_tree.SetCheck(child, bCheck);
        // Going down again reaches groups inside groups, so the whole branch takes the one state.
        SetCheckBelow(child, bCheck);
    }
}

void CExportFormular::OnTreeClick() {
    // NM_CLICK comes without a position here, so the cursor's is taken and turned into tree
    // coordinates for the hit test.
    POINT pt{};
    GetCursorPos(&pt);
    m_tree.ScreenToClient(&pt);
    UINT flags = 0;
    HTREEITEM hit = m_tree.HitTest(CPoint(pt), &flags);
    // Only the check box of a group passes on. A definition has nonzero item data and nothing to
    // spread, and a click on a label merely selects.
    if (!hit || m_tree.GetItemData(hit) != 0 || !(flags & TVHT_ONITEMSTATEICON))
        return;
    // The tree reports the click once the box has taken its new state.
    SetCheckBelow(hit, m_tree.GetCheck(hit));
}

void CExportFormular::OnTreeSelChanged() {
    HTREEITEM selected = m_tree.GetSelectedItem();
    const DWORD_PTR data = selected ? m_tree.GetItemData(selected) : 0;
    // Zero stands both for no selection and for a group; neither has texts to show.
    if (data == 0) {
        m_strNewPassword.Empty();
        m_strDescription.Empty();
        m_strExplain.Empty();
        m_strFormulaText.Empty();
    } else {
        const auto* f = reinterpret_cast<const CFormularContent*>(data);
        m_strDescription = f->m_strDescription;
        m_strExplain = f->m_strExplain;
        m_strFormulaText = GetFormulaDisplayText(f);
    }
    UpdateData(FALSE);
}

void CExportFormular::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // On a false result the dialog stays open with its ticks, so the user can correct the choice
    // and press OK again.
    if (m_tree.ExportTicked(m_bSetPassword, m_strNewPassword)) {
        EndDialog(IDOK);
        return;
    }
    ShowMessageBox(LoadResText(kTextNothingTicked), 0, m_hWnd);
}

LRESULT CExportFormular::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The buttons put in by OnInitDialog report through the messages given to them there, so the
    // helper looks first and a message it handles goes no further.
    if (HandleFormulaDialogButton(*this, message))
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CExportFormular::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->hwndFrom == m_tree.m_hWnd) {
        if (hdr->code == NM_CLICK) {
            OnTreeClick();
            return TRUE;
        }
        if (hdr->code == TVN_SELCHANGED) {
            OnTreeSelChanged();
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CExportFormular::OnPaint() {
    CPaintDC dc(this);
    PaintFormulaDialogBackground(*this, dc);
}

BOOL CExportFormular::OnEraseBkgnd(CDC*) {
    // TRUE tells Windows that the ground is done; OnPaint draws it, which avoids a flash of the
    // default colour.
    return TRUE;
}

HBRUSH CExportFormular::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // The tree is tested first because its ground has a brush of its own, separate from the
    // dialog's.
    if (nCtlColor == CTLCOLOR_LISTBOX && pWnd == &m_tree)
        return SetFormulaListColors(pDC, m_brList);
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_DLG ||
        (nCtlColor == CTLCOLOR_BTN && (id == IDC_SET_PASSWORD || id == IDC_FULL_ENCRYPT)))
        return SetFormulaStaticColors(pDC, m_brBackground);
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
