/*
 * Fills a tree from the function help table and lets the user pick one function from it.
 * OnInitDialog loads the help texts before building the tree, because FillTree reads its labels
 * from that table. Each function item carries its table row as item data, which OnNotify uses to
 * fetch the help text when the selection changes. The same handler keeps m_strSelected current and
 * switches OK on or off. Enter and a double click on the tree go through OkIfEnabled to OnOK, so
 * they obey the same enabled state.
 */
#include "formula_ui/DialogEDITZBGSHS.h"

#include "formula_ui/DocIcons.h"
#include "core/LangPublic.h"
#include "formula_ui/FunctionHelp.h"
#include "textres/TextRes.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/SongFont.h"

namespace {
constexpr UINT kCaptionText = 4076;
constexpr UINT kAllFunctionsText = 4933;
constexpr UINT kChooseOneText = 4727;
constexpr UINT kOkLibraryText = 23711;
constexpr UINT kCancelLibraryText = 23714;
constexpr int kImageGroup = 1;
constexpr int kImageFunction = 3;
} // namespace

CDialogEDITZBGSHS::CDialogEDITZBGSHS(CWnd* pParent) : CDialog(IDD, pParent) {
    CreateSongFont(m_font, 13, FW_NORMAL, GB2312_CHARSET, DEFAULT_QUALITY, FF_DONTCARE);
}

// The help text is the one exchanged field, so UpdateData(FALSE) in OnNotify refreshes that box
// and nothing else.
void CDialogEDITZBGSHS::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_HELP_TEXT, m_strHelp);
}

BOOL CDialogEDITZBGSHS::OnInitDialog() {
    CDialog::OnInitDialog();
    LoadFunctionHelpTexts();
    if (CTreeCtrl* tree = GetTree())
        FillTree(*tree);
    CTextRes* library = CTextRes::GetInstance();
    ReplaceTemplateButton(*this, m_btnOk, IDOK, library->LoadStringW(kOkLibraryText, 1), WM_FORMULA_DLG_OK);
    ReplaceTemplateButton(*this, m_btnCancel, IDCANCEL, library->LoadStringW(kCancelLibraryText, 1),
                          WM_FORMULA_DLG_CANCEL);
    // Must follow the replacement of the buttons, since EnableOk works on m_btnOk's window. OK
    // starts disabled because nothing has been chosen yet.
    EnableOk(FALSE);
    if (CWnd* help = GetDlgItem(IDC_HELP_TEXT))
        help->SetFont(&m_font);
    SetWindowText(LoadResText(kCaptionText));
    return TRUE;
}

// Walks the table twice: the first pass collects functions under one common branch, the second
// rebuilds the table's own grouping. A function that follows a heading therefore appears twice,
// both items carrying the same row number.
void CDialogEDITZBGSHS::FillTree(CTreeCtrl& tree) {
    tree.SetImageList(&g_imgDocIcons, TVSIL_NORMAL);
    HTREEITEM all = tree.InsertItem(LoadResText(kAllFunctionsText), kImageGroup, kImageGroup);
    for (int i = 0; i < FUNCTION_HELP_LISTED_ROWS; ++i) {
        if (FunctionHelpTable[i].category != FUNCTION_HELP_FUNCTION)
            continue;
        HTREEITEM item = tree.InsertItem(FunctionHelpTable[i].text, kImageFunction, kImageFunction, all);
        tree.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
    // Sorting comes after the inserts and touches this branch alone. Item data travels with its
    // item, so the row numbers stay right although the order no longer matches the table.
    tree.SortChildren(all);
    // Stays null until the first heading, so rows before it get no item in this pass. With
    // headings at rows 0 and 3, rows 1 and 2 go under the first and row 4 under the second.
    HTREEITEM heading = nullptr;
    for (int i = 0; i < FUNCTION_HELP_LISTED_ROWS; ++i) {
        if (FunctionHelpTable[i].category == FUNCTION_HELP_HEADING) {
            heading = tree.InsertItem(FunctionHelpTable[i].text, kImageGroup, kImageGroup);
            // With 0 as its data, a selected heading shows the help text of row 0.
            tree.SetItemData(heading, 0);
        } else if (heading) {
            HTREEITEM item = tree.InsertItem(FunctionHelpTable[i].text, kImageFunction, kImageFunction, heading);
            tree.SetItemData(item, static_cast<DWORD_PTR>(i));
        }
    }
}

BOOL CDialogEDITZBGSHS::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == static_cast<UINT_PTR>(IDC_TREE)) {
        CTreeCtrl* tree = GetTree();
        if (hdr->code == TVN_SELCHANGED && tree) {
            m_nSelItem = tree->GetSelectedItem();
            // FillTree builds two levels, branches at the root and functions below them, so having
            // a parent is what marks an item as a function.
            const BOOL isFunction = m_nSelItem && tree->GetParentItem(m_nSelItem) != nullptr;
            if (isFunction) {
                EnableOk(TRUE);
                m_btnOk.Invalidate();
            } else if (m_btnOk.IsWindowEnabled()) {
                EnableOk(FALSE);
            }
            // Branch texts are stored here as well; it is the disabled OK button, not this string,
            // that keeps a branch from being chosen.
            m_strSelected = m_nSelItem ? tree->GetItemText(m_nSelItem) : CString();
            const DWORD_PTR row = m_nSelItem ? tree->GetItemData(m_nSelItem) : 0;
            // The row indexes the table directly, so it is checked against the listed rows first.
            // With no selection it is 0.
            if (row < static_cast<DWORD_PTR>(FUNCTION_HELP_LISTED_ROWS)) {
                m_strHelp = FunctionHelpTable[row].help;
                UpdateData(FALSE);
            }
            return TRUE;
        }
        // Acts on the current selection, wherever in the tree the click fell. The nonzero result
        // tells the control to skip its own handling of the double click.
        if (hdr->code == NM_DBLCLK || hdr->code == NM_RETURN) {
            OkIfEnabled();
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CDialogEDITZBGSHS::PreTranslateMessage(MSG* pMsg) {
    CTreeCtrl* tree = GetTree();
    // Caught before dispatch and only while the tree itself has the focus; elsewhere Enter keeps
    // its normal dialog meaning.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && tree && CWnd::GetFocus() == tree) {
        OkIfEnabled();
        return TRUE; // Enter never reaches the dialog's default button
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDialogEDITZBGSHS::OkIfEnabled() {
    if (m_btnOk.GetSafeHwnd() && m_btnOk.IsWindowEnabled())
        OnOK();
}

void CDialogEDITZBGSHS::EnableOk(BOOL bEnable) {
    m_btnOk.EnableWindow(bEnable);
    // The hidden template button goes with it: Enter presses it, and does nothing while no function is chosen.
    if (CWnd* templateOk = GetDlgItem(IDOK); templateOk && templateOk != &m_btnOk)
        templateOk->EnableWindow(bEnable);
}

void CDialogEDITZBGSHS::OnOK() {
    // Guards the paths that reach OnOK without passing OkIfEnabled: no selection leaves the string
    // empty, and the dialog then stays open.
    if (m_strSelected.IsEmpty()) {
        ShowMessageBox(LoadResText(kChooseOneText), 0, m_hWnd);
        return;
    }
    EndDialog(IDOK);
}

LRESULT CDialogEDITZBGSHS::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The image buttons report through private messages, which must be tried before the base class
    // sees them.
    if (HandleFormulaDialogButton(*this, message))
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

HBRUSH CDialogEDITZBGSHS::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // The brush is a member because Windows goes on using the returned handle after this call
    // ends.
    if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_DLG)
        return SetFormulaStaticColors(pDC, m_brBackground);
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDialogEDITZBGSHS::OnPaint() {
    CPaintDC dc(this);
    PaintFormulaDialogBackground(*this, dc);
}

BOOL CDialogEDITZBGSHS::OnEraseBkgnd(CDC*) {
    // Claims the erase as done, as OnPaint covers the background itself; erasing first would make
    // the dialog flicker.
    return TRUE;
}
