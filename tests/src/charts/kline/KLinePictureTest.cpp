// What the chart paints: bodies, wicks and the bar styles at known pixels, the tower sequence, grids, the
// dashed price line behind the bars, the cross-hair with its labels and the hover box, in both themes, and the
// times on the date axis of intraday charts.

#include <cmath>
#include <filesystem>

#include "KLineTestSupport.h"
#include "charts/kline/ChartPaint.h"
#include "core/AppDir.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "support/Contrast.h"
#include "support/DrawnWord.h"
#include "support/Picture.h"
#include "support/Snapshot.h"
#include "ui/skin/HoverLabelColour.h"

using namespace klinetest;

namespace {

COLORREF Theme(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

// Daily bars with known prices: rising, falling, flat, a rising bar whose high is below its close, then a wave.
std::vector<wire::BarPageRow> KnownRows() {
    std::vector<wire::BarPageRow> rows;
    const DWORD day = 86400;
    const DWORD t0 = kStart - 40 * day;
    rows.push_back(FeedRow(t0, 100, 115, 95, 110));            // 0 rising
    rows.push_back(FeedRow(t0 + day, 110, 112, 98, 100));      // 1 falling
    rows.push_back(FeedRow(t0 + 2 * day, 105, 108, 102, 105)); // 2 flat
    rows.push_back(FeedRow(t0 + 3 * day, 101, 104, 99, 106));  // 3 rising, high below close
    for (int i = 4; i < 20; ++i) {
        const float c = 100.0f + 6.0f * static_cast<float>(std::sin(i / 2.0));
        rows.push_back(FeedRow(t0 + static_cast<DWORD>(i) * day, c - 1.5f, c + 3.0f, c - 3.0f, c));
    }
    return rows;
}

int Y(const CKLineWnd& c, double price) {
    return CKLineWnd::SnapToInteger(c.ValueToY(c.ToAxisValue(price, 0, -1), 0));
}

void Save(HostedChart& h, const std::string& name, int width, int height) {
    LayerBits bits;
    h.host.screen.GetLayerBits(2, &bits);
    ASSERT_NE(bits.pBits, nullptr);
    EXPECT_FALSE(SaveSnapshot(name, width, height, bits.pBits, bits.nWidth * 4).empty());
}

} // namespace

TEST_F(ChartTest, CandlesWicksAndBarsAtKnownPixels) {
    FileBars(kCode, PERIOD_DAY, KnownRows());
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        HostedChart h(600, 400);
        h.chart.m_nRightBlank = 0;
        h.Show();
        ASSERT_EQ(h.chart.m_bars.nVisible, 20);
        h.Paint();
        CKLineWnd& c = h.chart;
        const int first = c.m_bars.nFirstVisible;
        const COLORREF up = Theme(172);
        const COLORREF down = Theme(173);
        const COLORREF background = Theme(48);
        // Rising bar 0: outlined body from Y(110) to Y(100), hollow inside; wicks at the centre column.
        const int x0 = c.IndexToX(first);
        EXPECT_EQ(h.Pixel(0, x0, Y(c, 105)), up);
        EXPECT_EQ(h.Pixel(0, x0 + 2, Y(c, 105)), background);
        EXPECT_EQ(h.Pixel(0, x0 + 2, Y(c, 113)), up); // upper wick
        EXPECT_EQ(h.Pixel(0, x0 + 2, Y(c, 97)), up);  // lower wick
        EXPECT_EQ(h.Pixel(0, x0 + 1, Y(c, 113)), background);
        // Falling bar 1: filled body.
        const int x1 = c.IndexToX(first + 1);
        EXPECT_EQ(h.Pixel(0, x1 + 1, Y(c, 105)), down);
        // Flat bar 2: a W-pixel line at the close in the flat colour.
        const int x2 = c.IndexToX(first + 2);
        EXPECT_EQ(h.Pixel(0, x2, Y(c, 105)), CConfig::GetInstance()->m_clrScheme[36]);
        EXPECT_EQ(h.Pixel(0, x2 + 4, Y(c, 105)), CConfig::GetInstance()->m_clrScheme[36]);
        // Bar 3: its high is below its close, so the upper wick has no length above the body.
        const int x3 = c.IndexToX(first + 3);
        EXPECT_EQ(h.Pixel(0, x3 + 2, Y(c, 106) - 1), background);
        // Ink only inside the plot: the axis column right of it holds no bar colour at a bar's row.
        for (int x = c.GetPlotRight(); x < 600; ++x)
            EXPECT_NE(h.Pixel(0, x, Y(c, 105)), down) << x;

        // Settings 17 and 18: rising bodies filled, falling bodies outlined.
        CConfig::GetInstance()->m_nIntSettings[17] = 1;
        CConfig::GetInstance()->m_nIntSettings[18] = 1;
        h.Paint();
        EXPECT_EQ(h.Pixel(0, x0 + 2, Y(c, 105)), up);
        EXPECT_EQ(h.Pixel(0, x1 + 2, Y(c, 105)), background);
        EXPECT_EQ(h.Pixel(0, x1, Y(c, 105)), down);
        CConfig::GetInstance()->m_nIntSettings[17] = 0;
        CConfig::GetInstance()->m_nIntSettings[18] = 0;

        // BAR style at W 5: open tick x..x+1, stem x+2, close tick x+2..x+3, x+4 empty.
        c.SetKlineType(KLINE_STYLE_BAR);
        h.Paint();
        EXPECT_EQ(h.Pixel(0, x1, Y(c, 110)), down);
        EXPECT_EQ(h.Pixel(0, x1 + 1, Y(c, 110)), down);
        EXPECT_EQ(h.Pixel(0, x1 + 2, Y(c, 105)), down);
        EXPECT_EQ(h.Pixel(0, x1 + 3, Y(c, 100)), down);
        EXPECT_EQ(h.Pixel(0, x1 + 4, Y(c, 100)), background);
        Save(h, theme ? "kline-bar-style-light" : "kline-bar-style-dark", 600, 400);
        c.SetKlineType(KLINE_STYLE_CANDLE);
    }
}

TEST_F(ChartTest, TowerBlocksTurnAtTheirSplit) {
    // Opens 9, 10, 12, 11 with closes 10, 12, 11, 9.
    const DWORD day = 86400;
    FileBars(kCode, PERIOD_DAY,
             {FeedRow(kStart, 9, 10, 9, 10), FeedRow(kStart + day, 10, 12, 10, 12),
              FeedRow(kStart + 2 * day, 12, 12, 11, 11), FeedRow(kStart + 3 * day, 11, 11, 9, 9)});
    HostedChart h(400, 400);
    h.chart.m_nRightBlank = 0;
    h.chart.m_nDigits = 2;
    h.Show();
    h.chart.SetKlineType(KLINE_STYLE_TOWER);
    h.Paint();
    CKLineWnd& c = h.chart;
    const int first = c.m_bars.nFirstVisible;
    const COLORREF up = Theme(172);
    const COLORREF down = Theme(173);
    auto mid = [&](double a, double b) { return (Y(c, a) + Y(c, b)) / 2; };
    EXPECT_EQ(h.Pixel(0, c.IndexToX(first) + 2, mid(9, 10)), up);
    EXPECT_EQ(h.Pixel(0, c.IndexToX(first + 1) + 2, mid(10, 12)), up);
    EXPECT_EQ(h.Pixel(0, c.IndexToX(first + 2) + 2, mid(12, 11)), up);
    // The two-part block: 12..11 rising, 11..9 falling.
    EXPECT_EQ(h.Pixel(0, c.IndexToX(first + 3) + 2, mid(12, 11)), up);
    EXPECT_EQ(h.Pixel(0, c.IndexToX(first + 3) + 2, mid(11, 9)), down);
}

TEST_F(ChartTest, GridsLevelsAndTheDashedPriceLineBehindTheBars) {
    FileBars(kCode, PERIOD_DAY, KnownRows());
    HostedChart h(600, 500);
    h.chart.m_nRightBlank = 0;
    h.chart.SetSubPaneCount(2);
    h.chart.SelectIndicator(u"KDJ");
    h.Show();
    // A quote with a last price inside the bars' range.
    h.chart.m_quote.m_bValid = 1;
    h.chart.m_quote.SetFloat(16, 105.0f);
    h.chart.m_quote.SetFloat(36, 105.5f);
    h.chart.m_quote.SetFloat(40, 104.5f);
    h.Paint();
    CKLineWnd& c = h.chart;
    const COLORREF grid = CConfig::GetInstance()->m_clrScheme[2];
    // KDJ's fixed levels: grid rows at 20, 50 and 80 of its pane, whatever its range.
    int found = 0;
    for (double level : {20.0, 50.0, 80.0}) {
        const int y = CKLineWnd::SnapToInteger(c.ValueToY(level, 1));
        for (int x = 0; x < c.GetPlotRight(); ++x)
            if (h.Pixel(0, x, y) == grid) {
                ++found;
                break;
            }
    }
    EXPECT_EQ(found, 3);
    // The dashed last-price line: its colour only over background, three on and three off, never over a body.
    const int y = Y(c, 105.0);
    const COLORREF line = Theme(67);
    int onBackground = 0;
    for (int x = 0; x < c.GetPlotRight(); ++x) {
        const COLORREF below = h.Pixel(0, x, y);
        const COLORREF top = h.Pixel(2, x, y);
        if (below != Theme(48))
            EXPECT_NE(top, line) << x; // a bar or curve stays on top
        else if (x % 6 < 3)
            onBackground += top == line ? 1 : 0;
        else
            EXPECT_NE(top, line) << x;
    }
    EXPECT_GT(onBackground, 10);
    Save(h, "kline-kdj-and-price-line", 600, 500);
}

TEST_F(ChartTest, FrameWithCrossHairAndHoverBoxInBothThemes) {
    FileBars(kCode, PERIOD_MIN5, WaveRows(kStart, 300, 400));
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        CConfig::GetInstance()->m_clrScheme[0] = Theme(48);
        HostedChart h(900, 600);
        h.chart.SetPeriod(PERIOD_MIN5, FALSE);
        h.chart.SelectIndicator(u"MA");
        h.chart.SetSubPaneCount(3);
        h.Show();
        CKLineWnd& c = h.chart;
        c.m_subSeries[0]->m_strName = u"VOL";
        c.m_subSeries[1]->m_strName = u"MACD";
        c.RecalcAllIndicators();
        for (int p = 0; p < 5; ++p)
            c.RecalcPaneRange(p);
        c.m_quote.m_bValid = 1;
        const BarRow& last = c.m_bars.rows[static_cast<std::size_t>(c.m_bars.nFirstVisible + c.m_bars.nVisible - 1)];
        c.m_quote.SetFloat(16, last.m_fClose);
        c.m_quote.SetFloat(36, last.m_fClose + 1.0f);
        c.m_quote.SetFloat(40, last.m_fClose - 1.0f);
        // The cross-hair over a bar in the middle of the main pane.
        c.m_bMouseInside = TRUE;
        c.m_bCrossHair = TRUE;
        const int bar = c.m_bars.nFirstVisible + 30;
        c.m_nMouseX = c.IndexToX(bar) + 2;
        c.m_nMouseY = c.GetPanePlotTop(0) + 60;
        c.UpdateBarInfo();
        ASSERT_EQ(c.m_hoverItems.size(), 15u); // a product of kind 4 shows no volume items
        c.LayoutMainTitles(TRUE);
        h.Paint();
        const std::string suffix = theme ? "light" : "dark";
        Save(h, "kline-frame-crosshair-" + suffix, 900, 600);
        // The cross-hair's vertical line in entry 58 away from the labels.
        EXPECT_EQ(h.Pixel(2, c.m_nMouseX, c.GetPaneTop(1) + 30), Theme(58));
        // The hover box: fill 55 on the left side of the plot (the cursor is far from it).
        EXPECT_EQ(h.Pixel(2, c.GetPlotLeft() + 2, c.GetPaneTop(0) + 3), Theme(55));
        // The value label box on the axis: filled with chart colour 20.
        EXPECT_EQ(h.Pixel(2, c.GetAxisLeft() + 9, c.m_nMouseY - 3), CConfig::GetInstance()->m_clrScheme[20]);
        // Nothing drawn right of the axis column's labels by the bars: the axis band keeps the background at
        // the bottom of the main pane.
        EXPECT_EQ(h.Pixel(0, 899, c.GetPanePlotBottom(0) - 2), Theme(48));
        // Every hover text reads on the box's fill as a figure must (4.5:1), the rise and fall colours too (the
        // high lies above the previous close and the low below it); the amber amplitude label is drawn.
        ASSERT_GT(c.m_hoverItems[4].clr, 0u);
        EXPECT_NE(c.m_hoverItems[4].clr, c.m_hoverItems[6].clr);
        const std::vector<double> contrasts =
            HoverRowContrasts(h.host, c.GetHoverBoxOrigin(), 80, c.m_font, c.m_hoverItems.size());
        ASSERT_EQ(contrasts.size(), c.m_hoverItems.size());
        for (std::size_t i = 0; i < contrasts.size(); ++i)
            EXPECT_GE(contrasts[i], Contrast::kFigure) << CStringToUtf8(c.m_hoverItems[i].strText);
        int amber = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 900; ++x)
                amber += h.Pixel(2, x, y) == HoverAmberLabel() ? 1 : 0;
        EXPECT_GT(amber, 0);

        // The hover box jumps to the right side when the cursor comes near the left edge.
        c.m_nMouseX = c.GetPlotLeft() + 10;
        c.UpdateBarInfo();
        h.Paint();
        EXPECT_EQ(h.Pixel(2, c.GetPlotRight() - 78, c.GetPaneTop(0) + 3), Theme(55));
        EXPECT_EQ(c.m_bHoverBoxLeft, 0);
        Save(h, "kline-frame-hover-right-" + suffix, 900, 600);
    }
    SetTheme(0);
}

// The hover boxes write prices in the rise and fall colours, which read 3.85:1 (the red on the dark box) and 2.6:1
// (the green on the light one): the box lifts an ink to the 4.5:1 of a figure toward white or black, keeping its
// hue, and keeps an ink that already reads.
TEST(HoverBoxInk, EveryPriceColourReadsOnBothFills) {
    const COLORREF inks[] = {RGB(215, 50, 50),  RGB(204, 49, 49), RGB(67, 180, 49),  RGB(32, 153, 58),
                             RGB(20, 130, 40),  RGB(30, 120, 30), RGB(0, 0, 0),      RGB(255, 255, 255),
                             RGB(199, 142, 31), RGB(160, 105, 0), RGB(128, 128, 128)};
    for (const int theme : {0, 1}) {
        SetTheme(theme);
        const COLORREF fill = CColorManager::GetInstance()->GetColor(55);
        for (const COLORREF ink : inks) {
            const COLORREF shown = LegibleOnFill(ink, fill);
            SCOPED_TRACE(testing::Message() << "theme " << theme << " ink " << std::hex << ink << " shown " << shown);
            EXPECT_GE(Contrast::Ratio(shown, fill), Contrast::kFigure);
            if (Contrast::Ratio(ink, fill) >= Contrast::kFigure) {
                EXPECT_EQ(shown, ink);
            }
            if (GetRValue(ink) > GetGValue(ink) + 100) { // a red stays a red
                EXPECT_GT(GetRValue(shown), GetGValue(shown) + 30);
            }
            if (GetGValue(ink) > GetRValue(ink) + 80) { // a green stays a green
                EXPECT_GT(GetGValue(shown), GetRValue(shown) + 30);
            }
        }
    }
    SetTheme(0);
}

// The quote's buy field (offset 36) carries the ask and its sell field (offset 40) the bid: each line follows its
// own switch, and each tag sits outside the spread, the ask's ending at its line and the bid's starting 2 pixels
// below it (mirrored on a reversed axis).
TEST_F(ChartTest, BidAndAskLinesAndTagsCarryTheirOwnPrices) {
    FileBars(kCode, PERIOD_DAY, KnownRows());
    const float ask = 111.0f;
    const float bid = 99.0f;
    for (const int reversed : {0, 1}) {
        SCOPED_TRACE(reversed);
        HostedChart h(600, 500);
        h.chart.m_nRightBlank = 0;
        h.chart.m_bCoordinateReverse = reversed;
        h.Show();
        CKLineWnd& c = h.chart;
        c.m_quote.m_bValid = 1;
        c.m_quote.SetFloat(16, 105.0f);
        c.m_quote.SetFloat(36, ask);
        c.m_quote.SetFloat(40, bid);
        const COLORREF line = Theme(67);
        const COLORREF fill = CConfig::GetInstance()->m_clrScheme[20];
        // Dashed-line pixels on the row, over the background left of the tags.
        const auto lineInk = [&](int y) {
            int n = 0;
            for (int x = c.GetPlotLeft(); x < c.GetPlotRight() - 80; ++x)
                n += h.Pixel(2, x, y) == line ? 1 : 0;
            return n;
        };
        // Tag fill pixels in the rows [top, bottom) of the column band the tags use (price axis and tags on the
        // right: the tag ends 3 pixels left of the plot's right edge).
        const auto tagInk = [&](int top, int bottom) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = c.GetPlotRight() - 30; x < c.GetPlotRight(); ++x)
                    n += h.Pixel(2, x, y) == fill ? 1 : 0;
            return n;
        };
        const int yAsk = Y(c, ask);
        const int yBid = Y(c, bid);
        ASSERT_GT(std::abs(yAsk - yBid), 60);
        const int askOutside = reversed ? 1 : -1; // the side of the ask line away from the bid
        struct Switches {
            BOOL ask;
            BOOL bid;
        };
        for (const Switches s : {Switches{TRUE, FALSE}, Switches{FALSE, TRUE}, Switches{TRUE, TRUE}}) {
            SCOPED_TRACE(testing::Message() << "ask " << s.ask << " bid " << s.bid);
            c.m_bShowAskLine = s.ask;
            c.m_bShowBidLine = s.bid;
            h.Paint();
            EXPECT_EQ(lineInk(yAsk) > 10, s.ask != FALSE);
            EXPECT_EQ(lineInk(yBid) > 10, s.bid != FALSE);
            // Outside the spread: the ask tag beyond the ask line, the bid tag beyond the bid line.
            const int askBeyond = askOutside < 0 ? tagInk(yAsk - 10, yAsk) : tagInk(yAsk + 3, yAsk + 13);
            const int askInside = askOutside < 0 ? tagInk(yAsk + 3, yAsk + 13) : tagInk(yAsk - 10, yAsk);
            const int bidBeyond = askOutside < 0 ? tagInk(yBid + 3, yBid + 13) : tagInk(yBid - 10, yBid);
            const int bidInside = askOutside < 0 ? tagInk(yBid - 10, yBid) : tagInk(yBid + 3, yBid + 13);
            EXPECT_EQ(askBeyond > 20, s.ask != FALSE);
            EXPECT_EQ(bidBeyond > 20, s.bid != FALSE);
            EXPECT_EQ(askInside, 0);
            EXPECT_EQ(bidInside, 0);
        }
        Save(h, reversed ? "kline-bid-ask-tags-reversed" : "kline-bid-ask-tags", 600, 500);
    }
}

// On a reversed axis a candle body still covers every row from its open to its close.
TEST_F(ChartTest, CandleBodiesKeepTheirEndRowsOnAReversedAxis) {
    FileBars(kCode, PERIOD_DAY, KnownRows());
    for (const int reversed : {0, 1}) {
        SCOPED_TRACE(reversed);
        HostedChart h(600, 400);
        h.chart.m_nRightBlank = 0;
        h.chart.m_bCoordinateReverse = reversed;
        h.Show();
        h.Paint();
        CKLineWnd& c = h.chart;
        const int first = c.m_bars.nFirstVisible;
        const COLORREF up = Theme(172);
        const COLORREF down = Theme(173);
        // Rising bar 0 (100 to 110, outlined) and falling bar 1 (110 to 100, filled): both end rows inked.
        const int x0 = c.IndexToX(first);
        const int x1 = c.IndexToX(first + 1);
        for (const double price : {100.0, 110.0}) {
            SCOPED_TRACE(price);
            EXPECT_EQ(h.Pixel(0, x0 + 1, Y(c, price)), up);
            EXPECT_EQ(h.Pixel(0, x1 + 1, Y(c, price)), down);
        }
    }
}

// A low RSI pane (a chart of the four-chart view) has room for fewer level labels than its 100, 80, 50, 20 and 0:
// labels that would run into one already written are left out, the rest stand apart, each one line high.
TEST_F(ChartTest, LevelLabelsOfALowPaneDoNotPileUp) {
    FileBars(kCode, PERIOD_DAY, KnownRows());
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        HostedChart h(460, 400);
        h.chart.SetSubPaneCount(2); // the main pane and one below it
        h.Show();
        CKLineWnd& c = h.chart;
        c.m_subSeries[0]->m_strName = u"RSI";
        c.RecalcAllIndicators();
        for (int p = 0; p < 2; ++p)
            c.RecalcPaneRange(p);
        h.Paint();
        Save(h, theme ? "kline-low-rsi-pane-labels-light" : "kline-low-rsi-pane-labels-dark", 460, 400);
        ASSERT_TRUE(c.m_panes[1]->bVisible);
        CDC measure;
        measure.CreateCompatibleDC(nullptr);
        CFont* old = measure.SelectObject(&c.m_font);
        const int line = measure.GetTextExtent(CString(u"80")).cy;
        measure.SelectObject(old);
        const int top = c.GetPanePlotTop(1), bottom = c.GetPanePlotTop(1) + c.GetPanePlotHeight(1);
        ASSERT_LT(bottom - top, 5 * line) << "the pane has room for all five labels: nothing to leave out";
        // The rows of the axis column that carry label ink, gathered into runs.
        const COLORREF ink = Theme(51);
        std::vector<std::pair<int, int>> runs;
        for (int y = top - line; y < bottom + line; ++y) {
            bool inked = false;
            for (int x = c.GetAxisLeft() + 7; x < c.GetAxisLeft() + 60 && !inked; ++x)
                inked = h.Pixel(2, x, y) == ink || h.Pixel(0, x, y) == ink;
            if (!inked)
                continue;
            if (!runs.empty() && runs.back().second == y - 1)
                runs.back().second = y;
            else
                runs.push_back({y, y});
        }
        ASSERT_GE(runs.size(), 2u) << "the labels that fit are gone too";
        for (const auto& [from, to] : runs)
            EXPECT_LE(to - from + 1, line) << "labels piled up at y " << from;
        EXPECT_GE(Contrast::Ratio(ink, h.Pixel(0, c.GetAxisLeft() + 70, top + 2)), Contrast::kFigure);
    }
    SetTheme(0);
}

// A "drawline" segment with an extending option is hit where it is drawn: along its extension to the last bar
// (option "1"), and only between its points without an option.
TEST_F(ChartTest, DrawLineSegmentsAreHitWhereTheyAreDrawn) {
    FileBars(kCode, PERIOD_DAY, KnownRows());
    HostedChart h(600, 500);
    h.chart.m_nRightBlank = 0;
    h.chart.SetSubPaneCount(1);
    h.Show();
    CKLineWnd& c = h.chart;
    CIndicatorSeries* series = c.m_subSeries[0].get();
    ASSERT_NE(series, nullptr);
    const int f = c.m_bars.nFirstVisible;
    const int top = c.GetPanePlotTop(1);
    const int height = c.GetPanePlotHeight(1);
    ASSERT_GT(height, 40);
    series->m_result.nLineCount = 1;
    CIndicatorLine& line = series->m_result.lines[0];
    line.m_nDrawStyle = 0;
    line.m_series.m_nKind = SERIES_KIND_SEGMENTS;
    ASSERT_TRUE(line.m_series.AllocValues(static_cast<int>(c.m_bars.rows.size())));
    line.m_series.m_nBegin = 0;
    line.m_series.m_nEnd = static_cast<int>(c.m_bars.rows.size()) - 1;
    const double v1 = c.YToValue(top + height / 4, 1);
    const double v2 = c.YToValue(top + height / 2, 1);
    line.m_series.m_arrLoose = {LooseValue{f + 2, v1}, LooseValue{f + 6, v2}};
    const auto Yv = [&](double v) { return CKLineWnd::SnapToInteger(c.ValueToY(c.ToAxisValue(v, 1, -1), 1)); };
    const auto xc = [&](int i) { return c.IndexToX(i) + c.m_nBarWidth / 2; };
    const int x1 = xc(f + 2), y1 = Yv(v1), x2 = xc(f + 6), y2 = Yv(v2);
    // A point on the line's extension near the last visible bar, still inside the pane.
    const int xe = xc(f + 10);
    const int ye = static_cast<int>(y1 + static_cast<long long>(y1 - y2) * (xe - x1) / (x1 - x2));
    ASSERT_LT(ye, top + height);
    struct Case {
        const char16_t* option;
        bool between;  // the middle of the segment
        bool extended; // the point on the extension
    };
    const Case cases[] = {{u"", true, false}, {u"1", true, true}, {u"11", true, true}, {u"10", true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(k.option)));
        line.m_series.m_strName = k.option;
        EXPECT_EQ(c.HitTestSeriesCurves(series, 1, (x1 + x2) / 2, (y1 + y2) / 2) != FALSE, k.between);
        EXPECT_EQ(c.HitTestSeriesCurves(series, 1, xe, ye) != FALSE, k.extended);
    }
}

namespace {

// Exact pixels of the colour in a rectangle of a layer.
int CountColour(HostedChart& h, int layer, const CRect& rc, COLORREF colour) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += h.Pixel(layer, x, y) == colour ? 1 : 0;
    return n;
}

constexpr COLORREF kIconGold = RGB(0xC8, 0xA0, 0x40);
constexpr COLORREF kIconRed = RGB(0xE0, 0x48, 0x48);
constexpr COLORREF kIconGreen = RGB(0x3B, 0xA5, 0x5C);

} // namespace

// Marked bars get the icon of the mark mode under the main pane's plot, at the bar's left edge; unmarked bars and
// mode 0 get none.
TEST_F(ChartTest, MarkedBarsShowTheIconOfTheMarkMode) {
    RegisterResourceImages();
    FileBars(kCode, PERIOD_DAY, KnownRows());
    HostedChart h(600, 400);
    h.chart.m_nRightBlank = 0;
    h.Show();
    CKLineWnd& c = h.chart;
    const int f = c.m_bars.nFirstVisible;
    CData::GetInstance()->m_kline.MarkBarTimes(kCode, {c.m_bars.rows[static_cast<std::size_t>(f + 3)].m_dwTime,
                                                       c.m_bars.rows[static_cast<std::size_t>(f + 9)].m_dwTime});
    const auto box = [&](int i) {
        const int x = c.IndexToX(i);
        const int y = c.GetPanePlotBottom(0);
        return CRect(x, y, x + 16, y + 13);
    };
    for (const int mode : {1, 2, 0}) {
        SCOPED_TRACE(mode);
        CConfig::GetInstance()->m_nMarkIconMode = mode;
        h.Paint();
        EXPECT_EQ(CountColour(h, 0, box(f + 3), kIconGold) > 5, mode != 0);
        EXPECT_EQ(CountColour(h, 0, box(f + 9), kIconGold) > 5, mode != 0);
        EXPECT_EQ(CountColour(h, 0, box(f + 6), kIconGold), 0);
        if (mode == 1)
            Save(h, "kline-marked-bars", 600, 400);
    }
    CConfig::GetInstance()->m_nMarkIconMode = 0;
}

// A formula's "drawicon" puts its icon (1 a red up arrow, 2 a green down arrow) with its top-left corner at the
// bar's centre column and the value's row, on every bar whose condition holds.
TEST_F(ChartTest, DrawIconOutputsShowTheirIcons) {
    RegisterResourceImages();
    std::vector<std::unique_ptr<CFormularContent>> defs;
    CString error;
    ASSERT_TRUE(ParseFormulaSource("[ICONS]\nmain=1\nformula=DRAWICON(CLOSE>OPEN,LOW,1);\n"
                                   "formula=DRAWICON(CLOSE<OPEN,HIGH,2);\n",
                                   defs, error))
        << CStringToUtf8(error);
    for (auto& d : defs)
        CData::GetInstance()->m_kline.AddFormula(d.release());
    FileBars(kCode, PERIOD_DAY, KnownRows());
    HostedChart h(600, 400);
    h.chart.m_nRightBlank = 0;
    h.chart.SelectIndicator(u"ICONS");
    h.Show();
    CKLineWnd& c = h.chart;
    c.RecalcAllIndicators();
    c.RecalcPaneRange(0);
    h.Paint();
    Save(h, "kline-drawicon", 600, 400);
    const int f = c.m_bars.nFirstVisible;
    const auto box = [&](int i, double v) {
        const int x = c.IndexToX(i) + c.m_nBarWidth / 2;
        const int y = Y(c, v);
        return CRect(x, y, x + 15, y + 15);
    };
    // Bar 0 rises (low 95): the up arrow; bar 1 falls (high 112): the down arrow; bar 2 is flat: neither.
    EXPECT_GT(CountColour(h, 0, box(f, 95), kIconRed), 5);
    EXPECT_EQ(CountColour(h, 0, box(f, 95), kIconGreen), 0);
    EXPECT_GT(CountColour(h, 0, box(f + 1, 112), kIconGreen), 5);
    EXPECT_EQ(CountColour(h, 0, box(f + 2, 108), kIconGreen) + CountColour(h, 0, box(f + 2, 102), kIconRed), 0);
}

// While its bars are on their way the chart shows the busy animation (load.gif of the program folder) centred in
// it: a gold arc on a ring.
TEST_F(ChartTest, BusyAnimationShowsWhileTheBarsAreOnTheirWay) {
    const std::filesystem::path here = std::filesystem::path(CStringToUtf8(GetAppDir())) / "load.gif";
    std::error_code ec;
    // The animation is linked in for this test only: charts of later tests in the folder show no busy picture.
    struct LinkedForThisTest {
        std::filesystem::path path;
        ~LinkedForThisTest() {
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove(path, ignored);
        }
    } linked;
    if (!std::filesystem::exists(here, ec)) {
        std::filesystem::create_symlink(std::filesystem::path(TESSERA_APP_DIR) / "load.gif", here, ec);
        if (!ec)
            linked.path = here;
    }
    ASSERT_TRUE(std::filesystem::exists(here, ec));
    HostedChart h(600, 400);
    h.Show(kOther); // no bars filed: asked for, not there yet
    CKLineWnd& c = h.chart;
    ASSERT_TRUE(c.m_bData);
    ASSERT_EQ(c.m_bars.nVisible, -1);
    h.Paint();
    Save(h, "kline-busy-animation", 600, 400);
    int gold = 0;
    int outside = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) {
            const COLORREF p = h.Pixel(2, x, y);
            if (GetRValue(p) > 170 && GetGValue(p) > 130 && GetGValue(p) < 190 && GetBValue(p) < 110)
                (std::abs(x - 300) <= 16 && std::abs(y - 200) <= 16 ? gold : outside) += 1;
        }
    EXPECT_GT(gold, 10);
    EXPECT_EQ(outside, 0);
}

// Minute charts label the date axis with times as the daily chart labels its dates: where the bars cross a round
// time (every hour, or every second hour when the bars are dense) the crossing bar carries its own time, also for a
// custom period that does not divide the hour (7 and 13 minutes); no two labels touch, the first day's name
// included; the hover box names the bar's day and time.
TEST_F(ChartTest, IntradayDateAxisNamesTimesThatFit) {
    struct Case {
        int period;
        int customMinutes;
        const char* picture;
    };
    const Case cases[] = {{PERIOD_MIN1, 0, "kline-axis-1min"},
                          {PERIOD_MIN5, 0, "kline-axis-5min"},
                          {PERIOD_NMINUTES, 7, "kline-axis-7min"},
                          {PERIOD_NMINUTES, 13, "kline-axis-13min"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.picture);
        // A custom period is built from the minute bars.
        const int filed = k.period == PERIOD_NMINUTES ? PERIOD_MIN1 : k.period;
        const DWORD step = k.period == PERIOD_MIN5 ? 300 : 60;
        // The 13-minute bars run 8 hours longer, across midnight, where the new day's first bar starts at 00:05.
        const int rows = k.customMinutes == 13 ? 2880 : k.customMinutes ? 2400 : 400;
        FileBars(kCode, filed, WaveRows(kStart + 6 * 3600 + 17 * 60, step, rows));
        HostedChart h(900, 500);
        h.chart.m_nCustomMinutes = k.customMinutes;
        h.chart.SetPeriod(k.period, FALSE);
        h.Show();
        CKLineWnd& c = h.chart;
        if (k.customMinutes) {
            ASSERT_EQ(c.m_nCustomMinutes, k.customMinutes);
            ASSERT_GT(c.m_bars.nVisible, 2);
            EXPECT_EQ(c.m_bars.rows[static_cast<std::size_t>(c.m_bars.nFirstVisible + 1)].m_dwTime -
                          c.m_bars.rows[static_cast<std::size_t>(c.m_bars.nFirstVisible)].m_dwTime,
                      static_cast<DWORD>(60 * k.customMinutes));
        }
        ASSERT_GT(c.m_bars.nVisible, 60);
        h.Paint();
        LayerBits bits;
        h.host.screen.GetLayerBits(2, &bits);
        ASSERT_NE(bits.pBits, nullptr);
        Picture shown;
        shown.width = bits.nWidth;
        shown.height = bits.nHeight;
        shown.pixels.assign(bits.pBits, bits.pBits + static_cast<std::size_t>(bits.nWidth) * bits.nHeight);
        SaveSnapshot(k.picture, shown.width, shown.height, shown.pixels.data(), shown.width * 4);

        CDC measure;
        measure.CreateCompatibleDC(nullptr);
        CFont* old = measure.SelectObject(&c.m_font);
        const auto width = [&](const CString& text) { return measure.GetTextExtent(text).cx; };
        const std::vector<std::pair<int, int>> runs =
            TextInkRuns(shown, CRect(c.GetPlotLeft(), c.m_nDateAxisTop + 2, c.GetPlotRight(), c.m_nDateAxisTop + 14),
                        CConfig::GetInstance()->m_clrScheme[3], 4);
        EXPECT_GE(runs.size(), 6u) << "the axis names more than the first day";
        for (std::size_t r = 1; r < runs.size(); ++r)
            EXPECT_GE(runs[r].first - runs[r - 1].second, 7) << "labels run into each other at x " << runs[r].first;
        TimeParts first;
        ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(c.m_bars.nFirstVisible)].m_dwTime, &first);
        CString day;
        day.Format(u"%d/%d/%d", first.nYear, first.nMonth, first.nDay);
        ASSERT_FALSE(runs.empty());
        EXPECT_LE(runs[0].second, c.GetPlotLeft() + width(day) + 1) << "the first day's name runs into a time";

        const COLORREF ink = CConfig::GetInstance()->m_clrScheme[3];
        int hours = 0;
        for (int i = c.m_bars.nFirstVisible + 1; i < c.m_bars.nFirstVisible + c.m_bars.nVisible; ++i) {
            TimeParts t, before;
            ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(i)].m_dwTime, &t);
            ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(i - 1)].m_dwTime, &before);
            const int xc = c.IndexToX(i) + c.m_nBarWidth / 2;
            if (t.nHour == before.nHour || t.nHour == 0 || xc < c.GetPlotLeft() + 90 || xc + 40 > c.GetPlotRight())
                continue;
            CString word;
            word.Format(u"%02d:%02d", t.nHour, t.nMinute);
            const CRect box(xc, c.m_nDateAxisTop, xc + width(word), c.m_nDateAxisTop + 15);
            // A wide step (two hours for 13-minute bars here) leaves some hours unlabelled: a labelled bar has its
            // tick down the axis band.
            if (shown.At(xc, c.m_nDateAxisTop + 10) != CConfig::GetInstance()->m_clrScheme[2])
                continue;
            // The box reads as the bar's time better than as the times beside it (the tick line shares its first
            // column).
            const auto unlike = [&](const CString& text) {
                return PixelsUnlikeWord(shown, box, text, &c.m_font, ink, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            };
            CString other;
            for (const int minutes : {10, 30, 50}) {
                other.Format(u"%02d:%02d", t.nHour, (t.nMinute + minutes) % 60);
                EXPECT_LT(unlike(word), unlike(other)) << CStringToUtf8(word) << " reads as " << CStringToUtf8(other);
            }
            other.Format(u"%02d:%02d", (t.nHour + 1) % 24, t.nMinute);
            EXPECT_LT(unlike(word), unlike(other)) << CStringToUtf8(word) << " reads as " << CStringToUtf8(other);
            ++hours;
        }
        // Every new day is named at its first bar (13 minutes do not divide the day: it starts after 00:00), in
        // words that read as its date better than as the day before or after.
        int days = 0;
        for (int i = c.m_bars.nFirstVisible + 1; i < c.m_bars.nFirstVisible + c.m_bars.nVisible; ++i) {
            TimeParts t, before;
            ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(i)].m_dwTime, &t);
            ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(i - 1)].m_dwTime, &before);
            const int xc = c.IndexToX(i) + c.m_nBarWidth / 2;
            if (t.nDay == before.nDay || xc < c.GetPlotLeft() + 90 || xc + 40 > c.GetPlotRight())
                continue;
            CString word;
            word.Format(u"%d/%d", t.nMonth, t.nDay);
            const CRect box(xc, c.m_nDateAxisTop, xc + width(word), c.m_nDateAxisTop + 15);
            EXPECT_EQ(shown.At(xc, c.m_nDateAxisTop + 10), CConfig::GetInstance()->m_clrScheme[2])
                << "no section line at the new day " << CStringToUtf8(word) << " " << t.nHour << ":" << t.nMinute;
            const auto unlike = [&](const CString& text) {
                return PixelsUnlikeWord(shown, box, text, &c.m_font, ink, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            };
            CString other;
            other.Format(u"%d/%d", before.nMonth, before.nDay);
            EXPECT_LT(unlike(word), unlike(other)) << CStringToUtf8(word) << " is not written at the new day";
            other.Format(u"%02d:%02d", t.nHour, t.nMinute);
            EXPECT_LT(unlike(word), unlike(other)) << CStringToUtf8(word) << " is not written at the new day";
            ++days;
        }
        measure.SelectObject(old);
        EXPECT_GE(hours, 1);
        if (k.customMinutes == 13) {
            EXPECT_GE(days, 1) << "the bars do not cross midnight";
            // A view that begins with the last bar before midnight: the new day starts under the first day's name,
            // and the axis names the new day there.
            int dayStart = -1;
            for (int i = c.m_bars.nFirstVisible + 1; i < c.m_bars.nFirstVisible + c.m_bars.nVisible && dayStart < 0;
                 ++i) {
                TimeParts t, before;
                ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(i)].m_dwTime, &t);
                ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(i - 1)].m_dwTime, &before);
                if (t.nDay != before.nDay)
                    dayStart = i;
            }
            ASSERT_GT(dayStart, 0);
            c.m_bars.nFirstVisible = dayStart - 1;
            c.m_bars.nVisible = static_cast<int>(c.m_bars.rows.size()) - c.m_bars.nFirstVisible;
            h.Paint();
            h.host.screen.GetLayerBits(2, &bits);
            ASSERT_NE(bits.pBits, nullptr);
            Picture edge;
            edge.width = bits.nWidth;
            edge.height = bits.nHeight;
            edge.pixels.assign(bits.pBits, bits.pBits + static_cast<std::size_t>(bits.nWidth) * bits.nHeight);
            SaveSnapshot("kline-axis-13min-new-day-under-the-first-name", edge.width, edge.height, edge.pixels.data(),
                         edge.width * 4);
            ASSERT_EQ(c.m_bars.nFirstVisible + 1, dayStart) << "the view moved";
            TimeParts t, before;
            ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(dayStart)].m_dwTime, &t);
            ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(dayStart - 1)].m_dwTime, &before);
            CString word, other;
            word.Format(u"%d/%d", t.nMonth, t.nDay);
            const CString named = CString(u"2024/") + word;
            const CRect box(c.GetPlotLeft(), c.m_nDateAxisTop, c.GetPlotLeft() + width(named), c.m_nDateAxisTop + 15);
            const auto unlike = [&](const CString& text) {
                return PixelsUnlikeWord(edge, box, text, &c.m_font, ink, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            };
            other.Format(u"2024/%d/%d", before.nMonth, before.nDay);
            EXPECT_LT(unlike(named), unlike(other)) << CStringToUtf8(named) << " is not the first name";
        }

        // The hover box is headed by the bar's date and time as a reader writes them.
        const int bar = c.m_bars.nFirstVisible + 20;
        c.m_bMouseInside = TRUE;
        c.m_bCrossHair = TRUE;
        c.m_nMouseX = c.IndexToX(bar) + 2;
        c.m_nMouseY = c.GetPanePlotTop(0) + 60;
        c.UpdateBarInfo();
        ASSERT_FALSE(c.m_hoverItems.empty());
        TimeParts t;
        ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(bar)].m_dwTime, &t);
        CString heading;
        heading.Format(u"%d/%d %02d:%02d", t.nMonth, t.nDay, t.nHour, t.nMinute);
        EXPECT_EQ(c.m_hoverItems[0].strText, heading);
    }
}

// A formula's segment extended to the first or the last visible bar keeps its direction also between rows at the
// ends of the row range (clamped to +-2e9), and the extended row stays in that range.
TEST(ExtendDrawLineSegment, RowsAtTheEndsOfTheRange) {
    struct Case {
        const char16_t* option;
        POINT from, to;
        POINT wantFrom, wantTo;
    };
    const Case cases[] = {
        {u"1", {0, 0}, {10, 10}, {0, 0}, {20, 20}},
        {u"10", {10, 0}, {20, 10}, {0, -10}, {20, 10}},
        {u"11", {10, 1000000000}, {20, -1000000000}, {0, 2000000000}, {30, -2000000000}},
        {u"11", {10, 2000000000}, {20, -2000000000}, {0, 2000000000}, {30, -2000000000}},
        {u"1", {10, -2000000000}, {20, 2000000000}, {10, -2000000000}, {30, 2000000000}},
        {u"10", {10, -2000000000}, {20, 2000000000}, {15, 0}, {20, 2000000000}},
        {u"0", {10, 2000000000}, {20, -2000000000}, {10, 2000000000}, {20, -2000000000}},
    };
    for (const Case& c : cases) {
        POINT from = c.from, to = c.to;
        const int xFirst = c.wantFrom.x, xLast = c.wantTo.x;
        ExtendDrawLineSegment(CString(c.option), xFirst, xLast, from, to);
        SCOPED_TRACE(testing::Message() << CStringToUtf8(CString(c.option)) << " from " << c.from.y << " to "
                                        << c.to.y);
        EXPECT_EQ(from.x, c.wantFrom.x);
        EXPECT_EQ(from.y, c.wantFrom.y);
        EXPECT_EQ(to.x, c.wantTo.x);
        EXPECT_EQ(to.y, c.wantTo.y);
    }
}

// A chart as narrow as one of a four-chart page at 1100 x 700: MA's four lines or BOLL's three in the price pane and
// MACD's three in a sub-pane are each named whole, inside the plot and clear of each other, on as many rows as they
// need; a wide chart keeps them on one row.
TEST_F(ChartTest, LegendsStayWholeInANarrowChart) {
    FileBars(kCode, PERIOD_MIN5, WaveRows(kStart, 300, 400));
    struct Case {
        const char16_t* main;
        int lines;
    };
    for (const Case& k : {Case{u"MA", 4}, Case{u"BOLL", 3}})
        for (const int width : {420, 1200}) {
            SCOPED_TRACE(CStringToUtf8(k.main) + " " + std::to_string(width));
            HostedChart h(width, 500);
            h.chart.SetPeriod(PERIOD_MIN5, FALSE);
            h.chart.SelectIndicator(k.main);
            h.chart.SetSubPaneCount(1);
            h.Show();
            CKLineWnd& c = h.chart;
            c.SelectIndicator(u"MACD");
            ASSERT_EQ(c.m_subSeries[0]->m_strName, CString(u"MACD"));
            c.RecalcAllIndicators();
            h.Paint();
            Save(h, "kline-legends-" + CStringToUtf8(k.main) + "-" + std::to_string(width), width, 500);
            ASSERT_EQ(c.m_mainSeries.size(), 1u);
            std::vector<RECT> all;
            std::vector<int> paneTops;
            for (const TitleLabel& l : c.m_titleLabels[0]) {
                all.push_back(l.rect);
                paneTops.push_back(c.GetPaneTop(0));
            }
            EXPECT_EQ(all.size(), static_cast<std::size_t>(k.lines) + 1) << "the name and each line";
            for (const TitleLabel& l : c.m_panes[1]->titleButtons) {
                all.push_back(l.rect);
                paneTops.push_back(c.GetPaneTop(1));
            }
            EXPECT_EQ(all.size(), static_cast<std::size_t>(k.lines) + 5) << "MACD's name and three lines";
            int rows = 0;
            for (std::size_t a = 0; a < all.size(); ++a) {
                EXPECT_LE(all[a].right, c.GetPlotRight()) << "label " << a << " is cut at the plot's edge";
                rows = std::max(rows, static_cast<int>(all[a].top - paneTops[a]) / 16 + 1);
                for (std::size_t b = a + 1; b < all.size(); ++b)
                    EXPECT_FALSE(all[a].left < all[b].right && all[b].left < all[a].right &&
                                 all[a].top < all[b].bottom && all[b].top < all[a].bottom)
                        << "labels " << a << " and " << b << " overlap";
            }
            if (width > 1000)
                EXPECT_EQ(rows, 1);
            else
                EXPECT_GT(rows, 1);
        }
}

// A chart as small as one of a four-chart page at 1100 x 700 with BOLL on its price pane, whose legend takes more
// rows than the width has: the price pane keeps at least half its height as plot below the rows it shows, and no
// label it shows lies in the plot.
TEST_F(ChartTest, LegendRowsLeaveThePricePaneAPlotToRead) {
    FileBars(kCode, PERIOD_MIN5, WaveRows(kStart, 300, 400));
    for (const int height : {110, 150, 200, 300}) {
        SCOPED_TRACE(height);
        HostedChart h(200, height);
        h.chart.SetPeriod(PERIOD_MIN5, FALSE);
        h.chart.SelectIndicator(u"BOLL");
        h.chart.SetSubPaneCount(1);
        h.Show();
        CKLineWnd& c = h.chart;
        c.RecalcAllIndicators();
        c.LayoutPanes();
        h.Paint();
        Save(h, "kline-boll-legend-" + std::to_string(height), 200, height);
        const int paneHeight = c.GetPaneBottom(0) - c.GetPaneTop(0);
        EXPECT_GE(c.GetPanePlotHeight(0) * 2, paneHeight - 16) << "the legend rows took the plot";
        for (const auto& group : c.m_titleLabels)
            for (const TitleLabel& l : group)
                if (!CRect(l.rect).IsRectEmpty()) {
                    EXPECT_LE(l.rect.bottom, c.GetPanePlotTop(0) + 1) << "a legend label lies in the plot";
                }
    }
}

// Charts too low for a price pane and a MACD pane of least height each: MACD's pane shows its name and a plot with its
// lines inside the chart, or, where the chart has no room for that, is laid out below the chart and the price pane
// takes its rows; never a name row over nothing. A MACD pane made high by its splitter in a chart too low for its
// legend's two rows keeps the plot of a pane of least height and shows the rows it has room for above it.
TEST_F(ChartTest, ALowChartShowsMacdWithAPlotOrNotAtAll) {
    FileBars(kCode, PERIOD_MIN5, WaveRows(kStart, 300, 400));
    constexpr int kWidth = 420; // MACD's legend takes two rows
    constexpr int kLeastPlot = kMinPaneHeight - 26;
    struct Case {
        int height;
        double weight; // of MACD's pane (the price pane's is 3)
    };
    int shown = 0, below = 0;
    for (const Case& k : {Case{60, 0.8}, Case{75, 0.8}, Case{79, 0.8}, Case{80, 0.8}, Case{86, 0.8}, Case{100, 0.8},
                          Case{140, 0.8}, Case{121, 9.0}, Case{115, 9.0}}) {
        const int height = k.height;
        SCOPED_TRACE(testing::Message() << height << " rows, weight " << k.weight);
        HostedChart h(kWidth, height);
        h.chart.SetPeriod(PERIOD_MIN5, FALSE);
        h.chart.SetSubPaneCount(1);
        h.Show();
        CKLineWnd& c = h.chart;
        c.SelectIndicator(u"MACD");
        ASSERT_EQ(c.m_subSeries[0]->m_strName, CString(u"MACD"));
        c.m_panes[1]->dWeight = k.weight;
        c.RecalcAllIndicators();
        c.LayoutPanes();
        h.Paint();
        Save(h, "kline-low-macd-pane-" + std::to_string(height) + (k.weight > 1.0 ? "-high" : ""), kWidth, height);
        ASSERT_EQ(c.m_nHeight, height);
        const CChartPane& pane = *c.m_panes[1];
        ASSERT_TRUE(pane.bVisible);
        if (pane.Top() >= height) {
            ++below;
            EXPECT_GE(c.GetPaneBottom(0) + 15, height - 16) << "the price pane leaves MACD's rows empty";
            continue;
        }
        ++shown;
        EXPECT_GE(c.GetPanePlotHeight(1), kLeastPlot);
        EXPECT_LE(c.GetPanePlotTop(1) + kLeastPlot, height) << "MACD's plot lies off the chart";
        int legendBottom = pane.Top() + 16;
        for (const TitleLabel& l : pane.titleButtons)
            if (!CRect(l.rect).IsRectEmpty())
                legendBottom = std::max(legendBottom, static_cast<int>(l.rect.bottom));
        EXPECT_GE(c.GetPanePlotTop(1), legendBottom) << "the legend runs over the plot";
        // MACD's coloured lines and bars inside the plot (the grid and the axis are grey).
        const CRect plot(c.GetPlotLeft(), c.GetPanePlotTop(1), c.GetPlotRight(),
                         std::min(c.GetPanePlotBottom(1), height));
        int ink = 0;
        for (int y = plot.top; y < plot.bottom; ++y)
            for (int x = plot.left; x < plot.right; ++x) {
                const COLORREF px = h.Pixel(0, x, y);
                const int hi = std::max({GetRValue(px), GetGValue(px), GetBValue(px)});
                const int lo = std::min({GetRValue(px), GetGValue(px), GetBValue(px)});
                ink += hi - lo > 60 ? 1 : 0;
            }
        EXPECT_GT(ink, plot.Width()) << "MACD draws next to nothing in its plot";
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(below, 0);
}
