/*
 * Runs the dialog in which indicator definitions are managed or marked, one item of the tree at a
 * time. Button clicks arrive as posted WM_USER messages, which WindowProc hands to the method that
 * does the work; OnCommand, OnNotify and PreTranslateMessage feed template commands, tree notices
 * and keys into the same methods. These take the definition from the tree's selection, change it
 * in place, then save the store and notify the charts. The mode is read from the caption again at
 * each use, and it decides what OK and delete mean. The dialog and its tree share a running count
 * of marked definitions, which must follow each change made here to the mark of one outside the
 * main chart.
 */
#include "formula_ui/KlineIndicatorsManage.h"

#include "core/AppDir.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "formula/FormulaStore.h"
#include "formula_ui/DlgFormularFugai.h"
#include "formula_ui/ExportFormular.h"
#include "formula_ui/FormulaCommands.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "marketdata/Data.h"
#include "platform/Desktop.h"
#include "platform/wnd/Keyboard.h"
#include "textres/TextRes.h"
#include "ui/skin/DlgMessage.h"

namespace {
constexpr UINT kLibTextManage = 63513;
// Indexed by the tree's view constants, and in management mode the tab's index goes straight to
// ShowView. The order here must therefore stay the order of those constants.
constexpr UINT kTextViews[] = {4048, 4049, 4050, 4051};
constexpr UINT kTextClose = 4046;
constexpr UINT kTextQuit = 4153;
constexpr UINT kTextMarkCommon = 4055;
constexpr UINT kTextUnmarkCommon = 4748;
constexpr UINT kTextModify = 4053;
constexpr UINT kTextNew = 4052;
constexpr UINT kTextDelete = 4054;
constexpr UINT kTextImport = 4057;
constexpr UINT kTextExport = 4056;
constexpr UINT kTextAdd = 4152;
constexpr UINT kTextRemove = 4036;
constexpr UINT kTextMinimumCommon = 4719;
constexpr UINT kTextNothingSelected = 4720;
constexpr UINT kTextAlreadyCommon = 4721;
constexpr UINT kTextNotDefinition = 4722;
// Lower limit for marked definitions outside the main chart: with 5 of them one may be unmarked,
// with 4 the request is refused. KlineTreeCtl.cpp holds its own constant for deletion, so change
// both together.
constexpr int kMinimumCommonSub = 4;
// Measured from top edge to top edge, not between the buttons: with the first button at y = 100
// the quit button lands at y = 150.
constexpr int kMovedButtonGap = 50;
constexpr int kShortenExtra = 12;
constexpr int kTabHeight = 24;
constexpr int kTabStyle = 1;
constexpr int kEntryTabBackground = 90;
constexpr int kEntryTabSelFill = 91;
constexpr int kEntryTabSelText = 152;
constexpr int kEntryTabText = 151;
constexpr int kEntryTabLine = 166;
constexpr int kEntryTabSelLine = 148;
constexpr char16_t kImportName[] = u"*.xj";
constexpr char16_t kImportFilter[] = u"*.xj||";

CKLineData& Bars() {
    return CData::GetInstance()->m_kline;
}
} // namespace

CKlineIndicatorsManage::CKlineIndicatorsManage(CWnd* pParent)
    : CDialog(IDD, pParent), m_strCaption(CTextRes::GetInstance()->LoadStringW(kLibTextManage, 1)) {}

// No mode is stored. A caption that equals neither mode text means management, and changing
// m_strCaption while the dialog is open would change what OK, delete and double-click do.
CKlineIndicatorsManage::Mode CKlineIndicatorsManage::GetMode() const {
    if (m_strCaption == LoadResText(kTextAddMode))
        return MODE_ADD;
    if (m_strCaption == LoadResText(kTextRemoveMode))
        return MODE_REMOVE;
    return MODE_MANAGE;
}

// Each row ties a button to its template id, its text and the message it sends. A new row also
// needs its message handled in WindowProc and, if the template command is to work too, a case in
// OnCommand.
void CKlineIndicatorsManage::CreateButtons() {
    struct ButtonDef {
        CPngButtonEx* button;
        int id;
        UINT text;
        UINT message;
    };
    const ButtonDef buttons[] = {
        {&m_btnClose, IDC_CLOSE, kTextClose, WM_FORMULA_DLG_OK},
        {&m_btnQuit, IDC_QUIT, kTextQuit, WM_FORMULA_DLG_CANCEL},
        {&m_btnToggle, IDC_TOGGLE_COMMON, kTextMarkCommon, WM_TOGGLE_COMMON},
        {&m_btnModify, IDC_MODIFY, kTextModify, WM_MODIFY},
        {&m_btnNew, IDC_NEW, kTextNew, WM_NEW},
        {&m_btnDelete, IDC_DELETE, kTextDelete, WM_DELETE},
        {&m_btnImport, IDC_IMPORT, kTextImport, WM_IMPORT},
        {&m_btnExport, IDC_EXPORT, kTextExport, WM_EXPORT},
    };
    for (const ButtonDef& s : buttons)
        ReplaceTemplateButton(*this, *s.button, s.id, LoadResText(s.text), s.message);
}

// Management keeps the template's layout. The other two modes need one action and a quit button,
// so the action button is moved into the place of the "new" button and the rest of the layout
// shrinks around it. It must run after CreateButtons, because it measures and moves the button
// windows.
void CKlineIndicatorsManage::SetupMode() {
    const Mode mode = GetMode();
    if (mode == MODE_MANAGE) {
        for (CPngButtonEx* b : {&m_btnDelete, &m_btnModify, &m_btnNew, &m_btnExport})
            EnableButton(*b, TRUE);
        return;
    }
    CRect rcPlace;
    // GetWindowRect gives screen coordinates while MoveWindow on a child expects the dialog's
    // client coordinates, hence the conversion.
    m_btnNew.GetWindowRect(&rcPlace);
    ScreenToClient(&rcPlace);
    // The moved button keeps its message and only gets a new text: in remove mode it still sends
    // WM_DELETE, and DeleteSelected looks at the mode to unmark instead of deleting.
    CPngButtonEx& moved = mode == MODE_ADD ? m_btnClose : m_btnDelete;
    // The last entry depends on the mode. In remove mode the delete button must stay, so the
    // toggle button is simply listed a second time; hiding it twice has no further effect.
    for (CPngButtonEx* b : {&m_btnToggle, &m_btnModify, &m_btnNew, &m_btnImport, &m_btnExport,
                            mode == MODE_ADD ? &m_btnDelete : &m_btnToggle})
        b->ShowWindow(SW_HIDE);
    moved.SetWindowText(LoadResText(mode == MODE_ADD ? kTextAdd : kTextRemove));
    moved.MoveWindow(&rcPlace);
    moved.ShowWindow(SW_SHOW);
    CRect rcQuit = rcPlace;
    rcQuit.OffsetRect(0, kMovedButtonGap);
    m_btnQuit.MoveWindow(&rcQuit);
    m_btnQuit.ShowWindow(SW_SHOW);
    // The explanation box is left out: the dialog loses its height and a margin.
    CRect rcExplain(0, 0, 0, 0), rcWindow;
    // Without that control the rectangle stays empty and only the margin is taken off. A box 80
    // high shortens the dialog by 80 + 12 = 92.
    if (CWnd* explain = GetDlgItem(IDC_EXPLAIN))
        explain->GetWindowRect(&rcExplain);
    GetWindowRect(&rcWindow);
    SetWindowPos(nullptr, 0, 0, rcWindow.Width(), rcWindow.Height() - rcExplain.Height() - kShortenExtra,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// The order matters: the tree has to be attached before it is filled, and the buttons have to
// exist before SetupMode arranges them and before OnTreeSelChanged sets their state.
BOOL CKlineIndicatorsManage::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    const Mode mode = GetMode();

    CRect rcTab(0, 0, 0, 0);
    // The template's control only marks the place. Its rectangle is taken over by the tab bar
    // created below under the same id, and the control itself is hidden.
    if (CWnd* place = GetDlgItem(IDC_TAB)) {
        place->GetWindowRect(&rcTab);
        ScreenToClient(&rcTab);
        place->ShowWindow(SW_HIDE);
    }
    const CColorManager* colours = CColorManager::GetInstance();
    m_tab.m_nNotifyMessage = WM_TAB_CHANGE;
    m_tab.m_nFixedTabHeight = kTabHeight;
    m_tab.m_nStyle = kTabStyle;
    m_tab.m_clrBackground = colours->GetColor(kEntryTabBackground);
    m_tab.m_clrSelFill = colours->GetColor(kEntryTabSelFill);
    m_tab.m_clrSelText = colours->GetColor(kEntryTabSelText);
    m_tab.m_clrText = colours->GetColor(kEntryTabText);
    m_tab.m_clrSecondText = colours->GetColor(kEntryTabText);
    m_tab.m_clrLine = colours->GetColor(kEntryTabLine);
    m_tab.m_clrUnderline = colours->GetColor(kEntryTabSelLine);
    m_tab.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, rcTab, this, IDC_TAB);
    if (mode == MODE_MANAGE) {
        for (UINT text : kTextViews)
            m_tab.AddTab(LoadResText(text), FALSE);
    } else {
        // A single tab naming the view. Its index is 0 whichever view that is, which is why
        // OnTabChange uses the index as a view only in management mode.
        m_tab.AddTab(LoadResText(mode == MODE_ADD ? kTextViews[CKlineTreeCtl::VIEW_ALL]
                                                  : kTextViews[CKlineTreeCtl::VIEW_COMMON]),
                     FALSE);
    }
    m_tab.RecalcLayout();
    m_tab.SetCurSel(0); // its notice comes after the initialisation

    m_tree.SubclassDlgItem(IDC_TREE, this);
    const int view = mode == MODE_ADD      ? CKlineTreeCtl::VIEW_ALL
                     : mode == MODE_REMOVE ? CKlineTreeCtl::VIEW_COMMON
                                           : CKlineTreeCtl::VIEW_GROUPED;
    m_tree.FillTree(false, view);

    CreateButtons();
    SetupMode();
    if (HTREEITEM root = m_tree.GetRootItem())
        m_tree.SelectItem(root);
    // Called directly as well, because an empty tree has no root to select and would send no
    // selection notice.
    OnTreeSelChanged();
    return TRUE;
}

void CKlineIndicatorsManage::EnableButton(CPngButtonEx& button, BOOL bEnable) {
    if (!button.GetSafeHwnd())
        return;
    // A button disabled with the keys in it would leave the dialog without a focus, deaf to Esc and Enter: the keys
    // go to the tree.
    if (!bEnable && CWnd::GetFocus() == &button && m_tree.GetSafeHwnd())
        m_tree.SetFocus();
    button.EnableButton(bEnable);
}

void CKlineIndicatorsManage::ShowExplain(const CString& text) {
    m_strExplain = text;
    SetDlgItemText(IDC_EXPLAIN, m_strExplain);
}

// Brings buttons, toggle text and explanation in line with the selected item. While m_bReady is 0,
// as during an import, notices are dropped; whoever clears the flag must set it again and call
// this method.
void CKlineIndicatorsManage::OnTreeSelChanged() {
    if (!m_bReady)
        return;
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected) {
        EnableButton(m_btnDelete, FALSE);
        EnableButton(m_btnModify, FALSE);
        ShowExplain(CString());
        return;
    }
    // Null for a group item, in which case all three buttons below go off and the explanation is
    // emptied.
    m_pCurFormula = m_tree.GetSelectedInfo().second;
    if (m_pCurFormula) {
        EnableButton(m_btnDelete, TRUE);
        // A definition with a non-empty m_strLock2 can be deleted or marked but not edited.
        // ModifyFormula tests the same field, so double-click and Enter, which bypass this button,
        // are held to the same rule.
        EnableButton(m_btnModify, m_pCurFormula->m_strLock2.IsEmpty());
        EnableButton(m_btnToggle, TRUE);
    } else {
        EnableButton(m_btnDelete, FALSE);
        EnableButton(m_btnModify, FALSE);
        EnableButton(m_btnToggle, FALSE);
    }
    // The text names what the next click will do, not the present state: a marked definition shows
    // the unmark text.
    m_btnToggle.SetWindowText(
        LoadResText(m_pCurFormula && m_pCurFormula->m_bCommon ? kTextUnmarkCommon : kTextMarkCommon));
    ShowExplain(m_pCurFormula ? m_pCurFormula->m_strExplain : CString());
}

// Keeps the chosen tab in the global g_nFormulaTab, which Import reads later to refill the same
// view.
void CKlineIndicatorsManage::OnTabChange() {
    g_nFormulaTab = m_tab.GetCurSel();
    if (g_nFormulaTab >= 0 && GetMode() == MODE_MANAGE)
        m_tree.ShowView(g_nFormulaTab);
    // A view may hold no items at all, for instance the user view without user definitions.
    // Nothing is selected then, so the explanation and the buttons are reset here.
    if (!m_tree.GetRootItem())
        ShowExplain(CString());
    if (!m_tree.GetSelectedItem()) {
        EnableButton(m_btnDelete, FALSE);
        EnableButton(m_btnModify, FALSE);
        EnableButton(m_btnToggle, FALSE);
    }
}

// In add mode OK marks the selected definition and leaves the dialog open, so several can be added
// in turn. In the other modes it closes with IDOK.
void CKlineIndicatorsManage::OnOK() {
    if (GetMode() != MODE_ADD) {
        EndDialog(IDOK);
        return;
    }
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected) {
        ShowMessageBox(LoadResText(kTextNothingSelected), 0, m_hWnd);
        return;
    }
    CFormularContent* f = m_tree.GetSelectedInfo().second;
    if (!f) {
        ShowMessageBox(LoadResText(kTextNotDefinition), 0, m_hWnd);
        return;
    }
    if (f->m_bCommon) {
        ShowMessageBox(LoadResText(kTextAlreadyCommon), 0, m_hWnd);
        return;
    }
    f->m_bCommon = 1;
    // The mark is part of the item's text and colour, so the item has to be written again after
    // the flag changes.
    m_tree.RewriteItem(selected, f);
    SaveFormulaStore();
    CConfig::GetInstance()->NotifyIndicatorsChanged();
}

// Outside remove mode the tree does the real deletion, with its own question and checks. In remove
// mode the definition stays in the store and only loses its mark.
void CKlineIndicatorsManage::DeleteSelected() {
    if (GetMode() != MODE_REMOVE) {
        // Null means the selected item and makes the tree ask first. The result is not needed,
        // since the refresh that follows fits every outcome.
        m_tree.DeleteFormula(nullptr);
        OnTreeSelChanged();
        return;
    }
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected) {
        ShowMessageBox(LoadResText(kTextNothingSelected), 0, m_hWnd);
        return;
    }
    CFormularContent* f = m_tree.GetSelectedInfo().second;
    if (!f || !f->m_bCommon)
        return;
    // Only definitions outside the main chart fall under the minimum; those of the main chart can
    // be unmarked down to none.
    if (!f->m_bMainChart && m_tree.m_nCommonSubCount <= kMinimumCommonSub) {
        ShowMessageBox(LoadResText(kTextMinimumCommon), 0, m_hWnd);
        return;
    }
    if (!f->m_bMainChart)
        --m_tree.m_nCommonSubCount;
    f->m_bCommon = 0;
    // Takes away the tree item only. This view lists marked definitions, so the item no longer
    // belongs in it.
    m_tree.DeleteItem(selected);
    SaveFormulaStore();
    CConfig::GetInstance()->NotifyIndicatorsChanged();
    OnTreeSelChanged();
}

// Flips the mark of the selected definition. The minimum is tested only when unmarking; there is
// no upper limit when marking.
void CKlineIndicatorsManage::ToggleCommon() {
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected)
        return;
    CFormularContent* f = m_tree.GetSelectedInfo().second;
    if (!f) {
        ShowMessageBox(LoadResText(kTextNothingSelected), 0, m_hWnd);
        return;
    }
    if (f->m_bCommon) {
        if (!f->m_bMainChart && m_tree.m_nCommonSubCount <= kMinimumCommonSub) {
            ShowMessageBox(LoadResText(kTextMinimumCommon), 0, m_hWnd);
            return;
        }
        f->m_bCommon = 0;
        if (!f->m_bMainChart)
            --m_tree.m_nCommonSubCount;
        // Must come before DeleteItem: removing the selected item moves the selection, and the
        // notice for that sets the text for the next definition. Set afterwards, this text would
        // overwrite it.
        m_btnToggle.SetWindowText(LoadResText(kTextMarkCommon));
        // In the frequently-used view an unmarked definition has to disappear; in the others it
        // stays and loses only the suffix and colour of the mark.
        if (m_tree.GetView() == CKlineTreeCtl::VIEW_COMMON)
            m_tree.DeleteItem(selected);
        else
            m_tree.RewriteItem(selected, f);
    } else {
        f->m_bCommon = 1;
        if (!f->m_bMainChart)
            ++m_tree.m_nCommonSubCount;
        m_btnToggle.SetWindowText(LoadResText(kTextUnmarkCommon));
        m_tree.RewriteItem(selected, f);
    }
    SaveFormulaStore();
    CConfig::GetInstance()->NotifyIndicatorsChanged();
}

// strPath is written only after OK, so a caller must not use it when FALSE comes back.
// OFN_NOCHANGEDIR keeps the process's current directory as it was.
BOOL CKlineIndicatorsManage::ChooseImportPath(CString& strPath) {
    CFileDialog dlg(TRUE, nullptr, kImportName, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_CREATEPROMPT, kImportFilter,
                    this);
    dlg.SetInitialDir(GetAppDir());
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strPath = dlg.GetPathName();
    return TRUE;
}

void CKlineIndicatorsManage::Import() {
    // Refilling the tree clears it and selects anew, and each step can send a selection notice.
    // They are held back until the tree is complete; there is no early return, so the flag is
    // restored on each path.
    m_bReady = 0;
    CString path;
    if (ChooseImportPath(path)) {
        CDlgFormularFugai asker(this);
        if (ImportFormulasAsk(path, FALSE, TRUE, Bars().m_listFormula, &asker)) {
            // The groups must be rebuilt before the tree is refilled, because the grouped view
            // makes its group items from that list and puts definitions of unlisted groups under
            // the last one.
            RebuildFormulaGroupList(Bars().m_listFormula);
            if (g_nFormulaTab >= 0)
                m_tree.ShowView(g_nFormulaTab);
            SaveFormulaStore();
            CConfig::GetInstance()->NotifyIndicatorsChanged();
        }
    }
    m_bReady = 1;
    OnTreeSelChanged();
}

void CKlineIndicatorsManage::RunExport() {
    CExportFormular dlg(this);
    dlg.DoModal();
}

LRESULT CKlineIndicatorsManage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The shared handler sees each message first; what it reports as handled never reaches the
    // switch.
    if (HandleFormulaDialogButton(*this, message))
        return 0;
    switch (message) {
    case WM_TAB_CHANGE:
        OnTabChange();
        return 0;
    case WM_TOGGLE_COMMON:
        ToggleCommon();
        return 0;
    case WM_MODIFY:
        if (m_tree.GetSelectedInfo().second)
            m_tree.ModifyFormula();
        // The editor may hand back a different object, which ModifyFormula stores in the item, so
        // the current pointer has to be read again.
        OnTreeSelChanged();
        return 0;
    case WM_NEW:
        m_tree.NewFormula();
        OnTreeSelChanged();
        return 0;
    case WM_DELETE:
        DeleteSelected();
        return 0;
    case WM_IMPORT:
        Import();
        return 0;
    case WM_EXPORT:
        RunExport();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

BOOL CKlineIndicatorsManage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The template's commands do what the image buttons post.
    if (HIWORD(wParam) == BN_CLICKED) {
        UINT message = 0;
        switch (LOWORD(wParam)) {
        case IDC_TOGGLE_COMMON:
            message = WM_TOGGLE_COMMON;
            break;
        case IDC_MODIFY:
            message = WM_MODIFY;
            break;
        case IDC_NEW:
            message = WM_NEW;
            break;
        case IDC_DELETE:
            message = WM_DELETE;
            break;
        case IDC_IMPORT:
            message = WM_IMPORT;
            break;
        case IDC_EXPORT:
            message = WM_EXPORT;
            break;
        default:
            break;
        }
        // Posted rather than called, so the command handler has returned before a modal dialog or
        // message box opens.
        if (message) {
            PostMessage(message);
            return TRUE;
        }
    }
    // Close and quit have ids 1 and 2, which are IDOK and IDCANCEL; the base class takes them to
    // OnOK and OnCancel.
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CKlineIndicatorsManage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->hwndFrom == m_tree.m_hWnd) {
        if (hdr->code == TVN_SELCHANGED) {
            OnTreeSelChanged();
            return TRUE;
        }
        if (hdr->code == NM_DBLCLK) {
            if (GetMode() == MODE_MANAGE && m_tree.GetSelectedInfo().second)
                m_tree.ModifyFormula();
            // A non-zero result stops the tree's own reaction to a double-click, which would
            // expand or collapse an item.
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CKlineIndicatorsManage::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1)
        return TRUE; // no help here
    // Tested ahead of the base class, whose dialog key handling would turn Enter into the default
    // button's command. IsChild covers windows inside the tree as well.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_tree.m_hWnd &&
        (pMsg->hwnd == m_tree.m_hWnd || ::IsChild(m_tree.m_hWnd, pMsg->hwnd))) {
        // Enter on the tree never closes the dialog.
        if (GetMode() == MODE_MANAGE && m_tree.GetSelectedInfo().second)
            m_tree.ModifyFormula();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CKlineIndicatorsManage::OnPaint() {
    CPaintDC dc(this);
    PaintFormulaDialogBackground(*this, dc);
}

// Reports the background as erased without drawing, since OnPaint paints it; erasing here too
// would cause flicker.
BOOL CKlineIndicatorsManage::OnEraseBkgnd(CDC*) {
    return TRUE;
}

// Windows uses the returned brush after this method has ended, so the brushes are members and not
// locals.
HBRUSH CKlineIndicatorsManage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_LISTBOX && pWnd == &m_tree)
        return SetFormulaListColors(pDC, m_brList);
    if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_DLG)
        return SetFormulaStaticColors(pDC, m_brBackground);
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
