/*
 * Gives the market protocol its wire form: command codes, size bounds, message structs, and Schema
 * specializations that list a struct's fields by name and member pointer. Schemas of nested
 * records have only a name and a field list; schemas of whole messages add kCode, the command code
 * that identifies the message. Fixed-size requests and reports use their MarketRecords.h struct
 * directly as the message, while those with a variable number of rows get a struct here that owns
 * a vector. Both ends need the same codes, list order and member types, since the wire carries a
 * struct field by field along its list.
 */
#pragma once

// The messages of the market side and their field lists: what the feed library asks of a market server and what
// the server answers or pushes. The frame's sequence number of an answer is the sequence of the request it
// answers; pushes and notices carry 0. docs/protocol.md shows every list (a test compares them).
//
// Start-up of a connection: hello both ways; login -> login state; then data-source state, server time (again
// every 30 s), one code-time record per code, bourse information and the whole dictionary in one message, last.
// After that: quote pages for page and quote-list requests (a quote list is answered by one single-quote page
// per code), pushes of the subscribed codes, bar, tick and time-share pages.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "wire/MarketRecords.h"
#include "wire/Schema.h"

namespace wire {

// ---- command codes --------------------------------------------------------------------------------------------

enum MarketCode : std::uint16_t {
    // terminal -> server
    kCodeLogin = 0x6001,
    // Requests use 0x60xx and server messages 0x61xx, so the high byte gives the direction. A new
    // message needs an unused number: shifting existing ones breaks a peer built with the old
    // values.
    kCodePageRequest = 0x6002,
    // Has no answer code of its own: the answers are kCodeQuotePage messages, so a request for 128
    // codes leads to 128 pages and not to one page of 128 rows.
    kCodeQuoteListRequest = 0x6003,
    kCodeUptrendRequest = 0x6004,
    kCodeBarRequest = 0x6005,
    kCodeTickRequest = 0x6006,
    kCodeCancel = 0x6007,
    kCodeSubscribe = 0x6008,
    // server -> terminal
    kCodeLoginState = 0x6101,
    kCodeDataSourceState = 0x6102,
    kCodeServerTime = 0x6103,
    kCodeCodeTime = 0x6104,
    kCodeBourseInfo = 0x6105,
    kCodeDictionary = 0x6106,
    kCodeQuotePage = 0x6107,
    kCodeQuotePush = 0x6108,
    kCodeBarPage = 0x6109,
    kCodeTickPage = 0x610A,
    kCodeUptrendPage = 0x610B,
    kCodeMarketState = 0x610C,
};

// Bounds of the market messages (the library clamps requests to them with a log line).
constexpr std::uint32_t kMaxLoginName = 80;
constexpr std::uint32_t kMaxQuoteListCodes = 128;
constexpr std::uint32_t kMaxSubscribeCodes = 128;
// Equals the limit of MarketPageRequest::wCount, so a full request fits in one page. In memory the
// rows of a full page take 64 * 104 = 6656 bytes.
constexpr std::uint32_t kMaxPageRows = 64;
// The largest positive BarRequest::sCount. Backward counts are negative and the 16-bit type
// reaches -32768, one row more than a page may hold, so the type alone does not enforce this
// bound.
constexpr std::uint32_t kMaxBarRows = 32767;
// TickRequest::nCount is 32 bits wide, so its type gives no help in keeping to this bound.
constexpr std::uint32_t kMaxTickRows = 32767;
// Rows are minutes of one trading day; 24 hours make 1440, which leaves 100 to spare.
constexpr std::uint32_t kMaxUptrendRows = 1540;
// Counts days, while a page holds a single day, so this bound belongs to the magnitude of
// UptrendRequest::sCount and appears in no field list below.
constexpr std::uint32_t kMaxUptrendDays = 6;
// Since the dictionary travels as one message, this also limits how many symbols it can hold. A
// full one takes 4096 * 408 = 1,671,168 bytes as DictEntry records.
constexpr std::uint32_t kMaxDictEntries = 4096;
constexpr std::uint32_t kMaxBourseEntries = 256;

// ---- messages that are not a record of their own ---------------------------------------------------------------

struct LoginMessage {
    std::string strName; // UTF-8; a visitor sends a number from 1 to 499; no credential
};

struct QuoteListMessage {
    std::int32_t nId = 0;
    // Takes the place of the array behind the QuoteListRequest head. The vector owns its items and
    // its size replaces nCount, so no separate count can disagree with it.
    std::vector<QuoteListItem> items;
};

struct SubscribeMessage {
    // Adding one code means sending the earlier ones again, because a code left out is no longer
    // in the set.
    std::vector<std::int32_t> codes; // the whole set to push
};

struct DataSourceStateMessage {
    std::int32_t nConnected = 0;
};

struct ServerTimeMessage {
    std::uint32_t nTime = 0; // the market clock
};

struct BourseInfoMessage {
    std::vector<BourseEntry> entries;
};

struct DictionaryMessage {
    std::vector<DictEntry> entries;
};

struct QuotePageMessage {
    std::int32_t nKey = 0;
    // 255 (kSingleQuoteColumn) marks the answer to a quote-list request, so test for it before
    // treating the page as part of a sorted list.
    std::uint16_t wSortColumn = 0;
    std::uint16_t wDirection = 0;
    // Position of quotes[0]; row i stands at wFirstPos + i, so with 20 here quotes[3] is at
    // position 23.
    std::uint16_t wFirstPos = 0;
    std::vector<FeedQuote> quotes;
};

struct QuotePushMessage {
    // Starts with every bit set, unlike the zeroed numbers of the other messages, so an unfilled
    // price reads as "no value" and not as a price of 0.
    FeedQuote quote;
};

struct BarPageMessage {
    std::uint32_t nCodeId = 0;
    // A feed period code, not a length in minutes: 35 is one minute and 1 is five minutes.
    std::uint32_t nPeriod = 0;
    // Tells which end is newest: rows.back() for 0, rows.front() for 1. Check for an empty page
    // before using either.
    std::uint32_t nOrder = 0;
    std::vector<BarPageRow> rows;
};

struct TickPageMessage {
    std::uint32_t nCodeId = 0;
    // Entries with time 0 are empty, so the size can be larger than the number of real ticks.
    std::vector<TickPageEntry> entries;
};

struct UptrendPageMessage {
    std::uint32_t nCodeId = 0;
    std::uint32_t nDay = 0;
    // The reference price from the trading day before nDay, not the close of nDay itself.
    float fClose = 0;
    // UptrendPage holds these as the array nKept[3]. A member pointer can name the whole array but
    // not one element, so separate members let each have its own list entry.
    std::uint32_t nKept1 = 0;
    std::uint32_t nKept2 = 0;
    std::uint32_t nKept3 = 0;
    std::vector<UptrendPageRow> rows;
};

// ---- field lists of the records --------------------------------------------------------------------------------

template <> struct Schema<FeedQuote> {
    static constexpr const char* kName = "quote";
    // Follows the memory order but leaves out nUnread at offset 60, which therefore keeps its
    // default of -1 in a freshly built quote. Unfilled floats must arrive bit for bit: IsNoValue
    // compares bits, and the marker is a NaN, which does not even equal itself.
    static constexpr auto kFields = std::make_tuple(
        F("previous_close", &FeedQuote::fPreClose), F("open", &FeedQuote::fOpen), F("high", &FeedQuote::fHigh),
        F("low", &FeedQuote::fLow), F("latest", &FeedQuote::fPrice), F("current_volume", &FeedQuote::fCurVolume),
        F("volume", &FeedQuote::fVolume), F("amount", &FeedQuote::fAmount), F("change", &FeedQuote::fChange),
        F("buy", &FeedQuote::fBuy), F("sell", &FeedQuote::fSell), F("column_19", &FeedQuote::fColumn19),
        F("column_18", &FeedQuote::fColumn18), F("time", &FeedQuote::nTime), F("ordering_flag", &FeedQuote::nOrderFlag),
        F("kind_part", &FeedQuote::kind), F("type_word", &FeedQuote::dwTypeWord), F("code_id", &FeedQuote::nCodeId),
        F("kept", &FeedQuote::nKept));
};

// The market-kind part travels as its 28 bytes (kinds 4 and 8: four f32 then twelve bytes).
template <> struct Schema<FeedQuoteKindPart> {
    static constexpr const char* kName = "quote_kind_part";
    // Sent as plain bytes because the meaning depends on the market kind, and in the quote's list
    // type_word comes after this part, so a reader going in order does not know the kind yet.
    static constexpr auto kFields = std::make_tuple(F("bytes", &FeedQuoteKindPart::bytes));
};

// wUnread is not listed, so it does not travel. The text arrays have fixed sizes and need no limit
// argument; with the terminating zero they hold at most 24, 40, 60 and 63 UTF-16 units.
template <> struct Schema<DictEntry> {
    static constexpr const char* kName = "dictionary_entry";
    static constexpr auto kFields = std::make_tuple(
        F("code_id", &DictEntry::nCodeId), F("type_word", &DictEntry::dwTypeWord), F("digits", &DictEntry::nDigits),
        F("kept_short", &DictEntry::sKept), F("client_groups", &DictEntry::cClientGroups),
        F("kept_byte", &DictEntry::cKept), F("code", &DictEntry::szCode), F("name_simplified", &DictEntry::szNameGB),
        F("name_traditional", &DictEntry::szNameBig5), F("name_english", &DictEntry::szNameEn),
        F("client_mask", &DictEntry::nClientMask));
};

// The key comes first here but last in memory, where data fills offsets 0 to 19 and nKey starts at
// 20. The list order counts on the wire, so a raw copy of the struct would not match it.
template <> struct Schema<BourseEntry> {
    static constexpr const char* kName = "bourse_entry";
    static constexpr auto kFields = std::make_tuple(F("key", &BourseEntry::nKey), F("data", &BourseEntry::data));
};

template <> struct Schema<BarPageRow> {
    static constexpr const char* kName = "bar";
    static constexpr auto kFields =
        std::make_tuple(F("time", &BarPageRow::nTime), F("open", &BarPageRow::fOpen), F("high", &BarPageRow::fHigh),
                        F("low", &BarPageRow::fLow), F("close", &BarPageRow::fClose), F("volume", &BarPageRow::fVolume),
                        F("amount", &BarPageRow::fAmount));
};

// Indexes restart at 1 each trading day, so an index identifies a tick only together with its day.
// The position and index fields of TickRequest use the same numbering.
template <> struct Schema<TickPageEntry> {
    static constexpr const char* kName = "tick";
    static constexpr auto kFields = std::make_tuple(
        F("time", &TickPageEntry::nTime), F("price", &TickPageEntry::fPrice), F("volume", &TickPageEntry::fVolume),
        F("value", &TickPageEntry::nValue), F("index", &TickPageEntry::nIndex));
};

template <> struct Schema<UptrendPageRow> {
    static constexpr const char* kName = "minute";
    static constexpr auto kFields =
        std::make_tuple(F("time", &UptrendPageRow::nTime), F("price", &UptrendPageRow::fPrice),
                        F("average", &UptrendPageRow::fAverage), F("volume", &UptrendPageRow::fVolume));
};

// The type word is signed here and unsigned in FeedQuote, yet the values agree because byte 3 is
// zero. Type bytes 1 and 2 with market kind 4 give 0x00040201 in both.
template <> struct Schema<QuoteListItem> {
    static constexpr const char* kName = "quote_list_item";
    static constexpr auto kFields =
        std::make_tuple(F("code_id", &QuoteListItem::nCodeId), F("type_word", &QuoteListItem::nTypeWord));
};

// ---- field lists of the messages -------------------------------------------------------------------------------

template <> struct Schema<LoginMessage> {
    static constexpr const char* kName = "login";
    static constexpr std::uint16_t kCode = kCodeLogin;
    // The third argument of F is the limit of a variable-length field. This string and the vectors
    // below pass one; fixed-size fields have none.
    static constexpr auto kFields = std::make_tuple(F("name", &LoginMessage::strName, kMaxLoginName));
};

template <> struct Schema<MarketPageRequest> {
    static constexpr const char* kName = "page_request";
    static constexpr std::uint16_t kCode = kCodePageRequest;
    static constexpr auto kFields = std::make_tuple(
        F("request_id", &MarketPageRequest::nId), F("list_key", &MarketPageRequest::nKey),
        F("sort_column", &MarketPageRequest::wSortColumn), F("direction", &MarketPageRequest::wDirection),
        F("position", &MarketPageRequest::wPos), F("count", &MarketPageRequest::wCount));
};

template <> struct Schema<QuoteListMessage> {
    static constexpr const char* kName = "quote_list_request";
    static constexpr std::uint16_t kCode = kCodeQuoteListRequest;
    static constexpr auto kFields = std::make_tuple(F("request_id", &QuoteListMessage::nId),
                                                    F("codes", &QuoteListMessage::items, kMaxQuoteListCodes));
};

// wReserved only pads the record to 20 bytes and is not listed, so a value stored there does not
// reach the server.
template <> struct Schema<UptrendRequest> {
    static constexpr const char* kName = "uptrend_request";
    static constexpr std::uint16_t kCode = kCodeUptrendRequest;
    static constexpr auto kFields =
        std::make_tuple(F("request_id", &UptrendRequest::nId), F("kind_word", &UptrendRequest::dwKindWord),
                        F("code_id", &UptrendRequest::nCodeId), F("start_day", &UptrendRequest::nStartDay),
                        F("count", &UptrendRequest::sCount));
};

// count must stay signed, since its sign picks the direction from start_time: read as unsigned,
// -10 would become 65526 bars forward. wReserved is left out here too.
template <> struct Schema<BarRequest> {
    static constexpr const char* kName = "bar_request";
    static constexpr std::uint16_t kCode = kCodeBarRequest;
    static constexpr auto kFields = std::make_tuple(
        F("request_id", &BarRequest::nId), F("kind_word", &BarRequest::dwKindWord), F("code_id", &BarRequest::nCodeId),
        F("start_time", &BarRequest::nStartTime), F("count", &BarRequest::sCount), F("period", &BarRequest::nPeriod),
        F("edge_time", &BarRequest::nEdgeTime));
};

// position and count work together: -1 with -100 asks for the newest 100 ticks, going backward.
template <> struct Schema<TickRequest> {
    static constexpr const char* kName = "tick_request";
    static constexpr std::uint16_t kCode = kCodeTickRequest;
    static constexpr auto kFields = std::make_tuple(
        F("request_id", &TickRequest::nId), F("kind_word", &TickRequest::dwKindWord),
        F("code_id", &TickRequest::nCodeId), F("position", &TickRequest::nPos), F("count", &TickRequest::nCount),
        F("last_index", &TickRequest::nLastIndex), F("first_index", &TickRequest::nFirstIndex));
};

// request_id names the request to be cancelled and comes last here, while the other requests that
// have one put it first. All three fields are 32-bit integers, so swapping two would compile and
// still cancel the wrong thing.
template <> struct Schema<CancelRequest> {
    static constexpr const char* kName = "cancel";
    static constexpr std::uint16_t kCode = kCodeCancel;
    static constexpr auto kFields =
        std::make_tuple(F("type_word", &CancelRequest::nTypeWord), F("code_id", &CancelRequest::nCodeId),
                        F("request_id", &CancelRequest::nId));
};

template <> struct Schema<SubscribeMessage> {
    static constexpr const char* kName = "subscribe";
    static constexpr std::uint16_t kCode = kCodeSubscribe;
    static constexpr auto kFields = std::make_tuple(F("codes", &SubscribeMessage::codes, kMaxSubscribeCodes));
};

template <> struct Schema<LoginStateReport> {
    static constexpr const char* kName = "login_state";
    static constexpr std::uint16_t kCode = kCodeLoginState;
    static constexpr auto kFields =
        std::make_tuple(F("server_kind", &LoginStateReport::nServerKind), F("result", &LoginStateReport::nResult),
                        F("user_type", &LoginStateReport::nUserType));
};

template <> struct Schema<DataSourceStateMessage> {
    static constexpr const char* kName = "data_source_state";
    static constexpr std::uint16_t kCode = kCodeDataSourceState;
    static constexpr auto kFields = std::make_tuple(F("connected", &DataSourceStateMessage::nConnected));
};

template <> struct Schema<ServerTimeMessage> {
    static constexpr const char* kName = "server_time";
    static constexpr std::uint16_t kCode = kCodeServerTime;
    static constexpr auto kFields = std::make_tuple(F("time", &ServerTimeMessage::nTime));
};

// Only 6 of the record's 40 bytes are listed; kept1 and kept2 stay behind and are zero in a
// freshly built record. An open_time of 1320 means 22:00 UTC, as 22 * 60 = 1320.
template <> struct Schema<CodeTimeRecord> {
    static constexpr const char* kName = "code_time";
    static constexpr std::uint16_t kCode = kCodeCodeTime;
    static constexpr auto kFields =
        std::make_tuple(F("code_id", &CodeTimeRecord::nCodeId), F("open_time", &CodeTimeRecord::wOpenTime));
};

template <> struct Schema<BourseInfoMessage> {
    static constexpr const char* kName = "bourse_info";
    static constexpr std::uint16_t kCode = kCodeBourseInfo;
    static constexpr auto kFields = std::make_tuple(F("entries", &BourseInfoMessage::entries, kMaxBourseEntries));
};

template <> struct Schema<DictionaryMessage> {
    static constexpr const char* kName = "dictionary";
    static constexpr std::uint16_t kCode = kCodeDictionary;
    static constexpr auto kFields = std::make_tuple(F("entries", &DictionaryMessage::entries, kMaxDictEntries));
};

// QuotePage::wCount has no entry, because the number of rows comes from the vector. Code that
// builds a QuotePage from this message has to set wCount from quotes.size(), which fits 16 bits
// thanks to the 64-row limit.
template <> struct Schema<QuotePageMessage> {
    static constexpr const char* kName = "quote_page";
    static constexpr std::uint16_t kCode = kCodeQuotePage;
    static constexpr auto kFields = std::make_tuple(
        F("list_key", &QuotePageMessage::nKey), F("sort_column", &QuotePageMessage::wSortColumn),
        F("direction", &QuotePageMessage::wDirection), F("first_position", &QuotePageMessage::wFirstPos),
        F("quotes", &QuotePageMessage::quotes, kMaxPageRows));
};

// Carries no list key or position, so the receiver finds the symbol through the quote's own
// code_id and type_word.
template <> struct Schema<QuotePushMessage> {
    static constexpr const char* kName = "quote_push";
    static constexpr std::uint16_t kCode = kCodeQuotePush;
    static constexpr auto kFields = std::make_tuple(F("quote", &QuotePushMessage::quote));
};

// No request id is listed: an answer is matched to its request by the frame's sequence number, and
// code_id with period tells which series the bars belong to.
template <> struct Schema<BarPageMessage> {
    static constexpr const char* kName = "bar_page";
    static constexpr std::uint16_t kCode = kCodeBarPage;
    static constexpr auto kFields =
        std::make_tuple(F("code_id", &BarPageMessage::nCodeId), F("period", &BarPageMessage::nPeriod),
                        F("order", &BarPageMessage::nOrder), F("bars", &BarPageMessage::rows, kMaxBarRows));
};

template <> struct Schema<TickPageMessage> {
    static constexpr const char* kName = "tick_page";
    static constexpr std::uint16_t kCode = kCodeTickPage;
    static constexpr auto kFields =
        std::make_tuple(F("code_id", &TickPageMessage::nCodeId), F("ticks", &TickPageMessage::entries, kMaxTickRows));
};

// Each page covers one day, so a request for several days cannot be answered by a single page; day
// tells the pages apart.
template <> struct Schema<UptrendPageMessage> {
    static constexpr const char* kName = "uptrend_page";
    static constexpr std::uint16_t kCode = kCodeUptrendPage;
    static constexpr auto kFields =
        std::make_tuple(F("code_id", &UptrendPageMessage::nCodeId), F("day", &UptrendPageMessage::nDay),
                        F("close", &UptrendPageMessage::fClose), F("kept_1", &UptrendPageMessage::nKept1),
                        F("kept_2", &UptrendPageMessage::nKept2), F("kept_3", &UptrendPageMessage::nKept3),
                        F("minutes", &UptrendPageMessage::rows, kMaxUptrendRows));
};

template <> struct Schema<MarketStateNotice> {
    static constexpr const char* kName = "market_state";
    static constexpr std::uint16_t kCode = kCodeMarketState;
    static constexpr auto kFields =
        std::make_tuple(F("market_type", &MarketStateNotice::cMarketType), F("state", &MarketStateNotice::cState));
};

} // namespace wire
