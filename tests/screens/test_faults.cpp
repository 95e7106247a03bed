// Faults of the service seen from the screens: the service killed in the middle of a flow (the screen
// says so and keeps what was typed), and a slow service (the screen shows that it works, the window
// keeps handling events, and the answer lands when it comes).
#include "account/account_page.h"
#include "screen_session.h"
#include "signin/desktop_sign_in.h"
#include "signin/login.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace quorvel;
using namespace quorvel::testing;

namespace {
// Long enough that the checks made while the call waits are made before it answers.
constexpr int kSlowMs = 4000;
// Time to wait for an answer of the slowed service (the checks themselves never time anything).
constexpr int kAnswerMs = 30000;

// True when a timer started now fires while `busy` still holds: the event loop keeps running
// while the call waits.
bool timerFiresWhile(const std::function<bool()>& busy) {
    bool fired = false;
    bool busyThen = false;
    QTimer::singleShot(0, [&] {
        fired = true;
        busyThen = busy();
    });
    return QTest::qWaitFor([&] { return fired; }) && busyThen;
}
}  // namespace

class TestFaults : public QObject, ScreenSession {
    Q_OBJECT

    DesktopSignIn* signInScreen = nullptr;
    QList<QJsonObject> signedIn;

    Login* login() const { return signInScreen->login(); }
    QString errorLine() const { return shown(child<MessageLine>("errorLine")); }

    void openSignIn() {
        signedIn.clear();
        signInScreen = new DesktopSignIn(*api);
        connect(signInScreen, &DesktopSignIn::signedIn, this, [this](const QJsonObject& org) { signedIn << org; });
        stack = showOnStack(window, signInScreen);
    }
    void typeSignIn(const QString& email, const QString& password) {
        QTest::keyClicks(child<QLineEdit>("identifier"), email);
        QTest::keyClicks(child<QLineEdit>("password"), password);
    }

    AccountPage* openAccount() {
        const QByteArray bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        const QJsonObject business = service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject();
        stack = showOnStack(window, new QWidget);
        auto* page = new AccountPage(Business(*api, business));
        stack->push(page);
        if (!QTest::qWaitFor([&] { return page->findChild<QWidget*>("accountContent")->isVisible(); }))
            qWarning("the account page did not load");
        return page;
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() { startSession(false); }
    void cleanup() { endSession(); }

    // The service is gone before the request leaves, or goes while the request waits for its answer.
    void killedServiceDuringSignIn_data() {
        QTest::addColumn<bool>("whileWaiting");
        QTest::newRow("killed after the address was typed") << false;
        QTest::newRow("killed while the sign-in waits") << true;
    }
    void killedServiceDuringSignIn() {
        QFETCH(bool, whileWaiting);
        openSignIn();
        const QString email = QStringLiteral("demo@quorvel.test");
        const QString password = ServiceProcess::password;
        typeSignIn(email, password);
        if (whileWaiting) {
            service->delay("/auth/login", kAnswerMs);
            QTest::mouseClick(child<QPushButton>("primary"), Qt::LeftButton);
            QVERIFY(login()->busy());
            service.reset();
        } else {
            service.reset();
            QTest::mouseClick(child<QPushButton>("primary"), Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!login()->busy(), kAnswerMs);
        QVERIFY(signedIn.isEmpty());
        QVERIFY2(errorLine().startsWith("Exception: "), qPrintable(errorLine()));
        QCOMPARE(child<QLineEdit>("identifier")->text(), email);
        QCOMPARE(child<QLineEdit>("password")->text(), password);
        QVERIFY(child<QPushButton>("primary")->isEnabled());
    }

    void killedServiceDuringAccountSave_data() {
        QTest::addColumn<bool>("whileWaiting");
        QTest::newRow("killed after the name was typed") << false;
        QTest::newRow("killed while the save waits") << true;
    }
    void killedServiceDuringAccountSave() {
        QFETCH(bool, whileWaiting);
        auto* page = openAccount();
        auto* lastName = child<QLineEdit>("lastName");
        lastName->clear();
        QTest::keyClicks(lastName, "van der Berg");
        if (whileWaiting) {
            service->delay("/auth/profile", kAnswerMs);
            QTest::mouseClick(child<QPushButton>("savePersonal"), Qt::LeftButton);
            QVERIFY(page->busy());
            service.reset();
        } else {
            service.reset();
            QTest::mouseClick(child<QPushButton>("savePersonal"), Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), kAnswerMs);
        QVERIFY2(page->errorShown().startsWith("Exception: "), qPrintable(page->errorShown()));
        QVERIFY(child<MessageLine>("errorLine")->isVisible());
        QVERIFY(page->infoShown().isEmpty());
        QCOMPARE(lastName->text(), QString("van der Berg"));
        QVERIFY(child<QPushButton>("savePersonal")->isEnabled());
    }

    // A slow sign-in: the button says it works and takes no second click, the window keeps running,
    // then the account lands where it belongs.
    void slowSignInShowsProgress() {
        openSignIn();
        typeSignIn("demo@quorvel.test", ServiceProcess::password);
        service->delay("/auth/login", kSlowMs);
        auto* primary = child<QPushButton>("primary");
        QTest::mouseClick(primary, Qt::LeftButton);
        QVERIFY(login()->busy());
        QVERIFY(!primary->isEnabled());
        QCOMPARE(primary->text(), QString("Signing in…"));
        QVERIFY(timerFiresWhile([&] { return login()->busy(); }));
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.size(), 1, kAnswerMs);
        QCOMPARE(signedIn.first().value("name").toString(), QString::fromUtf8("Testbedrijf Eén"));
        QVERIFY(errorLine().isEmpty());
    }

    // A slow save of the account page: the busy bar shows and the form is disabled while it waits, the
    // window keeps running, then the saved value is read back and the page says so.
    void slowAccountSaveShowsProgress() {
        auto* page = openAccount();
        auto* lastName = child<QLineEdit>("lastName");
        lastName->clear();
        QTest::keyClicks(lastName, "Smit");
        service->delay("/auth/profile", kSlowMs);
        QTest::mouseClick(child<QPushButton>("savePersonal"), Qt::LeftButton);
        QVERIFY(page->busy());
        QVERIFY(child<QProgressBar>("busy")->isVisible());
        QVERIFY(!child<QPushButton>("savePersonal")->isEnabled());
        QVERIFY(!lastName->isEnabled());
        QVERIFY(timerFiresWhile([&] { return page->busy(); }));
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), kAnswerMs);
        QCOMPARE(page->infoShown(), QString("Your details are saved."));
        QVERIFY(page->errorShown().isEmpty());
        QVERIFY(!child<QProgressBar>("busy")->isVisible());
        QCOMPARE(lastName->text(), QString("Smit"));
        service->delay("/auth/profile", 0);
        const QByteArray bearer = api->token->toUtf8();
        QCOMPARE(service->call("GET", "/auth/profile", {}, bearer).json["profile"]["lastName"].toString(), QString("Smit"));
    }
};

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
