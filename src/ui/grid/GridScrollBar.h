#pragma once

// CGridScrollBar: the grid's own scroll bar, a child window drawn through CDC in the colours of the current
// theme. It keeps a SCROLLINFO (range, page, position, tracking position) and tells its parent what the user
// does with WM_VSCROLL (vertical bar) or WM_HSCROLL (horizontal bar), lParam the bar's window, exactly as a
// scroll-bar control does: arrows give line steps, the track page steps, the thumb SB_THUMBTRACK while it is
// dragged and SB_THUMBPOSITION when it is let go, each gesture ending with SB_ENDSCROLL.

#include "platform/Controls.h"
#include "platform/Wnd.h"

class CGridScrollBar : public CWnd {
public:
    CGridScrollBar() = default;
    ~CGridScrollBar() override;

    // dwStyle: WS_CHILD | WS_VISIBLE and SBS_VERT for a vertical bar.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    int GetScrollPos() const { return m_info.nPos; }
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    // A disabled bar draws no thumb and ignores the mouse.
    BOOL EnableScrollBar(BOOL bEnable);
    BOOL IsScrollBarEnabled() const { return m_bEnabled; }

    // The colour of the track, which also fills the square where a vertical and a horizontal bar meet.
    static COLORREF TrackColour();

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

private:
    bool IsVertical() const;
    // Length along the bar, thickness across it, and the thumb as [start, end) along the bar.
    int Length() const;
    int Thickness() const;
    void GetThumb(int& nStart, int& nEnd) const;
    int PosFromThumbStart(int nStart) const;
    void Notify(UINT nCode, int nPos);
    int ClampPos(int nPos) const;

    SCROLLINFO m_info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    BOOL m_bEnabled = TRUE;
    bool m_bDragging = false;
    int m_nDragOffset = 0; // press point minus thumb start, along the bar
};
