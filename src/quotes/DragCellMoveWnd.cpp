/*
 * Glides the picture of a dragged row to its drop target or back home, then reports the drop.
 * EndDrag picks the target and calls FlyTo, which only works out speeds and fade and starts the
 * timer. OnTimer does the moving, and the tick that finds both speeds at zero resets the window
 * and calls the handler, so a drop is delivered when the glide ends and not on release.
 */
#include "quotes/DragCellMoveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/grid/DragMoveCellHander.h"

namespace {
constexpr int kFadeSpan = 70; // percent of full opacity at the start of a glide
} // namespace

void CDragCellMoveWnd::AddTargetClass(TargetClass pClass, int nMode) {
    if (pClass)
        m_targets.push_back({pClass, nMode});
}

void CDragCellMoveWnd::SetAlpha(int nAlpha) {
    m_nAlpha = nAlpha;
    // Clamped because the cast to BYTE would wrap: 256 would become 0, fully transparent.
    if (GetSafeHwnd())
        SetLayeredWindowAttributes(0, static_cast<BYTE>(std::clamp(nAlpha, 0, 255)), LWA_ALPHA);
}

void CDragCellMoveWnd::Reset() {
    if (GetSafeHwnd()) {
        ShowWindow(SW_HIDE);
        KillTimer(kGlideTimer);
    }
    SetAlpha(kAlpha);
}

BOOL CDragCellMoveWnd::DragTo(int x, int y) {
    const BOOL bWasStarted = m_bStarted;
    const BOOL bOwned = CDragShowWnd::DragTo(x, y);
    // A drag that starts stops a glide still running from the previous one.
    if (!bWasStarted && m_bStarted && GetSafeHwnd())
        KillTimer(kGlideTimer);
    return bOwned;
}

void CDragCellMoveWnd::EndDrag(int bCancel, int x, int y) {
    if (bCancel) {
        if (GetSafeHwnd())
            ShowWindow(SW_HIDE);
        m_hTarget = nullptr;
    } else if (m_bPressed && m_bStarted) {
        m_hTarget = FindTarget(x, y);
        // Without a target the picture goes home: the press point less the grab offset.
        CPoint destination(m_nPressX - m_nGrabX, m_nPressY - m_nGrabY);
        if (m_hTarget) {
            CRect target;
            ::GetWindowRect(m_hTarget, &target);
            destination.x = (target.left + target.right) / 2 - m_rcDrag.Width() / 2;
            destination.y = (target.top + target.bottom) / 2 - m_rcDrag.Height() / 2;
        }
        FlyTo(destination);
    }
    m_bPressed = FALSE;
    m_bStarted = FALSE;
    m_bFirstMove = FALSE;
}

HWND CDragCellMoveWnd::FindTarget(int x, int y) const {
    for (const Target& t : m_targets)
        if (HWND found = FindTargetWindow(t.pClass, t.nMode, x, y))
            return found;
    return nullptr;
}

HWND CDragCellMoveWnd::FindTargetWindow(TargetClass pClass, int nMode, int x, int y) const {
    if (nMode != 1 || !m_pMainView || !m_pMainView->GetSafeHwnd())
        return nullptr;
    CPoint pt(x, y);
    m_pMainView->ScreenToClient(&pt);
    const HWND child = ChildWindowFromPointEx(m_pMainView->GetSafeHwnd(), pt, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    // ChildWindowFromPointEx answers with the parent itself when no child lies under the point,
    // which counts as no target.
    if (!child || child == m_pMainView->GetSafeHwnd())
        return nullptr;
    CWnd* wnd = CWnd::FromHandle(child);
    return wnd && pClass(wnd) ? child : nullptr;
}

void CDragCellMoveWnd::FlyTo(CPoint destination) {
    CRect now(m_nLastX - m_nGrabX, m_nLastY - m_nGrabY, 0, 0);
    if (GetSafeHwnd())
        GetWindowRect(&now);
    // A speed v that falls by one each tick covers v(v+1)/2, hence the root of twice the distance:
    // 200 pixels give 20, and 20+19+...+1 = 210.
    m_nGlideX = static_cast<int>(std::sqrt(2.0f * static_cast<float>(std::abs(now.left - destination.x))));
    m_nGlideY = static_cast<int>(std::sqrt(2.0f * static_cast<float>(std::abs(now.top - destination.y))));
    // Guards the division; with both speeds zero the first tick ends the glide.
    if (m_nGlideX != 0 || m_nGlideY != 0)
        m_nFadeStep = kFadeSpan / std::max(m_nGlideX, m_nGlideY);
    if (now.left > destination.x)
        m_nGlideX = -m_nGlideX;
    if (now.top > destination.y)
        m_nGlideY = -m_nGlideY;
    m_nTick = 0;
    if (GetSafeHwnd())
        SetTimer(kGlideTimer, kGlideTimerMs);
}

void CDragCellMoveWnd::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kGlideTimer) {
        CDragShowWnd::OnTimer(nIDEvent);
        return;
    }
    if (m_nGlideX == 0 && m_nGlideY == 0) {
        Reset();
        // Copied and cleared before the call, so the handler runs with no target pending.
        const HWND target = m_hTarget;
        m_hTarget = nullptr;
        if (target && m_pHandler)
            m_pHandler->DropCell(target);
        return;
    }
    CRect now;
    GetWindowRect(&now);
    SetWindowPos(&wndTopMost, now.left + m_nGlideX, now.top + m_nGlideY, now.Width(), now.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const auto towardZero = [](int v) { return v > 0 ? v - 1 : (v < 0 ? v + 1 : 0); };
    m_nGlideX = towardZero(m_nGlideX);
    m_nGlideY = towardZero(m_nGlideY);
    // With speed 20 the step is 70 / 20 = 3, so alpha goes from 178 down to (70 - 57) * 255 / 100
    // = 33.
    SetAlpha((kFadeSpan - m_nFadeStep * m_nTick) * 255 / 100);
    if (kFadeSpan - m_nFadeStep * (m_nTick + 1) >= 0)
        ++m_nTick;
}
