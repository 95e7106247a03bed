// The rules of the review card that need no service: invoice dates as read or typed, the VAT amount
// against the chosen treatment, the line that says how a document was read, the checks before an
// invoice is made, and the amounts of a booking proposal.
#include "core/l10n.h"
#include "core/settings.h"
#include "documents/review.h"

#include <QJsonObject>
#include <QTest>

using namespace quorvel;

namespace {

// Builds the analysis object the status line reads. An empty provider leaves the key out entirely,
// so the "no provider" row tests a missing field rather than an empty one.
QJsonObject reading(const QString& state, const QString& provider = QStringLiteral("claude-vision")) {
    QJsonObject analysis{{"state", state}};
    if (!provider.isEmpty()) analysis.insert("provider", provider);
    return analysis;
}

// Unknown, off, on: how the card knows whether automatic reading is on.
std::optional<bool> flag(int value) { return value < 0 ? std::nullopt : std::optional<bool>(value == 1); }

}  // namespace

class TestReviewRules : public QObject {
    Q_OBJECT
private slots:
    // Every test function starts in English; the treatments test switches to Dutch for its own
    // checks.
    void init() { appLanguage().set(AppLanguage::en); }

    // ISO text is accepted after trimming. Day-month-year is accepted with '-', '/' or '.' in any
    // mix, and so is a Dutch month name in any case, with the day either before the month or after
    // the year. The result is zero-padded, so "1/2/2025" gives 2025-02-01. Anything else, or any
    // date that does not exist in the calendar, is returned unchanged and untrimmed.
    void invoiceDatesBecomeIso_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("iso") << "2025-03-03" << "2025-03-03";
        QTest::newRow("iso with blanks around") << "  2025-03-03 " << "2025-03-03";
        QTest::newRow("day-month-year with dashes") << "3-3-2025" << "2025-03-03";
        QTest::newRow("day/month/year") << "1/2/2025" << "2025-02-01";
        QTest::newRow("day.month.year, two digits") << "31.12.2024" << "2024-12-31";
        QTest::newRow("mixed separators") << "05/06.2025" << "2025-06-05";
        QTest::newRow("Dutch month, day first") << "3 maart 2025" << "2025-03-03";
        QTest::newRow("Dutch month, year before day") << "maart 2025 3" << "2025-03-03";
        QTest::newRow("capitals and runs of blanks") << "  17   Oktober\t2026 " << "2026-10-17";
        QTest::newRow("every month: mei") << "1 mei 2026" << "2026-05-01";
        QTest::newRow("every month: december") << "december 2026 24" << "2026-12-24";
        QTest::newRow("leap day") << "29-02-2024" << "2024-02-29";
        // 2025 is not a leap year, so 29 February does not exist and the input comes back as it
        // was.
        QTest::newRow("leap day in a common year") << "29-02-2025" << "29-02-2025";
        QTest::newRow("31 February") << "31-02-2025" << "31-02-2025";
        QTest::newRow("impossible iso") << "2025-02-30" << "2025-02-30";
        QTest::newRow("month 13") << "1/13/2025" << "1/13/2025";
        QTest::newRow("day 0") << "0 maart 2025" << "0 maart 2025";
        QTest::newRow("year 0") << "0000-01-01" << "0000-01-01";
        // Only Dutch month names are recognised, and only in full; English names, abbreviations
        // and two-digit years are all left alone.
        QTest::newRow("English month") << "3 March 2025" << "3 March 2025";
        QTest::newRow("abbreviated month") << "3 mrt 2025" << "3 mrt 2025";
        QTest::newRow("two-digit year") << "3-3-25" << "3-3-25";
        QTest::newRow("year first with slashes") << "2025/03/03" << "2025/03/03";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only blanks") << "   " << "   ";
        QTest::newRow("words") << "gisteren" << "gisteren";
    }
    void invoiceDatesBecomeIso() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalizeInvoiceDateText(text), expected);
    }

    // The VAT must equal the net amount times the rate, rounded half up to whole cents, with no
    // tolerance. COST_VAT codes use the same rates as INPUT codes. NO_VAT and every RC code
    // require zero. Worked example: 12345 × 9% = 1111.05, which rounds to 1111.
    void vatFollowsTheTreatmentToTheCent_data() {
        QTest::addColumn<qint64>("net");
        QTest::addColumn<qint64>("vat");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("matches");
        QTest::newRow("21% of 100") << qint64(10000) << qint64(2100) << "INPUT_21" << true;
        QTest::newRow("one cent short") << qint64(10000) << qint64(2099) << "INPUT_21" << false;
        QTest::newRow("one cent over") << qint64(10000) << qint64(2101) << "INPUT_21" << false;
        QTest::newRow("9% of 100") << qint64(10000) << qint64(900) << "INPUT_9" << true;
        QTest::newRow("21% where 9% is chosen") << qint64(10000) << qint64(2100) << "INPUT_9" << false;
        // 5 × 21% = 1.05 cents, which rounds to 1, so a VAT of 0 is one cent short.
        QTest::newRow("five cents round up to one") << qint64(5) << qint64(1) << "INPUT_21" << true;
        QTest::newRow("five cents, no VAT") << qint64(5) << qint64(0) << "INPUT_21" << false;
        QTest::newRow("half a cent rounds up") << qint64(50) << qint64(5) << "INPUT_9" << true;  // 4.5 cents
        QTest::newRow("just under half rounds down") << qint64(38) << qint64(3) << "INPUT_9" << true;  // 3.42
        QTest::newRow("cost VAT at 21%") << qint64(10000) << qint64(2100) << "COST_VAT_21" << true;
        QTest::newRow("cost VAT at 9%") << qint64(12345) << qint64(1111) << "COST_VAT_9" << true;
        QTest::newRow("no VAT needs 0") << qint64(10000) << qint64(0) << "NO_VAT" << true;
        QTest::newRow("no VAT with VAT") << qint64(10000) << qint64(1) << "NO_VAT" << false;
        QTest::newRow("reverse charge NL needs 0") << qint64(10000) << qint64(0) << "RC_NL_21" << true;
        QTest::newRow("reverse charge NL with VAT") << qint64(10000) << qint64(2100) << "RC_NL_21" << false;
        QTest::newRow("reverse charge EU 9 with VAT") << qint64(10000) << qint64(900) << "RC_EU_9" << false;
        QTest::newRow("reverse charge outside EU needs 0") << qint64(10000) << qint64(0) << "RC_NONEU_9" << true;
        // Codes are matched exactly and case-sensitively; an unknown or empty code never matches,
        // even when the amounts would.
        QTest::newRow("unknown code") << qint64(10000) << qint64(2100) << "INPUT_19" << false;
        QTest::newRow("empty code") << qint64(0) << qint64(0) << "" << false;
        QTest::newRow("lower-case code") << qint64(10000) << qint64(2100) << "input_21" << false;
        // Net times the rate would go past 64 bits, and the check reports no match instead of
        // comparing against a wrapped value.
        QTest::newRow("net too large to reckon") << std::numeric_limits<qint64>::max() << qint64(0) << "INPUT_21"
                                                 << false;
    }
    void vatFollowsTheTreatmentToTheCent() {
        QFETCH(qint64, net);
        QFETCH(qint64, vat);
        QFETCH(QString, code);
        QFETCH(bool, matches);
        QCOMPARE(reviewVatMatches(net, vat, code), matches);
    }

    // The eleven treatments, each offered once, with the Dutch tax terms.
    void treatmentsAreOfferedInOrder() {
        QStringList codes;
        for (const VatTreatment& treatment : vatTreatments()) codes << treatment.code;
        QCOMPARE(codes, (QStringList{"INPUT_9", "INPUT_21", "NO_VAT", "COST_VAT_9", "COST_VAT_21", "RC_NL_21", "RC_NL_9",
                                     "RC_EU_21", "RC_EU_9", "RC_NONEU_21", "RC_NONEU_9"}));
        appLanguage().set(AppLanguage::nl);
        // text is a callable that gives the label in the current language at the time of the call.
        QCOMPARE(vatTreatments().at(2).text(), QString("Geen btw op factuur · geen verlegging"));
        QCOMPARE(vatTreatments().at(9).text(), QString("Van buiten de EU, btw verlegd · 21%"));
    }

    // Several categories share account 6100. A category with no account, or an empty category,
    // gives an empty code.
    void categoriesPointToAccounts_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("code");
        QTest::newRow("food") << "FOOD" << "6000";
        QTest::newRow("rent and energy") << "RENT_ENERGY" << "6300";
        QTest::newRow("other expense") << "OTHER_EXPENSE" << "6100";
        QTest::newRow("other") << "OTHER" << "6100";
        QTest::newRow("anything else") << "TRAVEL" << "";
        QTest::newRow("none") << "" << "";
    }
    void categoriesPointToAccounts() {
        QFETCH(QString, category);
        QFETCH(QString, code);
        QCOMPARE(categoryAccountCode(category), code);
    }

    // The first rule that applies wins: a simulated reading says so above all; then a reader that
    // is off (or a reading not available); then the limit, a failure, and otherwise a reminder.
    void statusLineFollowsPrecedence_data() {
        QTest::addColumn<QJsonObject>("analysis");
        QTest::addColumn<int>("aiReading");  // -1 unknown, 0 off, 1 on
        QTest::addColumn<bool>("readingOnly");
        QTest::addColumn<QString>("expected");
        const QString simulated = "Synthetic simulation; not AI reading";
        const QString unavailable = "The photo is saved, but reading is unavailable now. Try again later.";
        const QString off = "Automatic reading is off. The photo was saved; use only synthetic data here.";
        // The support address from settings is wrapped in the U+2066 and U+2069 isolates so it
        // reads left to right inside any sentence.
        const QString limit = "This private pilot has reached its reading limit. Contact \u2066help@example.test\u2069.";
        const QString failed = "Reading failed. Retry or use a clearer photo.";
        const QString check = "Check all read details against the original.";
        // A synthetic provider wins over every other state, including failed and reader off.
        QTest::newRow("simulated over failed") << reading("FAILED", "synthetic-mock") << 1 << false << simulated;
        QTest::newRow("simulated over reader off") << reading("READ", "synthetic-mock") << 0 << false << simulated;
        // With state UNAVAILABLE, a reading-only card shows the unavailable text and a business
        // card shows the reader-off text. A reader that is off gives the same pair of texts (see
        // the row for a reader that is off on a reading-only card).
        QTest::newRow("unavailable, reading only") << reading("UNAVAILABLE") << 1 << true << unavailable;
        QTest::newRow("unavailable, business") << reading("UNAVAILABLE") << 1 << false << off;
        QTest::newRow("reader off over limit") << reading("LIMIT_REACHED") << 0 << false << off;
        QTest::newRow("reader off, reading only") << reading("READ") << 0 << true << unavailable;
        // An unknown reader setting (nullopt) is not treated as off, so the limit text still
        // shows.
        QTest::newRow("limit, reader unknown") << reading("LIMIT_REACHED") << -1 << false << limit;
        QTest::newRow("limit, reader on") << reading("LIMIT_REACHED") << 1 << false << limit;
        QTest::newRow("failed, reader unknown") << reading("FAILED") << -1 << false << failed;
        QTest::newRow("failed, reader on") << reading("FAILED") << 1 << false << failed;
        QTest::newRow("read") << reading("READ") << 1 << false << check;
        QTest::newRow("read, reader unknown") << reading("READ") << -1 << false << check;
        // A missing provider is not taken as synthetic, and a missing analysis falls through to
        // the reminder.
        QTest::newRow("no provider") << reading("READ", "") << 1 << false << check;
        QTest::newRow("no analysis") << QJsonObject() << -1 << false << check;
    }
    void statusLineFollowsPrecedence() {
        QFETCH(QJsonObject, analysis);
        QFETCH(int, aiReading);
        QFETCH(bool, readingOnly);
        QFETCH(QString, expected);
        // The setting is restored before the comparison, so a failing row cannot leave the test
        // address in settings for later tests.
        const QString before = settings().supportEmail;
        settings().supportEmail = "help@example.test";
        const QString shown = reviewStatusText(analysis, flag(aiReading), readingOnly);
        settings().supportEmail = before;
        QCOMPARE(shown, expected);
    }

    // Nothing is sent unless every field is there and the totals add up; the VAT check follows
    // only then, and not for the proposal's own lines.
    void invoiceInputIsChecked_data() {
        QTest::addColumn<QStringList>("fields");  // supplier, number, date, net, vat, gross, account, code
        QTest::addColumn<bool>("proposalLines");
        QTest::addColumn<QString>("problem");  // "" for none
        const QString check = "Check supplier, invoice number, date and totals";
        const QString mismatch = "The VAT amount does not match the chosen VAT treatment";
        // The baseline passes every check: 100 + 21 = 121, and 21 is exactly 21% of 100.
        const QStringList good{"Molen", "F-1", "2026-03-04", "100", "21", "121", "17", "INPUT_21"};
        // Copies the baseline and changes the one field at the given index, so each row varies a
        // single input.
        auto with = [&](int field, const QString& value) {
            QStringList changed = good;
            changed[field] = value;
            return changed;
        };
        QTest::newRow("all good") << good << false << "";
        // A comma works as the decimal mark, just like a point.
        QTest::newRow("comma decimals") << QStringList{"Molen", "F-1", "2026-03-04", "100,00", "21,00", "121,00", "17", "INPUT_21"}
                                        << false << "";
        QTest::newRow("blank supplier") << with(0, "  ") << false << check;
        QTest::newRow("blank number") << with(1, "") << false << check;
        // The date must already be strict ISO here: no normalising and no trimming, so even a
        // trailing blank fails.
        QTest::newRow("date not iso") << with(2, "4-3-2026") << false << check;
        QTest::newRow("date with a blank") << with(2, "2026-03-04 ") << false << check;
        // Amounts are digits with at most two decimals. A currency sign, thousands separators or a
        // third decimal all fail the basic check.
        QTest::newRow("net with a euro sign") << with(3, "€100") << false << check;
        QTest::newRow("net with thousands") << with(3, "1.000,00") << false << check;
        QTest::newRow("vat three decimals") << with(4, "21.000") << false << check;
        QTest::newRow("totals off by a cent") << with(5, "121.01") << false << check;
        // The gross amount must equal net plus VAT to the cent: 100 + 21 is 121, not 120.
        QTest::newRow("totals before VAT") << QStringList{"Molen", "F-1", "2026-03-04", "100", "21", "120", "17", "INPUT_21"}
                                           << false << check;
        QTest::newRow("no account") << with(6, "") << false << check;
        QTest::newRow("no treatment") << with(7, "") << false << check;
        // The totals add up (100 + 20.99 = 120.99), so the VAT check runs and reports the mismatch
        // instead of the basic problem.
        QTest::newRow("VAT one cent short") << QStringList{"Molen", "F-1", "2026-03-04", "100", "20.99", "120.99", "17", "INPUT_21"}
                                            << false << mismatch;
        QTest::newRow("reverse charge with VAT") << with(7, "RC_EU_21") << false << mismatch;
        // With proposal lines, 15 passes even though it is not 21% of 100. The totals are still
        // required to add up, as the next row shows.
        QTest::newRow("proposal lines skip the VAT check") << QStringList{"Molen", "F-1", "2026-03-04", "100", "15", "115", "17", "INPUT_21"}
                                                           << true << "";
        QTest::newRow("proposal lines still need totals") << with(5, "115") << true << check;
        QTest::newRow("five cents, one cent VAT") << QStringList{"Molen", "F-1", "2026-03-04", "0.05", "0.01", "0.06", "17", "INPUT_21"}
                                                  << false << "";
        QTest::newRow("five cents, no VAT") << QStringList{"Molen", "F-1", "2026-03-04", "0.05", "0", "0.05", "17", "INPUT_21"}
                                            << false << mismatch;
        // In cents each amount is 9×10^18, so net plus VAT would exceed the 64-bit maximum of
        // about 9.22×10^18. This is reported as the basic problem, not as a wrapped sum.
        QTest::newRow("sum past 64 bits") << QStringList{"Molen", "F-1", "2026-03-04", "90000000000000000", "90000000000000000",
                                                         "180000000000000000", "17", "NO_VAT"}
                                          << false << check;
    }
    void invoiceInputIsChecked() {
        QFETCH(QStringList, fields);
        QFETCH(bool, proposalLines);
        QFETCH(QString, problem);
        const InvoiceInput input{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7],
                                 proposalLines};
        const auto found = invoiceInputProblem(input);
        // A missing problem is compared as an empty string, matching the "" expectation of the
        // rows.
        QCOMPARE(found ? (*found)() : QString(), problem);
    }

    // The problem carries one text per language. The Arabic text is compared exactly, and the
    // Dutch text must exist and differ from the English one.
    void vatMismatchIsSaidInEachLanguage() {
        const InvoiceInput input{"Molen", "F-1", "2026-03-04", "100", "20.99", "120.99", "17", "INPUT_21", false};
        const auto found = invoiceInputProblem(input);
        QVERIFY(found);
        QCOMPARE(found->ar, QString("قيمة BTW لا تطابق المعاملة الضريبية المختارة"));
        QVERIFY(!found->nl.isEmpty() && found->nl != found->en);
    }

    // A text value keeps its digits, with the point turned into a comma and no padding to two
    // decimals. A number uses its shortest form. A missing value leaves only the euro sign and the
    // blank.
    void proposalAmountsUseADecimalComma_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << QJsonValue("123.45") << "€ 123,45";
        QTest::newRow("whole text") << QJsonValue("12") << "€ 12";
        QTest::newRow("number") << QJsonValue(12.5) << "€ 12,5";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "€ ";
    }
    void proposalAmountsUseADecimalComma() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        QCOMPARE(ProposalCard::amount(value), shown);
    }
};

QTEST_MAIN(TestReviewRules)
#include "test_review_rules.moc"
