#pragma once

// The messages of the trading session and their field lists: what libs/session sends to a trade server (channel
// 0) or a message server (channel 1), and the 47 commands a trade server sends back, plus the few answers the
// library consumes itself (the login reply, the message-server login answer, pushes). docs/protocol.md shows
// every list (a test compares them).
//
// A request travels under the code of the command that answers it where the terminal pairs them (an order
// request and the order it made are both 0x1701; a list request carries its page's code), so the codec tells the
// two apart by the sender. The frame's sequence is the client sequence of an order request (also in the order's
// seq field) and of the answers it causes; unsolicited commands carry 0.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "wire/Schema.h"
#include "wire/SessionRecords.h"

namespace wire {

// ---- command codes --------------------------------------------------------------------------------------------

enum SessionCode : std::uint16_t {
    kCodeKeepAliveRequest = 0x1008, // terminal: KeepLive (channel 0) and Keepalive (channel 1)
    kCodeKeepAliveAnswer = 0x1009,  // both channels
    kCodeSettlement = 0x100C,       // daily settlement notice
    kCodeTradeServerTime = 0x100D,  // request and answer
    kCodeSymbolAdd = 0x1101,
    kCodeSymbolUpdate = 0x1102,
    kCodeSymbolDelete = 0x1103,
    kCodeGroupAdd = 0x1201,
    kCodeGroupUpdate = 0x1202,
    kCodeGroupGet = 0x1204,
    kCodeGroupSymbolList = 0x1208,    // request and page
    kCodeGroupTradeTimeList = 0x120C, // request and page
    kCodeListVersion = 0x1218,
    kCodeMarginLevelAdd = 0x1220,
    kCodeMarginLevelUpdate = 0x1221,
    kCodeMarginLevelDelete = 0x1222,
    kCodeMarginLevelList = 0x1224, // request and page
    kCodeAccountLogin = 0x1307,    // terminal: account login (login type 0)
    kCodeLogout = 0x1308,
    kCodeLoginInfo = 0x1309,
    kCodeAccountList = 0x130A,
    kCodeLoginReply = 0x1310, // the login reply of a successful login, before its 0x1309
    kCodePhoneLogin = 0x1314, // terminal: phone login (login type 3)
    kCodeLogout2 = 0x1315,    // request (LogOut2) and answer
    kCodeForcedLogout = 0x1316,
    kCodeMessageLogin = 0x1320, // terminal: LoginMsgSvr on channel 1
    kCodeMessageLoginAnswer = 0x1321,
    kCodeAccountUpdate = 0x1402,
    kCodeAccountGet = 0x1404,
    kCodeOrderAdd = 0x1701,    // request (new order) and answer
    kCodeOrderUpdate = 0x1702, // request (order change) and answer
    kCodeOrderDelete = 0x1703,
    kCodeOrderList = 0x1705,   // request and page
    kCodeOrderClose = 0x1708,  // terminal: a close order (type 8)
    kCodeOrderCancel = 0x1709, // request and answer
    kCodeDealAdd = 0x1801,
    kCodeDealUpdate = 0x1802,
    kCodeDealTodayList = 0x1807, // request and page
    kCodePositionAdd = 0x1901,
    kCodePositionUpdate = 0x1902,  // request (stop-loss/take-profit change) and answer
    kCodePositionList = 0x1905,    // request and page
    kCodePositionHistory = 0x1906, // decoded, never sent by tessera-server
    kCodeHolidayAdd = 0x1C01,
    kCodeHolidayUpdate = 0x1C02,
    kCodeHolidayGet = 0x1C04,
    kCodeHolidayList = 0x1C05,
    kCodeTradeTimeAdd = 0x1E01,
    kCodeTradeTimeUpdate = 0x1E02,
    kCodeTradeTimeDelete = 0x1E03,
    kCodeTradeTimeGet = 0x1E04,
    kCodeTradeTimeList = 0x1E05,
    kCodeCompanyGet = 0x2304,
    kCodeMarginLevelBatch = 0x3207, // request and page
    kCodeSimpleResponse = 0x4001,
    kCodeMessagePush = 0x5001, // channel 1
};

// The 47 commands the terminal's dispatcher handles, in code order.
inline constexpr std::uint16_t kDispatchedCodes[] = {
    kCodeKeepAliveAnswer,    kCodeSettlement,      kCodeTradeServerTime, kCodeSymbolAdd,         kCodeSymbolUpdate,
    kCodeSymbolDelete,       kCodeGroupAdd,        kCodeGroupUpdate,     kCodeGroupGet,          kCodeGroupSymbolList,
    kCodeGroupTradeTimeList, kCodeListVersion,     kCodeMarginLevelAdd,  kCodeMarginLevelUpdate, kCodeMarginLevelDelete,
    kCodeMarginLevelList,    kCodeLogout,          kCodeLoginInfo,       kCodeAccountList,       kCodeLogout2,
    kCodeForcedLogout,       kCodeAccountUpdate,   kCodeAccountGet,      kCodeOrderAdd,          kCodeOrderUpdate,
    kCodeOrderDelete,        kCodeOrderList,       kCodeOrderCancel,     kCodeDealAdd,           kCodeDealUpdate,
    kCodeDealTodayList,      kCodePositionAdd,     kCodePositionUpdate,  kCodePositionList,      kCodePositionHistory,
    kCodeHolidayAdd,         kCodeHolidayUpdate,   kCodeHolidayGet,      kCodeHolidayList,       kCodeTradeTimeAdd,
    kCodeTradeTimeUpdate,    kCodeTradeTimeDelete, kCodeTradeTimeGet,    kCodeTradeTimeList,     kCodeCompanyGet,
    kCodeMarginLevelBatch,   kCodeSimpleResponse,
};
static_assert(std::size(kDispatchedCodes) == 47);

// Bounds of the session messages besides the records' own (SessionRecords.h).
constexpr std::uint32_t kMaxAccountsPerUser = 64;
constexpr std::uint32_t kMaxMarginLevelsPerSymbol = 100;
constexpr std::uint32_t kMaxHolidays = 1024;
constexpr std::uint32_t kMaxTradeTimes = 4096;
constexpr std::uint32_t kMaxWebSessionId = 127;
constexpr std::uint32_t kMaxPushText = 32767; // a pushed message's JSON text

// Order types of DataOrder::type and the statuses the server sends.
constexpr std::uint8_t kOrderTypeMarket = 1;
constexpr std::uint8_t kOrderTypeLimit = 2;
constexpr std::uint8_t kOrderTypeStop = 4;
constexpr std::uint8_t kOrderTypeClose = 8;

// ---- terminal -> trade server ---------------------------------------------------------------------------------

// Login2: the account login travels as 0x1307, the phone login as 0x1314 (the codes their refusal answers).
template <std::uint16_t C> struct LoginRequest { UserLogin login; };
using AccountLoginRequest = LoginRequest<kCodeAccountLogin>;
using PhoneLoginRequest = LoginRequest<kCodePhoneLogin>;

// KeepLive (channel 0: the user id) and Keepalive (channel 1: 0).
struct KeepAliveRequest {
    std::uint32_t nUserId = 0;
};

// GetServerTime.
struct ServerTimeRequest {
    std::uint32_t nZero = 0;
};

// GetOrderList, GetPositionList (account id), GetGroupSymbolList, GetGroupTradeTimeList, GetMarginLevelList
// (group id) and GetMarginLevelBatchUpdateList (symbol id): the first argument (0), the owner's id and the offset
// of the page asked for (a record index).
template <std::uint16_t C> struct ListRequest {
    std::uint32_t nZero = 0;
    std::uint32_t nOwnerId = 0;
    std::uint32_t nOffset = 0;
};

// GetDealTodayList.
struct DealTodayListRequest {
    std::uint32_t nAccountId = 0;
    std::uint32_t nOffset = 0;
};

// PendOrder: a market, limit or stop order as 0x1701, a close (type 8) as 0x1708. The frame's sequence is the
// order's seq.
template <std::uint16_t C> struct OrderRequest {
    std::uint32_t nZero = 0;
    DataOrder order;
};

// UpdateOrder.
struct OrderChangeRequest {
    DataOrder order;
};

// CancelOrder: order id, user id, client sequence and a fourth value the server does not read.
struct CancelOrderRequest {
    std::uint32_t nOrderId = 0;
    std::uint32_t nUserId = 0;
    std::uint32_t nSeq = 0;
    std::uint32_t nExtra = 0;
};

// UpdatePosition: the whole position with its new stop-loss and take-profit (0 removes one).
struct PositionChangeRequest {
    DataPos position;
    std::uint32_t nSeq = 0;
};

// LogOut2: a first id and the company id; the server takes the account from the session.
struct LogoutRequest {
    std::uint32_t nId = 0;
    std::uint32_t nCompanyId = 0;
};

// ---- terminal -> message server -------------------------------------------------------------------------------

// LoginMsgSvr: 1, the web login's time, then the web session id, the login name, the company id as text and
// "demo" or "real".
struct MessageLoginRequest {
    std::uint32_t nOne = 1;
    std::int64_t nWebLoginTime = 0;
    std::string strSessionId;
    std::string strLoginName;
    std::string strCompanyId;
    std::string strEnvironment;
};

// ---- trade server -> terminal ---------------------------------------------------------------------------------

struct KeepAliveAnswer {};

struct SettlementNotice {
    std::uint32_t nId = 0;
    std::uint32_t nWeekend = 0; // not 0: the settlement that covers the weekend
    std::int64_t nTime = 0;
};

struct ServerTimeAnswer {
    std::int64_t nTime = 0;
};

// A record pushed alone: symbol add/update, group add/update/get, margin level add, account update/get, order
// add/update, deal add/update, position add/update, holiday add/update/get, trading time add/update/get.
template <std::uint16_t C, class R> struct RecordMessage { R record; };
using SymbolAddMessage = RecordMessage<kCodeSymbolAdd, DataSymbol>;
using SymbolUpdateMessage = RecordMessage<kCodeSymbolUpdate, DataSymbol>;
using GroupAddMessage = RecordMessage<kCodeGroupAdd, GroupInfo>;
using GroupUpdateMessage = RecordMessage<kCodeGroupUpdate, GroupInfo>;
using GroupGetMessage = RecordMessage<kCodeGroupGet, GroupInfo>;
using ListVersionMessage = RecordMessage<kCodeListVersion, GroupListVersionItem>;
using MarginLevelAddMessage = RecordMessage<kCodeMarginLevelAdd, SymbolMarginLevel>;
using LoginInfoMessage = RecordMessage<kCodeLoginInfo, UserLoginInfo>;
using LoginReplyMessage = RecordMessage<kCodeLoginReply, LoginReply>;
using AccountUpdateMessage = RecordMessage<kCodeAccountUpdate, AccountInfo>;
using AccountGetMessage = RecordMessage<kCodeAccountGet, AccountInfo>;
using OrderAddMessage = RecordMessage<kCodeOrderAdd, DataOrder>;
using OrderUpdateMessage = RecordMessage<kCodeOrderUpdate, DataOrder>;
using DealAddMessage = RecordMessage<kCodeDealAdd, DataDeal>;
using DealUpdateMessage = RecordMessage<kCodeDealUpdate, DataDeal>;
using PositionAddMessage = RecordMessage<kCodePositionAdd, DataPos>;
using PositionUpdateMessage = RecordMessage<kCodePositionUpdate, DataPos>;
using PositionHistoryMessage = RecordMessage<kCodePositionHistory, PosHistoryList>;
using HolidayAddMessage = RecordMessage<kCodeHolidayAdd, HolidayInfo>;
using HolidayUpdateMessage = RecordMessage<kCodeHolidayUpdate, HolidayInfo>;
using HolidayGetMessage = RecordMessage<kCodeHolidayGet, HolidayInfo>;
using TradeTimeAddMessage = RecordMessage<kCodeTradeTimeAdd, TradeTimeInfo>;
using TradeTimeUpdateMessage = RecordMessage<kCodeTradeTimeUpdate, TradeTimeInfo>;
using TradeTimeGetMessage = RecordMessage<kCodeTradeTimeGet, TradeTimeInfo>;

// A removal by id: symbol, margin level, trading time.
template <std::uint16_t C> struct DeleteMessage { std::uint32_t nId = 0; };
using SymbolDeleteMessage = DeleteMessage<kCodeSymbolDelete>;
using MarginLevelDeleteMessage = DeleteMessage<kCodeMarginLevelDelete>;
using TradeTimeDeleteMessage = DeleteMessage<kCodeTradeTimeDelete>;

// One page of the group symbol list or the group trading-time list. Every page announces the whole list: its
// bytes (the sum of its records' encoded field lists, see docs/protocol.md) and its records; the library adds up
// what it received and compares on the last page.
template <std::uint16_t C, class R> struct GroupListPage {
    std::uint32_t nFinished = 0;   // not 0: the last page
    std::uint32_t nNextOffset = 0; // record index of the next page
    std::uint32_t nTotalBytes = 0;
    std::uint32_t nTotalRecords = 0;
    std::vector<R> records;
};
using GroupSymbolListPage = GroupListPage<kCodeGroupSymbolList, DataSymbol>;
using GroupTradeTimeListPage = GroupListPage<kCodeGroupTradeTimeList, TradeTimeInfo>;

struct MarginLevelUpdateMessage {
    std::uint32_t nId = 0;
    SymbolMarginLevel level;
};

// A page of a list whose page value is the next page's offset: margin levels, pending orders, positions.
template <std::uint16_t C, class R> struct ListPage {
    std::uint32_t nFinished = 0;
    std::uint32_t nNextOffset = 0;
    std::vector<R> records;
};
using MarginLevelListPage = ListPage<kCodeMarginLevelList, SymbolMarginLevel>;
using OrderListPage = ListPage<kCodeOrderList, DataOrder>;
using PositionListPage = ListPage<kCodePositionList, DataPos>;

// The answers to LogOut2 (0x1308 or 0x1315).
template <std::uint16_t C> struct LogoutAnswer {
    std::uint8_t cResult = 0;
    std::string strComment;
};
using LogoutMessage = LogoutAnswer<kCodeLogout>;
using Logout2Message = LogoutAnswer<kCodeLogout2>;

struct AccountListMessage {
    std::vector<AccountInfo> accounts;
};

struct ForcedLogoutMessage {
    std::uint32_t nUserId = 0;
    std::uint32_t nReason = 0; // 1 logged in elsewhere, 2 account disabled, 3 password changed
};

struct OrderDeleteMessage {
    std::uint32_t nAccountId = 0;
    std::uint32_t nOrderId = 0;
};

// The answer to CancelOrder, or a cancel by the system (sequence value 0).
struct OrderCancelMessage {
    std::uint32_t nAccountId = 0;
    std::uint32_t nOrderId = 0;
    std::uint8_t cResult = 0;
    std::uint32_t nSeqValue = 0;
    DataOrder order; // the cancelled order
};

// A page of today's deals; the page value is the next page's offset.
struct DealTodayListPage {
    std::uint32_t nFinished = 0;
    std::uint32_t nNextOffset = 0;
    std::int64_t nTime = 0; // the server time of the page
    DealTodayList list;
};

struct HolidayListMessage {
    std::vector<HolidayInfo> holidays;
};

struct TradeTimeListMessage {
    std::vector<TradeTimeInfo> times;
};

// The company record: the order-sending delay in whole seconds and the company id.
struct CompanyMessage {
    std::uint8_t cFlag = 0;
    std::uint32_t nCompanyId = 0;
};

// The margin tiers of one symbol, replacing its tiers when the offset is 0 (tessera-server sends one finished page
// at offset 0).
struct MarginLevelBatchPage {
    std::uint32_t nSymbolId = 0;
    std::uint32_t nFinished = 0;
    std::uint32_t nOffset = 0;
    std::vector<SymbolMarginLevel> levels;
};

// The simple response, a record of its own (the terminal keeps it with a CString comment): the answered request's
// code, the order or position id, the result (0 success), a comment and the message id (the request's client
// sequence).
template <class P> struct BasicSimpleResponse {
    std::uint16_t wAnsweredCode = 0; // 0
    std::uint32_t nId = 0;           // 2
    std::uint32_t nResult = 0;       // 6
    typename P::Text strComment;     // 10
    std::uint32_t nMessageId = 0;    // 14
};
using SimpleResponse = BasicSimpleResponse<WireText>;

// ---- message server -> terminal -------------------------------------------------------------------------------

struct MessageLoginAnswer {
    std::uint8_t cResult = 0; // 0 accepted
};

// A pushed message: its kind and its UTF-8 JSON text.
struct MessagePush {
    std::uint32_t nKind = 0;
    std::string strJson;
};

// ---- field lists ----------------------------------------------------------------------------------------------

template <std::uint16_t C> struct Schema<LoginRequest<C>> {
    static constexpr const char* kName = C == kCodeAccountLogin ? "account_login" : "phone_login";
    static constexpr std::uint16_t kCode = C;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields = std::make_tuple(F("login", &LoginRequest<C>::login));
};

template <> struct Schema<KeepAliveRequest> {
    static constexpr const char* kName = "keep_alive";
    static constexpr std::uint16_t kCode = kCodeKeepAliveRequest;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields = std::make_tuple(F("user_id", &KeepAliveRequest::nUserId));
};

template <> struct Schema<ServerTimeRequest> {
    static constexpr const char* kName = "server_time_request";
    static constexpr std::uint16_t kCode = kCodeTradeServerTime;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields = std::make_tuple(F("zero", &ServerTimeRequest::nZero));
};

template <std::uint16_t C> struct Schema<ListRequest<C>> {
    static constexpr const char* kName = C == kCodeOrderList            ? "order_list_request"
                                         : C == kCodePositionList       ? "position_list_request"
                                         : C == kCodeGroupSymbolList    ? "group_symbol_list_request"
                                         : C == kCodeGroupTradeTimeList ? "group_trade_time_list_request"
                                         : C == kCodeMarginLevelList    ? "margin_level_list_request"
                                                                        : "margin_level_batch_request";
    static constexpr std::uint16_t kCode = C;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields =
        std::make_tuple(F("zero", &ListRequest<C>::nZero), F("owner_id", &ListRequest<C>::nOwnerId),
                        F("offset", &ListRequest<C>::nOffset));
};

template <> struct Schema<DealTodayListRequest> {
    static constexpr const char* kName = "deal_today_list_request";
    static constexpr std::uint16_t kCode = kCodeDealTodayList;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields = std::make_tuple(F("account_id", &DealTodayListRequest::nAccountId),
                                                    F("offset", &DealTodayListRequest::nOffset));
};

template <std::uint16_t C> struct Schema<OrderRequest<C>> {
    static constexpr const char* kName = C == kCodeOrderAdd ? "order_request" : "close_request";
    static constexpr std::uint16_t kCode = C;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields =
        std::make_tuple(F("zero", &OrderRequest<C>::nZero), F("order", &OrderRequest<C>::order));
};

template <> struct Schema<OrderChangeRequest> {
    static constexpr const char* kName = "order_change_request";
    static constexpr std::uint16_t kCode = kCodeOrderUpdate;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields = std::make_tuple(F("order", &OrderChangeRequest::order));
};

template <> struct Schema<CancelOrderRequest> {
    static constexpr const char* kName = "cancel_request";
    static constexpr std::uint16_t kCode = kCodeOrderCancel;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields =
        std::make_tuple(F("order_id", &CancelOrderRequest::nOrderId), F("user_id", &CancelOrderRequest::nUserId),
                        F("seq", &CancelOrderRequest::nSeq), F("extra", &CancelOrderRequest::nExtra));
};

template <> struct Schema<PositionChangeRequest> {
    static constexpr const char* kName = "position_change_request";
    static constexpr std::uint16_t kCode = kCodePositionUpdate;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields =
        std::make_tuple(F("position", &PositionChangeRequest::position), F("seq", &PositionChangeRequest::nSeq));
};

template <> struct Schema<LogoutRequest> {
    static constexpr const char* kName = "logout_request";
    static constexpr std::uint16_t kCode = kCodeLogout2;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields =
        std::make_tuple(F("id", &LogoutRequest::nId), F("company_id", &LogoutRequest::nCompanyId));
};

template <> struct Schema<MessageLoginRequest> {
    static constexpr const char* kName = "message_login";
    static constexpr std::uint16_t kCode = kCodeMessageLogin;
    static constexpr Sender kSender = Sender::Client;
    static constexpr auto kFields =
        std::make_tuple(F("one", &MessageLoginRequest::nOne), F("web_login_time", &MessageLoginRequest::nWebLoginTime),
                        F("session_id", &MessageLoginRequest::strSessionId, kMaxWebSessionId),
                        F("login_name", &MessageLoginRequest::strLoginName, kMaxSessionName),
                        F("company_id", &MessageLoginRequest::strCompanyId, kMaxSessionName),
                        F("environment", &MessageLoginRequest::strEnvironment, kMaxSessionName));
};

template <> struct Schema<KeepAliveAnswer> {
    static constexpr const char* kName = "keep_alive_answer";
    static constexpr std::uint16_t kCode = kCodeKeepAliveAnswer;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields = std::make_tuple();
};

template <> struct Schema<SettlementNotice> {
    static constexpr const char* kName = "settlement";
    static constexpr std::uint16_t kCode = kCodeSettlement;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("id", &SettlementNotice::nId), F("weekend", &SettlementNotice::nWeekend),
                        F("time", &SettlementNotice::nTime));
};

template <> struct Schema<ServerTimeAnswer> {
    static constexpr const char* kName = "server_time_answer";
    static constexpr std::uint16_t kCode = kCodeTradeServerTime;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields = std::make_tuple(F("time", &ServerTimeAnswer::nTime));
};

// The names of the record messages by code.
constexpr const char* RecordMessageName(std::uint16_t code) {
    switch (code) {
    case kCodeSymbolAdd:
        return "symbol_add";
    case kCodeSymbolUpdate:
        return "symbol_update";
    case kCodeGroupAdd:
        return "group_add";
    case kCodeGroupUpdate:
        return "group_update";
    case kCodeGroupGet:
        return "group_get";
    case kCodeListVersion:
        return "list_version";
    case kCodeMarginLevelAdd:
        return "margin_level_add";
    case kCodeLoginInfo:
        return "login_info";
    case kCodeLoginReply:
        return "login_reply";
    case kCodeAccountUpdate:
        return "account_update";
    case kCodeAccountGet:
        return "account_get";
    case kCodeOrderAdd:
        return "order_add";
    case kCodeOrderUpdate:
        return "order_update";
    case kCodeDealAdd:
        return "deal_add";
    case kCodeDealUpdate:
        return "deal_update";
    case kCodePositionAdd:
        return "position_add";
    case kCodePositionUpdate:
        return "position_update";
    case kCodePositionHistory:
        return "position_history";
    case kCodeHolidayAdd:
        return "holiday_add";
    case kCodeHolidayUpdate:
        return "holiday_update";
    case kCodeHolidayGet:
        return "holiday_get";
    case kCodeTradeTimeAdd:
        return "trade_time_add";
    case kCodeTradeTimeUpdate:
        return "trade_time_update";
    case kCodeTradeTimeGet:
        return "trade_time_get";
    default:
        return nullptr;
    }
}

template <std::uint16_t C, class R> struct Schema<RecordMessage<C, R>> {
    static_assert(RecordMessageName(C) != nullptr, "a record message needs its name");
    static constexpr const char* kName = RecordMessageName(C);
    static constexpr std::uint16_t kCode = C;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields = std::make_tuple(F(Schema<R>::kName, &RecordMessage<C, R>::record));
};

template <std::uint16_t C> struct Schema<DeleteMessage<C>> {
    static constexpr const char* kName = C == kCodeSymbolDelete        ? "symbol_delete"
                                         : C == kCodeMarginLevelDelete ? "margin_level_delete"
                                                                       : "trade_time_delete";
    static constexpr std::uint16_t kCode = C;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields = std::make_tuple(F("id", &DeleteMessage<C>::nId));
};

template <std::uint16_t C, class R> struct Schema<GroupListPage<C, R>> {
    static constexpr const char* kName = C == kCodeGroupSymbolList ? "group_symbol_list" : "group_trade_time_list";
    static constexpr std::uint16_t kCode = C;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields = std::make_tuple(
        F("finished", &GroupListPage<C, R>::nFinished), F("next_offset", &GroupListPage<C, R>::nNextOffset),
        F("total_bytes", &GroupListPage<C, R>::nTotalBytes), F("total_records", &GroupListPage<C, R>::nTotalRecords),
        F("records", &GroupListPage<C, R>::records, kMaxPageRecords));
};

template <> struct Schema<MarginLevelUpdateMessage> {
    static constexpr const char* kName = "margin_level_update";
    static constexpr std::uint16_t kCode = kCodeMarginLevelUpdate;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("id", &MarginLevelUpdateMessage::nId), F("level", &MarginLevelUpdateMessage::level));
};

template <std::uint16_t C, class R> struct Schema<ListPage<C, R>> {
    static constexpr const char* kName = C == kCodeMarginLevelList ? "margin_level_list"
                                         : C == kCodeOrderList     ? "order_list"
                                                                   : "position_list";
    static constexpr std::uint16_t kCode = C;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("finished", &ListPage<C, R>::nFinished), F("next_offset", &ListPage<C, R>::nNextOffset),
                        F("records", &ListPage<C, R>::records, kMaxPageRecords));
};

template <std::uint16_t C> struct Schema<LogoutAnswer<C>> {
    static constexpr const char* kName = C == kCodeLogout ? "logout" : "logout2";
    static constexpr std::uint16_t kCode = C;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields = std::make_tuple(F("result", &LogoutAnswer<C>::cResult),
                                                    F("comment", &LogoutAnswer<C>::strComment, kMaxSessionComment));
};

template <> struct Schema<AccountListMessage> {
    static constexpr const char* kName = "account_list";
    static constexpr std::uint16_t kCode = kCodeAccountList;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields = std::make_tuple(F("accounts", &AccountListMessage::accounts, kMaxAccountsPerUser));
};

template <> struct Schema<ForcedLogoutMessage> {
    static constexpr const char* kName = "forced_logout";
    static constexpr std::uint16_t kCode = kCodeForcedLogout;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("user_id", &ForcedLogoutMessage::nUserId), F("reason", &ForcedLogoutMessage::nReason));
};

template <> struct Schema<OrderDeleteMessage> {
    static constexpr const char* kName = "order_delete";
    static constexpr std::uint16_t kCode = kCodeOrderDelete;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("account_id", &OrderDeleteMessage::nAccountId), F("order_id", &OrderDeleteMessage::nOrderId));
};

template <> struct Schema<OrderCancelMessage> {
    static constexpr const char* kName = "order_cancel";
    static constexpr std::uint16_t kCode = kCodeOrderCancel;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("account_id", &OrderCancelMessage::nAccountId), F("order_id", &OrderCancelMessage::nOrderId),
                        F("result", &OrderCancelMessage::cResult), F("seq_value", &OrderCancelMessage::nSeqValue),
                        F("order", &OrderCancelMessage::order));
};

template <> struct Schema<DealTodayListPage> {
    static constexpr const char* kName = "deal_today_list";
    static constexpr std::uint16_t kCode = kCodeDealTodayList;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("finished", &DealTodayListPage::nFinished), F("next_offset", &DealTodayListPage::nNextOffset),
                        F("time", &DealTodayListPage::nTime), F("list", &DealTodayListPage::list));
};

template <> struct Schema<HolidayListMessage> {
    static constexpr const char* kName = "holiday_list";
    static constexpr std::uint16_t kCode = kCodeHolidayList;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields = std::make_tuple(F("holidays", &HolidayListMessage::holidays, kMaxHolidays));
};

template <> struct Schema<TradeTimeListMessage> {
    static constexpr const char* kName = "trade_time_list";
    static constexpr std::uint16_t kCode = kCodeTradeTimeList;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields = std::make_tuple(F("times", &TradeTimeListMessage::times, kMaxTradeTimes));
};

template <> struct Schema<CompanyMessage> {
    static constexpr const char* kName = "company_get";
    static constexpr std::uint16_t kCode = kCodeCompanyGet;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("flag", &CompanyMessage::cFlag), F("company_id", &CompanyMessage::nCompanyId));
};

template <> struct Schema<MarginLevelBatchPage> {
    static constexpr const char* kName = "margin_level_batch";
    static constexpr std::uint16_t kCode = kCodeMarginLevelBatch;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("symbol_id", &MarginLevelBatchPage::nSymbolId),
                        F("finished", &MarginLevelBatchPage::nFinished), F("offset", &MarginLevelBatchPage::nOffset),
                        F("levels", &MarginLevelBatchPage::levels, kMaxMarginLevelsPerSymbol));
};

template <class P> struct Schema<BasicSimpleResponse<P>> {
    static constexpr const char* kName = "simple_response";
    static constexpr std::uint16_t kCode = kCodeSimpleResponse;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("answered_code", &BasicSimpleResponse<P>::wAnsweredCode),
                        F("id", &BasicSimpleResponse<P>::nId), F("result", &BasicSimpleResponse<P>::nResult),
                        F("comment", &BasicSimpleResponse<P>::strComment, kMaxSessionComment),
                        F("message_id", &BasicSimpleResponse<P>::nMessageId));
};

template <> struct Schema<MessageLoginAnswer> {
    static constexpr const char* kName = "message_login_answer";
    static constexpr std::uint16_t kCode = kCodeMessageLoginAnswer;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields = std::make_tuple(F("result", &MessageLoginAnswer::cResult));
};

template <> struct Schema<MessagePush> {
    static constexpr const char* kName = "message_push";
    static constexpr std::uint16_t kCode = kCodeMessagePush;
    static constexpr Sender kSender = Sender::Server;
    static constexpr auto kFields =
        std::make_tuple(F("kind", &MessagePush::nKind), F("json", &MessagePush::strJson, kMaxPushText));
};

} // namespace wire
