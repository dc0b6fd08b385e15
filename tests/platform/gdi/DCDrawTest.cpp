// Conformance of CDC drawing with GDI's pixel rules, on memory bitmaps.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/gdi/MemoryDC.h"
#include "support/Snapshot.h"

namespace {

// Bitmaps made without a fill colour start white here, so CountNot(kWhite) counts the pixels a
// test has drawn. Ink must differ from kWhite to be seen by these counts or by InkOf.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The start (x0, y0) is drawn and the end (x1, y1) is not, so swapping the two ends changes which
// pixel is left out.
struct LineCase {
    int x0, y0, x1, y1;
};

TEST(DCDraw, LineLeavesOutItsLastPixel) {
    const LineCase cases[] = {
        {2, 5, 12, 5}, {12, 5, 2, 5}, {5, 2, 5, 12}, {5, 12, 5, 2}, {2, 2, 12, 12}, {12, 12, 2, 2}, {2, 3, 14, 8},
    };
    for (const LineCase& c : cases) {
        MemoryDC m(20, 20);
        m.dc.MoveTo(c.x0, c.y0);
        m.dc.LineTo(c.x1, c.y1);
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        EXPECT_EQ(m.At(c.x0, c.y0), kBlack) << "first pixel";
        EXPECT_EQ(m.At(c.x1, c.y1), kWhite) << "last pixel";
        // A line sets one pixel for each step along its longer axis. From (2, 3) to (14, 8) the
        // steps are 12 across and 5 down, so 12 pixels are set; drawing the end as well would make
        // 13.
        int n = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
        EXPECT_EQ(m.CountNot(kWhite), n);
        // The position moves to the end that was not drawn. A following LineTo starts there and
        // draws that pixel, which is how joined lines have neither gaps nor doubled joints.
        EXPECT_EQ(m.dc.GetCurrentPosition(), CPoint(c.x1, c.y1));
    }
}

TEST(DCDraw, PolylineJointsAreDrawnOnce) {
    MemoryDC m(20, 20);
    // XOR makes a repeated pixel visible: a joint drawn twice would turn back to white and drop
    // out of the count. Each of the four sides adds 8 pixels, its first corner but not its last,
    // hence 4 * 8 = 32.
    m.dc.SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, kWhite);
    m.dc.SelectObject(&pen);
    POINT pts[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}, {2, 2}};
    m.dc.Polyline(pts, 5);
    // XOR with white on white gives black everywhere the outline goes: a closed square of 32 pixels.
    EXPECT_EQ(m.CountNot(kWhite), 32);
    EXPECT_EQ(m.At(10, 2), kBlack);
    // The closing corner is the critical one: the first side draws it and the last side stops just
    // before it.
    EXPECT_EQ(m.At(2, 2), kBlack);
}

TEST(DCDraw, RectangleExcludesRightAndBottomEdges) {
    MemoryDC m(20, 20);
    CBrush red(kRed);
    m.dc.SelectObject(&red);
    m.dc.Rectangle(2, 3, 8, 9);
    EXPECT_EQ(m.At(2, 3), kBlack);
    EXPECT_EQ(m.At(7, 8), kBlack);
    EXPECT_EQ(m.At(8, 8), kWhite);
    EXPECT_EQ(m.At(7, 9), kWhite);
    EXPECT_EQ(m.At(3, 4), kRed);
    EXPECT_EQ(m.At(6, 7), kRed);
    // Outline and fill together cover x 2..7 and y 3..8. The pen's outline lies inside the box and
    // adds nothing to its size.
    EXPECT_EQ(m.CountNot(kWhite), 6 * 6);

    // With the null pen the rectangle is one pixel smaller on the right and bottom.
    MemoryDC n(20, 20);
    n.dc.SelectStockObject(NULL_PEN);
    n.dc.SelectObject(&red);
    // The same arguments now fill x 2..6 and y 3..7, so (6, 7) is the last red pixel and column 7
    // stays white.
    n.dc.Rectangle(2, 3, 8, 9);
    EXPECT_EQ(n.CountNot(kWhite), 5 * 5);
    EXPECT_EQ(n.At(6, 7), kRed);
    EXPECT_EQ(n.At(7, 7), kWhite);
}

// Ink of a drawn figure: its bounding box and whether it is mirror-symmetric about the box's centre lines.
struct InkShape {
    // The start values are inverted so that the first ink pixel sets all four sides; 1000 is
    // beyond the bitmaps measured here. If nothing was drawn, left stays greater than right and
    // both mirror flags stay true, so check the bounds as well as the flags.
    int left = 1000, top = 1000, right = -1, bottom = -1; // inclusive
    bool mirrorX = true, mirrorY = true;
};

// Raw reads device pixels whatever the clip, and every colour but white counts as ink. The box
// only sets the mirror axes: ink outside it still widens the result, so stray pixels show up in
// the bounds.
InkShape InkOf(const MemoryDC& m, const RECT& box) {
    InkShape ink;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const COLORREF c = m.Raw(x, y);
            if (c == kWhite)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            // The right and bottom of the box are exclusive, hence the - 1: in a box from 2 to 22,
            // column 2 mirrors to 2 + 22 - 1 - 2 = 21, the last one covered. The colours must
            // match too, so an outline pixel opposite a fill pixel breaks the symmetry. The range
            // tests come first to keep Raw inside the bitmap.
            const int mx = box.left + box.right - 1 - x, my = box.top + box.bottom - 1 - y;
            ink.mirrorX = ink.mirrorX && mx >= 0 && mx < m.width && m.Raw(mx, y) == c;
            ink.mirrorY = ink.mirrorY && my >= 0 && my < m.height && m.Raw(x, my) == c;
        }
    return ink;
}

// Length of the run of colour c starting at (x, y) in the direction (dx, dy).
int RunOf(const MemoryDC& m, int x, int y, int dx, int dy, COLORREF c) {
    int n = 0;
    // The bounds are tested before Raw, so a run ends at the bitmap's edge. A start pixel of
    // another colour gives 0. At least one of dx and dy must be nonzero, or a matching pixel would
    // never be left.
    while (x >= 0 && y >= 0 && x < m.width && y < m.height && m.Raw(x, y) == c) {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

TEST(DCDraw, EllipsesAndRoundRectsCoverTheirBoxSymmetrically) {
    struct Case {
        const char* name;
        RECT box;
        int corner; // 0: Ellipse, else RoundRect with this corner size
    };
    // Even and odd sizes are both needed because the axis of symmetry falls between two pixels in
    // one and on a pixel in the other. Dropping the pen shrinks the covered box by one and so
    // swaps the two: the 10 x 10 circle then covers 9 x 9.
    const Case cases[] = {
        {"even circle", {0, 0, 10, 10}, 0},     {"odd circle", {0, 0, 11, 11}, 0},
        {"wide even", {2, 3, 22, 11}, 0},        {"tall odd", {5, 1, 12, 20}, 0},
        {"round rect", {1, 1, 21, 15}, 8},       {"odd round rect", {1, 1, 22, 16}, 7},
        {"tiny", {4, 4, 7, 7}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool withPen : {true, false}) {
            SCOPED_TRACE(withPen ? "black pen, red brush" : "no pen, red brush");
            MemoryDC m(30, 30);
            CBrush red(kRed);
            m.dc.SelectObject(&red);
            if (!withPen)
                m.dc.SelectStockObject(NULL_PEN);
            if (c.corner == 0)
                m.dc.Ellipse(c.box.left, c.box.top, c.box.right, c.box.bottom);
            else
                m.dc.RoundRect(c.box.left, c.box.top, c.box.right, c.box.bottom, c.corner, c.corner);
            // Right and bottom edges left out; without a pen one pixel less again.
            const RECT covered = withPen ? c.box : RECT{c.box.left, c.box.top, c.box.right - 1, c.box.bottom - 1};
            // The ink is measured against the box that should be covered, not the one passed in. A
            // figure shifted by one pixel therefore fails both on its bounds and on its mirror
            // axes.
            const InkShape ink = InkOf(m, covered);
            EXPECT_EQ(ink.left, covered.left);
            EXPECT_EQ(ink.top, covered.top);
            EXPECT_EQ(ink.right, covered.right - 1);
            EXPECT_EQ(ink.bottom, covered.bottom - 1);
            EXPECT_TRUE(ink.mirrorX);
            EXPECT_TRUE(ink.mirrorY);
            // The division rounds down, so an even extent takes the left or upper of its two
            // middle pixels: columns 2..21 give (2 + 22 - 1) / 2 = 11.
            const int cx = (covered.left + covered.right - 1) / 2, cy = (covered.top + covered.bottom - 1) / 2;
            EXPECT_EQ(m.Raw(cx, cy), kRed) << "inside";
            if (withPen) {
                // A one-pixel outline: the first pixel inward from each side's middle is the brush.
                EXPECT_EQ(m.Raw(covered.left, cy), kBlack);
                EXPECT_EQ(m.Raw(cx, covered.top), kBlack);
                // The tiny box is only 3 pixels wide, and its one pixel inside the outline is the
                // centre already tested above.
                if (covered.right - covered.left > 4) {
                    EXPECT_EQ(m.Raw(covered.left + 1, cy), kRed);
                }
            }
        }
    }
    // A circle's top row is as long as its side column, and neither is a one-pixel spike.
    for (const int size : {10, 11, 16, 17}) {
        MemoryDC m(30, 30);
        m.dc.SelectStockObject(NULL_BRUSH);
        m.dc.Ellipse(0, 0, size, size);
        // The first black pixel of row 0 starts the top run, and the first one of column 0 starts
        // the side run. A circle is symmetric about its diagonal, so the two runs must have the
        // same length. The null brush keeps fill pixels out of the picture.
        int topLeft = 0;
        while (m.Raw(topLeft, 0) != kBlack)
            ++topLeft;
        const int topRun = RunOf(m, topLeft, 0, 1, 0, kBlack);
        int sideTop = 0;
        while (m.Raw(0, sideTop) != kBlack)
            ++sideTop;
        EXPECT_EQ(RunOf(m, 0, sideTop, 0, 1, kBlack), topRun) << size;
        EXPECT_GE(topRun, 3) << size;
        EXPECT_TRUE(InkOf(m, RECT{0, 0, size, size}).mirrorX) << size;
    }
}

TEST(DCDraw, ArcsPiesAndChordsFollowTheEllipse) {
    // The upper half of a 20 x 20 box (counter-clockwise from the right to the left), and a quarter.
    const RECT box{0, 0, 20, 20};
    for (const int kind : {0, 1, 2}) { // arc, pie, chord
        SCOPED_TRACE(kind == 0 ? "arc" : kind == 1 ? "pie" : "chord");
        MemoryDC m(24, 24);
        CBrush red(kRed);
        // The brush is selected for all three kinds, although an arc must ignore it. That is what
        // the test of the pixel (10, 5) tells apart below.
        m.dc.SelectObject(&red);
        // After the box come the start point (20, 10) and the end point (0, 10). They only give
        // directions from the centre, and the curve runs counter-clockwise between them, over the
        // top. Swapping the two points would select the lower half.
        if (kind == 0)
            m.dc.Arc(0, 0, 20, 20, 20, 10, 0, 10);
        else if (kind == 1)
            m.dc.Pie(0, 0, 20, 20, 20, 10, 0, 10);
        else
            m.dc.Chord(0, 0, 20, 20, 20, 10, 0, 10);
        const InkShape ink = InkOf(m, box);
        EXPECT_EQ(ink.left, 0);
        EXPECT_EQ(ink.right, 19);
        EXPECT_EQ(ink.top, 0);
        // Row 10 is allowed because the radii of the pie and the closing line of the chord run
        // along the height of the centre.
        EXPECT_LE(ink.bottom, 10); // nothing of the lower half
        EXPECT_TRUE(ink.mirrorX);
        // The ellipse's own outline where the half begins: the same pixels as a whole ellipse there.
        MemoryDC whole(24, 24);
        whole.dc.SelectStockObject(NULL_BRUSH);
        whole.dc.Ellipse(0, 0, 20, 20);
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(m.Raw(x, 0), whole.Raw(x, 0)) << "top row x " << x;
        EXPECT_EQ(m.Raw(10, 5), kind == 0 ? kWhite : kRed) << "inside the half";
        EXPECT_EQ(m.Raw(10, 15), kWhite) << "the other half";
    }
    // A quarter pie: ink only in the upper right quadrant and on the two radii.
    MemoryDC q(24, 24);
    CBrush red(kRed);
    q.dc.SelectObject(&red);
    // Counter-clockwise from the right (20, 10) to the top (10, 0) is a quarter turn, the upper
    // right quadrant.
    q.dc.Pie(0, 0, 20, 20, 20, 10, 10, 0);
    const InkShape ink = InkOf(q, box);
    // The centre of a 20-pixel box lies between columns 9 and 10, so the upright radius may fall
    // in either of them.
    EXPECT_GE(ink.left, 9);
    EXPECT_LE(ink.bottom, 10);
    EXPECT_EQ(q.Raw(14, 5), kRed);
    EXPECT_EQ(q.Raw(5, 5), kWhite);
}

TEST(DCDraw, FillsCoverLeftTopButNotRightBottom) {
    MemoryDC m(20, 20);
    CRect r(4, 4, 10, 12);
    m.dc.FillSolidRect(&r, kBlue);
    // Columns 4..9 and rows 4..11 are covered, 6 * 8 pixels; the right and bottom values
    // themselves are excluded.
    EXPECT_EQ(m.CountNot(kWhite), 6 * 8);
    EXPECT_EQ(m.dc.GetBkColor(), kBlue); // as the class library leaves it
    CBrush red(kRed);
    m.dc.FillRect(CRect(0, 0, 3, 2), &red);
    EXPECT_EQ(m.At(2, 1), kRed);
    EXPECT_EQ(m.At(3, 1), kWhite);
    MemoryDC f(20, 20);
    f.dc.FrameRect(CRect(2, 2, 7, 6), &red);
    // The frame is one pixel thick inside a 5 x 4 box: two full rows of 5, then the two rows
    // between them add one pixel on each side, 14 in all.
    EXPECT_EQ(f.CountNot(kWhite), 2 * 5 + 2 * 2);
    EXPECT_EQ(f.At(6, 5), kRed);
    EXPECT_EQ(f.At(3, 3), kWhite);
    MemoryDC d(20, 20);
    // The last two sizes are a width and a height, unlike the right and bottom of FrameRect, so
    // the box covers x 2..6 and y 2..5.
    d.dc.Draw3dRect(2, 2, 5, 4, kRed, kBlue);
    EXPECT_EQ(d.At(2, 2), kRed);
    EXPECT_EQ(d.At(5, 2), kRed);
    EXPECT_EQ(d.At(6, 2), kBlue); // top-right corner belongs to the right edge
    EXPECT_EQ(d.At(2, 5), kBlue); // bottom-left corner to the bottom edge
    EXPECT_EQ(d.At(7, 2), kWhite);
}

// Pixels of a horizontal line from x = 0, as on (1) and off (0).
std::string LineBits(MemoryDC& m, int y, int n, COLORREF on) {
    // A pixel that is neither the pen's colour nor white becomes '?', so a wrong colour fails the
    // comparison instead of passing for a gap. The pen's colour must not be white, or gaps would
    // read as ink.
    std::string s;
    for (int x = 0; x < n; ++x)
        s += m.At(x, y) == on ? '1' : (m.At(x, y) == kWhite ? '0' : '?');
    return s;
}

TEST(DCDraw, OnePixelPenDrawsItsDashPattern) {
    struct Case {
        int style;
        const char* bits;
    } cases[] = {
        {PS_DOT, "1110001110001110001110"},
        {PS_DASH, "1111111111111111110000"},
        {PS_DASHDOT, "1111111110000001110000"},
        {PS_DASHDOTDOT, "1111111110001110001110"},
    };
    // Each line draws x 0..21 and the string holds just those 22 pixels, so the last gap may be
    // cut short. A dash is 18 on, with only 4 pixels of its gap in view; a dot is 3 on and 3 off.
    // TRANSPARENT leaves the gaps white, which LineBits reads as '0'.
    for (const Case& c : cases) {
        MemoryDC m(30, 5);
        CPen pen(c.style, 1, kBlack);
        m.dc.SelectObject(&pen);
        m.dc.SetBkMode(TRANSPARENT);
        m.dc.MoveTo(0, 2);
        m.dc.LineTo(22, 2);
        EXPECT_EQ(LineBits(m, 2, 22, kBlack), c.bits) << "style " << c.style;
    }
    // In OPAQUE mode the gaps take the background colour.
    MemoryDC m(30, 5);
    CPen dot(PS_DOT, 1, kBlack);
    m.dc.SelectObject(&dot);
    m.dc.SetBkColor(kRed);
    m.dc.MoveTo(0, 2);
    m.dc.LineTo(12, 2);
    // The dots take x 0..2 and 6..8, so pixel 3 is the first of a gap and pixel 6 starts the next
    // dot.
    EXPECT_EQ(m.At(3, 2), kRed);
    EXPECT_EQ(m.At(6, 2), kBlack);
    // A user style (7 on, 4 off) with flat caps on a one-pixel geometric pen.
    MemoryDC u(30, 5);
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    DWORD style[] = {7, 4};
    // The 2 is the number of entries in the style array, which alternates dash and gap lengths.
    // Two periods of 7 + 4 fill the 22 pixels exactly. Flat caps keep each dash at its stated
    // length instead of reaching into the gap.
    CPen user(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 1, &lb, 2, style);
    u.dc.SelectObject(&user);
    u.dc.SetBkMode(TRANSPARENT);
    u.dc.MoveTo(0, 2);
    u.dc.LineTo(22, 2);
    EXPECT_EQ(LineBits(u, 2, 22, kBlack), "1111111000011111110000");
}

TEST(DCDraw, StraightDashedLinesKeepTheirPatternInEveryDirection) {
    // The 7-on 4-off user style read from each line's first pixel along its direction, in both background modes.
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    DWORD style[] = {7, 4};
    struct Case {
        // The end is not drawn, so each line covers 22 pixels. The leftward one from 21 to -1
        // draws columns 21 down to 0, and its end lies off the bitmap. An end of 0 would draw one
        // pixel too few.
        POINT from, to;
        int bkMode;
        const char* bits; // '1' ink, '0' untouched, 'r' background colour
    } cases[] = {
        {{0, 12}, {22, 12}, TRANSPARENT, "1111111000011111110000"},
        {{21, 12}, {-1, 12}, TRANSPARENT, "1111111000011111110000"},
        {{5, 0}, {5, 22}, TRANSPARENT, "1111111000011111110000"},
        {{5, 21}, {5, -1}, TRANSPARENT, "1111111000011111110000"},
        {{0, 12}, {22, 12}, OPAQUE, "1111111rrrr1111111rrrr"},
        {{21, 12}, {-1, 12}, OPAQUE, "1111111rrrr1111111rrrr"},
        {{5, 0}, {5, 22}, OPAQUE, "1111111rrrr1111111rrrr"},
        {{5, 21}, {5, -1}, OPAQUE, "1111111rrrr1111111rrrr"},
    };
    for (const Case& c : cases) {
        MemoryDC m(30, 30);
        CPen pen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 1, &lb, 2, style);
        m.dc.SelectObject(&pen);
        m.dc.SetBkMode(c.bkMode);
        m.dc.SetBkColor(kRed);
        m.dc.MoveTo(c.from.x, c.from.y);
        m.dc.LineTo(c.to.x, c.to.y);
        // The signs turn the line into a unit step, so pixels are read in drawing order: the
        // leftward line is read at 21, 20, 19 and so on. Reading from left to right instead would
        // compare the pattern backwards.
        const int dx = c.to.x > c.from.x ? 1 : (c.to.x < c.from.x ? -1 : 0);
        const int dy = c.to.y > c.from.y ? 1 : (c.to.y < c.from.y ? -1 : 0);
        std::string seen;
        for (int i = 0; i < 22; ++i) {
            const COLORREF p = m.At(c.from.x + i * dx, c.from.y + i * dy);
            seen += p == kBlack ? '1' : (p == kRed ? 'r' : (p == kWhite ? '0' : '?'));
        }
        EXPECT_EQ(seen, c.bits) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        // Every pixel that isn't white must be one of those just read, so ink beside the line or
        // past its end fails. That is 14 pixels with TRANSPARENT and all 22 with OPAQUE.
        EXPECT_EQ(m.CountNot(kWhite), static_cast<int>(std::count_if(seen.begin(), seen.end(), [](char b) {
                                          return b != '0';
                                      })));
    }
}

// Each operation used here amounts to XOR with a fixed value at each pixel, so the same drawing
// done twice cancels out. This holds even if one drawing touches a pixel several times, so passing
// does not prove that joints are drawn once; PolylineJointsAreDrawnOnce checks that.
TEST(DCDraw, XorFiguresDrawnTwiceRestoreThePixels) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each runs twice
        // on the same DC, so it must set the modes and objects it depends on and leave nothing
        // behind that changes its second run.
        void (*draw)(CDC&);
    } cases[] = {
        {"xor line",
         [](CDC& dc) {
             dc.SetROP2(R2_XORPEN);
             dc.SelectStockObject(WHITE_PEN);
             dc.MoveTo(3, 4);
             dc.LineTo(37, 29);
         }},
        {"notxor polyline",
         [](CDC& dc) {
             // This gives ~(pixel ^ pen). With the default black pen that is ~pixel, and a second
             // pass inverts it back.
             dc.SetROP2(R2_NOTXORPEN);
             POINT p[] = {{1, 1}, {30, 5}, {10, 25}, {1, 1}};
             dc.Polyline(p, 4);
         }},
        {"not rectangle outline",
         [](CDC& dc) {
             // R2_NOT inverts the pixel and ignores the pen's colour. The null brush keeps the
             // inversion to the outline.
             dc.SetROP2(R2_NOT);
             dc.SelectStockObject(NULL_BRUSH);
             dc.Rectangle(5, 5, 30, 20);
         }},
        {"xor ellipse",
         [](CDC& dc) {
             dc.SetROP2(R2_XORPEN);
             CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
             dc.SelectObject(&pen);
             dc.SelectStockObject(NULL_BRUSH);
             dc.Ellipse(4, 4, 33, 27);
         }},
        {"xor wide dashed pen polygon",
         [](CDC& dc) {
             dc.SetROP2(R2_XORPEN);
             CPen pen(PS_SOLID, 3, RGB(0, 255, 0));
             dc.SelectObject(&pen);
             POINT p[] = {{5, 5}, {35, 8}, {20, 28}};
             dc.Polygon(p, 3);
             // The local pen is replaced before it goes out of scope, so the DC does not keep a
             // selection whose object is gone.
             dc.SelectStockObject(BLACK_PEN);
         }},
        {"xor dotted line",
         [](CDC& dc) {
             dc.SetROP2(R2_XORPEN);
             CPen pen(PS_DOT, 1, RGB(255, 255, 255));
             dc.SelectObject(&pen);
             dc.MoveTo(0, 15);
             dc.LineTo(39, 15);
             dc.SelectStockObject(BLACK_PEN);
         }},
        {"patinvert",
         [](CDC& dc) {
             CBrush b(RGB(0, 128, 255));
             CBrush* old = dc.SelectObject(&b);
             dc.PatBlt(3, 3, 20, 10, PATINVERT);
             dc.SelectObject(old);
         }},
        {"focus rect", [](CDC& dc) { dc.DrawFocusRect(CRect(2, 2, 30, 20)); }},
        {"invert rect", [](CDC& dc) { dc.InvertRect(CRect(2, 2, 30, 20)); }},
    };
    for (const auto& c : cases) {
        MemoryDC m(40, 30);
        // Noise gives the pixels varied values, so a wrong result is unlikely to match by chance
        // as it could on one flat colour. The check after the first drawing is needed too: a
        // figure that draws nothing would pass the restore check.
        m.FillNoise();
        auto before = m.Pixels();
        c.draw(m.dc);
        EXPECT_NE(m.Pixels(), before) << c.name << ": first drawing changes nothing";
        c.draw(m.dc);
        EXPECT_EQ(m.Pixels(), before) << c.name << ": second drawing does not restore";
    }
}

TEST(DCDraw, ClipRegionsLimitDrawing) {
    MemoryDC m(40, 40);
    CRgn a, b, both;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(20, 20, 30, 30);
    // CombineRgn needs a destination that already exists, so an empty region is made first; its
    // content is replaced by the result.
    both.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(m.dc.SelectClipRgn(&both), COMPLEXREGION);
    m.dc.FillSolidRect(0, 0, 40, 40, kRed);
    EXPECT_EQ(m.CountNot(kWhite), 200);
    EXPECT_EQ(m.At(25, 25), kRed);
    // Raw has to be used here because (15, 15) is outside the clip, where At answers CLR_INVALID
    // instead of the colour.
    EXPECT_EQ(m.Raw(15, 15), kWhite);
    CRect box;
    EXPECT_EQ(m.dc.GetClipBox(&box), COMPLEXREGION);
    // The clip box is the smallest rectangle around both parts. It also spans the space between
    // them, where nothing can be drawn.
    EXPECT_EQ(box, CRect(0, 0, 30, 30));
    // Lines are clipped too, and GetPixel outside the clip is CLR_INVALID.
    m.dc.MoveTo(0, 15);
    m.dc.LineTo(40, 15);
    EXPECT_EQ(m.At(15, 15), CLR_INVALID);

    // Save, narrow, restore.
    MemoryDC n(40, 40);
    int saved = n.dc.SaveDC();
    n.dc.IntersectClipRect(10, 10, 30, 30);
    n.dc.ExcludeClipRect(15, 15, 25, 25);
    n.dc.FillSolidRect(0, 0, 40, 40, kBlue);
    // The clip is the 20 x 20 square less the 10 x 10 hole in its middle, which leaves 300 pixels.
    EXPECT_EQ(n.CountNot(kWhite), 400 - 100);
    EXPECT_TRUE(n.dc.RestoreDC(saved));
    n.dc.FillSolidRect(0, 0, 40, 40, kRed);
    EXPECT_EQ(n.CountNot(kRed), 0);
    // -1 asks for the most recently saved state. The one saved state was used up by the RestoreDC
    // above, so nothing is left and the call fails.
    EXPECT_FALSE(n.dc.RestoreDC(-1));

    // An elliptic region clips to the ellipse.
    MemoryDC e(40, 40);
    CRgn ell;
    ell.CreateEllipticRgn(0, 0, 40, 40);
    EXPECT_TRUE(ell.PtInRegion(20, 20));
    EXPECT_FALSE(ell.PtInRegion(1, 1));
    e.dc.SelectClipRgn(&ell);
    e.dc.FillSolidRect(0, 0, 40, 40, kRed);
    EXPECT_EQ(e.At(20, 20), kRed);
    // Dropping the clip lets At read the corner pixel; while the ellipse is selected, that pixel
    // would read as CLR_INVALID whatever its colour.
    e.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(e.At(1, 1), kWhite);
}

TEST(DCDraw, RegionArithmetic) {
    CRgn a, b, r;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    r.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(r.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    CRect box;
    r.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));
    // Taking the corner 5..10 out of the first square leaves an L shape, which no single rectangle
    // can describe, hence COMPLEXREGION.
    EXPECT_EQ(r.CombineRgn(&a, &b, RGN_DIFF), COMPLEXREGION);
    EXPECT_TRUE(r.PtInRegion(2, 2));
    EXPECT_FALSE(r.PtInRegion(7, 7));
    EXPECT_EQ(r.CombineRgn(&a, &b, RGN_XOR), COMPLEXREGION);
    EXPECT_TRUE(r.PtInRegion(12, 12));
    EXPECT_FALSE(r.PtInRegion(6, 6));
    CRgn empty;
    empty.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(r.CombineRgn(&a, &empty, RGN_AND), NULLREGION);
    // RGN_COPY takes only the first source, so the second may be null. The copy is then moved by
    // (100, 50) without touching the region it came from.
    r.CombineRgn(&a, nullptr, RGN_COPY);
    EXPECT_EQ(r.OffsetRgn(100, 50), SIMPLEREGION);
    r.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(100, 50, 110, 60));
    // 99 is not a combining mode, and the call reports that through RGN_ERROR.
    EXPECT_EQ(r.CombineRgn(&a, &b, 99), RGN_ERROR);
    CRgn round;
    round.CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
    EXPECT_TRUE(round.PtInRegion(10, 10));
    EXPECT_FALSE(round.PtInRegion(0, 0));
    POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    CRgn poly;
    poly.CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(poly.PtInRegion(3, 3));
    // The slanted side is the line x + y = 20. The point (15, 15) sums to 30 and is outside, while
    // (3, 3) sums to 6 and is inside.
    EXPECT_FALSE(poly.PtInRegion(15, 15));
}

// Intersections answer the region's own rectangles, merged where the cut leaves bands alike, as every clip
// narrowed by a rectangle (a paint's clip inside its bitmap, a cell's clip) relies on.
TEST(DCDraw, RegionIntersectionsAnswerDisjointBandedRectangles) {
    // Starts from an empty region and ORs each rectangle into it, with the region as both source
    // and destination. An empty list therefore gives an empty region, which one of the cases uses.
    auto regionOf = [](const std::vector<RECT>& rects) {
        auto r = std::make_unique<CRgn>();
        r->CreateRectRgn(0, 0, 0, 0);
        for (const RECT& rc : rects) {
            CRgn part;
            part.CreateRectRgnIndirect(&rc);
            r->CombineRgn(r.get(), &part, RGN_OR);
        }
        return r;
    };
    struct Case {
        const char* what;
        std::vector<RECT> a, b;
        int type;
        // The order matters, because the results are compared by index: bands from top to bottom,
        // and within a band from left to right.
        std::vector<RECT> rects;
    };
    // The two bands touch at y = 5 but differ in width, so they stay two rectangles. Cut at x =
    // 10, both become 0..10 wide and must merge into one. Cut to x 5..15, they become 5..10 and
    // 5..15 and stay apart.
    const RECT stepTop{0, 0, 10, 5}, stepBottom{0, 5, 20, 10};
    const Case cases[] = {
        {"two bands inside a rectangle", {stepTop, stepBottom}, {{-5, -5, 30, 30}}, COMPLEXREGION, {stepTop, stepBottom}},
        {"a rectangle around two bands", {{-5, -5, 30, 30}}, {stepTop, stepBottom}, COMPLEXREGION, {stepTop, stepBottom}},
        {"two overlapping rectangles", {{0, 0, 10, 10}}, {{5, 2, 15, 8}}, SIMPLEREGION, {{5, 2, 10, 8}}},
        {"two rectangles apart", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, NULLREGION, {}},
        {"an empty region", {}, {{0, 0, 10, 10}}, NULLREGION, {}},
        {"a cut that leaves the bands alike", {stepTop, stepBottom}, {{0, 0, 10, 10}}, SIMPLEREGION, {{0, 0, 10, 10}}},
        {"a cut through both bands", {stepTop, stepBottom}, {{5, 3, 15, 8}}, COMPLEXREGION, {{5, 3, 10, 5}, {5, 5, 15, 8}}},
        {"two bands cut by two bands", {stepTop, stepBottom}, {{0, 0, 4, 10}, {8, 0, 12, 10}}, COMPLEXREGION,
         {{0, 0, 4, 5}, {8, 0, 10, 5}, {0, 5, 4, 10}, {8, 5, 12, 10}}},
    };
    for (const Case& c : cases) {
        auto a = regionOf(c.a), b = regionOf(c.b);
        CRgn r;
        r.CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(r.CombineRgn(a.get(), b.get(), RGN_AND), c.type) << c.what;
        const std::vector<RECT> got = r.GetRects();
        // The sizes must agree before the loop, which indexes both lists by the length of the
        // first; the ASSERT stops the test here if they differ.
        ASSERT_EQ(got.size(), c.rects.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(CRect(got[i]), CRect(c.rects[i])) << c.what << " #" << i;
    }
}

TEST(DCDraw, MappingModeScales) {
    MemoryDC m(60, 60);
    m.dc.SetMapMode(MM_ANISOTROPIC);
    m.dc.SetWindowExt(100, 100);
    m.dc.SetViewportExt(200, 300);
    // With this origin, device x is (x - 10) * 200 / 100 and device y is y * 300 / 100. The point
    // (20, 10) therefore becomes (20, 30), and DPtoLP reverses it.
    m.dc.SetWindowOrg(10, 0);
    CBrush red(kRed);
    m.dc.SelectStockObject(NULL_PEN);
    m.dc.FillRect(CRect(10, 0, 20, 10), &red);
    // Logical (10..20) x (0..10) is device (0..20) x (0..30).
    EXPECT_EQ(m.CountNot(kWhite), 20 * 30);
    EXPECT_EQ(m.At(10, 0), kRed); // GetPixel takes logical coordinates: device (0, 0)
    POINT p{20, 10};
    m.dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 30);
    m.dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 10);
    CRect clip;
    m.dc.GetClipBox(&clip);
    // The clip box comes back in logical units. The 60 x 60 device pixels end at 60 / 2 + 10 = 40
    // across and 60 / 3 = 20 down.
    EXPECT_EQ(clip, CRect(10, 0, 40, 20));
    // A one-pixel line stays one device pixel wide however the mapping scales.
    MemoryDC l(60, 60);
    l.dc.SetMapMode(MM_ANISOTROPIC);
    l.dc.SetWindowExt(1, 1);
    l.dc.SetViewportExt(4, 4);
    l.dc.MoveTo(1, 2);
    l.dc.LineTo(11, 2);
    // Four device pixels to a unit turn x 1..11 into 4..44 with the end left out, 40 pixels in a
    // single row. A pen scaled with the mapping would be 4 rows thick and set 160 or more.
    EXPECT_EQ(l.CountNot(kWhite), 40);
    EXPECT_EQ(l.At(1, 2), kBlack);
    // Isotropic keeps the aspect: the smaller scale wins.
    MemoryDC i(60, 60);
    i.dc.SetMapMode(MM_ISOTROPIC);
    i.dc.SetWindowExt(100, 100);
    // The window extent comes first, since the viewport extent is fitted against it. The scales
    // asked for are 50 / 100 and 200 / 100; the smaller one applies to both axes and cuts the
    // height to 50.
    i.dc.SetViewportExt(50, 200);
    EXPECT_EQ(i.dc.GetViewportExt(), CSize(50, 50));
    // MM_TEXT ignores extents.
    i.dc.SetMapMode(MM_TEXT);
    // The setter returns the extent in force before the call, and that is (1, 1) again once
    // MM_TEXT is set.
    EXPECT_EQ(i.dc.SetWindowExt(7, 7), CSize(1, 1));
}

TEST(DCDraw, SelectObjectReturnsThePreviousObject) {
    MemoryDC m(10, 10);
    CPen a(PS_SOLID, 1, kRed), b(PS_SOLID, 1, kBlue);
    CPen* stock = m.dc.SelectObject(&a);
    ASSERT_NE(stock, nullptr);
    // The handles are compared because the stock pen's wrapper belongs to the library, and the
    // test has no object of its own to compare it with.
    EXPECT_EQ(stock->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_EQ(m.dc.SelectObject(&b), &a);
    EXPECT_EQ(m.dc.SelectObject(stock), &b);
    EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(a.m_hObject)), &a);
    // Handles made by free functions come back as kept wrappers; deleting them invalidates the handle.
    HBRUSH h = CreateSolidBrush(kRed);
    CBrush* wrapper = CBrush::FromHandle(h);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->m_hObject, h);
    CBrush* oldBrush = m.dc.SelectObject(wrapper);
    // The brush is still selected when it is deleted. The call succeeds and the handle stops
    // resolving at once, yet the DC goes on filling with the brush until another is selected.
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(CBrush::FromHandle(h), nullptr);
    // Still selected: drawing with it is safe.
    m.dc.Rectangle(0, 0, 5, 5);
    EXPECT_EQ(m.At(2, 2), kRed);
    m.dc.SelectObject(oldBrush);
    // An object deleted while selected stays usable for the DC.
    auto* pen = new CPen(PS_SOLID, 1, kBlue);
    m.dc.SelectObject(pen);
    delete pen;
    m.dc.MoveTo(0, 8);
    m.dc.LineTo(5, 8);
    EXPECT_EQ(m.At(0, 8), kBlue);
    LOGPEN lp{};
    CPen c(PS_DASH, 1, kRed);
    EXPECT_EQ(c.GetLogPen(&lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnColor, kRed);
    // A deleted handle has no type, so 0 comes back rather than the brush type it had before.
    EXPECT_EQ(GetObjectType(h), 0u);
}

// A DC gives an object back and takes it in again many times a paint (a font for each cell): every answer is
// the object selected before, and the one drawn with is the one selected last.
TEST(DCDraw, SelectingObjectsBackAndForthAnswersTheOnesTheyReplace) {
    MemoryDC m(30, 10);
    CPen red(PS_SOLID, 1, kRed), blue(PS_SOLID, 1, kBlue);
    CPen* stock = m.dc.SelectObject(&red);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(m.dc.SelectObject(&blue), &red);
    EXPECT_EQ(m.dc.SelectObject(&red), &blue);
    // Selecting the current pen again answers that same pen. Code that saves the answer and
    // selects it back later depends on this.
    EXPECT_EQ(m.dc.SelectObject(&red), &red); // already selected
    EXPECT_EQ(m.dc.SelectObject(&blue), &red);
    EXPECT_EQ(m.dc.GetCurrentPen(), &blue);
    m.dc.MoveTo(0, 1);
    m.dc.LineTo(30, 1);
    EXPECT_EQ(m.At(10, 1), kBlue);
    EXPECT_EQ(m.dc.SelectObject(&red), &blue);
    m.dc.MoveTo(0, 2);
    m.dc.LineTo(30, 2);
    EXPECT_EQ(m.At(10, 2), kRed);

    // The one given back is deleted, and a new object takes its place: the new one is drawn with.
    auto* gone = new CPen(PS_SOLID, 1, kBlue);
    EXPECT_EQ(m.dc.SelectObject(gone), &red);
    EXPECT_EQ(m.dc.SelectObject(&red), gone);
    // The pen is deleted only after red has replaced it in the DC. The pen created next must not
    // be mistaken for it, so the answers are checked over two swaps and the colour by drawing.
    delete gone;
    CPen green(PS_SOLID, 1, RGB(0, 128, 0));
    EXPECT_EQ(m.dc.SelectObject(&green), &red);
    EXPECT_EQ(m.dc.SelectObject(&red), &green);
    EXPECT_EQ(m.dc.SelectObject(&green), &red);
    m.dc.MoveTo(0, 3);
    m.dc.LineTo(30, 3);
    EXPECT_EQ(m.At(10, 3), RGB(0, 128, 0));

    // A handle's kept wrapper swaps like an owned object; fonts and brushes alike.
    HFONT h = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    CFont* wrapped = CFont::FromHandle(h);
    CFont owned;
    owned.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    CFont* stockFont = m.dc.SelectObject(wrapped);
    EXPECT_EQ(m.dc.SelectObject(&owned), wrapped);
    EXPECT_EQ(m.dc.SelectObject(wrapped), &owned);
    EXPECT_EQ(m.dc.SelectObject(stockFont), wrapped);
    // After the swaps the stock font is current again, so neither the wrapped nor the owned font
    // is left selected.
    EXPECT_EQ(m.dc.GetCurrentFont(), stockFont);
    CBrush solid(kRed);
    CBrush* stockBrush = m.dc.SelectObject(&solid);
    EXPECT_EQ(m.dc.SelectObject(stockBrush), &solid);
    EXPECT_EQ(m.dc.SelectObject(&solid), stockBrush);
    EXPECT_EQ(m.dc.GetCurrentBrush(), &solid);
    m.dc.SelectObject(stockBrush);
    // The stock pen goes back because m is declared before the local pens and so outlives them. In
    // the same way the stock font was selected again before its handle is deleted below.
    m.dc.SelectObject(stock);
    EXPECT_TRUE(DeleteObject(h));
}

TEST(DCDraw, BrushesHatchAndPattern) {
    MemoryDC m(16, 16);
    CBrush hatch(HS_CROSS, kBlue);
    // A hatch brush paints its lines in its own colour and the space between them in the DC's
    // background colour, so the cell holds just blue and red: 8 + 8 - 1 = 15 pixels of lines and
    // 49 of background.
    m.dc.SetBkColor(kRed);
    m.dc.FillRect(CRect(0, 0, 16, 16), &hatch);
    int blue = 0, red = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            (m.At(x, y) == kBlue ? blue : red) += 1;
    EXPECT_EQ(blue, 15); // one row and one column of the 8 x 8 cell
    EXPECT_EQ(red, 49);
    CBitmap pattern;
    std::uint32_t px[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u};
    pattern.CreateBitmap(2, 2, 1, 32, px);
    CBrush checker(&pattern);
    m.dc.FillRect(CRect(0, 0, 4, 4), &checker);
    EXPECT_EQ(m.At(0, 0), kBlack);
    EXPECT_EQ(m.At(1, 0), kWhite);
    // The 2 x 2 pattern repeats, so (3, 3) takes the pattern's pixel (1, 1), which is black.
    EXPECT_EQ(m.At(3, 3), kBlack);
}

TEST(DCDraw, PixelsAndDeviceCaps) {
    MemoryDC m(10, 10);
    EXPECT_EQ(m.dc.SetPixel(3, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(m.At(3, 4), RGB(1, 2, 3));
    // The index is y * width + x. The word in the bitmap has red above green above blue, while a
    // COLORREF keeps red in its lowest byte, so a colour cannot be written to the bits
    // unconverted.
    EXPECT_EQ(m.bitmap.GetBits()[4 * 10 + 3], 0xFF010203u); // B, G, R, A in memory
    EXPECT_EQ(m.At(10, 0), CLR_INVALID);
    EXPECT_EQ(m.dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(m.dc.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(m.dc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_GT(m.dc.GetDeviceCaps(HORZRES), 0);
    BITMAP bm{};
    m.bitmap.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidthBytes, 40);
    // A DC with no bitmap of its own draws nowhere that matters and does not fail.
    CDC bare;
    bare.CreateCompatibleDC(nullptr);
    EXPECT_TRUE(bare.Rectangle(0, 0, 100, 100));
    CBitmap tooBig;
    // At 4 bytes a pixel this would take 40 GB, and even the pixel count of 10,000,000,000 does
    // not fit in 32 bits. The request has to fail rather than wrap round to a small bitmap. A
    // width of 0 is refused as well.
    EXPECT_FALSE(tooBig.CreateCompatibleBitmap(&bare, 100000, 100000));
    EXPECT_FALSE(tooBig.CreateCompatibleBitmap(&bare, 0, 10));
}

// A picture using every primitive, saved for looking at.
TEST(DCDraw, SnapshotOfEveryPrimitive) {
    MemoryDC m(480, 320, RGB(250, 250, 245));
    CDC& dc = m.dc;
    CPen red(PS_SOLID, 1, kRed), blue3(PS_SOLID, 3, kBlue), dash(PS_DASH, 1, RGB(0, 128, 0)), dot(PS_DOT, 1, kBlack),
        dashdot(PS_DASHDOT, 1, RGB(128, 0, 128));
    CBrush yellow(RGB(255, 220, 0)), hatch(HS_DIAGCROSS, RGB(0, 90, 200)), green(RGB(40, 180, 90));
    dc.SetBkMode(TRANSPARENT);
    // Lines.
    dc.SelectObject(&red);
    // The lines fan out from level to a drop of 56 pixels over 100, so the picture shows several
    // slopes side by side.
    for (int i = 0; i < 8; ++i) {
        dc.MoveTo(10, 10 + i * 4);
        dc.LineTo(110, 10 + i * 12);
    }
    CPen* styles[] = {&dash, &dot, &dashdot, &blue3};
    for (int i = 0; i < 4; ++i) {
        dc.SelectObject(styles[i]);
        dc.MoveTo(10, 110 + i * 8);
        dc.LineTo(140, 110 + i * 8);
    }
    // Shapes.
    dc.SelectObject(&red);
    dc.SelectObject(&yellow);
    dc.Rectangle(130, 10, 190, 60);
    dc.SelectObject(&hatch);
    dc.Ellipse(200, 10, 270, 60);
    dc.SelectObject(&green);
    dc.RoundRect(280, 10, 350, 60, 16, 16);
    POINT tri[] = {{370, 60}, {400, 10}, {430, 60}};
    dc.Polygon(tri, 3);
    dc.SelectObject(&blue3);
    dc.Arc(150, 80, 210, 140, 210, 110, 150, 110);
    dc.SelectObject(&red);
    dc.SelectObject(&yellow);
    dc.Pie(220, 80, 280, 140, 280, 110, 250, 80);
    dc.Chord(290, 80, 350, 140, 350, 110, 290, 110);
    POINT bez[] = {{360, 140}, {380, 70}, {420, 150}, {460, 80}};
    dc.PolyBezier(bez, 4);
    dc.Draw3dRect(10, 150, 80, 30, RGB(255, 255, 255), RGB(100, 100, 100));
    dc.DrawFocusRect(CRect(100, 150, 180, 180));
    dc.InvertRect(CRect(190, 150, 230, 180));
    // Text.
    CFont font, bold, cjk, vertical;
    font.CreatePointFont(90, u"Tahoma");
    bold.CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 1, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    cjk.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体");
    // Both angles are in tenths of a degree, so 900 turns the text by 90 degrees and it runs
    // upwards from its start point.
    vertical.CreateFont(-14, 0, 900, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    dc.SelectObject(&font);
    dc.SetTextColor(RGB(20, 20, 20));
    dc.TextOut(10, 190, CString(u"TextOut 1234.56 Tahoma 9pt"));
    CRect box(10, 210, 170, 230);
    dc.FrameRect(&box, &green);
    dc.DrawText(CString(u"A long line that ends in an ellipsis here"), &box,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    CRect box2(180, 190, 330, 250);
    dc.FrameRect(&box2, &green);
    dc.DrawText(CString(u"&Word-broken text that wraps over the lines of its box"), &box2, DT_WORDBREAK | DT_CENTER);
    dc.SelectObject(&bold);
    dc.SetTextColor(kBlue);
    dc.TextOut(10, 240, CString(u"Bold underlined"));
    dc.SelectObject(&cjk);
    dc.SetTextColor(RGB(200, 0, 0));
    // Only this text is drawn with its background filled. The mode goes back to TRANSPARENT
    // afterwards so that the rotated text leaves the page visible.
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(255, 255, 200));
    dc.TextOut(10, 265, CString(u"黄金 白银 价格 宋体"));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(&vertical);
    dc.SetTextColor(RGB(0, 100, 0));
    dc.TextOut(350, 300, CString(u"Vertical"));
    // Blits.
    MemoryDC src(40, 40, RGB(255, 0, 255));
    CBrush b2(RGB(0, 160, 255));
    src.dc.SelectObject(&b2);
    src.dc.Ellipse(0, 0, 40, 40);
    dc.BitBlt(380, 170, 40, 40, &src.dc, 0, 0, SRCCOPY);
    dc.TransparentBlt(430, 170, 40, 40, &src.dc, 0, 0, 40, 40, RGB(255, 0, 255));
    dc.StretchBlt(380, 220, 80, 40, &src.dc, 0, 0, 40, 40, SRCCOPY);
    // The last argument is the length of a row in bytes: 480 pixels of 4 bytes, 1920.
    SaveSnapshot("gdi_primitives", m.width, m.height, m.bitmap.GetBits(), m.width * 4);

    // What the picture shows: the filled rectangle's inside, the copied ellipse with its key colour around it, and
    // the colour-keyed copy that leaves the page showing where the key was.
    EXPECT_EQ(m.At(160, 35), RGB(255, 220, 0));
    // The copy starts at (380, 170), so this is the centre of the ellipse. The corner tested next
    // is never reached by the ellipse and keeps the source's fill.
    EXPECT_EQ(m.At(400, 190), RGB(0, 160, 255));
    EXPECT_EQ(m.At(380, 170), RGB(255, 0, 255));
    EXPECT_EQ(m.At(450, 190), RGB(0, 160, 255));
    EXPECT_EQ(m.At(430, 170), RGB(250, 250, 245));
}

} // namespace

namespace {

TEST(DCDraw, SavedStatesAndHandles) {
    MemoryDC m(8, 8);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    int saved = m.dc.SaveDC();
    m.dc.SelectObject(&red);
    m.dc.SetTextColor(RGB(1, 2, 3));
    m.dc.SetViewportOrg(3, 3);
    m.dc.SetROP2(R2_XORPEN);
    ASSERT_TRUE(m.dc.RestoreDC(saved));
    EXPECT_EQ(m.dc.GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_EQ(m.dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(m.dc.GetViewportOrg(), CPoint(0, 0));
    EXPECT_EQ(m.dc.GetROP2(), R2_COPYPEN);
    // The bitmap was selected before SaveDC, so restoring must leave it in place while the pen,
    // colour, origin and drawing mode go back.
    EXPECT_EQ(m.dc.GetCurrentBitmap(), &m.bitmap);

    // Handle-level use: a DC made by the free function, reached as a CDC.
    HDC h = CreateCompatibleDC(nullptr);
    CDC* dc = CDC::FromHandle(h);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetSafeHdc(), h);
    HBITMAP bm = CreateCompatibleBitmap(h, 4, 4);
    HGDIOBJ oldBm = SelectObject(h, bm);
    EXPECT_NE(oldBm, nullptr);
    EXPECT_EQ(GetObjectType(h), OBJ_MEMDC);
    SetPixel(h, 1, 1, RGB(9, 8, 7));
    EXPECT_EQ(GetPixel(h, 1, 1), RGB(9, 8, 7));
    // The old bitmap is put back before the DC is deleted, so the test's own bitmap is no longer
    // selected when it is freed. Both deletions are then tried twice, and the second attempt must
    // fail because the handle is no longer known.
    SelectObject(h, oldBm);
    EXPECT_TRUE(DeleteDC(h));
    EXPECT_EQ(CDC::FromHandle(h), nullptr);
    EXPECT_FALSE(DeleteDC(h));
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_FALSE(DeleteObject(bm));
}

TEST(DCDraw, BitmapBitsInAndOut) {
    // A monochrome bitmap: rows padded to 16 bits, set bits white.
    const std::uint8_t mono[4] = {0xA0, 0x00, 0x40, 0x00}; // 3 x 2: row 0 "1 0 1", row 1 "0 1 0"
    CBitmap m;
    ASSERT_TRUE(m.CreateBitmap(3, 2, 1, 1, mono));
    EXPECT_EQ(m.GetBits()[0], 0xFFFFFFFFu);
    EXPECT_EQ(m.GetBits()[1], 0xFF000000u);
    // Index 4 is row 1, column 1 of a bitmap 3 wide. The second row starts at byte 2 because of
    // the padding, and 0x40 has just its second bit from the top set.
    EXPECT_EQ(m.GetBits()[4], 0xFFFFFFFFu);
    EXPECT_FALSE(m.CreateBitmap(3, 2, 1, 8, nullptr));

    // GetDIBits: bottom-up 24-bit rows padded to 4 bytes.
    MemoryDC d(3, 2);
    d.dc.SetPixel(0, 0, RGB(10, 20, 30));
    d.dc.SetPixel(2, 1, RGB(40, 50, 60));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biBitCount = 24;
    // With no buffer the call only fills in the header. Three pixels of 3 bytes make 9, padded to
    // 12, and two rows make the 24 bytes that the buffer is then sized by.
    EXPECT_EQ(GetDIBits(nullptr, d.bitmap, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(bi.bmiHeader.biWidth, 3);
    EXPECT_EQ(bi.bmiHeader.biSizeImage, 24u);
    std::vector<std::uint8_t> rows(bi.bmiHeader.biSizeImage);
    // GDI asks that a bitmap not be selected into a DC while GetDIBits reads it, so the earlier
    // bitmap is put back first. The last line of the test selects this one again and refreshes
    // d.old, leaving d as it was.
    d.dc.SelectObject(d.old);
    EXPECT_EQ(GetDIBits(nullptr, d.bitmap, 0, 2, rows.data(), &bi, DIB_RGB_COLORS), 2);
    // Row 0 of the DIB is the bottom row: pixel (2, 1) at bytes 6..8 as B, G, R.
    EXPECT_EQ(rows[6], 60);
    EXPECT_EQ(rows[7], 50);
    EXPECT_EQ(rows[8], 40);
    // Row 1 (stride 12) is the top row: pixel (0, 0).
    EXPECT_EQ(rows[12], 30);
    EXPECT_EQ(rows[14], 10);
    d.old = d.dc.SelectObject(&d.bitmap);
}

// A large bitmap's memory is used again by the next large bitmap: each new bitmap starts with its own fill,
// never with the pixels of the bitmap freed before it, whichever way it is made and whatever its size.
TEST(DCDraw, ANewLargeBitmapNeverShowsTheBitmapFreedBeforeIt) {
    enum class How { Compatible, DibSection, FromBits };
    const struct {
        const char* name;
        How how;
        int width, height;
        std::uint32_t pixel; // every pixel of the new bitmap
    } cases[] = {
        {"compatible, same size", How::Compatible, 640, 480, 0xFF000000u},
        {"compatible, a little smaller", How::Compatible, 600, 450, 0xFF000000u},
        {"DIB section, same size", How::DibSection, 640, 480, 0u},
        {"DIB section, a little smaller", How::DibSection, 620, 400, 0u},
        {"from bits", How::FromBits, 640, 480, 0x000A141Eu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CBitmap old;
            ASSERT_TRUE(old.CreateBitmap(640, 480, 1, 32, nullptr));
            // The old bitmap is filled with a value that no case expects and is freed at the end
            // of this block, before the new one is made. Keeping it alive longer would leave its
            // memory unavailable for reuse and the test without a subject.
            std::fill(old.GetBits(), old.GetBits() + 640 * 480, 0xFF5A7B9Cu);
        }
        CBitmap fresh;
        const std::vector<std::uint32_t> given(static_cast<std::size_t>(c.width) * c.height, 0x000A141Eu);
        switch (c.how) {
        case How::Compatible: {
            CDC screen;
            ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
            ASSERT_TRUE(fresh.CreateCompatibleBitmap(&screen, c.width, c.height));
            break;
        }
        case How::DibSection: {
            void* bits = nullptr;
            ASSERT_TRUE(fresh.CreateDIBSection(c.width, c.height, &bits));
            break;
        }
        case How::FromBits:
            ASSERT_TRUE(fresh.CreateBitmap(c.width, c.height, 1, 32, given.data()));
            break;
        }
        const std::uint32_t* bits = fresh.GetBits();
        const std::size_t n = static_cast<std::size_t>(c.width) * c.height;
        // Each pixel is compared, since leftovers could show in just part of the bitmap. The
        // expected start differs by the way it is made: opaque black for a compatible bitmap, all
        // zero bits for a DIB section, the given pixels otherwise.
        EXPECT_EQ(std::count(bits, bits + n, c.pixel), static_cast<std::ptrdiff_t>(n));
    }
}

} // namespace

namespace {

// Coordinates far outside any bitmap draw their visible part and nothing else.
TEST(DCDraw, FarAwayCoordinatesDrawTheirVisiblePart) {
    MemoryDC m(20, 20);
    // The line is 4,000,000,000 pixels long, more than a 32-bit int holds, so its length cannot be
    // computed in one. Stepping through it pixel by pixel from the far end would also take very
    // long for the 20 that are visible.
    m.dc.MoveTo(-2000000000, 5);
    m.dc.LineTo(2000000000, 5);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(m.At(x, 5), RGB(0, 0, 0));
    CBrush red(RGB(255, 0, 0));
    m.dc.SelectObject(&red);
    m.dc.SelectStockObject(NULL_PEN);
    // Near y = 0 the triangle reaches about 50,000,000 to each side, so it covers the whole bitmap
    // although its corners are far away.
    POINT tri[] = {{-100000000, -100000000}, {100000000, -100000000}, {0, 100000000}};
    m.dc.Polygon(tri, 3);
    EXPECT_EQ(m.At(10, 10), RGB(255, 0, 0));
    MemoryDC src(4, 4, RGB(0, 0, 255));
    MemoryDC d(20, 20);
    // Column 10 lies 1,000,000,010 into the stretched width, which maps to source column 2 of 4.
    // Multiplying that offset by 4 already exceeds 32 bits. The target height of 10 leaves row 15
    // white.
    d.dc.StretchBlt(-1000000000, 0, 2000000000, 10, &src.dc, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(d.At(10, 5), RGB(0, 0, 255));
    EXPECT_EQ(d.At(10, 15), RGB(255, 255, 255));
    d.dc.DrawFocusRect(CRect(-2000000000, -2000000000, 2000000000, 2000000000));
    EXPECT_EQ(d.CountNot(RGB(255, 255, 255)), 200); // the frame lies outside
}

} // namespace
