// Bars and values to pixels, pane ranges and the pane stack, on charts without a screen.

#include <cmath>

#include "KLineTestSupport.h"

using namespace klinetest;

namespace {

// A chart of the given size with no screen; bars as given (first visible row 1000).
struct Headless {
    CKLineWnd chart;
    Headless(int width, int height) { chart.OnCreate(nullptr, width, height); }
    void Bars(int count) {
        chart.m_bData = TRUE;
        chart.m_bars.rows.assign(2000, BarRow{});
        chart.m_bars.nFirstVisible = 1000;
        chart.m_bars.nFirstFilled = 1000;
        chart.m_bars.nVisible = count;
        for (int i = 0; i < count; ++i) {
            BarRow& r = chart.m_bars.rows[static_cast<std::size_t>(1000 + i)];
            r.m_dwTime = kStart + static_cast<DWORD>(i) * 60;
            r.m_fOpen = r.m_fClose = r.m_fHigh = r.m_fLow = 1250.0f;
        }
    }
};

} // namespace

TEST_F(ChartTest, HorizontalMappingOfBarsAndSlots) {
    struct Case {
        int width, w, blank;
        int visible;       // GetVisibleBarCount
        int x1;            // IndexToX(first + 1)
        int index13;       // XToIndex(13) - first
        int clampedAt1000; // XToIndex(1000, clamp) - first
    };
    const Case cases[] = {
        {1081, 5, 0, 143, 7, 1, 142}, {1081, 5, 20, 143, 7, 1, 122}, {1081, 1, 0, 1000, 1, 13, 999},
        {1081, 65, 0, 10, 97, 0, 9},  {60, 5, 0, 1, 7, 1, 0},
    };
    for (const Case& c : cases) {
        Headless h(c.width, 600);
        h.Bars(10);
        h.chart.m_nBarWidth = c.w;
        h.chart.m_nHalfGap = c.w / 2;
        h.chart.m_nRightBlank = c.blank;
        SCOPED_TRACE(testing::Message() << c.width << " W" << c.w << " blank " << c.blank);
        EXPECT_EQ(h.chart.GetVisibleBarCount(), c.visible);
        EXPECT_EQ(h.chart.IndexToX(1000), 0);
        EXPECT_EQ(h.chart.IndexToX(1001), c.x1);
        EXPECT_EQ(h.chart.XToIndex(13) - 1000, c.index13);
        const int clamped = h.chart.XToIndex(1000, TRUE) - 1000;
        EXPECT_EQ(clamped, c.clampedAt1000);
        // Never a slot inside the right blank.
        EXPECT_LT(clamped, std::max(1, h.chart.GetVisibleBarCount() - c.blank));
    }
}

// The empty slots right of the newest bar are the tool strip's 20 where the chart has room, and never more than a
// fifth of its slots: a chart of a four-chart page at 1100 x 700 (about 200 pixels) keeps its bars, not one bar and a
// blank.
TEST_F(ChartTest, TheRightBlankTakesAtMostAFifthOfTheSlots) {
    struct Case {
        int width;
        int kept; // KeptRightBlank with m_nRightBlank 20, bars of 5 pixels at a pitch of 7
    };
    const Case cases[] = {{1081, 20}, {781, 20}, {481, 11}, {281, 5}, {200, 3}, {60, 0}};
    for (const Case& c : cases) {
        Headless h(c.width, 600);
        h.Bars(10);
        h.chart.m_nRightBlank = 20;
        SCOPED_TRACE(testing::Message() << c.width << " pixels, " << h.chart.GetVisibleBarCount() << " slots");
        EXPECT_EQ(h.chart.KeptRightBlank(), c.kept);
        EXPECT_LE(h.chart.KeptRightBlank() * 5, h.chart.GetVisibleBarCount());
        // The pointer right of the bars finds the last slot that holds a bar.
        const int clamped = h.chart.XToIndex(c.width, TRUE) - 1000;
        EXPECT_EQ(clamped, std::max(0, h.chart.GetVisibleBarCount() - c.kept - 1));
        h.chart.m_nRightBlank = 0;
        EXPECT_EQ(h.chart.KeptRightBlank(), 0);
    }
}

TEST_F(ChartTest, VerticalMappingOfPanesWithReversedAndFlatRanges) {
    Headless h(800, 600);
    CChartPane& main = *h.chart.m_panes[0];
    main.nHeight = 300;
    main.dMin = 1000.0;
    main.dMax = 2000.0;
    EXPECT_EQ(h.chart.GetPanePlotTop(0), 25);
    EXPECT_EQ(h.chart.GetPanePlotHeight(0), 265);
    EXPECT_EQ(h.chart.ValueToY(2000.0, 0), 25.0);
    EXPECT_EQ(h.chart.ValueToY(1000.0, 0), 289.0);
    EXPECT_EQ(h.chart.ValueToY(1500.0, 0), 157.0);
    EXPECT_FLOAT_EQ(h.chart.YToAxisValue(157, 0), 1500.0f);
    h.chart.m_bCoordinateReverse = TRUE;
    EXPECT_EQ(h.chart.ValueToY(2000.0, 0), 289.0);
    EXPECT_EQ(h.chart.ValueToY(1000.0, 0), 25.0);
    EXPECT_EQ(h.chart.ValueToY(1500.0, 0), 157.0);

    // A sub-pane flips only with both flags.
    CChartPane& sub = *h.chart.m_panes[1];
    sub.bVisible = TRUE;
    sub.nSplitterY = 400;
    sub.nHeight = 100;
    sub.dMin = 0.0;
    sub.dMax = 10.0;
    h.chart.m_bCoordinateReverse = FALSE;
    h.chart.m_bFuTuCoordinateReverse = TRUE;
    EXPECT_EQ(h.chart.ValueToY(10.0, 1), 401.0 + 16);
    h.chart.m_bCoordinateReverse = TRUE;
    EXPECT_EQ(h.chart.ValueToY(10.0, 1), 401.0 + 100 - 11);

    // A flat range maps every value to one row instead of dividing by zero.
    sub.dMax = sub.dMin;
    h.chart.m_bCoordinateReverse = FALSE;
    EXPECT_EQ(h.chart.ValueToY(5.0, 1), 401.0 + 100 - 11);
}

TEST_F(ChartTest, SnappingAndHitTestAreas) {
    EXPECT_EQ(CKLineWnd::SnapToInteger(12.995), 13);
    EXPECT_EQ(CKLineWnd::SnapToInteger(12.98), 12);
    EXPECT_EQ(CKLineWnd::SnapToInteger(-3.995), -4);
    EXPECT_EQ(CKLineWnd::SnapToInteger(std::nan("")), -2000000000); // never an undefined conversion
    Headless h(800, 600);
    const int mainHeight = h.chart.m_panes[0]->nHeight;
    struct Case {
        int x, y;
        BOOL hit;
        int pane, area;
    };
    const Case cases[] = {
        {100, 5, TRUE, 0, 1},
        {100, 20, TRUE, 0, 2},
        {100, 30, TRUE, 0, 3},
        {750, 30, TRUE, 0, 0},
        {-1, 30, FALSE, 0, 0},
        {100, mainHeight + 5, FALSE, 0, 0},
        {100, mainHeight - 5, TRUE, 0, 2},
    };
    for (const Case& c : cases) {
        int pane = -1;
        int area = -1;
        EXPECT_EQ(h.chart.HitTest(c.x, c.y, pane, area), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(pane, c.pane) << c.x << "," << c.y;
            EXPECT_EQ(area, c.area) << c.x << "," << c.y;
        }
    }
}

TEST_F(ChartTest, PaneRangesRoundOutwardAndThePercentAxisWorksFromTheFirstBar) {
    Headless h(800, 600);
    h.Bars(3);
    struct Case {
        float low, high;
        double min, max;
    };
    const Case cases[] = {{1234.50f, 1234.50f, 1234.50, 1234.50},
                          {1234.50f, 1234.505f, 1234.50, 1234.51},
                          {1200.004f, 1300.0f, 1200.00, 1300.00},
                          {1199.996f, 1300.0f, 1199.99, 1300.00}};
    for (const Case& c : cases) {
        h.chart.m_bars.fLow = c.low;
        h.chart.m_bars.fHigh = c.high;
        h.chart.m_nDigits = 2;
        h.chart.RecalcPaneRange(0);
        EXPECT_NEAR(h.chart.m_panes[0]->dMin, c.min, 1e-9) << c.low;
        EXPECT_NEAR(h.chart.m_panes[0]->dMax, c.max, 1e-9) << c.high;
    }
    h.chart.m_nCoordinateType = 1;
    EXPECT_DOUBLE_EQ(h.chart.ToAxisValue(1262.5, 0, -1), 1.0);
    EXPECT_DOUBLE_EQ(h.chart.ToAxisValue(1262.5, 1, -1), 1262.5); // sub-panes keep their values
    h.chart.m_nCoordinateType = 2;
    EXPECT_DOUBLE_EQ(h.chart.ToAxisValue(1000.0, 0, -1), 3.0);
}

TEST_F(ChartTest, ALowMainPaneHasNoGrid) {
    Headless h(800, 80);
    h.Bars(3);
    h.chart.m_panes[0]->nHeight = 60;
    h.chart.m_bars.fLow = 1000.0f;
    h.chart.m_bars.fHigh = 1100.0f;
    h.chart.RecalcPaneRange(0);
    EXPECT_EQ(h.chart.m_panes[0]->nGridCount, 0);
    h.chart.m_panes[0]->nHeight = 300;
    h.chart.RecalcPaneRange(0);
    EXPECT_EQ(h.chart.m_panes[0]->nGridCount, (300 - 35) / 30 + 1);
    EXPECT_TRUE(std::isfinite(h.chart.m_panes[0]->dGridStep));
}

TEST_F(ChartTest, PaneStackTakesSharesFromTopToBottom) {
    struct Case {
        int height;
        std::vector<int> visible;
        std::vector<int> heights;   // of the visible panes
        std::vector<int> titleRows{}; // the rows each visible pane's title takes below its first
        int below = -1;               // the first pane laid out below the chart (-1 none)
    };
    const Case cases[] = {
        {616, {0, 1}, {472, 112}},
        {616, {0}, {616 - 16 - 15}},
        {616, {0, 1, 2}, {390, 96, 97}},
        {170, {0, 1, 2}, {63, 37, 37}}, // the price pane gives room so that the lower panes keep 37
        // Never below 37: with no room left a lower pane whose title row and least plot would not lie inside the
        // chart is laid out below it, and the pane above takes its rows.
        {100, {0, 1, 2}, {37, 37, 37}, {}, 2},
        {120, {0, 1, 2}, {37, 37, 37}},
        {86, {0, 1}, {37, 37}},
        {79, {0, 1}, {48, 37}, {}, 1},
        {40, {0, 1}, {37, 37}, {}, 1},
        {90, {0, 1, 2}, {37, 37, 37}, {0, 32, 0}, 2},
        // A pane keeps a plot below its title's rows: the price pane gives it room as for the 37.
        {616, {0, 1, 2}, {390, 96, 97}, {16, 0, 32}},
        // Unless the price pane would then have fewer rows than its weight gives it with 37s: 37 each, the rows that
        // do not fit not shown (a small chart whose lower pane's legend wants two more rows).
        {200, {0, 1, 2}, {93, 37, 37}, {16, 16, 16}},
        {200, {0, 1, 2}, {93, 37, 37}, {0, 0, 32}},
        {145, {0, 1}, {76, 37}, {0, 24}},
        // No room for every pane's rows: 37 each as without them (the rows that do not fit are not shown).
        {170, {0, 1, 2}, {63, 37, 37}, {0, 16, 32}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<CChartPane>> owned;
        std::vector<CChartPane*> panes;
        for (int p = 0; p < 5; ++p) {
            owned.push_back(std::make_unique<CChartPane>());
            owned.back()->bHasSplitter = p > 0;
            owned.back()->dWeight = p == 0 ? 3.0 : 0.8;
            panes.push_back(owned.back().get());
        }
        for (std::size_t i = 0; i < c.visible.size(); ++i) {
            panes[static_cast<std::size_t>(c.visible[i])]->bVisible = TRUE;
            if (i < c.titleRows.size())
                panes[static_cast<std::size_t>(c.visible[i])]->nTitleWanted = c.titleRows[i];
        }
        LayoutPaneStack(panes, 800, c.height, 15, nullptr);
        std::vector<int> got;
        for (int p : c.visible)
            got.push_back(panes[static_cast<std::size_t>(p)]->nHeight);
        EXPECT_EQ(got, c.heights) << c.height << " with " << c.visible.size();
        if (c.visible.size() >= 2 && c.below != 1) { // a sub-pane's splitter sits under the main pane and the date band
            EXPECT_EQ(panes[1]->nSplitterY, panes[0]->nHeight + 15);
        }
        for (int p : c.visible) {
            const CChartPane& pane = *panes[static_cast<std::size_t>(p)];
            if (c.below >= 0 && p >= c.below)
                EXPECT_GT(pane.Top(), c.height) << "pane " << p << " of " << c.height << " is not below the chart";
            else
                EXPECT_LE(pane.Top() + 16 + 11, c.height) << "pane " << p << " of " << c.height << " has no plot";
        }
    }
}

TEST_F(ChartTest, BarsBetweenSitAtTheDrawingToolsSlotPoint) {
    struct Case {
        int w;
        int from, to; // bar offsets from the first visible bar
        int nWhich;
        std::size_t points;
        int dx; // x of each point past IndexToX: half the half gap
    };
    const Case cases[] = {
        {5, 10, 13, 1, 3, 1}, {9, 0, 4, 2, 4, 2},   {1, 2, 5, 3, 3, 0},  {65, 0, 3, 1, 3, 16},
        {5, 10, 10, 1, 0, 1}, {5, 13, 10, 1, 0, 1}, {5, 0, 40, 1, 0, 1}, // past the visible bars: nothing
    };
    for (const Case& c : cases) {
        Headless h(1081, 600);
        h.Bars(30);
        for (int i = 0; i < 30; ++i) {
            BarRow& r = h.chart.m_bars.rows[static_cast<std::size_t>(1000 + i)];
            r.m_fLow = 1200.0f + static_cast<float>(i);
            r.m_fClose = 1220.0f + static_cast<float>(i);
            r.m_fHigh = 1240.0f + static_cast<float>(i);
        }
        h.chart.m_nBarWidth = c.w;
        h.chart.m_nHalfGap = c.w / 2;
        h.chart.m_nRightBlank = 0;
        h.chart.RecalcPaneRange(0);
        SCOPED_TRACE(testing::Message() << "W" << c.w << " " << c.from << ".." << c.to << " kind " << c.nWhich);
        std::vector<POINT> points;
        const int pitch = c.w + c.w / 2;
        h.chart.GetBarsBetween(h.chart.IndexToX(1000 + c.from) + pitch / 2, h.chart.IndexToX(1000 + c.to), c.nWhich,
                               points);
        ASSERT_EQ(points.size(), c.points);
        for (std::size_t k = 0; k < points.size(); ++k) {
            const int i = 1000 + c.from + static_cast<int>(k);
            const BarRow& r = h.chart.m_bars.rows[static_cast<std::size_t>(i)];
            const float v = c.nWhich == 1 ? r.m_fClose : c.nWhich == 2 ? r.m_fHigh : r.m_fLow;
            EXPECT_EQ(points[k].x, h.chart.IndexToX(i) + c.dx);
            EXPECT_EQ(points[k].y, CKLineWnd::SnapToInteger(h.chart.ValueToY(v, 0)));
        }
    }
}
