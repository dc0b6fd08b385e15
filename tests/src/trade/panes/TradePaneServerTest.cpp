// The trade-list pane against a demo platform of the test's own: the session controller logs account 31000001 in,
// XAUUSD's price is set by the price hook and filed as the terminal's quote. What the pane lists and the account
// strip shows is compared with the platform's own account state (its read-only account_state hook), formatted as
// the pane formats it.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <string>

#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "session/QdConSession.h"
#include "src/trading/DemoTradeFixture.h"
#include "support/Pump.h"
#include "support/SoundCapture.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"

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
        UseTestClock(FALSE);
        DemoTradeFixture::TearDown();
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
    }

    // The platform's price and the terminal's quote of XAUUSD moved to the bid, at the platform's spread.
    void MovePrice(double bid) {
        FreezeGold(bid);
        FileQuoteAt(bid);
    }
    // The terminal's quote of XAUUSD at the bid, at the platform's spread.
    void FileQuoteAt(double bid) { FileQuote(bid, bid + (kAsk - kBid)); }
    // A one-click market order (dir 1 buy, 2 sell), answered and listed.
    void Open(double lots, std::uint8_t dir) {
        const int before = pane->m_gridChiCang.GetRowCount();
        ASSERT_TRUE(controller->SubmitFlashOrder(GoldCode(), dir, 30, lots));
        CDlgFlashTradeShow* popUp = controller->m_pDlgFlashTrade;
        ASSERT_TRUE(PumpUntil([&] { return popUp->m_bAnswered && !popUp->m_bBusy; }, 20000));
        ASSERT_TRUE(PumpUntil([&] { return pane->m_gridChiCang.GetRowCount() == before + 1; }, 10000));
        WaitForAccountUpdate();
    }
    // The platform's account update follows an event's own pushes (the position answers the pop-up, the deal and
    // the account come after it, in later reads under load), and the price path's checks pump no events: waits
    // until the strip's balance and margin are the platform's.
    void WaitForAccountUpdate() {
        const Json::Value account = State()["account"];
        const CString balance = Money(account["balance"].asDouble()), margin = Money(account["margin"].asDouble());
        ASSERT_TRUE(PumpUntil(
            [&] { return pane->m_strAccountValue[2] == balance && pane->m_strAccountValue[5] == margin; }, 10000))
            << "the strip's balance and margin " << CStringToUtf8(pane->m_strAccountValue[2]) << ", "
            << CStringToUtf8(pane->m_strAccountValue[5]) << "; the platform's " << CStringToUtf8(balance) << ", "
            << CStringToUtf8(margin);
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
    // Rows of the grid whose id column holds the id.
    static int RowsWithId(CtrlDll::CGridCtrl2& grid, int idColumn, std::int64_t id) {
        int n = 0;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            n += _wtoi(grid.GetItemText(row, idColumn)) == id;
        return n;
    }
    // The trade channel is lost and counts down to its reconnect.
    bool WaitingToReconnect() const {
        return controller->GetChannelState(0) == CBullionTraderDlg::CHANNEL_IDLE &&
               IsTimerRunning(controller->m_hWnd, TIMER_TRADE_COUNTDOWN);
    }
    // Runs the countdown out on the test clock and waits for the new login and its lists (the pane's page counts).
    void ReconnectAndWaitFor(int positions, int orders, int deals) {
        // The market side has delivered its dictionary (no feed runs here): the lists build their rows at once.
        CTradeData::GetInstance()->SetMarketDictionaryReady(true);
        AdvanceTestClock(static_cast<DWORD>(controller->GetTradeCountdown()) * 1000 + 1000);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return controller->IsTradeLoggedIn() && pane->m_gridChiCang.GetRowCount() - 1 == positions &&
                       pane->m_gridGuaDan.GetRowCount() - 1 == orders &&
                       pane->m_gridTodayDeal.GetRowCount() - 1 == deals;
            },
            30000))
            << "positions " << pane->m_gridChiCang.GetRowCount() - 1 << ", orders "
            << pane->m_gridGuaDan.GetRowCount() - 1 << ", deals " << pane->m_gridTodayDeal.GetRowCount() - 1;
        PumpFor(1000); // whatever else the login brings
    }
    // The platform's virtual clock moved on (its engine walks the ticks: pending orders, stops, stop-out).
    Json::Value AdvanceServerClock(int ms) {
        Json::Value body;
        body["advance_ms"] = ms;
        const Json::Value answer = server.Hook("clock", body);
        EXPECT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
        return answer;
    }
    // Today's deals, each listed once with its lots and price, and every closing deal once on the closed-profit
    // page with its profit; the deal and closed-profit summaries hold the lots of the listed deals.
    void ExpectDayListsEqualServer(const char* when) {
        SCOPED_TRACE(when);
        const Json::Value deals = State()["deals"];
        ASSERT_EQ(pane->m_gridTodayDeal.GetRowCount() - 1, static_cast<int>(deals.size()));
        int closings = 0;
        double closedLots = 0, closedProfit = 0;
        for (const Json::Value& d : deals) {
            const std::int64_t id = d["id"].asInt64();
            EXPECT_EQ(RowsWithId(pane->m_gridTodayDeal, DEAL_ID, id), 1) << id;
            const int row = RowOf(pane->m_gridTodayDeal, DEAL_ID, id);
            ASSERT_GT(row, 0) << id;
            EXPECT_EQ(pane->m_gridTodayDeal.GetItemText(row, DEAL_LOTS), Money(d["volume"].asDouble())) << id;
            EXPECT_EQ(pane->m_gridTodayDeal.GetItemText(row, DEAL_PRICE), Money(d["price"].asDouble())) << id;
            const int reason = d["reason"].asInt();
            if (reason == 1 || reason == 2 || reason == 4)
                continue;
            ++closings;
            closedLots += d["volume"].asDouble();
            closedProfit += d["profit"].asDouble();
            EXPECT_EQ(RowsWithId(pane->m_gridTodayWin, WIN_DEAL, id), 1) << id;
            const int win = RowOf(pane->m_gridTodayWin, WIN_DEAL, id);
            ASSERT_GT(win, 0) << id;
            EXPECT_EQ(pane->m_gridTodayWin.GetItemText(win, WIN_PROFIT), Money(d["profit"].asDouble())) << id;
        }
        EXPECT_EQ(pane->m_gridTodayWin.GetRowCount() - 1, closings);
        CtrlDll::CGridCtrl2& summary = pane->m_gridDetail[DETAIL_PROFIT];
        if (closings == 0)
            return;
        // The closed-profit summary: one product row per side closed, and the total row last.
        ASSERT_GE(summary.GetRowCount(), 3);
        const int total = summary.GetRowCount() - 1;
        EXPECT_EQ(summary.GetItemText(total, 0), PaneText(31396));
        EXPECT_EQ(summary.GetItemText(total, 2), Money(closedLots));
        EXPECT_EQ(summary.GetItemText(total, 5), Money(closedProfit));
    }
    // The text colour of the account panel's stop-out cell.
    static COLORREF StopOutCellColour(const CDlgAccount* panel) {
        const CGridCellBase* cell = panel->m_gridSummary.GetCell(3, 1);
        return cell ? cell->GetTextClr() : CLR_INVALID;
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

// The trade channel dropped and logged in again: the lists the new login brings rebuild the pane without a row
// doubled or missing.
TEST_F(TradePaneServerTest, AReconnectListsEveryRowOnce) {
    Open(1.00, 1);
    Open(0.50, 2);
    PlaceLimit(1.00, 2600.00);
    ExpectPaneEqualsServer("before the drop");
    ExpectDayListsEqualServer("before the drop");

    UseTestClock(TRUE); // the reconnect countdown runs on the test clock
    ASSERT_TRUE(server.Hook("trade_drop", Json::Value(Json::objectValue))["ok"].asBool());
    ASSERT_TRUE(PumpUntil([&] { return WaitingToReconnect(); }, 10000));
    ASSERT_NO_FATAL_FAILURE(ReconnectAndWaitFor(2, 1, 2));
    FileQuoteAt(2650.00);

    ExpectPaneEqualsServer("after the reconnect");
    ExpectDayListsEqualServer("after the reconnect");
    EXPECT_EQ(pane->GetPositionTabCaption(), PaneText(16003) + u"(2)");
    EXPECT_EQ(pane->GetDealTabCaption(), PaneText(16006) + u"(2)");
}

// The platform killed and started again on its folder and ports while a buy limit fell due: after the new login
// the pane equals the platform, the limit gone from the orders and its fill listed once among the positions and
// the deals.
TEST_F(TradePaneServerTest, ARestartedPlatformListsTheFillOfALimitThatFellDueMeanwhile) {
    Open(1.00, 1);
    PlaceLimit(1.00, 2640.00);
    ExpectPaneEqualsServer("before the kill");
    const std::int64_t now = AdvanceServerClock(0)["now_ms"].asInt64() / 1000;
    FreezeGold(2630.00); // kept by the platform; its engine walks no tick before the kill

    UseTestClock(TRUE);
    server.Kill();
    ASSERT_TRUE(PumpUntil([&] { return WaitingToReconnect(); }, 10000));
    std::string error;
    ASSERT_TRUE(server.Restart(std::to_string(now + 120), &error)) << error; // two minutes on: the limit fills
    ASSERT_NO_FATAL_FAILURE(ReconnectAndWaitFor(2, 0, 2));

    FileQuoteAt(2630.00); // the feed's next quote
    ExpectPaneEqualsServer("after the restart");
    ExpectDayListsEqualServer("after the restart");
    const Json::Value state = State();
    ASSERT_EQ(state["deals"].size(), 2u);
    for (const Json::Value& p : state["positions"])
        EXPECT_EQ(RowsWithId(pane->m_gridChiCang, POS_ID, p["id"].asInt64()), 1);
}

// A price path down to the stop-out: the panel's stop-out cell turns to the fall colour once the equity reaches
// the warning amount; at the stop-out amount the strip's and the panel's latches each sound once, the platform
// closes the worst loser (reason 64), its row goes, the deal shows the stop-out remark and the closed profit lists
// it under the total; the figures equal the platform's throughout.
TEST_F(TradePaneServerTest, APricePathDownToTheStopOutClosesTheWorstLoserAndWarnsOnce) {
    TradeModule::GetInstance()->m_nSoundSwitch = 1;
    CDlgAccount* panel = controller->m_pDlgAccount;
    ASSERT_NE(panel, nullptr);
    Open(30.00, 1);
    Open(20.00, 1);
    const Json::Value start = State();
    ASSERT_EQ(start["positions"].size(), 2u);
    std::int64_t worst = 0;
    for (const Json::Value& p : start["positions"])
        if (p["volume"].asDouble() > 25)
            worst = p["id"].asInt64();
    ASSERT_NE(worst, 0);

    SoundCapture sounds;
    const auto warnings = [&] {
        int n = 0;
        for (const CString& name : sounds.Names())
            n += name.Right(15) == CString(u"margin_warn.wav");
        return n;
    };
    // Equity 100000 - 5000 x (2650.40 - bid): the warning amount (25000) at 2635.40, the stop-out amount (10000) at
    // 2632.40.
    for (const double bid : {2645.00, 2640.00, 2636.00, 2635.40, 2634.00, 2633.00}) {
        SCOPED_TRACE(bid);
        MovePrice(bid);
        AdvanceServerClock(1000);
        ExpectPaneEqualsServer("on the way down");
        const Json::Value account = State()["account"];
        const bool atWarning = account["equity"].asDouble() <= account["warning_amount"].asDouble();
        EXPECT_EQ(StopOutCellColour(panel), atWarning ? FallColor() : FlatColor());
        EXPECT_EQ(pane->m_gridChiCang.GetRowCount() - 1, 2);
        EXPECT_EQ(warnings(), 0);
    }
    EXPECT_EQ(StopOutCellColour(panel), FallColor());

    // The terminal's quote first: both latches see the equity at the stop-out amount; then the platform's engine.
    MovePrice(2632.00);
    EXPECT_TRUE(CDlgIndent::s_bStripMarginWarned);
    EXPECT_TRUE(panel->m_bMarginWarned);
    const int latches = CDlgMiniMode::GetInstance() ? 3 : 2; // the mini window's too, when it is made
    if (CDlgMiniMode::GetInstance()) {
        EXPECT_TRUE(CDlgMiniMode::s_bMarginWarned);
    }
    EXPECT_EQ(warnings(), latches);
    AdvanceServerClock(60000); // a minute of ticks at the frozen price
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridChiCang.GetRowCount() - 1 == 1; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridTodayWin.GetRowCount() - 1 == 1; }, 10000));
    // The close's deal brings the new balance; the account update after it the margin of the one left.
    ASSERT_NO_FATAL_FAILURE(WaitForAccountUpdate());
    FileQuoteAt(2632.00);
    FileQuoteAt(2632.00);

    EXPECT_EQ(RowOf(pane->m_gridChiCang, POS_ID, worst), -1);
    ExpectPaneEqualsServer("after the stop-out");
    ExpectDayListsEqualServer("after the stop-out");
    int stopOuts = 0;
    const Json::Value deals = State()["deals"];
    for (const Json::Value& d : deals) {
        if (d["reason"].asInt() != 64)
            continue;
        ++stopOuts;
        EXPECT_EQ(d["position_id"].asInt64(), worst);
        const int row = RowOf(pane->m_gridTodayDeal, DEAL_ID, d["id"].asInt64());
        ASSERT_GT(row, 0);
        EXPECT_EQ(pane->m_gridTodayDeal.GetItemText(row, DEAL_REMARK), PaneText(15087));
    }
    EXPECT_EQ(stopOuts, 1);
    EXPECT_EQ(warnings(), latches); // each latch sounded once
}

} // namespace
