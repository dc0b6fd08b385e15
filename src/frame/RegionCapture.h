#pragma once

// CRegionCapture: the window of a region capture of the main view ("save picture to file"). It lies over the view
// and shows the view as it was when the capture began; the user drags a rectangle over it with the left button
// (a new drag replaces the selection; a click without a move keeps it). The main frame ends the capture: a double click
// saves the selection, the right button or Escape drops it (CScreenshot::Capture). The window ends itself on WM_QUIT.
// Interface thread only.

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "ui/skin/Screenshot.h"

class CRegionCapture : public CCaptureWnd {
public:
    static constexpr COLORREF kSelectionColor = RGB(255, 64, 64);
    static constexpr int kSelectionLine = 2;

    CRegionCapture() = default;
    ~CRegionCapture() override;

    // Over pTarget's client area (screen placement), showing it as it is now, topmost and with the focus.
    // FALSE when the view cannot be captured or the window cannot be made.
    BOOL Start(CWnd* pTarget);

    CRect GetSelectionRect() const override { return m_rcSelection; }
    CDC* GetPictureDC() override { return &m_dcPicture; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

private:
    void SelectTo(CPoint point);

    CBitmap m_bmpPicture;
    CDC m_dcPicture;
    CBitmap* m_pOldBitmap = nullptr;
    CRect m_rcSelection;
    CPoint m_ptAnchor;
    BOOL m_bDragging = FALSE;
};
