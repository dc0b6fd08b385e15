#include "frame/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "FrameTestSupport.h"
#include "core/AppDir.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "frame/MainFrame.h"
#include "platform/Encoding.h"
#include "src/core/ProgramFolderFixture.h"

namespace {

// The printed picture's colour rule as a table over a scheme whose background and text entries are set apart, in
// the dark theme (light ink on dark ground turns to black on white, every dark ground to light, so no row prints
// black under dark words, and a coloured ground under white figures prints light) and in the light one (already
// dark on light: every pixel prints as the grey of its own luminance, so white ground never prints black, ink in a
// scheme colour never prints white, and any two colours keep the contrast they have on screen).
TEST(PrintPixel, SchemeColoursAndLightPixels) {
    COLORREF scheme[CONFIG_SCHEME_COLORS] = {};
    for (int i = 0; i < CONFIG_SCHEME_COLORS; ++i)
        scheme[i] = RGB(10 + i, 20, 30);
    scheme[0] = RGB(20, 20, 20);   // background
    scheme[24] = RGB(40, 10, 10);  // background
    scheme[6] = RGB(100, 50, 0);   // text
    scheme[36] = RGB(0, 90, 120);  // text
    struct Case {
        COLORREF in;
        COLORREF dark;  // printed in the dark theme
        COLORREF light; // printed in the light theme
    };
    const Case cases[] = {
        {RGB(20, 20, 20), RGB(255, 255, 255), RGB(20, 20, 20)}, // entry 0
        {RGB(40, 10, 10), RGB(255, 255, 255), RGB(20, 20, 20)}, // entry 24
        {RGB(100, 50, 0), RGB(0, 0, 0), RGB(63, 63, 63)},       // entry 6
        {RGB(0, 90, 120), RGB(0, 0, 0), RGB(83, 83, 83)},       // entry 36
        {RGB(200, 128, 255), RGB(0, 0, 0), RGB(160, 160, 160)}, // every component at least 128
        {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)}, // white ground outside the scheme
        // Other colours: in the dark theme by the brightest component, 64 and below white, 192 and above black,
        // stretched between; in the light theme the grey of their luminance.
        {RGB(200, 127, 255), RGB(0, 0, 0), RGB(159, 159, 159)},  // bright ink
        {RGB(30, 60, 90), RGB(203, 203, 203), RGB(58, 58, 58)},  // a dark ground: 255 - (90 - 64) * 2
        {RGB(43, 74, 111), RGB(161, 161, 161), RGB(72, 72, 72)}, // a selected row's ground
        {RGB(0, 150, 60), RGB(83, 83, 83), RGB(130, 130, 130)},  // a green figure
        {RGB(245, 90, 90), RGB(0, 0, 0), RGB(143, 143, 143)},    // the dark theme's red figure
        // A coloured ground that carries white figures (a rising or falling price cell) prints at least at 150, on
        // which the figures, printed black, read 7:1.
        {RGB(196, 40, 40), RGB(150, 150, 150), RGB(102, 102, 102)}, // rising: 255 - (196 - 64) * 2 is below 0
        {RGB(180, 30, 30), RGB(150, 150, 150), RGB(92, 92, 92)},
        {RGB(20, 122, 38), RGB(150, 150, 150), RGB(105, 105, 105)}, // falling: 139 by its brightest component
        {RGB(35, 38, 45), RGB(255, 255, 255), RGB(38, 38, 38)},     // an alternate row: white
        {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(PrintPixel(c.in, scheme, false), c.dark);
        EXPECT_EQ(PrintPixel(c.in, scheme, true), c.light);
    }
    // In the light theme a figure prints at the contrast it has on its ground on screen (the green tag's near-black
    // figures: 2:1 once both were averaged to about the same grey).
    for (const Case& ink : cases)
        for (const Case& ground : cases) {
            const double onScreen = ContrastRatio(ink.in, ground.in);
            EXPECT_NEAR(ContrastRatio(ink.light, ground.light), onScreen, 0.05 * onScreen);
        }
}

// The file name comes from the clock alone, under "screen/" of the program folder.
TEST(ScreenCapture, FileNameFromTheClock) {
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 3;
    st.wDay = 7;
    st.wHour = 9;
    st.wMinute = 5;
    st.wSecond = 1;
    EXPECT_EQ(ScreenCapturePath(st), GetAppDir() + u"screen/20260307090501.bmp");
}

class ScreenCaptureFrame : public ProgramFolderFixture {
protected:
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(Path("screen"), ec);
        ProgramFolderFixture::TearDown();
    }
};

// Command 33332 writes a BMP of the whole screen under "screen/" and reports its path.
TEST_F(ScreenCaptureFrame, CommandWritesAValidBmp) {
    struct Frame : CMainFrame {
        std::vector<CString> captured;
        void OnScreenCaptured(const CString& strPath) override { captured.push_back(strPath); }
    };
    UseProgramTexts();
    auto* frame = new Frame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1024, 700)));
    frame->SendMessage(WM_COMMAND, 33332, 0);
    ASSERT_EQ(frame->captured.size(), 1u);
    const std::string path = CStringToUtf8(frame->captured[0]);
    EXPECT_EQ(path.rfind(Path("screen/"), 0), 0u);
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(2), bytes.size());
    EXPECT_EQ(u32(10), 54u);
    const std::uint32_t width = u32(18);
    const std::uint32_t height = u32(22);
    EXPECT_EQ(width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(bytes.size(), 54u + ((24 * width + 31) / 32) * 4 * height);
    frame->DestroyWindow();
}

} // namespace
