/*
 * Looks up the program's built-in resources by number and compares them with the values expected:
 * dialog templates, strings, menus, accelerators and images. Lookups of numbers that don't exist
 * must fail with an empty result and a log line, which LogCapture collects. Images are checked
 * twice, as PNG data straight from the table and as bitmaps; the bitmap tests call
 * RegisterResourceImages first, so each of them can also run alone. The string test changes the
 * resource language and has to set it back.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ControlStyles.h"
#include "platform/Image.h"
#include "platform/Resources.h"
#include "platform/Wnd.h"

#include "support/LogCapture.h"

namespace {

// Width and height from a PNG's header chunk.
std::pair<int, int> PngSize(const BYTE* p, std::size_t n) {
    // Signature, chunk length and chunk type take 16 bytes; width and height follow as four bytes
    // each, high byte first, so 24 bytes are the least that will do. Anything else gives 0 by 0,
    // which no expected size matches.
    if (n < 24 || p[0] != 0x89 || p[1] != 'P' || p[2] != 'N' || p[3] != 'G') return {0, 0};
    auto be = [&](int o) { return (p[o] << 24) | (p[o + 1] << 16) | (p[o + 2] << 8) | p[o + 3]; };
    return {be(16), be(20)};
}

} // namespace

TEST(Resources, AboutDialogTemplateAsWritten) {
    const DialogTemplate* t = FindDialogTemplate(100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CString(t->caption), CString(u"关于"));
    EXPECT_EQ(t->cx, 235);
    EXPECT_EQ(t->cy, 55);
    EXPECT_EQ(CString(t->fontFace), CString(u"MS Shell Dlg"));
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_TRUE(t->style & WS_CAPTION);
    EXPECT_FALSE(t->style & WS_VISIBLE); // created hidden by the warm-up pump
    ASSERT_EQ(t->itemCount, 3);
    const DialogItemTemplate& ok = t->items[2];
    EXPECT_EQ(CString(ok.className), CString(u"BUTTON"));
    EXPECT_EQ(ok.id, IDOK);
    EXPECT_EQ(CString(ok.text), CString(u"OK"));
    EXPECT_EQ(ok.x, 178);
    EXPECT_EQ(ok.y, 7);
    EXPECT_EQ(ok.cx, 50);
    EXPECT_EQ(ok.cy, 16);
    // The button type is a number in the low bits, not a set of flags, so it is masked out and
    // compared whole. BS_AUTOCHECKBOX is 3 and contains the bit of BS_DEFPUSHBUTTON, which is 1:
    // testing that bit alone would accept a check box.
    EXPECT_EQ(ok.style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(ok.style & (WS_CHILD | WS_VISIBLE | WS_TABSTOP), WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    EXPECT_EQ(t->items[0].id, 4079);
    EXPECT_EQ(CString(t->items[0].text), CString(u"Version V_20160429"));
}

TEST(Resources, StringsByNumberWithNeutralFallback) {
    EXPECT_EQ(LoadResString(128), CString(u"Tessera"));
    EXPECT_EQ(LoadResString(129), CString(u"\nTessera\nTessera\n\n\nTessera.Document\nTessera.Document"));
    EXPECT_EQ(LoadResString(101),
              CString(u"OLE initialization failed.  Make sure that the OLE libraries are the correct version."));

    SetResourceLanguage(ResourceLanguage::English);
    EXPECT_EQ(LoadResString(128), CString(u"Tessera")); // only the neutral table has it
    // Back to neutral, or later tests in the same process would read their strings in English.
    SetResourceLanguage(ResourceLanguage::Neutral);

    char16_t buf[5];
    // Five characters hold four of "Tessera" and the terminating zero; the result counts the four
    // without the zero.
    EXPECT_EQ(LoadString(nullptr, 128, buf, 5), 4); // cut to the buffer, zero-terminated
    EXPECT_EQ(CString(buf), CString(u"Tess"));
}

TEST(Resources, MissingNumbersFailPlainlyWithOneLogLineEach) {
    LogCapture log;
    // Filled beforehand, like buf below, so that the checks show a failed load clears its target
    // and doesn't just leave it alone.
    CString s = u"old";
    EXPECT_FALSE(AfxLoadString(999999, s));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(LoadResString(999998).IsEmpty());
    char16_t buf[8] = u"xxxxxxx";
    EXPECT_EQ(LoadString(nullptr, 999997, buf, 8), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(FindDialogTemplate(999996), nullptr);
    EXPECT_EQ(FindMenuTemplate(999995), nullptr);
    EXPECT_EQ(FindAcceleratorTable(999994), nullptr);
    const BYTE* data = nullptr;
    std::size_t size = 0;
    EXPECT_FALSE(FindResourceImage(999993, &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(GetResourceImageFrames(999993), 0);
    // Eight lookups, seven lines: the two for image 999993 log only once between them. The lines
    // come in the order of the calls, so index 3 is the dialog's.
    ASSERT_EQ(log.lines.size(), 7u);
    EXPECT_NE(log.lines[0].find("999999"), std::string::npos);
    EXPECT_NE(log.lines[3].find("dialog"), std::string::npos);
}

// The template is a flat list in which depth alone tells the nesting. A popup is followed by its
// items one level deeper, and a lower depth ends the sub-menu: items 1, 2 and 5 have depths 1, 2
// and 1, so item 5 is a sibling of item 1.
TEST(Resources, MenuItemsInDepthFirstOrder) {
    const MenuTemplate* m = FindMenuTemplate(129);
    ASSERT_NE(m, nullptr);
    std::vector<CString> top;
    for (int i = 0; i < m->itemCount; ++i)
        if (m->items[i].depth == 0) {
            EXPECT_TRUE(m->items[i].flags & MF_POPUP);
            top.push_back(CString(m->items[i].text));
        }
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[0], CString(u"系统"));
    EXPECT_EQ(top[4], CString(u"帮助"));
    // 系统 opens with the language sub-menu, whose items lie one level deeper, then comes back to its own level.
    EXPECT_TRUE(m->items[1].flags & MF_POPUP);
    EXPECT_EQ(m->items[1].depth, 1);
    EXPECT_EQ(m->items[2].id, 32860u);
    EXPECT_EQ(m->items[2].depth, 2);
    EXPECT_EQ(m->items[4].id, 32862u);
    EXPECT_TRUE(m->items[5].flags & MF_POPUP);
    EXPECT_EQ(m->items[5].depth, 1);
}

TEST(Resources, AcceleratorFindsTheExitCommandOnlyWithItsModifiers) {
    const AcceleratorTable* t = FindAcceleratorTable(128);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(FindAcceleratorCommand(t, 'X', FCONTROL | FALT), 57665);
    EXPECT_EQ(FindAcceleratorCommand(t, 'X', FCONTROL), 0);
    EXPECT_EQ(FindAcceleratorCommand(t, 'Y', FCONTROL | FALT), 0);
    // A null table finds no command, so the result of a failed FindAcceleratorTable can be passed
    // on unchecked.
    EXPECT_EQ(FindAcceleratorCommand(nullptr, 'X', FCONTROL | FALT), 0);
}

// A strip holds its frames side by side in one picture: 192 pixels for 3 frames make 64 for each.
TEST(Resources, ImagesAreRasterisedAtTheirSizeAndStripWidth) {
    struct Case {
        UINT id;
        int width, height, frames;
    } cases[] = {{148, 16, 16, 1}, {149, 16, 16, 1}, {150, 16, 16, 1}, {156, 16, 16, 1},
                 {640, 192, 24, 3}, {645, 192, 24, 3}};
    for (const Case& c : cases) {
        const BYTE* data = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(FindResourceImage(c.id, &data, &size)) << c.id;
        auto [w, h] = PngSize(data, size);
        EXPECT_EQ(w, c.width) << c.id;
        EXPECT_EQ(h, c.height) << c.id;
        EXPECT_EQ(GetResourceImageFrames(c.id), c.frames) << c.id;
    }
}

// Images on magenta are drawn with magenta keyed out. An edge pixel blended with the key would escape the key and
// show as a pink fringe; every pixel is the key itself or a colour without a trace of it.
TEST(Resources, MagentaKeyedImagesHaveNoPixelBlendedWithTheKey) {
    RegisterResourceImages();
    for (UINT id : {635u, 636u, 484u, 166u, 167u, 168u, 169u, 170u, 171u}) {
        SCOPED_TRACE(id);
        CBitmap image;
        ASSERT_TRUE(image.LoadBitmap(id));
        int drawn = 0, tinted = 0;
        for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
            // The top byte is no part of the colour and is dropped, so the key compares equal
            // whatever that byte holds.
            const std::uint32_t p = image.GetBits()[i] & 0xFFFFFFu;
            // Half key and half (200, 160, 64) gives about (227, 80, 159): red is 147 and blue 79
            // above green, so it counts as tinted. The unmixed colour has red only 40 above green
            // and blue below it, and doesn't.
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (p == 0xFF00FFu)
                continue;
            ++drawn;
            // Red and blue both well above green: some of the key mixed in.
            tinted += r - g > 48 && b - g > 48;
        }
        // An image of nothing but the key would have no tinted pixel either; this keeps it from
        // passing.
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(tinted, 0);
    }
}

TEST(Resources, ImagesLoadAsBitmapsByNumberOnceRegistered) {
    RegisterResourceImages();
    CBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(640));
    EXPECT_EQ(strip.GetWidth(), 192);
    EXPECT_EQ(strip.GetHeight(), 24);
    CBitmap icon;
    ASSERT_TRUE(LoadBitmapFromResource(148, icon, "BITMAP"));
    // The document icons sit on white, the colour their image list keys out.
    EXPECT_EQ(icon.GetBits()[0] & 0xFFFFFF, 0xFFFFFFu);
    CBitmap none;
    {
        LogCapture log;
        EXPECT_FALSE(none.LoadBitmap(999989));
        EXPECT_FALSE(none.LoadBitmap(999989)); // asked again, as a window does at every paint
        EXPECT_FALSE(LoadBitmapFromResource(999988, none, "PNG"));
        // Three failed requests leave two lines, as the repeated number is logged once. The type
        // is named only where the caller gave one.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"gdi: no image resource 999989",
                                                        "gdi: no image resource 999988 of type PNG"}));
    }
}

// The first line is logged with no sink in place and must be handed over when LogCapture sets one,
// ahead of the later line. The child reports through its exit code, since a failed expectation
// there wouldn't reach the parent, and _Exit leaves at once without running destructors.
TEST(Resources, APlatformLineOfTheFirstMomentsWaitsForTheLog) {
    // In a child process: holding lines lasts for the rest of the process.
    EXPECT_EXIT(
        {
            HoldPlatformLogUntilSink();
            PlatformLog("before the log opens");
            LogCapture log;
            PlatformLog("after");
            std::_Exit(log.lines == std::vector<std::string>{"before the log opens", "after"} ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Resources, AHiddenControlStaysHiddenBesideItsOtherStyles) {
    // Shipped controls whose style takes WS_VISIBLE away and adds a style of their own.
    struct Case {
        UINT dialog;
        int control;
        DWORD added;
    } cases[] = {{231, 4052, CBS_DROPDOWNLIST}, {232, 4078, BS_AUTOCHECKBOX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const DialogTemplate* dialog = FindDialogTemplate(c.dialog);
        ASSERT_NE(dialog, nullptr);
        // Stays null if the dialog has no control of that number, and the assertion after the loop
        // then ends the test before it is used.
        const DialogItemTemplate* item = nullptr;
        for (int i = 0; i < dialog->itemCount; ++i)
            if (dialog->items[i].id == c.control)
                item = &dialog->items[i];
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->style & WS_VISIBLE, 0u);
        // Compared with the whole value because both styles have more than one bit:
        // CBS_DROPDOWNLIST is 3, and a plain CBS_DROPDOWN, 2, would pass a test for non-zero.
        EXPECT_EQ(item->style & c.added, c.added);
        EXPECT_EQ(item->style & WS_CHILD, static_cast<DWORD>(WS_CHILD));
    }
}
