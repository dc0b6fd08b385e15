// The trade engine over a real store filled from the shipped fixture and the price simulator with frozen prices:
// the events of each request in the order the sessions send them, the refusals, repeats answered once, executions
// driven by time and prices, settlement, the money figures and a restart.

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "PriceSimulator.h"
#include "ServerLog.h"
#include "Store.h"
#include "TradeEngine.h"
#include "support/DemoServer.h"

namespace {

// Open reads the fixture from two places under this folder, server and config/visitor.ini. The
// root is a build-time definition, so the tests don't depend on the directory they are started
// from.
const std::filesystem::path kRuntime = std::filesystem::path(TESSERA_SOURCE_DIR) / "runtime" / "files";
// The times are UTC seconds, and the tests reach other moments by adding to them. The two
// settlement times are exactly two days apart, so kFridaySettle - 86400 is Thursday's settlement
// at 22:00.
constexpr std::int64_t kTuesday = 1772532000;         // 2026-03-03 10:00 UTC, winter time, every market open
constexpr std::int64_t kSaturday = 1772877600;        // 2026-03-07 10:00 UTC
constexpr std::int64_t kWednesdaySettle = 1772661600; // 2026-03-04 22:00 UTC
constexpr std::int64_t kFridaySettle = 1772834400;    // 2026-03-06 22:00 UTC
constexpr std::int64_t kContractLastDay = 1803063600; // 2027-02-19 19:00 UTC, a Friday; the contract ends 19:30
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reduces an event list to its codes, so that one comparison checks the kind, the number and the
// order of the events and a failure prints the whole sequence.
std::vector<std::uint16_t> Codes(const std::vector<EngineEvent>& events) {
    std::vector<std::uint16_t> out;
    for (const EngineEvent& e : events)
        out.push_back(e.code);
    return out;
}

// nth is counted down on events with a matching code alone, because the code is compared first:
// for codes A, B, A, Find(events, A, 1) answers the third event. The pointer goes into the
// caller's vector, so what is needed later must be copied before that vector is assigned again.
// Null when there are too few matches.
const EngineEvent* Find(const std::vector<EngineEvent>& events, std::uint16_t code, int nth = 0) {
    for (const EngineEvent& e : events)
        if (e.code == code && nth-- == 0)
            return &e;
    return nullptr;
}

// Usually the answer to a request, which closes most event lists; a newly placed pending order is
// different, its answer comes first. Called on a temporary list, the reference holds until the end
// of that full expression, so callers read a field at once. An empty list gives a default event
// instead of undefined behaviour.
const EngineEvent& Last(const std::vector<EngineEvent>& events) {
    static const EngineEvent none;
    return events.empty() ? none : events.back();
}

// Runs one engine over one temporary folder. Open builds store, simulator and engine for a moment
// in time; the request builders fill in what the engine takes; the tests then pass the clock in
// themselves, through PlaceOrder and Advance, so nothing waits for real time. Open must come
// before the other helpers, since they use the store, the simulator or the engine.
class TradeEngineTest : public ::testing::Test {
protected:
    std::filesystem::path dir = MakeTempFolder("tessera-engine");
    ServerLog log;
    std::unique_ptr<Store> store;
    std::shared_ptr<PriceSimulator> sim;
    // Kept here and not just in the simulator, because Open makes a new simulator: handing it the
    // same anchors gives the same held prices after a restart.
    std::vector<PriceAnchor> anchors;
    std::unique_ptr<TradeEngine> engine;
    // The time of the latest Open or Restart; positions opened through the helper are requested at
    // this moment.
    std::int64_t start = kTuesday;
    // The last client sequence handed out. It goes on over a restart, so new requests don't repeat
    // an earlier number unless a test reuses a request on purpose.
    std::uint32_t seq = 100;

    // The engine works on the store by reference, so it goes first. The store goes before the
    // folder, so that the database file is no longer held open when it is removed. The error-code
    // form of remove_all keeps a failed removal from throwing out of a destructor.
    ~TradeEngineTest() override {
        engine.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A fresh database with the shipped fixture, prices from `at`'s point of view.
    void Open(std::int64_t at) {
        start = at;
        store = std::make_unique<Store>(log);
        std::string error;
        ASSERT_TRUE(store->Open(dir / "platform.db", error)) << error;
        // The fixture is written to a new database only. After a restart the store already has
        // rows, and those, with the orders and positions in them, are what the test wants to find
        // again.
        if (store->IsEmpty()) {
            FixtureData data;
            FixtureError fe;
            ASSERT_TRUE(LoadFixture(kRuntime / "server", kRuntime / "config" / "visitor.ini", data, fe)) << fe.Text();
            WriteFixture(*store, data);
            // The price origin lies 400 days before the first opening's day and is stored, not
            // worked out again: a restart at a later time must build the simulated path from the
            // same origin, or prices already used would change.
            store->SetMeta("price_origin", std::to_string(UtcDayOf(at) - 400 * 86400LL));
        }
        // The catalog comes from the store, not from the fixture data, so a first start and a
        // restart take the same way.
        auto catalog = std::make_shared<const MarketCatalog>(LoadCatalog(*store));
        sim = std::make_shared<PriceSimulator>(7, std::stoll(*store->GetMeta("price_origin")), catalog);
        sim->SetAnchors(anchors);
        // The engine asks for the simulator through this function and gets the fixture's current
        // one. Anchors added later by SetBid go to that same object, so they reach a running
        // engine.
        engine = std::make_unique<TradeEngine>(*store, log, [this] { return sim; });
        // Load takes up the stored state; it does not execute what fell due in the meantime. That
        // happens in the next Advance, which the restart test relies on.
        engine->Load(at);
    }
    // The server going down and coming back on the same folder.
    void Restart(std::int64_t at) {
        // Same order as in the destructor: the engine before the store it refers to. Both must be
        // gone before Open uses the same database file again.
        engine.reset();
        store.reset();
        Open(at);
    }
    // Holds the feed bid of an instrument from t on.
    void SetBid(const char* name, std::int64_t t, double bid) {
        // The name is looked up in the current simulator's catalog, so Open must have run. Tests
        // place the anchor before the moment they trade at, often 60 s earlier, so that the price
        // already holds then.
        const Instrument* inst = sim->Catalog().FindByName(name);
        ASSERT_NE(inst, nullptr) << name;
        anchors.push_back(PriceAnchor{inst->codeId, t, PriceSimulator::ToPoints(bid, inst->digits), true});
        sim->SetAnchors(anchors);
    }
    // Answers 0 when there is no account with this number.
    std::int64_t AccountId(const char* number) {
        Statement st(store->Handle(), "SELECT id FROM accounts WHERE number = ?1");
        st.Bind(1, number);
        return st.Step() ? st.Int(0) : 0;
    }
    // Building a request already raises seq, so right after a call seq is the number that the
    // answer must carry. A price of 0, the default, asks for no price check; with a price and a
    // range, 30 for example, the fill may be no more than 30 points away. The instance 77 stands
    // for one sender and is also what the tests pass to SetStops and CancelOrder.
    OrderRequest Market(std::int64_t account, const char* symbol, int dir, double lots, double price = 0,
                        int range = 0) {
        OrderRequest r;
        r.accountId = account;
        r.instanceId = 77;
        r.clientSeq = ++seq;
        r.type = 1;
        r.dir = dir;
        r.symbol = symbol;
        r.volume = lots;
        r.price = price;
        r.range = range;
        return r;
    }
    // Type 2 is a limit and 4 a stop order. Expiry 1 ends the order at the day's settlement, 2
    // keeps it until it is filled or cancelled.
    OrderRequest Pending(std::int64_t account, const char* symbol, int dir, int type, double lots, double price,
                         int expiry = 2) {
        OrderRequest r = Market(account, symbol, dir, lots, price);
        r.type = type;
        r.expiryType = expiry;
        return r;
    }
    // A close is an order in the opposite direction (a buy, 1, is closed by 2) with type 8 and the
    // position's id. Its answer names 0x1708 instead of the 0x1701 of other orders.
    OrderRequest Close(std::int64_t account, const TradePosition& p, double lots) {
        OrderRequest r = Market(account, p.symbol.c_str(), p.dir == 1 ? 2 : 1, lots);
        r.type = 8;
        r.positionId = p.id;
        return r;
    }
    // Opens a position and answers it.
    TradePosition Open(std::int64_t account, const char* symbol, int dir, double lots) {
        // The helper returns a value, so it can't use ASSERT, which needs a void function. A
        // refused open is reported as a failure here and a default position is returned; callers
        // that depend on the position check its id.
        const auto events = engine->PlaceOrder(Market(account, symbol, dir, lots), start);
        EXPECT_EQ(Last(events).result, 0u) << symbol;
        const EngineEvent* added = Find(events, EngineEvent::kPositionAdd);
        return added ? added->position : TradePosition{};
    }
    // Reads the first column of the first row; -1 means the query gave no row, which a count can't
    // be mistaken for.
    int CountRows(const char* sql) {
        Statement st(store->Handle(), sql);
        return st.Step() ? static_cast<int>(st.Int(0)) : -1;
    }
};

} // namespace

// Walks one account through a position's and an order's whole life and fixes the event sequence of
// each request. The parts build on each other: the position opened first is given levels and then
// closed in two pieces at the end.
TEST_F(TradeEngineTest, EachRequestSendsItsMessagesInTheOrderTheTerminalNeeds) {
    Open(kTuesday);
    // With the bid held at 2650.00 the ask is 2650.40, so a buy opens at 2650.40 and stands 40
    // dollars a lot down at once (0.40 x 100 oz).
    SetBid("XAUUSD", kTuesday - 60, 2650.00);
    const std::int64_t acc = AccountId("31000001");
    const std::int64_t t = kTuesday;
    using E = EngineEvent;

    // Market order: order, position, deal, account, then the answer.
    auto events = engine->PlaceOrder(Market(acc, "XAUUSD", 1, 1.0, 2650.40, 30), t);
    EXPECT_EQ(Codes(events), (std::vector<std::uint16_t>{E::kOrderAdd, E::kPositionAdd, E::kDealAdd, E::kAccountUpdate,
                                                         E::kSimpleResponse}));
    // No request was built since the order, so seq is still its client sequence. The events caused
    // by a request carry it too, not just the answer.
    for (const EngineEvent& e : events)
        EXPECT_EQ(e.packetSeq, seq) << std::hex << e.code;
    // Copied out, because events is assigned again below while the ids are still needed.
    const TradeOrder order = events[0].order;
    const TradePosition pos = events[1].position;
    EXPECT_EQ(order.type, 1);
    EXPECT_EQ(order.status, 2);
    EXPECT_EQ(order.linkId, order.id);
    EXPECT_EQ(order.positionId, pos.id);
    EXPECT_DOUBLE_EQ(order.fillPrice, 2650.40); // the ask
    EXPECT_EQ(pos.orderId, order.id);
    EXPECT_EQ(events[2].deal.reason, 1);
    EXPECT_EQ(events[2].deal.orderId, order.id);
    EXPECT_DOUBLE_EQ(events[3].account.margin, 1000);
    EXPECT_EQ(events[4].answered, 0x1701);
    EXPECT_EQ(events[4].id, order.id);
    EXPECT_EQ(events[4].result, 0u);

    // Pending order, its change and its cancellation: the answer first for the first two, last for the cancel.
    events = engine->PlaceOrder(Pending(acc, "XAUUSD", 1, 2, 1.0, 2640.00), t);
    // The one sequence here where the answer comes before the order. ASSERT, since both entries
    // are indexed next.
    ASSERT_EQ(Codes(events), (std::vector<std::uint16_t>{E::kSimpleResponse, E::kOrderAdd}));
    const TradeOrder pending = events[1].order;
    EXPECT_EQ(events[0].id, pending.id);
    EXPECT_EQ(pending.status, 1);
    EXPECT_EQ(pending.clientSeq, seq);
    // A change is a whole order request that also names the order to change. Pending gives it a
    // new sequence, as a terminal would.
    OrderRequest change = Pending(acc, "XAUUSD", 1, 2, 1.0, 2641.00);
    change.orderId = pending.id;
    events = engine->ModifyOrder(change, t);
    EXPECT_EQ(Codes(events), (std::vector<std::uint16_t>{E::kSimpleResponse, E::kOrderUpdate}));
    EXPECT_EQ(events[0].answered, 0x1702);
    EXPECT_DOUBLE_EQ(events[1].order.price, 2641.00);
    events = engine->CancelOrder(acc, 77, pending.id, ++seq, t);
    EXPECT_EQ(Codes(events), (std::vector<std::uint16_t>{E::kOrderCancel, E::kSimpleResponse}));
    EXPECT_EQ(events[0].cancelSeq, seq);
    EXPECT_EQ(events[0].order.status, 5);
    EXPECT_EQ(events[1].answered, 0x1709);
    EXPECT_EQ(events[1].id, pending.id);

    // Stop-loss and take-profit set, then removed: the position first, then the answer.
    for (const auto& [sl, tp] : {std::pair{2640.00, 2660.00}, std::pair{0.0, 0.0}}) {
        // The first round sets levels on both sides of the price, 2640 and 2660 around 2650; the
        // second passes 0 for both, which removes them and must not be refused as a stop-loss on
        // the wrong side.
        events = engine->SetStops(acc, 77, pos.id, sl, tp, ++seq, t);
        ASSERT_EQ(Codes(events), (std::vector<std::uint16_t>{E::kPositionUpdate, E::kSimpleResponse}));
        EXPECT_EQ(events[0].position.status, 1);
        EXPECT_DOUBLE_EQ(events[0].position.stopLoss, sl);
        EXPECT_DOUBLE_EQ(events[0].position.takeProfit, tp);
        // While a position is open, closeTime carries the time of its last change.
        EXPECT_EQ(events[0].position.closeTime, t);
        EXPECT_EQ(events[1].answered, 0x1902);
        EXPECT_EQ(events[1].id, pos.id);
    }

    // Partial close, then the rest: close order, position, deal, account, answer to the close request.
    SetBid("XAUUSD", t + 10, 2652.00);
    // A buy closes at the bid: 2652.00 - 2650.40 = 1.60, or 160 points. At one dollar a point and
    // lot, 0.4 lots make 64 and the remaining 0.6 make 96.
    events = engine->PlaceOrder(Close(acc, pos, 0.4), t + 20);
    ASSERT_EQ(Codes(events), (std::vector<std::uint16_t>{E::kOrderAdd, E::kPositionUpdate, E::kDealAdd,
                                                         E::kAccountUpdate, E::kSimpleResponse}));
    EXPECT_EQ(events[0].order.type, 8);
    EXPECT_EQ(events[1].position.status, 1);
    EXPECT_DOUBLE_EQ(events[1].position.volume, 0.6);
    EXPECT_EQ(events[2].deal.reason, 128);
    EXPECT_DOUBLE_EQ(events[2].deal.volume, 0.4);
    EXPECT_DOUBLE_EQ(events[2].deal.profit, 64.0); // 160 points x 0.4 lots
    EXPECT_DOUBLE_EQ(events[2].deal.balanceAfter, events[2].deal.balanceBefore + 64.0);
    EXPECT_EQ(events[4].answered, 0x1708);
    EXPECT_EQ(events[4].id, events[0].order.id);
    // The close is built from the position as the partial close left it; the request is complete
    // before events is overwritten. A deal reason of 8 marks the whole close, 128 the partial one
    // above.
    events = engine->PlaceOrder(Close(acc, events[1].position, 0.6), t + 20);
    EXPECT_EQ(events[1].position.status, 2);
    EXPECT_DOUBLE_EQ(events[1].position.closePrice, 2652.00);
    EXPECT_EQ(events[2].deal.reason, 8);
    EXPECT_DOUBLE_EQ(events[2].deal.profit, 96.0);
    // The two profits, 64 and 96, are the whole change of the balance; the spread is already in
    // the opening price.
    EXPECT_DOUBLE_EQ(events[3].account.balance, 100000 + 160.0);
    EXPECT_TRUE(engine->OpenPositions(acc).empty());
}

// Lots arrive as single-precision numbers: a position opened with 0.2 holds 0.20000000298; closing the 0.20 a
// person types is a whole close, and no position of no lots stays open.
TEST_F(TradeEngineTest, ClosingTheLotsTypedClosesAPositionOpenedWithSinglePrecisionLots) {
    Open(kTuesday);
    SetBid("XAUUSD", kTuesday - 60, 2650.00);
    const std::int64_t acc = AccountId("31000001");
    const TradePosition held = Open(acc, "XAUUSD", 1, static_cast<float>(0.2));
    // Guards the test's own premise: were the held volume exactly 0.2, the close below would prove
    // nothing.
    ASSERT_NE(held.volume, 0.2);
    // The request is about 0.000000003 lots short of what is held. It must count as a whole close,
    // with status 2 and reason 8, and not leave that remainder as an open position.
    const auto events = engine->PlaceOrder(Close(acc, held, 0.20), kTuesday + 5);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].position.status, 2);
    EXPECT_EQ(events[2].deal.reason, 8);
    EXPECT_TRUE(engine->OpenPositions(acc).empty());
    // A close of more than held still is refused.
    const TradePosition more = Open(acc, "XAUUSD", 1, static_cast<float>(0.3));
    // 0.31 against about 0.3 is a full volume step too much, far more than single precision
    // explains, so the tolerance must not cover it.
    EXPECT_EQ(Last(engine->PlaceOrder(Close(acc, more, 0.31), kTuesday + 5)).result, Code(TradeResult::BadVolume));
}

// Runs a table of requests that must each give exactly one event, the answer with its result code,
// and then checks that the books are unchanged. The item limit comes last, on another account,
// because it needs many accepted orders first.
TEST_F(TradeEngineTest, RefusalsAreOneAnswerWithTheirCode) {
    Open(kTuesday);
    SetBid("XAUUSD", kTuesday - 60, 2650.00);
    SetBid("UKOil", kTuesday - 60, 76.00);
    const std::int64_t acc = AccountId("31000003"); // 10,000 dollars
    const std::int64_t other = AccountId("31000002");
    // Found by its flag, as the visitor account is marked by a column and not by a number known to
    // the test.
    const std::int64_t visitor = [&] {
        Statement st(store->Handle(), "SELECT id FROM accounts WHERE visitor = 1");
        return st.Step() ? st.Int(0) : 0;
    }();
    const TradePosition held = Open(acc, "XAUUSD", 1, 1.0);
    // The limit at 2600.00 is far below the ask, so it stays pending. Its order event is the last
    // of the two, which is why back() gives the order and not the answer.
    const auto otherOrders = engine->PlaceOrder(Pending(other, "XAUUSD", 1, 2, 0.1, 2600.00), kTuesday);
    const std::int64_t othersOrder = otherOrders.back().order.id;
    const TradePosition othersPosition = Open(other, "XAUUSD", 2, 0.1);

    // The request is a function, not a finished value, so that seq is raised when the case runs.
    // Built in the table, the requests would all have raised seq beforehand and the packetSeq
    // check in the loop would fail for earlier cases.
    struct Case {
        const char* what;
        std::function<std::vector<EngineEvent>()> request;
        std::uint16_t answered;
        TradeResult result;
    };
    // The values lie just on the refused side: 0.015 lots with a 0.01 step; a buy limit of 2660.00
    // above the ask; 2649.00 against an ask of 2650.40, 140 points away with 30 allowed; 9.5 lots
    // needing 9,500 of margin on top of the 1,000 held, with 10,000 dollars in the account.
    const Case cases[] = {
        {"visitor", [&] { return engine->PlaceOrder(Market(visitor, "XAUUSD", 1, 0.1), kTuesday); }, 0x1701,
         TradeResult::NotAllowed},
        {"market closed", [&] { return engine->PlaceOrder(Market(acc, "XAUUSD", 1, 0.1), kSaturday); }, 0x1701,
         TradeResult::MarketClosed},
        {"close-only symbol", [&] { return engine->PlaceOrder(Market(acc, "UKOil", 1, 0.1), kTuesday); }, 0x1701,
         TradeResult::CloseOnly},
        {"volume off the step", [&] { return engine->PlaceOrder(Market(acc, "XAUUSD", 1, 0.015), kTuesday); }, 0x1701,
         TradeResult::BadVolume},
        {"volume not a number", [&] { return engine->PlaceOrder(Market(acc, "XAUUSD", 1, kNaN), kTuesday); }, 0x1701,
         TradeResult::BadVolume},
        {"pending price on the wrong side",
         [&] { return engine->PlaceOrder(Pending(acc, "XAUUSD", 1, 2, 0.1, 2660.00), kTuesday); }, 0x1701,
         TradeResult::BadPendingPrice},
        {"pending price infinite",
         [&] {
             // A buy stop belongs above the ask, and infinity is above it, so comparing sides
             // alone would let this price through.
             return engine->PlaceOrder(Pending(acc, "XAUUSD", 1, 4, 0.1, std::numeric_limits<double>::infinity()),
                                       kTuesday);
         },
         0x1701, TradeResult::BadPendingPrice},
        {"stop-loss above a buy", [&] { return engine->SetStops(acc, 77, held.id, 2655.00, 0, ++seq, kTuesday); },
         0x1902, TradeResult::BadStops},
        {"price moved", [&] { return engine->PlaceOrder(Market(acc, "XAUUSD", 1, 0.1, 2649.00, 30), kTuesday); },
         0x1701, TradeResult::PriceMoved},
        {"not enough money", [&] { return engine->PlaceOrder(Market(acc, "XAUUSD", 1, 9.5), kTuesday); }, 0x1701,
         TradeResult::NotEnoughMoney},
        {"another account's order", [&] { return engine->CancelOrder(acc, 77, othersOrder, ++seq, kTuesday); }, 0x1709,
         TradeResult::OrderNotFound},
        {"another account's position", [&] { return engine->PlaceOrder(Close(acc, othersPosition, 0.1), kTuesday); },
         0x1708, TradeResult::PositionNotFound},
        {"another account's position's levels",
         [&] { return engine->SetStops(acc, 77, othersPosition.id, 0, 0, ++seq, kTuesday); }, 0x1902,
         TradeResult::PositionNotFound},
        {"unknown symbol", [&] { return engine->PlaceOrder(Market(acc, "NOPE", 1, 0.1), kTuesday); }, 0x1701,
         TradeResult::NotTradable},
        {"close of more than held", [&] { return engine->PlaceOrder(Close(acc, held, 2.0), kTuesday); }, 0x1708,
         TradeResult::BadVolume},
    };
    for (const Case& c : cases) {
        const auto events = c.request();
        // ASSERT, since the first event is read next; more than one event would mean that the
        // refused request had an effect.
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].code, EngineEvent::kSimpleResponse) << c.what;
        EXPECT_EQ(events[0].answered, c.answered) << c.what;
        EXPECT_EQ(events[0].result, Code(c.result)) << c.what;
        EXPECT_EQ(events[0].packetSeq, seq) << c.what;
    }
    // Nothing of the refused requests reached the store.
    EXPECT_EQ(engine->OpenPositions(acc).size(), 1u);
    EXPECT_EQ(engine->PendingOrders(other).size(), 1u);

    // The 101st position or order of an account.
    const std::int64_t rich = AccountId("31000001");
    // Fills the account exactly to its limit with small orders at 2600.00, 2599.00 and so on, all
    // below the ask, so that none is filled or refused for its price.
    for (int i = 0; i < TradeEngine::kMaxItemsPerAccount; ++i)
        ASSERT_EQ(Last(engine->PlaceOrder(Pending(rich, "XAUUSD", 1, 2, 0.01, 2600.00 - i), kTuesday)).result, 0u);
    // Pending orders count towards the same limit as positions, so a market order is refused here
    // although the account holds no position.
    EXPECT_EQ(Last(engine->PlaceOrder(Market(rich, "XAUUSD", 1, 0.01), kTuesday)).result,
              Code(TradeResult::TooManyItems));
}

// A request is recognised by its sender instance and client sequence. The test repeats it at once,
// after a restart, behind later requests and from another instance, and counts the deals at the
// end.
TEST_F(TradeEngineTest, ARepeatedRequestIsAnsweredFromItsRecordAndActsOnce) {
    Open(kTuesday);
    SetBid("XAUUSD", kTuesday - 60, 2650.00);
    const std::int64_t acc = AccountId("31000001");
    // Kept as one object: calling Market again would hand out a new sequence and make it a new
    // request.
    const OrderRequest r = Market(acc, "XAUUSD", 1, 1.0);
    const auto first = engine->PlaceOrder(r, kTuesday);
    ASSERT_EQ(Last(first).result, 0u);
    // The same request again, also after a restart: one answer with the same order id, no second position.
    for (int round = 0; round < 2; ++round) {
        const auto again = engine->PlaceOrder(r, kTuesday + 5);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].answered, 0x1701);
        EXPECT_EQ(again[0].id, Last(first).id);
        EXPECT_EQ(again[0].packetSeq, r.clientSeq);
        EXPECT_EQ(engine->OpenPositions(acc).size(), 1u);
        // The first round asks the engine that took the request; after this restart the second
        // round asks one that knows it from the store alone.
        Restart(kTuesday + 10);
    }
    // Behind later requests of the sender the repeat is still answered from its record; a sequence whose request
    // was refused (never recorded) acts when it comes again, once.
    OrderRequest refused = Market(acc, "XAUUSD", 1, 1000.0);
    ASSERT_NE(Last(engine->PlaceOrder(refused, kTuesday + 10)).result, 0u);
    // An accepted request with a higher sequence comes between, so that the repeats below can't be
    // told by comparing with the sender's latest number.
    ASSERT_EQ(Last(engine->PlaceOrder(Market(acc, "XAUUSD", 1, 1.0), kTuesday + 10)).result, 0u);
    EXPECT_EQ(engine->PlaceOrder(r, kTuesday + 10).size(), 1u);
    // Same sequence with a volume that can be filled. The refusal left no record, so this acts
    // with the full five events; sent again, it is answered with one.
    refused.volume = 1.0;
    EXPECT_EQ(Codes(engine->PlaceOrder(refused, kTuesday + 10)).size(), 5u);
    EXPECT_EQ(engine->PlaceOrder(refused, kTuesday + 10).size(), 1u);
    // Another sender (a new session object) with the same sequence is a new request.
    OrderRequest other = r;
    other.instanceId = 78;
    EXPECT_EQ(Codes(engine->PlaceOrder(other, kTuesday + 10)).size(), 5u);
    // The four requests that acted: the first, the one-lot order after the refusal, the corrected
    // one and the one from instance 78.
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM deals"), 4);
}

// The account record an open sends is the account's figures with the new position held, to the last bit, across
// symbols, directions, hedges and profit conversions (it is built from the money check's walk, not a walk of its own).
TEST_F(TradeEngineTest, AnOpensAccountRecordIsTheAccountsFiguresAfterIt) {
    Open(kTuesday);
    SetBid("XAUUSD", kTuesday - 60, 2650.00);
    const std::int64_t acc = AccountId("31000001");
    // The three gold entries, two buys and a sell, make a hedge; the other symbols bring in
    // profits that are not all in dollars.
    const struct {
        const char* symbol;
        int dir;
        double lots;
    } opens[] = {{"XAUUSD", 1, 1.0}, {"XAGUSD", 2, 2.0}, {"USDJPY", 1, 0.5}, {"EURGBP", 2, 0.3},
                 {"XAUUSD", 2, 0.4}, {"XAUCNH", 1, 1.0}, {"EURUSD", 1, 0.7}, {"XAUUSD", 1, 0.01}};
    for (const auto& o : opens) {
        const auto events = engine->PlaceOrder(Market(acc, o.symbol, o.dir, o.lots), kTuesday);
        ASSERT_EQ(Last(events).result, 0u) << o.symbol;
        const EngineEvent* sent = Find(events, EngineEvent::kAccountUpdate);
        ASSERT_NE(sent, nullptr) << o.symbol;
        // Asked for the same moment as the order, so both sides use the same prices, also for the
        // symbols whose price isn't held.
        const AccountState now = engine->Figures(acc, kTuesday);
        // Both arrays list the figures in the same order, since the loop compares them by index.
        // It uses EXPECT_EQ because EXPECT_DOUBLE_EQ would accept a difference of a few last bits.
        const double got[] = {sent->account.equity,      sent->account.margin,        sent->account.freeMargin,
                              sent->account.marginLevel, sent->account.warningAmount, sent->account.stopoutAmount,
                              sent->account.balance};
        const double want[] = {now.equity,        now.margin,        now.freeMargin, now.marginLevel,
                               now.warningAmount, now.stopoutAmount, now.balance};
        for (std::size_t i = 0; i < std::size(got); ++i)
            EXPECT_EQ(got[i], want[i]) << o.symbol << " figure " << i;
        EXPECT_EQ(sent->account.lastDealId, now.lastDealId) << o.symbol;
    }
    // Opposite gold positions are held side by side and not netted, so there is one position for
    // each open.
    EXPECT_EQ(engine->OpenPositions(acc).size(), std::size(opens));
}

// Moves the price step by step and lets Advance do the executions: a limit fill, a stop fill, then
// both positions closed by their levels on a single tick.
TEST_F(TradeEngineTest, PendingOrdersTriggerAndStopsHitAsPricesMove) {
    Open(kTuesday);
    SetBid("XAUUSD", kTuesday - 60, 2650.00);
    const std::int64_t acc = AccountId("31000001");
    const auto buyLimit = engine->PlaceOrder(Pending(acc, "XAUUSD", 1, 2, 1.0, 2645.00), kTuesday).back().order;
    const auto sellStop = engine->PlaceOrder(Pending(acc, "XAUUSD", 2, 4, 0.5, 2640.00), kTuesday).back().order;
    ASSERT_EQ(engine->PendingOrders(acc).size(), 2u);
    // The ask of 2650.40 is above the limit of 2645.00 and the bid of 2650.00 above the stop of
    // 2640.00, so nothing is due.
    EXPECT_TRUE(engine->Advance(kTuesday + 30).empty());

    // The ask falls to the limit: it fills; the sell stop waits for the bid to reach 2640.
    SetBid("XAUUSD", kTuesday + 60, 2644.50); // ask 2644.90
    auto events = engine->Advance(kTuesday + 90);
    ASSERT_EQ(Codes(events), (std::vector<std::uint16_t>{EngineEvent::kOrderUpdate, EngineEvent::kPositionAdd,
                                                         EngineEvent::kDealAdd, EngineEvent::kAccountUpdate}));
    EXPECT_EQ(events[0].order.id, buyLimit.id);
    EXPECT_EQ(events[0].order.status, 2);
    // No request caused this event, so it has no client sequence to carry.
    EXPECT_EQ(events[0].packetSeq, 0u);
    EXPECT_EQ(events[2].deal.reason, 2);
    EXPECT_EQ(events[2].deal.orderId, buyLimit.id);
    EXPECT_DOUBLE_EQ(events[1].position.openPrice, 2644.90);
    const TradePosition fromLimit = events[1].position;
    SetBid("XAUUSD", kTuesday + 120, 2639.90);
    events = engine->Advance(kTuesday + 150);
    ASSERT_NE(Find(events, EngineEvent::kDealAdd), nullptr);
    EXPECT_EQ(Find(events, EngineEvent::kDealAdd)->deal.reason, 4);
    EXPECT_EQ(Find(events, EngineEvent::kOrderUpdate)->order.id, sellStop.id);
    EXPECT_TRUE(engine->PendingOrders(acc).empty());

    // Stop-loss of the buy and take-profit of the sell.
    ASSERT_EQ(Last(engine->SetStops(acc, 77, fromLimit.id, 2630.00, 0, ++seq, kTuesday + 160)).result, 0u);
    // events still holds the sell stop's fill, as the SetStops results weren't stored in it. The
    // position must be taken before the next Advance replaces the list.
    const TradePosition fromStop = Find(events, EngineEvent::kPositionAdd)->position;
    ASSERT_EQ(Last(engine->SetStops(acc, 77, fromStop.id, 0, 2631.00, ++seq, kTuesday + 160)).result, 0u);
    SetBid("XAUUSD", kTuesday + 180, 2630.00); // ask 2630.40: both levels reached on one tick
    events = engine->Advance(kTuesday + 200);
    std::vector<int> reasons;
    for (const EngineEvent& e : events)
        if (e.code == EngineEvent::kDealAdd)
            reasons.push_back(e.deal.reason);
    // Which of the two positions closes first on the shared tick is not part of the test, so the
    // reasons are sorted before the comparison.
    std::sort(reasons.begin(), reasons.end());
    EXPECT_EQ(reasons, (std::vector<int>{16, 32}));
    EXPECT_TRUE(engine->OpenPositions(acc).empty());
    // Loss of the buy (2644.90 -> 2630.00) and profit of the sell (2639.90 -> 2630.40) are in the balance.
    const double expected = 100000 - 1490.0 + 0.5 * 950.0;
    // 14.90 x 100 oz lost on one lot and 9.50 x 100 oz won on half a lot: 100,000 - 1,490 + 475 =
    // 98,985.
    EXPECT_DOUBLE_EQ(engine->Account(acc)->balance, expected);
    EXPECT_TRUE(engine->Advance(kTuesday + 400).empty());
}

TEST_F(TradeEngineTest, StoredTradingTimesDecideWhenASymbolTradesAndTriggers) {
    Open(kTuesday);
    SetBid("XAUUSD", kTuesday - 60, 2650.00);
    SetBid("EURUSD", kTuesday - 60, 1.08000);
    const std::int64_t acc = AccountId("31000001");
    // Symbols are stored per group, so gold's row is found through the account's group; the row of
    // another group would not affect this account's orders.
    const std::int64_t goldId = [&] {
        Statement st(store->Handle(), "SELECT s.id FROM symbols s JOIN accounts a ON a.group_id = s.group_id WHERE "
                                      "a.id = ?1 AND s.name = 'XAUUSD'");
        st.Bind(1, acc);
        return st.Step() ? st.Int(0) : 0;
    }();
    ASSERT_NE(goldId, 0);
    // Gold's Tuesday times as the store holds them (10:00 UTC lies inside them).
    auto editTuesday = [&](const char* set) {
        // Minute 600 is 10:00 UTC, so the condition picks the Tuesday sessions that have begun by
        // the test's time. The change is made directly in the store; Reload is what brings it to
        // the running engine.
        Statement(store->Handle(), (std::string("UPDATE trade_times SET ") + set +
                                    " WHERE symbol_id = ?1 AND day_of_week = 2 AND start_minute <= 600")
                                       .c_str())
            .Bind(1, goldId)
            .Run();
        engine->Reload();
    };
    const TradeOrder limit = engine->PlaceOrder(Pending(acc, "XAUUSD", 1, 2, 1.0, 2645.00), kTuesday).back().order;
    // Read before the first edit, so that the later steps can put the original end back.
    const int endMinute = [&] {
        Statement st(store->Handle(), "SELECT MAX(end_minute) FROM trade_times WHERE symbol_id = ?1 AND "
                                      "day_of_week = 2 AND start_minute <= 600");
        st.Bind(1, goldId);
        return st.Step() ? static_cast<int>(st.Int(0)) : 0;
    }();
    ASSERT_GT(endMinute, 600);

    // Each step: an edit of gold's Tuesday times (or none), then a market order of the symbol and its result.
    const std::string reopen = "end_minute = " + std::to_string(endMinute) + ", enable = 1";
    // The steps build on each other: an edit stays in force until the next one. The last leaves
    // gold disabled, which the trigger check after the loop needs. Minute 599 is 09:59, just
    // before the orders at 10:00.
    const struct {
        std::string edit;
        const char* symbol;
        std::uint32_t result;
    } steps[] = {
        {"end_minute = 599", "XAUUSD", 5}, // the session now ended a minute ago
        {"", "EURUSD", 0},                 // other symbols trade on
        {reopen, "XAUUSD", 0},
        {"enable = 0", "XAUUSD", 5},
    };
    std::int64_t t = kTuesday;
    for (const auto& step : steps) {
        if (!step.edit.empty())
            editTuesday(step.edit.c_str());
        // Four steps of 5 s stay within the minute of 10:00, so the edits and not the clock decide
        // the results.
        t += 5;
        EXPECT_EQ(Last(engine->PlaceOrder(Market(acc, step.symbol, 1, 0.1), t)).result, step.result)
            << step.symbol << " after " << step.edit;
    }
    // Closed, the ask falls through the limit: nothing triggers.
    SetBid("XAUUSD", kTuesday + 60, 2644.50);
    // The ask of 2644.90 is below the limit of 2645.00; the closed session alone holds the fill
    // back, and the order must stay pending rather than be cancelled.
    EXPECT_TRUE(engine->Advance(kTuesday + 90).empty());
    ASSERT_EQ(engine->PendingOrders(acc).size(), 1u);
    // Open again, the next tick fills it.
    editTuesday(reopen.c_str());
    const auto events = engine->Advance(kTuesday + 120);
    const EngineEvent* fill = Find(events, EngineEvent::kOrderUpdate);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->order.id, limit.id);
    EXPECT_EQ(fill->order.status, 2);
}

TEST_F(TradeEngineTest, StopOutClosesTheWorstLoserFirstUntilEquityIsAboveTheAmount) {
    Open(kTuesday);
    SetBid("XAUUSD", kTuesday - 60, 2650.00);
    SetBid("XAGUSD", kTuesday - 60, 31.000);
    const std::int64_t acc = AccountId("31000003"); // 10,000 dollars
    const TradePosition gold = Open(acc, "XAUUSD", 1, 5.0);
    const TradePosition silver = Open(acc, "XAGUSD", 1, 1.0);
    AccountState before = engine->Figures(acc, kTuesday);
    // Gold takes 1,000 a lot and silver 1,500, so 6,500 in all. The stop-out amount of 1,300 and
    // the warning amount of 3,250 grow with the lots in the same way.
    EXPECT_DOUBLE_EQ(before.margin, 5 * 1000 + 1500);
    EXPECT_DOUBLE_EQ(before.stopoutAmount, 5 * 200 + 300);
    EXPECT_DOUBLE_EQ(before.warningAmount, 5 * 500 + 750);
    // Gold falls 17.50 below its open: 8,750 lost, with silver's 200 equity is 1,050, below the amount of 1,300.
    SetBid("XAUUSD", kTuesday + 60, 2632.90);
    const auto events = engine->Advance(kTuesday + 90);
    // Three events mean one close. The next check of the account must see the new figures, or
    // silver would be closed as well.
    ASSERT_EQ(Codes(events), (std::vector<std::uint16_t>{EngineEvent::kPositionUpdate, EngineEvent::kDealAdd,
                                                         EngineEvent::kAccountUpdate}));
    EXPECT_EQ(events[0].position.id, gold.id);
    EXPECT_EQ(events[0].position.status, 2);
    EXPECT_EQ(events[1].deal.reason, 64);
    const AccountState after = events[2].account;
    // Closing gold turns its loss into balance, so equity stays at 1,050, but the amount falls to
    // silver's 300.
    EXPECT_GT(after.equity, after.stopoutAmount);
    ASSERT_EQ(engine->OpenPositions(acc).size(), 1u);
    EXPECT_EQ(engine->OpenPositions(acc)[0].id, silver.id);
}

// Opens an hour before Wednesday's settlement and passes four settlements in two steps, with one
// position to charge and two pending orders that differ in their expiry.
TEST_F(TradeEngineTest, SettlementChargesSwapsTriplesWednesdayFlagsFridayAndExpiresDayOrders) {
    Open(kWednesdaySettle - 3600);
    SetBid("XAUUSD", kWednesdaySettle - 7200, 2650.00);
    const std::int64_t acc = AccountId("31000001");
    const TradePosition gold = Open(acc, "XAUUSD", 1, 1.0);
    ASSERT_EQ(Last(engine->PlaceOrder(Pending(acc, "XAUUSD", 1, 2, 1.0, 2600.00, 1), start)).result, 0u);
    ASSERT_EQ(Last(engine->PlaceOrder(Pending(acc, "XAUUSD", 1, 2, 1.0, 2601.00, 2), start)).result, 0u);

    // One second past the settlement is enough for it to run.
    auto events = engine->Advance(kWednesdaySettle + 1);
    const EngineEvent* swap = Find(events, EngineEvent::kPositionUpdate);
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->position.id, gold.id);
    EXPECT_EQ(swap->position.status, 1);
    EXPECT_DOUBLE_EQ(swap->position.swap, -70.67); // 100 oz x 2650 x -3.2% / 360, three days
    const EngineEvent* expired = Find(events, EngineEvent::kOrderUpdate);
    ASSERT_NE(expired, nullptr);
    EXPECT_EQ(expired->order.status, 5);
    EXPECT_EQ(engine->PendingOrders(acc).size(), 1u); // the good-till-cancelled order stays
    // The notice comes after the changes that the settlement made. It belongs to no account, hence
    // the id 0, and carries the settlement's own time rather than the time passed to Advance.
    ASSERT_EQ(Last(events).code, EngineEvent::kSettlement);
    EXPECT_EQ(Last(events).weekend, 0);
    EXPECT_EQ(Last(events).time, kWednesdaySettle);
    EXPECT_EQ(Last(events).accountId, 0);
    ASSERT_NE(Find(events, EngineEvent::kAccountUpdate), nullptr);
    // 40 is the spread paid on the open, 0.40 x 100 oz, and 70.67 the swap: 99,889.33. The open
    // swap thus counts in equity before the position is closed.
    EXPECT_NEAR(Find(events, EngineEvent::kAccountUpdate)->account.equity, 100000 - 40 - 70.67, 1e-6);

    // Thursday once, Friday with the weekend flag; nothing on Saturday or Sunday.
    events = engine->Advance(kFridaySettle + 3 * 86400);
    std::vector<std::pair<std::int64_t, int>> notices;
    for (const EngineEvent& e : events)
        if (e.code == EngineEvent::kSettlement)
            notices.emplace_back(e.time, e.weekend);
    // One call catches up on several days and reports each settlement in turn. The last time
    // equals the time passed to Advance, so a settlement due at exactly that second is included.
    EXPECT_EQ(notices, (std::vector<std::pair<std::int64_t, int>>{
                           {kFridaySettle - 86400, 0}, {kFridaySettle, 1}, {kFridaySettle + 3 * 86400, 0}}));
    // Thursday, Friday and Monday charge one day each. A day is 23.5556, rounded to 23.56 before
    // it is added, so the total is -141.35; adding first and rounding at the end would give
    // another figure.
    EXPECT_DOUBLE_EQ(engine->OpenPositions(acc)[0].swap, -70.67 - 3 * 23.56);
    // One stored rate for each settlement passed: Wednesday, Thursday, Friday and Monday.
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM swap_rates WHERE symbol = 'XAUUSD'"), 4);
}

TEST_F(TradeEngineTest, ADatedContractIsClosedAtItsEnd) {
    Open(kContractLastDay);
    SetBid("USOil", kContractLastDay - 60, 72.00);
    const std::int64_t acc = AccountId("31000001");
    const TradePosition p = Open(acc, "USOil2703", 1, 1.0);
    // Open answers a default position when refused; without this check the rest would test a
    // contract that was never held.
    ASSERT_NE(p.id, 0);
    ASSERT_EQ(Last(engine->PlaceOrder(Pending(acc, "USOil2703", 1, 2, 1.0, 70.00), start)).result, 0u);
    // The end at 19:30 is 1,800 s after the start. This call stops at 19:28:20, the next at
    // 19:31:40, so the close must fall between them.
    EXPECT_TRUE(engine->Advance(kContractLastDay + 1700).empty());
    const auto events = engine->Advance(kContractLastDay + 1900);
    const EngineEvent* deal = Find(events, EngineEvent::kDealAdd);
    ASSERT_NE(deal, nullptr);
    // The end of a contract has a deal reason of its own, 160, distinct from a close by request,
    // by a level or by a stop-out. The order still pending is cancelled with status 5.
    EXPECT_EQ(deal->deal.reason, 160);
    EXPECT_EQ(deal->deal.positionId, p.id);
    EXPECT_EQ(Find(events, EngineEvent::kOrderUpdate)->order.status, 5);
    EXPECT_TRUE(engine->OpenPositions(acc).empty());
    EXPECT_TRUE(engine->PendingOrders(acc).empty());
    // After its end the contract takes no orders.
    EXPECT_EQ(Last(engine->PlaceOrder(Market(acc, "USOil2703", 1, 1.0), kContractLastDay + 2000)).result,
              Code(TradeResult::MarketClosed));
}

TEST_F(TradeEngineTest, LevelMarginGroupsChargeByVolumeTiers) {
    Open(kTuesday);
    SetBid("XAUUSD", kTuesday - 60, 2650.00);
    const std::int64_t acc = AccountId("31000004");
    Open(acc, "XAUUSD", 1, 15.0);
    // This group's margin does not grow evenly with the lots: 15 lots need 2,000, so 60 lots at
    // the same rate would need 8,000, but the tiers ask 11,000 once the second position is held.
    EXPECT_DOUBLE_EQ(engine->Figures(acc, kTuesday).margin, 2000);
    Open(acc, "XAUUSD", 1, 45.0);
    EXPECT_DOUBLE_EQ(engine->Figures(acc, kTuesday).margin, 11000);
}

// Stops the engine while one limit is reached and another is not, and checks that the restart
// brings back the stored state first, then executes what was missed at its own time, and does not
// do so again after a second restart.
TEST_F(TradeEngineTest, ARestartKeepsEverythingAndReplaysWhatFellDueOnce) {
    Open(kTuesday);
    SetBid("XAUUSD", kTuesday - 60, 2650.00);
    const std::int64_t acc = AccountId("31000001");
    const TradePosition p = Open(acc, "XAUUSD", 1, 2.0);
    const auto order = engine->PlaceOrder(Pending(acc, "XAUUSD", 1, 2, 1.0, 2640.00), kTuesday).back().order;
    const auto waiting = engine->PlaceOrder(Pending(acc, "XAUUSD", 1, 2, 1.0, 2600.00), kTuesday).back().order;
    // Nothing is due, but the call moves the processed time to +60 s, the point from which the
    // restarted engine must go on.
    EXPECT_TRUE(engine->Advance(kTuesday + 60).empty());
    const double balance = engine->Account(acc)->balance;

    // Down from +60 s to +1 h; meanwhile the price reached the first order's limit.
    engine.reset();
    // The simulator outlives the engine, so SetBid still works here. The anchor also stays in the
    // fixture's list, and the simulator made by Restart receives it.
    SetBid("XAUUSD", kTuesday + 600, 2639.00);
    Restart(kTuesday + 3600);
    // Loading at +1 h leaves the processed time where it was. Were it set to the load time, the
    // minutes in between would be skipped and the limit reached at +600 s missed.
    EXPECT_EQ(engine->ProcessedTime(), kTuesday + 60);
    ASSERT_EQ(engine->OpenPositions(acc).size(), 1u);
    EXPECT_EQ(engine->OpenPositions(acc)[0].id, p.id);
    EXPECT_EQ(engine->PendingOrders(acc).size(), 2u);
    EXPECT_DOUBLE_EQ(engine->Account(acc)->balance, balance);
    // Works through the time from +60 s on. At +600 s the ask is 2639.40, below the limit of
    // 2640.00 but far above the other order's 2600.00.
    const auto events = engine->Advance(kTuesday + 3600);
    const EngineEvent* fill = Find(events, EngineEvent::kOrderUpdate);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->order.id, order.id);
    EXPECT_EQ(Find(events, EngineEvent::kDealAdd)->deal.time, kTuesday + 600); // when it fell due
    // Killed again before the processed time was stored otherwise: the fill is not made twice.
    Restart(kTuesday + 3700);
    EXPECT_TRUE(engine->Advance(kTuesday + 3700).empty());
    EXPECT_EQ(engine->OpenPositions(acc).size(), 2u);
    ASSERT_EQ(engine->PendingOrders(acc).size(), 1u);
    EXPECT_EQ(engine->PendingOrders(acc)[0].id, waiting.id);
    // The opening of the two lots and the one limit fill; a third deal would mean that the fill
    // was made twice.
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM deals"), 2);
}
