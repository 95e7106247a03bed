// The account page, the account reminders and the processing-agreement card against the stand-in
// service: what is sent on saving, which sections show for which record, and reminders that follow
// the account without user action.
#include "account/account_page.h"
#include "account/account_reminders.h"
#include "account/dpa_consent.h"
#include "core/observable.h"
#include "core/platform.h"
#include "core/settings.h"
#include "platform/desktop_foreground.h"
#include "screen_session.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

// TestAccount runs each private slot as its own session: init starts one, cleanup ends it and puts
// the plain AppForeground back, so every test signs in afresh. The service, api, window and stack
// members and the child() lookups it uses come from ScreenSession, not from this class.
class TestAccount : public QObject, ScreenSession {
    Q_OBJECT

    QByteArray bearer;

    // Gives the test's own calls and the api under test the same session. It must run before
    // openPage or before building a card, since those use api's token.
    void signIn(const QString& email) {
        bearer = service->signIn(email);
        api->token = QString::fromUtf8(bearer);
    }
    // Takes the first organization listed for the signed-in account, so that account must have at
    // least one.
    QJsonObject firstBusiness() const {
        return service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject();
    }
    // Builds the organization's base path from its numeric id; for example, id 12 gives
    // "/organizations/12".
    QString orgPath(const QJsonObject& org) const {
        return "/organizations/" + QString::number(org.value("id").toInteger());
    }
    // Reads the stored profile, unwrapping its "profile" key, to compare what a save sent with
    // what the page shows.
    QJsonObject profileOnService() const {
        return service->call("GET", "/auth/profile", {}, bearer).json.toObject().value("profile").toObject();
    }
    // Puts a fresh stack on the window, pushes the page for the organization, and waits for
    // "accountContent" to become visible. A timeout only warns, so the test's own checks are what
    // report the failure.
    AccountPage* openPage(const QJsonObject& organization) {
        stack = showOnStack(window, new QWidget);
        auto* page = new AccountPage(Business(*api, organization));
        stack->push(page);
        if (!QTest::qWaitFor([&] { return page->findChild<QWidget*>("accountContent")->isVisible(); }))
            qWarning("the account page did not load");
        return page;
    }
    // Shows a single widget in a new window with no page stack. Setting stack to null keeps later
    // code from using the previous one, and resetting window destroys the previous window and all
    // its widgets.
    template <class T>
    T* showAlone(T* screen) {
        stack = nullptr;
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(screen);
        window->resize(700, 500);
        window->show();
        return screen;
    }
    // Treats the button becoming enabled again as the sign that the work its click started is
    // done, so checks that follow see the finished result.
    void clickAndSettle(const char* button) {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        QTRY_VERIFY(child<QPushButton>(button)->isEnabled());
    }

private slots:
    // The theme is applied once for the whole run, not per test.
    void initTestCase() { theme::apply(*qApp); }
    void init() { startSession(false); }
    // The reminder test swaps in a desktop foreground notice bound to its own window. Restoring
    // AppForeground here keeps later tests from using one tied to a destroyed widget.
    void cleanup() {
        endSession();
        platform().foreground_ = std::make_unique<AppForeground>();
    }

    // Record picks the organization handed to the page: "owned" is the first one listed, "demo" is
    // that same one marked is_demo, and "empty" is a default QJsonObject. Only "owned" should show
    // the business section.
    void businessSectionFollowsTheRecord_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("record");  // "owned", "demo", "empty"
        QTest::addColumn<bool>("business");
        QTest::newRow("the owner's business") << "demo@quorvel.test" << "owned" << true;
        QTest::newRow("a demo business") << "demo@quorvel.test" << "demo" << false;
        QTest::newRow("from the office: an empty record") << "office@quorvel.test" << "empty" << false;
    }
    // In every row the email label shows the signed-in address, and no error is shown.
    void businessSectionFollowsTheRecord() {
        QFETCH(QString, email);
        QFETCH(QString, record);
        QFETCH(bool, business);
        signIn(email);
        QJsonObject org;
        if (record != "empty") org = firstBusiness();
        if (record == "demo") org.insert("is_demo", true);
        auto* page = openPage(org);
        QCOMPARE(page->hasBusiness(), business);
        QCOMPARE(child<QWidget>("business")->isVisible(), business);
        QCOMPARE(child<QLabel>("email")->text(), email);
        QVERIFY(page->errorShown().isEmpty());
    }

    // The profile is seeded straight on the service with an international phone number, and the
    // page shows it in local form. Blank fields are then left out of the save, while filled ones
    // are trimmed.
    void personalFieldsSentOnlyWhenFilled() {
        signIn("demo@quorvel.test");
        service->call("POST", "/auth/profile", {{"firstName", "Eva"}, {"lastName", "Smit"}, {"phone", "+31612345678"}}, bearer);
        openPage(firstBusiness());
        QCOMPARE(child<QLineEdit>("firstName")->text(), QString("Eva"));
        QCOMPARE(child<QLineEdit>("phone")->text(), QString("0612345678"));  // local form

        // Only spaces counts as empty, so firstName is left out of the request rather than
        // cleared. The lastName "  de Vries " is stored trimmed as "de Vries".
        child<QLineEdit>("firstName")->setText("   ");
        child<QLineEdit>("lastName")->setText("  de Vries ");
        clickAndSettle("savePersonal");
        const QJsonObject stored = profileOnService();
        QCOMPARE(stored.value("firstName").toString(), QString("Eva"));  // not sent, so kept
        QCOMPARE(stored.value("lastName").toString(), QString("de Vries"));
        QCOMPARE(stored.value("phone").toString(), QString("0612345678"));  // what the field held
        QCOMPARE(child<QLineEdit>("firstName")->text(), QString("Eva"));  // read again
    }

    // 90000003 is registered before the page opens. Spaces, the non-breaking U+00A0 included, are
    // removed before comparing, so only 90000004 is a change. An emptied field is not checked.
    void kvkNumberCheckedWithoutSpacesOnlyWhenChanged_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("checked");
        QTest::newRow("unchanged") << "90000003" << false;
        QTest::newRow("unchanged, typed with spaces") << " 9000 0003 " << false;
        QTest::newRow("changed, with spaces") << "9000 0004" << true;
        QTest::newRow("changed, with a non-breaking space") << QString("9000") + QChar(0xA0) + "0004" << true;
        QTest::newRow("emptied") << "" << false;
    }
    void kvkNumberCheckedWithoutSpacesOnlyWhenChanged() {
        QFETCH(QString, typed);
        QFETCH(bool, checked);
        signIn("demo@quorvel.test");
        const QJsonObject org = firstBusiness();
        const QString check = orgPath(org) + "/business-registry/check";
        // Registers the number first, so the page loads with 90000003 already in the field.
        QCOMPARE(service->call("POST", check, {{"kvkNumber", "90000003"}}, bearer).status, 200);
        openPage(org);
        QCOMPARE(child<QLineEdit>("kvkNumber")->text(), QString("90000003"));
        child<QLineEdit>("kvkNumber")->setText(typed);
        // A refusal waits for the first check that arrives.
        service->fault(check, 418, QJsonObject{{"message", "CHECKED"}}, 1, "POST");
        clickAndSettle("saveBusiness");
        // The page is read back from the stack, because openPage's return value is not kept here.
        auto* page = static_cast<AccountPage*>(stack->top());
        // A 418 in the error line proves a check was sent, since only a check request can meet the
        // waiting refusal.
        QCOMPARE(page->errorShown().contains("418"), checked);
        if (!checked) {
            // The refusal is still waiting: nothing was checked.
            QCOMPARE(service->call("POST", check, {{"kvkNumber", "90000003"}}, bearer).status, 418);
            return;
        }
        // Once more, now that the refusal is spent: the service takes the number as sent.
        clickAndSettle("saveBusiness");
        QVERIFY2(page->errorShown().isEmpty(), qPrintable(page->errorShown()));
        const QJsonObject business = service->call("GET", orgPath(org) + "/business-profile", {}, bearer).json.toObject();
        // "9000 0004" is stored as "90000004": the number as sent, without spaces.
        QCOMPARE(business.value("kvkNumber").toString(), QString("90000004"));
    }

    // A name emptied (or too short) is refused by the service: the page shows the refusal in its
    // error line, says nothing of "saved", and the service and the field keep what was there.
    void blankBusinessNameIsRefusedAndShown_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("emptied") << "";
        QTest::newRow("only spaces") << "   ";
        QTest::newRow("two letters") << "ab";
    }
    // The name is read before the change and must be non-empty, so keeping it is a real check.
    // Each typed value must give a 422 and leave both the service and the stored name as they
    // were.
    void blankBusinessNameIsRefusedAndShown() {
        QFETCH(QString, typed);
        signIn("demo@quorvel.test");
        const QJsonObject org = firstBusiness();
        const QString before = service->call("GET", orgPath(org) + "/business-profile", {}, bearer).json.toObject().value("name").toString();
        QVERIFY(!before.isEmpty());
        auto* page = openPage(org);
        QCOMPARE(child<QLineEdit>("businessName")->text(), before);
        QVERIFY(child<QLineEdit>("businessName")->isEnabled());
        child<QLineEdit>("businessName")->setText(typed);
        clickAndSettle("saveBusiness");
        QVERIFY2(page->errorShown().contains("422"), qPrintable(page->errorShown()));
        QVERIFY2(!page->infoShown().contains("saved"), qPrintable(page->infoShown()));
        QCOMPARE(service->call("GET", orgPath(org) + "/business-profile", {}, bearer).json.toObject().value("name").toString(),
                 before);
        // A real name afterwards is saved and said so; the error line is cleared.
        child<QLineEdit>("businessName")->setText("  Bakkerij Nieuw  ");
        clickAndSettle("saveBusiness");
        QVERIFY2(page->errorShown().isEmpty(), qPrintable(page->errorShown()));
        // A successful save clears the error line and says so, and the service stores the name
        // trimmed.
        QCOMPARE(page->infoShown(), QString("Business details saved."));
        QCOMPARE(service->call("GET", orgPath(org) + "/business-profile", {}, bearer).json.toObject().value("name").toString(),
                 QString("Bakkerij Nieuw"));
    }

    // Answer is typed as it stands; the test expects mail to its trimmed form. Without an at sign,
    // nothing is mailed.
    void emailChangeNeedsAnAtSign_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sent");
        QTest::newRow("no at sign") << "nieuw-adres.example" << false;
        QTest::newRow("an address") << "  eva@voorbeeld.test " << true;
    }
    void emailChangeNeedsAnAtSign() {
        QFETCH(QString, answer);
        QFETCH(bool, sent);
        signIn("demo@quorvel.test");
        openPage(firstBusiness());
        // The outbox is counted first, so only mail caused by this test is compared.
        const int before = service->outbox().size();
        QTest::mouseClick(child<QPushButton>("changeEmail"), Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        // The assignment inside QTRY_VERIFY polls until the dialog appears, then keeps it for the
        // steps that follow.
        QTRY_VERIFY((dialog = openDialog()));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("newEmail"), answer);
        QTest::mouseClick(dialog->findChild<QPushButton*>("sendLink"), Qt::LeftButton);
        // The dialog closes both when the address is sent and when it is refused.
        QTRY_VERIFY(!openDialog());
        QTRY_VERIFY(child<QPushButton>("changeEmail")->isEnabled());
        QTRY_COMPARE(service->outbox().size(), before + (sent ? 2 : 0));  // the new address, and a note to the old
        if (!sent) return;
        const QJsonArray outbox = service->outbox();
        // The first new mail goes to the new address, trimmed.
        QCOMPARE(outbox.at(before).toObject().value("to").toString(), answer.trimmed());
    }

    // These are the two ways the reminder learns of the confirmation: an account-change notice, or
    // the program's window coming back to the foreground.
    void confirmedEmailHidesTheReminder_data() {
        QTest::addColumn<bool>("foreground");
        QTest::newRow("the account changed") << false;
        QTest::newRow("back in the foreground") << true;
    }
    // The card is visible after sign-in. The address is then confirmed behind the page's back, and
    // the card must hide once either notice reaches it, while other reminders stay.
    void confirmedEmailHidesTheReminder() {
        QFETCH(bool, foreground);
        signIn("demo@quorvel.test");
        // The program's window with the desktop's foreground notice, as the host sets them up.
        stack = nullptr;
        auto* program = new QWidget;
        // The foreground notice is bound to the program's window before AccountReminders is built,
        // so the reminders listen to this one.
        platform().foreground_ = desktopForeground(program);
        auto* reminders = new AccountReminders(*api);
        (new QVBoxLayout(program))->addWidget(reminders);
        window.reset(program);
        window->resize(700, 500);
        window->show();
        window->activateWindow();
        // Waiting until the window is active makes the later reactivation a real change of
        // foreground.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(child<QWidget>("confirmEmailCard")->isVisible());
        QVERIFY(child<QLabel>("confirmEmailText")->text().contains("demo@quorvel.test"));
        // The link mailed earlier is followed (in a browser, or through the app).
        QWidget browser;
        if (foreground) {
            browser.resize(300, 200);
            browser.show();
            browser.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&browser));
        }
        // The confirmation goes straight to the service without a bearer, so the reminders get no
        // notice of it from this call.
        QCOMPARE(service->call("POST", "/auth/email/confirm", {{"token", QString("cd").repeated(32)}}).status, 200);
        if (foreground) {
            // Back in the program: its window is active again.
            QVERIFY(!child<QWidget>("confirmEmailCard")->isHidden());
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        } else {
            // Bumps the account-change observable instead of changing the foreground.
            accountChanged().add(1);
        }
        QTRY_VERIFY(!child<QWidget>("confirmEmailCard")->isVisible());
        QVERIFY(reminders->showsAny());  // securing the account is still recommended
        // Once gone, the reminders hear of neither any more.
        window.reset();
        accountChanged().add(1);
        emit platform().foreground().foreground();
        QCoreApplication::processEvents();
    }

    void sendAgainMailsOnceAndSaysSo() {
        signIn("demo@quorvel.test");
        showAlone(new AccountReminders(*api));
        // The button's existence is checked before its visibility, because the reminders fill in
        // after the test starts waiting.
        QTRY_VERIFY(child<QPushButton>("sendAgain") && child<QPushButton>("sendAgain")->isVisible());
        const int before = service->outbox().size();
        QTest::mouseClick(child<QPushButton>("sendAgain"), Qt::LeftButton);
        // The button hides after one click, so this card cannot send a second mail. The outbox
        // grows by exactly one.
        QTRY_VERIFY(!child<QPushButton>("sendAgain")->isVisible());
        QVERIFY(child<QLabel>("confirmEmailText")->text().startsWith("New email sent to"));
        QCOMPARE(service->outbox().size(), before + 1);
        // "later" dismisses the secure-account card.
        QTest::mouseClick(child<QPushButton>("later"), Qt::LeftButton);
        QVERIFY(!child<QWidget>("secureAccountCard")->isVisible());
    }

    // Two rows replace the first GET of agreements: one with the version as a string, one with
    // version + 7, which the service does not know. Accepting must send back the version exactly
    // as received.
    void agreementVersionGoesBackUnchanged_data() {
        QTest::addColumn<QString>("form");  // how the version comes: "number", "text", "unknown"
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as a number") << "number" << true;
        QTest::newRow("as a text") << "text" << true;
        QTest::newRow("a version the service does not know") << "unknown" << false;
    }
    void agreementVersionGoesBackUnchanged() {
        QFETCH(QString, form);
        QFETCH(bool, accepted);
        // A new business has the agreement still to accept.
        signIn("leeg@quorvel.test");
        const QJsonObject org =
            service->call("POST", "/organizations/request", {{"name", "Nieuwe Zaak"}, {"legalForm", "EENMANSZAAK"}}, bearer)
                .json.toObject();
        const QString path = orgPath(org) + "/agreements";
        const QJsonObject dpa = service->call("GET", path, {}, bearer).json.toObject().value("dpa").toObject();
        QCOMPARE(dpa.value("accepted").toBool(), false);
        const qint64 version = dpa.value("version").toInteger();
        // With a count of 1, only the card's first load sees the altered answer. The final check
        // reads the real record.
        if (form == "text") service->fault(path, 200, QJsonObject{{"dpa", QJsonObject{{"accepted", false}, {"version", QString::number(version)}}}}, 1, "GET");
        if (form == "unknown") service->fault(path, 200, QJsonObject{{"dpa", QJsonObject{{"accepted", false}, {"version", version + 7}}}}, 1, "GET");
        auto* card = showAlone(new DpaConsentCard(Business(*api, org)));
        QTRY_VERIFY(card->asking());
        QVERIFY(child<QWidget>("dpaCard")->isVisible());
        QTest::mouseClick(child<QPushButton>("agree"), Qt::LeftButton);
        // Waits until either the button is enabled again, meaning the accept was refused and the
        // card still asks, or the card no longer asks.
        QTRY_VERIFY(child<QPushButton>("agree")->isEnabled() || !card->asking());
        QCOMPARE(!card->asking(), accepted);
        QCOMPARE(child<QWidget>("dpaCard")->isVisible(), !accepted);
        QCOMPARE(service->call("GET", path, {}, bearer).json.toObject().value("dpa").toObject().value("accepted").toBool(),
                 accepted);
    }

    // All three answers lack a pending agreement: one already accepted, one with no dpa key, and
    // one whose dpa is not an object.
    void agreementCardEmptyWithoutPendingAgreement_data() {
        QTest::addColumn<QJsonValue>("answer");
        QTest::newRow("accepted") << QJsonValue(QJsonObject{{"dpa", QJsonObject{{"accepted", true}, {"version", 1}}}});
        QTest::newRow("no dpa") << QJsonValue(QJsonObject{});
        QTest::newRow("dpa of another kind") << QJsonValue(QJsonObject{{"dpa", "pending"}});
    }
    void agreementCardEmptyWithoutPendingAgreement() {
        QFETCH(QJsonValue, answer);
        signIn("demo@quorvel.test");
        const QJsonObject org = firstBusiness();
        service->fault(orgPath(org) + "/agreements", 200, answer, 1, "GET");
        auto* card = showAlone(new DpaConsentCard(Business(*api, org)));
        // The card must finish loading before it is checked, so not asking is a result and not a
        // state before loading.
        QTRY_VERIFY(card->loaded());
        QVERIFY(!card->asking());
        QVERIFY(!child<QWidget>("dpaCard")->isVisible());
    }

    // Each role below owner is refused both accepting and reading the agreements.
    void agreementRefusedToNonOwners_data() {
        QTest::addColumn<QString>("email");
        QTest::newRow("manager") << "manager@quorvel.test";
        QTest::newRow("view only") << "reviewer@quorvel.test";
        QTest::newRow("bookkeeper") << "boekhouder@quorvel.test";
    }
    // The owner reads a real version, so the accept request is valid apart from who sends it. Each
    // other role then gets 403 on both the accept and the read.
    void agreementRefusedToNonOwners() {
        QFETCH(QString, email);
        signIn("demo@quorvel.test");
        const QString path = orgPath(firstBusiness()) + "/agreements";
        // Kept as a QJsonValue, so the version is sent back in whatever form the service gave.
        const QJsonValue version = service->call("GET", path, {}, bearer).json.toObject().value("dpa").toObject().value("version");
        const QByteArray other = service->signIn(email);
        QCOMPARE(service->call("POST", path + "/dpa/accept", {{"version", version}, {"confirm", true}}, other).status, 403);
        QCOMPARE(service->call("GET", path, {}, other).status, 403);
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAccount)
#include "test_account.moc"
