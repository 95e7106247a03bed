// How the books show amounts, dates, account kinds and where an entry came from. No widgets here.
#pragma once

#include <QJsonValue>
#include <QString>

namespace quorvel::books {

// "€ 1.234,56", "-€ 0,05"; "" when the value is no whole number of cents, and for 0 with blankZero.
QString money(const QJsonValue& value, bool blankZero = false);
QString money(qint64 cents, bool blankZero = false);
// A value's whole number of cents; 0 when unreadable.
qint64 cents(const QJsonValue& value);
// "" for nothing, else the first 10 characters of the text form (a date from a timestamp).
QString date(const QJsonValue& value);
// An account kind ("ASSET", …) in words; any other value as its text.
QString kind(const QJsonValue& value);
// A journal source kind ("BANK_LINE", …) in words; "" for nothing; any other value as its text.
QString source(const QJsonValue& value);

}  // namespace quorvel::books

#include <QJsonObject>
#include <optional>

namespace quorvel::books {
// The first item of an archive answer ({"items": [...]}) whose "id" reads `id`; none otherwise.
std::optional<QJsonObject> archiveItem(const QJsonValue& archive, const QString& id);
}  // namespace quorvel::books
