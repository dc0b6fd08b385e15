#include "marketdata/KLineData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "core/ClientConfig.h"
#include "core/LogWriter.h"
#include "formula/FormularCompute.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketTime.h"
#include "marketdata/ServerClock.h"
#include "marketdata/TradeSessions.h"

namespace {

constexpr int kWindowMargin = 1000; // rows served around the visible window
constexpr int kMinBarRequest = 500;
constexpr DWORD kEightHours = 28800;
// Live periods, in the order a quote is folded into them.
constexpr int kLivePeriods[] = {PERIOD_MIN1, PERIOD_MIN5, PERIOD_DAY, PERIOD_MIN60};

float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// A stored bar takes a page row's time, prices and volume.
void TakePageBar(BarRow& row, const wire::BarPageRow& in) {
    row.m_dwTime = in.nTime;
    row.m_fOpen = in.fOpen;
    row.m_fHigh = in.fHigh;
    row.m_fLow = in.fLow;
    row.m_fClose = in.fClose;
    row.m_fVolume = in.fVolume;
}

// The page volume as the integer volume: truncated toward zero, 0 for a value that has no integer.
std::int32_t TruncatedVolume(float v) {
    if (!std::isfinite(v) || v >= 2147483647.0f || v <= -2147483648.0f)
        return 0;
    return static_cast<std::int32_t>(v);
}

std::tm UtcFields(DWORD t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    return tm;
}

// The current amount of a pushed quote for market kinds 1 to 3; 0 for the others.
float QuoteAmount(const wire::FeedQuote& quote) {
    const int kind = static_cast<int>((quote.dwTypeWord >> 16) & 0xFF);
    int offset = -1; // within the kind-dependent part, which starts at 64
    if (kind == 1)
        offset = 72 - 64;
    else if (kind == 2)
        offset = 84 - 64;
    else if (kind == 3)
        offset = 76 - 64;
    if (offset < 0)
        return 0.0f;
    float v = 0.0f;
    std::memcpy(&v, quote.kind.bytes + offset, sizeof v);
    return Finite(v);
}

// The rows of a period, ascending by time: the index of the row of a time, or -1.
int FindBar(const std::vector<BarRow>& bars, DWORD t) {
    const auto it =
        std::lower_bound(bars.begin(), bars.end(), t, [](const BarRow& r, DWORD v) { return r.m_dwTime < v; });
    return it != bars.end() && it->m_dwTime == t ? static_cast<int>(it - bars.begin()) : -1;
}

// Index of the first row later than t.
int UpperBar(const std::vector<BarRow>& bars, DWORD t) {
    return static_cast<int>(
        std::upper_bound(bars.begin(), bars.end(), t, [](DWORD v, const BarRow& r) { return v < r.m_dwTime; }) -
        bars.begin());
}

// Stores a row under its time, replacing a row stored there (quotes and derived bars mostly append). Every row
// before `from` is older than the row (a walk storing rows in ascending times passes the index after its last row,
// which finds the place of a rebuilt bar without a search). Returns the index after the row.
std::size_t PutBar(std::vector<BarRow>& bars, const BarRow& row, std::size_t from = 0) {
    if (bars.empty() || bars.back().m_dwTime < row.m_dwTime) {
        bars.push_back(row);
        return bars.size();
    }
    // The newest row is not older than this one, so a row at or after `from` is.
    auto it = bars.begin() + static_cast<std::ptrdiff_t>(from);
    if (it->m_dwTime < row.m_dwTime)
        it =
            std::lower_bound(it + 1, bars.end(), row.m_dwTime, [](const BarRow& r, DWORD v) { return r.m_dwTime < v; });
    if (it->m_dwTime == row.m_dwTime)
        *it = row;
    else
        it = bars.insert(it, row);
    return static_cast<std::size_t>(it - bars.begin()) + 1;
}

void NewLiveBar(std::vector<BarRow>& bars, const wire::FeedQuote& quote, DWORD t) {
    BarRow row;
    row.m_dwTime = t;
    row.m_fOpen = row.m_fHigh = row.m_fLow = row.m_fClose = quote.fPrice;
    row.m_fVolume = Finite(quote.fCurVolume);
    row.m_fAmount = QuoteAmount(quote);
    row.m_nVolume = -1;
    row.m_dwLive = 1;
    PutBar(bars, row);
}

void UpdateLiveBar(BarRow& row, const wire::FeedQuote& quote) {
    row.m_fHigh = std::max(row.m_fHigh, quote.fPrice);
    row.m_fLow = std::min(row.m_fLow, quote.fPrice);
    row.m_fClose = quote.fPrice;
    row.m_fVolume += Finite(quote.fCurVolume);
    row.m_fAmount += QuoteAmount(quote);
    row.m_dwLive = 1;
}

// The session-start rule of the 1- and 5-minute bars: a quote at a session's first minute belongs to the bar
// of that minute. True when it applied.
bool FoldAtSessionStart(int nCode, std::vector<BarRow>& bars, BarRow* pNewest, const wire::FeedQuote& quote, DWORD t,
                        DWORD minute) {
    TradeSessionRecord record;
    CData::GetInstance()->GetTradeSessions(0, nCode, &record);
    const int now = UtcMinuteOfDay(t);
    for (int i = 0; i < record.nCount && i < kMaxTradeSessions; ++i) {
        if (record.sessions[i].StartMinutes() != now)
            continue;
        if (pNewest && pNewest->m_dwTime - pNewest->m_dwTime % 60 == minute)
            UpdateLiveBar(*pNewest, quote);
        else
            NewLiveBar(bars, quote, minute);
        return true;
    }
    return false;
}

// Whether a value is a multiple of a divisor fixed over a walk, by one multiplication instead of a division: with
// M = 2^64 / d rounded up, x is a multiple of d exactly when x * M (mod 2^64) is below M, for every 32-bit x and
// d > 0.
class MultipleOf {
public:
    explicit MultipleOf(DWORD d) : m_m(std::numeric_limits<std::uint64_t>::max() / d + 1) {}
    bool operator()(DWORD x) const { return x * m_m <= m_m - 1; }

private:
    std::uint64_t m_m;
};

// The completion rules of the derived periods: whether the derived bar is complete at base bar c, the next base
// bar being x; s is the period floor of the time of the derived bar's first base bar. (The last base bar always
// completes its bar: the walk tests that.) One rule per walk, so that the walk's loop holds no dispatch.
// n minutes (Unit 60) and n hours (Unit 3600): a bar ends at a multiple of n units, or before a gap past its n
// units.
template <DWORD Unit> struct CompleteByUnits {
    explicit CompleteByUnits(DWORD n) : n(n), multiple(n > 0 ? n : 1) {}
    bool operator()(const BarRow& c, const BarRow& x, DWORD s) const {
        return (n > 0 && multiple(c.m_dwTime / Unit)) || (x.m_dwTime - s) / Unit > n;
    }
    DWORD n;
    MultipleOf multiple;
};
struct CompleteByClockMinutes { // 15 and 30 minutes: by the local clock's minute
    int span;
    bool operator()(const BarRow& c, const BarRow& x, DWORD s) const {
        return LocalClockOf(c.m_dwTime).minute % span == 0 || static_cast<long long>(x.m_dwTime - s) / 60 > span;
    }
};
struct CompleteByWeek {
    bool operator()(const BarRow& c, const BarRow& x, DWORD) const {
        return UtcFields(x.m_dwTime).tm_wday < UtcFields(c.m_dwTime).tm_wday;
    }
};
struct CompleteByMonth {
    bool operator()(const BarRow& c, const BarRow& x, DWORD) const {
        const std::tm a = UtcFields(c.m_dwTime), b = UtcFields(x.m_dwTime);
        return a.tm_mon != b.tm_mon || a.tm_year != b.tm_year;
    }
};
struct CompleteByYear {
    bool operator()(const BarRow& c, const BarRow& x, DWORD) const {
        return UtcFields(c.m_dwTime).tm_year != UtcFields(x.m_dwTime).tm_year;
    }
};
struct CompleteByDays { // n days
    DWORD n;
    bool operator()(const BarRow&, const BarRow& x, DWORD s) const { return (x.m_dwTime - s) / 86400 > n; }
};

// What a derivation learns besides its bars.
struct DerivedRun {
    DWORD firstBuilt = 0;   // time of the first derived bar built
    DWORD lastComplete = 0; // the last two derived bars completed before a live base bar
    DWORD prevComplete = 0;
};

// Folds the base bars of [from, stop) and [resume, end of bars) into derived bars, each stored as it completes
// (a bar open at stop folds on from resume; one still open when the rows end is left out). The completion rule
// looks at the base bar that follows in the rows.
template <class Complete>
DerivedRun FoldBaseBars(const std::vector<BarRow>& bars, std::size_t from, std::size_t stop, std::size_t resume,
                        int nPeriod, int n, const Complete& complete, std::vector<BarRow>& derived) {
    const BarRow* rows = bars.data();
    const std::size_t count = bars.size();
    const bool ceilTimes = nPeriod >= 1 && nPeriod <= 17;
    const auto after = [stop, resume](std::size_t i) { return i + 1 == stop ? resume : i + 1; };
    DerivedRun run;
    bool liveMet = false;
    std::size_t stored = 0; // the index after the last derived bar stored, and its time
    DWORD storedTime = 0;
    std::size_t i = from == stop ? resume : from;
    while (i < count) {
        // The first base bar gives every field; the others fold into locals, which stay in registers.
        BarRow bar = rows[i];
        const DWORD floorOfFirst = PeriodFloor(nPeriod, n, bar.m_dwTime);
        float high = bar.m_fHigh;
        float low = bar.m_fLow;
        float volume = bar.m_fVolume;
        float amount = bar.m_fAmount;
        DWORD live = bar.m_dwLive; // any base bar of the bar live (flags or-ed, no branch)
        std::size_t last = i;      // the newest base bar folded
        bool completed = false;
        for (;;) {
            if (last + 1 >= count || complete(rows[last], rows[last + 1], floorOfFirst)) {
                completed = true;
                break;
            }
            i = after(last);
            if (i >= count)
                break;
            const BarRow& b = rows[i];
            live |= b.m_dwLive;
            high = std::max(high, b.m_fHigh);
            low = std::min(low, b.m_fLow);
            volume += b.m_fVolume;
            amount += b.m_fAmount;
            last = i;
        }
        liveMet = liveMet || live != 0;
        if (!completed)
            break;
        bar.m_dwTime = ceilTimes ? PeriodCeil(nPeriod, n, rows[last].m_dwTime) : rows[last].m_dwTime;
        bar.m_fHigh = high;
        bar.m_fLow = low;
        bar.m_fClose = rows[last].m_fClose;
        bar.m_fVolume = volume;
        bar.m_fAmount = amount;
        bar.m_dwLive = 1;
        stored = PutBar(derived, bar, bar.m_dwTime > storedTime ? stored : 0);
        storedTime = bar.m_dwTime;
        if (run.firstBuilt == 0)
            run.firstBuilt = bar.m_dwTime;
        if (!liveMet) {
            run.prevComplete = run.lastComplete;
            run.lastComplete = bar.m_dwTime;
        }
        i = after(last);
    }
    return run;
}

} // namespace

// ---- period arithmetic ---------------------------------------------------------------------------------------

void NormalizePeriod(int& nPeriod, int& nMultiplier) {
    if (nPeriod == PERIOD_MIN3) {
        nPeriod = PERIOD_NMINUTES;
        nMultiplier = 3;
    } else if (nPeriod == PERIOD_HOUR2 || nPeriod == PERIOD_HOUR4) {
        nMultiplier = nPeriod == PERIOD_HOUR2 ? 2 : 4;
        nPeriod = PERIOD_NHOURS;
    }
}

DWORD PeriodSeconds(int nPeriod, int n) {
    NormalizePeriod(nPeriod, n);
    const DWORD m = n > 0 ? static_cast<DWORD>(n) : 0u;
    switch (nPeriod) {
    case PERIOD_MIN5:
        return 300;
    case PERIOD_MIN15:
        return 900;
    case PERIOD_MIN30:
        return 1800;
    case PERIOD_MIN60:
        return 3600;
    case PERIOD_DAY:
        return 86400;
    case PERIOD_WEEK:
        return 604800;
    case PERIOD_MONTH:
        return 2592000;
    case PERIOD_YEAR:
        return 31536000;
    case PERIOD_NDAYS:
        return m * 86400u;
    case PERIOD_NMINUTES:
        return m * 60u;
    case PERIOD_NHOURS:
        return m * 3600u;
    case PERIOD_MIN1:
        return 60;
    default:
        return 0;
    }
}

int BasePeriodOf(int nPeriod) {
    switch (nPeriod) {
    case PERIOD_MIN15:
    case PERIOD_MIN30:
        return PERIOD_MIN5;
    case PERIOD_WEEK:
    case PERIOD_MONTH:
    case PERIOD_YEAR:
    case PERIOD_NDAYS:
        return PERIOD_DAY;
    case PERIOD_NMINUTES:
    case PERIOD_MIN3:
        return PERIOD_MIN1;
    case PERIOD_NHOURS:
    case PERIOD_HOUR2:
    case PERIOD_HOUR4:
        return PERIOD_MIN60;
    default:
        return nPeriod;
    }
}

int BaseBarsPerBar(int nPeriod, int n) {
    NormalizePeriod(nPeriod, n);
    switch (nPeriod) {
    case PERIOD_MIN15:
        return 3;
    case PERIOD_MIN30:
        return 6;
    case PERIOD_WEEK:
        return 5;
    case PERIOD_MONTH:
        return 22;
    case PERIOD_YEAR:
        return 264;
    case PERIOD_NDAYS:
    case PERIOD_NMINUTES:
    case PERIOD_NHOURS:
        return n;
    default:
        return 1;
    }
}

bool IsDerivedPeriod(int nPeriod) {
    switch (nPeriod) {
    case PERIOD_MIN15:
    case PERIOD_MIN30:
    case PERIOD_WEEK:
    case PERIOD_MONTH:
    case PERIOD_YEAR:
    case PERIOD_NDAYS:
    case PERIOD_NMINUTES:
    case PERIOD_NHOURS:
    case PERIOD_MIN3:
    case PERIOD_HOUR2:
    case PERIOD_HOUR4:
        return true;
    default:
        return false;
    }
}

namespace {
DWORD FloorStep(int nPeriod, int n) {
    switch (nPeriod) {
    case PERIOD_MIN5:
    case PERIOD_MIN15:
    case PERIOD_MIN30:
    case PERIOD_MIN60:
    case PERIOD_NDAYS:
    case PERIOD_NMINUTES:
    case PERIOD_NHOURS:
        return PeriodSeconds(nPeriod, n);
    default:
        return 0;
    }
}
DWORD CeilStep(int nPeriod, int n) {
    switch (nPeriod) {
    case PERIOD_MIN5:
    case PERIOD_MIN15:
    case PERIOD_MIN30:
    case PERIOD_NMINUTES:
    case PERIOD_NHOURS:
        return PeriodSeconds(nPeriod, n);
    default:
        return 0;
    }
}
} // namespace

DWORD PeriodFloor(int nPeriod, int n, DWORD t) {
    NormalizePeriod(nPeriod, n);
    const DWORD s = FloorStep(nPeriod, n);
    return s == 0 ? t : t - t % s;
}

DWORD PeriodCeil(int nPeriod, int n, DWORD t) {
    NormalizePeriod(nPeriod, n);
    const DWORD s = CeilStep(nPeriod, n);
    if (s == 0 || t % s == 0)
        return t;
    return (t / s + 1) * s;
}

int PeriodKey(int nPeriod, int n) {
    NormalizePeriod(nPeriod, n);
    if (!IsDerivedPeriod(nPeriod))
        return nPeriod;
    return (n << 16) | nPeriod;
}

// ---- the store --------------------------------------------------------------------------------------------------

CKLineData::CKLineData() = default;
CKLineData::~CKLineData() = default;

bool CKLineData::Init() {
    {
        CMyLock lock(&m_lock);
        if (m_bFormulasLoaded)
            return true;
        m_bFormulasLoaded = true;
    }
    CFormulaList loaded;
    LoadSaveFormulas(TRUE, loaded);
    CMyLock lock(&m_lock);
    for (int i = 0; i < loaded.GetCount(); ++i) {
        if (CFormularContent* p = loaded.GetAt(i)) {
            auto* copy = CFormularContent::CreateObject(); // owned by the loaded copies
            copy->CopyFrom(p);
            copy->m_strName = p->m_strName;
            m_listLoaded.AddFormula(copy);
        }
    }
    loaded.TransferTo(m_listFormula);
    return true;
}

void CKLineData::Clear() {
    CMyLock lock(&m_lock);
    LoadSaveFormulas(FALSE, m_listFormula);
    m_mapCodes.clear();
    m_keptEngines.clear();
    m_listFormula.RemoveAll();
    m_bFormulasLoaded = false;
}

CKLineData::PeriodEntry* CKLineData::FindPeriod(int nCode, int nKey) {
    const auto code = m_mapCodes.find(nCode);
    if (code == m_mapCodes.end())
        return nullptr;
    const auto period = code->second.periods.find(nKey);
    return period == code->second.periods.end() ? nullptr : &period->second;
}

int CKLineData::GetCodeCount() {
    CMyLock lock(&m_lock);
    return static_cast<int>(m_mapCodes.size());
}

std::vector<BarRow> CKLineData::GetStoredBars(int nCode, int nPeriod, int nMultiplier) {
    CMyLock lock(&m_lock);
    std::vector<BarRow> out;
    if (const PeriodEntry* entry = FindPeriod(nCode, PeriodKey(nPeriod, nMultiplier)))
        out = entry->bars;
    return out;
}

void CKLineData::EvictOldestCode() {
    EvictLeastTouchedCode(m_mapCodes);
}

bool CKLineData::SaveKLinePage(int nCode, int nPeriod, const wire::BarPage* pPage) {
    if (pPage == nullptr)
        return true;
    CMyLock lock(&m_lock);
    if (m_mapCodes.find(nCode) == m_mapCodes.end())
        EvictOldestCode();
    CodeEntry& code = m_mapCodes[nCode];
    code.dwTouched = GetMarketTime();
    if (CClientConfig::GetInstance()->GetIniInt(u"FUNCCTL", u"kline-8hour", 1) != 0)
        code.dwTouched -= kEightHours;
    PeriodEntry& entry = code.periods[nPeriod];
    // Every derived period of the code is rebuilt from its base bars at the next read.
    for (auto& [key, period] : code.periods)
        period.dwOldestDerived = period.dwNewestDerived = 0;

    const wire::BarPageRow* rows = pPage->Rows();
    const std::uint32_t count = pPage->nCount;
    std::vector<BarRow>& bars = entry.bars;
    std::vector<BarRow> added; // rows of times not stored yet, merged in after the page
    for (std::uint32_t i = 0; i < count; ++i) {
        const wire::BarPageRow& in = rows[i];
        const bool edgeRow = pPage->nOrder == 0 ? i + 1 == count : i == 0;
        const int found = FindBar(bars, in.nTime);
        BarRow* row = nullptr;
        if (found < 0) {
            row = &added.emplace_back();
            TakePageBar(*row, in);
        } else if (bars[static_cast<std::size_t>(found)].m_dwLive != 0 && edgeRow) {
            // The live close is the later price: keep it and the time, merge the rest.
            row = &bars[static_cast<std::size_t>(found)];
            row->m_fOpen = in.fOpen;
            row->m_fVolume = in.fVolume;
            row->m_fHigh = std::max(row->m_fHigh, in.fHigh);
            row->m_fLow = std::min(row->m_fLow, in.fLow);
        } else {
            row = &bars[static_cast<std::size_t>(found)];
            TakePageBar(*row, in);
        }
        row->m_fAmount = in.fAmount;
        row->m_dwLive = 0;
        row->m_nVolume = TruncatedVolume(in.fVolume);
    }
    if (!added.empty()) {
        const auto byTime = [](const BarRow& a, const BarRow& b) { return a.m_dwTime < b.m_dwTime; };
        const bool appended = std::is_sorted(added.begin(), added.end(), byTime) &&
                              (bars.empty() || bars.back().m_dwTime < added.front().m_dwTime);
        bars.insert(bars.end(), added.begin(), added.end());
        if (!appended) {
            // An older page (or rows out of order): one sort, then a time given twice keeps its later row.
            std::stable_sort(bars.begin(), bars.end(), byTime);
            std::size_t out = 0;
            for (std::size_t i = 0; i < bars.size(); ++i) {
                if (out > 0 && bars[out - 1].m_dwTime == bars[i].m_dwTime)
                    bars[out - 1] = bars[i];
                else
                    bars[out++] = bars[i];
            }
            bars.resize(out);
        }
    }
    if (count > 0)
        entry.dwEdgeTime = pPage->nOrder != 0 ? rows[0].nTime : rows[count - 1].nTime;
    NotifyWnds(KLINE_CODE_BARS, nCode);
    CData::GetInstance()->NotifyQuoteReset();
    return true;
}

bool CKLineData::UpdateLiveBars(int nCode, const wire::FeedQuote* pQuote) {
    if (pQuote == nullptr)
        return false;
    const wire::FeedQuote& quote = *pQuote;
    if (quote.nTime <= 0 || !std::isfinite(quote.fPrice))
        return true; // no time or no price: nothing to fold
    const DWORD t = static_cast<DWORD>(quote.nTime);
    const DWORD minute = t - t % 60;
    const LocalClock clock = LocalClockOf(t);
    CData* data = CData::GetInstance();
    {
        CMyLock lock(&m_lock);
        CodeEntry& code = m_mapCodes[nCode];
        code.dwTouched = GetMarketTime();
        static_assert(std::size(kLivePeriods) == std::extent_v<decltype(CodeEntry::live)>);
        for (std::size_t p = 0; p < std::size(kLivePeriods); ++p) {
            const int period = kLivePeriods[p];
            if (!code.live[p])
                code.live[p] = &code.periods[period];
            std::vector<BarRow>& bars = code.live[p]->bars;
            BarRow* newest = bars.empty() ? nullptr : &bars.back();
            switch (period) {
            case PERIOD_MIN1:
                if (!newest)
                    NewLiveBar(bars, quote, minute + 60);
                else if ((clock.minute + 1) % 60 == LocalClockOf(newest->m_dwTime).minute)
                    UpdateLiveBar(*newest, quote);
                else if (!IsOutsideTradingSessions(nCode, minute + 60, 0))
                    NewLiveBar(bars, quote, minute + 60);
                else
                    FoldAtSessionStart(nCode, bars, newest, quote, t, minute);
                break;
            case PERIOD_MIN5: {
                const DWORD end = (t / 300 + 1) * 300;
                const DWORD newestMinute = newest ? newest->m_dwTime - newest->m_dwTime % 60 : 0;
                if (!newest)
                    NewLiveBar(bars, quote, end);
                else if (t - t % 300 < newestMinute && newestMinute <= end)
                    UpdateLiveBar(*newest, quote);
                else if (!IsOutsideTradingSessions(nCode, minute + 60, 0))
                    NewLiveBar(bars, quote, end);
                else
                    FoldAtSessionStart(nCode, bars, newest, quote, t, minute);
                break;
            }
            case PERIOD_DAY: {
                if (const unsigned version = data->CodeTimeVersion();
                    !code.bOpenTimeRead || code.nOpenTimeVersion != version) {
                    code.bOpenTime = data->GetCodeOpenTime(nCode, &code.nOpenHour, &code.nOpenMinute);
                    code.bOpenTimeRead = true;
                    code.nOpenTimeVersion = version;
                }
                const int hour = code.nOpenHour;
                const int min = code.nOpenMinute;
                DWORD d = t;
                if (code.bOpenTime) {
                    d = t - static_cast<DWORD>(hour * 3600 + min * 60);
                    if (hour > 8)
                        d += 86400;
                }
                const DWORD day = UtcDayStart(d);
                if (newest && newest->m_dwTime == day)
                    UpdateLiveBar(*newest, quote);
                else
                    NewLiveBar(bars, quote, day);
                break;
            }
            case PERIOD_MIN60: {
                const DWORD end = (t + 3600) / 3600 * 3600;
                if (newest && (clock.hour + 1) % 24 == LocalClockOf(newest->m_dwTime).hour)
                    UpdateLiveBar(*newest, quote);
                else
                    NewLiveBar(bars, quote, end);
                break;
            }
            default:
                break;
            }
        }
    }
    NotifyWnds(KLINE_CODE_LIVE, nCode);
    return true;
}

bool CKLineData::DeriveBars(int nCode, int nPeriod, int n) {
    NormalizePeriod(nPeriod, n);
    CMyLock lock(&m_lock);
    const int base = BasePeriodOf(nPeriod);
    const auto code = m_mapCodes.find(nCode);
    if (base == nPeriod || code == m_mapCodes.end())
        return false;
    const auto baseIt = code->second.periods.find(base);
    if (baseIt == code->second.periods.end())
        return false;
    const PeriodEntry& baseEntry = baseIt->second;
    PeriodEntry& derived = code->second.periods[PeriodKey(nPeriod, n)];
    const bool calendar =
        nPeriod == PERIOD_WEEK || nPeriod == PERIOD_MONTH || nPeriod == PERIOD_YEAR || nPeriod == PERIOD_NDAYS;
    if (calendar && !derived.bars.empty())
        derived.bars.pop_back(); // rebuilt below
    derived.dwEdgeTime = baseEntry.dwEdgeTime;

    const bool incremental = derived.dwOldestDerived != 0 && derived.dwNewestDerived != 0;
    const DWORD secs = PeriodSeconds(nPeriod, n);
    const DWORD floorNewest = PeriodFloor(nPeriod, n, derived.dwNewestDerived);
    const DWORD threshold = floorNewest > 2 * secs ? floorNewest - 2 * secs : 0;

    const std::vector<BarRow>& bars = baseEntry.bars;
    // Rows are ordered by time, so base bars with time 0 (passed over) can only lead, and the base bars folded by
    // an earlier run, those in (oldest stamp, threshold], are one run of rows: [stop, resume).
    const std::size_t from = static_cast<std::size_t>(UpperBar(bars, 0));
    std::size_t stop = bars.size();
    std::size_t resume = bars.size();
    if (incremental) {
        const std::size_t skipFrom = static_cast<std::size_t>(UpperBar(bars, derived.dwOldestDerived));
        const std::size_t skipTo = static_cast<std::size_t>(UpperBar(bars, threshold));
        if (skipFrom < skipTo && from < skipTo) {
            stop = std::max(from, skipFrom);
            resume = skipTo;
        }
    }
    const DWORD multiplier = n > 0 ? static_cast<DWORD>(n) : 0u;
    const auto fold = [&](const auto& complete) {
        return FoldBaseBars(bars, from, stop, resume, nPeriod, n, complete, derived.bars);
    };
    DerivedRun run;
    switch (nPeriod) {
    case PERIOD_NMINUTES:
        run = fold(CompleteByUnits<60>(multiplier));
        break;
    case PERIOD_NHOURS:
        run = fold(CompleteByUnits<3600>(multiplier));
        break;
    case PERIOD_MIN15:
    case PERIOD_MIN30:
        run = fold(CompleteByClockMinutes{nPeriod == PERIOD_MIN15 ? 15 : 30});
        break;
    case PERIOD_WEEK:
        run = fold(CompleteByWeek{});
        break;
    case PERIOD_MONTH:
        run = fold(CompleteByMonth{});
        break;
    case PERIOD_YEAR:
        run = fold(CompleteByYear{});
        break;
    case PERIOD_NDAYS:
        run = fold(CompleteByDays{multiplier});
        break;
    }
    if (run.firstBuilt != 0 && (derived.dwOldestDerived == 0 || run.firstBuilt < derived.dwOldestDerived))
        derived.dwOldestDerived = run.firstBuilt;
    if (run.prevComplete > derived.dwNewestDerived)
        derived.dwNewestDerived = run.prevComplete;
    return true;
}

void CKLineData::RequestBars(DWORD dwKindWord, int nCode, int nPeriod, DWORD dwPosition, int nCount,
                             BarRequester* pRequester, int n, DWORD dwEdge) {
    if (pRequester != nullptr)
        CancelDataRequest(pRequester->nPrevId, dwKindWord, nCode);
    const bool forward = nCount > 0;
    DWORD start = dwPosition;
    long long count = 0;
    if (forward) {
        // Position 0 is the newest bar: nothing lies before it to step back from.
        const DWORD back = nPeriod >= 1 && nPeriod <= 35 ? 100u * PeriodSeconds(nPeriod, n) : 0u;
        if (dwPosition != 0)
            start = dwPosition > back ? dwPosition - back : 1u; // never before the start of time
        count = static_cast<long long>(nCount) + 100;
    } else {
        count = static_cast<long long>(nCount) - 30;
    }
    long long magnitude = count < 0 ? -count : count;
    if (nPeriod >= 2 && nPeriod <= 17)
        magnitude *= BaseBarsPerBar(nPeriod, n);
    magnitude = std::max<long long>(magnitude, kMinBarRequest);
    // The feed's count is a signed 16-bit field: a larger product would wrap and may turn the direction.
    magnitude = std::min<long long>(magnitude, kMaxBarRequestCount);
    if (start == 0)
        start = GetMarketTime() + 500;

    wire::BarRequest request;
    request.nId = pRequester ? pRequester->nNewId : 0;
    request.dwKindWord = dwKindWord;
    request.nCodeId = nCode;
    request.nStartTime = start;
    request.sCount = static_cast<std::int16_t>(forward ? magnitude : -magnitude);
    request.nPeriod = BasePeriodOf(nPeriod);
    request.nEdgeTime = dwEdge;
    CDataInterface::GetInstance()->RequestKLine(request);
}

bool CKLineData::GetOneKLine(int nCode, int nPeriod, DWORD dwPosition, int nCount, BarWindow* pWindow,
                             BarRequester* pRequester, bool bRequest, int n, int bNoRefresh, bool bAlign) {
    if (pWindow == nullptr)
        return false;
    if (bRequest) {
        WriteLog(4, u"CKLineData::GetOneKLine(), ID:%d, kind:%d, pos:%d, num:%d", nCode, nPeriod,
                 static_cast<int>(dwPosition), nCount);
        if (!bAlign) {
            BarPageNotice notice;
            notice.nCodeId = nCode;
            notice.dwPosition = dwPosition;
            notice.nDirection = nCount > 0 ? 1 : -1;
            NotifyWndsWithRecord(KLINE_CODE_PAGE_REQUESTED, notice);
        }
    }
    NormalizePeriod(nPeriod, n);
    if (bAlign && nPeriod >= 1 && nPeriod <= 17)
        dwPosition = PeriodFloor(nPeriod, n, dwPosition);

    SymbolInfo info;
    if (!CData::GetInstance()->m_dict.GetCodeInfo(nCode, info))
        return false;
    FillWindowHeader(info, pWindow->strName, pWindow->strCode, pWindow->cType);
    const DWORD kind = KindWordOf(info);
    const int asked = nCount < 0 ? -nCount : nCount;

    bool requested = false;
    int forwardCopies = 0;
    int backwardCopies = 0;
    DWORD oldestCopied = 0;
    DWORD lastForward = 0;
    DWORD edge = 0;
    {
        CMyLock lock(&m_lock);
        pWindow->nFirstVisible = 0;
        pWindow->nFirstFilled = 0;
        pWindow->fMaxVolume = 0.0f;
        const auto codeIt = m_mapCodes.find(nCode);
        if (codeIt == m_mapCodes.end()) {
            if (bRequest)
                RequestBars(kind, nCode, nPeriod, dwPosition, nCount, pRequester, n, 0);
            return false;
        }
        if (IsDerivedPeriod(nPeriod))
            DeriveBars(nCode, nPeriod, n);
        codeIt->second.dwTouched = GetMarketTime();
        PeriodEntry* entry = FindPeriod(nCode, PeriodKey(nPeriod, n));
        if (entry == nullptr || entry->bars.empty()) {
            if (bRequest)
                RequestBars(kind, nCode, nPeriod, dwPosition, nCount, pRequester, n, 0);
            return false;
        }
        edge = entry->dwEdgeTime;
        const std::vector<BarRow>& bars = entry->bars;
        int at = -1;
        if (dwPosition == 0) {
            if (bRequest && bNoRefresh != 1) {
                // The edge asks only for the bars after the newest page. A store shorter than the window (a period
                // built from base bars another chart asked for, a wider pane) asks for the newest bars the window
                // holds instead, which brings the newer ones too.
                const bool shorter = static_cast<int>(bars.size()) < asked;
                RequestBars(kind, nCode, nPeriod, 0, nCount, pRequester, n, shorter ? 0 : entry->dwEdgeTime);
                requested = true;
            }
            if (nCount > 0)
                return false;
            at = static_cast<int>(bars.size()) - 1;
        } else {
            at = FindBar(bars, dwPosition);
            if (at < 0) {
                if (bRequest)
                    RequestBars(kind, nCode, nPeriod, dwPosition, nCount, pRequester, n, 0);
                if (!bAlign)
                    return false;
                DWORD probe = dwPosition;
                for (DWORD i = 1; i <= 9 && at < 0; ++i) {
                    probe += i * std::max<DWORD>(1, i / 2) * PeriodSeconds(nPeriod, n);
                    at = FindBar(bars, probe);
                }
                if (at < 0)
                    return false;
            }
        }

        // The buffer holds every stored row and the margin; it is reused while large enough. The copies below are
        // placed by the capacity, so the rows must hold the capacity (and the spare row) whatever the caller set.
        const int need = static_cast<int>(bars.size()) + kWindowMargin;
        if (pWindow->nCapacity < need ||
            static_cast<long long>(pWindow->rows.size()) < static_cast<long long>(pWindow->nCapacity) + 1) {
            // Rows not served hold every bit set (the spare row stays zero).
            const float none = wire::kNoValue;
            const BarRow filler{0xFFFFFFFFu, none, none, none, none, none, none, -1, 0xFFFFFFFFu};
            pWindow->rows.assign(static_cast<std::size_t>(need) + 1, filler);
            pWindow->rows[static_cast<std::size_t>(need)] = BarRow{};
            pWindow->nCapacity = need;
        }
        BarRow* out = pWindow->rows.data();
        const int cap = pWindow->nCapacity;
        if (nCount <= 0) {
            // The row at the position into the buffer's last row, the older ones before it.
            const long long limit = std::min<long long>(static_cast<long long>(asked) + kWindowMargin, cap);
            backwardCopies = static_cast<int>(std::min<long long>(limit, at + 1));
            std::copy(bars.begin() + (at + 1 - backwardCopies), bars.begin() + (at + 1), out + (cap - backwardCopies));
            oldestCopied = bars[static_cast<std::size_t>(at + 1 - backwardCopies)].m_dwTime;
            pWindow->nFilled = backwardCopies;
            pWindow->nVisible = std::min(backwardCopies, asked);
            pWindow->nFirstFilled = cap - backwardCopies;
            pWindow->nFirstVisible = cap - pWindow->nVisible;
        } else {
            // The row at the position and the newer ones from row 1000, the older ones before it.
            forwardCopies = std::min({asked, static_cast<int>(bars.size()) - at, cap - kWindowMargin});
            std::copy(bars.begin() + at, bars.begin() + at + forwardCopies, out + kWindowMargin);
            lastForward = bars[static_cast<std::size_t>(at + forwardCopies - 1)].m_dwTime;
            backwardCopies = std::min(at, kWindowMargin);
            std::copy(bars.begin() + (at - backwardCopies), bars.begin() + at, out + (kWindowMargin - backwardCopies));
            pWindow->nVisible = forwardCopies;
            pWindow->nFilled = forwardCopies + backwardCopies;
            pWindow->nFirstVisible = kWindowMargin;
            pWindow->nFirstFilled = kWindowMargin - backwardCopies;
        }
        const int lastVisible = pWindow->nFirstVisible + pWindow->nVisible - 1;
        pWindow->bNewest = pWindow->nVisible > 0 && out[lastVisible].m_dwTime == bars.back().m_dwTime ? 1 : 0;
    }

    // Ranges over the visible rows, outside the lock.
    float high = 0.0f;
    float low = 1000000.0f;
    float volume = 0.0f;
    float amount = 0.0f;
    for (int i = pWindow->nFirstVisible; i < pWindow->nFirstVisible + pWindow->nVisible; ++i) {
        const BarRow& r = pWindow->rows[static_cast<std::size_t>(i)];
        high = std::max(high, std::max(r.m_fHigh, r.m_fClose));
        low = std::min(low, std::min(r.m_fLow, r.m_fClose));
        volume = std::max(volume, r.m_fVolume);
        amount = std::max(amount, r.m_fAmount);
    }
    pWindow->fHigh = high;
    pWindow->fLow = low;
    pWindow->fMaxVolume = volume;
    pWindow->fMaxAmount = amount;
    pWindow->dwFirstTime =
        pWindow->nVisible > 0 ? pWindow->rows[static_cast<std::size_t>(pWindow->nFirstVisible)].m_dwTime : 0;

    if (pWindow->nVisible < asked && bRequest && !requested) {
        DWORD start = nCount <= 0 ? oldestCopied : lastForward;
        if (nCount > 0 && start > edge)
            start = edge;
        RequestBars(kind, nCode, nPeriod, start, nCount, pRequester, n, 0);
    }
    return true;
}

void CKLineData::ClearData(int nCode, int nPeriod, int n) {
    NormalizePeriod(nPeriod, n);
    int feedPeriod = nPeriod;
    {
        CMyLock lock(&m_lock);
        std::vector<int> keys;
        if (IsDerivedPeriod(nPeriod)) {
            feedPeriod = BasePeriodOf(nPeriod);
            keys = {feedPeriod, PeriodKey(nPeriod, n)};
        } else {
            keys = {nPeriod};
        }
        const auto code = m_mapCodes.find(nCode);
        if (code != m_mapCodes.end()) {
            for (int key : keys)
                code->second.periods.erase(key);
            std::fill(std::begin(code->second.live), std::end(code->second.live), nullptr);
            if (code->second.periods.empty())
                m_mapCodes.erase(code);
        }
    }
    wire::ClearDataRequest request;
    request.nKind = 0;
    request.nPeriod = feedPeriod;
    request.nCodeId = nCode;
    CDataInterface::GetInstance()->ClearData(request);
}

int CKLineData::CountBarsBetween(int nCode, int nPeriod, DWORD t1, DWORD t2, int n) {
    CMyLock lock(&m_lock);
    const PeriodEntry* entry = FindPeriod(nCode, PeriodKey(nPeriod, n));
    if (entry == nullptr || t2 < t1)
        return -1;
    const int a = FindBar(entry->bars, t1);
    const int b = FindBar(entry->bars, t2);
    return a < 0 || b < 0 ? -1 : b - a;
}

DWORD CKLineData::GetTimeByBarOffset(int nCode, int nPeriod, DWORD t, int n, int nMultiplier) {
    CMyLock lock(&m_lock);
    const PeriodEntry* entry = FindPeriod(nCode, PeriodKey(nPeriod, nMultiplier));
    if (entry == nullptr || n == 0)
        return t;
    const int at = FindBar(entry->bars, t);
    if (at < 0)
        return t;
    const long long target =
        std::clamp<long long>(static_cast<long long>(at) + n, 0, static_cast<long long>(entry->bars.size()) - 1);
    return entry->bars[static_cast<std::size_t>(target)].m_dwTime;
}

bool CKLineData::GetMarkedTimes(int nCode, std::vector<DWORD>* pTimes) {
    CMyLock lock(&m_lock);
    const auto it = m_mapMarkedTimes.find(nCode);
    if (it == m_mapMarkedTimes.end() || pTimes == nullptr)
        return false;
    pTimes->assign(it->second.begin(), it->second.end());
    return true;
}

void CKLineData::MarkBarTimes(int nCode, const std::vector<DWORD>& times) {
    CMyLock lock(&m_lock);
    m_mapMarkedTimes[nCode].insert(times.begin(), times.end());
}

namespace {

// The lowest and highest of n values, no-value markers (NaN) left out; lo and hi unchanged when all are. Four
// running pairs, so that no comparison waits for the one before it.
void ScanLowHigh(const double* v, int n, double& lo, double& hi) {
    // A comparison with NaN is false: the marker changes nothing.
    const auto lower = [](double x, double l) { return x < l ? x : l; };
    const auto higher = [](double x, double h) { return h < x ? x : h; };
    // Four lanes in locals of their own, which stay in registers (lanes in an array went through memory each row).
    double l0 = lo, l1 = lo, l2 = lo, l3 = lo;
    double h0 = hi, h1 = hi, h2 = hi, h3 = hi;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        l0 = lower(v[k], l0);
        h0 = higher(v[k], h0);
        l1 = lower(v[k + 1], l1);
        h1 = higher(v[k + 1], h1);
        l2 = lower(v[k + 2], l2);
        h2 = higher(v[k + 2], h2);
        l3 = lower(v[k + 3], l3);
        h3 = higher(v[k + 3], h3);
    }
    for (; k < n; ++k) {
        l0 = lower(v[k], l0);
        h0 = higher(v[k], h0);
    }
    for (const double l : {l0, l1, l2, l3})
        lo = lower(l, lo);
    for (const double h : {h0, h1, h2, h3})
        hi = higher(h, hi);
}

} // namespace

bool CKLineData::CalcIndicator(const CString& strName, const BarRow* pRows, int nPeriod, int nFirstRow, int nEndRow,
                               int nStartRow, IndicatorResult* pResult) {
    if (pRows == nullptr || pResult == nullptr)
        return false;
    pResult->nLineCount = 0;
    CMyLock lock(&m_lock);
    CFormularContent* definition = m_listFormula.FindFormula(strName);
    if (definition == nullptr || nEndRow <= 0)
        return false;
    // The kept engine of this indicator and period, when it was compiled from what the definition says now.
    const int paramCount = std::clamp(static_cast<int>(definition->m_byParamCount), 0, FORMULA_MAX_PARAMS);
    std::vector<float> paramValues(static_cast<std::size_t>(paramCount));
    for (int i = 0; i < paramCount; ++i)
        paramValues[static_cast<std::size_t>(i)] = GetFormulaParamValue(i, nPeriod, definition);
    auto kept = std::find_if(m_keptEngines.begin(), m_keptEngines.end(),
                             [&](const KeptEngine& k) { return k.nPeriod == nPeriod && k.strName == strName; });
    const bool same = kept != m_keptEngines.end() && kept->pDefinition == definition &&
                      kept->strFormula == definition->m_strFormula && kept->paramValues == paramValues &&
                      std::equal(kept->paramNames.begin(), kept->paramNames.end(), definition->m_strParamName,
                                 definition->m_strParamName + paramCount);
    int result = 0;
    if (same) {
        result = kept->engine->Rerun(nStartRow, nEndRow - 1, pRows);
    } else {
        FormulaComputeRequest request;
        request.nLastIndex = nEndRow - 1;
        request.nFirstIndex = nStartRow;
        request.pRows = pRows;
        request.pDefinition = definition;
        request.strFormulaName = strName;
        request.nPeriod = nPeriod;
        CFormularComputeParent* raw = nullptr;
        result = CreateFormulaCompute(raw, request);
        std::unique_ptr<CFormularComputeParent> created(raw);
        if (!created) {
            if (kept != m_keptEngines.end())
                m_keptEngines.erase(kept);
            return false;
        }
        if (kept == m_keptEngines.end()) {
            if (m_keptEngines.size() >= kMaxKeptEngines)
                m_keptEngines.erase(
                    std::min_element(m_keptEngines.begin(), m_keptEngines.end(),
                                     [](const KeptEngine& a, const KeptEngine& b) { return a.nLastUse < b.nLastUse; }));
            kept = m_keptEngines.insert(m_keptEngines.end(), KeptEngine{});
        }
        kept->strName = strName;
        kept->nPeriod = nPeriod;
        kept->pDefinition = definition;
        kept->strFormula = definition->m_strFormula;
        kept->paramNames.assign(definition->m_strParamName, definition->m_strParamName + paramCount);
        kept->paramValues = std::move(paramValues);
        kept->engine = std::move(created);
    }
    kept->nLastUse = ++m_nEngineUses;
    CFormularComputeParent* engine = kept->engine.get();
    if (result != 0) {
        m_keptEngines.erase(kept);
        return false;
    }
    // The engine's buffers go back to the thread's pool once the lines are copied out, whichever way this returns.
    struct SeriesRelease {
        CFormularComputeParent* engine;
        ~SeriesRelease() { engine->ReleaseSeries(); }
    } release{engine};

    const int lines = std::min(engine->m_nLineCount, 64);
    pResult->nLineCount = lines;
    bool any = false;
    double lowest = std::numeric_limits<double>::max();
    double highest = -std::numeric_limits<double>::max();
    for (int i = 0; i < lines; ++i) {
        CIndicatorLine& line = pResult->lines[i];
        if (line.m_nCapacity <= nEndRow || line.m_series.GetCapacity() <= nEndRow) {
            line.m_series.FreeValues();
            if (!line.m_series.AllocValues(nEndRow + 1)) {
                line.m_nCapacity = 0;
                line.m_series.m_nBegin = -1;
                return false;
            }
            line.m_nCapacity = nEndRow + 1;
            line.m_nZeroEnd = 0;
            line.m_nWrittenFrom = 0;
            line.m_nWrittenTo = -1;
        }
        // Slots the engine's line does not hand over read 0: those outside the part its copy overwrites. The buffer
        // is kept zero over [0, m_nZeroEnd) but for what the last copy wrote, so only that part and the rows past
        // m_nZeroEnd need it again, whichever row count came before (a chart paging back and forth alternates two).
        const ARRAY_BE& source = engine->m_line[i];
        int copiedFrom = nEndRow, copiedTo = nEndRow - 1;
        if (source.m_pValues && source.m_nBegin >= 0 && source.m_nBegin <= source.m_nEnd) {
            copiedFrom = std::min(source.m_nBegin, nEndRow);
            copiedTo = std::min({source.m_nEnd, nEndRow - 1, source.GetCapacity() - 1});
        }
        double* values = line.m_series.m_pValues;
        // Zeroes [from, to) less the copied slots.
        auto zero = [&](int from, int to) {
            std::fill(values + from, values + std::max(from, std::min(copiedFrom, to)), 0.0);
            const int after = std::max({from, copiedFrom, copiedTo + 1});
            std::fill(values + after, values + std::max(after, to), 0.0);
        };
        zero(line.m_nWrittenFrom, std::min(line.m_nWrittenTo + 1, line.m_nZeroEnd));
        zero(line.m_nZeroEnd, nEndRow);
        line.m_nZeroEnd = std::max(line.m_nZeroEnd, nEndRow);
        line.m_nWrittenFrom = copiedFrom;
        line.m_nWrittenTo = copiedTo;
        const CString keptName = line.m_series.m_strName;
        CString engineName;
        int index = i;
        if (engine->GetLine(index, line.m_series, engineName) != 0) {
            line.m_series.m_nBegin = -1;
            return false;
        }
        line.m_series.m_nBegin = std::max(line.m_series.m_nBegin, nFirstRow);
        line.m_series.m_nEnd = std::max(line.m_series.m_nEnd, nFirstRow);
        // A drawing function's output carries its option in its name (the icon of "drawicon", the text of
        // "drawtext", the extension of "drawline"): only plain lines take the line's name.
        if (line.m_series.m_nKind == SERIES_KIND_LINE)
            line.m_series.m_strName = keptName.IsEmpty() ? engineName : keptName;
        // The engine's range is inclusive: [begin, end].
        const int begin = line.m_series.m_nBegin;
        const int end = line.m_series.m_nEnd;
        if (begin <= end && end < line.m_nCapacity) {
            double lo = std::numeric_limits<double>::max();
            double hi = -std::numeric_limits<double>::max();
            ScanLowHigh(line.m_series.m_pValues + begin, end - begin + 1, lo, hi);
            if (lo <= hi) {
                line.m_dMin = lo;
                line.m_dMax = hi;
                lowest = std::min(lowest, lo);
                highest = std::max(highest, hi);
                any = true;
            }
        }
        line.m_nDrawStyle = engine->m_nLineType[i];
        line.m_nThickness = engine->m_nLineThick[i];
        line.m_nColor = engine->m_nLineColor[i];
    }
    pResult->bHasRange = any ? 1 : 0;
    if (any) {
        pResult->dMin = lowest;
        pResult->dMax = highest;
    }
    return true;
}

// ---- definitions -----------------------------------------------------------------------------------------------

void CKLineData::AddFormula(CFormularContent* pDefinition) {
    CMyLock lock(&m_lock);
    m_listFormula.AddFormula(pDefinition);
}

void CKLineData::PutFormula(CFormularContent* pDefinition) {
    CMyLock lock(&m_lock);
    m_listLoaded.AddFormula(pDefinition);
}

CFormularContent* CKLineData::FindFormula(const CString& strName) {
    CMyLock lock(&m_lock);
    return m_listFormula.FindFormula(strName);
}

CFormularContent* CKLineData::GetDefaultSubChartFormula() {
    CMyLock lock(&m_lock);
    for (int i = 0; i < m_listFormula.GetCount(); ++i) {
        CFormularContent* p = m_listFormula.GetAt(i);
        if (p != nullptr && p->m_bCommon && !p->m_bMainChart)
            return p;
    }
    return nullptr;
}

bool CKLineData::RemoveFormula(const CFormularContent* pDefinition) {
    CMyLock lock(&m_lock);
    return m_listFormula.RemoveFormula(pDefinition);
}

bool CKLineData::FormulaNameClashes(const CString& strName, const CFormularContent* pDefinition) {
    CMyLock lock(&m_lock);
    return m_listFormula.FindFormula(strName) != nullptr && pDefinition != nullptr && pDefinition->m_strName != strName;
}

bool CKLineData::GetFormulaNameMap(const CString& strText, std::map<CString, std::pair<CString, CString>>& mapOut) {
    CMyLock lock(&m_lock);
    for (int i = 0; i < m_listFormula.GetCount() && mapOut.size() < kFormulaSearchMax; ++i) {
        const CFormularContent* p = m_listFormula.GetAt(i);
        if (p && p->m_strName.Find(strText.GetString()) >= 0)
            mapOut.emplace(p->m_strName, std::make_pair(p->m_strName, p->m_strDescription));
    }
    return true;
}
