// The trade-list pane against a demo platform of the test's own: the session controller logs account 31000001 in,
// XAUUSD's price is set by the price hook and filed as the terminal's quote. What the pane lists and the account
// strip shows is compared with the platform's own account state (its read-only account_state hook), formatted as
// the pane formats it.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <string>

#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "src/trading/DemoTradeFixture.h"
#include "support/Pump.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeData.h"

namespace {

using namespace IndentColumns;

CString Money(double value) {
    CString text;
    text.Format(u"%.2f", value + (value < 0 ? -0.0001 : 0.0001));
    return text;
}

class TradePaneServerTest : public DemoTradeFixture {
protected:
    void SetUp() override {
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        DemoTradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        pane = controller->m_pDlgIndent;
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override {
        DemoTradeFixture::TearDown();
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
    }

    // The platform's price and the terminal's quote of XAUUSD moved to the bid, at the platform's spread.
    void MovePrice(double bid) {
        FreezeGold(bid);
        FileQuote(bid, bid + (kAsk - kBid));
    }
    // A one-click market order (dir 1 buy, 2 sell), answered and listed.
    void Open(double lots, std::uint8_t dir) {
        const int before = pane->m_gridChiCang.GetRowCount();
        ASSERT_TRUE(controller->SubmitFlashOrder(GoldCode(), dir, 30, lots));
        CDlgFlashTradeShow* popUp = controller->m_pDlgFlashTrade;
        ASSERT_TRUE(PumpUntil([&] { return popUp->m_bAnswered && !popUp->m_bBusy; }, 20000));
        ASSERT_TRUE(PumpUntil([&] { return pane->m_gridChiCang.GetRowCount() == before + 1; }, 10000));
    }
    // A buy limit order through the session, as the ticket sends one.
    void PlaceLimit(double lots, double price, std::uint32_t seq = 9001) {
        ZEP4_DATA_ORDER order;
        CCommTools::ZeroStruct(&order);
        order.type = 2;
        order.dir = 1;
        order.symbol = u"XAUUSD";
        order.volume = lots;
        order.price = price;
        order.Type = 2; // good till cancelled
        order.accountid = CTradeData::GetInstance()->GetUser().nUserID;
        order.seq = seq;
        const int before = pane->m_gridGuaDan.GetRowCount();
        controller->GetSession()->PendOrder(0, order);
        ASSERT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == before + 1; }, 10000));
    }
    Json::Value State() {
        Json::Value body;
        body["account_id"] = Json::Int64(CTradeData::GetInstance()->GetUser().nUserID);
        const Json::Value state = server.Hook("account_state", body);
        EXPECT_TRUE(state["ok"].asBool()) << state.toStyledString();
        return state;
    }
    static int RowOf(CtrlDll::CGridCtrl2& grid, int idColumn, std::int64_t id) {
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (_wtoi(grid.GetItemText(row, idColumn)) == id)
                return row;
        return -1;
    }
    // Every position and pending order row and the strip's figures equal the platform's.
    void ExpectPaneEqualsServer(const char* when) {
        SCOPED_TRACE(when);
        const Json::Value state = State();
        const Json::Value& positions = state["positions"];
        ASSERT_EQ(pane->m_gridChiCang.GetRowCount() - 1, static_cast<int>(positions.size()));
        std::int64_t newest = 0;
        for (const Json::Value& p : positions) {
            const int row = RowOf(pane->m_gridChiCang, POS_ID, p["id"].asInt64());
            ASSERT_GT(row, 0) << p["id"].asInt64();
            EXPECT_EQ(pane->m_gridChiCang.GetItemText(row, POS_LOTS), Money(p["volume"].asDouble()));
            EXPECT_EQ(pane->m_gridChiCang.GetItemText(row, POS_PRICE), Money(p["open_price"].asDouble()));
            newest = std::max(newest, p["id"].asInt64());
        }
        if (!positions.empty()) {
            EXPECT_EQ(RowOf(pane->m_gridChiCang, POS_ID, newest), 1); // newest on top
        }
        const Json::Value& orders = state["orders"];
        ASSERT_EQ(pane->m_gridGuaDan.GetRowCount() - 1, static_cast<int>(orders.size()));
        for (const Json::Value& o : orders) {
            const int row = RowOf(pane->m_gridGuaDan, ORDER_ID, o["id"].asInt64());
            ASSERT_GT(row, 0) << o["id"].asInt64();
            EXPECT_EQ(pane->m_gridGuaDan.GetItemText(row, ORDER_LOTS), Money(o["volume"].asDouble()));
            EXPECT_EQ(pane->m_gridGuaDan.GetItemText(row, ORDER_PRICE), Money(o["price"].asDouble()));
        }
        const Json::Value& account = state["account"];
        const double balance = account["balance"].asDouble(), equity = account["equity"].asDouble();
        const struct {
            int row; // entry of the strip's values
            double figure;
        } strip[] = {{2, balance},
                     {3, equity},
                     {5, account["margin"].asDouble()},
                     {6, account["free_margin"].asDouble()},
                     {7, equity - balance}};
        for (const auto& f : strip)
            EXPECT_EQ(CStringToUtf8(pane->m_strAccountValue[f.row]), CStringToUtf8(Money(f.figure))) << f.row;
    }

    CDlgIndent* pane = nullptr;
};

TEST_F(TradePaneServerTest, ATradingRoundAndAPricePathLeaveThePaneEqualToThePlatform) {
    Open(1.00, 1);
    Open(0.50, 2);
    Open(2.00, 1);
    PlaceLimit(1.00, 2600.00);
    ExpectPaneEqualsServer("after the orders");
    EXPECT_EQ(pane->m_gridTodayDeal.GetRowCount() - 1, 3);

    for (double bid : {2651.30, 2648.70, 2655.00}) {
        MovePrice(bid);
        ExpectPaneEqualsServer(("at bid " + std::to_string(bid)).c_str());
    }

    // The day's settlement empties the day lists and keeps the positions and orders.
    ASSERT_TRUE(server.Hook("settle")["ok"].asBool());
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridTodayDeal.GetRowCount() == 1; }, 10000));
    EXPECT_EQ(pane->m_gridTodayWin.GetRowCount(), 1);
    EXPECT_EQ(pane->m_gridDetail[DETAIL_PROFIT].GetRowCount(), 1);
    EXPECT_EQ(pane->m_gridChiCang.GetRowCount() - 1, 3);
    EXPECT_EQ(pane->m_gridGuaDan.GetRowCount() - 1, 1);
}

TEST_F(TradePaneServerTest, ModifiedAndCancelledPendingOrdersLeaveThePaneEqualToThePlatform) {
    PlaceLimit(1.00, 2600.00, 9001);
    PlaceLimit(1.00, 2590.00, 9002);
    ExpectPaneEqualsServer("two limits");
    const Json::Value orders = State()["orders"];
    ASSERT_EQ(orders.size(), 2u);
    const auto storedOrder = [](std::int64_t id) {
        const ZEP4_DATA_ORDER* order = CTradeData::GetInstance()->FindOrder(static_cast<std::uint32_t>(id));
        return order ? *order : ZEP4_DATA_ORDER{};
    };
    const std::int64_t modified = orders[0]["id"].asInt64(), cancelled = orders[1]["id"].asInt64();

    // The first to 2.00 lots at 2580.00, as the ticket's modify sends it.
    ZEP4_DATA_ORDER change = storedOrder(modified);
    ASSERT_EQ(change.id, static_cast<std::uint32_t>(modified));
    change.volume = 2.00;
    change.price = 2580.00;
    change.seq = 9101;
    controller->GetSession()->UpdateOrder(change);
    const int row = RowOf(pane->m_gridGuaDan, ORDER_ID, modified);
    ASSERT_GT(row, 0);
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetItemText(row, ORDER_LOTS) == CString(u"2.00"); }, 10000));
    ExpectPaneEqualsServer("one modified");

    // The second cancelled: its row goes, the modified one stays.
    const ZEP4_DATA_ORDER gone = storedOrder(cancelled);
    ASSERT_EQ(gone.id, static_cast<std::uint32_t>(cancelled));
    controller->GetSession()->CancelOrder(gone.id, gone.accountid, 9102, 0);
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == 2; }, 10000));
    EXPECT_EQ(RowOf(pane->m_gridGuaDan, ORDER_ID, cancelled), -1);
    ExpectPaneEqualsServer("one cancelled");
    EXPECT_EQ(pane->GetOrderTabCaption(), PaneText(16009) + u"(1)");
}

} // namespace
