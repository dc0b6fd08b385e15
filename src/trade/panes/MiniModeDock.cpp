/*
 * Works out, on rectangles handed in by reference, where a dragged mini window docks, how a docked
 * one slides away and returns, which part of its frame a point is on, and how small a resize may
 * make it. DockOnMoving records the docked side and the height to restore in the caller's
 * MiniDockState, and SlideStep takes such a side to choose its axis and its end position. The
 * functions keep nothing between calls, so the caller has to pass the same state on each move and
 * the rectangle from the last step into the next one.
 */
#include "trade/panes/MiniModeDock.h"

#include <algorithm>

#include "platform/Messages.h"
#include "platform/Wnd.h"

namespace {
constexpr int kSnapDistance = 2;
constexpr int kCaptionHeight = 32;
constexpr int kRightZoneTop = 100;
constexpr int kCornerSize = 5;
constexpr int kRightZoneWidth = 2;
constexpr int kBottomZoneHeight = 2;
constexpr int kSlideSteps = 10;
} // namespace

bool DockOnMoving(const MiniDockScreen& screen, MiniDockState& state, int nCurrentHeight, RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // The sides are tested before the top, so a window dragged into an upper corner docks at the
    // side. With cx 1920 and a width of 300, a right edge at 1919 gives left 1620 and right 1920.
    if (r.left <= kSnapDistance || r.right >= screen.cx - kSnapDistance) {
        // Later moves along the edge arrive with the stretched height; saving that would lose the
        // height to go back to.
        if (!state.bStretched)
            state.nNormalHeight = nCurrentHeight;
        const bool left = r.left <= kSnapDistance;
        r.left = left ? 0 : screen.cx - width;
        r.right = r.left + width;
        r.top = -screen.edge;
        r.bottom = screen.cy - screen.taskbar;
        state.bStretched = true;
        state.nDockSide = left ? kDockLeft : kDockRight;
        return false;
    }
    if (r.top < kSnapDistance) {
        r.top = -screen.edge;
        r.bottom = height - screen.edge;
        state.nDockSide = kDockTop;
        return false;
    }
    if (state.bStretched) {
        r.bottom = r.top + state.nNormalHeight;
        state.bStretched = false;
    }
    state.nDockSide = kDockNone;
    return true;
}

bool SlideStep(const MiniDockScreen& screen, int nSide, bool bOut, RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    bool done = false;
    switch (nSide) {
    case kDockTop: {
        // Whole-number division: a height of 400 moves 40 pixels a step, and one below 10 gives
        // step 0, which the tests below turn into a jump to the end so that the slide still
        // finishes.
        const int step = height / kSlideSteps;
        if (bOut) {
            int bottom = r.bottom - step;
            if (bottom <= kMiniDockStrip || step <= 0) {
                bottom = kMiniDockStrip;
                done = true;
            }
            r.bottom = bottom;
            r.top = bottom - height;
        } else {
            int top = r.top + step;
            if (top >= -screen.edge || step <= 0) {
                top = -screen.edge;
                done = true;
            }
            r.top = top;
            r.bottom = top + height;
        }
        return done;
    }
    case kDockLeft:
    case kDockRight: {
        const int step = width / kSlideSteps;
        int left = r.left;
        if (nSide == kDockLeft) {
            const int limit = bOut ? kMiniDockStrip - width : 0; // right edge at the strip, or left edge at 0
            left += bOut ? -step : step;
            if ((bOut ? left <= limit : left >= limit) || step <= 0) {
                left = limit;
                done = true;
            }
        } else {
            const int limit = bOut ? screen.cx - kMiniDockStrip : screen.cx - width;
            // At the right edge, out of view means a growing left: with cx 1920 and width 200 it
            // runs from 1720 by 20 a step and is clamped at 1918.
            left += bOut ? step : -step;
            if ((bOut ? left >= limit : left <= limit) || step <= 0) {
                left = limit;
                done = true;
            }
        }
        r.left = left;
        r.right = left + width;
        r.top = -screen.edge;
        r.bottom = screen.cy - screen.taskbar;
        return done;
    }
    // An undocked window has nowhere to slide, so it counts as finished at once and r stays as it
    // was.
    default:
        return true;
    }
}

int MiniHitZone(int w, int h, const RECT* pCaptionButtons, int nButtons, CPoint pt, bool bInPlace, bool bDocked) {
    if (!bInPlace)
        return 0;
    const CRect caption(0, 0, w, kCaptionHeight);
    if (caption.PtInRect(pt)) {
        bool onButton = false;
        for (int i = 0; i < nButtons; ++i)
            onButton = onButton || CRect(pCaptionButtons[i]).PtInRect(pt);
        if (!onButton)
            return HTCAPTION;
    }
    if (bDocked)
        return 0;
    // Tested before the bottom edge, whose strip also covers these pixels and would otherwise turn
    // the corner into a height-only resize.
    if (CRect(w - kCornerSize, h - kCornerSize, w, h).PtInRect(pt))
        return HTBOTTOMRIGHT;
    if (CRect(w - kRightZoneWidth, kRightZoneTop, w, h - kCornerSize).PtInRect(pt))
        return HTRIGHT;
    if (CRect(1, h - kBottomZoneHeight, w - 1, h).PtInRect(pt))
        return HTBOTTOM;
    return 0;
}

bool ClampMiniSizing(UINT nEdge, RECT& r, int nMinWidth) {
    // A caller can raise the least width but not lower it below kMiniMinWidth.
    nMinWidth = std::max(nMinWidth, kMiniMinWidth);
    const RECT before = r;
    const bool narrow = r.right - r.left < nMinWidth;
    const bool low = r.bottom - r.top < kMiniMinHeight;
    if (!narrow && !low)
        return false;
    const bool leftEdge = nEdge == WMSZ_LEFT || nEdge == WMSZ_TOPLEFT || nEdge == WMSZ_BOTTOMLEFT;
    const bool rightEdge = nEdge == WMSZ_RIGHT || nEdge == WMSZ_TOPRIGHT || nEdge == WMSZ_BOTTOMRIGHT;
    const bool topEdge = nEdge == WMSZ_TOP || nEdge == WMSZ_TOPLEFT || nEdge == WMSZ_TOPRIGHT;
    const bool bottomEdge = nEdge == WMSZ_BOTTOM || nEdge == WMSZ_BOTTOMLEFT || nEdge == WMSZ_BOTTOMRIGHT;
    if (narrow) {
        if (leftEdge)
            r.left = r.right - nMinWidth;
        else if (rightEdge)
            r.right = r.left + nMinWidth;
    }
    if (low) {
        if (topEdge)
            r.top = r.bottom - kMiniMinHeight;
        else if (bottomEdge)
            r.bottom = r.top + kMiniMinHeight;
    }
    // Too small does not mean changed: dragging the top edge of a window that is only too narrow
    // corrects nothing and gives false.
    return r.left != before.left || r.right != before.right || r.top != before.top || r.bottom != before.bottom;
}
