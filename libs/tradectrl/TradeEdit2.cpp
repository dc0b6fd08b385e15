#include "tradectrl/TradeEdit2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/FixedText.h"
#include "platform/Messages.h"
#include "tradectrl/TypedNumber.h"

CTradeEdit2::CTradeEdit2() = default;

BOOL CTradeEdit2::IsTextAdmitted(const CString& text) const {
    int dots = 0;
    int decimals = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c == u'-') {
            if (i != 0 || m_dMin >= 0)
                return FALSE;
        } else if (c == u'.') {
            if (m_bInteger || m_nDecimals <= 0 || ++dots > 1)
                return FALSE;
        } else if (c >= u'0' && c <= u'9') {
            if (dots && ++decimals > m_nDecimals)
                return FALSE;
        } else {
            return FALSE;
        }
    }
    return TRUE;
}

double CTradeEdit2::GetValue() const {
    CString text;
    GetWindowText(text);
    return TypedNumberOrZero(text);
}

void CTradeEdit2::WriteText(const CString& text) {
    m_bWriting = TRUE;
    SetWindowText(text);
    m_bWriting = FALSE;
}

void CTradeEdit2::SetWindowTextW(const CString& text) {
    m_strLastValid = text;
    CString before;
    GetWindowText(before);
    WriteText(text);
    // The control raises EN_CHANGE only when the text differs; the owner counts on one for every set.
    if (before == text && GetParent() && m_hWnd)
        GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_CHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

void CTradeEdit2::ShowValue(double dValue) {
    dValue = std::clamp(dValue, m_dMin, std::max(m_dMin, m_dMax));
    CString text;
    if (m_bInteger || m_nDecimals <= 0) {
        text.Format(u"%d", static_cast<int>(std::floor(dValue + 0.5)));
    } else {
        text = FixedPointText(dValue, m_nDecimals);
    }
    SetWindowTextW(text);
}

void CTradeEdit2::AddValue(double dStep) {
    ShowValue(GetValue() + dStep);
}

void CTradeEdit2::MinusValue(double dStep) {
    ShowValue(GetValue() - dStep);
}

BOOL CTradeEdit2::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    // The owner knows the input's step and band (the ticket's lot step, a price step): each notch reaches it as the
    // Up or Down key typed into the focused input.
    CWnd* top = GetTopLevelParent();
    if (GetFocus() != this || !IsWindowEnabled() || !top)
        return CEdit::OnMouseWheel(nFlags, zDelta, pt);
    HWND self = m_hWnd;
    const int notches = zDelta / WHEEL_DELTA;
    for (int i = 0; i < std::abs(notches) && IsWindow(self); ++i) {
        MSG key{self, WM_KEYDOWN, static_cast<WPARAM>(notches > 0 ? VK_UP : VK_DOWN), 1, 0, {pt.x, pt.y}};
        CWnd::WalkPreTranslateTree(top->m_hWnd, &key);
    }
    return TRUE;
}

BOOL CTradeEdit2::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == m_hWnd && HIWORD(wParam) == EN_CHANGE && m_bQuiet) {
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == m_hWnd && HIWORD(wParam) == EN_CHANGE &&
        !m_bWriting) {
        CString text;
        GetWindowText(text);
        if (!IsTextAdmitted(text)) {
            m_bQuiet = TRUE;
            WriteText(m_strLastValid);
            m_bQuiet = FALSE;
            SetSel(m_strLastValid.GetLength(), m_strLastValid.GetLength()); // typing goes on at the end
            if (pResult)
                *pResult = 0;
            return TRUE; // the parent never sees a rejected text
        }
        const double v = TypedNumberOrZero(text);
        if (v > m_dMax || (m_dMin < 0 && v < m_dMin)) {
            ShowValue(v);
            if (pResult)
                *pResult = 0;
            return TRUE; // ShowValue told the parent
        }
        m_strLastValid = text;
    }
    return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}
