// Starts the stand-in service for one test: loopback, a free port, an in-memory database and the
// test seed, with its test hooks on.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace quorvel::testing {

class ServiceProcess {
public:
    // The password of every seeded account.
    static inline const QString password = QStringLiteral("pw-test-123456");

    explicit ServiceProcess(const QStringList& extraArguments = {});
    ~ServiceProcess();

    QString origin() const { return origin_; }
    QString base() const { return origin_ + QStringLiteral("/pilot-api"); }

    // Plain HTTP to the service, waited for (test hooks and checks of what the service holds).
    struct Answer {
        int status = 0;
        QJsonValue json;
        QByteArray body;
        QByteArray setCookie;
    };
    Answer call(const QString& method, const QString& path, const QJsonObject& body = {},
                const QByteArray& bearer = {}) const;
    // Signs an account in and returns its bearer token.
    QByteArray signIn(const QString& email) const;

    void fault(const QString& path, int status, const QJsonValue& body = QJsonObject(), int times = 1,
               const QString& method = {}) const;
    void delay(const QString& path, int ms) const;
    void setConfig(const QJsonObject& config) const;
    void pinClock(const QString& isoInstant) const;
    QJsonArray outbox() const;

private:
    QProcess process_;
    QString origin_;
};

}  // namespace quorvel::testing
