/*
 * Holds the docked pane at the bottom of the main frame and carries out the requests to float,
 * dock, close or lay it out again. Requests arrive as posted messages, and WindowProc passes them
 * to OnPaneRequest, which records the new state, moves the pane between this control and the
 * floating window, and has the host reserve or give back the space. m_pContent is set only while a
 * pane is docked; a floating pane is held by the floating window. The pane learns of changes
 * through posted notices.
 */
#include "ui/pane/PaneManager.h"

#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/CommandBars.h"
#include "platform/DC.h"
#include "platform/WindowDC.h"
#include "ui/pane/DragWnd.h"
#include "ui/pane/FrameMessages.h"
#include "ui/skin/MemDCLy.h"

namespace {

CPaneManager* g_pPaneManager = nullptr; // the live instance; cleared by its destructor

} // namespace

CPaneManager::CPaneManager() {
    g_pPaneManager = this;
}

CPaneManager::~CPaneManager() {
    // Only the registered instance clears the pointer, so destroying an older manager leaves a
    // newer one reachable.
    if (g_pPaneManager == this)
        g_pPaneManager = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

CPaneManager* CPaneManager::GetInstance() {
    return g_pPaneManager;
}

BOOL CPaneManager::Create(CWnd* pParent, IPaneManagerHost* pHost) {
    m_pHost = pHost;
    if (!CreateEx(0, nullptr, u"", kStyle, CRect(0, 0, 0, 0), pParent, kControlId))
        return FALSE;
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    return TRUE;
}

void CPaneManager::NotifyContent(LPARAM nState) {
    // Nothing is told when nothing is docked: the notice has no one to reach.
    if (m_pContent && m_pContent->GetSafeHwnd())
        m_pContent->PostMessage(WM_DATA_CHANGED, PANE_STATE_REPORT, nState);
}

// Drops the pane without hiding or re-parenting it. The pointer is cleared before the host is
// called: if the host resizes this control, OnSize must no longer move a pane that has already
// left.
void CPaneManager::ReleaseDocked() {
    if (!m_pContent)
        return;
    m_pContent = nullptr;
    if (m_pHost)
        m_pHost->SetBottomReserve(0);
}

// The request code itself becomes the state, so PANE_FLOAT, PANE_DOCK and PANE_CLOSE must keep the
// same numbers as the kState constants. The state is recorded even when no pane can be moved.
LRESULT CPaneManager::OnPaneRequest(WPARAM nState, CWnd* pWnd) {
    const int state = static_cast<int>(nState);
    // A relayout is not a state; recording it would lose the previous state that the float and
    // dock cases depend on.
    if (nState != PANE_RELAYOUT) {
        m_nPrevState = m_nState;
        m_nState = state;
    }
    CDragWnd* floating = m_pFloatWnd && m_pFloatWnd->GetSafeHwnd() ? m_pFloatWnd : nullptr;
    switch (nState) {
    case PANE_FLOAT:
        // Has to come before ReleaseDocked, which clears the pointer the notice is sent through.
        NotifyContent(kStateFloating);
        if (m_pContent && floating) {
            if (m_nPrevState == kStateDocked)
                floating->m_bCompact = m_nSizeMode;
            floating->Attach(m_pContent, m_rcFloat);
            ReleaseDocked();
        } else if (!m_pContent && pWnd && pWnd->GetSafeHwnd() && floating) {
            CRect rc;
            pWnd->GetWindowRect(&rc);
            // The window takes the pane's own rectangle first; the empty one passed to Attach then
            // leaves that size and place alone.
            floating->MoveWindow(&rc);
            floating->Attach(pWnd, CRect());
            floating->ShowWindow(SW_SHOW);
            // A pane floated straight from hidden (the placement kept from the last run) is told so as a docked
            // one is, or it lays itself out for the dock: its own caption bar under the floating window's.
            pWnd->PostMessage(WM_DATA_CHANGED, PANE_STATE_REPORT, kStateFloating);
        }
        break;
    case PANE_DOCK:
        if (pWnd && pWnd->GetSafeHwnd() && !m_pContent) {
            CRect rc;
            // Measured before SetParent, while the pane is still where it floated.
            pWnd->GetWindowRect(&rc);
            m_pContent = pWnd;
            // Only a child window moves into another: a pane made as a pop-up becomes one first.
            pWnd->ModifyStyle(WS_POPUP, WS_CHILD);
            pWnd->SetParent(this);
            pWnd->ShowWindow(SW_SHOW);
            // Docking an already docked pane must not replace the remembered floating rectangle
            // with the docked one.
            if (m_nPrevState != kStateDocked)
                m_rcFloat = rc;
            if (floating) {
                if (m_nPrevState == kStateFloating)
                    m_nSizeMode = floating->m_bCompact ? 1 : 0;
                // Follows SetParent, so that hiding the floating window does not hide the pane
                // with it.
                floating->Detach();
            }
            if (m_pHost)
                m_pHost->SetBottomReserve(DockedHeight());
            CRect client;
            // Read after the host has reserved the space, since that may have resized this
            // control.
            GetClientRect(&client);
            pWnd->MoveWindow(&client);
        }
        NotifyContent(kStateDocked);
        break;
    case PANE_CLOSE:
        if (floating) {
            // Without this, Attach would refuse the pane when it is floated again.
            floating->m_pPane = nullptr;
            if (floating->IsWindowVisible()) {
                if (m_pContent) {
                    NotifyContent(kStateClosed);
                } else {
                    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
                    const int market = CState::GetInstance()->m_nMarketState;
                    // Closing the floating pane is remembered as the user's habit, but only in the
                    // connected or reconnected state, and it is written just once.
                    if (habit->m_bClosePane != 1 &&
                        (market == NET_STATE_CONNECTED || market == NET_STATE_RECONNECTED)) {
                        habit->m_bClosePane = 1;
                        habit->SetSettingInt(u"IndentInfo", u"ClosePane", 1);
                    }
                }
                floating->m_bMayShow = FALSE;
                floating->ShowWindow(SW_HIDE);
                // Leaves the switch, so ReleaseDocked is not reached when a visible floating
                // window is closed.
                break;
            }
        }
        NotifyContent(kStateClosed);
        ReleaseDocked();
        break;
    case PANE_RELAYOUT:
        if (floating && floating->IsWindowVisible())
            floating->RelayoutContent();
        break;
    default:
        break;
    }
    if (floating && floating->IsWindowVisible()) {
        // Lays out now and once more from the queue, after messages posted earlier have been
        // handled.
        floating->PostMessage(WM_SIZE, SIZE_RESTORED, 0);
        floating->RelayoutContent();
    }
    return 1;
}

// What the floating window adds around its content: a window of 1146 x 436 with a client area of
// 1130 x 420 gives (16, 46), the 30 px caption band included.
CSize CPaneManager::GetFrameBorder() const {
    if (!m_pFloatWnd || !m_pFloatWnd->GetSafeHwnd())
        return CSize(0, 0);
    CRect window, client;
    m_pFloatWnd->GetWindowRect(&window);
    m_pFloatWnd->GetClientRect(&client);
    return CSize(window.Width() - client.Width(), window.Height() - client.Height() + CDragWnd::kCaptionHeight);
}

LRESULT CPaneManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The dock case keeps this pointer in m_pContent, so the window object must live as long as
    // its pane is docked.
    if (message == WM_PANE_MANAGER_REQUEST)
        return OnPaneRequest(wParam, CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
    return CWnd::WindowProc(message, wParam, lParam);
}

void CPaneManager::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (m_pContent && m_pContent->GetSafeHwnd())
        m_pContent->MoveWindow(0, 0, cx, cy);
}

void CPaneManager::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    lpMMI->ptMinTrackSize.x = kMinWidth;
    lpMMI->ptMinTrackSize.y = m_nSizeMode ? kSmallHeight : kLargeHeight;
}

void CPaneManager::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy mem(&dc, client);
    const CSkinManager* skin = CSkinManager::GetInstance();
    // The order counts: the band covers the black, and the two 1 px lines are drawn over the
    // band's top rows.
    mem.FillSolidRect(&client, RGB(0, 0, 0));
    mem.FillSolidRect(0, 0, client.Width(), kBandHeight, skin->GetThemeSysColor(kBandColor));
    mem.FillSolidRect(0, 0, client.Width(), 1, skin->GetThemeSysColor(kTopLineColor));
    mem.FillSolidRect(0, 1, client.Width(), 1, skin->GetThemeSysColor(kSecondLineColor));
}
