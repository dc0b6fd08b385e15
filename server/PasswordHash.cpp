/*
 * Derives and checks salted password hashes, and digests tokens. Making a hash writes the
 * iteration count and salt into the text beside the result; verifying reads both back, derives
 * again and compares, so texts made with another count still match. The functions here keep no
 * state between calls.
 */
#include "PasswordHash.h"

#include <cstdio>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::string Hex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        s[2 * i] = digits[p[i] >> 4];
        s[2 * i + 1] = digits[p[i] & 15];
    }
    return s;
}

// Takes lower-case digits only, as Hex writes them: "a1" gives 10 * 16 + 1 = 161. An empty string
// succeeds with no bytes, and on a bad digit out keeps those decoded before it.
bool FromHex(const std::string& s, std::vector<unsigned char>& out) {
    if (s.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        auto v = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
        const int hi = v(s[i]), lo = v(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

// out must have room for kHashBytes.
bool Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            unsigned char* out) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes, out) == 1;
}

} // namespace

namespace PasswordHash {

std::string Make(const std::string& password, int iterations) {
    std::vector<unsigned char> salt(kSaltBytes);
    unsigned char hash[kHashBytes];
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 || !Derive(password, salt, iterations, hash))
        return {};
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + Hex(salt.data(), salt.size()) + "$" +
           Hex(hash, kHashBytes);
}

bool Verify(const std::string& password, const std::string& stored) {
    char scheme[32] = {};
    int iterations = 0;
    char saltHex[129] = {}, hashHex[129] = {};
    // Each width is one less than its buffer, leaving room for the terminating zero. The iteration
    // cap bounds the time one stored text can cost.
    if (std::sscanf(stored.c_str(), "%31[^$]$%d$%128[0-9a-f]$%128[0-9a-f]", scheme, &iterations, saltHex, hashHex) !=
            4 ||
        std::string(scheme) != "pbkdf2-sha256" || iterations < 1 || iterations > 10000000)
        return false;
    std::vector<unsigned char> salt, expected;
    // The size check keeps the comparison below from reading past expected.
    if (!FromHex(saltHex, salt) || !FromHex(hashHex, expected) || expected.size() != kHashBytes || salt.empty())
        return false;
    unsigned char hash[kHashBytes];
    if (!Derive(password, salt, iterations, hash))
        return false;
    return CRYPTO_memcmp(hash, expected.data(), kHashBytes) == 0;
}

std::string Digest(const std::string& token) {
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), d);
    // No salt goes in, so equal tokens give equal digests, 64 characters long.
    return Hex(d, sizeof d);
}

} // namespace PasswordHash
