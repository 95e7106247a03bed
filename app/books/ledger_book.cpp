/*
 * Shows the trial balance of one business for a chosen period, and when a row is activated it
 * pushes a page with that account's lines. LedgerBook gives BookPage a PeriodLoader that fetches
 * the trial balance. Its build turns the answer's accounts into a BookTable, creating the table on
 * the first load and refilling it on later loads, and keeps the records so a row index can be
 * mapped back to its account. AccountBook follows the same pattern through its own inner BookPage
 * and loader. It also holds an opening and a closing stat, which renderStats rebuilds after each
 * load and on each render, so their labels follow the current language.
 */
#include "books/ledger_book.h"

#include "books/book_format.h"
#include "books/book_table.h"
#include "books/book_widgets.h"
#include "books/calls.h"
#include "books/ledger_paths.h"
#include "books/period_loader.h"

#include "core/l10n.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Opening and closing balances read as positions, never as a loss: always in the text colour.
std::function<Cell(const QJsonObject&)> position(const QString& key) {
    // The key is captured by value, so the returned reader stays valid after the caller's string
    // is gone.
    return [key](const QJsonObject& r) -> Cell { return Cents{books::cents(r.value(key)), theme::onSurface}; };
}

// Titles are lambdas, so each render can ask l10n::tr again and the headings follow a language
// switch.
QList<Col> ledgerColumns() {
    using books::amountOf;
    using books::textOf;
    return {
        Col{[] { return l10n::tr("Rekening", "Account", "الحساب"); }, 2, false, textOf(QStringLiteral("code"))},
        Col{[] { return l10n::tr("Naam", "Name", "الاسم"); }, 6, false, textOf(QStringLiteral("name"))},
        Col{[] { return l10n::tr("Soort", "Kind", "النوع"); }, 2, false,
            [](const QJsonObject& r) -> Cell { return books::kind(r.value(QStringLiteral("kind"))); }},
        Col{[] { return l10n::tr("Beginbalans", "Opening", "الافتتاحي"); }, 2, true, position(QStringLiteral("openingCents"))},
        Col{[] { return l10n::tr("Debet", "Debit", "مدين"); }, 2, true, amountOf(QStringLiteral("debitCents"))},
        Col{[] { return l10n::tr("Credit", "Credit", "دائن"); }, 2, true, amountOf(QStringLiteral("creditCents"))},
        Col{[] { return l10n::tr("Eind", "Closing", "الختامي"); }, 2, true, position(QStringLiteral("closingCents"))},
    };
}

// Date, memo and source go through books helpers; dayOf and textOr give empty text for a member
// that is missing or null, so a line without a memo still renders.
QList<Col> accountColumns() {
    using books::amountOf;
    return {
        Col{[] { return l10n::tr("Datum", "Date", "التاريخ"); }, 2, false,
            [](const QJsonObject& r) -> Cell { return books::dayOf(r, QStringLiteral("date")); }},
        Col{[] { return l10n::tr("Omschrijving", "Description", "الوصف"); }, 7, false,
            [](const QJsonObject& r) -> Cell { return books::textOr(r, QStringLiteral("memo")); }},
        Col{[] { return l10n::tr("Bron", "Source", "المصدر"); }, 3, false,
            [](const QJsonObject& r) -> Cell { return books::source(r.value(QStringLiteral("source"))); }},
        Col{[] { return l10n::tr("Debet", "Debit", "مدين"); }, 2, true, amountOf(QStringLiteral("debitCents"))},
        Col{[] { return l10n::tr("Credit", "Credit", "دائن"); }, 2, true, amountOf(QStringLiteral("creditCents"))},
        Col{[] { return l10n::tr("Saldo", "Balance", "الرصيد"); }, 2, true, amountOf(QStringLiteral("balanceCents"))},
    };
}

}  // namespace

// ---- the general ledger

LedgerBook::LedgerBook(Business business, QWidget* parent)
    : BookPage([] { return l10n::tr("Grootboek", "General ledger", "دفتر الأستاذ العام"); },
               [] {
                   // The subtitle is a lambda for the same reason as the column titles: it is
                   // evaluated again in the language of the moment.
                   return l10n::tr(
                       "Proefbalans: begin, mutaties en eind per rekening. Klik op een rekening voor de regels.",
                       "Trial balance: opening, movements and closing per account. Click an account for its lines.",
                       "ميزان المراجعة: الرصيد الافتتاحي والحركات والرصيد الختامي لكل حساب. انقر على حساب لعرض قيوده.");
               },
               new PeriodLoader([business](BookPeriod p) {
                   // The base class is initialised before business_, so this lambda copies the
                   // constructor argument before std::move hands it to business_; capturing
                   // business_ here would copy a member that doesn't exist yet.
                   return books::trialBalance(business, p.first, p.last);
               }),
               [this](const QJsonValue& data) { return build(data); }, {}, true, parent),
      business_(std::move(business)) {
    setObjectName(QStringLiteral("ledgerBook"));
}

// Asks the page's loader to fetch the current period again; Q_INVOKABLE in the header also lets
// Qt's meta-object system call it.
void LedgerBook::reload() { loader()->load(); }

QWidget* LedgerBook::build(const QJsonValue& data) {
    // accounts_ is replaced before the table gets its rows, so the rowActivated handler, which
    // indexes accounts_, sees the same rows the table shows.
    accounts_ = books::records(data, QStringLiteral("accounts"));
    const BookPeriod& period = loader()->dataPeriod();
    // The export name uses the loader's dataPeriod, so it names the period the rows belong to; a
    // period from A to B gives "proefbalans-A-B".
    const QString name = QStringLiteral("proefbalans-") + period.first + QLatin1Char('-') + period.last;
    // Only the first load creates the table and connects rowActivated. Later loads reuse the
    // table, so the handler is never connected twice and the page keeps receiving the same widget.
    if (!table_) {
        table_ = new BookTable(ledgerColumns(), accounts_, true, true, name);
        connect(table_, &BookTable::rowActivated, this, [this](int row) { openAccount(row); });
    } else {
        table_->setFileName(name);
        table_->setRows(accounts_);
    }
    return table_;
}

// Runs as a coroutine. It returns at once when the page isn't inside a PageStack or the row is
// outside accounts_ (for example -1, or size()). Otherwise it waits on the push of a new
// AccountBook.
Job LedgerBook::openAccount(int row) {
    PageStack* stack = PageStack::of(this);
    if (!stack || row < 0 || row >= accounts_.size()) co_return;
    // Code and name are read while the push's arguments are built, before the co_await suspends,
    // so a reload that replaces accounts_ during the push can't change what the new page receives.
    const QJsonObject& account = accounts_[row];
    co_await stack->push(new AccountBook(business_, books::textOr(account, QStringLiteral("code")),
                                         books::textOr(account, QStringLiteral("name"))));
}

// ---- one account

AccountBook::AccountBook(const Business& business, QString code, QString name, QWidget* parent)
    : Page(parent), code_(code) {
    setObjectName(QStringLiteral("accountBook"));
    // The book draws its own heading with a back button: the page's bar and column stay unused.
    if (auto* back = findChild<QToolButton*>(QStringLiteral("back")); back && back->parentWidget() != this)
        back->parentWidget()->hide();
    // The Page's own scroll area is hidden because the inner BookPage brings its own content and
    // scrolling.
    scrollArea()->hide();
    const QString title = code + QStringLiteral("  ") + name;
    // The title is fixed text captured once; only the stats and column titles are rebuilt for a
    // new language.
    book_ = new BookPage([title] { return title; }, {},
                         new PeriodLoader([business, code](BookPeriod p) {
                             return books::accountLines(business, code, p.first, p.last);
                         }),
                         [this](const QJsonValue& data) { return build(data); });
    // The inner book is added to the Page's layout and gets all the spare height. The cast
    // requires that layout to be a QBoxLayout.
    layout()->addWidget(book_);
    static_cast<QBoxLayout*>(layout())->setStretchFactor(book_, 1);
}

// Reloads through the inner BookPage's loader, since this page has no loader of its own.
void AccountBook::reload() { book_->loader()->load(); }

// The base render runs first, then the stats are rebuilt with labels in the current language, then
// the title alignment is set to match the reading direction.
void AccountBook::render() {
    Page::render();
    renderStats();
    // "{code}  {name}" reads left to right: on the reading side in Arabic too.
    if (auto* title = book_->findChild<QLabel*>(QStringLiteral("bookTitle")))
        title->setAlignment((l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
}

// The two balances above the lines, built again in the language of the moment.
void AccountBook::renderStats() {
    // stats_ is created by the first build, so a render before any data arrives leaves the stats
    // alone.
    if (!stats_) return;
    // Each widget is deleted along with its layout item. Without this, every call would leave the
    // old pair behind and add two more.
    while (QLayoutItem* item = stats_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* first = books::stat(l10n::tr("Beginsaldo", "Opening balance", "الرصيد الافتتاحي"), opening_);
    first->setObjectName(QStringLiteral("openingBalance"));
    QWidget* last = books::stat(l10n::tr("Eindsaldo", "Closing balance", "الرصيد الختامي"), closing_);
    last->setObjectName(QStringLiteral("closingBalance"));
    stats_->addWidget(first);
    stats_->addWidget(last);
    stats_->addStretch(1);
}

// The answer is read twice: as an object for its balances, and through records for its list of
// lines.
QWidget* AccountBook::build(const QJsonValue& data) {
    const QJsonObject account = js::object(data);
    const QList<QJsonObject> lines = books::records(data, QStringLiteral("lines"));
    const BookPeriod& period = book_->loader()->dataPeriod();
    const QString name =
        QStringLiteral("rekening-") + code_ + QLatin1Char('-') + period.first + QLatin1Char('-') + period.last;
    // As in the ledger, the container, stats row and table are created once, and later loads only
    // rename and refill the table.
    if (!content_) {
        content_ = new QWidget;
        auto* column = new QVBoxLayout(content_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        stats_ = new QHBoxLayout;
        stats_->setSpacing(12);
        column->addLayout(stats_);
        table_ = new BookTable(accountColumns(), lines, false, false, name);
        column->addWidget(table_, 1);
    } else {
        table_->setFileName(name);
        table_->setRows(lines);
    }
    // The balances are stored before renderStats, so the stats show this load's figures; a missing
    // member goes through books::cents like any other value.
    opening_ = books::cents(account.value(QStringLiteral("openingCents")));
    closing_ = books::cents(account.value(QStringLiteral("closingCents")));
    renderStats();
    return content_;
}

}  // namespace quorvel
