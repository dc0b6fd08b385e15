// The trade-list pane's account hide switch: each click hides the figures or shows them again, the setting follows,
// the switch's picture follows the state in the light theme, and a visitor login leaves everything as it is.

#include <gtest/gtest.h>

#include "../../../support/Pump.h"
#include "../../../support/Snapshot.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/TradeTestSupport.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"

namespace {

class AccountHideSwitchTest : public TradeSideTest {
protected:
    ProgramFolderLock folderLock; // setting.ini lives in the program folder
    CDlgIndent pane;

    void SetUp() override {
        TradeSideTest::SetUp();
        // The pane's labels are drawn from the built texts whether or not another test linked them first.
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
        RegisterResourceImages();
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CState::GetInstance()->m_bVisitorLogin = 0;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
        CUserUsageHabit::GetInstance()->m_nTheme = 1;
        ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
        pane.SetWindowPos(nullptr, 0, 0, 1200, 320, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        pane.DestroyWindow();
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
        CUserUsageHabit::GetInstance()->m_nTheme = 0;
        CState::GetInstance()->m_bVisitorLogin = 0;
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        TradeSideTest::TearDown();
    }
};

TEST_F(AccountHideSwitchTest, ClicksToggleTheFiguresAndTheSetting) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const struct {
        const char* name;
        int visitor;
        bool hidden;
        int states; // looks of the switch's picture
    } clicks[] = {
        {"hides", 0, true, 3},
        {"shows again", 0, false, 4},
        {"hides again", 0, true, 3},
        {"a visitor changes nothing", 1, true, 3},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        CState::GetInstance()->m_bVisitorLogin = c.visitor;
        pane.SendMessage(WM_USER + 517, 0, 0);
        EXPECT_EQ(pane.m_bAccountHide != FALSE, c.hidden);
        EXPECT_EQ(habit->m_bAccountHide, c.hidden ? 1 : 0);
        EXPECT_EQ(habit->GetSettingInt(u"IndentInfo", u"AccountHide", -1), c.hidden ? 1 : 0);
        EXPECT_EQ(pane.m_buttonAccountHide.m_Image.GetStateCount(), c.states);
    }
    // The switch stands at the right end of the account column's first row.
    CRect rc;
    pane.m_buttonAccountHide.GetWindowRect(&rc);
    pane.ScreenToClient(&rc);
    const CRect label = pane.StripLabelRect(0);
    EXPECT_EQ(rc, CRect(219, label.top + 2, 239, label.top + 22));

    // The hidden switch's picture: the struck-out eye's dark ink, inside the switch only.
    pane.Invalidate();
    pane.UpdateWindow();
    PumpFor(30);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(CaptureWindowPixels(pane.m_hWnd, pixels, width, height));
    SaveSnapshot("indent-account-hidden-switch", width, height, pixels.data(), width * 4);
    const auto count = [&](const CRect& box, std::uint32_t rgb) {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                n += (pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) == rgb;
        return n;
    };
    EXPECT_GT(count(rc, 0x2B3A4A), 3);
    // None beside it nor below the deposit button under it (whose picture is the configuration's and may share
    // the ink).
    CRect deposit;
    pane.m_buttonDeposit.GetWindowRect(&deposit);
    pane.ScreenToClient(&deposit);
    EXPECT_EQ(deposit.left, rc.left);
    EXPECT_EQ(count(CRect(0, 0, rc.left - 2, height), 0x2B3A4A), 0);
    EXPECT_EQ(count(CRect(rc.left, deposit.bottom + 2, 240, height), 0x2B3A4A), 0);
}

// The strip keeps the setting in the habits object's copy and reads the file again only for another user: after a
// change of login, that user's own setting masks the figures or shows them.
TEST_F(AccountHideSwitchTest, AnotherUsersSettingIsReadWhenTheUserChanges) {
    CConfig* config = CConfig::GetInstance();
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const CString user = config->m_strLoginAccount;
    pane.UpdateAccountStrip();
    EXPECT_FALSE(pane.m_bAccountHide);

    config->m_strLoginAccount = u"31000002";
    habit->SetSettingInt(u"IndentInfo", u"AccountHide", 1); // that user's file, as an earlier run left it
    pane.UpdateAccountStrip();
    EXPECT_TRUE(pane.m_bAccountHide);
    EXPECT_EQ(habit->m_bAccountHide, 1);
    habit->SetSettingInt(u"IndentInfo", u"AccountHide", 0); // left as other tests expect it

    config->m_strLoginAccount = user;
    pane.UpdateAccountStrip();
    EXPECT_FALSE(pane.m_bAccountHide);
    EXPECT_EQ(habit->m_bAccountHide, 0);
}

} // namespace
