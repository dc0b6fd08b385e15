#pragma once

// The floating trade-list pane and its docking aids.
//
// CDragWnd is the borderless floating window that holds the pane while it is torn off: a 30-px caption band that
// drags it, a dock and a close button, and a thick frame that sizes it (never below 1130 x 320 in the compact size,
// 1130 x 420 otherwise). It owns CDragAimWnd, the drop-target band shown at the bottom of the main frame while the
// pane is dragged, and CDragShadowWnd, the translucent preview of the docked band shown while the pointer is over
// the drop target. The main frame makes one (Create), places the aids on every move and size (PlaceAids) and runs
// every message through FilterMessage, which drags the floating window or tears the docked pane off and docks it
// again on a release over the drop target. The pane manager (CPaneManager) moves the pane in and out with Attach
// and Detach. Interface thread only.

#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "ui/skin/SkinButton.h"

class CPaneManager;

// Messages of the floating window's buttons.
constexpr UINT WM_DRAGWND_DOCK = WM_USER + 1901;
constexpr UINT WM_DRAGWND_CLOSE = WM_USER + 1902;

class CDragAimWnd : public CWnd {
public:
    static constexpr UINT kMarkerBitmap = 511;
    static constexpr UINT kPatternBitmap = 512;
    static constexpr BYTE kAlpha = 180;
    static constexpr COLORREF kMarkerKey = 0xFF00FF;

    CDragAimWnd();
    BOOL Create(CWnd* pOwner);

    CBitmap m_bmpMarker;
    CBitmap m_bmpPattern;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class CDragShadowWnd : public CWnd {
public:
    static constexpr BYTE kAlpha = 50;
    static constexpr COLORREF kColor = 16750130; // a blue

    BOOL Create(CWnd* pOwner);

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class CDragWnd : public CWnd {
public:
    static constexpr int kCaptionHeight = 30;
    static constexpr int kMinWidth = 1130;
    static constexpr int kLargeMinHeight = 420;
    static constexpr int kCompactMinHeight = 320;
    static constexpr UINT kDockButtonId = 20002;
    static constexpr UINT kCloseButtonId = 20003;
    static constexpr UINT kButtonBitmap = 507;
    static constexpr UINT kTitleText = 63503;
    static constexpr int kInitialWidth = 1040;
    static constexpr int kInitialHeight = 420;
    // Aids, from the owner's client bottom: the shadow spans 320..20 px above it, the aim band 79..20 px.
    static constexpr int kShadowTop = 320;
    static constexpr int kAimTop = 79;
    static constexpr int kAidsBottom = 20;

    CDragWnd();
    ~CDragWnd() override;

    // The floating window (hidden, centred on the owner), the aim band and the shadow; the target learns that this
    // is its floating window. FALSE when a window cannot be made.
    BOOL Create(CWnd* pOwner, CPaneManager* pTarget);
    // Hosts the pane (nothing when it has no window or a pane is already hosted); a non-empty rectangle gives the
    // floating window its height.
    void Attach(CWnd* pPane, const CRect& rc);
    void Detach();
    // The aim band and the shadow over the bottom of the owner's client area.
    void PlaceAids();
    // The drag filter: every message of the main frame's pre-translation, with the docked pane's caption bar (a
    // press there drags; a release over the aim band docks the bar's parent; a double-click there reaches the bar).
    // Never consumes a message.
    void FilterMessage(const MSG* pMsg, CWnd* pDockedPane);
    // The window's rectangle for a pointer at pt (screen) with the grab at ptGrab, clamped so that it stays
    // reachable in the work area: its top 30 px above the bottom at most, 15 px of it left at either side.
    static CRect ClampToWorkArea(const CRect& rcWindow, CPoint pt, CPoint ptGrab, const CRect& rcWork);
    // The pointer moved far enough from the press to tear the docked pane off: more than 3 px in x or 4 px in y.
    static BOOL IsTearOff(CPoint ptStart, CPoint pt);
    // The minimum tracking size of the compact or large mode.
    CSize MinTrackSize() const;
    // Lays the hosted pane and the buttons out for the client area.
    void RelayoutContent();
    void ApplyButtonTheme();
    // The dock button's action: asks the pane manager to dock a floating pane or to float a docked one.
    void ToggleDock();

    CWnd* m_pPane = nullptr;        // the hosted pane; null when none
    CWnd* m_pOtherParent = nullptr; // the pane's parent instead of this window (not used by the main frame)
    CPoint m_ptGrabOffset;
    BOOL m_bCompact = TRUE;
    CSize m_szLarge{kMinWidth, kLargeMinHeight};
    CSize m_szCompact{kMinWidth, kCompactMinHeight};
    BOOL m_bMayShow = TRUE;
    CSkinButton m_btnDock;
    CSkinButton m_btnClose;
    CBitmap m_bmpMarker;
    CBitmap m_bmpButton;
    CFont m_font;
    CPaneManager* m_pTarget = nullptr;
    CDragAimWnd m_wndAim;
    CDragShadowWnd m_wndShadow;
    BOOL m_bDragging = FALSE;
    CPoint m_ptDrag;
    CWnd* m_pOwner = nullptr;

    // The press that started a drag of the docked pane (screen), and whether the shadow is shown.
    static CPoint s_ptDragStart;
    static BOOL s_bShadowShown;

protected:
    // A drag ends: the mouse is let go, the aim band and the shadow hidden.
    void EndDrag();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    LRESULT OnNcHitTest(CPoint point) override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnDestroy() override;
    // A modal box ends the drag where it stands (the pointer's moves no longer carry the window).
    void OnCancelMode() override;
};
