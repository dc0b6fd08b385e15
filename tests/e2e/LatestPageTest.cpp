// The latest page across a restart: the user switches to English and the main chart to weekly bars, the latest
// page is the default page (its name in the list is the English one), and the program is left through its exit
// item. A second program run on the same program folder (a child process) logs in again and must show that page
// under its name in its interface language. The suite runs on an off-screen desktop of 1920 x 1080 (suites named
// Desktop..., see tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TesseraApp.h"
#include "charts/host/KLineView.h"
#include "core/AppDir.h"
#include "core/LangPublic.h"
#include "login/DlgLogin.h"
#include "login/DlgLoginSM.h"
#include "login/LoginWndManager.h"
#include "marketdata/KLineData.h"
#include "platform/Encoding.h"
#include "support/DemoLogin.h"
#include "support/DemoServer.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "textres/TextRes.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/QDToolBar.h"
#include "frame/TitlBar.h"
#include "ui/skin/NewComboBox.h"

using namespace demo_login;

namespace {

constexpr UINT kEnglishCommand = 32862;
constexpr UINT kWeekCommand = 32897;
constexpr const char* kSecondRunVariable = "TESSERA_LATEST_PAGE_SECOND_RUN";

class DesktopLatestPage : public DemoLoginFixture {};


} // namespace

TEST_F(DesktopLatestPage, TheNextStartShowsThePageTheUserLeft) {
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kEnglishCommand));
    ASSERT_TRUE(PumpUntil([] { return CLangPublic::GetInstance()->m_nLangType == LANG_ENGLISH; }, 5000));

    // The main chart picked, then the tool bar's weekly button.
    std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_EQ(charts.size(), 1u);
    CKLineView* chart = charts.front();
    ASSERT_NE(chart->m_kline.m_nPeriod, PERIOD_WEEK);
    CRect chartRc;
    chart->GetClientRect(&chartRc);
    ClickAt(chart, CPoint(chartRc.Width() / 2, chartRc.Height() / 2));
    ASSERT_EQ(IBusinessWnd::GetActiveBusinessWnd(), chart);
    CQDToolBar& bar = m_frame->GetToolBar();
    const int week = bar.CommandToIndex(kWeekCommand);
    ASSERT_GE(week, 0);
    ASSERT_FALSE(bar.IsButtonHidden(kWeekCommand));
    CRect button;
    bar.GetItemRect(week, &button);
    ClickAt(&bar, button.CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_nPeriod == PERIOD_WEEK; }, 5000));

    // An earlier session made the latest page the default page (the page manager's "set as default").
    CMainView* view = m_frame->GetMainView();
    const CString latest = CTextRes::GetInstance()->LoadStringW(CMainView::kTextLatestPage);
    ASSERT_EQ(latest, CString(u"Latest Page"));
    view->PageList().push_back({latest, static_cast<int>(view->GetPageList().size()), 1});

    // The exit frees the main window, often before the chooser returns: its handle is taken before, and only the
    // handle is asked after.
    const HWND frame = m_frame->m_hWnd;
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kExitCommand));
    m_frame = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(frame); }, 10000)) << "the program did not close";

    std::string output;
    const int status = RunSecondProgram(kSecondRunVariable, "DesktopLatestPageSecondRun.*", output);
    EXPECT_EQ(status, 0) << output;
    // The page's name in the language the second run speaks.
    const std::size_t at = output.find("language=");
    ASSERT_NE(at, std::string::npos) << output;
    const int language = std::atoi(output.c_str() + at + 9);
    const CLangTable* table = CTextRes::GetInstance()->GetTable(language);
    ASSERT_NE(table, nullptr) << output;
    EXPECT_NE(output.find("page=" + CStringToUtf8(table->GetString(CMainView::kTextLatestPage)) + "\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("periods=" + std::to_string(PERIOD_WEEK) + "\n"), std::string::npos) << output;
}

// The second run of the test above (skipped unless that test starts it): the program's start on the folder the
// first run left, a login, and the page the main window shows.
TEST(DesktopLatestPageSecondRun, ShowsTheLatestPage) {
    if (!std::getenv(kSecondRunVariable))
        GTEST_SKIP() << "run by DesktopLatestPage.TheNextStartShowsThePageTheUserLeft";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !ChartViews(frame).empty(); }, 10000));
    PumpFor(500);
    std::string periods;
    for (CKLineView* chart : ChartViews(frame))
        periods += (periods.empty() ? "" : ",") + std::to_string(chart->m_kline.m_nPeriod);
    std::printf("language=%d\npage=%s\nperiods=%s\n", CLangPublic::GetInstance()->m_nLangType,
                CStringToUtf8(frame->GetStatusBar().GetPageName()).c_str(), periods.c_str());
    std::fflush(stdout);
    Capture(frame->m_hWnd, "walk-latest-page-second-run");
    StopSpeedTests();
}
