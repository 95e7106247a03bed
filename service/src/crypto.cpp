/*
 * Groups the service's cryptographic helpers on top of OpenSSL: random bytes and lowercase hex,
 * SHA-256 digests, and HMAC-SHA1. Passwords are stored as "pbkdf2-sha256$ITER$SALT$HASH" and
 * checked with a constant-time compare. Base32 and six-digit time-based codes are derived from
 * HMAC-SHA1. Text is sealed with AES-256-GCM as "v1:" followed by hex of nonce, ciphertext and
 * tag.
 */
#include "crypto.h"
#include "seal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace quorvel::service {

// Throws rather than return bytes that were not freshly generated.
std::string randomBytes(std::size_t bytes) {
    std::string out(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("random generator failed");
    return out;
}

std::string randomHex(std::size_t bytes) { return toHex(randomBytes(bytes)); }

// Two lowercase digits per byte, high nibble first: 0xAB becomes "ab".
std::string toHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

namespace {
// Accepts lowercase hex only. Odd length or any other character yields an empty string, which
// `verifyPassword` then rejects.
std::string fromHex(std::string_view hex) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    if (hex.size() % 2) return {};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return {};
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

// Always derives a 32-byte key with SHA-256 and throws if OpenSSL fails.
std::string pbkdf2(std::string_view password, std::string_view salt, int iterations) {
    std::string out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("key derivation failed");
    return out;
}
}  // namespace

std::string sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return toHex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// Returns the raw 20-byte SHA-1 MAC; `totpCode` relies on that length.
std::string hmacSha1(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), digest, &length);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

// A fresh 16-byte salt on every call means the same password never hashes to the same string
// twice.
std::string hashPassword(std::string_view password, int iterations) {
    const std::string salt = randomBytes(16);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + toHex(salt) + "$" +
           toHex(pbkdf2(password, salt, iterations));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    // pbkdf2-sha256$ITER$SALT$HASH
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Splitting on '$' keeps empty fields, so "a$$b" gives three parts and fails the four-part
    // check.
    for (std::size_t i = 0; i <= stored.size(); ++i) {
        if (i == stored.size() || stored[i] == '$') {
            parts.push_back(stored.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
    int iterations = 0;
    for (char c : parts[1]) {
        // Refusing values above 100,000,000 before multiplying keeps the result within `int` (at
        // most 1,000,000,009). An empty field leaves 0 and is refused below.
        if (c < '0' || c > '9' || iterations > 100'000'000) return false;
        iterations = iterations * 10 + (c - '0');
    }
    if (iterations < 1) return false;
    const std::string salt = fromHex(parts[2]);
    const std::string expected = fromHex(parts[3]);
    // Requires a non-empty salt and exactly the 32 bytes that `pbkdf2` produces, so a corrupted
    // record is refused without deriving anything.
    if (salt.empty() || expected.size() != 32) return false;
    return constantTimeEquals(pbkdf2(password, salt, iterations), expected);
}

// Different lengths return at once; equal lengths are compared in time that does not depend on
// where the bytes differ.
bool constantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Unpadded base32: five bits per output character, with leftover bits padded with zeros on the
// right. One byte 0xFF gives "74".
std::string base32Encode(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 5) {
            out.push_back(alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    if (bits > 0) out.push_back(alphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

// Case-insensitive and skips '=' and spaces. Any other character yields an empty string, and
// leftover bits shorter than a byte are dropped.
std::string base32Decode(std::string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a';
        else if (c >= '2' && c <= '7') value = c - '2' + 26;
        else if (c == '=' || c == ' ') continue;
        else return {};
        buffer = (buffer << 5) | static_cast<unsigned>(value);
        bits += 5;
        if (bits >= 8) {
            out.push_back(static_cast<char>((buffer >> (bits - 8)) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

std::string totpCode(std::string_view key, std::int64_t unixSeconds) {
    // Thirty-second steps: a time of 59 gives counter 1, written big-endian into 8 bytes.
    std::uint64_t counter = static_cast<std::uint64_t>(unixSeconds / 30);
    char message[8];
    for (int i = 7; i >= 0; --i) {
        message[i] = static_cast<char>(counter & 0xFF);
        counter >>= 8;
    }
    const std::string mac = hmacSha1(key, std::string_view(message, 8));
    // The low nibble of the last MAC byte picks the offset (at most 15), so the four bytes read
    // stay inside the 20-byte MAC. The top bit is cleared.
    const int offset = static_cast<unsigned char>(mac[19]) & 0x0F;
    const std::uint32_t binary = ((static_cast<unsigned char>(mac[offset]) & 0x7F) << 24) |
                                 (static_cast<unsigned char>(mac[offset + 1]) << 16) |
                                 (static_cast<unsigned char>(mac[offset + 2]) << 8) |
                                 static_cast<unsigned char>(mac[offset + 3]);
    std::string code = std::to_string(binary % 1'000'000);
    // Left-pads to six digits: 4321 becomes "004321".
    return std::string(6 - code.size(), '0') + code;
}

namespace {

// Same lowercase rules as `fromHex`, but an empty input gives a valid empty string and only bad
// input gives `nullopt`.
std::optional<std::string> fromHexText(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    return out;
}

// Frees the context on every exit path. The allocation may return null, so callers check `ctx`
// before use.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

constexpr std::size_t kNonce = 12, kTag = 16;

}  // namespace

// Needs a 32-byte key and draws a new 12-byte nonce per call. GCM does not pad, so five bytes of
// plain text seal to 3 + 2×(12+5+16) = 69 characters.
std::string sealText(std::string_view key, std::string_view plain) {
    if (key.size() != 32) throw std::invalid_argument("the sealing key must be 32 bytes");
    const std::string nonce = randomBytes(kNonce);
    std::string cipher(plain.size(), '\0');
    unsigned char tag[kTag];
    CipherContext c;
    int length = 0;
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
        EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(cipher.data()), &length,
                          reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(cipher.data()) + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTag, tag) != 1)
        throw std::runtime_error("sealing failed");
    return "v1:" + toHex(nonce) + toHex(cipher) + toHex(std::string_view(reinterpret_cast<const char*>(tag), kTag));
}

std::optional<std::string> openText(std::string_view key, std::string_view sealed) {
    // Returns `nullopt`, never throws, on a wrong key size, a missing prefix, bad hex, fewer than
    // 28 bytes, or a tag that does not verify. Empty plain text is exactly 28 bytes.
    if (key.size() != 32 || sealed.substr(0, 3) != "v1:") return std::nullopt;
    const auto bytes = fromHexText(sealed.substr(3));
    if (!bytes || bytes->size() < kNonce + kTag) return std::nullopt;
    const std::string nonce = bytes->substr(0, kNonce);
    const std::string cipher = bytes->substr(kNonce, bytes->size() - kNonce - kTag);
    std::string tag = bytes->substr(bytes->size() - kTag);
    std::string plain(cipher.size(), '\0');
    CipherContext c;
    int length = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
        EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &length,
                          reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + length, &length) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace quorvel::service
