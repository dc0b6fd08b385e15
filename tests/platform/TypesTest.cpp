/*
 * Pins down the sizes, packing macros and geometry classes that ported window code relies on.
 * Sizes and signs are checked while compiling, the rest at run time. The rectangle test carries a
 * few variables from step to step, so the expected values of one block depend on the calls before
 * them.
 */
#include <gtest/gtest.h>

#include "platform/Types.h"

static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4 && sizeof(LONG) == 4);
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LRESULT) == sizeof(void*) && sizeof(UINT_PTR) == sizeof(void*));
// LONG has to be signed and DWORD unsigned: -1 stays below zero in one and becomes 4294967295 in
// the other.
static_assert(static_cast<LONG>(-1) < 0 && static_cast<DWORD>(-1) > 0);
static_assert(sizeof(TCHAR) == 2);

TEST(Types, ColoursAreBlueGreenRed) {
    // Red sits in the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) gives 0x00563412.
    constexpr COLORREF c = RGB(0x12, 0x34, 0x56);
    static_assert(c == 0x00563412);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
    EXPECT_EQ(RGB(255, 255, 255), 0x00FFFFFFu);
}

TEST(Types, WordPacking) {
    EXPECT_EQ(LOWORD(0x12345678), 0x5678);
    EXPECT_EQ(HIWORD(0x12345678), 0x1234);
    EXPECT_EQ(MAKELONG(0x5678, 0x1234), 0x12345678);
    // The low half must not carry its sign upwards: 0xFFFF with a high word of 1 is 0x0001FFFF.
    EXPECT_EQ(MAKELPARAM(0xFFFF, 1), 0x1FFFF);
    // Mouse coordinates: two signed 16-bit halves.
    CPoint pt(MAKELPARAM(static_cast<WORD>(-5), 7));
    // -5 is packed as 0xFFFB; without sign extension x would come out as 65531.
    EXPECT_EQ(pt.x, -5);
    EXPECT_EQ(pt.y, 7);
}

TEST(Types, RectanglesExcludeRightAndBottom) {
    CRect r(10, 20, 30, 50);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 30);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 35));
    EXPECT_EQ(r.Size(), CSize(20, 30));
    struct Hit {
        CPoint pt;
        bool inside;
    } hits[] = {{{10, 20}, true}, {{29, 49}, true}, {{30, 20}, false}, {{10, 50}, false}, {{9, 25}, false}};
    for (const Hit& h : hits)
        EXPECT_EQ(r.PtInRect(h.pt), h.inside) << h.pt.x << "," << h.pt.y;

    EXPECT_TRUE(CRect(0, 0, 0, 10).IsRectEmpty());
    // A negative width counts as empty too: 4 - 5 is -1.
    EXPECT_TRUE(CRect(5, 5, 4, 10).IsRectEmpty());
    EXPECT_FALSE(CRect(0, 0, 1, 1).IsRectEmpty());
    EXPECT_TRUE(CRect().IsRectNull());

    CRect a = r;
    a.InflateRect(2, 3);
    EXPECT_EQ(a, CRect(8, 17, 32, 53));
    a.DeflateRect(2, 3);
    EXPECT_EQ(a, r);
    // The four amounts are left, top, right, bottom, each moving its edge inwards: 30 - 3 is 27
    // and 50 - 4 is 46.
    a.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(a, CRect(11, 22, 27, 46));
    a.OffsetRect(-11, 2);
    EXPECT_EQ(a, CRect(0, 24, 16, 48));
    // Moving keeps the size of 16 by 24, so the far corner lands on 5 + 16 and 5 + 24.
    a.MoveToXY(5, 5);
    EXPECT_EQ(a, CRect(5, 5, 21, 29));

    CRect n(30, 50, 10, 20);
    n.NormalizeRect();
    EXPECT_EQ(n, r);
    EXPECT_TRUE(n.EqualRect(&r));

    CRect i;
    EXPECT_TRUE(i.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(i, CRect(5, 5, 10, 10));
    // i still holds the previous result here; a failed intersection has to clear it, as the next
    // check shows.
    EXPECT_FALSE(i.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10))); // edges only touch
    EXPECT_TRUE(i.IsRectNull());
    CRect u;
    EXPECT_TRUE(u.UnionRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(u, CRect(0, 0, 20, 20));
    EXPECT_TRUE(u.UnionRect(CRect(0, 0, 0, 0), CRect(5, 5, 20, 20))); // an empty one is left out
    EXPECT_EQ(u, CRect(5, 5, 20, 20));
    EXPECT_EQ(CRect(0, 0, 10, 10) & CRect(5, 5, 20, 20), CRect(5, 5, 10, 10));
    EXPECT_EQ(CRect(0, 0, 10, 10) | CRect(5, 5, 20, 20), CRect(0, 0, 20, 20));

    CRect s;
    s.SetRect(1, 2, 3, 4);
    EXPECT_EQ(s.TopLeft(), CPoint(1, 2));
    EXPECT_EQ(s.BottomRight(), CPoint(3, 4));
    // TopLeft() gives access to the rectangle's own corner, so the assignment moves left and top
    // and leaves right and bottom alone.
    s.TopLeft() = CPoint(0, 0);
    EXPECT_EQ(s, CRect(0, 0, 3, 4));
    s.SetRectEmpty();
    EXPECT_TRUE(s.IsRectNull());
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
    LPCRECT p = r;
    EXPECT_EQ(p->right, 30);
    EXPECT_EQ(r + CPoint(1, 1), CRect(11, 21, 31, 51));
}

TEST(Types, PointsAndSizes) {
    CPoint p(1, 2);
    p += CSize(2, 3);
    EXPECT_EQ(p, CPoint(3, 5));
    // The difference of two points is a size, while a point plus a size is a point again.
    EXPECT_EQ(p - CPoint(1, 1), CSize(2, 4));
    EXPECT_EQ(p + CSize(1, 1), CPoint(4, 6));
    EXPECT_EQ(-p, CPoint(-3, -5));
    p.Offset(-3, -5);
    EXPECT_EQ(p, CPoint(0, 0));
    EXPECT_NE(p, CPoint(0, 1));
    EXPECT_EQ(CSize(1, 2) + CSize(3, 4), CSize(4, 6));
}
