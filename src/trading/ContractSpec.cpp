/*
 * Builds the JSON description of one product's trading terms and hands it over as a buffer the
 * caller owns. BuildContractSpecJson resolves the code id in the market dictionary first, then
 * among the trade products, and fills its outputs only after both succeed. Texts by id and
 * fixed-decimal figures pass through small helpers that turn them into the UTF-8 jsoncpp works
 * with. The weekly hours come from BuildWeekTradeTimes, which moves each session into the display
 * zone and splits it when it crosses midnight.
 */
#include "trading/ContractSpec.h"

#include <json/json.h>

#include "core/ClientConfig.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/SystemTime.h"
#include "textres/TextRes.h"
#include "tradedata/TradeData.h"

namespace {

std::string Utf8(const CString& text) {
    return CStringToUtf8(text);
}

std::string Text(UINT id) {
    return Utf8(CTextRes::GetInstance()->LoadStringW(id));
}

std::string Format2(double v) {
    CString text;
    text.Format(u"%.2f", v);
    return Utf8(text);
}

// These literals go into the JSON without conversion, unlike the texts loaded by id, so the narrow
// strings of this source have to be UTF-8.
const char* TradeStatusText(int reason) {
    switch (reason) {
    case 0:
        return "不可交易";
    case 1:
        return "可交易";
    case 2:
        return "参考行情";
    case 3:
        return "仅平仓";
    case TRADE_REASON_UNKNOWN:
        return "找不到该产品信息";
    case TRADE_REASON_EXPIRED:
        return "产品逾期";
    case TRADE_REASON_CLOSED:
        return "非交易时间段";
    default:
        return "未知";
    }
}

// The end of a day is passed as 1440 and prints as "24:00", which keeps it apart from the "00:00"
// that opens the next day's piece.
void AppendPiece(CString& text, int start, int end) {
    text.AppendFormat(u"%s-%s. ", FormatMinutes(start), FormatMinutes(end));
}

} // namespace

CString FormatMinutes(int minutes) {
    // A negative count wraps instead of printing a sign: -60 becomes 65476 and gives "1091:16".
    // Callers therefore bring the minutes into the day first.
    const unsigned m = static_cast<std::uint16_t>(minutes);
    CString text;
    text.Format(u"%02u:%02u", m / 60, m % 60);
    return text;
}

void BuildWeekTradeTimes(const std::vector<ZEP4_TRADETIME_INFO>& list, CString texts[7], std::uint32_t symbolId) {
    for (int i = 0; i < 7; ++i)
        texts[i].Empty();
    // The zone is in hours and the sessions in minutes: zone 8 gives an offset of 480.
    const int offset = GetDisplayTimeZone() * 60;
    for (const ZEP4_TRADETIME_INFO& r : list) {
        if (r.SymbolID != symbolId || !r.Enable || r.Holiday || r.cSheetExcluded28 || r.cSheetExcluded57)
            continue;
        // A weekday stored as 7 folds to index 0, the Sunday entry.
        int day = r.DayOfWeek % 7;
        // The shifted times stay signed, because the branches below recognise the previous day by
        // a negative value.
        int start = static_cast<std::int16_t>(r.StartTime + offset);
        int end = static_cast<std::int16_t>(r.EndTime + offset);
        // The whole session falls on the next day: 1200-1380 with offset 480 becomes 1680-1860,
        // then 04:00-07:00 one day later. Saturday (6) wraps to Sunday (0).
        if (start > 1440) {
            start -= 1440;
            end -= 1440;
            day = (day + 1) % 7;
        } else if (end > 1440) {
            // The session crosses midnight: 900-1200 with offset 480 becomes 1380-1680, so
            // 23:00-24:00 is written here and 00:00-04:00 is left for the common append on the
            // next day.
            AppendPiece(texts[day], start, 1440);
            start = 0;
            end -= 1440;
            day = (day + 1) % 7;
        } else if (end < 0) {
            // The whole session falls on the previous day: 60-240 with offset -300 becomes -240 to
            // -60, then 20:00-23:00. Adding 6 before the modulo steps back one day without a
            // negative index.
            start += 1440;
            end += 1440;
            day = (day + 6) % 7;
        } else if (start < 0) {
            // The session began the day before: 60-600 with offset -300 becomes -240 to 300, so
            // 00:00-05:00 stays on this day and 20:00-24:00 goes to the previous one.
            AppendPiece(texts[day], 0, end);
            start += 1440;
            end = 1440;
            day = (day + 6) % 7;
        }
        AppendPiece(texts[day], start, end);
    }
    for (int i = 0; i < 7; ++i)
        OutputDebugString(texts[i] + u"\r\n");
}

bool BuildContractSpecJson(int codeId, std::unique_ptr<char[]>& buffer, int& length) {
    SymbolInfo entry;
    if (!CData::GetInstance()->m_dict.GetCodeInfo(codeId, entry))
        return false;
    CTradeData* pData = CTradeData::GetInstance();
    const TradeProduct* p = pData->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(codeId)));
    if (!p || !p->pSymbol)
        return false;
    const ZEP4_DATA_SYMBOL& s = *p->pSymbol;
    CClientConfig* pConfig = CClientConfig::GetInstance();

    Json::Value root(Json::objectValue);
    root["symbolID"] = Json::UInt(s.id);
    root["showName"] = Utf8(CString(entry.szName));
    const int spreadMode = pConfig->GetIniInt(u"FUNCCTL", u"uspread-float", 0);
    // Setting 2 forces the floating text and 1 forces the other; with any other value, the default
    // 0 included, a non-zero spread in the symbol counts as floating.
    const bool bFloating = spreadMode == 2 || (spreadMode != 1 && s.spread != 0);
    root["pointDiff"] = Text(bFloating ? 63500 : 63387);
    root["digits"] = Json::Int(s.Digits);
    // A pips ratio of 0 counts as 1: the distance is never divided by zero.
    const std::uint32_t pips = s.GetPipsRatio() == 0 ? 1 : s.GetPipsRatio();
    CString format;
    // The format string is itself formatted: if CountExtraDigits gives 1 for a ratio of 10, the
    // result is "%.1f" and a stop level of 25 prints as "2.5".
    format.Format(u"%%.%df", CountExtraDigits(pips));
    CString figure;
    figure.Format(format.GetString(), static_cast<double>(s.StopLevel) / pips);
    CString range;
    range.Format(CTextRes::GetInstance()->LoadStringW(64781), figure.GetString()); // "%s points"
    root["minSLRange"] = Utf8(range);
    root["contractSize"] = Format2(s.Contract);
    // For types 4 and 5 the base and profit currency keys stay in the object with empty strings;
    // the margin currency is written regardless.
    const bool bNoCurrencies = entry.cType0 == 4 || entry.cType0 == 5;
    root["baseCurrency"] = bNoCurrencies ? std::string() : Utf8(s.strBaseCurrency_);
    root["profitCurrency"] = bNoCurrencies ? std::string() : Utf8(s.strProfitCurrency_);
    root["marginCurrency"] = Utf8(s.marginCurrency);
    root["marginInitial"] = Json::UInt(s.marginInitial);
    root["marginHedged"] = Json::Int(s.marginHedged);
    root["marginMaintenance"] = Json::UInt(s.marginMaintenance);
    root["marginStopout"] = Json::UInt(s.marginStopout);
    root["holidayMarginInitial"] = Json::UInt(s.holidayMarginInitial);
    root["holidayMarginHedged"] = Json::Int(s.holidayMarginHedged);
    root["holidayMarginMaintenance"] = Json::UInt(s.holidayMarginMaintenance);
    root["holidayMarginStopout"] = Json::UInt(s.holidayMarginStopout);
    root["specialMarginInitial"] = Json::UInt(s.specialMarginInitial);
    root["specialMarginHedged"] = Json::Int(s.specialMarginHedged);
    root["specialMarginMaintenance"] = Json::UInt(s.specialMarginMaintenance);
    root["specialMarginStopout"] = Json::UInt(s.specialMarginStopout);
    // The six entries from here to orderType are the same for every product; none of them reads
    // the symbol.
    root["useLevelMargin"] = true;
    root["tradeLicense"] = Text(63372);
    root["tradeMode"] = Text(63384);
    root["orderValidRange"] = Text(63381);
    root["deal"] = "全部/取消";
    root["orderType"] = "所有";
    root["minVolume"] = Format2(s.minVolume);
    root["maxVolume"] = Format2(s.maxVolume);
    root["volumeStep"] = Format2(s.volumeStep);
    root["symbolType"] = Json::Int(s.type);
    root["interestType"] = Text(s.type != 2 && s.cInterestType != 0 ? 63360 : 63375);
    CString rate;
    // The rate is printed as stored, without scaling: 1.5 gives "1.50%".
    rate.Format(u"%.2f%%", s.buyRate);
    root["buyRate"] = Utf8(rate);
    rate.Format(u"%.2f%%", s.saleRate);
    root["saleRate"] = Utf8(rate);
    // Sunday to Saturday are texts 64772 to 64778.
    root["threeDayInterest"] = s.threeDayInterest < 7 ? Text(64772 + s.threeDayInterest) : std::string();
    // Preset so that the status reads as an unknown product if GetTradeState leaves the reason
    // unwritten.
    int reason = TRADE_REASON_UNKNOWN;
    pData->GetTradeState(CStringToAnsi(p->strDisplayName), &reason);
    root["tradeStatus"] = TradeStatusText(reason);
    root["showEndTime"] = pConfig->GetIniInt(u"FUNCCTL", u"endtime-show", 1) != 0;
    // The key is left out, not written empty, unless both times are set.
    if (s.starttime != 0 && s.endtime != 0)
        root["endTime"] = Utf8(FormatServerTime(s.endtime));
    std::vector<ZEP4_TRADETIME_INFO> list;
    for (const ZEP4_TRADETIME_INFO* r : pData->GetTradeTimeList())
        list.push_back(*r);
    CString week[7];
    BuildWeekTradeTimes(list, week, s.id);
    // The array has seven elements whatever the schedule, so the index is the weekday; a day
    // without sessions is an empty string.
    Json::Value times(Json::arrayValue);
    for (const CString& day : week)
        times.append(Utf8(day));
    root["tradeTime"] = times;

    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, root);
    length = static_cast<int>(text.size());
    buffer = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), buffer.get());
    return true;
}
