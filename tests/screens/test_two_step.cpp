// Two-step sign-in against the real service: the code prompt while signing in, and the page that
// turns it on (key as QR code, link and text; recovery codes shown once) and off.
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "service_process.h"
#include "signin/desktop_sign_in.h"
#include "signin/login.h"
#include "account/two_step.h"
#include "test_helpers.h"
#include "test_sign_in_support.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

// Drives the two-step screens against the service that ScreenSession runs; init gives every test a
// fresh session with a recording clipboard and URL opener, and cleanup ends that session after
// each test.
class TestTwoStep : public QObject, ScreenSession {
    Q_OBJECT

    RecordingClipboard* clipboard = nullptr;
    // Put in place of the platform's URL opener by init; tests read its asked and opened lists to
    // see which links the page passed on.
    RecordingUrls* urls = nullptr;
    // Collects each organization object that DesktopSignIn::signedIn emits; cleared in init, so a
    // size of one means exactly one sign-in in the current row.
    QList<QJsonObject> signedIn;

    // Shows base on the window through showOnStack and keeps the returned stack, onto which
    // openPage and the tests push later pages.
    void host(QWidget* base) {
        stack = showOnStack(window, base);
    }

    // The two-step page of a signed-in account, opened the way the account menu opens it.
    QPointer<TwoStepPage> openPage(const QString& email) {
        // A fresh token for the account, so the page can load its status. serviceSaysEnabled shows
        // that signIn yields an empty token once two-step is on, so a test that needs the page for
        // such an account signs in before turning it on.
        api->token = QString::fromUtf8(service->signIn(email));
        if (!window) host(new QWidget);
        auto* page = new TwoStepPage(*api);
        stack->push(page);
        return page;
    }

    QString errorLine() const { return shown(child<MessageLine>("errorLine")); }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

    bool serviceSaysEnabled(const QString& email) const {
        const QByteArray token = service->signIn(email);
        // An empty token counts as enabled, with no status call needed.
        if (token.isEmpty()) return true;  // a second step was asked for
        return service->call("GET", "/auth/mfa", {}, token).json.toObject().value("enabled").toBool();
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void init() {
        startSession(true);
        // install returns the recorder it put in place, so the test keeps a pointer to read from.
        clipboard = install(platform().clipboard_, new RecordingClipboard);
        urls = install(platform().urls_, new RecordingUrls);
        signedIn.clear();
    }

    void cleanup() {
        endSession();
    }

    // answer picks what is typed into the prompt and which button ends it; error is the exact text
    // the error line must show afterwards, empty when there is none.
    void codePromptAnswers_data() {
        QTest::addColumn<QString>("answer");  // "right", "wrong", "blank" or "cancel"
        QTest::addColumn<bool>("signsIn");
        QTest::addColumn<QString>("error");
        QTest::newRow("the code from the app signs in") << "right" << true << "";
        QTest::newRow("a wrong code is refused") << "wrong" << false << "Exception: Invalid credentials";
        QTest::newRow("spaces only end the attempt quietly") << "blank" << false << "";
        QTest::newRow("cancel ends the attempt quietly") << "cancel" << false << "";
    }
    void codePromptAnswers() {
        QFETCH(QString, answer);
        QFETCH(bool, signsIn);
        QFETCH(QString, error);
        // Two-step is turned on before signing in, and the clock moves on so that the code typed
        // later is computed at a later time than the one enableTwoStep used.
        const QString key = enableTwoStep(*service, "demo@quorvel.test", *clock);
        QVERIFY(!key.isEmpty());
        clock->advance();

        auto* screen = new DesktopSignIn(*api);
        connect(screen, &DesktopSignIn::signedIn, this, [this](const QJsonObject& org) { signedIn << org; });
        host(screen);
        QTest::keyClicks(child<QLineEdit>("identifier"), "demo@quorvel.test");
        QTest::keyClicks(child<QLineEdit>("password"), ServiceProcess::password);
        click("primary");

        AwaitedDialog* prompt = nullptr;
        // Polls until openDialog returns a dialog, keeping it in prompt for the checks below.
        QTRY_VERIFY((prompt = openDialog()));
        QCOMPARE(prompt->windowTitle(), QString("Code from your app"));
        // Neither Escape nor a click beside it dismisses the prompt.
        QTest::keyClick(prompt, Qt::Key_Escape);
        // Called through the QDialog base, as a dismissal from outside would be; the prompt must
        // still be visible and the login still busy afterwards.
        static_cast<QDialog*>(prompt)->reject();
        QVERIFY(prompt->isVisible());
        QVERIFY(screen->login()->busy());

        auto* field = prompt->findChild<QLineEdit*>("code");
        QVERIFY(field);
        const QString right = totp(key, clock->now());
        // The right code padded with spaces on both sides, which the prompt has to trim for the
        // code to be accepted.
        if (answer == "right") QTest::keyClicks(field, " " + right + " ");
        // Keeps the first five digits and raises the last one by one modulo ten, so 123459 becomes
        // 123450: always exactly one digit off.
        if (answer == "wrong") QTest::keyClicks(field, right.left(5) + QString::number((right.at(5).digitValue() + 1) % 10));
        if (answer == "blank") QTest::keyClicks(field, "   ");
        // The cancel row clicks Cancel without typing; the other three rows click Continue, the
        // blank row with only spaces in the field.
        QTest::mouseClick(dialogButton(prompt, answer == "cancel" ? "Cancel" : "Continue"), Qt::LeftButton);

        QTRY_VERIFY(!openDialog());
        // Waits until the attempt is over or a sign-in has arrived, and only then counts sign-ins.
        QTRY_VERIFY(!screen->login()->busy() || !signedIn.isEmpty());
        QCOMPARE(signedIn.size(), signsIn ? 1 : 0);
        if (signsIn) QCOMPARE(signedIn.first().value("name").toString(), QString::fromUtf8("Testbedrijf Eén"));
        QTRY_VERIFY(!screen->login()->busy());
        QCOMPARE(errorLine(), error);
        // Whatever the answer was, the sign-in button is usable again for a next attempt.
        QVERIFY(child<QPushButton>("primary")->isEnabled());
    }

    void turningOnShowsTheKeyThenTheRecoveryCodesOnce() {
        // An account with two-step off, so the page offers to turn it on.
        QPointer<TwoStepPage> page = openPage("leeg@quorvel.test");
        QTRY_VERIFY(child<QPushButton>("turnOn")->isVisible());
        click("turnOn");

        QTRY_VERIFY(child<QWidget>("setup")->isVisible());
        QVERIFY(!child<QPushButton>("turnOn")->isVisible());
        const auto* qr = child<QLabel>("qrCode");
        QVERIFY(qr->isVisible());
        QVERIFY(!qr->pixmap().isNull());
        // The key in text form; the code typed below is computed from it, and the link must carry
        // it.
        const QString key = child<QLabel>("secret")->text();
        QVERIFY(!key.isEmpty());

        click("openInCodesApp");
        // The link goes to the recording opener: one call, with an otpauth link that carries the
        // same secret.
        QCOMPARE(urls->opened.size(), 1);
        QCOMPARE(urls->opened.first().scheme(), QString("otpauth"));
        QVERIFY(urls->opened.first().toString().contains("secret=" + key));
        QCOMPARE(errorLine(), QString());

        // A current code for the shown key confirms the setup and replaces the setup view with the
        // recovery codes.
        QTest::keyClicks(child<QLineEdit>("setupCode"), totp(key, clock->now()));
        click("confirm");
        QTRY_VERIFY(child<QWidget>("recovery")->isVisible());
        QVERIFY(!child<QWidget>("setup")->isVisible());
        QVERIFY(!child<QWidget>("on")->isVisible());
        // One code per line; the service hands out ten.
        const QStringList codes = child<QLabel>("recoveryCodes")->text().split('\n');
        QCOMPARE(codes.size(), 10);
        click("copy");
        QCOMPARE(clipboard->last, codes.join('\n'));
        QVERIFY(serviceSaysEnabled("leeg@quorvel.test"));

        // Leaving the page forgets the codes; coming back shows only how many are left.
        QVERIFY(page->back());
        QTRY_VERIFY(page.isNull());
        stack->push(new TwoStepPage(*api));
        QTRY_VERIFY(child<QWidget>("on")->isVisible());
        // The count is wrapped by l10n::ltr, so the expected badge is built the same way.
        QCOMPARE(child<QLabel>("onBadge")->text(), "On. Recovery codes left: " + l10n::ltr("10"));
        QVERIFY(!child<QWidget>("recovery")->isVisible());
        QCOMPARE(child<QLabel>("recoveryCodes")->text(), QString());
        QVERIFY(!child<QPushButton>("turnOn")->isVisible());
    }

    void turningOffNeedsPasswordAndCode_data() {
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<bool>("rightCode");
        QTest::newRow("wrong code") << true << false;
        QTest::newRow("wrong password") << false << true;
    }
    void turningOffNeedsPasswordAndCode() {
        QFETCH(bool, rightPassword);
        QFETCH(bool, rightCode);
        // Signed in before two-step is on, because a sign-in afterwards yields no token without a
        // code.
        const QByteArray token = service->signIn("demo@quorvel.test");
        const QString key = enableTwoStep(*service, "demo@quorvel.test", *clock);
        QVERIFY(!key.isEmpty());
        clock->advance();
        api->token = QString::fromUtf8(token);
        host(new QWidget);
        stack->push(new TwoStepPage(*api));
        QTRY_VERIFY(child<QWidget>("on")->isVisible());

        const QString right = totp(key, clock->now());
        const QString wrong = right.left(5) + QString::number((right.at(5).digitValue() + 1) % 10);
        auto* password = child<QLineEdit>("password");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, rightPassword ? ServiceProcess::password : "not-the-password");
        QTest::keyClicks(child<QLineEdit>("offCode"), rightCode ? right : wrong);
        click("turnOff");
        // Both rows expect the same words, whichever field was wrong, and nothing else changes:
        // the button stays usable and the service still has two-step on.
        QTRY_COMPARE(errorLine(), QString("That did not work. Check the code and try again."));
        QVERIFY(child<QPushButton>("turnOff")->isEnabled());
        QVERIFY(child<QWidget>("on")->isVisible());
        QVERIFY(serviceSaysEnabled("demo@quorvel.test"));

        // Corrected, it turns off.
        clock->advance();
        // keyClicks appends, so each field is cleared before the right value is typed.
        password->clear();
        QTest::keyClicks(password, ServiceProcess::password);
        child<QLineEdit>("offCode")->clear();
        QTest::keyClicks(child<QLineEdit>("offCode"), totp(key, clock->now()));
        click("turnOff");
        // Turning it off shows the turn-on button again; a fresh sign-in then yields a token, so
        // serviceSaysEnabled reads the status as off.
        QTRY_VERIFY(child<QPushButton>("turnOn")->isVisible());
        QCOMPARE(errorLine(), QString());
        QVERIFY(!child<QWidget>("on")->isVisible());
        QVERIFY(!serviceSaysEnabled("demo@quorvel.test"));
    }

    // status and body are what the faulted GET /auth/mfa returns; unavailable and error are the
    // texts expected in the two lines, and on says whether the section for turning it off shows.
    void statusDecidesWhatShows_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("unavailable");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("on");
        QTest::newRow("server without two-step sign-in")
            << 200 << QJsonObject{{"available", false}, {"enabled", false}, {"recoveryCodesLeft", 0}}
            << "Not available on this server yet." << "" << false;
        // available is a string rather than a bool here, and the page treats that as not offered.
        QTest::newRow("status of the wrong shape") << 200 << QJsonObject{{"available", "yes"}}
                                                   << "Not available on this server yet." << "" << false;
        // A failed load shows only the error, not the unavailable line.
        QTest::newRow("failed load") << 500 << QJsonObject{{"message", "BROKEN"}} << ""
                                     << "Exception: Action failed (500)" << false;
        // On is on, whatever the server says of offering it to others: the way to turn it off stays.
        QTest::newRow("on, not offered") << 200
                                         << QJsonObject{{"available", false}, {"enabled", true}, {"recoveryCodesLeft", 3}}
                                         << "Not available on this server yet." << "" << true;
    }
    void statusDecidesWhatShows() {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, unavailable);
        QFETCH(QString, error);
        QFETCH(bool, on);
        // The service answers this test's GET /auth/mfa with the row's status and body instead of
        // its own.
        service->fault("/auth/mfa", status, body, 1, "GET");
        openPage("demo@quorvel.test");
        QTRY_VERIFY(!child<QProgressBar>("progress")->isVisible());
        // Added together, so the check holds whichever of the two lines carries the text; the next
        // line then pins down the error part.
        QCOMPARE(shown(child<QLabel>("unavailable")) + errorLine(), unavailable + error);
        QCOMPARE(errorLine(), error);
        // No row offers to turn it on, not even the one where it is already on.
        QVERIFY(!child<QPushButton>("turnOn")->isVisible());
        QVERIFY(!child<QWidget>("setup")->isVisible());
        QCOMPARE(child<QWidget>("on")->isVisible(), on);
    }

    void onlyKeyLinksAreOpened() {
        // The setup answer carries a link whose scheme is file rather than otpauth.
        service->fault("/auth/mfa/setup", 200,
                       QJsonObject{{"secret", "JBFHX9CSUMMI2IFV"}, {"otpauthUri", "file:///etc/passwd"}}, 1, "POST");
        openPage("demo@quorvel.test");
        QTRY_VERIFY(child<QPushButton>("turnOn")->isVisible());
        click("turnOn");
        QTRY_VERIFY(child<QWidget>("setup")->isVisible());
        click("openInCodesApp");
        // The page itself never hands such a link to the desktop, whatever the desktop would check.
        QVERIFY(urls->asked.isEmpty());
        QVERIFY(urls->opened.isEmpty());
        QVERIFY(!errorLine().isEmpty());
    }
};

QTEST_MAIN(TestTwoStep)
#include "test_two_step.moc"
