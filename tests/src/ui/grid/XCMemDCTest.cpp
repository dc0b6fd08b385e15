// The grid's memory DC: it covers the target's clip box, draws in the target's coordinates on the target's
// background colour, and puts back the box and nothing else; over a printer it draws straight into the target, and
// over a window's paint DC too (that one draws into the window's surface, shown only when the paint ends).

#include <gtest/gtest.h>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/WindowDC.h"
#include "platform/Wnd.h"
#include "support/Picture.h"
#include "ui/grid/XCMemDC.h"

namespace {

struct Target {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Target() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 300, 200);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 300, 200, RGB(255, 255, 255));
        dc.SetBkColor(RGB(20, 30, 40));
    }
    ~Target() { dc.SelectObject(old); }
};

TEST(XCMemDCTest, DrawsInTheTargetsCoordinatesAndPutsBackTheClipBoxAlone) {
    const struct {
        const char* name;
        CRect box; // the target's clip box
    } cases[] = {
        {"a box at the origin", CRect(0, 0, 120, 80)},
        {"a box inside", CRect(40, 30, 200, 150)},
        {"a box of one cell", CRect(150, 100, 210, 120)},
    };
    const CRect drawn(100, 90, 180, 130); // crosses the edges of some boxes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Target t;
        t.dc.IntersectClipRect(&c.box);
        {
            XCMemDC mem(&t.dc);
            ASSERT_EQ(mem.Target(), &mem);
            mem.Target()->FillSolidRect(&drawn, RGB(200, 0, 0));
        }
        t.dc.SelectClipRgn(nullptr);
        for (const CPoint p : {CPoint(c.box.left, c.box.top), CPoint(c.box.right - 1, c.box.bottom - 1),
                               CPoint(drawn.left, drawn.top), CPoint(drawn.right - 1, drawn.bottom - 1),
                               CPoint(c.box.left - 1, c.box.top), CPoint(c.box.right, c.box.bottom - 1)}) {
            COLORREF want = RGB(255, 255, 255);
            if (c.box.PtInRect(p))
                want = drawn.PtInRect(p) ? RGB(200, 0, 0) : RGB(20, 30, 40);
            if (p.x >= 0) {
                EXPECT_EQ(t.dc.GetPixel(p.x, p.y), want) << p.x << "," << p.y;
            }
        }
    }
}

TEST(XCMemDCTest, TwoAtATimeOverAClipRegionAndOverAPrinter) {
    Target first, second;
    first.dc.IntersectClipRect(CRect(10, 10, 60, 60));
    second.dc.IntersectClipRect(CRect(100, 50, 250, 180));
    {
        XCMemDC a(&first.dc);
        XCMemDC b(&second.dc);
        a.Target()->FillSolidRect(CRect(20, 20, 30, 30), RGB(0, 200, 0));
        b.Target()->FillSolidRect(CRect(120, 60, 130, 70), RGB(0, 0, 200));
    }
    EXPECT_EQ(first.dc.GetPixel(25, 25), RGB(0, 200, 0));
    EXPECT_EQ(first.dc.GetPixel(40, 40), RGB(20, 30, 40));
    EXPECT_EQ(second.dc.GetPixel(125, 65), RGB(0, 0, 200));
    EXPECT_EQ(second.dc.GetPixel(200, 150), RGB(20, 30, 40));

    // A target clipped to a region of two boxes: the memory DC takes the region, so what lies between the boxes
    // is not drawn at all.
    Target split;
    CRgn region, part;
    region.CreateRectRgn(10, 10, 40, 40);
    part.CreateRectRgn(200, 150, 240, 190);
    region.CombineRgn(&region, &part, RGN_OR);
    split.dc.SelectClipRgn(&region);
    {
        XCMemDC mem(&split.dc);
        EXPECT_TRUE(mem.Target()->RectVisible(CRect(20, 20, 30, 30)));
        EXPECT_TRUE(mem.Target()->RectVisible(CRect(210, 160, 220, 170)));
        EXPECT_FALSE(mem.Target()->RectVisible(CRect(100, 80, 150, 120)));
        mem.Target()->FillSolidRect(CRect(0, 0, 300, 200), RGB(0, 200, 0));
    }
    split.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(split.dc.GetPixel(20, 20), RGB(0, 200, 0));
    EXPECT_EQ(split.dc.GetPixel(230, 180), RGB(0, 200, 0));
    EXPECT_EQ(split.dc.GetPixel(120, 100), RGB(255, 255, 255));

    Target printer;
    {
        XCMemDC straight(&printer.dc, TRUE);
        ASSERT_EQ(straight.Target(), &printer.dc);
        straight.Target()->FillSolidRect(CRect(5, 5, 10, 10), RGB(0, 200, 0));
        EXPECT_EQ(printer.dc.GetPixel(7, 7), RGB(0, 200, 0)); // at once, not at the end
    }
    EXPECT_EQ(printer.dc.GetPixel(20, 20), RGB(255, 255, 255));
}

// Over a window's paint DC it draws straight into it: the invalid part is filled with the paint DC's background
// colour and drawn on, the rest of the window keeps what it showed.
TEST(XCMemDCTest, OverAWindowsPaintDcDrawsStraightIntoIt) {
    class Painted : public CWnd {
    public:
        bool straight = false;
        bool full = true;
        void OnPaint() override {
            CPaintDC dc(this);
            if (full) {
                dc.FillSolidRect(CRect(0, 0, 200, 120), RGB(255, 255, 255));
                return;
            }
            dc.SetBkColor(RGB(20, 30, 40));
            XCMemDC mem(&dc);
            straight = mem.Target() == &dc;
            mem.Target()->FillSolidRect(CRect(50, 30, 70, 50), RGB(200, 0, 0));
        }
    } w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 120), nullptr, 0));
    w.UpdateWindow();
    w.full = false;
    const CRect invalid(40, 20, 100, 60);
    w.InvalidateRect(&invalid, FALSE);
    w.UpdateWindow();
    EXPECT_TRUE(w.straight);
    Picture picture;
    ASSERT_TRUE(picture.Take(w.m_hWnd, "xcmemdc-paint-dc"));
    EXPECT_EQ(picture.Count(CRect(50, 30, 70, 50), RGB(200, 0, 0)), 20 * 20);
    EXPECT_EQ(picture.Count(invalid, RGB(20, 30, 40)), invalid.Width() * invalid.Height() - 20 * 20);
    EXPECT_EQ(picture.Count(CRect(0, 0, 200, 120), RGB(255, 255, 255)), 200 * 120 - invalid.Width() * invalid.Height());
}

} // namespace
