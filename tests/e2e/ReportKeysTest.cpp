// The report keys as a trader presses them on the X server's own keyboard (xdotool, on an X server of the test's
// own) against a tessera-server of the test's own: F9 opens the platform's instant news in the default browser;
// F3 shows the account's trade report, whose caption bar's close box closes it under the real pointer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "frame/MainFrame.h"
#include "platform/desk/ShellOpener.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/XDisplay.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "web/DlgReportHtml.h"

namespace report_keys {
namespace {

using namespace demo_login;

std::vector<std::string> g_opened;
bool RecordOpen(const char* url) {
    g_opened.push_back(url);
    return true;
}

class ReportKeysOnX : public DemoLoginFixture {
protected:
    void ClickIntoTheChart() {
        std::vector<CKLineView*> charts = ChartViews(m_frame);
        ASSERT_FALSE(charts.empty());
        ClickIntoChart(charts.front());
        PumpFor(200);
    }
};

} // namespace

TEST_F(ReportKeysOnX, F9OpensTheNewsAndF3TheReportWhichItsCloseBoxCloses) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(120000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    g_opened.clear();
    const desk::ShellOpener previous = desk::SetShellOpener(&RecordOpen);

    // F9: the instant news of the environment's server file, in the default browser.
    ClickIntoTheChart();
    ASSERT_TRUE(xdisplay::Xdotool("key F9"));
    EXPECT_TRUE(PumpUntil([] { return !g_opened.empty(); }, 5000)) << "F9 opened nothing";
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_NE(g_opened[0].find("/newsinstant"), std::string::npos) << g_opened[0];

    // F3: the trade report, shown; its close box under the pointer closes it.
    auto* controller = dynamic_cast<CBullionTraderDlg*>(TradeModule::GetInstance()->GetController());
    ASSERT_NE(controller, nullptr);
    ClickIntoTheChart();
    ASSERT_TRUE(xdisplay::Xdotool("key F3"));
    CDlgReportHtml* report = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (CDlgReportHtml* dlg : controller->m_pDlgReport)
                if (dlg && dlg->GetSafeHwnd() && dlg->IsWindowVisible() && dlg->m_nPageType == 0)
                    report = dlg;
            return report != nullptr;
        },
        5000))
        << "F3 showed no report";
    PumpFor(500);
    Capture(report->m_hWnd, "report-keys-f3");
    CPoint close = report->m_rcClose.CenterPoint();
    report->ClientToScreen(&close);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(close));
    EXPECT_TRUE(PumpUntil([&] { return !report->IsWindowVisible(); }, 3000)) << "the close box did not close it";
    desk::SetShellOpener(previous);
}

} // namespace report_keys
