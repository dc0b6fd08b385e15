#pragma once

// CVirtualWnd: a windowless widget. Charts, title bars, tick lists and price ladders are widgets living on a
// CVirtualScreen, the one real child window of their host view, which keeps each widget's rectangle, parent,
// visibility, timers and hosted controls and calls the operations below. Every point a widget receives is in
// its own coordinates (relative to its top-left corner); (-1, -1) given to a button-up means the press was
// cancelled (the pointer left the screen window or another window took the mouse).
//
// The widget's owner (usually its host view, as a member) keeps it alive as long as the screen; the screen
// never deletes a widget. Interface thread only.

#include "platform/DC.h"
#include "platform/Messages.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

class CVirtualScreen;

class CVirtualWnd : public CCmdTarget {
public:
    CVirtualWnd() = default;
    ~CVirtualWnd() override = default;

    // Registered on the screen by AddWnd (once). The base stores nothing; widgets keep the screen themselves.
    virtual void OnCreate(CVirtualScreen* pScreen, int cx, int cy) {}
    // Never called by the screen; for the owner.
    virtual void OnDestroy() {}
    // MoveWnd gave the widget a new rectangle (also when its size stayed).
    virtual void OnSize(int cx, int cy) {}
    // Paint on layer nLayer (-1: straight on the window after the top layer was copied to it). The DC's
    // viewport origin is the widget's top-left and its clip the widget's visible part.
    virtual void OnDraw(int nLayer, CDC* pDC) {}
    // A press hit the widget: TRUE makes it the focus widget.
    virtual BOOL CanFocus() { return TRUE; }
    // After every mouse event, asked of the widget under the pointer and then of its ancestors until one sets
    // the cursor and answers TRUE.
    virtual BOOL OnSetCursor(int x, int y) { return FALSE; }
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    // To the pressed widget while a button is down (even outside it), else to the widget under the pointer.
    virtual void OnMouseMove(int x, int y) {}
    // The wheel delta of the message; to the focus widget.
    virtual void OnMouseWheel(int nDelta) {}
    // To the widget that received the last button release.
    virtual void OnLButtonDblClk(int x, int y) {}
    virtual void OnLButtonDown(int x, int y) {}
    // To the widget that got the press; (-1, -1) when cancelled.
    virtual void OnLButtonUp(int x, int y) {}
    virtual void OnRButtonDown(int x, int y) {}
    virtual void OnRButtonUp(int x, int y) {}
    // Key-up and characters go to the focus widget.
    virtual void OnKeyUp(UINT nChar) {}
    // Not routed by the screen: the host view calls it on the screen's focus widget.
    virtual void OnKeyDown(UINT nChar) {}
    virtual void OnChar(UINT nChar) {}
    // A scroll bar hosted by this widget moved to nPos.
    virtual void OnScroll(int nID, int nPos) {}
    // A timer set with SetWndTimer fired; nIDEvent is the widget's own id.
    virtual void OnTimer(int nIDEvent) {}
    // A message registered with RegisterMessage reached the screen window.
    virtual void OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) {}
    // A message for a control hosted by this widget is about to be dispatched; TRUE consumes it.
    virtual BOOL PreTranslateMessage(MSG* pMsg) { return FALSE; }
};

// Implemented by the owners of CVirtualButton: the button with that id was pressed.
class CVirtualButtonEventHandler {
public:
    virtual ~CVirtualButtonEventHandler() = default;
    virtual void OnButtonClick(int nID) = 0;
};

// Implemented by the owners of CVirtualSplitterWnd: the drag of that splitter ended. The owner reads the
// splitter's new rectangle from the screen (GetWndRect) and lays its panes out again.
class CVirtualSplitterWndEventHandler {
public:
    virtual ~CVirtualSplitterWndEventHandler() = default;
    virtual void OnSplitterMoved(int nID) = 0;
};
