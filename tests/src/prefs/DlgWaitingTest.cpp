/*
 * Checks the small waiting pop-up as its owner uses it: created once, hidden, then shown and
 * hidden again and again without being destroyed. A host window owns the pop-up, and its Show
 * method also pumps messages, because the picture's window is made only at the first paint. The
 * tests cover the ways to dismiss it, the running animation, and a picture file that does not
 * exist.
 */
#include "prefs/DlgWaiting.h"

#include <gtest/gtest.h>

#include <functional>

#include "PrefsTestSupport.h"

namespace {

// The controller's side: a parent window holding the pop-up, created hidden.
struct Host : public CWnd {
    CDlgWaiting waiting;
    explicit Host(const char16_t* picture = nullptr) {
        // The name must be set before Create and the first paint; a null pointer leaves the
        // dialog's own default picture.
        if (picture)
            waiting.m_strPicture = picture;
        CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0);
        waiting.Create(CDlgWaiting::IDD, this);
    }
    // The pop-up goes before its parent, and both windows go before the C++ objects they belong
    // to. The handle checks cover a window that was never created.
    ~Host() override {
        if (waiting.m_hWnd)
            waiting.DestroyWindow();
        if (m_hWnd)
            DestroyWindow();
    }
    void Show() {
        waiting.ShowWindow(SW_SHOW);
        // The focus makes the simulated Esc and Enter of the tests reach the pop-up.
        waiting.SetFocus();
        PumpFor(30);
    }
};

} // namespace

TEST(DlgWaitingTest, EnterEscOkAndCancelOnlyHideIt) {
    UsePrefsTexts();
    Host host;
    ASSERT_TRUE(host.waiting.m_hWnd);
    EXPECT_FALSE(host.waiting.IsWindowVisible()) << "created hidden";
    CRect rc;
    host.waiting.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 80);
    EXPECT_EQ(rc.Height(), 80);

    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"Esc", [] { PressKey(VK_ESCAPE); }},
        {"Enter", [] { PressKey(VK_RETURN); }},
        {"OK", [&] { host.waiting.SendMessage(WM_COMMAND, IDOK, 0); }},
        {"Cancel", [&] { host.waiting.SendMessage(WM_COMMAND, IDCANCEL, 0); }},
    };
    // Two rounds of four actions show the same window eight times, so an action that destroyed the
    // pop-up would break the next showing.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            host.Show();
            ASSERT_TRUE(host.waiting.IsWindowVisible());
            c.act();
            PumpFor(10);
            EXPECT_FALSE(host.waiting.IsWindowVisible());
            EXPECT_TRUE(::IsWindow(host.waiting.m_hWnd)) << "alive for the next showing";
        }
}

TEST(DlgWaitingTest, TheAnimationFillsThePopUpAndAdvances) {
    UsePrefsTexts();
    Host host;
    host.Show();
    ASSERT_TRUE(host.waiting.m_gif.GetSafeHwnd()) << "the picture's window is made at the first paint";
    // With a single frame the index could never change, and the wait below would only run out its
    // three seconds.
    EXPECT_GT(host.waiting.m_gif.GetFrameCount(), 1u);
    const UINT first = host.waiting.m_gif.GetFrameIndex();
    EXPECT_TRUE(PumpUntil([&] { return host.waiting.m_gif.GetFrameIndex() != first; }, 3000));

    Picture pic;
    ASSERT_TRUE(pic.Take(host.waiting.m_hWnd, "waiting-popup"));
    EXPECT_EQ(pic.width, 80);
    EXPECT_EQ(pic.height, 80);
    // The gold arc of the animation is inside, the corners stay white.
    int gold = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const COLORREF c = pic.At(x, y);
            // A pixel counts as gold with red above 170, green from 131 to 189 and blue below 110;
            // white (255, 255, 255) fails on green and blue.
            gold += GetRValue(c) > 170 && GetGValue(c) > 130 && GetGValue(c) < 190 && GetBValue(c) < 110;
        }
    EXPECT_GT(gold, 50);
    EXPECT_EQ(pic.At(3, 3), RGB(255, 255, 255));
}

// A missing picture must not keep the pop-up from appearing: it keeps its 80 by 80 size, stays
// empty and can still be dismissed.
TEST(DlgWaitingTest, WithoutThePictureAnEmptyPopUp) {
    UsePrefsTexts();
    Host host(u"img/no-such-loading.gif");
    host.Show();
    EXPECT_FALSE(host.waiting.m_gif.GetSafeHwnd());
    CRect rc;
    host.waiting.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 80);
    EXPECT_EQ(rc.Height(), 80);
    Picture pic;
    ASSERT_TRUE(pic.Take(host.waiting.m_hWnd, "waiting-popup-empty"));
    // Dark{200} matches pixels with all three channels below 200. The area leaves out two pixels
    // on each side, so a border would not count as drawing.
    EXPECT_EQ(pic.Count(CRect(2, 2, 78, 78), Dark{200}), 0) << "nothing drawn inside";
    host.waiting.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(host.waiting.IsWindowVisible());
}
