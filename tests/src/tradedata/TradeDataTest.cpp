/*
 * Checks the trade data store as a set of tables: requests, holdings, margin tiers, accounts,
 * positions, orders, products, sessions and code maps. The tests add, change and remove records
 * through Store() and read them back, with an eye on what happens to a repeated id, an unknown id
 * and the neighbours of a removed record. Tables differ in this: some keep the first value, others
 * take the latest. Two further concerns are notices sent to registered windows and products that
 * must stay readable for a while after deletion.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/trading/TradeTestSupport.h"
#include "platform/Wnd.h"
#include "support/Pump.h"

namespace {

// Collects the parameters of each WM_USER + 1 message in order of arrival and passes other
// messages on to CWnd, so a test can compare the whole list.
class TradeWnd : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> codes;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 1) {
            codes.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Created without WS_VISIBLE: the window has a handle to receive messages but does not appear
    // on screen.
    bool Make() { return CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
};

TEST_F(TradeSideTest, WindowRegisteredTwiceHearsTwice) {
    TradeWnd a, b;
    ASSERT_TRUE(a.Make());
    ASSERT_TRUE(b.Make());
    Store().AddNotifyWnd(a.m_hWnd);
    Store().AddNotifyWnd(b.m_hWnd);
    Store().AddNotifyWnd(a.m_hWnd);
    Store().NotifyAll(99, TRADE_CODE_SYMBOL_UPDATED, 7);
    // The message loop has to run for posted messages to arrive. Both counts are awaited together,
    // as either window may be served first.
    ASSERT_TRUE(PumpUntil([&] { return a.codes.size() == 2 && b.codes.size() == 1; }));
    using P = std::pair<WPARAM, LPARAM>;
    // The registration list does not drop duplicates: a is in it twice and hears twice. The 7
    // passed to NotifyAll arrives as lParam.
    EXPECT_EQ(a.codes, (std::vector<P>{{152, 7}, {152, 7}}));
    EXPECT_EQ(b.codes, (std::vector<P>{{152, 7}}));
}

// A sequence number already pending is not overwritten, so the second add with 257 has no effect
// and the reply is still handled as a market order.
TEST_F(TradeSideTest, PendingRequestKeepsItsFirstKind) {
    Store().AddPendingRequest({257, REQUEST_MARKET_ORDER});
    Store().AddPendingRequest({257, REQUEST_CANCEL_ORDER});
    ASSERT_NE(Store().FindPendingRequest(257), nullptr);
    EXPECT_EQ(Store().FindPendingRequest(257)->nKind, REQUEST_MARKET_ORDER);
    EXPECT_EQ(Store().FindPendingRequest(258), nullptr);
    Store().RemovePendingRequest(257);
    Store().RemovePendingRequest(999); // unknown: nothing
    EXPECT_EQ(Store().FindPendingRequest(257), nullptr);
}

// The counter is shared by the whole process and other tests may have advanced it, so only the
// lower bound and the step of one can be checked.
TEST_F(TradeSideTest, ClientSequenceStartsAfter256AndGrows) {
    const std::uint32_t first = CTradeData::NextClientSequence();
    EXPECT_GE(first, 257u);
    EXPECT_EQ(CTradeData::NextClientSequence(), first + 1);
}

TEST_F(TradeSideTest, HoldingsSideToZeroAndSymbolDropped) {
    Store().AddProductInfo({"XAUUSD", 1, 2.0, 3800.0, 10.0});
    Store().AddProductInfo({"XAUUSD", 2, 1.0, 1900.0, -5.0});
    EXPECT_DOUBLE_EQ(Store().GetTotalHoldingVolume(), 3.0);

    // Buy lots go 2.0 - 2.0 = 0. The entry stays because the sell side still holds 1.0 lot.
    Store().DeleteProductInfo({"XAUUSD", 1, 2.0, 3800.0, 10.0}); // buy side to exactly 0
    const HoldingEntry* e = Store().FindHolding("XAUUSD");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->dBuyLots, 0);
    EXPECT_EQ(e->dBuyAmount, 0);
    EXPECT_DOUBLE_EQ(e->dSellLots, 1.0);

    // Sell lots go 1.0 - 1.5 = -0.5, which counts as empty. With the buy side already at 0 the
    // whole symbol is dropped.
    Store().DeleteProductInfo({"XAUUSD", 2, 1.5, 1900.0, -5.0}); // sell side below 0: both sides gone
    EXPECT_EQ(Store().FindHolding("XAUUSD"), nullptr);
    Store().DeleteProductInfo({"NOPE", 1, 1.0, 1.0, 1.0}); // unknown code: nothing
    EXPECT_EQ(Store().FindHolding("NOPE"), nullptr);

    Store().AddProductInfo({"EURUSD", 1, 1.0, 1.1, 2.0});
    // Clearing sets the figures to 0 but keeps the entry, unlike a delete that empties both sides.
    Store().ClearOneProductInfo("EURUSD");
    ASSERT_NE(Store().FindHolding("EURUSD"), nullptr);
    EXPECT_EQ(Store().FindHolding("EURUSD")->dBuyLots, 0);
}

// Builds a tier for the volume range from..to; the id identifies the tier in the store, and the
// symbol tells whose tiers a batch replaces.
ZEP4_SYMBOL_MARGIN_LEVEL MarginTier(std::uint32_t id, std::uint32_t symbol, double from, double to, double margin) {
    ZEP4_SYMBOL_MARGIN_LEVEL t;
    t.uID = id;
    t.symbolid = symbol;
    t.RangeMin = from;
    t.rangeMax = to;
    t.MarginInit = margin;
    return t;
}

TEST_F(TradeSideTest, MarginBatchAtOffsetZeroReplacesTheSymbolsTiers) {
    Store().ApplyMarginLevelList(true, {MarginTier(1, 7, 0, 10, 100), MarginTier(2, 7, 10, 50, 200), MarginTier(3, 8, 0, 5, 1)});
    // Tier 1 is sent again with an upper end of 99, but the list call does not update known ids,
    // so 10 is still read back below.
    Store().ApplyMarginLevelList(true, {MarginTier(1, 7, 0, 99, 999)}); // a known tier keeps the stored one

    std::vector<ZEP4_SYMBOL_MARGIN_LEVEL> tiers;
    // The vector is emptied before each further read, so every count belongs to one call alone.
    Store().GetSymbolMarginLevels(7, tiers);
    ASSERT_EQ(tiers.size(), 2u);
    EXPECT_EQ(tiers[0].rangeMax, 10);

    // The second argument is the offset of the page. At 3 the tier joins the two already stored,
    // which makes three; at 0, further down, the symbol's three tiers make way for the one in the
    // batch.
    Store().ApplyMarginLevelBatch(7, 3, {MarginTier(4, 7, 50, 60, 300)}); // later page: adds
    tiers.clear();
    Store().GetSymbolMarginLevels(7, tiers);
    EXPECT_EQ(tiers.size(), 3u);

    Store().ApplyMarginLevelBatch(7, 0, {MarginTier(5, 7, 0, 1, 1)}); // first page: replaces
    tiers.clear();
    Store().GetSymbolMarginLevels(7, tiers);
    ASSERT_EQ(tiers.size(), 1u);
    EXPECT_EQ(tiers[0].uID, 5u);
    tiers.clear();
    Store().GetSymbolMarginLevels(8, tiers); // the other symbol's tiers stay
    EXPECT_EQ(tiers.size(), 1u);

    EXPECT_TRUE(Store().UpdateMarginLevel(5, MarginTier(5, 7, 0, 2, 2)));
    // An update of an unknown id is refused, not turned into an insert.
    EXPECT_FALSE(Store().UpdateMarginLevel(77, MarginTier(77, 7, 0, 2, 2)));
    EXPECT_TRUE(Store().RemoveMarginLevel(5));
    EXPECT_FALSE(Store().RemoveMarginLevel(5));
}

TEST_F(TradeSideTest, ServerTimeOfZeroIsIgnoredAndUnknownAccountsAreZero) {
    Store().SetServerTime(1700000000);
    // A zero time must not set the clock back, so the last real time stays.
    Store().SetServerTime(0);
    EXPECT_EQ(Store().GetLibraryServerTime(), 1700000000);

    ZEP4_ACCOUNT_INFO a;
    a.AccID = 80001;
    ZEP4_ACCOUNT_INFO zero; // an account id 0 in the list must not make HasAccount(0) true
    Store().SetAccountList({a, zero});
    // HasAccount returns the id itself when it is listed and 0 when it is not. That makes 0 the
    // answer for "not found", which is why a listed account with id 0 must not count.
    EXPECT_EQ(Store().HasAccount(80001), 80001u);
    EXPECT_EQ(Store().HasAccount(80002), 0u);
    EXPECT_EQ(Store().HasAccount(0), 0u);
}

TEST_F(TradeSideTest, AccountAndUserFromTheLoginReply) {
    CItemAccout acc;
    acc.m_nID = 31000001;
    acc.m_nUserID = 9;
    acc.m_nGroupID = 3;
    acc.m_dBalance = -12.5;
    acc.m_cCloseOnly = 5;
    acc.m_nLastDealID = 44;
    Store().GetAccount().WarnAmount = 7; // a figure the login reply does not carry keeps its value
    Store().SetAccountFromItem(acc);
    EXPECT_EQ(Store().GetTradeAccountID(), 31000001u);
    EXPECT_EQ(Store().GetAccount().GroupID, 3u);
    EXPECT_EQ(Store().GetTradeAccountGroupID(), 3u);
    EXPECT_DOUBLE_EQ(Store().GetAccount().Balance, -12.5);
    EXPECT_EQ(Store().GetAccount().CloseOnly, 5);
    EXPECT_EQ(Store().GetAccount().LastDealID, 44u);
    EXPECT_DOUBLE_EQ(Store().GetAccount().WarnAmount, 7);

    CItemUser user;
    // The item carries two ids, 12 and 500, with different values so that a mix-up of the two
    // would show.
    user.m_nID = 12;
    user.m_szLoginName = "8613900000000";
    user.m_szUserName = "\xd5\xc5\xc8\xfd"; // code page 936 text
    user.m_nUserID = 500;
    user.m_szShortText = "VIP";
    Store().SetUserFromItem(user);
    EXPECT_EQ(Store().GetUser().nID, 12u);
    EXPECT_EQ(Store().GetUser().GetLoginNameText(), CString(u"8613900000000"));
    EXPECT_EQ(Store().GetUser().GetUserNameText(), CString(u"张三"));
    EXPECT_EQ(Store().GetUser().nUserID, 500u);
    EXPECT_EQ(Store().GetUser().strShortText, CString(u"VIP"));

    ZEP4_ACCOUNT_INFO other;
    // Only a record with the current account's id is taken; with id 5 the call returns false, and
    // with the right id the balance changes from -12.5 to 3.
    other.AccID = 5;
    EXPECT_FALSE(Store().UpdateCurrentAccount(other));
    other.AccID = Store().GetAccount().AccID;
    other.Balance = 3;
    EXPECT_TRUE(Store().UpdateCurrentAccount(other));
    EXPECT_DOUBLE_EQ(Store().GetAccount().Balance, 3);
}

// A received position is stored under its numeric id, while its row object is stored under the id
// as text and hangs on a product. The two are added and removed separately.
TEST_F(TradeSideTest, PositionsAndTheirRows) {
    _st_Data2_Pos p;
    p.posid = 31;
    p.volume = 1.5;
    EXPECT_TRUE(Store().AddPosition(p));
    EXPECT_FALSE(Store().AddPosition(p)); // a known id is refused
    _st_Data2_Pos found;
    EXPECT_TRUE(Store().FindPositionByIdText(u"31", found));
    EXPECT_DOUBLE_EQ(found.volume, 1.5);
    EXPECT_FALSE(Store().FindPositionByIdText(u"32", found));
    p.volume = 2;
    EXPECT_TRUE(Store().UpdatePosition(31, p));
    EXPECT_FALSE(Store().UpdatePosition(32, p));
    std::map<std::uint32_t, _st_Data2_Pos> copy;
    EXPECT_TRUE(Store().CopyPositionMap(copy));
    EXPECT_DOUBLE_EQ(copy[31].volume, 2);

    TradeProduct* product = AddProduct(MakeSymbol(7, u"XAUUSD", u"XAU"));
    ASSERT_NE(product, nullptr);
    ZEP4_CHICANG_INDENT linked;
    linked.strPosId = u"31";
    linked.symbol = "XAUUSD";
    linked.pProduct = product;
    Store().AddPositionObject(linked);
    // This row has no pProduct, so the product lists only the first one. Relinking finds the
    // product through the row's symbol, which is needed when a row arrives before its product.
    ZEP4_CHICANG_INDENT unlinked;
    unlinked.strPosId = u"32";
    unlinked.symbol = "XAUUSD";
    Store().AddPositionObject(unlinked);
    EXPECT_EQ(product->positions.size(), 1u);
    Store().RelinkPositionProducts();
    EXPECT_EQ(product->positions.size(), 2u);
    EXPECT_EQ(Store().FindPositionObject(u"32")->pProduct, product);

    // Removing the row also takes it off the product's list, so the product keeps no pointer to
    // it. Position 31 itself is still stored, as the successful RemovePosition below shows.
    EXPECT_TRUE(Store().RemovePositionObject(u"31"));
    EXPECT_EQ(product->positions.size(), 1u);
    EXPECT_EQ(Store().FindPositionObject(u"31"), nullptr);
    EXPECT_TRUE(Store().RemovePosition(31));
    EXPECT_FALSE(Store().RemovePosition(31));
}

TEST_F(TradeSideTest, OrdersAndDeals) {
    ZEP4_DATA_ORDER o;
    o.id = 5;
    o.price = 1.0;
    EXPECT_TRUE(Store().AddOrUpdateOrder(o));
    o.price = 2.0;
    // False means that a known id was updated, not that the call failed: the new price is stored.
    EXPECT_FALSE(Store().AddOrUpdateOrder(o));
    ASSERT_NE(Store().FindOrder(5), nullptr);
    EXPECT_DOUBLE_EQ(Store().FindOrder(5)->price, 2.0);
    EXPECT_TRUE(Store().RemoveOrder(5));
    EXPECT_EQ(Store().FindOrder(5), nullptr);

    ZEP4_DATA_DEAL d;
    d.id = 1;
    EXPECT_TRUE(Store().AddOrUpdateDeal(d));
    d.id = 2;
    EXPECT_TRUE(Store().AddOrUpdateDeal(d));
    d.Profit = 9;
    EXPECT_FALSE(Store().AddOrUpdateDeal(d)); // updated in place, listed once
    // Two ids make two entries, in the order they were first added; the third call changed the
    // second entry.
    ASSERT_EQ(Store().GetDealList().size(), 2u);
    EXPECT_EQ(Store().GetDealList()[1]->Profit, 9);
}

TEST_F(TradeSideTest, ProductTablesAndDeferredRelease) {
    TradeProduct* p = AddProduct(MakeSymbol(7, u"XAUUSD", u"XAU"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->strTradeCode, "XAUUSD");
    EXPECT_EQ(p->nCodeId, PackShortCode("XAU"));
    EXPECT_EQ(Store().FindProductByName("XAUUSD"), p);

    // The same quote code again only takes the new trade code.
    ZEP4_DATA_SYMBOL renamed = MakeSymbol(7, u"XAUUSD.x", u"XAU");
    // The product object for XAU stays the same and only its trade code changes, so pointers to it
    // held elsewhere remain valid.
    Store().MapProduct(renamed);
    EXPECT_EQ(Store().FindProductInfo("XAU"), p);
    EXPECT_EQ(p->strTradeCode, "XAUUSD.x");

    // Earlier tests may have left objects waiting for release, so the count is compared with its
    // value before the delete.
    const int before = GetDeferredReleaseCount();
    EXPECT_EQ(Store().DeleteProduct(7), 1);
    EXPECT_EQ(Store().DeleteProduct(7), 0);
    EXPECT_EQ(Store().FindProductInfo("XAU"), nullptr);
    EXPECT_EQ(Store().FindProductByName("XAUUSD"), nullptr);
    EXPECT_EQ(GetDeferredReleaseCount(), before + 1);
    EXPECT_EQ(p->strQuoteCode, "XAU"); // still readable by a window that held it
}

TEST_F(TradeSideTest, DeferredReleaseWaitsFiveSeconds) {
    // Empties the queue first, because the counts below are absolute.
    ReleaseAllDeferred();
    // Reports its own destruction through a reference, so the bool it is given has to outlive it.
    struct Flag {
        explicit Flag(bool& b) : destroyed(b) {}
        ~Flag() { destroyed = true; }
        bool& destroyed;
    };
    bool first = false, second = false;
    DeferRelease(std::make_unique<Flag>(first));
    DeferRelease(std::make_unique<Flag>(second));
    DeferRelease(std::unique_ptr<Flag>()); // null: ignored
    EXPECT_EQ(GetDeferredReleaseCount(), 2);
    const std::int64_t now = std::time(nullptr);
    // The objects were queued at about this moment, so a sweep at the same time must leave them
    // alone. The later sweep passes a time just beyond the delay, which spares the test any
    // waiting.
    SweepDeferredReleases(now);
    EXPECT_FALSE(first);
    SweepDeferredReleases(now + kDeferredReleaseDelay + 1);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(GetDeferredReleaseCount(), 0);
}

// Start and end are minutes of the day, and day 1 is Monday. The casts fit the plain ints into the
// record's narrower fields.
ZEP4_TRADETIME_INFO Session(std::uint32_t id, std::uint32_t symbol, int day, int start, int end) {
    ZEP4_TRADETIME_INFO t;
    t.ID = id;
    t.SymbolID = symbol;
    t.DayOfWeek = static_cast<std::uint8_t>(day);
    t.StartTime = static_cast<std::uint16_t>(start);
    t.EndTime = static_cast<std::uint16_t>(end);
    t.Enable = 1;
    return t;
}

TEST_F(TradeSideTest, TradingTimesIndexFollowsUpdatesAndRemovals) {
    Store().AddOrUpdateTradeTime(Session(1, 7, 1, 0, 600));
    Store().AddOrUpdateTradeTime(Session(2, 7, 1, 700, 1440));
    Store().AddOrUpdateTradeTime(Session(3, 8, 1, 0, 1440));
    // The end minute belongs to the session: 600 is inside 0..600, while 650 falls in the gap
    // before 700.
    EXPECT_TRUE(Store().HasSessionAt(7, 1, 600));
    EXPECT_FALSE(Store().HasSessionAt(7, 1, 650));

    // Id 1 is known, so its record is replaced. The lookup by day must forget Monday as well, and
    // the list stays at three records.
    Store().AddOrUpdateTradeTime(Session(1, 7, 2, 0, 600)); // moved to Tuesday
    EXPECT_FALSE(Store().HasSessionAt(7, 1, 300));
    EXPECT_TRUE(Store().HasSessionAt(7, 2, 300));
    EXPECT_EQ(Store().GetTradeTimeList().size(), 3u);

    // A session stored with day 7 is found when asked for day 0, so both numbers mean Sunday.
    Store().AddOrUpdateTradeTime(Session(4, 7, 7, 0, 100)); // 7 is Sunday
    EXPECT_TRUE(Store().HasSessionAt(7, 0, 50));

    EXPECT_TRUE(Store().RemoveTradeTime(2));
    EXPECT_FALSE(Store().RemoveTradeTime(2));
    EXPECT_FALSE(Store().HasSessionAt(7, 1, 800));
    EXPECT_TRUE(Store().HasSessionAt(7, 2, 300)); // the symbol's other sessions stay

    // Of symbol 7 the sessions 1 and 4 are left, since 2 was removed above, hence 2. Symbol 8
    // keeps its one session.
    EXPECT_EQ(Store().RemoveSymbolTradeTimes(7), 2);
    EXPECT_FALSE(Store().HasSessionAt(7, 2, 300));
    EXPECT_TRUE(Store().HasSessionAt(8, 1, 0));
    EXPECT_EQ(Store().GetTradeTimeList().size(), 1u);
}

// Clearing has three steps that reach different data. ClearAll empties the session tables but
// keeps positions and password, ClearLists drops positions, holdings and password, and Reset puts
// the floating profit and the company id back to 0 and 1.
TEST_F(TradeSideTest, ClearingEmptiesTheSessionTablesAndWipesThePassword) {
    AddProduct(MakeSymbol(7, u"XAUUSD", u"XAU"));
    Store().AddCodeMapping("XAUUSD.x", "XAUUSD");
    Store().AddPendingRequest({300, REQUEST_CLOSE_POSITION});
    ZEP4_DATA_ORDER o;
    o.id = 1;
    Store().AddOrUpdateOrder(o);
    ZEP4_HOLIDAY_INFO h;
    h.ID = 3;
    Store().AddOrUpdateHoliday(h);
    Store().ApplyMarginLevelList(true, {MarginTier(1, 7, 0, 1, 1)});
    _st_Data2_Pos p;
    p.posid = 1;
    Store().AddPosition(p);
    Store().AddProductInfo({"XAUUSD", 1, 1, 1, 1});
    Store().SetLoginPassword(u"secret");
    Store().SetDealTodayCounters(5, 9);
    SetAccountGroupLoaded(true);

    Store().ClearAll();
    EXPECT_FALSE(IsAccountGroupLoaded());
    EXPECT_TRUE(Store().GetProducts().empty());
    // Without a mapping the code comes back unchanged, so getting the input back shows that the
    // map is empty.
    EXPECT_EQ(Store().MapSymbolCode("XAUUSD.x"), "XAUUSD.x");
    EXPECT_EQ(Store().FindPendingRequest(300), nullptr);
    EXPECT_TRUE(Store().GetOrders().empty());
    EXPECT_TRUE(Store().GetHolidayList().empty());
    EXPECT_EQ(Store().GetDealTotalCount(), 0u);
    std::vector<ZEP4_SYMBOL_MARGIN_LEVEL> tiers;
    Store().GetSymbolMarginLevels(7, tiers);
    EXPECT_TRUE(tiers.empty());
    EXPECT_EQ(Store().GetPositionCount(), 1); // ClearAll keeps the received positions
    EXPECT_EQ(Store().GetLoginPassword(), CString(u"secret"));

    Store().ClearLists();
    EXPECT_EQ(Store().GetPositionCount(), 0);
    EXPECT_EQ(Store().FindHolding("XAUUSD"), nullptr);
    EXPECT_TRUE(Store().GetLoginPassword().IsEmpty());

    Store().m_dTotalFloatProfit = 5;
    Store().SetLoginCompanyId(9);
    EXPECT_TRUE(Store().Reset());
    EXPECT_EQ(Store().m_dTotalFloatProfit, 0);
    EXPECT_EQ(Store().GetLoginCompanyId(), 1u);
}

// The second add for GOLD is ignored, in the map from trade code to display name as well as in the
// reverse one. A code with no mapping, the empty one included, is returned as given.
TEST_F(TradeSideTest, CodeMapsKeepTheirFirstValue) {
    Store().AddCodeMapping("GOLD", "XAUUSD");
    Store().AddCodeMapping("GOLD", "OTHER");
    EXPECT_EQ(Store().MapSymbolCode("GOLD"), "XAUUSD");
    EXPECT_EQ(Store().MapQuoteCode("XAUUSD"), "GOLD");
    EXPECT_EQ(Store().MapSymbolCode(""), "");
    EXPECT_EQ(Store().MapSymbolCode("XAUUSD"), "XAUUSD"); // a display name passes unchanged
}

} // namespace
