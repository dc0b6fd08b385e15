#include "tradectrl/TradeEdit2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/FixedText.h"
#include "platform/Messages.h"
#include "tradectrl/TypedNumber.h"

void SelectFigureWithTheKeys(CEdit& edit) {
    if (edit.m_hWnd && IsWindow(edit.m_hWnd) && CWnd::GetFocus() == &edit)
        edit.SetSel(0, -1);
}

CTradeEdit2::CTradeEdit2() = default;

double CTradeEdit2::GetValue() const {
    CString text;
    GetWindowText(text);
    return TypedNumberOrZero(text);
}

void CTradeEdit2::SetWindowTextW(const CString& text) {
    CString before;
    GetWindowText(before);
    SetWindowText(text);
    // An owner that puts the caret back itself after the call (a price following the market) keeps it there.
    SelectFigureWithTheKeys(*this);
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

BOOL CTradeEdit2::PreTranslateMessage(MSG* pMsg) {
    if (m_fnStep && pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) && IsWindowEnabled()) {
        m_fnStep(pMsg->wParam == VK_UP ? 1 : -1);
        return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}
