// A user's very first demo login, with no setting file of the user yet: after the login the choice of the default
// modes pops up before anything else (the main window still hidden, the risk notice not yet shown); the choice is
// stored and taken by the main window that follows the risk notice.

#include <gtest/gtest.h>

#include <string>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/UserUsageHabit.h"
#include "login/DlgLoginSM.h"
#include "login/LoginWndManager.h"
#include "prefs/DlgDefaultSetting.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "ui/frame/MainFrame.h"

namespace {

using namespace demo_login;

class FirstDemoLoginTest : public DemoLoginFixture {
protected:
    FirstDemoLoginTest() { m_bUserSettingsWritten = false; }
};

// Answers the first-run pop-up as a user would (the white skin, then the confirm button), noting what was on
// screen when it came.
class FirstRunAnswer : public CWnd {
public:
    FirstRunAnswer() {
        CreateEx(0, nullptr, u"first-run answer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 50);
    }
    ~FirstRunAnswer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int shown = 0;
    bool frameVisible = false;
    bool noticeVisible = false;
    Picture picture;

protected:
    void OnTimer(UINT_PTR) override {
        auto* dlg = dynamic_cast<CDlgDefaultSettingFirst*>(CWnd::GetActiveWindow());
        if (!dlg || m_bAnswering)
            return;
        m_bAnswering = true;
        ++shown;
        CMainFrame* frame = CMainFrame::GetMainFrame();
        frameVisible = frame && frame->IsWindowVisible();
        CDlgLoginSM* notice = CLoginWndManager::GetInstance()->GetLoginSM();
        noticeVisible = notice && notice->IsWindowVisible();
        picture = Capture(dlg->m_hWnd, "e2e-first-run-choice");
        Click(dlg->GetDlgItem(static_cast<int>(CDlgDefaultSetting::IDC_FIRST_OPTION + CDlgDefaultSetting::OPT_WHITE)));
        Click(dlg->GetDlgItem(static_cast<int>(CDlgDefaultSetting::IDC_CONFIRM)));
        m_bAnswering = false;
    }

private:
    bool m_bAnswering = false;
};

TEST_F(FirstDemoLoginTest, TheChoiceOfDefaultModesComesBeforeTheMainWindowAndIsKept) {
    const std::string settings = std::string("UserData/") + kAccount + "/setting.ini";
    ASSERT_FALSE(Exists(settings));
    FirstRunAnswer answer;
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
