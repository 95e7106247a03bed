// Shared by the sign-in and account-security screen tests: time-based codes computed the way an
// authenticator app computes them, and the service's clock pinned for them.
#pragma once

#include "screen_session.h"
#include "core/api.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "core/settings.h"
#include "test_helpers.h"
#include "ui/page_stack.h"
#include "service_process.h"
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMessageAuthenticationCode>
#include <QTest>
#include <QUrl>
#include <QtEndian>

namespace quorvel::testing {

// RFC 4648 base32, upper case, padding optional.
inline QByteArray base32Decode(const QString& text) {
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text.toUpper()) {
        if (c == QLatin1Char('=') || c.isSpace()) continue;
        const int value = alphabet.indexOf(char(c.toLatin1()));
        if (value < 0) return {};
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// The six-digit code of a base32 key at an instant (HMAC-SHA-1, 30-second steps).
inline QString totp(const QString& base32Key, const QDateTime& at) {
    const quint64 step = quint64(at.toSecsSinceEpoch() / 30);
    QByteArray counter(8, '\0');
    qToBigEndian(step, counter.data());
    const QByteArray mac =
        QMessageAuthenticationCode::hash(counter, base32Decode(base32Key), QCryptographicHash::Sha1);
    const int offset = mac.at(mac.size() - 1) & 0x0F;
    const quint32 binary = (quint32(uchar(mac[offset]) & 0x7F) << 24) | (quint32(uchar(mac[offset + 1])) << 16) |
                           (quint32(uchar(mac[offset + 2])) << 8) | quint32(uchar(mac[offset + 3]));
    return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

// Turns two-step sign-in on for an account through the API; gives the key.
inline QString enableTwoStep(const ServiceProcess& service, const QString& email, const ServiceClock& clock) {
    const QByteArray token = service.signIn(email);
    const auto setup = service.call("POST", "/auth/mfa/setup", {}, token).json.toObject();
    const QString secret = setup.value("secret").toString();
    const auto confirmed = service.call("POST", "/auth/mfa/confirm", {{"code", totp(secret, clock.now())}}, token);
    if (confirmed.status != 200) return {};
    return secret;
}

}  // namespace quorvel::testing
