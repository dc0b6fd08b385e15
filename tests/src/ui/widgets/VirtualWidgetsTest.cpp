/*
 * Checks what the stock button, splitter and border widgets paint. One test calls OnDraw directly
 * on a memory bitmap, without a screen, to see which layers a widget answers to. The other builds
 * a sheet of them on a hosted screen, drives it with simulated mouse input and compares pixels
 * captured from the window. The artwork is generated in flat, distinct colours, so a single pixel
 * tells which frame or row was drawn.
 */
#include <gtest/gtest.h>

#include <memory>

#include "WidgetTestSupport.h"
#include "core/Config.h"
#include "platform/GdiPlus.h"
#include "ui/widgets/VirtualBorderWnd.h"
#include "ui/widgets/VirtualButton.h"
#include "ui/widgets/VirtualSplitterWnd.h"
#include "core/ColorManager.h"

namespace {

constexpr COLORREF kBackground = RGB(24, 28, 34);
constexpr COLORREF kFrameNormal = RGB(40, 90, 170);
constexpr COLORREF kFrameLast = RGB(210, 140, 40);
constexpr COLORREF kRowNormal = RGB(40, 160, 80);
constexpr COLORREF kRowSelected = RGB(170, 40, 60);
constexpr COLORREF kDrag = RGB(230, 230, 120);
constexpr int kButtonW = 60;
constexpr int kButtonH = 24;

// COLORREF keeps red in the lowest byte, while these pixels want it above green and blue, with an
// opaque alpha on top: RGB(24, 28, 34) becomes 0xFF181C22.
std::uint32_t Argb(COLORREF c) {
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// An image strip of two frames stacked: the normal look, then the pressed-or-selected one.
std::unique_ptr<Gdiplus::Image> MakeStrip() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kButtonW) * kButtonH * 2);
    for (int y = 0; y < kButtonH * 2; ++y)
        for (int x = 0; x < kButtonW; ++x)
            pixels[static_cast<std::size_t>(y) * kButtonW + x] = Argb(y < kButtonH ? kFrameNormal : kFrameLast);
    // The strip goes through a file because the image is loaded by name. The last argument is the
    // row length in bytes, 60 * 4 = 240.
    const std::string path = SaveSnapshot("virtual_button_strip", kButtonW, kButtonH * 2, pixels.data(), kButtonW * 4);
    const CString wide(path.c_str());
    // The caller owns the image. Buttons take only the raw pointer, so it has to outlive their
    // last draw.
    return std::unique_ptr<Gdiplus::Image>(Gdiplus::Image::FromFile(wide.GetString()));
}

// A two-row bitmap: row 0 normal, row 1 selected; the top-left 6 x 6 corner of each row is magenta.
void MakeRows(CBitmap& bitmap) {
    // The function returns void because ASSERT_TRUE leaves it with a plain return; the bitmap then
    // has no pixels and the test is marked as failed.
    void* bits = nullptr;
    ASSERT_TRUE(bitmap.CreateDIBSection(kButtonW, kButtonH * 2, &bits));
    auto* p = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < kButtonH * 2; ++y)
        for (int x = 0; x < kButtonW; ++x) {
            // y % kButtonH restarts at the second row, so both rows get the magenta corner.
            const bool key = x < 6 && (y % kButtonH) < 6;
            p[static_cast<std::size_t>(y) * kButtonW + x] =
                Argb(key ? RGB(255, 0, 255) : (y < kButtonH ? kRowNormal : kRowSelected));
        }
}

struct Handlers : CVirtualButtonEventHandler, CVirtualSplitterWndEventHandler {
    void OnButtonClick(int) override {}
    void OnSplitterMoved(int) override {}
};

// Painting on any other layer would cover overlays or repeat the widget in the window pass, so
// only layer 0 may leave a trace.
TEST(VirtualWidgets, StandardWidgetsDrawOnLayerZeroOnly) {
    CBitmap target;
    void* bits = nullptr;
    ASSERT_TRUE(target.CreateDIBSection(80, 40, &bits));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&target);
    auto strip = MakeStrip();
    CVirtualButton imageButton;
    // Creation with a null screen gives the widget its size, which is enough for drawing.
    imageButton.OnCreate(nullptr, kButtonW, kButtonH);
    imageButton.m_pImage = strip.get();
    // Selected and dragging are set by hand, so that each widget has something to show on layer 0.
    imageButton.m_bSelected = TRUE;
    CVirtualSplitterWnd splitter;
    splitter.OnCreate(nullptr, 80, 4);
    splitter.m_bDragging = TRUE;
    CVirtualBorderWnd border;
    border.OnCreate(nullptr, 80, 2);
    CVirtualWnd* widgets[] = {&imageButton, &splitter, &border};
    for (CVirtualWnd* w : widgets) {
        for (int layer : {1, 2, -1}) {
            dc.FillSolidRect(0, 0, 80, 40, kBackground);
            w->OnDraw(layer, &dc);
            // (10,1) lies inside all three widgets, even the border that is only 2 px high, so one
            // probe serves them all.
            EXPECT_EQ(dc.GetPixel(10, 1), kBackground) << "layer " << layer;
        }
        w->OnDraw(0, &dc);
        EXPECT_NE(dc.GetPixel(10, 1), kBackground);
    }
    // At rest the splitter is invisible.
    splitter.m_bDragging = FALSE;
    dc.FillSolidRect(0, 0, 80, 40, kBackground);
    splitter.OnDraw(0, &dc);
    EXPECT_EQ(dc.GetPixel(10, 1), kBackground);
}

// A sheet of the standard widgets: image buttons normal, hover, pressed and selected; bitmap buttons
// selected and pressed; a vertical splitter being dragged; a border line under the buttons.
TEST(VirtualWidgets, Snapshot) {
    CConfig* config = CConfig::GetInstance();
    ASSERT_NE(config, nullptr);
    // Font 0 and scheme colour 0 are set here so that the captions do not depend on a loaded
    // configuration. White text is what the ink count at the end relies on.
    LOGFONTW& lf = config->m_lfFonts[0];
    lf = LOGFONTW{};
    // A negative height asks for the character height rather than the cell height.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    const char16_t face[] = u"微软雅黑";
    // The copied range includes the terminating zero of the literal.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    config->m_clrScheme[0] = RGB(255, 255, 255);

    HostedScreen host(470, 110);
    RecordingWnd sheet("sheet", nullptr);
    sheet.m_clrBody = kBackground;
    host.screen.AddWnd(&sheet, nullptr, TRUE, RECT{0, 0, 470, 110});

    Handlers handlers;
    auto strip = MakeStrip();
    const char16_t* captions[] = {u"常规", u"悬停", u"按下", u"选中", u"位图选中", u"位图按下"};
    CVirtualButton buttons[6];
    for (int i = 0; i < 6; ++i) {
        CVirtualButton& b = buttons[i];
        b.m_nID = i;
        b.m_pHandler = &handlers;
        b.m_strCaption = captions[i];
        b.m_strTipText = captions[i];
        if (i < 4)
            b.m_pImage = strip.get();
        else
            MakeRows(b.m_bitmap);
        // Buttons start every 70 px: 10, 80, 150, 220, 290 and 360. The probes below use these
        // numbers.
        const int left = 10 + i * (kButtonW + 10);
        host.screen.AddWnd(&b, &sheet, TRUE, RECT{left, 10, left + kButtonW, 10 + kButtonH});
    }
    CVirtualBorderWnd border;
    host.screen.AddWnd(&border, &sheet, TRUE, RECT{10, 44, 430, 46});
    CVirtualSplitterWnd splitter;
    splitter.m_pHandler = &handlers;
    splitter.m_nOrientation = 1;
    splitter.m_nMinOffset = -200;
    splitter.m_nMaxOffset = 200;
    splitter.m_clrDrag = kDrag;
    host.screen.AddWnd(&splitter, &sheet, TRUE, RECT{200, 54, 206, 104});

    // Hover over button 1, the owner's latches on 2 to 5, then a splitter drag 40 px to the right, as real
    // input (the host window lies at the desktop's origin).
    SimulateMouseInput(WM_MOUSEMOVE, POINT{10 + 70 + 20, 20});
    EXPECT_TRUE(buttons[1].m_bHover);
    EXPECT_EQ(host.screen.GetTipText(), CString(u"悬停"));
    buttons[2].m_bPressed = TRUE;
    buttons[3].m_bSelected = TRUE;
    buttons[4].m_bSelected = TRUE;
    buttons[5].m_bPressed = TRUE;
    // The latches were written straight into the members, which marks nothing dirty, so each
    // button is invalidated by hand.
    for (CVirtualButton& b : buttons)
        host.screen.InvalidateWnd(0, &b, nullptr);
    SimulateMouseInput(WM_MOUSEMOVE, POINT{203, 80});
    SimulateMouseInput(WM_LBUTTONDOWN, POINT{203, 80});
    // 43 px right of the bar's left edge, within the limits; the bar is centred on the pointer, so
    // it goes to 200 + 43 - 6 / 2 = 240.
    SimulateMouseInput(WM_MOUSEMOVE, POINT{243, 80});
    // Fatal, because the drag colour probed below is shown only during a drag.
    ASSERT_TRUE(splitter.m_bDragging);
    EXPECT_EQ(host.screen.GetTipText(), CString());

    const std::string path = SaveWindow(host.parent, "virtual_widgets");
    EXPECT_FALSE(path.empty());
    struct Probe {
        const char* what;
        int x;
        int y;
        COLORREF expected;
    };
    const COLORREF border166 = CColorManager::GetInstance()->GetColor(CVirtualBorderWnd::kBorderColorEntry);
    // The bitmap buttons are probed 10 px in, past the 6 px magenta corner, and the transparency
    // probe 2 px in, inside it. At rest a splitter paints nothing, so the drag is still held while
    // the window is captured.
    const Probe probes[] = {
        {"normal image button", 10 + 3, 13, kFrameNormal},
        {"hover draws no frame of its own", 80 + 3, 13, kFrameNormal},
        {"pressed shows the last frame", 150 + 3, 13, kFrameLast},
        {"selected shows the last frame", 220 + 3, 13, kFrameLast},
        {"selected bitmap shows row cy", 290 + 10, 13, kRowSelected},
        {"magenta is transparent", 290 + 2, 12, kBackground},
        {"a pressed bitmap still shows row 0", 360 + 10, 13, kRowNormal},
        {"the border line", 300, 44, border166},
        {"the dragged splitter at its new place", 240, 80, kDrag},
        {"nothing left at the splitter's old place", 202, 80, kBackground},
        {"outside every widget", 450, 80, kBackground},
    };
    std::vector<std::uint32_t> shown;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(CaptureWindowPixels(host.parent.m_hWnd, shown, width, height));
    auto pixel = [&](int x, int y) {
        const std::uint32_t p = shown[static_cast<std::size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixel(p.x, p.y), p.expected) << p.what;
    // The captions leave ink inside their buttons.
    int ink = 0;
    // The normal frame of button 0 has a green value of 90, so pixels above 200 can only come from
    // its caption.
    for (int y = 10; y < 10 + kButtonH; ++y)
        for (int x = 10; x < 10 + kButtonW; ++x)
            ink += GetGValue(pixel(x, y)) > 200;
    EXPECT_GT(ink, 10);
    SimulateMouseInput(WM_LBUTTONUP, POINT{243, 80});
    EXPECT_FALSE(splitter.m_bDragging);
}

} // namespace
