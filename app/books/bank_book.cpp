/*
 * Shows a period's bank lines in a table filtered by All, Open and Booked chips. The PeriodLoader
 * fetches the lines and hands them to build, which keeps them in all_ and creates the table once.
 * Later loads and chip choices only swap the rows through refill, which applies bankLinesFor to
 * all_. render runs after each of these so the chips mark filter_.
 */
#include "books/bank_book.h"

#include "ui/page_stack.h"

#include "books/book_format.h"
#include "books/book_table.h"
#include "books/book_widgets.h"
#include "books/ledger_chips.h"
#include "books/calls.h"
#include "books/ledger_paths.h"
#include "books/period_loader.h"

#include "core/l10n.h"
#include "ui/form.h"
#include "ui/theme.h"

#include <QPushButton>
#include <QRegularExpression>

namespace quorvel {

namespace books {

QList<QJsonObject> bankLinesFor(const QList<QJsonObject>& lines, const QString& filter) {
    if (filter != QLatin1String("OPEN") && filter != QLatin1String("BOOKED")) return lines;
    QList<QJsonObject> kept;
    for (const QJsonObject& line : lines) {
        // OPEN keeps every line whose status is not BOOKED, so REVIEW_DUPLICATE lines and lines
        // without a status count as open. For example, statuses OPEN, BOOKED and REVIEW_DUPLICATE
        // under OPEN keep the first and the third.
        const bool booked = textOr(line, QStringLiteral("status")) == QLatin1String("BOOKED");
        if (booked == (filter == QLatin1String("BOOKED"))) kept << line;
    }
    return kept;
}

}  // namespace books

namespace {

// filter_ and bankLinesFor compare against these keys, and the list order is the order of the
// chips.
QList<QPair<QString, QString>> filters() {
    return {{QStringLiteral("ALL"), l10n::tr("Alle", "All", "الكل")},
            {QStringLiteral("OPEN"), l10n::tr("Open", "Open", "مفتوحة")},
            {QStringLiteral("BOOKED"), l10n::tr("Geboekt", "Booked", "مُرحَّل")}};
}

QString statusText(const QString& status) {
    if (status == QLatin1String("OPEN")) return l10n::tr("Open", "Open", "مفتوحة");
    if (status == QLatin1String("BOOKED")) return l10n::tr("Geboekt", "Booked", "مُرحَّل");
    if (status == QLatin1String("REVIEW_DUPLICATE")) return l10n::tr("Dubbel?", "Duplicate?", "مكررة؟");
    return status;
}

QList<Col> columns() {
    using books::textOf;
    return {
        Col{[] { return l10n::tr("Datum", "Date", "التاريخ"); }, 2, false,
            [](const QJsonObject& r) -> Cell { return books::dayOf(r, QStringLiteral("booking_date")); }},
        Col{[] { return l10n::tr("Tegenpartij", "Counterparty", "الطرف المقابل"); }, 4, false,
            textOf(QStringLiteral("counterparty"))},
        Col{[] { return l10n::tr("Omschrijving", "Description", "الوصف"); }, 6, false,
            [](const QJsonObject& r) -> Cell {
                // Collapses each run of whitespace, line breaks included, into one space so a
                // description fits one row; it is static so the pattern is built once.
                static const QRegularExpression space(QStringLiteral("\\s+"));
                return books::textOr(r, QStringLiteral("description")).replace(space, QStringLiteral(" "));
            }},
        Col{[] { return l10n::tr("Bedrag", "Amount", "المبلغ"); }, 2, true,
            [](const QJsonObject& r) -> Cell {
                const qint64 amount = books::cents(r.value(QStringLiteral("amount_cents")));
                // A missing or unreadable amount reads as 0 and, not being negative, gets the
                // success colour, like money coming in.
                return Cents{amount, amount < 0 ? theme::error : theme::success};
            }},
        Col{[] { return l10n::tr("Status", "Status", "الحالة"); }, 2, false,
            [](const QJsonObject& r) -> Cell { return statusText(books::textOr(r, QStringLiteral("status"))); }},
        Col{[] { return l10n::tr("Geboekt op / factuur", "Booked to / invoice", "قُيّدت على / الفاتورة"); }, 5, false,
            [](const QJsonObject& r) -> Cell {
                const QString invoices = books::textOr(r, QStringLiteral("invoices"));
                // Linked invoices take precedence; the booked-to text shows only when there are
                // none.
                if (!invoices.isEmpty()) return invoices;
                return books::textOr(r, QStringLiteral("booked_to"));
            }},
    };
}

// The heading's button, only when the owner shows the review page.
QList<QWidget*> reviewButtonIfAny(bool offered) {
    if (!offered) return {};
    // The object name is how the constructor finds this button again; its text is set in render.
    return {secondaryButton("bankReview")};
}

}  // namespace

BankBook::BankBook(const Business& business, bool offersReview, QWidget* parent)
    : BookPage([] { return l10n::tr("Bank", "Bank", "البنك"); },
               [] {
                   return l10n::tr("Alle bankregels, waar ze geboekt zijn en welke factuur ze betalen",
                                   "All bank lines, where they were booked and which invoice they pay",
                                   "كل المعاملات البنكية، وأين قُيّدت وأي فاتورة تسددها");
               },
               new PeriodLoader([business](BookPeriod p) {
                   return books::bankLines(business, p.first, p.last);
               }),
               [this](const QJsonValue& data) { return build(data); },
               reviewButtonIfAny(offersReview), true, parent) {
    setObjectName(QStringLiteral("bankBook"));
    reviewButton_ = findChild<QPushButton*>(QStringLiteral("bankReview"));
    if (reviewButton_) connect(reviewButton_, &QPushButton::clicked, this, &BankBook::reviewRequested);
    render();
}

void BankBook::reload() { loader()->load(); }

Job BankBook::openReview(Page* review) {
    PageStack* stack = PageStack::of(this);
    // Without a PageStack above this book nothing would own the review page, so it is deleted
    // here.
    if (!stack) {
        delete review;
        co_return;
    }
    // reload runs only after the push has been awaited, so the lines are read again once the
    // review closes.
    co_await stack->push(review);
    reload();
}

QWidget* BankBook::build(const QJsonValue& data) {
    all_ = books::records(data, QStringLiteral("lines"));
    const BookPeriod& period = loader()->dataPeriod();
    // Names the table's file after the period the data belongs to: first A and last B give
    // "bank-A-B".
    const QString name = QStringLiteral("bank-") + period.first + QLatin1Char('-') + period.last;
    // The table and chips are made on the first load only; later loads keep the chosen filter and
    // just rename the file and refill the rows.
    if (!table_) {
        auto* chips = new books::ChoiceChips(filter_, filters());
        connect(chips, &books::ChoiceChips::chosen, this, &BankBook::setFilter);
        chips_ = chips;
        table_ = new BookTable(columns(), books::bankLinesFor(all_, filter_), false, true, name, {chips_});
    } else {
        table_->setFileName(name);
        refill();
    }
    render();
    return table_;
}

void BankBook::setFilter(const QString& key) {
    // Choosing the chosen chip again keeps it marked.
    if (key != filter_) {
        filter_ = key;
        refill();
    }
    render();
}

void BankBook::refill() {
    // Before the first build there is no table; filter_ is still kept and is applied when build
    // creates the table.
    if (table_) table_->setRows(books::bankLinesFor(all_, filter_));
}

void BankBook::render() {
    BookPage::render();
    books::markChips(chips_, filter_, filters());
    if (reviewButton_) reviewButton_->setText(l10n::tr("Open regels boeken", "Book open lines", "ترحيل المعاملات المفتوحة"));
}

}  // namespace quorvel
