/*
 * Runs the dialog over the view's saved pages, either to save the current layout under a typed
 * name or to reorder, delete and choose the default page. A list row carries as item data a
 * pointer to its entry in the view's own list, or to m_sysRow, the system page, which is not in
 * that list. Those pointers tie the methods together, so whatever grows or erases the list must
 * keep or renew them. Deleting and setting the default act at once, while moves change only the
 * rows until OnOK numbers the entries in row order.
 */
#include "frame/PageManage.h"

#include <algorithm>

#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "frame/MainView.h"
#include "platform/DC.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr UINT kTextDefaultSuffix = 4627;
constexpr UINT kTextNewLayout = 4628;
constexpr UINT kTextSystemPage = 4629;
constexpr UINT kTextLatestPage = 4630;
constexpr UINT kTextSystemDefault = 4638;
constexpr UINT kTextSaveCaption = 4181;
constexpr UINT kTextManageCaption = 4043;
constexpr UINT kTextOk = 4649;
constexpr UINT kTextCancel = 2062;
constexpr UINT kTextClose = 4046;
constexpr UINT kTextUp = 4037;
constexpr UINT kTextDown = 4038;
constexpr UINT kTextDelete = 4036;
constexpr UINT kTextNameLabel = 4044;
constexpr UINT kTextListLabel = 4045;
constexpr UINT kTextSetDefault = 4659;
constexpr UINT kTextNoDeleteDefault = 4631;
constexpr UINT kTextNoDeleteSystem = 4632;
constexpr UINT kTextNoDeleteLatest = 4633;
constexpr UINT kTextNoDeleteShown = 4738;
constexpr UINT kTextAskDelete = 4739;
constexpr UINT kTextAskDeleteEnd = 4740;
constexpr UINT kTextNameHasSuffix = 4634;
constexpr UINT kTextNameIsSystem = 4741;
constexpr UINT kTextNameIsLatest = 4635;
constexpr UINT kTextNameIsNew = 4636;
constexpr UINT kTextNameEmpty = 4742;
constexpr UINT kTextAskOverwrite = 4743;
constexpr UINT kTextNotice = 4744;
constexpr UINT kTextSaveFailed = 4745;
constexpr UINT kTextTooManyPages = 4746;
constexpr UINT kTextChooseFirst = 5044;
constexpr UINT kTextAskReplace = 5078;
constexpr UINT kTextAskReplaceEnd = 5079;
constexpr UINT kYesNo = 0x4;
constexpr UINT kQuestionIcon = 0x20;
constexpr int kMoveGap = 10;
constexpr int kDefaultButtonOffset = 130;
constexpr int kDefaultButtonExtraWidth = 20;
// The skin's colour entries of a window's ground and text.
constexpr int kEntryBackground = 48;
constexpr int kEntryText = 89;

} // namespace

CPageManage::CPageManage(CMainView* pView) : CDialog(IDD, pView), m_pView(pView) {}

int CPageManage::ShowMessage(const CString& strText, UINT nFlags, const CString& strCaption) {
    return ShowMessageBox(strText, nFlags, strCaption);
}

// The system row is known by its address, not its name, so a copy of m_sysRow would be shown as an
// ordinary page. The default suffix is added to the shown text only; strName stays bare.
CString CPageManage::RowText(const _LayoutInfo& entry) const {
    if (&entry == &m_sysRow)
        return LoadResText(entry.nExtra == 1 ? kTextSystemDefault : kTextSystemPage);
    return entry.nExtra == 1 ? entry.strName + LoadResText(kTextDefaultSuffix) : entry.strName;
}

// Null for a row out of range, which covers the -1 that GetCurSel gives without a selection, so
// callers can pass that result straight in.
_LayoutInfo* CPageManage::RowEntry(int nRow) const {
    if (nRow < 0 || nRow >= m_list.GetCount())
        return nullptr;
    return reinterpret_cast<_LayoutInfo*>(m_list.GetItemData(nRow));
}

BOOL CPageManage::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_LIST, this);
    m_edit.SubclassDlgItem(IDC_PAGE_NAME, this);
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* setDefault = GetDlgItem(IDC_SET_DEFAULT);
    if (m_bSaveMode) {
        for (int id : {IDC_UP, IDC_DOWN, IDC_DELETE})
            if (CWnd* button = GetDlgItem(id))
                button->ShowWindow(SW_HIDE);
        if (ok && setDefault) {
            CRect rcOk, rcDefault;
            ok->GetWindowRect(&rcOk);
            ScreenToClient(&rcOk);
            // OK moves left by its own width plus the gap. With OK at 300 and 80 wide, it lands at
            // 210, and the default button then starts at 210 - 130 = 80, 20 wider than before.
            rcOk.OffsetRect(-(rcOk.Width() + kMoveGap), 0);
            ok->MoveWindow(&rcOk);
            // This rectangle stays in screen coordinates because only its width and height are
            // used.
            setDefault->GetWindowRect(&rcDefault);
            const CRect placed(rcOk.left - kDefaultButtonOffset, rcOk.top,
                               rcOk.left - kDefaultButtonOffset + rcDefault.Width() + kDefaultButtonExtraWidth,
                               rcOk.top + rcDefault.Height());
            setDefault->MoveWindow(&placed);
        }
        SetDlgItemText(IDOK, LoadResText(kTextOk));
        if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
            cancel->ShowWindow(SW_SHOW);
            cancel->SetWindowText(LoadResText(kTextCancel));
        }
        SetWindowText(LoadResText(kTextSaveCaption));
    } else {
        // When managing, the name box only shows the name of the selected row; nothing reads it
        // back.
        m_edit.SetReadOnly(TRUE);
        SetWindowText(LoadResText(kTextManageCaption));
        SetDlgItemText(IDOK, LoadResText(kTextClose));
        SetDlgItemText(IDC_UP, LoadResText(kTextUp));
        SetDlgItemText(IDC_DOWN, LoadResText(kTextDown));
        SetDlgItemText(IDC_DELETE, LoadResText(kTextDelete));
    }
    SetDlgItemText(IDC_NAME_LABEL, LoadResText(kTextNameLabel));
    SetDlgItemText(IDC_LIST_LABEL, LoadResText(kTextListLabel));
    SetDlgItemText(IDC_SET_DEFAULT, LoadResText(kTextSetDefault));

    CLayoutInfoList& pages = m_pView->PageList();
    // The rows' item data point into the list: room for every page there may be, so that a page saved as new
    // never moves the entries while the dialog is open.
    pages.reserve(static_cast<std::size_t>(CMainView::kMaxPages));
    const bool anyDefault =
        std::any_of(pages.begin(), pages.end(), [](const _LayoutInfo& page) { return page.nExtra == 1; });
    m_sysRow.strName = LoadResText(kTextSystemPage);
    m_sysRow.nId = 0;
    // The system page counts as the default exactly when no saved page is marked, so the dialog
    // opens with a default row in either case.
    m_sysRow.nExtra = anyDefault ? 0 : 1;
    m_list.AddString(RowText(m_sysRow));
    // The list was empty until now, so the system row is row 0. The page rows below use the index
    // AddString returns instead.
    m_list.SetItemData(0, reinterpret_cast<DWORD_PTR>(&m_sysRow));
    for (_LayoutInfo& page : pages) {
        const int row = m_list.AddString(RowText(page));
        m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(&page));
    }
    // In save mode this text is only a starting point: CheckPageName refuses it, so another name
    // must be typed.
    if (m_pView->GetStatusPageName() == LoadResText(kTextNewLayout))
        SetDlgItemText(IDC_PAGE_NAME, m_pView->GetStatusPageName());
    if (m_bSaveMode) {
        // Saving is typing a name: the keys start in the name box, not in the list above it in the tab order.
        GotoDlgCtrl(&m_edit);
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
        // focus to its own first choice.
        return FALSE;
    }
    return TRUE;
}

void CPageManage::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl != IDC_LIST || !lpDrawItemStruct) {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    // The row is painted from its entry, not from the string the list box holds. Those strings
    // still matter, because MoveRow and SetDefaultRow read them back.
    const auto* entry = reinterpret_cast<const _LayoutInfo*>(lpDrawItemStruct->itemData);
    // An empty list box asks for its focus to be drawn with item -1, which has no entry behind it.
    if (!entry || static_cast<int>(lpDrawItemStruct->itemID) < 0)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect item(lpDrawItemStruct->rcItem);
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    const bool light = CColorManager::GetInstance()->IsLightTheme();
    pDC->FillSolidRect(&item, selected ? kSelectedBack : BackColour());
    pDC->SetBkMode(TRANSPARENT);
    if (selected)
        pDC->SetTextColor(RGB(0, 0, 0));
    else
        pDC->SetTextColor(entry->nExtra == 1 ? (light ? kDefaultText : kDarkDefaultText) : TextColour());
    CFont* oldFont = pDC->SelectObject(GetDialogFont());
    pDC->DrawText(RowText(*entry), &item, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The old font goes back in because the device context belongs to the list box.
    pDC->SelectObject(oldFont);
}

COLORREF CPageManage::BackColour() {
    return CColorManager::GetInstance()->GetColor(kEntryBackground);
}

COLORREF CPageManage::TextColour() {
    return CColorManager::GetInstance()->GetColor(kEntryText);
}

// The brush is made on the first request and kept in the member, so repeated paint requests share
// one handle. Its colour therefore stays as it was at that first request.
HBRUSH CPageManage::OnCtlColor(CDC* pDC, CWnd* /*pWnd*/, UINT nCtlColor) {
    // Asked already while the template's controls are made, before OnInitDialog.
    if (!m_brBack.GetSafeHandle())
        m_brBack.CreateSolidBrush(BackColour());
    if (pDC && nCtlColor != CTLCOLOR_DLG) {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(TextColour());
    }
    return m_brBack;
}

void CPageManage::OnSelectionChanged() {
    const _LayoutInfo* entry = RowEntry(m_list.GetCurSel());
    if (!entry)
        return;
    SetDlgItemText(IDC_PAGE_NAME, entry->strName);
    // The whole name is selected, so that typing replaces it and a small change can still be made
    // with the cursor keys.
    if (m_bSaveMode) {
        m_edit.SetSel(0, -1);
        m_edit.SetFocus();
    }
}

// A list box cannot change a string in place, so each row is deleted and inserted again at the
// same index. The item data must be read before the deletion and set again after it, or the row
// would lose its entry. Deleting the selected row drops the selection, so it is restored at the
// end.
void CPageManage::RefreshRowTexts() {
    const int selected = m_list.GetCurSel();
    for (int row = 0; row < m_list.GetCount(); ++row) {
        const DWORD_PTR data = m_list.GetItemData(row);
        m_list.DeleteString(static_cast<UINT>(row));
        m_list.InsertString(row, RowText(*reinterpret_cast<const _LayoutInfo*>(data)));
        m_list.SetItemData(row, data);
    }
    m_list.SetCurSel(selected);
    m_list.Invalidate();
}

// Swaps the selected row with its neighbour, text and item data together. In A, B, C with C
// selected, step -1 first puts B in row 2, then C in row 1, giving A, C, B. Each deletion is
// followed by an insertion at the same index, so both indices stay valid. The view's list is
// untouched until OnOK.
void CPageManage::MoveRow(int nStep) {
    const int row = m_list.GetCurSel();
    const int other = row + nStep;
    // Without a selection row is -1 and a step down gives other = 0, a valid index, so row needs
    // its own test.
    if (row < 0 || other < 0 || other >= m_list.GetCount())
        return;
    CString rowText, otherText;
    m_list.GetText(row, rowText);
    m_list.GetText(other, otherText);
    const DWORD_PTR rowData = m_list.GetItemData(row);
    const DWORD_PTR otherData = m_list.GetItemData(other);
    m_list.DeleteString(static_cast<UINT>(row));
    m_list.InsertString(row, otherText);
    m_list.SetItemData(row, otherData);
    m_list.DeleteString(static_cast<UINT>(other));
    m_list.InsertString(other, rowText);
    m_list.SetItemData(other, rowData);
    m_list.SetCurSel(other);
}

void CPageManage::DeleteRow() {
    const int row = m_list.GetCurSel();
    const _LayoutInfo* entry = RowEntry(row);
    if (!entry)
        return;
    // The order decides which message is shown: a system row that is the default is refused as the
    // default, not as the system page.
    UINT refusal = 0;
    if (entry->nExtra == 1)
        refusal = kTextNoDeleteDefault;
    else if (entry == &m_sysRow)
        refusal = kTextNoDeleteSystem;
    else if (entry->strName == LoadResText(kTextLatestPage))
        refusal = kTextNoDeleteLatest;
    else if (entry->strName == m_pView->GetStatusPageName())
        refusal = kTextNoDeleteShown;
    if (refusal) {
        ShowMessage(LoadResText(refusal));
        return;
    }
    // A copy, because entry points into the list and its name must still be at hand while the list
    // is being erased.
    const CString name = entry->strName;
    if (ShowMessage(LoadResText(kTextAskDelete) + name + LoadResText(kTextAskDeleteEnd) + u"?", kYesNo) != MSGBOX_FIRST)
        return;
    if (CRudevaVidov* db = CRudevaVidov::GetInstance())
        db->DelUserLayoutBlobInfo(CMainView::kLayoutPageType, name);
    // Rows point into the view's list: remember their places, erase, and point them at the moved entries.
    CLayoutInfoList& pages = m_pView->PageList();
    // Places are taken as offsets from the start of the list while the row pointers still match
    // it; after the erase they could no longer be worked out. The system row gets -1.
    std::vector<int> places;
    for (int r = 0; r < m_list.GetCount(); ++r) {
        const _LayoutInfo* e = RowEntry(r);
        places.push_back(e == &m_sysRow ? -1 : static_cast<int>(e - pages.data()));
    }
    // Filled in ascending order, which the binary searches below rely on.
    std::vector<int> removed;
    for (int i = 0; i < static_cast<int>(pages.size()); ++i)
        if (pages[static_cast<std::size_t>(i)].strName == name)
            removed.push_back(i);
    pages.erase(std::remove_if(pages.begin(), pages.end(), [&](const _LayoutInfo& p) { return p.strName == name; }),
                pages.end());
    // Every row of an erased entry goes (a name listed twice goes twice); the others follow their entries.
    for (int r = m_list.GetCount() - 1; r >= 0; --r) {
        // Rows are visited from the bottom up, so deleting one does not shift those still to come
        // and places[r] keeps matching row r.
        const int place = places[static_cast<std::size_t>(r)];
        if (place < 0)
            continue;
        if (std::binary_search(removed.begin(), removed.end(), place)) {
            m_list.DeleteString(static_cast<UINT>(r));
            continue;
        }
        // An entry has moved forward by the number of erased entries before it. With 1 and 3
        // removed, the entry once at 4 is now at 4 - 2 = 2.
        const auto before = std::lower_bound(removed.begin(), removed.end(), place) - removed.begin();
        m_list.SetItemData(r, reinterpret_cast<DWORD_PTR>(&pages[static_cast<std::size_t>(place - before)]));
    }
    // The name box follows the row selected now, as a click on it would; no selection leaves it empty.
    const _LayoutInfo* selected = RowEntry(m_list.GetCurSel());
    SetDlgItemText(IDC_PAGE_NAME, selected ? selected->strName : CString());
    m_pView->RefreshFrameLayout();
}

void CPageManage::SetDefaultRow() {
    const int row = m_list.GetCurSel();
    if (row < 0) {
        ShowMessage(LoadResText(kTextChooseFirst));
        return;
    }
    CString text;
    m_list.GetText(row, text);
    // The row's text may end in the default suffix that RowText added. CheckPageName refuses names
    // containing that suffix, so for a page saved through this dialog the cut leaves the bare
    // name.
    const int cut = text.Find(LoadResText(kTextDefaultSuffix));
    if (cut >= 0)
        text = text.Left(cut);
    text.Trim();
    // The system row is tested first, so its shown text is never passed to SetDefaultPage as a
    // page name.
    if (!IsSystemRow(row) && m_pView->SetDefaultPage(text)) {
        m_sysRow.nExtra = 0;
    } else {
        // The system page is shown at start-up: no page is the default.
        for (_LayoutInfo& page : m_pView->PageList())
            page.nExtra = 0;
        m_sysRow.nExtra = 1;
    }
    // The default suffix is part of the row strings, so both the old and the new default row need
    // their text made again.
    RefreshRowTexts();
}

// Returns the text number of the message that explains the refusal, or 0 when the name may be
// used. The reserved names are compared in the interface language, as the rows show them.
UINT CPageManage::CheckPageName(const CString& strName) {
    if (strName.Find(LoadResText(kTextDefaultSuffix)) >= 0)
        return kTextNameHasSuffix;
    if (strName == LoadResText(kTextSystemPage))
        return kTextNameIsSystem;
    if (strName == LoadResText(kTextLatestPage))
        return kTextNameIsLatest;
    if (strName == LoadResText(kTextNewLayout))
        return kTextNameIsNew;
    if (strName.IsEmpty())
        return kTextNameEmpty;
    return 0;
}

// Stores the current layout in place of a page. Equal names overwrite it; different names also
// rename its entry, which keeps its position and order number, so the row's pointer stays good.
int CPageManage::Overwrite(const CString& strOld, const CString& strNew) {
    if (CRudevaVidov* db = CRudevaVidov::GetInstance())
        db->DelUserLayoutBlobInfo(CMainView::kLayoutPageType, strOld);
    int order = 0;
    CLayoutInfoList& pages = m_pView->PageList();
    auto it = std::find_if(pages.begin(), pages.end(), [&](const _LayoutInfo& p) { return p.strName == strOld; });
    if (it != pages.end()) {
        // strOld may refer to this very string, as when SaveMode passes the selected entry's name,
        // so it must not be used as the old name after this line.
        it->strName = strNew;
        order = it->nId;
    }
    int size = 0;
    if (!m_pView->SaveLayout(strNew, order, 0, &size)) {
        ShowMessage(LoadResText(kTextSaveFailed));
        return 0;
    }
    return 1;
}

int CPageManage::SaveAsNew(const CString& strName) {
    CLayoutInfoList& pages = m_pView->PageList();
    // This limit also keeps the push_back below within the room OnInitDialog reserved; growing
    // past it could move the entries the rows point to.
    if (static_cast<int>(pages.size()) >= CMainView::kMaxPages) {
        ShowMessage(LoadResText(kTextTooManyPages));
        return 0;
    }
    const int order = static_cast<int>(pages.size());
    int size = 0;
    if (!m_pView->SaveLayout(strName, order, 0, &size)) {
        ShowMessage(LoadResText(kTextSaveFailed));
        return 0;
    }
    // The entry is added only after the layout is stored, so a failed save leaves no page in the
    // list.
    pages.push_back(_LayoutInfo{strName, order, 0});
    return 1;
}

// A name already in the list is overwritten after a question. For a new name with a row selected,
// the question is whether to replace that page; any answer but the first button saves a separate
// page. FALSE means nothing was saved, and OnOK then leaves the dialog open.
BOOL CPageManage::SaveMode() {
    GetDlgItemText(IDC_PAGE_NAME, m_strPageName);
    const CString name = m_strPageName;
    if (const UINT refusal = CheckPageName(name)) {
        ShowMessage(LoadResText(refusal));
        return FALSE;
    }
    const CLayoutInfoList& pages = m_pView->PageList();
    const bool exists =
        std::any_of(pages.begin(), pages.end(), [&](const _LayoutInfo& p) { return p.strName == name; });
    int saved = 0;
    if (exists) {
        if (ShowMessage(LoadResText(kTextAskOverwrite), kYesNo, LoadResText(kTextNotice)) != MSGBOX_FIRST)
            return FALSE;
        saved = Overwrite(name, name);
    } else {
        const _LayoutInfo* selected = RowEntry(m_list.GetCurSel());
        bool replaced = false;
        if (selected) {
            CString question;
            question.Format(u"%s%s，%s。", LoadResText(kTextAskReplace).GetString(), selected->strName.GetString(),
                            LoadResText(kTextAskReplaceEnd).GetString());
            if (ShowMessage(question, kYesNo | kQuestionIcon, LoadResText(kTextNotice)) == MSGBOX_FIRST) {
                // The page to be replaced passes the same name check as the typed name, which
                // keeps the system row and the latest page from being replaced.
                if (const UINT refusal = CheckPageName(selected->strName)) {
                    ShowMessage(LoadResText(refusal));
                    return FALSE;
                }
                replaced = true;
                saved = Overwrite(selected->strName, name);
            }
        }
        if (!replaced)
            saved = SaveAsNew(name);
    }
    if (!saved)
        return FALSE;
    m_pView->TellStatusBarPageName(name);
    m_pView->m_bNewLayout = 0;
    m_pView->RefreshFrameLayout();
    WriteLog(1, u"page manager: the layout was saved as [%s]", name.GetString());
    return TRUE;
}

void CPageManage::OnOK() {
    if (m_bSaveMode) {
        if (SaveMode())
            EndDialog(IDOK);
        return;
    }
    // Copies are gathered in row order, because the entries themselves lie in the view's list that
    // is about to be set. With the rows system, B, A, page B gets number 1 and A gets 2; the
    // system row takes no number.
    m_lstPages.clear();
    int order = 1;
    for (int row = 0; row < m_list.GetCount(); ++row) {
        _LayoutInfo* entry = RowEntry(row);
        if (!entry || entry == &m_sysRow)
            continue;
        entry->nId = order++;
        m_lstPages.push_back(*entry);
    }
    m_pView->SetPageList(m_lstPages);
    m_pView->RefreshFrameLayout();
    EndDialog(IDOK);
}

BOOL CPageManage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_LIST) {
        if (code == LBN_SELCHANGE)
            OnSelectionChanged();
        // Every notification from the list ends here, whether or not it changed the selection.
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_UP:
            MoveRow(-1);
            return TRUE;
        case IDC_DOWN:
            MoveRow(1);
            return TRUE;
        case IDC_DELETE:
            DeleteRow();
            return TRUE;
        case IDC_SET_DEFAULT:
            SetDefaultRow();
            return TRUE;
        default:
            break;
        }
    }
    // Whatever is not handled above, such as OK and Cancel, goes on to the base class.
    return CDialog::OnCommand(wParam, lParam);
}
