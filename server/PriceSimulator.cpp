/*
 * Computes ticks, minute bars, day bars and quotes from the seed, the catalog and the anchors,
 * with no stored price history. Path builds a day's minute mids, reaches and tick counts between
 * two neighbouring values of the daily walk; BaseTicksOfMinute turns one minute of it into ticks,
 * and TicksOfMinute bends these by the anchors and renumbers them for bars, counts and quotes.
 * Paths carry no anchor effect, so SetAnchors keeps them and drops only the cached bars and
 * quotes. Methods that lock call one another, which needs the recursive mutex; helpers that take
 * no lock rely on their caller holding it.
 */
#include "PriceSimulator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kReversion = 0.02;            // pull of the daily walk towards the base price
constexpr double kMinuteReach = 0.6;           // how far a minute's high and low reach beyond open and close
constexpr int kMinTicks = 8, kTickSpread = 23; // 8 to 30 ticks a minute
constexpr size_t kPathCache = 512;             // day paths kept (about 30 KB each)
constexpr std::int64_t kMaxDays = 40000;       // the walk never runs further than about a century from the origin

// Each step is invertible modulo 2^64 (the multipliers are odd), so two different inputs never
// give the same output. The arithmetic counts on unsigned overflow wrapping around.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Salts of the independent streams.
enum Stream : std::uint64_t { kDaily = 1, kMinute = 2, kReachUp = 3, kReachDown = 4, kCount = 5, kInside = 6 };

// Each part is mixed before the next is folded in, so order matters: a=1, b=2 gives another key
// than a=2, b=1. Changing a salt, a constant or the nesting changes every price an existing seed
// produces.
std::uint64_t Key(std::uint64_t seed, std::uint32_t code, Stream stream, std::int64_t a, std::int64_t b = 0) {
    return Mix(Mix(Mix(Mix(seed ^ (stream * 0x1000193ULL)) ^ code) ^ static_cast<std::uint64_t>(a)) ^
               static_cast<std::uint64_t>(b));
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
// result lies in [0, 1) and never reaches 1.
double Uniform(std::uint64_t k) {
    return static_cast<double>(k >> 11) * (1.0 / 9007199254740992.0);
}

// Standard normal draw by the Box-Muller transform, from two uniforms derived from one key. The
// floor on u1 keeps log away from zero, where the result would be infinite.
double Gauss(std::uint64_t k) {
    const double u1 = std::max(Uniform(Mix(k)), 1e-300);
    const double u2 = Uniform(Mix(k ^ 0x5851f42d4c957f2dULL));
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

// The table covers the usual digit counts exactly and without a pow call; anything outside 0 to 9
// falls back to pow.
double Pow10(int d) {
    static const double p[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    return d >= 0 && d <= 9 ? p[d] : std::pow(10.0, d);
}

} // namespace

PriceSimulator::PriceSimulator(std::uint64_t seed, std::int64_t originDay, std::shared_ptr<const MarketCatalog> catalog)
    : m_seed(seed), m_originDay(originDay), m_catalog(std::move(catalog)) {
    // Reads m_catalog, not the parameter, which has been moved from by now. Element 0 of each walk
    // is the log of the base price, so DailyLog finds a last value to continue from.
    m_daily.resize(m_catalog->instruments.size());
    m_anchors.resize(m_catalog->instruments.size());
    m_anchorBase.resize(m_catalog->instruments.size());
    for (size_t k = 0; k < m_daily.size(); ++k)
        m_daily[k].push_back(std::log(m_catalog->instruments[k].basePrice));
}

double PriceSimulator::ToPrice(std::int64_t points, int digits) {
    return static_cast<double>(points) / Pow10(digits);
}

// Rounds to the nearest point instead of truncating, since a decimal price times a power of ten
// may land just below the whole number.
std::int64_t PriceSimulator::ToPoints(double price, int digits) {
    return std::llround(price * Pow10(digits));
}

// With 2 digits, a mid of 100.25 and a spread of 3 points: 10025 - 1.5 = 10023.5, rounded away
// from zero to a bid of 10024; callers then add the spread for an ask of 10027.
std::int64_t PriceSimulator::BidPoints(const Instrument& inst, double mid) const {
    return std::llround(mid * Pow10(inst.digits) - inst.spreadPoints * 0.5);
}

// Extends the instrument's walk one day at a time up to dayIndex and keeps every value, since each
// day depends on the one before. dayIndex must not be negative: only the upper end is clamped. The
// caller holds the mutex, as the vector may grow here.
double PriceSimulator::DailyLog(int k, std::int64_t dayIndex) {
    std::vector<double>& v = m_daily[k];
    const Instrument& inst = m_catalog->instruments[k];
    const double mu = std::log(inst.basePrice);
    dayIndex = std::min(dayIndex, kMaxDays);
    while (static_cast<std::int64_t>(v.size()) <= dayIndex) {
        const std::int64_t i = static_cast<std::int64_t>(v.size());
        const double x = v.back();
        // The pull is proportional to the distance from the base: a log price 0.5 below mu is
        // drawn up by 0.02 * 0.5 = 0.01 before the day's random step.
        v.push_back(x + kReversion * (mu - x) + inst.volatility * Gauss(Key(m_seed, inst.codeId, kDaily, i)));
    }
    return v[dayIndex];
}

// Returns the cached path or builds it. Callers keep the shared pointer, so a path stays valid for
// them even if later calls push it out of the cache.
std::shared_ptr<const PriceSimulator::DayPath> PriceSimulator::Path(int k, std::int64_t day) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const DayKey key{k, day};
    if (auto it = m_paths.find(key); it != m_paths.end())
        return it->second;
    const Instrument& inst = m_catalog->instruments[k];
    const std::int64_t dayIndex = (day - m_originDay) / 86400;
    // The bridge needs the walk's value of the day before, so the first day with a path is the one
    // after the origin.
    if (day < m_originDay + 86400 || dayIndex > kMaxDays)
        return nullptr;
    const auto span = m_catalog->SessionOn(inst, day);
    if (!span || span->end <= span->start)
        return nullptr;
    auto p = std::make_shared<DayPath>();
    p->span = *span;
    const int n = static_cast<int>((span->end - span->start) / 60);
    p->minutes = n;
    const double a = DailyLog(k, dayIndex - 1), b = DailyLog(k, dayIndex);
    // Scales the minute steps so that the sum of n of them has the day's volatility as its
    // standard deviation.
    const double s = inst.volatility / std::sqrt(static_cast<double>(n));
    // A plain random walk over the session; subtracting f * w[n] below ties its end down.
    std::vector<double> w(n + 1, 0.0);
    for (int j = 1; j <= n; ++j)
        w[j] = w[j - 1] + Gauss(Key(m_seed, inst.codeId, kMinute, day, j));
    p->mid.resize(n + 1);
    p->up.resize(n);
    p->down.resize(n);
    p->count.resize(n);
    p->prefix.assign(n + 1, 0);
    // At j = 0 and j = n the random term vanishes, so the path runs exactly from exp(a) to exp(b)
    // and each day opens at the mid where the day before ended.
    for (int j = 0; j <= n; ++j) {
        const double f = static_cast<double>(j) / n;
        p->mid[j] = std::exp(a + (b - a) * f + s * (w[j] - f * w[n]));
    }
    for (int j = 0; j < n; ++j) {
        // The absolute value keeps the reach from going negative, so a minute's high never falls
        // below its open or close, nor its low above them.
        p->up[j] = static_cast<float>(std::fabs(Gauss(Key(m_seed, inst.codeId, kReachUp, day, j))) * s * kMinuteReach);
        p->down[j] =
            static_cast<float>(std::fabs(Gauss(Key(m_seed, inst.codeId, kReachDown, day, j))) * s * kMinuteReach);
        // A holiday minute keeps its place in the path, and the mid still moves through it, but it
        // gets no ticks.
        const bool holiday = m_catalog->InHoliday(inst, span->start + j * 60LL);
        p->count[j] =
            holiday ? 0 : static_cast<std::uint8_t>(kMinTicks + Key(m_seed, inst.codeId, kCount, day, j) % kTickSpread);
        // Running total: counts of 8, 0 and 12 give the prefix 0, 8, 8, 20, whose last element is
        // the day's number of base ticks.
        p->prefix[j + 1] = p->prefix[j] + p->count[j];
    }
    m_paths[key] = p;
    m_pathOrder.push_back(key);
    // Eviction goes by the order of creation; a cache hit does not move a path back.
    if (m_pathOrder.size() > kPathCache) {
        m_paths.erase(m_pathOrder.front());
        m_pathOrder.pop_front();
    }
    return p;
}

// Appends the minute's ticks as the path alone gives them. The bids and index numbers hold only
// where no anchor has acted yet; TicksOfMinute corrects them otherwise.
void PriceSimulator::BaseTicksOfMinute(int k, const DayPath& p, int m, std::vector<SimTick>& out) const {
    const int n = p.count[m];
    if (n == 0)
        return;
    const Instrument& inst = m_catalog->instruments[k];
    const double o = p.mid[m], c = p.mid[m + 1];
    const double hi = std::max(o, c) * (1.0 + p.up[m]), lo = std::min(o, c) * (1.0 - p.down[m]);
    const std::uint64_t r = Key(m_seed, inst.codeId, kInside, p.span.day, m);
    // A minute with ticks has at least 8, so inner is at least 6 and the remainders below never
    // divide by zero.
    const int inner = n - 2;
    const int jh = 1 + static_cast<int>(r % inner);
    int jl = 1 + static_cast<int>((r >> 20) % inner);
    // High and low need separate ticks. On a clash the low takes the next inner slot, wrapping
    // round: with inner = 6, slot 3 moves to 4 and slot 6 to 1.
    if (jl == jh)
        jl = jh % inner + 1;
    const std::int64_t start = p.span.start + m * 60LL;
    for (int j = 0; j < n; ++j) {
        double mid;
        if (j == 0)
            mid = o;
        else if (j == n - 1)
            mid = c;
        else if (j == jh)
            mid = hi;
        else if (j == jl)
            mid = lo;
        else
            mid = lo + (hi - lo) * Uniform(Mix(r + static_cast<std::uint64_t>(j)));
        SimTick t;
        // Integer division spreads the ticks: 8 of them fall on seconds 0, 7, 15, 22, 30, 37, 45
        // and 52. With at most 30 ticks the seconds strictly increase, and the last one stays
        // inside the minute.
        t.time = start + j * 60 / n;
        t.bid = BidPoints(inst, mid);
        t.ask = t.bid + inst.spreadPoints;
        t.index = p.prefix[m] + static_cast<std::uint32_t>(j) + 1;
        t.day = p.span.day;
        out.push_back(t);
    }
}

const std::vector<PriceAnchor>& PriceSimulator::AnchorsOf(int k) const {
    return m_anchors[k];
}

// Counts the extra ticks that anchors of this session add before t, t itself excluded. Anchors in
// minutes without base ticks are left out, because TicksOfMinute inserts none there; the two
// conditions must stay in step or the numbering breaks.
std::uint32_t PriceSimulator::AnchorTicksBefore(int k, const DayPath& p, std::int64_t t) const {
    std::uint32_t n = 0;
    for (const PriceAnchor& a : m_anchors[k]) {
        if (a.time < p.span.start || a.time >= t || a.time >= p.span.end)
            continue;
        const int m = static_cast<int>((a.time - p.span.start) / 60);
        n += p.count[m] > 0;
    }
    return n;
}

// The path's own bid at t, ignoring anchors: the newest base tick inside a session, or the closing
// mid's bid after it. The search begins a day ahead, because a session may open before midnight
// UTC of its own day stamp, and goes back 14 days before falling back to the daily walk.
std::int64_t PriceSimulator::BaseBidAt(int k, std::int64_t t) {
    const Instrument& inst = m_catalog->instruments[k];
    for (std::int64_t d = UtcDayOf(t) + 86400; d >= UtcDayOf(t) - 14 * 86400; d -= 86400) {
        const auto p = Path(k, d);
        if (!p || p->span.start > t)
            continue;
        if (t >= p->span.end)
            return BidPoints(inst, p->mid[p->minutes]);
        const int m = static_cast<int>((t - p->span.start) / 60);
        std::vector<SimTick> ticks;
        BaseTicksOfMinute(k, *p, m, ticks);
        // A holiday minute has no ticks, so its opening mid stands in.
        std::int64_t bid = BidPoints(inst, p->mid[m]);
        for (const SimTick& x : ticks)
            if (x.time <= t)
                bid = x.bid;
        return bid;
    }
    return BidPoints(inst, std::exp(DailyLog(k, std::max<std::int64_t>(0, (UtcDayOf(t) - m_originDay) / 86400))));
}

// Only the newest anchor at or before t counts; shifts do not add up. If the path stood at 1000
// when an anchor set 1050, a later base bid of 1010 becomes 1060, or stays 1050 when the anchor is
// frozen. The early stop of the loop needs the anchors sorted by time.
std::int64_t PriceSimulator::ApplyAnchor(int k, std::int64_t t, std::int64_t baseBid) {
    int last = -1;
    for (size_t i = 0; i < m_anchors[k].size() && m_anchors[k][i].time <= t; ++i)
        last = static_cast<int>(i);
    if (last < 0)
        return baseBid;
    const PriceAnchor& a = m_anchors[k][last];
    return a.frozen ? a.bid : baseBid + (a.bid - m_anchorBase[k][last]);
}

// Appends to out and touches only the elements from first on, so earlier content survives.
void PriceSimulator::TicksOfMinute(int k, const DayPath& p, int m, std::vector<SimTick>& out) {
    const size_t first = out.size();
    BaseTicksOfMinute(k, p, m, out);
    const std::vector<PriceAnchor>& anchors = m_anchors[k];
    const std::int64_t start = p.span.start + m * 60LL;
    // No anchor has acted by the end of this minute, so the base bids and index numbers are
    // already final.
    if (anchors.empty() || anchors.front().time >= start + 60)
        return;
    const Instrument& inst = m_catalog->instruments[k];
    for (size_t i = first; i < out.size(); ++i)
        out[i].bid = ApplyAnchor(k, out[i].time, out[i].bid);
    if (p.count[m] > 0)
        for (const PriceAnchor& a : anchors)
            if (a.time >= start && a.time < start + 60) {
                SimTick t;
                t.time = a.time;
                t.bid = a.bid;
                t.day = p.span.day;
                // After the base ticks of the same second.
                auto at = std::upper_bound(out.begin() + first, out.end(), t.time,
                                           [](std::int64_t v, const SimTick& x) { return v < x.time; });
                out.insert(at, t);
            }
    // Renumbers everything, since inserted ticks push later ones up. Asks are set here too: the
    // bids have moved and an anchor's tick has none yet.
    const std::uint32_t base = p.prefix[m] + AnchorTicksBefore(k, p, start);
    for (size_t i = first; i < out.size(); ++i) {
        out[i].ask = out[i].bid + inst.spreadPoints;
        out[i].index = base + static_cast<std::uint32_t>(i - first) + 1;
    }
}

void PriceSimulator::SetAnchors(std::vector<PriceAnchor> anchors) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto& v : m_anchors)
        v.clear();
    for (auto& v : m_anchorBase)
        v.clear();
    // The stable sort keeps anchors of the same second in the order given, so the last of them
    // wins in ApplyAnchor.
    std::stable_sort(anchors.begin(), anchors.end(),
                     [](const PriceAnchor& a, const PriceAnchor& b) { return a.time < b.time; });
    for (const PriceAnchor& a : anchors) {
        const int k = m_catalog->IndexOf(a.codeId);
        if (k >= 0) {
            m_anchors[k].push_back(a);
            // Filled in step with m_anchors, as ApplyAnchor reads both with the same index.
            m_anchorBase[k].push_back(BaseBidAt(k, a.time)); // base ticks only: no anchor bends them
        }
    }
    m_dayBars.clear();
    m_noDayBar.clear();
    m_daySoFar.clear();
    m_lastQuote.clear();
}

std::vector<PriceAnchor> PriceSimulator::Anchors() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<PriceAnchor> all;
    for (const auto& v : m_anchors)
        all.insert(all.end(), v.begin(), v.end());
    return all;
}

std::optional<SessionSpan> PriceSimulator::SessionAt(int k, std::int64_t t) const {
    return m_catalog->SessionAt(m_catalog->instruments[k], t);
}

// Appends to out without clearing it. The range excludes from and includes to, so consecutive
// calls that reuse the last to as from neither repeat nor lose a tick.
void PriceSimulator::Ticks(int k, std::int64_t from, std::int64_t to, std::vector<SimTick>& out) {
    if (to <= from)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<SimTick> minute;
    for (std::int64_t d = UtcDayOf(from); d <= UtcDayOf(to) + 86400; d += 86400) {
        const auto p = Path(k, d);
        if (!p || p->span.end <= from || p->span.start > to)
            continue;
        // Starts at the minute of the first wanted second: with from 59 seconds after the open,
        // (59 + 1) / 60 = 1 skips minute 0.
        const int m0 = static_cast<int>(std::max<std::int64_t>(0, (from + 1 - p->span.start) / 60));
        const int m1 = static_cast<int>(std::min<std::int64_t>(p->minutes - 1, (to - p->span.start) / 60));
        for (int m = m0; m <= m1; ++m) {
            minute.clear();
            TicksOfMinute(k, *p, m, minute);
            for (const SimTick& t : minute)
                if (t.time > from && t.time <= to)
                    out.push_back(t);
        }
    }
}

bool PriceSimulator::MinuteBar(int k, std::int64_t minuteEnd, SimBar& out) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::int64_t start = minuteEnd - 60;
    const auto span = SessionAt(k, start);
    if (!span)
        return false;
    const auto p = Path(k, span->day);
    if (!p)
        return false;
    const int m = static_cast<int>((start - p->span.start) / 60);
    if (m < 0 || m >= p->minutes || p->count[m] == 0)
        return false;
    const Instrument& inst = m_catalog->instruments[k];
    out.time = minuteEnd;
    const std::vector<PriceAnchor>& anchors = m_anchors[k];
    // Before the first anchor the bar can be read straight off the path. It equals the one built
    // from ticks, since one tick sits at the high, one at the low and the rest between them.
    if (anchors.empty() || anchors.front().time >= minuteEnd) {
        const double o = p->mid[m], c = p->mid[m + 1];
        out.open = BidPoints(inst, o);
        out.close = BidPoints(inst, c);
        out.high = BidPoints(inst, std::max(o, c) * (1.0 + p->up[m]));
        out.low = BidPoints(inst, std::min(o, c) * (1.0 - p->down[m]));
        out.ticks = p->count[m];
        return true;
    }
    std::vector<SimTick> ticks;
    TicksOfMinute(k, *p, m, ticks);
    out.open = ticks.front().bid;
    out.close = ticks.back().bid;
    out.high = out.low = out.open;
    for (const SimTick& t : ticks) {
        out.high = std::max(out.high, t.bid);
        out.low = std::min(out.low, t.bid);
    }
    out.ticks = static_cast<std::uint32_t>(ticks.size());
    return true;
}

// Both outcomes are cached, so a day without ticks is not scanned again either. SetAnchors empties
// both maps, because anchors change the bars.
bool PriceSimulator::DayBar(int k, std::int64_t day, SimBar& out) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const DayKey key{k, day};
    if (auto it = m_dayBars.find(key); it != m_dayBars.end()) {
        out = it->second;
        return true;
    }
    if (m_noDayBar.count(key))
        return false;
    const auto p = Path(k, day);
    bool any = false;
    SimBar bar;
    bar.time = day;
    if (p)
        for (int m = 0; m < p->minutes; ++m) {
            SimBar mb;
            if (!MinuteBar(k, p->span.start + (m + 1) * 60LL, mb))
                continue;
            if (!any) {
                bar.open = mb.open;
                bar.high = mb.high;
                bar.low = mb.low;
                any = true;
            }
            bar.high = std::max(bar.high, mb.high);
            bar.low = std::min(bar.low, mb.low);
            bar.close = mb.close;
            bar.ticks += mb.ticks;
        }
    if (any)
        m_dayBars[key] = bar;
    else
        m_noDayBar[key] = true;
    out = bar;
    return any;
}

std::uint32_t PriceSimulator::TickCount(int k, std::int64_t day, std::int64_t upTo) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto p = Path(k, day);
    if (!p || upTo < p->span.start)
        return 0;
    // Every tick comes before the session's end, so from its last second on the whole day counts
    // and no minute has to be built.
    if (upTo >= p->span.end - 1)
        return p->prefix[p->minutes] + AnchorTicksBefore(k, *p, p->span.end);
    const int m = static_cast<int>((upTo - p->span.start) / 60);
    std::vector<SimTick> ticks;
    TicksOfMinute(k, *p, m, ticks);
    std::uint32_t n = p->prefix[m] + AnchorTicksBefore(k, *p, p->span.start + m * 60LL);
    for (const SimTick& t : ticks)
        n += t.time <= upTo;
    return n;
}

void PriceSimulator::DayTicks(int k, std::int64_t day, std::uint32_t first, std::uint32_t last, std::int64_t upTo,
                              std::vector<SimTick>& out) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto p = Path(k, day);
    if (!p || first > last)
        return;
    std::vector<SimTick> ticks;
    for (int m = 0; m < p->minutes; ++m) {
        const std::int64_t start = p->span.start + m * 60LL;
        if (start > upTo)
            break;
        // Index of the last tick up to the end of this minute. With 8 and 10 ticks in the first
        // two minutes and first = 12, minute 0 ends at 8 and is skipped; minute 1 ends at 18 and
        // is built.
        const std::uint32_t before = p->prefix[m + 1] + AnchorTicksBefore(k, *p, start + 60);
        if (before < first)
            continue; // every tick of this minute comes before the range
        ticks.clear();
        TicksOfMinute(k, *p, m, ticks);
        for (const SimTick& t : ticks)
            if (t.index >= first && t.index <= last && t.time <= upTo)
                out.push_back(t);
        if (!ticks.empty() && ticks.back().index >= last)
            break;
    }
}

std::int64_t PriceSimulator::PreviousTradingDay(int k, std::int64_t day) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (std::int64_t d = day - 86400; d >= day - 14 * 86400; d -= 86400) {
        const auto p = Path(k, d);
        // Base ticks are enough to test, since an anchor adds a tick only to a minute that has
        // some.
        if (p && p->prefix[p->minutes] > 0)
            return d;
    }
    return 0;
}

// Keeps one quote per instrument, reused only for exactly the same second; SetAnchors clears it.
SimQuote PriceSimulator::QuoteAt(int k, std::int64_t t) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto last = m_lastQuote.find(k);
    if (last != m_lastQuote.end() && last->second.first == t)
        return last->second.second;
    const SimQuote q = MakeQuote(k, t);
    m_lastQuote[k] = {t, q};
    return q;
}

// Walks back from the day after t to the newest day with a tick by then. If 14 days hold none, the
// quote stays all zero.
SimQuote PriceSimulator::MakeQuote(int k, std::int64_t t) {
    SimQuote q;
    for (std::int64_t d = UtcDayOf(t) + 86400; d >= UtcDayOf(t) - 14 * 86400; d -= 86400) {
        const auto p = Path(k, d);
        if (!p || p->span.start > t)
            continue;
        // These differ only once the session is over: in a 60-minute session, 150 seconds in, both
        // are 2; after the close lastMinute is 59 and finished is 60, so no minute is left under
        // way.
        const int lastMinute = static_cast<int>(std::min<std::int64_t>(p->minutes - 1, (t - p->span.start) / 60));
        // The day's finished minutes are summed once and extended as the clock moves: late in the day a quote
        // would otherwise walk every minute since the open (every order asks for several quotes).
        const int finished = static_cast<int>(std::min<std::int64_t>(p->minutes, (t - p->span.start) / 60));
        DaySoFar& sofar = m_daySoFar[k];
        // The sums can only grow, so another day or a clock that went back starts them afresh.
        if (sofar.day != d || sofar.minutes > finished)
            sofar = DaySoFar{d};
        for (int m = sofar.minutes; m < finished; ++m) {
            SimBar b;
            if (!MinuteBar(k, p->span.start + (m + 1) * 60LL, b))
                continue;
            if (sofar.count == 0)
                sofar.open = sofar.high = sofar.low = b.open;
            sofar.high = std::max(sofar.high, b.high);
            sofar.low = std::min(sofar.low, b.low);
            sofar.count += b.ticks;
        }
        sofar.minutes = finished;
        q.open = sofar.open;
        q.high = sofar.high;
        q.low = sofar.low;
        std::uint32_t count = sofar.count;
        // The minute under way, up to the moment asked.
        if (finished <= lastMinute) {
            std::vector<SimTick> ticks;
            TicksOfMinute(k, *p, finished, ticks);
            for (const SimTick& x : ticks) {
                if (x.time > t)
                    break;
                if (count == 0)
                    q.open = q.high = q.low = x.bid;
                q.high = std::max(q.high, x.bid);
                q.low = std::min(q.low, x.bid);
                ++count;
            }
        }
        if (count == 0)
            continue; // nothing yet on this day: the previous one is the current
        // The newest tick: the last of the newest minute that has one.
        for (int m = lastMinute; m >= 0; --m) {
            std::vector<SimTick> ticks;
            TicksOfMinute(k, *p, m, ticks);
            for (const SimTick& x : ticks)
                if (x.time <= t)
                    q.last = x;
            if (q.last.time)
                break;
        }
        q.ticksToday = count;
        const std::int64_t prev = PreviousTradingDay(k, d);
        SimBar pb;
        if (prev && DayBar(k, prev, pb))
            q.previousClose = pb.close;
        return q;
    }
    return q;
}
