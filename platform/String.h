#pragma once

// CString: the program's text type. UTF-16 (std::u16string inside), with the operations and
// index rules the class-library string has: indexes and counts are in UTF-16 units, out-of-range
// indexes and counts are clamped rather than faulting.
//
// Format/AppendFormat are a type-checked printf of the Windows wide dialect:
//   %s   a CString, std::u16string or wide text (char16_t*); %ls and %ws the same
//   %S   narrow UTF-8 text (char*, std::string); %hs the same
//   %c   a character (any integer or char16_t), %d %i %u %x %X %o integers,
//   %f %e %E %g %G floating point (always with '.' as the decimal point, whatever the locale),
//   %p a pointer, %% a percent sign.
//   Length prefixes h, l, ll, I64, I32, I, z, j, t and L are accepted; flags - + 0 space #,
//   a width and a precision (either may be '*', taken from the next int argument).
// Each argument is checked against its conversion when the text is formatted. A missing argument
// or one of the wrong kind (a number for %s, text for %d, an integer for %f, ...) never reads
// memory it shouldn't: that conversion prints a single "?" and formatting goes on.
// Integers print their true value: a narrower argument is widened as C would (a negative
// value shown with %x or %u in 32 bits, or in 64 bits with ll/I64), a 64-bit argument given to a
// 32-bit conversion is shown in full rather than cut.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Types.h"

class CString;

namespace tessera_format {

// One Format argument, classified by what it holds.
struct Arg {
    enum Kind : unsigned char { None, Signed, Unsigned, Floating, WideText, NarrowText, Pointer };
    Kind kind = None;
    unsigned char bytes = 0;  // width of an integer argument in bytes
    unsigned long long u = 0; // an integer, signed ones in two's complement
    double d = 0;
    const void* p = nullptr;
    std::size_t len = 0; // length of a text argument; npos means "up to the terminating zero"
};

template <class T> Arg MakeArg(const T& v) {
    using U = std::remove_cv_t<T>;
    Arg a;
    if constexpr (std::is_same_v<U, bool>) {
        a.kind = Arg::Signed;
        a.bytes = sizeof(int);
        a.u = v ? 1 : 0;
    } else if constexpr (std::is_enum_v<U>) {
        using B = std::underlying_type_t<U>;
        return MakeArg(static_cast<B>(v));
    } else if constexpr (std::is_integral_v<U>) {
        if constexpr (std::is_signed_v<U>) {
            a.kind = Arg::Signed;
            a.u = static_cast<unsigned long long>(static_cast<long long>(v));
        } else {
            a.kind = Arg::Unsigned;
            a.u = static_cast<unsigned long long>(v);
        }
        a.bytes = sizeof(U) < sizeof(int) ? sizeof(int) : sizeof(U);
    } else if constexpr (std::is_floating_point_v<U>) {
        a.kind = Arg::Floating;
        a.d = static_cast<double>(v);
    } else if constexpr (std::is_same_v<U, const char16_t*> || std::is_same_v<U, char16_t*>) {
        a.kind = Arg::WideText;
        a.p = v;
        a.len = std::u16string_view::npos;
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        a.kind = Arg::NarrowText;
        a.p = v;
        a.len = std::string_view::npos;
    } else if constexpr (std::is_same_v<U, std::u16string> || std::is_same_v<U, std::u16string_view>) {
        a.kind = Arg::WideText;
        a.p = v.data();
        a.len = v.size();
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        a.kind = Arg::NarrowText;
        a.p = v.data();
        a.len = v.size();
    } else if constexpr (std::is_same_v<U, CString>) {
        a.kind = Arg::WideText;
        a.p = v.GetString();
        a.len = static_cast<std::size_t>(v.GetLength());
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        a.kind = Arg::Pointer;
    } else if constexpr (std::is_pointer_v<U> && std::is_function_v<std::remove_pointer_t<U>>) {
        a.kind = Arg::Pointer;
        a.p = reinterpret_cast<const void*>(v);
    } else if constexpr (std::is_pointer_v<U>) {
        a.kind = Arg::Pointer;
        a.p = const_cast<const void*>(static_cast<const volatile void*>(v));
    }
    // Anything else stays None and prints "?".
    return a;
}

// Character arrays (literals and fixed buffers): the text before the first zero, never past the array's end.
template <std::size_t N> Arg MakeArg(const char16_t (&v)[N]) {
    Arg a;
    a.kind = Arg::WideText;
    a.p = v;
    a.len = std::u16string_view(v, N).find(u'\0');
    if (a.len == std::u16string_view::npos)
        a.len = N;
    return a;
}
template <std::size_t N> Arg MakeArg(const char (&v)[N]) {
    Arg a;
    a.kind = Arg::NarrowText;
    a.p = v;
    a.len = std::string_view(v, N).find('\0');
    if (a.len == std::string_view::npos)
        a.len = N;
    return a;
}

// Appends the formatted text to out. Never throws; never reads past the given arguments.
void FormatInto(std::u16string& out, const char16_t* fmt, const Arg* args, std::size_t count);

} // namespace tessera_format

class CString {
public:
    typedef char16_t XCHAR;
    typedef const char16_t* PCXSTR;

    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char16_t* psz);
    CString(const char16_t* pch, int nLength);
    // UTF-8 text; invalid sequences become U+FFFD.
    CString(const char* pszUtf8);
    CString(const char* pchUtf8, int nLength);
    CString(char16_t ch, int nRepeat = 1);
    CString(const std::u16string& s) : m_str(s) {}
    CString(std::u16string&& s) noexcept : m_str(std::move(s)) {}
    explicit CString(std::u16string_view s) : m_str(s) {}
    explicit CString(const std::string& utf8);
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char16_t* psz);
    CString& operator=(const char* pszUtf8);
    CString& operator=(char16_t ch);
    CString& operator=(const std::u16string& s);
    CString& operator=(std::u16string&& s) noexcept;

    CString& operator+=(const CString& s);
    CString& operator+=(const char16_t* psz);
    CString& operator+=(const char* pszUtf8);
    CString& operator+=(char16_t ch);

    // Length and content.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // The character at nIndex; 0 when nIndex is outside the text.
    char16_t GetAt(int nIndex) const;
    // Sets the character at nIndex; ignored when nIndex is outside the text.
    void SetAt(int nIndex, char16_t ch);
    char16_t operator[](int nIndex) const { return GetAt(nIndex); }
    const char16_t* GetString() const { return m_str.c_str(); }
    operator const char16_t*() const { return m_str.c_str(); }
    const std::u16string& str() const { return m_str; }
    void Append(const char16_t* psz);
    void Append(const char16_t* psz, int nLength);
    void AppendChar(char16_t ch) { m_str.push_back(ch); }

    // Extraction (counts are clamped to the text).
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString Mid(int iFirst) const;
    CString Mid(int iFirst, int nCount) const;
    CString SpanIncluding(const char16_t* pszCharSet) const;
    CString SpanExcluding(const char16_t* pszCharSet) const;
    // The next token after iStart, skipping leading delimiters; iStart moves past the token's delimiter.
    // When no token is left: returns an empty string and sets iStart to -1.
    CString Tokenize(const char16_t* pszTokens, int& iStart) const;

    // Search: index of the first match at or after iStart, or -1.
    int Find(char16_t ch, int iStart = 0) const;
    int Find(const char16_t* pszSub, int iStart = 0) const;
    int ReverseFind(char16_t ch) const;
    int FindOneOf(const char16_t* pszCharSet) const;

    // Editing. Replace and Remove return the number of replacements/removals; Insert and Delete the new length.
    int Replace(char16_t chOld, char16_t chNew);
    int Replace(const char16_t* pszOld, const char16_t* pszNew);
    int Remove(char16_t ch);
    int Insert(int iIndex, char16_t ch);
    int Insert(int iIndex, const char16_t* psz);
    int Delete(int iIndex, int nCount = 1);

    // Trimming: white space (space, tab, CR, LF, VT, FF and the other Unicode spaces) or the given characters.
    CString& Trim();
    CString& Trim(char16_t chTarget);
    CString& Trim(const char16_t* pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char16_t chTarget);
    CString& TrimLeft(const char16_t* pszTargets);
    CString& TrimRight();
    CString& TrimRight(char16_t chTarget);
    CString& TrimRight(const char16_t* pszTargets);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Ordinal comparison by UTF-16 unit (<0, 0, >0); CompareNoCase folds letters to lower case first.
    int Compare(const char16_t* psz) const;
    int CompareNoCase(const char16_t* psz) const;

    // A writable buffer of at least nMinBufLength characters plus a terminating zero. After writing,
    // ReleaseBuffer(n) sets the length to n, or to the text before the first zero when n is -1.
    char16_t* GetBuffer(int nMinBufLength);
    char16_t* GetBuffer() { return m_str.data(); }
    void ReleaseBuffer(int nNewLength = -1);

    // printf of the Windows wide dialect, type-checked (see the top of this file).
    template <class... Args> void Format(const char16_t* pszFormat, const Args&... args) {
        // Formatted aside first: an argument may be this string itself.
        std::u16string out;
        FormatTo(out, pszFormat, args...);
        m_str.swap(out);
    }
    template <class... Args> void AppendFormat(const char16_t* pszFormat, const Args&... args) {
        std::u16string out;
        FormatTo(out, pszFormat, args...);
        m_str += out;
    }

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char16_t* b);
    friend CString operator+(const char16_t* a, const CString& b);
    friend CString operator+(const CString& a, char16_t b);
    friend CString operator+(char16_t a, const CString& b);
    friend CString operator+(CString&& a, const CString& b);
    friend CString operator+(CString&& a, const char16_t* b);
    friend CString operator+(CString&& a, char16_t b);

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char16_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char16_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_str != b.m_str; }
    friend bool operator!=(const CString& a, const char16_t* b) { return a.Compare(b) != 0; }
    friend bool operator!=(const char16_t* a, const CString& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }
    friend bool operator<(const CString& a, const char16_t* b) { return a.Compare(b) < 0; }
    friend bool operator<(const char16_t* a, const CString& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.m_str > b.m_str; }
    friend bool operator>(const CString& a, const char16_t* b) { return a.Compare(b) > 0; }
    friend bool operator>(const char16_t* a, const CString& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.m_str <= b.m_str; }
    friend bool operator<=(const CString& a, const char16_t* b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const char16_t* a, const CString& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.m_str >= b.m_str; }
    friend bool operator>=(const CString& a, const char16_t* b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const char16_t* a, const CString& b) { return b.Compare(a) <= 0; }

private:
    template <class... Args> static void FormatTo(std::u16string& out, const char16_t* pszFormat, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            tessera_format::FormatInto(out, pszFormat, nullptr, 0);
        } else {
            const tessera_format::Arg list[] = {tessera_format::MakeArg(args)...};
            tessera_format::FormatInto(out, pszFormat, list, sizeof...(Args));
        }
    }

    std::u16string m_str;
};

template <> struct std::hash<CString> {
    std::size_t operator()(const CString& s) const noexcept { return std::hash<std::u16string>()(s.str()); }
};
