#include "tradectrl/RVWButton.h"

void CRVWButton::Create(CWnd* pOwner, UINT nID, const CString& strImagePath, const CString& strTip) {
    m_pOwner = pOwner;
    m_nID = nID;
    m_strTip = strTip;
    m_bHover = m_bPressed = FALSE;
    SetImage(strImagePath);
}

BOOL CRVWButton::SetImage(const CString& strImagePath) {
    m_image.Release();
    return m_image.SetImage(strImagePath, 3, IMAGEOBJ_HORZ);
}

void CRVWButton::MoveButton(const CRect& rect) {
    m_rect = rect;
}

int CRVWButton::GetState() const {
    if (m_bPressed && m_bHover)
        return kStatePressed;
    return m_bHover ? kStateHover : kStateNormal;
}

void CRVWButton::Draw(CDC* pDC) {
    if (pDC && !m_rect.IsRectEmpty())
        m_image.DrawPng(pDC, m_rect, GetState());
}

void CRVWButton::Repaint() const {
    if (m_pOwner && m_pOwner->m_hWnd)
        m_pOwner->InvalidateRect(&m_rect, FALSE);
}

void CRVWButton::ResetHover() {
    if (!m_bHover && !m_bPressed)
        return;
    m_bHover = m_bPressed = FALSE;
    Repaint();
}

BOOL CRVWButton::RelayEvent(const MSG* pMsg) {
    if (!pMsg || !m_pOwner || pMsg->hwnd != m_pOwner->m_hWnd)
        return FALSE;
    const CPoint point(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
    const int before = GetState();
    BOOL clicked = FALSE;
    switch (pMsg->message) {
    case WM_MOUSEMOVE:
        m_bHover = HitTest(point);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        m_bHover = HitTest(point);
        m_bPressed = m_bHover;
        break;
    case WM_LBUTTONUP:
        m_bHover = HitTest(point);
        clicked = m_bPressed && m_bHover;
        m_bPressed = FALSE;
        break;
    case WM_MOUSELEAVE:
        m_bHover = m_bPressed = FALSE;
        break;
    default:
        return FALSE;
    }
    if (GetState() != before)
        Repaint();
    if (clicked)
        m_pOwner->PostMessage(WM_RVWBUTTON_CLICK, m_nID, 0);
    return clicked;
}
