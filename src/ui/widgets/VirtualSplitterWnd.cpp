/*
 * Moves a bar with the mouse: a press sets m_bDragging, each move asks the screen to shift the bar
 * within the two limits, and the release clears the flag and tells the handler. Moves and releases
 * that come without a press are ignored.
 */
#include "ui/widgets/VirtualSplitterWnd.h"

#include <algorithm>

#include "ui/widgets/VirtualScreen.h"

void CVirtualSplitterWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_cx = cx;
    m_cy = cy;
}

void CVirtualSplitterWnd::OnSize(int cx, int cy) {
    m_cx = cx;
    m_cy = cy;
}

void CVirtualSplitterWnd::OnDraw(int nLayer, CDC* pDC) {
    if (nLayer != 0 || !pDC || !m_bDragging)
        return;
    pDC->FillSolidRect(0, 0, m_cx, m_cy, m_clrDrag);
}

BOOL CVirtualSplitterWnd::OnSetCursor(int x, int y) {
    // A drag keeps its cursor even when the pointer has left the bar.
    if (!m_bDragging && (x < 0 || y < 0 || x >= m_cx || y >= m_cy))
        return FALSE;
    if (m_nOrientation == 0)
        SetCursor(LoadCursor(nullptr, IDC_SIZENS));
    else if (m_nOrientation == 1)
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    return TRUE;
}

void CVirtualSplitterWnd::OnLButtonDown(int x, int y) {
    if (m_bDragging)
        return;
    m_bDragging = TRUE;
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

void CVirtualSplitterWnd::OnMouseMove(int x, int y) {
    if (!m_bDragging || !m_pScreen || (m_nOrientation != 0 && m_nOrientation != 1))
        return;
    const bool vertical = m_nOrientation == 1;
    // std::clamp needs its low bound not above the high one, so a crossed range collapses onto the
    // minimum: limits 10 and 5 give d = 10 wherever the pointer is.
    const int d = std::clamp(vertical ? x : y, m_nMinOffset, std::max(m_nMinOffset, m_nMaxOffset));
    m_nMinOffset -= d;
    m_nMaxOffset -= d;
    const POINT origin = m_pScreen->GetWndOrigin(this);
    POINT topLeft = vertical ? POINT{origin.x + d - m_cx / 2, origin.y} : POINT{origin.x, origin.y + d - m_cy / 2};
    // MoveWnd takes the parent's coordinates; the parent's origin is the splitter's less its own offset.
    const RECT own = m_pScreen->GetWndRect(this);
    topLeft.x -= origin.x - own.left;
    topLeft.y -= origin.y - own.top;
    m_pScreen->MoveWnd(this, RECT{topLeft.x, topLeft.y, topLeft.x + m_cx, topLeft.y + m_cy});
}

void CVirtualSplitterWnd::OnLButtonUp(int x, int y) {
    if (!m_bDragging)
        return;
    // Cleared before the handler runs, so a further release during that call stops at the guard.
    m_bDragging = FALSE;
    if (m_pHandler)
        m_pHandler->OnSplitterMoved(m_nID);
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}
