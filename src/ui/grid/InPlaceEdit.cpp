#include "ui/grid/InPlaceEdit.h"

#include <algorithm>

#include "core/LogWriter.h"
#include "platform/Locale.h"
#include "platform/WindowDC.h"
#include "tradectrl/TypedNumber.h"
#include "ui/grid/GridCell.h"
#include "ui/grid/GridDefs.h"
#include "ui/skin/NumSpinCtrl.h"

namespace {

// WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP | ES_AUTOHSCROLL, plus the alignment.
constexpr DWORD kEditStyle = 0x56020080;
// WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY.
constexpr DWORD kEditExStyle = 0x204;
// WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS | hot tracking.
constexpr DWORD kSpinStyle = 0x50000124;
// The editor's sunken frame and the edit's own margin inside it, on each side.
constexpr int kFrameAndMargin = 4;

bool IsDigit(UINT c) {
    return c >= u'0' && c <= u'9';
}
bool IsLetter(UINT c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The spin of a numeric editor: a sibling of the editor in the grid that goes with its own window, so that
// no window list ever holds it after it is gone.
class CInPlaceSpin : public CNumSpinCtrl {
protected:
    void PostNcDestroy() override { delete this; }
};

} // namespace

// ---- shared by the editors ----

bool InPlaceControlHeld() {
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

bool IsInPlacePageOrArrow(UINT nKey) {
    return nKey == VK_PRIOR || nKey == VK_NEXT || nKey == VK_LEFT || nKey == VK_UP || nKey == VK_RIGHT ||
           nKey == VK_DOWN;
}

bool CInPlaceEndGuard::s_bEnding = false;

CInPlaceEndGuard::CInPlaceEndGuard() : m_bFirst(!s_bEnding) {
    s_bEnding = true;
}

CInPlaceEndGuard::~CInPlaceEndGuard() {
    if (m_bFirst)
        s_bEnding = false;
}

InPlaceFirstKey ClassifyInPlaceFirstKey(UINT nFirstChar, bool bTypeTabAndSpace) {
    switch (nFirstChar) {
    case VK_LBUTTON:
    case VK_RETURN:
        return {false, false};
    case VK_BACK:
        return {false, true};
    case VK_TAB:
    case VK_SPACE:
        return {true, bTypeTabAndSpace};
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return {true, false};
    default:
        return {true, true};
    }
}

LRESULT SendInPlaceEditNotify(CWnd* pEditor, UINT nCode, int nRow, int nCol, const CString& strText, UINT nLastKey) {
    if (!pEditor || !pEditor->GetSafeHwnd())
        return 0;
    CWnd* pOwner = pEditor->GetOwner();
    if (!pOwner || !pOwner->GetSafeHwnd())
        return 0;
    GV_DISPINFO info{};
    info.hdr.hwndFrom = pEditor->m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(pEditor->GetDlgCtrlID());
    info.hdr.code = nCode;
    info.item.mask = GVIF_TEXT | GVIF_PARAM;
    info.item.row = nRow;
    info.item.col = nCol;
    info.item.strText = strText;
    info.item.lParam = static_cast<LPARAM>(nLastKey);
    return pOwner->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

void EndInPlaceEdit(CWnd* pEditor, BOOL& bEnded, int nRow, int nCol, UINT nLastKey) {
    CInPlaceEndGuard guard;
    if (!guard.IsFirst() || bEnded || !pEditor->GetSafeHwnd())
        return;
    bEnded = TRUE;
    CString text;
    pEditor->GetWindowText(text);
    const HWND hSelf = pEditor->m_hWnd;
    SendInPlaceEditNotify(pEditor, GVN_ENDLABELEDIT, nRow, nCol, text, nLastKey);
    if (IsWindow(hSelf))
        ::PostMessage(hSelf, WM_CLOSE, 0, 0);
}

// ---- CInPlaceEdit ----

CInPlaceEdit::CInPlaceEdit() = default;
CInPlaceEdit::~CInPlaceEdit() = default;

BOOL CInPlaceEdit::Start(CWnd* pParent, const CRect& rect, DWORD dwAlign, UINT nID, int nRow, int nCol,
                         const CString& strInit, UINT nFirstChar, BOOL bSpin, UINT nSpinID) {
    m_nRow = nRow;
    m_nColumn = nCol;
    m_sInitText = strInit;
    m_nLastChar = 0;
    m_bExitOnArrows = nFirstChar != VK_LBUTTON;
    m_Rect = rect;
    m_bSpin = bSpin;
    if (!pParent || !pParent->GetSafeHwnd() ||
        !CreateControl(kEditStyle | dwAlign, rect, pParent, nID, nullptr, kEditExStyle)) {
        WriteLog(1, u"Grid: the in-place editor of cell %d,%d could not be created", nRow, nCol);
        return FALSE;
    }
    if (m_bSpin) {
        auto* pSpin = new CInPlaceSpin;
        if (pSpin->Create(kSpinStyle, rect, pParent, nSpinID)) {
            pSpin->ModifyStyleEx(0, WS_EX_NOPARENTNOTIFY);
            pSpin->SetBuddy(this);
            pSpin->m_dMinVal = 0.0;
            pSpin->m_dMaxVal = 99999.0;
            pSpin->m_dStep = 1.0;
            pSpin->ApplyRange();
            pSpin->SetPos32(0);
            m_hSpin = pSpin->m_hWnd;
            // The spin sits at the editor's right, inside the cell (or beside a figure wider than the cell).
            m_nSpinWidth = std::min(GetSystemMetrics(SM_CXVSCROLL), rect.Width() / 2);
            m_Rect.right -= m_nSpinWidth;
        } else {
            delete pSpin;
            WriteLog(1, u"Grid: the spin control of cell %d,%d could not be created", nRow, nCol);
        }
    }
    SetFont(pParent->GetFont());
    WriteText(strInit);
    m_strLastGood = strInit;
    FitToText(); // the figure shows whole from the start, not cut by the cell or its spin
    SetFocus();
    m_nFirstChar = nFirstChar;
    SelectForFirstKey();
    return TRUE;
}

void CInPlaceEdit::TypeFirstKey() {
    if (GetSafeHwnd() && ClassifyInPlaceFirstKey(m_nFirstChar, false).bType)
        SendMessage(m_nFirstChar < 128 ? WM_CHAR : WM_IME_CHAR, m_nFirstChar, 0);
}

void CInPlaceEdit::SelectForFirstKey() {
    // The figure is selected however the edit starts (a click, a double-click, F2, Return), so what is typed
    // replaces it; a typed character replaces it at once, and Backspace deletes from its end.
    const InPlaceFirstKey first = ClassifyInPlaceFirstKey(m_nFirstChar, false);
    if (first.bSelectAll || m_nFirstChar == VK_LBUTTON || m_nFirstChar == VK_RETURN)
        SetSel(0, -1);
    else
        SetSel(GetWindowTextLength(), GetWindowTextLength());
}

void CInPlaceEdit::ShowFigure(const CString& strText) {
    WriteText(strText);
    m_sInitText = strText;
    m_strLastGood = strText;
    FitToText();
    SelectForFirstKey();
}

CNumSpinCtrl* CInPlaceEdit::GetSpin() const {
    return dynamic_cast<CNumSpinCtrl*>(CWnd::FromHandle(m_hSpin));
}

void CInPlaceEdit::ApplySettings(const GRID_EDIT_SETTINGS& settings) {
    m_bNumberFormat = settings.bNumberFormat;
    m_bKeysMode = settings.bKeysMode;
    m_bDecimalPoint = settings.bDecimalPoint;
    m_bClampToMin = settings.bClampToMin;
    m_bValidateByOwner = settings.bValidateByOwner;
    m_dMax = settings.dMax;
    m_dMin = settings.dMin;
    m_nDecimals = std::max(settings.nDecimals, 0);
    if (settings.bDigitsOnly)
        ModifyStyle(0, ES_NUMBER);
    else
        ModifyStyle(ES_NUMBER, 0);
}

void CInPlaceEdit::WriteText(const CString& strText) {
    ++m_nSettingText;
    SetWindowText(strText);
    --m_nSettingText;
}

CString CInPlaceEdit::FormatMinimum() const {
    CString format;
    format.Format(u"%%.%df", m_nDecimals);
    CString text;
    text.Format(format, m_dMin);
    return text;
}

LRESULT CInPlaceEdit::AskOwner(const CString& strText) {
    return SendInPlaceEditNotify(this, GVN_NUMERICEDIT, m_nRow, m_nColumn, strText, m_nLastChar);
}

BOOL CInPlaceEdit::IsCharAllowed(UINT nChar) const {
    const bool bNumberStyle = (GetStyle() & ES_NUMBER) != 0;
    if (bNumberStyle)
        return IsDigit(nChar) || nChar == VK_BACK;
    if (m_bKeysMode)
        return IsDigit(nChar) || IsLetter(nChar) || nChar == VK_BACK;
    if (m_bNumberFormat && nChar != VK_BACK) {
        if (m_bDecimalPoint && m_nDecimals == 0)
            return IsDigit(nChar);
        return IsDigit(nChar) || nChar == u'.';
    }
    return TRUE;
}

void CInPlaceEdit::LeaveWithKey(UINT nKey) {
    m_nLastChar = nKey;
    if (CWnd* pParent = GetParent())
        pParent->SetFocus(); // the editor's kill-focus ends the edit
}

void CInPlaceEdit::FitToText() {
    CString text;
    GetWindowText(text);
    // The text, the frame and inner margins of the edit on both sides, and room for the caret.
    text += u"  ";
    CSize size;
    {
        CClientDC dc(this);
        CFont* pOld = nullptr;
        if (CFont* pFont = GetFont())
            pOld = dc.SelectObject(pFont);
        size = dc.GetTextExtent(text);
        if (pOld)
            dc.SelectObject(pOld);
    }
    const int needed = size.cx + 2 * kFrameAndMargin;
    CWnd* pParent = GetParent();
    if (needed > m_Rect.Width() && pParent) {
        CRect client;
        pParent->GetClientRect(&client);
        // Grown to the right while the grid has room, else moved left so that the spin stays inside it.
        m_Rect.right = m_Rect.left + needed;
        const LONG over = m_Rect.right + m_nSpinWidth - client.right;
        if (over > 0)
            m_Rect.OffsetRect(-std::min<LONG>(over, m_Rect.left), 0);
    }
    MoveWindow(&m_Rect);
    if (CWnd* pSpin = CWnd::FromHandle(m_hSpin))
        pSpin->MoveWindow(m_Rect.right, m_Rect.top, m_nSpinWidth, m_Rect.Height());
}

bool CInPlaceEdit::TakesTheKeysInItsWindow(HWND hFocus) const {
    // A window hidden under its editor (closed, a session's end) ends the edit as before.
    CWnd* top = GetTopLevelParent();
    if (!top || !top->IsWindowVisible())
        return true;
    CWnd* focus = hFocus ? CWnd::FromHandlePermanent(hFocus) : nullptr;
    return focus && focus->GetTopLevelParent() == top;
}

void CInPlaceEdit::EndEdit() {
    EndInPlaceEdit(this, m_bEnded, m_nRow, m_nColumn, m_nLastChar);
}

void CInPlaceEdit::OnTextChange() {
    if (m_nSettingText) {
        SetFocus();
        return;
    }
    CString text;
    GetWindowText(text);
    if (!m_bNumberFormat) {
        if (m_bValidateByOwner && AskOwner(text) < 0)
            WriteText(m_strLastGood);
        return;
    }
    // Leading zeros: "00" never; a zero before a digit is dropped.
    if (text.Left(2) == u"00") {
        WriteText(m_strLastGood);
        return;
    }
    const int nDot = text.Find(u'.');
    if (text.Left(1) == u"0") {
        if (nDot < 0 && text.GetLength() > 1) {
            const CString shorter = text.Mid(1);
            if (TypedNumberOrZero(shorter) <= m_dMax)
                m_strLastGood = shorter;
            WriteText(m_strLastGood);
            return;
        }
        if (nDot >= 0 && nDot != 1) {
            WriteText(m_strLastGood);
            return;
        }
    }
    // A whole number or one with its decimals, within the range.
    auto checkRange = [this, &text]() {
        const double value = TypedNumberOrZero(text);
        if (value > m_dMax || (value < m_dMin && m_bClampToMin)) {
            text = FormatMinimum();
            WriteText(text);
            SetSel(0, -1);
        }
        if (value < m_dMin && !m_bClampToMin)
            WriteText(CString()); // the typed text still goes to the owner
    };
    if (text.IsEmpty()) {
        if (m_bClampToMin) {
            text = FormatMinimum();
            WriteText(text);
            SetSel(0, -1);
        }
    } else if (nDot < 0) {
        checkRange();
    } else if (m_bDecimalPoint && text.Find(u'.', nDot + 1) < 0) {
        if (nDot == 0) {
            m_strLastGood = u"0.";
            text = m_strLastGood;
            WriteText(text);
        } else if (text.GetLength() - nDot - 1 > m_nDecimals) {
            text = text.Left(nDot + 1 + m_nDecimals);
            WriteText(text);
        } else {
            checkRange();
        }
    } else {
        WriteText(m_strLastGood);
        return;
    }
    if (m_bValidateByOwner && AskOwner(text) < 0) {
        WriteText(m_strLastGood);
        return;
    }
    GetWindowText(m_strLastGood);
}

BOOL CInPlaceEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == m_hWnd && HIWORD(wParam) == EN_CHANGE) {
        OnTextChange();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CInPlaceEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN: {
        if (m_bEnded)
            return 0;
        const UINT nKey = static_cast<UINT>(wParam);
        if (IsInPlacePageOrArrow(nKey) && (m_bExitOnArrows || InPlaceControlHeld())) {
            LeaveWithKey(nKey);
            return 0;
        }
        // The desktop layer types Return, Tab and Escape into an edit without a character message of their
        // own, so their key-downs end the edit (a character that still follows finds the edit ended).
        if (nKey == VK_RETURN || nKey == VK_TAB || nKey == VK_ESCAPE)
            return WindowProc(WM_CHAR, nKey, lParam);
        break;
    }
    case WM_CHAR: {
        if (m_bEnded)
            return 0;
        const UINT nChar = static_cast<UINT>(wParam);
        if (nChar == VK_TAB || nChar == VK_RETURN) {
            LeaveWithKey(nChar);
            return 0;
        }
        if (nChar == VK_ESCAPE) {
            WriteText(m_sInitText);
            LeaveWithKey(VK_ESCAPE);
            return 0;
        }
        if (!IsCharAllowed(nChar))
            return 0;
        const HWND hSelf = m_hWnd;
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        if (IsWindow(hSelf) && !m_bEnded)
            FitToText();
        return result;
    }
    case WM_KILLFOCUS: {
        const HWND hSelf = m_hWnd;
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        if (!IsWindow(hSelf))
            return result;
        if (m_hSpin && reinterpret_cast<HWND>(wParam) == m_hSpin) {
            SetFocus(); // a click on the spin keeps the edit going
            return result;
        }
        // The keys leaving for another window (the main window's chart or menu, the mini window, another program)
        // leave the figure half typed, as a box keeps its text and caret: the window made active again gives the
        // keys back to this editor. Ended there, a half-typed "0.0" was judged and refused at once, and thrown away.
        if (!TakesTheKeysInItsWindow(reinterpret_cast<HWND>(wParam)))
            return result;
        EndEdit();
        return result;
    }
    case WM_CLOSE:
        if (CWnd* pSpin = CWnd::FromHandle(m_hSpin))
            pSpin->DestroyWindow();
        m_hSpin = nullptr;
        break;
    case WM_SYSCHAR:
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

void CInPlaceEdit::PostNcDestroy() {
    CEdit::PostNcDestroy();
    delete this;
}
