/*
 * Lets the user tear a docked pane off the main frame, carry it in a floating window and drop it
 * back. FilterMessage starts, follows and ends a drag while this window holds the mouse capture;
 * it does not re-parent the pane itself but posts a request to the pane manager, which answers by
 * calling Attach or Detach. The aim band and the preview are translucent pop-ups that PlaceAids
 * positions and EndDrag hides. Create has to succeed before a drag, and the pane manager must
 * outlive the window, because OnDestroy reads its state.
 */
#include "ui/pane/DragWnd.h"

#include <cstdlib>

#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "platform/DC.h"
#include "platform/WindowDC.h"
#include "textres/TextRes.h"
#include "ui/pane/PaneManager.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr int kBackColor = 87;
constexpr int kTitleColor = 88;
constexpr int kButtonTextColor = 93;
constexpr int kLineColor = 166;
constexpr UINT kLightButtonObject = 17;
constexpr int kSkinCorner = 8;
constexpr int kLineRight = 242;
constexpr int kButtonWidth = 28;
constexpr int kButtonHeight = 22;
constexpr int kButtonTop = 6;
constexpr int kSideInset = 3;
constexpr int kWorkEdgeSlack = 10;
constexpr int kBottomKeep = 30;
constexpr int kSideKeep = 15;
constexpr int kCentreBelowWork = 100;
constexpr int kTearOffX = 3; // more than this in x
constexpr int kTearOffY = 4; // at least this in y

COLORREF Theme(int nEntry) {
    return CColorManager::GetInstance()->GetColor(nEntry);
}

// CS_DBLCLKS matters here: without it Windows sends no WM_LBUTTONDBLCLK to the window that holds
// the capture, and FilterMessage could not hand the double-click on to the caption bar.
LPCTSTR FloatingClass() {
    return AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
}

// SPI_GETWORKAREA gives the primary monitor's area without the taskbar, in screen coordinates.
CRect WorkArea() {
    CRect rc;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0);
    return rc;
}

// The point of a mouse message on the screen: its client coordinates are the message window's.
CPoint MessagePoint(const MSG* pMsg) {
    // The casts to short keep the sign: under capture the pointer may be left of or above the
    // window, and 0xFFF6 must read as -10, not 65526.
    POINT pt{static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam))};
    ::ClientToScreen(pMsg->hwnd, &pt);
    return pt;
}

} // namespace

CPoint CDragWnd::s_ptDragStart;
BOOL CDragWnd::s_bShadowShown = FALSE;

// ---- the drop target and the preview -------------------------------------------------------------------------

CDragAimWnd::CDragAimWnd() {
    m_bmpMarker.LoadBitmap(kMarkerBitmap);
    m_bmpPattern.LoadBitmap(kPatternBitmap);
}

BOOL CDragAimWnd::Create(CWnd* pOwner) {
    if (!CreateEx(WS_EX_LAYERED, FloatingClass(), u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  CRect(0, 0, 200, 200), pOwner, 0))
        return FALSE;
    // A layered window stays invisible until its attributes are set, so this has to follow
    // CreateEx.
    SetLayeredWindowAttributes(0, kAlpha, LWA_ALPHA);
    return TRUE;
}

void CDragAimWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy mem(&dc, client);
    if (m_bmpPattern.GetSafeHandle()) {
        CBrush pattern(&m_bmpPattern);
        mem.FillRect(&client, &pattern);
    }
    if (m_bmpMarker.GetSafeHandle()) {
        const int w = m_bmpMarker.GetWidth();
        const int h = m_bmpMarker.GetHeight();
        CDC src;
        src.CreateCompatibleDC(&mem);
        CBitmap* old = src.SelectObject(&m_bmpMarker);
        // Pixels of the key colour are skipped, so the pattern shows through around the marker,
        // which sits at the top, centred in x.
        mem.TransparentBlt((client.Width() - w) / 2, 0, w, h, &src, 0, 0, w, h, kMarkerKey);
        // The marker has to leave the memory DC before that DC goes away, because a bitmap can be
        // selected into only one DC at a time.
        src.SelectObject(old);
    }
}

BOOL CDragShadowWnd::Create(CWnd* pOwner) {
    if (!CreateEx(0, FloatingClass(), u"", WS_POPUP, CRect(0, 0, 200, 200), pOwner, 0))
        return FALSE;
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(0, kAlpha, LWA_ALPHA);
    return TRUE;
}

void CDragShadowWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kColor);
}

// ---- the floating window -------------------------------------------------------------------------------------

CDragWnd::CDragWnd() {
    m_bmpMarker.LoadBitmap(CDragAimWnd::kMarkerBitmap);
    m_bmpButton.LoadBitmap(kButtonBitmap);
    CreateSongFont(m_font, 13, FW_BOLD);
}

CDragWnd::~CDragWnd() {
    // Destroyed here, while the object is still a CDragWnd, so that WM_DESTROY reaches its own
    // OnDestroy and the floating size is saved.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDragWnd::Create(CWnd* pOwner, CPaneManager* pTarget) {
    m_pOwner = pOwner;
    if (!CreateEx(WS_EX_LAYERED, FloatingClass(), u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_THICKFRAME,
                  CRect(0, 0, kInitialWidth, kInitialHeight), pOwner, 0))
        return FALSE;
    SetLayeredWindowAttributes(0, 255, LWA_ALPHA);
    m_btnDock.Create(u"▽", CRect(0, 5, 30, 25), this, kDockButtonId, WM_DRAGWND_DOCK);
    m_btnClose.Create(u"×", CRect(0, 0, 0, 0), this, kCloseButtonId, WM_DRAGWND_CLOSE);
    ApplyButtonTheme();
    CenterWindow();
    ShowWindow(SW_HIDE);
    m_pTarget = pTarget;
    // The two objects now point at each other with raw pointers, and neither deletes the other.
    if (pTarget)
        pTarget->m_pFloatWnd = this;
    // The aim band is owned by the floating window and therefore stays above it during a drag; the
    // shadow is owned by the main frame.
    if (!m_wndAim.Create(this))
        return FALSE;
    m_wndAim.ShowWindow(SW_HIDE);
    return m_wndShadow.Create(pOwner);
}

// Picks the button skin for the current theme: the light one belongs to the colour manager, the
// other is this window's own bitmap. Buttons without a window are skipped, so a call before Create
// does no harm.
void CDragWnd::ApplyButtonTheme() {
    const bool light = CConfig::GetInstance()->IsWhiteTheme();
    CBitmap* skin = light ? CColorManager::GetInstance()->GetGdiObject(kLightButtonObject) : &m_bmpButton;
    for (CSkinButton* button : {&m_btnDock, &m_btnClose}) {
        if (!button->GetSafeHwnd())
            continue;
        button->m_clrText = Theme(kButtonTextColor);
        if (skin && skin->GetSafeHandle())
            button->SetBitmap(static_cast<HBITMAP>(skin->GetSafeHandle()), kSkinCorner, kSkinCorner, FALSE);
        button->Invalidate();
    }
}

CSize CDragWnd::MinTrackSize() const {
    return m_bCompact ? m_szCompact : m_szLarge;
}

// Takes the pane as a child and shows it. A second pane is refused until m_pPane is null again, so
// a Detach or the manager's close must come first. With m_pOtherParent set, the pane goes to that
// window instead and this one is only resized.
void CDragWnd::Attach(CWnd* pPane, const CRect& rc) {
    if (!pPane || !pPane->GetSafeHwnd() || m_pPane)
        return;
    m_pPane = pPane;
    // Only a child window moves into another: a pane made as a pop-up becomes one first.
    pPane->ModifyStyle(WS_POPUP, WS_CHILD);
    pPane->SetParent(m_pOtherParent ? m_pOtherParent : this);
    if (!m_pOtherParent) {
        // Set before ShowWindow, because WindowProc withholds a showing WM_SHOWWINDOW from the
        // base class while the flag is FALSE.
        m_bMayShow = TRUE;
        ShowWindow(SW_SHOW); // a drag's capture, taken while this window was hidden, holds the pointer from now
        RelayoutContent();
        // An empty rectangle means that the caller has already placed the window: its size and
        // position stay as they are.
        if (!rc.IsRectEmpty()) {
            CRect window;
            GetWindowRect(&window);
            if (window.top + rc.Height() > WorkArea().bottom + kCentreBelowWork)
                CenterWindow();
            CRect client;
            GetClientRect(&client);
            SetWindowPos(nullptr, 0, 0, client.Width(), rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            CenterWindow();
        }
    } else if (!rc.IsRectEmpty()) {
        pPane->ShowWindow(SW_HIDE);
        pPane->SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CRect client;
        GetClientRect(&client);
        SetWindowPos(nullptr, 0, 0, client.Width(), rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    pPane->ShowWindow(SW_SHOW);
}

// Forgets the pane and hides the window without re-parenting anything. The manager has to move the
// pane to its new parent first, or the pane would vanish together with this window.
void CDragWnd::Detach() {
    if (!m_pPane)
        return;
    m_pPane = nullptr;
    m_bMayShow = FALSE;
    ShowWindow(SW_HIDE);
}

// With the owner's client bottom at screen y 1000, the shadow covers 680 to 980 and the aim band
// 921 to 980, so the band lies over the lower part of the preview.
void CDragWnd::PlaceAids() {
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    CRect rc;
    m_pOwner->GetClientRect(&rc);
    m_pOwner->ClientToScreen(&rc);
    if (m_wndShadow.GetSafeHwnd())
        m_wndShadow.MoveWindow(CRect(rc.left, rc.bottom - kShadowTop, rc.right, rc.bottom - kAidsBottom), FALSE);
    if (m_wndAim.GetSafeHwnd())
        m_wndAim.MoveWindow(CRect(rc.left, rc.bottom - kAimTop, rc.right, rc.bottom - kAidsBottom), FALSE);
}

// The first matching case wins, so a window past the bottom keeps its x. For a 1130 px wide window
// and a work area of 1920 x 1040, a computed top of 1030 meets 1030 + 10 >= 1040 and becomes 1010;
// a right edge at 10 or less puts the left edge at -1115, which leaves 15 px in view.
CRect CDragWnd::ClampToWorkArea(const CRect& rcWindow, CPoint pt, CPoint ptGrab, const CRect& rcWork) {
    CRect rc(CPoint(pt.x - ptGrab.x, pt.y - ptGrab.y), rcWindow.Size());
    if (rc.top + kWorkEdgeSlack >= rcWork.bottom)
        rc.MoveToY(rcWork.bottom - kBottomKeep);
    else if (rc.right - kWorkEdgeSlack <= rcWork.left)
        rc.MoveToX(rcWork.left - rc.Width() + kSideKeep);
    else if (rc.left + kWorkEdgeSlack >= rcWork.right)
        rc.MoveToX(rcWork.right - kSideKeep);
    return rc;
}

// In whole pixels both tests mean 4 or more: a move of (3, 3) is still a click, while (4, 0) or
// (0, 4) tears off.
BOOL CDragWnd::IsTearOff(CPoint ptStart, CPoint pt) {
    return std::abs(pt.x - ptStart.x) > kTearOffX || std::abs(pt.y - ptStart.y) >= kTearOffY;
}

// A small state machine around m_bDragging. Only a press on the docked pane's caption bar can
// start a drag; moves and releases count only while one runs. Everything is compared in screen
// coordinates, since the messages come from different windows.
void CDragWnd::FilterMessage(const MSG* pMsg, CWnd* pDockedPane) {
    if (!pMsg || !GetSafeHwnd())
        return;
    const UINT message = pMsg->message;
    if (message == WM_LBUTTONDBLCLK) {
        // The second press of a double-click on the caption bar started a drag whose capture took the double-click:
        // the drag ends and the bar gets its double-click (which floats or docks the pane).
        if (m_bDragging && pMsg->hwnd == m_hWnd && pDockedPane && pDockedPane->GetSafeHwnd()) {
            // The capture is released before the bar gets its double-click, because the bar's
            // handler may move the pane to another parent.
            EndDrag();
            pDockedPane->SendMessage(WM_LBUTTONDBLCLK, pMsg->wParam, 0);
        }
        return;
    }
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONUP && message != WM_MOUSEMOVE)
        return;
    if (message == WM_LBUTTONDOWN && (!pDockedPane || pMsg->hwnd != pDockedPane->GetSafeHwnd()))
        return;
    if (message != WM_LBUTTONDOWN && !m_bDragging)
        return;
    const CPoint pt = MessagePoint(pMsg);
    // With another parent the pane itself is dragged, otherwise the whole floating window.
    CWnd* dragged = m_pOtherParent && m_pPane ? m_pPane : this;
    CRect rcDragged, rcAim;
    dragged->GetWindowRect(&rcDragged);
    if (m_wndAim.GetSafeHwnd())
        m_wndAim.GetWindowRect(&rcAim);
    // Read before any case below acts: EndDrag hides the aim band, and the release still has to
    // know whether it was showing.
    const bool aimVisible = m_wndAim.GetSafeHwnd() && m_wndAim.IsWindowVisible();
    CWnd* target = m_pTarget && m_pTarget->GetSafeHwnd() ? m_pTarget : nullptr;
    const bool targetVisible = target && target->IsWindowVisible();

    if (message == WM_LBUTTONDOWN) {
        // The pane is already floating: the grab point is kept relative to the window, and no
        // tear-off start is recorded.
        if (m_pPane && rcDragged.PtInRect(pt)) {
            m_bDragging = TRUE;
            SetCapture();
            m_ptGrabOffset = CPoint(pt.x - rcDragged.left, pt.y - rcDragged.top);
            m_ptDrag = pt;
            ScreenToClient(&m_ptDrag);
            return;
        }
        CRect rcTarget;
        if (targetVisible) {
            target->GetWindowRect(&rcTarget);
            if (rcTarget.PtInRect(pt)) {
                m_bDragging = TRUE;
                // IsTearOff measures from this point. The floating window takes the capture
                // although it is still hidden, so the drag carries on without a break once the
                // pane has moved into it.
                s_ptDragStart = pt;
                SetCapture();
                m_ptGrabOffset = CPoint(pt.x - rcDragged.left, pt.y - rcDragged.top);
                CPoint inTarget = pt;
                target->ScreenToClient(&inTarget);
                CRect own;
                GetWindowRect(&own);
                // The press keeps its relative place when the pane reappears in the floating window's size.
                m_ptDrag.x = rcTarget.Width() > 0 ? inTarget.x * own.Width() / rcTarget.Width() : inTarget.x;
                // A press 10 px down in a target 300 px high becomes 14 px in a floating window
                // 420 px high. The height test avoids a division by zero.
                m_ptDrag.y = rcTarget.Height() > 0 ? inTarget.y * own.Height() / rcTarget.Height() : inTarget.y;
            }
        }
        return;
    }
    if (message == WM_LBUTTONUP) {
        EndDrag();
        if (aimVisible && rcAim.PtInRect(pt) && target && pDockedPane) {
            CWnd* pane = pDockedPane->GetParent();
            // Posted rather than called, so the pane changes parents only after this mouse message
            // is finished. The bar's parent is the pane to dock.
            target->PostMessage(WM_PANE_MANAGER_REQUEST, PANE_DOCK,
                                reinterpret_cast<LPARAM>(pane ? pane->GetSafeHwnd() : nullptr));
        }
        return;
    }
    // WM_MOUSEMOVE while dragging. A move without the button held means that its release never came (the pane torn
    // off under the pressed pointer went to another window): the drag ends there, else the floating window would
    // follow the pointer and hold the mouse, and the next click (on its dock button) would only end the drag.
    if (!(pMsg->wParam & MK_LBUTTON)) {
        EndDrag();
        return;
    }
    if (!aimVisible || !rcAim.PtInRect(pt)) {
        s_bShadowShown = FALSE;
        m_wndShadow.ShowWindow(SW_HIDE);
        // The band is offered only when the pane is not docked, and without activation, so the
        // keyboard focus stays where it is.
        if (!targetVisible && m_wndAim.GetSafeHwnd())
            m_wndAim.ShowWindow(SW_SHOWNOACTIVATE);
        const CRect work = WorkArea();
        if (work.PtInRect(pt)) {
            if (m_pOtherParent && m_pPane) {
                // SetWindowPos places a child in its parent's client coordinates, hence the
                // conversion from the screen.
                CPoint to(pt.x - m_ptGrabOffset.x, pt.y - m_ptGrabOffset.y);
                m_pOtherParent->ScreenToClient(&to);
                m_pPane->SetWindowPos(nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                m_pPane->ShowWindow(SW_SHOW);
            } else {
                // Runs even while the pane is still docked: the hidden floating window follows the
                // pointer as well.
                const CRect placed = ClampToWorkArea(rcDragged, pt, m_ptDrag, work);
                MoveWindow(&placed);
            }
        }
        // No window is passed, since the manager floats the pane it already holds. The m_pContent
        // test stops further requests once that pane has been released.
        if (targetVisible && m_pTarget->m_pContent && IsTearOff(s_ptDragStart, pt))
            target->PostMessage(WM_PANE_MANAGER_REQUEST, PANE_FLOAT, 0);
    } else if (!s_bShadowShown) {
        // Over the band the window stops following the pointer; the flag keeps the preview from
        // being shown again on each move.
        s_bShadowShown = TRUE;
        m_wndShadow.ShowWindow(SW_SHOWNOACTIVATE);
    }
}

void CDragWnd::OnCancelMode() {
    if (m_bDragging)
        EndDrag();
    CWnd::OnCancelMode();
}

void CDragWnd::EndDrag() {
    m_bDragging = FALSE;
    ReleaseCapture();
    m_wndAim.ShowWindow(SW_HIDE);
    m_wndShadow.ShowWindow(SW_HIDE);
    s_bShadowShown = FALSE;
}

// For a client area of 1130 x 420 the pane gets 1124 x 390 at (3, 30), the close button x 1099 to
// 1127 and the dock button x 1066 to 1094. The handle checks matter because a WM_SIZE may arrive
// before the buttons exist.
void CDragWnd::RelayoutContent() {
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    if (m_pPane && !m_pOtherParent && m_pPane->GetSafeHwnd())
        m_pPane->MoveWindow(kSideInset, kCaptionHeight, w - 2 * kSideInset, h - kCaptionHeight);
    if (m_btnClose.GetSafeHwnd()) {
        m_btnClose.MoveWindow(w - 31, kButtonTop, kButtonWidth, kButtonHeight);
        m_btnClose.Invalidate();
    }
    if (m_btnDock.GetSafeHwnd()) {
        m_btnDock.MoveWindow(w - 64, kButtonTop, kButtonWidth, kButtonHeight);
        m_btnDock.Invalidate();
    }
}

void CDragWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    RelayoutContent();
}

void CDragWnd::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    const CSize min = MinTrackSize();
    lpMMI->ptMinTrackSize.x = min.cx;
    lpMMI->ptMinTrackSize.y = min.cy;
}

// Answering HTCAPTION lets Windows move the window by the band and turns a double-click there into
// WM_NCLBUTTONDBLCLK. Points on the frame go to the base class, which keeps sizing working.
LRESULT CDragWnd::OnNcHitTest(CPoint point) {
    CPoint client = point;
    ScreenToClient(&client);
    CRect rc;
    GetClientRect(&rc);
    if (client.y >= 0 && client.y < kCaptionHeight && client.x >= 0 && client.x < rc.right)
        return HTCAPTION;
    return CWnd::OnNcHitTest(point);
}

void CDragWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy mem(&dc, client);
    mem.FillSolidRect(&client, Theme(kBackColor));
    mem.SetTextColor(Theme(kTitleColor));
    mem.SetBkMode(TRANSPARENT);
    CFont* old = mem.SelectObject(&m_font);
    CTextRes* texts = CTextRes::GetInstance();
    CRect title(10, 5, 90, 25);
    mem.DrawText(texts ? texts->LoadStringW(kTitleText, 1) : CString(), &title, DT_VCENTER | DT_SINGLELINE);
    // Font and pen are put back before the DC is finished with, since a GDI object must not be
    // deleted while selected.
    mem.SelectObject(old);
    CPen pen(PS_SOLID, 1, Theme(kLineColor));
    CPen* oldPen = mem.SelectObject(&pen);
    mem.MoveTo(0, kCaptionHeight);
    mem.LineTo(kLineRight, kCaptionHeight);
    mem.SelectObject(oldPen);
}

// The size is saved only from the floating state, and before the base call, while the window still
// has a rectangle to read.
void CDragWnd::OnDestroy() {
    if (m_pTarget && m_pTarget->m_nState == CPaneManager::kStateFloating) {
        CRect rc;
        GetWindowRect(&rc);
        CUserUsageHabit::GetInstance()->SetFloatSize(rc.Width(), rc.Height());
    }
    CWnd::OnDestroy();
}

// In any state other than floating or docked nothing is requested. For a docked pane m_pPane is
// normally null, and the manager then floats its own content.
void CDragWnd::ToggleDock() {
    HWND pane = m_pPane ? m_pPane->GetSafeHwnd() : nullptr;
    if (m_pTarget && m_pTarget->GetSafeHwnd()) {
        if (m_pTarget->m_nState == CPaneManager::kStateFloating)
            m_pTarget->PostMessage(WM_PANE_MANAGER_REQUEST, PANE_DOCK, reinterpret_cast<LPARAM>(pane));
        else if (m_pTarget->m_nState == CPaneManager::kStateDocked)
            m_pTarget->PostMessage(WM_PANE_MANAGER_REQUEST, PANE_FLOAT, reinterpret_cast<LPARAM>(pane));
    }
    if (pane)
        ::PostMessage(pane, WM_SIZE, SIZE_RESTORED, 0);
    // The zero size in this message is harmless, because OnSize lays out from the real client
    // area. Queued behind the request, it runs after the pane has moved.
    PostMessage(WM_SIZE, SIZE_RESTORED, 0);
}

LRESULT CDragWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DRAGWND_DOCK:
        ToggleDock();
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // A double-click on the caption band docks the pane as the dock button does.
        if (wParam == HTCAPTION) {
            ToggleDock();
            return 0;
        }
        break;
    case WM_DRAGWND_CLOSE:
        if (m_pTarget && m_pTarget->GetSafeHwnd())
            m_pTarget->PostMessage(WM_PANE_MANAGER_REQUEST, PANE_CLOSE, 0);
        return 1;
    case WM_SHOWWINDOW:
        if (!wParam || m_bMayShow)
            break;
        return 0;
    // The thick frame is left unpainted but still sizes the window.
    case WM_NCPAINT:
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
