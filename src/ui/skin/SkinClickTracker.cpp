/*
 * Turns mouse messages into hover, press and click for the skinned buttons, and sets up their
 * windows and tool tips. CSkinClickButton keeps the flags and builds a CSkinClickTracker over them
 * for the length of one message. A press takes the capture, moves keep the hover flag current, and
 * a release inside runs OnClickCompleted and then posts the click message to the parent; a
 * cancelled press ends without either.
 */
#include "ui/skin/SkinClickTracker.h"

#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinButton.h"

namespace {

constexpr int kTipWidth = 200;

} // namespace

BOOL CSkinClickTracker::IsInside(CPoint point) const {
    CRect rc;
    m_wnd.GetClientRect(&rc);
    return rc.PtInRect(point);
}

BOOL CSkinClickTracker::TrackHover(CPoint point, BOOL bErase) {
    // Under capture, moves outside the window arrive here too, so hover ends while the button is
    // still held down.
    if (!IsInside(point)) {
        if (m_bHover) {
            m_bHover = FALSE;
            m_wnd.Invalidate(bErase);
        }
        return FALSE;
    }
    if (!m_bHover) {
        // A leave request serves once, so it's made anew at each entry; without it no
        // WM_MOUSELEAVE would come to end the hover.
        TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_wnd.m_hWnd, 0};
        TrackMouseEvent(&tme);
        m_bHover = TRUE;
        m_wnd.Invalidate(bErase);
    }
    return TRUE;
}

void CSkinClickTracker::EndHover() {
    m_bHover = FALSE;
    m_wnd.Invalidate();
}

BOOL CSkinClickTracker::Press(BOOL bPaintNow) {
    if (!m_wnd.IsWindowEnabled())
        return FALSE;
    m_wnd.SetFocus();
    m_bPressed = TRUE;
    if (bPaintNow) {
        m_wnd.Invalidate(FALSE);
        m_wnd.UpdateWindow();
        m_wnd.SetCapture();
    } else {
        m_wnd.SetCapture();
        m_wnd.Invalidate();
    }
    return TRUE;
}

BOOL CSkinClickTracker::Release(CPoint point, BOOL bErase) {
    ReleaseCapture();
    m_bPressed = FALSE;
    m_wnd.Invalidate(bErase);
    return IsInside(point);
}

BOOL CSkinClickTracker::Cancel() {
    if (!m_bPressed)
        return FALSE;
    m_bPressed = FALSE; // before the capture goes, so that nothing hearing of it takes the press for a click
    if (CWnd::GetCapture() == &m_wnd)
        ReleaseCapture();
    m_wnd.Invalidate();
    return TRUE;
}

void CSkinClickTracker::NotifyOwner(UINT nMessage, WPARAM wParam) const {
    // Posted, not sent: the owner acts only after the button's own handler has returned.
    if (CWnd* pParent = m_wnd.GetParent())
        pParent->PostMessage(nMessage, wParam, 0);
}

BOOL CSkinClickTracker::CreateControl(CWnd& wnd, LPCTSTR lpszCaption, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!wnd.CWnd::Create(nullptr, lpszCaption, SKIN_CONTROL_STYLE, rect, pParentWnd, nID))
        return FALSE;
    wnd.SetWindowText(lpszCaption);
    wnd.Invalidate();
    return TRUE;
}

BOOL CSkinClickTracker::SetTipText(CWnd& wnd, CToolTipCtrl& tip, LPCTSTR lpszText) {
    if (!wnd.m_hWnd)
        return FALSE;
    // The tip is made on the first call; later calls only change its text.
    if (tip.m_hWnd) {
        tip.UpdateTipText(lpszText, &wnd);
        return TRUE;
    }
    tip.Create(&wnd, TTS_ALWAYSTIP);
    tip.AddTool(&wnd, lpszText);
    tip.SetMaxTipWidth(kTipWidth);
    tip.Activate(TRUE);
    return TRUE;
}

void CSkinClickTracker::RelayToTip(CToolTipCtrl& tip, MSG* pMsg) {
    if (tip.m_hWnd)
        tip.RelayEvent(pMsg);
}

BOOL CSkinClickButton::CreateButton(LPCTSTR lpszCaption, const RECT& rect, CWnd* pParentWnd, UINT nID,
                                    UINT nClickMessage) {
    m_bPressed = FALSE;
    m_bHover = FALSE;
    m_nClickMessage = nClickMessage;
    return CSkinClickTracker::CreateControl(*this, lpszCaption, rect, pParentWnd, nID);
}

BOOL CSkinClickButton::PreTranslateMessage(MSG* pMsg) {
    CSkinClickTracker::RelayToTip(m_ToolTip, pMsg);
    // Space on a check box that has the keys switches it and tells its owner, as a click does.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE && pMsg->hwnd == m_hWnd && IsWindowEnabled() &&
        !m_bPressed) {
        // Only check boxes switch; for other buttons Space goes on to CWnd. The m_bPressed test
        // above keeps a key struck during a mouse press from switching the box once and the
        // release a second time.
        if (auto* box = dynamic_cast<CSkinCheckBox*>(this)) {
            box->m_bChecked = !box->m_bChecked;
            Invalidate();
            CSkinClickTracker(*this, m_bHover, m_bPressed).NotifyOwner(m_nClickMessage, 0);
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CSkinClickButton::OnEraseBkgnd(CDC*) {
    // Reported as done without painting, which spares a flicker between the erase and OnPaint.
    return TRUE;
}

void CSkinClickButton::OnMouseMove(UINT nFlags, CPoint point) {
    CSkinClickTracker(*this, m_bHover, m_bPressed).TrackHover(point);
    CWnd::OnMouseMove(nFlags, point);
}

void CSkinClickButton::OnMouseLeave() {
    CSkinClickTracker(*this, m_bHover, m_bPressed).EndHover();
    CWnd::OnMouseLeave();
}

void CSkinClickButton::OnLButtonDown(UINT nFlags, CPoint point) {
    CSkinClickTracker(*this, m_bHover, m_bPressed).Press();
    CWnd::OnLButtonDown(nFlags, point);
}

void CSkinClickButton::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bPressed) {
        CSkinClickTracker tracker(*this, m_bHover, m_bPressed);
        // Release clears m_bPressed but leaves m_bHover, which is still needed here. The state
        // changes before the message is posted, so the owner reads the new one.
        if (tracker.Release(point) && (m_bHover || !m_bClickNeedsHover)) {
            OnClickCompleted();
            tracker.NotifyOwner(m_nClickMessage, 0);
        }
    }
    CWnd::OnLButtonUp(nFlags, point);
}

void CSkinClickButton::OnCancelMode() {
    CSkinClickTracker(*this, m_bHover, m_bPressed).Cancel();
    CWnd::OnCancelMode();
}
