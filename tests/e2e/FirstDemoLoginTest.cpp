// A user's very first demo login, with no setting file of the user yet: after the login the choice of the default
// modes pops up before anything else (the main window still hidden, the risk notice not yet shown); the choice is
// stored and taken by the main window that follows the risk notice.

#include <gtest/gtest.h>

#include <string>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/UserUsageHabit.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "prefs/DlgDefaultSetting.h"

namespace {

using namespace demo_login;

class FirstDemoLoginTest : public DemoLoginFixture {
protected:
    FirstDemoLoginTest() { m_bUserSettingsWritten = false; }
};

// The chart hosts of the main view's page that show a drawn chart in the frame's picture.
std::size_t ChartsShown(CMainFrame* frame, const std::string& pictureName) {
    std::vector<IBusinessWnd*> charts;
    CBusinessWndTree::CollectWndsOfType(frame->GetMainView()->GetRoot(), 2, charts);
    const Picture shown = Capture(frame->m_hWnd, pictureName);
    std::size_t drawn = 0;
    for (IBusinessWnd* chart : charts)
        drawn += chart->IsWindowVisible() && shown.ColoursIn(RectIn(chart, frame)) > 3;
    return drawn;
}

TEST_F(FirstDemoLoginTest, TheChoiceOfDefaultModesComesBeforeTheMainWindowAndIsKept) {
    const std::string settings = std::string("UserData/") + kAccount + "/setting.ini";
    ASSERT_FALSE(Exists(settings));
    FirstRunAnswer answer("e2e-first-run-choice");
    LogInAsUser();
    ASSERT_NE(m_frame, nullptr);
    EXPECT_TRUE(m_frame->IsWindowVisible());
    EXPECT_EQ(answer.shown, 1);
    EXPECT_FALSE(answer.frameVisible);
    EXPECT_FALSE(answer.noticeVisible);
    // The pop-up was drawn: its face is not one flat colour.
    ASSERT_GT(answer.picture.width, 0);
    EXPECT_GT(answer.picture.InkIn(CRect(0, 0, answer.picture.width, answer.picture.height),
                                            answer.picture.At(2, 2)),
              100);
    // The choice is the user's now: stamped, the white skin kept and in use.
    const CString file = GetAppDir() + CString(settings.c_str());
    EXPECT_FALSE(IniReadString(file, u"DefaultMode", u"LastTime").IsEmpty());
    EXPECT_EQ(IniReadInt(file, u"DefaultMode", u"Theme", -1), 1);
    EXPECT_TRUE(CConfig::GetInstance()->IsWhiteTheme());
    EXPECT_FALSE(CUserUsageHabit::GetInstance()->GetDisclaimerState());
}

// Four charts chosen at the first login: the main window's page shows four chart hosts.
TEST_F(FirstDemoLoginTest, TheFourChartChoiceShowsFourCharts) {
    FirstRunAnswer answer("e2e-first-run-four-charts", CDlgDefaultSetting::OPT_CHART4);
    LogInAsUser();
    ASSERT_NE(m_frame, nullptr);
    EXPECT_EQ(answer.shown, 1);
    const CString file = GetAppDir() + CString((std::string("UserData/") + kAccount + "/setting.ini").c_str());
    EXPECT_EQ(IniReadInt(file, u"DefaultMode", u"ChartMode", -1), 4);
    PumpFor(500);
    EXPECT_EQ(ChartsShown(m_frame, "e2e-first-run-four-charts-main"), 4u);
}

// A later start of a user who chose four charts (the choice stored by an earlier run): four chart hosts again.
class ReturningFourChartUserTest : public DemoLoginFixture {};

TEST_F(ReturningFourChartUserTest, TheStoredFourChartChoiceShowsFourCharts) {
    WriteFile(std::string("UserData/") + kAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\nTheme=0\nChartMode=4\n");
    LogInAsUser();
    ASSERT_NE(m_frame, nullptr);
    PumpFor(500);
    EXPECT_EQ(ChartsShown(m_frame, "e2e-returning-four-charts-main"), 4u);
}

} // namespace
