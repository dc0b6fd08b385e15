// The printer DC as the code that prints sees it: its capabilities through a plain CDC pointer and a handle,
// fresh white pages whatever the previous page left set, and PDF file names made from document names.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/DC.h"
#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/Gdi.h"

namespace {

bool HasPrinter() {
    CString name;
    return GetDefaultPrinterName(name) != FALSE;
}

// A path with no slash comes back whole: rfind gives npos, and npos + 1 wraps to 0.
std::string FileNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// A missing file or one shorter than four bytes gives a count below 4, so it reads as false rather
// than as an error.
bool FileStartsWithPdf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    return in.gcount() == 4 && std::string(head, 4) == "%PDF";
}

TEST(PrinterDC, AnswersWithItsPageThroughABaseReferenceAndItsHandle) {
    CPrinterDC printer;
    ASSERT_TRUE(printer.CreatePrinterDC());
    const CSize page = printer.GetPageSize();
    ASSERT_GT(page.cx, 0);
    // Asking through the base type shows that the printer's own answers are reached by code that
    // only knows a CDC.
    const CDC* pDC = &printer;
    EXPECT_EQ(pDC->GetDeviceCaps(HORZRES), page.cx);
    EXPECT_EQ(pDC->GetDeviceCaps(VERTRES), page.cy);
    EXPECT_EQ(pDC->GetDeviceCaps(LOGPIXELSY), CPrinterDC::PRINT_DPI);
    EXPECT_NE(pDC->GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(printer.GetSafeHdc(), HORZRES), page.cx);

    // A display DC still answers for the display.
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    EXPECT_EQ(memory.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(memory.GetDeviceCaps(LOGPIXELSX), 96);
}

TEST(PrinterDC, EveryPageStartsWhiteWhateverMappingThePreviousPageLeft) {
    if (HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    char dir[] = "/tmp/tessera-print-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string pdf = std::string(dir) + "/pages.pdf";
    const CString output = Utf8ToCString(pdf);
    CPrinterDC dc;
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = u"pages";
    di.lpszOutput = output;
    ASSERT_GT(dc.StartDoc(&di), 0);
    const CSize page = dc.GetPageSize();

    ASSERT_GT(dc.StartPage(), 0);
    // The first page draws scaled to half size and paints everything it reaches grey.
    dc.SetMapMode(MM_ANISOTROPIC);
    // Two logical units make one pixel, and logical (page.cx, page.cy) lands on pixel (0, 0). On a
    // page 800 wide the fill below runs from (-3200 - 800) / 2 = -2000 to (3200 - 800) / 2 = 1200,
    // so it covers the whole width.
    dc.SetWindowExt(page.cx * 2, page.cy * 2);
    dc.SetViewportExt(page.cx, page.cy);
    dc.SetWindowOrg(page.cx, page.cy);
    dc.FillSolidRect(-page.cx * 4, -page.cy * 4, page.cx * 8, page.cy * 8, RGB(90, 90, 90));
    ASSERT_GT(dc.EndPage(), 0);

    // The mapping is deliberately not reset here. If it still held while the new page was cleared,
    // a page-sized white fill would span -page.cx / 2 to 0 and miss the page.
    ASSERT_GT(dc.StartPage(), 0);
    CBitmap* pPage = dc.GetCurrentBitmap();
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(pPage->GetWidth(), page.cx);
    const std::uint32_t* bits = pPage->GetBits();
    // The index below uses page.cx as the row length, which the width check above makes valid. The
    // mask drops the top byte, so only the colour is compared.
    const int corners[][2] = {{0, 0}, {page.cx - 1, 0}, {0, page.cy - 1}, {page.cx - 1, page.cy - 1}};
    for (const auto& c : corners)
        EXPECT_EQ(bits[static_cast<size_t>(c[1]) * page.cx + c[0]] & 0xFFFFFFu, 0xFFFFFFu)
            << "pixel " << c[0] << "," << c[1];
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(pdf.c_str());
    rmdir(dir);
}

TEST(PrinterDC, DocumentNamesBecomeOnePlainFileNameOfBoundedLength) {
    if (HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    // The process id keeps test programs running at the same time from writing the same file.
    const std::string tag = std::to_string(getpid());
    std::string longName = "报价" + tag;
    while (longName.size() < 400)
        longName += "黄金白银";
    // The long name is checked only by its beginning, since the place where it is cut is left
    // open.
    const struct {
        std::string docName;
        std::string fileStart; // what the file name begins with
    } cases[] = {
        {"Bids/Asks " + tag, "Bids_Asks " + tag + ".pdf"},
        {"..\\up " + tag, ".._up " + tag + ".pdf"},
        {longName, "报价" + tag},
    };
    for (const auto& c : cases) {
        CPrinterDC dc;
        const CString docName = Utf8ToCString(c.docName);
        // Only a name is given, so the DC chooses the path itself, and the test reads it back
        // after EndDoc.
        ASSERT_GT(dc.StartDoc(docName), 0) << c.docName;
        ASSERT_GT(dc.StartPage(), 0);
        dc.TextOut(40, 40, docName);
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
        const std::string path = CStringToUtf8(dc.GetOutputFile());
        const std::string file = FileNameOf(path);
        EXPECT_EQ(file.rfind(c.fileStart, 0), 0u) << file;
        EXPECT_LE(file.size(), 255u);
        EXPECT_EQ(file.substr(file.size() - 4), ".pdf");
        // 7 is the length of "/print/". For "/a/print/x.pdf" that is 14 - 5 - 7 = 2, where the
        // folder begins; a slash kept from the document name would break the match.
        EXPECT_EQ(path.find("/print/"), path.size() - file.size() - 7) << path;
        EXPECT_TRUE(FileStartsWithPdf(path)) << path;
        std::remove(path.c_str());
    }
}

} // namespace
