#pragma once

// CDataInterface: the program's one meeting point with the two market-data interfaces. It keeps both interface
// pointers, wraps every request the stores send (logging each), keeps the subscribed codes and sends them to the
// market server, and is the callback object of both interfaces: each slot logs what arrived and hands it to the
// store that files it. No slot touches a window; the stores notify by posting.
//
// Threads: the slots run on the interfaces' network threads; the requests and the subscription on the interface
// thread; a restart on a worker thread of its own. The interface pointers are guarded by m_ifLock and copied
// out before each call (nothing is called under the lock, so a slot may make a request while a restart runs).
// The subscription set is changed on the interface thread, and by the dictionary's first block on a feed thread
// (the yuan account's one count), so its operations take m_subLock.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "feed/KDataInterface.h"
#include "platform/String.h"

struct RequestSlot;

// The most codes one subscription carries; with more active codes the lowest code ids are sent.
constexpr int kMaxSubscribedCodes = 128;

// A new request id from the one process-wide counter.
int NextFeedRequestId();

// Cancels a request of a store or chart at the market interface; nothing for request id 0.
void CancelDataRequest(int nId, DWORD dwKindWord, int nCode);

// Cancels what was asked for one code: the cancel carries the code's type word and the code as both code and id.
// A code missing from the dictionary sends nothing.
void CancelCodeRequest(int code);

// The subscribed codes: a count per code, the pinned codes that are never counted again, and the codes of the
// last subscription sent.
class SubscriptionSet {
public:
    // +1 (Add) or -1 (Remove) for every code of the list that is 1 or above, never below 0; with bConversion the
    // code's conversion code gets the same change. A non-zero pin code already pinned ends the call at once;
    // one not yet pinned is counted 1 when new and pinned after the change.
    void Add(bool bConversion, int nPinCode, const std::vector<int>& codes);
    void Remove(bool bConversion, int nPinCode, const std::vector<int>& codes);
    // The codes whose count is above 0, in code order.
    std::vector<int> GetActiveCodes() const;
    int GetCount(int code) const;
    bool HasCode(int code) const { return m_mapCounts.count(code) != 0; }

    std::vector<int> m_vecLastSent;

private:
    void Change(bool bConversion, int nPinCode, const std::vector<int>& codes, int delta);
    // The code whose quotes convert a cross pair's profit into dollars; 0 when there is none (the trade-data
    // store's products, interface thread).
    static int ConversionCode(int code);

    std::map<int, int> m_mapCounts;
    std::map<int, bool> m_mapPinned;
};

class CDataInterface : public IKDataCallBack {
public:
    static CDataInterface* GetInstance();
    // The account switch and the application's exit: stops both interfaces and deletes the object; the next
    // GetInstance makes a new one with an empty subscription set and no interfaces.
    static void DeleteInstance();
    ~CDataInterface() override;
    // The factories the starts call: the feed library's by default; tests put fakes in (null: the library's).
    static void SetFactories(IKDataInterface* (*pfnTrade)(), IKDataInterface* (*pfnMarket)());

    // ---- requests (each returns 0 and does nothing while the interface it needs is missing) ----
    int Login(const CString& strName, int nKind);
    int RequestQuoteList(const std::vector<wire::QuoteListItem>& items, int nId);
    int RequestUptrend(const wire::UptrendRequest& request);
    int RequestKLine(const wire::BarRequest& request);
    int RequestTick(const wire::TickRequest& request);
    int ClearData(const wire::ClearDataRequest& request);
    int CancelMarketRequest(const wire::CancelRequest& request);
    // Cancels the slot's outstanding request, then asks for a page of a market list with the slot's next id.
    int RequestMarketPage(int nKey, int nSortColumn, int nDirection, int nCount, RequestSlot& slot);
    // Cancels the slot's outstanding request, then asks for one code's quote with the slot's next id.
    int RequestCodeQuote(int nCode, int nTypeWord, RequestSlot& slot);
    // Asks for one code's quote under a new id (a quote list is answered once; nothing stays subscribed).
    int RequestQuoteOnce(int nCode, int nTypeWord);
    // Stops the trade-side interface, then the market interface; returns once neither calls back any more.
    void InformExit();

    // ---- subscription (interface thread) ----
    void AddSubscription(int code);
    void RemoveSubscription(int code, bool bConversion);
    void ReplaceSubscription(int nOldCode, int nNewCode, bool bConversion);
    // Sends the active codes (the 128 lowest) to the market server; with bOnlyIfChanged an unchanged set is
    // not sent again. No active code: nothing is sent.
    void SendSubscription(bool bOnlyIfChanged);
    SubscriptionSet& GetSubscriptionSet() { return m_subscriptions; }

    // ---- start and restart ----
    // First start: both factories, Init of the market interface and then the trade-side one; the caller keeps
    // and frees the list.
    void Initialize(const FeedServerList& servers);
    // A later start, on a worker thread of its own that gets its own copy of the list. Restarts run one after
    // the other, in the order asked.
    void Restart(const FeedServerList& servers);
    // The worker's steps: stop both interfaces, wait 1000 ms, create and start them again.
    void RecreateFeedInterfaces(const FeedServerList& servers);

    // The interfaces in use (null when missing); copies, safe on any thread.
    IKDataInterface* GetTradeInterface();
    IKDataInterface* GetMarketInterface();

    // ---- callback slots (network threads) ----
    int OnNotifyMarket(const wire::FeedQuote* pQuote, int nUnused) override;
    int OnMarketList(const wire::QuotePage* pPage, int bNotify) override;
    int OnKLine(const wire::BarPage* pPage) override;
    int OnPriPriceFeed(const int* pResult) override;
    int OnTick(const wire::TickPage* pPage) override;
    int OnFinance(const wire::FinanceBlock* pBlock) override;
    int OnDict(const wire::DictBlock* pBlock) override;
    int OnUptrend(const wire::UptrendPage* pPage) override;
    int OnServerTime(const int* pTime) override;
    int OnServerState(const wire::ServerStateReport* pReport) override;
    int OnBourseInfo(const wire::BourseInfoBlock* pBlock) override;
    int OnBuySell(const wire::BuySellRecord* pRecord) override;
    int OnSnapshotMarket(const wire::FeedQuote* pQuote) override;
    int OnLoginState(const wire::LoginStateReport* pReport) override;
    int OnSpreadInfo(const void* pInfo) override;
    int OnMarketState(const wire::MarketStateNotice* pNotice) override;
    int OnSnapshotCount(const int* pCount) override;
    int OnPastDict(const wire::DictBlock* pBlock) override;
    int OnNominalPrice(const wire::PriceNotice* pNotice) override;
    int OnFairPrice(const wire::FairPriceNotice* pNotice) override;
    int OnSettlementPrice(const wire::PriceNotice* pNotice) override;
    int OnDataSourceState(const int* pConnected) override;
    int OnNetFlow(const wire::NetFlowNotice* pNotice) override;
    int OnPackageCount(const int* pCount) override;
    int OnCodeTimeInfo(const wire::CodeTimeRecord* pRecord) override;

protected:
    CDataInterface() = default;

private:
    void StartInterfaces(const FeedServerList& servers);
    void JoinRestartThread();

    std::recursive_mutex m_subLock; // guards m_subscriptions (ReplaceSubscription sends under it)
    SubscriptionSet m_subscriptions;

    std::mutex m_ifLock; // guards the two pointers
    IKDataInterface* m_pTrade = nullptr;
    IKDataInterface* m_pMarket = nullptr;

    // The latest restart worker; each worker first waits for the one before it. Interface thread only.
    std::thread m_restartThread;
};
