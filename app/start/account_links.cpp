/*
 * Turns an address into a kind and token, on the custom scheme or the configured web host, and
 * refuses anything else.
 */
#include "start/account_links.h"

#include "core/settings.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace quorvel {

std::optional<AccountLink> AccountLink::parse(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    QString kind;
    if (url.scheme() == QLatin1String("quorvel")) {
        kind = url.host();
    } else {
        // An empty configured host refuses every web link, even one whose own host is empty.
        if (url.host() != settings().linkHost || settings().linkHost.isEmpty()) return std::nullopt;
        const auto segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        kind = segments.isEmpty() ? QString() : segments.first();
    }
    static const QStringList kinds = {QStringLiteral("reset-password"), QStringLiteral("invite"),
                                      QStringLiteral("verify-email")};
    if (!kinds.contains(kind)) return std::nullopt;
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    const QUrlQuery query(url);
    QString token;
    // The fragment wins: with "#token=A" and "?token=B", the token is A.
    if (fragment.hasQueryItem(QStringLiteral("token"))) token = fragment.queryItemValue(QStringLiteral("token"));
    else if (query.hasQueryItem(QStringLiteral("token"))) token = query.queryItemValue(QStringLiteral("token"));
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    // A missing token stays empty and fails this pattern, as does any upper-case hex.
    if (!pattern.match(token).hasMatch()) return std::nullopt;
    return AccountLink{kind, token};
}

}  // namespace quorvel
