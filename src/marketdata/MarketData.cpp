/*
 * Keeps the latest quote by code, filed from listed pages and from pushes, and builds from it the
 * view that a window draws. SaveMarketList records list positions and hands its rows to
 * SaveOneMarket, which also takes pushes: it applies the trade product's spread, files the record
 * under m_lock and, for a push, goes on with the lock released to the tick, time-share and bar
 * stores. Changed codes are marked in m_mapChanged, and FlushChangedQuotes posts them later.
 * GetOneMarket computes changes and ratios in its own copy, so the store keeps the filed values. A
 * push is refused until its code has an entry.
 */
#include "marketdata/MarketData.h"

#include <cmath>
#include <vector>

#include "core/LogWriter.h"
#include "core/Rounding.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "marketdata/ServerClock.h"
#include "tradedata/TradeData.h"

namespace {

// Byte offsets of the feed quote's trading-status letter by market kind (inside the kind part from 64).
constexpr int kStatusOffsetKind1 = 76;
constexpr int kStatusOffsetKind2 = 88;
constexpr int kStatusOffsetKind3 = 80;

// False for NaN, because the comparison fails, so callers test for NaN separately.
bool NearZero(double v, double tolerance) {
    return std::fabs(v) < tolerance;
}

// A number a ratio may be built on: filled and not within 1e-8 of 0.
bool Usable(float v) {
    return !wire::IsNoValue(v) && !std::isnan(v) && std::fabs(v) >= 1e-8;
}

// True when the value rounded to 4 decimals is within 1e-5 of 0. Only the values near the rounding edge need
// the formatted rounding.
bool IsZeroAt4(float v) {
    // NaN counts as filled here, not as zero.
    if (std::isnan(v))
        return false;
    const float a = std::fabs(v);
    if (a < 1e-5f)
        return true;
    if (a >= 1e-3f)
        return false;
    // With 0.00004 the rounding gives 0.0000 and the result is true; with 0.00006 it gives 0.0001,
    // which is more than 1e-5 from 0, so the result is false.
    return std::fabs(RoundByFormat(4, v) - RoundByFormat(4, 0.0f)) <= 1e-5f;
}

// The kind is bits 16 to 23 of the type word: 0x00040001 gives 4.
std::uint8_t MarketKindOf(std::uint32_t typeWord) {
    return static_cast<std::uint8_t>((typeWord >> 16) & 0xFF);
}

// The trading-status letter of a quote, by market kind; 0 for the kinds without one.
std::uint8_t StatusLetter(const wire::FeedQuote& q, int kind) {
    // The kind part starts at record offset 64, so the letter is read at index 12 for kind 1, 24
    // for kind 2 and 16 for kind 3.
    switch (kind) {
    case 1:
        return q.kind.bytes[kStatusOffsetKind1 - 64];
    case 2:
        return q.kind.bytes[kStatusOffsetKind2 - 64];
    case 3:
        return q.kind.bytes[kStatusOffsetKind3 - 64];
    default:
        return 0;
    }
}

// Kind-1 trading states in which a push carries no deal (closed, halted and the like).
bool IsKind1PauseStatus(std::uint8_t status) {
    return status == 'C' || status == 'D' || status == 'M' || status == 'P' || status == 'X';
}

bool IsForex(int kind) {
    return kind == 4 || kind == 8;
}

// The record's offsets 0 to 83 over the stored quote.
void CopyListedPart(const wire::FeedQuote& r, StoredQuote& q) {
    q.fPreClose = r.fPreClose;
    q.fOpen = r.fOpen;
    q.fHigh = r.fHigh;
    q.fLow = r.fLow;
    q.fPrice = r.fPrice;
    q.fCurVolume = r.fCurVolume;
    q.fVolume = r.fVolume;
    q.fAmount = r.fAmount;
    q.fChange = r.fChange;
    q.fBuy = r.fBuy;
    q.fSell = r.fSell;
    q.fColumn19 = r.fColumn19;
    q.fColumn18 = r.fColumn18;
    q.nTime = r.nTime;
    q.nOrderFlag = r.nOrderFlag;
    q.nUnread = r.nUnread;
    std::memcpy(q.kind, r.kind.bytes, sizeof q.kind);
}

// Forex keeps its running highest and lowest buy and sell in the kind part; a lowest value near 0 is replaced.
void FollowForexExtremes(StoredQuote& q, float fBuy, float fSell) {
    // NaN is tested explicitly on the stored side because every comparison with it is false, and
    // an unfilled extreme would otherwise never be replaced. With a stored highest and lowest of
    // 0, a first value of 1.105 becomes both.
    const auto follow = [&q](int highOffset, int lowOffset, float v) {
        if (wire::IsNoValue(v) || std::isnan(v))
            return;
        const float high = q.KindFloat(highOffset);
        if (std::isnan(high) || v > high)
            q.SetKindFloat(highOffset, v);
        const float low = q.KindFloat(lowOffset);
        if (std::isnan(low) || NearZero(low, 1e-8) || v < low)
            q.SetKindFloat(lowOffset, v);
    };
    // Offsets 64 and 68 hold the highest and lowest buy, 72 and 76 the highest and lowest sell.
    follow(64, 68, fBuy);
    follow(72, 76, fSell);
}

// The trade product that the code's short text names, when it has a symbol record.
bool TradeProductOf(int code, ProductQuoteParams& product) {
    return CTradeData::GetInstance()->GetProductQuoteParams(UnpackShortCode(static_cast<std::uint32_t>(code)),
                                                            product) &&
           product.bHasSymbol;
}

} // namespace

double MarketQuote::GetDouble(int offset) const {
    // The number spans two 32-bit elements, low half first; offset 120 joins elements 30 and 31.
    // The offset must be a multiple of 4 with another element after it.
    const std::uint64_t bits = static_cast<std::uint64_t>(m_aNumbers[offset / 4]) |
                               (static_cast<std::uint64_t>(m_aNumbers[offset / 4 + 1]) << 32);
    return std::bit_cast<double>(bits);
}

bool CMarketData::ApplyTradeSpread(float& fBuy, float& fSell, int code, int* pDigits) {
    ProductQuoteParams product;
    const bool bProduct = TradeProductOf(code, product);
    if (pDigits)
        *pDigits = bProduct ? product.nDigits : -1;
    if (!bProduct)
        return false;
    const double scale = std::pow(10.0, product.nDigits);
    if (!std::isnan(fSell)) // an unfilled price stays unfilled
        fSell = static_cast<float>(fSell - product.nSpreadOffset / scale);
    if (!std::isnan(fBuy))
        fBuy = static_cast<float>(fBuy + (product.nSpread - product.nSpreadOffset) / scale);
    return true;
}

// The caller holds m_lock. An entry that already exists is left untouched, whatever the record
// holds.
void CMarketData::AddOneMarketLocked(int code, const wire::FeedQuote& record) {
    auto& slot = m_mapQuotes[code];
    if (slot)
        return;
    slot = std::make_unique<StoredQuote>();
    CopyListedPart(record, *slot);
    // CopyListedPart does not carry nKept, so it is set here, when the entry is created, and later
    // records do not change it.
    slot->nKept = record.nKept;
    WriteLog(4, u"AddOneMarket: nid=%d", code);
}

void CMarketData::AddOneMarket(int code, const wire::FeedQuote& record) {
    CMyLock lock(&m_lock);
    AddOneMarketLocked(code, record);
}

// The caller holds m_lock. fOldPrice and nOldTime are written for a push that finds its entry;
// otherwise they keep the caller's values.
bool CMarketData::SaveOneMarketLocked(int code, const wire::FeedQuote& record, int mode, bool bTradeProduct,
                                      float& fOldPrice, std::int32_t& nOldTime) {
    auto it = m_mapQuotes.find(code);
    if (it == m_mapQuotes.end()) {
        if (mode == SAVE_MARKET_PUSHED)
            return false; // a push for a code no page or quote list has reported
        AddOneMarketLocked(code, record);
        it = m_mapQuotes.find(code);
    }
    StoredQuote& q = *it->second;
    if (mode != SAVE_MARKET_PUSHED) {
        wire::FeedQuote listed = record;
        // Without a trade product a listed record must not replace the stored buy and sell. For an
        // entry created just above, these are already the record's own.
        if (!bTradeProduct) {
            listed.fBuy = q.fBuy;
            listed.fSell = q.fSell;
        }
        CopyListedPart(listed, q);
        return true;
    }

    // Taken before anything is overwritten, because the caller compares the old day with the new
    // one and may put the old price back into the push.
    fOldPrice = q.fPrice;
    nOldTime = q.nTime;
    const int kind = MarketKindOf(record.dwTypeWord);
    // A paused push changes nothing in the stored quote, yet the result is true so that the caller
    // still passes it on to the other stores.
    if (kind == 1 && IsKind1PauseStatus(StatusLetter(record, kind)))
        return true;
    q.fCurVolume = record.fCurVolume;
    q.fVolume = record.fVolume;
    q.fAmount = record.fAmount;
    q.nTime = record.nTime;
    const float price = record.fPrice;
    if (!wire::IsNoValue(price) && !std::isnan(price)) {
        // A zero open or low means not set yet; without the test on the low, no positive price
        // would ever fall below it. With open, high and low at 0, a first price of 12.5 becomes
        // all three.
        if (IsZeroAt4(q.fOpen))
            q.fOpen = price;
        if (std::isnan(q.fHigh) || price > q.fHigh)
            q.fHigh = price;
        if (std::isnan(q.fLow) || NearZero(q.fLow, 1e-5) || price < q.fLow)
            q.fLow = price;
    }
    // The latest price is taken from a push for forex alone. For the other kinds it stays as a
    // listed record or SaveNominalPrice left it.
    if (IsForex(kind)) {
        q.fPrice = price;
        if (bTradeProduct) {
            q.fBuy = record.fBuy;
            q.fSell = record.fSell;
        }
        // Uses the open as updated above, so when both previous close and open were 0 the first
        // price is its own base and the change is 0. With a previous close of 1.1000, a price of
        // 1.1025 gives 0.0025.
        const float base = NearZero(q.fPreClose, 1e-8) ? q.fOpen : q.fPreClose;
        q.fChange = Usable(base) && Usable(price) ? price - base : 0.0f;
        // The extremes follow the record's buy and sell even when there is no trade product and
        // the stored buy and sell were left alone.
        FollowForexExtremes(q, record.fBuy, record.fSell);
    } else if (kind == 1 || kind == 3) {
        // The trading-status letter and the two bytes after it.
        const int offset = kind == 1 ? kStatusOffsetKind1 : kStatusOffsetKind3;
        std::memcpy(q.kind + (offset - 64), record.kind.bytes + (offset - 64), 3);
    }
    return true;
}

// Works on a copy of the record, since the time, the spread and later the price are altered before
// the other stores see it. False, with nothing passed on, for a code the dictionary does not know
// or a push without a stored entry.
bool CMarketData::SaveOneMarket(int code, const wire::FeedQuote& record, int mode) {
    wire::FeedQuote r = record;
    if (r.nTime == 0) {
        r.nTime = -1;
        WriteLog(2, u"CMarketData::SaveOneMarket(), Market time is illegal!");
    }
    if (!CData::GetInstance()->m_dict.HasCode(code))
        return false;
    const int kind = MarketKindOf(r.dwTypeWord);
    const std::uint8_t status = StatusLetter(r, kind);
    int tradeDigits = -1;
    const bool bTradeProduct = ApplyTradeSpread(r.fBuy, r.fSell, code, &tradeDigits);

    // A pushed forex quote follows its code's trading day: the day of its last push, swapped under the lock the
    // quote is filed under (the first push of a code takes the day of the stored quote's time).
    const bool bFollowDay = mode == SAVE_MARKET_PUSHED && IsForex(kind) && r.nTime > 0;
    // The day is worked out before m_lock is taken, so the lock covers just the filing and the
    // swap.
    const DWORD newDay = bFollowDay ? m_tradingDays.DayOf(static_cast<DWORD>(r.nTime)) : 0;
    DWORD oldDay = 0;
    bool bDayKnown = false;
    float fOldPrice = 0.0f;
    std::int32_t nOldTime = 0;
    {
        CMyLock lock(&m_lock);
        if (!SaveOneMarketLocked(code, r, mode, bTradeProduct, fOldPrice, nOldTime))
            return false;
        // Reading the old day and writing the new one in one locked step means that, of two pushes
        // crossing into the same new day, one alone sees the change and triggers the reset.
        if (bFollowDay && nOldTime > 0) {
            const auto it = m_mapTradingDay.find(code);
            if (it != m_mapTradingDay.end()) {
                oldDay = it->second;
                it->second = newDay;
                bDayKnown = true;
            }
        }
    }

    if (mode == SAVE_MARKET_PUSHED) {
        // No day was recorded for this code yet, so the old one comes from the time the stored
        // quote had before this push. A stored time of 0 or less records no day and causes no
        // reset.
        if (bFollowDay && nOldTime > 0 && !bDayKnown) {
            oldDay = m_tradingDays.DayOf(static_cast<DWORD>(nOldTime));
            CMyLock lock(&m_lock);
            m_mapTradingDay[code] = newDay;
        }
        if (bFollowDay && nOldTime > 0 && oldDay != newDay) {
            WriteLog(1, u"Clear forex local data. oldtime=%lld,newtime=%lld,oldday=%lld,newday=%lld",
                     static_cast<long long>(nOldTime), static_cast<long long>(r.nTime), static_cast<long long>(oldDay),
                     static_cast<long long>(newDay));
            CData::GetInstance()->ResetMarketKind(8);
        }
        // The tick store files every push. A push that carries no deal keeps the stored price for the
        // time-share and bar stores (kind 1 in a pause state; kinds 2 and 3 in any state other than 0 and 1,
        // which also skip the time-share store); then the time-share and bar stores file it.
        CData* data = CData::GetInstance();
        // Must come before the price is replaced below: the tick store gets the price as pushed.
        data->m_detail.AddTickFromQuote(code, &r, tradeDigits);
        const bool bPausedKind1 = kind == 1 && IsKind1PauseStatus(status);
        const bool bStatusKind23 = (kind == 2 || kind == 3) && status > 1;
        // This also feeds the empty-price test further down: old and new price are then equal, so
        // such a push cannot ask for the quote on that ground.
        if (bPausedKind1 || bStatusKind23)
            r.fPrice = fOldPrice;
        if (!bStatusKind23)
            data->m_uptrend.UpdateFromQuote(code, &r);
        data->m_kline.UpdateLiveBars(code, &r);

        // A code whose stored price was still empty, or a kind-1 code in the 'U' state, is asked for once more:
        // a one-code quote list.
        if ((IsZeroAt4(fOldPrice) && !IsZeroAt4(r.fPrice)) || (kind == 1 && status == 'U'))
            CDataInterface::GetInstance()->RequestQuoteOnce(code, static_cast<int>(r.dwTypeWord & 0xFFFFFF));
    }
    // Runs for listed and pushed records alike, after the lock taken for the filing has been
    // released.
    MarkChanged(code);
    return true;
}

// Files a page in two passes: first the positions of its rows under one lock, then each quote
// through SaveOneMarket, which locks for itself. The latter reaches into the dictionary and trade
// data, so it is not run under the page's lock.
void CMarketData::SaveMarketList(const wire::QuotePage& page, bool bNotify) {
    const wire::FeedQuote* rows = page.Quotes();
    const int n = page.wCount;
    // A one-code answer belongs to no list: its first row is filed as a quote, with no position
    // recorded and no page notice posted.
    if (page.wSortColumn == wire::kSingleQuoteColumn) {
        if (n > 0) {
            SaveOneMarket(rows[0].nCodeId, rows[0], SAVE_MARKET_LISTED);
            MarkChanged(rows[0].nCodeId);
        }
        return;
    }
    // Lists are filed under the low 24 bits of the key: 0x01020003 becomes 0x020003.
    // GetPagePosition looks the key up as given, so it needs the masked form.
    const int key = page.nKey & 0xFFFFFF;
    std::map<int, int> firstPositions; // code id -> position, for the hub's list when it is still empty
    const bool bDescending = page.wDirection == 2;
    const int listSize = bDescending ? CategorySize(key) : 0; // asked outside the store lock
    {
        CMyLock lock(&m_lock);
        // Positions from earlier pages of the same list and column stay; a page replaces just
        // those it covers.
        std::map<int, int>& positions = m_mapPages[key][page.wSortColumn];
        for (int i = 0; i < n; ++i) {
            // Positions count in ascending order whichever way the page was sorted. In a
            // descending list of 100, the first row of a page starting at 0 gets position 99 and
            // the next 98; row 2 of a page starting at 20 gets 77.
            const int position = bDescending ? listSize - (page.wFirstPos + i) - 1 : page.wFirstPos + i;
            if (bDescending && (position < 0 || position >= listSize)) {
                WriteLog(2, u"SaveMarketList: list %d has no position for row %d (code %d, size %d)", key,
                         page.wFirstPos + i, rows[i].nCodeId, listSize);
                // Skips the position alone; the row's quote is still filed below. With a list size
                // of 0 this happens to every row of a descending page.
                continue;
            }
            positions[position] = rows[i].nCodeId;
        }
        // Turns around the whole list gathered so far, not just this page. The walk is ascending,
        // so a code found at two positions keeps the higher one.
        for (const auto& [position, code] : positions)
            firstPositions[code] = position;
    }
    CData::GetInstance()->FillMarketListIfEmpty(key, firstPositions);
    for (int i = 0; i < n; ++i)
        SaveOneMarket(rows[i].nCodeId, rows[i], SAVE_MARKET_LISTED);
    if (n == 1)
        MarkChanged(rows[0].nCodeId);
    if (bNotify) {
        // The notice carries the code when the page has a single row, otherwise the list key.
        NotifyWnds(MARKET_CODE_PAGE, n == 1 ? static_cast<LPARAM>(rows[0].nCodeId) : static_cast<LPARAM>(page.nKey));
        NotifyWnds(MARKET_CODE_CODE_DATA, -1);
    }
}

int CMarketData::CategorySize(int key) {
    return CData::GetInstance()->m_fenlei.GetCategorySize(key);
}

// There is one snapshot for the whole store, so each call replaces the last, whatever its code.
// The windows are told after the lock is released, when GetSnapshot can already return the new
// record.
void CMarketData::SaveSnapshot(const wire::FeedQuote& record) {
    {
        CMyLock lock(&m_lock);
        CopyListedPart(record, m_snapshot);
        m_nSnapshotCode = record.nCodeId;
    }
    NotifyWnds(MARKET_CODE_SNAPSHOT, static_cast<LPARAM>(record.nCodeId));
}

void CMarketData::SaveFinance(const wire::FinanceBlock& block) {
    const wire::FinanceEntry* entries = block.Entries();
    CMyLock lock(&m_lock);
    for (int i = 0; i < block.nCount; ++i) {
        // Finance data may come before any quote. The entry made here has no prices yet, but it is
        // enough for SaveOneMarketLocked to accept pushes for the code. Later listed records leave
        // the finance bytes alone, because CopyListedPart does not write them.
        auto& slot = m_mapQuotes[entries[i].nCodeId];
        if (!slot)
            slot = std::make_unique<StoredQuote>();
        std::memcpy(slot->finance, entries[i].data, sizeof slot->finance);
    }
}

// Runs the change under m_lock, so it should be short and must not keep the reference. A code
// without an entry is ignored: none is created and nothing is marked.
template <class Change> void CMarketData::ChangeStoredQuote(int code, Change change) {
    {
        CMyLock lock(&m_lock);
        const auto it = m_mapQuotes.find(code);
        if (it == m_mapQuotes.end())
            return;
        change(*it->second);
    }
    MarkChanged(code);
}

void CMarketData::SaveNominalPrice(int code, float fPrice) {
    ChangeStoredQuote(code, [fPrice](StoredQuote& q) {
        q.fPrice = fPrice;
        // Measured from the previous close alone; GetOneMarket works out its own change for the
        // window and does not read this one.
        q.fChange = fPrice - q.fPreClose;
    });
}

void CMarketData::SaveFairPrice(int code, float fPrice, float fSecond) {
    ChangeStoredQuote(code, [fPrice, fSecond](StoredQuote& q) {
        q.fFairPrice = fPrice;
        q.fFairSecond = fSecond;
    });
}

void CMarketData::SaveSettlementPrice(int code, float fPrice) {
    ChangeStoredQuote(code, [fPrice](StoredQuote& q) { q.fSettlementPrice = fPrice; });
}

void CMarketData::MarkChanged(int code) {
    CMyLock lock(&m_lock);
    // Several changes between two flushes collapse into one mark, so a busy code costs each window
    // one pair of messages per flush.
    m_mapChanged[code] = 1;
}

void CMarketData::FlushChangedQuotes() {
    // The window list is fetched before m_lock is taken, so the two are not nested here.
    const std::vector<HWND> windows = GetWndList();
    CMyLock lock(&m_lock);
    for (auto& [code, changed] : m_mapChanged) {
        if (changed != 1)
            continue;
        for (HWND h : windows) {
            // PostMessage queues without waiting for the handler, so posting under the lock does
            // not block on a window. Three changed codes and two windows make 12 messages.
            PostMessage(h, WM_DATA_NOTIFY, MARKET_CODE_QUOTE_CHANGED, static_cast<LPARAM>(code));
            PostMessage(h, WM_DATA_NOTIFY, MARKET_CODE_PRICE_POINT, static_cast<LPARAM>(code));
        }
        // The entry is reset rather than erased, which keeps the walk valid. It is reset even when
        // no window is registered, so old changes are not posted to a window that opens later.
        changed = 0;
    }
}

// After this, pushes are refused until a listed record, AddOneMarket or finance data creates the
// code's entry again.
void CMarketData::Clear() {
    CMyLock lock(&m_lock);
    m_mapQuotes.clear();
    m_mapPages.clear();
    m_mapTradingDay.clear();
}

// Builds a window's view: header from the dictionary, numbers from the store, then rounding and
// ratios by market kind. On false the numbers are all no value, but for a code that is known and
// merely not stored yet the header and m_bValid are already set, so go by the result.
bool CMarketData::GetOneMarket(int code, MarketQuote& quote, RequestSlot* pSlot, bool bSubscribe) {
    quote.m_aNumbers.fill(wire::kNoValueBits);
    SymbolInfo info;
    if (!CData::GetInstance()->m_dict.GetCodeInfo(code, info))
        return false;
    // The request goes out before the store is searched, so a code with no quote yet is still
    // asked for.
    const int typeWord = static_cast<int>(KindWordOf(info));
    if (bSubscribe && pSlot != nullptr)
        CDataInterface::GetInstance()->RequestCodeQuote(code, typeWord, *pSlot);

    FillWindowHeader(info, quote.m_strName, quote.m_strCode, quote.m_cType);
    quote.m_nCodeId = code;
    quote.m_bValid = 1;
    quote.m_nZero = 0;

    {
        CMyLock lock(&m_lock);
        const auto it = m_mapQuotes.find(code);
        if (it == m_mapQuotes.end()) {
            WriteLog(5, u"GetOneMarket: id=%d, marketmap not FOUND. size=%d", code,
                     static_cast<int>(m_mapQuotes.size()));
            return false;
        }
        const StoredQuote& q = *it->second;
        // Offsets 0 to 83 keep their places; the finance data moves from 88 to 96.
        std::memcpy(quote.m_aNumbers.data(), &q, 84);
        // Offsets 84 to 95 are not copied and keep the no-value fill until a ratio below is
        // written there.
        std::memcpy(reinterpret_cast<std::uint8_t*>(quote.m_aNumbers.data()) + 96, q.finance, sizeof q.finance);
        quote.m_fSettlementPrice = q.fSettlementPrice;
        quote.m_fFairPrice = q.fFairPrice;
        quote.m_fFairSecond = q.fFairSecond;
    }
    ProductQuoteParams product;
    // Rounding comes before the calculations, so that change and ratios agree with the prices
    // shown. With 2 digits, 1834.567 becomes 1834.57.
    if (TradeProductOf(code, product)) {
        for (const int offset : {16, 36, 40, 8, 12, 0, 4}) { // latest, buy, sell, high, low, previous close, open
            const float v = quote.GetFloat(offset);
            if (!std::isnan(v))
                quote.SetFloat(offset, static_cast<float>(RoundToDigits(product.nDigits, v)));
        }
    }

    const float price = quote.NewPrice();
    const float high = quote.High();
    const float low = quote.Low();
    // The open stands in when there is no previous close. If neither is usable, the change is 0
    // and the ratios keep their defaults.
    const float base = NearZero(quote.PreClose(), 1e-8) ? quote.Open() : quote.PreClose();
    const bool bBase = Usable(base);
    quote.SetFloat(32, bBase ? price - base : 0.0f);

    const float volume = quote.Volume();
    const float amount = quote.Amount();
    const float noValue = wire::kNoValue;
    switch (info.cMarketKind) {
    case 1:
    case 3:
        // The copy still holds the stored kind part here, with the status letter at 76 for kind 1
        // and at 80 for kind 3. Those bytes must not be read as ratios, so both places are
        // overwritten even when no ratio can be computed.
        quote.SetFloat(76, noValue);
        quote.SetFloat(80, noValue);
        if (info.cMarketKind == 1) {
            // These two start at 0 rather than no value, so a missing divisor shows as 0. Offset
            // 116 lies within the copied finance data and is replaced in this copy alone.
            quote.SetFloat(72, 0.0f);
            quote.SetFloat(116, 0.0f);
        }
        if (bBase) {
            // The ratios are fractions, not percentages: with base 10, price 10.5, high 10.8 and
            // low 10.2 they are 0.05 and 0.06.
            quote.SetFloat(76, (price - base) / base);
            if (Usable(high))
                quote.SetFloat(80, (high - low) / base);
        }
        // Average price of the deals: an amount of 50000 over a volume of 4000 gives 12.5. Without
        // a usable volume the place keeps no value.
        if (Usable(volume))
            quote.SetFloat(84, amount / volume);
        if (info.cMarketKind == 1) {
            const double shares = quote.GetDouble(120);
            // Unlike the ratios above, this one is a percentage: a volume of 2 million over 100
            // million gives 2.0.
            if (!std::isnan(shares) && std::fabs(shares) >= 1e-8)
                quote.SetFloat(72, static_cast<float>(volume / shares * 100.0));
            const float perShare = quote.GetFloat(128);
            if (Usable(perShare))
                quote.SetFloat(116, price / perShare);
        }
        break;
    // The same three figures as for kinds 1 and 3, each 8 bytes further on: 84, 88 and 92 instead
    // of 76, 80 and 84.
    case 2:
        quote.SetFloat(84, noValue);
        quote.SetFloat(88, noValue);
        if (bBase) {
            quote.SetFloat(84, (price - base) / base);
            if (Usable(high))
                quote.SetFloat(88, (high - low) / base);
        }
        if (Usable(volume))
            quote.SetFloat(92, amount / volume);
        break;
    case 4:
    case 8:
        // Replaces the highest and lowest buy in the window's copy; the stored quote keeps them
        // for FollowForexExtremes.
        quote.SetFloat(64, 0.0f);
        quote.SetFloat(68, 0.0f);
        if (bBase) {
            quote.SetFloat(64, (price - base) / base);
            quote.SetFloat(68, (high - low) / base);
        }
        break;
    default:
        break;
    }
    return true;
}

// Hands out a full copy made under the lock, with the values as stored: no rounding and no
// computed ratios. The output is untouched on false.
bool CMarketData::GetStoredQuote(int code, StoredQuote& out) {
    CMyLock lock(&m_lock);
    const auto it = m_mapQuotes.find(code);
    if (it == m_mapQuotes.end())
        return false;
    out = *it->second;
    return true;
}

int CMarketData::GetQuoteCount() {
    CMyLock lock(&m_lock);
    return static_cast<int>(m_mapQuotes.size());
}

// An unknown list, column or position gives 0. The lookups use find, so asking for a missing list
// does not create it.
int CMarketData::GetPagePosition(int key, int column, int position) {
    CMyLock lock(&m_lock);
    const auto list = m_mapPages.find(key);
    if (list == m_mapPages.end())
        return 0;
    const auto col = list->second.find(column);
    if (col == list->second.end())
        return 0;
    const auto it = col->second.find(position);
    return it == col->second.end() ? 0 : it->second;
}

bool CMarketData::GetSnapshot(int& code, StoredQuote& out) {
    CMyLock lock(&m_lock);
    // Code 0 stands for no snapshot received yet, and the outputs are then left alone.
    if (m_nSnapshotCode == 0)
        return false;
    code = m_nSnapshotCode;
    out = m_snapshot;
    return true;
}
