// A trading round on XAUUSD against a demo platform of the test's own (DemoTradeFixture): positions opened by
// one-click orders, a buy limit, stop-loss and take-profit set through their dialog, a partial, a whole and a batch
// close through the close-position dialog, at moving prices. After every step each page of the trade-list pane
// (positions, pending orders, today's deals, today's closed profit), its four summaries, its tab captions, the
// account strip and the account panel equal the platform's own account state (its read-only account_state hook),
// formatted as the pane formats it. A second product and a cross pair join gold in a round of their own.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "marketdata/ServerClock.h"
#include "session/QdConSession.h"
#include "src/trade/tickets/TradeWindowsServerFixture.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"

namespace {

using namespace IndentColumns;

constexpr double kSpread = 0.40; // XAUUSD's 40 points
constexpr std::uint8_t kBuy = 1, kSell = 2;

// "%.2f" of an amount the platform keeps in cents.
std::string Money(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value + (value < 0 ? -0.0001 : 0.0001));
    return text;
}

std::string Utf8(const CString& text) {
    return CStringToUtf8(text);
}

std::string Side(int side) {
    return Utf8(PaneText(side == kBuy ? 23558 : 23561));
}

bool IsOpening(int reason) {
    return reason == 1 || reason == 2 || reason == 4;
}

std::string ReasonText(int reason) {
    switch (reason) {
    case 2:
        return Utf8(PaneText(8821));
    case 4:
        return Utf8(PaneText(8818));
    case 16:
        return Utf8(PaneText(29279));
    case 32:
        return Utf8(PaneText(29282));
    default:
        return Utf8(PaneText(15093)); // market: opens, closes, partial closes, stop-outs, contract ends
    }
}

std::string Time(const Json::Value& t) {
    return Utf8(FormatServerTime(t.asInt64()));
}

// A floating profit as the terminal computes it for gold (digits 2, contract 100): the points between the closing
// side and the open price, times contract / 1000 / 10^digits, times thousandths of a lot.
double FloatingProfit(const Json::Value& p, double bid) {
    const auto points = [](double price) { return std::trunc(100 * price + 0.501); };
    const double open = p["open_price"].asDouble();
    const double moved = p["dir"].asInt() == kBuy ? points(bid) - points(open) : points(open) - points(bid + kSpread);
    return std::round(0.001 * moved * std::llround(p["volume"].asDouble() * 1000) * 100) / 100;
}

// The rows of a grid as "column|column|..." texts (columns in the order given), row 1 first.
std::vector<std::string> Rows(CtrlDll::CGridCtrl2& grid, std::initializer_list<int> columns) {
    std::vector<std::string> rows;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        std::string text;
        for (int col : columns)
            text += Utf8(grid.GetItemText(row, col)) + "|";
        rows.push_back(text);
    }
    return rows;
}

std::string Join(std::initializer_list<std::string> cells) {
    std::string text;
    for (const std::string& c : cells)
        text += c + "|";
    return text;
}

class TradeRoundCloseTest : public TradeWindowsServerFixture {
protected:
    void SetUp() override {
        TradeWindowsServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        CState::GetInstance()->m_nTradeLoginFlag = 2; // logged in: the strip and the panel show their figures
        pane = controller->m_pDlgIndent;
        panel = controller->m_pDlgAccount;
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(panel, nullptr);
        MovePrice(kBid);
    }
    void TearDown() override {
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        TradeWindowsServerFixture::TearDown();
    }

    // The platform's gold price frozen at the bid, and the terminal's quote at the same prices.
    void MovePrice(double bid) {
        FreezeGold(bid);
        FileQuote(bid, bid + kSpread);
        m_bid = bid;
    }

    Json::Value State() const {
        Json::Value body;
        body["account_id"] = Json::Int64(CTradeData::GetInstance()->GetUser().nUserID);
        const Json::Value state = server.Hook("account_state", body);
        EXPECT_TRUE(state["ok"].asBool()) << state.toStyledString();
        return state;
    }
    // The id of the position the platform opened last.
    std::int64_t NewestPosition() const {
        std::int64_t newest = 0;
        const Json::Value state = State();
        for (const Json::Value& p : state["positions"])
            newest = std::max(newest, p["id"].asInt64());
        return newest;
    }
    static ZEP4_CHICANG_INDENT* StoredPosition(std::int64_t id) {
        return CTradeData::GetInstance()->FindPositionObject(Utf8ToCString(std::to_string(id)));
    }
    // A one-click market order, answered; returns the new position's id.
    std::int64_t Open(double lots, std::uint8_t dir) {
        OpenBuy(lots, dir);
        return NewestPosition();
    }
    // A pending order through the session, as the ticket sends one: type 2 limit, 4 stop; dir 1 buy, 2 sell.
    void PlaceOrder(std::uint8_t type, std::uint8_t dir, double lots, double price) {
        ZEP4_DATA_ORDER order;
        CCommTools::ZeroStruct(&order);
        order.type = type;
        order.dir = dir;
        order.symbol = u"XAUUSD";
        order.volume = lots;
        order.price = price;
        order.Type = 2; // good till cancelled
        order.accountid = CTradeData::GetInstance()->GetUser().nUserID;
        order.seq = ++m_nSequence;
        const int before = pane->m_gridGuaDan.GetRowCount();
        controller->GetSession()->PendOrder(0, order);
        ASSERT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == before + 1; }, 10000));
    }
    // Both levels switched on at the dialog's default prices and sent, answered with success; the dialog's
    // stop-loss and take-profit are kept in m_stopLoss and m_takeProfit.
    void SetStopLevels(std::int64_t id) {
        CDlgSettingStopLoseWin* dlg = controller->m_pDlgStopLoseWin;
        ZEP4_CHICANG_INDENT* row = StoredPosition(id);
        ASSERT_NE(row, nullptr) << id;
        dlg->LoadPosition(*row, -1);
        dlg->ShowDialog(-1);
        for (const BOOL stopLoss : {TRUE, FALSE}) {
            (stopLoss ? dlg->m_chkStopLoss : dlg->m_chkTakeProfit).m_bChecked = TRUE;
            dlg->SendMessage(stopLoss ? WM_SLTP_STOPLOSS : WM_SLTP_TAKEPROFIT, 0, 0);
        }
        const double stopLoss = dlg->m_editStopLoss.GetValue();
        ASSERT_GT(stopLoss, 0);
        m_stopLoss = stopLoss;
        m_takeProfit = dlg->m_editTakeProfit.GetValue();
        dlg->SendMessage(WM_SLTP_SUBMIT, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return dlg->m_nState == TICKET_STATE_RESULT; }, 20000));
        ASSERT_EQ(dlg->m_nResult, 0);
        ASSERT_TRUE(PumpUntil([&] { return StoredPosition(id) && StoredPosition(id)->stoploss == stopLoss; }, 10000));
        dlg->SendMessage(WM_SLTP_CANCEL, 0, 0);
    }
    // The lots of a position closed through the close-position dialog, answered with success.
    void Close(std::int64_t id, const char16_t* lots) {
        CDlgPingCang* dlg = controller->m_pDlgPingCang;
        ZEP4_CHICANG_INDENT* row = StoredPosition(id);
        ASSERT_NE(row, nullptr);
        dlg->FillPositions(*row, 0, 1, 0);
        dlg->Present();
        dlg->m_editLots.SetWindowTextW(lots);
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(PumpUntil([&] { return dlg->m_nState == TICKET_STATE_RESULT; }, 20000));
        ASSERT_EQ(dlg->m_nResult, 0);
        dlg->SendMessage(WM_CLOSEPOS_CANCEL, 0, 0);
    }

    // What the pane and the panel should show of the platform's state, and what they show, as row texts; the
    // differences, empty when they agree.
    std::vector<std::string> Differences(const Json::Value& state) {
        std::vector<std::string> found;
        auto compare = [&](const char* what, std::vector<std::string> expected, std::vector<std::string> shown,
                           bool ordered) {
            if (!ordered) {
                std::sort(expected.begin(), expected.end());
                std::sort(shown.begin(), shown.end());
            }
            if (expected == shown)
                return;
            std::string text = std::string(what) + ":\n  expected";
            for (const std::string& row : expected)
                text += "\n    " + row;
            text += "\n  shown";
            for (const std::string& row : shown)
                text += "\n    " + row;
            found.push_back(text);
        };
        CTradeData* store = CTradeData::GetInstance();
        const std::string name = Utf8(store->GetSymbolShowName("XAUUSD"));

        // Positions, newest first (ids rise with time), and the holding summary with its total row.
        std::map<std::int64_t, std::string, std::greater<>> positions;
        struct Holding {
            double lots = 0, amount = 0, profit = 0;
        };
        std::map<int, Holding> holdings;
        double floating = 0, heldLots = 0;
        for (const Json::Value& p : state["positions"]) {
            const double profit = FloatingProfit(p, m_bid);
            const int dir = p["dir"].asInt();
            const double sl = p["stop_loss"].asDouble(), tp = p["take_profit"].asDouble();
            positions[p["id"].asInt64()] =
                Join({name, Side(dir), Money(p["volume"].asDouble()), Money(p["open_price"].asDouble()),
                      Money(dir == kBuy ? m_bid : m_bid + kSpread), sl ? Money(sl) : "", tp ? Money(tp) : "",
                      Money(p["commission"].asDouble()), Money(p["swap"].asDouble()), Money(profit),
                      Time(p["open_time"]), std::to_string(p["id"].asInt64())});
            Holding& h = holdings[dir];
            h.lots += p["volume"].asDouble();
            h.amount += p["volume"].asDouble() * p["open_price"].asDouble();
            h.profit += profit;
            floating += profit;
            heldLots += p["volume"].asDouble();
        }
        std::vector<std::string> expected;
        for (const auto& [id, row] : positions)
            expected.push_back(row);
        compare("positions", expected,
                Rows(pane->m_gridChiCang, {POS_PRODUCT, POS_DIRECTION, POS_LOTS, POS_PRICE, POS_CURRENT, POS_STOPLOSS,
                                           POS_TAKEPROFIT, POS_COMMISSION, POS_SWAP, POS_PROFIT, POS_TIME, POS_ID}),
                true);
        expected.clear();
        for (const auto& [dir, h] : holdings)
            expected.push_back(Join({name, Side(dir), Money(h.lots), Money(h.amount / h.lots), Money(h.profit)}));
        CtrlDll::CGridCtrl2& holding = pane->m_gridDetail[DETAIL_HOLDING];
        std::vector<std::string> shown = Rows(holding, {0, 1, 2, 3, 4});
        if (!holdings.empty() && !shown.empty()) { // the total row, last, carries no side and no average
            compare("holding total row", {Join({Utf8(PaneText(31396)), Money(heldLots), Money(floating)})},
                    {Join({Utf8(holding.GetItemText(holding.GetRowCount() - 1, 0)),
                           Utf8(holding.GetItemText(holding.GetRowCount() - 1, 2)),
                           Utf8(holding.GetItemText(holding.GetRowCount() - 1, 4))})},
                    true);
            shown.pop_back();
        }
        compare("holding summary", expected, shown, false);

        // Pending orders and their summary by direction.
        expected.clear();
        std::map<int, std::pair<double, int>> orderSums;
        for (const Json::Value& o : state["orders"]) {
            expected.push_back(Join({std::to_string(o["id"].asInt64()), name, Side(o["dir"].asInt()),
                                     Money(o["volume"].asDouble()), Money(o["price"].asDouble())}));
            auto& sum = orderSums[o["dir"].asInt()];
            sum.first += o["volume"].asDouble();
            ++sum.second;
        }
        compare("pending orders", expected,
                Rows(pane->m_gridGuaDan, {ORDER_ID, ORDER_PRODUCT, ORDER_DIRECTION, ORDER_LOTS, ORDER_PRICE}), false);
        expected.clear();
        for (const auto& [dir, sum] : orderSums)
            expected.push_back(
                Join({name, dir == kSell ? "卖出" : "买入", Money(sum.first), std::to_string(sum.second)}));
        compare("pending-order summary", expected, Rows(pane->m_gridDetail[DETAIL_ORDERS], {0, 1, 2, 3}), false);

        // Today's deals and closed profits, newest first, with their summaries.
        std::map<std::int64_t, std::string, std::greater<>> deals, closes;
        std::map<int, double> dealLots;
        struct Closed {
            double lots = 0, swap = 0, commission = 0, profit = 0;
        };
        std::map<int, Closed> closed;
        Closed total;
        for (const Json::Value& d : state["deals"]) {
            const int reason = d["reason"].asInt(), dir = d["dir"].asInt();
            const bool opening = IsOpening(reason);
            const std::int64_t order = d["order_id"].asInt64();
            deals[d["id"].asInt64()] =
                Join({std::to_string(d["id"].asInt64()), order ? std::to_string(order) : "", name, ReasonText(reason),
                      opening ? Utf8(PaneText(7600)) : "平", Side(dir), Money(d["volume"].asDouble()),
                      Money(d["commission"].asDouble()), Money(d["price"].asDouble()), Time(d["time"]),
                      reason == 64 ? Utf8(PaneText(15087)) : ""});
            dealLots[dir] += d["volume"].asDouble();
            if (opening)
                continue;
            closes[d["id"].asInt64()] =
                Join({name, Side(dir), Money(d["volume"].asDouble()), Money(d["open_price"].asDouble()),
                      Money(d["price"].asDouble()), Money(d["swap"].asDouble()), Money(d["commission"].asDouble()),
                      Money(d["profit"].asDouble()), std::to_string(d["id"].asInt64()),
                      std::to_string(d["position_id"].asInt64()), Time(d["open_time"]), Time(d["time"])});
            for (Closed* sum : {&closed[dir], &total}) {
                sum->lots += d["volume"].asDouble();
                sum->swap += d["swap"].asDouble();
                sum->commission += d["commission"].asDouble();
                sum->profit += d["profit"].asDouble();
            }
        }
        expected.clear();
        for (const auto& [id, row] : deals)
            expected.push_back(row);
        compare("today's deals", expected,
                Rows(pane->m_gridTodayDeal, {DEAL_ID, DEAL_ORDER, DEAL_PRODUCT, DEAL_REASON, DEAL_OPENCLOSE, DEAL_SIDE,
                                             DEAL_LOTS, DEAL_COMMISSION, DEAL_PRICE, DEAL_TIME, DEAL_REMARK}),
                true);
        expected.clear();
        for (const auto& [side, lots] : dealLots)
            expected.push_back(Join({name, Side(side), Money(lots)}));
        compare("deal summary", expected, Rows(pane->m_gridDetail[DETAIL_DEALS], {0, 1, 2}), false);
        expected.clear();
        for (const auto& [id, row] : closes)
            expected.push_back(row);
        compare("today's closed profit", expected,
                Rows(pane->m_gridTodayWin,
                     {WIN_PRODUCT, WIN_DIRECTION, WIN_LOTS, WIN_OPEN, WIN_CLOSE, WIN_SWAP, WIN_COMMISSION, WIN_PROFIT,
                      WIN_DEAL, WIN_POSITION, WIN_OPENTIME, WIN_CLOSETIME}),
                true);
        expected.clear();
        for (const auto& [dir, sum] : closed)
            expected.push_back(
                Join({name, Side(dir), Money(sum.lots), Money(sum.swap), Money(sum.commission), Money(sum.profit)}));
        if (!closed.empty()) // the total row stays last
            expected.push_back(Join({Utf8(PaneText(31396)), "", Money(total.lots), Money(total.swap),
                                     Money(total.commission), Money(total.profit)}));
        shown = Rows(pane->m_gridDetail[DETAIL_PROFIT], {0, 1, 2, 3, 4, 5});
        if (!closed.empty() && !shown.empty()) {
            compare("closed-profit total row", {expected.back()}, {shown.back()}, true);
            expected.pop_back();
            shown.pop_back();
        }
        compare("closed-profit summary", expected, shown, false);

        // Tab captions count the rows.
        const auto counted = [](UINT text, Json::ArrayIndex n) {
            return n ? Utf8(PaneText(text)) + "(" + std::to_string(n) + ")" : Utf8(PaneText(text));
        };
        compare("tab captions",
                {counted(16003, state["positions"].size()), counted(16009, state["orders"].size()),
                 counted(16006, state["deals"].size()), counted(16039, static_cast<Json::ArrayIndex>(closes.size()))},
                {Utf8(pane->m_strPageCaption[0]), Utf8(pane->m_strPageCaption[1]), Utf8(pane->m_strPageCaption[2]),
                 Utf8(pane->m_strPageCaption[3])},
                true);

        // The account strip and the account panel.
        const Json::Value& account = state["account"];
        const double balance = account["balance"].asDouble(), equity = account["equity"].asDouble(),
                     margin = account["margin"].asDouble();
        const std::string level = margin > 0 ? Money(equity / margin * 100) + "%" : "---";
        const double stopOut = account["stopout_amount"].asDouble();
        const std::string stopOutText = std::fabs(stopOut) < 0.005 ? "---" : Money(stopOut);
        compare("account strip",
                {Money(balance), Money(equity), stopOutText, Money(margin), Money(account["free_margin"].asDouble()),
                 Money(equity - balance), level},
                {Utf8(pane->m_strAccountValue[2]), Utf8(pane->m_strAccountValue[3]), Utf8(pane->m_strAccountValue[4]),
                 Utf8(pane->m_strAccountValue[5]), Utf8(pane->m_strAccountValue[6]), Utf8(pane->m_strAccountValue[7]),
                 Utf8(pane->m_strAccountValue[8])},
                true);
        CGridCtrl& cells = panel->m_gridSummary;
        compare("account panel",
                {Money(balance), Money(equity), Money(margin), stopOutText, Money(account["free_margin"].asDouble()),
                 Money(equity - balance), level},
                {Utf8(cells.GetItemText(1, 3)), Utf8(cells.GetItemText(2, 1)), Utf8(cells.GetItemText(2, 3)),
                 Utf8(cells.GetItemText(3, 1)), Utf8(cells.GetItemText(3, 3)), Utf8(cells.GetItemText(4, 1)),
                 Utf8(cells.GetItemText(4, 3))},
                true);
        // The server's floating profit is the sum of the positions' as the terminal computes them.
        if (std::fabs(equity - balance - floating) > 0.005)
            found.push_back("the platform's floating profit " + Money(equity - balance) + " is not the positions' " +
                            Money(floating));
        return found;
    }
    // Waits until the pane and the panel show the platform's state (its answers and pushes arrive apart). The
    // feed's quotes go on arriving meanwhile: they refresh the holding summary, whose new total row is filled by
    // the refresh after the one that adds it.
    void ExpectPaneEqualsServer(const char* when) {
        SCOPED_TRACE(when);
        const Json::Value state = State();
        PumpFor(300);
        for (int tick = 0; tick < 2; ++tick)
            FileQuote(m_bid, m_bid + kSpread);
        std::vector<std::string> differences;
        PumpUntil(
            [&] {
                differences = Differences(state);
                return differences.empty();
            },
            10000);
        for (const std::string& d : differences)
            ADD_FAILURE() << d;
    }

    CDlgIndent* pane = nullptr;
    CDlgAccount* panel = nullptr;
    double m_bid = kBid;
    double m_stopLoss = 0, m_takeProfit = 0;
    std::uint32_t m_nSequence = 9000;
};

TEST_F(TradeRoundCloseTest, StopLevelsAndPartialWholeAndBatchClosesLeaveEveryPageEqualToThePlatform) {
    const std::int64_t first = Open(1.00, kBuy);
    const std::int64_t sold = Open(0.50, kSell);
    const std::int64_t second = Open(0.30, kBuy);
    const std::int64_t third = Open(0.20, kBuy);
    const std::int64_t kept = Open(0.10, kSell);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(PlaceOrder(2, kBuy, 1.00, 2600.00));
    ExpectPaneEqualsServer("five positions and a limit");

    MovePrice(2653.10);
    ExpectPaneEqualsServer("the price up");

    ASSERT_NO_FATAL_FAILURE(SetStopLevels(first));
    ASSERT_NO_FATAL_FAILURE(SetStopLevels(kept));
    ExpectPaneEqualsServer("stop levels set");

    ASSERT_NO_FATAL_FAILURE(Close(first, u"0.40"));
    ExpectPaneEqualsServer("a partial close");
    ASSERT_NO_FATAL_FAILURE(Close(sold, u"0.50"));
    ExpectPaneEqualsServer("a whole close");

    MovePrice(2648.20);
    ExpectPaneEqualsServer("the price down");

    // Every buy in one batch: the rest of the first, the second and the third.
    CDlgPingCang* dlg = controller->m_pDlgPingCang;
    dlg->OpenBatchClose("XAUUSD", TRUE);
    dlg->Present();
    ASSERT_EQ(dlg->m_nSelected, 3);
    {
        BoxCloser boxes;
        dlg->SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return OpenRows(kBuy) == 0; }, 20000));
        EXPECT_TRUE(boxes.texts.empty());
    }
    dlg->ShowWindow(SW_HIDE);
    ExpectPaneEqualsServer("a batch close");

    const Json::Value state = State();
    ASSERT_EQ(state["positions"].size(), 1u);
    EXPECT_EQ(state["positions"][0]["id"].asInt64(), kept);
    EXPECT_GT(state["positions"][0]["stop_loss"].asDouble(), 0);
    // Five opens, the partial close, the whole close and three batch closes.
    EXPECT_EQ(state["deals"].size(), 10u);
    std::set<std::int64_t> closedPositions;
    for (const Json::Value& d : state["deals"])
        if (!IsOpening(d["reason"].asInt()))
            closedPositions.insert(d["position_id"].asInt64());
    EXPECT_EQ(closedPositions, (std::set<std::int64_t>{first, sold, second, third}));
}

// Deals the platform makes on its own as the price falls through the levels: a buy limit and a sell stop filled,
// a buy's stop-loss and a sell's take-profit hit. Today's deals, with every reason, and the closed profits equal the
// platform's.
TEST_F(TradeRoundCloseTest, DealsOfEveryReasonLeaveTodaysDealsEqualToThePlatform) {
    const std::int64_t bought = Open(0.50, kBuy);
    const std::int64_t sold = Open(0.30, kSell);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(SetStopLevels(bought));
    const double stopLoss = m_stopLoss;
    ASSERT_NO_FATAL_FAILURE(SetStopLevels(sold));
    const double takeProfit = m_takeProfit;
    ASSERT_LT(stopLoss, kBid);
    ASSERT_LT(takeProfit, kAsk);
    ASSERT_NO_FATAL_FAILURE(PlaceOrder(2, kBuy, 1.00, kBid - 4));
    ASSERT_NO_FATAL_FAILURE(PlaceOrder(4, kSell, 0.20, kBid - 8));
    ExpectPaneEqualsServer("two positions with levels and two pending orders");

    // The price anchored well below every level, moving on from there for a minute of the platform's clock.
    const double low = std::min({stopLoss, takeProfit, kBid - 8}) - 20;
    Hook("price", "{\"symbol\":\"XAUUSD\",\"bid\":" + std::to_string(low) + "}");
    Hook("clock", "{\"advance_ms\":60000}");
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridTodayWin.GetRowCount() - 1 == 2; }, 20000));
    MovePrice(low);
    ExpectPaneEqualsServer("the levels hit and the orders filled");

    const Json::Value state = State();
    std::multiset<int> reasons;
    for (const Json::Value& d : state["deals"])
        reasons.insert(d["reason"].asInt());
    EXPECT_EQ(reasons, (std::multiset<int>{1, 1, 2, 4, 16, 32}));
    EXPECT_EQ(state["positions"].size(), 2u); // the filled limit and stop
    EXPECT_EQ(state["orders"].size(), 0u);
}

// A product the round quotes besides gold: its platform name, quote code, digits and spread.
struct OtherProduct {
    const char* name;
    const char* code;
    const char16_t* dictCode;
    int digits;
    double spread;
};

// Silver (3 digits, contract 5000) and gold in offshore yuan, a cross pair whose profit converts to dollars through
// USDCNH's quote, traded beside gold. The positions' profits in the pane add up to the platform's floating profit,
// a move of USDCNH alone moves the cross pair's profits, and each position's profit is what the platform books when
// it closes the position at the same prices.
TEST_F(TradeRoundCloseTest, SilverAndACrossPairShowTheProfitsThePlatformBooks) {
    const OtherProduct silver{"XAGUSD", "102", u"102", 3, 0.040};
    const OtherProduct cross{"XAUCNH", "103", u"103", 2, 3.00};
    const OtherProduct usdcnh{"USDCNH", "501", u"501", 4, 0.0030};
    const auto move = [&](const OtherProduct& q, double bid) {
        ASSERT_TRUE(server.FreezePrice(q.name, bid)) << q.name;
        FileQuote(CodeIdOf(q.code), bid, bid + q.spread, q.spread * 10);
    };
    for (const OtherProduct* q : {&silver, &cross, &usdcnh}) {
        AddDictSymbol(CodeIdOf(q->code), q->dictCode, q->digits);
        ASSERT_NO_FATAL_FAILURE(move(*q, q == &silver ? 31.000 : q == &cross ? 19300.00 : 7.2700));
    }
    const auto open = [&](const OtherProduct& q, double lots, std::uint8_t dir) {
        const int before = pane->m_gridChiCang.GetRowCount();
        EXPECT_TRUE(PumpUntil([&] { return CTradeData::GetInstance()->GetProductState(q.code, nullptr); }, 10000));
        EXPECT_TRUE(controller->SubmitFlashOrder(CodeIdOf(q.code), dir, 30, lots)) << q.name;
        EXPECT_TRUE(WaitPopUp()) << q.name;
        EXPECT_TRUE(PumpUntil([&] { return pane->m_gridChiCang.GetRowCount() == before + 1; }, 10000)) << q.name;
        return NewestPosition();
    };
    const std::int64_t gold = Open(0.50, kBuy);
    const std::int64_t silverBought = open(silver, 1.00, kBuy);
    const std::int64_t silverSold = open(silver, 0.30, kSell);
    const std::int64_t crossBought = open(cross, 0.20, kBuy);
    const std::int64_t crossSold = open(cross, 0.10, kSell);
    ASSERT_FALSE(HasFailure());

    // Each open position's profit cell by position id, once the cells add up to the platform's floating profit
    // (equity less balance, less the positions' swaps and commissions; each cell is rounded to the cent).
    const auto profitsMatchingThePlatform = [&](const char* when) {
        SCOPED_TRACE(when);
        std::map<std::int64_t, std::string> shown;
        double platform = 0, cells = 0;
        const bool agreed = PumpUntil(
            [&] {
                const Json::Value state = State();
                platform = state["account"]["equity"].asDouble() - state["account"]["balance"].asDouble();
                for (const Json::Value& p : state["positions"])
                    platform -= p["swap"].asDouble() + p["commission"].asDouble();
                shown.clear();
                cells = 0;
                CtrlDll::CGridCtrl2& grid = pane->m_gridChiCang;
                for (int row = 1; row < grid.GetRowCount(); ++row) {
                    const std::string profit = Utf8(grid.GetItemText(row, POS_PROFIT));
                    shown[std::atoll(Utf8(grid.GetItemText(row, POS_ID)).c_str())] = profit;
                    cells += std::atof(profit.c_str());
                }
                return shown.size() == state["positions"].size() &&
                       std::fabs(cells - platform) <= 0.006 * static_cast<double>(shown.size());
            },
            10000);
        EXPECT_TRUE(agreed) << "the cells add up to " << Money(cells) << ", the platform's floating profit is "
                            << Money(platform);
        return shown;
    };

    MovePrice(2653.10);
    ASSERT_NO_FATAL_FAILURE(move(silver, 31.250));
    ASSERT_NO_FATAL_FAILURE(move(cross, 19350.00));
    const std::map<std::int64_t, std::string> before = profitsMatchingThePlatform("the prices up");
    // Silver bought at 31.040, now bid 31.250: 210 points of 5 dollars a lot.
    EXPECT_EQ(before.at(silverBought), "1050.00");
    EXPECT_GT(std::atof(before.at(crossBought).c_str()), 0);

    // The yuan weakens: only the cross pair's profits move, by the conversion.
    ASSERT_NO_FATAL_FAILURE(move(usdcnh, 7.1000));
    const std::map<std::int64_t, std::string> shown = profitsMatchingThePlatform("USDCNH down");
    EXPECT_EQ(shown.at(gold), before.at(gold));
    EXPECT_EQ(shown.at(silverBought), before.at(silverBought));
    EXPECT_EQ(shown.at(silverSold), before.at(silverSold));
    EXPECT_NE(shown.at(crossBought), before.at(crossBought));
    EXPECT_NE(shown.at(crossSold), before.at(crossSold));

    // Every position closed at these prices: the platform books the profit the pane showed, and the closed-profit
    // page shows what the platform booked.
    for (const std::int64_t id : {crossBought, crossSold, silverBought, silverSold, gold}) {
        SCOPED_TRACE(id);
        ZEP4_CHICANG_INDENT* row = StoredPosition(id);
        ASSERT_NE(row, nullptr);
        ASSERT_NO_FATAL_FAILURE(Close(id, Utf8ToCString(Money(row->volume)).GetString()));
        // The platform answers the close before it books the deal.
        double booked = 0;
        ASSERT_TRUE(PumpUntil(
            [&] {
                const Json::Value state = State();
                for (const Json::Value& d : state["deals"])
                    if (d["position_id"].asInt64() == id && !IsOpening(d["reason"].asInt())) {
                        booked = d["profit"].asDouble();
                        return true;
                    }
                return false;
            },
            10000));
        EXPECT_EQ(Money(booked), shown.at(id));
        CtrlDll::CGridCtrl2& closed = pane->m_gridTodayWin;
        EXPECT_TRUE(PumpUntil(
            [&] {
                for (int r = 1; r < closed.GetRowCount(); ++r)
                    if (Utf8(closed.GetItemText(r, WIN_POSITION)) == std::to_string(id))
                        return Utf8(closed.GetItemText(r, WIN_PROFIT)) == Money(booked);
                return false;
            },
            10000));
    }
    EXPECT_EQ(State()["positions"].size(), 0u);
}

} // namespace
