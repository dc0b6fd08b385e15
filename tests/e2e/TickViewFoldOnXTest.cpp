// The tick view folded and unfolded with its own button as a trader does it, with the X server's own pointer
// (xdotool, on an X server of the test's own) against a tessera-server of the test's own, the main window at
// 1100 x 700 in each theme: the button shows its arrow in the view's top-left corner; a click folds the view to the
// sliver that holds the button, the chart takes the view's width and the setting file says the view is hidden; a
// click on the sliver's button gives the view and the chart their widths back.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/intraday/FenbiView.h"
#include "core/AppDir.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "platform/Profile.h"
#include "support/DemoLogin.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/XDisplay.h"

namespace tick_view_fold_on_x {
namespace {

using namespace demo_login;

constexpr const char* kFoldSecondRun = "TESSERA_TICK_VIEW_FOLD_SECOND_RUN";

// The main window's tick view.
CFenbiView* TickViewOf(CMainFrame* frame) {
    CMainView* view = frame ? frame->GetMainView() : nullptr;
    if (!view)
        return nullptr;
    std::vector<IBusinessWnd*> ticks;
    CBusinessWndTree::CollectWndsOfType(view->GetRoot(), CFenbiView::kType, ticks);
    return ticks.size() == 1 ? static_cast<CFenbiView*>(ticks.front()) : nullptr;
}

class TickViewFoldOnX : public DemoLoginFixture {
protected:
    void FoldAndUnfold(int theme) {
        LogInInTheme(theme);
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(MainWindowAtASmallScreensSize());
        CMainView* view = m_frame->GetMainView();
        ASSERT_NE(view, nullptr);
        std::vector<IBusinessWnd*> ticks;
        CBusinessWndTree::CollectWndsOfType(view->GetRoot(), CFenbiView::kType, ticks);
        ASSERT_EQ(ticks.size(), 1u) << "the page has no tick view";
        auto* tick = static_cast<CFenbiView*>(ticks.front());
        std::vector<CKLineView*> charts = ChartViews(m_frame);
        ASSERT_EQ(charts.size(), 1u);
        CKLineView* chart = charts.front();
        ASSERT_EQ(tick->m_bCollapsed, 0);
        PumpFor(500);

        const std::string skin = theme == 1 ? "light" : "dark";
        const COLORREF shownFace = theme == 1 ? RGB(238, 238, 238) : RGB(26, 26, 26);
        const COLORREF foldedFace = theme == 1 ? RGB(255, 255, 255) : RGB(26, 26, 26);
        const int width = RectIn(tick, m_frame).Width();
        const int chartWidth = RectIn(chart, m_frame).Width();
        ASSERT_EQ(width, CMainView::kTickViewWidth);

        // The button where the trader sees it: in the view's top-left corner, its face with an arrow drawn on it as
        // the X server shows it; its picture saved as NAME.png. Its screen rectangle.
        auto shownButton = [&](const std::string& name, COLORREF face) {
            // The pointer off the button (over the status bar), which then shows its resting face.
            CRect main;
            m_frame->GetWindowRect(&main);
            EXPECT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(CPoint(main.left + 5, main.bottom - 5))));
            PumpFor(300);
            Capture(m_frame->m_hWnd, name);
            CRect button;
            tick->m_btnCollapse.GetWindowRect(&button);
            CRect side;
            tick->GetWindowRect(&side);
            EXPECT_TRUE(tick->m_btnCollapse.IsWindowVisible()) << name;
            EXPECT_EQ(button.TopLeft(), side.TopLeft() + CPoint(1, 1)) << name;
            EXPECT_EQ(button.Size(), CSize(CFenbiView::kCollapseButtonSize, CFenbiView::kCollapseButtonSize)) << name;
            xdisplay::XConnection x;
            const Picture seen = x.Screen(button);
            EXPECT_EQ(seen.width, button.Width()) << name << ": the screen could not be read";
            if (seen.width == button.Width()) {
                const CRect box(0, 0, seen.width, seen.height);
                EXPECT_GT(seen.Count(box, face), box.Width() * box.Height() / 3) << name << ": not the button's face";
                EXPECT_GT(seen.InkIn(box, face), 15) << name << ": no arrow on the button";
            }
            return button;
        };
        auto storedShown = [] {
            const CString file = GetAppDir() + CString((std::string("UserData/") + kAccount + "/setting.ini").c_str());
            return static_cast<int>(GetPrivateProfileInt(u"MainGrid", u"FenbiViewShow", -1, file));
        };

        const CRect shown = shownButton("tick-view-fold-shown-" + skin, shownFace);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(shown.CenterPoint()));
        ASSERT_TRUE(PumpUntil([&] { return tick->m_bCollapsed == 1; }, 5000)) << "the click did not fold the view";
        PumpFor(300);
        EXPECT_EQ(RectIn(tick, m_frame).Width(), CFenbiView::kSliverWidth);
        EXPECT_EQ(RectIn(chart, m_frame).Width(), chartWidth + width - CFenbiView::kSliverWidth)
            << "the chart did not take the view's width";
        EXPECT_FALSE(tick->m_screen.IsWindowVisible());
        EXPECT_EQ(storedShown(), 0);

        const CRect folded = shownButton("tick-view-fold-folded-" + skin, foldedFace);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(folded.CenterPoint()));
        ASSERT_TRUE(PumpUntil([&] { return tick->m_bCollapsed == 0; }, 5000)) << "the click did not unfold the view";
        PumpFor(300);
        EXPECT_EQ(RectIn(tick, m_frame).Width(), width);
        EXPECT_EQ(RectIn(chart, m_frame).Width(), chartWidth) << "the chart kept the view's width";
        EXPECT_TRUE(tick->m_screen.IsWindowVisible());
        EXPECT_TRUE(tick->m_tradeWnd.m_editLots.IsWindowVisible()) << "the one-click strip did not come back";
        EXPECT_EQ(storedShown(), 1);
        shownButton("tick-view-fold-unfolded-" + skin, shownFace);
    }
};

} // namespace

// The tick view folded with its own button, then 系统 → 退出 and a start on the same program folder: the view comes
// back as it was folded, the sliver with its button, and a click on that button unfolds it.
TEST_F(TickViewFoldOnX, AFoldMadeWithTheViewsButtonComesBackWithItsButton) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    LogInInTheme(0);
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(MainWindowAtASmallScreensSize());
    CFenbiView* tick = TickViewOf(m_frame);
    ASSERT_NE(tick, nullptr);
    PumpFor(500);
    CRect button;
    tick->m_btnCollapse.GetWindowRect(&button);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(button.CenterPoint()));
    ASSERT_TRUE(PumpUntil([&] { return tick->m_bCollapsed == 1; }, 5000)) << "the click did not fold the view";
    PumpFor(300);
    ASSERT_EQ(RectIn(tick, m_frame).Width(), CFenbiView::kSliverWidth);
    const HWND frame = m_frame->m_hWnd;
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kExitCommand));
    m_frame = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(frame); }, 10000)) << "the program did not close";
    std::string output;
    EXPECT_EQ(RunSecondProgram(kFoldSecondRun, "TickViewFoldSecondRun.*", output), 0) << output;
    char expected[96];
    std::snprintf(expected, sizeof expected, "folded=1 width=%d button=1 unfolded=1\n", CFenbiView::kSliverWidth);
    EXPECT_NE(output.find(expected), std::string::npos) << expected << output;
}

// The second run of the test above (skipped unless that test starts it): the tick view as it comes back, and a click
// on its button.
TEST(TickViewFoldSecondRun, ShowsTheFoldAsItWasMade) {
    if (!std::getenv(kFoldSecondRun))
        GTEST_SKIP() << "run by TickViewFoldOnX.AFoldMadeWithTheViewsButtonComesBackWithItsButton";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    CFenbiView* tick = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (tick = TickViewOf(frame)) != nullptr && tick->m_bCollapsed; }, 10000));
    PumpFor(1000);
    CRect side, button;
    tick->GetWindowRect(&side);
    tick->m_btnCollapse.GetWindowRect(&button);
    const bool folded = tick->m_bCollapsed != 0;
    const bool buttonShown =
        tick->m_btnCollapse.IsWindowVisible() && button.Width() > 0 && side.PtInRect(button.TopLeft());
    bool unfolded = false;
    if (buttonShown && xdisplay::ClickWithThePointer(button.CenterPoint()))
        unfolded = PumpUntil([&] { return tick->m_bCollapsed == 0; }, 5000);
    std::printf("folded=%d width=%d button=%d unfolded=%d\n", folded ? 1 : 0, side.Width(), buttonShown ? 1 : 0,
                unfolded ? 1 : 0);
    std::fflush(stdout);
    StopSpeedTests();
}

TEST_F(TickViewFoldOnX, ThePointerFoldsAndUnfoldsTheTickViewInTheDarkTheme) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(180000);
    ASSERT_NO_FATAL_FAILURE(FoldAndUnfold(0));
}

TEST_F(TickViewFoldOnX, ThePointerFoldsAndUnfoldsTheTickViewInTheLightTheme) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(180000);
    ASSERT_NO_FATAL_FAILURE(FoldAndUnfold(1));
}

} // namespace tick_view_fold_on_x
