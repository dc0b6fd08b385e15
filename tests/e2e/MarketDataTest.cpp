// The terminal's market-data side against a tessera-server of the test's own: the feed callback object with the
// real feed library logs in to the market server, files the dictionary and the server's list pages, hears the
// subscribed code's pushes and flushes them to a window, reads bars and ticks of one code through the stores, and
// comes back after the server drops the connection.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "feed/FeedTimeouts.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "src/marketdata/FeedFixture.h"
#include "src/marketdata/ServerFeedFixture.h"
#include "support/DemoServer.h"
#include "support/Pump.h"

using namespace std::chrono_literals;

namespace {

constexpr int kGold = 3223601; // XAUUSD, list 0x080301
constexpr int kGoldList = 0x080301;
constexpr int kDollarList = 0x080306; // USDX and USDCNY: listed whatever the trade side says

class MarketDataEndToEnd : public ServerFeedTest {
protected:
    void SetUp() override {
        ServerFeedTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_quotes.Make());
        ASSERT_TRUE(m_bars.Make());
        ASSERT_TRUE(m_ticks.Make());
        ASSERT_TRUE(m_dict.Make());
        CData* data = CData::GetInstance();
        data->m_dict.AddWnd(m_dict.m_hWnd);
        data->m_market.AddWnd(m_quotes.m_hWnd);
        data->m_kline.AddWnd(m_bars.m_hWnd);
        data->m_detail.AddWnd(m_ticks.m_hWnd);
    }
    static bool Received(CodeWnd& wnd, WPARAM code, LPARAM lParam) {
        return std::find(wnd.codes.begin(), wnd.codes.end(), std::make_pair(code, lParam)) != wnd.codes.end();
    }
    static StoredQuote Stored(int code) {
        StoredQuote q;
        CData::GetInstance()->m_market.GetStoredQuote(code, q);
        return q;
    }

    CodeWnd m_quotes;
    CodeWnd m_bars;
    CodeWnd m_ticks;
    CodeWnd m_dict;
};

} // namespace

TEST_F(MarketDataEndToEnd, DictionaryPagesPushesBarsTicksAndAReconnection) {
    CData* data = CData::GetInstance();
    CDataInterface* feed = CDataInterface::GetInstance();
    const ServerListBuffer servers(u"127.0.0.1", m_server.Port("market_demo"));
    feed->Initialize(servers.List());

    // Connected, logged in on both sides; the dictionary arrives and its first block asks for the server's lists,
    // whose pages fill the quote store and the hub's positions. The codes are filed before the block is counted:
    // the block's notice, not the first code, says the dictionary has arrived.
    ASSERT_TRUE(WaitFor([] { return CState::GetInstance()->m_nMarketState == NET_STATE_CONNECTED; }));
    ASSERT_TRUE(WaitFor([this] { return Received(m_dict, DICT_CODE_BLOCK_DONE, 0); }))
        << "no dictionary block arrived";
    EXPECT_TRUE(data->m_dict.HasCode(kGold));
    EXPECT_EQ(data->m_dict.GetBlockCounter(), 1);
    EXPECT_GT(data->m_fenlei.GetCategorySize(kGoldList), 0);
    int hour = -1, minute = -1;
    EXPECT_TRUE(data->GetCodeOpenTime(kGold, &hour, &minute));
    EXPECT_GT(data->GetBourseCount(), 0);
    ASSERT_TRUE(
        WaitFor([data] { return data->m_market.GetQuoteCount() > 0 && !data->GetMarketList(kGoldList).empty(); }));
    const float listedPrice = Stored(kGold).fPrice;
    EXPECT_TRUE(std::isfinite(listedPrice));
    ASSERT_TRUE(WaitFor([] { return CState::GetInstance()->m_nTradeDataState == NET_STATE_CONNECTED; }));

    // A quote page read by a list window: the code-order page of the dollar list (the other lists show only
    // what the trade side trades, and no trade session is logged in here).
    auto page = std::make_unique<MarketQuotePage>();
    RequestSlot slot;
    slot.nNextId = NextFeedRequestId();
    data->m_market.LoadCategoryQuotes(kDollarList, 0, 1, 2, *page, &slot, true);
    ASSERT_TRUE(WaitFor([&] {
        data->m_market.LoadCategoryQuotes(kDollarList, 0, 1, 2, *page, nullptr, false);
        return page->nCount == 2 && page->rows[0].m_bValid == 1 && page->rows[1].m_bValid == 1;
    }));

    // The subscribed code's pushes reach the quote store; the flush posts 1 then 11 for it.
    feed->AddSubscription(kGold);
    feed->SendSubscription(false);
    const std::int32_t before = Stored(kGold).nTime;
    ASSERT_TRUE(WaitFor([&] {
        Advance(5000);
        return Stored(kGold).nTime > before;
    }));
    m_quotes.codes.clear();
    data->m_market.FlushChangedQuotes();
    const Codes flushed = m_quotes.Received(2);
    const auto one = std::find(flushed.begin(), flushed.end(), std::make_pair(WPARAM{1}, LPARAM{kGold}));
    ASSERT_NE(one, flushed.end());
    ASSERT_NE(one + 1, flushed.end());
    EXPECT_EQ(*(one + 1), std::make_pair(WPARAM{11}, LPARAM{kGold}));

    // Bars of one code: a read with the request flag gets its page (code 6) and then serves the bars.
    BarWindow bars;
    BarRequester barRequester{0, NextFeedRequestId()};
    data->m_kline.GetOneKLine(kGold, PERIOD_MIN1, 0, -50, &bars, &barRequester, true, 0, 0, false);
    ASSERT_TRUE(WaitFor([&] { return Received(m_bars, KLINE_CODE_BARS, kGold); }));
    ASSERT_TRUE(data->m_kline.GetOneKLine(kGold, PERIOD_MIN1, 0, -50, &bars, nullptr, false, 0, 0, false));
    EXPECT_GT(bars.nVisible, 0);
    EXPECT_EQ(bars.strCode, CString(u"XAUUSD"));

    // Ticks of the same code: the newest page (code 10).
    TickWindow ticks;
    ticks.rows.resize(100);
    BarRequester tickRequester{0, NextFeedRequestId()};
    data->m_detail.GetOneDetail(kGold, -1, -20, &ticks, &tickRequester, true, 0.0f, 0.0f);
    ASSERT_TRUE(WaitFor([&] { return Received(m_ticks, DETAIL_CODE_TICKS, kGold); }));
    EXPECT_FALSE(data->m_detail.GetStoredTicks(kGold).empty());

    // The server drops the market connection: state 2, then 3 on reconnection, a new login and the dictionary
    // again, whose block counts as a first block once more and asks for the lists' pages again.
    // (Pushes never file a code without a stored quote, so after Clear only those pages fill the store.)
    data->m_market.Clear();
    m_dict.codes.clear();
    Json::Value drop;
    drop["env"] = "demo";
    ASSERT_TRUE(m_server.Hook("market_drop", drop)["ok"].asBool());
    ASSERT_TRUE(WaitFor([] { return CState::GetInstance()->m_nMarketState == NET_STATE_RECONNECTED; }));
    ASSERT_TRUE(WaitFor([this] { return Received(m_dict, DICT_CODE_BLOCK_DONE, 0); }))
        << "no dictionary block arrived after the reconnection";
    ASSERT_TRUE(WaitFor([data] { return data->m_market.GetQuoteCount() > 0; }));
    EXPECT_EQ(data->m_dict.GetBlockCounter(), 1);
}
