// Account links (deep links): "reset-password", "invite" and "verify-email" with a 64-character
// token, on the custom scheme ("quorvel://invite?token=…") or on the service's web host
// ("https://host/invite#token=…").
#pragma once

#include <QString>

#include <optional>

namespace quorvel {

struct AccountLink {
    QString kind;   // "reset-password", "invite" or "verify-email"
    QString token;  // 64 lower-case hexadecimal characters

    // The link in an address, or none for anything else (unknown kind, foreign host, bad token).
    static std::optional<AccountLink> parse(const QString& address);
};

}  // namespace quorvel
