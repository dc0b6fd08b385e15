/*
 * Creates and deletes the one shared hub, sets up and clears the stores it owns, and serves the
 * small tables the feed fills. A feed record comes in through a Save or Set method and is filed
 * under m_lock or in an atomic; readers take copies, so they hold no lock while working with the
 * result. Init makes the empty list maps that the market-list methods fill later. The calendar
 * getters share ServerFields, which adds the calendar offset before it splits a time into fields.
 */
#include "marketdata/Data.h"

#include <ctime>

#include "core/LogWriter.h"
#include "core/SharedInstance.h"
#include "marketdata/MarketTime.h"
#include "marketdata/ServerClock.h"

namespace {
SharedInstance<CData> g_data;

// The UTC calendar fields of t plus the calendar offset; false for a time of 0.
bool ServerFields(std::int64_t t, std::tm& out) {
    if (t == 0)
        return false;
    // With an offset of 3600, t = 1800 (00:30 UTC) becomes 5400, so the hour getter gives 1 and
    // the minute getter 30.
    const std::time_t shifted = static_cast<std::time_t>(t + GetCalendarOffset());
    return gmtime_r(&shifted, &out) != nullptr;
}
} // namespace

CData* CData::GetInstance() {
    return g_data.Get([] { return new CData(); });
}

void CData::DeleteInstance() {
    g_data.Delete();
}

CData::~CData() = default;

bool CData::Init() {
    m_kline.Init();
    m_zixuan.Init();
    CMyLock lock(&m_lock);
    // Indexing alone creates an empty map, and a key that already exists keeps its positions, so a
    // second Init loses none.
    m_mapMarketList[MARKET_LIST_WATCH];
    for (int key = MARKET_LIST_FIRST; key <= MARKET_LIST_LAST; ++key)
        m_mapMarketList[key];
    return true;
}

void CData::Clear() {
    m_zixuan.Clear();
    m_fenlei.Clear();
    m_detail.Clear();
    m_kline.Clear();
    m_uptrend.Clear();
    m_market.Clear();
    m_buysell.Clear();
    m_dict.Clear();
    {
        CMyLock lock(&m_lock);
        m_mapBourse.clear();
    }
    m_tDstStart = 0;
    m_tDstEnd = 0;
}

std::map<int, int> CData::GetMarketList(int key) {
    CMyLock lock(&m_lock);
    const auto it = m_mapMarketList.find(key);
    return it == m_mapMarketList.end() ? std::map<int, int>() : it->second;
}

std::vector<int> CData::GetMarketListKeys() {
    CMyLock lock(&m_lock);
    std::vector<int> keys;
    keys.reserve(m_mapMarketList.size());
    for (const auto& entry : m_mapMarketList)
        keys.push_back(entry.first);
    return keys;
}

void CData::SetMarketListPositions(int key, const std::map<int, int>& positions) {
    CMyLock lock(&m_lock);
    std::map<int, int>& list = m_mapMarketList[key];
    // Codes missing from positions keep their old place: {5:1, 7:2} merged with {7:3} becomes
    // {5:1, 7:3}.
    for (const auto& [code, position] : positions)
        list[code] = position;
}

bool CData::FillMarketListIfEmpty(int key, const std::map<int, int>& positions) {
    CMyLock lock(&m_lock);
    std::map<int, int>& list = m_mapMarketList[key];
    // The test and the fill share one lock, so no other caller can fill the map between them.
    // Taking an empty positions map also returns true.
    if (!list.empty())
        return false;
    list = positions;
    return true;
}

void CData::SaveBourseInfo(const wire::BourseInfoBlock& block) {
    const wire::BourseEntry* entries = block.Entries();
    CMyLock lock(&m_lock);
    for (int i = 0; i < block.wCount; ++i) {
        // The entries are packed: the key is copied out, a reference to it would be misaligned.
        const std::int32_t key = entries[i].nKey;
        m_mapBourse[key] = entries[i];
    }
}

bool CData::GetBourseInfo(int key, wire::BourseEntry& out) {
    CMyLock lock(&m_lock);
    const auto it = m_mapBourse.find(key);
    if (it == m_mapBourse.end())
        return false;
    out = it->second;
    return true;
}

int CData::GetBourseCount() {
    CMyLock lock(&m_lock);
    return static_cast<int>(m_mapBourse.size());
}

void CData::ResetMarketKind(int kind) {
    // The ticks go before the windows hear it: a tick chart asking again must not have its new ticks dropped.
    m_detail.ClearKind(kind);
    m_market.NotifyWnds(kNotifyRefreshAll, 0);
}

void CData::ComputeDstWindow() {
    // The US season of the market clock's year, taken five hours back (US Eastern midnight).
    constexpr std::int64_t kEasternShift = 18000;
    // On 1 January at 03:00 UTC the shifted time is 31 December 22:00, so the window is still the
    // old year's.
    const std::time_t t = static_cast<std::time_t>(static_cast<std::int64_t>(GetMarketTime()) - kEasternShift);
    std::tm tm{};
    // When the conversion fails, the earlier window stays.
    if (gmtime_r(&t, &tm) != nullptr) {
        std::int64_t start = 0;
        std::int64_t end = 0;
        UsDstWindow(tm.tm_year + 1900, start, end);
        m_tDstStart = start;
        m_tDstEnd = end;
    }
    SetCalendarOffset(0);
    WriteLog(1, u"***** s_nTimeDiff :%d ,  s_nDataSeason: %d****;", 0, -1);
}

void CData::NotifyQuoteReset() {
    m_market.NotifyWnds(MARKET_CODE_CODE_DATA, -1);
}

void CData::SetNetFlow(int total, int current) {
    // Both counters are stored before the notice, so a window that hears it reads the new values.
    m_nNetFlowTotal = total;
    m_nNetFlowCurrent = current;
    NotifyWnds(DATA_CODE_NET_FLOW, 0);
}

void CData::SetPackageCount(int n) {
    m_nPackageCount = n;
    NotifyWnds(DATA_CODE_PACKAGE_COUNT, 0);
}

void CData::SetSnapshotCount(int n) {
    m_nSnapshotCount = n;
}

int CData::GetServerMinute(std::int64_t t) {
    std::tm tm{};
    return ServerFields(t, tm) ? tm.tm_min : -1;
}

int CData::GetServerHour(std::int64_t t) {
    std::tm tm{};
    return ServerFields(t, tm) ? tm.tm_hour : -1;
}

int CData::GetServerWeekday(std::int64_t t) {
    std::tm tm{};
    return ServerFields(t, tm) ? tm.tm_wday : -1;
}

int CData::GetServerMonth(std::int64_t t) {
    std::tm tm{};
    return ServerFields(t, tm) ? tm.tm_mon + 1 : -1;
}

int CData::GetServerYear(std::int64_t t) {
    std::tm tm{};
    return ServerFields(t, tm) ? tm.tm_year + 1900 : -1;
}
