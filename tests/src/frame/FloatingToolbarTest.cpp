#include "frame/FloatingToolbar.h"

#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "platform/wnd/SyntheticInput.h"
#include "platform/wnd/SystemInfo.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "frame/MainFrame.h"

namespace {

// The bar's owner: records the commands the bar posts.
class Owner : public CWnd {
public:
    std::vector<WPARAM> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(wParam);
        return TRUE;
    }
};

struct BarHost {
    Owner owner;
    CFloatingToolbar bar;
    BarHost() {
        UseProgramTexts();
        RegisterResourceImages();
        owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 600), nullptr, 0);
        bar.Create(&owner);
        bar.ShowWindow(SW_SHOWNOACTIVATE);
    }
    ~BarHost() {
        bar.DestroyWindow();
        owner.DestroyWindow();
    }
    BarHost(const BarHost&) = delete;
    BarHost& operator=(const BarHost&) = delete;
    CRect Place() {
        CRect rc;
        bar.GetWindowRect(&rc);
        return rc;
    }
    // Runs the slide timer until the bar stops moving; the places it passed.
    std::vector<int> Slide(bool down) {
        bar.StartSlide(down);
        std::vector<int> tops{Place().top};
        for (int i = 0; i < 100; ++i) {
            bar.SendMessage(WM_TIMER, FLOATBAR_TIMER_SLIDE, 0);
            if (Place().top == tops.back())
                break;
            tops.push_back(Place().top);
        }
        return tops;
    }
};

// The slots of a 700 px bar: five headings of (700 - 91) / 5 - 8 px from x 90 in the top row, five 24 px icons
// from x 90 in the bottom row.
TEST(FloatingToolbar, SlotsAndHeadingMenus) {
    BarHost h;
    for (int i = 0; i < CFloatingToolbar::kHeadingCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.bar.GetSlotRect(i), CRect(90 + i * 121, 5, 90 + i * 121 + 113, 25));
        EXPECT_EQ(h.bar.GetSlotRect(CFloatingToolbar::kHeadingCount + i), CRect(90 + i * 32, 26, 114 + i * 32, 48));
        EXPECT_FALSE(h.bar.GetHeading(i).IsEmpty());
        EXPECT_FALSE(h.bar.GetIconTip(i).IsEmpty());
    }
    // The pop-up of each heading, without and with the chart pop-up in the main menu (the trade pop-up at 2 or 3).
    struct Case {
        int heading;
        int withoutChart;
        int withChart;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 3}, {3, 3, 4}, {4, 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        EXPECT_EQ(CFloatingToolbar::HeadingMenuPosition(c.heading, 2), c.withoutChart);
        EXPECT_EQ(CFloatingToolbar::HeadingMenuPosition(c.heading, 3), c.withChart);
    }
}

// The chart heading opens its pop-up only while a chart host is active; the other headings always.
TEST(FloatingToolbar, ChartHeadingNeedsAnActiveChartHost) {
    BarHost h;
    int chart = -1;
    for (int i = 0; i < CFloatingToolbar::kHeadingCount; ++i)
        if (h.bar.GetHeading(i) == LoadResText(4168))
            chart = i;
    ASSERT_GE(chart, 0);
    ViewHost view;
    auto* report = view.MakePane<CReportView>();
    CKLineView* host = view.Tree().CreateKLineView(0, TRUE, 1, 1);
    ASSERT_NE(host, nullptr);
    struct Case {
        IBusinessWnd* active;
        BOOL chartAvailable;
    };
    const Case cases[] = {{nullptr, FALSE}, {report, FALSE}, {host, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active ? c.active->GetType() : -1);
        IBusinessWnd::SetActiveBusinessWnd(c.active);
        for (int i = 0; i < CFloatingToolbar::kHeadingCount; ++i)
            EXPECT_EQ(h.bar.IsHeadingAvailable(i), i == chart ? c.chartAvailable : TRUE);
    }
    IBusinessWnd::SetActiveBusinessWnd(nullptr);
}

// Each icon posts its command to the owner; a double click on the logo leaves full screen.
TEST(FloatingToolbar, IconsAndLogoPostTheirCommands) {
    BarHost h;
    const UINT commands[] = {33226, 33237, 33235, 33719, 33722};
    for (int j = 0; j < CFloatingToolbar::kIconCount; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(CFloatingToolbar::IconCommand(j), commands[j]);
        const CPoint at = h.bar.GetSlotRect(CFloatingToolbar::kHeadingCount + j).CenterPoint();
        h.owner.commands.clear();
        h.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PumpFor(10);
        EXPECT_EQ(h.owner.commands, std::vector<WPARAM>{commands[j]});
    }
    h.owner.commands.clear();
    h.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 2)); // neither a slot nor the logo
    h.bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 25)); // the logo area
    PumpFor(10);
    EXPECT_EQ(h.owner.commands, std::vector<WPARAM>{33226});
}

// Sliding up leaves exactly 5 px showing, sliding down brings the top to 0; the steps shrink on the way; the bar
// centres over the frame while shown.
TEST(FloatingToolbar, SlidesToRest) {
    BarHost h;
    h.bar.MoveWindow(0, 0, CFloatingToolbar::kWidth, CFloatingToolbar::kHeight);
    const std::vector<int> up = h.Slide(false);
    EXPECT_EQ(h.Place().bottom, CFloatingToolbar::kVisibleAtRest);
    ASSERT_GE(up.size(), 3u);
    EXPECT_EQ(up[1] - up[0], -9); // the integer square root of 2 x 45
    for (std::size_t i = 2; i < up.size(); ++i)
        EXPECT_LE(up[i - 1] - up[i], up[i - 2] - up[i - 1]) << i;
    const std::vector<int> down = h.Slide(true);
    EXPECT_EQ(h.Place().top, 0);
    EXPECT_EQ(down[1] - down[0], 9);

    h.bar.CenterOnFrame(100, 1300);
    EXPECT_EQ(h.Place(), CRect(350, 0, 1050, CFloatingToolbar::kHeight));
    h.bar.ShowWindow(SW_HIDE);
    h.bar.CenterOnFrame(0, 700);
    EXPECT_EQ(h.Place().left, 350);
}

// A frame in full screen: the bar shows centred at the top and slides up to rest; pulled down by the mouse it comes
// to top 0 (the picture: white, yellow border, logo, icons, the headings while a window is active); leaving full
// screen hides it.
TEST(FloatingToolbar, FullScreenPicture) {
    UseProgramTexts();
    RegisterResourceImages();
    ShareProgramFolder("img");
    struct QuietFrame : CMainFrame {
        INT_PTR ShowFullScreenHint() override { return IDOK; }
    };
    auto* frame = new QuietFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 30, 1024, 700)));
    frame->SendMessage(WM_COMMAND, kFullScreenCommand, 0);
    ASSERT_TRUE(frame->m_bFullScreen);
    CFloatingToolbar& bar = frame->GetFloatingToolbar();
    EXPECT_TRUE(bar.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(bar.GetExStyle() & WS_EX_LAYERED);
    auto place = [&] {
        CRect rc;
        bar.GetWindowRect(&rc);
        return rc;
    };
    EXPECT_EQ(place().left, (GetSystemMetrics(SM_CXSCREEN) - CFloatingToolbar::kWidth) / 2);
    PumpUntil([&] { return place().bottom == CFloatingToolbar::kVisibleAtRest; });
    EXPECT_EQ(place().bottom, CFloatingToolbar::kVisibleAtRest);

    ViewHost view;
    view.view.MoveWindow(0, 300, 800, 300); // away from the top edge, where the bar waits
    auto* report = view.MakePane<CReportView>();
    IBusinessWnd::SetActiveBusinessWnd(report);
    CPoint at(place().CenterPoint().x, place().bottom - 2);
    EXPECT_EQ(CWnd::WindowFromPoint(at), &bar); // above the full-screen frame
    SimulateMouseInput(WM_MOUSEMOVE, at);
    PumpUntil([&] { return place().top == 0; });
    EXPECT_EQ(place().top, 0);
    bar.Invalidate();
    PumpFor(30);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(CaptureWindowPixels(bar.m_hWnd, pixels, width, height));
    SaveSnapshot("fullscreen_floating_bar", width, height, pixels.data(), width * 4);
    auto pixel = [&](int x, int y) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    // The bar is seen through (216 of 255) over what lies below: white stays light, the border a strong yellow. Ink
    // in a box is counted against the box's top-left pixel.
    auto inkIn = [&](const CRect& rc) {
        const COLORREF white = pixel(rc.left, rc.top);
        EXPECT_TRUE(GetRValue(white) > 200 && GetRValue(white) == GetGValue(white) && GetGValue(white) == GetBValue(white));
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += pixel(x, y) != white;
        return n;
    };
    for (const CPoint p : {CPoint(0, 20), CPoint(width - 1, 20), CPoint(width / 2, 0), CPoint(width / 2, height - 1)}) {
        const COLORREF border = pixel(p.x, p.y);
        EXPECT_TRUE(GetRValue(border) > 200 && GetGValue(border) > 200 && GetBValue(border) < 60) << p.x << "," << p.y;
    }
    EXPECT_GT(inkIn(CRect(25, 10, 85, 40)), 50); // the logo
    for (int i = 0; i < CFloatingToolbar::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        CRect slot = bar.GetSlotRect(i);
        slot.DeflateRect(2, 2);
        EXPECT_GT(inkIn(slot), 10);
    }
    EXPECT_EQ(inkIn(CRect(260, 28, 680, 47)), 0); // nothing right of the icons

    IBusinessWnd::SetActiveBusinessWnd(nullptr);
    frame->SendMessage(WM_COMMAND, kFullScreenCommand, 0);
    EXPECT_FALSE(bar.GetStyle() & WS_VISIBLE);
    frame->DestroyWindow();
}

} // namespace
