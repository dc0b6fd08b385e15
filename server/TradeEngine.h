#pragma once

// The trade engine: accounts, orders, positions and deals of both environments, their margin, swaps, triggers,
// stop-out and settlement, over the store. Every rule comes from TradeRules.h; every price from the price
// simulator (feed prices widened by the symbol's dealing spread).
//
// Threading: the engine is not locked. Its owner calls it from one strand only (the trade component's), so every
// mutation happens in one order. Each engine event (one request, one trigger, one settlement) is one store
// transaction; the in-memory state changes only after the transaction commits. A store failure reloads the state
// from the store and answers the request with the internal-error code.
//
// Events: every operation returns what it caused, in the order the sessions must send it (EngineEvent, one
// protocol message each): for a market order the order, position, deal and account and then the simple response;
// for a new pending order or a change the simple response first. Refusals are one simple response.
//
// Exactly once: a request carries the sender's instance id and client sequence; a request that succeeded is
// recorded with its simple response in its own transaction, and a repeat is answered with that record only.
//
// Time: Advance(now) walks the price ticks of the symbols in use from the last processed second to now, in time
// order, with the daily settlement (22:00 UTC, Monday to Friday) and the end of dated contracts in between. The
// processed second is kept in the store, so a restart replays what fell due while the server was down (at most
// kMaxReplayDays), once: whatever already happened is in the store and is not done again. The stored time is never
// behind a change the store holds: every event and every request stores its time in its own transaction (a request
// comes after the engine has caught up with its time: the trade server advances it first), and a stop stores the
// time run to. A restart therefore never matches an order against prices from before it, and an order's or a
// position's levels are matched only against prices after they were set.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ResultCodes.h"
#include "TradeRules.h"

class PriceSimulator;
class ServerLog;
class Store;

struct TradeOrder {
    std::int64_t id = 0;
    std::int64_t accountId = 0;
    std::int64_t linkId = 0;     // the order's own id for stored orders
    std::int64_t positionId = 0; // the position a fill opened, or the position a close order closes
    std::string symbol;
    int dir = 1;    // 1 buy, 2 sell
    int type = 1;   // 1 market, 2 limit, 4 stop, 8 close
    int status = 1; // 1 pending, 2 filled, 5 cancelled or expired, 6 rejected
    double volume = 0, price = 0, stopLoss = 0, takeProfit = 0;
    int range = 0;
    int expiryType = 2; // 1 day order, 2 good till cancelled
    std::uint32_t clientSeq = 0;
    std::string comment;
    std::int64_t orderTime = 0;
    double fillPrice = 0;
    std::int64_t fillTime = 0;
    // When its price levels were set (placed or changed): only prices after it trigger a pending order.
    std::int64_t levelsTime = 0;
};

struct TradePosition {
    std::int64_t id = 0;
    std::int64_t accountId = 0;
    std::string symbol;
    int dir = 1;
    double volume = 0, openPrice = 0;
    std::int64_t openTime = 0;
    double stopLoss = 0, takeProfit = 0, swap = 0, commission = 0;
    std::int64_t orderId = 0;
    int status = 0;             // in updates: 1 changed, 2 closed
    double closePrice = 0;      // the current closing price, or the price it closed at
    std::int64_t closeTime = 0; // the time of the last change or of the close
    std::string comment;
    // When its stop-loss and take-profit were set (opened or changed): only prices after it reach them.
    std::int64_t levelsTime = 0;
};

struct TradeDeal {
    std::int64_t id = 0;
    std::int64_t accountId = 0;
    std::int64_t positionId = 0, orderId = 0;
    int dir = 1;    // the deal's own direction (opposite of the position for closes)
    int reason = 1; // 1 open, 2 limit, 4 stop, 8 close, 16 stop-loss, 32 take-profit, 64 stop-out,
                    // 128 partial close, 160 dated contract ended
    std::string symbol;
    double volume = 0, price = 0;
    std::int64_t time = 0;
    double openPrice = 0;
    std::int64_t openTime = 0;
    double profit = 0, swap = 0, commission = 0;
    double balanceBefore = 0, balanceAfter = 0;
    std::string comment;
};

struct AccountState {
    std::int64_t id = 0;
    std::string number, env, currency;
    std::int64_t userId = 0;
    int groupId = 0;
    bool enabled = true, closeOnly = false, readOnly = false, visitor = false;
    int accountType = 0;
    double balance = 0, credit = 0, bonus = 0;
    std::int64_t lastDealId = 0;
    // Figures at the current prices.
    double equity = 0, margin = 0, freeMargin = 0, marginLevel = 0, warningAmount = 0, stopoutAmount = 0;
};

struct EngineEvent {
    // The protocol message it becomes.
    enum Code : std::uint16_t {
        kSettlement = 0x100C,
        kAccountUpdate = 0x1402,
        kOrderAdd = 0x1701,
        kOrderUpdate = 0x1702,
        kOrderCancel = 0x1709,
        kDealAdd = 0x1801,
        kPositionAdd = 0x1901,
        kPositionUpdate = 0x1902,
        kSimpleResponse = 0x4001,
        // The season of the session table changed at `time`: the trading times of one season are sent again.
        kTradeTimeUpdate = 0x1E02,
    };
    std::uint16_t code = 0;
    std::int64_t accountId = 0;  // 0: every session of the environment (settlement)
    std::uint32_t packetSeq = 0; // the client sequence of the request it answers, 0 when unsolicited
    TradeOrder order;
    TradePosition position;
    TradeDeal deal;
    AccountState account;
    // Simple response: the answered request code, the record id (never 0 on success), the result and comment.
    std::uint16_t answered = 0;
    std::int64_t id = 0;
    std::uint32_t result = 0;
    std::string comment;
    // Cancel: the sequence value (the request's client sequence, 0 for a system cancel).
    std::uint32_t cancelSeq = 0;
    // Settlement notice.
    std::int64_t settlementId = 0;
    int weekend = 0;
    std::int64_t time = 0;
};

// A request of a session, already checked against the session: accountId is the session's account.
struct OrderRequest {
    std::int64_t accountId = 0;
    std::uint64_t instanceId = 0; // the sender's session object; 0 when unknown (no repeat check)
    std::uint32_t clientSeq = 0;
    int type = 1, dir = 1;
    std::string symbol;
    double volume = 0, price = 0, stopLoss = 0, takeProfit = 0;
    int range = 0, expiryType = 2;
    std::int64_t positionId = 0; // close: the position
    std::int64_t orderId = 0;    // modify: the stored order
    std::string comment;
};

class TradeEngine {
public:
    static constexpr int kMaxItemsPerAccount = 100;   // open positions plus pending orders
    static constexpr int kSettlementMinute = 22 * 60; // of the UTC day, Monday to Friday
    static constexpr int kMaxReplayDays = 31;
    static constexpr size_t kMaxComment = 63; // bytes of a comment kept

    using SimulatorSource = std::function<std::shared_ptr<PriceSimulator>()>;

    TradeEngine(Store& store, ServerLog& log, SimulatorSource simulator);
    ~TradeEngine();

    // Reads symbols, tiers, accounts and open items from the store; the processed time is the stored one, or now
    // when none is stored (a fresh database).
    void Load(std::int64_t now);
    std::int64_t ProcessedTime() const { return m_processed; }
    // Stores the processed time (a stopping platform's last step).
    void KeepProcessedTime();
    // Reads symbols, tiers, trading times and accounts again after the store was edited outside the engine (the edit
    // hooks).
    void Reload() {
        LoadState();
        m_storedTime = 0; // what the store holds is read again at the next store of the time
    }
    // Reads one account the store gained while the engine ran (a demo account opened through the web), so that it
    // trades at once; its orders and positions are none yet.
    void LoadAccount(std::int64_t accountId);

    // Requests (now: the clock's seconds).
    std::vector<EngineEvent> PlaceOrder(const OrderRequest& r, std::int64_t now); // types 1, 2, 4 and 8
    std::vector<EngineEvent> ModifyOrder(const OrderRequest& r, std::int64_t now);
    std::vector<EngineEvent> CancelOrder(std::int64_t accountId, std::uint64_t instanceId, std::int64_t orderId,
                                         std::uint32_t clientSeq, std::int64_t now);
    std::vector<EngineEvent> SetStops(std::int64_t accountId, std::uint64_t instanceId, std::int64_t positionId,
                                      double stopLoss, double takeProfit, std::uint32_t clientSeq, std::int64_t now);

    // Everything that fell due up to now: triggers, stop-loss and take-profit, stop-out, settlement, day-order
    // expiry and dated contracts.
    std::vector<EngineEvent> Advance(std::int64_t now);
    // The settlement of now's trading day, at once (a hook).
    std::vector<EngineEvent> SettleNow(std::int64_t now);

    // Reads.
    const AccountState* Account(std::int64_t accountId) const;
    AccountState Figures(std::int64_t accountId, std::int64_t now);
    std::vector<TradeOrder> PendingOrders(std::int64_t accountId) const;
    std::vector<TradePosition> OpenPositions(std::int64_t accountId) const;
    std::vector<TradeDeal> Deals(std::int64_t accountId, std::int64_t from, std::int64_t to);
    const TradeSymbol* Symbol(int groupId, const std::string& name) const;
    std::vector<MarginTier> Tiers(int symbolId) const;
    // The dealing prices of a symbol at t (invalid when no tick yet).
    trade_rules::Prices PricesAt(const TradeSymbol& s, std::int64_t t);

private:
    struct Change;
    struct PriceView;

    void LoadState();
    std::vector<EngineEvent> Refuse(std::uint16_t answered, TradeResult result, const OrderRequest& r, const char* why);
    std::optional<std::vector<EngineEvent>> Repeat(std::int64_t accountId, std::uint64_t instanceId,
                                                   std::uint32_t clientSeq, std::uint16_t answered);
    // The opening of a request on an account's order or position: the answer of a repeat (its record), of an
    // unknown account, or of one that may not act (CheckAccount with opening; notAllowed says why); nullopt when the
    // request goes on.
    std::optional<std::vector<EngineEvent>> Admit(const OrderRequest& r, std::uint16_t answered, bool opening,
                                                  const char* notAllowed);
    bool Commit(Change& change);
    std::vector<EngineEvent> Failed(std::uint16_t answered, std::uint32_t clientSeq);

    std::vector<EngineEvent> OpenMarket(const OrderRequest& r, std::int64_t now);
    std::vector<EngineEvent> OpenPending(const OrderRequest& r, std::int64_t now);
    std::vector<EngineEvent> ClosePosition(const OrderRequest& r, std::int64_t now);

    // Checks shared by the requests: account may trade, symbol tradable and open at t.
    TradeResult CheckAccount(const AccountState& a, bool opening) const;
    TradeResult CheckSymbol(const TradeSymbol* s, const AccountState& a, std::int64_t t, bool opening);
    // Inside one of the symbol's stored trading times at t.
    bool InTradingTime(const TradeSymbol& s, std::int64_t t) const;
    int ItemCount(std::int64_t accountId) const;

    trade_rules::Conversion ConversionOf(const TradeSymbol& s, int dir, PriceView& view);
    double FloatingProfit(const TradePosition& p, PriceView& view);
    // The same with the position's symbol (of its account's group) at hand.
    double FloatingProfit(const TradePosition& p, const TradeSymbol& s, PriceView& view);
    // Equity, margin and the warning and stop-out amounts at the view's prices, with extra counted as held (for
    // the margin of a trade about to be made); floatingOut: the floating profit the equity counts, unrounded.
    void ComputeFigures(AccountState& a, PriceView& view, const TradePosition* extra, double* floatingOut = nullptr);

    // Fill and close inside a change.
    TradePosition OpenPositionFromFill(Change& c, const TradeOrder& order, double price, std::int64_t t);
    TradeDeal CloseInto(Change& c, AccountState& a, TradePosition& p, double volume, double price, int reason,
                        std::int64_t orderId, std::int64_t t, std::uint32_t seq, std::vector<EngineEvent>& out);
    // Closes a whole position on the engine's own initiative (stops, stop-out, a contract's end) in one event: false
    // and nothing changed when the store refuses it.
    bool CloseWholeByEngine(const AccountState& a, TradePosition& p, double price, int reason, std::int64_t t,
                            std::vector<EngineEvent>& events);

    // Advance's steps at one instant.
    void ProcessTick(std::uint32_t codeId, std::int64_t t, PriceView& view, std::vector<EngineEvent>& out);
    void StopOut(std::int64_t accountId, std::int64_t t, PriceView& view, std::vector<EngineEvent>& out);
    void Settle(std::int64_t t, std::vector<EngineEvent>& out);
    void EndDatedContracts(std::int64_t t, PriceView& view, std::vector<EngineEvent>& out);

    Store& m_store;
    ServerLog& m_log;
    SimulatorSource m_simulator;
    std::int64_t m_processed = 0;
    std::int64_t m_storedTime = 0; // the processed time the store holds

    std::map<std::pair<int, std::string>, TradeSymbol> m_symbols; // (group, name)
    std::map<int, std::vector<MarginTier>> m_tiers;               // by symbol id
    std::map<int, std::vector<TradeTime>> m_tradeTimes;           // by symbol id
    std::map<int, bool> m_levelGroups;                            // group id -> level-margin flag
    std::map<std::int64_t, AccountState> m_accounts;
    std::map<std::int64_t, TradeOrder> m_orders;       // pending only
    std::map<std::int64_t, TradePosition> m_positions; // open only
    std::int64_t m_nextOrderId = 1, m_nextPositionId = 1, m_nextDealId = 1;
    // The highest client sequence in the request log of each sender (account, instance) asked about so far, or
    // above it: a request past it cannot be a repeat and skips the log's lookup. Forgotten with the state.
    static constexpr std::size_t kMaxSendersKnown = 65536;
    std::map<std::pair<std::int64_t, std::uint64_t>, std::uint32_t> m_loggedUpTo;
};
