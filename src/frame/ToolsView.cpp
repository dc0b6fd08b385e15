/*
 * Keeps a thin band in the layout whose main job is to show, place and hide a taller tool strip
 * above it. The strip is created on the band's parent, so the band must position, theme and
 * destroy it itself. Mouse moves over the band and a message from outside both end in ShowStrip.
 * The static loaders fill the shared chart line switches from the user's settings.
 */
#include "frame/ToolsView.h"

#include "core/Config.h"
#include "core/UserUsageHabit.h"

namespace {
constexpr char16_t kSection[] = u"ChartParas";
} // namespace

CToolsView::CToolsView() {
    m_bHasFrameButton = FALSE;
    m_bDrawFrame = FALSE;
}

int CToolsView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (IBusinessWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_btnFrame.m_hWnd)
        m_btnFrame.ShowWindow(SW_HIDE);
    // A child of the band would be clipped to its 3 px, so the strip becomes its sibling.
    if (m_wndStrip.Create(GetParent()))
        m_hStrip = m_wndStrip.m_hWnd;
    ApplySkin();
    return 0;
}

void CToolsView::OnDestroy() {
    // The public handle is cleared first, so that nobody picks up a window that is being
    // destroyed.
    m_hStrip = nullptr;
    if (m_wndStrip.m_hWnd)
        m_wndStrip.DestroyWindow();
    IBusinessWnd::OnDestroy();
}

void CToolsView::ApplySkin() {
    m_wndStrip.ApplyTheme(CConfig::GetInstance()->IsWhiteTheme());
    IBusinessWnd::ApplySkin();
}

// The strip lies over the view: its top edge one pixel down, the view's width, 24 px high.
void CToolsView::OnSize(UINT nType, int cx, int cy) {
    IBusinessWnd::OnSize(nType, cx, cy);
    // A size message can arrive before the strip has been created.
    if (!m_wndStrip.m_hWnd || !GetParent())
        return;
    CRect rc;
    GetClientRect(&rc);
    // The band's client rectangle goes through screen coordinates into the parent's, which is what
    // MoveWindow expects for the strip.
    ClientToScreen(&rc);
    GetParent()->ScreenToClient(&rc);
    m_wndStrip.MoveWindow(rc.left, rc.top + 1, rc.Width(), CToolsWnd::kHeight);
}

void CToolsView::OnMouseMove(UINT nFlags, CPoint point) {
    // TME_LEAVE reports a single leave and then ends, so tracking is armed once per visit and
    // WM_MOUSELEAVE clears the flag for the next.
    if (!m_bLeaveTracking) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bLeaveTracking = TRUE;
    }
    ShowStrip(TRUE);
    IBusinessWnd::OnMouseMove(nFlags, point);
}

LRESULT CToolsView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSELEAVE:
        m_bLeaveTracking = FALSE;
        return IBusinessWnd::WindowProc(message, wParam, lParam);
    case WM_USER + 1001: // from the main view's hover test: 0 the pointer is at the band (or a window was restored)
        ShowStrip(wParam == 0);
        return 0;
    default:
        return IBusinessWnd::WindowProc(message, wParam, lParam);
    }
}

void CToolsView::ShowStrip(BOOL bShow) {
    if (!m_wndStrip.m_hWnd)
        return;
    if (bShow) {
        m_wndStrip.ShowWindow(SW_SHOW);
        m_wndStrip.BringWindowToTop();
    } else if (!m_wndStrip.IsMouseOver()) {
        m_wndStrip.ShowWindow(SW_HIDE);
    }
}

void CToolsView::LoadPriceLineFlags() {
    ChartLineFlags& flags = GetChartLineFlags();
    const CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    flags.bBidLine = habit->GetSettingInt(kSection, u"BidPrice", flags.bBidLine) != 0;
    flags.bAskLine = habit->GetSettingInt(kSection, u"AskPrice", flags.bAskLine) != 0;
}

void CToolsView::LoadDealLineFlags() {
    ChartLineFlags& flags = GetChartLineFlags();
    const CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    flags.bDealLine = habit->GetSettingInt(kSection, u"DealLine", 0) != 0;
    flags.bDealAverageLine = habit->GetSettingInt(kSection, u"DealAverageLine", 0) != 0;
    flags.bConsignLine = habit->GetSettingInt(kSection, u"ConsignLine", 0) != 0;
}
