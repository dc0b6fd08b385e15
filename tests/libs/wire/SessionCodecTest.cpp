#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "wire/Codec.h"

using namespace wire;

namespace {

template <class M> std::vector<std::uint8_t> Encode(const M& msg, std::uint32_t seq = 0) {
    return EncodeFrame(msg, seq);
}

// A frame whose payload is re-encoded after a field was pushed past its bound by hand (the encoder would cut it).
template <class M, class Patch> std::vector<std::uint8_t> EncodeUnbounded(M msg, Patch patch) {
    std::vector<std::uint8_t> payload;
    patch(msg, payload);
    std::vector<std::uint8_t> out(10);
    const auto length = static_cast<std::uint32_t>(6 + payload.size());
    const std::uint16_t code = Schema<M>::kCode;
    std::memcpy(out.data(), &length, 4);
    std::memcpy(out.data() + 4, &code, 2);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(&n), reinterpret_cast<const std::uint8_t*>(&n) + 4);
    out.insert(out.end(), text.begin(), text.end());
}

template <class V> void PutValue(std::vector<std::uint8_t>& out, V v) {
    const std::size_t at = out.size();
    out.resize(at + sizeof v);
    std::memcpy(out.data() + at, &v, sizeof v);
}

} // namespace

// A code the session uses both ways decodes as the request when the client sent it and as the answer when the
// server did; a frame of unknown sender takes the answer.
TEST(SessionCodec, SharedCodesAreToldApartBySender) {
    OrderRequest<kCodeOrderAdd> request;
    request.order.seq = 300;
    request.order.symbol = "XAUUSD";
    const auto bytes = Encode(request, 300);

    Frame frame;
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Client), Verdict::Ok);
    ASSERT_TRUE(std::holds_alternative<OrderRequest<kCodeOrderAdd>>(frame.body));
    EXPECT_EQ(std::get<OrderRequest<kCodeOrderAdd>>(frame.body).order.symbol, "XAUUSD");
    EXPECT_EQ(frame.nSeq, 300u);
    // The same bytes from the server are the 0x1701 order add; they hold four bytes more than an order record.
    EXPECT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Server), Verdict::TrailingBytes);

    const struct {
        std::uint16_t code;
        const char* request;
        const char* answer;
    } shared[] = {
        {kCodeTradeServerTime, "server_time_request", "server_time_answer"},
        {kCodeGroupSymbolList, "group_symbol_list_request", "group_symbol_list"},
        {kCodeGroupTradeTimeList, "group_trade_time_list_request", "group_trade_time_list"},
        {kCodeMarginLevelList, "margin_level_list_request", "margin_level_list"},
        {kCodeLogout2, "logout_request", "logout2"},
        {kCodeOrderAdd, "order_request", "order_add"},
        {kCodeOrderUpdate, "order_change_request", "order_update"},
        {kCodeOrderList, "order_list_request", "order_list"},
        {kCodeOrderCancel, "cancel_request", "order_cancel"},
        {kCodeDealTodayList, "deal_today_list_request", "deal_today_list"},
        {kCodePositionUpdate, "position_change_request", "position_update"},
        {kCodePositionList, "position_list_request", "position_list"},
        {kCodeMarginLevelBatch, "margin_level_batch_request", "margin_level_batch"},
    };
    for (const auto& c : shared) {
        SCOPED_TRACE(c.request);
        EXPECT_STREQ(MessageName(c.code, Sender::Client), c.request);
        EXPECT_STREQ(MessageName(c.code, Sender::Server), c.answer);
        EXPECT_STREQ(MessageName(c.code), c.answer);
    }
    // Codes only one side sends are unknown from the other.
    EXPECT_STREQ(MessageName(kCodeOrderClose, Sender::Client), "close_request");
    EXPECT_EQ(MessageName(kCodeOrderClose, Sender::Server), nullptr);
    EXPECT_EQ(MessageName(kCodeSimpleResponse, Sender::Client), nullptr);
    EXPECT_STREQ(MessageName(kCodeHello, Sender::Client), "hello");
}

// Every one of the 47 commands the terminal dispatches is a message the server sends, each code once.
TEST(SessionCodec, EveryDispatchedCodeIsAServerMessage) {
    std::set<std::uint16_t> codes;
    for (std::uint16_t code : kDispatchedCodes) {
        EXPECT_TRUE(codes.insert(code).second) << std::hex << code;
        EXPECT_NE(MessageName(code, Sender::Server), nullptr) << std::hex << code;
    }
    EXPECT_EQ(codes.size(), 47u);
}

// The simple response carries the answered code, the id, the result, the comment and the message id; the hello
// carries the session's instance id.
TEST(SessionCodec, SimpleResponseAndHelloKeepTheirValues) {
    SimpleResponse answer;
    answer.wAnsweredCode = kCodeOrderClose;
    answer.nId = 77;
    answer.nResult = 39;
    answer.strComment = "余额不足";
    answer.nMessageId = 258;
    auto bytes = Encode(answer, 258);
    Frame frame;
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Server), Verdict::Ok);
    const auto& got = std::get<SimpleResponse>(frame.body);
    EXPECT_EQ(got.wAnsweredCode, kCodeOrderClose);
    EXPECT_EQ(got.nId, 77u);
    EXPECT_EQ(got.nResult, 39u);
    EXPECT_EQ(got.strComment, "余额不足");
    EXPECT_EQ(got.nMessageId, 258u);
    EXPECT_EQ(frame.nSeq, 258u);

    HelloMessage hello;
    hello.cSide = kSideSession;
    hello.nInstance = 0x0123456789ABCDEFull;
    bytes = Encode(hello);
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Client), Verdict::Ok);
    EXPECT_EQ(std::get<HelloMessage>(frame.body).nInstance, 0x0123456789ABCDEFull);
}

// The encoder cuts the session's texts and lists to their bounds: comments to 63, the token to 32, pages to 50,
// lot presets to 5.
TEST(SessionCodec, EncoderCutsSessionTextsAndPages) {
    OrderAddMessage order;
    order.record.Comment = std::string(100, 'c');
    LoginInfoMessage info;
    info.record.token = std::string(136, 't');
    PositionListPage page;
    page.records.resize(120);
    SymbolAddMessage symbol;
    symbol.record.entries = {0.01, 0.1, 0.5, 1, 2, 5, 10};

    Frame frame;
    auto bytes = Encode(order);
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Server), Verdict::Ok);
    EXPECT_EQ(std::get<OrderAddMessage>(frame.body).record.Comment, std::string(63, 'c'));
    bytes = Encode(info);
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Server), Verdict::Ok);
    EXPECT_EQ(std::get<LoginInfoMessage>(frame.body).record.token, std::string(32, 't'));
    bytes = Encode(page);
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Server), Verdict::Ok);
    EXPECT_EQ(std::get<PositionListPage>(frame.body).records.size(), kMaxPageRecords);
    bytes = Encode(symbol);
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Server), Verdict::Ok);
    EXPECT_EQ(std::get<SymbolAddMessage>(frame.body).record.entries.size(), kMaxLotPresets);
}

// A comment is cut to its 63 units at a character boundary however its ASCII and wider characters mix, and at the
// first byte that is not UTF-8.
TEST(SessionCodec, EncoderCutsMixedCommentsAtACharacterWithinTheBound) {
    const std::string a62(62, 'a');
    const struct {
        const char* what;
        std::string comment, sent;
    } rows[] = {
        {"ASCII to the bound", std::string(63, 'a'), std::string(63, 'a')},
        {"a wide character last within the bound", a62 + "名", a62 + "名"},
        {"a pair of units across the bound", a62 + "\xF0\x9F\x98\x80", a62},
        {"wide characters only",
         [] {
             std::string t;
             for (int i = 0; i < 70; ++i)
                 t += "名";
             return t;
         }(),
         [] {
             std::string t;
             for (int i = 0; i < 63; ++i)
                 t += "名";
             return t;
         }()},
        {"ASCII after a wide character", "名" + std::string(70, 'b'), "名" + std::string(62, 'b')},
        {"a byte that is not UTF-8 after ASCII",
         "abc\xFF"
         "def",
         "abc"},
    };
    for (const auto& r : rows) {
        OrderAddMessage order;
        order.record.Comment = r.comment;
        Frame frame;
        const auto bytes = Encode(order);
        ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Server), Verdict::Ok) << r.what;
        EXPECT_EQ(std::get<OrderAddMessage>(frame.body).record.Comment, r.sent) << r.what;
    }
}

// Frames whose session fields pass their bounds are refused, one row each.
TEST(SessionCodec, OverBoundSessionFieldsAreRefused) {
    const auto answerWithComment = [](std::size_t n) {
        return EncodeUnbounded(SimpleResponse{}, [n](const SimpleResponse&, std::vector<std::uint8_t>& out) {
            PutValue(out, std::uint16_t{kCodeOrderAdd});
            PutValue(out, std::uint32_t{1});
            PutValue(out, std::uint32_t{0});
            PutText(out, std::string(n, 'x'));
            PutValue(out, std::uint32_t{256});
        });
    };
    const auto pageOf = [](std::uint32_t count) {
        return EncodeUnbounded(OrderListPage{}, [count](const OrderListPage&, std::vector<std::uint8_t>& out) {
            PutValue(out, std::uint32_t{1});
            PutValue(out, std::uint32_t{0});
            PutValue(out, count);
            std::vector<std::uint8_t> one;
            EncodeFields(DataOrder{}, one);
            for (std::uint32_t i = 0; i < count; ++i)
                out.insert(out.end(), one.begin(), one.end());
        });
    };
    // A login info whose token has 33 characters: the record's fields up to the token, then the token.
    const auto infoWithToken = [](std::size_t n) {
        return EncodeUnbounded(LoginInfoMessage{}, [n](const LoginInfoMessage&, std::vector<std::uint8_t>& out) {
            PutValue(out, std::uint32_t{1});
            PutValue(out, std::uint8_t{0});
            PutText(out, "ok");
            PutText(out, std::string(n, 't'));
            for (int i = 0; i < 6; ++i)
                PutValue(out, std::uint32_t{0});
            PutText(out, "");
        });
    };
    const auto pushOf = [](std::size_t n) {
        return EncodeUnbounded(MessagePush{}, [n](const MessagePush&, std::vector<std::uint8_t>& out) {
            PutValue(out, std::uint32_t{1});
            PutText(out, std::string(n, '{'));
        });
    };

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Verdict verdict;
    } cases[] = {
        {"comment of 63", answerWithComment(63), Verdict::Ok},
        {"comment of 64", answerWithComment(64), Verdict::TextOverBound},
        {"page of 50", pageOf(50), Verdict::Ok},
        {"page of 51", pageOf(51), Verdict::CountOverBound},
        {"token of 32", infoWithToken(32), Verdict::Ok},
        {"token of 33", infoWithToken(33), Verdict::TextOverBound},
        {"push at its bound", pushOf(kMaxPushText), Verdict::Ok},
        {"push over its bound", pushOf(kMaxPushText + 1), Verdict::TextOverBound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        EXPECT_EQ(DecodeFrame(c.bytes.data(), c.bytes.size(), frame, Sender::Server), c.verdict)
            << VerdictText(c.verdict);
    }
}
