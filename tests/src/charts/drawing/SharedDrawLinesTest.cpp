// Two drawing layers that show one drawing file (two charts of one product and period) draw from one list: what one
// places, moves or erases is in the other at once, drawn on its own slot grid, and every save writes the whole list.
// A layer switched away and back, or both released and the file read again, finds every drawing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "charts/drawing/DrawLineFile.h"
#include "src/charts/drawing/DrawLayerRig.h"

namespace fs = std::filesystem;
using drawtest::LayerRig;

namespace {

fs::path SharedScratch(const std::string& name) {
    const fs::path dir = fs::path(TESSERA_TEST_OUTPUT_DIR) / "drawing-files" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<int> FileTypes(const CString& path) {
    std::vector<std::unique_ptr<CDrawLineObject>> read;
    DrawLineReadReport report;
    ReadDrawLineFile(path, read, report);
    std::vector<int> types;
    for (const auto& o : read)
        types.push_back(o->m_nToolType);
    return types;
}

std::vector<int> Types(const CDrawLayer& layer) {
    std::vector<int> types;
    for (const auto& o : layer.Objects())
        types.push_back(o->m_nToolType);
    return types;
}

// Two charts on one file: the right one wider-slotted, so that one object sits on other pixels in each.
struct TwoCharts {
    LayerRig left;
    LayerRig right;
    CString file;
    explicit TwoCharts(const std::string& name) {
        file = CString((SharedScratch(name) / "pane.xml").u16string());
        left.kind.strFile = right.kind.strFile = file;
        right.kind.slot = 12.0;
        left.layer.LoadDrawLines();
        right.layer.LoadDrawLines();
    }
    // The pixels of a horizontal line at a price, on a chart's drawing layer, across its plot.
    static int LineInk(LayerRig& r, int y) {
        r.Paint();
        int n = 0;
        for (int x = r.kind.plot.left + 1; x < r.kind.plot.right - 1; ++x)
            n += r.LayerPixel(1, x, y) != DrawBackgroundColor();
        return n;
    }
};

} // namespace

TEST(SharedDrawLines, WhatOneChartDrawsMovesOrErasesIsInTheOtherAndInTheFile) {
    TwoCharts c("shared-edit");
    // A rectangle and a horizontal line on the left, a horizontal line on the right.
    c.left.Place(21, {150, 60}, {250, 110});
    c.left.Place(1, {200, 150});
    c.right.Place(1, {200, 240});
    const std::vector<int> all{21, 1, 1};
    EXPECT_EQ(Types(c.left.layer), all);
    EXPECT_EQ(Types(c.right.layer), all);
    EXPECT_EQ(FileTypes(c.file), all) << "a save dropped what the other chart drew";
    EXPECT_EQ(c.left.layer.GetPainter()->GetZones().size(), 3u);
    EXPECT_EQ(c.right.layer.GetPainter()->GetZones().size(), 3u);
    // Drawn on both: the left's line on the right chart, the right's on the left.
    EXPECT_GT(TwoCharts::LineInk(c.right, 150), 200) << "the left chart's line is not drawn on the right";
    EXPECT_GT(TwoCharts::LineInk(c.left, 240), 200) << "the right chart's line is not drawn on the left";
    // The rectangle's right side on each chart's own slot grid.
    const CDrawLineObject& rect = *c.right.layer.Objects()[0];
    EXPECT_EQ(c.right.layer.GetPainter()->GetZones().front().pt2.x, 100 + 15 * 12) << rect.m_begin.dwTime;
    EXPECT_EQ(c.left.layer.GetPainter()->GetZones().front().pt2.x, 250);

    // The left chart's line moved on the right chart (the left one mapped last): both show it at its new height.
    c.left.layer.MapObjectsToPixels();
    ASSERT_TRUE(c.right.layer.OnMouseMove(300, 150));
    ASSERT_TRUE(c.right.layer.m_bHover);
    c.right.Click(300, 150);
    ASSERT_TRUE(c.right.layer.m_bMoving);
    c.right.layer.OnMouseMove(300, 180);
    c.right.Click(300, 180);
    ASSERT_FALSE(c.right.layer.m_bMoving);
    EXPECT_EQ(c.left.layer.Objects()[1]->m_pt1.y, 180) << "the move is not on the other chart";
    EXPECT_GT(TwoCharts::LineInk(c.left, 180), 200);
    EXPECT_EQ(TwoCharts::LineInk(c.left, 150), 0) << "the left chart still draws the line where it was";
    EXPECT_EQ(FileTypes(c.file), all);

    // The right chart's line erased on the left chart: gone from both and from the file.
    ASSERT_TRUE(c.left.layer.OnMouseMove(300, 240));
    c.left.layer.DeleteSelected();
    EXPECT_EQ(Types(c.left.layer), (std::vector<int>{21, 1}));
    EXPECT_EQ(Types(c.right.layer), (std::vector<int>{21, 1}));
    EXPECT_EQ(c.right.layer.GetPainter()->GetZones().size(), 2u);
    EXPECT_EQ(TwoCharts::LineInk(c.right, 240), 0) << "the erased line is still drawn on the other chart";
    EXPECT_EQ(FileTypes(c.file), (std::vector<int>{21, 1}));

    // Delete-all on one chart empties the other.
    c.right.layer.DeleteAll();
    EXPECT_EQ(c.left.layer.GetCount(), 0);
    EXPECT_TRUE(c.left.layer.GetPainter()->GetZones().empty());
    EXPECT_TRUE(FileTypes(c.file).empty());
}

// A product switch and back, on one chart or on both (the file read again), and the objects a layout restored.
TEST(SharedDrawLines, SwitchingAwayAndBackKeepsEveryDrawing) {
    TwoCharts c("shared-switch");
    const CString other =
        CString((fs::path(TESSERA_TEST_OUTPUT_DIR) / "drawing-files" / "shared-switch" / "other.xml").u16string());
    c.left.Place(21, {150, 60}, {250, 110});
    c.left.Place(1, {200, 150});
    c.right.Place(1, {200, 240});
    const std::vector<int> all{21, 1, 1};

    // The left chart to another product and back: the right one held the list.
    c.left.kind.strFile = other;
    c.left.layer.LoadDrawLines();
    EXPECT_EQ(c.left.layer.GetCount(), 0);
    c.left.Place(2, {220, 150});
    EXPECT_EQ(c.right.layer.GetCount(), 3) << "another product's drawing reached the chart";
    c.left.kind.strFile = c.file;
    c.left.layer.LoadDrawLines();
    EXPECT_EQ(Types(c.left.layer), all);

    // Both away and back: the list is read from the file.
    for (LayerRig* r : {&c.left, &c.right}) {
        r->kind.strFile = other;
        r->layer.LoadDrawLines();
    }
    for (LayerRig* r : {&c.left, &c.right}) {
        r->kind.strFile = c.file;
        r->layer.LoadDrawLines();
    }
    EXPECT_EQ(Types(c.left.layer), all);
    EXPECT_EQ(Types(c.right.layer), all);
    EXPECT_EQ(&c.left.layer.LineStore(), &c.right.layer.LineStore());
}
