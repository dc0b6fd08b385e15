/*
 * Holds the trading state in memory and changes it on request: opening, changing, cancelling and
 * closing. A request passes the repeat check, then the account, symbol and price checks, and
 * becomes a Change that Commit writes in one transaction before it updates the maps; the returned
 * events describe the outcome. A refusal returns a single answer and stores nothing. Load has to
 * run first, as it fills the maps and the next free ids. The store's mutex guards the database and
 * not the maps, so calls must come one at a time.
 */
#include "TradeEngine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "PriceSimulator.h"
#include "ServerLog.h"
#include "Store.h"
#include "TradeEngineParts.h"

using namespace trade_rules;
using namespace trade_engine_detail;

// ---- Loading ---------------------------------------------------------------------------------------------------

namespace {

// AccountRow reads these columns by position, so a change of order here needs the same change
// there. The text stops before FROM because each caller adds its own table and condition.
constexpr const char* kAccountColumns = "SELECT id, number, env, currency, user_id, group_id, enabled, close_only, "
                                        "read_only, visitor, account_type, balance, credit, bonus, last_deal_id";

// The account of the row a statement of kAccountColumns stands on.
AccountState AccountRow(Statement& a) {
    // Equity, margin and the other figures are not columns: ComputeFigures works them out when
    // they are needed.
    AccountState x;
    x.id = a.Int(0);
    x.number = a.Text(1);
    x.env = a.Text(2);
    x.currency = a.Text(3);
    x.userId = a.Int(4);
    x.groupId = static_cast<int>(a.Int(5));
    x.enabled = a.Int(6) != 0;
    x.closeOnly = a.Int(7) != 0;
    x.readOnly = a.Int(8) != 0;
    x.visitor = a.Int(9) != 0;
    x.accountType = static_cast<int>(a.Int(10));
    x.balance = a.Double(11);
    x.credit = a.Double(12);
    x.bonus = a.Double(13);
    x.lastDealId = a.Int(14);
    return x;
}

} // namespace

TradeEngine::TradeEngine(Store& store, ServerLog& log, SimulatorSource simulator)
    : m_store(store), m_log(log), m_simulator(std::move(simulator)) {}

TradeEngine::~TradeEngine() = default;

// Reads the state, then settles the time from which Advance goes on. A stored "1700" resumes at
// 1700, so what fell due since then can be replayed; without a usable time the engine begins at
// now.
void TradeEngine::Load(std::int64_t now) {
    LoadState();
    const auto stored = m_store.GetMeta("engine_time");
    std::int64_t t = 0;
    const char* end = stored ? stored->data() + stored->size() : nullptr;
    const bool read = stored && !stored->empty() && [&] {
        // The number must use up the whole text: "1700x" parses as 1700 but stops before the x, so
        // p differs from end and the value is rejected.
        const auto [p, ec] = std::from_chars(stored->data(), end, t);
        return ec == std::errc() && p == end;
    }();
    // The platform refuses to start on a stored time that is not one; a reset's fresh store holds none.
    if (stored && !read)
        m_log.Printf(1, "Trade engine: the stored engine time '%s' is not a time; the engine goes on from now",
                     stored->c_str());
    m_processed = read ? t : now;
    m_storedTime = m_processed;
    // Written at once, so that the next start has a time to resume from even if no change is
    // committed before it.
    if (!read)
        m_store.SetMeta("engine_time", std::to_string(m_processed));
}

void TradeEngine::KeepProcessedTime() {
    // Commit stores the time along with its changes, so a write is needed only when time ran on
    // without one: stored 1700 and processed 1760 writes 1760, equal values return here.
    if (m_storedTime >= m_processed)
        return;
    try {
        m_store.SetMeta("engine_time", std::to_string(m_processed));
        m_storedTime = m_processed;
    } catch (const StoreError& e) {
        // m_storedTime stays behind after a failure, so a later call tries again.
        m_log.Printf(1, "Trade engine: the store refused the engine time (%s)", e.what());
    }
}

void TradeEngine::LoadState() {
    // Held across all the queries, so that the tables are read as one state. The mutex is
    // recursive because a reload may come from Commit inside a batch, where this thread holds it
    // already.
    std::lock_guard<std::recursive_mutex> lock(m_store.Mutex());
    sqlite3* db = m_store.Handle();
    // Commit reloads after a refused write, so old entries have to go first. Pointers and
    // references got earlier from Account or Symbol end here; after a failed Commit a caller may
    // use only its own copies.
    m_symbols.clear();
    m_tiers.clear();
    m_tradeTimes.clear();
    m_levelGroups.clear();
    m_accounts.clear();
    m_orders.clear();
    m_positions.clear();
    m_loggedUpTo.clear();

    // Whether a group is flagged decides in ComputeFigures if its symbols use the margin tiers.
    Statement g(db, "SELECT id, level_margin FROM trade_groups");
    while (g.Step())
        m_levelGroups[static_cast<int>(g.Int(0))] = g.Int(1) != 0;

    Statement s(db, "SELECT id, group_id, name, source, enable, digits, contract, spread, spread_offset, "
                    "margin_initial, margin_maintenance, margin_stopout, margin_hedged, holiday_margin_initial, "
                    "holiday_margin_maintenance, holiday_margin_stopout, holiday_margin_hedged, min_volume, "
                    "volume_step, max_volume, stop_level, max_stop_level, pips_ratio, large_pips_ratio, buy_rate, "
                    "sale_rate, three_day_interest, base_currency, profit_currency, margin_currency, trade_state, "
                    "start_time, end_time, range0, range4, range2, type FROM symbols");
    while (s.Step()) {
        TradeSymbol t;
        // c walks the columns in the order of the SELECT. A column added in the middle of the list
        // needs its read at the same place, or the fields after it take their neighbours' values.
        int c = 0;
        t.id = static_cast<int>(s.Int(c++));
        t.groupId = static_cast<int>(s.Int(c++));
        t.name = s.Text(c++);
        // The quote code text ("101"); a database made before held the packed id in decimal instead.
        const std::string source = s.Text(c++);
        // The length tells the two forms apart: up to four characters is code text and gets
        // packed, anything longer is read as a decimal number.
        t.codeId = source.size() > 4 ? static_cast<std::uint32_t>(std::strtoul(source.c_str(), nullptr, 10))
                                     : PackCodeText(source);
        t.enable = static_cast<int>(s.Int(c++));
        t.digits = static_cast<int>(s.Int(c++));
        t.contract = static_cast<int>(s.Int(c++));
        t.spread = static_cast<int>(s.Int(c++));
        t.spreadOffset = static_cast<int>(s.Int(c++));
        t.marginInitial = static_cast<int>(s.Int(c++));
        t.marginMaintenance = static_cast<int>(s.Int(c++));
        t.marginStopout = static_cast<int>(s.Int(c++));
        t.marginHedged = static_cast<int>(s.Int(c++));
        t.holidayMarginInitial = static_cast<int>(s.Int(c++));
        t.holidayMarginMaintenance = static_cast<int>(s.Int(c++));
        t.holidayMarginStopout = static_cast<int>(s.Int(c++));
        t.holidayMarginHedged = static_cast<int>(s.Int(c++));
        t.minVolume = s.Double(c++);
        t.volumeStep = s.Double(c++);
        t.maxVolume = s.Double(c++);
        t.stopLevel = static_cast<int>(s.Int(c++));
        t.maxStopLevel = static_cast<int>(s.Int(c++));
        t.pipsRatio = static_cast<int>(s.Int(c++));
        t.largePipsRatio = static_cast<int>(s.Int(c++));
        t.buyRate = s.Double(c++);
        t.saleRate = s.Double(c++);
        t.threeDayInterest = static_cast<int>(s.Int(c++));
        t.baseCurrency = s.Text(c++);
        t.profitCurrency = s.Text(c++);
        t.marginCurrency = s.Text(c++);
        t.tradeState = static_cast<int>(s.Int(c++));
        t.startTime = s.Int(c++);
        t.endTime = s.Int(c++);
        t.range0 = static_cast<int>(s.Int(c++));
        t.range4 = static_cast<int>(s.Int(c++));
        t.range2 = static_cast<int>(s.Int(c++));
        t.type = static_cast<int>(s.Int(c++));
        // Keyed by group and name, so the same name can carry different terms in each group.
        m_symbols[{t.groupId, t.name}] = t;
    }

    // Sorted by range_min so that each symbol's tiers stand in ascending order in m_tiers, the
    // order in which LevelMargin receives them.
    Statement l(db, "SELECT id, symbol_id, range_min, range_max, margin_init, margin_maint, hedged_percent "
                    "FROM margin_levels WHERE status = 1 ORDER BY symbol_id, range_min");
    while (l.Step()) {
        MarginTier t;
        t.id = static_cast<int>(l.Int(0));
        t.symbolId = static_cast<int>(l.Int(1));
        t.rangeMin = l.Double(2);
        t.rangeMax = l.Double(3);
        t.marginInit = static_cast<int>(l.Int(4));
        t.marginMaint = static_cast<int>(l.Int(5));
        t.hedgedPercent = static_cast<int>(l.Int(6));
        m_tiers[t.symbolId].push_back(t);
    }

    // Disabled rows are loaded too and keep their flag. A symbol without any row gets no entry,
    // which InTradingTime takes as closed.
    Statement tt(db, "SELECT symbol_id, day_of_week, start_minute, end_minute, enable, season FROM trade_times");
    while (tt.Step()) {
        TradeTime t;
        t.dayOfWeek = static_cast<int>(tt.Int(1));
        t.startMinute = static_cast<int>(tt.Int(2));
        t.endMinute = static_cast<int>(tt.Int(3));
        t.enabled = tt.Int(4) != 0;
        t.season = static_cast<int>(tt.Int(5));
        m_tradeTimes[static_cast<int>(tt.Int(0))].push_back(t);
    }

    Statement a(db, (std::string(kAccountColumns) + " FROM accounts").c_str());
    while (a.Step()) {
        const AccountState x = AccountRow(a);
        m_accounts[x.id] = x;
    }

    // The condition matches the one by which Commit keeps an order in m_orders (type 2 or 4 with
    // status 1 or 3). Change both together, or a reload would yield another set of orders than the
    // running engine had.
    Statement o(db, "SELECT id, account_id, link_id, position_id, symbol, dir, type, status, volume, price, "
                    "stop_loss, take_profit, \"range\", expiry_type, client_seq, comment, order_time, fill_price, "
                    "fill_time, updated FROM orders WHERE status IN (1, 3) AND type IN (2, 4)");
    while (o.Step()) {
        TradeOrder x;
        x.id = o.Int(0);
        x.accountId = o.Int(1);
        x.linkId = o.Int(2);
        x.positionId = o.Int(3);
        x.symbol = o.Text(4);
        x.dir = static_cast<int>(o.Int(5));
        x.type = static_cast<int>(o.Int(6));
        x.status = static_cast<int>(o.Int(7));
        x.volume = o.Double(8);
        x.price = o.Double(9);
        x.stopLoss = o.Double(10);
        x.takeProfit = o.Double(11);
        x.range = static_cast<int>(o.Int(12));
        x.expiryType = static_cast<int>(o.Int(13));
        x.clientSeq = static_cast<std::uint32_t>(o.Int(14));
        x.comment = o.Text(15);
        x.orderTime = o.Int(16);
        x.fillPrice = o.Double(17);
        x.fillTime = o.Int(18);
        x.levelsTime = o.Int(19); // a pending order's last change is its placement or the change of its levels
        m_orders[x.id] = x;
    }

    // Commit drops a position from the map at status 2, and this condition leaves out the same
    // ones.
    Statement p(db, "SELECT id, account_id, symbol, dir, volume, open_price, open_time, stop_loss, take_profit, "
                    "swap, commission, order_id, comment, updated FROM positions WHERE status <> 2");
    while (p.Step()) {
        TradePosition x;
        x.id = p.Int(0);
        x.accountId = p.Int(1);
        x.symbol = p.Text(2);
        x.dir = static_cast<int>(p.Int(3));
        x.volume = p.Double(4);
        x.openPrice = p.Double(5);
        x.openTime = p.Int(6);
        x.stopLoss = p.Double(7);
        x.takeProfit = p.Double(8);
        x.swap = p.Double(9);
        x.commission = p.Double(10);
        x.orderId = p.Int(11);
        x.comment = p.Text(12);
        // This is the updated column, not close_time: while a position is open, closeTime carries
        // the time of its last change, as SetStops and CloseInto set it.
        x.closeTime = p.Int(13);
        x.levelsTime = x.closeTime; // its last change, at or after the setting of its levels
        m_positions[x.id] = x;
    }

    // The highest stored id plus one: 42 after a maximum of 41, and 1 for an empty table, where
    // COALESCE turns NULL into 0. Finished orders and closed positions stay in their tables and so
    // count too.
    auto next = [&](const char* sql) {
        Statement st(db, sql);
        return st.Step() ? st.Int(0) + 1 : 1;
    };
    m_nextOrderId = next("SELECT COALESCE(MAX(id), 0) FROM orders");
    m_nextPositionId = next("SELECT COALESCE(MAX(id), 0) FROM positions");
    m_nextDealId = next("SELECT COALESCE(MAX(id), 0) FROM deals");
}

// Refreshes one account from its row and leaves orders, positions and the other accounts as they
// are. An id without a row changes nothing.
void TradeEngine::LoadAccount(std::int64_t accountId) {
    std::lock_guard<std::recursive_mutex> lock(m_store.Mutex());
    Statement a(m_store.Handle(), (std::string(kAccountColumns) + " FROM accounts WHERE id = ?1").c_str());
    a.Bind(1, accountId);
    if (a.Step())
        m_accounts[accountId] = AccountRow(a);
}

// ---- Commit ----------------------------------------------------------------------------------------------------

bool TradeEngine::Commit(Change& c) {
    // The maps are touched only after Transaction has returned, so a refused write can be undone
    // by reading the store again. Inside a batch Transaction returns before the batch is
    // committed, and until EndBatch the maps are ahead of the file.
    try {
        m_store.Transaction([&](Store& st) {
            sqlite3* db = st.Handle();
            for (const TradeOrder& o : c.orders) {
                // A new id is inserted; a known one has only the fields updated that may change.
                // Account, symbol, direction, type, order time and client sequence stay as first
                // written, so a later change request does not replace the sequence of the
                // placement. BindKept relies on o, an element of c, staying unaltered until Run.
                Statement(db, "INSERT INTO orders (id, account_id, link_id, position_id, symbol, dir, type, status, "
                              "volume, price, stop_loss, take_profit, \"range\", expiry_type, client_seq, comment, "
                              "order_time, fill_price, fill_time, updated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                              "?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20) ON CONFLICT(id) DO UPDATE "
                              "SET position_id = ?4, status = ?8, volume = ?9, price = ?10, stop_loss = ?11, "
                              "take_profit = ?12, expiry_type = ?14, comment = ?16, fill_price = ?18, "
                              "fill_time = ?19, updated = ?20")
                    .Bind(1, o.id)
                    .Bind(2, o.accountId)
                    .Bind(3, o.linkId)
                    .Bind(4, o.positionId)
                    .BindKept(5, o.symbol)
                    .Bind(6, o.dir)
                    .Bind(7, o.type)
                    .Bind(8, o.status)
                    .Bind(9, o.volume)
                    .Bind(10, o.price)
                    .Bind(11, o.stopLoss)
                    .Bind(12, o.takeProfit)
                    .Bind(13, o.range)
                    .Bind(14, o.expiryType)
                    .Bind(15, static_cast<std::int64_t>(o.clientSeq))
                    .BindKept(16, o.comment)
                    .Bind(17, o.orderTime)
                    .Bind(18, o.fillPrice)
                    .Bind(19, o.fillTime)
                    .Bind(20, c.time)
                    .Run();
                // A row is added at each write of an order, so a change of price leaves a history
                // entry even though the status remains 1.
                Statement(db, "INSERT INTO order_status_history (order_id, time, status, comment) "
                              "VALUES (?1, ?2, ?3, ?4)")
                    .Bind(1, o.id)
                    .Bind(2, c.time)
                    .Bind(3, o.status)
                    .BindKept(4, o.comment)
                    .Run();
            }
            // Opening price, opening time, order id and comment are fixed by the first insert. The
            // table knows only status 0 and 2: the 1 that marks a changed position in memory is
            // stored as 0, with close price and close time 0, although p may carry values there.
            // Those values live on through updated, which takes closeTime when it is set.
            for (const TradePosition& p : c.positions)
                Statement(db, "INSERT INTO positions (id, account_id, symbol, dir, volume, open_price, open_time, "
                              "stop_loss, take_profit, swap, commission, order_id, status, close_price, close_time, "
                              "comment, updated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                              "?14, ?15, ?16, ?17) ON CONFLICT(id) DO UPDATE SET volume = ?5, stop_loss = ?8, "
                              "take_profit = ?9, swap = ?10, commission = ?11, status = ?13, close_price = ?14, "
                              "close_time = ?15, updated = ?17")
                    .Bind(1, p.id)
                    .Bind(2, p.accountId)
                    .BindKept(3, p.symbol)
                    .Bind(4, p.dir)
                    .Bind(5, p.volume)
                    .Bind(6, p.openPrice)
                    .Bind(7, p.openTime)
                    .Bind(8, p.stopLoss)
                    .Bind(9, p.takeProfit)
                    .Bind(10, p.swap)
                    .Bind(11, p.commission)
                    .Bind(12, p.orderId)
                    .Bind(13, p.status == 2 ? 2 : 0)
                    .Bind(14, p.status == 2 ? p.closePrice : 0.0)
                    .Bind(15, p.status == 2 ? p.closeTime : std::int64_t{0})
                    .BindKept(16, p.comment)
                    .Bind(17, p.closeTime ? p.closeTime : c.time)
                    .Run();
            // No conflict clause here: a deal is written once and not altered by a later change.
            for (const TradeDeal& d : c.deals)
                Statement(db, "INSERT INTO deals (id, account_id, position_id, order_id, dir, reason, symbol, volume, "
                              "price, time, open_price, open_time, profit, swap, commission, balance_before, "
                              "balance_after, comment) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                              "?13, ?14, ?15, ?16, ?17, ?18)")
                    .Bind(1, d.id)
                    .Bind(2, d.accountId)
                    .Bind(3, d.positionId)
                    .Bind(4, d.orderId)
                    .Bind(5, d.dir)
                    .Bind(6, d.reason)
                    .BindKept(7, d.symbol)
                    .Bind(8, d.volume)
                    .Bind(9, d.price)
                    .Bind(10, d.time)
                    .Bind(11, d.openPrice)
                    .Bind(12, d.openTime)
                    .Bind(13, d.profit)
                    .Bind(14, d.swap)
                    .Bind(15, d.commission)
                    .Bind(16, d.balanceBefore)
                    .Bind(17, d.balanceAfter)
                    .BindKept(18, d.comment)
                    .Run();
            // Once a batch for an account that has several orders in it.
            for (const auto& entry : c.accounts)
                st.WriteRow({"accounts", entry.first}, [id = entry.first, balance = entry.second.balance,
                                                        lastDealId = entry.second.lastDealId](Store& s) {
                    // The values were captured by copy because in a batch this runs at EndBatch,
                    // when the Change they came from is gone.
                    Statement(s.Handle(), "UPDATE accounts SET balance = ?2, last_deal_id = ?3 WHERE id = ?1")
                        .Bind(1, id)
                        .Bind(2, balance)
                        .Bind(3, lastDealId)
                        .Run();
                });
            // Sequence 0 (and a session without an instance) names no request: it is never logged as a repeat.
            if (c.logged && c.logged->seq != 0 && c.logged->instanceId != 0)
                Statement(db, "INSERT INTO request_log (account_id, instance_id, client_seq, answered, record_id, "
                              "time) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
                    .Bind(1, c.logged->accountId)
                    .Bind(2, static_cast<std::int64_t>(c.logged->instanceId))
                    .Bind(3, static_cast<std::int64_t>(c.logged->seq))
                    .Bind(4, static_cast<int>(c.logged->answered))
                    .Bind(5, c.logged->id)
                    .Bind(6, c.time)
                    .Run();
            if (c.settlement) {
                Statement(db, "INSERT INTO settlements (time, weekend) VALUES (?1, ?2)")
                    .Bind(1, c.settlement->first)
                    .Bind(2, c.settlement->second)
                    .Run();
                // Must be read before the next insert on this connection: the swap rates below
                // would replace the row id with their own.
                c.settlementId = sqlite3_last_insert_rowid(db);
            }
            // OR IGNORE lets a rate that conflicts with a stored row pass without an error and
            // without overwriting it.
            for (const auto& [day, symbol, longRate, shortRate] : c.swapRates)
                Statement(db, "INSERT OR IGNORE INTO swap_rates (day, symbol, long_rate, short_rate) "
                              "VALUES (?1, ?2, ?3, ?4)")
                    .Bind(1, day)
                    .Bind(2, symbol)
                    .Bind(3, longRate)
                    .Bind(4, shortRate)
                    .Run();
            // A processed time of 0 means that the change carries none. The WHERE clause keeps the
            // stored time from going back: with 1700 stored, 1690 leaves it alone. The CAST makes
            // this a comparison of numbers, since as text "999" would count as greater than
            // "1000".
            if (c.processed > 0)
                Statement(db, "INSERT INTO meta (key, value) VALUES ('engine_time', ?1) "
                              "ON CONFLICT(key) DO UPDATE SET value = ?1 WHERE CAST(value AS INTEGER) < ?2")
                    .Bind(1, std::to_string(c.processed))
                    .Bind(2, c.processed)
                    .Run();
        });
    } catch (const StoreError& e) {
        m_log.Printf(1, "Trade engine: the store refused an event (%s); state reloaded from the store", e.what());
        // This also sets the next free ids anew from the tables, so they agree with what the store
        // really holds.
        LoadState();
        return false;
    }
    // max, because c.processed can be 0 or older than what an earlier change stored.
    m_storedTime = std::max(m_storedTime, c.processed);
    for (const TradeOrder& o : c.orders) {
        // Only pending orders that still wait are held in memory. A market order (type 1, status
        // 2) goes to the else branch, where erasing an id that is not in the map does nothing.
        if ((o.type == 2 || o.type == 4) && (o.status == 1 || o.status == 3))
            m_orders[o.id] = o;
        else
            m_orders.erase(o.id);
    }
    for (const TradePosition& p : c.positions) {
        if (p.status == 2)
            m_positions.erase(p.id);
        else
            m_positions[p.id] = p;
    }
    for (const auto& [id, a] : c.accounts) {
        // Only the two fields that a change writes to the table are copied; the account's other
        // fields stay as loaded.
        m_accounts[id].balance = a.balance;
        m_accounts[id].lastDealId = a.lastDealId;
    }
    if (c.logged) {
        // Only a sender whose highest recorded sequence was read: the others are read at their next request.
        const auto known = m_loggedUpTo.find({c.logged->accountId, c.logged->instanceId});
        // Keeps Repeat's shortcut correct: if 5 is known and 7 has just been logged, leaving 5
        // here would make a second 7 look new and run it twice.
        if (known != m_loggedUpTo.end())
            known->second = std::max(known->second, c.logged->seq);
    }
    return true;
}

// Takes plain values instead of an account or a request, because the reload after a failed Commit
// has ended references into the maps.
std::vector<EngineEvent> TradeEngine::Failed(std::uint16_t answered, std::uint32_t clientSeq) {
    return {Response(0, answered, 0, Code(TradeResult::InternalError), "internal error", clientSeq)};
}

// Logs the reason and builds the answer without touching the store. A refused request therefore
// has no entry in request_log, and sending it again has it checked afresh.
std::vector<EngineEvent> TradeEngine::Refuse(std::uint16_t answered, TradeResult result, const OrderRequest& r,
                                             const char* why) {
    m_log.Printf(3, "Trade request 0x%04X of account %lld (sequence %u) refused with %u (%s): %s", answered,
                 static_cast<long long>(r.accountId), r.clientSeq, Code(result), ResultName(Code(result)), why);
    // The answer names the order if the request has one, else the position; it stays 0 when the
    // request names neither.
    const std::int64_t id = r.orderId ? r.orderId : r.positionId;
    return {Response(r.accountId, answered, id, Code(result), ResultName(Code(result)), r.clientSeq)};
}

// Returns the recorded answer if this request was carried out before, and nullopt if it is to be
// processed. The highest recorded sequence of each sender is kept in memory, so new requests need
// no lookup: with 7 known, 8 is new at once, while 5 is searched in the log and may be missing
// there because it was refused.
std::optional<std::vector<EngineEvent>> TradeEngine::Repeat(std::int64_t accountId, std::uint64_t instanceId,
                                                            std::uint32_t clientSeq, std::uint16_t answered) {
    // Commit does not log such requests either, so there would be nothing to find.
    if (instanceId == 0 || clientSeq == 0)
        return std::nullopt;
    std::lock_guard<std::recursive_mutex> lock(m_store.Mutex());
    // The request changes the store unless it is a repeat or refused: its lookups join the batch's transaction.
    const auto sender = std::make_pair(accountId, instanceId);
    auto known = m_loggedUpTo.find(sender);
    if (known == m_loggedUpTo.end()) {
        m_store.BeginBatchTransaction();
        Statement max(m_store.Handle(), "SELECT COALESCE(MAX(client_seq), 0) FROM request_log WHERE account_id = ?1 "
                                        "AND instance_id = ?2");
        max.Bind(1, accountId).Bind(2, static_cast<std::int64_t>(instanceId));
        // Dropping the whole map bounds its size and loses nothing but time: each sender's maximum
        // is read again at its next request.
        if (m_loggedUpTo.size() >= kMaxSendersKnown)
            m_loggedUpTo.clear();
        // A sender without records gets 0 from COALESCE, so its sequence 1 counts as new. Should
        // the query give no row, UINT32_MAX sends each sequence to the exact lookup below instead
        // of letting it pass as new.
        known = m_loggedUpTo.emplace(sender, max.Step() ? static_cast<std::uint32_t>(max.Int(0)) : UINT32_MAX).first;
    }
    if (clientSeq > known->second)
        return std::nullopt; // past every recorded request of the sender
    m_store.BeginBatchTransaction();
    Statement st(m_store.Handle(), "SELECT answered, record_id FROM request_log WHERE account_id = ?1 AND "
                                   "instance_id = ?2 AND client_seq = ?3");
    st.Bind(1, accountId).Bind(2, static_cast<std::int64_t>(instanceId)).Bind(3, static_cast<std::int64_t>(clientSeq));
    if (!st.Step())
        return std::nullopt;
    m_log.Printf(3, "Trade request 0x%04X of account %lld (sequence %u) is a repeat: answered with its record",
                 answered, static_cast<long long>(accountId), clientSeq);
    // The type and id come from the record, with result 0: the methods here log a request only
    // together with the change that fulfilled it.
    return std::vector<EngineEvent>{
        Response(accountId, static_cast<std::uint16_t>(st.Int(0)), st.Int(1), 0, "", clientSeq)};
}

// ---- Checks ----------------------------------------------------------------------------------------------------

TradeResult TradeEngine::CheckAccount(const AccountState& a, bool opening) const {
    // The order of the tests decides which result is reported: an account that is both read-only
    // and disabled gets NotAllowed.
    if (a.visitor || a.readOnly)
        return TradeResult::NotAllowed;
    if (!a.enabled)
        return TradeResult::AccountDisabled;
    // Close-only blocks openings alone, so such an account can still close positions, set stops
    // and cancel orders.
    if (opening && a.closeOnly)
        return TradeResult::CloseOnly;
    return TradeResult::Ok;
}

// Accepts a null symbol, so callers can pass the result of Symbol() directly; after Ok they may
// rely on s being set. opening is true for new orders and changes of pending ones, false for
// closing and for setting stops.
TradeResult TradeEngine::CheckSymbol(const TradeSymbol* s, const AccountState& a, std::int64_t t, bool opening) {
    if (!s || s->enable != 1 || s->groupId != a.groupId)
        return TradeResult::NotTradable;
    if (s->tradeState == 0 || s->tradeState == 2)
        return TradeResult::NotTradable;
    // State 3 refuses openings only, so positions held in the symbol can still be closed.
    if (opening && s->tradeState == 3)
        return TradeResult::CloseOnly;
    // The start is included and the end is not: with 100 and 200, times 100 to 199 pass. An end of
    // 0 means no end.
    if (s->type == 2 && (t < s->startTime || (s->endTime && t >= s->endTime)))
        return TradeResult::MarketClosed;
    // Open only inside the symbol's stored trading times (what the terminal checks too) while its feed is in a
    // session and not on holiday: a trading time outside the feed's sessions has no prices to deal at.
    if (!InTradingTime(*s, t))
        return TradeResult::MarketClosed;
    const auto sim = m_simulator();
    const Instrument* inst = sim ? sim->Catalog().Find(s->codeId) : nullptr;
    // Without a simulator, or with a code its catalog does not know, the symbol counts as closed.
    if (!inst || !sim->Catalog().IsTrading(*inst, t))
        return TradeResult::MarketClosed;
    return TradeResult::Ok;
}

bool TradeEngine::InTradingTime(const TradeSymbol& s, std::int64_t t) const {
    const auto it = m_tradeTimes.find(s.id);
    // A symbol without stored times is closed, not open around the clock.
    return it != m_tradeTimes.end() && InTradeTimes(it->second, t);
}

// Pending orders and open positions share one limit. Callers refuse with >= before adding, so an
// account that has reached the limit gets nothing more. Both maps are scanned in full, over all
// accounts.
int TradeEngine::ItemCount(std::int64_t accountId) const {
    int n = 0;
    for (const auto& [id, o] : m_orders)
        n += o.accountId == accountId;
    // The comparison adds 1 or 0.
    for (const auto& [id, p] : m_positions)
        n += p.accountId == accountId;
    return n;
}

// ---- Money -----------------------------------------------------------------------------------------------------

Conversion TradeEngine::ConversionOf(const TradeSymbol& s, int dir, PriceView& view) {
    // Kept in the view by symbol id and direction. This holds because a view stands for one
    // moment; a conversion must not be carried over to a view of another time.
    const auto known = view.conversions.find({s.id, dir});
    if (known != view.conversions.end())
        return known->second;
    const Conversion c =
        ConversionFor(s, dir, view.Dealing(s), [&](const std::string& name, int& digits, Prices& prices) {
            // Other symbols needed for the conversion are looked up in the group of s. The false
            // below tells ConversionFor that the group has no symbol of that name.
            const TradeSymbol* x = Symbol(s.groupId, name);
            if (!x)
                return false;
            digits = x->digits;
            prices = view.Dealing(*x);
            return true;
        });
    view.conversions.emplace(std::make_pair(s.id, dir), c);
    return c;
}

// Finds the symbol through the position's account. If the account or the symbol is unknown, the
// profit counts as 0.
double TradeEngine::FloatingProfit(const TradePosition& p, PriceView& view) {
    const AccountState* a = Account(p.accountId);
    const TradeSymbol* s = a ? Symbol(a->groupId, p.symbol) : nullptr;
    return s ? FloatingProfit(p, *s, view) : 0;
}

// The profit from the price alone: swap and commission are left out, and callers that want them
// add them.
double TradeEngine::FloatingProfit(const TradePosition& p, const TradeSymbol& s, PriceView& view) {
    return PositionProfit(s, p.dir, p.openPrice, p.volume, view.Dealing(s), ConversionOf(s, p.dir, view));
}

namespace {

// Equity, free margin and margin level from the floating profit, with the margin already set.
void SetEquity(AccountState& a, double floating) {
    // The margin has to be set and rounded before this. With balance 1000, floating -50 and margin
    // 200, equity is 950, free margin 750 and the level 475. Without margin the level is 0, which
    // avoids a division by zero.
    a.equity = RoundMoney(a.balance + floating);
    a.freeMargin = RoundMoney(a.equity - a.margin);
    a.marginLevel = a.margin > 0 ? a.equity / a.margin * 100.0 : 0;
}

} // namespace

// Fills the figures of a, normally a copy, from the positions in memory and the prices of view.
// extra is a position not yet held: it counts for margin, warning and stop-out amounts but not for
// profit, which is what the money check of a new order needs.
void TradeEngine::ComputeFigures(AccountState& a, PriceView& view, const TradePosition* extra, double* floatingOut) {
    double floating = 0;
    // Lots are gathered by symbol and side first, since the margin of a symbol depends on how its
    // buys and sells offset each other and can't be summed position by position.
    std::map<std::string, Exposure> exposure;
    double warning = 0, stopout = 0;
    auto add = [&](const TradePosition& p, bool counted) {
        const TradeSymbol* s = Symbol(a.groupId, p.symbol);
        if (!s)
            return;
        // Swap and commission are added with their own sign, so a charge is a negative number.
        if (counted)
            floating += FloatingProfit(p, *s, view) + p.swap + p.commission;
        Exposure& e = exposure[p.symbol];
        (p.dir == kBuy ? e.buyLots : e.sellLots) += p.volume;
        // The holiday rates apply only if the symbol has an initial one; otherwise its normal
        // rates stay in force during a holiday. Unlike the margin, the two sums below take each
        // position in full: buys of 2 lots and sells of 1 at a rate of 500 give 1500.
        const bool holiday = view.InHoliday(*s) && s->holidayMarginInitial > 0;
        warning += p.volume * (holiday ? s->holidayMarginMaintenance : s->marginMaintenance);
        stopout += p.volume * (holiday ? s->holidayMarginStopout : s->marginStopout);
    };
    for (const auto& [id, p] : m_positions)
        if (p.accountId == a.id)
            add(p, true);
    if (extra)
        add(*extra, false);
    double margin = 0;
    // count comes first because at would throw for a group that was not loaded.
    const bool level = m_levelGroups.count(a.groupId) && m_levelGroups.at(a.groupId);
    for (const auto& [name, e] : exposure) {
        const TradeSymbol* s = Symbol(a.groupId, name);
        // s can't be null: add makes an entry only for a symbol it has found.
        const auto tiers = m_tiers.find(s->id);
        // Tiers come first, if the group is flagged and the symbol has any; then the holiday
        // rates; then the normal ones. A symbol priced by tiers therefore ignores the holiday
        // margin.
        if (level && tiers != m_tiers.end()) {
            margin += LevelMargin(tiers->second, s->marginHedged, e);
        } else if (view.InHoliday(*s) && s->holidayMarginInitial > 0) {
            // A stored holiday hedged value of 0 is taken as 100.
            margin += HedgedMargin(s->holidayMarginInitial, s->holidayMarginHedged ? s->holidayMarginHedged : 100, e);
        } else {
            margin += HedgedMargin(s->marginInitial, s->marginHedged, e);
        }
    }
    // Has to precede SetEquity, which derives free margin and level from it.
    a.margin = RoundMoney(margin);
    SetEquity(a, floating);
    a.warningAmount = RoundMoney(warning);
    a.stopoutAmount = RoundMoney(stopout);
    // Handed out unrounded, so that OpenMarket can add the new position's profit and round once,
    // as a full recount would.
    if (floatingOut)
        *floatingOut = floating;
}

// Works on a copy, so the held account is not altered. An unknown account yields a default
// AccountState, which a caller can't tell from a real one by a flag; check Account() first where
// that matters.
AccountState TradeEngine::Figures(std::int64_t accountId, std::int64_t now) {
    const AccountState* a = Account(accountId);
    if (!a)
        return {};
    PriceView view{m_simulator(), now};
    AccountState copy = *a;
    ComputeFigures(copy, view, nullptr);
    return copy;
}

// ---- Reads -----------------------------------------------------------------------------------------------------

const AccountState* TradeEngine::Account(std::int64_t accountId) const {
    const auto it = m_accounts.find(accountId);
    return it == m_accounts.end() ? nullptr : &it->second;
}

const TradeSymbol* TradeEngine::Symbol(int groupId, const std::string& name) const {
    const auto it = m_symbols.find({groupId, name});
    return it == m_symbols.end() ? nullptr : &it->second;
}

std::vector<MarginTier> TradeEngine::Tiers(int symbolId) const {
    const auto it = m_tiers.find(symbolId);
    return it == m_tiers.end() ? std::vector<MarginTier>{} : it->second;
}

std::vector<TradeOrder> TradeEngine::PendingOrders(std::int64_t accountId) const {
    std::vector<TradeOrder> out;
    for (const auto& [id, o] : m_orders)
        if (o.accountId == accountId)
            out.push_back(o);
    return out;
}

std::vector<TradePosition> TradeEngine::OpenPositions(std::int64_t accountId) const {
    std::vector<TradePosition> out;
    for (const auto& [id, p] : m_positions)
        if (p.accountId == accountId)
            out.push_back(p);
    return out;
}

// Read from the store, since deals are not kept in memory. The range includes from and excludes
// to, so adjoining ranges do not return a deal twice.
std::vector<TradeDeal> TradeEngine::Deals(std::int64_t accountId, std::int64_t from, std::int64_t to) {
    std::vector<TradeDeal> out;
    std::lock_guard<std::recursive_mutex> lock(m_store.Mutex());
    Statement st(m_store.Handle(),
                 "SELECT id, position_id, order_id, dir, reason, symbol, volume, price, time, open_price, open_time, "
                 "profit, swap, commission, balance_before, balance_after, comment FROM deals WHERE account_id = ?1 "
                 "AND time >= ?2 AND time < ?3 ORDER BY id");
    st.Bind(1, accountId).Bind(2, from).Bind(3, to);
    while (st.Step()) {
        TradeDeal d;
        d.accountId = accountId;
        d.id = st.Int(0);
        d.positionId = st.Int(1);
        d.orderId = st.Int(2);
        d.dir = static_cast<int>(st.Int(3));
        d.reason = static_cast<int>(st.Int(4));
        d.symbol = st.Text(5);
        d.volume = st.Double(6);
        d.price = st.Double(7);
        d.time = st.Int(8);
        d.openPrice = st.Double(9);
        d.openTime = st.Int(10);
        d.profit = st.Double(11);
        d.swap = st.Double(12);
        d.commission = st.Double(13);
        d.balanceBefore = st.Double(14);
        d.balanceAfter = st.Double(15);
        d.comment = st.Text(16);
        out.push_back(d);
    }
    return out;
}

// Builds a view for this one price. Code that needs several related values should share one
// PriceView, as the request methods do.
Prices TradeEngine::PricesAt(const TradeSymbol& s, std::int64_t t) {
    PriceView view{m_simulator(), t};
    return view.Dealing(s);
}

// ---- Requests --------------------------------------------------------------------------------------------------

std::optional<std::vector<EngineEvent>> TradeEngine::Admit(const OrderRequest& r, std::uint16_t answered, bool opening,
                                                           const char* notAllowed) {
    // Comes before the account checks: a request that was carried out must get its recorded answer
    // even if the account has been disabled since. A nullopt at the end also promises the callers
    // that the account exists, which is why they use Account() without a test.
    if (auto repeat = Repeat(r.accountId, r.instanceId, r.clientSeq, answered))
        return repeat;
    const AccountState* a = Account(r.accountId);
    if (!a)
        return Refuse(answered, TradeResult::NotAllowed, r, "no such account");
    if (TradeResult res = CheckAccount(*a, opening); res != TradeResult::Ok)
        return Refuse(answered, res, r, notAllowed);
    return std::nullopt;
}

// Entry for new orders and closes. It does the repeat and account checks for the three methods
// below, which dereference Account() at once and so must not be called for an unknown account.
std::vector<EngineEvent> TradeEngine::PlaceOrder(const OrderRequest& r, std::int64_t now) {
    // A close is answered with a code of its own. The code is needed before the repeat check,
    // because that logs it.
    const std::uint16_t answered = r.type == 8 ? 0x1708 : 0x1701;
    if (auto repeat = Repeat(r.accountId, r.instanceId, r.clientSeq, answered))
        return *repeat;
    const AccountState* a = Account(r.accountId);
    if (!a)
        return Refuse(answered, TradeResult::NotAllowed, r, "no such account");
    if (r.dir != kBuy && r.dir != kSell)
        return Refuse(answered, TradeResult::NotTradable, r, "direction is neither buy nor sell");
    switch (r.type) {
    case 1:
        return OpenMarket(r, now);
    case 2:
    case 4:
        return OpenPending(r, now);
    case 8:
        return ClosePosition(r, now);
    default:
        return Refuse(answered, TradeResult::NotTradable, r, "unknown order type");
    }
}

// Fills at the server's current price; the requested price serves only to measure how far the
// market has moved. All checks come before any id is used, so a refusal leaves the counters
// untouched.
std::vector<EngineEvent> TradeEngine::OpenMarket(const OrderRequest& r, std::int64_t now) {
    const std::uint16_t answered = 0x1701;
    const AccountState& a = *Account(r.accountId);
    if (TradeResult res = CheckAccount(a, true); res != TradeResult::Ok)
        return Refuse(answered, res, r, "account may not open");
    const TradeSymbol* s = Symbol(a.groupId, r.symbol);
    // From here on s is set, as CheckSymbol refuses a null symbol.
    if (TradeResult res = CheckSymbol(s, a, now, true); res != TradeResult::Ok)
        return Refuse(answered, res, r, "symbol may not open now");
    if (!ValidLots(*s, r.volume))
        return Refuse(answered, TradeResult::BadVolume, r, "volume outside the symbol's bounds or steps");
    // A price of 0 passes here, unlike for a pending order, and goes on to WithinRange.
    if (!Finite(r.price) || r.price < 0)
        return Refuse(answered, TradeResult::PriceMoved, r, "requested price is not a number");
    if (!Finite(r.stopLoss) || !Finite(r.takeProfit))
        return Refuse(answered, TradeResult::BadStops, r, "stop levels are not numbers");
    if (ItemCount(a.id) >= kMaxItemsPerAccount)
        return Refuse(answered, TradeResult::TooManyItems, r, "100 positions and orders already");
    // One view serves the fill, the stops, the money check and the figures sent afterwards, so
    // they all rest on the same prices.
    PriceView view{m_simulator(), now};
    const Prices prices = view.Dealing(*s);
    if (!prices.Valid())
        return Refuse(answered, TradeResult::NoQuote, r, "no quote yet");
    const double fill = OpenSide(r.dir, prices);
    if (!WithinRange(*s, r.price, fill, r.range))
        return Refuse(answered, TradeResult::PriceMoved, r, "price moved beyond the range");
    // The stops are measured from the side at which the position would be closed, not from the
    // fill.
    if (!ValidStops(*s, r.dir, CloseSide(r.dir, prices), r.stopLoss, r.takeProfit))
        return Refuse(answered, TradeResult::BadStops, r, "stop levels outside the band");

    Change c;
    c.time = now;
    c.processed = now;
    TradeOrder o;
    // The id is only read here; the counter moves after Commit has succeeded, as does the one for
    // the position.
    o.id = m_nextOrderId;
    o.accountId = a.id;
    o.linkId = o.id;
    o.positionId = m_nextPositionId;
    o.symbol = s->name;
    o.dir = r.dir;
    o.type = 1;
    // With type 1 and status 2 the order is stored as a record, but Commit does not keep it among
    // the pending ones.
    o.status = 2;
    o.volume = r.volume;
    o.price = fill;
    o.stopLoss = r.stopLoss;
    o.takeProfit = r.takeProfit;
    o.range = r.range;
    o.expiryType = r.expiryType;
    o.clientSeq = r.clientSeq;
    o.comment = Cut(r.comment, kMaxComment);
    o.orderTime = now;
    o.fillPrice = fill;
    o.fillTime = now;
    const TradePosition candidate = [&] {
        // Only what the margin sums read is filled in. Price and id can stay unset because the
        // candidate's profit is not counted.
        TradePosition p;
        p.accountId = a.id;
        p.symbol = s->name;
        p.dir = r.dir;
        p.volume = r.volume;
        return p;
    }();
    // Equity leaves the candidate's profit out; the margin counts it as held.
    AccountState figures = a;
    double floating = 0;
    ComputeFigures(figures, view, &candidate, &floating);
    // Exactly zero is enough: equity 1000 with margin 1000 passes, margin 1000.01 is refused. The
    // margin includes the candidate, offset against positions of the same symbol.
    if (figures.equity - figures.margin < 0)
        return Refuse(answered, TradeResult::NotEnoughMoney, r, "free margin would fall below zero");

    // Also puts the position into c; the returned copy is for the events below.
    const TradePosition p = OpenPositionFromFill(c, o, fill, now);
    c.orders.push_back(o);
    // The change has its own copy of the account. What is set in it reaches m_accounts only
    // through Commit.
    AccountState& acc = c.AccountOf(a);
    TradeDeal d;
    d.id = m_nextDealId;
    d.accountId = a.id;
    d.positionId = p.id;
    d.orderId = o.id;
    d.dir = r.dir;
    d.reason = 1;
    d.symbol = s->name;
    d.volume = r.volume;
    d.price = fill;
    d.time = now;
    d.openPrice = fill;
    d.openTime = now;
    // Opening moves no money, so both balances are the same; profit, swap and commission are
    // booked at the close.
    d.balanceBefore = d.balanceAfter = acc.balance;
    acc.lastDealId = d.id;
    c.deals.push_back(d);
    // Stored in the same transaction as the order, so that an order can't exist without the record
    // by which Repeat recognises its request.
    c.logged = Change::Logged{a.id, r.instanceId, r.clientSeq, answered, o.id};
    if (!Commit(c))
        return Failed(answered, r.clientSeq);
    // One id of each kind was used. After a failed Commit the counters are not moved here, as
    // LoadState has set them from the store.
    ++m_nextOrderId;
    ++m_nextPositionId;
    ++m_nextDealId;
    m_log.Printf(3, "Account %s market order %lld: %s %s %.2f lots at %.*f (sequence %u)", a.number.c_str(),
                 static_cast<long long>(o.id), r.dir == kBuy ? "buy" : "sell", s->name.c_str(), r.volume, s->digits,
                 fill, r.clientSeq);
    EngineEvent account;
    account.code = EngineEvent::kAccountUpdate;
    account.accountId = a.id;
    account.packetSeq = r.clientSeq;
    // The figures with the position held are the money check's with its profit counted: the same positions in the
    // same order (the new one has the highest id, so it comes last), at the same prices.
    account.account = a;
    account.account.margin = figures.margin;
    account.account.warningAmount = figures.warningAmount;
    account.account.stopoutAmount = figures.stopoutAmount;
    // With -20 floating on the older positions and -5 on the new one, equity falls by 25 below the
    // balance.
    SetEquity(account.account, floating + FloatingProfit(p, *s, view) + p.swap + p.commission);
    // Built in place: a list initialiser would copy each event (an order, a position, a deal and an account each).
    std::vector<EngineEvent> out;
    out.reserve(5);
    out.push_back(OrderEvent(EngineEvent::kOrderAdd, o, r.clientSeq));
    out.push_back(PositionEvent(EngineEvent::kPositionAdd, p, r.clientSeq));
    out.push_back(DealEvent(d, r.clientSeq));
    out.push_back(std::move(account));
    out.push_back(Response(a.id, answered, o.id, 0, "", r.clientSeq));
    return out;
}

// Turns a filled order into a position and adds it to the change. order.positionId must be set
// beforehand, as it becomes the position's id. closeTime and closePrice on this open position
// stand for its last change and price, and Commit stores closeTime as updated.
TradePosition TradeEngine::OpenPositionFromFill(Change& c, const TradeOrder& order, double price, std::int64_t t) {
    TradePosition p;
    p.id = order.positionId;
    p.accountId = order.accountId;
    p.symbol = order.symbol;
    p.dir = order.dir;
    p.volume = order.volume;
    p.openPrice = price;
    p.openTime = t;
    p.stopLoss = order.stopLoss;
    p.takeProfit = order.takeProfit;
    p.orderId = order.id;
    p.comment = order.comment;
    p.closeTime = t;
    p.closePrice = price;
    p.levelsTime = t;
    c.positions.push_back(p);
    return p;
}

// Stores an order that waits for its price. It makes no deal and does not touch the balance, and
// the margin sums read positions only, so neither a money check nor an account event follows.
std::vector<EngineEvent> TradeEngine::OpenPending(const OrderRequest& r, std::int64_t now) {
    const std::uint16_t answered = 0x1701;
    const AccountState& a = *Account(r.accountId);
    if (TradeResult res = CheckAccount(a, true); res != TradeResult::Ok)
        return Refuse(answered, res, r, "account may not open");
    const TradeSymbol* s = Symbol(a.groupId, r.symbol);
    if (TradeResult res = CheckSymbol(s, a, now, true); res != TradeResult::Ok)
        return Refuse(answered, res, r, "symbol may not open now");
    if (!ValidLots(*s, r.volume))
        return Refuse(answered, TradeResult::BadVolume, r, "volume outside the symbol's bounds or steps");
    // Zero is refused too, since the order needs a price to wait for.
    if (!Finite(r.price) || r.price <= 0)
        return Refuse(answered, TradeResult::BadPendingPrice, r, "pending price is not a positive number");
    if (ItemCount(a.id) >= kMaxItemsPerAccount)
        return Refuse(answered, TradeResult::TooManyItems, r, "100 positions and orders already");
    PriceView view{m_simulator(), now};
    const Prices prices = view.Dealing(*s);
    if (!prices.Valid())
        return Refuse(answered, TradeResult::NoQuote, r, "no quote yet");
    if (!ValidPendingPrice(*s, r.dir, r.type, r.price, prices))
        return Refuse(answered, TradeResult::BadPendingPrice, r, "pending price on the wrong side or outside the band");
    // The stops are measured from the order's own price, where the position would open, and not
    // from the current quote.
    if (!ValidStops(*s, r.dir, r.price, r.stopLoss, r.takeProfit))
        return Refuse(answered, TradeResult::BadStops, r, "stop levels outside the band");

    Change c;
    c.time = now;
    c.processed = now;
    TradeOrder o;
    o.id = m_nextOrderId;
    o.accountId = a.id;
    o.linkId = o.id;
    o.symbol = s->name;
    o.dir = r.dir;
    o.type = r.type;
    // Status 1 with type 2 or 4 is what makes Commit keep the order in m_orders.
    o.status = 1;
    o.volume = r.volume;
    o.price = r.price;
    o.stopLoss = r.stopLoss;
    o.takeProfit = r.takeProfit;
    o.range = r.range;
    // Any value other than 1 is stored as 2, so a pending order starts with one of these two.
    o.expiryType = r.expiryType == 1 ? 1 : 2;
    o.clientSeq = r.clientSeq;
    o.comment = Cut(r.comment, kMaxComment);
    o.orderTime = now;
    o.levelsTime = now;
    c.orders.push_back(o);
    // A pending order has no position yet, so the record under which a repeat is answered is the
    // order itself.
    c.logged = Change::Logged{a.id, r.instanceId, r.clientSeq, answered, o.id};
    if (!Commit(c))
        return Failed(answered, r.clientSeq);
    ++m_nextOrderId;
    m_log.Printf(3, "Account %s placed pending order %lld (type %d, %s %s %.2f lots at %.*f, sequence %u)",
                 a.number.c_str(), static_cast<long long>(o.id), o.type, r.dir == kBuy ? "buy" : "sell",
                 s->name.c_str(), r.volume, s->digits, r.price, r.clientSeq);
    return {Response(a.id, answered, o.id, 0, "", r.clientSeq), OrderEvent(EngineEvent::kOrderAdd, o, r.clientSeq)};
}

std::vector<EngineEvent> TradeEngine::ModifyOrder(const OrderRequest& r, std::int64_t now) {
    const std::uint16_t answered = 0x1702;
    // Counts as an opening: a close-only account may cancel a pending order but not change it. The
    // result can also be the recorded answer of a repeat.
    if (auto refused = Admit(r, answered, true, "account may not change orders"))
        return *refused;
    const AccountState* a = Account(r.accountId);
    const auto it = m_orders.find(r.orderId);
    if (it == m_orders.end() || it->second.accountId != a->id)
        return Refuse(answered, TradeResult::OrderNotFound, r, "no pending order of this account");
    // A copy, so the held order stays as it was if a check below refuses or the store does.
    TradeOrder o = it->second;
    const TradeSymbol* s = Symbol(a->groupId, o.symbol);
    if (TradeResult res = CheckSymbol(s, *a, now, true); res != TradeResult::Ok)
        return Refuse(answered, res, r, "symbol may not trade now");
    // A volume of zero or less keeps the order's lots. Price and stops have no such fallback: the
    // request must carry them all, including those that are to stay as they are.
    const double volume = r.volume > 0 ? r.volume : o.volume;
    if (!ValidLots(*s, volume))
        return Refuse(answered, TradeResult::BadVolume, r, "volume outside the symbol's bounds or steps");
    if (!Finite(r.price) || r.price <= 0)
        return Refuse(answered, TradeResult::BadPendingPrice, r, "pending price is not a positive number");
    PriceView view{m_simulator(), now};
    const Prices prices = view.Dealing(*s);
    if (!prices.Valid())
        return Refuse(answered, TradeResult::NoQuote, r, "no quote yet");
    if (!ValidPendingPrice(*s, o.dir, o.type, r.price, prices))
        return Refuse(answered, TradeResult::BadPendingPrice, r, "pending price on the wrong side or outside the band");
    if (!ValidStops(*s, o.dir, r.price, r.stopLoss, r.takeProfit))
        return Refuse(answered, TradeResult::BadStops, r, "stop levels outside the band");
    // Only 1 and 2 replace the expiry type; anything else keeps the present one.
    const int expiry = r.expiryType == 1 || r.expiryType == 2 ? r.expiryType : o.expiryType;
    // Compared exactly, after the fallbacks above, so a request that leaves out volume and expiry
    // and repeats the rest counts as no change.
    if (volume == o.volume && r.price == o.price && r.stopLoss == o.stopLoss && r.takeProfit == o.takeProfit &&
        expiry == o.expiryType)
        return Refuse(answered, TradeResult::NothingToChange, r, "the change changes nothing");
    o.volume = volume;
    o.price = r.price;
    o.stopLoss = r.stopLoss;
    o.takeProfit = r.takeProfit;
    o.expiryType = expiry;
    // A held order may also have status 3; a change puts it back to 1.
    o.status = 1;
    o.levelsTime = now;
    Change c;
    c.time = now;
    c.processed = now;
    c.orders.push_back(o);
    c.logged = Change::Logged{a->id, r.instanceId, r.clientSeq, answered, o.id};
    if (!Commit(c))
        return Failed(answered, r.clientSeq);
    m_log.Printf(3, "Account %s changed pending order %lld (sequence %u)", a->number.c_str(),
                 static_cast<long long>(o.id), r.clientSeq);
    // The change's event carries the sequence of the change request, so the terminal knows its own answer.
    TradeOrder announced = o;
    // Set on a copy, so that the order in m_orders keeps the sequence of its placement.
    announced.clientSeq = r.clientSeq;
    return {Response(a->id, answered, o.id, 0, "", r.clientSeq),
            OrderEvent(EngineEvent::kOrderUpdate, announced, r.clientSeq)};
}

std::vector<EngineEvent> TradeEngine::CancelOrder(std::int64_t accountId, std::uint64_t instanceId,
                                                  std::int64_t orderId, std::uint32_t clientSeq, std::int64_t now) {
    const std::uint16_t answered = 0x1709;
    // Filled in only as far as Admit and Refuse read it, so that a cancel shares their repeat
    // check, log line and answer.
    OrderRequest r;
    r.accountId = accountId;
    r.instanceId = instanceId;
    r.orderId = orderId;
    r.clientSeq = clientSeq;
    // Not an opening, so a close-only account passes. There is no symbol check either: an order
    // can be cancelled while its market is closed.
    if (auto refused = Admit(r, answered, false, "account may not cancel"))
        return *refused;
    const AccountState* a = Account(r.accountId);
    const auto it = m_orders.find(orderId);
    if (it == m_orders.end() || it->second.accountId != accountId)
        return Refuse(answered, TradeResult::OrderNotFound, r, "no pending order of this account");
    TradeOrder o = it->second;
    // Neither 1 nor 3, so Commit takes the order out of m_orders while its row remains in the
    // table.
    o.status = 5;
    Change c;
    c.time = now;
    c.processed = now;
    c.orders.push_back(o);
    c.logged = Change::Logged{accountId, instanceId, clientSeq, answered, o.id};
    if (!Commit(c))
        return Failed(answered, clientSeq);
    m_log.Printf(3, "Account %s cancelled order %lld (sequence %u)", a->number.c_str(), static_cast<long long>(o.id),
                 clientSeq);
    EngineEvent cancel = OrderEvent(EngineEvent::kOrderCancel, o, clientSeq);
    cancel.cancelSeq = clientSeq;
    return {cancel, Response(accountId, answered, o.id, 0, "", clientSeq)};
}

std::vector<EngineEvent> TradeEngine::SetStops(std::int64_t accountId, std::uint64_t instanceId,
                                               std::int64_t positionId, double stopLoss, double takeProfit,
                                               std::uint32_t clientSeq, std::int64_t now) {
    const std::uint16_t answered = 0x1902;
    // As in CancelOrder, a request made up to serve Admit and Refuse; here the position id is the
    // one that Refuse puts into the answer.
    OrderRequest r;
    r.accountId = accountId;
    r.instanceId = instanceId;
    r.positionId = positionId;
    r.clientSeq = clientSeq;
    if (auto refused = Admit(r, answered, false, "account may not change positions"))
        return *refused;
    const AccountState* a = Account(r.accountId);
    const auto it = m_positions.find(positionId);
    if (it == m_positions.end() || it->second.accountId != accountId)
        return Refuse(answered, TradeResult::PositionNotFound, r, "no open position of this account");
    TradePosition p = it->second;
    const TradeSymbol* s = Symbol(a->groupId, p.symbol);
    // Not an opening, so stops can be set in a symbol that takes closes only, but not while its
    // market is closed.
    if (TradeResult res = CheckSymbol(s, *a, now, false); res != TradeResult::Ok)
        return Refuse(answered, res, r, "symbol may not trade now");
    PriceView view{m_simulator(), now};
    const Prices prices = view.Dealing(*s);
    if (!prices.Valid())
        return Refuse(answered, TradeResult::NoQuote, r, "no quote yet");
    // Measured from where the position would close now, not from its opening price: one opened at
    // 1.2000 with the closing side at 1.2500 has its levels judged against 1.2500. Both levels are
    // replaced, so the request must repeat the one that is to stay.
    if (!ValidStops(*s, p.dir, CloseSide(p.dir, prices), stopLoss, takeProfit))
        return Refuse(answered, TradeResult::BadStops, r, "stop levels outside the band");
    p.stopLoss = stopLoss;
    p.takeProfit = takeProfit;
    // Marks a change in memory only; Commit stores it as 0, an open position.
    p.status = 1;
    // For an open position these are the latest closing price and the time of its last change.
    p.closePrice = CloseSide(p.dir, prices);
    p.closeTime = now;
    p.levelsTime = now;
    Change c;
    c.time = now;
    c.processed = now;
    c.positions.push_back(p);
    c.logged = Change::Logged{accountId, instanceId, clientSeq, answered, p.id};
    if (!Commit(c))
        return Failed(answered, clientSeq);
    m_log.Printf(3, "Account %s set stop-loss %.*f and take-profit %.*f of position %lld (sequence %u)",
                 a->number.c_str(), s->digits, stopLoss, s->digits, takeProfit, static_cast<long long>(p.id),
                 clientSeq);
    return {PositionEvent(EngineEvent::kPositionUpdate, p, clientSeq),
            Response(accountId, answered, p.id, 0, "", clientSeq)};
}

// Books the closing of volume lots at price into c, a, p and out, without committing. a should be
// the change's copy of the account and p a copy of the position, as a failed Commit can't undo
// what is done here. The deal id is taken at once, which lets one change hold several closes; the
// caller puts m_nextDealId back on failure.
TradeDeal TradeEngine::CloseInto(Change& c, AccountState& a, TradePosition& p, double volume, double price, int reason,
                                 std::int64_t orderId, std::int64_t t, std::uint32_t seq,
                                 std::vector<EngineEvent>& out) {
    const TradeSymbol* s = Symbol(a.groupId, p.symbol);
    // Used only for the currency conversion at t; the profit itself is reckoned at the given
    // price.
    PriceView view{m_simulator(), t};
    Prices at;
    at.bid = at.ask = price; // the closing side is what counts for the closed lots
    // Without its symbol a position still closes, with a profit of 0.
    const double profit =
        s ? RoundMoney(PositionProfit(*s, p.dir, p.openPrice, volume, at, ConversionOf(*s, p.dir, view))) : 0;
    // The tolerance absorbs binary rounding: 0.3 against a held 0.1 + 0.2, which is
    // 0.30000000000000004, still counts as whole.
    const bool whole = volume >= p.volume - 1e-9;
    // A partial close takes its share by lots: closing 0.25 of 1.00 lot with a swap of -3.00 books
    // -0.75. A whole close takes all that is left, so no rounding remainder stays behind.
    const double swapPart = whole ? p.swap : RoundMoney(p.swap * volume / p.volume);
    const double commissionPart = whole ? p.commission : RoundMoney(p.commission * volume / p.volume);
    TradeDeal d;
    d.id = m_nextDealId++;
    d.accountId = a.id;
    d.positionId = p.id;
    d.orderId = orderId;
    // The deal that ends a position runs against it: a buy is closed by a sell.
    d.dir = p.dir == kBuy ? kSell : kBuy;
    d.reason = reason;
    d.symbol = p.symbol;
    d.volume = volume;
    d.price = price;
    d.time = t;
    d.openPrice = p.openPrice;
    d.openTime = p.openTime;
    d.profit = profit;
    d.swap = swapPart;
    d.commission = commissionPart;
    // Recorded before the next line changes the balance. From 1000 with profit 50, swap -0.75 and
    // commission -1, the balance after is 1048.25.
    d.balanceBefore = a.balance;
    a.balance = RoundMoney(a.balance + profit + swapPart + commissionPart);
    d.balanceAfter = a.balance;
    a.lastDealId = d.id;
    if (whole) {
        // The volume is left as it was, so the event tells how much was closed; status 2 makes
        // Commit drop the position.
        p.status = 2;
    } else {
        p.status = 1;
        // Rounding to 8 places removes binary residue: 0.3 - 0.1 gives 0.19999999999999998 and is
        // kept as 0.2.
        p.volume = RoundPrice(p.volume - volume, 8);
        // What was booked is subtracted instead of reckoning the rest's share anew, so that the
        // parts add up to the original amount: -3.00 less -0.75 leaves -2.25.
        p.swap = RoundMoney(p.swap - swapPart);
        p.commission = RoundMoney(p.commission - commissionPart);
    }
    p.closePrice = price;
    p.closeTime = t;
    // Pushed only now, since c and the event take copies and must see the final state.
    c.positions.push_back(p);
    c.deals.push_back(d);
    out.push_back(PositionEvent(EngineEvent::kPositionUpdate, p, seq));
    out.push_back(DealEvent(d, seq));
    return d;
}

std::vector<EngineEvent> TradeEngine::ClosePosition(const OrderRequest& r, std::int64_t now) {
    const std::uint16_t answered = 0x1708;
    // PlaceOrder has already checked that the account exists and that the request is no repeat.
    const AccountState& a = *Account(r.accountId);
    // Not an opening, so a close-only account may close.
    if (TradeResult res = CheckAccount(a, false); res != TradeResult::Ok)
        return Refuse(answered, res, r, "account may not close");
    const auto it = m_positions.find(r.positionId);
    if (it == m_positions.end() || it->second.accountId != a.id)
        return Refuse(answered, TradeResult::PositionNotFound, r, "no open position of this account");
    TradePosition p = it->second;
    const TradeSymbol* s = Symbol(a.groupId, p.symbol);
    if (TradeResult res = CheckSymbol(s, a, now, false); res != TradeResult::Ok)
        return Refuse(answered, res, r, "symbol may not trade now");
    // Lots travel as single-precision numbers: a close of what is held counts as whole at the precision the lot
    // check allows (a thousandth of a step), else a position of no lots would stay open.
    const double slack = s->volumeStep > 0 ? s->volumeStep * 0.001 : 1e-9;
    // With a step of 0.01 the slack is 0.00001. A held 0.1 that arrives as 0.10000000149 differs
    // by about 0.0000000015 and is a whole close.
    const bool whole = Finite(r.volume) && std::fabs(r.volume - p.volume) <= slack;
    // A partial close must satisfy the symbol's lot rules. A whole one need not, so a rest that is
    // smaller than the minimum volume can still be closed.
    if (!Finite(r.volume) || r.volume <= 0 || r.volume > p.volume + slack || (!whole && !ValidLots(*s, r.volume)))
        return Refuse(answered, TradeResult::BadVolume, r, "volume is not a part of the position");
    if (!Finite(r.price) || r.price < 0)
        return Refuse(answered, TradeResult::PriceMoved, r, "requested price is not a number");
    PriceView view{m_simulator(), now};
    const Prices prices = view.Dealing(*s);
    if (!prices.Valid())
        return Refuse(answered, TradeResult::NoQuote, r, "no quote yet");
    // The price comes from the server's quote; r.price only limits how far it may have moved.
    const double fill = CloseSide(p.dir, prices);
    if (!WithinRange(*s, r.price, fill, r.range))
        return Refuse(answered, TradeResult::PriceMoved, r, "price moved beyond the range");

    Change c;
    c.time = now;
    c.processed = now;
    TradeOrder o;
    o.id = m_nextOrderId;
    o.accountId = a.id;
    o.linkId = o.id;
    o.positionId = p.id;
    o.symbol = p.symbol;
    o.dir = p.dir == kBuy ? kSell : kBuy;
    o.type = 8;
    o.status = 2;
    // For a whole close the held volume replaces the requested one. The slack here is wider than
    // the tolerance in CloseInto, so passing on a request slightly below the held lots would be
    // booked as partial and leave a sliver open.
    o.volume = whole ? p.volume : r.volume;
    o.price = fill;
    o.range = r.range;
    o.clientSeq = r.clientSeq;
    o.comment = Cut(r.comment, kMaxComment);
    o.orderTime = now;
    o.fillPrice = fill;
    o.fillTime = now;
    c.orders.push_back(o);
    std::vector<EngineEvent> out;
    out.reserve(5); // order, position, deal, account and answer: no event copied as the vector grows
    out.push_back(OrderEvent(EngineEvent::kOrderAdd, o, r.clientSeq));
    // Noted before CloseInto takes an id, so that it can be put back if the store refuses.
    const std::int64_t dealIdBefore = m_nextDealId;
    AccountState& acc = c.AccountOf(a);
    // Works on the change's account and the local p; the held position is unchanged until Commit.
    // The order id is the one just prepared, which ties the deal to its closing order.
    const TradeDeal d = CloseInto(c, acc, p, o.volume, fill, whole ? 8 : 128, o.id, now, r.clientSeq, out);
    c.logged = Change::Logged{a.id, r.instanceId, r.clientSeq, answered, o.id};
    if (!Commit(c)) {
        // The deal was not stored, so its id is free again. The order counter needs no such step,
        // as it has not moved yet.
        m_nextDealId = dealIdBefore;
        return Failed(answered, r.clientSeq);
    }
    ++m_nextOrderId;
    m_log.Printf(3, "Account %s closed %.2f lots of position %lld at %.*f, profit %.2f (sequence %u)", a.number.c_str(),
                 o.volume, static_cast<long long>(p.id), s->digits, fill, d.profit, r.clientSeq);
    EngineEvent account;
    account.code = EngineEvent::kAccountUpdate;
    account.accountId = a.id;
    account.packetSeq = r.clientSeq;
    // Must follow Commit: only then do the maps hold the new balance and the reduced or removed
    // position that Figures counts.
    account.account = Figures(a.id, now);
    out.push_back(std::move(account));
    out.push_back(Response(a.id, answered, o.id, 0, "", r.clientSeq));
    return out;
}
