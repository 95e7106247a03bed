/*
 * Each payroll agreement, settings, allowance and hirer endpoint gets its own coroutine here.
 * Every coroutine builds its path from the business, awaits the business's API request and
 * reshapes the answer. An answer of the wrong JSON kind comes back as an empty object or array
 * rather than an error, so callers treat "nothing usable" like "nothing there". Query values are
 * percent-encoded here, and employee ids in paths go through Api::segment.
 */
#include "payroll/agreement_calls.h"

#include "core/api.h"
#include "core/json.h"

#include <QUrl>

namespace quorvel::payroll {

namespace {

// Any answer that is not a JSON object (an array, a string, null) becomes an empty object, which
// callers read as "no record".
QJsonObject objectOf(const QJsonValue& value) { return value.isObject() ? value.toObject() : QJsonObject(); }

// Percent-encodes everything outside the unreserved URL characters, so a value such as "A&B" goes
// out as "A%26B" and cannot split the query into extra parameters.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

}  // namespace

QCoro::Task<QJsonObject> agreement(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/cao"));
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> confirmAgreement(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/cao/confirm"), QStringLiteral("POST"));
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> setAgreement(Business business, QString cao, QString variant) {
    QJsonObject body{{QStringLiteral("cao"), cao}};
    // An empty branch is left out of the body entirely rather than sent as an empty string.
    if (!variant.isEmpty()) body.insert(QStringLiteral("variant"), variant);
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/cao"), QStringLiteral("POST"), body);
    co_return objectOf(answer);
}

QString agreementJobsPath(const Business& business) { return business.path(u"/payroll/cao/jobs"); }

QCoro::Task<QJsonObject> agreementJobs(Business business, QString cao, QString variant) {
    QString path = agreementJobsPath(business) + QStringLiteral("?cao=") + encoded(cao);
    // Only a non-empty branch adds the second parameter; cao "X" without a branch gives
    // ".../payroll/cao/jobs?cao=X".
    if (!variant.isEmpty()) path += QStringLiteral("&variant=") + encoded(variant);
    const QJsonValue answer = co_await business.api().request(path);
    co_return objectOf(answer);
}

QCoro::Task<> saveSettings(Business business, QJsonObject settings) {
    co_await business.api().request(business.path(u"/payroll/settings"), QStringLiteral("PUT"), settings);
}

QCoro::Task<QJsonArray> allowances(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/allowances"));
    // Any non-array answer becomes an empty list.
    co_return answer.isArray() ? answer.toArray() : QJsonArray();
}

QCoro::Task<> addAllowance(Business business, QString name, QString kind, QString value) {
    // Name and value are trimmed before sending; the kind goes out exactly as given.
    const QJsonObject body{{QStringLiteral("name"), name.trimmed()}, {QStringLiteral("kind"), kind},
                           {QStringLiteral("value"), value.trimmed()}};
    co_await business.api().request(business.path(u"/payroll/allowances"), QStringLiteral("POST"), body);
}

QCoro::Task<QJsonObject> hirer(Business business, QString employee) {
    const QJsonValue answer =
        co_await business.api().request(business.path(u"/payroll/employees/") + Api::segment(employee) + QStringLiteral("/hirer"));
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> saveHirer(Business business, QString employee, QJsonObject record) {
    // Four fields are copied under their own keys, but the record's "prior" is sent as
    // priorExperienceYears through toInt, so a missing or non-integer count goes out as 0.
    const QJsonObject body{{QStringLiteral("hirerName"), record.value(QStringLiteral("hirerName"))},
                           {QStringLiteral("hirerCao"), record.value(QStringLiteral("hirerCao"))},
                           {QStringLiteral("hirerVariant"), record.value(QStringLiteral("hirerVariant"))},
                           {QStringLiteral("caoJob"), record.value(QStringLiteral("caoJob"))},
                           {QStringLiteral("priorExperienceYears"), record.value(QStringLiteral("prior")).toInt()}};
    const QJsonValue answer = co_await business.api().request(
        business.path(u"/payroll/employees/") + Api::segment(employee) + QStringLiteral("/hirer"), QStringLiteral("PUT"), body);
    co_return objectOf(answer);
}

}  // namespace quorvel::payroll
