// The books' sections of a business's desktop shell: purchases, sales, bank, ledger, journal and the
// reports.
#pragma once

#include "ui/sections.h"

#include <QString>

#include <functional>

namespace quorvel::books {

QList<SectionRow> sections();

// Where the owner finds a document of `kind`: its official source's card (the sign-in it takes,
// the steps, the page to open) whose upload button runs `upload`; none for a kind the catalogue
// does not hold.
bool hasSourceGuide(const QString& kind);
QWidget* sourceGuide(const QString& kind, std::function<void()> upload);

// The page that books open bank lines, made by the area that owns it; once set, the bank book
// offers "Book open lines" and shows that page over itself.
void setBankReview(std::function<QWidget*(const Business&)> make);

// The page of the VAT filings beside the return, made by the area that owns it; once set, the VAT
// book offers "Other VAT filings" and shows that page over itself.
void setVatExtras(std::function<QWidget*(const Business&)> make);

}  // namespace quorvel::books
