#pragma once

// CTradeVirtualWnd: the real window (control 55000) that hosts the quote tiles, windowless widgets
// (VirtualWndBase.h) called cells. It lays the cells out in rows and columns of equal size with 6-px gaps,
// scrolls them with its vertical bar and the wheel, paints them into one memory DC, routes the mouse to the cell
// under the pointer (and through it to the cell's buttons), keeps a selected cell, reports presses, moves and
// releases to a row-drag handler, shows a tip note over a cell and tells its notify window (or its parent) of the
// visible range with WM_USER+5115:
//   (1, 0) posted when the visible range may have changed (scrolling by 3 px or more, resizing);
//   (1, 1) posted when it has settled (timer 1, one second after the last change, with the range-report flag);
//   (0, address of a variable holding the cell pointer) sent when a cell's own surface is double-clicked.
// A right press also sends WM_NOTIFY NM_RCLICK from control 55000 to the parent.
//
// The owner keeps the cells (the host keeps pointers), sets the cell size, the bar's top offset, the notify
// window, the range-report flag, the drag handler and the item count, and calls RecalcLayout. Cell k of the
// vector shows logical item first visible index + k. Interface thread only.

#include <memory>
#include <vector>

#include "platform/Wnd.h"
#include "quotes/DlgTips.h"
#include "quotes/VirtualWndBase.h"
#include "ui/grid/GridScrollBar.h"

class IDragMoveCellHander;

class CTradeVirtualWnd : public CWnd, public IVirtualWndHost {
public:
    static constexpr UINT kWindowId = 55000;
    static constexpr UINT kScrollBarId = 55001;
    static constexpr int kGap = 6;
    static constexpr int kBarWidth = 16;
    static constexpr int kMinScrollStep = 3; // smaller moves neither re-arrange nor report
    static constexpr UINT_PTR kRangeTimer = 1;
    static constexpr UINT kRangeTimerMs = 1000;
    static constexpr UINT_PTR kComboTimer = 2;
    static constexpr UINT kComboTimerMs = 20;
    static constexpr UINT WM_REFRESH_COMBOS = WM_USER + 100;

    CTradeVirtualWnd();
    ~CTradeVirtualWnd() override;

    // The child window with its bar and its hidden tip note.
    BOOL Create(const RECT& rect, CWnd* pParent);
    void RecalcLayout();
    void ArrangeCells();
    // FALSE for an index outside the cells; else the old selection is deselected and the index selected.
    BOOL SelectCell(int nIndex);
    // Moves the tip note to the rectangle (client coordinates) and shows it with the text, or hides it.
    BOOL ShowTip(BOOL bShow, const CString& text, const CRect& rect);
    // Selects the whole text of every combo box attached to a cell and wanted shown, and repaints it.
    virtual void RefreshCombos();

    // The client area less a visible scroll bar.
    CRect GetContentRect() const override;
    BOOL IsScrollBarVisible() const;
    // The cell index under a client point by the row pitch; -1 when none (or the point is in a gap).
    int HitTestCell(CPoint pt) const;
    CWnd* NotifyTarget() const;

    std::vector<CVirtualWndBase*> m_cells; // not owned
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nScrollPos = 0;
    int m_nPageHeight = 0;
    int m_nHGap = 0;
    int m_nVGap = 0;
    int m_nHotIndex = -1;
    int m_nPressedIndex = -1;
    int m_nSelectedIndex = -1;
    int m_bTrackingLeave = 0;
    int m_nCellWidth = 242;
    int m_nCellHeight = 160;
    int m_nFirstVisible = 0;
    int m_nLastVisible = -1;
    std::unique_ptr<CGridScrollBar> m_pScrollBar;
    int m_nScrollBarTop = 0;
    CWnd* m_pNotifyWnd = nullptr;
    CDlgTips m_wndTip;
    int m_bReportRange = 0;
    IDragMoveCellHander* m_pDragHandler = nullptr; // not owned
    int m_nItemCount = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT nType, int cx, int cy) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnNcLButtonDown(UINT nHitTest, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnCaptureChanged(CWnd* pWnd) override;

private:
    CVirtualWndBase* CellAt(int nIndex) const;
    // Puts the position on the bar and reports the range when it moved by 3 px or more.
    void ScrollTo(int nPos, BOOL bAlwaysArrange);
    void ReportRangeChanged();
    int RowPitch() const { return m_nCellHeight + m_nVGap; }
};
