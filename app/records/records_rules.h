// What the business's records show, without widgets: the rows of each section made from the
// answers, the warnings about bank lines that cannot be booked, and the day of the previous VAT
// period.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel::records {

// One row of a section: a title, a subtitle, and an amount in cents when it has one.
struct Row {
    QString title;
    QString subtitle;
    std::optional<qint64> cents;
};

// The objects of a list answer; nothing for any other answer.
QList<QJsonObject> rowsOf(const QJsonValue& answer);

// Cents from a number or its text form ("1234"); 0 for anything else.
qint64 centsOf(const QJsonValue& value);

// The rows of a list section ("sales", "bank", "supplierInvoices", "customerInvoices",
// "supplierRefunds", "customerRefunds"), at most `limit` of them, in the current language.
QList<Row> listRows(const QString& key, const QList<QJsonObject>& records, int limit = 20);

// The archive's groups in the order shown, and the label of each.
const QStringList& archiveGroups();
QString archiveGroupLabel(const QString& group);

// The warnings of the open bank lines that cannot be booked, each once, in a fixed order.
QStringList bankWarnings(const QList<QJsonObject>& open);

// The day before the period that starts on `start` (YYYY-MM-DD): a day of the previous period;
// "" when `start` is no day.
QString previousPeriodDay(const QString& start);

// Whether a reference typed for a filed return may be recorded: at least 3 characters once trimmed.
bool referenceAccepted(const QString& reference);

}  // namespace quorvel::records
