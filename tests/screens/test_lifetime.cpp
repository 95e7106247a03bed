// Every screen deleted in the middle of each of its calls: the service's delay hook holds the call,
// the screen goes, then the answer arrives. Nothing of the screen may be touched after that
// (AddressSanitizer turns any touch into a failure of this test).
#include "screen_session.h"

#include "signin/login.h"
#include "account/passkeys.h"
#include "signin/set_password.h"
#include "account/two_step.h"
#include "start/quorvel.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace quorvel;
using namespace quorvel::testing;

namespace {
constexpr int kHeld = 700;  // how long the service holds the call, in milliseconds
}

class TestLifetime : public QObject, ScreenSession {
    Q_OBJECT

    // Opens the screen of a row and starts the call the row names; returns the screen.
    QWidget* open(const QString& row) {
        if (row.startsWith(QLatin1String("sign-in"))) {
            auto* login = new Login(*api, {}, {});
            stack = showOnStack(window, login);
            if (row == QLatin1String("sign-in: sign in")) {
                child<QLineEdit>("identifier")->setText(QStringLiteral("demo@quorvel.test"));
                child<QLineEdit>("password")->setText(ServiceProcess::password);
                QTest::mouseClick(child<QPushButton>("primary"), Qt::LeftButton);
            } else if (row == QLatin1String("sign-in: reset link")) {
                QTest::mouseClick(child<QPushButton>("toggleReset"), Qt::LeftButton);
                child<QLineEdit>("identifier")->setText(QStringLiteral("demo@quorvel.test"));
                QTest::mouseClick(child<QPushButton>("primary"), Qt::LeftButton);
            }
            return login;
        }
        if (row == QLatin1String("root: restore")) {
            // A stored session makes the root ask the service where the account belongs.
            api->token = QString::fromUtf8(service->signIn(QStringLiteral("demo@quorvel.test")));
            QJsonObject session{{"cookie", QJsonValue()}, {"token", *api->token}};
            store->write(QStringLiteral("session:") + settings().baseAddress,
                         QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)));
            window = std::make_unique<QWidget>();
            auto* root = new Quorvel(window.get());
            root->resize(800, 900);
            window->resize(800, 900);
            window->show();
            return root;
        }
        api->token = QString::fromUtf8(service->signIn(QStringLiteral("demo@quorvel.test")));
        stack = showOnStack(window, new QWidget);
        Page* page = nullptr;
        if (row.startsWith(QLatin1String("two-step"))) page = new TwoStepPage(*api);
        else if (row.startsWith(QLatin1String("passkeys"))) page = new PasskeysPage(*api);
        else page = new SetPasswordPage(*api, QString(64, QLatin1Char('a')));
        stack->push(page);
        if (row == QLatin1String("two-step: turn on")) {
            const bool ready = QTest::qWaitFor([this] {
                auto* button = stack->top()->findChild<QPushButton*>(QStringLiteral("turnOn"));
                return button && button->isVisible();
            });
            if (!ready) return nullptr;
            QTest::mouseClick(child<QPushButton>("turnOn"), Qt::LeftButton);
        } else if (row == QLatin1String("new password: save")) {
            child<QLineEdit>("newPassword")->setText(QStringLiteral("a-long-new-password"));
            child<QLineEdit>("repeatPassword")->setText(QStringLiteral("a-long-new-password"));
            QTest::mouseClick(child<QPushButton>("save"), Qt::LeftButton);
        }
        return page;
    }

private slots:
    void init() { startSession(false); }
    void cleanup() { endSession(); }

    void aScreenGoneDuringItsCallIsLeftAlone_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("sign-in: first load") << "/config";
        QTest::newRow("sign-in: sign in") << "/auth/login";
        QTest::newRow("sign-in: reset link") << "/auth/password-reset/request";
        QTest::newRow("two-step: status") << "/auth/mfa";
        QTest::newRow("two-step: turn on") << "/auth/mfa/setup";
        QTest::newRow("passkeys: list") << "/auth/passkeys";
        QTest::newRow("new password: save") << "/auth/password-reset/confirm";
        QTest::newRow("root: restore") << "/organizations";
    }
    void aScreenGoneDuringItsCallIsLeftAlone() {
        QFETCH(QString, path);
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        service->delay(path, kHeld);
        QPointer<QWidget> screen = open(row);
        QVERIFY(screen);
        // The call is on its way and held by the service.
        QTest::qWait(kHeld / 3);
        delete screen.data();
        QVERIFY(!screen);
        // The answer arrives after the screen is gone; the flows waiting for it end there.
        QTest::qWait(kHeld + 300);
        service->delay(path, 0);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestLifetime)
#include "test_lifetime.moc"
