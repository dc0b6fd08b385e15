/*
 * Answers whether a product is on holiday, in session or in which quote state by putting the
 * server clock's time to the CTradeData singleton, and keeps no state of its own.
 */
#include "marketdata/TradingSessionChecks.h"

#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "tradedata/ProductRule.h"
#include "tradedata/TradeData.h"

bool IsProductOnHoliday(const std::string& symbol) {
    const std::int64_t now = GetServerTime();
    if (now == 0 || symbol.empty())
        return false;
    const CString text = AnsiToCString(symbol);
    for (const ZEP4_HOLIDAY_INFO* h : CTradeData::GetInstance()->GetHolidayList()) {
        if (h->Deleted || h->Enable == 0)
            continue;
        // Both ends of the holiday's time range count as inside it.
        if (h->FromTime <= now && now <= h->ToTime && h->SymbolList.Find(text.GetString()) >= 0)
            return true;
    }
    return false;
}

bool IsInTradingSessionNow(std::uint32_t symbolId) {
    return IsInTradingSessionAt(symbolId, GetServerTime());
}

bool IsInTradingSessionAt(std::uint32_t symbolId, std::int64_t now) {
    if (now == 0)
        return false;
    TimeParts parts;
    const int weekday = TimeToParts(now, &parts);
    // The store is asked by weekday and minute of the day, so 13:45 is passed as 825 and seconds
    // play no part.
    return CTradeData::GetInstance()->HasSessionAt(symbolId, weekday, parts.nHour * 60 + parts.nMinute);
}

int GetCodeQuoteStatus(int codeId) {
    CKBItem rule;
    if (!CTradeData::GetInstance()->GetQuoteStatus(codeId, rule))
        return 3;
    return rule.m_nState;
}
