/*
 * Each reader prepares one SELECT, pastes the caller's condition into it as SQL text, binds id to
 * its single parameter and turns every fetched row into one wire record. The condition is
 * therefore SQL, and the value it compares with travels through id. Stored integers are cast to
 * the width of the wire field without a range check, so the store must hold values that fit. No
 * row that matches gives an empty list. The readers keep no state between calls and depend on the
 * column order of their own SELECT.
 */
#include "TradeLists.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "MarketCatalog.h"
#include "Store.h"

namespace {

// The symbol's entry list as stored ("0.1,0.5,1"): lot presets, at most the wire's five, positive and finite.
std::vector<double> LotPresets(const std::string& text) {
    // Pieces that are no usable number are skipped, not reported: "0.1,,x,0.5" gives 0.1 and 0.5,
    // and an empty text gives an empty list. Only accepted values count towards the limit.
    std::vector<double> out;
    size_t at = 0;
    while (at < text.size() && out.size() < wire::kMaxLotPresets) {
        const size_t comma = text.find(',', at);
        const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        const double v = std::strtod(part.c_str(), &end);
        // strtod leaves end at the start when it finds no number, which rules out empty and
        // non-numeric pieces. It also accepts "inf" and "nan", hence the isfinite test. Text after
        // a leading number is ignored.
        if (end != part.c_str() && std::isfinite(v) && v > 0)
            out.push_back(v);
        // The last piece has no comma after it. Without this break, at would become npos + 1,
        // which wraps to 0, and the text would be read again from the start.
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return out;
}

} // namespace

// The condition is used with unprefixed column names because symbols is the only table here. Rows
// are read by position, so a column added to or moved in the SELECT needs the same change in the
// reads below.
std::vector<wire::DataSymbol> StoredSymbols(sqlite3* db, const char* where, std::int64_t id) {
    std::vector<wire::DataSymbol> out;
    Statement t(
        db,
        (std::string("SELECT id, group_id, name, source, update_name, enable, digits, contract, spread, "
                     "spread_offset, interest_type, company_id, margin_initial, margin_maintenance, margin_stopout, "
                     "margin_hedged, holiday_margin_initial, holiday_margin_maintenance, holiday_margin_stopout, "
                     "holiday_margin_hedged, min_volume, volume_step, max_volume, entry_list, ml_volume, "
                     "stop_level, max_stop_level, pips_ratio, large_pips_ratio, buy_rate, sale_rate, "
                     "three_day_interest, base_currency, profit_currency, margin_currency, trade_state, start_time, "
                     "end_time, range0, range4, range2, type, dip_name FROM symbols WHERE ") +
         where + " ORDER BY id")
            .c_str());
    t.Bind(1, id);
    while (t.Step()) {
        wire::DataSymbol x;
        // Runs through the columns from 0 in SELECT order. Each read stands in its own statement,
        // so the increments happen in order; one read left out would shift all the fields after
        // it.
        int c = 0;
        x.id = static_cast<std::uint32_t>(t.Int(c++));
        x.Groupid = static_cast<std::uint32_t>(t.Int(c++));
        x.Name = t.Text(c++);
        x.Source = t.Text(c++);
        x.strUpdateName = t.Text(c++);
        x.Enable = static_cast<std::uint8_t>(t.Int(c++));
        x.Digits = static_cast<std::uint8_t>(t.Int(c++));
        x.Contract = static_cast<std::uint32_t>(t.Int(c++));
        x.spread = static_cast<std::int16_t>(t.Int(c++));
        x.spreadOffset = static_cast<std::int16_t>(t.Int(c++));
        x.cInterestType = static_cast<std::uint8_t>(t.Int(c++));
        x.CompanyId = static_cast<std::uint32_t>(t.Int(c++));
        x.marginInitial = static_cast<std::uint32_t>(t.Int(c++));
        x.marginMaintenance = static_cast<std::uint32_t>(t.Int(c++));
        x.marginStopout = static_cast<std::uint32_t>(t.Int(c++));
        x.marginHedged = static_cast<std::uint16_t>(t.Int(c++));
        x.holidayMarginInitial = static_cast<std::uint32_t>(t.Int(c++));
        x.holidayMarginMaintenance = static_cast<std::uint32_t>(t.Int(c++));
        x.holidayMarginStopout = static_cast<std::uint32_t>(t.Int(c++));
        x.holidayMarginHedged = static_cast<std::uint16_t>(t.Int(c++));
        x.minVolume = t.Double(c++);
        x.volumeStep = t.Double(c++);
        x.maxVolume = t.Double(c++);
        // The stored text becomes a list of numbers here, so a symbol with an empty or unusable
        // entry list goes out with no presets.
        x.entries = LotPresets(t.Text(c++));
        x.MlVolume = t.Double(c++);
        x.StopLevel = static_cast<std::uint32_t>(t.Int(c++));
        x.MaxStopL = static_cast<std::uint32_t>(t.Int(c++));
        x.PipsRatio = static_cast<std::uint8_t>(t.Int(c++));
        x.LargePipsRatio = static_cast<std::uint32_t>(t.Int(c++));
        x.buyRate = t.Double(c++);
        x.saleRate = t.Double(c++);
        x.threeDayInterest = static_cast<std::uint8_t>(t.Int(c++));
        x.strBaseCurrency_ = t.Text(c++);
        x.strProfitCurrency_ = t.Text(c++);
        x.marginCurrency = t.Text(c++);
        x.uTradeState = static_cast<std::uint8_t>(t.Int(c++));
        x.starttime = t.Int(c++);
        x.endtime = t.Int(c++);
        x.uRange_ = static_cast<std::uint16_t>(t.Int(c++));
        x.uRangeType4 = static_cast<std::uint16_t>(t.Int(c++));
        x.uRangeType2 = static_cast<std::uint16_t>(t.Int(c++));
        x.type = static_cast<std::uint8_t>(t.Int(c++));
        x.DipName = t.Text(c++);
        // The SELECT has no columns for these two, so both take the symbol's minimum volume.
        x.minLots[0] = x.minLots[1] = x.minVolume;
        out.push_back(std::move(x));
    }
    return out;
}

// The inner join lets the condition select by symbol columns such as the group, and leaves out
// times whose symbol row does not exist. Both tables have an id column, so the condition must use
// the t. and s. prefixes.
std::vector<wire::TradeTimeInfo> StoredTradeTimes(sqlite3* db, const char* where, std::int64_t id, std::int64_t now) {
    std::vector<wire::TradeTimeInfo> out;
    // Worked out once, so that all rows of a list are judged by the same season.
    const int season = MarketCatalog::SeasonOf(now);
    Statement t(db, (std::string("SELECT t.id, t.symbol_id, t.day_of_week, t.start_minute, t.end_minute, t.holiday, "
                                 "t.enable, t.exclude1, t.exclude2, t.season FROM trade_times t JOIN symbols s ON "
                                 "s.id = t.symbol_id WHERE ") +
                     where + " ORDER BY t.id")
                        .c_str());
    t.Bind(1, id);
    while (t.Step()) {
        wire::TradeTimeInfo x;
        x.ID = static_cast<std::uint32_t>(t.Int(0));
        x.SymbolID = static_cast<std::uint32_t>(t.Int(1));
        x.DayOfWeek = static_cast<std::uint8_t>(t.Int(2));
        x.StartTime = static_cast<std::uint16_t>(t.Int(3));
        x.EndTime = static_cast<std::uint16_t>(t.Int(4));
        x.Holiday = static_cast<std::uint8_t>(t.Int(5));
        const std::int64_t rowSeason = t.Int(9);
        // A negative season means the row applies all year. With season 1 in force, rows of season
        // 1 or -1 keep their stored flag, while a row of season 0 is still returned, but with
        // Enable 0.
        x.Enable = static_cast<std::uint8_t>(rowSeason < 0 || rowSeason == season ? t.Int(6) : 0);
        x.cSheetExcluded28 = static_cast<std::uint8_t>(t.Int(7));
        x.cSheetExcluded57 = static_cast<std::uint8_t>(t.Int(8));
        out.push_back(x);
    }
    return out;
}

// Joined with symbols for the same reason as the trading times. The order is by row id, not by
// volume range, so code that needs the tiers by range has to sort them itself.
std::vector<wire::SymbolMarginLevel> StoredTiers(sqlite3* db, const char* where, std::int64_t id) {
    std::vector<wire::SymbolMarginLevel> out;
    Statement t(db, (std::string("SELECT m.id, m.symbol_id, m.range_min, m.range_max, m.margin_init, m.margin_maint, "
                                 "m.hedged_percent, m.modified_time, m.status FROM margin_levels m JOIN symbols s ON "
                                 "s.id = m.symbol_id WHERE ") +
                     where + " ORDER BY m.id")
                        .c_str());
    t.Bind(1, id);
    while (t.Step()) {
        wire::SymbolMarginLevel x;
        x.uID = static_cast<std::uint32_t>(t.Int(0));
        x.symbolid = static_cast<std::uint32_t>(t.Int(1));
        x.RangeMin = t.Double(2);
        x.rangeMax = t.Double(3);
        x.MarginInit = t.Double(4);
        x.MarginMaint = t.Double(5);
        x.HedgedPercent = static_cast<std::uint16_t>(t.Int(6));
        x.ModiTime = t.Int(7);
        x.status = static_cast<std::uint8_t>(t.Int(8));
        out.push_back(x);
    }
    return out;
}

// The enable and deleted flags are copied as stored and filter nothing here: a deleted holiday is
// returned with its mark unless the condition excludes it.
std::vector<wire::HolidayInfo> StoredHolidays(sqlite3* db, const char* where, std::int64_t id) {
    std::vector<wire::HolidayInfo> out;
    Statement h(db, (std::string("SELECT id, from_time, to_time, symbols, enable, name, deleted FROM holidays WHERE ") +
                     where + " ORDER BY id")
                        .c_str());
    h.Bind(1, id);
    // With more rows than the wire allows, those with the lowest ids are kept and the rest are
    // dropped silently.
    while (h.Step() && out.size() < wire::kMaxHolidays) {
        wire::HolidayInfo x;
        x.ID = static_cast<std::uint32_t>(h.Int(0));
        x.FromTime = h.Int(1);
        x.ToTime = h.Int(2);
        x.SymbolList = h.Text(3);
        x.Enable = static_cast<std::uint8_t>(h.Int(4));
        x.name = h.Text(5);
        x.Deleted = static_cast<std::uint8_t>(h.Int(6));
        out.push_back(x);
    }
    return out;
}
