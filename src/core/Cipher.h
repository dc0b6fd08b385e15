#pragma once

// The program's ciphers and digests, over libcrypto's primitives:
// - AES-128 in ECB mode: web-page parameters (encryption to upper-case hexadecimal, PKCS #7 padding) and the
//   URL-scheme parameter (class AES, decryption from hexadecimal);
// - DES in ECB mode with zero padding, as upper-case hexadecimal: the stored passwords;
// - MD5 and the program's own decimal digest text: the account-session identifier;
// - RSA with PKCS #1 v1.5 padding: the web-login parameter, in chunks of at most 117 bytes.
// The keys are not compiled in: the AES and DES keys come from the shipped file config/cipher.ini, the RSA public
// key from a .pem file in the program folder (never from anywhere else). Nothing here logs a key or a plaintext.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/String.h"

// ---- keys ----------------------------------------------------------------------------------------------------

enum class CipherKeyId {
    AesKey1, // URL-scheme parameter; web-page parameters of every request type but 2
    AesKey2, // web-page parameters of request type 2
    DesKey,  // stored passwords
};

// The key text of the settings file (16 characters for the AES keys, 8 for the DES key), read at each call;
// empty (with a log line that names the key, never its value) when the file or the key is missing or has the
// wrong length.
std::string GetCipherKey(CipherKeyId id);

// ---- AES-128 -------------------------------------------------------------------------------------------------

// Context of the free AES functions. The owner fills m_strKey; every encryption sets the key from it again.
struct AesContext {
    std::string m_strKey; // exactly 16 characters
    int m_nRounds = 10;
    unsigned char m_key[16] = {};
    bool m_bKeySet = false;
};

constexpr int AES_BLOCK_BYTES = 16;
constexpr int AES_MODE_ENCRYPT = 1;

// Makes the 16 key bytes the context's key (AES-128, 10 rounds).
void AesSetEncryptKey(AesContext& ctx, const unsigned char* key16);
// One 16-byte block: mode 1 encrypts, any other mode decrypts. False when the context has no key or the
// cipher fails.
bool AesCryptBlock(const AesContext& ctx, int mode, const unsigned char* in16, unsigned char* out16);
// The ECB ciphertext of count bytes with PKCS #7 padding (1 to 16 bytes of value p): count + p bytes, or empty
// when the encryption fails.
std::vector<unsigned char> AesEncryptPkcs7(AesContext& ctx, const unsigned char* data, std::size_t count);
// The upper-case hexadecimal of the padded ECB ciphertext of the text up to its first zero byte; empty when the
// context's key text is not 16 characters or the encryption fails.
std::string AesEncryptToHex(AesContext& ctx, const char* plaintext);

// Writes length / 2 bytes: each pair gives 16 x first + second (modulo 256), where 0-9, a-f and A-F are digits
// and any other character counts -1.
void HexPairsToBytes(const char* hex, std::size_t length, unsigned char* out);

// The value of one hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(char c);

// Decryption of the URL-scheme parameter (AES key 1). Made on the heap for one decryption.
class AES {
public:
    explicit AES(const unsigned char* key16);
    virtual ~AES();
    AES(const AES&) = delete;
    AES& operator=(const AES&) = delete;

    // Decrypts len bytes in place, 16 at a time, each block alone (ECB); a trailing part of less than 16 bytes
    // is left as it is. Returns buf.
    unsigned char* InvCipher(unsigned char* buf, std::size_t len);
    // Decrypts a hexadecimal ciphertext: the PKCS #7 padding is checked and removed, then trailing line feeds
    // are dropped. A text that is not whole 16-byte blocks of hexadecimal digits, or whose padding is not valid
    // PKCS #7, is refused: the result is then empty.
    std::string DecryptHex(std::string hex);

private:
    AesContext m_ctx;
};

// ---- DES -----------------------------------------------------------------------------------------------------

// DES-ECB with zero padding of the text's ANSI bytes (up to the first zero byte), as upper-case hexadecimal,
// 16 digits per block. Empty text (or no usable key) gives an empty result.
CString EncryptString(const CString& text);
// The inverse: hexadecimal digits (either case), decrypted, ending at the first zero byte. An empty text, an odd
// length or no usable key gives an empty result.
CString DecryptString(const CString& hex);

// The byte forms of the two, with an explicit 8-byte key (used by the two above and by tests).
std::string DesEncryptToHex(const std::string& key8, const std::string& plainBytes);
std::string DesDecryptHex(const std::string& key8, const std::string& hex);

// ---- MD5 -----------------------------------------------------------------------------------------------------

struct Md5Context {
    void* m_pDigestCtx = nullptr; // libcrypto digest context, owned between Md5Init and Md5Final
    unsigned char m_digest[16] = {};
};

void Md5Init(Md5Context& ctx);
void Md5Update(Md5Context& ctx, const unsigned char* data, std::size_t count);
// Fills m_digest and releases the digest context.
void Md5Final(Md5Context& ctx);

// The program's digest text: each digest byte gives two decimal characters (below 10: "0" and the digit;
// 10 to 99: its two digits; 100 to 255: the first two of its three digits). 32 decimal digits.
std::string Md5DigestText(const unsigned char* data, std::size_t count);
// The digest text of the text's ANSI bytes (up to the first zero byte).
CString Md5Hex(const CString& text);

// ---- RSA -----------------------------------------------------------------------------------------------------

// Name of the public key file that the program folder holds.
constexpr const char* RSA_PUBLIC_KEY_FILE = "public.pem";

// Where a key file name points: null or empty means RSA_PUBLIC_KEY_FILE of the program folder; a bare file name
// means that name in the program folder; a path is accepted only when it lies inside the program folder. Empty
// when the name is refused.
std::string ResolveRsaKeyFile(const char* keyFile);

// Encrypts count bytes with the PEM public key (SubjectPublicKeyInfo) of the key file, PKCS #1 v1.5 padding.
// The result holds the key-size bytes of ciphertext; empty for an unreadable key or an encryption error.
std::vector<unsigned char> RsaPublicEncrypt(std::size_t count, const unsigned char* data, const char* keyFile);
// Cuts the text into ceil(n / 117) equal chunks (the last takes the rest), encrypts each and joins the
// ciphertexts. Empty when the text is empty or any chunk fails.
std::string RsaEncryptChunks(const std::string& text, const char* keyFile);
// The same with the encryption of one chunk given (RsaPublicEncrypt's shape), so that a test can fail one chunk.
using RsaChunkEncrypt = std::function<std::vector<unsigned char>(std::size_t, const unsigned char*, const char*)>;
std::string RsaEncryptChunks(const std::string& text, const char* keyFile, const RsaChunkEncrypt& encrypt);
// Encrypts the whole text as one block; empty on any failure or when an argument is empty.
std::string RsaEncryptWithKeyFile(const std::string& keyFilePath, const std::string& text);
