#include "platform/Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// One iconv descriptor per thread and direction (a descriptor is not safe to share between threads).
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (Valid())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        return m_cd;
    }

private:
    iconv_t m_cd;
};

iconv_t ToGbk() {
    thread_local IconvHandle h("CP936", "UTF-16LE");
    return h.Valid() ? h.Get() : reinterpret_cast<iconv_t>(-1);
}

iconv_t FromGbk() {
    thread_local IconvHandle h("UTF-16LE", "CP936");
    return h.Valid() ? h.Get() : reinterpret_cast<iconv_t>(-1);
}

std::string Utf16ToGbk(std::u16string_view text, char replacement, bool* usedReplacement) {
    std::string out;
    bool ascii = true;
    for (char16_t c : text)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        out.reserve(text.size());
        for (char16_t c : text)
            out.push_back(static_cast<char>(c));
        return out;
    }
    iconv_t cd = ToGbk();
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter on this machine: keep ASCII, replace the rest.
        for (char16_t c : text) {
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else if (!(c >= 0xDC00 && c <= 0xDFFF)) {
                out.push_back(replacement);
                if (usedReplacement)
                    *usedReplacement = true;
            }
        }
        return out;
    }
    // UTF-16LE bytes of the text (this machine is little-endian, as char16_t storage is).
    std::string in(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    out.resize(text.size() * 2 + 4);
    std::size_t written = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        written = out.size() - outLeft;
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // Unmappable or invalid (a lone surrogate): one replacement per code point.
        std::size_t skip = 2;
        if (inLeft >= 4) {
            char16_t hi = static_cast<char16_t>(static_cast<unsigned char>(inPtr[0]) |
                                                (static_cast<unsigned char>(inPtr[1]) << 8));
            char16_t lo = static_cast<char16_t>(static_cast<unsigned char>(inPtr[2]) |
                                                (static_cast<unsigned char>(inPtr[3]) << 8));
            if (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF)
                skip = 4;
        }
        if (skip > inLeft)
            skip = inLeft;
        inPtr += skip;
        inLeft -= skip;
        if (written >= out.size())
            out.resize(out.size() * 2);
        out[written++] = replacement;
        if (usedReplacement)
            *usedReplacement = true;
    }
    out.resize(written);
    return out;
}

std::u16string GbkToUtf16(std::string_view text) {
    std::u16string out;
    if (IsAscii(text)) {
        out.reserve(text.size());
        for (char c : text)
            out.push_back(static_cast<char16_t>(c));
        return out;
    }
    iconv_t cd = FromGbk();
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : text)
            out.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : kReplacement);
        return out;
    }
    std::string in(text);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    std::string buf(text.size() * 2 + 4, '\0');
    std::size_t written = 0;
    while (inLeft > 0) {
        char* outPtr = buf.data() + written;
        std::size_t outLeft = buf.size() - written;
        std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        written = buf.size() - outLeft;
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            buf.resize(buf.size() * 2);
            continue;
        }
        // An invalid or truncated byte sequence: one replacement, then go on after the first byte.
        ++inPtr;
        --inLeft;
        if (written + 2 > buf.size())
            buf.resize(buf.size() * 2 + 2);
        buf[written++] = static_cast<char>(kReplacement & 0xFF);
        buf[written++] = static_cast<char>(kReplacement >> 8);
    }
    out.resize(written / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(buf[2 * i]) |
                                       (static_cast<unsigned char>(buf[2 * i + 1]) << 8));
    return out;
}

} // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            char32_t cp = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            AppendUtf8(out, kReplacement); // lone surrogate
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Expected length and the allowed range of the second byte (rules out overlong forms,
        // surrogates and values above U+10FFFF).
        int need = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int got = 0;
        while (got < need && j < n) {
            unsigned char c = s[j];
            unsigned char l = got == 0 ? lo : 0x80;
            unsigned char h = got == 0 ? hi : 0xBF;
            if (c < l || c > h)
                break;
            cp = (cp << 6) | (c & 0x3F);
            ++j;
            ++got;
        }
        if (got < need) {
            out.push_back(kReplacement); // one replacement for the broken sequence
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i = j;
    }
    return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    return Utf16ToGbk(text, '?', nullptr);
}

std::u16string AnsiToUtf16(std::string_view text) {
    return GbkToUtf16(text);
}

std::string CStringToUtf8(const CString& text) {
    return Utf16ToUtf8(text.str());
}

CString Utf8ToCString(std::string_view text) {
    return CString(Utf8ToUtf16(text));
}

std::string CStringToAnsi(const CString& text) {
    return Utf16ToAnsi(text.str());
}

CString AnsiToCString(std::string_view text) {
    return CString(AnsiToUtf16(text));
}

UINT GetACP() {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    const char* value = nullptr;
    for (const char* name : names) {
        const char* v = std::getenv(name);
        if (v && *v) {
            value = v;
            break;
        }
    }
    if (!value)
        return CP_LATIN1;
    std::string_view loc(value);
    if (loc.starts_with("zh_CN") || loc.starts_with("zh_SG"))
        return CP_GBK;
    if (loc.starts_with("zh_TW") || loc.starts_with("zh_HK"))
        return CP_BIG5;
    return CP_LATIN1;
}

int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0)
        return 0;
    if (codePage == CP_ACP)
        codePage = CP_GBK;
    std::size_t len = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
    std::string_view in(lpMultiByteStr, len);
    std::u16string out;
    if (codePage == CP_UTF8)
        out = Utf8ToUtf16(in);
    else if (codePage == CP_GBK)
        out = GbkToUtf16(in);
    else
        return 0;
    if (cchWideChar == 0)
        return static_cast<int>(out.size());
    if (!lpWideCharStr || out.size() > static_cast<std::size_t>(cchWideChar))
        return 0;
    std::memcpy(lpWideCharStr, out.data(), out.size() * sizeof(char16_t));
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar) {
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = FALSE;
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0)
        return 0;
    if (codePage == CP_ACP)
        codePage = CP_GBK;
    std::size_t len = cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1
                                        : static_cast<std::size_t>(cchWideChar);
    std::u16string_view in(lpWideCharStr, len);
    std::string out;
    if (codePage == CP_UTF8) {
        out = Utf16ToUtf8(in);
    } else if (codePage == CP_GBK) {
        bool used = false;
        out = Utf16ToGbk(in, lpDefaultChar && *lpDefaultChar ? *lpDefaultChar : '?', &used);
        if (lpUsedDefaultChar)
            *lpUsedDefaultChar = used ? TRUE : FALSE;
    } else {
        return 0;
    }
    if (cbMultiByte == 0)
        return static_cast<int>(out.size());
    if (!lpMultiByteStr || out.size() > static_cast<std::size_t>(cbMultiByte))
        return 0;
    std::memcpy(lpMultiByteStr, out.data(), out.size());
    return static_cast<int>(out.size());
}
