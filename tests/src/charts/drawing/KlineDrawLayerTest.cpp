// Drawing on the K-line chart: bar slots, anchors folded through the bar store, placing and moving by mouse on a
// live chart, the K-line painter's ordering and colours, the cycle tools through a zoom, the file names and the
// Snail Calendar.

#include <gtest/gtest.h>

#include "marketdata/ServerClock.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "charts/drawing/DrawLineFile.h"
#include "charts/drawing/KlineDrawLayer.h"
#include "core/AppDir.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "platform/gdi/MemoryDC.h"
#include "src/charts/kline/KLineTestSupport.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Contrast.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "textres/TextRes.h"

using namespace klinetest;
namespace fs = std::filesystem;

namespace {

constexpr DWORD kDay = 86400;
constexpr COLORREF kObjectRed = RGB(255, 0, 0);
constexpr COLORREF kCyan = RGB(0, 200, 255);

// A live K-line chart on a bare screen with its five drawing layers, daily bars from the store.
struct DrawnChart : HostedChart {
    CKlineDrawLayer layers[CKLineWnd::kPaneCount];
    explicit DrawnChart(int width = 640, int height = 420) : HostedChart(width, height) {
        chart.m_pDrawLayers = layers;
        for (int p = 0; p < CKLineWnd::kPaneCount; ++p)
            layers[p].SetChart(&chart, p);
    }
    ~DrawnChart() { chart.m_pDrawLayers = nullptr; }
    CKlineDrawLayer& Main() { return layers[0]; }
    int F() const { return chart.m_bars.nFirstVisible; }
    int N() const { return chart.m_bars.nVisible; }
    DWORD T(int i) const { return chart.m_bars.rows[static_cast<std::size_t>(i)].m_dwTime; }
    int Pitch() const { return chart.m_nBarWidth + chart.m_nHalfGap; }
    int SlotX(int i) const { return chart.IndexToX(i) + chart.m_nHalfGap / 2; }
    int YOf(float price, int pane = 0) const {
        return CKLineWnd::SnapToInteger(chart.ValueToY(chart.ToAxisValue(price, pane, -1), pane));
    }
    void Mouse(UINT message, int x, int y) { host.Send(message, x, y, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0); }
    void Click(int x, int y) {
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y);
        Mouse(WM_LBUTTONUP, x, y);
    }
    void PaintDrawings() {
        host.screen.InvalidateWnd(0, &chart, nullptr);
        host.Paint();
    }
    // Ink of the drawing layer that the bare chart body does not have (layer 1 over layer 0).
    bool Ink(int x, int y) { return Pixel(1, x, y) != Pixel(0, x, y); }
};

// Bars of every day from kStart - 99 days to kStart.
void FileDailyBars(int count = 100) {
    FileBars(kCode, PERIOD_DAY, WaveRows(kStart - static_cast<DWORD>(count - 1) * kDay, kDay, count));
}

std::unique_ptr<CDrawLineObject> KlineObject(int type, DrawLineAnchor begin, DrawLineAnchor end = {}) {
    auto o = std::make_unique<CDrawLineObject>();
    o->m_nToolType = type;
    o->m_begin = begin;
    o->m_end = end;
    o->m_clr = o->m_clr2 = kObjectRed;
    return o;
}

// Records what the drawing-tool bar is sent.
class ToolBarWnd : public ParentWnd {};

class KlineDrawTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        CConfig::GetInstance()->m_nIntSettings[12] = 0; // the price axis on the left: A = 81
        g_nKlineDrawTool = kDrawToolNone;
        CKlineDrawLine::s_hotZone = CDrawLineHitZone{};
        g_bSnailCalendarShown = false;
        g_tSnailCalendarBase = 0;
    }
    void TearDown() override {
        SetDrawToolBarWnd(nullptr);
        g_nKlineDrawTool = kDrawToolNone;
        g_bSnailCalendarShown = false;
        ChartTest::TearDown();
    }
};

} // namespace

TEST_F(KlineDrawTest, BarSlotsDataEndAndSnapping) {
    FileDailyBars();
    struct Case {
        int w;
        bool axisLeft;
        int slotF, slotF1; // slot x of bars F and F + 1
    };
    const Case cases[] = {{5, true, 82, 89}, {5, false, 1, 8}, {9, true, 83, 96}, {1, true, 81, 82}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "W " << c.w << (c.axisLeft ? " left axis" : " right axis"));
        CConfig::GetInstance()->m_nIntSettings[12] = c.axisLeft ? 0 : 1;
        DrawnChart d;
        d.Show();
        ASSERT_GT(d.N(), 3);
        d.chart.m_nBarWidth = c.w;
        d.chart.m_nHalfGap = c.w / 2;
        CKlineDrawLayer& l = d.Main();
        const int f = d.F(), p = d.Pitch();
        EXPECT_EQ(l.SnapToBarSlot(d.chart.IndexToX(f)), c.slotF);
        EXPECT_EQ(l.SnapToBarSlot(d.chart.IndexToX(f) + p - 1), c.slotF);
        EXPECT_EQ(l.SnapToBarSlot(d.chart.IndexToX(f + 1)), c.slotF1);
        // The data end is the right end of the last visible bar.
        EXPECT_EQ(l.GetLastX(), d.chart.IndexToX(f + d.N()) - c.w / 2);
        // A second point in the blank slots stays there, not at the last bar; past the plot it is held to the plot's
        // last slot.
        const RECT plot = l.GetChartKind()->GetPlotRect(0);
        const int lastPoint = l.GetChartKind()->GetLastPointX();
        EXPECT_LE(lastPoint, plot.right);
        EXPECT_GT(lastPoint + p, plot.right);
        if (d.SlotX(f + d.N() + 1) < plot.right) { // the bars as the chart laid them out, a blank right of them
            EXPECT_EQ(l.SnapToBarSlot(d.SlotX(f + d.N() + 1), true), d.SlotX(f + d.N() + 1));
            EXPECT_EQ(l.SnapToBarSlot(d.chart.m_nWidth, true), lastPoint);
        }
        EXPECT_EQ(plot.left, c.axisLeft ? 81 : 0);
        EXPECT_EQ(plot.top, d.chart.GetPanePlotTop(0));
        EXPECT_EQ(plot.right - plot.left, d.chart.m_nWidth - 81);
        EXPECT_EQ(plot.bottom, plot.top + d.chart.GetPanePlotHeight(0));
    }
}

// Offsets fold into bar times through the bar store at the mapping pass; an anchor whose bar is not stored
// leaves its object undrawn and unchanged.
TEST_F(KlineDrawTest, AnchorsFoldIntoStoredBars) {
    FileDailyBars();
    DrawnChart d;
    d.Show();
    const int f = d.F(), last = d.chart.m_bars.nFirstFilled + d.chart.m_bars.nFilled - 1;
    ASSERT_GE(f, 3);
    ASSERT_EQ(d.T(last), kStart);
    struct Case {
        const char* what;
        DWORD time;
        double offset;
        int bar;    // the bar it folds to; -1: not stored
        int beyond; // the bars still to come right of the last one, kept in the offset
    };
    const Case cases[] = {
        {"five bars right of F", d.T(f), 5.0, f + 5, 0},
        {"3.7 bars: the fraction is dropped", d.T(f), 3.7, f + 3, 0},
        {"ten bars from four before the last", d.T(last - 4), 10.0, last, 6},
        {"two bars left of F", d.T(f), -2.0, f - 2, 0},
        {"a time between two bars", d.T(f) + 3600, 0.0, -1, 0},
    };
    CKlineDrawLayer& l = d.Main();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        l.Objects().clear();
        l.Append(KlineObject(1, DrawLineAnchor{c.time, c.offset, 1250.0f}));
        l.Objects()[0]->m_pt1 = POINT{-7, -7};
        l.MapObjectsToPixels();
        const CDrawLineObject& o = *l.Objects()[0];
        if (c.bar < 0) {
            EXPECT_TRUE(l.GetPainter()->GetZones().empty());
            EXPECT_EQ(o.m_begin.dwTime, c.time);
            EXPECT_EQ(o.m_pt1.x, -7);
            continue;
        }
        ASSERT_EQ(l.GetPainter()->GetZones().size(), 1u);
        EXPECT_EQ(o.m_begin.dwTime, d.T(c.bar));
        EXPECT_EQ(o.m_begin.dOffset, static_cast<double>(c.beyond));
        EXPECT_EQ(o.m_pt1.x, d.SlotX(c.bar + c.beyond));
        EXPECT_EQ(o.m_pt1.y, d.YOf(1250.0f));
        // Folded again (the next mapping pass), it stays where it is.
        l.MapObjectsToPixels();
        EXPECT_EQ(l.Objects()[0]->m_pt1.x, d.SlotX(c.bar + c.beyond));
    }
    // An arrow is drawn 8 pixels left of its slot, so that its glyph is centred on the bar.
    l.Objects().clear();
    l.Append(KlineObject(19, DrawLineAnchor{d.T(f + 2), 0.0, 1250.0f}));
    l.MapObjectsToPixels();
    EXPECT_EQ(l.Objects()[0]->m_pt1.x, d.SlotX(f + 2) - 8);
    // A chart without bars maps nothing: the zones stay.
    d.chart.m_bars.nVisible = 0;
    l.Objects().clear();
    l.MapObjectsToPixels();
    EXPECT_EQ(l.GetPainter()->GetZones().size(), 1u);
}

// A segment placed by two clicks on the live chart becomes anchors on its bars, is drawn along its line and
// nowhere else, moves by whole bars, and is pulled back when dropped right of the data.
TEST_F(KlineDrawTest, SegmentPlacedAndMovedByMouseOnTheLiveChart) {
    FileDailyBars();
    DrawnChart d;
    d.Show();
    d.PaintDrawings();
    const int f = d.F();
    const POINT a{d.SlotX(f + 5), d.YOf(1262.0f)};
    const POINT b{d.SlotX(f + 25), d.YOf(1238.0f)};
    g_nKlineDrawTool = 0;
    d.Click(a.x, a.y);
    d.Mouse(WM_MOUSEMOVE, b.x, b.y);
    d.Click(b.x, b.y);
    PumpFor(20);
    ASSERT_EQ(d.Main().GetCount(), 1);
    EXPECT_EQ(g_nKlineDrawTool, kDrawToolNone);
    const CDrawLineObject& o = *d.Main().Objects()[0];
    EXPECT_EQ(o.m_begin.dwTime, d.T(f + 5));
    EXPECT_EQ(o.m_end.dwTime, d.T(f + 25));
    EXPECT_EQ(o.m_begin.dOffset, 0.0);
    EXPECT_EQ(d.host.parent.Count(WM_DRAW_TOOL_DONE), 1);

    d.PaintDrawings();
    LayerBits bits;
    d.host.screen.GetLayerBits(1, &bits);
    EXPECT_FALSE(SaveSnapshot("kline-draw-segment", bits.nWidth, bits.nHeight, bits.pBits, bits.nWidth * 4).empty());
    // Ink along the line (within a pixel of it at every tenth column), none away from it.
    int along = 0;
    for (int x = a.x + 2; x < b.x - 2; x += 10) {
        const int y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        along += d.Ink(x, y) || d.Ink(x, y - 1) || d.Ink(x, y + 1);
    }
    EXPECT_EQ(along, (b.x - 4 - a.x - 2 + 9) / 10);
    for (int x = a.x; x < b.x; x += 7) {
        const int y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        EXPECT_FALSE(d.Ink(x, y - 12)) << x;
        EXPECT_FALSE(d.Ink(x, y + 12)) << x;
    }
    EXPECT_FALSE(d.Ink(a.x - 6, a.y));
    EXPECT_FALSE(d.Ink(b.x + 6, b.y));

    // Picked up on the line, dropped three bars and a bit to the right: it moves by three whole bars.
    const POINT mid{d.SlotX(f + 15), (a.y + b.y) / 2};
    const POINT onLine{mid.x, a.y + (b.y - a.y) * (mid.x - a.x) / (b.x - a.x)};
    d.Click(onLine.x, onLine.y);
    d.Mouse(WM_MOUSEMOVE, onLine.x + 3 * d.Pitch() + 2, onLine.y);
    d.Click(onLine.x + 3 * d.Pitch() + 2, onLine.y);
    PumpFor(20);
    ASSERT_EQ(d.Main().GetCount(), 1);
    EXPECT_EQ(d.Main().Objects()[0]->m_begin.dwTime, d.T(f + 8));
    EXPECT_EQ(d.Main().Objects()[0]->m_end.dwTime, d.T(f + 28));

    // Dropped with its end in the blank right of the visible bars: it stays there, its end on the bar still to come
    // six bars right of the last one, its width kept.
    const CDrawLineObject& moved = *d.Main().Objects()[0];
    const POINT p1 = moved.m_pt1, p2 = moved.m_pt2;
    const POINT grab{(p1.x + p2.x) / 2, p1.y + (p2.y - p1.y) * ((p1.x + p2.x) / 2 - p1.x) / (p2.x - p1.x)};
    d.Click(grab.x, grab.y);
    const int dropX = grab.x + (f + d.N() - 1 - (f + 28) + 6) * d.Pitch();
    d.Mouse(WM_MOUSEMOVE, dropX, grab.y);
    d.Click(dropX, grab.y);
    PumpFor(20);
    const int lastVisible = f + d.N() - 1;
    ASSERT_GT(d.Main().GetChartKind()->GetLastPointX(), d.SlotX(lastVisible + 6)) << "no blank of six bars";
    EXPECT_EQ(d.Main().Objects()[0]->m_end.dwTime, d.T(lastVisible));
    EXPECT_EQ(d.Main().Objects()[0]->m_end.dOffset, 6.0);
    EXPECT_EQ(d.Main().Objects()[0]->m_begin.dwTime, d.T(lastVisible - 14));
    EXPECT_EQ(d.Main().Objects()[0]->m_pt2.x, d.SlotX(lastVisible + 6));
}

// Speed lines, Gann fans, regressions and cycle lines given right to left are drawn from their left point on
// the K-line chart; the time-share painter draws nothing for them.
TEST_F(KlineDrawTest, ReversedFansAreDrawnFromTheirLeftPoint) {
    const RECT plot{50, 10, 450, 290};
    auto inked = [&](CFenShiDrawLine& painter, int type) {
        MemoryDC canvas(500, 300);
        canvas.dc.FillSolidRect(0, 0, 500, 300, RGB(255, 255, 255));
        painter.SetPlotRect(plot);
        CDrawLineHitZone z;
        z.nType = type;
        z.pt1 = POINT{300, 200};
        z.pt2 = POINT{150, 100};
        z.crColor = kObjectRed;
        painter.DrawZone(&canvas.dc, z);
        int ink = 0;
        for (int y = plot.top; y < plot.bottom; ++y)
            for (int x = plot.left; x < plot.right; ++x)
                ink += canvas.Raw(x, y) != RGB(255, 255, 255);
        return ink;
    };
    for (const int type : {5, 7, 14}) {
        SCOPED_TRACE(type);
        CKlineDrawLine kline;
        CFenShiDrawLine fenshi;
        EXPECT_GT(inked(kline, type), 100);
        EXPECT_EQ(inked(fenshi, type), 0);
    }
    // The hit test follows the drawing: the K-line fan is found on its base line right of the left point.
    CKlineDrawLine kline;
    kline.SetPlotRect(plot);
    kline.AddZone(POINT{300, 200}, POINT{150, 100}, 7, kObjectRed, nullptr);
    const POINT onBase{200, 100 + (200 - 100) * (200 - 150) / (300 - 150)};
    EXPECT_TRUE(kline.HitTest(onBase.x, onBase.y));
}

// A Gann fan placed right to left is stored with its left point first.
TEST_F(KlineDrawTest, PlacedFanKeepsItsLeftPointFirst) {
    FileDailyBars();
    DrawnChart d;
    d.Show();
    d.PaintDrawings();
    const int f = d.F();
    g_nKlineDrawTool = 7;
    d.Click(d.SlotX(f + 30), d.YOf(1240.0f));
    d.Mouse(WM_MOUSEMOVE, d.SlotX(f + 10), d.YOf(1260.0f));
    d.Click(d.SlotX(f + 10), d.YOf(1260.0f));
    ASSERT_EQ(d.Main().GetCount(), 1);
    EXPECT_EQ(d.Main().Objects()[0]->m_begin.dwTime, d.T(f + 10));
    EXPECT_EQ(d.Main().Objects()[0]->m_end.dwTime, d.T(f + 30));
}

// A Cycle Line over three bars spans three bars again after the candles widen.
TEST_F(KlineDrawTest, CycleLineStaysOnWholeBarsThroughAZoom) {
    FileDailyBars(300);
    DrawnChart d;
    d.chart.m_nBarWidth = 7;
    d.chart.m_nHalfGap = 3;
    d.Show();
    const int last = d.F() + d.N() - 1;
    d.Main().Append(
        KlineObject(14, DrawLineAnchor{d.T(last - 8), 0.0, 1250.0f}, DrawLineAnchor{d.T(last - 5), 0.0, 1250.0f}));
    // A Fibonacci Cycle whose bar is not loaded: the re-grid leaves its anchors alone (its pixels are stale).
    const DWORD notABar = d.T(last - 3) + 3600;
    d.Main().Append(KlineObject(15, DrawLineAnchor{notABar, 0.0, 1250.0f}, DrawLineAnchor{notABar, 0.0, 1250.0f}));
    d.Main().MapObjectsToPixels();
    EXPECT_EQ(d.Main().Objects()[0]->m_pt2.x - d.Main().Objects()[0]->m_pt1.x, 3 * 10);
    d.chart.ZoomIn();
    ASSERT_EQ(d.chart.m_nBarWidth, 9);
    d.PaintDrawings();
    const CDrawLineObject& o = *d.Main().Objects()[0];
    EXPECT_EQ(o.m_pt2.x - o.m_pt1.x, 3 * 13);
    EXPECT_EQ(o.m_pt1.x, d.SlotX(d.F() + d.N() - 1 - 8));
    EXPECT_EQ(o.m_pt1.x - d.chart.IndexToX(d.F() + d.N() - 1 - 8), 4 / 2);
    EXPECT_EQ(d.Main().GetPainter()->m_dSlotWidth, 13.0);
    EXPECT_EQ(d.Main().Objects()[1]->m_begin.dwTime, notABar);
    EXPECT_EQ(d.Main().Objects()[1]->m_begin.dOffset, 0.0);
    EXPECT_EQ(d.Main().GetPainter()->GetZones().size(), 1u);
}

// A Cycle Line and a Fibonacci Cycle that start left of the first visible bar keep their bars through many
// paints (each paint re-grids them and takes their anchors back from their pixels), and are found at those bars
// when the chart scrolls back to them.
TEST_F(KlineDrawTest, CycleToolsLeftOfThePlotStayOnTheirBarsOverManyPaints) {
    FileDailyBars(300);
    DrawnChart d;
    d.Show();
    const int f = d.F();
    ASSERT_GT(f, 10);
    const DWORD begins[2] = {d.T(f - 4), d.T(f - 7)};
    const DWORD end = d.T(f + 3);
    d.Main().Append(KlineObject(14, DrawLineAnchor{begins[0], 0.0, 1250.0f}, DrawLineAnchor{end, 0.0, 1250.0f}));
    // The Fibonacci Cycle is placed with one click: its first point is all it has.
    d.Main().Append(KlineObject(15, DrawLineAnchor{begins[1], 0.0, 1250.0f}, DrawLineAnchor{begins[1], 0.0, 1250.0f}));
    const int firstIndex[2] = {f - 4, f - 7};
    const int lastIndex = f + 3;
    for (int paint = 0; paint < 12; ++paint) {
        SCOPED_TRACE(paint);
        d.PaintDrawings();
        for (int k = 0; k < 2; ++k) {
            const CDrawLineObject& o = *d.Main().Objects()[static_cast<std::size_t>(k)];
            EXPECT_EQ(o.m_pt1.x, d.SlotX(firstIndex[k])) << "tool " << o.m_nToolType;
            if (k == 0) {
                EXPECT_EQ(o.m_pt2.x, d.SlotX(lastIndex));
            }
        }
    }
    // The anchors the file would take name the same bars.
    for (int k = 0; k < 2; ++k) {
        DrawLineAnchor a = d.Main().Objects()[static_cast<std::size_t>(k)]->m_begin;
        ASSERT_TRUE(d.Main().GetChartKind()->NormalizeAnchor(a));
        EXPECT_EQ(a.dwTime, begins[k]);
    }
    // Scrolled back half a page: the first point is on screen at its own bar.
    d.chart.ScrollHalfPageLeft();
    d.PaintDrawings();
    ASSERT_NE(d.F(), f);
    for (int k = 0; k < 2; ++k) {
        const CDrawLineObject& o = *d.Main().Objects()[static_cast<std::size_t>(k)];
        int index = -1;
        for (int i = 0; i < static_cast<int>(d.chart.m_bars.rows.size()); ++i)
            if (d.T(i) == begins[k])
                index = i;
        ASSERT_GE(index, d.F());
        EXPECT_EQ(o.m_pt1.x, d.SlotX(index));
    }
    LayerBits bits;
    d.host.screen.GetLayerBits(1, &bits);
    ASSERT_NE(bits.pBits, nullptr);
    EXPECT_FALSE(
        SaveSnapshot("kline-cycle-tools-after-scrolling", bits.nWidth, bits.nHeight, bits.pBits, bits.nWidth * 4)
            .empty());
}

// Texts show the colour picked for them, arrows their colour through the XOR glyph, ratio labels their
// object's colour: on creation, load and theme change, with the chosen colour kept in the object.
TEST_F(KlineDrawTest, TextsArrowsAndLabelsShowTheirColour) {
    FileDailyBars();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        DrawnChart d;
        d.Show();
        d.PaintDrawings();
        const int f = d.F();
        CKlineDrawLayer& l = d.Main();
        const COLORREF bg = DrawBackgroundColor();
        // A new arrow takes the new-object colour, shown through the XOR glyph.
        l.m_crNew = kCyan;
        g_nKlineDrawTool = 19;
        d.Click(d.SlotX(f + 4), d.YOf(1250.0f));
        ASSERT_EQ(l.GetCount(), 1);
        EXPECT_EQ(l.Objects()[0]->m_clr2, kCyan);
        EXPECT_EQ(l.Objects()[0]->m_clr, XorColor(kCyan, bg));
        // Loaded texts and labels: display colour = chosen colour.
        l.Append(KlineObject(22, DrawLineAnchor{d.T(f + 10), 0.0, 1265.0f}));
        l.Objects()[1]->m_strText = u"WWWW";
        l.Objects()[1]->m_font.lfHeight = -20;
        l.Objects()[1]->m_font.lfWeight = FW_BOLD;
        l.Append(KlineObject(8, DrawLineAnchor{d.T(f + 20), 0.0, 1235.0f}, DrawLineAnchor{d.T(f + 30), 0.0, 1265.0f}));
        l.OnThemeChanged();
        EXPECT_EQ(l.Objects()[1]->m_clr, kObjectRed);
        EXPECT_EQ(l.Objects()[2]->m_clr, kObjectRed);
        EXPECT_EQ(l.Objects()[0]->m_clr, XorColor(kCyan, bg));
        d.PaintDrawings();
        auto count = [&](COLORREF c, RECT r) {
            int n = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    n += d.Pixel(1, x, y) == c;
            return n;
        };
        const POINT arrow = l.Objects()[0]->m_pt1;
        EXPECT_GT(count(kCyan, RECT{arrow.x, arrow.y, arrow.x + 16, arrow.y + 16}), 10);
        const POINT text = l.Objects()[1]->m_pt1;
        EXPECT_GT(count(kObjectRed, RECT{text.x, text.y, text.x + 60, text.y + 24}), 20);
        // The level labels at the plot's left edge show the object's colour, not its XOR.
        const RECT plot = l.GetChartKind()->GetPlotRect(0);
        const int top = std::min(l.Objects()[2]->m_pt1.y, l.Objects()[2]->m_pt2.y);
        const int bottom = std::max(l.Objects()[2]->m_pt1.y, l.Objects()[2]->m_pt2.y);
        EXPECT_GT(count(kObjectRed, RECT{plot.left + 1, top + 2, plot.left + 40, bottom}), 10);
        EXPECT_EQ(count(XorColor(kObjectRed, bg), RECT{plot.left + 1, top + 2, plot.left + 40, bottom}), 0);
        if (theme == 1) {
            LayerBits bits;
            d.host.screen.GetLayerBits(1, &bits);
            SaveSnapshot("kline-draw-colours-dark", bits.nWidth, bits.nHeight, bits.pBits, bits.nWidth * 4);
        }
    }
}

// Pane 0 and pane 2 of a product have files of their own; the custom multiplier is not in the name.
TEST_F(KlineDrawTest, FileNamesOfThePanes) {
    const ProgramFolderLock folderLock;
    CConfig* config = CConfig::GetInstance();
    const CString savedAccount = config->m_strLoginAccount;
    const fs::path account = fs::path(CStringToUtf8(GetAppDir())) / "UserData" / "klinedrawtest";
    fs::remove_all(account);
    fs::create_directories(account);
    config->m_strLoginAccount = u"klinedrawtest";
    DrawnChart d;
    d.chart.m_nId = 101;
    struct Case {
        int period, minutes, pane;
        const char* name;
    };
    const Case cases[] = {{5, 0, 0, "101_5.xml"},    {5, 0, 2, "101_5_2.xml"},    {16, 5, 0, "101_16.xml"},
                          {16, 10, 0, "101_16.xml"}, {16, 10, 4, "101_16_4.xml"}, {1, 0, 1, "101_1_1.xml"}};
    for (const Case& c : cases) {
        d.chart.m_nPeriod = c.period;
        d.chart.m_nCustomMinutes = c.minutes;
        EXPECT_EQ(CStringToUtf8(d.layers[c.pane].GetChartKind()->GetFilePath(c.pane)),
                  (account / "DrawLineData" / c.name).string());
    }
    d.chart.m_nId = 0;
    EXPECT_TRUE(d.Main().GetChartKind()->GetFilePath(0).IsEmpty());
    config->m_strLoginAccount = savedAccount;
    fs::remove_all(account);
}

// Now is the server's clock once the server told it (the bars carry its times), the machine's before.
TEST(SnailCalendar, CountsFromTheServersNow) {
    SetTradeClock(0, 0);
    const std::int64_t machine = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_LE(std::abs(CKlineDrawLine::CalendarNow() - machine), 5);
    const std::int64_t server = 1772496000; // 2026-03-03 00:00 UTC, months from the machine's clock
    SetTradeClock(server, GetTickCount());
    EXPECT_LE(std::abs(CKlineDrawLine::CalendarNow() - server), 5);
    SetTradeClock(0, 0);
}

// The projected dates of the calendar in local time: whole days added from the base, the last 8 characters of
// "%Y-%m-%d" shown; a time the local calendar cannot represent prints nothing.
TEST(SnailCalendar, DatesFromTheBase) {
    const char* savedTz = std::getenv("TZ");
    const std::string saved = savedTz ? savedTz : "";
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    std::tm base{};
    base.tm_year = 124;
    base.tm_mon = 0;
    base.tm_mday = 1;
    const std::int64_t t = std::mktime(&base);
    EXPECT_EQ(CStringToUtf8(CKlineDrawLine::CalendarDate(t)), "24-01-01");
    const char* sun[9] = {"24-01-26", "24-02-05", "24-02-13", "24-02-26", "24-03-12",
                          "24-03-31", "24-04-25", "24-05-26", "24-07-05"};
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(CStringToUtf8(CKlineDrawLine::CalendarDate(CKlineDrawLine::CalendarCell(t, 0, r))), sun[r]) << r;
    // The last row of each column: 186, 219, 652 and 434 days.
    EXPECT_EQ(CKlineDrawLine::CalendarCell(t, 1, 8) - t, 219 * std::int64_t{kDay});
    EXPECT_EQ(CKlineDrawLine::CalendarCell(t, 2, 8) - t, 652 * std::int64_t{kDay});
    EXPECT_EQ(CKlineDrawLine::CalendarCell(t, 3, 8) - t, 434 * std::int64_t{kDay});
    EXPECT_TRUE(CKlineDrawLine::CalendarDate(std::int64_t{1} << 62).IsEmpty());
    if (savedTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Command 719 toggles the box on the main pane and tells the drawing-tool bar each time; a delete-all hides it
// and tells the bar too. The box starts at the plot's left edge (x 0 with the axis on the right).
TEST_F(KlineDrawTest, SnailCalendarToggleAndDeleteAll) {
    FileDailyBars();
    ToolBarWnd bar;
    bar.CreatePopup(CRect(0, 0, 10, 10));
    SetDrawToolBarWnd(bar.GetSafeHwnd());
    const COLORREF colour = RGB(250, 220, 40);
    CConfig::GetInstance()->m_clrScheme[5] = colour;
    for (const bool axisLeft : {true, false}) {
        SCOPED_TRACE(axisLeft);
        CConfig::GetInstance()->m_nIntSettings[12] = axisLeft ? 0 : 1;
        bar.received.clear();
        DrawnChart d;
        d.Show();
        d.PaintDrawings();
        const int left = axisLeft ? 81 : 0;
        const int top = d.chart.GetPanePlotTop(0);
        EXPECT_NE(d.Pixel(1, left + 100, top), colour);
        d.Main().ShowSnailCalendar();
        EXPECT_TRUE(g_bSnailCalendarShown);
        d.PaintDrawings();
        // The frame: top edge and left edge of 212 x 144 at the plot's top left, nothing right of it.
        EXPECT_EQ(d.Pixel(1, left + 100, top), colour);
        EXPECT_EQ(d.Pixel(1, left, top + 70), colour);
        EXPECT_EQ(d.Pixel(1, left + 211, top + 70), colour);
        EXPECT_EQ(d.Pixel(1, left + 100, top + 143), colour);
        EXPECT_NE(d.Pixel(1, left + 213, top + 70), colour);
        EXPECT_NE(d.Pixel(1, left + 100, top + 145), colour);
        if (!axisLeft) {
            LayerBits bits;
            d.host.screen.GetLayerBits(1, &bits);
            SaveSnapshot("kline-snail-calendar", bits.nWidth, bits.nHeight, bits.pBits, bits.nWidth * 4);
        }
        d.Main().ShowSnailCalendar();
        EXPECT_FALSE(g_bSnailCalendarShown);
        d.PaintDrawings();
        EXPECT_NE(d.Pixel(1, left + 100, top), colour);
        d.Main().ShowSnailCalendar();
        d.layers[3].DeleteAll();
        EXPECT_FALSE(g_bSnailCalendarShown);
        // A delete-all with the box hidden tells nothing.
        d.Main().DeleteAll();
        ASSERT_EQ(bar.Count(WM_DRAW_TOOLBAR_STATE), 4);
        const LPARAM expected[4] = {1, 0, 1, 0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bar.received[static_cast<std::size_t>(i)].wParam, 719u);
            EXPECT_EQ(bar.received[static_cast<std::size_t>(i)].lParam, expected[i]);
        }
    }
}

// The box's column titles are words of the interface's language, in each of the three.
TEST_F(KlineDrawTest, SnailCalendarTitlesInTheInterfaceLanguage) {
    FileDailyBars();
    CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
    const struct {
        int lang;
        std::vector<std::string> titles;
    } cases[] = {
        {0, {"太阳", "月亮", "水星2", "水星1"}},
        {1, {"太陽", "月亮", "水星2", "水星1"}},
        {2, {"Sun", "Moon", "Mer2", "Mer1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        CTextRes::GetInstance()->SetLangType(c.lang);
        std::vector<std::string> drawn;
        SetDrawnTextListener([&](const DrawnTextRun& run) { drawn.push_back(CStringToUtf8(run.text)); });
        DrawnChart d;
        d.Show();
        d.Main().ShowSnailCalendar();
        d.PaintDrawings();
        SetDrawnTextListener(nullptr);
        // The date line, then each column's title followed by its nine dates.
        std::vector<std::string> titles;
        for (std::size_t i = 1; i < drawn.size() && titles.size() < c.titles.size(); i += 10)
            titles.push_back(drawn[i]);
        EXPECT_EQ(titles, c.titles) << drawn.size() << " runs";
        if (c.lang == 0) {
            LayerBits bits;
            d.host.screen.GetLayerBits(1, &bits);
            SaveSnapshot("kline-snail-calendar-zh", bits.nWidth, bits.nHeight, bits.pBits, bits.nWidth * 4);
        }
        d.Main().ShowSnailCalendar();
    }
    CTextRes::GetInstance()->SetLangType(0);
    CTextRes::SetLangDir(CString());
}

// The Snail Calendar over candles: the box stands on the chart's ground, so no candle runs through its dates, and
// its words read on it as figures must.
TEST_F(KlineDrawTest, SnailCalendarHidesTheCandlesUnderItsDates) {
    FileDailyBars();
    DrawnChart d;
    d.Show();
    d.Main().ShowSnailCalendar();
    d.PaintDrawings();
    const auto layer = [&](int n) {
        LayerBits bits;
        d.host.screen.GetLayerBits(n, &bits);
        Picture picture;
        picture.width = bits.nWidth;
        picture.height = bits.nHeight;
        picture.pixels.assign(bits.pBits, bits.pBits + static_cast<std::size_t>(bits.nWidth) * bits.nHeight);
        return picture;
    };
    const Picture chart = layer(0);
    const Picture drawn = layer(1);
    SaveSnapshot("kline-snail-calendar-over-candles", drawn.width, drawn.height, drawn.pixels.data(),
                 drawn.width * 4);
    const int left = d.chart.GetPlotLeft();
    const int top = d.chart.GetPanePlotTop(0);
    const CRect inside(left + 1, top + 1, left + CKlineDrawLine::kCalendarWidth - 1,
                       top + CKlineDrawLine::kCalendarHeight - 1);
    const COLORREF ground = DrawBackgroundColor();
    const COLORREF words = CKlineDrawLine::CalendarColor();
    // The candles' colours under the box, on the bare chart (the grid's greys aside: the words' smoothed edges
    // share them).
    const auto grey = [](COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); };
    std::vector<COLORREF> under;
    chart.Count(inside, [&](COLORREF c) {
        if (!grey(c) && c != words && std::find(under.begin(), under.end(), c) == under.end())
            under.push_back(c);
        return false;
    });
    ASSERT_FALSE(under.empty()) << "no candle runs under the box: nothing to look at";
    std::vector<COLORREF> through;
    drawn.Count(inside, [&](COLORREF c) {
        if (std::find(under.begin(), under.end(), c) != under.end())
            through.push_back(c);
        return false;
    });
    EXPECT_TRUE(through.empty()) << "candles show through the dates: " << testing::PrintToString(through);
    EXPECT_EQ(Contrast::BackgroundIn(drawn, inside), ground);
    EXPECT_GE(Contrast::OfText(drawn, inside), Contrast::kFigure) << "the dates do not stand out on the box";
    d.Main().ShowSnailCalendar();
}

// The properties dialog's times: the bar an anchor stands on; a typed time that is no bar's is moved onto the
// visible bars.
TEST_F(KlineDrawTest, PropertiesTimesOfTheBars) {
    FileDailyBars();
    DrawnChart d;
    d.Show();
    const CDrawChartKind* kind = d.Main().GetChartKind();
    const int f = d.F(), last = f + d.N() - 1;
    struct Anchor {
        DWORD time;
        double offset;
        std::int64_t shown;
    };
    const Anchor anchors[] = {
        {d.T(f + 3), 0.0, d.T(f + 3)}, {d.T(f), 2.0, d.T(f + 2)},     {d.T(f - 4), 0.0, d.T(f - 4)},
        {d.T(f - 4), 1.0, d.T(f - 3)}, {d.T(f) + 5, 0.0, d.T(f) + 5}, // no bar's time: shown as it is
    };
    for (const Anchor& a : anchors)
        EXPECT_EQ(kind->DialogTimeOf(DrawLineAnchor{a.time, a.offset, 1.0f}), a.shown) << a.time << " " << a.offset;
    EXPECT_EQ(kind->GetPeriodCode(), PERIOD_DAY);
    // The dialog shows the price pane's prices with the product's decimals; the indicator panes have none of it.
    d.chart.m_nDigits = 2;
    EXPECT_EQ(kind->GetPriceDigits(0), 2);
    EXPECT_EQ(kind->GetPriceDigits(1), -1);
    struct Typed {
        std::int64_t typed, snapped;
    };
    const Typed typed[] = {{std::int64_t{d.T(last)} + 3 * kDay, d.T(last)},
                           {std::int64_t{kStart} - 150 * kDay, d.T(f)}, // before every stored bar
                           {std::int64_t{d.T(f + 5)} - kDay, d.T(f + 4)}};
    for (const Typed& t : typed) {
        std::int64_t v = t.typed;
        if (!kind->IsSlotTime(static_cast<DWORD>(v)))
            kind->SnapTimeToSeries(v);
        EXPECT_EQ(v, t.snapped) << t.typed;
    }
    // Applied to a line: both times, offsets 0, both colours; the object is redrawn on its new bars.
    CKlineDrawLayer& l = d.Main();
    l.Append(KlineObject(0, DrawLineAnchor{d.T(f + 1), 0.0, 1250.0f}, DrawLineAnchor{d.T(f + 6), 0.0, 1255.0f}));
    l.MapObjectsToPixels();
    CKlineDrawLine::s_hotZone = l.GetPainter()->GetZones().front();
    l.ApplyProperties(std::int64_t{d.T(last)} + kDay, RGB(1, 2, 3), d.T(f + 2), 1240.0, 1245.0);
    const CDrawLineObject& o = *l.Objects()[0];
    EXPECT_EQ(o.m_begin.dwTime, d.T(last));
    EXPECT_EQ(o.m_end.dwTime, d.T(f + 2));
    EXPECT_EQ(o.m_clr, RGB(1, 2, 3));
    EXPECT_EQ(o.m_clr2, RGB(1, 2, 3));
    EXPECT_EQ(o.m_pt1.x, d.SlotX(last));
}

// A product change reloads the panes' files; a splitter move re-maps the objects below it and writes nothing.
TEST_F(KlineDrawTest, ProductChangeReloadsAndSplitterMoveWritesNothing) {
    const ProgramFolderLock folderLock;
    CConfig* config = CConfig::GetInstance();
    const CString savedAccount = config->m_strLoginAccount;
    const fs::path account = fs::path(CStringToUtf8(GetAppDir())) / "UserData" / "klinedrawreload";
    fs::remove_all(account);
    fs::create_directories(account);
    config->m_strLoginAccount = u"klinedrawreload";
    FileDailyBars();
    FileBars(kOther, PERIOD_DAY, WaveRows(kStart - 99 * kDay, kDay, 100));
    {
        DrawnChart d;
        d.chart.SetSubPaneCount(2);
        d.Show();
        d.PaintDrawings();
        CKlineDrawLayer& pane1 = d.layers[1];
        const RECT plot = pane1.GetChartKind()->GetPlotRect(1);
        g_nKlineDrawTool = 1;
        const int x = d.SlotX(d.F() + 7), y = (plot.top + plot.bottom) / 2;
        pane1.OnLButtonDown(x, y);
        pane1.OnLButtonUp(x, y);
        ASSERT_EQ(pane1.GetCount(), 1);
        const DrawLineAnchor placed = pane1.Objects()[0]->m_begin;
        const fs::path file = fs::path(CStringToUtf8(pane1.GetChartKind()->GetFilePath(1)));
        EXPECT_EQ(file.filename().string(), std::to_string(kCode) + "_5_1.xml");
        ASSERT_TRUE(fs::exists(file));
        d.chart.SetProduct(kOther);
        EXPECT_EQ(pane1.GetCount(), 0);
        d.chart.SetProduct(kCode);
        ASSERT_EQ(pane1.GetCount(), 1);
        EXPECT_EQ(pane1.Objects()[0]->m_begin.dwTime, placed.dwTime);
        EXPECT_NEAR(pane1.Objects()[0]->m_begin.fPrice, placed.fPrice, 1e-5);
        // The splitter above pane 1 moves 30 pixels down: the line follows, the file stays as it was.
        const auto written = fs::last_write_time(file);
        const int before = pane1.Objects()[0]->m_pt1.y;
        CVirtualSplitterWnd& splitter = d.chart.m_panes[1]->splitter;
        RECT r = d.host.screen.GetWndRect(&splitter);
        r.top += 30;
        r.bottom += 30;
        d.host.screen.MoveWnd(&splitter, r);
        d.chart.OnSplitterMoved(1);
        EXPECT_NE(pane1.Objects()[0]->m_pt1.y, before);
        EXPECT_EQ(fs::last_write_time(file), written);
    }
    g_nKlineDrawTool = kDrawToolNone;
    config->m_strLoginAccount = savedAccount;
    fs::remove_all(account);
}

// One object of every tool on the live chart: alone on the pane, each puts ink inside the plot and none left of
// it (the price axis) or below it (the date band); all of them together make the picture.
TEST_F(KlineDrawTest, EveryToolDrawsInsideThePlot) {
    FileDailyBars();
    DrawnChart d(1000, 560);
    d.chart.m_nBarWidth = 7;
    d.chart.m_nHalfGap = 3;
    d.Show();
    CKlineDrawLayer& l = d.Main();
    const int f = d.F();
    ASSERT_GT(d.N(), 40);
    const RECT plot = l.GetChartKind()->GetPlotRect(0);
    // The drawing layer without objects (the chart writes its own labels there too).
    auto layer = [&]() {
        LayerBits bits;
        d.host.screen.GetLayerBits(1, &bits);
        return std::vector<std::uint32_t>(bits.pBits, bits.pBits + static_cast<std::size_t>(bits.nWidth) * 560);
    };
    d.PaintDrawings();
    const std::vector<std::uint32_t> bare = layer();
    std::vector<std::uint32_t> now;
    auto ink = [&](int x, int y) {
        return now[static_cast<std::size_t>(y * 1000 + x)] != bare[static_cast<std::size_t>(y * 1000 + x)];
    };
    std::vector<std::unique_ptr<CDrawLineObject>> all;
    for (int t = 0; t <= kDrawToolLastShape; ++t) {
        if (FindDrawTool(t) == nullptr || t == kDrawToolSnailCalendar)
            continue;
        SCOPED_TRACE(t);
        const std::size_t k = all.size();
        const int bar = f + 2 + static_cast<int>(k % 9) * 4;
        const float price = 1268.0f - 9.0f * static_cast<float>(k / 9);
        auto o = KlineObject(t, DrawLineAnchor{d.T(bar), 0.0, price}, DrawLineAnchor{d.T(bar + 3), 0.0, price - 5});
        if (t == 22) {
            o->m_strText = u"Tx";
            o->m_font.lfHeight = -12;
        }
        l.Objects().clear();
        l.Append(std::make_unique<CDrawLineObject>(*o));
        l.MapObjectsToPixels();
        d.PaintDrawings();
        now = layer();
        EXPECT_EQ(l.GetPainter()->GetZones().size(), 1u);
        int inside = 0, outside = 0;
        for (int y = plot.top; y <= plot.bottom; ++y)
            for (int x = plot.left; x <= plot.right; ++x)
                inside += ink(x, y);
        for (int y = 0; y < d.chart.m_nDateAxisTop; ++y)
            for (int x = 0; x < plot.left; ++x)
                outside += ink(x, y);
        for (int y = plot.bottom + 2; y < d.chart.m_nDateAxisTop; ++y)
            for (int x = plot.left; x < plot.right; ++x)
                outside += ink(x, y);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
        all.push_back(std::move(o));
    }
    l.Objects() = std::move(all);
    l.MapObjectsToPixels();
    d.PaintDrawings();
    LayerBits bits;
    d.host.screen.GetLayerBits(1, &bits);
    SaveSnapshot("kline-draw-every-tool", bits.nWidth, bits.nHeight, bits.pBits, bits.nWidth * 4);
}

// A text mark is an XOR blit: a file that holds the same text twice at one spot (a confirmed text that seemed not to
// show, typed again) draws it once, visibly, at every paint and after a reload, and the file keeps both records.
TEST_F(KlineDrawTest, TextHeldTwiceAtOneSpotIsDrawnOnceAtEveryPaint) {
    const ProgramFolderLock folderLock;
    CConfig* config = CConfig::GetInstance();
    const CString savedAccount = config->m_strLoginAccount;
    const fs::path account = fs::path(CStringToUtf8(GetAppDir())) / "UserData" / "klinetexttwice";
    fs::remove_all(account);
    fs::create_directories(account);
    config->m_strLoginAccount = u"klinetexttwice";
    FileDailyBars();
    FileBars(kOther, PERIOD_DAY, WaveRows(kStart - 99 * kDay, kDay, 100));
    {
        DrawnChart d;
        d.Show();
        d.PaintDrawings();
        const int f = d.F();
        CKlineDrawLayer& l = d.Main();
        auto text = [&] {
            auto o = KlineObject(22, DrawLineAnchor{d.T(f + 10), 0.0, 1265.0f});
            o->m_strText = u"R3";
            o->m_font.lfHeight = -20;
            o->m_font.lfWeight = FW_BOLD;
            return o;
        };
        // The chosen colour's pixels in the box right and below of the text's point.
        auto inkInBox = [&] {
            const POINT p = l.Objects()[0]->m_pt1;
            int n = 0;
            for (int y = p.y; y < p.y + 24; ++y)
                for (int x = p.x; x < p.x + 40; ++x)
                    n += d.Pixel(1, x, y) == kObjectRed;
            return n;
        };
        l.Append(text());
        l.OnThemeChanged();
        d.PaintDrawings();
        const int once = inkInBox();
        ASSERT_GT(once, 20);
        l.Append(text());
        l.OnThemeChanged();
        for (int paint = 0; paint < 3; ++paint) {
            SCOPED_TRACE(paint);
            d.PaintDrawings();
            EXPECT_EQ(inkInBox(), once) << "the text held twice is not drawn once";
        }
        l.SaveDrawLines();
        d.chart.SetProduct(kOther);
        ASSERT_EQ(l.GetCount(), 0);
        d.chart.SetProduct(kCode);
        ASSERT_EQ(l.GetCount(), 2) << "the file keeps both records";
        d.PaintDrawings();
        EXPECT_EQ(inkInBox(), once) << "read again, the text held twice is not drawn once";
        LayerBits bits;
        d.host.screen.GetLayerBits(1, &bits);
        SaveSnapshot("kline-text-held-twice", bits.nWidth, bits.nHeight, bits.pBits, bits.nWidth * 4);
    }
    config->m_strLoginAccount = savedAccount;
    fs::remove_all(account);
}
