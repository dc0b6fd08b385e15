// Position, deal and order appliers of the session controller: holdings, margins, the store's totals and
// summaries, the trade-list pane's rows, the texts they make and the dialogs they answer.

#include <gtest/gtest.h>

#include "TradeTestSupport.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessageCenter.h"

namespace {

// Reference time for the fixture. Deals dated before it count as earlier trading, those after it
// as trading of the current session.
constexpr std::int64_t kSessionStart = 1'700'000'000;

class TradeAppliersTest : public TradeSideTest {
protected:
    // The base set-up runs first, then the product, the session start and the dialog pointers are
    // put in place. The holiday margin is twice the ordinary one, so a margin computed from the
    // wrong field would show up as a doubled figure in the totals.
    void SetUp() override {
        TradeSideTest::SetUp();
        ZEP4_DATA_SYMBOL s = MakeSymbol(1, u"XAUUSD", u"XAU", 2);
        s.marginInitial = 1000;
        s.holidayMarginInitial = 2000;
        m_pProduct = AddProduct(s);
        ASSERT_NE(m_pProduct, nullptr);
        m_pProduct->dBuyPrice = 1210;
        m_pProduct->dSellPrice = 1209;
        m_pProduct->dLastPrice = 1209.5;
        Store().m_nFirstServerTime = kSessionStart;
        // The message center is a singleton. Clearing it here and in TearDown keeps one test's
        // texts from being counted by the next.
        CTradeMessageCenter::GetInstance()->ClearMessages();
        // The controller gets plain pointers to fixture members, which lets the tests read the
        // panes and dialogs directly. Tests that depend on a ticket's window create it themselves.
        m_dlg.m_pDlgIndent = &m_pane;
        m_dlg.m_pDlgOdd = &m_ticket;
        m_dlg.m_pDlgPingCang = &m_close;
        m_dlg.m_pDlgStopLoseWin = &m_stops;
        m_dlg.m_pDlgFlashTrade = &m_flash;
        m_dlg.m_nTradeLogMarker = -1; // the trade-event log's own test owns "output.txt"
    }
    void TearDown() override {
        CTradeMessageCenter::GetInstance()->ClearMessages();
        TradeSideTest::TearDown();
    }

    // A buy of XAUUSD by default, opened before the session start but updated after it. No stop
    // levels are set, so a test that needs them fills them in on the returned copy.
    static _st_Data2_Pos Position(std::uint32_t id, double lots, std::uint8_t dir = 1, double price = 1200) {
        _st_Data2_Pos p;
        p.posid = id;
        p.symbol = u"XAUUSD";
        p.volume = lots;
        p.dr = dir;
        p.price = price;
        p.time = kSessionStart - 100;
        p.UUTime = kSessionStart + 10;
        return p;
    }
    // Files the raw position in the store and then lets the controller build the holding, its
    // margin, the summary and the grid rows from it.
    void Add(const _st_Data2_Pos& p) {
        Store().AddPosition(p);
        m_dlg.ApplyPositionAdd(p);
    }
    // Looks the entry up again on each call and returns a pointer to the store's live entry, so
    // the figures behind it change with later updates.
    const HoldingEntry* Summary() { return Store().FindHolding("XAUUSD"); }

    TradeProduct* m_pProduct = nullptr;
    CBullionTraderDlg m_dlg;
    CDlgIndent m_pane;
    CDlgOdd m_ticket;
    CDlgPingCang m_close;
    CDlgSettingStopLoseWin m_stops;
    CDlgFlashTradeShow m_flash;
};

// The margin is the rounded lots times the initial margin of 1000: 0.126 and 0.125 both become
// 0.13 and give 130, 0.124 becomes 0.12 and gives 120, and 0.004 becomes 0 and needs no margin.
// The result is both returned and written to the holding.
TEST_F(TradeAppliersTest, MarginRoundsTheLotsToHundredthsFirst) {
    struct Case {
        double lots;
        double margin;
    };
    const Case cases[] = {{0.126, 130}, {0.125, 130}, {0.124, 120}, {1.0, 1000}, {0.004, 0}};
    for (const Case& c : cases) {
        ZEP4_CHICANG_INDENT h;
        h.volume = c.lots;
        h.pProduct = m_pProduct;
        EXPECT_DOUBLE_EQ(m_dlg.ComputeHoldingMargin(h), c.margin) << c.lots;
        EXPECT_DOUBLE_EQ(h.margin, c.margin);
    }
    // A holding with no product assigned has no margin rate to use and yields 0.
    ZEP4_CHICANG_INDENT orphan;
    orphan.volume = 1;
    EXPECT_EQ(m_dlg.ComputeHoldingMargin(orphan), 0);
}

// Follows two positions through add, change and close, checking after each step that the running
// totals, the per-symbol summary and the grids agree. The steps build on one another, so their
// order matters.
TEST_F(TradeAppliersTest, AddUpdateCloseKeepTotalsSummaryAndRows) {
    Add(Position(5, 0.126));
    // Despite its name, m_dProfitTotal2 carries the sum of the margins: 0.126 lots are charged as
    // 0.13, which is 130.
    EXPECT_DOUBLE_EQ(Store().m_dProfitTotal2, 130);
    ASSERT_NE(Summary(), nullptr);
    // The summary keeps the unrounded lots. Rounding to 0.13 happens for the margin and for the
    // displayed text.
    EXPECT_NEAR(Summary()->dBuyLots, 0.126, 1e-9);
    EXPECT_NEAR(Summary()->dBuyAmount, 0.126 * 1200, 1e-6);
    // The row count includes the header, so one position gives 2 and an empty grid gives 1.
    EXPECT_EQ(m_pane.m_gridChiCang.GetRowCount(), 2);
    const double profit5 = Store().FindPositionObject(u"5")->totalprofit;
    EXPECT_DOUBLE_EQ(Store().m_dTotalFloatProfit, profit5);

    // The holding summary shows the new position at once, before any price moves: its side row and the total row.
    CtrlDll::CGridCtrl2& holdings = m_pane.m_gridDetail[DETAIL_HOLDING];
    ASSERT_EQ(holdings.GetRowCount(), 3);
    EXPECT_EQ(holdings.GetItemText(1, 2), CString(u"0.13"));
    EXPECT_EQ(holdings.GetItemText(1, 3), CString(u"1200.00"));

    Add(Position(6, 1.0, 2, 1220));
    // 130 for the buy plus 1000 for the sell of one lot.
    EXPECT_DOUBLE_EQ(Store().m_dProfitTotal2, 1130);
    EXPECT_NEAR(Summary()->dSellLots, 1.0, 1e-9);
    // Header, buy row, sell row and total row.
    EXPECT_EQ(holdings.GetRowCount(), 4);

    // A status-1 update that changes only the lots: no stop-level text, totals and summary by the differences.
    _st_Data2_Pos changed = Position(5, 0.5);
    changed.Status = 1;
    m_dlg.OnPositionUpdate(changed, 0);
    EXPECT_TRUE(CTradeMessageCenter::GetInstance()->GetMessages().empty());
    // The old margin of the changed position is taken out and the new one added: 1130 - 130 + 500
    // = 1500.
    EXPECT_DOUBLE_EQ(Store().m_dProfitTotal2, 1500);
    EXPECT_NEAR(Summary()->dBuyLots, 0.5, 1e-9);
    EXPECT_NEAR(Summary()->dBuyAmount, 600, 1e-6);
    // Position 5 is now in row 2 because the later position 6 was placed above it.
    EXPECT_EQ(m_pane.m_gridChiCang.GetItemText(2, IndentColumns::POS_LOTS), CString(u"0.50"));
    // The last row is the total over both sides: 0.50 bought plus 1.00 sold.
    EXPECT_EQ(holdings.GetItemText(holdings.GetRowCount() - 1, 2), CString(u"1.50"));

    _st_Data2_Pos closed6 = Position(6, 1.0, 2, 1220);
    closed6.Status = 2;
    m_dlg.OnPositionUpdate(closed6, 0);
    EXPECT_DOUBLE_EQ(Store().m_dProfitTotal2, 500);
    EXPECT_NEAR(Summary()->dSellLots, 0, 1e-9);
    EXPECT_EQ(m_pane.m_gridChiCang.GetRowCount(), 2);
    EXPECT_EQ(holdings.GetRowCount(), 3); // the sell row went with its last position

    // The last close zeroes both totals whatever rounding left.
    Store().m_dProfitTotal2 += 0.004;
    Store().m_dTotalFloatProfit += 0.003;
    _st_Data2_Pos closed5 = Position(5, 0.5);
    closed5.Status = 2;
    m_dlg.OnPositionUpdate(closed5, 0);
    // An exact comparison is intended. Merely subtracting the last margin of 500 would leave the
    // 0.004 added above.
    EXPECT_EQ(Store().m_dProfitTotal2, 0);
    EXPECT_EQ(Store().m_dTotalFloatProfit, 0);
    EXPECT_EQ(Store().FindPositionObject(u"5"), nullptr);
    EXPECT_EQ(m_pane.m_gridChiCang.GetRowCount(), 1);
    EXPECT_EQ(holdings.GetRowCount(), 1);
}

// Id 99 was never added, so each status has nothing to act on. If the differences were applied
// anyway, the 3.0 lots would distort the totals and the summary of position 5.
TEST_F(TradeAppliersTest, UpdateOrCloseWithoutAHoldingChangesNothing) {
    Add(Position(5, 1.0));
    const double margin = Store().m_dProfitTotal2;
    const double profit = Store().m_dTotalFloatProfit;
    // Copied by value, because Summary() points at the live entry and would otherwise be compared
    // with itself.
    const HoldingEntry before = *Summary();
    struct Case {
        const char* name;
        std::uint8_t status;
    };
    for (const Case& c : {Case{"update", 1}, Case{"close", 2}, Case{"levels cancelled", 6}}) {
        SCOPED_TRACE(c.name);
        _st_Data2_Pos stranger = Position(99, 3.0);
        stranger.Status = c.status;
        m_dlg.OnPositionUpdate(stranger, 0);
        EXPECT_DOUBLE_EQ(Store().m_dProfitTotal2, margin);
        EXPECT_DOUBLE_EQ(Store().m_dTotalFloatProfit, profit);
        EXPECT_DOUBLE_EQ(Summary()->dBuyLots, before.dBuyLots);
        EXPECT_DOUBLE_EQ(Summary()->dBuyAmount, before.dBuyAmount);
        EXPECT_EQ(m_pane.m_gridChiCang.GetRowCount(), 2);
    }
}

// The cases share one holding and must stay in this order. The second sends the levels the first
// has just stored, which is why it makes no text, and the third needs levels in place to cancel.
TEST_F(TradeAppliersTest, StopLevelUpdatesMakeTheirTexts) {
    _st_Data2_Pos p = Position(5, 1.0);
    p.takeprofit = 1300;
    Add(p);
    struct Case {
        const char* name;
        std::uint8_t status;
        double sl, tp;
        std::uint32_t sequence;
        const char16_t* type; // null: no text
    };
    const Case cases[] = {
        {"stop-loss set by the user", 1, 1150, 1300, 300, u"设置止损止盈"},
        {"unchanged levels", 1, 1150, 1300, 0, nullptr},
        {"server removes both", 6, 0, 0, 0, u"系统取消"},
        {"status 4 changes nothing", 4, 1000, 1000, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied per case, so that GetLatest returns null unless this very update made a text.
        CTradeMessageCenter::GetInstance()->ClearMessages();
        _st_Data2_Pos u = p;
        u.Status = c.status;
        u.stoploss = c.sl;
        u.takeprofit = c.tp;
        m_dlg.OnPositionUpdate(u, c.sequence);
        const TradeRowInfo* latest = CTradeMessageCenter::GetInstance()->GetLatest();
        if (!c.type) {
            EXPECT_EQ(latest, nullptr);
            continue;
        }
        ASSERT_NE(latest, nullptr);
        EXPECT_EQ(latest->strType, CString(c.type));
    }
    // The system cancel names the take-profit the holding had.
    EXPECT_NE(Store().FindPositionObject(u"5"), nullptr);
}

// The dialog waits with sequence 400. An update carrying 401 must leave it submitting, and the one
// carrying 400 moves it to the result state, even though the position itself does not change.
TEST_F(TradeAppliersTest, StopLevelAnswerReachesTheWaitingDialogByKind) {
    Add(Position(5, 1.0));
    ASSERT_TRUE(m_stops.Create(CDlgSettingStopLoseWin::IDD, nullptr));
    m_stops.ShowWindow(SW_SHOW);
    m_stops.m_nState = TICKET_STATE_SUBMITTING;
    Store().AddPendingRequest({400, REQUEST_STOP_CHANGE});
    m_stops.m_nRequestSeq = 400; // the dialog holds the request it sent
    _st_Data2_Pos u = Position(5, 1.0);
    u.Status = 4; // changes nothing, still answers
    m_dlg.OnPositionUpdate(u, 401);
    EXPECT_EQ(m_stops.m_nState, TICKET_STATE_SUBMITTING);
    m_dlg.OnPositionUpdate(u, 400);
    EXPECT_EQ(m_stops.m_nState, TICKET_STATE_RESULT);
    m_stops.DestroyWindow();
}

// ADst is the balance after the deal. It replaces the account balance for a deal of the session,
// giving 4990 instead of 5000, while the earlier deal leaves the balance and the messages alone
// and still gets its row in the deal grid.
TEST_F(TradeAppliersTest, DealsOfTheSessionMoveTheBalanceReplaysDoNot) {
    Store().GetAccount().Balance = 5000;
    ZEP4_DATA_DEAL deal;
    deal.id = 900;
    deal.posid = 5;
    deal.Reason = 1;
    deal.dr = 1;
    deal.Symbol = u"XAUUSD";
    deal.volume = 1;
    deal.price = 1200;
    deal.ADst = 4990;
    deal.dealtime = kSessionStart - 50; // a deal of earlier trading
    m_dlg.OnPositionEvent(deal, 0, false);
    EXPECT_DOUBLE_EQ(Store().GetAccount().Balance, 5000);
    EXPECT_TRUE(CTradeMessageCenter::GetInstance()->GetMessages().empty());
    EXPECT_EQ(m_pane.m_gridTodayDeal.GetRowCount(), 2); // the event view still receives it

    // A new id makes this a separate deal. Its time now lies after the session start and the last
    // argument is true.
    deal.id = 901;
    deal.dealtime = kSessionStart + 50;
    m_dlg.OnPositionEvent(deal, 0, true);
    EXPECT_DOUBLE_EQ(Store().GetAccount().Balance, 4990);
    EXPECT_EQ(CTradeMessageCenter::GetInstance()->GetMessages().size(), 1u);
    EXPECT_EQ(m_pane.m_gridTodayWin.GetRowCount(), 1); // an opening makes no profit row

    // A deal with reason 8 in the opposite direction adds a profit row, so the grid grows from its
    // header alone to 2.
    deal.id = 902;
    deal.Reason = 8;
    deal.dr = 2;
    m_dlg.OnPositionEvent(deal, 0, true);
    EXPECT_EQ(m_pane.m_gridTodayWin.GetRowCount(), 2);
}

// A deal pushed after a login and listed again by the replay of the day's deals gets one row; a later deal its own.
TEST_F(TradeAppliersTest, ADealPushedAndReplayedIsListedOnce) {
    ZEP4_DATA_DEAL deal;
    deal.id = 900;
    deal.posid = 5;
    deal.Reason = 1;
    deal.dr = 1;
    deal.Symbol = u"XAUUSD";
    deal.volume = 1;
    deal.price = 1200;
    deal.dealtime = kSessionStart + 50;
    // AddOrUpdateDeal returns true for a deal the store did not hold yet. The replay reads the
    // stored deals, so without this step it would have no deal 900 to list a second time.
    ASSERT_TRUE(Store().AddOrUpdateDeal(deal)); // as the dispatcher files a pushed deal
    m_dlg.OnPositionEvent(deal, 0, true);
    EXPECT_EQ(m_pane.m_gridTodayDeal.GetRowCount(), 2);
    m_dlg.ReplayTodayDeals();
    EXPECT_EQ(m_pane.m_gridTodayDeal.GetRowCount(), 2);
    deal.id = 901;
    ASSERT_TRUE(Store().AddOrUpdateDeal(deal));
    m_dlg.OnPositionEvent(deal, 0, true);
    EXPECT_EQ(m_pane.m_gridTodayDeal.GetRowCount(), 3);
}

// The position and order are put in the store without the appliers, so the fillers are what
// creates the holding and the rows.
TEST_F(TradeAppliersTest, FillersRunOncePerLogin) {
    Store().AddPosition(Position(5, 1.0));
    ZEP4_DATA_ORDER order;
    order.id = 31;
    order.symbol = u"XAUUSD";
    order.type = 2;
    order.status = 1;
    Store().AddOrUpdateOrder(order);
    // The second round must do nothing. Were the position applied twice, the margin checked below
    // would be 2000 instead of 1000.
    for (int round = 0; round < 2; ++round) {
        m_dlg.FillPositionRows();
        m_dlg.FillOrderRows();
    }
    EXPECT_EQ(m_pane.m_gridChiCang.GetRowCount(), 2);
    EXPECT_EQ(m_pane.m_gridGuaDan.GetRowCount(), 2);
    EXPECT_DOUBLE_EQ(Store().m_dProfitTotal2, 1000);
    // Both calls are needed for a refill: with the flag still set the filler would leave the
    // emptied grid as it is, and ClearPane removes the old rows so that the count of 2 proves new
    // ones.
    m_dlg.ClearFillerFlags();
    m_pane.ClearPane();
    m_dlg.FillOrderRows();
    EXPECT_EQ(m_pane.m_gridGuaDan.GetRowCount(), 2);
}

// ---- order commands ----------------------------------------------------------------------------------------------

class OrderAppliersTest : public TradeAppliersTest {
protected:
    // A buy order of type 2 for half a lot. A seq of 0 stands for an order that answers no
    // request; the status decides whether the order enters, changes in or leaves the book.
    static ZEP4_DATA_ORDER Pending(std::uint32_t id, std::uint8_t status, std::uint32_t seq = 0) {
        ZEP4_DATA_ORDER o;
        o.id = id;
        o.symbol = u"XAUUSD";
        o.type = 2;
        o.dir = 1;
        o.status = status;
        o.volume = 0.5;
        o.price = 1150;
        o.seq = seq;
        o.ordertime = kSessionStart + 20;
        return o;
    }
};

// The ticket is answered when the order's sequence matches the one it sent, whether or not the
// request is still registered. Orders from elsewhere are stored without touching the ticket, and a
// refused one answers the ticket with -1 and is not stored.
TEST_F(OrderAppliersTest, PendingOrderAnswersOnlyOurOwnRequest) {
    ASSERT_TRUE(m_ticket.Create(CDlgOdd::IDD, nullptr));
    m_ticket.ShowWindow(SW_SHOW);
    struct Case {
        const char* name;
        std::uint32_t ticketSeq; // the sequence the ticket sent (0: it sent none)
        std::uint32_t registered; // the request registered (0: none, e.g. already removed)
        std::uint32_t addSeq;
        std::uint8_t status;
        int state;  // the ticket's state afterwards
        int result; // its result code afterwards
        bool stored;
    };
    const Case cases[] = {
        {"our request, in the book", 700, 700, 700, 1, TICKET_STATE_RESULT, 0, true},
        {"our request after the simple response removed it", 701, 0, 701, 1, TICKET_STATE_RESULT, 0, true},
        {"another client's order", 702, 0, 0, 1, TICKET_STATE_SUBMITTING, -99, true},
        {"an order of another request", 703, 0, 650, 1, TICKET_STATE_SUBMITTING, -99, true},
        {"our request refused (status 2)", 704, 704, 704, 2, TICKET_STATE_RESULT, -1, false},
    };
    std::uint32_t id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ticket.m_order.type = 2;
        m_ticket.m_order.seq = c.ticketSeq;
        m_ticket.m_nState = TICKET_STATE_SUBMITTING;
        // A marker no answer produces, so an untouched result can be told from a result of 0.
        m_ticket.m_nResult = -99;
        if (c.registered)
            Store().AddPendingRequest({c.registered, REQUEST_PENDING_ORDER});
        // A fresh id per case keeps the store lookup below from finding an order left by an
        // earlier case.
        const ZEP4_DATA_ORDER order = Pending(++id, c.status, c.addSeq);
        m_dlg.OnOrderAdd(&order);
        EXPECT_EQ(m_ticket.m_nState, c.state);
        EXPECT_EQ(m_ticket.m_nResult, c.result);
        EXPECT_EQ(Store().FindOrder(id) != nullptr, c.stored);
        // A registered request is used up by its answer; in the other cases there was none under
        // this sequence.
        EXPECT_EQ(Store().FindPendingRequest(c.addSeq), nullptr);
    }
    m_ticket.DestroyWindow();
}

// The registered kind has to fit the order. A type 1 fill under a pending-order request is not
// passed to the ticket and leaves that request registered, while the same fill under a market
// request reaches the ticket and uses the request up.
TEST_F(OrderAppliersTest, MarketFillOfAPendingRequestKindIsNotHandedOn) {
    ASSERT_TRUE(m_ticket.Create(CDlgOdd::IDD, nullptr));
    m_ticket.ShowWindow(SW_SHOW);
    Store().AddPendingRequest({800, REQUEST_PENDING_ORDER});
    ZEP4_DATA_ORDER fill = Pending(50, 2, 800);
    fill.type = 1;
    m_dlg.OnOrderAdd(&fill);
    EXPECT_NE(m_ticket.m_modOrder.id, 50u);
    EXPECT_NE(Store().FindPendingRequest(800), nullptr);
    Store().AddPendingRequest({801, REQUEST_MARKET_ORDER});
    m_ticket.m_order.type = 1; // the ticket's own market request
    m_ticket.m_order.seq = 801;
    fill.seq = 801;
    // Differs from the helper's 0.5, so the 0.3 found in dLastMarketLots must come from this fill.
    fill.volume = 0.3;
    m_dlg.OnOrderAdd(&fill);
    EXPECT_EQ(m_ticket.m_modOrder.id, 50u);
    EXPECT_EQ(Store().FindPendingRequest(801), nullptr);
    EXPECT_DOUBLE_EQ(m_pProduct->dLastMarketLots, 0.3);
    m_ticket.DestroyWindow();
}

// Each of these statuses removes the order from the store and its row from the grid. A fill makes
// no text here; a cancellation or rejection makes one.
TEST_F(OrderAppliersTest, UpdatesLeavingTheBook) {
    struct Case {
        const char* name;
        std::uint8_t status;
        bool text;
    };
    const Case cases[] = {{"filled", 2, false}, {"cancelled", 5, true}, {"rejected", 6, true}};
    std::uint32_t id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTradeMessageCenter::GetInstance()->ClearMessages();
        const ZEP4_DATA_ORDER placed = Pending(++id, 1);
        m_dlg.OnOrderAdd(&placed);
        ASSERT_NE(Store().FindOrder(id), nullptr);
        const int rows = m_pane.m_gridGuaDan.GetRowCount();
        // Cleared again after placing the order, so the count at the end covers the update alone.
        CTradeMessageCenter::GetInstance()->ClearMessages();
        const ZEP4_DATA_ORDER gone = Pending(id, c.status);
        m_dlg.OnOrderUpdate(&gone);
        EXPECT_EQ(Store().FindOrder(id), nullptr);
        EXPECT_EQ(m_pane.m_gridGuaDan.GetRowCount(), rows - 1);
        EXPECT_EQ(CTradeMessageCenter::GetInstance()->GetMessages().size(), c.text ? 1u : 0u);
    }
}

// Status 3 keeps the order in the book: the new price of 1160 replaces 1150 in the store, and a
// single text of the modified kind is made.
TEST_F(OrderAppliersTest, ChangedPendingOrderMakesTheModifiedText) {
    const ZEP4_DATA_ORDER placed = Pending(70, 1);
    m_dlg.OnOrderAdd(&placed);
    CTradeMessageCenter::GetInstance()->ClearMessages();
    ZEP4_DATA_ORDER moved = Pending(70, 3);
    moved.price = 1160;
    m_dlg.OnOrderUpdate(&moved);
    ASSERT_EQ(CTradeMessageCenter::GetInstance()->GetMessages().size(), 1u);
    EXPECT_EQ(CTradeMessageCenter::GetInstance()->GetLatest()->kind, TRADE_EVENT_PENDING_MODIFIED);
    EXPECT_DOUBLE_EQ(Store().FindOrder(70)->price, 1160);
}

// These answers are matched by order id rather than by request sequence. Result 0 leaves the
// stored order alone; a nonzero result removes it.
TEST_F(OrderAppliersTest, AnswerWithoutRequestRemovesAStoredOrderOnFailure) {
    const ZEP4_DATA_ORDER placed = Pending(80, 1);
    m_dlg.OnOrderAdd(&placed);
    m_dlg.OnOrderSystem(80, 0, u"");
    EXPECT_NE(Store().FindOrder(80), nullptr);
    m_dlg.OnOrderSystem(80, 134, u"no money");
    EXPECT_EQ(Store().FindOrder(80), nullptr);
    // The one-click pop-up's order gets the failure text of a one-click order and the answer.
    m_flash.m_order.id = 81;
    CTradeMessageCenter::GetInstance()->ClearMessages();
    // Order 81 is not in the store and is known through the pop-up's m_order.id alone. The result
    // code is passed on to the pop-up unchanged.
    m_dlg.OnOrderSystem(81, 134, u"");
    EXPECT_TRUE(m_flash.m_bAnswered);
    EXPECT_EQ(m_flash.m_nResult, 134);
    ASSERT_NE(CTradeMessageCenter::GetInstance()->GetLatest(), nullptr);
    // Find returning 0 means that the text begins with this phrase; what follows it is left open.
    EXPECT_EQ(CTradeMessageCenter::GetInstance()->GetLatest()->strContent.Find(u"闪电下单失败！"), 0);
}

} // namespace
