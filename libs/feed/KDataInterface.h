#pragma once

// The two market-data libraries: GetKDataInterface() (the trade-side data interface: bars, ticks, time-share,
// clear data) and GetKDataInterface_Market() (the market interface: quote pages, quote lists, cancel, subscribe).
// Each returns that library's one IKDataInterface, or null when the library cannot serve.
//
// Threads: each interface runs one network thread of its own after Init, and calls the IKDataCallBack only on
// that thread. Requests may be made from any thread; each is queued to the network thread and answered later
// through the callback. exit() stops and joins the thread: when it returns, no callback is running or will come
// (calling exit from inside a callback is refused with a log line); Init may then start it again.
//
// Connection: Init copies the server list; the entries are tried in order. The callback hears server state 1
// once connected, 2 on a loss (the list is then retried in order every 3 s), 3 when connected again after a
// loss, and 4 when no server could be reached at the first start or none for 120 s after a loss. After state 1
// or 3 the terminal logs in; the server answers with the login state and, on the market interface, the
// data-source state, the server time, the per-code times, the bourse information and the whole dictionary.
//
// The payload records and request records are those of wire/MarketRecords.h (re-exported below): the callback
// reads named fields, never offsets.

#include <cstddef>
#include <cstdint>

#include "wire/MarketRecords.h"

using wire::BarPage;
using wire::BarPageRow;
using wire::BarRequest;
using wire::BourseEntry;
using wire::BourseInfoBlock;
using wire::BuySellRecord;
using wire::CancelRequest;
using wire::ClearDataRequest;
using wire::CodeTimeRecord;
using wire::DictBlock;
using wire::DictEntry;
using wire::FairPriceNotice;
using wire::FeedQuote;
using wire::FinanceBlock;
using wire::FinanceEntry;
using wire::LoginStateReport;
using wire::MarketPageRequest;
using wire::MarketStateNotice;
using wire::NetFlowNotice;
using wire::PriceNotice;
using wire::QuoteListItem;
using wire::QuoteListRequest;
using wire::QuotePage;
using wire::ServerStateReport;
using wire::SubscribeRequest;
using wire::TickPage;
using wire::TickPageEntry;
using wire::TickRequest;
using wire::UptrendPage;
using wire::UptrendPageRow;
using wire::UptrendRequest;

// One entry of the server list (2056 bytes).
struct FeedServerEntry {
    std::int32_t nKind = 0;     // server kind, 1 or 2
    char16_t szHost[1024] = {}; // zero-terminated; an entry whose host is empty or unterminated is skipped
    std::int32_t nPort = 0;     // 1 to 65535, else the entry is skipped
};
static_assert(sizeof(FeedServerEntry) == 2056);

// The server list handed to Init (built by the login window; freed by the caller once Init has returned, so the
// library copies it): this head, then nCount entries at offset 12. Allocate FeedServerList::BytesFor(n) bytes.
struct FeedServerList {
    std::int32_t nTag = 2;
    std::int32_t nEnvironment = 0; // 1 demo, 0 real
    std::int32_t nCount = 0;
    FeedServerEntry* Entries() { return reinterpret_cast<FeedServerEntry*>(this + 1); }
    const FeedServerEntry* Entries() const { return reinterpret_cast<const FeedServerEntry*>(this + 1); }
    static constexpr std::size_t BytesFor(int n) {
        return sizeof(FeedServerList) + sizeof(FeedServerEntry) * static_cast<std::size_t>(n < 0 ? 0 : n);
    }
};
static_assert(sizeof(FeedServerList) == 12);

// The callback object the libraries call, on their network threads, in this slot order. Every slot answers an
// int (the libraries do not read it); a null payload is never passed. Payload pointers are valid only during the
// call: copy what is kept.
class IKDataCallBack {
public:
    // 1: a pushed quote of a subscribed code. The second argument is 0.
    virtual int OnNotifyMarket(const FeedQuote* pQuote, int nReserved) = 0;
    // 2: a quote page: the answer to a page request, or a single-quote page (sort column 255) per code of a
    // quote-list request. bNotify is 1.
    virtual int OnMarketList(const QuotePage* pPage, int bNotify) = 0;
    // 3: a bar page.
    virtual int OnKLine(const BarPage* pPage) = 0;
    // 4: the private price feed's result.
    virtual int OnPriPriceFeed(const int* pResult) = 0;
    // 5: a tick page.
    virtual int OnTick(const TickPage* pPage) = 0;
    // 6: finance records.
    virtual int OnFinance(const FinanceBlock* pBlock) = 0;
    // 7: the dictionary, the whole of it in one block.
    virtual int OnDict(const DictBlock* pBlock) = 0;
    // 8: a time-share page (one trading day).
    virtual int OnUptrend(const UptrendPage* pPage) = 0;
    // 9: the server time (the market clock, seconds).
    virtual int OnServerTime(const int* pTime) = 0;
    // 10: the server state (the library's own report: connected, lost, connected again, failed).
    virtual int OnServerState(const ServerStateReport* pReport) = 0;
    // 11: bourse information.
    virtual int OnBourseInfo(const BourseInfoBlock* pBlock) = 0;
    // 12: buy/sell data.
    virtual int OnBuySell(const BuySellRecord* pRecord) = 0;
    // 13: a snapshot quote.
    virtual int OnSnapshotMarket(const FeedQuote* pQuote) = 0;
    // 14: the login state.
    virtual int OnLoginState(const LoginStateReport* pReport) = 0;
    // 15: spread information (kept unread by the terminal).
    virtual int OnSpreadInfo(const void* pInfo) = 0;
    // 16: the market state.
    virtual int OnMarketState(const MarketStateNotice* pNotice) = 0;
    // 17: the snapshot count.
    virtual int OnSnapshotCount(const int* pCount) = 0;
    // 18: the past dictionary (expired contracts).
    virtual int OnPastDict(const DictBlock* pBlock) = 0;
    // 19: a nominal price.
    virtual int OnNominalPrice(const PriceNotice* pNotice) = 0;
    // 20: a fair price.
    virtual int OnFairPrice(const FairPriceNotice* pNotice) = 0;
    // 21: a settlement price.
    virtual int OnSettlementPrice(const PriceNotice* pNotice) = 0;
    // 22: the data-source state (connected or not).
    virtual int OnDataSourceState(const int* pConnected) = 0;
    // 23: net flow.
    virtual int OnNetFlow(const NetFlowNotice* pNotice) = 0;
    // 24: the package count.
    virtual int OnPackageCount(const int* pCount) = 0;
    // 25: a per-code time record.
    virtual int OnCodeTimeInfo(const CodeTimeRecord* pRecord) = 0;
    // 26 to 29: not called.
    virtual int Reserved26() { return 0; }
    virtual int Reserved27() { return 0; }
    virtual int Reserved28() { return 0; }
    virtual int Reserved29() { return 0; }
    // 30: the deleting destructor.
    virtual ~IKDataCallBack() = default;
    // 31, 32: not called.
    virtual int Reserved31() { return 0; }
    virtual int Reserved32() { return 0; }
};

// One market-data library's interface, in slot order. Every operation answers an int the program does not read;
// requests return at once and are answered through the callback.
class IKDataInterface {
public:
    // 1: starts the network thread with the callback and a copy of the server list (the market interface first,
    // then the trade-side one). An Init while running restarts with the new list.
    virtual int Init(IKDataCallBack* pCallBack, const FeedServerList* pServers) = 0;
    // 2 (market): a page of a sorted market list; at most 64 rows (more are clamped with a log line).
    virtual int RequestMarket(const MarketPageRequest* pRequest) = 0;
    // 3 (market): quotes of a list of codes, answered by one single-quote page per code; at most 128 codes.
    virtual int RequestQuoteList(const QuoteListRequest* pRequest) = 0;
    // 4 (trade side): time-share pages, one per trading day; at most 6 days.
    virtual int RequestUptrend(const UptrendRequest* pRequest) = 0;
    // 5 (trade side): one bar page; at most 32,767 rows.
    virtual int RequestKLine(const BarRequest* pRequest) = 0;
    // 6 (trade side): one tick page.
    virtual int RequestTick(const TickRequest* pRequest) = 0;
    // 7 (market): cancels a request; its answers are never delivered, and the server is told.
    virtual int Cancel(const CancelRequest* pRequest) = 0;
    // 8 to 10: not used.
    virtual int Reserved8() { return 0; }
    virtual int Reserved9() { return 0; }
    virtual int Reserved10() { return 0; }
    // 11: logs in with the user's name (no credential); the login state answers.
    virtual int Login(const char16_t* szName) = 0;
    // 12: stops and joins the network thread; no callback comes after it returns.
    virtual int exit() = 0;
    // 13 (trade side): clear data of a code (the library keeps no cached data, so nothing is to clear).
    virtual int ClearData(const ClearDataRequest* pRequest) = 0;
    // 14 (market): the whole set of codes to push, at most 128.
    virtual int Subscribe(const SubscribeRequest* pRequest) = 0;

protected:
    ~IKDataInterface() = default; // owned by its library, never deleted by the caller
};

// The trade-side data interface (bars, ticks, time-share, clear data), or null.
IKDataInterface* GetKDataInterface();
// The market interface (quote pages, quote lists, cancel, subscribe), or null.
IKDataInterface* GetKDataInterface_Market();
