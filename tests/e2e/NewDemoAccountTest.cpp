// A customer with a real account and no demo account switches to the demo environment against a tessera-server of the
// test's own: the platform answers that the customer has no demo account, the terminal opens one through the web
// (/account/web), logs in to it and trades on it at once (before, the new account's trade login was refused with
// 101 until the platform restarted, and the switch ended in a message box).

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "login/DlgLogin.h"
#include "ui/skin/NewComboBox.h"
#include "login/DlgLoginSM.h"
#include "login/LoginDlg.h"
#include "login/LoginWndManager.h"
#include "platform/Encoding.h"
#include "src/trading/SessionTestSupport.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "frame/MainFrame.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"

namespace {

using namespace demo_login;

constexpr const char* kCustomersRealAccount = "81000002"; // its customer (phone 13800000003) has no demo account
constexpr const char* kCustomersRealPassword = "real0002";
constexpr const char* kNewDemoAccount = "31000005"; // the next demo number after the fixture's 31000004
constexpr UINT kTextSwitchDemo = 7163;

class NewDemoAccountEndToEnd : public DemoLoginFixture {};

} // namespace

TEST_F(NewDemoAccountEndToEnd, ARealCustomersNewDemoAccountTradesAtOnce) {
    // Both users chose their default modes before: the hand-overs show no first-run pop-up.
    for (const char* account : {kCustomersRealAccount, kNewDemoAccount})
        WriteFile(std::string("UserData/") + account + "/setting.ini",
                  "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=1772438400\n");
    CDlgLogin* login = StartTerminal();
    ASSERT_NE(login, nullptr);
    Click(login->GetAccountBox());
    Type(kCustomersRealAccount);
    Click(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD)));
    Type(kCustomersRealPassword);
    Click(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON)));
    ASSERT_TRUE(MainWindowCame()) << "login status: " << CStringToUtf8(login->m_strStatus);
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    CTradeData* store = CTradeData::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn() && store->IsMarketDictionaryReady(); }, 20000));
    ASSERT_EQ(CConfig::GetInstance()->m_bDemo, 0);

    // The user picks the demo environment in the top bar's switch menu; no message box may come on the way.
    BoxCloser boxes;
    CTopLogoWnd& topBar = m_frame->GetTitleBar().m_wndTopLogo;
    topBar.SendMessage(WM_COMMAND, ID_SWITCH_TO_DEMO, 0);
    auto switched = [&] {
        return !controller->m_bSwitchPending && controller->IsTradeLoggedIn() &&
               CStringToUtf8(store->GetLoginName()) == kNewDemoAccount;
    };
    ASSERT_TRUE(PumpUntil(switched, 60000))
        << "the switch did not finish; login status: " << CStringToUtf8(GetTradeLoginDlg()->m_strStatus)
        << (boxes.texts.empty() ? "" : "; message box: " + CStringToUtf8(boxes.texts.front()));
    if (CDlgLoginSM* notice = CLoginWndManager::GetInstance()->GetLoginSM(); notice && notice->IsWindowVisible())
        Click(notice->GetDlgItem(IDOK));
    for (const CString& text : boxes.texts)
        ADD_FAILURE() << "message box: " << CStringToUtf8(text);
    EXPECT_EQ(CConfig::GetInstance()->m_bDemo, 1);
    EXPECT_EQ(controller->GetEnvironment(), CString(u"Demo"));
    // The top bar names the demo environment.
    CString switchText;
    topBar.m_buttons[CTopLogoWnd::kSwitch].GetWindowText(switchText);
    EXPECT_EQ(switchText, LoadResText(kTextSwitchDemo));
    const std::string log = OwnLogText();
    EXPECT_NE(log.find(std::string("SwitchLoginEx: . bReal=0, account=") + kNewDemoAccount), std::string::npos);

    // A trade on the new account goes through at once, and the platform's records hold it.
    ASSERT_TRUE(PumpUntil([&] { return store->IsMarketDictionaryReady(); }, 20000));
    const int positions = store->GetPositionCount();
    ASSERT_TRUE(TradeModule::PlaceFlashOrder(kGoldCode, 0, 0, 0.1));
    ASSERT_TRUE(PumpUntil([&] { return store->GetPositionCount() == positions + 1; }, 20000));
    Json::Value ask(Json::objectValue);
    ask["account_id"] = Json::Int64(store->GetUser().nID);
    const Json::Value state = m_server.Hook("account_state", ask);
    ASSERT_TRUE(state["ok"].asBool()) << state;
    ASSERT_EQ(state["positions"].size(), 1u) << state;
    EXPECT_EQ(state["positions"][0]["symbol"].asString(), "XAUUSD");
    EXPECT_EQ(OwnLogText().find(kCustomersRealPassword), std::string::npos);
}
