#pragma once

// The field lists of the wire. Every record and message names its fields once, in a Schema specialisation:
// (name, member, bound) in wire order. The encoder, the decoder, the description that docs/protocol.md is
// checked against and the fuzz target all walk that one list, so a record cannot be read in another order than
// it is written.
//
// Field encodings (all little-endian):
//   u8 u16 i16 u32 i32 u64 i64 f32 f64   the value's bytes (floats by bit pattern, so "no value", all bits set,
//          survives)
//   text   u32 byte length + UTF-8; the bound is the most UTF-16 units the text may hold (a char16_t[N] member
//          holds at most N - 1 and is zero-terminated)
//   bytes[N]  exactly N raw bytes
//   E[N]   exactly N elements in place (a fixed array of numbers, texts or records)
//   list<E>  u32 count + count elements; the bound is the most elements
//   a record  its own fields in place
//
// The decoder checks every step against the bytes present and never sizes an allocation by a peer's number
// before checking it against those bytes. The encoder cuts a text or a list to its bound, so it never writes a
// frame the decoder would refuse.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "wire/Utf.h"
#include "wire/Verdict.h"

namespace wire {

static_assert(std::endian::native == std::endian::little, "the wire is little-endian and so is every target host");

// One field of a field list.
template <class T, class M> struct Field {
    const char* name;
    M T::*member;
    std::uint32_t bound; // texts: most UTF-16 units (0: the array's size - 1); lists: most elements
};

template <class T, class M> constexpr Field<T, M> F(const char* name, M T::*member, std::uint32_t bound = 0) {
    return {name, member, bound};
}

// Specialised for every record and message: static constexpr const char* kName; static constexpr auto kFields.
// A message adds its kCode and, when the same code means another message the other way, kSender.
template <class T> struct Schema;

// Who sends a message. Codes of the market side mean one message whichever way they travel; the trading session
// reuses a request's code for its answer (an order request and the order it made are both 0x1701), so its
// messages are told apart by their sender.
enum class Sender : std::uint8_t { Any, Client, Server };

template <class T, class = void> struct HasSchema : std::false_type {};
template <class T> struct HasSchema<T, std::void_t<decltype(Schema<T>::kFields)>> : std::true_type {};

// One row of a field list as docs/protocol.md shows it.
struct FieldInfo {
    std::string name;
    std::string type;
    std::uint32_t bound = 0; // 0: none
};

// ---- writing --------------------------------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}
    template <class V> void Put(V value) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        m_out.insert(m_out.end(), p, p + sizeof(V));
    }
    void PutRaw(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), p, p + n);
    }
    std::vector<std::uint8_t>& Out() { return m_out; }

private:
    std::vector<std::uint8_t>& m_out;
};

// ---- reading --------------------------------------------------------------------------------------------------

// Reads fields out of one frame's payload. The first failure sticks: later reads do nothing.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_p(data), m_end(data + size) {}
    bool Ok() const { return m_verdict == Verdict::Ok; }
    Verdict GetVerdict() const { return m_verdict; }
    void Fail(Verdict verdict) {
        if (m_verdict == Verdict::Ok)
            m_verdict = verdict;
    }
    std::size_t Left() const { return static_cast<std::size_t>(m_end - m_p); }
    bool Take(void* dst, std::size_t n) {
        if (!Ok())
            return false;
        if (Left() < n) {
            Fail(Verdict::FieldPastFrame);
            return false;
        }
        std::memcpy(dst, m_p, n);
        m_p += n;
        return true;
    }
    // A view of the next n bytes, or null (and FieldPastFrame) when they are not there.
    const std::uint8_t* Span(std::size_t n) {
        if (!Ok())
            return nullptr;
        if (Left() < n) {
            Fail(Verdict::FieldPastFrame);
            return nullptr;
        }
        const std::uint8_t* p = m_p;
        m_p += n;
        return p;
    }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    Verdict m_verdict = Verdict::Ok;
};

// ---- per-type codecs ------------------------------------------------------------------------------------------

namespace detail {

template <class V> struct IsVector : std::false_type {};
template <class E> struct IsVector<std::vector<E>> : std::true_type {};

template <class V> constexpr bool kScalar = std::is_arithmetic_v<V> && !std::is_same_v<V, bool>;

// A char16_t[N] member is a text and a u8[N] member raw bytes; any other array is N elements in place.
template <class V> constexpr bool kTextArray = std::is_array_v<V>&& std::is_same_v<std::remove_extent_t<V>, char16_t>;
template <class V>
constexpr bool kByteArray = std::is_array_v<V>&& std::is_same_v<std::remove_extent_t<V>, std::uint8_t>;
template <class V> constexpr bool kElementArray = std::is_array_v<V> && !kTextArray<V> && !kByteArray<V>;

template <class V> constexpr const char* ScalarName() {
    if constexpr (std::is_same_v<V, std::uint8_t>)
        return "u8";
    else if constexpr (std::is_same_v<V, std::uint16_t>)
        return "u16";
    else if constexpr (std::is_same_v<V, std::int16_t>)
        return "i16";
    else if constexpr (std::is_same_v<V, std::uint32_t>)
        return "u32";
    else if constexpr (std::is_same_v<V, std::int32_t>)
        return "i32";
    else if constexpr (std::is_same_v<V, std::uint64_t>)
        return "u64";
    else if constexpr (std::is_same_v<V, std::int64_t>)
        return "i64";
    else if constexpr (std::is_same_v<V, float>)
        return "f32";
    else if constexpr (std::is_same_v<V, double>)
        return "f64";
    else
        static_assert(sizeof(V) == 0, "no wire encoding for this scalar type");
}

// The fewest bytes a value of type V takes on the wire (lists and texts: their count).
template <class V> constexpr std::size_t MinWireSize();

template <class R> constexpr std::size_t MinRecordSize() {
    return std::apply(
        [](auto... field) {
            return (std::size_t{0} + ... +
                    MinWireSize<std::remove_cvref_t<decltype(std::declval<R>().*field.member)>>());
        },
        Schema<R>::kFields);
}

template <class V> constexpr std::size_t MinWireSize() {
    if constexpr (kScalar<V>)
        return sizeof(V);
    else if constexpr (kByteArray<V>)
        return std::extent_v<V>;
    else if constexpr (kElementArray<V>)
        return std::extent_v<V> * MinWireSize<std::remove_extent_t<V>>();
    else if constexpr (std::is_array_v<V> || std::is_same_v<V, std::string> || IsVector<V>::value)
        return 4;
    else
        return MinRecordSize<V>();
}

template <class V> void EncodeValue(Writer& w, const V& value, std::uint32_t bound);
template <class V> void DecodeValue(Reader& r, V& value, std::uint32_t bound);
template <class V> std::string TypeName();

template <class R> void EncodeRecord(Writer& w, const R& record) {
    std::apply([&](auto... field) { (EncodeValue(w, record.*field.member, field.bound), ...); }, Schema<R>::kFields);
}

template <class R> void DecodeRecord(Reader& r, R& record) {
    std::apply([&](auto... field) { (DecodeValue(r, record.*field.member, field.bound), ...); }, Schema<R>::kFields);
}

template <std::size_t N> constexpr std::uint32_t TextBound(std::uint32_t bound) {
    return bound != 0 && bound < N - 1 ? bound : static_cast<std::uint32_t>(N - 1);
}

template <class V> void EncodeValue(Writer& w, const V& value, std::uint32_t bound) {
    if constexpr (kScalar<V>) {
        w.Put(value);
    } else if constexpr (kByteArray<V>) {
        w.PutRaw(value, std::extent_v<V>);
    } else if constexpr (kElementArray<V>) {
        for (const auto& element : value)
            EncodeValue(w, element, bound);
    } else if constexpr (std::is_array_v<V> && std::is_same_v<std::remove_extent_t<V>, char16_t>) {
        constexpr std::size_t N = std::extent_v<V>;
        std::size_t n = 0;
        while (n < N && value[n] != 0)
            ++n;
        AppendUtf8Text(w.Out(), value, n, TextBound<N>(bound));
    } else if constexpr (std::is_same_v<V, std::string>) {
        AppendUtf8Text(w.Out(), value.data(), value.size(), bound);
    } else if constexpr (IsVector<V>::value) {
        const std::uint32_t count = value.size() > bound ? bound : static_cast<std::uint32_t>(value.size());
        w.Put(count);
        for (std::uint32_t i = 0; i < count; ++i)
            EncodeValue(w, value[i], 0);
    } else {
        EncodeRecord(w, value);
    }
}

template <class V> void DecodeValue(Reader& r, V& value, std::uint32_t bound) {
    if constexpr (kScalar<V>) {
        r.Take(&value, sizeof(V));
    } else if constexpr (kByteArray<V>) {
        r.Take(value, std::extent_v<V>);
    } else if constexpr (kElementArray<V>) {
        for (auto& element : value)
            DecodeValue(r, element, bound);
    } else if constexpr (std::is_array_v<V> && std::is_same_v<std::remove_extent_t<V>, char16_t>) {
        constexpr std::size_t N = std::extent_v<V>;
        std::uint32_t length = 0;
        if (!r.Take(&length, 4))
            return;
        const std::uint8_t* bytes = r.Span(length);
        if (!bytes)
            return;
        std::size_t units = 0;
        const Verdict verdict = Utf8ToUtf16(bytes, length, value, TextBound<N>(bound), units);
        if (verdict != Verdict::Ok)
            return r.Fail(verdict);
        std::fill(value + units, value + N, u'\0');
    } else if constexpr (std::is_same_v<V, std::string>) {
        std::uint32_t length = 0;
        if (!r.Take(&length, 4))
            return;
        const std::uint8_t* bytes = r.Span(length);
        if (!bytes)
            return;
        const Verdict verdict = CheckUtf8(bytes, length, bound);
        if (verdict != Verdict::Ok)
            return r.Fail(verdict);
        value.assign(reinterpret_cast<const char*>(bytes), length);
    } else if constexpr (IsVector<V>::value) {
        using E = typename V::value_type;
        std::uint32_t count = 0;
        if (!r.Take(&count, 4))
            return;
        if (count > bound)
            return r.Fail(Verdict::CountOverBound);
        if (static_cast<std::uint64_t>(count) * MinWireSize<E>() > r.Left())
            return r.Fail(Verdict::CountBeyondBytes);
        value.clear();
        value.resize(count);
        for (std::uint32_t i = 0; i < count && r.Ok(); ++i)
            DecodeValue(r, value[i], 0);
    } else {
        DecodeRecord(r, value);
    }
}

template <class V> std::string TypeName() {
    if constexpr (kScalar<V>)
        return ScalarName<V>();
    else if constexpr (kByteArray<V>)
        return "bytes[" + std::to_string(std::extent_v<V>) + "]";
    else if constexpr (kElementArray<V>)
        return TypeName<std::remove_extent_t<V>>() + "[" + std::to_string(std::extent_v<V>) + "]";
    else if constexpr (std::is_array_v<V> || std::is_same_v<V, std::string>)
        return "text";
    else if constexpr (IsVector<V>::value)
        return "list<" + TypeName<typename V::value_type>() + ">";
    else
        return Schema<V>::kName;
}

template <class V> std::uint32_t ShownBound(std::uint32_t bound) {
    if constexpr (std::is_array_v<V> && std::is_same_v<std::remove_extent_t<V>, char16_t>)
        return TextBound<std::extent_v<V>>(bound);
    else
        return bound;
}

} // namespace detail

// Appends the record's fields to out.
template <class R> void EncodeFields(const R& record, std::vector<std::uint8_t>& out) {
    Writer w(out);
    detail::EncodeRecord(w, record);
}

// Reads the record's fields; the reader holds the verdict.
template <class R> void DecodeFields(Reader& r, R& record) {
    detail::DecodeRecord(r, record);
}

// The field list of a record or message, as docs/protocol.md shows it.
template <class R> std::vector<FieldInfo> DescribeFields() {
    std::vector<FieldInfo> rows;
    std::apply(
        [&](auto... field) {
            (rows.push_back(FieldInfo{
                 field.name, detail::TypeName<std::remove_cvref_t<decltype(std::declval<R>().*field.member)>>(),
                 detail::ShownBound<std::remove_cvref_t<decltype(std::declval<R>().*field.member)>>(field.bound)}),
             ...);
        },
        Schema<R>::kFields);
    return rows;
}

} // namespace wire
