/*
 * Checks a button that has no messages of its own: the owner's mouse messages are handed to
 * RelayEvent, which moves the button between its normal, pressed and hover states and reports
 * clicks back to the owner. Owner collects those reports, and Mouse builds the messages. The first
 * test follows state and click count through one long sequence; the second brings the button into
 * each state and reads the drawn pixels back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "tradectrl/RVWButton.h"

namespace {

// Normal, pressed and hover looks, 4 x 4 each.
constexpr std::uint32_t kLooks[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
// Indexed by button state, like kLooks: 0 is normal, 1 pressed and 2 hover.
constexpr COLORREF kLookColours[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

CString WriteStrip() {
    std::vector<std::uint32_t> pixels(12 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x)
            pixels[static_cast<std::size_t>(y) * 12 + x] = kLooks[x / 4];
    return CString(SaveSnapshot("rvwbutton_strip", 12, 4, pixels.data(), 12 * 4));
}

// The owner: records the clicks the button reports.
class Owner : public CWnd {
public:
    std::vector<WPARAM> clicks;

protected:
    // The click is recorded and then still passed on, so the base class sees every message.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_RVWBUTTON_CLICK)
            clicks.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

MSG Mouse(const Owner& owner, UINT message, int x, int y) {
    MSG msg{};
    msg.hwnd = owner.m_hWnd;
    msg.message = message;
    // The position is packed as in a real mouse message, x in the low word and y in the high word,
    // in the owner's coordinates.
    msg.lParam = MAKELPARAM(x, y);
    return msg;
}

// A sequence of the owner's mouse messages: the look after each and the clicks reported (a press and a release
// both inside the button).
TEST(RVWButton, LooksAndClicksFollowTheMouse) {
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP, CRect(0, 0, 100, 40), nullptr, 0));
    CRVWButton button;
    button.Create(&owner, 107, WriteStrip(), u"tip");
    ASSERT_TRUE(button.IsImageLoaded());
    button.MoveButton(CRect(10, 10, 32, 32));
    struct Step {
        UINT message;
        int x;
        int y;
        int state;
        std::size_t clicks; // reported so far
    };
    // The steps build on each other: each starts in the state the one before left, and the click
    // count is a running total. Moving or inserting a step changes what the later ones must
    // expect.
    const Step steps[] = {
        {WM_MOUSEMOVE, 5, 5, CRVWButton::kStateNormal, 0},   {WM_MOUSEMOVE, 20, 20, CRVWButton::kStateHover, 0},
        {WM_LBUTTONDOWN, 20, 20, CRVWButton::kStatePressed, 0}, {WM_LBUTTONUP, 21, 21, CRVWButton::kStateHover, 1},
        // pressed inside, released outside: no click
        {WM_LBUTTONDOWN, 20, 20, CRVWButton::kStatePressed, 1}, {WM_MOUSEMOVE, 50, 20, CRVWButton::kStateNormal, 1},
        {WM_LBUTTONUP, 50, 20, CRVWButton::kStateNormal, 1},
        // pressed outside, released inside: no click
        {WM_LBUTTONDOWN, 50, 20, CRVWButton::kStateNormal, 1}, {WM_LBUTTONUP, 20, 20, CRVWButton::kStateHover, 1},
        {WM_MOUSELEAVE, 0, 0, CRVWButton::kStateNormal, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.message << " at " << s.x << "," << s.y);
        const MSG msg = Mouse(owner, s.message, s.x, s.y);
        button.RelayEvent(&msg);
        // Gives a queued click message time to reach the owner before the count is compared.
        PumpFor(5);
        EXPECT_EQ(button.GetState(), s.state);
        EXPECT_EQ(owner.clicks.size(), s.clicks);
    }
    // One click in the whole sequence, carrying the id given to Create.
    EXPECT_EQ(owner.clicks, std::vector<WPARAM>{107});
    // Messages of another window do not reach the button.
    MSG foreign = Mouse(owner, WM_LBUTTONDOWN, 20, 20);
    // The same press at 20, 20 made the button pressed above; only the window handle differs, so
    // the handle alone must keep it out.
    foreign.hwnd = nullptr;
    button.RelayEvent(&foreign);
    EXPECT_EQ(button.GetState(), CRVWButton::kStateNormal);
    owner.DestroyWindow();
}

// Each state draws its own look into the button's place and nothing outside it.
TEST(RVWButton, DrawsTheLookOfItsState) {
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
    CRVWButton button;
    button.Create(&owner, 101, WriteStrip(), u"");
    button.MoveButton(CRect(4, 4, 12, 12));
    // Each row leads to the state of its index. The first row needs one message and repeats it to
    // fill the pair. The third starts with the button still pressed from the second, so the leave
    // must clear that before the move can give hover.
    const MSG moves[3][2] = {{Mouse(owner, WM_MOUSELEAVE, 0, 0), Mouse(owner, WM_MOUSELEAVE, 0, 0)},
                             {Mouse(owner, WM_MOUSEMOVE, 6, 6), Mouse(owner, WM_LBUTTONDOWN, 6, 6)},
                             {Mouse(owner, WM_MOUSELEAVE, 0, 0), Mouse(owner, WM_MOUSEMOVE, 6, 6)}};
    for (int state = 0; state < 3; ++state) {
        SCOPED_TRACE(state);
        for (const MSG& m : moves[state])
            button.RelayEvent(&m);
        // An assertion, since the colours below mean nothing if the button is in another state.
        ASSERT_EQ(button.GetState(), state);
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(16, 16, 1, 32, nullptr));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 16, 16, RGB(255, 255, 255));
        button.Draw(&dc);
        // The bitmap is taken out of the DC before its pixels are read and before it is destroyed,
        // which happens after dc here.
        dc.SelectObject(old);
        auto at = [&](int x, int y) {
            const std::uint32_t p = bitmap.GetBits()[static_cast<std::size_t>(y) * 16 + x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        // The button covers 4 to 11 both ways, so 8, 8 lies inside it, while 2, 2 and 13, 13 lie
        // just outside opposite corners.
        EXPECT_EQ(at(8, 8), kLookColours[state]);
        EXPECT_EQ(at(2, 2), RGB(255, 255, 255));
        EXPECT_EQ(at(13, 13), RGB(255, 255, 255));
    }
    owner.DestroyWindow();
}

} // namespace
