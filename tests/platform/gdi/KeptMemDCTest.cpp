// The back buffers of paints: a window's kept bitmap and a bitmap of one paint. Each paint lands in its rectangle of
// the target and nowhere else, and a kept bitmap always has the size of the rectangle painted.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/KeptMemDC.h"

namespace {

TEST(KeptMemDCTest, PaintsLandInTheirRectangleAndTheBitmapFollowsTheSize) {
    CDC target;
    ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
    CBitmap surface;
    ASSERT_TRUE(surface.CreateCompatibleBitmap(&target, 100, 50));
    CBitmap* old = target.SelectObject(&surface);
    target.FillSolidRect(CRect(0, 0, 100, 50), RGB(255, 255, 255));

    CBitmap kept;
    CSize size(0, 0);
    const struct {
        const char* name;
        CRect rect;
        COLORREF colour;
    } paints[] = {
        {"first paint", CRect(10, 10, 60, 40), RGB(200, 0, 0)},
        {"same size elsewhere", CRect(40, 5, 90, 35), RGB(0, 200, 0)},
        {"smaller", CRect(0, 0, 20, 20), RGB(0, 0, 200)},
    };
    for (const auto& p : paints) {
        SCOPED_TRACE(p.name);
        {
            CKeptMemDC mem(&target, p.rect, kept, size);
            mem.FillSolidRect(CRect(0, 0, p.rect.Width(), p.rect.Height()), p.colour);
        }
        EXPECT_EQ(size, p.rect.Size());
        BITMAP info{};
        ASSERT_NE(kept.GetBitmap(&info), 0);
        EXPECT_EQ(CSize(info.bmWidth, info.bmHeight), p.rect.Size());
        EXPECT_EQ(target.GetPixel(p.rect.left, p.rect.top), p.colour);
        EXPECT_EQ(target.GetPixel(p.rect.right - 1, p.rect.bottom - 1), p.colour);
        EXPECT_NE(target.GetPixel(p.rect.right, p.rect.bottom), p.colour);
    }
    EXPECT_EQ(target.GetPixel(99, 49), RGB(255, 255, 255)); // never painted
    {
        CKeptMemDC empty(&target, CRect(5, 5, 5, 30), kept, size); // nothing to paint: nothing copied
    }
    EXPECT_EQ(target.GetPixel(5, 5), RGB(0, 0, 200));
    EXPECT_EQ(size, CSize(20, 20));
    target.SelectObject(old);
}

// Bitmaps of one paint, also two at a time (a paint inside a paint) and of sizes that come and go: each lands in
// its own rectangle, drawn from the rectangle's top-left; nothing to paint copies nothing.
TEST(KeptMemDCTest, BitmapsOfOnePaintLandInTheirRectangles) {
    CDC target;
    ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
    CBitmap surface;
    ASSERT_TRUE(surface.CreateCompatibleBitmap(&target, 800, 600));
    CBitmap* old = target.SelectObject(&surface);
    target.FillSolidRect(CRect(0, 0, 800, 600), RGB(255, 255, 255));
    auto paint = [](CKeptMemDC& mem, const CRect& rect, COLORREF colour) {
        ASSERT_TRUE(mem.IsReady());
        mem.FillSolidRect(CRect(0, 0, rect.Width(), rect.Height()), colour);
        mem.SetPixel(0, 0, RGB(1, 2, 3)); // the rectangle's top-left
    };
    const struct {
        const char* name;
        CRect outer, inner; // inner painted while outer is still open; an empty inner: none
        COLORREF outerColour, innerColour;
    } cases[] = {
        {"large, alone", CRect(0, 0, 700, 500), CRect(), RGB(200, 0, 0), 0},
        {"large again, a little smaller", CRect(50, 40, 700, 500), CRect(), RGB(0, 200, 0), 0},
        {"small, alone", CRect(10, 10, 30, 20), CRect(), RGB(0, 0, 200), 0},
        {"a paint inside a paint", CRect(100, 100, 600, 500), CRect(620, 510, 700, 580), RGB(200, 200, 0),
         RGB(0, 200, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CKeptMemDC outer(&target, c.outer);
            paint(outer, c.outer, c.outerColour);
            if (!c.inner.IsRectEmpty()) {
                CKeptMemDC inner(&target, c.inner);
                paint(inner, c.inner, c.innerColour);
            }
        }
        for (const auto& [rect, colour] : {std::pair{c.outer, c.outerColour}, std::pair{c.inner, c.innerColour}}) {
            if (rect.IsRectEmpty())
                continue;
            EXPECT_EQ(target.GetPixel(rect.left, rect.top), RGB(1, 2, 3));
            EXPECT_EQ(target.GetPixel(rect.left + 1, rect.top), colour);
            EXPECT_EQ(target.GetPixel(rect.right - 1, rect.bottom - 1), colour);
            EXPECT_NE(target.GetPixel(rect.right, rect.bottom - 1), colour);
            EXPECT_NE(target.GetPixel(rect.right - 1, rect.bottom), colour);
        }
    }
    EXPECT_EQ(target.GetPixel(799, 599), RGB(255, 255, 255)); // never painted
    {
        CKeptMemDC empty(&target, CRect(5, 5, 5, 30));
        EXPECT_FALSE(empty.IsReady());
        CKeptMemDC nowhere(nullptr, CRect(0, 0, 10, 10));
        EXPECT_FALSE(nowhere.IsReady());
    }
    EXPECT_EQ(target.GetPixel(5, 5), RGB(200, 0, 0)); // the first paint's, untouched
    target.SelectObject(old);
}

// A paint of part of a window (the target clipped to a box): only the box changes on the target, drawn as a whole
// paint draws it, whatever the kept bitmap held from the paints before.
TEST(KeptMemDCTest, APaintOfAClipBoxChangesTheBoxAlone) {
    CDC target;
    ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
    CBitmap surface;
    ASSERT_TRUE(surface.CreateCompatibleBitmap(&target, 200, 100));
    CBitmap* old = target.SelectObject(&surface);
    const CRect client(0, 0, 200, 100);
    CBitmap kept;
    CSize size(0, 0);
    // A whole paint: a background and a band whose colour tells the paint.
    auto paint = [&](COLORREF band) {
        CKeptMemDC mem(&target, client, kept, size);
        mem.FillSolidRect(&client, RGB(240, 240, 240));
        mem.FillSolidRect(CRect(0, 40, 200, 60), band);
    };
    paint(RGB(200, 0, 0));
    const struct {
        const char* name;
        CRect box;
        COLORREF band;
    } boxes[] = {
        {"a box across the band", CRect(30, 30, 90, 70), RGB(0, 200, 0)},
        {"a box above the band", CRect(100, 0, 150, 20), RGB(0, 0, 200)},
        {"the corner", CRect(190, 90, 200, 100), RGB(200, 200, 0)},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        std::vector<COLORREF> before;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                before.push_back(target.GetPixel(x, y));
        target.IntersectClipRect(&b.box);
        paint(b.band);
        target.SelectClipRgn(nullptr);
        int wrong = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                COLORREF want = before[static_cast<std::size_t>(y) * 200 + x];
                if (b.box.PtInRect(CPoint(x, y)))
                    want = y >= 40 && y < 60 ? b.band : RGB(240, 240, 240);
                wrong += target.GetPixel(x, y) != want ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(target.GetPixel(5, 50), RGB(200, 0, 0)); // outside every box: the first paint's band
    target.SelectObject(old);
}

} // namespace
