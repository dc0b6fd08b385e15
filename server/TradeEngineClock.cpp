// The engine's time: ticks walked in order, triggers, stop-out, settlement and dated contracts.

#include "TradeEngine.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "PriceSimulator.h"
#include "ServerLog.h"
#include "Store.h"
#include "TradeEngineParts.h"

using namespace trade_rules;
using namespace trade_engine_detail;

// ---- Time ------------------------------------------------------------------------------------------------------

std::vector<EngineEvent> TradeEngine::Advance(std::int64_t now) {
    std::vector<EngineEvent> out;
    // A time at or before the processed second does nothing, so a repeated or late call cannot run
    // a second twice.
    if (now <= m_processed)
        return out;
    std::int64_t from = m_processed;
    // The limit is 31 days. After 40 days down, `from` moves up to 31 days before now, and the
    // settlements and triggers of the first 9 days are never run.
    if (now - from > kMaxReplayDays * kDay) {
        m_log.Printf(2, "Trade engine: %lld s fell due while the server was down; replaying the last %d days only",
                     static_cast<long long>(now - from), kMaxReplayDays);
        from = now - kMaxReplayDays * kDay;
    }
    const auto sim = m_simulator();
    if (!sim) {
        m_processed = now;
        return out;
    }
    const MarketCatalog& catalog = sim->Catalog();

    // The instants at which something besides a tick may fall due.
    std::set<std::int64_t> boundaries{now};
    // The walk starts at the day of `from`, because that day's 22:00 may still lie ahead. From
    // Monday 21:00 to Tuesday 23:00 it adds two settlements. An instant equal to `from` is left
    // out as processed, one equal to now is taken.
    for (std::int64_t day = UtcDayOf(from); day <= UtcDayOf(now); day += kDay) {
        const std::int64_t t = day + kSettlementMinute * 60;
        const int weekday = WeekdayOf(t);
        if (t > from && t <= now && weekday >= 1 && weekday <= 5)
            boundaries.insert(t);
    }
    for (const auto& [key, s] : m_symbols)
        if (s.type == 2 && s.endTime > from && s.endTime <= now)
            boundaries.insert(s.endTime);
    // Kept apart from the boundaries as well, so the loop below can tell a season change from
    // another instant. Where two kinds fall on the same second, the set holds that second once and
    // the loop does both.
    std::set<std::int64_t> seasonChanges;
    for (std::int64_t t = MarketCatalog::NextSeasonChange(from); t <= now; t = MarketCatalog::NextSeasonChange(t))
        seasonChanges.insert(t);
    boundaries.insert(seasonChanges.begin(), seasonChanges.end());

    PriceView view{sim, from};
    // The boundaries hold only contract ends after `from`. A position or order whose contract
    // ended earlier but could not be closed then, for want of a price or because the store
    // refused, gets another try here.
    EndDatedContracts(from, view, out);
    std::int64_t cursor = from;
    for (const std::int64_t boundary : boundaries) {
        // The codes that matter now: symbols with pending orders or open positions and their conversions.
        std::set<std::uint32_t> codes;
        // A symbol is looked up in the group of the account that holds it, since the same name may
        // have other settings in another group.
        auto addSymbol = [&](std::int64_t accountId, const std::string& name) {
            const AccountState* a = Account(accountId);
            const TradeSymbol* s = a ? Symbol(a->groupId, name) : nullptr;
            if (!s)
                return;
            codes.insert(s->codeId);
            // The conversion to USD may be quoted either way round: for a profit currency JPY both
            // JPYUSD and USDJPY are tried, and those the group has are walked too.
            for (const std::string& x : {s->profitCurrency + "USD", "USD" + s->profitCurrency})
                if (const TradeSymbol* c = Symbol(a->groupId, x))
                    codes.insert(c->codeId);
        };
        for (const auto& [id, o] : m_orders)
            addSymbol(o.accountId, o.symbol);
        for (const auto& [id, p] : m_positions)
            addSymbol(p.accountId, p.symbol);
        std::vector<std::pair<SimTick, std::uint32_t>> ticks;
        std::vector<SimTick> buffer;
        // The codes are gathered anew for each stretch and hold to its end: a fill turns an order
        // into a position of the same symbol, so ticks inside the stretch cannot bring in a new
        // code.
        for (const std::uint32_t code : codes) {
            const int k = catalog.IndexOf(code);
            if (k < 0)
                continue;
            buffer.clear();
            sim->Ticks(k, cursor, boundary, buffer);
            for (const SimTick& t : buffer)
                ticks.emplace_back(t, code);
        }
        // The lists of the codes are joined one after another, so they need sorting by time. A
        // stable sort keeps ticks of the same second in ascending code order and each code's own
        // ticks in sequence, so a replay walks them in the same order.
        std::stable_sort(ticks.begin(), ticks.end(),
                         [](const auto& a, const auto& b) { return a.first.time < b.first.time; });
        for (const auto& [tick, code] : ticks) {
            const Instrument* inst = catalog.Find(code);
            // The view must hold this tick's time and price before ProcessTick, which matches
            // orders and stops against what the view says.
            view.MoveTo(tick.time);
            view.SetFeed(code, PriceSimulator::ToPrice(tick.bid, inst->digits),
                         PriceSimulator::ToPrice(tick.ask, inst->digits));
            ProcessTick(code, tick.time, view, out);
        }
        view.MoveTo(boundary);
        const int weekday = WeekdayOf(boundary);
        // A boundary does not say what put it there, so the hour and weekday are tested again.
        // When now itself is 22:00 on a weekday, it settles here like any other.
        if (boundary % kDay == kSettlementMinute * 60 && weekday >= 1 && weekday <= 5)
            Settle(boundary, out);
        // This comes after the settlement, so a contract ending at exactly 22:00 still gets that
        // day's swap before its positions are closed.
        EndDatedContracts(boundary, view, out);
        if (seasonChanges.count(boundary)) {
            EngineEvent season;
            season.code = EngineEvent::kTradeTimeUpdate;
            season.time = boundary;
            out.push_back(season);
        }
        cursor = boundary;
    }
    m_processed = now;
    // Once a minute besides the events' and the requests' own: what a restart replays since then is what this run
    // has matched already against the same orders and positions.
    if (now / 60 != m_storedTime / 60)
        KeepProcessedTime();
    return out;
}

// Handles one tick of one code in a fixed order: pending orders are filled or rejected, then stops
// close positions (those just filled are in the list too), and last the holders are checked for
// stop-out. Ids are collected before acting, because each commit changes the maps being walked.
void TradeEngine::ProcessTick(std::uint32_t codeId, std::int64_t t, PriceView& view, std::vector<EngineEvent>& out) {
    std::set<std::int64_t> touched;
    // Pending orders of this code.
    std::vector<std::int64_t> orderIds;
    for (const auto& [id, o] : m_orders) {
        const AccountState* a = Account(o.accountId);
        const TradeSymbol* s = a ? Symbol(a->groupId, o.symbol) : nullptr;
        if (s && s->codeId == codeId)
            orderIds.push_back(id);
    }
    for (const std::int64_t id : orderIds) {
        // Looked up again because a failed commit earlier in this loop reloads the state, and the
        // order may no longer be there.
        const auto it = m_orders.find(id);
        if (it == m_orders.end())
            continue;
        // The changes are made on a copy; the order in m_orders stays pending until the commit
        // succeeds.
        TradeOrder o = it->second;
        if (o.levelsTime >= t)
            continue; // a price from before its levels were set
        const AccountState& a = *Account(o.accountId);
        const TradeSymbol& s = *Symbol(a.groupId, o.symbol);
        if (!InTradingTime(s, t))
            continue; // outside its trading times nothing triggers
        const Prices prices = view.Dealing(s);
        if (!PendingTriggered(o.dir, o.type, o.price, prices))
            continue;
        Change c;
        c.time = t;
        // One second less than t, so a restart runs second t again. Should the server stop after
        // the first of two fills at t = 1000, the store holds 999 and the second order still gets
        // its tick, while the first is no longer pending.
        c.processed = t - 1;
        // The fill is at the dealing price of this tick, not at the order's own price: a buy stop
        // at 1.2000 first triggered by a price of 1.2010 fills at 1.2010.
        const double fill = OpenSide(o.dir, prices);
        TradePosition candidate;
        candidate.accountId = a.id;
        candidate.symbol = o.symbol;
        candidate.dir = o.dir;
        candidate.volume = o.volume;
        AccountState figures = a; // equity without the candidate's profit, margin with it held
        ComputeFigures(figures, view, &candidate);
        // Exactly enough is accepted: with an equity of 1000.00, a margin of 1000.00 including the
        // candidate passes and 1000.01 is rejected. A rejected order gets status 6 for good and is
        // not tried at the next tick.
        if (figures.equity - figures.margin < 0) {
            o.status = 6;
            o.comment = "not enough money";
            c.orders.push_back(o);
            if (Commit(c)) {
                m_log.Printf(3, "Pending order %lld of account %s rejected at its trigger: not enough money",
                             static_cast<long long>(o.id), a.number.c_str());
                out.push_back(OrderEvent(EngineEvent::kOrderUpdate, o, 0));
            }
            continue;
        }
        o.status = 2;
        // The next ids are only read here and move on after the commit, so a refused fill uses up
        // no position or deal id.
        o.positionId = m_nextPositionId;
        o.fillPrice = fill;
        o.fillTime = t;
        c.orders.push_back(o);
        const TradePosition p = OpenPositionFromFill(c, o, fill, t);
        // The account is edited inside the change, so its last deal id is stored in the same
        // transaction as the deal.
        AccountState& acc = c.AccountOf(a);
        TradeDeal d;
        d.id = m_nextDealId;
        d.accountId = a.id;
        d.positionId = p.id;
        d.orderId = o.id;
        d.dir = o.dir;
        d.reason = o.type == 2 ? 2 : 4;
        d.symbol = o.symbol;
        d.volume = o.volume;
        d.price = fill;
        d.time = t;
        d.openPrice = fill;
        d.openTime = t;
        // Opening does not move the balance, so both sides of the deal show the same amount.
        d.balanceBefore = d.balanceAfter = acc.balance;
        acc.lastDealId = d.id;
        c.deals.push_back(d);
        if (!Commit(c))
            continue;
        ++m_nextPositionId;
        ++m_nextDealId;
        m_log.Printf(3, "Pending order %lld of account %s filled at %.*f", static_cast<long long>(o.id),
                     a.number.c_str(), s.digits, fill);
        out.push_back(OrderEvent(EngineEvent::kOrderUpdate, o, 0));
        out.push_back(PositionEvent(EngineEvent::kPositionAdd, p, 0));
        out.push_back(DealEvent(d, 0));
        EngineEvent account;
        account.code = EngineEvent::kAccountUpdate;
        account.accountId = a.id;
        // Read again after the commit, so that the figures count the new position and the account
        // carries its new last deal id.
        AccountState current = *Account(a.id);
        ComputeFigures(current, view, nullptr);
        account.account = current;
        out.push_back(account);
    }

    // Stop-loss and take-profit of positions of this code.
    std::vector<std::int64_t> positionIds;
    // Filled before the stops run, so an account whose position is closed below is still checked
    // for stop-out.
    std::set<std::int64_t> holders;
    for (const auto& [id, p] : m_positions) {
        const AccountState* a = Account(p.accountId);
        const TradeSymbol* s = a ? Symbol(a->groupId, p.symbol) : nullptr;
        if (s && s->codeId == codeId) {
            positionIds.push_back(id);
            holders.insert(p.accountId);
        }
    }
    for (const std::int64_t id : positionIds) {
        const auto it = m_positions.find(id);
        if (it == m_positions.end())
            continue;
        TradePosition p = it->second;
        // Levels set in second t itself wait for a later tick, because this price may be from
        // before they were set.
        if (p.levelsTime >= t)
            continue;
        const AccountState& a = *Account(p.accountId);
        const TradeSymbol& s = *Symbol(a.groupId, p.symbol);
        if (!InTradingTime(s, t))
            continue;
        const Prices prices = view.Dealing(s);
        // The result is also the deal's reason: 16 for the stop-loss, 32 for the take-profit, 0
        // when neither was reached.
        const int reason = StopHit(p.dir, p.stopLoss, p.takeProfit, prices);
        if (!reason)
            continue;
        std::vector<EngineEvent> events;
        // The events go to a list of their own, which is dropped if the close fails. The close
        // also fills in p, whose closing price the log line reads.
        if (!CloseWholeByEngine(a, p, CloseSide(p.dir, prices), reason, t, events))
            continue;
        m_log.Printf(3, "Position %lld of account %s closed by its %s at %.*f", static_cast<long long>(p.id),
                     a.number.c_str(), reason == 16 ? "stop-loss" : "take-profit", s.digits, p.closePrice);
        out.insert(out.end(), events.begin(), events.end());
        EngineEvent account;
        account.code = EngineEvent::kAccountUpdate;
        account.accountId = a.id;
        AccountState current = *Account(a.id);
        ComputeFigures(current, view, nullptr);
        account.account = current;
        out.push_back(account);
    }
    // Stop-out comes after the stops, because a position closed by its stop-loss releases margin
    // and may spare the account's others.
    for (const std::int64_t accountId : holders)
        StopOut(accountId, t, view, out);
}

// Closes one position per pass and works out the figures again, since each close changes both
// equity and margin. It ends once the equity is above the stop-out amount or nothing more can be
// closed. An equity equal to the amount still closes: 500 against 500 does, 500.01 does not.
void TradeEngine::StopOut(std::int64_t accountId, std::int64_t t, PriceView& view, std::vector<EngineEvent>& out) {
    bool closed = false;
    for (;;) {
        AccountState a = *Account(accountId);
        ComputeFigures(a, view, nullptr);
        if (a.stopoutAmount <= 0 || a.equity > a.stopoutAmount)
            break;
        // The worst loser first, of the symbols that trade now.
        const TradePosition* worst = nullptr;
        double worstValue = 0;
        for (const auto& [id, p] : m_positions) {
            if (p.accountId != accountId)
                continue;
            if (const TradeSymbol* s = Symbol(a.groupId, p.symbol); !s || !InTradingTime(*s, t))
                continue;
            // Swap and commission count towards the loss: a position at -100 with a swap of -30 is
            // closed before one at -120 with no charges.
            const double value = FloatingProfit(p, view) + p.swap + p.commission;
            if (!worst || value < worstValue) {
                worst = &p;
                worstValue = value;
            }
        }
        if (!worst)
            break;
        // A copy, because `worst` points into m_positions and the commit takes the closed position
        // out of it.
        TradePosition p = *worst;
        const TradeSymbol& s = *Symbol(a.groupId, p.symbol);
        const Prices prices = view.Dealing(s);
        if (!prices.Valid())
            break;
        std::vector<EngineEvent> events;
        // Leaving the loop matters here: trying again would pick the same position and might never
        // end. The next tick of a symbol the account holds checks it again.
        if (!CloseWholeByEngine(a, p, CloseSide(p.dir, prices), 64, t, events))
            break;
        m_log.Printf(2, "Stop-out of account %s: position %lld closed (equity %.2f, stop-out amount %.2f)",
                     a.number.c_str(), static_cast<long long>(p.id), a.equity, a.stopoutAmount);
        out.insert(out.end(), events.begin(), events.end());
        closed = true;
    }
    // One account update covers all the closes, with the figures after the last of them.
    if (closed) {
        EngineEvent account;
        account.code = EngineEvent::kAccountUpdate;
        account.accountId = accountId;
        AccountState a = *Account(accountId);
        ComputeFigures(a, view, nullptr);
        account.account = a;
        out.push_back(account);
    }
}

std::vector<EngineEvent> TradeEngine::SettleNow(std::int64_t now) {
    std::vector<EngineEvent> out;
    Settle(now, out);
    return out;
}

void TradeEngine::Settle(std::int64_t t, std::vector<EngineEvent>& out) {
    {
        // A settlement is known by its exact second. The inner block ends the statement and then
        // the lock before the work below begins.
        std::lock_guard<std::recursive_mutex> lock(m_store.Mutex());
        Statement st(m_store.Handle(), "SELECT COUNT(*) FROM settlements WHERE time = ?1");
        st.Bind(1, t);
        if (st.Step() && st.Int(0) > 0)
            return; // already done before a restart
    }
    const int weekday = WeekdayOf(t);
    PriceView view{m_simulator(), t};
    Change c;
    c.time = t;
    c.processed = t - 1;
    // The flag is 1 on a Friday, when the weekend follows, and 0 on other days. Being part of the
    // change, the settlement's record is stored together with its swaps, so a replay cannot charge
    // them twice.
    c.settlement = std::make_pair(t, weekday == 5 ? 1 : 0);
    std::vector<EngineEvent> events;
    std::set<std::int64_t> accounts;
    std::set<std::string> rated;
    for (const auto& [id, position] : m_positions) {
        const AccountState* a = Account(position.accountId);
        const TradeSymbol* s = a ? Symbol(a->groupId, position.symbol) : nullptr;
        if (!s)
            continue;
        const Prices prices = view.Dealing(*s);
        const double swap = DailySwap(*s, position.dir, position.volume, prices, ConversionOf(*s, position.dir, view),
                                      weekday == s->threeDayInterest);
        // The rates are noted once per symbol name, however many positions hold it, and before the
        // zero test, so a symbol without a swap today is recorded too.
        if (rated.insert(s->name).second)
            c.swapRates.emplace_back(UtcDayOf(t), s->name, s->buyRate, s->saleRate);
        if (swap == 0)
            continue;
        TradePosition p = position;
        // The swap gathers on the position and the balance stays as it is: -1.20 so far and -0.35
        // today make -1.55.
        p.swap = RoundMoney(p.swap + swap);
        p.status = 1;
        p.closePrice = CloseSide(p.dir, prices);
        p.closeTime = t;
        c.positions.push_back(p);
        events.push_back(PositionEvent(EngineEvent::kPositionUpdate, p, 0));
        accounts.insert(p.accountId);
    }
    // Day orders end at the settlement, not at midnight. Those good till cancelled are passed
    // over.
    for (const auto& [id, order] : m_orders) {
        if (order.expiryType != 1)
            continue;
        TradeOrder o = order;
        o.status = 5;
        o.comment = "day order expired";
        c.orders.push_back(o);
        events.push_back(OrderEvent(EngineEvent::kOrderUpdate, o, 0));
        accounts.insert(o.accountId);
    }
    // Swaps and expiries stand or fall together. If the store refuses them, none of the gathered
    // events is sent.
    if (!Commit(c))
        return;
    m_log.Printf(2, "Settlement %lld at %lld (%s): %zu swaps, %zu day orders expired",
                 static_cast<long long>(c.settlementId), static_cast<long long>(t),
                 weekday == 5 ? "weekend" : "weekday", c.positions.size(), c.orders.size());
    out.insert(out.end(), events.begin(), events.end());
    for (const std::int64_t accountId : accounts) {
        EngineEvent account;
        account.code = EngineEvent::kAccountUpdate;
        account.accountId = accountId;
        AccountState a = *Account(accountId);
        ComputeFigures(a, view, nullptr);
        account.account = a;
        out.push_back(account);
    }
    // Sent last, after the changes it announces. The account id stays 0, which addresses every
    // session, and the settlement id is read only now because nothing above sets it before the
    // commit.
    EngineEvent notice;
    notice.code = EngineEvent::kSettlement;
    notice.settlementId = c.settlementId;
    notice.weekend = c.settlement->second;
    notice.time = t;
    out.push_back(notice);
}

void TradeEngine::EndDatedContracts(std::int64_t t, PriceView& view, std::vector<EngineEvent>& out) {
    std::set<std::int64_t> accounts;
    // Gives the symbol only when it is a dated contract whose end has come by t, otherwise null.
    // An end time of 0 means no end is set, so it never counts as past.
    auto ended = [&](std::int64_t accountId, const std::string& name) -> const TradeSymbol* {
        const AccountState* a = Account(accountId);
        const TradeSymbol* s = a ? Symbol(a->groupId, name) : nullptr;
        return s && s->type == 2 && s->endTime && s->endTime <= t ? s : nullptr;
    };
    std::vector<std::int64_t> ids;
    for (const auto& [id, p] : m_positions)
        if (ended(p.accountId, p.symbol))
            ids.push_back(id);
    for (const std::int64_t id : ids) {
        TradePosition p = m_positions.at(id);
        const TradeSymbol& s = *ended(p.accountId, p.symbol);
        const Prices prices = view.Dealing(s);
        // Without a price the position stays open. The next boundary, or the start of the next
        // Advance, tries again.
        if (!prices.Valid())
            continue;
        std::vector<EngineEvent> events;
        if (!CloseWholeByEngine(*Account(p.accountId), p, CloseSide(p.dir, prices), 160, t, events))
            continue;
        m_log.Printf(3, "Position %lld closed: the contract %s ended", static_cast<long long>(p.id), s.name.c_str());
        out.insert(out.end(), events.begin(), events.end());
        accounts.insert(p.accountId);
    }
    ids.clear();
    for (const auto& [id, o] : m_orders)
        if (ended(o.accountId, o.symbol))
            ids.push_back(id);
    if (!ids.empty()) {
        // The orders are cancelled in one transaction, all or none, whereas the positions above
        // are closed one by one so that a failed close does not hold back the rest.
        Change c;
        c.time = t;
        c.processed = t - 1;
        for (const std::int64_t id : ids) {
            TradeOrder o = m_orders.at(id);
            o.status = 5;
            o.comment = "contract ended";
            c.orders.push_back(o);
        }
        // Copied before the commit, which may alter the change it is given; the events below need
        // the orders as they were cancelled.
        const std::vector<TradeOrder> cancelled = c.orders;
        if (Commit(c))
            for (const TradeOrder& o : cancelled) {
                out.push_back(OrderEvent(EngineEvent::kOrderUpdate, o, 0));
                accounts.insert(o.accountId);
            }
    }
    for (const std::int64_t accountId : accounts) {
        EngineEvent account;
        account.code = EngineEvent::kAccountUpdate;
        account.accountId = accountId;
        AccountState a = *Account(accountId);
        ComputeFigures(a, view, nullptr);
        account.account = a;
        out.push_back(account);
    }
}

// The order id and client sequence passed on are 0, as no request stands behind the close.
// CloseInto fills `events` before the commit is known, so a caller must use them only when this
// returns true.
bool TradeEngine::CloseWholeByEngine(const AccountState& a, TradePosition& p, double price, int reason, std::int64_t t,
                                     std::vector<EngineEvent>& events) {
    Change c;
    c.time = t;
    c.processed = t - 1;
    // CloseInto may move the deal counter on before anything is stored. Putting it back after a
    // failure lets the next deal take the unused id.
    const std::int64_t dealIdBefore = m_nextDealId;
    CloseInto(c, c.AccountOf(a), p, p.volume, price, reason, 0, t, 0, events);
    if (Commit(c))
        return true;
    m_nextDealId = dealIdBefore;
    return false;
}
