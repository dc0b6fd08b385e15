/*
 * A button drawn from an image that holds one frame per state side by side or stacked, with the
 * caption on top. The mouse handlers pass the hover and press flags to a short-lived
 * CSkinClickTracker, GetFrameIndex turns those flags into a frame number, and OnPaint cuts that
 * frame out of the image. A completed click reaches the owner as m_nClickMessage with the control
 * id.
 */
#include "ui/skin/PngButton2.h"

#include <memory>

#include "platform/GdiPlus.h"
#include "platform/WindowDC.h"
#include "ui/skin/SkinClickTracker.h"

namespace {

constexpr int kDisabledFrame = 3;

} // namespace

CPngButton2::~CPngButton2() {
    // The window goes while this object is still whole; in a base destructor its messages would no
    // longer reach the overrides here.
    DestroyWindow();
}

BOOL CPngButton2::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The button type is a number in the low style bits, not a set of flags, so the caller's type
    // is cleared before the owner-drawn one is put in.
    return CButton::Create(lpszCaption, (dwStyle & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, pParentWnd, nID);
}

void CPngButton2::SetImage(LPCTSTR lpszPath, int nFrames, BOOL bVertical) {
    m_strPngPath = lpszPath ? CString(lpszPath) : CString();
    // OnPaint divides by the frame count, so it must never be below 1.
    m_nFrameCount = nFrames < 1 ? 1 : nFrames;
    m_bVertical = bVertical;
    // Cleared first, so a file that does not load leaves 0 by 0 and not the size of the previous
    // image.
    m_nImageWidth = 0;
    m_nImageHeight = 0;
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(m_strPngPath));
    if (image && image->GetLastStatus() == Gdiplus::Ok) {
        m_nImageWidth = static_cast<int>(image->GetWidth());
        m_nImageHeight = static_cast<int>(image->GetHeight());
    }
}

int CPngButton2::GetFrameIndex() const {
    // Disabled outranks pressed, and pressed outranks hover. An image with fewer than four frames
    // has no disabled look and shows frame 0.
    if (!IsWindowEnabled())
        return m_nFrameCount >= 4 ? kDisabledFrame : 0;
    if (m_bPressed)
        return 2;
    return m_bHover ? 1 : 0;
}

BOOL CPngButton2::PreTranslateMessage(MSG* pMsg) {
    CSkinClickTracker::RelayToTip(m_ToolTip, pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

LRESULT CPngButton2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSELEAVE) {
        // The pointer is gone, so the press is dropped too and a later release finds nothing to
        // complete.
        m_bHover = FALSE;
        m_bPressed = FALSE;
        Invalidate(FALSE);
        UpdateWindow();
    }
    return CButton::WindowProc(message, wParam, lParam);
}

void CPngButton2::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    std::unique_ptr<Gdiplus::Image> image(m_strPngPath.IsEmpty() ? nullptr : Gdiplus::Image::FromFile(m_strPngPath));
    if (image && image->GetLastStatus() == Gdiplus::Ok) {
        const int w = static_cast<int>(image->GetWidth());
        const int h = static_cast<int>(image->GetHeight());
        // A two-frame image has no frame 2, so while pressed it falls back to frame 0.
        const int frame = GetFrameIndex() < m_nFrameCount ? GetFrameIndex() : 0;
        // A 96 by 20 image with four frames side by side gives frames 24 wide; the pressed one
        // starts at x 48.
        const int fw = m_bVertical ? w : w / m_nFrameCount;
        const int fh = m_bVertical ? h / m_nFrameCount : h;
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        graphics.DrawImage(image.get(), 0, 0, m_bVertical ? 0 : fw * frame, m_bVertical ? fh * frame : 0, fw, fh,
                           Gdiplus::UnitPixel);
    }
    CString strText;
    GetWindowText(strText);
    if (!strText.IsEmpty()) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(IsWindowEnabled() ? m_clrText : m_clrDisabledText);
        // Without a font of its own the caption uses the one already in the DC, and there is
        // nothing to put back.
        CFont* pOldFont = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
        dc.DrawText(strText, &rc, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        if (pOldFont)
            dc.SelectObject(pOldFont);
    }
}

void CPngButton2::OnMouseMove(UINT, CPoint point) {
    if (!IsWindowVisible())
        return;
    // Leaving the button also drops a press, so a release outside does nothing.
    if (!CSkinClickTracker(*this, m_bHover, m_bPressed).TrackHover(point, FALSE) && m_bPressed) {
        m_bPressed = FALSE;
        Invalidate(FALSE);
    }
}

// Press and release are handled here alone: the owner-drawn button's own handling would add a WM_COMMAND.
void CPngButton2::OnLButtonDown(UINT, CPoint) {
    CSkinClickTracker(*this, m_bHover, m_bPressed).Press(TRUE);
}

void CPngButton2::OnLButtonUp(UINT, CPoint point) {
    // A release without a live press, or on a disabled button, only gives back the mouse capture;
    // the owner hears nothing.
    if (!m_bPressed || !IsWindowEnabled()) {
        if (CWnd::GetCapture() == this)
            ReleaseCapture();
        return;
    }
    CSkinClickTracker tracker(*this, m_bHover, m_bPressed);
    if (tracker.Release(point, FALSE))
        tracker.NotifyOwner(m_nClickMessage, static_cast<WPARAM>(GetDlgCtrlID()));
}

void CPngButton2::OnCancelMode() {
    // A box came over the press: it ends with no click.
    CSkinClickTracker(*this, m_bHover, m_bPressed).Cancel();
    CButton::OnCancelMode();
}
