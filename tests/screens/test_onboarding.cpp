// The onboarding wizard against the stand-in service and its trade register: the search rules (too
// short, part of a number, one search after the last key, only the newest answer, a cleared field),
// "not registered yet", each step's button, an unsupported legal form, and the whole wizard for an
// owner (pushed by sign-in) and a bookkeeper (the root's own screen), ending where each lands.
#include "core/api.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "onboarding/onboarding_flow.h"
#include "screen_session.h"
#include "signin/login.h"
#include "start/quorvel.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

namespace {
const QString kSearch = QStringLiteral("/kvk/search");
const QString kNew = QStringLiteral("nieuw@quorvel.test");

QStringList shownRows(QListWidget* list) {
    QStringList rows;
    if (!list->isVisible()) return rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}
}  // namespace

class TestOnboarding : public QObject, ScreenSession {
    Q_OBJECT

    OnboardingFlow* flow = nullptr;

    // The wizard of nieuw@ (signed in, onboarding not finished) in a window of its own.
    void open() {
        api->token = QString::fromUtf8(service->signIn(kNew));
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        flow = new OnboardingFlow(*api);
        layout->addWidget(flow);
        window->resize(560, 760);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void click(const char* name) {
        auto* button = child<QAbstractButton>(name);
        QVERIFY(button);
        // A step's saving ends just after the step shows: the buttons come back then.
        QTRY_VERIFY2(button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Chooses who the user is and goes on to step 1.
    void toStepOne(const char* card) {
        click(card);
        click("next");
        QTRY_COMPARE(flow->step(), 1);
    }
    void type(const QString& text) { QTest::keyClicks(child<QLineEdit>("kvkSearch"), text); }
    void clearSearch() {
        auto* field = child<QLineEdit>("kvkSearch");
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    // Types into the search field and picks the result whose row starts with `name`.
    void pick(const QString& query, const QString& name) {
        type(query);
        auto* list = child<QListWidget>("kvkResults");
        QTRY_VERIFY(list->isVisible() && list->count() > 0);
        for (int i = 0; i < list->count(); ++i) {
            if (!list->item(i)->text().startsWith(name + "\n")) continue;
            const QRect box = list->visualItemRect(list->item(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
            QTRY_VERIFY(flow->chosen());
            return;
        }
        QFAIL(qPrintable("not among the results: " + name));
    }
    QJsonObject profileOf(const QByteArray& token) {
        return service->call("GET", "/auth/profile", {}, token).json.toObject().value("profile").toObject();
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() {
        service = std::make_unique<ServiceProcess>(QStringList{"--registration", "on"});
        settings().useService(service->origin());
        store = &freshSecureStore();
        api = std::make_unique<Api>(settings().baseAddress);
        appLanguage().set(AppLanguage::en);
    }
    void cleanup() { endSession(); }

    void searchRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("searches");  // searches sent once the typing has settled
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("firstRow");  // the first result's first line, "" for none shown
        QTest::newRow("one letter") << "b" << 0 << "" << "";
        QTest::newRow("digits under eight") << "1234" << 0 << "Type the full KVK number (8 digits): 4 to go." << "";
        QTest::newRow("seven digits") << "3141592" << 0 << "Type the full KVK number (8 digits): 1 to go." << "";
        QTest::newRow("a whole number, one search after the last key") << "31415926" << 1 << "" << "Schildersbedrijf Bakker";
        QTest::newRow("words typed quickly, one search") << "Schildersbedrijf bak" << 1 << "" << "Schildersbedrijf Bakker";
        QTest::newRow("nothing found")
            << "zwxq" << 1 << "Nothing found yet. KVK searches whole words: finish typing the word, or use the KVK number." << "";
    }
    void searchRules() {
        QFETCH(QString, typed);
        QFETCH(int, searches);
        QFETCH(QString, hint);
        QFETCH(QString, firstRow);
        open();
        toStepOne("ownerCard");
        type(typed);
        QCOMPARE(flow->searchesSent(), 0);  // nothing before the pause after the last key
        if (searches == 0) QTest::qWait(OnboardingFlow::kSearchDelayMs + 100);
        QTRY_COMPARE(flow->searchesSent(), searches);
        QTRY_VERIFY(!flow->searching());
        QTRY_COMPARE(shown(child<QLabel>("searchHint")), hint);
        const QStringList rows = shownRows(child<QListWidget>("kvkResults"));
        if (firstRow.isEmpty()) QVERIFY(rows.isEmpty());
        else QCOMPARE(rows.value(0).section('\n', 0, 0), firstRow);
        QCOMPARE(flow->searchesSent(), searches);
    }

    // A slow answer to an older search never replaces the newer one's results.
    void olderAnswerArrivingLateIsDropped() {
        open();
        toStepOne("ownerCard");
        service->delay(kSearch, 1500);
        type("bakker");
        QTRY_VERIFY(flow->searching());
        service->delay(kSearch, 0);
        type(" holding");
        QTRY_COMPARE(shownRows(child<QListWidget>("kvkResults")), QStringList{"Bakker Holding B.V.\nKVK 16180339 · Utrecht"});
        service->delay(kSearch, 1500);
        drain(*service, kSearch);  // the first answer has arrived by now
        QCOMPARE(shownRows(child<QListWidget>("kvkResults")), QStringList{"Bakker Holding B.V.\nKVK 16180339 · Utrecht"});
        QVERIFY(!flow->searching());
    }

    // An answer that arrives after the field was cleared does not fill it again.
    void clearedFieldIsNotRefilled() {
        open();
        toStepOne("ownerCard");
        service->delay(kSearch, 1500);
        type("bakker");
        QTRY_VERIFY(flow->searching());
        clearSearch();
        drain(*service, kSearch);
        QVERIFY(flow->results().isEmpty());
        QVERIFY(shownRows(child<QListWidget>("kvkResults")).isEmpty());
        QVERIFY(!flow->searching());
        QCOMPARE(flow->searchesSent(), 1);
    }

    // Ticked "not registered yet": the typed name is the business's once it has three characters;
    // typing keeps the box, and a chosen entry is forgotten by typing.
    void notRegisteredYet() {
        open();
        toStepOne("ownerCard");
        pick("schildersbedrijf bakker", "Schildersbedrijf Bakker");
        QVERIFY(child<QPushButton>("next")->isEnabled());
        QCOMPARE(shown(child<QLabel>("kvkFound")), QString("Found at KVK: 31415926"));
        QTest::mouseClick(child<QCheckBox>("notRegistered"), Qt::LeftButton);
        QVERIFY(!flow->chosen());
        QVERIFY(child<QPushButton>("next")->isEnabled());  // the chosen name stays as the typed one
        clearSearch();
        type("Ab");
        QVERIFY(child<QCheckBox>("notRegistered")->isChecked());
        QVERIFY(child<QLabel>("notRegisteredNote")->isVisible());
        QVERIFY(!child<QPushButton>("next")->isEnabled());
        type("c");
        QVERIFY(child<QCheckBox>("notRegistered")->isChecked());
        QVERIFY(child<QPushButton>("next")->isEnabled());

        click("next");
        QTRY_COMPARE(flow->step(), 2);
        const auto list = service->call("GET", "/organizations", {}, service->signIn(kNew)).json.toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject().value("name").toString(), QString("Abc"));
        QCOMPARE(list[0].toObject().value("legal_form").toString(), QString("EENMANSZAAK"));
    }

    // A demo business the account can see is no business of its own: the real one is still made.
    void aDemoBusinessDoesNotStandInForTheRealOne() {
        open();
        toStepOne("ownerCard");
        type("Atelier Noor");
        QTest::mouseClick(child<QCheckBox>("notRegistered"), Qt::LeftButton);
        const QJsonArray demo{QJsonObject{{"id", 999}, {"name", "Voorbeeldbedrijf"}, {"role", "OWNER"}, {"is_demo", true}}};
        service->fault("/organizations", 200, demo, 1, "GET");
        click("next");
        QTRY_COMPARE(flow->step(), 2);
        const auto list = service->call("GET", "/organizations", {}, service->signIn(kNew)).json.toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject().value("name").toString(), QString("Atelier Noor"));
    }

    void firstStepNeedsAChoice() {
        open();
        QVERIFY(!child<QPushButton>("next")->isEnabled());
        QVERIFY(!child<QToolButton>("stepBack")->isVisible());
        click("bookkeeperCard");
        QVERIFY(child<QPushButton>("bookkeeperCard")->text().startsWith(QString::fromUtf8("✓ Bookkeeper")));
        QVERIFY(child<QPushButton>("next")->isEnabled());
    }

    void lastStepNeedsAMobileNumber_data() {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "0612345678" << true;
        QTest::newRow("blanks") << "06 123 456 78" << true;
        QTest::newRow("dashes, brackets and dots") << "(06)-12.34.56.78" << true;
        QTest::newRow("country code with plus") << "+31 6 12345678" << true;
        QTest::newRow("country code with zeros") << "0031 612345678" << true;
        QTest::newRow("landline") << "030 1234567" << false;
        QTest::newRow("landline with country code") << "+31 30 1234567" << false;
        QTest::newRow("one digit short") << "061234567" << false;
        QTest::newRow("a letter in it") << "06 1234567a" << false;
    }
    void lastStepNeedsAMobileNumber() {
        QFETCH(QString, mobile);
        QFETCH(bool, accepted);
        open();
        toStepOne("bookkeeperCard");
        type("Kantoor Vos");
        QTest::mouseClick(child<QCheckBox>("notRegistered"), Qt::LeftButton);
        click("next");
        QTRY_COMPARE(flow->step(), 2);
        QTest::keyClicks(child<QLineEdit>("firstName"), "Noor");
        QTest::keyClicks(child<QLineEdit>("lastName"), "Vos");
        QTest::keyClicks(child<QLineEdit>("mobile"), mobile);
        QVERIFY(!child<QPushButton>("next")->isEnabled());  // the box is not ticked yet
        QTest::mouseClick(child<QCheckBox>("accept"), Qt::LeftButton);
        QCOMPARE(child<QPushButton>("next")->isEnabled(), accepted);
        // Blank names are no names.
        child<QLineEdit>("lastName")->setText("  ");
        QVERIFY(!child<QPushButton>("next")->isEnabled());
    }

    void unsupportedLegalFormStopsTheStep() {
        open();
        toStepOne("ownerCard");
        pick("bakker holding", "Bakker Holding B.V.");
        click("next");
        QTRY_COMPARE(flow->errorShown(),
                     QString("We do not support this legal form (Besloten Vennootschap) yet. Quorvel works for sole "
                             "traders and partnerships (vof) now."));
        QCOMPARE(flow->step(), 1);
        QVERIFY(service->call("GET", "/organizations", {}, service->signIn(kNew)).json.toArray().isEmpty());
    }

    // An owner signs in, the wizard is pushed on the sign-in screen, and at its end the owner lands in
    // the new business, made from the register with its processing agreement accepted.
    void ownerSignsInGoesThroughAndLandsInTheBusiness() {
        auto root = std::make_unique<Quorvel>();
        root->resize(1000, 800);
        root->show();
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        auto* login = root->findChild<Login*>();
        QTRY_VERIFY(login->registration());
        QTest::keyClicks(root->findChild<QLineEdit*>("identifier"), kNew);
        QTest::keyClicks(root->findChild<QLineEdit*>("password"), ServiceProcess::password);
        QTest::mouseClick(root->findChild<QPushButton*>("primary"), Qt::LeftButton);

        QTRY_VERIFY((flow = root->findChild<OnboardingFlow*>()) && flow->isVisible());
        stack = &root->pages();
        QVERIFY(!flow->back());  // no way out but through
        toStepOne("ownerCard");
        pick("27182818", "Bakker & Visser Installatietechniek");
        click("next");
        QTRY_COMPARE(flow->step(), 2);
        // One step back and forward again saves the business once.
        click("stepBack");
        QCOMPARE(flow->step(), 1);
        click("next");
        QTRY_COMPARE(flow->step(), 2);
        QTest::keyClicks(child<QLineEdit>("firstName"), "Sanne");
        QTest::keyClicks(child<QLineEdit>("lastName"), "Visser");
        QTest::keyClicks(child<QLineEdit>("mobile"), "06-12 34 56 78");
        QTest::mouseClick(child<QCheckBox>("accept"), Qt::LeftButton);
        click("next");

        QTRY_COMPARE(root->screenName(), QString("home"));
        QCOMPARE(root->state().organization.value_or(QJsonObject()).value("name").toString(),
                 QString("Bakker & Visser Installatietechniek"));
        stack = nullptr;
        const QByteArray token = service->signIn(kNew);
        const QJsonObject profile = profileOf(token);
        QCOMPARE(profile.value("completed"), QJsonValue(true));
        QCOMPARE(profile.value("phone").toString(), QString("06-12 34 56 78"));
        const auto list = service->call("GET", "/organizations", {}, token).json.toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject().value("legal_form").toString(), QString("VOF"));
        const QString org = QString::number(list[0].toObject().value("id").toInteger());
        const auto business = service->call("GET", "/organizations/" + org + "/business-profile", {}, token).json.toObject();
        QCOMPARE(business.value("kvkNumber").toString(), QString("27182818"));
        const auto agreements = service->call("GET", "/organizations/" + org + "/agreements", {}, token).json.toObject();
        QCOMPARE(agreements.value("dpa").toObject().value("accepted"), QJsonValue(true));
    }

    // A bookkeeper with a stored session meets the wizard as the root's screen and lands in the
    // office, the office's name kept on the profile.
    void bookkeeperOnTheRootsScreenLandsInTheOffice() {
        const QByteArray token = service->signIn(kNew);
        const QJsonObject session{{"cookie", QJsonValue::Null}, {"token", QString::fromUtf8(token)}};
        store->entries["session:" + settings().baseAddress] = QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact));
        auto root = std::make_unique<Quorvel>();
        root->resize(1000, 800);
        root->show();
        QTRY_COMPARE(root->screenName(), QString("onboarding"));
        QTRY_VERIFY((flow = root->findChild<OnboardingFlow*>()) && flow->isVisible());
        auto find = [&](const char* name) { return root->findChild<QWidget*>(name); };
        QTest::mouseClick(find("bookkeeperCard"), Qt::LeftButton);
        QTest::mouseClick(find("next"), Qt::LeftButton);
        QTRY_COMPARE(flow->step(), 1);
        QCOMPARE(root->findChild<QLabel*>("stepTitle")->text(), QString("Your office"));
        QTest::keyClicks(root->findChild<QLineEdit*>("kvkSearch"), "31415926");
        auto* list = root->findChild<QListWidget*>("kvkResults");
        QTRY_COMPARE(shownRows(list).size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTRY_VERIFY(flow->chosen());
        QTest::mouseClick(find("next"), Qt::LeftButton);
        QTRY_COMPARE(flow->step(), 2);
        QVERIFY(!find("dpa")->isVisible());
        QTest::keyClicks(root->findChild<QLineEdit*>("firstName"), "Noor");
        QTest::keyClicks(root->findChild<QLineEdit*>("lastName"), "Bakker");
        QTest::keyClicks(root->findChild<QLineEdit*>("mobile"), "+31 6 12345678");
        QTest::mouseClick(find("accept"), Qt::LeftButton);
        QTest::mouseClick(find("next"), Qt::LeftButton);

        QTRY_COMPARE(root->screenName(), QString("office"));
        const QJsonObject profile = profileOf(token);
        QCOMPARE(profile.value("userKind").toString(), QString("ACCOUNTANT"));
        QCOMPARE(profile.value("officeName").toString(), QString("Schildersbedrijf Bakker"));
        QCOMPARE(profile.value("officeKvk").toString(), QString("31415926"));
        QCOMPARE(profile.value("completed"), QJsonValue(true));
        QVERIFY(service->call("GET", "/organizations", {}, token).json.toArray().isEmpty());
    }

    // The root's onboarding screen can be left: "Sign out" ends the session on the service, and
    // still leads to the sign-in screen when the service refuses the logout.
    void signOutFromTheRootsScreen_data() {
        QTest::addColumn<int>("logoutStatus");
        QTest::newRow("service ends the session") << 0;
        QTest::newRow("service refuses the logout") << 500;
    }
    void signOutFromTheRootsScreen() {
        QFETCH(int, logoutStatus);
        const QByteArray token = service->signIn(kNew);
        const QJsonObject session{{"cookie", QJsonValue::Null}, {"token", QString::fromUtf8(token)}};
        store->entries["session:" + settings().baseAddress] = QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact));
        if (logoutStatus) service->fault("/auth/logout", logoutStatus);
        auto root = std::make_unique<Quorvel>();
        root->resize(1000, 800);
        root->show();
        QTRY_COMPARE(root->screenName(), QString("onboarding"));
        QPushButton* signOut = nullptr;
        QTRY_VERIFY((signOut = root->findChild<QPushButton*>("signOut")) && signOut->isVisible());
        QCOMPARE(signOut->text(), l10n::words::signOut()());
        QTest::mouseClick(signOut, Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        QVERIFY(!root->api().token);
        QCOMPARE(service->call("GET", "/organizations", {}, token).status, logoutStatus ? 200 : 401);
    }
};

QTEST_MAIN(TestOnboarding)
#include "test_onboarding.moc"
