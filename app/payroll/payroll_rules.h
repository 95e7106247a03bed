// The payroll screens' rules without widgets: the months a pay run can be calculated for, the
// status words, whole euros for the payroll return, the masked citizen service number and the
// payslip's file name.
#pragma once

#include "core/l10n.h"

#include <QDate>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace quorvel::payroll {

// The twelve calendar months up to and including `today`'s, newest first, as "YYYY-MM".
QStringList monthChoices(QDate today);
// The month before `today`'s as "YYYY-MM" (December of the year before in January).
QString previousMonth(QDate today);
// Today's date on the platform clock, in the Netherlands.
QDate payrollToday();

// "Employed", "Left", "Posted", "Replaced" or "Draft" for an employee's or a run's status code.
l10n::Text statusText(const QString& code);

// An amount in cents as whole euros for the return: divided by 100, rounded down (towards minus
// infinity), plain digits; anything that is not a number counts as 0.
QString wholeEuros(const QJsonValue& cents);

// A citizen service number as shown: five dots and its last four digits ("•••••6782").
QString maskedBsn(const QString& bsn);

// "loonstrook-{month}-{name}.pdf", reduced to characters that are safe in a file name.
QString payslipFileName(const QString& month, const QString& fullName);

// Hours as the service writes them ("120.00", "48.5") in the chosen language: a decimal comma in
// Dutch ("120,00"), the point otherwise; anything that is not such a number is shown as it came.
QString hoursShown(const QString& serviceHours);

}  // namespace quorvel::payroll
