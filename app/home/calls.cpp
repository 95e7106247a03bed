/*
 * Thin coroutine calls from the home screen to the service. Each awaits one request and turns the
 * JSON answer into the shape its caller needs, falling back to an empty object, list or false
 * where a key is absent. Business-scoped calls build their path from the business. The account
 * calls take the Api directly.
 */
#include "home/calls.h"

#include "core/api.h"
#include "core/json.h"

namespace quorvel::home {

QCoro::Task<QJsonObject> ownerOverview(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/owner-overview"));
    co_return answer.toObject();
}

QCoro::Task<QList<QJsonObject>> documents(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/documents"));
    // A bare list, or a list under "items".
    const QJsonArray list = answer.isArray() ? answer.toArray() : js::array(answer.toObject(), QStringLiteral("items"));
    co_return js::objects(list);
}

QCoro::Task<QJsonObject> organizationRecord(Business business) {
    // This path is not scoped to the business. Every organization the account sees comes back, and
    // the matching id is picked out of the list.
    const QJsonValue answer = co_await business.api().request(QStringLiteral("/organizations"));
    const QJsonArray list =
        answer.isArray() ? answer.toArray() : js::array(answer.toObject(), QStringLiteral("organizations"));
    for (const QJsonObject& record : js::objects(list))
        if (js::text(record, QStringLiteral("id")) == business.id()) co_return record;
    // No record with this business's id gives an empty object, not an error.
    co_return QJsonObject();
}

QCoro::Task<bool> isAdmin(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/admin/me"));
    // A missing "admin" key or a non-object answer is read through js::flag, the same as an
    // explicit value.
    co_return js::flag(answer.toObject(), QStringLiteral("admin"));
}

QCoro::Task<bool> bankAvailable(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/connections"));
    const QJsonObject available = js::object(answer.toObject(), QStringLiteral("available"));
    const QJsonObject bank = js::object(available, QStringLiteral("bank"));
    // The bank counts as available only when "available.bank.providers" is a non-empty list. A
    // missing level at any depth gives false.
    co_return !js::array(bank, QStringLiteral("providers")).isEmpty();
}

QCoro::Task<QJsonObject> security(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/auth/security"));
    co_return answer.toObject();
}

QCoro::Task<> logout(Api& api) {
    // The answer to the logout request is not looked at; only its completion is awaited.
    co_await api.request(QStringLiteral("/auth/logout"), QStringLiteral("POST"), QJsonObject());
}

QCoro::Task<QJsonObject> requestDeletion(Api& api) {
    QJsonObject body;
    body.insert(QStringLiteral("confirm"), true);
    const QJsonValue answer =
        co_await api.request(QStringLiteral("/auth/account-deletion-requests"), QStringLiteral("POST"), body);
    co_return answer.toObject();
}

// The download's task is returned as it stands, not awaited here, so the archive bytes are
// whatever that download yields.
QCoro::Task<QByteArray> exportBooks(Business business) { return business.api().download(business.path(u"/export.zip")); }

}  // namespace quorvel::home
