// The passkeys page and the security set-up page against the real service.
#include "core/api.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "service_process.h"
#include "account/passkeys.h"
#include "account/two_step.h"
#include "test_helpers.h"
#include "test_sign_in_support.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

// Each slot signs in through signedInAs with the account it needs, and init and cleanup bracket it
// with a session.
class TestSecurity : public QObject, ScreenSession {
    Q_OBJECT


    // The stack of a signed-in account's window.
    void signedInAs(const QString& email) {
        // The service's sign-in token goes straight into the api, skipping the sign-in screens;
        // then an empty stack is shown for the test to push its page.
        api->token = QString::fromUtf8(service->signIn(email));
        stack = showOnStack(window, new QWidget);
    }

    // Each row is read as "name|lastUsed", so one string compares both labels in order; it reads
    // the top page, so it is only meaningful while the passkeys page is on top.
    QStringList rows() const {
        QStringList out;
        for (auto* row : stack->top()->findChildren<QWidget*>("passkey"))
            out << row->findChild<QLabel*>("name")->text() + "|" + row->findChild<QLabel*>("lastUsed")->text();
        return out;
    }
    // The account's passkeys as the service holds them.
    QJsonArray passkeysOnService() const {
        // Uses the api's current token, so it sees the same account the page shows.
        return service->call("GET", "/auth/passkeys", {}, api->token->toUtf8()).json.toArray();
    }

    // Turns two-step sign-in on through the two-step page on top, then leaves that page.
    void turnOnThroughThePage() {
        QTRY_VERIFY(child<QPushButton>("turnOn") && child<QPushButton>("turnOn")->isVisible());
        QTest::mouseClick(child<QPushButton>("turnOn"), Qt::LeftButton);
        QTRY_VERIFY(child<QWidget>("setup")->isVisible());
        // The code is computed from the secret the page shows and the test clock's time.
        QTest::keyClicks(child<QLineEdit>("setupCode"), totp(child<QLabel>("secret")->text(), clock->now()));
        QTest::mouseClick(child<QPushButton>("confirm"), Qt::LeftButton);
        QTRY_VERIFY(child<QWidget>("recovery")->isVisible());
        QVERIFY(stack->top()->back());
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void init() {
        startSession(true);
    }

    void cleanup() {
        endSession();
    }

    // A status of 0 leaves the service's real list in place; otherwise the answer body replaces
    // the list request with that status.
    void passkeysListShowsEachKey_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status");  // of a prepared answer; 0: the service's own
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a passkey from the phone")
            << "twee@quorvel.test" << 0 << QByteArray()
            << QStringList{"iPhone van Sanne|Last used: " + l10n::ltr("2026-11-30")};
        // The numeric id 7 still gives a row, "junk" and 3 give none, and the markup in a name
        // must stay literal text.
        QTest::newRow("never used, and entries of the wrong shape")
            << "twee@quorvel.test" << 200
            << QByteArray(R"([{"id": 7, "name": "Laptop"}, "junk", 3,
                               {"id": "8", "name": "<b>Tablet</b>", "last_used_at": "2026-01-02T10:00:00Z"}])")
            << QStringList{"Laptop|Not used yet", "<b>Tablet</b>|Last used: " + l10n::ltr("2026-01-02")};
        QTest::newRow("none") << "leeg@quorvel.test" << 0 << QByteArray() << QStringList{};
        // A 500 on the list yields no rows and the empty label, with the error line left blank.
        QTest::newRow("failed load") << "twee@quorvel.test" << 500 << QByteArray("{}") << QStringList{};
    }
    void passkeysListShowsEachKey() {
        QFETCH(QString, email);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        // A body that parses as an array is sent as an array; anything else is sent as an object.
        if (status) {
            const auto document = QJsonDocument::fromJson(answer);
            service->fault("/auth/passkeys", status,
                           document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), 1, "GET");
        }
        signedInAs(email);
        stack->push(new PasskeysPage(*api));
        QTRY_VERIFY(!child<QProgressBar>("progress")->isVisible());
        QCOMPARE(rows(), expected);
        QCOMPARE(shown(child<QLabel>("empty")), expected.isEmpty() ? QString("No passkeys yet.") : QString());
        QCOMPARE(shown(child<MessageLine>("errorLine")), QString());
        // Plain-text format keeps a name such as "<b>Tablet</b>" from rendering as markup.
        for (auto* name : stack->top()->findChildren<QLabel*>("name")) QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    // Any refusal by the service reads as the last secure method; a fault of the service keeps its
    // own text.
    void removingTheLastStrongMethodIsRefused_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("the service's own refusal") << 0
                                                   << "This is your last secure sign-in method. Add another one first.";
        QTest::newRow("refused as a bad request") << 400
                                                  << "This is your last secure sign-in method. Add another one first.";
        QTest::newRow("service fault") << 500 << "Exception: Action failed (500)";
    }
    void removingTheLastStrongMethodIsRefused() {
        QFETCH(int, status);
        QFETCH(QString, error);
        signedInAs("twee@quorvel.test");
        stack->push(new PasskeysPage(*api));
        QTRY_COMPARE(rows().size(), 1);
        // The row's passkeyId property gives the id, so the fault hits only this passkey's delete.
        const QString id = stack->top()->findChild<QWidget*>("passkey")->property("passkeyId").toString();
        if (status) service->fault("/auth/passkeys/" + id, status, QJsonObject{{"message", "REFUSED"}}, 1, "DELETE");
        auto* remove = child<QToolButton>("remove");
        QCOMPARE(remove->toolTip(), QString("Remove"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_COMPARE(shown(child<MessageLine>("errorLine")), error);
        // After the refusal the remove button comes back enabled, so the owner can try again.
        QTRY_VERIFY(child<QToolButton>("remove")->isEnabled());
        QCOMPARE(rows().size(), 1);
        // The page and the service both still hold the one passkey.
        QCOMPARE(passkeysOnService().size(), 1);
    }

    void removingAPasskeyBesideTwoStep() {
        signedInAs("twee@quorvel.test");
        // Turned on after this sign-in; the session stays valid.
        QVERIFY(!enableTwoStep(*service, "twee@quorvel.test", *clock).isEmpty());
        stack->push(new PasskeysPage(*api));
        QTRY_COMPARE(rows().size(), 1);
        QTest::mouseClick(child<QToolButton>("remove"), Qt::LeftButton);
        QTRY_COMPARE(shown(child<QLabel>("empty")), QString("No passkeys yet."));
        QCOMPARE(rows().size(), 0);
        QCOMPARE(shown(child<MessageLine>("errorLine")), QString());
        QCOMPARE(passkeysOnService().size(), 0);
    }

    void requiredSecurityPageClosesOnceStrong() {
        signedInAs("office@quorvel.test");
        // With required true, the back button is hidden and both Escape and back() are refused.
        auto* page = new SecuritySetupPage(*api, /*required=*/true);
        QVariant result;
        bool closed = false;
        // The coroutine waits for the result that push yields, so closed becomes true only when
        // the page leaves the stack.
        const auto push = [&]() -> QCoro::Task<> {
            result = co_await stack->push(page);
            closed = true;
        };
        auto pushed = push();
        QVERIFY(!page->findChild<QToolButton*>("back")->isVisible());
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(!page->back());
        QCOMPARE(stack->top(), page);

        QTest::mouseClick(page->findChild<QPushButton*>("useAuthenticator"), Qt::LeftButton);
        QTRY_COMPARE(stack->depth(), 2);
        QVERIFY(qobject_cast<TwoStepPage*>(stack->top()));
        // Two-step on makes the account strong; the security page then closes with true, and both
        // pages are off the stack.
        turnOnThroughThePage();
        QTRY_VERIFY(closed);
        QCOMPARE(result, QVariant(true));
        QCOMPARE(stack->depth(), 0);
    }

    void leavingTwoStepUnfinishedKeepsTheSecurityPage_data() {
        QTest::addColumn<bool>("required");
        QTest::newRow("forced by home") << true;
        QTest::newRow("opened by choice") << false;
    }
    void leavingTwoStepUnfinishedKeepsTheSecurityPage() {
        QFETCH(bool, required);
        signedInAs("office@quorvel.test");
        // QPointer, because back() deletes a page that was not required and the check below must
        // see that.
        QPointer<SecuritySetupPage> page = new SecuritySetupPage(*api, required);
        stack->push(page);
        QTest::mouseClick(page->findChild<QPushButton*>("useAuthenticator"), Qt::LeftButton);
        QTRY_COMPARE(stack->depth(), 2);
        QTRY_VERIFY(child<QPushButton>("turnOn") && child<QPushButton>("turnOn")->isVisible());
        // Leaving two-step before turning it on returns to the security page, which enables its
        // button again.
        QVERIFY(stack->top()->back());
        QTRY_VERIFY(page->findChild<QPushButton*>("useAuthenticator")->isEnabled());
        QCOMPARE(stack->top(), page.data());
        // The back action works only when the page was not forced open.
        QCOMPARE(page->back(), !required);
        // A page opened by choice is deleted after back(); a required one stays on the stack.
        QTRY_COMPARE(page.isNull(), !required);
    }
};

QTEST_MAIN(TestSecurity)
#include "test_security.moc"
