/*
 * Runs a pop-up menu window that holds the keyboard focus and the mouse capture while it is open,
 * and posts the chosen row to its owner. ShowMenu is the one route for opening and closing: it
 * records the open window in g_hOpenMenu and calls TakeInput or ReleaseInput. Mouse moves and
 * arrow keys set m_nHotItem, painting highlights it, and Choose reports it. Because of the
 * capture, clicks outside also arrive here; they are handed on to the window under them.
 */
#include "ui/skin/PopMenuWnd.h"

#include "platform/Controls.h"
#include "platform/WindowDC.h"
#include "platform/wnd/SyntheticInput.h"
#include "ui/skin/MemDCLy.h"

namespace {

constexpr int kItemTop = 2;
constexpr int kIconLeft = 4;
constexpr int kIconTextGap = 5;
constexpr int kHotCorner = 2;

// The open menu, process-wide: only one is open at a time.
HWND g_hOpenMenu = nullptr;

} // namespace

CPopMenuWnd::CPopMenuWnd() = default;

CPopMenuWnd::~CPopMenuWnd() {
    if (g_hOpenMenu && g_hOpenMenu == m_hWnd)
        g_hOpenMenu = nullptr;
}

// The cast holds because ShowMenu alone stores a handle there, that of a CPopMenuWnd. IsWindow
// filters out a handle whose window has gone.
CPopMenuWnd* CPopMenuWnd::GetOpenMenu() {
    return IsWindow(g_hOpenMenu) ? static_cast<CPopMenuWnd*>(CWnd::FromHandle(g_hOpenMenu)) : nullptr;
}

// Row rectangles are fixed here, so the width and row height must be set before items are added.
// With width 100 and row height 20, the third row is 2, 42, 99, 62 and the window becomes 64 high.
// The bitmap pointer is kept and read at each paint, so the bitmap must outlive the item.
void CPopMenuWnd::AddItem(const CString& strText, int bShowIcon, CBitmap* pIcon) {
    const int n = static_cast<int>(m_arrItems.size());
    MenuItem item;
    item.strText = strText;
    item.rect = RECT{kItemTop, kItemTop + n * m_nItemHeight, m_nWidth - 1, kItemTop + (n + 1) * m_nItemHeight};
    item.bShowIcon = bShowIcon;
    item.pIcon = pIcon;
    m_arrItems.push_back(item);
    m_nItemCount = static_cast<int>(m_arrItems.size());
    if (GetSafeHwnd()) {
        MoveWindow(0, 0, m_nWidth, m_nItemCount * m_nItemHeight + 2 * kItemTop);
        Invalidate();
    }
}

void CPopMenuWnd::ShowMenu(BOOL bShow, int x, int y) {
    if (!GetSafeHwnd())
        return;
    if (bShow) {
        CRect rc;
        GetWindowRect(&rc);
        SetWindowPos(&wndTop, x, y, rc.Width(), rc.Height(), SWP_SHOWWINDOW);
        // The other menu closes before this one takes input. It gives the focus back first, so
        // TakeInput remembers the window that had it originally and not the menu being closed.
        if (CPopMenuWnd* open = GetOpenMenu(); open && open != this)
            open->ShowMenu(FALSE, 0, 0);
        g_hOpenMenu = m_hWnd;
        TakeInput();
    } else {
        // Hidden before the input is released: the focus change then finds the window invisible,
        // and OnKillFocus returns without closing it a second time.
        ShowWindow(SW_HIDE);
        ReleaseInput();
        if (g_hOpenMenu == m_hWnd)
            g_hOpenMenu = nullptr;
    }
}

void CPopMenuWnd::TakeInput() {
    CWnd* focus = GetFocus();
    // Showing a menu that already has the focus must not overwrite the remembered window with the
    // menu itself.
    if (focus != this) {
        m_hWndFocusBefore = focus ? focus->m_hWnd : nullptr;
        SetFocus();
    }
    SetCapture();
}

void CPopMenuWnd::ReleaseInput() {
    if (GetCapture() == this)
        ReleaseCapture();
    // The focus goes back only if the menu still holds it; otherwise the user has moved on and it
    // stays there. The member is cleared first because changing the focus sends messages that can
    // come back into this object.
    if (GetFocus() == this) {
        const HWND before = m_hWndFocusBefore;
        m_hWndFocusBefore = nullptr;
        if (IsWindow(before))
            ::SetFocusBack(before); // a password half typed goes on where it stopped
    }
}

// Posted, so the owner acts after the menu's own handler has finished. nItem may be -1, when Enter
// is pressed with no row highlighted or the mouse is released on the margin; the owner must cast
// wParam back to int to see it.
void CPopMenuWnd::Notify(int nItem) {
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->PostMessage(m_nNotifyMessage, static_cast<WPARAM>(nItem), 0);
}

void CPopMenuWnd::Choose() {
    // Copied before closing, as messages sent while hiding can reset m_nHotItem. The menu is
    // closed and the focus returned before the owner hears of the choice.
    const int item = m_nHotItem;
    ShowMenu(FALSE, 0, 0);
    Notify(item);
}

LRESULT CPopMenuWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Asks a dialog to leave Enter, Escape and the arrows to OnKeyDown instead of using them
    // itself.
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // The signed macros matter here: with the capture held, a click left of or above the menu
        // has negative coordinates.
        if (IsWindowVisible() && OnButtonDownWhileOpen(message, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
            return 0;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CPopMenuWnd::OnButtonDownWhileOpen(UINT message, CPoint ptClient) {
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.PtInRect(ptClient))
        return FALSE;
    CPoint ptScreen = ptClient;
    ClientToScreen(&ptScreen);
    if (CRect(m_rcAnchor).PtInRect(ptScreen)) {
        // The anchor's own click: the owner toggles the menu. The menu lets the mouse go so that the
        // anchor gets the whole click, and takes it back when the mouse returns over it.
        ReleaseCapture();
    } else {
        ShowMenu(FALSE, 0, 0);
    }
    // Repeats the click at the same screen point for the window it was aimed at. Both branches
    // above have let the capture go by then; with it still held, the click would come straight
    // back here.
    SimulateMouseInput(message, ptScreen);
    return TRUE;
}

void CPopMenuWnd::OnMouseMove(UINT nFlags, CPoint point) {
    CRect rcClient;
    GetClientRect(&rcClient);
    const bool inside = rcClient.PtInRect(point) != FALSE;
    if (!inside) {
        // Held mouse moves outside the menu: leaving it, as a window that does not hold the mouse would.
        if (m_nTracking)
            OnMouseLeave();
        return;
    }
    // Takes the capture back after a click on the anchor released it.
    if (IsWindowVisible() && GetCapture() != this && g_hOpenMenu == m_hWnd)
        SetCapture();
    // Windows reports a leave once per request, so the flag is set with the request and cleared in
    // OnMouseLeave.
    if (!m_nTracking) {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        m_nTracking = 1;
        Invalidate();
    }
    // Stays -1 on the margin around the rows. PtInRect leaves out the bottom edge, so with rows 20
    // high y = 42 belongs to the third row alone.
    int hot = -1;
    for (std::size_t i = 0; i < m_arrItems.size(); ++i)
        if (CRect(m_arrItems[i].rect).PtInRect(point)) {
            hot = static_cast<int>(i);
            break;
        }
    m_nHotItem = hot;
    Invalidate(TRUE);
    CWnd::OnMouseMove(nFlags, point);
}

void CPopMenuWnd::OnMouseLeave() {
    m_nTracking = 0;
    m_nHotItem = -1;
    Invalidate();
}

// The row chosen is the one last highlighted, by mouse or arrow key, and the press need not have
// begun in the menu.
void CPopMenuWnd::OnLButtonUp(UINT nFlags, CPoint point) {
    CRect rcClient;
    GetClientRect(&rcClient);
    if (!rcClient.PtInRect(point))
        return; // a release outside the menu belongs to the window under the mouse
    Choose();
}

void CPopMenuWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    const int count = static_cast<int>(m_arrItems.size());
    switch (nChar) {
    case VK_RETURN:
        Choose();
        return;
    case VK_ESCAPE:
        ShowMenu(FALSE, 0, 0); // closes choosing nothing; the keys go back where they were
        return;
    // Both arrows wrap round. With three rows, Up goes from -1 or 0 to 2, and Down from -1 or 2 to
    // 0. An empty menu keeps its value.
    case VK_UP:
        if (count > 0)
            m_nHotItem = m_nHotItem <= 0 ? count - 1 : m_nHotItem - 1;
        Invalidate();
        return;
    case VK_DOWN:
        if (count > 0)
            m_nHotItem = (m_nHotItem < 0 || m_nHotItem >= count - 1) ? 0 : m_nHotItem + 1;
        Invalidate();
        return;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

// Losing the focus closes the menu unless the cursor is over it. Forgetting the earlier window
// first keeps the closing from pulling the focus back from wherever it has just gone.
void CPopMenuWnd::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    if (!IsWindowVisible())
        return;
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect rcClient;
    GetClientRect(&rcClient);
    if (!rcClient.PtInRect(pt)) {
        m_hWndFocusBefore = nullptr; // the keys already went elsewhere
        ShowMenu(FALSE, 0, 0);
    }
}

// Returns the capture and the focus while the window handle still exists.
void CPopMenuWnd::OnDestroy() {
    if (g_hOpenMenu == m_hWnd) {
        ReleaseInput();
        g_hOpenMenu = nullptr;
    }
    CWnd::OnDestroy();
}

BOOL CPopMenuWnd::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CPopMenuWnd::OnPaint() {
    CPaintDC paintDC(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CMemDCLy mem(&paintDC, rcClient);
    mem.SetBkMode(TRANSPARENT);
    mem.FillSolidRect(&rcClient, m_clrBackground);
    CBrush frame(m_clrFrame);
    mem.FrameRect(&rcClient, &frame);
    // Remembered once before the loop, as each row may select m_pFont again; restored after the
    // last row.
    CFont* pOldFont = mem.GetCurrentFont();
    for (std::size_t i = 0; i < m_arrItems.size(); ++i) {
        const MenuItem& item = m_arrItems[i];
        CRect rcItem(item.rect);
        if (static_cast<int>(i) == m_nHotItem) {
            CBrush hot(m_clrHot);
            CPen pen(PS_SOLID, 1, m_clrHot);
            CBrush* pOldBrush = mem.SelectObject(&hot);
            CPen* pOldPen = mem.SelectObject(&pen);
            mem.RoundRect(&rcItem, CPoint(kHotCorner, kHotCorner));
            mem.SelectObject(pOldPen);
            mem.SelectObject(pOldBrush);
        }
        CRect rcText = rcItem;
        if (item.bShowIcon && item.pIcon && item.pIcon->GetSafeHandle()) {
            const int w = item.pIcon->GetWidth();
            const int h = item.pIcon->GetHeight();
            CRect rcIcon(rcItem.left + kIconLeft, rcItem.top, rcItem.left + kIconLeft + w, rcItem.bottom);
            // A 16-pixel icon in a 20-pixel row is moved down by 2. A taller one keeps the row's
            // own top and bottom and is cut off there by BitBlt.
            if (h < rcItem.Height()) {
                rcIcon.top = rcItem.top + (rcItem.Height() - h) / 2;
                rcIcon.bottom = rcIcon.top + h;
            }
            CDC src;
            src.CreateCompatibleDC(&mem);
            CBitmap* pOld = src.SelectObject(item.pIcon);
            mem.BitBlt(rcIcon.left, rcIcon.top, rcIcon.Width(), rcIcon.Height(), &src, 0, 0, SRCCOPY);
            // A bitmap can be selected into one DC at a time, so it is released here for the next
            // row or paint that uses it.
            src.SelectObject(pOld);
            // With a row starting at 2 and an icon 16 wide, the icon covers 6 to 22 and the text
            // starts at 27. Rows without an icon start their text at the row's left edge.
            rcText.left = rcIcon.right + kIconTextGap;
        }
        if (m_pFont)
            mem.SelectObject(m_pFont);
        mem.SetTextColor(m_clrText);
        mem.DrawText(item.strText, &rcText, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    mem.SelectObject(pOldFont);
}
