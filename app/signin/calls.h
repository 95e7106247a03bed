// The sign-in and account-security calls of the service, as free coroutines over the client. They
// touch no widget; the screens await them.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel {

class Api;

namespace signin {

// A new password is counted in characters (code points), as the service counts it.
constexpr qsizetype kMinPasswordLength = 12;
qsizetype characters(const QString& text);

// GET /config: {"production", "registration"}.
QCoro::Task<QJsonObject> config(Api& api);
// POST /auth/login, or /auth/continue when the service allows sign-up (`create` to make the account).
QCoro::Task<QJsonObject> login(Api& api, QString identifier, QString password);
QCoro::Task<QJsonObject> continueWith(Api& api, QString email, QString password, bool create);
// POST /auth/login/mfa with the challenge of a password sign-in and the typed code.
QCoro::Task<QJsonObject> answerChallenge(Api& api, QString challenge, QString code);
QCoro::Task<> requestPasswordReset(Api& api, QString email);
// POST /auth/password-reset/confirm; the answer names the account's e-mail address.
QCoro::Task<QJsonObject> confirmPasswordReset(Api& api, QString token, QString password);
// POST /organizations/request: the business record made for a new account.
QCoro::Task<QJsonObject> requestBusiness(Api& api, QString name, QString legalForm);

// Two-step sign-in.
QCoro::Task<QJsonObject> twoStepStatus(Api& api);
QCoro::Task<QJsonObject> startTwoStep(Api& api);
QCoro::Task<QJsonObject> confirmTwoStep(Api& api, QString code);
QCoro::Task<> turnOffTwoStep(Api& api, QString password, QString code);

// Passkeys and the account's security state.
QCoro::Task<QList<QJsonObject>> passkeys(Api& api);
QCoro::Task<> removePasskey(Api& api, QString id);
QCoro::Task<bool> strongSignIn(Api& api);

}  // namespace signin
}  // namespace quorvel
