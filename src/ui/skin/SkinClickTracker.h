#pragma once

// The press, hover and release handling the skinned buttons share. A button keeps its own hover and pressed
// flags; a CSkinClickTracker is made on the spot around the window and those flags and runs one step:
// hover starts with a request for the leave notification and ends when the cursor leaves the client area,
// a press takes the focus and the capture, and a release gives the capture back and completes the click
// only when it ends inside. The button then changes its own state and tells its owner once.
// Interface thread only.

#include "platform/Controls.h"
#include "platform/Wnd.h"

class CSkinClickTracker {
public:
    CSkinClickTracker(CWnd& wnd, BOOL& bHover, BOOL& bPressed) : m_wnd(wnd), m_bHover(bHover), m_bPressed(bPressed) {}

    // Starts hover (asking for the leave notification) while the point is inside the client area, ends it
    // once it is outside; repaints on each change. TRUE when the point is inside.
    BOOL TrackHover(CPoint point, BOOL bErase = TRUE);
    // The cursor has left the window.
    void EndHover();
    // A press on an enabled window: focus, pressed and the capture. bPaintNow repaints the pressed look
    // before the capture is taken. FALSE (and nothing done) when the window is disabled.
    BOOL Press(BOOL bPaintNow = FALSE);
    // Ends the press: gives the capture back, clears pressed and repaints. TRUE when the point is inside,
    // which completes the click.
    BOOL Release(CPoint point, BOOL bErase = TRUE);
    // The press ends with no click (a box came over it, WM_CANCELMODE): pressed cleared, the capture given back,
    // repainted. TRUE when there was a press.
    BOOL Cancel();
    // Posts the click message to the parent (lParam 0).
    void NotifyOwner(UINT nMessage, WPARAM wParam) const;

    // Makes a skinned control's window with its caption and paints it; 1 when the window was made.
    static BOOL CreateControl(CWnd& wnd, LPCTSTR lpszCaption, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Sets (or replaces) the text of a button's tool tip, making the tip on first use. FALSE without a window.
    static BOOL SetTipText(CWnd& wnd, CToolTipCtrl& tip, LPCTSTR lpszText);
    // Hands a message to the button's tool tip when it has one.
    static void RelayToTip(CToolTipCtrl& tip, MSG* pMsg);

private:
    BOOL IsInside(CPoint point) const;

    CWnd& m_wnd;
    BOOL& m_bHover;
    BOOL& m_bPressed;
};

// The push button the skinned CWnd buttons build on: hover, press and click as above, the tool tip the
// button's messages are relayed to, and no background erase (the buttons paint every pixel). A click posts
// the click message (wParam 0, lParam 0) to the parent.
class CSkinClickButton : public CWnd {
public:
    BOOL m_bPressed = FALSE;
    UINT m_nClickMessage = 0;
    BOOL m_bHover = FALSE;
    CToolTipCtrl m_ToolTip;

protected:
    // bClickNeedsHover: a release inside completes the click only while the button shows hover.
    explicit CSkinClickButton(BOOL bClickNeedsHover) : m_bClickNeedsHover(bClickNeedsHover) {}

    // Clears pressed and hover, keeps the click message and makes the window; 1 when it was made.
    BOOL CreateButton(LPCTSTR lpszCaption, const RECT& rect, CWnd* pParentWnd, UINT nID, UINT nClickMessage);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnCancelMode() override;

    // The press ended inside: the variants change their state here, before the owner is told.
    virtual void OnClickCompleted() {}

private:
    BOOL m_bClickNeedsHover;
};
