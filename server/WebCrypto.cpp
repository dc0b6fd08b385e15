/*
 * Turns encoded or encrypted request values back into plain text, and supplies random tokens and
 * ini lookups. WebKeys holds the keys, which must be loaded before its decrypt methods can
 * succeed; those methods change no state of the object. An RSA parameter goes through the Base64
 * decoder and then block by block through OpenSSL, while an AES value goes from hex digits to
 * bytes and then through one cipher run. The text functions at the end are independent of the
 * keys, apart from WebReadIni, which also reads the AES keys.
 */
#include "WebCrypto.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

namespace {

constexpr size_t kRsaBlock = 128; // RSA-1024

std::string Lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The carriage return is trimmed too, so files with CRLF line ends read the same. A text of blanks
// alone gives an empty string.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The lead byte tells the length of a sequence: 0xE4 shifted right by 4 is 14, so three bytes, and
// the two that follow must start with the bits 10. A sequence cut off by the end of the text is
// refused; an empty text is valid.
bool ValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        i += n;
    }
    return true;
}

} // namespace

// Owns the key. Freeing a null key does nothing, so an empty Rsa can be destroyed too.
struct WebKeys::Rsa {
    EVP_PKEY* key = nullptr;
    ~Rsa() { EVP_PKEY_free(key); }
};

WebKeys::WebKeys() = default;
// Defined here and not in the header because unique_ptr needs the complete Rsa type to destroy it.
WebKeys::~WebKeys() = default;

bool WebKeys::LoadPrivateKey(const std::filesystem::path& file, std::string& error) {
    // The old key is dropped first, so after a failed load HasRsa is false instead of an earlier
    // key staying in use.
    m_rsa.reset();
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) {
        error = "cannot read the private key file " + file.string();
        return false;
    }
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    // The size must match kRsaBlock, because DecryptRsaParam cuts its input and sizes its buffer
    // by that constant.
    if (!key || EVP_PKEY_get_size(key) != static_cast<int>(kRsaBlock)) {
        EVP_PKEY_free(key);
        error = "the file " + file.string() + " holds no 1024-bit RSA private key";
        return false;
    }
    m_rsa = std::make_unique<Rsa>();
    m_rsa->key = key;
    return true;
}

bool WebKeys::LoadAesKeys(const std::filesystem::path& cipherIni, std::string& error) {
    // The values are kept even when the check fails. DecryptAesHex tests the length of the key it
    // picks, so it does not depend on this result.
    m_aes1 = WebReadIni(cipherIni, "AES", "Key1");
    m_aes2 = WebReadIni(cipherIni, "AES", "Key2");
    if (HasAes())
        return true;
    error = "config/cipher.ini [AES] needs Key1 and Key2 of 16 characters each";
    return false;
}

bool WebKeys::HasRsa() const {
    return m_rsa && m_rsa->key;
}

bool WebKeys::DecryptRsaParam(const std::string& base64, std::string& plain) const {
    plain.clear();
    std::string cipher;
    // The decoded length must be a whole number of blocks: 256 bytes are two blocks, 200 bytes are
    // refused.
    if (!HasRsa() || !WebBase64Decode(base64, cipher) || cipher.empty() || cipher.size() % kRsaBlock != 0)
        return false;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(m_rsa->key, nullptr);
    if (!ctx)
        return false;
    bool ok = EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0;
    std::string out;
    for (size_t at = 0; ok && at < cipher.size(); at += kRsaBlock) {
        unsigned char buf[kRsaBlock];
        // On input len is the room in buf, on output the length of the plain chunk, so it is set
        // anew for each block.
        size_t len = sizeof buf;
        ok =
            EVP_PKEY_decrypt(ctx, buf, &len, reinterpret_cast<const unsigned char*>(cipher.data() + at), kRsaBlock) > 0;
        if (ok)
            out.append(reinterpret_cast<const char*>(buf), len);
    }
    EVP_PKEY_CTX_free(ctx);
    // The plain text is handed over only when every block decrypted; a failure in a later block
    // leaves it empty.
    if (ok)
        plain = std::move(out);
    return ok;
}

bool WebKeys::DecryptAesHex(const std::string& hex, int company, std::string& plain) const {
    plain.clear();
    const std::string& key = company == 2 ? m_aes2 : m_aes1;
    // A 16-byte cipher block is 32 hex digits, and padded text has at least one block, so empty or
    // uneven input is refused before any decoding.
    if (key.size() != 16 || hex.empty() || hex.size() % 32 != 0)
        return false;
    std::vector<unsigned char> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    // The extra 16 bytes are the spare block that OpenSSL may need beyond the input length when
    // decrypting.
    std::vector<unsigned char> out(bytes.size() + 16);
    int n1 = 0, n2 = 0;
    // The update step holds back the last block until the final step has checked and removed its
    // padding. For one block holding 5 characters, n1 is 0 and n2 is 5.
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                                       reinterpret_cast<const unsigned char*>(key.data()), nullptr) > 0 &&
                    EVP_DecryptUpdate(ctx, out.data(), &n1, bytes.data(), static_cast<int>(bytes.size())) > 0 &&
                    EVP_DecryptFinal_ex(ctx, out.data() + n1, &n2) > 0;
    EVP_CIPHER_CTX_free(ctx);
    if (ok)
        plain.assign(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n1 + n2));
    return ok;
}

std::string WebUrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A, and the two digits are skipped. A "%4" at
            // the end of the text fails the length test above and is copied unchanged.
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool WebBase64Decode(const std::string& text, std::string& out) {
    out.clear();
    unsigned value = 0;
    int bits = 0, pad = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            ++pad;
            continue;
        } else if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
            continue;
        else
            return false;
        if (pad)
            return false; // data after padding
        // Each character adds 6 bits, and a byte is taken once 8 are waiting. For "TWE=", 19 and
        // 22 make 1238 with 12 bits; shifted right by 4 that is 77, "M". The 4 left bits and the 6
        // of "E" then give 97, "a". Older bits may run off the top of value, since only the lowest
        // ones are still needed.
        value = (value << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    // Bits left over that do not fill a byte are dropped. Missing padding is accepted, more than
    // two "=" are not.
    return pad <= 2;
}

std::string WebRandomToken() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::string WebToUtf8(const std::string& bytes) {
    // This test must come first: text already in UTF-8 would be garbled by a second conversion.
    if (ValidUtf8(bytes))
        return bytes;
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // A two-byte GBK character takes at most three bytes in UTF-8, so double the length leaves
    // enough room.
    std::string in = bytes, out(bytes.size() * 2 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t left = in.size(), room = out.size();
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return {};
    // iconv counts room down as it writes, so the difference is the length of the converted text.
    out.resize(out.size() - room);
    return out;
}

std::string WebReadIni(const std::filesystem::path& file, const std::string& section, const std::string& key,
                       const std::string& fallback) {
    std::ifstream in(file);
    std::string line, current;
    const std::string wantSection = Lower(section), wantKey = Lower(key);
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t[0] == '[') {
            const size_t close = t.find(']');
            // A header without a closing bracket still opens a section, named by the rest of the
            // line.
            current = Lower(close == std::string::npos ? t.substr(1) : t.substr(1, close - 1));
            continue;
        }
        const size_t eq = t.find('=');
        // The first match wins. The line is split at its first "=", so the value may contain more
        // of them. A key with nothing after the "=" returns an empty string, not the fallback,
        // which is left for a missing key or an unreadable file.
        if (eq != std::string::npos && current == wantSection && Lower(Trim(t.substr(0, eq))) == wantKey)
            return Trim(t.substr(eq + 1));
    }
    return fallback;
}
