/*
 * Runs the trade engine on one strand and hands the events it produces to the listeners. Start
 * queues the first load and catch-up, OnClock and Stop advance the engine to the clock, and Run
 * and Post bring outside work onto the same strand. Since the engine is reached from handlers on
 * that strand, it needs no lock here; the reload flag, set by Reset and consumed by Engine, is
 * what crosses threads. The hooks go through Run and shape its results into JSON.
 */
#include "TradeComponent.h"

#include <initializer_list>
#include <utility>

namespace {

// An object of the named members.
Json::Value Object(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value v(Json::objectValue);
    for (const auto& [name, value] : members)
        v[name] = value;
    return v;
}

// An array of the records, each written by toJson.
template <class Records, class ToJson> Json::Value ArrayOf(const Records& records, ToJson toJson) {
    // Starting from an array value makes an empty list come out as [] instead of null.
    Json::Value v(Json::arrayValue);
    for (const auto& record : records)
        v.append(toJson(record));
    return v;
}

// The figures must come from TradeEngine::Figures: the accounts the engine holds are not kept up
// to date with equity or margin.
Json::Value AccountJson(const AccountState& a) {
    return Object({{"balance", a.balance},
                   {"equity", a.equity},
                   {"margin", a.margin},
                   {"free_margin", a.freeMargin},
                   {"margin_level", a.marginLevel},
                   {"warning_amount", a.warningAmount},
                   {"stopout_amount", a.stopoutAmount}});
}

Json::Value PositionJson(const TradePosition& p) {
    // The cast selects JsonCpp's 64-bit integer type, so that large ids and times keep all their
    // digits.
    return Object({{"id", Json::Int64(p.id)},
                   {"symbol", p.symbol},
                   {"dir", p.dir},
                   {"volume", p.volume},
                   {"open_price", p.openPrice},
                   {"open_time", Json::Int64(p.openTime)},
                   {"stop_loss", p.stopLoss},
                   {"take_profit", p.takeProfit},
                   {"swap", p.swap},
                   {"commission", p.commission}});
}

Json::Value OrderJson(const TradeOrder& o) {
    return Object({{"id", Json::Int64(o.id)},
                   {"symbol", o.symbol},
                   {"dir", o.dir},
                   {"type", o.type},
                   {"volume", o.volume},
                   {"price", o.price}});
}

Json::Value DealJson(const TradeDeal& d) {
    return Object({{"id", Json::Int64(d.id)},
                   {"position_id", Json::Int64(d.positionId)},
                   {"order_id", Json::Int64(d.orderId)},
                   {"symbol", d.symbol},
                   {"dir", d.dir},
                   {"reason", d.reason},
                   {"volume", d.volume},
                   {"price", d.price},
                   {"time", Json::Int64(d.time)},
                   {"open_price", d.openPrice},
                   {"open_time", Json::Int64(d.openTime)},
                   {"profit", d.profit},
                   {"swap", d.swap},
                   {"commission", d.commission}});
}

} // namespace

// The engine gets a function instead of a simulator, so it asks the context again at each use. ctx
// is held by reference and must outlive the component.
TradeComponent::TradeComponent(PlatformContext& ctx)
    : m_ctx(ctx), m_strand(asio::make_strand(ctx.tradeIo)),
      m_engine(ctx.store, ctx.log, [&ctx] { return ctx.Simulator(); }) {}

TradeComponent::~TradeComponent() = default;

TradeEngine& TradeComponent::Engine() {
    // exchange reads and clears the flag in one step: one Reset causes one reload, and a Reset
    // that arrives during the load sets the flag again for the next call.
    if (m_reload.exchange(false))
        m_engine.Load(m_ctx.clock.Now());
    return m_engine;
}

void TradeComponent::Start(std::vector<asio::ip::tcp::acceptor>) {
    // The pool runs only after every component has started: queue the load (and the replay) ahead of every step.
    asio::post(m_strand, [this] {
        m_engine.Load(m_ctx.clock.Now());
        // Read before Advance moves the engine on, so that the log line can tell where the
        // catch-up began.
        const std::int64_t from = m_engine.ProcessedTime();
        const std::vector<EngineEvent> events = m_engine.Advance(m_ctx.clock.Now());
        // A gap of one second is not worth a line: from 100 to 101 stays silent, from 100 to 102
        // is logged.
        if (m_ctx.clock.Now() > from + 1)
            m_ctx.log.Printf(2, "Trade engine caught up from %lld to %lld: %zu events", static_cast<long long>(from),
                             static_cast<long long>(m_ctx.clock.Now()), events.size());
        Publish(events);
    });
}

void TradeComponent::RegisterHooks(HookServer& hooks) {
    hooks.Register("settle", [this](const Json::Value&) {
        const auto events = Run([this](TradeEngine& engine) { return engine.SettleNow(m_ctx.clock.Now()); });
        HookResult r;
        for (const EngineEvent& e : events)
            if (e.code == EngineEvent::kSettlement) {
                r.data["settlement_id"] = Json::Int64(e.settlementId);
                r.data["weekend"] = e.weekend;
            }
        // The id doubles as the mark that a settlement event was among the results.
        if (!r.data.isMember("settlement_id"))
            return HookResult::Fail("a settlement at this time was done already");
        return r;
    });
    // Read only: an account's figures at the current prices, its open positions, pending orders and today's deals.
    hooks.Register("account_state", [this](const Json::Value& body) {
        std::int64_t accountId = 0;
        std::string error;
        if (!HookInt(body, "account_id", accountId, error))
            return HookResult::Fail(error.empty() ? "account_id is missing" : error);
        HookResult r;
        // The answer leaves through r; the empty event lists mean that a read publishes nothing.
        Run([&](TradeEngine& engine) {
            if (!engine.Account(accountId)) {
                r = HookResult::Fail("no such account");
                return std::vector<EngineEvent>{};
            }
            const std::int64_t now = m_ctx.clock.Now();
            r.data["account"] = AccountJson(engine.Figures(accountId, now));
            r.data["positions"] = ArrayOf(engine.OpenPositions(accountId), PositionJson);
            r.data["orders"] = ArrayOf(engine.PendingOrders(accountId), OrderJson);
            // The range starts at the last multiple of 86400 seconds and its end is exclusive,
            // hence now + 1 to include deals of this very second. With now = 1000000 it runs from
            // 950400 up to, but not including, 1000001.
            r.data["deals"] = ArrayOf(engine.Deals(accountId, now - now % 86400, now + 1), DealJson);
            return std::vector<EngineEvent>{};
        });
        return r;
    });
}

void TradeComponent::OnClock(std::int64_t, std::int64_t toMs, std::function<void()> done) {
    // The engine counts whole seconds, so 12999 ms advances it to 12. done runs after Publish, so
    // the clock step is reported finished once the listeners have had its events.
    asio::post(m_strand, [this, toMs, done = std::move(done)] {
        Publish(Engine().Advance(toMs / 1000));
        done();
    });
}

void TradeComponent::Stop() {
    // Queued, not waited for: the pool has to run this handler before it stops, or the processed
    // time is not stored here.
    asio::post(m_strand, [this] {
        Publish(Engine().Advance(m_ctx.clock.Now()));
        m_engine.KeepProcessedTime();
    });
}

void TradeComponent::Reset() {
    // Any thread may call this, since the reload itself waits for the next Engine() call on the
    // strand.
    m_reload = true;
}

// Called on the strand, this would wait for a handler queued behind itself and so block for good.
std::vector<EngineEvent> TradeComponent::Run(std::function<std::vector<EngineEvent>(TradeEngine&)> fn) {
    // Shared between caller and handler, so the promise still exists for a handler that finishes
    // after the caller gave up.
    auto result = std::make_shared<std::promise<std::vector<EngineEvent>>>();
    auto future = result->get_future();
    asio::post(m_strand, [this, result, fn = std::move(fn)] {
        std::vector<EngineEvent> events = fn(Engine());
        Publish(events);
        result->set_value(std::move(events));
    });
    // A stopping server never runs the handler: give up rather than wait for ever.
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (m_ctx.tradeIo.stopped())
            return {};
    return future.get();
}

void TradeComponent::Post(std::function<void(TradeEngine&)> fn) {
    // Unlike Run, this publishes nothing: fn has to pass its events to Publish itself.
    asio::post(m_strand, [this, fn = std::move(fn)] { fn(Engine()); });
}

void TradeComponent::Publish(const std::vector<EngineEvent>& events) {
    if (events.empty())
        return;
    for (const Listener& l : m_listeners)
        l(events);
}
