/*
 * Wraps each server call that onboarding needs in a coroutine. Each one awaits Api::request with a
 * path, and for writes also a method and a JSON body, then returns the part of the answer its
 * caller uses. The two top-level reads share one helper that fetches /auth/profile and takes its
 * "profile" member, and they turn any std::exception into a fixed answer. The calls in the
 * onboarding namespace let failures propagate. acceptProcessingAgreements chains several calls: it
 * lists the businesses, then for each eligible one reads its agreements and, when needed, accepts
 * one. These requests run one after another.
 */
#include "onboarding/calls.h"

#include "core/api.h"
#include "core/json.h"

#include <QUrl>

namespace quorvel {

namespace {
// Both top-level reads go through here, so each sends its own request; nothing is kept between
// onboardingDone and isBookkeeper.
QCoro::Task<QJsonObject> profile(Api& api) {
    const QJsonValue response = co_await api.request(QStringLiteral("/auth/profile"));
    co_return js::object(response.toObject(), QStringLiteral("profile"));
}

// Percent-encodes the whole text, so "a&b" becomes "a%26b" and "/" becomes "%2F": a query cannot
// add a parameter or a path segment. The encoded form is plain ASCII, so the Latin-1 decode loses
// nothing.
QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }
}  // namespace

QCoro::Task<bool> onboardingDone(Api& api) {
    try {
        const auto p = co_await profile(api);
        const auto completed = p.value(QStringLiteral("completed"));
        // Done exactly when the profile says so; only a failed read counts as done.
        co_return completed.isBool() && completed.toBool();
    } catch (const std::exception&) {
        co_return true;
    }
}

QCoro::Task<bool> isBookkeeper(Api& api) {
    try {
        const auto p = co_await profile(api);
        // An exact comparison: any other value, such as "BUSINESS_OWNER", gives false.
        co_return js::str(p, QStringLiteral("userKind")) == QLatin1String("ACCOUNTANT");
    } catch (const std::exception&) {
        co_return false;
    }
}

namespace onboarding {

QCoro::Task<QList<QJsonObject>> searchRegister(Api& api, QString query) {
    // For the query "de bakker" this requests /kvk/search?q=de%20bakker; the entries come from the
    // answer's "results" array.
    const QJsonValue response = co_await api.request(QStringLiteral("/kvk/search?q=") + encoded(query));
    co_return js::objects(response.toObject().value(QStringLiteral("results")).toArray());
}

QCoro::Task<QJsonObject> registerProfile(Api& api, QString kvkNumber) {
    // The number becomes a single encoded path segment.
    const QJsonValue response = co_await api.request(QStringLiteral("/kvk/profile/") + encoded(kvkNumber));
    co_return response.toObject();
}

QCoro::Task<> saveProfile(Api& api, QJsonObject fields) {
    // The answer is dropped; only a thrown failure tells the caller that the save did not happen.
    co_await api.request(QStringLiteral("/auth/profile"), QStringLiteral("POST"), fields);
}

QCoro::Task<QList<QJsonObject>> businesses(Api& api) {
    const QJsonValue response = co_await api.request(QStringLiteral("/organizations"));
    co_return js::objects(response.toArray());
}

QCoro::Task<QJsonObject> requestBusiness(Api& api, QString name, QString legalForm) {
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("legalForm"), legalForm);
    // Name and legal form are sent as given; the wizard passes "EENMANSZAAK" when no register
    // entry was chosen.
    const QJsonValue response = co_await api.request(QStringLiteral("/organizations/request"), QStringLiteral("POST"), body);
    co_return response.toObject();
}

QCoro::Task<> checkRegistration(Api& api, QString org, QString kvkNumber) {
    QJsonObject body;
    body.insert(QStringLiteral("kvkNumber"), kvkNumber);
    // The business is named in the path; only the number goes in the body.
    co_await api.request(QStringLiteral("/organizations/%1/business-registry/check").arg(org), QStringLiteral("POST"), body);
}

QCoro::Task<> acceptProcessingAgreements(Api& api) {
    const QList<QJsonObject> list = co_await businesses(api);
    for (const QJsonObject& business : list) {
        // The same test the wizard uses for an existing business: role OWNER and not a demo.
        if (js::str(business, QStringLiteral("role")) != QLatin1String("OWNER")) continue;
        if (js::flag(business, QStringLiteral("is_demo"))) continue;
        const QString org = js::text(business, QStringLiteral("id"));
        // One request per business, each awaited in turn; a thrown failure ends the loop, so
        // businesses after it are not handled.
        const QJsonValue answer = co_await api.request(QStringLiteral("/organizations/%1/agreements").arg(org));
        const QJsonValue dpa = answer.toObject().value(QStringLiteral("dpa"));
        // Skips when there is no dpa object or it is already accepted, so a second run sends no
        // second acceptance.
        if (!dpa.isObject() || js::flag(dpa.toObject(), QStringLiteral("accepted"))) continue;
        QJsonObject body;
        // The version the service reported is sent back unchanged, so the acceptance names the
        // agreement that was read.
        body.insert(QStringLiteral("version"), dpa.toObject().value(QStringLiteral("version")));
        body.insert(QStringLiteral("confirm"), true);
        co_await api.request(QStringLiteral("/organizations/%1/agreements/dpa/accept").arg(org), QStringLiteral("POST"), body);
    }
}

QCoro::Task<> logout(Api& api) {
    co_await api.request(QStringLiteral("/auth/logout"), QStringLiteral("POST"), QJsonObject());
}

}  // namespace onboarding

}  // namespace quorvel
