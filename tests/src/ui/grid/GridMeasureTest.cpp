// Sizing a column to its cells: a cell keeps the extent of its text between sizings, so every way a cell's
// measure can change must be seen by the next sizing. Each case sizes a grid, changes it, sizes it again and
// compares the width with a grid that had the same change before its first sizing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "GridTestSupport.h"

namespace {

constexpr int kCol = 1; // the column sized

LOGFONTW FontOfHeight(LONG height) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return lf;
}

// A header row and four short rows; column 1 is the one sized (fixed rows and others).
void Fill(CGridCtrl& grid) {
    grid.SetColumnCount(3);
    grid.SetRowCount(5);
    grid.SetFixedRowCount(1);
    const char16_t* texts[] = {u"H", u"12.5", u"7.25", u"3", u"99.9"};
    for (int row = 0; row < 5; ++row) {
        grid.SetItemText(row, 0, u"a");
        grid.SetItemText(row, kCol, texts[row]);
        grid.SetItemText(row, 2, u"b");
    }
}

// Sixteen-pixel images for the cells' image index.
struct Images {
    Images() {
        bitmap.CreateBitmap(16, 16, 1, 32, nullptr);
        list.Create(16, 16, ILC_COLOR32, 0, 1);
        list.Add(&bitmap, RGB(255, 0, 255));
    }
    CBitmap bitmap;
    CImageList list;
};

int SizedWidth(CGridCtrl& grid) {
    grid.AutoSizeColumn(kCol, 0, FALSE);
    return grid.GetColumnWidth(kCol);
}

struct MeasureCase {
    const char* name;
    std::function<void(CGridCtrl&, Images&)> setup;
    std::function<void(CGridCtrl&, Images&)> change;
};

const LOGFONTW kBig = FontOfHeight(-30);
const LOGFONTW kBigger = FontOfHeight(-44);
// A two-line text: a single-line cell measures it whole, a word-break cell its widest line.
const char16_t kTwoLines[] = u"WWWWWWWWWWWW\nW";

void NoSetup(CGridCtrl&, Images&) {}

const std::vector<MeasureCase>& Cases() {
    static const std::vector<MeasureCase> cases = {
        {"a new text", NoSetup, [](CGridCtrl& g, Images&) { g.SetItemText(2, kCol, u"123456789.125"); }},
        {"a new text through SetItem", NoSetup,
         [](CGridCtrl& g, Images&) {
             GV_ITEM item;
             item.row = 3;
             item.col = kCol;
             item.mask = GVIF_TEXT;
             item.strText = u"8888888888";
             g.SetItem(&item);
         }},
        {"a shorter text", [](CGridCtrl& g, Images&) { g.SetItemText(2, kCol, u"123456789.125"); },
         [](CGridCtrl& g, Images&) { g.SetItemText(2, kCol, u"1"); }},
        {"the cell's own font", NoSetup, [](CGridCtrl& g, Images&) { g.SetItemFont(2, kCol, &kBig); }},
        {"the cell's font grown", [](CGridCtrl& g, Images&) { g.SetItemFont(2, kCol, &kBig); },
         [](CGridCtrl& g, Images&) { g.SetItemFont(2, kCol, &kBigger); }},
        {"the cell's font dropped", [](CGridCtrl& g, Images&) { g.SetItemFont(2, kCol, &kBig); },
         [](CGridCtrl& g, Images&) { g.SetItemFont(2, kCol, nullptr); }},
        {"the row's font", NoSetup, [](CGridCtrl& g, Images&) { g.SetItemFont(4, -1, &kBig); }},
        {"the cell's margin", NoSetup, [](CGridCtrl& g, Images&) { g.GetCell(2, kCol)->SetMargin(40); }},
        {"the cell's format", [](CGridCtrl& g, Images&) { g.SetItemText(2, kCol, kTwoLines); },
         [](CGridCtrl& g, Images&) { g.GetCell(2, kCol)->SetFormat(DT_WORDBREAK | DT_LEFT); }},
        {"the default cell's font", NoSetup,
         [](CGridCtrl& g, Images&) { g.GetDefaultCell(FALSE, FALSE)->SetFont(&kBig); }},
        {"the default cell's margin", NoSetup,
         [](CGridCtrl& g, Images&) { g.GetDefaultCell(FALSE, FALSE)->SetMargin(30); }},
        {"the default cell's format", [](CGridCtrl& g, Images&) { g.SetItemText(2, kCol, kTwoLines); },
         [](CGridCtrl& g, Images&) {
             // Only cells without a format of their own read the default cell's.
             g.GetCell(2, kCol)->SetFormat(0xFFFFFFFF);
             g.GetDefaultCell(FALSE, FALSE)->SetFormat(DT_WORDBREAK | DT_LEFT);
         }},
        {"the header's default cell's font", NoSetup,
         [](CGridCtrl& g, Images&) { g.GetDefaultCell(TRUE, FALSE)->SetFont(&kBigger); }},
        {"the column made fixed", [](CGridCtrl& g, Images&) { g.GetDefaultCell(FALSE, TRUE)->SetFont(&kBig); },
         [](CGridCtrl& g, Images&) { g.SetFixedColumnCount(kCol + 1); }},
        {"a row made fixed", [](CGridCtrl& g, Images&) { g.GetDefaultCell(TRUE, FALSE)->SetFont(&kBig); },
         [](CGridCtrl& g, Images&) {
             g.SetItemText(0, kCol, u"");
             g.SetFixedRowCount(2);
         }},
        {"an image", [](CGridCtrl& g, Images& images) { g.SetImageList(&images.list); },
         [](CGridCtrl& g, Images&) { g.GetCell(2, kCol)->SetImage(0); }},
        {"the image list", [](CGridCtrl& g, Images&) { g.GetCell(2, kCol)->SetImage(0); },
         [](CGridCtrl& g, Images& images) { g.SetImageList(&images.list); }},
        {"a cell copied over", NoSetup,
         [](CGridCtrl& g, Images&) {
             CGridCell wide;
             wide.SetText(u"1234567890123");
             wide.SetFont(&kBig);
             g.GetCell(3, kCol)->CopyFrom(wide);
             g.GetCell(3, kCol)->SetGrid(&g);
         }},
        {"the cell reset", [](CGridCtrl& g, Images&) { g.SetItemText(3, kCol, u"1234567890123"); },
         [](CGridCtrl& g, Images&) {
             CGridCellBase* cell = g.GetCell(3, kCol);
             cell->Reset();
             cell->SetGrid(&g);
         }},
        // The sizing rule (a cell wider than the width so far sets it to its extent plus 5) depends on the
        // order of the rows: two extents 3 pixels apart give another width when swapped.
        {"the rows sorted the other way",
         [](CGridCtrl& g, Images&) {
             g.SetItemText(1, kCol, u"888");
             g.SetItemText(2, kCol, u"888.");
             g.SortItems(kCol, TRUE);
         },
         [](CGridCtrl& g, Images&) { g.SortItems(kCol, FALSE); }},
        // The shared font objects are let go after 64 distinct fonts; a cell keeps its own.
        {"the shared fonts let go", [](CGridCtrl& g, Images&) { g.SetItemFont(2, kCol, &kBig); },
         [](CGridCtrl& g, Images&) {
             for (LONG height = -50; height > -130; --height) {
                 const LOGFONTW lf = FontOfHeight(height);
                 g.SetItemFont(1, 0, &lf);
             }
             g.SetItemText(2, kCol, u"12345.5");
         }},
    };
    return cases;
}

TEST(GridMeasureTest, EveryChangeOfACellsMeasureIsSeenByTheNextSizing) {
    for (const MeasureCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Images images;
        // Both grids exist before either is sized: a new grid's default cells measure nothing anew.
        CGridCtrl sized;
        CGridCtrl fresh;
        Fill(sized);
        Fill(fresh);
        c.setup(sized, images);
        const int before = SizedWidth(sized);
        c.change(sized, images);
        const int after = SizedWidth(sized);

        c.setup(fresh, images);
        c.change(fresh, images);
        const int expected = SizedWidth(fresh);
        EXPECT_NE(before, expected) << "the change must change the width";
        EXPECT_EQ(after, expected);
        // A sizing with nothing changed since gives the same width again.
        EXPECT_EQ(SizedWidth(sized), expected);
        // Where the sizing took a cell's width from its kept text extent, it is the width the cell gives when asked.
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        int kept = 0;
        for (int row = 0; row < sized.GetRowCount(); ++row) {
            CGridCellBase* cell = sized.GetCell(row, kCol);
            int width = 0;
            if (cell && cell->KeptCellWidth(width)) {
                ++kept;
                EXPECT_EQ(width, cell->GetCellExtent(&dc).cx) << "row " << row;
            }
        }
        EXPECT_GT(kept, 0);
    }
}

// Measuring on a DC that scales (a print or zoomed DC) neither uses nor keeps the pixel extents.
TEST(GridMeasureTest, AScalingDCMeasuresAnew) {
    CGridCtrl grid;
    Fill(grid);
    grid.SetItemText(2, kCol, u"123456789.125");
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    CGridCellBase* cell = grid.GetCell(2, kCol);
    const CSize pixels = cell->GetCellExtent(&screen);

    CDC scaled;
    ASSERT_TRUE(scaled.CreateCompatibleDC(nullptr));
    scaled.SetMapMode(MM_ANISOTROPIC);
    scaled.SetWindowExt(1, 1);
    scaled.SetViewportExt(2, 2);
    const CSize half = cell->GetCellExtent(&scaled);
    EXPECT_LT(half.cx, pixels.cx);
    EXPECT_EQ(cell->GetCellExtent(&screen), pixels);
}

} // namespace
