// The login paths a person takes through the login window against a tessera-server of the test's own, one row of
// the table per test (one terminal per process): the visitor link, a real account, a password longer than 16
// characters, the refusals (empty fields, a wrong password, an unknown account), no market server, the market server
// lost after login and the login again, and a remembered account after a restart. The demo account's own path is DemoLoginEndToEnd's.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/TesseraApp.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "feed/FeedTimeouts.h"
#include "login/DlgLogin.h"
#include "login/DlgNetTip.h"
#include "login/LoginDlg.h"
#include "login/LoginWndManager.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/LoopbackSocket.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "trading/ServerRetText.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/NewComboBox.h"

namespace {

using namespace demo_login;

constexpr const char* kLongPasswordAccount = "31000009";
constexpr const char* kLongPassword = "longpassword12345678901"; // 23 characters
constexpr UINT kTextEmptyAccount = 59998;
constexpr UINT kTextEmptyPassword = 59995;
constexpr UINT kTextMarketFailed = 33659;
constexpr UINT kTextNetBreak = 33725;
constexpr UINT kTextVisitorRefused = 26186;
constexpr UINT kTextTipLoggedIn = 50217;
constexpr UINT kTextTipNotLoggedIn = 50272;
constexpr int kWrongLogin = 1; // the server's result code of a wrong account or password

class LoginPathsTest : public DemoLoginFixture {
protected:
    // Clears the field and types the text, as a person does (select all, delete, type).
    void Retype(CWnd* field, const std::string& text) {
        Click(field);
        CWnd* focus = CWnd::GetFocus();
        if (auto* edit = dynamic_cast<CEdit*>(focus))
            edit->SetSel(0, -1);
        SimulateKeyInput(VK_DELETE, TRUE);
        SimulateKeyInput(VK_DELETE, FALSE);
        Type(text);
    }

    void TypeCredentials(const std::string& account, const std::string& password) {
        Retype(m_login->GetAccountBox(), account);
        Retype(m_login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD)), password);
    }

    void ClickLogin() { Click(m_login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON))); }

    // The attempt ended idle with a status line; false when it did not end in time.
    bool RefusedIdle(int ms = 30000) {
        return PumpUntil([&] { return !m_login->IsBusy() && !m_login->GetStatusText().IsEmpty(); }, ms);
    }

    // A user who chose the default modes before: the hand-over shows no first-run pop-up.
    void UserChoseModes(const std::string& account) {
        WriteFile("UserData/" + account + "/setting.ini", "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\n");
    }

    // The quote list of the default page shows the server's XAUUSD bid in one of its cells.
    bool GoldBidShown() {
        std::vector<IBusinessWnd*> lists;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
        if (lists.empty())
            return false;
        auto* report = dynamic_cast<CReportView*>(lists.front());
        CGridCtrl* grid = report ? report->m_gridManager.GetGrid() : nullptr;
        if (!grid)
            return false;
        Json::Value ask;
        ask["symbol"] = "XAUUSD";
        const Json::Value price = m_server.Hook("price", ask);
        const double bid = price["bid"].asDouble();
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            for (int col = 0; col < grid->GetColumnCount(); ++col)
                if (std::fabs(std::atof(CStringToUtf8(grid->GetItemText(row, col)).c_str()) - bid) < 0.005)
                    return true;
        return false;
    }
};

// Every window text of the window and its children, joined.
std::string AllWindowTexts(CWnd* top) {
    std::string all;
    CString text;
    top->GetWindowText(text);
    all += CStringToUtf8(text) + "\n";
    EnumChildWindows(
        top->m_hWnd,
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            CString t;
            if (CWnd* w = CWnd::FromHandle(hWnd))
                w->GetWindowText(t);
            *reinterpret_cast<std::string*>(lParam) += CStringToUtf8(t) + "\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

} // namespace

// The visitor link: the shared demo account, marked as a visitor where every window looks. The visitor sees the
// prices, cannot trade and sees no account number.
TEST_F(LoginPathsTest, TheVisitorSeesPricesCannotTradeAndSeesNoAccountNumber) {
    ASSERT_NE(StartTerminal(), nullptr);
    const std::string visitor = CStringToUtf8(GetVisitorAccount());
    ASSERT_FALSE(visitor.empty());
    UserChoseModes(visitor);
    // The fields hold another account: the link logs in as the visitor all the same.
    TypeCredentials(kAccount, "somethingelse");
    ClickAt(m_login, m_login->GetRegion(CDlgLogin::REGION_VISITOR).CenterPoint());
    EXPECT_EQ(CState::GetInstance()->m_bVisitorLogin, 1);
    ASSERT_TRUE(MainWindowCame()) << "login status: " << CStringToUtf8(m_login->GetStatusText());
    EXPECT_EQ(CConfig::GetInstance()->m_bDemo, 1);
    EXPECT_EQ(CStringToUtf8(CConfig::GetInstance()->GetUserName()), visitor);
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 20000));

    // Prices.
    EXPECT_TRUE(PumpUntil([&] { return GoldBidShown(); }, 20000)) << "the visitor sees no gold price";

    // No trade: a one-click buy is refused with the visitor's text and nothing reaches the server.
    CTradeData* store = CTradeData::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return store->IsMarketDictionaryReady(); }, 10000));
    const int positions = store->GetPositionCount();
    {
        SkinnedBoxClicker boxes;
        EXPECT_FALSE(TradeModule::PlaceFlashOrder(kGoldCode, 0, 0, 0.1));
        PumpFor(300);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], CTextRes::GetInstance()->LoadStringW(kTextVisitorRefused));
    }
    PumpFor(1000);
    EXPECT_EQ(store->GetPositionCount(), positions);

    // No account number: the trade-list pane hides its account strip, and no window of the frame names it.
    CDlgIndent* pane = controller->m_pDlgIndent;
    ASSERT_NE(pane, nullptr);
    pane->Invalidate();
    PumpFor(200);
    EXPECT_EQ(CUserUsageHabit::GetInstance()->m_bAccountHide, 1);
    EXPECT_EQ(AllWindowTexts(m_frame).find(visitor), std::string::npos) << "the frame shows the visitor's number";
    Capture(m_frame->m_hWnd, "e2e-login-visitor-main-window");
}

// A real account logs in to the real environment.
TEST_F(LoginPathsTest, ARealAccountReachesTheRealEnvironment) {
    ASSERT_NE(StartTerminal(), nullptr);
    UserChoseModes("81000001");
    TypeCredentials("81000001", "real0001");
    ClickLogin();
    ASSERT_TRUE(MainWindowCame()) << "login status: " << CStringToUtf8(m_login->GetStatusText());
    EXPECT_EQ(CConfig::GetInstance()->m_bDemo, 0);
    EXPECT_EQ(CState::GetInstance()->m_bVisitorLogin, 0);
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 20000));
    EXPECT_TRUE(PumpUntil([&] { return GoldBidShown(); }, 20000));

    // The connection tip's third line follows the trade session: logged in, then, the trade server having dropped
    // the connection (the controller's window stays), not logged in.
    CDlgNetTip* tip = CLoginWndManager::GetInstance()->GetNetTip();
    ASSERT_NE(tip, nullptr);
    tip->BuildLines();
    EXPECT_EQ(tip->GetLine(2), LoadLangText(kTextTipLoggedIn));
    Json::Value drop(Json::objectValue);
    drop["refuse_ms"] = 5000;
    ASSERT_TRUE(m_server.Hook("trade_drop", drop)["ok"].asBool());
    ASSERT_TRUE(PumpUntil([&] { return !controller->IsTradeLoggedIn(); }, 10000));
    ASSERT_NE(controller->m_hWnd, nullptr);
    tip->BuildLines();
    EXPECT_EQ(tip->GetLine(2), LoadLangText(kTextTipNotLoggedIn));
}

// A password of 23 characters reaches the trade server whole: the hidden progress window's 16-character limit
// restricts typing only.
TEST_F(LoginPathsTest, APasswordOfTwentyThreeCharactersLogsIn) {
    Json::Value account(Json::objectValue);
    account["number"] = kLongPasswordAccount;
    account["env"] = "demo";
    account["password"] = kLongPassword;
    account["group"] = 1;
    account["user_name"] = "Long Password";
    account["phone"] = "";
    account["balance"] = 1000;
    Json::Value body(Json::objectValue);
    body["fixture"]["accounts"].append(account);
    body["fixture"]["customers"] = Json::Value(Json::arrayValue);
    ASSERT_TRUE(m_server.Hook("reset", body)["ok"].asBool());
    ASSERT_EQ(std::string(kLongPassword).size(), 23u);

    ASSERT_NE(StartTerminal(), nullptr);
    UserChoseModes(kLongPasswordAccount);
    TypeCredentials(kLongPasswordAccount, kLongPassword);
    CString typed;
    m_login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD))->GetWindowText(typed);
    EXPECT_EQ(CStringToUtf8(typed), kLongPassword);
    ClickLogin();
    ASSERT_TRUE(MainWindowCame()) << "login status: " << CStringToUtf8(m_login->GetStatusText());
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 20000));
    CLoginDlg* progress = GetTradeLoginDlg();
    ASSERT_NE(progress, nullptr);
    CString kept;
    progress->GetDlgItemText(CLoginDlg::IDC_PASSWORD, kept);
    EXPECT_EQ(CStringToUtf8(kept), kLongPassword) << "the progress window cut the password";
}

// The refusals, in the order a person meets them: an empty account (59998), an empty password (59995), a wrong
// password and an unknown account (the trade server's wrong-login text). The window stays idle after each.
TEST_F(LoginPathsTest, EmptyFieldsAWrongPasswordAndAnUnknownAccountAreRefused) {
    ASSERT_NE(StartTerminal(), nullptr);
    ClickLogin();
    EXPECT_EQ(m_login->GetStatusText(), LoadLangText(kTextEmptyAccount));
    EXPECT_FALSE(m_login->IsBusy());

    TypeCredentials(kAccount, "");
    ClickLogin();
    CString emptyPassword = LoadLangText(kTextEmptyPassword);
    if (m_login->IsNewSkin())
        emptyPassword.Replace(u"\r\n", u" ");
    EXPECT_EQ(m_login->GetStatusText(), emptyPassword);
    EXPECT_FALSE(m_login->IsBusy());
    Capture(m_login->m_hWnd, "e2e-login-empty-password");

    const struct {
        const char* account;
        const char* password;
    } attempts[] = {{kAccount, "wrongpass1"}, {"39999999", "demo0001"}};
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.account);
        m_login->SetStatusText(CString());
        TypeCredentials(a.account, a.password);
        ClickLogin();
        ASSERT_TRUE(RefusedIdle()) << "the attempt did not end";
        EXPECT_EQ(m_login->GetStatusText(), GetServerRetText(kWrongLogin));
        EXPECT_FALSE(m_frame->IsWindowVisible());
        EXPECT_TRUE(m_login->IsWindowVisible());
    }
    Capture(m_login->m_hWnd, "e2e-login-wrong-password");
}

// The trade login succeeds but no market server answers: text 33659, idle, and the main window does not come.
TEST_F(LoginPathsTest, NoMarketServerEndsTheAttemptWithItsText) {
    // Nothing listens on the market ports while the test runs.
    Json::Value drop(Json::objectValue);
    drop["refuse_ms"] = 600000;
    ASSERT_TRUE(m_server.Hook("market_drop", drop)["ok"].asBool());
    ASSERT_NE(StartTerminal(), nullptr);
    TypeCredentials(kAccount, kPassword);
    ClickLogin();
    ASSERT_TRUE(RefusedIdle(150000)) << "the attempt did not end";
    EXPECT_EQ(m_login->GetStatusText(), LoadResText(kTextMarketFailed));
    EXPECT_FALSE(m_frame->IsWindowVisible());
    Capture(m_login->m_hWnd, "e2e-login-no-market-server");
}

// The market server goes away after login and stays away: the feed gives up (state 4, after a shortened wait), the
// frame goes back to the login window with text 33725, and once the server is back the user logs in again.
TEST_F(LoginPathsTest, ALostMarketServerBringsBackTheLoginWindowAndTheUserLogsInAgain) {
    const FeedTimeouts saved = GetFeedTimeouts();
    FeedTimeouts shortWaits = saved;
    shortWaits.retryInterval = std::chrono::milliseconds(300);
    shortWaits.failAfter = std::chrono::milliseconds(3000);
    SetFeedTimeouts(shortWaits);
    ASSERT_NE(StartTerminal(), nullptr);
    UserChoseModes(kAccount);
    TypeCredentials(kAccount, kPassword);
    ClickLogin();
    ASSERT_TRUE(MainWindowCame()) << "login status: " << CStringToUtf8(m_login->GetStatusText());
    ASSERT_TRUE(PumpUntil([&] { return GoldBidShown(); }, 20000));

    constexpr int kRefuseMs = 8000;
    Json::Value drop(Json::objectValue);
    drop["refuse_ms"] = kRefuseMs;
    ASSERT_TRUE(m_server.Hook("market_drop", drop)["ok"].asBool());
    // While the feed still tries, the frame stays up.
    ASSERT_TRUE(PumpUntil([] { return CState::GetInstance()->m_nMarketState == NET_STATE_DISCONNECTED; }, 10000));
    EXPECT_TRUE(m_frame->IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return m_login->IsWindowVisible(); }, 30000)) << "the login window did not come back";
    EXPECT_FALSE(m_frame->IsWindowVisible());
    EXPECT_EQ(m_login->GetStatusText(), LoadResText(kTextNetBreak));
    EXPECT_FALSE(m_login->IsBusy());
    EXPECT_EQ(CConfig::GetInstance()->m_bMainWindowEntered, 0);
    Capture(m_login->m_hWnd, "e2e-login-market-lost");
    SetFeedTimeouts(saved);

    // The server listens again (on a busy machine its timer may fire late): the user logs in once it takes a
    // connection, as before, and sees prices.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const int fd = ConnectLoopback(m_server.Port("market_demo"));
            if (fd < 0)
                return false;
            close(fd);
            return true;
        },
        kRefuseMs + 30000))
        << "the market server did not listen again";
    // The account box still holds the account; the user types the password again.
    CString account;
    m_login->GetAccountBox()->GetWindowText(account);
    EXPECT_EQ(CStringToUtf8(account), kAccount);
    m_login->SetStatusText(CString());
    Retype(m_login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD)), kPassword);
    ClickLogin();
    ASSERT_TRUE(MainWindowCame()) << "login status: " << CStringToUtf8(m_login->GetStatusText());
    EXPECT_FALSE(m_login->IsWindowVisible());
    EXPECT_TRUE(PumpUntil([&] { return GoldBidShown(); }, 20000));
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 20000));
}

// The remember-me box ticked at a login: a second run of the program on the same folder shows the account with its
// password in the account box. The second run is a child process of this test program (its own instance lock).
TEST_F(LoginPathsTest, ARememberedAccountComesBackAfterARestart) {
    ASSERT_NE(StartTerminal(), nullptr);
    ASSERT_FALSE(m_login->IsNewSkin());
    TypeCredentials(kAccount, kPassword);
    ClickAt(m_login, m_login->GetRegion(CDlgLogin::REGION_REMEMBER).CenterPoint()); // the window draws the mark
    auto* remember = static_cast<CButton*>(m_login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_REMEMBER)));
    ASSERT_EQ(remember->GetCheck(), BST_CHECKED);
    ClickLogin();
    ASSERT_TRUE(MainWindowCame()) << "login status: " << CStringToUtf8(m_login->GetStatusText());

    std::string output;
    const int status = RunSecondProgram("TESSERA_LOGIN_SECOND_RUN", "LoginSecondRun.*", output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find(std::string("account=") + kAccount + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("password_remembered=1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("remember=1\n"), std::string::npos) << output;
}

// The account server's advertisement: with the new skin and [source] LoginEnable set, the login window asks the
// demo platform for its picture, which fills the picture side of the window and links to the platform's page.
TEST_F(LoginPathsTest, TheLoginWindowShowsTheAccountServersAdvertisement) {
    const CString ini = GetAppDir() + u"config/qdclt.ini";
    WritePrivateProfileString(u"FUNCCTL", u"newloginbk", u"1", ini);
    WritePrivateProfileString(u"source", u"LoginEnable", u"1", ini);
    ASSERT_NE(StartTerminal(), nullptr);
    ASSERT_TRUE(m_login->IsNewSkin());
    ASSERT_TRUE(
        PumpUntil([&] { return !m_login->m_strAdFile.IsEmpty() && PathFileExists(m_login->m_strAdFile); }, 20000));
    EXPECT_EQ(m_login->m_strAdFile, GetAppDir() + u"ad/1000.bmp");
    EXPECT_EQ(CStringToUtf8(m_login->m_strAdTitle), "注册模拟账户");
    const std::string link = CStringToUtf8(m_login->m_strAdLink);
    EXPECT_EQ(link.rfind("http://127.0.0.1:", 0), 0u) << link;
    EXPECT_NE(link.find("/regdemo"), std::string::npos) << link; // the environment of the window, real before a choice

    // The banner's gold bars stand in the picture side; the form's side keeps its own face.
    const Picture picture = Capture(m_login->m_hWnd, "e2e-login-advertisement");
    const CRect ad = m_login->GetRegion(CDlgLogin::REGION_AD);
    auto gold = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 150 && GetBValue(c) < 140; };
    EXPECT_GT(picture.Count(ad, gold), ad.Width() * ad.Height() / 40) << "no banner in the picture side";
    const CRect form(ad.right, ad.top, picture.width, picture.height);
    EXPECT_LT(picture.Count(form, gold), form.Width() * form.Height() / 200);
}

// The second run of the test above (skipped unless that test starts it): the program's start on the folder the
// first run left, and what its login window shows.
TEST(LoginSecondRun, ShowsTheRememberedAccount) {
    if (!std::getenv("TESSERA_LOGIN_SECOND_RUN"))
        GTEST_SKIP() << "run by ARememberedAccountComesBackAfterARestart";
    auto* app = new CTesseraApp; // lives until the process ends
    ASSERT_TRUE(app->InitInstance());
    CDlgLogin* login = CLoginWndManager::GetInstance()->GetLoginDlg();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(login->IsWindowVisible());
    PumpFor(200);
    CString account, password;
    login->GetAccountBox()->GetWindowText(account);
    login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD))->GetWindowText(password);
    const auto* remember = static_cast<CButton*>(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_REMEMBER)));
    std::printf("account=%s\npassword_remembered=%d\nremember=%d\n", CStringToUtf8(account).c_str(),
                CStringToUtf8(password) == kPassword ? 1 : 0, remember->GetCheck() == BST_CHECKED ? 1 : 0);
    std::fflush(stdout);
    Capture(login->m_hWnd, "e2e-login-remembered-account");
}
