/*
 * Keeps the trade session's state: account, user, positions, orders, deals, products, trading
 * times, holidays, margin tiers and pending requests. Library commands enter through a locked
 * queue, and windows learn of changes through posted messages. Maps mostly own the records, while
 * lists, indexes and the links between position rows and products are raw pointers that must be
 * undone before a record goes. Product tables and trading times change under the product write
 * guard; the queue, the clock and the margin tiers have locks of their own. Bulk clearing hands
 * objects to a deferred release instead of freeing them on the spot.
 */
#include "tradedata/TradeData.h"

#include <algorithm>
#include <atomic>

#include "core/LogWriter.h"
#include "marketdata/DeepReportData.h"
#include "core/NumberText.h"
#include "core/SharedInstance.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/SystemTime.h"
#include "tradedata/DeferredRelease.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/ProductLock.h"

namespace {

SharedInstance<CTradeData> g_tradeData;
// The counter is raised before it is returned, so the first sequence handed out is 257. It is
// atomic, so two threads cannot draw the same value.
std::atomic<std::uint32_t> g_nClientSequence{256};

// Wipes a text's characters before it is emptied (the password).
void WipeText(CString& text) {
    for (int i = 0; i < text.GetLength(); ++i)
        text.SetAt(i, u'\0');
    text.Empty();
}

// Days 7 and 0 are one day, stored as 0. GetSymbolSessions folds its argument the same way, so the
// two must stay in step.
int WeekdayOf(const ZEP4_TRADETIME_INFO& record) {
    return record.DayOfWeek == 7 ? 0 : record.DayOfWeek;
}

} // namespace

CTradeData* CTradeData::GetInstance() {
    return g_tradeData.Get([] { return new CTradeData(); });
}

// The store goes first, then whatever was waiting in the deferred release, since no later sweep
// would come for it.
void CTradeData::DeleteInstance() {
    g_tradeData.Delete();
    ReleaseAllDeferred();
}

std::uint32_t CTradeData::NextClientSequence() {
    return ++g_nClientSequence;
}

CTradeData::CTradeData() = default;

// Commands still in the queue belong to the store. One that PopCommand has handed out is no longer
// here and is the caller's to delete.
CTradeData::~CTradeData() {
    WipeText(m_strIdentity[1]);
    for (zep4::CCmdBase* p : m_queue)
        delete p;
}

// ---- the library's interface -------------------------------------------------------------------------------------

void CTradeData::PushCommand(zep4::CCmdBase* pCommand) {
    // The store lock is taken before the queue lock, here and in PopCommand; a method taking them
    // the other way round could deadlock. The semaphore is raised once for each queued command.
    m_storeLock.Lock();
    m_queueLock.Lock();
    m_queue.push_back(pCommand);
    m_queueSemaphore.Unlock(1);
    m_queueLock.Unlock(1);
    m_storeLock.Unlock(1);
}

// Null when the queue is empty. The emptiness test comes before the semaphore wait, and both
// happen under the locks, so no other thread can take the command in between.
zep4::CCmdBase* CTradeData::PopCommand() {
    zep4::CCmdBase* p = nullptr;
    m_storeLock.Lock();
    m_queueLock.Lock();
    if (!m_queue.empty()) {
        m_queueSemaphore.Lock(kLockWaitForever); // its count is at least the queue's length: returns at once
        p = m_queue.front();
        m_queue.pop_front();
    }
    m_queueLock.Unlock(1);
    m_storeLock.Unlock(1);
    return p;
}

void CTradeData::SetIdentityText1(const CString& text) {
    m_strIdentity[0] = text;
}

void CTradeData::SetLoginPassword(const CString& password) {
    // The old password is overwritten in place before the new one is assigned, so that replacing
    // it does not just drop the old characters.
    WipeText(m_strIdentity[1]);
    m_strIdentity[1] = password;
}

void CTradeData::SetIdentityText3(const CString& text) {
    m_strIdentity[2] = text;
}

void CTradeData::SetIdentityText4(const CString& text) {
    m_strIdentity[3] = text;
}

void CTradeData::SetUnusedValue(std::uint32_t) {}

void CTradeData::SetLibraryValue(std::int32_t value) {
    m_nLibraryValue = value;
}

// A time of 0 means no time and leaves the clock as it was. The local tick is stored under the
// same lock as the time it belongs to, so the two form a pair.
void CTradeData::SetServerTime(std::int64_t time) {
    if (time == 0)
        return;
    CMyLock lock(&m_clockLock);
    m_nClockTime = time;
    m_dwClockTick = GetTickCount();
}

// Returns the time as last set; the ticks passed since then are not added.
std::int64_t CTradeData::GetLibraryServerTime() const {
    CMyLock lock(&m_clockLock);
    return m_nClockTime;
}

// Resets totals, server times and the login company only. The tables stay until ClearAll or
// ClearLists.
bool CTradeData::Reset() {
    m_dTotalFloatProfit = 0;
    m_dProfitTotal2 = 0;
    m_dProfitValue = 0;
    m_nLastServerTime = 0;
    m_nFirstServerTime = 0;
    m_nLoginCompanyId = 1;
    return true;
}

// Goes further than ClearAll, which leaves the position records, the holdings summary and the
// password in place.
void CTradeData::ClearLists() {
    ClearAll();
    m_mapPositions.clear();
    m_mapHoldings.clear();
    WipeText(m_strIdentity[1]);
}

void CTradeData::SetIdentityText5(const CString& text) {
    m_strIdentity[4] = text;
}

void CTradeData::SetLibraryFlag1(std::uint8_t flag) {
    m_cLibraryFlag1 = flag;
}

void CTradeData::SetLibraryFlag2(std::uint8_t flag) {
    m_cLibraryFlag2 = flag;
}

// ---- queue and notification --------------------------------------------------------------------------------------

void CTradeData::AddNotifyWnd(HWND hWnd) {
    CMyLock lock(&m_storeLock);
    m_listWnds.push_back(hWnd);
}

// Messages are posted, not sent, so the lock is not held while a window handles one. The first
// argument is not used.
void CTradeData::NotifyAll(int, UINT nCode, LPARAM lParam) {
    CMyLock lock(&m_storeLock);
    for (HWND h : m_listWnds)
        ::PostMessage(h, WM_USER + 1, nCode, lParam);
}

int CTradeData::GetNotifyWndCount() {
    CMyLock lock(&m_storeLock);
    return static_cast<int>(m_listWnds.size());
}

// ---- identity and account ----------------------------------------------------------------------------------------

void CTradeData::SetAccountFromItem(const CItemAccout& item) {
    // The item's id is the account id: the account notices of the session name the account in use by it.
    m_account.AccID = item.GetID();
    m_account.UserID = item.GetUserID();
    m_account.GroupID = item.GetGroupID();
    m_account.Enable = item.GetEnable();
    m_account.CloseOnly = item.IsCloseOnly();
    m_account.Balance = item.GetBalance();
    m_account.Credit = item.GetCredit();
    m_account.Bonus = item.GetBonus();
    m_account.Equity = item.GetEquity();
    m_account.Margin = item.GetMargin();
    m_account.FreeMargin = item.GetFreeMargin();
    m_account.MarginLevel = item.GetMarginLevel();
    m_account.Status = item.GetStatus();
    m_account.LastDealID = item.GetLastDealID();
}

void CTradeData::SetUserFromItem(const CItemUser& item) {
    m_user.nID = item.GetID();
    m_user.nUUID = item.GetUUID();
    m_user.nUUTime = item.GetUUTime();
    // The order of this array fixes the index of each text in m_user.strTexts: 0 is the login
    // name, 1 the user name, 2 the phone and 3 the email.
    const std::string texts[13] = {item.m_szLoginName.Get(), item.m_szUserName.Get(), item.m_szPhone.Get(),
                                   item.m_szEmail.Get(),     item.m_szText5.Get(),    item.m_szText6.Get(),
                                   item.m_szText7.Get(),     item.m_szText8.Get(),    item.m_szText9.Get(),
                                   item.m_szText10.Get(),    item.m_szText11.Get(),   item.m_szText12.Get(),
                                   item.m_szText13.Get()};
    for (int i = 0; i < 13; ++i)
        m_user.strTexts[i] = AnsiToCString(texts[i]);
    m_user.nUserID = item.m_nUserID;
    m_user.strShortText = AnsiToCString(item.m_szShortText.Get());
    m_user.nFigures[0] = item.m_nFigures[0];
    m_user.nFigures[1] = item.m_nFigures[1];
    std::copy(std::begin(item.m_cFlags), std::end(item.m_cFlags), m_user.cFlags);
}

// An update for another account is refused, so a notice about one account cannot overwrite the
// account in use.
bool CTradeData::UpdateCurrentAccount(const ZEP4_ACCOUNT_INFO& account) {
    if (account.AccID != m_account.AccID)
        return false;
    m_account = account;
    return true;
}

void CTradeData::UpdateAccountInList(const ZEP4_ACCOUNT_INFO& account) {
    for (ZEP4_ACCOUNT_INFO& a : m_listAccounts) {
        if (a.AccID == account.AccID) {
            a = account;
            return;
        }
    }
}

// Because 0 is the answer for "not found", it cannot be a valid id and is turned away before the
// search.
std::uint32_t CTradeData::HasAccount(std::uint32_t id) const {
    if (id == 0)
        return 0;
    for (const ZEP4_ACCOUNT_INFO& a : m_listAccounts) {
        if (a.AccID == id)
            return id;
    }
    return 0;
}

void CTradeData::SetAccountGroup(const ZEP4_GROUP_INFO& group) {
    m_group = group;
    // The currency is copied out under the write guard because GetAccountCurrency reads it under
    // the read guard and returns it by value.
    ProductWriteGuard guard;
    m_strAccountCurrency = group.Currency;
}

CString CTradeData::GetAccountCurrency() const {
    ProductReadGuard guard;
    return m_strAccountCurrency;
}

// ---- positions ---------------------------------------------------------------------------------------------------

bool CTradeData::AddPosition(const _st_Data2_Pos& position) {
    // A known id keeps its first record; changes must go through UpdatePosition.
    if (!m_mapPositions.emplace(position.posid, position).second) {
        WriteLog(1, u"Error pos info, posid existed, id:%u", position.posid);
        return false;
    }
    return true;
}

bool CTradeData::UpdatePosition(std::uint32_t id, const _st_Data2_Pos& position) {
    auto it = m_mapPositions.find(id);
    if (it == m_mapPositions.end())
        return false;
    it->second = position;
    return true;
}

// Ids are compared as signed decimal text, so id 4294967295 is found by "-1" and not by
// "4294967295". A text with leading zeros or blanks matches nothing. The search walks the whole
// map.
bool CTradeData::FindPositionByIdText(const CString& text, _st_Data2_Pos& out) const {
    for (const auto& [id, position] : m_mapPositions) {
        CString idText;
        idText.Format(u"%d", static_cast<int>(id));
        if (idText == text) {
            out = position;
            return true;
        }
    }
    return false;
}

// The target is overwritten even when the result is false, and is then empty.
bool CTradeData::CopyPositionMap(std::map<std::uint32_t, _st_Data2_Pos>& out) const {
    out = m_mapPositions;
    return !m_mapPositions.empty();
}

bool CTradeData::RemovePosition(std::uint32_t id) {
    return m_mapPositions.erase(id) != 0;
}

ZEP4_CHICANG_INDENT* CTradeData::AddPositionObject(const ZEP4_CHICANG_INDENT& row) {
    // The key goes in with a null value first, so a duplicate is noticed before a row is
    // allocated. The row already stored is then returned unchanged, without merging the new
    // figures.
    auto [it, inserted] = m_mapRows.emplace(row.strPosId, nullptr);
    if (!inserted)
        return it->second.get();
    it->second = std::make_unique<ZEP4_CHICANG_INDENT>(row);
    // The version number is raised whenever rows are added, removed or relinked, which lets a
    // reader notice that the set has changed.
    ++m_nPositionRowsVersion;
    ZEP4_CHICANG_INDENT* p = it->second.get();
    if (p->pProduct)
        p->pProduct->positions.push_back(p);
    return p;
}

// The row is changed in place, so the pointers to it in its product's list stay valid. The version
// is not raised, since the set of rows is the same.
bool CTradeData::UpdatePositionObject(const ZEP4_CHICANG_INDENT& row) {
    ZEP4_CHICANG_INDENT* p = FindPositionObject(row.strPosId);
    if (!p)
        return false;
    p->UpdateFigures(row);
    return true;
}

ZEP4_CHICANG_INDENT* CTradeData::FindPositionObject(const CString& idText) const {
    auto it = m_mapRows.find(idText);
    return it == m_mapRows.end() ? nullptr : it->second.get();
}

bool CTradeData::RemovePositionObject(const CString& idText) {
    auto it = m_mapRows.find(idText);
    if (it == m_mapRows.end())
        return false;
    ZEP4_CHICANG_INDENT* p = it->second.get();
    // The product's list holds a bare pointer to the row, so it must be taken out before the map
    // entry is erased, which frees the row at once.
    if (p->pProduct) {
        auto& rows = p->pProduct->positions;
        rows.erase(std::remove(rows.begin(), rows.end(), p), rows.end());
    }
    m_mapRows.erase(it);
    ++m_nPositionRowsVersion;
    return true;
}

// Serves rows that have no product, either because they arrived before it or because DeleteProduct
// or ClearProducts cut the link. Rows already linked are skipped, so none is entered twice in a
// product's list.
void CTradeData::RelinkPositionProducts() {
    ++m_nPositionRowsVersion;
    for (auto& [id, row] : m_mapRows) {
        if (row->pProduct)
            continue;
        // The row's symbol is first translated through the code map; a symbol without a mapping is
        // looked up as it stands.
        TradeProduct* p = FindProductByName(MapSymbolCode(row->symbol.Get()));
        if (p) {
            row->pProduct = p;
            p->positions.push_back(row.get());
        }
    }
}

void CTradeData::ClearPositionRows() {
    ++m_nPositionRowsVersion;
    // The product lists are emptied in a first pass while the rows still exist. The second pass
    // moves the rows out, leaving null pointers in the map until it is cleared.
    for (auto& [id, row] : m_mapRows) {
        if (row->pProduct)
            row->pProduct->positions.clear();
    }
    for (auto& [id, row] : m_mapRows)
        DeferRelease(std::move(row));
    m_mapRows.clear();
}

// ---- orders and deals --------------------------------------------------------------------------------------------

bool CTradeData::AddOrUpdateOrder(const ZEP4_DATA_ORDER& order) {
    // A known order is overwritten in place, so a pointer obtained from FindOrder stays valid and
    // shows the new values. The result is true only for a new order.
    auto it = m_mapOrders.find(order.id);
    if (it != m_mapOrders.end()) {
        *it->second = order;
        return false;
    }
    m_mapOrders.emplace(order.id, std::make_unique<ZEP4_DATA_ORDER>(order));
    return true;
}

ZEP4_DATA_ORDER* CTradeData::FindOrder(std::uint32_t id) const {
    auto it = m_mapOrders.find(id);
    return it == m_mapOrders.end() ? nullptr : it->second.get();
}

// Frees the order at once; a pointer obtained from FindOrder must not be used afterwards.
bool CTradeData::RemoveOrder(std::uint32_t id) {
    return m_mapOrders.erase(id) != 0;
}

bool CTradeData::AddOrUpdateDeal(const ZEP4_DATA_DEAL& deal) {
    auto it = m_mapDeals.find(deal.id);
    if (it != m_mapDeals.end()) {
        *it->second = deal;
        return false;
    }
    auto stored = std::make_unique<ZEP4_DATA_DEAL>(deal);
    // The map owns the deal and the list keeps the order of arrival. The bare pointer has to be
    // taken before the ownership moves into the map.
    m_listDeals.push_back(stored.get());
    m_mapDeals.emplace(deal.id, std::move(stored));
    return true;
}

void CTradeData::SetDealTodayCounters(std::uint32_t page, std::uint32_t total) {
    m_nDealPageCount = page;
    m_nDealTotalCount = total;
}

// ---- products ----------------------------------------------------------------------------------------------------

int CTradeData::MapProduct(const ZEP4_DATA_SYMBOL& symbol) {
    // Products are keyed by the symbol's Source, the quote side's code. When that code is known,
    // only the trade code is replaced; the display name, symbol link and margin rate stay as first
    // set.
    const std::string source = CStringToAnsi(symbol.Source);
    {
        ProductWriteGuard guard;
        auto it = m_mapProductsByCode.find(source);
        if (it != m_mapProductsByCode.end()) {
            it->second->strTradeCode = CStringToAnsi(symbol.Name);
            return 1;
        }
    }
    auto product = std::make_unique<TradeProduct>();
    product->strTradeCode = CStringToAnsi(symbol.Name);
    product->strQuoteCode = source;
    product->strDisplayName = symbol.DipName;
    // The symbol has to be in the symbol table already. Otherwise pSymbol stays null, the base
    // margin rate is not filled from its entries, and FindProductForSymbolId cannot find the
    // product.
    product->pSymbol = CInterfaceSymbol::GetInstance()->Find(symbol.id);
    product->nCodeId = PackShortCode(source);
    if (product->pSymbol && !product->pSymbol->entries.empty())
        product->dBaseMarginRate = static_cast<float>(product->pSymbol->entries.front());
    AddProduct(std::move(product));
    return 1;
}

TradeProduct* CTradeData::AddProduct(std::unique_ptr<TradeProduct> product) {
    if (!product)
        return nullptr;
    WriteLog(1, u"AddProduct source=%S", product->strQuoteCode);
    ProductWriteGuard guard;
    TradeProduct* p = product.get();
    // Neither emplace replaces an existing entry. If both keys are taken the new product is
    // dropped and the result is null. If only the code is taken, the new product is stored under
    // its display name, but the caller gets the product that already holds the code.
    const bool byCode = m_mapProductsByCode.emplace(p->strQuoteCode, p).second;
    const bool byName = m_mapProductsByName.emplace(p->strDisplayName, p).second;
    if (!byCode && !byName)
        return nullptr;
    m_products.push_back(std::move(product));
    return byCode ? p : m_mapProductsByCode[p->strQuoteCode];
}

// The guard covers the search as well as the removal, so the product found cannot change in
// between. The result is 0 when no product is linked to the symbol id.
int CTradeData::DeleteProduct(std::uint32_t symbolId) {
    ProductWriteGuard guard;
    TradeProduct* p = FindProductForSymbolId(symbolId);
    if (!p) {
        WriteLog(1, u"MapProduct delete");
        return 0;
    }
    // Entries are matched by pointer, not by key, because a product may be registered under only
    // one of its two keys, the other belonging to a different product.
    for (auto it = m_mapProductsByCode.begin(); it != m_mapProductsByCode.end();)
        it = it->second == p ? m_mapProductsByCode.erase(it) : std::next(it);
    for (auto it = m_mapProductsByName.begin(); it != m_mapProductsByName.end();)
        it = it->second == p ? m_mapProductsByName.erase(it) : std::next(it);
    // The rows outlive the product. With the link nulled, RelinkPositionProducts can attach them
    // to a successor.
    for (auto& [id, row] : m_mapRows) {
        if (row->pProduct == p)
            row->pProduct = nullptr;
    }
    ++m_nPositionRowsVersion;
    for (auto it = m_products.begin(); it != m_products.end(); ++it) {
        if (it->get() == p) {
            DeferRelease(std::move(*it));
            m_products.erase(it);
            break;
        }
    }
    return 1;
}

void CTradeData::ClearProducts() {
    {
        ProductWriteGuard guard;
        // Each row is unlinked before the products move out, so no row keeps a pointer to a
        // product that is going away.
        for (auto& [id, row] : m_mapRows)
            row->pProduct = nullptr;
        ++m_nPositionRowsVersion;
        for (auto& p : m_products)
            DeferRelease(std::move(p));
        m_products.clear();
        m_mapProductsByCode.clear();
        m_mapProductsByName.clear();
    }
    // Runs after the guard's block has ended, so feed threads waiting for the product tables are
    // not held up by it.
    SweepDeferredReleases();
    WriteLog(1, u"MapProduct clear.");
}

TradeProduct* CTradeData::FindProductForSymbolId(std::uint32_t symbolId) const {
    for (const auto& p : m_products) {
        if (p->pSymbol && p->pSymbol->id == symbolId)
            return p.get();
    }
    return nullptr;
}

// ---- holdings summary --------------------------------------------------------------------------------------------

void CTradeData::AddProductInfo(const HoldingDelta& delta) {
    // The first delta of a code creates an entry with zero totals. Side 2 counts as sell and any
    // other value as buy.
    HoldingEntry& e = m_mapHoldings[delta.strCode];
    e.strCode = delta.strCode;
    if (delta.nSide == 2) {
        e.dSellLots += delta.dLots;
        e.dSellAmount += delta.dAmount;
        e.dSellProfit += delta.dProfit;
    } else {
        e.dBuyLots += delta.dLots;
        e.dBuyAmount += delta.dAmount;
        e.dBuyProfit += delta.dProfit;
    }
}

// Takes back what AddProductInfo added; an unknown code is ignored.
void CTradeData::DeleteProductInfo(const HoldingDelta& delta) {
    auto it = m_mapHoldings.find(delta.strCode);
    if (it == m_mapHoldings.end())
        return;
    HoldingEntry& e = it->second;
    if (delta.nSide == 2) {
        e.dSellLots -= delta.dLots;
        e.dSellAmount -= delta.dAmount;
        e.dSellProfit -= delta.dProfit;
        // Once the lots are used up, amount and profit are set to zero too, so no rounding
        // remainder stays behind. Taking 1.5 lots from 1.5 clears the side even if the profit
        // figures differ slightly.
        if (e.dSellLots <= 0)
            e.dSellLots = e.dSellAmount = e.dSellProfit = 0;
    } else {
        e.dBuyLots -= delta.dLots;
        e.dBuyAmount -= delta.dAmount;
        e.dBuyProfit -= delta.dProfit;
        if (e.dBuyLots <= 0)
            e.dBuyLots = e.dBuyAmount = e.dBuyProfit = 0;
    }
    // The entry goes only when both sides are empty; with 2 buy lots gone and 1 sell lot left it
    // stays.
    if (e.dBuyLots <= 0 && e.dSellLots <= 0)
        m_mapHoldings.erase(it);
}

void CTradeData::ClearOneProductInfo(const std::string& code) {
    auto it = m_mapHoldings.find(code);
    if (it == m_mapHoldings.end())
        return;
    // The code is saved first because the assignment below wipes it. Unlike DeleteProductInfo,
    // this keeps the entry, with zero totals.
    const std::string key = it->second.strCode;
    it->second = HoldingEntry();
    it->second.strCode = key;
}

const HoldingEntry* CTradeData::FindHolding(const std::string& code) const {
    auto it = m_mapHoldings.find(code);
    return it == m_mapHoldings.end() ? nullptr : &it->second;
}

// Buy and sell lots are added, not netted: 2 bought and 1.5 sold give 3.5.
double CTradeData::GetTotalHoldingVolume() const {
    double total = 0;
    for (const auto& [code, e] : m_mapHoldings)
        total += e.dBuyLots + e.dSellLots;
    return total;
}

// ---- trading times, holidays -------------------------------------------------------------------------------------

void CTradeData::IndexTradeTime(ZEP4_TRADETIME_INFO* pRecord) {
    // A symbol can have several entries, one for each record, each carrying its folded weekday
    // beside the record's pointer.
    m_indexTradeTimes.emplace(pRecord->SymbolID, std::make_pair(WeekdayOf(*pRecord), pRecord));
}

// Searches by pointer through the whole index, so it works whatever symbol or weekday the record
// holds at that moment.
void CTradeData::UnindexTradeTime(const ZEP4_TRADETIME_INFO* pRecord) {
    for (auto it = m_indexTradeTimes.begin(); it != m_indexTradeTimes.end(); ++it) {
        if (it->second.second == pRecord) {
            m_indexTradeTimes.erase(it);
            return;
        }
    }
}

void CTradeData::AddOrUpdateTradeTime(const ZEP4_TRADETIME_INFO& record) {
    ProductWriteGuard guard;
    auto it = m_mapTradeTimes.find(record.ID);
    if (it != m_mapTradeTimes.end()) {
        // The index follows a record whose symbol or weekday changed.
        UnindexTradeTime(it->second.get());
        *it->second = record;
        IndexTradeTime(it->second.get());
        return;
    }
    auto stored = std::make_unique<ZEP4_TRADETIME_INFO>(record);
    ZEP4_TRADETIME_INFO* p = stored.get();
    // The map owns the record; the index and the list get the pointer taken before the move. An
    // update of a known ID overwrites that same object, so the list needs no change.
    m_mapTradeTimes.emplace(record.ID, std::move(stored));
    IndexTradeTime(p);
    m_listTradeTimes.push_back(p);
}

bool CTradeData::RemoveTradeTime(std::uint32_t id) {
    ProductWriteGuard guard;
    auto it = m_mapTradeTimes.find(id);
    if (it == m_mapTradeTimes.end())
        return false;
    ZEP4_TRADETIME_INFO* p = it->second.get();
    // The index and the list let go of the record before the map frees it.
    UnindexTradeTime(p);
    m_listTradeTimes.erase(std::remove(m_listTradeTimes.begin(), m_listTradeTimes.end(), p), m_listTradeTimes.end());
    m_mapTradeTimes.erase(it);
    return true;
}

int CTradeData::RemoveSymbolTradeTimes(std::uint32_t symbolId) {
    ProductWriteGuard guard;
    // The ids are collected first because RemoveTradeTime erases from the very list being walked.
    // Its write guard nests inside this one at no cost.
    std::vector<std::uint32_t> ids;
    for (const ZEP4_TRADETIME_INFO* p : m_listTradeTimes) {
        if (p->SymbolID == symbolId)
            ids.push_back(p->ID);
    }
    for (std::uint32_t id : ids)
        RemoveTradeTime(id);
    return static_cast<int>(ids.size());
}

// Appends copies to the caller's vector without clearing it, and includes disabled records. Copies
// stay usable after the guard is released.
void CTradeData::GetSymbolSessions(std::uint32_t symbolId, int weekday, std::vector<ZEP4_TRADETIME_INFO>& out) const {
    ProductReadGuard guard;
    const int day = weekday == 7 ? 0 : weekday;
    auto range = m_indexTradeTimes.equal_range(symbolId);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.first == day)
            out.push_back(*it->second.second);
    }
}

// Both ends count: a session from 60 to 120 covers minutes 60 and 120, but not 121. The weekday
// must be given as 0 to 6, since the index holds no 7.
bool CTradeData::HasSessionAt(std::uint32_t symbolId, int weekday, int minuteOfDay) const {
    ProductReadGuard guard;
    auto range = m_indexTradeTimes.equal_range(symbolId);
    for (auto it = range.first; it != range.second; ++it) {
        const ZEP4_TRADETIME_INFO& r = *it->second.second;
        if (it->second.first == weekday && r.Enable && r.StartTime <= minuteOfDay && minuteOfDay <= r.EndTime)
            return true;
    }
    return false;
}

void CTradeData::AddOrUpdateHoliday(const ZEP4_HOLIDAY_INFO& record) {
    auto it = m_mapHolidays.find(record.ID);
    if (it != m_mapHolidays.end()) {
        *it->second = record;
        // The record was overwritten in place, so the pointer in the holiday list stays valid and
        // only the notice is needed.
        CDeepReportData::GetInstance()->NotifyTradeDataChanged();
        return;
    }
    auto stored = std::make_unique<ZEP4_HOLIDAY_INFO>(record);
    m_listHolidays.push_back(stored.get());
    m_mapHolidays.emplace(record.ID, std::move(stored));
}

void CTradeData::ClearHolidays() {
    // The map owns the holidays and the list only points at them, so both are emptied together.
    for (auto& [id, h] : m_mapHolidays)
        DeferRelease(std::move(h));
    m_mapHolidays.clear();
    m_listHolidays.clear();
}

// ---- margin levels -----------------------------------------------------------------------------------------------

void CTradeData::ApplyMarginLevelList(bool bFinished, const std::vector<ZEP4_SYMBOL_MARGIN_LEVEL>& list) {
    CMyLock lock(&m_marginLock);
    // A tier whose uID is already stored keeps its old values, since emplace does not replace. The
    // finished flag is only logged.
    for (const ZEP4_SYMBOL_MARGIN_LEVEL& t : list) {
        m_mapMarginLevels.emplace(t.uID, t);
        WriteLog(4,
                 u"【MarginLevelGetList】: finished=%d, uID=%d,symbolid=%d,status=%d,ModiTime=%I64d,RangeMin=%.2f,"
                 u"rangeMax=%.2f,MarginInit=%.2f,MarginMaint=%.2f",
                 bFinished ? 1 : 0, t.uID, t.symbolid, t.status, t.ModiTime, t.RangeMin, t.rangeMax, t.MarginInit,
                 t.MarginMaint);
    }
}

void CTradeData::ApplyMarginLevelBatch(std::uint32_t symbolId, std::uint32_t offset,
                                       const std::vector<ZEP4_SYMBOL_MARGIN_LEVEL>& list) {
    CMyLock lock(&m_marginLock);
    // Offset 0 marks the first batch and drops the symbol's old tiers. Later batches only add, so
    // a list sent at offsets 0 and 50 ends up complete, while a batch at 0 arriving last would
    // erase the earlier ones. Other symbols' tiers are untouched.
    if (offset == 0) {
        for (auto it = m_mapMarginLevels.begin(); it != m_mapMarginLevels.end();)
            it = it->second.symbolid == symbolId ? m_mapMarginLevels.erase(it) : std::next(it);
    }
    for (const ZEP4_SYMBOL_MARGIN_LEVEL& t : list)
        m_mapMarginLevels.emplace(t.uID, t);
}

void CTradeData::AddMarginLevel(const ZEP4_SYMBOL_MARGIN_LEVEL& tier) {
    CMyLock lock(&m_marginLock);
    m_mapMarginLevels.emplace(tier.uID, tier);
}

// Replaces the tier stored under the given id and adds nothing when the id is unknown;
// AddMarginLevel does the opposite and leaves a known tier alone.
bool CTradeData::UpdateMarginLevel(std::uint32_t id, const ZEP4_SYMBOL_MARGIN_LEVEL& tier) {
    CMyLock lock(&m_marginLock);
    auto it = m_mapMarginLevels.find(id);
    if (it == m_mapMarginLevels.end())
        return false;
    it->second = tier;
    return true;
}

bool CTradeData::RemoveMarginLevel(std::uint32_t id) {
    CMyLock lock(&m_marginLock);
    return m_mapMarginLevels.erase(id) != 0;
}

// Appends copies, so the caller can use them without the margin lock. The vector is not cleared
// first.
void CTradeData::GetSymbolMarginLevels(std::uint32_t symbolId, std::vector<ZEP4_SYMBOL_MARGIN_LEVEL>& out) {
    CMyLock lock(&m_marginLock);
    for (const auto& [id, t] : m_mapMarginLevels) {
        if (t.symbolid == symbolId)
            out.push_back(t);
    }
}

void CTradeData::ClearMarginLevels() {
    CMyLock lock(&m_marginLock);
    m_mapMarginLevels.clear();
}

// ---- pending requests --------------------------------------------------------------------------------------------

void CTradeData::AddPendingRequest(const PendingRequest& request) {
    // The sequence number is the key; a second request with the same number is ignored.
    m_mapPendingRequests.emplace(request.nSequence, request);
}

// The pointer leads into the map itself and ends with RemovePendingRequest or ClearAll.
PendingRequest* CTradeData::FindPendingRequest(std::uint32_t sequence) {
    auto it = m_mapPendingRequests.find(sequence);
    return it == m_mapPendingRequests.end() ? nullptr : &it->second;
}

void CTradeData::RemovePendingRequest(std::uint32_t sequence) {
    m_mapPendingRequests.erase(sequence);
}

// ---- code maps ---------------------------------------------------------------------------------------------------

void CTradeData::AddCodeMapping(const std::string& name, const std::string& displayName) {
    // Each direction keeps its first pairing. If "A" and "B" both map to "X", both names lead to
    // "X", but "X" leads back to "A" only.
    m_mapNameToDisplay.emplace(name, displayName);
    m_mapDisplayToName.emplace(displayName, name);
}

// A text without a mapping comes back unchanged, so callers need not tell mapped and unmapped
// codes apart.
std::string CTradeData::MapSymbolCode(const std::string& text) const {
    if (text.empty())
        return text;
    auto it = m_mapNameToDisplay.find(text);
    return it == m_mapNameToDisplay.end() ? text : it->second;
}

std::string CTradeData::MapQuoteCode(const std::string& text) const {
    if (text.empty())
        return text;
    auto it = m_mapDisplayToName.find(text);
    return it == m_mapDisplayToName.end() ? text : it->second;
}

// ---- clearing ----------------------------------------------------------------------------------------------------

void CTradeData::ClearAll() {
    // The flag falls first, so the group no longer counts as loaded while the tables are being
    // emptied.
    SetAccountGroupLoaded(false);
    m_dTotalFloatProfit = 0;
    m_dProfitTotal2 = 0;
    m_dProfitValue = 0;
    // Position rows go before products, because clearing them reaches through each row's product
    // link to empty that product's list.
    ClearPositionRows();
    ClearProducts();
    // Deals are handed over before the list of pointers to them is emptied; nothing may read that
    // list in between.
    for (auto& [id, d] : m_mapDeals)
        DeferRelease(std::move(d));
    m_mapDeals.clear();
    m_listDeals.clear();
    ClearHolidays();
    m_mapPendingRequests.clear();
    for (auto& [id, o] : m_mapOrders)
        DeferRelease(std::move(o));
    m_mapOrders.clear();
    m_mapNameToDisplay.clear();
    m_mapDisplayToName.clear();
    ClearMarginLevels();
    m_nDealPageCount = 0;
    m_nDealTotalCount = 0;
}
