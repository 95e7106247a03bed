#include "books/calls.h"

#include "core/api.h"

#include <QUrl>

namespace quorvel::books {

namespace {

// "?from={first}&to={last}".
QString range(const QString& first, const QString& last) {
    return QStringLiteral("?from=") + QString::fromLatin1(QUrl::toPercentEncoding(first)) + QStringLiteral("&to=") +
           QString::fromLatin1(QUrl::toPercentEncoding(last));
}

}  // namespace

QCoro::Task<QJsonValue> trialBalance(Api& api, QString org, QString first, QString last) {
    return api.request(Api::orgPath(org, u"/books/trial-balance") + range(first, last));
}

QCoro::Task<QJsonValue> accountLines(Api& api, QString org, QString code, QString first, QString last) {
    return api.request(Api::orgPath(org, u"/books/accounts/") + Api::segment(code) + range(first, last));
}

QCoro::Task<QJsonValue> journals(Api& api, QString org, QString first, QString last) {
    return api.request(Api::orgPath(org, u"/books/journals") + range(first, last));
}

QCoro::Task<QJsonValue> bankLines(Api& api, QString org, QString first, QString last) {
    return api.request(Api::orgPath(org, u"/books/bank-lines") + range(first, last));
}

QCoro::Task<QJsonValue> purchaseInvoices(Api& api, QString org, QString first, QString last) {
    return api.request(Api::orgPath(org, u"/books/purchase-invoices") + range(first, last));
}

QCoro::Task<QJsonValue> salesDays(Api& api, QString org, QString first, QString last) {
    // The service reads "to" as the first day no longer included.
    const QDate lastDay = QDate::fromString(last, Qt::ISODate);
    const QString to = lastDay.isValid() ? lastDay.addDays(1).toString(Qt::ISODate) : last;
    return api.request(Api::orgPath(org, u"/sales-days") + range(first, to));
}

QCoro::Task<QJsonValue> vatReturn(Api& api, QString org, QDate day) {
    return api.request(Api::orgPath(org, u"/vat/") + day.toString(Qt::ISODate));
}

QCoro::Task<std::optional<QJsonObject>> documentRecord(Api& api, QString org, QString id) {
    const QString path = Api::orgPath(org, u"/documents/") + Api::segment(id) + QStringLiteral("/record");
    try {
        const QJsonValue answer = co_await api.request(path);
        if (!answer.isObject()) co_return std::nullopt;
        co_return answer.toObject();
    } catch (const ApiError& error) {
        if (error.status == 404) co_return std::nullopt;
        throw;
    }
}

}  // namespace quorvel::books
