/*
 * Stores the ticks of each code in index order and cuts windows of rows out of them. Feed pages
 * enter through SaveTickPage; quotes add provisional ticks (flag 1) through AddTickFromQuote,
 * numbered on from the newest index until a page takes their place. GetOneDetail copies rows into
 * the caller's window and asks the feed for what is lacking, so the missing ticks arrive later as
 * a page, followed by a notice to the windows. CalcIndicator turns such a window into bars for the
 * bar store's calculation. The code map and both scratch buffers are used under m_lock.
 */
#include "marketdata/DetailData.h"

#include <algorithm>
#include <cmath>

#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketTime.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "tradedata/TradeData.h"

namespace {

constexpr int kBackMargin = 50;    // rows kept before a forward window, and after a backward one
constexpr int kBufferMargin = 100; // rows beyond the count in a window's buffer
// Largest index step between two rows of a backward window that may still trigger requests; a
// wider step ends the window there.
constexpr std::uint32_t kMaxGap = 5;

bool NearZero(double v, double eps) {
    return std::fabs(v) < eps;
}

// The price digits of the trade product of the code (its id read as a packed short code); -1 when the trade side
// has no product with a symbol record for it. A lookup of values, safe on the feed's threads.
int TradeDigitsOf(int nCode) {
    ProductQuoteParams params;
    if (!CTradeData::GetInstance()->GetProductQuoteParams(UnpackShortCode(static_cast<std::uint32_t>(nCode)), params) ||
        !params.bHasSymbol)
        return -1;
    return params.nDigits;
}

// Negative digits mean that no trade product is known, so the price stays as the feed sent it; NaN
// and infinities also pass through unchanged.
float RoundPrice(float price, int digits) {
    if (digits < 0 || !std::isfinite(price))
        return price;
    return static_cast<float>(RoundToDigits(digits, price));
}

} // namespace

void CDetailData::Clear() {
    CMyLock lock(&m_lock);
    m_mapCodes.clear();
}

// Takes no lock itself: SaveTickPage calls it with m_lock already held.
void CDetailData::EvictOldestCode() {
    EvictLeastTouchedCode(m_mapCodes);
}

// Binary search, so the list must be in ascending index order; a missing index gives end(), not
// the neighbouring tick.
CDetailData::TickList::const_iterator CDetailData::FindTick(const TickList& ticks, std::uint32_t nIndex) {
    const auto it = std::lower_bound(ticks.begin(), ticks.end(), nIndex,
                                     [](const IndexedTick& t, std::uint32_t index) { return t.first < index; });
    return it != ticks.end() && it->first == nIndex ? it : ticks.end();
}

// Both lists must be ascending with unique indices, and the result is too. Stored 1, 2, 3, 5
// merged with page 3, 4 gives 1, 2, 3, 4, 5, where 3 is the page's row.
void CDetailData::MergeTicks(TickList& ticks, const TickList& page) {
    if (page.empty())
        return;
    // A page wholly above the stored ticks is just appended, which spares rebuilding the list.
    if (ticks.empty() || page.front().first > ticks.back().first) {
        ticks.insert(ticks.end(), page.begin(), page.end());
        return;
    }
    TickList merged;
    auto stored = ticks.begin();
    for (const IndexedTick& row : page) {
        while (stored != ticks.end() && stored->first < row.first)
            merged.push_back(*stored++);
        if (stored != ticks.end() && stored->first == row.first)
            ++stored; // replaced by the page's row
        merged.push_back(row);
    }
    merged.insert(merged.end(), stored, ticks.end());
    ticks.swap(merged);
}

// Returns a copy, so the caller can walk it without the lock while pages keep arriving.
std::map<std::uint32_t, TickRow> CDetailData::GetStoredTicks(int nCode) {
    CMyLock lock(&m_lock);
    const auto it = m_mapCodes.find(nCode);
    if (it == m_mapCodes.end())
        return {};
    return std::map<std::uint32_t, TickRow>(it->second.ticks.begin(), it->second.ticks.end());
}

// Tells whether a page contradicts the stored ticks: its highest index is new, yet its time lies
// before that of the last stored tick. With tick 500 at time 1000 stored, a page ending in 510 at
// time 900 gives true. Equal times pass, and entries without a time are ignored.
bool CDetailData::IsPageOutOfTime(int nCode, const wire::TickPage* pPage) {
    if (pPage == nullptr)
        return false;
    const wire::TickPageEntry* newest = nullptr;
    const wire::TickPageEntry* entries = pPage->Entries();
    for (std::uint32_t i = 0; i < pPage->nCount; ++i)
        if (entries[i].nTime != 0 && (newest == nullptr || entries[i].nIndex > newest->nIndex))
            newest = &entries[i];
    if (newest == nullptr)
        return false;
    CMyLock lock(&m_lock);
    const auto it = m_mapCodes.find(nCode);
    if (it == m_mapCodes.end() || it->second.ticks.empty() || newest->nIndex <= it->second.nNewest)
        return false;
    const TickRow& last = it->second.ticks.rbegin()->second;
    // A provisional tick carries a quote's time, not a feed tick's, so it is no measure for the
    // page.
    return last.nFlag == 0 && last.dwTime > newest->nTime;
}

void CDetailData::DropCode(int nCode) {
    CMyLock lock(&m_lock);
    m_mapCodes.erase(nCode);
}

// Codes the dictionary doesn't know keep their ticks, since their kind can't be compared.
void CDetailData::ClearKind(int nKind) {
    CDict& dict = CData::GetInstance()->m_dict;
    CMyLock lock(&m_lock);
    for (auto it = m_mapCodes.begin(); it != m_mapCodes.end();) {
        SymbolInfo info;
        if (dict.GetCodeInfo(it->first, info) && info.cMarketKind == nKind)
            it = m_mapCodes.erase(it);
        else
            ++it;
    }
}

bool CDetailData::SaveTickPage(int nCode, const wire::TickPage* pPage) {
    if (pPage == nullptr)
        return true;
    // Looked up before m_lock is taken, so the trade store is not called under this store's lock.
    const int digits = TradeDigitsOf(nCode);
    {
        CMyLock lock(&m_lock);
        // Eviction runs before the new entry exists, so the code being saved can't be the one
        // removed.
        if (m_mapCodes.find(nCode) == m_mapCodes.end())
            EvictOldestCode();
        CodeEntry& code = m_mapCodes.try_emplace(nCode).first->second;
        code.dwTouched = GetMarketTime();
        const wire::TickPageEntry* entries = pPage->Entries();
        const std::uint32_t count = pPage->nCount;
        m_pageRows.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            const wire::TickPageEntry& in = entries[i];
            if (in.nTime == 0)
                continue;
            TickRow tick;
            tick.dwTime = in.nTime;
            tick.fPrice = RoundPrice(in.fPrice, digits);
            tick.fVolume = in.fVolume;
            tick.nValue = in.nValue;
            tick.nFlag = 0;
            m_pageRows.emplace_back(in.nIndex, tick);
        }
        // By index; of a page's rows with one index the last one counts.
        std::stable_sort(m_pageRows.begin(), m_pageRows.end(),
                         [](const IndexedTick& a, const IndexedTick& b) { return a.first < b.first; });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_pageRows.size(); ++i)
            if (i + 1 == m_pageRows.size() || m_pageRows[i + 1].first != m_pageRows[i].first)
                m_pageRows[kept++] = m_pageRows[i];
        m_pageRows.resize(kept);
        MergeTicks(code.ticks, m_pageRows);
        // A page without a usable row leaves the markers as they were.
        if (!m_pageRows.empty()) {
            code.nNewest = code.ticks.rbegin()->first;
            // Looks back over provisional ticks for the newest feed tick, then follows its
            // unbroken run of feed ticks downwards. Feed ticks 10, 11, 13, 14, 15 and provisional
            // 16 give nNewestFeed 15 and nRunStart 13, because 12 is missing. GetOneDetail sends
            // both markers with its request for the newest ticks.
            auto feed = code.ticks.rbegin();
            while (feed != code.ticks.rend() && feed->second.nFlag != 0)
                ++feed;
            code.nNewestFeed = feed == code.ticks.rend() ? 0 : feed->first;
            code.nRunStart = code.nNewestFeed;
            if (feed != code.ticks.rend()) {
                for (auto walk = feed; std::next(walk) != code.ticks.rend(); ++walk) {
                    const auto older = std::next(walk);
                    if (older->first + 1 != walk->first || older->second.nFlag != 0)
                        break;
                    code.nRunStart = older->first;
                }
            }
            // Provisional ticks above the page's last entry are replaced by what the feed numbers next.
            if (count > 0 && code.nNewestFeed == entries[count - 1].nIndex) {
                while (!code.ticks.empty() && code.ticks.back().second.nFlag == 1)
                    code.ticks.pop_back();
                code.nNewest = code.ticks.empty() ? 0 : code.ticks.rbegin()->first;
            }
        }
    }
    // Sent after the lock's block has ended, and also for a page that brought no usable row.
    NotifyWnds(DETAIL_CODE_TICKS, nCode);
    CData::GetInstance()->NotifyQuoteReset();
    return true;
}

void CDetailData::AddTickFromQuote(int nCode, const wire::FeedQuote* pQuote) {
    if (pQuote != nullptr)
        AddTickFromQuote(nCode, pQuote, TradeDigitsOf(nCode));
}

// Appends one provisional tick per quote, but only to a code that already has ticks from a page;
// the digits come from the caller, so no trade lookup happens here.
void CDetailData::AddTickFromQuote(int nCode, const wire::FeedQuote* pQuote, int nTradeDigits) {
    if (pQuote == nullptr)
        return;
    bool added = false;
    {
        CMyLock lock(&m_lock);
        const auto it = m_mapCodes.find(nCode);
        if (it == m_mapCodes.end()) {
            m_mapCodes.try_emplace(nCode); // an empty entry: no tick, no eviction
            return;
        }
        CodeEntry& code = it->second;
        if (pQuote->nTime == 0)
            return;
        code.dwTouched = GetMarketTime();
        // 0 means that no tick is stored yet, and the largest value would wrap to 0 when 1 is
        // added.
        if (code.nNewest == 0 || code.nNewest == UINT32_MAX)
            return; // provisional ticks only follow feed ticks, with an index after the newest
        TickRow tick;
        tick.dwTime = static_cast<DWORD>(pQuote->nTime);
        tick.fPrice = RoundPrice(pQuote->fPrice, nTradeDigits);
        // The quote's current volume (the status bytes are no volume); the further value keeps the status byte.
        tick.fVolume = std::isfinite(pQuote->fCurVolume) ? pQuote->fCurVolume : 0.0f;
        tick.nValue = pQuote->kind.bytes[76 - 64];
        tick.nFlag = 1;
        code.ticks.emplace_back(code.nNewest + 1, tick);
        code.nNewest += 1;
        added = true;
    }
    if (added)
        NotifyWnds(DETAIL_CODE_NEW_PRICE, nCode);
}

// Cancels the requester's previous request before sending the one with its new id, and only reads
// both ids. Without a requester nothing is cancelled and the request carries id 0.
void CDetailData::RequestTicks(DWORD dwKindWord, int nCode, int nIndex, int n, BarRequester* pRequester, int nLastIndex,
                               int nFirstIndex) {
    if (pRequester != nullptr)
        CancelDataRequest(pRequester->nPrevId, dwKindWord, nCode);
    wire::TickRequest request;
    request.nId = pRequester ? pRequester->nNewId : 0;
    request.dwKindWord = dwKindWord;
    request.nCodeId = nCode;
    request.nPos = nIndex;
    request.nCount = n;
    request.nLastIndex = nLastIndex;
    request.nFirstIndex = nFirstIndex;
    CDataInterface::GetInstance()->RequestTick(request);
}

// Fills the window from stored ticks: n below 1 reads backward from nIndex, n above 0 forward, and
// nIndex -1 means the newest tick. False leaves the rows untouched; with bRequest a missing start
// tick has been asked for by then, so the caller can retry after the page's notice. The volume
// bounds apply per tick, and a bound of about zero is off.
bool CDetailData::GetOneDetail(int nCode, int nIndex, int n, TickWindow* pWindow, BarRequester* pRequester,
                               bool bRequest, float fLow, float fHigh) {
    if (pWindow == nullptr)
        return false;
    if (bRequest)
        WriteLog(4, u"CDetailData::GetOneDetail(), index:%d, num:%d,", nIndex, n);
    // Nothing can follow the newest tick, so -1 goes only with a negative count.
    if (nIndex == -1 && n >= 0) {
        WriteLog(2, u"CDetailData::GetOneDetail(), Param is wrong!");
        return false;
    }
    SymbolInfo info;
    if (!CData::GetInstance()->m_dict.GetCodeInfo(nCode, info))
        return false;
    FillWindowHeader(info, pWindow->strName, pWindow->strCode, pWindow->cType);
    const DWORD kind = KindWordOf(info);

    CMyLock lock(&m_lock);
    const auto codeIt = m_mapCodes.find(nCode);
    if (codeIt == m_mapCodes.end() || codeIt->second.ticks.empty() ||
        (nIndex != -1 &&
         FindTick(codeIt->second.ticks, static_cast<std::uint32_t>(nIndex)) == codeIt->second.ticks.end())) {
        if (bRequest)
            RequestTicks(kind, nCode, nIndex, n, pRequester, 0, 0);
        return false;
    }
    CodeEntry& code = codeIt->second;
    const auto& ticks = code.ticks;
    const int asked = n < 0 ? -n : n;
    // Asked 200 with 1000 ticks stored needs 300 rows, with 30 stored only 80. The buffer grows
    // but never shrinks, so rows outside the filled range may be left from an earlier call.
    const int need = static_cast<int>(std::min<long long>(static_cast<long long>(asked) + kBufferMargin,
                                                          static_cast<long long>(ticks.size()) + kBackMargin));
    if (static_cast<int>(pWindow->rows.size()) < need)
        pWindow->rows.assign(static_cast<std::size_t>(need), TickWindowRow{});
    const int cap = static_cast<int>(pWindow->rows.size());
    const bool filtering = !NearZero(fLow, 1e-5) || !NearZero(fHigh, 1e-5);
    auto passes = [&](const TickRow& t) {
        return (NearZero(fLow, 1e-8) || t.fVolume >= fLow) && (NearZero(fHigh, 1e-8) || t.fVolume <= fHigh);
    };
    auto at = nIndex == -1 ? std::prev(ticks.end()) : FindTick(ticks, static_cast<std::uint32_t>(nIndex));
    int written = 0;
    if (n < 1) {
        // Backward rows end at the buffer's last row. With 300 rows, 200 asked and 250 written,
        // nFirstFilled is 50 and nFirstVisible 100; the 50 rows between are the margin for
        // scrolling.
        const int limit = std::min(asked + kBackMargin, cap);
        int row = cap - 1;
        std::uint32_t prevIndex = 0;
        std::uint32_t oldestFeed = 0;
        for (auto it = at;; --it) {
            if (passes(it->second)) {
                // From index 100 a step to 95 is accepted, one to 94 ends the window, so that the
                // shortfall is requested instead of being shown as continuous.
                if (bRequest && written > 0 && prevIndex - it->first > kMaxGap)
                    break;
                pWindow->rows[static_cast<std::size_t>(row)] = TickWindowRow{it->second, it->first};
                prevIndex = it->first;
                if (it->second.nFlag == 0)
                    oldestFeed = it->first;
                ++written;
                --row;
                if (written >= limit)
                    break;
            }
            if (it == ticks.begin())
                break;
        }
        pWindow->nFilled = written;
        pWindow->nFirstFilled = cap - written;
        pWindow->nVisible = std::min(written, asked);
        pWindow->nFirstVisible = cap - pWindow->nVisible;
        // The newest ticks are asked for each time, even when the window is full; from a given
        // index only a shortfall is, so 120 rows of 200 ask for -80 from the oldest feed tick
        // written.
        if (bRequest) {
            if (nIndex == -1)
                RequestTicks(kind, nCode, -1, n, pRequester, static_cast<int>(code.nNewestFeed),
                             static_cast<int>(code.nRunStart));
            else if (written < asked)
                RequestTicks(kind, nCode, static_cast<int>(oldestFeed), written - asked, pRequester, 0, 0);
        }
    } else {
        // The start tick goes to row 50 and later ones follow; rows 49 down to 0 then take the
        // ticks before it. With 30 rows forward and 10 earlier, nFirstFilled is 40, nFilled 40 and
        // nVisible 30.
        int row = kBackMargin;
        for (auto it = at; it != ticks.end() && written < asked && row < cap; ++it) {
            if (!passes(it->second))
                continue;
            pWindow->rows[static_cast<std::size_t>(row++)] = TickWindowRow{it->second, it->first};
            ++written;
        }
        int earlier = 0;
        if (at != ticks.begin()) {
            for (auto it = std::prev(at); kBackMargin - 1 - earlier >= 0; --it) {
                if (passes(it->second)) {
                    pWindow->rows[static_cast<std::size_t>(kBackMargin - 1 - earlier)] =
                        TickWindowRow{it->second, it->first};
                    ++earlier;
                }
                if (it == ticks.begin())
                    break;
            }
        }
        pWindow->nFirstVisible = kBackMargin;
        pWindow->nVisible = written;
        pWindow->nFilled = written + earlier;
        pWindow->nFirstFilled = kBackMargin - earlier;
        if (bRequest && written < asked)
            RequestTicks(kind, nCode, static_cast<int>(code.nNewestFeed) - 1, asked - written, pRequester, 0, 0);
    }
    // A filtered window that came out short asks once more backward from the oldest stored tick, once per change
    // of that tick.
    if (filtering && written < asked) {
        const std::uint32_t oldest = ticks.begin()->first;
        // Without this check each repaint of a sparse filter would send the same request again; a
        // page with older ticks changes the oldest index and allows the next one. It doesn't
        // depend on bRequest.
        if (oldest != code.nLastAskedOldest) {
            code.nLastAskedOldest = oldest;
            RequestTicks(kind, nCode, static_cast<int>(oldest), -asked, nullptr, 0, 0);
        }
    }
    pWindow->nNewestIndex = code.nNewest;
    return true;
}

// Each tick becomes a bar whose four prices are the tick's price, kept at its window row so that
// results line up with the window.
bool CDetailData::CalcIndicator(const CString& strName, const TickWindow* pWindow, int nFirstRow, int nEndRow,
                                IndicatorResult* pResult) {
    if (pWindow == nullptr)
        return false;
    CMyLock lock(&m_lock);
    const int s = pWindow->nFilled + pWindow->nFirstFilled;
    // Rounds up to whole blocks of 1024 with room to spare: 1500 rows take 2048, and 1024 also
    // take 2048.
    const std::size_t size = (static_cast<std::size_t>(std::max(s, 0)) / 1024 + 1) * 1024;
    if (m_vecRows.size() < size)
        m_vecRows.assign(size, BarRow{});
    const int last = std::min(s, static_cast<int>(pWindow->rows.size()));
    for (int i = std::max(pWindow->nFirstFilled, 0); i < last; ++i) {
        const TickRow& t = pWindow->rows[static_cast<std::size_t>(i)].tick;
        BarRow& row = m_vecRows[static_cast<std::size_t>(i)];
        row.m_fOpen = row.m_fHigh = row.m_fLow = row.m_fClose = t.fPrice;
        row.m_fVolume = t.fVolume;
        row.m_dwTime = t.dwTime;
    }
    // Called with m_lock still held, because m_vecRows is shared by all callers and must not
    // change during the calculation.
    return CData::GetInstance()->m_kline.CalcIndicator(strName, m_vecRows.data(), 0, nFirstRow,
                                                       std::min(nEndRow, static_cast<int>(m_vecRows.size())),
                                                       pWindow->nFirstFilled, pResult);
}
