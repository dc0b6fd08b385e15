/*
 * Drives the image buttons by sending mouse messages straight to their windows, then reads back
 * what the parent window received and which state or frame each button reports. The first two
 * tests each run one button class through click, drag-out, hover, leave and disabled. The last
 * test sets state fields directly, lays the controls out on two parent sheets, saves both as one
 * picture and checks chosen pixels. Theme colours come from the shared colour manager, so that
 * test sets its theme before reading colours and puts it back to 0 at the end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SkinTestSupport.h"
#include "SkinWndSupport.h"
#include "core/ColorManager.h"
#include "ui/skin/PngButton2.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/RadioEx.h"
#include "ui/skin/SkinButtonEx.h"
#include "ui/skin/SkinMessages.h"

namespace {

constexpr UINT kClick = WM_USER + 901;

// Presses at down, drags to up and releases there, in the button's client coordinates. Equal
// points make a plain click; an up point outside the button makes a drag-out that must not count.
// The closing pump gives queued messages time to arrive before the caller counts them.
void Click(CWnd& w, CPoint down, CPoint up) {
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(down.x, down.y));
    w.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(up.x, up.y));
    w.SendMessage(WM_LBUTTONUP, 0, PointParam(up.x, up.y));
    PumpFor(20);
}

// A PNG strip of n frames of 20 x 10 pixels, frame k in its own colour, stacked or side by side.
std::string WriteFrames(const std::string& name, int n, bool vertical) {
    // Three stacked frames give 20 x 30 pixels, four side by side give 80 x 10.
    const int w = vertical ? 20 : 20 * n;
    const int h = vertical ? 10 * n : 10;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    const std::uint32_t colours[4] = {0xFF204080u, 0xFF40A040u, 0xFFC04020u, 0xFF808080u};
    // Integer division finds the frame: in a stacked strip row 25 belongs to frame 2. The modulo
    // keeps the colour index in the table, so a fifth frame would repeat the first colour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = colours[(vertical ? y / 10 : x / 20) % 4];
    return SaveSnapshot(name, w, h, pixels.data(), w * 4);
}

TEST(SkinButtonEx, ClicksWithWParamZeroAndItsFixedId) {
    ParentWnd parent;
    ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 200, 100)));
    CSkinButtonEx button;
    ASSERT_TRUE(button.Create(u"取消", CRect(10, 10, 90, 34), &parent));
    EXPECT_EQ(button.GetDlgCtrlID(), 100002);
    Click(button, CPoint(5, 5), CPoint(5, 5));
    // An assertion that stops the test, because the next line indexes the first received message.
    ASSERT_EQ(parent.Count(WM_SKINBUTTONEX_CLICK), 1);
    EXPECT_EQ(parent.received[0].wParam, 0u);
    // The button is 80 pixels wide, so a release at x = 95 falls outside it: the count stays at 1,
    // yet the press must still be dropped.
    Click(button, CPoint(5, 5), CPoint(95, 5));
    EXPECT_EQ(parent.Count(WM_SKINBUTTONEX_CLICK), 1);
    EXPECT_FALSE(button.m_bPressed);

    // State indices run 0 normal, 1 hover, 2 pressed, 3 disabled. The leave message is sent by
    // hand, so the walk does not depend on the real cursor.
    button.SendMessage(WM_MOUSEMOVE, 0, PointParam(4, 4));
    EXPECT_EQ(button.GetStateIndex(), 1);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(4, 4));
    EXPECT_EQ(button.GetStateIndex(), 2);
    button.SendMessage(WM_LBUTTONUP, 0, PointParam(4, 4));
    button.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(button.GetStateIndex(), 0);
    button.EnableWindow(FALSE);
    EXPECT_EQ(button.GetStateIndex(), 3);
    // The press and release at (4, 4) made another click, so pump before clearing; a late
    // notification would otherwise be counted against the disabled button.
    PumpFor(20);
    parent.received.clear();
    Click(button, CPoint(5, 5), CPoint(5, 5));
    EXPECT_EQ(parent.Count(WM_SKINBUTTONEX_CLICK), 0);
}

TEST(PngButton2, FramesAndOneClick) {
    ParentWnd parent;
    ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 200, 100)));
    CPngButton2 button;
    // The id 100001 does not fit in 16 bits, so finding it whole in wParam below shows that it is
    // not cut to a low word.
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 20), &parent, 100001));
    button.m_nClickMessage = kClick;
    button.SetImage(CString(WriteFrames("pngbutton2_three", 3, true)), 3);
    EXPECT_EQ(button.m_nImageWidth, 20);
    EXPECT_EQ(button.m_nImageHeight, 30);
    // A strip of three has no disabled frame, so a disabled button falls back to frame 0. With the
    // four-frame strip loaded next, the still disabled button moves to frame 3.
    button.EnableWindow(FALSE);
    EXPECT_EQ(button.GetFrameIndex(), 0);
    button.SetImage(CString(WriteFrames("pngbutton2_four", 4, false)), 4, FALSE);
    EXPECT_EQ(button.GetFrameIndex(), 3);
    button.EnableWindow(TRUE);

    Click(button, CPoint(3, 3), CPoint(3, 3));
    EXPECT_EQ(parent.Count(kClick), 1);
    EXPECT_EQ(parent.received[0].wParam, 100001u);
    EXPECT_TRUE(parent.received.size() == 1); // no WM_COMMAND besides
    Click(button, CPoint(3, 3), CPoint(40, 3));
    EXPECT_EQ(parent.Count(kClick), 1);

    button.SendMessage(WM_MOUSEMOVE, 0, PointParam(3, 3));
    EXPECT_EQ(button.GetFrameIndex(), 1);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(3, 3));
    EXPECT_EQ(button.GetFrameIndex(), 2);
    // Leaving while pressed cancels the press, so the release that follows must not raise the
    // click count.
    button.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(button.GetFrameIndex(), 0);
    EXPECT_FALSE(button.m_bPressed);
    button.SendMessage(WM_LBUTTONUP, 0, PointParam(3, 3));
    PumpFor(20);
    EXPECT_EQ(parent.Count(kClick), 1);
}

// Every look of the image buttons in one picture: the strip buttons and the check box in both themes
// (dark row, light row: normal, pressed, hover, disabled, arrow, border, swatch, checked box), then the
// flat, strip and three-slice looks of CSkinButtonEx in every state, the radio looks and the frames of
// CPngButton2.
TEST(ImageButtons, Snapshot) {
    RegisterResourceImages();
    CColorManager* colours = CColorManager::GetInstance();
    ParentWnd pngSheet;
    ASSERT_TRUE(pngSheet.CreatePopup(CRect(0, 0, 8 * 90 + 10, 2 * 40 + 10)));
    // Owns the buttons until the picture is taken; being declared after the parent sheet, it is
    // destroyed before it.
    std::vector<std::unique_ptr<CPngButtonEx>> buttons;
    for (int theme = 0; theme < 2; ++theme) {
        // Set before the colours are fetched, since both rows use the same colour numbers and
        // differ only by theme.
        colours->m_nTheme = theme;
        const COLORREF bk = colours->GetColor(48);
        const COLORREF text = colours->GetColor(89);
        for (int look = 0; look < 8; ++look) {
            // Both branches convert to a pointer to CPngButtonEx, which is why look 7 needs a cast
            // further down to reach its check-box field.
            auto b = look == 7 ? std::make_unique<CPngCheckBox>() : std::make_unique<CPngButtonEx>();
            const CRect rc(10 + look * 90, 10 + theme * 40, 10 + look * 90 + 80, 10 + theme * 40 + 26);
            ASSERT_TRUE(b->Create(look == 7 ? u"勾选" : u"确定", rc, &pngSheet, 100 + look, kClick));
            b->m_Image.SetImage(theme == 1 ? 640u : 645u, 3);
            b->m_clrBk = bk;
            b->m_clrText = text;
            b->m_clrDisabledText = text;
            // States are written as fields instead of being produced by mouse messages, so all the
            // looks can stand side by side in one picture.
            switch (look) {
            case 1:
                b->m_bPressed = TRUE;
                break;
            case 2:
                b->m_bHover = TRUE;
                break;
            case 3:
                b->EnableWindow(FALSE);
                break;
            case 4:
                b->m_bShowArrow = TRUE;
                b->m_bHover = TRUE;
                break;
            case 5:
                b->m_bShowBorder = TRUE;
                b->m_bPressed = TRUE;
                break;
            case 6:
                b->m_bSwatch = TRUE;
                b->m_clrSwatch = colours->GetColor(172);
                break;
            case 7:
                static_cast<CPngCheckBox*>(b.get())->m_bBoxChecked = TRUE;
                break;
            default:
                break;
            }
            b->Invalidate();
            buttons.push_back(std::move(b));
        }
    }
    pngSheet.fill = RGB(128, 128, 128);
    pngSheet.Invalidate();
    ParentWnd sheet;
    // Four columns 90 apart and five rows 34 apart: three button modes, the radios, then the
    // CPngButton2 frames.
    ASSERT_TRUE(sheet.CreatePopup(CRect(0, 0, 4 * 90 + 10, 5 * 34 + 10)));
    sheet.fill = RGB(128, 128, 128);
    // A strip of four 60 x 24 bands: dark, lighter, darkest, pale; magenta corners for the slice mode.
    CBitmap strip;
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        strip.CreateCompatibleBitmap(&dc, 60, 96);
        CBitmap* pOld = dc.SelectObject(&strip);
        // The same four values are repeated for the pixel checks near the end; change both tables
        // together.
        const COLORREF bands[4] = {RGB(52, 58, 66), RGB(74, 82, 92), RGB(31, 34, 40), RGB(226, 230, 234)};
        for (int i = 0; i < 4; ++i) {
            // Order matters: the band fill comes first, magenta covers its 4-pixel ends, and the
            // last colour covers all but a one-pixel magenta rim at the outer edge, top and
            // bottom.
            dc.FillSolidRect(0, i * 24, 60, 24, bands[i]);
            dc.FillSolidRect(0, i * 24, 4, 24, RGB(255, 0, 255));
            dc.FillSolidRect(1, i * 24 + 1, 3, 22, RGB(200, 160, 64));
            dc.FillSolidRect(56, i * 24, 4, 24, RGB(255, 0, 255));
            dc.FillSolidRect(56, i * 24 + 1, 3, 22, RGB(200, 160, 64));
        }
        // Deselected before the buttons use it, because GDI lets a bitmap be selected into only
        // one device context at a time.
        dc.SelectObject(pOld);
    }
    // Declared after the strip and the sheet, so the buttons go first and never hold a pointer to
    // a destroyed bitmap.
    std::vector<std::unique_ptr<CWnd>> controls;
    for (int mode = 0; mode < 3; ++mode) {
        for (int state = 0; state < 4; ++state) {
            auto b = std::make_unique<CSkinButtonEx>();
            ASSERT_TRUE(
                b->Create(u"取消", CRect(10 + state * 90, 10 + mode * 34, 90 + state * 90, 34 + mode * 34), &sheet));
            // Mode 0 keeps the flat look without a bitmap, mode 1 uses the strip without margins,
            // and mode 2 adds margins equal to the 4-pixel ends.
            if (mode > 0) {
                b->m_pStateBitmap = &strip;
                b->m_nStripWidth = 60;
                b->m_nBandHeight = 24;
            }
            if (mode == 2) {
                b->m_nLeftMargin = 4;
                b->m_nRightMargin = 4;
            }
            // A pressed button is also hovered, as under a real mouse, and must still show band 2.
            b->m_bHover = state == 1 || state == 2;
            b->m_bPressed = state == 2;
            if (state == 3)
                b->EnableWindow(FALSE);
            b->Invalidate();
            controls.push_back(std::move(b));
        }
    }
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<CRadioEx>();
        ASSERT_TRUE(r->Create(nullptr, i ? u"卖出" : u"买入", WS_CHILD | WS_VISIBLE,
                              CRect(10 + i * 90, 112, 90 + i * 90, 136), &sheet, 300 + i));
        r->m_clrBk = RGB(42, 46, 53);
        r->m_clrText = RGB(244, 246, 248);
        r->m_bChecked = i == 1;
        r->Invalidate();
        controls.push_back(std::move(r));
    }
    const std::string frames = WriteFrames("pngbutton2_sheet", 4, true);
    for (int state = 0; state < 4; ++state) {
        auto p = std::make_unique<CPngButton2>();
        ASSERT_TRUE(p->Create(u"", WS_CHILD | WS_VISIBLE, CRect(10 + state * 30, 146, 30 + state * 30, 156), &sheet,
                              400 + state));
        p->SetImage(CString(frames), 4);
        p->m_bHover = state == 1;
        p->m_bPressed = state == 2;
        if (state == 3)
            p->EnableWindow(FALSE);
        p->Invalidate();
        controls.push_back(std::move(p));
    }
    sheet.Invalidate();
    SnapshotSheet picture(1);
    picture.Add(pngSheet);
    picture.Add(sheet);
    EXPECT_FALSE(picture.Save("skin_image_buttons").empty());
    // What the picture shows: the strip buttons (stretched and sliced) fill with the band of their state,
    // left of the centred caption; the radio buttons keep their background, and the checked one's mark differs.
    const COLORREF bands[4] = {RGB(52, 58, 66), RGB(74, 82, 92), RGB(31, 34, 40), RGB(226, 230, 234)};
    // The sample lies 12 pixels in, clear of the strip's ends both sliced (4 pixels) and stretched
    // from 60 to 80 (about 5). Mode 1, state 2 reads point (202, 50) and expects the third band.
    for (int mode = 1; mode < 3; ++mode)
        for (int state = 0; state < 4; ++state)
            EXPECT_EQ(WindowPixel(sheet, 10 + state * 90 + 12, 10 + mode * 34 + 6), bands[state])
                << "mode " << mode << " state " << state;
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(CaptureWindowPixels(sheet.m_hWnd, pixels, w, h));
    // The two captions differ, so comparing whole buttons would prove nothing about the mark; only
    // the left edge is compared.
    auto mark = [&](int i) { // the left 18 columns of a radio button
        std::vector<std::uint32_t> area;
        for (int y = 112; y < 136; ++y)
            for (int x = 10 + i * 90; x < 10 + i * 90 + 18; ++x)
                area.push_back(pixels[static_cast<std::size_t>(y) * w + x]);
        return area;
    };
    EXPECT_NE(mark(0), mark(1));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(WindowPixel(sheet, 10 + i * 90 + 78, 114), RGB(42, 46, 53)) << "radio " << i;
    // The colour manager is a shared instance, so a theme left at 1 would carry over into later
    // tests.
    colours->m_nTheme = 0;
}

} // namespace
