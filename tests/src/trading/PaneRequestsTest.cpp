// What the session controller asks of the main window's pane manager (the main view's child with the manager's
// control id): the remembered place of the trade list pane after the main window is entered, the dock on a reset,
// the close of the position pane; and the pane shown from another process (WM_COPYDATA 4).

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "SessionTestSupport.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/WinApp.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessages.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"

namespace {

// Stands in the pane manager's place and keeps the requests it gets.
class PaneManagerSpy : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> requests;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PANE_MANAGER) {
            requests.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class PaneController : public CBullionTraderDlg {
public:
    BOOL OnInitDialog() override { return TRUE; }
};

class PaneRequestsTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        UseProgramTexts();
        // The main view loads the main menu of the interface language.
        ShareProgramFolder("lang");
        if (CLangPublic::GetInstance()->m_nLangType == LANG_NONE)
            CLangPublic::GetInstance()->Init();
        ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"31000001", u"", 0), LOGIN_ACCOUNT_SET);
        ASSERT_TRUE(m_controller.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
        ASSERT_TRUE(m_pane.Create(CDlgIndent::IDD, nullptr));
        m_pane.ShowWindow(SW_HIDE);
        m_controller.m_pDlgIndent = &m_pane;
    }
    void TearDown() override {
        m_controller.m_pDlgIndent = nullptr;
        CloseFrame();
        for (CWnd* w : std::initializer_list<CWnd*>{&m_pane, &m_controller})
            if (w->m_hWnd)
                w->DestroyWindow();
        ProgramFolderFixture::TearDown();
    }

    // A main frame with its main view and the spy in the pane manager's place.
    void OpenFrame() {
        m_frame = new CMainFrame; // deletes itself with its window
        m_frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1024, 700));
        auto* view = new CMainView; // deletes itself with its window
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_frame, AFX_IDW_PANE_FIRST);
        m_frame->SetActiveView(view, FALSE);
        // A pane manager of the view's own steps aside for the spy.
        if (CWnd* manager = view->GetDlgItem(kPaneManagerId))
            manager->SetDlgCtrlID(0x7FFF);
        m_spy.Create(nullptr, u"pane manager", WS_CHILD, CRect(0, 0, 1, 1), view, kPaneManagerId);
        m_app.m_pMainWnd = m_frame;
    }
    void CloseFrame() {
        m_app.m_pMainWnd = nullptr;
        if (m_spy.m_hWnd)
            m_spy.DestroyWindow();
        if (m_frame && m_frame->m_hWnd)
            m_frame->DestroyWindow();
        m_frame = nullptr;
    }
    LPARAM Pane() const { return reinterpret_cast<LPARAM>(m_pane.m_hWnd); }

    CWinApp m_app;
    CMainFrame* m_frame = nullptr;
    PaneManagerSpy m_spy;
    PaneController m_controller;
    CDlgIndent m_pane;
};

TEST_F(PaneRequestsTest, EnteringTheMainWindowPutsThePaneWhereTheUserLeftIt) {
    OpenFrame();
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    struct Case {
        const char* what;
        int closePane, floatPane; // -1: not stored
        std::vector<WPARAM> requests;
    } cases[] = {
        {"nothing stored: docked", -1, -1, {kPaneManagerDock}},
        {"left docked", 0, 0, {kPaneManagerDock}},
        {"left floating", 0, 1, {kPaneManagerFloat}},
        {"left closed", 1, 0, {}},
        {"closed while floating", 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Path("UserData"));
        if (c.closePane >= 0) {
            habit->SetSettingInt(u"IndentInfo", u"ClosePane", c.closePane);
            habit->SetSettingInt(u"IndentInfo", u"FloatPane", c.floatPane);
        }
        m_spy.requests.clear();
        m_controller.SendMessage(WM_TRADE_AFTER_LOGIN, 0, 0);
        std::vector<WPARAM> got;
        for (const auto& [code, pane] : m_spy.requests) {
            got.push_back(code);
            EXPECT_EQ(pane, Pane());
        }
        EXPECT_EQ(got, c.requests);
        EXPECT_EQ(habit->m_bClosePane, std::max(c.closePane, 0));
        EXPECT_EQ(habit->m_bFloatPane, std::max(c.floatPane, 0));
    }
}

TEST_F(PaneRequestsTest, NoRequestWithoutTheMainFrameOrThePane) {
    // Without a main frame nothing is asked, whatever is stored; the reset hides the windows all the same.
    m_controller.SendMessage(WM_TRADE_AFTER_LOGIN, 0, 0);
    m_controller.HideTradeWindows();
    EXPECT_TRUE(m_spy.requests.empty());
    OpenFrame();
    m_controller.m_pDlgIndent = nullptr;
    m_controller.SendMessage(WM_TRADE_AFTER_LOGIN, 0, 0);
    m_controller.HideTradeWindows();
    EXPECT_TRUE(m_spy.requests.empty());
}

TEST_F(PaneRequestsTest, AResetDocksThePaneAndRestoresItsSize) {
    OpenFrame();
    m_controller.HideTradeWindows();
    ASSERT_EQ(m_spy.requests.size(), 1u);
    EXPECT_EQ(m_spy.requests[0], std::make_pair(kPaneManagerDock, Pane()));
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, m_pane.m_hWnd, WM_SIZE, WM_SIZE, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(SIZE_RESTORED));
}

TEST_F(PaneRequestsTest, AnotherProcessShowsTheHiddenPane) {
    COPYDATASTRUCT data{};
    data.dwData = 4;
    EXPECT_EQ(m_controller.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);
    EXPECT_TRUE(m_pane.IsWindowVisible());
}

} // namespace
