/*
 * Connects the program to the feed through two interface objects, trade and market. A request
 * fetches its interface pointer under m_ifLock, logs itself and passes the call on, or answers 0
 * when there is no interface. The callback slots bring data back: they ignore null payloads and
 * hand the rest to CData, CTradeData or CState, and the quote and chart slots also need a running
 * program. Subscriptions are counted per code, and SendSubscription sends the active ones as one
 * list. A restart stops both interfaces, pauses and starts new ones on a worker thread that first
 * waits for the restart before it.
 */
#include "marketdata/DataInterface.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "core/AppDir.h"
#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/MarketTime.h"
#include "marketdata/MoneyConversion.h"
#include "core/NumberText.h"
#include "marketdata/State.h"
#include "platform/FileSystem.h"
#include "platform/SystemTime.h"
#include "tradedata/TradeData.h"

namespace {

CDataInterface* g_pDataInterface = nullptr;
// Atomic, so two threads asking at once get different ids. The first id handed out is 1, because 0
// stands for no request in CancelDataRequest and in the request slots.
std::atomic<int> g_nRequestId{0};

// Pause between stopping the interfaces and starting them again.
constexpr auto kRecreatePause = std::chrono::milliseconds(1000);

// Read only by StartInterfaces, so a change through SetFactories takes effect at the next start
// and leaves running interfaces as they are.
IKDataInterface* (*g_pfnTradeFactory)() = &GetKDataInterface;
IKDataInterface* (*g_pfnMarketFactory)() = &GetKDataInterface_Market;

// Slot results.
constexpr int kSlotDone = 0;
constexpr int kSlotDropped = 1; // a gated slot while the program is not running

bool IsRunning() {
    return CState::GetInstance()->IsRunning();
}

// Hour, minute, second, day, month and year of a GMT time.
struct GmtParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// A time that cannot be converted leaves every field 0. The result is used for log lines only, so
// nothing else depends on it.
GmtParts ToGmt(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    GmtParts p;
    if (gmtime_r(&tt, &tm) == nullptr)
        return p;
    p = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return p;
}

// The current amount of a quote's market kind, for the log; the no-value marker for kinds without one.
float CurrentAmount(const wire::FeedQuote& q) {
    int offset = 0;
    // The market kind is bits 16 to 23 of the type word: 0x00020005 gives kind 2 and so offset 84.
    switch ((q.dwTypeWord >> 16) & 0xFF) {
    case 1:
        offset = 72;
        break;
    case 2:
        offset = 84;
        break;
    case 3:
        offset = 76;
        break;
    default:
        return wire::kNoValue;
    }
    float v;
    // The 64 comes off to index kind.bytes, so 72 reads from byte 8, 76 from byte 12 and 84 from
    // byte 20. Copying the bytes avoids any demand on the alignment of the float.
    std::memcpy(&v, q.kind.bytes + (offset - 64), sizeof v);
    return v;
}

} // namespace

int NextFeedRequestId() {
    return ++g_nRequestId;
}

void CancelDataRequest(int nId, DWORD dwKindWord, int nCode) {
    // An id of 0 means that no request is outstanding, so nothing is sent.
    if (nId == 0)
        return;
    CDataInterface::GetInstance()->CancelMarketRequest({static_cast<std::int32_t>(dwKindWord), nCode, nId});
}

void CancelCodeRequest(int code) {
    SymbolInfo info;
    if (!CData::GetInstance()->m_dict.GetCodeInfo(code, info))
        return;
    // The code is sent both as the code and as the request id, so this reaches a request whose id
    // is the code itself. A code the dictionary does not know sends nothing, as its kind word
    // cannot be formed.
    CDataInterface::GetInstance()->CancelMarketRequest({static_cast<std::int32_t>(KindWordOf(info)), code, code});
}

// ---- SubscriptionSet ------------------------------------------------------------------------------------------

void SubscriptionSet::Add(bool bConversion, int nPinCode, const std::vector<int>& codes) {
    Change(bConversion, nPinCode, codes, 1);
}

void SubscriptionSet::Remove(bool bConversion, int nPinCode, const std::vector<int>& codes) {
    Change(bConversion, nPinCode, codes, -1);
}

// The shared body of Add and Remove, with a delta of 1 or -1. A pin code other than 0 makes the
// call work once: a later call with the same pin returns before it touches any count, those of the
// codes included. The pin gets a count of 1 unless it already has one, and is marked as pinned
// only at the end.
void SubscriptionSet::Change(bool bConversion, int nPinCode, const std::vector<int>& codes, int delta) {
    if (nPinCode != 0) {
        if (m_mapPinned.count(nPinCode) != 0)
            return;
        m_mapCounts.emplace(nPinCode, 1);
    }
    const auto apply = [this, delta](int code) {
        // A new code starts at 1 for an add and at 0 for a remove; a known one moves by delta but
        // not below 0. Two adds and one remove leave 1, so the code stays subscribed for its other
        // user. A remove too many stops at 0, so the next add still gives 1.
        const auto [it, inserted] = m_mapCounts.emplace(code, std::max(0, delta));
        if (!inserted)
            it->second = std::max(0, it->second + delta);
    };
    for (const int code : codes) {
        // Codes below 1 are skipped, so a caller with no old or new code can pass 0.
        if (code < 1)
            continue;
        apply(code);
        // The conversion product is counted with the same delta as the code. A code added with its
        // conversion must therefore be removed with it too, or the conversion product keeps its
        // count and stays subscribed.
        if (bConversion) {
            const int conversion = ConversionCode(code);
            if (conversion >= 1)
                apply(conversion);
        }
    }
    if (nPinCode != 0)
        m_mapPinned[nPinCode] = true;
}

int SubscriptionSet::ConversionCode(int code) {
    // A cross pair (an ordinary symbol of six characters, neither currency the dollar) converts through the
    // product named its profit currency + "USD", or else "USD" + its profit currency.
    CTradeData* trade = CTradeData::GetInstance();
    const TradeProduct* product = trade->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(code)));
    // The 0 returned here and below means that there is no conversion; Change then counts the code
    // alone.
    if (product == nullptr || product->pSymbol == nullptr)
        return 0;
    const ZEP4_DATA_SYMBOL& symbol = *product->pSymbol;
    if (symbol.type != 0 || ClassifyUsdPair(&symbol) != 3 || symbol.Name.GetLength() != 6)
        return 0;
    // Mid(3) drops the first three characters: EURJPY gives JPY, so JPYUSD is looked up first and
    // USDJPY only when that is not found.
    const CString profit = symbol.Name.Mid(3);
    if (const TradeProduct* p = trade->FindProductByNameW(profit + u"USD"))
        return static_cast<int>(p->nCodeId);
    if (const TradeProduct* p = trade->FindProductByNameW(CString(u"USD") + profit))
        return static_cast<int>(p->nCodeId);
    return 0;
}

// Codes whose count has dropped to 0 stay in the map and are left out here. The result must be in
// ascending order, because SendSubscription runs a binary search over it, so m_mapCounts has to
// iterate in key order.
std::vector<int> SubscriptionSet::GetActiveCodes() const {
    std::vector<int> codes;
    for (const auto& [code, count] : m_mapCounts)
        if (count > 0)
            codes.push_back(code);
    return codes;
}

int SubscriptionSet::GetCount(int code) const {
    const auto it = m_mapCounts.find(code);
    return it == m_mapCounts.end() ? 0 : it->second;
}

// ---- object -----------------------------------------------------------------------------------------------------

CDataInterface* CDataInterface::GetInstance() {
    if (g_pDataInterface == nullptr)
        g_pDataInterface = new CDataInterface(); // owned by the singleton variable; deleted by DeleteInstance
    return g_pDataInterface;
}

void CDataInterface::DeleteInstance() {
    // The destructor waits for a running restart and for both interfaces to stop, so this call can
    // block. The pointer is cleared only afterwards, so a GetInstance call during the wait does
    // not create a second object.
    delete g_pDataInterface;
    g_pDataInterface = nullptr;
}

void CDataInterface::SetFactories(IKDataInterface* (*pfnTrade)(), IKDataInterface* (*pfnMarket)()) {
    g_pfnTradeFactory = pfnTrade != nullptr ? pfnTrade : &GetKDataInterface;
    g_pfnMarketFactory = pfnMarket != nullptr ? pfnMarket : &GetKDataInterface_Market;
}

CDataInterface::~CDataInterface() {
    // A restart still running would start the interfaces again with this object: wait for it, then stop them,
    // so that no slot is called on a deleted object.
    JoinRestartThread();
    InformExit();
}

// The lock covers only the reading of the pointer. Callers use it after the lock is released, so
// the library is not entered with m_ifLock held by this getter.
IKDataInterface* CDataInterface::GetTradeInterface() {
    std::lock_guard<std::mutex> lock(m_ifLock);
    return m_pTrade;
}

IKDataInterface* CDataInterface::GetMarketInterface() {
    std::lock_guard<std::mutex> lock(m_ifLock);
    return m_pMarket;
}

// ---- requests ---------------------------------------------------------------------------------------------------

int CDataInterface::Login(const CString& strName, int nKind) {
    // A kind other than 0 logs in to the trade interface, and 0 to the market interface. The
    // return value is 0 whether or not the login was sent; the outcome is reported through
    // OnLoginState.
    if (nKind != 0) {
        IKDataInterface* trade = GetTradeInterface();
        if (trade == nullptr)
            return 0;
        WriteLog(4, u"Login, User Name:%s.", strName);
        trade->Login(strName.GetString());
    } else {
        IKDataInterface* market = GetMarketInterface();
        if (market == nullptr)
            return 0;
        WriteLog(4, u"Login market, User Name:%s.", strName);
        market->Login(strName.GetString());
    }
    return 0;
}

int CDataInterface::RequestQuoteList(const std::vector<wire::QuoteListItem>& items, int nId) {
    IKDataInterface* market = GetMarketInterface();
    if (market == nullptr)
        return 0;
    WriteLog(4, u"REQ ZiXuan, ID:%d, Num:%d", nId, static_cast<int>(items.size()));
    for (const wire::QuoteListItem& item : items)
        WriteLog(4, u"REQ ZiXuan, CodeID:%d, TypeID:%d", item.nCodeId, item.nTypeWord);
    // The request's head and its items lie one after the other, as the interface reads them.
    std::vector<std::int32_t> buffer(2 + 2 * items.size());
    // Item i starts at word 2 + 2 * i. Two items make six words: the id, the count 2, then code
    // and type word of the first item at 2 and 3 and of the second at 4 and 5. An empty list sends
    // the head alone with a count of 0.
    buffer[0] = nId;
    buffer[1] = static_cast<std::int32_t>(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        buffer[2 + 2 * i] = items[i].nCodeId;
        buffer[3 + 2 * i] = items[i].nTypeWord;
    }
    // The buffer ends with this function, so the interface must have read or copied it by the time
    // the call returns.
    return market->RequestQuoteList(reinterpret_cast<const wire::QuoteListRequest*>(buffer.data()));
}

int CDataInterface::RequestUptrend(const wire::UptrendRequest& request) {
    IKDataInterface* trade = GetTradeInterface();
    if (trade == nullptr)
        return 0;
    WriteLog(3, u"REQ Uptrend, ID:%d, Code ID:%d, Start Day:%d, Num:%d", request.nId, request.nCodeId,
             static_cast<int>(request.nStartDay), static_cast<int>(request.sCount));
    return trade->RequestUptrend(&request);
}

int CDataInterface::RequestKLine(const wire::BarRequest& request) {
    IKDataInterface* trade = GetTradeInterface();
    if (trade == nullptr)
        return 0;
    WriteLog(3, u"REQ KLine, ID:%d, Code ID:%d, KLine Type:%d, Start Time:%d, Num:%d", request.nId, request.nCodeId,
             request.nPeriod, static_cast<int>(request.nStartTime), static_cast<int>(request.sCount));
    // A start time of 0 is sent like any other but not logged as a date, which would read
    // 1970-1-1.
    if (request.nStartTime != 0) {
        const GmtParts t = ToGmt(request.nStartTime);
        WriteLog(3, u"KLine Start Time:%d-%d-%d %d:%d:%d.", t.year, t.month, t.day, t.hour, t.minute, t.second);
    }
    return trade->RequestKLine(&request);
}

int CDataInterface::RequestTick(const wire::TickRequest& request) {
    IKDataInterface* trade = GetTradeInterface();
    if (trade == nullptr)
        return 0;
    WriteLog(3, u"REQ Tick, ID:%d, Code ID:%d, Pos:%d, Num:%d, last index:%d, first index:%d", request.nId,
             request.nCodeId, request.nPos, request.nCount, request.nLastIndex, request.nFirstIndex);
    return trade->RequestTick(&request);
}

int CDataInterface::ClearData(const wire::ClearDataRequest& request) {
    IKDataInterface* trade = GetTradeInterface();
    if (trade == nullptr)
        return 0;
    WriteLog(3, u"ClearData, ");
    return trade->ClearData(&request);
}

int CDataInterface::CancelMarketRequest(const wire::CancelRequest& request) {
    IKDataInterface* market = GetMarketInterface();
    if (market == nullptr)
        return 0;
    WriteLog(3, u"REQ Cancel, ID:%d, CodeID:%d.", request.nId, request.nCodeId);
    return market->Cancel(&request);
}

// Keeps at most one request outstanding per slot. With nNextId at 5 and nothing outstanding, the
// request goes out as id 5 and the slot then holds 5 as outstanding and 6 as next; the following
// call cancels 5 and sends 6.
int CDataInterface::RequestMarketPage(int nKey, int nSortColumn, int nDirection, int nCount, RequestSlot& slot) {
    // The cancel must come before the slot takes the new id, since the old id is kept nowhere else
    // here.
    if (slot.nOutstandingId != 0)
        CancelMarketRequest({slot.nTypeWord, 0, slot.nOutstandingId});
    wire::MarketPageRequest request;
    request.nId = slot.nNextId;
    request.nKey = nKey;
    request.wSortColumn = static_cast<std::uint16_t>(nSortColumn);
    request.wDirection = static_cast<std::uint16_t>(nDirection);
    // The page starts at position 0 in each request, so a caller that needs entries further down
    // has to ask for a larger count.
    request.wPos = 0;
    // The count travels as 16 bits and must not exceed 65535; 65536 would go out as 0. The sort
    // column and the direction are narrowed in the same way.
    request.wCount = static_cast<std::uint16_t>(nCount);
    slot.nOutstandingId = slot.nNextId++;
    IKDataInterface* market = GetMarketInterface();
    if (market == nullptr)
        return 0;
    WriteLog(4, u"REQ Market, ID:%d, Bourse:%d, Seq:%d, Order:%d, Pos:%d, Num:%d", request.nId, request.nKey,
             static_cast<int>(request.wSortColumn), static_cast<int>(request.wDirection),
             static_cast<int>(request.wPos), static_cast<int>(request.wCount));
    return market->RequestMarket(&request);
}

int CDataInterface::RequestCodeQuote(int nCode, int nTypeWord, RequestSlot& slot) {
    if (slot.nOutstandingId != 0)
        CancelMarketRequest({nTypeWord, nCode, slot.nOutstandingId});
    // Sends a quote list of one item under the slot's next id. The slot records that id before the
    // request goes out, so the next request through the same slot can cancel this one.
    const int id = slot.nNextId++;
    slot.nOutstandingId = id;
    slot.nTypeWord = nTypeWord;
    return RequestQuoteList({{nCode, nTypeWord}}, id);
}

int CDataInterface::RequestQuoteOnce(int nCode, int nTypeWord) {
    // A quote list is answered once and subscribes nothing; a cancel of its id would only drop that answer.
    return RequestQuoteList({{nCode, nTypeWord}}, NextFeedRequestId());
}

void CDataInterface::InformExit() {
    IKDataInterface* trade = nullptr;
    IKDataInterface* market = nullptr;
    {
        // The pointers are copied and the lock is released before the exits, which block. With
        // m_ifLock held, a slot that asks for an interface pointer would wait for this thread
        // while exit waits for the slot's network thread, and neither would go on.
        std::lock_guard<std::mutex> lock(m_ifLock);
        trade = m_pTrade;
        market = m_pMarket;
    }
    // Each exit returns only once that interface's network thread has stopped.
    if (trade != nullptr) {
        WriteLog(3, u"Inform Exit!");
        trade->exit();
    }
    if (market != nullptr)
        market->exit();
}

// ---- subscription -----------------------------------------------------------------------------------------------

void CDataInterface::AddSubscription(int code) {
    std::lock_guard<std::recursive_mutex> lock(m_subLock);
    m_subscriptions.Add(false, 0, {code});
}

void CDataInterface::RemoveSubscription(int code, bool bConversion) {
    std::lock_guard<std::recursive_mutex> lock(m_subLock);
    m_subscriptions.Remove(bConversion, 0, {code});
}

void CDataInterface::ReplaceSubscription(int nOldCode, int nNewCode, bool bConversion) {
    // Held over both changes and the sending, so no other thread can send a list in which the old
    // code is gone and the new one not yet added. SendSubscription takes the same lock again,
    // which is why the mutex is recursive. Replacing a code by itself moves its count from 1 to 0
    // and back to 1, so the set is unchanged and nothing is sent.
    std::lock_guard<std::recursive_mutex> lock(m_subLock);
    m_subscriptions.Remove(bConversion, 0, {nOldCode});
    m_subscriptions.Add(bConversion, 0, {nNewCode});
    SendSubscription(true);
}

void CDataInterface::SendSubscription(bool bOnlyIfChanged) {
    std::int32_t codes[kMaxSubscribedCodes] = {};
    wire::SubscribeRequest request;
    {
        std::lock_guard<std::recursive_mutex> lock(m_subLock);
        std::vector<int> active = m_subscriptions.GetActiveCodes();
        // An empty set sends nothing and leaves m_vecLastSent as it was.
        if (active.empty())
            return;
        std::vector<int>& last = m_subscriptions.m_vecLastSent;
        // Equal sizes with every last code among the active ones mean equal sets, as neither list
        // holds a code twice. With {3, 8} sent and {3, 9} active the sizes match, but 8 is not
        // found, so the new list goes out.
        if (bOnlyIfChanged && active.size() == last.size() &&
            std::all_of(last.begin(), last.end(),
                        [&active](int code) { return std::binary_search(active.begin(), active.end(), code); }))
            return;
        // The set is recorded before the Subscribe call and without regard to its result. A caller
        // that needs the same set sent again, for instance to a newly started interface, must pass
        // false.
        last = active;
        // Above kMaxSubscribedCodes only the first codes of the active list are sent, while the
        // record of the last set keeps them all for the comparison.
        const int count = std::min<int>(static_cast<int>(active.size()), kMaxSubscribedCodes);
        std::copy_n(active.begin(), count, codes);
        request.nCount = count;
        request.pCodes = codes;
    }
    // The lock taken above is released by now, though ReplaceSubscription still holds its own. The
    // request points into the local array, so Subscribe must be done with the codes when it
    // returns.
    if (IKDataInterface* market = GetMarketInterface())
        market->Subscribe(&request);
}

// ---- start and restart ------------------------------------------------------------------------------------------

void CDataInterface::StartInterfaces(const FeedServerList& servers) {
    IKDataInterface* trade = g_pfnTradeFactory();
    // The market factory is asked only when the trade interface exists, and Init below runs only
    // when both do.
    IKDataInterface* market = trade != nullptr ? g_pfnMarketFactory() : nullptr;
    {
        // Published before Init: the first slots (the connected state, which logs in) may come at once.
        std::lock_guard<std::mutex> lock(m_ifLock);
        m_pTrade = trade;
        m_pMarket = market;
    }
    if (trade != nullptr && market != nullptr) {
        market->Init(this, &servers);
        trade->Init(this, &servers);
    }
}

void CDataInterface::Initialize(const FeedServerList& servers) {
    WriteLog(1, u"CDataInterface::Initialize start.");
    StartInterfaces(servers);
    WriteLog(1, u"CDataInterface::Initialize end.");
}

void CDataInterface::RecreateFeedInterfaces(const FeedServerList& servers) {
    // The old interfaces must have stopped before new ones are made, or both could call the slots
    // of this object. The exits and the pause block the caller, so Restart runs this on a worker
    // thread.
    InformExit();
    std::this_thread::sleep_for(kRecreatePause);
    StartInterfaces(servers);
}

namespace {

// A server list of its own: the head and its entries in one block, as the caller's was laid out.
class ServerListCopy {
public:
    explicit ServerListCopy(const FeedServerList& servers) {
        // The size covers the head and the entries behind it, which copying a FeedServerList by
        // value would not promise. Words of 32 bits give the block its alignment. The division
        // rounds down, so the byte count must be a multiple of four for the copy to fit: 20 bytes
        // make 5 words.
        const std::size_t bytes = FeedServerList::BytesFor(servers.nCount);
        m_words.resize(bytes / sizeof(std::int32_t));
        std::memcpy(m_words.data(), &servers, bytes);
    }
    const FeedServerList& List() const { return *reinterpret_cast<const FeedServerList*>(m_words.data()); }

private:
    std::vector<std::int32_t> m_words;
};

// The restart worker: waits for the restart before it, then runs on its own copy of the server list, which it
// frees when done.
void FeedRecreateThreadProc(CDataInterface* pInterface, std::thread previous, std::unique_ptr<ServerListCopy> servers) {
    // At the first restart the previous thread is empty and there is nothing to wait for.
    // Otherwise the join keeps restarts in the order they were asked for, so two of them do not
    // stop and start interfaces at the same time.
    if (previous.joinable())
        previous.join();
    pInterface->RecreateFeedInterfaces(servers->List());
}

} // namespace

void CDataInterface::Restart(const FeedServerList& servers) {
    // Copied on the calling thread, so the caller may let go of its list as soon as Restart
    // returns.
    auto copy = std::make_unique<ServerListCopy>(servers);
    // Moving m_restartThread into the new thread's arguments leaves the member empty before the
    // assignment; assigning over a thread that is still joinable would end the program. As each
    // worker joins the one before it, joining the newest waits for the whole chain.
    m_restartThread = std::thread(FeedRecreateThreadProc, this, std::move(m_restartThread), std::move(copy));
}

void CDataInterface::JoinRestartThread() {
    if (m_restartThread.joinable())
        m_restartThread.join();
}

// ---- callback slots ---------------------------------------------------------------------------------------------

int CDataInterface::OnNotifyMarket(const wire::FeedQuote* pQuote, int /*nUnused*/) {
    // The state is tested before the payload, so while the program is not running even a null
    // payload answers kSlotDropped. The other gated slots keep this order.
    if (!IsRunning())
        return kSlotDropped;
    if (pQuote == nullptr)
        return kSlotDone;
    const wire::FeedQuote& q = *pQuote;
    // Tested here as well, so that below level 4 the time and the amount are not worked out for
    // each pushed quote.
    if (g_nLogLevel >= 4) {
        const GmtParts t = ToGmt(q.nTime);
        WriteLog(4,
                 u"Recv Notify Market, ID:%d, PRICE:%0.5f, OPEN:%0.6f, CLOSE:%0.6f, VOL:%0.2f, CUR VOL:%0.2f, "
                 u"AMOUNT:%0.2f, CUR AMOUNT: %0.2f, TIME:%d, %02u:%02u:%02u, %d/%d/%d",
                 q.nCodeId, static_cast<double>(q.fPrice), static_cast<double>(q.fOpen),
                 static_cast<double>(q.fPreClose), static_cast<double>(q.fVolume), static_cast<double>(q.fCurVolume),
                 static_cast<double>(q.fAmount), static_cast<double>(CurrentAmount(q)), q.nTime,
                 static_cast<unsigned>(t.hour), static_cast<unsigned>(t.minute), static_cast<unsigned>(t.second), t.day,
                 t.month, t.year);
    }
    CData::GetInstance()->m_market.SaveOneMarket(q.nCodeId, q, SAVE_MARKET_PUSHED);
    return kSlotDone;
}

int CDataInterface::OnMarketList(const wire::QuotePage* pPage, int bNotify) {
    if (!IsRunning())
        return kSlotDropped;
    if (pPage == nullptr)
        return kSlotDone;
    WriteLog(4, u"Recv Market, Bourse:%d, Seq:%d, Pos:%d, Num:%d", pPage->nKey, static_cast<int>(pPage->wSortColumn),
             static_cast<int>(pPage->wFirstPos), static_cast<int>(pPage->wCount));
    CData::GetInstance()->m_market.SaveMarketList(*pPage, bNotify != 0);
    return kSlotDone;
}

int CDataInterface::OnKLine(const wire::BarPage* pPage) {
    if (!IsRunning())
        return kSlotDropped;
    if (pPage == nullptr)
        return kSlotDone;
    WriteLog(3, u"Recv KLine, Code ID:%d, KLine Type:%d, Num:%d", static_cast<int>(pPage->nCodeId),
             static_cast<int>(pPage->nPeriod), static_cast<int>(pPage->nCount));
    CData::GetInstance()->m_kline.SaveKLinePage(static_cast<int>(pPage->nCodeId), static_cast<int>(pPage->nPeriod),
                                                pPage);
    return kSlotDone;
}

int CDataInterface::OnPriPriceFeed(const int* pResult) {
    if (!IsRunning())
        return kSlotDropped;
    if (pResult == nullptr)
        return kSlotDone;
    // The result code is only logged; no store takes it.
    WriteLog(1, u"Recv PriPriceFeed, ResultCode:%d", *pResult);
    return kSlotDone;
}

int CDataInterface::OnTick(const wire::TickPage* pPage) {
    if (!IsRunning())
        return kSlotDropped;
    if (pPage == nullptr)
        return kSlotDone;
    WriteLog(3, u"Recv Tick, Code ID:%d, Num:%d", static_cast<int>(pPage->nCodeId), static_cast<int>(pPage->nCount));
    CData* data = CData::GetInstance();
    const int code = static_cast<int>(pPage->nCodeId);
    // Ticks that no longer fit the arriving page are dropped before it is saved. In the other
    // order the drop would take the new page with it. The page itself is saved in either case and
    // then starts the code's ticks afresh.
    if (data->m_detail.IsPageOutOfTime(code, pPage)) {
        data->m_detail.DropCode(code);
        data->NotifyWnds(DATA_CODE_TIME_ZONE, 0);
        WriteLog(3, u"DetailData OutTime DoClear ID(%d)", code);
    }
    data->m_detail.SaveTickPage(code, pPage);
    return kSlotDone;
}

int CDataInterface::OnFinance(const wire::FinanceBlock* pBlock) {
    // Not gated by IsRunning, so this block is filed in any program state.
    if (pBlock == nullptr)
        return kSlotDone;
    WriteLog(4, u"Recv Finance, Num:%d", pBlock->nCount);
    CData::GetInstance()->m_market.SaveFinance(*pBlock);
    return kSlotDone;
}

int CDataInterface::OnDict(const wire::DictBlock* pBlock) {
    if (pBlock == nullptr)
        return kSlotDone;
    WriteLog(1, u"Recv Dict, Num:%d", pBlock->nCount);
    // The folder is made before the dictionary is handed over. A failure is only logged, and the
    // dictionary is still filed. This slot is not gated, because the login window needs the
    // dictionary before it calls CData::Init.
    const CString folder = GetAppDir() + u"dict";
    if (!PathIsDirectory(folder) && !CreateDirectory(folder))
        WriteLog(1, u"create dict dir : fail. code=%d", errno);
    CData::GetInstance()->m_dict.OnRecvDict(pBlock);
    return kSlotDone;
}

int CDataInterface::OnUptrend(const wire::UptrendPage* pPage) {
    if (!IsRunning())
        return kSlotDropped;
    if (pPage == nullptr)
        return kSlotDone;
    WriteLog(3, u"Recv Uptrend, Code ID:%d, Day:%d, Num:%d, Close:%0.4f", static_cast<int>(pPage->nCodeId),
             static_cast<int>(pPage->nDay), static_cast<int>(pPage->nCount), static_cast<double>(pPage->fClose));
    CData::GetInstance()->m_uptrend.SaveUptrendPage(static_cast<int>(pPage->nCodeId), pPage->nDay, pPage);
    return kSlotDone;
}

int CDataInterface::OnServerTime(const int* pTime) {
    if (pTime == nullptr)
        return kSlotDone;
    const int serverTime = *pTime;
    const GmtParts t = ToGmt(serverTime);
    WriteLog(3, u"Recv Sever Time: %d-%d-%d %d:%d:%d.", t.year, t.month, t.day, t.hour, t.minute, t.second);
    // A time of 0 leaves the market clock alone, but the daylight-saving window and the trade data
    // below are still updated.
    if (serverTime != 0) {
        // Must come before ComputeDstWindow, which takes the year from the market clock.
        SetMarketClock(static_cast<DWORD>(serverTime), GetTickCount());
        SetCalendarOffset(static_cast<int>(serverTime - static_cast<std::int64_t>(std::time(nullptr))));
    }
    CData::GetInstance()->ComputeDstWindow();
    CTradeData::GetInstance()->SetServerTime(serverTime);
    return kSlotDone;
}

int CDataInterface::OnServerState(const wire::ServerStateReport* pReport) {
    if (pReport == nullptr)
        return kSlotDone;
    WriteLog(3, u"Recv Sever State: %d!", pReport->nState);
    // Not gated, because the connected state that leads to the login may arrive while the
    // interfaces are still being started.
    CState::GetInstance()->ChangeNetState(pReport->nState, pReport->nServerType, pReport->nKind);
    return kSlotDone;
}

int CDataInterface::OnBourseInfo(const wire::BourseInfoBlock* pBlock) {
    if (pBlock == nullptr)
        return kSlotDone;
    WriteLog(4, u"Recv Bourse Info, Num:%d", static_cast<int>(pBlock->wCount));
    CData::GetInstance()->SaveBourseInfo(*pBlock);
    return kSlotDone;
}

int CDataInterface::OnBuySell(const wire::BuySellRecord* pRecord) {
    if (pRecord == nullptr)
        return kSlotDone;
    WriteLog(5, u"Recv BuySell, Code ID:%d, flag:%d!", pRecord->nCodeId, pRecord->nFlags);
    // Both halves are passed whatever the flags say; the store copies only those whose bit is set,
    // so flags of 0x10 change the sell half alone.
    CData::GetInstance()->m_buysell.OnBuySell(pRecord->nCodeId, static_cast<std::uint32_t>(pRecord->nFlags),
                                              pRecord->buy, pRecord->sell);
    return kSlotDone;
}

int CDataInterface::OnSnapshotMarket(const wire::FeedQuote* pQuote) {
    if (!IsRunning())
        return kSlotDropped;
    if (pQuote == nullptr)
        return kSlotDone;
    const wire::FeedQuote& q = *pQuote;
    WriteLog(4,
             u"Recv SnapShot Market, ID:%d, PRICE:%0.5f, OPEN:%0.6f, CLOSE:%0.6f, VOL:%0.2f, CUR VOL:%0.2f, "
             u"AMOUNT:%0.2f, CUR AMOUNT: %0.2f, Buy:%0.2f, Sell:%0.2f, TIME:%d",
             q.nCodeId, static_cast<double>(q.fPrice), static_cast<double>(q.fOpen), static_cast<double>(q.fPreClose),
             static_cast<double>(q.fVolume), static_cast<double>(q.fCurVolume), static_cast<double>(q.fAmount),
             static_cast<double>(CurrentAmount(q)), static_cast<double>(q.fBuy), static_cast<double>(q.fSell), q.nTime);
    CData::GetInstance()->m_market.SaveSnapshot(q);
    return kSlotDone;
}

int CDataInterface::OnLoginState(const wire::LoginStateReport* pReport) {
    if (pReport == nullptr)
        return kSlotDone;
    WriteLog(3, u"Recv Login State, Sever Kind:%d State:%d, User Type:%d!", pReport->nServerKind, pReport->nResult,
             pReport->nUserType);
    CState::GetInstance()->OnLoginState(pReport->nServerKind, pReport->nResult, pReport->nUserType);
    return kSlotDone;
}

int CDataInterface::OnSpreadInfo(const void* pInfo) {
    if (pInfo == nullptr)
        return kSlotDone;
    std::int32_t count = 0;
    // The block comes untyped, and its count lies at byte 8. It is read here for the log only; the
    // dictionary gets the whole block.
    std::memcpy(&count, static_cast<const std::uint8_t*>(pInfo) + 8, sizeof count);
    WriteLog(4, u"Recv Spread Info, Num:%d", count);
    CData::GetInstance()->m_dict.OnSpreadInfo(pInfo);
    return kSlotDone;
}

int CDataInterface::OnMarketState(const wire::MarketStateNotice* pNotice) {
    if (pNotice == nullptr)
        return kSlotDone;
    const int type = pNotice->cMarketType;
    const int state = pNotice->cState;
    WriteLog(4, u"Recv Notify Market State, Type:%d, State:%d.", type, state);
    // State 5 counts for market type 1 only, while state 2 resets whichever type is named. Type 3
    // with state 2 resets kind 3, and type 3 with state 5 does nothing.
    if (type == 1 && state == 5)
        CData::GetInstance()->ResetMarketKind(1);
    else if (state == 2)
        CData::GetInstance()->ResetMarketKind(type);
    return kSlotDone;
}

int CDataInterface::OnSnapshotCount(const int* pCount) {
    if (pCount == nullptr)
        return kSlotDone;
    WriteLog(4, u"Recv Notify snapshot num:%d.", *pCount);
    CData::GetInstance()->SetSnapshotCount(*pCount);
    return kSlotDone;
}

int CDataInterface::OnPastDict(const wire::DictBlock* pBlock) {
    if (pBlock == nullptr)
        return kSlotDone;
    WriteLog(4, u"Recv Past Dict Notify, Num:%d.", pBlock->nCount);
    CData::GetInstance()->m_dict.OnRecvPastDict(pBlock);
    return kSlotDone;
}

int CDataInterface::OnNominalPrice(const wire::PriceNotice* pNotice) {
    if (pNotice == nullptr)
        return kSlotDone;
    WriteLog(4, u"Recv Nominal Price Notify, CodeId:%d, Price:%.3f.", pNotice->nCodeId,
             static_cast<double>(pNotice->fPrice));
    CData::GetInstance()->m_market.SaveNominalPrice(pNotice->nCodeId, pNotice->fPrice);
    return kSlotDone;
}

int CDataInterface::OnFairPrice(const wire::FairPriceNotice* pNotice) {
    if (pNotice == nullptr)
        return kSlotDone;
    WriteLog(4, u"Recv Fair Price Notify, CodeId:%d, Price:%.3f.", pNotice->nCodeId,
             static_cast<double>(pNotice->fPrice));
    // The notice carries two prices; both are stored, though the log line shows only the first.
    CData::GetInstance()->m_market.SaveFairPrice(pNotice->nCodeId, pNotice->fPrice, pNotice->fSecond);
    return kSlotDone;
}

int CDataInterface::OnSettlementPrice(const wire::PriceNotice* pNotice) {
    if (pNotice == nullptr)
        return kSlotDone;
    WriteLog(4, u"Recv Jiesuan Price Notify, CodeId:%d, Price:%.3f.", pNotice->nCodeId,
             static_cast<double>(pNotice->fPrice));
    CData::GetInstance()->m_market.SaveSettlementPrice(pNotice->nCodeId, pNotice->fPrice);
    return kSlotDone;
}

int CDataInterface::OnDataSourceState(const int* pConnected) {
    if (pConnected == nullptr)
        return kSlotDone;
    WriteLog(1, u"Recv data src state, is connected:%d.", *pConnected);
    // Any value other than 0 counts as connected.
    CState::GetInstance()->SetDataSourceState(*pConnected != 0);
    return kSlotDone;
}

int CDataInterface::OnNetFlow(const wire::NetFlowNotice* pNotice) {
    if (pNotice == nullptr)
        return kSlotDone;
    WriteLog(4, u"Recv net flow, total:%d, current:%d.", pNotice->nTotal, pNotice->nCurrent);
    CData::GetInstance()->SetNetFlow(pNotice->nTotal, pNotice->nCurrent);
    return kSlotDone;
}

int CDataInterface::OnPackageCount(const int* pCount) {
    if (pCount == nullptr)
        return kSlotDone;
    WriteLog(4, u"Recv package num:%d.", *pCount);
    CData::GetInstance()->SetPackageCount(*pCount);
    return kSlotDone;
}

int CDataInterface::OnCodeTimeInfo(const wire::CodeTimeRecord* pRecord) {
    if (pRecord == nullptr)
        return kSlotDone;
    // The open time is in minutes after midnight, so 390 means 06:30. Filing it changes
    // CodeTimeVersion, which tells the stores to work out again what they derived from the earlier
    // open time.
    CData::GetInstance()->SaveCodeTime(static_cast<int>(pRecord->nCodeId), pRecord->wOpenTime);
    return kSlotDone;
}
