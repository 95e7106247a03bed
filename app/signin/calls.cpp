/*
 * Coroutines over the client for sign-in and account security. Each call builds the JSON body for
 * one endpoint, awaits the request and returns the answer as an object, a list, a flag or nothing.
 * No call catches errors, so the awaiting screen receives them. Calls that send the language use
 * l10n::code() as it is at the moment of the call.
 */
#include "signin/calls.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"

namespace quorvel::signin {

namespace {
const QString kPost = QStringLiteral("POST");

// Shared by the calls that post a body and expect an object back. An answer that is not an object
// becomes an empty object.
QCoro::Task<QJsonObject> post(Api& api, QString path, QJsonObject body) {
    const QJsonValue answer = co_await api.request(path, kPost, body);
    co_return answer.toObject();
}
}  // namespace

// Counts code points, so a character outside the Basic Multilingual Plane, such as an emoji,
// counts as one, where QString::size would count its two UTF-16 units.
qsizetype characters(const QString& text) { return text.toUcs4().size(); }

QCoro::Task<QJsonObject> config(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/config"));
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> login(Api& api, QString identifier, QString password) {
    QJsonObject body;
    body.insert(QStringLiteral("identifier"), identifier);
    body.insert(QStringLiteral("password"), password);
    // This function is not a coroutine itself. It returns post's task, whose by-value parameters
    // hold their own copies of the path and body.
    return post(api, QStringLiteral("/auth/login"), body);
}

QCoro::Task<QJsonObject> continueWith(Api& api, QString email, QString password, bool create) {
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("lang"), l10n::code());
    // The create field is sent only when true; otherwise it is left out altogether.
    if (create) body.insert(QStringLiteral("create"), true);
    return post(api, QStringLiteral("/auth/continue"), body);
}

QCoro::Task<QJsonObject> answerChallenge(Api& api, QString challenge, QString code) {
    QJsonObject body;
    body.insert(QStringLiteral("challenge"), challenge);
    body.insert(QStringLiteral("code"), code);
    return post(api, QStringLiteral("/auth/login/mfa"), body);
}

QCoro::Task<> requestPasswordReset(Api& api, QString email) {
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("lang"), l10n::code());
    // The reply is ignored, and only a failure reaches the caller.
    co_await api.request(QStringLiteral("/auth/password-reset/request"), kPost, body);
}

QCoro::Task<QJsonObject> confirmPasswordReset(Api& api, QString token, QString password) {
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    body.insert(QStringLiteral("password"), password);
    return post(api, QStringLiteral("/auth/password-reset/confirm"), body);
}

QCoro::Task<QJsonObject> requestBusiness(Api& api, QString name, QString legalForm) {
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("legalForm"), legalForm);
    return post(api, QStringLiteral("/organizations/request"), body);
}

QCoro::Task<QJsonObject> twoStepStatus(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/auth/mfa"));
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> startTwoStep(Api& api) {
    // No body: the client sends a bodiless call with a length of zero.
    const QJsonValue answer = co_await api.request(QStringLiteral("/auth/mfa/setup"), kPost);
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> confirmTwoStep(Api& api, QString code) {
    QJsonObject body;
    body.insert(QStringLiteral("code"), code);
    return post(api, QStringLiteral("/auth/mfa/confirm"), body);
}

QCoro::Task<> turnOffTwoStep(Api& api, QString password, QString code) {
    QJsonObject body;
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("code"), code);
    co_await api.request(QStringLiteral("/auth/mfa/disable"), kPost, body);
}

QCoro::Task<QList<QJsonObject>> passkeys(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/auth/passkeys"));
    co_return js::objects(js::array(answer));
}

QCoro::Task<> removePasskey(Api& api, QString id) {
    co_await api.request(QStringLiteral("/auth/passkeys/") + Api::segment(id), QStringLiteral("DELETE"));
}

QCoro::Task<bool> strongSignIn(Api& api) {
    const QJsonValue security = co_await api.request(QStringLiteral("/auth/security"));
    // Of the security answer, only its strong field is returned.
    co_return js::flag(security.toObject(), QStringLiteral("strong"));
}

}  // namespace quorvel::signin
