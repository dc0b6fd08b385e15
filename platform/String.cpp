/*
 * Implements the UTF-16 string class on top of std::u16string, plus the printf engine behind its
 * Format calls. Null text pointers are turned into empty views by View, and integer positions are
 * range-checked or clamped before they become unsigned, so the standard library calls get offsets
 * they accept. UTF-8 input is converted to UTF-16 on the way in. For formatting, the header's
 * templates classify the arguments into an Arg array, FormatInto walks the format text and fills
 * one Directive per conversion, and the Emit functions append the result. An output string and a
 * running argument index are the state carried from one directive to the next.
 */
#include "platform/String.h"

#include <QChar>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/Encoding.h"

namespace {

// The view borrows p's memory and ends at the first zero, so it must not outlive p or a change to
// the string p points into. Null reads as empty text, which spares the callers a check of their
// own.
std::u16string_view View(const char16_t* p) {
    return p ? std::u16string_view(p) : std::u16string_view();
}

// ASCII is settled without Qt: blank, or the control range from tab to carriage return (9 to 13).
// Only units from 0x80 up are looked up in Qt's Unicode tables, which also count the no-break
// space U+00A0 as a space.
bool IsSpace(char16_t c) {
    if (c == u' ' || (c >= u'\t' && c <= u'\r'))
        return true;
    if (c < 0x80)
        return false;
    return QChar(c).isSpace();
}

// Maps one unit to one unit, so text never changes length. A surrogate is half of a character and
// has no case by itself, so it is returned untouched; letters outside the 16-bit range therefore
// keep their case.
char16_t ToUpper(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (QChar::isSurrogate(c))
        return c;
    return QChar(c).toUpper().unicode();
}

// Mirror of ToUpper, also used by CompareNoCase to fold both sides.
char16_t ToLower(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (QChar::isSurrogate(c))
        return c;
    return QChar(c).toLower().unicode();
}

// Needs lo <= hi. Callers pass 0 and a length, so the result can be cast to std::size_t without a
// negative number turning into a huge one.
int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

// ---- construction and assignment ----

CString::CString(const char16_t* psz) : m_str(View(psz)) {}

// Takes exactly nLength units, zeros among them included; pch needs no terminator. A null pointer
// or a count of zero or less leaves the string empty.
CString::CString(const char16_t* pch, int nLength) {
    if (pch && nLength > 0)
        m_str.assign(pch, static_cast<std::size_t>(nLength));
}

CString::CString(const char* pszUtf8) {
    if (pszUtf8)
        m_str = Utf8ToUtf16(pszUtf8);
}

CString::CString(const char* pchUtf8, int nLength) {
    if (pchUtf8 && nLength > 0)
        m_str = Utf8ToUtf16(std::string_view(pchUtf8, static_cast<std::size_t>(nLength)));
}

// A zero character is stored like any other: CString(u'\0') has length 1, not 0.
CString::CString(char16_t ch, int nRepeat) {
    if (nRepeat > 0)
        m_str.assign(static_cast<std::size_t>(nRepeat), ch);
}

CString::CString(const std::string& utf8) : m_str(Utf8ToUtf16(utf8)) {}

// Null empties the string. When psz lies between the start of our buffer and its terminator, the
// text is built in a temporary first, because it would otherwise be read while being overwritten.
// std::less is used because the plain < operator gives no reliable order for pointers into
// unrelated memory.
CString& CString::operator=(const char16_t* psz) {
    if (!psz)
        m_str.clear();
    else if (!std::less<const char16_t*>()(psz, m_str.data()) &&
             !std::less<const char16_t*>()(m_str.data() + m_str.size(), psz))
        m_str = std::u16string(psz); // assigning a tail of ourselves
    else
        m_str.assign(psz);
    return *this;
}

CString& CString::operator=(const char* pszUtf8) {
    m_str = pszUtf8 ? Utf8ToUtf16(pszUtf8) : std::u16string();
    return *this;
}

CString& CString::operator=(char16_t ch) {
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator=(const std::u16string& s) {
    m_str = s;
    return *this;
}

CString& CString::operator=(std::u16string&& s) noexcept {
    m_str = std::move(s);
    return *this;
}

// Appending a string to itself works, since std::u16string handles its own content as the source.
CString& CString::operator+=(const CString& s) {
    m_str += s.m_str;
    return *this;
}

CString& CString::operator+=(const char16_t* psz) {
    if (psz)
        m_str += std::u16string(psz); // copy first: psz may point into this string
    return *this;
}

CString& CString::operator+=(const char* pszUtf8) {
    if (pszUtf8)
        m_str += Utf8ToUtf16(pszUtf8);
    return *this;
}

CString& CString::operator+=(char16_t ch) {
    m_str.push_back(ch);
    return *this;
}

void CString::Append(const char16_t* psz) {
    *this += psz;
}

// Like the zero-terminated form, this copies the piece first because psz may point into this
// string. Exactly nLength units are taken, so zeros inside the piece are kept.
void CString::Append(const char16_t* psz, int nLength) {
    if (psz && nLength > 0)
        m_str += std::u16string(psz, static_cast<std::size_t>(nLength));
}

CString operator+(const CString& a, const CString& b) {
    CString r;
    // Room for both parts is reserved up front so that the two copies below don't make the buffer
    // grow twice.
    r.m_str.reserve(a.m_str.size() + b.m_str.size());
    r.m_str = a.m_str;
    r.m_str += b.m_str;
    return r;
}

CString operator+(const CString& a, const char16_t* b) {
    CString r(a);
    // b may point into a: r holds its own copy, so growing r doesn't disturb the text b refers to.
    r.m_str += View(b);
    return r;
}

CString operator+(const char16_t* a, const CString& b) {
    CString r(a);
    r.m_str += b.m_str;
    return r;
}

CString operator+(const CString& a, char16_t b) {
    CString r(a);
    r.m_str.push_back(b);
    return r;
}

CString operator+(char16_t a, const CString& b) {
    CString r(a);
    r.m_str += b.m_str;
    return r;
}

// The overloads taking a temporary append to its buffer and move it out, so a chain such as a + b
// + c keeps extending one string instead of copying the text at each step.
CString operator+(CString&& a, const CString& b) {
    a.m_str += b.m_str;
    return std::move(a);
}

CString operator+(CString&& a, const char16_t* b) {
    // Goes through += rather than appending directly, because b may point into a's own buffer and
    // += copies it first.
    a += b;
    return std::move(a);
}

CString operator+(CString&& a, char16_t b) {
    a.m_str.push_back(b);
    return std::move(a);
}

// ---- access ----

char16_t CString::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetLength())
        return 0;
    return m_str[static_cast<std::size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char16_t ch) {
    if (nIndex >= 0 && nIndex < GetLength())
        m_str[static_cast<std::size_t>(nIndex)] = ch;
}

// ---- extraction ----

CString CString::Left(int nCount) const {
    nCount = Clamp(nCount, 0, GetLength());
    return CString(m_str.substr(0, static_cast<std::size_t>(nCount)));
}

CString CString::Right(int nCount) const {
    nCount = Clamp(nCount, 0, GetLength());
    // The start is counted from the end: Right(2) of "hello" starts at 5 - 2 = 3 and gives "lo".
    // The clamp keeps the subtraction from going below zero.
    return CString(m_str.substr(m_str.size() - static_cast<std::size_t>(nCount)));
}

CString CString::Mid(int iFirst) const {
    // The whole length is more than enough as a count; the two-argument form cuts it to what
    // remains after iFirst.
    return Mid(iFirst, GetLength());
}

CString CString::Mid(int iFirst, int nCount) const {
    // iFirst has to be clamped first, as the limit for nCount depends on it, and substr throws for
    // a start past the end. A negative start becomes 0 without shortening the count: Mid(-2, 3) of
    // "hello" gives "hel".
    iFirst = Clamp(iFirst, 0, GetLength());
    nCount = Clamp(nCount, 0, GetLength() - iFirst);
    return CString(m_str.substr(static_cast<std::size_t>(iFirst), static_cast<std::size_t>(nCount)));
}

CString CString::SpanIncluding(const char16_t* pszCharSet) const {
    // When every unit is in the set the search gives npos, and substr then returns the whole text.
    // A null or empty set gives an empty result, because the first unit is already outside it.
    std::size_t n = m_str.find_first_not_of(View(pszCharSet));
    return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(const char16_t* pszCharSet) const {
    // A null or empty set never matches, so here the whole text is returned.
    std::size_t n = m_str.find_first_of(View(pszCharSet));
    return CString(m_str.substr(0, n));
}

// The position is kept by the caller in iStart, which begins at 0; the string itself is not
// changed. With "a,,b" and ",": the first call returns "a" and sets 2, the second skips the other
// comma, returns "b" and sets 5, and the third finds 5 past the length 4 and sets -1. Empty fields
// are not reported. The last token comes back with iStart still positive, so a loop should stop on
// -1, tested after the call.
CString CString::Tokenize(const char16_t* pszTokens, int& iStart) const {
    const int len = GetLength();
    if (iStart < 0 || iStart >= len) {
        iStart = -1;
        return CString();
    }
    std::u16string_view tokens = View(pszTokens);
    if (tokens.empty()) {
        // No delimiters: the rest is one token, and the next call ends.
        CString r(m_str.substr(static_cast<std::size_t>(iStart)));
        iStart = len + 1;
        return r;
    }
    std::size_t from = m_str.find_first_not_of(tokens, static_cast<std::size_t>(iStart));
    if (from == std::u16string::npos) {
        iStart = -1;
        return CString();
    }
    std::size_t to = m_str.find_first_of(tokens, from);
    if (to == std::u16string::npos)
        to = m_str.size();
    // One past the delimiter. For a token that ends the text this is length + 1, which the range
    // check at the top turns into -1 on the next call.
    iStart = static_cast<int>(to) + 1;
    return CString(m_str.substr(from, to - from));
}

// ---- search ----

int CString::Find(char16_t ch, int iStart) const {
    // A start equal to the length is refused here, as no character can be there.
    if (iStart < 0 || iStart >= GetLength())
        return -1;
    std::size_t i = m_str.find(ch, static_cast<std::size_t>(iStart));
    return i == std::u16string::npos ? -1 : static_cast<int>(i);
}

int CString::Find(const char16_t* pszSub, int iStart) const {
    // Unlike the character search, a start equal to the length is allowed: empty text is found
    // there, and at any other valid start.
    if (!pszSub || iStart < 0 || iStart > GetLength())
        return -1;
    std::size_t i = m_str.find(View(pszSub), static_cast<std::size_t>(iStart));
    return i == std::u16string::npos ? -1 : static_cast<int>(i);
}

int CString::ReverseFind(char16_t ch) const {
    std::size_t i = m_str.rfind(ch);
    return i == std::u16string::npos ? -1 : static_cast<int>(i);
}

int CString::FindOneOf(const char16_t* pszCharSet) const {
    std::u16string_view set = View(pszCharSet);
    if (set.empty())
        return -1;
    std::size_t i = m_str.find_first_of(set);
    return i == std::u16string::npos ? -1 : static_cast<int>(i);
}

// ---- editing ----

int CString::Replace(char16_t chOld, char16_t chNew) {
    int n = 0;
    for (char16_t& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(const char16_t* pszOld, const char16_t* pszNew) {
    // Matches are taken from left to right without overlap, and inserted text is not searched
    // again: replacing "aa" by "a" in "aaa" gives "aa" and returns 1. An empty search text must be
    // refused, since it would match at every position without moving forward.
    std::u16string oldText(View(pszOld)); // copies: either may point into this string
    std::u16string newText(View(pszNew));
    if (oldText.empty())
        return 0;
    std::size_t pos = m_str.find(oldText);
    if (pos == std::u16string::npos)
        return 0;
    // The result is built aside while the old text is still being searched, then swapped in. This
    // takes one pass, where replacing in place would shift the rest of the text for each match.
    std::u16string out;
    out.reserve(m_str.size());
    std::size_t last = 0;
    int n = 0;
    while (pos != std::u16string::npos) {
        out.append(m_str, last, pos - last);
        out += newText;
        last = pos + oldText.size();
        ++n;
        pos = m_str.find(oldText, last);
    }
    out.append(m_str, last, std::u16string::npos);
    m_str.swap(out);
    return n;
}

int CString::Remove(char16_t ch) {
    // std::remove moves the kept units to the front and returns their end; what lies behind it is
    // leftover, and its length is the number removed. Removing 'a' from "banana" leaves "bnn" and
    // returns 3.
    auto it = std::remove(m_str.begin(), m_str.end(), ch);
    int n = static_cast<int>(m_str.end() - it);
    m_str.erase(it, m_str.end());
    return n;
}

int CString::Insert(int iIndex, char16_t ch) {
    // A negative index inserts at the front, one past the end appends.
    iIndex = Clamp(iIndex, 0, GetLength());
    m_str.insert(m_str.begin() + iIndex, ch);
    return GetLength();
}

int CString::Insert(int iIndex, const char16_t* psz) {
    iIndex = Clamp(iIndex, 0, GetLength());
    // The temporary copy is needed because psz may point into this string, whose units are shifted
    // by the insertion. Null inserts nothing.
    m_str.insert(static_cast<std::size_t>(iIndex), std::u16string(View(psz)));
    return GetLength();
}

int CString::Delete(int iIndex, int nCount) {
    // A negative index is moved to 0 but the count stays: Delete(-2, 3) on "abcdef" removes "abc".
    iIndex = std::max(iIndex, 0);
    if (iIndex < GetLength() && nCount > 0) {
        // Comparing against the remaining length, rather than adding index and count, avoids
        // overflow for a very large nCount.
        nCount = std::min(nCount, GetLength() - iIndex);
        m_str.erase(static_cast<std::size_t>(iIndex), static_cast<std::size_t>(nCount));
    }
    return GetLength();
}

// ---- trimming ----

CString& CString::TrimLeft() {
    std::size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    std::size_t n = m_str.size();
    while (n > 0 && IsSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::Trim() {
    // The right end goes first, so that the erase at the front has fewer units to shift.
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft(char16_t chTarget) {
    std::size_t i = m_str.find_first_not_of(chTarget);
    // npos means the text consists of nothing but the target, so all of it goes.
    m_str.erase(0, i == std::u16string::npos ? m_str.size() : i);
    return *this;
}

CString& CString::TrimRight(char16_t chTarget) {
    std::size_t i = m_str.find_last_not_of(chTarget);
    // i is the last unit to keep, hence the + 1. The npos case needs its own branch for text made
    // up wholly of the target.
    m_str.resize(i == std::u16string::npos ? 0 : i + 1);
    return *this;
}

CString& CString::Trim(char16_t chTarget) {
    return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::TrimLeft(const char16_t* pszTargets) {
    std::u16string targets(View(pszTargets));
    // With no targets there is nothing to trim, and null counts as no targets.
    if (targets.empty())
        return *this;
    std::size_t i = m_str.find_first_not_of(targets);
    m_str.erase(0, i == std::u16string::npos ? m_str.size() : i);
    return *this;
}

CString& CString::TrimRight(const char16_t* pszTargets) {
    std::u16string targets(View(pszTargets));
    if (targets.empty())
        return *this;
    std::size_t i = m_str.find_last_not_of(targets);
    m_str.resize(i == std::u16string::npos ? 0 : i + 1);
    return *this;
}

CString& CString::Trim(const char16_t* pszTargets) {
    // This copy must outlive both calls: pszTargets may point into this string, and TrimRight
    // changes the string before TrimLeft reads the set.
    std::u16string targets(View(pszTargets));
    return TrimRight(targets.c_str()).TrimLeft(targets.c_str());
}

// ---- case and order ----

CString& CString::MakeUpper() {
    for (char16_t& c : m_str)
        c = ToUpper(c);
    return *this;
}

CString& CString::MakeLower() {
    for (char16_t& c : m_str)
        c = ToLower(c);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_str.begin(), m_str.end());
    // Keep surrogate pairs in order.
    for (std::size_t i = 0; i + 1 < m_str.size(); ++i) {
        // Reversing turns each high-low pair into low-high, which is not valid UTF-16. Such a pair
        // is swapped back and then stepped over, so its second half isn't paired with the next
        // unit.
        if (QChar::isLowSurrogate(m_str[i]) && QChar::isHighSurrogate(m_str[i + 1])) {
            std::swap(m_str[i], m_str[i + 1]);
            ++i;
        }
    }
    return *this;
}

// Reduces the result to exactly -1, 0 or 1. Null compares as empty text; the operators that take a
// pointer rely on this too.
int CString::Compare(const char16_t* psz) const {
    int c = std::u16string_view(m_str).compare(View(psz));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The first differing folded unit decides; if one text is the start of the other, the shorter
// comes first. Folding to lower case affects the order of signs between the two letter ranges: '_'
// (0x5F) sorts before 'A', which is compared as 'a' (0x61).
int CString::CompareNoCase(const char16_t* psz) const {
    std::u16string_view other = View(psz);
    std::size_t n = std::min(m_str.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t a = ToLower(m_str[i]);
        char16_t b = ToLower(other[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (m_str.size() == other.size())
        return 0;
    return m_str.size() < other.size() ? -1 : 1;
}

// ---- buffer ----

char16_t* CString::GetBuffer(int nMinBufLength) {
    // The string really grows to nMinBufLength, filled with zeros, so GetLength reports the larger
    // size until ReleaseBuffer is called. The pointer holds only until the next change that may
    // reallocate.
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<std::size_t>(nMinBufLength), u'\0');
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength) {
    // The zeros added by GetBuffer mark the end when the writer filled only part of the buffer. A
    // length at or above the current one changes nothing: this call can shorten the text but not
    // extend it.
    if (nNewLength < 0) {
        std::size_t n = m_str.find(u'\0');
        if (n != std::u16string::npos)
            m_str.resize(n);
    } else if (nNewLength < GetLength()) {
        m_str.resize(static_cast<std::size_t>(nNewLength));
    }
}

// ---- Format ----

namespace tessera_format {
namespace {

// The parsed form of one conversion, from the percent sign up to the conversion letter. FormatInto
// starts a fresh one for each, so no flag carries over.
struct Directive {
    bool left = false;  // '-'
    bool plus = false;  // '+'
    bool space = false; // ' '
    bool zero = false;  // '0'
    bool alt = false;   // '#'
    int width = 0;
    int precision = -1;  // -1: not given
    int lengthBits = 32; // 8, 16, 32 or 64 for integers
    int textWidth = 0;   // 0: by conversion, 1: narrow (h), 2: wide (l/w)
};

// Going through unsigned char keeps a byte above 0x7F from being sign-extended into 0xFFxx.
void AppendAscii(std::u16string& out, const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[i])));
}

void Pad(std::u16string& out, int n, char16_t c) {
    if (n > 0)
        out.append(static_cast<std::size_t>(n), c);
}

// Writes prefix (sign, 0x) and body with the width: padded with blanks, or zeros after the prefix.
void EmitPadded(std::u16string& out, const Directive& s, std::string_view prefix, std::string_view body, bool zeroPad) {
    // Width is a minimum and never cuts. With width 8, prefix "-" and body "42", the pad is 5:
    // zero padding gives "-0000042", blanks go before the sign, and left alignment puts them at
    // the end.
    int len = static_cast<int>(prefix.size() + body.size());
    int pad = s.width > len ? s.width - len : 0;
    if (s.left) {
        AppendAscii(out, prefix.data(), prefix.size());
        AppendAscii(out, body.data(), body.size());
        Pad(out, pad, u' ');
    } else if (zeroPad) {
        AppendAscii(out, prefix.data(), prefix.size());
        Pad(out, pad, u'0');
        AppendAscii(out, body.data(), body.size());
    } else {
        Pad(out, pad, u' ');
        AppendAscii(out, prefix.data(), prefix.size());
        AppendAscii(out, body.data(), body.size());
    }
}

// Precision limits the text before the width is applied, so "%5.2s" of "abc" gives three blanks
// and "ab". Both count UTF-16 units. The zero flag has no effect on text.
void EmitText(std::u16string& out, const Directive& s, std::u16string_view text) {
    if (s.precision >= 0 && text.size() > static_cast<std::size_t>(s.precision))
        text = text.substr(0, static_cast<std::size_t>(s.precision));
    int pad = s.width > static_cast<int>(text.size()) ? s.width - static_cast<int>(text.size()) : 0;
    if (!s.left)
        Pad(out, pad, u' ');
    out.append(text);
    if (s.left)
        Pad(out, pad, u' ');
}

// Width and flags are ignored: a failed conversion is one character long.
void EmitInvalid(std::u16string& out) {
    out.push_back(u'?');
}

void EmitInteger(std::u16string& out, const Directive& s, char conv, const Arg& a) {
    if (a.kind != Arg::Signed && a.kind != Arg::Unsigned) {
        EmitInvalid(out);
        return;
    }
    // The value passes through three stages: cut to the conversion's width, split into sign and
    // magnitude, then turned into digits with prefix and padding.
    const bool isSigned = conv == 'd' || conv == 'i';
    bool negative = false;
    unsigned long long mag = 0;
    // The conversion's width: 64 bits with ll/I64 or when the argument itself is 64 bits wide (never cut
    // silently), 16 or 8 bits when h or hh asks for it, 32 bits otherwise.
    const int bits = (s.lengthBits == 32 && a.bytes > 4) ? 64 : s.lengthBits;
    // 64 is treated separately because shifting a 64-bit value by 64 is undefined.
    const unsigned long long mask = bits == 64 ? ~0ULL : ((1ULL << bits) - 1);
    if (isSigned) {
        // For %hhd with 200, the low 8 bits are 0xC8; bit 7 is set, so the bits above are filled
        // with ones and the value is -56. An unsigned conversion skips this: %x of -1 masks to
        // 0xFFFFFFFF and prints ffffffff.
        unsigned long long raw = a.u & mask;
        // Sign-extend from the conversion's width.
        long long v =
            (bits < 64 && (raw >> (bits - 1)) != 0) ? static_cast<long long>(raw | ~mask) : static_cast<long long>(raw);
        negative = v < 0;
        // Negating as unsigned is well defined even for the smallest 64-bit value, whose magnitude
        // doesn't fit in long long.
        mag = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    } else {
        mag = a.u & mask;
    }
    char digits[72];
    int base = (conv == 'x' || conv == 'X') ? 16 : (conv == 'o' ? 8 : 10);
    auto res = std::to_chars(digits, digits + sizeof(digits), mag, base);
    std::size_t n = static_cast<std::size_t>(res.ptr - digits);
    if (conv == 'X')
        for (std::size_t i = 0; i < n; ++i)
            digits[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(digits[i])));
    std::string body;
    if (s.precision == 0 && mag == 0)
        n = 0; // "%.0d" of zero prints nothing
    // Precision is a minimum number of digits: "%.5d" of 42 gets three zeros in front. They belong
    // to the body, so the sign stays before them.
    if (s.precision > static_cast<int>(n))
        body.assign(static_cast<std::size_t>(s.precision) - n, '0');
    body.append(digits, n);
    // The octal mark is a leading zero, added only when there isn't one yet: 8 gives "010", and
    // zero stays "0". It also restores the digit that a precision of 0 took away.
    if (conv == 'o' && s.alt && (body.empty() || body[0] != '0'))
        body.insert(body.begin(), '0');
    std::string prefix;
    if (isSigned) {
        if (negative)
            prefix = "-";
        else if (s.plus)
            prefix = "+";
        else if (s.space)
            prefix = " ";
    }
    if (s.alt && mag != 0 && (conv == 'x' || conv == 'X'))
        prefix += conv == 'x' ? "0x" : "0X";
    // As in C, the zero flag gives way to left alignment and to an explicit precision.
    EmitPadded(out, s, prefix, body, s.zero && !s.left && s.precision < 0);
}

// Digits of v in fixed or scientific form with the given precision ('.' always).
std::string FloatBody(double v, char form, int precision) {
    // The buffer holds the largest double in fixed form, 309 digits before the point, with the
    // default precision of 6. A result that needs more room, such as precision 500, makes to_chars
    // report an error and comes back as "?".
    char buf[400];
    std::chars_format f = form == 'f' ? std::chars_format::fixed : std::chars_format::scientific;
    auto res = std::to_chars(buf, buf + sizeof(buf), v, f, precision);
    if (res.ec != std::errc())
        return "?";
    return std::string(buf, res.ptr);
}

void EmitFloat(std::u16string& out, const Directive& s, char conv, const Arg& a) {
    if (a.kind != Arg::Floating) {
        EmitInvalid(out);
        return;
    }
    double v = a.d;
    const bool upper = conv == 'E' || conv == 'G' || conv == 'F';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(conv)));
    // signbit also sees the sign of negative zero, which a comparison with 0 would miss. The sign
    // is split off here so that zero padding can go between it and the digits.
    bool negative = std::signbit(v);
    double mag = std::fabs(v);
    std::string body;
    if (std::isnan(v) || std::isinf(v)) {
        body = std::isnan(v) ? "nan" : "inf";
    } else {
        int precision = s.precision < 0 ? 6 : s.precision;
        if (lower == 'f') {
            body = FloatBody(mag, 'f', precision);
            if (s.alt && precision == 0)
                body += '.';
        } else if (lower == 'e') {
            body = FloatBody(mag, 'e', precision);
            if (s.alt && precision == 0)
                body.insert(1, ".");
        } else { // 'g'
            // For %g the precision counts significant digits, at least 1. The exponent is read
            // from the rounded scientific form, because rounding can raise it: 999999.9 at
            // precision 6 becomes 1.00000e+06, exponent 6, and prints as "1e+06".
            int p = precision == 0 ? 1 : precision;
            std::string sci = FloatBody(mag, 'e', p - 1);
            int exponent = 0;
            std::size_t epos = sci.find('e');
            if (epos != std::string::npos)
                exponent = std::atoi(sci.c_str() + epos + 1);
            if (exponent < p && exponent >= -4)
                body = FloatBody(mag, 'f', p - 1 - exponent);
            else
                body = sci;
            if (!s.alt) {
                // Drop trailing zeros of the fraction, and the point when nothing is left after it.
                std::size_t e = body.find('e');
                std::string tail = e == std::string::npos ? std::string() : body.substr(e);
                std::string mant = e == std::string::npos ? body : body.substr(0, e);
                // Zeros are dropped only when there is a point; without this test 100 would shrink
                // to 1. The exponent part was set aside above so that its own zeros survive.
                if (mant.find('.') != std::string::npos) {
                    while (!mant.empty() && mant.back() == '0')
                        mant.pop_back();
                    if (!mant.empty() && mant.back() == '.')
                        mant.pop_back();
                }
                body = mant + tail;
            } else if (body.find('.') == std::string::npos) {
                std::size_t e = body.find('e');
                body.insert(e == std::string::npos ? body.size() : e, ".");
            }
        }
    }
    if (upper)
        for (char& c : body)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string prefix = negative ? "-" : (s.plus ? "+" : (s.space ? " " : ""));
    bool finite = std::isfinite(v);
    // Infinity and NaN are padded with blanks even when zeros were asked for.
    EmitPadded(out, s, prefix, body, s.zero && !s.left && finite);
}

void EmitChar(std::u16string& out, const Directive& s, const Arg& a) {
    if (a.kind != Arg::Signed && a.kind != Arg::Unsigned) {
        EmitInvalid(out);
        return;
    }
    // Keeps the low 16 bits, so one UTF-16 unit is written whatever the integer's size. Precision
    // is cleared below because "%.0c" would otherwise cut the character away.
    char16_t c = static_cast<char16_t>(a.u & 0xFFFF);
    Directive t = s;
    t.precision = -1;
    EmitText(out, t, std::u16string_view(&c, 1));
}

void EmitString(std::u16string& out, const Directive& s, bool narrow, const Arg& a) {
    // The kinds must match exactly: narrow text given to a wide conversion is reported as "?", not
    // converted.
    const Arg::Kind want = narrow ? Arg::NarrowText : Arg::WideText;
    if (a.kind != want) {
        EmitInvalid(out);
        return;
    }
    if (!a.p) {
        EmitText(out, s, u"(null)");
        return;
    }
    if (narrow) {
        const char* p = static_cast<const char*>(a.p);
        std::string_view sv = a.len == std::string_view::npos ? std::string_view(p) : std::string_view(p, a.len);
        // Conversion comes before padding and cutting, so width and precision count UTF-16 units
        // here as well, not UTF-8 bytes.
        EmitText(out, s, Utf8ToUtf16(sv));
    } else {
        const char16_t* p = static_cast<const char16_t*>(a.p);
        std::u16string_view sv =
            a.len == std::u16string_view::npos ? std::u16string_view(p) : std::u16string_view(p, a.len);
        EmitText(out, s, sv);
    }
}

void EmitPointer(std::u16string& out, const Directive& s, const Arg& a) {
    if (a.kind != Arg::Pointer) {
        EmitInvalid(out);
        return;
    }
    char digits[32];
    auto res = std::to_chars(digits, digits + sizeof(digits), reinterpret_cast<std::uintptr_t>(a.p), 16);
    std::string body(digits, res.ptr);
    for (char& c : body)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Filled with zeros to two digits per byte of a pointer, 16 digits on a 64-bit platform. A
    // null pointer prints as all zeros.
    if (body.size() < sizeof(void*) * 2)
        body.insert(0, sizeof(void*) * 2 - body.size(), '0');
    Directive t = s;
    t.precision = -1;
    EmitPadded(out, t, "", body, false);
}

// Supplies the number for a '*'. The limit of one million either way keeps padding bounded and
// lets the caller negate the value without overflow. An argument of the wrong kind is used up all
// the same, so later conversions stay in step with their arguments.
bool ReadInt(const Arg* args, std::size_t count, std::size_t& next, int& value) {
    if (next >= count)
        return false;
    const Arg& a = args[next++];
    if (a.kind == Arg::Signed) {
        value = static_cast<int>(std::clamp<long long>(static_cast<long long>(a.u), -1000000, 1000000));
        return true;
    }
    if (a.kind == Arg::Unsigned) {
        value = static_cast<int>(std::min<unsigned long long>(a.u, 1000000));
        return true;
    }
    return false;
}

} // namespace

// Alternates between copying plain text and handling one directive: flags, width, precision,
// length prefix, then the conversion letter. next counts the arguments used so far and only moves
// forward. A null format appends nothing.
void FormatInto(std::u16string& out, const char16_t* fmt, const Arg* args, std::size_t count) {
    if (!fmt)
        return;
    std::size_t next = 0;
    const char16_t* p = fmt;
    while (*p) {
        const char16_t* pct = p;
        while (*pct && *pct != u'%')
            ++pct;
        out.append(p, static_cast<std::size_t>(pct - p));
        if (!*pct)
            break;
        const char16_t* start = pct; // the directive, kept to echo an unknown one literally
        p = pct + 1;
        if (*p == u'%') {
            out.push_back(u'%');
            ++p;
            continue;
        }
        Directive s;
        bool badArg = false;
        for (;; ++p) {
            if (*p == u'-')
                s.left = true;
            else if (*p == u'+')
                s.plus = true;
            else if (*p == u' ')
                s.space = true;
            else if (*p == u'0')
                s.zero = true;
            else if (*p == u'#')
                s.alt = true;
            else
                break;
        }
        if (*p == u'*') {
            ++p;
            int w = 0;
            if (!ReadInt(args, count, next, w))
                badArg = true;
            // A negative width from an argument means left alignment with its absolute value, as
            // in C.
            if (w < 0) {
                s.left = true;
                w = -w;
            }
            s.width = w;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                // Capping after each digit keeps the value at one million or less, so the next
                // multiplication by 10 can't overflow an int however many digits follow.
                s.width = std::min(s.width * 10 + (*p - u'0'), 1000000);
                ++p;
            }
        }
        if (*p == u'.') {
            ++p;
            s.precision = 0;
            if (*p == u'*') {
                ++p;
                int pr = 0;
                if (!ReadInt(args, count, next, pr))
                    badArg = true;
                // A negative precision from an argument counts as not given, so the default
                // applies. A '.' without digits leaves it at 0.
                s.precision = pr < 0 ? -1 : pr;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    s.precision = std::min(s.precision * 10 + (*p - u'0'), 1000000);
                    ++p;
                }
            }
        }
        // Length prefixes.
        if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            s.lengthBits = 64;
            p += 3;
        } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
            p += 3;
        } else if (p[0] == u'l' && p[1] == u'l') {
            s.lengthBits = 64;
            p += 2;
        } else if (p[0] == u'h' && p[1] == u'h') {
            s.lengthBits = 8;
            p += 2;
        } else if (*p == u'h') {
            s.textWidth = 1;
            s.lengthBits = 16;
            ++p;
        } else if (*p == u'l' || *p == u'w') {
            // l doesn't widen integers, matching the 32-bit long of Windows. A 64-bit argument is
            // still shown in full, because EmitInteger looks at the argument's own size.
            s.textWidth = 2;
            ++p;
        } else if (*p == u'I' || *p == u'z' || *p == u'j' || *p == u't') {
            s.lengthBits = (*p == u'I' || *p == u'j' || sizeof(std::size_t) == 8) ? 64 : 32;
            ++p;
        } else if (*p == u'L') {
            ++p;
        }
        const char16_t conv = *p;
        if (!conv) {
            // The format ended inside a directive, so the unfinished piece is written out
            // literally.
            out.append(start, static_cast<std::size_t>(p - start));
            break;
        }
        ++p;
        const Arg none;
        // Past the end this yields an Arg of kind None, which no Emit function accepts, so a
        // missing argument prints "?". The value is taken even when a '*' failed, which keeps the
        // following conversions aligned with their arguments.
        auto take = [&]() -> const Arg& { return next < count ? args[next++] : none; };
        switch (conv) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            const Arg& a = take();
            if (badArg)
                EmitInvalid(out);
            else
                EmitInteger(out, s, static_cast<char>(conv), a);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G': {
            const Arg& a = take();
            if (badArg)
                EmitInvalid(out);
            else
                EmitFloat(out, s, static_cast<char>(conv), a);
            break;
        }
        case u'c':
        case u'C': {
            const Arg& a = take();
            if (badArg)
                EmitInvalid(out);
            else
                EmitChar(out, s, a);
            break;
        }
        case u's':
        case u'S': {
            const Arg& a = take();
            // %s is wide and %S narrow, unless h (narrow) or l/w (wide) says otherwise.
            bool narrow = s.textWidth == 1 || (s.textWidth == 0 && conv == u'S');
            if (badArg)
                EmitInvalid(out);
            else
                EmitString(out, s, narrow, a);
            break;
        }
        case u'p': {
            const Arg& a = take();
            if (badArg)
                EmitInvalid(out);
            else
                EmitPointer(out, s, a);
            break;
        }
        default:
            // Not a conversion: the directive is kept as written.
            out.append(start, static_cast<std::size_t>(p - start));
            break;
        }
    }
}

} // namespace tessera_format
