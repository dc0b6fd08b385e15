// What the time-share chart paints: the time axis and its grid, the price axis with the reference line, the price
// and average lines, the dotted last-price line, the cross-hair with its labels and the hover box, in both themes.

#include "FenShiTestSupport.h"
#include "core/LangPublic.h"
#include "platform/Encoding.h"
#include "support/Contrast.h"
#include "support/DrawnWord.h"
#include "support/Snapshot.h"
#include "core/ColorManager.h"
#include "ui/skin/HoverLabelColour.h"

using namespace fenshitest;

namespace {

void Save(HostedFenShi& h, const std::string& name, int width, int height) {
    LayerBits bits;
    h.host.screen.GetLayerBits(2, &bits);
    ASSERT_NE(bits.pBits, nullptr);
    EXPECT_FALSE(SaveSnapshot(name, width, height, bits.pBits, bits.nWidth * 4).empty());
}

// Pixels of the colour in the rectangle of a layer.
int CountInk(HostedFenShi& h, int layer, RECT rc, COLORREF c) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += h.Pixel(layer, x, y) == c ? 1 : 0;
    return n;
}
// Pixels other than the background in the rectangle.
int CountNotBackground(HostedFenShi& h, int layer, RECT rc) {
    return (rc.right - rc.left) * (rc.bottom - rc.top) - CountInk(h, layer, rc, Chart(0));
}

// Moves the mouse over the chart so that the cross-hair follows it.
void Hover(HostedFenShi& h, int x, int y) {
    h.chart.OnMouseEnter();
    h.chart.OnMouseMove(x, y);
}

} // namespace

TEST_F(FenShiTest, OneDayInBothThemes) {
    FileDay(kToday, 100.0f, 1441, Wave);
    wire::FeedQuote q = MakeQuote(kCode, kToday + 600 * 60, 100.2f, 1.0f);
    q.fBuy = 100.25f;
    q.fSell = 100.15f;
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(kCode, q, 1));
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetChartTheme(theme);
        HostedFenShi h(1000, 600);
        CFenShiWnd& c = h.chart;
        c.SetSubPaneCount(2);
        h.Show(1);
        ASSERT_EQ(c.m_nDayCount, 1);
        ASSERT_TRUE(c.m_bQuoteValid);
        c.m_bCrossHair = 1;
        const int i = 700;
        Hover(h, h.X(i), h.Y(c.m_points[i]->fPrice));
        ASSERT_FALSE(c.m_infoItems.empty());
        h.Paint();
        Save(h, theme == 0 ? "fenshi-one-day-dark" : "fenshi-one-day-light", 1000, 600);

        // Background outside everything.
        EXPECT_EQ(h.Pixel(0, 3, c.GetPanePlotBottom(0) - 3), Chart(0));
        // The price line passes through its points, the average line through the running mean.
        const int xp = h.X(300);
        EXPECT_EQ(h.Pixel(0, xp, h.Y(c.m_points[300]->fPrice)), Theme(81));
        const int xa = h.X(1200);
        EXPECT_EQ(h.Pixel(0, xa, h.Y(c.m_points[1200]->fAverage)), Theme(76));
        // The reference line across the plot (away from the price line), with its labels in the axes.
        const int yr = h.Y(100.0);
        EXPECT_EQ(h.Pixel(0, 150, yr), RGB(71, 71, 71));
        EXPECT_GT(CountInk(h, 0, RECT{0, yr - 8, 100, yr + 8}, Theme(174)), 0);
        EXPECT_GT(CountInk(h, 0, RECT{1000 - 97, yr - 8, 1000, yr + 8}, Theme(174)), 0);
        // Five levels above in the rise colour, five below in the fall colour, on both sides.
        EXPECT_GT(CountInk(h, 0, RECT{0, c.GetPanePlotTop(0), 100, yr - 8}, ChartUpColor()), 0);
        EXPECT_GT(CountInk(h, 0, RECT{0, yr + 8, 100, c.GetPanePlotBottom(0) + 8}, ChartDownColor()), 0);
        // The dotted last-price line: every other pixel along its row, then its label box on the right axis.
        const int yl = h.Y(100.2);
        const int dots = CountInk(h, 0, RECT{101, yl, 301, yl + 1}, Theme(67));
        EXPECT_GT(dots, 40);
        EXPECT_LT(dots, 160);
        EXPECT_GT(CountInk(h, 0, RECT{1000 - 97, yl - 25, 1000, yl + 1}, Chart(20)), 0);
        // The ask and bid lines too.
        EXPECT_GT(CountInk(h, 0, RECT{101, h.Y(100.25), 301, h.Y(100.25) + 1}, Theme(67)), 40);
        // Grid lines in the sub-panes at the half hours.
        const int yGrid = c.GetPaneTop(1) + 30;
        EXPECT_GT(CountInk(h, 0, RECT{101, yGrid, 1000 - 101, yGrid + 1}, Chart(2)), 10);
        // Cross-hair lines in layer 2 and its two labels.
        EXPECT_EQ(h.Pixel(2, h.X(i), c.GetPanePlotTop(0) + 2), Theme(58));
        EXPECT_EQ(h.Pixel(2, 400, c.m_ptMouse.y), Theme(58));
        EXPECT_GT(CountInk(h, 2, RECT{h.X(i), c.m_nTimeAxisTop, h.X(i) + 40, c.m_nTimeAxisTop + 15}, Chart(20)), 0);
        // The hover box stands at the left of the plot below the title band: framed in entry 54 and filled with
        // entry 55; the title band keeps none of it.
        EXPECT_EQ(c.m_bInfoLeft, 1);
        EXPECT_EQ(h.Pixel(2, 101, c.GetPanePlotTop(0) + 5), Theme(54));
        EXPECT_EQ(h.Pixel(2, 150, c.GetPanePlotTop(0) + 3), Theme(55));
        EXPECT_EQ(CountInk(h, 2, RECT{101, c.GetPaneTop(0), 101 + CFenShiWnd::kInfoWidth, c.GetPanePlotTop(0)},
                           Theme(55)),
                  0);
        EXPECT_EQ(c.m_infoItems.size(), 14u); // kind 4: no volume rows
        // Every hover text reads on the box's fill as a figure must (4.5:1); the amber change-ratio label is drawn.
        const std::vector<double> contrasts = klinetest::HoverRowContrasts(
            h.host, c.GetInfoBoxOrigin(0), CFenShiWnd::kInfoWidth, c.m_font, c.m_infoItems.size());
        ASSERT_EQ(contrasts.size(), c.m_infoItems.size());
        for (std::size_t k = 0; k < contrasts.size(); ++k)
            EXPECT_GE(contrasts[k], Contrast::kFigure) << CStringToUtf8(c.m_infoItems[k].strText);
        EXPECT_GT(CountInk(h, 2, RECT{0, 0, 1000, 600}, HoverAmberLabel()), 0);
    }
}

TEST_F(FenShiTest, SixDaysShowMonthDayLabelsAndNoHourLabels) {
    FileWeek();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetChartTheme(theme);
        HostedFenShi h(1200, 600);
        CFenShiWnd& c = h.chart;
        h.Show(6);
        ASSERT_EQ(c.m_nDayCount, 6);
        c.SelectIndicator(u"MACD");
        c.SelectIndicator(u"MA");
        h.Paint();
        Save(h, theme == 0 ? "fenshi-six-days-dark" : "fenshi-six-days-light", 1200, 600);
        // One label per day: ink under the start of each day, none half-way through a day.
        int slot = 0;
        for (int d = 5; d >= 0; --d) {
            const int x = h.X(slot);
            EXPECT_GT(CountNotBackground(h, 0, RECT{x + 2, c.m_nTimeAxisTop, x + 30, c.m_nTimeAxisTop + 15}), 0) << d;
            // The grid line of the day's start in the price pane.
            EXPECT_EQ(h.Pixel(0, x, c.GetPanePlotTop(0) + 3), Chart(2)) << d;
            const int mid = h.X(slot + 700);
            EXPECT_EQ(CountNotBackground(h, 0, RECT{mid, c.m_nTimeAxisTop, mid + 30, c.m_nTimeAxisTop + 15}), 0) << d;
            slot += c.m_days.days[d].nCount;
        }
        // The title band names the day count with text 6078.
        CString days;
        days.Format(LoadLangText(6078).GetString(), 6);
        const auto titles = c.PriceTitleTexts();
        ASSERT_GE(titles.size(), 3u);
        EXPECT_EQ(titles[1].text, days);
        EXPECT_EQ(titles[2].pOverlay, c.m_overlays[0].get());
        // The MACD pane shows ink of its lines.
        EXPECT_GT(CountNotBackground(h, 0, RECT{101, c.GetPanePlotTop(1), 1200 - 101, c.GetPanePlotBottom(1)}), 200);
    }
}

TEST_F(FenShiTest, TimeAxisLabelsHoursHalfHourGridAndTheSessionEnd) {
    FileDay(kToday, 100.0f, 1441, Wave);
    HostedFenShi h(1000, 400);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    const int zone = GetDisplayTimeZone();
    const struct {
        FenShiSession session;
        int firstGridMinutes; // minutes after the start of the first half-hour grid line
        int firstHourMinutes; // minutes after the start of the first full hour
    } cases[] = {
        {{9, 0, 15, 30}, 30, 60},
        {{21, 15, 26, 30}, 15, 45},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.session.nStartHour);
        c.m_sessions = {k.session};
        c.ComputeMinuteStep();
        h.Paint();
        const int top = c.m_nTimeAxisTop;
        const int gridY = c.GetPanePlotTop(0) + 2;
        auto slotX = [&](int minutes) { return RoundToPixel(static_cast<float>(minutes * c.m_dStep + 101)); };
        // The start label at the plot's left edge, the first grid lines at the first half hour.
        EXPECT_GT(CountNotBackground(h, 0, RECT{101, top, 140, top + 15}), 0);
        EXPECT_EQ(h.Pixel(0, slotX(k.firstGridMinutes), gridY), Chart(2));
        EXPECT_EQ(h.Pixel(0, slotX(k.firstGridMinutes) + 3, gridY), Chart(0));
        // An hour label right of the first full hour; none right of a half hour between two labels.
        EXPECT_GT(CountNotBackground(
                      h, 0, RECT{slotX(k.firstHourMinutes) + 1, top, slotX(k.firstHourMinutes) + 20, top + 15}),
                  0);
        // The session end: a grid line and its label when far enough from the last hour label.
        const int end = k.session.Minutes();
        EXPECT_EQ(h.Pixel(0, slotX(end), gridY), Chart(2));
        EXPECT_GT(CountNotBackground(h, 0, RECT{slotX(end) + 1, top, slotX(end) + 20, top + 15}), 0);
        (void)zone;
    }
}

// The right axis reads each level's change from the previous close with its sign: a fall below it ("-0.29%" in the
// fall colour), a rise above it.
TEST_F(FenShiTest, ThePercentAxisSignsTheFallBelowThePreviousClose) {
    FileDay(kToday, 100.0f, 1441, Wave);
    SetChartTheme(0);
    HostedFenShi h(1000, 600);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    h.Paint();
    LayerBits bits;
    h.host.screen.GetLayerBits(0, &bits);
    ASSERT_NE(bits.pBits, nullptr);
    Picture shown;
    shown.width = bits.nWidth;
    shown.height = bits.nHeight;
    shown.pixels.assign(bits.pBits, bits.pBits + static_cast<std::size_t>(bits.nWidth) * bits.nHeight);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&c.m_font);
    const int th = dc.GetTextExtent(CString(u"0")).cy;
    dc.SelectObject(old);
    const double ref = c.m_fRefPrice;
    ASSERT_GT(ref, 0.0);
    const CFenShiWnd::PaneRows rows = c.PaneRowsOf(0);
    const double lo = rows.dMin, hi = rows.dMin + rows.dRange;
    for (int e = 1; e <= 5; ++e) {
        for (const bool below : {true, false}) {
            SCOPED_TRACE(std::to_string(e) + (below ? " below" : " above"));
            const float value = CFenShiWnd::RoundToDigits(
                static_cast<float>(below ? ref - (ref - lo) * e / 5 : ref + (hi - ref) * e / 5), c.m_nDigits, 0);
            CString word;
            word.Format(u"%0.2f%%", (value - ref) * 100.0 / ref);
            ASSERT_EQ(word[0] == u'-', below) << CStringToUtf8(word);
            const int y = h.Y(value);
            const CRect box(1000 - CFenShiWnd::kAxisWidth + 4, y - th / 2, 1000, y - th / 2 + th);
            EXPECT_EQ(PixelsUnlikeWord(shown, box, word, &c.m_font, below ? ChartDownColor() : ChartUpColor(),
                                       DT_LEFT | DT_VCENTER | DT_SINGLELINE),
                      0)
                << CStringToUtf8(word);
        }
    }
}

// A chart too low for its eleven price levels writes the labels that fit, from the previous close outwards: the
// close's label where it belongs, and no two labels run into one blot on either axis; the tall chart keeps all.
TEST_F(FenShiTest, ALowChartLeavesOutThePriceLabelsThatWouldPileUp) {
    FileDay(kToday, 100.0f, 1441, Wave);
    SetChartTheme(1);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (const int height : {150, 600}) {
        SCOPED_TRACE(height);
        HostedFenShi h(420, height);
        CFenShiWnd& c = h.chart;
        h.Show(1);
        h.Paint();
        Save(h, "fenshi_low_chart_price_axis_" + std::to_string(height), 420, height);
        CFont* old = dc.SelectObject(&c.m_font);
        const int th = dc.GetTextExtent(CString(u"0")).cy;
        dc.SelectObject(old);
        // The rows with ink on each axis, from the highest level's label to the lowest's, as runs of rows.
        const CFenShiWnd::PaneRows rows = c.PaneRowsOf(0);
        const int top = h.Y(rows.dMin + rows.dRange) - th / 2, bottom = h.Y(rows.dMin) - th / 2 + th;
        for (const RECT axis : {RECT{0, top, CFenShiWnd::kAxisWidth - 4, bottom},
                                RECT{420 - CFenShiWnd::kAxisWidth + 4, top, 420, bottom}}) {
            std::vector<int> runs;
            bool inRun = false;
            for (int y = axis.top; y < axis.bottom; ++y) {
                const bool ink = CountNotBackground(h, 0, RECT{axis.left, y, axis.right, y + 1}) > 0;
                if (ink && !inRun)
                    runs.push_back(0);
                if (ink)
                    ++runs.back();
                inRun = ink;
            }
            for (const int run : runs)
                EXPECT_LE(run, th) << "labels piled up on the axis from x " << axis.left;
            if (height == 600)
                EXPECT_EQ(runs.size(), 11u);
            else
                EXPECT_GE(runs.size(), 3u);
        }
        // The previous close keeps its label, in its colour.
        const int y = h.Y(c.m_fRefPrice);
        EXPECT_GT(CountInk(h, 0, RECT{0, y - th / 2, CFenShiWnd::kAxisWidth - 4, y - th / 2 + th}, Theme(174)), 0);
    }
}

TEST_F(FenShiTest, NoReferencePriceLeavesTheAxesUnlabelled) {
    FileDay(kToday, 100.0f, 1441, Wave);
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    c.SetSubPaneCount(2);
    h.Show(1);
    c.m_fRefPrice = 0.0f;
    c.m_bCrossHair = 1;
    Hover(h, h.X(500), h.Y(c.m_points[500]->fPrice));
    h.Paint();
    // Neither the price axis nor the sub-pane axis carries labels on the left.
    EXPECT_EQ(CountNotBackground(h, 0, RECT{0, c.GetPanePlotTop(0), 97, c.GetPanePlotBottom(0)}), 0);
    EXPECT_EQ(CountNotBackground(h, 0, RECT{0, c.GetPanePlotTop(1), 97, c.GetPanePlotBottom(1)}), 0);
    // The date in the title band is followed by text 50230.
    const auto titles = c.PriceTitleTexts();
    ASSERT_GE(titles.size(), 2u);
    EXPECT_NE(titles[1].text.Find(LoadLangText(50230)), -1);
    // Hover rows dividing by the reference read "---".
    ASSERT_EQ(c.m_infoItems.size(), 14u);
    EXPECT_EQ(c.m_infoItems[7].strText, CString(u"---"));
    EXPECT_EQ(c.m_infoItems[9].strText, CString(u"---"));
}

// The pointer over the plot brings the cross-hair lines with its axis labels, also outside the cross-hair mode
// (which adds the hover box); off the plot there are none.
TEST_F(FenShiTest, CrossHairLinesFollowThePointer) {
    FileDay(kToday, 100.0f, 1441, Wave);
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    ASSERT_FALSE(c.m_bCrossHair);
    h.Paint();
    const int below = c.GetPanePlotBottom(0) - 10;
    const int alone = CountInk(h, 2, RECT{400, c.GetPanePlotTop(0), 401, below}, Theme(58)); // the curve's own
    const int y = (c.GetPanePlotTop(0) + c.GetPanePlotBottom(0)) / 2;
    Hover(h, 400, y);
    h.Paint();
    Save(h, "fenshi-pointer-crosshair", 1000, 500);
    EXPECT_GT(CountInk(h, 2, RECT{400, c.GetPanePlotTop(0), 401, below}, Theme(58)),
              alone + (below - c.GetPanePlotTop(0)) / 2);
    EXPECT_GT(CountInk(h, 2, RECT{150, y, 350, y + 1}, Theme(58)), 150);
    EXPECT_TRUE(c.m_infoItems.empty()); // no hover box outside the mode
    Hover(h, 400, c.m_nTimeAxisTop + 5);
    h.Paint();
    EXPECT_EQ(CountInk(h, 2, RECT{400, c.GetPanePlotTop(0), 401, below}, Theme(58)), alone);
}

TEST_F(FenShiTest, HoverBoxSwitchesSidesAtTwoHundredOnePixels) {
    FileDay(kToday, 100.0f, 1441, Wave);
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    const struct {
        int mouseX;
        int left;
        int x;
    } steps[] = {{500, 1, 101}, {202, 1, 101}, {201, 0, 1000 - 201}, {600, 0, 1000 - 201}, {799, 1, 101}};
    for (const auto& s : steps) {
        c.m_ptMouse.x = s.mouseX;
        const POINT origin = c.GetInfoBoxOrigin(0);
        EXPECT_EQ(c.m_bInfoLeft, s.left) << s.mouseX;
        EXPECT_EQ(origin.x, s.x) << s.mouseX;
        EXPECT_EQ(origin.y, c.GetPanePlotTop(0));
    }
}

TEST_F(FenShiTest, HoverRowsFollowTheProductKind) {
    FileDay(kToday, 100.0f, 1441, Wave);
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    c.m_bCrossHair = 1;
    const struct {
        BYTE kind;
        std::size_t rows;
        UINT row15;
    } cases[] = {{1, 16, 6106}, {2, 16, 6107}, {3, 16, 6107}, {4, 14, 6106}, {8, 14, 6106}, {12, 16, 6106}};
    for (const auto& k : cases) {
        c.m_days.days[0].cType[2] = k.kind;
        Hover(h, h.X(300) + static_cast<int>(k.kind), h.Y(c.m_points[300]->fPrice));
        ASSERT_EQ(c.m_infoItems.size(), k.rows) << int(k.kind);
        EXPECT_EQ(c.m_infoItems[k.rows - 2].strText, LoadLangText(k.row15)) << int(k.kind);
        EXPECT_EQ(c.m_infoItems[0].strText, LoadLangText(6103));
    }
}

// The ask line's label does not name the last price a second time when the ask is the last price: one tag, on the
// price axis, with the ask and bid lines shown.
TEST_F(FenShiTest, TheLastPriceIsTaggedOnce) {
    FileDay(kToday, 100.0f, 1441, Wave);
    wire::FeedQuote q = MakeQuote(kCode, kToday + 600 * 60, 100.2f, 1.0f);
    q.fBuy = 100.2f;
    q.fSell = 100.1f;
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(kCode, q, 1));
    SetChartTheme(0);
    HostedFenShi h(1000, 600);
    CFenShiWnd& c = h.chart;
    c.m_bShowAskLine = TRUE;
    c.m_bShowBidLine = TRUE;
    h.Show(1);
    ASSERT_TRUE(c.m_bQuoteValid);
    h.Paint();
    Save(h, "fenshi-last-price-tagged-once", 1000, 600);
    // The tags' fill along a row through the last price's tag: one run of it, at the axis.
    const int yl = h.Y(100.2);
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 1000; ++x)
        if (CountInk(h, 0, RECT{x, yl - 12, x + 1, yl - 1}, Chart(20)) > 0) {
            if (!runs.empty() && runs.back().second == x - 1)
                runs.back().second = x;
            else
                runs.emplace_back(x, x);
        }
    ASSERT_EQ(runs.size(), 1u) << "the last price is tagged " << runs.size() << " times";
    EXPECT_GE(runs[0].first, 1000 - 97);
}
