// Shared by the sign-in and account-security screen tests: time-based codes computed the way an
// authenticator app computes them, desktop fakes that record what the screens hand them, and
// helpers to find what a screen shows.
#pragma once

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

// The service's clock, pinned by the test and moved forward a minute at a time, so that each code
// falls in a fresh 30-second step (a spent step never signs in again).
class ServiceClock {
public:
    explicit ServiceClock(const ServiceProcess& service) : service_(service) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        at_ = QDateTime::fromSecsSinceEpoch(now - now % 30 + 5, Qt::UTC);
        pin();
    }
    ~ServiceClock() { service_.pinClock({}); }
    QDateTime now() const { return at_; }
    void advance() {
        at_ = at_.addSecs(60);
        pin();
    }

private:
    void pin() { service_.pinClock(at_.toString(Qt::ISODate)); }
    const ServiceProcess& service_;
    QDateTime at_;
};

// Turns two-step sign-in on for an account through the API; gives the key.
inline QString enableTwoStep(const ServiceProcess& service, const QString& email, const ServiceClock& clock) {
    const QByteArray token = service.signIn(email);
    const auto setup = service.call("POST", "/auth/mfa/setup", {}, token).json.toObject();
    const QString secret = setup.value("secret").toString();
    const auto confirmed = service.call("POST", "/auth/mfa/confirm", {{"code", totp(secret, clock.now())}}, token);
    if (confirmed.status != 200) return {};
    return secret;
}

// Records what the screens put on the clipboard.
class RecordingClipboard : public Clipboard {
public:
    void setText(const QString& text) override { last = text; }
    QString text() const override { return last; }
    QString last;
};

// Records what the screens ask the desktop to open; opens only what its scheme check allows.
class RecordingUrls : public UrlLauncher {
public:
    bool open(const QUrl& url, const QStringList& schemes) override {
        if (!schemes.contains(url.scheme())) return false;
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

template <class Slot, class Fake>
Fake* install(std::unique_ptr<Slot>& slot, Fake* fake) {
    slot.reset(fake);
    return fake;
}

// The awaited dialog that is open now, if any.
inline AwaitedDialog* openDialog() {
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<AwaitedDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// A button of the open dialog by its text.
inline QAbstractButton* dialogButton(AwaitedDialog* dialog, const QString& text) {
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// The text of a visible label, or "" while hidden.
inline QString shown(const QLabel* label) { return label && label->isVisible() ? label->text() : QString(); }

// Lets any reply still on its way arrive: a call to the service that is itself slowed down like
// `path`, made now, answers only after every earlier call to that path.
inline void drain(const ServiceProcess& service, const QString& path, const QJsonObject& body = {}) {
    service.call("POST", path, body);
    QCoreApplication::processEvents();
}

// What each screen test sets up: a fresh service (its clock pinned when asked), a client pointed at
// it, a fresh secure store and English texts; and takes down in the right order.
struct ScreenSession {
    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<ServiceClock> clock;
    std::unique_ptr<Api> api;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    MemorySecureStore* store = nullptr;

    void startSession(bool pinClock) {
        service = std::make_unique<ServiceProcess>();
        if (pinClock) clock = std::make_unique<ServiceClock>(*service);
        settings().useService(service->origin());
        store = &freshSecureStore();
        api = std::make_unique<Api>(settings().baseAddress);
        appLanguage().set(AppLanguage::en);
    }

    void endSession() {
        if (auto* dialog = openDialog()) delete dialog;
        window.reset();
        // Awaiters of closed pages resume on the next turn of the event loop.
        QCoreApplication::processEvents();
        // Open keep-alive connections would hold up the service's shutdown.
        api->close();
        api.reset();
        clock.reset();
        service.reset();
    }
};

}  // namespace quorvel::testing
