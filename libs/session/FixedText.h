#pragma once

// Fixed-width narrow text of the session records (N bytes, code page 936): whatever is stored is cut to N - 1
// bytes so the field always ends in a zero byte, as the records' char[N] fields do.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N> struct FixedText {
    static_assert(N > 0, "a fixed text holds at least its terminator");
    char sz[N] = {};

    // Stores the bytes up to the first zero byte, at most N - 1 of them (a longer text is cut).
    void Set(std::string_view text) {
        const std::size_t end = text.find('\0');
        if (end != std::string_view::npos)
            text = text.substr(0, end);
        const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
        std::memcpy(sz, text.data(), n);
        std::memset(sz + n, 0, N - n);
    }
    FixedText& operator=(std::string_view text) {
        Set(text);
        return *this;
    }
    // The text up to its terminator (never past N - 1 bytes, even when the field was written directly).
    std::string Get() const { return std::string(sz, ::strnlen(sz, N - 1)); }
    const char* c_str() const { return sz; }
    bool IsEmpty() const { return sz[0] == 0; }
    static constexpr std::size_t Capacity() { return N - 1; }
};
