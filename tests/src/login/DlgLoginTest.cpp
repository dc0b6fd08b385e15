/*
 * Drives the login window through its own handlers and checks its mode, status line and controls
 * without a server. The tests share one window, obtained from the window manager, so each first
 * sets the mode, texts and counters it depends on. States go in through OnTypeStates and timers as
 * WM_TIMER messages, both handled before the call returns, so nothing has to be pumped. Tests that
 * may leave timers running stop them at the end.
 */
#include "login/DlgLogin.h"

#include <gtest/gtest.h>

#include "core/LangPublic.h"
#include "login/LoginWndManager.h"
#include "platform/Resources.h"
#include "support/ProgramFiles.h"
#include "trading/TradeModule.h"

namespace {

// Images and language texts are prepared before the window is asked for. The result is null once
// the manager was destroyed, so each caller checks it first.
CDlgLogin* LoginWindow() {
    RegisterResourceImages();
    ShareProgramFolder("lang");
    CLangPublic* lang = CLangPublic::GetInstance();
    // Loaded only once; later calls in the same process keep the table that is there.
    if (lang->m_nLangType == LANG_NONE)
        lang->Init();
    CLoginWndManager* holder = CLoginWndManager::GetInstance(); // null once a test destroyed it
    return holder ? holder->GetLoginDlg() : nullptr;
}

// A missing control counts as disabled, so it is the idle mode, where true is expected, that shows
// the control exists.
bool Enabled(CDlgLogin* dlg, UINT id) {
    CWnd* wnd = dlg->GetDlgItem(static_cast<int>(id));
    return wnd && wnd->IsWindowEnabled();
}

} // namespace

// Destroying the manager is final for the process: GetInstance gives null from then on. A test
// that needs the window cannot follow this one in the same process.
TEST(DlgLoginTest, TheHolderMakesOneLoginWindowAndNothingAfterItWasDestroyed) {
    CDlgLogin* dlg = LoginWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(CLoginWndManager::GetInstance()->GetLoginDlg(), dlg);
    EXPECT_NE(dlg->GetDlgItem(CDlgLogin::IDC_ACCOUNT), nullptr);
    EXPECT_NE(dlg->GetDlgItem(CDlgLogin::IDC_PASSWORD), nullptr);
    EXPECT_NE(dlg->GetDlgItem(CDlgLogin::IDC_REMEMBER), nullptr);
    // The handle is copied first so that the check after the destruction reads nothing from dlg.
    const HWND hWnd = dlg->m_hWnd;
    CLoginWndManager::DestroyInstance();
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_TRUE(CLoginWndManager::IsDestroyed());
    EXPECT_EQ(CLoginWndManager::GetInstance(), nullptr);
}

TEST(DlgLoginTest, BusyAndIdleModesSwitchTheInputs) {
    CDlgLogin* dlg = LoginWindow();
    ASSERT_NE(dlg, nullptr);
    // The sequence covers both directions, idle to busy and busy to idle, whatever mode the window
    // was in before.
    for (int busy : {1, 0, 1}) {
        dlg->EnableLoginControls(busy);
        EXPECT_EQ(dlg->m_bBusy, busy);
        for (UINT id : {CDlgLogin::IDC_ACCOUNT, CDlgLogin::IDC_PASSWORD, CDlgLogin::IDC_LOGIN_BUTTON})
            EXPECT_EQ(Enabled(dlg, id), busy == 0) << "control " << id << " busy " << busy;
        // The three link controls have consecutive ids and stay hidden in both modes.
        for (UINT id = CDlgLogin::IDC_LINK_FIRST; id < CDlgLogin::IDC_LINK_FIRST + 3; ++id)
            EXPECT_FALSE(dlg->GetDlgItem(static_cast<int>(id))->IsWindowVisible()) << id;
    }
}

TEST(DlgLoginTest, LoginStatesSetTheModeAndTheStatusLine) {
    CDlgLogin* dlg = LoginWindow();
    ASSERT_NE(dlg, nullptr);
    struct Case {
        int state;
        int busyBefore;
        int busyAfter;
        UINT text; // 0: the status line is left as it was
    } cases[] = {
        {LS_MARKET_CONNECT_FAILED, 1, 0, 33659},
        {LS_TRADE_LIST_EXHAUSTED, 1, 0, 33661},
        {LS_DICTIONARY_TIMEOUT, 1, 0, 33799},
        {LS_MARKET_CONNECTED, 1, 1, 0},
        {2, 1, 1, 0},  // progress steps: nothing
        {14, 0, 0, 0}, // beyond the vocabulary: nothing
    };
    // With no language table both sides of the text comparison below could be empty and agree, so
    // the test stops here instead.
    ASSERT_FALSE(LoadResText(33661).IsEmpty()) << "the language table was not loaded";
    for (const Case& c : cases) {
        // Mode and text are set for each row, so "before" still standing afterwards proves that
        // the state left the status line alone.
        dlg->EnableLoginControls(c.busyBefore);
        dlg->SetStatusText(u"before");
        // The handler answers 1 for states it ignores as well as for those it acts on, so the
        // return value does not tell them apart.
        EXPECT_EQ(dlg->OnTypeStates(c.state), 1);
        EXPECT_EQ(dlg->m_bBusy, c.busyAfter) << "state " << c.state;
        EXPECT_EQ(dlg->GetStatusText(), c.text ? LoadResText(c.text) : CString(u"before")) << "state " << c.state;
    }
    dlg->KillLoginTimers();
}

// Server positions count from 1: with two servers, 3 is past the end and 2 is the last one that
// may still be tried.
TEST(DlgLoginTest, StartingTheTradeLoginNeedsAServerLeft) {
    CDlgLogin* dlg = LoginWindow();
    ASSERT_NE(dlg, nullptr);
    dlg->EnableLoginControls(0);
    dlg->SetStatusText(u"");
    dlg->m_nServerCount = 2;
    dlg->m_nStartServer = 3; // beyond the list: nothing happens
    // Cleared so that a window found here later must have been set by the start of the trade
    // login.
    TradeModule::GetInstance()->m_hNotifyWnd = nullptr;
    dlg->OnTypeStates(LS_START_TRADE);
    EXPECT_FALSE(dlg->IsBusy());
    EXPECT_TRUE(dlg->GetStatusText().IsEmpty());
    EXPECT_EQ(TradeModule::GetInstance()->m_hNotifyWnd, nullptr);

    dlg->m_nStartServer = 2;
    dlg->OnTypeStates(LS_START_TRADE);
    EXPECT_TRUE(dlg->IsBusy());
    EXPECT_EQ(dlg->GetStatusText(), LoadResText(33656));
    // The trading module reports its progress to the login window.
    EXPECT_EQ(TradeModule::GetInstance()->m_hNotifyWnd, dlg->m_hWnd);
    EXPECT_EQ(TradeModule::GetInstance()->m_nNotifyMsg, WM_LOGIN_PROGRESS);
}

// Each timer is sent twice. Before the quote test has started it changes nothing; afterwards it
// ends the busy mode and replaces the status text.
TEST(DlgLoginTest, TheTimeoutTimersActOnlyOnceTheQuoteTestStarted) {
    CDlgLogin* dlg = LoginWindow();
    ASSERT_NE(dlg, nullptr);
    for (UINT timer : {CDlgLogin::TIMER_DICTIONARY, CDlgLogin::TIMER_MARKET}) {
        dlg->EnableLoginControls(1);
        dlg->SetStatusText(u"waiting");
        dlg->m_bQuoteTestStarted = 0;
        // Sending the message runs the handler at once, so no real timer has to elapse.
        dlg->SendMessage(WM_TIMER, timer, 0);
        EXPECT_TRUE(dlg->IsBusy()) << timer;
        EXPECT_EQ(dlg->GetStatusText(), CString(u"waiting")) << timer;
        dlg->m_bQuoteTestStarted = 1;
        dlg->SendMessage(WM_TIMER, timer, 0);
        EXPECT_FALSE(dlg->IsBusy()) << timer;
        EXPECT_NE(dlg->GetStatusText(), CString(u"waiting")) << timer;
    }
    dlg->KillLoginTimers();
}

TEST(DlgLoginTest, PreparingForShowLeavesItIdleAndCentred) {
    CDlgLogin* dlg = LoginWindow();
    ASSERT_NE(dlg, nullptr);
    dlg->EnableLoginControls(1);
    // Moved into the corner first, so that the centring has something to correct.
    dlg->MoveWindow(0, 0, 300, 200);
    dlg->PrepareForShow();
    EXPECT_FALSE(dlg->IsBusy());
    CRect rc, screen;
    dlg->GetWindowRect(&rc);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &screen, 0);
    // The centre is compared with that of the work area, with two pixels allowed for rounding when
    // sizes are halved.
    EXPECT_NEAR(rc.CenterPoint().x, screen.CenterPoint().x, 2);
    dlg->SetDemoMode(1);
    EXPECT_EQ(dlg->m_bDemo, 1);
}
