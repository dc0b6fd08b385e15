// Mini mode as a trader uses it, against a tessera-server of the test's own, with input as the desktop delivers it:
// the ▣ button left of the main window's minimise button hides the main window and shows the mini window (a
// top-level window of its own, with the account and the quotes), a second start of the program while in mini mode
// brings the mini window forward, and the mini window's restore button leads back to the main window. The suite runs
// on an off-screen desktop of 1920 x 1080 (suites named Desktop..., see tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "frame/MainFrame.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "platform/Encoding.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/SpawnedProgramFolder.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/TradeModule.h"

namespace {

using namespace demo_login;

// Starts the program a second time and waits for it to end: it finds this one running and hands over. Its exit
// status, -1 when it did not end in time. It runs with this process's user folders and runtime folder, where this
// instance holds the instance lock and listens (the lock is named after the runtime folder and the main window class
// of the shipped configuration, not after the program folder), from a program folder of its own.
int SecondStart() {
    const SpawnedProgramFolder program;
    const std::filesystem::path binary = program.Executable();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int waited = 0; pid > 0 && waited < 30000; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        PumpFor(20);
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return -1;
}

class DesktopMiniModeWalk : public DemoLoginFixture {};

TEST_F(DesktopMiniModeWalk, TheButtonShowsTheMiniWindowASecondStartBringsItAndRestoreLeadsBack) {
    LogInAndWaitForDictionary();
    TradeModule* trade = TradeModule::GetInstance();
    auto* mini = dynamic_cast<CDlgMiniMode*>(trade->m_pMiniModeWnd);
    ASSERT_NE(mini, nullptr);
    ASSERT_FALSE(mini->IsWindowVisible());

    // ▣ on the main window's title bar.
    Click(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
    ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() != FALSE; }, 5000)) << "no mini window came";
    EXPECT_TRUE(trade->m_bMiniMode);
    EXPECT_FALSE(m_frame->IsWindowVisible());
    EXPECT_FALSE(mini->IsIconic());
    EXPECT_EQ(mini->GetStyle() & WS_CHILD, 0u);
    // A window of its own on the desktop: no owner that the desktop would tie it to (the main window is hidden).
    EXPECT_EQ(mini->GetWindow(GW_OWNER), nullptr);
    CRect rc;
    mini->GetWindowRect(&rc);
    EXPECT_GT(rc.Width(), 100);
    EXPECT_GT(rc.Height(), 200);
    // It works: the account's figures are there (this user's watch list, which its grid shows, is empty).
    EXPECT_TRUE(PumpUntil([&] { return mini->m_strValue[0].Find(CString(u"31000001")) == 0; }, 10000))
        << CStringToUtf8(mini->m_strValue[0]);
    EXPECT_EQ(mini->m_strValue[1], CString(u"100000.00"));
    const Picture shown = Capture(mini->m_hWnd, "mini-walk-mini-window");
    EXPECT_GT(shown.ColoursIn(CRect(0, 0, shown.width, shown.height)), 3) << "an empty mini window";

    // Minimised from its own button, then the program started again: the mini window comes back, the main one
    // stays hidden.
    Click(&mini->m_buttonMinimize);
    ASSERT_TRUE(PumpUntil([&] { return mini->IsIconic() != FALSE; }, 3000));
    EXPECT_EQ(SecondStart(), 0) << "the second start did not hand over";
    EXPECT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() && !mini->IsIconic(); }, 5000))
        << "the second start did not bring the mini window forward";
    EXPECT_FALSE(m_frame->IsWindowVisible());
    EXPECT_EQ(CWnd::GetActiveWindow(), mini);

    // Its restore button: the main window again, the mini window gone.
    Click(&mini->m_buttonRestore);
    EXPECT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000)) << "no way back";
    EXPECT_FALSE(mini->IsWindowVisible());
    EXPECT_FALSE(trade->m_bMiniMode);
}

} // namespace
