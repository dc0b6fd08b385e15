// Where the trade-list pane goes when the frame, the mini window or a trade dialog asks for it: what is asked of
// the main view's pane manager (WM_USER+620 posted: 1 float, 2 dock) by its mode, the page shown, the pane shown,
// sized and centred; and the toggle run through the real pane manager.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "../../../support/ProgramFiles.h"
#include "../../../support/Pump.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/SessionTestSupport.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/WinApp.h"
#include "platform/wnd/SystemInfo.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgIndentTop.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeListPlacement.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "ui/pane/DragWnd.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "ui/pane/PaneManager.h"
#include "frame/TopLogoWnd.h"

namespace {

constexpr UINT kMiniListPaneButton = WM_USER + 2108;
// What the caption bar's two buttons send it.
constexpr UINT kCaptionFloatButton = WM_USER + 901, kCaptionCloseButton = WM_USER + 902;
constexpr int kFloatWidthDefault = 1130;
constexpr int kFloatHeightDefault = 320;

class TradeListPlacementTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        UseProgramTexts();
        ShareProgramFolder("lang");
        if (CLangPublic::GetInstance()->m_nLangType == LANG_NONE)
            CLangPublic::GetInstance()->Init();
        BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo");
        controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        pane = controller->m_pDlgIndent;
        ASSERT_TRUE(pane && pane->m_hWnd);
        frame = new CMainFrame; // deletes itself with its window
        frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1300, 900));
        auto* view = new CMainView; // deletes itself with its window
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST);
        frame->SetActiveView(view, FALSE);
        app.m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        manager = &view->GetPaneManager();
        // The frame makes its floating window at creation when its view is there already; here the view came later.
        if (!frame->GetDragWnd().GetSafeHwnd()) {
            ASSERT_TRUE(frame->GetDragWnd().Create(frame, manager));
        }
        ASSERT_EQ(FindPaneManagerWnd(), manager->m_hWnd);
        TradeModule::GetInstance()->m_bMiniMode = FALSE;
    }
    void TearDown() override {
        TradeModule::GetInstance()->m_bMiniMode = FALSE;
        // The pane is the controller's: out of the frame before the frame goes.
        if (pane && pane->m_hWnd) {
            pane->ShowWindow(SW_HIDE);
            pane->SetParent(nullptr);
        }
        app.m_pMainWnd = nullptr;
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        if (controller) {
            controller->SendMessage(WM_CLOSE, 0, 0);
            delete controller;
        }
        ProgramFolderFixture::TearDown();
    }

    // The pane on its own (neither docked nor floating), shown or hidden, at a size no placement gives it.
    void Loose(bool shown) {
        pane->SetParent(nullptr);
        manager->m_pContent = nullptr;
        pane->SetWindowPos(nullptr, 5, 5, 400, 100, SWP_NOZORDER);
        pane->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        ASSERT_EQ(pane->IsWindowVisible() != FALSE, shown);
    }
    // The requests posted to the pane manager and still queued, taken from the queue.
    std::vector<std::pair<WPARAM, LPARAM>> TakeRequests() {
        std::vector<std::pair<WPARAM, LPARAM>> requests;
        MSG msg;
        while (::PeekMessage(&msg, manager->m_hWnd, WM_PANE_MANAGER, WM_PANE_MANAGER, PM_REMOVE))
            requests.emplace_back(msg.wParam, msg.lParam);
        return requests;
    }
    // The one request queued (0: none), which names the pane.
    WPARAM TakeRequest() {
        const auto requests = TakeRequests();
        EXPECT_LE(requests.size(), 1u);
        if (requests.empty())
            return 0;
        EXPECT_EQ(requests[0].second, PaneParam());
        return requests[0].first;
    }
    LPARAM PaneParam() const { return reinterpret_cast<LPARAM>(pane->m_hWnd); }
    bool Centred() const {
        CRect rc, work;
        pane->GetWindowRect(&rc);
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        return std::abs(rc.CenterPoint().x - work.CenterPoint().x) <= 1 &&
               std::abs(rc.CenterPoint().y - work.CenterPoint().y) <= 1;
    }
    CSize Size() const {
        CRect rc;
        pane->GetWindowRect(&rc);
        return rc.Size();
    }

    CWinApp app;
    CBullionTraderDlg* controller = nullptr;
    CDlgIndent* pane = nullptr;
    CMainFrame* frame = nullptr;
    CPaneManager* manager = nullptr;
};

TEST_F(TradeListPlacementTest, TheToggleFollowsThePaneManagersMode) {
    // The stored floating size (none stored: 1130 x 320) with the floating frame's border added to the width and
    // taken from the height.
    const CSize border = manager->GetFrameBorder();
    ASSERT_GT(border.cy, 0);
    const CSize floatSize(kFloatWidthDefault + border.cx, kFloatHeightDefault - border.cy);
    struct Case {
        const char* what;
        int mode;
        WPARAM request;
        bool shown;      // shown by the call itself
        bool floatSized; // given its floating size again
    } cases[] = {
        {"floating: docked", CPaneManager::kStateFloating, kPaneManagerDock, true, false},
        {"docked: floated", CPaneManager::kStateDocked, kPaneManagerFloat, true, false},
        {"closed: floating size, docked", CPaneManager::kStateClosed, kPaneManagerDock, false, true},
        {"never placed: floated", 0, kPaneManagerFloat, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loose(false);
        manager->m_nState = c.mode;
        ShowTradeListPane();
        EXPECT_EQ(TakeRequest(), c.request);
        EXPECT_EQ((pane->GetStyle() & WS_VISIBLE) != 0, c.shown);
        EXPECT_EQ(Size(), c.floatSized ? floatSize : CSize(400, 100));
        EXPECT_TRUE(Centred());
        EXPECT_EQ(manager->m_nState, c.mode); // the request is the manager's to carry out
    }
}

// In mini mode the main window and its docked place are hidden: the list button shows a pane that does not show
// floating at once, whatever the pane manager's mode (the toggle would dock it out of sight), and on top: the mini
// window is not asked to take the keys back over it, as after a trade. A shown one is toggled as ever.
TEST_F(TradeListPlacementTest, InMiniModeAPaneThatDoesNotShowComesFloating) {
    TradeModule::GetInstance()->m_bMiniMode = TRUE;
    CWnd* mini = CDlgMiniMode::GetInstance();
    ASSERT_TRUE(mini && mini->m_hWnd);
    const auto takeKeysBackAsked = [&] {
        MSG msg;
        int n = 0;
        while (::PeekMessage(&msg, mini->m_hWnd, CDlgMiniMode::kMsgTakeKeysBack, CDlgMiniMode::kMsgTakeKeysBack,
                             PM_REMOVE))
            ++n;
        return n;
    };
    for (const int mode : {CPaneManager::kStateFloating, CPaneManager::kStateDocked, CPaneManager::kStateClosed, 0}) {
        SCOPED_TRACE(mode);
        Loose(false);
        manager->m_nState = mode;
        ShowTradeListPane();
        EXPECT_EQ(TakeRequest(), kPaneManagerFloat);
        EXPECT_TRUE(pane->IsWindowVisible());
        EXPECT_TRUE(Centred());
        EXPECT_EQ(takeKeysBackAsked(), 0) << "the mini window would cover the list asked for";
    }
    Loose(false);
    ShowPositionList();
    TakeRequests();
    EXPECT_EQ(takeKeysBackAsked(), 1) << "after a trade the mini window keeps the keys";
    Loose(true);
    manager->m_nState = CPaneManager::kStateFloating;
    ShowTradeListPane();
    EXPECT_EQ(TakeRequest(), kPaneManagerDock) << "a shown pane is toggled";
}

TEST_F(TradeListPlacementTest, CalledTwiceOnADockedPaneItFloatsOnceAndDocksAgain) {
    manager->SendMessage(WM_PANE_MANAGER, kPaneManagerDock, reinterpret_cast<LPARAM>(pane->m_hWnd));
    ASSERT_EQ(manager->m_nState, CPaneManager::kStateDocked);
    ASSERT_EQ(manager->m_pContent, pane);
    CDragWnd& floating = frame->GetDragWnd();
    ASSERT_FALSE(floating.IsWindowVisible());

    ShowTradeListPane();
    ASSERT_TRUE(PumpUntil([&] { return manager->m_nState == CPaneManager::kStateFloating; }));
    EXPECT_EQ(manager->m_pContent, nullptr);
    EXPECT_EQ(floating.m_pPane, pane);
    EXPECT_TRUE(floating.IsWindowVisible());
    EXPECT_TRUE(pane->GetStyle() & WS_VISIBLE);

    ShowTradeListPane();
    ASSERT_TRUE(PumpUntil([&] { return manager->m_nState == CPaneManager::kStateDocked; }));
    EXPECT_EQ(manager->m_pContent, pane);
    EXPECT_EQ(floating.m_pPane, nullptr);
    EXPECT_FALSE(floating.IsWindowVisible());
    EXPECT_TRUE(pane->GetStyle() & WS_VISIBLE);
    PumpFor(50);
    EXPECT_EQ(manager->m_nState, CPaneManager::kStateDocked) << "one request a call";
}

// The floating window is wider (1130 px and its frame) than the tests' screen of 800 x 600, as on a trader's screen of
// 1100 x 700: floated by the trade-list command (F12's), and by the pane manager straight from hidden, it lies wholly
// in the screen's work area, narrowed to its width, never centred half off the screen's left edge.
TEST_F(TradeListPlacementTest, TheFloatingWindowLiesOnTheScreenWhenTheScreenIsNarrowerThanIt) {
    CRect work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    ASSERT_LT(work.Width(), kFloatWidthDefault) << "the screen is wide enough for the floating window";
    CDragWnd& floating = frame->GetDragWnd();
    const auto onTheScreen = [&](const char* how) {
        CRect placed;
        floating.GetWindowRect(&placed);
        EXPECT_GE(placed.left, work.left) << how << ": the left edge stands off the screen at " << placed.left;
        EXPECT_LE(placed.right, work.right) << how;
        EXPECT_GE(placed.top, work.top) << how;
        EXPECT_LE(placed.bottom, work.bottom) << how;
        EXPECT_EQ(placed.Width(), work.Width()) << how << ": the window does not take the screen's width";
    };
    pane->RestoreFloatSize();
    manager->SendMessage(WM_PANE_MANAGER, kPaneManagerDock, reinterpret_cast<LPARAM>(pane->m_hWnd));
    ASSERT_EQ(manager->m_nState, CPaneManager::kStateDocked);
    ShowTradeListPane();
    ASSERT_TRUE(PumpUntil([&] { return manager->m_nState == CPaneManager::kStateFloating; }));
    PumpFor(50);
    onTheScreen("floated from the dock");

    ShowTradeListPane();
    ASSERT_TRUE(PumpUntil([&] { return manager->m_nState == CPaneManager::kStateDocked; }));
    PumpFor(50);
    pane->SetParent(nullptr);
    manager->m_pContent = nullptr;
    pane->RestoreFloatSize();
    manager->SendMessage(WM_PANE_MANAGER, kPaneManagerFloat, reinterpret_cast<LPARAM>(pane->m_hWnd));
    ASSERT_TRUE(PumpUntil([&] { return floating.m_pPane == pane && floating.IsWindowVisible(); }));
    PumpFor(50);
    onTheScreen("floated straight from hidden");
}

TEST_F(TradeListPlacementTest, AfterATradeThePaneShowsItsPage) {
    struct Case {
        const char* what;
        std::function<void()> call;
        bool mini;
        bool shown;
        int page;
        WPARAM request;   // 0: nothing asked
        bool showsItself; // shown and centred by the call (the mini window's floating way)
    } cases[] = {
        {"market order, pane shown", ShowPositionList, false, true, INDENT_PAGE_POSITIONS, 0, false},
        {"market order, pane hidden: docked", ShowPositionList, false, false, INDENT_PAGE_POSITIONS, kPaneManagerDock,
         false},
        {"market order in mini mode, hidden: floated", ShowPositionList, true, false, INDENT_PAGE_POSITIONS,
         kPaneManagerFloat, true},
        {"market order in mini mode, shown", ShowPositionList, true, true, INDENT_PAGE_POSITIONS, 0, false},
        {"pending order, pane hidden: left hidden", ShowPendingOrderList, false, false, INDENT_PAGE_ORDERS, 0, false},
        {"pending order in mini mode, hidden: floated", ShowPendingOrderList, true, false, INDENT_PAGE_ORDERS,
         kPaneManagerFloat, true},
        {"pending order in mini mode, shown", ShowPendingOrderList, true, true, INDENT_PAGE_ORDERS, 0, false},
        {"close, pane shown", ShowTradeListAfterClose, false, true, INDENT_PAGE_PROFIT, 0, false},
        {"close, pane closed: docked again", ShowTradeListAfterClose, false, false, INDENT_PAGE_PROFIT,
         kPaneManagerDock, false},
        {"close in mini mode, pane closed: floated", ShowTradeListAfterClose, true, false, INDENT_PAGE_PROFIT,
         kPaneManagerFloat, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loose(c.shown);
        manager->m_nState = CPaneManager::kStateClosed;
        pane->ShowRealInfoPage();
        TradeModule::GetInstance()->m_bMiniMode = c.mini ? TRUE : FALSE;
        c.call();
        EXPECT_EQ(pane->m_nCurTab, c.page);
        EXPECT_EQ(TakeRequest(), c.request);
        if (c.showsItself) {
            EXPECT_TRUE(pane->IsWindowVisible());
            EXPECT_TRUE(Centred());
        }
        if (c.shown) {
            EXPECT_EQ(Size(), CSize(400, 100)); // a shown pane is left where it is
        }
    }
}

TEST_F(TradeListPlacementTest, TheMiniWindowAndTheTopBarToggleThePane) {
    CWnd* mini = TradeModule::GetInstance()->m_pMiniModeWnd;
    ASSERT_TRUE(mini && mini->m_hWnd);
    CTopLogoWnd topBar;
    ASSERT_TRUE(topBar.Create(CRect(0, 0, 600, 30), frame));
    struct Case {
        const char* what;
        CWnd* window;
        UINT message;
        LRESULT answer;
    } cases[] = {
        {"mini window's list button", mini, kMiniListPaneButton, 1},
        {"top bar's trade list", &topBar, WM_TOPBAR_TRADE_LIST, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loose(true);
        manager->m_nState = CPaneManager::kStateDocked;
        EXPECT_EQ(c.window->SendMessage(c.message, 0, 0), c.answer);
        EXPECT_EQ(TakeRequest(), kPaneManagerFloat);
    }
    topBar.DestroyWindow();
}

TEST_F(TradeListPlacementTest, TheCaptionBarsButtonsReachThePaneManager) {
    manager->SendMessage(WM_PANE_MANAGER, kPaneManagerDock, PaneParam());
    ASSERT_EQ(manager->m_pContent, pane);
    CDlgIndentTop& bar = pane->m_dlgTop;
    ASSERT_TRUE(bar.m_hWnd);
    pane->m_nSizeMode = 0;
    struct Case {
        const char* what;
        UINT button;
        int state;
        std::vector<std::pair<WPARAM, LPARAM>> requests;
    } cases[] = {
        {"float while docked: floated", kCaptionFloatButton, CPaneManager::kStateDocked, {{kPaneManagerFloat, 0}}},
        {"float while floating: docked", kCaptionFloatButton, CPaneManager::kStateFloating, {{kPaneManagerDock, 0}}},
        {"float while closed: nothing", kCaptionFloatButton, CPaneManager::kStateClosed, {}},
        {"close", kCaptionCloseButton, CPaneManager::kStateDocked, {{kPaneManagerClose, 0}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& request : c.requests)
            if (request.first != kPaneManagerClose)
                request.second = PaneParam(); // float and dock name the pane, close nothing
        manager->m_nState = c.state;
        EXPECT_EQ(bar.SendMessage(c.button, 0, 0), 1);
        EXPECT_EQ(TakeRequests(), c.requests);
        EXPECT_EQ(bar.m_hPaneManager, manager->m_hWnd);
    }
    // The float button handed the pane's size mode to the pane manager and its floating frame.
    EXPECT_EQ(manager->m_nSizeMode, 0);
    EXPECT_FALSE(frame->GetDragWnd().m_bCompact);
}

} // namespace
