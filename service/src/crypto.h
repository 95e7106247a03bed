// Secrets of the stand-in service: random tokens, hashed sessions and passwords, TOTP codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::service {

// Lower-case hexadecimal text of `bytes` random bytes from the system's secure generator.
std::string randomHex(std::size_t bytes);
std::string randomBytes(std::size_t bytes);
std::string toHex(std::string_view bytes);
std::string sha256Hex(std::string_view data);
std::string hmacSha1(std::string_view key, std::string_view message);

// Salted PBKDF2-HMAC-SHA256, stored as "pbkdf2-sha256$ITERATIONS$SALT$HASH".
std::string hashPassword(std::string_view password, int iterations);
bool verifyPassword(std::string_view password, std::string_view stored);

// Compares without leaking where the first difference is.
bool constantTimeEquals(std::string_view a, std::string_view b);

// RFC 4648 base32 without padding (the key form authenticator apps accept).
std::string base32Encode(std::string_view bytes);
std::string base32Decode(std::string_view text);

// RFC 6238 time-based code: SHA-1, 6 digits, 30-second steps.
std::string totpCode(std::string_view key, std::int64_t unixSeconds);

}  // namespace quorvel::service
