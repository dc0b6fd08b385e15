/*
 * Lays out and paints a caption made of a logo window, a menu bar and a top bar, and gives it the
 * mouse behaviour of a system caption. RecalcLayout computes the slots from the client area and
 * the menu's items, and runs again on each resize and when a menu bar is set. PreTranslateMessage
 * sees left presses on the bar and its children before they are dispatched and uses the same
 * rectangles to choose between system menu, frame move and maximise. The frame pointer stored by
 * Create is the target of moves and system commands.
 */
#include "frame/TitlBar.h"

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "platform/SystemMenu.h"
#include "platform/WinApp.h"
#include "platform/WindowDC.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"

namespace {

constexpr int kCaptionColorEntry = 6;
constexpr int kLogoPicture = 4;
constexpr int kLogoWhitePicture = 5;
constexpr int kLogoLeft = 5;
constexpr int kLogoTop = 2;

} // namespace

COLORREF CaptionColor() {
    // Looked up at each call, so a repaint is enough to show a new scheme's colour.
    return CColorManager::GetInstance()->GetColor(kCaptionColorEntry);
}

void StartFrameMove(CWnd* pFrame, CPoint ptScreen) {
    // A non-client press on HTCAPTION is what starts the system's own move loop. The message takes
    // screen coordinates, so callers convert their point first.
    if (pFrame && pFrame->m_hWnd)
        pFrame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
}

// ---- logo ---------------------------------------------------------------------------------------------------

void CTitleLogo::LoadLogos() {
    CClientConfig* client = CClientConfig::GetInstance();
    CString normal = client->GetPicture(kLogoPicture);
    if (normal.IsEmpty())
        normal = GetAppDir() + u"img/main-logo.png";
    CString white = client->GetPicture(kLogoWhitePicture);
    if (white.IsEmpty())
        white = GetAppDir() + u"img/main-logo-white.png";
    m_imgLogo.SetImage(normal, 1);
    m_imgLogoWhite.SetImage(white, 1);
}

void CTitleLogo::OnPaint() {
    CPaintDC paintDC(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy dc(&paintDC, client);
    dc.FillSolidRect(&client, CaptionColor());
    CImageObj& logo = CConfig::GetInstance()->m_nSchemeId == 1 ? m_imgLogoWhite : m_imgLogo;
    if (!logo.IsEmpty()) {
        const CRect at(CPoint(kLogoLeft, kLogoTop), CSize(logo.GetFrameWidth(), logo.GetFrameHeight()));
        logo.DrawPng(&dc, at, 0);
    }
}

// ---- caption bar --------------------------------------------------------------------------------------------

BOOL CTitlBar::Create(CFrameWnd* pFrame) {
    // Stored before any window is made, because OnCommand and ShowSystemMenu work through it
    // later.
    m_pFrame = pFrame;
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY;
    if (!CreateEx(pFrame, TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TRANSPARENT, style, CRect(0, 0, 0, 0),
                  AFX_IDW_CONTROLBAR_FIRST))
        return FALSE;
    if (!m_wndLogo.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(), this,
                            0))
        return FALSE;
    m_wndLogo.LoadLogos();
    if (!m_wndTopLogo.Create(CRect(), this))
        return FALSE;
    const UINT placeholder = kPlaceholderCommand;
    SetButtons(&placeholder, 1);
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    SetSizes(CSize(23, 23), CSize(16, 16));
    return TRUE;
}

void CTitlBar::SetMenuBar(CMenuBar* pMenuBar) {
    m_pMenuBar = pMenuBar;
    if (m_pMenuBar && m_pMenuBar->m_hWnd)
        m_pMenuBar->SetParent(this);
    RecalcLayout();
}

void CTitlBar::RecalcLayout() {
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    m_rcLogo.SetRect(client.left, client.top, client.left + kLogoWidth, client.bottom);
    int menuWidth = 0;
    // The width runs from the first item's left edge to the last item's right edge, so a menu bar
    // without items or without a window takes no width.
    if (m_pMenuBar && m_pMenuBar->m_hWnd && m_pMenuBar->GetItemCount() > 0)
        menuWidth = m_pMenuBar->GetItemRect(m_pMenuBar->GetItemCount() - 1).right - m_pMenuBar->GetItemRect(0).left;
    // With items 300 px wide and the client starting at 0, the logo spans 0 to 220, the menu slot
    // 220 to 522 and the top bar starts at 522.
    m_rcMenu.SetRect(m_rcLogo.right, client.top, m_rcLogo.right + menuWidth + 2, client.bottom);
    m_rcTop.SetRect(m_rcMenu.right, client.top, client.right, client.bottom);
    // Done after m_rcTop is derived, so the top bar's edge does not shift. The menu bar then
    // overlaps each neighbour by one pixel (219 to 523 in the example above).
    m_rcMenu.InflateRect(1, 1);
    m_rcIcon.SetRect(client.left + kIconLeft, client.top, client.left + kIconRight, client.bottom);
    if (m_pMenuBar && m_pMenuBar->m_hWnd) {
        m_pMenuBar->MoveWindow(&m_rcMenu, TRUE);
        // Raised above its siblings so that the overlapping pixels show the menu bar.
        m_pMenuBar->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (m_wndLogo.m_hWnd)
        m_wndLogo.MoveWindow(&m_rcLogo, TRUE);
    if (m_wndTopLogo.m_hWnd)
        m_wndTopLogo.MoveWindow(&m_rcTop, TRUE);
}

void CTitlBar::OnSize(UINT nType, int cx, int cy) {
    CToolBar::OnSize(nType, cx, cy);
    RecalcLayout();
}

void CTitlBar::OnPaint() {
    CPaintDC paintDC(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy dc(&paintDC, client);
    dc.FillSolidRect(&client, CaptionColor());
}

void CTitlBar::ShowSystemMenu(CPoint ptScreen) {
    CMenu menu;
    if (!menu.CreatePopupMenu() || !BuildSystemMenu(m_pFrame, menu))
        return;
    // This bar owns the menu, so the choice arrives in OnCommand as an ordinary WM_COMMAND.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
}

BOOL CTitlBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The system menu's choice is the frame's.
    const UINT command = LOWORD(wParam) & 0xFFF0;
    // System commands start at 0xF000 and Windows uses their low four bits itself, so the test
    // masks them: 0xF012 is compared as 0xF010. The frame still receives the unmasked wParam.
    if (m_pFrame && m_pFrame->m_hWnd && command >= 0xF000) {
        m_pFrame->PostMessage(WM_SYSCOMMAND, wParam, lParam);
        m_pFrame->SetActiveWindow();
        return TRUE;
    }
    return CToolBar::OnCommand(wParam, lParam);
}

BOOL CTitlBar::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONDBLCLK) {
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        if (target && (target == this || IsChild(target))) {
            // The halves of lParam are signed; without the casts a negative coordinate would turn
            // into a large positive one.
            CPoint point(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
            target->ClientToScreen(&point);
            // The point goes from the pressed window's coordinates to the screen's and then to the
            // bar's, since the rectangles tested below are in bar coordinates.
            CPoint client = point;
            ScreenToClient(&client);
            // A press on the icon corner opens the system menu rather than moving the frame.
            if (m_rcIcon.PtInRect(client)) {
                if (pMsg->message == WM_LBUTTONDBLCLK)
                    m_wndTopLogo.PostMessage(WM_TOPBAR_MAXIMIZE);
                ShowSystemMenu(point);
                return TRUE;
            }
            // The icon slot (3 to 19 px from the left) lies inside the logo's 220 px, so this test
            // has to come after the icon's.
            if (m_rcLogo.PtInRect(client)) {
                if (pMsg->message == WM_LBUTTONDOWN)
                    StartFrameMove(m_pFrame, point);
                else
                    m_wndTopLogo.PostMessage(WM_TOPBAR_MAXIMIZE);
                return TRUE;
            }
        }
    }
    return CToolBar::PreTranslateMessage(pMsg);
}
