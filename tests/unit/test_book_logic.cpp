// The books' pure logic: periods, money, the visible order of a book table, and its CSV file.
#include "books/book_format.h"
#include "books/book_period.h"
#include "books/book_rows.h"
#include "books/csv_export.h"
#include "books/journal_book.h"
#include "core/l10n.h"
#include "test_helpers.h"

#include <QJsonArray>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Returns a title getter for a Col. The lambda keeps only the pointer, so the text must outlive
// it, as the string literals passed here do.
std::function<QString()> title(const char* text) {
    return [text] { return QString::fromUtf8(text); };
}

// Builds one book record in cents. The note key is added only for a non-null note, so the default
// leaves the key absent: a missing cell, not an empty text.
QJsonObject entry(const QString& name, qint64 cents, const QString& note = {}) {
    QJsonObject o{{"name", name}, {"cents", cents}};
    if (!note.isNull()) o.insert("note", note);
    return o;
}

// Name, amount, note: the shape of most books.
QList<Col> columns() {
    // Only the Amount column is built with true and amountOf. totalsOverTheVisibleRows shows that
    // total() gives sums for it alone, and the search and CSV tests expect its cells as money.
    return {Col{title("Name"), 3, false, books::textOf("name")}, Col{title("Amount"), 2, true, books::amountOf("cents")},
            Col{title("Note"), 3, false, books::textOf("note")}};
}

// Four rows in a fixed given order, with amounts 5, -10, 120000 and 0. Bakery has no note, and the
// last note starts with =. Several tests trace their expected order from these values.
QList<QJsonObject> sample() {
    return {entry("Rent", 5, "march"), entry("Coffee", -10, "café"), entry("Bakery", 120000),
            entry("rent deposit", 0, "=SUM(A1)")};
}

// Reads names through visible(), which holds indices into rows() after search and sort, so the
// list is what the table shows. rows() itself keeps the given order.
QStringList names(const BookRows& rows) {
    QStringList out;
    for (int r : rows.visible()) out << rows.rows()[r].value("name").toString();
    return out;
}

// Every expected CSV file starts with these three bytes before its header line.
QByteArray bom() { return QByteArray("\xEF\xBB\xBF"); }

}  // namespace

class TestBookLogic : public QObject {
    Q_OBJECT
private slots:
    // The language is global, so resetting it after each run stops a test that switches to English
    // or Arabic from changing the texts of the next one.
    void cleanup() { appLanguage().set(AppLanguage::nl); }

    // The journal makes its search texts a slice at a time once its list is shown; a search typed
    // before they are all made (or halfway) still looks in every entry and its lines.
    void journalSearchesEveryEntryWhileItsTextsAreMade_data() {
        QTest::addColumn<int>("waitMs");  // turns of the event loop before the search
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("found");
        // Memos read Polderstroom only when i % 1000 == 999, that is for i = 999, 1999, 2999, 3999
        // and 4999. That makes five entries, the last near the end of the list, whose texts are
        // made last.
        QTest::newRow("at once, a memo") << 0 << "Polderstroom" << 5;
        // Only entry 4321 has the line Huur pand, so a line search finds one entry. The rows
        // differ in case, so matching must ignore case.
        QTest::newRow("at once, a line's name") << 0 << "huur pand" << 1;
        QTest::newRow("halfway, a memo") << 2 << "polderstroom" << 5;
        QTest::newRow("all made, a line's name") << 300 << "Huur pand" << 1;
    }
    void journalSearchesEveryEntryWhileItsTextsAreMade() {
        QFETCH(int, waitMs);
        QFETCH(QString, query);
        QFETCH(int, found);
        std::vector<books::JournalEntry> entries;
        // All 5000 entries share date, total and account 4300, so only memo and line name tell
        // them apart.
        for (int i = 0; i < 5000; ++i) {
            books::JournalEntry entry{.date = QStringLiteral("2026-03-04"),
                                      .memo = i % 1000 == 999 ? QStringLiteral("Polderstroom") : QStringLiteral("Bakker %1").arg(i),
                                      .total = 1000};
            entry.lines.push_back({QStringLiteral("4300"), i == 4321 ? QStringLiteral("Huur pand") : QStringLiteral("Inkoop"), 1000, 0});
            entries.push_back(std::move(entry));
        }
        JournalModel model;
        model.setEntries(std::move(entries));
        QCOMPARE(model.visibleCount(), 5000);
        // qWait turns the event loop, letting the model make some or all search texts before
        // setQuery. With 0 the search comes before any turn.
        if (waitMs > 0) QTest::qWait(waitMs);
        // setQuery must return true both when a query is set and when it is cleared.
        QVERIFY(model.setQuery(query));
        QCOMPARE(model.visibleCount(), found);
        QVERIFY(model.setQuery(QString()));
        // Clearing the query must bring back every entry, however many texts had been made.
        QCOMPARE(model.visibleCount(), 5000);
    }

    void periodForToday_data() {
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("kind");
        // Rows cover the edges of periods and years. A last quarter asked in February 2026 is
        // October to December 2025. 31 March still lies in the first quarter, and 1 April starts
        // the second.
        QTest::newRow("last quarter in February") << "2026-02-15" << "lastQuarter" << "2025-10-01" << "2025-12-31" << "lastQuarter";
        QTest::newRow("last month in January") << "2026-01-10" << "lastMonth" << "2025-12-01" << "2025-12-31" << "lastMonth";
        QTest::newRow("quarter on 31 March") << "2026-03-31" << "quarter" << "2026-01-01" << "2026-03-31" << "quarter";
        QTest::newRow("quarter on 1 April") << "2026-04-01" << "quarter" << "2026-04-01" << "2026-06-30" << "quarter";
        QTest::newRow("quarter in December") << "2026-12-31" << "quarter" << "2026-10-01" << "2026-12-31" << "quarter";
        QTest::newRow("last quarter in August") << "2026-08-20" << "lastQuarter" << "2026-04-01" << "2026-06-30" << "lastQuarter";
        // February ends on the 29th in 2028 and on the 28th in 2026.
        QTest::newRow("month of February, leap year") << "2028-02-10" << "month" << "2028-02-01" << "2028-02-29" << "month";
        QTest::newRow("month of February") << "2026-02-10" << "month" << "2026-02-01" << "2026-02-28" << "month";
        QTest::newRow("last month in March") << "2026-03-31" << "lastMonth" << "2026-02-01" << "2026-02-28" << "lastMonth";
        QTest::newRow("year") << "2026-07-04" << "year" << "2026-01-01" << "2026-12-31" << "year";
        QTest::newRow("last year") << "2026-07-04" << "lastYear" << "2025-01-01" << "2025-12-31" << "lastYear";
        // A key periodFor does not know yields this year with kind year, not the key as given.
        QTest::newRow("unknown key is this year") << "2026-07-04" << "fortnight" << "2026-01-01" << "2026-12-31" << "year";
        QTest::newRow("empty key is this year") << "2026-07-04" << "" << "2026-01-01" << "2026-12-31" << "year";
    }
    void periodForToday() {
        QFETCH(QString, today);
        QFETCH(QString, key);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, kind);
        // Noon in Amsterdam: the clock seam decides "today".
        fixedClock().at = QDateTime(QDate::fromString(today, Qt::ISODate), QTime(11, 0), Qt::UTC);
        // BookPeriod is compared whole, so first day, last day and kind must all match. Kind is
        // the resolved key, as the fallback rows show.
        QCOMPARE(periodFor(key), (BookPeriod{first, last, kind}));
    }

    void periodForTakesTheDutchDate() {
        // 23:30 UTC on 31 December is already 1 January in Amsterdam.
        fixedClock().at = QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC);
        // The year is therefore 2026, although the UTC date is still in 2025.
        QCOMPARE(periodFor("year"), (BookPeriod{"2026-01-01", "2026-12-31", "year"}));
    }

    void periodLabels_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        const QStringList labels{"This month",   "Last month", "This quarter", "Last quarter",
                                 "This year",    "Last year",  "Custom period"};
        // Labels pair with periodKeys by index, so the English list must follow the order
        // periodKeys returns. Each row is named after its key.
        for (int i = 0; i < periodKeys().size(); ++i) QTest::newRow(qPrintable(periodKeys()[i])) << periodKeys()[i] << labels[i];
        // An unknown key is labelled like this year, matching the fallback of periodFor.
        QTest::newRow("unknown") << "fortnight" << "This year";
    }
    void periodLabels() {
        QFETCH(QString, key);
        QFETCH(QString, english);
        appLanguage().set(AppLanguage::en);
        QCOMPARE(books::periodLabel(key), english);
        // For Dutch and Arabic the test asks only for a non-empty label unlike the English one, so
        // a label that falls back to English fails here.
        for (auto language : {AppLanguage::nl, AppLanguage::ar}) {
            appLanguage().set(language);
            QVERIFY(!books::periodLabel(key).isEmpty());
            QVERIFY(books::periodLabel(key) != english);
        }
    }

    void money_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("blankZero");
        QTest::addColumn<QString>("shown");
        // Cents become euros with a comma before two cent digits and dots every three digits: 705
        // is € 7,05 and 100000 is € 1.000,00.
        QTest::newRow("705 cents") << QJsonValue(705) << false << "€ 7,05";
        QTest::newRow("a hundred thousand cents") << QJsonValue(100000) << false << "€ 1.000,00";
        QTest::newRow("a hundred million cents") << QJsonValue(100000000) << false << "€ 1.000.000,00";
        // The minus goes before the euro sign, and amounts under a euro keep a leading 0, so -5 is
        // -€ 0,05.
        QTest::newRow("minus 5") << QJsonValue(-5) << false << "-€ 0,05";
        QTest::newRow("minus a thousand euros") << QJsonValue(-100000) << false << "-€ 1.000,00";
        QTest::newRow("zero") << QJsonValue(0) << false << "€ 0,00";
        // blankZero blanks only zero, given as a number or as text. One cent is still shown.
        QTest::newRow("zero, blank") << QJsonValue(0) << true << "";
        QTest::newRow("text zero, blank") << QJsonValue("0") << true << "";
        QTest::newRow("not zero, blank") << QJsonValue(1) << true << "€ 0,01";
        // Text holding whole cents is read like a number, so 123456 gives € 1.234,56.
        QTest::newRow("text cents") << QJsonValue("123456") << false << "€ 1.234,56";
        // Anything that is not whole cents gives an empty text: other text, a fraction, null,
        // undefined, or text past 64 bits.
        QTest::newRow("abc") << QJsonValue("abc") << false << "";
        QTest::newRow("fraction") << QJsonValue(12.5) << false << "";
        QTest::newRow("nothing") << QJsonValue() << false << "";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false << "";
        QTest::newRow("past 64 bits") << QJsonValue("99999999999999999999") << false << "";
        // The smallest 64-bit value must be formatted with its sign and all its digits.
        QTest::newRow("smallest 64-bit") << QJsonValue("-9223372036854775808") << false << "-€ 92.233.720.368.547.758,08";
    }
    void money() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, blankZero);
        QFETCH(QString, shown);
        QCOMPARE(books::money(value, blankZero), shown);
    }

    void smallReaders() {
        // cents reads integer numbers and integer text. Non-numeric text, a fraction and null all
        // give 0, where money gives an empty text.
        QCOMPARE(books::cents(QJsonValue("705")), 705);
        QCOMPARE(books::cents(QJsonValue(-12)), -12);
        QCOMPARE(books::cents(QJsonValue("abc")), 0);
        QCOMPARE(books::cents(QJsonValue(1.5)), 0);
        QCOMPARE(books::cents(QJsonValue()), 0);
        // date keeps the part before the time, so a full timestamp yields its date and a shorter
        // text such as 2026 comes back whole. Null and undefined give an empty text.
        QCOMPARE(books::date(QJsonValue("2026-03-04T10:11:12Z")), "2026-03-04");
        QCOMPARE(books::date(QJsonValue("2026")), "2026");
        QCOMPARE(books::date(QJsonValue()), "");
        QCOMPARE(books::date(QJsonValue(QJsonValue::Undefined)), "");
        // iso pads month and day to two digits.
        QCOMPARE(books::iso(QDate(2026, 1, 5)), "2026-01-05");
    }

    void archiveItemById() {
        // The items mix a numeric id, an entry that is not a record, and two records with the same
        // text id.
        const QJsonObject archive{{"items", QJsonArray{QJsonObject{{"id", 7}, {"name", "first"}}, "not a record",
                                                       QJsonObject{{"id", "doc-9"}, {"name", "second"}},
                                                       QJsonObject{{"id", "doc-9"}, {"name", "third"}}}}};
        // The numeric id 7 matches the text 7, so ids are compared as text. The non-record item in
        // the list is passed over.
        QCOMPARE(books::archiveItem(archive, "7").value_or(QJsonObject{})["name"].toString(), "first");
        // When two items share doc-9, the first one in the list is returned.
        QCOMPARE(books::archiveItem(archive, "doc-9").value_or(QJsonObject{})["name"].toString(), "second");
        QVERIFY(!books::archiveItem(archive, "doc-10"));
        QVERIFY(!books::archiveItem(archive, ""));
        // A value that is not an object holding items yields no item.
        QVERIFY(!books::archiveItem(QJsonValue("no archive"), "7"));
    }

    void sourceAndKindTexts_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("kind");
        // source turns the entry sources into words, and kind turns the account types into words.
        // Each passes the other's codes through unchanged.
        QTest::newRow("bank") << QJsonValue("BANK_LINE") << "Bank" << "BANK_LINE";
        QTest::newRow("purchase") << QJsonValue("PURCHASE_INVOICE") << "Purchase" << "PURCHASE_INVOICE";
        QTest::newRow("statement") << QJsonValue("SALES_STATEMENT") << "Sales statement" << "SALES_STATEMENT";
        QTest::newRow("day") << QJsonValue("SALES_DAY") << "Daily sales" << "SALES_DAY";
        QTest::newRow("invoice") << QJsonValue("CUSTOMER_INVOICE") << "Sales invoice" << "CUSTOMER_INVOICE";
        // Both payroll codes map to Payroll and both opening codes map to Opening, so the mapping
        // is many to one.
        QTest::newRow("payroll month") << QJsonValue("PAYROLL_MONTH") << "Payroll" << "PAYROLL_MONTH";
        QTest::newRow("payroll") << QJsonValue("PAYROLL") << "Payroll" << "PAYROLL";
        QTest::newRow("opening bank") << QJsonValue("OPENING_BANK_BALANCE") << "Opening" << "OPENING_BANK_BALANCE";
        QTest::newRow("opening") << QJsonValue("OPENING") << "Opening" << "OPENING";
        QTest::newRow("asset") << QJsonValue("ASSET") << "ASSET" << "Assets";
        QTest::newRow("liability") << QJsonValue("LIABILITY") << "LIABILITY" << "Liabilities";
        QTest::newRow("equity") << QJsonValue("EQUITY") << "EQUITY" << "Equity";
        QTest::newRow("revenue") << QJsonValue("REVENUE") << "REVENUE" << "Revenue";
        QTest::newRow("expense") << QJsonValue("EXPENSE") << "EXPENSE" << "Expense";
        QTest::newRow("other") << QJsonValue("MANUAL") << "MANUAL" << "MANUAL";
        // Both readers write a number as its text and null as an empty text.
        QTest::newRow("number") << QJsonValue(7) << "7" << "7";
        QTest::newRow("nothing") << QJsonValue() << "" << "";
    }
    void sourceAndKindTexts() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, source);
        QFETCH(QString, kind);
        appLanguage().set(AppLanguage::en);
        QCOMPARE(books::source(value), source);
        QCOMPARE(books::kind(value), kind);
    }

    void sortsAmountsByValueAndTextsByText_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("taps");
        QTest::addColumn<QStringList>("order");
        // Amounts sort by value: -10, 0, 5, 120000 gives Coffee, rent deposit, Rent, Bakery. A
        // text order would put 120000 before 5.
        QTest::newRow("amount ascending: -10 before 5")
            << 1 << 1 << QStringList{"Coffee", "rent deposit", "Rent", "Bakery"};
        // Each further tap on the same column flips the direction, so three taps are ascending
        // again.
        QTest::newRow("amount descending") << 1 << 2 << QStringList{"Bakery", "Rent", "rent deposit", "Coffee"};
        QTest::newRow("amount ascending again") << 1 << 3 << QStringList{"Coffee", "rent deposit", "Rent", "Bakery"};
        // Names compare without case, so Rent comes before rent deposit, a longer text with the
        // same start.
        QTest::newRow("text, case ignored") << 0 << 1 << QStringList{"Bakery", "Coffee", "Rent", "rent deposit"};
        QTest::newRow("text descending") << 0 << 2 << QStringList{"rent deposit", "Rent", "Coffee", "Bakery"};
        // In the note column Bakery has no note and sorts first, followed by =SUM(A1), café and
        // march in text order.
        QTest::newRow("missing cells first") << 2 << 1 << QStringList{"Bakery", "rent deposit", "Coffee", "Rent"};
    }
    void sortsAmountsByValueAndTextsByText() {
        QFETCH(int, column);
        QFETCH(int, taps);
        QFETCH(QStringList, order);
        BookRows rows(columns(), sample());
        for (int i = 0; i < taps; ++i) rows.sortBy(column);
        QCOMPARE(names(rows), order);
    }

    // Numbers (as the service sends them) by value, also beside missing cells and texts.
    void sortsNumbersByValue_data() {
        QTest::addColumn<QJsonArray>("counts");
        QTest::addColumn<int>("taps");
        QTest::addColumn<QStringList>("order");
        // The counts are read with textOf, yet they must sort by value. 2, 9, 10, 100 gives c, b,
        // a, d, not the text order 10, 100, 2, 9.
        QTest::newRow("9 before 10") << QJsonArray{10, 9, 2, 100} << 1 << QStringList{"c", "b", "a", "d"};
        QTest::newRow("descending") << QJsonArray{10, 9, 2, 100} << 2 << QStringList{"d", "a", "b", "c"};
        // Ascending, 1.5, -3, 12, 0 becomes -3, 0, 1.5, 12, which gives b, d, a, c.
        QTest::newRow("fractions and negatives") << QJsonArray{1.5, -3, 12, 0} << 1 << QStringList{"b", "d", "a", "c"};
        // The null count is left out of its record, so b has a missing cell and sorts before the
        // numbers 1, 9 and 10.
        QTest::newRow("a missing cell first")
            << QJsonArray{10, QJsonValue::Null, 9, 1} << 1 << QStringList{"b", "d", "c", "a"};
    }
    void sortsNumbersByValue() {
        QFETCH(QJsonArray, counts);
        QFETCH(int, taps);
        QFETCH(QStringList, order);
        QList<QJsonObject> records;
        for (int i = 0; i < counts.size(); ++i) {
            // Names run a, b, c and on by index, so each expected order lists positions in counts.
            QJsonObject record{{"name", QString(QChar('a' + i))}};
            if (!counts[i].isNull()) record.insert("count", counts[i]);
            records << record;
        }
        // Both columns are built alike, so only the cell values decide the number order here.
        BookRows rows({Col{title("Name"), 1, false, books::textOf("name")}, Col{title("Count"), 1, false, books::textOf("count")}},
                      records);
        for (int i = 0; i < taps; ++i) rows.sortBy(1);
        QCOMPARE(names(rows), order);
    }

    void equalCellsKeepTheirGivenOrder() {
        // Two pairs of equal amounts, given in the order a, b, c, d.
        BookRows rows(columns(), {entry("a", 5), entry("b", 1), entry("c", 5), entry("d", 1)});
        rows.sortBy(1);
        // Ascending, b and d (1) come before a and c (5), each pair in the given order.
        QCOMPARE(names(rows), (QStringList{"b", "d", "a", "c"}));
        rows.sortBy(1);
        // Descending flips the groups but not the pairs: a still comes before c and b before d.
        // Equal cells never swap.
        QCOMPARE(names(rows), (QStringList{"a", "c", "b", "d"}));
    }

    void textSortComparesWholeTexts() {
        // The names share all or part of abcdefgh, and the last record has no name at all.
        const QList<QJsonObject> records{QJsonObject{{"name", "abcdefgh2"}}, QJsonObject{{"name", "abcdefgh1"}},
                                         QJsonObject{{"name", "ABCDEFGH1"}}, QJsonObject{{"name", "abcd"}},
                                         QJsonObject{{"name", "abcdefgh"}},  QJsonObject{}};
        BookRows rows(columns(), records);
        rows.sortBy(0);
        // The missing name sorts first. Characters after the shared abcdefgh still decide.
        // abcdefgh1 and ABCDEFGH1, equal without case, keep their given order.
        QCOMPARE(names(rows), (QStringList{"", "abcd", "abcdefgh", "abcdefgh1", "ABCDEFGH1", "abcdefgh2"}));
        rows.sortBy(0);  // equal texts keep their given order also descending
        QCOMPARE(names(rows), (QStringList{"abcdefgh2", "abcdefgh1", "ABCDEFGH1", "abcdefgh", "abcd", ""}));
    }

    void anotherColumnSortsAscending() {
        BookRows rows(columns(), sample());
        rows.sortBy(1);
        rows.sortBy(1);
        // Two taps on the amount column leave it descending.
        QVERIFY(!rows.ascending());
        rows.sortBy(0);
        QCOMPARE(rows.sortColumn(), 0);
        // Choosing another column restarts at ascending instead of keeping the old direction.
        QVERIFY(rows.ascending());
    }

    void searchMatchesShownTextOfAnyCell_data() {
        QTest::addColumn<QStringList>("typed");  // keystrokes, one query after another
        QTest::addColumn<QStringList>("found");
        // Search ignores case, trims the query, and looks at the shown text of each cell, so
        // amounts match in their money form.
        QTest::newRow("case ignored") << QStringList{"RENT"} << QStringList{"Rent", "rent deposit"};
        QTest::newRow("trimmed") << QStringList{"  bakery "} << QStringList{"Bakery"};
        // Bakery's 120000 cents is shown as € 1.200,00, which contains the query.
        QTest::newRow("shown amount") << QStringList{"1.200,00"} << QStringList{"Bakery"};
        QTest::newRow("negative amount") << QStringList{"-€ 0,10"} << QStringList{"Coffee"};
        // CAFÉ matches café in Coffee's note, so ignoring case covers accented letters too.
        QTest::newRow("accented") << QStringList{"CAFÉ"} << QStringList{"Coffee"};
        // Each cell is searched on its own, so Rent's name and note never match together.
        QTest::newRow("across cells never") << QStringList{"rentmarch"} << QStringList{};
        // Each longer query narrows the last result, and rent d is left with rent deposit only.
        QTest::newRow("narrowing") << QStringList{"r", "re", "ren", "rent d"} << QStringList{"rent deposit"};
        // Shortening the query must bring back rows the longer one hid. e appears in all four
        // names, which come back in the given order.
        QTest::newRow("widening again") << QStringList{"rent d", "rent", "ren", "e"}
                                        << QStringList{"Rent", "Coffee", "Bakery", "rent deposit"};
        // A query that does not extend the last one searches all rows again, not only the Coffee
        // row found before.
        QTest::newRow("other query") << QStringList{"cof", "bak"} << QStringList{"Bakery"};
        // An empty query shows every row.
        QTest::newRow("cleared") << QStringList{"xyz", ""} << QStringList{"Rent", "Coffee", "Bakery", "rent deposit"};
        QTest::newRow("nothing") << QStringList{"xyz"} << QStringList{};
    }
    void searchMatchesShownTextOfAnyCell() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, found);
        BookRows rows(columns(), sample());
        for (const QString& query : typed) rows.setQuery(query);
        QCOMPARE(names(rows), found);
    }

    void searchAndSortSurviveNewRows() {
        BookRows rows(columns(), sample());
        rows.setQuery("r");
        rows.sortBy(1);
        // New rows keep the query r and the ascending amount sort. Fuel has no r, and Repairs at
        // -300 comes before Rates at 300.
        rows.setRows({entry("Rates", 300), entry("Fuel", 200), entry("Repairs", -300)});
        QCOMPARE(names(rows), (QStringList{"Repairs", "Rates"}));
    }

    void totalsOverTheVisibleRows() {
        BookRows rows(columns(), sample());
        // With all four rows visible the sum is 120000 + 5 - 10 + 0 = 119995.
        QCOMPARE(rows.total(1), std::optional<qint64>(120000 + 5 - 10));
        QCOMPARE(rows.total(0), std::nullopt);  // the "Total" column
        QCOMPARE(rows.total(2), std::nullopt);  // not an amount column
        rows.setQuery("rent");
        // rent matches Rent (5) and rent deposit (0), so the sum is 5.
        QCOMPARE(rows.total(1), std::optional<qint64>(5));
        rows.setQuery("xyz");
        QCOMPARE(rows.total(1), std::nullopt);  // no visible rows: no sums
    }

    void csvOfASmallTable() {
        appLanguage().set(AppLanguage::en);
        // Names and notes start with =, +, -, @, a tab or a return. One name holds quotes, one
        // holds a semicolon, and the last record has no note.
        QList<QJsonObject> records{entry("He said \"hi\"", -5, "plain"), entry("=HYPERLINK(\"x\")", -705, "+31 6"),
                                   entry("-minus", 100000, "@sum"), entry("\ttab", 0, "\rreturn"),
                                   entry("Bakker; Zn.", 12)};
        BookRows rows(columns(), records);
        // Every field is quoted, fields are split by semicolons, and inner quotes are doubled.
        // Text cells that start with =, +, -, @, tab or return get a leading apostrophe. Amounts
        // have no euro sign or thousand dots, so 100000 is 1000,00 and -705 is -7,05. A missing
        // note is an empty field.
        const QByteArray expected = bom() +
                                    "\"Name\";\"Amount\";\"Note\"\n"
                                    "\"He said \"\"hi\"\"\";\"-0,05\";\"plain\"\n"
                                    "\"'=HYPERLINK(\"\"x\"\")\";\"-7,05\";\"'+31 6\"\n"
                                    "\"'-minus\";\"1000,00\";\"'@sum\"\n"
                                    "\"'\ttab\";\"0,00\";\"'\rreturn\"\n"
                                    "\"Bakker; Zn.\";\"0,12\";\"\"\n";
        QCOMPARE(csv::bookFile(rows), expected);
    }

    void csvFollowsSearchAndSort() {
        appLanguage().set(AppLanguage::en);
        BookRows rows(columns(), sample());
        rows.sortBy(1);
        rows.setQuery("rent");
        // Sorted and then searched, the file holds only the visible rows in visible order: rent
        // deposit at 0 before Rent at 5.
        QCOMPARE(csv::bookFile(rows), bom() +
                                          "\"Name\";\"Amount\";\"Note\"\n"
                                          "\"rent deposit\";\"0,00\";\"'=SUM(A1)\"\n"
                                          "\"Rent\";\"0,05\";\"march\"\n");
        rows.setQuery("no such thing");
        // With no visible rows the file is still the header line.
        QCOMPARE(csv::bookFile(rows), bom() + "\"Name\";\"Amount\";\"Note\"\n");
    }

    void csvWritesUtf8AndNumbersAsShown() {
        QList<Col> cols{Col{title("Omschrijving"), 1, false, books::textOf("name")},
                        Col{title("Aantal"), 1, false, books::textOf("count")}};
        // The count -3 is a JSON number read through textOf. café € checks that text is written as
        // UTF-8.
        BookRows rows(cols, {QJsonObject{{"name", "café €"}, {"count", -3}}});
        // A number is no text cell: it is written as shown, without a guard.
        QCOMPARE(csv::bookFile(rows), bom() + QString("\"Omschrijving\";\"Aantal\"\n\"café €\";\"-3\"\n").toUtf8());
    }

    void safeFileNames_data() {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("safe");
        // Letters, digits, dots and hyphens are kept as given.
        QTest::newRow("plain") << "proefbalans-2026-01-01-2026-12-31" << "proefbalans-2026-01-01-2026-12-31";
        // Each slash becomes an underscore while the dots stay, so each .. is left between
        // underscores.
        QTest::newRow("path separators") << "rekening-../../etc/passwd" << "rekening-.._.._etc_passwd";
        // A colon followed by a backslash collapses into one underscore, and the next backslash
        // gives another.
        QTest::newRow("backslashes and colon") << "C:\\temp\\x" << "C_temp_x";
        QTest::newRow("leading dots") << "..hidden" << "hidden";
        // The space and the opening quote together give one underscore, and the closing quote
        // gives another.
        QTest::newRow("spaces and quotes") << "bank \"2026\"" << "bank_2026_";
        // Letters outside the kept set are replaced too, here four of them by a single underscore.
        QTest::newRow("non-Latin letters") << "دفتر" << "_";
        // A name that is empty, whether given so or after its leading dots are dropped, becomes
        // export.
        QTest::newRow("empty") << "" << "export";
        QTest::newRow("only dots") << "..." << "export";
    }
    void safeFileNames() {
        QFETCH(QString, proposed);
        QFETCH(QString, safe);
        QCOMPARE(csv::safeFileName(proposed), safe);
    }
};

QTEST_GUILESS_MAIN(TestBookLogic)
#include "test_book_logic.moc"
