// What an X server of the test's own shows of a window after its children were laid out anew: the pixels the
// window's X window holds, read back from the server, not the program's own copy of them.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "WndTestSupport.h"
#include "platform/DC.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/wnd/SyntheticInput.h"
#include "platform/Wnd.h"
#include "platform/wnd/ShownPixels.h"
#include "support/XDisplay.h"

namespace {

// Fills its client area with one colour.
class Solid : public CWnd {
public:
    explicit Solid(COLORREF c) : colour(c) {}
    COLORREF colour;
    void OnPaint() override {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, colour);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// The pixels of a box of a top-level window's X window as the server holds them, as 0xRRGGBB; empty when they
// cannot be read.
std::vector<std::uint32_t> XPixels(HWND top, const CRect& box) {
    std::vector<std::uint32_t> pixels;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return pixels;
    }
    const auto window = static_cast<xcb_window_t>(DesktopWindowId(top));
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(box.left),
                      static_cast<std::int16_t>(box.top), static_cast<std::uint16_t>(box.Width()),
                      static_cast<std::uint16_t>(box.Height()), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(xcb_get_image_reply(c, cookie, nullptr),
                                                                       &std::free);
    if (reply && xcb_get_image_data_length(reply.get()) == box.Width() * box.Height() * 4) {
        const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
        pixels.reserve(static_cast<std::size_t>(box.Width()) * box.Height());
        for (int i = 0; i < box.Width() * box.Height(); ++i)
            pixels.push_back(data[i] & 0xFFFFFF);
    }
    xcb_disconnect(c);
    return pixels;
}

// How many pixels of the box are not the colour (all of them when the box cannot be read).
int OtherThan(HWND top, const CRect& box, std::uint32_t rgb) {
    const std::vector<std::uint32_t> pixels = XPixels(top, box);
    if (pixels.empty())
        return box.Width() * box.Height();
    int other = 0;
    for (std::uint32_t p : pixels)
        other += p != rgb;
    return other;
}

// A child grown while its window is being shown elsewhere: a client DC's drawing in a sibling is put on screen
// (Qt paints the grown child along, with its old pixels, its WM_PAINT still due), then a layered window above
// renders what lies beneath it and so runs the child's WM_PAINT into its own picture. The X window must still get
// the child's new paint, not keep the old pixels and the class background of the grown part.
TEST(RepaintOnX, AChildGrownWhileAnotherWindowRendersItReachesTheXWindow) {
    ON_OWN_X_DISPLAY(60000);
    Solid frame(RGB(40, 40, 40));
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, CRect(100, 100, 700, 500), nullptr, 0));
    Solid chart(RGB(0, 160, 0));
    ASSERT_TRUE(chart.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 200), &frame, 1));
    Solid strip(RGB(0, 0, 160));
    ASSERT_TRUE(strip.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 360, 600, 400), &frame, 2));
    Solid layer(RGB(200, 0, 0));
    ASSERT_TRUE(layer.CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, nullptr, u"layer", WS_POPUP | WS_VISIBLE,
                               CRect(150, 150, 350, 250), &frame, 0));
    ASSERT_TRUE(layer.SetLayeredWindowAttributes(0, 200, LWA_ALPHA));

    const std::uint32_t green = 0x00A000;
    const CRect shownBefore(300, 20, 590, 190);
    ASSERT_TRUE(PumpUntil([&] { return OtherThan(frame.m_hWnd, shownBefore, green) == 0; }, 5000))
        << "the child never showed on the X window";

    chart.MoveWindow(0, 0, 600, 340, TRUE);
    {
        CClientDC dc(&strip);
        dc.FillSolidRect(CRect(0, 0, 600, 40), RGB(0, 0, 200));
    }
    layer.Invalidate(FALSE);
    layer.UpdateWindow();

    // The grown part and the part the child had (away from the layered window).
    const CRect grown(300, 210, 590, 330);
    EXPECT_TRUE(PumpUntil([&] { return OtherThan(frame.m_hWnd, grown, green) == 0; }, 2000))
        << OtherThan(frame.m_hWnd, grown, green) << " pixels of the grown part are not the child's paint";
    EXPECT_EQ(OtherThan(frame.m_hWnd, shownBefore, green), 0);
}

// What the screen shows in the box (screen coordinates): how many pixels are not the colour.
int ScreenOtherThan(const CRect& box, std::uint32_t rgb) {
    xdisplay::XConnection x;
    const Picture shown = x.Screen(box);
    if (shown.pixels.empty())
        return box.Width() * box.Height();
    int other = 0;
    for (std::uint32_t p : shown.pixels)
        other += p != rgb;
    return other;
}

// A trade window through mini mode, with an edit and a control of its own and an owner never shown (as the trade
// windows' is): closed (hidden), made topmost and back, opened again, closed, and opened once more with new contents;
// once after a modal box over it and once without. Its controls are drawn in its own desktop window, and the screen
// shows the new contents of the window, the control and the edit. (The box, owned by the window, used to give every
// control of the window a desktop window of its own; Qt makes the window's desktop window anew at its next showing
// after a change of its stacking flag, which took the controls' desktop windows with it: from the showing after that
// one on, the window's controls stayed off the screen while its boxes took what was typed. The first showing after
// the change still drew them.)
TEST(RepaintOnX, AWindowMadeTopmostAndBackWhileHiddenShowsWhatItPaintsWhenShownAgain) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    for (const bool boxFirst : {true, false}) {
        SCOPED_TRACE(boxFirst ? "after a modal box" : "without a box");
        Solid owner(RGB(40, 40, 40));
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP, CRect(100, 100, 900, 700), nullptr, 0));
        Solid ticket(RGB(0, 160, 0));
        ASSERT_TRUE(ticket.CreateEx(WS_EX_DLGMODALFRAME, u"#32770", u"ticket", WS_POPUP,
                                    CRect(300, 300, 600, 500), &owner, 0));
        CEdit lots;
        ASSERT_TRUE(lots.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 120, 140, 144), &ticket, 2));
        lots.SetWindowText(u"0.01");
        Solid control(RGB(160, 0, 0));
        ASSERT_TRUE(control.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(150, 10, 250, 60), &ticket, 1));
        ticket.ShowWindow(SW_SHOW);
        CRect client, controlBox;
        ticket.GetClientRect(&client);
        ticket.ClientToScreen(&client);
        control.GetWindowRect(&controlBox);
        client = CRect(client.left + 4, client.top + 4, controlBox.left - 4, client.top + 100);
        controlBox.DeflateRect(4, 4);
        ASSERT_TRUE(PumpUntil([&] { return ScreenOtherThan(client, 0x00A000) == 0; }, 5000))
            << "the window never showed";
        if (boxFirst) {
            ASSERT_TRUE(xdisplay::Xdotool("sleep 0.8 key Return &"));
            EXPECT_EQ(::MessageBox(ticket.m_hWnd, u"Please type again", u"ticket", MB_OK), IDOK);
        }
        // The controls are drawn in the window's own desktop window, which holds none of theirs.
        xdisplay::XConnection x;
        EXPECT_EQ(x.Descendants(static_cast<std::uint32_t>(DesktopWindowId(ticket.m_hWnd))), 0);
        ticket.ShowWindow(SW_HIDE);
        ticket.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        PumpFor(200);
        ticket.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        PumpFor(200);

        // Opened again, then closed and opened once more (the next ticket): from the second showing after the
        // change on, the controls stayed off the screen.
        ticket.ShowWindow(SW_SHOW);
        PumpFor(300);
        ticket.ShowWindow(SW_HIDE);
        PumpFor(200);
        ticket.ShowWindow(SW_SHOW);
        PumpFor(300);
        // What the window shows from here on is painted after its showing, as what the trader types is.
        ticket.colour = RGB(0, 0, 160);
        control.colour = RGB(160, 160, 0);
        ticket.Invalidate();
        control.Invalidate();
        lots.SetWindowText(u"1");
        CRect lotsBox;
        lots.GetWindowRect(&lotsBox);
        EXPECT_TRUE(PumpUntil(
            [&] {
                xdisplay::XConnection x;
                const Picture shown = x.Screen(lotsBox);
                Picture drawn;
                CaptureWindowPixels(lots.m_hWnd, drawn.pixels, drawn.width, drawn.height);
                int unlike = 0;
                for (std::size_t i = 0; i < shown.pixels.size() && i < drawn.pixels.size(); ++i)
                    unlike += shown.pixels[i] != (drawn.pixels[i] & 0xFFFFFF);
                return !shown.pixels.empty() && unlike <= 2 * lotsBox.Height();
            },
            3000))
            << "the screen does not show what the edit holds";
        EXPECT_TRUE(PumpUntil([&] { return ScreenOtherThan(client, 0x0000A0) == 0; }, 3000))
            << ScreenOtherThan(client, 0x0000A0) << " pixels of the window shown again are not its paint";
        EXPECT_TRUE(PumpUntil([&] { return ScreenOtherThan(controlBox, 0xA0A000) == 0; }, 3000))
            << ScreenOtherThan(controlBox, 0xA0A000) << " pixels of the control shown again are not its paint";
        control.DestroyWindow();
        ticket.DestroyWindow();
        owner.DestroyWindow();
    }
}

// No window manager runs on the test's X server, so nothing frames a captioned window there: the layer draws its edge
// in the window frame's colour, also after a client DC's drawing reached the edge, while a pop-up without a caption
// shows its client to the last pixel. (A dialog whose face has the colour of the window beneath it has no edge
// otherwise.)
TEST(RepaintOnX, ACaptionedWindowShowsItsEdgeWhereNoWindowManagerDrawsIt) {
    ON_OWN_X_DISPLAY(60000);
    const COLORREF face = RGB(26, 26, 26);
    const COLORREF frameColour = GetSysColor(COLOR_WINDOWFRAME);
    const std::uint32_t edge = (GetRValue(frameColour) << 16) | (GetGValue(frameColour) << 8) | GetBValue(frameColour);
    Solid dialog(face);
    ASSERT_TRUE(dialog.CreateEx(WS_EX_DLGMODALFRAME, nullptr, u"dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                CRect(100, 100, 400, 300), nullptr, 0));
    Solid popup(face);
    ASSERT_TRUE(popup.CreateEx(0, nullptr, u"popup", WS_POPUP | WS_VISIBLE, CRect(500, 100, 800, 300), nullptr, 0));

    const CRect ring[] = {CRect(0, 0, 300, 1), CRect(0, 199, 300, 200), CRect(0, 0, 1, 200), CRect(299, 0, 300, 200)};
    const auto edgeMissing = [&] {
        int n = 0;
        for (const CRect& side : ring)
            n += OtherThan(dialog.m_hWnd, side, edge);
        return n;
    };
    EXPECT_TRUE(PumpUntil([&] { return edgeMissing() == 0; }, 5000)) << edgeMissing() << " pixels of the edge missing";
    EXPECT_EQ(OtherThan(dialog.m_hWnd, CRect(1, 1, 299, 199), 0x1A1A1A), 0);
    EXPECT_EQ(OtherThan(popup.m_hWnd, CRect(0, 0, 300, 200), 0x1A1A1A), 0);

    {
        CClientDC dc(&dialog);
        dc.FillSolidRect(CRect(0, 0, 300, 200), RGB(0, 0, 200));
    }
    EXPECT_TRUE(PumpUntil([&] { return OtherThan(dialog.m_hWnd, CRect(1, 1, 299, 199), 0x0000C8) == 0; }, 2000));
    EXPECT_EQ(edgeMissing(), 0) << "a client DC's drawing took the edge";
}

} // namespace
