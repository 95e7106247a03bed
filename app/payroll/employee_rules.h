// The rules of entering and keeping an employee, without widgets: the citizen service number's
// eleven-test, decimal fields, weekly minutes, the wage as sent, the annual statement's year and
// file name.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace quorvel::payroll {

// The digits of a text, everything else dropped.
QString bsnDigits(const QString& text);
// The eleven-test: the digits of `text` are exactly nine, d1…d9, and 9·d1 + 8·d2 + … + 2·d8 − d9 is
// divisible by 11. Nine zeros pass (the service refuses them).
bool validBsn(const QString& text);

// A decimal field read with "," as "."; 0 when it reads as no number.
double decimalOf(const QString& text);
// Hours a week as minutes, rounded half away from zero.
qint64 weeklyMinutes(double hours);
// Cents as the wage text the service takes: 725 → "7.25".
QString wageText(qint64 cents);
// "YYYY-MM-DD", or none.
std::optional<QDate> dateOf(const QString& text);

// The year an annual statement is asked for: this year, or last year in January.
int statementYear(QDate today);
// "jaaropgaaf-{year}-{name}.pdf", reduced to characters that are safe in a file name.
QString annualFileName(int year, const QString& fullName);

}  // namespace quorvel::payroll
