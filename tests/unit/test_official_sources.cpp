// The official sources' addresses: the request letter to the previous bookkeeper as a strictly
// encoded "mailto:" address, always in Dutch, and the launcher that opens only what it expects.
#include "books/official_sources.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "core/settings.h"

#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace quorvel;

namespace {

// A UrlLauncher that stands in for the platform's real launcher. It keeps the same gate the caller
// relies on: a URL whose scheme is not in the list passed to open is refused and not recorded. The
// tests can therefore see both what openOfficialUrl tried to open and which schemes it allowed.
class RecordingUrls : public UrlLauncher {
public:
    // Returns false and records nothing when the URL's scheme is missing from the caller's list,
    // so a refusal here shows up as a false result and an empty record.
    bool open(const QUrl& url, const QStringList& schemes) override {
        if (!schemes.contains(url.scheme())) return false;
        opened << url;
        return true;
    }
    // Every accepted URL in call order; the tests read its size to count launches, which must be
    // exactly 0 or 1.
    QList<QUrl> opened;
};

// Puts a fresh recorder in the platform's URL slot, so each test starts with an empty record. The
// returned pointer stays usable only while the platform owns it, which means until the next reset.
RecordingUrls* recordUrls() {
    auto* urls = new RecordingUrls;
    platform().urls_.reset(urls);
    return urls;
}

// The subject and body of a "mailto:" address, decoded.
QPair<QString, QString> letterOf(const QString& address) {
    const QUrlQuery query(QUrl(address).query(QUrl::FullyEncoded));
    return {query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)};
}

}  // namespace

class TestOfficialSources : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, because the letter test and the settings test switch the
    // interface language and later tests expect Dutch.
    void cleanup() { appLanguage().set(AppLanguage::nl); }

    // Each row gives a subject, a body and the exact address expected. Reserved and sub-delimiter
    // characters, '%', CR and LF are percent-encoded. A blank becomes %20, never '+'. Letters
    // beyond ASCII become their UTF-8 bytes, so "ó" becomes %C3%B3. Only the unreserved characters
    // -, ., _, ~, letters and digits are left as they are.
    void mailtoEncodesEveryReservedCharacter_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delimiters of the address") << "A&B=C?D#E" << "x/y:z@w"
                                                   << "mailto:?subject=A%26B%3DC%3FD%23E&body=x%2Fy%3Az%40w";
        QTest::newRow("sub-delimiters, percent and line feeds")
            << "!$'()*+,;" << "50%\n\r\n[1]"
            << "mailto:?subject=%21%24%27%28%29%2A%2B%2C%3B&body=50%25%0A%0D%0A%5B1%5D";
        QTest::newRow("blanks and letters beyond ASCII") << "vóór mij" << "a b"
                                                         << "mailto:?subject=v%C3%B3%C3%B3r%20mij&body=a%20b";
        QTest::newRow("unreserved characters stay") << "a-b.c_d~e" << "Z09" << "mailto:?subject=a-b.c_d~e&body=Z09";
        // An '&' or '=' typed into the subject or body must stay inside its own value, so it can
        // never start a new header such as cc or to.
        QTest::newRow("a header smuggled into the subject")
            << "x&cc=boss@example.nl" << "y&to=a@b.nl"
            << "mailto:?subject=x%26cc%3Dboss%40example.nl&body=y%26to%3Da%40b.nl";
    }
    void mailtoEncodesEveryReservedCharacter() {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        const QString address = mailtoAddress(subject, body);
        QCOMPARE(address, expected);
        // What the mail application receives is that address unchanged, and reads back as typed.
        auto* urls = recordUrls();
        // The launcher must get the address unchanged: comparing toEncoded with the expected text
        // shows the QUrl built from it neither re-encoded nor decoded anything.
        QVERIFY(openOfficialUrl(address));
        QCOMPARE(urls->opened.size(), 1);
        QCOMPARE(QString::fromLatin1(urls->opened.first().toEncoded()), expected);
        // Round trip: decoding the address gives back exactly the subject and body that were
        // typed.
        const auto [readSubject, readBody] = letterOf(address);
        QCOMPARE(readSubject, subject);
        QCOMPARE(readBody, body);
    }

    // The letter goes to a Dutch bookkeeper: Dutch in every interface language, and its phrase's
    // parentheses and accents are encoded too.
    void accountantLetterIsDutchInEveryLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("nl") << int(AppLanguage::nl);
        QTest::newRow("en") << int(AppLanguage::en);
        QTest::newRow("ar") << int(AppLanguage::ar);
    }
    void accountantLetterIsDutchInEveryLanguage() {
        QFETCH(int, language);
        // The language is set before the address is built, so a letter that followed the interface
        // language would fail the exact comparison below.
        appLanguage().set(static_cast<AppLanguage>(language));
        const OfficialSource* source = officialSource(QStringLiteral("TRIAL_BALANCE"));
        QVERIFY(source);
        QCOMPARE(source->login, SourceLogin::accountant);
        // addressNow builds the address at call time. The comparison checks that the parentheses,
        // the comma, the question mark and the accented letters of the fixed phrase are all
        // encoded.
        const QString address = source->addressNow();
        QCOMPARE(address,
                 QStringLiteral("mailto:?subject=Overdracht%20administratie%20naar%20Quorvel&body=Beste%2C%0A%0AIk%20stap%20over"
                                "%20naar%20Quorvel%20voor%20mijn%20boekhouding.%20Wilt%20u%20mij%20de%20grootboekexport%20tot"
                                "%20en%20met%20de%20dag%20v%C3%B3%C3%B3r%20mijn%20start%20met%20Quorvel%20%28bij%20voorkeur"
                                "%20Auditfile%20Financieel%20XML%29%20sturen%20als%20pdf%20of%20exportbestand%3F%0A%0AAlvast"
                                "%20bedankt."));
        const auto [subject, body] = letterOf(address);
        QCOMPARE(subject, QStringLiteral("Overdracht administratie naar Quorvel"));
        // The body uses bare line feeds (%0A), so splitting on '\n' gives the five lines, with
        // empty strings for the blank lines.
        QCOMPARE(body.split(QLatin1Char('\n')),
                 QStringList({QStringLiteral("Beste,"), QString(),
                              QStringLiteral("Ik stap over naar Quorvel voor mijn boekhouding. Wilt u mij de grootboekexport tot en "
                                             "met de dag vóór mijn start met Quorvel (bij voorkeur Auditfile Financieel XML) "
                                             "sturen als pdf of exportbestand?"),
                              QString(), QStringLiteral("Alvast bedankt.")}));
    }

    // https and mailto always open. Plain http opens only when the host is exactly the loopback
    // address or localhost. A host that merely begins like loopback is refused, and so are other
    // schemes, an https URL with no host, and an empty text.
    void launcherOpensOnlyTheExpectedSchemes_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https page") << "https://www.kvk.nl/producten-bestellen/" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://www.uwv.nl/nl/" << true;
        QTest::newRow("mail") << "mailto:?subject=Hallo" << true;
        QTest::newRow("http on loopback (the stand-in)") << "http://127.0.0.1:8787/mbd-pmb/" << true;
        QTest::newRow("http on localhost") << "http://localhost:8787/mbd-pmb/" << true;
        QTest::newRow("http on the internet") << "http://www.belastingdienst.nl/" << false;
        QTest::newRow("http on a name that starts like loopback") << "http://127.0.0.1.example.nl/" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://ftp.example.nl/file" << false;
        QTest::newRow("data") << "data:text/html,<b>hi</b>" << false;
        // This parses with the https scheme but an empty host, so the launcher must check the host
        // as well as the scheme.
        QTest::newRow("https without a host") << "https:/mbd-pmb/" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void launcherOpensOnlyTheExpectedSchemes() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        auto* urls = recordUrls();
        QCOMPARE(openOfficialUrl(address), opens);
        // A refused address must not reach the launcher at all, and an accepted one must reach it
        // exactly once.
        QCOMPARE(urls->opened.size(), opens ? 1 : 0);
    }

    // The sites are settings: a changed setting moves every address on that site.
    void addressesFollowTheSettings() {
        // The whole settings value is copied, so the four site URLs can be restored in a single
        // assignment at the end.
        const Settings before = settings();
        settings().governmentUrl = QStringLiteral("https://gov.example/");
        settings().businessPortalUrl = QStringLiteral("https://portal.example");
        settings().kvkUrl = QStringLiteral("https://www.kvk.example");
        settings().uwvUrl = QStringLiteral("https://uwv.example");
        QCOMPARE(officialSource("VAT_RETURN")->addressNow(), QStringLiteral("https://portal.example/mbd-pmb/"));
        QCOMPARE(officialSource("KOR")->addressNow(),
                 QStringLiteral("https://gov.example/wps/wcm/connect/nl/btw/content/aanmelden-kor"));
        QCOMPARE(officialSource("KVK_EXTRACT")->addressNow(),
                 QStringLiteral("https://www.kvk.example/producten-bestellen/uittreksel-handelsregister-digitaal-gewaarmerkt/"));
        appLanguage().set(AppLanguage::en);
        QCOMPARE(officialSource("KVK_EXTRACT")->buttonLabel(), QStringLiteral("Order at ") + l10n::ltr("kvk.example"));
        QCOMPARE(officialSource("UWV_42_WEEKS")->addressNow(),
                 QStringLiteral("https://uwv.example/nl/ziek/re-integratie/42e-weeksmelding"));
        settings() = before;
    }
};

// Builds the test runner without a GUI application object; these checks need none.
QTEST_GUILESS_MAIN(TestOfficialSources)
#include "test_official_sources.moc"
