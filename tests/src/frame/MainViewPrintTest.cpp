// The main view's printing, print preview and "save picture to file", driven through the frame's commands: the
// printed picture's colour rule read back from the preview's page, the pop-ups hidden for the printing and shown
// again, printing without a printer refused in words, and the BMP of the view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "FrameTestSupport.h"
#include "core/Config.h"
#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "frame/MainFrame.h"
#include "frame/RegionCapture.h"

namespace {

constexpr UINT kPrint = 57607;
constexpr UINT kPrintPreview = 57609;
constexpr UINT kPreviewClose = 58112;
constexpr UINT kSavePicture = 33775;

// The scheme's background entry (printed white) and a text entry (printed black).
constexpr COLORREF kSchemeBack = RGB(12, 34, 56);
constexpr COLORREF kSchemeText = RGB(100, 50, 0);

// Four upright bands: the scheme's background, a light colour, the scheme's text colour and a darker colour,
// with what each prints as in the dark theme.
struct Band {
    COLORREF shown;
    COLORREF printed;
};
constexpr Band kBands[] = {
    {kSchemeBack, RGB(255, 255, 255)},
    {RGB(200, 180, 220), RGB(0, 0, 0)},
    {kSchemeText, RGB(0, 0, 0)},
    {RGB(90, 30, 60), RGB(203, 203, 203)}, // a dark ground outside the scheme prints light
};
constexpr int kBandCount = static_cast<int>(std::size(kBands));

class BandedView : public CMainView {
public:
    void OnDraw(CDC* pDC) override {
        CRect rc;
        GetClientRect(&rc);
        for (int i = 0; i < kBandCount; ++i)
            pDC->FillSolidRect(BandRect(rc, i), kBands[i].shown);
    }
    static CRect BandRect(const CRect& rc, int nBand) {
        const int w = rc.Width() / kBandCount;
        return CRect(rc.left + nBand * w, rc.top, nBand == kBandCount - 1 ? rc.right : rc.left + (nBand + 1) * w,
                     rc.bottom);
    }
};

// The colour table with every entry apart from the bands' colours but the two the rule reads.
struct SchemeScope {
    COLORREF saved[CONFIG_SCHEME_COLORS];
    SchemeScope() {
        COLORREF* scheme = CConfig::GetInstance()->m_clrScheme;
        std::copy(scheme, scheme + CONFIG_SCHEME_COLORS, saved);
        for (int i = 0; i < CONFIG_SCHEME_COLORS; ++i)
            scheme[i] = RGB(1, 2, 3 + i);
        scheme[0] = kSchemeBack;
        scheme[6] = kSchemeText;
    }
    ~SchemeScope() { std::copy(saved, saved + CONFIG_SCHEME_COLORS, CConfig::GetInstance()->m_clrScheme); }
};

struct PrintFrameHost {
    CMainFrame& frame = *new CMainFrame; // deletes itself with its window
    BandedView* view = new BandedView;   // deletes itself with its window
    CString title;
    PrintFrameHost() {
        UseProgramTexts();
        frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1100, 700));
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST);
        frame.SetActiveView(view, FALSE);
        frame.RecalcLayout();
        title = Utf8ToCString("view-print-" + std::to_string(getpid()));
        frame.SetWindowText(title); // the printed document's name
        PumpFor(20);
    }
    ~PrintFrameHost() {
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }
    PrintFrameHost(const PrintFrameHost&) = delete;
    PrintFrameHost& operator=(const PrintFrameHost&) = delete;
};

// A pop-up of the frame, shown or not.
struct Popup {
    CWnd wnd;
    Popup(CWnd& owner, bool visible) {
        wnd.CreateEx(0, nullptr, u"pop-up", WS_POPUP | (visible ? WS_VISIBLE : 0), CRect(40, 40, 140, 100), &owner,
                     0);
    }
    ~Popup() {
        if (wnd.m_hWnd)
            wnd.DestroyWindow();
    }
};

bool HasPrinter() {
    CString name;
    return GetDefaultPrinterName(name) != FALSE;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t Le(const std::string& bytes, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

COLORREF ColorOf(std::uint32_t px) {
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

// The preview shows the view's picture on a paper of the view's size, each pixel through the colour rule; it hides
// the visible pop-ups over the frame for as long as it is open, and the frame's close command ends it.
TEST(MainViewPrint, PreviewShowsTheGreyPictureAndHidesThePopupsUntilItEnds) {
    SchemeScope scheme;
    PrintFrameHost host;
    Popup shown(host.frame, true);
    Popup hidden(host.frame, false);
    CRect client;
    host.view->GetClientRect(&client);
    ASSERT_GT(client.Width(), 400);

    host.frame.SendMessage(WM_COMMAND, kPrintPreview, 0);
    const CPrintPreviewWnd& preview = host.view->GetPrintPreview();
    ASSERT_NE(preview.m_hWnd, nullptr);
    EXPECT_TRUE(host.frame.m_bPrintPreview);
    EXPECT_FALSE(shown.wnd.IsWindowVisible());
    EXPECT_EQ(host.view->GetHiddenPopups(), std::vector<HWND>{shown.wnd.m_hWnd});

    ASSERT_EQ(preview.GetPageCount(), 1);
    const CBitmap* page = preview.GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(page->GetWidth(), client.Width(), 1);
    EXPECT_NEAR(page->GetHeight(), client.Height(), 1);
    EXPECT_DOUBLE_EQ(host.view->GetPrintScaleX(), 1.0);
    for (int i = 0; i < kBandCount; ++i) {
        SCOPED_TRACE(i);
        const CPoint centre = BandedView::BandRect(client, i).CenterPoint();
        EXPECT_EQ(ColorOf(page->GetBits()[static_cast<size_t>(centre.y) * page->GetWidth() + centre.x]),
                  kBands[i].printed);
    }

    // The window shows that page.
    PumpFor(30);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(CaptureWindowPixels(preview.m_hWnd, pixels, width, height));
    SaveSnapshot("main-view-print-preview", width, height, pixels.data(), width * 4);
    const CRect shownPage = preview.GetPageRect(0);
    ASSERT_FALSE(shownPage.IsRectEmpty());
    for (int i = 0; i < kBandCount; ++i) {
        SCOPED_TRACE(i);
        const int x = shownPage.left + shownPage.Width() * (2 * i + 1) / (2 * kBandCount);
        EXPECT_EQ(ColorOf(pixels[static_cast<size_t>(shownPage.CenterPoint().y) * width + x]), kBands[i].printed);
    }

    host.frame.SendMessage(WM_COMMAND, kPreviewClose, 0);
    PumpFor(10);
    EXPECT_EQ(preview.m_hWnd, nullptr);
    EXPECT_FALSE(host.frame.m_bPrintPreview);
    EXPECT_TRUE(shown.wnd.IsWindowVisible());
    EXPECT_FALSE(hidden.wnd.IsWindowVisible());
    EXPECT_TRUE(host.view->GetHiddenPopups().empty());
}

// The drawing-tool bar comes back from a preview as it was before it: shown when it showed, closed when the trader
// had closed it (a preview never opens it).
TEST(MainViewPrint, ThePreviewLeavesTheDrawingToolBarAsItWas) {
    PrintFrameHost host;
    ASSERT_NE(host.frame.GetToolDrawLineWnd(), nullptr);
    CToolBar& bar = host.frame.GetToolDrawLine();
    for (const bool shownBefore : {true, false}) {
        SCOPED_TRACE(shownBefore ? "shown before" : "closed before");
        bar.ShowBar(shownBefore ? TRUE : FALSE, FALSE);
        PumpFor(10);
        ASSERT_EQ(bar.IsBarVisible() != FALSE, shownBefore);
        host.frame.SendMessage(WM_COMMAND, kPrintPreview, 0);
        ASSERT_NE(host.view->GetPrintPreview().m_hWnd, nullptr);
        host.frame.SendMessage(WM_COMMAND, kPreviewClose, 0);
        PumpFor(10);
        ASSERT_EQ(host.view->GetPrintPreview().m_hWnd, nullptr);
        EXPECT_EQ(bar.IsBarVisible() != FALSE, shownBefore);
    }
}

// A second preview or a print while a preview is open ends the open one first.
TEST(MainViewPrint, PrintingWhilePreviewingEndsThePreview) {
    PrintFrameHost host;
    Popup shown(host.frame, true);
    host.frame.SendMessage(WM_COMMAND, kPrintPreview, 0);
    ASSERT_NE(host.view->GetPrintPreview().m_hWnd, nullptr);
    const HWND first = host.view->GetPrintPreview().m_hWnd;
    host.frame.SendMessage(WM_COMMAND, kPrintPreview, 0);
    ASSERT_NE(host.view->GetPrintPreview().m_hWnd, nullptr);
    EXPECT_NE(host.view->GetPrintPreview().m_hWnd, first);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(host.view->GetHiddenPopups(), std::vector<HWND>{shown.wnd.m_hWnd});
    host.frame.SendMessage(WM_COMMAND, kPreviewClose, 0);
    EXPECT_TRUE(shown.wnd.IsWindowVisible());
}

// Without a printer installed, printing says so in the words of the print set-up (text 4753) and prints nothing:
// no PDF, no pop-up hidden, no preview mode.
TEST(MainViewPrint, WithoutAPrinterPrintSaysSoAndPrintsNothing) {
    if (HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    PrintFrameHost host;
    Popup shown(host.frame, true);
    std::vector<CString> said;
    host.view->m_fnMessageBox = [&](const CString& text) {
        said.push_back(text);
        return IDOK;
    };
    const std::string pdf = CStringToUtf8(GetProgramDir() + u"print/" + host.title + u".pdf");
    std::remove(pdf.c_str());
    host.frame.SendMessage(WM_COMMAND, kPrint, 0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], LoadResText(4753));
    EXPECT_FALSE(said[0].IsEmpty());
    std::ifstream written(pdf);
    EXPECT_FALSE(written.good()) << pdf;
    EXPECT_TRUE(shown.wnd.IsWindowVisible());
    EXPECT_TRUE(host.view->GetHiddenPopups().empty());
    EXPECT_FALSE(host.frame.m_bPrintPreview);
}

// "Save picture to file": a window over the view shows the view as it was; the user drags a region over it. The
// right button and Escape drop the capture; a double click writes the region as a 24-bit BMP where the user chose
// (nothing when the save is cancelled or the region is empty); every ending removes the window.
TEST(MainViewPrint, SavePictureWritesTheDraggedRegionAsABmp) {
    PrintFrameHost host;
    CWinApp app;
    app.m_pMainWnd = &host.frame; // the frame sees the input of the capture window first, as in the program
    char dir[] = "/tmp/tessera-picture-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/view.bmp";
    int asked = 0;
    bool save = true;
    host.view->m_fnChooseSaveFile = [&](CString& chosen) {
        ++asked;
        chosen = Utf8ToCString(path);
        return save ? TRUE : FALSE;
    };
    std::vector<std::uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(CaptureWindowPixels(host.view->m_hWnd, shown, w, h));
    CPoint origin(0, 0);
    host.view->ClientToScreen(&origin);
    const CPoint from(BandedView::BandRect(CRect(0, 0, w, h), 0).right - 30, 40); // across bands 0 and 1
    const CPoint to(from.x + 60, 100);
    auto onScreen = [&](CPoint p) { return CPoint(origin.x + p.x, origin.y + p.y); };
    auto start = [&]() -> CWnd* {
        host.frame.SendMessage(WM_COMMAND, kSavePicture, 0);
        EXPECT_TRUE(host.view->IsCapturingPicture());
        CWnd* capture = CWnd::WindowFromPoint(onScreen(CPoint(w / 2, h / 2)));
        EXPECT_NE(capture, static_cast<CWnd*>(host.view));
        return capture;
    };
    // A double click as the desktop delivers it: press, release, then the second press as a double click.
    auto doubleClick = [&](CPoint p) {
        SimulateMouseInput(WM_LBUTTONDOWN, onScreen(p));
        SimulateMouseInput(WM_LBUTTONUP, onScreen(p));
        SimulateMouseInput(WM_LBUTTONDBLCLK, onScreen(p));
        SimulateMouseInput(WM_LBUTTONUP, onScreen(p));
        PumpFor(20);
    };
    auto drag = [&](CPoint a, CPoint b) {
        SimulateMouseInput(WM_LBUTTONDOWN, onScreen(a));
        SimulateMouseInput(WM_MOUSEMOVE, onScreen(b));
        SimulateMouseInput(WM_LBUTTONUP, onScreen(b));
        PumpFor(20);
    };

    // Dropped by the right button and by Escape: nothing asked, nothing written.
    CWnd* capture = start();
    ASSERT_NE(capture, nullptr);
    CRect placed;
    capture->GetWindowRect(&placed);
    EXPECT_EQ(placed, CRect(origin.x, origin.y, origin.x + w, origin.y + h));
    drag(from, to);
    {
        // The picture over the view: the view as it was, the region framed.
        std::vector<std::uint32_t> pixels;
        int cw = 0, ch = 0;
        ASSERT_TRUE(CaptureWindowPixels(capture->m_hWnd, pixels, cw, ch));
        SaveSnapshot("frame_picture_region_capture", cw, ch, pixels.data(), cw * 4);
        ASSERT_EQ(cw, w);
        EXPECT_EQ(ColorOf(pixels[static_cast<std::size_t>(h / 2) * w + w / 8]), kBands[0].shown);
        EXPECT_EQ(ColorOf(pixels[static_cast<std::size_t>(from.y - 1) * w + from.x + 20]),
                  CRegionCapture::kSelectionColor);
        EXPECT_EQ(ColorOf(pixels[static_cast<std::size_t>(to.y) * w + from.x + 20]), CRegionCapture::kSelectionColor);
    }
    const HWND first = capture->m_hWnd;
    SimulateMouseInput(WM_RBUTTONDOWN, onScreen(CPoint(w / 2, h / 2)));
    PumpFor(20);
    EXPECT_FALSE(host.view->IsCapturingPicture());
    EXPECT_FALSE(IsWindow(first));
    start();
    drag(from, to);
    SimulateKeyInput(VK_ESCAPE, TRUE);
    SimulateKeyInput(VK_ESCAPE, FALSE);
    PumpFor(20);
    EXPECT_FALSE(host.view->IsCapturingPicture());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(std::ifstream(path).good());

    // A capture window closed by the window manager ends the capture: the program's right clicks and Escape are
    // its own again, and the command starts a new capture.
    CWnd* closed = start();
    ASSERT_NE(closed, nullptr);
    closed->SendMessage(WM_CLOSE);
    PumpFor(20);
    EXPECT_FALSE(host.view->IsCapturingPicture());
    for (MSG msg : {MSG{host.view->m_hWnd, WM_RBUTTONDOWN, 0, 0, 0, {0, 0}},
                    MSG{host.view->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}}})
        EXPECT_FALSE(host.frame.PreTranslateMessage(&msg)) << msg.message;
    start();
    SimulateKeyInput(VK_ESCAPE, TRUE);
    SimulateKeyInput(VK_ESCAPE, FALSE);
    PumpFor(20);
    EXPECT_FALSE(host.view->IsCapturingPicture());

    // A double click without a region, and one whose save is cancelled, write nothing.
    start();
    doubleClick(from);
    EXPECT_FALSE(host.view->IsCapturingPicture());
    EXPECT_EQ(asked, 0);
    save = false;
    start();
    drag(from, to);
    doubleClick(CPoint(from.x + 10, from.y + 10)); // inside the region
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(host.view->IsCapturingPicture());
    EXPECT_FALSE(std::ifstream(path).good());

    // Saved: the region's pixels, bottom-up, three bytes each.
    save = true;
    start();
    drag(from, to);
    doubleClick(CPoint(from.x + 10, from.y + 10)); // inside the region
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(host.view->IsCapturingPicture());
    const std::string bmp = ReadAll(path);
    const int rw = to.x - from.x;
    const int rh = to.y - from.y;
    const std::size_t stride = (static_cast<std::size_t>(rw) * 3 + 3) / 4 * 4;
    ASSERT_EQ(bmp.size(), 54 + stride * static_cast<std::size_t>(rh));
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Le(bmp, 2, 4), bmp.size());
    EXPECT_EQ(Le(bmp, 10, 4), 54u);
    EXPECT_EQ(Le(bmp, 18, 4), static_cast<std::uint32_t>(rw));
    EXPECT_EQ(Le(bmp, 22, 4), static_cast<std::uint32_t>(rh));
    EXPECT_EQ(Le(bmp, 28, 2), 24u);
    int differing = 0;
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(rh - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
            const COLORREF written = RGB(static_cast<unsigned char>(bmp[at + 2]),
                                         static_cast<unsigned char>(bmp[at + 1]), static_cast<unsigned char>(bmp[at]));
            differing +=
                written !=
                ColorOf(shown[static_cast<std::size_t>(from.y + y) * w + static_cast<std::size_t>(from.x + x)]);
        }
    EXPECT_EQ(differing, 0);
    std::remove(path.c_str());
    rmdir(dir);
    app.m_pMainWnd = nullptr; // destroying the main window would end the message loop of the tests that follow
}

} // namespace
