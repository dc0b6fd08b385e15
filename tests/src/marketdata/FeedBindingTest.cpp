// The feed callback's slots file into the hub's stores, a pushed quote takes the road through the tick,
// time-share and bar stores, and the stores' requests leave through the feed interfaces.

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "FeedFixture.h"
#include "StoreTestSupport.h"
#include "src/core/ProgramFolderFixture.h"
#include "marketdata/MarketTime.h"
#include "marketdata/ServerClock.h"
#include "platform/SystemTime.h"

namespace {

using Calls = std::vector<std::string>;

constexpr int kGold = 3223601;
constexpr DWORD kDay = 1705363200u; // 2024-01-16 00:00 UTC

wire::BarPageRow Bar(DWORD t, float close) {
    wire::BarPageRow r;
    r.nTime = t;
    r.fOpen = r.fHigh = r.fLow = r.fClose = close;
    r.fVolume = 10.0f;
    return r;
}

wire::TickPageEntry Tick(std::uint32_t index, DWORD t, float price) {
    wire::TickPageEntry e;
    e.nIndex = index;
    e.nTime = t;
    e.fPrice = price;
    e.fVolume = 1.0f;
    return e;
}

FeedPage<wire::TickPage, wire::TickPageEntry> TickPageOf(int code, const std::vector<wire::TickPageEntry>& entries) {
    wire::TickPage head;
    head.nCodeId = static_cast<std::uint32_t>(code);
    head.nCount = static_cast<std::uint32_t>(entries.size());
    return {head, entries};
}

class FeedBindingTest : public FeedFixture {
protected:
    void SetUp() override {
        FeedFixture::SetUp();
        StartFeed();
        AddCode(kGold, 4, u"XAUUSD");
        for (CDataBase* store : Stores())
            store->AddWnd(Window(store).m_hWnd);
    }
    std::vector<CDataBase*> Stores() {
        CData* d = CData::GetInstance();
        return {d, &d->m_market, &d->m_kline, &d->m_detail, &d->m_uptrend, &d->m_buysell};
    }
    CodeWnd& Window(CDataBase* store) {
        auto& w = m_windows[store];
        if (!w) {
            w = std::make_unique<CodeWnd>();
            EXPECT_TRUE(w->Make());
        }
        return *w;
    }
    CodeWnd& Hub() { return Window(CData::GetInstance()); }
    CodeWnd& Quotes() { return Window(&CData::GetInstance()->m_market); }
    static CDataInterface& Feed() { return *CDataInterface::GetInstance(); }
    static bool Has(const Codes& codes, WPARAM code, LPARAM lParam) {
        return std::find(codes.begin(), codes.end(), std::make_pair(code, lParam)) != codes.end();
    }

    std::map<CDataBase*, std::unique_ptr<CodeWnd>> m_windows;
};

} // namespace

// Every slot whose payload a store files hands it to that store; pages are followed by code 30 to the quote
// windows, so that lists re-read what they show.
TEST_F(FeedBindingTest, SlotsFileIntoTheirStores) {
    CData* data = CData::GetInstance();

    const FeedPage<wire::BarPage, wire::BarPageRow> bars(
        [] {
            wire::BarPage h;
            h.nCodeId = kGold;
            h.nPeriod = PERIOD_DAY;
            h.nCount = 3;
            return h;
        }(),
        {Bar(kDay, 1.0f), Bar(kDay + 86400, 2.0f), Bar(kDay + 2 * 86400, 3.0f)});
    EXPECT_EQ(Feed().OnKLine(bars.get()), 0);
    EXPECT_EQ(data->m_kline.GetStoredBars(kGold, PERIOD_DAY, 0).size(), 3u);
    EXPECT_TRUE(Has(Window(&data->m_kline).Received(1), KLINE_CODE_BARS, kGold));
    EXPECT_TRUE(Has(Quotes().Received(1), MARKET_CODE_CODE_DATA, -1));

    const auto ticks = TickPageOf(kGold, {Tick(1, kDay, 1.0f), Tick(2, kDay + 5, 1.5f)});
    EXPECT_EQ(Feed().OnTick(ticks.get()), 0);
    EXPECT_EQ(data->m_detail.GetStoredTicks(kGold).size(), 2u);

    wire::BuySellRecord buySell;
    buySell.nCodeId = kGold;
    buySell.nFlags = static_cast<std::int32_t>(BUYSELL_HAS_BUY);
    buySell.buy[0] = 42;
    EXPECT_EQ(Feed().OnBuySell(&buySell), 0);
    BuySellEntry entry;
    ASSERT_TRUE(data->m_buysell.GetBuySell(kGold, entry));
    EXPECT_EQ(entry.buy[0], 42);

    wire::CodeTimeRecord codeTime;
    codeTime.nCodeId = kGold;
    codeTime.wOpenTime = 6 * 60;
    EXPECT_EQ(Feed().OnCodeTimeInfo(&codeTime), 0);
    int hour = -1, minute = -1;
    ASSERT_TRUE(data->GetCodeOpenTime(kGold, &hour, &minute));
    EXPECT_EQ(hour, 6);
    EXPECT_EQ(minute, 0);

    std::vector<wire::DictEntry> entries(2);
    entries[0].nCodeId = 900001;
    entries[0].dwTypeWord = 0x040102;
    entries[0].nClientMask = 1;
    std::memcpy(entries[0].szCode, u"EURUSD", 12);
    entries[1] = entries[0];
    entries[1].nCodeId = 900002;
    wire::DictBlock past;
    past.nCount = 1;
    past.pEntries = &entries[1];
    EXPECT_EQ(Feed().OnPastDict(&past), 0);
    EXPECT_EQ(data->m_dict.m_mapPastSymbols.count(900002), 1u);
    wire::DictBlock block;
    block.nCount = 1;
    block.pEntries = &entries[0];
    EXPECT_EQ(Feed().OnDict(&block), 0);
    EXPECT_TRUE(data->m_dict.HasCode(900001));
    EXPECT_TRUE(data->m_fenlei.ContainsCode(0x040102, 900001));

    std::vector<std::uint8_t> spread(3 * 612);
    const std::uint16_t group = 7, count = 2;
    std::memcpy(spread.data(), &group, 2);
    std::memcpy(spread.data() + 8, &count, 2);
    EXPECT_EQ(Feed().OnSpreadInfo(spread.data()), 0);
    EXPECT_EQ(data->m_dict.GetSpreadEntryCount(0), 2);
}

// The quote notices and the finance data: each reaches the quote store, the settlement and fair prices in
// fields of their own (a forex code keeps its running prices), and a notice for a code without a quote is
// ignored.
TEST_F(FeedBindingTest, PriceNoticesAndFinanceKeepTheirOwnFields) {
    CMarketData& store = CData::GetInstance()->m_market;
    wire::FeedQuote listed = MakeQuote(kGold, kDay, 100.0f, 1.0f);
    listed.fPreClose = 90.0f;
    listed.fBuy = 100.5f;
    listed.fSell = 100.0f;
    ASSERT_TRUE(store.SaveOneMarket(kGold, listed, SAVE_MARKET_LISTED));
    wire::FeedQuote push = listed;
    push.nTime = kDay + 1;
    push.fBuy = 101.5f;
    push.fSell = 99.0f;
    ASSERT_TRUE(store.SaveOneMarket(kGold, push, SAVE_MARKET_PUSHED));
    const StoredQuote before = [&] {
        StoredQuote q;
        EXPECT_TRUE(store.GetStoredQuote(kGold, q));
        return q;
    }();

    const wire::PriceNotice nominal{kGold, 105.0f};
    const wire::FairPriceNotice fair{kGold, 103.0f, 104.0f};
    const wire::PriceNotice settlement{kGold, 102.0f};
    const wire::PriceNotice stranger{kGold + 1, 1.0f};
    EXPECT_EQ(Feed().OnNominalPrice(&nominal), 0);
    EXPECT_EQ(Feed().OnFairPrice(&fair), 0);
    EXPECT_EQ(Feed().OnSettlementPrice(&settlement), 0);
    EXPECT_EQ(Feed().OnSettlementPrice(&stranger), 0);

    std::vector<std::uint8_t> financeBytes(sizeof(wire::FinanceBlock) + 2 * sizeof(wire::FinanceEntry));
    wire::FinanceBlock head;
    head.nCount = 2;
    wire::FinanceEntry finance[2];
    finance[0].nCodeId = kGold;
    finance[0].data[0] = 7;
    finance[1].nCodeId = 4242; // no quote yet: gets one holding only its finance data
    finance[1].data[39] = 9;
    std::memcpy(financeBytes.data(), &head, sizeof head);
    std::memcpy(financeBytes.data() + sizeof head, finance, sizeof finance);
    EXPECT_EQ(Feed().OnFinance(reinterpret_cast<const wire::FinanceBlock*>(financeBytes.data())), 0);

    StoredQuote after;
    ASSERT_TRUE(store.GetStoredQuote(kGold, after));
    EXPECT_FLOAT_EQ(after.fPrice, 105.0f);
    EXPECT_FLOAT_EQ(after.fChange, 15.0f);
    EXPECT_FLOAT_EQ(after.fSettlementPrice, 102.0f);
    EXPECT_FLOAT_EQ(after.fFairPrice, 103.0f);
    EXPECT_FLOAT_EQ(after.fFairSecond, 104.0f);
    EXPECT_EQ(std::memcmp(after.kind, before.kind, sizeof after.kind), 0); // forex running prices untouched
    EXPECT_FLOAT_EQ(after.KindFloat(76), 99.0f);                           // the lowest sell
    EXPECT_EQ(after.finance[0], 7);
    StoredQuote financeOnly;
    ASSERT_TRUE(store.GetStoredQuote(4242, financeOnly));
    EXPECT_EQ(financeOnly.finance[39], 9);
    EXPECT_TRUE(std::isnan(financeOnly.fPrice));
    EXPECT_FALSE(store.GetStoredQuote(kGold + 1, after));

    MarketQuote quote;
    ASSERT_TRUE(store.GetOneMarket(kGold, quote, nullptr, false));
    EXPECT_FLOAT_EQ(quote.m_fSettlementPrice, 102.0f);
    EXPECT_FLOAT_EQ(quote.m_fFairSecond, 104.0f);
    store.FlushChangedQuotes();
    EXPECT_TRUE(Has(Quotes().Received(2), MARKET_CODE_QUOTE_CHANGED, kGold));
}

// A stale tick page (the feed numbered its ticks anew) drops the code's ticks, tells the hub's windows (40) and
// is filed afresh.
TEST_F(FeedBindingTest, AStaleTickPageDropsTheCodeFirst) {
    CData* data = CData::GetInstance();
    const auto first = TickPageOf(kGold, {Tick(1, kDay, 1.0f), Tick(2, kDay + 9, 1.5f)});
    Feed().OnTick(first.get());
    const auto renumbered = TickPageOf(kGold, {Tick(5, kDay - 600, 2.0f)});
    Feed().OnTick(renumbered.get());
    const auto ticks = data->m_detail.GetStoredTicks(kGold);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks.begin()->first, 5u);
    EXPECT_TRUE(Has(Hub().Received(1), DATA_CODE_TIME_ZONE, 0));
    EXPECT_TRUE(LogHas("DetailData OutTime DoClear ID(3223601)"));
}

// A pushed quote goes on from the quote store to the tick store (a provisional tick after the feed's), the
// time-share store (the current day's minute) and the bar store (the live bars). A kind-2 quote in a state other
// than 0 and 1 carries no deal: the time-share store skips it and the bars keep the stored price.
TEST_F(FeedBindingTest, APushTakesTheRoadThroughTicksTimeShareAndBars) {
    const ProgramFolderLock configLock; // the trading day follows the program folder's config, which other tests write
    ScopedTimeZone utc("UTC");
    CData* data = CData::GetInstance();
    data->SaveCodeTime(kGold, 0); // one session from 00:00
    const DWORD day = TradingDayStart(kDay + 3600);
    const DWORD t = day + 3600 + 30;
    SetMarketClock(t, GetTickCount());

    const auto ticks = TickPageOf(kGold, {Tick(1, t - 20, 99.0f)});
    Feed().OnTick(ticks.get());
    const FeedPage<wire::UptrendPage, wire::UptrendPageRow> minutes(
        [day] {
            wire::UptrendPage h;
            h.nCodeId = kGold;
            h.nDay = day;
            h.fClose = 98.0f;
            return h;
        }(),
        {});
    Feed().OnUptrend(minutes.get());
    wire::FeedQuote listed = MakeQuote(kGold, t - 10, 99.0f, 1.0f);
    data->m_market.SaveOneMarket(kGold, listed, SAVE_MARKET_LISTED);
    for (CDataBase* store : Stores())
        Window(store).codes.clear();

    wire::FeedQuote push = MakeQuote(kGold, t, 100.0f, 2.0f);
    EXPECT_EQ(Feed().OnNotifyMarket(&push, 0), 0);
    EXPECT_TRUE(Has(Window(&data->m_detail).Received(1), DETAIL_CODE_NEW_PRICE, kGold));
    EXPECT_TRUE(Has(Window(&data->m_uptrend).Received(1), UPTREND_CODE_EXTENDED, kGold));
    EXPECT_TRUE(Has(Window(&data->m_kline).Received(1), KLINE_CODE_LIVE, kGold));
    const auto stored = data->m_detail.GetStoredTicks(kGold);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.rbegin()->second.nFlag, 1u);
    EXPECT_FLOAT_EQ(stored.rbegin()->second.fPrice, 100.0f);
    const auto live = data->m_kline.GetStoredBars(kGold, PERIOD_MIN1, 0);
    ASSERT_FALSE(live.empty());
    EXPECT_FLOAT_EQ(live.back().m_fClose, 100.0f);

    // Kind 2 with status 5 at offset 88: no deal.
    AddCode(777, 2, u"FUT");
    wire::FeedQuote future = MakeQuote(777, t, 50.0f, 1.0f, 2);
    data->m_market.SaveOneMarket(777, future, SAVE_MARKET_LISTED);
    const FeedPage<wire::UptrendPage, wire::UptrendPageRow> futureMinutes(
        [day] {
            wire::UptrendPage h;
            h.nCodeId = 777;
            h.nDay = day;
            h.fClose = 49.0f;
            return h;
        }(),
        {});
    Feed().OnUptrend(futureMinutes.get());
    for (CDataBase* store : Stores())
        Window(store).codes.clear();
    wire::FeedQuote paused = MakeQuote(777, t + 5, 60.0f, 1.0f, 2);
    paused.kind.bytes[88 - 64] = 5;
    Feed().OnNotifyMarket(&paused, 0);
    EXPECT_FALSE(Has(Window(&data->m_uptrend).Received(), UPTREND_CODE_EXTENDED, 777));
    const auto futureBars = data->m_kline.GetStoredBars(777, PERIOD_MIN1, 0);
    ASSERT_FALSE(futureBars.empty());
    EXPECT_FLOAT_EQ(futureBars.back().m_fClose, 50.0f);
}

// A newest-bars read asks for the bars after the newest page (its edge) while the store holds the window; a store
// shorter than the window (13-minute bars made of a day of 1-minute bars another chart asked for) asks for the newest
// bars the window holds instead, backward from now, so that the chart fills its pane.
TEST_F(FeedBindingTest, ANewestReadShorterThanTheWindowAsksForTheWholeWindow) {
    CData* data = CData::GetInstance();
    std::vector<wire::BarPageRow> rows;
    for (DWORD i = 0; i < 260; ++i)
        rows.push_back(Bar(kDay + 60 * (i + 1), 1.0f + static_cast<float>(i) / 100.0f));
    const FeedPage<wire::BarPage, wire::BarPageRow> page(
        [] {
            wire::BarPage h;
            h.nCodeId = kGold;
            h.nPeriod = PERIOD_MIN1;
            h.nCount = 260;
            return h;
        }(),
        rows);
    ASSERT_EQ(Feed().OnKLine(page.get()), 0);
    const DWORD edge = kDay + 60 * 260;
    struct Case {
        int period;
        int multiplier;
        int count;      // the window, newest first
        bool whole;     // asks for the whole window rather than from the edge
        int baseCount;  // the request's count of 1-minute bars when whole
    } cases[] = {
        {PERIOD_MIN1, 0, -200, false, 0},
        {PERIOD_NMINUTES, 13, -15, false, 0},       // 20 bars of 13 minutes held
        {PERIOD_NMINUTES, 13, -400, true, -5590},   // (400 + 30) x 13
        {PERIOD_MIN1, 0, -700, true, -730},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << "/" << c.multiplier << " " << c.count);
        const std::size_t before = FakeTrade().BarRequests().size();
        BarWindow window;
        BarRequester requester{1, 2};
        EXPECT_TRUE(data->m_kline.GetOneKLine(kGold, c.period, 0, c.count, &window, &requester, true, c.multiplier, 0,
                                              false));
        const auto sent = FakeTrade().BarRequests();
        ASSERT_EQ(sent.size(), before + 1);
        const wire::BarRequest& request = sent.back();
        EXPECT_EQ(request.nPeriod, PERIOD_MIN1);
        if (c.whole) {
            EXPECT_EQ(request.nEdgeTime, 0u);
            EXPECT_EQ(request.sCount, c.baseCount);
        } else {
            EXPECT_EQ(request.nEdgeTime, edge);
        }
    }
}

// The server time sets the market clock, then the hub's daylight-saving window of the clock's year, which puts
// the calendar offset back to 0.
TEST_F(FeedBindingTest, ServerTimeComputesTheDaylightSavingWindow) {
    const int june2024 = 1717200000;
    EXPECT_EQ(Feed().OnServerTime(&june2024), 0);
    EXPECT_EQ(CData::GetInstance()->m_tDstStart.load(), 1710036000); // 2024-03-10 02:00
    EXPECT_EQ(CData::GetInstance()->m_tDstEnd.load(), 1730599200);   // 2024-11-03 02:00
    EXPECT_EQ(GetCalendarOffset(), 0);
    EXPECT_EQ(GetMarketTime() / 60, static_cast<DWORD>(june2024) / 60);
    EXPECT_TRUE(LogHas("***** s_nTimeDiff :0 ,  s_nDataSeason: -1****;"));
}

// The stores' requests leave through the feed interfaces: a chart's bar read cancels its previous request and
// asks the base period (10 monthly bars: 2,420 daily bars from 100 months before), the count clamped to the
// feed's 16 bits with its sign; code 34 tells the bar windows; ticks and time-share go the same way, clearing
// data logs "ClearData, ".
TEST_F(FeedBindingTest, StoreRequestsLeaveThroughTheInterfaces) {
    CData* data = CData::GetInstance();
    BarWindow window;
    BarRequester requester{7, 8};
    const DWORD position = kDay;
    data->m_kline.GetOneKLine(kGold, PERIOD_MONTH, position, 10, &window, &requester, true, 0, 0, false);
    data->m_kline.GetOneKLine(kGold, PERIOD_MONTH, position, 2000, &window, &requester, true, 0, 0, false);
    data->m_kline.GetOneKLine(kGold, PERIOD_MONTH, position, -2000, &window, &requester, true, 0, 0, false);
    const auto bars = FakeTrade().BarRequests();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].nId, 8);
    EXPECT_EQ(bars[0].nPeriod, PERIOD_DAY);
    EXPECT_EQ(bars[0].sCount, 2420);
    EXPECT_EQ(bars[0].nStartTime, position - 100u * 2592000u);
    EXPECT_EQ(bars[1].sCount, 32767);
    EXPECT_EQ(bars[2].sCount, -32767);
    const Calls market = FakeMarket().Calls();
    ASSERT_FALSE(market.empty());
    EXPECT_EQ(market[0], "Cancel:" + std::to_string(TypeWord(4)) + "," + std::to_string(kGold) + ",7");
    const Codes barCodes = Window(&data->m_kline).Received(1);
    EXPECT_TRUE(std::any_of(barCodes.begin(), barCodes.end(),
                            [](const auto& c) { return c.first == KLINE_CODE_PAGE_REQUESTED; }));
    EXPECT_TRUE(LogHas("REQ KLine, ID:8, Code ID:3223601, KLine Type:5"));

    FakeTrade().Reset();
    TickWindow ticks;
    ticks.rows.resize(10);
    BarRequester tickRequester{0, 21};
    data->m_detail.GetOneDetail(kGold, -1, -5, &ticks, &tickRequester, true, 0.0f, 0.0f);
    TimeShareWindow days;
    BarRequester dayRequester{0, 22};
    data->m_uptrend.GetUptrend(kGold, 0, 1, &days, &dayRequester, true, false);
    data->m_kline.ClearData(kGold, PERIOD_DAY, 0);
    data->m_uptrend.ClearData(kGold);
    EXPECT_EQ(FakeTrade().Calls(), (Calls{"Tick:21," + std::to_string(kGold), "Uptrend:22," + std::to_string(kGold),
                                          "Clear:0,5," + std::to_string(kGold), "Clear:1,0," + std::to_string(kGold)}));
    EXPECT_TRUE(LogHas("ClearData, "));
}
