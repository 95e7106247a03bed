// The books' sections of a business's desktop shell: purchases, sales, bank, ledger, journal and the
// reports.
#pragma once

#include "books/book_rows.h"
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

// The books' table (search, sort, export, only the rows in view built) for another area's list of
// records. Ctrl+F anywhere on `widget`'s screen goes to its search field; a click or Enter on a row
// calls `open` with that row's index in the rows last given. `setRows` gives new records and keeps
// the search and the sort.
class QLineEdit;
class QTableView;

namespace quorvel::books {

struct RecordTable {
    QWidget* widget = nullptr;
    QLineEdit* search = nullptr;
    QTableView* view = nullptr;
    std::function<void(QList<QJsonObject>)> setRows;
};
RecordTable recordTable(QList<Col> columns, QList<QJsonObject> rows, std::function<void(int)> open,
                        QString fileName);
// The page of the VAT filings beside the return, made by the area that owns it; once set, the VAT
// book offers "Other VAT filings" and shows that page over itself.
void setVatExtras(std::function<QWidget*(const Business&)> make);

}  // namespace quorvel::books
