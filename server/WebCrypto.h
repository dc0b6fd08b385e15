#pragma once

// Undoing what the terminal packs into its web requests, and the random values the web services hand out.
//
// - Account-centre and web-login parameters: URL-encoded Base64 of RSA-1024 ciphertext in 128-byte blocks, each
//   block one PKCS #1 v1.5 encryption of a chunk of the plain text (the terminal cuts either equal chunks or
//   117-byte chunks; both decrypt the same way). The private key comes from a PEM file (--rsa-key); it is never
//   logged, copied or served.
// - Account-centre web-page and new-demo-account values: AES-128-ECB with PKCS #7 padding as upper-case hex, key 1
//   (key 2 for company 2), from config/cipher.ini [AES] of the program folder.
// Every decoder refuses malformed input with an empty result or false, never a partial text.

#include <filesystem>
#include <memory>
#include <string>

class WebKeys {
public:
    WebKeys();
    ~WebKeys();
    WebKeys(const WebKeys&) = delete;
    WebKeys& operator=(const WebKeys&) = delete;

    // Reads the RSA private key (PEM). False with a message naming the file (never its content).
    bool LoadPrivateKey(const std::filesystem::path& file, std::string& error);
    // Reads [AES] Key1 and Key2 of a cipher.ini. False when either is missing or not 16 characters.
    bool LoadAesKeys(const std::filesystem::path& cipherIni, std::string& error);

    bool HasRsa() const;
    bool HasAes() const { return m_aes1.size() == 16 && m_aes2.size() == 16; }

    // The plain text of an encoded parameter as it arrives after the query's own decoding: Base64 of 128-byte RSA
    // blocks. False for bad Base64, a length that is not whole blocks, or a block that does not decrypt.
    bool DecryptRsaParam(const std::string& base64, std::string& plain) const;
    // AES-128-ECB of upper- or lower-case hex with PKCS #7 padding; key 2 for company 2, else key 1.
    bool DecryptAesHex(const std::string& hex, int company, std::string& plain) const;

private:
    struct Rsa;
    std::unique_ptr<Rsa> m_rsa;
    std::string m_aes1, m_aes2;
};

// Percent-decoding of one query value: "%XX" becomes the byte, "+" a blank; a malformed escape stays as it is.
std::string WebUrlDecode(const std::string& text);
// Standard Base64 with "=" padding (blanks and line breaks skipped). False on any other character.
bool WebBase64Decode(const std::string& text, std::string& out);
// 128 random bits from libcrypto's generator as 32 lower-case hex digits; empty when the generator fails.
std::string WebRandomToken();
// Parameters arrive in UTF-8 or in code page 936: a text that is not valid UTF-8 is converted from 936.
std::string WebToUtf8(const std::string& bytes);
// One key of an ini file (sections and keys compared without case, blanks trimmed); fallback when missing.
std::string WebReadIni(const std::filesystem::path& file, const std::string& section, const std::string& key,
                       const std::string& fallback = "");
