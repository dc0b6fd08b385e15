#pragma once

// The market-data records: what the market server sends, what the terminal's feed callback receives and what the
// terminal hands to the feed's requests. Each record keeps the layout the terminal reads (field order, widths,
// offsets; static_asserts pin them), and those that travel have a field list (MarketMessages.h) by which the
// wire carries them field by field, never as raw memory.
//
// Conventions: times are seconds since 1970 UTC; a "type word" holds the code's three type bytes (byte 0 type 0,
// byte 1 type 1, byte 2 the market kind, byte 3 zero; its low 24 bits are the category key); a code id packs
// the code's short text (up to four ASCII characters, first in the low byte: "101" is 3223601).

#include <bit>
#include <cstddef>
#include <cstdint>

namespace wire {

// The "no value" marker of a quote field the server has not filled: every bit set.
constexpr std::uint32_t kNoValueBits = 0xFFFFFFFFu;
inline constexpr float kNoValue = std::bit_cast<float>(kNoValueBits);
// True when a float holds the "no value" marker (compared by bits: the marker is a NaN).
inline bool IsNoValue(float f) {
    return std::bit_cast<std::uint32_t>(f) == kNoValueBits;
}

// ---- quotes ---------------------------------------------------------------------------------------------------

// The market-kind dependent part of a quote (offsets 64 to 91). Kinds 4 and 8 (forex) keep the highest and
// lowest buy and sell prices here; kinds 1 to 3 keep a current amount and a trading-status letter at offsets
// that depend on the kind, read through bytes.
union FeedQuoteKindPart {
    struct Forex {
        float fHighestBuy;  // 64
        float fLowestBuy;   // 68
        float fHighestSell; // 72
        float fLowestSell;  // 76
        std::uint8_t unused[12];
    } forex;
    std::uint8_t bytes[28];
};
static_assert(sizeof(FeedQuoteKindPart) == 28);

// One quote (104 bytes): pushed per subscribed code, and the rows of a quote page. Prices are f32 on the code's
// digit grid. Fields the server did not fill hold every bit set (a new FeedQuote is all set).
struct FeedQuote {
    float fPreClose = kNoValue;   // 0   previous close
    float fOpen = kNoValue;       // 4
    float fHigh = kNoValue;       // 8
    float fLow = kNoValue;        // 12
    float fPrice = kNoValue;      // 16  latest price
    float fCurVolume = kNoValue;  // 20  current volume (of the last deal)
    float fVolume = kNoValue;     // 24
    float fAmount = kNoValue;     // 28
    float fChange = kNoValue;     // 32  latest price minus previous close
    float fBuy = kNoValue;        // 36  buy price (the ask: the price a buy opens at)
    float fSell = kNoValue;       // 40  sell price (the bid)
    float fColumn19 = kNoValue;   // 44  column 19 of the quote list
    float fColumn18 = kNoValue;   // 48  column 18 of the quote list
    std::int32_t nTime = -1;      // 52  quote time (seconds, GMT)
    std::int32_t nOrderFlag = -1; // 56  rows where it is not 0 sort before the others
    std::int32_t nUnread = -1;    // 60  not read
    FeedQuoteKindPart kind = {.bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}; // 64
    std::uint32_t dwTypeWord = kNoValueBits; // 92  three type bytes and a zero byte
    std::int32_t nCodeId = -1;               // 96
    std::int32_t nKept = -1;                 // 100 kept with the quote
};
static_assert(sizeof(FeedQuote) == 104, "the terminal reads the quote record at fixed offsets");
static_assert(offsetof(FeedQuote, nTime) == 52 && offsetof(FeedQuote, kind) == 64 &&
              offsetof(FeedQuote, dwTypeWord) == 92 && offsetof(FeedQuote, nCodeId) == 96);

// A quote page as the page callback receives it: this head, then wCount FeedQuote rows at offset 12. Sort column
// 255 marks the single-quote page that answers a quote-list request.
struct QuotePage {
    std::int32_t nKey = 0;         // market-list key in the low 24 bits
    std::uint16_t wSortColumn = 0; // 255: a single quote
    std::uint16_t wDirection = 0;  // 2: descending
    std::uint16_t wFirstPos = 0;   // position of the first row
    std::uint16_t wCount = 0;      // rows that follow
    const FeedQuote* Quotes() const { return reinterpret_cast<const FeedQuote*>(this + 1); }
};
static_assert(sizeof(QuotePage) == 12);
constexpr std::uint16_t kSingleQuoteColumn = 255;

// ---- dictionary -----------------------------------------------------------------------------------------------

// One symbol of the dictionary (408 bytes). Texts are zero-terminated UTF-16.
struct DictEntry {
    std::int32_t nCodeId = 0;
    std::uint32_t dwTypeWord = 0;
    std::int32_t nDigits = 0;       // decimal places of the code's prices
    std::int16_t sKept = 0;         // kept in the symbol record
    std::uint16_t wUnread = 0;      // not read
    std::uint8_t cClientGroups = 0; // 8-bit set of client groups
    std::uint8_t cKept = 0;         // kept in the symbol record
    char16_t szCode[25] = {};       // code text
    char16_t szNameGB[41] = {};     // simplified-Chinese name
    char16_t szNameBig5[61] = {};   // traditional-Chinese name
    char16_t szNameEn[64] = {};     // English name
    std::uint64_t nClientMask = 0;  // 64-bit set of client groups that may see the symbol
};
static_assert(sizeof(DictEntry) == 408);
static_assert(offsetof(DictEntry, szCode) == 18 && offsetof(DictEntry, szNameGB) == 68 &&
              offsetof(DictEntry, szNameBig5) == 150 && offsetof(DictEntry, szNameEn) == 272 &&
              offsetof(DictEntry, nClientMask) == 400);

// The dictionary callback's block: nCount entries.
struct DictBlock {
    std::int32_t nCount = 0;
    const DictEntry* pEntries = nullptr;
};

// ---- per-code time, bourse information -------------------------------------------------------------------------

// The per-code time record (40 bytes): the code's daily open time. The other bytes are kept, not read.
struct CodeTimeRecord {
    std::uint32_t nCodeId = 0;   // 0
    std::uint8_t kept1[16] = {}; // 4
    std::uint16_t wOpenTime = 0; // 20 minutes after midnight (UTC)
    std::uint8_t kept2[18] = {}; // 22
};
static_assert(sizeof(CodeTimeRecord) == 40 && offsetof(CodeTimeRecord, wOpenTime) == 20);

#pragma pack(push, 1)
// One bourse entry (24 bytes; packed: entries follow the block's 16-bit count directly).
struct BourseEntry {
    std::uint8_t data[20] = {}; // the bourse record the hub keeps
    std::int32_t nKey = 0;      // the bourse key
};
#pragma pack(pop)
static_assert(sizeof(BourseEntry) == 24);

// The bourse-information callback's block: this count, then wCount BourseEntry at offset 2.
struct BourseInfoBlock {
    std::uint16_t wCount = 0;
    const BourseEntry* Entries() const {
        return reinterpret_cast<const BourseEntry*>(reinterpret_cast<const std::uint8_t*>(this) + 2);
    }
};

// ---- bars, ticks, time-share -----------------------------------------------------------------------------------

// One bar of a bar page (28 bytes). The time is the END of the bar's interval; a daily bar has 00:00 UTC of its
// trading day.
struct BarPageRow {
    std::uint32_t nTime = 0;
    float fOpen = 0;
    float fHigh = 0;
    float fLow = 0;
    float fClose = 0;
    float fVolume = 0;
    float fAmount = 0;
};
static_assert(sizeof(BarPageRow) == 28);

// A bar page as the bar callback receives it: this head, then nCount BarPageRow at offset 16.
struct BarPage {
    std::uint32_t nCodeId = 0;
    std::uint32_t nPeriod = 0; // the feed period of the request
    std::uint32_t nOrder = 0;  // 0: the last row is the newest; 1: the first row is
    std::uint32_t nCount = 0;
    const BarPageRow* Rows() const { return reinterpret_cast<const BarPageRow*>(this + 1); }
};
static_assert(sizeof(BarPage) == 16);

// One tick of a tick page (20 bytes).
struct TickPageEntry {
    std::uint32_t nTime = 0; // 0: an empty entry
    float fPrice = 0;
    float fVolume = 0;
    std::uint32_t nValue = 0; // a further value of the tick
    std::uint32_t nIndex = 0; // tick index, from 1 within the trading day
};
static_assert(sizeof(TickPageEntry) == 20);

// A tick page as the tick callback receives it: this head, then nCount TickPageEntry at offset 12.
struct TickPage {
    std::uint32_t nCodeId = 0;
    std::uint32_t nCount = 0;
    std::uint32_t nUnread = 0;
    const TickPageEntry* Entries() const { return reinterpret_cast<const TickPageEntry*>(this + 1); }
};
static_assert(sizeof(TickPage) == 12);

// One minute of a time-share page (16 bytes); the time is the end of the minute.
struct UptrendPageRow {
    std::uint32_t nTime = 0;
    float fPrice = 0;
    float fAverage = 0;
    float fVolume = 0;
};
static_assert(sizeof(UptrendPageRow) == 16);

// A time-share page (one trading day) as the time-share callback receives it: this head, then nCount rows at
// offset 28.
struct UptrendPage {
    std::uint32_t nCodeId = 0;
    std::uint32_t nDay = 0; // the day's stamp
    float fClose = 0;       // the reference price (previous trading day's last price)
    std::uint32_t nKept[3] = {};
    std::uint32_t nCount = 0;
    const UptrendPageRow* Rows() const { return reinterpret_cast<const UptrendPageRow*>(this + 1); }
};
static_assert(sizeof(UptrendPage) == 28);

// ---- reports and notices ---------------------------------------------------------------------------------------

// Server state values of ServerStateReport::nState.
enum ServerStateValue : std::int32_t {
    kServerStateNone = 0,
    kServerStateConnected = 1,
    kServerStateLost = 2,
    kServerStateReconnected = 3,
    kServerStateFailed = 4,
    kServerStateBeforeReconnect = 5,
};

// The server-state callback's report.
struct ServerStateReport {
    std::int32_t nState = 0;      // ServerStateValue
    std::int32_t nServerType = 0; // 1: market server
    std::int32_t nKind = 0;       // 0: the market interface, 1: the trade-side interface
};

// The login-state callback's report.
struct LoginStateReport {
    std::int32_t nServerKind = 0;
    std::int32_t nResult = 0; // below 0: refused
    std::int32_t nUserType = 0;
};

// The market-state notice.
struct MarketStateNotice {
    std::uint8_t cMarketType = 0;
    std::uint8_t cState = 0;
};

// The buy/sell callback's record (88 bytes).
struct BuySellRecord {
    std::int32_t nCodeId = 0;
    std::int32_t nFlags = 0; // bit 0: the buy half is present; bit 4: the sell half is
    std::uint8_t buy[40] = {};
    std::uint8_t sell[40] = {};
};
static_assert(sizeof(BuySellRecord) == 88);

// One finance entry (48 bytes) of the finance callback's block {int count; int; entries}.
struct FinanceEntry {
    std::uint8_t data[40] = {};
    std::int32_t nUnread = 0;
    std::int32_t nCodeId = 0;
};
static_assert(sizeof(FinanceEntry) == 48);

struct FinanceBlock {
    std::int32_t nCount = 0;
    std::int32_t nUnread = 0;
    const FinanceEntry* Entries() const { return reinterpret_cast<const FinanceEntry*>(this + 1); }
};

// The nominal- and settlement-price notices {code id, price}; the fair-price notice adds a second value.
struct PriceNotice {
    std::int32_t nCodeId = 0;
    float fPrice = 0;
};
struct FairPriceNotice {
    std::int32_t nCodeId = 0;
    float fPrice = 0;
    float fSecond = 0;
};

// The net-flow notice.
struct NetFlowNotice {
    std::int32_t nTotal = 0;
    std::int32_t nCurrent = 0;
};

// ---- requests the terminal hands to the feed -------------------------------------------------------------------

// Page request (16 bytes): a page of one of the server's sorted market lists.
struct MarketPageRequest {
    std::int32_t nId = 0;
    std::int32_t nKey = 0;         // market-list key (24 bits)
    std::uint16_t wSortColumn = 0; // "Seq" in the log
    std::uint16_t wDirection = 0;  // 2: descending ("Order" in the log)
    std::uint16_t wPos = 0;        // always 0
    std::uint16_t wCount = 0;      // rows asked for (at most 64)
};
static_assert(sizeof(MarketPageRequest) == 16);

// One code of a quote-list request.
struct QuoteListItem {
    std::int32_t nCodeId = 0;
    std::int32_t nTypeWord = 0;
};

// Quote-list request: this head, then nCount QuoteListItem at offset 8.
struct QuoteListRequest {
    std::int32_t nId = 0;
    std::int32_t nCount = 0;
    const QuoteListItem* Items() const { return reinterpret_cast<const QuoteListItem*>(this + 1); }
};
static_assert(sizeof(QuoteListRequest) == 8);

// Time-share request (20 bytes).
struct UptrendRequest {
    std::int32_t nId = 0;
    std::uint32_t dwKindWord = 0; // third << 16 | second << 8 | first type byte
    std::int32_t nCodeId = 0;
    std::uint32_t nStartDay = 0; // day stamp
    std::int16_t sCount = 0;     // days; negative: that day and earlier
    std::uint16_t wReserved = 0;
};
static_assert(sizeof(UptrendRequest) == 20);

// Bar request (28 bytes).
struct BarRequest {
    std::int32_t nId = 0;
    std::uint32_t dwKindWord = 0;
    std::int32_t nCodeId = 0;
    std::uint32_t nStartTime = 0;
    std::int16_t sCount = 0; // positive: bars forward from the start time; negative: backward
    std::uint16_t wReserved = 0;
    std::int32_t nPeriod = 0;    // feed period: 35 one minute, 1 five minutes, 4 sixty minutes, 5 day
    std::uint32_t nEdgeTime = 0; // newest stored bar's time for a refresh, else 0
};
static_assert(sizeof(BarRequest) == 28 && offsetof(BarRequest, nPeriod) == 20);

// Tick request (28 bytes).
struct TickRequest {
    std::int32_t nId = 0;
    std::uint32_t dwKindWord = 0;
    std::int32_t nCodeId = 0;
    std::int32_t nPos = 0;        // tick index; -1: the newest
    std::int32_t nCount = 0;      // positive forward, negative backward
    std::int32_t nLastIndex = 0;  // the client's newest feed tick
    std::int32_t nFirstIndex = 0; // the start of the client's run of feed ticks
};
static_assert(sizeof(TickRequest) == 28);

// Cancel (12 bytes).
struct CancelRequest {
    std::int32_t nTypeWord = 0; // 0 when the caller has none
    std::int32_t nCodeId = 0;   // 0: any code of that request
    std::int32_t nId = 0;
};
static_assert(sizeof(CancelRequest) == 12);

// Clear data (12 bytes).
struct ClearDataRequest {
    std::int32_t nKind = 0;   // 0 bars, 1 time-share
    std::int32_t nPeriod = 0; // 0 for time-share
    std::int32_t nCodeId = 0;
};
static_assert(sizeof(ClearDataRequest) == 12);

// Subscribe: the whole set of codes to push (at most 128; entries after nCount are 0).
struct SubscribeRequest {
    std::uint16_t wZero = 0;
    std::uint8_t reserved[2] = {};
    std::int32_t nCount = 0;
    const std::int32_t* pCodes = nullptr;
};

} // namespace wire
