// The main frame's full-screen mode (command 33226): after the hint, the frame loses its caption bar and tool bar,
// stays on top and covers the screen, and the floating bar waits at the top edge; leaving brings back the bars and
// the placement the frame had.

#include "frame/FullScreenTishi.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"

namespace {

constexpr UINT kToolBarToggle = 33221;

} // namespace

INT_PTR CMainFrame::ShowFullScreenHint() {
    CFullScreenTishi hint(this);
    return hint.DoModal();
}

CFloatingToolbar& CMainFrame::GetFloatingToolbar() {
    if (!m_wndFloatingBar.m_hWnd)
        m_wndFloatingBar.Create(this);
    return m_wndFloatingBar;
}

void CMainFrame::OnToggleFullScreen() {
    CMainView* view = GetMainView();
    CMenu* menu = ViewSubMenu();
    CFloatingToolbar& bar = GetFloatingToolbar();
    if (!m_bFullScreen) {
        if (CFullScreenTishi::IsHintWanted() && ShowFullScreenHint() != IDOK)
            return;
        m_bFullScreen = TRUE;
        m_savedPlacement.bMaximized = IsZoomed();
        GetWindowRect(&m_savedPlacement.rcWindow);
        m_savedPlacement.bSaved = TRUE;
        ModifyStyleEx(0, WS_EX_TOPMOST);
        m_wndTitleBar.ShowBar(FALSE, FALSE);
        m_wndToolBar.ShowBar(FALSE, FALSE);
        ShowWindow(SW_MAXIMIZE);
        AdjustFramePosition(true);
        // Shown once the frame is on top, so that it lies above the frame.
        if (bar.m_hWnd) {
            bar.ShowOverFrame();
            CRect rc;
            GetWindowRect(&rc);
            bar.CenterOnFrame(rc.left, rc.right);
            bar.StartSlide(false);
        }
        if (menu) {
            menu->CheckMenuItem(kToolBarToggle, MF_BYCOMMAND | MF_UNCHECKED);
            menu->EnableMenuItem(kToolBarToggle, MF_BYCOMMAND | MF_DISABLED);
            menu->CheckMenuItem(kFullScreenCommand, MF_BYCOMMAND | MF_CHECKED);
        }
    } else {
        m_bFullScreen = FALSE;
        if (bar.m_hWnd)
            bar.ShowWindow(SW_HIDE);
        ModifyStyleEx(WS_EX_TOPMOST, 0);
        m_wndTitleBar.ShowBar(TRUE, FALSE);
        m_wndToolBar.ShowBar(TRUE, FALSE);
        if (m_savedPlacement.bSaved) {
            if (IsZoomed())
                ShowWindow(SW_RESTORE);
            MoveWindow(&m_savedPlacement.rcWindow, TRUE);
            if (m_savedPlacement.bMaximized) {
                ShowWindow(SW_MAXIMIZE);
                AdjustFramePosition(false);
            }
        }
        if (menu) {
            menu->CheckMenuItem(kToolBarToggle, MF_BYCOMMAND | MF_CHECKED);
            menu->EnableMenuItem(kToolBarToggle, MF_BYCOMMAND | MF_ENABLED);
            menu->CheckMenuItem(kFullScreenCommand, MF_BYCOMMAND | MF_UNCHECKED);
        }
    }
    if (view)
        view->RefreshFrameLayout();
    RecalcLayout();
}
