// The time-share chart's model: loading days, the minute axis, value ranges, mapping, days and panes.

#include "FenShiTestSupport.h"
#include "charts/drawing/FenShiDrawLayer.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"

using namespace fenshitest;

// Each case puts a CFenShiWnd in a host, files minute rows or a quote in the shared CData store
// where it needs them, and then reads the window's own members. Filing comes before Show or
// SetSymbol, because loading turns the stored rows into m_days, from which follow the slot width,
// the m_points index and the pane ranges. Cases that change a member by hand call the matching
// recalculation themselves before they check. The sizes rest on a 101-pixel strip on each side of
// the plot and a 16-pixel title band on top of each pane.
TEST_F(FenShiTest, PriceRangeIsSymmetricInWholeTicksRaisedToAMultipleOfFive) {
    HostedFenShi h(800, 500);
    CFenShiWnd& c = h.chart;
    // Two digits make a tick 0.01, so a high of 100.37 lies 37 ticks from the reference of 100.
    c.m_nDigits = 2;
    const struct {
        float high, low;
        double min, max;
    } cases[] = {
        {100.37f, 99.80f, 99.60, 100.40},   // 37 ticks raised to 40
        {100.40f, 99.90f, 99.60, 100.40},   // 40 stays 40
        {100.4001f, 99.90f, 99.60, 100.40}, // a hundredth of a tick above: still 40
        {100.401f, 99.90f, 99.55, 100.45},  // a tenth of a tick above: 41 raised to 45
        {100.10f, 99.20f, 99.20, 100.80},   // the low side is the farther one
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.high);
        c.m_fRefPrice = 100.0f;
        c.m_fHigh = k.high;
        c.m_fLow = k.low;
        // The side farther from the reference sets both ends: in the last row the low is 80 ticks
        // away and the high only 10, and 80 is already a multiple of five, so the range is 100
        // plus and minus 0.80.
        c.CalcPaneRange(0);
        EXPECT_NEAR(c.m_panes[0]->dMin, k.min, 1e-4);
        EXPECT_NEAR(c.m_panes[0]->dMax, k.max, 1e-4);
    }
}

TEST_F(FenShiTest, RoundingToDigitsSnapsWithinTwoHundredthsOfTheLastDigit) {
    const struct {
        float v;
        int digits, mode;
        float expected;
    } cases[] = {
        {1.2345f, 3, 0, 1.234f},  {1.2345f, 3, 1, 1.235f},  {1.2345f, 3, -1, 1.234f}, {1.23999f, 2, 0, 1.24f},
        {-1.2345f, 2, -1, -1.24f}, {-1.2345f, 2, 1, -1.23f}, {1234.0f, -2, 0, 1200.0f},  {0.0f, 2, 1, 0.0f},
    };
    for (const auto& k : cases)
        EXPECT_NEAR(CFenShiWnd::RoundToDigits(k.v, k.digits, k.mode), k.expected, 1e-5)
            << k.v << " " << k.digits << " " << k.mode;
}

TEST_F(FenShiTest, OneDayReservesItsWholeSessionAndEarlierDaysTheirPoints) {
    FileWeek();
    // The width leaves a plot of 1642 - 202 = 1440 pixels, so one full day of 1441 slots gets a
    // step just under one pixel.
    HostedFenShi h(1642, 600);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    ASSERT_EQ(c.m_nDayCount, 1);
    ASSERT_EQ(c.m_days.days[0].dwDay, kToday);
    ASSERT_EQ(c.m_sessions.size(), 1u);
    EXPECT_EQ(c.m_sessions[0].Minutes(), 1440);
    // A session of 1440 minutes has 1441 points, as both its first and its last minute count.
    EXPECT_EQ(c.PointCount(), 1441);
    EXPECT_DOUBLE_EQ(c.m_dStep, (1642.0 - 202.0) / 1441.0);
    // Part of the day so far: the step stays, the points end early.
    c.m_days.days[0].nCount = 601;
    // The count was changed behind the window's back, so the step and the index are both rebuilt
    // here. The step depends on the session length for today and only the index follows nCount,
    // which keeps the curve from stretching while the day fills.
    c.ComputeMinuteStep();
    c.BuildMinuteIndex();
    EXPECT_EQ(c.PointCount(), 601);
    EXPECT_DOUBLE_EQ(c.m_dStep, (1642.0 - 202.0) / 1441.0);
    // Three days: the two earlier ones take their point counts, today its whole session plus one.
    c.SetDays(3);
    ASSERT_EQ(c.m_nDayCount, 3);
    // Days are stored newest first: entry 0 is today and entry 2 the oldest, the reverse of the
    // order of the points.
    const int earlier = c.m_days.days[1].nCount + c.m_days.days[2].nCount;
    EXPECT_EQ(earlier, 2 * 1441);
    EXPECT_DOUBLE_EQ(c.m_dStep, (1642.0 - 202.0) / (1441.0 + earlier));
    EXPECT_EQ(c.PointCount(), earlier + c.m_days.days[0].nCount);
    // The points run oldest day first; the average is the running mean across the day boundaries.
    EXPECT_EQ(c.m_points.front(), &c.m_days.days[2].rows[0]);
    double sum = 0.0;
    for (int i = 0; i < c.PointCount(); ++i) {
        sum += c.m_points[static_cast<std::size_t>(i)]->fPrice;
        // Points 1441 and 2882 open the second and third day. An average restarted for each day
        // would equal that single price there, so these two show that the sum carries on.
        if (i == 1441 || i == 2 * 1441 || i == c.PointCount() - 1) {
            EXPECT_NEAR(c.m_points[static_cast<std::size_t>(i)]->fAverage, sum / (i + 1), 1e-4) << i;
        }
    }
}

// An end that is not after the start gets 24 hours added, so 21:15 to 21:15 ends at hour 45 and
// lasts 1440 minutes. Hours above 23 therefore mean the next day, and 21:00 to 26:30 gives 330
// minutes.
TEST_F(FenShiTest, SessionsEndingAtOrBeforeTheirStartRunPastMidnight) {
    CData::GetInstance()->SaveCodeTime(kCode, 21 * 60 + 15); // a day from 21:15 to 21:15
    // Thirty rows are enough, since the session length comes from the stored start time and not
    // from the number of rows.
    FileDay(kToday, 100.0f, 30, Wave);
    HostedFenShi h(1000, 500);
    h.Show(1);
    ASSERT_EQ(h.chart.m_sessions.size(), 1u);
    const FenShiSession& s = h.chart.m_sessions[0];
    EXPECT_EQ(s.nStartHour, 21);
    EXPECT_EQ(s.nStartMinute, 15);
    EXPECT_EQ(s.nEndHour, 45);
    EXPECT_EQ(s.Minutes(), 1440);
    EXPECT_EQ((FenShiSession{21, 0, 26, 30}.Minutes()), 330);
}

// The index is the distance from pixel 101 divided by the step, with a hundredth added before the
// fraction is dropped: 999 / 200 = 4.995 becomes 5, but 996 / 200 = 4.98 stays 4. The clamped
// result can equal the point count, one past the last valid index, so a caller has to check it
// before reading a point.
TEST_F(FenShiTest, XToIndexSnapsWithinAHundredthOfASlot) {
    HostedFenShi h(800, 500);
    CFenShiWnd& c = h.chart;
    c.m_dStep = 200.0;
    // Null entries will do, because the mapping needs only how many points there are.
    c.m_points.assign(10, nullptr);
    const struct {
        int x;
        bool clamp;
        int index;
    } cases[] = {
        {101 + 999, false, 5}, // 4.995 slots
        {101 + 996, false, 4}, // 4.98 slots
        {101, false, 0},
        {101 + 190, false, 0},
        {101 + 199, false, 1},  // 0.995 slots
        {-400, true, 10},       // left of the plot: the point count, compared unsigned
        {-400, false, -2},
        {101 + 4000, true, 10}, // right of the points
        {101 + 4000, false, 20},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.XToIndex(k.x, k.clamp), k.index) << k.x << " " << k.clamp;
    // A step of zero must give index 0 without a division.
    c.m_dStep = 0.0;
    EXPECT_EQ(c.XToIndex(700, true), 0);
    // The null entries go before the window is torn down, so that nothing later reads through
    // them.
    c.m_points.clear();
}

TEST_F(FenShiTest, WheelChangesTheDaysFromThoseLoadedUpToSix) {
    FileWeek();
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(5);
    ASSERT_EQ(c.m_nDayCount, 5);
    const struct {
        int delta;
        int days;
    } steps[] = {{-120, 6}, {-120, 6}, {120, 5}, {120, 4}, {120, 3}, {120, 2}, {120, 1}, {120, 1}};
    // A negative delta adds a day and a positive one takes a day away. The repeated step at each
    // end shows that the count stops at 6 and at 1.
    for (const auto& s : steps) {
        c.OnMouseWheel(s.delta);
        EXPECT_EQ(c.m_nDayCount, s.days) << s.delta;
    }
    // Up and Down are the same steps.
    c.OnKeyDown(VK_DOWN);
    EXPECT_EQ(c.m_nDayCount, 2);
    c.OnKeyDown(VK_UP);
    EXPECT_EQ(c.m_nDayCount, 1);
}

TEST_F(FenShiTest, ASinglePastDayStepsToItsNeighboursAndKeepsOneDay) {
    const DWORD d1 = kToday - kDaySeconds;
    const DWORD d2 = kToday - 2 * kDaySeconds;
    const DWORD d3 = kToday - 3 * kDaySeconds;
    // The last two arguments name the day to step up to and the day to step down to. The wheel and
    // the keys follow these links, so each move below lands on a day that was filed.
    FileDay(d3, 100.0f, 1441, Wave, d2, d3 + 1);
    FileDay(d2, 100.0f, 1441, Wave, d1, d3);
    FileDay(d1, 100.0f, 1441, Wave, kToday, d2);
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    c.SetActive(true);
    // The day has to be set before SetSymbol, which does the loading. With a day set, the wheel
    // and the keys change the date instead of the number of days.
    c.m_nDayTime = d2;
    c.SetSymbol(kCode);
    ASSERT_EQ(c.m_nDayCount, 1);
    ASSERT_EQ(c.m_days.days[0].dwDay, d2);
    EXPECT_FALSE(c.IsLive());
    c.OnMouseWheel(-120); // towards the user: the step-down day
    EXPECT_EQ(c.m_nDayTime, d3);
    EXPECT_EQ(c.m_nDays, 1);
    EXPECT_EQ(c.m_days.days[0].dwDay, d3);
    c.OnMouseWheel(120); // away: the step-up day of d3
    EXPECT_EQ(c.m_nDayTime, d2);
    c.OnKeyDown(VK_UP);
    EXPECT_EQ(c.m_nDayTime, d1);
    EXPECT_EQ(c.m_nDayCount, 1);
}

TEST_F(FenShiTest, InactiveOrUnknownProductsLoadNothing) {
    FileWeek();
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    c.SetSymbol(kCode); // not active yet
    // A count of -1 marks that nothing is loaded.
    EXPECT_EQ(c.m_nDayCount, -1);
    EXPECT_TRUE(c.m_points.empty());
    // Activation itself loads the product that was chosen while the chart was inactive.
    c.SetActive(true);
    EXPECT_GT(c.m_nDayCount, 0);
    // Switching to a product without rows must also drop the points of the previous one, or its
    // curve would remain under the new name.
    c.SetSymbol(klinetest::kOther); // no minutes filed
    EXPECT_EQ(c.m_nDayCount, -1);
    EXPECT_TRUE(c.m_points.empty());
    EXPECT_FALSE(c.HasPoints());
}

TEST_F(FenShiTest, MinutesThatAreNotNumbersNeitherWidenTheRangeNorStopTheAverage) {
    // Minute 300 is not a number, and the others lie between 100.00 and 100.09.
    FileDay(kToday, 100.0f, 601, [](int i) { return i == 300 ? std::nanf("") : 100.0f + 0.01f * (i % 10); });
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    ASSERT_GT(c.PointCount(), 301);
    EXPECT_TRUE(std::isfinite(c.m_panes[0]->dMin));
    EXPECT_TRUE(std::isfinite(c.m_panes[0]->dMax));
    // One such value added to the running sum would spoil every later average, so the minute is
    // left out and repeats the average of minute 299.
    EXPECT_TRUE(std::isfinite(c.m_points[301]->fAverage));
    EXPECT_FLOAT_EQ(c.m_points[300]->fAverage, c.m_points[299]->fAverage);
    h.Paint(); // a break in the line, nothing else
    EXPECT_EQ(h.Pixel(0, 5, 5), CConfig::GetInstance()->m_clrScheme[0]);
}

TEST_F(FenShiTest, ALiveLastPriceWidensTheRange) {
    FileDay(kToday, 100.0f, 601, [](int) { return 100.2f; });
    // The quote is timed at minute 600, the last of the 601 rows. Those rows are flat at 100.2, so
    // a high of 101.3 can only come from the quote.
    wire::FeedQuote q = MakeQuote(kCode, kToday + 600 * 60, 101.3f, 1.0f);
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(kCode, q, 1));
    HostedFenShi h(1000, 500);
    h.Show(1);
    ASSERT_TRUE(h.chart.m_bQuoteValid);
    EXPECT_FLOAT_EQ(h.chart.m_fHigh, 101.3f);
    EXPECT_NEAR(h.chart.m_panes[0]->dMax, 101.30, 1e-4); // 130 ticks, a multiple of 5
    EXPECT_NEAR(h.chart.m_panes[0]->dMin, 98.70, 1e-4);
}

TEST_F(FenShiTest, PanesStackUnderTheirSplittersAboveTheTimeAxis) {
    HostedFenShi h(800, 600);
    CFenShiWnd& c = h.chart;
    // The count includes the price pane, so 3 means two sub-panes.
    c.SetSubPaneCount(3);
    ASSERT_EQ(c.GetPaneCount(), 3);
    // 600 - 16 for the time axis - 2 splitters = 582 shared 3 : 0.8 : 0.8.
    EXPECT_EQ(c.m_panes[0]->nHeight, static_cast<int>(582 * 3.0 / 4.6));
    EXPECT_EQ(c.GetPaneTop(0), 0);
    // The extra pixel is the splitter between the two panes.
    EXPECT_EQ(c.GetPaneTop(1), c.m_panes[0]->nHeight + 1);
    EXPECT_EQ(c.GetPanePlotTop(1), c.GetPaneTop(1) + 16);
    EXPECT_EQ(c.GetPanePlotBottom(2), c.GetPaneTop(2) + c.m_panes[2]->nHeight - 10);
    EXPECT_EQ(c.m_nTimeAxisTop, c.GetPaneTop(2) + c.m_panes[2]->nHeight + 1);
    // The two new sub-panes took the first two default sub-pane formulas, different ones.
    EXPECT_FALSE(c.m_subSeries[0]->m_strName.IsEmpty());
    EXPECT_NE(c.m_subSeries[0]->m_strName, c.m_subSeries[1]->m_strName);
    // Sub-panes are numbered from 0 apart from the price pane, so 1 is the lower one, in pane 2.
    // The value is -1 when none is visible.
    EXPECT_EQ(c.m_nActiveSubPane, 1);
    // Splitter limits keep both neighbours at least 37 pixels high.
    EXPECT_EQ(c.m_panes[2]->splitter.m_nMinOffset, 37 - c.m_panes[1]->nHeight);
    // Offsets are relative to the splitter's present place, negative upwards: a pane 101 pixels
    // high above it allows a move of -64.
    EXPECT_EQ(c.m_panes[2]->splitter.m_nMaxOffset, c.m_panes[2]->nHeight - 37);
    c.SetSubPaneCount(1); // hidden from the bottom
    EXPECT_FALSE(c.m_panes[1]->bVisible);
    EXPECT_FALSE(c.m_panes[2]->bVisible);
    EXPECT_EQ(c.m_nActiveSubPane, -1);
    EXPECT_EQ(c.m_nTimeAxisTop, 600 - 16 + 1);

    // A chart too low for three panes: the third is laid out below the chart and the time axis stays under the
    // second's plot, inside the chart.
    HostedFenShi low(800, 90);
    // By plain shares a sub-pane would get about 12 of the 72 pixels left, less than its own title
    // band.
    low.chart.SetSubPaneCount(3);
    EXPECT_GT(low.chart.GetPaneTop(2), 90);
    EXPECT_LE(low.chart.GetPanePlotTop(1) + 11, 90);
    EXPECT_GT(low.chart.m_nTimeAxisTop, low.chart.GetPanePlotBottom(1)) << "the time axis over the second's plot";
    EXPECT_LE(low.chart.m_nTimeAxisTop + 15, 90) << "the time axis is off the chart";
}

TEST_F(FenShiTest, PriceFormulasOverlayOnceAndReplaceEachOtherWithoutMultiOverlay) {
    FileWeek();
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    c.SelectIndicator(u"MA");
    // Selecting the same formula again neither adds a second copy nor removes the first.
    c.SelectIndicator(u"MA");
    ASSERT_EQ(c.m_overlays.size(), 1u);
    EXPECT_GT(c.m_overlays[0]->m_result.nLineCount, 0);
    c.SelectIndicator(u"BOLL");
    ASSERT_EQ(c.m_overlays.size(), 1u);
    EXPECT_EQ(c.m_overlays[0]->m_strName, CString(u"BOLL"));
    c.SetMultiOverlay(1);
    c.SelectIndicator(u"MA");
    EXPECT_EQ(c.m_overlays.size(), 2u);
    // Leaving multi-overlay keeps the overlay that was added first and drops the later ones.
    c.SetMultiOverlay(0);
    ASSERT_EQ(c.m_overlays.size(), 1u);
    EXPECT_EQ(c.m_overlays[0]->m_strName, CString(u"BOLL"));
    c.RemoveOverlay(u"BOLL");
    EXPECT_TRUE(c.m_overlays.empty());
    // A sub-pane formula opens pane 1 when no sub-pane shows.
    c.SelectIndicator(u"MACD");
    EXPECT_TRUE(c.m_panes[1]->bVisible);
    EXPECT_EQ(c.m_subSeries[0]->m_strName, CString(u"MACD"));
    EXPECT_GT(c.m_subSeries[0]->m_result.nLineCount, 0);
    // An unknown name leaves the sub-pane's formula as it was.
    c.SelectIndicator(u"NO-SUCH-FORMULA");
    EXPECT_EQ(c.m_subSeries[0]->m_strName, CString(u"MACD"));
}

TEST_F(FenShiTest, VolumeSubPaneWithoutLinesRangesToTheLargestVolume) {
    FileWeek();
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    c.m_panes[1]->bVisible = TRUE;
    // Without result lines the range depends on the formula's name: VOL takes the largest volume,
    // while AMOUNT ends at 0 although m_fMaxVolume is still 16.
    c.m_subSeries[0]->FreeLines();
    c.m_subSeries[0]->m_strName = u"VOL";
    c.m_fMaxVolume = 16.0f;
    c.CalcPaneRange(1);
    EXPECT_DOUBLE_EQ(c.m_panes[1]->dMin, 0.0);
    EXPECT_NEAR(c.m_panes[1]->dMax, 16.0, 1e-6);
    c.m_subSeries[0]->m_strName = u"AMOUNT";
    c.CalcPaneRange(1);
    EXPECT_DOUBLE_EQ(c.m_panes[1]->dMax, 0.0);
}

TEST_F(FenShiTest, SplittersTakeTheKLineChartsColours) {
    HostedFenShi h(800, 500);
    CFenShiWnd& c = h.chart;
    c.SetSubPaneCount(2);
    for (const auto& [theme, colour] : {std::pair{1, RGB(26, 26, 26)}, std::pair{0, RGB(255, 255, 255)}}) {
        klinetest::SetTheme(theme);
        // The splitter holds its own copy of the colour, so a theme change reaches it only through
        // ApplySkin.
        c.ApplySkin();
        EXPECT_EQ(c.m_panes[1]->splitter.m_clrDrag, colour) << theme;
    }
}

TEST_F(FenShiTest, PointsBetweenSampleTheMinutePrice) {
    FileWeek();
    HostedFenShi h(1642, 600);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    std::vector<POINT> points;
    // The indexes are taken back from the pixels, because rounding to whole pixels can land on a
    // neighbouring minute.
    const int i = c.XToIndex(h.X(10), false);
    const int j = c.XToIndex(h.X(15), false);
    c.GetPointsBetween(h.X(10), h.X(15), 1, points);
    // The range is half open: the point at index j is not included.
    ASSERT_EQ(points.size(), static_cast<std::size_t>(j - i));
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points[0].x, static_cast<int>(c.IndexToX(i)));
    EXPECT_EQ(points[0].y, h.Y(c.m_points[static_cast<std::size_t>(i)]->fPrice));
    points.clear();
    c.GetPointsBetween(h.X(15), h.X(10), 1, points); // backwards: nothing
    EXPECT_TRUE(points.empty());
    int pane = -1;
    int area = -1;
    const struct {
        int x, y;
        bool hit;
        int pane, area;
    } cases[] = {{50, 100, true, 0, 0}, {99, 5, true, 0, 0}, {100, 5, false, -1, -1}, {200, 5, true, 0, 1}, {200, 100, true, 0, 2},
                 {1541, 100, false, -1, -1}, {-1, 100, false, -1, -1}};
    // Area 0 is the left axis, 1 the title band and 2 the plot. The axis wins over the title band
    // at (99, 5), and the border columns at 100 and 1541 belong to no area.
    for (const auto& k : cases) {
        // Both are reset so that values left from an earlier hit cannot satisfy the next case.
        pane = area = -1;
        EXPECT_EQ(c.HitTestArea(k.x, k.y, pane, area), k.hit) << k.x << "," << k.y;
        if (k.hit) {
            EXPECT_EQ(pane, k.pane);
            EXPECT_EQ(area, k.area);
        }
    }
}

TEST_F(FenShiTest, PaneDigitsReadTheStoredGroupWhateverTheInterfaceLanguage) {
    HostedFenShi h(800, 500);
    CFenShiWnd& c = h.chart;
    c.m_nDigits = 2;
    CFormularContent* macd = CData::GetInstance()->m_kline.FindFormula(u"MACD");
    ASSERT_NE(macd, nullptr);
    // FindFormula hands out the stored formula itself, so the group edited below is shared state
    // and is put back at the end, together with the language.
    const CString groupBefore = macd->m_strGroup;
    // The sub-pane finds its formula by name. The system and user groups show whole numbers, and
    // other groups, the empty one included, take the price digits.
    c.m_subSeries[0]->m_strName = u"MACD";
    // The store keeps its group names in simplified Chinese in every interface language.
    const struct {
        const char16_t* group;
        int digits;
    } cases[] = {{u"系统指标", 0}, {u"用户指标", 0}, {u"趋势型", 2}, {u"", 2}};
    for (const int lang : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(lang));
        for (const auto& k : cases) {
            macd->m_strGroup = k.group;
            EXPECT_EQ(c.GetPaneDigits(1), k.digits) << lang << " " << CStringToUtf8(k.group);
        }
    }
    macd->m_strGroup = groupBefore;
    CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE);
}
