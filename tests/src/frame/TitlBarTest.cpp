#include "frame/TitlBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "FrameTestSupport.h"
#include "core/Config.h"
#include "platform/dlg/MenuInternal.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Contrast.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "frame/MainFrame.h"
#include "core/ColorManager.h"

namespace {

// A frame whose exit question is counted and refused, so a close reaching it changes nothing.
class CaptionFrame : public CMainFrame {
public:
    BOOL ConfirmExit(CWnd*) override {
        ++m_nAsked;
        return FALSE;
    }
    int m_nAsked = 0;
};

struct FrameHost {
    CaptionFrame& frame = *new CaptionFrame; // deletes itself with its window
    FrameHost() {
        UseProgramTexts();
        RegisterResourceImages();
        frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1100, 700));
        frame.RecalcLayout();
        PumpFor(10);
    }
    ~FrameHost() {
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }
    CTitlBar& Bar() { return frame.GetTitleBar(); }
    // A point of the caption bar on the screen.
    CPoint OnScreen(CPoint client) {
        Bar().ClientToScreen(&client);
        return client;
    }
};

std::function<void()> g_whileOpen;
void OpenMenuTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(hwnd, id);
    if (g_whileOpen)
        g_whileOpen();
}

// The caption replaces the system caption: logo 220 px, the menu bar's slot right of it, the top bar to the
// right edge, the icon corner at 3 to 19 px; the menu bar lives in the caption bar and the view starts below it.
TEST(CaptionBar, TakesTheSystemCaptionsPlace) {
    FrameHost host;
    CTitlBar& bar = host.Bar();
    EXPECT_FALSE(host.frame.GetStyle() & WS_CAPTION);
    ASSERT_NE(bar.GetMenuBar(), nullptr);
    EXPECT_EQ(bar.GetMenuBar()->GetParent(), &bar);
    CRect client;
    bar.GetClientRect(&client);
    const int height = client.Height();
    EXPECT_GT(height, 20);
    CRect toolBar;
    host.frame.GetToolBar().GetWindowRect(&toolBar);
    host.frame.ScreenToClient(&toolBar);
    EXPECT_EQ(toolBar.top, height); // the main tool bar below the caption, then the view
    EXPECT_EQ(host.frame.GetViewRect().top, toolBar.bottom);
    EXPECT_EQ(bar.m_rcLogo, CRect(0, 0, 220, height));
    EXPECT_EQ(bar.m_rcIcon, CRect(3, 0, 19, height));
    const CRect first = bar.GetMenuBar()->GetItemRect(0);
    const CRect last = bar.GetMenuBar()->GetItemRect(bar.GetMenuBar()->GetItemCount() - 1);
    const int menuWidth = last.right - first.left;
    EXPECT_GT(menuWidth, 0);
    EXPECT_EQ(bar.m_rcMenu, CRect(219, -1, 220 + menuWidth + 2 + 1, height + 1));
    EXPECT_EQ(bar.m_rcTop, CRect(220 + menuWidth + 2, 0, client.right, height));
    CRect top;
    bar.m_wndTopLogo.GetWindowRect(&top);
    bar.ScreenToClient(&top);
    EXPECT_EQ(top, bar.m_rcTop);
}

// The top bar's buttons from the right edge, and their images by scheme and frame state.
TEST(CaptionBar, TopBarButtonsByPlaceAndScheme) {
    FrameHost host;
    CTopLogoWnd& top = host.Bar().m_wndTopLogo;
    CRect client;
    top.GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    struct Place {
        CTopLogoWnd::Button button;
        CRect rect;
    };
    const Place places[] = {
        {CTopLogoWnd::kClose, CRect(w - 26, 0, w - 1, h)},     {CTopLogoWnd::kMaximize, CRect(w - 51, 0, w - 26, h)},
        {CTopLogoWnd::kMinimize, CRect(w - 76, 0, w - 51, h)}, {CTopLogoWnd::kMiniMode, CRect(w - 101, 0, w - 76, h)},
        {CTopLogoWnd::kSwitch, CRect(w - 181, 0, w - 101, h)}, {CTopLogoWnd::kTradeList, CRect(w - 211, 0, w - 185, h)},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.button);
        EXPECT_EQ(top.m_rcButtons[p.button], p.rect);
        CRect rc;
        top.m_buttons[p.button].GetWindowRect(&rc);
        top.ScreenToClient(&rc);
        EXPECT_EQ(rc, p.rect);
    }
    EXPECT_EQ(top.m_rcAd, CRect(w - 465, 0, w - 255, 25));

    struct Image {
        CTopLogoWnd::Button button;
        int scheme;
        BOOL maximized;
        UINT image;
    };
    const Image images[] = {
        {CTopLogoWnd::kClose, 1, FALSE, 668},     {CTopLogoWnd::kClose, 0, FALSE, 5670},
        {CTopLogoWnd::kClose, 2, FALSE, 5670},    {CTopLogoWnd::kMaximize, 1, TRUE, 667},
        {CTopLogoWnd::kMaximize, 1, FALSE, 665},  {CTopLogoWnd::kMaximize, 0, TRUE, 5669},
        {CTopLogoWnd::kMaximize, 2, FALSE, 5671}, {CTopLogoWnd::kMinimize, 1, FALSE, 666},
        {CTopLogoWnd::kMinimize, 0, FALSE, 5672}, {CTopLogoWnd::kMiniMode, 1, FALSE, 663},
        {CTopLogoWnd::kMiniMode, 2, FALSE, 664},  {CTopLogoWnd::kTradeList, 1, FALSE, 688},
        {CTopLogoWnd::kTradeList, 0, FALSE, 687}, {CTopLogoWnd::kSwitch, 1, FALSE, 0},
    };
    for (const Image& i : images) {
        SCOPED_TRACE(testing::Message() << i.button << " scheme " << i.scheme);
        EXPECT_EQ(CTopLogoWnd::ButtonImage(i.button, i.scheme, i.maximized), i.image);
    }
    EXPECT_EQ(top.m_buttons[CTopLogoWnd::kSwitch].m_clrBk, COLORREF(0xB88A4A));
}

// A double click on the logo area, or on a free part of the top bar, maximises the restored frame and restores the
// maximised one; a double click on a button of the right-hand group does not.
TEST(CaptionBar, DoubleClickOnTheFreeCaptionMaximisesAndRestores) {
    FrameHost host;
    CTitlBar& bar = host.Bar();
    const CPoint places[] = {CPoint(100, 10), CPoint(bar.m_rcTop.left + 5, 10)};
    for (const CPoint& at : places) {
        SCOPED_TRACE(at.x);
        ASSERT_FALSE(host.frame.IsZoomed());
        SimulateMouseInput(WM_LBUTTONDBLCLK, host.OnScreen(at));
        PumpFor(20);
        EXPECT_TRUE(host.frame.IsZoomed());
        const CPoint again(at.x, 10); // the frame moved: the same caption point again
        SimulateMouseInput(WM_LBUTTONDBLCLK, host.OnScreen(again));
        PumpFor(20);
        EXPECT_FALSE(host.frame.IsZoomed());
    }
    CTopLogoWnd& top = bar.m_wndTopLogo;
    CPoint onButton = top.m_rcButtons[CTopLogoWnd::kSwitch].CenterPoint();
    EXPECT_TRUE(top.IsOnRightButtons(onButton));
    top.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(onButton.x, onButton.y));
    PumpFor(20);
    EXPECT_FALSE(host.frame.IsZoomed());
}

// A click in the icon corner opens the frame's system menu; its Close reaches the frame's close handling as
// WM_SYSCOMMAND (here the exit question, which refuses).
TEST(CaptionBar, IconCornerOpensTheSystemMenuWhoseCloseClosesTheFrame) {
    FrameHost host;
    bool opened = false;
    g_whileOpen = [&] {
        opened = menuimpl::IsMenuOpen();
        EXPECT_FALSE(menuimpl::ChooseOpenMenuItem(SC_RESTORE)); // grayed: the frame is not maximised
        EXPECT_TRUE(menuimpl::ChooseOpenMenuItem(SC_CLOSE));
    };
    ::SetTimer(host.frame.m_hWnd, 77, 30, &OpenMenuTimer);
    SimulateMouseInput(WM_LBUTTONDOWN, host.OnScreen(CPoint(10, 8)));
    SimulateMouseInput(WM_LBUTTONUP, host.OnScreen(CPoint(10, 8)));
    PumpFor(30);
    g_whileOpen = nullptr;
    EXPECT_TRUE(opened);
    EXPECT_EQ(host.frame.m_nAsked, 1);
    EXPECT_TRUE(IsWindow(host.frame.m_hWnd));

    // Outside the corner (x = 20) no menu opens.
    opened = false;
    g_whileOpen = [&] {
        opened = menuimpl::IsMenuOpen();
        EndMenu();
    };
    ::SetTimer(host.frame.m_hWnd, 77, 30, &OpenMenuTimer);
    SimulateMouseInput(WM_LBUTTONDOWN, host.OnScreen(CPoint(20, 8)));
    SimulateMouseInput(WM_LBUTTONUP, host.OnScreen(CPoint(20, 8)));
    PumpFor(60);
    g_whileOpen = nullptr;
    EXPECT_FALSE(opened);
}

TEST(CaptionBar, TopBarButtonsActOnTheFrame) {
    FrameHost host;
    CTopLogoWnd& top = host.Bar().m_wndTopLogo;
    top.SendMessage(WM_TOPBAR_MAXIMIZE);
    EXPECT_TRUE(host.frame.IsZoomed());
    top.SendMessage(WM_TOPBAR_MAXIMIZE);
    EXPECT_FALSE(host.frame.IsZoomed());
    top.SendMessage(WM_TOPBAR_CLOSE);
    EXPECT_EQ(host.frame.m_nAsked, 1);
    top.SendMessage(WM_TOPBAR_MINIMIZE);
    EXPECT_TRUE(host.frame.IsIconic());
}

// The frame's caption in both themes: the caption colour fills the free band, the logo, the menu titles and the
// button glyphs put ink inside their own places, and the band ends where the view begins.
TEST(CaptionBar, PictureInBothThemes) {
    for (const int scheme : {0, 1}) {
        SCOPED_TRACE(scheme);
        CConfig::GetInstance()->m_nSchemeId = scheme;
        CColorManager::GetInstance()->m_nTheme = scheme;
        FrameHost host;
        CTitlBar& bar = host.Bar();
        bar.m_wndTopLogo.ApplyColorScheme(scheme);
        bar.m_wndLogo.Invalidate();
        bar.Invalidate();
        PumpFor(30);
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(CaptureWindowPixels(host.frame.m_hWnd, pixels, width, height));
        SaveSnapshot(scheme == 1 ? "frame_caption_light" : "frame_caption_dark", width, height, pixels.data(),
                     width * 4);
        CRect barRect;
        bar.GetWindowRect(&barRect);
        host.frame.ScreenToClient(&barRect);
        auto at = [&](int x, int y) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y + barRect.top) * width + x + barRect.left];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        const COLORREF caption = CaptionColor();
        auto inkIn = [&](const CRect& rc) {
            int n = 0;
            for (int y = rc.top; y < rc.bottom; ++y)
                for (int x = rc.left; x < rc.right; ++x)
                    n += at(x, y) != caption;
            return n;
        };
        const int h = barRect.Height();
        EXPECT_EQ(at(200, h / 2), caption);                  // right of the logo
        EXPECT_EQ(at(bar.m_rcTop.left + 5, h / 2), caption); // the free top bar
        EXPECT_GT(inkIn(CRect(5, 2, 155, h - 1)), 100);      // the logo
        EXPECT_EQ(inkIn(CRect(160, 0, 218, h)), 0);          // nothing between the logo and the menu
        EXPECT_GT(inkIn(CRect(bar.m_rcMenu.left + 2, 2, bar.m_rcMenu.right - 2, h - 2)), 50); // menu titles
        const CRect& free = bar.m_rcTop;
        EXPECT_EQ(inkIn(CRect(free.left + 2, 0, free.right - 470, h)), 0);
        CTopLogoWnd& top = bar.m_wndTopLogo;
        for (int b = CTopLogoWnd::kClose; b <= CTopLogoWnd::kMiniMode; ++b) {
            SCOPED_TRACE(b);
            CRect rc = top.m_rcButtons[b];
            rc.OffsetRect(free.left, 0);
            EXPECT_GT(inkIn(rc), 8);
        }
        CRect tradeList = top.m_rcButtons[CTopLogoWnd::kTradeList];
        tradeList.OffsetRect(free.left, 0);
        EXPECT_GT(inkIn(tradeList), 8);
        CRect sw = top.m_rcButtons[CTopLogoWnd::kSwitch];
        sw.OffsetRect(free.left, 0);
        EXPECT_EQ(at(sw.left + 2, sw.top + 2), COLORREF(0xB88A4A));
        // The switch's white caption reads on its blue.
        double best = 1.0;
        for (int y = sw.top; y < sw.bottom; ++y)
            for (int x = sw.left; x < sw.right; ++x)
                best = std::max(best, Contrast::Ratio(at(x, y), COLORREF(0xB88A4A)));
        EXPECT_GE(best, Contrast::kText);
    }
    CConfig::GetInstance()->m_nSchemeId = 0;
    CColorManager::GetInstance()->m_nTheme = 0;
}

} // namespace
