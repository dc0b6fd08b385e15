// What the trade lines paint over a K-line chart: solid position lines and dashed levels with their label boxes,
// the averages, the price tags on the axis, what stays out of the plot band, the tag placement by the two axis
// settings and the label anchors of each slot; pictures in both themes.

#include <algorithm>

#include "TradeLinesTestSupport.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "platform/wnd/Cursor.h"
#include "support/Snapshot.h"

using namespace tradelinetest;
using klinetest::kCode;

namespace {

constexpr COLORREF kOrange = RGB(236, 122, 0);
constexpr COLORREF kPink = RGB(255, 128, 192);
constexpr COLORREF kBuyFill = RGB(224, 77, 77);
constexpr COLORREF kSellFill = RGB(58, 113, 144);

void SaveLayer(LinesOnChart& r, int layer, const std::string& name) {
    LayerBits bits;
    r.h.host.screen.GetLayerBits(layer, &bits);
    ASSERT_NE(bits.pBits, nullptr);
    EXPECT_FALSE(SaveSnapshot(name, bits.nWidth, bits.nHeight, bits.pBits, bits.nWidth * 4).empty());
}

// How many pixels of the colour lie on row y between x0 and x1 (exclusive).
int CountOnRow(LinesOnChart& r, int layer, int y, int x0, int x1, COLORREF colour) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += r.h.Pixel(layer, x, y) == colour ? 1 : 0;
    return n;
}

// The first and last column within rows y0..y1 where layer 2 shows the colour and layer 1 does not (-1 when none).
std::pair<int, int> TagColumns(LinesOnChart& r, int y0, int y1, COLORREF colour) {
    int first = -1, last = -1;
    LayerBits bits;
    r.h.host.screen.GetLayerBits(2, &bits);
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < bits.nWidth; ++x)
            if (r.h.Pixel(2, x, y) == colour && r.h.Pixel(1, x, y) != colour) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace

class TradeLinesDrawTest : public TradeLinesChartTest {};

TEST_F(TradeLinesDrawTest, LinesBoxesAveragesAndTagsInBothThemes) {
    AddPosition(u"7", product, 100, 1250, 1236, 1268, 1, 2);
    AddOrder(9, u"XAUUSD", 200, 1243, 0, 0, 2, 0.5);
    Store().AddProductInfo(HoldingDelta{"XAUUSD", 1, 2.0, 2 * 1255.0, 0});
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        klinetest::SetTheme(theme);
        LinesOnChart r(900, 520, true, true, true);
        ASSERT_EQ(r.lines.m_lines.size(), 4u);
        const RECT plot = r.lines.m_rcPlot;
        const TradeLineItem* position = r.Find(TRADE_LINE_POSITION, 7);
        const TradeLineItem* stop = r.Find(TRADE_LINE_POSITION_SL, 7);
        const TradeLineItem* order = r.Find(TRADE_LINE_ORDER, 9);
        ASSERT_TRUE(position && stop && order);

        // The position line is solid from its label to the plot's right edge, and stops there.
        const int py = r.Y(1250);
        EXPECT_EQ(position->nLineY, py);
        EXPECT_EQ(CountOnRow(r, 1, py, position->nLabelX + 40, plot.right, kOrange),
                  plot.right - position->nLabelX - 40);
        EXPECT_EQ(CountOnRow(r, 1, py, plot.right, 900, kOrange), 0);
        // The stop-loss is dashed 7 on, 4 off: over a long stretch 7 of every 11 pixels are ink.
        const int sy = r.Y(1236);
        const int run = 11 * 30;
        const int ink = CountOnRow(r, 1, sy, stop->nLabelX + 40, stop->nLabelX + 40 + run, kOrange);
        EXPECT_NEAR(ink, 7 * 30, 7);
        // Label boxes end at the anchor; the side field is filled by direction.
        EXPECT_EQ(position->nBoxRight, position->nLabelX);
        EXPECT_EQ(position->nBoxRight - position->nBoxLeft, 123);
        EXPECT_EQ(r.h.Pixel(1, position->nBoxLeft + 20, position->nBoxTop), kBuyFill);
        EXPECT_EQ(r.h.Pixel(1, order->nBoxLeft + 20, order->nBoxTop), kSellFill);
        // The buy average at 1255: its box reaches 10 pixels past the anchor.
        const int ay = r.Y(1255);
        EXPECT_EQ(r.lines.m_buyAverage.nLineY, ay);
        EXPECT_EQ(r.lines.m_buyAverage.nBoxRight, r.lines.m_buyAverage.nLabelX + 10);
        EXPECT_EQ(CountOnRow(r, 1, ay, r.lines.m_buyAverage.nLabelX + 40, plot.right, kPink),
                  plot.right - r.lines.m_buyAverage.nLabelX - 40);
        // No sell lots: no sell average.
        EXPECT_EQ(r.lines.m_sellAverage.nBoxRight, 0);
        // A tag on the axis for each line, none on the plot.
        for (const double price : {1250.0, 1236.0, 1268.0, 1243.0}) {
            const int y = r.Y(price);
            EXPECT_EQ(r.h.Pixel(2, 900 - 73 + 1, y), kOrange) << price;
        }
        EXPECT_EQ(CountOnRow(r, 2, r.Y(1243) - 3, plot.right - 60, plot.right, kOrange), 0);
        SaveLayer(r, 2, std::string("trade-lines-") + (theme == 0 ? "dark" : "light"));
    }
}

TEST_F(TradeLinesDrawTest, BandEdgesGeometryAndLabelSlots) {
    AddPosition(u"7", product, 100, 1250, 1236);
    LinesOnChart r;
    CKLineWnd& c = r.Chart();
    const int T = c.GetPaneTop(0);
    const int bottom = c.GetPaneBottom(0) - 10;
    // A price whose line falls exactly on the band's lower edge: a tag, but no line and no geometry.
    double edge = c.YToValue(bottom, 0);
    for (int i = 0; i < 200 && r.Y(edge) != bottom; ++i)
        edge += r.Y(edge) < bottom ? -0.01 : 0.01;
    ASSERT_EQ(r.Y(edge), bottom);
    AddOrder(9, u"XAUUSD", 200, edge);
    r.lines.Rebuild(kCode);
    r.h.Paint();
    const TradeLineItem* order = r.Find(TRADE_LINE_ORDER, 9);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->nLineY, 0);
    EXPECT_EQ(CountOnRow(r, 1, bottom, 300, r.lines.m_rcPlot.right, kOrange), 0);
    EXPECT_EQ(r.h.Pixel(2, 900 - 73 + 1, bottom - 2), kOrange);
    // A line whose price has left the band since the last paint is not hit at its old place.
    TradeLineItem& level = *r.lines.m_lines[1];
    const int oldY = level.nLineY;
    r.Move(600, oldY);
    EXPECT_EQ(r.lines.m_bLineHot, 1);
    r.Move(100, 60);
    level.dPrice = 5000; // far above the pane's range, not painted since
    r.Move(600, oldY);
    EXPECT_EQ(r.lines.m_bLineHot, 0);
    level.dPrice = 1236;
    // The plot the hit tests use.
    EXPECT_EQ(r.lines.m_rcPlot.top, T + 25);
    EXPECT_EQ(r.lines.m_rcPlot.bottom, bottom);
    EXPECT_EQ(r.lines.m_rcPlot.right, 900 - 81);

    // Anchors of the slots and of a custom place; boxes end at the anchor, buttons lie at the box's left.
    struct Case {
        int slot;
        std::uint8_t custom;
        float fraction;
        int anchor;
    } cases[] = {
        {0, 0, 0, 124}, {1, 0, 0, (900 - 81) / 2}, {2, 0, 0, 900 - 81 - 133}, {0, 1, 0.5f, 409}, {2, 1, 0.25f, 204},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.anchor);
        TradeLineItem& stop = *r.lines.m_lines[1];
        stop.nLabelSlot = k.slot;
        stop.bCustomLabel = k.custom;
        stop.fLabelFraction = k.fraction;
        r.h.Paint();
        EXPECT_EQ(stop.nLabelX, k.anchor);
        EXPECT_EQ(stop.nBoxLeft, k.anchor - 123);
        EXPECT_EQ(stop.nBoxTop, r.Y(1236) - 10);
        EXPECT_EQ(stop.nBoxBottom, r.Y(1236) + 10);
        // Ink inside the box, none in the 10 pixels left of it on the line's row.
        EXPECT_EQ(CountOnRow(r, 1, stop.nBoxTop, stop.nBoxLeft + 19, stop.nBoxLeft + 25, kBuyFill), 6);
        EXPECT_EQ(CountOnRow(r, 1, r.Y(1236), stop.nBoxLeft - 10, stop.nBoxLeft, kOrange), 0);
    }
}

TEST_F(TradeLinesDrawTest, PriceTagPlacementByTheAxisSettings) {
    AddPosition(u"7", product, 100, 1250);
    CConfig* config = CConfig::GetInstance();
    struct Case {
        int axisRight, labelsRight;
        const char* where;
    } cases[] = {{1, 1, "axis left + 7"}, {1, 0, "plot left"}, {0, 1, "plot right - w"}, {0, 0, "axis right - 7 - w"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        config->m_nIntSettings[12] = k.axisRight;
        config->m_nIntSettings[8] = k.labelsRight;
        LinesOnChart r;
        CKLineWnd& c = r.Chart();
        CString text;
        FormatPriceText(text, c.m_nDigits, 1250.0f, false);
        CDC measure;
        measure.CreateCompatibleDC(nullptr);
        measure.SelectObject(&r.lines.m_tagFont);
        const int w = measure.GetTextExtent(text).cx;
        int left = 0;
        if (k.axisRight && k.labelsRight)
            left = c.GetAxisLeft() + 7;
        else if (k.axisRight)
            left = c.GetPlotLeft();
        else if (k.labelsRight)
            left = c.GetPlotRight() - w;
        else
            left = c.GetAxisRight() - 7 - w;
        const int y = r.Y(1250);
        const auto [first, last] = TagColumns(r, y - 3, y + 3, kOrange);
        EXPECT_EQ(first, std::max(left, 0));
        EXPECT_EQ(last, std::min(left + w + 5 - 1, 900 - 1));
    }
    config->m_nIntSettings[12] = 1;
    config->m_nIntSettings[8] = 1;
}

TEST(TradeLineResources, CursorsOfTheProgramFolderRead) {
    for (const char16_t* name : {u"hover.cur", u"hmove.cur", u"hselect.cur"}) {
        const HCURSOR cursor = LoadCursorFromFile(CString(TESSERA_APP_DIR) + u"/cursor/DealLine/" + name);
        EXPECT_NE(cursor, nullptr) << CStringToUtf8(name);
        DestroyCursor(cursor);
    }
}

// Below a title row, as in the chart host: what layer 1 paints after the high and low labels (whose measuring
// once reset the layer's origin) lands at the chart's place on the screen, not 25 pixels up.
TEST_F(TradeLinesDrawTest, LayerOneLinesLandWhereTheChartSits) {
    AddPosition(u"7", product, 100, 1250);
    HostedScreen host(900, 560);
    klinetest::SpyChart chart;
    ScriptedLines lines;
    lines.m_bShowPositionLines = 1;
    chart.m_pTradeLines = &lines;
    lines.m_pKLine = &chart;
    host.screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 25, 900, 545});
    chart.SetActive(TRUE);
    chart.SetProduct(kCode);
    chart.Redraw();
    host.Paint();
    const TradeLineItem& position = *lines.m_lines[0];
    int onRow = 0, aboveIt = 0;
    for (int x = position.nLabelX + 30; x < position.nEndX; ++x) {
        onRow += host.LayerPixel(1, x, 25 + position.nLineY) == kOrange ? 1 : 0;
        aboveIt += host.LayerPixel(1, x, position.nLineY) == kOrange ? 1 : 0;
    }
    EXPECT_EQ(onRow, position.nEndX - position.nLabelX - 30);
    EXPECT_EQ(aboveIt, 0);
}
