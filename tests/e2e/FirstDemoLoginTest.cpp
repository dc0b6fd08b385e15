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

namespace {

using namespace demo_login;

class FirstDemoLoginTest : public DemoLoginFixture {
protected:
    FirstDemoLoginTest() { m_bUserSettingsWritten = false; }
};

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

} // namespace
