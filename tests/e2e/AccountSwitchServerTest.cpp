// The whole terminal switches from the demo account to the customer's real account against a tessera-server of the
// test's own: the top bar's switch asks the login config centre and the bound accounts, the platform answers that
// the typed password is the real account's too (service code 4108), and the session logs out of the demo account and
// logs in to the real one. What the real account's session then shows must be the real account's: its balance and
// (no) positions, its stored time zone, the real environment.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <string>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "login/DlgLoginSM.h"
#include "login/LoginDlg.h"
#include "login/LoginWndManager.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "src/trading/SessionTestSupport.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "trade/tickets/DlgOdd.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "frame/MainFrame.h"
#include "frame/QDStatusBar.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"

namespace {

using namespace demo_login;

constexpr const char* kRealAccount = "81000001"; // the real account bound to the demo account's customer
constexpr double kRealBalance = 20000;
constexpr int kRealZone = 3; // the real account's stored display zone
constexpr UINT kTextSwitchReal = 7160;

class AccountSwitchEndToEnd : public DemoLoginFixture {
protected:
    // The shipped fixture with the real account taking the demo account's password, so the bound-account query
    // answers that the typed password is accepted for it.
    void GiveTheRealAccountTheDemoPassword() { ResetAccountField(kRealAccount, "password", kPassword); }
};

} // namespace

TEST_F(AccountSwitchEndToEnd, DemoToRealWithTheAcceptedPasswordLogsInToTheRealAccount) {
    GiveTheRealAccountTheDemoPassword();
    if (HasFatalFailure())
        return;
    WriteFile(std::string("UserData/") + kRealAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=1772438400\n[GMT]\nTimeZone=" +
                  std::to_string(kRealZone) + "\n");
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    CTradeData* store = CTradeData::GetInstance();
    ASSERT_NE(GetDisplayTimeZone(), kRealZone);

    // A trade of the demo account: its position must not outlive the switch.
    Json::Value step;
    step["advance_ms"] = 2000;
    ASSERT_TRUE(m_server.Hook("clock", step)["ok"].asBool());
    const int demoPositions = store->GetPositionCount();
    ASSERT_TRUE(TradeModule::PlaceFlashOrder(kGoldCode, 0, 0, 0.1));
    ASSERT_TRUE(PumpUntil([&] { return store->GetPositionCount() == demoPositions + 1; }, 20000));
    // The order ticket's product list as a ticket opened on the demo account left it.
    ASSERT_NE(controller->m_pDlgOdd, nullptr);
    controller->m_pDlgOdd->m_comboProduct.AddString(u"XAUUSD");

    // The user picks the real environment in the top bar's switch menu. No message box may come on the way (one
    // that did is closed and named, so the test fails instead of waiting for it).
    BoxCloser boxes;
    CTopLogoWnd& topBar = m_frame->GetTitleBar().m_wndTopLogo;
    topBar.SendMessage(WM_COMMAND, ID_SWITCH_TO_REAL, 0);
    auto switched = [&] {
        return !controller->m_bSwitchPending && controller->m_bMainShown &&
               CStringToUtf8(store->GetLoginName()) == kRealAccount;
    };
    ASSERT_TRUE(PumpUntil(switched, 60000))
        << "the switch did not finish; login status: " << CStringToUtf8(GetTradeLoginDlg()->m_strStatus)
        << (boxes.texts.empty() ? "" : "; message box: " + CStringToUtf8(boxes.texts.front()));
    // A risk notice the login window's hand-over may show is agreed to, as on the first login.
    if (CDlgLoginSM* notice = CLoginWndManager::GetInstance()->GetLoginSM(); notice && notice->IsWindowVisible())
        Click(notice->GetDlgItem(IDOK));

    for (const CString& text : boxes.texts)
        ADD_FAILURE() << "message box: " << CStringToUtf8(text);
    const std::string log = OwnLogText();
    EXPECT_NE(log.find("SwitchLoginEx: . bReal=1, account=81000001"), std::string::npos);
    EXPECT_LT(log.find("SwitchLoginEx:"), log.find("switch account success"));
    EXPECT_TRUE(controller->IsTradeLoggedIn());
    EXPECT_FALSE(controller->m_bSwitchPending);
    EXPECT_EQ(CStringToUtf8(store->GetLoginName()), kRealAccount);
    EXPECT_EQ(CConfig::GetInstance()->m_bDemo, 0);
    EXPECT_EQ(controller->GetEnvironment(), CString(u"Real"));
    // The real account's own figures and lists: none of the demo account's positions.
    EXPECT_TRUE(PumpUntil([&] { return std::fabs(store->GetAccount().Balance - kRealBalance) < 0.005; }, 10000))
        << store->GetAccount().Balance;
    EXPECT_EQ(store->GetPositionCount(), 0);
    // The top bar names the real environment; the status bar's zone is the real user's.
    CString switchText;
    topBar.m_buttons[CTopLogoWnd::kSwitch].GetWindowText(switchText);
    EXPECT_EQ(switchText, LoadResText(kTextSwitchReal));
    EXPECT_EQ(GetDisplayTimeZone(), kRealZone);
    CTradeComboboxEx& zones = m_frame->GetStatusBar().GetZoneBox();
    ASSERT_TRUE(zones.m_hWnd);
    EXPECT_EQ(zones.GetCurSel(), kRealZone + 12);
    // The ticket's product list of the demo account is emptied.
    EXPECT_EQ(controller->m_pDlgOdd->m_comboProduct.GetCount(), 0);
    EXPECT_TRUE(m_frame->IsWindowVisible());
    // The message channel was dropped with the demo session and logs in again for the real account once the report
    // page's web login for it gave a session.
    EXPECT_TRUE(
        PumpUntil([&] { return controller->GetChannelState(1) == CBullionTraderDlg::CHANNEL_LOGGED_IN; }, 20000))
        << "message channel state " << controller->GetChannelState(1);
    EXPECT_EQ(OwnLogText().find(kPassword), std::string::npos);
}
