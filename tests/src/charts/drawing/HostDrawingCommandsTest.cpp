// The chart host view's drawing commands and messages reaching the K-line layers and the palette: the tool of
// a command, the Snail Calendar toggle, delete-selected and delete-all on every pane, the new-object colour,
// the palette's show, placement, release and hide.

#include <gtest/gtest.h>

#include "charts/drawing/DlgDrawTool.h"
#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawTools.h"
#include "marketdata/State.h"
#include "src/charts/host/HostTestSupport.h"
#include "src/ui/skin/SkinWndSupport.h"

using namespace hosttest;

namespace {

class HostDrawingTest : public ChartTest {
protected:
    ProgramFolderLock m_folderLock; // the user settings of the program folder, which other tests empty
    ParentWnd m_bar;                // the frame's drawing-tool bar
    void SetUp() override {
        ChartTest::SetUp();
        ResetUserSettings();
        SetHostFlags(0, 0, 1, 1);
        CState::GetInstance()->SetRunning(true);
        FileBars(kCode, PERIOD_DAY, WaveRows(kStart - 200 * 86400, 86400, 120));
        m_bar.CreatePopup(CRect(0, 0, 10, 10));
        SetDrawToolBarWnd(m_bar.GetSafeHwnd());
        g_bSnailCalendarShown = false;
        g_nKlineDrawTool = kDrawToolNone;
    }
    void TearDown() override {
        SetDrawToolBarWnd(nullptr);
        g_bSnailCalendarShown = false;
        g_nKlineDrawTool = kDrawToolNone;
        CState::GetInstance()->SetRunning(false);
        SetHostFlags(1, 0, 1, 1);
        ChartTest::TearDown();
    }
};

std::unique_ptr<CDrawLineObject> Segment(DWORD t1, DWORD t2) {
    auto o = std::make_unique<CDrawLineObject>();
    o->m_nToolType = 0;
    o->m_begin = DrawLineAnchor{t1, 0.0, 1250.0f};
    o->m_end = DrawLineAnchor{t2, 0.0, 1260.0f};
    return o;
}

} // namespace

TEST_F(HostDrawingTest, CommandsReachTheKLineLayers) {
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    ASSERT_EQ(v.GetChartKind(), 0);
    struct Case {
        UINT command;
        int tool;
    };
    const Case cases[] = {{700, 0}, {709, 5}, {731, 13}, {732, 18}, {733, 6}, {726, 33}, {698, -1}, {697, 34}};
    for (const Case& c : cases) {
        v.SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(g_nKlineDrawTool, c.tool) << c.command;
    }
    // 719 twice: shown, then hidden, the tool bar told each time.
    v.SendMessage(WM_COMMAND, 719, 0);
    EXPECT_TRUE(g_bSnailCalendarShown);
    v.SendMessage(WM_COMMAND, 719, 0);
    EXPECT_FALSE(g_bSnailCalendarShown);
    ASSERT_EQ(m_bar.Count(WM_DRAW_TOOLBAR_STATE), 2);
    EXPECT_EQ(m_bar.received[0].lParam, 1);
    EXPECT_EQ(m_bar.received[1].lParam, 0);
    // 729 empties every pane's layer and hides the box.
    const BarWindow& bars = v.m_kline.m_bars;
    const DWORD t1 = bars.rows[static_cast<std::size_t>(bars.nFirstVisible + 2)].m_dwTime;
    const DWORD t2 = bars.rows[static_cast<std::size_t>(bars.nFirstVisible + 9)].m_dwTime;
    v.m_klineLayers[0].Append(Segment(t1, t2));
    v.m_klineLayers[3].Append(Segment(t1, t2));
    v.SendMessage(WM_COMMAND, 719, 0);
    v.SendMessage(WM_COMMAND, 729, 0);
    EXPECT_EQ(v.m_klineLayers[0].GetCount(), 0);
    EXPECT_EQ(v.m_klineLayers[3].GetCount(), 0);
    EXPECT_FALSE(g_bSnailCalendarShown);
    EXPECT_EQ(m_bar.Count(WM_DRAW_TOOLBAR_STATE), 4);
    // The palette's colour reaches the five layers.
    v.SendMessage(WM_DRAW_NEW_COLOR, 0, static_cast<LPARAM>(RGB(1, 2, 3)));
    for (const CKlineDrawLayer& layer : v.m_klineLayers)
        EXPECT_EQ(layer.m_crNew, RGB(1, 2, 3));
}

TEST_F(HostDrawingTest, PaletteShowsAtTheTitleBarAndFollowsTheView) {
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    ASSERT_TRUE(v.m_palette.GetSafeHwnd());
    EXPECT_FALSE(v.m_palette.IsWindowVisible());
    v.SendMessage(WM_COMMAND, 33442, 0);
    ASSERT_TRUE(v.m_palette.IsWindowVisible());
    const RECT title = h.Rect(&v.m_title);
    CPoint corner(title.right, title.top);
    v.m_screen.ClientToScreen(&corner);
    CRect at;
    v.m_palette.GetWindowRect(&at);
    EXPECT_EQ(at.TopLeft(), corner);
    EXPECT_EQ(at.Width(), CDlgDrawTool::kWidth);
    // The layers' WM_USER+601 releases the pressed button.
    const RECT& b = v.m_palette.ButtonRect(0, 1);
    v.m_palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(b.left + 5, b.top + 5));
    v.m_palette.SendMessage(WM_LBUTTONUP, 0, PointParam(b.left + 5, b.top + 5));
    EXPECT_EQ(v.m_palette.GetPressedIndex(), 1);
    v.SendMessage(WM_DRAW_TOOL_DONE, 700, 0);
    EXPECT_EQ(v.m_palette.GetPressedIndex(), -1);
    // Hiding the view hides the palette; a moved palette keeps its place at the next show.
    v.ShowWindow(SW_HIDE);
    EXPECT_FALSE(v.m_palette.IsWindowVisible());
    v.m_palette.SetWindowPos(nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    v.ShowWindow(SW_SHOW);
    EXPECT_FALSE(v.m_palette.IsWindowVisible());
    v.SendMessage(WM_COMMAND, 33442, 0);
    v.m_palette.GetWindowRect(&at);
    EXPECT_EQ(at.TopLeft(), CPoint(40, 50));
}
