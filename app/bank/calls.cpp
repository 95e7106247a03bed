/*
 * Wraps the bank endpoints of one business as coroutines over its Api, turning each JSON answer
 * into the objects, lists or names the pages use. Ids are placed in paths through Api::segment.
 * Connection calls pass failures on to the caller. The review page's reads go through a local
 * helper that turns any std::exception into an empty list. reviewData and sideData start all their
 * reads before awaiting the first, and book sends the body that bookingBody builds from the
 * sheet's choice.
 */
#include "bank/calls.h"

#include "bank/bank_rules.h"
#include "core/api.h"
#include "core/json.h"

#include <exception>

namespace quorvel::bank {

QCoro::Task<QJsonObject> connections(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/connections"));
    co_return answer.toObject();
}

QCoro::Task<QStringList> banks(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/connections/banks"));
    QStringList names;
    // Each entry of "banks" goes through jsonText, so the order of the service's list is kept.
    for (const QJsonValue& bank : js::array(answer.toObject(), QStringLiteral("banks"))) names << jsonText(bank);
    co_return names;
}

QCoro::Task<QJsonObject> startConnection(Business business, QString institution) {
    const QJsonObject body{{QStringLiteral("institution"), institution}};
    const QJsonValue answer = co_await business.api().request(business.path(u"/connections/bank"), QStringLiteral("POST"), body);
    co_return answer.toObject();
}

QCoro::Task<> fetchTransactions(Business business, QString connection) {
    const QString path = business.path(u"/connections/") + Api::segment(connection) + QStringLiteral("/sync");
    // The answer is awaited only so that a failure reaches the caller; its contents are not used.
    co_await business.api().request(path, QStringLiteral("POST"), QJsonObject());
}

QCoro::Task<> disconnect(Business business, QString connection) {
    const QString path = business.path(u"/connections/") + Api::segment(connection) + QStringLiteral("/disconnect");
    co_await business.api().request(path, QStringLiteral("POST"), QJsonObject());
}

namespace {

// One read of the review page; any failure is an empty list.
QCoro::Task<QList<QJsonObject>> list(Business business, QString path, QString key) {
    // An empty key means the endpoint answers with a bare array; otherwise the array sits under
    // that key of an object.
    try {
        const QJsonValue answer = co_await business.api().request(business.path(path));
        if (key.isEmpty()) co_return js::objects(js::array(answer));
        co_return js::objects(js::array(answer.toObject(), key));
    } catch (const std::exception&) {
        co_return QList<QJsonObject>();
    }
}

}  // namespace

QCoro::Task<ReviewData> reviewData(Business business) {
    // The five reads run at once.
    auto open = list(business, QStringLiteral("/bank/transactions?status=OPEN"), QString());
    auto partners = list(business, QStringLiteral("/partners"), QStringLiteral("partners"));
    auto employees = list(business, QStringLiteral("/staff/employees"), QString());
    auto invoices = list(business, QStringLiteral("/invoices/open"), QString());
    auto missing = list(business, QStringLiteral("/bank/missing-documents"), QString());
    ReviewData data;
    // The awaits only collect results in a fixed order; since every task was created before the
    // first await, the slowest read sets the total time.
    data.open = co_await std::move(open);
    data.partners = co_await std::move(partners);
    const QList<QJsonObject> staff = co_await std::move(employees);
    data.invoices = co_await std::move(invoices);
    data.missing = co_await std::move(missing);
    // Draft employees are removed here, after the read, so the list keeps the service's order for
    // the rest.
    for (const QJsonObject& e : staff)
        if (js::str(e, QStringLiteral("status")) != QLatin1String("DRAFT")) data.employees << e;
    co_return data;
}

// The open lines, partners and employees stay empty in the result, so a caller takes only invoices
// and missing from it.
QCoro::Task<ReviewData> sideData(Business business) {
    auto invoices = list(business, QStringLiteral("/invoices/open"), QString());
    auto missing = list(business, QStringLiteral("/bank/missing-documents"), QString());
    ReviewData data;
    data.invoices = co_await std::move(invoices);
    data.missing = co_await std::move(missing);
    co_return data;
}

QCoro::Task<> book(Business business, QString transaction, QJsonObject choice) {
    const QString path = business.path(u"/bank/transactions/") + Api::segment(transaction) + QStringLiteral("/book");
    // Empty ids are dropped by bookingBody, so the service receives only the fields the choice
    // actually names.
    const QJsonObject body = bookingBody(choice);
    co_await business.api().request(path, QStringLiteral("POST"), body);
}

}  // namespace quorvel::bank
