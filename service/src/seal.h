// Sealed texts of the stand-in service (implemented in crypto.cpp): AES-256-GCM with a 32-byte key,
// kept as "v1:" followed by the hex of a random 12-byte nonce, the cipher text and the 16-byte tag.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::service {

std::string sealText(std::string_view key, std::string_view plain);
// None for a text that is not such a box, was sealed with another key, or was altered.
std::optional<std::string> openText(std::string_view key, std::string_view sealed);

}  // namespace quorvel::service
