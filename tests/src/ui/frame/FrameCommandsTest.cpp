#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "support/Pump.h"
#include "ui/frame/MainFrame.h"

namespace {

// A pane that counts the refreshes it let through.
class CountingPane : public IBusinessWnd {
public:
    BOOL Refresh() override {
        const BOOL done = IBusinessWnd::Refresh();
        m_nRefreshed += done ? 1 : 0;
        return done;
    }
    int m_nRefreshed = 0;
};

struct CommandFrame {
    CMainFrame& frame = *new CMainFrame; // deletes itself with its window
    CMainView* view = new CMainView;     // deletes itself with its window
    CommandFrame() {
        UseProgramTexts();
        frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1024, 700));
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST);
        frame.SetActiveView(view, FALSE);
        frame.RecalcLayout();
    }
    ~CommandFrame() {
        IBusinessWnd::SetActiveBusinessWnd(nullptr);
        view->ClearLayout();
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }
    int ViewTop() { return frame.GetViewRect().top; }
};

// 33221 and 33222 hide a shown bar and show a hidden one; the view takes the room.
TEST(FrameCommands, BarTogglesHideAndShowTheBars) {
    CommandFrame host;
    const int withBars = host.ViewTop();
    const int bottom = host.frame.GetViewRect().bottom;
    host.frame.SendMessage(WM_COMMAND, 33221, 0);
    EXPECT_FALSE(host.frame.GetToolBar().GetStyle() & WS_VISIBLE);
    EXPECT_EQ(host.ViewTop(), withBars - host.frame.GetToolBar().CalcHeight());
    host.frame.SendMessage(WM_COMMAND, 33221, 0);
    EXPECT_TRUE(host.frame.GetToolBar().GetStyle() & WS_VISIBLE);
    EXPECT_EQ(host.ViewTop(), withBars);
    host.frame.SendMessage(WM_COMMAND, 33222, 0);
    EXPECT_FALSE(host.frame.GetStatusBar().GetStyle() & WS_VISIBLE);
    EXPECT_GT(host.frame.GetViewRect().bottom, bottom);
    host.frame.SendMessage(WM_COMMAND, 33222, 0);
    EXPECT_EQ(host.frame.GetViewRect().bottom, bottom);
}

// 33774 twice within five seconds refreshes each window once; 32978 hands 33228 to the active window.
TEST(FrameCommands, RefreshAndTheActiveWindowsCommand) {
    CommandFrame host;
    auto* first = new CountingPane; // owned by the tree once placed
    auto* second = new CountingPane;
    first->CreatePane(host.view, CRect(0, 0, 10, 10), 100);
    second->CreatePane(host.view, CRect(0, 0, 10, 10), 100);
    host.view->GetTree().m_pRoot = first;
    host.view->GetTree().SplitNode(first, second, 1, 0.5);
    for (IBusinessWnd* pane : {first, second})
        pane->m_dwLastRefresh = GetTickCount() - IBusinessWnd::kRefreshIntervalMs; // the last one long ago
    host.frame.SendMessage(WM_COMMAND, 33774, 0);
    host.frame.SendMessage(WM_COMMAND, 33774, 0);
    EXPECT_EQ(first->m_nRefreshed, 1);
    EXPECT_EQ(second->m_nRefreshed, 1);

    IBusinessWnd::SetActiveBusinessWnd(second);
    host.frame.SendMessage(WM_COMMAND, 32978, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, second->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), 33228);
}

// "Edit Column" only for no active window or a quote list; "Close Window" not for the page's only window.
TEST(FrameCommands, UpdateHandlersOfEditColumnAndCloseWindow) {
    CommandFrame host;
    auto* pane = new CountingPane; // an empty pane, kind 0
    pane->CreatePane(host.view, CRect(0, 0, 10, 10), 100);
    host.view->GetTree().m_pRoot = pane;
    struct Case {
        IBusinessWnd* active;
        int soleRoot;
        int editColumn;
        int closeWindow;
    };
    const Case cases[] = {{nullptr, 1, 1, 1}, {pane, 1, 0, 1}, {pane, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soleRoot + (c.active ? 10 : 0));
        IBusinessWnd::SetActiveBusinessWnd(c.active);
        pane->m_nSoleRoot = c.soleRoot;
        for (const auto& [id, expected] : {std::pair{32935u, c.editColumn}, std::pair{33210u, c.closeWindow}}) {
            CCmdUI ui;
            ui.m_nID = id;
            EXPECT_TRUE(host.frame.OnFrameUpdate(id, &ui));
            EXPECT_EQ(ui.m_nEnabledState, expected) << id;
        }
    }
}

TEST(FrameCommands, CalculatorByLanguageAndTheCheckedLanguage) {
    EXPECT_TRUE(CMainFrame::CalculatorPath(0).Right(16) == CString(u"Gainmeter_cn.exe"));
    EXPECT_TRUE(CMainFrame::CalculatorPath(1).Right(16) == CString(u"Gainmeter_tr.exe"));
    EXPECT_TRUE(CMainFrame::CalculatorPath(2).Right(16) == CString(u"Gainmeter_tr.exe"));
    CommandFrame host;
    CLangPublic* lang = CLangPublic::GetInstance();
    const int before = lang->m_nLangType;
    host.frame.m_nMenuLanguage = before;
    host.frame.SendMessage(WM_COMMAND, 32860 + before, 0); // the checked language: nothing
    EXPECT_EQ(lang->m_nLangType, before);
}

} // namespace
