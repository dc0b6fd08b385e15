#pragma once

// CMarketData: the quote store of the market-data hub. It keeps the latest quote of every code the market
// server has reported, merges pushed quotes into it, keeps the positions of the codes in the server's sorted
// lists, and marks the codes that changed; the main frame's 500 ms timer flushes the marks as WM_USER+1 codes 1
// and 11. Windows get quotes by copy through GetOneMarket.
//
// Threads: pages, pushes and snapshots are filed on the feed libraries' threads, GetOneMarket and the flush run
// on the interface thread. m_lock guards the quotes, the page maps, the changed marks and the snapshot; the
// dictionary and the other stores are asked outside it.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "core/MySyncObject.h"
#include "core/DataBase.h"
#include "marketdata/ServerClock.h"
#include "platform/String.h"
#include "wire/MarketRecords.h"

// Data-change codes of the quote store.
constexpr WPARAM MARKET_CODE_QUOTE_CHANGED = 1;
constexpr WPARAM MARKET_CODE_PAGE = 2;
constexpr WPARAM MARKET_CODE_SNAPSHOT = 5;
constexpr WPARAM MARKET_CODE_PRICE_POINT = 11;
constexpr WPARAM MARKET_CODE_CODE_DATA = 30;

// SaveOneMarket modes.
constexpr int SAVE_MARKET_LISTED = 1; // a page or quote-list answer
constexpr int SAVE_MARKET_PUSHED = 2; // a pushed quote

// The numbers of one quote as the store keeps it: the feed quote's offsets 0 to 83, the code's finance data and
// the feed quote's kept value. The settlement and fair prices of the price notices have fields of their own, so
// that they never overwrite the forex running prices or a kind's current amount and status. A new quote has every
// bit set.
struct StoredQuote {
    float fPreClose;
    float fOpen;
    float fHigh;
    float fLow;
    float fPrice;
    float fCurVolume;
    float fVolume;
    float fAmount;
    float fChange;
    float fBuy;
    float fSell;
    float fColumn19;
    float fColumn18;
    std::int32_t nTime;
    std::int32_t nOrderFlag;
    std::int32_t nUnread;
    // The first 20 bytes of the feed quote's market-kind part (offsets 64 to 83): forex keeps its running highs
    // and lows here, the other kinds their current amount and trading-status letter.
    std::uint8_t kind[20];
    std::uint8_t finance[40];
    std::int32_t nKept;
    float fSettlementPrice;
    float fFairPrice;
    float fFairSecond;

    StoredQuote() { std::memset(this, 0xFF, sizeof(*this)); }
    // The float at a record offset inside the kind part (64 to 80).
    float KindFloat(int offset) const {
        float v;
        std::memcpy(&v, kind + (offset - 64), sizeof v);
        return v;
    }
    void SetKindFloat(int offset, float v) { std::memcpy(kind + (offset - 64), &v, sizeof v); }
};

// A window's request slot: the id of its outstanding request (0 when none) with the type word to cancel it by,
// and the id its next request takes.
struct RequestSlot {
    int nOutstandingId = 0;
    int nTypeWord = 0;
    int nNextId = 0;
};

// The quote a window receives by copy. The 136 number bytes are the stored quote's offsets 0 to 83, the derived
// change ratio, amplitude and averages of the code's market kind at 64 to 95 and 116, and the finance data at
// 96 to 135; they are kept as words and read by offset.
struct MarketQuote {
    std::array<std::uint32_t, 34> m_aNumbers{};
    int m_nCodeId = 0;
    CString m_strName;
    CString m_strCode;
    int m_nZero = 0;
    int m_bValid = 0;
    int m_nRow = 0;
    std::uint8_t m_cType[4] = {};
    // The direction word of the last change: low byte the buy price's, next byte the sell price's (signed: 1 rose,
    // -1 fell, 0 unchanged). 0 while the store keeps no directions.
    std::int32_t m_nDirections = 0;
    // The price notices' values (the no-value marker until one arrived).
    float m_fSettlementPrice = wire::kNoValue;
    float m_fFairPrice = wire::kNoValue;
    float m_fFairSecond = wire::kNoValue;

    float GetFloat(int offset) const { return std::bit_cast<float>(m_aNumbers[offset / 4]); }
    void SetFloat(int offset, float v) { m_aNumbers[offset / 4] = std::bit_cast<std::uint32_t>(v); }
    double GetDouble(int offset) const;
    std::int32_t GetInt(int offset) const { return static_cast<std::int32_t>(m_aNumbers[offset / 4]); }

    float PreClose() const { return GetFloat(0); }
    float Open() const { return GetFloat(4); }
    float High() const { return GetFloat(8); }
    float Low() const { return GetFloat(12); }
    float NewPrice() const { return GetFloat(16); }
    float Volume() const { return GetFloat(24); }
    float Amount() const { return GetFloat(28); }
    float Change() const { return GetFloat(32); }
    float Buy() const { return GetFloat(36); }
    float Sell() const { return GetFloat(40); }
    std::int32_t Time() const { return GetInt(52); }
};

// A window's page of quote rows and the number filled.
constexpr int kQuotePageRows = 64;
struct MarketQuotePage {
    MarketQuote rows[kQuotePageRows];
    int nCount = 0;
    // Zeroes each row's numbers, code id and valid flag, and the count.
    void Clear();
};

// Sort columns the quote store itself treats apart.
constexpr int QUOTE_COLUMN_SPREAD = 21; // not sorted by the server: sorted locally
// The list whose positions keep every code, tradable or not.
constexpr int MARKET_LIST_UNFILTERED = 0x080306;

// The order of two quote rows under a sort key (low 16 bits the column, high 16 bits the direction: 1 ascending,
// any other value descending): true when a sorts before b. Rows with an ordering flag come first in either
// direction; rows of another market kind than a kind-bound column's sort after those of its kind.
bool QuoteRowBefore(const MarketQuote& a, const MarketQuote& b, int nSortKey);

class CMarketData : public CDataBase {
public:
    CMarketData() = default;

    // Fills the quote with a copy of the code's stored quote, rounded to the trade product's digits and with
    // the derived values of its market kind. With bSubscribe the slot's outstanding request is cancelled and a
    // quote list of this code is requested first. False when the dictionary or the store lacks the code.
    bool GetOneMarket(int code, MarketQuote& quote, RequestSlot* pSlot, bool bSubscribe);

    // Files a quote of the code: mode 2 merges a push into the stored quote (a push for a code never listed is
    // dropped), mode 1 stores a page or quote-list answer. False for a code missing from the dictionary.
    bool SaveOneMarket(int code, const wire::FeedQuote& record, int mode);
    // Creates the stored quote of a code that has none from the record; an existing one is left alone.
    void AddOneMarket(int code, const wire::FeedQuote& record);
    // Files a quote page: positions, the hub's first positions of the list, each entry's quote; notifies 2
    // then 30 when bNotify is set.
    void SaveMarketList(const wire::QuotePage& page, bool bNotify);
    // Keeps the snapshot quote and posts code 5.
    void SaveSnapshot(const wire::FeedQuote& record);
    // Files each entry's finance data into its code's quote (a code without one gets a quote holding only it).
    void SaveFinance(const wire::FinanceBlock& block);
    // The price notices: a nominal price becomes the latest price (the change follows); the settlement and fair
    // prices are kept beside the quote. Each marks the code changed; a code without a stored quote is ignored.
    void SaveNominalPrice(int code, float fPrice);
    void SaveFairPrice(int code, float fPrice, float fSecond);
    void SaveSettlementPrice(int code, float fPrice);

    // Fills a page from a list's positions (sort column, direction 2 descending), at most 64 rows: the codes the
    // trade side refuses leave the list, those closed now follow the others. With bRequest the page is asked
    // of the server (the slot's outstanding request cancelled first).
    void LoadCategoryQuotes(int key, int column, int direction, int count, MarketQuotePage& page, RequestSlot* pSlot,
                            bool bRequest);
    // Fills a page from a watch-list block, from a first row on (only tradable: the tradable codes, then those
    // closed now, from the block's start); a key with neither byte 0 nor byte 2 equal to 0xFF fills nothing.
    // With bRequest the block's quotes are asked for in one quote list.
    void LoadBlockQuotes(const CString& strBlock, int key, MarketQuotePage& page, RequestSlot* pSlot, int nFirstRow,
                         bool bRequest, bool bOnlyTradable);

    void MarkChanged(int code);
    // Posts code 1 then code 11 for every code marked since the last flush, in code order, and clears the marks.
    void FlushChangedQuotes();

    // Applies the trade product's spread to a quote's buy and sell; true when the code has a trade product.
    // pDigits, when given, receives the product's digits (-1 without a product).
    bool ApplyTradeSpread(float& fBuy, float& fSell, int code, int* pDigits = nullptr);

    // Deletes every stored quote and empties the page maps; the changed marks and the snapshot survive.
    void Clear() override;

    // Copies for readers of the interface thread and tests.
    bool GetStoredQuote(int code, StoredQuote& out);
    int GetQuoteCount();
    // The code at a position of a list's page map (key, sort column); 0 when there is none.
    int GetPagePosition(int key, int column, int position);
    bool GetSnapshot(int& code, StoredQuote& out);

private:
    bool SaveOneMarketLocked(int code, const wire::FeedQuote& record, int mode, bool bTradeProduct, float& fOldPrice,
                             std::int32_t& nOldTime);
    void AddOneMarketLocked(int code, const wire::FeedQuote& record);
    // Runs change on the code's stored quote under the lock and marks the code changed; nothing without one.
    template <class Change> void ChangeStoredQuote(int code, Change change);
    // The size of a market list (its category), from which a descending page counts its positions.
    static int CategorySize(int key);

    CMyCriticalSection m_lock;
    std::unordered_map<int, std::unique_ptr<StoredQuote>> m_mapQuotes; // guarded by m_lock
    // List key -> sort column -> position -> code id. Guarded by m_lock.
    std::map<int, std::map<int, std::map<int, int>>> m_mapPages;
    std::map<int, char> m_mapChanged;               // code id -> changed flag; guarded by m_lock
    std::unordered_map<int, DWORD> m_mapTradingDay; // code id -> trading day of its last push; guarded by m_lock
    TradingDayCache m_tradingDays;                  // the forex day checks' lookups, once per minute
    StoredQuote m_snapshot;                         // guarded by m_lock
    int m_nSnapshotCode = 0;                        // guarded by m_lock
};
