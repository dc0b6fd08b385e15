// The tick chart: its window of ticks and anchor, zoom, ranges, mapping, painter, layout blob, keys and mouse.

#include <cmath>

#include "FenShiTestSupport.h"
#include "charts/drawing/TickDrawLayer.h"
#include "charts/intraday/TickWnd.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Contrast.h"
#include "support/DrawnWord.h"
#include "support/Picture.h"
#include "support/Snapshot.h"
#include "core/ColorManager.h"
#include "ui/skin/HoverLabelColour.h"

using namespace fenshitest;

namespace {

float TickWave(int id) {
    return 100.0f + 0.5f * static_cast<float>(std::sin(id / 15.0));
}

class TickChartTest : public FenShiTest {
protected:
    void SetUp() override {
        FenShiTest::SetUp();
        CTickWnd::ClearLayoutTemplate();
    }
    void TearDown() override {
        CTickWnd::ClearLayoutTemplate();
        FenShiTest::TearDown();
    }
};

struct HostedTick {
    HostedScreen host;
    CTickWnd chart;
    CTickDrawLayer layers[CTickWnd::kPaneCount];
    HostedTick(int width, int height) : host(width, height) {
        chart.m_pDrawLayers = layers;
        for (int p = 0; p < CTickWnd::kPaneCount; ++p)
            layers[p].SetChart(&chart, p);
        host.screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, width, height});
    }
    void Show() {
        chart.SetActive(true);
        chart.SetSymbol(kCode);
        chart.m_nDigits = 2;
        chart.RequestData(0, false);
        chart.ComputeIndicatorsOnce();
    }
    void Paint() {
        host.screen.InvalidateWnd(0, &chart, nullptr);
        host.Paint();
    }
    COLORREF Pixel(int layer, int x, int y) { return host.LayerPixel(layer, x, y); }
    int Y(float price, int pane = 0) const { return RoundToPixel(static_cast<float>(chart.ValueToY(price, pane))); }
    int X(int i) const { return RoundToPixel(static_cast<float>(chart.IndexToX(i))); }
    int LastId() const { return chart.TickId(chart.First() + chart.Count() - 1); }
    int FirstId() const { return chart.TickId(chart.First()); }
};

} // namespace

TEST_F(TickChartTest, AWindowFollowsTheNewestTickWithBlankSlotsToTheRight) {
    FileTicks(500, TickWave);
    HostedTick h(621, 400); // 520 ticks across
    h.Show();
    ASSERT_TRUE(h.chart.HasTicks());
    EXPECT_EQ(h.chart.GetVisibleTickCount(), 520);
    EXPECT_EQ(h.chart.Count(), 500); // all there are, fewer than 520 - 20
    EXPECT_EQ(h.LastId(), 500);
    EXPECT_TRUE(h.chart.IsFollowing());
    FileTicks(100, TickWave, 501);
    h.chart.UpdateData(kCode, false);
    EXPECT_EQ(h.chart.Count(), 500);
    EXPECT_EQ(h.LastId(), 600);
    EXPECT_EQ(h.FirstId(), 101);
}

TEST_F(TickChartTest, AnAnchoredWindowReachingTheNewestTickFollowsAgain) {
    FileTicks(600, TickWave);
    HostedTick h(221, 400); // 120 ticks across, 100 after the blank
    h.Show();
    ASSERT_EQ(h.chart.Count(), 100);
    ASSERT_TRUE(h.chart.SetAnchor(300, false, false));
    EXPECT_EQ(h.LastId(), 300);
    EXPECT_EQ(h.FirstId(), 201);
    EXPECT_FALSE(h.chart.IsFollowing());
    // Forward from 550: only 51 newer ticks, refilled backward from the newest, which it then follows.
    ASSERT_TRUE(h.chart.SetAnchor(550, false, true));
    EXPECT_EQ(h.chart.Count(), 100);
    EXPECT_EQ(h.LastId(), 600);
    EXPECT_TRUE(h.chart.IsFollowing());
    // Backward from 40: only 40 older ticks, refilled forward from the oldest, keeping the anchor asked for.
    ASSERT_TRUE(h.chart.SetAnchor(40, false, false));
    EXPECT_EQ(h.chart.Count(), 100);
    EXPECT_EQ(h.FirstId(), 1);
    EXPECT_EQ(h.LastId(), 100);
    EXPECT_EQ(h.chart.m_nAnchorId, 40);
    EXPECT_FALSE(h.chart.m_bForward);
    // The same anchor again changes nothing.
    EXPECT_FALSE(h.chart.SetAnchor(40, false, false));
}

TEST_F(TickChartTest, PagesScrollByWholeWindows) {
    FileTicks(600, TickWave);
    HostedTick h(221, 400);
    h.Show();
    h.chart.ScrollOlderPage();
    EXPECT_EQ(h.LastId(), 500);
    EXPECT_EQ(h.chart.Count(), 100);
    h.chart.ScrollOlderPage();
    EXPECT_EQ(h.LastId(), 400);
    h.chart.ScrollNewerPage();
    EXPECT_EQ(h.FirstId(), 401);
    h.chart.ScrollNewerPage();
    EXPECT_EQ(h.LastId(), 600);
    EXPECT_TRUE(h.chart.IsFollowing());
    h.chart.ScrollNewerPage(); // following: nothing
    EXPECT_EQ(h.LastId(), 600);
}

TEST_F(TickChartTest, ZoomDoublesAndHalvesWithinItsLimits) {
    FileTicks(600, TickWave);
    const struct {
        int width;
        double step;
        bool zoomIn;
        double after;
    } cases[] = {
        {152, 1.0, true, 2.0},     // 51 across, 31 after the blank
        {151, 1.0, true, 1.0},     // 30 after the blank
        {8120, 1.0, false, 0.5},   // 7999 after the blank
        {8121, 1.0, false, 1.0},   // 8000
        {221, 0.25, false, 0.125}, // the step itself has no bound
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.width);
        CTickWnd::ClearLayoutTemplate();
        HostedTick h(k.width, 300);
        h.chart.m_dStep = k.step;
        h.Show();
        ASSERT_TRUE(h.chart.HasTicks());
        if (k.zoomIn)
            h.chart.OnMouseWheel(120);
        else
            h.chart.OnMouseWheel(-120);
        EXPECT_DOUBLE_EQ(h.chart.m_dStep, k.after);
        EXPECT_TRUE(h.chart.IsFollowing());
    }
}

TEST_F(TickChartTest, ANarrowChartStillAsksForTwoTicks) {
    FileTicks(50, TickWave);
    HostedTick h(90, 300);
    h.Show();
    EXPECT_EQ(h.chart.GetVisibleTickCount(), 1);
    EXPECT_EQ(h.chart.Count(), 2);
}

TEST_F(TickChartTest, XToIndexSnapsAndStaysInsideThePage) {
    FileTicks(600, TickWave);
    HostedTick h(221, 400);
    h.Show();
    CTickWnd& c = h.chart;
    c.m_dStep = 2.0;
    const int first = c.First();
    const struct {
        double x;
        int index;
    } cases[] = {{2.995 * 2, first + 3}, {2.98 * 2, first + 2}, {0.0, first}, {1e7, 2048}};
    for (const auto& k : cases)
        EXPECT_EQ(c.XToIndex(k.x), k.index) << k.x;
}

TEST_F(TickChartTest, MainRangeSpansAMultipleOfThreeLastDigits) {
    HostedTick h(400, 300);
    CTickWnd& c = h.chart;
    const struct {
        float low, high;
        int digits;
        float min, max;
    } cases[] = {
        {1.2345f, 1.2350f, 4, 1.2345f, 1.2351f}, // 5 units widened to 6
        {1.2345f, 1.2351f, 4, 1.2345f, 1.2351f}, // 6 stay
        {99.5f, 100.0f, 2, 99.5f, 100.01f},      // 50 widened to 51
        {100.0f, 100.0f, 2, 100.0f, 100.0f},     // one price: a flat range
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.high);
        c.m_nDigits = k.digits;
        c.m_fLow = k.low;
        c.m_fHigh = k.high;
        c.CalcPaneRange(0);
        EXPECT_NEAR(c.m_panes[0]->dMin, k.min, 1e-5);
        EXPECT_NEAR(c.m_panes[0]->dMax, k.max, 1e-5);
    }
    EXPECT_DOUBLE_EQ(c.ValueToY(100.0f, 0), c.GetPanePlotBottom(0));
    const struct {
        float v;
        int digits, mode;
        float out;
    } rounding[] = {{1.23455f, 4, 0, 1.2345f},
                    {1.23449f, 4, 1, 1.2345f},
                    {1.2344f, 4, 1, 1.2344f},
                    {-1.23451f, 4, -1, -1.2346f},
                    {1.99999f, 2, 0, 2.0f}};
    for (const auto& r : rounding)
        EXPECT_NEAR(CTickWnd::RoundToDecimals(r.v, r.digits, r.mode), r.out, 1e-6) << r.v;
}

TEST_F(TickChartTest, RightBlankSlotsFollowTheirRules) {
    FileTicks(600, TickWave);
    HostedTick h(221, 400);
    CTickWnd& c = h.chart;
    h.Show();
    c.SetRightBlankBars(0);
    EXPECT_EQ(c.m_nRightBlank, 0);
    EXPECT_EQ(c.Count(), 120);
    c.SetRightBlankBars(20);
    EXPECT_EQ(c.m_nRightBlank, 20);
    EXPECT_EQ(c.Count(), 100);
    // With fewer ticks than the capacity minus the blank, the blank stays 0.
    CData::GetInstance()->m_detail.DropCode(kCode);
    FileTicks(50, TickWave);
    c.m_nRightBlank = 0;
    c.RequestData(0, false);
    c.SetRightBlankBars(20);
    EXPECT_EQ(c.m_nRightBlank, 0);
}

TEST_F(TickChartTest, GridRowsByPaneHeight) {
    FileTicks(300, TickWave);
    HostedTick h(400, 600);
    CTickWnd& c = h.chart;
    h.Show();
    const struct { double weight0; } weights[] = {{3.0}, {1.0}, {0.3}};
    for (const auto& w : weights) {
        c.m_panes[0]->dWeight = w.weight0;
        c.RecalcPaneLayout();
        for (int p = 0; p < 2; ++p)
            EXPECT_EQ(c.m_panes[p]->nGridCount, (c.m_panes[p]->nHeight - 26) / 30) << p;
    }
    const struct {
        int h;
        int count;
    } counts[] = {{55, 0}, {56, 1}, {85, 1}, {86, 2}, {115, 2}, {116, 3}};
    for (const auto& k : counts)
        EXPECT_EQ((k.h - 26) / 30, k.count);
}

TEST_F(TickChartTest, PictureInBothThemes) {
    FileTicks(400, TickWave);
    wire::FeedQuote q = MakeQuote(kCode, kFirstTick + 400 * 20, TickWave(400), 1.0f);
    q.fBuy = TickWave(400) + 0.05f;
    q.fSell = TickWave(400) - 0.05f;
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(kCode, q, 1));
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetChartTheme(theme);
        CTickWnd::ClearLayoutTemplate();
        HostedTick h(900, 500);
        CTickWnd& c = h.chart;
        c.m_dStep = 2.0;
        h.Show();
        ASSERT_EQ(c.Count(), 379); // (900 - 101) / 2 slots less 20 blank ones
        c.m_bCrossHair = true;
        const int i = c.First() + 200;
        c.OnMouseEnter();
        c.OnMouseMove(h.X(i), h.Y(c.Tick(i).fPrice));
        ASSERT_FALSE(c.m_infoItems.empty());
        h.Paint();
        LayerBits bits;
        h.host.screen.GetLayerBits(2, &bits);
        EXPECT_FALSE(
            SaveSnapshot(theme == 0 ? "tick-chart-dark" : "tick-chart-light", 900, 500, bits.pBits, bits.nWidth * 4)
                .empty());
        // The price line through a tick, the dotted last-price line while following, the MACD pane's title.
        const int j = c.First() + 100;
        EXPECT_EQ(h.Pixel(0, h.X(j), h.Y(c.Tick(j).fPrice)), Theme(81));
        const int yl = h.Y(q.fPrice);
        int dots = 0;
        for (int x = 0; x < 200; ++x)
            dots += h.Pixel(0, x, yl) == Theme(67) ? 1 : 0;
        EXPECT_GT(dots, 40);
        EXPECT_TRUE(c.m_panes[1]->bVisible);
        EXPECT_EQ(c.m_subSeries[0]->m_strName, CString(u"MACD"));
        // Grid rows only over the background: a row of the main pane carries grid pixels in the plot.
        int grid = 0;
        const int yg = RoundToPixel(static_cast<float>(c.ValueToY(static_cast<float>(c.m_panes[0]->dMin), 0)));
        for (int x = 0; x < c.GetPlotRight(); ++x)
            grid += h.Pixel(0, x, yg) == Chart(2) ? 1 : 0;
        EXPECT_GT(grid, 300);
        // The cross-hair on layer 2, the hover box at the left of the plot (the mouse is right of it).
        EXPECT_EQ(h.Pixel(2, h.X(i), c.GetPanePlotTop(0) + 150), Theme(58));
        EXPECT_EQ(h.Pixel(2, 0, 2), Theme(54));
        // Kind 4: no volume rows.
        EXPECT_EQ(c.m_infoItems.size(), 10u);
        EXPECT_EQ(c.m_infoItems[0].strText, LoadLangText(6108));
        // Every hover text reads on the box's fill as a figure must (4.5:1); the amber change-ratio label is drawn.
        const std::vector<double> contrasts = klinetest::HoverRowContrasts(
            h.host, c.GetInfoBoxOrigin(), CTickWnd::kInfoWidth, c.m_font, c.m_infoItems.size());
        ASSERT_EQ(contrasts.size(), c.m_infoItems.size());
        for (std::size_t k = 0; k < contrasts.size(); ++k)
            EXPECT_GE(contrasts[k], Contrast::kFigure) << CStringToUtf8(c.m_infoItems[k].strText);
        int amber = 0;
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 900; ++x)
                amber += h.Pixel(2, x, y) == HoverAmberLabel() ? 1 : 0;
        EXPECT_GT(amber, 0);
    }
}

// The last price is tagged once, on the axis: a side quoted at the last price (the bid here) gets no second tag in
// the plot; the other side keeps its own.
TEST_F(TickChartTest, TheLastPriceIsTaggedOnceOnTheAxis) {
    FileTicks(400, TickWave);
    wire::FeedQuote q = MakeQuote(kCode, kFirstTick + 400 * 20, TickWave(400), 1.0f);
    q.fSell = q.fPrice;
    q.fBuy = q.fPrice + 0.01f;
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(kCode, q, 1));
    HostedTick h(900, 500);
    CTickWnd& c = h.chart;
    h.Show();
    CString last, ask;
    FormatPriceText(last, c.m_nDigits, q.fPrice, false);
    FormatPriceText(ask, c.m_nDigits, q.fBuy, false);
    std::vector<RECT> lastTags;
    int askTags = 0;
    SetDrawnTextListener([&](const DrawnTextRun& run) {
        if (run.text == last)
            lastTags.push_back(run.box);
        askTags += run.text == ask ? 1 : 0;
    });
    h.Paint();
    SetDrawnTextListener({});
    ASSERT_EQ(lastTags.size(), 1u) << CStringToUtf8(last) << " tagged " << lastTags.size() << " times";
    EXPECT_GE(lastTags[0].left, c.GetAxisLeft()) << "the last price's tag is not on the axis";
    const int ya = h.Y(q.fBuy);
    if (ya - 20 > c.GetPanePlotTop(0) && ya < c.GetPanePlotBottom(0))
        EXPECT_EQ(askTags, 1) << "the ask lost its tag";
}

TEST_F(TickChartTest, LastPriceLinesVanishWhenScrolledBack) {
    FileTicks(600, TickWave);
    wire::FeedQuote q = MakeQuote(kCode, kFirstTick + 600 * 20, TickWave(600), 1.0f);
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(kCode, q, 1));
    HostedTick h(621, 400);
    CTickWnd& c = h.chart;
    h.Show();
    auto dots = [&] {
        h.Paint();
        const int y = h.Y(q.fPrice);
        int n = 0;
        for (int x = 0; x < c.GetPlotRight(); ++x)
            n += h.Pixel(0, x, y) == Theme(67) ? 1 : 0;
        return n;
    };
    EXPECT_GT(dots(), 50);
    c.ScrollOlderPage();
    ASSERT_FALSE(c.IsFollowing());
    EXPECT_EQ(dots(), 0);
}

TEST_F(TickChartTest, TimeLabelsOnePerMinuteWhenTheyFit) {
    FileTicks(300, TickWave); // three ticks a minute
    HostedTick h(421, 400);
    CTickWnd& c = h.chart;
    c.m_dStep = 10.0;
    h.Show();
    h.Paint();
    // Vertical grid lines below the time axis: at most one per minute, the first label carries the date.
    int lines = 0;
    for (int x = 0; x < c.GetPlotRight(); ++x)
        lines += h.Pixel(0, x, c.m_nTimeAxisTop + 20) == Chart(2) ? 1 : 0;
    const int minutes = c.Count() / 3 + 1;
    EXPECT_GT(lines, 0);
    EXPECT_LE(lines, minutes);
    // Nothing past the plot's right end on the axis band.
    for (int x = c.GetPlotRight() + 5; x < 421; ++x)
        EXPECT_NE(h.Pixel(0, x, c.m_nTimeAxisTop + 20), Chart(2)) << x;
}

TEST_F(TickChartTest, BlobSizesRoundTripAndCorruption) {
    HostedTick h(400, 300);
    CTickWnd& c = h.chart;
    std::vector<BYTE> blob;
    c.SaveLayout(&blob);
    EXPECT_EQ(blob.size(), 264u); // "MACD" and three empty names
    EXPECT_EQ(c.GetLayoutSize(false), 264);
    c.m_dStep = 0.25;
    c.m_bCrossHair = true;
    auto object = std::make_unique<CDrawLineObject>();
    object->m_begin = DrawAnchor{kFirstTick, 0.5, 100.25f};
    h.layers[1].Append(std::move(object));
    c.SaveLayout(&blob);
    EXPECT_EQ(blob.size(), 264u + 158u);
    EXPECT_EQ(blob[264 + 12 + 4], 2); // an empty text is written with its terminator
    {
        HostedTick g(400, 300);
        g.chart.ApplyLayout(blob.data(), static_cast<int>(blob.size()));
        EXPECT_EQ(g.chart.m_dStep, 0.25);
        EXPECT_TRUE(g.chart.m_bCrossHair);
        // The drawn object's section is passed by: the chart's drawings are its file's.
        EXPECT_EQ(g.layers[1].GetCount(), 0);
        std::vector<BYTE> again;
        g.chart.SaveLayout(&again);
        EXPECT_EQ(again, std::vector<BYTE>(blob.begin(), blob.begin() + 264));
    }
    // A section of an unknown type ends the read: what came before stays, nothing blank is added.
    std::vector<BYTE> bad(blob.begin(), blob.begin() + 28);
    const BYTE unknown[16] = {16, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
    bad.insert(bad.end(), unknown, unknown + 16);
    bad.insert(bad.end(), blob.begin() + 264, blob.end());
    HostedTick g(400, 300);
    EXPECT_FALSE(g.chart.ReadLayoutSections(bad.data(), static_cast<int>(bad.size())));
    EXPECT_EQ(g.chart.m_dStep, 0.25);
    EXPECT_EQ(g.layers[1].GetCount(), 0);
    EXPECT_EQ(g.chart.GetPaneCount(), 2);
}

TEST_F(TickChartTest, KeysWalkTheCrossHairAndStopAtTheEnds) {
    FileTicks(600, TickWave);
    HostedTick h(221, 400);
    CTickWnd& c = h.chart;
    h.Show();
    auto index = [&] { return c.XToIndex(c.m_crossX); };
    const int last = c.First() + c.Count() - 1;
    c.OnKeyDown(VK_LEFT); // on at the last tick
    EXPECT_TRUE(c.m_bCrossHair);
    EXPECT_EQ(index(), last);
    c.OnKeyDown(VK_RIGHT); // following: nothing newer
    EXPECT_EQ(index(), last);
    EXPECT_TRUE(c.IsFollowing());
    c.OnKeyDown(VK_LEFT);
    EXPECT_EQ(index(), last - 1);
    // At the first tick Left moves the window one tick older.
    c.m_crossX = c.IndexToX(c.First());
    const int firstId = h.FirstId();
    c.OnKeyDown(VK_LEFT);
    EXPECT_EQ(h.FirstId(), firstId - 1);
    EXPECT_EQ(index(), c.First());
    // Esc only leaves cross-hair mode.
    c.OnKeyDown(VK_ESCAPE);
    EXPECT_FALSE(c.m_bCrossHair);
    EXPECT_EQ(h.FirstId(), firstId - 1);
}

TEST_F(TickChartTest, LeftAtTheFirstTickWithAnchorZeroDoesNothing) {
    FileTicks(100, TickWave);
    HostedTick h(221, 400);
    CTickWnd& c = h.chart;
    h.Show();
    c.m_nAnchorId = 0;     // the window stands at the oldest tick of the day
    c.OnKeyDown(VK_RIGHT); // cross-hair on at the first tick
    c.OnKeyDown(VK_LEFT);
    EXPECT_EQ(c.XToIndex(c.m_crossX), c.First());
    EXPECT_EQ(h.FirstId(), 1);
    EXPECT_EQ(c.m_nAnchorId, 0);
}

TEST_F(TickChartTest, ADragShorterThanAStepChangesNothing) {
    FileTicks(600, TickWave);
    HostedTick h(221, 400);
    CTickWnd& c = h.chart;
    c.m_dStep = 4.0;
    h.Show();
    const int y = c.m_nTimeAxisTop + 5;
    c.OnLButtonDown(100, y);
    ASSERT_TRUE(c.m_bDragging);
    const int firstId = h.FirstId();
    c.OnMouseMove(103, y);
    EXPECT_EQ(c.m_nDragX, 100);
    EXPECT_EQ(h.FirstId(), firstId);
    c.OnMouseMove(109, y); // two steps to the right: older ticks come in
    EXPECT_EQ(c.m_nDragX, 108);
    EXPECT_EQ(h.FirstId(), firstId - 2);
    c.OnLButtonUp(109, y);
    EXPECT_FALSE(c.m_bDragging);
}

TEST_F(TickChartTest, DeleteWithASelectedIndicatorGoesToTheHost) {
    FileTicks(600, TickWave);
    HostedTick h(421, 400);
    CTickWnd& c = h.chart;
    c.m_hNotify = h.host.parent.GetSafeHwnd();
    h.Show();
    // An object under the pointer: the layer's hover names it through the tick kind's hot zone.
    h.layers[0].Append(std::make_unique<CDrawLineObject>());
    CTickDrawLine::s_hotZone = CDrawLineHitZone{};
    CTickDrawLine::s_hotZone.nType = h.layers[0].Objects()[0]->m_nToolType;
    CTickDrawLine::s_hotZone.pt1 = h.layers[0].Objects()[0]->m_pt1;
    CTickDrawLine::s_hotZone.pt2 = h.layers[0].Objects()[0]->m_pt2;
    h.layers[0].m_bHover = TRUE;
    c.m_nSelPane = 1;
    c.m_pSelSeries = c.m_subSeries[0].get();
    c.OnKeyDown(VK_DELETE);
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, c.m_hNotify, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(TICK_CMD_DELETE_INDICATOR));
    EXPECT_EQ(h.layers[0].GetCount(), 1);
    c.DeleteSelectedIndicator();
    EXPECT_FALSE(c.m_panes[1]->bVisible);
    c.OnKeyDown(VK_DELETE);
    EXPECT_EQ(h.layers[0].GetCount(), 0);
}

TEST_F(TickChartTest, TheTimeAxisBandShowsTheHorizontalDragCursor) {
    // The shipped cursor is one our reader takes, with its hot spot at the centre.
    const HCURSOR shipped = LoadCursorFromFile(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/cursor/hLeftright.cur");
    ASSERT_NE(shipped, nullptr);
    POINT hot{};
    ASSERT_TRUE(GetCursorHotSpot(shipped, &hot));
    EXPECT_EQ(hot.x, 15);
    EXPECT_EQ(hot.y, 15);
    DestroyCursor(shipped);

    FileTicks(600, TickWave);
    HostedTick h(421, 400);
    CTickWnd& c = h.chart;
    h.Show();
    const int y = c.m_nTimeAxisTop + 5;
    {
        const ProgramFolderLock lock; // the cursor is read from the program folder
        ASSERT_NE(HorizontalDragCursor(), nullptr);
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    EXPECT_TRUE(c.OnSetCursor(c.GetPlotLeft() + 10, y));
    EXPECT_EQ(::GetCursor(), HorizontalDragCursor());
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    EXPECT_FALSE(c.OnSetCursor(c.GetPlotLeft() + 10, c.m_nTimeAxisTop - 20)); // above the band: the layers'
    EXPECT_NE(::GetCursor(), HorizontalDragCursor());
}

// Minutes that come closer together than a label is wide: the labels skip minutes and keep room between them
// instead of running into each other.
TEST_F(TickChartTest, TimeLabelsKeepRoomBetweenThem) {
    FileTicks(300, TickWave); // three ticks a minute
    HostedTick h(600, 400);
    CTickWnd& c = h.chart;
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    CFont* old = measure.SelectObject(&c.m_font);
    const int labelWidth = measure.GetTextExtent(CString(u"00:00")).cx;
    measure.SelectObject(old);
    c.m_dStep = (labelWidth + 1) / 3.0; // a minute a pixel wider than its label
    h.Show();
    h.Paint();
    Picture shown;
    ASSERT_TRUE(shown.Take(h.host.screen.m_hWnd, "tick-time-axis"));
    const std::vector<std::pair<int, int>> runs =
        TextInkRuns(shown, CRect(c.GetPlotLeft(), c.m_nTimeAxisTop + 2, c.GetPlotRight(), c.m_nTimeAxisTop + 14),
                    Chart(3), 4);
    EXPECT_GE(runs.size(), 4u);
    for (std::size_t r = 1; r < runs.size(); ++r)
        EXPECT_GE(runs[r].first - runs[r - 1].second, 7) << "labels run into each other at x " << runs[r].first;
}
