/*
 * Thin coroutine wrappers that send each questions request through the business's API, under the
 * business's path, and return the reply as a JSON array or object. A reply of another JSON type
 * comes back empty. Only smartUpload reshapes a failure: an ApiError becomes a std::runtime_error
 * carrying the server code, or the status when the code is empty.
 */
#include "questions/calls.h"

#include "core/api.h"

#include <stdexcept>

namespace quorvel::questions {

QCoro::Task<QJsonArray> open(Business business) {
    const QJsonValue list = co_await business.api().request(business.path(u"/questions"));
    co_return list.toArray();
}

QCoro::Task<QJsonObject> answer(Business business, QJsonObject body) {
    const QJsonValue done = co_await business.api().request(business.path(u"/questions/answer"), QStringLiteral("POST"), body);
    co_return done.toObject();
}

QCoro::Task<QJsonObject> hint(Business business, QString key) {
    QJsonObject body;
    body.insert(QStringLiteral("key"), key);
    const QJsonValue answer = co_await business.api().request(business.path(u"/questions/hint"), QStringLiteral("POST"), body);
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> smartUpload(Business business, PickedFile file) {
    QString refusal;
    try {
        co_return co_await business.api().smartUpload(business.id(), std::move(file));
    } catch (const ApiError& error) {
        // A refusal with status 413 and no server code, for example, is rethrown with the message
        // "413".
        refusal = error.serverCode.isEmpty() ? QString::number(error.status) : error.serverCode;
    }
    throw std::runtime_error(refusal.toStdString());
}

}  // namespace quorvel::questions
