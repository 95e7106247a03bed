#include "core/l10n.h"

#include <QTest>

using namespace quorvel;

class TestL10n : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { appLanguage().set(AppLanguage::nl); }

    void startsInDutch() { QCOMPARE(appLanguage().value(), AppLanguage::nl); }

    void trPicksTheFormOfTheLanguage_data() {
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
        const QString password = l10n::key::password;
        QTest::newRow("password en") << 1 << password << "Password";
        QTest::newRow("password nl") << 0 << password << "Wachtwoord";
        QTest::newRow("password ar") << 2 << password << password;
        QTest::newRow("credentials nl") << 0 << l10n::key::invalidCredentials << "Onjuiste inloggegevens";
        QTest::newRow("net nl") << 0 << QString("الصافي €") << "Exclusief btw €";
        QTest::newRow("draft nl") << 0 << QString("مسودة فقط. راجع الأرقام قبل الموافقة الصريحة.")
                                  << "Alleen een concept. Controleer de bedragen voordat u goedkeurt.";
        QTest::newRow("both review keys en, chat") << 1 << QString("مراجعة الفاتورة") << "Review invoice";
        QTest::newRow("both review keys en, card") << 1 << QString("راجع الفاتورة") << "Review invoice";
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

    void languageChangeNotifiesOnce() {
        int changes = 0;
        QObject::connect(&appLanguage(), &Notifier::changed, [&] { ++changes; });
        appLanguage().set(AppLanguage::ar);
        appLanguage().set(AppLanguage::ar);
        QCOMPARE(changes, 1);
        QVERIFY(l10n::rightToLeft());
    }
};

QTEST_GUILESS_MAIN(TestL10n)
#include "test_l10n.moc"
