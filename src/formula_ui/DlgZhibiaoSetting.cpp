/*
 * Sorts indicator definitions into an unmarked left list and a marked right list; the mark is
 * m_bCommon in mode 0 and m_bInStrip otherwise. All work is done on copies made by MakeCopies, and
 * each list item holds a pointer to its copy. Marking and unmarking change the copies and then
 * call Fill, which rebuilds both lists from the marks. Only OnOK carries the marks back to the bar
 * store, matching by name, and saves, so Cancel drops them. Image buttons and template buttons end
 * in the same private messages, handled in WindowProc.
 */
#include "formula_ui/DlgZhibiaoSetting.h"

#include <algorithm>

#include "core/ColorManager.h"
#include "formula_ui/FormulaCommands.h"
#include "marketdata/Data.h"
#include "platform/WindowDC.h"
#include "textres/TextRes.h"
#include "ui/skin/DlgMessage.h"

namespace {
constexpr UINT kLibTextOk = 23711;
constexpr UINT kLibTextCancel = 23714;
constexpr UINT kLibTextSearch = 60790;
constexpr UINT kLibTextMarkAll = 60793;
constexpr UINT kLibTextUnmarkAll = 60796;
constexpr UINT kLibTextRestore = 60799;
constexpr UINT kLibTextEmptySearch = 60802;
constexpr UINT kLibTextNotFound = 60805;
constexpr char16_t kTooManyText[] = u"显示数量超过 30 个.";
constexpr int kColumnWidth = 400;
constexpr int kColumnMargin = 24; // the cell's padding on both sides and a little room
constexpr int kEntryListBackground = 94;
constexpr int kEntryLeftText = 112;
constexpr int kEntryListFrame = 166;

// The texts that differ by mode: {control (0: the caption), mode 1, mode 0}.
struct ModeText {
    int id;
    UINT mode1;
    UINT mode0;
};
// The hint has the same number in both columns, so one loop can serve every entry. Id 0 stands for
// the dialog's own caption.
constexpr ModeText kModeTexts[] = {
    {0, 33391, 33394},
    {CDlgZhibiaoSetting::IDC_MARK_ALL, 60808, 60823},
    {CDlgZhibiaoSetting::IDC_MARK, 60811, 60826},
    {CDlgZhibiaoSetting::IDC_UNMARK, 60814, 60829},
    {CDlgZhibiaoSetting::IDC_LEFT_LABEL, 60817, 60832},
    {CDlgZhibiaoSetting::IDC_RIGHT_LABEL, 60820, 60835},
    {CDlgZhibiaoSetting::IDC_HINT, 60838, 60838},
};

CString LibText(UINT n) {
    return CTextRes::GetInstance()->LoadStringW(n, 1);
}

constexpr UINT_PTR kPointerTimer = 1;
// Ten looks a second at the pointer position, enough for the tips to follow it.
constexpr UINT kPointerPollMs = 100;

CKLineData& Bars() {
    return CData::GetInstance()->m_kline;
}

// Undoes the cast made in Fill. The pointer is good only while m_copies still holds that copy.
CFormularContent* CopyOf(const CListCtrl& list, int nItem) {
    return reinterpret_cast<CFormularContent*>(list.GetItemData(nItem));
}
} // namespace

CDlgZhibiaoSetting::CDlgZhibiaoSetting(CWnd* pParent) : CDialog(IDD, pParent) {}

// Changes the mark on the given copy only; the lists show it after the next Fill.
void CDlgZhibiaoSetting::SetMarked(CFormularContent& f, bool bMarked) {
    if (m_nMode == 0)
        f.m_bCommon = bMarked ? 1 : 0;
    else
        f.m_bInStrip = bMarked ? 1 : 0;
}

// m_copies owns the definitions, while m_listA and m_listB merely point into it, so all three are
// cleared and refilled together. List items also point at the copies, so a caller with filled
// lists must empty them first and call Fill afterwards.
void CDlgZhibiaoSetting::MakeCopies(bool bFromLoaded) {
    m_copies.clear();
    m_listA.clear();
    m_listB.clear();
    CFormulaList& source = bFromLoaded ? Bars().m_listLoaded : Bars().m_listFormula;
    for (int i = 0; i < source.GetCount(); ++i) {
        const CFormularContent* f = source.GetAt(i);
        if (!f)
            continue;
        auto copy = std::make_unique<CFormularContent>();
        // The marks belong to the numeric block that CopyFrom takes over, so each copy starts with
        // the marks of its source.
        copy->CopyFrom(f);
        m_listA.push_back(copy.get());
        // The restored copies serve mode 0 only.
        if (!bFromLoaded && !f->m_bSystem)
            m_listB.push_back(copy.get());
        // Comes last because the move empties copy. The pointers stored above stay valid, as the
        // definition itself does not move on the heap when the vector grows.
        m_copies.push_back(std::move(copy));
    }
}

BOOL CDlgZhibiaoSetting::OnInitDialog() {
    CDialog::OnInitDialog();
    // Attaches the list members to the template's controls; everything below that uses the lists
    // depends on it.
    m_listLeft.SubclassDlgItem(IDC_LEFT, this);
    m_listRight.SubclassDlgItem(IDC_RIGHT, this);
    for (CListCtrl* list : {&m_listLeft, &m_listRight}) {
        list->InsertColumn(0, u"", LVCFMT_LEFT, kColumnWidth);
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    }
    MakeCopies(false);
    Fill();
    // Selects the first entry on the left. The focus then passes to the search box, but the
    // selection remains, so the mark button has something to act on at once.
    FocusFirst(m_listLeft);
    // The search box, the first box of the dialog, takes the keys typed at its opening.
    if (CWnd* search = GetDlgItem(IDC_SEARCH_TEXT))
        search->SetFocus();
    // Hides the template's button; its image counterpart does not exist yet and is hidden further
    // down.
    if (m_nMode == 1)
        if (CWnd* restore = GetDlgItem(IDC_RESTORE))
            restore->ShowWindow(SW_HIDE);

    struct ButtonDef {
        CPngButtonEx* button;
        int id;
        CString text;
        UINT message;
    };
    // The mark and unmark buttons start without text because it depends on the mode; the loop over
    // kModeTexts sets it, and replaces the mark-all text too.
    const ButtonDef buttons[] = {
        {&m_btnOk, IDOK, LibText(kLibTextOk), WM_FORMULA_DLG_OK},
        {&m_btnCancel, IDCANCEL, LibText(kLibTextCancel), WM_FORMULA_DLG_CANCEL},
        {&m_btnSearch, IDC_SEARCH, LibText(kLibTextSearch), WM_SEARCH},
        {&m_btnMarkAll, IDC_MARK_ALL, LibText(kLibTextMarkAll), WM_MARK_ALL},
        {&m_btnMark, IDC_MARK, CString(), WM_MARK},
        {&m_btnUnmark, IDC_UNMARK, CString(), WM_UNMARK},
        {&m_btnUnmarkAll, IDC_UNMARK_ALL, LibText(kLibTextUnmarkAll), WM_UNMARK_ALL},
        {&m_btnRestore, IDC_RESTORE, LibText(kLibTextRestore), WM_RESTORE},
    };
    for (const ButtonDef& s : buttons) {
        // Created at the template button's place; the size handling lays them over it again.
        ReplaceTemplateButton(*this, *s.button, s.id, s.text, s.message);
    }
    if (m_nMode == 1)
        m_btnRestore.ShowWindow(SW_HIDE);
    // Has to run after the image buttons are created, since three of the texts go to their
    // windows.
    for (const ModeText& t : kModeTexts) {
        const CString text = LibText(m_nMode == 1 ? t.mode1 : t.mode0);
        if (t.id == 0) {
            SetWindowText(text);
            continue;
        }
        // For these three ids the visible text belongs to the image button, not to the template
        // button under it. Any other id is written to the dialog's control.
        CPngButtonEx* png = t.id == IDC_MARK_ALL ? &m_btnMarkAll
                            : t.id == IDC_MARK   ? &m_btnMark
                            : t.id == IDC_UNMARK ? &m_btnUnmark
                                                 : nullptr;
        if (png)
            png->SetWindowText(text);
        else
            SetDlgItemText(t.id, text);
    }
    // Both tools start with an empty text, which shows no tip; OnTimer supplies the text. Without
    // a tooltip window the timer is not started.
    if (m_toolTip.Create(this, TTS_ALWAYSTIP)) {
        m_toolTip.AddTool(&m_listLeft, u"", nullptr, IDC_LEFT);
        m_toolTip.AddTool(&m_listRight, u"", nullptr, IDC_RIGHT);
        m_toolTip.SetMaxTipWidth(600);
        m_toolTip.Activate(TRUE);
        SetTimer(kPointerTimer, kPointerPollMs, nullptr);
    }
    // Posted so that OnSize runs once initialisation is over and lays the image buttons in place.
    // The zero extents do not affect that, because it measures the template buttons.
    PostMessage(WM_SIZE, SIZE_RESTORED, 0);
    return FALSE; // the focus is on the search box
}

// Rebuilds both lists from the copies and their marks. Selection and item indexes are lost here,
// so callers that need an entry afterwards must find it again by its pointer.
void CDlgZhibiaoSetting::Fill() {
    const CColorManager* colours = CColorManager::GetInstance();
    for (CListCtrl* list : {&m_listLeft, &m_listRight}) {
        // Drawing stays off until the last loop turns it on again, so the emptying and refilling
        // are not seen step by step.
        list->SetRedraw(FALSE);
        list->DeleteAllItems();
    }
    for (CFormularContent* f : ModeList()) {
        // Built-in definitions are left out of both lists in mode 1.
        if (m_nMode == 1 && f->m_bSystem)
            continue;
        CString text;
        // Name, group in brackets, then description, as in NAME(group)description. This is display
        // text only; the definition is found through the item data.
        text.Format(u"%s(%s)%s", f->m_strName, LoadStoreWord(f->m_strGroup), LoadStoreWord(f->m_strDescription));
        CListCtrl& list = IsMarked(*f) ? m_listRight : m_listLeft;
        // InsertItem returns where the entry really landed, which in a sorting list may not be the
        // end. The data must go to that index or it would be attached to another entry.
        const int at = list.InsertItem(list.GetItemCount(), text); // the left list sorts itself
        list.SetItemData(at, reinterpret_cast<DWORD_PTR>(f));
    }
    // The column holds the widest entry whole (a long English description), the list's scroll bar brings it in.
    for (CListCtrl* list : {&m_listLeft, &m_listRight}) {
        CClientDC dc(list);
        // A fresh DC holds the system font, so the list's own font, or else the dialog's, is
        // selected before measuring.
        CFont* font = list->GetFont() ? list->GetFont() : GetFont();
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        int widest = kColumnWidth;
        for (int i = 0; i < list->GetItemCount(); ++i)
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(list->GetItemText(i, 0)).cx) + kColumnMargin);
        if (old)
            dc.SelectObject(old);
        list->SetColumnWidth(0, widest);
    }
    const COLORREF background = colours->GetColor(kEntryListBackground);
    m_listRight.SetTextColor(FormulaMarkedTextColor());
    m_listLeft.SetTextColor(colours->GetColor(kEntryLeftText));
    for (CListCtrl* list : {&m_listLeft, &m_listRight}) {
        list->SetBkColor(background);
        list->SetTextBkColor(background);
        list->SetRedraw(TRUE);
        list->Invalidate();
    }
}

// Takes the focus even when the list is empty; there is then no entry to select.
void CDlgZhibiaoSetting::FocusFirst(CListCtrl& list) {
    list.SetFocus();
    if (list.GetItemCount() > 0)
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CDlgZhibiaoSetting::MarkAll() {
    // Counts the entries waiting on the left; a count equal to the limit still passes. The refusal
    // comes before any mark is changed.
    if (m_listLeft.GetItemCount() > kMarkAllLimit) {
        ShowMessageBox(kTooManyText, 0, m_hWnd);
        return;
    }
    for (CFormularContent* f : ModeList())
        SetMarked(*f, true);
    Fill();
}

void CDlgZhibiaoSetting::UnmarkAll() {
    for (CFormularContent* f : ModeList())
        SetMarked(*f, false);
    Fill();
}

// Moves entries by flipping their marks and refilling, not by shifting rows. With bFirstOnly just
// the first selected entry moves. The last one moved is then selected and scrolled into view in
// the target list.
void CDlgZhibiaoSetting::MoveSelected(bool bMark, bool bFirstOnly) {
    CListCtrl& from = bMark ? m_listLeft : m_listRight;
    CListCtrl& to = bMark ? m_listRight : m_listLeft;
    if (from.GetSelectedCount() == 0)
        return;
    // Each item carries its copy: a name holding "(" moves its own definition.
    CFormularContent* last = nullptr;
    // Starting at -1 includes row 0. Marking leaves the rows alone, so the walk through the
    // selection stays valid until Fill.
    for (int i = from.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = from.GetNextItem(i, LVNI_SELECTED)) {
        if (CFormularContent* f = CopyOf(from, i)) {
            SetMarked(*f, bMark);
            last = f;
        }
        if (bFirstOnly)
            break;
    }
    Fill();
    if (!last)
        return;
    int lastShown = -1;
    for (int i = 0; i < to.GetItemCount(); ++i) {
        // Compared by pointer, since Fill has given the entry a new row. After moving three
        // entries, only the lowest of them in the source list ends up selected.
        const bool mine = CopyOf(to, i) == last;
        to.SetItemState(i, mine ? LVIS_SELECTED : 0, LVIS_SELECTED);
        if (mine)
            lastShown = i;
    }
    to.SetFocus();
    if (lastShown >= 0)
        to.EnsureVisible(lastShown, FALSE);
}

void CDlgZhibiaoSetting::Restore() {
    // The lists are emptied before MakeCopies frees the copies their items point to. The loaded
    // definitions replace the working copies, and the store stays untouched until OK.
    m_listLeft.DeleteAllItems();
    m_listRight.DeleteAllItems();
    MakeCopies(true);
    Fill();
    FocusFirst(m_listLeft);
}

void CDlgZhibiaoSetting::SelectOnly(CListCtrl& list, const CFormularContent* pCopy) {
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (CopyOf(list, i) != pCopy)
            continue;
        // Index -1 addresses all items, so an earlier selection is dropped before the match is
        // selected. With no match this line is not reached and the selection stays as it was.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetFocus();
        list.EnsureVisible(i, FALSE);
        return;
    }
}

void CDlgZhibiaoSetting::Search() {
    CString text;
    GetDlgItemText(IDC_SEARCH_TEXT, text);
    if (text.IsEmpty()) {
        ShowMessageBox(LibText(kLibTextEmptySearch), 0, m_hWnd);
        return;
    }
    // Compares whole names without regard to letter case and takes the first match: typing ma
    // finds MA but not MA2. The search runs over m_listA, which holds built-in definitions too.
    const CFormularContent* found = nullptr;
    for (const CFormularContent* f : m_listA)
        if (f->m_strName.CompareNoCase(text) == 0) {
            found = f;
            break;
        }
    if (!found) {
        ShowMessageBox(LibText(kLibTextNotFound), 0, m_hWnd);
        return;
    }
    // A definition neither list shows (a built-in one in mode 1) selects nothing.
    SelectOnly(IsMarked(*found) ? m_listRight : m_listLeft, found);
}

// Writes the marks back to the store's definitions by exact name, since a copy keeps no link to
// its source. Only the current mode's mark is written; a definition without a matching copy keeps
// the mark it has.
void CDlgZhibiaoSetting::OnOK() {
    CFormulaList& list = Bars().m_listFormula;
    for (int i = 0; i < list.GetCount(); ++i) {
        CFormularContent* f = list.GetAt(i);
        if (!f)
            continue;
        for (const CFormularContent* copy : ModeList())
            if (copy->m_strName == f->m_strName) {
                if (m_nMode == 1)
                    f->m_bInStrip = copy->m_bInStrip;
                else
                    f->m_bCommon = copy->m_bCommon;
                break;
            }
    }
    // Saved after the loop, so the store file receives the new marks.
    SaveFormulaStore();
    EndDialog(IDOK);
}

// Returns the entry's text only when the list cannot show it whole, and an empty string when it
// fits or no entry lies under the point.
CString CDlgZhibiaoSetting::CutEntryAt(CListCtrl& list, CPoint pt) {
    CRect client;
    list.GetClientRect(&client);
    for (int i = 0; i < list.GetItemCount(); ++i) {
        CRect row, label;
        // The bottom edge is excluded, so a point on the border of two rows belongs to the lower
        // one alone.
        if (!list.GetItemRect(i, &row, LVIR_BOUNDS) || pt.y < row.top || pt.y >= row.bottom)
            continue;
        list.GetItemRect(i, &label, LVIR_LABEL);
        const CString text = list.GetItemText(i, 0);
        CClientDC dc(&list);
        CFont* font = list.GetFont() ? list.GetFont() : GetFont();
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        const int width = static_cast<int>(dc.GetTextExtent(text).cx);
        if (old)
            dc.SelectObject(old);
        // Cut on the left when the list is scrolled sideways, on the right when text plus 12
        // pixels passes the edge. With label at 4, text 290 wide and client edge at 300, 306
        // exceeds it and the text is returned.
        return label.left < client.left || label.left + width + kColumnMargin / 2 > client.right ? text : CString();
    }
    return CString();
}

// The lists' own widgets take the pointer's moves without a message to the dialog: the pointer is followed here.
void CDlgZhibiaoSetting::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kPointerTimer || !m_toolTip.GetSafeHwnd()) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    CPoint pt;
    // A resting pointer changes nothing, so the tip's text is not reset and no further events are
    // sent to it.
    if (!GetCursorPos(&pt) || pt == m_ptPointer)
        return;
    m_ptPointer = pt;
    for (CListCtrl* list : {&m_listLeft, &m_listRight}) {
        CRect rc;
        list->GetClientRect(&rc);
        list->ClientToScreen(&rc);
        if (!rc.PtInRect(pt))
            continue;
        CPoint client = pt;
        list->ScreenToClient(&client);
        // The tool's text follows the entry under the pointer, an empty one (no tip) included.
        m_toolTip.UpdateTipText(CutEntryAt(*list, client), list, list == &m_listLeft ? IDC_LEFT : IDC_RIGHT);
        // A mouse move is made up in the list's client coordinates, because the tooltip learns the
        // pointer's position only from relayed events.
        MSG move{list->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), 0, {pt.x, pt.y}};
        m_toolTip.RelayEvent(&move);
        return;
    }
    // Reached when the pointer is over neither list; the tooltip is told that it has left.
    MSG leave{m_hWnd, WM_MOUSELEAVE, 0, 0, 0, {pt.x, pt.y}};
    m_toolTip.RelayEvent(&leave);
}

BOOL CDlgZhibiaoSetting::PreTranslateMessage(MSG* pMsg) {
    // Enter in the search box searches; it does not close the dialog.
    const CWnd* search = GetDlgItem(IDC_SEARCH_TEXT);
    // IsChild also accepts a key sent to a window inside the search box. Returning TRUE stops the
    // key before the dialog can treat it as OK.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && search &&
        (pMsg->hwnd == search->m_hWnd || ::IsChild(search->m_hWnd, pMsg->hwnd))) {
        Search();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CDlgZhibiaoSetting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleFormulaDialogButton(*this, message))
        return 0;
    switch (message) {
    case WM_SEARCH:
        Search();
        return 0;
    case WM_MARK_ALL:
        MarkAll();
        return 0;
    case WM_MARK:
        MoveSelected(true, false);
        return 0;
    case WM_UNMARK:
        MoveSelected(false, false);
        return 0;
    case WM_UNMARK_ALL:
        UnmarkAll();
        return 0;
    case WM_RESTORE:
        // The message is swallowed in mode 1, where the restored copies have no use and the button
        // is hidden.
        if (m_nMode == 0)
            Restore();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

// Clicks on the template buttons become the same private messages the image buttons send. They are
// posted, so the work starts after this command has returned.
BOOL CDlgZhibiaoSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        static constexpr struct {
            int id;
            UINT message;
        } kCommands[] = {{IDC_SEARCH, WM_SEARCH}, {IDC_MARK_ALL, WM_MARK_ALL},     {IDC_MARK, WM_MARK},
                         {IDC_UNMARK, WM_UNMARK}, {IDC_UNMARK_ALL, WM_UNMARK_ALL}, {IDC_RESTORE, WM_RESTORE}};
        for (const auto& c : kCommands)
            if (LOWORD(wParam) == c.id) {
                PostMessage(c.message);
                return TRUE;
            }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgZhibiaoSetting::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->code == NM_DBLCLK) {
        if (hdr->hwndFrom == m_listLeft.m_hWnd) {
            // The second argument limits the move to one entry, even when several are selected.
            // The window handle tells which list was clicked and so the direction.
            MoveSelected(true, true);
            return TRUE;
        }
        if (hdr->hwndFrom == m_listRight.m_hWnd) {
            MoveSelected(false, true);
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CDlgZhibiaoSetting::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Each image button lies over the template button of its id.
    CPngButtonEx* buttons[] = {&m_btnOk,   &m_btnCancel, &m_btnSearch,    &m_btnMarkAll,
                               &m_btnMark, &m_btnUnmark, &m_btnUnmarkAll, &m_btnRestore};
    // Must stay in the same order as the buttons array above, as both are read with one index.
    const int ids[] = {IDOK, IDCANCEL, IDC_SEARCH, IDC_MARK_ALL, IDC_MARK, IDC_UNMARK, IDC_UNMARK_ALL, IDC_RESTORE};
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        // Sizing can happen before OnInitDialog has created the image buttons; those without a
        // window are passed over.
        if (!buttons[i]->GetSafeHwnd())
            continue;
        // Walks the children instead of asking for the id, because the image button may carry the
        // same id and has to be skipped to reach the template button.
        for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
            if (w == buttons[i] || w->GetDlgCtrlID() != ids[i])
                continue;
            CRect rc;
            w->GetWindowRect(&rc);
            ScreenToClient(&rc);
            buttons[i]->MoveWindow(&rc);
            break;
        }
    }
}

void CDlgZhibiaoSetting::OnPaint() {
    CPaintDC dc(this);
    PaintFormulaDialogBackground(*this, dc);
    CPen pen(PS_SOLID, 1, CColorManager::GetInstance()->GetColor(kEntryListFrame));
    CPen* old = dc.SelectObject(&pen);
    // The hollow brush makes Rectangle draw just the outline, leaving the painted background
    // inside it.
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    for (CListCtrl* list : {&m_listLeft, &m_listRight}) {
        if (!list->GetSafeHwnd())
            continue;
        CRect rc;
        list->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // One pixel outward on each side puts the frame around the list window, not under it: 10
        // to 110 becomes 9 to 111.
        rc.InflateRect(1, 1);
        dc.Rectangle(&rc);
    }
    // Both old objects go back before pen is destroyed, since a pen still selected in a DC cannot
    // be deleted.
    dc.SelectObject(oldBrush);
    dc.SelectObject(old);
}

BOOL CDlgZhibiaoSetting::OnEraseBkgnd(CDC*) {
    // OnPaint fills the whole background, so the separate erase is skipped to avoid flicker.
    return TRUE;
}

HBRUSH CDlgZhibiaoSetting::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_DLG)
        return SetFormulaStaticColors(pDC, m_brBackground);
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
