// Input driven through the screen's window (and the host's key-downs): zoom by wheel and keys, the date-axis
// drag, page keys, cross-hair stepping, selection by double click and the Delete key.

#include <functional>

#include "KLineTestSupport.h"
#include "charts/drawing/KlineDrawLine.h"
#include "platform/Messages.h"

using namespace klinetest;

namespace {

// A window that notes the commands posted to it.
class CommandSink : public CWnd {
public:
    std::vector<WPARAM> commands;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            commands.push_back(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool Make() { return CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
};

int WidthFor(int n) {
    return n * 7 + 79;
}

DWORD FirstTime(const CKLineWnd& c) {
    return c.m_bars.rows[static_cast<std::size_t>(c.m_bars.nFirstVisible)].m_dwTime;
}

} // namespace

TEST_F(ChartTest, WheelAndArrowKeysZoomWithinTheirLimits) {
    FileBars(kCode, PERIOD_MIN1, WaveRows(kStart, 60, 2000));
    HostedChart h(WidthFor(40), 400);
    h.chart.SetPeriod(PERIOD_MIN1, FALSE);
    h.Show();
    h.host.screen.SetFocusWnd(&h.chart);
    h.host.screen.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(h.chart.m_nBarWidth, 7);
    h.host.screen.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(h.chart.m_nBarWidth, 5);
    // Up widens until ten bars or fewer fit.
    for (int i = 0; i < 40; ++i)
        h.chart.OnKeyDown(VK_UP);
    EXPECT_LE(h.chart.GetVisibleBarCount(), 10);
    const int widest = h.chart.m_nBarWidth;
    h.chart.OnKeyDown(VK_UP);
    EXPECT_EQ(h.chart.m_nBarWidth, widest);
    for (int i = 0; i < 40; ++i)
        h.chart.OnKeyDown(VK_DOWN);
    EXPECT_EQ(h.chart.m_nBarWidth, 1);
    // A chart showing the newest bars keeps showing them.
    EXPECT_TRUE(h.chart.m_bars.bNewest);
}

TEST_F(ChartTest, DateAxisDragScrollsByWholePitches) {
    FileBars(kCode, PERIOD_MIN1, WaveRows(kStart, 60, 500));
    HostedChart h(WidthFor(60), 400);
    h.chart.m_nRightBlank = 0;
    h.chart.SetPeriod(PERIOD_MIN1, FALSE);
    h.Show();
    h.chart.ScrollPageLeft(); // away from the newest bar
    const DWORD start = FirstTime(h.chart);
    const int y = h.chart.m_nDateAxisTop + 5;
    const int x = 200;
    RECT unclipped{};
    GetClipCursor(&unclipped);
    h.host.Send(WM_MOUSEMOVE, x, y);
    h.host.Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    EXPECT_TRUE(h.chart.m_bDateDrag);
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_EQ(clip.right, h.chart.GetPlotRight()); // confined to the plot while dragging
    h.host.Send(WM_MOUSEMOVE, x + 3, y, MK_LBUTTON); // less than a pitch: nothing
    EXPECT_EQ(FirstTime(h.chart), start);
    h.host.Send(WM_MOUSEMOVE, x + 7, y, MK_LBUTTON); // one pitch right: one earlier bar comes in
    EXPECT_EQ(FirstTime(h.chart), start - 60);
    h.host.Send(WM_MOUSEMOVE, x + 7 + 5 * 7, y, MK_LBUTTON); // five more
    EXPECT_EQ(FirstTime(h.chart), start - 6 * 60);
    h.host.Send(WM_MOUSEMOVE, x + 7, y, MK_LBUTTON); // back five
    EXPECT_EQ(FirstTime(h.chart), start - 60);
    h.host.Send(WM_LBUTTONUP, x + 7, y);
    EXPECT_FALSE(h.chart.m_bDateDrag);
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, unclipped.left); // released at the end of the drag
    EXPECT_EQ(clip.right, unclipped.right);
}

TEST_F(ChartTest, PageKeysAndCrossHairSteppingScrollAtTheEdges) {
    FileBars(kCode, PERIOD_MIN1, WaveRows(kStart, 60, 500));
    HostedChart h(WidthFor(50), 400);
    h.chart.m_nRightBlank = 0;
    h.chart.SetPeriod(PERIOD_MIN1, FALSE);
    h.Show();
    CKLineWnd& c = h.chart;
    const DWORD newestFirst = FirstTime(c);
    c.ScrollPageLeft(); // Ctrl+Left's operation: the page before
    EXPECT_EQ(FirstTime(c), newestFirst - 50 * 60);
    c.ScrollPageRight();
    EXPECT_EQ(FirstTime(c), newestFirst);
    c.ScrollPageRight(); // nothing while the newest bar is in view
    EXPECT_EQ(FirstTime(c), newestFirst);

    // Left with the cross-hair off puts it on the last bar; then it walks left, then scrolls one bar a press.
    c.m_bMouseInside = TRUE;
    c.OnKeyDown(VK_LEFT);
    EXPECT_TRUE(c.m_bCrossHair);
    EXPECT_EQ(c.XToIndex(c.m_nMouseX), c.m_bars.nFirstVisible + 49);
    for (int i = 0; i < 49; ++i)
        c.OnKeyDown(VK_LEFT);
    EXPECT_EQ(c.XToIndex(c.m_nMouseX), c.m_bars.nFirstVisible);
    EXPECT_EQ(FirstTime(c), newestFirst);
    c.OnKeyDown(VK_LEFT);
    EXPECT_EQ(FirstTime(c), newestFirst - 60);
    EXPECT_EQ(c.XToIndex(c.m_nMouseX), c.m_bars.nFirstVisible);
    EXPECT_FALSE(c.m_hoverItems.empty());
    // Esc turns the cross-hair off.
    c.OnKeyDown(VK_ESCAPE);
    EXPECT_FALSE(c.m_bCrossHair);
    EXPECT_TRUE(c.m_hoverItems.empty());
}

TEST_F(ChartTest, DoubleClickOnASubPaneCurveSelectsItAndDeletePostsTheCommand) {
    FileBars(kCode, PERIOD_MIN1, WaveRows(kStart, 60, 300));
    CommandSink sink;
    ASSERT_TRUE(sink.Make());
    HostedChart h(WidthFor(60), 500);
    h.chart.m_hNotify = sink.GetSafeHwnd();
    h.chart.m_nRightBlank = 0;
    h.chart.SetPeriod(PERIOD_MIN1, FALSE);
    h.Show();
    CKLineWnd& c = h.chart;
    ASSERT_EQ(c.m_subSeries[0]->m_strName, CString(u"MACD"));
    ASSERT_GT(c.m_subSeries[0]->m_result.nLineCount, 0);
    // A point on the DIF curve of sub-pane 1.
    const CIndicatorLine& dif = c.m_subSeries[0]->m_result.lines[0];
    const int bar = c.m_bars.nFirstVisible + 30;
    const int x = c.IndexToX(bar) + c.m_nBarWidth / 2;
    const int y = CKLineWnd::SnapToInteger(c.ValueToY(static_cast<float>(dif.m_series.m_pValues[bar]), 1));
    h.host.Send(WM_MOUSEMOVE, x, y);
    h.host.Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    h.host.Send(WM_LBUTTONUP, x, y);
    h.host.Send(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
    PumpFor(30);
    EXPECT_EQ(c.m_nSelPane, 1);
    EXPECT_EQ(c.m_pSelSeries, c.m_subSeries[0].get());
    EXPECT_EQ(c.m_nActiveSubPane, 1);
    ASSERT_FALSE(sink.commands.empty());
    EXPECT_EQ(sink.commands.back(), KLINE_CMD_INDICATOR_SELECTED);
    c.OnKeyDown(VK_DELETE);
    PumpFor(30);
    EXPECT_EQ(sink.commands.back(), KLINE_CMD_DELETE_INDICATOR);
    c.DeleteSelectedIndicator(); // what the host does with the command: the sub-pane goes
    EXPECT_FALSE(c.m_panes[1]->bVisible);
}

TEST_F(ChartTest, DeleteWithASelectedOverlayRemovesIt) {
    FileBars(kCode, PERIOD_MIN1, WaveRows(kStart, 60, 100));
    FileBars(kOther, PERIOD_MIN1, WaveRows(kStart, 60, 100));
    HostedChart h(WidthFor(40), 400);
    h.chart.SetPeriod(PERIOD_MIN1, FALSE);
    h.Show();
    h.chart.SetOverlayProduct(kOther);
    h.chart.m_pSelOverlay = h.chart.m_overlays[0].get();
    h.chart.OnKeyDown(VK_DELETE);
    EXPECT_TRUE(h.chart.m_overlays.empty());
    EXPECT_EQ(h.chart.m_nCoordinateType, 0);
}

TEST_F(ChartTest, HoverListOfABarWithoutAPreviousBarAndAZeroReference) {
    FileBars(kCode, PERIOD_DAY, {FeedRow(kStart, 100, 104, 98, 102), FeedRow(kStart + 86400, 0, 0, 0, 0)});
    HostedChart h(WidthFor(10), 400);
    h.chart.m_nRightBlank = 0;
    h.Show();
    CKLineWnd& c = h.chart;
    ASSERT_EQ(c.m_bars.nVisible, 2);
    c.m_bCrossHair = TRUE;
    c.m_nMouseX = c.IndexToX(c.m_bars.nFirstVisible) + 2;
    c.m_nMouseY = c.GetPanePlotTop(0) + 20;
    c.UpdateBarInfo();
    ASSERT_EQ(c.m_hoverItems.size(), 15u);
    // The first bar has no loaded previous bar: its change is close - open.
    EXPECT_EQ(c.m_hoverItems[10].strText, CString(u"+2.00"));
    EXPECT_EQ(c.m_hoverItems[12].strText, CString(u"2.00%"));
    // A bar whose reference (the previous close) is... the first bar's close 102; a zero bar after a zero open:
    c.m_bars.rows[static_cast<std::size_t>(c.m_bars.nFirstVisible)].m_fClose = 0.0f;
    c.m_nMouseX = c.IndexToX(c.m_bars.nFirstVisible + 1) + 2;
    c.UpdateBarInfo();
    ASSERT_EQ(c.m_hoverItems.size(), 15u);
    EXPECT_EQ(c.m_hoverItems[12].strText, CString(u"---"));
    EXPECT_EQ(c.m_hoverItems[14].strText, CString(u"---"));
}

TEST_F(ChartTest, SnailCalendarCountsFromTheBarUnderTheCrossHair) {
    FileBars(kCode, PERIOD_MIN1, WaveRows(kStart, 60, 300));
    HostedChart h(WidthFor(60), 500);
    h.chart.m_nRightBlank = 0;
    h.chart.SetPeriod(PERIOD_MIN1, FALSE);
    h.Show();
    SpyChart& c = h.chart;
    struct CalendarState {
        ~CalendarState() {
            g_bSnailCalendarShown = false;
            g_tSnailCalendarBase = 0;
        }
    } restore;
    const int top = c.GetPanePlotTop(0);
    const RECT box{c.GetPlotLeft(), top, c.GetPlotLeft() + 212, top + 144};
    const RECT belowBox{c.GetPlotLeft(), top + 144, c.GetPlotLeft() + 212, top + 160};
    const auto barTime = [&](int offset) {
        return static_cast<std::int64_t>(
            c.m_bars.rows[static_cast<std::size_t>(c.m_bars.nFirstVisible + offset)].m_dwTime);
    };
    // Points the cross-hair at a bar of a freshly painted chart and notes what is to be repainted.
    const auto pointAt = [&](int offset) {
        h.Paint();
        c.draws.clear();
        c.m_nMouseX = c.IndexToX(c.m_bars.nFirstVisible + offset) + 2;
        c.m_nMouseY = top + 40;
        c.UpdateBarInfo();
    };
    const std::vector<int> drawingLayers{1, 2, -1}; // the direct layer is drawn over every repainted part

    // Hidden: the base stays wherever the cross-hair is, and nothing is repainted.
    c.m_bCrossHair = TRUE;
    pointAt(5);
    EXPECT_EQ(g_tSnailCalendarBase, 0);
    h.host.Paint();
    EXPECT_TRUE(c.draws.empty());

    // Shown: the base follows the bar, and only the box is repainted, on the drawing layer and above.
    g_bSnailCalendarShown = true;
    pointAt(5);
    EXPECT_EQ(g_tSnailCalendarBase, barTime(5));
    EXPECT_TRUE(h.host.screen.IsWndDirty(1, &c, &box));
    EXPECT_FALSE(h.host.screen.IsWndDirty(1, &c, &belowBox));
    h.host.Paint();
    EXPECT_EQ(c.draws, drawingLayers);
    pointAt(5); // the same bar again: nothing to repaint
    h.host.Paint();
    EXPECT_TRUE(c.draws.empty());
    pointAt(9);
    EXPECT_EQ(g_tSnailCalendarBase, barTime(9));
    h.host.Paint();
    EXPECT_EQ(c.draws, drawingLayers);

    // Outside the plot the base stays.
    c.m_nMouseY = c.m_nDateAxisTop + 3;
    c.UpdateBarInfo();
    EXPECT_EQ(g_tSnailCalendarBase, barTime(9));

    // Leaving the cross-hair by Esc and toggling it by a double click count from today again (after the double
    // click's own look at the bar under the cursor).
    const struct {
        const char* way;
        BOOL crossHairBefore;
        std::function<void()> act;
    } resets[] = {
        {"Esc", TRUE, [&] { c.OnKeyDown(VK_ESCAPE); }},
        {"double click off", TRUE, [&] { c.OnLButtonDblClk(c.m_nMouseX, c.m_nMouseY); }},
        {"double click on", FALSE, [&] { c.OnLButtonDblClk(c.m_nMouseX, c.m_nMouseY); }},
    };
    for (const auto& r : resets) {
        SCOPED_TRACE(r.way);
        c.m_bCrossHair = TRUE;
        pointAt(12);
        ASSERT_EQ(g_tSnailCalendarBase, barTime(12));
        c.m_bCrossHair = r.crossHairBefore;
        r.act();
        EXPECT_NE(c.m_bCrossHair, r.crossHairBefore);
        EXPECT_EQ(g_tSnailCalendarBase, 0);
    }
}
