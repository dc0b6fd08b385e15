#pragma once

// CUptrendData: the intraday time-share series (one point per trading minute: price, average price, volume) of
// every code for the trading days the charts asked for. Pages of minutes come from the feed (SaveUptrendPage, on
// the feed's thread); pushed quotes extend the current day minute by minute (UpdateFromQuote, on the thread that
// files quotes); charts read one to ten days (GetUptrend, GetOneDay) into their own buffers and compute indicators
// over the minutes (CalcIndicator). The minute grid of a day comes from the code's trading sessions: slot 0 is the
// first minute of the first session. A stored day holds 1,540 slots; every copy is bounded by it and by the
// caller's buffer. All operations take the store lock (re-entrant); windows hear 8 (a series arrived) and 9 (a
// series was extended).

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/MySyncObject.h"
#include "core/DataBase.h"
#include "marketdata/KLineData.h"
#include "marketdata/ServerClock.h"
#include "marketdata/TradeSessions.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "wire/MarketRecords.h"

constexpr WPARAM UPTREND_CODE_SERIES = 8;
constexpr WPARAM UPTREND_CODE_EXTENDED = 9;
// Minute slots of a stored day.
constexpr int kUptrendDaySlots = 1540;
// Day records of a chart window.
constexpr int kUptrendMaxDays = 10;

// One minute slot.
struct MinuteRow {
    DWORD dwTime = 0; // the end of the minute
    float fPrice = 0.0f;
    float fAverage = 0.0f;
    float fVolume = 0.0f;
    std::int32_t nVolume = 0; // the truncated volume for minutes from the feed, -1 for minutes from quotes
};

// A chart's day record, filled by GetOneDay. The row buffer belongs to the chart (capacity = rows.size()).
struct TimeShareDay {
    std::vector<MinuteRow> rows;
    float fClose = 0.0f; // reference price
    float fHigh = 0.0f;
    float fLow = 0.0f;
    float fMaxVolume = 0.0f;
    int nCount = 0; // rows filled
    DWORD dwDay = 0;
    std::uint32_t nKept[3] = {};
    CString strName;
    CString strCode;
    BYTE cType[4] = {};
};

struct TimeShareSummary {
    int nDays = 0;
    float fClose = 0.0f; // of the newest day read
    float fHigh = 0.0f;
    float fLow = 0.0f;
    float fMaxVolume = 0.0f;
};

// A chart's window: up to ten days and their summary.
struct TimeShareWindow {
    TimeShareDay days[kUptrendMaxDays];
    TimeShareSummary summary;
};

class CUptrendData : public CDataBase {
public:
    // Frees every stored day.
    void Clear() override;

    // Files a page of one day; false (nothing stored) for a code the dictionary does not know.
    bool SaveUptrendPage(int nCode, DWORD dwDay, const wire::UptrendPage* pPage);
    // Extends the code's current day with a pushed quote. A quote in the last minute of a session counts in the
    // minute before: its time is moved 60 s back in the caller's record, for the stores that see it next.
    void UpdateFromQuote(int nCode, wire::FeedQuote* pQuote);
    // Reads days of the code into the window: day 0 is the current trading day; n >= 1 that day and the
    // following ones, n < 1 that day and earlier ones (newest first, at least one). With bRequest the feed is
    // asked first.
    bool GetUptrend(int nCode, DWORD dwDay, int n, TimeShareWindow* pWindow, BarRequester* pRequester, bool bRequest,
                    bool bKeepDay);
    // One stored day into the chart's record (at most its buffer's rows).
    bool GetOneDay(int nCode, DWORD dwDay, TimeShareDay* pOut);
    // Forgets the code's days (and tells the feed to forget its cache).
    void ClearData(int nCode);
    // The indicator over the window's minutes (oldest day first); false for a negative day count.
    bool CalcIndicator(const CString& strName, const TimeShareWindow* pWindow, IndicatorResult* pResult);

private:
    struct StoredDay {
        std::array<MinuteRow, kUptrendDaySlots> slots;
        float fClose = 0.0f;
        float fHigh = 0.0f;
        float fLow = 0.0f;
        float fMaxVolume = 0.0f;
        int nCount = 0;
        DWORD dwDay = 0;
        std::uint32_t nKept[3] = {};
    };
    struct CodeEntry {
        std::map<DWORD, std::unique_ptr<StoredDay>> days; // by day start
        DWORD dwTouched = 0;
        // The code's sessions as quotes look them up, kept for the quotes of one minute while no open time is
        // filed (the lookup takes two locks and the calendar).
        TradeSessionRecord sessions;
        std::int64_t nSessionsMinute = -1;
        unsigned nSessionsVersion = 0;
    };
    void EvictOldestCode();
    bool ReadDay(int nCode, CodeEntry& code, StoredDay& day, TimeShareDay* pOut);

    std::map<int, CodeEntry> m_mapCodes; // guarded by m_lock
    TradingDayCache m_tradingDays;       // the quotes' day lookups, once per minute
    // The "uptrend-1day" setting for quotes, read once per minute of market time (the caller holds m_lock).
    bool OneDayShiftAt(DWORD t);
    std::int64_t m_nShiftMinute = -1; // guarded by m_lock
    bool m_bShift = false;            // guarded by m_lock
    std::vector<BarRow> m_vecRows;    // indicator rows, reused; guarded by m_lock
    CMyCriticalSection m_lock;
};
