/*
 * Shows the period's purchase invoices in a table with All, Unpaid and Paid chips, and opens a
 * row's source document. build receives each loaded answer; it creates the chips and the table the
 * first time and refills that same table afterwards. all_ holds every invoice of the answer and
 * shown_ the filtered ones in table order, so a row index from the table indexes shown_. open asks
 * the archive for that row's document and emits documentRequested.
 */
#include "books/purchases_book.h"

#include "books/book_format.h"
#include "books/book_table.h"
#include "books/book_widgets.h"
#include "books/ledger_chips.h"
#include "books/calls.h"
#include "books/ledger_paths.h"
#include "books/period_loader.h"

#include "core/api.h"
#include "core/l10n.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace quorvel {

namespace books {

qint64 outstanding(const QJsonObject& invoice) {
    // Gross 12100, paid 10000 and credited 2100 cents leave 0. Paying more than is due makes the
    // result negative, which still counts as paid.
    return cents(invoice.value(QStringLiteral("gross_cents"))) - cents(invoice.value(QStringLiteral("paid_cents"))) -
           cents(invoice.value(QStringLiteral("credited_cents")));
}

QList<QJsonObject> purchasesFor(const QList<QJsonObject>& invoices, const QString& filter) {
    // ALL, and any key other than OPEN or PAID, returns the list untouched.
    if (filter != QLatin1String("OPEN") && filter != QLatin1String("PAID")) return invoices;
    QList<QJsonObject> kept;
    for (const QJsonObject& invoice : invoices) {
        const qint64 left = outstanding(invoice);
        const bool posted = textOr(invoice, QStringLiteral("status")) == QLatin1String("POSTED");
        // Open needs a POSTED status as well as at least a cent due, while paid looks only at the
        // amount. An invoice of another status with money still due is in neither filter and
        // appears only under All.
        if (filter == QLatin1String("OPEN") ? (left >= 1 && posted) : left <= 0) kept << invoice;
    }
    return kept;
}

}  // namespace books

namespace {

bool reversed(const QJsonObject& invoice) {
    return books::textOr(invoice, QStringLiteral("status")) == QLatin1String("REVERSED");
}

QList<QPair<QString, QString>> filters() {
    return {{QStringLiteral("ALL"), l10n::tr("Alle", "All", "الكل")},
            {QStringLiteral("OPEN"), l10n::tr("Onbetaald", "Unpaid", "غير مدفوعة")},
            {QStringLiteral("PAID"), l10n::tr("Betaald", "Paid", "مدفوعة")}};
}

QList<Col> columns() {
    using books::amountOf;
    using books::textOf;
    const auto day = [](const QString& key) {
        return [key](const QJsonObject& r) -> Cell { return books::dayOf(r, key); };
    };
    return {
        Col{[] { return l10n::tr("Datum", "Date", "التاريخ"); }, 2, false, day(QStringLiteral("invoice_date"))},
        Col{[] { return l10n::tr("Leverancier", "Supplier", "المورد"); }, 5, false, textOf(QStringLiteral("supplier"))},
        Col{[] { return l10n::tr("Nummer", "Number", "الرقم"); }, 3, false, textOf(QStringLiteral("invoice_number"))},
        Col{[] { return l10n::tr("Rekening", "Account", "الحساب"); }, 4, false, textOf(QStringLiteral("accounts"))},
        Col{[] { return l10n::tr("Netto", "Net", "الصافي"); }, 2, true, amountOf(QStringLiteral("net_cents"))},
        Col{[] { return l10n::tr("Btw", "VAT", "ضريبة القيمة المضافة"); }, 2, true, amountOf(QStringLiteral("vat_cents"))},
        Col{[] { return l10n::tr("Totaal", "Total", "الإجمالي"); }, 2, true, amountOf(QStringLiteral("gross_cents"))},
        Col{[] { return l10n::tr("Onbetaald", "Unpaid", "غير مدفوعة"); }, 2, true,
            [](const QJsonObject& r) -> Cell {
                // A reversed invoice shows nothing due, whatever its amounts; otherwise a cent or
                // more due is drawn in the warning colour.
                if (reversed(r)) return Cents{0, std::nullopt};
                const qint64 left = books::outstanding(r);
                return Cents{left, left >= 1 ? std::optional<QColor>(theme::warning) : std::nullopt};
            }},
        Col{[] { return l10n::tr("Betaald op", "Paid on", "تاريخ الدفع"); }, 2, false,
            [](const QJsonObject& r) -> Cell {
                // A reversed invoice shows its state here in place of a payment day.
                if (reversed(r)) return l10n::tr("Tegengeboekt", "Reversed", "معكوسة");
                return books::dayOf(r, QStringLiteral("paid_on"));
            }},
    };
}

}  // namespace

PurchasesBook::PurchasesBook(Business business, QWidget* parent)
    : BookPage([] { return l10n::tr("Inkoopfacturen", "Purchase invoices", "فواتير الشراء"); },
               [] {
                   return l10n::tr("Elke geboekte factuur en bon, met wat er betaald is",
                                   "Every booked invoice and receipt, with what was paid",
                                   "كل فاتورة وإيصال مسجلين، مع ما تم دفعه");
               },
               new PeriodLoader([business](BookPeriod p) {
                   return books::purchaseInvoices(business, p.first, p.last);
               }),
               [this](const QJsonValue& data) { return build(data); }, {}, true, parent),
      business_(std::move(business)) {
    setObjectName(QStringLiteral("purchasesBook"));
}

void PurchasesBook::reload() { loader()->load(); }

QWidget* PurchasesBook::build(const QJsonValue& data) {
    all_ = books::records(data, QStringLiteral("invoices"));
    const BookPeriod& period = loader()->dataPeriod();
    // The export name uses the period the data belongs to (dataPeriod), not whichever period is
    // picked now.
    const QString name = QStringLiteral("inkoopfacturen-") + period.first + QLatin1Char('-') + period.last;
    // The chips and the table are created once, on the first answer. Later answers only rename and
    // refill, so the chosen filter survives a reload.
    if (!table_) {
        auto* chips = new books::ChoiceChips(filter_, filters());
        connect(chips, &books::ChoiceChips::chosen, this, &PurchasesBook::setFilter);
        chips_ = chips;
        shown_ = books::purchasesFor(all_, filter_);
        table_ = new BookTable(columns(), shown_, true, true, name, {chips_});
        connect(table_, &BookTable::rowActivated, this, [this](int row) { open(row); });
    } else {
        table_->setFileName(name);
        refill();
    }
    render();
    return table_;
}

void PurchasesBook::setFilter(const QString& key) {
    // Choosing the chosen chip again keeps it marked.
    if (key != filter_) {
        filter_ = key;
        refill();
    }
    // render runs even when the filter did not change, which marks the chips again.
    render();
}

void PurchasesBook::refill() {
    shown_ = books::purchasesFor(all_, filter_);
    // Before the first build there is no table yet, but shown_ still follows the filter.
    if (table_) table_->setRows(shown_);
}

Job PurchasesBook::open(int row) {
    // A row outside shown_, or one without a document id, asks for nothing.
    if (row < 0 || row >= shown_.size()) co_return;
    const QString id = books::textOr(shown_[row], QStringLiteral("document_id"));
    if (id.isEmpty()) co_return;
    std::optional<QJsonObject> item;
    try {
        item = co_await books::archiveDocument(business_, id);
    } catch (const std::exception& error) {
        if (auto* snack = messenger()) snack->say(errorText(error));
        co_return;
    }
    // An empty answer from the archive emits nothing.
    if (item) emit documentRequested(*item);
}

void PurchasesBook::render() {
    BookPage::render();
    books::markChips(chips_, filter_, filters());
}

}  // namespace quorvel
