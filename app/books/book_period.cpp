/*
 * Turns the period keys into first and last dates as YYYY-MM-DD strings, names them in the current
 * language, and holds the one shared selected period. periodFor(key) takes today from the
 * platform's Netherlands date, falls back to the local clock when that text does not parse, and
 * hands off to the rule in periodFor(key, today).
 */
#include "books/book_period.h"

#include "core/formats.h"
#include "core/l10n.h"

namespace quorvel {

namespace {

// Example: for 2024-02 this gives 2024-03-01 minus one day, 2024-02-29, so leap years need no case
// of their own.
QDate lastDayOf(int year, int month) {
    // Day 0 of the month after: the last day of this one.
    return QDate(year, month, 1).addMonths(1).addDays(-1);
}

BookPeriod range(const QDate& first, const QDate& last, const QString& kind) {
    return {books::iso(first), books::iso(last), kind};
}

}  // namespace

const QStringList& periodKeys() {
    static const QStringList keys{QStringLiteral("month"),   QStringLiteral("lastMonth"),
                                  QStringLiteral("quarter"), QStringLiteral("lastQuarter"),
                                  QStringLiteral("year"),    QStringLiteral("lastYear"),
                                  QStringLiteral("custom")};
    return keys;
}

BookPeriod periodFor(const QString& key) {
    QDate today = QDate::fromString(amsterdamToday(), Qt::ISODate);
    if (!today.isValid()) today = QDate::currentDate();
    return periodFor(key, today);
}

BookPeriod periodFor(const QString& key, const QDate& today) {
    const int year = today.year();
    const int month = today.month();
    if (key == QLatin1String("month")) return range(QDate(year, month, 1), lastDayOf(year, month), key);
    if (key == QLatin1String("lastMonth")) {
        // In January this steps into the year before: 2024-01-01 minus one month is 2023-12-01,
        // ending 2023-12-31.
        const QDate first = QDate(year, month, 1).addMonths(-1);
        return range(first, lastDayOf(first.year(), first.month()), key);
    }
    if (key == QLatin1String("quarter") || key == QLatin1String("lastQuarter")) {
        // Integer division finds the quarter's first month: May (5) gives (5-1)/3*3+1 = 4, April.
        // lastQuarter steps back three months, so from February it gives October 1 of the year
        // before, ending December 31.
        QDate first(year, (month - 1) / 3 * 3 + 1, 1);
        if (key == QLatin1String("lastQuarter")) first = first.addMonths(-3);
        const QDate third = first.addMonths(2);
        return range(first, lastDayOf(third.year(), third.month()), key);
    }
    if (key == QLatin1String("lastYear")) return range(QDate(year - 1, 1, 1), QDate(year - 1, 12, 31), key);
    // Reached by "year", "custom" and any unknown key; the kind is set to "year" in each case, so
    // "custom" never comes back as the kind.
    return range(QDate(year, 1, 1), QDate(year, 12, 31), QStringLiteral("year"));
}

BookPeriodObservable& bookPeriod() {
    // Made on the first call with this year's range and kept for the life of the process.
    static auto* period = new BookPeriodObservable(periodFor(QStringLiteral("year")));
    return *period;
}

namespace books {

QString periodLabel(const QString& key) {
    if (key == QLatin1String("month")) return l10n::tr("Deze maand", "This month", "هذا الشهر");
    if (key == QLatin1String("lastMonth")) return l10n::tr("Vorige maand", "Last month", "الشهر الماضي");
    if (key == QLatin1String("quarter")) return l10n::tr("Dit kwartaal", "This quarter", "هذا الربع");
    if (key == QLatin1String("lastQuarter")) return l10n::tr("Vorig kwartaal", "Last quarter", "الربع الماضي");
    if (key == QLatin1String("lastYear")) return l10n::tr("Vorig jaar", "Last year", "السنة الماضية");
    if (key == QLatin1String("custom")) return l10n::tr("Aangepaste periode", "Custom period", "فترة مخصصة");
    return l10n::tr("Dit jaar", "This year", "هذه السنة");
}

QString iso(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")).left(10); }

}  // namespace books

}  // namespace quorvel
