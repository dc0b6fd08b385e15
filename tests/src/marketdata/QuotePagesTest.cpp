// The quote pages windows load (a server list by position, a watch-list block), the order of quote rows, the
// tradable walks of the dictionary, categories and blocks, the first dictionary block's requests, and the money
// helpers' fallback to the quote store.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FeedFixture.h"
#include "marketdata/MoneyConversion.h"
#include "src/trading/TradeTestSupport.h"
#include "tradedata/ProductInfo.h"

namespace {

using Calls = std::vector<std::string>;

constexpr std::int64_t kMonday = 1705276800; // 2024-01-15 00:00 UTC, a Monday
constexpr int kList = 0x080301;

class QuotePagesTest : public FeedFixture {
protected:
    void SetUp() override {
        FeedFixture::SetUp();
        ResetTradeSide();
        StartFeed();
        SetTradeTime(kMonday + 3600);
    }
    void TearDown() override {
        ResetTradeSide();
        FeedFixture::TearDown();
    }
    static CMarketData& Store() { return CData::GetInstance()->m_market; }
    // A code the trade side trades now (a Monday session round the clock), closed now (a Tuesday session only),
    // or does not know (dictionary only).
    enum class Trade { Open, Closed, Unknown };
    static int Code(const char* text, Trade trade, std::uint32_t symbolId) {
        const int code = CodeIdOf(text);
        const CString wide(text);
        AddDictSymbol(code, wide.GetString(), 2, 1, wide.GetString());
        CData::GetInstance()->m_dict.m_mapSymbols[code]->cMarketKind = 4;
        if (trade != Trade::Unknown) {
            ZEP4_TRADETIME_INFO t;
            t.ID = symbolId;
            t.SymbolID = symbolId;
            t.DayOfWeek = trade == Trade::Open ? 1 : 2;
            t.StartTime = 0;
            t.EndTime = 1439;
            t.Enable = 1;
            CTradeData::GetInstance()->AddOrUpdateTradeTime(t);
            AddProduct(MakeSymbol(symbolId, wide.GetString(), wide.GetString(), 2));
        }
        wire::FeedQuote q;
        q.nCodeId = code;
        q.dwTypeWord = 4u << 16;
        q.fPrice = 1.0f;
        q.fBuy = 1.2f;
        q.fSell = 1.0f;
        q.nTime = static_cast<std::int32_t>(kMonday);
        Store().SaveOneMarket(code, q, SAVE_MARKET_LISTED);
        return code;
    }
    // Files the codes as a page of the list at positions 0, 1, ... and as members of its category.
    static void FilePage(int key, int column, const std::vector<int>& codes) {
        std::vector<std::uint32_t> words(3 + codes.size() * sizeof(wire::FeedQuote) / 4);
        wire::QuotePage head;
        head.nKey = key;
        head.wSortColumn = static_cast<std::uint16_t>(column);
        head.wDirection = 1;
        head.wCount = static_cast<std::uint16_t>(codes.size());
        std::memcpy(words.data(), &head, sizeof head);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            wire::FeedQuote q;
            q.nCodeId = codes[i];
            q.dwTypeWord = 4u << 16;
            q.fPrice = 1.0f;
            q.nTime = static_cast<std::int32_t>(kMonday);
            std::memcpy(words.data() + 3 + i * sizeof q / 4, &q, sizeof q);
            CData::GetInstance()->m_fenlei.SaveOneStock(key, CString(std::to_string(i).c_str()), codes[i]);
        }
        Store().SaveMarketList(*reinterpret_cast<const wire::QuotePage*>(words.data()), false);
    }
    static std::vector<int> RowCodes(const MarketQuotePage& page) {
        std::vector<int> codes;
        for (int i = 0; i < page.nCount; ++i)
            codes.push_back(page.rows[i].m_bValid ? page.rows[i].m_nCodeId : 0);
        return codes;
    }
};

MarketQuote Row(int code, int kind, float buy, float sell, int flag = 0, const char16_t* text = u"A") {
    MarketQuote q;
    q.m_aNumbers.fill(wire::kNoValueBits);
    q.m_nCodeId = code;
    q.m_cType[2] = static_cast<std::uint8_t>(kind);
    q.m_strCode = text;
    q.SetFloat(36, buy);
    q.SetFloat(40, sell);
    q.m_aNumbers[14] = static_cast<std::uint32_t>(flag); // ordering flag at 56
    return q;
}

} // namespace

// A server list's page leaves out the codes the trade side does not know, lists those closed now after the
// others with consecutive positions (which the hub keeps), and asks the server for the page.
TEST_F(QuotePagesTest, CategoryPagesRenumberWithoutRefusedCodes) {
    const int a = Code("AAA", Trade::Open, 1);
    const int b = Code("BBB", Trade::Closed, 2);
    const int c = Code("CCC", Trade::Unknown, 3);
    const int d = Code("DDD", Trade::Open, 4);
    FilePage(kList, 28, {a, b, c, d});
    auto page = std::make_unique<MarketQuotePage>();
    RequestSlot slot;
    slot.nNextId = 50;
    Store().LoadCategoryQuotes(kList, 28, 1, 100, *page, &slot, true);
    EXPECT_EQ(page->nCount, 64);
    const std::vector<int> rows = RowCodes(*page);
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.begin() + 4), (std::vector<int>{a, d, b, 0}));
    EXPECT_EQ(page->rows[1].m_nRow, 2);
    EXPECT_EQ(CData::GetInstance()->GetMarketList(kList), (std::map<int, int>{{a, 0}, {b, 2}, {c, 2}, {d, 1}}))
        << "the first page's positions, then the renumbered ones (the unknown code keeps its first place)";
    EXPECT_EQ(FakeMarket().Calls(), (Calls{"Page:50," + std::to_string(kList) + ",28,1,0,64"}));

    // The list of 0x080306 keeps every code where the server put it.
    FilePage(MARKET_LIST_UNFILTERED, 28, {a, c});
    Store().LoadCategoryQuotes(MARKET_LIST_UNFILTERED, 28, 1, 2, *page, nullptr, false);
    EXPECT_EQ(RowCodes(*page), (std::vector<int>{a, c}));

    // Descending: positions count down from the highest, rows from the list's end.
    Store().LoadCategoryQuotes(kList, 28, 2, 3, *page, nullptr, false);
    EXPECT_EQ(RowCodes(*page), (std::vector<int>{d, a, b}));

    // No positions yet: an empty page, but the page is still asked for.
    FakeMarket().Reset();
    Store().LoadCategoryQuotes(0x080302, 5, 1, 10, *page, &slot, true);
    EXPECT_EQ(page->nCount, 0);
    EXPECT_EQ(FakeMarket().Calls(), (Calls{"Cancel:0,0,50", "Page:51," + std::to_string(0x080302) + ",5,1,0,10"}));
}

// The spread column is not sorted by the server: the page is asked for and read by code order, then sorted
// here, flagged rows first in both directions.
TEST_F(QuotePagesTest, SpreadPagesSortLocallyWithFlaggedRowsFirst) {
    const int a = Code("AAA", Trade::Open, 1);
    const int b = Code("BBB", Trade::Open, 2);
    const int c = Code("CCC", Trade::Open, 3);
    FilePage(kList, 0, {a, b, c});
    // Spreads (sell - buy): a -0.5, b -0.1 with the ordering flag, c -0.3.
    for (const auto& [code, buy, flag] : {std::tuple{a, 1.5f, 0}, std::tuple{b, 1.1f, 1}, std::tuple{c, 1.3f, 0}}) {
        wire::FeedQuote q;
        q.nCodeId = code;
        q.dwTypeWord = 4u << 16;
        q.fBuy = buy;
        q.fSell = 1.0f;
        q.nOrderFlag = flag;
        q.nTime = static_cast<std::int32_t>(kMonday);
        Store().SaveOneMarket(code, q, SAVE_MARKET_LISTED);
    }
    auto page = std::make_unique<MarketQuotePage>();
    RequestSlot slot;
    Store().LoadCategoryQuotes(kList, QUOTE_COLUMN_SPREAD, 1, 3, *page, &slot, true);
    EXPECT_EQ(RowCodes(*page), (std::vector<int>{b, a, c}));
    Store().LoadCategoryQuotes(kList, QUOTE_COLUMN_SPREAD, 2, 3, *page, nullptr, false);
    EXPECT_EQ(RowCodes(*page), (std::vector<int>{b, c, a}));
    EXPECT_EQ(FakeMarket().Calls(), (Calls{"Page:0," + std::to_string(kList) + ",0,1,0,3"}));
}

// The row order: a table of columns and directions.
TEST(QuoteRowOrder, ColumnsDirectionsAndKinds) {
    const MarketQuote low = Row(1, 4, 1.0f, 2.0f);
    const MarketQuote high = Row(2, 4, 3.0f, 4.0f);
    const MarketQuote flagged = Row(3, 4, 5.0f, 6.0f, 1);
    MarketQuote unfilled = Row(4, 4, wire::kNoValue, wire::kNoValue);
    MarketQuote shortText = Row(5, 4, 0, 0, 0, u"B");
    MarketQuote longText = Row(6, 4, 0, 0, 0, u"AA");
    MarketQuote kind1 = Row(7, 1, 0, 0);
    kind1.SetFloat(28, 10.0f); // amount, a kind-1 column
    const struct {
        const char* what;
        const MarketQuote& a;
        const MarketQuote& b;
        int key;
        bool before;
    } cases[] = {
        {"buy ascending", low, high, 2 | (1 << 16), true},
        {"buy descending", low, high, 2 | (0 << 16), false},
        {"flag first ascending", flagged, low, 2 | (1 << 16), true},
        {"flag first descending", flagged, high, 2 | (0 << 16), true},
        {"unfilled lowest", unfilled, low, 2 | (1 << 16), true},
        {"equal is not before", low, low, 2 | (1 << 16), false},
        {"shorter code text first", shortText, longText, 0 | (1 << 16), true},
        {"kind column: its kind first", kind1, low, 13 | (0 << 16), true},
        {"kind column: other kind after", low, kind1, 13 | (1 << 16), false},
        {"unknown column compares equal", low, high, 20 | (1 << 16), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteRowBefore(c.a, c.b, c.key), c.before) << c.what;
    EXPECT_FALSE(QuoteRowBefore(unfilled, unfilled, 2 | (1 << 16)));
}

// A watch-list block fills at most 64 rows from the first row asked; with only tradable codes, the open ones
// come first, then those closed now; the block's quotes are asked for in one list; a key that is not a
// watch-list key fills nothing.
TEST_F(QuotePagesTest, BlockPagesFillAtMost64Rows) {
    std::vector<int> codes;
    for (int i = 0; i < 70; ++i)
        codes.push_back(Code(("C" + std::to_string(i)).c_str(), Trade::Unknown, 0));
    CZiXuan& blocks = CData::GetInstance()->m_zixuan;
    blocks.Init();
    ASSERT_EQ(blocks.AddCodes(ZIXUAN_HELD_BLOCK, codes), ZIXUAN_OK);
    auto page = std::make_unique<MarketQuotePage>();
    RequestSlot slot;
    slot.nNextId = 9;
    Store().LoadBlockQuotes(ZIXUAN_HELD_BLOCK, MARKET_LIST_WATCH, *page, &slot, 0, true, false);
    EXPECT_EQ(page->nCount, 64);
    EXPECT_EQ(page->rows[63].m_nCodeId, codes[63]);
    EXPECT_EQ(page->rows[63].m_nRow, 64);
    const Calls calls = FakeMarket().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("Quotes:9,70,", 0), 0u);
    EXPECT_EQ(CData::GetInstance()->GetMarketList(MARKET_LIST_WATCH).size(), 70u);

    Store().LoadBlockQuotes(ZIXUAN_HELD_BLOCK, MARKET_LIST_WATCH, *page, nullptr, 60, false, false);
    EXPECT_EQ(page->nCount, 10);
    EXPECT_EQ(page->rows[0].m_nCodeId, codes[60]);
    EXPECT_EQ(page->rows[0].m_nRow, 61);

    const int open = Code("OPN", Trade::Open, 1);
    const int closed = Code("CLS", Trade::Closed, 2);
    const int unknown = Code("UNK", Trade::Unknown, 0);
    ASSERT_EQ(blocks.AddCodes(ZIXUAN_WATCH_BLOCK, {closed, unknown, open}), ZIXUAN_OK);
    Store().LoadBlockQuotes(ZIXUAN_WATCH_BLOCK, 0xFF0000, *page, nullptr, 0, false, true);
    EXPECT_EQ(RowCodes(*page), (std::vector<int>{open, closed}));
    Store().LoadBlockQuotes(ZIXUAN_WATCH_BLOCK, kList, *page, nullptr, 0, false, false);
    EXPECT_EQ(page->nCount, 0);
}

// The tradable walks: the dictionary's first, fallback and next codes, a category's next and previous member
// (wrapping round), and the counts.
TEST_F(QuotePagesTest, TradableWalks) {
    const int a = Code("AAA", Trade::Open, 1);
    const int b = Code("BBB", Trade::Open, 2);
    CData::GetInstance()->m_dict.m_mapSymbols[b]->nClientMask = 0; // hidden from this company: not tradable
    const int c = Code("CCC", Trade::Open, 3);
    CDict& dict = CData::GetInstance()->m_dict;
    const int first = dict.GetFirstQueryCode();
    EXPECT_TRUE(first == a || first == c);
    EXPECT_NE(dict.GetFallbackCode(), first);
    EXPECT_NE(dict.GetFallbackCode(), b);
    int index = 0;
    EXPECT_EQ(dict.GetNextTradableCode(index, a), c);
    EXPECT_EQ(index, 1);
    index = 100;
    EXPECT_EQ(dict.GetNextTradableCode(index, a), a);

    CFenLei& fenlei = CData::GetInstance()->m_fenlei;
    for (const auto& [text, code] : {std::pair{u"1", a}, std::pair{u"2", b}, std::pair{u"3", c}})
        fenlei.SaveOneStock(kList, text, code);
    EXPECT_EQ(fenlei.CountTradableCodes(kList), 2);
    EXPECT_EQ(fenlei.GetNextTradableCode(a, kList), c); // b is skipped
    EXPECT_EQ(fenlei.GetNextTradableCode(c, kList), a); // wraps round
    EXPECT_EQ(fenlei.GetPrevTradableCode(a, kList), c);
    EXPECT_EQ(fenlei.GetPrevTradableCode(999, kList), c);  // not a member: from the last
    EXPECT_EQ(fenlei.GetNextTradableCode(a, 0x123456), a); // no such category
    CData::GetInstance()->m_dict.m_mapSymbols[c]->nClientMask = 0;
    EXPECT_EQ(fenlei.GetNextTradableCode(a, kList), a); // none other: the current one

    CZiXuan& blocks = CData::GetInstance()->m_zixuan;
    blocks.Init();
    ASSERT_EQ(blocks.AddCodes(ZIXUAN_WATCH_BLOCK, {a, b, c}), ZIXUAN_OK);
    EXPECT_EQ(blocks.CountTradableCodes(ZIXUAN_WATCH_BLOCK), 1);
    EXPECT_EQ(blocks.CountTradableCodes(u"none"), 0);
}

// The first dictionary block of a session asks for the first and the fallback code's quotes and a page of each
// of the server's seven lists, in their order; a later block does not, one after a reconnection does again. A
// yuan account counts one subscription of USDCNY.
TEST_F(QuotePagesTest, TheFirstDictionaryBlockAsksForQuotesAndLists) {
    ZEP4_GROUP_INFO group;
    group.Currency = u"CNY";
    CTradeData::GetInstance()->SetAccountGroup(group);
    std::vector<wire::DictEntry> entries;
    const int keys[] = {0x080301, 0x080302, 0x080303, 0x080304, 0x080305, 0x080306, 0x080307};
    // The first two codes are traded (the trade side knows them); the yuan quote is the sixth.
    for (int i = 0; i < 2; ++i) {
        const CString name(("S" + std::to_string(i)).c_str());
        AddProduct(MakeSymbol(static_cast<std::uint32_t>(i + 1), name.GetString(), name.GetString()));
    }
    for (int i = 0; i < 7; ++i) {
        wire::DictEntry e;
        e.nCodeId = i < 2 ? CodeIdOf("S" + std::to_string(i)) : 5000 + i;
        e.dwTypeWord = static_cast<std::uint32_t>(keys[i]);
        e.nClientMask = 1;
        const std::u16string text = i == 5 ? u"USDCNY" : u"S" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        std::copy(text.begin(), text.end(), e.szCode);
        entries.push_back(e);
    }
    wire::DictBlock block;
    block.nCount = static_cast<int>(entries.size());
    block.pEntries = entries.data();
    CDataInterface::GetInstance()->OnDict(&block);

    const Calls calls = FakeMarket().Calls();
    ASSERT_EQ(calls.size(), 9u);
    const int first = CData::GetInstance()->m_dict.GetFirstQueryCode();
    const int fallback = CData::GetInstance()->m_dict.GetFallbackCode();
    EXPECT_NE(first, 0);
    EXPECT_NE(fallback, 0);
    EXPECT_EQ(calls[0].rfind("Quotes:", 0), 0u);
    EXPECT_NE(calls[0].find(",1," + std::to_string(first) + ","), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find(",1," + std::to_string(fallback) + ","), std::string::npos) << calls[1];
    const int order[] = {0x080301, 0x080302, 0x080304, 0x080306, 0x080305, 0x080303, 0x080307};
    for (int i = 0; i < 7; ++i) {
        const std::string key = "," + std::to_string(order[i]) + ",28,1,0,1";
        EXPECT_NE(calls[2 + i].find(key), std::string::npos) << calls[2 + i];
    }
    EXPECT_EQ(CDataInterface::GetInstance()->GetSubscriptionSet().GetCount(5005), 1);
    EXPECT_TRUE(CTradeData::GetInstance()->IsMarketDictionaryReady());

    FakeMarket().Reset();
    CDataInterface::GetInstance()->OnDict(&block);
    EXPECT_TRUE(FakeMarket().Calls().empty());
    CState::GetInstance()->m_nMarketState = NET_STATE_RECONNECTED;
    CDataInterface::GetInstance()->OnDict(&block);
    EXPECT_EQ(FakeMarket().Calls().size(), 9u);
    CData::GetInstance()->m_dict.Clear();
    EXPECT_FALSE(CTradeData::GetInstance()->IsMarketDictionaryReady());
}

// The money helpers fall back to the quote store when the trade side has no product or no price yet.
TEST_F(QuotePagesTest, ConversionsFallBackToTheQuoteStore) {
    SetAccountGroupLoaded(true);
    ZEP4_GROUP_INFO group;
    group.Currency = u"CNY";
    CTradeData::GetInstance()->SetAccountGroup(group);
    int digits = 0;
    EXPECT_DOUBLE_EQ(GetConversionPrice(2, &digits, u"USDCNY"), 0.0); // neither product nor quote
    EXPECT_DOUBLE_EQ(ConvertUsdToAccountCurrency(10), 10);

    const int usdcny = 777001;
    AddDictSymbol(usdcny, u"USDCNY", 4);
    wire::FeedQuote q;
    q.nCodeId = usdcny;
    q.dwTypeWord = 4u << 16;
    q.fPrice = 7.25f;
    q.fBuy = 7.5f;
    q.fSell = 7.0f;
    q.nTime = static_cast<std::int32_t>(kMonday);
    ASSERT_TRUE(Store().SaveOneMarket(usdcny, q, SAVE_MARKET_LISTED));
    MarketQuote quote;
    ASSERT_TRUE(LookupQuoteCodeInfo("USDCNY", quote));
    EXPECT_EQ(quote.m_nCodeId, usdcny);
    EXPECT_FALSE(LookupQuoteCodeInfo("EURCNY", quote));
    EXPECT_NEAR(GetConversionPrice(2, &digits, u"USDCNY"), 7.5, 1e-6);
    EXPECT_NEAR(GetConversionPrice(1, &digits, u"USDCNY"), 7.0, 1e-6);
    EXPECT_EQ(digits, 2);
    EXPECT_NEAR(ConvertUsdToAccountCurrency(10), 72.5, 1e-5);
}

// Cancelling a store's request: nothing for request id 0, else the cancel record at the market interface.
TEST_F(QuotePagesTest, CancelDataRequestSkipsIdZero) {
    CancelDataRequest(0, 0x040102, 5);
    EXPECT_TRUE(FakeMarket().Calls().empty());
    CancelDataRequest(12, 0x040102, 5);
    EXPECT_EQ(FakeMarket().Calls(), (Calls{"Cancel:" + std::to_string(0x040102) + ",5,12"}));
    EXPECT_TRUE(LogHas("REQ Cancel, ID:12, CodeID:5."));
}
