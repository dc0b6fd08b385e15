// A user's very first demo login, with no setting file of the user yet: after the login the choice of the default
// modes pops up before anything else (the main window still hidden, the risk notice not yet shown); the choice is
// stored and taken by the main window that follows the risk notice, and by the main window of every later start.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/TesseraApp.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/UserUsageHabit.h"
#include "login/DlgLogin.h"
#include "login/DlgLoginSM.h"
#include "login/LoginWndManager.h"
#include "support/DemoLogin.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "charts/host/KLineView.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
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

int Brightness(COLORREF c) {
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
}

// The main window shows the theme: the quote list's empty part under its rows and, in every chart host, the title
// bar's own background (left of the product button, and between the product and the period buttons) are light in
// the white skin and dark in the black one.
void ExpectThemeShown(CMainFrame* frame, bool light, const std::string& pictureName) {
    const Picture shown = Capture(frame->m_hWnd, pictureName);
    auto expectTone = [&](int x, int y, const char* what) {
        const int brightness = Brightness(shown.At(x, y));
        if (light)
            EXPECT_GT(brightness, 200) << what << " at " << x << "," << y;
        else
            EXPECT_LT(brightness, 80) << what << " at " << x << "," << y;
    };
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(frame->GetMainView()->GetRoot(), 1, lists);
    ASSERT_FALSE(lists.empty());
    const CRect list = RectIn(lists.front(), frame);
    expectTone(list.left + 100, list.bottom - 60, "quote list");
    std::vector<IBusinessWnd*> charts;
    CBusinessWndTree::CollectWndsOfType(frame->GetMainView()->GetRoot(), 2, charts);
    ASSERT_FALSE(charts.empty());
    for (IBusinessWnd* wnd : charts) {
        auto* chart = static_cast<CKLineView*>(wnd);
        const CRect screen = RectIn(&chart->m_screen, frame);
        const RECT title = chart->m_screen.GetWndRect(&chart->m_title);
        expectTone(screen.left + title.left + 1, screen.top + title.top + 12, "title bar");
        expectTone(screen.left + title.left + 164, screen.top + title.top + 12, "title bar");
    }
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
    // The white skin chosen with them: the main window and the four charts' title bars are light, also after the
    // session's own theme pass that follows the trade login.
    ASSERT_NE(GetBullionTraderDlg(), nullptr);
    ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->IsMarketDictionaryReady(); }, 10000));
    PumpFor(1000);
    ExpectThemeShown(m_frame, true, "e2e-first-run-four-charts-light");
    EXPECT_EQ(IniReadInt(file, u"DefaultMode", u"Theme", -1), 1);
}

// The white skin and four charts chosen at the first login, the program left through its exit item: a second run
// of the program on the same folder (a child process) logs in and shows the white skin on the main window and on
// every chart's title bar.
constexpr const char* kSkinSecondRunVariable = "TESSERA_FIRST_RUN_SKIN_SECOND_RUN";

TEST_F(FirstDemoLoginTest, TheSkinChosenAtTheFirstLoginComesBackAtTheNextStart) {
    FirstRunAnswer answer("e2e-first-run-skin-restart", CDlgDefaultSetting::OPT_CHART4);
    LogInAsUser();
    ASSERT_NE(m_frame, nullptr);
    ASSERT_EQ(answer.shown, 1);
    ASSERT_NE(GetBullionTraderDlg(), nullptr);
    ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->IsMarketDictionaryReady(); }, 10000));
    PumpFor(1000);
    const HWND frame = m_frame->m_hWnd;
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kExitCommand));
    m_frame = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(frame); }, 10000)) << "the program did not close";

    std::string output;
    const int status = RunSecondProgram(kSkinSecondRunVariable, "FirstRunSkinSecondRun.*", output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("white=1\n"), std::string::npos) << output;
}

// The second run of the test above (skipped unless that test starts it).
TEST(FirstRunSkinSecondRun, ShowsTheChosenSkin) {
    if (!std::getenv(kSkinSecondRunVariable))
        GTEST_SKIP() << "run by FirstDemoLoginTest.TheSkinChosenAtTheFirstLoginComesBackAtTheNextStart";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->IsMarketDictionaryReady(); }, 10000));
    PumpFor(1000);
    EXPECT_EQ(ChartsShown(frame, "e2e-first-run-skin-second-run-charts"), 4u);
    ExpectThemeShown(frame, true, "e2e-first-run-skin-second-run");
    std::printf("white=%d\n", CConfig::GetInstance()->IsWhiteTheme() ? 1 : 0);
    std::fflush(stdout);
    StopSpeedTests();
}

// A later start of a user who chose four charts and a skin at the first run (the setting file as that run left
// it): four chart hosts again, and the chosen skin on the main window and on every chart's title bar, kept after the
// session's own theme pass that follows the trade login.
struct StoredChoice {
    int theme;
    const char* picture;
};

class ReturningFourChartUserTest : public DemoLoginFixture, public ::testing::WithParamInterface<StoredChoice> {};

TEST_P(ReturningFourChartUserTest, TheStoredChoiceShowsFourChartsInTheChosenSkin) {
    const StoredChoice choice = GetParam();
    const std::string settings = std::string("UserData/") + kAccount + "/setting.ini";
    WriteFile(settings, "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\nTheme=" +
                            std::to_string(choice.theme) + "\nChartMode=4\nUpDownColorMode=0\n");
    LogInAndWaitForDictionary();
    ASSERT_NE(m_frame, nullptr);
    PumpFor(1000);
    EXPECT_EQ(ChartsShown(m_frame, std::string(choice.picture) + "-charts"), 4u);
    ExpectThemeShown(m_frame, choice.theme == 1, choice.picture);
    EXPECT_EQ(CConfig::GetInstance()->IsWhiteTheme(), choice.theme == 1);
    const CString file = GetAppDir() + CString(settings.c_str());
    EXPECT_EQ(IniReadInt(file, u"DefaultMode", u"Theme", -1), choice.theme);
    // The other skin taken while the charts show (as the settings' default-mode page applies it).
    CUserUsageHabit::GetInstance()->SetTheme(choice.theme == 1 ? 0 : 1);
    m_frame->ApplyUserTheme();
    PumpFor(500);
    ExpectThemeShown(m_frame, choice.theme != 1, std::string(choice.picture) + "-switched");
}

INSTANTIATE_TEST_SUITE_P(Skins, ReturningFourChartUserTest,
                         ::testing::Values(StoredChoice{0, "e2e-returning-four-charts-dark"},
                                           StoredChoice{1, "e2e-returning-four-charts-light"}),
                         [](const ::testing::TestParamInfo<StoredChoice>& info) {
                             return info.param.theme == 1 ? std::string("White") : std::string("Black");
                         });

} // namespace
