#pragma once

// CTradeData: the one store of everything the trade server tells the terminal. The session library's thread pushes
// received commands into its queue; the dispatcher pops them on the interface thread and files their records in
// the tables here; every trading window reads from here and hears about changes through WM_USER+1 with the trade
// event codes below.
//
// Threads and locks:
// - the queue: store lock, then queue lock, then the semaphore, always in that order (push on the library's
//   thread, pop on the interface thread); the window list and the broadcast take the store lock;
// - the product tables, the symbol table and the trading times: changed on the interface thread under the product
//   write guard (ProductLock.h); the lookups that feed threads call (GetProductQuoteParams, GetProductState,
//   GetQuoteStatus, GetQuoteFormatRule, GetSymbolDigits, GetAccountCurrency) take the read guard and return values;
// - the margin levels and the deferred-release list have locks of their own;
// - every other table is used on the interface thread only.
// Records removed in bulk (products, holidays, position rows, deals, orders) are destroyed no sooner than 5 seconds
// later, so a window may keep using a pointer from the store until its next notification.
//
// The login password is kept in memory only: never logged or written; ClearLists and the destructor wipe it.

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MySyncObject.h"
#include "platform/Messages.h"
#include "platform/Types.h"
#include "session/AccountRecords.h"
#include "session/ItemRecords.h"
#include "session/SymbolRecords.h"
#include "session/TradeDataBase.h"
#include "session/TradeRecords.h"
#include "tradedata/PageInfo.h"
#include "tradedata/TradeProduct.h"

class CKBItem;
struct SymbolInfo;

// Trade event codes of WM_USER+1 (wParam; lParam as noted).
constexpr UINT TRADE_CODE_SYMBOL_UPDATED = 152;    // lParam symbol id
constexpr UINT TRADE_CODE_SYMBOL_ADDED = 153;      // lParam symbol id
constexpr UINT TRADE_CODE_SYMBOL_DELETED = 154;    // lParam 0
constexpr UINT TRADE_CODE_TRADETIME_UPDATED = 155; // lParam trading-time id
constexpr UINT TRADE_CODE_TRADETIME_ADDED = 156;   // lParam trading-time id
constexpr UINT TRADE_CODE_TRADETIME_DELETED = 157; // lParam trading-time id
constexpr UINT TRADE_CODE_HOLIDAY_UPDATED = 158;   // lParam holiday id
constexpr UINT TRADE_CODE_HOLIDAY_ADDED = 159;     // lParam holiday id
constexpr UINT TRADE_CODE_ACCOUNT_CHANGED = 174;   // lParam 0

// Reasons a product is not tradable.
constexpr int TRADE_REASON_UNKNOWN = 404;
constexpr int TRADE_REASON_EXPIRED = 405;
constexpr int TRADE_REASON_CLOSED = 406;

// What the feed threads read of a product: a copy, taken under the product read guard.
struct ProductQuoteParams {
    bool bHasSymbol = false; // false: the product exists without a symbol record (the rest stays 0)
    int nDigits = 0;
    int nSpread = 0;
    int nSpreadOffset = 0;
    int nTradeState = 0;
    int nEnable = 0;
};

// UserData/<user>/<file> under the program folder; empty (one log line) when the user name fails the folder-name
// check. The per-user files of the trade windows go through it.
CString TradeUserFilePath(const char16_t* file);

class CTradeData : public CTradeDataBase {
public:
    static CTradeData* GetInstance();
    // The application's exit.
    static void DeleteInstance();
    // The program-wide client sequence counter: starts at 256 and is incremented before each use.
    static std::uint32_t NextClientSequence();

    CTradeData();
    ~CTradeData() override;

    // ---- the library's interface ---------------------------------------------------------------------------------
    void PushCommand(zep4::CCmdBase* pCommand) override;
    zep4::CCmdBase* PopCommand() override;
    void SetIdentityText1(const CString& text) override;
    void SetLoginPassword(const CString& password) override;
    void SetIdentityText3(const CString& text) override;
    void SetIdentityText4(const CString& text) override;
    void SetUnusedValue(std::uint32_t value) override;
    void SetLibraryValue(std::int32_t value) override;
    void SetServerTime(std::int64_t time) override;
    // Zeroes the profit totals and the value kept with them and both server times; the login company id becomes 1.
    bool Reset() override;
    // ClearAll, then the received positions and the holdings summary; the password is wiped.
    void ClearLists() override;
    void SetIdentityText5(const CString& text) override;
    void SetLibraryFlag1(std::uint8_t flag) override;
    void SetLibraryFlag2(std::uint8_t flag) override;

    // ---- queue and notification ----------------------------------------------------------------------------------
    // Appends a window (no duplicate check, never removed).
    void AddNotifyWnd(HWND hWnd);
    // Posts WM_USER+1 (code, argument) to every registered window in registration order.
    void NotifyAll(int ignored, UINT nCode, LPARAM lParam);
    int GetNotifyWndCount();

    // ---- identity and account ------------------------------------------------------------------------------------
    CString GetLoginPassword() const { return m_strIdentity[1]; }
    CString GetAccountSessionId() const { return m_strAccountSessionId; }
    void SetAccountSessionId(const CString& id) { m_strAccountSessionId = id; }
    std::uint32_t GetLoginCompanyId() const { return m_nLoginCompanyId; }
    void SetLoginCompanyId(std::uint32_t id) { m_nLoginCompanyId = id; }
    // The server time of the last SetServerTime and the tick count when it arrived.
    std::int64_t GetLibraryServerTime() const;

    void SetAccountFromItem(const CItemAccout& item);
    void SetUserFromItem(const CItemUser& item);
    bool UpdateCurrentAccount(const ZEP4_ACCOUNT_INFO& account);
    void UpdateAccountInList(const ZEP4_ACCOUNT_INFO& account);
    void SetAccountList(const std::vector<ZEP4_ACCOUNT_INFO>& accounts) { m_listAccounts = accounts; }
    // id when the account list holds it, else 0 (always 0 for id 0).
    std::uint32_t HasAccount(std::uint32_t id) const;
    std::uint32_t GetTradeAccountGroupID() const { return m_account.GroupID; }
    std::uint32_t GetTradeAccountID() const { return m_account.AccID; }
    const ZEP4_ACCOUNT_INFO& GetAccount() const { return m_account; }
    ZEP4_ACCOUNT_INFO& GetAccount() { return m_account; }
    const TradeAccountExt& GetUser() const { return m_user; }
    const std::vector<ZEP4_ACCOUNT_INFO>& GetAccountList() const { return m_listAccounts; }
    // The account's trading group; its currency is the account currency.
    void SetAccountGroup(const ZEP4_GROUP_INFO& group);
    const ZEP4_GROUP_INFO& GetAccountGroup() const { return m_group; }
    // A copy of the account currency; any thread.
    CString GetAccountCurrency() const;

    // ---- positions -----------------------------------------------------------------------------------------------
    bool AddPosition(const _st_Data2_Pos& position);
    bool UpdatePosition(std::uint32_t id, const _st_Data2_Pos& position);
    bool FindPositionByIdText(const CString& text, _st_Data2_Pos& out) const;
    // Replaces out with a copy of the position table; false when the table is empty.
    bool CopyPositionMap(std::map<std::uint32_t, _st_Data2_Pos>& out) const;
    bool RemovePosition(std::uint32_t id);
    int GetPositionCount() const { return static_cast<int>(m_mapPositions.size()); }

    // Stores a display row under its id text (a known id text keeps the stored row) and adds it to its product's
    // row list when it is linked; returns the stored row.
    ZEP4_CHICANG_INDENT* AddPositionObject(const ZEP4_CHICANG_INDENT& row);
    bool UpdatePositionObject(const ZEP4_CHICANG_INDENT& row);
    ZEP4_CHICANG_INDENT* FindPositionObject(const CString& idText) const;
    bool RemovePositionObject(const CString& idText);
    // Links every row without a product to the product of its symbol code.
    void RelinkPositionProducts();
    const std::map<CString, std::unique_ptr<ZEP4_CHICANG_INDENT>>& GetPositionRows() const { return m_mapRows; }
    // Moves whenever a position object is stored or dropped, rows are linked to products or a product goes: whoever
    // keeps row addresses or their products' lists looks at them again when it moved.
    std::uint64_t GetPositionRowsVersion() const { return m_nPositionRowsVersion; }

    // ---- orders and deals ----------------------------------------------------------------------------------------
    bool AddOrUpdateOrder(const ZEP4_DATA_ORDER& order);
    ZEP4_DATA_ORDER* FindOrder(std::uint32_t id) const;
    bool RemoveOrder(std::uint32_t id);
    const std::map<std::uint32_t, std::unique_ptr<ZEP4_DATA_ORDER>>& GetOrders() const { return m_mapOrders; }
    bool AddOrUpdateDeal(const ZEP4_DATA_DEAL& deal);
    const std::vector<ZEP4_DATA_DEAL*>& GetDealList() const { return m_listDeals; }
    void SetDealTodayCounters(std::uint32_t page, std::uint32_t total);
    std::uint32_t GetDealPageCount() const { return m_nDealPageCount; }
    std::uint32_t GetDealTotalCount() const { return m_nDealTotalCount; }

    // ---- products (the lookups are in TradeDataProducts.cpp) -----------------------------------------------------
    // Files a received symbol: a product of its Source code only takes its Name as trade code; otherwise a new
    // product is built and added. Returns 1.
    int MapProduct(const ZEP4_DATA_SYMBOL& symbol);
    // Inserts into both tables (an existing key keeps its entry); the stored entry of the quote code, or null when
    // neither table took it.
    TradeProduct* AddProduct(std::unique_ptr<TradeProduct> product);
    int DeleteProduct(std::uint32_t symbolId);
    void ClearProducts();
    TradeProduct* FindProductInfo(const std::string& quoteCode) const;
    TradeProduct* FindProductInfoW(const CString& quoteCode) const;
    // By display name; when missing, the name with every '.' removed.
    TradeProduct* FindProductByName(const std::string& name) const;
    TradeProduct* FindProductByNameW(const CString& name) const;
    TradeProduct* FindFirstEnabledProduct() const;
    const std::map<std::string, TradeProduct*>& GetProducts() const { return m_mapProductsByCode; }
    // The feed threads' lookup of a quote code: false when the trade side has no product for it.
    bool GetProductQuoteParams(const std::string& quoteCode, ProductQuoteParams& out) const;

    int GetSymbolEnableState(const std::string& name) const;
    void GetSymbolTradeStatus(const std::string& name, int& enable, int& state) const;
    bool GetProductExtra(int codeId, double& minimum, double& maximum, std::vector<double>& tiers,
                         TradeProduct** ppProduct = nullptr) const;
    int GetSymbolDigits(const std::string& code) const;
    std::uint32_t GetContractSize(const std::string& name) const;
    double GetPointSize(const std::string& name) const;
    double PipsToValue(const std::string& name) const;
    double GetScaleFactor(const std::string& code) const;
    CString GetSymbolShowName(const std::string& name) const; // by the product-name mode
    CString GetSymbolShowNameW(const CString& name) const;
    CString GetSymbolShowNameForLang(int language, const std::string& name) const;
    void GetSymbolNames(const std::string& code, CString& name1, CString& name2, CString& name3) const;

    // The display rule of a code (the part after the first '/'), with the dictionary entry when the caller has one.
    // False only when the product exists without a symbol record.
    bool GetQuoteFormatRule(CKBItem& rule, const SymbolInfo* pEntry, const std::string& code) const;
    bool GetQuoteStatus(int codeId, CKBItem& rule) const;
    bool GetTradeState(const std::string& name, int* pReason) const;
    bool GetProductState(const std::string& quoteCode, int* pReason) const;
    bool IsSymbolTradable(const std::string& name) const;
    int CountTradableProducts() const;
    double EstimateMargin(int codeId, bool bBuy, double lots) const;
    void EstimateProfit(double& value, bool bBuy, double price1, double price2, const std::string& name) const;

    // ---- holdings summary ----------------------------------------------------------------------------------------
    void AddProductInfo(const HoldingDelta& delta);
    void DeleteProductInfo(const HoldingDelta& delta);
    void ClearOneProductInfo(const std::string& code);
    const HoldingEntry* FindHolding(const std::string& code) const;
    double GetTotalHoldingVolume() const;

    // ---- trading times, holidays, margin levels ------------------------------------------------------------------
    void AddOrUpdateTradeTime(const ZEP4_TRADETIME_INFO& record);
    bool RemoveTradeTime(std::uint32_t id);
    // Removes every trading time of the symbol.
    int RemoveSymbolTradeTimes(std::uint32_t symbolId);
    const std::vector<ZEP4_TRADETIME_INFO*>& GetTradeTimeList() const { return m_listTradeTimes; }
    // Copies of the symbol's sessions on a weekday (0 Sunday to 6 Saturday; 7 counts as Sunday).
    void GetSymbolSessions(std::uint32_t symbolId, int weekday, std::vector<ZEP4_TRADETIME_INFO>& out) const;
    // True when an enabled session of the symbol on the weekday holds the minute of the day (ends included).
    bool HasSessionAt(std::uint32_t symbolId, int weekday, int minuteOfDay) const;
    void AddOrUpdateHoliday(const ZEP4_HOLIDAY_INFO& record);
    void ClearHolidays();
    const std::vector<ZEP4_HOLIDAY_INFO*>& GetHolidayList() const { return m_listHolidays; }

    void ApplyMarginLevelList(bool bFinished, const std::vector<ZEP4_SYMBOL_MARGIN_LEVEL>& list);
    void ApplyMarginLevelBatch(std::uint32_t symbolId, std::uint32_t offset,
                               const std::vector<ZEP4_SYMBOL_MARGIN_LEVEL>& list);
    void AddMarginLevel(const ZEP4_SYMBOL_MARGIN_LEVEL& tier);
    bool UpdateMarginLevel(std::uint32_t id, const ZEP4_SYMBOL_MARGIN_LEVEL& tier);
    bool RemoveMarginLevel(std::uint32_t id);
    void GetSymbolMarginLevels(std::uint32_t symbolId, std::vector<ZEP4_SYMBOL_MARGIN_LEVEL>& out);
    void ClearMarginLevels();

    // ---- pending requests ----------------------------------------------------------------------------------------
    void AddPendingRequest(const PendingRequest& request);
    PendingRequest* FindPendingRequest(std::uint32_t sequence);
    void RemovePendingRequest(std::uint32_t sequence);

    // ---- code maps (trade symbol name <-> display name) ----------------------------------------------------------
    void AddCodeMapping(const std::string& name, const std::string& displayName);
    std::string MapSymbolCode(const std::string& text) const;
    std::string MapQuoteCode(const std::string& text) const;

    // ---- clearing and the rest -----------------------------------------------------------------------------------
    void ClearAll();
    void ReplaceBlockTable(const std::map<int, PageInfo>& pages) { m_mapReportPages = pages; }
    void GetReportPages(std::map<int, PageInfo>& out) const { out = m_mapReportPages; }
    bool IsMarketDictionaryReady() const { return m_bDictReady; }
    void SetMarketDictionaryReady(bool bReady) { m_bDictReady = bReady; }

    // ---- per-user trade files (TradeFiles.cpp) -------------------------------------------------------------------
    bool LoadTradeSetting();
    void SaveTradeSetting();
    void SaveSymbolDigits(const ZEP4_DATA_SYMBOL& symbol);
    bool LoadSymbolDigits(const std::string& code, int& digit, int& pips) const;
    void SaveOrderHands(double lots, const CString& product);

    // ---- figures kept for the session controller and the windows -------------------------------------------------
    TradeSettings m_settings;
    double m_dTicketLots = 1.0;
    double m_dTotalFloatProfit = 0; // floating profit of all positions
    double m_dProfitTotal2 = 0;
    double m_dProfitValue = 0;      // the value kept with the profit totals
    std::int64_t m_nLastServerTime = 0;  // latest server time of the dispatcher
    std::int64_t m_nFirstServerTime = 0; // first server time of the session

private:
    bool UpdatePositionProductsOfRow(ZEP4_CHICANG_INDENT* pRow);
    void IndexTradeTime(ZEP4_TRADETIME_INFO* pRecord);
    void UnindexTradeTime(const ZEP4_TRADETIME_INFO* pRecord);
    void ClearPositionRows();
    TradeProduct* FindProductForSymbolId(std::uint32_t symbolId) const;
    bool TradeStateOf(const TradeProduct* pProduct, int* pReason, bool bLenient) const;
    bool BuildQuoteFormatRule(CKBItem& rule, const SymbolInfo* pEntry, const std::string& code) const;

    // Queue.
    CMyCriticalSection m_storeLock;
    CMyCriticalSection m_queueLock;
    CMySemaphore m_queueSemaphore;
    std::deque<zep4::CCmdBase*> m_queue;
    std::vector<HWND> m_listWnds; // guarded by m_storeLock

    // Identity.
    CString m_strIdentity[5]; // the second is the login password
    std::int32_t m_nLibraryValue = 0;
    std::uint8_t m_cLibraryFlag1 = 0;
    std::uint8_t m_cLibraryFlag2 = 0;
    CString m_strAccountSessionId;
    std::uint32_t m_nLoginCompanyId = 1;
    mutable CMyCriticalSection m_clockLock; // guards the two values below
    std::int64_t m_nClockTime = 0;
    DWORD m_dwClockTick = 0;

    // Account.
    ZEP4_ACCOUNT_INFO m_account;
    TradeAccountExt m_user;
    ZEP4_GROUP_INFO m_group;
    CString m_strAccountCurrency; // guarded by the product lock
    std::vector<ZEP4_ACCOUNT_INFO> m_listAccounts;

    // Positions, orders, deals.
    std::map<std::uint32_t, _st_Data2_Pos> m_mapPositions;
    std::map<CString, std::unique_ptr<ZEP4_CHICANG_INDENT>> m_mapRows;
    std::uint64_t m_nPositionRowsVersion = 0;
    std::map<std::uint32_t, std::unique_ptr<ZEP4_DATA_ORDER>> m_mapOrders;
    std::map<std::uint32_t, std::unique_ptr<ZEP4_DATA_DEAL>> m_mapDeals;
    std::vector<ZEP4_DATA_DEAL*> m_listDeals;
    std::uint32_t m_nDealPageCount = 0;
    std::uint32_t m_nDealTotalCount = 0;

    // Products (under the product lock).
    std::list<std::unique_ptr<TradeProduct>> m_products; // owner of the entries of both tables
    std::map<std::string, TradeProduct*> m_mapProductsByCode;
    std::map<CString, TradeProduct*> m_mapProductsByName;
    std::map<std::string, std::string> m_mapNameToDisplay;
    std::map<std::string, std::string> m_mapDisplayToName;
    std::map<std::string, HoldingEntry> m_mapHoldings;

    // Trading times (under the product lock) and holidays.
    std::vector<ZEP4_TRADETIME_INFO*> m_listTradeTimes;
    std::map<std::uint32_t, std::unique_ptr<ZEP4_TRADETIME_INFO>> m_mapTradeTimes;
    std::multimap<std::uint32_t, std::pair<int, ZEP4_TRADETIME_INFO*>> m_indexTradeTimes; // symbol -> {weekday, record}
    std::map<std::uint32_t, std::unique_ptr<ZEP4_HOLIDAY_INFO>> m_mapHolidays;
    std::vector<ZEP4_HOLIDAY_INFO*> m_listHolidays;

    // Margin levels.
    CMyCriticalSection m_marginLock;
    std::map<std::uint32_t, ZEP4_SYMBOL_MARGIN_LEVEL> m_mapMarginLevels;

    std::map<std::uint32_t, PendingRequest> m_mapPendingRequests;
    std::map<int, PageInfo> m_mapReportPages;
    bool m_bDictReady = false;
};
