/*
 * Plays generated GIF files through CGifImage and CSkinImage windows placed in a popup parent.
 * Each test writes its file to the output folder, loads it and creates the window, then drives it
 * with timer or mouse messages sent directly, so frame steps do not wait for real delays. Results
 * are read from window pixels and the image's state. The fixture swaps the shell opener for a
 * recorder, so a clicked link ends up in g_opened.
 */
#include "ui/skin/GifImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GifTestData.h"
#include "SkinWndSupport.h"
#include "platform/Encoding.h"
#include "platform/desk/ShellOpener.h"

using namespace giftest;

namespace {

// Global because RecordOpen is a free function with no object to write to; SetUp and each link
// case empty it.
std::vector<std::string> g_opened;

bool RecordOpen(const char* url) {
    g_opened.emplace_back(url);
    return true;
}

CString WriteGifFile(const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(TESSERA_TEST_OUTPUT_DIR);
    const std::string path = std::string(TESSERA_TEST_OUTPUT_DIR) + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return Utf8ToCString(path);
}

const std::vector<GifRgb> kColours = {{250, 250, 250}, {200, 40, 40}, {40, 160, 60}, {40, 80, 200}};

class GifImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 100, 60)));
        g_opened.clear();
        // The opener outlives the fixture, so the old one is kept for TearDown to put back.
        m_previous = desk::SetShellOpener(&RecordOpen);
    }
    void TearDown() override {
        desk::SetShellOpener(m_previous);
        parent.DestroyWindow();
    }
    ParentWnd parent;
    desk::ShellOpener m_previous = nullptr;
};

} // namespace

TEST_F(GifImageTest, FramesStepWithTheirOwnDelays) {
    CGifImage image;
    const CString path =
        WriteGifFile("image_three.gif",
                     MakeGif(8, 8, {Full(8, 8, 1, 10), Full(8, 8, 2, 20), Full(8, 8, 3, 30)}, "GIF89a", kColours));
    ASSERT_TRUE(image.LoadImage(path));
    ASSERT_TRUE(image.Create(&parent, 10, 10, 32, 32));
    ASSERT_EQ(image.GetFrameCount(), 3u);
    // GIF delays count hundredths of a second: 10 reads back as 100 ms.
    EXPECT_EQ(image.GetFrameDelayMs(0), 100u);
    EXPECT_EQ(image.GetFrameDelayMs(1), 200u);
    EXPECT_EQ(image.GetFrameDelayMs(2), 300u);
    SnapshotSheet sheet(3);
    sheet.Add(parent);
    EXPECT_EQ(WindowPixel(parent, 20, 20), RGB(200, 40, 40));
    // The third tick wraps to frame 0, which the sheet already holds from before the loop.
    for (UINT expected : {1u, 2u, 0u}) {
        ::SendMessage(image.GetSafeHwnd(), WM_TIMER, CGifImage::kFrameTimer, 0);
        EXPECT_EQ(image.GetFrameIndex(), expected);
        if (expected)
            sheet.Add(parent);
    }
    EXPECT_EQ(WindowPixel(parent, 20, 20), RGB(200, 40, 40));
    sheet.Save("gif_image_frames");

    // One frame: shown without a timer.
    CGifImage still;
    ASSERT_TRUE(still.LoadImage(WriteGifFile("image_one.gif", MakeGif(8, 8, {Full(8, 8, 2, 10)}, "GIF89a", kColours))));
    ASSERT_TRUE(still.Create(&parent, 50, 10, 0, 0));
    EXPECT_EQ(still.GetFrameCount(), 1u);
    CRect rc;
    ::GetWindowRect(still.GetSafeHwnd(), &rc);
    EXPECT_EQ(rc.Width(), 8); // its own size
    // A second Create is refused; a missing image cannot create.
    EXPECT_FALSE(still.Create(&parent, 0, 0, 8, 8));
    CGifImage none;
    // Loading a missing path still returns true; the failure shows at Create.
    EXPECT_TRUE(none.LoadImage(u"no/such.gif"));
    EXPECT_FALSE(none.Create(&parent, 0, 0, 8, 8));
}

TEST_F(GifImageTest, ClicksOpenOnlyWebLinks) {
    const CString path = WriteGifFile("image_link.gif", MakeGif(8, 8, {Full(8, 8, 3, 10)}, "GIF89a", kColours));
    // The upper-case HTTP entry shows that the scheme's case does not matter.
    const struct {
        const char16_t* link;
        bool opened;
    } cases[] = {
        {u"https://example.com/promo", true}, {u"HTTP://example.com/", true},  {u"file:///etc/passwd", false},
        {u"/usr/bin/xterm", false},           {u"javascript:alert(1)", false}, {u"", false},
    };
    for (const auto& c : cases) {
        g_opened.clear();
        CSkinImage image;
        ASSERT_TRUE(image.LoadImage(path));
        image.m_strLink = c.link;
        ASSERT_TRUE(image.Create(&parent, 0, 0, 8, 8));
        ::SendMessage(image.GetSafeHwnd(), WM_LBUTTONDOWN, 0, PointParam(2, 2));
        ::SendMessage(image.GetSafeHwnd(), WM_LBUTTONUP, 0, PointParam(2, 2));
        // This checks how many links were opened, not which address was passed.
        EXPECT_EQ(g_opened.size(), c.opened ? 1u : 0u) << CStringToUtf8(CString(c.link));
        // Destroying the window releases the image and the link.
        ::DestroyWindow(image.GetSafeHwnd());
        EXPECT_EQ(image.GetImage(), nullptr);
        EXPECT_TRUE(image.m_strLink.IsEmpty());
    }
}
