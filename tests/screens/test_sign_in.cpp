// The sign-in screen against the real service: where an account lands, how failures read, the
// business request of a new account, account creation, what is kept in the secure store, and the
// two layouts.
#include "core/api.h"
#include "core/l10n.h"
#include "core/observable.h"
#include "core/settings.h"
#include "service_process.h"
#include "platform/keychain_store.h"
#include "signin/desktop_sign_in.h"
#include "signin/login.h"
#include "ui/navigation.h"
#include "test_helpers.h"
#include "test_sign_in_support.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A page that stands in for the onboarding wizard.
class WizardStandIn : public Page {
public:
    // The object name lets tests recognise this page on top of the stack.
    WizardStandIn() { setObjectName(QStringLiteral("wizardStandIn")); }
};

}  // namespace

class TestSignIn : public QObject, ScreenSession {
    Q_OBJECT

    DesktopSignIn* screen = nullptr;
    // Collects each business the screen signs into; emptied in `init`.
    QList<QJsonObject> signedIn;
    // Counts `bookkeeperSignedIn` emissions; reset in `init`.
    int bookkeeper = 0;

    // The sign-in screen as the root shows it: in a window, on a page stack.
    void open(std::optional<SignInPrefill> prefill = std::nullopt, int width = 800) {
        screen = new DesktopSignIn(*api, std::move(prefill));
        connect(screen, &DesktopSignIn::signedIn, this, [this](const QJsonObject& org) { signedIn << org; });
        connect(screen, &DesktopSignIn::bookkeeperSignedIn, this, [this] { ++bookkeeper; });
        stack = showOnStack(window, screen, width);
    }

    // The screen's form; tests compare this pointer across a resize to see that the same form is
    // kept.
    Login* login() const { return screen->login(); }
    QLineEdit* field(const char* name) const { return child<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QString errorLine() const { return shown(child<MessageLine>("errorLine")); }
    QString title() const { return child<QLabel>("title")->text(); }

    // Each field is cleared before typing, so calling this again replaces the values.
    void type(const QString& identifier, const QString& password) {
        field("identifier")->clear();
        QTest::keyClicks(field("identifier"), identifier);
        field("password")->clear();
        QTest::keyClicks(field("password"), password);
    }
    // Clicks the primary button and waits until the attempt is over, one way or another.
    void signInAndWait() {
        QTest::mouseClick(button("primary"), Qt::LeftButton);
        // Ends on a business signal, a bookkeeper signal, or a form that is no longer busy with no
        // dialog open; an open dialog keeps it waiting, so tests expecting the create-account
        // question click the buttons themselves.
        QTRY_VERIFY(!signedIn.isEmpty() || bookkeeper > 0 || (!login()->busy() && !openDialog()));
    }
    // Tests that turn sign-up on wait until the form reports it before typing, since the texts and
    // messages depend on that mode.
    void waitForRegistration() { QTRY_VERIFY(login()->registration()); }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void init() {
        startSession(false);
        signedIn.clear();
        bookkeeper = 0;
    }

    void cleanup() {
        endSession();
        screenFactories().onboardingPage = [](Api&) -> Page* { return new WizardStandIn; };
    }

    // An empty business means no `signedIn` signal; `bookkeeperCalls` is how many bookkeeper
    // signals are expected; `error` is the exact error line, empty for none.
    void signInGoesWhereTheAccountBelongs_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("business");
        QTest::addColumn<int>("bookkeeperCalls");
        QTest::addColumn<QString>("error");
        QTest::newRow("one business opens it") << "demo@quorvel.test" << QString::fromUtf8("Testbedrijf Eén") << 0 << "";
        QTest::newRow("two businesses go to the office") << "twee@quorvel.test" << "" << 1 << "";
        QTest::newRow("a bookkeeper without clients goes to the office") << "office@quorvel.test" << "" << 1 << "";
        QTest::newRow("an owner without a business is told so")
            << "leeg@quorvel.test" << "" << 0 << "Exception: No organization for this account";
    }
    void signInGoesWhereTheAccountBelongs() {
        QFETCH(QString, email);
        QFETCH(QString, business);
        QFETCH(int, bookkeeperCalls);
        QFETCH(QString, error);
        open();
        type(email, ServiceProcess::password);
        signInAndWait();
        QCOMPARE(signedIn.size(), business.isEmpty() ? 0 : 1);
        if (!business.isEmpty()) QCOMPARE(signedIn.first().value("name").toString(), business);
        QCOMPARE(bookkeeper, bookkeeperCalls);
        QCOMPARE(errorLine(), error);
        // Business mode stays off for every row, including the owner without a business while
        // sign-up is closed.
        QVERIFY(!login()->businessMode());
    }

    // `registration` and `production` go to the service config; `throttle` and `badList` are keys
    // read only by the test.
    void failedSignInSaysWhy_data() {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong password") << QJsonObject{} << "wrong-password-1" << "Exception: Invalid credentials";
        QTest::newRow("wrong password, sign-up open")
            << QJsonObject{{"registration", true}} << "wrong-password-1" << "Exception: The password is incorrect.";
        QTest::newRow("service not in production")
            << QJsonObject{{"production", false}} << ServiceProcess::password
            << "Exception: This app cannot yet be used with real business records.";
        // The service throttles a run of failures; sign-in with sign-up closed says so too.
        QTest::newRow("throttled") << QJsonObject{{"throttle", true}} << ServiceProcess::password
                                   << "Exception: Too many attempts. Try again in a few minutes.";
        // A business list that is not a list is a failure, not "no business".
        QTest::newRow("business list of the wrong shape") << QJsonObject{{"badList", true}} << ServiceProcess::password
                                                          << "Exception: the business list is not a list";
    }
    void failedSignInSaysWhy() {
        QFETCH(QJsonObject, config);
        QFETCH(QString, password);
        QFETCH(QString, error);
        // `take` removes each test-only key, so `setConfig` receives only the service's keys; the
        // login fault answers 429 with the message in the body.
        if (config.take("throttle").toBool()) service->fault("/auth/login", 429, QJsonObject{{"message", "TOO_MANY_ATTEMPTS"}});
        // The business list is answered with a 200 whose `items` is a number, not an array.
        if (config.take("badList").toBool()) service->fault("/organizations", 200, QJsonObject{{"items", 0}}, 1, "GET");
        service->setConfig(config);
        open();
        // With sign-up open the form must report it first, or the wrong-password row would read
        // the sign-up-closed message.
        if (config.value("registration").toBool()) waitForRegistration();
        type("demo@quorvel.test", password);
        signInAndWait();
        QCOMPARE(errorLine(), error);
        QVERIFY(signedIn.isEmpty());
        // After a failure both buttons are enabled again.
        QVERIFY(button("primary")->isEnabled());
        QVERIFY(button("toggleReset")->isEnabled());
        // The typed values stay for a correction.
        QCOMPARE(field("identifier")->text(), QString("demo@quorvel.test"));
        QCOMPARE(field("password")->text(), password);
    }

    // With sign-up open, an account without a business gets the business request in place of the
    // sign-in form.
    void newAccountWithoutBusinessRequestsOne() {
        service->setConfig({{"registration", true}});
        open();
        waitForRegistration();
        type("leeg@quorvel.test", ServiceProcess::password);
        signInAndWait();
        QTRY_VERIFY(login()->businessMode());
        QVERIFY(child<QWidget>("businessRequest")->isVisible());
        QVERIFY(!child<QWidget>("form")->isVisible());
        QCOMPARE(errorLine(), QString());

        // The spaced two-letter name is refused on the screen with the error shown below.
        QTest::keyClicks(field("businessName"), " Ab ");
        QTest::mouseClick(button("requestBusiness"), Qt::LeftButton);
        QCOMPARE(errorLine(), QString("Enter your business name."));

        field("businessName")->clear();
        QTest::keyClicks(field("businessName"), "  Kaasmakerij Leeg ");
        // The first legal form is ticked by default.
        QVERIFY(child<QRadioButton>("EENMANSZAAK")->isChecked());
        // The click lands 8 pixels from the left edge, not at the widget's centre.
        QTest::mouseClick(child<QRadioButton>("VOF"), Qt::LeftButton, {}, QPoint(8, child<QRadioButton>("VOF")->height() / 2));
        QVERIFY(child<QRadioButton>("VOF")->isChecked());
        QTest::mouseClick(button("requestBusiness"), Qt::LeftButton);
        // The business is created and signed into under the trimmed name.
        QTRY_COMPARE(signedIn.size(), 1);
        QCOMPARE(signedIn.first().value("name").toString(), QString("Kaasmakerij Leeg"));

        // The service holds the business for this account.
        const auto orgs = service->call("GET", "/organizations", {}, service->signIn("leeg@quorvel.test")).json.toArray();
        QCOMPARE(orgs.size(), 1);
        QCOMPARE(orgs.at(0).toObject().value("name").toString(), QString("Kaasmakerij Leeg"));
        QCOMPARE(orgs.at(0).toObject().value("legal_form").toString(), QString("VOF"));
    }

    // An unknown address with sign-up open asks before creating an account; "short-pw-11" has 11
    // characters.
    void unknownAddressAsksBeforeCreating() {
        service->setConfig({{"registration", true}});
        open();
        waitForRegistration();
        const QString address = "nieuwe.klant@quorvel.test";
        type(address, "short-pw-11");

        // "Fix email" leaves the form as it was.
        QTest::mouseClick(button("primary"), Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        QCOMPARE(dialog->windowTitle(), QString("Create a new account?"));
        bool namesAddress = false;
        // Some label in the dialog must name the typed address.
        for (auto* label : dialog->findChildren<QLabel*>()) namesAddress |= label->text().contains(address);
        QVERIFY(namesAddress);
        QTest::mouseClick(dialogButton(dialog, "Fix email"), Qt::LeftButton);
        // Choosing "Fix email" ends the attempt with the typed values, title and button text
        // unchanged.
        QTRY_VERIFY(!login()->busy());
        QCOMPARE(field("identifier")->text(), address);
        QCOMPARE(field("password")->text(), QString("short-pw-11"));
        QCOMPARE(errorLine(), QString());
        QCOMPARE(title(), QString("Sign in or create an account"));
        QCOMPARE(button("primary")->text(), QString("Continue"));

        // "Create account" with 11 characters is refused before anything is created.
        QTest::mouseClick(button("primary"), Qt::LeftButton);
        QTRY_VERIFY((dialog = openDialog()));
        QTest::mouseClick(dialogButton(dialog, "Create account"), Qt::LeftButton);
        // Choosing "Create account" with 11 characters ends in this error line.
        QTRY_COMPARE(errorLine(), QString("Exception: Choose a password of at least 12 characters."));
        QVERIFY(!login()->busy());
        const auto probe =
            service->call("POST", "/auth/continue", {{"email", address}, {"password", "another-password-1"}});
        // The service still reports no account for the address, so nothing was created.
        QCOMPARE(probe.json.toObject().value("exists"), QJsonValue(false));
        QVERIFY(signedIn.isEmpty());
    }

    void newAccountGoesThroughOnboardingFirst() {
        service->setConfig({{"registration", true}});
        screenFactories().onboardingPage = [](Api&) -> Page* { return new WizardStandIn; };
        open();
        waitForRegistration();
        // Capitals and a trailing space are typed, yet the account is created under the
        // lowercased, trimmed address that signs in below.
        const QString address = "Nieuwe.Klant@quorvel.test ";
        // Exactly 12 characters, long enough to create the account.
        type(address, "twelve-chars");
        QTest::mouseClick(button("primary"), Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        QTest::mouseClick(dialogButton(dialog, "Create account"), Qt::LeftButton);

        // The account exists now and its onboarding is unfinished: the wizard comes first.
        QTRY_COMPARE(stack->depth(), 1);
        QCOMPARE(stack->top()->objectName(), QString("wizardStandIn"));
        const auto created = service->call("POST", "/auth/login",
                                           {{"identifier", "nieuwe.klant@quorvel.test"}, {"password", "twelve-chars"}});
        QCOMPARE(created.status, 200);

        // Left unfinished: the user stays on this screen, free to try again.
        QVERIFY(stack->top()->back());
        QTRY_VERIFY(!login()->busy());
        QCOMPARE(stack->depth(), 0);
        QVERIFY(signedIn.isEmpty());
        QCOMPARE(bookkeeper, 0);
        QCOMPARE(errorLine(), QString());
        QVERIFY(button("primary")->isEnabled());
    }

    void formShowsByMode_data() {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<QString>("link");
        // Each row gives the title, field label, password shown, primary text, hint shown and link
        // text for one mode.
        QTest::newRow("sign in") << false << false << "Sign in to your account" << "Email or phone number" << true
                                 << "Sign in" << false << "Forgot password?";
        QTest::newRow("sign in or sign up") << true << false << "Sign in or create an account" << "Email or phone number"
                                            << true << "Continue" << true << "Forgot password?";
        QTest::newRow("reset") << false << true << "Reset your password" << "Email address" << false
                               << "Send reset link" << false << "Back to sign in";
        QTest::newRow("reset, sign-up open") << true << true << "Reset your password" << "Email address" << false
                                             << "Send reset link" << false << "Back to sign in";
    }
    void formShowsByMode() {
        QFETCH(bool, registration);
        QFETCH(bool, reset);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(bool, password);
        QFETCH(QString, primary);
        QFETCH(bool, hint);
        QFETCH(QString, link);
        // `registration` picks sign-in or sign-in-or-sign-up, and `reset` toggles into the reset
        // form after an address has been typed.
        service->setConfig({{"registration", registration}});
        open();
        if (registration) waitForRegistration();
        QTest::keyClicks(field("identifier"), "typed@quorvel.test");
        if (reset) QTest::mouseClick(button("toggleReset"), Qt::LeftButton);
        QCOMPARE(this->title(), title);
        bool labelled = false;
        // The identifier's label is found by its buddy, so the row's text must belong to the label
        // attached to that field.
        for (auto* l : window->findChildren<QLabel*>()) labelled |= l->buddy() == field("identifier") && l->text() == label;
        QVERIFY(labelled);
        QCOMPARE(field("password")->isVisible(), password);
        // The save checkbox is visible exactly when the password field is.
        QCOMPARE(child<QCheckBox>("saveSignIn")->isVisible(), password);
        QCOMPARE(button("primary")->text(), primary);
        // The hint shows only in the sign-in-or-sign-up mode.
        QCOMPARE(child<QLabel>("hint")->isVisible(), hint);
        QCOMPARE(button("toggleReset")->text(), link);
        // Toggling keeps the typed address.
        QCOMPARE(field("identifier")->text(), QString("typed@quorvel.test"));
    }

    void eyeShowsAndHidesThePassword() {
        open();
        auto* eye = field("password")->findChild<QAction*>("eye");
        QVERIFY(eye);
        QCOMPARE(field("password")->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->toolTip(), QString("Show password"));
        eye->trigger();
        QCOMPARE(field("password")->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), QString("Hide password"));
        eye->trigger();
        QCOMPARE(field("password")->echoMode(), QLineEdit::Password);
    }

    void saveSignInDecidesWhatIsKept_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("ticked: kept for the next start") << true;
        QTest::newRow("unticked: this run only") << false;
    }
    void saveSignInDecidesWhatIsKept() {
        QFETCH(bool, save);
        open();
        auto* box = child<QCheckBox>("saveSignIn");
        // The save box starts ticked.
        QVERIFY(box->isChecked());
        if (!save) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QCOMPARE(box->isChecked(), save);
        type("demo@quorvel.test", ServiceProcess::password);
        signInAndWait();
        QCOMPARE(signedIn.size(), 1);
        // `remember` follows the box; secure-store writes happen only when it is ticked.
        QCOMPARE(api->remember, save);
        if (save) QVERIFY(store->writes > 0);
        else QCOMPARE(store->writes, 0);
        // The session works for this run either way.
        QVERIFY(await(api->request("/organizations")).isArray());
        // After a restart the session is back only when it was saved.
        Api restarted(settings().baseAddress);
        QCOMPARE(await(restarted.restoreSession()), save);
    }

    // Where no keychain can keep the session, the screen says that a saved sign-in lasts only until
    // the program closes.
    void saveSignInSaysWhenOnlyThisRunKeepsIt_data() {
        QTest::addColumn<bool>("keychain");
        QTest::newRow("no keychain in this session") << false;
        QTest::newRow("a keychain") << true;
    }
    void saveSignInSaysWhenOnlyThisRunKeepsIt() {
        QFETCH(bool, keychain);
        // A keychain store whose availability comes from the row replaces the secure store before
        // the screen opens.
        platform().secureStore_ = std::make_unique<KeychainStore>(std::chrono::seconds(3), keychain);
        open();
        auto* box = child<QCheckBox>("saveSignIn");
        auto* note = child<QLabel>("sessionNote");
        QVERIFY(box->isChecked());
        QCOMPARE(note->isVisible(), !keychain);
        // With a keychain no note is shown, and the rest applies only without one.
        if (keychain) return;
        QCOMPARE(note->text(), QString("This device cannot keep your sign-in safely: you stay signed in only until the "
                                       "program closes."));
        // Not saving: nothing to say about how long it is kept.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(!note->isVisible());
        // The language changes while the note is hidden; ticking again must show the note in
        // Dutch.
        appLanguage().set(AppLanguage::nl);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QCOMPARE(shown(child<QLabel>("sessionNote")), QString("Dit apparaat kan je aanmelding niet veilig bewaren: je blijft "
                                                              "alleen ingelogd tot je het programma sluit."));
    }

    void enterWhileSigningInStartsNoSecondAttempt() {
        open();
        type("demo@quorvel.test", ServiceProcess::password);
        // A 1500 ms delay on login keeps the form busy while Return and Enter are pressed.
        service->delay("/auth/login", 1500);
        QTest::mouseClick(button("primary"), Qt::LeftButton);
        QTRY_VERIFY(login()->busy());
        // While busy, the primary button shows the signing-in text and both buttons are disabled.
        QCOMPARE(button("primary")->text(), QString("Signing in…"));
        QVERIFY(!button("primary")->isEnabled());
        QVERIFY(!button("toggleReset")->isEnabled());
        QTest::keyClick(field("password"), Qt::Key_Return);
        QTest::keyClick(field("password"), Qt::Key_Enter);
        // The 10 s timeout covers the delayed answer.
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.size(), 1, 10000);
        // Any second attempt would have sent its sign-in before this one and be answered first.
        drain(*service, "/auth/login", {{"identifier", "demo@quorvel.test"}, {"password", ServiceProcess::password}});
        QCOMPARE(signedIn.size(), 1);
    }

    // The window is destroyed while login is pending; once the answer has come and events have
    // run, no sign-in signal may arrive.
    void screenGoneMidSignInIsLeftAlone() {
        open();
        type("demo@quorvel.test", ServiceProcess::password);
        service->delay("/auth/login", 800);
        QTest::mouseClick(button("primary"), Qt::LeftButton);
        QTRY_VERIFY(login()->busy());
        window.reset();
        drain(*service, "/auth/login", {{"identifier", "demo@quorvel.test"}, {"password", ServiceProcess::password}});
        // Runs any queued handlers, so a late signal would show up before the check.
        QCoreApplication::processEvents();
        QVERIFY(signedIn.isEmpty());
    }

    void typedTextSurvivesResizeAndLanguage() {
        open(std::nullopt, 800);
        // At 800 wide the narrow layout is shown and `wideShell` is 0.
        QCOMPARE(wideShell().value(), 0);
        QVERIFY(!child<QWidget>("wideSignIn")->isVisible());
        Login* form = login();
        type("demo@quorvel.test", "half-typed");
        field("password")->setFocus();

        // At 1320 the layout turns wide: the same form moves under `wideSignIn`, keeps its text
        // and stays at most 520 wide.
        window->resize(1320, 860);
        QTRY_VERIFY(screen->wide());
        QVERIFY(child<QWidget>("wideSignIn")->isVisible());
        QVERIFY(child<QWidget>("wideSignIn")->isAncestorOf(form));
        QCOMPARE(wideShell().value(), 1);
        QCOMPARE(login(), form);
        QCOMPARE(field("identifier")->text(), QString("demo@quorvel.test"));
        QCOMPARE(field("password")->text(), QString("half-typed"));
        QVERIFY(form->width() <= 520);

        // A language change retranslates the labels in place and keeps the typed password.
        appLanguage().set(AppLanguage::nl);
        QCOMPARE(title(), QString("Log in op je account"));
        QCOMPARE(button("primary")->text(), QString("Inloggen"));
        QCOMPARE(field("password")->text(), QString("half-typed"));
        // In Arabic the primary text comes from the localisation key, and the identifier field
        // stays left-to-right.
        appLanguage().set(AppLanguage::ar);
        QCOMPARE(button("primary")->text(), l10n::t(l10n::key::signIn));
        QCOMPARE(field("identifier")->layoutDirection(), Qt::LeftToRight);

        // At 900 the layout is narrow again and `wideShell` goes back to 0.
        window->resize(900, 860);
        QTRY_VERIFY(!screen->wide());
        QCOMPARE(wideShell().value(), 0);
        QCOMPARE(field("identifier")->text(), QString("demo@quorvel.test"));
        window->resize(1400, 860);
        QTRY_COMPARE(wideShell().value(), 1);
        // Destroying the window sets `wideShell` back to 0.
        window.reset();
        QCOMPARE(wideShell().value(), 0);
    }
};

QTEST_MAIN(TestSignIn)
#include "test_sign_in.moc"
