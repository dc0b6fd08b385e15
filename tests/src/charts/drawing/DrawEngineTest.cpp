// The drawing engine: the tool catalogue, the shapes by their pixels, the hit rules, the border geometry, the
// hot zone, the handles and the dragging clamp.

#include <gtest/gtest.h>

#include <string>

#include "charts/drawing/DrawTools.h"
#include "charts/drawing/FenShiDrawLine.h"
#include "charts/drawing/KlineDrawLine.h"
#include "platform/gdi/MemoryDC.h"
#include "src/charts/drawing/TestChartKind.h"
#include "support/Snapshot.h"
#include "core/ColorManager.h"

using drawtest::TestChartKind;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// Builds a zone without going through a painter's list. Tools with one point pass {0, 0} as p2,
// and text zones get their string and font from the caller afterwards.
CDrawLineHitZone Zone(int type, POINT p1, POINT p2, COLORREF cr = kRed) {
    CDrawLineHitZone z;
    z.nType = type;
    z.pt1 = p1;
    z.pt2 = p2;
    z.crColor = cr;
    return z;
}

// A painter on the test kind's plot, with the pane drawn on a white canvas of 500 x 320.
struct Engine {
    TestChartKind kind;
    CFenShiDrawLine painter;
    // The canvas is larger than the plot of 100..400 x 16..300 on all four sides, so ink that
    // spills over the plot's edge lands on white pixels and can be seen.
    MemoryDC canvas{500, 320};
    Engine() {
        painter.SetChart(&kind, 0);
        painter.SetPlotRect(kind.plot);
    }
    void Draw(const CDrawLineHitZone& z) { painter.DrawZone(&canvas.dc, z); }
    bool Ink(int x, int y) const { return canvas.Raw(x, y) != RGB(255, 255, 255); }
    // Ink anywhere within r pixels of (x, y).
    bool InkNear(int x, int y, int r) const {
        // Scans a square of 2r + 1 pixels a side, so r = 2 looks at 25 pixels. With r = 0 it would
        // be the same as Ink.
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (Ink(x + dx, y + dy))
                    return true;
        return false;
    }
    // Both ends of the range are included. Scanning a stretch is the way to find a dotted line,
    // where one chosen pixel may fall into a gap.
    bool InkInColumn(int x, int y0, int y1) const {
        for (int y = y0; y <= y1; ++y)
            if (Ink(x, y))
                return true;
        return false;
    }
    bool InkInRow(int y, int x0, int x1) const {
        for (int x = x0; x <= x1; ++x)
            if (Ink(x, y))
                return true;
        return false;
    }
};

} // namespace

TEST(DrawToolTable, OneClickToolsAndCommands) {
    // The range runs past the tool numbers on both sides, so -1 and 33 to 40 are checked to be no
    // one-click tools either.
    for (int type = -1; type <= 40; ++type) {
        const bool one = type == 1 || type == 2 || type == 3 || type == 15 || type == 19 || type == 20 || type == 22 ||
                         type == 25 || (type >= 29 && type <= 32);
        EXPECT_EQ(IsOneClickTool(type), one) << type;
    }
    struct Case {
        UINT command;
        int tool;
    };
    // Two negative answers are kept apart: command 698 gives -1, while numbers that belong to no
    // tool, such as 696 just below the first or 719 in the middle, give -2.
    const Case cases[] = {{697, 34}, {698, -1}, {699, 24}, {700, 0},  {708, 27}, {713, 28},
                          {718, 22}, {719, -2}, {720, 19}, {725, 32}, {726, 33}, {727, -2},
                          {729, -2}, {731, 13}, {732, 18}, {733, 6},  {696, -2}, {730, -2}};
    for (const Case& c : cases)
        EXPECT_EQ(DrawToolOfCommand(c.command), c.tool) << c.command;
    // Every tool maps back to its own command; types without a shape have none.
    int count = 0;
    const DrawToolInfo* table = GetDrawToolTable(&count);
    for (int i = 0; i < count; ++i) {
        // Type 23 is left out of the round trip; for the other rows of the table the command must
        // lead back to the same type.
        if (table[i].nType != 23) {
            EXPECT_EQ(DrawToolOfCommand(DrawCommandOfTool(table[i].nType)), table[i].nType);
        }
    }
    // For 6, 13 and 18 the mapping runs one way: commands 733, 731 and 732 lead to these types,
    // yet the types give command 0 back.
    for (int type : {6, 9, 13, 16, 17, 18, 35})
        EXPECT_EQ(DrawCommandOfTool(type), 0u) << type;
    EXPECT_EQ(DrawToolNameText(0), 4944u);
    EXPECT_EQ(DrawToolNameText(32), 5136u);
    EXPECT_EQ(DrawToolNameText(13), 0u);
}

TEST(DrawToolTable, FreshObjectAndXorColour) {
    const CDrawLineObject o;
    EXPECT_EQ(o.m_clr, RGB(255, 0, 255));
    EXPECT_EQ(o.m_clr2, RGB(255, 0, 255));
    EXPECT_TRUE(o.m_strText.IsEmpty());
    // Each channel is XORed: 0xFF ^ 0x1A = 0xE5. Drawing 0xE5 in XOR mode over 0x1A brings 0xFF
    // back, which is how a mark gets its wanted colour on a known background.
    EXPECT_EQ(XorColor(RGB(255, 255, 255), RGB(0x1A, 0x1A, 0x1A)), RGB(0xE5, 0xE5, 0xE5));
    EXPECT_EQ(XorColor(0xFF123456u, 0x00FFFFFFu), 0x00EDCBA9u); // the top byte is dropped
}

// What each shape leaves on the canvas at key points (ink or none).
TEST(DrawEngine, ShapesByPixels) {
    struct Probe {
        int x, y;
        bool ink;
        int near = 0; // tolerance in pixels for curves; -1: anywhere in column x below the labels (dotted lines)
    };
    struct Case {
        const char* name;
        int type;
        POINT p1, p2;
        std::vector<Probe> probes;
        // Pixels per chart slot. It matters to the Fibonacci cycle, which spaces its columns by
        // slots and is tried at 2.
        double slot = 10.0;
    };
    // The repeating shapes follow from their first step. The sine takes dx 20 as a quarter period:
    // crest at x 220, trough at 260, next crest at 300. The cycle line steps by 30, so 390 = 150 +
    // 8 x 30 carries a line and 165 does not. The Fibonacci cycle at slot width 2 puts lines at
    // 150 + 2 x 1, 2, 3, 5, 8 and 13, that is 152, 154, 156, 160, 166 and 176, and leaves 158 (4
    // slots) empty.
    const std::vector<Case> cases = {
        {"segment inside", 0, {150, 100}, {250, 200}, {{200, 150, true}, {260, 210, false}, {140, 90, false}}},
        {"segment to the border", 0, {150, 100}, {40, 100}, {{101, 100, true}, {149, 100, true}, {99, 100, false}}},
        {"segment both ends outside", 0, {40, 100}, {450, 100}, {{200, 100, false}, {101, 100, false}}},
        {"trend line border to border", 24, {200, 150}, {210, 150}, {{101, 150, true}, {398, 150, true}}},
        {"horizontal line", 1, {200, 150}, {0, 0}, {{101, 150, true}, {398, 150, true}, {200, 151, false}}},
        {"vertical line", 2, {200, 150}, {0, 0}, {{200, 17, true}, {200, 298, true}, {201, 100, false}}},
        {"up 45 to the right only", 3, {200, 200}, {0, 0}, {{220, 180, true}, {180, 220, false}}},
        {"down 45 to the right only", 25, {200, 200}, {0, 0}, {{220, 220, true}, {180, 180, false}}},
        {"rectangle cut at the plot",
         21,
         {300, 100},
         {500, 200},
         {{300, 150, true}, {350, 100, true}, {399, 150, true}, {350, 150, false}}},
        {"rectangle upper corner outside",
         21,
         {200, 0},
         {250, 100},
         {{200, 50, true}, {220, 16, true}, {220, 99, true}, {220, 50, false}}},
        {"sine of dx 20 repeats every 80",
         26,
         {200, 150},
         {220, 100},
         {{220, 100, true, 1}, {260, 200, true, 1}, {300, 100, true, 1}, {140, 100, true, 1}, {240, 120, false}}},
        {"arc right half",
         27,
         {200, 200},
         {240, 160},
         {{239, 160, true, 2}, {200, 121, true, 2}, {160, 160, false, 2}}},
        {"arc upper half", 27, {240, 200}, {200, 160}, {{200, 161, true, 2}, {200, 238, false, 2}}},
        {"arc left half", 27, {240, 120}, {200, 160}, {{201, 160, true, 2}, {278, 160, false, 2}}},
        {"arc lower half", 27, {160, 120}, {200, 160}, {{200, 158, true, 2}, {200, 82, false, 2}}},
        {"speed line backwards draws nothing", 5, {250, 150}, {200, 100}, {{225, 125, false}, {300, 150, false}}},
        {"gann fan solid ray through point 2",
         7,
         {150, 200},
         {160, 190},
         {{170, 180, true}, {250, 100, true}, {140, 210, false}}},
        {"cycle line repeats to the right",
         14,
         {150, 200},
         {180, 200},
         {{150, 100, true}, {180, 100, true}, {390, 100, true}, {120, 100, false}, {165, 100, false}}},
        {"fibonacci cycle at slot width 2",
         15,
         {150, 200},
         {0, 0},
         {{150, 150, true},
          {152, 0, true, -1},
          {154, 0, true, -1},
          {156, 0, true, -1},
          {160, 0, true, -1},
          {166, 0, true, -1},
          {176, 0, true, -1},
          {158, 0, false, -1},
          {163, 0, false, -1}},
         2.0},
        {"arrow on the left edge", 19, {100, 100}, {0, 0}, {{108, 108, true}}},
        {"arrow on the top edge", 19, {200, 16}, {0, 0}, {{208, 24, true}}},
        {"arrow on the right edge", 19, {400, 100}, {0, 0}, {{398, 108, false}}},
        {"arrow on the bottom edge", 20, {200, 300}, {0, 0}, {{208, 299, false}}},
        {"no shape for type 13", 13, {150, 100}, {250, 200}, {{200, 150, false}}},
    };
    for (const Case& c : cases) {
        // A fresh canvas for each case, so that ink of an earlier shape cannot satisfy a probe.
        // The slot width has to be set before the drawing that uses it.
        Engine e;
        e.kind.slot = c.slot;
        e.Draw(Zone(c.type, c.p1, c.p2));
        for (const Probe& p : c.probes) {
            // The tolerance picks the way of looking: negative scans rows 60 to 290 of the column
            // and ignores p.y, positive searches a square around the point, and zero asks for the
            // exact pixel.
            const bool ink = p.near < 0 ? e.InkInColumn(p.x, 60, 290)
                             : p.near   ? e.InkNear(p.x, p.y, p.near)
                                        : e.Ink(p.x, p.y);
            EXPECT_EQ(ink, p.ink) << c.name << " at " << p.x << "," << p.y;
        }
        // Nothing ever lands outside the plot.
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 500; ++x) {
                // The right and bottom edges are exclusive: 399 and 299 are the last column and
                // row that may carry ink. The assertion stops at the first stray pixel instead of
                // reporting thousands.
                if (x < 100 || x >= 400 || y < 16 || y >= 300) {
                    ASSERT_FALSE(e.Ink(x, y)) << c.name << " outside the plot at " << x << "," << y;
                }
            }
    }
}

// Gann rays at 0.125 .. 8 times the slope of point 1 to point 2; only the ray through point 2 is solid. Each ray
// is sampled where its neighbours lie at least 4 pixels away.
TEST(DrawEngine, GannRaysAtTheirSlopes) {
    Engine e;
    e.Draw(Zone(7, {110, 290}, {120, 280})); // plot slope 1
    // The factors multiply the slope of 10 / 10 = 1 between the two points, so each r is also the
    // slope of its ray in pixels.
    for (double r : {0.125, 0.25, 0.33, 0.5, 1.0, 2.0, 3.03, 4.0, 8.0}) {
        int hits = 0, samples = 0;
        // The step m runs along the longer axis, x for flat rays and y for steep ones, which gives
        // 36 samples per ray. At r = 0.125 and m = 200 the sample is (310, 265); at r = 8 it is
        // (135, 90), so both stay inside the plot.
        for (int m = 60; m <= 200; m += 4, ++samples) {
            if (r < 1.0) {
                const int x = 110 + m, y = 290 - static_cast<int>(r * m);
                // One pixel either side is allowed across the ray, because the sample is truncated
                // to whole pixels and the drawn line may round the other way. Each sample still
                // counts once at most.
                hits += e.Ink(x, y) || e.Ink(x, y - 1) || e.Ink(x, y + 1);
            } else {
                const int x = 110 + static_cast<int>(m / r), y = 290 - m;
                hits += e.Ink(x, y) || e.Ink(x - 1, y) || e.Ink(x + 1, y);
            }
        }
        if (r == 1.0) {
            EXPECT_EQ(hits, samples);
        } else {
            // A dotted ray must be found in at least 36 / 4 = 9 samples, which shows that it is
            // there, and must be missed in at least one, which shows the gaps.
            EXPECT_GE(hits, samples / 4) << r;
            EXPECT_LT(hits, samples) << r << " is dotted";
        }
    }
    SaveSnapshot("drawing-gann", 500, 320, e.canvas.bitmap.GetBits(), 500 * 4);
}

// Retracement levels of point 1 at y 100 and point 2 at y 200 on the plot 16..300.
TEST(DrawEngine, FibonacciLevelsAndLabels) {
    Engine e;
    e.Draw(Zone(8, {150, 100}, {250, 200}));
    for (int y : {100, 200})
        EXPECT_TRUE(e.Ink(250, y)) << y; // solid point lines
    // Levels are measured upwards from point 2 at y 200 over a height of 100, and the rows match
    // offsets without their fraction: 61.8 gives 200 - 61 = 139 and 161.8 gives 200 - 161 = 39.
    // The 261.8 level would lie above the plot. The lines are dotted, hence the scan along the
    // row.
    for (int y : {177, 162, 150, 139, 120, 39})
        EXPECT_TRUE(e.InkInRow(y, 180, 260)) << y;
    // Rows between two levels must stay empty over the same stretch, or the scan above would prove
    // nothing.
    for (int y : {170, 130, 60})
        EXPECT_FALSE(e.InkInRow(y, 180, 260)) << y;
    EXPECT_EQ(CFenShiDrawLine::LevelLabel(8, 2), CString(u"50.0%"));
    EXPECT_EQ(CFenShiDrawLine::LevelLabel(8, 6), CString(u"261.8%"));
    EXPECT_EQ(CFenShiDrawLine::LevelLabel(10, 2), CString(u"25%"));   // the level nearest point 1
    EXPECT_EQ(CFenShiDrawLine::LevelLabel(28, 2), CString(u"66.7%")); // ratio 0.333 from point 2
    EXPECT_EQ(CFenShiDrawLine::LevelLabel(28, 4), CString(u"50%"));
    SaveSnapshot("drawing-fibonacci", 500, 320, e.canvas.bitmap.GetBits(), 500 * 4);
}

// A flat series gives three coinciding regression lines; fewer than two points give none.
TEST(DrawEngine, RegressionOverAFlatSeries) {
    Engine e;
    e.kind.closeY.assign(25, 150);
    e.kind.highY.assign(25, 150);
    e.kind.lowY.assign(25, 150);
    // Starts at a value that a flat series cannot give, so the check for 0 shows that the slope
    // was written.
    float s = 1;
    int upper = 0, centre = 0, lower = 0;
    ASSERT_TRUE(e.painter.FitRegression(150, 250, &s, &upper, &centre, &lower));
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(upper, 150);
    EXPECT_EQ(centre, 150);
    EXPECT_EQ(lower, 150);
    // The heights of the two points, 120 and 180, have no part in the result: the line appears at
    // 150, where the series lies, and the points mark out the x range.
    e.Draw(Zone(12, {150, 120}, {250, 180}));
    EXPECT_TRUE(e.Ink(200, 150));
    EXPECT_TRUE(e.InkInRow(150, 300, 399)); // the channel runs on, dotted
    // With three coinciding lines, row 150 must hold all the ink; a channel line one row off would
    // show up here.
    for (int y = 100; y < 300; ++y) {
        if (y != 150) {
            EXPECT_FALSE(e.InkInRow(y, 101, 399)) << y;
        }
    }
    // A range of 10 pixels takes in a single point of the series, and a slope needs two, so the
    // fit reports false.
    EXPECT_FALSE(e.painter.FitRegression(150, 160, &s, &upper, &centre, &lower)); // one point
    // This engine has no series at all, so a regression tool must leave the canvas white instead
    // of drawing a line from nothing.
    Engine none;
    none.Draw(Zone(11, {150, 120}, {250, 180}));
    EXPECT_EQ(none.canvas.CountNot(RGB(255, 255, 255)), 0);
}

TEST(DrawEngine, HighAndLowLinesTouchTheExtremes) {
    Engine e;
    for (int i = 0; i < 25; ++i) {
        // The closes rise on screen by 2 pixels per slot, since a smaller y is higher. One high (i
        // = 7) reaches 30 above its close and one low (i = 12) 20 below; the others stay within 3,
        // so these two decide where the outer lines lie.
        e.kind.closeY.push_back(200 - i * 2);
        e.kind.highY.push_back(200 - i * 2 - (i == 7 ? 30 : 3));
        e.kind.lowY.push_back(200 - i * 2 + (i == 12 ? 20 : 3));
    }
    float s = 0;
    int upper = 0, centre = 0, lower = 0;
    ASSERT_TRUE(e.painter.FitRegression(100, 300, &s, &upper, &centre, &lower));
    // 2 pixels up per slot of 10 gives -0.2. The centre is the height of the line at x = 0, not at
    // the start of the range: the series begins at y 200 near x = 100, and 200 + 0.2 x 100 = 220.
    EXPECT_NEAR(s, -0.2f, 1e-5);
    EXPECT_NEAR(centre, 220, 1);
    EXPECT_NEAR(upper, 220 - 30, 1); // through the highest point
    EXPECT_NEAR(lower, 220 + 20, 1); // through the lowest
}

TEST(DrawEngine, XorMarksRestoreThePaneAndShowTheWantedColour) {
    Engine e;
    // Noise instead of white, because on an even background a mark that was wrongly restored could
    // go unnoticed.
    e.canvas.FillNoise();
    const std::vector<std::uint32_t> before = e.canvas.Pixels();
    for (int type : {19, 20, 29, 30, 31, 32}) {
        // The first pass must change the pane and the second, with the same zone, must undo it bit
        // for bit, since XOR applied twice gives the old value. The next type relies on the pane
        // being back to its first state.
        e.Draw(Zone(type, {200, 100}, {0, 0}));
        EXPECT_NE(e.canvas.Pixels(), before) << type;
        e.Draw(Zone(type, {200, 100}, {0, 0}));
        EXPECT_EQ(e.canvas.Pixels(), before) << type;
    }
    // White on the dark background through the XOR colour; the glyph's box edge is left alone.
    CColorManager::GetInstance()->m_nTheme = 0;
    // Read after the theme is set, since the XOR colours below are right only for the background
    // they were computed from.
    const COLORREF back = DrawBackgroundColor();
    MemoryDC dark(500, 320, back);
    CFenShiDrawLine painter;
    painter.SetPlotRect(e.kind.plot);
    // This painter has a plot rectangle but no chart: the marks take their place from the zone's
    // pixels alone.
    painter.DrawZone(&dark.dc, Zone(19, {200, 100}, {0, 0}, XorColor(RGB(255, 255, 255), back)));
    EXPECT_EQ(dark.Raw(208, 108), RGB(255, 255, 255));
    EXPECT_EQ(dark.Raw(200, 100), back);
    CDrawLineHitZone text = Zone(22, {150, 150}, {0, 0}, XorColor(RGB(255, 255, 255), back));
    text.text.text = u"Note";
    text.text.font.lfHeight = -14;
    painter.DrawZone(&dark.dc, text);
    // Every inked pixel of the text shows white, and nothing shows beside it.
    int white = 0, other = 0;
    for (int y = 140; y < 180; ++y)
        for (int x = 140; x < 240; ++x) {
            const COLORREF c = dark.Raw(x, y);
            // Counts white pixels and, next to it, those that are neither white nor background. A
            // softened glyph edge would give such a third colour, so other == 0 also means that
            // the text has hard edges.
            white += c == RGB(255, 255, 255);
            other += c != RGB(255, 255, 255) && c != back;
        }
    EXPECT_GT(white, 20);
    EXPECT_EQ(other, 0);
    SaveSnapshot("drawing-marks-dark", 500, 320, dark.bitmap.GetBits(), 500 * 4);
}

TEST(DrawEngine, TextCutAtThePlotAndEmptyText) {
    Engine e;
    // Starts 30 pixels left of the plot's edge at 400, too little room for the text, so part of it
    // has to be cut.
    CDrawLineHitZone text = Zone(22, {370, 100}, {0, 0}, RGB(0, 0, 255));
    text.text.text = u"A long note";
    text.text.font.lfHeight = -14;
    e.Draw(text);
    // The extent is that of the whole text and not of the visible part, so it exceeds the 30
    // pixels that were left.
    EXPECT_GT(e.painter.GetLastTextExtent().cx, 30);
    bool insideInk = false;
    for (int x = 370; x < 400; ++x)
        insideInk = insideInk || e.InkInColumn(x, 100, 116);
    EXPECT_TRUE(insideInk);
    for (int x = 400; x < 450; ++x)
        EXPECT_FALSE(e.InkInColumn(x, 95, 120)) << x;
    Engine empty;
    // The text member keeps its default, an empty string, and drawing such a zone must leave no
    // trace.
    CDrawLineHitZone blank = Zone(22, {200, 100}, {0, 0});
    empty.Draw(blank);
    EXPECT_EQ(empty.canvas.CountNot(RGB(255, 255, 255)), 0);
}

// The hit rule of each shape at points on and off it.
TEST(DrawEngine, HitRules) {
    struct Case {
        const char* name;
        int type;
        POINT p1, p2, m;
        bool hit;
    };
    // The band is three pixels: 3 off hits and 4 off misses. Derived lines count as well: the
    // speed line rises 60 over 100 columns, so its 1/3 ray passes (250, 180), and the 8x Gann ray
    // climbs 40 in 5 columns to (155, 210). A vertical segment is matched by its column alone,
    // even past its ends, and an arc also answers on the half that is not drawn. The arrow's box
    // is 16 pixels wide with its border columns left out.
    const Case cases[] = {
        {"segment on", 0, {150, 200}, {250, 200}, {200, 203}, true},
        {"segment 4 below", 0, {150, 200}, {250, 200}, {200, 204}, false},
        {"segment 3 above", 0, {150, 200}, {250, 200}, {200, 197}, true},
        {"segment 4 above", 0, {150, 200}, {250, 200}, {200, 196}, false},
        {"segment far on one side", 0, {150, 200}, {250, 150}, {200, 290}, false},
        {"segment far on the steep side", 0, {150, 250}, {170, 50}, {100, 150}, false},
        {"segment beyond its end", 0, {150, 200}, {250, 200}, {260, 200}, false},
        {"vertical segment beyond its ends", 0, {200, 100}, {200, 150}, {203, 250}, true},
        {"vertical segment 4 aside", 0, {200, 100}, {200, 150}, {204, 120}, false},
        {"trend line beyond its points", 24, {150, 200}, {250, 150}, {350, 100}, true},
        {"trend line far below", 24, {150, 200}, {250, 150}, {350, 250}, false},
        {"horizontal on its row", 1, {200, 150}, {0, 0}, {380, 150}, true},
        {"horizontal 3 rows off", 1, {200, 150}, {0, 0}, {380, 153}, true},
        {"horizontal 4 rows off", 1, {200, 150}, {0, 0}, {380, 146}, false},
        {"vertical on its column", 2, {200, 150}, {0, 0}, {200, 20}, true},
        {"vertical 3 columns off", 2, {200, 150}, {0, 0}, {197, 20}, true},
        {"vertical 4 columns off", 2, {200, 150}, {0, 0}, {204, 20}, false},
        {"up 45 right of the point", 3, {200, 200}, {0, 0}, {220, 182}, true},
        {"up 45 left of the point", 3, {200, 200}, {0, 0}, {180, 220}, false},
        {"down 45 right of the point", 25, {200, 200}, {0, 0}, {220, 220}, true},
        {"down 45 left of the point", 25, {200, 200}, {0, 0}, {180, 180}, false},
        {"parallel shifted copy", 4, {150, 200}, {250, 150}, {150, 152}, true},
        {"parallel between the lines", 4, {150, 200}, {250, 150}, {200, 200}, false},
        {"speed line on its 1/3 ray", 5, {150, 200}, {250, 140}, {250, 180}, true},
        {"speed line far below", 5, {150, 200}, {250, 140}, {250, 290}, false},
        {"speed line left of point 1", 5, {150, 200}, {250, 140}, {140, 206}, false},
        {"gann fan 8x ray", 7, {150, 250}, {170, 230}, {155, 210}, true},
        {"rectangle top side", 21, {150, 100}, {250, 200}, {200, 101}, true},
        {"rectangle left side", 21, {150, 100}, {250, 200}, {151, 150}, true},
        {"rectangle three inside", 21, {150, 100}, {250, 200}, {200, 103}, true},
        {"rectangle four inside", 21, {150, 100}, {250, 200}, {200, 104}, false},
        {"rectangle inside", 21, {150, 100}, {250, 200}, {200, 150}, false},
        {"arc drawn half", 27, {160, 120}, {200, 160}, {200, 158}, true},
        {"arc undrawn half", 27, {160, 120}, {200, 160}, {200, 82}, true},
        {"arc outside its x range", 27, {160, 120}, {200, 160}, {250, 120}, false},
        {"sine a period on", 26, {200, 150}, {220, 100}, {300, 101}, true},
        {"sine off", 26, {200, 150}, {220, 100}, {300, 150}, false},
        {"fibonacci level 61.8", 8, {150, 100}, {250, 200}, {300, 139}, true},
        {"fibonacci level 161.8", 8, {150, 100}, {250, 200}, {300, 39}, true},
        {"fibonacci between levels", 8, {150, 100}, {250, 200}, {300, 170}, false},
        {"percentage middle", 10, {150, 100}, {250, 200}, {300, 150}, true},
        {"percentage quarter", 10, {150, 100}, {250, 200}, {300, 125}, true},
        {"complex percentage third", 28, {150, 100}, {250, 200}, {300, 133}, true},
        {"complex percentage off", 28, {150, 100}, {250, 200}, {300, 120}, false},
        {"cycle line repeat", 14, {150, 200}, {180, 200}, {243, 50}, true},
        {"cycle line between", 14, {150, 200}, {180, 200}, {165, 50}, false},
        {"cycle line left of point 1", 14, {150, 200}, {180, 200}, {120, 50}, false},
        {"arrow inside its box", 19, {200, 100}, {0, 0}, {215, 115}, true},
        {"arrow left border column", 19, {200, 100}, {0, 0}, {200, 108}, false},
        {"arrow right border column", 19, {200, 100}, {0, 0}, {216, 108}, false},
        {"arrow bottom border row", 32, {200, 100}, {0, 0}, {208, 116}, false},
        {"no shape type 9", 9, {150, 100}, {250, 200}, {200, 150}, false},
        {"type out of range", 40, {150, 100}, {250, 200}, {200, 150}, false},
    };
    for (const Case& c : cases) {
        // Nothing is drawn before the test, so the answer comes from the zone's points and not
        // from pixels on the canvas.
        Engine e;
        EXPECT_EQ(e.painter.HitTestZone(Zone(c.type, c.p1, c.p2), c.m), c.hit) << c.name;
    }
    // The Fibonacci cycle uses the slot width it last drew with.
    Engine e;
    // Set by hand in place of a drawing. At width 2 the press at 220 is two pixels from the column
    // at 218 and hits, while 205 is 13 away from both 192 and 218.
    e.painter.m_dSlotWidth = 2.0;
    EXPECT_TRUE(e.painter.HitTestZone(Zone(15, {150, 200}, {0, 0}), {220, 50}));  // 218 = 150 + 34 x 2
    EXPECT_FALSE(e.painter.HitTestZone(Zone(15, {150, 200}, {0, 0}), {205, 50})); // between 192 and 218
}

// Every kind of line is found by a press up to three pixels off it on either side, and not six pixels off: the
// press is taken beside the line's drawn pixel (found on the canvas near the given point) across the line.
TEST(DrawEngine, EveryLineKindIsHitWithinABandEitherSide) {
    struct Case {
        const char* name;
        int type;
        POINT p1, p2, on;
        POINT across; // a unit step across the line
    };
    const Case cases[] = {
        {"segment", 0, {150, 200}, {250, 150}, {200, 175}, {0, 1}},
        {"trend line", 24, {150, 200}, {250, 150}, {300, 125}, {0, 1}},
        {"horizontal line", 1, {200, 150}, {0, 0}, {300, 150}, {0, 1}},
        {"vertical line", 2, {200, 150}, {0, 0}, {200, 100}, {1, 0}},
        {"up 45", 3, {200, 200}, {0, 0}, {240, 160}, {0, 1}},
        {"down 45", 25, {200, 200}, {0, 0}, {240, 240}, {0, 1}},
        {"parallel", 4, {150, 200}, {250, 150}, {200, 175}, {0, 1}},
        {"speed line", 5, {150, 200}, {250, 140}, {300, 110}, {0, 1}},
        {"gann fan", 7, {150, 250}, {170, 230}, {200, 200}, {0, 1}},
        {"rectangle top", 21, {150, 100}, {250, 200}, {200, 100}, {0, 1}},
        {"rectangle side", 21, {150, 100}, {250, 200}, {250, 150}, {1, 0}},
        {"fibonacci level", 8, {150, 100}, {250, 200}, {300, 138}, {0, 1}},
        {"percentage level", 10, {150, 100}, {250, 200}, {300, 150}, {0, 1}},
        {"cycle line", 14, {150, 200}, {180, 200}, {240, 50}, {1, 0}},
        {"fibonacci cycle", 15, {150, 200}, {0, 0}, {150, 50}, {1, 0}},
        {"sine crest", 26, {200, 150}, {220, 100}, {220, 100}, {0, 1}},
        {"arc bottom", 27, {160, 120}, {200, 160}, {200, 160}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        const CDrawLineHitZone z = Zone(c.type, c.p1, c.p2);
        e.Draw(z);
        // A negative x means that no drawn pixel has been found yet; the plot starts at x = 100,
        // so it cannot clash with a real one.
        POINT on{-1, -1};
        // The nearest offsets are tried first and the first ink found is kept. Rounding may put a
        // line beside its computed place: the Fibonacci level is given at y 138 and drawn at 139,
        // found with d = 1.
        for (int d : {0, -1, 1, -2, 2})
            if (on.x < 0 && e.Ink(c.on.x + d * c.across.x, c.on.y + d * c.across.y))
                on = POINT{c.on.x + d * c.across.x, c.on.y + d * c.across.y};
        ASSERT_GE(on.x, 0) << "no line drawn near the point";
        for (int off : {2, 3, -2, -3})
            EXPECT_TRUE(e.painter.HitTestZone(z, POINT{on.x + off * c.across.x, on.y + off * c.across.y}))
                << off << " pixels off";
        // Six leaves room for the drawn pixel to lie a little off the exact line, so this checks
        // that the band ends without fixing its last pixel; the exact limit belongs to the
        // HitRules test.
        for (int off : {6, -6})
            EXPECT_FALSE(e.painter.HitTestZone(z, POINT{on.x + off * c.across.x, on.y + off * c.across.y}))
                << off << " pixels off";
    }
}

// Outside the plot the hot zone stays; a miss inside resets it to the painter's current zone; of two zones
// under the point the earlier one is found.
TEST(DrawEngine, HitTestKeepsTheHotZone) {
    Engine e;
    // The order of adding decides which zone wins where two cross: the horizontal line goes in
    // first and the vertical one second.
    e.painter.AddZone({150, 150}, {0, 0}, 1, kRed, nullptr);
    e.painter.AddZone({200, 100}, {0, 0}, 2, kRed, nullptr);
    // The hot zone is a static of the class, shared by its painters, so the test reads and
    // overwrites it through a reference.
    CDrawLineHitZone& hot = CFenShiDrawLine::s_hotZone;
    ASSERT_TRUE(e.painter.HitTest(200, 150)); // on both lines
    EXPECT_EQ(hot.nType, 1);
    EXPECT_EQ(e.painter.GetCurrentZone().nType, 1);
    // A type that neither zone has, so that an untouched hot zone can be told from one that was
    // reset.
    hot = Zone(21, {1, 2}, {3, 4});
    EXPECT_FALSE(e.painter.HitTest(50, 150)); // outside the plot: untouched
    EXPECT_EQ(hot.nType, 21);
    EXPECT_FALSE(e.painter.HitTest(300, 250));
    EXPECT_EQ(hot.nType, 1); // the current zone again
    // The zone is found by its values, not by identity: a newly built equal one removes it. The
    // second call finds nothing left and returns false.
    EXPECT_TRUE(e.painter.RemoveZone(Zone(1, {150, 150}, {0, 0})));
    EXPECT_FALSE(e.painter.RemoveZone(Zone(1, {150, 150}, {0, 0})));
    // The other kinds keep their own hot zone.
    CKlineDrawLine kline;
    kline.SetPlotRect(e.kind.plot);
    kline.AddZone({150, 150}, {0, 0}, 1, kRed, nullptr);
    ASSERT_TRUE(kline.HitTest(300, 150));
    EXPECT_EQ(CKlineDrawLine::s_hotZone.nType, 1);
    // HotZone() must lead to the static of the painter's own class, or hits in one kind of chart
    // would replace the hot zone of another.
    EXPECT_EQ(&kline.HotZone(), &CKlineDrawLine::s_hotZone);
}

TEST(DrawEngine, ExtendToPlotAndBorderPoints) {
    struct Case {
        const char* name;
        POINT p1, p2;
        // Mode 0 takes the line through both points. Modes 1 and -1 draw at 45 degrees up or down
        // through p1 and ignore p2, which is why those cases pass {0, 0}.
        int mode;
        POINT e1, e2;
    };
    // Plot 100..400 x 16..300.
    const Case cases[] = {
        {"vertical", {200, 100}, {200, 150}, 0, {200, 16}, {200, 300}},
        {"horizontal", {200, 100}, {250, 100}, 0, {100, 100}, {400, 100}},
        {"through the top-left corner", {100, 16}, {142, 58}, 0, {100, 16}, {384, 300}},
        {"through the bottom-left corner", {100, 300}, {110, 290}, 0, {100, 300}, {384, 16}},
        {"up 45 through a point", {200, 200}, {0, 0}, 1, {100, 300}, {384, 16}},
        {"down 45 through a point", {200, 200}, {0, 0}, -1, {100, 100}, {300, 300}},
        {"a line missing the plot", {0, 100}, {1, 200}, 0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        Engine e;
        // ExtendToPlot writes its result over the points it is given, so it works on copies and
        // the case table stays as it is.
        POINT a = c.p1, b = c.p2;
        e.painter.ExtendToPlot(a, b, c.mode);
        // This line climbs 100 rows per column and has left the rows of the plot before reaching x
        // = 100. The two points must then coincide, wherever that is, so e1 and e2 are not
        // compared.
        if (std::string(c.name) == "a line missing the plot") {
            EXPECT_EQ(a.x, b.x) << c.name;
            EXPECT_EQ(a.y, b.y) << c.name;
            continue;
        }
        EXPECT_EQ(a.x, c.e1.x) << c.name;
        EXPECT_EQ(a.y, c.e1.y) << c.name;
        EXPECT_EQ(b.x, c.e2.x) << c.name;
        EXPECT_EQ(b.y, c.e2.y) << c.name;
    }
    Engine e;
    POINT a{100, 200}, b{200, 100};
    // The query column is set before the call, which leaves the line's height there in m_nQueryY:
    // from (100, 200) to (200, 100) the line passes x 150 at y 150.
    e.painter.m_nQueryX = 150;
    e.painter.ExtendToPlot(a, b, 0);
    EXPECT_EQ(e.painter.m_nQueryY, 150);
    POINT l, r;
    // The second argument counts upwards from the bottom of the plot: 300 - 84 = 216, and with
    // slope 0 both border points lie at that height.
    e.painter.LineBorderPoints(0.0f, 84, l, r);
    EXPECT_EQ(l.x, 100);
    EXPECT_EQ(l.y, 216);
    EXPECT_EQ(r.x, 400);
    EXPECT_EQ(r.y, 216);
}

TEST(DrawEngine, HandlesAndDraggingClamp) {
    Engine e;
    const CDrawLineHitZone seg = Zone(0, {150, 200}, {250, 100});
    e.canvas.FillNoise();
    const std::vector<std::uint32_t> before = e.canvas.Pixels();
    e.painter.DrawHandlesXor(&e.canvas.dc, seg);
    EXPECT_NE(e.canvas.Pixels(), before);
    int end = -1;
    // A handle reaches three pixels from its point each way. (148, 198) is two off the begin and
    // (253, 103) three off the end, while 254 and 96 are four off and miss. end receives 0 for the
    // begin and 1 for the end.
    EXPECT_TRUE(e.painter.HitTestHandles(seg, {148, 198}, &end));
    EXPECT_EQ(end, 0);
    EXPECT_TRUE(e.painter.HitTestHandles(seg, {253, 103}, &end));
    EXPECT_EQ(end, 1);
    EXPECT_TRUE(e.painter.HitTestHandles(seg, {147, 197}, &end));
    EXPECT_EQ(end, 0);
    EXPECT_FALSE(e.painter.HitTestHandles(seg, {254, 100}, &end));
    EXPECT_FALSE(e.painter.HitTestHandles(seg, {250, 96}, &end));
    // The second XOR pass takes the handles off again; the noise returns whole only if the hit
    // tests in between drew nothing.
    e.painter.DrawHandlesXor(&e.canvas.dc, seg);
    EXPECT_EQ(e.canvas.Pixels(), before);
    // Texts and arrows have no handles.
    EXPECT_FALSE(e.painter.HitTestHandles(Zone(22, {150, 200}, {150, 200}), {150, 200}, &end));
    Engine marks;
    marks.painter.DrawHandles(&marks.canvas.dc, Zone(19, {150, 200}, {0, 0}));
    EXPECT_EQ(marks.canvas.CountNot(RGB(255, 255, 255)), 0);
    // One-point tools show the begin handle only, in magenta, centred on the point: its outline three pixels from
    // it on every side.
    Engine one;
    // The second point is a real place in the plot, so the last check below can show that a
    // one-point tool puts no handle there.
    one.painter.DrawHandles(&one.canvas.dc, Zone(1, {150, 200}, {300, 250}));
    for (const POINT corner : {POINT{147, 197}, POINT{153, 197}, POINT{147, 203}, POINT{153, 203}})
        EXPECT_EQ(one.canvas.Raw(corner.x, corner.y), RGB(255, 0, 255)) << corner.x << "," << corner.y;
    // Looks at the 5 x 5 pixels around the point: the handle is a hollow square, 7 pixels a side,
    // and the line under it stays visible.
    EXPECT_FALSE(one.InkNear(150, 200, 2)) << "ink inside the handle";
    EXPECT_FALSE(one.Ink(154, 200));
    EXPECT_FALSE(one.Ink(150, 204));
    EXPECT_FALSE(one.InkNear(300, 250, 3));

    // A segment dragged up past the top stops one pixel below it and keeps its shape.
    POINT p1{150, 60}, p2{250, 30};
    // The move is from (200, 200) to (200, 150), 50 up. That would put p2 at 30 - 50 = -20, so
    // both points are pushed down by the same 37 pixels: p2 ends at 17 and p1 at 10 + 37 = 47,
    // still 30 apart.
    e.painter.MoveWithinPlot(p1, p2, 200, 200, 200, 150);
    EXPECT_EQ(p2.y, 17);
    EXPECT_EQ(p1.y, 47);
    EXPECT_EQ(p1.x, 150);
    POINT q1{150, 310}, q2{250, 320};
    // With no movement the clamp still applies. p2 at 320 is pulled up 21 rows to 299, the last
    // row inside, and p1 follows from 310 to 289.
    e.painter.MoveWithinPlot(q1, q2, 0, 0, 0, 0);
    EXPECT_EQ(q2.y, 299);
    EXPECT_EQ(q1.y, 289);
}
