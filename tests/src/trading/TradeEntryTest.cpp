// The trading entry members of the session controller: the common checks and their refusal texts, the busy
// dialog raised instead of opening another, the one-click order's limits, chart-line actions and the cancel
// prompt, and the quote push to the trade windows.

#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "TradeTestSupport.h"
#include "marketdata/MarketData.h"
#include "src/marketdata/FeedFixture.h"
#include "src/marketdata/ServerFeedFixture.h"
#include "marketdata/State.h"
#include "platform/Dialog.h"
#include "support/PlainBoxCloser.h"
#include "support/Pump.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"

namespace {

constexpr std::int64_t kMonday = 1'699'833'600 + 3600; // 2023-11-13 01:00 UTC

// A controller window that keeps the refusal texts posted to it instead of showing them.
class EntryController : public CBullionTraderDlg {
public:
    bool m_bLoggedIn = true;
    std::vector<CString> posted;
    bool IsTradeLoggedIn() const override { return m_bLoggedIn; }
    BOOL OnInitDialog() override { return TRUE; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TRADE_SHOW_ERROR) {
            posted.push_back(*reinterpret_cast<const CString*>(lParam));
            return 0;
        }
        return CBullionTraderDlg::WindowProc(message, wParam, lParam);
    }
};

// The feed against the test's own platform, with the trade side emptied before and after.
class MarketPageServerTest : public ServerFeedTest {
protected:
    static constexpr int kGoldCode = 3223601; // XAUUSD, code text "101"
    void SetUp() override {
        ResetTradeSide();
        ServerFeedTest::SetUp();
    }
    void TearDown() override {
        ServerFeedTest::TearDown();
        ResetTradeSide();
    }
};

class TradeEntryTest : public TradeSideTest {
protected:
    void SetUp() override {
        TradeSideTest::SetUp();
        UseProgramTexts();
        SetTradeTime(kMonday);
        ZEP4_DATA_SYMBOL s = MakeSymbol(1, u"XAUUSD", u"XAU", 2);
        m_pProduct = AddProduct(s);
        ASSERT_NE(m_pProduct, nullptr);
        m_pProduct->dBuyPrice = 1210.456;
        m_pProduct->dSellPrice = 1209.444;
        AddDictSymbol(CodeIdOf("XAU"), u"XAU", 2, 1, u"黄金");
        AddAllWeekTradingTimes(1);
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        ASSERT_TRUE(m_dlg.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
        m_dlg.m_pDlgOdd = &m_ticket;
        m_dlg.m_pDlgPingCang = &m_close;
        m_dlg.m_pDlgStopLoseWin = &m_stops;
        m_dlg.m_pDlgFlashTrade = &m_flash;
        m_dlg.m_pDlgIndent = &m_pane;
        ASSERT_TRUE(m_ticket.Create(CDlgOdd::IDD, nullptr));
        ASSERT_TRUE(m_close.Create(CDlgPingCang::IDD, nullptr));
        ASSERT_TRUE(m_stops.Create(CDlgSettingStopLoseWin::IDD, nullptr));
    }
    void TearDown() override {
        for (CWnd* w : std::initializer_list<CWnd*>{&m_ticket, &m_close, &m_stops, &m_dlg})
            if (w->m_hWnd)
                w->DestroyWindow();
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        TradeSideTest::TearDown();
    }
    std::vector<CString> Posted() {
        m_dlg.posted.clear();
        PumpFor(30);
        return m_dlg.posted;
    }
    static CString Text(UINT id) { return CTextRes::GetInstance()->LoadStringW(id); }
    // The store holds exactly n pending orders and no position.
    void ResetOpenItems(int n) {
        std::vector<std::uint32_t> ids;
        for (const auto& [id, order] : Store().GetOrders())
            ids.push_back(id);
        for (std::uint32_t id : ids)
            Store().RemoveOrder(id);
        for (int i = 0; i < n; ++i) {
            ZEP4_DATA_ORDER order;
            order.id = 1000 + static_cast<std::uint32_t>(i);
            order.symbol = u"XAUUSD";
            order.type = 2;
            order.status = 1;
            Store().AddOrUpdateOrder(order);
        }
    }
    int Code() const { return CodeIdOf("XAU"); }

    TradeProduct* m_pProduct = nullptr;
    EntryController m_dlg;
    CDlgOdd m_ticket;
    CDlgPingCang m_close;
    CDlgSettingStopLoseWin m_stops;
    CDlgFlashTradeShow m_flash;
    CDlgIndent m_pane;
};

TEST_F(TradeEntryTest, OrderTicketRefusalsInTheirOrder) {
    struct Case {
        const char* name;
        bool loggedIn;
        int marketState;
        std::uint8_t tradeState;
        UINT text; // 0: the ticket opens
    };
    const Case cases[] = {
        {"not logged in, market connected", false, NET_STATE_CONNECTED, 1, 32024},
        {"not logged in, no market", false, NET_STATE_DISCONNECTED, 1, 32024},
        {"market lost", true, NET_STATE_DISCONNECTED, 1, 60754},
        {"market reconnected", true, NET_STATE_RECONNECTED, 1, 0},
        {"product suspended", true, NET_STATE_CONNECTED, 3, 30921},
        {"all clear", true, NET_STATE_CONNECTED, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ticket.ShowWindow(SW_HIDE);
        m_dlg.m_bLoggedIn = c.loggedIn;
        CState::GetInstance()->m_nMarketState = c.marketState;
        m_pProduct->pSymbol->uTradeState = c.tradeState;
        m_dlg.OpenOrderTicket(Code(), 2, 0, "XAUUSD");
        const std::vector<CString> posted = Posted();
        if (c.text) {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0], Text(c.text));
            EXPECT_FALSE(m_ticket.IsWindowVisible());
        } else {
            EXPECT_TRUE(posted.empty());
            EXPECT_TRUE(m_ticket.IsWindowVisible());
            EXPECT_EQ(m_ticket.m_param.nSide, 2);
            EXPECT_DOUBLE_EQ(m_ticket.m_param.dLots, 0.1);
            EXPECT_EQ(m_ticket.m_strSymbol, "XAUUSD");
        }
    }
}

TEST_F(TradeEntryTest, BusyDialogIsRaisedInsteadOfOpeningAnother) {
    struct Case {
        const char* name;
        int ticketState, stopsState, closeState;
        CWnd* raised;
    };
    const Case cases[] = {
        {"ticket submitting", TICKET_STATE_SUBMITTING, 0, TICKET_STATE_SUBMITTING, &m_ticket},
        {"close submitting, ticket idle", 0, 0, TICKET_STATE_SUBMITTING, &m_close},
        {"stop levels submitting", 0, TICKET_STATE_SUBMITTING, 0, &m_stops},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CWnd* w : std::initializer_list<CWnd*>{&m_ticket, &m_close, &m_stops})
            w->ShowWindow(SW_HIDE);
        m_ticket.m_nState = c.ticketState;
        m_stops.m_nState = c.stopsState;
        m_close.m_nState = c.closeState;
        m_ticket.m_param.nSide = 0;
        EXPECT_FALSE(m_dlg.NoTradeDialogBusy());
        m_dlg.OpenOrderTicket(Code(), 1, 0, "XAUUSD");
        EXPECT_TRUE(c.raised->IsWindowVisible());
        EXPECT_EQ(m_ticket.m_param.nSide, 0); // the ticket was not prepared for a new order
        for (CWnd* w : std::initializer_list<CWnd*>{&m_ticket, &m_close, &m_stops})
            if (w != c.raised) {
                EXPECT_FALSE(w->IsWindowVisible());
            }
    }
}

// WM_USER+111 from the trade window: the ticket for the record's product, or the first refusal; a product that is
// not tradable opens nothing and says nothing.
TEST_F(TradeEntryTest, TradeWindowRecordOpensTheTicketForItsProduct) {
    struct Case {
        const char* name;
        bool record;
        bool loggedIn;
        int marketState;
        int ticketState;
        std::uint8_t tradeState;
        UINT text;           // 0: none posted
        bool ticketShown;    // visible afterwards
        bool ticketPrepared; // prepared for the record's product
    };
    const Case cases[] = {
        {"no record", false, true, NET_STATE_CONNECTED, 0, 1, 0, false, false},
        {"not logged in", true, false, NET_STATE_CONNECTED, 0, 1, 32024, false, false},
        {"ticket submitting: raised as it is", true, true, NET_STATE_CONNECTED, TICKET_STATE_SUBMITTING, 1, 0, true,
         false},
        {"market lost", true, true, NET_STATE_DISCONNECTED, 0, 1, 60754, false, false},
        {"product closed for trading", true, true, NET_STATE_CONNECTED, 0, 3, 0, false, false},
        {"all clear", true, true, NET_STATE_CONNECTED, 0, 1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ticket.ShowWindow(SW_HIDE);
        m_ticket.m_strSymbol.clear();
        m_ticket.m_nState = c.ticketState;
        m_dlg.m_bLoggedIn = c.loggedIn;
        CState::GetInstance()->m_nMarketState = c.marketState;
        m_pProduct->pSymbol->uTradeState = c.tradeState;
        m_dlg.SendMessage(WM_TRADE_WND_ORDER, 0, c.record ? reinterpret_cast<LPARAM>(m_pProduct) : 0);
        const std::vector<CString> posted = Posted();
        if (c.text) {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0], Text(c.text));
        } else {
            EXPECT_TRUE(posted.empty());
        }
        EXPECT_EQ(m_ticket.IsWindowVisible() != FALSE, c.ticketShown);
        EXPECT_EQ(m_ticket.m_strSymbol == "XAUUSD", c.ticketPrepared);
    }
    m_ticket.m_nState = 0;
}

TEST_F(TradeEntryTest, OneClickOrderChecksAndLimits) {
    struct Case {
        const char* name;
        bool loggedIn;
        int marketState;
        int openItems;
        double lots;
        BOOL taken;
        UINT postedText; // 0: none
        bool plainBox;   // the open-item limit's box
        bool lotsBox;    // the skinned box of the lots
    };
    const Case cases[] = {
        {"not logged in", false, NET_STATE_CONNECTED, 0, 1, FALSE, 32024, false, false},
        {"not connected", true, NET_STATE_DISCONNECTED, 0, 1, FALSE, 60754, false, false},
        {"99 open items", true, NET_STATE_CONNECTED, 99, 0.5, TRUE, 0, false, false},
        {"100 open items", true, NET_STATE_CONNECTED, 100, 0.5, FALSE, 0, true, false},
        {"0.00004 lots", true, NET_STATE_CONNECTED, 0, 0.00004, FALSE, 0, false, true},
        {"0.0001 lots", true, NET_STATE_CONNECTED, 0, 0.0001, TRUE, 0, false, false},
        {"0.05 lots", true, NET_STATE_CONNECTED, 0, 0.05, TRUE, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetOpenItems(c.openItems);
        m_dlg.m_bLoggedIn = c.loggedIn;
        CState::GetInstance()->m_nMarketState = c.marketState;
        m_flash.m_order = ZEP4_DATA_ORDER();
        m_flash.m_bBusy = FALSE; // each case starts with the pop-up answered
        PlainBoxCloser plain;
        BoxCloser skinned;
        const std::uint32_t before = CTradeData::NextClientSequence();
        EXPECT_EQ(m_dlg.SubmitFlashOrder(Code(), 2, 30, c.lots), c.taken);
        const std::vector<CString> posted = Posted();
        if (c.postedText) {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0], Text(c.postedText));
        } else {
            EXPECT_TRUE(posted.empty());
        }
        if (c.plainBox) {
            ASSERT_EQ(plain.texts.size(), 1u);
            CString expected;
            expected.Format(Text(46174).GetString(), 100);
            EXPECT_EQ(plain.texts[0], expected);
        } else {
            EXPECT_TRUE(plain.texts.empty());
        }
        EXPECT_EQ(skinned.texts.size(), c.lotsBox ? 1u : 0u);
        if (c.lotsBox) {
            EXPECT_EQ(skinned.texts[0], CString(u"闪电下单手数不能小于等于0！"));
        }
        if (c.taken) {
            // A one-click sell at the sell price rounded to the digits; type, status and validity 1; kind 2.
            EXPECT_EQ(m_flash.m_order.seq, before + 1);
            EXPECT_DOUBLE_EQ(m_flash.m_order.price, 1209.44);
            EXPECT_EQ(m_flash.m_order.dir, 2);
            EXPECT_EQ(m_flash.m_order.type, 1);
            EXPECT_EQ(m_flash.m_order.status, 1);
            EXPECT_EQ(m_flash.m_order.Type, 1);
            EXPECT_EQ(m_flash.m_order.range, 30);
            // The lots as typed, not their single-precision neighbour (0.0500000007).
            EXPECT_EQ(m_flash.m_order.volume, c.lots);
            ASSERT_NE(Store().FindPendingRequest(m_flash.m_order.seq), nullptr);
            EXPECT_EQ(Store().FindPendingRequest(m_flash.m_order.seq)->nKind, REQUEST_FLASH_ORDER);
        } else {
            EXPECT_EQ(m_flash.m_order.seq, 0u);
        }
    }
}

// A product without a price yet, in the trade windows or the quote store, is refused a one-click order (it would go
// out at 0): nothing is registered or sent.
TEST_F(TradeEntryTest, OneClickOrderWithoutAQuoteIsRefused) {
    m_pProduct->dBuyPrice = m_pProduct->dSellPrice = 0;
    m_flash.m_bBusy = FALSE;
    BoxCloser skinned;
    const std::uint32_t before = CTradeData::NextClientSequence();
    EXPECT_FALSE(m_dlg.SubmitFlashOrder(Code(), 1, 30, 0.5));
    PumpFor(30);
    ASSERT_EQ(skinned.texts.size(), 1u);
    EXPECT_EQ(skinned.texts[0], CString(u"产品数据装载中..."));
    EXPECT_EQ(CTradeData::NextClientSequence(), before + 1);
    EXPECT_EQ(m_flash.m_sentOrder.seq, 0u);
}

// Against the test's own platform: the market page (code 2) gives a product that no stored page covers its price.
// While the quote store has none, the quote is asked for once and every miss is logged; the market server's answer
// is filed, the flush of changed quotes tells the controller and the product takes the price.
TEST_F(MarketPageServerTest, MarketPageFetchesTheQuoteOfAProductWithoutOne) {
    CData* data = CData::GetInstance();
    ASSERT_TRUE(ConnectFeedUntilQuoted(kGoldCode));
    data->m_market.Clear(); // no page covers the product now
    TradeProduct* gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"101", 2));
    ASSERT_NE(gold, nullptr);
    ASSERT_EQ(static_cast<int>(gold->nCodeId), kGoldCode);

    EntryController controller;
    ASSERT_TRUE(controller.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    data->m_market.AddWnd(controller.m_hWnd);
    TestLog log("market-page");
    const std::string miss = "OnDataUpdate: get one market error codeid=" + std::to_string(kGoldCode);
    controller.SendMessage(WM_TRADE_DATA_NOTIFY, 2, 0);
    EXPECT_EQ(log.Count(miss), 1u);
    EXPECT_TRUE(gold->bQuoteRequested);
    // The platform's answer may be filed (on the feed's thread) before the second notice: then that notice finds the
    // price and logs no miss.
    controller.SendMessage(WM_TRADE_DATA_NOTIFY, 0x102, 0); // the low byte counts
    if (gold->bQuoted)
        EXPECT_LE(log.Count(miss), 2u);
    else
        EXPECT_EQ(log.Count(miss), 2u);

    // The answer is filed and marked changed; the flush (the main frame's 500 ms timer) tells the controller.
    EXPECT_TRUE(WaitFor([&] {
        data->m_market.FlushChangedQuotes();
        return gold->bQuoted;
    }));
    MarketQuote quote;
    ASSERT_TRUE(data->m_market.GetOneMarket(kGoldCode, quote, nullptr, false));
    EXPECT_GT(gold->dBuyPrice, 0);
    EXPECT_DOUBLE_EQ(gold->dBuyPrice, quote.Buy());
    controller.DestroyWindow();
}

TEST_F(TradeEntryTest, ChartLinesOpenTheirDialogsOnCopies) {
    _st_Data2_Pos p;
    p.posid = 5;
    p.symbol = u"XAUUSD";
    p.volume = 1;
    p.dr = 1;
    p.price = 1200;
    p.takeprofit = 1800;
    Store().AddPosition(p);
    m_dlg.ApplyPositionAdd(p);
    m_dlg.OpenSlTpFromChart(Code(), 5, 2, 1850.5);
    EXPECT_TRUE(m_stops.IsWindowVisible());
    EXPECT_EQ(m_stops.m_nKind, 2);
    EXPECT_DOUBLE_EQ(m_stops.m_position.takeprofit, 1850.5);
    EXPECT_DOUBLE_EQ(Store().FindPositionObject(u"5")->takeprofit, 1800); // unchanged until submitted

    ZEP4_DATA_ORDER order;
    order.id = 31;
    order.symbol = u"XAUUSD";
    order.type = 2;
    order.status = 1;
    order.price = 1150;
    Store().AddOrUpdateOrder(order);
    m_dlg.OpenSlTpFromChart(Code(), 31, 4, 1140);
    EXPECT_TRUE(m_ticket.IsWindowVisible());
    EXPECT_TRUE(m_ticket.m_bModify);
    // The ticket keeps the stored order; the dragged price is only its input.
    EXPECT_DOUBLE_EQ(m_ticket.m_modOrder.price, 1150);
    CString typed;
    m_ticket.m_editPrice.GetWindowText(typed);
    EXPECT_EQ(typed, CString(u"1140.00"));
    EXPECT_DOUBLE_EQ(Store().FindOrder(31)->price, 1150);

    // A stale line ends silently.
    m_ticket.ShowWindow(SW_HIDE);
    m_dlg.OpenOrderEditFromChart(Code(), 99, 4);
    EXPECT_FALSE(m_ticket.IsWindowVisible());
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TradeEntryTest, CancelFromChartChecksFirstAndCancelTakesNoSequence) {
    ZEP4_DATA_ORDER order;
    order.id = 31;
    order.symbol = u"XAUUSD";
    order.type = 2;
    order.status = 1;
    Store().AddOrUpdateOrder(order);

    m_dlg.m_bLoggedIn = false;
    const std::uint32_t before = CTradeData::NextClientSequence();
    {
        BoxCloser closer;
        m_dlg.CancelOrderFromChart(Code(), 31, 4);
        EXPECT_TRUE(closer.texts.empty()); // refused before the prompt
    }
    ASSERT_EQ(Posted().size(), 1u);

    m_dlg.m_bLoggedIn = true;
    {
        BoxCloser closer; // closes the prompt: not OK
        m_dlg.CancelOrderFromChart(Code(), 31, 4);
        ASSERT_EQ(closer.texts.size(), 1u);
        EXPECT_EQ(closer.texts[0], Text(31015));
    }
    // Neither the refusal nor the cancelled prompt took a sequence or registered a request.
    EXPECT_EQ(CTradeData::NextClientSequence(), before + 1);
    EXPECT_EQ(Store().FindPendingRequest(before + 1), nullptr);
}

TEST_F(TradeEntryTest, QuotePushRecomputesHoldingsAndTotals) {
    _st_Data2_Pos p;
    p.posid = 5;
    p.symbol = u"XAUUSD";
    p.volume = 1;
    p.dr = 1;
    p.price = 1200;
    Store().AddPosition(p);
    m_dlg.ApplyPositionAdd(p);
    m_ticket.m_strSymbol = "XAUUSD";
    m_ticket.m_nDirection = 1;

    // No quote in the quote store yet: the product keeps its prices and nothing is pushed.
    m_dlg.PushQuoteToTradeWindows(Code());
    EXPECT_DOUBLE_EQ(m_pProduct->dBuyPrice, 1210.456);
    EXPECT_EQ(m_ticket.m_quote.strCode, "");

    wire::FeedQuote q;
    q.nCodeId = Code();
    q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
    q.fPrice = 1250.0f;
    q.fBuy = 1250.5f;
    q.fSell = 1250.0f;
    q.fHigh = 1260.0f;
    q.fLow = 1190.0f;
    q.nTime = static_cast<std::int32_t>(kMonday);
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(Code(), q, SAVE_MARKET_LISTED));
    m_dlg.PushQuoteToTradeWindows(0);
    EXPECT_DOUBLE_EQ(m_pProduct->dSellPrice, 1250.0);
    EXPECT_DOUBLE_EQ(m_pProduct->dBuyPrice, 1250.5);
    EXPECT_TRUE(m_pProduct->bQuoted);
    // The buy holding is valued at the sell price: 50 a unit over the contract of 100.
    const ZEP4_CHICANG_INDENT* holding = Store().FindPositionObject(u"5");
    ASSERT_NE(holding, nullptr);
    EXPECT_NEAR(holding->floatprofit, 5000, 0.01);
    EXPECT_DOUBLE_EQ(Store().m_dTotalFloatProfit, holding->totalprofit);
    EXPECT_NEAR(Store().FindHolding("XAUUSD")->dBuyProfit, holding->totalprofit, 1e-9);
    // The ticket of that product took the quote and follows its side's price.
    EXPECT_EQ(m_ticket.m_quote.strCode, "XAUUSD");
    EXPECT_DOUBLE_EQ(m_ticket.m_param.dPrice, 1250.5);
    EXPECT_EQ(m_pane.m_gridChiCang.GetItemText(1, IndentColumns::POS_PROFIT), CString(u"5000.00"));
}

// A push rebuilds the product's holding summary: each side's lots, amounts and profits are what adding its holdings
// one by one in the product's order gives, to the bit (lots and prices whose sums round), both sides apart.
TEST_F(TradeEntryTest, QuotePushSumsEachSideOfTheHoldingSummaryInHoldingOrder) {
    const struct {
        std::uint32_t id;
        double lots;
        int dir;
        double open;
    } held[] = {{21, 0.1, 1, 1200.17}, {22, 0.2, 2, 1201.33}, {23, 0.3, 1, 1199.91},
                {24, 0.7, 1, 1203.07}, {25, 0.1, 2, 1198.49}, {26, 1.3, 1, 1202.61}};
    for (const auto& h : held) {
        _st_Data2_Pos p;
        p.posid = h.id;
        p.symbol = u"XAUUSD";
        p.volume = h.lots;
        p.dr = static_cast<std::uint8_t>(h.dir);
        p.price = h.open;
        Store().AddPosition(p);
        m_dlg.ApplyPositionAdd(p);
    }
    wire::FeedQuote q;
    q.nCodeId = Code();
    q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
    q.fPrice = 1250.13f;
    q.fBuy = 1250.47f;
    q.fSell = 1250.13f;
    q.fHigh = 1260.0f;
    q.fLow = 1190.0f;
    q.nTime = static_cast<std::int32_t>(kMonday);
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(Code(), q, SAVE_MARKET_LISTED));
    m_dlg.PushQuoteToTradeWindows(Code());

    double lots[2] = {}, amount[2] = {}, profit[2] = {};
    ASSERT_EQ(m_pProduct->positions.size(), std::size(held));
    for (const ZEP4_CHICANG_INDENT* h : m_pProduct->positions) {
        const int side = h->dir == 2 ? 1 : 0;
        lots[side] += h->volume;
        amount[side] += h->volume * h->openprice;
        profit[side] += h->totalprofit;
    }
    const HoldingEntry* summary = Store().FindHolding("XAUUSD");
    ASSERT_NE(summary, nullptr);
    EXPECT_NE(profit[0], 0);
    EXPECT_EQ(summary->dBuyLots, lots[0]);
    EXPECT_EQ(summary->dBuyAmount, amount[0]);
    EXPECT_EQ(summary->dBuyProfit, profit[0]);
    EXPECT_EQ(summary->dSellLots, lots[1]);
    EXPECT_EQ(summary->dSellAmount, amount[1]);
    EXPECT_EQ(summary->dSellProfit, profit[1]);

    // A second push at the same prices gives the same figures again (the summary cleared, not added to).
    m_dlg.PushQuoteToTradeWindows(Code());
    EXPECT_EQ(Store().FindHolding("XAUUSD")->dBuyLots, lots[0]);
    EXPECT_EQ(Store().FindHolding("XAUUSD")->dSellProfit, profit[1]);
}

} // namespace
