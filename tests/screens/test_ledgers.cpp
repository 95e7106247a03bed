// The books against the stand-in service's demo year: each book shows what the service holds, the
// balance sheet balances and carries the year's result from the profit and loss account, the VAT
// return steps through quarters, the sales book asks up to the day after the period, a purchase row
// opens its source document, the filter chips keep what they name; and a balance sheet from figures
// that do not balance shows the difference.
#include "books/bank_book.h"
#include "books/book_format.h"
#include "books/book_period.h"
#include "books/book_table.h"
#include "books/book_widgets.h"
#include "books/csv_export.h"
#include "books/journal_book.h"
#include "books/ledger_book.h"
#include "books/period_loader.h"
#include "books/purchases_book.h"
#include "books/report_pdf.h"
#include "books/sales_book.h"
#include "books/statement_books.h"
#include "books/vat_book.h"
#include "core/json.h"
#include "file_dialogs.h"
#include "screen_session.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The year the demo books span: the service seeds the year before while the current one is young.
int demoYear() {
    const QDate today = QDateTime::currentDateTimeUtc().date();
    return today.month() >= 5 ? today.year() : today.year() - 1;
}

// Builds the whole calendar year as a custom period, so 2026 gives "2026-01-01" to "2026-12-31";
// the export names and service ranges below are checked against these same bounds.
BookPeriod yearPeriod(int year) {
    return {QStringLiteral("%1-01-01").arg(year), QStringLiteral("%1-12-31").arg(year), QStringLiteral("custom")};
}

// The texts of every visible label under a widget.
QStringList labelTexts(const QWidget* root) {
    // Hidden labels are skipped, so a line the page builds but hides does not count as shown.
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisible()) texts << label->text();
    return texts;
}

// The amount shown beside a statement line or total: the label right after `name` in its row.
QString amountBeside(const QWidget* root, const QString& name) {
    // Searches every label under root at any depth. A match that is last in its row is passed over
    // and the search goes on; with no match at all the result is an empty string.
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() != name || !label->parentWidget()) continue;
        // The row is the matched label's parent, and its siblings are the parent's direct child
        // labels in child order, so the amount must be the next label added to that same parent.
        const QList<QLabel*> row = label->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        // indexOf takes a non-const QLabel*, so the const is cast away only for the lookup.
        const int at = row.indexOf(const_cast<QLabel*>(label));
        if (at >= 0 && at + 1 < row.size()) return row[at + 1]->text();
    }
    return {};
}

// Reads the display text of one column for every row the view's model holds, in model order, so
// rows hidden by a filter chip do not appear.
QStringList column(const BookTable* table, int column) {
    QStringList texts;
    const auto* model = table->view()->model();
    for (int r = 0; r < model->rowCount(); ++r) texts << model->index(r, column).data().toString();
    return texts;
}

// Clicks column 1 of the row. The scroll comes first because visualRect gives an empty rect for a
// row outside the viewport, and the click would then miss it.
void clickRow(QTableView* view, int row) {
    const QModelIndex index = view->model()->index(row, 1);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// A failed QVERIFY here records the failure and returns from this helper only, so the calling test
// goes on without the click.
void clickChip(QWidget* book, const QString& key) {
    auto* chip = book->findChild<Chip*>(QStringLiteral("chip-") + key);
    QVERIFY(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
}

// A purchase-invoice record with a fixed date and account, no VAT and net equal to gross. The
// invoice number is the supplier name, so rows can be told apart by the supplier column.
QJsonObject invoice(const char* supplier, qint64 gross, qint64 paid, qint64 credited, const char* status,
                    const QJsonValue& document = {}) {
    QJsonObject record{{"invoice_date", "2026-02-03"}, {"supplier", supplier},     {"invoice_number", supplier},
                       {"accounts", "4400 Drukwerk"}, {"net_cents", gross},         {"vat_cents", 0},
                       {"gross_cents", gross},        {"paid_cents", paid},         {"credited_cents", credited},
                       {"status", status}};
    if (!document.isUndefined()) record.insert("document_id", document);
    return record;
}

}  // namespace

// Each private slot is a Qt Test function. One service process, sign-in and organization serve the
// whole run, while init and cleanup reset the period, language and window around each test.
class TestLedgers : public QObject, ScreenSession {
    Q_OBJECT

    QString org;
    // Bearer token from signing in: it authorizes the test's own calls to the service and also
    // becomes the Api's token.
    QByteArray bearer;
    // Fixed once when the test object is built, so every test and every data row uses the same
    // year even if the clock passes a month boundary.
    int year = demoYear();

    // org is only filled by initTestCase, so paths built before it have an empty organization id.
    QString path(const QString& tail) const { return "/organizations/" + org + tail; }
    // Calls the service directly instead of going through the Api, so screens are compared with
    // the service's own answer and not with the app's reading of it.
    QJsonValue serviceHolds(const QString& tail) const { return service->call("GET", path(tail), {}, bearer).json; }

    // Shows a book at the bottom of a page stack in a window of its own, and waits for its first data.
    template <class Book>
    Book* show(Book* book, bool waitForData = true) {
        // The stack is kept for tests that look at pages pushed over the book. Waiting is done
        // only for BookPage types and only when asked; a book still loading after 20 s fails the
        // test but is returned anyway.
        stack = showOnStack(window, book, 1320, 860);
        if (waitForData) {
            if constexpr (std::is_base_of_v<BookPage, Book>) {
                // QTRY_VERIFY_WITH_TIMEOUT returns from the enclosing function on failure, which
                // cannot compile in a function returning Book*; the void lambda takes that return
                // instead.
                [&] { QTRY_VERIFY_WITH_TIMEOUT(book->content(), 20000); }();
            }
        }
        return book;
    }

private slots:
    void initTestCase() {
        // The order matters: settings must point at the service's origin before the Api is built
        // from settings().baseAddress, or the Api would talk to another address.
        theme::apply(*qApp);
        service = std::make_unique<ServiceProcess>(QStringList{"--seed", "demo"});
        settings().useService(service->origin());
        store = &freshSecureStore();
        api = std::make_unique<Api>(settings().baseAddress);
        bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        // Takes the id of the first organization the service lists for the signed-in user; the
        // QVERIFY stops the suite when no id is read.
        org = js::text(service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject(), "id");
        QVERIFY(!org.isEmpty());
    }

    void init() {
        // English labels are what the tests compare. The period is reset because some tests set
        // their own, such as a single day.
        appLanguage().set(AppLanguage::en);
        bookPeriod().set(yearPeriod(year));
    }

    void cleanup() {
        // Destroying the window deletes the book shown in it. Pumping the event queue a few times
        // lets queued events run before the next test starts.
        window.reset();
        stack = nullptr;
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    void cleanupTestCase() {
        // The Api is closed and dropped while the service is still running, then the service
        // process is stopped.
        api->close();
        api.reset();
        service.reset();
    }

    // Each table book holds every record the service has for the year, totals its amounts and
    // proposes its export name with the period's days.
    void tableBooksShowTheDemoYear_data() {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("tail");       // where the service keeps the records
        QTest::addColumn<QString>("key");        // their list in the answer ("" for a plain list)
        QTest::addColumn<QString>("exportName"); // before "-{from}-{to}"
        QTest::addColumn<QString>("summed");     // the amount a total is checked against
        QTest::addColumn<int>("totalColumn");
        // One shared query for the books that take both ends of the year inclusively.
        const QString range = QStringLiteral("?from=%1-01-01&to=%1-12-31").arg(year);
        QTest::newRow("purchases") << "purchases" << "/books/purchase-invoices" + range << "" << "inkoopfacturen"
                                   << "gross_cents" << 6;
        // Sales days are asked up to January 1 of the next year because the service leaves out the
        // "to" day; with Dec 31 as the end, the last day of the year would be missing.
        QTest::newRow("sales") << "sales" << QStringLiteral("/sales-days?from=%1-01-01&to=%2-01-01").arg(year).arg(year + 1)
                               << "" << "omzet" << "cash_cents" << 5;
        QTest::newRow("bank") << "bank" << "/books/bank-lines" + range << "" << "bank" << "amount_cents" << 3;
        // The trial balance wraps its rows under "accounts" and is totalled on the debit column.
        QTest::newRow("ledger") << "ledger" << "/books/trial-balance" + range << "accounts" << "proefbalans"
                                << "debitCents" << 4;
    }
    void tableBooksShowTheDemoYear() {
        QFETCH(QString, book);
        QFETCH(QString, tail);
        QFETCH(QString, key);
        QFETCH(QString, exportName);
        QFETCH(QString, summed);
        QFETCH(int, totalColumn);
        // Every data row names one of the four books, so page is never left null.
        BookPage* page = nullptr;
        if (book == "purchases") page = new PurchasesBook(Business(*api, QJsonObject{{"id", org}}));
        if (book == "sales") page = new SalesBook(Business(*api, QJsonObject{{"id", org}}));
        if (book == "bank") page = new BankBook(Business(*api, QJsonObject{{"id", org}}));
        if (book == "ledger") page = new LedgerBook(Business(*api, QJsonObject{{"id", org}}));
        show(page);
        auto* table = qobject_cast<BookTable*>(page->content());
        QVERIFY(table);

        const QJsonValue held = serviceHolds(tail);
        const QJsonArray records = key.isEmpty() ? held.toArray() : held[key].toArray();
        // More than three records ensures the row-count and sum checks compare real data and not a
        // near-empty list.
        QVERIFY(records.size() > 3);
        QCOMPARE(table->view()->model()->rowCount(), records.size());
        qint64 sum = 0;
        for (const auto& r : records) sum += r[summed].toInteger();
        // total() returns an optional; an empty optional would fail the comparison just as a wrong
        // sum would.
        QCOMPARE(table->bookRows().total(totalColumn), std::optional<qint64>(sum));
        // For purchases in 2026 the expected name is "inkoopfacturen-2026-01-01-2026-12-31".
        QCOMPARE(table->fileName(), QStringLiteral("%1-%2-01-01-%2-12-31").arg(exportName).arg(year));
    }

    // The balance sheet of the demo year balances, and the year's result on it is the result of the
    // profit and loss account.
    void balanceSheetBalancesWithTheYearsProfit() {
        auto* pnl = show(new ProfitLossBook(Business(*api, QJsonObject{{"id", org}})));
        const books::Statement profit = pnl->statement();
        QCOMPARE(profit.totals.size(), 1);
        QCOMPARE(profit.totals[0].label, QString("Result before tax"));
        const qint64 result = profit.totals[0].amount;
        // A non-zero result makes the later check meaningful: a balance sheet that left the result
        // out would show a different amount.
        QVERIFY(result != 0);
        QCOMPARE(amountBeside(pnl->content(), "Result before tax"), books::money(result));
        // Closes the profit and loss page before the balance sheet opens; pnl must not be used
        // after this.
        window.reset();

        auto* balance = show(new BalanceBook(Business(*api, QJsonObject{{"id", org}})));
        const QStringList shown = labelTexts(balance->content());
        QVERIFY(shown.contains("Total assets"));
        QVERIFY(!shown.contains("Difference (check)"));
        QCOMPARE(balance->statement().totals.size(), 2);
        // The two totals are equal, which is also why no difference line is visible.
        QCOMPARE(balance->statement().totals[0].amount, balance->statement().totals[1].amount);
        QCOMPARE(amountBeside(balance->content(), "Result this year"), books::money(result));
    }

    // "Save as PDF" hands over a report of the figures on screen, in the statement's order.
    void profitAndLossSavedAsPdf() {
        // The save dialog is replaced by a capturing one, so the click below yields the file name
        // and bytes instead of opening a dialog.
        auto* save = install(platform().saveDialog_, new CapturingSave);
        auto* pnl = show(new ProfitLossBook(Business(*api, QJsonObject{{"id", org}})));
        const books::Report report = pnl->report("Bakkerij");
        QCOMPARE(report.title, QString("Profit and loss"));
        // The period is printed with an en dash between the two dates.
        QCOMPARE(report.period, QStringLiteral("%1-01-01 – %1-12-31").arg(year));
        QCOMPARE(report.lines.first().label, QString("Revenue"));
        QVERIFY(report.lines.first().heading);
        QCOMPARE(report.lines.last().label, QString("Result before tax"));
        QCOMPARE(report.lines.last().cents, std::optional<qint64>(pnl->statement().totals[0].amount));
        auto* button = pnl->findChild<QPushButton*>("savePdf");
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // The PDF is written after the click returns, so the test waits until bytes arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!save->bytes.isEmpty(), 20000);
        QVERIFY(save->name.endsWith(".pdf"));
        QVERIFY(save->bytes.startsWith("%PDF"));
        // When QUORVEL_KEEP_PDF holds a path, the captured PDF is also written there to be looked
        // at by hand.
        if (const QByteArray keep = qgetenv("QUORVEL_KEEP_PDF"); !keep.isEmpty()) {
            QFile file(QString::fromLocal8Bit(keep));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(save->bytes);
        }
    }

    // Figures that do not balance (here: an asset without its other side) show the difference.
    void balanceSheetThatDoesNotBalanceShowsTheDifference() {
        // Worked figures: revenue closing −30000 gives a result of € 300,00; capital 1000,00 plus
        // the result makes € 1.300,00; the bank asset of € 1.500,00 is € 200,00 more, and that is
        // the difference shown.
        const QJsonArray accounts{
            QJsonObject{{"code", "1100"}, {"name", "Bank"}, {"kind", "ASSET"}, {"closingCents", 150000}},
            QJsonObject{{"code", "0500"}, {"name", "Capital"}, {"kind", "EQUITY"}, {"closingCents", -100000}},
            QJsonObject{{"code", "8000"}, {"name", "Sales"}, {"kind", "REVENUE"}, {"closingCents", -30000}},
        };
        // The service answers the trial balance with these accounts and status 200 instead of the
        // demo data.
        service->fault(path("/books/trial-balance"), 200, QJsonObject{{"accounts", accounts}});
        auto* balance = show(new BalanceBook(Business(*api, QJsonObject{{"id", org}})));
        QCOMPARE(amountBeside(balance->content(), "Result this year"), QString("€ 300,00"));
        QCOMPARE(amountBeside(balance->content(), "Total liabilities and equity"), QString("€ 1.300,00"));
        QCOMPARE(amountBeside(balance->content(), "Difference (check)"), QString("€ 200,00"));
    }

    void statementFigures_data() {
        QTest::addColumn<QJsonArray>("accounts");
        QTest::addColumn<qint64>("result");
        QTest::addColumn<bool>("balances");
        // Closing is debit minus credit, so credit balances come out negative.
        const auto account = [](const char* code, const char* kind, qint64 debit, qint64 credit) {
            return QJsonObject{{"code", code},    {"name", code},      {"kind", kind},
                               {"openingCents", 0}, {"debitCents", debit}, {"creditCents", credit},
                               {"closingCents", debit - credit}};
        };
        // Revenue 60000 less expense 10000 gives a result of 50000, matching the asset of 50000,
        // so the sheet balances.
        QTest::newRow("profit") << QJsonArray{account("1100", "ASSET", 50000, 0), account("8000", "REVENUE", 0, 60000),
                                              account("4000", "EXPENSE", 10000, 0)}
                                << qint64(50000) << true;
        // An expense of 20000 paid on credit gives a result of −20000; the liability of 20000 plus
        // that result is 0, which equals the zero asset.
        QTest::newRow("loss, a liability") << QJsonArray{account("1100", "ASSET", 0, 0), account("1600", "LIABILITY", 0, 20000),
                                                         account("4000", "EXPENSE", 20000, 0)}
                                           << qint64(-20000) << true;
        // An asset of 700 with nothing on the other side gives a zero result, and assets exceed
        // liabilities and equity by 700.
        QTest::newRow("one-sided asset") << QJsonArray{account("1100", "ASSET", 700, 0)} << qint64(0) << false;
        // Amounts arrive as strings, and "x" is read as 0, yet revenue closing "-1500" still
        // yields a result of 1500 that balances the asset "1500".
        QTest::newRow("amounts as text, unreadable as 0")
            << QJsonArray{QJsonObject{{"code", "8000"}, {"kind", "REVENUE"}, {"creditCents", "1500"}, {"debitCents", "x"},
                                      {"closingCents", "-1500"}},
                          QJsonObject{{"code", "1000"}, {"kind", "ASSET"}, {"closingCents", "1500"}}}
            << qint64(1500) << true;
    }
    void statementFigures() {
        QFETCH(QJsonArray, accounts);
        QFETCH(qint64, result);
        QFETCH(bool, balances);
        // Both statements are built from the same account list, so the result on the sheet can be
        // compared with the profit and loss total.
        const QList<QJsonObject> list = js::objects(accounts);
        const books::Statement pnl = books::profitAndLoss(list);
        QCOMPARE(pnl.totals.last().amount, result);
        const books::Statement sheet = books::balanceSheet(list);
        // The third section of the sheet ends with the year's result line, and its amount is the
        // profit and loss result.
        QCOMPARE(sheet.sections[2].lines.last().name, QString("Result this year"));
        QCOMPARE(sheet.sections[2].lines.last().amount, result);
        // A balanced sheet has two totals; an unbalanced one adds a third, the difference.
        QCOMPARE(sheet.totals.size(), balances ? 2 : 3);
        if (!balances) QCOMPARE(sheet.totals[2].label, QString("Difference (check)"));
        // Zero lines are left out.
        for (const auto& section : pnl.sections)
            for (const auto& line : section.lines) QVERIFY(line.amount != 0);
    }

    // The VAT return steps a quarter at a time from the 15th of a month, across years.
    void vatQuarterSteps_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("label");
        // January 31, 2026 stepped back once lands on October 15, 2025, the 15th of the month
        // three months earlier; the label names the quarter holding that day.
        QTest::newRow("January back") << QDate(2026, 1, 31) << -1 << QDate(2025, 10, 15) << "Q4 2025";
        QTest::newRow("November on") << QDate(2026, 11, 30) << 1 << QDate(2027, 2, 15) << "Q1 2027";
        // From the last day of May, one step back lands on February 15, so the label is Q1 and not
        // Q2 of the year before.
        QTest::newRow("end of May back") << QDate(2026, 5, 31) << -1 << QDate(2026, 2, 15) << "Q1 2026";
        QTest::newRow("July on") << QDate(2026, 7, 1) << 1 << QDate(2026, 10, 15) << "Q4 2026";
    }
    void vatQuarterSteps() {
        QFETCH(QDate, day);
        QFETCH(int, steps);
        QFETCH(QDate, to);
        QFETCH(QString, label);
        QCOMPARE(books::quarterStep(day, steps), to);
        QCOMPARE(books::quarterLabel(to), label);
    }

    // The VAT book loads the quarter it shows: the filed first quarter, then the next one as a draft.
    void vatBookNavigatesQuarters() {
        // Data is not awaited here because the figures live in an inner book that exists only once
        // a day is set.
        auto* vat = show(new VatBook(Business(*api, QJsonObject{{"id", org}})), false);
        vat->setDay(QDate(year, 2, 10));
        // Waits for the inner book and its content after the day is set to February 10 of the demo
        // year.
        QTRY_VERIFY_WITH_TIMEOUT(vat->book() && vat->book()->content(), 20000);
        QCOMPARE(vat->findChild<QLabel*>("vatQuarter")->text(), QStringLiteral("Q1 %1").arg(year));
        // The range label may update only once the quarter has loaded, so it is polled.
        QTRY_COMPARE(vat->findChild<QLabel*>("vatRange")->text(), QStringLiteral("%1-01-01 – %1-03-31").arg(year));
        QCOMPARE(vat->findChild<QPushButton*>("vatStatus")->text(), QString("Filed"));
        // The service's return for a day in the first quarter gives the box values the screen must
        // show.
        const QJsonObject q1 = serviceHolds(QStringLiteral("/vat/%1-02-10").arg(year)).toObject();
        // A box figure is the service's value as text with "€ " in front.
        QCOMPARE(vat->findChild<QLabel*>("vatAmount-5g")->text(), "€ " + jsonText(q1["boxes"]["5g"]));
        QCOMPARE(vat->findChild<QLabel*>("vatBase-1a")->text(), "€ " + jsonText(q1["boxes"]["1a"]["base"]));
        QCOMPARE(vat->findChild<QLabel*>("vatBase-5a")->text(), QString());  // a single figure has no base

        QTest::mouseClick(vat->findChild<QToolButton*>("vatNext"), Qt::LeftButton);
        // Stepping on from February 10 lands on the 15th, May 15, in the second quarter.
        QCOMPARE(vat->day(), QDate(year, 5, 15));
        QCOMPARE(vat->findChild<QLabel*>("vatQuarter")->text(), QStringLiteral("Q2 %1").arg(year));
        QTRY_VERIFY_WITH_TIMEOUT(vat->book()->content(), 20000);
        QTRY_COMPARE(vat->findChild<QLabel*>("vatRange")->text(), QStringLiteral("%1-04-01 – %1-06-30").arg(year));
        QCOMPARE(vat->findChild<QPushButton*>("vatStatus")->text(), QString("Draft"));
        // A draft shows its due date, the last day of the month after the quarter ends.
        QCOMPARE(vat->findChild<QLabel*>("vatDue")->text(), QStringLiteral("Due %1-07-31").arg(year));

        // Two steps back from May 15 pass February 15 and land on November 15 of the year before.
        QTest::mouseClick(vat->findChild<QToolButton*>("vatPrevious"), Qt::LeftButton);
        QTest::mouseClick(vat->findChild<QToolButton*>("vatPrevious"), Qt::LeftButton);
        QCOMPARE(vat->findChild<QLabel*>("vatQuarter")->text(), QStringLiteral("Q4 %1").arg(year - 1));
    }

    // The service counts sales days up to, not including, "to": a one-day period must still show
    // that day.
    void salesBookAsksUpToTheDayAfter() {
        // March is asked with "to" set to April 1, so March 31 is included; the last listed day
        // becomes the one-day period.
        const QJsonArray days = serviceHolds(QStringLiteral("/sales-days?from=%1-03-01&to=%1-04-01").arg(year)).toArray();
        QVERIFY(!days.isEmpty());
        const QString last = days.last()["sales_date"].toString();
        bookPeriod().set({last, last, "custom"});
        auto* sales = show(new SalesBook(Business(*api, QJsonObject{{"id", org}})));
        auto* table = qobject_cast<BookTable*>(sales->content());
        // Exactly that single day is shown, and column 8 gives its status.
        QCOMPARE(column(table, 0), QStringList{last});
        QCOMPARE(column(table, 8), QStringList{"Booked"});
    }

    // A purchase row opens its own source document, also when the filter hides rows before it;
    // a row without a document opens nothing.
    void purchaseRowOpensItsSourceDocument() {
        // The document-less invoice comes first, so after the OPEN filter the invoice with
        // document 77 is shown at row 0 while being the second record; the click must still reach
        // its own document.
        const QJsonArray invoices{invoice("Paid Without Document", 10000, 10000, 0, "POSTED"),
                                  invoice("Open With Document", 12100, 0, 0, "POSTED", 77)};
        service->fault(path("/books/purchase-invoices"), 200, invoices);
        // The document's own record, as the archive lists it.
        service->fault(path("/documents/77/record"), 200, QJsonObject{{"id", 77}, {"title", "Invoice 77"}});
        auto* purchases = show(new PurchasesBook(Business(*api, QJsonObject{{"id", org}})));
        // Each documentRequested emission is recorded with its arguments, the first being the
        // document's record.
        QSignalSpy opened(purchases, &PurchasesBook::documentRequested);
        clickChip(purchases, "OPEN");
        QCOMPARE(column(purchases->table(), 1), QStringList{"Open With Document"});
        clickRow(purchases->table()->view(), 0);
        // Polled because the document's record is fetched from the service before the signal
        // fires.
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toJsonObject()["title"].toString(), QString("Invoice 77"));

        // With ALL the document-less invoice is back at row 0, so this click lands on a row with
        // no document.
        clickChip(purchases, "ALL");
        clickRow(purchases->table()->view(), 0);
        // A short wait gives any late request time to fire before the count is checked.
        QTest::qWait(300);
        QCOMPARE(opened.size(), 1);
    }

    // The purchase chips: what each keeps, and how a credited or reversed invoice reads.
    void purchaseChips_data() {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("suppliers");
        // "Open" is paid 2500 of 10000, so it stays unpaid; "Credited" is paid 6000 and credited
        // 4000 of 10000, so it counts as paid.
        QTest::newRow("Unpaid") << "OPEN" << QStringList{"Open"};
        QTest::newRow("Paid") << "PAID" << QStringList{"Credited", "Paid"};
        // ALL keeps the order in which the service returned the invoices.
        QTest::newRow("All") << "ALL" << QStringList{"Credited", "Open", "Reversed", "Paid"};
    }
    void purchaseChips() {
        QFETCH(QString, chip);
        QFETCH(QStringList, suppliers);
        const QJsonArray invoices{invoice("Credited", 10000, 6000, 4000, "POSTED"), invoice("Open", 10000, 2500, 0, "POSTED"),
                                  invoice("Reversed", 10000, 0, 0, "REVERSED"), invoice("Paid", 5000, 5000, 0, "POSTED")};
        service->fault(path("/books/purchase-invoices"), 200, invoices);
        auto* purchases = show(new PurchasesBook(Business(*api, QJsonObject{{"id", org}})));
        // For the PAID row the second click hits the chip already chosen, which checks that
        // clicking it again keeps it checked instead of clearing it.
        clickChip(purchases, "PAID");  // a choice away from the first, then the one of this row
        clickChip(purchases, chip);
        QCOMPARE(purchases->filter(), chip);
        QVERIFY(purchases->findChild<Chip*>("chip-" + chip)->isChecked());
        QCOMPARE(column(purchases->table(), 1), suppliers);
        if (chip == "ALL") {
            // Column 7 is what remains open: 10000 − 2500 = 7500 cents, shown as € 75,00, for
            // "Open"; the credited, reversed and paid invoices show € 0,00.
            QCOMPARE(column(purchases->table(), 7), (QStringList{"€ 0,00", "€ 75,00", "€ 0,00", "€ 0,00"}));
            QCOMPARE(column(purchases->table(), 8)[2], QString("Reversed"));
        }
    }

    // "Open" keeps every line not booked, a possible duplicate too.
    void bankOpenFilterShowsDuplicates() {
        auto* bank = show(new BankBook(Business(*api, QJsonObject{{"id", org}})));
        // The review button is only added when a review page is installed, and this test installs
        // none.
        QVERIFY(!bank->findChild<QPushButton*>("bankReview"));  // no review page installed
        clickChip(bank, "OPEN");
        // Column 4 holds each line's status; under OPEN it shows both plain open lines and
        // possible duplicates.
        const QStringList status = column(bank->table(), 4);
        QVERIFY(status.contains("Duplicate?"));
        QVERIFY(status.contains("Open"));
        QVERIFY(!status.contains("Booked"));
        clickChip(bank, "BOOKED");
        const QStringList booked = column(bank->table(), 4);
        QVERIFY(!booked.isEmpty());
        // Under BOOKED every shown line, and no other status, reads "Booked".
        QCOMPARE(QSet<QString>(booked.begin(), booked.end()), QSet<QString>{"Booked"});
    }

    // A ledger row opens its account's page over the ledger, whose balances are the row's.
    void ledgerRowOpensTheAccount() {
        auto* ledger = show(new LedgerBook(Business(*api, QJsonObject{{"id", org}})));
        // The index of account 1100 in the loaded list; when it is absent, the distance equals the
        // list size, which the next check catches.
        const int row = int(std::find_if(ledger->accounts().begin(), ledger->accounts().end(),
                                         [](const QJsonObject& a) { return a["code"] == "1100"; }) -
                            ledger->accounts().begin());
        QVERIFY(row < ledger->accounts().size());
        const QJsonObject account = ledger->accounts()[row];
        // The shown row is looked up by code, since the table's order need not match the loaded
        // list.
        const int shownRow = column(ledger->table(), 0).indexOf("1100");
        clickRow(ledger->table()->view(), shownRow);
        // Clicking the row pushes an account page on top of the ledger.
        QTRY_VERIFY(qobject_cast<AccountBook*>(stack->top()));
        auto* page = qobject_cast<AccountBook*>(stack->top());
        // The title is the code, two spaces and the account name.
        QCOMPARE(page->book()->findChild<QLabel*>("bookTitle")->text(), "1100  " + account["name"].toString());
        QTRY_VERIFY_WITH_TIMEOUT(page->table(), 20000);
        QTRY_VERIFY(page->findChild<QWidget*>("closingBalance"));
        const QStringList closing = labelTexts(page->findChild<QWidget*>("closingBalance"));
        // The closing balance shown on the account page must equal the ledger row's closing
        // amount, formatted as money.
        QVERIFY(closing.contains(books::money(account["closingCents"].toInteger())));
        QCOMPARE(page->table()->fileName(), QStringLiteral("rekening-1100-%1-01-01-%1-12-31").arg(year));
        QVERIFY(page->table()->view()->model()->rowCount() > 10);
        // The back button takes the account page off again, leaving the stack's depth at 0.
        QTest::mouseClick(page->findChild<QToolButton*>("bookBack"), Qt::LeftButton);
        QTRY_COMPARE(stack->depth(), 0);
    }

    // The journal: entries open to show their lines, a zero side stays empty, Ctrl+F searches.
    void journalOpensEntriesAndSearches() {
        auto* journal = show(new JournalBook(Business(*api, QJsonObject{{"id", org}})));
        JournalView* view = journal->journal();
        JournalModel* model = view->model();
        // Every journal entry of the year is visible before any search, one per journal the
        // service holds.
        const int all = model->visibleCount();
        QCOMPARE(all, serviceHolds(QStringLiteral("/books/journals?from=%1-01-01&to=%1-12-31").arg(year))["journals"]
                          .toArray()
                          .size());
        const QModelIndex first = model->index(0, 0);
        // Entries start collapsed; clicking the memo cell of the first entry opens it.
        QVERIFY(!view->view()->isExpanded(first));
        QTest::mouseClick(view->view()->viewport(), Qt::LeftButton, {},
                          view->view()->visualRect(model->index(0, JournalModel::Memo)).center());
        QVERIFY(view->view()->isExpanded(first));
        // The opening entry: every line has one side only, the other stays empty.
        const QModelIndex line = model->index(0, JournalModel::StatusOrDebit, first);
        const QString debit = line.data().toString();
        const QString credit = line.siblingAtColumn(JournalModel::TotalOrCredit).data().toString();
        // Exactly one of the two sides is filled.
        QVERIFY(debit.isEmpty() != credit.isEmpty());

        view->view()->setFocus();
        // Ctrl+F from the tree moves focus to the search field.
        QTest::keyClick(view->view(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(view->searchField()->hasFocus());
        QTest::keyClicks(view->searchField(), "polderstroom");
        QVERIFY(model->visibleCount() > 0);
        QVERIFY(model->visibleCount() < all);
        // Typing more extends the query to "polderstroom-no-such-entry", which matches nothing.
        QTest::keyClicks(view->searchField(), "-no-such-entry");
        QCOMPARE(model->visibleCount(), 0);
        QVERIFY(view->findChild<QLabel*>("journalEmpty")->isVisible());
        QCOMPARE(view->findChild<QLabel*>("journalEmpty")->text(), QString("No entries in this period."));
        // Clearing the search brings back every entry.
        view->searchField()->clear();
        QCOMPARE(model->visibleCount(), all);
    }

    // Like every book, the journal names its columns, counts what it shows and exports it: the
    // button writes one CSV line per journal line of the entries the search keeps.
    void journalCountsAndExportsWhatItShows() {
        auto* save = install(platform().saveDialog_, new CapturingSave);
        auto* journal = show(new JournalBook(Business(*api, QJsonObject{{"id", org}})));
        JournalView* view = journal->journal();
        QTreeView* entries = view->view();
        // The column titles are read from the tree's model headers and must match in this order.
        QVERIFY(entries->header()->isVisible());
        QStringList titles;
        for (int c = 0; c < entries->header()->count(); ++c)
            titles << entries->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Date / account", "Source / name", "Description", "Debit", "Credit"}));
        auto* count = view->findChild<QLabel*>("journalCount");
        QCOMPARE(count->text(), QString("%1 entries").arg(view->model()->visibleCount()));

        QTest::keyClicks(view->searchField(), "polderstroom");
        const int kept = view->model()->visibleCount();
        QVERIFY(kept > 0);
        // One kept entry reads "1 entry"; any other count uses the plural.
        QCOMPARE(count->text(), kept == 1 ? QString("1 entry") : QString("%1 entries").arg(kept));
        QTest::mouseClick(view->findChild<QPushButton*>("journalExport"), Qt::LeftButton);
        QTRY_COMPARE(save->calls, 1);
        // The export name carries the book's period days and a .csv extension.
        QCOMPARE(save->name, QStringLiteral("journaal-%1-01-01-%1-12-31.csv").arg(year));
        const QStringList lines = QString::fromUtf8(save->bytes).split('\n', Qt::SkipEmptyParts);
        // The first line is the header: a UTF-8 byte order mark, then quoted titles separated by
        // semicolons.
        QCOMPARE(lines.first(), QString::fromUtf8("\uFEFF\"Date\";\"Source\";\"Description\";\"Status\";\"Account\";"
                                                 "\"Name\";\"Debit\";\"Credit\""));
        int journalLines = 0;
        // Each kept entry writes one CSV line per journal line, and an entry without lines still
        // writes one.
        for (int row = 0; row < kept; ++row) journalLines += qMax<int>(1, view->model()->visibleEntry(row).lines.size());
        // One line fewer than the file, since the header is not a journal line.
        QCOMPARE(lines.size() - 1, journalLines);
        const books::JournalEntry& first = view->model()->visibleEntry(0);
        QVERIFY(!first.lines.empty());
        const books::JournalLine& line = first.lines.front();
        // From the fifth field on, the first data line holds the first line's account code, name,
        // debit and credit, each quoted, with amounts written by csv::amount.
        QCOMPARE(lines.at(1).split(';').mid(4), (QStringList{'"' + line.code + '"', '"' + line.name + '"',
                                                            '"' + csv::amount(line.debit) + '"',
                                                            '"' + csv::amount(line.credit) + '"'}));
    }
};

// QTEST_MAIN builds the application and runs every test slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLedgers)
#include "test_ledgers.moc"
