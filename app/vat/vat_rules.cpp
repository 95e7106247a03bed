/*
 * Each rule reads JSON cent amounts through money::fromJson and falls back to a fixed default when
 * one is unreadable, so none of them fails.
 */
#include "vat/vat_rules.h"

#include "core/money.h"

#include <algorithm>

namespace quorvel::vat {

QString lastQuarterDay(const QDate& today) {
    const int lastMonthOfQuarter = ((today.month() - 1) / 3) * 3;  // 0 in January to March
    // April to June give 3, so the result is YYYY-03-15 of the same year; only 0 crosses into
    // December of the year before.
    const QDate day = lastMonthOfQuarter == 0 ? QDate(today.year() - 1, 12, 15) : QDate(today.year(), lastMonthOfQuarter, 15);
    return day.toString(Qt::ISODate);
}

double korProgress(const QJsonValue& turnoverCents, const QJsonValue& limitCents) {
    const qint64 turnover = money::fromJson(turnoverCents, money::Fraction::round).value_or(0);
    qint64 limit = money::fromJson(limitCents, money::Fraction::round).value_or(1);
    if (limit <= 0) limit = 1;
    return std::clamp(static_cast<double>(turnover) / static_cast<double>(limit), 0.0, 1.0);
}

QString decimalEuros(const QJsonValue& cents) {
    const qint64 value = money::fromJson(cents).value_or(0);
    const qint64 whole = value / 100, part = (value < 0 ? -value : value) % 100;
    // Division truncates toward zero: -123 gives whole -1, which prints its own minus, but -5
    // gives whole 0, so the sign is added here to make "-0.05".
    const QString sign = value < 0 && whole == 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(whole) + QLatin1Char('.') + QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
}

}  // namespace quorvel::vat
