#include "marketdata/MarketData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "FeedFixture.h"
#include "marketdata/ServerClock.h"
#include "src/trading/TradeTestSupport.h"
#include "src/core/ProgramFolderFixture.h"

namespace {

// A quote page as the feed hands it: the 12-byte head, then the quotes.
class PageBuffer {
public:
    PageBuffer(int key, int column, int direction, int first, const std::vector<wire::FeedQuote>& quotes)
        : m_words(3 + quotes.size() * sizeof(wire::FeedQuote) / 4) {
        wire::QuotePage head;
        head.nKey = key;
        head.wSortColumn = static_cast<std::uint16_t>(column);
        head.wDirection = static_cast<std::uint16_t>(direction);
        head.wFirstPos = static_cast<std::uint16_t>(first);
        head.wCount = static_cast<std::uint16_t>(quotes.size());
        std::memcpy(m_words.data(), &head, sizeof head);
        if (!quotes.empty())
            std::memcpy(m_words.data() + 3, quotes.data(), quotes.size() * sizeof(wire::FeedQuote));
    }
    const wire::QuotePage& Page() const { return *reinterpret_cast<const wire::QuotePage*>(m_words.data()); }

private:
    std::vector<std::uint32_t> m_words;
};

class QuoteStoreTest : public FeedFixture {
protected:
    void SetUp() override {
        FeedFixture::SetUp();
        ASSERT_TRUE(wnd.Make());
        Store().AddWnd(wnd.m_hWnd);
        StartFeed();
    }
    static CMarketData& Store() { return CData::GetInstance()->m_market; }
    static wire::FeedQuote Quote(int code, int kind, float price, int time = 1700000000) {
        wire::FeedQuote q;
        q.nCodeId = code;
        q.dwTypeWord = TypeWord(kind);
        q.fPreClose = 10.0f;
        q.fOpen = 10.5f;
        q.fHigh = 11.0f;
        q.fLow = 9.5f;
        q.fPrice = price;
        q.fBuy = price + 0.1f;
        q.fSell = price;
        q.fVolume = 100.0f;
        q.fCurVolume = 1.0f;
        q.fAmount = 1000.0f;
        q.nTime = time;
        return q;
    }
    static StoredQuote Stored(int code) {
        StoredQuote q;
        EXPECT_TRUE(Store().GetStoredQuote(code, q)) << code;
        return q;
    }
    CodeWnd wnd;
};

} // namespace

TEST_F(QuoteStoreTest, PushesMergeOnlyIntoListedCodes) {
    AddCode(101, 8);
    AddCode(102, 8);
    // A push for a code no page has reported is dropped, and so is any quote of a code the dictionary lacks.
    EXPECT_FALSE(Store().SaveOneMarket(101, Quote(101, 8, 12.0f), SAVE_MARKET_PUSHED));
    EXPECT_FALSE(Store().SaveOneMarket(999, Quote(999, 8, 12.0f), SAVE_MARKET_LISTED));
    EXPECT_EQ(Store().GetQuoteCount(), 0);

    wire::FeedQuote listed = Quote(101, 8, 10.8f);
    listed.fOpen = 0.0f; // not traded yet today
    ASSERT_TRUE(Store().SaveOneMarket(101, listed, SAVE_MARKET_LISTED));
    EXPECT_TRUE(LogHas("AddOneMarket: nid=101"));

    wire::FeedQuote push = Quote(101, 8, 11.5f, 1700000100);
    push.fVolume = 101.0f;
    ASSERT_TRUE(Store().SaveOneMarket(101, push, SAVE_MARKET_PUSHED));
    StoredQuote q = Stored(101);
    EXPECT_FLOAT_EQ(q.fOpen, 11.5f); // the first push of the day opens it
    EXPECT_FLOAT_EQ(q.fHigh, 11.5f); // the high rises to the price
    EXPECT_FLOAT_EQ(q.fLow, 9.5f);
    EXPECT_FLOAT_EQ(q.fPrice, 11.5f);
    EXPECT_FLOAT_EQ(q.fChange, 1.5f); // from the previous close
    EXPECT_FLOAT_EQ(q.fVolume, 101.0f);
    EXPECT_EQ(q.nTime, 1700000100);
    // Without a trade product the push leaves buy and sell as listed, and the running highs and lows follow.
    EXPECT_FLOAT_EQ(q.fSell, 10.8f);
    EXPECT_FLOAT_EQ(q.KindFloat(64), 11.6f); // highest buy
    EXPECT_FLOAT_EQ(q.KindFloat(76), 11.5f); // lowest sell (was unfilled)

    push.fPrice = 9.0f;
    push.fSell = 9.0f;
    ASSERT_TRUE(Store().SaveOneMarket(101, push, SAVE_MARKET_PUSHED));
    q = Stored(101);
    EXPECT_FLOAT_EQ(q.fLow, 9.0f);
    EXPECT_FLOAT_EQ(q.fHigh, 11.5f);
    EXPECT_FLOAT_EQ(q.fOpen, 11.5f);
    EXPECT_FLOAT_EQ(q.KindFloat(72), 11.5f); // highest sell
    EXPECT_FLOAT_EQ(q.KindFloat(76), 9.0f);  // lowest sell
}

TEST_F(QuoteStoreTest, PushesOfDeallessStatesAndIllegalTimes) {
    AddCode(201, 1);
    AddCode(202, 2);
    ASSERT_TRUE(Store().SaveOneMarket(201, Quote(201, 1, 10.0f), SAVE_MARKET_LISTED));
    ASSERT_TRUE(Store().SaveOneMarket(202, Quote(202, 2, 10.0f), SAVE_MARKET_LISTED));

    // Kind 1 halted ('P'): nothing of the push is taken.
    wire::FeedQuote halted = Quote(201, 1, 12.0f, 1700000500);
    halted.kind.bytes[76 - 64] = 'P';
    halted.fVolume = 500.0f;
    ASSERT_TRUE(Store().SaveOneMarket(201, halted, SAVE_MARKET_PUSHED));
    EXPECT_FLOAT_EQ(Stored(201).fVolume, 100.0f);
    EXPECT_FLOAT_EQ(Stored(201).fHigh, 11.0f);

    // Kind 1 trading: volumes, time, high and status are taken; the stored price is not changed by a push.
    wire::FeedQuote trading = Quote(201, 1, 12.0f, 1700000600);
    trading.kind.bytes[76 - 64] = 'T';
    trading.fVolume = 300.0f;
    ASSERT_TRUE(Store().SaveOneMarket(201, trading, SAVE_MARKET_PUSHED));
    StoredQuote q = Stored(201);
    EXPECT_FLOAT_EQ(q.fVolume, 300.0f);
    EXPECT_FLOAT_EQ(q.fHigh, 12.0f);
    EXPECT_FLOAT_EQ(q.fPrice, 10.0f);
    EXPECT_EQ(q.kind[76 - 64], 'T');

    // A time of 0 is illegal: stored as -1 with a log line.
    ASSERT_TRUE(Store().SaveOneMarket(202, Quote(202, 2, 10.5f, 0), SAVE_MARKET_PUSHED));
    EXPECT_EQ(Stored(202).nTime, -1);
    EXPECT_TRUE(LogHas("CMarketData::SaveOneMarket(), Market time is illegal!"));
}

TEST_F(QuoteStoreTest, AnEmptyStoredPriceAsksForTheCodeOnceMore) {
    AddCode(301, 8);
    wire::FeedQuote listed = Quote(301, 8, 0.0f);
    ASSERT_TRUE(Store().SaveOneMarket(301, listed, SAVE_MARKET_LISTED));
    ASSERT_TRUE(Store().SaveOneMarket(301, Quote(301, 8, 1.25f), SAVE_MARKET_PUSHED));
    const std::vector<std::string> calls = FakeMarket().Calls();
    ASSERT_EQ(calls.size(), 1u);
    // A one-code quote list under a new id; no cancel follows, which would drop its answer.
    const std::string id = calls[0].substr(std::string("Quotes:").size(), calls[0].find(',') - 7);
    EXPECT_EQ(calls[0], "Quotes:" + id + ",1,301," + std::to_string(TypeWord(8)));
    // Once the price is there, pushes ask for nothing.
    ASSERT_TRUE(Store().SaveOneMarket(301, Quote(301, 8, 1.30f), SAVE_MARKET_PUSHED));
    EXPECT_EQ(FakeMarket().Calls().size(), 1u);
}

TEST_F(QuoteStoreTest, ListedQuotesKeepTheStoredBuyAndSellWithoutATradeProduct) {
    AddCode(401, 4);
    wire::FeedQuote first = Quote(401, 4, 2.0f);
    first.nKept = 77;
    ASSERT_TRUE(Store().SaveOneMarket(401, first, SAVE_MARKET_LISTED));
    wire::FeedQuote again = Quote(401, 4, 3.0f);
    again.fColumn18 = 7.0f;
    ASSERT_TRUE(Store().SaveOneMarket(401, again, SAVE_MARKET_LISTED));
    const StoredQuote q = Stored(401);
    EXPECT_FLOAT_EQ(q.fPrice, 3.0f);
    EXPECT_FLOAT_EQ(q.fColumn18, 7.0f);
    EXPECT_FLOAT_EQ(q.fBuy, 2.1f);
    EXPECT_FLOAT_EQ(q.fSell, 2.0f);
    EXPECT_EQ(q.nKept, 77);
}

TEST_F(QuoteStoreTest, PagesFilePositionsAndTheHubKeepsTheFirstOnes) {
    for (int code : {11, 12, 13, 14})
        AddCode(code, 8);
    CData::GetInstance()->Init();
    const int key = 0x080301;
    // Descending pages count their positions from the size of the list's category.
    for (int code : {11, 12, 13}) {
        CData::GetInstance()->m_fenlei.SaveOneStock(key, CString(std::to_string(code).c_str()), code);
        CData::GetInstance()->m_fenlei.SaveOneStock(0x080304, CString(std::to_string(code).c_str()), code);
    }
    // Ascending from position 0.
    PageBuffer first(key, 28, 1, 0, {Quote(11, 8, 1.0f), Quote(12, 8, 2.0f), Quote(13, 8, 3.0f)});
    CDataInterface::GetInstance()->OnMarketList(&first.Page(), 1);
    EXPECT_EQ(Store().GetPagePosition(key, 28, 0), 11);
    EXPECT_EQ(Store().GetPagePosition(key, 28, 2), 13);
    EXPECT_EQ(CData::GetInstance()->GetMarketList(key), (std::map<int, int>{{11, 0}, {12, 1}, {13, 2}}));
    EXPECT_EQ(Store().GetQuoteCount(), 3);
    EXPECT_EQ(wnd.Received(2), (Codes{{2, key}, {30, -1}}));

    // A later page of the same list in another order leaves the hub's first positions.
    wnd.codes.clear();
    PageBuffer second(key | 0x7F000000, 1, 2, 0, {Quote(13, 8, 3.0f), Quote(12, 8, 2.0f), Quote(11, 8, 1.0f)});
    CDataInterface::GetInstance()->OnMarketList(&second.Page(), 1);
    EXPECT_EQ(Store().GetPagePosition(key, 1, 2), 13); // descending: the first row is the last position
    EXPECT_EQ(Store().GetPagePosition(key, 1, 0), 11);
    EXPECT_EQ(CData::GetInstance()->GetMarketList(key), (std::map<int, int>{{11, 0}, {12, 1}, {13, 2}}));
    EXPECT_EQ(wnd.Received(2), (Codes{{2, key | 0x7F000000}, {30, -1}})); // the first word as received
    EXPECT_TRUE(LogHas("Recv Market, Bourse:"));

    // A one-entry page posts its code and marks it changed; without the notify flag it posts nothing.
    Store().FlushChangedQuotes();
    wnd.Received(6);
    wnd.codes.clear();
    PageBuffer one(key, 28, 1, 3, {Quote(14, 8, 4.0f)});
    CDataInterface::GetInstance()->OnMarketList(&one.Page(), 1);
    CDataInterface::GetInstance()->OnMarketList(&one.Page(), 0);
    Store().FlushChangedQuotes();
    EXPECT_EQ(wnd.Received(4), (Codes{{2, 14}, {30, -1}, {1, 14}, {11, 14}}));

    // A single-quote page (the answer to a quote list) stores the quote and marks it, but posts no page code.
    wnd.codes.clear();
    PageBuffer single(0, wire::kSingleQuoteColumn, 0, 0, {Quote(12, 8, 2.5f)});
    CDataInterface::GetInstance()->OnMarketList(&single.Page(), 1);
    EXPECT_FLOAT_EQ(Stored(12).fPrice, 2.5f);
    Store().FlushChangedQuotes();
    EXPECT_EQ(wnd.Received(2), (Codes{{1, 12}, {11, 12}}));

    // A descending page that starts past its list's end files only the rows that have a place.
    PageBuffer beyond(0x080304, 1, 2, 2, {Quote(11, 8, 1.0f), Quote(12, 8, 2.0f), Quote(13, 8, 3.0f)});
    Store().SaveMarketList(beyond.Page(), false);
    EXPECT_EQ(Store().GetPagePosition(0x080304, 1, 0), 11);
    EXPECT_EQ(CData::GetInstance()->GetMarketList(0x080304), (std::map<int, int>{{11, 0}}));
    EXPECT_TRUE(LogHas("has no position for row 3 (code 12, size 3)"));
}

TEST_F(QuoteStoreTest, FlushPostsOneAndElevenOncePerChangedCodeInCodeOrder) {
    for (int code : {30, 10, 20})
        AddCode(code, 8);
    PageBuffer page(0x080302, 28, 1, 0, {Quote(30, 8, 1.0f), Quote(10, 8, 1.0f), Quote(20, 8, 1.0f)});
    Store().SaveMarketList(page.Page(), false);
    Store().FlushChangedQuotes();
    EXPECT_EQ(wnd.Received(6), (Codes{{1, 10}, {11, 10}, {1, 20}, {11, 20}, {1, 30}, {11, 30}}));
    wnd.codes.clear();
    for (int i = 0; i < 50; ++i) { // many pushes between two ticks of the timer
        Store().SaveOneMarket(30, Quote(30, 8, 1.0f + i * 0.01f), SAVE_MARKET_PUSHED);
        Store().SaveOneMarket(10, Quote(10, 8, 1.0f + i * 0.01f), SAVE_MARKET_PUSHED);
    }
    EXPECT_TRUE(wnd.Received().empty()); // pushes never post
    Store().FlushChangedQuotes();
    Store().FlushChangedQuotes(); // nothing changed since
    EXPECT_EQ(wnd.Received(4), (Codes{{1, 10}, {11, 10}, {1, 30}, {11, 30}}));

    // Clear drops the quotes and pages; the marks survive.
    Store().SaveOneMarket(20, Quote(20, 8, 2.0f), SAVE_MARKET_PUSHED);
    Store().Clear();
    EXPECT_EQ(Store().GetQuoteCount(), 0);
    EXPECT_EQ(Store().GetPagePosition(0x080302, 28, 0), 0);
    wnd.codes.clear();
    Store().FlushChangedQuotes();
    EXPECT_EQ(wnd.Received(2), (Codes{{1, 20}, {11, 20}}));
}

TEST_F(QuoteStoreTest, SnapshotIsKeptAndAnnounced) {
    AddCode(55, 8);
    CDataInterface::GetInstance()->OnSnapshotMarket(nullptr);
    wire::FeedQuote snap = Quote(55, 8, 3.5f);
    EXPECT_EQ(CDataInterface::GetInstance()->OnSnapshotMarket(&snap), 0);
    int code = 0;
    StoredQuote q;
    ASSERT_TRUE(Store().GetSnapshot(code, q));
    EXPECT_EQ(code, 55);
    EXPECT_FLOAT_EQ(q.fPrice, 3.5f);
    EXPECT_EQ(Store().GetQuoteCount(), 0); // a snapshot is not a stored quote
    EXPECT_EQ(wnd.Received(1), (Codes{{5, 55}}));
    EXPECT_TRUE(LogHas("Recv SnapShot Market, ID:55, PRICE:3.50000"));
}

// The copy a window gets: numbers at their offsets, finance data moved to 96, and the derived values of the
// code's market kind. Each row: kind, then the expected floats at offsets (the no-value marker as NaN).
TEST_F(QuoteStoreTest, GetOneMarketDerivesTheValuesOfEachMarketKind) {
    const float nv = wire::kNoValue;
    struct Row {
        int kind;
        std::vector<std::pair<int, float>> expected;
    };
    // Base 10 (previous close), price 12, high 11, low 9.5, volume 100, amount 1000.
    const Row rows[] = {
        {1, {{32, 2.0f}, {76, 0.2f}, {80, 0.15f}, {84, 10.0f}, {72, 0.0f}, {116, 0.0f}}},
        {2, {{32, 2.0f}, {84, 0.2f}, {88, 0.15f}, {92, 10.0f}}},
        {3, {{32, 2.0f}, {76, 0.2f}, {80, 0.15f}, {84, 10.0f}}},
        {4, {{32, 2.0f}, {64, 0.2f}, {68, 0.15f}}},
        {8, {{32, 2.0f}, {64, 0.2f}, {68, 0.15f}, {88, nv}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const int code = 500 + row.kind;
        AddCode(code, row.kind, u"XAU");
        ASSERT_TRUE(Store().SaveOneMarket(code, Quote(code, row.kind, 12.0f), SAVE_MARKET_LISTED));
        MarketQuote quote;
        ASSERT_TRUE(Store().GetOneMarket(code, quote, nullptr, false));
        EXPECT_EQ(quote.m_nCodeId, code);
        EXPECT_EQ(quote.m_bValid, 1);
        EXPECT_EQ(quote.m_strCode, CString(u"XAU"));
        EXPECT_EQ(quote.m_cType[2], row.kind);
        EXPECT_FLOAT_EQ(quote.NewPrice(), 12.0f);
        EXPECT_EQ(quote.Time(), 1700000000);
        for (const auto& [offset, value] : row.expected) {
            SCOPED_TRACE(offset);
            if (wire::IsNoValue(value))
                EXPECT_TRUE(wire::IsNoValue(quote.GetFloat(offset)));
            else
                EXPECT_NEAR(quote.GetFloat(offset), value, 1e-6);
        }
    }

    // No previous close: the open is the base; neither: no change.
    AddCode(600, 8);
    wire::FeedQuote noClose = Quote(600, 8, 12.0f);
    noClose.fPreClose = 0.0f;
    noClose.fOpen = 8.0f;
    ASSERT_TRUE(Store().SaveOneMarket(600, noClose, SAVE_MARKET_LISTED));
    MarketQuote quote;
    ASSERT_TRUE(Store().GetOneMarket(600, quote, nullptr, false));
    EXPECT_FLOAT_EQ(quote.Change(), 4.0f);
    AddCode(601, 8);
    wire::FeedQuote noBase = Quote(601, 8, 12.0f);
    noBase.fPreClose = nv;
    ASSERT_TRUE(Store().SaveOneMarket(601, noBase, SAVE_MARKET_LISTED));
    ASSERT_TRUE(Store().GetOneMarket(601, quote, nullptr, false));
    EXPECT_FLOAT_EQ(quote.Change(), 0.0f);
    EXPECT_FLOAT_EQ(quote.GetFloat(64), 0.0f);

    // A code the dictionary knows but the store does not: false, with a log line; unknown code: false.
    AddCode(602, 8);
    EXPECT_FALSE(Store().GetOneMarket(602, quote, nullptr, false));
    EXPECT_EQ(quote.m_bValid, 1);
    EXPECT_TRUE(LogHas("GetOneMarket: id=602, marketmap not FOUND."));
    EXPECT_FALSE(Store().GetOneMarket(603, quote, nullptr, false));
}

TEST_F(QuoteStoreTest, GetOneMarketWithSubscribeReplacesTheSlotsRequest) {
    AddCode(701, 8);
    RequestSlot slot;
    slot.nNextId = 40;
    MarketQuote quote;
    Store().GetOneMarket(701, quote, &slot, true);
    Store().GetOneMarket(701, quote, &slot, true);
    const std::string type = std::to_string(TypeWord(8));
    EXPECT_EQ(FakeMarket().Calls(), (std::vector<std::string>{"Quotes:40,1,701," + type, "Cancel:" + type + ",701,40",
                                                              "Quotes:41,1,701," + type}));
    EXPECT_EQ(slot.nOutstandingId, 41);
    EXPECT_EQ(slot.nNextId, 42);
}

namespace {

// The quote store with a trade side that knows one product.
class QuoteStoreTradeTest : public QuoteStoreTest {
protected:
    void SetUp() override {
        QuoteStoreTest::SetUp();
        ResetTradeSide();
    }
    void TearDown() override {
        ResetTradeSide();
        QuoteStoreTest::TearDown();
    }
};

} // namespace

TEST_F(QuoteStoreTradeTest, ATradeProductAppliesItsSpreadAndDigits) {
    ZEP4_DATA_SYMBOL symbol = MakeSymbol(1, u"XAUUSD", u"XAU", 2);
    symbol.spread = 50;
    symbol.spreadOffset = 20;
    ASSERT_NE(AddProduct(symbol), nullptr);
    const int gold = CodeIdOf("XAU");
    AddCode(gold, 8, u"XAU");
    AddCode(777, 8); // no product

    // The spread: sell - 0.20, buy + 0.30, for listed quotes and pushes alike; unfilled prices stay unfilled.
    wire::FeedQuote listed = Quote(gold, 8, 100.0f);
    listed.fSell = 100.0f;
    listed.fBuy = 100.1f;
    ASSERT_TRUE(Store().SaveOneMarket(gold, listed, SAVE_MARKET_LISTED));
    EXPECT_NEAR(Stored(gold).fSell, 99.80, 1e-4);
    EXPECT_NEAR(Stored(gold).fBuy, 100.40, 1e-4);
    wire::FeedQuote push = Quote(gold, 8, 101.0f);
    push.fSell = 101.0f;
    push.fBuy = wire::kNoValue;
    ASSERT_TRUE(Store().SaveOneMarket(gold, push, SAVE_MARKET_PUSHED));
    EXPECT_NEAR(Stored(gold).fSell, 100.80, 1e-4);
    EXPECT_TRUE(wire::IsNoValue(Stored(gold).fBuy));
    float buy = 1.0f, sell = 2.0f;
    EXPECT_FALSE(Store().ApplyTradeSpread(buy, sell, 777));
    EXPECT_EQ(buy, 1.0f);
    EXPECT_EQ(sell, 2.0f);

    // The copy a window gets is rounded to the product's digits (half away from zero).
    wire::FeedQuote fine = Quote(gold, 8, 1.23456f);
    fine.fHigh = 1.2351f;
    fine.fLow = wire::kNoValue;
    ASSERT_TRUE(Store().SaveOneMarket(gold, fine, SAVE_MARKET_LISTED));
    MarketQuote quote;
    ASSERT_TRUE(Store().GetOneMarket(gold, quote, nullptr, false));
    EXPECT_FLOAT_EQ(quote.NewPrice(), 1.23f);
    EXPECT_FLOAT_EQ(quote.High(), 1.24f);
    EXPECT_TRUE(wire::IsNoValue(quote.Low()));
}

// A forex push in a new trading day resets the forex data once (code 29 to the quote windows, a log line);
// pushes within one day, and a second push of the new day, do not.
TEST_F(QuoteStoreTest, AForexPushIntoANewTradingDayResetsOnce) {
    const ProgramFolderLock configLock; // the trading day follows the program folder's config, which other tests write
    AddCode(801, 8);
    const std::int32_t t0 = 1700000000;
    const auto day0 = static_cast<std::int32_t>(TradingDayStart(static_cast<DWORD>(t0)));
    const std::int32_t boundary = day0 + 86400 - GetForeignTimeSpan(); // the first second of the next day
    ASSERT_TRUE(Store().SaveOneMarket(801, Quote(801, 8, 1.0f, boundary - 3600), SAVE_MARKET_LISTED));
    ASSERT_TRUE(Store().SaveOneMarket(801, Quote(801, 8, 1.1f, boundary - 61), SAVE_MARKET_PUSHED));
    ASSERT_TRUE(Store().SaveOneMarket(801, Quote(801, 8, 1.2f, boundary - 1), SAVE_MARKET_PUSHED));
    EXPECT_TRUE(wnd.Received().empty());
    ASSERT_TRUE(Store().SaveOneMarket(801, Quote(801, 8, 1.3f, boundary), SAVE_MARKET_PUSHED));
    ASSERT_TRUE(Store().SaveOneMarket(801, Quote(801, 8, 1.4f, boundary + 1), SAVE_MARKET_PUSHED));
    ASSERT_TRUE(Store().SaveOneMarket(801, Quote(801, 8, 1.5f, boundary + 90), SAVE_MARKET_PUSHED));
    EXPECT_EQ(wnd.Received(1), (Codes{{29, 0}}));
    EXPECT_TRUE(LogHas("Clear forex local data. oldtime=" + std::to_string(boundary - 1) +
                       ",newtime=" + std::to_string(boundary)));
}
