// The session controller's connection logic against refusing and silent loopback ports: the server lists, fail-over
// to the next server and to the backup list, the login time-out and the keep-alive watch, on the test clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/Pump.h"
#include "SessionTestSupport.h"
#include "src/core/ProgramFolderFixture.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "login/LoginDlg.h"
#include "platform/Encoding.h"
#include "session/SessionTimeouts.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "core/ColorManager.h"

namespace {

struct Entry {
    std::string host;
    int port;
};

// Writes config/qdsvr<environment>.ini of the test program folder (or another file) with a trade-server list.
std::filesystem::path WriteServerFile(const std::filesystem::path& file, const std::vector<Entry>& trade,
                                      int count = -1) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::trunc);
    out << "[QDGAMESVR]\ncount=" << (count < 0 ? static_cast<int>(trade.size()) : count) << "\n";
    for (std::size_t i = 0; i < trade.size(); ++i)
        out << "host" << i + 1 << "=" << trade[i].host << "\nport" << i + 1 << "=" << trade[i].port << "\n";
    out << "[QDMARKETSVR]\ncount=1\nhost1=127.0.0.1\nport=" << RefusingPort() << "\n";
    return file;
}

// The server files live in the test program folder's config folder, which the tests holding the program folder's
// lock empty at their start and end: these tests hold the lock too.
class ConnectionTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        UseProgramTexts(0);
        m_environment =
            "Sess" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_file = std::filesystem::path(CStringToUtf8(GetAppDir())) / "config" / ("qdsvr" + m_environment + ".ini");
        CConfig* pConfig = CConfig::GetInstance();
        pConfig->m_bLoginFromBackup = 0;
        pConfig->m_bUseBackupTradeList = 0;
        pConfig->m_bTradeListExhausted = 0;
        pConfig->m_bAccountServerList = 0;
        pConfig->m_strTradeServerIp.Empty();
        pConfig->m_nTradeServerPort = 0;
    }
    void TearDown() override {
        CloseSessionController();
        UseTestClock(FALSE);
        std::filesystem::remove(m_file);
        CConfig* pConfig = CConfig::GetInstance();
        pConfig->m_bLoginFromBackup = pConfig->m_bUseBackupTradeList = pConfig->m_bTradeListExhausted = 0;
        ProgramFolderFixture::TearDown();
    }
    CBullionTraderDlg* Start() {
        BullionTradeStart(nullptr, "8001", "pw-never-logged", 0, FALSE, Utf8ToCString(m_environment));
        return GetBullionTraderDlg();
    }
    void Connect() { GetBullionTraderDlg()->SendMessage(WM_TRADE_CONNECT, 0, 0); }

    std::string m_environment;
    std::filesystem::path m_file;
};

TEST_F(ConnectionTest, FailOverWalksTheListFromTheCurrentServerThenTheBackupListOnce) {
    const int p1 = RefusingPort(), p2 = RefusingPort(), p3 = RefusingPort();
    WriteServerFile(m_file, {{"127.0.0.1", p1}, {"127.0.0.1", p2}, {"127.0.0.1", p3}});
    CConfig* pConfig = CConfig::GetInstance();
    pConfig->m_strTradeServerIp = u"127.0.0.1";
    pConfig->m_nTradeServerPort = static_cast<WORD>(p2);
    pConfig->m_bLoginFromBackup = 1;
    TestLog log("failover");
    CBullionTraderDlg* pDlg = Start();
    EXPECT_EQ(pDlg->GetServerIndex(0), 2);
    EXPECT_EQ(pDlg->GetServerCount(0), 3);
    Connect();
    // 2, 3, 1; the backup list once; its three servers; then the failure.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return log.Count("Connect IP:") >= 6 && pDlg->GetChannelState(0) == 0 && pConfig->m_bUseBackupTradeList;
        },
        10000));
    PumpFor(100);
    const std::string text = log.Text();
    auto at = [&](int port) { return text.find("Connect IP:127.0.0.1 Port:" + std::to_string(port) + "!"); };
    EXPECT_LT(at(p2), at(p3));
    EXPECT_LT(at(p3), at(p1));
    EXPECT_EQ(log.Count("Login With backini!"), 1u);
    EXPECT_EQ(log.Count("Connect IP:"), 6u);
    EXPECT_EQ(log.Count("OnConnect Fail!"), 6u);
    EXPECT_TRUE(pConfig->m_bTradeListExhausted);
    CString status = GetTradeLoginDlg()->m_strStatus;
    EXPECT_EQ(status, CTextRes::GetInstance()->LoadStringW(7012));
    EXPECT_FALSE(log.Has("pw-never-logged"));
}

TEST_F(ConnectionTest, EmptyEntriesAndEmptyListsCountAsFailedServers) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        int count;
        std::size_t connects;
    } cases[] = {
        {"an empty entry between two refusing ones",
         {{"127.0.0.1", RefusingPort()}, {"0.0.0.0", 0}, {"127.0.0.1", RefusingPort()}},
         -1,
         2},
        {"count 0", {{"127.0.0.1", RefusingPort()}}, 0, 0},
        {"only an empty entry", {{"0.0.0.0", 0}}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteServerFile(m_file, c.entries, c.count);
        TestLog log(std::string("empty-") + std::to_string(c.count));
        CBullionTraderDlg* pDlg = Start();
        pDlg->LoadServerList();
        Connect();
        // Whatever the list, the attempt ends with the failure in the progress window, never stuck connecting.
        ASSERT_TRUE(PumpUntil(
            [&] { return GetTradeLoginDlg()->m_strStatus == CTextRes::GetInstance()->LoadStringW(7012); }, 10000));
        EXPECT_EQ(pDlg->GetChannelState(0), CBullionTraderDlg::CHANNEL_IDLE);
        EXPECT_EQ(log.Count("Connect IP:"), c.connects);
        GetTradeLoginDlg()->m_strStatus.Empty();
    }
}

TEST_F(ConnectionTest, HostAndPortComeFromTheFileTheListCameFrom) {
    // The environment's file names a refusing server; the account's own file a silent one at the same index.
    const int refusing = RefusingPort();
    SilentServer silent;
    WriteServerFile(m_file, {{"127.0.0.1", refusing}});
    CConfig* pConfig = CConfig::GetInstance();
    pConfig->m_strLoginAccount = u"sessctl-acct";
    const std::filesystem::path own =
        std::filesystem::path(CStringToUtf8(GetAppDir())) / "config" / "sessctl-acct" / "qdsvr.ini";
    WriteServerFile(own, {{"127.0.0.1", silent.Port()}});
    pConfig->m_bAccountServerList = 1;
    TestLog log("own-list");
    CBullionTraderDlg* pDlg = Start();
    pDlg->LoadServerList();
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return log.Has("Connect IP:"); }, 30000));
    EXPECT_TRUE(log.Has("Port:" + std::to_string(silent.Port()) + "!"));
    EXPECT_FALSE(log.Has("Port:" + std::to_string(refusing) + "!"));
    std::filesystem::remove_all(own.parent_path());
}

// The login sent to a server that never answers times out after 15 s and the next server is tried; after the last,
// the time-out is reported.
TEST_F(ConnectionTest, SwallowedLoginTimesOutToTheNextServerThenReportsTheTimeOut) {
    SilentServer a, b;
    WriteServerFile(m_file, {{"127.0.0.1", a.Port()}, {"127.0.0.1", b.Port()}});
    CConfig::GetInstance()->m_strTradeServerIp = u"127.0.0.1";
    CConfig::GetInstance()->m_nTradeServerPort = static_cast<WORD>(a.Port());
    SessionTimeouts timeouts = GetSessionTimeouts();
    const SessionTimeouts saved = timeouts;
    timeouts.helloTimeout = std::chrono::milliseconds(600000);
    timeouts.silence = std::chrono::milliseconds(600000);
    SetSessionTimeouts(timeouts);
    TestLog log("login-timeout");
    UseTestClock(TRUE);
    CBullionTraderDlg* pDlg = Start();
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return pDlg->GetChannelState(0) == CBullionTraderDlg::CHANNEL_LOGIN_SENT; }, 30000));
    UINT elapse = 0;
    EXPECT_TRUE(IsTimerRunning(pDlg->m_hWnd, TIMER_TRADE_LOGIN, &elapse));
    EXPECT_EQ(elapse, 15000u);
    AdvanceTestClock(14999);
    EXPECT_EQ(log.Count("Connect IP:"), 1u);
    AdvanceTestClock(1); // 15 s: the next server
    ASSERT_TRUE(PumpUntil([&] { return pDlg->GetChannelState(0) == CBullionTraderDlg::CHANNEL_LOGIN_SENT; }, 30000));
    EXPECT_TRUE(log.Has("Port:" + std::to_string(b.Port()) + "!"));
    EXPECT_EQ(pDlg->GetServerIndex(0), 2);
    AdvanceTestClock(15000); // no server remains
    EXPECT_TRUE(log.Has(" CBullionTraderDlg::OnTimer DestroySocket"));
    EXPECT_EQ(pDlg->GetChannelState(0), CBullionTraderDlg::CHANNEL_IDLE);
    EXPECT_EQ(GetTradeLoginDlg()->m_strStatus, CTextRes::GetInstance()->LoadStringW(23239));
    EXPECT_FALSE(IsTimerRunning(pDlg->m_hWnd, TIMER_TRADE_COUNTDOWN)); // reconnect was never armed
    SetSessionTimeouts(saved);
}

// A logged-in trade channel whose keep-alives go unanswered is lost 180 s after the last answer, never before the
// first answer.
TEST_F(ConnectionTest, KeepAliveWatchCountsFromTheLastAnswerOnly) {
    SilentServer server;
    WriteServerFile(m_file, {{"127.0.0.1", server.Port()}});
    SessionTimeouts timeouts = GetSessionTimeouts();
    const SessionTimeouts saved = timeouts;
    timeouts.helloTimeout = std::chrono::milliseconds(600000);
    timeouts.silence = std::chrono::milliseconds(600000);
    SetSessionTimeouts(timeouts);
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered once" : "never answered");
        TestLog log(answered ? "keepalive-answered" : "keepalive-silent");
        UseTestClock(TRUE);
        CBullionTraderDlg* pDlg = Start();
        Connect();
        ASSERT_TRUE(
            PumpUntil([&] { return pDlg->GetChannelState(0) == CBullionTraderDlg::CHANNEL_LOGIN_SENT; }, 30000));
        // The library's login reply of a successful login.
        PostMessageWithPayload(pDlg->m_hWnd, WM_TRADE_LOGIN_REPLY, 0, std::make_unique<LoginUserInfo>());
        PumpUntil([&] { return pDlg->GetChannelState(0) == CBullionTraderDlg::CHANNEL_LOGGED_IN; }, 2000);
        ASSERT_EQ(pDlg->GetChannelState(0), CBullionTraderDlg::CHANNEL_LOGGED_IN);
        UINT elapse = 0;
        EXPECT_TRUE(IsTimerRunning(pDlg->m_hWnd, TIMER_TRADE_KEEPALIVE, &elapse));
        EXPECT_EQ(elapse, 10000u);
        if (answered)
            pDlg->SendMessage(WM_TRADE_KEEPALIVE_ANSWER, 0, 0);
        AdvanceTestClock(170000);
        EXPECT_FALSE(log.Has("KEEPALIVE timeout DestroySocket"));
        AdvanceTestClock(10000); // 180 s after the answer
        EXPECT_EQ(log.Has("KEEPALIVE timeout DestroySocket"), answered);
        if (!answered) {
            AdvanceTestClock(600000);
            EXPECT_FALSE(log.Has("KEEPALIVE timeout DestroySocket"));
        }
        pDlg->SendMessage(WM_CLOSE, 0, 0);
        delete pDlg;
        UseTestClock(FALSE);
    }
    SetSessionTimeouts(saved);
}

// The login information of a switch's login completes the switch: the new user's stored default modes are applied
// and the message channel, dropped with the old session, connects again. The login information of any other login
// leaves both alone.
TEST_F(ConnectionTest, LoginInformationOfASwitchAppliesTheNewUsersModesAndConnectsTheMessageChannel) {
    WriteServerFile(m_file, {{"127.0.0.1", RefusingPort()}});
    WriteFile("UserData/8001/setting.ini", "[DefaultMode]\nTheme=1\nChartMode=4\nUpDownColorMode=1\n");
    CConfig* config = CConfig::GetInstance();
    config->m_strLoginAccount = u"8001";
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    CBullionTraderDlg* pDlg = Start();
    struct Case {
        const char* what;
        int switching;
        int style; // the configuration's theme afterwards
        int chartMode;
        bool messageConnect;
    } cases[] = {
        {"ordinary login", 0, 0, 0, false},
        {"switch login", 1, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config->m_nStyle = 0;
        habit->m_nChartMode = 0;
        TestLog log(std::string("switch-info-") + std::to_string(c.switching));
        pDlg->m_bSwitching = c.switching;
        ZEP4_USERLOGININFO info;
        info.AccID = 8001;
        pDlg->OnLoginResult(0, &info);
        PumpFor(100);
        EXPECT_EQ(config->m_nStyle, c.style);
        EXPECT_EQ(CColorManager::GetInstance()->m_nTheme, c.style);
        EXPECT_EQ(habit->m_nChartMode, c.chartMode);
        // The message server of the environment's file (the only one the log can name: the trade channel is idle).
        EXPECT_EQ(log.Has("Connect IP:127.0.0.1"), c.messageConnect);
        EXPECT_TRUE(pDlg->IsReconnectArmed());
    }
    CColorManager::GetInstance()->m_nTheme = 0;
    config->m_nStyle = 0;
    habit->m_nChartMode = habit->m_nTheme = habit->m_nUpDownColorMode = 0;
    config->m_strLoginAccount.Empty();
    std::filesystem::remove_all(Path("UserData"));
}

} // namespace
