// The frame's rows that reach a live session controller: the account-centre captions of the menus, tool bar and
// tray sign on through the controller's first report page against the demo platform and open the action's page;
// the caption bar's real/demo commands start the controller's switches. A visitor gets neither the switch nor its
// menu, and the switch button reads "游客".

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/TesseraApp.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "login/Logic.h"
#include "marketdata/State.h"
#include "platform/desk/ShellOpener.h"
#include "prefs/DlgWaiting.h"
#include "src/trading/SessionTestSupport.h"
#include "support/DemoWebFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/WebLogFile.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/pane/BusinessWnd.h"
#include "layout/BusinessWndTree.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "ui/pane/PaneManager.h"
#include "frame/TopLogoWnd.h"
#include "web/DlgAd.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg.h"
#include "web/WebPageDlg1.h"

namespace {

std::vector<std::string> g_opened;
bool RecordOpen(const char* url) {
    g_opened.emplace_back(url);
    return true;
}

// Ends a menu still open 300 ms after it was made and tells whether there was one.
class MenuGuard : public CWnd {
public:
    MenuGuard() {
        CreateEx(0, nullptr, u"menu guard", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 300, nullptr);
    }
    ~MenuGuard() override {
        if (m_hWnd)
            DestroyWindow();
    }
    bool ended = false;

protected:
    void OnTimer(UINT_PTR) override { ended = ended || EndMenu() != FALSE; }
};

class FrameSessionRowsTest : public DemoWebFixture {
protected:
    void SetUp() override {
        DemoWebFixture::SetUp();
        ShareProgramFolder("lang");
        ShareProgramFolder("htmlpage");
        if (CLangPublic::GetInstance()->m_nLangType == LANG_NONE)
            CLangPublic::GetInstance()->Init();
        m_nTextLanguage = CTextRes::GetInstance()->GetLangType();
        g_opened.clear();
        m_previousOpener = desk::SetShellOpener(&RecordOpen);
        UseDemoAccount();
        ASSERT_TRUE(BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo"));
        frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1100, 700));
        ASSERT_TRUE(frame.m_hWnd);
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST);
        frame.SetActiveView(view, FALSE);
        frame.RecalcLayout();
        app.m_pMainWnd = &frame; // the trading module finds the pane manager through the main window
    }
    void TearDown() override {
        app.m_pMainWnd = nullptr; // destroying the main window would end the message loop of the tests that follow
        IBusinessWnd::SetActiveBusinessWnd(nullptr);
        logic::GetInstance()->WaitForRequests();
        PumpFor(50);
        CloseSessionController();
        if (frame.m_hWnd) {
            view->ClearLayout();
            frame.DestroyWindow();
        }
        desk::SetShellOpener(m_previousOpener);
        CTextRes::GetInstance()->SetLangType(m_nTextLanguage); // the controller sets its own
        CState::GetInstance()->m_bVisitorLogin = 0;
        DemoWebFixture::TearDown();
    }
    CTopLogoWnd& TopBar() { return frame.GetTitleBar().m_wndTopLogo; }

    CTesseraApp app;
    CMainFrame& frame = *new CMainFrame; // deletes itself with its window
    CMainView* view = new CMainView;     // deletes itself with its window
    desk::ShellOpener m_previousOpener = nullptr;
    int m_nTextLanguage = 0;
};

// Each caption's command signs on through the controller and opens its action's page of the report site.
TEST_F(FrameSessionRowsTest, AccountCentreRowsOpenTheirPagesAfterTheSignOn) {
    StartWebService();
    const struct {
        UINT command;
        const char* page;
    } cases[] = {
        {33712, "/fundDepositOnline.do"},
        {51056, "/fundDepositOnline.do"},
        {8527, "/fundDepositOnline.do"},
        {33780, "/index.do"},
        {51063, "/index.do"},
        {8526, "/index.do"},
        {51066, "/recommendActivity.do"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        g_opened.clear();
        frame.SendMessage(WM_COMMAND, c.command, 0);
        ASSERT_TRUE(PumpUntil([] { return !g_opened.empty(); }, 20000));
        ASSERT_EQ(g_opened.size(), 1u);
        EXPECT_NE(g_opened[0].find("/report/demo/rgsLogin.rgs?"), std::string::npos) << g_opened[0];
        EXPECT_NE(g_opened[0].find("&token="), std::string::npos) << g_opened[0];
        EXPECT_NE(g_opened[0].find(c.page), std::string::npos) << g_opened[0];
    }
}

// The caption bar's switch commands log their start and have the controller ask the login-configuration centre
// for the demo-to-real (real flag 0) or the real-to-demo (1) switch, with its waiting window up; a visitor's do
// nothing and the switch button reads "游客".
TEST_F(FrameSessionRowsTest, RealDemoSwitchStartsTheControllersSwitchButNotForAVisitor) {
    CConfig::GetInstance()->m_strNewsRedirect = u"http://127.0.0.1:9"; // the centre's answer is not waited for
    BoxCloser boxes;                                                   // its failure is shown in a box
    const struct {
        int visitor;
        UINT command;
        const char* start;
        const char* request;
    } cases[] = {
        {0, 1825, "'demo->real' start", "breal=0"},
        {0, 1826, "'real->demo' start", "breal=1"},
        {1, 1825, nullptr, nullptr},
        {1, 1826, nullptr, nullptr},
    };
    CDlgWaiting* waiting = GetBullionTraderDlg()->m_pDlgWaiting;
    ASSERT_NE(waiting, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + 10000 * c.visitor);
        CState::GetInstance()->m_bVisitorLogin = c.visitor;
        waiting->ShowWindow(SW_HIDE);
        std::string text;
        {
            WebLogFile log;
            TopBar().SendMessage(WM_COMMAND, c.command, 0);
            EXPECT_EQ(waiting->IsWindowVisible() != FALSE, c.start != nullptr);
            logic::GetInstance()->WaitForRequests();
            text = log.Text();
        }
        EXPECT_EQ(text.find("[realdemo] maindlg::switchaccountlogin") != std::string::npos, c.start != nullptr);
        EXPECT_EQ(text.find("logic::generanalloginconfigcenterurl") != std::string::npos, c.start != nullptr);
        if (c.start) {
            EXPECT_NE(text.find(c.start), std::string::npos);
            EXPECT_NE(text.find(c.request), std::string::npos);
        }
        PumpFor(100); // the centre's failed answer reaches the controller
    }

    // The visitor's switch button and its menu, which does not open (a menu would wait for a choice here).
    CState::GetInstance()->m_bVisitorLogin = 1;
    CRect rc;
    TopBar().GetClientRect(&rc);
    TopBar().SendMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
    CString caption;
    TopBar().m_buttons[CTopLogoWnd::kSwitch].GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"游客"));
    MenuGuard guard;
    TopBar().SendMessage(WM_TOPBAR_SWITCH, 0, 0);
    PumpFor(400);
    EXPECT_FALSE(guard.ended);
}

// The trade-list command of the menus and of the top bar's button moves the controller's pane between floating
// and docked through the pane manager.
TEST_F(FrameSessionRowsTest, TradeListCommandMovesThePane) {
    CDlgIndent* pane = GetBullionTraderDlg()->m_pDlgIndent;
    ASSERT_NE(pane, nullptr);
    CPaneManager& manager = view->GetPaneManager();
    ASSERT_EQ(manager.m_nState, CPaneManager::kStateDocked);
    const struct {
        bool topBar;
        int state;
    } steps[] = {{false, CPaneManager::kStateFloating}, {true, CPaneManager::kStateDocked}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.topBar);
        if (s.topBar)
            TopBar().SendMessage(WM_TOPBAR_TRADE_LIST, 0, 0);
        else
            frame.SendMessage(WM_COMMAND, 51054, 0);
        EXPECT_TRUE(PumpUntil([&] { return manager.m_nState == s.state; }, 2000));
        EXPECT_TRUE(pane->IsWindowVisible());
    }
}

// A data reset (a failed login, a re-login, before an account switch) resets the trade session too, as a network
// break does: its loaded lists are forgotten.
TEST_F(FrameSessionRowsTest, ResetDataResetsTheTradeSession) {
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    controller->m_bSymbolsLoaded = true;
    frame.ResetData();
    EXPECT_FALSE(controller->m_bSymbolsLoaded);
}

// The frame restored from the task bar closes the session's picture pop-up; a maximise leaves it.
TEST_F(FrameSessionRowsTest, RestoringTheFrameClosesThePicturePopUp) {
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->m_pDlgAd && controller->m_pDlgAd->m_hWnd);
    frame.m_bShownAfterLogin = TRUE;
    for (const auto& [command, staysOpen] : {std::pair{SC_MAXIMIZE, true}, std::pair{SC_RESTORE, false}}) {
        SCOPED_TRACE(command);
        controller->m_pDlgAd->ShowWindow(SW_SHOWNOACTIVATE);
        frame.PostMessage(WM_SYSCOMMAND, command, 0); // as the window manager sends it
        PumpFor(100);
        EXPECT_EQ(controller->m_pDlgAd->IsWindowVisible() != FALSE, staysOpen);
    }
    controller->m_pDlgAd->ShowWindow(SW_HIDE);
}

// A network break stops the trade session once: one login state report (an empty status text) and one login mode
// handed to the progress window, and the session reset by the stop and by the frame's data reset, not a third time.
TEST_F(FrameSessionRowsTest, ANetworkBreakStopsTheTradeSessionOnce) {
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(GetTradeLoginDlg(), nullptr);
    ProgressSink sink;
    TradeModule* trade = TradeModule::GetInstance();
    const HWND notifyWnd = trade->m_hNotifyWnd;
    const UINT notifyMsg = trade->m_nNotifyMsg;
    trade->m_hNotifyWnd = sink.m_hWnd;
    trade->m_nNotifyMsg = WM_TRADE_LOGIN_PROGRESS;
    TestLog log("net-break");
    frame.SendMessage(WM_FRAME_NET_BREAK, 33725, 0);
    sink.Drain();
    trade->m_hNotifyWnd = notifyWnd;
    trade->m_nNotifyMsg = notifyMsg;
    const auto count = [&](auto&& match) { return std::count_if(sink.reports.begin(), sink.reports.end(), match); };
    EXPECT_EQ(count([](const ProgressSink::Report& r) { return r.wParam == 0 && r.text.IsEmpty(); }), 1);
    EXPECT_EQ(count([](const ProgressSink::Report& r) { return r.wParam == 3; }), 1);
    EXPECT_EQ(log.Count("Reset."), 2u);
}

// 51060 opens the message centre at the notice the controller holds back (the newest of the latest notices); with
// none it opens nothing.
TEST_F(FrameSessionRowsTest, QueuedNoticeCommandOpensTheMessageCentre) {
    ASSERT_TRUE(g_pWebPageDlg && g_pWebPageDlg->m_hWnd && g_pWebPageDlg1 && g_pWebPageDlg1->m_hWnd);
    g_pWebPageDlg1->ShowWindow(SW_HIDE);
    g_pWebPageDlg->m_notices.Clear();
    frame.SendMessage(WM_COMMAND, 51060, 0);
    EXPECT_FALSE(g_pWebPageDlg1->IsWindowVisible());

    WebMsgItem newest, older;
    newest.dataid = 4711;
    older.dataid = 4700;
    g_pWebPageDlg->m_notices.records = {newest, older};
    g_pWebPageDlg->m_notices.count = 2;
    frame.SendMessage(WM_COMMAND, 51060, 0);
    EXPECT_TRUE(g_pWebPageDlg1->IsWindowVisible());
    EXPECT_EQ(g_pWebPageDlg1->m_nWantedId, 4711);
    g_pWebPageDlg1->ShowWindow(SW_HIDE);
    g_pWebPageDlg->m_notices.Clear();
}

// A colour scheme reaches the controller's trade windows and every window of the view's tree.
TEST_F(FrameSessionRowsTest, ColourSchemeReskinsTheTradeWindowsAndTheTree) {
    class SkinCountingPane : public IBusinessWnd {
    public:
        void ApplySkin() override {
            ++m_nSkins;
            IBusinessWnd::ApplySkin();
        }
        int m_nSkins = 0;
    };
    auto* first = new SkinCountingPane; // owned by the tree once placed
    auto* second = new SkinCountingPane;
    first->CreatePane(view, CRect(0, 0, 10, 10), 100);
    second->CreatePane(view, CRect(0, 0, 10, 10), 100);
    view->GetTree().m_pRoot = first;
    view->GetTree().SplitNode(first, second, 1, 0.5);
    constexpr COLORREF kUntouched = 0x123456;
    COLORREF& gridLines = GetBullionTraderDlg()->m_pDlgIndent->m_gridChiCang.m_crGridLineColour;
    gridLines = kUntouched;
    first->m_nSkins = second->m_nSkins = 0;

    frame.ApplyColorScheme(1);

    EXPECT_NE(gridLines, kUntouched);
    EXPECT_EQ(first->m_nSkins, 1);
    EXPECT_EQ(second->m_nSkins, 1);
    frame.ApplyColorScheme(0);
}

} // namespace
