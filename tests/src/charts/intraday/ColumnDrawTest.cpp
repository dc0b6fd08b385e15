/*
 * Paints the same list of bars twice onto a fresh 12 by 40 bitmap, once with a plain fill for each
 * bar and once through ColumnBars, and requires identical pixels. The plain fills are the
 * reference, so no expected picture is written down. Hand-made cases pin the overlaps that matter
 * and also compare the background colour left on the DC; a seeded random set then piles eight bars
 * on each column.
 */
#include "charts/intraday/ColumnDraw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/Gdi.h"

namespace {

constexpr int kWidth = 12;
constexpr int kHeight = 40;
constexpr int kBase = 22; // the base row the bars reach

struct Bar {
    int x;
    int y;
    COLORREF colour;
};

// The pixels after drawing the bars w wide, one fill a bar in order or through ColumnBars, and the background colour
// the DC is left with.
struct Drawn {
    std::vector<std::uint32_t> pixels;
    COLORREF bk = 0;
};

Drawn Draw(const std::vector<Bar>& bars, int w, bool collapsed) {
    CBitmap bitmap;
    void* raw = nullptr;
    EXPECT_TRUE(bitmap.CreateDIBSection(kWidth, kHeight, &raw));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(20, 20, 20));
    if (collapsed) {
        // No flush is called, so whatever Add still holds back has to be painted by the time this
        // object is destroyed at the end of the branch, before the pixels are read.
        ColumnBars drawn(&dc, kBase, w);
        for (const Bar& b : bars)
            drawn.Add(b.x, b.y, b.colour);
    } else {
        for (const Bar& b : bars) {
            // Both ends are inclusive: y 5 fills rows 5 to 22, y 30 fills rows 22 to 30, and y
            // equal to kBase fills that single row.
            const RECT rc{b.x, std::min(b.y, kBase), b.x + w, std::max(b.y, kBase) + 1};
            dc.FillSolidRect(&rc, b.colour);
        }
    }
    const auto* px = static_cast<const std::uint32_t*>(raw);
    return Drawn{std::vector<std::uint32_t>(px, px + kWidth * kHeight), dc.GetBkColor()};
}

} // namespace

TEST(ColumnBars, LeavesThePixelsOfEveryBarFilledInOrder) {
    const COLORREF up = RGB(220, 40, 40);
    const COLORREF down = RGB(40, 200, 60);
    const COLORREF third = RGB(200, 200, 0);
    const struct {
        const char* what;
        std::vector<Bar> bars;
        int w;
    } cases[] = {
        {"one bar up, one down, one at the base", {{1, 5, up}, {2, 30, down}, {3, kBase, up}}, 1},
        {"a short later bar inside a tall earlier one", {{4, 3, up}, {4, 18, down}}, 1},
        {"a tall later bar over a short earlier one", {{4, 18, up}, {4, 3, down}}, 1},
        {"both sides of the base in one column", {{5, 2, up}, {5, 35, down}, {5, 10, third}, {5, 28, up}}, 1},
        {"bars two wide", {{2, 8, up}, {2, 12, down}, {6, 33, down}, {6, 25, up}}, 2},
        {"columns coming back", {{1, 8, up}, {2, 12, down}, {1, 30, down}}, 1},
    };
    // Order decides the overlaps: a bar from row 3 followed by one from row 18 in the same column
    // leaves the first colour on rows 3 to 17 and the second on 18 to 22.
    for (const auto& c : cases) {
        const Drawn ordered = Draw(c.bars, c.w, false);
        const Drawn collapsed = Draw(c.bars, c.w, true);
        EXPECT_EQ(collapsed.pixels, ordered.pixels) << c.what;
        EXPECT_EQ(collapsed.bk, ordered.bk) << c.what;
    }
    // Eight bars a column, as the tick chart zoomed out draws them.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> row(0, kHeight - 1);
    std::uniform_int_distribution<int> pick(0, 2);
    const COLORREF colours[] = {up, down, third};
    std::vector<Bar> bars;
    for (int x = 0; x < kWidth; ++x)
        for (int k = 0; k < 8; ++k)
            bars.push_back(Bar{x, row(gen), colours[pick(gen)]});
    EXPECT_EQ(Draw(bars, 1, true).pixels, Draw(bars, 1, false).pixels);
}
