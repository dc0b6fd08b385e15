/*
 * Turns the feed's minute pages and single quotes into gap-free minute slots per code and day, and
 * copies those days out for charts. SaveUptrendPage creates the entries; UpdateFromQuote stores no
 * prices for a code or day that no page has filed. Both fill minutes without trades by repeating
 * the previous price and average, and ReadDay does the same when a chart reads a series that lags
 * the clock. GetUptrend walks the stored days through GetOneDay and ReadDay, and CalcIndicator
 * works from the copied window. Slots, session cache and indicator buffer are shared under m_lock;
 * windows are notified after its release.
 */
#include "marketdata/UptrendData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketTime.h"
#include "marketdata/ServerClock.h"
#include "marketdata/TradeSessions.h"

namespace {

constexpr DWORD kDay = 86400;

bool NearZero(double v) {
    return std::fabs(v) < 1e-8;
}

// The bounds are tested before the cast because converting a float outside the int32 range is
// undefined. 2147483647 has no exact float and becomes 2147483648, so >= turns away the first
// value that would overflow. The fraction is cut towards zero: 12.9 gives 12 and -12.9 gives -12.
std::int32_t Truncated(float v) {
    if (!std::isfinite(v) || v >= 2147483647.0f || v <= -2147483648.0f)
        return 0;
    return static_cast<std::int32_t>(v);
}

float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// A slot of a new day: every bit set.
MinuteRow EmptySlot() {
    return MinuteRow{0xFFFFFFFFu, wire::kNoValue, wire::kNoValue, wire::kNoValue, -1};
}

// The day start the slot times of a day stamp count from (one day earlier while "uptrend-1day" is on).
DWORD SlotBase(DWORD day, bool shift) {
    return shift ? day - kDay : day;
}

// The current amount and total amount of a quote, for the average price of market kinds 1 to 3.
float QuoteTotalAmount(const wire::FeedQuote& quote) {
    return Finite(quote.fAmount);
}

} // namespace

bool CUptrendData::OneDayShiftAt(DWORD t) {
    const std::int64_t minute = t / 60;
    if (minute != m_nShiftMinute) {
        m_bShift = IsUptrendOneDayShift();
        m_nShiftMinute = minute;
    }
    return m_bShift;
}

void CUptrendData::Clear() {
    CMyLock lock(&m_lock);
    m_mapCodes.clear();
}

void CUptrendData::EvictOldestCode() {
    EvictLeastTouchedCode(m_mapCodes);
}

// Merges the page's rows, which have to be in ascending time order, with the minute grid of the
// day's sessions. Slots from 0 to the last due minute are rewritten in place, so a repeated page
// replaces the earlier series, including minutes that came from quotes.
bool CUptrendData::SaveUptrendPage(int nCode, DWORD dwDay, const wire::UptrendPage* pPage) {
    if (pPage == nullptr)
        return false;
    CData* data = CData::GetInstance();
    SymbolInfo info;
    if (!data->m_dict.GetCodeInfo(nCode, info))
        return false;
    const bool forex = info.cMarketKind == 4 || info.cMarketKind == 8;
    const bool shift = IsUptrendOneDayShift();
    {
        CMyLock lock(&m_lock);
        if (m_mapCodes.find(nCode) == m_mapCodes.end())
            EvictOldestCode();
        CodeEntry& code = m_mapCodes[nCode];
        const DWORD now = GetMarketTime();
        code.dwTouched = now;
        std::unique_ptr<StoredDay>& slot = code.days[dwDay];
        if (!slot) {
            slot = std::make_unique<StoredDay>();
            slot->slots.fill(EmptySlot());
        }
        StoredDay& day = *slot;
        std::copy(std::begin(pPage->nKept), std::end(pPage->nKept), day.nKept);
        day.dwDay = pPage->nDay;
        day.fClose = pPage->fClose;
        // The reference price seeds the first slot and the range, so without one no grid is built;
        // the copied page fields stay and a new day keeps nCount 0.
        if (!NearZero(pPage->fClose)) {
            TradeSessionRecord record;
            data->GetTradeSessionsAt(nCode, &record, dwDay);
            const wire::UptrendPageRow* rows = pPage->Rows();
            const std::uint32_t count = pPage->nCount;
            int last = 0;
            // The end of the day's last session counts from the day stamp: a session opening the evening before
            // ends on the stamp's own date (counted from the shifted slot base it would lie a day early, and the
            // current day would be filled to its end hours ahead of the clock).
            const DWORD lastEnd = data->GetLastSessionEnd(nCode, dwDay, dwDay);
            // A finished day is filled to its last session minute whether or not the page reaches
            // it: 240 session minutes give last = 239.
            if (lastEnd != 0 && lastEnd < now) {
                last = CountSessionMinutesOf(record) - 1;
            } else if (count > 0) {
                // A running day ends at the page's last row, or at the clock if that is later and
                // inside a session. With a last row at 10:05 and the clock at 10:08, three more
                // minutes are carried. Between sessions the clock is ignored.
                DWORD t = rows[count - 1].nTime;
                if (t < now && !IsOutsideSessionsOf(record, now))
                    t = now;
                last = MinuteIndexIn(record, t);
            }
            last = std::clamp(last, 0, kUptrendDaySlots - 1);

            const std::int32_t carriedInteger = count > 0 ? Truncated(rows[0].fVolume) : 0;
            const DWORD base = SlotBase(dwDay, shift);
            float high = pPage->fClose;
            float low = pPage->fClose;
            float maxVolume = 0.0f;
            std::uint32_t next = 0;
            for (int i = 0; i <= last; ++i) {
                MinuteRow& out = day.slots[static_cast<std::size_t>(i)];
                bool filled = false;
                // Walks rows and slots together. A row for a later minute stays at next until the
                // walk gets there. Of two rows in the same minute the first fills the slot, and
                // the second then has index < i at the following slot and is dropped.
                while (next < count) {
                    const wire::UptrendPageRow& in = rows[next];
                    const int index = MinuteIndexIn(record, in.nTime);
                    if (index < 0 || index < i) {
                        ++next; // outside the sessions, or behind the walk: dropped
                        continue;
                    }
                    if (index == i) {
                        out.dwTime = in.nTime;
                        out.fPrice = in.fPrice;
                        out.fAverage = in.fAverage;
                        out.fVolume = in.fVolume;
                        out.nVolume = Truncated(in.fVolume);
                        ++next;
                        filled = true;
                    }
                    break;
                }
                if (!filled) {
                    const MinuteRow* prev = i > 0 ? &day.slots[static_cast<std::size_t>(i - 1)] : nullptr;
                    out.fPrice = prev ? prev->fPrice : pPage->fClose;
                    out.fAverage = prev ? prev->fAverage : pPage->fClose;
                    out.fVolume = 0.0f;
                    out.nVolume = carriedInteger;
                    out.dwTime = TimeOfMinuteIndexIn(record, base, i);
                }
                high = std::max(high, out.fPrice);
                low = std::min(low, out.fPrice);
                if (!forex) {
                    high = std::max(high, out.fAverage);
                    low = std::min(low, out.fAverage);
                }
                maxVolume = std::max(maxVolume, out.fVolume);
            }
            day.fHigh = high;
            day.fLow = low;
            day.fMaxVolume = maxVolume;
            day.nCount = last + 1;
        }
    }
    NotifyWnds(UPTREND_CODE_SERIES, nCode);
    CData::GetInstance()->NotifyQuoteReset();
    return true;
}

void CUptrendData::UpdateFromQuote(int nCode, wire::FeedQuote* pQuote) {
    if (pQuote == nullptr || pQuote->nTime <= 0 || !std::isfinite(pQuote->fPrice))
        return;
    CData* data = CData::GetInstance();
    bool changed = false;
    {
        CMyLock lock(&m_lock);
        const auto codeIt = m_mapCodes.find(nCode);
        if (codeIt == m_mapCodes.end())
            return;
        CodeEntry& code = codeIt->second;
        code.dwTouched = GetMarketTime();
        DWORD t = static_cast<DWORD>(pQuote->nTime);
        const DWORD dayStart = m_tradingDays.DayOf(t);
        const auto dayIt = code.days.find(dayStart);
        if (dayIt == code.days.end())
            return;
        StoredDay& day = *dayIt->second;
        const std::int64_t minute = t / 60;
        const unsigned version = data->CodeTimeVersion();
        // The sessions are looked up again when the quote's minute or the code-time version
        // differs from the cached pair; the version lets newly filed open times count within the
        // same minute.
        if (code.nSessionsMinute != minute || code.nSessionsVersion != version) {
            data->GetTradeSessionsAt(nCode, &code.sessions, 0);
            code.nSessionsMinute = minute;
            code.nSessionsVersion = version;
        }
        const TradeSessionRecord& record = code.sessions;
        if (IsOutsideSessionsOf(record, t))
            return;
        // The quote goes into the slot after its own minute, so one in a session's last minute
        // would land past the end. If 15:00:00 is already outside, a quote at 14:59:30 becomes
        // 14:58:30 and goes to the slot stamped 14:59:00.
        if (IsOutsideSessionsOf(record, t - t % 60 + 60)) {
            t -= 60;
            pQuote->nTime = static_cast<std::int32_t>(t);
        }
        const int g = MinuteIndexIn(record, t);
        // Slot g + 1 is written below, so g may be at most 1538 for an array of 1,540.
        if (g < 0 || g + 1 >= kUptrendDaySlots)
            return;
        const DWORD base = SlotBase(dayStart, OneDayShiftAt(t));
        // Fills the minutes since the last stored slot. With nCount 5 and g 7, slots 5 to 7 repeat
        // slot 4 with no volume, the quote goes into slot 8 and nCount becomes 9.
        for (int i = std::max(day.nCount, 0); i <= g; ++i) {
            MinuteRow& out = day.slots[static_cast<std::size_t>(i)];
            const MinuteRow* prev = i > 0 ? &day.slots[static_cast<std::size_t>(i - 1)] : nullptr;
            out.fPrice = prev ? prev->fPrice : day.fClose;
            out.fAverage = prev ? prev->fAverage : day.fClose;
            out.fVolume = 0.0f;
            out.nVolume = -1;
            out.dwTime = TimeOfMinuteIndexIn(record, base, i);
        }
        MinuteRow& slot = day.slots[static_cast<std::size_t>(g + 1)];
        const float volume = Finite(pQuote->fCurVolume);
        // The first quote of a minute sets the slot afresh, overwriting whatever an unused slot
        // held, and stamps it with the minute's end: 10:00:20 gives 10:01:00. Later quotes of that
        // minute replace the price and add their volume.
        if (g + 1 >= day.nCount) {
            slot.dwTime = t - t % 60 + 60;
            slot.fPrice = pQuote->fPrice;
            slot.fVolume = volume;
        } else {
            slot.fPrice = pQuote->fPrice;
            slot.fVolume += volume;
        }
        const int kind = static_cast<int>((pQuote->dwTypeWord >> 16) & 0xFF);
        if (kind >= 1 && kind <= 3) {
            const float total = Finite(pQuote->fVolume);
            // The volume is rounded to four decimals first, so a total such as 0.00004 counts as
            // none and the average of the slot before is reused instead of dividing by almost
            // nothing.
            if (std::fabs(std::round(static_cast<double>(total) * 10000.0) / 10000.0) > 1e-5)
                slot.fAverage = QuoteTotalAmount(*pQuote) / total;
            else
                slot.fAverage = g >= 0 ? day.slots[static_cast<std::size_t>(g)].fAverage : slot.fPrice;
        } else {
            slot.fAverage = pQuote->fPrice;
        }
        slot.nVolume = -1;
        day.fHigh = std::max(day.fHigh, std::max(slot.fPrice, slot.fAverage));
        day.fLow = std::min(day.fLow, std::min(slot.fPrice, slot.fAverage));
        day.fMaxVolume = std::max(day.fMaxVolume, slot.fVolume);
        day.nCount = g + 2;
        changed = true;
    }
    if (changed)
        NotifyWnds(UPTREND_CODE_EXTENDED, nCode);
}

// Runs with m_lock held by GetOneDay. Reading can also write: missing minutes are added to the
// stored day itself, so the next read only has to add the minutes since.
bool CUptrendData::ReadDay(int nCode, CodeEntry& code, StoredDay& day, TimeShareDay* pOut) {
    CData* data = CData::GetInstance();
    code.dwTouched = GetMarketTime();
    std::copy(std::begin(day.nKept), std::end(day.nKept), pOut->nKept);
    pOut->dwDay = day.dwDay;
    pOut->fClose = day.fClose;
    if (NearZero(day.fClose))
        return true;
    TradeSessionRecord record;
    data->GetTradeSessionsAt(nCode, &record, day.dwDay);
    const DWORD base = SlotBase(day.dwDay, IsUptrendOneDayShift());
    if (day.nCount <= 0) {
        MinuteRow& first = day.slots[0];
        first.fPrice = first.fAverage = day.fClose;
        first.fVolume = 0.0f;
        first.dwTime = TimeOfMinuteIndexIn(record, base, 0);
        day.nCount = 1;
    }
    // A series the quotes stopped extending is carried on to the present minute.
    const DWORD now = GetMarketTime();
    const MinuteRow& lastSlot = day.slots[static_cast<std::size_t>(day.nCount - 1)];
    // True once the last slot is stamped more than 60 s before now. Stamp 10:00:00 at clock
    // 10:01:00 compares 10:02:00 with 10:02:00 and fails; one second later the test passes.
    if (lastSlot.dwTime + 120 < now + 60) {
        DWORD target = now + 60;
        if (IsOutsideSessionsOf(record, target))
            target = SessionStartOf(nCode, target, day.dwDay);
        if (target != 0) {
            const int upTo = std::min(MinuteIndexIn(record, target), kUptrendDaySlots - 1);
            for (int i = day.nCount; i <= upTo; ++i) {
                const MinuteRow& prev = day.slots[static_cast<std::size_t>(i - 1)];
                MinuteRow& out = day.slots[static_cast<std::size_t>(i)];
                out.fPrice = prev.fPrice;
                out.fAverage = prev.fAverage;
                out.fVolume = 0.0f;
                out.dwTime = prev.dwTime + 60;
                day.nCount = i + 1;
            }
        }
    }
    // At most the chart's buffer and never past the day's slots.
    const int copy = std::min({day.nCount, static_cast<int>(pOut->rows.size()), kUptrendDaySlots});
    std::copy_n(day.slots.begin(), copy, pOut->rows.begin());
    pOut->nCount = copy;
    pOut->fHigh = day.fHigh;
    pOut->fLow = day.fLow;
    pOut->fMaxVolume = day.fMaxVolume;
    // Display range: a flat series still gets some height.
    const double close = day.fClose;
    // Only the chart's copy is stretched; the stored low is untouched. With close 2, high 2.01 and
    // low 2.00, r is 0.005, below the 0.01 of this price band, so the low becomes 2.01 * 0.99 =
    // 1.9899. From 5 upwards only an exactly flat day is changed.
    const double r = NearZero(pOut->fLow) ? 0.0 : (pOut->fHigh - pOut->fLow) / pOut->fLow;
    if (close < 0.5 && r < 0.03)
        pOut->fLow = pOut->fHigh * 0.97f;
    else if (close >= 0.5 && close < 5 && r < 0.01)
        pOut->fLow = pOut->fHigh * 0.99f;
    else if (close >= 5 && pOut->fHigh == pOut->fLow)
        pOut->fLow = pOut->fHigh * 0.99f;
    if (NearZero(pOut->fMaxVolume))
        pOut->fMaxVolume = 1.0f;
    return true;
}

bool CUptrendData::GetOneDay(int nCode, DWORD dwDay, TimeShareDay* pOut) {
    if (pOut == nullptr)
        return false;
    SymbolInfo info;
    if (!CData::GetInstance()->m_dict.GetCodeInfo(nCode, info))
        return false;
    FillWindowHeader(info, pOut->strName, pOut->strCode, pOut->cType);
    std::fill(pOut->rows.begin(), pOut->rows.end(), MinuteRow{});
    pOut->fHigh = pOut->fLow = pOut->fMaxVolume = 0.0f;
    pOut->nCount = 0;
    CMyLock lock(&m_lock);
    const auto code = m_mapCodes.find(nCode);
    if (code == m_mapCodes.end())
        return false;
    const auto day = code->second.days.find(dwDay);
    if (day == code->second.days.end())
        return false;
    return ReadDay(nCode, code->second, *day->second, pOut);
}

bool CUptrendData::GetUptrend(int nCode, DWORD dwDay, int n, TimeShareWindow* pWindow, BarRequester* pRequester,
                              bool bRequest, bool bKeepDay) {
    if (pWindow == nullptr)
        return false;
    SymbolInfo info;
    if (!CData::GetInstance()->m_dict.GetCodeInfo(nCode, info))
        return false;
    const bool given = dwDay != 0;
    DWORD day = given ? dwDay : TradingDayStart(GetMarketTime());
    if (bRequest) {
        const DWORD kind = KindWordOf(info);
        if (pRequester != nullptr)
            CancelDataRequest(pRequester->nPrevId, kind, nCode);
        // With neither a given day nor bKeepDay, both the request and the read below start one
        // calendar day earlier.
        if (!given && !bKeepDay)
            day -= kDay;
        if (n != 0) {
            wire::UptrendRequest request;
            request.nId = pRequester ? pRequester->nNewId : 0;
            request.dwKindWord = kind;
            request.nCodeId = nCode;
            request.nStartDay = day;
            request.sCount = static_cast<std::int16_t>(std::clamp(n, -32768, 32767));
            CDataInterface::GetInstance()->RequestUptrend(request);
        }
    }
    // Taken only after the feed was asked, so the request does not hold up the store. The read
    // uses what is stored at that moment; a page filed later is announced with
    // UPTREND_CODE_SERIES.
    CMyLock lock(&m_lock);
    const auto code = m_mapCodes.find(nCode);
    if (code == m_mapCodes.end())
        return false;
    auto& days = code->second.days;
    code->second.dwTouched = GetMarketTime();
    auto it = days.find(day);
    if (it == days.end()) {
        // A day the caller named must be stored. The default day falls back to the newest stored
        // one, the last key of the ordered map.
        if (given || days.empty())
            return false;
        it = std::prev(days.end());
    }
    TimeShareSummary& summary = pWindow->summary;
    summary = TimeShareSummary{};
    // n = 3 reads up to three days, 0 one, -4 up to four, and 25 is cut to the ten records of the
    // window.
    const int wanted = std::min(n >= 1 ? n : std::max(1, -n), kUptrendMaxDays);
    int filled = 0;
    while (filled < wanted) {
        TimeShareDay& out = pWindow->days[filled];
        // GetOneDay takes the same lock again and neither adds nor removes days, so the iterator
        // stays valid.
        if (!GetOneDay(nCode, it->first, &out))
            break;
        ++filled;
        if (n >= 1) {
            if (++it == days.end())
                break;
        } else {
            if (it == days.begin())
                break;
            --it;
        }
    }
    summary.nDays = filled;
    for (int i = 0; i < filled; ++i) {
        const TimeShareDay& d = pWindow->days[i];
        summary.fHigh = i == 0 ? d.fHigh : std::max(summary.fHigh, d.fHigh);
        summary.fLow = i == 0 ? d.fLow : std::min(summary.fLow, d.fLow);
        summary.fMaxVolume = std::max(summary.fMaxVolume, d.fMaxVolume);
    }
    // The newest day is the last record when reading forwards and record 0 when reading backwards.
    if (filled > 0)
        summary.fClose = n >= 1 ? pWindow->days[filled - 1].fClose : pWindow->days[0].fClose;
    return true;
}

void CUptrendData::ClearData(int nCode) {
    wire::ClearDataRequest request;
    request.nKind = 1;
    request.nPeriod = 0;
    request.nCodeId = nCode;
    CDataInterface::GetInstance()->ClearData(request);
    CMyLock lock(&m_lock);
    m_mapCodes.erase(nCode);
}

bool CUptrendData::CalcIndicator(const CString& strName, const TimeShareWindow* pWindow, IndicatorResult* pResult) {
    if (pWindow == nullptr || pWindow->summary.nDays < 0)
        return false;
    CMyLock lock(&m_lock);
    const int days = std::min(pWindow->summary.nDays, kUptrendMaxDays);
    std::size_t total = 0;
    for (int d = 0; d < days; ++d)
        total += static_cast<std::size_t>(std::max(pWindow->days[d].nCount, 0));
    if (m_vecRows.size() < total)
        m_vecRows.resize(total);
    std::fill(m_vecRows.begin(), m_vecRows.end(), BarRow{});
    std::size_t k = 0;
    // A window read with n < 1 holds its newest day first, so walking backwards hands the minutes
    // over in time order.
    for (int d = days - 1; d >= 0; --d) {
        const TimeShareDay& day = pWindow->days[d];
        for (int i = 0; i < day.nCount && i < static_cast<int>(day.rows.size()); ++i) {
            const MinuteRow& m = day.rows[static_cast<std::size_t>(i)];
            BarRow& row = m_vecRows[k++];
            row.m_fOpen = row.m_fHigh = row.m_fLow = row.m_fClose = m.fPrice;
            row.m_fVolume = m.fVolume;
            row.m_dwTime = m.dwTime;
        }
    }
    // k is passed instead of the vector's size because the reused buffer may be longer than this
    // window needs. The lock stays held since other callers share the rows.
    return CData::GetInstance()->m_kline.CalcIndicator(strName, m_vecRows.data(), 0, 0, static_cast<int>(k), 0,
                                                       pResult);
}
