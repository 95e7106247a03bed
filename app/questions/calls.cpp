#include "questions/calls.h"

#include "core/api.h"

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

}  // namespace quorvel::questions
