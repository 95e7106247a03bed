// The book table and the period picker as a user drives them: typing in the search field, header
// clicks, row clicks and Enter, Ctrl+F and Ctrl+E with the save dialog answered by the test.
#include "books/book_period.h"
#include "books/book_table.h"
#include "books/book_widgets.h"
#include "books/period_picker.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "file_dialogs.h"
#include "test_helpers.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Puts a CapturingSave in place of the platform's save dialog and returns a reference to it. The
// platform owns the object, so the reference is good only until the next replacement; each
// exporting test calls this before building Shown.
CapturingSave& captureSaves() {
    auto dialog = std::make_unique<CapturingSave>();
    auto& ref = *dialog;
    platform().saveDialog_ = std::move(dialog);
    return ref;
}

// The headers are lambdas, so they are read again on a language change;
// arabicKeepsAmountsLeftToRightAtTheEnd relies on this for "المبلغ". Only the amount column passes
// true as the third argument.
QList<Col> columns() {
    return {Col{[] { return l10n::tr("Datum", "Date", "التاريخ"); }, 2, false, books::textOf("date")},
            Col{[] { return l10n::tr("Omschrijving", "Description", "الوصف"); }, 6, false, books::textOf("memo")},
            Col{[] { return l10n::tr("Bedrag", "Amount", "المبلغ"); }, 2, true, books::amountOf("cents")}};
}

// The rows are picked for edge cases: a memo with double quotes that the CSV must escape, a memo
// starting with "=" that the export prefixes with an apostrophe, and amounts of -95000, 5, -10 and
// 1250 cents. Sorted ascending these run rows 0, 2, 1, 3, an order that differs from the given
// one.
QList<QJsonObject> lines() {
    return {QJsonObject{{"date", "2026-01-03"}, {"memo", "Rent January"}, {"cents", -95000}},
            QJsonObject{{"date", "2026-01-05"}, {"memo", "Sales \"Market\""}, {"cents", 5}},
            QJsonObject{{"date", "2026-01-09"}, {"memo", "=rent refund"}, {"cents", -10}},
            QJsonObject{{"date", "2026-01-12"}, {"memo", "Coffee beans"}, {"cents", 1250}}};
}

// A window holding the table, active so that its shortcuts answer, with a snack-bar host.
struct Shown {
    // The layout parents the table to window, so destroying window also deletes table; table is a
    // plain pointer that only observes.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    BookTable* table = nullptr;
    // snacks is a child of window and is also held here. Members are destroyed in reverse order,
    // so snacks goes before window and is taken out of window's children first.
    std::unique_ptr<SnackBarHost> snacks;
    QList<int> tapped;

    // fileName becomes the export name with ".csv" added after unsafe characters are reduced;
    // totals chooses whether the "bookTotals" row is shown.
    explicit Shown(bool totals = true, QString fileName = "bank-2026-01-01-2026-12-31") {
        auto* layout = new QVBoxLayout(window.get());
        table = new BookTable(columns(), lines(), true, totals, fileName);
        // Collects every index that rowActivated sends, so a test can check both the value and how
        // many times it came.
        QObject::connect(table, &BookTable::rowActivated, table, [this](int given) { tapped.append(given); });
        layout->addWidget(table);
        snacks = std::make_unique<SnackBarHost>(window.get());
        setMessenger(snacks.get());
        window->resize(900, 600);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // Clears the messenger before the members die, so nothing keeps pointing at the deleted
    // SnackBarHost.
    ~Shown() { setMessenger(nullptr); }

    QTableView* view() const { return table->view(); }
    QLabel* label(const char* name) const { return table->findChild<QLabel*>(name); }
    QString cell(int row, int column) const { return view()->model()->index(row, column).data().toString(); }
    QStringList memos() const {
        QStringList out;
        for (int r = 0; r < view()->model()->rowCount(); ++r) out << cell(r, 1);
        return out;
    }
    // Clicks 10 pixels into the section's left edge at half the header height, so the click lands
    // in that section and not on a border.
    void clickHeader(int column) const {
        auto* header = view()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }
    void clickRow(int row) const {
        const QRect rect = view()->visualRect(view()->model()->index(row, 1));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The totals are a separate view named "bookTotals" with a single row, read here at row 0.
    QString total(int column) const {
        return table->findChild<QTableView*>("bookTotals")->model()->index(0, column).data().toString();
    }
};

QByteArray bom() { return QByteArray("\xEF\xBB\xBF"); }

}  // namespace

class TestBookTable : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { appLanguage().set(AppLanguage::nl); }

    void typingFiltersAndCtrlEExportsWhatIsShown() {
        auto& saves = captureSaves();
        Shown shown;
        // The count label reads "4 rijen" because cleanup keeps the language Dutch for every test.
        QCOMPARE(shown.label("bookCount")->text(), "4 rijen");
        // "RENT" matches "Rent January" and "=rent refund" without regard to case. Their total,
        // -95000 + -10 = -95010 cents, shows as "-€ 950,10".
        QTest::keyClicks(shown.table->searchField(), "RENT");
        QCOMPARE(shown.memos(), (QStringList{"Rent January", "=rent refund"}));
        QCOMPARE(shown.label("bookCount")->text(), "2 rijen");
        QCOMPARE(shown.total(0), "Totaal");
        QCOMPARE(shown.total(2), "-€ 950,10");

        // The export writes only the rows still shown, with every field quoted, ";" between
        // fields, comma decimals and no currency sign, and the "=" memo written as "'=rent
        // refund".
        QTest::keyClick(shown.view(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(saves.calls, 1);
        QCOMPARE(saves.name, "bank-2026-01-01-2026-12-31.csv");
        QCOMPARE(saves.mime, "text/csv");
        QCOMPARE(saves.bytes, bom() +
                                  "\"Datum\";\"Omschrijving\";\"Bedrag\"\n"
                                  "\"2026-01-03\";\"Rent January\";\"-950,00\"\n"
                                  "\"2026-01-09\";\"'=rent refund\";\"-0,10\"\n");
    }

    void searchWithoutMatchShowsNoData() {
        auto& saves = captureSaves();
        Shown shown;
        QVERIFY(shown.label("bookEmpty")->isHidden());
        QTest::keyClicks(shown.table->searchField(), "xyz");
        QCOMPARE(shown.label("bookCount")->text(), "0 rijen");
        QVERIFY(shown.label("bookEmpty")->isVisible());
        QCOMPARE(shown.label("bookEmpty")->text(), "Geen gegevens in deze periode.");
        // With nothing shown the amount total is an empty cell rather than zero, and the export
        // still writes the header line.
        QCOMPARE(shown.total(2), "");
        QTest::mouseClick(shown.table->findChild<QPushButton*>("bookExport"), Qt::LeftButton);
        QCOMPARE(saves.bytes, bom() + "\"Datum\";\"Omschrijving\";\"Bedrag\"\n");
        // Clearing the search brings every row back.
        shown.table->searchField()->clear();
        QCOMPARE(shown.label("bookCount")->text(), "4 rijen");
        QVERIFY(shown.label("bookEmpty")->isHidden());
    }

    // In a narrow window the description gives way; a date is never cut to "2026-…".
    void narrowWindowKeepsWholeDates() {
        Shown shown;
        shown.window->resize(360, 600);
        // Waits until the layout has actually shrunk before measuring the column.
        QTRY_VERIFY(shown.view()->viewport()->width() < 360);
        const QFontMetrics metrics(shown.view()->font());
        const int dateWidth = shown.view()->columnWidth(0);
        // The date column must fit "2026-01-03" plus at least 12 pixels. The totals view's first
        // column has the same width, so totals stay lined up under the rows.
        QVERIFY2(dateWidth >= metrics.horizontalAdvance("2026-01-03") + 12, qPrintable(QString::number(dateWidth)));
        QCOMPARE(shown.table->findChild<QTableView*>("bookTotals")->columnWidth(0), dateWidth);
    }

    void headerClicksSortAmountsByValue() {
        Shown shown;
        // The first click sorts the amounts ascending, as numbers: -95000, -10, 5, 1250.
        shown.clickHeader(2);
        QCOMPARE(shown.memos(), (QStringList{"Rent January", "=rent refund", "Sales \"Market\"", "Coffee beans"}));
        QCOMPARE(shown.view()->model()->headerData(2, Qt::Horizontal).toString(), "Bedrag ↑");
        shown.clickHeader(2);
        QCOMPARE(shown.memos(), (QStringList{"Coffee beans", "Sales \"Market\"", "=rent refund", "Rent January"}));
        QCOMPARE(shown.view()->model()->headerData(2, Qt::Horizontal).toString(), "Bedrag ↓");
        // A click on another column drops the arrow from the amount header and sorts memos
        // ascending. "=" sorts before letters, which puts "=rent refund" first.
        shown.clickHeader(1);
        QCOMPARE(shown.view()->model()->headerData(2, Qt::Horizontal).toString(), "Bedrag");
        QCOMPARE(shown.memos(), (QStringList{"=rent refund", "Coffee beans", "Rent January", "Sales \"Market\""}));
    }

    // Traces with the default rows: "sorted ascending" shows rows 0, 2, 1, 3, so visible row 1 is
    // given row 2. "filtered" on "an" keeps "Rent January" (0) and "Coffee beans" (3), so row 1 is
    // 3. "rent" sorted descending puts -10 (2) above -95000 (0), so row 0 is 2.
    void rowCallbackGetsTheGivenIndex_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("sortTaps");  // on the amount column
        QTest::addColumn<int>("row");       // the visible row acted on
        QTest::addColumn<int>("given");
        QTest::newRow("as given") << "" << 0 << 2 << 2;
        QTest::newRow("sorted ascending") << "" << 1 << 1 << 2;
        QTest::newRow("sorted descending") << "" << 2 << 0 << 3;
        QTest::newRow("filtered") << "an" << 0 << 1 << 3;
        QTest::newRow("filtered and sorted descending") << "rent" << 2 << 0 << 2;
    }
    void rowCallbackGetsTheGivenIndex() {
        QFETCH(QString, query);
        QFETCH(int, sortTaps);
        QFETCH(int, row);
        QFETCH(int, given);
        Shown shown;
        // The sort clicks come before the typing, so both orders of combining must map back to the
        // given index.
        for (int i = 0; i < sortTaps; ++i) shown.clickHeader(2);
        QTest::keyClicks(shown.table->searchField(), query);
        shown.clickRow(row);
        QCOMPARE(shown.tapped, QList<int>{given});
        // Enter on the current row acts like a click.
        shown.view()->setFocus();
        // setCurrentIndex points Enter at the same visible row that was clicked, so both actions
        // must send the same index.
        shown.view()->setCurrentIndex(shown.view()->model()->index(row, 0));
        QTest::keyClick(shown.view(), Qt::Key_Return);
        QCOMPARE(shown.tapped, (QList<int>{given, given}));
    }

    void ctrlFGoesToTheSearchField() {
        Shown shown;
        shown.view()->setFocus();
        QVERIFY(!shown.table->searchField()->hasFocus());
        // Ctrl+F is sent to the view while it holds focus; the shortcut must move focus to the
        // search field.
        QTest::keyClick(shown.view(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(shown.table->searchField()->hasFocus());
    }

    void searchAndSortSurviveNewRows() {
        Shown shown;
        shown.clickHeader(2);
        QTest::keyClicks(shown.table->searchField(), "rent");
        // The ascending amount sort and the "rent" search both carry over to the new rows: "Bread"
        // drops out, and -100 ("Rent March") sorts before 100 ("Rent February").
        shown.table->setRows({QJsonObject{{"memo", "Rent February"}, {"cents", 100}},
                              QJsonObject{{"memo", "Bread"}, {"cents", 1}},
                              QJsonObject{{"memo", "Rent March"}, {"cents", -100}}});
        QCOMPARE(shown.memos(), (QStringList{"Rent March", "Rent February"}));
        QCOMPARE(shown.table->searchField()->text(), "rent");
    }

    void exportFailureShowsInASnackBar() {
        auto& saves = captureSaves();
        // The failure is set before Shown exists, so the first export attempt already fails; its
        // text reaches the snack bar as "Exception: disk full".
        saves.failure = "disk full";
        Shown shown;
        QTest::keyClick(shown.view(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(shown.snacks->current(), "Exception: disk full");
        // After the failed export the button is enabled again, so the user can retry.
        QVERIFY(shown.table->findChild<QPushButton*>("bookExport")->isEnabled());
    }

    void exportNameIsReducedToSafeCharacters() {
        auto& saves = captureSaves();
        // "/" and the space become "_" while dots and hyphens stay, which turns "rekening-../1300
        // kas" into "rekening-.._1300_kas.csv". totals is false here, so the totals view must be
        // hidden.
        Shown shown(false, "rekening-../1300 kas");
        QTest::keyClick(shown.view(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(saves.name, "rekening-.._1300_kas.csv");
        QVERIFY(shown.table->findChild<QTableView*>("bookTotals")->isHidden());
    }

    void arabicKeepsAmountsLeftToRightAtTheEnd() {
        Shown shown;
        // Changing the language live updates the count, the headers and the amounts without new
        // rows.
        appLanguage().set(AppLanguage::ar);
        QCOMPARE(shown.label("bookCount")->text(), "4 صفوف");
        QCOMPARE(shown.view()->model()->headerData(2, Qt::Horizontal).toString(), "المبلغ");
        QCOMPARE(shown.cell(0, 2), l10n::ltr("-€ 950,00"));
        // The alignment is trailing without AlignAbsolute, so it follows the layout direction and
        // the amount ends up at the line's end in right-to-left text.
        const auto align = Qt::Alignment(shown.view()->model()->index(0, 2).data(Qt::TextAlignmentRole).toInt());
        QVERIFY(align & Qt::AlignTrailing);
        QVERIFY(!(align & Qt::AlignAbsolute));
        QVERIFY(shown.table->findChild<QPushButton*>("bookExport")->text().contains("CSV"));
        // What is searched is what is shown.
        QTest::keyClicks(shown.table->searchField(), "950,00");
        QCOMPARE(shown.memos(), QStringList{"Rent January"});
    }

    void negativeAmountsInTheNegativeColour() {
        Shown shown;
        const auto colour = [&](int row) {
            return shown.view()->model()->index(row, 2).data(Qt::ForegroundRole).value<QColor>();
        };
        // Row 0 holds -95000 cents and row 3 holds 1250; the two positive rows, 1 and 3, share a
        // colour and the negative row has another.
        QVERIFY(colour(0) != colour(1));  // -950,00 and 0,05
        QCOMPARE(colour(1), colour(3));
    }

    void chipsStatAndStatement() {
        QString chosen;
        std::unique_ptr<books::ChoiceChips> row(
            new books::ChoiceChips("OPEN", {{"ALL", "Alle"}, {"OPEN", "Open"}, {"BOOKED", "Geboekt"}}));
        QObject::connect(row.get(), &books::ChoiceChips::chosen, row.get(), [&](const QString& key) { chosen = key; });
        const auto chips = row->findChildren<QPushButton*>();
        QCOMPARE(chips.size(), 3);
        QCOMPARE(chips[0]->text(), "Alle");
        QVERIFY(!chips[0]->isChecked() && chips[1]->isChecked() && !chips[2]->isChecked());
        QTest::mouseClick(chips[2], Qt::LeftButton);
        QCOMPARE(chosen, "BOOKED");

        // -5 cents shows as "-€ 0,05" on the second label, whose "role" property is "error" only
        // for a negative value.
        std::unique_ptr<QWidget> negative(books::stat("Saldo", -5));
        const auto labels = negative->findChildren<QLabel*>();
        QCOMPARE(labels[1]->text(), "-€ 0,05");
        QCOMPARE(labels[1]->property("role").toString(), "error");
        std::unique_ptr<QWidget> positive(books::stat("Saldo", 5));
        QVERIFY(positive->findChildren<QLabel*>()[1]->property("role").toString() != "error");

        // The section total label is made from the section name ("Totaal Activa"), followed by the
        // statement's own total line. 12345 - 100 = 12245 cents, which shows as "€ 122,45".
        std::unique_ptr<QWidget> statement(books::statement(
            {books::StatementSection{"Activa", {{"1000", "Kas", 12345}, {"1100", "Bank", -100}}, 12245}},
            {books::StatementTotal{"Totaal activa", 12245}}));
        QStringList texts;
        for (auto* label : statement->findChildren<QLabel*>()) texts << label->text();
        QCOMPARE(texts, (QStringList{"Activa", "1000", "Kas", "€ 123,45", "1100", "Bank", "-€ 1,00", "Totaal Activa",
                                     "€ 122,45", "Totaal activa", "€ 122,45"}));
    }

    void periodPickerSetsTheSharedPeriod() {
        // The clock is fixed at 2026-02-15, so "this year" is 2026 and "last quarter" runs
        // 2025-10-01 to 2025-12-31.
        fixedClock().at = QDateTime(QDate(2026, 2, 15), QTime(12, 0), Qt::UTC);
        bookPeriod().set(periodFor("year"));
        QWidget window;
        auto* picker = new PeriodPicker(&window);
        window.show();
        QCOMPARE(picker->text(), "Dit jaar  ·  " + l10n::ltr("2026-01-01 – 2026-12-31"));
        QCOMPARE(picker->toolTip(), "Periode");
        QStringList labels;
        for (auto* action : picker->periodMenu()->actions()) labels << action->text();
        QCOMPARE(labels, (QStringList{"Deze maand", "Vorige maand", "Dit kwartaal", "Vorig kwartaal", "Dit jaar",
                                      "Vorig jaar", "Aangepaste periode"}));
        // Action 3 is "Vorig kwartaal". Triggering it sets the shared period with kind
        // "lastQuarter" and updates the picker's text.
        picker->periodMenu()->actions()[3]->trigger();
        QCOMPARE(bookPeriod().value(), (BookPeriod{"2025-10-01", "2025-12-31", "lastQuarter"}));
        QCOMPARE(picker->text(), "Vorig kwartaal  ·  " + l10n::ltr("2025-10-01 – 2025-12-31"));
    }

    // The range is typed as it is shown (year-month-day) and applied only as typed: what does not
    // read, lies outside the allowed days or runs backwards is refused with a word, and the period
    // stays as it was.
    void customPeriodFromTheRangeDialog_data() {
        // The next lines declare the data columns read by customPeriodFromTheRangeDialog.
        QTest::addColumn<QString>("from");   // typed over the field's text; "" leaves it
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("button");  // "Toepassen", "Annuleren" or "Enter"
        QTest::addColumn<QString>("applied");  // "first|last", "" when the period stays
        QTest::addColumn<QString>("problem");  // the start of the line shown in the dialog
        QTest::newRow("a month typed") << "2026-11-01" << "2026-11-30" << "Toepassen" << "2026-11-01|2026-11-30" << "";
        QTest::newRow("by Enter") << "2026-11-01" << "2026-11-30" << "Enter" << "2026-11-01|2026-11-30" << "";
        // Both fields are left as they start, so pressing apply keeps last quarter's dates but
        // still applies them as a custom period.
        QTest::newRow("as started") << "" << "" << "Toepassen" << "2025-10-01|2025-12-31" << "";
        QTest::newRow("day first") << "01-11-2026" << "30-11-2026" << "Toepassen" << ""
                                   << "Deze datum kan niet gelezen worden: " + l10n::ltr("01-11-2026");
        QTest::newRow("no such month") << "2026-11-01" << "2026-13-01" << "Toepassen" << ""
                                       << "Deze datum kan niet gelezen worden: " + l10n::ltr("2026-13-01");
        // 2014-06-01 lies before the 2015-01-01 bound. The "after" row below checks only the
        // prefix "Kies dagen van ", because the text that follows depends on the last allowed day.
        QTest::newRow("before the first allowed day") << "2014-06-01" << "2025-03-31" << "Toepassen" << ""
                                                      << "Kies dagen van " + l10n::ltr("2015-01-01");
        QTest::newRow("after the last allowed day") << "2026-01-01" << "2028-01-01" << "Toepassen" << ""
                                                    << "Kies dagen van ";
        QTest::newRow("backwards") << "2026-11-30" << "2026-11-01" << "Toepassen" << ""
                                   << "De laatste dag ligt vóór de eerste dag.";
        QTest::newRow("cancel") << "2026-11-01" << "2026-11-30" << "Annuleren" << "" << "";
    }
    void customPeriodFromTheRangeDialog() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, button);
        QFETCH(QString, applied);
        QFETCH(QString, problem);
        // The same fixed clock as in periodPickerSetsTheSharedPeriod, so "lastQuarter" gives the
        // 2025-10-01 to 2025-12-31 range that the "as started" row expects.
        fixedClock().at = QDateTime(QDate(2026, 2, 15), QTime(12, 0), Qt::UTC);
        const BookPeriod before = periodFor("lastQuarter");
        bookPeriod().set(before);
        QWidget window;
        auto* picker = new PeriodPicker(&window);
        window.show();
        // Action 6 is "Aangepaste periode". The dialog opens asynchronously, hence the QTRY wait
        // for it to become visible.
        picker->periodMenu()->actions()[6]->trigger();
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<AwaitedDialog*>("periodRange")) && dialog->isVisible());
        auto* fromField = dialog->findChild<QLineEdit*>("periodFrom");
        auto* toField = dialog->findChild<QLineEdit*>("periodTo");
        QCOMPARE(fromField->text(), QString("2025-10-01"));  // starts on the current period
        QCOMPARE(toField->text(), QString("2025-12-31"));
        // selectAll makes the typed text replace the field's text, and an empty value leaves the
        // field as it is. The QCOMPARE ensures no input rule changed the typed characters.
        const auto typeOver = [](QLineEdit* field, const QString& text) {
            if (text.isEmpty()) return;
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
            QCOMPARE(field->text(), text);
        };
        typeOver(fromField, from);
        typeOver(toField, to);
        // A QPointer turns null once the dialog is deleted, which is how the test sees that it
        // closed.
        QPointer<AwaitedDialog> open(dialog);
        if (button == "Enter") {
            QTest::keyClick(toField, Qt::Key_Return);
        } else {
            QPushButton* pressed = nullptr;
            for (auto* b : dialog->findChildren<QPushButton*>())
                if (b->text() == button) pressed = b;
            QVERIFY(pressed);
            QTest::mouseClick(pressed, Qt::LeftButton);
        }
        if (!problem.isEmpty()) {
            // Refused: the dialog stays with the reason, and nothing is applied.
            QVERIFY(open && open->isVisible());
            auto* line = dialog->findChild<QLabel*>("periodProblem");
            QVERIFY(line->isVisible());
            QVERIFY2(line->text().startsWith(problem), qPrintable(line->text()));
            QCOMPARE(bookPeriod().value(), before);
            // Typing again takes the reason away; cancelling leaves the period as it was.
            QTest::keyClick(fromField, Qt::Key_Backspace);
            QVERIFY(!line->isVisible());
            QTest::keyClick(fromField, Qt::Key_Escape);
            QTRY_VERIFY(!open);
            QCOMPARE(bookPeriod().value(), before);
            return;
        }
        QTRY_VERIFY(!open);
        if (applied.isEmpty()) {
            // Lets any late apply run before the period is checked against before.
            QCoreApplication::processEvents();
            QCOMPARE(bookPeriod().value(), before);
            return;
        }
        const QStringList days = applied.split('|');
        // An applied range always has the kind "custom", and the picker's label then begins with
        // "Aangepaste periode".
        QTRY_COMPARE(bookPeriod().value(), (BookPeriod{days[0], days[1], "custom"}));
        QCOMPARE(picker->text(), "Aangepaste periode  ·  " + l10n::ltr(days[0] + " – " + days[1]));
    }
};

QTEST_MAIN(TestBookTable)
#include "test_book_table.moc"
