/*
 * Drives the skinned push buttons, check box and radio button with mouse and key messages, and
 * checks their state, the notifications their parent receives and the pixels they paint. The
 * fixture's parent window records messages, so a click is proved by counting kSkinClick, and a
 * press ended outside the control must leave that count unchanged. MakeStrip builds image strips
 * whose looks have known shades, which lets a single pixel tell which look was drawn. The last
 * test lays out the controls in many states for both themes on one sheet, saves its picture and
 * samples it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "SkinTestSupport.h"
#include "SkinWndSupport.h"
#include "core/ColorManager.h"
#include "platform/Encoding.h"
#include "platform/WindowDC.h"
#include "platform/wnd/SyntheticInput.h"
#include "ui/skin/SkinButton.h"

namespace {

// Each control is created with this message number and sends it to the parent on a completed
// click.
constexpr UINT kSkinClick = WM_USER + 902;

// The move comes first so that the button is hovered when the press arrives. The press stays open
// until Release, which lets a test look at the state in between.
void PressButton(CWnd& w, int x, int y) {
    w.SendMessage(WM_MOUSEMOVE, 0, PointParam(x, y));
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(x, y));
}
// The point decides the outcome: inside the control completes the click, outside drops it. Pumping
// afterwards lets pending messages arrive before the caller counts them.
void Release(CWnd& w, int x, int y) {
    w.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(x, y));
    w.SendMessage(WM_LBUTTONUP, 0, PointParam(x, y));
    PumpFor(20);
}

// A strip of n looks of 40 x 20 stacked, look k filled with shade k; the magenta rim is left out.
void MakeStrip(CBitmap& strip, int n, COLORREF rim = RGB(255, 0, 255)) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    strip.CreateCompatibleBitmap(&dc, 40, 20 * n);
    CBitmap* pOld = dc.SelectObject(&strip);
    // There are four shades, so n must not exceed 4.
    const COLORREF shades[4] = {RGB(52, 58, 66), RGB(74, 82, 92), RGB(31, 34, 40), RGB(226, 230, 234)};
    for (int k = 0; k < n; ++k) {
        // The whole cell gets the rim colour first, then a 38 x 18 fill inset by one pixel leaves
        // a rim on all four sides. Look 1, for example, covers rows 20 to 39 and its shade rows 21
        // to 38.
        dc.FillSolidRect(0, k * 20, 40, 20, rim);
        dc.FillSolidRect(1, k * 20 + 1, 38, 18, shades[k]);
    }
    // The strip must be out of the DC before it is used elsewhere, as a bitmap can be selected
    // into only one DC at a time.
    dc.SelectObject(pOld);
}

// The test framework builds a new fixture for each test, so the parent's message counts start at
// zero every time.
class SkinButtonTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 300, 120))); }
    ParentWnd parent;
};

TEST_F(SkinButtonTest, ClickStateMachine) {
    CSkinButton button;
    ASSERT_TRUE(button.Create(u"下单", CRect(10, 10, 90, 34), &parent, 7, kSkinClick));
    // Inside: one click, wParam 0.
    PressButton(button, 5, 5);
    // Look 2 needs both hover and press.
    EXPECT_EQ(button.GetLook(), 2);
    Release(button, 6, 6);
    // An assertion rather than an expectation, because the next line reads the first received
    // entry.
    ASSERT_EQ(parent.Count(kSkinClick), 1);
    EXPECT_EQ(parent.received[0].wParam, 0u);
    // Out before the release: nothing; out and back in: one.
    PressButton(button, 5, 5);
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(200, 5));
    // Dragged outside, the button is still pressed but no longer hovered, which gives look 1
    // rather than 0.
    EXPECT_EQ(button.GetLook(), 1);
    Release(button, 200, 5);
    EXPECT_EQ(parent.Count(kSkinClick), 1);
    PressButton(button, 5, 5);
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(200, 5));
    Release(button, 5, 5);
    // The count runs through the whole test: one click from the first press, none from the drag
    // out, one from the drag out and back.
    EXPECT_EQ(parent.Count(kSkinClick), 2);
    // Leave ends hover; disabled ignores presses.
    button.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(button.GetLook(), 0);
    button.SetEnabled(FALSE);
    EXPECT_EQ(button.GetLook(), 3);
    PressButton(button, 5, 5);
    // The disabled button must not even begin a press; otherwise a later release could complete
    // it.
    EXPECT_FALSE(button.m_bPressed);
    Release(button, 5, 5);
    EXPECT_EQ(parent.Count(kSkinClick), 2);
}

// A vertical caption stands inside the button, clear of its frame: wide characters stack upright (two bands of ink
// of the same height, the last character whole); a caption of letters reads as a word turned on its side, its arrow
// upright below it (two bands: the word as long as it is written, taller than wide, then the arrow).
TEST_F(SkinButtonTest, VerticalCaptionsStandWholeInsideTheFrame) {
    // Point sizes are given in tenths, so 90 is 9 points.
    CFont font;
    font.CreatePointFont(90, u"Arial");
    struct Case {
        const char16_t* caption;
        int width, height;
        const char16_t* turnedWord; // nullptr: stacked
    } cases[] = {
        {u"平仓", 30, 54, nullptr}, {u"Summary》", 26, 156, u"Summary"}, {u"P/L Summary《", 26, 156, u"P/L Summary"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.caption)));
        CSkinButton button;
        ASSERT_TRUE(button.Create(c.caption, CRect(10, 10, 10 + c.width, 10 + c.height), &parent, 7, kSkinClick));
        button.m_bVerticalText = 1;
        button.m_pCustomFont = &font;
        button.Invalidate();
        PumpFor(20);
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(CaptureWindowPixels(button.m_hWnd, pixels, width, height));
        ASSERT_EQ(height, c.height);
        if (c.turnedWord)
            SaveSnapshot(std::string("vertical_caption_") + (c.caption[0] == u'S' ? "summary" : "profit"), width,
                         height, pixels.data(), width * 4);
        // The pixel at (2, 2) lies inside the frame and clear of the caption, so it serves as the
        // fill colour; whatever differs from it counts as ink.
        const std::uint32_t fill = pixels[static_cast<std::size_t>(2) * width + 2] & 0xFFFFFFu;
        std::vector<bool> rowInked(static_cast<std::size_t>(height), false);
        int left = width, right = -1;
        // The outermost pixel on each side is skipped, so the frame isn't counted as ink.
        for (int y = 1; y < height - 1; ++y)
            for (int x = 1; x < width - 1; ++x)
                if ((pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu) != fill) {
                    rowInked[static_cast<std::size_t>(y)] = true;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        std::vector<std::pair<int, int>> bands; // [first, end) rows of ink
        for (int y = 0; y < height; ++y)
            if (rowInked[static_cast<std::size_t>(y)]) {
                // A row extends the last band only if that band ended exactly here. Inked rows 5,
                // 6 and 9 give the bands [5, 7) and [9, 10).
                if (bands.empty() || bands.back().second != y)
                    bands.emplace_back(y, y + 1);
                else
                    bands.back().second = y + 1;
            }
        // With bands A, B, C and D the result is one band from A's start to C's end, followed by
        // D.
        if (c.turnedWord && bands.size() > 2) {
            // A turned word's letters and words stand apart: one band from its first letter to its last, then the
            // arrow's.
            bands = {{bands.front().first, bands[bands.size() - 2].second}, bands.back()};
        }
        ASSERT_EQ(bands.size(), 2u);
        // Ink must keep three rows clear at top and bottom and two columns at each side.
        EXPECT_GE(bands[0].first, 3);
        EXPECT_LE(bands[1].second, height - 3);
        EXPECT_GE(left, 2);
        EXPECT_LE(right, width - 3);
        const int first = bands[0].second - bands[0].first, last = bands[1].second - bands[1].first;
        if (!c.turnedWord) {
            // Stacked characters must have nearly equal heights; a clipped last one would make its
            // band shorter.
            EXPECT_GE(first, 9);
            EXPECT_NEAR(last, first, 1);
            continue;
        }
        // Measures the word written horizontally in the same font. Once turned, its horizontal
        // extent should match the height of its ink band, give or take 3 pixels.
        CClientDC dc(&button);
        CFont* old = dc.SelectObject(&font);
        const CSize written = dc.GetTextExtent(c.turnedWord);
        dc.SelectObject(old);
        EXPECT_NEAR(first, written.cx, 3) << "the word's ink is not as long as the word";
        // The ink must also be narrower than a third of its length, which a word left upright
        // would not be.
        EXPECT_LT(right - left + 1, first / 3) << "the word is not turned";
    }
}

TEST_F(SkinButtonTest, StripsAreCutByTheirLookCount) {
    CBitmap three;
    CBitmap four;
    MakeStrip(three, 3);
    MakeStrip(four, 4);
    CSkinButton button;
    ASSERT_TRUE(button.Create(u"", CRect(0, 0, 40, 20), &parent, 7, kSkinClick));
    // Without a strip there is no image to choose, which is reported as -1.
    EXPECT_EQ(button.GetStripImage(), -1);
    button.SetBitmap(nullptr, 0, 0, FALSE);
    EXPECT_EQ(button.m_pStrip, nullptr);
    for (BOOL fourState : {FALSE, TRUE}) {
        button.SetBitmap(fourState ? four : three, 8, 8, fourState);
        // The full strip height is kept: 4 looks of 20 make 80, 3 make 60.
        EXPECT_EQ(button.m_nStripHeight, fourState ? 80 : 60);
        // The previous pass ends with the button disabled, so it is enabled again before its looks
        // are checked.
        button.EnableWindow(TRUE);
        struct Case {
            BOOL hover, pressed;
            int image;
        };
        // The image number is the count of flags set: neither gives 0, either one alone gives 1,
        // both give 2.
        for (const Case c : {Case{FALSE, FALSE, 0}, Case{TRUE, FALSE, 1}, Case{FALSE, TRUE, 1}, Case{TRUE, TRUE, 2}}) {
            button.m_bHover = c.hover;
            button.m_bPressed = c.pressed;
            EXPECT_EQ(button.GetStripImage(), c.image);
            button.Invalidate();
            PumpFor(10);
            // The look's band fills the button: the pixel shows that band's shade, not a neighbour's.
            const COLORREF shades[3] = {RGB(52, 58, 66), RGB(74, 82, 92), RGB(31, 34, 40)};
            // The button sits at the parent's origin and is 40 x 20, so (20, 10) is its middle,
            // well away from the rim.
            EXPECT_EQ(WindowPixel(parent, 20, 10), shades[c.image]) << fourState << " " << c.image;
        }
        // Clearing both flags leaves the disabled state alone to choose the image. A four-look
        // strip has image 3 for it; a three-look strip falls back to image 0.
        button.m_bHover = button.m_bPressed = FALSE;
        button.EnableWindow(FALSE);
        EXPECT_EQ(button.GetStripImage(), fourState ? 3 : 0);
    }
}

TEST_F(SkinButtonTest, CheckBoxChangesOnlyOnACompletedClick) {
    CMySkinCheckBox box;
    ASSERT_TRUE(box.Create(u"记住密码", CRect(10, 10, 110, 30), &parent, 8, kSkinClick));
    PressButton(box, 5, 5);
    // The press alone must not switch the box; the change waits for a release inside.
    EXPECT_FALSE(box.m_bChecked);
    Release(box, 5, 5);
    EXPECT_TRUE(box.m_bChecked);
    EXPECT_EQ(parent.Count(kSkinClick), 1);
    PressButton(box, 5, 5);
    // The box is 100 wide, so x = 150 is outside and the click is dropped.
    Release(box, 150, 5);
    EXPECT_TRUE(box.m_bChecked);
    EXPECT_EQ(parent.Count(kSkinClick), 1);

    // Space on the box that has the keys switches it and tells once, as a click; a disabled box takes none.
    const auto space = [&] {
        SimulateKeyInput(VK_SPACE, TRUE);
        SimulateKeyInput(VK_SPACE, FALSE);
        PumpFor(20);
    };
    // Simulated keys go to the window with the focus, so the parent is shown and activated before
    // the box takes it.
    parent.ShowWindow(SW_SHOW);
    parent.SetActiveWindow();
    box.SetFocus();
    // Without the focus the key checks below would say nothing about the box, so the test stops
    // here.
    ASSERT_EQ(CWnd::GetFocus(), &box);
    space();
    EXPECT_FALSE(box.m_bChecked);
    EXPECT_EQ(parent.Count(kSkinClick), 2);
    space();
    EXPECT_TRUE(box.m_bChecked);
    EXPECT_EQ(parent.Count(kSkinClick), 3);
    // The count staying at 3 shows that the disabled box neither switches nor notifies.
    box.EnableWindow(FALSE);
    space();
    EXPECT_TRUE(box.m_bChecked);
    EXPECT_EQ(parent.Count(kSkinClick), 3);
}

TEST_F(SkinButtonTest, RadioTellsOnceAndIgnoresDisabledStates) {
    CMySkinRadioButton radio;
    ASSERT_TRUE(radio.Create(u"市价", CRect(10, 10, 90, 30), &parent, 9, kSkinClick));
    PressButton(radio, 5, 5);
    EXPECT_EQ(radio.m_nState, 0);
    Release(radio, 5, 5);
    EXPECT_EQ(radio.m_nState, 1);
    EXPECT_EQ(parent.Count(kSkinClick), 1);
    PressButton(radio, 5, 5); // already checked: stays, still tells once
    Release(radio, 5, 5);
    EXPECT_EQ(radio.m_nState, 1);
    EXPECT_EQ(parent.Count(kSkinClick), 2);
    PressButton(radio, 5, 5);
    Release(radio, 100, 5);
    EXPECT_EQ(parent.Count(kSkinClick), 2);

    struct Case {
        int from;
        BOOL check;
        int to;
    };
    // Bit 0 of the state is the check and bit 1 marks it disabled. SetCheck changes bit 0 alone: 2
    // (disabled, unchecked) becomes 3, and 3 goes back to 2, never to an enabled state.
    for (const Case c : {Case{0, TRUE, 1}, Case{2, TRUE, 3}, Case{1, FALSE, 0}, Case{3, FALSE, 2}, Case{1, TRUE, 1},
                         Case{2, FALSE, 2}}) {
        radio.m_nState = c.from;
        radio.SetCheck(c.check);
        EXPECT_EQ(radio.m_nState, c.to) << c.from << " " << c.check;
    }
    // Unlike SetCheck, the mouse can't check a disabled radio button, nor does it notify the
    // parent.
    radio.m_nState = 2;
    PressButton(radio, 5, 5);
    Release(radio, 5, 5);
    EXPECT_EQ(radio.m_nState, 2);
    EXPECT_EQ(parent.Count(kSkinClick), 2);
}

TEST_F(SkinButtonTest, ButtonExClicksOnce) {
    CButtonEx button;
    ASSERT_TRUE(button.Create(u"确定", CRect(10, 10, 90, 34), &parent, 10, kSkinClick));
    PressButton(button, 5, 5);
    // No strip has been set, yet CButtonEx still answers 2 here, where CSkinButton without a strip
    // answers -1.
    EXPECT_EQ(button.GetStripImage(), 2);
    Release(button, 5, 5);
    EXPECT_EQ(parent.Count(kSkinClick), 1);
    PressButton(button, 5, 5);
    Release(button, 5, 100);
    EXPECT_EQ(parent.Count(kSkinClick), 1);
    button.EnableWindow(FALSE);
    // The disabled state maps to image 0, as with a three-look strip on CSkinButton.
    EXPECT_EQ(button.GetStripImage(), 0);
}

// Every look of the skinned buttons, check boxes and radio buttons, dark theme above, light below.
TEST_F(SkinButtonTest, Snapshot) {
    RegisterResourceImages();
    CColorManager* colours = CColorManager::GetInstance();
    CBitmap strip;
    MakeStrip(strip, 4);
    CBitmap cap;
    MakeStrip(cap, 3, RGB(200, 160, 64));
    Gdiplus::Image* radioLooks[4] = {};
    for (int i = 0; i < 4; ++i) {
        // 12 x 12 pixels, starting fully transparent; what lies outside the circle stays so.
        std::vector<std::uint32_t> px(144, 0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                // Coordinates are doubled so that the centre, which falls between pixels 5 and 6,
                // becomes a whole number: x = 0 gives -11 and x = 11 gives 11.
                const int dx = 2 * x - 11, dy = 2 * y - 11;
                const int r2 = dx * dx + dy * dy;
                const std::uint32_t ring = i >= 2 ? 0xFF9AA5B1u : 0xFFC8A040u;
                // In doubled units the ring reaches out to radius 11 (121 squared). Pixel (5, 1)
                // has 1 + 81 = 82 and is ring, (5, 5) has 2 and lies in the dot of looks 1 and 3,
                // and (5, 0) has 122 and stays transparent.
                if (r2 <= 121 && r2 >= 72)
                    px[static_cast<std::size_t>(y) * 12 + x] = ring;
                else if (r2 < 72)
                    px[static_cast<std::size_t>(y) * 12 + x] = (i == 1 || i == 3) && r2 < 30 ? ring : 0xFFF4F6F8u;
            }
        // The look is saved as a picture and loaded back from the path SaveSnapshot returns; 48 is
        // the row stride, 12 pixels of 4 bytes. The test owns these images and deletes them
        // itself.
        radioLooks[i] =
            Gdiplus::Image::FromFile(CString(SaveSnapshot("radio_look_" + std::to_string(i), 12, 12, px.data(), 48)));
    }

    ParentWnd sheet;
    ASSERT_TRUE(sheet.CreatePopup(CRect(0, 0, 6 * 90 + 10, 2 * 4 * 30 + 20)));
    std::vector<std::unique_ptr<CWnd>> controls;
    for (int theme = 0; theme < 2; ++theme) {
        colours->m_nTheme = theme;
        // Each theme takes four rows of 30, so the second block starts 120 lower.
        const int y0 = 10 + theme * 120;
        auto place = [&](int col, int row) {
            // Cells are 80 x 24 on a 90 x 30 pitch: column 1, row 1 of the first theme spans (100,
            // 40) to (180, 64).
            return CRect(10 + col * 90, y0 + row * 30, 90 + col * 90, y0 + row * 30 + 24);
        };
        // Row 0: flat looks, vertical caption; row 1: four-look strip; row 2: check boxes; row 3: radios, ButtonEx.
        for (int look = 0; look < 4; ++look) {
            for (int row = 0; row < 2; ++row) {
                auto b = std::make_unique<CSkinButton>();
                ASSERT_TRUE(b->Create(u"买入", place(look, row), &sheet, 100, kSkinClick));
                if (row == 1)
                    b->SetBitmap(strip, 0, 0, TRUE);
                // Looks 0 to 3 stand for normal, hover, pressed and disabled; pressed needs both
                // flags.
                b->m_bHover = look == 1 || look == 2;
                b->m_bPressed = look == 2;
                if (look == 3)
                    b->EnableWindow(FALSE);
                controls.push_back(std::move(b));
            }
        }
        auto vertical = std::make_unique<CSkinButton>();
        ASSERT_TRUE(vertical->Create(u"平仓", CRect(10 + 4 * 90, y0, 10 + 4 * 90 + 30, y0 + 54), &sheet, 101, kSkinClick));
        vertical->m_bVerticalText = 1;
        controls.push_back(std::move(vertical));
        for (int i = 0; i < 4; ++i) {
            auto box = std::make_unique<CMySkinCheckBox>();
            ASSERT_TRUE(box->Create(u"记住", place(i, 2), &sheet, 102, kSkinClick));
            box->m_clrBk = colours->GetColor(48);
            box->m_clrBoxText = colours->GetColor(89);
            // Columns 0 and 1 have the box on the left, 2 and 3 on the right, and the odd columns
            // are checked, so every combination appears once.
            box->m_bBoxLeft = i < 2;
            box->m_bChecked = i % 2;
            box->m_ImageList.Create(14, 14, ILC_COLOR24 | ILC_MASK, 0, 2);
            CBitmap marks;
            // The marks come from a different bitmap per theme, with magenta as the transparent
            // colour.
            if (marks.LoadBitmap(theme == 1 ? 636 : 635))
                box->m_ImageList.Add(&marks, RGB(255, 0, 255));
            box->m_pCustomFont = &box->m_font;
            controls.push_back(std::move(box));
        }
        for (int state = 0; state < 4; ++state) {
            auto radio = std::make_unique<CMySkinRadioButton>();
            ASSERT_TRUE(radio->Create(u"限价", place(state, 3), &sheet, 103, kSkinClick));
            radio->m_nState = state;
            radio->m_clrFill = colours->GetColor(48);
            radio->m_clrText = colours->GetColor(89);
            // All radio buttons of both themes share these four images, so the images must outlive
            // the controls.
            for (int i = 0; i < 4; ++i)
                radio->m_pStateImages[i] = radioLooks[i];
            controls.push_back(std::move(radio));
        }
        auto ex = std::make_unique<CButtonEx>();
        ASSERT_TRUE(ex->Create(u"一键平仓", place(4, 3), &sheet, 104, kSkinClick));
        // The strip fields are filled in by hand and point at the local bitmap; 40 x 60 matches
        // the three stacked looks of 20 that MakeStrip drew.
        ex->m_pStrip = &cap;
        ex->m_nStripWidth = 40;
        ex->m_nStripHeight = 60;
        ex->m_nLeftCap = 3;
        ex->m_nRightCap = 3;
        ex->m_bHover = TRUE;
        controls.push_back(std::move(ex));
        auto exFlat = std::make_unique<CButtonEx>();
        ASSERT_TRUE(exFlat->Create(u"撤单", place(5, 3), &sheet, 105, kSkinClick));
        controls.push_back(std::move(exFlat));
    }
    sheet.fill = RGB(128, 128, 128);
    sheet.Invalidate();
    EXPECT_FALSE(SaveWindow(sheet, "skin_buttons").empty());
    // What the picture shows, in both themes: the strip buttons show the strip's image of their look (normal,
    // hover, pressed, disabled), left of the centred caption; a checked box differs from an unchecked one.
    const COLORREF stripShades[4] = {RGB(52, 58, 66), RGB(74, 82, 92), RGB(31, 34, 40), RGB(226, 230, 234)};
    for (int theme = 0; theme < 2; ++theme) {
        const int y0 = 10 + theme * 120;
        // Samples 6 pixels in and 12 down, inside the strip's rim and left of the caption. For
        // look 0 of the first theme that is (16, 52).
        for (int look = 0; look < 4; ++look)
            EXPECT_EQ(WindowPixel(sheet, 10 + look * 90 + 6, y0 + 30 + 12), stripShades[look])
                << "theme " << theme << " look " << look;
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(CaptureWindowPixels(sheet.m_hWnd, pixels, w, h));
        auto boxArea = [&](int col) { // the left 20 columns of a check box (box on the left)
            std::vector<std::uint32_t> area;
            // Row 2 starts 60 below the block's top and is 24 high, so each area holds 20 x 24 =
            // 480 pixels.
            for (int y = y0 + 60; y < y0 + 84; ++y)
                for (int x = 10 + col * 90; x < 10 + col * 90 + 20; ++x)
                    area.push_back(pixels[static_cast<std::size_t>(y) * w + x]);
            return area;
        };
        // Columns 0 and 1 differ only in the check, so a difference in these areas comes from the
        // mark.
        EXPECT_NE(boxArea(0), boxArea(1)) << "theme " << theme;
    }
    // The controls go first because the radio buttons hold pointers to the images deleted next.
    controls.clear();
    for (Gdiplus::Image* p : radioLooks)
        delete p;
    // The theme and the image source are shared, so both are reset for the tests that run
    // afterwards.
    colours->m_nTheme = 0;
    SetImageResourceSource(nullptr);
}

} // namespace
