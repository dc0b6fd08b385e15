#pragma once

// CVirtualWndBase: a windowless widget of the quote tile view. A widget has a rectangle (relative to its parent
// widget, or to the host window's client area for a top-level widget, a "cell"), child widgets (not owned: a
// tile's buttons are members of the tile) and real child windows of the host attached to it (a tile's volume
// box). One real window, the host (CTradeVirtualWnd), paints the cells and routes the mouse to them; a widget
// passes the mouse on to the child under the pointer. Coordinates handed to a widget's mouse operations are its
// own (0, 0 is its top-left corner).
//
// This small framework is the tile view's own; the chart widgets have theirs (ui/widgets). Interface thread only.
// Widgets register no timers of their own here: the tile view needs none.

#include <list>
#include <map>
#include <vector>

#include "platform/DC.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

class CVirtualWndBase : public CCmdTarget {
public:
    // A real window attached to a widget: its rectangle relative to the widget and whether the owner wants it shown.
    struct AttachedWindow {
        CWnd* pWnd = nullptr;
        CRect rect;
        BOOL bVisible = FALSE;
    };

    CVirtualWndBase() = default;
    ~CVirtualWndBase() override = default;

    // Stores the host, the size and the parent widget.
    virtual BOOL Create(CWnd* pHost, int cx, int cy, CVirtualWndBase* pParent);
    // Deletes nothing: child widgets and attached windows belong to the widget's owner.
    virtual void Destroy() {}
    // Stores the size and passes every child its own size.
    virtual void OnSize(int cx, int cy);
    // Draws every visible child with the viewport origin moved to the child's top-left; the DC's origin is this
    // widget's top-left.
    virtual void OnDraw(CDC* pDC);
    // Invalidates the widget-relative rectangle in the host window.
    void InvalidateRect(const CRect& rect, BOOL bErase = FALSE);
    // The whole widget, when it is visible in the tree.
    void Invalidate(BOOL bErase = FALSE);
    virtual BOOL OnSelect() { return TRUE; }
    virtual BOOL OnDeselect() { return TRUE; }
    virtual void OnMouseEnter() {}
    // Passes the leave to the hot child and forgets it.
    virtual void OnMouseLeave();
    // Tracks the hot child: leave to the old one when the point left it, move (then enter) to the child under it.
    virtual void OnMouseMove(int x, int y);
    // The hot child becomes the pressed child and gets the press (or double click) in its coordinates.
    virtual void OnLButtonDblClk(int x, int y);
    virtual void OnLButtonDown(int x, int y);
    // The pressed child gets the release and is forgotten.
    virtual void OnLButtonUp(int x, int y);
    virtual void OnRButtonDown(int x, int y);
    virtual void OnRButtonUp(int x, int y);
    // The owner's messages to its cells; nothing here.
    virtual LRESULT OnMessage(UINT, WPARAM, LPARAM) { return 0; }
    // Passes the theme change to every child.
    virtual void OnSkinChanged();
    // Whether a press at the point may start a row drag.
    virtual BOOL CanDragAt(int, int) { return TRUE; }
    // TRUE when the widget set the cursor.
    virtual BOOL OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }

    // Appends a child widget with its rectangle; FALSE for null or a widget already there.
    BOOL AddChild(CVirtualWndBase* pChild, const CRect& rect);
    // Appends a record {window, rect, hidden} for a real window; a null window is ignored.
    void AttachWindow(CWnd* pWnd, const CRect& rect);
    // Stores the rectangle and places the window: moved and shown when the widget is visible in the tree, the
    // record wants it shown and it lies at least partly in the host's client area less a visible scroll bar;
    // hidden otherwise.
    void PositionWindow(CWnd* pWnd, const CRect& rect);
    void PositionWindows();
    // The record of an attached window; null when the window is not attached.
    AttachedWindow* FindAttached(const CWnd* pWnd);
    // Shows each attached window only when bShow, its record and bApplyToWindows all say so; repeats for the
    // children with bApplyToWindows set. Returns the old visible flag.
    BOOL SetVisible(BOOL bShow, BOOL bApplyToWindows);
    BOOL IsVisible() const { return m_bVisible; }
    // Visible with every ancestor visible.
    BOOL IsVisibleInTree() const;
    // FALSE when the point (widget coordinates) lies on an attached window's or a child widget's rectangle.
    BOOL IsOnOwnSurface(int x, int y) const;

    CRect GetClientRect() const { return CRect(0, 0, m_rect.Width(), m_rect.Height()); }
    // The widget's top-left in the host's client area.
    CPoint GetAbsolutePos() const;
    CPoint ClientToWidget(CPoint pt) const;
    CPoint WidgetToClient(CPoint pt) const;
    CRect WidgetRectToClient(const CRect& rect) const;

    CWnd* GetHost() const { return m_pHost; }
    CVirtualWndBase* GetParentWidget() const { return m_pParent; }
    const std::vector<CVirtualWndBase*>& GetChildren() const { return m_children; }
    CVirtualWndBase* GetHotChild() const { return m_pHotChild; }
    CVirtualWndBase* GetPressedChild() const { return m_pPressedChild; }
    const std::list<AttachedWindow>& GetAttached() const { return m_attached; }

    CRect m_rect; // relative to the parent widget, or to the host's client area for a cell
    BOOL m_bVisible = FALSE;
    int m_nWidth = 0;
    int m_nHeight = 0;

protected:
    // The host's client area less its visible scroll bar, where attached windows may show.
    CRect HostContentRect() const;
    // The visible child containing the point (widget coordinates); null when none.
    CVirtualWndBase* ChildAt(CPoint pt) const;

    std::list<AttachedWindow> m_attached;                // in attach order
    std::map<const CWnd*, AttachedWindow*> m_attachedOf; // into m_attached
    std::vector<CVirtualWndBase*> m_children;            // not owned
    CVirtualWndBase* m_pParent = nullptr;
    CWnd* m_pHost = nullptr;
    CVirtualWndBase* m_pPressedChild = nullptr;
    CVirtualWndBase* m_pHotChild = nullptr;
};

// What a host that scrolls tells its widgets: the part of its client area not covered by its scroll bar.
class IVirtualWndHost {
public:
    virtual ~IVirtualWndHost() = default;
    virtual CRect GetContentRect() const = 0;
};
