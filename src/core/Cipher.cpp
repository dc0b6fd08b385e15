/*
 * Encrypts, decrypts and digests text through libcrypto, mostly with hexadecimal or decimal digits
 * as the outer form. The AES and DES paths take a key, pad or check the input, and meet in one ECB
 * helper that handles whole blocks only. RSA first resolves a key file name against the program
 * folder, then reads the key and encrypts one block at a time. The MD5 functions share a context
 * and must run in the order init, update, final. Functions that encrypt or decrypt into a string
 * or vector give an empty result when an input is refused or libcrypto fails.
 */
#include "core/Cipher.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include "core/AppDir.h"
#include "core/LogWriter.h"
#include "core/TextConvert.h"
#include "platform/Profile.h"

namespace {

// The shipped key file, relative to the program folder.
constexpr const char16_t* kCipherKeyFile = u"config/cipher.ini";
constexpr std::size_t kAesKeyLength = 16;
constexpr std::size_t kDesKeyLength = 8;
constexpr std::size_t kDesBlockBytes = 8;
// PKCS #1 v1.5 needs 11 bytes of the modulus; 117 is the chunk limit of a 1024-bit key.
constexpr double kRsaChunkLimit = 117.0;

// These deleters let unique_ptr release libcrypto objects, so the early returns of the cipher and
// RSA helpers need no cleanup of their own.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
struct CipherFree {
    void operator()(EVP_CIPHER* p) const { EVP_CIPHER_free(p); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};

// Runs one ECB pass without padding over whole blocks.
bool EcbRun(const EVP_CIPHER* cipher, const unsigned char* key, bool encrypt, const unsigned char* in, std::size_t len,
            unsigned char* out) {
    // DesEcbCipher gives null when DES cannot be loaded; the DES functions then fail here and
    // return empty text.
    if (cipher == nullptr)
        return false;
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, nullptr, encrypt ? 1 : 0) != 1)
        return false;
    // With padding left on, encrypting 16 bytes would write 32, past the end of out, which the
    // callers size to len.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int outLen = 0;
    if (len > 0 && EVP_CipherUpdate(ctx.get(), out, &outLen, in, static_cast<int>(len)) != 1)
        return false;
    int finalLen = 0;
    // With padding off, the final call adds no bytes but fails when a partial block is left over,
    // so a len that is not a multiple of the block size returns false.
    if (EVP_CipherFinal_ex(ctx.get(), out + outLen, &finalLen) != 1)
        return false;
    return static_cast<std::size_t>(outLen + finalLen) == len;
}

// Single DES lives in libcrypto's legacy provider. It is loaded into a library context of our own so that the
// process-wide default context (TLS of the HTTP library, RSA) is left exactly as it is.
const EVP_CIPHER* DesEcbCipher() {
    // The static is filled once, even when several threads arrive together, and its result is
    // kept, null included: a failed fetch is logged one time and not tried again.
    static EVP_CIPHER* s_cipher = [] {
        OSSL_LIB_CTX* libCtx = OSSL_LIB_CTX_new();
        if (libCtx == nullptr)
            return static_cast<EVP_CIPHER*>(nullptr);
        // A library context no longer loads the default provider by itself once another is loaded
        // explicitly, so both are named. The fetch below shows whether DES is available.
        OSSL_PROVIDER_load(libCtx, "legacy");
        OSSL_PROVIDER_load(libCtx, "default");
        EVP_CIPHER* cipher = EVP_CIPHER_fetch(libCtx, "DES-ECB", nullptr);
        if (cipher == nullptr)
            WriteLog(1, u"DES cipher unavailable: libcrypto's legacy provider could not be loaded");
        return cipher;
    }();
    return s_cipher;
}


std::string ToUpperHex(const unsigned char* data, std::size_t len) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(len * 2);
    for (std::size_t i = 0; i < len; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0F];
    }
    return out;
}

// HexPairsToBytes cannot report a bad digit, so both decryption functions call this first. Empty
// text passes, and they test for it themselves.
bool IsHexText(const std::string& text) {
    for (char c : text) {
        if (HexDigitValue(c) < 0)
            return false;
    }
    return true;
}

PkeyPtr ReadPublicKeyFile(const std::string& path) {
    if (path.empty())
        return nullptr;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(path.c_str(), "rb"));
    if (!bio)
        return nullptr;
    PkeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // The RSA padding set later fits only an RSA key. Returning null here also frees the key just
    // read.
    if (key && !EVP_PKEY_is_a(key.get(), "RSA"))
        return nullptr;
    return key;
}

std::vector<unsigned char> RsaEncryptWithKey(EVP_PKEY* key, const unsigned char* data, std::size_t count) {
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key, nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        return {};
    std::size_t outLen = 0;
    // With a null output the call only reports the largest size the ciphertext can have. The
    // second call writes it and sets outLen to the actual length, to which the vector is then cut.
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &outLen, data, count) != 1)
        return {};
    std::vector<unsigned char> out(outLen);
    if (EVP_PKEY_encrypt(ctx.get(), out.data(), &outLen, data, count) != 1)
        return {};
    out.resize(outLen);
    return out;
}

} // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ---- keys ----------------------------------------------------------------------------------------------------

std::string GetCipherKey(CipherKeyId id) {
    const char16_t* section = u"AES";
    const char16_t* key = u"Key1";
    std::size_t wanted = kAesKeyLength;
    switch (id) {
    case CipherKeyId::AesKey1:
        break;
    case CipherKeyId::AesKey2:
        key = u"Key2";
        break;
    case CipherKeyId::DesKey:
        section = u"DES";
        key = u"Key";
        wanted = kDesKeyLength;
        break;
    }
    // The path is made by plain concatenation, so GetAppDir must end with a separator.
    const CString path = GetAppDir() + kCipherKeyFile;
    std::string value = CStringToAnsi(GetPrivateProfileString(section, key, u"", path));
    // The length is counted in bytes after the conversion to ANSI, because AesSetEncryptKey copies
    // 16 bytes through a bare pointer and cannot check for a shorter key.
    if (value.size() != wanted) {
        WriteLog(1, u"cipher key [%s] %s missing or of the wrong length in %s", section, key, kCipherKeyFile);
        return {};
    }
    return value;
}

// ---- AES-128 -------------------------------------------------------------------------------------------------

void AesSetEncryptKey(AesContext& ctx, const unsigned char* key16) {
    std::memcpy(ctx.m_key, key16, kAesKeyLength);
    ctx.m_nRounds = 10;
    ctx.m_bKeySet = true;
}

bool AesCryptBlock(const AesContext& ctx, int mode, const unsigned char* in16, unsigned char* out16) {
    if (!ctx.m_bKeySet)
        return false;
    return EcbRun(EVP_aes_128_ecb(), ctx.m_key, mode == AES_MODE_ENCRYPT, in16, AES_BLOCK_BYTES, out16);
}

std::vector<unsigned char> AesEncryptPkcs7(AesContext& ctx, const unsigned char* data, std::size_t count) {
    if (!ctx.m_bKeySet)
        return {};
    // Even whole blocks get padding, so that the last byte of the plaintext always holds the pad
    // count: 5 bytes get 11 bytes of value 11, while 16 bytes get a further block of 16 and become
    // 32.
    const std::size_t pad = AES_BLOCK_BYTES - count % AES_BLOCK_BYTES;
    std::vector<unsigned char> plain(data, data + count);
    plain.insert(plain.end(), pad, static_cast<unsigned char>(pad));
    std::vector<unsigned char> out(plain.size());
    if (!EcbRun(EVP_aes_128_ecb(), ctx.m_key, true, plain.data(), plain.size(), out.data()))
        return {};
    return out;
}

std::string AesEncryptToHex(AesContext& ctx, const char* plaintext) {
    // A longer key text passes this test, and its first 16 bytes are used.
    if (ctx.m_strKey.size() < kAesKeyLength || plaintext == nullptr)
        return {};
    AesSetEncryptKey(ctx, reinterpret_cast<const unsigned char*>(ctx.m_strKey.data()));
    const std::size_t n = std::strlen(plaintext);
    std::vector<unsigned char> cipher = AesEncryptPkcs7(ctx, reinterpret_cast<const unsigned char*>(plaintext), n);
    return ToUpperHex(cipher.data(), cipher.size());
}

// An odd last digit is ignored. "1F" gives 16 x 1 + 15 = 31; two characters that are not digits
// give -16 - 1 = -17, stored as 239.
void HexPairsToBytes(const char* hex, std::size_t length, unsigned char* out) {
    for (std::size_t i = 0; i + 1 < length; i += 2)
        out[i / 2] = static_cast<unsigned char>(16 * HexDigitValue(hex[i]) + HexDigitValue(hex[i + 1]));
}

// key16 must point to 16 readable bytes; they are copied, so the pointer need not outlive the
// constructor.
AES::AES(const unsigned char* key16) {
    m_ctx.m_strKey.assign(reinterpret_cast<const char*>(key16), kAesKeyLength);
    AesSetEncryptKey(m_ctx, key16);
}

AES::~AES() = default;

unsigned char* AES::InvCipher(unsigned char* buf, std::size_t len) {
    // Each block is decrypted into a local buffer and copied back only on success, so a failed
    // block keeps its ciphertext. For a len of 40 the loop handles offsets 0 and 16 and leaves the
    // last 8 bytes alone.
    for (std::size_t off = 0; off + AES_BLOCK_BYTES <= len; off += AES_BLOCK_BYTES) {
        unsigned char block[AES_BLOCK_BYTES];
        if (AesCryptBlock(m_ctx, 0, buf + off, block))
            std::memcpy(buf + off, block, AES_BLOCK_BYTES);
    }
    return buf;
}

std::string AES::DecryptHex(std::string hex) {
    // Whole blocks of hexadecimal only: anything else is not a ciphertext this program's peers make.
    if (hex.empty() || hex.size() % (2 * AES_BLOCK_BYTES) != 0 || !IsHexText(hex))
        return {};
    const std::size_t n = hex.size() / 2;
    std::vector<unsigned char> bytes(n);
    HexPairsToBytes(hex.data(), hex.size(), bytes.data());
    std::vector<unsigned char> plain(n);
    if (!EcbRun(EVP_aes_128_ecb(), m_ctx.m_key, false, bytes.data(), n, plain.data()))
        return {};
    // PKCS #7: the last byte p (1 to 16) and the p bytes before the end all hold p.
    const unsigned char pad = plain[n - 1];
    // At least one block was decrypted, so with pad limited to 16, n - pad cannot go below zero.
    // For 32 bytes ending in 11, positions 21 to 31 must all hold 11, and 21 bytes of text remain.
    if (pad == 0 || pad > AES_BLOCK_BYTES)
        return {};
    for (std::size_t i = n - pad; i < n; ++i) {
        if (plain[i] != pad)
            return {};
    }
    std::size_t len = n - pad;
    // Line feeds are trimmed only once the padding is gone, because a last byte of 0x0A before
    // that may be a pad count of 10. A text of line feeds alone comes out empty, just like a
    // refused one.
    while (len > 0 && plain[len - 1] == 0x0A)
        --len;
    return std::string(reinterpret_cast<const char*>(plain.data()), len);
}

// ---- DES -----------------------------------------------------------------------------------------------------

std::string DesEncryptToHex(const std::string& key8, const std::string& plainBytes) {
    if (key8.size() != kDesKeyLength)
        return {};
    const std::size_t n = std::strlen(plainBytes.c_str()); // the text ends at its first zero byte
    if (n == 0)
        return {};
    // Rounds up to whole blocks: 9 bytes need (9 + 7) / 8 = 2 blocks with 7 zero bytes at the end,
    // while 8 bytes fill one block and get no padding. The vector starts zeroed, so the copy
    // leaves the padding in place.
    const std::size_t blocks = (n + kDesBlockBytes - 1) / kDesBlockBytes;
    std::vector<unsigned char> plain(blocks * kDesBlockBytes, 0);
    std::memcpy(plain.data(), plainBytes.data(), n);
    std::vector<unsigned char> out(plain.size());
    if (!EcbRun(DesEcbCipher(), reinterpret_cast<const unsigned char*>(key8.data()), true, plain.data(), plain.size(),
                out.data()))
        return {};
    return ToUpperHex(out.data(), out.size());
}

std::string DesDecryptHex(const std::string& key8, const std::string& hex) {
    if (key8.size() != kDesKeyLength || hex.empty() || hex.size() % 2 != 0 || !IsHexText(hex))
        return {};
    const std::size_t n = hex.size() / 2;
    // Only whole 8-byte blocks can be decrypted; a trailing part (never written by EncryptString) is dropped.
    const std::size_t whole = n - n % kDesBlockBytes;
    if (whole == 0)
        return {};
    std::vector<unsigned char> bytes(n);
    HexPairsToBytes(hex.data(), hex.size(), bytes.data());
    std::vector<unsigned char> plain(whole);
    if (!EcbRun(DesEcbCipher(), reinterpret_cast<const unsigned char*>(key8.data()), false, bytes.data(), whole,
                plain.data()))
        return {};
    std::string text(reinterpret_cast<const char*>(plain.data()), whole);
    // The zero that ends c_str() stops the count when the last block has no padding, so such a
    // block is kept in full.
    return text.substr(0, std::strlen(text.c_str())); // drops the zero padding
}

CString EncryptString(const CString& text) {
    if (text.IsEmpty())
        return CString();
    // A missing key comes back empty and fails the length test in DesEncryptToHex, so the result
    // is empty too.
    const std::string key = GetCipherKey(CipherKeyId::DesKey);
    return AnsiToCString(DesEncryptToHex(key, CStringToAnsi(text)));
}

CString DecryptString(const CString& hex) {
    if (hex.IsEmpty() || hex.GetLength() % 2 != 0)
        return CString();
    const std::string key = GetCipherKey(CipherKeyId::DesKey);
    return AnsiToCString(DesDecryptHex(key, CStringToAnsi(hex)));
}

// ---- MD5 -----------------------------------------------------------------------------------------------------

void Md5Init(Md5Context& ctx) {
    // A context left open by an unfinished digest is released first, so m_pDigestCtx must be null,
    // as in a new Md5Context, or point to a live libcrypto context.
    if (ctx.m_pDigestCtx != nullptr)
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx.m_pDigestCtx));
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    if (md != nullptr && EVP_DigestInit_ex(md, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(md);
        md = nullptr;
    }
    ctx.m_pDigestCtx = md;
    std::memset(ctx.m_digest, 0, sizeof(ctx.m_digest));
}

void Md5Update(Md5Context& ctx, const unsigned char* data, std::size_t count) {
    if (ctx.m_pDigestCtx != nullptr && count > 0)
        EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx.m_pDigestCtx), data, count);
}

void Md5Final(Md5Context& ctx) {
    auto* md = static_cast<EVP_MD_CTX*>(ctx.m_pDigestCtx);
    if (md == nullptr)
        return;
    unsigned int len = 0;
    EVP_DigestFinal_ex(md, ctx.m_digest, &len);
    EVP_MD_CTX_free(md);
    // Cleared so that a later Md5Init does not free the same context twice.
    ctx.m_pDigestCtx = nullptr;
}

std::string Md5DigestText(const unsigned char* data, std::size_t count) {
    Md5Context ctx;
    Md5Init(ctx);
    Md5Update(ctx, data, count);
    Md5Final(ctx);
    std::string text;
    text.reserve(32);
    for (unsigned char b : ctx.m_digest) {
        char digits[4];
        std::snprintf(digits, sizeof(digits), "%u", static_cast<unsigned>(b));
        // Keeps the text at two characters a byte: 7 gives "07", 45 gives "45", and 203 gives "20"
        // with its last digit dropped, so the digest cannot be rebuilt from the text.
        if (b < 10) {
            text += '0';
            text += digits[0];
        } else {
            text += digits[0];
            text += digits[1];
        }
    }
    return text;
}

CString Md5Hex(const CString& text) {
    const std::string bytes = CStringToAnsi(text);
    const std::size_t n = std::strlen(bytes.c_str());
    return AnsiToCString(Md5DigestText(reinterpret_cast<const unsigned char*>(bytes.data()), n));
}

// ---- RSA -----------------------------------------------------------------------------------------------------

std::string ResolveRsaKeyFile(const char* keyFile) {
    const std::string appDir = CStringToUtf8(GetAppDir());
    std::string name = (keyFile == nullptr || *keyFile == '\0') ? std::string(RSA_PUBLIC_KEY_FILE) : keyFile;
    // Two dots anywhere refuse the name, even in a bare name such as "a..pem".
    if (name.find("..") != std::string::npos)
        return {};
    if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
        return appDir + name;
    // The file must sit directly in the program folder: if that is "/opt/app/", then
    // "/opt/app/public.pem" passes, and the search for a further slash refuses
    // "/opt/app/keys/public.pem".
    if (!appDir.empty() && name.compare(0, appDir.size(), appDir) == 0 &&
        name.find('/', appDir.size()) == std::string::npos)
        return name;
    return {};
}

std::vector<unsigned char> RsaPublicEncrypt(std::size_t count, const unsigned char* data, const char* keyFile) {
    // A refused name comes back empty, which ReadPublicKeyFile turns into a null key. The file is
    // read again on each call, so once per chunk under RsaEncryptChunks.
    PkeyPtr key = ReadPublicKeyFile(ResolveRsaKeyFile(keyFile));
    if (!key)
        return {};
    // Only the key (and the file source inside ReadPublicKeyFile) is freed: libcrypto stays initialised for
    // every later TLS and RSA call.
    return RsaEncryptWithKey(key.get(), data, count);
}

std::string RsaEncryptChunks(const std::string& text, const char* keyFile) {
    return RsaEncryptChunks(text, keyFile, RsaPublicEncrypt);
}

std::string RsaEncryptChunks(const std::string& text, const char* keyFile, const RsaChunkEncrypt& encrypt) {
    const std::size_t n = text.size();
    if (n == 0)
        return {};
    // 235 bytes need ceil(235 / 117) = 3 chunks of ceil(235 / 3) = 79 bytes, so the lengths are
    // 79, 79 and 77. The last chunk is never empty, because n is more than 117 x (chunks - 1) and
    // chunkLen is at most 117.
    const auto chunks = static_cast<std::size_t>(std::ceil(static_cast<double>(n) / kRsaChunkLimit));
    const auto chunkLen = static_cast<std::size_t>(std::ceil(static_cast<double>(n) / static_cast<double>(chunks)));
    std::string out;
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::size_t start = i * chunkLen;
        const std::size_t len = (i + 1 == chunks) ? n - start : chunkLen;
        std::vector<unsigned char> part =
            encrypt(len, reinterpret_cast<const unsigned char*>(text.data() + start), keyFile);
        if (part.empty())
            return {}; // a ciphertext with a chunk missing is of no use to the peer
        out.append(reinterpret_cast<const char*>(part.data()), part.size());
    }
    return out;
}

// Nothing is cut into chunks here, so the text must fit one block: at most 128 - 11 = 117 bytes
// for a 1024-bit key. Longer text makes libcrypto fail, and the result is empty.
std::string RsaEncryptWithKeyFile(const std::string& keyFilePath, const std::string& text) {
    if (keyFilePath.empty() || text.empty())
        return {};
    PkeyPtr key = ReadPublicKeyFile(ResolveRsaKeyFile(keyFilePath.c_str()));
    if (!key)
        return {};
    std::vector<unsigned char> out =
        RsaEncryptWithKey(key.get(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}
