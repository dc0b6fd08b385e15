#pragma once

// CDetailData: the tick-by-tick trades of the codes the tick charts and tick lists show. The feed numbers ticks;
// the index orders them and a gap between indices means missing ticks. Pages come from the feed (SaveTickPage, on
// the feed's thread); every pushed quote adds a provisional tick after the newest one (AddTickFromQuote), which
// the next page bringing that index replaces. Windows read pages of ticks (GetOneDetail) into their own buffers
// and compute indicators over them. All operations take the store lock (re-entrant); windows hear 10 (ticks
// arrived) and 11 (a provisional tick).

#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "core/MySyncObject.h"
#include "core/DataBase.h"
#include "marketdata/KLineData.h"
#include "marketdata/TickBlocks.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "wire/MarketRecords.h"

constexpr WPARAM DETAIL_CODE_TICKS = 10;
constexpr WPARAM DETAIL_CODE_NEW_PRICE = 11;

// One stored tick.
struct TickRow {
    DWORD dwTime = 0;
    float fPrice = 0.0f; // rounded to the trade product's digits when known
    float fVolume = 0.0f;
    std::uint32_t nValue = 0; // a further value of the tick (the trading-status byte for provisional ticks)
    std::uint32_t nFlag = 0;  // 0 from the feed, 1 provisional (from a quote)
};

struct TickWindowRow {
    TickRow tick;
    std::uint32_t nIndex = 0;
};

// A chart's window of ticks, filled by GetOneDetail. The row buffer belongs to the chart (capacity =
// rows.size()); the store replaces it when it is too small.
struct TickWindow {
    std::vector<TickWindowRow> rows;
    int nFirstVisible = 0;
    int nFirstFilled = 0;
    int nVisible = 0;
    int nFilled = 0;
    std::uint32_t nNewestIndex = 0;
    CString strName;
    CString strCode;
    BYTE cType[4] = {};
};

class CDetailData : public CDataBase {
public:
    // Frees every tick.
    void Clear() override;

    // Files a page. True.
    bool SaveTickPage(int nCode, const wire::TickPage* pPage);
    // True when the code is stored, the page's newest entry has a higher index than the code's newest tick but
    // an earlier time than the newest tick, which is a feed tick: the feed numbered its ticks anew.
    bool IsPageOutOfTime(int nCode, const wire::TickPage* pPage);
    // A provisional tick after the newest one, once the code has feed ticks; its price rounded to the trade
    // product's digits (nTradeDigits < 0: the code has no trade product, the price stays as it is).
    void AddTickFromQuote(int nCode, const wire::FeedQuote* pQuote, int nTradeDigits);
    // The same, the trade product's digits looked up.
    void AddTickFromQuote(int nCode, const wire::FeedQuote* pQuote);
    // Reads ticks around an index (-1: the newest) into the window: n < 1 backward, else forward; ticks whose
    // volume lies outside [fLowVolume, fHighVolume] (0: no bound) are passed over. With bRequest the feed is
    // asked for what is missing.
    bool GetOneDetail(int nCode, int nIndex, int n, TickWindow* pWindow, BarRequester* pRequester, bool bRequest,
                      float fLowVolume, float fHighVolume);
    // Drops every code whose market kind (the dictionary's third type byte) is the given one.
    void ClearKind(int nKind);
    // Frees the code's ticks and its entry.
    void DropCode(int nCode);
    // The indicator over the window's filled rows.
    bool CalcIndicator(const CString& strName, const TickWindow* pWindow, int nFirstRow, int nEndRow,
                       IndicatorResult* pResult);
    void RequestTicks(DWORD dwKindWord, int nCode, int nIndex, int n, BarRequester* pRequester, int nLastIndex,
                      int nFirstIndex);
    // Copies of a code's stored ticks by index; for tests.
    std::map<std::uint32_t, TickRow> GetStoredTicks(int nCode);

private:
    // A stored tick with its index; a code's ticks ascend by index.
    using IndexedTick = std::pair<std::uint32_t, TickRow>;
    using TickList = std::deque<IndexedTick, TickBlockAllocator<IndexedTick>>;
    struct CodeEntry {
        // Every pushed quote appends a provisional tick after the newest one, so the ticks sit in blocks of
        // consecutive rows that never move (a tree node per quote cost half the quote's time, and a growing array
        // copies itself); a page merges into them.
        TickList ticks;
        std::uint32_t nRunStart = 0; // first index of the newest contiguous run of feed ticks
        std::uint32_t nNewestFeed = 0;
        std::uint32_t nNewest = 0;
        DWORD dwTouched = 0;
        std::uint32_t nLastAskedOldest = 0; // the oldest index a filtered read last asked backward from
    };
    void EvictOldestCode();
    // The tick of the index, or end.
    static TickList::const_iterator FindTick(const TickList& ticks, std::uint32_t nIndex);
    // Files a page's rows (ascending by index, one per index) into the code's ticks; a page row replaces a
    // stored tick of its index.
    static void MergeTicks(TickList& ticks, const TickList& page);

    std::map<int, CodeEntry> m_mapCodes; // guarded by m_lock
    TickList m_pageRows;                 // a page's rows being filed, reused; guarded by m_lock
    std::vector<BarRow> m_vecRows;       // indicator rows, reused; guarded by m_lock
    CMyCriticalSection m_lock;
};
