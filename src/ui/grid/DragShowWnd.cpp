/*
 * Shows a half-transparent picture of a grid row that follows the pointer during a drag. MoveTo
 * sets the size and SetImage copies the picture; DragTo then waits for enough movement before it
 * shows and moves the window, and EndDrag hides it and resets the drag state. The picture lives in
 * a memory device context that OnPaint copies from, and it stays there until the next SetImage or
 * the destructor releases it.
 */
#include "ui/grid/DragShowWnd.h"

#include <cstdlib>

#include "platform/WindowDC.h"
#include "ui/skin/MemDCLy.h"

namespace {
constexpr int kStartDistance = 5; // the pointer must move farther than this to start a drag
constexpr int kMoveDistance = 3;  // moves within this of the last point are not remembered
constexpr BYTE kAlpha = 178;
} // namespace

CDragShowWnd::CDragShowWnd() = default;

CDragShowWnd::~CDragShowWnd() {
    ReleasePicture();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDragShowWnd::Create(CWnd* pOwner) {
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
    if (!CreateEx(WS_EX_LAYERED, lpszClass, u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 500, 36,
                  pOwner ? pOwner->GetSafeHwnd() : nullptr, 0))
        return FALSE;
    SetLayeredWindowAttributes(0, kAlpha, LWA_ALPHA);
    return TRUE;
}

void CDragShowWnd::ReleasePicture() {
    if (m_dcPicture.GetSafeHdc()) {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one is
        // put back first.
        if (m_pOldPicture)
            m_dcPicture.SelectObject(m_pOldPicture);
        m_dcPicture.DeleteDC();
    }
    m_pOldPicture = nullptr;
    m_bmpPicture.DeleteObject();
}

void CDragShowWnd::MoveTo(const CRect& rect) {
    // Remembered even without a window, because SetImage and DragTo take their sizes from it.
    m_rcDrag = rect;
    if (GetSafeHwnd())
        SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

int CDragShowWnd::SetImage(CDC* pMemDC, const CRect& rcSource) {
    if (!pMemDC || !pMemDC->GetSafeHdc())
        return 0;
    ReleasePicture();
    // The remembered size serves only while there is no window; otherwise the real client area
    // decides, and the source is stretched to fit.
    CRect rc(0, 0, m_rcDrag.Width(), m_rcDrag.Height());
    if (GetSafeHwnd())
        GetClientRect(&rc);
    m_dcPicture.CreateCompatibleDC(pMemDC);
    m_bmpPicture.CreateCompatibleBitmap(pMemDC, rc.Width(), rc.Height());
    m_pOldPicture = m_dcPicture.SelectObject(&m_bmpPicture);
    m_dcPicture.StretchBlt(0, 0, rc.Width(), rc.Height(), pMemDC, rcSource.left, rcSource.top, rcSource.Width(),
                           rcSource.Height(), SRCCOPY);
    if (GetSafeHwnd())
        Invalidate(FALSE);
    return 1;
}

BOOL CDragShowWnd::DragTo(int x, int y) {
    if (!m_bPressed)
        return FALSE;
    if (!m_bStarted) {
        // With a press at x = 100 a move to 105 does nothing and 106 starts the drag. That call
        // only marks the start; the window appears on the next move.
        if (std::abs(x - m_nPressX) > kStartDistance || std::abs(y - m_nPressY) > kStartDistance) {
            m_bStarted = TRUE;
            m_bFirstMove = TRUE;
            return TRUE;
        }
        return FALSE;
    }
    m_bFirstMove = FALSE;
    if (GetSafeHwnd())
        SetWindowPos(&wndTopMost, x - m_nGrabX, y - m_nGrabY, m_rcDrag.Width(), m_rcDrag.Height(),
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Small moves add up, because they are measured from the last remembered point: from 100, 102
    // is not remembered but 104 is.
    if (std::abs(x - m_nLastX) > kMoveDistance || std::abs(y - m_nLastY) > kMoveDistance) {
        m_nLastX = x;
        m_nLastY = y;
    }
    return TRUE;
}

void CDragShowWnd::EndDrag(int, int, CWnd*) {
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
    m_bPressed = FALSE;
    m_bStarted = FALSE;
    m_bFirstMove = FALSE;
}

BOOL CDragShowWnd::OnEraseBkgnd(CDC*) {
    // Claims the background as erased, since OnPaint covers the whole client area and a separate
    // erase would flicker.
    return TRUE;
}

void CDragShowWnd::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (rc.IsRectEmpty())
        return;
    CMemDCLy mem(&dc, rc);
    if (m_dcPicture.GetSafeHdc())
        mem.BitBlt(0, 0, rc.Width(), rc.Height(), &m_dcPicture, 0, 0, SRCCOPY);
    else
        mem.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
}
