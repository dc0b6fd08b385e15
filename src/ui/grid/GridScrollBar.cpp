/*
 * Draws a scroll bar and turns mouse gestures into messages for the parent. GetThumb converts the
 * position to pixels for both painting and hit-testing, so the thumb is hit where it is drawn, and
 * PosFromThumbStart converts back during a drag. Gestures never change nPos themselves: the parent
 * answers a message by calling SetScrollInfo or SetScrollPos. While a drag lasts, nTrackPos
 * follows the mouse apart from nPos.
 */
#include "ui/grid/GridScrollBar.h"

#include <algorithm>

#include "platform/WindowDC.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"

namespace {
constexpr int kMinThumb = 8;
constexpr int kTrackColour = 94; // the grid background
constexpr int kThumbColour = 99; // the grid lines
constexpr int kArrowColour = 96; // the header text

COLORREF ThemeColour(int nIndex, COLORREF fallback) {
    CColorManager* pColors = CColorManager::GetInstance();
    return pColors ? pColors->GetColor(nIndex) : fallback;
}
} // namespace

COLORREF CGridScrollBar::TrackColour() {
    return ThemeColour(kTrackColour, 0xF0F0F0);
}

CGridScrollBar::~CGridScrollBar() {
    // Destroyed here, while the object is still a full CGridScrollBar, rather than in the base
    // destructor.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CGridScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(nullptr, u"", dwStyle, rect, pParentWnd, nID);
}

bool CGridScrollBar::IsVertical() const {
    return (GetStyle() & SBS_VERT) != 0;
}

int CGridScrollBar::Length() const {
    CRect rc;
    GetClientRect(&rc);
    return IsVertical() ? rc.Height() : rc.Width();
}

int CGridScrollBar::Thickness() const {
    CRect rc;
    GetClientRect(&rc);
    return IsVertical() ? rc.Width() : rc.Height();
}

int CGridScrollBar::ClampPos(int nPos) const {
    // The last position leaves one full page in view: range 0 to 99 with page 10 gives 90. The
    // cast comes before the subtraction so that page 0 does not wrap around, and the outer max
    // keeps the upper limit from falling below nMin.
    const int nTop = std::max(m_info.nMin, m_info.nMax - std::max(static_cast<int>(m_info.nPage) - 1, 0));
    return std::clamp(nPos, m_info.nMin, nTop);
}

// With thickness 16, length 232, range 0 to 99 and page 10, the track is 200, the thumb 20 and the
// scrollable part 90. Position 45 then puts the thumb at 16 + 180 * 45 / 90 = 106, ending at 126.
void CGridScrollBar::GetThumb(int& nStart, int& nEnd) const {
    const int nArrow = Thickness();
    const int nTrack = std::max(Length() - 2 * nArrow, 0);
    const long long nRange = static_cast<long long>(m_info.nMax) - m_info.nMin + 1;
    // Nothing to scroll: start equals end, which callers read as no thumb. Returning here also
    // keeps nScrollable above zero for the division below.
    if (nRange <= 0 || m_info.nPage == 0 || static_cast<long long>(m_info.nPage) >= nRange) {
        nStart = nEnd = nArrow;
        return;
    }
    int nThumb = static_cast<int>(nTrack * static_cast<long long>(m_info.nPage) / nRange);
    // A long list still gets a thumb of kMinThumb pixels, unless the track itself is shorter.
    nThumb = std::min(std::max(nThumb, kMinThumb), nTrack);
    const long long nScrollable = nRange - m_info.nPage;
    // During a drag the thumb is placed by the tracked position, even if the parent has not moved
    // nPos yet.
    const int nPos = m_bDragging ? m_info.nTrackPos : m_info.nPos;
    nStart = nArrow + static_cast<int>((nTrack - nThumb) * static_cast<long long>(nPos - m_info.nMin) / nScrollable);
    nEnd = nStart + nThumb;
}

// The inverse of GetThumb: with its example numbers, start 106 gives 90 * (106 - 16) / 180 = 45.
// Dragging past either end is clamped to the first or last position.
int CGridScrollBar::PosFromThumbStart(int nStart) const {
    const int nArrow = Thickness();
    const int nTrack = std::max(Length() - 2 * nArrow, 0);
    int nThumbStart = 0;
    int nThumbEnd = 0;
    GetThumb(nThumbStart, nThumbEnd);
    const int nFree = nTrack - (nThumbEnd - nThumbStart);
    // The thumb fills the track, so there is no way to move and nothing to divide by.
    if (nFree <= 0)
        return m_info.nMin;
    const long long nScrollable =
        static_cast<long long>(m_info.nMax) - m_info.nMin + 1 - static_cast<long long>(m_info.nPage);
    return ClampPos(m_info.nMin + static_cast<int>(nScrollable * (nStart - nArrow) / nFree));
}

BOOL CGridScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    if (!lpScrollInfo)
        return FALSE;
    if (lpScrollInfo->fMask & SIF_RANGE) {
        m_info.nMin = lpScrollInfo->nMin;
        // A maximum below the minimum is raised to it, so the range is never reversed.
        m_info.nMax = std::max(lpScrollInfo->nMax, lpScrollInfo->nMin);
    }
    if (lpScrollInfo->fMask & SIF_PAGE)
        m_info.nPage = lpScrollInfo->nPage;
    if (lpScrollInfo->fMask & SIF_POS)
        m_info.nPos = lpScrollInfo->nPos;
    // Clamped even if only range or page changed: at position 90 with page 10, shrinking the range
    // to 0 to 49 pulls the position back to 40.
    m_info.nPos = ClampPos(m_info.nPos);
    // A parent that updates the bar in the middle of a drag must not overwrite the mouse's
    // position.
    if (!m_bDragging)
        m_info.nTrackPos = m_info.nPos;
    if (bRedraw && GetSafeHwnd())
        Invalidate(FALSE);
    return TRUE;
}

BOOL CGridScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) const {
    if (!lpScrollInfo)
        return FALSE;
    // The nMask argument selects the fields; fMask in the caller's structure is not looked at.
    if (nMask & SIF_RANGE) {
        lpScrollInfo->nMin = m_info.nMin;
        lpScrollInfo->nMax = m_info.nMax;
    }
    if (nMask & SIF_PAGE)
        lpScrollInfo->nPage = m_info.nPage;
    if (nMask & SIF_POS)
        lpScrollInfo->nPos = m_info.nPos;
    if (nMask & SIF_TRACKPOS)
        lpScrollInfo->nTrackPos = m_info.nTrackPos;
    return TRUE;
}

int CGridScrollBar::SetScrollPos(int nPos, BOOL bRedraw) {
    const int nOld = m_info.nPos;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(&si, bRedraw);
    return nOld;
}

BOOL CGridScrollBar::EnableScrollBar(BOOL bEnable) {
    const BOOL bOld = m_bEnabled;
    m_bEnabled = bEnable;
    // Disabling drops a drag in progress, so the mouse moves that follow are ignored.
    if (!bEnable)
        m_bDragging = false;
    if (GetSafeHwnd())
        Invalidate(FALSE);
    return bOld;
}

void CGridScrollBar::Notify(UINT nCode, int nPos) {
    CWnd* pParent = GetParent();
    if (!pParent)
        return;
    const UINT msg = IsVertical() ? WM_VSCROLL : WM_HSCROLL;
    // The message carries only 16 bits of the position: 70000 arrives as 4464. The full value can
    // be read with GetScrollInfo.
    pParent->SendMessage(msg, MAKEWPARAM(nCode, static_cast<WORD>(nPos)), reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL CGridScrollBar::OnEraseBkgnd(CDC*) {
    // Reports the background as done, because OnPaint fills the whole client area and erasing
    // first would flicker.
    return TRUE;
}

void CGridScrollBar::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (rc.IsRectEmpty())
        return;
    CMemDCLy mem(&dc, rc);
    const CRect local(0, 0, rc.Width(), rc.Height());
    const COLORREF crTrack = TrackColour();
    const COLORREF crThumb = ThemeColour(kThumbColour, 0xC0C0C0);
    const COLORREF crArrow = ThemeColour(kArrowColour, 0x404040);
    mem.FillSolidRect(&local, crTrack);

    const bool bVert = IsVertical();
    const int nArrow = Thickness();
    const int nLength = Length();
    // Arrows: small filled triangles pointing away from the track.
    CBrush brush(m_bEnabled ? crArrow : crThumb);
    CPen pen(PS_SOLID, 1, m_bEnabled ? crArrow : crThumb);
    CBrush* pOldBrush = mem.SelectObject(&brush);
    CPen* pOldPen = mem.SelectObject(&pen);
    const int c = nArrow / 2;
    const int s = std::max(nArrow / 4, 2);
    // The first pass draws the arrow at the start, the second the one at the far end. A vertical
    // bar 16 wide has c = 8 and s = 4, so the first tip is at (8, 6) and its base runs from (4,
    // 10) to (12, 10).
    for (int end = 0; end < 2; ++end) {
        const int mid = end == 0 ? c : nLength - c - 1;
        const int dir = end == 0 ? -1 : 1;
        POINT pts[3];
        if (bVert) {
            pts[0] = {c, mid + dir * s / 2};
            pts[1] = {c - s, mid - dir * s / 2};
            pts[2] = {c + s, mid - dir * s / 2};
        } else {
            pts[0] = {mid + dir * s / 2, c};
            pts[1] = {mid - dir * s / 2, c - s};
            pts[2] = {mid - dir * s / 2, c + s};
        }
        mem.Polygon(pts, 3);
    }
    // The old pen and brush go back before the local ones are destroyed, since GDI objects must
    // not be deleted while selected.
    mem.SelectObject(pOldPen);
    mem.SelectObject(pOldBrush);

    if (m_bEnabled) {
        int nStart = 0;
        int nEnd = 0;
        GetThumb(nStart, nEnd);
        if (nEnd > nStart) {
            const CRect thumb = bVert ? CRect(2, nStart, nArrow - 2, nEnd) : CRect(nStart, 2, nEnd, nArrow - 2);
            mem.FillSolidRect(&thumb, crThumb);
        }
    }
}

void CGridScrollBar::OnLButtonDown(UINT, CPoint point) {
    if (!m_bEnabled)
        return;
    const int at = IsVertical() ? point.y : point.x;
    const int nArrow = Thickness();
    int nStart = 0;
    int nEnd = 0;
    GetThumb(nStart, nEnd);
    if (at < nArrow) {
        Notify(SB_LINEUP, m_info.nPos);
    } else if (at >= Length() - nArrow) {
        Notify(SB_LINEDOWN, m_info.nPos);
    } else if (nEnd > nStart && at >= nStart && at < nEnd) {
        m_bDragging = true;
        // Remembering where the thumb was gripped keeps it from jumping to the pointer on the
        // first move.
        m_nDragOffset = at - nStart;
        m_info.nTrackPos = m_info.nPos;
        SetCapture();
        // Leaves without SB_ENDSCROLL, which OnLButtonUp sends when the drag ends.
        return;
    } else if (nEnd > nStart) {
        Notify(at < nStart ? SB_PAGEUP : SB_PAGEDOWN, m_info.nPos);
    } else {
        return;
    }
    Notify(SB_ENDSCROLL, m_info.nPos);
}

void CGridScrollBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // The second press of a quick double click arrives as this message; passing it on makes fast
    // clicking on an arrow count each press.
    OnLButtonDown(nFlags, point);
}

void CGridScrollBar::OnMouseMove(UINT, CPoint point) {
    if (!m_bDragging)
        return;
    const int at = IsVertical() ? point.y : point.x;
    const int nPos = PosFromThumbStart(at - m_nDragOffset);
    // Several pixels can map to one position; the parent hears only of real changes.
    if (nPos == m_info.nTrackPos)
        return;
    // Stored before the message, so a parent that asks for SIF_TRACKPOS while handling it gets the
    // new value.
    m_info.nTrackPos = nPos;
    Notify(SB_THUMBTRACK, nPos);
    Invalidate(FALSE);
}

void CGridScrollBar::OnLButtonUp(UINT, CPoint) {
    if (!m_bDragging)
        return;
    // Cleared before the messages, so the parent's SetScrollInfo call brings nTrackPos back in
    // line with nPos and the thumb is drawn from nPos again.
    m_bDragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
    Notify(SB_THUMBPOSITION, m_info.nTrackPos);
    Notify(SB_ENDSCROLL, m_info.nPos);
    Invalidate(FALSE);
}
