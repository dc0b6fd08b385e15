#pragma once

// Inside the trade engine (TradeEngine.cpp and TradeEngineClock.cpp): the prices of one instant and what one engine
// event writes, with the small helpers both files use. Not for other components.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PriceSimulator.h"
#include "TradeEngine.h"

namespace trade_engine_detail {

inline constexpr std::int64_t kDay = 86400;

// 0 = Sunday .. 6 = Saturday (1970-01-01 was a Thursday).
inline int WeekdayOf(std::int64_t t) {
    return static_cast<int>(((UtcDayOf(t) / kDay) % 7 + 11) % 7);
}

inline std::string Cut(const std::string& text, size_t max) {
    if (text.size() <= max)
        return text;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n; // never split a UTF-8 sequence
    return text.substr(0, n);
}

inline bool Finite(double v) {
    return std::isfinite(v);
}

inline EngineEvent OrderEvent(std::uint16_t code, const TradeOrder& o, std::uint32_t seq) {
    EngineEvent e;
    e.code = code;
    e.accountId = o.accountId;
    e.packetSeq = seq;
    e.order = o;
    return e;
}

inline EngineEvent PositionEvent(std::uint16_t code, const TradePosition& p, std::uint32_t seq) {
    EngineEvent e;
    e.code = code;
    e.accountId = p.accountId;
    e.packetSeq = seq;
    e.position = p;
    return e;
}

inline EngineEvent DealEvent(const TradeDeal& d, std::uint32_t seq) {
    EngineEvent e;
    e.code = EngineEvent::kDealAdd;
    e.accountId = d.accountId;
    e.packetSeq = seq;
    e.deal = d;
    return e;
}

inline EngineEvent Response(std::int64_t accountId, std::uint16_t answered, std::int64_t id, std::uint32_t result,
                            const std::string& comment, std::uint32_t seq) {
    EngineEvent e;
    e.code = EngineEvent::kSimpleResponse;
    e.accountId = accountId;
    e.packetSeq = seq;
    e.answered = answered;
    e.id = id;
    e.result = result;
    e.comment = comment;
    return e;
}

} // namespace trade_engine_detail

// ---- Price view: the feed prices of one instant ---------------------------------------------------------------

struct TradeEngine::PriceView {
    PriceView(std::shared_ptr<PriceSimulator> simulator, std::int64_t instant)
        : sim(std::move(simulator)), t(instant) {}

    std::shared_ptr<PriceSimulator> sim;
    std::int64_t t = 0;
    std::map<std::uint32_t, std::pair<double, double>> feed; // code -> bid, ask
    // (symbol id, direction) -> ConversionOf at these prices: cleared when the instant or a feed price changes.
    std::map<std::pair<int, int>, trade_rules::Conversion> conversions;

    void MoveTo(std::int64_t instant) {
        t = instant;
        conversions.clear();
    }
    void SetFeed(std::uint32_t code, double bid, double ask) {
        feed[code] = {bid, ask};
        conversions.clear();
    }

    bool Feed(std::uint32_t code, double& bid, double& ask) {
        auto it = feed.find(code);
        if (it == feed.end()) {
            if (!sim)
                return false;
            const int k = sim->Catalog().IndexOf(code);
            if (k < 0)
                return false;
            const SimQuote q = sim->QuoteAt(k, t);
            if (q.last.time == 0)
                return false;
            const int digits = sim->Catalog().instruments[static_cast<size_t>(k)].digits;
            it = feed.emplace(code, std::make_pair(PriceSimulator::ToPrice(q.last.bid, digits),
                                                   PriceSimulator::ToPrice(q.last.ask, digits)))
                     .first;
        }
        bid = it->second.first;
        ask = it->second.second;
        return true;
    }
    trade_rules::Prices Dealing(const TradeSymbol& s) {
        double bid = 0, ask = 0;
        if (!Feed(s.codeId, bid, ask))
            return {};
        return trade_rules::DealingPrices(s, bid, ask);
    }
    bool InHoliday(const TradeSymbol& s) const {
        const Instrument* inst = sim ? sim->Catalog().Find(s.codeId) : nullptr;
        return inst && sim->Catalog().InHoliday(*inst, t);
    }
};

// ---- Change: what one engine event writes ----------------------------------------------------------------------

struct TradeEngine::Change {
    std::vector<TradeOrder> orders;       // inserted or updated
    std::vector<TradePosition> positions; // inserted or updated (status 2: closed)
    std::vector<TradeDeal> deals;
    std::map<std::int64_t, AccountState> accounts; // balance and last deal
    struct Logged {
        std::int64_t accountId = 0;
        std::uint64_t instanceId = 0;
        std::uint32_t seq = 0;
        std::uint16_t answered = 0;
        std::int64_t id = 0;
    };
    std::optional<Logged> logged;
    std::optional<std::pair<std::int64_t, int>> settlement; // time, weekend
    std::int64_t settlementId = 0;
    std::vector<std::tuple<std::int64_t, std::string, double, double>> swapRates;
    std::int64_t time = 0;
    std::int64_t processed = 0; // the engine's processed time to store with the event (0: leave it)

    AccountState& AccountOf(const AccountState& a) { return accounts.try_emplace(a.id, a).first->second; }
};
