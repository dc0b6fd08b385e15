// A view's printing runs and the preview window: the page set-up a client asks for, the pages kept for a preview,
// the preview's picture, and the ways a preview ends (each telling the client once).

#include "platform/PrintPreview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PrintPaper.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/TempRoot.h"
#include "support/XDisplay.h"

namespace {

constexpr COLORREF kLeftColor = RGB(20, 60, 160);
constexpr COLORREF kRightColor = RGB(255, 255, 255);

bool PrinterInstalled() {
    CString name;
    return GetDefaultPrinterName(name) != FALSE;
}

COLORREF ColorOf(std::uint32_t px) {
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

COLORREF PixelOf(const CBitmap& bitmap, int x, int y) {
    return ColorOf(bitmap.GetBits()[static_cast<size_t>(y) * bitmap.GetWidth() + x]);
}

// One page, its left half blue and its right half white, on a paper of its own measure for a preview.
class TwoToneClient : public CPrintClient {
public:
    int pages = 1;
    int paperWidthPx = 480; // across the landscape page
    int paperHeightPx = 240;
    std::vector<BOOL> begunForPreview;
    int printed = 0;
    int ended = 0;
    int previewEnds = 0;
    CSize pageSeen{0, 0};

    void OnBeginPrinting(CPrinterDC* pDC, CPrintInfo* pInfo) override {
        begunForPreview.push_back(pInfo->m_bPreview);
        const DEVMODE mode =
            pInfo->m_bPreview ? PreviewPaper(paperWidthPx, paperHeightPx, CPrinterDC::PRINT_DPI, CPrinterDC::PRINT_DPI)
                              : LandscapePaper();
        EXPECT_TRUE(pDC->ResetDC(&mode));
        pInfo->SetMaxPage(static_cast<UINT>(pages));
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
        ++printed;
        pageSeen = pInfo->m_rectDraw.Size();
        const CRect& rc = pInfo->m_rectDraw;
        pDC->FillSolidRect(rc.left, rc.top, rc.Width() / 2, rc.Height(), kLeftColor);
        pDC->FillSolidRect(rc.left + rc.Width() / 2, rc.top, rc.Width() - rc.Width() / 2, rc.Height(), kRightColor);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++ended; }
    void OnEndPrintPreview() override { ++previewEnds; }
};

struct Owner {
    CWnd wnd;
    Owner() { wnd.CreateEx(0, nullptr, u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0); }
    ~Owner() {
        if (wnd.m_hWnd)
            wnd.DestroyWindow();
    }
};

// The orientation turns the page and a paper of the program's measure gives the page that size; a paper the
// platform does not offer leaves the page as it was, and nothing changes inside a page.
TEST(PrinterPageSetup, OrientationAndUserPaper) {
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreatePreviewDC());
    const CSize upright = dc.GetPageSize();
    ASSERT_LT(upright.cx, upright.cy);

    struct Case {
        const char* what;
        DEVMODE mode;
        CSize page; // 0 x 0: the default paper, turned on its side
    };
    const DEVMODE landscape{DM_ORIENTATION, DMORIENT_LANDSCAPE, 0, 0, 0};
    // 127 x 254 mm upright: 480 x 960 px at 96 per inch.
    const DEVMODE userUpright{DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, DMORIENT_PORTRAIT,
                              DMPAPER_USER, 2540, 1270};
    DEVMODE userLandscape = userUpright;
    userLandscape.dmOrientation = DMORIENT_LANDSCAPE;
    const DEVMODE letter{DM_ORIENTATION | DM_PAPERSIZE, DMORIENT_PORTRAIT, 1, 0, 0};
    const Case cases[] = {
        {"landscape", landscape, CSize(0, 0)},
        {"user paper upright", userUpright, CSize(480, 960)},
        {"user paper landscape", userLandscape, CSize(960, 480)},
        {"another paper keeps the user paper", letter, CSize(480, 960)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(dc.ResetDC(&c.mode));
        const CSize page = dc.GetPageSize();
        if (c.page.cx == 0) {
            EXPECT_GT(page.cx, page.cy);
            EXPECT_GT(page.cx, upright.cx);
        } else {
            EXPECT_NEAR(page.cx, c.page.cx, 1);
            EXPECT_NEAR(page.cy, c.page.cy, 1);
        }
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), page.cx);
    }

    const DEVMODE noPaper{DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 0, DMPAPER_USER, 0, 1270};
    const CSize before = dc.GetPageSize();
    EXPECT_FALSE(dc.ResetDC(&noPaper));
    EXPECT_EQ(dc.GetPageSize(), before);
    ASSERT_GT(dc.StartDoc(u"setup"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    EXPECT_FALSE(dc.ResetDC(&landscape));
    EXPECT_EQ(dc.GetPageSize(), before);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
}

// A preview's paper holds every pixel of its picture: the measure is rounded up, and stays within what a paper
// measure can hold.
TEST(PrintSetUp, PreviewPaperHoldsThePicture) {
    struct Case {
        int cx, cy, dpiX, dpiY;
        short length, width;
    };
    const Case cases[] = {
        {480, 240, 96, 96, 1270, 635},  // whole tenths
        {1, 97, 96, 96, 3, 257},        // 2.6 and 256.6 tenths
        {300, 300, 120, 0, 635, 32767}, // no resolution counts as 1 per inch; too long a paper is cut to the most
        {0, -5, 96, 96, 1, 1},          // an empty picture still has a paper
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << " x " << c.cy << " at " << c.dpiX << " x " << c.dpiY);
        const DEVMODE mode = PreviewPaper(c.cx, c.cy, c.dpiX, c.dpiY);
        EXPECT_EQ(mode.dmFields, DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
        EXPECT_EQ(mode.dmOrientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(mode.dmPaperSize, DMPAPER_USER);
        EXPECT_EQ(mode.dmPaperLength, c.length);
        EXPECT_EQ(mode.dmPaperWidth, c.width);
    }
}

// A preview DC keeps every page as drawn, prints nothing and starts each document afresh.
TEST(PrintClientPages, PreviewDcKeepsThePagesAsDrawn) {
    TwoToneClient client;
    client.pages = 2;
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreatePreviewDC());
    ASSERT_TRUE(PrintClientPages(&client, u"kept", &dc));
    EXPECT_TRUE(dc.GetOutputFile().IsEmpty());
    EXPECT_EQ(client.begunForPreview, std::vector<BOOL>{FALSE}); // a printing run, whatever the DC keeps
    EXPECT_EQ(client.printed, 2);
    EXPECT_EQ(client.ended, 1);
    ASSERT_EQ(dc.GetPreviewPageCount(), 2);
    CBitmap page;
    ASSERT_TRUE(dc.GetPreviewPage(1, page));
    EXPECT_EQ(CSize(page.GetWidth(), page.GetHeight()), client.pageSeen);
    EXPECT_GT(page.GetWidth(), page.GetHeight()); // landscape
    EXPECT_EQ(PixelOf(page, page.GetWidth() / 4, page.GetHeight() / 2), kLeftColor);
    EXPECT_EQ(PixelOf(page, page.GetWidth() * 3 / 4, page.GetHeight() / 2), kRightColor);
    EXPECT_FALSE(dc.GetPreviewPage(2, page));

    client.pages = 1;
    ASSERT_TRUE(PrintClientPages(&client, u"kept again", &dc));
    EXPECT_EQ(dc.GetPreviewPageCount(), 1);
}

// A client that gives no page prints nothing, and still hears the end of the run.
TEST(PrintClientPages, NoPageNoDocument) {
    TwoToneClient client;
    client.pages = 0;
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreatePreviewDC());
    EXPECT_FALSE(PrintClientPages(&client, u"empty", &dc));
    EXPECT_EQ(client.printed, 0);
    EXPECT_EQ(client.ended, 1);
    EXPECT_EQ(dc.GetPreviewPageCount(), 0);

    CPrintPreviewWnd preview;
    Owner owner;
    EXPECT_FALSE(preview.Create(&client, u"empty", &owner.wnd));
    EXPECT_EQ(preview.m_hWnd, nullptr);
    EXPECT_EQ(client.previewEnds, 0);
}

// The preview shows the page on the paper the client asked for, scaled into the window over a grey ground, under
// the button row.
TEST(PrintPreviewWnd, ShowsThePageScaledIntoTheWindow) {
    TwoToneClient client;
    Owner owner;
    CPrintPreviewWnd preview;
    ASSERT_TRUE(preview.Create(&client, u"two tones", &owner.wnd));
    EXPECT_EQ(client.begunForPreview, std::vector<BOOL>{TRUE});
    ASSERT_EQ(preview.GetPageCount(), 1);
    const CBitmap* page = preview.GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(page->GetWidth(), client.paperWidthPx, 1);
    EXPECT_NEAR(page->GetHeight(), client.paperHeightPx, 1);
    EXPECT_TRUE(preview.IsWindowVisible());
    EXPECT_EQ(preview.GetOwner(), &owner.wnd);

    PumpFor(30);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(CaptureWindowPixels(preview.m_hWnd, pixels, width, height));
    SaveSnapshot("print-preview-two-tones", width, height, pixels.data(), width * 4);
    auto at = [&](int x, int y) { return ColorOf(pixels[static_cast<size_t>(y) * width + x]); };

    const CRect rc = preview.GetPageRect(0);
    ASSERT_FALSE(rc.IsRectEmpty());
    EXPECT_GE(rc.top, CPrintPreviewWnd::kButtonBarHeight + CPrintPreviewWnd::kMargin);
    EXPECT_LE(rc.right, width - CPrintPreviewWnd::kMargin);
    EXPECT_LE(rc.bottom, height - CPrintPreviewWnd::kMargin);
    // As large as fits: the page touches the margins on one axis, keeping its proportions.
    const bool fillsWidth = rc.Width() >= width - 2 * CPrintPreviewWnd::kMargin - 1;
    const bool fillsHeight =
        rc.Height() >= height - CPrintPreviewWnd::kButtonBarHeight - 2 * CPrintPreviewWnd::kMargin - 1;
    EXPECT_TRUE(fillsWidth || fillsHeight);
    EXPECT_NEAR(static_cast<double>(rc.Width()) / rc.Height(),
                static_cast<double>(page->GetWidth()) / page->GetHeight(), 0.02);

    EXPECT_EQ(at(rc.left + rc.Width() / 4, rc.top + rc.Height() / 2), kLeftColor);
    EXPECT_EQ(at(rc.left + rc.Width() * 3 / 4, rc.top + rc.Height() / 2), kRightColor);
    // The ground around the page, beside and below it.
    EXPECT_EQ(at(CPrintPreviewWnd::kMargin / 2, rc.top + rc.Height() / 2), CPrintPreviewWnd::kBackColor);
    EXPECT_EQ(at(width / 2, height - CPrintPreviewWnd::kMargin / 2), CPrintPreviewWnd::kBackColor);
    preview.Close();
}

// Every way out ends the window and tells the client once; a closed preview can open again.
TEST(PrintPreviewWnd, EveryWayOutTellsTheClientOnce) {
    const struct {
        const char* what;
        void (*close)(CPrintPreviewWnd&);
    } ways[] = {
        {"Close button", [](CPrintPreviewWnd& w) { w.SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0); }},
        {"window closed", [](CPrintPreviewWnd& w) { w.SendMessage(WM_CLOSE, 0, 0); }},
        {"Close()", [](CPrintPreviewWnd& w) { w.Close(); }},
        {"destroyed", [](CPrintPreviewWnd& w) { w.DestroyWindow(); }},
    };
    TwoToneClient client;
    Owner owner;
    CPrintPreviewWnd preview;
    int expected = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(preview.Create(&client, u"ways out", &owner.wnd));
        EXPECT_FALSE(preview.Create(&client, u"a second one", &owner.wnd));
        way.close(preview);
        PumpFor(10);
        EXPECT_EQ(preview.m_hWnd, nullptr);
        EXPECT_EQ(client.previewEnds, ++expected);
        preview.Close();
        EXPECT_EQ(client.previewEnds, expected);
    }
}

// A click of the X server's own pointer on Close ends the preview at once: the first click is never lost.
TEST(PrintPreviewWnd, OneClickOfThePointerOnCloseEndsThePreview) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    TwoToneClient client;
    Owner owner;
    owner.wnd.ShowWindow(SW_SHOW);
    CPrintPreviewWnd preview;
    ASSERT_TRUE(preview.Create(&client, u"one click", &owner.wnd));
    PumpFor(300);
    // The desktop's focus is on the preview as it opens: no click of the user's goes to bringing it forward.
    const std::filesystem::path focusFile = TestTempRoot() / "preview-focus.txt";
    ASSERT_TRUE(xdisplay::Xdotool("getwindowfocus getwindowname > '" + focusFile.string() + "'"));
    std::ifstream focusText(focusFile);
    std::string focused;
    std::getline(focusText, focused);
    std::filesystem::remove(focusFile);
    EXPECT_EQ(focused, "one click");
    CWnd* close = preview.GetDlgItem(static_cast<int>(AFX_ID_PREVIEW_CLOSE));
    ASSERT_NE(close, nullptr);
    CRect box;
    close->GetWindowRect(&box);
    const CPoint at = box.CenterPoint();
    // From beside the button, as a person's pointer comes.
    ASSERT_TRUE(xdisplay::Xdotool("mousemove " + std::to_string(at.x - 30) + " " + std::to_string(at.y + 20)));
    PumpFor(100);
    ASSERT_TRUE(xdisplay::Xdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"));
    EXPECT_TRUE(PumpUntil([&] { return preview.m_hWnd == nullptr; }, 3000)) << "the first click on Close was lost";
    EXPECT_EQ(client.previewEnds, 1);
}

// "Print" asks the client first. A client that lets the run start gets the same pages printed as a printing run (a
// PDF without a printer), then the preview ends; one that refuses (no printer, said to the user) gets nothing
// printed, no file, and keeps its preview.
TEST(PrintPreviewWnd, PrintButtonPrintsWhatTheClientAllows) {
    if (PrinterInstalled())
        GTEST_SKIP() << "this machine has a printer";
    class AskedClient : public TwoToneClient {
    public:
        BOOL allow = TRUE;
        int asked = 0;
        BOOL OnPreparePrinting() override {
            ++asked;
            return allow;
        }
    };
    for (const BOOL allow : {TRUE, FALSE}) {
        SCOPED_TRACE(allow);
        const CString doc = Utf8ToCString("preview-print-" + std::to_string(getpid()) + "-" + std::to_string(allow));
        const std::string pdf = CStringToUtf8(GetProgramDir() + u"print/" + doc + u".pdf");
        AskedClient client;
        client.allow = allow;
        Owner owner;
        CPrintPreviewWnd preview;
        ASSERT_TRUE(preview.Create(&client, doc, &owner.wnd));
        preview.SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
        EXPECT_EQ(client.asked, 1);
        std::ifstream in(pdf, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        if (allow) {
            EXPECT_EQ(preview.m_hWnd, nullptr);
            EXPECT_EQ(client.previewEnds, 1);
            EXPECT_EQ(client.begunForPreview, (std::vector<BOOL>{TRUE, FALSE}));
            EXPECT_EQ(bytes.str().rfind("%PDF", 0), 0u) << pdf;
        } else {
            EXPECT_NE(preview.m_hWnd, nullptr) << "the preview closed as if it had printed";
            EXPECT_EQ(client.previewEnds, 0);
            EXPECT_EQ(client.begunForPreview, (std::vector<BOOL>{TRUE}));
            EXPECT_TRUE(bytes.str().empty()) << pdf << " was written";
            preview.Close();
            EXPECT_EQ(client.previewEnds, 1);
        }
        std::remove(pdf.c_str());
    }
}

} // namespace
