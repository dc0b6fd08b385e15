/*
 * Keeps the chart tool strip's pane without frame or button, and loads the shared chart line
 * switches from the user's settings. Both loaders write to the one object that GetChartLineFlags
 * returns.
 */
#include "ui/frame/ToolsView.h"

#include "core/UserUsageHabit.h"

namespace {
constexpr char16_t kSection[] = u"ChartParas";
} // namespace

ChartLineFlags& GetChartLineFlags() {
    // Created on the first call and kept until the program ends, so references to it stay valid.
    static ChartLineFlags flags;
    return flags;
}

CToolsView::CToolsView() {
    m_bHasFrameButton = FALSE;
    m_bDrawFrame = FALSE;
}

int CToolsView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (IBusinessWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_btnFrame.m_hWnd)
        m_btnFrame.ShowWindow(SW_HIDE);
    ApplySkin();
    return 0;
}

void CToolsView::LoadPriceLineFlags() {
    ChartLineFlags& flags = GetChartLineFlags();
    const CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // A missing setting keeps the present switch, whereas the deal lines below fall back to off.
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
