// Drawing on the time-share and tick charts: minute and tick slots, anchors that keep the slot they were
// snapped to, visibility among the visible ticks, clamps to the data, the properties' time snapping, editing by
// mouse on live charts, and delete-all with the Snail Calendar shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "charts/drawing/FenShiDrawLayer.h"
#include "charts/drawing/KlineDrawLine.h"
#include "charts/drawing/TickDrawLayer.h"
#include "charts/intraday/TickWnd.h"
#include "core/AppDir.h"
#include "src/charts/intraday/FenShiTestSupport.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"

using namespace fenshitest;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kLineRed = RGB(255, 0, 0);

std::unique_ptr<CDrawLineObject> Object(int type, DrawLineAnchor begin, DrawLineAnchor end = {}) {
    auto o = std::make_unique<CDrawLineObject>();
    o->m_nToolType = type;
    o->m_begin = begin;
    o->m_end = end;
    o->m_clr = o->m_clr2 = kLineRed;
    return o;
}

// What the mouse does through the screen window.
template <class Hosted> void Mouse(Hosted& h, UINT message, int x, int y) {
    h.host.Send(message, x, y, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
}
template <class Hosted> void Click(Hosted& h, int x, int y) {
    Mouse(h, WM_MOUSEMOVE, x, y);
    Mouse(h, WM_LBUTTONDOWN, x, y);
    Mouse(h, WM_LBUTTONUP, x, y);
}
// Picks up the object at a point on it and drops it dx pixels to the right.
template <class Hosted> void Drag(Hosted& h, POINT on, int dx) {
    Click(h, on.x, on.y);
    Mouse(h, WM_MOUSEMOVE, on.x + dx, on.y);
    Click(h, on.x + dx, on.y);
    PumpFor(20);
}
POINT OnSegment(const CDrawLineObject& o, int x) {
    return POINT{x, o.m_pt1.y + (o.m_pt2.y - o.m_pt1.y) * (x - o.m_pt1.x) / (o.m_pt2.x - o.m_pt1.x)};
}

// Ink of layer 1 over layer 0 near the segment at every tenth column, none 12 pixels above or below it.
template <class Hosted> void ExpectSegmentInk(Hosted& h, const CDrawLineObject& o) {
    auto ink = [&](int x, int y) { return h.Pixel(1, x, y) != h.Pixel(0, x, y); };
    for (int x = o.m_pt1.x + 2; x < o.m_pt2.x - 2; x += 10) {
        const POINT p = OnSegment(o, x);
        EXPECT_TRUE(ink(x, p.y) || ink(x, p.y - 1) || ink(x, p.y + 1)) << x;
        EXPECT_FALSE(ink(x, p.y - 12)) << x;
        EXPECT_FALSE(ink(x, p.y + 12)) << x;
    }
    EXPECT_FALSE(ink(o.m_pt1.x - 6, o.m_pt1.y));
    EXPECT_FALSE(ink(o.m_pt2.x + 6, o.m_pt2.y));
}

template <class Hosted> void SaveDrawingLayer(Hosted& h, const std::string& name) {
    LayerBits bits;
    h.host.screen.GetLayerBits(1, &bits);
    EXPECT_FALSE(SaveSnapshot(name, bits.nWidth, bits.nHeight, bits.pBits, bits.nWidth * 4).empty());
}

// A tick chart on a bare screen with its five drawing layers.
struct HostedTickChart {
    HostedScreen host;
    CTickWnd chart;
    CTickDrawLayer layers[CTickWnd::kPaneCount];
    HostedTickChart(int width, int height) : host(width, height) {
        chart.m_pDrawLayers = layers;
        for (int p = 0; p < CTickWnd::kPaneCount; ++p)
            layers[p].SetChart(&chart, p);
        host.screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, width, height});
    }
    ~HostedTickChart() { chart.m_pDrawLayers = nullptr; }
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
    int F() const { return chart.First(); }
    int N() const { return chart.Count(); }
    DWORD T(int i) const { return chart.Tick(i).dwTime; }
    int X(int i) const { return static_cast<int>(chart.IndexToX(i)); }
    int Y(float price) const { return RoundToPixel(static_cast<float>(chart.ValueToY(price, 0))); }
};

float TickWave(int id) {
    return 100.0f + 0.5f * static_cast<float>(std::sin(id / 15.0));
}

class IntradayDrawTest : public FenShiTest {
protected:
    void SetUp() override {
        FenShiTest::SetUp();
        CTickWnd::ClearLayoutTemplate();
        g_nFenShiDrawTool = g_nTickDrawTool = kDrawToolNone;
        CFenShiDrawLine::s_hotZone = CDrawLineHitZone{};
        CTickDrawLine::s_hotZone = CDrawLineHitZone{};
        g_bSnailCalendarShown = false;
    }
    void TearDown() override {
        g_nFenShiDrawTool = g_nTickDrawTool = kDrawToolNone;
        g_bSnailCalendarShown = false;
        SetDrawToolBarWnd(nullptr);
        CTickWnd::ClearLayoutTemplate();
        FenShiTest::TearDown();
    }
};

} // namespace

// With s = 2.5 a click snaps to the truncated x of its minute, and the point keeps that minute: placed at x
// 109 it is drawn at 108 (minute 3) after the mapping pass, and again after the next one.
TEST_F(IntradayDrawTest, TimeShareSlotsAndTheMinuteAPointWasSnappedTo) {
    FileWeek();
    HostedFenShi h(1000, 500);
    h.Show(1);
    h.Paint();
    CFenShiDrawLayer& l = h.layers[0];
    const auto* kind = static_cast<const CFenShiChartKind*>(l.GetChartKind());
    struct Case {
        double s;
        int x, slot, snapped;
    };
    const Case cases[] = {{2.5, 108, 2, 106}, {2.5, 109, 3, 108}, {2.5, 110, 3, 108},   {2.5, 111, 4, 111},
                          {2.5, 112, 4, 111}, {0.0, 400, 0, 101}, {1.0, 350, 249, 350}, {0.5, 103, 4, 103}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "s " << c.s << " x " << c.x);
        h.chart.m_dStep = c.s;
        EXPECT_EQ(kind->SlotIndex(c.x), c.slot);
        EXPECT_EQ(kind->SnapX(c.x), c.snapped);
        // The snapped x names its own slot again.
        EXPECT_EQ(kind->NearestSlot(c.snapped), c.slot);
    }
    h.chart.m_dStep = 2.5;
    EXPECT_EQ(l.GetLastX(), static_cast<int>(h.chart.PointCount() * 2.5 + 101));
    const int y = h.Y(100.1);
    g_nFenShiDrawTool = 1; // horizontal line, one click
    l.OnLButtonDown(109, y);
    l.OnLButtonUp(109, y);
    ASSERT_EQ(l.GetCount(), 1);
    const CDrawLineObject& o = *l.Objects()[0];
    EXPECT_EQ(o.m_begin.dwTime, h.chart.m_points[3]->dwTime);
    EXPECT_EQ(o.m_begin.dOffset, 0.0);
    EXPECT_EQ(o.m_pt1.x, 108);
    l.MapObjectsToPixels();
    EXPECT_EQ(l.Objects()[0]->m_pt1.x, 108);
    // An arrow stands 8 pixels left of its minute; a flat value range puts prices on the plot's bottom line.
    l.Append(Object(19, DrawLineAnchor{h.chart.m_points[4]->dwTime, 0.0, 100.0f}));
    h.chart.m_panes[0]->dMin = h.chart.m_panes[0]->dMax = 100.0;
    l.MapObjectsToPixels();
    EXPECT_EQ(l.Objects()[1]->m_pt1.x, 111 - 8);
    EXPECT_EQ(l.Objects()[1]->m_pt1.y, l.GetChartKind()->GetPlotRect(0).bottom);
    // An anchor right of the last minute is drawn there, on the day's axis, and keeps its minutes beyond the last one
    // (folded onto the last minute from three minutes before it); an anchor at a minute the series lacks is kept and
    // not drawn.
    l.Objects().clear();
    const DWORD last = h.chart.m_points.back()->dwTime;
    const int n = h.chart.PointCount();
    l.Append(Object(1, DrawLineAnchor{last, 1.0, 100.0f}));
    l.Append(Object(1, DrawLineAnchor{h.chart.m_points[static_cast<std::size_t>(n - 4)]->dwTime, 5.0, 100.0f}));
    l.Append(Object(1, DrawLineAnchor{last + 7, 0.0, 100.0f}));
    l.MapObjectsToPixels();
    ASSERT_EQ(l.GetPainter()->GetZones().size(), 2u);
    EXPECT_EQ(l.Objects()[0]->m_begin.dwTime, last);
    EXPECT_EQ(l.Objects()[0]->m_begin.dOffset, 1.0);
    EXPECT_EQ(l.Objects()[0]->m_pt1.x, l.GetLastX());
    EXPECT_EQ(l.Objects()[1]->m_begin.dwTime, last);
    EXPECT_EQ(l.Objects()[1]->m_begin.dOffset, 2.0);
    EXPECT_EQ(l.Objects()[1]->m_pt1.x, kind->SlotX(n + 1));
    EXPECT_EQ(l.Objects()[2]->m_begin.dwTime, last + 7);
}

// A segment placed by mouse on the live time-share chart is drawn along its line, moves by whole minutes, and a
// resize past the last minute pulls only that end back.
TEST_F(IntradayDrawTest, TimeShareSegmentPlacedMovedAndResizedByMouse) {
    FileWeek();
    // A chart wide enough for two pixels per minute, so that every minute has an x of its own.
    int slots = 0;
    {
        HostedFenShi probe(1000, 500);
        probe.Show(1);
        ASSERT_GT(probe.chart.m_dStep, 0.0);
        slots = static_cast<int>(std::lround(798 / probe.chart.m_dStep));
    }
    HostedFenShi h(202 + 2 * slots, 500);
    h.Show(1);
    h.Paint();
    CFenShiDrawLayer& l = h.layers[0];
    const double s = h.chart.m_dStep;
    ASSERT_EQ(s, 2.0);
    const int n = h.chart.PointCount();
    auto x = [&](int minute) { return static_cast<int>(minute * s + 101); };
    g_nFenShiDrawTool = 0;
    const POINT a{x(n / 4), h.Y(100.2)}, b{x(n / 2), h.Y(99.8)};
    Click(h, a.x, a.y);
    Mouse(h, WM_MOUSEMOVE, b.x, b.y);
    Click(h, b.x, b.y);
    PumpFor(20);
    ASSERT_EQ(l.GetCount(), 1);
    EXPECT_EQ(l.Objects()[0]->m_begin.dwTime, h.chart.m_points[static_cast<std::size_t>(n / 4)]->dwTime);
    EXPECT_EQ(l.Objects()[0]->m_end.dwTime, h.chart.m_points[static_cast<std::size_t>(n / 2)]->dwTime);
    h.Paint();
    SaveDrawingLayer(h, "fenshi-draw-segment");
    ExpectSegmentInk(h, *l.Objects()[0]);

    // Moved by 30 minutes and a bit.
    Drag(h, OnSegment(*l.Objects()[0], x(n / 3)), x(30) - 101 + 1);
    EXPECT_EQ(l.Objects()[0]->m_begin.dwTime, h.chart.m_points[static_cast<std::size_t>(n / 4 + 30)]->dwTime);
    EXPECT_EQ(l.Objects()[0]->m_end.dwTime, h.chart.m_points[static_cast<std::size_t>(n / 2 + 30)]->dwTime);

    // The end handle dragged right of the last minute: only the end comes back, onto the last minute.
    const POINT end = l.Objects()[0]->m_pt2;
    Mouse(h, WM_MOUSEMOVE, end.x, end.y);
    ASSERT_TRUE(l.m_bResizing);
    Mouse(h, WM_LBUTTONDOWN, end.x, end.y);
    Mouse(h, WM_LBUTTONUP, end.x, end.y);
    const int far = std::min(h.chart.m_nWidth - 102, x(n) + 40);
    Mouse(h, WM_MOUSEMOVE, far, end.y);
    Mouse(h, WM_LBUTTONDOWN, far, end.y);
    Mouse(h, WM_LBUTTONUP, far, end.y);
    PumpFor(20);
    EXPECT_EQ(l.Objects()[0]->m_begin.dwTime, h.chart.m_points[static_cast<std::size_t>(n / 4 + 30)]->dwTime);
    EXPECT_EQ(l.Objects()[0]->m_end.dwTime, h.chart.m_points.back()->dwTime);
}

// On the tick chart a point keeps its tick; two ticks of one second stand for the first; objects are drawn
// only while all their ticks are visible, unchanged when they come back.
TEST_F(IntradayDrawTest, TickSlotsVisibilityAndTicksOfOneSecond) {
    // Ticks every 20 s, except ids 21 and 22, which share one second.
    FileTicks(20, TickWave, 1);
    FileTicks(1, TickWave, 21);
    {
        std::vector<wire::TickPageEntry> rows(1);
        rows[0].nTime = kFirstTick + 21u * 20u;
        rows[0].fPrice = TickWave(22);
        rows[0].fVolume = 1.0f;
        rows[0].nIndex = 22;
        wire::TickPage head;
        head.nCodeId = kCode;
        head.nCount = 1;
        const FeedPage<wire::TickPage, wire::TickPageEntry> page(head, rows);
        ASSERT_TRUE(CData::GetInstance()->m_detail.SaveTickPage(kCode, page.get()));
    }
    FileTicks(40, TickWave, 23);
    HostedTickChart h(700, 400);
    h.Show();
    h.Paint();
    ASSERT_GT(h.N(), 30);
    CTickDrawLayer& l = h.layers[0];
    const auto* kind = static_cast<const CTickChartKind*>(l.GetChartKind());
    int second = -1; // the row of id 22
    for (int i = h.F(); i < h.F() + h.N(); ++i)
        if (h.chart.TickId(i) == 22)
            second = i;
    ASSERT_GT(second, h.F());
    ASSERT_EQ(h.T(second), h.T(second - 1));
    // A fractional step: the x of every tick names that tick again, and the mapping keeps it there.
    for (const double step : {3.0, 7.5, 4.3}) {
        h.chart.m_dStep = step;
        for (int k = 0; k < h.N(); ++k) {
            EXPECT_EQ(kind->NearestSlot(h.X(h.F() + k)), k) << step << " " << k;
            EXPECT_EQ(kind->SnapMappedX(h.X(h.F() + k)), h.X(h.F() + k)) << step << " " << k;
        }
    }
    h.chart.m_dStep = 7.5;
    // Placed on the second of the two ticks: stored with their second, drawn on the first.
    l.Append(Object(1, kind->AnchorOfPoint(POINT{h.X(second), h.Y(100.0f)}, 0)));
    l.MapObjectsToPixels();
    EXPECT_EQ(l.Objects()[0]->m_begin.dwTime, h.T(second));
    EXPECT_EQ(l.Objects()[0]->m_pt1.x, h.X(second - 1));

    // A segment from the 5th to the 12th visible tick: hidden while its begin tick is out of the window.
    l.Objects().clear();
    const int f = h.F();
    l.Append(Object(0, DrawLineAnchor{h.T(f + 5), 0.0, 100.2f}, DrawLineAnchor{h.T(f + 12), 0.0, 99.8f}));
    l.MapObjectsToPixels();
    ASSERT_EQ(l.GetPainter()->GetZones().size(), 1u);
    const POINT before1 = l.Objects()[0]->m_pt1, before2 = l.Objects()[0]->m_pt2;
    h.chart.m_ticks.nFirstVisible = f + 6;
    h.chart.m_ticks.nVisible -= 6;
    l.MapObjectsToPixels();
    EXPECT_TRUE(l.GetPainter()->GetZones().empty());
    EXPECT_EQ(l.Objects()[0]->m_begin.dwTime, h.T(f + 5));
    h.chart.m_ticks.nFirstVisible = f;
    h.chart.m_ticks.nVisible += 6;
    l.MapObjectsToPixels();
    ASSERT_EQ(l.GetPainter()->GetZones().size(), 1u);
    EXPECT_EQ(l.Objects()[0]->m_pt1.x, before1.x);
    EXPECT_EQ(l.Objects()[0]->m_pt2.x, before2.x);
    // One slot right of the newest visible tick folds onto the newest tick.
    const int last = h.F() + h.N() - 1;
    l.Objects().clear();
    l.Append(Object(1, DrawLineAnchor{h.T(last), 1.0, 100.0f}));
    l.MapObjectsToPixels();
    EXPECT_EQ(l.Objects()[0]->m_begin.dwTime, h.T(last));
    EXPECT_EQ(l.Objects()[0]->m_pt1.x, h.X(last));
}

// The properties' time snapping on the tick chart (one second at a time, at most 1,001), the clamp that keeps
// the width both ways, and the period code of the dialog.
TEST_F(IntradayDrawTest, TickClampAndPropertiesTimes) {
    // Ticks every 20 s, then a gap of 3,000 s, then more.
    FileTicks(30, TickWave, 1);
    {
        std::vector<wire::TickPageEntry> rows(5);
        for (int i = 0; i < 5; ++i) {
            rows[static_cast<std::size_t>(i)].nTime = kFirstTick + 30u * 20u + 3000u + static_cast<DWORD>(i) * 20u;
            rows[static_cast<std::size_t>(i)].fPrice = 100.0f;
            rows[static_cast<std::size_t>(i)].fVolume = 1.0f;
            rows[static_cast<std::size_t>(i)].nIndex = static_cast<std::uint32_t>(31 + i);
        }
        wire::TickPage head;
        head.nCodeId = kCode;
        head.nCount = 5;
        const FeedPage<wire::TickPage, wire::TickPageEntry> page(head, rows);
        ASSERT_TRUE(CData::GetInstance()->m_detail.SaveTickPage(kCode, page.get()));
    }
    HostedTickChart h(700, 400);
    h.Show();
    CTickDrawLayer& l = h.layers[0];
    const int f = h.F(), last = h.F() + h.N() - 1;
    const DWORD gapStart = kFirstTick + 30u * 20u;
    ASSERT_LE(h.T(f), gapStart);
    struct Case {
        std::int64_t typed, snapped;
    };
    const Case cases[] = {
        {std::int64_t{h.T(last)} + 500, h.T(last)},    // after the newest visible tick
        {std::int64_t{h.T(f)} - 500, h.T(f)},          // before the oldest
        {std::int64_t{h.T(f)} + 7, h.T(f) + 20},       // between two ticks: forward to the next
        {std::int64_t{gapStart} + 1, gapStart + 1002}, // inside a longer gap: where the 1,001st second leaves it
    };
    for (const Case& c : cases) {
        std::int64_t t = c.typed;
        l.SnapToTickTime(t);
        EXPECT_EQ(t, c.snapped) << c.typed;
    }
    EXPECT_EQ(l.GetChartKind()->GetPeriodCode(), -1);
    // A resized object past the newest tick keeps its width, as a dropped one does.
    const int xF = h.X(f), xL = h.X(last);
    ASSERT_GT(xL - xF, 30);
    const int w = (xL - xF) / 3;
    for (const bool keep : {true, false}) {
        POINT p1{xL - w, 50}, p2{xL + 10, 60};
        l.GetChartKind()->ClampToData(p1, p2, keep, 0);
        EXPECT_EQ(p2.x, xL);
        EXPECT_EQ(p1.x, xL - w - 10);
        POINT q1{xF - 10, 50}, q2{xF + w, 60};
        l.GetChartKind()->ClampToData(q1, q2, keep, 0);
        EXPECT_EQ(q1.x, xF);
        EXPECT_EQ(q2.x, xF + w + 10);
        // A one-click object's point is held between the oldest and the newest tick.
        POINT r1{xL + 40, 50}, r2{};
        l.GetChartKind()->ClampToData(r1, r2, keep, 1);
        EXPECT_EQ(r1.x, xL);
    }
}

// A segment placed by mouse on the live tick chart, drawn along its line; dropped past the newest tick it is
// shifted back whole. With the left axis hidden the plot starts at x 0.
TEST_F(IntradayDrawTest, TickSegmentPlacedAndDroppedByMouse) {
    FileTicks(300, TickWave);
    for (const bool axisHidden : {false, true}) {
        SCOPED_TRACE(axisHidden);
        CConfig::GetInstance()->m_nIntSettings[12] = axisHidden ? 1 : 0;
        HostedTickChart h(700, 400);
        h.Show();
        h.Paint();
        CTickDrawLayer& l = h.layers[0];
        const RECT plot = l.GetChartKind()->GetPlotRect(0);
        EXPECT_EQ(plot.left, h.chart.GetPlotLeft());
        EXPECT_EQ(plot.left, axisHidden ? 0 : 101);
        EXPECT_EQ(plot.right, plot.left + 700 - 101);
        const int f = h.F(), n = h.N();
        ASSERT_GT(n, 40);
        g_nTickDrawTool = 0;
        const POINT a{h.X(f + 10), h.Y(100.3f)}, b{h.X(f + 30), h.Y(99.7f)};
        Click(h, a.x, a.y);
        Mouse(h, WM_MOUSEMOVE, b.x, b.y);
        Click(h, b.x, b.y);
        PumpFor(20);
        ASSERT_EQ(l.GetCount(), 1);
        EXPECT_EQ(l.Objects()[0]->m_begin.dwTime, h.T(f + 10));
        EXPECT_EQ(l.Objects()[0]->m_end.dwTime, h.T(f + 30));
        h.Paint();
        if (!axisHidden)
            SaveDrawingLayer(h, "tick-draw-segment");
        ExpectSegmentInk(h, *l.Objects()[0]);
        // Dropped with its end well past the newest tick: it ends on the newest tick, 20 ticks wide.
        const int last = f + n - 1;
        const int shift = (last - (f + 30) + 5) * static_cast<int>(h.chart.m_dStep);
        Drag(h, OnSegment(*l.Objects()[0], h.X(f + 20)), shift);
        EXPECT_EQ(l.Objects()[0]->m_end.dwTime, h.T(last));
        EXPECT_EQ(l.Objects()[0]->m_begin.dwTime, h.T(last - 20));
        l.Objects().clear();
        CTickDrawLine::s_hotZone = CDrawLineHitZone{};
    }
}

// A delete-all on the time-share chart hides the Snail Calendar and tells the drawing-tool bar; the tick chart's
// leaves it shown.
TEST_F(IntradayDrawTest, DeleteAllAndTheSnailCalendar) {
    FileWeek();
    FileTicks(100, TickWave);
    ParentWnd bar;
    bar.CreatePopup(CRect(0, 0, 10, 10));
    SetDrawToolBarWnd(bar.GetSafeHwnd());
    HostedTickChart tick(600, 400);
    tick.Show();
    HostedFenShi fenshi(800, 400);
    fenshi.Show(1);
    g_bSnailCalendarShown = true;
    tick.layers[1].DeleteAll();
    EXPECT_TRUE(g_bSnailCalendarShown);
    EXPECT_EQ(bar.Count(WM_DRAW_TOOLBAR_STATE), 0);
    fenshi.layers[1].DeleteAll();
    EXPECT_FALSE(g_bSnailCalendarShown);
    ASSERT_EQ(bar.Count(WM_DRAW_TOOLBAR_STATE), 1);
    EXPECT_EQ(bar.received[0].wParam, 719u);
    EXPECT_EQ(bar.received[0].lParam, 0);
}

namespace {

// Places a horizontal line on pane 1 of a chart, changes the product away and back, then moves the splitter
// above pane 1: the line is reloaded from its file, follows the splitter, and the file is not written again.
template <class Hosted, class Layer>
void ExpectReloadAndSplitterMove(Hosted& h, Layer& pane1, const std::function<void(int)>& setProduct,
                                 const char* fileName) {
    ASSERT_TRUE(h.chart.m_panes[1]->bVisible);
    const RECT plot = pane1.GetChartKind()->GetPlotRect(1);
    const int x = pane1.GetChartKind()->SnapX((plot.left + plot.right) / 3);
    const int y = (plot.top + plot.bottom) / 2;
    pane1.OnLButtonDown(x, y);
    pane1.OnLButtonUp(x, y);
    ASSERT_EQ(pane1.GetCount(), 1);
    const DrawLineAnchor placed = pane1.Objects()[0]->m_begin;
    const fs::path file = fs::path(CStringToUtf8(pane1.GetChartKind()->GetFilePath(1)));
    EXPECT_EQ(file.filename().string(), fileName);
    ASSERT_TRUE(fs::exists(file));
    setProduct(klinetest::kOther);
    EXPECT_EQ(pane1.GetCount(), 0);
    setProduct(kCode);
    ASSERT_EQ(pane1.GetCount(), 1);
    EXPECT_EQ(pane1.Objects()[0]->m_begin.dwTime, placed.dwTime);
    EXPECT_NEAR(pane1.Objects()[0]->m_begin.fPrice, placed.fPrice, 1e-4);
    const auto written = fs::last_write_time(file);
    pane1.MapObjectsToPixels();
    const int before = pane1.Objects()[0]->m_pt1.y;
    CVirtualSplitterWnd& splitter = h.chart.m_panes[1]->splitter;
    RECT r = h.host.screen.GetWndRect(&splitter);
    r.top += 20;
    r.bottom += 20;
    h.host.screen.MoveWnd(&splitter, r);
    h.chart.OnSplitterMoved(1);
    EXPECT_NE(pane1.Objects()[0]->m_pt1.y, before);
    EXPECT_EQ(fs::last_write_time(file), written);
}

// The account folder of the drawn-object files, made for the test and removed after it.
struct AccountFolder {
    ProgramFolderLock lock;
    CString saved = CConfig::GetInstance()->m_strLoginAccount;
    fs::path path = fs::path(CStringToUtf8(GetAppDir())) / "UserData" / "intradaydrawtest";
    AccountFolder() {
        fs::remove_all(path);
        fs::create_directories(path);
        CConfig::GetInstance()->m_strLoginAccount = u"intradaydrawtest";
    }
    ~AccountFolder() {
        CConfig::GetInstance()->m_strLoginAccount = saved;
        fs::remove_all(path);
    }
};

} // namespace

TEST_F(IntradayDrawTest, TimeShareProductChangeReloadsAndSplitterMoveWritesNothing) {
    AccountFolder account;
    FileWeek();
    HostedFenShi h(1000, 500);
    h.chart.SetSubPaneCount(2);
    h.Show(1);
    h.Paint();
    g_nFenShiDrawTool = 1;
    ExpectReloadAndSplitterMove(
        h, h.layers[1], [&](int code) { h.chart.SetSymbol(code); }, (std::to_string(kCode) + "_1.xml").c_str());
}

TEST_F(IntradayDrawTest, TickProductChangeReloadsAndSplitterMoveWritesNothing) {
    AccountFolder account;
    FileTicks(200, TickWave);
    HostedTickChart h(700, 400);
    h.chart.SetSubPaneCount(2);
    h.Show();
    h.Paint();
    g_nTickDrawTool = 1;
    ExpectReloadAndSplitterMove(
        h, h.layers[1], [&](int code) { h.chart.SetSymbol(code); }, (std::to_string(kCode) + "_1.xml").c_str());
}

namespace {

// One object of every tool on a live chart: alone on pane 0 each gets its zone and puts ink inside the plot and
// none left of it or below it; all of them together make the picture. slotTime(k) is the time of the k-th slot,
// price(k) a price of row k in the pane's range.
template <class Hosted, class Layer>
void ExpectEveryToolInsideThePlot(Hosted& h, Layer& l, const std::function<DWORD(int)>& slotTime,
                                  const std::function<float(int)>& price, const std::string& picture) {
    const RECT plot = l.GetChartKind()->GetPlotRect(0);
    LayerBits bits;
    h.host.screen.GetLayerBits(1, &bits);
    const int width = bits.nWidth, height = bits.nHeight;
    auto layer = [&]() {
        LayerBits b;
        h.host.screen.GetLayerBits(1, &b);
        return std::vector<std::uint32_t>(b.pBits, b.pBits + static_cast<std::size_t>(width) * height);
    };
    h.Paint();
    const std::vector<std::uint32_t> bare = layer();
    std::vector<std::unique_ptr<CDrawLineObject>> all;
    for (int t = 0; t <= kDrawToolLastShape; ++t) {
        if (FindDrawTool(t) == nullptr || t == kDrawToolSnailCalendar || (t >= 11 && t <= 13))
            continue; // the regression tools need the chart's points, drawn by the K-line test
        SCOPED_TRACE(t);
        const int k = static_cast<int>(all.size());
        auto o = Object(t, DrawLineAnchor{slotTime(2 + (k % 9) * 4), 0.0, price(k / 9)},
                        DrawLineAnchor{slotTime(5 + (k % 9) * 4), 0.0, price(k / 9 + 1)});
        if (t == 22) {
            o->m_strText = u"Tx";
            o->m_font.lfHeight = -12;
        }
        l.Objects().clear();
        l.Append(std::make_unique<CDrawLineObject>(*o));
        l.MapObjectsToPixels();
        h.Paint();
        const std::vector<std::uint32_t> now = layer();
        auto ink = [&](int x, int y) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            return now[i] != bare[i];
        };
        EXPECT_EQ(l.GetPainter()->GetZones().size(), 1u);
        int inside = 0, outside = 0;
        for (int y = plot.top; y <= plot.bottom; ++y)
            for (int x = plot.left; x <= plot.right; ++x)
                inside += ink(x, y);
        for (int y = 0; y < plot.bottom; ++y)
            for (int x = 0; x < plot.left; ++x)
                outside += ink(x, y);
        for (int y = plot.bottom + 2; y < plot.bottom + 12 && y < height; ++y)
            for (int x = plot.left; x < plot.right; ++x)
                outside += ink(x, y);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
        all.push_back(std::move(o));
    }
    l.Objects() = std::move(all);
    l.MapObjectsToPixels();
    h.Paint();
    SaveDrawingLayer(h, picture);
}

} // namespace

TEST_F(IntradayDrawTest, EveryToolDrawsInsideThePlotOfTheTimeShareAndTickCharts) {
    FileWeek();
    FileTicks(200, TickWave);
    {
        HostedFenShi h(1000, 500);
        h.Show(1);
        h.chart.m_dStep = 2.0;
        h.Paint();
        ExpectEveryToolInsideThePlot(
            h, h.layers[0], [&](int k) { return h.chart.m_points[static_cast<std::size_t>(k * 5)]->dwTime; },
            [](int row) { return 100.25f - 0.12f * static_cast<float>(row); }, "fenshi-draw-every-tool");
    }
    {
        HostedTickChart h(900, 400);
        h.Show();
        h.chart.m_dStep = 6.0;
        h.Paint();
        ASSERT_GT(h.N(), 40);
        ExpectEveryToolInsideThePlot(
            h, h.layers[0], [&](int k) { return h.T(h.F() + k); },
            [](int row) { return 100.4f - 0.2f * static_cast<float>(row); }, "tick-draw-every-tool");
    }
}
