// The books' sections of a business's desktop shell: purchases, sales, bank, ledger, journal and the
// reports.
#pragma once

#include "ui/sections.h"

#include <functional>

namespace quorvel::books {

QList<SectionRow> sections();

// The page that books open bank lines, made by the area that owns it; once set, the bank book
// offers "Book open lines" and shows that page over itself.
void setBankReview(std::function<QWidget*(const Business&)> make);

}  // namespace quorvel::books
