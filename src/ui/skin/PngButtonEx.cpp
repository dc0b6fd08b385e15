/*
 * Paints an image-strip button and its check box variant through a memory DC, and turns a mouse
 * press or a Space press into one posted click. The input handlers change just the hover, pressed
 * and checked flags; painting later reads them, for the plain button through GetImageState. A
 * short-lived CSkinClickTracker is built around the button's own flags for each mouse event, so
 * the flags carry the state from one event to the next. When a click completes, OnClickCompleted
 * changes the checked state first and the owner is notified after it, so the owner finds the new
 * state.
 */
#include "ui/skin/PngButtonEx.h"

#include <algorithm>

#include "core/ColorManager.h"
#include "platform/WindowDC.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinClickTracker.h"

namespace {

constexpr COLORREF kFrameColour = RGB(76, 76, 76);
constexpr int kArrowRightInset = 12; // the arrow and the text it pushes in
constexpr int kArrowHalfWidth = 4;
constexpr int kArrowHeight = 4;
constexpr int kArrowHoverBoost = 50;
constexpr int kSwatchRightInset = 12;
constexpr int kSwatchInset = 3;
constexpr int kLeftTextIndent = 10;
constexpr int kCheckTextBand = 23;
constexpr int kFocusInset = 2;

// Adds 50 to each channel and stops at 255, so 155 becomes 205 and 220 becomes 255. Without the
// cap the cast to BYTE would wrap 270 round to 14, a nearly black channel.
COLORREF Brighten(COLORREF c) {
    auto up = [](int v) { return static_cast<BYTE>(std::min(255, v + kArrowHoverBoost)); };
    return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

} // namespace

CImageObj* CPngButtonEx::s_pHoverOverlay = nullptr;

CPngButtonEx::CPngButtonEx() {
    m_brFrame.CreateSolidBrush(kFrameColour);
    // The platform answers Windows 10, so the newer face applies.
    m_font.CreateFont(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, CHINESEBIG5_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, u"微软雅黑");
    // Points at a member of this same object; an owner that substitutes its own font must keep
    // that font alive as long as the button can paint.
    m_pTextFont = &m_font;
}

// The window goes while the fonts, brush and image are still alive and the overrides of this class
// still answer its last messages. In the base destructor both would already be gone.
CPngButtonEx::~CPngButtonEx() {
    DestroyWindow();
}

// The flags and the click message are set before the window exists, because messages can arrive
// while it is being created.
BOOL CPngButtonEx::Create(LPCTSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID, UINT nClickMessage) {
    m_nClickMessage = nClickMessage;
    m_bPressed = FALSE;
    m_bChecked = FALSE;
    m_bHover = FALSE;
    return CSkinClickTracker::CreateControl(*this, lpszText, rect, pParentWnd, nID);
}

// OnMouseMove skips hover while the button is disabled, so a cursor already resting on it would
// bring no hover look until it moved. The posted move stands in for that and is handled after this
// call returns.
BOOL CPngButtonEx::EnableButton(BOOL bEnable) {
    const BOOL bResult = EnableWindow(bEnable);
    if (bEnable) {
        CPoint pt;
        GetCursorPos(&pt);
        ScreenToClient(&pt);
        CRect rc;
        GetClientRect(&rc);
        if (rc.PtInRect(pt))
            PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    }
    Invalidate();
    return bResult;
}

BOOL CPngButtonEx::SetTooltip(LPCTSTR lpszText, int nDelay) {
    if (!CSkinClickTracker::SetTipText(*this, m_ToolTip, lpszText))
        return FALSE;
    m_ToolTip.SetDelayTime(TTDT_AUTOMATIC, nDelay);
    return TRUE;
}

// The order of the tests is the priority. Disabled wins over everything; check mode then ignores
// pressed and hover, so such a button changes its look when the click completes; pressed beats
// hover. With both m_bPressed and m_bHover set the result is 1, or 0 in check mode while
// unchecked.
int CPngButtonEx::GetImageState() const {
    if (!IsWindowEnabled())
        return 3;
    if (m_bCheckMode)
        return m_bChecked ? 1 : 0;
    if (m_bPressed)
        return 1;
    return m_bHover ? 2 : 0;
}

BOOL CPngButtonEx::PreTranslateMessage(MSG* pMsg) {
    CSkinClickTracker::RelayToTip(m_ToolTip, pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

// TRUE tells Windows the background is done. OnPaint fills the whole client area itself, and a
// separate erase before it would flicker.
BOOL CPngButtonEx::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CPngButtonEx::DrawButtonText(CDC* pDC, CRect rcText, UINT nFormat) {
    CString strText;
    GetWindowText(strText);
    if (strText.IsEmpty())
        return;
    pDC->SetBkMode(TRANSPARENT);
    // An enabled caption reads on the face its image gives it (a white caption on a pale face is deepened).
    const COLORREF face = pDC->GetPixel(rcText.CenterPoint());
    // The face is sampled before any text is drawn, so the image must already be in pDC. GetPixel
    // gives CLR_INVALID for a point outside the clipping region; the plain text colour is used
    // then. The disabled colour is taken as it is, with no adjustment.
    pDC->SetTextColor(!IsWindowEnabled() ? m_clrDisabledText
                      : face == CLR_INVALID ? m_clrText
                                            : LegibleOnFill(m_clrText, face));
    CFont* pOldFont = pDC->SelectObject(m_pTextFont ? m_pTextFont : &m_font);
    if (m_nCharSpacing == 0) {
        pDC->DrawText(strText, &rcText, nFormat);
    } else {
        // Extra pixels between the characters: laid out one by one, on one line, centred vertically.
        const int n = strText.GetLength();
        // There is one gap fewer than there are characters: three characters 10 wide with spacing
        // 2 take 2 * 2 + 30 = 34 pixels, and centred in a 100-pixel rectangle they start at 33.
        // nFormat counts here for DT_CENTER alone; the ellipsis flag has no effect.
        int nWidth = m_nCharSpacing * (n - 1);
        for (int i = 0; i < n; ++i)
            nWidth += pDC->GetTextExtent(strText.Mid(i, 1)).cx;
        const int nHeight = pDC->GetTextExtent(strText).cy;
        int x = (nFormat & DT_CENTER) ? rcText.left + (rcText.Width() - nWidth) / 2 : rcText.left;
        const int y = rcText.top + (rcText.Height() - nHeight) / 2;
        for (int i = 0; i < n; ++i) {
            const CString ch = strText.Mid(i, 1);
            pDC->TextOut(x, y, ch);
            x += pDC->GetTextExtent(ch).cx + m_nCharSpacing;
        }
    }
    pDC->SelectObject(pOldFont);
}

// Paints from back to front: background, swatch or image, frame, arrow, caption, hover overlay,
// focus mark. The caption and the focus mark pick their colours from pixels already drawn, so they
// have to stay behind the image in this order.
void CPngButtonEx::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paintDC, rc);

    dc.FillSolidRect(&rc, m_bShowBorder && m_bPressed ? m_clrPressedBk : m_clrBk);
    if (m_bSwatch) {
        // The right edge gives up 12 pixels, then all sides shrink by 3: a 60 by 20 button gets a
        // swatch from 3 to 45 across and 3 to 17 down.
        CRect rcSwatch = rc;
        rcSwatch.right -= kSwatchRightInset;
        rcSwatch.DeflateRect(kSwatchInset, kSwatchInset);
        dc.FillSolidRect(&rcSwatch, m_clrSwatch);
    } else {
        m_Image.DrawPng(&dc, rc, GetImageState());
    }
    if (m_bShowBorder)
        dc.FrameRect(&rc, &m_brFrame);
    if (m_bShowArrow) {
        // On a 100 by 24 button y is 10 and the corners are (88,10), (96,10) and (92,14): a
        // triangle pointing down.
        const int y = rc.top + (rc.Height() - kArrowHeight) / 2;
        const POINT triangle[3] = {{rc.right - kArrowRightInset, y},
                                   {rc.right - kArrowRightInset + 2 * kArrowHalfWidth, y},
                                   {rc.right - kArrowRightInset + kArrowHalfWidth, y + kArrowHeight}};
        CBrush brush(m_bHover ? Brighten(m_clrArrowFill) : m_clrArrowFill);
        CPen pen(PS_SOLID, 1, m_bHover ? Brighten(m_clrArrowLine) : m_clrArrowLine);
        CBrush* pOldBrush = dc.SelectObject(&brush);
        CPen* pOldPen = dc.SelectObject(&pen);
        dc.Polygon(triangle, 3);
        // The old pen and brush go back before the local ones are destroyed, since GDI does not
        // delete an object that is still selected.
        dc.SelectObject(pOldPen);
        dc.SelectObject(pOldBrush);
    }
    if (!m_bSwatch) {
        CRect rcText = rc;
        UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        if (m_bLeftAlign) {
            rcText.left += kLeftTextIndent;
        } else {
            nFormat |= DT_CENTER;
            if (m_bShowArrow)
                rcText.right -= kArrowRightInset;
        }
        DrawButtonText(&dc, rcText, nFormat);
    }
    // The overlay stops one pixel row above the bottom edge.
    if (m_bShowHoverOverlay && m_bHover && s_pHoverOverlay)
        s_pHoverOverlay->DrawPng(&dc, CRect(rc.left, rc.top, rc.right, rc.bottom - 1), 0);
    if (m_bTakesFocus && GetFocus() == this) {
        // The focus mark: a frame inside the edge in the caption's colour, which reads on the face.
        CRect rcMark = rc;
        rcMark.DeflateRect(kFocusInset, kFocusInset);
        const COLORREF face = dc.GetPixel(rcMark.left + 1, rcMark.top + 1);
        CBrush mark(face == CLR_INVALID ? m_clrText : LegibleOnFill(m_clrText, face));
        dc.FrameRect(&rcMark, &mark);
    }
}

void CPngButtonEx::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    if (m_bTakesFocus)
        Invalidate();
}

void CPngButtonEx::OnKillFocus(CWnd* pNewWnd) {
    if (m_bTakesFocus) {
        m_bPressed = FALSE; // a Space held while the focus leaves presses nothing
        Invalidate();
    }
    CWnd::OnKillFocus(pNewWnd);
}

// Auto-repeat while Space is held just sets the flag again; the click waits for the key to come
// up.
void CPngButtonEx::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (m_bTakesFocus && nChar == VK_SPACE && IsWindowEnabled()) {
        m_bPressed = TRUE;
        Invalidate();
        return;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

// The m_bPressed test drops a release whose press was cancelled or lost with the focus. If the
// button was disabled while Space was down, the press ends without a click.
void CPngButtonEx::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (m_bTakesFocus && nChar == VK_SPACE && m_bPressed) {
        // Space released on the pressed button is its click, as a release of the mouse inside it is.
        m_bPressed = FALSE;
        Invalidate();
        if (IsWindowEnabled()) {
            OnClickCompleted();
            CSkinClickTracker(*this, m_bHover, m_bPressed)
                .NotifyOwner(m_nClickMessage, static_cast<WPARAM>(GetDlgCtrlID()));
        }
        return;
    }
    CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CPngButtonEx::TrackHover(CPoint point) {
    CSkinClickTracker(*this, m_bHover, m_bPressed).TrackHover(point);
}

// The test matters for a move posted by EnableButton that is handled after the button has been
// disabled again.
void CPngButtonEx::OnMouseMove(UINT nFlags, CPoint point) {
    if (IsWindowEnabled())
        TrackHover(point);
    CWnd::OnMouseMove(nFlags, point);
}

void CPngButtonEx::OnMouseLeave() {
    CSkinClickTracker(*this, m_bHover, m_bPressed).EndHover();
    CWnd::OnMouseLeave();
}

void CPngButtonEx::OnLButtonDown(UINT nFlags, CPoint point) {
    CSkinClickTracker(*this, m_bHover, m_bPressed).Press(TRUE);
    CWnd::OnLButtonDown(nFlags, point);
}

void CPngButtonEx::OnLButtonUp(UINT nFlags, CPoint point) {
    // A release with no press on this button, as after dragging in from elsewhere, is no click.
    if (m_bPressed && IsWindowEnabled()) {
        CSkinClickTracker tracker(*this, m_bHover, m_bPressed);
        // Only a release inside completes the click: the state changes and the owner hears of it once.
        if (tracker.Release(point)) {
            OnClickCompleted();
            tracker.NotifyOwner(m_nClickMessage, static_cast<WPARAM>(GetDlgCtrlID()));
        }
    }
    CWnd::OnLButtonUp(nFlags, point);
}

void CPngButtonEx::OnCancelMode() {
    // A box came over the press (of the mouse or of Space): it ends with no click.
    CSkinClickTracker(*this, m_bHover, m_bPressed).Cancel();
    CWnd::OnCancelMode();
}

// Flips on each click, in check mode or not; GetImageState looks at the flag in check mode alone.
void CPngButtonEx::OnClickCompleted() {
    m_bChecked = !m_bChecked;
}

// Both flags flip, but they are separate members and can differ if an owner sets just one. The
// look follows m_bBoxChecked.
void CPngCheckBox::OnClickCompleted() {
    m_bBoxChecked = !m_bBoxChecked;
    CPngButtonEx::OnClickCompleted();
}

// Chooses the frame itself instead of calling GetImageState, so pressed and hover do not show, nor
// do the arrow, border, overlay and focus mark of the base class.
void CPngCheckBox::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paintDC, rc);
    dc.FillSolidRect(&rc, m_clrBk);
    m_Image.DrawPng(&dc, rc, !IsWindowEnabled() ? 3 : (m_bBoxChecked ? 1 : 0));

    CString strText;
    GetWindowText(strText);
    if (strText.IsEmpty())
        return;
    CRect rcText = rc;
    // An offset of 30 in a button 60 high puts the text band at 30 to 53; the default of -1 keeps
    // the whole client area.
    if (m_nTextOffset >= 0 && m_nTextOffset < rc.Height())
        rcText = CRect(1, m_nTextOffset, rc.right - 1, m_nTextOffset + kCheckTextBand);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_clrText); // the same colour when disabled
    CFont* pOldFont = dc.SelectObject(m_pTextFont ? m_pTextFont : &m_font);
    dc.DrawText(strText, &rcText, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    dc.SelectObject(pOldFont);
}
