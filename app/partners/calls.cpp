/*
 * Thin coroutine wrappers over the business's API client for the partners resource. One GET
 * returns the whole overview object, and save chooses between POST and PUT by whether it gets an
 * id.
 */
#include "partners/calls.h"

#include "core/api.h"

namespace quorvel::partners {

QCoro::Task<QJsonObject> overview(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/partners"));
    co_return answer.toObject();
}

QCoro::Task<> save(Business business, QString id, QString fullName, QString iban, QString sharePercent) {
    const QJsonObject body{{QStringLiteral("fullName"), fullName.trimmed()},
                           {QStringLiteral("iban"), iban.trimmed()},
                           {QStringLiteral("sharePercent"), sharePercent.trimmed()}};
    // An empty id means a new partner, so the body goes to the collection. Otherwise the id passes
    // through Api::segment before it is appended to the path.
    if (id.isEmpty())
        co_await business.api().request(business.path(u"/partners"), QStringLiteral("POST"), body);
    else
        co_await business.api().request(business.path(QStringLiteral("/partners/") + Api::segment(id)),
                                        QStringLiteral("PUT"), body);
}

}  // namespace quorvel::partners
