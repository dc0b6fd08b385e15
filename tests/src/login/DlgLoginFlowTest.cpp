// The login window's states, messages, retries and the click's checks and kinds of login.

#include <gtest/gtest.h>

#include <memory>

#include "app/TesseraApp.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/UserUsageHabit.h"
#include "core/LangPublic.h"
#include "login/DlgLogin.h"
#include "login/DlgLoginSM.h"
#include "login/Logic.h"
#include "login/LogicMessages.h"
#include "login/LoginWndManager.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "prefs/DlgDefaultSetting.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/ProgramFiles.h"
#include "trading/TradeModule.h"
#include "frame/MainFrame.h"
#include "ui/skin/NewComboBox.h"

namespace {

constexpr UINT kNetBreak = WM_USER + 445;

// An application object whose main window is a plain window the test reads its posted messages from.
class TestApp : public CWinApp {};

class DlgLoginFlowTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        RegisterResourceImages();
        ShareProgramFolder("lang");
        ShareProgramFolder("img");
        CLangPublic* lang = CLangPublic::GetInstance();
        if (lang->m_nLangType == LANG_NONE)
            lang->Init();
        WriteFile("config/visitor.ini", "[Visitor]\nAccount=300000888\nPassword=guest888\n");
        m_dlg = CLoginWndManager::GetInstance()->GetLoginDlg();
        ASSERT_NE(m_dlg, nullptr);
        // Without a back office the hand-over warns that the watch lists did not load.
        m_dlg->m_pfnShowMessage = [](const CString&) { return 1; };
        m_main.CreateEx(0, nullptr, u"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        m_app.m_pMainWnd = &m_main;
        CState::GetInstance()->Clear();
    }
    void TearDown() override {
        m_app.m_pMainWnd = nullptr;
        if (m_main.m_hWnd)
            m_main.DestroyWindow();
        ProgramFolderFixture::TearDown();
    }

    int TakePosted(UINT message, WPARAM* wParam = nullptr) {
        int n = 0;
        MSG msg;
        while (PeekMessage(&msg, m_main.m_hWnd, message, message, PM_REMOVE)) {
            if (wParam)
                *wParam = msg.wParam;
            ++n;
        }
        return n;
    }

    TestApp m_app;
    CWnd m_main;
    CDlgLogin* m_dlg = nullptr;
};

} // namespace

TEST_F(DlgLoginFlowTest, ElevenRetriesThenTheNetworkBreakNoticeUntilALoginCompletes) {
    m_dlg->m_nServerCount = 1;
    m_dlg->m_nStartServer = 1;
    m_dlg->m_nRetryCount = 0;
    TradeModule* trade = TradeModule::GetInstance();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 11; ++i) {
            trade->m_hNotifyWnd = nullptr;
            m_dlg->RetryLogin();
            EXPECT_EQ(trade->m_hNotifyWnd, m_dlg->m_hWnd) << "retry " << i + 1 << " did not start the trade login";
            EXPECT_EQ(TakePosted(kNetBreak), 0);
        }
        for (int later = 0; later < 3; ++later) {
            trade->m_hNotifyWnd = nullptr;
            CState::GetInstance()->m_nTradeReconnect = 1;
            m_dlg->RetryLogin();
            EXPECT_EQ(trade->m_hNotifyWnd, nullptr) << "a retry beyond the eleventh";
            WPARAM text = 0;
            EXPECT_EQ(TakePosted(kNetBreak, &text), 1);
            EXPECT_EQ(text, 33730u);
            EXPECT_EQ(CState::GetInstance()->m_nTradeReconnect, 0);
        }
        // A completed hand-over (the market connected, no reconnect running) starts the count again.
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CState::GetInstance()->m_nTradeReconnect = 0;
        m_dlg->OnLoginFinished();
        EXPECT_EQ(m_dlg->m_nRetryCount, 0) << "round " << round;
    }
}

TEST_F(DlgLoginFlowTest, DataNotificationsByCodeAndState) {
    struct Case {
        const char* what;
        WPARAM code;
        LPARAM argument;
        int marketState;
        bool visible;
        int busyAfter;
        CString status; // "before": left as it was
    } cases[] = {
        {"market login refused -4116", 22, -4116, NET_STATE_NONE, true, 0, LoadResText(50130) + u"-1014)"},
        {"market login refused -4147", 22, -4147, NET_STATE_NONE, true, 0, LoadResText(50130) + u"-1033)"},
        {"another refusal", 22, -1, NET_STATE_NONE, true, 1, u"before"},
        {"market failed while shown", 18, 0, NET_STATE_FAILED, true, 0, LoadResText(33659)},
        {"market failed while hidden", 18, 0, NET_STATE_FAILED, false, 1, u"before"},
        {"market connected", 18, 0, NET_STATE_CONNECTED, true, 1, u"before"},
    };
    for (const Case& c : cases) {
        m_dlg->ShowWindow(c.visible ? SW_SHOW : SW_HIDE);
        CState::GetInstance()->m_nMarketState = c.marketState;
        m_dlg->EnableLoginControls(1);
        m_dlg->SetStatusText(u"before");
        EXPECT_EQ(m_dlg->SendMessage(WM_USER + 1, c.code, c.argument), 1) << c.what;
        EXPECT_EQ(m_dlg->m_bBusy, c.busyAfter) << c.what;
        EXPECT_EQ(m_dlg->GetStatusText(), c.status) << c.what;
    }
    m_dlg->ShowWindow(SW_HIDE);
}

namespace {

// Ends the first-run pop-up as soon as it is the active window, noting whether the main frame carried its mark then.
class FirstRunCloser : public CWnd {
public:
    explicit FirstRunCloser(const CMainFrame* frame) : m_frame(frame) {
        CreateEx(0, nullptr, u"first-run closer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~FirstRunCloser() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int shown = 0;
    bool markedWhileShown = false;

protected:
    void OnTimer(UINT_PTR) override {
        if (auto* popUp = dynamic_cast<CDlgDefaultSettingFirst*>(CWnd::GetActiveWindow())) {
            ++shown;
            markedWhileShown = m_frame->m_bFirstRunDialog && popUp->m_bFirstRun;
            popUp->EndDialog(IDCANCEL);
        }
    }

private:
    const CMainFrame* m_frame;
};

} // namespace

// The hand-over asks the first-run choice of the default modes before the main window is first shown, while the
// user's settings hold no answered risk notice or no chosen modes; the main frame carries its mark meanwhile.
TEST_F(DlgLoginFlowTest, TheFirstRunChoiceComesFirstWhileItIsPending) {
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    m_app.m_pMainWnd = frame;
    ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"31000001", u"", 0), LOGIN_ACCOUNT_SET);
    struct Case {
        const char* what;
        const char* settings; // the user's setting.ini; null: none
        bool frameShown;
        bool popUp;
    } cases[] = {
        {"no settings", nullptr, false, true},
        {"notice answered, modes never chosen", "[MZSM]\nNotShowAgain=0\n", false, true},
        {"modes chosen, notice never answered", "[DefaultMode]\nLastTime=1772438400\n", false, true},
        {"both", "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\n", false, false},
        {"main window shown already", nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Path("UserData"));
        if (c.settings)
            WriteFile("UserData/31000001/setting.ini", c.settings);
        frame->ShowWindow(c.frameShown ? SW_SHOW : SW_HIDE);
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CState::GetInstance()->m_nTradeReconnect = 0;
        FirstRunCloser closer(frame);
        m_dlg->OnLoginFinished();
        EXPECT_EQ(closer.shown, c.popUp ? 1 : 0);
        EXPECT_EQ(closer.markedWhileShown, c.popUp);
        EXPECT_FALSE(frame->m_bFirstRunDialog);
        if (CDlgLoginSM* notice = CLoginWndManager::GetInstance()->GetLoginSM())
            notice->ShowWindow(SW_HIDE);
    }
    m_app.m_pMainWnd = &m_main;
    frame->DestroyWindow();
}

// A returning user's hand-over takes the modes stored at the first run into the user's settings object, so the
// session's theme pass after the trade login (the frame's ApplyUserTheme, which writes the object's theme back)
// keeps the chosen skin instead of writing the default over it; the frame shows that skin from its first paint.
TEST_F(DlgLoginFlowTest, TheHandOverKeepsTheStoredSkinOfAReturningUser) {
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    m_app.m_pMainWnd = frame;
    ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"31000001", u"", 0), LOGIN_ACCOUNT_SET);
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    for (int theme : {1, 0}) {
        SCOPED_TRACE(theme);
        WriteFile("UserData/31000001/setting.ini",
                  "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=1772438400\nTheme=" + std::to_string(theme) +
                      "\nChartMode=4\nUpDownColorMode=1\n");
        habit->m_nTheme = 1 - theme; // what an earlier login of the run left
        frame->ShowWindow(SW_HIDE);
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CState::GetInstance()->m_nTradeReconnect = 0;
        m_dlg->OnLoginFinished();
        EXPECT_EQ(habit->m_nTheme, theme);
        EXPECT_EQ(habit->m_nChartMode, 2);
        EXPECT_EQ(habit->m_nUpDownColorMode, 1);
        EXPECT_EQ(CConfig::GetInstance()->IsWhiteTheme(), theme == 1);
        frame->ApplyUserTheme();
        EXPECT_EQ(CConfig::GetInstance()->IsWhiteTheme(), theme == 1);
        EXPECT_EQ(IniReadInt(GetAppDir() + u"UserData/31000001/setting.ini", u"DefaultMode", u"Theme", -1), theme);
    }
    m_app.m_pMainWnd = &m_main;
    frame->DestroyWindow();
}

// A login the window does not show (an account switch: the window stays hidden while the session logs in again)
// starts the quote test, whose market connect the hidden window does not hear: the hand-over ends its time-out, or
// it would stop the new session's market data two minutes after the switch.
TEST_F(DlgLoginFlowTest, TheHandOverOfAHiddenLoginEndsTheQuoteTestsTimeOut) {
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    m_app.m_pMainWnd = frame;
    ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"81000001", u"", 0), LOGIN_ACCOUNT_SET);
    // The account has made its first-run choice: the hand-over asks nothing.
    WriteFile("UserData/81000001/setting.ini",
              "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=1772438400\nTheme=0\nChartMode=4\nUpDownColorMode=1\n");
    CConfig* config = CConfig::GetInstance();
    const BYTE entered = config->m_bMainWindowEntered;
    config->m_bMainWindowEntered = 1;
    CState* state = CState::GetInstance();
    state->m_nMarketState = NET_STATE_NONE;
    state->m_nTradeReconnect = 0;
    m_dlg->ShowWindow(SW_HIDE);
    m_dlg->EnableLoginControls(1);
    m_dlg->SendMessage(WM_LOGIN_PROGRESS, 2, 1); // the new account's trade login
    ASSERT_EQ(m_dlg->m_bQuoteTestStarted, 1);
    ASSERT_TRUE(IsTimerRunning(m_dlg->m_hWnd, CDlgLogin::TIMER_MARKET));
    state->m_nMarketState = NET_STATE_CONNECTED;
    m_dlg->SendMessage(WM_USER + 1, 18, 0); // the server state: heard by no one, the window is hidden
    m_dlg->OnLoginFinished();                             // the dictionary came
    EXPECT_FALSE(IsTimerRunning(m_dlg->m_hWnd, CDlgLogin::TIMER_MARKET)) << "the quote test would time out";
    EXPECT_FALSE(IsTimerRunning(m_dlg->m_hWnd, CDlgLogin::TIMER_DICTIONARY));
    m_dlg->KillLoginTimers();
    m_dlg->m_bQuoteTestStarted = 0;
    state->m_nMarketState = NET_STATE_NONE;
    config->m_bMainWindowEntered = entered;
    m_app.m_pMainWnd = &m_main;
    frame->DestroyWindow();
}

TEST_F(DlgLoginFlowTest, TheHandOverOfAReconnectOnlyClearsTheFlag) {
    struct Case {
        int marketState;
        int reconnect;
    } cases[] = {{NET_STATE_RECONNECTED, 0}, {NET_STATE_RECONNECTED, 1}, {NET_STATE_CONNECTED, 1}};
    for (const Case& c : cases) {
        m_dlg->ShowWindow(SW_SHOW);
        m_dlg->m_nRetryCount = 5;
        CState::GetInstance()->m_nMarketState = c.marketState;
        CState::GetInstance()->m_nTradeReconnect = c.reconnect;
        m_dlg->OnLoginFinished();
        EXPECT_EQ(CState::GetInstance()->m_nTradeReconnect, 0);
        EXPECT_TRUE(m_dlg->IsWindowVisible()) << "a reconnect hid the login window";
        EXPECT_EQ(m_dlg->m_nRetryCount, 5);
    }
    m_dlg->ShowWindow(SW_HIDE);
}

TEST_F(DlgLoginFlowTest, ProgressReportsOfTheTradingModule) {
    // Code 1: the text becomes the status line in idle mode.
    m_dlg->EnableLoginControls(1);
    m_dlg->SendMessage(WM_LOGIN_PROGRESS, 1, 0);
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    auto text = std::make_unique<CString>(u"服务器拒绝登录");
    PostMessageWithPayload(m_dlg->m_hWnd, WM_LOGIN_PROGRESS, 1, std::move(text));
    MSG msg;
    while (PeekMessage(&msg, m_dlg->m_hWnd, WM_LOGIN_PROGRESS, WM_LOGIN_PROGRESS, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(m_dlg->GetStatusText(), u"服务器拒绝登录");
    // Code 2 while a reconnect runs only clears the flag; code 3 with 0 sets it.
    CState* state = CState::GetInstance();
    state->m_nTradeReconnect = 1;
    m_dlg->EnableLoginControls(1);
    m_dlg->SendMessage(WM_LOGIN_PROGRESS, 2, 0);
    EXPECT_EQ(state->m_nTradeReconnect, 0);
    EXPECT_EQ(m_dlg->m_bBusy, 1);
    m_dlg->SendMessage(WM_LOGIN_PROGRESS, 2, 0);
    EXPECT_EQ(m_dlg->m_bBusy, 0) << "a failed trade login leaves the window idle";
    m_dlg->SendMessage(WM_LOGIN_PROGRESS, 3, 0);
    EXPECT_EQ(state->m_nTradeReconnect, 1);
    m_dlg->SendMessage(WM_LOGIN_PROGRESS, 3, 2);
    EXPECT_EQ(state->m_nTradeLoginFlag, 2);
}

// A trade login reported while the main window trades on a connected market server is a reconnect, even when a
// failed attempt before it cleared the mark: no quote-server test (its 120 s time-out reset the session and logged
// the trader out two minutes after every reconnect) and no reset for a failed attempt.
TEST_F(DlgLoginFlowTest, ATradeReloginWhileTradingStartsNoQuoteServerTest) {
    CState* state = CState::GetInstance();
    CConfig* config = CConfig::GetInstance();
    const BYTE entered = config->m_bMainWindowEntered;
    struct Case {
        int entered;
        int market;
        bool testStarts;
    } cases[] = {{1, NET_STATE_CONNECTED, false},
                 {1, NET_STATE_RECONNECTED, false},
                 {1, NET_STATE_DISCONNECTED, true},
                 {0, NET_STATE_CONNECTED, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entered << "/" << c.market);
        config->m_bMainWindowEntered = static_cast<BYTE>(c.entered);
        state->m_nMarketState = c.market;
        state->m_nTradeReconnect = 0;
        m_dlg->m_bQuoteTestStarted = 0;
        m_dlg->EnableLoginControls(1);
        m_dlg->SendMessage(WM_LOGIN_PROGRESS, 2, 0); // a failed attempt
        EXPECT_EQ(m_dlg->m_bBusy, c.testStarts ? 0 : 1);
        m_dlg->SendMessage(WM_LOGIN_PROGRESS, 2, 1); // the attempt that logs in
        EXPECT_EQ(m_dlg->m_bQuoteTestStarted, c.testStarts ? 1 : 0);
        m_dlg->KillLoginTimers();
    }
    m_dlg->m_bQuoteTestStarted = 0;
    state->m_nMarketState = NET_STATE_NONE;
    config->m_bMainWindowEntered = entered;
}

TEST_F(DlgLoginFlowTest, TheClickChecksTheFieldsAndChoosesTheEnvironment) {
    struct Case {
        const char16_t* account;
        const char16_t* password;
        WPARAM kind;
        UINT status; // 0: the login went on
        int demo;
    } cases[] = {
        {u"", u"secret", 0, 59998, -1},
        {u"   ", u"secret", 0, 59998, -1},
        {u"30012345", u"", 0, 59995, -1},
        {u"30012345", u"  ", 0, 59995, -1},
        {u"../etc", u"secret", 0, 59998, -1},
        {u"300000888", u"guest888", 0, 0, -1}, // the visitor number typed by hand: a silent refusal
        {u"30012345", u"secret", 0, 0, 1},     // 8 characters beginning "3": demo
        {u"710012345", u"secret", 0, 0, 1},    // 9 beginning "7": demo
        {u"11001234", u"secret", 0, 0, 1},     // beginning "11": demo
        {u"20012345", u"secret", 0, 0, 0},     // other 8 or 9: real
        {u"1234567", u"secret", 0, 0, 1},      // other lengths: demo
        {u"whatever", u"", LOGIN_CLICK_VISITOR, 0, 1},
    };
    for (const Case& c : cases) {
        CConfig::GetInstance()->m_bDemo = 7;
        m_dlg->EnableLoginControls(0);
        m_dlg->m_bDemo = 0;
        m_dlg->SetStatusText(CString());
        m_dlg->GetAccountBox()->SetWindowText(c.account);
        m_dlg->GetDlgItem(CDlgLogin::IDC_PASSWORD)->SetWindowText(c.password);
        m_dlg->OnLoginClick(c.kind);
        EXPECT_EQ(m_dlg->GetStatusText() == LoadLangText(59998) || m_dlg->GetStatusText() == LoadLangText(59995)
                      ? (m_dlg->GetStatusText() == LoadLangText(59998) ? 59998u : 59995u)
                      : 0u,
                  c.status)
            << CStringToUtf8(c.account);
        if (c.demo >= 0) {
            EXPECT_EQ(CConfig::GetInstance()->m_bDemo, c.demo) << CStringToUtf8(c.account);
            const CString expected = c.kind == LOGIN_CLICK_VISITOR ? CString(u"300000888") : CString(c.account);
            EXPECT_EQ(logic::GetInstance()->GetAccount(), expected);
            EXPECT_EQ(CConfig::GetInstance()->GetUserName(), expected);
        }
    }
}

TEST_F(DlgLoginFlowTest, AFailedBindShowsTheMessageAndTheCodeWithoutASeparator) {
    auto result = std::make_unique<BindResult>();
    result->errorMessage = CStringToAnsi(u"账户已绑定"); // as the account-centre client stores it
    result->errorCode = "E1203";
    m_dlg->EnableLoginControls(1);
    PostMessageWithPayload(m_dlg->m_hWnd, WM_BIND_REAL_RESULT, 1, std::move(result));
    MSG msg;
    while (PeekMessage(&msg, m_dlg->m_hWnd, WM_BIND_REAL_RESULT, WM_BIND_REAL_RESULT, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(m_dlg->GetStatusText(), u"账户已绑定E1203");
    EXPECT_EQ(m_dlg->m_bBusy, 0);
}
