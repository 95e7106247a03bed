/*
 * Picks the count form for the current language. Dutch and English use one form for 1 and -1 and
 * another for every other number, while Arabic uses one of six forms chosen by arabicCategory. A
 * %1 in the chosen form is filled with the number.
 */
#include "core/counts.h"

#include "core/l10n.h"

namespace quorvel::l10n {

int arabicCategory(qint64 n) {
    const qint64 a = n < 0 ? -n : n;
    if (a == 0) return 0;
    if (a == 1) return 1;
    if (a == 2) return 2;
    // For example, 105 leaves 5, which is few; 111 gives many; 100 and 200 leave 0, which is
    // other.
    const qint64 rest = a % 100;
    if (rest >= 3 && rest <= 10) return 3;
    if (rest >= 11 && rest <= 99) return 4;
    return 5;
}

QString count(qint64 n, const Counted& forms) {
    const bool one = n == 1 || n == -1;
    QString text;
    switch (appLanguage().value()) {
        case AppLanguage::nl: text = one ? forms.nlOne : forms.nlOther; break;
        case AppLanguage::en: text = one ? forms.enOne : forms.enOther; break;
        case AppLanguage::ar: {
            const QString* arabic[] = {&forms.arZero, &forms.arOne, &forms.arTwo,
                                       &forms.arFew,  &forms.arMany, &forms.arOther};
            text = *arabic[arabicCategory(n)];
            break;
        }
    }
    return text.contains(QLatin1String("%1")) ? text.arg(n) : text;
}

}  // namespace quorvel::l10n
