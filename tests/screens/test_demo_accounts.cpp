// The demo accounts that the README names, each signed in through the root's own sign-in screen
// against the demo data, with registration on as the run command starts the service: each lands
// where the README says, and lands there again on the next start with the session it saved.
#include "core/api.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "service_process.h"
#include "signin/login.h"
#include "start/quorvel.h"
#include "test_helpers.h"
#include "test_sign_in_support.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The operator's two-step key as the demo data makes it from the demo password: the first 20 bytes
// of SHA-256("two-step:" + password), in base 32.
QString operatorKey() {
    const QByteArray bytes =
        QCryptographicHash::hash("two-step:" + ServiceProcess::password.toUtf8(), QCryptographicHash::Sha256).left(20);
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out += QLatin1Char(alphabet[(buffer >> bits) & 31]);
        }
    }
    return out;
}

}  // namespace

class TestDemoAccounts : public QObject {
    Q_OBJECT
    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<ServiceClock> clock;
    int onboardingPages = 0;

    std::unique_ptr<Quorvel> startRoot() {
        auto root = std::make_unique<Quorvel>();
        root->resize(1000, 800);
        root->show();
        return root;
    }

private slots:
    void initTestCase() {
        service = std::make_unique<ServiceProcess>(QStringList{"--seed", "demo", "--registration", "on"});
        clock = std::make_unique<ServiceClock>(*service);
        settings().useService(service->origin());
        theme::apply(*qApp);
        appLanguage().set(AppLanguage::en);
        // The real onboarding page, counted.
        auto& factories = screenFactories();
        factories.onboardingPage = [this, real = factories.onboardingPage](Api& api) {
            ++onboardingPages;
            return real(api);
        };
    }
    void init() {
        freshSecureStore();
        onboardingPages = 0;
        clock->advance();
    }
    void cleanupTestCase() {
        clock.reset();
        service.reset();
    }

    void everyDemoAccountLandsWhereTheReadmeSays_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("screen");    // the root's screen after signing in
        QTest::addColumn<QString>("business");  // the business home opens with
        QTest::newRow("owner of one business") << "demo@quorvel.test" << "home" << "Bakkerij De Vries";
        QTest::newRow("owner of two businesses") << "twee@quorvel.test" << "office" << "";
        QTest::newRow("bookkeeper") << "office@quorvel.test" << "office" << "";
        QTest::newRow("operator") << "admin@quorvel.test" << "home" << "Persoonlijk";
        QTest::newRow("onboarding unfinished") << "nieuw@quorvel.test" << "onboarding" << "";
    }
    void everyDemoAccountLandsWhereTheReadmeSays() {
        QFETCH(QString, email);
        QFETCH(QString, screen);
        QFETCH(QString, business);

        auto root = startRoot();
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        auto* login = root->findChild<Login*>();
        QVERIFY(login);
        QTRY_VERIFY(login->registration());
        auto* remember = root->findChild<QCheckBox*>("saveSignIn");
        QVERIFY(remember);
        remember->setChecked(true);
        QTest::keyClicks(root->findChild<QLineEdit*>("identifier"), email);
        QTest::keyClicks(root->findChild<QLineEdit*>("password"), ServiceProcess::password);
        QTest::mouseClick(root->findChild<QPushButton*>("primary"), Qt::LeftButton);

        if (email.startsWith("admin@")) {
            // The operator has two-step sign-in on, as the operator's work needs.
            AwaitedDialog* prompt = nullptr;
            QTRY_VERIFY((prompt = openDialog()));
            QTest::keyClicks(prompt->findChild<QLineEdit*>("code"), totp(operatorKey(), clock->now()));
            QTest::mouseClick(dialogButton(prompt, "Continue"), Qt::LeftButton);
        }

        if (screen == "onboarding") {
            // Signing in, the unfinished onboarding comes first, on top of the sign-in screen.
            QTRY_COMPARE(onboardingPages, 1);
            QCOMPARE(root->pages().depth(), 1);
            QCOMPARE(root->screenName(), QString("sign-in"));
        } else {
            QTRY_COMPARE(root->screenName(), screen);
            QCOMPARE(onboardingPages, 0);
        }
        if (!business.isEmpty())
            QCOMPARE(root->state().organization.value_or(QJsonObject()).value("name").toString(), business);

        // The next start, with the session that sign-in saved, lands on the same screen.
        root.reset();
        root = startRoot();
        QTRY_VERIFY(!root->state().starting);
        QCOMPARE(root->screenName(), screen);
        if (!business.isEmpty())
            QCOMPARE(root->state().organization.value_or(QJsonObject()).value("name").toString(), business);
    }
};

QTEST_MAIN(TestDemoAccounts)
#include "test_demo_accounts.moc"
