#pragma once

// CKLineData: the store of history bars (K-lines) of every code and period, and the owner of the indicator
// definitions.
//
// Bars arrive two ways: pages of finished bars from the feed (SaveKLinePage, on the feed's thread) and pushed
// quotes (UpdateLiveBars, on the thread that files quotes), which keep the newest bar of the four live periods
// (1 minute, 5 minutes, 60 minutes, day) following the market between pages. Periods the feed does not serve
// (15 and 30 minutes, weeks, months, years, n days, n minutes, n hours) are derived from their base period when a
// chart reads them, incrementally: only the base bars after two derived periods before the newest derived stamp
// are folded again. Charts read a window of bars into their own buffer (GetOneKLine), which asks the feed for
// what is missing, and compute indicators over bar rows (CalcIndicator).
//
// Every operation takes the store lock (re-entrant, so operations call each other); windows hear of changes only
// through posted codes (6 bars arrived, 7 live bars updated, 34 an older page was requested) and never hold a
// pointer into the store. The bars of a period are kept ordered by time in one array (a time is found by binary
// search; quotes and newer pages append, an older page is merged in once), so that the walks of reads and of the
// derived periods run over contiguous rows. Pages evict the least recently touched code once 101 codes are held
// (quotes never evict).

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/DataBase.h"
#include "core/MySyncObject.h"
#include "formula/FormulaStore.h"
#include "marketdata/IndicatorLine.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "wire/MarketRecords.h"

// One bar, oldest first in every row array. Filled and read field by field; never copied as raw memory.
class CFormularComputeParent;

struct BarRow {
    DWORD m_dwTime = 0; // seconds since 1970 (UTC), the end of the bar's interval
    float m_fOpen = 0.0f;
    float m_fHigh = 0.0f;
    float m_fLow = 0.0f;
    float m_fClose = 0.0f;
    float m_fVolume = 0.0f;
    float m_fAmount = 0.0f;      // turnover of the bar
    std::int32_t m_nVolume = -1; // the feed's volume truncated to an integer; -1 for a bar opened from quotes
    DWORD m_dwLive = 0;          // 1 for a bar opened or updated from pushed quotes and for derived bars
};

// Period codes.
enum : int {
    PERIOD_NONE = -1,
    PERIOD_MIN5 = 1,
    PERIOD_MIN15 = 2,
    PERIOD_MIN30 = 3,
    PERIOD_MIN60 = 4,
    PERIOD_DAY = 5,
    PERIOD_WEEK = 6,
    PERIOD_MONTH = 7,
    PERIOD_YEAR = 8,
    PERIOD_NDAYS = 15,
    PERIOD_NMINUTES = 16,
    PERIOD_NHOURS = 17,
    PERIOD_TICK = 25, // tick data ("hsdata")
    PERIOD_MIN1 = 35,
    PERIOD_MIN3 = 36,  // chart alias of 16 with multiplier 3
    PERIOD_HOUR2 = 37, // chart alias of 17 with multiplier 2
    PERIOD_HOUR4 = 38, // chart alias of 17 with multiplier 4
};

// Data-change codes of the bar store.
constexpr WPARAM KLINE_CODE_BARS = 6;
constexpr WPARAM KLINE_CODE_LIVE = 7;
constexpr WPARAM KLINE_CODE_PAGE_REQUESTED = 34;

// Period arithmetic (n = the multiplier of periods 15, 16 and 17).
// The aliases 36, 37 and 38 as their code and multiplier; other codes unchanged.
void NormalizePeriod(int& nPeriod, int& nMultiplier);
DWORD PeriodSeconds(int nPeriod, int nMultiplier);
// The feed period a period is derived from (itself for the feed's own periods and undefined codes).
int BasePeriodOf(int nPeriod);
int BaseBarsPerBar(int nPeriod, int nMultiplier);
bool IsDerivedPeriod(int nPeriod);
// Boundaries: floor t - t mod s and ceil to the next multiple of s; unchanged for periods without one.
DWORD PeriodFloor(int nPeriod, int nMultiplier, DWORD t);
DWORD PeriodCeil(int nPeriod, int nMultiplier, DWORD t);
// The key of a period entry: the plain code for the feed's periods, multiplier << 16 | code for derived ones.
int PeriodKey(int nPeriod, int nMultiplier);

// A chart's window of bars, filled by GetOneKLine. The row buffer belongs to the chart; the store reallocates it
// when it is too small (capacity rows and one spare row).
struct BarWindow {
    std::vector<BarRow> rows;
    int nCapacity = 0;
    DWORD dwFirstTime = 0; // time of the first visible row
    int nVisible = 0;
    int nFilled = 0;
    int nFirstVisible = 0;
    int nFirstFilled = 0;
    BYTE bNewest = 0; // the last visible row is the code's newest stored bar
    float fHigh = 0.0f;
    float fLow = 0.0f;
    float fMaxVolume = 0.0f;
    float fMaxAmount = 0.0f;
    CString strName;
    CString strCode;
    BYTE cType[4] = {};
};

// The chart's request ids: the store cancels the previous one and sends under the new one.
struct BarRequester {
    int nPrevId = 0;
    int nNewId = 0;
};

// Posted with code 34 (one copy per window, freed by the platform after the window's handler).
struct BarPageNotice {
    int nCodeId = 0;
    DWORD dwPosition = 0;
    int nDirection = 0; // +1 forward, -1 backward
};

// The computed lines of one indicator.
struct IndicatorResult {
    int bHasRange = 0;
    double dMin = 0.0;
    double dMax = 0.0;
    int nLineCount = 0; // at most 64
    CIndicatorLine lines[64];
};

// The feed's request count is a signed 16-bit field.
constexpr int kMaxBarRequestCount = 32767;
// Pages evict once this many codes are held.
constexpr std::size_t kMaxBarCodes = 101;

// Drops the least recently touched code of a page store (bars, ticks, time-share) once it holds kMaxBarCodes
// codes. The caller holds the store's lock.
template <class CodeMap> void EvictLeastTouchedCode(CodeMap& codes) {
    if (codes.size() < kMaxBarCodes)
        return;
    auto oldest = codes.begin();
    for (auto it = codes.begin(); it != codes.end(); ++it)
        if (it->second.dwTouched < oldest->second.dwTouched)
            oldest = it;
    codes.erase(oldest);
}

class CKLineData : public CDataBase {
public:
    // Maximum number of entries GetFormulaNameMap collects.
    static constexpr std::size_t kFormulaSearchMax = 50;

    CKLineData();
    ~CKLineData() override;

    // Loads the indicator definitions (and a copy of each into the loaded copies), once per login: the dictionary
    // that a market reconnection sends again calls it again, and the definitions then stay as they are (edited
    // since the login, and held by open windows). True.
    bool Init() override;
    // Saves the definitions, then frees every bar and every definition; the next Init loads them again.
    void Clear() override;

    // Serves a window: count > 0 reads forward from the position, count <= 0 backward; position 0 is the newest
    // bar. With bRequest the store asks the feed for what is missing and (unless aligning) posts 34. True when
    // the window was filled.
    bool GetOneKLine(int nCode, int nPeriod, DWORD dwPosition, int nCount, BarWindow* pWindow, BarRequester* pRequester,
                     bool bRequest, int nMultiplier, int bNoRefresh, bool bAlign);
    // Files a page of the feed. True.
    bool SaveKLinePage(int nCode, int nPeriod, const wire::BarPage* pPage);
    // Folds a pushed quote into the live periods; false only for a null quote.
    bool UpdateLiveBars(int nCode, const wire::FeedQuote* pQuote);
    // Builds the derived period from its base bars; false without the code or its base period.
    bool DeriveBars(int nCode, int nPeriod, int nMultiplier);
    // Drops the period (and for a derived one its base period) and tells the feed to forget its cache.
    void ClearData(int nCode, int nPeriod, int nMultiplier);
    // Steps from the stored bar at t1 to the stored bar at t2; -1 when either is not stored or t2 is earlier.
    int CountBarsBetween(int nCode, int nPeriod, DWORD t1, DWORD t2, int nMultiplier);
    // The time |n| bars after (n > 0) or before the stored bar at t, stopping at the newest or oldest; t itself
    // for n = 0 or a time not stored.
    DWORD GetTimeByBarOffset(int nCode, int nPeriod, DWORD t, int n, int nMultiplier);
    bool GetMarkedTimes(int nCode, std::vector<DWORD>* pTimes);
    // Marks bars of a product by their times (the K-line chart draws an icon under each marked bar).
    void MarkBarTimes(int nCode, const std::vector<DWORD>& times);
    // Runs the named indicator over rows [0, nEndRow) from nStartRow and fills the result's lines; false for
    // null rows, an unknown name or an engine failure (the failing line's begin is then -1). The compiled formula
    // is kept per indicator and period and run again while the definition's text and parameters stay the same.
    bool CalcIndicator(const CString& strName, const BarRow* pRows, int nPeriod, int nFirstRow, int nEndRow,
                       int nStartRow, IndicatorResult* pResult);
    // A copy of the stored bars of a period (oldest first); for tests and the benchmark's checks.
    std::vector<BarRow> GetStoredBars(int nCode, int nPeriod, int nMultiplier);
    int GetCodeCount();

    // ---- definitions ----
    // A null definition is ignored; a definition of the same name is deleted, the new one appended (taken).
    void AddFormula(CFormularContent* pDefinition);
    // The same on the loaded copies.
    void PutFormula(CFormularContent* pDefinition);
    CFormularContent* FindFormula(const CString& strName);
    // The first definition that may take a sub-pane of its own (frequently used, not drawn over the main
    // chart), or null.
    CFormularContent* GetDefaultSubChartFormula();
    bool RemoveFormula(const CFormularContent* pDefinition);
    // True when a definition of this name exists and the given definition has another name.
    bool FormulaNameClashes(const CString& strName, const CFormularContent* pDefinition);
    // Adds, for every definition whose name contains the text, name -> {name, description}, in list order,
    // stopping once the map holds 50 entries. Always true.
    bool GetFormulaNameMap(const CString& strText, std::map<CString, std::pair<CString, CString>>& mapOut);

    CFormulaList m_listFormula; // the definitions, guarded by m_lock
    CFormulaList m_listLoaded;  // a copy of each definition as loaded, guarded by m_lock
    CMyCriticalSection m_lock;
    bool m_bFormulasLoaded = false; // Init has loaded the definitions since the last Clear; guarded by m_lock

private:
    struct PeriodEntry {
        std::vector<BarRow> bars;  // ascending by time, one row per time
        DWORD dwEdgeTime = 0;      // newest row of the last page filed
        DWORD dwOldestDerived = 0; // derived periods: 0 = not derived yet
        DWORD dwNewestDerived = 0;
    };
    struct CodeEntry {
        std::map<int, PeriodEntry> periods; // by period key
        DWORD dwTouched = 0;                // market time of the last page, quote or read
        // What every quote needs, found once: the entries of the live periods (in kLivePeriods' order; dropped
        // when a period is erased), and the open time the day bars start from, while the open times' version
        // stays the same.
        PeriodEntry* live[4] = {};
        bool bOpenTimeRead = false;
        bool bOpenTime = false;
        int nOpenHour = 0;
        int nOpenMinute = 0;
        unsigned nOpenTimeVersion = 0;
    };
    // An indicator's engine kept compiled between computations, with what it was compiled from.
    struct KeptEngine {
        CString strName;
        int nPeriod = 0;
        const CFormularContent* pDefinition = nullptr;
        CString strFormula;
        std::vector<CString> paramNames;
        std::vector<float> paramValues;
        std::unique_ptr<CFormularComputeParent> engine;
        unsigned long long nLastUse = 0;
    };
    static constexpr std::size_t kMaxKeptEngines = 32;

    void RequestBars(DWORD dwKindWord, int nCode, int nPeriod, DWORD dwPosition, int nCount, BarRequester* pRequester,
                     int nMultiplier, DWORD dwEdge);
    void EvictOldestCode();
    PeriodEntry* FindPeriod(int nCode, int nKey);

    std::map<int, CodeEntry> m_mapCodes;             // guarded by m_lock
    std::map<int, std::set<DWORD>> m_mapMarkedTimes; // guarded by m_lock
    std::vector<KeptEngine> m_keptEngines;           // guarded by m_lock
    unsigned long long m_nEngineUses = 0;            // guarded by m_lock
};
