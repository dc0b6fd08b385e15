// Printing of the grid: the page count down and across, the rows and columns each page starts at, the
// header and footer texts, the printed cells' shading, pictures of printed pages and the PDF written when the
// machine has no printer.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "GridTestSupport.h"
#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/WinApp.h"

namespace {

// A memory DC on one white A4 page at 96 dpi that answers the device queries as a printer would, also when
// it is asked through a CDC pointer.
class PageDC : public CDC {
public:
    static constexpr int kWidth = 794;
    static constexpr int kHeight = 1123;
    PageDC() {
        CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(this, kWidth, kHeight);
        SelectObject(&m_bitmap);
        Clear();
    }
    int GetDeviceCaps(int nIndex) const override {
        switch (nIndex) {
        case HORZRES:
            return kWidth;
        case VERTRES:
            return kHeight;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        default:
            return CDC::GetDeviceCaps(nIndex);
        }
    }
    void Clear() {
        SaveDC();
        SetMapMode(MM_TEXT);
        SetWindowOrg(0, 0);
        FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
        RestoreDC(-1);
    }
    int CountPixels(COLORREF cr) const {
        const std::uint32_t want = 0xFF000000u | (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr);
        const std::uint32_t* bits = m_bitmap.GetBits();
        int n = 0;
        for (int i = 0; i < kWidth * kHeight; ++i)
            n += (bits[i] | 0xFF000000u) == want;
        return n;
    }
    std::string Save(const std::string& name) const {
        return SaveSnapshot(name, kWidth, kHeight, m_bitmap.GetBits(), kWidth * 4);
    }

private:
    CBitmap m_bitmap;
};

// A grid that tells which row and column each printed page started at.
class PrintGrid : public CGridCtrl {
public:
    struct PageStart {
        UINT page;
        int row;
        int col;
    };
    std::vector<PageStart> starts;

    void PrintFixedColumns(CDC* pDC, CPrintInfo* pInfo) override {
        starts.push_back({pInfo->m_nCurPage, m_nCurrPrintRow, m_nCurrPrintCol});
        CGridCtrl::PrintFixedColumns(pDC, pInfo);
    }
    int PageHeight() const { return m_nPageHeight; }
    int PageWidth() const { return m_nPageWidth; }
    CSize LogicalPage() const { return m_LogicalPageSize; }
    int Margins() const { return (m_nLeftMargin + m_nRightMargin) * m_CharSize.cx; }
    void SetJobTime(std::time_t t) { m_tPrintJob = t; }
};

class GridPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateHost(640, 400));
        host.SetWindowText(u"Quotes to print");
        ASSERT_TRUE(grid.Create(CRect(0, 0, 620, 380), &host, 7));
    }
    // Measures the pages on dc and prints every one of them, calling onPage after each.
    template <class F> UINT PrintPages(PageDC& dc, F onPage) {
        CPrintInfo info;
        info.m_rectDraw.SetRect(0, 0, PageDC::kWidth, PageDC::kHeight);
        grid.OnBeginPrinting(&dc, &info);
        for (UINT page = info.GetMinPage(); page <= info.GetMaxPage(); ++page) {
            dc.Clear();
            info.m_nCurPage = page;
            grid.OnPrint(&dc, &info);
            onPage(page, info);
        }
        grid.OnEndPrinting(&dc, &info);
        return info.GetMaxPage();
    }
    UINT PrintPages(PageDC& dc) {
        return PrintPages(dc, [](UINT, const CPrintInfo&) {});
    }
    GridHost host;
    PrintGrid grid;
};

int Ceil(int a, int b) {
    return (a + b - 1) / b;
}

TEST_F(GridPrintTest, RowsThatFitPrintOnePageOfOne) {
    FillPriceGrid(grid, 12, 5);
    PageDC dc;
    CString footerLeft;
    CString footerRight;
    const UINT pages =
        PrintPages(dc, [&](UINT, const CPrintInfo& info) { grid.GetPrintFooterTexts(&info, footerLeft, footerRight); });
    EXPECT_EQ(pages, 1u);
    EXPECT_EQ(footerLeft, CString(u"Page 1 of 1"));
    EXPECT_FALSE(footerRight.IsEmpty()); // the local time
    ASSERT_EQ(grid.starts.size(), 1u);
    EXPECT_EQ(grid.starts[0].row, 1);
    EXPECT_EQ(grid.starts[0].col, 0);
    EXPECT_FALSE(dc.Save("grid_print_one_page").empty());
    // Ink on the page: the grid lines and the texts are black.
    EXPECT_GT(dc.CountPixels(RGB(0, 0, 0)), 1000);
}

TEST_F(GridPrintTest, WysiwygPagesGoAcrossThenDown) {
    FillPriceGrid(grid, 150, 24); // 24 columns of 72 pixels, 150 rows of 20
    grid.SetFixedColumnCount(1);
    grid.m_bWysiwygPrinting = TRUE;
    PageDC dc;
    std::vector<CString> footers;
    const UINT pages = PrintPages(dc, [&](UINT page, const CPrintInfo& info) {
        CString left;
        CString right;
        grid.GetPrintFooterTexts(&info, left, right);
        footers.push_back(left);
        if (page <= 2)
            dc.Save("grid_print_wysiwyg_page" + std::to_string(page));
    });
    // Three quarters of the paper at screen resolution.
    EXPECT_EQ(grid.LogicalPage(), CSize(PageDC::kWidth * 3 / 4, PageDC::kHeight * 3 / 4));
    const int rowsPerPage = grid.PageHeight() / 20;
    const int colsPerPage = grid.PageWidth() / 72;
    ASSERT_GT(rowsPerPage, 0);
    ASSERT_GT(colsPerPage, 0);
    const int rowPages = Ceil(150, rowsPerPage);
    const int colPages = Ceil(23, colsPerPage);
    ASSERT_GT(rowPages, 1);
    ASSERT_GT(colPages, 1);
    EXPECT_EQ(pages, static_cast<UINT>(rowPages * colPages));
    ASSERT_EQ(grid.starts.size(), pages);
    for (UINT i = 0; i < pages; ++i) {
        const int rowPage = static_cast<int>(i) / colPages;
        const int colPage = static_cast<int>(i) % colPages;
        EXPECT_EQ(grid.starts[i].row, 1 + rowPage * rowsPerPage) << "page " << i + 1;
        EXPECT_EQ(grid.starts[i].col, 1 + colPage * colsPerPage) << "page " << i + 1;
    }
    CString first;
    first.Format(u"Page 1 of %d", static_cast<int>(pages));
    CString last;
    last.Format(u"Page %d of %d", static_cast<int>(pages), static_cast<int>(pages));
    EXPECT_EQ(footers.front(), first);
    EXPECT_EQ(footers.back(), last);
}

TEST_F(GridPrintTest, WithoutWysiwygTheWholeWidthIsScaledOntoThePage) {
    FillPriceGrid(grid, 150, 24);
    grid.SetFixedColumnCount(1);
    PageDC dc;
    const UINT pages = PrintPages(dc);
    EXPECT_EQ(grid.LogicalPage().cx, grid.GetVirtualWidth() + grid.Margins());
    EXPECT_EQ(grid.LogicalPage().cy, (grid.LogicalPage().cx * PageDC::kHeight + PageDC::kWidth / 2) / PageDC::kWidth);
    // Every column fits across: the pages only go down, each from the first non-fixed column.
    EXPECT_EQ(grid.PageWidth(), grid.GetVirtualWidth() - grid.GetFixedColumnWidth());
    EXPECT_EQ(pages, static_cast<UINT>(Ceil(150, grid.PageHeight() / 20)));
    for (const PrintGrid::PageStart& s : grid.starts)
        EXPECT_EQ(s.col, 1);
    EXPECT_EQ(grid.starts.back().row, 1 + static_cast<int>(pages - 1) * (grid.PageHeight() / 20));
}

TEST_F(GridPrintTest, AColumnWiderThanThePageDoesNotHoldBackTheColumnsAfterIt) {
    FillPriceGrid(grid, 5, 5);
    grid.SetColumnWidth(2, 2000);
    grid.m_bWysiwygPrinting = TRUE;
    PageDC dc;
    const UINT pages = PrintPages(dc);
    // Columns 0-1, the wide column 2 alone, then 3-4.
    ASSERT_EQ(pages, 3u);
    ASSERT_EQ(grid.starts.size(), 3u);
    EXPECT_EQ(grid.starts[0].col, 0);
    EXPECT_EQ(grid.starts[1].col, 2);
    EXPECT_EQ(grid.starts[2].col, 3);
}

TEST_F(GridPrintTest, HeaderNamesTheTitledAncestorAndTheApplication) {
    CString centre;
    CString right;
    grid.GetPrintHeaderTexts(centre, right);
    EXPECT_EQ(centre, CString(u"Quotes to print"));
    EXPECT_EQ(right, GetAppTitle());
    EXPECT_FALSE(right.IsEmpty());
    EXPECT_NE(right, CString(u"提示")); // the message boxes' caption, not the application's title
    // An untitled parent passes the question on to its own parent.
    GridHost outer;
    ASSERT_TRUE(outer.CreateHost(300, 200));
    outer.SetWindowText(u"Outer window");
    CWnd inner;
    ASSERT_TRUE(inner.CreateEx(0, u"GridTestHost", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 180), &outer, 3));
    CGridCtrl nested;
    ASSERT_TRUE(nested.Create(CRect(0, 0, 200, 100), &inner, 4));
    nested.GetPrintHeaderTexts(centre, right);
    EXPECT_EQ(centre, CString(u"Outer window"));
}

TEST_F(GridPrintTest, EveryPageOfAJobCarriesTheJobsTimeInTheCLibrarysFormat) {
    // A Chinese time locale, where the machine has one, must not change the footer's words.
    const std::string oldTime = std::setlocale(LC_TIME, nullptr);
    const bool chinese = std::setlocale(LC_TIME, "zh_CN.UTF-8") != nullptr;
    FillPriceGrid(grid, 200, 4);
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 3;
    when.tm_mday = 10;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    when.tm_isdst = -1;
    const std::time_t jobTime = std::mktime(&when);
    std::vector<CString> footers;
    PageDC dc;
    const UINT pages = PrintPages(dc, [&](UINT page, const CPrintInfo& info) {
        if (page == 1)
            grid.SetJobTime(jobTime); // as if the job had begun then
        CString left, right;
        grid.GetPrintFooterTexts(&info, left, right);
        footers.push_back(right);
    });
    std::setlocale(LC_TIME, oldTime.c_str());
    ASSERT_GT(pages, 1u);
    for (const CString& footer : footers)
        EXPECT_EQ(footer, CString(u"Wed Apr 10 09:05:07 2024")) << (chinese ? "under zh_CN" : "");
}

TEST_F(GridPrintTest, TheHeadingRowsBorderLinesUpWithTheRowsBelow) {
    FillPriceGrid(grid, 12, 5);
    PageDC dc;
    std::vector<int> leftmost; // per page row, the first black pixel
    PrintPages(dc, [&](UINT, const CPrintInfo&) {
        for (int y = 0; y < PageDC::kHeight; ++y) {
            int x = 0;
            while (x < PageDC::kWidth && dc.GetPixel(x, y) != RGB(0, 0, 0))
                ++x;
            leftmost.push_back(x);
        }
    });
    // The table's left border is the longest straight run of first pixels; no row's ink starts left of it
    // (the headings' border once stood two pixels out).
    int bestX = -1, bestRun = 0;
    for (size_t y = 0; y < leftmost.size();) {
        size_t end = y;
        while (end < leftmost.size() && leftmost[end] == leftmost[y])
            ++end;
        if (leftmost[y] < PageDC::kWidth && static_cast<int>(end - y) > bestRun) {
            bestRun = static_cast<int>(end - y);
            bestX = leftmost[y];
        }
        y = end;
    }
    EXPECT_GT(bestRun, 200); // the headings and twelve rows
    for (size_t y = 0; y < leftmost.size(); ++y)
        EXPECT_GE(leftmost[y], bestX) << "page row " << y;
}

TEST_F(GridPrintTest, ShadedPrintOutKeepsTheCellsOwnBackgrounds) {
    const COLORREF yellow = RGB(250, 230, 40);
    const struct {
        BOOL shaded;
        bool yellowPrinted;
    } cases[] = {{TRUE, true}, {FALSE, false}};
    for (const auto& c : cases) {
        FillPriceGrid(grid, 6, 4);
        grid.SetItemBkColour(3, 2, yellow);
        grid.m_bShadedPrintOut = c.shaded;
        PageDC dc;
        PrintPages(dc, [&](UINT, const CPrintInfo&) {
            EXPECT_EQ(dc.CountPixels(yellow) > 100, c.yellowPrinted) << "shaded " << c.shaded;
        });
    }
}

TEST_F(GridPrintTest, ARowLeftStaleIsBroughtUpToDateBeforeItPrints) {
    const COLORREF current = RGB(40, 200, 230); // the stale cell's background once its row is written
    FillPriceGrid(grid, 12, 5);
    std::vector<int> updated;
    grid.SetRowUpdater([&](int row, std::uint64_t columns) {
        updated.push_back(row);
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            if (columns >> col & 1)
                grid.SetItemBkColour(row, col, current);
    });
    grid.MarkRowStale(9, std::uint64_t{1} << 2);
    PageDC dc;
    PrintPages(dc);
    EXPECT_EQ(updated, std::vector<int>{9});
    EXPECT_GT(dc.CountPixels(current), 100);
    EXPECT_FALSE(dc.Save("grid_print_stale_row").empty());
}

TEST_F(GridPrintTest, PageWithoutRowsStopsAfterTheHeadingsAndLeavesTheFontFree) {
    FillPriceGrid(grid, 3, 3);
    PageDC dc;
    CFont* pBefore = dc.GetCurrentFont();
    CPrintInfo info;
    grid.OnBeginPrinting(&dc, &info);
    ASSERT_EQ(info.GetMaxPage(), 1u);
    info.m_nCurPage = 5; // past the last row
    grid.OnPrint(&dc, &info);
    EXPECT_TRUE(grid.starts.back().row >= grid.GetRowCount());
    EXPECT_EQ(dc.GetCurrentFont(), pBefore);
    grid.OnEndPrinting(&dc, &info);
    // Without print information or a DC nothing happens.
    grid.OnBeginPrinting(nullptr, &info);
    grid.OnPrint(&dc, nullptr);
    grid.OnPrint(nullptr, &info);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(GridPrintTest, WithoutAPrinterPrintWritesAPdfNamedAfterTheDocument) {
    CString printer;
    if (GetDefaultPrinterName(printer))
        GTEST_SKIP() << "this machine has a printer";
    FillPriceGrid(grid, 80, 16);
    grid.m_bWysiwygPrinting = TRUE;
    CString title;
    title.Format(u"Grid print %d", static_cast<int>(getpid()));
    host.SetWindowText(title);

    CPrinterDC dc;
    ASSERT_TRUE(grid.Print(&dc));
    const std::string pdf = CStringToUtf8(dc.GetOutputFile());
    const std::string expectedTail = "/print/" + CStringToUtf8(title) + ".pdf";
    ASSERT_GE(pdf.size(), expectedTail.size());
    EXPECT_EQ(pdf.substr(pdf.size() - expectedTail.size()), expectedTail);
    const std::string bytes = ReadAll(pdf);
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    int pdfPages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        pdfPages += bytes.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_GT(pdfPages, 1);
    EXPECT_EQ(pdfPages, static_cast<int>(grid.starts.size()));
    std::remove(pdf.c_str());

    // A grid without a window cannot measure its pages: nothing is printed and Print says so.
    CGridCtrl unmade;
    CPrinterDC other;
    EXPECT_FALSE(unmade.Print(&other));
}

} // namespace
