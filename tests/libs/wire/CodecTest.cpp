/*
 * Checks the wire codec from both ends: what the encoder writes must decode to an equal record,
 * and frames built by hand with a fault must get the expected verdict. The round trip is driven by
 * the Message variant and the Schema field lists, which Filler and SameValue both recurse through,
 * so a message needs no test code of its own. The faulty frames come mostly from RawFrame, PutU32
 * and Text, which write bytes without the codec's bounds or checks. Numbers are copied with memcpy
 * in the host's byte order, so the expectations hold on a little-endian host.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "wire/Codec.h"

using namespace wire;

namespace {

// Fills every field of a record through its field list with varied values: scalars from a generator, texts with
// ASCII, Chinese and a character outside the basic plane (cut to the bound), lists with up to three elements.
struct Filler {
    // The seed is fixed and CheckRoundTrip makes a new Filler for each message, so a failing value
    // comes back on the next run.
    std::mt19937 rng{12345};

    // The branch is chosen at compile time from the field's type and recurses through element
    // arrays, lists and nested records down to scalars, bytes and texts. The bound comes from the
    // field list; a list with bound 0 stays empty, one with bound 2 gets two elements.
    template <class V> void Fill(V& value, std::uint32_t bound) {
        if constexpr (detail::kScalar<V>) {
            // Two 32-bit draws make 64 bits, of which the scalar takes its first sizeof(V) bytes,
            // so a scalar may be at most 8 bytes wide. A float can come out as a NaN, which would
            // not equal itself under ==.
            std::uint64_t bits = (std::uint64_t{rng()} << 32) | rng();
            std::memcpy(&value, &bits, sizeof(V));
        } else if constexpr (detail::kByteArray<V>) {
            for (auto& b : value)
                b = static_cast<std::uint8_t>(rng());
        } else if constexpr (detail::kElementArray<V>) {
            for (auto& element : value)
                Fill(element, bound);
        } else if constexpr (detail::kTextArray<V>) {
            const std::u16string text = u"Gold 黄金 \U0001F4B0 spot";
            const std::size_t n = std::min<std::size_t>(text.size(), detail::TextBound<std::extent_v<V>>(bound));
            // The whole array is cleared first because SameValue compares the units behind the
            // text as well.
            std::fill(std::begin(value), std::end(value), u'\0');
            std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), value);
            // The sample has 15 units with the pair at indexes 8 and 9. Were n 9, the copy would
            // end on the pair's first half, and that unit becomes x, since a lone half could not
            // come back equal through UTF-8.
            if (n > 0 && value[n - 1] >= 0xD800 && value[n - 1] <= 0xDBFF) // no half pair at the cut
                value[n - 1] = u'x';
        } else if constexpr (std::is_same_v<V, std::string>) {
            value = "visitor 黄金";
        } else if constexpr (detail::IsVector<V>::value) {
            value.resize(std::min<std::uint32_t>(bound, 3));
            for (auto& element : value)
                Fill(element, 0);
        } else {
            std::apply([&](auto... field) { (Fill(value.*field.member, field.bound), ...); }, Schema<V>::kFields);
        }
    }
};

// Compares two records field by field through the field list (scalars by bits, so "no value" compares equal).
template <class V> bool SameValue(const V& a, const V& b) {
    // Element arrays are walked one by one, because a memcmp over whole records would also compare
    // any padding between their fields.
    if constexpr (detail::kElementArray<V>) {
        for (std::size_t i = 0; i < std::extent_v<V>; ++i)
            if (!SameValue(a[i], b[i]))
                return false;
        return true;
    } else if constexpr (detail::kScalar<V> || std::is_array_v<V>)
        return std::memcmp(&a, &b, sizeof(V)) == 0;
    else if constexpr (std::is_same_v<V, std::string>)
        return a == b;
    else if constexpr (detail::IsVector<V>::value) {
        // The sizes must agree before the loop, which indexes b by the size of a.
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameValue(a[i], b[i]))
                return false;
        return true;
    } else {
        // The fold stops at the first field that differs. A member left out of the field list is
        // neither filled nor compared.
        return std::apply([&](auto... field) { return (SameValue(a.*field.member, b.*field.member) && ...); },
                          Schema<V>::kFields);
    }
}

// A failed ASSERT returns from this function only, so CheckAll still goes on to the remaining
// messages.
template <std::size_t I> void CheckRoundTrip() {
    using M = std::variant_alternative_t<I, Message>;
    SCOPED_TRACE(Schema<M>::kName);
    M original;
    Filler().Fill(original, 0);
    const std::vector<std::uint8_t> bytes = EncodeFrame(original, 0xA1B2C3D4u);

    std::uint32_t length = 0;
    std::uint16_t code = 0;
    // The length sits at offset 0 and the code at offset 4, with the sequence number behind them
    // at offset 6. The length leaves out its own four bytes, hence the + 4 below.
    std::memcpy(&length, bytes.data(), 4);
    std::memcpy(&code, bytes.data() + 4, 2);
    EXPECT_EQ(length + 4, bytes.size());
    EXPECT_EQ(code, Schema<M>::kCode);

    wire::Frame frame;
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, SenderOf<M>()), Verdict::Ok);
    EXPECT_EQ(frame.wCode, Schema<M>::kCode);
    EXPECT_EQ(frame.nSeq, 0xA1B2C3D4u);
    const M* decoded = std::get_if<M>(&frame.body);
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(SameValue(original, *decoded));
    // Encoding the decoded record again with the same sequence number must give the same bytes,
    // header included.
    EXPECT_EQ(EncodeFrame(*decoded, 0xA1B2C3D4u), bytes);
}

template <std::size_t... I> void CheckAll(std::index_sequence<I...>) {
    (CheckRoundTrip<I>(), ...);
}

// The length counts the code, the sequence number and the payload, but not itself: one payload
// byte gives length 7 in a frame of 11 bytes.
std::vector<std::uint8_t> RawFrame(std::uint16_t code, std::uint32_t seq, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> out(10);
    const auto length = static_cast<std::uint32_t>(6 + payload.size());
    std::memcpy(out.data(), &length, 4);
    std::memcpy(out.data() + 4, &code, 2);
    std::memcpy(out.data() + 6, &seq, 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
}

// The prefix counts bytes, not characters, and the bytes go in unchecked, so a broken UTF-8
// sequence can be put on the wire.
std::vector<std::uint8_t> Text(const std::string& bytes) {
    std::vector<std::uint8_t> out;
    PutU32(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace

// Every message of the wire, filled through its field list, comes back equal and re-encodes to the same bytes.
TEST(WireCodec, EveryMessageRoundTrips) {
    // The indexes come from the variant's size, so a message added to Message is tested without a
    // change here.
    CheckAll(std::make_index_sequence<std::variant_size_v<Message>>());
}

// A quote nobody filled keeps every bit set across the wire, and its size stays the terminal's 104 bytes.
TEST(WireCodec, UnfilledQuoteFieldsKeepEveryBitSet) {
    QuotePushMessage push;
    push.quote.nCodeId = 3223601;
    push.quote.fSell = 2345.5f;
    const auto bytes = EncodeFrame(push, 0);
    wire::Frame frame;
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame), Verdict::Ok);
    const FeedQuote& q = std::get<QuotePushMessage>(frame.body).quote;
    EXPECT_TRUE(IsNoValue(q.fPreClose));
    EXPECT_TRUE(IsNoValue(q.fBuy));
    EXPECT_TRUE(IsNoValue(q.kind.forex.fLowestSell));
    EXPECT_EQ(q.dwTypeWord, kNoValueBits);
    // 2345.5 has an exact float form, so plain equality holds.
    EXPECT_EQ(q.fSell, 2345.5f);
    EXPECT_EQ(q.nCodeId, 3223601);
}

// The encoder cuts a text and a list to their bounds (at a character boundary), so it never writes a frame the
// decoder refuses.
TEST(WireCodec, EncoderCutsTextsAndListsToTheirBounds) {
    DictionaryMessage dict;
    dict.entries.resize(1);
    for (char16_t& c : dict.entries[0].szCode)
        c = u'A'; // no terminator: 25 units where 24 fit
    dict.entries[0].szNameGB[38] = u'名';
    // Only the pair's first half would fit at index 39, so the encoder has to drop both halves,
    // leaving 39 units.
    dict.entries[0].szNameGB[39] = 0xD83D; // a pair across the bound of 40
    dict.entries[0].szNameGB[40] = 0xDCB0;
    for (int i = 0; i < 38; ++i)
        dict.entries[0].szNameGB[i] = u'a';
    SubscribeMessage sub;
    sub.codes.assign(200, 7);

    wire::Frame frame;
    auto bytes = EncodeFrame(dict, 0);
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame), Verdict::Ok);
    // This refers into frame, which the second DecodeFrame below fills anew, so the checks on e
    // must come before it.
    const DictEntry& e = std::get<DictionaryMessage>(frame.body).entries[0];
    EXPECT_EQ(std::u16string(e.szCode), std::u16string(24, u'A'));
    EXPECT_EQ(std::u16string(e.szNameGB), std::u16string(38, u'a') + u"名");

    bytes = EncodeFrame(sub, 0);
    ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame), Verdict::Ok);
    EXPECT_EQ(std::get<SubscribeMessage>(frame.body).codes.size(), kMaxSubscribeCodes);
}

// Malformed frames, one row each: the decoder names the fault.
TEST(WireCodec, MalformedFramesGetTheirVerdict) {
    std::vector<std::uint8_t> bigCount;
    PutU32(bigCount, 100); // 100 codes announced, 8 bytes follow
    PutU32(bigCount, 1);
    PutU32(bigCount, 2);
    std::vector<std::uint8_t> overBound;
    // All 129 codes are present, so only the bound can be at fault.
    PutU32(overBound, 129);
    overBound.resize(4 + 129 * 4);
    std::vector<std::uint8_t> cutQuote = EncodeFrame(QuotePushMessage{}, 0);
    cutQuote.resize(cutQuote.size() - 3);
    // The length is rewritten to match the shortened frame; otherwise the decoder would report a
    // length mismatch instead of the missing field bytes.
    const std::uint32_t cutLength = static_cast<std::uint32_t>(cutQuote.size() - 4);
    std::memcpy(cutQuote.data(), &cutLength, 4);
    std::vector<std::uint8_t> overCap = RawFrame(kCodeHeartbeat, 0, {});
    // With its own four bytes added, this length makes a frame one byte over the cap. The buffer
    // holds just 10 bytes, so the cap must be tested before the length is compared with them.
    const std::uint32_t capLength = static_cast<std::uint32_t>(kFrameCap - 3);
    std::memcpy(overCap.data(), &capLength, 4);
    std::vector<std::uint8_t> tinyLength = RawFrame(kCodeHeartbeat, 0, {});
    // The code and the sequence number alone take 6 bytes, so 5 is the largest length that is too
    // small.
    const std::uint32_t five = 5;
    std::memcpy(tinyLength.data(), &five, 4);
    std::vector<std::uint8_t> mismatch = RawFrame(kCodeHeartbeat, 0, {});
    mismatch.push_back(0);
    std::vector<std::uint8_t> dictName;
    PutU32(dictName, 1);
    dictName.resize(dictName.size() + 16, 0); // code id, type word, digits, short, groups, byte
    // The code must come before the name, as the decoder reads them in that order; the name is one
    // character over its bound.
    for (const auto& t : {Text("AU"), Text(std::string(41, 'a'))})
        dictName.insert(dictName.end(), t.begin(), t.end());

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Verdict verdict;
    } cases[] = {
        {"three bytes", {6, 0, 0}, Verdict::ShortHeader},
        {"length field only", {6, 0, 0, 0, 2, 0}, Verdict::ShortHeader},
        {"length below the header", tinyLength, Verdict::ShortHeader},
        {"length over the cap", overCap, Verdict::OverCap},
        {"length disagrees with the bytes", mismatch, Verdict::LengthMismatch},
        {"unknown code", RawFrame(0x7777, 0, {}), Verdict::UnknownCode},
        {"quote cut short", cutQuote, Verdict::FieldPastFrame},
        {"text length past the frame", RawFrame(kCodeLogin, 0, {40, 0, 0, 0, 'a'}), Verdict::FieldPastFrame},
        {"count beyond the bytes", RawFrame(kCodeSubscribe, 0, bigCount), Verdict::CountBeyondBytes},
        {"count over the bound", RawFrame(kCodeSubscribe, 0, overBound), Verdict::CountOverBound},
        {"login name over 80", RawFrame(kCodeLogin, 0, Text(std::string(81, 'n'))), Verdict::TextOverBound},
        {"dictionary name over 40", RawFrame(kCodeDictionary, 0, dictName), Verdict::TextOverBound},
        {"broken sequence", RawFrame(kCodeLogin, 0, Text("\xC3\x28")), Verdict::TextNotUtf8},
        {"overlong form", RawFrame(kCodeLogin, 0, Text("\xC0\xAF")), Verdict::TextNotUtf8},
        {"surrogate", RawFrame(kCodeLogin, 0, Text("\xED\xA0\x80")), Verdict::TextNotUtf8},
        {"cut character", RawFrame(kCodeLogin, 0, Text("\xE9\xBB")), Verdict::TextNotUtf8},
        {"trailing bytes", RawFrame(kCodeHeartbeat, 0, {0}), Verdict::TrailingBytes},
        {"hello cut short", RawFrame(kCodeHello, 0, {1, 0, 1, 1, 9}), Verdict::FieldPastFrame},
        {"hello with a byte left", RawFrame(kCodeHello, 0, {1, 0, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
         Verdict::TrailingBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wire::Frame frame;
        EXPECT_EQ(DecodeFrame(c.bytes.data(), c.bytes.size(), frame), c.verdict) << VerdictText(c.verdict);
    }
}

// A list count is checked against the bytes before anything is allocated: a huge count in a tiny frame is
// refused without a large allocation.
TEST(WireCodec, HugeCountIsRefusedBeforeAllocating) {
    std::vector<std::uint8_t> payload;
    // This count breaks the bound and also exceeds the bytes present, so the expected verdict
    // fixes the order: bound first, then bytes.
    PutU32(payload, 0xFFFFFFFFu);
    const auto bytes = RawFrame(kCodeDictionary, 0, payload);
    wire::Frame frame;
    EXPECT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame), Verdict::CountOverBound);
    std::vector<std::uint8_t> bars;
    PutU32(bars, 1);
    PutU32(bars, 35);
    PutU32(bars, 0);
    PutU32(bars, 30000); // 30,000 bars announced, none present
    const auto barBytes = RawFrame(kCodeBarPage, 0, bars);
    EXPECT_EQ(DecodeFrame(barBytes.data(), barBytes.size(), frame), Verdict::CountBeyondBytes);
}
