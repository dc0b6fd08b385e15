// The terminal's orders across a crash of the platform: the session controller logs account 31000001 in, eight
// market orders go out at once, and the platform kills itself (SIGKILL) right after committing the fifth one's trade,
// before any answer of it leaves (the crash_after_commit hook); the orders after it may or may not have arrived. A
// ninth order is sent while the platform is down. The platform starts again on its folder and ports, the controller
// counts down and logs in again, and the session library sends the unanswered orders again. Afterwards every order is
// filled exactly once (one order and one deal per client sequence in the platform's store), and the positions and
// deals of the trade-list pane and the terminal's trade data are the platform's, each listed once.

#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <set>
#include <string>

#include "platform/Locale.h"
#include "session/QdConSession.h"
#include "src/trading/DemoTradeFixture.h"
#include "support/PlatformStore.h"
#include "support/Pump.h"
#include "trade/panes/DlgIndent.h"
#include "trading/TradeMessages.h"

namespace {

using namespace IndentColumns;

constexpr std::uint32_t kFirstSeq = 9101;
constexpr std::uint32_t kInFlight = 8;

class OrdersAcrossCrashTest : public DemoTradeFixture {
protected:
    void SetUp() override {
        CState::GetInstance()->m_nTradeLoginFlag = 2; // the trade-list pane is made with the login
        DemoTradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        pane = controller->m_pDlgIndent;
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override {
        UseTestClock(FALSE);
        DemoTradeFixture::TearDown();
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
    }

    // A market buy of 0.1 lots of gold through the controller's session, as the ticket sends one.
    void SendBuy(std::uint32_t seq) {
        ZEP4_DATA_ORDER order;
        CCommTools::ZeroStruct(&order);
        order.type = 1;
        order.dir = 1;
        order.symbol = u"XAUUSD";
        order.volume = 0.1;
        order.price = kAsk;
        order.accountid = CTradeData::GetInstance()->GetUser().nUserID;
        order.seq = seq;
        controller->GetSession()->PendOrder(0, order);
    }
    // Rows of the grid whose id column holds the id.
    static int RowsWithId(CtrlDll::CGridCtrl2& grid, int idColumn, std::int64_t id) {
        int n = 0;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            n += _wtoi(grid.GetItemText(row, idColumn)) == id;
        return n;
    }

    std::string DealIds() {
        std::string out;
        for (int row = 1; row < pane->m_gridTodayDeal.GetRowCount(); ++row)
            out += " " + CStringToUtf8(pane->m_gridTodayDeal.GetItemText(row, DEAL_ID));
        return out;
    }

    CDlgIndent* pane = nullptr;
};

TEST_F(OrdersAcrossCrashTest, EightOrdersInFlightAndOneSentWhileDownAreEachFilledOnceAndListedOnce) {
    Json::Value crash(Json::objectValue);
    crash["orders"] = 5;
    ASSERT_TRUE(server.Hook("crash_after_commit", crash)["ok"].asBool());
    UseTestClock(TRUE); // the reconnect countdown runs on the test clock
    for (std::uint32_t i = 0; i < kInFlight; ++i)
        SendBuy(kFirstSeq + i);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return controller->GetChannelState(0) == CBullionTraderDlg::CHANNEL_IDLE &&
                   IsTimerRunning(controller->m_hWnd, TIMER_TRADE_COUNTDOWN);
        },
        20000));
    server.Kill();                  // reaps the process that killed itself
    SendBuy(kFirstSeq + kInFlight); // the platform never receives this one before its restart

    std::string error;
    ASSERT_TRUE(server.Restart("", &error)) << error;
    FreezeGold(kBid);
    CTradeData::GetInstance()->SetMarketDictionaryReady(true); // no feed runs here: the lists build their rows
    AdvanceTestClock(static_cast<DWORD>(controller->GetTradeCountdown()) * 1000 + 1000);
    constexpr int kOrders = static_cast<int>(kInFlight) + 1;
    ASSERT_TRUE(PumpUntil(
        [&] {
            return controller->IsTradeLoggedIn() && pane->m_gridChiCang.GetRowCount() - 1 == kOrders &&
                   pane->m_gridTodayDeal.GetRowCount() - 1 == kOrders;
        },
        30000))
        << "positions " << pane->m_gridChiCang.GetRowCount() - 1 << ", deals "
        << pane->m_gridTodayDeal.GetRowCount() - 1 << DealIds();
    PumpFor(1000); // whatever else the login brings, a doubled row included

    const auto stored = StoredOrdersAndDeals(server.DataDir() / "platform.db");
    EXPECT_EQ(stored.size(), static_cast<std::size_t>(kOrders));
    for (std::uint32_t seq = kFirstSeq; seq < kFirstSeq + kOrders; ++seq) {
        const auto it = stored.find(seq);
        ASSERT_NE(it, stored.end()) << "sequence " << seq << " never filled";
        EXPECT_EQ(it->second, std::make_pair(1, 1)) << "sequence " << seq << ": orders, deals";
    }

    Json::Value body;
    body["account_id"] = Json::Int64(CTradeData::GetInstance()->GetUser().nUserID);
    const Json::Value state = server.Hook("account_state", body);
    ASSERT_TRUE(state["ok"].asBool()) << state.toStyledString();
    ASSERT_EQ(state["positions"].size(), static_cast<unsigned>(kOrders));
    ASSERT_EQ(state["deals"].size(), static_cast<unsigned>(kOrders));
    EXPECT_EQ(pane->m_gridChiCang.GetRowCount() - 1, kOrders);
    EXPECT_EQ(pane->m_gridTodayDeal.GetRowCount() - 1, kOrders);
    std::map<std::uint32_t, _st_Data2_Pos> held;
    ASSERT_TRUE(CTradeData::GetInstance()->CopyPositionMap(held));
    std::set<std::uint32_t> terminal, platform;
    for (const auto& [id, position] : held)
        terminal.insert(id);
    for (const Json::Value& p : state["positions"]) {
        platform.insert(p["id"].asUInt());
        EXPECT_EQ(RowsWithId(pane->m_gridChiCang, POS_ID, p["id"].asInt64()), 1) << "position " << p["id"];
    }
    EXPECT_EQ(terminal, platform);
    for (const Json::Value& d : state["deals"])
        EXPECT_EQ(RowsWithId(pane->m_gridTodayDeal, DEAL_ID, d["id"].asInt64()), 1) << "deal " << d["id"];
}

} // namespace
