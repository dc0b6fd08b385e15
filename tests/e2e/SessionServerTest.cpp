// The session controller against a tessera-server of the test's own: a whole account login, the loss of a
// logged-in session and its reconnect, refused logins, and the forced logouts of the platform (kick, disabled
// account). The controller's timers run on the test clock, so countdowns and keep-alives are moved on, never waited
// for; the server's answers are waited for with the message loop running.

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Config.h"
#include "localdb/RudevaVidov.h"
#include "login/LoginDlg.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "session/QdConSession.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "support/DemoLogin.h"
#include "support/DemoServer.h"
#include "support/Pump.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "trading/ServerRetText.h"
#include "tradedata/TradeData.h"
#include "trading/TradeEntryHelpers.h"
#include "trading/TradeMessageCenter.h"
#include "trading/TradeMessages.h"

namespace {

using demo_login::kAccount;
using demo_login::kPassword;
constexpr int kLoginCode = 0x1307;     // the account login, as the platform's hooks name requests
constexpr int kKeepAliveCode = 0x1008; // the keep-alive request
constexpr int kPositionListCode = 0x1905;
constexpr int kOrderAddCode = 0x1701; // a new order

CString Text(UINT id) {
    return CTextRes::GetInstance()->LoadStringW(id);
}

class SessionServerTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts(0);
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        WriteConfigCopies(CStringToUtf8(GetAppDir()), m_server.Ports());
        CConfig::GetInstance()->m_bLoginFromBackup = 0;
        CConfig::GetInstance()->m_bUseBackupTradeList = 0;
        CState::GetInstance()->m_bVisitorLogin = 0;
        UseTestClock(TRUE);
    }
    void TearDown() override {
        CloseSessionController();
        UseTestClock(FALSE);
        CState::GetInstance()->m_bVisitorLogin = 0;
        m_server.Stop();
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }

    // Starts the trading module with the account and waits for the main window's hand-over.
    CBullionTraderDlg* LogIn(const char* password = kPassword) {
        BullionTradeStart(nullptr, kAccount, password, 0, TRUE, u"Demo");
        CBullionTraderDlg* controller = GetBullionTraderDlg();
        if (controller)
            PumpUntil([&] { return controller->m_bMainShown; }, 30000);
        return controller;
    }
    bool Hook(const std::string& name, const std::string& body) {
        Json::Value value;
        Json::Reader().parse(body, value);
        const Json::Value answer = m_server.Hook(name, value);
        EXPECT_TRUE(answer["ok"].asBool()) << name << ": " << answer.toStyledString();
        return answer["ok"].asBool();
    }
    // The trade channel is lost and waits for its reconnect.
    static bool WaitingToReconnect(const CBullionTraderDlg* controller) {
        return controller->GetChannelState(0) == CBullionTraderDlg::CHANNEL_IDLE &&
               IsTimerRunning(controller->m_hWnd, TIMER_TRADE_COUNTDOWN);
    }
    // The login progress states of the trade channel, in the order the log has them.
    static std::vector<int> ProgressStates(const TestLog& log) {
        std::vector<int> states;
        const std::string text = log.Text();
        const std::string marker = "login progress: channel 0, state ";
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
            states.push_back(std::stoi(text.substr(at + marker.size())));
        return states;
    }

    DemoServer m_server;
};

TEST_F(SessionServerTest, AccountLoginReachesTheMainWindowOnceAndKeepsItsSecrets) {
    TestLog log("e2e-session-login");
    CBullionTraderDlg* controller = LogIn();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->m_bMainShown) << "login status: " << CStringToUtf8(GetTradeLoginDlg()->m_strStatus);
    EXPECT_TRUE(controller->IsTradeLoggedIn());
    EXPECT_TRUE(controller->IsReconnectArmed());
    // Logged in twice over: by the login reply and by the login information that follows it.
    EXPECT_EQ(ProgressStates(log), (std::vector<int>{0, 2, 3, 5, 6, 6}));
    // The group's symbols came in pages.
    EXPECT_FALSE(CTradeData::GetInstance()->GetProducts().empty());
    // Keep-alive every 10 s, each answered by the platform.
    UINT period = 0;
    ASSERT_TRUE(IsTimerRunning(controller->m_hWnd, TIMER_TRADE_KEEPALIVE, &period));
    EXPECT_EQ(period, 10000u);
    for (int round = 0; round < 2; ++round) {
        const DWORD before = controller->GetKeepAliveTick(0);
        AdvanceTestClock(10000);
        EXPECT_TRUE(PumpUntil([&] { return controller->GetKeepAliveTick(0) != before; }, 10000)) << round;
    }
    // Neither the password nor the session token reaches the log.
    const std::string token = CStringToUtf8(controller->GetSessionToken());
    ASSERT_FALSE(token.empty());
    EXPECT_FALSE(log.Has(kPassword));
    EXPECT_FALSE(log.Has(token));
}

// A logged-in session the platform drops waits 5 to 20 s and connects to the same server again; a login refused
// on the way back takes its code's path: 14 logs out and counts down again, 36 gives up.
TEST_F(SessionServerTest, ALostSessionReconnectsToTheSameServerUnlessTheLoginIsRefusedWith36) {
    struct Case {
        const char* what;
        int refusal; // 0: the login back is taken
        bool loggedInAgain;
        bool countingDownAgain;
    } cases[] = {
        {"login back taken", 0, true, false},
        {"login back refused with 14", 14, false, true},
        {"login back refused with 36", 36, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLog log("e2e-session-loss");
        CBullionTraderDlg* controller = LogIn();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(controller->m_bMainShown);
        const int index = controller->GetServerIndex(0);
        if (c.refusal)
            Hook("trade_reject", "{\"code\":" + std::to_string(kLoginCode) + ",\"account\":\"" + kAccount +
                                     "\",\"count\":1,\"result\":" + std::to_string(c.refusal) + "}");
        Hook("trade_drop", std::string("{\"account\":\"") + kAccount + "\"}");
        ASSERT_TRUE(PumpUntil([&] { return WaitingToReconnect(controller); }, 10000));
        const int countdown = controller->GetTradeCountdown();
        EXPECT_GE(countdown, 5);
        EXPECT_LE(countdown, 20);
        AdvanceTestClock(static_cast<DWORD>(countdown) * 1000 + 1000);
        EXPECT_EQ(controller->GetServerIndex(0), index);
        if (c.loggedInAgain) {
            EXPECT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 20000));
        } else {
            ASSERT_TRUE(PumpUntil([&] { return log.Has("state 7, code " + std::to_string(c.refusal)); }, 20000));
            PumpFor(100);
            EXPECT_FALSE(controller->IsTradeLoggedIn());
            EXPECT_EQ(GetTradeLoginDlg()->m_strStatus, GetServerRetText(c.refusal));
            EXPECT_EQ(IsTimerRunning(controller->m_hWnd, TIMER_TRADE_COUNTDOWN) != FALSE, c.countingDownAgain);
            EXPECT_EQ(controller->IsReconnectArmed() != FALSE, c.countingDownAgain);
        }
        controller->SendMessage(WM_CLOSE, 0, 0);
        delete controller;
        ResetTradeSide();
    }
}

// The platform drops the session and refuses connections for a while: the reconnect fails over the list (one
// server here), the failure is reported and the controller counts down again instead of giving up.
TEST_F(SessionServerTest, AReconnectToARefusingPlatformCountsDownAgain) {
    TestLog log("e2e-session-refusing");
    CBullionTraderDlg* controller = LogIn();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->m_bMainShown);
    ASSERT_TRUE(Hook("trade_drop", "{\"env\":\"demo\",\"refuse_ms\":600000}"));
    ASSERT_TRUE(PumpUntil([&] { return WaitingToReconnect(controller); }, 10000));
    const std::size_t failures = log.Count("OnConnect Fail!");
    AdvanceTestClock(static_cast<DWORD>(controller->GetTradeCountdown()) * 1000 + 1000);
    ASSERT_TRUE(PumpUntil([&] { return log.Count("OnConnect Fail!") > failures; }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return WaitingToReconnect(controller); }, 10000));
    EXPECT_FALSE(controller->IsTradeLoggedIn());
    EXPECT_TRUE(controller->IsReconnectArmed());
}

// A refused login and a refused list of the login both end the attempt with the code in the text; the refused list
// comes after a login that armed the reconnect, so a countdown follows.
TEST_F(SessionServerTest, RefusalsEndTheLoginWithTheirCode) {
    struct Case {
        const char* what;
        const char* password;
        int listRefusal; // 0: none
        int code;
        bool countdown;
    } cases[] = {
        {"wrong password", "wrong-password", 0, 1, false},
        {"position list refused", kPassword, 7, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLog log("e2e-session-refused");
        if (c.listRefusal)
            Hook("trade_reject", "{\"code\":" + std::to_string(kPositionListCode) + ",\"account\":\"" + kAccount +
                                     "\",\"count\":1,\"result\":" + std::to_string(c.listRefusal) + "}");
        BullionTradeStart(nullptr, kAccount, c.password, 0, TRUE, u"Demo");
        CBullionTraderDlg* controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return log.Has("state 7, code " + std::to_string(c.code)); }, 30000));
        PumpFor(100);
        EXPECT_FALSE(controller->IsTradeLoggedIn());
        EXPECT_FALSE(controller->m_bMainShown);
        const CString status = GetTradeLoginDlg()->m_strStatus;
        EXPECT_NE(status.Find(CString(u"(") + Utf8ToCString(std::to_string(c.code)) + u")"), -1)
            << CStringToUtf8(status);
        EXPECT_EQ(IsTimerRunning(controller->m_hWnd, TIMER_TRADE_COUNTDOWN) != FALSE, c.countdown);
        EXPECT_FALSE(log.Has("wrong-password"));
        controller->SendMessage(WM_CLOSE, 0, 0);
        delete controller;
        ResetTradeSide();
    }
}

// The platform's forced logouts: the re-login prompt by reason, no reconnect afterwards, even once the platform has
// ended the session.
TEST_F(SessionServerTest, AForcedLogoutPromptsByReasonAndNeverReconnects) {
    struct Case {
        const char* what;
        const char* hook;
        std::string body;
        UINT prompt;
    } cases[] = {
        {"kicked for another login", "kick", std::string("{\"account\":\"") + kAccount + "\",\"reason\":1}", 26012},
        {"kicked by the dealer", "kick", std::string("{\"account\":\"") + kAccount + "\",\"reason\":3}", 62576},
        {"account disabled", "disable", std::string("{\"account\":\"") + kAccount + "\",\"enabled\":false}", 26012},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLog log("e2e-session-kick");
        CBullionTraderDlg* controller = LogIn();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(controller->m_bMainShown);
        const std::size_t connects = log.Count("Connect IP:");
        ASSERT_TRUE(Hook(c.hook, c.body));
        // The prompt stays; the kick mark lasts only until the connection is closed (the platform closes it two
        // seconds later), which a loaded machine may handle in the same pass of the loop as the notice.
        ASSERT_TRUE(PumpUntil([&] { return !controller->m_strReLoginPrompt.IsEmpty(); }, 30000));
        EXPECT_EQ(controller->m_strReLoginPrompt, Text(c.prompt));
        EXPECT_FALSE(controller->IsReconnectArmed());
        // The platform ends the session two seconds later; nothing connects again.
        Hook("clock", "{\"advance_ms\":3000}");
        PumpFor(300);
        AdvanceTestClock(60000);
        PumpFor(300);
        EXPECT_EQ(controller->GetChannelState(0), CBullionTraderDlg::CHANNEL_IDLE);
        EXPECT_EQ(log.Count("Connect IP:"), connects);
        EXPECT_FALSE(IsTimerRunning(controller->m_hWnd, TIMER_TRADE_COUNTDOWN));
        controller->SendMessage(WM_CLOSE, 0, 0);
        delete controller;
        ResetTradeSide();
        Hook("disable", std::string("{\"account\":\"") + kAccount + "\",\"enabled\":true}");
    }
}

// The symbol list stored under the version the platform announces is used again: no request while the version
// holds, a request once the platform has changed a symbol, and a request when the stored copy is damaged.
TEST_F(SessionServerTest, StoredSymbolListIsUsedWhileItsVersionHolds) {
    ASSERT_TRUE(CRudevaVidov::GetInstance()->OpenDb(Utf8ToCString(kAccount)));
    std::uint32_t group = 0;
    const auto damage = [&] {
        tagTradeInfoDB record;
        record.nType = 0;
        record.nGroupId = group;
        ASSERT_TRUE(CRudevaVidov::GetInstance()->LoadTradeInfoBlobInfo1(&record));
        std::vector<BYTE> bytes(record.nLength);
        record.pData = bytes.data();
        ASSERT_TRUE(CRudevaVidov::GetInstance()->LoadTradeInfoBlobInfo1(&record));
        bytes[bytes.size() / 2] ^= 0x5A;
        CRudevaVidov::GetInstance()->SaveTradeInfoBlobInfo1(&record);
    };
    struct Step {
        const char* what;
        std::function<void()> before;
        bool requested;
    } steps[] = {
        {"nothing stored", [] {}, true},
        {"version unchanged", [] {}, false},
        {"a symbol changed on the platform",
         [&] { Hook("symbol_edit", R"({"action":"update","group":1,"symbol":"XAUUSD","fields":{"spread":41}})"); },
         true},
        {"stored again under the new version", [] {}, false},
        {"stored copy damaged", damage, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        TestLog log("e2e-session-lists");
        CBullionTraderDlg* controller = LogIn();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(controller->m_bMainShown);
        const std::string text = log.Text();
        const std::size_t line = text.find("GroupListVer: Symbol Need request");
        ASSERT_NE(line, std::string::npos);
        const std::string symbolLine = text.substr(line, text.find('\n', line) - line);
        EXPECT_NE(symbolLine.find(step.requested ? "bNeedReq = 1" : "bNeedReq = 0"), std::string::npos) << symbolLine;
        EXPECT_FALSE(CTradeData::GetInstance()->GetProducts().empty());
        group = controller->m_uLoginGroupId;
        controller->SendMessage(WM_CLOSE, 0, 0);
        delete controller;
        ResetTradeSide();
    }
    CRudevaVidov::GetInstance()->CloseDb();
}

// The platform stops answering keep-alives: the session is lost 180 s after the last answer, not before, and the
// controller counts down to its reconnect.
TEST_F(SessionServerTest, UnansweredKeepAlivesLoseTheSession180SecondsAfterTheLastAnswer) {
    TestLog log("e2e-session-keepalive");
    CBullionTraderDlg* controller = LogIn();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->m_bMainShown);
    // One answered round, then every answer swallowed.
    const DWORD before = controller->GetKeepAliveTick(0);
    AdvanceTestClock(10000);
    ASSERT_TRUE(PumpUntil([&] { return controller->GetKeepAliveTick(0) != before; }, 10000));
    ASSERT_TRUE(Hook("trade_delay", "{\"code\":" + std::to_string(kKeepAliveCode) + ",\"account\":\"" + kAccount +
                                        "\",\"count\":1000,\"swallow\":true}"));
    for (int step = 0; step < 17; ++step) {
        AdvanceTestClock(10000);
        PumpFor(20);
    }
    EXPECT_TRUE(controller->IsTradeLoggedIn());
    EXPECT_FALSE(log.Has("KEEPALIVE timeout DestroySocket"));
    AdvanceTestClock(10000); // 180 s after the last answer
    EXPECT_TRUE(PumpUntil([&] { return log.Has("KEEPALIVE timeout DestroySocket"); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return WaitingToReconnect(controller); }, 10000));
}

// Visitors share their account: a forced logout does not concern them.
TEST_F(SessionServerTest, AVisitorIgnoresAForcedLogout) {
    TestLog log("e2e-session-visitor");
    CBullionTraderDlg* controller = LogIn();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->m_bMainShown);
    CState::GetInstance()->m_bVisitorLogin = 1;
    ASSERT_TRUE(Hook("kick", std::string("{\"account\":\"") + kAccount + "\",\"reason\":1}"));
    // The platform ends the session all the same: what follows is a loss, with its reconnect.
    Hook("clock", "{\"advance_ms\":3000}");
    ASSERT_TRUE(PumpUntil([&] { return WaitingToReconnect(controller); }, 10000));
    EXPECT_FALSE(controller->IsKicked());
    EXPECT_TRUE(controller->m_strReLoginPrompt.IsEmpty());
    EXPECT_FALSE(log.Has("CMD_USER_FORCE_LOGOUT"));
}

// A market order whose answers never came (the ticket's time-out) leaves its position out of the store and the pane;
// asking every list again drops the session and logs in at once: the new login files the position with its row, and
// the earlier position's row once, not twice.
TEST_F(SessionServerTest, AskingEveryListAgainBuildsTheRowOfAPositionWhoseAnswersWereLost) {
    ASSERT_TRUE(m_server.FreezePrice("XAUUSD", 2650.0));
    TestLog log("e2e-request-all");
    CBullionTraderDlg* controller = LogIn();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->m_bMainShown);
    CDlgIndent* pane = controller->m_pDlgIndent;
    ASSERT_NE(pane, nullptr);
    // The market side has delivered its dictionary (no feed runs here): list rows are built as soon as lists arrive.
    CTradeData::GetInstance()->SetMarketDictionaryReady(true);
    auto positionRows = [&] {
        int rows = 0;
        for (int row = 1; row < pane->m_gridChiCang.GetRowCount(); ++row)
            rows += pane->m_gridChiCang.GetItemText(row, IndentColumns::POS_ID).IsEmpty() ? 0 : 1;
        return rows;
    };
    auto storedPositions = [] {
        std::map<std::uint32_t, _st_Data2_Pos> positions;
        CTradeData::GetInstance()->CopyPositionMap(positions);
        return positions;
    };
    auto sendMarketOrder = [&] {
        ZEP4_DATA_ORDER order;
        CCommTools::ZeroStruct(&order);
        order.type = 1;
        order.dir = 1;
        order.symbol = u"XAUUSD";
        order.volume = 0.01;
        order.price = 2651.0;
        order.accountid = CTradeData::GetInstance()->GetUser().nUserID;
        order.seq = CTradeData::NextClientSequence();
        controller->GetSession()->PendOrder(0, order);
    };
    // One position the terminal saw open.
    sendMarketOrder();
    ASSERT_TRUE(PumpUntil([&] { return positionRows() == 1; }, 10000));
    // A second one whose answers the platform swallows: carried out, never told.
    Hook("trade_delay", "{\"code\":" + std::to_string(kOrderAddCode) + ",\"account\":\"" + kAccount +
                            "\",\"count\":1,\"swallow\":true}");
    sendMarketOrder();
    PumpFor(1000);
    ASSERT_EQ(storedPositions().size(), 1u);
    ASSERT_EQ(positionRows(), 1);

    controller->RequestAllOrders();
    EXPECT_TRUE(log.Has("Request all indent list."));
    EXPECT_FALSE(controller->m_bMainShown); // the session was reset
    ASSERT_TRUE(PumpUntil([&] { return controller->m_bMainShown && positionRows() == 2; }, 20000))
        << "rows " << positionRows() << ", stored " << storedPositions().size();
    PumpFor(200);
    EXPECT_EQ(positionRows(), 2);
    for (const auto& [id, position] : storedPositions())
        EXPECT_NE(CTradeData::GetInstance()->FindPositionObject(PositionKey(id)), nullptr) << id;
}

// A market order the platform refuses with 11 makes the open-failed trade event with the code's text; the event
// reaches the controller's windows and no position is filed.
TEST_F(SessionServerTest, AMarketOrderRefusedWith11GivesTheOpenFailedEvent) {
    TestLog log("e2e-order-refused");
    CBullionTraderDlg* controller = LogIn();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->m_bMainShown);
    Hook("trade_reject",
         "{\"code\":" + std::to_string(kOrderAddCode) + ",\"account\":\"" + kAccount + "\",\"count\":1,\"result\":11}");
    ZEP4_DATA_ORDER order;
    CCommTools::ZeroStruct(&order);
    order.type = 1;
    order.dir = 1;
    order.symbol = u"XAUUSD";
    order.volume = 0.01;
    order.accountid = CTradeData::GetInstance()->GetUser().nUserID;
    order.seq = CTradeData::NextClientSequence();
    CTradeData::GetInstance()->AddPendingRequest(PendingRequest{order.seq, 1}); // a market order of the ticket
    controller->GetSession()->PendOrder(0, order);
    const CString expected = CString(u"开仓失败！") + GetServerRetTextIn(11, 0);
    ASSERT_TRUE(PumpUntil(
        [] {
            const TradeRowInfo* latest = CTradeMessageCenter::GetInstance()->GetLatest();
            return latest && latest->strContent.Find(u"开仓失败！") == 0;
        },
        10000));
    EXPECT_EQ(CTradeMessageCenter::GetInstance()->GetLatest()->strContent, expected);
    EXPECT_TRUE(PumpUntil([&] { return log.Has("content=" + CStringToUtf8(expected)); }, 5000));
    std::map<std::uint32_t, _st_Data2_Pos> positions;
    CTradeData::GetInstance()->CopyPositionMap(positions);
    EXPECT_TRUE(positions.empty());
}

} // namespace
