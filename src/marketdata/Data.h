#pragma once

// CData: the market-data hub. It owns the market-data stores (dictionary, quotes, time-share, bars, ticks,
// buy/sell, watch lists, categories) and the small tables the feed fills directly: bourse records, the positions
// of the codes in the server's market lists, the per-code trading-time records and the traffic counters. It
// lives until the application's exit deletes it.
//
// Threads: the feed libraries' threads write the tables and counters while the interface thread reads them.
// The counters are single atomic words; the maps are guarded by their locks, and readers get copies.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/MySyncObject.h"
#include "marketdata/BuySellData.h"
#include "core/DataBase.h"
#include "marketdata/DetailData.h"
#include "marketdata/Dict.h"
#include "marketdata/FenLei.h"
#include "marketdata/KLineData.h"
#include "marketdata/MarketData.h"
#include "marketdata/TradeSessions.h"
#include "marketdata/UptrendData.h"
#include "marketdata/ZiXuan.h"
#include "wire/MarketRecords.h"

// Data-change codes of the hub.
constexpr WPARAM DATA_CODE_NET_FLOW = 19;
constexpr WPARAM DATA_CODE_PACKAGE_COUNT = 20;
constexpr WPARAM DATA_CODE_TIME_ZONE = 40;

// The watch-list page's market-list key and the server's seven sorted lists.
constexpr int MARKET_LIST_WATCH = 255;
constexpr int MARKET_LIST_FIRST = 0x080301;
constexpr int MARKET_LIST_LAST = 0x080307;

class CData : public CDataBase {
public:
    static CData* GetInstance();
    // The application's exit.
    static void DeleteInstance();
    virtual ~CData();

    // Runs Init of the bar store and the watch lists and makes the empty position maps of the watch-list page
    // and the seven server lists. The login window calls it once the dictionary is filed.
    bool Init() override;
    // Clears the member stores (watch lists, categories, ticks, bars, time-share, quotes, buy/sell, dictionary,
    // in this order) and the bourse records, and zeroes the daylight-saving window. The market lists, the code times
    // and the counters survive.
    void Clear() override;

    // A copy of the position map (code id -> position) of a 24-bit market-list key; empty for an unknown key.
    std::map<int, int> GetMarketList(int key);
    // The market-list keys held, in key order.
    std::vector<int> GetMarketListKeys();
    // Merges positions into the key's map, creating it when missing.
    void SetMarketListPositions(int key, const std::map<int, int>& positions);
    // Gives the key's map these positions when it is still empty (or missing); true when it took them.
    bool FillMarketListIfEmpty(int key, const std::map<int, int>& positions);

    // Files a bourse block: each entry's first 20 bytes under the key it carries.
    void SaveBourseInfo(const wire::BourseInfoBlock& block);
    bool GetBourseInfo(int key, wire::BourseEntry& out);
    int GetBourseCount();

    // All quotes are invalid: the tick store drops the ticks of every code of that market kind (as the dictionary
    // names the kinds), then the quote store's windows hear 29 and ask again.
    void ResetMarketKind(int kind);
    // Code 30 (lParam -1) to the quote store's windows.
    void NotifyQuoteReset();
    // After every server time: the US daylight-saving window of the market clock's year (of its time less five
    // hours) into m_tDstStart/m_tDstEnd, and the calendar offset back to 0.
    void ComputeDstWindow();

    void SetNetFlow(int total, int current);
    void SetPackageCount(int n);
    void SetSnapshotCount(int n);
    int GetNetFlowTotal() const { return m_nNetFlowTotal; }
    int GetNetFlowCurrent() const { return m_nNetFlowCurrent; }
    int GetPackageCount() const { return m_nPackageCount; }
    int GetSnapshotCount() const { return m_nSnapshotCount; }

    // Calendar fields of a time (seconds, UTC) after the calendar offset is added; -1 for a time of 0.
    static int GetServerMinute(std::int64_t t);
    static int GetServerHour(std::int64_t t);
    static int GetServerWeekday(std::int64_t t); // 0 Sunday
    static int GetServerMonth(std::int64_t t);   // 1 to 12
    static int GetServerYear(std::int64_t t);

    // The list keys of the report pages shown, written by the report view (interface thread).
    static constexpr int kReportPageKeys = 9;
    int m_nReportPageKeys[kReportPageKeys] = {};
    int m_nReportPageCount = 0;

    CDict m_dict;
    CMarketData m_market;
    CKLineData m_kline;
    CZiXuan m_zixuan;

    // The daylight-saving window of the current year (UTC seconds); kept for the trading-session checks.
    std::atomic<std::int64_t> m_tDstStart{0};
    std::atomic<std::int64_t> m_tDstEnd{0};
    CBuySellData m_buysell;
    CFenLei m_fenlei;
    CDetailData m_detail;
    CUptrendData m_uptrend;

    // ---- per-code times and trading sessions (TradeSessions.cpp) ----
    // Files the daily open time (minutes after midnight) of the feed's per-code time record, a later record of a
    // code replacing the earlier one. Feed threads.
    void SaveCodeTime(int nCodeId, WORD wOpenMinutes);
    // The code's daily open time; false (outputs untouched) when the feed sent none.
    bool GetCodeOpenTime(int nCodeId, int* pHour, int* pMinute);
    // A number that changes whenever an open time is filed: what the stores derived from open times (the sessions,
    // the day bar's start) holds while it stays the same.
    unsigned CodeTimeVersion() const { return m_nCodeTimeVersion.load(std::memory_order_acquire); }
    // The sessions of the code on the day of t: a full day from the code's open time when the feed sent one;
    // else 21:00 to 21:00 before the calendar's history date; else the calendar's summer (t = 0 or inside the US
    // daylight-saving window) or winter session of t's weekday. Always true.
    bool GetTradeSessions(DWORD t, int nCodeId, TradeSessionRecord* pRecord);
    // GetSingleOpenSession before 2011-07-16 16:00 UTC, else GetTradeSessions.
    bool GetTradeSessionsAt(int nCodeId, TradeSessionRecord* pRecord, DWORD t);
    // Type 2, one full day from the code's open time (00:00 without one). Always true.
    bool GetSingleOpenSession(int nCodeId, TradeSessionRecord* pRecord);
    // Minute points of the code's day (consecutive sessions share their joining point).
    int CountSessionMinutes(int nCodeId, DWORD day);
    // dayStart plus the end of the day's last session (a day later when it wraps midnight and starts before noon).
    DWORD GetLastSessionEnd(int nCodeId, DWORD dayStart, DWORD day);

private:
    CData() = default;

    std::atomic<int> m_nSnapshotCount{0};
    std::atomic<int> m_nNetFlowTotal{0};
    std::atomic<int> m_nNetFlowCurrent{0};
    std::atomic<int> m_nPackageCount{0};

    CMyCriticalSection m_lock;                         // guards the two maps below
    std::map<int, wire::BourseEntry> m_mapBourse;      // bourse key -> record
    std::map<int, std::map<int, int>> m_mapMarketList; // 24-bit list key -> code id -> position
    CMyCriticalSection m_lockCodeTime;     // guards m_mapCodeOpenTime (written by feed threads, read anywhere)
    std::map<int, WORD> m_mapCodeOpenTime; // code id -> daily open time, minutes after midnight
    std::atomic<unsigned> m_nCodeTimeVersion{0};
};
