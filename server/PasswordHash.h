#pragma once

// Secrets the server keeps: passwords only as salted PBKDF2-HMAC-SHA256 hashes, web session ids and tokens only as
// SHA-256 digests (libcrypto). Text form of a password hash: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".

#include <string>

namespace PasswordHash {

constexpr int kIterations = 60000;

// A new hash of the password with a fresh random 16-byte salt. Empty when the random source fails.
std::string Make(const std::string& password, int iterations = kIterations);

// Checks a password against a stored hash in constant time; a malformed stored text never matches.
bool Verify(const std::string& password, const std::string& stored);

// Lower-case hex SHA-256 of a token, the only form in which tokens and session ids are stored.
std::string Digest(const std::string& token);

} // namespace PasswordHash
