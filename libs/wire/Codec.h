#pragma once

// Frames: u32 length of what follows, u16 command code, u32 sequence (the request id or client sequence the
// frame answers, 0 when unsolicited), then the message's fields in field-list order, little-endian. A frame is at
// most kFrameCap bytes in all. Frames are not compressed.
//
// The decoder takes one whole frame and either fills a Message or says what is wrong with it (Verdict); it
// allocates nothing beyond what the frame's bytes can hold.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "wire/MarketMessages.h"
#include "wire/Schema.h"
#include "wire/SessionMessages.h"

namespace wire {

constexpr std::size_t kFrameCap = 4u * 1024 * 1024; // 4 MiB, length field included
constexpr std::size_t kHeaderSize = 10;             // length, code, sequence

constexpr std::uint16_t kProtocolVersion = 1;

// Who is on the other end of a connection (the hello's side).
enum Side : std::uint8_t {
    kSideMarket = 1,    // market-data interface: pages, quote lists, pushes
    kSideTradeData = 2, // trade-side data interface: bars, ticks, time-share
    kSideSession = 3,   // trading session
};

enum CommonCode : std::uint16_t {
    kCodeHello = 0x0001,
    kCodeHeartbeat = 0x0002,
};

// The first frame each way on every connection.
struct HelloMessage {
    std::uint16_t wVersion = kProtocolVersion;
    std::uint8_t cSide = 0;        // Side
    std::uint8_t cEnvironment = 0; // 1 demo, 0 real
    // A trading session's random instance id, the same on every connection of one session object (0 elsewhere;
    // the server answers with the client's). Order requests are unique by account, instance and client sequence.
    std::uint64_t nInstance = 0;
};

// Sent when a side has been quiet for the heartbeat interval; any frame counts as a sign of life.
struct HeartbeatMessage {};

template <> struct Schema<HelloMessage> {
    static constexpr const char* kName = "hello";
    static constexpr std::uint16_t kCode = kCodeHello;
    static constexpr auto kFields =
        std::make_tuple(F("version", &HelloMessage::wVersion), F("side", &HelloMessage::cSide),
                        F("environment", &HelloMessage::cEnvironment), F("instance", &HelloMessage::nInstance));
};

template <> struct Schema<HeartbeatMessage> {
    static constexpr const char* kName = "heartbeat";
    static constexpr std::uint16_t kCode = kCodeHeartbeat;
    static constexpr auto kFields = std::make_tuple();
};

// Every message the wire knows. A code not listed here is UnknownCode; a session code comes in two messages, the
// request (sent by the client) and the answer (sent by the server).
using Message = std::variant<
    HelloMessage, HeartbeatMessage,
    // market side, terminal -> server
    LoginMessage, MarketPageRequest, QuoteListMessage, UptrendRequest, BarRequest, TickRequest, CancelRequest,
    SubscribeMessage,
    // market side, server -> terminal
    LoginStateReport, DataSourceStateMessage, ServerTimeMessage, CodeTimeRecord, BourseInfoMessage, DictionaryMessage,
    QuotePageMessage, QuotePushMessage, BarPageMessage, TickPageMessage, UptrendPageMessage, MarketStateNotice,
    // trading session, terminal -> trade or message server
    AccountLoginRequest, PhoneLoginRequest, KeepAliveRequest, ServerTimeRequest, ListRequest<kCodeOrderList>,
    ListRequest<kCodePositionList>, ListRequest<kCodeGroupSymbolList>, ListRequest<kCodeGroupTradeTimeList>,
    ListRequest<kCodeMarginLevelList>, ListRequest<kCodeMarginLevelBatch>, DealTodayListRequest,
    OrderRequest<kCodeOrderAdd>, OrderRequest<kCodeOrderClose>, OrderChangeRequest, CancelOrderRequest,
    PositionChangeRequest, LogoutRequest, MessageLoginRequest,
    // trading session, trade or message server -> terminal
    KeepAliveAnswer, SettlementNotice, ServerTimeAnswer, SymbolAddMessage, SymbolUpdateMessage, SymbolDeleteMessage,
    GroupAddMessage, GroupUpdateMessage, GroupGetMessage, GroupSymbolListPage, GroupTradeTimeListPage,
    ListVersionMessage, MarginLevelAddMessage, MarginLevelUpdateMessage, MarginLevelDeleteMessage, MarginLevelListPage,
    LogoutMessage, LoginInfoMessage, AccountListMessage, LoginReplyMessage, Logout2Message, ForcedLogoutMessage,
    AccountUpdateMessage, AccountGetMessage, OrderAddMessage, OrderUpdateMessage, OrderDeleteMessage, OrderListPage,
    OrderCancelMessage, DealAddMessage, DealUpdateMessage, DealTodayListPage, PositionAddMessage, PositionUpdateMessage,
    PositionListPage, PositionHistoryMessage, HolidayAddMessage, HolidayUpdateMessage, HolidayGetMessage,
    HolidayListMessage, TradeTimeAddMessage, TradeTimeUpdateMessage, TradeTimeDeleteMessage, TradeTimeGetMessage,
    TradeTimeListMessage, CompanyMessage, MarginLevelBatchPage, SimpleResponse, MessageLoginAnswer, MessagePush>;

// The sender of a message type (Any for the market side's and the common messages).
template <class M> constexpr Sender SenderOf() {
    if constexpr (requires { Schema<M>::kSender; })
        return Schema<M>::kSender;
    else
        return Sender::Any;
}

// A decoded frame.
struct Frame {
    std::uint16_t wCode = 0;
    std::uint32_t nSeq = 0;
    Message body;
};

// Appends one frame holding msg to out.
template <class M> void AppendFrame(std::vector<std::uint8_t>& out, const M& msg, std::uint32_t seq) {
    const std::size_t at = out.size();
    Writer w(out);
    w.Put(std::uint32_t{0});
    w.Put(Schema<M>::kCode);
    w.Put(seq);
    EncodeFields(msg, out);
    const auto length = static_cast<std::uint32_t>(out.size() - at - 4);
    std::memcpy(out.data() + at, &length, 4);
}

template <class M> std::vector<std::uint8_t> EncodeFrame(const M& msg, std::uint32_t seq) {
    std::vector<std::uint8_t> out;
    AppendFrame(out, msg, seq);
    return out;
}

// Encodes whichever message the variant holds.
std::vector<std::uint8_t> EncodeFrame(const Message& msg, std::uint32_t seq);

// The length field of a frame that starts at data (at least 4 bytes there): the frame's whole size, or 0 with
// OverCap or ShortHeader when the length cannot be a frame's.
std::size_t FrameSize(const std::uint8_t* data, Verdict& verdict);

// Decodes one whole frame of size bytes, sent by from (a session code means the request when the client sent
// it and the answer when the server did; Any takes the answer).
Verdict DecodeFrame(const std::uint8_t* data, std::size_t size, Frame& out, Sender from = Sender::Any);

// Decodes a message body of the given code, sent by from.
Verdict DecodeBody(std::uint16_t code, const std::uint8_t* payload, std::size_t size, Message& out,
                   Sender from = Sender::Any);

// The message name of a code sent by from ("quote_push"), or null for an unknown code.
const char* MessageName(std::uint16_t code, Sender from = Sender::Any);

// The field lists, as docs/protocol.md shows them.
struct MessageInfo {
    std::uint16_t wCode = 0;
    std::string name;
    std::vector<FieldInfo> fields;
    Sender sender = Sender::Any;
};
struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
};
std::vector<MessageInfo> DescribeMessages();
std::vector<RecordInfo> DescribeRecords();

} // namespace wire
