/*
 * Tests the money, date and JSON helpers. euro and euroCents both turn whole cents into a euro
 * text, but they differ in grouping, rounding and what they show for bad input. cents and
 * safeOpeningCents read amounts the user typed, amsterdamToday reads its time from the test
 * helpers' fixed clock, and the js readers give defaults for values of the wrong JSON type.
 */
#include "core/formats.h"
#include "core/json.h"
#include "test_helpers.h"

#include <QJsonArray>
#include <QTest>

using namespace quorvel;

class TestFormats : public QObject {
    Q_OBJECT
private slots:
    // euro takes whole cents as a number or as digit text, puts the minus before the euro sign and
    // groups nothing. It shows a dash for null, fractions, booleans, non-numeric text and text
    // beyond 64 bits.
    void euroShowsWholeCents_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cents") << QJsonValue(705) << "€7,05";
        QTest::newRow("negative cents") << QJsonValue(-5) << "-€0,05";
        QTest::newRow("zero") << QJsonValue(0) << "€0,00";
        QTest::newRow("text") << QJsonValue("700") << "€7,00";
        QTest::newRow("minus a euro") << QJsonValue(-100) << "-€1,00";
        QTest::newRow("a million cents, no separators") << QJsonValue(1000000) << "€10000,00";
        QTest::newRow("null") << QJsonValue() << "—";
        QTest::newRow("not a number") << QJsonValue("abc") << "—";
        QTest::newRow("fraction") << QJsonValue(12.5) << "—";
        QTest::newRow("text fraction") << QJsonValue("12.5") << "—";
        QTest::newRow("boolean") << QJsonValue(true) << "—";
        // -9223372036854775808 has no positive 64-bit counterpart, yet the row expects it printed
        // in full.
        QTest::newRow("smallest 64-bit text") << QJsonValue("-9223372036854775808") << "-€92233720368547758,08";
        QTest::newRow("past 64 bits") << QJsonValue("99999999999999999999") << "—";
    }
    void euroShowsWholeCents() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        QCOMPARE(euro(value), shown);
    }

    // euroCents puts a space after the sign, groups thousands with dots and rounds half away from
    // zero: 99.5 becomes 100 cents, "€ 1,00", and -0.5 becomes -1, "-€ 0,01". A missing or
    // non-numeric value shows "€ 0,00" rather than a dash.
    void euroCentsGroupsThousands_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("millions") << QJsonValue(123456789) << "€ 1.234.567,89";
        QTest::newRow("negative") << QJsonValue(-150) << "-€ 1,50";
        QTest::newRow("half rounds away from zero") << QJsonValue(99.5) << "€ 1,00";
        QTest::newRow("negative half") << QJsonValue(-0.5) << "-€ 0,01";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "€ 0,00";
        QTest::newRow("text not a number") << QJsonValue("abc") << "€ 0,00";
        QTest::newRow("thousand euros") << QJsonValue(100000) << "€ 1.000,00";
        QTest::newRow("one cent below zero") << QJsonValue(-1) << "-€ 0,01";
        QTest::newRow("text cents") << QJsonValue("123456") << "€ 1.234,56";
        QTest::newRow("exactly 1000 groups") << QJsonValue(99999999) << "€ 999.999,99";
    }
    void euroCentsGroupsThousands() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        QCOMPARE(euroCents(value), shown);
    }

    // cents reads digits with an optional comma or point and one or two decimals, so "12,5" gives
    // 1250 and "007.5" gives 750. A sign, a thousands separator, non-ASCII digits or a value past
    // 64 bits gives no result.
    void centsReadsTypedAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("expected");  // -1: none
        QTest::newRow("whole") << "12" << qint64(1200);
        QTest::newRow("comma one digit") << "12,5" << qint64(1250);
        QTest::newRow("point two digits") << "12.05" << qint64(1205);
        QTest::newRow("spaces around") << "  0,99 " << qint64(99);
        QTest::newRow("leading zeros") << "007.5" << qint64(750);
        QTest::newRow("thousands separator") << "1.234,56" << qint64(-1);
        QTest::newRow("sign") << "-3" << qint64(-1);
        QTest::newRow("comma without digits") << "7," << qint64(-1);
        QTest::newRow("no whole part") << ",50" << qint64(-1);
        QTest::newRow("three decimals") << "12,345" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("too large for 64 bits") << "99999999999999999999" << qint64(-1);
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢") << qint64(-1);
    }
    void centsReadsTypedAmounts() {
        QFETCH(QString, typed);
        QFETCH(qint64, expected);
        const auto result = cents(typed);
        // value_or(-1) maps an empty result to the column's -1.
        QCOMPARE(result.value_or(-1), expected);
    }

    // safeOpeningCents refuses by length, not by overflow: 17 digits times 100 is about 1.2 ×
    // 10^18, which still fits in 64 bits, yet the row expects no result.
    void safeOpeningCentsRefusesLongTexts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("16 digits") << "1234567890123456" << qint64(123456789012345600);
        QTest::newRow("17 digits") << "12345678901234567" << qint64(-1);
        QTest::newRow("short with cents") << " 10,01 " << qint64(1001);
    }
    void safeOpeningCentsRefusesLongTexts() {
        QFETCH(QString, typed);
        QFETCH(qint64, expected);
        QCOMPARE(safeOpeningCents(typed).value_or(-1), expected);
    }

    // Dutch time is UTC+1 in winter and UTC+2 in summer, so 22:30 UTC in July is 00:30 the next
    // day, while 22:59:59 UTC in January is still 23:59:59 on the same day.
    void amsterdamTodayFollowsDutchTime_data() {
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("today");
        QTest::newRow("July evening is next day") << "2026-07-14T22:30:00Z" << "2026-07-15";
        QTest::newRow("January late evening is next day") << "2026-01-14T23:30:00Z" << "2026-01-15";
        QTest::newRow("January before 23:00 same day") << "2026-01-14T22:59:59Z" << "2026-01-14";
        // Summer time starts 2026-03-29 01:00 UTC and ends 2026-10-25 01:00 UTC.
        QTest::newRow("last Sunday of March 00:59, still winter") << "2026-03-29T00:59:00Z" << "2026-03-29";
        QTest::newRow("evening before the switch") << "2026-03-28T22:59:00Z" << "2026-03-28";
        QTest::newRow("evening after the switch") << "2026-03-29T22:00:00Z" << "2026-03-30";
        QTest::newRow("last summer minute") << "2026-10-24T22:30:00Z" << "2026-10-25";
        // 22:30 UTC on 2026-10-25 falls after the switch back, so it is 23:30 winter time, still
        // the 25th.
        QTest::newRow("first winter hour on the end day") << "2026-10-25T22:30:00Z" << "2026-10-25";
        QTest::newRow("year end in winter") << "2026-12-31T23:00:00Z" << "2027-01-01";
        // A year whose last Sunday of March is the 31st.
        QTest::newRow("2024 switch day, before") << "2024-03-31T00:30:00Z" << "2024-03-31";
        QTest::newRow("2024 switch day, after") << "2024-03-31T22:30:00Z" << "2024-04-01";
    }
    void amsterdamTodayFollowsDutchTime() {
        QFETCH(QString, utc);
        QFETCH(QString, today);
        // amsterdamToday takes its current time from testing::fixedClock(), which is set for each
        // row here.
        testing::fixedClock().at = QDateTime::fromString(utc, Qt::ISODate);
        QCOMPARE(amsterdamToday(), today);
    }

    // jsonText shows a whole double without a fraction, null and booleans as words, text without
    // quotes, and arrays as compact JSON.
    void jsonTextShowsValuesAsScreensDo_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number") << QJsonValue(42.0) << "42";
        QTest::newRow("fraction") << QJsonValue(1.5) << "1.5";
        QTest::newRow("null") << QJsonValue() << "null";
        QTest::newRow("true") << QJsonValue(true) << "true";
        QTest::newRow("text") << QJsonValue("abc") << "abc";
        QTest::newRow("list") << QJsonValue(QJsonArray{1, "a"}) << "[1,\"a\"]";
    }
    void jsonTextShowsValuesAsScreensDo() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(jsonText(value), text);
    }

    // Each js reader returns its default when the value has another JSON type. A number under
    // "name" fails str, though text shows it as "12"; the text "true" is no flag and "3" is no
    // integer; objects keeps only the one object in a mixed list.
    void readersNeverThrowOnWrongShapes() {
        const QJsonObject record{{"name", 12}, {"active", "true"}, {"count", "3"}, {"items", "x"}};
        QCOMPARE(js::str(record, "name", "fallback"), QString("fallback"));
        QCOMPARE(js::text(record, "name"), QString("12"));
        QVERIFY(!js::flag(record, "active"));
        QCOMPARE(js::integer(record, "count", 7), qint64(7));
        QVERIFY(js::array(record, "items").isEmpty());
        QVERIFY(js::object(record, "missing").isEmpty());
        QCOMPARE(js::objects(QJsonArray{1, QJsonObject{{"a", 1}}, "x"}).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "test_formats.moc"
