// The books' sections of a business's desktop shell: purchases, sales, bank, ledger, journal and the
// reports.
#pragma once

#include "ui/sections.h"

#include <QJsonObject>
#include <QString>

#include <functional>

namespace quorvel {
class Page;
}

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

// The VAT filing guide for one VAT period (its record as the service gave it); `submitted` runs
// after the owner said the return was submitted and the guide closed.
Page* vatGuidePage(const QJsonObject& period, std::function<void()> submitted);

}  // namespace quorvel::books
