#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "charts/drawing/FenShiDrawLayer.h"
#include "charts/drawing/KlineDrawLayer.h"
#include "charts/drawing/TickDrawLayer.h"
#include "core/HotKey.h"
#include "platform/Resources.h"
#include "textres/TextRes.h"
#include "ui/pane/FrameMessages.h"
#include "frame/MainFrame.h"
#include "ui/skin/DlgMessage.h"

// What other windows find through the main window and its view once they exist.

TEST(FrameTargets, HotKeysReachTheActiveBusinessWindowThroughTheFrame) {
    UseProgramTexts();
    RegisterResourceImages();
    GetHotKeyTargets() = HotKeyTargets();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CMainView);
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(
        frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1100, 700), nullptr, &context));
    const HWND hFrame = frame->m_hWnd;
    HotKeyTargets& targets = GetHotKeyTargets();
    EXPECT_EQ(targets.hMainWnd, hFrame);
    ASSERT_TRUE(targets.getActiveBusinessWnd);
    ASSERT_TRUE(targets.getActiveBusinessType);

    CMainView* view = frame->GetMainView();
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* what;
        int kind; // -1: no active window
    } cases[] = {{"none", -1}, {"an empty pane", 0}, {"a quote list", 1}, {"a chart host", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IBusinessWnd* wnd = nullptr;
        if (c.kind == 0)
            wnd = new IBusinessWnd;
        else if (c.kind == 1)
            wnd = new CReportView;
        else if (c.kind == 2)
            wnd = new CKLineView;
        if (wnd) {
            ASSERT_TRUE(wnd->CreatePane(view, CRect(0, 0, 100, 100), 100));
        }
        IBusinessWnd::SetActiveBusinessWnd(wnd);
        EXPECT_EQ(targets.getActiveBusinessWnd(), wnd ? wnd->m_hWnd : nullptr);
        EXPECT_EQ(targets.getActiveBusinessType(), wnd ? c.kind : 0);
        if (wnd) {
            wnd->DestroyWindow(); // leaves the active slot
            delete wnd;
            EXPECT_EQ(targets.getActiveBusinessWnd(), nullptr);
        }
    }
    // The drawing-tool bar's floating frame passes keys on; the frame itself is the main window, not one of those.
    ASSERT_TRUE(targets.isFloatingFrame);
    EXPECT_FALSE(targets.isFloatingFrame(hFrame));
    // The floating trade-list window is one of the frame's own: its keys reach the hot keys (F12 docks the pane).
    CDragWnd& floating = frame->GetDragWnd();
    ASSERT_NE(floating.m_hWnd, nullptr);
    EXPECT_TRUE(targets.isFloatingFrame(floating.m_hWnd));
    // F4's new order has its target.
    EXPECT_TRUE(targets.runNewOrder);
    DestroyWindow(hFrame);
    EXPECT_EQ(targets.hMainWnd, nullptr);
    EXPECT_FALSE(targets.getActiveBusinessWnd);
    EXPECT_FALSE(targets.runNewOrder);
}

TEST(FrameTargets, TheMainViewLoadsTheDrawingCursorsForItsLifetime) {
    DrawKindState* kinds[] = {&CKlineDrawLayer::s_kind, &CFenShiDrawLayer::s_kind, &CTickDrawLayer::s_kind};
    {
        ViewHost host;
        for (DrawKindState* kind : kinds) {
            EXPECT_TRUE(kind->bCursorsLoaded);
            for (HCURSOR cursor : kind->cursors)
                EXPECT_NE(cursor, nullptr); // a missing file gives the arrow
        }
    }
    for (DrawKindState* kind : kinds)
        EXPECT_FALSE(kind->bCursorsLoaded);
}

TEST(FrameTargets, MenuCommandsOfTheFrameReachTheViewsPageAndLayoutCommands) {
    UseProgramTexts();
    RegisterResourceImages();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CMainView);
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(
        frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1100, 700), nullptr, &context));
    const HWND hFrame = frame->m_hWnd;
    CMainView* view = frame->GetMainView();
    ASSERT_NE(view, nullptr);
    std::vector<CString> asked;
    view->m_fnMessageBox = [&](const CString& text) {
        asked.push_back(text);
        return MSGBOX_SECOND; // no, do not save
    };
    // New Layout: one empty pane, named as a new layout.
    frame->SendMessage(WM_COMMAND, 33204, 0);
    ASSERT_NE(view->GetRoot(), nullptr);
    EXPECT_TRUE(view->GetRoot()->IsLeaf());
    EXPECT_EQ(dynamic_cast<IBusinessWnd*>(view->GetRoot())->GetType(), 0);
    EXPECT_EQ(view->m_bNewLayout, 1);
    EXPECT_EQ(view->GetStatusPageName(), LoadResText(4628));
    EXPECT_EQ(frame->GetStatusBar().GetPageName(), LoadResText(4628));
    // An edge command of the menu splits the page.
    frame->SendMessage(WM_COMMAND, ID_BW_NEW_BOTTOM, 0);
    auto* root = dynamic_cast<CSeparateBar*>(view->GetRoot());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_nDirection, 1);
    // The system page asks about the unsaved new layout once, then shows the system page.
    frame->SendMessage(WM_COMMAND, 32980, 0);
    EXPECT_EQ(asked, std::vector<CString>{LoadResText(4964)});
    EXPECT_EQ(view->m_bNewLayout, 0);
    EXPECT_NE(view->GetRoot(), nullptr);
    EXPECT_EQ(view->GetStatusPageName(), CTextRes::GetInstance()->LoadStringW(7156, 1));
    frame->SendMessage(WM_COMMAND, 32980, 0);
    EXPECT_EQ(asked.size(), 1u);
    // The page commands advance the counter and wrap past the number of pages.
    view->SetPageList({{u"甲", 1, 0}, {u"乙", 2, 0}});
    std::vector<int> counters;
    for (int i = 0; i < 4; ++i) {
        frame->SendMessage(WM_COMMAND, 32974, 0);
        counters.push_back(view->m_nPageCounter);
    }
    EXPECT_EQ(counters, (std::vector<int>{40001, 40002, 40000, 40001}));
    DestroyWindow(hFrame);
}
