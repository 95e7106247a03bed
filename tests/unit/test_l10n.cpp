/*
 * Checks the application language and the lookups built on it: tr picks one of three given forms
 * by the current language, t looks a key up in a table and gives the key back when there is no
 * entry, count picks the form a number takes, and a change of language sends one notice. Every
 * test sets the language through appLanguage() before calling into l10n, and cleanup puts it back
 * to Dutch, so no test sees the language another one left behind.
 */
#include "core/counts.h"
#include "core/l10n.h"

#include <QTest>

using namespace quorvel;

class TestL10n : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs cleanup after every test function, so each test, and startsInDutch in
    // particular, starts from Dutch whatever the one before it set.
    void cleanup() { appLanguage().set(AppLanguage::nl); }

    void startsInDutch() { QCOMPARE(appLanguage().value(), AppLanguage::nl); }

    void trPicksTheFormOfTheLanguage_data() {
        // The language column is an int cast to AppLanguage, so 0, 1 and 2 must follow the enum's
        // order nl, en, ar; the code() check below indexes its list with the same number.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nl") << 0 << "Opslaan";
        QTest::newRow("en") << 1 << "Save";
        QTest::newRow("ar") << 2 << "حفظ";
    }
    void trPicksTheFormOfTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, expected);
        appLanguage().set(static_cast<AppLanguage>(language));
        QCOMPARE(l10n::tr("Opslaan", "Save", "حفظ"), expected);
        QCOMPARE(l10n::code(), QStringList({"nl", "en", "ar"}).at(language));
    }

    void tLooksUpTheTable_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The Arabic row expects the key itself, so a key with no Arabic entry comes back
        // unchanged rather than empty.
        const QString password = l10n::key::password;
        QTest::newRow("password en") << 1 << password << "Password";
        QTest::newRow("password nl") << 0 << password << "Wachtwoord";
        QTest::newRow("password ar") << 2 << password << password;
        QTest::newRow("credentials nl") << 0 << l10n::key::invalidCredentials << "Onjuiste inloggegevens";
        // Keys may also be Arabic text that t turns into Dutch or English, and two different keys
        // may share one translation, as the two review rows show.
        QTest::newRow("net nl") << 0 << QString("الصافي €") << "Exclusief btw €";
        QTest::newRow("draft nl") << 0 << QString("مسودة فقط. راجع الأرقام قبل الموافقة الصريحة.")
                                  << "Alleen een concept. Controleer de bedragen voordat u goedkeurt.";
        QTest::newRow("both review keys en, chat") << 1 << QString("مراجعة الفاتورة") << "Review invoice";
        QTest::newRow("both review keys en, card") << 1 << QString("راجع الفاتورة") << "Review invoice";
        // An unknown key comes back as itself in every language.
        QTest::newRow("no such key nl") << 0 << QString("not a key") << "not a key";
        QTest::newRow("no such key en") << 1 << QString("not a key") << "not a key";
        QTest::newRow("no such key ar") << 2 << QString("not a key") << "not a key";
    }
    void tLooksUpTheTable() {
        QFETCH(int, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        appLanguage().set(static_cast<AppLanguage>(language));
        QCOMPARE(l10n::t(key), expected);
    }

    // The form a count takes for each number that has a form of its own in one of the languages.
    void countsTakeTheFormOfTheirNumber_data() {
        // Dutch and English take the singular only for 1, so 0 is plural. The Arabic rows go by
        // the last two digits once n passes 100: 103 takes the form of 3 and 111 the form of 11,
        // while 100, 102 and 1000 take the last form.
        QTest::addColumn<int>("language");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nl 0") << 0 << qint64(0) << "0 rijen";
        QTest::newRow("nl 1") << 0 << qint64(1) << "1 rij";
        QTest::newRow("nl 2") << 0 << qint64(2) << "2 rijen";
        QTest::newRow("nl 101") << 0 << qint64(101) << "101 rijen";
        QTest::newRow("en 0") << 1 << qint64(0) << "0 rows";
        QTest::newRow("en 1") << 1 << qint64(1) << "1 row";
        QTest::newRow("en 21") << 1 << qint64(21) << "21 rows";
        QTest::newRow("ar 0") << 2 << qint64(0) << "لا صفوف";
        QTest::newRow("ar 1") << 2 << qint64(1) << "صف واحد";
        QTest::newRow("ar 2") << 2 << qint64(2) << "صفان";
        QTest::newRow("ar 3") << 2 << qint64(3) << "3 صفوف";
        QTest::newRow("ar 10") << 2 << qint64(10) << "10 صفوف";
        QTest::newRow("ar 11") << 2 << qint64(11) << "11 صفًا";
        QTest::newRow("ar 99") << 2 << qint64(99) << "99 صفًا";
        QTest::newRow("ar 100") << 2 << qint64(100) << "100 صف";
        QTest::newRow("ar 102") << 2 << qint64(102) << "102 صف";
        QTest::newRow("ar 103") << 2 << qint64(103) << "103 صفوف";
        QTest::newRow("ar 111") << 2 << qint64(111) << "111 صفًا";
        QTest::newRow("ar 1000") << 2 << qint64(1000) << "1000 صف";
    }
    void countsTakeTheFormOfTheirNumber() {
        QFETCH(int, language);
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        appLanguage().set(static_cast<AppLanguage>(language));
        // The fields run Dutch one and many, English one and many, then six Arabic forms; the
        // first three carry no %1 and stand alone, the last three take the number through %1.
        const l10n::Counted rows{"%1 rij", "%1 rijen", "%1 row", "%1 rows", "لا صفوف", "صف واحد", "صفان",
                                 "%1 صفوف", "%1 صفًا", "%1 صف"};
        QCOMPARE(l10n::count(n, rows), expected);
    }

    void languageChangeNotifiesOnce() {
        int changes = 0;
        // Setting the same language twice must count as one change, so set notifies only when the
        // value differs.
        QObject::connect(&appLanguage(), &Notifier::changed, [&] { ++changes; });
        appLanguage().set(AppLanguage::ar);
        appLanguage().set(AppLanguage::ar);
        QCOMPARE(changes, 1);
        // Arabic is the language that turns rightToLeft on.
        QVERIFY(l10n::rightToLeft());
    }
};

QTEST_GUILESS_MAIN(TestL10n)
#include "test_l10n.moc"
