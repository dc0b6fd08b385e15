// Two drawing layers that show one drawing file (two charts of one product and period) draw from one list: what one
// places, moves or erases is in the other at once, drawn on its own slot grid, and every save writes the whole list.
// A layer switched away and back, or both released and the file read again, finds every drawing; the objects a
// layout restored join the list of the file without doubling those it already holds.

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
TEST(SharedDrawLines, SwitchingAwayAndBackAndARestoredLayoutKeepEveryDrawing) {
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

    // A third chart restored from a layout that holds the rectangle and a line of its own: its line joins, the
    // rectangle is not doubled, and the others show the joined line.
    LayerRig restored;
    restored.kind.strFile = c.file;
    auto rect = std::make_unique<CDrawLineObject>(*c.left.layer.Objects()[0]);
    auto own = std::make_unique<CDrawLineObject>(*c.left.layer.Objects()[1]);
    own->m_begin.fPrice = 110.0f;
    restored.layer.AppendRestored(std::move(rect));
    restored.layer.AppendRestored(std::move(own));
    restored.layer.KeepRestoredDrawLines();
    EXPECT_EQ(Types(restored.layer), (std::vector<int>{21, 1, 1, 1}));
    restored.layer.SaveDrawLines();
    EXPECT_EQ(Types(c.right.layer), (std::vector<int>{21, 1, 1, 1}));
    EXPECT_EQ(c.right.layer.GetPainter()->GetZones().size(), 4u);
    EXPECT_EQ(FileTypes(c.file), (std::vector<int>{21, 1, 1, 1}));
}

// A product priced below 1: the file keeps six decimals, so the line read back is not bit for bit the one a layout
// restored. The restored line is still the file's line: held once, and erased once it is gone everywhere.
TEST(SharedDrawLines, ARestoredLineOfAProductPricedBelowOneIsHeldOnceAndErasedOnce) {
    TwoCharts c("shared-below-one");
    for (LayerRig* r : {&c.left, &c.right}) {
        r->kind.topPrice = 0.80f;
        r->kind.bottomPrice = 0.70f;
    }
    c.left.Place(1, {200, 151});
    ASSERT_EQ(c.left.layer.GetCount(), 1);
    const CDrawLineObject drawn = *c.left.layer.Objects()[0];
    ASSERT_LT(drawn.m_begin.fPrice, 1.0f);
    char written[32];
    std::snprintf(written, sizeof(written), "%f", static_cast<double>(drawn.m_begin.fPrice));
    ASSERT_NE(std::strtof(written, nullptr), drawn.m_begin.fPrice) << "a price the file cannot hold bit for bit";

    // Both charts let the file go and read it again, as after a restart.
    const CString other =
        CString((fs::path(TESSERA_TEST_OUTPUT_DIR) / "drawing-files" / "shared-below-one" / "other.xml").u16string());
    for (LayerRig* r : {&c.left, &c.right}) {
        r->kind.strFile = other;
        r->layer.LoadDrawLines();
    }
    c.left.kind.strFile = c.file;
    c.left.layer.LoadDrawLines();
    ASSERT_EQ(c.left.layer.GetCount(), 1);

    // The right chart comes back from a layout that holds the line as it was drawn.
    c.right.kind.strFile = c.file;
    c.right.layer.AppendRestored(std::make_unique<CDrawLineObject>(drawn));
    c.right.layer.KeepRestoredDrawLines();
    c.right.layer.SaveDrawLines();
    EXPECT_EQ(c.right.layer.GetCount(), 1);
    EXPECT_EQ(c.left.layer.GetCount(), 1);
    EXPECT_EQ(FileTypes(c.file), std::vector<int>{1});

    // Erased once on the right chart: gone from both and from the file.
    c.right.Paint();
    ASSERT_TRUE(c.right.layer.OnMouseMove(200, 151));
    c.right.layer.DeleteSelected();
    c.right.Pump();
    EXPECT_EQ(c.right.layer.GetCount(), 0);
    EXPECT_EQ(c.left.layer.GetCount(), 0);
    EXPECT_TRUE(FileTypes(c.file).empty());
    EXPECT_EQ(TwoCharts::LineInk(c.left, 151), 0);
}
