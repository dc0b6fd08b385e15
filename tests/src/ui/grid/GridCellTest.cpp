// How a cell draws itself: colours from its default cell, erasing, selection, the sort arrow, split text,
// the "#" mark, flash-mark button images.

#include <gtest/gtest.h>

#include <cstdint>

#include "GridTestSupport.h"
#include "platform/Encoding.h"
#include "ui/grid/GridCell.h"

namespace {

class CellCanvas {
public:
    CellCanvas(int width, int height) : m_width(width), m_height(height) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, width, height);
        m_pOld = m_dc.SelectObject(&m_bitmap);
        Fill(RGB(1, 2, 3));
    }
    ~CellCanvas() { m_dc.SelectObject(m_pOld); }
    void Fill(COLORREF clr) { m_dc.FillSolidRect(0, 0, m_width, m_height, clr); }
    CDC* dc() { return &m_dc; }
    COLORREF At(int x, int y) const {
        const std::uint32_t p = m_bitmap.GetBits()[static_cast<size_t>(y) * m_width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of the colour in [left, right) x [top, bottom).
    int Count(int left, int top, int right, int bottom, COLORREF clr) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += At(x, y) == clr;
        return n;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::string Save(const std::string& name) const {
        return SaveSnapshot(name, m_width, m_height, m_bitmap.GetBits(), m_width * 4);
    }

private:
    int m_width;
    int m_height;
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOld = nullptr;
};

class GridCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.SetColumnCount(3);
        grid.SetRowCount(3);
        grid.SetFixedRowCount(1);
        grid.GetDefaultCell(FALSE, FALSE)->SetTextClr(RGB(0, 0, 200));
        grid.GetDefaultCell(FALSE, FALSE)->SetBackClr(RGB(250, 250, 250));
        grid.GetDefaultCell(FALSE, FALSE)->SetSelBackClr(RGB(0, 120, 0));
        grid.SetItemText(1, 1, u"8888");
    }
    BOOL Draw(int row, int col, BOOL bErase) {
        return grid.GetCell(row, col)->Draw(canvas.dc(), row, col, CRect(0, 0, 119, 29), bErase);
    }
    CGridCtrl grid;
    CellCanvas canvas{120, 30};
};

TEST_F(GridCellTest, DefaultColoursAndErasing) {
    EXPECT_TRUE(Draw(1, 1, FALSE));
    // Not erased: the canvas shows through; the text takes the default cell's colour.
    EXPECT_EQ(canvas.At(100, 2), RGB(1, 2, 3));
    EXPECT_GT(canvas.Count(0, 0, 120, 30, RGB(0, 0, 200)), 10);
    // A cell with its own background is always erased.
    canvas.Fill(RGB(1, 2, 3));
    grid.SetItemBkColour(1, 1, RGB(90, 80, 70));
    EXPECT_TRUE(Draw(1, 1, FALSE));
    EXPECT_EQ(canvas.At(100, 2), RGB(90, 80, 70));
    EXPECT_EQ(canvas.At(119, 29), RGB(90, 80, 70)); // the right and bottom edges are the cell's
    // Empty rectangles draw nothing.
    EXPECT_FALSE(grid.GetCell(1, 1)->Draw(canvas.dc(), 1, 1, CRect(5, 5, 5, 20), TRUE));
}

TEST_F(GridCellTest, SelectionAndHighlightSwitch) {
    grid.SetItemState(1, 1, GVIS_SELECTED);
    EXPECT_TRUE(Draw(1, 1, FALSE));
    EXPECT_EQ(canvas.At(100, 2), RGB(0, 120, 0));
    EXPECT_GT(canvas.Count(0, 0, 120, 30, RGB(0, 0, 200)), 10); // its text keeps the text colour
    grid.GetCell(1, 1)->SetHighlight(0);
    canvas.Fill(RGB(1, 2, 3));
    EXPECT_TRUE(Draw(1, 1, TRUE));
    EXPECT_EQ(canvas.At(100, 2), RGB(250, 250, 250));
}

TEST_F(GridCellTest, SortHeaderShowsTheArrowInOrange) {
    grid.m_bSortOnClick = TRUE;
    grid.SetItemText(0, 1, u"Bid");
    grid.SortItems(1, TRUE);
    grid.GetDefaultCell(TRUE, FALSE)->SetBackClr(RGB(255, 255, 255));
    grid.GetDefaultCell(TRUE, FALSE)->SetTextClr(RGB(0, 0, 0));
    grid.m_nGridLines = 0;
    canvas.Fill(RGB(255, 255, 255));
    EXPECT_TRUE(Draw(0, 1, TRUE));
    canvas.Save("grid_cell_sort_header");
    const COLORREF orange = 0x1387D5;
    EXPECT_EQ(canvas.Count(0, 0, 120, 30, RGB(0, 0, 0)), 0); // the header text is orange too
    CDC* dc = canvas.dc();
    dc->SelectObject(grid.GetDefaultCell(TRUE, FALSE)->GetFontObject());
    const int textRight = static_cast<int>(grid.GetCell(0, 1)->GetMargin()) + dc->GetTextExtent(CString(u"Bid")).cx;
    EXPECT_GT(canvas.Count(0, 0, textRight, 30, orange), 5);
    // The arrow right after it (a thin glyph: its pixels are orange blended with the white).
    const int band = 20 * 30;
    EXPECT_LT(canvas.Count(textRight + 1, 0, textRight + 20, 30, RGB(255, 255, 255)), band - 5);
    EXPECT_EQ(canvas.Count(textRight + 30, 0, 120, 30, RGB(255, 255, 255)), (120 - textRight - 30) * 30);
}

TEST_F(GridCellTest, SplitTextWithoutSeparatorFillsOnlyTheLeftHalf) {
    grid.GetCell(1, 1)->SetSplitText(u"|", RGB(200, 0, 0), RGB(0, 160, 0), 0x8024, 0x8024);
    EXPECT_TRUE(Draw(1, 1, TRUE));
    EXPECT_GT(canvas.Count(0, 0, 60, 30, RGB(200, 0, 0)), 5);
    EXPECT_EQ(canvas.Count(0, 0, 120, 30, RGB(0, 160, 0)), 0);
    grid.SetItemText(1, 1, u"12|34");
    canvas.Fill(RGB(1, 2, 3));
    EXPECT_TRUE(Draw(1, 1, TRUE));
    EXPECT_GT(canvas.Count(60, 0, 120, 30, RGB(0, 160, 0)), 5);
    EXPECT_EQ(canvas.Count(60, 0, 120, 30, RGB(200, 0, 0)), 0);
}

TEST_F(GridCellTest, HashMarkColourByIndex) {
    grid.GetDefaultCell(FALSE, FALSE)->SetBackClr(RGB(0, 0, 0));
    grid.GetDefaultCell(FALSE, FALSE)->SetTextClr(RGB(90, 90, 90));
    struct Case {
        int index;
        COLORREF colour;
        bool drawn;
    } cases[] = {{-1, RGB(255, 255, 255), false},
                 {0, RGB(0, 255, 0), true},
                 {1, RGB(255, 0, 0), true},
                 {2, RGB(255, 255, 0), true},
                 {7, RGB(255, 255, 255), true}};
    for (const Case& c : cases) {
        canvas.Fill(RGB(0, 0, 0));
        grid.GetCell(1, 1)->SetMarkColour(c.index);
        EXPECT_TRUE(Draw(1, 1, TRUE));
        EXPECT_EQ(canvas.Count(0, 0, 120, 30, c.colour) > 3, c.drawn) << c.index;
    }
}

TEST_F(GridCellTest, FlashMarkDrawsTheButtonBandOfTheMouseState) {
    // Without any button image the flash mark changes nothing.
    grid.GetCell(1, 1)->SetFlashMark(1);
    EXPECT_TRUE(Draw(1, 1, TRUE));
    EXPECT_EQ(canvas.At(100, 2), RGB(250, 250, 250));
    // A strip of three bands: normal, hot, pressed.
    CDC mem;
    CBitmap strip;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&mem, 30, 60));
    CBitmap* old = mem.SelectObject(&strip);
    mem.FillSolidRect(0, 0, 30, 20, RGB(10, 10, 100));
    mem.FillSolidRect(0, 20, 30, 20, RGB(10, 100, 10));
    mem.FillSolidRect(0, 40, 30, 20, RGB(100, 10, 10));
    mem.SelectObject(old);
    grid.m_pFlashBitmap = &strip;
    EXPECT_TRUE(Draw(1, 1, TRUE));
    EXPECT_EQ(canvas.At(60, 15), RGB(10, 10, 100));
    grid.GetCell(1, 1)->OnMouseOver(nullptr, nullptr, 0);
    EXPECT_TRUE(Draw(1, 1, TRUE));
    EXPECT_EQ(canvas.At(60, 15), RGB(10, 100, 10));
    grid.GetCell(1, 1)->OnClickDown(CPoint(0, 0), nullptr, nullptr);
    EXPECT_TRUE(Draw(1, 1, TRUE));
    EXPECT_EQ(canvas.At(60, 15), RGB(100, 10, 10));
    // Not erasing: the button is not drawn.
    canvas.Fill(RGB(1, 2, 3));
    EXPECT_TRUE(Draw(1, 1, FALSE));
    EXPECT_EQ(canvas.At(60, 15), RGB(1, 2, 3));
    grid.m_pFlashBitmap = nullptr;
}

TEST_F(GridCellTest, ExtentsAddTheMargins) {
    CGridCellBase* cell = grid.GetCell(1, 1);
    const int margin = static_cast<int>(cell->GetMargin());
    ASSERT_GT(margin, 0);
    CDC* dc = canvas.dc();
    dc->SelectObject(cell->GetFontObject());
    const CSize text = dc->GetTextExtent(CString(u"8888"));
    const CSize extent = cell->GetTextExtent(u"8888", dc);
    EXPECT_EQ(extent.cx, text.cx + 2 * margin);
    EXPECT_EQ(extent.cy, text.cy + margin);
    const CSize header = grid.GetCell(0, 1)->GetTextExtent(u"8888", dc);
    EXPECT_EQ(header.cy, text.cy + 2 * margin); // fixed rows add the margin twice
    const CSize cellExtent = cell->GetCellExtent(dc);
    EXPECT_EQ(cellExtent.cx, extent.cx + 1);
    // Without a DC and without text: the default cell's size.
    EXPECT_EQ(cell->GetTextExtent(u"", nullptr).cx, grid.GetDefaultCell(FALSE, FALSE)->GetWidth());
}

} // namespace

namespace {

// A cell of the grid's own kind and a cell known only through the base class (which reads a copy of the text)
// answer alike.
class CopiedTextCell : public CGridCellBase {
public:
    CString text;
    CString GetText() const override { return text; }
};

TEST(GridCellTextTest, DiffersOnlyInDigitsTable) {
    const struct {
        const char16_t* held;
        const char16_t* text;
        bool expected;
    } cases[] = {
        {u"1890.30", u"1890.45", true},     // a price that moved
        {u"-10900.00", u"-10875.50", true}, // a loss that moved, sign and point in place
        {u"1890.30", u"1890.30", true},     // the same text
        {u"999.99", u"1000.00", false},     // one digit more
        {u"-5.00", u"15.00", false},        // a sign became a digit
        {u"15.00", u"-5.00", false},        // and back
        {u"1.5", u"1,5", false},            // another point
        {u"abc", u"abd", false},            // letters
        {u"", u"", true},                   // both empty
        {u"12", u"1", false},               // shorter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.held)) + " -> " + CStringToUtf8(CString(c.text)));
        CGridCell cell;
        cell.SetText(c.held);
        CopiedTextCell base;
        base.text = c.held;
        EXPECT_EQ(cell.DiffersOnlyInDigits(c.text) != FALSE, c.expected);
        EXPECT_EQ(base.DiffersOnlyInDigits(c.text) != FALSE, c.expected);
    }
}

} // namespace
