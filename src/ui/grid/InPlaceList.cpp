/*
 * Runs the drop-down editor of a combo cell from creation to its final report. Keys that end the
 * edit reach the box's WindowProc directly or are forwarded by the edit part; LeaveWithKey stores
 * the key and moves the focus to the grid, and the kill-focus this causes calls EndEdit. The edit
 * part and the box can both see the focus go, and m_bEnded lets one report through. The closing
 * message is only posted, so the window still receives input for a moment after the report.
 */
#include "ui/grid/InPlaceList.h"

#include <algorithm>

#include "core/LogWriter.h"
#include "platform/WindowDC.h"
#include "ui/grid/GridDefs.h"
#include "ui/grid/InPlaceEdit.h"

namespace {

// WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_AUTOHSCROLL, plus the combo style.
constexpr DWORD kListStyle = 0x50A00040;
constexpr int kMaxDroppedWidth = 200;

bool IsEndKey(UINT nKey) {
    return nKey == VK_TAB || nKey == VK_RETURN || nKey == VK_ESCAPE;
}

} // namespace

// ---- CComboEdit ----

CInPlaceList* CComboEdit::GetList() const {
    // Null when the parent is not an in-place list; the callers then let the plain edit handle the
    // message.
    return dynamic_cast<CInPlaceList*>(GetParent());
}

LRESULT CComboEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN: {
        const UINT nKey = static_cast<UINT>(wParam);
        // Tab, Return and Escape go too: the desktop layer gives an edit no key-up of its own.
        if ((IsInPlacePageOrArrow(nKey) && InPlaceControlHeld()) || IsEndKey(nKey)) {
            if (CInPlaceList* pList = GetList()) {
                pList->SendMessage(WM_KEYDOWN, wParam, lParam);
                return 0;
            }
        }
        break;
    }
    case WM_KEYUP:
        if (IsEndKey(static_cast<UINT>(wParam))) {
            if (CInPlaceList* pList = GetList()) {
                pList->SendMessage(WM_KEYUP, wParam, lParam);
                return 0;
            }
        }
        break;
    case WM_KILLFOCUS: {
        // The handle is copied first because the base handling may destroy the window, after which
        // no member may be read.
        const HWND hSelf = m_hWnd;
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        CInPlaceList* pList = IsWindow(hSelf) ? GetList() : nullptr;
        // The focus passing to the box itself hands it straight back: only a focus leaving both ends the edit.
        if (pList && reinterpret_cast<HWND>(wParam) != pList->m_hWnd)
            pList->EndEdit();
        return result;
    }
    case WM_SYSCHAR:
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// ---- CInPlaceList ----

CInPlaceList::CInPlaceList(int nRow, int nCol, COLORREF crFore, COLORREF crBack)
    : m_nRow(nRow), m_nCol(nCol), m_crForeClr(crFore), m_crBackClr(crBack) {
    // Every key stays as typed: the owner reads the figure whole when the edit ends.
    m_bNumeric = 0;
    m_bAlphanumeric = 0;
    m_bCustomColors = 1;
}

CInPlaceList::~CInPlaceList() = default;

BOOL CInPlaceList::Start(CWnd* pParent, const CRect& rect, DWORD dwComboStyle, UINT nID,
                         const std::vector<CString>& choices, const CString& strInit, UINT nFirstChar) {
    m_sInitText = strInit;
    const int nHeight = rect.Height();
    CRect dropRect = rect;
    // A combo box's creation height includes its dropped list: a 20-pixel cell with 4 lines gets
    // 80 pixels more, plus the scroll bar's height.
    dropRect.bottom += m_nNumLines * nHeight + GetSystemMetrics(SM_CYHSCROLL);
    if (!pParent || !pParent->GetSafeHwnd() || !Create(kListStyle | dwComboStyle, dropRect, pParent, nID)) {
        WriteLog(1, u"Grid: the in-place list of cell %d,%d could not be created", m_nRow, m_nCol);
        return FALSE;
    }
    for (const CString& choice : choices)
        AddString(choice);
    SetFont(pParent->GetFont());
    SetItemHeight(-1, static_cast<UINT>(std::max(nHeight, 1)));
    // Measured only now, since the width depends on the choices and the font set above.
    SetDroppedWidth(static_cast<UINT>(GetDroppedWidthForChoices()));
    const int nIndex = FindStringExact(-1, strInit);
    if (nIndex != CB_ERR)
        SetCurSel(nIndex);
    else
        SetWindowText(strInit);
    ShowDropDown(TRUE);
    // This style has no edit part, so there is nothing to subclass and the first key is not typed.
    if ((dwComboStyle & 0x3) == CBS_DROPDOWNLIST) {
        SetFocus();
        return TRUE;
    }
    // Hooked before the focus moves, so that the edit part's keys and kill-focus already pass
    // through CComboEdit.
    m_edit.SubclassDlgItem(kEditId, this);
    SetFocus();
    const int nLength = GetWindowTextLength();
    // With "Buy" shown, S selects everything and replaces it with "S", while Backspace puts the
    // caret at the end and leaves "Bu".
    const InPlaceFirstKey first = ClassifyInPlaceFirstKey(nFirstChar, true);
    if (first.bSelectAll)
        SetEditSel(0, -1);
    else
        SetEditSel(nLength, nLength);
    if (first.bType && m_edit.GetSafeHwnd())
        m_edit.SendMessage(WM_CHAR, nFirstChar, 0);
    return TRUE;
}

int CInPlaceList::GetDroppedWidthForChoices() {
    if (!GetSafeHwnd())
        return 0;
    CClientDC dc(this);
    CFont* pOld = nullptr;
    if (CFont* pFont = GetFont())
        pOld = dc.SelectObject(pFont);
    int nWidest = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CString choice;
        GetLBText(i, choice);
        nWidest = std::max(nWidest, static_cast<int>(dc.GetTextExtent(choice).cx));
    }
    // A widest choice of 120 with a 17-pixel scroll bar and a 7-pixel digit gives 144; one of 190
    // would give 214 and is cut to 200.
    nWidest += GetSystemMetrics(SM_CXVSCROLL) + static_cast<int>(dc.GetTextExtent(CString(u"0")).cx);
    if (pOld)
        dc.SelectObject(pOld);
    return std::min(nWidest, kMaxDroppedWidth);
}

void CInPlaceList::LeaveWithKey(UINT nKey) {
    // Stored before the focus moves: SetFocus sends the kill-focus at once, and EndEdit reports
    // this key from inside that call.
    m_nLastChar = nKey;
    if (CWnd* pParent = GetParent())
        pParent->SetFocus(); // the kill-focus of the edit part (or of the box) ends the edit
}

void CInPlaceList::EndEdit() {
    EndInPlaceEdit(this, m_bEnded, m_nRow, m_nCol, m_nLastChar);
}

void CInPlaceList::OnKillFocus(CWnd* pNewWnd) {
    const HWND hSelf = m_hWnd;
    CTradeCombobox::OnKillFocus(pNewWnd);
    // The desktop layer keeps the keyboard focus on a box with an edit part (its field types inside the
    // box), so for every style a focus leaving both the box and its edit part ends the edit.
    if (IsWindow(hSelf) && pNewWnd != this && pNewWnd != &m_edit)
        EndEdit();
}

BOOL CInPlaceList::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Measured again at each drop, so choices added since Start count too.
    if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == m_hWnd && HIWORD(wParam) == CBN_DROPDOWN)
        SetDroppedWidth(static_cast<UINT>(GetDroppedWidthForChoices()));
    return CTradeCombobox::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CInPlaceList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
        // Keys arriving between the report and the posted close are swallowed.
        if (m_bEnded)
            return 0;
        const UINT nKey = static_cast<UINT>(wParam);
        if (message == WM_KEYDOWN && IsInPlacePageOrArrow(nKey) && InPlaceControlHeld()) {
            LeaveWithKey(nKey);
            return 0;
        }
        if (IsEndKey(nKey)) {
            // The first text goes back before LeaveWithKey, because the report reads the window's
            // text during the focus change.
            if (nKey == VK_ESCAPE)
                SetWindowText(m_sInitText);
            LeaveWithKey(nKey);
            return 0;
        }
        break;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    default:
        break;
    }
    return CTradeCombobox::WindowProc(message, wParam, lParam);
}

void CInPlaceList::PostNcDestroy() {
    CTradeCombobox::PostNcDestroy();
    // The object must come from new, and nothing may touch it after its window is gone.
    delete this;
}
