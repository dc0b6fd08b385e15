/*
 * Freezes a picture of a window into a memory DC, lays a popup over that window and lets the user
 * drag a rectangle on the frozen picture. Start must succeed before painting has anything to copy.
 * The mouse handlers share the anchor and the dragging flag, and SelectTo turns them into the
 * normalised rectangle that OnPaint frames.
 */
#include "frame/RegionCapture.h"

#include <algorithm>

#include "core/LogWriter.h"
#include "platform/Desktop.h"
#include "platform/WindowDC.h"

// A bitmap cannot be deleted while a DC holds it, so the DC gets its first bitmap back before the
// members are destroyed.
CRegionCapture::~CRegionCapture() {
    if (m_pOldBitmap)
        m_dcPicture.SelectObject(m_pOldBitmap);
}

BOOL CRegionCapture::Start(CWnd* pTarget) {
    if (!pTarget || !pTarget->GetSafeHwnd())
        return FALSE;
    // The picture is taken before the popup exists, so the popup cannot appear in it.
    if (!CaptureWindow(pTarget->m_hWnd, m_bmpPicture)) {
        WriteLog(1, u"region capture: the view could not be captured");
        return FALSE;
    }
    if (!m_dcPicture.CreateCompatibleDC(nullptr))
        return FALSE;
    m_pOldBitmap = m_dcPicture.SelectObject(&m_bmpPicture);
    CRect rc;
    pTarget->GetClientRect(&rc);
    pTarget->ClientToScreen(&rc);
    const LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_CROSS));
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls, u"", WS_POPUP | WS_VISIBLE, rc, pTarget, 0))
        return FALSE;
    SetForegroundWindow();
    SetFocus();
    return TRUE;
}

LRESULT CRegionCapture::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUIT) {
        DestroyWindow();
        return 0;
    }
    return CCaptureWnd::WindowProc(message, wParam, lParam);
}

BOOL CRegionCapture::OnEraseBkgnd(CDC*) {
    return TRUE; // the picture covers the whole client area
}

void CRegionCapture::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &m_dcPicture, 0, 0, SRCCOPY);
    if (m_rcSelection.IsRectEmpty())
        return;
    CRect frame = m_rcSelection;
    // The frame grows outwards and leaves the selected pixels uncovered: a selection of
    // (10,10)-(50,40) gets lines at (9,9)-(51,41) and (8,8)-(52,42).
    for (int i = 0; i < kSelectionLine; ++i) {
        frame.InflateRect(1, 1);
        dc.Draw3dRect(&frame, kSelectionColor, kSelectionColor);
    }
}

void CRegionCapture::SelectTo(CPoint point) {
    CRect rc;
    GetClientRect(&rc);
    // Mouse capture delivers points outside the window, even negative ones. In a 300 by 150
    // client, an anchor of (100,80) and a pointer at (-5,200) give (0,80)-(100,150).
    point.x = std::clamp<int>(point.x, rc.left, rc.right);
    point.y = std::clamp<int>(point.y, rc.top, rc.bottom);
    m_rcSelection.SetRect(std::min(m_ptAnchor.x, point.x), std::min(m_ptAnchor.y, point.y),
                          std::max(m_ptAnchor.x, point.x), std::max(m_ptAnchor.y, point.y));
    Invalidate(FALSE);
}

void CRegionCapture::OnLButtonDown(UINT, CPoint point) {
    // The selection is replaced only once the pointer moves: the clicks of the double click that saves keep it.
    m_ptAnchor = point;
    m_bDragging = TRUE;
    SetCapture();
}

void CRegionCapture::OnMouseMove(UINT, CPoint point) {
    if (m_bDragging && point != m_ptAnchor)
        SelectTo(point);
}

void CRegionCapture::OnLButtonUp(UINT, CPoint point) {
    if (!m_bDragging)
        return;
    if (point != m_ptAnchor)
        SelectTo(point);
    m_bDragging = FALSE;
    ReleaseCapture();
}

BOOL CRegionCapture::OnSetCursor(CWnd*, UINT, UINT) {
    ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
    return TRUE;
}
