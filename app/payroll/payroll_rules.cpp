/*
 * Pure helpers for the payroll screens that turn dates, status codes, cent amounts, service
 * numbers, names and hour strings into the text those screens show. None keeps state between
 * calls. Of these functions, only hoursShown reads the chosen language.
 */
#include "payroll/payroll_rules.h"

#include "core/file_names.h"
#include "core/formats.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvel::payroll {

namespace {

QString monthText(QDate day) { return day.toString(QStringLiteral("yyyy-MM")); }

}  // namespace

QStringList monthChoices(QDate today) {
    QStringList months;
    const QDate first(today.year(), today.month(), 1);
    // Every entry is counted back from the same first day, with i = 0 giving the current month, so
    // the list runs newest first with no gaps.
    for (int i = 0; i < 12; ++i) months << monthText(first.addMonths(-i));
    return months;
}

QString previousMonth(QDate today) { return monthText(QDate(today.year(), today.month(), 1).addMonths(-1)); }

// A string that is not an ISO date yields an invalid QDate.
QDate payrollToday() { return QDate::fromString(amsterdamToday(), Qt::ISODate); }

l10n::Text statusText(const QString& code) {
    if (code == QLatin1String("ACTIVE")) return {QStringLiteral("In dienst"), QStringLiteral("Employed"), QStringLiteral("موظَّف")};
    if (code == QLatin1String("ENDED")) return {QStringLiteral("Uit dienst"), QStringLiteral("Left"), QStringLiteral("غادر")};
    if (code == QLatin1String("POSTED")) return {QStringLiteral("Ingeboekt"), QStringLiteral("Posted"), QStringLiteral("مُرحَّل")};
    if (code == QLatin1String("REVERSED"))
        return {QStringLiteral("Vervangen"), QStringLiteral("Replaced"), QStringLiteral("مستبدَل")};
    // Any other code, including an empty one or "DRAFT", reads as Draft.
    return {QStringLiteral("Concept"), QStringLiteral("Draft"), QStringLiteral("مسودة")};
}

QString wholeEuros(const QJsonValue& cents) {
    if (!cents.isDouble() || !std::isfinite(cents.toDouble())) return QStringLiteral("0");
    // Example: 12345 cents gives 123.45, which floors to "123". -150 cents gives -1.5, which
    // floors to "-2", not "-1".
    return QString::number(static_cast<qint64>(std::floor(cents.toDouble() / 100.0)));
}

QString maskedBsn(const QString& bsn) {
    // A value of four characters or fewer shows only the five dots, so a short number is never
    // shown whole.
    return QString(5, QChar(0x2022)) + (bsn.size() > 4 ? bsn.right(4) : QString());
}

QString payslipFileName(const QString& month, const QString& fullName) {
    FileNameRule rule;
    rule.fallback = QStringLiteral("loonstrook.pdf");
    rule.lastSegment = false;
    return safeFileName(QStringLiteral("loonstrook-") + month + QLatin1Char('-') + fullName + QStringLiteral(".pdf"), rule);
}

QString hoursShown(const QString& serviceHours) {
    static const QRegularExpression number(QStringLiteral("^\\d{1,6}(\\.\\d{1,2})?$"));
    // Only up to six digits, optionally followed by one or two decimals, are converted. So "48.5"
    // becomes "48,5" in Dutch, while "1,5" or "-3" come back untouched.
    if (!number.match(serviceHours).hasMatch()) return serviceHours;
    QString shown = serviceHours;
    if (l10n::code() == QLatin1String("nl")) shown.replace(QLatin1Char('.'), QLatin1Char(','));
    return shown;
}

}  // namespace quorvel::payroll
