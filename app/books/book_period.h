// The period that every book shows: one process-wide choice, so a period picked on one book
// carries over to the others. No widgets here.
#pragma once

#include "core/observable.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quorvel {

struct BookPeriod {
    QString first;  // YYYY-MM-DD
    QString last;   // YYYY-MM-DD
    QString kind;   // one of periodKeys()
    bool operator==(const BookPeriod&) const = default;
};

// The period keys in the order the picker offers them.
const QStringList& periodKeys();

// The period of `key` around today in the Netherlands (the platform clock); an unknown key counts as
// "year". "custom" has no range of its own and also gives this year.
BookPeriod periodFor(const QString& key);
// The same for a given day (the rule itself).
BookPeriod periodFor(const QString& key, const QDate& today);

using BookPeriodObservable = Observable<BookPeriod>;
// The selected period, "year" when first asked for.
BookPeriodObservable& bookPeriod();

namespace books {
// "This month", "Last quarter", …; an unknown key reads "This year".
QString periodLabel(const QString& key);
// A date as YYYY-MM-DD.
QString iso(const QDate& date);
}  // namespace books

}  // namespace quorvel
