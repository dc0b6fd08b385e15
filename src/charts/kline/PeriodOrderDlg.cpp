/*
 * Lets the user reorder the chart periods and tick those that take part in cycling, working on a
 * copy of the configuration's list. OnInitDialog copies the list and gives each list box row a
 * pointer to its entry in the copy. Clicks on a check box change the entry through that pointer,
 * while moves exchange rows and leave the vector's order alone. OnDrawItem records where each box
 * was drawn, and OnSelectionChanged tests the mouse position against that record. OnOK gathers the
 * entries in row order and puts them into the configuration.
 */
#include "charts/kline/PeriodOrderDlg.h"

#include <algorithm>
#include <list>
#include <utility>

#include "core/HotKey.h"
#include "core/LangPublic.h"
#include "platform/DC.h"
#include "platform/WindowDC.h"

namespace {

constexpr UINT kCheckStrip = 219;
constexpr int kCycleHotKey = 34;
constexpr UINT kTextHint = 50261;
constexpr UINT kTextTitle = 50262;
constexpr UINT kTextOk = 2061;
constexpr UINT kTextUp = 4037;
constexpr UINT kTextDown = 4038;
constexpr COLORREF kSelectedRow = RGB(51, 153, 255);

} // namespace

CDlgZhouQiCiXu::CDlgZhouQiCiXu(CWnd* pParent) : CDialog(IDD, pParent) {
    m_bmpCheck.LoadBitmap(kCheckStrip);
}

BOOL CDlgZhouQiCiXu::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_LIST, this);

    std::list<HotKeyRecord*> keys;
    // There is no break, so the last matching record wins; with no match the hint's key stays
    // empty.
    for (const HotKeyRecord* record : CConfig::GetInstance()->GetHotKeys(keys))
        if (record && record->nId == kCycleHotKey)
            m_strHintKey = CString(record->szKey);

    // The copy is complete before any row points into it.
    m_vecPeriods = CConfig::GetInstance()->m_vecPeriods;
    // An empty rectangle contains no point, so a row that has not been drawn yet cannot be
    // toggled.
    m_rcCheck.assign(m_vecPeriods.size(), CRect());
    for (PeriodEntry& entry : m_vecPeriods) {
        const int row = m_list.AddString(entry.strName);
        // The row holds the address of a vector element: adding to, removing from or reassigning
        // m_vecPeriods while the dialog is open would leave rows pointing at the wrong place.
        m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(&entry));
    }

    SetWindowText(LoadResText(kTextTitle));
    SetDlgItemText(IDOK, LoadResText(kTextOk));
    SetDlgItemText(IDC_UP, LoadResText(kTextUp));
    SetDlgItemText(IDC_DOWN, LoadResText(kTextDown));
    return TRUE;
}

// The strip above the list, in client coordinates. The list's rectangle arrives in screen
// coordinates and has to be converted first. With the list's top at 60 the strip runs from 8 to
// 55.
CRect CDlgZhouQiCiXu::HintRect() {
    CRect client, list;
    GetClientRect(&client);
    m_list.GetWindowRect(&list);
    ScreenToClient(&list);
    return CRect(list.left, client.top + 8, list.right, list.top - 5);
}

void CDlgZhouQiCiXu::OnPaint() {
    CPaintDC dc(this);
    CString hint;
    hint.Format(LoadResText(kTextHint), m_strHintKey.GetString());
    const CRect area = HintRect();
    CFont* oldFont = dc.SelectObject(GetDialogFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    // Word-wrapped and centred top to bottom: measure the wrapped height first.
    CRect measured = area;
    // DT_CALCRECT draws nothing and changes the rectangle it is given, hence the separate copy of
    // the area.
    dc.DrawText(hint, &measured, DT_WORDBREAK | DT_CALCRECT);
    CRect text = area;
    // An area 40 high with text 16 high starts the text 12 lower. Text taller than the area starts
    // at its top instead of above it.
    text.top = area.top + std::max(0, (area.Height() - measured.Height()) / 2);
    dc.DrawText(hint, &text, DT_WORDBREAK);
    dc.SelectObject(oldFont);
}

void CDlgZhouQiCiXu::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl != IDC_LIST || lpDrawItemStruct == nullptr) {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    const auto* entry = reinterpret_cast<const PeriodEntry*>(lpDrawItemStruct->itemData);
    const int row = static_cast<int>(lpDrawItemStruct->itemID);
    // An itemID of -1, which Windows sends for an empty list box, becomes a negative row here.
    if (entry == nullptr || row < 0)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect item(lpDrawItemStruct->rcItem);
    // The strip holds three boxes side by side, so 39 stands in for its width when the bitmap did
    // not load, and the row layout stays the same.
    const int w = m_bmpCheck.GetSafeHandle() ? m_bmpCheck.GetWidth() : 39;
    // The table grows with the list: a stored list may hold more rows than the default one.
    if (row >= static_cast<int>(m_rcCheck.size()))
        m_rcCheck.resize(static_cast<std::size_t>(row) + 1);
    // For a width of 39 the hit area ends at 21 and the text starts at 22, so the hit area also
    // covers the gap beside the 13-pixel box.
    m_rcCheck[static_cast<std::size_t>(row)] = CRect(item.left, item.top, w / 2 + 2, item.bottom);

    // Nothing of the row is left unpainted: the gap between the box and the text is the list's white.
    pDC->FillSolidRect(&item, RGB(255, 255, 255));
    if (m_bmpCheck.GetSafeHandle()) {
        CDC memDC;
        memDC.CreateCompatibleDC(pDC);
        CBitmap* old = memDC.SelectObject(&m_bmpCheck);
        // The source offset picks the box: 0 for the ticked one, a third of the strip (13 of 39)
        // for the empty one.
        pDC->BitBlt(0, item.top + 1, w / 3, item.Height(), &memDC, entry->nVisible ? 0 : w / 3, 0, SRCCOPY);
        memDC.SelectObject(old);
    }
    // The bottom pixel line is left out, so a white line stays visible beneath the selection
    // colour.
    const CRect text(w / 2 + 3, item.top, item.right, item.bottom - 1);
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(&text, selected ? kSelectedRow : RGB(255, 255, 255));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    CRect textRect = text;
    pDC->DrawText(entry->strName, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void CDlgZhouQiCiXu::OnSelectionChanged() {
    const int row = m_list.GetCurSel();
    if (row < 0 || row >= static_cast<int>(m_rcCheck.size()))
        return;
    // The notification carries no click position, so the cursor is read and brought into list
    // coordinates, the system in which the hit areas were stored. A selection made with the cursor
    // outside the row's box changes nothing.
    POINT pt{};
    GetCursorPos(&pt);
    m_list.ScreenToClient(&pt);
    if (!m_rcCheck[static_cast<std::size_t>(row)].PtInRect(pt))
        return;
    auto* entry = reinterpret_cast<PeriodEntry*>(m_list.GetItemData(row));
    if (entry == nullptr)
        return;
    // This changes the working copy; the configuration sees it when OnOK runs.
    entry->nVisible = entry->nVisible ? 0 : 1;
    m_list.Invalidate();
}

void CDlgZhouQiCiXu::MoveSelection(int nStep) {
    const int row = m_list.GetCurSel();
    const int other = row + nStep;
    // The row needs its own test: with nothing selected it is -1, and a step of +1 would give 0, a
    // valid neighbour. The top row cannot go up, nor the last one down.
    if (row < 0 || other < 0 || other >= m_list.GetCount())
        return;
    CString rowText, otherText;
    m_list.GetText(row, rowText);
    m_list.GetText(other, otherText);
    // Text and item data must both be read before the deletions, which discard them.
    const DWORD_PTR rowData = m_list.GetItemData(row);
    const DWORD_PTR otherData = m_list.GetItemData(other);
    const int first = std::min(row, other);
    // Rewrite both rows in their new order, then select the moved one.
    const bool down = nStep > 0;
    // Deleting twice at the same index removes both rows, because the second moves up after the
    // first deletion. Moving row 2 down gives first = 2: old row 3 is inserted at 2, old row 2 at
    // 3, and 3 is selected.
    m_list.DeleteString(static_cast<UINT>(first));
    m_list.DeleteString(static_cast<UINT>(first));
    m_list.InsertString(first, down ? otherText : rowText);
    m_list.SetItemData(first, down ? otherData : rowData);
    m_list.InsertString(first + 1, down ? rowText : otherText);
    // The item data travels with the text, so a moved row keeps its own entry and check state.
    m_list.SetItemData(first + 1, down ? rowData : otherData);
    m_list.SetCurSel(other);
}

BOOL CDlgZhouQiCiXu::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_LIST && code == LBN_SELCHANGE) {
        OnSelectionChanged();
        return TRUE;
    }
    if ((id == IDC_UP || id == IDC_DOWN) && code == BN_CLICKED) {
        MoveSelection(id == IDC_UP ? -1 : 1);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgZhouQiCiXu::OnOK() {
    std::vector<PeriodEntry> periods;
    const int rows = m_list.GetCount();
    // A negative count from the list would turn into a huge size without the lower bound of 0.
    periods.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    for (int row = 0; row < rows; ++row)
        if (const auto* entry = reinterpret_cast<const PeriodEntry*>(m_list.GetItemData(row)))
            periods.push_back(*entry);
    // The entries were copied one by one, so the rows' pointers into m_vecPeriods still hold after
    // this move.
    CConfig::GetInstance()->m_vecPeriods = std::move(periods);
    EndDialog(IDOK);
}
