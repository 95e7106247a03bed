/*
 * Implements the widget-free employee rules with Qt strings and dates only. The service number is
 * first reduced to its digits, so spaces and dots typed by the user never fail the test. Decimal
 * fields fall back to 0 rather than failing, and dates must have the exact ten-character form.
 */
#include "payroll/employee_rules.h"

#include "core/file_names.h"

#include <cmath>

namespace quorvel::payroll {

QString bsnDigits(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    return digits;
}

bool validBsn(const QString& text) {
    const QString digits = bsnDigits(text);
    if (digits.size() != 9) return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i) {
        const int d = digits.at(i).unicode() - '0';
        // The first eight digits are weighted 9 down to 2 and the ninth is subtracted. For
        // 123456782 the sum is 9+16+21+24+25+24+21+16 = 156, minus 2 gives 154 = 14·11, so it
        // passes.
        sum += i < 8 ? (9 - i) * d : -d;
    }
    // The sum can be as low as −9, and C++ `%` keeps the sign of a negative dividend, so 11 is
    // added before the second modulo.
    return ((sum % 11) + 11) % 11 == 0;
}

double decimalOf(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    // "1,5" reads as 1.5. Text that parses to an infinite or NaN value is treated like unreadable
    // text and gives 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

// 37.5 hours gives 2250 minutes.
qint64 weeklyMinutes(double hours) { return static_cast<qint64>(std::llround(hours * 60.0)); }

QString wageText(qint64 cents) {
    // 725 splits into 7 and 25. 5 gives "0.05" because the cents are padded to two digits.
    return QString::number(cents / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

std::optional<QDate> dateOf(const QString& text) {
    const QString t = text.trimmed();
    // The length check turns away forms whose fields are not zero-padded before the ISO parse.
    if (t.size() != 10) return std::nullopt;
    const QDate date = QDate::fromString(t, Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    return date;
}

// In January the statement is for the year just ended.
int statementYear(QDate today) { return today.month() == 1 ? today.year() - 1 : today.year(); }

QString annualFileName(int year, const QString& fullName) {
    FileNameRule rule;
    rule.fallback = QStringLiteral("jaaropgaaf.pdf");
    rule.lastSegment = false;
    return safeFileName(QStringLiteral("jaaropgaaf-") + QString::number(year) + QLatin1Char('-') + fullName + QStringLiteral(".pdf"), rule);
}

}  // namespace quorvel::payroll
