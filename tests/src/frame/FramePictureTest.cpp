#include <gtest/gtest.h>

#include <filesystem>

#include "FrameTestSupport.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "platform/Encoding.h"
#include "platform/Image.h"
#include "platform/wnd/SyntheticInput.h"
#include "core/ColorManager.h"

namespace {

namespace fs = std::filesystem;

// The theme image folders are read beside the executable: the test's folder shows the program folder's.
void ShareProgramImages() {
    const fs::path here = fs::path(CStringToUtf8(GetAppDir())) / "img";
    const fs::path images = fs::path(TESSERA_APP_DIR) / "img";
    std::error_code ec;
    if (!fs::exists(here, ec))
        fs::create_directory_symlink(images, here, ec);
}

struct Shown {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    COLORREF At(int x, int y) const {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels inside rc that differ from the colour.
    int InkIn(const CRect& rc, COLORREF background) const {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += At(x, y) != background;
        return n;
    }
};

Shown Capture(CWnd& wnd, const std::string& name) {
    PumpFor(30);
    Shown s;
    CaptureWindowPixels(wnd.m_hWnd, s.pixels, s.width, s.height);
    SaveSnapshot(name, s.width, s.height, s.pixels.data(), s.width * 4);
    return s;
}

// Four panes (a quote list, two chart hosts and an empty pane) in a 2 x 2 tree, then one chart host
// maximised, in the dark and the light theme.
TEST(FramePicture, FourPanesAndOneMaximisedInBothThemes) {
    ShareProgramImages();
    RegisterResourceImages();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CConfig::GetInstance()->m_nStyle = theme;
        CColorManager* colours = CColorManager::GetInstance();
        colours->m_nTheme = theme;
        const std::string suffix = theme == 1 ? "light" : "dark";
        ViewHost host(400, 300);
        // The shared pane bitmaps were drawn: the image list's four pane kinds and the skin buttons' strips.
        BusinessWndResources* shared = GetBusinessWndResources();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->imageList.GetImageCount(), 4);
        for (const CBitmap& b : shared->bitmaps)
            EXPECT_EQ(b.GetHeight(), 36);
        CBitmap lightClose; // the colour manager's image 16
        ASSERT_TRUE(lightClose.LoadBitmap(53103));
        EXPECT_EQ(lightClose.GetWidth(), 16);
        EXPECT_EQ(lightClose.GetHeight(), 36);
        CBusinessWndTree& tree = host.Tree();
        auto* list = host.MakePane<CReportView>();
        auto* chart = tree.CreateKLineView(0, TRUE, 1, 1);
        auto* chart2 = tree.CreateKLineView(1, TRUE, 1, 2);
        IBusinessWnd* empty = host.MakePane();
        tree.m_pRoot = list;
        tree.SplitNode(list, chart, 2, 0.5);
        tree.SplitNode(list, empty, 1, 0.5);
        tree.SplitNode(chart, chart2, 1, 0.5);
        tree.RecalcLayout(nullptr);
        IBusinessWnd::SetActiveBusinessWnd(chart);

        const COLORREF back = colours->GetColor(3);
        const COLORREF frame = colours->GetColor(4);
        const COLORREF chartBack = colours->GetColor(48);
        const COLORREF buttonBack = theme == 1 ? RGB(255, 255, 255) : RGB(26, 26, 26);
        Shown four = Capture(host.view, "frame_four_panes_" + suffix);
        for (IBusinessWnd* pane : {static_cast<IBusinessWnd*>(list), static_cast<IBusinessWnd*>(chart),
                                   static_cast<IBusinessWnd*>(chart2), empty}) {
            CRect rc;
            pane->GetWindowRect(&rc);
            host.view.ScreenToClient(&rc);
            EXPECT_EQ(four.At(rc.left, rc.CenterPoint().y), frame);
            EXPECT_EQ(four.At(rc.CenterPoint().x, rc.bottom - 1), frame);
            // The quote list fills its pane with its grid and page strip and has no frame button; the other panes
            // show their background and the frame button 4 px from the right edge with its glyph.
            if (pane == list) {
                EXPECT_FALSE(list->m_btnFrame.GetSafeHwnd() && list->m_btnFrame.IsWindowVisible());
                continue;
            }
            // A chart host shows its K-line chart there; the time-share host's chart is not part of the build yet.
            if (pane == chart) {
                EXPECT_EQ(four.At(rc.CenterPoint().x, rc.CenterPoint().y), chartBack);
            } else if (pane != chart2) {
                EXPECT_EQ(four.At(rc.CenterPoint().x, rc.CenterPoint().y), back);
            }
            const CRect button(rc.right - 18, rc.top + 1, rc.right - 4, rc.top + 15);
            EXPECT_GT(four.InkIn(button, buttonBack), 6);
        }
        // The 3-pixel inset around the tree is left to the view.
        EXPECT_NE(four.At(1, 150), back);

        tree.MaximizeWnd(chart);
        Shown one = Capture(host.view, "frame_maximised_" + suffix);
        EXPECT_EQ(one.At(200, 150), chartBack);
        EXPECT_EQ(one.At(0, 150), frame);
        EXPECT_EQ(one.At(200, 299), frame);
        EXPECT_GT(one.InkIn(CRect(400 - 18, 1, 400 - 4, 15), buttonBack), 6); // now the restore glyph
        EXPECT_FALSE(list->IsWindowVisible());
        EXPECT_TRUE(chart->IsWindowVisible());
        host.view.ClearLayout();
    }
    CConfig::GetInstance()->m_nStyle = 0;
    CColorManager::GetInstance()->m_nTheme = 0;
}

} // namespace
