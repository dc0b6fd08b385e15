/*
 * Turns messages into frames and frame bytes back into messages, choosing the C++ type from the
 * command code and the sender. The lookups by code are expanded at compile time over the
 * alternatives of the Message variant, so a type listed there with its Schema is decoded, named
 * and described without a table here. DecodeFrame checks the sizes through FrameSize, copies the
 * header and hands the rest to DecodeBody, which reads the fields through one Reader. The
 * functions share no state.
 */
#include "wire/Codec.h"

#include <utility>

namespace wire {

namespace {

// True when a message of type M is what a frame of this code from this sender holds. A sender of Any takes the
// server's message of a code the client uses too.
template <class M> constexpr bool Matches(std::uint16_t code, Sender from) {
    if (Schema<M>::kCode != code)
        return false;
    constexpr Sender sender = SenderOf<M>();
    // A session code fits two types, and from picks one. With from Any, a type sent by Server
    // matches and one sent by Client does not, so the answer is taken.
    return sender == Sender::Any || from == sender || (from == Sender::Any && sender == Sender::Server);
}

// The || fold stops at the first match, so variant order would decide between two matching types.
// The match is emplaced in out before its fields are read: after a failed read out holds a partly
// filled message, while an unknown code leaves it as it was.
template <std::size_t... I>
Verdict DecodeByCode(std::uint16_t code, Sender from, Reader& r, Message& out, std::index_sequence<I...>) {
    bool found = false;
    (void)((Matches<std::variant_alternative_t<I, Message>>(code, from)
                ? (found = true, DecodeFields(r, out.emplace<I>()), true)
                : false) ||
           ...);
    return found ? r.GetVerdict() : Verdict::UnknownCode;
}

template <std::size_t... I> const char* NameByCode(std::uint16_t code, Sender from, std::index_sequence<I...>) {
    const char* name = nullptr;
    (void)((Matches<std::variant_alternative_t<I, Message>>(code, from)
                ? (name = Schema<std::variant_alternative_t<I, Message>>::kName, true)
                : false) ||
           ...);
    return name;
}

template <std::size_t... I> std::vector<MessageInfo> DescribeAll(std::index_sequence<I...>) {
    std::vector<MessageInfo> out;
    (out.push_back(MessageInfo{
         Schema<std::variant_alternative_t<I, Message>>::kCode, Schema<std::variant_alternative_t<I, Message>>::kName,
         DescribeFields<std::variant_alternative_t<I, Message>>(), SenderOf<std::variant_alternative_t<I, Message>>()}),
     ...);
    return out;
}

template <class R> RecordInfo Describe() {
    return RecordInfo{Schema<R>::kName, DescribeFields<R>()};
}

constexpr auto kAlternatives = std::make_index_sequence<std::variant_size_v<Message>>();

} // namespace

const char* VerdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Ok:
        return "ok";
    case Verdict::OverCap:
        return "frame over the size cap";
    case Verdict::ShortHeader:
        return "shorter than the frame header";
    case Verdict::LengthMismatch:
        return "length field does not match the frame";
    case Verdict::UnknownCode:
        return "unknown command code";
    case Verdict::FieldPastFrame:
        return "field runs past the frame";
    case Verdict::CountBeyondBytes:
        return "count larger than the bytes left";
    case Verdict::CountOverBound:
        return "count over its bound";
    case Verdict::TextOverBound:
        return "text over its bound";
    case Verdict::TextNotUtf8:
        return "text not UTF-8";
    case Verdict::TrailingBytes:
        return "bytes after the last field";
    }
    return "unknown verdict";
}

// The visited m has a concrete type, so the call picks the template overload and does not come
// back here.
std::vector<std::uint8_t> EncodeFrame(const Message& msg, std::uint32_t seq) {
    return std::visit([seq](const auto& m) { return EncodeFrame(m, seq); }, msg);
}

std::size_t FrameSize(const std::uint8_t* data, Verdict& verdict) {
    std::uint32_t length = 0;
    std::memcpy(&length, data, 4);
    // The length leaves out its own 4 bytes, so both bounds are 4 lower. The smallest accepted
    // length is 6, which gives a 10-byte frame: a header and no fields.
    if (length > kFrameCap - 4) {
        verdict = Verdict::OverCap;
        return 0;
    }
    if (length < kHeaderSize - 4) {
        verdict = Verdict::ShortHeader;
        return 0;
    }
    verdict = Verdict::Ok;
    return std::size_t{length} + 4;
}

Verdict DecodeBody(std::uint16_t code, const std::uint8_t* payload, std::size_t size, Message& out, Sender from) {
    Reader r(payload, size);
    const Verdict verdict = DecodeByCode(code, from, r, out, kAlternatives);
    if (verdict != Verdict::Ok)
        return verdict;
    // Leftover bytes mean the peer's field list differs from ours, so they fail even though each
    // field was read.
    return r.Left() == 0 ? Verdict::Ok : Verdict::TrailingBytes;
}

Verdict DecodeFrame(const std::uint8_t* data, std::size_t size, Frame& out, Sender from) {
    if (size < 4)
        return Verdict::ShortHeader;
    Verdict verdict = Verdict::Ok;
    const std::size_t frameSize = FrameSize(data, verdict);
    if (verdict != Verdict::Ok)
        return verdict;
    // Must precede the copies below, which read up to byte 10. Eight bytes with a length field of
    // 20 give ShortHeader here; twelve bytes with a length of 6 pass and give LengthMismatch.
    if (size < kHeaderSize)
        return Verdict::ShortHeader;
    if (frameSize != size)
        return Verdict::LengthMismatch;
    // Code and sequence are set before the body is decoded, so they are filled in even when the
    // body fails.
    std::memcpy(&out.wCode, data + 4, 2);
    std::memcpy(&out.nSeq, data + 6, 4);
    return DecodeBody(out.wCode, data + kHeaderSize, size - kHeaderSize, out.body, from);
}

const char* MessageName(std::uint16_t code, Sender from) {
    return NameByCode(code, from, kAlternatives);
}

std::vector<MessageInfo> DescribeMessages() {
    return DescribeAll(kAlternatives);
}

// Records are not variant alternatives, so a new one must be added to this list by hand to be
// described.
std::vector<RecordInfo> DescribeRecords() {
    return {Describe<FeedQuote>(), Describe<FeedQuoteKindPart>(), Describe<DictEntry>(), Describe<BourseEntry>(),
            Describe<BarPageRow>(), Describe<TickPageEntry>(), Describe<UptrendPageRow>(), Describe<QuoteListItem>(),
            // trading session
            Describe<DataSymbol>(), Describe<SymbolMarginLevel>(), Describe<TradeTimeInfo>(), Describe<HolidayInfo>(),
            Describe<GroupInfo>(), Describe<GroupListVersionItem>(), Describe<DataOrder>(), Describe<DataPos>(),
            Describe<DataDeal>(), Describe<DealTodayList>(), Describe<PosHistoryList>(), Describe<AccountInfo>(),
            Describe<UserLogin>(), Describe<UserLoginInfo>(), Describe<ItemUser>(), Describe<ItemAccout>(),
            Describe<LoginReply>()};
}

} // namespace wire
