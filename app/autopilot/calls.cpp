/*
 * Thin coroutine wrappers over the business's API: each builds its path under the business, awaits
 * one request and returns the answer as an object, so an answer that is not a JSON object comes
 * back as an empty object; the status call adds the interface language's code as a query
 * parameter.
 */
#include "autopilot/calls.h"

#include "core/api.h"
#include "core/l10n.h"

namespace quorvel::autopilot {

QCoro::Task<QJsonObject> status(Business business) {
    const QString path = business.path(u"/autopilot/status") + QStringLiteral("?lang=") + l10n::code();
    const QJsonValue answer = co_await business.api().request(path);
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> run(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/autopilot"), QStringLiteral("POST"), QJsonObject());
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> undo(Business business, QString runId, QString key) {
    QJsonObject body{{QStringLiteral("runId"), runId}};
    // An empty key leaves "key" out of the body, which asks for the whole run to be undone instead
    // of one decision.
    if (!key.isEmpty()) body.insert(QStringLiteral("key"), key);
    const QJsonValue answer = co_await business.api().request(business.path(u"/autopilot/undo"), QStringLiteral("POST"), body);
    co_return answer.toObject();
}

}  // namespace quorvel::autopilot
