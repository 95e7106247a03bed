/*
 * Reads the nine overview sources together, each wrapped so that its failure is caught and kept
 * apart, and collects them into one Sources value. It then makes one more read, after the nine,
 * for the VAT period before the current one, because that read needs the current period's start.
 * The VAT-period read and the filing record are single requests over the business's client, and
 * their failures reach the caller that awaits them.
 */
#include "records/calls.h"

#include "core/api.h"
#include "records/records_rules.h"
#include "ui/async.h"

namespace quorvel::records {

// This order must match read's whenAll call, which takes k[0] to k[8] by index. Adding or removing
// a key means changing that call too.
const QStringList& sourceKeys() {
    static const QStringList keys{QStringLiteral("archive"),          QStringLiteral("sales"),
                                  QStringLiteral("bank"),             QStringLiteral("supplierInvoices"),
                                  QStringLiteral("customerInvoices"), QStringLiteral("supplierRefunds"),
                                  QStringLiteral("customerRefunds"),  QStringLiteral("pnl"),
                                  QStringLiteral("vat")};
    return keys;
}

// An unknown key yields an empty string. Only pnl and vat depend on today: pnl asks for the year
// holding that day, and vat asks for the VAT period holding it.
QString sourcePath(const QString& key, const QString& today) {
    if (key == QLatin1String("archive")) return QStringLiteral("/archive");
    if (key == QLatin1String("sales")) return QStringLiteral("/sales-days");
    if (key == QLatin1String("bank")) return QStringLiteral("/bank/transactions?status=OPEN");
    if (key == QLatin1String("supplierInvoices")) return QStringLiteral("/invoices/open");
    if (key == QLatin1String("customerInvoices")) return QStringLiteral("/customer-invoices/open");
    if (key == QLatin1String("supplierRefunds")) return QStringLiteral("/supplier-credits/refunds/open");
    if (key == QLatin1String("customerRefunds")) return QStringLiteral("/customer-credits/refunds/open");
    if (key == QLatin1String("pnl")) return QStringLiteral("/reports/pnl?period=year&date=") + Api::segment(today);
    if (key == QLatin1String("vat")) return QStringLiteral("/vat/") + Api::segment(today);
    return {};
}

namespace {

// One source's outcome is its key and either a value or a deferred failure text. Whether failure
// is set is what read uses to file it under failures or answers.
struct Answer {
    QString key;
    QJsonValue value;
    std::function<QString()> failure;
};

// Any std::exception from building the path or from the request is caught here, so one failing
// source does not abort whenAll and the other eight still answer. The parameters are taken by
// value so they live across the suspension.
QCoro::Task<Answer> source(Business business, QString key, QString today) {
    Answer answer{key, {}, {}};
    try {
        const QString path = business.path(sourcePath(key, today));
        answer.value = co_await business.api().request(path);
    } catch (const std::exception& error) {
        answer.failure = errorTextLater(error);
    }
    co_return answer;
}

}  // namespace

QCoro::Task<Sources> read(Business business, QString today) {
    const QStringList& k = sourceKeys();
    // All nine reads start together, and whenAll resumes only once every one has finished, so the
    // slowest source sets the wait.
    auto all = whenAll(source(business, k[0], today), source(business, k[1], today), source(business, k[2], today),
                       source(business, k[3], today), source(business, k[4], today), source(business, k[5], today),
                       source(business, k[6], today), source(business, k[7], today), source(business, k[8], today));
    const auto answers = co_await std::move(all);
    Sources sources;
    // A comma fold over the tuple of answers puts each key into exactly one map: failures when a
    // failure text was kept, answers otherwise.
    std::apply(
        [&sources](const auto&... answer) {
            ((answer.failure ? void(sources.failures.insert(answer.key, answer.failure))
                             : void(sources.answers.insert(answer.key, answer.value))),
             ...);
        },
        answers);
    // The period before the current one, to show whether its return was recorded as filed.
    const QJsonValue start = sources.answers.value(QStringLiteral("vat")).toObject().value(QStringLiteral("start"));
    // If the vat read failed or had no start string, start is empty and previousPeriodDay returns
    // an empty string, so the extra read is skipped.
    const QString previous = previousPeriodDay(start.toString());
    if (!previous.isEmpty()) {
        const QString path = business.path(u"/vat/") + Api::segment(previous);
        try {
            // This read runs only after the nine, because its day comes from the current period's
            // start.
            const QJsonValue answer = co_await business.api().request(path);
            sources.answers.insert(QStringLiteral("previousVat"), answer);
        } catch (const std::exception&) {
            // Only the line about the previous period is missing then.
        }
    }
    co_return sources;
}

// Unlike read, this call catches nothing, so errors reach the caller. An answer that is not an
// object becomes an empty object.
QCoro::Task<QJsonObject> vatPeriod(Business business, QString date) {
    const QString path = business.path(u"/vat/") + Api::segment(date);
    const QJsonValue answer = co_await business.api().request(path);
    co_return answer.toObject();
}

// The body always carries confirmSubmitted as true next to the day and the reference. Request
// errors reach the caller.
QCoro::Task<> recordFiling(Business business, QString date, QString reference) {
    QJsonObject body{{QStringLiteral("date"), date},
                     {QStringLiteral("reference"), reference},
                     {QStringLiteral("confirmSubmitted"), true}};
    const QString path = business.path(u"/vat-filings");
    co_await business.api().request(path, QStringLiteral("POST"), body);
}

}  // namespace quorvel::records
