/*
 * Lists the books' sections a business's shell offers and makes each one's first page. Purchases,
 * sales, ledger, journal and the two reports go through the book template; bank and VAT have their
 * own makers. Two factories, held in function-local statics and set from outside with
 * setBankReview and setVatExtras, decide whether the bank and VAT books offer their extra page. A
 * page reads its factory once when it is made and again when its button is pressed. The
 * official-source guides and the VAT filing guide are made here too, with their signals wired to
 * the callbacks given.
 */
#include "books/sections.h"

#include "books/bank_book.h"
#include "books/journal_book.h"
#include "books/ledger_book.h"
#include "books/official_sources.h"
#include "books/purchases_book.h"
#include "books/sales_book.h"
#include "books/statement_books.h"
#include "books/vat_book.h"
#include "books/vat_guide.h"

#include "ui/page_stack.h"

#include <type_traits>

namespace quorvel::books {

namespace {

// A function-local static, so the factory exists before first use and is shared by every bank
// book; it is empty until setBankReview runs.
std::function<QWidget*(const Business&)>& bankReview() {
    static std::function<QWidget*(const Business&)> make;
    return make;
}

// The bank book, offering "Book open lines" when the page for it is known.
QWidget* bankBook(const SectionContext& context) {
    const auto& make = bankReview();
    // Whether the button is offered is fixed when the page is made: a page made before
    // setBankReview never shows it.
    auto* page = new BankBook(context.business, static_cast<bool>(make));
    if (make)
        QObject::connect(page, &BankBook::reviewRequested, page, [page, business = context.business] {
            // The factory is read again at click time. A widget that is not a Page opens nothing.
            if (auto* review = qobject_cast<Page*>(bankReview()(business))) page->openReview(review);
        });
    return page;
}

std::function<QWidget*(const Business&)>& vatExtras() {
    static std::function<QWidget*(const Business&)> make;
    return make;
}

// The VAT book, offering "Other VAT filings" when the page for it is known.
QWidget* vatBook(const SectionContext& context) {
    // Works like the bank book: the extras button is fixed at creation, and the factory is read
    // again at click time.
    const auto& make = vatExtras();
    auto* page = new VatBook(context.business, static_cast<bool>(make));
    page->setBusinessName(context.business.name());
    if (make)
        QObject::connect(page, &VatBook::extrasRequested, page, [page, business = context.business] {
            if (auto* extras = qobject_cast<Page*>(vatExtras()(business))) page->openExtras(extras);
        });
    return page;
}

// A book's first page, made for the business's client and id.
template <class Book>
QWidget* book(const SectionContext& context) {
    auto* page = new Book(context.business);
    // The reports name the business from the record the home holds.
    if constexpr (requires { page->setBusinessName(QString()); }) page->setBusinessName(context.business.name());
    // A purchase's source document opens over the book.
    if constexpr (std::is_same_v<Book, PurchasesBook>) {
        // The document request goes out through the context's requests object, together with the
        // page it came from.
        SectionRequests* requests = context.requests;
        QObject::connect(page, &PurchasesBook::documentRequested, requests,
                         [requests, page](const QJsonObject& item) { emit requests->documentRequested(page, item); });
    }
    return page;
}

}  // namespace

// The group texts are set only on purchases and pnl, and the rows after each leave them empty. The
// bookkeeping rows take 1480 where the reports take 1000.
QList<SectionRow> sections() {
    return {
        {"purchases", {QStringLiteral("Inkoopfacturen"), QStringLiteral("Purchase invoices"), QStringLiteral("فواتير الشراء")},
         {QStringLiteral("Boekhouding"), QStringLiteral("Bookkeeping"), QStringLiteral("مسك الدفاتر")}, 1480,
         SectionAccess::anyone, 10, &book<PurchasesBook>},
        {"sales", {QStringLiteral("Omzet"), QStringLiteral("Sales"), QStringLiteral("المبيعات")}, {}, 1480,
         SectionAccess::anyone, 20, &book<SalesBook>},
        {"bankbook", {QStringLiteral("Bank"), QStringLiteral("Bank"), QStringLiteral("البنك")}, {}, 1480,
         SectionAccess::anyone, 30, &bankBook},
        {"ledger", {QStringLiteral("Grootboek"), QStringLiteral("General ledger"), QStringLiteral("دفتر الأستاذ العام")}, {},
         1480, SectionAccess::anyone, 40, &book<LedgerBook>},
        {"journal", {QStringLiteral("Journaal"), QStringLiteral("Journal"), QStringLiteral("دفتر اليومية")}, {}, 1480,
         SectionAccess::anyone, 50, &book<JournalBook>},
        {"pnl", {QStringLiteral("Winst en verlies"), QStringLiteral("Profit and loss"), QStringLiteral("الأرباح والخسائر")},
         {QStringLiteral("Rapporten"), QStringLiteral("Reports"), QStringLiteral("التقارير")}, 1000, SectionAccess::anyone,
         60, &book<ProfitLossBook>},
        {"balance", {QStringLiteral("Balans"), QStringLiteral("Balance sheet"), QStringLiteral("الميزانية العمومية")}, {},
         1000, SectionAccess::anyone, 70, &book<BalanceBook>},
        {"vat", {QStringLiteral("Btw-aangifte"), QStringLiteral("VAT return"), QStringLiteral("إقرار ضريبة القيمة المضافة")},
         {}, 1000, SectionAccess::anyone, 80, &vatBook},
    };
}

bool hasSourceGuide(const QString& kind) { return hasOfficialSource(kind); }

QWidget* sourceGuide(const QString& kind, std::function<void()> upload) {
    // An unknown kind gives nullptr, so callers must check the result or ask hasSourceGuide first.
    if (!hasOfficialSource(kind)) return nullptr;
    // The guide is told whether an upload callback exists, and the callback is connected only in
    // that case.
    auto* guide = new OfficialSourceGuide(kind, static_cast<bool>(upload));
    if (upload) QObject::connect(guide, &OfficialSourceGuide::uploadRequested, guide, std::move(upload));
    return guide;
}

void setBankReview(std::function<QWidget*(const Business&)> make) { bankReview() = std::move(make); }

Page* vatGuidePage(const QJsonObject& period, std::function<void()> submitted) {
    auto* guide = new VatFilingGuide(period);
    // The callback is connected only when one was given; without it, submitting leads nowhere
    // beyond the guide.
    if (submitted) QObject::connect(guide, &VatFilingGuide::submitted, guide, std::move(submitted));
    return guide;
}
void setVatExtras(std::function<QWidget*(const Business&)> make) { vatExtras() = std::move(make); }

}  // namespace quorvel::books
