// Amounts as cents: read from the service, read from what a user types, and written out in each of
// the forms the screens show.
#include "core/l10n.h"
#include "core/money.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace quorvel;

namespace {
// value_or(kNone) turns an empty result into kNone, so a kNone cell in the tables expects no
// amount; min() + 1 keeps it apart from min(), which the smallest 64-bit rows expect as a real
// result.
constexpr qint64 kNone = std::numeric_limits<qint64>::min() + 1;  // stands for "no amount" in the tables
}

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void readsTheService_data() {
        QTest::addColumn<QJsonValue>("value");
        // Without a Fraction argument a number with a fraction gives nothing. With Fraction::round
        // it rounds to the nearest cent with halves away from zero: 99.5 becomes 100, -0.5 becomes
        // -1 and 12.49 becomes 12.
        QTest::addColumn<qint64>("strict");   // Fraction::refuse
        QTest::addColumn<qint64>("rounded");  // Fraction::round
        QTest::newRow("number") << QJsonValue(705) << qint64(705) << qint64(705);
        QTest::newRow("negative number") << QJsonValue(-5) << qint64(-5) << qint64(-5);
        QTest::newRow("zero") << QJsonValue(0) << qint64(0) << qint64(0);
        // Text is read as plain ASCII digits with an optional leading minus; a plus, spaces, a
        // lone minus, empty text and Arabic-Indic digits give nothing, and a fraction in text
        // fails even when rounding.
        QTest::newRow("text") << QJsonValue("13319876") << qint64(13319876) << qint64(13319876);
        QTest::newRow("negative text") << QJsonValue("-120") << qint64(-120) << qint64(-120);
        QTest::newRow("half cent up") << QJsonValue(99.5) << kNone << qint64(100);
        QTest::newRow("half cent below zero") << QJsonValue(-0.5) << kNone << qint64(-1);
        QTest::newRow("under half a cent") << QJsonValue(12.49) << kNone << qint64(12);
        QTest::newRow("text with a fraction") << QJsonValue("12.5") << kNone << kNone;
        QTest::newRow("text with a plus") << QJsonValue("+12") << kNone << kNone;
        QTest::newRow("text with spaces") << QJsonValue(" 12") << kNone << kNone;
        QTest::newRow("only a minus") << QJsonValue("-") << kNone << kNone;
        QTest::newRow("empty text") << QJsonValue("") << kNone << kNone;
        QTest::newRow("arabic-indic digits") << QJsonValue(QString::fromUtf8("١٢")) << kNone << kNone;
        QTest::newRow("nothing") << QJsonValue() << kNone << kNone;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << kNone << kNone;
        QTest::newRow("boolean") << QJsonValue(true) << kNone << kNone;
        QTest::newRow("list") << QJsonValue(QJsonArray{1}) << kNone << kNone;
        QTest::newRow("object") << QJsonValue(QJsonObject{{"cents", 1}}) << kNone << kNone;
        // The smallest 64-bit value reads in full, while twenty digits of text or a number of 1e19
        // give nothing.
        QTest::newRow("smallest 64-bit text") << QJsonValue("-9223372036854775808")
                                              << std::numeric_limits<qint64>::min() << std::numeric_limits<qint64>::min();
        QTest::newRow("past 64 bits") << QJsonValue("99999999999999999999") << kNone << kNone;
        QTest::newRow("number past 64 bits") << QJsonValue(1e19) << kNone << kNone;
    }
    void readsTheService() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, strict);
        QFETCH(qint64, rounded);
        QCOMPARE(money::fromJson(value).value_or(kNone), strict);
        QCOMPARE(money::fromJson(value, money::Fraction::round).value_or(kNone), rounded);
    }

    void readsWhatIsTyped_data() {
        QTest::addColumn<QString>("typed");
        // What is typed is euros, so 12 becomes 1200 cents. One decimal fills the cents, so 12,5
        // becomes 1250, and a comma or a point can mark the decimals.
        QTest::addColumn<qint64>("plain");      // no options
        QTest::addColumn<qint64>("lenient");    // sign and thousands
        QTest::newRow("whole") << "12" << qint64(1200) << qint64(1200);
        QTest::newRow("decimal comma") << "1234,56" << qint64(123456) << qint64(123456);
        QTest::newRow("one decimal") << "12,5" << qint64(1250) << qint64(1250);
        QTest::newRow("decimal point") << "0.99" << qint64(99) << qint64(99);
        QTest::newRow("spaces around") << " 7,05 " << qint64(705) << qint64(705);
        QTest::newRow("zero") << "0" << qint64(0) << qint64(0);
        // Thousands groups are taken only with the thousands option, and each group after the
        // first must hold exactly three digits, with at most three in the first: 1.234,56 gives
        // 123456, while 1.23.456, 1.2345 and 1234.567 fail.
        QTest::newRow("thousands and decimals") << "1.234,56" << kNone << qint64(123456);
        QTest::newRow("large amount with separators") << "133.198,76" << kNone << qint64(13319876);
        QTest::newRow("millions") << "1.234.567" << kNone << qint64(123456700);
        // A point followed by two digits is a decimal mark even without options, so 1.23 gives
        // 123; a point before three digits needs the thousands option, as 1.234.567 giving
        // 123456700 shows.
        QTest::newRow("a point before two digits is decimal") << "1.23" << qint64(123) << qint64(123);
        // A minus needs the sign option, and -0 gives 0.
        QTest::newRow("negative") << "-3,5" << kNone << qint64(-350);
        QTest::newRow("negative with thousands") << "-1.000,01" << kNone << qint64(-100001);
        QTest::newRow("minus zero") << "-0" << kNone << qint64(0);
        QTest::newRow("group of two") << "1.23.456" << kNone << kNone;
        QTest::newRow("group of four") << "1.2345" << kNone << kNone;
        QTest::newRow("first group of four") << "1234.567" << kNone << kNone;
        QTest::newRow("thousands and a decimal point") << "1.234.56" << kNone << kNone;
        QTest::newRow("comma as thousands") << "1,234,567" << kNone << kNone;
        QTest::newRow("three decimals") << "12,345" << kNone << kNone;
        QTest::newRow("decimal mark without digits") << "7," << kNone << kNone;
        QTest::newRow("no euros") << ",50" << kNone << kNone;
        QTest::newRow("plus sign") << "+3" << kNone << kNone;
        QTest::newRow("minus in the middle") << "3-5" << kNone << kNone;
        QTest::newRow("two minus signs") << "--3" << kNone << kNone;
        QTest::newRow("space inside") << "1 234" << kNone << kNone;
        QTest::newRow("euro sign") << "€ 12" << kNone << kNone;
        QTest::newRow("letters") << "12abc" << kNone << kNone;
        QTest::newRow("empty") << "" << kNone << kNone;
        QTest::newRow("past 64 bits") << "99999999999999999999" << kNone << kNone;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢") << kNone << kNone;
    }
    void readsWhatIsTyped() {
        QFETCH(QString, typed);
        QFETCH(qint64, plain);
        QFETCH(qint64, lenient);
        QCOMPARE(money::parse(typed).value_or(kNone), plain);
        QCOMPARE(money::parse(typed, {.sign = true, .thousands = true}).value_or(kNone), lenient);
    }

    void typedLengthLimit() {
        // The length limit leaves the surrounding spaces out: sixteen digits pass and give
        // 123456789012345600 cents, seventeen fail, and without a limit seventeen digits still fit
        // in qint64 once multiplied by 100.
        QCOMPARE(money::parse(" 1234567890123456 ", {.maxLength = 16}).value_or(kNone), qint64(123456789012345600));
        QCOMPARE(money::parse("12345678901234567", {.maxLength = 16}).value_or(kNone), kNone);
        QCOMPARE(money::parse("12345678901234567").value_or(kNone), qint64(1234567890123456700));
    }

    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        // wholeNumber reads an optional minus and digits only, keeps leading zeros out of the
        // value, reaches the largest qint64 and fails one past it.
        QTest::newRow("digits") << "42" << qint64(42);
        QTest::newRow("negative") << "-42" << qint64(-42);
        QTest::newRow("leading zeros") << "007" << qint64(7);
        QTest::newRow("only a minus") << "-" << kNone;
        QTest::newRow("empty") << "" << kNone;
        QTest::newRow("fraction") << "4.2" << kNone;
        QTest::newRow("plus") << "+4" << kNone;
        QTest::newRow("space") << " 4" << kNone;
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("one past the largest") << "9223372036854775808" << kNone;
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(money::wholeNumber(text).value_or(kNone), number);
    }

    void writesEachForm_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("books");    // kBooks
        QTest::addColumn<QString>("compact");  // kCompact
        QTest::addColumn<QString>("vatBox");   // kVatBox: the amount is whole euros
        // The books form puts the minus before the euro sign, a space after it, a point every
        // three digits and a comma before the cents; compact drops the space and the points; the
        // VAT box shows the cents number as plain digits.
        QTest::newRow("zero") << qint64(0) << "€ 0,00" << "€0,00" << "0";
        QTest::newRow("one cent") << qint64(1) << "€ 0,01" << "€0,01" << "1";
        QTest::newRow("minus five cents") << qint64(-5) << "-€ 0,05" << "-€0,05" << "-5";
        QTest::newRow("below a thousand") << qint64(99999) << "€ 999,99" << "€999,99" << "99999";
        QTest::newRow("a thousand") << qint64(100000) << "€ 1.000,00" << "€1000,00" << "100000";
        QTest::newRow("large") << qint64(13319876) << "€ 133.198,76" << "€133198,76" << "13319876";
        QTest::newRow("millions below zero") << qint64(-123456789) << "-€ 1.234.567,89" << "-€1234567,89" << "-123456789";
        // The smallest qint64 is written in full, although its size without the minus does not fit
        // in a qint64.
        QTest::newRow("smallest 64-bit") << std::numeric_limits<qint64>::min() << "-€ 92.233.720.368.547.758,08"
                                         << "-€92233720368547758,08" << "-9223372036854775808";
    }
    void writesEachForm() {
        QFETCH(qint64, cents);
        QFETCH(QString, books);
        QFETCH(QString, compact);
        QFETCH(QString, vatBox);
        QCOMPARE(money::format(cents), books);
        QCOMPARE(money::format(cents, money::kCompact), compact);
        QCOMPARE(money::format(cents, money::kVatBox), vatBox);
        // blankZero gives empty text for zero and the books form for anything else.
        QCOMPARE(money::format(cents, {.blankZero = true}), cents == 0 ? QString() : books);
        // The plain form of large files is the one a cell of a form shows.
        money::Buffer buffer;
        // plain writes into the caller's Buffer; its view must match the kPlain form, which in
        // turn is compact without the euro sign, so -5 cents gives -0,05.
        const std::string_view plain = money::plain(cents, buffer);
        QCOMPARE(QString::fromLatin1(plain.data(), static_cast<qsizetype>(plain.size())), money::format(cents, money::kPlain));
        QCOMPARE(money::format(cents, money::kPlain), QString(compact).remove(QStringLiteral("€")));
    }

    // Amounts read left to right inside a right-to-left screen, and only there.
    void isolatedInRightToLeft() {
        // isolated wraps the amount with l10n::ltr while Arabic is set, and leaves the books form
        // untouched in Dutch.
        appLanguage().set(AppLanguage::ar);
        QCOMPARE(money::format(-150, {.isolated = true}), l10n::ltr("-€ 1,50"));
        QVERIFY(money::format(-150, {.isolated = true}) != "-€ 1,50");
        // A blank zero stays empty even when isolated.
        QCOMPARE(money::format(0, {.blankZero = true, .isolated = true}), QString());
        // This class has no cleanup slot, so the test puts Dutch back itself before its last
        // check.
        appLanguage().set(AppLanguage::nl);
        QCOMPARE(money::format(-150, {.isolated = true}), "-€ 1,50");
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
