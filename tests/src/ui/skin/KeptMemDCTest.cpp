// The kept back buffer of the pane's and the panel's paints: each paint lands in its rectangle of the target and
// nowhere else, and the kept bitmap always has the size of the rectangle painted.

#include <gtest/gtest.h>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "ui/skin/KeptMemDC.h"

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

} // namespace
