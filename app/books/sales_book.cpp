/*
 * Shows the chosen period's sales per day as a table. A PeriodLoader fetches the days between the
 * period's first and last day, and build turns the answer's "days" records into rows. The columns
 * read each record's date, source, gross amounts, summed VAT, payment split and status. The table
 * is made on the first answer and kept after that: later answers only swap its rows and export
 * name, so table() keeps returning the same BookTable.
 */
#include "books/sales_book.h"

#include "books/book_format.h"
#include "books/book_table.h"
#include "books/calls.h"
#include "books/ledger_paths.h"
#include "books/period_loader.h"

#include "core/l10n.h"

namespace quorvel {

namespace {

// Column titles are lambdas, so each title is read again in the language of the moment rather than
// fixed when the table is made.
QList<Col> columns() {
    using books::amountOf;
    using books::textOf;
    return {
        Col{[] { return l10n::tr("Datum", "Date", "التاريخ"); }, 2, false,
            [](const QJsonObject& r) -> Cell { return books::dayOf(r, QStringLiteral("sales_date")); }},
        Col{[] { return l10n::tr("Bron", "Source", "المصدر"); }, 2, false, textOf(QStringLiteral("source"))},
        Col{[] { return l10n::tr("Omzet 9%", "Sales 9%", "المبيعات 9%"); }, 2, true, amountOf(QStringLiteral("gross_9_cents"))},
        Col{[] { return l10n::tr("Omzet 21%", "Sales 21%", "المبيعات 21%"); }, 2, true,
            amountOf(QStringLiteral("gross_21_cents"))},
        Col{[] { return l10n::tr("Btw", "VAT", "ضريبة القيمة المضافة"); }, 2, true,
            [](const QJsonObject& r) -> Cell {
                // One VAT column covers both rates: vat_9_cents 180 and vat_21_cents 420 show as
                // 600 cents.
                return Cents{books::cents(r.value(QStringLiteral("vat_9_cents"))) +
                                 books::cents(r.value(QStringLiteral("vat_21_cents"))),
                             std::nullopt};
            }},
        Col{[] { return l10n::tr("Contant", "Cash", "نقدًا"); }, 2, true, amountOf(QStringLiteral("cash_cents"))},
        Col{[] { return l10n::tr("Pin", "Card", "بطاقة"); }, 2, true, amountOf(QStringLiteral("card_cents"))},
        Col{[] { return l10n::tr("Online", "Online", "عبر الإنترنت"); }, 2, true, amountOf(QStringLiteral("online_cents"))},
        Col{[] { return l10n::tr("Status", "Status", "الحالة"); }, 2, false,
            [](const QJsonObject& r) -> Cell {
                const QString status = books::textOr(r, QStringLiteral("status"));
                // Only POSTED gets a translated word; any other status shows as the service sent
                // it.
                if (status == QLatin1String("POSTED")) return l10n::tr("Geboekt", "Booked", "مُرحَّل");
                return status;
            }},
    };
}

}  // namespace

SalesBook::SalesBook(const Business& business, QWidget* parent)
    : BookPage([] { return l10n::tr("Omzet", "Sales", "المبيعات"); },
               [] {
                   return l10n::tr("Omzet per dag uit de kassa en van platforms, met btw en betaalwijze",
                                   "Sales per day from the till and platforms, with VAT and payment method",
                                   "المبيعات اليومية من الصندوق والمنصات، مع ضريبة القيمة المضافة وطريقة الدفع");
               },
               new PeriodLoader([business](BookPeriod p) {
                   return books::salesDays(business, p.first, p.last);
               }),
               [this](const QJsonValue& data) { return build(data); }, {}, true, parent) {
    setObjectName(QStringLiteral("salesBook"));
}

void SalesBook::reload() { loader()->load(); }

QWidget* SalesBook::build(const QJsonValue& data) {
    const QList<QJsonObject> days = books::records(data, QStringLiteral("days"));
    const BookPeriod& period = loader()->dataPeriod();
    // The export name is built from the period of the data shown: "omzet-", the first day, "-",
    // the last day.
    const QString name = QStringLiteral("omzet-") + period.first + QLatin1Char('-') + period.last;
    // The first answer makes the table. Later ones reuse it, so the returned widget stays the same
    // object and table() keeps pointing at it.
    if (!table_) {
        table_ = new BookTable(columns(), days, false, true, name);
    } else {
        table_->setFileName(name);
        table_->setRows(days);
    }
    return table_;
}

}  // namespace quorvel
