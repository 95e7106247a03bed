/*
 * Wraps the office's service calls as coroutines over Api::request, each awaiting one request and
 * reshaping its JSON answer for the caller.
 */
#include "office/calls.h"

#include "core/api.h"
#include "core/json.h"

#include <QJsonArray>

namespace quorvel::office {

QCoro::Task<QJsonObject> overview(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/office/clients"));
    // An answer that is not a JSON object becomes an empty object.
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> organization(Api& api, QString id) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/organizations"));
    // The whole organization list is fetched and searched in order; the first record with a
    // matching id wins.
    for (const QJsonObject& record : js::objects(answer.toArray()))
        if (js::text(record, QStringLiteral("id")) == id) co_return record;
    co_return QJsonObject();
}

QCoro::Task<> logout(Api& api) {
    co_await api.request(QStringLiteral("/auth/logout"), QStringLiteral("POST"), QJsonObject());
}

}  // namespace quorvel::office
