// "1 row", "2 rows": a number with its noun in the form the language asks for that number. Dutch
// and English have one form for 1 and another for every other number; Arabic has six (no, one and
// two things each have their own wording, 3 to 10 take the plural, 11 to 99 the singular
// accusative, and 100 and up the singular).
#pragma once

#include <QString>

namespace quorvel::l10n {

struct Counted {
    QString nlOne, nlOther;  // "%1 rij", "%1 rijen"
    QString enOne, enOther;  // "%1 row", "%1 rows"
    // zero, one, two, few (3–10), many (11–99), other (100 and up); "%1" where the number goes.
    QString arZero, arOne, arTwo, arFew, arMany, arOther;
};

// The form of `forms` for `n` in the current language, with the number filled in.
QString count(qint64 n, const Counted& forms);

// The Arabic plural category of a number: 0 zero, 1 one, 2 two, 3 few, 4 many, 5 other.
int arabicCategory(qint64 n);

}  // namespace quorvel::l10n
