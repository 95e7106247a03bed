// Money and dates as the service and the screens exchange them: integer cents, "YYYY-MM-DD".
#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace quorvel {

// Owner screens: "€7,05", "-€0,05", "€1234,00"; "—" for anything that is not whole cents.
QString euro(const QJsonValue& value);
// Payroll screens and VAT extras: "€ 1.234,56", "-€ 0,01"; fractional numbers rounded, anything else € 0,00.
QString euroCents(const QJsonValue& value);
// A typed amount ("12", "12,5", "0.99") as cents; none for anything else (no signs, no separators).
std::optional<qint64> cents(const QString& text);
// cents() for free input: none for texts longer than 16 characters.
std::optional<qint64> safeOpeningCents(const QString& text);
// Today in the Netherlands, from the platform clock, as "YYYY-MM-DD".
QString amsterdamToday();

}  // namespace quorvel
