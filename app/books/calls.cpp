/*
 * Builds the request paths of the books service for the current business and returns the pending
 * request of each. Most calls take a first and last day, added as a percent-encoded from/to query;
 * the account code and document id pass through Api::segment. Sales days shift the end by one day,
 * and a document record that is absent becomes none instead of an error.
 */
#include "books/calls.h"

#include "core/api.h"

#include <QUrl>

namespace quorvel::books {

namespace {

// "?from={first}&to={last}".
QString range(const QString& first, const QString& last) {
    // Percent-encoding keeps an "&", "+" or "=" in a value from breaking the query.
    return QStringLiteral("?from=") + QString::fromLatin1(QUrl::toPercentEncoding(first)) + QStringLiteral("&to=") +
           QString::fromLatin1(QUrl::toPercentEncoding(last));
}

}  // namespace

QCoro::Task<QJsonValue> trialBalance(Business business, QString first, QString last) {
    return business.api().request(business.path(u"/books/trial-balance") + range(first, last));
}

QCoro::Task<QJsonValue> accountLines(Business business, QString code, QString first, QString last) {
    return business.api().request(business.path(u"/books/accounts/") + Api::segment(code) + range(first, last));
}

QCoro::Task<QJsonValue> journals(Business business, QString first, QString last) {
    return business.api().request(business.path(u"/books/journals") + range(first, last));
}

QCoro::Task<QJsonValue> bankLines(Business business, QString first, QString last) {
    return business.api().request(business.path(u"/books/bank-lines") + range(first, last));
}

QCoro::Task<QJsonValue> purchaseInvoices(Business business, QString first, QString last) {
    return business.api().request(business.path(u"/books/purchase-invoices") + range(first, last));
}

QCoro::Task<QJsonValue> salesDays(Business business, QString first, QString last) {
    // The service reads "to" as the first day no longer included.
    const QDate lastDay = QDate::fromString(last, Qt::ISODate);
    // A valid last day moves one day on, so the last day of a month becomes the first of the next;
    // an unparsable value is sent unchanged.
    const QString to = lastDay.isValid() ? lastDay.addDays(1).toString(Qt::ISODate) : last;
    return business.api().request(business.path(u"/sales-days") + range(first, to));
}

QCoro::Task<QJsonValue> vatReturn(Business business, QDate day) {
    // The day goes into the path as an ISO date, without any range.
    return business.api().request(business.path(u"/vat/") + day.toString(Qt::ISODate));
}

QCoro::Task<std::optional<QJsonObject>> documentRecord(Business business, QString id) {
    const QString path = business.path(u"/documents/") + Api::segment(id) + QStringLiteral("/record");
    try {
        const QJsonValue answer = co_await business.api().request(path);
        // An answer that is not an object counts as no record.
        if (!answer.isObject()) co_return std::nullopt;
        co_return answer.toObject();
    } catch (const ApiError& error) {
        // Only a 404 becomes none; other API errors are rethrown, and other exceptions are not
        // caught.
        if (error.status == 404) co_return std::nullopt;
        throw;
    }
}

}  // namespace quorvel::books
