// The frame with its default page and the docked trade-list pane, grown from 1440 x 810 to 1920 x 1080 and back:
// what the desktop is given of it (the backing store) is, after every size, what a full repaint draws. A part of
// the frame that no paint reached would show there as the store's old or unfilled pixels. The suite runs on a
// desktop of 1920 x 1080 (tests/ListSuites.cmake gives suites named Desktop... one).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FrameTestSupport.h"
#include "core/Config.h"
#include "platform/Resources.h"
#include "platform/wnd/ShownPixels.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "trade/panes/DlgIndent.h"
#include "frame/MainFrame.h"
#include "ui/pane/PaneManager.h"
#include "core/ColorManager.h"

TEST(DesktopFrameGrowth, EveryPartOfTheFrameIsShownAfterItGrowsAndShrinksInBothThemes) {
    ASSERT_GE(GetSystemMetrics(SM_CXSCREEN), 1920) << "run on a desktop of 1920 x 1080 (see tests/ListSuites.cmake)";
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
        ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1440, 810), nullptr, &context));
        const HWND hFrame = frame->m_hWnd;
        CMainView* view = frame->GetMainView();
        ASSERT_NE(view, nullptr);
        view->InitDefaultPage();
        auto pane = std::make_unique<CDlgIndent>();
        ASSERT_TRUE(pane->Create(CDlgIndent::IDD, nullptr));
        view->GetPaneManager().SendMessage(WM_PANE_MANAGER_REQUEST, 2, reinterpret_cast<LPARAM>(pane->m_hWnd));
        frame->ShowWindow(SW_SHOW);
        view->RefreshFrameLayout();
        const std::string suffix = theme == 1 ? "light" : "dark";
        const struct {
            int width, height;
            const char* name;
        } sizes[] = {{1440, 810, "small"}, {1920, 1080, "grown"}, {1440, 810, "shrunk"}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(size.name);
            frame->MoveWindow(0, 0, size.width, size.height, TRUE);
            PumpFor(80);
            Picture shown;
            ASSERT_TRUE(CaptureShownPixels(hFrame, shown.pixels, shown.width, shown.height));
            SaveSnapshot(std::string("frame_growth_") + size.name + "_" + suffix, shown.width, shown.height,
                         shown.pixels.data(), shown.width * 4);
            ASSERT_EQ(shown.width, size.width);
            ASSERT_EQ(shown.height, size.height);
            Picture rendered;
            ASSERT_TRUE(rendered.Take(hFrame, std::string("frame_growth_rendered_") + size.name + "_" + suffix));
            EXPECT_EQ(DifferingBoxes(shown, rendered), "");
            // The view's own strips (left of the quote list, between it and the chart) wear the theme's background
            // entry, not the surface's blank white.
            CRect viewRc, frameRc;
            view->GetWindowRect(&viewRc);
            frame->GetWindowRect(&frameRc);
            const CPoint strip(viewRc.left - frameRc.left + 1, viewRc.top - frameRc.top + viewRc.Height() / 2);
            EXPECT_EQ(shown.At(strip.x, strip.y), CColorManager::GetInstance()->GetColor(2));
        }
        view->GetPaneManager().SendMessage(WM_PANE_MANAGER_REQUEST, 3, 0);
        DestroyWindow(hFrame);
    }
    CConfig::GetInstance()->m_nStyle = 0;
    CColorManager::GetInstance()->m_nTheme = 0;
}
