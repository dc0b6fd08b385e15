#pragma once

// Copies a session record between the wire's instantiation (UTF-8 std::string texts) and the terminal's (CString
// texts, FixedText<N> narrow texts in code page 936), field by field through the record's field list: both are the
// same template of wire/SessionRecords.h, so their field lists run in step.
//
// Towards the terminal a narrow text must fit its field whole: a text whose code-page-936 form is longer than the
// field holds fails the copy (false), so no record is handed out cut or half filled. Towards the wire texts are
// cut to their bounds by the encoder.

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Encoding.h"
#include "platform/String.h"
#include "session/FixedText.h"
#include "wire/Schema.h"

namespace session {

template <class From, class To> bool ConvertRecord(const From& from, To& to);

namespace detail {

template <class T> struct IsFixedText : std::false_type {};
template <std::size_t N> struct IsFixedText<FixedText<N>> : std::true_type {};

template <class V> struct IsVector : std::false_type {};
template <class E> struct IsVector<std::vector<E>> : std::true_type {};

template <class From, class To> bool ConvertValue(const From& from, To& to) {
    if constexpr (std::is_same_v<From, To> && (wire::detail::kScalar<From> || wire::detail::kByteArray<From>)) {
        if constexpr (std::is_array_v<From>)
            std::copy(std::begin(from), std::end(from), std::begin(to));
        else
            to = from;
        return true;
    } else if constexpr (std::is_array_v<From>) {
        for (std::size_t i = 0; i < std::extent_v<From>; ++i)
            if (!ConvertValue(from[i], to[i]))
                return false;
        return true;
    } else if constexpr (std::is_same_v<From, std::string> && std::is_same_v<To, CString>) {
        to = Utf8ToCString(from);
        return true;
    } else if constexpr (std::is_same_v<From, CString> && std::is_same_v<To, std::string>) {
        to = CStringToUtf8(from);
        return true;
    } else if constexpr (std::is_same_v<From, std::string> && IsFixedText<To>::value) {
        const std::string ansi = CStringToAnsi(Utf8ToCString(from));
        if (ansi.size() > To::Capacity() || ansi.find('\0') != std::string::npos)
            return false;
        to.Set(ansi);
        return true;
    } else if constexpr (IsFixedText<From>::value && std::is_same_v<To, std::string>) {
        to = CStringToUtf8(AnsiToCString(from.Get()));
        return true;
    } else if constexpr (std::is_same_v<From, std::string> && std::is_same_v<To, std::string>) {
        to = from;
        return true;
    } else if constexpr (IsVector<From>::value) {
        to.clear();
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i)
            if (!ConvertValue(from[i], to[i]))
                return false;
        return true;
    } else {
        return ConvertRecord(from, to);
    }
}

template <class From, class To, std::size_t... I>
bool ConvertFields(const From& from, To& to, std::index_sequence<I...>) {
    constexpr auto fromFields = wire::Schema<From>::kFields;
    constexpr auto toFields = wire::Schema<To>::kFields;
    return (ConvertValue(from.*(std::get<I>(fromFields).member), to.*(std::get<I>(toFields).member)) && ...);
}

} // namespace detail

// Copies every field of from into to; false when a text does not fit the terminal's field (to is then not to be
// used).
template <class From, class To> bool ConvertRecord(const From& from, To& to) {
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(wire::Schema<From>::kFields)>>;
    static_assert(n == std::tuple_size_v<std::remove_cvref_t<decltype(wire::Schema<To>::kFields)>>,
                  "both sides of a copy are the same record");
    return detail::ConvertFields(from, to, std::make_index_sequence<n>());
}

} // namespace session
