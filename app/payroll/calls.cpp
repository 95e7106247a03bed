/*
 * Coroutines here wrap the payroll overview, run and payslip endpoints over the business's API.
 * overview() awaits four requests one after another and packs them into a single Overview. The run
 * calls share one path builder and return the answer as an object, which is empty when the service
 * sends anything else.
 */
#include "payroll/calls.h"

#include "core/api.h"
#include "core/json.h"

namespace quorvel::payroll {

namespace {

QJsonObject objectOf(const QJsonValue& value) { return value.isObject() ? value.toObject() : QJsonObject(); }
// A non-array answer becomes an empty list, just as objectOf turns a non-object into an empty
// record.
QJsonArray arrayOf(const QJsonValue& value) { return value.isArray() ? value.toArray() : QJsonArray(); }

// Builds ".../payroll/runs/{id}" plus an optional suffix such as "/post"; the default empty suffix
// addresses the run itself.
QString runPath(const Business& business, const QString& id, QStringView rest = {}) {
    return business.path(u"/payroll/runs/") + Api::segment(id) + rest.toString();
}

}  // namespace

QCoro::Task<Overview> overview(Business business) {
    Overview o;
    const QJsonValue employees = co_await business.api().request(business.path(u"/staff/employees"));
    const QJsonValue runs = co_await business.api().request(business.path(u"/payroll/runs"));
    const QJsonValue settings = co_await business.api().request(business.path(u"/payroll/settings"));
    o.employees = arrayOf(employees);
    o.runs = arrayOf(runs);
    o.settings = objectOf(settings);
    // The hour submissions are read last, and only their "pending" count is kept.
    const QJsonValue hours = co_await business.api().request(business.path(u"/staff/hour-submissions"));
    const QJsonValue pending = objectOf(hours).value(QStringLiteral("pending"));
    // Only a number strictly between 0 and one million is kept, truncated toward zero. So 3.7
    // gives 3, while -2, a string or a missing field gives 0.
    o.pending = pending.isDouble() && pending.toDouble() > 0 && pending.toDouble() < 1e6 ? static_cast<int>(pending.toDouble()) : 0;
    co_return o;
}

QCoro::Task<QJsonObject> calculate(Business business, QString month) {
    // Calculating a run sends only the month, as given by the caller.
    const QJsonObject body{{QStringLiteral("month"), month}};
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/runs"), QStringLiteral("POST"), body);
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> run(Business business, QString id) {
    const QJsonValue answer = co_await business.api().request(runPath(business, id));
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> post(Business business, QString id) {
    const QJsonValue answer = co_await business.api().request(runPath(business, id, u"/post"), QStringLiteral("POST"));
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> reverse(Business business, QString id, QString reason) {
    // The reversal sends the caller's reason text unchanged.
    const QJsonObject body{{QStringLiteral("reason"), reason}};
    const QJsonValue answer = co_await business.api().request(runPath(business, id, u"/reverse"), QStringLiteral("POST"), body);
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> filing(Business business, QString id) {
    const QJsonValue answer = co_await business.api().request(runPath(business, id, u"/filing"));
    co_return objectOf(answer);
}

QCoro::Task<QByteArray> payslipPdf(Business business, QString slip) {
    // Returns the download for ".../payroll/slips/{slip}/pdf" as raw bytes rather than JSON; the
    // slip id goes through Api::segment like the run ids.
    return business.api().download(business.path(u"/payroll/slips/") + Api::segment(slip) + QStringLiteral("/pdf"));
}

}  // namespace quorvel::payroll
