// The live-room pane: placement, states and their transitions, hit codes, the pictures of its states; the empty
// picture pop-up.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "textres/TextRes.h"
#include "web/DlgAd.h"
#include "web/DlgLiveRoom.h"

namespace {

TEST(LiveRoomPlacementTest, Table) {
    const CRect screen(0, 0, 1920, 1080);
    const struct {
        const char* name;
        BOOL collapsed;
        CRect work;
        CRect expected;
    } cases[] = {
        {"bottom bar collapsed", TRUE, CRect(0, 0, 1920, 1040), CRect(5, 925, 265, 1015)},
        {"bottom bar expanded", FALSE, CRect(0, 0, 1920, 1040), CRect(5, 595, 825, 1015)},
        {"no bar", TRUE, CRect(0, 0, 1920, 1080), CRect(5, 965, 265, 1055)},
        {"left bar", TRUE, CRect(60, 0, 1920, 1080), CRect(65, 965, 325, 1055)},
        {"top bar", FALSE, CRect(0, 40, 1920, 1080), CRect(5, 635, 825, 1055)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiveRoomPlacement(c.collapsed, screen, c.work), c.expected) << c.name;
}

class DlgLiveRoomTest : public ProgramFolderFixture {
protected:
    // The program registers its pictures at its start, before the pane is made.
    static void SetUpTestSuite() { RegisterResourceImages(); }
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ShareProgramFolder("htmlpage");
        ShareProgramFolder("lang");
        CTextRes::GetInstance()->SetLangType(0);
        ASSERT_TRUE(dlg.Create(CDlgLiveRoom::IDD, nullptr));
    }
    void TearDown() override {
        dlg.DestroyWindow();
        ProgramFolderFixture::TearDown();
    }
    CSize ClientSize() {
        CRect r;
        dlg.GetClientRect(&r);
        return r.Size();
    }
    CRect Placement() {
        CRect r;
        dlg.GetPlacement(&r);
        return r;
    }
    // The pane as shown, saved under the name.
    std::vector<std::uint32_t> Picture(const char* name, int& width, int& height) {
        dlg.Invalidate();
        PumpFor(150);
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(CaptureWindowPixels(dlg.m_hWnd, pixels, width, height));
        SaveSnapshot(name, width, height, pixels.data(), width * 4);
        return pixels;
    }
    static LiveRoomInfo Broadcast() {
        LiveRoomInfo info;
        info.strStart = "09:30";
        info.strEnd = "10:30";
        info.strLecturer = "Lecturer";
        info.strTitle = "Gold outlook";
        return info;
    }
    CDlgLiveRoom dlg;
};

} // namespace

TEST_F(DlgLiveRoomTest, StatesAndTransitions) {
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.m_bCollapsed, 1);
    EXPECT_EQ(ClientSize(), CSize(260, 90));
    EXPECT_GE(dlg.m_buttonToggle.GetStripImage(), 0); // the buttons' faces
    EXPECT_GE(dlg.m_buttonClose.GetStripImage(), 0);

    // Toggling twice returns to the same state and placement.
    dlg.ShowWindow(SW_SHOW);
    dlg.SendMessage(WM_LIVEROOM_TOGGLE);
    PumpFor(50);
    EXPECT_EQ(dlg.m_bCollapsed, 0);
    EXPECT_EQ(Placement().Size(), CSize(820, 420)); // (the test screen may be narrower than the pane)
    EXPECT_TRUE(dlg.m_htmlView.IsWindowVisible());
    dlg.SendMessage(WM_LIVEROOM_TOGGLE);
    PumpFor(50);
    EXPECT_EQ(dlg.m_bCollapsed, 1);
    CRect window;
    dlg.GetWindowRect(&window);
    EXPECT_EQ(window, Placement());
    EXPECT_FALSE(dlg.m_htmlView.IsWindowVisible());

    // A reminder expands to the card; card button 2 hides the pane and clears the reminder.
    dlg.SetLiveInfo(1, 1, Broadcast());
    PumpFor(50);
    EXPECT_EQ(dlg.m_bCollapsed, 0);
    EXPECT_EQ(CStringToUtf8(dlg.m_strTitle), "Gold outlook");
    EXPECT_FALSE(dlg.m_htmlView.IsWindowVisible());
    dlg.SendMessage(WM_LBUTTONUP, 0,
                    MAKELPARAM(dlg.m_rcLayout[CDlgLiveRoom::RC_CARD_BUTTON2].CenterPoint().x,
                               dlg.m_rcLayout[CDlgLiveRoom::RC_CARD_BUTTON2].CenterPoint().y));
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.m_bReminder, 0);
    // Shown again without a new broadcast: the browser.
    dlg.UpdateState();
    dlg.ShowWindow(SW_SHOW);
    PumpFor(50);
    EXPECT_TRUE(dlg.m_htmlView.IsWindowVisible());

    // Collapsed with the link hidden, a click on the link's area still expands the pane.
    dlg.m_bCollapsed = 1;
    dlg.UpdateState();
    PumpFor(50);
    dlg.SetLiveInfo(1, 0, Broadcast());
    const CPoint link = dlg.m_rcLayout[CDlgLiveRoom::RC_LINK].CenterPoint();
    dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(link.x, link.y));
    PumpFor(50);
    EXPECT_EQ(dlg.m_bCollapsed, 0);
    EXPECT_EQ(dlg.m_bHideLink, 0);
    // The close button blanks the browser and hides the pane, keeping the state.
    dlg.SendMessage(WM_LIVEROOM_CLOSE);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.m_bCollapsed, 0);
    EXPECT_NE(CStringToUtf8(dlg.m_htmlView.GetLocationURL()).find("htmlpage/blank.html"), std::string::npos);
}

TEST_F(DlgLiveRoomTest, LayoutAndHitCodes) {
    // The collapsed bar's rectangles.
    PumpFor(50);
    const struct {
        int rc;
        CRect expected;
    } layout[] = {
        {CDlgLiveRoom::RC_TITLE, {10, 5, 140, 31}},      {CDlgLiveRoom::RC_TOGGLE, {209, 5, 232, 28}},
        {CDlgLiveRoom::RC_CLOSE, {232, 5, 255, 28}},     {CDlgLiveRoom::RC_START_TIME, {80, 35, 140, 55}},
        {CDlgLiveRoom::RC_LINK, {155, 35, 255, 55}},     {CDlgLiveRoom::RC_TITLE_TEXT, {50, 65, 250, 85}},
        {CDlgLiveRoom::RC_CAPTION_BAR, {0, 0, 260, 31}},
    };
    for (const auto& l : layout)
        EXPECT_EQ(dlg.m_rcLayout[l.rc], l.expected) << l.rc;
    // Which area answers which code, in each state.
    const struct {
        int collapsed;
        int rc; // -1: a point on no area
        int code;
    } cases[] = {
        {1, CDlgLiveRoom::RC_CLOSE, 4},        {1, CDlgLiveRoom::RC_TOGGLE, 3},
        {1, CDlgLiveRoom::RC_TITLE_TEXT, 1},   {1, CDlgLiveRoom::RC_LINK, 2},
        {1, CDlgLiveRoom::RC_CARD_BUTTON1, 0}, {1, -1, 0},
        {0, CDlgLiveRoom::RC_CLOSE, 6},        {0, CDlgLiveRoom::RC_TOGGLE, 5},
        {0, CDlgLiveRoom::RC_CARD_BUTTON1, 7}, {0, CDlgLiveRoom::RC_CARD_BUTTON2, 8},
        {0, CDlgLiveRoom::RC_TITLE_TEXT, 0},   {0, -1, 0},
    };
    for (const auto& c : cases) {
        if (dlg.m_bCollapsed != c.collapsed) {
            dlg.m_bCollapsed = c.collapsed;
            dlg.UpdateState();
            PumpFor(50);
        }
        const CPoint point = c.rc < 0 ? CPoint(30, 40) : dlg.m_rcLayout[c.rc].CenterPoint();
        EXPECT_EQ(dlg.HitTest(point), c.code) << c.collapsed << " " << c.rc;
        EXPECT_EQ(dlg.m_nHover, c.code);
    }
}

TEST_F(DlgLiveRoomTest, PicturesOfTheStates) {
    dlg.SetLiveInfo(0, 0, Broadcast());
    dlg.ShowWindow(SW_SHOW);
    PumpFor(50);
    int width = 0, height = 0;
    auto collapsed = Picture("live-room-collapsed", width, height);
    ASSERT_EQ(width, 260);
    auto at = [&width](const std::vector<std::uint32_t>& p, int x, int y) { return p[y * width + x] & 0xFFFFFF; };
    auto ink = [&](const std::vector<std::uint32_t>& p, const CRect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += at(p, x, y) != 0xFFFFFF ? 1 : 0;
        return n;
    };
    EXPECT_EQ(at(collapsed, 150, 60), 0xFFFFFFu);                               // white between the lines
    EXPECT_GT(ink(collapsed, dlg.m_rcLayout[CDlgLiveRoom::RC_TITLE_TEXT]), 20); // the title
    EXPECT_GT(ink(collapsed, dlg.m_rcLayout[CDlgLiveRoom::RC_START_TIME]), 20); // 09:30
    // The link in amber (RGB 0xBB, 0x8F, 0x30).
    bool amber = false;
    const CRect link = dlg.m_rcLayout[CDlgLiveRoom::RC_LINK];
    for (int y = link.top; y < link.bottom && !amber; ++y)
        for (int x = link.left; x < link.right && !amber; ++x)
            amber = at(collapsed, x, y) == 0xBB8F30u;
    EXPECT_TRUE(amber);

    dlg.SetLiveInfo(1, 1, Broadcast());
    PumpFor(100);
    auto reminder = Picture("live-room-reminder", width, height);
    EXPECT_EQ(at(reminder, 400, 20), 0xBB8F30u); // the amber caption bar
    EXPECT_EQ(at(reminder, 100, 100), 0xFFFFFFu);
    EXPECT_GT(ink(reminder, dlg.m_rcLayout[CDlgLiveRoom::RC_CARD_VALUE]), 20);           // the title on the card
    EXPECT_EQ(at(reminder, dlg.m_rcLayout[CDlgLiveRoom::RC_CARD].left, 250), 0xB59130u); // the card's frame

    dlg.SendMessage(WM_LIVEROOM_TOGGLE); // to collapsed
    dlg.SendMessage(WM_LIVEROOM_TOGGLE); // expanded: the browser below the caption row
    dlg.m_bReminder = 0;
    dlg.UpdateState();
    PumpFor(100);
    ASSERT_TRUE(PumpUntil([&] { return dlg.m_htmlView.IsDocumentComplete(); }, 60000));
    PumpFor(300);
    auto expanded = Picture("live-room-expanded", width, height);
    EXPECT_EQ(at(expanded, 600, 20), 0xFFFFFFu);  // no amber bar
    EXPECT_EQ(at(expanded, 400, 200), 0x222222u); // the blank page's background
}

TEST(DlgAdTest, CreatedHiddenAndEmpty) {
    CDlgAd ad;
    ASSERT_TRUE(ad.Create(CDlgAd::IDD, nullptr));
    EXPECT_FALSE(ad.IsWindowVisible());
    EXPECT_EQ(ad.GetDlgItem(1), nullptr); // no controls
    ad.DestroyWindow();
}
