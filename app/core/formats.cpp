#include "core/formats.h"

#include "core/json.h"
#include "core/platform.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace quorvel {

namespace {

// Reads the text form of a value as a whole decimal number (an optional minus, then digits).
std::optional<qint64> wholeNumber(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^-?\\d+$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

QString twoDigits(quint64 n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); }

// Absolute value without overflow for the smallest 64-bit number.
quint64 magnitude(qint64 n) { return n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n); }

QString grouped(quint64 euros) {
    QString digits = QString::number(euros);
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char('.'));
    return digits;
}

QDate lastSunday(int year, int month) {
    QDate last(year, month, QDate(year, month, 1).daysInMonth());
    return last.addDays(-(last.dayOfWeek() % 7));
}

}  // namespace

QString euro(const QJsonValue& value) {
    const auto n = wholeNumber(jsonText(value));  // null reads as "null": no number
    if (!n) return QStringLiteral("—");
    const quint64 m = magnitude(*n);
    return (*n < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("€") + QString::number(m / 100) +
           QLatin1Char(',') + twoDigits(m);
}

QString euroCents(const QJsonValue& value) {
    qint64 n = 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        // std::round rounds halves away from zero.
        n = std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<qint64>(std::round(d)) : 0;
    } else {
        n = wholeNumber(jsonText(value)).value_or(0);
    }
    const quint64 m = magnitude(n);
    return (n < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("€ ") + grouped(m / 100) + QLatin1Char(',') +
           twoDigits(m);
}

std::optional<qint64> cents(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:[.,](\\d{1,2}))?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 whole = match.captured(1).toLongLong(&ok);
    if (!ok || whole > (std::numeric_limits<qint64>::max() - 99) / 100) return std::nullopt;
    const QString fraction = match.captured(2).leftJustified(2, QLatin1Char('0'));
    return whole * 100 + fraction.toLongLong();
}

std::optional<qint64> safeOpeningCents(const QString& text) {
    if (text.trimmed().size() > 16) return std::nullopt;
    return cents(text);
}

QString amsterdamToday() {
    const QDateTime now = platform().clock().now().toUTC();
    const int year = now.date().year();
    const QDateTime summerStart(lastSunday(year, 3), QTime(1, 0), Qt::UTC);
    const QDateTime summerEnd(lastSunday(year, 10), QTime(1, 0), Qt::UTC);
    const bool summer = now >= summerStart && now < summerEnd;
    return now.addSecs(summer ? 2 * 3600 : 3600).date().toString(Qt::ISODate);
}

}  // namespace quorvel
