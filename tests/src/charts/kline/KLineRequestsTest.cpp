// Bar requests on the real bar store: anchors and the inner refill, linked charts, overlays, period changes,
// and what arriving data repaints and recomputes.

#include "KLineTestSupport.h"

using namespace klinetest;

namespace {

// Width of a chart that shows n bars at W 5 with no right blank.
int ChartWidthFor(int n) {
    return n * 7 + 79;
}

DWORD TimeOf(const CKLineWnd& c, int offset) {
    return c.m_bars.rows[static_cast<std::size_t>(c.m_bars.nFirstVisible + offset)].m_dwTime;
}

} // namespace

TEST_F(ChartTest, AShortForwardWindowIsFilledFromItsOtherSideAndTheNewestBarIsFollowed) {
    FileBars(kCode, PERIOD_MIN1, WaveRows(kStart, 60, 200));
    HostedChart h(ChartWidthFor(50), 500);
    h.chart.m_nRightBlank = 0;
    h.chart.SetPeriod(PERIOD_MIN1, FALSE);
    h.Show();
    ASSERT_EQ(h.chart.m_bars.nVisible, 50);
    EXPECT_EQ(TimeOf(h.chart, 49), kStart + 199 * 60);

    // Ten bars before the newest, forward: the store has 10, the window is filled back to 50.
    ASSERT_TRUE(h.chart.MoveToTime(kStart + 190 * 60, FALSE, TRUE));
    EXPECT_EQ(h.chart.m_bars.nVisible, 50);
    EXPECT_EQ(TimeOf(h.chart, 0), kStart + 150 * 60);
    EXPECT_EQ(TimeOf(h.chart, 49), kStart + 199 * 60);
    // The window reached the newest bar: the chart follows new bars again.
    EXPECT_EQ(h.chart.m_nAnchorTime, 0u);
    EXPECT_FALSE(h.chart.m_bForward);

    // Away from the newest bar the anchor and the direction stay.
    ASSERT_TRUE(h.chart.MoveToTime(kStart + 20 * 60, FALSE, TRUE));
    EXPECT_EQ(TimeOf(h.chart, 0), kStart + 20 * 60);
    EXPECT_EQ(h.chart.m_nAnchorTime, kStart + 20 * 60);
    EXPECT_TRUE(h.chart.m_bForward);
    // With include the anchor bar itself is left out.
    ASSERT_TRUE(h.chart.MoveToTime(kStart + 100 * 60, TRUE, FALSE));
    EXPECT_EQ(TimeOf(h.chart, 49), kStart + 99 * 60);
    // Asking for the same anchor again does nothing.
    EXPECT_FALSE(h.chart.MoveToTime(kStart + 100 * 60, TRUE, FALSE));
}

TEST_F(ChartTest, LinkedIntradayChartsFollowTheLeaderAndADailyChartDoesNot) {
    FileBars(kCode, PERIOD_MIN5, WaveRows(kStart, 300, 3000));
    FileBars(kCode, PERIOD_DAY, WaveRows(kStart - 400 * 86400, 86400, 300));
    HostedChart five(ChartWidthFor(60), 400);
    HostedChart fifteen(ChartWidthFor(60), 400);
    HostedChart daily(ChartWidthFor(60), 400);
    const int periods[3] = {PERIOD_MIN5, PERIOD_MIN15, PERIOD_DAY};
    HostedChart* charts[3] = {&five, &fifteen, &daily};
    for (int i = 0; i < 3; ++i) {
        charts[i]->chart.m_nRightBlank = 0;
        charts[i]->chart.SetPeriod(periods[i], FALSE);
        charts[i]->chart.m_bLinked = TRUE;
        charts[i]->Show();
        ASSERT_GT(charts[i]->chart.m_bars.nVisible, 0);
    }
    five.chart.ScrollPageLeft();
    five.chart.ScrollPageLeft();
    const DWORD first = TimeOf(five.chart, 0);
    EXPECT_EQ(fifteen.chart.m_nAnchorTime, first);
    EXPECT_TRUE(fifteen.chart.m_bForward);
    EXPECT_TRUE(fifteen.chart.m_bAlignAnchor); // another period: aligned to its own bars
    // The 15-minute chart starts at the bar that holds the leader's first bar.
    EXPECT_LE(TimeOf(fifteen.chart, 0), first + 900);
    EXPECT_GE(TimeOf(fifteen.chart, 0) + 900, first);
    EXPECT_EQ(daily.chart.m_nAnchorTime, 0u);
    EXPECT_FALSE(five.chart.m_bSyncPending);
}

TEST_F(ChartTest, AnOverlayIsRetriedAtEarlierBars) {
    FileBars(kCode, PERIOD_MIN1, WaveRows(kStart, 60, 100));
    FileBars(kOther, PERIOD_MIN1, WaveRows(kStart, 60, 96)); // no bars at the chart's last four times
    HostedChart h(ChartWidthFor(40), 400);
    h.chart.m_nRightBlank = 0;
    h.chart.SetPeriod(PERIOD_MIN1, FALSE);
    h.Show();
    h.chart.SetOverlayProduct(kOther);
    ASSERT_EQ(h.chart.m_overlays.size(), 1u);
    const BarWindow& o = h.chart.m_overlays[0]->bars;
    ASSERT_GT(o.nVisible, 0);
    EXPECT_EQ(o.rows[static_cast<std::size_t>(o.nFirstVisible + o.nVisible - 1)].m_dwTime, kStart + 95 * 60);
    EXPECT_EQ(h.chart.m_nCoordinateType, 1);
    // The product itself is never overlaid; a second overlay replaces the first; removing it ends the percent axis.
    h.chart.SetOverlayProduct(kCode);
    EXPECT_EQ(h.chart.m_overlays.size(), 1u);
    h.chart.m_pSelOverlay = h.chart.m_overlays[0].get();
    h.chart.RemoveSelectedOverlay();
    EXPECT_TRUE(h.chart.m_overlays.empty());
    EXPECT_EQ(h.chart.m_nCoordinateType, 0);
}

TEST_F(ChartTest, PeriodChangesAndCustomPeriods) {
    FileBars(kCode, PERIOD_DAY, WaveRows(kStart - 200 * 86400, 86400, 200));
    FileBars(kCode, PERIOD_MIN1, WaveRows(kStart, 60, 600));
    HostedChart h(ChartWidthFor(40), 400);
    h.Show();
    ASSERT_EQ(h.chart.m_nPeriod, PERIOD_DAY);
    const int id = h.chart.m_nRequestId;
    h.chart.SetPeriod(PERIOD_DAY, TRUE); // unchanged: nothing
    EXPECT_EQ(h.chart.m_nRequestId, id);
    CConfig::GetInstance()->m_nPeriodN16 = 7;
    h.chart.SetPeriod(PERIOD_NMINUTES, TRUE);
    EXPECT_EQ(h.chart.m_nCustomMinutes, 7);
    EXPECT_NE(h.chart.m_nRequestId, id);
    CConfig::GetInstance()->m_nPeriodN16 = 3;
    h.chart.SetPeriod(PERIOD_NMINUTES, TRUE); // a custom period is applied again: N may have changed
    EXPECT_EQ(h.chart.m_nCustomMinutes, 3);
    ASSERT_GT(h.chart.m_bars.nVisible, 1);
    EXPECT_EQ(TimeOf(h.chart, 1) - TimeOf(h.chart, 0), 180u);
}

TEST_F(ChartTest, ArrivingDataRepaintsOnlyWhatChangedAndRecomputesOnlyChangedInputs) {
    // 30 bars in a window of 100: a new bar does not move the first visible bar.
    auto rows = WaveRows(kStart, 60, 30);
    FileBars(kCode, PERIOD_MIN1, rows);
    HostedChart h(ChartWidthFor(100), 500);
    h.chart.SetPeriod(PERIOD_MIN1, FALSE);
    h.chart.SetSubPaneCount(2);
    h.Show();
    h.chart.UpdateData(kCode, FALSE);
    h.Paint();
    ASSERT_EQ(h.chart.m_bars.nVisible, 30);

    // Another product's data: nothing is invalidated, nothing computed.
    const long long before = GetIndicatorComputeCount();
    h.chart.draws.clear();
    h.chart.UpdateData(kOther, FALSE);
    h.host.Paint();
    EXPECT_TRUE(h.chart.draws.empty()); // no paint at all
    // The same rows again: no indicator is computed.
    h.chart.UpdateData(kCode, FALSE);
    EXPECT_EQ(GetIndicatorComputeCount(), before);
    h.Paint();

    // A new bar inside the range: only the strip from the centre of the second-last old bar repaints on layer 0.
    const int stripLeft = h.chart.IndexToX(h.chart.m_bars.nFirstVisible + 28) + 2;
    const int y = h.chart.GetPanePlotTop(0) + 10;
    const COLORREF marker = RGB(1, 2, 3);
    h.host.SetLayerPixel(0, stripLeft - 3, y, marker);
    h.host.SetLayerPixel(0, stripLeft + 3, y, marker);
    auto next = rows.back();
    next.nTime += 60;
    FileBars(kCode, PERIOD_MIN1, {next});
    h.chart.UpdateData(kCode, FALSE);
    ASSERT_EQ(h.chart.m_bars.nVisible, 31);
    EXPECT_GT(GetIndicatorComputeCount(), before); // the new bar is an input that changed
    h.host.Paint();
    EXPECT_EQ(h.Pixel(0, stripLeft - 3, y), marker);
    EXPECT_NE(h.Pixel(0, stripLeft + 3, y), marker);
}
