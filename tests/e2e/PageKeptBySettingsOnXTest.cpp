// The trader's page of charts is the trader's: 选项's Enter or OK with the chart mode left as it was, and an account
// switch, leave it as it was (three charts, one at 15 minutes; a chart beside the empty pane of a split), with the X
// server's own keyboard and pointer against a tessera-server of the test's own. A chart mode chosen in 选项 arranges
// the page as that mode says.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "core/UserUsageHabit.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "layout/BusinessWndTree.h"
#include "login/DlgLoginSM.h"
#include "login/LoginWndManager.h"
#include "prefs/DlgDefaultSetting.h"
#include "prefs/DlgSysSetting.h"
#include "src/trading/SessionTestSupport.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"

namespace page_kept_by_settings {
namespace {

using namespace demo_login;

constexpr UINT kOneChartCommand = 8006;          // chart mode 0
constexpr UINT kFourChartsCommand = 8008;        // chart mode 2
constexpr int kWindowPopup = 1;                  // the menu bar's 窗口
constexpr UINT kSplitSideBySideCommand = 33209;  // 窗口 -> 垂直拆分
constexpr int kBox15Minutes = 4;                 // the period box's "15分钟"
constexpr const char* kRealAccount = "81000001"; // the real account bound to the demo account's customer

// The page as the trader sees it: each chart in reading order with its place, kind and period, and the empty panes.
std::string DescribePage(CMainFrame* frame) {
    std::string text;
    for (CKLineView* chart : ChartsInReadingOrder(frame)) {
        CRect rc;
        chart->GetWindowRect(&rc);
        text += "chart at " + std::to_string(rc.left) + "," + std::to_string(rc.top) + " " +
                std::to_string(rc.Width()) + "x" + std::to_string(rc.Height()) + " kind " +
                std::to_string(chart->GetChartKind()) + " period " + std::to_string(chart->m_kline.m_nPeriod) + "\n";
    }
    std::vector<IBusinessWnd*> empty;
    CBusinessWndTree::CollectWndsOfType(frame->GetMainView()->GetRoot(), 0, empty);
    return text + std::to_string(empty.size()) + " empty panes\n";
}

class PageKeptBySettingsOnX : public DemoLoginFixture {
protected:
    // The chart-mode command from a chart, until the page has that many charts.
    void ArrangeCharts(UINT command, std::size_t count) {
        std::vector<CKLineView*> charts = ChartViews(m_frame);
        ASSERT_FALSE(charts.empty());
        charts.front()->SendMessage(WM_COMMAND, command, 0);
        ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == count; }, 5000))
            << "no " << count << " charts";
        PumpFor(500);
    }
    // Four charts, the last closed with Ctrl+F4, the first set to 15 minutes from its period box.
    void ThreeChartsOneAtFifteenMinutes() {
        ASSERT_NO_FATAL_FAILURE(ArrangeCharts(kFourChartsCommand, 4));
        ClickIntoChart(ChartsInReadingOrder(m_frame)[3]);
        ASSERT_TRUE(xdisplay::Xdotool("key ctrl+F4"));
        ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 3; }, 5000)) << "Ctrl+F4 closed no chart";
        CKLineView* first = ChartsInReadingOrder(m_frame)[0];
        ASSERT_NO_FATAL_FAILURE(ChooseFromPeriodBox(first, kBox15Minutes));
        ASSERT_TRUE(PumpUntil([&] { return first->m_kline.m_nPeriod == PERIOD_MIN15; }, 5000));
        PumpFor(500);
    }
    // One chart split side by side from 窗口 -> 垂直拆分: the chart and an empty pane.
    void SplitPage() {
        ASSERT_NO_FATAL_FAILURE(ArrangeCharts(kOneChartCommand, 1));
        CKLineView* chart = ChartViews(m_frame).front();
        ClickIntoChart(chart);
        ASSERT_TRUE(PumpUntil([&] { return IBusinessWnd::GetActiveBusinessWnd() == chart; }, 3000));
        ASSERT_TRUE(ChooseFromMenuBar(m_frame, kWindowPopup, kSplitSideBySideCommand)) << "no 垂直拆分 in 窗口";
        ASSERT_TRUE(PumpUntil([&] { return DescribePage(m_frame).find("1 empty panes") != std::string::npos; }, 5000))
            << DescribePage(m_frame);
        PumpFor(500);
    }
    // 选项 by Ctrl+O from a chart, the script run in it; false when it did not come.
    bool InTheSettings(const std::function<void(CDlgSysSetting&)>& script) {
        ClickIntoChart(ChartsInReadingOrder(m_frame).front());
        WhenModal<CDlgSysSetting> settings([&](CDlgSysSetting& dlg) {
            script(dlg);
            PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
        });
        xdisplay::Xdotool("key ctrl+o");
        const bool came = PumpUntil([&] { return settings.runs > 0; }, 10000);
        PumpFor(800);
        return came;
    }
    // 选项's Enter and its OK, the chart mode as it was: the page after each is the page before.
    void ExpectEnterAndOkKeepThePage(const std::string& picture) {
        const std::string before = DescribePage(m_frame);
        const int mode = CUserUsageHabit::GetInstance()->m_nChartMode;
        ASSERT_TRUE(InTheSettings([](CDlgSysSetting&) { xdisplay::Xdotool("key Return"); })) << "no 选项";
        EXPECT_EQ(DescribePage(m_frame), before) << "选项's Enter rebuilt the page";
        ASSERT_TRUE(InTheSettings([](CDlgSysSetting& dlg) {
            CRect rc;
            dlg.m_btnOk.GetWindowRect(&rc);
            xdisplay::ClickWithThePointer(rc.CenterPoint());
        })) << "no 选项";
        EXPECT_EQ(DescribePage(m_frame), before) << "选项's OK rebuilt the page";
        EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nChartMode, mode);
        Capture(m_frame->m_hWnd, picture);
    }
};

} // namespace

// Three charts, one at 15 minutes, then a split page: 选项's Enter and OK leave each as it was. Two charts chosen in
// 选项 then arrange the page as two charts.
TEST_F(PageKeptBySettingsOnX, EnterAndOkOfTheSettingsLeaveThePageAsItWas) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
    ASSERT_NO_FATAL_FAILURE(ThreeChartsOneAtFifteenMinutes());
    {
        SCOPED_TRACE("three charts");
        ExpectEnterAndOkKeepThePage("settings-kept-three-charts");
    }
    ASSERT_NO_FATAL_FAILURE(SplitPage());
    {
        SCOPED_TRACE("split page");
        ExpectEnterAndOkKeepThePage("settings-kept-split-page");
    }
    // The trader chooses two charts here: the page is arranged as two charts.
    ASSERT_TRUE(InTheSettings([](CDlgSysSetting& dlg) {
        CRect rc;
        dlg.m_page.m_options[CDlgDefaultSetting::OPT_CHART2].GetWindowRect(&rc);
        xdisplay::ClickWithThePointer(rc.CenterPoint());
        PumpFor(300);
        xdisplay::Xdotool("key Return");
    })) << "no 选项";
    EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nChartMode, 1);
    EXPECT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 2; }, 5000)) << DescribePage(m_frame);
}

// Three charts, one at 15 minutes; a switch to the real account, whose own chart mode is one chart: the page stays.
TEST_F(PageKeptBySettingsOnX, AnAccountSwitchLeavesThePageAsItWas) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ResetAccountField(kRealAccount, "password", kPassword);
    if (HasFatalFailure())
        return;
    WriteFile(std::string("UserData/") + kRealAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nChartMode=1\nLastTime=1772438400\n");
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
    ASSERT_NO_FATAL_FAILURE(ThreeChartsOneAtFifteenMinutes());
    const std::string before = DescribePage(m_frame);
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    CTradeData* store = CTradeData::GetInstance();
    BoxCloser boxes; // a box on the way (the real account's favourites list) is closed, not waited for
    m_frame->GetTitleBar().m_wndTopLogo.SendMessage(WM_COMMAND, ID_SWITCH_TO_REAL, 0);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !controller->m_bSwitchPending && controller->m_bMainShown &&
                   CStringToUtf8(store->GetLoginName()) == kRealAccount;
        },
        60000))
        << "the switch did not finish"
        << (boxes.texts.empty() ? "" : "; message box: " + CStringToUtf8(boxes.texts.front()));
    if (CDlgLoginSM* notice = CLoginWndManager::GetInstance()->GetLoginSM(); notice && notice->IsWindowVisible())
        Click(notice->GetDlgItem(IDOK));
    PumpFor(1500);
    EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nChartMode, 0) << "the real account's chart mode was not taken";
    EXPECT_EQ(DescribePage(m_frame), before) << "the account switch rebuilt the page";
    Capture(m_frame->m_hWnd, "account-switch-kept-page");
}

} // namespace page_kept_by_settings
