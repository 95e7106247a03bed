/*
 * Formats money from service JSON, parses typed amounts, and works out the Dutch calendar date
 * from the platform clock using the European summer-time rule.
 */
#include "core/formats.h"

#include "core/money.h"
#include "core/platform.h"

#include <QDate>
#include <QDateTime>

namespace quorvel {

namespace {

QDate lastSunday(int year, int month) {
    QDate last(year, month, QDate(year, month, 1).daysInMonth());
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so % 7 steps back 0 days from a Sunday and 3
    // from a Wednesday.
    return last.addDays(-(last.dayOfWeek() % 7));
}

}  // namespace

QString euro(const QJsonValue& value) {
    const auto n = money::fromJson(value);
    if (!n) return QStringLiteral("—");
    return money::format(*n, money::kCompact);
}

QString euroCents(const QJsonValue& value) {
    return money::format(money::fromJson(value, money::Fraction::round).value_or(0));
}

std::optional<qint64> cents(const QString& text) { return money::parse(text); }

std::optional<qint64> safeOpeningCents(const QString& text) { return money::parse(text, {.maxLength = 16}); }

QString amsterdamToday() {
    const QDateTime now = platform().clock().now().toUTC();
    const int year = now.date().year();
    const QDateTime summerStart(lastSunday(year, 3), QTime(1, 0), Qt::UTC);
    const QDateTime summerEnd(lastSunday(year, 10), QTime(1, 0), Qt::UTC);
    // Summer time runs from 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday
    // of October. Inside it the offset is two hours; otherwise it is one.
    const bool summer = now >= summerStart && now < summerEnd;
    return now.addSecs(summer ? 2 * 3600 : 3600).date().toString(Qt::ISODate);
}

}  // namespace quorvel
