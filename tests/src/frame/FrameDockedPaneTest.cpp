#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FrameTestSupport.h"
#include "core/Config.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "trade/panes/DlgIndent.h"
#include "frame/MainFrame.h"
#include "ui/pane/PaneManager.h"
#include "core/ColorManager.h"

namespace {

CRect RectIn(CWnd& wnd, CWnd& in) {
    CRect rc;
    wnd.GetWindowRect(&rc);
    in.ScreenToClient(&rc);
    return rc;
}

} // namespace

// The frame with its default page and the trade-list pane docked in the band at the bottom of the view, in the
// dark and the light theme.
TEST(FrameDockedPane, TheTradeListPaneFillsABandUnderThePageInBothThemes) {
    ProgramFolderLock folderLock; // the pane reads its settings from the program folder
    UseProgramTexts();
    RegisterResourceImages();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CConfig::GetInstance()->m_nStyle = theme;
        CColorManager::GetInstance()->m_nTheme = theme;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CMainView);
        auto* frame = new CMainFrame; // deletes itself with its window
        ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1280, 800), nullptr,
                                  &context));
        const HWND hFrame = frame->m_hWnd;
        CMainView* view = frame->GetMainView();
        ASSERT_NE(view, nullptr);
        view->InitDefaultPage();
        auto pane = std::make_unique<CDlgIndent>();
        ASSERT_TRUE(pane->Create(CDlgIndent::IDD, nullptr));
        view->GetPaneManager().SendMessage(WM_PANE_MANAGER_REQUEST, 2, reinterpret_cast<LPARAM>(pane->m_hWnd));
        PumpFor(60);

        Picture shot;
        ASSERT_TRUE(shot.Take(hFrame, std::string("frame_docked_pane_") + (theme == 1 ? "light" : "dark")));

        // The band is the small mode's 220 px along the bottom of the view, and the pane fills it.
        EXPECT_EQ(view->GetPaneHeight(), 220);
        CRect client;
        view->GetClientRect(&client);
        const CRect band = RectIn(view->GetPaneManager(), *view);
        EXPECT_EQ(band.bottom, client.bottom + 1);
        EXPECT_EQ(band.Height(), 220 + 1);
        EXPECT_EQ(pane->GetParent(), &view->GetPaneManager());
        CRect paneRect = RectIn(*pane, *frame);
        EXPECT_EQ(RectIn(*pane, *view), CRect(band.left, band.top, band.right, band.bottom));
        // The pane drew its caption bar and grids there; the page's windows end above the band.
        paneRect.IntersectRect(paneRect, CRect(0, 0, shot.width, shot.height));
        EXPECT_GT(shot.ColoursIn(paneRect), 3);
        std::vector<IBusinessWnd*> leaves;
        Leaves(view->GetRoot(), leaves);
        ASSERT_FALSE(leaves.empty());
        for (IBusinessWnd* leaf : leaves)
            EXPECT_LE(RectIn(*leaf, *view).bottom, band.top) << leaf->GetType();
        // The bottom strip lies between the page and the band.
        EXPECT_EQ(view->m_rcStrips[1].bottom, band.top - 1);

        view->GetPaneManager().SendMessage(WM_PANE_MANAGER_REQUEST, 3, 0);
        DestroyWindow(hFrame);
    }
    CConfig::GetInstance()->m_nStyle = 0;
    CColorManager::GetInstance()->m_nTheme = 0;
}

// The re-login's sweep of the pop-ups (a network break) closes the docked trade-list pane with the session.
TEST(FrameDockedPane, TheNetworkBreaksSweepClosesTheDockedPane) {
    ProgramFolderLock folderLock;
    UseProgramTexts();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CMainView);
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(
        frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1280, 800), nullptr, &context));
    const HWND hFrame = frame->m_hWnd;
    CMainView* view = frame->GetMainView();
    ASSERT_NE(view, nullptr);
    view->InitDefaultPage();
    auto pane = std::make_unique<CDlgIndent>();
    ASSERT_TRUE(pane->Create(CDlgIndent::IDD, nullptr));
    view->GetPaneManager().SendMessage(WM_PANE_MANAGER_REQUEST, 2, reinterpret_cast<LPARAM>(pane->m_hWnd));
    ASSERT_GT(view->GetPaneHeight(), 0);
    frame->ClosePopupWindows();
    EXPECT_EQ(view->GetPaneHeight(), 0);
    EXPECT_FALSE(pane->IsWindowVisible());
    DestroyWindow(hFrame);
}
